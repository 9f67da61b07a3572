// SPDX-License-Identifier: MIT
#pragma once

#include <exception>
#include <string>

// The class library's own failures (a folder that cannot be entered, a call that can no longer
// reach the window's thread). The event dispatch catches it and shows the standard exception
// display; anything else a handler throws is not caught.
class Exception : public std::exception {
  public:
    explicit Exception(std::string message) : message_(std::move(message)) {}

    // UTF-8 text, shown as it is.
    const std::string& Message() const { return message_; }
    const char* what() const noexcept override { return message_.c_str(); }

  private:
    std::string message_;
};

// SPDX-License-Identifier: MIT
#include "FileAt.h"

#include "convert/platform/PathSeparator.h"

// The view points into `path`, so it must not outlive or survive a change of it.
std::string_view FileAt::FileName() const {
    const std::size_t slash = LastSeparator(path);
    return slash == std::string::npos ? std::string_view(path)
                                      : std::string_view(path).substr(slash + 1);
}

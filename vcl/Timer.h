// SPDX-License-Identifier: MIT
#pragma once

#include <memory>

#include "vcl/Component.h"

class QTimer;

// Fires OnTimer on the window's thread every Interval milliseconds while it is enabled, also
// while a modal box is up. Starts disabled, with an interval of 1000 ms.
class TTimer : public TComponent {
  public:
    explicit TTimer(TComponent* Owner);
    ~TTimer() override;

    int Interval() const;
    void SetInterval(int milliseconds);
    bool Enabled() const;
    void SetEnabled(bool enabled);

    TNotifyEvent OnTimer;

  private:
    std::unique_ptr<QTimer> timer_;
};

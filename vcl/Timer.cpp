// SPDX-License-Identifier: MIT
#include "vcl/Timer.h"

#include <QTimer>

#include "vcl/internal/Dispatch.h"

// Wraps a QTimer whose timeouts reach OnTimer through Dispatch, so an Exception from the handler
// is not thrown into Qt's event loop.
TTimer::TTimer(TComponent* Owner) : TComponent(Owner), timer_(std::make_unique<QTimer>()) {
    // A coarse timer may fire 5 % late; a frame's pace needs the interval kept.
    timer_->setTimerType(Qt::PreciseTimer);
    timer_->setInterval(1000);
    QObject::connect(timer_.get(), &QTimer::timeout, timer_.get(),
                     [this] { vcl::Dispatch([this] { vcl::Fire(OnTimer, this); }); });
}

// Defined here, where QTimer is complete, as unique_ptr's deleter needs.
TTimer::~TTimer() = default;

int TTimer::Interval() const {
    return timer_->interval();
}

void TTimer::SetInterval(int milliseconds) {
    timer_->setInterval(milliseconds);
}

bool TTimer::Enabled() const {
    return timer_->isActive();
}

void TTimer::SetEnabled(bool enabled) {
    if (enabled) {
        // On a timer already running, this begins the interval anew.
        timer_->start();
    } else {
        timer_->stop();
    }
}

// SPDX-License-Identifier: MIT
#include <errno.h>
#include <fcntl.h>
#include <unistd.h>

#include <QCoreApplication>
#include <QSocketNotifier>

#include "vcl/Process.h"
#include "vcl/internal/Dispatch.h"

namespace {

// The signal handler only writes a byte to this pipe, the one thing it can safely do; the
// event loop reads it.
int wakeUp[2] = {-1, -1};

}  // namespace

extern "C" void TerminationSignalHandler(int) {
    const int saved = errno;
    const char byte = 1;
    [[maybe_unused]] const ssize_t written = ::write(wakeUp[1], &byte, 1);
    errno = saved;
}

void OnTerminationSignal(std::function<void()> handler) {
    if (wakeUp[0] < 0 && ::pipe2(wakeUp, O_CLOEXEC | O_NONBLOCK) != 0) {
        return;
    }
    auto* notifier = new QSocketNotifier(wakeUp[0], QSocketNotifier::Read, qApp);
    QObject::connect(notifier, &QSocketNotifier::activated, notifier,
                     [handler = std::move(handler)] {
                         char bytes[64];
                         while (::read(wakeUp[0], bytes, sizeof bytes) > 0) {
                         }
                         vcl::Dispatch(handler);
                     });
}

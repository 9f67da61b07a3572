// SPDX-License-Identifier: MIT
#pragma once

#include <atomic>
#include <functional>
#include <mutex>

#include "convert/ConvertResult.h"
#include "ui/RunPaths.h"
#include "vcl/Thread.h"
#include "vcl/Timer.h"

// The mechanics of the window's conversion runs, kept apart from the window's own logic
// (ui/CnvMain.cpp): the worker thread and whether it still exists, the file under way that an
// exit waits for, and the progress steps carried to the window's thread.
class TConversionRun {
  public:
    // `deliver` runs on the window's thread with the number of steps made since its last call.
    explicit TConversionRun(std::function<void(int steps)> deliver);

    // On the window's thread: starts routine(argument) on a worker, and the delivery of its
    // steps. False, with nothing started, when the system gives no thread.
    bool Start(void (*routine)(void* argument), void* argument);
    // From Start until the worker's End.
    bool WorkerExists() const;
    // On the window's thread, once the worker has made its last step: the delivery stops and
    // the steps not delivered yet are returned, for the caller to show with its own.
    int StopDelivery();
    // On the window's thread, the worker's last call there: it counts as gone.
    void End();
    // On the window's thread: ends the process with exit code 0 once the file under way, if
    // any, is written, and starts no further file. A file that takes longer than a moment
    // (a picture padded with gigabytes) is given up instead, and the process ends once the
    // worker has let go of it, so nothing of it is left behind.
    [[noreturn]] void ExitAfterFileUnderWay();

    // On the worker: converts one entry. An exit waits for it.
    ConvertResult ConvertEntry(const RunPaths& paths);
    // On the worker: one progress step. It reaches the window within one frame, whatever
    // the worker does meanwhile; the window's thread is woken at most once a frame for them,
    // as the bar can show no more and waking it for each small file costs the worker more
    // than converting it.
    void Step();

  private:
    void Deliver();

    std::function<void(int)> deliver_;
    bool workerExists_ = false;              // touched on the window's thread only
    std::timed_mutex fileUnderWay_;          // held by the worker just around each conversion
    std::atomic<bool> abandonFile_ = false;  // set to give up the file under way
    std::atomic<int> stepsOwed_ = 0;
    TTimer frame_{nullptr};  // one tick a frame from Start until StopDelivery
};

// How a run converts one file: ConvertFile, unless a test has put a conversion of its own in
// its place (one that takes as long as the test wants); an empty one puts ConvertFile back.
using EntryConversion =
    std::function<ConvertResult(const RunPaths& paths, const std::atomic<bool>* abandon)>;
void SetEntryConversion(EntryConversion conversion);

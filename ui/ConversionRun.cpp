// SPDX-License-Identifier: MIT
#include "ui/ConversionRun.h"

#include <chrono>

#include "convert/ConvertFile.h"
#include "vcl/Process.h"

namespace {

// How often the run's steps reach the window at most: one screen frame.
constexpr int kFrameMilliseconds = 16;
// How long an exit waits for the file under way before giving it up. An ordinary picture
// takes a few milliseconds; only a file padded with gigabytes takes longer.
constexpr std::chrono::milliseconds kExitGrace{500};

ConvertResult ConvertWithConvertFile(const RunPaths& paths, const std::atomic<bool>* abandon) {
    return ConvertFile(paths.source, paths.destination, abandon);
}

EntryConversion& Conversion() {
    static EntryConversion conversion = ConvertWithConvertFile;
    return conversion;
}

}  // namespace

void SetEntryConversion(EntryConversion conversion) {
    Conversion() = conversion ? std::move(conversion) : ConvertWithConvertFile;
}

TConversionRun::TConversionRun(std::function<void(int)> deliver) : deliver_(std::move(deliver)) {
    frame_.SetInterval(kFrameMilliseconds);
    frame_.OnTimer = [this](TObject*) { Deliver(); };
}

bool TConversionRun::Start(void (*routine)(void*), void* argument) {
    stepsOwed_ = 0;
    workerExists_ = BeginThread(routine, argument);
    frame_.SetEnabled(workerExists_);
    return workerExists_;
}

bool TConversionRun::WorkerExists() const {
    return workerExists_;
}

int TConversionRun::StopDelivery() {
    frame_.SetEnabled(false);
    return stepsOwed_.exchange(0);
}

void TConversionRun::End() {
    workerExists_ = false;
}

void TConversionRun::Deliver() {
    // A frame without a step wakes nothing further.
    if (const int steps = stepsOwed_.exchange(0); steps > 0) {
        deliver_(steps);
    }
}

void TConversionRun::ExitAfterFileUnderWay() {
    // The worker holds this lock only while it converts, never while it waits for the
    // window, so this waits for at most one file; held on, it keeps the next from starting.
    if (!fileUnderWay_.try_lock_for(kExitGrace)) {
        abandonFile_ = true;  // seen between two pieces of the file, so at once
        fileUnderWay_.lock();
    }
    ExitProcess(0);
}

ConvertResult TConversionRun::ConvertEntry(const RunPaths& paths) {
    const std::lock_guard underWay(fileUnderWay_);
    return Conversion()(paths, &abandonFile_);
}

void TConversionRun::Step() {
    ++stepsOwed_;
}

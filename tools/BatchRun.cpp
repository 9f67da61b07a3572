// SPDX-License-Identifier: MIT
#include "BatchRun.h"

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <system_error>
#include <thread>
#include <vector>

namespace {

// Entries planned and not taken that wake a sleeping helper, one at a time: a backlog that
// long tells that those awake do not keep up. Woken for each file, a helper converted it
// and slept again: the calling thread, which plans the files one by one, spent most of its
// time waking helpers (a small picture converts in a few microseconds), and more threads
// made it slower. The calling thread wakes them all before it waits itself.
constexpr std::uint64_t kHandOff = 8;

// Entries the ring holds at least (16 a thread beyond that). Reported in order, a file that
// a helper is late with holds up the report of every one after it, and the ring's room is
// all that the others and the calling thread have to go on with meanwhile: with 64 (80 at
// -j 5) threads slept about 640 times in a batch of 20,000 small files at -j 5, with 240
// (what 15 threads had) about 275.
constexpr std::size_t kRingAtLeast = 240;

// Apart, so that the counters one thread writes for every file do not share a cache line
// with those the others write.
constexpr std::size_t kCacheLine = 64;

struct Outcome {
    bool abandoned = false;  // given up because the batch was interrupted: no line
    std::string failure;     // why no file was written; empty when one was
};

Outcome Convert(const PlannedFile& file, const FileConversion& conversion,
                const std::atomic<bool>& stop) {
    if (stop) {
        return {true, {}};  // once interrupted, no further file is started
    }
    const ConvertResult result = conversion.convert(file.source, file.destination, &stop);
    if (result.status == ConvertStatus::Cancelled) {
        return {true, {}};
    }
    return {false, result.Ok() ? std::string() : Describe(result)};
}

// The calling thread reads the inputs, plans them into a ring of entries and reports them in
// the batch's order; helper threads, started as work comes, take the planned entries in turn
// by a shared count and mark each one finished. A file goes from its plan to its report
// without a lock: only a thread that has nothing to do takes it, to sleep (a helper when
// every planned entry is taken, the calling thread when the ring is full). The calling
// thread, which caps a batch of small pictures with many threads, no longer hands each file
// over under the lock the helpers take twice for each of theirs. With one thread, or when
// none can be started, the calling thread converts each file as soon as it is planned.
class Batch {
  public:
    Batch(InputStream& inputs, BatchPlanner& planner, const FileConversion& conversion,
          unsigned threads, BatchReport& report, const std::atomic<bool>& stop)
        : inputs_(inputs),
          planner_(planner),
          status_(report),
          stop_(stop),
          conversion_(conversion),
          threads_(threads > 1 ? threads : 0),
          ringSize_(std::max<std::size_t>(kRingAtLeast, 16 * std::size_t{threads})),
          ring_(std::make_unique<Entry[]>(ringSize_)) {}

    bool Run() {
        status_.Progress(0);
        bool inputsLeft = true;
        while (inputsLeft || reported_ < planned_) {
            if (inputsLeft && planned_ - reported_ < ringSize_) {
                std::optional<BatchInput> input;
                if (!stop_) {
                    input = inputs_.Next();
                }
                if (input) {
                    Admit(planner_.Plan(*input));
                    for (const FileId folder : inputs_.TakeClosedOutputFolders()) {
                        planner_.Close(folder);
                    }
                } else {
                    inputsLeft = false;
                    EndPlanning();
                }
            } else {
                WaitForReport(inputsLeft && !stop_ ? ringSize_ / 4 : 1);
            }
            ReportFinished();
        }
        for (std::thread& helper : helpers_) {
            helper.join();
        }
        status_.Finish(summary_);
        return allWritten_;
    }

  private:
    struct Entry {
        PlannedFile file;
        Outcome outcome;
        std::uint64_t after = 0;  // the entry with the same output before this one; 0: none
        // The last entry finished in this place of the ring: this one's number once it is.
        std::atomic<std::uint64_t> finished = 0;
    };

    // Entries are numbered from 1 in the batch's order; each stays in its place of the ring
    // until it is reported.
    Entry& At(std::uint64_t entry) { return ring_[entry % ringSize_]; }

    bool Finished(std::uint64_t entry) { return At(entry).finished >= entry; }

    void Admit(PlannedFile file) {
        const std::uint64_t entry = planned_ + 1;
        Entry& admitted = At(entry);
        admitted.file = std::move(file);
        admitted.after = 0;
        const bool converts = admitted.file.action == PlannedFile::Action::Convert;
        if (converts) {
            // Converted only once the earlier one is: the later file's picture stays.
            std::uint64_t& last = admitted.file.output->lastEntry;
            admitted.after = last;
            last = entry;
        } else {
            // Finished before it is planned, so that no helper that takes it converts it.
            Finish(entry, {false, admitted.file.failure});
        }
        planned_ = entry;  // taken from here on
        if (helpers_.size() < threads_ && planned_ - taken_ > sleeping_) {
            try {
                helpers_.emplace_back([this] { Work(); });
            } catch (const std::system_error&) {
                threads_ = helpers_.size();  // fewer threads, the same files, the same outcome
            }
        }
        if (helpers_.empty()) {
            taken_ = entry;
            if (converts) {
                Finish(entry, Convert(admitted.file, conversion_, stop_));
            }
        } else if (sleeping_ > 0 && planned_ - taken_ >= kHandOff && !wakePending_.exchange(true)) {
            Notify(work_, false);
        }
    }

    // Wakes one thread waiting on `waiting`, or all of them. The lock is taken so that a
    // thread about to wait, which has already found what it waits for not there, is asleep
    // before it is woken.
    void Notify(std::condition_variable& waiting, bool all) {
        { const std::lock_guard lock(mutex_); }
        if (all) {
            waiting.notify_all();
        } else {
            waiting.notify_one();
        }
    }

    void EndPlanning() {
        {
            const std::lock_guard lock(mutex_);
            done_ = true;
        }
        work_.notify_all();
    }

    void Work() {
        for (std::uint64_t entry; (entry = Take()) != 0;) {
            if (Finished(entry)) {
                continue;  // nothing to convert: finished as it was planned, maybe reported
            }
            Entry& taken = At(entry);  // stays where it is until reported
            if (taken.after != 0 && !Finished(taken.after)) {
                std::unique_lock lock(mutex_);
                ++waitingForEarlier_;
                earlierFinished_.wait(lock, [&] { return Finished(taken.after); });
                --waitingForEarlier_;
            }
            Finish(entry, Convert(taken.file, conversion_, stop_));
        }
    }

    // The next planned entry that no thread has taken, waiting while there is none; 0 once
    // every input is planned and every entry taken.
    std::uint64_t Take() {
        for (;;) {
            std::uint64_t taken = taken_;
            while (taken < planned_) {
                if (taken_.compare_exchange_weak(taken, taken + 1)) {
                    return taken + 1;
                }
            }
            std::unique_lock lock(mutex_);
            ++sleeping_;
            work_.wait(lock, [this] { return taken_ < planned_ || done_; });
            --sleeping_;
            wakePending_ = false;
            if (taken_ >= planned_) {
                return 0;  // done_
            }
        }
    }

    // Records the outcome of `entry`, and wakes the threads waiting for it.
    void Finish(std::uint64_t entry, Outcome outcome) {
        Entry& finished = At(entry);
        finished.outcome = std::move(outcome);
        finished.finished = entry;
        ++finishedCount_;
        if (reportWaits_ && ReportDue()) {
            Notify(reportDue_, false);
        }
        if (waitingForEarlier_ > 0) {
            Notify(earlierFinished_, true);
        }
    }

    // Whether the calling thread, waiting to report, has enough to do: the first entry
    // and `reportBatch_` entries in all finished, or every entry planned. Woken once for a
    // batch rather than for every file, it spends its time planning and reporting.
    bool ReportDue() {
        const std::uint64_t finished = finishedCount_;
        return Finished(reported_ + 1) &&
               (finished - reported_ >= reportBatch_ || finished == planned_);
    }

    // Waits until the first entry not yet reported and `batch` entries in all (or all there
    // are) have finished.
    void WaitForReport(std::uint64_t batch) {
        if (sleeping_ > 0 && taken_ < planned_) {
            Notify(work_, true);  // what is planned, fewer than kHandOff, is not left waiting
        }
        std::unique_lock lock(mutex_);
        reportBatch_ = batch;
        reportWaits_ = true;
        reportDue_.wait(lock, [this] { return ReportDue(); });
        reportWaits_ = false;
    }

    // Shows the outcomes that are due, in the batch's order.
    void ReportFinished() {
        while (reported_ < planned_ && Finished(reported_ + 1)) {
            Entry& entry = At(reported_ + 1);
            Show(entry);
            entry.file = {};  // its folders are not held open meanwhile
            entry.outcome = {};
            status_.Progress(++reported_);
        }
    }

    void Show(const Entry& entry) {
        const PlannedFile& file = entry.file;
        const std::string& source = file.source.path;
        for (const std::string& folder : file.foldersMade) {
            status_.FolderMade(folder);
        }
        if (entry.outcome.abandoned) {
            allWritten_ = false;
        } else if (file.action == PlannedFile::Action::Skip) {
            ++summary_.leftAlone;
            status_.Kept(source, file.destination.path);
        } else if (file.action == PlannedFile::Action::Convert && entry.outcome.failure.empty()) {
            for (const Replacement& replaced : planner_.Finished(file, true)) {
                allWritten_ = false;
                --summary_.converted;
                ++summary_.failed;
                status_.Replaced(replaced.earlier, replaced.destination, source);
            }
            ++summary_.converted;
            status_.Written(source, file.destination.path);
        } else {
            allWritten_ = false;
            ++summary_.failed;
            status_.Failed(source, entry.outcome.failure);
        }
        planner_.Reported(file);
    }

    InputStream& inputs_;
    BatchPlanner& planner_;
    BatchReport& status_;
    const std::atomic<bool>& stop_;
    const FileConversion& conversion_;
    std::size_t threads_;         // helpers to start at most; 0: none
    const std::size_t ringSize_;  // entries planned but not yet reported, at most
    const std::unique_ptr<Entry[]> ring_;
    std::vector<std::thread> helpers_;

    // Written for every file: by the calling thread, by the helper that takes one, by the
    // one that finishes one.
    alignas(kCacheLine) std::atomic<std::uint64_t> planned_ = 0;
    alignas(kCacheLine) std::atomic<std::uint64_t> taken_ = 0;
    alignas(kCacheLine) std::atomic<std::uint64_t> finishedCount_ = 0;
    alignas(kCacheLine) std::atomic<std::uint64_t> reported_ = 0;

    // For the threads that wait; changed under mutex_, read without it too.
    alignas(kCacheLine) std::mutex mutex_;
    std::condition_variable work_;             // for the helpers: planned_ or done_ changed
    std::condition_variable earlierFinished_;  // for a helper waiting for an entry's `after`
    std::condition_variable reportDue_;        // for the calling thread: ReportDue() became true
    std::atomic<std::size_t> sleeping_ = 0;    // helpers waiting in Take
    std::atomic<std::size_t> waitingForEarlier_ = 0;
    std::atomic<bool> wakePending_ = false;       // a helper was woken and has not yet run
    std::atomic<bool> reportWaits_ = false;       // the calling thread waits for ReportDue()
    std::atomic<std::uint64_t> reportBatch_ = 1;  // what ReportDue() waits for
    bool done_ = false;                           // every input planned

    BatchSummary summary_;  // the calling thread's own
    bool allWritten_ = true;
};

}  // namespace

bool RunBatch(InputStream& inputs, BatchPlanner& planner, const FileConversion& conversion,
              unsigned threads, BatchReport& report, const std::atomic<bool>& stop) {
    return Batch(inputs, planner, conversion, threads, report, stop).Run();
}

// SPDX-License-Identifier: MIT
#include "BatchRun.h"

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <mutex>
#include <string>
#include <system_error>
#include <thread>
#include <vector>

namespace {

// Entries ready for the helpers that wake a waiting one, one at a time: a queue that long
// tells that those awake do not keep up. Woken for each file, a helper converted it and
// slept again: the calling thread, which plans the files one by one, spent most of its time
// waking helpers (a small picture converts in a few microseconds), and more threads made it
// slower. The calling thread wakes them all before it waits itself.
constexpr std::size_t kHandOff = 8;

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

// The calling thread reads the inputs, plans them and reports; helper threads, started as
// work comes, convert. With one thread, or when none can be started, the calling thread
// converts each file as soon as it is planned.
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
          maxUnreported_(std::max<std::size_t>(64, 16 * std::size_t{threads})) {}

    bool Run() {
        status_.Progress(0);
        bool inputsLeft = true;
        for (;;) {
            while (inputsLeft && entries_.size() < maxUnreported_) {
                std::optional<BatchInput> input;
                if (!stop_) {
                    input = inputs_.Next();
                }
                if (!input) {
                    inputsLeft = false;
                    break;
                }
                Admit(planner_.Plan(*input));
                for (const FileId folder : inputs_.TakeClosedOutputFolders()) {
                    planner_.Close(folder);
                }
                if (helpers_.empty()) {
                    Report(false);  // converted as it was planned
                }
            }
            if (!inputsLeft && entries_.empty()) {
                break;
            }
            Report(true, inputsLeft && !stop_ ? maxUnreported_ / 4 : 1);
        }
        {
            const std::lock_guard lock(mutex_);
            done_ = true;
        }
        work_.notify_all();
        for (std::thread& helper : helpers_) {
            helper.join();
        }
        status_.Finish(summary_);
        return allWritten_;
    }

  private:
    struct Entry {
        PlannedFile file;
        bool finished = false;
        Outcome outcome;
        std::uint64_t next = 0;  // the entry with the same output after this one
    };

    // Entries are numbered from 1 in the batch's order; first_ is that of entries_.front().
    Entry& At(std::uint64_t entry) { return entries_[entry - first_]; }

    void Admit(PlannedFile file) {
        std::unique_lock lock(mutex_);
        const std::uint64_t entry = first_ + entries_.size();
        entries_.emplace_back();
        entries_.back().file = std::move(file);
        Entry& admitted = entries_.back();
        if (admitted.file.action != PlannedFile::Action::Convert) {
            admitted.finished = true;
            ++finished_;
            admitted.outcome.failure = admitted.file.failure;
            return;
        }
        std::uint64_t& last = admitted.file.output->lastEntry;
        if (last >= first_ && !At(last).finished) {
            At(last).next = entry;  // converted by the same thread, right after
        } else {
            ready_.push_back(entry);
        }
        last = entry;
        if (ready_.empty()) {
            return;
        }
        if (helpers_.size() < threads_ && ready_.size() > waiting_) {
            try {
                helpers_.emplace_back([this] { Work(); });
            } catch (const std::system_error&) {
                threads_ = helpers_.size();  // fewer threads, the same files, the same outcome
            }
        }
        if (helpers_.empty()) {
            const std::uint64_t next = ready_.front();
            ready_.pop_front();
            ConvertFrom(next, lock);
        } else if (ready_.size() >= kHandOff && waiting_ > 0 && !wakePending_) {
            wakePending_ = true;
            lock.unlock();
            work_.notify_one();
        }
    }

    void Work() {
        std::unique_lock lock(mutex_);
        for (;;) {
            ++waiting_;
            work_.wait(lock, [this] { return !ready_.empty() || done_; });
            --waiting_;
            wakePending_ = false;
            if (ready_.empty()) {
                return;
            }
            const std::uint64_t entry = ready_.front();
            ready_.pop_front();
            ConvertFrom(entry, lock);
        }
    }

    // Converts `entry` and those chained after it; `lock` is held between files.
    void ConvertFrom(std::uint64_t entry, std::unique_lock<std::mutex>& lock) {
        while (entry != 0) {
            Entry& converted = At(entry);  // stays where it is until reported
            lock.unlock();
            Outcome outcome = Convert(converted.file, conversion_, stop_);
            lock.lock();
            converted.outcome = std::move(outcome);
            converted.finished = true;
            ++finished_;
            entry = converted.next;
            if (reportWaits_ && ReportDue()) {
                reportDue_.notify_one();
            }
        }
    }

    // Whether the calling thread, waiting to report, has enough to do: the first entry
    // and `reportBatch_` entries in all finished, or every entry. Woken once for a batch
    // rather than for every file, it spends its time planning and reporting.
    bool ReportDue() const {
        return entries_.front().finished &&
               (finished_ >= reportBatch_ || finished_ == entries_.size());
    }

    // Shows the outcomes that are due in the batch's order; with `wait`, at least one,
    // once `batch` entries have finished (or all there are).
    void Report(bool wait, std::size_t batch = 1) {
        std::unique_lock lock(mutex_);
        if (wait) {
            if (!ready_.empty()) {
                work_.notify_all();  // what is ready, fewer than kHandOff, is not left waiting
            }
            reportBatch_ = batch;
            reportWaits_ = true;
            reportDue_.wait(lock, [this] { return ReportDue(); });
            reportWaits_ = false;
        }
        while (!entries_.empty() && entries_.front().finished) {
            Entry entry = std::move(entries_.front());
            entries_.pop_front();
            ++first_;
            --finished_;
            lock.unlock();
            Show(entry);
            status_.Progress(++reported_);
            lock.lock();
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
    std::size_t threads_;              // helpers to start at most; 0: none
    const std::size_t maxUnreported_;  // entries planned but not yet reported, at most

    std::mutex mutex_;
    std::condition_variable work_;       // for the helpers: ready_ or done_ changed
    std::condition_variable reportDue_;  // for the calling thread: ReportDue() became true
    std::deque<Entry> entries_;          // planned, not yet reported; guarded by mutex_
    std::size_t finished_ = 0;           // of entries_
    std::size_t reportBatch_ = 1;        // what ReportDue() waits for
    bool reportWaits_ = false;           // the calling thread waits for ReportDue()
    std::uint64_t first_ = 1;
    std::deque<std::uint64_t> ready_;  // entries no earlier one holds up
    std::vector<std::thread> helpers_;
    std::size_t waiting_ = 0;
    bool wakePending_ = false;  // a helper was woken and has not yet run
    bool done_ = false;

    std::size_t reported_ = 0;  // the calling thread's own
    BatchSummary summary_;
    bool allWritten_ = true;
};

}  // namespace

bool RunBatch(InputStream& inputs, BatchPlanner& planner, const FileConversion& conversion,
              unsigned threads, BatchReport& report, const std::atomic<bool>& stop) {
    return Batch(inputs, planner, conversion, threads, report, stop).Run();
}

#include "BatchRun.h"

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <mutex>
#include <string>
#include <system_error>
#include <thread>
#include <vector>

#include "convert/ConvertFile.h"

namespace {

struct Outcome {
    bool finished = false;
    bool abandoned = false;  // given up because the batch was interrupted: no line
    std::string failure;     // why no file was written; empty when one was
};

Outcome Convert(const BatchEntry& entry, const std::atomic<bool>& stop) {
    if (entry.replacesInput) {
        return {true, false, "the output file would replace one of the input files"};
    }
    const ConvertResult result = ConvertFile(entry.source, entry.destination, &stop);
    if (result.status == ConvertStatus::Cancelled) {
        return {true, true, {}};
    }
    return {true, false, result.Written() ? std::string() : Describe(result)};
}

// The calling thread converts too and is the only one that reports, between its own
// files and, once the groups run out, while it waits for the other threads.
class Batch {
  public:
    Batch(const BatchPlan& plan, StatusLine& status, const std::atomic<bool>& stop)
        : plan_(plan), status_(status), stop_(stop), outcomes_(plan.entries.size()) {}

    bool Run(unsigned threads) {
        status_.Progress(0);
        std::vector<std::thread> helpers;
        const std::size_t wanted = std::min<std::size_t>(threads, plan_.groups.size());
        for (std::size_t i = 1; i < wanted; ++i) {
            try {
                helpers.emplace_back([this] { Work(false); });
            } catch (const std::system_error&) {
                break;  // fewer threads convert the same files with the same outcome
            }
        }
        Work(true);
        Report(true);
        for (std::thread& helper : helpers) {
            helper.join();
        }
        status_.Finish();
        return allWritten_;
    }

  private:
    void Work(bool reports) {
        for (std::size_t g = nextGroup_++; g < plan_.groups.size(); g = nextGroup_++) {
            for (const std::size_t entry : plan_.groups[g]) {
                // Once interrupted, no further file is started; the rest count as abandoned.
                Outcome outcome =
                    stop_ ? Outcome{true, true, {}} : Convert(plan_.entries[entry], stop_);
                {
                    const std::lock_guard lock(mutex_);
                    outcomes_[entry] = std::move(outcome);
                    ++finished_;
                }
                changed_.notify_one();
                if (reports) {
                    Report(false);
                }
            }
        }
    }

    // Shows the outcomes that are due in command-line order; with `untilAll`, waits for
    // the rest. An outcome is never changed once finished, so it is read unlocked.
    void Report(bool untilAll) {
        std::unique_lock lock(mutex_);
        for (;;) {
            const std::size_t from = reported_;
            while (reported_ < outcomes_.size() && outcomes_[reported_].finished) {
                ++reported_;
            }
            const std::size_t to = reported_;
            const std::size_t finished = finished_;
            lock.unlock();
            for (std::size_t i = from; i < to; ++i) {
                if (outcomes_[i].abandoned) {
                    allWritten_ = false;
                } else if (!outcomes_[i].failure.empty()) {
                    allWritten_ = false;
                    status_.Failed(plan_.entries[i].source.native(), outcomes_[i].failure);
                }
            }
            status_.Progress(finished);
            lock.lock();
            if (!untilAll || reported_ == outcomes_.size()) {
                return;
            }
            changed_.wait(lock, [&] { return finished_ != finished; });
        }
    }

    const BatchPlan& plan_;
    StatusLine& status_;
    const std::atomic<bool>& stop_;
    std::atomic<std::size_t> nextGroup_ = 0;
    std::mutex mutex_;
    std::condition_variable changed_;
    std::vector<Outcome> outcomes_;  // by entry; guarded by mutex_ until finished
    std::size_t finished_ = 0;
    std::size_t reported_ = 0;
    bool allWritten_ = true;  // the reporting thread's own
};

}  // namespace

bool RunBatch(const BatchPlan& plan, unsigned threads, StatusLine& status,
              const std::atomic<bool>& stop) {
    return Batch(plan, status, stop).Run(threads);
}

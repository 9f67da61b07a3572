// SPDX-License-Identifier: MIT
// moe2bmp into one folder, over 2,000 files of 640 × 480 and over 20,000 small ones of
// 64 × 48: files per second at each -j from 1 to the number of cores and at the default,
// against the floor of writing the same BMP bytes with as many threads into the same folder
// the cheapest way there is (an unnamed file, one write, a link to its name), and against
// converting the same files in one process with one thread.
#include <fcntl.h>
#include <spawn.h>
#include <stdlib.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "convert/ConvertFile.h"
#include "convert/OutputName.h"
#include "support/MoeEncoder.h"
#include "support/TempDir.h"
#include "tools/DefaultThreads.h"

extern char** environ;

namespace {

namespace fs = std::filesystem;

constexpr int kPictures = 16;              // distinct pictures, repeated: decoding costs the same
constexpr int kRounds = 9;                 // odd, for a median
constexpr double kDefaultTarget = 0.9;     // the default's share of the best -j at least
constexpr unsigned kReferenceThreads = 5;  // no -j may be much slower than this one
constexpr double kReferenceTarget = 1.1;   // for small pictures

struct Size {
    int width, height, files;
    double floorTarget;  // moe2bmp's time against the floor's at the same -j, at most
};
constexpr Size kSizes[] = {{640, 480, 2000, 1.3}, {64, 48, 20000, 1.5}};

[[noreturn]] void Fail(const std::string& what) {
    std::fprintf(stderr, "batch_bench: %s\n", what.c_str());
    std::exit(1);
}

// tmpfs, so the disk is not what is measured.
fs::path MakeFolder() {
    std::string pattern = "/dev/shm/bmpconv-batch-XXXXXX";
    if (::mkdtemp(pattern.data()) == nullptr) {
        Fail("cannot make a folder in /dev/shm");
    }
    return pattern;
}

std::vector<fs::path> WriteInputs(const fs::path& folder, const Size& size) {
    std::vector<moetest::Bytes> pictures;
    std::mt19937 random(2000);
    for (int i = 0; i < kPictures; ++i) {
        pictures.push_back(moetest::EncodeMoe(
            moetest::MakePicture(size.width, size.height, moetest::Texture::Mixed, random)));
    }
    fs::create_directory(folder);
    std::vector<fs::path> files;
    for (int i = 0; i < size.files; ++i) {
        char name[32];
        std::snprintf(name, sizeof name, "p%05d.moe", i);
        files.push_back(folder / name);
        moetest::WriteBytes(files.back(), pictures[i % kPictures]);
    }
    return files;
}

// Seconds of one run of `convert` into an empty `out`.
double Once(const fs::path& out, std::size_t files, const std::function<void()>& convert) {
    fs::remove_all(out);
    fs::create_directory(out);
    const auto start = std::chrono::steady_clock::now();
    convert();
    const std::chrono::duration<double> took = std::chrono::steady_clock::now() - start;
    if (static_cast<std::size_t>(
            std::distance(fs::directory_iterator(out), fs::directory_iterator())) != files) {
        Fail("not every file was written");
    }
    return took.count();
}

// The seconds of one of the runs over its rounds.
struct Rounds {
    double median;
    double fastest;
};

// kRounds runs of each of `runs`, the rounds taken in turn so that a busy moment of the
// machine does not fall on one of them only. The targets go by the medians: now and then
// one round of the floor comes out far faster than its others (at -j 4 its fastest was
// 187,000 files/s in one run of this program and 238,000 in another), and the ratio of two
// fastest rounds then tells of that round more than of moe2bmp.
std::vector<Rounds> Time(const fs::path& out, std::size_t files,
                         const std::vector<std::function<void()>>& runs) {
    std::vector<std::vector<double>> seconds(runs.size());
    for (int round = 0; round < kRounds; ++round) {
        for (std::size_t i = 0; i < runs.size(); ++i) {
            seconds[i].push_back(Once(out, files, runs[i]));
        }
    }
    std::vector<Rounds> rounds;
    for (std::vector<double>& each : seconds) {
        std::sort(each.begin(), each.end());
        rounds.push_back({each[each.size() / 2], each.front()});
    }
    return rounds;
}

void RunMoe2Bmp(const std::vector<std::string>& args) {
    std::vector<char*> argv = {const_cast<char*>(MOE2BMP_PATH)};
    for (const std::string& arg : args) {
        argv.push_back(const_cast<char*>(arg.c_str()));
    }
    argv.push_back(nullptr);
    pid_t child = 0;
    if (::posix_spawn(&child, MOE2BMP_PATH, nullptr, nullptr, argv.data(), environ) != 0) {
        Fail("cannot start " MOE2BMP_PATH);
    }
    int status = 0;
    if (::waitpid(child, &status, 0) != child || !WIFEXITED(status) || WEXITSTATUS(status) != 0) {
        Fail("moe2bmp failed");
    }
}

// Whether the floor links its files by their descriptors: as moe2bmp does where the kernel
// lets the process that opened a file do so (Linux 6.10 on), else through /proc.
std::atomic<bool> floorLinksByDescriptor = true;

// The floor: `bytes[i]` as `names[i]` in `out` with `threads` threads taking the files in
// turn, each through an unnamed file, one write and a link to its name, the cheapest link
// the kernel allows.
void WriteFloor(const fs::path& out, const std::vector<std::string>& names,
                const std::vector<moetest::Bytes>& bytes, unsigned threads) {
    std::atomic<std::size_t> next = 0;
    const auto link = [](int fd, const fs::path& name) {
        if (floorLinksByDescriptor &&
            ::linkat(fd, "", AT_FDCWD, name.c_str(), AT_EMPTY_PATH) == 0) {
            return true;
        }
        floorLinksByDescriptor = false;
        const std::string self = "/proc/self/fd/" + std::to_string(fd);
        return ::linkat(AT_FDCWD, self.c_str(), AT_FDCWD, name.c_str(), AT_SYMLINK_FOLLOW) == 0;
    };
    const auto work = [&] {
        for (std::size_t i = next++; i < names.size(); i = next++) {
            const int fd = ::open(out.c_str(), O_TMPFILE | O_WRONLY | O_CLOEXEC, 0666);
            const moetest::Bytes& file = bytes[i];
            if (fd < 0 ||
                ::write(fd, file.data(), file.size()) != static_cast<ssize_t>(file.size()) ||
                !link(fd, out / names[i]) || ::close(fd) != 0) {
                Fail("the floor's write failed");
            }
        }
    };
    std::vector<std::thread> helpers;
    for (unsigned t = 1; t < threads; ++t) {
        helpers.emplace_back(work);
    }
    work();
    for (std::thread& helper : helpers) {
        helper.join();
    }
}

void Measure(const fs::path& folder, const Size& size, unsigned cores) {
    const fs::path in = folder / "in";
    const fs::path out = folder / "out";
    const std::vector<fs::path> files = WriteInputs(in, size);
    std::vector<std::string> args = {"-o", out.string()};
    std::vector<std::string> names;
    std::vector<moetest::Bytes> bmps;
    for (const fs::path& file : files) {
        args.push_back(file.string());
        names.push_back(BmpFileName(file.filename().string()));
    }
    const auto inProcess = [&] {
        for (std::size_t i = 0; i < files.size(); ++i) {
            if (!ConvertFile(files[i], out / names[i]).Ok()) {
                Fail("conversion failed");
            }
        }
    };
    const auto rate = [&](double seconds) { return static_cast<double>(files.size()) / seconds; };
    Once(out, files.size(), inProcess);  // a first pass over fresh tmpfs pages is slower
    for (const std::string& name : names) {
        bmps.push_back(moetest::ReadBytes(out / name));
    }
    const unsigned byDefaultThreads =
        DefaultThreads(std::vector<std::string>(args.begin() + 2, args.begin() + 10), cores);
    std::vector<std::function<void()>> runs = {inProcess};
    std::vector<std::vector<std::string>> commands;
    for (unsigned threads = 1; threads <= cores; ++threads) {
        commands.push_back({"-j", std::to_string(threads)});
        commands.back().insert(commands.back().end(), args.begin(), args.end());
    }
    commands.push_back(args);  // the default
    for (unsigned threads = 1; threads <= cores; ++threads) {
        runs.push_back([&, threads] { WriteFloor(out, names, bmps, threads); });
        runs.push_back([&commands, threads] { RunMoe2Bmp(commands[threads - 1]); });
    }
    runs.push_back([&] { WriteFloor(out, names, bmps, byDefaultThreads); });
    runs.push_back([&commands] { RunMoe2Bmp(commands.back()); });
    const std::vector<Rounds> rounds = Time(out, files.size(), runs);

    std::printf(
        "%d MOE files of %d x %d into one folder in /dev/shm, median of %d runs, %u cores\n",
        size.files, size.width, size.height, kRounds, cores);
    std::printf("  ConvertFile loop, one thread          %8.0f files/s\n", rate(rounds[0].median));
    std::printf("  the floor links %s\n",
                floorLinksByDescriptor ? "by descriptor (AT_EMPTY_PATH)" : "through /proc/self/fd");
    std::printf("  -j     floor files/s  moe2bmp files/s  time / floor's  fastest rounds'\n");
    double worstRatio = 0;
    double worstFastest = 0;
    double best = 0;
    unsigned bestThreads = 1;
    const double reference = rounds[2 * kReferenceThreads].median;
    double worstAgainstReference = 0;
    for (unsigned threads = 1; threads <= cores + 1; ++threads) {
        const double floor = rounds[2 * threads - 1].median;
        const double moe2bmp = rounds[2 * threads].median;
        const double fastest = rounds[2 * threads].fastest / rounds[2 * threads - 1].fastest;
        worstRatio = std::max(worstRatio, moe2bmp / floor);
        worstFastest = std::max(worstFastest, fastest);
        if (threads <= cores) {
            if (threads > kReferenceThreads) {
                worstAgainstReference = std::max(worstAgainstReference, moe2bmp / reference);
            }
            if (rate(moe2bmp) > best) {
                best = rate(moe2bmp);
                bestThreads = threads;
            }
            std::printf("  %-5u", threads);
        } else {
            std::printf("  none (%u)", byDefaultThreads);
        }
        std::printf("  %12.0f  %15.0f  %6.2f  %14.2f\n", rate(floor), rate(moe2bmp),
                    moe2bmp / floor, fastest);
    }
    const double byDefault = rate(rounds.back().median);
    std::printf("  worst time / floor's %.2f (target <= %.1f: %s; fastest rounds' %.2f)\n",
                worstRatio, size.floorTarget, worstRatio <= size.floorTarget ? "met" : "MISSED",
                worstFastest);
    if (size.width <= 64) {
        std::printf("  slowest -j above %u: %.2f x the time of -j %u (target <= %.1f: %s)\n",
                    kReferenceThreads, worstAgainstReference, kReferenceThreads, kReferenceTarget,
                    worstAgainstReference <= kReferenceTarget ? "met" : "MISSED");
    }
    std::printf("  without -j %.2f x the best -j (-j %u; target >= %.1f: %s)\n", byDefault / best,
                bestThreads, kDefaultTarget, byDefault / best >= kDefaultTarget ? "met" : "MISSED");
    std::error_code ignored;
    fs::remove_all(in, ignored);
    fs::remove_all(out, ignored);
}

}  // namespace

int main() {
    const fs::path folder = MakeFolder();
    const unsigned cores = std::max(1u, std::thread::hardware_concurrency());
    for (const Size& size : kSizes) {
        Measure(folder, size, cores);
    }
    std::error_code ignored;
    fs::remove_all(folder, ignored);
    return 0;
}

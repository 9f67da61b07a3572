// SPDX-License-Identifier: MIT
// moe2bmp into one folder, over 2,000 files of 640 × 480 and over 20,000 small ones of
// 64 × 48: files per second at each -j from 1 to the number of cores and at the default,
// against the floor of converting the same files in one process with one thread.
#include <spawn.h>
#include <stdlib.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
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

extern char** environ;

namespace {

namespace fs = std::filesystem;

constexpr int kPictures = 16;           // distinct pictures, repeated: decoding costs the same
constexpr int kRounds = 5;              // the best of these counts
constexpr double kDefaultTarget = 0.9;  // the default's share of the best -j at least

struct Size {
    int width, height, files;
};
constexpr Size kSizes[] = {{640, 480, 2000}, {64, 48, 20000}};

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

// Seconds of the fastest of kRounds runs of each of `runs`, the rounds taken in turn so that
// a busy moment of the machine does not fall on one of them only.
std::vector<double> Best(const fs::path& out, std::size_t files,
                         const std::vector<std::function<void()>>& runs) {
    std::vector<double> best(runs.size(), 1e300);
    for (int round = 0; round < kRounds; ++round) {
        for (std::size_t i = 0; i < runs.size(); ++i) {
            best[i] = std::min(best[i], Once(out, files, runs[i]));
        }
    }
    return best;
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

// The -j values of the curve: each up to 4, then every other one up to the number of cores.
std::vector<unsigned> ThreadCounts(unsigned cores) {
    std::vector<unsigned> counts;
    for (unsigned threads = 1; threads <= cores; threads += threads < 4 ? 1 : 2) {
        counts.push_back(threads);
    }
    if (counts.back() != cores) {
        counts.push_back(cores);
    }
    return counts;
}

void Measure(const fs::path& folder, const Size& size, unsigned cores) {
    const fs::path in = folder / "in";
    const fs::path out = folder / "out";
    const std::vector<fs::path> files = WriteInputs(in, size);
    std::vector<std::string> args = {"-o", out.string()};
    for (const fs::path& file : files) {
        args.push_back(file.string());
    }
    const auto inProcess = [&] {
        for (const fs::path& file : files) {
            if (!ConvertFile(file, out / BmpFileName(file.filename().string())).Written()) {
                Fail("conversion failed");
            }
        }
    };
    const auto rate = [&](double seconds) { return static_cast<double>(files.size()) / seconds; };
    Once(out, files.size(), inProcess);  // a first pass over fresh tmpfs pages is slower
    const std::vector<unsigned> counts = ThreadCounts(cores);
    std::vector<std::vector<std::string>> commands;
    for (const unsigned threads : counts) {
        commands.push_back({"-j", std::to_string(threads)});
        commands.back().insert(commands.back().end(), args.begin(), args.end());
    }
    commands.push_back(args);  // the default
    std::vector<std::function<void()>> runs = {inProcess};
    for (const std::vector<std::string>& command : commands) {
        runs.push_back([&command] { RunMoe2Bmp(command); });
    }
    const std::vector<double> seconds = Best(out, files.size(), runs);
    const double floor = rate(seconds.front());
    const double byDefault = rate(seconds.back());

    std::printf("%d MOE files of %d x %d into one folder in /dev/shm, best of %d runs, %u cores\n",
                size.files, size.width, size.height, kRounds, cores);
    std::printf("  ConvertFile loop, one thread (floor)  %8.0f files/s\n", floor);
    double best = 0;
    unsigned bestThreads = 1;
    for (std::size_t i = 0; i < counts.size(); ++i) {
        const double files_s = rate(seconds[i + 1]);
        if (files_s > best) {
            best = files_s;
            bestThreads = counts[i];
        }
        std::printf("  moe2bmp -j %-3u                       %8.0f files/s  (%.2f x the floor)\n",
                    counts[i], files_s, files_s / floor);
    }
    std::printf(
        "  moe2bmp without -j                    %8.0f files/s  (%.2f x the best, -j %u; "
        "target >= %.1f: %s)\n",
        byDefault, byDefault / best, bestThreads, kDefaultTarget,
        byDefault / best >= kDefaultTarget ? "met" : "MISSED");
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

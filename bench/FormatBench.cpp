// SPDX-License-Identifier: MIT
// moe2bmp's PNG output against its BMP output over the same 2,000 files of 640 × 480:
// files per second with one thread and with all cores, and the size of the PNG files
// against the BMP files. Then the peak memory of moe2bmp over trees and lists of growing
// length.
#include <spawn.h>
#include <stdlib.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "support/Cat.h"
#include "support/MoeEncoder.h"
#include "support/TempDir.h"

extern char** environ;

namespace {

namespace fs = std::filesystem;

constexpr int kFiles = 2000;
constexpr int kPictures = 16;  // distinct pictures, repeated: decoding costs the same
constexpr int kRounds = 3;     // the best of these counts

[[noreturn]] void Fail(const std::string& what) {
    std::fprintf(stderr, "format_bench: %s\n", what.c_str());
    std::exit(1);
}

// tmpfs, so the disk is not what is measured.
fs::path MakeFolder() {
    std::string pattern = "/dev/shm/bmpconv-format-XXXXXX";
    if (::mkdtemp(pattern.data()) == nullptr) {
        Fail("cannot make a folder in /dev/shm");
    }
    return pattern;
}

struct Finished {
    double seconds = 0;
    long peakKilobytes = 0;
};

Finished RunMoe2Bmp(std::vector<std::string> args) {
    std::vector<char*> argv = {const_cast<char*>(MOE2BMP_PATH)};
    for (std::string& arg : args) {
        argv.push_back(arg.data());
    }
    argv.push_back(nullptr);
    const auto start = std::chrono::steady_clock::now();
    pid_t child = 0;
    if (::posix_spawn(&child, MOE2BMP_PATH, nullptr, nullptr, argv.data(), environ) != 0) {
        Fail("cannot start " MOE2BMP_PATH);
    }
    int status = 0;
    rusage usage{};
    if (::wait4(child, &status, 0, &usage) != child || !WIFEXITED(status) ||
        WEXITSTATUS(status) != 0) {
        Fail("moe2bmp failed");
    }
    const std::chrono::duration<double> took = std::chrono::steady_clock::now() - start;
    return {took.count(), usage.ru_maxrss};
}

// Seconds of the fastest of kRounds runs, each into an empty `out`.
double Best(const fs::path& out, const std::vector<std::string>& args) {
    double best = 1e300;
    for (int round = 0; round < kRounds; ++round) {
        fs::remove_all(out);
        fs::create_directory(out);
        best = std::min(best, RunMoe2Bmp(args).seconds);
        if (std::distance(fs::directory_iterator(out), fs::directory_iterator()) != kFiles) {
            Fail("not every file was written");
        }
    }
    return best;
}

std::uintmax_t BytesIn(const fs::path& folder) {
    std::uintmax_t bytes = 0;
    for (const auto& entry : fs::directory_iterator(folder)) {
        bytes += entry.file_size();
    }
    return bytes;
}

}  // namespace

int main() {
    const fs::path folder = MakeFolder();
    const fs::path out = folder / "out";
    std::vector<moetest::Bytes> pictures;
    std::mt19937 random(2000);
    for (int i = 0; i < kPictures; ++i) {
        pictures.push_back(
            moetest::EncodeMoe(moetest::MakePicture(640, 480, moetest::Texture::Mixed, random)));
    }
    std::vector<std::string> files;
    for (int i = 0; i < kFiles; ++i) {
        char name[32];
        std::snprintf(name, sizeof name, "p%04d.moe", i);
        files.push_back((folder / name).string());
        moetest::WriteBytes(files.back(), pictures[i % kPictures]);
    }
    const auto command = [&](std::vector<std::string> options) {
        options.insert(options.end(), {"-o", out.string()});
        options.insert(options.end(), files.begin(), files.end());
        return options;
    };

    Best(out, command({}));  // a first pass over fresh tmpfs pages is slower than any later
    const double bmpOne = Best(out, command({"-j", "1"}));
    const double bmpAll = Best(out, command({}));
    const std::uintmax_t bmpBytes = BytesIn(out);
    const double pngOne = Best(out, command({"-j", "1", "-f", "png"}));
    const double pngAll = Best(out, command({"-f", "png"}));
    const std::uintmax_t pngBytes = BytesIn(out);

    const unsigned cores = std::max(1u, std::thread::hardware_concurrency());
    const auto rate = [](double seconds) { return kFiles / seconds; };
    std::printf("%d MOE files of 640 x 480 (illustration-like), /dev/shm, best of %d, %u cores\n",
                kFiles, kRounds, cores);
    std::printf("  BMP  -j 1       %8.0f files/s   all cores %8.0f files/s\n", rate(bmpOne),
                rate(bmpAll));
    std::printf("  PNG  -j 1       %8.0f files/s   all cores %8.0f files/s\n", rate(pngOne),
                rate(pngAll));
    std::printf("  PNG / BMP speed %8.2f x (one thread)   %.2f x (all cores)\n", bmpOne / pngOne,
                bmpAll / pngAll);
    std::printf("  sizes           BMP %.1f MB, PNG %.1f MB: PNG is %.3f of the BMP size\n",
                bmpBytes / 1e6, pngBytes / 1e6, static_cast<double>(pngBytes) / bmpBytes);

    // Peak memory against the number of files: 1 x 1 pictures in folders of 1,000, converted
    // once as a tree (-r -o) and once as a list of names (--files-from -o, one folder).
    std::printf("peak memory of moe2bmp, 1 x 1 pictures in folders of 1,000 files:\n");
    const moetest::Bytes tiny =
        moetest::EncodeMoe(moetest::MakePicture(1, 1, moetest::Texture::Runs, random));
    const fs::path tree = folder / "tree";
    const auto file = [&](int i) {
        return tree / moetest::Cat("d", i / 1000) / moetest::Cat("f", i, ".moe");
    };
    int made = 0;
    for (const int count : {1000, 10000, 100000}) {
        for (; made < count; ++made) {
            fs::create_directories(file(made).parent_path());
            moetest::WriteBytes(file(made), tiny);
        }
        {
            std::ofstream list(folder / "list");
            for (int i = 0; i < count; ++i) {
                list << file(i).string() << '\n';
            }
        }
        fs::remove_all(out);
        fs::create_directory(out);
        const Finished walked = RunMoe2Bmp({"-r", "-o", out.string(), tree.string()});
        fs::remove_all(out);
        fs::create_directory(out);
        const Finished listed =
            RunMoe2Bmp({"--files-from", (folder / "list").string(), "-o", out.string()});
        std::printf("  %7d files   -r tree %6ld KB   --files-from into one folder %6ld KB\n", count,
                    walked.peakKilobytes, listed.peakKilobytes);
    }
    std::error_code ignored;
    fs::remove_all(folder, ignored);
    return 0;
}

// SPDX-License-Identifier: MIT
// moe2bmp's PNG output against its BMP output over the same 2,000 files of 640 × 480:
// files per second with one thread and with all cores, and the size of the PNG files
// against the BMP files. Then each kind of picture the benchmarks use, flat art among them:
// PNG time per file against BMP on one thread (target: at most 3 ×) and the PNG file's size
// against `optipng -o2` of it (target: at most 1.15 ×). Then the peak memory of moe2bmp
// over trees and lists of growing length.
#include <spawn.h>
#include <stdlib.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "support/Cat.h"
#include "support/MoeEncoder.h"
#include "support/PictureKinds.h"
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

// Seconds of the fastest of kRounds runs, each into an empty `out`, which must then hold
// `files` files.
double Best(const fs::path& out, const std::vector<std::string>& args, int files = kFiles) {
    double best = 1e300;
    for (int round = 0; round < kRounds; ++round) {
        fs::remove_all(out);
        fs::create_directory(out);
        best = std::min(best, RunMoe2Bmp(args).seconds);
        if (std::distance(fs::directory_iterator(out), fs::directory_iterator()) != files) {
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

// `optipng -o2` of `png` into `folder`: the size it reaches, or 0 when there is no optipng.
std::uintmax_t OptipngSize(const fs::path& png, const fs::path& folder) {
    const fs::path out = folder / "optipng.png";
    fs::remove(out);
    const std::string command =
        "optipng -quiet -o2 -out '" + out.string() + "' '" + png.string() + "' 2>/dev/null";
    if (std::system(command.c_str()) != 0 || !fs::exists(out)) {
        return 0;
    }
    return fs::file_size(out);
}

// Per kind of picture: 200 files of it to BMP and to PNG on one thread, and the PNG's size.
void PerPicture(const fs::path& folder) {
    constexpr int kCopies = 200;
    std::printf("per picture, %d files each, one thread (best of %d):\n", kCopies, kRounds);
    bool met = true;
    for (const moetest::PictureKind& kind : moetest::kPictureKinds) {
        std::mt19937 random(moetest::kPictureKindSeed);
        const fs::path in = folder / "kind";
        const fs::path out = folder / "kind-out";
        fs::remove_all(in);
        fs::create_directory(in);
        const moetest::Bytes file =
            moetest::EncodeMoe(moetest::MakePicture(kind.width, kind.height, kind.texture, random));
        std::vector<std::string> args = {"-j", "1", "-o", out.string()};
        for (int i = 0; i < kCopies; ++i) {
            const fs::path name = in / moetest::Cat("p", i, ".moe");
            moetest::WriteBytes(name, file);
            args.push_back(name.string());
        }
        const double bmp = Best(out, args, kCopies);
        std::vector<std::string> png = {"-f", "png"};
        png.insert(png.end(), args.begin(), args.end());
        const double pngTime = Best(out, png, kCopies);
        const std::uintmax_t bytes = fs::file_size(out / "p0.png");
        const std::uintmax_t optipng = OptipngSize(out / "p0.png", folder);
        const double timeRatio = pngTime / bmp;
        const double sizeRatio = optipng > 0 ? static_cast<double>(bytes) / optipng : 0;
        met = met && timeRatio <= 3.0 && sizeRatio <= 1.15;
        std::printf(
            "  %-17s BMP %6.3f ms, PNG %6.3f ms a file: %4.2f x (<= 3); PNG %8ju bytes, "
            "optipng -o2 %8ju: %5.3f x (<= 1.15)\n",
            kind.name, bmp / kCopies * 1e3, pngTime / kCopies * 1e3, timeRatio, bytes, optipng,
            sizeRatio);
    }
    std::printf("  targets: %s\n", met ? "met" : "MISSED");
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

    PerPicture(folder);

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

// moe2bmp over 2,000 files of 640 × 480: files per second with one thread and with one per
// core, against the floor of converting the same files in one process without it.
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

constexpr int kFiles = 2000;
constexpr int kPictures = 16;  // distinct pictures, repeated: decoding costs the same
constexpr int kRounds = 3;     // the best of these counts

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

std::vector<fs::path> WriteInputs(const fs::path& folder) {
    std::vector<moetest::Bytes> pictures;
    std::mt19937 random(2000);
    for (int i = 0; i < kPictures; ++i) {
        pictures.push_back(
            moetest::EncodeMoe(moetest::MakePicture(640, 480, moetest::Texture::Mixed, random)));
    }
    std::vector<fs::path> files;
    for (int i = 0; i < kFiles; ++i) {
        char name[32];
        std::snprintf(name, sizeof name, "p%04d.moe", i);
        files.push_back(folder / name);
        moetest::WriteBytes(files.back(), pictures[i % kPictures]);
    }
    return files;
}

// Seconds of the fastest of kRounds runs of `convert`, each into an empty `out`.
double Best(const fs::path& out, const std::function<void()>& convert) {
    double best = 1e300;
    for (int round = 0; round < kRounds; ++round) {
        fs::remove_all(out);
        fs::create_directory(out);
        const auto start = std::chrono::steady_clock::now();
        convert();
        const std::chrono::duration<double> took = std::chrono::steady_clock::now() - start;
        best = std::min(best, took.count());
        if (std::distance(fs::directory_iterator(out), fs::directory_iterator()) != kFiles) {
            Fail("not every file was written");
        }
    }
    return best;
}

void RunMoe2Bmp(std::vector<std::string> args) {
    std::vector<char*> argv = {const_cast<char*>(MOE2BMP_PATH)};
    for (std::string& arg : args) {
        argv.push_back(arg.data());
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

}  // namespace

int main() {
    const fs::path folder = MakeFolder();
    const fs::path out = folder / "out";
    const std::vector<fs::path> files = WriteInputs(folder);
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
    Best(out, inProcess);  // a first pass over fresh tmpfs pages is slower than any later
    const double floor = Best(out, inProcess);
    std::vector<std::string> oneThread = {"-j", "1"};
    oneThread.insert(oneThread.end(), args.begin(), args.end());
    const double single = Best(out, [&] { RunMoe2Bmp(oneThread); });
    const double all = Best(out, [&] { RunMoe2Bmp(args); });
    std::error_code ignored;
    fs::remove_all(folder, ignored);

    const unsigned cores = std::max(1u, std::thread::hardware_concurrency());
    const auto rate = [](double seconds) { return kFiles / seconds; };
    std::printf("%d MOE files of 640 x 480 in /dev/shm, best of %d runs, %u cores\n", kFiles,
                kRounds, cores);
    std::printf("  ConvertFile loop, one thread (floor)  %8.0f files/s\n", rate(floor));
    std::printf("  moe2bmp -j 1                          %8.0f files/s  (%.2f x the floor)\n",
                rate(single), rate(single) / rate(floor));
    std::printf("  moe2bmp, all cores                    %8.0f files/s\n", rate(all));
    std::printf("  speedup with all cores                %8.2f x  (ideal %u x)\n", single / all,
                cores);
    return 0;
}

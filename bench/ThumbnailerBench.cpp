// SPDX-License-Identifier: MIT
// moe-thumbnailer as a file manager runs it, one process a file: its time per file for
// pictures of 640 × 480 against reading and decoding the same files alone in one process.
#include <fcntl.h>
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
#include <vector>

#include "convert/MoePicture.h"
#include "support/Cat.h"
#include "support/MoeEncoder.h"
#include "support/TempDir.h"

extern char** environ;

namespace {

namespace fs = std::filesystem;

constexpr int kFiles = 200;
constexpr int kRounds = 5;  // the best of these counts

[[noreturn]] void Fail(const std::string& what) {
    std::fprintf(stderr, "thumbnailer_bench: %s\n", what.c_str());
    std::exit(1);
}

// Milliseconds a file, the best of kRounds runs of `each` over all files.
double BestPerFile(const std::vector<fs::path>& files, const std::function<void(int)>& each) {
    double best = 1e300;
    for (int round = 0; round < kRounds; ++round) {
        const auto start = std::chrono::steady_clock::now();
        for (int i = 0; i < static_cast<int>(files.size()); ++i) {
            each(i);
        }
        const std::chrono::duration<double, std::milli> took =
            std::chrono::steady_clock::now() - start;
        best = std::min(best, took.count() / static_cast<double>(files.size()));
    }
    return best;
}

// Runs the thumbnailer with `argv` quietly and returns its exit status.
int Spawn(const char* const* argv) {
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
    pid_t child = -1;
    const int started = ::posix_spawn(&child, MOE_THUMBNAILER_PATH, &actions, nullptr,
                                      const_cast<char**>(argv), environ);
    posix_spawn_file_actions_destroy(&actions);
    if (started != 0) {
        Fail("cannot start moe-thumbnailer");
    }
    int status = 0;
    if (::waitpid(child, &status, 0) != child || !WIFEXITED(status)) {
        Fail("moe-thumbnailer did not exit");
    }
    return WEXITSTATUS(status);
}

}  // namespace

int main() {
    // tmpfs, so the disk is not what is measured.
    std::string pattern = "/dev/shm/bmpconv-thumbs-XXXXXX";
    if (::mkdtemp(pattern.data()) == nullptr) {
        Fail("cannot make a folder in /dev/shm");
    }
    const fs::path folder = pattern;
    std::mt19937 random(128);
    std::vector<fs::path> files;
    for (int i = 0; i < kFiles; ++i) {
        files.push_back(folder / moetest::Cat("p", i, ".moe"));
        moetest::WriteBytes(files.back(), moetest::EncodeMoe(moetest::MakePicture(
                                              640, 480, moetest::Texture::Mixed, random)));
    }
    const std::string out = (folder / "thumb.png").string();

    const double decode = BestPerFile(files, [&](int i) {
        MoePicture picture;
        if (!ReadPicture(files[i], picture).Ok()) {
            Fail("decoding failed");
        }
    });
    const double thumbnailer = BestPerFile(files, [&](int i) {
        const std::string input = files[i].string();
        const char* argv[] = {MOE_THUMBNAILER_PATH, "-s",        "128",
                              input.c_str(),        out.c_str(), nullptr};
        if (Spawn(argv) != 0) {
            Fail("moe-thumbnailer failed");
        }
    });
    // The same program ending at once on a usage error: what starting it costs.
    const double start = BestPerFile(files, [&](int) {
        const char* argv[] = {MOE_THUMBNAILER_PATH, nullptr};
        if (Spawn(argv) != 2) {
            Fail("moe-thumbnailer without arguments did not refuse");
        }
    });
    fs::remove_all(folder);

    std::printf("%d files of 640x480, best of %d rounds\n", kFiles, kRounds);
    std::printf("  read + decode alone, in one process:  %7.3f ms a file\n", decode);
    std::printf("  moe-thumbnailer -s 128, a process each: %7.3f ms a file\n", thumbnailer);
    std::printf("    of which starting and ending the process: %7.3f ms\n", start);
    return 0;
}

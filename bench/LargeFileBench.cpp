// SPDX-License-Identifier: MIT
// moe2bmp on sources far larger than their pictures: time and peak memory for a picture
// followed by gigabytes of nothing (sparse files), one and three at a time, for a picture cut
// short by 64 GiB of holes (its codes end at the last data), and for a file of a quarter
// gigabyte of zero-length runs against reading the same file with cat.
#include <fcntl.h>
#include <stdlib.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <random>
#include <string>
#include <vector>

#include "support/Cat.h"
#include "support/MoeEncoder.h"
#include "support/TempDir.h"

namespace {

namespace fs = std::filesystem;

struct Measured {
    double seconds = 0;
    double peakMegabytes = 0;
    int status = -1;
};

// Runs `args` with standard output on /dev/null; wall time and the child's peak memory.
Measured Run(std::vector<std::string> args) {
    std::vector<char*> argv;
    for (std::string& arg : args) {
        argv.push_back(arg.data());
    }
    argv.push_back(nullptr);
    const auto start = std::chrono::steady_clock::now();
    const pid_t child = ::fork();
    if (child == 0) {
        const int null = ::open("/dev/null", O_WRONLY);
        ::dup2(null, STDOUT_FILENO);
        ::execv(argv[0], argv.data());
        ::_exit(127);
    }
    int status = 0;
    rusage usage{};
    ::wait4(child, &status, 0, &usage);
    Measured m;
    m.seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    m.peakMegabytes = static_cast<double>(usage.ru_maxrss) / 1024.0;
    m.status = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    return m;
}

// Best of three, by time.
template <typename F>
Measured Best(F run) {
    Measured best = run();
    for (int i = 0; i < 2; ++i) {
        const Measured m = run();
        if (m.seconds < best.seconds) {
            best = m;
        }
    }
    return best;
}

void Print(const char* what, const Measured& m) {
    std::printf("%-52s %8.3f s  %7.1f MB peak  (exit %d)\n", what, m.seconds, m.peakMegabytes,
                m.status);
}

}  // namespace

int main() {
    const moetest::TempDir dir;
    std::mt19937 random(9);
    const moetest::Bytes good =
        moetest::EncodeMoe(moetest::MakePicture(640, 480, moetest::Texture::Noise, random));
    const std::string moe2bmp = MOE2BMP_PATH;

    std::vector<std::string> sparse;
    for (int i = 0; i < 3; ++i) {
        sparse.push_back((dir / moetest::Cat("h", i, ".moe")).string());
        moetest::WriteBytes(sparse.back(), good);
        fs::resize_file(sparse.back(), std::uintmax_t{4} << 30);
    }
    std::printf("a 640 x 480 picture of %zu bytes followed by 4 GiB of holes:\n", good.size());
    Print("  moe2bmp h.moe", Best([&] { return Run({moe2bmp, sparse[0]}); }));
    Print("  moe2bmp -j 3 h1.moe h2.moe h3.moe", Best([&] {
              return Run({moe2bmp, "-j", "3", sparse[0], sparse[1], sparse[2]});
          }));
    for (const std::string& file : sparse) {
        fs::remove(file);
    }

    // One code of a 640 x 480 picture, then holes: every hole reads as zero-length runs.
    const std::string cut = (dir / "cut.moe").string();
    moetest::WriteBytes(cut, moetest::MoeFile(640, 480, {0x01, 1, 2, 3}));
    fs::resize_file(cut, std::uintmax_t{64} << 30);
    std::printf("a header and one code followed by 64 GiB of holes:\n");
    Print("  moe2bmp cut.moe", Best([&] { return Run({moe2bmp, cut}); }));
    fs::remove(cut);

    // 256 MiB of zero-length run codes, then the picture's codes: every byte must be read.
    const std::string runs = (dir / "runs.moe").string();
    {
        constexpr std::size_t kRuns = std::size_t{256} << 20;
        moetest::Bytes file(good.size() + kRuns, 0);
        std::copy(good.begin(), good.begin() + 4, file.begin());
        std::copy(good.begin() + 4, good.end(), file.begin() + 4 + kRuns);
        moetest::WriteBytes(runs, file);
    }
    std::printf("a file of 256 MiB of zero-length runs before its picture (in the page cache):\n");
    const Measured cat = Best([&] { return Run({"/bin/cat", runs}); });
    const Measured convert = Best([&] { return Run({moe2bmp, runs}); });
    Print("  cat runs.moe >/dev/null", cat);
    Print("  moe2bmp runs.moe", convert);
    std::printf("  moe2bmp / cat: %.2f x\n", convert.seconds / cat.seconds);
    return 0;
}

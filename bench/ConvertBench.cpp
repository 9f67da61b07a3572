// SPDX-License-Identifier: MIT
// Decoder and single-file conversion speed, each against the floor it cannot beat:
// a memcpy of one canvas, and writing one BMP-sized file into the same folder.
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <stdlib.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <map>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "convert/BmpFormat.h"
#include "convert/ConvertFile.h"
#include "convert/MoeDecoder.h"
#include "support/MoeEncoder.h"
#include "support/TempDir.h"

namespace {

namespace fs = std::filesystem;
using moetest::Texture;

constexpr std::size_t kBmpBytes = kBmpHeaderBytes + kCanvasBytes;

// Flat areas of a few colours with 15 % of the pixels differing slightly from their
// neighbours, as drawn pictures scaled with smoothing look: many short codes of both kinds.
moetest::Picture SpeckledPicture(std::mt19937& random) {
    moetest::Picture picture{640, 480, moetest::Bytes(640 * 480 * 3)};
    std::uniform_int_distribution<int> byte(0, 255), percent(0, 99), shade(-6, 6);
    std::uint8_t colours[16][3];
    for (auto& colour : colours) {
        for (auto& c : colour) {
            c = static_cast<std::uint8_t>(byte(random));
        }
    }
    for (int y = 0; y < 480; ++y) {
        for (int x = 0; x < 640; ++x) {
            const auto& flat = colours[(x / 80 + (y / 60) * 3) % 16];
            std::uint8_t* p = &picture.pixels[3 * (y * 640 + x)];
            const bool speck = percent(random) < 15;
            for (int i = 0; i < 3; ++i) {
                p[i] = static_cast<std::uint8_t>(flat[i] + (speck ? shade(random) | 1 : 0));
            }
        }
    }
    return picture;
}

enum class Kind { Runs, Copies, Mixed, Speckled, Small };

const moetest::Bytes& PictureFile(Kind kind) {
    static std::map<Kind, moetest::Bytes> files;
    auto& file = files[kind];
    if (file.empty()) {
        std::mt19937 random(static_cast<unsigned>(kind) + 1);
        const Texture textures[] = {Texture::Runs, Texture::Noise, Texture::Mixed};
        if (kind == Kind::Speckled) {
            file = moetest::EncodeMoe(SpeckledPicture(random));
        } else if (kind == Kind::Small) {
            file = moetest::EncodeMoe(moetest::MakePicture(64, 48, Texture::Mixed, random));
        } else {
            file = moetest::EncodeMoe(
                moetest::MakePicture(640, 480, textures[static_cast<int>(kind)], random));
        }
    }
    return file;
}

// The codes of a file: count and mean pixels of each kind.
void CountCodes(benchmark::State& state, const moetest::Bytes& file) {
    double runs = 0, runPixels = 0, copies = 0, copyPixels = 0;
    for (std::size_t at = 4; at < file.size();) {
        const unsigned control = file[at];
        if (control > 0x80) {
            ++copies;
            copyPixels += control - 0x80;
            at += 1 + 3 * (control - 0x80);
        } else {
            ++runs;
            runPixels += control;
            at += 4;
        }
    }
    state.counters["runs"] = runs;
    state.counters["run_px"] = runs > 0 ? runPixels / runs : 0;
    state.counters["copies"] = copies;
    state.counters["copy_px"] = copies > 0 ? copyPixels / copies : 0;
}

// The folder the file benchmarks write into: tmpfs, so the disk is not what is measured.
const fs::path& Folder() {
    static const fs::path folder = [] {
        std::string pattern = "/dev/shm/bmpconv-bench-XXXXXX";
        if (::mkdtemp(pattern.data()) == nullptr) {
            std::perror("mkdtemp in /dev/shm");
            std::exit(1);
        }
        return fs::path(pattern);
    }();
    return folder;
}

void BM_DecodeMoe(benchmark::State& state, Kind kind) {
    const moetest::Bytes& file = PictureFile(kind);
    // A 640 × 480 picture writes every canvas byte, so one zero-filled canvas serves all.
    auto canvas = std::make_unique<DecodeCanvas>();
    for (auto _ : state) {
        DecodeMoe(file, *canvas);
        benchmark::DoNotOptimize(canvas->data());
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * kCanvasBytes));
    state.counters["file_bytes"] = static_cast<double>(file.size());
    CountCodes(state, file);
}

void BM_MemcpyFloor(benchmark::State& state) {
    auto from = std::make_unique<DecodeCanvas>();
    auto to = std::make_unique<DecodeCanvas>();
    std::memset(from->data(), 0x5A, kCanvasBytes);
    for (auto _ : state) {
        std::memcpy(to->data(), from->data(), kCanvasBytes);
        benchmark::DoNotOptimize(to->data());
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * kCanvasBytes));
}

// What a conversion's output costs at least: the same number of bytes written to a new
// file that then takes the target's name, as the conversion's output does.
void BM_WriteFloor(benchmark::State& state, std::size_t bytes) {
    const fs::path temporary = Folder() / ".floor.tmp";
    const fs::path target = Folder() / "floor.bmp";
    const std::vector<char> data(bytes, 0x5A);
    for (auto _ : state) {
        const int fd = ::open(temporary.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
        if (fd < 0 || ::write(fd, data.data(), data.size()) != static_cast<ssize_t>(data.size()) ||
            ::close(fd) != 0 || ::rename(temporary.c_str(), target.c_str()) != 0) {
            state.SkipWithError("write failed");
            break;
        }
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * bytes));
}

void BM_ConvertFile(benchmark::State& state, Kind kind) {
    const fs::path source = Folder() / "in.moe";
    const fs::path target = Folder() / "out.bmp";
    moetest::WriteBytes(source, PictureFile(kind));
    for (auto _ : state) {
        if (!ConvertFile(source, target).Written()) {
            state.SkipWithError("conversion failed");
            break;
        }
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * fs::file_size(target)));
}

BENCHMARK_CAPTURE(BM_DecodeMoe, runs, Kind::Runs);
BENCHMARK_CAPTURE(BM_DecodeMoe, copies, Kind::Copies);
BENCHMARK_CAPTURE(BM_DecodeMoe, mixed, Kind::Mixed);
BENCHMARK_CAPTURE(BM_DecodeMoe, speckled, Kind::Speckled);
BENCHMARK(BM_MemcpyFloor);
BENCHMARK_CAPTURE(BM_ConvertFile, mixed, Kind::Mixed);
BENCHMARK_CAPTURE(BM_ConvertFile, copies, Kind::Copies);
BENCHMARK_CAPTURE(BM_ConvertFile, small, Kind::Small);
BENCHMARK_CAPTURE(BM_WriteFloor, large, kBmpBytes);
BENCHMARK_CAPTURE(BM_WriteFloor, small, kBmpHeaderBytes + RowBytes(64) * 48);

// Keeps each benchmark's time per iteration so the ratios to the floors can be printed
// after the table.
class RatioReporter : public benchmark::ConsoleReporter {
  public:
    void ReportRuns(const std::vector<Run>& runs) override {
        for (const Run& run : runs) {
            if (!run.error_occurred && run.run_type == Run::RT_Iteration) {
                seconds_[run.benchmark_name()] = run.GetAdjustedRealTime();
            }
        }
        ConsoleReporter::ReportRuns(runs);
    }

    void PrintRatios() const {
        std::printf("\n");
        const auto ratio = [&](const char* name, const char* floor, double target) {
            const auto a = seconds_.find(name);
            const auto b = seconds_.find(floor);
            if (a == seconds_.end() || b == seconds_.end()) {
                return;
            }
            const double r = a->second / b->second;
            std::printf("%-24s %5.2f x %-20s (target <= %.1f): %s\n", name, r, floor, target,
                        r <= target ? "met" : "MISSED");
        };
        ratio("BM_DecodeMoe/runs", "BM_MemcpyFloor", 3.0);
        ratio("BM_DecodeMoe/mixed", "BM_MemcpyFloor", 3.0);
        ratio("BM_DecodeMoe/copies", "BM_MemcpyFloor", 3.0);
        ratio("BM_DecodeMoe/speckled", "BM_MemcpyFloor", 5.0);
        ratio("BM_ConvertFile/mixed", "BM_WriteFloor/large", 1.5);
        ratio("BM_ConvertFile/copies", "BM_WriteFloor/large", 1.5);
        ratio("BM_ConvertFile/small", "BM_WriteFloor/small", 1.5);
    }

  private:
    std::map<std::string, double> seconds_;
};

}  // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    reporter.PrintRatios();
    std::error_code ignored;
    fs::remove_all(Folder(), ignored);
    benchmark::Shutdown();
    return 0;
}

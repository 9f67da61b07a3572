// SPDX-License-Identifier: MIT
// Decoder and single-file conversion speed, each against the floor it cannot beat:
// a memcpy of one canvas, and writing one BMP-sized file into the same folder; the decoder
// against a branch-light one written for the comparison (BranchLightDecoder.h); and the
// shortest-stream encoder's speed against the decoder's on the same picture and its size
// against the tests' greedy encoder (longest run, else longest copy).
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <stdlib.h>
#include <unistd.h>

#include <array>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <map>
#include <memory>
#include <random>
#include <span>
#include <string>
#include <utility>
#include <vector>

#include "BranchLightDecoder.h"
#include "convert/BmpFormat.h"
#include "convert/ConvertFile.h"
#include "convert/MoeClaim.h"
#include "convert/MoeDecoder.h"
#include "convert/MoeEncoder.h"
#include "support/MoeEncoder.h"
#include "support/TempDir.h"

namespace {

namespace fs = std::filesystem;
using moetest::Texture;

// Size of a full-canvas BMP, which BM_WriteFloor/large writes as the floor for the 640 × 480
// conversions.
constexpr std::size_t kBmpBytes = kBmpHeaderBytes + kCanvasBytes;

// The first three values index textures[] in PictureFile, so their order must match that array.
enum class Kind { Runs, Copies, Mixed, Speckled, Small };

const moetest::Picture& BenchPicture(Kind kind) {
    static std::map<Kind, moetest::Picture> pictures;
    auto& picture = pictures[kind];
    if (picture.pixels.empty()) {
        std::mt19937 random(static_cast<unsigned>(kind) + 1);
        const Texture textures[] = {Texture::Runs, Texture::Noise, Texture::Mixed,
                                    Texture::Speckled};
        picture = kind == Kind::Small
                      ? moetest::MakePicture(64, 48, Texture::Mixed, random)
                      : moetest::MakePicture(640, 480, textures[static_cast<int>(kind)], random);
    }
    return picture;
}

// The picture as the tests' greedy encoder writes it.
const moetest::Bytes& PictureFile(Kind kind) {
    static std::map<Kind, moetest::Bytes> files;
    auto& file = files[kind];
    if (file.empty()) {
        file = moetest::EncodeMoe(BenchPicture(kind));
    }
    return file;
}

// The codes of a file: count and mean pixels of each kind.
void CountCodes(benchmark::State& state, std::span<const std::uint8_t> file) {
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

// For the decoders compared with each other: a zero-filled canvas and a copy of the
// picture's file, each at the start of a page. Where the canvas and the file lay in their
// pages (the allocator hands out blocks of these sizes from its heap or as pages of their
// own, after what ran before) moved the two decoders' ratio on 127-pixel copies between
// 0.98 (the two run alone) and 1.18 from one run of this program to the next.
struct alignas(4096) Paged {
    DecodeCanvas canvas;
    alignas(4096) std::array<std::uint8_t, kMoeClaimPeekBytes> file;  // the longest fits
    std::size_t size;

    std::span<const std::uint8_t> File() const { return {file.data(), size}; }
};

std::unique_ptr<Paged> OnPages(Kind kind) {
    const moetest::Bytes& file = PictureFile(kind);
    auto paged = std::make_unique<Paged>();
    std::memcpy(paged->file.data(), file.data(), file.size());
    paged->size = file.size();
    return paged;
}

// The folder the file benchmarks write into: tmpfs, so the disk is not what is measured.
const fs::path& Folder() {
    // Made once, on first use. mkdtemp replaces the X characters in place, so the pattern has to
    // be a writable string.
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
    // A 640 × 480 picture writes every canvas byte, so one zero-filled canvas serves all.
    const auto paged = OnPages(kind);
    const std::span<const std::uint8_t> file = paged->File();
    DecodeCanvas& canvas = paged->canvas;
    for (auto _ : state) {
        DecodeMoe(file, canvas);
        benchmark::DoNotOptimize(canvas.data());
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * kCanvasBytes));
    state.counters["file_bytes"] = static_cast<double>(file.size());
    CountCodes(state, file);
}

// The comparison decoder on the same file; its canvas must be the real decoder's.
void BM_BranchLightDecode(benchmark::State& state, Kind kind) {
    const auto paged = OnPages(kind);
    const std::span<const std::uint8_t> file = paged->File();
    DecodeCanvas& canvas = paged->canvas;
    auto real = std::make_unique<DecodeCanvas>();
    BranchLightDecode(file, canvas);
    DecodeMoe(file, *real);
    if (canvas != *real) {
        state.SkipWithError("the comparison decoder paints another canvas");
        return;
    }
    for (auto _ : state) {
        BranchLightDecode(file, canvas);
        benchmark::DoNotOptimize(canvas.data());
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * kCanvasBytes));
}

void BM_EncodeMoe(benchmark::State& state, Kind kind) {
    const moetest::Picture& picture = BenchPicture(kind);
    const PictureRows rows{static_cast<std::uint32_t>(picture.width),
                           static_cast<std::uint32_t>(picture.height), picture.pixels.data(),
                           kPixelBytes * static_cast<std::size_t>(picture.width)};
    std::vector<std::uint8_t> file;
    for (auto _ : state) {
        if (!EncodeMoe(rows, file).Ok()) {
            state.SkipWithError("encoding failed");
            break;
        }
        benchmark::DoNotOptimize(file.data());
    }
    state.counters["file_bytes"] = static_cast<double>(file.size());
    state.counters["greedy_bytes"] = static_cast<double>(PictureFile(kind).size());
    CountCodes(state, file);
}

void BM_GreedyEncode(benchmark::State& state, Kind kind) {
    const moetest::Picture& picture = BenchPicture(kind);
    for (auto _ : state) {
        benchmark::DoNotOptimize(moetest::EncodeMoe(picture).data());
    }
    state.counters["file_bytes"] = static_cast<double>(PictureFile(kind).size());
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
    // Both names are in one folder, so the rename stays within one file system and replaces the
    // previous pass's target.
    const fs::path temporary = Folder() / ".floor.tmp";
    const fs::path target = Folder() / "floor.bmp";
    const std::vector<char> data(bytes, 0x5A);
    for (auto _ : state) {
        const int fd = ::open(temporary.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
        // The checks run left to right and stop at the first failure; a short write counts as one.
        if (fd < 0 || ::write(fd, data.data(), data.size()) != static_cast<ssize_t>(data.size()) ||
            ::close(fd) != 0 || ::rename(temporary.c_str(), target.c_str()) != 0) {
            // SkipWithError doesn't leave the loop by itself, hence the break.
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
        if (!ConvertFile(source, target).Ok()) {
            state.SkipWithError("conversion failed");
            break;
        }
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * fs::file_size(target)));
}

const std::pair<const char*, Kind> kKinds[] = {{"runs", Kind::Runs},
                                               {"copies", Kind::Copies},
                                               {"mixed", Kind::Mixed},
                                               {"speckled", Kind::Speckled},
                                               {"small", Kind::Small}};

// The decoder, the comparison decoder, the encoder and the greedy encoder on each picture.
void RegisterPictureBenchmarks() {
    using Function = void (*)(benchmark::State&, Kind);
    const std::pair<const char*, Function> functions[] = {
        {"BM_DecodeMoe/", BM_DecodeMoe},
        {"BM_BranchLightDecode/", BM_BranchLightDecode},
        {"BM_EncodeMoe/", BM_EncodeMoe},
        {"BM_GreedyEncode/", BM_GreedyEncode}};
    for (const auto& [name, function] : functions) {
        for (const auto& [kindName, kind] : kKinds) {
            benchmark::RegisterBenchmark((std::string(name) + kindName).c_str(), function, kind);
        }
    }
}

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
                if (const auto greedy = run.counters.find("greedy_bytes");
                    greedy != run.counters.end()) {
                    sizes_[run.benchmark_name()] = {run.counters.at("file_bytes"), greedy->second};
                }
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
            std::printf("%-24s %5.2f x %-28s (target <= %.2f): %s\n", name, r, floor, target,
                        r <= target ? "met" : "MISSED");
        };
        ratio("BM_DecodeMoe/runs", "BM_MemcpyFloor", 3.0);
        ratio("BM_DecodeMoe/mixed", "BM_MemcpyFloor", 3.0);
        ratio("BM_DecodeMoe/copies", "BM_MemcpyFloor", 3.0);
        ratio("BM_DecodeMoe/speckled", "BM_MemcpyFloor", 5.0);
        ratio("BM_ConvertFile/mixed", "BM_WriteFloor/large", 1.5);
        ratio("BM_ConvertFile/copies", "BM_WriteFloor/large", 1.5);
        ratio("BM_ConvertFile/small", "BM_WriteFloor/small", 1.5);
        for (const auto& [kind, ignored] : kKinds) {
            ratio((std::string("BM_DecodeMoe/") + kind).c_str(),
                  (std::string("BM_BranchLightDecode/") + kind).c_str(), 1.15);
        }
        for (const auto& [kind, ignored] : kKinds) {
            const std::string encode = std::string("BM_EncodeMoe/") + kind;
            ratio(encode.c_str(), (std::string("BM_DecodeMoe/") + kind).c_str(), 10.0);
            const auto a = seconds_.find(encode);
            const auto b = seconds_.find(std::string("BM_GreedyEncode/") + kind);
            const auto size = sizes_.find(encode);
            if (a != seconds_.end() && b != seconds_.end() && size != sizes_.end()) {
                const auto [bytes, greedy] = size->second;
                std::printf(
                    "%-24s %5.2f x the greedy encoder's time; %.0f bytes, greedy %.0f, "
                    "%.4f x (target <= 1): %s\n",
                    encode.c_str(), a->second / b->second, bytes, greedy, bytes / greedy,
                    bytes <= greedy ? "met" : "MISSED");
            }
        }
        // The greedy encoder's files of the pictures stand for a game's originals.
        double bytes = 0, originals = 0;
        for (const auto& [name, size] : sizes_) {
            bytes += size.first;
            originals += size.second;
        }
        if (originals > 0) {
            std::printf("re-encoded %.0f bytes against the originals' %.0f: %.4f x\n", bytes,
                        originals, bytes / originals);
        }
    }

  private:
    std::map<std::string, double> seconds_;
    std::map<std::string, std::pair<double, double>> sizes_;  // the encoder's and the greedy bytes
};

}  // namespace

int main(int argc, char** argv) {
    RegisterPictureBenchmarks();
    benchmark::Initialize(&argc, argv);
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    reporter.PrintRatios();
    std::error_code ignored;
    fs::remove_all(Folder(), ignored);
    benchmark::Shutdown();
    return 0;
}

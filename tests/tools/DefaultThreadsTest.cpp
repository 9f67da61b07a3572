#include "tools/DefaultThreads.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <string>
#include <vector>

#include "support/MoeEncoder.h"
#include "support/TempDir.h"

namespace {

using namespace moetest;
namespace fs = std::filesystem;

struct Input {
    std::string name;
    int width, height;
};

BatchPlan PlanOf(const TempDir& dir, const std::vector<Input>& inputs) {
    BatchPlan plan;
    for (const Input& input : inputs) {
        const fs::path source = dir / input.name;
        WriteBytes(source, MoeFile(static_cast<std::uint16_t>(input.width),
                                   static_cast<std::uint16_t>(input.height), {}));
        plan.entries.push_back({source, source.string() + ".bmp"});
        plan.groups.push_back({plan.groups.size()});
    }
    return plan;
}

// Three threads for small pictures, one more for every 24 KiB of BMP a file makes, never more
// than one per core.
TEST(DefaultThreadsTest, GrowsWithThePicturesUpToOnePerCore) {
    struct Case {
        int width, height;
        unsigned cores, threads;
    } cases[] = {
        {64, 48, 15, 3},     // 9,270-byte BMPs
        {64, 48, 2, 2},      //
        {160, 120, 15, 5},   // 57,654
        {320, 240, 15, 12},  // 230,454
        {640, 480, 15, 15},  // 921,654
        {640, 480, 64, 40},  //
        {1, 1, 1, 1},        //
    };
    for (const Case& c : cases) {
        const TempDir dir;
        const BatchPlan plan = PlanOf(dir, {{"a.moe", c.width, c.height}});
        EXPECT_EQ(DefaultThreads(plan, c.cores), c.threads)
            << c.width << " x " << c.height << " on " << c.cores << " cores";
    }
}

// The first eight inputs with a header that fits the canvas are averaged; the rest, and what
// has no such header, are not looked at.
TEST(DefaultThreadsTest, JudgesByTheFirstReadableHeaders) {
    const TempDir dir;
    BatchPlan plan = PlanOf(dir, {{"wide.moe", 641, 480}, {"big1.moe", 640, 480}});
    fs::create_directory(dir / "folder.moe");
    ASSERT_EQ(::mkfifo((dir / "pipe.moe").c_str(), 0600), 0);  // must not block
    WriteBytes(dir / "short.moe", {0x40, 0x00});
    for (const char* name : {"missing.moe", "folder.moe", "pipe.moe", "short.moe"}) {
        plan.entries.push_back({dir / name, dir / "x.bmp"});
    }
    const BatchPlan small = PlanOf(dir, {{"s1.moe", 64, 48},
                                         {"s2.moe", 64, 48},
                                         {"s3.moe", 64, 48},
                                         {"s4.moe", 64, 48},
                                         {"s5.moe", 64, 48},
                                         {"s6.moe", 64, 48},
                                         {"s7.moe", 64, 48},
                                         {"big2.moe", 640, 480}});
    plan.entries.insert(plan.entries.end(), small.entries.begin(), small.entries.end());
    // (921,654 + 7 × 9,270) / 8 bytes a file: 3 + 5 threads. Counting the picture too wide
    // for the canvas, or the ninth, would give more.
    EXPECT_EQ(DefaultThreads(plan, 64), 8u);

    const TempDir none;
    BatchPlan unreadable;
    unreadable.entries.push_back({none / "missing.moe", none / "missing.bmp"});
    EXPECT_EQ(DefaultThreads(unreadable, 15), 3u);
    EXPECT_EQ(DefaultThreads(BatchPlan{}, 2), 2u);
}

}  // namespace

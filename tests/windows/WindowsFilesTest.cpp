// SPDX-License-Identifier: MIT
// What only Windows has to say about files: its read-only attribute, names that differ only in
// case, '\' separators, reserved names, trailing dots and spaces, paths of more than 260
// characters, UTF-8 names made UTF-16 at its calls, and the named temporary file ReplaceFile
// writes into there.
#include <gtest/gtest.h>
#include <windows.h>

#include <functional>
#include <string>

#include "convert/ConvertFile.h"
#include "convert/ReplaceFileSeam.h"
#include "convert/platform/FileStatus.h"
#include "support/MoeEncoder.h"
#include "support/TempDir.h"

namespace {

using namespace moetest;
namespace fs = std::filesystem;

std::function<void(ReplaceStep)> atStep;

bool AtStep(ReplaceStep step, const FileAt&) {
    if (atStep) {
        atStep(step);
    }
    return true;
}

class WindowsFilesTest : public ::testing::Test {
  protected:
    void SetUp() override {
        SetReplaceStepHook(AtStep);
        WriteBytes(dir / "in.moe", MoeFile(1, 1, {0x01, 1, 2, 3}));
    }
    void TearDown() override {
        SetReplaceStepHook(nullptr);
        atStep = nullptr;
        // The read-only attribute would keep the folder from being removed.
        for (const auto& entry : fs::recursive_directory_iterator(dir.Path())) {
            SetFileAttributesW(entry.path().c_str(), FILE_ATTRIBUTE_NORMAL);
        }
    }

    // The UTF-8 path of `name` in the test's folder, as the program holds names.
    std::string In(const std::string& name) const { return PathText(dir.Path()) + "\\" + name; }

    TempDir dir;
    const Bytes bmp = Bytes{'B', 'M'};  // what a written 1 × 1 BMP file begins with
};

bool StartsAsBmp(const fs::path& path) {
    const Bytes bytes = ReadBytes(path);
    return bytes.size() == 58 && bytes[0] == 'B' && bytes[1] == 'M';
}

void MakeReadOnly(const fs::path& path) {
    ASSERT_TRUE(SetFileAttributesW(path.c_str(), FILE_ATTRIBUTE_READONLY));
}

// The bytes go to a named file beside the target, which goes with every outcome.
TEST_F(WindowsFilesTest, TheTemporaryFileIsNamedBesideTheTargetAndGoesWithEveryOutcome) {
    std::vector<std::string> whileWritten;
    atStep = [&](ReplaceStep step) {
        if (step == ReplaceStep::Written) {
            whileWritten = dir.Names();
        }
    };
    ASSERT_TRUE(ConvertFile(dir / "in.moe", dir / "out.bmp").Ok());
    ASSERT_EQ(whileWritten.size(), 2u);
    EXPECT_TRUE(whileWritten[0].starts_with(".bmpconv-")) << whileWritten[0];
    EXPECT_TRUE(StartsAsBmp(dir / "out.bmp"));

    fs::remove(dir / "out.bmp");
    fs::create_directory(dir / "out.bmp");
    EXPECT_EQ(ConvertFile(dir / "in.moe", dir / "out.bmp").status, ConvertStatus::OutputNotCreated);
    EXPECT_EQ(dir.Names(), (std::vector<std::string>{"in.moe", "out.bmp"}));
}

// What stands at the name once the bytes are written is what counts: a file that turns up
// read-only meanwhile, or a folder, is left alone, and the temporary file goes.
TEST_F(WindowsFilesTest, WhatStandsThereOnceWrittenIsWhatCounts) {
    const Bytes theirs(40, 0x21);
    const fs::path target = dir / "out.bmp";
    const struct {
        const char* what;
        std::function<void()> change;
        ConvertStatus status;
    } cases[] = {
        {"nothing", [] {}, ConvertStatus::Ok},
        {"a file of another program", [&] { WriteBytes(target, theirs); }, ConvertStatus::Ok},
        {"a read-only file",
         [&] {
             WriteBytes(target, theirs);
             MakeReadOnly(target);
         },
         ConvertStatus::TargetReadOnly},
        {"a folder", [&] { fs::create_directory(target); }, ConvertStatus::OutputNotCreated},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        atStep = [&](ReplaceStep step) {
            if (step == ReplaceStep::Written) {
                c.change();
            }
        };
        EXPECT_EQ(ConvertFile(dir / "in.moe", target).status, c.status);
        EXPECT_EQ(dir.Names(), (std::vector<std::string>{"in.moe", "out.bmp"}));
        if (c.status == ConvertStatus::Ok) {
            EXPECT_TRUE(StartsAsBmp(target));
        } else if (c.status == ConvertStatus::TargetReadOnly) {
            EXPECT_EQ(ReadBytes(target), theirs);
            EXPECT_TRUE(GetFileAttributesW(target.c_str()) & FILE_ATTRIBUTE_READONLY);
        }
        atStep = nullptr;
        SetFileAttributesW(target.c_str(), FILE_ATTRIBUTE_NORMAL);
        fs::remove_all(target);
    }
}

TEST_F(WindowsFilesTest, NamesDifferingOnlyInCaseAreOneFile) {
    FileStatus lower, upper;
    ASSERT_EQ(LookAt(In("in.moe"), true, lower), 0);
    ASSERT_EQ(LookAt(In("IN.MOE"), true, upper), 0);
    EXPECT_EQ(lower.id, upper.id);
    EXPECT_EQ(lower.kind, FileKind::Regular);

    // An output whose name is the input's in other letters would replace the input.
    struct KeepInput : ReplaceGuard {
        FileId input;
        bool MayReplace(FileId existing) const override { return !(existing == input); }
    } guard;
    guard.input = lower.id;
    const Bytes input = ReadBytes(dir / "in.moe");
    EXPECT_EQ(ConvertFile(dir / "in.moe", OutputFile(In("In.Moe"), &guard)).status,
              ConvertStatus::TargetIsInput);
    EXPECT_EQ(ReadBytes(dir / "in.moe"), input);
    EXPECT_EQ(dir.Names(), std::vector<std::string>{"in.moe"});
}

fs::path Utf8Path(const std::string& path) {
    return fs::path(std::u8string(path.begin(), path.end()));
}

// A path as Windows takes it whatever its length.
fs::path Long(const fs::path& path) {
    return fs::path(L"\\\\?\\" + path.wstring());
}

// Each name is given as the program gets it and read as Windows reads it.
TEST_F(WindowsFilesTest, NamesAreTakenAsWindowsTakesThem) {
    fs::create_directory(dir / "sub");
    const std::string deep = std::string(120, 'f');
    const std::string longFolder = In(deep) + "\\" + std::string(150, 'g');
    ASSERT_GT(longFolder.size() + 8, 260u);
    ASSERT_TRUE(fs::create_directories(Long(Utf8Path(longFolder))));
    const struct {
        const char* what;
        std::string source;
        std::string target;
        ConvertStatus status;
        std::string written;  // where the output is then found; "" for none
    } cases[] = {
        {"'\\' and '/' separate folders alike", In("sub\\..\\in.moe"), In("sub/out.bmp"),
         ConvertStatus::Ok, In("sub\\out.bmp")},
        {"a UTF-8 name is a UTF-16 name at Windows's calls", In("in.moe"), In("名前 ①.bmp"),
         ConvertStatus::Ok, In("名前 ①.bmp")},
        {"trailing dots and spaces are not part of a name", In("in.moe. ."), In("out.bmp. "),
         ConvertStatus::Ok, In("out.bmp")},
        {"NUL.moe is a device, not a file", In("NUL.moe"), In("nul.bmp"),
         ConvertStatus::SourceNotRegular, ""},
        {"CON.bmp is the console: nothing is written there", In("in.moe"), In("CON.bmp"),
         ConvertStatus::OutputNotCreated, ""},
        {"AUX.bmp is a device: nothing is written there", In("in.moe"), In("AUX.bmp"),
         ConvertStatus::OutputNotCreated, ""},
        {"a path of more than 260 characters", In("in.moe"), longFolder + "\\out.bmp",
         ConvertStatus::Ok, longFolder + "\\out.bmp"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(ConvertFile(c.source, c.target).status, c.status);
        if (!c.written.empty()) {
            EXPECT_TRUE(StartsAsBmp(Long(Utf8Path(c.written))));
            fs::remove(Long(Utf8Path(c.written)));
        }
        EXPECT_EQ(dir.Names(), (std::vector<std::string>{deep, "in.moe", "sub"}));
        EXPECT_TRUE(fs::is_empty(dir / "sub"));
    }
    // Removed by Windows's own calls, which the folder's removal would not reach; a folder
    // that is not empty is not removed.
    EXPECT_TRUE(RemoveDirectoryW(Long(Utf8Path(longFolder)).c_str()));
    EXPECT_TRUE(RemoveDirectoryW(Long(dir / deep).c_str()));
}

// The read-only attribute is the user's protection of a file on Windows.
TEST_F(WindowsFilesTest, AReadOnlyTargetIsLeftAsItIs) {
    const Bytes old(300, 0x33);
    WriteBytes(dir / "kept.bmp", old);
    MakeReadOnly(dir / "kept.bmp");
    EXPECT_EQ(ConvertFile(dir / "in.moe", dir / "kept.bmp").status, ConvertStatus::TargetReadOnly);
    EXPECT_EQ(ReadBytes(dir / "kept.bmp"), old);
    EXPECT_TRUE(GetFileAttributesW((dir / "kept.bmp").c_str()) & FILE_ATTRIBUTE_READONLY);
    EXPECT_EQ(dir.Names(), (std::vector<std::string>{"in.moe", "kept.bmp"}));
}

}  // namespace

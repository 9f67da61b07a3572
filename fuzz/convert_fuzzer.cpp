// SPDX-License-Identifier: MIT
// Any bytes as a source file: ConvertFile either writes a well-formed BMP of the header's
// size or writes nothing, and leaves no other file behind.
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <string>

#include "convert/BmpFormat.h"
#include "convert/ConvertFile.h"

namespace {

// The scratch folder of this process, removed when it ends normally (as fuzzing runs that
// reach their time limit do).
class ScratchFolder {
  public:
    ScratchFolder() {
        std::string pattern =
            (std::filesystem::temp_directory_path() / "bmpconv-fuzz-XXXXXX").string();
        if (::mkdtemp(pattern.data()) == nullptr) {
            std::abort();
        }
        path_ = pattern;
    }
    ~ScratchFolder() {
        std::error_code ignored;
        std::filesystem::remove_all(path_, ignored);
    }
    const std::filesystem::path& Path() const { return path_; }

  private:
    std::filesystem::path path_;
};

const std::filesystem::path& Folder() {
    static const ScratchFolder folder;
    return folder.Path();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const auto source = Folder() / "in.moe";
    const auto target = Folder() / "out.bmp";
    std::FILE* file = std::fopen(source.c_str(), "wb");
    if (file == nullptr || std::fwrite(data, 1, size, file) != size || std::fclose(file) != 0) {
        std::abort();
    }
    const ConvertResult result = ConvertFile(source, target);
    std::error_code error;
    const bool exists = std::filesystem::exists(target, error);
    if (result.Ok() != exists) {
        std::abort();
    }
    if (exists) {
        const std::uint32_t width = data[0] | (data[1] << 8);
        const std::uint32_t height = data[2] | (data[3] << 8);
        if (std::filesystem::file_size(target) != kBmpHeaderBytes + RowBytes(width) * height) {
            std::abort();
        }
        std::filesystem::remove(target);
    }
    std::size_t entries = 0;
    for ([[maybe_unused]] const auto& entry : std::filesystem::directory_iterator(Folder())) {
        ++entries;
    }
    if (entries != 1) {
        std::abort();  // a temporary file was left behind
    }
    return 0;
}

// SPDX-License-Identifier: MIT
#include "TempDir.h"

#include <algorithm>
#include <chrono>
#include <fstream>
#include <iterator>
#include <random>
#include <stdexcept>

namespace moetest {

// Gives each test a new folder that the object owns until its destructor, plus helpers to list
// folders and to write and read whole files. The constructor tries up to 100 random names; the
// generator is per thread and mixes the clock with its own address, so threads starting together
// still get different seeds.
TempDir::TempDir() {
    // As mkdtemp does it, on every platform: a random name, taken only if it is new.
    static thread_local std::mt19937_64 random(
        static_cast<std::uint64_t>(std::chrono::steady_clock::now().time_since_epoch().count()) ^
        reinterpret_cast<std::uintptr_t>(&random));
    for (int attempt = 0; attempt < 100; ++attempt) {
        const std::filesystem::path path =
            std::filesystem::temp_directory_path() /
            ("bmpconv-test-" + std::to_string(random() % 1000000000));
        // Returns false when the folder already exists, so a name in use leads to another attempt
        // and is never adopted.
        if (std::filesystem::create_directory(path)) {
            std::filesystem::permissions(path, std::filesystem::perms::owner_all);
            path_ = path;
            return;
        }
    }
    throw std::runtime_error("no new folder could be made for a test");
}

TempDir::~TempDir() {
    std::error_code ignored;
    // The error_code overload reports failure without throwing, which matters in a destructor.
    std::filesystem::remove_all(path_, ignored);
}

std::vector<std::string> TempDir::Names() const {
    return NamesIn(path_);
}

std::vector<std::string> NamesIn(const std::filesystem::path& folder) {
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(folder)) {
        names.push_back(PathText(entry.path().filename()));
    }
    // Directory iteration has no specified order; sorting lets callers compare the result with a
    // fixed list.
    std::sort(names.begin(), names.end());
    return names;
}

std::string RelativeText(const std::filesystem::path& path, const std::filesystem::path& base) {
    // A u8string holds char8_t, which does not convert to std::string, so the next line copies it
    // byte by byte.
    const std::u8string text = std::filesystem::relative(path, base).generic_u8string();
    return std::string(text.begin(), text.end());
}

void WriteBytes(const std::filesystem::path& path, const Bytes& bytes) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes.data()),
              static_cast<std::streamsize>(bytes.size()));
    if (!out.flush()) {  // a short file's bytes reach the system only here
        throw std::runtime_error("cannot write " + path.string());
    }
}

Bytes ReadBytes(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        throw std::runtime_error("cannot read " + path.string());
    }
    return Bytes(std::istreambuf_iterator<char>(in), {});
}

// Draws three bytes per pixel from the caller's generator, so successive calls give different
// pictures.
void WriteNoiseMoe(const std::filesystem::path& file, int width, int height, std::mt19937& random) {
    std::filesystem::create_directories(file.parent_path());
    WriteBytes(file, EncodeMoe(MakePicture(width, height, Texture::Noise, random)));
}

}  // namespace moetest

// SPDX-License-Identifier: MIT
#include "DefaultThreads.h"

#include <algorithm>
#include <cstdint>
#include <memory>
#include <optional>

#include "convert/BmpFormat.h"
#include "convert/MoeDecoder.h"
#include "convert/MoeName.h"
#include "convert/platform/FileStatus.h"
#include "convert/platform/Folders.h"
#include "convert/platform/SourceFile.h"

namespace {

constexpr unsigned kBaseThreads = 12;
constexpr std::size_t kBytesPerThread = 24 * 1024;
constexpr std::size_t kSampledFiles = 8;

struct Sample {
    std::size_t bytes = 0;
    std::size_t files = 0;
    // Equality is enough: files grows by one at a time, and callers ask before each addition.
    bool Full() const { return files == kSampledFiles; }
};

// Adds the size of the BMP that the header of the file `file` promises, when it is a plain
// file (never waited for: a pipe among the inputs is only looked at) with a header that fits
// the canvas.
void AddHeaderOf(const FileAt& file, Sample& sample) {
    SourceFile source;
    std::uint8_t bytes[kMoeHeaderBytes];
    int error = 0;
    if (!source.Open(file).Ok() || source.ReadAt(bytes, 0, error) != sizeof bytes) {
        return;
    }
    const MoeHeader header = MoeHeader::Read(bytes);
    if (header.FitsCanvas()) {
        sample.bytes += kBmpHeaderBytes + std::size_t{RowBytes(header.width)} * header.height;
        ++sample.files;
    }
}

void AddInput(const std::string& input, Sample& sample) {
    std::shared_ptr<const OpenFolder> folder;
    if (FileStatus status; LookAt(input, true, status) != 0 || status.kind != FileKind::Folder ||
                           OpenFolderAt(input, FolderUse::List, folder) != 0) {
        AddHeaderOf(input, sample);
        return;
    }
    ListFolder(*folder, input, [&](const FolderEntry& entry) {
        if (IsMoeFileName(entry.name)) {
            AddHeaderOf(FileAt(input + "/" + entry.name, folder), sample);
        }
        return !sample.Full();
    });
}

}  // namespace

unsigned DefaultThreads(const std::vector<std::string>& inputs, unsigned cores) {
    cores = std::max(cores, 1u);
    Sample sample;
    for (const std::string& input : inputs) {
        if (sample.Full()) {
            break;
        }
        AddInput(input, sample);
    }
    if (sample.files == 0) {
        return cores;
    }
    const std::size_t wanted = kBaseThreads + sample.bytes / sample.files / kBytesPerThread;
    return static_cast<unsigned>(std::min<std::size_t>(wanted, cores));
}

// SPDX-License-Identifier: MIT
#include <windows.h>
// windows.h names its ReplaceFileW so; this file defines the program's own.
#undef ReplaceFile

#include "convert/ReplaceFile.h"

#include <optional>
#include <string>
#include <vector>

#include "convert/ReplaceFileSeam.h"
#include "convert/TemporaryName.h"
#include "convert/platform/windows/FileInformation.h"
#include "convert/platform/windows/Utf16.h"

// Windows has no unnamed files: the bytes always go to a named temporary file beside the
// target, which every failure removes and which then replaces the target in one move.

namespace {

constexpr ConvertResult Failed(ConvertStatus status, DWORD error) {
    return {status, static_cast<int>(error)};
}

// The output file under way, under a temporary name in the target's folder.
class PendingFile {
  public:
    explicit PendingFile(std::wstring target) : target_(std::move(target)) {}
    PendingFile(const PendingFile&) = delete;
    PendingFile& operator=(const PendingFile&) = delete;
    ~PendingFile() { Discard(); }

    // 0 or the error that kept the file from being made.
    DWORD Create() {
        const std::wstring folder = target_.substr(0, target_.rfind(L'\\') + 1);
        for (int attempt = 0; attempt < 64; ++attempt) {
            name_ = folder + Utf16FromUtf8(TemporaryName());
            // No sharing: nobody else opens it while it is written.
            file_ = CreateFileW(name_.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW,
                                FILE_ATTRIBUTE_NORMAL, nullptr);
            if (file_ != INVALID_HANDLE_VALUE) {
                return 0;
            }
            if (const DWORD error = GetLastError(); error != ERROR_FILE_EXISTS) {
                name_.clear();
                return error;
            }
        }
        name_.clear();
        return ERROR_FILE_EXISTS;
    }

    // 0 or the error of the first write that failed. The pieces go out in one write: one
    // call for each of a BMP file's rows would cost more than copying them.
    DWORD Write(std::span<iovec> pieces) {
        std::vector<char> bytes;
        for (const iovec& piece : pieces) {
            const char* from = static_cast<const char*>(piece.iov_base);
            bytes.insert(bytes.end(), from, from + piece.iov_len);
        }
        for (std::size_t done = 0; done < bytes.size();) {
            const auto wanted = static_cast<DWORD>(
                std::min<std::size_t>(bytes.size() - done, std::size_t{1} << 30));
            DWORD written = 0;
            if (!WriteFile(file_, bytes.data() + done, wanted, &written, nullptr)) {
                return GetLastError();
            }
            if (written == 0) {
                return ERROR_WRITE_FAULT;  // no progress and no error: give up rather than spin
            }
            done += written;
        }
        return 0;
    }

    // Flushed to the disk and closed, then moved over whatever stands at the target's name;
    // 0 or the error.
    DWORD Replace() {
        if (!FlushFileBuffers(file_)) {
            return GetLastError();
        }
        const BOOL closed = CloseHandle(file_);
        file_ = INVALID_HANDLE_VALUE;
        if (!closed) {
            return GetLastError();
        }
        if (!MoveFileExW(name_.c_str(), target_.c_str(),
                         MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH)) {
            return GetLastError();
        }
        name_.clear();
        return 0;
    }

  private:
    void Discard() {
        if (file_ != INVALID_HANDLE_VALUE) {
            CloseHandle(file_);
            file_ = INVALID_HANDLE_VALUE;
        }
        if (!name_.empty()) {
            DeleteFileW(name_.c_str());
            name_.clear();
        }
    }

    std::wstring target_;
    std::wstring name_;  // the temporary file's, while there is one
    HANDLE file_ = INVALID_HANDLE_VALUE;
};

// Looks at what stands at the target's name: nothing when it may be replaced (or nothing
// stands there), else why not.
std::optional<ConvertResult> Refused(const OutputFile& target, const std::wstring& path) {
    // A link's own identity, as it is the link that is replaced, not written through.
    BY_HANDLE_FILE_INFORMATION info{};
    bool disk = false;
    if (const DWORD error = InformationAt(path, false, info, disk); error != 0) {
        if (error == ERROR_FILE_NOT_FOUND) {
            return std::nullopt;
        }
        return Failed(ConvertStatus::OutputNotCreated, error);
    }
    const bool link = info.dwFileAttributes & FILE_ATTRIBUTE_REPARSE_POINT;
    if (!link && (info.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY)) {
        return Failed(ConvertStatus::OutputNotCreated, ERROR_ALREADY_EXISTS);
    }
    if (target.guard != nullptr && !target.guard->MayReplace(FileIdOf(info))) {
        return Failed(ConvertStatus::TargetIsInput, 0);
    }
    // The read-only attribute is the user's protection of a file; Windows itself refuses
    // to replace such a file.
    if (!link && (info.dwFileAttributes & FILE_ATTRIBUTE_READONLY)) {
        return Failed(ConvertStatus::TargetReadOnly, ERROR_ACCESS_DENIED);
    }
    return std::nullopt;
}

ConvertResult Published(DWORD error) {
    if (error == 0) {
        return {};
    }
    return Failed(
        error == ERROR_DISK_FULL || error == ERROR_HANDLE_DISK_FULL || error == ERROR_WRITE_FAULT
            ? ConvertStatus::WriteFailed
            : ConvertStatus::OutputNotCreated,
        error);
}

}  // namespace

ConvertResult ReplaceFile(const OutputFile& target, std::span<iovec> pieces) {
    const std::wstring path = WindowsPath(target.path);
    PendingFile file(path);
    if (const DWORD error = file.Create(); error != 0) {
        return Failed(ConvertStatus::OutputNotCreated, error);
    }
    if (const DWORD error = file.Write(pieces); error != 0) {
        return Failed(ConvertStatus::WriteFailed, error);
    }
    ReplaceStepReached(ReplaceStep::Written, target);
    if (const std::optional<ConvertResult> refused = Refused(target, path)) {
        return *refused;
    }
    return Published(file.Replace());
}

#pragma once

#include <sys/uio.h>

#include <filesystem>
#include <span>

enum class ReplaceResult {
    Written,
    NotCreated,   // no file could be made in the target's folder, or none at its name
    WriteFailed,  // a write or the close failed; nothing was left behind
};

// Writes the buffers `pieces` one after another as the file `target`. The bytes go to a
// new temporary file in the target's folder, which takes the target's name only once it
// is complete, so a failure leaves an existing target as it was and no partial file.
// A target that is a symbolic link is replaced, not written through. The new file gets
// the permissions of any newly created file (0666 less the umask). `pieces` is used up.
ReplaceResult ReplaceFile(const std::filesystem::path& target, std::span<iovec> pieces);

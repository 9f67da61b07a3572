// SPDX-License-Identifier: MIT
#pragma once

#include <sys/uio.h>

#include <filesystem>
#include <span>

#include "ConvertResult.h"

// Writes the buffers `pieces` one after another as the file `target`, replacing a file of
// that name only once the new one is complete, so a failure or an interruption leaves an
// existing target as it was and no partial file. The bytes go to an unnamed file in the
// target's folder where its file system has them (nothing at all is left if the process
// dies), else to a hidden temporary file there that every failure removes. A target that
// the user may not write is left alone (TargetReadOnly); a replaced file keeps its
// permission bits; a new one gets 0666 less the umask; a symbolic link at the target is
// replaced, not written through. `pieces` is used up.
ConvertResult ReplaceFile(const std::filesystem::path& target, std::span<iovec> pieces);

// SPDX-License-Identifier: MIT
#pragma once

#include <span>

#include "ConvertResult.h"
#include "FileAt.h"
#include "convert/platform/IoVec.h"

// Asked before an existing file is replaced, with what stands at the name now (a link's
// own identity, not its target's); one it refuses is left as it is (TargetIsInput).
class ReplaceGuard {
  public:
    virtual ~ReplaceGuard() = default;
    virtual bool MayReplace(FileId existing) const = 0;
};

// Where an output goes, and what it must not replace.
struct OutputFile : FileAt {
    using FileAt::FileAt;
    OutputFile(FileAt at, const ReplaceGuard* keep) : FileAt(std::move(at)), guard(keep) {}

    const ReplaceGuard* guard = nullptr;
};

// Writes the buffers `pieces` one after another as the file `target`, replacing a file of
// that name only once the new one is complete, so a failure or an interruption leaves an
// existing target as it was and no partial file. The bytes go to an unnamed file in the
// target's folder where its file system has them (nothing at all is left if the process
// dies), else to a hidden temporary file there that every failure removes. The complete
// file is linked in under the target's name; only when a file stands there already is it
// looked at: one that the user may not write is left alone (TargetReadOnly), as is one the
// target's guard refuses; a replaced file keeps its permission bits; a symbolic link is
// replaced, not written through. A new file gets 0666 less the umask. `pieces` is used up.
ConvertResult ReplaceFile(const OutputFile& target, std::span<iovec> pieces);

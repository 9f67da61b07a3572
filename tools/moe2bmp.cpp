// SPDX-License-Identifier: MIT
// moe2bmp: the window's conversion for scripts and machines without a display.
#include <cstdio>
#include <filesystem>
#include <optional>
#include <string>

#include "BatchCommand.h"
#include "CommandLine.h"
#include "DefaultThreads.h"
#include "FileConversion.h"
#include "FrontEnd.h"
#include "MoeInfo.h"
#include "StreamConversion.h"
#include "convert/ConvertFile.h"
#include "convert/MoeName.h"
#include "convert/PngFile.h"
#include "convert/platform/SourceFile.h"

namespace {

namespace fs = std::filesystem;

// Turns a command line into conversions of MOE files, or into a report on what they hold, and
// returns the front end's result as the exit status. main gives RunFrontEnd the usage, help and
// version texts and a callback, which receives the options and chooses between the two jobs. What
// is particular to MOE files and to the chosen output format is gathered by MoeConversion into one
// FileConversion, partly from the small functions before it, and goes to RunBatchCommand. Apart
// from the constant texts, nothing is kept here between files.
constexpr const char* kUsage = "Usage: moe2bmp [OPTION]... FILE...\n";

// Reads on from kUsage: "   or: " is seven characters wide, like "Usage: ", so the command names
// line up when the two are printed one after the other. The adjacent literals join into one
// string, so a line ends only where "\n" is written. Nothing ties this text to the code: option
// names, the default thread count and the exit statuses 0, 1 and 2 have to be edited here by hand
// when the behaviour changes.
constexpr const char* kHelp =
    "   or: moe2bmp [OPTION]... -r FOLDER...\n"
    "   or: moe2bmp [OPTION]... --files-from=LIST\n"
    "   or: moe2bmp --info [OPTION]... FILE...\n"
    "\n"
    "Converts MOE image files into 24-bit BMP files, or PNG files, in the order\n"
    "given. Each output file is named after its MOE file up to the first \".\" (see\n"
    "--name), with \".bmp\" (or \".png\") appended; an existing file of that name is\n"
    "replaced unless -n is given. When two files give the same output file, both\n"
    "are converted in order, the later one's picture stays and the earlier one gets\n"
    "a failure line naming the later one (names that differ only in letter case are\n"
    "two files, unless the file system holds them as one). A file whose output\n"
    "would replace one of the input files is not converted. Nothing is printed on\n"
    "success; each file that could not be converted gets one line on standard\n"
    "error. A FILE of \"-\" is standard input (with --stdout, --output-file or\n"
    "--info), which is read once: one \"-\" at most, and not beside --files-from=-.\n"
    "\n"
    "  -o, --output=DIR       write the output files into the folder DIR (default:\n"
    "                         each file's own folder); with -r the tree below each\n"
    "                         FOLDER is mirrored under DIR, folders made as needed,\n"
    "                         DIR itself too (its parent must exist); \"-o -\" is\n"
    "                         --stdout\n"
    "      --output-file=NAME write the one FILE's output as NAME\n"
    "      --stdout           write the one FILE's output to standard output, which\n"
    "                         must not be a terminal\n"
    "  -r, --recursive        convert every MOE file under each FOLDER (a name that\n"
    "                         ends in \".moe\", any letter case, with more before it\n"
    "                         and no \".\" first), a folder's files in name order,\n"
    "                         then its sub-folders in name order; hidden files and\n"
    "                         folders are passed over, as the window does, and\n"
    "                         symbolic links to folders found there are not\n"
    "                         followed (a FOLDER named on the command line or in\n"
    "                         LIST is entered)\n"
    "  -n, --no-clobber       leave an output file that already exists alone; not\n"
    "                         a failure, so a re-run converts only what is new\n"
    "  -f, --format=FORMAT    write bmp files (the default) or png files (the\n"
    "                         same pixels as the BMP file: a palette where the\n"
    "                         picture has at most 256 colours, else 8-bit RGB)\n"
    "      --name=RULE        first-dot (the default, the window's): the output\n"
    "                         keeps the name up to its first \".\"; full: up to its\n"
    "                         last \".\" (ev01.part1.moe gives ev01.part1.bmp)\n"
    "      --files-from=LIST  also convert the files (with -r also the folders)\n"
    "                         named in the file LIST, one a line; \"-\" reads\n"
    "                         standard input\n"
    "  -0, --null             the names in LIST end in a NUL byte, not a newline,\n"
    "                         as find -print0 writes them\n"
    "  -j, --jobs=N           convert with N threads (default: 12 for small\n"
    "                         pictures, more for large ones, judged from the first\n"
    "                         few files named on the command line or directly in\n"
    "                         its folders; one per core when there are none to\n"
    "                         judge by, as with --files-from alone; at most four\n"
    "                         per core)\n"
    "  -v, --verbose          print \"SOURCE -> OUTPUT\" on standard output for each\n"
    "                         file written, with \" (exists, left alone)\" for -n,\n"
    "                         names in $'...' where they hold \" -> \" or control\n"
    "                         characters, then \"N converted, N failed, N left alone\"\n"
    "  -q, --quiet            print the failure lines only, no progress line\n"
    "      --json             print one JSON object a file on standard output\n"
    "                         instead (source, output, status, reason, width,\n"
    "                         height), then {\"summary\": ...}\n"
    "      --dry-run          print what a conversion would do (-v's lines, the\n"
    "                         folders it would make, the collisions, what -n\n"
    "                         leaves alone) without writing or making anything\n"
    "      --info             print what each FILE holds (width, height, codes,\n"
    "                         whether it ends early or has bytes after the\n"
    "                         picture) and whether it converts; writes nothing\n"
    "  -h, --help             show this help and exit\n"
    "      --version          show the version and exit\n"
    "\n"
    "A progress line is shown while standard error is a terminal, unless -q, -v or\n"
    "--json; without escape sequences when TERM is dumb or unset.\n"
    "\n"
    "Examples:\n"
    "  moe2bmp -r -o out game/data\n"
    "      converts game/data/a.moe to out/a.bmp, game/data/ev/b.moe to out/ev/b.bmp\n"
    "  find game -iname '*.moe' -newer stamp -print0 | moe2bmp --null --files-from=-\n"
    "      converts the files that find names, each to a BMP file beside it\n"
    "  moe2bmp --dry-run -r -o out game/data\n"
    "      prints what the first example would do, and does nothing\n"
    "  gzip -dc title.moe.gz | moe2bmp --output-file=title.bmp -\n"
    "      converts a MOE file read from standard input to title.bmp\n"
    "\n"
    "Exit status: 0 when every file was converted or left alone (--info: every\n"
    "file converts), 1 when some were not or an output was replaced by a later\n"
    "file's, 2 for a usage error.\n";

// MOE2BMP_VERSION has to be a macro that expands to a string literal, because it is joined to its
// neighbours at compile time; a number or a variable would not compile. The line break after it is
// a literal of its own, so the macro should hold none.
constexpr const char* kVersion =
    "moe2bmp (bmpconv) " MOE2BMP_VERSION
    "\n"
    "Copyright (C) 2026 The bmpconv authors.\n"
    "License MIT: <https://opensource.org/license/mit>.\n"
    "This is free software: you are free to change and redistribute it.\n"
    "There is NO WARRANTY, to the extent permitted by law.\n";

// Binds WriteBmp as the writer, leaving a plain function of source, destination and abandon that
// MoeConversion can store. The abandon flag is handed on without being read here. Since the
// function is noexcept, an exception that left ConvertThroughStreams would end the program, so
// failures have to come back in the ConvertResult.
ConvertResult ConvertStreamsToBmp(const fs::path& source, const fs::path& destination,
                                  const std::atomic<bool>* abandon) noexcept {
    return ConvertThroughStreams(source, destination, abandon, WriteBmp);
}

// Differs from the BMP function in the writer alone. Both need the same parameters and result,
// because MoeConversion picks one of them in a single conditional expression.
ConvertResult ConvertStreamsToPng(const fs::path& source, const fs::path& destination,
                                  const std::atomic<bool>* abandon) noexcept {
    return ConvertThroughStreams(source, destination, abandon, WritePng);
}

// The header's size, read again for --json: the conversion itself reports none.
std::optional<PictureSize> MoeSize(const fs::path& source) {
    SourceFile file;
    std::uint8_t bytes[kMoeHeaderBytes];
    int error = 0;
    // The order matters: the read is tried only when the open succeeded. A file shorter than the
    // header gives a smaller count and so no size, not a half-filled header. The comparison works
    // because bytes is a real array of one-byte elements, making its sizeof equal to
    // kMoeHeaderBytes; a pointer in its place would break it. The reason in error is dropped, as
    // the caller learns only that there is no size.
    if (!file.Open(source).Ok() || file.ReadAt(bytes, 0, error) != sizeof bytes) {
        return std::nullopt;
    }
    // Only the header is looked at, so asking for the size costs one short read however large the
    // picture is.
    const MoeHeader header = MoeHeader::Read(bytes);
    return PictureSize{header.width, header.height};
}

FileConversion MoeConversion(OutputFormat format) {
    // Any format other than Png is treated as BMP, so a new OutputFormat value would need a choice
    // of its own here.
    const bool png = format == OutputFormat::Png;
    // The values are matched by position, so their order has to follow FileConversion. The three
    // choices on png belong together: Png gives ".png", ConvertToPng and ConvertStreamsToPng,
    // anything else ".bmp", ConvertFile and ConvertStreamsToBmp. Changing one alone would put one
    // format's data under the other's extension, or make the result depend on which converter is
    // used.
    return {"moe2bmp",
            IsMoeFileName,
            png ? ".png" : ".bmp",
            png ? ConvertToPng : ConvertFile,
            png ? ConvertStreamsToPng : ConvertStreamsToBmp,
            MoeSize,
            DefaultThreads};
}

}  // namespace

int main(int argc, char** argv) {
    // The callback captures nothing and works from the options it is given. Its return type is
    // deduced, so ShowInfo and RunBatchCommand have to return the same type.
    return RunFrontEnd(argc, argv, "moe2bmp", kUsage, kHelp, kVersion,
                       [](const BatchOptions& options) {
                           // Info is singled out before a FileConversion is built, so the output
                           // format plays no part in this choice. Every other mode goes on to
                           // RunBatchCommand, which gets the full options and can tell them apart.
                           if (options.mode == BatchMode::Info) {
                               return ShowInfo(options);
                           }
                           return RunBatchCommand(MoeConversion(options.format), options);
                       });
}

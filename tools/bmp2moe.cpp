// SPDX-License-Identifier: MIT
// bmp2moe: pictures back into MOE files, the shortest the format allows, with moe2bmp's
// batch rules.
#include <cstdio>
#include <filesystem>
#include <optional>
#include <string>

#include "BatchCommand.h"
#include "CommandLine.h"
#include "FileConversion.h"
#include "FrontEnd.h"
#include "StreamConversion.h"
#include "convert/MoeName.h"
#include "convert/PictureFile.h"

namespace {

namespace fs = std::filesystem;

// Supplies the texts, the conversion and the option checks that make the shared batch front end
// into a picture-to-MOE command. main passes the texts and a callback to RunFrontEnd; the callback
// gets the options, turns down those that do not apply here, and otherwise runs the batch with
// kPictureConversion. That table is the link to the conversion code: the batch reaches the
// functions for files, for standard streams and for picture sizes through it.
constexpr const char* kUsage = "Usage: bmp2moe [OPTION]... FILE...\n";

// Opens with "or:" lines aligned under kUsage's first line, so the text reads properly only
// straight after kUsage. An option added or changed has to be described here by hand, as nothing
// derives this text from the option handling.
constexpr const char* kHelp =
    "   or: bmp2moe [OPTION]... -r FOLDER...\n"
    "   or: bmp2moe [OPTION]... --files-from=LIST\n"
    "\n"
    "Converts BMP and PNG files into MOE image files, each the shortest MOE file\n"
    "that decodes to exactly its picture, in the order given. Read are\n"
    "uncompressed 24- and 32-bit BMP files (bottom-up or top-down) and PNG files\n"
    "of any kind whose pixels are all fully opaque, of 1x1 to 640x480 pixels;\n"
    "other files are refused with the reason. Each output file is named after its\n"
    "picture file up to the first \".\" (see --name), with \".moe\" appended; an\n"
    "existing file of that name is replaced unless -n is given. Nothing is printed\n"
    "on success; each file that could not be converted gets one line on standard\n"
    "error. A FILE of \"-\" is standard input (with --stdout or --output-file).\n"
    "\n"
    "  -o, --output=DIR       write the MOE files into the folder DIR (default: each\n"
    "                         file's own folder); with -r the tree below each\n"
    "                         FOLDER is mirrored under DIR, folders made as needed;\n"
    "                         \"-o -\" is --stdout\n"
    "      --output-file=NAME write the one FILE's MOE file as NAME\n"
    "      --stdout           write the one FILE's MOE file to standard output,\n"
    "                         which must not be a terminal\n"
    "  -r, --recursive        convert every BMP and PNG file under each FOLDER (a\n"
    "                         name that ends in \".bmp\" or \".png\", any letter\n"
    "                         case, not hidden), a folder's files in name order,\n"
    "                         then its sub-folders in name order\n"
    "  -n, --no-clobber       leave a MOE file that already exists alone\n"
    "      --name=RULE        first-dot (the default): the output keeps the name up\n"
    "                         to its first \".\"; full: up to its last \".\"\n"
    "      --files-from=LIST  also convert the files named in LIST, one a line;\n"
    "                         \"-\" reads standard input\n"
    "  -0, --null             the names in LIST end in a NUL byte\n"
    "  -j, --jobs=N           convert with N threads (default: one per core)\n"
    "  -v, --verbose          print \"SOURCE -> OUTPUT\" for each file written\n"
    "  -q, --quiet            print the failure lines only, no progress line\n"
    "      --json             print one JSON object a file on standard output\n"
    "      --dry-run          print what a conversion would do, and do nothing\n"
    "  -h, --help             show this help and exit\n"
    "      --version          show the version and exit\n"
    "\n"
    "Examples:\n"
    "  bmp2moe -o game/data title.bmp\n"
    "      writes game/data/title.moe\n"
    "  moe2bmp -o edit game/data/*.moe && bmp2moe -o game/data edit/*.bmp\n"
    "      a round trip: the MOE files convert back to the same BMP files\n"
    "  gzip -dc title.png.gz | bmp2moe --output-file=title.moe -\n"
    "      encodes a PNG file read from standard input as title.moe\n"
    "\n"
    "Exit status: 0 when every file was converted or left alone, 1 when some were\n"
    "not, 2 for a usage error.\n";

// BMP2MOE_VERSION is joined to its neighbours as adjacent string literals, so the build has to
// define it as a quoted string; a bare number would not compile.
constexpr const char* kVersion =
    "bmp2moe (bmpconv) " BMP2MOE_VERSION
    "\n"
    "Copyright (C) 2026 The bmpconv authors.\n"
    "License MIT: <https://opensource.org/license/mit>.\n"
    "This is free software: you are free to change and redistribute it.\n"
    "There is NO WARRANTY, to the extent permitted by law.\n";

// For --json: the size of a picture that can be read.
std::optional<PictureSize> PictureFileSize(const fs::path& source) {
    // The size comes from reading the picture in full, not just its header, so asking for it costs
    // as much as the reading step of a conversion.
    RgbPicture picture;
    // Any failed read gives no size, and the reason is dropped here. A file that ReadPictureFile
    // refuses therefore has no size, even if its header states one.
    if (!ReadPictureFile(source, picture).Ok()) {
        return std::nullopt;
    }
    return PictureSize{picture.width, picture.height};
}

// Encoding takes the time, not the folder's lock: one thread per core.
unsigned OnePerCore(const std::vector<std::string>&, unsigned cores) {
    // The list of files is ignored: with 8 cores, two files and two thousand both give 8.
    return cores;
}

// Filled in by position, so the entries must stay in the order of FileConversion's members. The
// two conversions are not interchangeable: ConvertPictureThroughStreams is the one that
// understands "-" as a name.
const FileConversion kPictureConversion = {
    "bmp2moe",       IsPictureFileName, ".moe", ConvertToMoe, ConvertPictureThroughStreams,
    PictureFileSize, OnePerCore};

// What moe2bmp takes that bmp2moe has no use for; a usage problem, or empty.
std::string Unsupported(const BatchOptions& options) {
    // The first problem found is returned, so options with both problems are told about --info
    // only.
    if (options.mode == BatchMode::Info) {
        return "--info is moe2bmp's";
    }
    // Bmp is the one format value let through, although the output is a MOE file; any other value
    // is taken as a use of -f.
    if (options.format != OutputFormat::Bmp) {
        return "bmp2moe writes MOE files only; -f is moe2bmp's";
    }
    // The empty string means that the options can be used, which is what main tests for.
    return {};
}

}  // namespace

int main(int argc, char** argv) {
    // What the callback returns goes back through RunFrontEnd, whose own result is the exit
    // status. The callback captures nothing, since kPictureConversion has static storage.
    return RunFrontEnd(argc, argv, "bmp2moe", kUsage, kHelp, kVersion,
                       [](const BatchOptions& options) {
                           // Checked before the batch starts, so a refused option leaves every
                           // file untouched.
                           if (const std::string problem = Unsupported(options); !problem.empty()) {
                               return Misuse("bmp2moe", problem);
                           }
                           return RunBatchCommand(kPictureConversion, options);
                       });
}

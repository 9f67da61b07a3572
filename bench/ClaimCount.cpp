// SPDX-License-Identifier: MIT
// How many files an image plugin claims by their content: every regular file under the
// given folders (links not followed) is offered to the plugin as Qt offers data without a
// format, and counted when the plugin says it can read it. Files named *.moe are claimed by
// their name and counted apart.
// Usage: claim_count PLUGIN.so FOLDER...   (-v first lists the files claimed by content)
#include <QFile>
#include <QImageIOPlugin>
#include <QPluginLoader>
#include <cstdio>
#include <filesystem>
#include <string>
#include <system_error>

namespace fs = std::filesystem;

int main(int argc, char** argv) {
    int first = 1;
    const bool verbose = argc > 1 && std::string(argv[1]) == "-v";
    first += verbose;
    if (argc - first < 2) {
        std::fprintf(stderr, "usage: claim_count [-v] PLUGIN.so FOLDER...\n");
        return 2;
    }
    QPluginLoader loader(QString::fromLocal8Bit(argv[first]));
    auto* plugin = qobject_cast<QImageIOPlugin*>(loader.instance());
    if (plugin == nullptr) {
        std::fprintf(stderr, "claim_count: %s\n", qPrintable(loader.errorString()));
        return 1;
    }
    long files = 0, named = 0, claimed = 0;
    for (int i = first + 1; i < argc; ++i) {
        std::error_code error;
        for (fs::recursive_directory_iterator
                 it(argv[i], fs::directory_options::skip_permission_denied, error),
             end;
             it != end; it.increment(error)) {
            if (error || !it->is_regular_file(error) || it->is_symlink(error)) {
                continue;
            }
            QFile file(QFile::decodeName(it->path().c_str()));
            if (!file.open(QIODevice::ReadOnly)) {
                continue;
            }
            ++files;
            if (file.fileName().endsWith(QLatin1String(".moe"), Qt::CaseInsensitive)) {
                ++named;
                continue;
            }
            if (plugin->capabilities(&file, QByteArray()).testFlag(QImageIOPlugin::CanRead)) {
                ++claimed;
                if (verbose) {
                    std::printf("%s\n", it->path().c_str());
                }
            }
        }
    }
    std::printf("%ld files, %ld claimed by content, %ld named *.moe\n", files, claimed, named);
    return 0;
}

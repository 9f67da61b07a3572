// SPDX-License-Identifier: MIT
// Any bytes, in pieces chosen from the input, through the gdk-pixbuf loader's entry points
// as gdk-pixbuf calls them: the load must end in either a GError or a pixbuf of the header's
// size holding exactly what the decoder paints (the inputs are far shorter than the
// padding after which viewers stop), never both, never neither.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <memory>

#include "Pieces.h"
#include "convert/MoeDecoder.h"
#include "plugins/gdk-pixbuf/PixbufLoad.h"

extern "C" void fill_vtable(GdkPixbufModule* module);

namespace {

struct Seen {
    GdkPixbuf* pixbuf = nullptr;
    int prepared = 0;
};

void Prepared(GdkPixbuf* pixbuf, GdkPixbufAnimation*, gpointer user) {
    auto* seen = static_cast<Seen*>(user);
    ++seen->prepared;
    seen->pixbuf = static_cast<GdkPixbuf*>(g_object_ref(pixbuf));
}

void Check(bool holds) {
    if (!holds) {
        std::abort();
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static const GdkPixbufModule module = [] {
        GdkPixbufModule m{};
        fill_vtable(&m);
        return m;
    }();
    static const auto canvas = std::make_unique<DecodeCanvas>();

    Seen seen;
    GError* error = nullptr;
    gpointer context = module.begin_load(nullptr, Prepared, nullptr, &seen, &error);
    Check(context != nullptr);
    const bool fed = FeedInPieces(data, size, [&](const std::uint8_t* piece, std::size_t n) {
        return module.load_increment(context, piece, static_cast<guint>(n), &error) != FALSE;
    });
    GError* stopError = nullptr;
    const bool loaded = module.stop_load(context, &stopError) != FALSE && fed;
    Check(fed || error != nullptr);
    Check(loaded == (stopError == nullptr && error == nullptr));

    const bool picture = size >= kMoeHeaderBytes && MoeHeader::Read(data).FitsCanvas();
    Check(loaded == picture && seen.prepared == (picture ? 1 : 0));
    if (picture) {
        const MoeHeader header = MoeHeader::Read(data);
        Check(gdk_pixbuf_get_width(seen.pixbuf) == header.width &&
              gdk_pixbuf_get_height(seen.pixbuf) == header.height);
        canvas->fill(0);
        DecodeMoe({data, size}, *canvas);
        const guchar* pixels = gdk_pixbuf_read_pixels(seen.pixbuf);
        const int stride = gdk_pixbuf_get_rowstride(seen.pixbuf);
        for (int y = 0; y < header.height; ++y) {
            for (int x = 0; x < header.width; ++x) {
                const std::uint8_t* want = canvas->data() + y * kCanvasRowBytes + x * kPixelBytes;
                const guchar* got = pixels + y * stride + x * 3;
                Check(got[0] == want[2] && got[1] == want[1] && got[2] == want[0]);
            }
        }
        g_object_unref(seen.pixbuf);
    }
    g_clear_error(&error);
    g_clear_error(&stopError);
    return 0;
}

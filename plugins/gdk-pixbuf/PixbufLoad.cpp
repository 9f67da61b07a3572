// SPDX-License-Identifier: MIT
#include "plugins/gdk-pixbuf/PixbufLoad.h"

#include <algorithm>
#include <new>
#include <string>

// Builds a pixbuf from a MOE file that arrives in pieces of any size. The first bytes are gathered
// until the header is whole, which starts the decoder; later pieces go straight to it, and the
// canvas is copied into the pixbuf once, when decoding ends or the file does. `done_` guards that
// single copy, and `failed_` makes a failure last, so each later call reports it again.
PixbufLoad::PixbufLoad(GdkPixbufModuleSizeFunc size, GdkPixbufModulePreparedFunc prepared,
                       GdkPixbufModuleUpdatedFunc updated, gpointer user)
    : size_(size), prepared_(prepared), updated_(updated), user_(user) {}

PixbufLoad::~PixbufLoad() {
    if (pixbuf_ != nullptr) {
        g_object_unref(pixbuf_);
    }
}

bool PixbufLoad::Feed(const std::uint8_t* bytes, std::size_t size, GError** error) {
    if (!failed_.Ok()) {
        return Fail(failed_, error);
    }
    if (done_ || size == 0) {
        return true;
    }
    // With a 4-byte header, pieces of 3 and 5 bytes fill it with 3 and then 1; the other 4 go on
    // to the decoder.
    if (headerBytes_ < kMoeHeaderBytes) {
        const std::size_t taken = std::min(size, kMoeHeaderBytes - headerBytes_);
        std::copy_n(bytes, taken, header_.data() + headerBytes_);
        headerBytes_ += taken;
        bytes += taken;
        size -= taken;
        // Start also gives false when the caller asked for no pixels, which is no error; `failed_`
        // tells the two apart.
        if (headerBytes_ < kMoeHeaderBytes || !Start(error)) {
            return failed_.Ok();
        }
    }
    if (!done_ && (!decoder_->Feed({bytes, size}) || !idle_->Fed(size))) {
        Deliver();
    }
    return true;
}

bool PixbufLoad::Finish(GError** error) {
    if (!failed_.Ok()) {
        return Fail(failed_, error);
    }
    if (headerBytes_ == 0) {
        return Fail({ConvertStatus::SourceEmpty}, error);
    }
    if (headerBytes_ < kMoeHeaderBytes) {
        return Fail({ConvertStatus::SourceTooShort}, error);
    }
    // Still open here means the file was cut short: what was decoded is delivered, the rest black.
    // A load ended by a size of 0 passes through with success and no pixbuf.
    if (!done_) {
        Deliver();
    }
    return true;
}

// The header is whole: the picture's size is told, its pixbuf made and decoding begins
// with the header itself, as the decoder reads files. False when the load ends here.
bool PixbufLoad::Start(GError** error) {
    const MoeHeader header = MoeHeader::Read(header_.data());
    if (!header.FitsCanvas()) {
        return Fail({ConvertStatus::NotAPicture}, error);
    }
    int width = header.width, height = header.height;
    if (size_ != nullptr) {
        // The callback may change both numbers, but they are only tested for 0; the pixbuf keeps
        // the header's size.
        size_(&width, &height, user_);
        if (width == 0 || height == 0) {
            done_ = true;
            return false;
        }
    }
    picture_.canvas.reset(new (std::nothrow) DecodeCanvas{});
    pixbuf_ = gdk_pixbuf_new(GDK_COLORSPACE_RGB, FALSE, 8, header.width, header.height);
    if (!picture_.canvas || pixbuf_ == nullptr) {
        return Fail({ConvertStatus::OutOfMemory}, error);
    }
    picture_.width = header.width;
    picture_.height = header.height;
    gdk_pixbuf_fill(pixbuf_, 0);  // what a file cut short leaves: black, as in its BMP
    if (prepared_ != nullptr) {
        prepared_(pixbuf_, nullptr, user_);
    }
    // The order matters: the decoder is built on the canvas, the idle count on the decoder.
    decoder_.emplace(*picture_.canvas);
    idle_.emplace(*decoder_, kViewerIdleBytes);
    if (!decoder_->Feed(header_) || !idle_->Fed(kMoeHeaderBytes)) {
        Deliver();
    }
    return true;
}

// Decoding ends as if the file ended here; the canvas's pixels (blue, green, red) go into
// the pixbuf's rows (red, green, blue).
void PixbufLoad::Deliver() {
    // Set first, as the canvas is freed below and the decoder must get no more bytes.
    done_ = true;
    decoder_->Finish();
    guchar* const pixels = gdk_pixbuf_get_pixels(pixbuf_);
    const int stride = gdk_pixbuf_get_rowstride(pixbuf_);
    for (std::uint32_t y = 0; y < picture_.height; ++y) {
        const std::uint8_t* from = picture_.Row(y);
        // Rows are found by the stride, since a pixbuf's rows may end in padding.
        guchar* to = pixels + static_cast<std::size_t>(y) * static_cast<std::size_t>(stride);
        for (std::uint32_t x = 0; x < picture_.width; ++x, from += kPixelBytes, to += 3) {
            to[0] = from[2];
            to[1] = from[1];
            to[2] = from[0];
        }
    }
    picture_.canvas.reset();
    if (updated_ != nullptr) {
        updated_(pixbuf_, 0, 0, static_cast<int>(picture_.width), static_cast<int>(picture_.height),
                 user_);
    }
}

bool PixbufLoad::Fail(ConvertResult result, GError** error) {
    done_ = true;
    failed_ = result;
    const GdkPixbufError code = result.status == ConvertStatus::OutOfMemory
                                    ? GDK_PIXBUF_ERROR_INSUFFICIENT_MEMORY
                                    : GDK_PIXBUF_ERROR_CORRUPT_IMAGE;
    // GLib copies the text, so the temporary string may go.
    g_set_error_literal(error, GDK_PIXBUF_ERROR, code, Describe(result).c_str());
    return false;
}

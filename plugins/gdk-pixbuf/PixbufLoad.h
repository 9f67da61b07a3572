// SPDX-License-Identifier: MIT
#pragma once

#define GDK_PIXBUF_ENABLE_BACKEND
#include <gdk-pixbuf/gdk-pixbuf-io.h>
#undef GDK_PIXBUF_ENABLE_BACKEND

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>

#include "convert/ConvertResult.h"
#include "convert/MoeDecoder.h"
#include "convert/MoePicture.h"
#include "convert/MoeReading.h"

// One MOE file read for gdk-pixbuf in the pieces its caller hands over, whatever their
// sizes: only the canvas, the picture's pixbuf and the decoder's small state are kept, never
// the file. Bytes after the picture's last code are passed over unread, and so is the rest of
// the file after kViewerIdleBytes in a row that add no pixel, as the other viewers read. The
// pixbuf holds the pixels the BMP file of the same file would hold.
class PixbufLoad {
  public:
    PixbufLoad(GdkPixbufModuleSizeFunc size, GdkPixbufModulePreparedFunc prepared,
               GdkPixbufModuleUpdatedFunc updated, gpointer user);
    PixbufLoad(const PixbufLoad&) = delete;
    PixbufLoad& operator=(const PixbufLoad&) = delete;
    ~PixbufLoad();

    // The next bytes of the file. False, with `error` set, once the file is known not to be
    // a picture (or there is no memory for it).
    bool Feed(const std::uint8_t* bytes, std::size_t size, GError** error);
    // The file has ended: puts out what the codes gave. False, with `error` set, when there
    // is no picture.
    bool Finish(GError** error);

  private:
    bool Start(GError** error);
    void Deliver();
    bool Fail(ConvertResult result, GError** error);

    GdkPixbufModuleSizeFunc size_;
    GdkPixbufModulePreparedFunc prepared_;
    GdkPixbufModuleUpdatedFunc updated_;
    gpointer user_;

    std::array<std::uint8_t, kMoeHeaderBytes> header_{};
    std::size_t headerBytes_ = 0;
    // Set once the load can take no more bytes: the picture is complete, the caller wants
    // none (a size of 0 asked for, as when only the size is looked up) or it failed.
    bool done_ = false;
    ConvertResult failed_;
    MoePicture picture_;
    std::optional<MoeDecoder> decoder_;
    std::optional<MoeIdleBytes> idle_;
    GdkPixbuf* pixbuf_ = nullptr;
};

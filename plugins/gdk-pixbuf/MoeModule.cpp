// SPDX-License-Identifier: MIT
// The gdk-pixbuf loader's entry points: what gdk-pixbuf-query-loaders records of the format,
// and the functions of an incremental load. gdk-pixbuf reads whole files through the same
// functions, in pieces.
#include <gmodule.h>

#include <cstdint>
#include <new>

#include "plugins/gdk-pixbuf/PixbufLoad.h"

namespace {

gpointer BeginLoad(GdkPixbufModuleSizeFunc size, GdkPixbufModulePreparedFunc prepared,
                   GdkPixbufModuleUpdatedFunc updated, gpointer user, GError** error) {
    auto* load = new (std::nothrow) PixbufLoad(size, prepared, updated, user);
    if (load == nullptr) {
        g_set_error_literal(error, GDK_PIXBUF_ERROR, GDK_PIXBUF_ERROR_INSUFFICIENT_MEMORY,
                            "out of memory");
    }
    return load;
}

gboolean LoadIncrement(gpointer context, const guchar* bytes, guint size, GError** error) {
    return static_cast<PixbufLoad*>(context)->Feed(bytes, size, error);
}

gboolean StopLoad(gpointer context, GError** error) {
    auto* load = static_cast<PixbufLoad*>(context);
    const bool loaded = load->Finish(error);
    delete load;
    return loaded;
}

// MOE files have no magic bytes: no pattern, so the format is chosen by the MIME type of
// the file's name (image/x-moe, `*.moe`) or when a program names it, never by content.
GdkPixbufModulePattern signature[] = {{nullptr, nullptr, 0}};
gchar mimeType[] = "image/x-moe";
gchar* mimeTypes[] = {mimeType, nullptr};
gchar extension[] = "moe";
gchar* extensions[] = {extension, nullptr};
gchar name[] = "moe";
gchar description[] = "MOE image";
gchar license[] = "MIT";

}  // namespace

extern "C" {

G_MODULE_EXPORT void fill_vtable(GdkPixbufModule* module) {
    module->begin_load = BeginLoad;
    module->load_increment = LoadIncrement;
    module->stop_load = StopLoad;
}

G_MODULE_EXPORT void fill_info(GdkPixbufFormat* info) {
    info->name = name;
    info->signature = signature;
    info->description = description;
    info->mime_types = mimeTypes;
    info->extensions = extensions;
    info->flags = GDK_PIXBUF_FORMAT_THREADSAFE;
    info->license = license;
}
}

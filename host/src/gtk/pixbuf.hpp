#pragma once

#include "host/image.hpp"

#include <gdk-pixbuf/gdk-pixbuf.h>

namespace host {

// A pixbuf over the image's constant pixels, in place; nothing is copied.
inline GdkPixbuf* pixbuf_of(const Image& image) {
    return gdk_pixbuf_new_from_data(image.rgba.data(), GDK_COLORSPACE_RGB, TRUE, 8,
                                    static_cast<int>(image.width), static_cast<int>(image.height),
                                    static_cast<int>(image.width * 4), nullptr, nullptr);
}

} // namespace host

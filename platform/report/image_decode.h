// Pictures from blobs (PNG or JPEG) as cairo surfaces.
#pragma once

#include <cairo.h>

#include <string_view>

namespace orv::report {

enum class ImageType { Unknown, Png, Jpeg };
ImageType DetectImage(std::string_view bytes);

// A new surface (caller destroys it), or nullptr when the bytes are no picture it can read.
// JPEG surfaces carry the original bytes, so a PDF embeds them as they are.
cairo_surface_t* DecodeImage(std::string_view bytes);

}  // namespace orv::report

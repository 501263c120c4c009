/*
 * Chooses a decoder by the blob's leading bytes and produces a cairo surface. PNG data goes
 * through cairo's own reader, which pulls bytes from memory through ReadPng; JPEG data goes
 * through libjpeg, one scanline at a time, into the surface's pixels. A decoding error ends in
 * nullptr on both paths, but libjpeg reports it by a long jump back into DecodeJpeg.
 */
#include "platform/report/image_decode.h"

#include <csetjmp>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include <jpeglib.h>

namespace orv::report {
namespace {

struct PngReader {
  std::string_view bytes;
  size_t pos = 0;
};

cairo_status_t ReadPng(void* closure, unsigned char* data, unsigned int length) {
  auto* r = static_cast<PngReader*>(closure);
  // Cairo needs the full length or an error, so a truncated blob fails here instead of being read
  // past its end.
  if (r->pos + length > r->bytes.size()) return CAIRO_STATUS_READ_ERROR;
  std::memcpy(data, r->bytes.data() + r->pos, length);
  r->pos += length;
  return CAIRO_STATUS_SUCCESS;
}

// `mgr` must stay the first member: libjpeg keeps a pointer to it, and OnJpegError casts that
// pointer back to the whole struct.
struct JpegError {
  jpeg_error_mgr mgr;
  std::jmp_buf jump;
};

// libjpeg does not expect error_exit to return, and its default handler ends the process. The jump
// makes setjmp in DecodeJpeg return 1.
void OnJpegError(j_common_ptr cinfo) {
  auto* err = reinterpret_cast<JpegError*>(cinfo->err);
  std::longjmp(err->jump, 1);
}

void FreeBytes(void* data) { delete static_cast<std::string*>(data); }

cairo_surface_t* DecodeJpeg(std::string_view bytes) {
  jpeg_decompress_struct cinfo;
  JpegError err;
  cinfo.err = jpeg_std_error(&err.mgr);
  err.mgr.error_exit = OnJpegError;
  err.mgr.output_message = [](j_common_ptr) {};
  // Both outlive a jump back from the decoder's error exit.
  cairo_surface_t* volatile surface = nullptr;
  std::vector<unsigned char> line;
  if (setjmp(err.jump)) {
    jpeg_destroy_decompress(&cinfo);
    if (surface) cairo_surface_destroy(surface);
    return nullptr;
  }
  jpeg_create_decompress(&cinfo);
  // The decoder reads straight from `bytes`, so they must stay valid until decompression ends.
  jpeg_mem_src(&cinfo, reinterpret_cast<const unsigned char*>(bytes.data()), (unsigned long)bytes.size());
  jpeg_read_header(&cinfo, TRUE);
  bool cmyk = cinfo.jpeg_color_space == JCS_CMYK || cinfo.jpeg_color_space == JCS_YCCK;
  // Cairo's RGB24 is B, G, R, X in memory on little-endian machines.
  cinfo.out_color_space = cmyk ? JCS_CMYK : JCS_EXT_BGRX;
  jpeg_start_decompress(&cinfo);
  int w = (int)cinfo.output_width, h = (int)cinfo.output_height;
  surface = cairo_image_surface_create(CAIRO_FORMAT_RGB24, w, h);
  unsigned char* data = cairo_image_surface_get_data(surface);
  int stride = cairo_image_surface_get_stride(surface);
  if (cmyk) line.resize((size_t)w * 4);
  while (cinfo.output_scanline < cinfo.output_height) {
    // Rows are found by stride, since cairo may pad a row beyond its w * 4 bytes.
    unsigned char* row = data + (size_t)cinfo.output_scanline * stride;
    if (!cmyk) {
      JSAMPROW rows[1] = {row};
      jpeg_read_scanlines(&cinfo, rows, 1);
    } else {
      JSAMPROW rows[1] = {line.data()};
      jpeg_read_scanlines(&cinfo, rows, 1);
      for (int x = 0; x < w; ++x) {
        // Adobe writes CMYK inverted.
        unsigned c = line[x * 4], m = line[x * 4 + 1], y = line[x * 4 + 2], k = line[x * 4 + 3];
        // With inverted values 255 means no ink, so a product gives the colour directly: y = 128
        // with k = 255 gives blue 128, and k = 0 gives black.
        row[x * 4 + 0] = (unsigned char)(y * k / 255);
        row[x * 4 + 1] = (unsigned char)(m * k / 255);
        row[x * 4 + 2] = (unsigned char)(c * k / 255);
        row[x * 4 + 3] = 255;
      }
    }
  }
  jpeg_finish_decompress(&cinfo);
  jpeg_destroy_decompress(&cinfo);
  // The pixels were written behind cairo's back, so it must be told before it uses the surface.
  cairo_surface_mark_dirty(surface);
  if (!cmyk) {
    // The surface may outlive `bytes`, so it gets its own copy, which FreeBytes deletes when cairo
    // lets go of it. CMYK pictures carry only the converted pixels.
    auto* copy = new std::string(bytes);
    cairo_surface_set_mime_data(surface, CAIRO_MIME_TYPE_JPEG, reinterpret_cast<const unsigned char*>(copy->data()),
                                copy->size(), FreeBytes, copy);
  }
  return surface;
}

}  // namespace

ImageType DetectImage(std::string_view bytes) {
  if (bytes.size() >= 8 && std::memcmp(bytes.data(), "\x89PNG\r\n\x1a\n", 8) == 0) return ImageType::Png;
  if (bytes.size() >= 3 && (unsigned char)bytes[0] == 0xFF && (unsigned char)bytes[1] == 0xD8 &&
      (unsigned char)bytes[2] == 0xFF)
    return ImageType::Jpeg;
  return ImageType::Unknown;
}

cairo_surface_t* DecodeImage(std::string_view bytes) {
  switch (DetectImage(bytes)) {
    case ImageType::Png: {
      PngReader reader{bytes};
      cairo_surface_t* s = cairo_image_surface_create_from_png_stream(ReadPng, &reader);
      // On failure cairo returns an error surface rather than null, so the status has to be
      // checked.
      if (cairo_surface_status(s) != CAIRO_STATUS_SUCCESS) {
        cairo_surface_destroy(s);
        return nullptr;
      }
      return s;
    }
    case ImageType::Jpeg:
      return DecodeJpeg(bytes);
    default:
      return nullptr;
  }
}

}  // namespace orv::report

/*
 * Measures text in millimetres through Pango and maps a design's font names to installed families.
 * Both measuring functions borrow the calling thread's layout, set font, width and text on it, and
 * convert Pango's units back to millimetres. That layout keeps its settings between calls, so each
 * function has to set everything its result depends on.
 */
#include "platform/report/text_metrics.h"

#include <pango/pangocairo.h>

#include <algorithm>
#include <cctype>
#include <map>
#include <memory>

#include "platform/report/pango_fonts.h"

namespace orv::report {
namespace {

// One measuring layout per thread: pango objects are not shared between threads.
struct Measurer {
  Measurer() {
    surface = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, 1, 1);
    cr = cairo_create(surface);
    layout = pango_cairo_create_layout(cr);
    // Same rendering options as the PDF device, so line breaks agree.
    PrepareLayout(layout);
  }
  ~Measurer() {
    g_object_unref(layout);
    cairo_destroy(cr);
    cairo_surface_destroy(surface);
  }
  cairo_surface_t* surface;
  cairo_t* cr;
  PangoLayout* layout;
  FontCache fonts;
};

Measurer& ThreadMeasurer() {
  thread_local Measurer m;
  return m;
}

}  // namespace

std::string FontFamily(const std::string& design_name) {
  std::string n;
  for (char c : design_name) n += (char)std::tolower((unsigned char)c);
  auto has = [&](const char* w) { return n.find(w) != std::string::npos; };
  bool sans = has("sans");
  // The monospaced test comes first and wins over later ones. "cpi" counts only without "sans":
  // "Sans Serif 6cpi" skips this test and the serif one below, and ends as Liberation Sans.
  if (has("draft") || has("courier") || has("mono") || has("lucida console") || (has("cpi") && !sans))
    return "Liberation Mono";
  if (has("times") || has("georgia") || has("garamond") || has("roman") || (has("serif") && !sans))
    return "Liberation Serif";
  return "Liberation Sans";
}

double WrappedTextHeight(std::string_view text, const Font& font, double width) {
  Measurer& m = ThreadMeasurer();
  pango_layout_set_font_description(m.layout, m.fonts.Get(font));
  // Millimetres become points, then Pango units. A zero or negative width is raised to 0.1 mm,
  // since a width of -1 would turn wrapping off.
  pango_layout_set_width(m.layout, (int)(std::max(width, 0.1) / kMmPorPonto * PANGO_SCALE));
  pango_layout_set_wrap(m.layout, PANGO_WRAP_WORD_CHAR);
  pango_layout_set_text(m.layout, text.data(), (int)text.size());
  int w = 0, h = 0;
  pango_layout_get_size(m.layout, &w, &h);
  return (double)h / PANGO_SCALE * kMmPorPonto;
}

double TextWidth(std::string_view text, const Font& font) {
  Measurer& m = ThreadMeasurer();
  pango_layout_set_font_description(m.layout, m.fonts.Get(font));
  // Removes the wrap width that an earlier WrappedTextHeight may have left on this thread's
  // layout.
  pango_layout_set_width(m.layout, -1);
  pango_layout_set_text(m.layout, text.data(), (int)text.size());
  int w = 0, h = 0;
  pango_layout_get_size(m.layout, &w, &h);
  return (double)w / PANGO_SCALE * kMmPorPonto;
}

}  // namespace orv::report

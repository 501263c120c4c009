/*
 * Builds Pango font descriptions for design fonts, kept in a map that owns them, and turns hinting
 * off in a layout's context.
 */
#include "platform/report/pango_fonts.h"

#include <pango/pangocairo.h>

#include "platform/report/text_metrics.h"

namespace orv::report {

FontCache::~FontCache() {
  for (auto& [key, desc] : fonts_) pango_font_description_free(desc);
}

// Equal name, size, bold and italic give the same pointer for the cache's life, and the PDF device
// uses that address in its own keys. A size of 0 or less becomes 8 points.
const PangoFontDescription* FontCache::Get(const Font& font) {
  auto key = std::make_tuple(font.name, font.size, font.bold, font.italic);
  auto it = fonts_.find(key);
  if (it != fonts_.end()) return it->second;
  PangoFontDescription* desc = pango_font_description_new();
  pango_font_description_set_family(desc, FontFamily(font.name).c_str());
  // Cairo user units are points on both surfaces, so the size is absolute in points.
  pango_font_description_set_absolute_size(desc, (font.size > 0 ? font.size : 8) * PANGO_SCALE);
  pango_font_description_set_weight(desc, font.bold ? PANGO_WEIGHT_BOLD : PANGO_WEIGHT_NORMAL);
  pango_font_description_set_style(desc, font.italic ? PANGO_STYLE_ITALIC : PANGO_STYLE_NORMAL);
  fonts_.emplace(key, desc);
  return desc;
}

void PrepareLayout(PangoLayout* layout) {
  cairo_font_options_t* options = cairo_font_options_create();
  cairo_font_options_set_hint_metrics(options, CAIRO_HINT_METRICS_OFF);
  cairo_font_options_set_hint_style(options, CAIRO_HINT_STYLE_NONE);
  PangoContext* context = pango_layout_get_context(layout);
  pango_cairo_context_set_font_options(context, options);
  // The options went to the context, so the layout must be told to drop what it computed under the
  // old ones.
  pango_layout_context_changed(layout);
  cairo_font_options_destroy(options);
}

}  // namespace orv::report

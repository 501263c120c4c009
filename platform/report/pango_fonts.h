// Pango font descriptions for design fonts, shared by the measuring code and the PDF device.
#pragma once

#include <pango/pango.h>

#include <map>
#include <string>
#include <tuple>

#include "platform/report/layout.h"

namespace orv::report {

// Font descriptions by design font, made once; not thread-safe (one cache per user).
class FontCache {
 public:
  FontCache() = default;
  FontCache(const FontCache&) = delete;
  FontCache& operator=(const FontCache&) = delete;
  ~FontCache();
  const PangoFontDescription* Get(const Font& font);

 private:
  std::map<std::tuple<std::string, double, bool, bool>, PangoFontDescription*> fonts_;
};

// Layout options both users set alike (no hinting of metrics, so widths scale with the page).
void PrepareLayout(PangoLayout* layout);

}  // namespace orv::report

#include "platform/report/layout.h"

#include <algorithm>
#include <cctype>

namespace orv::report {

bool Component::operator==(const Component&) const = default;

bool PaperSize(const std::string& paper, double& width, double& height) {
  std::string p;
  for (char c : paper) p += (char)std::toupper((unsigned char)c);
  struct Size {
    const char* name;
    double w, h;
  };
  static const Size sizes[] = {
      {"A4", 210, 297},     {"A3", 297, 420},          {"A5", 148, 210},
      {"LETTER", 215.9, 279.4}, {"CARTA", 215.9, 279.4}, {"LEGAL", 215.9, 355.6},
      {"OFICIO", 215.9, 355.6}, {"OFÍCIO", 215.9, 355.6},
  };
  for (const auto& s : sizes) {
    if (p == s.name) {
      width = s.w;
      height = s.h;
      return true;
    }
  }
  return false;
}

void PageExtent(const Page& page, double& width, double& height) {
  double w = page.width, h = page.height;
  if (page.paper != "Custom") PaperSize(page.paper, w, h);
  if (page.landscape && w < h) std::swap(w, h);
  if (!page.landscape && w > h && page.paper != "Custom") std::swap(w, h);
  width = w;
  height = h;
}

}  // namespace orv::report

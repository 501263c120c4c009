/*
 * Resolves the printed page size and collects the fields a layout reads. The collection is a
 * mutual recursion: a layout hands its bands' components on, and a component hands back its
 * subreports, so each field is paired with the pipeline of its innermost layout.
 */
#include "platform/report/layout.h"

#include <algorithm>
#include <cctype>

namespace orv::report {

// Defaulted here and not in the class, because comparing `subreport` needs Layout to be complete.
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
  // Width and height are left untouched for an unknown name; PageExtent relies on this to fall
  // back to the page's own size.
  return false;
}

namespace {

void AppendComponentFields(const Layout& layout, const std::vector<Component>& components,
                           std::vector<LayoutField>& out);

void AppendLayoutFields(const Layout& layout, std::vector<LayoutField>& out) {
  for (const Group& g : layout.groups)
    if (!g.break_field.empty()) out.push_back({layout.pipeline, g.break_field});
  for (const Band& b : layout.bands) AppendComponentFields(layout, b.components, out);
}

void AppendComponentFields(const Layout& layout, const std::vector<Component>& components,
                           std::vector<LayoutField>& out) {
  for (const Component& c : components) {
    // Nested fields come out before the component's own.
    AppendComponentFields(layout, c.children, out);
    for (const Layout& sub : c.subreport) AppendLayoutFields(sub, out);
    if (!c.field.empty()) out.push_back({c.pipeline.empty() ? layout.pipeline : c.pipeline, c.field});
  }
}

}  // namespace

std::vector<LayoutField> LayoutFields(const Layout& layout) {
  std::vector<LayoutField> out;
  AppendLayoutFields(layout, out);
  return out;
}

void PageExtent(const Page& page, double& width, double& height) {
  double w = page.width, h = page.height;
  if (page.paper != "Custom") PaperSize(page.paper, w, h);
  if (page.landscape && w < h) std::swap(w, h);
  // A custom page may be wider than tall without being landscape: 300 x 200 stays so, while under
  // a paper name it turns into 200 x 300.
  if (!page.landscape && w > h && page.paper != "Custom") std::swap(w, h);
  width = w;
  height = h;
}

}  // namespace orv::report

// The only unit that includes the JSON library.
#include "platform/report/layout_file.h"

#include <cctype>

#include <nlohmann/json.hpp>

#include "platform/base/base64.h"
#include "platform/report/report.h"

namespace orv::report {
namespace {

using nlohmann::json;

constexpr const char* kFormat = "orvalune-layout";
constexpr int kVersion = 1;

template <typename E, size_t N>
const char* EnumName(E value, const char* const (&names)[N]) {
  size_t i = static_cast<size_t>(value);
  return i < N ? names[i] : names[0];
}

template <typename E, size_t N>
E EnumValue(const json& j, const char* const (&names)[N], const char* what) {
  if (!j.is_string()) throw LayoutError(std::string("valor inválido em ") + what);
  std::string s = j.get<std::string>();
  for (size_t i = 0; i < N; ++i)
    if (s == names[i]) return static_cast<E>(i);
  throw LayoutError("valor desconhecido \"" + s + "\" em " + what);
}

const char* const kComponentKinds[] = {"Label",  "DBText", "Memo",   "DBMemo",   "DBCalc",    "Variable",
                                       "SystemVariable", "Image", "DBImage", "Line", "Shape", "Region",
                                       "CheckBox", "BarCode", "PageBreak", "SubReport"};
const char* const kAligns[] = {"Left", "Center", "Right"};
const char* const kCalcs[] = {"Sum", "Count", "Min", "Max", "Average"};
const char* const kSysVars[] = {"PageNumber", "PageCount", "PageNofM", "PrintDateTime", "PrintDate", "PrintTime"};
const char* const kLines[] = {"Horizontal", "Vertical"};
const char* const kPens[] = {"Solid", "Dash", "Dot", "Double"};
const char* const kShapes[] = {"Rectangle", "RoundRect", "Ellipse"};
const char* const kResets[] = {"Never", "Report", "Page", "Group"};
const char* const kBandKinds[] = {"Title", "PageHeader", "GroupHeader", "Detail", "GroupFooter", "Summary", "PageFooter"};

json FontJson(const Font& f) {
  return json{{"name", f.name}, {"size", f.size}, {"bold", f.bold}, {"italic", f.italic},
              {"underline", f.underline}, {"color", f.color}};
}

json LayoutJson(const Layout& layout);

json ComponentJsonFull(const Component& c) {
  json j = {
      {"kind", EnumName(c.kind, kComponentKinds)},
      {"name", c.name},
      {"left", c.left},
      {"top", c.top},
      {"width", c.width},
      {"height", c.height},
      {"visible", c.visible},
      {"font", FontJson(c.font)},
      {"align", EnumName(c.align, kAligns)},
      {"transparent", c.transparent},
      {"background", c.background},
      {"word_wrap", c.word_wrap},
      {"stretch", c.stretch},
      {"auto_size", c.auto_size},
      {"caption", c.caption},
      {"pipeline", c.pipeline},
      {"field", c.field},
      {"display_format", c.display_format},
      {"calc", EnumName(c.calc, kCalcs)},
      {"reset_group", c.reset_group},
      {"look_ahead", c.look_ahead},
      {"calc_hook", c.calc_hook},
      {"reset", EnumName(c.reset, kResets)},
      {"sysvar", EnumName(c.sysvar, kSysVars)},
      {"line", EnumName(c.line, kLines)},
      {"shape", EnumName(c.shape, kShapes)},
      {"pen_style", EnumName(c.pen_style, kPens)},
      {"pen_width", c.pen_width},
      {"pen_color", c.pen_color},
      {"fill", c.fill},
      {"picture", orv::Base64Encode(c.picture)},
      {"keep_aspect", c.keep_aspect},
      {"checked", c.checked},
      {"checked_value", c.checked_value},
      {"bar_width", c.bar_width},
      {"show_text", c.show_text},
  };
  return j;
}

// Drops the members equal to a default-made object's, recursively for objects.
void DropDefaults(json& j, const json& defaults) {
  for (auto it = j.begin(); it != j.end();) {
    auto d = defaults.find(it.key());
    if (d != defaults.end()) {
      if (it->is_object() && d->is_object()) {
        DropDefaults(*it, *d);
        if (it->empty()) {
          it = j.erase(it);
          continue;
        }
      } else if (*it == *d) {
        it = j.erase(it);
        continue;
      }
    }
    ++it;
  }
}

json ComponentJson(const Component& c) {
  static const json defaults = ComponentJsonFull(Component{});
  json j = ComponentJsonFull(c);
  DropDefaults(j, defaults);
  j["kind"] = EnumName(c.kind, kComponentKinds);  // always written: it says what the rest means
  if (!c.children.empty()) {
    json& children = j["children"] = json::array();
    for (const auto& child : c.children) children.push_back(ComponentJson(child));
  }
  if (!c.subreport.empty()) j["subreport"] = LayoutJson(c.subreport.front());
  return j;
}

json BandJson(const Band& b) {
  static const Band defaults_band;
  json j = {{"kind", EnumName(b.kind, kBandKinds)}};
  if (!b.group.empty()) j["group"] = b.group;
  j["height"] = b.height;
  if (b.visible != defaults_band.visible) j["visible"] = b.visible;
  if (b.new_page != defaults_band.new_page) j["new_page"] = b.new_page;
  if (b.print_on_first_page != defaults_band.print_on_first_page) j["print_on_first_page"] = b.print_on_first_page;
  if (b.print_on_last_page != defaults_band.print_on_last_page) j["print_on_last_page"] = b.print_on_last_page;
  if (b.columns != defaults_band.columns) j["columns"] = b.columns;
  if (b.column_width != defaults_band.column_width) j["column_width"] = b.column_width;
  json& comps = j["components"] = json::array();
  for (const auto& c : b.components) comps.push_back(ComponentJson(c));
  return j;
}

json LayoutJson(const Layout& l) {
  json page = {{"paper", l.page.paper},           {"landscape", l.page.landscape},
               {"width", l.page.width},           {"height", l.page.height},
               {"margin_left", l.page.margin_left}, {"margin_top", l.page.margin_top},
               {"margin_right", l.page.margin_right}, {"margin_bottom", l.page.margin_bottom}};
  json j = {{"name", l.name}, {"pipeline", l.pipeline}, {"device_type", l.device_type},
            {"two_pass", l.two_pass}, {"page", page}};
  json& groups = j["groups"] = json::array();
  for (const auto& g : l.groups)
    groups.push_back({{"name", g.name},
                      {"break_field", g.break_field},
                      {"keep_together", g.keep_together},
                      {"new_page", g.new_page},
                      {"reprint_header", g.reprint_header}});
  json& bands = j["bands"] = json::array();
  for (const auto& b : l.bands) bands.push_back(BandJson(b));
  return j;
}

// Reading: every member is optional; a member of the wrong type is an error, not a silent default.
template <typename T>
void Get(const json& j, const char* key, T& out) {
  auto it = j.find(key);
  if (it == j.end() || it->is_null()) return;
  try {
    out = it->get<T>();
  } catch (const json::exception&) {
    throw LayoutError(std::string("valor inválido em \"") + key + "\"");
  }
}

template <typename E, size_t N>
void GetEnum(const json& j, const char* key, E& out, const char* const (&names)[N]) {
  auto it = j.find(key);
  if (it != j.end()) out = EnumValue<E>(*it, names, key);
}

Layout LayoutFrom(const json& j);

Font FontFrom(const json& j, Font f) {
  if (!j.is_object()) throw LayoutError("fonte inválida no layout");
  Get(j, "name", f.name);
  Get(j, "size", f.size);
  Get(j, "bold", f.bold);
  Get(j, "italic", f.italic);
  Get(j, "underline", f.underline);
  Get(j, "color", f.color);
  return f;
}

Component ComponentFrom(const json& j) {
  if (!j.is_object()) throw LayoutError("componente inválido no layout");
  Component c;
  GetEnum(j, "kind", c.kind, kComponentKinds);
  Get(j, "name", c.name);
  Get(j, "left", c.left);
  Get(j, "top", c.top);
  Get(j, "width", c.width);
  Get(j, "height", c.height);
  Get(j, "visible", c.visible);
  if (auto f = j.find("font"); f != j.end()) c.font = FontFrom(*f, c.font);
  GetEnum(j, "align", c.align, kAligns);
  Get(j, "transparent", c.transparent);
  Get(j, "background", c.background);
  Get(j, "word_wrap", c.word_wrap);
  Get(j, "stretch", c.stretch);
  Get(j, "auto_size", c.auto_size);
  Get(j, "caption", c.caption);
  Get(j, "pipeline", c.pipeline);
  Get(j, "field", c.field);
  Get(j, "display_format", c.display_format);
  GetEnum(j, "calc", c.calc, kCalcs);
  Get(j, "reset_group", c.reset_group);
  Get(j, "look_ahead", c.look_ahead);
  Get(j, "calc_hook", c.calc_hook);
  GetEnum(j, "reset", c.reset, kResets);
  GetEnum(j, "sysvar", c.sysvar, kSysVars);
  GetEnum(j, "line", c.line, kLines);
  GetEnum(j, "shape", c.shape, kShapes);
  GetEnum(j, "pen_style", c.pen_style, kPens);
  Get(j, "pen_width", c.pen_width);
  Get(j, "pen_color", c.pen_color);
  Get(j, "fill", c.fill);
  std::string picture;
  Get(j, "picture", picture);
  auto bytes = orv::Base64Decode(picture);
  if (!bytes) throw LayoutError("figura inválida no layout");
  c.picture = std::move(*bytes);
  Get(j, "keep_aspect", c.keep_aspect);
  Get(j, "checked", c.checked);
  Get(j, "checked_value", c.checked_value);
  Get(j, "bar_width", c.bar_width);
  Get(j, "show_text", c.show_text);
  if (auto ch = j.find("children"); ch != j.end()) {
    if (!ch->is_array()) throw LayoutError("componentes da região inválidos no layout");
    for (const auto& child : *ch) c.children.push_back(ComponentFrom(child));
  }
  if (auto s = j.find("subreport"); s != j.end()) c.subreport.push_back(LayoutFrom(*s));
  if (c.kind == ComponentKind::SubReport && c.subreport.empty()) c.subreport.emplace_back();
  return c;
}

Band BandFrom(const json& j) {
  if (!j.is_object()) throw LayoutError("banda inválida no layout");
  Band b;
  GetEnum(j, "kind", b.kind, kBandKinds);
  Get(j, "group", b.group);
  Get(j, "height", b.height);
  Get(j, "visible", b.visible);
  Get(j, "new_page", b.new_page);
  Get(j, "print_on_first_page", b.print_on_first_page);
  Get(j, "print_on_last_page", b.print_on_last_page);
  Get(j, "columns", b.columns);
  Get(j, "column_width", b.column_width);
  if (b.columns < 1) b.columns = 1;
  if (auto cs = j.find("components"); cs != j.end()) {
    if (!cs->is_array()) throw LayoutError("componentes da banda inválidos no layout");
    for (const auto& c : *cs) b.components.push_back(ComponentFrom(c));
  }
  return b;
}

Layout LayoutFrom(const json& j) {
  if (!j.is_object()) throw LayoutError("relatório inválido no layout");
  Layout l;
  Get(j, "name", l.name);
  Get(j, "pipeline", l.pipeline);
  Get(j, "device_type", l.device_type);
  Get(j, "two_pass", l.two_pass);
  if (auto p = j.find("page"); p != j.end()) {
    if (!p->is_object()) throw LayoutError("página inválida no layout");
    Get(*p, "paper", l.page.paper);
    Get(*p, "landscape", l.page.landscape);
    Get(*p, "width", l.page.width);
    Get(*p, "height", l.page.height);
    Get(*p, "margin_left", l.page.margin_left);
    Get(*p, "margin_top", l.page.margin_top);
    Get(*p, "margin_right", l.page.margin_right);
    Get(*p, "margin_bottom", l.page.margin_bottom);
  }
  if (auto gs = j.find("groups"); gs != j.end()) {
    if (!gs->is_array()) throw LayoutError("grupos inválidos no layout");
    for (const auto& g : *gs) {
      if (!g.is_object()) throw LayoutError("grupo inválido no layout");
      Group group;
      Get(g, "name", group.name);
      Get(g, "break_field", group.break_field);
      Get(g, "keep_together", group.keep_together);
      Get(g, "new_page", group.new_page);
      Get(g, "reprint_header", group.reprint_header);
      l.groups.push_back(group);
    }
  }
  if (auto bs = j.find("bands"); bs != j.end()) {
    if (!bs->is_array()) throw LayoutError("bandas inválidas no layout");
    for (const auto& b : *bs) l.bands.push_back(BandFrom(b));
  }
  return l;
}

bool LooksForeign(std::string_view text) {
  size_t i = 0;
  while (i < text.size() && std::isspace((unsigned char)text[i])) ++i;
  std::string_view rest = text.substr(i);
  // The other program's binary stream signature and its text form.
  if (rest.substr(0, 4) == "TPF0") return true;
  auto starts_ci = [&](std::string_view word) {
    if (rest.size() < word.size()) return false;
    for (size_t k = 0; k < word.size(); ++k)
      if (std::tolower((unsigned char)rest[k]) != word[k]) return false;
    return true;
  };
  return starts_ci("object ") || starts_ci("inherited ");
}

}  // namespace

Layout ParseLayout(std::string_view text) {
  if (LooksForeign(text)) throw ForeignLayoutError("layout gravado em formato de outro programa");
  json doc = json::parse(text.begin(), text.end(), nullptr, false);
  if (doc.is_discarded() || !doc.is_object()) throw LayoutError("o layout não é um arquivo de layout válido");
  auto fmt = doc.find("format");
  if (fmt == doc.end() || *fmt != kFormat) throw LayoutError("o layout não é um arquivo de layout válido");
  int version = 0;
  Get(doc, "version", version);
  if (version < 1 || version > kVersion) throw LayoutError("versão de layout não suportada: " + std::to_string(version));
  auto rep = doc.find("report");
  if (rep == doc.end()) throw LayoutError("o layout não tem relatório");
  return LayoutFrom(*rep);
}

std::string WriteLayout(const Layout& layout) {
  json doc = {{"format", kFormat}, {"version", kVersion}, {"report", LayoutJson(layout)}};
  return doc.dump(1, '\t');
}

}  // namespace orv::report

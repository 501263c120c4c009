// The only unit that includes the JSON library.
#include "platform/report/layout_file.h"

#include <algorithm>
#include <cctype>
#include <concepts>
#include <initializer_list>
#include <type_traits>

#include <nlohmann/json.hpp>

#include "platform/base/base64.h"

#include "platform/report/report.h"

namespace orv::report {
namespace {

using nlohmann::json;

constexpr const char* kFormat = "orvalune-layout";
// Highest version ParseLayout accepts, and the one WriteLayout stamps on new files.
constexpr int kVersion = 1;

// The value is used as an index into `names`. One beyond the table is written as the first name
// instead of reading out of bounds.
template <typename E, size_t N>
const char* EnumName(E value, const char* const (&names)[N]) {
  size_t i = static_cast<size_t>(value);
  return i < N ? names[i] : names[0];
}

// The inverse of EnumName: the index of the matching name becomes the value. The match is
// case-sensitive, and an unknown name is an error that quotes both the name and the member.
template <typename E, size_t N>
E EnumValue(const json& j, const char* const (&names)[N], const char* what) {
  if (!j.is_string()) throw LayoutError(std::string("valor inválido em ") + what);
  std::string s = j.get<std::string>();
  for (size_t i = 0; i < N; ++i)
    if (s == names[i]) return static_cast<E>(i);
  throw LayoutError("valor desconhecido \"" + s + "\" em " + what);
}

// This table and the ones below must follow the order of their enums in layout.h, because names
// and values are matched by position. An enumerator inserted there without its name here shifts
// the ones after it.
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

// The members of each part of a layout by name, one list that both the writer and the reader walk (`v` is
// a Writer or a Reader): (name, value), (name, value, its enum's names), (name, bytes, kBase64), or
// (name, list of parts, the error when the member is not a list).
struct Base64Tag {};
// Selects the overload for raw bytes; without the tag a picture would be handled as an ordinary
// string.
constexpr Base64Tag kBase64;

// Accepts both S and const S, so one Members body serves the Writer, which gets a const part, and
// the Reader, which fills a mutable one.
template <typename C, typename S>
concept Of = std::same_as<std::remove_const_t<C>, S>;

template <typename V, Of<Font> F>
void Members(V& v, F& f) {
  v("name", f.name);
  v("size", f.size);
  v("bold", f.bold);
  v("italic", f.italic);
  v("underline", f.underline);
  v("color", f.color);
}

// The quoted names are the file format. After a rename, files with the old name still load, but
// the member silently keeps its default, because the Reader looks up only the names listed here.
template <typename V, Of<Component> C>
void Members(V& v, C& c) {
  v("kind", c.kind, kComponentKinds);
  v("name", c.name);
  v("left", c.left);
  v("top", c.top);
  v("width", c.width);
  v("height", c.height);
  v("visible", c.visible);
  v("font", c.font);
  v("align", c.align, kAligns);
  v("transparent", c.transparent);
  v("background", c.background);
  v("word_wrap", c.word_wrap);
  v("stretch", c.stretch);
  v("auto_size", c.auto_size);
  v("caption", c.caption);
  v("pipeline", c.pipeline);
  v("field", c.field);
  v("display_format", c.display_format);
  v("calc", c.calc, kCalcs);
  v("reset_group", c.reset_group);
  v("look_ahead", c.look_ahead);
  v("calc_hook", c.calc_hook);
  v("reset", c.reset, kResets);
  v("sysvar", c.sysvar, kSysVars);
  v("line", c.line, kLines);
  v("shape", c.shape, kShapes);
  v("pen_style", c.pen_style, kPens);
  v("pen_width", c.pen_width);
  v("pen_color", c.pen_color);
  v("fill", c.fill);
  v("picture", c.picture, kBase64);
  v("keep_aspect", c.keep_aspect);
  v("checked", c.checked);
  v("checked_value", c.checked_value);
  v("bar_width", c.bar_width);
  v("show_text", c.show_text);
  v("children", c.children, "componentes da região inválidos no layout");
  // Without an error text this picks the overload for a single nested layout, stored as an object
  // and not as a list.
  v("subreport", c.subreport);
}

template <typename V, Of<Band> B>
void Members(V& v, B& b) {
  v("kind", b.kind, kBandKinds);
  v("group", b.group);
  v("height", b.height);
  v("visible", b.visible);
  v("new_page", b.new_page);
  v("print_on_first_page", b.print_on_first_page);
  v("print_on_last_page", b.print_on_last_page);
  v("columns", b.columns);
  v("column_width", b.column_width);
  v("components", b.components, "componentes da banda inválidos no layout");
}

template <typename V, Of<Group> G>
void Members(V& v, G& g) {
  v("name", g.name);
  v("break_field", g.break_field);
  v("keep_together", g.keep_together);
  v("new_page", g.new_page);
  v("reprint_header", g.reprint_header);
}

template <typename V, Of<Page> P>
void Members(V& v, P& p) {
  v("paper", p.paper);
  v("landscape", p.landscape);
  v("width", p.width);
  v("height", p.height);
  v("margin_left", p.margin_left);
  v("margin_top", p.margin_top);
  v("margin_right", p.margin_right);
  v("margin_bottom", p.margin_bottom);
}

template <typename V, Of<Layout> L>
void Members(V& v, L& l) {
  v("name", l.name);
  v("pipeline", l.pipeline);
  v("device_type", l.device_type);
  v("two_pass", l.two_pass);
  v("page", l.page);
  v("groups", l.groups, "grupos inválidos no layout");
  v("bands", l.bands, "bandas inválidas no layout");
}

// ---- writing -----------------------------------------------------------------------------------

json ToJson(const Component& c);
// Declared ahead because Writer calls these for nested parts, while their bodies need Writer
// through AllMembers.
json ToJson(const Band& b);
json ToJson(const Group& g);
json ToJson(const Layout& l);

// Adds members to the JSON object it refers to, which must already be an object and outlive the
// writer.
struct Writer {
  json& j;

  template <typename T>
  void operator()(const char* key, const T& value) {
    j[key] = value;
  }
  template <typename E, size_t N>
  void operator()(const char* key, E value, const char* const (&names)[N]) {
    j[key] = EnumName(value, names);
  }
  // Picture bytes are rarely valid UTF-8, which JSON strings must be, hence the encoding.
  void operator()(const char* key, const std::string& bytes, Base64Tag) { j[key] = orv::Base64Encode(bytes); }
  void operator()(const char* key, const Font& f) { Nested(key, f); }
  void operator()(const char* key, const Page& p) { Nested(key, p); }
  template <typename T>
  void operator()(const char* key, const std::vector<T>& parts, const char* /*not a list*/) {
    // An empty list is still written as an empty array, which DropDefaults can then compare with
    // the default.
    json& list = j[key] = json::array();
    for (const auto& part : parts) list.push_back(ToJson(part));
  }
  // A subreport: at most one layout.
  void operator()(const char* key, const std::vector<Layout>& subreport) {
    // An empty vector leaves the key out. The default component therefore has no such key, and
    // DropDefaults keeps any subreport whole.
    if (!subreport.empty()) j[key] = ToJson(subreport.front());
  }

 private:
  template <typename S>
  void Nested(const char* key, const S& part) {
    // The assignment returns a reference to the new member, so the inner writer fills it in place.
    Writer inner{j[key] = json::object()};
    Members(inner, part);
  }
};

template <typename S>
json AllMembers(const S& part) {
  json j = json::object();
  Writer w{j};
  Members(w, part);
  return j;
}

// Drops the members equal to a default-made object's, recursively for objects, except those `kept`.
void DropDefaults(json& j, const json& defaults, std::initializer_list<const char*> kept = {}) {
  // The iterator moves on in one place per round: erase already returns the next member, so those
  // branches skip the increment.
  for (auto it = j.begin(); it != j.end();) {
    bool keep = std::any_of(kept.begin(), kept.end(), [&](const char* k) { return it.key() == k; });
    auto d = defaults.find(it.key());
    if (!keep && d != defaults.end()) {
      if (it->is_object() && d->is_object()) {
        // `kept` is not passed down, so it protects names at the top level only. A font that
        // differs just in size shrinks to its "size" member, and one equal to the default becomes
        // empty and is removed altogether.
        DropDefaults(*it, *d);
        if (it->empty()) {
          it = j.erase(it);
          continue;
        }
      } else if (*it == *d) {
        // Lists land here too and are compared as a whole, so an empty `children` goes and a
        // filled one stays untouched.
        it = j.erase(it);
        continue;
      }
    }
    ++it;
  }
}

// GCC 12 at -O3 takes the default component's font name for uninitialized once its string code is
// inlined here (a false positive: every member has its initializer).
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wmaybe-uninitialized"
json ToJson(const Component& c) {
  // Built once, through the same Members list as `j`, so keys and value types line up. The default
  // component has no children, so building it does not re-enter this function. Dropped members are
  // restored from the initializers in layout.h, so changing one there changes the meaning of files
  // already written.
  static const json defaults = AllMembers(Component{});
  json j = AllMembers(c);
  DropDefaults(j, defaults, {"kind"});  // the kind says what the rest means
  return j;
}
#pragma GCC diagnostic pop

json ToJson(const Band& b) {
  static const json defaults = AllMembers(Band{});
  json j = AllMembers(b);
  // A band's height and components are written even at their defaults: a 10 mm band still says so.
  DropDefaults(j, defaults, {"kind", "height", "components"});
  return j;
}

// Groups, and layouts below, are written in full, defaults included. The bands and components
// inside a layout are still trimmed by their own ToJson.
json ToJson(const Group& g) { return AllMembers(g); }

json ToJson(const Layout& l) { return AllMembers(l); }

// ---- reading: every member is optional; a member of the wrong type is an error, not a silent default --

template <typename T>
void Get(const json& j, const char* key, T& out) {
  // A missing or null member leaves `out` as it was, so the caller's default stands.
  auto it = j.find(key);
  if (it == j.end() || it->is_null()) return;
  try {
    // The value is converted before it is assigned, so a failed conversion leaves `out` unchanged.
    // The library's exception is turned into a LayoutError that names the key.
    out = it->get<T>();
  } catch (const json::exception&) {
    throw LayoutError(std::string("valor inválido em \"") + key + "\"");
  }
}

void FromJson(const json& j, Component& c);
void FromJson(const json& j, Band& b);
void FromJson(const json& j, Group& g);
void FromJson(const json& j, Layout& l);

// Overwrites just the members present in the JSON, so the part it fills must start out with its
// defaults.
struct Reader {
  const json& j;

  template <typename T>
  void operator()(const char* key, T& out) {
    Get(j, key, out);
  }
  template <typename E, size_t N>
  void operator()(const char* key, E& out, const char* const (&names)[N]) {
    // Unlike Get, this does not skip an explicit null: EnumValue rejects anything that is not a
    // string.
    auto it = j.find(key);
    if (it != j.end()) out = EnumValue<E>(*it, names, key);
  }
  void operator()(const char* key, std::string& bytes, Base64Tag) {
    std::string text;
    Get(j, key, text);
    auto decoded = orv::Base64Decode(text);
    // Text that cannot be decoded stops the load before `bytes` is replaced.
    if (!decoded) throw LayoutError("figura inválida no layout");
    bytes = std::move(*decoded);
  }
  void operator()(const char* key, Font& f) { Nested(key, f, "fonte inválida no layout"); }
  void operator()(const char* key, Page& p) { Nested(key, p, "página inválida no layout"); }
  template <typename T>
  void operator()(const char* key, std::vector<T>& parts, const char* not_a_list) {
    auto it = j.find(key);
    if (it == j.end()) return;
    if (!it->is_array()) throw LayoutError(not_a_list);
    // The new part is created with its defaults inside the list and filled there. The reference
    // stays valid because reading a part adds only to that part's own lists.
    for (const auto& part : *it) FromJson(part, parts.emplace_back());
  }
  void operator()(const char* key, std::vector<Layout>& subreport) {
    // A null here is an error, because the nested FromJson accepts nothing but an object.
    if (auto it = j.find(key); it != j.end()) FromJson(*it, subreport.emplace_back());
  }

 private:
  template <typename S>
  void Nested(const char* key, S& part, const char* not_an_object) {
    auto it = j.find(key);
    if (it == j.end()) return;
    if (!it->is_object()) throw LayoutError(not_an_object);
    // The inner reader works on the existing part, so {"size": 10} changes a font's size and
    // leaves its name at "Arial".
    Reader inner{*it};
    Members(inner, part);
  }
};

// Entry point for parts with a FromJson of their own. The object check comes first because the
// lookups in Reader assume an object; unknown keys are ignored.
template <typename S>
void ReadMembers(const json& j, S& part, const char* not_an_object) {
  if (!j.is_object()) throw LayoutError(not_an_object);
  Reader r{j};
  Members(r, part);
}

void FromJson(const json& j, Component& c) {
  ReadMembers(j, c, "componente inválido no layout");
  // Keeps the rule that a SubReport component holds one child layout, even when the file gives
  // none; the added one has default values.
  if (c.kind == ComponentKind::SubReport && c.subreport.empty()) c.subreport.emplace_back();
}

void FromJson(const json& j, Band& b) {
  ReadMembers(j, b, "banda inválida no layout");
  // Zero and negative counts become 1, so a column width taken as page width / count has a
  // positive divisor.
  if (b.columns < 1) b.columns = 1;
}

void FromJson(const json& j, Group& g) { ReadMembers(j, g, "grupo inválido no layout"); }

void FromJson(const json& j, Layout& l) { ReadMembers(j, l, "relatório inválido no layout"); }

// Looks only at the start of the text, after any white space, and parses nothing.
bool LooksForeign(std::string_view text) {
  size_t i = 0;
  while (i < text.size() && std::isspace((unsigned char)text[i])) ++i;
  std::string_view rest = text.substr(i);
  // The other program's binary stream signature and its text form.
  if (rest.substr(0, 4) == "TPF0") return true;
  // `word` must be given in lower case, since only the text is folded: "Object Report" matches
  // "object ". The space at the end of the word keeps "objects" from matching.
  auto starts_ci = [&](std::string_view word) {
    if (rest.size() < word.size()) return false;
    for (size_t k = 0; k < word.size(); ++k)
      if (std::tolower((unsigned char)rest[k]) != word[k]) return false;
    return true;
  };
  return starts_ci("object ") || starts_ci("inherited ");
}

}  // namespace

// The checks run from the outside in: foreign format, JSON syntax, format name, version, report.
// The foreign test must come before parsing, or such a layout would be reported as a merely
// invalid one and not as a ForeignLayoutError.
Layout ParseLayout(std::string_view text) {
  if (LooksForeign(text)) throw ForeignLayoutError("layout gravado em formato de outro programa");
  // The last argument turns exceptions off, so bad syntax comes back as a discarded value that the
  // next line tests.
  json doc = json::parse(text.begin(), text.end(), nullptr, false);
  if (doc.is_discarded() || !doc.is_object()) throw LayoutError("o layout não é um arquivo de layout válido");
  auto fmt = doc.find("format");
  if (fmt == doc.end() || *fmt != kFormat) throw LayoutError("o layout não é um arquivo de layout válido");
  // Starting from 0 makes a file without a version fail the range check below.
  int version = 0;
  Get(doc, "version", version);
  if (version < 1 || version > kVersion) throw LayoutError("versão de layout não suportada: " + std::to_string(version));
  auto rep = doc.find("report");
  if (rep == doc.end()) throw LayoutError("o layout não tem relatório");
  Layout layout;
  FromJson(*rep, layout);
  return layout;
}

// Wraps the report in the envelope that ParseLayout checks.
std::string WriteLayout(const Layout& layout) {
  json doc = {{"format", kFormat}, {"version", kVersion}, {"report", ToJson(layout)}};
  // Indents by one tab per level. The library throws its own exception, not a LayoutError, when a
  // string is not valid UTF-8.
  return doc.dump(1, '\t');
}

}  // namespace orv::report

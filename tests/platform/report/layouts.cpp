/*
 * Shortcut builders for components, bands and rows, along with helpers that load the fixture
 * layout and pick the texts off a generated page. Calc is built on DBText, and ListRows supplies
 * the fields of the fixture list.
 */
#include "tests/platform/report/layouts.h"

#include <algorithm>

#include "platform/report/document.h"
#include "platform/report/layout_file.h"
#include "tests/support/temp_dir.h"

namespace orv::report::test {

Component Label(const std::string& name, const std::string& caption, double left, double top, double width,
                double height) {
  Component c;
  c.kind = ComponentKind::Label;
  c.name = name;
  c.caption = caption;
  c.left = left, c.top = top, c.width = width, c.height = height;
  return c;
}

Component DBText(const std::string& name, const std::string& field, double left, double top, double width,
                 const std::string& format) {
  Component c;
  c.kind = ComponentKind::DBText;
  c.name = name;
  c.field = field;
  // The height is fixed at 4, the same as Label's default; a caller that needs another sets it
  // afterwards.
  c.left = left, c.top = top, c.width = width, c.height = 4;
  c.display_format = format;
  return c;
}

Component Calc(const std::string& name, const std::string& field, const std::string& reset_group, double left, double top,
               const std::string& format) {
  Component c = DBText(name, field, left, top, 35, format);
  // Turns the plain field text, 35 wide, into a calculation.
  c.kind = ComponentKind::DBCalc;
  c.reset_group = reset_group;
  c.align = Align::Right;
  return c;
}

Band MakeBand(BandKind kind, double height, std::vector<Component> components, const std::string& group) {
  Band b;
  b.kind = kind;
  b.height = height;
  b.group = group;
  b.components = std::move(components);
  return b;
}

Layout FixtureList() {
  // ORV_REPORT_FIXTURES must be a string literal, as it is joined to the file name at compile
  // time.
  return ParseLayout(orv::test::ReadFile(ORV_REPORT_FIXTURES "/lista_grupos.json"));
}

MemoryPipeline ListRows(int units, int per_unit) {
  MemoryPipeline p({"CD_UNIDADE", "NOMEFANTASIA", "CD_PROCED", "PROCEDIMENTO", "QTD", "TOTAL"});
  // With 0 units the pipeline keeps its field names but has no rows. The code ends in i % 10, so
  // rows 1 and 11 of a unit share one.
  for (int u = 1; u <= units; ++u)
    for (int i = 1; i <= per_unit; ++i)
      p.AddRow({Value(u), Value("UNIDADE " + std::to_string(u)), Value("03010100" + std::to_string(i % 10)),
                Value("PROCEDIMENTO " + std::to_string(u) + "." + std::to_string(i)), Value(1),
                Value(*orv::Decimal::Parse("10.25"))});
  return p;
}

std::vector<std::string> PageTexts(const Document& doc, size_t page) {
  std::vector<std::string> out;
  // page counts from 0; one past the end yields no texts instead of an error.
  if (page >= doc.pages.size()) return out;
  for (const auto& cmd : doc.pages[page].commands)
    if (cmd.kind() == DrawCommand::Kind::Text) out.push_back(cmd.text().text);
  return out;
}

bool Contains(const std::vector<std::string>& texts, const std::string& text) {
  return std::find(texts.begin(), texts.end(), text) != texts.end();
}

}  // namespace orv::report::test

/*
 * Builds a printable report from a dataset, with the columns a grid shows or with every field.
 * Columns are collected first, their total width picks the orientation, and each then gets a place
 * that the header titles and the detail texts share. The bands are assembled from those places and
 * handed to the layout at the end. Totals and the record count are written into captions while
 * building, so they show the data as it was at the call. The result is null when there are too
 * many columns.
 */
#include "shell/u_imprime_grid.h"

#include <algorithm>

#include "platform/base/decimal.h"
#include "platform/base/display_format.h"
#include "platform/web/grid.h"
#include "shell/u_mensagens.h"

namespace orv {

namespace {

using report::Band;
using report::BandKind;
using report::Component;
using report::ComponentKind;

// Millimetres per pixel at 96 pixels to the inch: 80 pixels make about 21.2 mm.
constexpr double kMmPorPixel = 25.4 / 96.0;
constexpr double kLinhaImprimeGrid = 5.0;  // a line of titles
constexpr double kLinhaDados = 4.5;  // a line of the detail band
constexpr double kEspaco = 3.0;      // between columns
constexpr const char* kFormatoValor = ",0.00";

struct Coluna {
  std::string campo;
  std::string titulo;
  double largura = 0;  // mm
  data::FieldType tipo = data::FieldType::String;
  bool valor = false;  // float or currency: formatted and totalled
  // x is in millimetres but y is a line number from 0; the header multiplies it by its own line
  // height and the detail by a smaller one.
  double x = 0, y = 0;  // place in the header's titles, and in the detail band by the same line
};

bool EhValor(const data::TField& f) { return f.DataType == data::FieldType::Float || f.Currency; }

namespace imprime_grid {
// Each text starts with the detail line's height; callers that need another set it afterwards.
Component Texto(ComponentKind kind, const std::string& nome, double left, double top, double width,
                           int tamanho) {
  Component c;
  c.kind = kind;
  c.name = nome;
  c.left = left;
  c.top = top;
  c.width = width;
  c.height = kLinhaDados;
  c.font.name = "Arial";
  c.font.size = tamanho;
  return c;
}
}  // namespace imprime_grid

Component Linha(double top, double width) {
  Component c;
  c.kind = ComponentKind::Line;
  c.line = report::LineKind::Horizontal;
  c.top = top;
  c.width = width;
  c.height = 0.5;
  return c;
}

// The sum of a float or currency column over the records in view.
std::string Total(data::TClientDataSet& ds, const std::string& campo) {
  // Float columns are summed as double, while other currency columns stay decimal to avoid binary
  // rounding. A null sum prints as zero.
  const data::Variant soma = ds.SumOf(campo);
  if (ds.FieldByName(campo).DataType == data::FieldType::Float)
    return FormatFloat(kFormatoValor, soma.IsNull() ? 0.0 : soma.AsDouble());
  return FormatFloat(kFormatoValor, soma.IsNull() ? Decimal() : soma.AsDecimal());
}

}  // namespace

std::unique_ptr<TRelatorioGrid> ImprimeGrid(data::TClientDataSet& Dados, web::DBGrid* Grid, const std::string& Titulo,
                                            int TamanhoFonte, const std::string& SubTitulo,
                                            const std::string& Municipio) {
  // 1. The columns: the grid's visible ones, or every field.
  std::vector<Coluna> colunas;
  auto adiciona = [&](data::TField& f, const std::string& titulo, int pixels) {
    Coluna c;
    c.campo = f.FieldName;
    c.titulo = titulo.empty() ? f.DisplayName() : titulo;
    // Only a missing grid width is estimated, at 8 pixels a character: 10 characters give 80, 3
    // give 24 raised to 40, and 60 give 480 cut to 400. A width set in the grid is used without
    // these limits.
    if (pixels <= 0) pixels = std::clamp(f.DisplayWidth > 0 ? f.DisplayWidth * 8 : f.Size * 8, 40, 400);
    c.largura = pixels * kMmPorPixel;
    c.tipo = f.DataType;
    c.valor = EhValor(f);
    colunas.push_back(c);
  };
  if (Grid) {
    for (const web::GridColumn& g : Grid->Columns()) {
      if (!g.Visible) continue;
      // A visible column whose field the dataset lacks is left out of the report.
      if (data::TField* f = Dados.FindField(g.FieldName)) adiciona(*f, g.Title, g.Width);
    }
  } else {
    for (size_t i = 0; i < Dados.FieldCount(); ++i) adiciona(Dados.Fields(i), "", 0);
  }
  // Memo columns count too, hidden ones do not. The caller must be ready for the null result.
  if (static_cast<int>(colunas.size()) > kLimiteCamposImpressao) {
    MostraMensagem(kTextoLimiteCampos, 2);
    return nullptr;
  }

  auto rel = std::make_unique<TRelatorioGrid>(Dados);
  report::Layout& layout = rel->Relatorio.layout();
  layout.name = "rptGrid";
  layout.pipeline = "ppDados";
  // The "page n of m" text in the header needs the page count, which is known only after a first
  // pass.
  layout.two_pass = true;
  // The layout refers to its pipeline by name, so this name must equal layout.pipeline and the
  // detail texts' fields are looked up there.
  rel->Relatorio.SetPipeline("ppDados", &rel->ppDados);
  rel->Relatorio.pdf_title = Titulo;

  // 2. Portrait while the paper less 15 mm holds the columns with their spacing.
  double soma = 0;
  for (const Coluna& c : colunas) soma += c.largura + kEspaco;
  report::Page& page = layout.page;
  page.paper = "A4";
  // On a page 210 mm wide, six columns of 30 mm need 6 x 33 = 198, above 195, and turn it to
  // landscape. Memo columns weigh in with their original width, although they later get a line of
  // their own.
  page.landscape = soma > page.width - 15;
  double largura_pagina = 0, altura_pagina = 0;
  // Paper and orientation must be set before this call, because the line width derived from it
  // places everything below.
  report::PageExtent(page, largura_pagina, altura_pagina);
  const double largura_linha = largura_pagina - page.margin_left - page.margin_right;

  // 3. Header: municipality and subtitle, page and time at the right, then the titles wrapping.
  Band cabecalho;
  cabecalho.kind = BandKind::PageHeader;
  // The left texts stop 55 mm before the right edge and the right ones take the last 50, which
  // leaves 5 mm between them.
  Component municipio = imprime_grid::Texto(ComponentKind::Label, "lblMunicipio", 0, 0, largura_linha - 55, 10);
  municipio.caption = Municipio;
  municipio.font.bold = true;
  municipio.height = kLinhaImprimeGrid;
  Component subtitulo =
      imprime_grid::Texto(ComponentKind::Label, "lblSubTitulo", 0, kLinhaImprimeGrid, largura_linha - 55, 10);
  subtitulo.caption = SubTitulo;
  subtitulo.font.bold = true;
  subtitulo.height = kLinhaImprimeGrid;
  Component pagina =
      imprime_grid::Texto(ComponentKind::SystemVariable, "sysPagina", largura_linha - 50, 0, 50, TamanhoFonte);
  pagina.sysvar = report::SysVarKind::PageNofM;
  pagina.align = report::Align::Right;
  Component hora = imprime_grid::Texto(ComponentKind::SystemVariable, "sysDataHora", largura_linha - 50, kLinhaImprimeGrid,
                                    50, TamanhoFonte);
  hora.sysvar = report::SysVarKind::PrintDateTime;
  hora.align = report::Align::Right;
  cabecalho.components = {municipio, subtitulo, pagina, hora};

  const double topo_titulos = 2 * kLinhaImprimeGrid + 1;
  double x = 0;
  int linha = 0;
  // Points into `colunas`, which must not grow or be reordered from here on.
  std::vector<Coluna*> memos;
  for (Coluna& c : colunas) {
    if (c.tipo == data::FieldType::Memo) {
      memos.push_back(&c);
      continue;
    }
    // The x > 0 test keeps a column wider than the whole line from leaving an empty line before
    // it. On a 180 mm line, columns of 80 start at 0 and 83; the third would end at 246, so it
    // opens the next line.
    if (x > 0 && x + c.largura > largura_linha) {
      ++linha;
      x = 0;
    }
    c.x = x;
    c.y = linha;
    x += c.largura + kEspaco;
  }
  // Memo columns take a line of their own, the whole width.
  bool ocupada = colunas.size() > memos.size();
  for (Coluna* m : memos) {
    m->x = 0;
    m->y = ocupada ? ++linha : linha;
    m->largura = largura_linha;
    ocupada = true;
  }
  int n = 0;
  for (const Coluna& c : colunas) {
    // The width is cut at the line's right end, which matters for a column wider than the line.
    Component t = imprime_grid::Texto(ComponentKind::Label, "lblTitulo" + std::to_string(++n), c.x,
                                   topo_titulos + c.y * kLinhaImprimeGrid, std::min(c.largura, largura_linha - c.x),
                                   TamanhoFonte);
    t.caption = c.titulo;
    t.height = kLinhaImprimeGrid;
    if (data::IsNumericType(c.tipo)) t.align = report::Align::Right;
    cabecalho.components.push_back(t);
  }
  // `linha` is the index of the last line used, hence the + 1. One line of titles starts at 11 mm,
  // so the rule lies at 16 and the band is 17 high.
  const double fim_titulos = topo_titulos + (linha + 1) * kLinhaImprimeGrid;
  cabecalho.components.push_back(Linha(fim_titulos, largura_linha));
  cabecalho.height = fim_titulos + 1;

  // 4. Detail: one text per column at its title's place.
  Band detalhe;
  detalhe.kind = BandKind::Detail;
  n = 0;
  for (const Coluna& c : colunas) {
    const bool memo = c.tipo == data::FieldType::Memo;
    Component d = imprime_grid::Texto(memo ? ComponentKind::DBMemo : ComponentKind::DBText, "dbt" + std::to_string(++n),
                                   c.x, c.y * kLinhaDados, std::min(c.largura, largura_linha - c.x), TamanhoFonte);
    d.field = c.campo;
    // Memos were placed below all ordinary columns, so a memo that grows with its text extends
    // away from them.
    if (memo) {
      d.word_wrap = true;
      d.stretch = true;
    }
    if (data::IsNumericType(c.tipo)) d.align = report::Align::Right;
    // Other numeric columns are aligned right as well but keep their own format.
    if (c.valor) d.display_format = kFormatoValor;
    detalhe.components.push_back(d);
  }
  detalhe.height = (linha + 1) * kLinhaDados;

  // 5. Summary: the record count, then each float column's total.
  Band resumo;
  resumo.kind = BandKind::Summary;
  resumo.components.push_back(Linha(0, largura_linha));
  Component total = imprime_grid::Texto(ComponentKind::Label, "lblTotalGeral", 0, 1, largura_linha, TamanhoFonte);
  total.caption = "Total Geral: " + std::to_string(Dados.RecordCount());
  resumo.components.push_back(total);
  double topo = 1 + kLinhaDados;
  n = 0;
  for (const Coluna& c : colunas) {
    if (!c.valor) continue;
    // The number in the name counts totalled columns only, so it need not match the number of the
    // column's title.
    Component t =
        imprime_grid::Texto(ComponentKind::Label, "lblTotal" + std::to_string(++n), 0, topo, largura_linha, TamanhoFonte);
    t.caption = "   Total (" + c.titulo + "): " + Total(Dados, c.campo);
    resumo.components.push_back(t);
    topo += kLinhaDados;
  }
  // With two totals, at 5.5 and 10 mm, `topo` ends at 14.5 and the band is 15.5 high.
  resumo.height = topo + 1;

  // 6. Footer: a rule and the module's name at the right.
  Band rodape;
  rodape.kind = BandKind::PageFooter;
  rodape.components.push_back(Linha(0, largura_linha));
  Component marca = imprime_grid::Texto(ComponentKind::Label, "lblOrvalune", largura_linha - 40, 1, 40, TamanhoFonte);
  marca.caption = "Orvalune";
  marca.align = report::Align::Right;
  rodape.components.push_back(marca);
  rodape.height = 1 + kLinhaDados;

  // The bands are copied here, so each must be complete by now; later changes to the local ones
  // would not reach the report.
  layout.bands = {cabecalho, detalhe, resumo, rodape};
  return rel;
}

}  // namespace orv

/*
 * Lays out each design with values as long as its boxes or the demo data allow and checks where
 * the generated texts fall. MaioresValoresDemo gathers the longest value of each column,
 * OrigensDasTabelas says which tables a design's fields come from, and ConfereDesenhos combines
 * both: it picks a value per field, feeds the same rows to every pipeline, generates the document
 * and measures its texts. Fillers made for boxes without data are remembered, because the
 * collision check treats them differently from other values.
 */
#include "tests/support/desenhos_pagina.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <set>
#include <sstream>

#include "platform/base/text.h"
#include "platform/db/firebird.h"
#include "platform/report/display_format.h"
#include "platform/report/engine.h"
#include "platform/report/text_metrics.h"
#include "reporting/u_report_class.h"
#include "schema/schema.h"
#include "tests/support/test_database.h"

namespace orv::test {
namespace {

using report::Component;
using report::ComponentKind;
using report::Value;

// Blank between two texts of one line, about a space of the designs' small fonts.
constexpr double kVao = 0.7;
// Rows of every pipeline.
constexpr int kLinhas = 3;

bool FormatoData(const std::string& f) { return f.find("dd") != std::string::npos || f.find("yy") != std::string::npos; }
bool FormatoNumerico(const std::string& f) { return f.find_first_of("0#") != std::string::npos && !FormatoData(f); }

// Collects pointers into the layout's own vectors, depth first and through sub-reports. They stay
// valid just as long as no component is added to or removed from those vectors.
void Componentes(std::vector<Component>& lista, std::vector<Component*>& todos) {
  for (Component& c : lista) {
    todos.push_back(&c);
    Componentes(c.children, todos);
    for (report::Layout& sub : c.subreport)
      for (report::Band& b : sub.bands) Componentes(b.components, todos);
  }
}

// The pipelines a layout reads, its sub-reports' included.
std::set<std::string> Pipelines(const report::Layout& l, const std::vector<Component*>& todos) {
  std::set<std::string> nomes;
  if (!l.pipeline.empty()) nomes.insert(l.pipeline);
  for (const Component* c : todos) {
    if (!c->pipeline.empty()) nomes.insert(c->pipeline);
    for (const report::Layout& sub : c->subreport)
      if (!sub.pipeline.empty()) nomes.insert(sub.pipeline);
  }
  return nomes;
}

// A value as long as the box that prints it takes: digits up to the box's width less a blank each side.
// Two such values of boxes side by side meet only as their boxes do.
std::string EnchimentoCaixa(const Component& c, std::set<std::string>& enchimentos) {
  std::string s;
  while (report::TextWidth(s + "0", c.font) <= c.width - 2 * kVao) s += "0";
  if (s.empty()) s = "0";
  enchimentos.insert(s);
  return s;
}

// The largest number of nines (with cents) that every box printing the field shows with a blank each side,
// sums of a report's rows included.
Value NumeroLongo(const std::vector<const Component*>& usos) {
  // Grows 9.99, 99.99, 999.99 and so on until one box is too narrow, then returns the last value
  // that fitted all of them. With three rows a DBCalc box must hold the sum, so for 99.99 it is
  // measured with 299.97. If even 9.99 does not fit, the answer is 0.99.
  Value maior(*Decimal::Parse("0.99"));
  for (std::string noves = "9";; noves += "9") {
    Value v(*Decimal::Parse(noves + ".99"));
    Value soma(*Decimal::Parse(noves + ".99") * Decimal::FromInt(kLinhas));
    for (const Component* c : usos) {
      const std::string texto = report::FormatValue(c->kind == ComponentKind::DBCalc ? soma : v, c->display_format);
      if (report::TextWidth(texto, c->font) > c->width - 2 * kVao) return maior;
    }
    maior = v;
    // Ends the search at thirteen nines, which also stops the loop when usos is empty and nothing
    // can fail to fit.
    if (noves.size() > 12) return maior;
  }
}

// The value every field of the design reads: the demo data's longest of its column; without one, a number,
// a date or a text that fills its box, by what the design prints it as.
Value ValorLongo(const std::string& campo, const std::vector<const Component*>& usos, const ValoresDemo& demo,
                 const std::multimap<std::string, std::string>* origem, std::set<std::string>& enchimentos) {
  // Of the tables the design's query reads the field from, else of every table with a column of its name.
  const Value* maior = nullptr;
  // Set when a column the query reads has no recorded value; it then blocks the lookup by bare
  // name below, which could bring in an unrelated table's value.
  bool de_tabela_vazia = false;
  if (origem)
    for (auto [at, fim] = origem->equal_range(UpperAscii(campo)); at != fim; ++at) {
      auto it = demo.maiores.find(at->second);
      if (it == demo.maiores.end()) {
        de_tabela_vazia = true;
      } else if (!maior || it->second.AsString().size() > maior->AsString().size()) {
        maior = &it->second;
      }
    }
  if (maior) return *maior;
  // A column the demo leaves empty takes no other table's value of its name: the box is filled instead.
  if (auto it = demo.maiores.find(UpperAscii(campo)); it != demo.maiores.end() && !de_tabela_vazia) return it->second;
  const Component* estreito = nullptr;
  bool numero = false;
  for (const Component* c : usos) {
    // A date format in one box decides the value at once, even if an earlier box looked numeric.
    if (FormatoData(c->display_format)) return Value(Date::FromYMD(2025, 12, 31));
    numero = numero || FormatoNumerico(c->display_format) || c->kind == ComponentKind::DBCalc;
    if (!estreito || c->width < estreito->width) estreito = c;
  }
  if (numero) return NumeroLongo(usos);
  // The narrowest box sets the length, so wider boxes of the same font hold the text too. A field
  // no component prints, such as a group's break field, gets "0".
  return estreito ? Value(EnchimentoCaixa(*estreito, enchimentos)) : Value("0");
}

struct Tinta {
  double esq, topo, dir, base;
};

// Where a text's glyphs fall: its box, narrowed to the line's width by its alignment.
Tinta TintaDoTexto(const report::DrawText& t) {
  double largura = t.word_wrap ? t.width : std::min(t.width, report::TextWidth(t.text, t.font));
  double altura = std::min(t.height, report::WrappedTextHeight(t.text, t.font, t.word_wrap ? t.width : 10000));
  double esq = t.left;
  // Right-aligned, a text 5 wide in a box from 10 with width 20 starts at 25; centred it would
  // start at 17.5.
  if (!t.word_wrap && t.align == report::Align::Right) esq = t.left + t.width - largura;
  if (!t.word_wrap && t.align == report::Align::Center) esq = t.left + (t.width - largura) / 2;
  if (t.word_wrap) return {esq, t.top, esq + largura, t.top + altura};
  // Blanks at either end of a line leave no ink ("Sexo: " beside its value).
  const std::string inicio = t.text.substr(0, t.text.find_first_not_of(' '));
  const double fim = std::min(largura, report::TextWidth(TrimRight(t.text), t.font));
  // Leading blanks move the left edge, capped at the right edge so that the width cannot turn
  // negative.
  return {esq + std::min(fim, report::TextWidth(inicio, t.font)), t.top, esq + fim, t.top + altura};
}

std::string Descreve(const report::DrawText& t) {
  std::ostringstream o;
  o << "\"" << t.text << "\" at (" << t.left << ", " << t.top << ") " << t.width << " x " << t.height;
  return o.str();
}

}  // namespace

void ConfereDesenhos(const std::vector<std::pair<std::string_view, std::string_view>>& arquivos,
                     const ValoresDemo& demo) {
  ASSERT_FALSE(arquivos.empty());
  for (const auto& [arquivo, texto] : arquivos) {
    const std::string nome(arquivo);
    SCOPED_TRACE(nome);
    report::Report rel;
    rel.LoadLayout(texto);
    rel.print_time = DateTime{Date::FromYMD(2025, 12, 31), Time::FromHMS(23, 59, 59)};
    PaginaDeImpressao(rel);

    std::vector<Component*> todos;
    for (report::Band& b : rel.layout().bands) Componentes(b.components, todos);
    std::map<std::string, std::vector<const Component*>> usos;
    for (const Component* c : todos)
      if (!c->field.empty()) usos[c->field].push_back(c);
    // Creates an entry even for a break field that no box prints, so the pipelines still offer the
    // column the grouping reads.
    for (const report::Group& g : rel.layout().groups) usos[g.break_field];
    auto achada = demo.origens.find(nome);
    const std::multimap<std::string, std::string>* origem = achada == demo.origens.end() ? nullptr : &achada->second;
    std::set<std::string> enchimentos;
    std::vector<std::string> campos;
    std::vector<Value> linha;
    for (const auto& [campo, componentes] : usos) {
      campos.push_back(campo);
      linha.push_back(ValorLongo(campo, componentes, demo, origem, enchimentos));
    }
    std::vector<std::unique_ptr<report::MemoryPipeline>> pipelines;
    for (const std::string& p : Pipelines(rel.layout(), todos)) {
      // Each pipeline offers all fields of the design, so it does not matter which one a component
      // reads from. The report gets raw pointers: the unique_ptrs keep the addresses fixed while
      // the vector grows, and they must live until Generate is done.
      pipelines.push_back(std::make_unique<report::MemoryPipeline>(campos));
      for (int i = 0; i < kLinhas; ++i) pipelines.back()->AddRow(linha);
      rel.SetPipeline(p, pipelines.back().get());
    }
    // Values and captions the forms work out: as long as their boxes.
    for (Component* c : todos) {
      if (c->kind == ComponentKind::Label && c->caption.empty()) c->caption = EnchimentoCaixa(*c, enchimentos);
      if (c->kind != ComponentKind::Variable) continue;
      const bool numero = FormatoNumerico(c->display_format);
      const std::string enchimento = EnchimentoCaixa(*c, enchimentos);
      const Value numero_longo = NumeroLongo({c});
      // Captured by value: the handler is called from Generate, after this iteration's locals are
      // gone.
      rel.OnComponent(c->name, report::ComponentEvent::OnCalc, [numero, enchimento, numero_longo](report::EventArgs& a) {
        *a.value = numero ? numero_longo : Value(enchimento);
      });
    }

    report::Document doc = report::Generate(rel);
    ASSERT_FALSE(doc.pages.empty());
    const report::Page& pg = doc.page;
    EXPECT_EQ(pg.paper, "A4");
    const double esq = pg.margin_left, dir = doc.page_width - pg.margin_right;
    const double topo = pg.margin_top, base = doc.page_height - pg.margin_bottom;
    constexpr double kFolga = 0.05;
    for (size_t p = 0; p < doc.pages.size() && p < 2; ++p) {
      std::vector<const report::DrawText*> textos;
      for (const report::DrawCommand& cmd : doc.pages[p].commands)
        if (cmd.kind() == report::DrawCommand::Kind::Text && !Trim(cmd.text().text).empty())
          textos.push_back(&cmd.text());
      for (const report::DrawText* t : textos) {
        EXPECT_TRUE(t->left >= esq - kFolga && t->left + t->width <= dir + kFolga && t->top >= topo - kFolga &&
                    t->top + t->height <= base + kFolga)
            << Descreve(*t) << " leaves the printable area";
        if (t->word_wrap) {
          EXPECT_LE(report::WrappedTextHeight(t->text, t->font, t->width), t->height + 0.5) << Descreve(*t) << " is cut";
        } else {
          EXPECT_LE(report::TextWidth(t->text, t->font), t->width + kFolga) << Descreve(*t) << " is cut";
          EXPECT_LE(report::WrappedTextHeight(t->text, t->font, 10000), t->height + 0.5) << Descreve(*t) << " is cut";
        }
      }
      for (size_t i = 0; i < textos.size(); ++i) {
        const Tinta a = TintaDoTexto(*textos[i]);
        for (size_t j = i + 1; j < textos.size(); ++j) {
          const Tinta b = TintaDoTexto(*textos[j]);
          // Tells whether the two boxes overlap sideways by more than the tolerance. If they do
          // not and both texts are fillers, the pair is skipped: a filler's length comes from its
          // own box, so closeness there says only that the boxes are neighbours.
          const bool caixas = std::min(textos[i]->left + textos[i]->width, textos[j]->left + textos[j]->width) -
                                  std::max(textos[i]->left, textos[j]->left) > kFolga;
          if (!caixas && enchimentos.count(textos[i]->text) && enchimentos.count(textos[j]->text)) continue;
          // Texts share a line when their ink overlaps by more than 0.3 in height. They touch when
          // the gap is under kVao: ink ending at 50 and ink starting at 50.5 leave 0.5, below 0.7,
          // and an overlap gives a negative gap.
          const bool linhas = std::min(a.base, b.base) - std::max(a.topo, b.topo) > 0.3;
          const bool juntos = std::max(a.esq, b.esq) - std::min(a.dir, b.dir) < kVao;
          EXPECT_FALSE(linhas && juntos) << Descreve(*textos[i]) << " touches " << Descreve(*textos[j]);
        }
      }
    }
  }
}

ValoresDemo MaioresValoresDemo(
    const std::function<void(db::Attachment&, db::Transaction&, ValoresDemo&)>& origens) {
  ValoresDemo r;
  TestDatabase banco(schema::DatabaseKind::Main, true);
  auto att = banco.Open();
  for (const auto& [nome, texto] : schema::BillingDemoScripts()) schema::ApplyScript(*att, texto);
  auto tx = att->Start({.read_only = true});
  // The callback runs before maiores and colunas are filled, so it can write origins from its own
  // queries but cannot rely on those two maps.
  if (origens) origens(*att, *tx, r);
  std::vector<std::string> tabelas;
  {
    // Leaves out system tables and views; TRIM removes the padding of the catalogue's fixed-length
    // names.
    auto st = att->Prepare(*tx,
                           "SELECT TRIM(RDB$RELATION_NAME) FROM RDB$RELATIONS WHERE COALESCE(RDB$SYSTEM_FLAG, 0) = 0 "
                           "AND RDB$VIEW_BLR IS NULL");
    st->Open(*tx);
    while (st->Fetch()) tabelas.push_back(st->GetText(0));
  }
  std::map<std::string, Value>& maiores = r.maiores;
  std::map<std::string, size_t> tamanho;
  auto guarda = [&](const std::string& chave, const Value& v) {
    const size_t n = v.AsString().size();
    auto [it, novo] = tamanho.try_emplace(chave, n);
    if (novo || n > it->second) {
      it->second = n;
      maiores[chave] = v;
    }
  };
  for (const std::string& t : tabelas) {
    auto st = att->Prepare(*tx, "SELECT * FROM " + t);
    // Recorded before any row is read, so an empty table still has its columns here while maiores
    // has no entry for them.
    for (const db::ColumnInfo& col : st->Columns()) r.colunas[t].insert(UpperAscii(col.alias));
    st->Open(*tx);
    while (st->Fetch()) {
      for (size_t c = 0; c < st->ColumnCount(); ++c) {
        const db::ColumnInfo& col = st->Column(c);
        if (st->IsNull(c)) continue;
        Value v;
        switch (col.kind) {
          case db::ColumnType::Text: v = Value(TrimRight(st->GetText(c))); break;
          case db::ColumnType::Integer: v = Value(st->GetInt(c)); break;
          case db::ColumnType::Decimal:
          case db::ColumnType::Double: v = Value(st->GetDecimal(c)); break;
          // This continue belongs to the loop over columns: dates, blobs and other kinds are not
          // recorded, and ValorLongo then chooses by display format.
          default: continue;
        }
        guarda(UpperAscii(col.alias), v);
        guarda(UpperAscii(t + "." + col.alias), v);
      }
    }
  }
  return r;
}

// Needs colunas filled, so it runs after MaioresValoresDemo has returned. Table names must be
// written as the catalogue holds them. An unknown one fails the test and ends this function,
// leaving the tables before it registered.
void OrigensDasTabelas(ValoresDemo& demo, const std::string& desenho, std::initializer_list<const char*> tabelas) {
  auto& origem = demo.origens[desenho];
  for (const char* t : tabelas) {
    auto it = demo.colunas.find(t);
    ASSERT_NE(it, demo.colunas.end()) << t;
    // When two tables share a column name both origins are kept, and ValorLongo takes the longer
    // of their values.
    for (const std::string& c : it->second) origem.emplace(c, std::string(t) + "." + c);
  }
}

}  // namespace orv::test

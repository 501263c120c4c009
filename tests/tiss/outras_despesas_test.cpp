// The other-expenses block in every version and both guides, worked by hand on one account's launches:
// each block validates against its version's ct_outrasDespesas (xmllint --nonet), with the item code of
// the version's chain, the schema's own expense codes, the factor and the exact total.
#include <gtest/gtest.h>

#include <pugixml.hpp>

#include <fstream>
#include <sstream>

#include "platform/data/dataset.h"
#include "tests/support/temp_dir.h"
#include "tests/tiss/guia_teste.h"
#include "tiss/u_mensagem_tiss.h"
#include "tiss/u_outras_despesas.h"
#include "tiss/u_versao_tiss.h"

namespace orv {
namespace {

using data::FieldType;
using data::Variant;
namespace fs = std::filesystem;

// The text must be a valid number, since the parse result is dereferenced unchecked. A null
// pointer becomes a database null, which is how a row says "not informed".
Variant N(const char* texto) { return texto ? Variant(*Decimal::Parse(texto)) : Variant::Null(); }
// Null and blank stay apart: a null pointer gives a null field, while "  " is stored as it is, so
// that tests can show both being treated as missing.
Variant S(const char* texto) { return texto ? Variant(texto) : Variant::Null(); }

// One launched expense as the data set will hold it. The rows are initialized by position, so a
// new or moved member shifts the values in the table below. A null pointer or an empty `tipo`
// stands for a null column.
struct Despesa {
  int item;
  std::optional<int> tipo;
  // Amounts are kept as text and parsed to Decimal, so 5.4780 reaches the code exactly and not
  // through a binary fraction.
  const char *qtd, *acres, *unit, *total;
  const char *cadpro, *disc1, *cd_proced, *de_proced;
  const char *cd_tiss, *cd_tuss, *cadest_tiss, *cadest_tuss, *cadest_simpro;
  // When set, the row starts at 09:30:00; otherwise its start time is null.
  bool com_hora = false;
};

// Account 503's other expenses.
const std::vector<Despesa> kDespesas503 = {
    {201, 2, "1", nullptr, "10.00", "10.0000", "0000012", "DIPIRONA 500MG", nullptr, nullptr, "90012345", nullptr,
     nullptr, nullptr, "5551234", true},
    {202, 3, "1.245", "10", "4.000000", "5.4780", "0000055", "SERINGA DESCARTÁVEL 10ML", nullptr, nullptr, nullptr,
     "60000001", nullptr, "7001234", nullptr},
    {203, 6, "1", "-10", "50.000000", "45.0000", nullptr, nullptr, "60010101", "ALUGUEL DE BOMBA DE INFUSÃO",
     nullptr, nullptr, nullptr, nullptr, nullptr},
    {204, 4, "2", nullptr, "30.000000", "60.0000", nullptr, nullptr, "60020202", "TAXA DE SALA", nullptr, nullptr,
     nullptr, nullptr, nullptr},
    {205, 5, "3", nullptr, "250.000000", "750.0000", nullptr, nullptr, "60030303", "DIÁRIA DE APARTAMENTO", nullptr,
     nullptr, nullptr, nullptr, nullptr},
    {206, 1, "0.125", nullptr, "6.000000", "0.7500", "0000077", "OXIGÊNIO", nullptr, nullptr, nullptr, nullptr,
     nullptr, nullptr, nullptr},
};

// Turns the rows into an in-memory data set. Values are matched to columns by position, so the
// order in push_back must follow the column list below, all twenty of them. An empty list still
// gives the columns, just without rows.
void CarregaDespesas(data::TClientDataSet& ds, const std::vector<Despesa>& linhas) {
  std::vector<std::vector<Variant>> rows;
  for (const Despesa& d : linhas)
    rows.push_back({Variant(d.item), d.tipo ? Variant(*d.tipo) : Variant::Null(), Variant(Date::FromYMD(2025, 3, 11)),
                    d.com_hora ? Variant(Time::FromHMS(9, 30, 0)) : Variant::Null(), Variant::Null(), Variant("00"),
                    N(d.qtd), N(d.acres), N(d.unit), N(d.total), S(d.cadpro), S(d.disc1), S(d.cd_proced),
                    S(d.de_proced), S(d.cd_tiss), S(d.cd_tuss), S(d.cadest_tiss), S(d.cadest_tuss),
                    S(d.cadest_simpro), Variant::Null()});
  ds.LoadFromColumns({{"CD_ITEM", FieldType::Integer},
                      {"CD_TIPO_DESPESA", FieldType::Smallint},
                      {"DATA", FieldType::Date},
                      {"HR_INI", FieldType::Time},
                      {"HR_FIM", FieldType::Time},
                      {"CD_TISS_TABELA", FieldType::String, 2},
                      {"QTD_REAL", FieldType::Decimal, 4},
                      {"VALOR_ACRES_DESC", FieldType::Decimal, 4},
                      {"VALOR_UNIT", FieldType::Decimal, 6},
                      {"VALOR_TOTAL", FieldType::Decimal, 4},
                      {"CADPRO", FieldType::String, 20},
                      {"DISC1", FieldType::String, 100},
                      {"CD_PROCED", FieldType::String, 20},
                      {"DE_PROCED", FieldType::String, 200},
                      {"CD_TISS", FieldType::String, 20},
                      {"CD_TUSS", FieldType::String, 20},
                      {"CD_CADEST_TISS", FieldType::String, 20},
                      {"CD_CADEST_TUSS", FieldType::String, 20},
                      {"CD_CADEST_SIMPRO", FieldType::String, 20},
                      {"CD_CADEST_ABCFARMA", FieldType::String, 20}},
                     rows);
}

// The single account row the writer consults. `campo_med` holds the name of an expense column, not
// a code: it tells from which column the code of a medicine is to be taken. The one for materials
// stays null.
void CarregaConta(data::TClientDataSet& ds, const char* campo_med) {
  ds.LoadFromColumns({{"CD_CONTA", FieldType::Integer},
                      {"CAMPO_CD_CADEST_MED", FieldType::String, 40},
                      {"CAMPO_CD_CADEST_MAT", FieldType::String, 40},
                      {"CD_TAB_MED", FieldType::String, 10},
                      {"CD_TAB_MAT", FieldType::String, 10}},
                     {{Variant(503), S(campo_med), Variant::Null(), Variant("SIMPRO"), Variant::Null()}});
}

TCabecalhoTiss CabecalhoOutrasDespesasTest() {
  TCabecalhoTiss c;
  c.transacao = 7;
  c.momento = DateTime{Date::FromYMD(2025, 3, 1), Time::FromHMS(8, 0, 0)};
  c.cd_convenio_tiss = "12";
  c.cd_hosp_convenio = "4567";
  c.cgc = "12.345.678/0002-00";
  c.registro_ans = "345678";
  return c;
}

// The block validated alone against the version's ct_outrasDespesas; the refusal text when invalid.
std::string RecusaDoBloco(const TVersaoTiss& v, pugi::xml_node bloco) {
  // Without a schema folder the answer is the empty text, the same as for a valid block, so the
  // remaining checks of the caller still run.
  const auto pasta = test::PastaEsquemasTeste(v);
  if (!pasta) return "";
  // One folder serves all the calls. File names carry the version, and a second block of the same
  // version overwrites the files of the first.
  static test::TempDir dir;
  std::string nome = v.versao;
  for (char& c : nome)
    if (c == '.') c = '_';
  const fs::path esquema = dir.path() / ("bloco" + nome + ".xsd");
  {
    // ct_outrasDespesas is a type, and xmllint needs a global element to start from. This small
    // schema includes the version's complex types in the same namespace and declares "bloco" with
    // that type. The enclosing braces close the stream, so the file is flushed before xmllint
    // reads it.
    std::ofstream out(esquema);
    out << "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
           "<schema xmlns=\"http://www.w3.org/2001/XMLSchema\" xmlns:ans=\"" << kNamespaceTiss
        << "\" targetNamespace=\"" << kNamespaceTiss << "\" elementFormDefault=\"qualified\">\n"
        << "<include schemaLocation=\"" << (*pasta / ("tissComplexTypesV" + nome + ".xsd")).string() << "\"/>\n"
        << "<element name=\"bloco\" type=\"ans:ct_outrasDespesas\"/>\n</schema>\n";
  }
  pugi::xml_document doc;
  pugi::xml_node raiz = doc.append_child("ans:bloco");
  // The copied children keep their "ans:" prefix but not the declaration, which sits on the root
  // of the message. Without it here the document would not be namespace-valid.
  raiz.append_attribute("xmlns:ans") = std::string(kNamespaceTiss).c_str();
  // Copies, so the block in the message under test stays as it was.
  for (pugi::xml_node filho : bloco.children()) raiz.append_copy(filho);
  const fs::path xml = dir.path() / ("bloco" + nome + ".xml");
  doc.save_file(xml.c_str());
  const fs::path log = dir.path() / "bloco.log";
  const std::string cmd = "xmllint --nonet --noout --schema '" + esquema.string() + "' '" + xml.string() + "' > '" +
                          log.string() + "' 2>&1";
  // The command's output and errors both go to the log, which becomes the refusal text. An exit
  // status other than 0 counts as a refusal.
  const int r = std::system(cmd.c_str());
  std::ifstream in(log);
  std::ostringstream s;
  s << in.rdbuf();
  // The added line break keeps a refusal non-empty even when the log holds nothing, for instance
  // if the command could not write it.
  return r == 0 ? "" : s.str() + "\n";
}

// Gives one entry per expense, with "-" where the path leads to no element. Positions therefore
// match the rows, and an element left out can be told from one written empty.
std::vector<std::string> Valores(pugi::xml_node bloco, const char* caminho) {
  std::vector<std::string> v;
  for (pugi::xml_node d : bloco.children("ans:despesa")) {
    pugi::xml_node n = d.first_element_by_path(caminho);
    v.push_back(n ? n.text().get() : "-");
  }
  return v;
}

// `guia` is a handle into the document the message owns, so the message has to live as long as the
// node is used. Holding it by pointer lets the struct be returned without moving the message
// itself.
struct Escrito {
  std::unique_ptr<TMensagemTiss> mensagem;
  pugi::xml_node guia;
  TOutrasDespesas resultado;
};

// Builds a message with guide 503, loads both data sets and writes the block. By default medicines
// take the column "cd_cadest_simpro" and the guide is said to have 3 procedures already, which
// matters where expense numbering goes on from theirs.
Escrito Escreve(const TVersaoTiss& v, TTipoPasso tipo, const std::vector<Despesa>& linhas,
                const char* campo_med = "cd_cadest_simpro", int procedimentos = 3) {
  Escrito e;
  e.mensagem = std::make_unique<TMensagemTiss>(v, test::PassoConsultaTeste(), CabecalhoOutrasDespesasTest(), "501");
  e.guia = e.mensagem->NovaGuia(503, "503");
  // The data sets end with this call; what leaves is the message, the node and the totals.
  data::TClientDataSet despesas, conta;
  CarregaDespesas(despesas, linhas);
  CarregaConta(conta, campo_med);
  e.resultado = EscreveOutrasDespesas(*e.mensagem, e.guia, despesas, conta, tipo, procedimentos);
  return e;
}

using Lista = std::vector<std::string>;

// Runs the six rows through each version in both guide types. The output differs in just two
// respects, the item codes and the sequence number; the amounts must be the same throughout.
TEST(OutrasDespesas, EveryVersionAndGuideValidatesWithItsOwnCodes) {
  for (const TVersaoTiss& v : VersoesTiss()) {
    for (const TTipoPasso tipo : {TTipoPasso::Internacao, TTipoPasso::SpSadt}) {
      const bool internacao = tipo == TTipoPasso::Internacao;
      SCOPED_TRACE(v.versao + (internacao ? " internação" : " SP/SADT"));
      Escrito e = Escreve(v, tipo, kDespesas503);
      EXPECT_TRUE(e.mensagem->Problemas().empty());
      const pugi::xml_node bloco = e.guia.child("ans:outrasDespesas");
      ASSERT_TRUE(bloco);
      EXPECT_EQ(RecusaDoBloco(v, bloco), "");
      EXPECT_EQ(e.resultado.linhas, 6);
      // The sum of the stored totals with four decimals: 10 + 5.4780 + 45 + 60 + 750 + 0.7500 =
      // 871.2280. Adding the written values would give 871.23, since 5.4780 is written 5.48.
      EXPECT_EQ(e.resultado.total.ToString(), "871.2280");

      // Row types 2, 3, 6, 4, 5, 1 in that order. Types 6 and 4 share the code 07.
      EXPECT_EQ(Valores(bloco, "ans:codigoDespesa"), (Lista{"02", "03", "07", "07", "05", "01"}));
      const Lista codigos = Valores(bloco, "ans:servicosExecutados/ans:codigoProcedimento");
      const bool v3021 = v.versao == "3.02.01";
      // The medicine takes the column named by the account, 5551234, except in the SP/SADT guide
      // of 3.02.01, which uses CD_TISS.
      EXPECT_EQ(codigos[0], v3021 && !internacao ? "90012345" : "5551234");
      // The material has no column named by the account, so the version's own chain decides: the
      // product code padded to ten digits in 3.02.01, CD_TUSS in the hospitalization guide from
      // 3.05.00 on, and CD_CADEST_TUSS in the other cases.
      EXPECT_EQ(codigos[1], v3021                                          ? "0000000055"
                            : internacao && v.versao >= "3.05.00" ? "60000001"
                                                                  : "7001234");
      // Row 203 has no product code, so its procedure code is written. Row 206 has nothing but the
      // product code 0000077, which is padded to ten digits.
      EXPECT_EQ(codigos[2], "60010101");
      EXPECT_EQ(codigos[5], "0000000077");
      // At least two decimals are written and further ones are kept if they count: "1" gives 1.00
      // while 1.245 and 0.125 stay whole.
      EXPECT_EQ(Valores(bloco, "ans:servicosExecutados/ans:quantidadeExecutada"),
                (Lista{"1.00", "1.245", "1.00", "2.00", "3.00", "0.125"}));
      // The percentage as a factor: 10 gives 1.10, -10 gives 0.90, and null leaves the price alone
      // with 1.00.
      EXPECT_EQ(Valores(bloco, "ans:servicosExecutados/ans:reducaoAcrescimo"),
                (Lista{"1.00", "1.10", "0.90", "1.00", "1.00", "1.00"}));
      EXPECT_EQ(Valores(bloco, "ans:servicosExecutados/ans:valorTotal"),
                (Lista{"10.00", "5.48", "45.00", "60.00", "750.00", "0.75"}));
      // A null start time leaves the element out instead of writing it empty.
      EXPECT_EQ(Valores(bloco, "ans:servicosExecutados/ans:horaInicial"), (Lista{"09:30:00", "-", "-", "-", "-", "-"}));
      EXPECT_EQ(Valores(bloco, "ans:servicosExecutados/ans:descricaoProcedimento")[1], "SERINGA DESCARTAVEL 10ML");
      // Before 3.04.00 the element does not exist. From then on the expenses are numbered from 1,
      // and in 4.01.00 they continue after the guide's 3 procedures, so six rows run from 4 to 9.
      const Lista sequencia = Valores(bloco, "ans:sequencialItem");
      if (v.versao < "3.04.00")
        EXPECT_EQ(sequencia, Lista(6, "-"));
      else if (v.versao < "4.01.00")
        EXPECT_EQ(sequencia, (Lista{"1", "2", "3", "4", "5", "6"}));
      else
        EXPECT_EQ(sequencia, (Lista{"4", "5", "6", "7", "8", "9"}));
    }
  }
}

// With no rows the block is left out altogether, not written empty, and the result reports zero
// lines and a zero total.
TEST(OutrasDespesas, AccountWithoutRowsGetsNoBlock) {
  for (const TVersaoTiss& v : VersoesTiss()) {
    Escrito e = Escreve(v, TTipoPasso::Internacao, {});
    EXPECT_FALSE(e.guia.child("ans:outrasDespesas")) << v.versao;
    EXPECT_EQ(e.resultado.linhas, 0);
    EXPECT_TRUE(e.resultado.total.IsZero());
  }
}

TEST(OutrasDespesas, InsurerColumnTheRowLacksFallsBackToTheChain) {
  const TVersaoTiss& v = *VersaoTissPorTexto("4.01.00");
  // The first case names the column in lower case and is still found. An unknown column, a blank
  // and a null all lead to the code in CD_TISS, without a problem being listed against the
  // account.
  const struct {
    const char* campo_med;
    const char* codigo;
  } casos[] = {{"cd_cadest_simpro", "5551234"}, {"CD_INEXISTENTE", "90012345"}, {"  ", "90012345"},
               {nullptr, "90012345"}};
  for (const auto& c : casos) {
    Escrito e = Escreve(v, TTipoPasso::SpSadt, {kDespesas503[0]}, c.campo_med);
    SCOPED_TRACE(c.campo_med ? c.campo_med : "null");
    EXPECT_TRUE(e.mensagem->Problemas().empty());
    EXPECT_EQ(Valores(e.guia.child("ans:outrasDespesas"), "ans:servicosExecutados/ans:codigoProcedimento"),
              Lista{c.codigo});
  }
}

// Spoils one required field in each of three rows and expects one problem per row, in the order of
// the rows and with the launch number in the text.
TEST(OutrasDespesas, MissingRequiredDataIsTheAccountsProblem) {
  // Positions in the table, not launch numbers: 3 is launch 204, 4 is launch 205 and 2 is launch
  // 203.
  Despesa sem_tipo = kDespesas503[3];
  sem_tipo.tipo = std::nullopt;
  Despesa sem_codigo = kDespesas503[4];
  sem_codigo.cd_proced = nullptr;
  Despesa sem_descricao = kDespesas503[2];
  // A description of blanks alone must count as missing, just as null does for the code above.
  sem_descricao.de_proced = "  ";
  for (const TVersaoTiss& v : VersoesTiss()) {
    // Launch 201 is complete and goes first, to show that a good row adds no problem. Four rows go
    // in and three are counted as lines.
    Escrito e = Escreve(v, TTipoPasso::Internacao, {kDespesas503[0], sem_tipo, sem_codigo, sem_descricao});
    SCOPED_TRACE(v.versao);
    std::vector<std::pair<std::string, std::string>> problemas;
    for (const TProblemaTiss& p : e.mensagem->Problemas()) {
      EXPECT_EQ(p.conta, 503);
      problemas.emplace_back(p.elemento, p.motivo);
    }
    EXPECT_EQ(problemas,
              (std::vector<std::pair<std::string, std::string>>{
                  {"outrasDespesas/despesa/codigoDespesa",
                   "tipo de despesa do lançamento 204 não informado ou fora da tabela TISS."},
                  {"servicosExecutados/codigoProcedimento", "código do item do lançamento 205 não informado."},
                  {"servicosExecutados/descricaoProcedimento", "descrição do lançamento 203 não informada."},
              }));
    EXPECT_EQ(e.resultado.linhas, 3);
  }
}

}  // namespace
}  // namespace orv

// The production conference list driven through the session protocol on a fresh embedded database with
// tests/model/producao.sql and tests/outpatient/faturamento.sql: every line reaches the bulletin its
// " TP" names and no other, the sources and situations, the bound filters, the position kept by a new
// search, and the printouts.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <regex>
#include <set>
#include <sstream>

#include "billing/u_dm_ovlu.h"
#include "model/u_producao_extracao.h"
#include "outpatient/f_resumo_fatura_bpa.h"
#include "outpatient/u_cores_producao.h"
#include "outpatient/u_faturamento_bpa.h"
#include "schema/schema.h"
#include "shell/u_sessao.h"
#include "tests/platform/report/run_tool.h"
#include "tests/tables/sessao_tabelas.h"

namespace orv {
namespace {

using test::BancosTabelas;
using test::Clica;
using test::MensagensDaSessao;
using web::test::TestClient;
using Lista = std::vector<std::string>;

class TfrmAbreResumoBpa : public web::Form {
 public:
  TfrmAbreResumoBpa() : Form("frmAbreResumoBpa") {
    SetCaption("Resumo");
    Add<web::Button>("btnAbreResumo", "Abrir")->OnClick = [] { frmResumo_BPA().ShowModal(); };
  }
};

void CarregaScriptResumoBpaTest(BancosTabelas& b, const std::string& relativo) {
  const char* fonte = std::getenv("ORVALUNE_SOURCE");
  std::ifstream f(std::string(fonte ? fonte : ".") + "/" + relativo);
  std::stringstream s;
  s << f.rdbuf();
  ASSERT_FALSE(s.str().empty()) << relativo;
  for (const auto& sql : schema::SplitScript(s.str())) b.Executa(sql);
}

class ResumoBpa : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    b_ = new BancosTabelas();
    CarregaScriptResumoBpaTest(*b_, "tests/model/producao.sql");
    CarregaScriptResumoBpaTest(*b_, "tests/outpatient/faturamento.sql");
    b_->Executa("UPDATE OR INSERT INTO USUARIOS (CODIGO, NOME) VALUES (1, 'ADMIN') MATCHING (CODIGO)");
  }
  static void TearDownTestSuite() {
    delete b_;
    b_ = nullptr;
  }
  std::unique_ptr<TestClient> Sessao(int unidade) {
    auto c = b_->Abre("1", [] { return std::make_unique<TfrmAbreResumoBpa>(); });
    c->Run([unidade] { dm().AbreUnidadeAtual(unidade); });
    Clica(*c, "btnAbreResumo");
    EXPECT_TRUE(c->WaitFor([&] { return c->Has("btnPesquisa"); }));
    return c;
  }
  template <class F>
  static void NoForm(TestClient& c, F f) {
    c.Run([&] { f(frmResumo_BPA()); });
  }
  struct Filtro {
    std::string profissional, paciente, cbo, procedimento, codigo;
    int tipo = 0, situacao = 0;
    std::string competencia = "03/2024";
  };
  static void Pesquisa(TestClient& c, const Filtro& f) {
    NoForm(c, [&](TfrmResumo_BPA& form) {
      form.cbTipo->SetItemIndex(f.tipo);
      form.cbSituacao->SetItemIndex(f.situacao);
    });
    Clica(c, "btnPesquisa",
          {{"edCompetencia", f.competencia},
           {"edProfissional", f.profissional},
           {"edPaciente", f.paciente},
           {"edCBO", f.cbo},
           {"edProcedimento", f.procedimento},
           {"edCodigo", f.codigo}});
  }
  // `campos` of every line, sorted.
  static Lista Linhas(TestClient& c, const std::string& campos = "TIPO|CODIGO|CD_PROCED|FLG_BPA_ORIGINAL|FLG_BPA") {
    Lista l = test::Coluna(c, []() -> data::TClientDataSet& { return frmResumo_BPA().cdsLista; }, campos);
    std::sort(l.begin(), l.end());
    return l;
  }
  static BancosTabelas* b_;
};
BancosTabelas* ResumoBpa::b_ = nullptr;

// Every line of every source at each unit: "C" is billed consolidated only, "I" individual only (an
// individual line needs the professional's card), anything else nowhere; surveillance is consolidated
// whenever its register is consolidated or decided by rules, and a line without CBO is billed nowhere.
TEST_F(ResumoBpa, EachLineReachesTheBulletinItsKindNames) {
  for (int unidade : {11, 12, 13, 21, 22}) {
    SCOPED_TRACE("unidade " + std::to_string(unidade));
    auto c = b_->Abre("1");
    struct Linha {
      std::string tipo, codigo, cbo, tp, cns, registro;
    };
    std::vector<Linha> linhas;
    std::set<std::string> consolidadas, individuais;
    c->Run([&] {
      dm().AbreUnidadeAtual(unidade);
      using extracao::FonteLista;
      for (FonteLista f : {FonteLista::FA, FonteLista::FAProducao, FonteLista::PROD, FonteLista::SADT, FonteLista::VISA}) {
        data::TClientDataSet lista("cdsTeste");
        dm().AbreConsulta(lista, extracao::ListaProducao(f, {}),
                          {{"CD_UNIDADE", data::Variant(unidade)},
                           {"DATA1", data::Variant(Date::FromYMD(2024, 3, 1))},
                           {"DATA2", data::Variant(Date::FromYMD(2024, 3, 31))}});
        for (lista.First(); !lista.Eof(); lista.Next())
          linhas.push_back({lista.FieldByName("TIPO").AsString(), lista.FieldByName("CD_BPA").AsString(),
                            lista.FieldByName("CD_CBO").AsString(), lista.FieldByName("FLG_BPA").AsString(),
                            lista.FieldByName("CNS").AsString(), lista.FieldByName("FLG_BPA_ORIGINAL").AsString()});
      }
      const std::string u = std::to_string(unidade);
      BPA_Preparar_Orvalune(u, "03", "2024");
      BPA_Faturar_FA(u, "01/03/2024", "31/03/2024", "03", "2024");
      BPA_Faturar_SADT(u, "01/03/2024", "31/03/2024", "03", "2024");
      BPA_Faturar_OUTROS(u, "01/03/2024", "31/03/2024", "03", "2024");
      BPA_Faturar_Vigilancia(u, "01/03/2024", "31/03/2024", "03", "2024");
      data::TClientDataSet& s = dmOvlu().cdsBPA_Salvar;
      for (s.First(); !s.Eof(); s.Next())
        (s.FieldByName("TIPO_BPA").AsString() == "C" ? consolidadas : individuais)
            .insert(s.FieldByName("CD_PROCED").AsString() + "|" + s.FieldByName("CD_CBO").AsString());
    });
    ASSERT_FALSE(linhas.empty());
    // A code has one kind in every source of a unit but surveillance, so a kind's key never appears in
    // the other bulletin; a surveillance line without kind shares its key with the sheets' lines.
    std::set<std::string> c_fora_visa;
    for (const Linha& l : linhas)
      if (l.tipo != "VISA" && l.tp == "C") c_fora_visa.insert(l.codigo + "|" + l.cbo);
    for (const Linha& l : linhas) {
      const std::string chave = l.codigo + "|" + l.cbo;
      const bool visa = l.tipo == "VISA";
      const bool faturavel = !l.cbo.empty() && !l.codigo.empty();
      const bool em_c = consolidadas.count(chave) > 0, em_i = individuais.count(chave) > 0;
      SCOPED_TRACE(l.tipo + " " + chave + " TP " + l.tp);
      if (l.tp == "C" || (visa && l.tp == "I")) {
        if (faturavel && l.registro != "02" && l.registro != "03") {
          EXPECT_TRUE(em_c);
        }
        EXPECT_FALSE(em_i);
      } else if (l.tp == "I") {
        if (faturavel && !l.cns.empty()) {
          EXPECT_TRUE(em_i);
        }
        EXPECT_FALSE(em_c);
      } else {
        // Surveillance bills every line of a consolidated register whatever its rules; a sheet line the
        // RAAS takes shows no kind and may share its key with a consolidated line of another sheet.
        const bool registro_c =
            l.registro == "01" || l.registro == "BB" || l.registro == "CC" || l.registro == "DD";
        if (visa && faturavel && registro_c) {
          EXPECT_TRUE(em_c);
        } else if (!c_fora_visa.count(chave)) {
          EXPECT_FALSE(em_c);
        }
        EXPECT_FALSE(em_i);
      }
    }
  }
}

// The rows the four passes leave for each unit of tests/model/producao.sql, worked by hand from it:
// TIPO|CD_PROCED|CD_CBO|IDADE|QTD|NAUT; NAUT names the billed unit, not the session's (11). The RCC line
// of psychosocial sheet 421 goes to the RAAS alone; surveillance of CC9 (rule 0099 alone) is consolidated.
TEST_F(ResumoBpa, RowsOfEachUnitAfterThePasses) {
  const std::string A = "|225125|";
  const struct {
    int unidade;
    Lista linhas;
  } casos[] = {
      {11,
       {"C|CC9" + A + "000|1|",  "C|R01" + A + "000|1|",  "C|R01" + A + "030|6|",  "C|R01" + A + "042|9|",
        "C|R01" + A + "043|1|",  "C|R01" + A + "044|3|",  "C|R01" + A + "046|6|",  "C|R01" + A + "049|1|",
        "I|BB1" + A + "030|1|105-11", "I|BB1" + A + "030|1|205-11", "I|BB1" + A + "030|1|305-11",
        "I|R02" + A + "030|1|102-11", "I|R02" + A + "030|1|202-11", "I|R02" + A + "030|1|302-11",
        "I|R02" + A + "047|1|512-11", "I|R02" + A + "047|1|513-11", "I|R02" + A + "047|1|611-11",
        "I|R02" + A + "047|1|611-11", "I|R02" + A + "047|2|411-11", "I|R02" + A + "048|1|412-11",
        "I|R02" + A + "048|1|514-11", "I|R02" + A + "048|1|612-11"}},
      // The priority unit bills BB, BB1 and BB12 individual only.
      {12,
       {"I|BB" + A + "030|1|104-12",   "I|BB" + A + "030|1|204-12",   "I|BB" + A + "030|1|304-12",
        "I|BB" + A + "050|1|516-12",   "I|BB1" + A + "030|1|107-12",  "I|BB1" + A + "030|1|207-12",
        "I|BB1" + A + "030|1|307-12",  "I|BB12" + A + "030|1|108-12", "I|BB12" + A + "030|1|208-12",
        "I|BB12" + A + "030|1|308-12", "I|R02" + A + "000|1|517-12"}},
      {13,
       {"C|BB" + A + "000|3|", "C|BB1" + A + "000|3|", "C|BB112" + A + "000|3|", "C|R01" + A + "060|3|",
        "I|R02" + A + "060|1|443-13"}},
  };
  auto c = b_->Abre("1");
  for (const auto& k : casos) {
    Lista linhas;
    c->Run([&] {
      dm().AbreUnidadeAtual(11);
      const std::string u = std::to_string(k.unidade);
      BPA_Preparar_Orvalune(u, "03", "2024");
      BPA_Faturar_FA(u, "01/03/2024", "31/03/2024", "03", "2024");
      BPA_Faturar_SADT(u, "01/03/2024", "31/03/2024", "03", "2024");
      BPA_Faturar_OUTROS(u, "01/03/2024", "31/03/2024", "03", "2024");
      BPA_Faturar_Vigilancia(u, "01/03/2024", "31/03/2024", "03", "2024");
      data::TClientDataSet& s = dmOvlu().cdsBPA_Salvar;
      for (s.First(); !s.Eof(); s.Next()) {
        std::string l;
        for (const char* n : {"TIPO_BPA", "CD_PROCED", "CD_CBO", "IDADE", "QTD", "NAUT"})
          l += (l.empty() ? "" : "|") + s.FieldByName(n).AsString();
        linhas.push_back(l);
      }
    });
    Lista esperadas = k.linhas;
    std::sort(linhas.begin(), linhas.end());
    std::sort(esperadas.begin(), esperadas.end());
    EXPECT_EQ(linhas, esperadas) << "unidade " << k.unidade;
  }
}

// The five sources at unit 21: a sheet without procedures is one line; an entry on a sheet is "FA*"
// only, with the sheet's number; a code without register is "X" in "PROD" and "VISA" and empty
// elsewhere; rule 0004 gives surveillance no kind.
TEST_F(ResumoBpa, SourcesAndKinds) {
  auto c = Sessao(21);
  std::string competencia;
  NoForm(*c, [&](TfrmResumo_BPA& f) { competencia = f.edCompetencia->Text(); });
  const Date hoje = Date::Today();
  EXPECT_EQ(competencia, (hoje.Month() < 10 ? "0" : "") + std::to_string(hoje.Month()) + "/" +
                             std::to_string(hoje.Year()));
  Pesquisa(*c, {});
  EXPECT_EQ(Linhas(*c), (Lista{
                            "FA*|2104|T0N|01|C",
                            "FA|2101|T01|01|C",
                            "FA|2101|T0N|01|C",
                            "FA|2102|T04|CC|C",
                            "FA|2102|T99||",
                            "FA|2103|||",
                            "FA|2104|T01|01|C",
                            "PROD|2301|T0N|01|C",
                            "PROD|2302|T99||X",
                            "SADT|2201|T0N|01|C",
                            "VISA|2401|T0N|01|C",
                            "VISA|2402|T99||X",
                            "VISA|2403|T04|CC|",
                        }));
  EXPECT_TRUE(MensagensDaSessao(*c).empty());
  // The sheet without procedures keeps the plain colours where a procedure would be checked.
  std::vector<std::pair<std::string, int>> cores;
  NoForm(*c, [&](TfrmResumo_BPA& f) {
    ASSERT_TRUE(f.cdsLista.Locate("CODIGO", data::Variant(2103)));
    for (const char* campo : {"SEXO", "IDADE", "CNS", "CD_CID", "CD_SERVICO", "CD_CLASS"})
      cores.push_back({campo, CorCelulaProducao(campo, [&](std::string_view n) {
                                const data::TField* x = f.cdsLista.FindField(n);
                                return x && !x->IsNull() ? x->AsString() : std::string();
                              }).fundo});
  });
  for (const auto& [campo, fundo] : cores) {
    EXPECT_NE(fundo, cor::kVermelho) << campo;
    EXPECT_NE(fundo, cor::kAmarelo) << campo;
  }
}

TEST_F(ResumoBpa, SituationsKindsAndFilters) {
  struct Caso {
    const char* nome;
    Filtro filtro;
    Lista linhas;  // TIPO|CODIGO
  };
  const Lista fa_nao = {"FA|2101", "FA|2101", "FA|2102", "FA|2102", "FA|2103"};
  const Caso casos[] = {
      {"a faturar: sheets only, whatever the kind", {"", "", "", "", "", 3, 1}, fa_nao},
      {"faturadas restricts only the sheets", {"", "", "", "", "", 0, 2},
       {"FA*|2104", "FA|2104", "PROD|2301", "PROD|2302", "SADT|2201", "VISA|2401", "VISA|2402", "VISA|2403"}},
      {"BPA-C", {"", "", "", "", "", 2, 3}, {"PROD|2301"}},
      {"BPA-I", {"", "", "", "", "", 2, 4}, {}},
      {"internacoes", {"", "", "", "T01", "", 1, 0}, {"FA|2101", "FA|2104"}},
      {"vigilancia by procedure", {"", "", "", "T99", "", 4, 0}, {"VISA|2402"}},
      {"codigo", {"", "", "", "", "2104", 0, 0}, {"FA*|2104", "FA|2104"}},
      {"paciente leaves surveillance alone", {"", "7006", "", "", "", 0, 0},
       {"FA|2103", "VISA|2401", "VISA|2402", "VISA|2403"}},
      {"profissional leaves surveillance alone", {"M1", "", "", "", "", 4, 0}, {"VISA|2401", "VISA|2402", "VISA|2403"}},
      {"an apostrophe is a value", {"O'B", "", "22'5", "", "", 0, 0}, {}},
      {"cbo", {"", "", "223505", "", "2201", 0, 0}, {"SADT|2201"}},
  };
  auto c = Sessao(21);
  for (const Caso& k : casos) {
    SCOPED_TRACE(k.nome);
    Pesquisa(*c, k.filtro);
    EXPECT_EQ(Linhas(*c, "TIPO|CODIGO"), k.linhas);
  }
  EXPECT_TRUE(MensagensDaSessao(*c).empty()) << ::testing::PrintToString(MensagensDaSessao(*c));
}

TEST_F(ResumoBpa, CompetenceMessagesAndPositionKept) {
  auto c = Sessao(21);
  Filtro sem;
  sem.competencia = "";
  Pesquisa(*c, sem);
  Filtro desconhecida;
  desconhecida.competencia = "05/2031";
  Pesquisa(*c, desconhecida);
  EXPECT_EQ(MensagensDaSessao(*c),
            (Lista{"Informe uma competência para pesquisa!",
                   "Competência não encontrada. Verifique no menu Ambulatorial-SUS&gt;Competências!"}));
  Pesquisa(*c, {});
  std::string antes, depois;
  NoForm(*c, [&](TfrmResumo_BPA& f) {
    f.cdsLista.First();
    f.cdsLista.Next();
    f.cdsLista.Next();
    antes = f.lblRegistro->Caption();
  });
  Clica(*c, "btnPesquisa");
  NoForm(*c, [&](TfrmResumo_BPA& f) { depois = f.lblRegistro->Caption(); });
  EXPECT_EQ(antes, "3/13");
  EXPECT_EQ(depois, "3/13");
  // Without a launch form registered, "Lançar/Conferir" does nothing.
  Clica(*c, "btnLancar");
  NoForm(*c, [&](TfrmResumo_BPA& f) { depois = f.lblRegistro->Caption(); });
  EXPECT_EQ(depois, "3/13");
}

std::string UltimoPdf(TestClient& c, const std::set<std::string>& vistos) {
  for (const auto& e : std::filesystem::directory_iterator(c.session().CacheDir()))
    if (e.path().extension() == ".pdf" && !vistos.count(e.path().string())) return e.path().string();
  return "";
}

TEST_F(ResumoBpa, ListAndMirrorPrint) {
  if (!report::test::HaveTool("pdftotext")) GTEST_SKIP() << "pdftotext is missing";
  auto c = Sessao(21);
  Pesquisa(*c, {"", "", "", "", "", 4, 0});
  Lista filtro;
  NoForm(*c, [&](TfrmResumo_BPA& f) { filtro = f.LinhasFiltro(); });
  EXPECT_EQ(filtro, (Lista{"Competência = 03/2024", "Tipo de Atendimento = Vigilância"}));
  Clica(*c, "btnLista");
  std::set<std::string> vistos;
  const std::string lista = UltimoPdf(*c, vistos);
  ASSERT_FALSE(lista.empty());
  const std::string texto = report::test::PdfText(lista);

  for (const char* parte : {"Orvalune Ambulatorial", "Competência = 03/2024", "Tipo de Atendimento = Vigilância",
                            "VISITA REGRA 4", "Quantidade:", "Emitido em "})
    EXPECT_NE(texto.find(parte), std::string::npos) << parte << "\n" << texto;
  EXPECT_TRUE(std::regex_search(texto, std::regex("Quantidade:\\s+3\\b"))) << texto;

  // The mirror of the sheet 2101's line of T0N under the sheet's title, from a session of its own (the
  // preview of the list holds the first).
  c = Sessao(21);
  Pesquisa(*c, {"", "", "", "T0N", "2101", 0, 0});
  Clica(*c, "btnEspelho");
  const std::string espelho = UltimoPdf(*c, vistos);
  ASSERT_FALSE(espelho.empty()) << ::testing::PrintToString(MensagensDaSessao(*c));
  const std::string t = report::test::PdfText(espelho);
  EXPECT_NE(t.find("FICHA DE ATENDIMENTO"), std::string::npos) << t;
  EXPECT_NE(t.find("2101"), std::string::npos) << t;
  EXPECT_TRUE(std::regex_search(t, std::regex("Quantidade:\\s+1\\b"))) << t;
}

}  // namespace
}  // namespace orv

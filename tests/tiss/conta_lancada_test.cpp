// An admission account whose launches are typed in the insurer account form for five kinds of professional
// and saved, then billed by the real TISS run on a fresh embedded database: the form's fee split is the
// guides', with a fees pass (4.01.00) and without one (3.02.00), each message schema-checked.
#include <gtest/gtest.h>
#include <pugixml.hpp>

#include <filesystem>
#include <map>

#include "billing/u_dm_ovlu.h"
#include "insurer/f_fatura_convenio.h"
#include "platform/web/controls.h"
#include "tests/insurer/abre_conta_teste.h"
#include "tests/support/temp_dir.h"
#include "tests/tables/sessao_tabelas.h"
#include "tests/tiss/guia_teste.h"
#include "tiss/u_gerador_tiss.h"
#include "tiss/u_lista_contas_tiss.h"

namespace orv {
namespace {

namespace fs = std::filesystem;
using data::TClientDataSet;
using test::BancosTabelas;
using test::Clica;
using test::MensagensDaSessao;
using test::UltimaMensagemDaSessao;
using web::test::TestClient;
using Lista = std::vector<std::string>;

// Insurer 1 prices nothing by coefficient, so each procedure's unit value is its VALOR. Professionals at
// insurer 1: L1 no row, L2 flag 'N', L3 a row without flag, L4 'S'. Admission 1 (10 to 13/03/2025) with
// account 601 and one launch without professional, 160.00, as an import stores it (the form refuses a
// typed procedure without professional).
const char* const kDadosContaLancadaTest[] = {
    "INSERT INTO CADUNI (CD_UNIDADE, NOMEFANTASIA, RAZAOSOCIAL, CGC, CNES, CD_MUNICIPIO) VALUES "
    "(1, 'HOSPITAL DEMO', 'HOSPITAL SÃO JOSÉ DE DEMONSTRAÇÃO LTDA.', '12.345.678/0001-90', 234567, '3106200')",
    "UPDATE OR INSERT INTO USUARIOS (CODIGO, NOME) VALUES (1, 'ADMIN') MATCHING (CODIGO)",
    "INSERT INTO TISS_TABELA (CD_TISS_TABELA, DE_TISS_TABELA) VALUES ('22', 'TUSS')",
    "INSERT INTO TABELAS (CD_TABELA, DE_TABELA, CD_TISS_TABELA) VALUES ('TUSS', 'TUSS', '22')",
    "INSERT INTO TISS_MOTIVO_SAIDA (CD_TISS_MOTIVO_SAIDA, DE_TISS_MOTIVO_SAIDA) VALUES ('12', 'ALTA MELHORADO')",
    "INSERT INTO CID (CD_CID, DESCRICAO, SEXO, FLG_ATIVO) VALUES ('K35.8', 'APENDICITE', 'A', 'S')",
    "INSERT INTO CONVENIOS (CD_CONVENIO, NOME, TIPO_CIH, REGISTRO_ANS, CD_HOSP_CONVENIO, CD_CONVENIO_TISS, "
    "CD_TAB_PROF, CD_TAB_HOSP, CD_TAB_SADT) VALUES (1, 'PLANO A', '1', '345678', '4567', '12', 'TUSS', 'TUSS', 'TUSS')",
    "INSERT INTO CADSOCIAL (NMATRICULA, NOME, CD_NACIONALIDADE, CD_CONVENIO, NCARTAO, CONV_CARTEIRA) "
    "VALUES (1, 'JOÃO DA SILVA', 10, 1, '898001234567', '0012345678901')",
    "INSERT INTO ESPECIALIDADES (CD_ESPEC, CD_CBO) VALUES ('E1', '225225')",
    "INSERT INTO CADMEDICO (CD_MEDICO, NOME, CPF, TIPCODIGO, NUMEROCR, UFCR, CARGO) "
    "VALUES ('L1', 'DR. SEM LINHA', '123.456.789-09', 'CRM', '1001', 'MG', 'E1')",
    "INSERT INTO CADMEDICO (CD_MEDICO, NOME, CPF, TIPCODIGO, NUMEROCR, UFCR, CARGO) "
    "VALUES ('L2', 'DRA. BANDEIRA NÃO', '111.222.333-96', 'CRM', '1002', 'MG', 'E1')",
    "INSERT INTO CADMEDICO (CD_MEDICO, NOME, CPF, TIPCODIGO, NUMEROCR, UFCR, CARGO) "
    "VALUES ('L3', 'DR. SEM BANDEIRA', '222.333.444-05', 'CRM', '1003', 'MG', 'E1')",
    "INSERT INTO CADMEDICO (CD_MEDICO, NOME, CPF, TIPCODIGO, NUMEROCR, UFCR, CARGO) "
    "VALUES ('L4', 'DRA. HONORÁRIO', '333.444.555-06', 'CRM', '1004', 'MG', 'E1')",
    "INSERT INTO MEDICO_CONVENIO (CD_MEDICO, CD_CONVENIO, FLG_HONORARIO) VALUES ('L2', 1, 'N')",
    "INSERT INTO MEDICO_CONVENIO (CD_MEDICO, CD_CONVENIO, FLG_HONORARIO) VALUES ('L3', 1, NULL)",
    "INSERT INTO MEDICO_CONVENIO (CD_MEDICO, CD_CONVENIO, FLG_HONORARIO, CD_PROF_CONVENIO) VALUES ('L4', 1, 'S', '45123')",
    "INSERT INTO PROCEDIMENTO (ID_PROCED, CD_TABELA, CD_PROCED, DE_PROCED, VALOR) "
    "VALUES (1, 'TUSS', '31009050', 'APENDICECTOMIA', 650)",
    "INSERT INTO PROCEDIMENTO (ID_PROCED, CD_TABELA, CD_PROCED, DE_PROCED, VALOR) "
    "VALUES (2, 'TUSS', '31009051', 'AUXÍLIO EM CIRURGIA', 150)",
    "INSERT INTO PROCEDIMENTO (ID_PROCED, CD_TABELA, CD_PROCED, DE_PROCED, VALOR) "
    "VALUES (3, 'TUSS', '10102019', 'VISITA HOSPITALAR', 40)",
    "INSERT INTO PROCEDIMENTO (ID_PROCED, CD_TABELA, CD_PROCED, DE_PROCED, VALOR) "
    "VALUES (4, 'TUSS', '31009052', 'ANESTESIA', 200)",
    "INSERT INTO PROCEDIMENTO (ID_PROCED, CD_TABELA, CD_PROCED, DE_PROCED, VALOR) "
    "VALUES (5, 'TUSS', '40301010', 'HEMOGRAMA COMPLETO', 160)",
    "INSERT INTO INTERNACAO (ID_INTERNACAO, CD_UNIDADE, CD_INTERNACAO, NMATRICULA, CD_CONVENIO, DT_INTERNA, "
    "HR_INTERNA, DT_SAIDA, HR_SAIDA, CD_MEDICO_SOLIC) "
    "VALUES (1, 1, 501, 1, 1, '2025-03-10', '08:30:00', '2025-03-13', '11:00:00', 'L1')",
    "INSERT INTO CONTAS (CD_CONTA, CD_UNIDADE, CD_CONVENIO, NMATRICULA, ID_INTERNACAO, DT_CONTA, CD_GUIA_SOLICITACAO, "
    "DT_AUTORIZACAO, SENHA_AUTORIZACAO) VALUES (601, 1, 1, 1, 1, '2025-03-13', 'G601', '2025-03-09', 'S601')",
    "INSERT INTO CONTAS_LANCTOS (CD_CONTA, CD_ITEM, DATA, ID_PROCED, CD_TISS_TABELA, QTD_REAL, VALOR_UNIT, VALOR_TOTAL) "
    "VALUES (601, 101, '2025-03-11', 5, '22', 1, 160, 160)",
};

// One embedded database serves the whole suite, while each test gets its own output folder. The
// account has to be saved through the form before Gera is called, because the seeded row 601 has
// no APRESENTACAO and Gera filters on 03/2025.
class ContaLancada : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    b_ = new BancosTabelas();
    // Statements run in array order, and a row comes after the rows whose keys it names:
    // professionals before their MEDICO_CONVENIO rows, the admission before its account, the
    // account before its launch. Keep that order when adding data.
    for (const char* sql : kDadosContaLancadaTest) b_->Executa(sql);
  }
  static void TearDownTestSuite() {
    delete b_;
    b_ = nullptr;
  }
  // Reads the totals the open form holds in memory, not those stored in CONTAS. They come through
  // AsString without padding, "1000", whereas the SQL check after saving sees "1000.00".
  static Lista Totais(TestClient& c) {
    Lista r;
    // dmOvlu() takes no session argument, so it is reached from inside the client's Run. The list
    // is returned right after, which relies on Run having finished the lambda.
    c.Run([&] {
      for (const char* t : {"TOTAL_PROCEDIMENTO", "TOTAL_HONORARIO", "TOTAL_GERAL"})
        r.push_back(dmOvlu().cdsConta.FieldByName(t).AsString());
    });
    return r;
  }
  // The run of insurer 1's unsent accounts of 03/2025 in `v`, in a session of its own.
  TResultadoTiss Gera(const TVersaoTiss& v) {
    // Both versions write to the same folder, so the earlier run's files go first. Paths returned
    // by one call are therefore good only until the next call: read them with Le before running
    // Gera again.
    for (const auto& e : fs::directory_iterator(pasta_.path())) fs::remove(e.path());
    auto c = b_->Abre("1", [] { return std::make_unique<test::TfrmAbreContaTeste>(); });
    TResultadoTiss r;
    c->Run([&] {
      dm().AbreUnidadeAtual(1);
      // Puts the account back among the unsent ones, so a second call in the same test can bill it
      // again in another version.
      b_->Executa("UPDATE CONTAS SET LOTE_ENVIO_TISS = NULL, LOTE_ENVIO_TISS_DATA = NULL");
      TFiltroContasTiss f;
      f.unidade = 1;
      f.convenio = 1;
      // Matches the APRESENTACAO that the test sets in the form before saving; change both
      // together, or the run selects no account.
      f.apresentacao = "03/2025";
      r = test::GeraTissTeste(v, f, pasta_.path(), "3106200");
    });
    return r;
  }
  // The file of the pass kind, or empty.
  static fs::path Arquivo(const TVersaoTiss& v, const TResultadoTiss& r, TTipoPasso tipo) {
    // A file does not say which pass wrote it, so the pass is recognised by its suffix in the file
    // name. The first match wins, which is enough for the single account billed here.
    for (const TPassoTiss& p : v.passos)
      if (p.tipo == tipo)
        for (const TLoteTiss& l : r.lotes)
          for (const fs::path& a : l.arquivos) {
            const std::string nome = a.filename().string();
            const size_t i = nome.find(p.sufixo);
            // Without total_no_nome the name must end exactly in the suffix plus ".XML"; with it,
            // more text may follow the suffix. For a suffix "_A", "X_A.XML" matches either way,
            // but "X_A_2.XML" matches only with total_no_nome.
            if (i != std::string::npos && (v.total_no_nome || nome.substr(i) == p.sufixo + ".XML")) return a;
          }
    // An empty path means the run wrote no file for that pass; Le reports it as a failure.
    return {};
  }

  // Static because the suite-level set-up and tear-down, which create and delete it, are static
  // too.
  static BancosTabelas* b_;
  test::TempDir pasta_;
};
BancosTabelas* ContaLancada::b_ = nullptr;

// Follows a slash-separated path of child elements down from the node.
// "valorTotal/valorProcedimentos" looks up ans:valorTotal, then ans:valorProcedimentos inside it,
// and stops early when a step is missing.
std::string EmContaLancadaTest(pugi::xml_node no, const std::string& caminho) {
  for (size_t inicio = 0; no && inicio <= caminho.size();) {
    // The last step has no slash after it, so find gives npos. Clamping to the length makes inicio
    // end up past the path and stops the loop; npos + 1 would wrap to 0 and start the path over.
    const size_t fim = std::min(caminho.find('/', inicio), caminho.size());
    // pugixml compares the name as written, prefix included, so the values are found only under
    // "ans:", unlike the guide search in Le, which ignores prefixes.
    no = no.child(("ans:" + caminho.substr(inicio, fim - inicio)).c_str());
    inicio = fim + 1;
  }
  // "-" tells a missing element from one that is present but empty, which gives "".
  return no ? no.text().get() : "-";
}

// The guides of `elemento` of a validated message: their lines' values and the element `total`.
struct GuiasLidas {
  // Lines of all guides in one flat list, guide after guide; totais has one entry per guide, so
  // its size also checks how many guides there are.
  Lista linhas;
  Lista totais;
};
// Checks the file against the schema, then collects the values. It uses EXPECT because a fatal
// ASSERT cannot be used in a function that returns a value; a schema failure is reported and
// reading still goes on.
GuiasLidas Le(const TVersaoTiss& v, const fs::path& arquivo, const char* elemento, const char* linha,
              const char* total) {
  GuiasLidas g;
  EXPECT_FALSE(arquivo.empty()) << elemento;
  if (arquivo.empty()) return g;
  std::string saida;
  EXPECT_TRUE(test::ValidaXmllintTeste(v, arquivo, saida)) << arquivo.filename() << "\n" << saida;
  pugi::xml_document doc;
  EXPECT_TRUE(doc.load_file(arquivo.c_str()));
  for (pugi::xpath_node n : doc.select_nodes(("//*[local-name()='" + std::string(elemento) + "']").c_str())) {
    // The leading dot keeps the search inside the current guide. A plain "//" would search the
    // whole document and repeat every line for each guide.
    for (pugi::xpath_node l : n.node().select_nodes((".//*[local-name()='" + std::string(linha) + "']").c_str()))
      g.linhas.push_back(EmContaLancadaTest(l.node(), "valorTotal"));
    g.totais.push_back(EmContaLancadaTest(n.node(), total));
  }
  return g;
}

TEST_F(ContaLancada, FiveProfessionalsTypedInTheFormAreSplitAsTheGuidesBillThem) {
  auto c = b_->Abre("1", [] { return std::make_unique<test::TfrmAbreContaTeste>(); });
  c->Run([] { dm().AbreUnidadeAtual(1); });
  Clica(*c, "btnAbre", {{"edConta", "601"}});
  ASSERT_TRUE(c->WaitFor([&] { return c->Has("dbgContaLan"); }));
  // 650 no row, 150 'N', 40 no flag, 200 'S'.
  const std::pair<int, const char*> linhas[] = {{1, "L1"}, {2, "L2"}, {3, "L3"}, {4, "L4"}};
  for (const auto& [procedimento, medico] : linhas) {
    SCOPED_TRACE(medico);
    // Insert starts a new launch in the grid; the Up key sent after the fields are set moves off
    // it.
    c->Send(c->Id("dbgContaLan"), "key", std::to_string(web::kKeyInsert), {}, {{"r", "0"}});
    c->WaitIdle();
    // Only professional, procedure and quantity are set. No price is given, so the amounts checked
    // below have to come from the VALOR of each procedure.
    c->Run([&] {
      TClientDataSet& ds = frmLancar_Conta().cdsContaLan;
      ds.FieldByName("CD_MEDICO").SetAsString(medico);
      ds.FieldByName("ID_PROCED").SetAsInteger(procedimento);
      ds.FieldByName("QTD_REAL").SetAsString("1");
    });
    c->Send(c->Id("dbgContaLan"), "key", std::to_string(web::kKeyUp), {}, {{"r", "0"}});
    c->WaitIdle();
    // Checked after each launch, so a refusal is reported under the professional who caused it.
    EXPECT_TRUE(MensagensDaSessao(*c).empty()) << UltimaMensagemDaSessao(*c);
  }
  // Procedures are 650 + 150 + 40 typed plus the 160 seeded, 1000; fees are the 200 of L4. No row,
  // 'N' and a null flag all count as procedure, and only 'S' as fee.
  EXPECT_EQ(Totais(*c), (Lista{"1000", "200", "1200"})) << UltimaMensagemDaSessao(*c);
  c->Run([] {
    TClientDataSet& conta = dmOvlu().cdsConta;
    for (const auto& [campo, valor] : std::initializer_list<std::pair<const char*, const char*>>{
             {"APRESENTACAO", "03/2025"}, {"CD_REGIME_INTER", "1"}, {"CD_TISS_TIPO_SAIDA", "5"},
             {"CD_TISS_MOTIVO_SAIDA", "12"}, {"CD_CARATER_INTERNA_TISS", "U"}, {"CD_TIPO_INTER", "1"},
             {"CD_CID1", "K35.8"}})
      conta.FieldByName(campo).SetAsString(valor);
  });
  Clica(*c, "btnSalvar");
  // The grid leaving the screen is the sign that saving finished; the database is read only after
  // that.
  ASSERT_TRUE(c->WaitFor([&] { return !c->Has("dbgContaLan"); })) << UltimaMensagemDaSessao(*c);
  EXPECT_EQ(UltimaMensagemDaSessao(*c), "Conta  601  salva com sucesso!");
  EXPECT_EQ(b_->Linhas("SELECT TOTAL_PROCEDIMENTO || '|' || TOTAL_HONORARIO || '|' || TOTAL_GERAL FROM CONTAS "
                       "WHERE CD_CONTA = 601"),
            Lista{"1000.00|200.00|1200.00"});

  // With a fees pass the summary leaves the 'S' launch to the fees guide; without one it bills all five.
  {
    const TVersaoTiss& v = *VersaoTissPorTexto("4.01.00");
    const TResultadoTiss r = Gera(v);
    std::string recusas;
    // Refusals are joined into one text so that a failed comparison prints each element and its
    // reason.
    for (const TProblemaTiss& p : r.recusas) recusas += p.elemento + ": " + p.motivo + "\n";
    ASSERT_EQ(recusas, "");
    const GuiasLidas resumo = Le(v, Arquivo(v, r, TTipoPasso::Internacao), "guiaResumoInternacao",
                                 "procedimentoExecutado", "valorTotal/valorProcedimentos");
    // The 200.00 of L4 is absent, and the seeded launch, item 101, comes after the typed ones. The
    // total equals the form's TOTAL_PROCEDIMENTO.
    EXPECT_EQ(resumo.linhas, (Lista{"650.00", "150.00", "40.00", "160.00"}));
    EXPECT_EQ(resumo.totais, Lista{"1000.00"});
    const GuiasLidas honorarios = Le(v, Arquivo(v, r, TTipoPasso::Honorarios), "guiaHonorarios",
                                     "procedimentoRealizado", "valorTotalHonorarios");
    EXPECT_EQ(honorarios.linhas, Lista{"200.00"});
    // The fees guide carries what the form showed as TOTAL_HONORARIO, so the two guides add up to
    // 1200.
    EXPECT_EQ(honorarios.totais, Lista{"200.00"});
  }
  {
    const TVersaoTiss& v = *VersaoTissPorTexto("3.02.00");
    const TResultadoTiss r = Gera(v);
    std::string recusas;
    for (const TProblemaTiss& p : r.recusas) recusas += p.elemento + ": " + p.motivo + "\n";
    ASSERT_EQ(recusas, "");
    const GuiasLidas resumo = Le(v, Arquivo(v, r, TTipoPasso::Internacao), "guiaResumoInternacao",
                                 "procedimentoExecutado", "valorTotal/valorProcedimentos");
    // The 200.00 returns to its place among the typed launches, and the summary total becomes the
    // form's TOTAL_GERAL.
    EXPECT_EQ(resumo.linhas, (Lista{"650.00", "150.00", "40.00", "200.00", "160.00"}));
    EXPECT_EQ(resumo.totais, Lista{"1200.00"});
  }
  // Billing the fee inside the summary must not alter the account: the stored split is still 1000
  // and 200 after both runs.
  EXPECT_EQ(b_->Linhas("SELECT TOTAL_PROCEDIMENTO || '|' || TOTAL_HONORARIO FROM CONTAS WHERE CD_CONTA = 601"),
            Lista{"1000.00|200.00"});
}

}  // namespace
}  // namespace orv

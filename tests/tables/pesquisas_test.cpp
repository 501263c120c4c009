// The procedure, professional, admission, account and specialty lookups driven through the session protocol
// from a host form that sets each dialog's caller fields, shows it and writes what it read after OK.
#include <gtest/gtest.h>

#include "billing/u_dm_ovlu.h"
#include "platform/web/controls.h"
#include "shell/u_sessao.h"
#include "tables/f_especialidade_profissional.h"
#include "tables/f_pesq_conta_convenio.h"
#include "tables/f_pesq_espec_prof.h"
#include "tables/f_pesq_internacao.h"
#include "tables/f_pesq_procedimento_geral.h"
#include "tables/f_pesq_procedimento_sus.h"
#include "tables/f_pesq_profissional.h"
#include "tests/tables/sessao_tabelas.h"

namespace orv {
namespace {

using test::BancosTabelas;
using test::Clica;
using test::MensagensDaSessao;
using web::test::TestClient;

// A caller form has one button per lookup; each handler copies the typed fields into the dialog,
// shows it modally and writes the result to a label. The fixture holds one set of databases for
// the whole suite, seeded once, and opens a session for each scenario. Tests then work the
// dialog's controls and compare its dataset, its control properties, the session's messages and
// finally the caller's label. Because the databases are shared, preferences stored by one test are
// still there for the next one with the same user, which is why some tests use users of their own.
struct TfrmChamadorDados {
  // Held in a base class listed before web::Form, the dataset is built before the form and
  // destroyed after it, so controls bound to it never outlive it.
  data::TClientDataSet cdsMedEsp{"cdsMedEsp"};
};

// Each button shows one lookup with the caller fields typed in edCampo1 and edCampo2; lblResultado gets
// the modal result and, after OK, the columns a caller reads.
class TfrmChamador : public TfrmChamadorDados, public web::Form {
 public:
  TfrmChamador() : Form("frmChamador") {
    SetCaption("Chamador");
    auto* ed1 = Add<web::Edit>("edCampo1");
    auto* ed2 = Add<web::Edit>("edCampo2");
    auto* ed3 = Add<web::Edit>("edCampo3");
    lblResultado = Add<web::Label>("lblResultado");
    cdsMedEsp.AddField("CD_ESPEC", data::FieldType::String, 3);
    cdsMedEsp.AddField("ESPECIFICACAO", data::FieldType::String, 40);
    cdsMedEsp.AddField("CD_CBO", data::FieldType::String, 6);
    cdsMedEsp.CreateDataSet();
    cdsMedEsp.AppendRecord({"001", "CLINICA MEDICA", "225125"});
    cdsMedEsp.AppendRecord({"002", "PEDIATRIA", "225124"});
    // AppendRecord leaves the cursor on the last row. Going back to the first makes the specialty
    // picker start on 001, so one step down reaches 002.
    cdsMedEsp.First();
    // The lambdas copy the edit pointers. Capturing by reference would leave them pointing at
    // constructor locals that are gone by the time a button is clicked.
    Botao("btnGeral", [=] {
      auto& f = frmPesq_Procedimento_Geral();
      f.vTabela = ed1->Text();
      f.vModalidade = ed2->Text();
      f.vOPM = ed3->Text();
      // The caller fields must be set before this call, since Mostra shows the dialog and returns
      // only when it has closed.
      return Mostra(f, f.cdsLista, {"CD_PROCED", "ID_PROCED"});
    });
    Botao("btnSUS", [=] {
      auto& f = frmPesq_Procedimento_SUS();
      f.vCBO = ed1->Text();
      return Mostra(f, f.cdsPesquisa, {"CD_PROCED"});
    });
    Botao("btnProfissional", [=] {
      auto& f = frmPesq_Profissional();
      return Mostra(f, f.cdsPesquisa, {"CD_MEDICO", "NOME", "FLG_GENERICO"});
    });
    Botao("btnInternacao", [=] {
      auto& f = frmPesq_Internacao();
      f.vModulo = ed1->Text();
      return Mostra(f, f.cdsLista, {"CD_INTERNACAO", "NOME"});
    });
    Botao("btnConta", [=] {
      auto& f = frmPesq_Conta_Convenio();
      return Mostra(f, f.cdsLista, {"CD_CONTA"});
    });
    // This lookup can be confirmed with an empty list, so it does not go through Mostra, which
    // would read a field with no row under it. The "-" stands for a caller that keeps its old
    // value: "1 -".
    Botao("btnEspecProf", [=] {
      auto& f = frmPesq_Espec_Prof();
      f.vProfissional = ed1->Text();
      const int r = f.ShowModal();
      std::string cbo = "-";
      if (r == web::mrOk && !f.cdsPesquisa.IsEmpty()) cbo = f.cdsPesquisa.FieldByName("CD_CBO").AsString();
      return std::to_string(r) + " " + cbo;
    });
    Botao("btnEspecialidade", [this] {
      auto& f = frmEspecialidade_Profissional();
      // The picker works on the caller's own dataset instead of a list of its own. The choice is
      // therefore the row the cursor was left on.
      f.dsLista(&cdsMedEsp);
      const int r = f.ShowModal();
      // CD_ESPEC is read whatever the result, so the label also shows where the cursor stands
      // after a cancel.
      return std::to_string(r) + " " + cdsMedEsp.FieldByName("CD_ESPEC").AsString();
    });
  }
  web::Label* lblResultado;

 private:
  // The name doubles as the caption. `mostra` blocks while the dialog is open and the caption is
  // set after it returns, so during a lookup the label still shows the previous result.
  void Botao(const std::string& nome, std::function<std::string()> mostra) {
    Add<web::Button>(nome, nome)->OnClick = [this, mostra] { lblResultado->SetCaption(mostra()); };
  }
  // `lista` must be the dataset of `f`, because its current row is what OK chose. The fields
  // follow the result after single blanks, for instance "1 502 JOSE SOUZA"; without OK the text is
  // only the number.
  static std::string Mostra(web::Form& f, data::TClientDataSet& lista, const std::vector<std::string>& campos) {
    const int r = f.ShowModal();
    std::string s = std::to_string(r);
    if (r == web::mrOk)
      for (const auto& c : campos) s += " " + lista.FieldByName(c).AsString();
    return s;
  }
};

class Pesquisas : public ::testing::Test {
 protected:
  // This runs once, before the first test of the suite. The tests expect exact lists from these
  // rows, so a new row can change the expected values of several of them.
  static void SetUpTestSuite() {
    b_ = new BancosTabelas();
    // Some rows exist to be left out. Procedure 10 is tied to TUSS code 10101012 through
    // PROCED_AMB, and only OPM 0702050027, not 0702050019, is tied to procedure 0407020021.
    // Admission 503 has no discharge date and so is the open one, 502 is the re-presented one, and
    // 504 belongs to April. Account 902 repeats the patient and date of 900 at unit 2.
    for (const char* sql : {
             "INSERT INTO CADUNI (CD_UNIDADE, NOMEFANTASIA) VALUES (1, 'UNIDADE UM')",
             "INSERT INTO CADUNI (CD_UNIDADE, NOMEFANTASIA) VALUES (2, 'UNIDADE DOIS')",
             "UPDATE OR INSERT INTO USUARIOS (CODIGO, NOME) VALUES (1, 'ADMIN') MATCHING (CODIGO)",
             "INSERT INTO USUARIOS (CODIGO, NOME) VALUES (5, 'ANA')",
             "INSERT INTO USUARIOS (CODIGO, NOME) VALUES (6, 'BETO')",
             "INSERT INTO TABELAS (CD_TABELA, DE_TABELA) VALUES ('AMB92', 'AMB 92')",
             "INSERT INTO TABELAS (CD_TABELA, DE_TABELA) VALUES ('CBHPM', 'CBHPM')",
             "INSERT INTO TABELAS (CD_TABELA, DE_TABELA) VALUES ('TUSS', 'TUSS')",
             "INSERT INTO TABELAS (CD_TABELA, DE_TABELA) VALUES ('UNIFICADA', 'SUS')",
             "INSERT INTO PROCEDIMENTO (ID_PROCED, CD_TABELA, CD_PROCED, DE_PROCED, VALOR) "
             "VALUES (10, 'AMB92', '10010012', 'CONSULTA EM CONSULTORIO', 30)",
             "INSERT INTO PROCEDIMENTO (ID_PROCED, CD_TABELA, CD_PROCED, DE_PROCED, VALOR) "
             "VALUES (11, 'AMB92', '31010010', 'APENDICECTOMIA', 300)",
             "INSERT INTO PROCEDIMENTO (ID_PROCED, CD_TABELA, CD_PROCED, DE_PROCED, VALOR) "
             "VALUES (20, 'TUSS', '10101012', 'CONSULTA EM CONSULTORIO', 40)",
             "INSERT INTO PROCEDIMENTO (ID_PROCED, CD_TABELA, CD_PROCED, DE_PROCED, VALOR) "
             "VALUES (30, 'UNIFICADA', '0301010072', 'CONSULTA MEDICA ATENCAO ESPECIALIZADA', 10)",
             "INSERT INTO PROCEDIMENTO (ID_PROCED, CD_TABELA, CD_PROCED, DE_PROCED, VALOR) "
             "VALUES (31, 'UNIFICADA', '0407020021', 'APENDICECTOMIA', 200)",
             "INSERT INTO PROCEDIMENTO (ID_PROCED, CD_TABELA, CD_PROCED, DE_PROCED, VALOR) "
             "VALUES (32, 'UNIFICADA', '0702050019', 'PROTESE DE QUADRIL', 900)",
             "INSERT INTO PROCEDIMENTO (ID_PROCED, CD_TABELA, CD_PROCED, DE_PROCED, VALOR) "
             "VALUES (33, 'UNIFICADA', '0702050027', 'PLACA DE RECONSTRUCAO', 500)",
             "INSERT INTO PROCED_AMB (ID_PROCED, COD_AMB_TUSS) VALUES (10, '10101012')",
             "INSERT INTO PM (CD_PROCED, CD_MODALIDADE) VALUES ('0301010072', '01')",
             "INSERT INTO PM (CD_PROCED, CD_MODALIDADE) VALUES ('0407020021', '02')",
             "INSERT INTO POPM (CD_PROCED, CD_OPM) VALUES ('0407020021', '0702050027')",
             // SUS outpatient procedures: B has no occupation list, C only another occupation's, the 06 one
             // is left out whatever it allows.
             "INSERT INTO CADPROCED (CD_PROCED, NOME, VLR_TOTA, CD_TABELA) VALUES ('0301010072', 'A CONSULTA', 10, "
             "'UNIFICADA')",
             "INSERT INTO CADPROCED (CD_PROCED, NOME, VLR_TOTA, CD_TABELA) VALUES ('0301010080', 'B SEM CBO', 10, "
             "'UNIFICADA')",
             "INSERT INTO CADPROCED (CD_PROCED, NOME, VLR_TOTA, CD_TABELA) VALUES ('0301010099', 'C OUTRO CBO', 10, "
             "'UNIFICADA')",
             "INSERT INTO CADPROCED (CD_PROCED, NOME, VLR_TOTA, CD_TABELA) VALUES ('0604010010', 'D MEDICAMENTO', 1, "
             "'UNIFICADA')",
             "INSERT INTO CADPROCED (CD_PROCED, NOME, VLR_TOTA, CD_TABELA) VALUES ('0407020021', 'E HOSPITALAR', 1, "
             "'UNIFICADA')",
             "INSERT INTO CADPROCED (CD_PROCED, NOME, VLR_TOTA, CD_TABELA) VALUES ('0301010110', 'F OUTRA TABELA', 1, "
             "'SIA')",
             "INSERT INTO PM (CD_PROCED, CD_MODALIDADE) VALUES ('0301010080', '01')",
             "INSERT INTO PM (CD_PROCED, CD_MODALIDADE) VALUES ('0301010099', '05')",
             "INSERT INTO PM (CD_PROCED, CD_MODALIDADE) VALUES ('0604010010', '06')",
             "INSERT INTO PM (CD_PROCED, CD_MODALIDADE) VALUES ('0301010110', '01')",
             "INSERT INTO PCBO (CD_PROCED, CD_CBO) VALUES ('0301010072', '225125')",
             "INSERT INTO PCBO (CD_PROCED, CD_CBO) VALUES ('0301010099', '223505')",
             "INSERT INTO CADMEDICO (CD_MEDICO, NOME, FLG_ATIVO, TIPCODIGO, NUMEROCR, CNS, FLG_GENERICO) "
             "VALUES ('1', 'ANA LIMA', 'T', 'CRM', '1234', '700000000000001', 'N')",
             "INSERT INTO CADMEDICO (CD_MEDICO, NOME, FLG_ATIVO, TIPCODIGO, NUMEROCR, CNS, FLG_GENERICO) "
             "VALUES ('2', 'BRUNO LIMA', 'F', 'CRM', '5678', '700000000000002', 'N')",
             "INSERT INTO CADMEDICO (CD_MEDICO, NOME, FLG_ATIVO, TIPCODIGO, NUMEROCR, FLG_GENERICO) "
             "VALUES ('3', 'CARLA ROCHA', 'T', 'COREN', '91', 'S')",
             "INSERT INTO TU_CBO (CD_CBO, DE_CBO) VALUES ('225125', 'MEDICO CLINICO')",
             "INSERT INTO TU_CBO (CD_CBO, DE_CBO) VALUES ('225124', 'MEDICO PEDIATRA')",
             "INSERT INTO ESPECIALIDADES (CD_ESPEC, ESPECIFICACAO, CD_CBO) VALUES ('002', 'PEDIATRIA', '225124')",
             "INSERT INTO ESPECIALIDADES (CD_ESPEC, ESPECIFICACAO, CD_CBO) VALUES ('001', 'CLINICA', '225125')",
             "INSERT INTO UNIDADE_PROF_ESPEC (CD_UNIDADE, CD_MEDICO, CD_ESPEC) VALUES (1, '1', '002')",
             "INSERT INTO UNIDADE_PROF_ESPEC (CD_UNIDADE, CD_MEDICO, CD_ESPEC) VALUES (1, '1', '001')",
             "INSERT INTO UNIDADE_PROF_ESPEC (CD_UNIDADE, CD_MEDICO, CD_ESPEC) VALUES (2, '3', '001')",
             "INSERT INTO CADSOCIAL (NMATRICULA, NOME, CD_NACIONALIDADE) VALUES (100, 'MARIA DA SILVA', 10)",
             "INSERT INTO CADSOCIAL (NMATRICULA, NOME, CD_NACIONALIDADE) VALUES (101, 'JOSE SOUZA', 10)",
             "INSERT INTO CADSOCIAL (NMATRICULA, NOME, CD_NACIONALIDADE) VALUES (102, 'MARTA D''AVILA', 10)",
             "INSERT INTO INTERNACAO (ID_INTERNACAO, CD_UNIDADE, CD_INTERNACAO, NMATRICULA, DT_INTERNA, DT_SAIDA, "
             "APRESENTACAO, FLG_REAPRESENTACAO) VALUES (1, 1, 501, 100, '2024-03-01', '2024-03-05', '03/2024', 'N')",
             "INSERT INTO INTERNACAO (ID_INTERNACAO, CD_UNIDADE, CD_INTERNACAO, NMATRICULA, DT_INTERNA, DT_SAIDA, "
             "APRESENTACAO, FLG_REAPRESENTACAO) VALUES (2, 1, 502, 101, '2024-03-02', '2024-03-06', '03/2024', 'S')",
             "INSERT INTO INTERNACAO (ID_INTERNACAO, CD_UNIDADE, CD_INTERNACAO, NMATRICULA, DT_INTERNA, "
             "APRESENTACAO, FLG_REAPRESENTACAO) VALUES (3, 1, 503, 102, '2024-03-05', '03/2024', 'N')",
             "INSERT INTO INTERNACAO (ID_INTERNACAO, CD_UNIDADE, CD_INTERNACAO, NMATRICULA, DT_INTERNA, DT_SAIDA, "
             "APRESENTACAO, FLG_REAPRESENTACAO) VALUES (4, 1, 504, 100, '2024-04-01', '2024-04-03', '04/2024', 'N')",
             "INSERT INTO CONTAS (CD_CONTA, CD_UNIDADE, NMATRICULA, ID_INTERNACAO, DT_CONTA, APRESENTACAO) "
             "VALUES (900, 1, 100, 1, '2024-03-05', '03/2024')",
             "INSERT INTO CONTAS (CD_CONTA, CD_UNIDADE, NMATRICULA, DT_CONTA, APRESENTACAO) "
             "VALUES (901, 1, 101, '2024-03-10', '03/2024')",
             "INSERT INTO CONTAS (CD_CONTA, CD_UNIDADE, NMATRICULA, DT_CONTA, APRESENTACAO) "
             "VALUES (902, 2, 100, '2024-03-05', '03/2024')",
         })
      b_->Executa(sql);
  }
  // Sessions are locals of the tests, so they have all ended before the databases are deleted. The
  // pointer is cleared so that it does not dangle between runs of the suite.
  static void TearDownTestSuite() {
    delete b_;
    b_ = nullptr;
  }

  // A session of `usuario` working at unit 1, showing the caller; `botao` opens a lookup with the fields typed.
  std::unique_ptr<TestClient> Abre(const std::string& botao, const std::vector<std::string>& campos = {},
                                   const std::string& usuario = "1") {
    auto c = b_->Abre(usuario, [] { return std::make_unique<TfrmChamador>(); });
    // The working unit is set before the click because the account and specialty lookups list that
    // unit's rows.
    c->Run([] { dm().AbreUnidadeAtual(1); });
    std::vector<std::pair<std::string, std::string>> sync;
    // The values go to edCampo1, edCampo2 and edCampo3 in order, so at most three may be given;
    // those left out stay empty. {"AMB92", "", "0407020021"} fills the table and the OPM procedure
    // but no modality.
    for (size_t i = 0; i < campos.size(); ++i) sync.emplace_back("edCampo" + std::to_string(i + 1), campos[i]);
    Clica(*c, botao, sync);
    // Each lookup has a "btncancel", which makes it the common sign that a dialog is on screen.
    EXPECT_TRUE(c->WaitFor([&] { return c->Has("btncancel"); }));
    return c;
  }
  // A column of the lookup's list, in its order.
  static std::vector<std::string> Coluna(TestClient& c, data::TClientDataSet& (*lista)(), const std::string& campo) {
    std::vector<std::string> out;
    c.Run([&] {
      data::TClientDataSet& l = lista();
      // A dataset that is still closed gives an empty column, the same as a search with no rows.
      // Leaving here, before DisableControls, keeps the disable and enable calls paired.
      if (!l.Active()) return;
      // The scan moves the cursor of the dialog's live dataset. Controls are disabled so that the
      // grid does not follow it, and the row is restored so that a later Enter or double click
      // confirms the row the dialog had chosen.
      l.DisableControls();
      const int rec = l.RecNo();
      for (l.First(); !l.Eof(); l.Next()) out.push_back(l.FieldByName(campo).AsString());
      // An empty list has no record number to go back to.
      if (rec > 0) l.SetRecNo(rec);
      l.EnableControls();
    });
    return out;
  }
  // These accessors share the signature that Coluna takes, one for each dialog's result dataset.
  static data::TClientDataSet& Geral() { return frmPesq_Procedimento_Geral().cdsLista; }
  static data::TClientDataSet& SUS() { return frmPesq_Procedimento_SUS().cdsPesquisa; }
  static data::TClientDataSet& Profissional() { return frmPesq_Profissional().cdsPesquisa; }
  static data::TClientDataSet& Internacao() { return frmPesq_Internacao().cdsLista; }
  static data::TClientDataSet& Conta() { return frmPesq_Conta_Convenio().cdsLista; }
  static data::TClientDataSet& EspecProf() { return frmPesq_Espec_Prof().cdsPesquisa; }

  // One set serves the whole suite, valid only between SetUpTestSuite and TearDownTestSuite.
  static BancosTabelas* b_;
};
BancosTabelas* Pesquisas::b_ = nullptr;

using Lista = std::vector<std::string>;

// Modality "A" keeps the procedure with CD_MODALIDADE 01 and "H" the one with 02, while no
// modality lists all four of UNIFICADA. "Cód.TUSS" 10101012 on AMB92 goes through PROCED_AMB to
// procedure 10, whose own code is 10010012. An ID that is not a plain number, such as "11 OR 1=1"
// or "X", finds nothing. OPM needs a procedure to list anything, and an unknown table gives an
// empty list.
TEST_F(Pesquisas, GeneralLookupByTableModalityAndField) {
  struct Caso {
    std::string tabela, modalidade, opm;
    std::vector<std::pair<std::string, std::string>> campos;  // typed before "Pesquisa"
    Lista esperado;
  };
  const Caso casos[] = {
      {"UNIFICADA", "A", "", {}, {"0301010072"}},
      {"UNIFICADA", "H", "", {}, {"0407020021"}},
      {"UNIFICADA", "", "", {}, {"0301010072", "0407020021", "0702050019", "0702050027"}},
      {"AMB92", "", "", {{"cmbCampo", "Descrição"}, {"cmbOpcao", "Contendo"}, {"edConteudo", "consulta"}}, {"10010012"}},
      {"AMB92", "", "", {{"cmbCampo", "Código"}, {"cmbOpcao", "Começando"}, {"edConteudo", "3101"}}, {"31010010"}},
      {"AMB92", "", "", {{"cmbCampo", "ID"}, {"edConteudo", "11"}}, {"31010010"}},
      {"AMB92", "", "", {{"cmbCampo", "ID"}, {"edConteudo", "11 OR 1=1"}}, {}},
      {"AMB92", "", "", {{"cmbCampo", "ID"}, {"edConteudo", "X"}}, {}},
      {"AMB92", "", "", {{"cmbCampo", "Descrição"}, {"cmbOpcao", "Contendo"}, {"edConteudo", "' OR ''='"}}, {}},
      {"AMB92", "", "", {{"cmbCampo", "Cód.TUSS"}, {"edConteudo", "10101012"}}, {"10010012"}},
      {"OPM", "", "0407020021", {}, {"0702050027"}},
      {"OPM", "", "", {}, {}},
      {"NAO_HA", "", "", {}, {}},
  };
  for (const Caso& k : casos) {
    // The caller's table wins over the one stored by the previous case, so the order of the cases
    // does not decide the table.
    auto c = Abre("btnGeral", {k.tabela, k.modalidade, k.opm});
    // Showing the dialog does not search; rows appear only after "btnPesquisa".
    EXPECT_TRUE(Coluna(*c, Geral, "CD_PROCED").empty()) << "empty after the show";
    Clica(*c, "btnPesquisa", k.campos);
    EXPECT_EQ(Coluna(*c, Geral, "CD_PROCED"), k.esperado) << k.tabela << " " << k.modalidade;
    EXPECT_EQ(c->Prop("btnok", "disabled") == true, k.esperado.empty()) << k.tabela;
    Clica(*c, "btncancel");
  }
}

// Shown again in the same session after a search, the lookup opens as the first time: the table list is
// read into its dataset whatever order the last search left there.
TEST_F(Pesquisas, GeneralLookupShownAgainAfterASearchOpensAsTheFirstTime) {
  auto c = Abre("btnGeral", {"AMB92"});
  Clica(*c, "btnPesquisa", {{"cmbCampo", "Código"}, {"cmbOpcao", "Começando"}, {"edConteudo", "3101"}});
  EXPECT_EQ(Coluna(*c, Geral, "CD_PROCED"), Lista{"31010010"});
  // A double click confirms and closes the dialog, and the session stays alive for the second
  // showing.
  c->Send(c->Id("dbgLista"), "dblclick");
  c->WaitIdle();
  // The next click must reach the caller's button, so the test waits until the dialog has gone.
  ASSERT_TRUE(c->WaitFor([&] { return !c->Has("btncancel"); }));
  // The message list covers the whole session. Comparing its size before and after shows whether
  // the second opening added one.
  const size_t antes = test::MensagensDaSessao(*c).size();
  Clica(*c, "btnGeral", {{"edCampo1", "AMB92"}});
  ASSERT_TRUE(c->WaitFor([&] { return c->Has("btncancel"); }));
  EXPECT_EQ(test::MensagensDaSessao(*c).size(), antes) << test::UltimaMensagemDaSessao(*c);
  EXPECT_EQ(c->Text("cmbTabela"), "AMB92");
  EXPECT_TRUE(Coluna(*c, Geral, "CD_PROCED").empty());
  Clica(*c, "btnPesquisa", {{"cmbCampo", "Código"}, {"cmbOpcao", "Começando"}, {"edConteudo", "3101"}});
  EXPECT_EQ(Coluna(*c, Geral, "CD_PROCED"), Lista{"31010010"});
  Clica(*c, "btncancel");
}

// The OPM procedure only changes the caption here: the table stays AMB92, as the caller asked.
TEST_F(Pesquisas, GeneralLookupOffersTheCrossCodeAndCaptionsTheOPMs) {
  auto c = Abre("btnGeral", {"AMB92", "", "0407020021"});
  // The first four items are the rows of TABELAS; "OPM" has no row there and comes last.
  EXPECT_EQ(c->Prop("cmbTabela", "items"), (nlohmann::json{"AMB92", "CBHPM", "TUSS", "UNIFICADA", "OPM"}));
  EXPECT_EQ(c->Text("cmbTabela"), "AMB92");
  // The fourth field exists only for AMB92 and TUSS, the two sides of the cross code, and is named
  // after the other side.
  EXPECT_EQ(c->Prop("cmbCampo", "items"), (nlohmann::json{"Descrição", "Código", "ID", "Cód.TUSS"}));
  EXPECT_EQ(c->Prop("frmPesq_Procedimento_Geral", "caption"),
            ".: Pesquisa Procedimento - OPMs Compatíveis com Procedimento: 0407020021");
  // The fourth field stays chosen on TUSS, where it is the AMB code, and gives way to "Descrição" on CBHPM.
  Clica(*c, "btnPesquisa", {{"cmbCampo", "Cód.TUSS"}});
  // The item's text changes from "Cód.TUSS" to "Cód.AMB" but its position does not, which is how
  // the choice survives. CBHPM has three fields, so position 3 is no longer there and the first
  // one is taken.
  c->Change("cmbTabela", "TUSS");
  c->WaitIdle();
  EXPECT_EQ(c->Prop("cmbCampo", "items"), (nlohmann::json{"Descrição", "Código", "ID", "Cód.AMB"}));
  EXPECT_EQ(c->Text("cmbCampo"), "Cód.AMB");
  c->Change("cmbTabela", "CBHPM");
  c->WaitIdle();
  EXPECT_EQ(c->Prop("cmbCampo", "items"), (nlohmann::json{"Descrição", "Código", "ID"}));
  EXPECT_EQ(c->Text("cmbCampo"), "Descrição");
  c->Change("cmbCampo", "Código");
  c->WaitIdle();
  EXPECT_EQ(c->Text("edConteudo"), "");
}

// Alt+C turns among AMB92, CBHPM and TUSS and does nothing on UNIFICADA, which is outside that
// circle. Alt+T steps through the whole list: TUSS to UNIFICADA, then OPM, then back to AMB92.
TEST_F(Pesquisas, AltCCyclesTheFirstThreeTablesAndAltTWraps) {
  struct Caso {
    std::string inicio, tecla, esperado;
  };
  const Caso casos[] = {
      {"AMB92", "Alt+C", "CBHPM"}, {"TUSS", "Alt+C", "AMB92"},      {"UNIFICADA", "Alt+C", "UNIFICADA"},
      {"TUSS", "Alt+T", "UNIFICADA"}, {"OPM", "Alt+T", "AMB92"},     {"UNIFICADA", "Alt+T", "OPM"},
  };
  for (const Caso& k : casos) {
    auto c = Abre("btnGeral", {k.inicio});
    // The key is sent to the form, not to a control, so the shortcut does not depend on the focus.
    c->Send(c->Id("frmPesq_Procedimento_Geral"), "key", k.tecla);
    c->WaitIdle();
    EXPECT_EQ(c->Text("cmbTabela"), k.esperado) << k.inicio << " " << k.tecla;
    Clica(*c, "btncancel");
  }
}

TEST_F(Pesquisas, GeneralLookupKeepsTableFieldAndOptionPerUserAndReturnsTheRow) {
  {
    // The session lives in its own block so that it has ended, with the choices stored, before the
    // table is read and the second session opens.
    auto c = Abre("btnGeral", {"AMB92"}, "5");
    c->Change("cmbTabela", "TUSS");
    c->WaitIdle();
    Clica(*c, "btnPesquisa", {{"cmbCampo", "Cód.AMB"}, {"cmbOpcao", "Contendo"}});
    Clica(*c, "btncancel");
  }
  EXPECT_EQ(b_->Linhas("SELECT OPCAO, VALOR FROM USUARIO_PREFERENCIA WHERE CD_USUARIO = 5 AND "
                       "TELA = 'PESQ_PROCEDIMENTO_GERAL' ORDER BY OPCAO"),
            (Lista{"FILTRO|3", "OPCAO|1", "TABELA|2"}));
  // With no table from the caller, the stored one is used.
  auto c = Abre("btnGeral", {}, "5");
  EXPECT_EQ(c->Text("cmbTabela"), "TUSS");
  EXPECT_EQ(c->Text("cmbCampo"), "Cód.AMB");
  EXPECT_EQ(c->Text("cmbOpcao"), "Contendo");
  Clica(*c, "btnPesquisa", {{"cmbCampo", "Descrição"}, {"edConteudo", "CONSULTA"}});
  c->Send(c->Id("dbgLista"), "dblclick");
  c->WaitIdle();
  // The label holds the modal result, CD_PROCED and ID_PROCED of the TUSS row.
  EXPECT_EQ(c->Text("lblResultado"), "1 10101012 20");

  // Another user starts from the defaults; a stored value that is no number counts as the default.
  b_->Executa("INSERT INTO USUARIO_PREFERENCIA (CD_USUARIO, TELA, OPCAO, VALOR) "
              "VALUES (6, 'PESQ_PROCEDIMENTO_GERAL', 'TABELA', 'X')");
  auto d = Abre("btnGeral", {}, "6");
  EXPECT_EQ(d->Text("cmbTabela"), "AMB92");
  EXPECT_EQ(d->Text("cmbOpcao"), "Começando");
}

// A procedure passes when PCBO lists the occupation or has no entry for it at all: 225125 gets A
// by the first way and B by the second, but not C. With an occupation given, F of table SIA is
// listed too; without one, C comes in and F drops out. D starts with 06 and E has only modality
// 02, so neither is ever listed.
TEST_F(Pesquisas, SUSLookupFollowsTheOccupationAndLeavesGroup06Out) {
  struct Caso {
    std::string cbo;
    std::vector<std::pair<std::string, std::string>> campos;
    Lista esperado;
  };
  // Searching for codes that begin with "06" finds nothing even though D has such a code: the
  // group is left out before the user's filter can matter.
  const Caso casos[] = {
      {"225125", {}, {"A CONSULTA", "B SEM CBO", "F OUTRA TABELA"}},
      {"223505", {}, {"B SEM CBO", "C OUTRO CBO", "F OUTRA TABELA"}},
      {"", {}, {"A CONSULTA", "B SEM CBO", "C OUTRO CBO"}},
      {"", {{"cmbCampo", "Código"}, {"cmbOpcao", "Começando"}, {"edConteudo", "06"}}, {}},
      {"", {{"cmbCampo", "Descrição"}, {"cmbOpcao", "Contendo"}, {"edConteudo", "cbo"}}, {"B SEM CBO", "C OUTRO CBO"}},
  };
  for (const Caso& k : casos) {
    auto c = Abre("btnSUS", {k.cbo});
    EXPECT_TRUE(Coluna(*c, SUS, "NOME").empty());
    Clica(*c, "btnPesquisa", k.campos);
    EXPECT_EQ(Coluna(*c, SUS, "NOME"), k.esperado) << k.cbo;
    Clica(*c, "btncancel");
  }
  auto c = Abre("btnSUS", {"225125"});
  Clica(*c, "btnPesquisa", {{"cmbCampo", "Código"}, {"edConteudo", "0301010080"}});
  EXPECT_EQ(Coluna(*c, SUS, "CD_PROCED"), Lista{"0301010080"});
  EXPECT_EQ(MensagensDaSessao(*c), std::vector<std::string>{});
  // Key 13 is Enter. In this grid it confirms the row, unlike in the professional lookup.
  c->Send(c->Id("dbgLista"), "key", "13");
  c->WaitIdle();
  EXPECT_EQ(c->Text("lblResultado"), "1 0301010080");
}

TEST_F(Pesquisas, ProfessionalLookupByFieldActiveOnesOrAll) {
  struct Caso {
    std::string campo, opcao, texto, filtro;
    Lista esperado;
  };
  const Caso casos[] = {
      {"Nome", "Contendo", "lima", "Só Ativos", {"ANA LIMA"}},
      {"Nome", "Contendo", "lima", "Todos", {"ANA LIMA", "BRUNO LIMA"}},
      {"Nome", "Começando", "lima", "Todos", {}},
      {"Cartão SUS", "Começando", "7000", "Todos", {"ANA LIMA", "BRUNO LIMA"}},
      {"Conselho", "Começando", "COREN", "Só Ativos", {"CARLA ROCHA"}},
      {"Nº Conselho", "Contendo", "67", "Todos", {"BRUNO LIMA"}},
      {"Nome", "Começando", "", "Só Ativos", {"ANA LIMA", "CARLA ROCHA"}},
  };
  auto c = Abre("btnProfissional");
  for (const Caso& k : casos) {
    // All four controls are set for each search because the session is shared and they keep their
    // last values.
    Clica(*c, "btnPesquisa",
          {{"cmbCampo", k.campo}, {"cmbOpcao", k.opcao}, {"edConteudo", k.texto}, {"cmbFiltro", k.filtro}});
    EXPECT_EQ(Coluna(*c, Profissional, "NOME"), k.esperado) << k.campo << " " << k.texto << " " << k.filtro;
  }
  // Enter in the grid confirms nothing; a double click does.
  Clica(*c, "btnPesquisa", {{"cmbCampo", "Conselho"}, {"edConteudo", "COREN"}, {"cmbFiltro", "Todos"}});
  c->Send(c->Id("dbgLista"), "key", "13");
  c->WaitIdle();
  EXPECT_TRUE(c->Has("btncancel"));
  // The label is still empty because the handler has not returned from ShowModal.
  EXPECT_EQ(c->Text("lblResultado"), "");
  c->Send(c->Id("dbgLista"), "dblclick");
  c->WaitIdle();
  EXPECT_EQ(c->Text("lblResultado"), "1 3 CARLA ROCHA S");
  EXPECT_EQ(b_->Linhas("SELECT OPCAO, VALOR FROM USUARIO_PREFERENCIA WHERE CD_USUARIO = 1 AND "
                       "TELA = 'PESQ_PROFISSIONAL' ORDER BY OPCAO"),
            (Lista{"CAMPO|2", "FILTRO|1", "OPCAO|0"}));
}

TEST_F(Pesquisas, AdmissionLookupByPresentationDateAndSituation) {
  auto c = Abre("btnInternacao");
  // This holds only while no earlier session of user 1 has stored a choice for this lookup.
  EXPECT_EQ(c->Text("cbSituacao"), "Somente Abertas") << "no stored choice: the first item";
  EXPECT_EQ(MensagensDaSessao(*c), std::vector<std::string>{});
  // 503 is found by a name with an apostrophe typed in small letters, and it passes "Somente
  // Abertas" because it has no discharge date.
  Clica(*c, "btnPesquisa", {{"cbFiltro", "Paciente"}, {"cbOpcao", "Contendo"}, {"edConteudo", "d'avila"}});
  EXPECT_EQ(Coluna(*c, Internacao, "CD_INTERNACAO"), Lista{"503"});
  EXPECT_EQ(MensagensDaSessao(*c), std::vector<std::string>{});
  c->Change("cbFiltro", "Apresentação");
  c->WaitIdle();
  // Choosing the presentation moves the situation to discharged admissions by itself, hides the
  // option combo and gives the text a month mask.
  EXPECT_EQ(c->Text("cbSituacao"), "Somente Altas");
  EXPECT_EQ(c->Prop("edConteudo", "mask"), "99/9999");
  EXPECT_EQ(c->Prop("cbOpcao", "hidden"), true);
  Clica(*c, "btnPesquisa", {{"edConteudo", "03/2024"}});
  // 501 and 502 are the discharged ones of 03/2024. JOSE comes before MARIA, so 502 is first; 503
  // is still open and 504 belongs to another month.
  EXPECT_EQ(Coluna(*c, Internacao, "CD_INTERNACAO"), (Lista{"502", "501"})) << "discharged ones, by name";
  c->Change("cbFiltro", "Data Internação");
  c->WaitIdle();
  EXPECT_EQ(c->Prop("edConteudo", "mask"), "99/99/9999");
  // The date is read as day, month, year: 05/03/2024 is 5 March, the admission date of 503. The
  // situation is set back by hand, since the earlier change to discharged ones would hide it.
  Clica(*c, "btnPesquisa", {{"edConteudo", "05/03/2024"}, {"cbSituacao", "Somente Abertas"}});
  EXPECT_EQ(Coluna(*c, Internacao, "CD_INTERNACAO"), Lista{"503"});
  Clica(*c, "btnPesquisa", {{"edConteudo", "31/02/2024"}});
  // The count is of the whole session, and it was 0 until here. The test goes on with the same
  // dialog, which the message leaves open.
  EXPECT_EQ(MensagensDaSessao(*c).size(), 1u) << "a date that is none stops the search with a message";
  Clica(*c, "btnPesquisa", {{"cbFiltro", "Data da Alta"}, {"edConteudo", "06/03/2024"}, {"cbSituacao", "Todas"}});
  EXPECT_EQ(Coluna(*c, Internacao, "CD_INTERNACAO"), Lista{"502"});
  c->Send(c->Id("dbgLista"), "dblclick");
  c->WaitIdle();
  EXPECT_EQ(c->Text("lblResultado"), "1 502 JOSE SOUZA");

  // From the SUS hospital admission form, re-presented admissions never show; the field came back with its mask.
  auto h = Abre("btnInternacao", {"H"});
  EXPECT_EQ(h->Text("cbFiltro"), "Data da Alta");
  EXPECT_EQ(h->Prop("edConteudo", "mask"), "99/99/9999");
  Clica(*h, "btnPesquisa", {{"cbFiltro", "Paciente"}, {"edConteudo", ""}, {"cbSituacao", "Todas"}});
  // MARIA appears twice because 501 and 504 are both hers; only the names are compared.
  EXPECT_EQ(Coluna(*h, Internacao, "NOME"), (Lista{"MARIA DA SILVA", "MARIA DA SILVA", "MARTA D'AVILA"}))
      << "every unit's, by name, the re-presented 502 left out";
}

// 902 has the same patient, date and presentation as 900 but belongs to unit 2, so it would show
// up in several cases if the unit were not applied. Lists go by patient name, which puts 901
// (JOSE) before 900 (MARIA).
TEST_F(Pesquisas, AccountLookupListsTheWorkingUnitOnlyAndStartsEmpty) {
  struct Caso {
    std::string campo, texto;
    Lista esperado;
  };
  // "Internação" takes the admission number people see, 501, not the key 1 that CONTAS stores in
  // ID_INTERNACAO.
  const Caso casos[] = {
      {"Nome Paciente", "", {"901", "900"}},
      {"Nome Paciente", "MARIA", {"900"}},
      {"Prontuário", "101", {"901"}},
      {"Internação", "501", {"900"}},
      {"Data", "05/03/2024", {"900"}},
      {"Apresentação", "03/2024", {"901", "900"}},
      {"Apresentação", "04/2024", {}},
  };
  auto c = Abre("btnConta");
  for (const Caso& k : casos) {
    Clica(*c, "btnPesquisa", {{"cbFiltro", k.campo}, {"edConteudo", k.texto}});
    EXPECT_EQ(Coluna(*c, Conta, "CD_CONTA"), k.esperado) << k.campo << " " << k.texto;
  }
  Clica(*c, "btnPesquisa", {{"cbFiltro", "Prontuário"}, {"edConteudo", "1 OR 1=1"}});
  // The size of 1 also proves that none of the searches above raised a message.
  EXPECT_EQ(MensagensDaSessao(*c).size(), 1u) << "a record number that is none stops the search with a message";
  Clica(*c, "btnPesquisa", {{"cbFiltro", "Nome Paciente"}, {"edConteudo", "JOSE"}});
  Clica(*c, "btnok");
  EXPECT_EQ(c->Text("lblResultado"), "1 901");
  Clica(*c, "btnConta");
  // OK is enabled while a row is listed, so its being disabled tells that the second showing has
  // begun with an empty list.
  EXPECT_TRUE(c->WaitFor([&] { return c->Prop("btnok", "disabled") == true; }));
  EXPECT_TRUE(Coluna(*c, Conta, "CD_CONTA").empty()) << "a second showing starts empty";
  EXPECT_EQ(c->Text("pnRecNo"), "0/0");
}

TEST_F(Pesquisas, SpecialtyPickers) {
  auto c = Abre("btnEspecProf", {"1"});
  // The seed adds specialty 002 before 001; the expected order comes from the CBO codes, 225124
  // before 225125.
  EXPECT_EQ(Coluna(*c, EspecProf, "CD_CBO"), (Lista{"225124", "225125"})) << "at the working unit, by CBO";
  // Key 40 is the down arrow and 13 is Enter: the cursor moves from 225124 to 225125, and that row
  // is confirmed.
  c->Send(c->Id("dbgLista"), "key", "40");
  c->WaitIdle();
  c->Send(c->Id("dbgLista"), "key", "13");
  c->WaitIdle();
  EXPECT_EQ(c->Text("lblResultado"), "1 225125");

  auto d = Abre("btnEspecProf", {"3"});
  EXPECT_TRUE(Coluna(*d, EspecProf, "CD_CBO").empty()) << "specialties of other units are not listed";
  // This dialog lets an empty list be confirmed, whereas the other lookups disable OK. The
  // caller's IsEmpty test exists for this case.
  EXPECT_NE(d->Prop("btnok", "disabled"), true);
  Clica(*d, "btnok");
  EXPECT_EQ(d->Text("lblResultado"), "1 -") << "the caller keeps its value";

  auto e = Abre("btnEspecialidade");
  // The caller's cursor starts on 001; one step down and a double click return 002.
  e->Send(e->Id("dbgLista"), "key", "40");
  e->WaitIdle();
  e->Send(e->Id("dbgLista"), "dblclick");
  e->WaitIdle();
  EXPECT_EQ(e->Text("lblResultado"), "1 002");
  Clica(*e, "btnEspecialidade");
  EXPECT_TRUE(e->WaitFor([&] { return e->Has("btncancel"); }));
  e->Send(e->Id("dbgLista"), "key", "27");
  e->WaitIdle();
  // Key 27 is Escape and gives the cancel result 2. The code is still 002 because the dataset
  // belongs to the caller and its cursor stayed on the row chosen before.
  EXPECT_EQ(e->Text("lblResultado"), "2 002");
}

}  // namespace
}  // namespace orv

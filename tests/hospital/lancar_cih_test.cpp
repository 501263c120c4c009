// The CIH entry form of an admission: the opening's defaults, the month check on leaving the field, the
// save checks in order with their boxes and focus, the save with the patient record, a save the database
// refuses, a number that finds nothing and the delete.
#include <gtest/gtest.h>

#include "billing/u_dm_ovlu.h"
#include "hospital/f_lancar_cih.h"
#include "hospital/f_lancar_cih_FA.h"
#include "hospital/f_lancar_cih_SADT.h"
#include "shell/u_sessao.h"
#include "tests/tables/sessao_tabelas.h"

namespace orv {
namespace {

using data::TClientDataSet;
using test::BancosTabelas;
using test::Clica;
using test::UltimaMensagemDaSessao;
using web::test::TestClient;
using Lista = std::vector<std::string>;

// The statements run in array order, through SetUp or by a case that builds its own database.
// Neighbouring literals without a comma between them join into one statement, so a lost comma
// would fuse two INSERTs. Admission 601 gets no APRESENTACAO here, and the tests rely on that:
// they read its NULL as '-' to prove that nothing was written to it.
const std::vector<std::string> kCadastro = {
    "INSERT INTO CADUNI (CD_UNIDADE, NOMEFANTASIA, CNES) VALUES (1, 'HOSPITAL UM', 2000001)",
    "INSERT INTO CONVENIOS (CD_CONVENIO, NOME, TIPO_CIH, REGISTRO_ANS) VALUES (10, 'PLANO PRIVADO', '1', '12345')",
    "INSERT INTO CONVENIOS (CD_CONVENIO, NOME, TIPO_CIH) VALUES (14, 'PARTICULAR', '2')",
    "INSERT INTO PROCEDIMENTO (ID_PROCED, CD_TABELA, CD_PROCED, DE_PROCED) VALUES (30, 'UNIFICADA', '0303010037', "
    "'TRATAMENTO DE OUTRAS DOENCAS BACTERIANAS')",
    "INSERT INTO CADSOCIAL (NMATRICULA, NOME, SEXO, CD_CONVENIO, CONV_CARTEIRA, CEP, MAE) VALUES (1, 'MARIA DA SILVA', "
    "'F', 10, '0001234567', '13560-000', 'ANA DA SILVA')",
    // Admission 81: entered on 28/02/2024, discharged on 02/03/2024, with an insurer account holding a guide.
    "INSERT INTO INTERNACAO (ID_INTERNACAO, CD_UNIDADE, CD_INTERNACAO, NMATRICULA, CD_CONVENIO, DT_INTERNA, DT_SAIDA, "
    "CD_COBRANCA, ID_PROCED, ID_PROCED_REA, CD_CID_PRINC, CD_CLINICA, FLG_REAPRESENTACAO) VALUES (601, 1, 81, 1, 10, "
    "'2024-02-28', '2024-03-02', '12', 30, 30, 'A04.9', '03', 'N')",
    "INSERT INTO CONTAS (CD_CONTA, CD_UNIDADE, ID_INTERNACAO, NMATRICULA, CD_CONVENIO, CD_GUIA_SOLICITACAO) VALUES "
    "(700, 1, 601, 1, 10, 'G-CONTA')",
    // Sheet 51 of April with an account of May; sheet 52 without account, of kind 2; SADT order 61.
    "INSERT INTO FICHAATENDIMENTO (CD_UNIDADE, NFICHA, NMATRICULA, CD_CONVENIO, DATA) VALUES (1, 51, 1, 10, "
    "'2024-04-20')",
    "INSERT INTO PROCEDFICHA (CD_UNIDADE, NFICHA, CODIGO, CD_PROCED, CD_CID) VALUES (1, 51, 1, '0301010072', 'J06.9')",
    "INSERT INTO CONTAS (CD_CONTA, CD_UNIDADE, NFICHA, NMATRICULA, CD_CONVENIO, APRESENTACAO, CD_GUIA_SOLICITACAO) "
    "VALUES (701, 1, 51, 1, 10, '05/2024', 'G-FICHA')",
    "INSERT INTO FICHAATENDIMENTO (CD_UNIDADE, NFICHA, NMATRICULA, CD_CONVENIO, DATA) VALUES (1, 52, 1, 14, "
    "'2024-04-20')",
    "INSERT INTO SADT (CD_UNIDADE, NFICHA, NMATRICULA, CD_CONVENIO, DATA) VALUES (1, 61, 1, 10, '2024-04-22')",
    "INSERT INTO PROCEDSADT (CODIGO, CD_UNIDADE, NFICHA, CD_PROCED, CD_CID) VALUES (1, 1, 61, '0205020046', 'R10')",
};

// The host stands in for the screen that opens the entry forms. Its label reads "aberto" from the
// click until ShowModal returns and "fechado" afterwards, so a test tells from the label whether a
// save, a delete or a cancel really closed the form.
class THospedeiroLancarCih : public web::Form {
 public:
  THospedeiroLancarCih() : web::Form("frmHospedeiroLancarCih") {
    auto* numero = Add<web::Edit>("edNumero");
    lblResultado = Add<web::Label>("lblResultado");
    Add<web::Button>("btnAbre", "Abrir")->OnClick = [this, numero] {
      lblResultado->SetCaption("aberto");
      TfrmLancar_CIH_Internacao& f = frmLancar_CIH_Internacao();
      // The search text and the tag go in before ShowModal, because that call returns only when
      // the form has closed and anything set after it would come too late for the opening.
      f.edBusca->SetText(numero->Text());
      f.SetTag(1);
      f.ShowModal();
      lblResultado->SetCaption("fechado");
    };
    // The two buttons below capture this lambda by copy. It is a local of the constructor, so a
    // reference to it would dangle by the time a click arrives.
    auto abre = [this, numero](TfrmLancar_CIH_Base& f) {
      lblResultado->SetCaption("aberto");
      f.edBusca->SetText(numero->Text());
      f.SetTag(1);
      f.ShowModal();
      lblResultado->SetCaption("fechado");
    };
    Add<web::Button>("btnAbreFA", "Ficha")->OnClick = [abre] { abre(frmLancar_CIH_FA()); };
    Add<web::Button>("btnAbreSADT", "SADT")->OnClick = [abre] { abre(frmLancar_CIH_SADT()); };
  }
  web::Label* lblResultado;
};

// GoogleTest builds a new fixture for each test, so b_ is constructed anew and kCadastro inserted
// again. The cases that change the records inside a loop build a BancosTabelas of their own
// instead of using b_.
class LancarCih : public ::testing::Test {
 protected:
  void SetUp() override {
    for (const std::string& sql : kCadastro) b_.Executa(sql);
  }
  // Starts a session on the host form, opens unit 1, types the number and clicks the given button,
  // so "btnAbreFA" with "51" opens a sheet. The waits use EXPECT because a function that returns a
  // value cannot hold ASSERT; after a failed wait the helper still goes on and returns the client.
  std::unique_ptr<TestClient> Abre(const std::string& numero = "81", const std::string& botao = "btnAbre") {
    auto c = b_.Abre("1", [] { return std::unique_ptr<web::Form>(std::make_unique<THospedeiroLancarCih>()); });
    EXPECT_TRUE(c->WaitFor([&] { return c->Has("btnAbre"); }));
    // The data modules and forms belong to the session whose worker runs the code, so dm(),
    // dmOvlu() and the form functions are reached through Run. The unit has to be open before the
    // click that opens the entry form.
    c->Run([] { dm().AbreUnidadeAtual(1); });
    Clica(*c, botao, {{"edNumero", numero}});
    EXPECT_TRUE(c->WaitFor([&] { return c->Has("btnSalvar"); }));
    c->WaitIdle();
    return c;
  }
  // Sets fields on the session's worker, as typing them would.
  static void Define(TestClient& c, const std::function<TClientDataSet&()>& ds,
                     const std::vector<std::pair<std::string, std::string>>& campos) {
    // The dataset comes as a function and not as a reference because it must be looked up on this
    // client's worker. Called there, the same Cih gives each of two open sessions its own dataset.
    c.Run([&] {
      TClientDataSet& d = ds();
      // A dataset already inserting or editing keeps its state, so a row that the opening appended
      // is filled in further and not started again.
      if (d.State() == data::dsBrowse) d.Edit();
      for (const auto& [campo, valor] : campos) {
        // An empty text clears the field to NULL, which is how a case takes away a value such as
        // the mother's name.
        if (valor.empty())
          d.FieldByName(campo).Clear();
        else
          d.FieldByName(campo).SetAsString(valor);
      }
    });
  }
  // Cih is the entry row, Adm the admission behind it and Pac the patient record held by the
  // admission's form. The sheet and SADT forms hold a cdsPaciente of their own, so their tests
  // pass another function instead of Pac.
  static TClientDataSet& Cih() { return dmOvlu().cdsCIH; }
  static TClientDataSet& Adm() { return dmOvlu().cdsCIHInt; }
  static TClientDataSet& Pac() { return frmLancar_CIH_Internacao().cdsPaciente; }
  // Returns "(fechado)" when the dataset is closed or has no row, which keeps that case apart from
  // a NULL field, read as "". A row still being inserted counts as a row, since the defaults are
  // checked before anything is posted.
  static std::string Campo(TestClient& c, const std::function<TClientDataSet&()>& ds, const std::string& campo) {
    std::string v;
    c.Run([&] {
      TClientDataSet& d = ds();
      v = d.Active() && (!d.IsEmpty() || d.State() == data::dsInsert) ? d.FieldByName(campo).AsString() : "(fechado)";
    });
    return v;
  }
  // Walks the operations sent to the page and keeps the id of the last focus, or "" when there was
  // none. Earlier focus moves are overwritten, so the result is where the cursor ended up.
  static std::string UltimoFoco(TestClient& c) {
    std::string id;
    for (const auto& op : c.Ops())
      if (op.value("op", "") == "focus") id = op.value("id", "");
    return id;
  }
  // Setting a value through Define raises no exit event, so the check bound to leaving a field
  // runs only when this event is sent.
  static void Sai(TestClient& c, const std::string& controle) {
    c.Send(c.Id(controle), "exit");
    c.WaitIdle();
  }
  BancosTabelas b_;
};

// The default month is that of the entry, 28/02/2024, while the discharge falls on 02/03/2024. The
// untouched default 02/2024 is therefore already a month the field's check warns of, and 03/2024
// is the first one it accepts. A new row shows CD_CIH 0 until it is saved.
TEST_F(LancarCih, OpensWithTheDefaultsAndWarnsOfAMonthBeforeTheDischarge) {
  auto c = Abre();
  EXPECT_EQ(Campo(*c, Cih, "CD_CIH"), "0");
  EXPECT_EQ(Campo(*c, Cih, "ID_INTERNACAO"), "601");
  EXPECT_EQ(Campo(*c, Cih, "APRESENTACAO"), "02/2024");
  EXPECT_EQ(Campo(*c, Cih, "CD_GUIA_SOLICITACAO"), "G-CONTA");
  EXPECT_EQ(UltimoFoco(*c), c->Id("dbeAPRESENTACAO"));
  EXPECT_EQ(c->Prop("btnAlterar", "hidden"), true);
  struct Caso {
    const char* mes;
    const char* mensagem;  // "" for none
  };
  const Caso casos[] = {{"02/2024", "O mês de apresentação não deve ser menor do que a data da alta!"},
                        {"03/2024", ""},
                        {"13/2024", "Mês de apresentação inválido!"}};
  // The cases share one session, so the message of an earlier case is still the last one when
  // 03/2024 passes. Silence is therefore proved by the unchanged message count and not by the last
  // text.
  for (const Caso& k : casos) {
    SCOPED_TRACE(k.mes);
    const size_t antes = test::MensagensDaSessao(*c).size();
    Define(*c, Cih, {{"APRESENTACAO", k.mes}});
    Sai(*c, "dbeAPRESENTACAO");
    if (*k.mensagem) {
      EXPECT_EQ(UltimaMensagemDaSessao(*c), k.mensagem);
      EXPECT_EQ(UltimoFoco(*c), c->Id("dbeAPRESENTACAO"));
    } else {
      EXPECT_EQ(test::MensagensDaSessao(*c).size(), antes);
    }
  }
}

// The account holds two live births, one stillbirth and two declarations, and the same admission
// is opened under two clinics. Neither opening is saved, so the second one starts from the
// admission's own stored values again and what it shows comes from the account.
TEST_F(LancarCih, TheObstetricDefaultsOnlyForClinic02AndAStoredGuideStays) {
  b_.Executa("UPDATE CONTAS SET OBSTE_QTD_NASC_VIVOS_TERMO = 2, OBSTE_QTD_NASC_MORTOS = 1, OBSTE_NR_DEC_NASC_VIVOS "
             "= '11111111111', OBSTE_NR_DEC_NASC_VIVOS2 = '22222222222' WHERE CD_CONTA = 700");
  // This row has a guide but no month. On opening, its G-CIH must win over the account's G-CONTA,
  // while the missing month is still filled in.
  b_.Executa("INSERT INTO CIH (CD_CIH, ID_INTERNACAO, CD_GUIA_SOLICITACAO) VALUES (50, 601, 'G-CIH')");
  {
    SCOPED_TRACE("clinic 03");
    auto c = Abre();
    EXPECT_EQ(c->Prop("pnObstetrico", "hidden"), true);
    EXPECT_EQ(Campo(*c, Adm, "NRO_VIVOS"), "");
    EXPECT_EQ(Campo(*c, Cih, "CD_GUIA_SOLICITACAO"), "G-CIH");
    // The stored row without month takes the admission's.
    EXPECT_EQ(Campo(*c, Cih, "APRESENTACAO"), "02/2024");
  }
  // A stored 0 counts as a value and not as a blank, so the account's 1 must not replace it.
  // NRO_VIVOS stays NULL and takes the account's 2.
  b_.Executa("UPDATE INTERNACAO SET CD_CLINICA = '02', NRO_MORTOS = 0 WHERE ID_INTERNACAO = 601");
  {
    SCOPED_TRACE("clinic 02");
    auto c = Abre();
    EXPECT_TRUE(c->Prop("pnObstetrico", "hidden").is_null());
    EXPECT_EQ(Campo(*c, Adm, "NRO_VIVOS"), "2");
    // A value the admission has is not replaced.
    EXPECT_EQ(Campo(*c, Adm, "NRO_MORTOS"), "0");
    EXPECT_EQ(Campo(*c, Adm, "NRO_DECL_NASCTO"), "11111111111");
    EXPECT_EQ(Campo(*c, Adm, "NRO_DECL_NASCTO2"), "22222222222");
    // The account holds two declaration numbers, so the fourth field finds nothing to copy and
    // stays empty.
    EXPECT_EQ(Campo(*c, Adm, "NRO_DECL_NASCTO4"), "");
  }
}

// Each case spoils one thing and leaves the rest of the records valid, so the message it gets
// names that one check. A value that only comes from the stored records is changed by SQL before
// the opening; one that is typed is set in a dataset afterwards.
TEST_F(LancarCih, SaveChecksRunInOrderWithTheirBoxAndFocus) {
  struct Caso {
    const char* nome;
    std::vector<std::string> sql;  // before opening
    std::vector<std::pair<std::string, std::string>> cih, adm, pac;
    const char* mensagem;
    const char* foco;
  };
  const Caso casos[] = {
      {"no month", {}, {{"APRESENTACAO", ""}}, {}, {}, "O mês de apresentação é obrigatório!", "dbeAPRESENTACAO"},
      {"month 13", {}, {{"APRESENTACAO", "13/2024"}}, {}, {}, "Mês de apresentação inválido!", "dbeAPRESENTACAO"},
      {"no card", {}, {}, {}, {{"CONV_CARTEIRA", ""}}, "Informe a identificação do paciente no convênio!",
       "dbeCONV_CARTEIRA"},
      {"a bare postal code", {}, {}, {}, {{"CEP", "-"}}, "Informe o CEP do paciente. É obrigatório no CIHA!", "dbeCEP"},
      {"no mother", {}, {}, {}, {{"MAE", ""}}, "Informe o nome da mãe do paciente. É obrigatório no CIHA!", "dbeMAE"},
      {"no procedure",
       {"UPDATE INTERNACAO SET ID_PROCED = NULL, ID_PROCED_REA = NULL WHERE ID_INTERNACAO = 601"},
       {},
       {},
       {},
       "Informe o procedimento realizado. É obrigatório no CIHA!",
       "dbeID_PROCED_REA"},
      {"no CID", {"UPDATE INTERNACAO SET CD_CID_PRINC = NULL WHERE ID_INTERNACAO = 601"}, {}, {}, {},
       "Informe o CID Principal da internação. É obrigatório no CIHA!", "dbeCD_CID_PRINC"},
      {"kind 1 without guide", {}, {{"CD_GUIA_SOLICITACAO", ""}}, {}, {},
       "Informe o número da guia TISS. É obrigatório no CIHA!", "dbeCD_GUIA_SOLICITACAO"},
      {"exit 41 without death declaration", {"UPDATE INTERNACAO SET CD_COBRANCA = '41' WHERE ID_INTERNACAO = 601"},
       {}, {}, {}, "Informe o número da declaração de óbito. É obrigatório para o tipo de alta informado!",
       "dbeNRO_DECL_OBITO"},
      {"a live birth without declaration", {"UPDATE INTERNACAO SET NRO_VIVOS = 1 WHERE ID_INTERNACAO = 601"}, {}, {},
       {}, "Informe o número da declaração de nascimento. É obrigatório quando tem nascido vivo !",
       "dbeNRO_DECL_NASCTO"},
  };
  for (const Caso& k : casos) {
    SCOPED_TRACE(k.nome);
    // The case's SQL alters admission 601, so each case gets a database of its own and cannot
    // inherit the gaps of the one before.
    BancosTabelas b;
    for (const std::string& sql : kCadastro) b.Executa(sql);
    for (const std::string& sql : k.sql) b.Executa(sql);
    auto c = b.Abre("1", [] { return std::unique_ptr<web::Form>(std::make_unique<THospedeiroLancarCih>()); });
    ASSERT_TRUE(c->WaitFor([&] { return c->Has("btnAbre"); }));
    c->Run([] { dm().AbreUnidadeAtual(1); });
    Clica(*c, "btnAbre", {{"edNumero", "81"}});
    ASSERT_TRUE(c->WaitFor([&] { return c->Has("btnSalvar"); }));
    c->WaitIdle();
    // A month that is not before the discharge goes in first, so the default 02/2024 cannot bring
    // up a message of its own. The case's values come after it and may overwrite it, as "no month"
    // and "month 13" do.
    Define(*c, Cih, {{"APRESENTACAO", "03/2024"}});
    Define(*c, Cih, k.cih);
    Define(*c, Adm, k.adm);
    Define(*c, Pac, k.pac);
    Clica(*c, "btnSalvar");
    c->WaitIdle();
    EXPECT_EQ(UltimaMensagemDaSessao(*c), k.mensagem);
    EXPECT_EQ(UltimoFoco(*c), c->Id(k.foco));
    // A refused save must leave no trace: no CIH row, no month on the admission, and the form
    // still open.
    EXPECT_TRUE(b.Linhas("SELECT CD_CIH FROM CIH").empty());
    EXPECT_EQ(b.Linhas("SELECT COALESCE(APRESENTACAO, '-') FROM INTERNACAO WHERE ID_INTERNACAO = 601"), Lista{"-"});
    EXPECT_EQ(c->Text("lblResultado"), "aberto");
  }
}

// The admission stays with insurer 10 while the patient is moved to 14, and that difference raises
// a question instead of a refusal. "Não" goes back to the patient's insurer field with nothing
// written, and the next save asks again because nothing was changed in between.
TEST_F(LancarCih, AnotherInsurerOnThePatientAsksFirst) {
  b_.Executa("UPDATE CADSOCIAL SET CD_CONVENIO = 14 WHERE NMATRICULA = 1");
  auto c = Abre();
  Define(*c, Cih, {{"APRESENTACAO", "03/2024"}});
  Clica(*c, "btnSalvar");
  ASSERT_TRUE(c->WaitFor([&] { return c->Has("btnNão"); }));
  EXPECT_EQ(UltimaMensagemDaSessao(*c),
            "O Convênio da internação e do paciente estão diferentes. Deseja gravar mesmo assim?");
  Clica(*c, "btnNão");
  c->WaitIdle();
  EXPECT_EQ(UltimoFoco(*c), c->Id("dbePacCD_CONVENIO"));
  EXPECT_TRUE(b_.Linhas("SELECT CD_CIH FROM CIH").empty());
  Clica(*c, "btnSalvar");
  ASSERT_TRUE(c->WaitFor([&] { return c->Has("btnSim"); }));
  // "Sim" accepts the difference as it stands: the save goes through with the patient still on
  // insurer 14.
  Clica(*c, "btnSim");
  EXPECT_TRUE(c->WaitFor([&] { return c->Text("lblResultado") == "fechado"; }));
  EXPECT_EQ(b_.Linhas("SELECT APRESENTACAO FROM CIH WHERE ID_INTERNACAO = 601"), Lista{"03/2024"});
}

// One save has to reach three tables: the CIH row, the month on the admission and the patient
// record. Reading each of them back shows that none was left behind.
TEST_F(LancarCih, SaveWritesTheRowTheAdmissionsMonthAndThePatientTogether) {
  auto c = Abre();
  Define(*c, Cih, {{"APRESENTACAO", "03/2024"}});
  Define(*c, Pac, {{"MAE", "ANA MARIA DA SILVA"}});
  Clica(*c, "btnSalvar");
  EXPECT_TRUE(c->WaitFor([&] { return c->Text("lblResultado") == "fechado"; })) << UltimaMensagemDaSessao(*c);
  EXPECT_EQ(b_.Linhas("SELECT APRESENTACAO || ' ' || CD_GUIA_SOLICITACAO FROM CIH WHERE ID_INTERNACAO = 601"),
            Lista{"03/2024 G-CONTA"});
  EXPECT_EQ(b_.Linhas("SELECT APRESENTACAO FROM INTERNACAO WHERE ID_INTERNACAO = 601"), Lista{"03/2024"});
  // CD_UNIDADE_ALTEROU is not among the inserted values, so the 1 after the name was put there by
  // the save and is the unit opened in Abre.
  EXPECT_EQ(b_.Linhas("SELECT MAE || ' ' || CD_UNIDADE_ALTEROU FROM CADSOCIAL WHERE NMATRICULA = 1"),
            Lista{"ANA MARIA DA SILVA 1"});
  // Opened again: the stored row, edited; the delete removes it and clears the admission's month.
  auto d = Abre();
  // A stored row comes back with a key other than 0. This tells that the second opening edits the
  // saved row and did not append another one.
  EXPECT_NE(Campo(*d, Cih, "CD_CIH"), "0");
  EXPECT_EQ(Campo(*d, Cih, "APRESENTACAO"), "03/2024");
  Clica(*d, "btnExcluir");
  ASSERT_TRUE(d->WaitFor([&] { return d->Has("btnSim"); }));
  EXPECT_EQ(UltimaMensagemDaSessao(*d), "Deseja realmente excluir esta CIH?");
  Clica(*d, "btnSim");
  EXPECT_TRUE(d->WaitFor([&] { return d->Text("lblResultado") == "fechado"; }));
  EXPECT_TRUE(b_.Linhas("SELECT CD_CIH FROM CIH").empty());
  EXPECT_EQ(b_.Linhas("SELECT COALESCE(APRESENTACAO, '-') FROM INTERNACAO WHERE ID_INTERNACAO = 601"), Lista{"-"});
}

// Both sessions open admission 601 before either saves, so each holds a new row for it. The first
// save wins; the second must fail as a whole, patient record included, and leave the clerk's input
// where it was.
TEST_F(LancarCih, ASecondSessionsRowIsRefusedAndTheInputStays) {
  auto c = Abre();
  auto outra = Abre();
  Define(*outra, Cih, {{"APRESENTACAO", "04/2024"}});
  Clica(*outra, "btnSalvar");
  ASSERT_TRUE(outra->WaitFor([&] { return outra->Text("lblResultado") == "fechado"; }))
      << UltimaMensagemDaSessao(*outra);
  Define(*c, Cih, {{"APRESENTACAO", "03/2024"}});
  Define(*c, Pac, {{"MAE", "OUTRA MAE"}});
  const size_t antes = test::MensagensDaSessao(*c).size();
  Clica(*c, "btnSalvar");
  // The text of the refusal is not fixed here, so the wait watches for the message count to grow.
  ASSERT_TRUE(c->WaitFor([&] { return test::MensagensDaSessao(*c).size() > antes; }));
  c->WaitIdle();
  // The first row stays; the form is open with the input in editing.
  EXPECT_EQ(b_.Linhas("SELECT APRESENTACAO FROM CIH WHERE ID_INTERNACAO = 601"), Lista{"04/2024"});
  EXPECT_EQ(b_.Linhas("SELECT MAE FROM CADSOCIAL WHERE NMATRICULA = 1"), Lista{"ANA DA SILVA"});
  EXPECT_EQ(c->Text("lblResultado"), "aberto");
  EXPECT_EQ(Campo(*c, Cih, "APRESENTACAO"), "03/2024");
  EXPECT_EQ(Campo(*c, Pac, "MAE"), "OUTRA MAE");
  // Writes one letter per dataset: "b" for browse and "e" for an insert or edit still open. "eee"
  // means the failed save left the CIH row, the admission and the patient all unposted, so the
  // clerk can correct and try again.
  std::string estados;
  c->Run([&] {
    for (TClientDataSet* d : {&Cih(), &Adm(), &Pac()}) estados += d->State() == data::dsBrowse ? "b" : "e";
  });
  EXPECT_EQ(estados, "eee");
  // Cancelled, nothing of the attempt is written.
  Clica(*c, "btnCancelar");
  EXPECT_TRUE(c->WaitFor([&] { return c->Text("lblResultado") == "fechado"; }));
  EXPECT_EQ(b_.Linhas("SELECT COUNT(*) FROM CIH"), Lista{"1"});
}

// Sheet 51 opens with month and guide from its account, so no CIH field has to be typed. Both
// sessions only change the patient's postal code and then save, and the later one meets the row
// the earlier one stored.
TEST_F(LancarCih, ASecondClerksRowOfOneSheetIsRefusedByItsUniqueKeyInPortuguese) {
  auto c = Abre("51", "btnAbreFA");
  auto outra = Abre("51", "btnAbreFA");
  const auto pac = []() -> TClientDataSet& { return frmLancar_CIH_FA().cdsPaciente; };
  for (TestClient* s : {outra.get(), c.get()}) Define(*s, pac, {{"CEP", "13560-001"}});
  Clica(*outra, "btnSalvar");
  ASSERT_TRUE(outra->WaitFor([&] { return outra->Text("lblResultado") == "fechado"; }))
      << UltimaMensagemDaSessao(*outra);
  const size_t antes = test::MensagensDaSessao(*c).size();
  Clica(*c, "btnSalvar");
  ASSERT_TRUE(c->WaitFor([&] { return test::MensagensDaSessao(*c).size() > antes; }));
  c->WaitIdle();
  const std::string m = UltimaMensagemDaSessao(*c);
  // Looking for the text at position 0 makes this a prefix test, so whatever the message adds
  // after the Portuguese sentence may vary.
  EXPECT_EQ(m.rfind("Atenção!!! <br><br>Violação de chave primária! Registro já existe...", 0), 0u) << m;
  EXPECT_EQ(c->Text("lblResultado"), "aberto");
  EXPECT_EQ(b_.Linhas("SELECT COUNT(*) FROM CIH"), Lista{"1"});
}

TEST_F(LancarCih, ANumberThatFindsNothingKeepsTheSearchLook) {
  // "99" is a number no admission has and "8x" is not a number at all. Both end in the same
  // message, with the search button visible and saving disabled.
  for (const char* numero : {"99", "8x"}) {
    SCOPED_TRACE(numero);
    auto c = b_.Abre("1", [] { return std::unique_ptr<web::Form>(std::make_unique<THospedeiroLancarCih>()); });
    ASSERT_TRUE(c->WaitFor([&] { return c->Has("btnAbre"); }));
    c->Run([] { dm().AbreUnidadeAtual(1); });
    Clica(*c, "btnAbre", {{"edNumero", numero}});
    ASSERT_TRUE(c->WaitFor([&] { return c->Has("btnAlterar"); }));
    c->WaitIdle();
    EXPECT_EQ(UltimaMensagemDaSessao(*c), "Impossível alterar internação!");
    EXPECT_TRUE(c->Prop("btnAlterar", "hidden").is_null());
    EXPECT_EQ(c->Prop("btnSalvar", "disabled"), true);
    // "(fechado)" here means that no admission row was loaded, not that a field was blank.
    EXPECT_EQ(Campo(*c, Adm, "ID_INTERNACAO"), "(fechado)");
    Clica(*c, "btnSair");
    EXPECT_TRUE(c->WaitFor([&] { return c->Text("lblResultado") == "fechado"; }));
  }
}

TEST_F(LancarCih, SheetsAndOrdersTakeTheirDefaultsAndSaveTheRowWithThePatient) {
  struct Caso {
    const char* nome;
    const char* botao;
    const char* numero;
    const char* mes;   // the month it opens with
    const char* guia;  // the guide it opens with
    // Four parts read from the CIH row: unit and number of the sheet, then unit and number of the
    // order, with '-' for NULL. "1 51 - -" is a row linked to sheet 51 and to no order.
    const char* elo;   // the stored row's link
  };
  // Sheet 51 is dated 20/04/2024 but its account says 05/2024, and the account wins. Sheet 52 has
  // no account and falls back on its date, giving 04/2024. Order 61 is dated 22/04/2024 and still
  // opens without a month.
  const Caso casos[] = {
      {"a sheet takes its account's month and guide", "btnAbreFA", "51", "05/2024", "G-FICHA", "1 51 - -"},
      {"a sheet without account takes its own month", "btnAbreFA", "52", "04/2024", "", "1 52 - -"},
      {"an order opens empty", "btnAbreSADT", "61", "", "", "- - 1 61"},
  };
  for (const Caso& k : casos) {
    SCOPED_TRACE(k.nome);
    BancosTabelas b;
    for (const std::string& sql : kCadastro) b.Executa(sql);
    auto c = b.Abre("1", [] { return std::unique_ptr<web::Form>(std::make_unique<THospedeiroLancarCih>()); });
    ASSERT_TRUE(c->WaitFor([&] { return c->Has("btnAbre"); }));
    c->Run([] { dm().AbreUnidadeAtual(1); });
    Clica(*c, k.botao, {{"edNumero", k.numero}});
    ASSERT_TRUE(c->WaitFor([&] { return c->Has("btnSalvar"); }));
    c->WaitIdle();
    EXPECT_EQ(Campo(*c, Cih, "APRESENTACAO"), k.mes);
    EXPECT_EQ(Campo(*c, Cih, "CD_GUIA_SOLICITACAO"), k.guia);
    // The order of kind 1 asks for its month, then for the guide; a bare postal code is refused.
    if (std::string(k.mes).empty()) {
      Clica(*c, "btnSalvar");
      c->WaitIdle();
      EXPECT_EQ(UltimaMensagemDaSessao(*c), "O mês de apresentação é obrigatório!");
      // Each gap is filled only after its message has come up, so the next save shows which check
      // follows.
      Define(*c, Cih, {{"APRESENTACAO", "04/2024"}});
      Clica(*c, "btnSalvar");
      c->WaitIdle();
      EXPECT_EQ(UltimaMensagemDaSessao(*c), "Informe o número da guia TISS. É obrigatório no CIHA!");
      Define(*c, Cih, {{"CD_GUIA_SOLICITACAO", "G-SADT"}});
    }
    // The patient dataset belongs to the form that was opened. The button is compared as
    // std::string because comparing two char pointers would compare addresses.
    const auto pac = [k]() -> TClientDataSet& {
      return std::string(k.botao) == "btnAbreFA" ? frmLancar_CIH_FA().cdsPaciente : frmLancar_CIH_SADT().cdsPaciente;
    };
    // Sheet 52 is of the kind-2 insurer: the patient is moved to it, and it asks for no guide.
    if (std::string(k.numero) == "52") Define(*c, pac, {{"CD_CONVENIO", "14"}});
    Define(*c, pac, {{"CEP", "-"}});
    Clica(*c, "btnSalvar");
    c->WaitIdle();
    EXPECT_EQ(UltimaMensagemDaSessao(*c), "Informe o CEP do paciente. É obrigatório no CIHA!");
    Define(*c, pac, {{"CEP", "13560-001"}});
    Clica(*c, "btnSalvar");
    EXPECT_TRUE(c->WaitFor([&] { return c->Text("lblResultado") == "fechado"; })) << UltimaMensagemDaSessao(*c);
    EXPECT_EQ(b.Linhas("SELECT COALESCE(CAST(CD_UNIDADE_FICHA AS VARCHAR(5)), '-') || ' ' || COALESCE(CAST(NFICHA "
                       "AS VARCHAR(5)), '-') || ' ' || COALESCE(CAST(CD_UNIDADE_SADT AS VARCHAR(5)), '-') || ' ' || "
                       "COALESCE(CAST(NSADT AS VARCHAR(5)), '-') FROM CIH"),
              Lista{k.elo});
    EXPECT_EQ(b.Linhas("SELECT CEP FROM CADSOCIAL WHERE NMATRICULA = 1"), Lista{"13560-001"});
    // A sheet or an order has no admission, so the save must not put its month on admission 601 of
    // the same patient.
    EXPECT_EQ(b.Linhas("SELECT COALESCE(APRESENTACAO, '-') FROM INTERNACAO WHERE ID_INTERNACAO = 601"), Lista{"-"});
  }
}

// The row exists only in the dataset, so confirming the delete just drops it and closes the form.
// PK is checked too: no entry for CIH may be left behind by a row that was never saved.
TEST_F(LancarCih, DeletingARowOnlyAppendedWritesNothing) {
  auto c = Abre("61", "btnAbreSADT");
  Define(*c, Cih, {{"APRESENTACAO", "04/2024"}});
  Clica(*c, "btnExcluir");
  ASSERT_TRUE(c->WaitFor([&] { return c->Has("btnSim"); }));
  Clica(*c, "btnSim");
  EXPECT_TRUE(c->WaitFor([&] { return c->Text("lblResultado") == "fechado"; }));
  EXPECT_TRUE(b_.Linhas("SELECT CD_CIH FROM CIH").empty());
  EXPECT_TRUE(b_.Linhas("SELECT ID FROM PK WHERE TABELA = 'CIH'").empty());
}

}  // namespace
}  // namespace orv

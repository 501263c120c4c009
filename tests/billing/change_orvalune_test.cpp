// The field-change rules of the billing fields: every lookup row against the schema and on a session, and
// the billing checks of single fields on a real database: the insurer's tables, the CIH table, the CIDs
// of the principal procedure, the service classification, the RAAS flag and the surveillance procedure.
#include <gtest/gtest.h>

#include "billing/u_change_orvalune.h"
#include "billing/u_dm_listas.h"
#include "billing/u_dm_ovlu.h"
#include "platform/data/errors.h"
#include "tests/shell/regras_busca_teste.h"
#include "tests/shell/sessao_busca.h"

namespace orv {
namespace {

using test::kNuloRegra;
using test::TfrmTesteRegras;
using web::test::TestClient;

// Sessions over a database seeded with one row in every table the lookups read.
class ChangeOrvaluneBuscas : public ::testing::Test {
 protected:
  // Runs once for the suite, so both tests share one seeded database. The keys that SemeiaTabelas
  // returns stay in b_->chaves, where the session test needs them to know which row each lookup
  // should find.
  static void SetUpTestSuite() {
    b_ = new test::BancosRegras;
    // The CIH procedure comes from the unified table.
    b_->chaves = test::SemeiaTabelas(b_->main, {&TChange_Orvalune::Buscas()}, {{"PROCEDIMENTO.CD_TABELA", "'UNIFICADA'"}});
  }
  static void TearDownTestSuite() { delete b_; }
  static test::BancosRegras* b_;
};
test::BancosRegras* ChangeOrvaluneBuscas::b_ = nullptr;

// Works on the main database alone, without a session, so a lookup whose text no longer fits the
// schema fails here, apart from the form behaviour tested next.
TEST_F(ChangeOrvaluneBuscas, EveryLookupPreparesAgainstTheSchema) {
  test::PreparaBuscas(b_->main, TChange_Orvalune::Buscas());
}

// Goes through the same table of lookups on a live session, with the seeded keys; a lookup added
// to Buscas() is covered by both tests without a change here.
TEST_F(ChangeOrvaluneBuscas, EveryLookupFillsClearsAndComplainsOnce) {
  test::SessaoRegras s(b_->Config());
  test::VerificaBuscas(s, TChange_Orvalune::Buscas(), b_->chaves);
}

}  // namespace
}  // namespace orv

namespace orv {
namespace {

using Mensagens = std::vector<std::string>;

// The billing checks of single fields, on a session over a few rows per table.
class ChangeOrvaluneRegras : public ::testing::Test {
 protected:
  // The rows give each check a hit and a miss. Insurer 1 accepts the tables UNIFICADA and UNIMED,
  // so procedures 1 and 3 suit it and 2 (AMB92) does not. CID A00 is tied to 0303010010 in PC and
  // in PCS, B01 in neither. Changing a row here changes the expected values of several tests.
  static void SetUpTestSuite() {
    b_ = new test::BancosRegras;
    b_->Executa({
        "INSERT INTO CONVENIOS (CD_CONVENIO, NOME, ABRV_CONVENIO, CD_TAB_HOSP) "
        "VALUES (1, 'UNIMED SERRA', 'UNIMED', 'UNIFICADA')",
        "INSERT INTO PLANOS (CD_CONVENIO, CD_PLANO, DE_PLANO) VALUES (1, 'A1', 'PLANO OURO')",
        "INSERT INTO PLANOS (CD_CONVENIO, CD_PLANO, DE_PLANO) VALUES (1, 'A2', 'PLANO PRATA')",
        "INSERT INTO PROCEDIMENTO (ID_PROCED, CD_TABELA, CD_PROCED, DE_PROCED) "
        "VALUES (1, 'UNIFICADA', '0303010010', 'TRATAMENTO CLINICO')",
        "INSERT INTO PROCEDIMENTO (ID_PROCED, CD_TABELA, CD_PROCED, DE_PROCED) "
        "VALUES (2, 'AMB92', '10101012', 'CONSULTA AMB')",
        "INSERT INTO PROCEDIMENTO (ID_PROCED, CD_TABELA, CD_PROCED, DE_PROCED) "
        "VALUES (3, 'UNIMED', 'P001', 'PACOTE UNIMED')",
        "INSERT INTO CID (CD_CID, DESCRICAO) VALUES ('A00', 'COLERA')",
        "INSERT INTO CID (CD_CID, DESCRICAO) VALUES ('B01', 'VARICELA')",
        "INSERT INTO PC (CD_PROCED, CD_CID) VALUES ('0303010010', 'A00')",
        "INSERT INTO PCS (CD_PROCED, CD_CID) VALUES ('0303010010', 'A00')",
        "INSERT INTO TU_SERVICO (CD_SERVICO, DE_SERVICO) VALUES ('135', 'SERVICO')",
        "INSERT INTO TU_SERV_CLASS (CD_SERVICO, CD_CLASS, DE_CLASS) VALUES ('135', '001', 'CLASSE UM')",
        "INSERT INTO CADPROCED (CD_PROCED, NOME, VALOR, VLR_TOTA) VALUES ('0301010072', 'CONSULTA', 10, 12)",
        "INSERT INTO CADPROCED (CD_PROCED, NOME, VALOR, VLR_TOTA) VALUES ('0301010080', 'OUTRA', 5, 6)",
        "INSERT INTO PR (CD_PROCED, CD_REGISTRO) VALUES ('0301010072', 'AA')",
        "INSERT INTO PR (CD_PROCED, CD_REGISTRO) VALUES ('0301010080', '01')",
        "INSERT INTO ESPECIALIDADES (CD_ESPEC, ESPECIFICACAO) VALUES ('1', 'VIGILANCIA')",
        "INSERT INTO VS_TBPROC (PR_CODIGO, PR_DESCRI, CD_PROCED, CD_ESPEC, CD_SERVICO, CD_CLASS) "
        "VALUES (5, 'INSPECAO SANITARIA', '0301010072', '1', '135', '001')",
    });
  }
  static void TearDownTestSuite() { delete b_; }
  // Each test gets a new session, but the database is the one the whole suite shares: rows written
  // by one test would still be there for the next.
  void SetUp() override { s_ = std::make_unique<test::SessaoRegras>(b_->Config()); }
  // The admission dataset with that insurer (none: closed).
  void Internacao(const char* convenio) {
    // Closing first drops the row of the previous case. A null pointer stops there; an empty
    // string leaves an appended row whose insurer is unset; "1" fills it in. "No admission" and
    // "admission without insurer" are therefore two different states.
    s_->c.Run([&] {
      data::TClientDataSet& interna = dmOvlu().cdsInterna;
      interna.Close();
      if (!convenio) return;
      // The helper runs once per case on the same dataset, so the field is added only while it is
      // not there yet.
      if (!interna.FindField("CD_CONVENIO")) interna.AddField("CD_CONVENIO", data::FieldType::Integer);
      interna.CreateDataSet();
      interna.Append();
      if (*convenio) interna.FieldByName("CD_CONVENIO").SetAsString(convenio);
    });
  }
  // Taken before an action and handed to NovasMensagens, so that only the messages the action
  // itself adds are compared.
  size_t Vistas() { return test::Mensagens(s_->c).size(); }

  static test::BancosRegras* b_;
  std::unique_ptr<test::SessaoRegras> s_;
};
test::BancosRegras* ChangeOrvaluneRegras::b_ = nullptr;

// The handler compares the procedure's table with the hospital table and the abbreviation of the
// open admission's insurer. Without an admission or an insurer there is nothing to compare with,
// and the procedure stays without a question.
TEST_F(ChangeOrvaluneRegras, APerformedProcedureMustBelongToTheInsurersTables) {
  struct Caso {
    const char* nome;
    const char* convenio;  // nullptr: no admission; "": no insurer
    const char* id_proced;
    const char* botao;  // the answer to the question, "" when none is asked
    const char *id_depois, *tabela_depois;
  };
  // Procedure 2 belongs to AMB92, which is neither UNIFICADA nor UNIMED, so with insurer 1 it
  // raises the question: Yes keeps id 2, No clears it. With the first two admissions the same
  // procedure 2 passes in silence.
  const Caso casos[] = {
      {"no admission open", nullptr, "2", "", "2", "AMB92"},
      {"an admission without insurer", "", "2", "", "2", "AMB92"},
      {"the insurer's hospital table", "1", "1", "", "1", "UNIFICADA"},
      {"the insurer's abbreviation", "1", "3", "", "3", "UNIMED"},
      {"another table, kept with Yes", "1", "2", "btnSim", "2", "AMB92"},
      {"another table, refused with No", "1", "2", "btnNão", kNuloRegra, kNuloRegra},
  };
  for (const Caso& k : casos) {
    Internacao(k.convenio);
    // Responde runs the change, presses the given button if a question comes up and returns the
    // question's text. An empty button stands for a case where no question may appear, which the
    // empty expected text below verifies.
    const std::string pergunta = s_->Responde(
        [&] {
          s_->form
              ->Novo("cdsInterna", {"ID_PROCED_REA", "CD_PROCED_REA", "DE_PROCED_REA", "CD_TABELA_REA"},
                     "ID_PROCED_REA", TChange_Orvalune::Id_Proced_Rea_OnChange)
              .FieldByName("ID_PROCED_REA")
              .SetAsString(k.id_proced);
        },
        k.botao);
    EXPECT_EQ(pergunta, *k.botao ? "Procedimento inválido para o Convênio do Paciente! Deseja continuar mesmo assim?"
                                 : "")
        << k.nome;
    // The empty step changes nothing; it reads the fields as they stand after the question has
    // been answered.
    auto r = s_->Roda([] {});
    EXPECT_EQ(r["ID_PROCED_REA"], k.id_depois) << k.nome;
    EXPECT_EQ(r["CD_TABELA_REA"], k.tabela_depois) << k.nome;
    // A refusal must empty the whole group of fields: an id cleared on its own would leave the
    // code and description of a procedure that is no longer chosen.
    if (r["ID_PROCED_REA"] == kNuloRegra) {
      EXPECT_EQ(r["CD_PROCED_REA"], kNuloRegra) << k.nome;
      EXPECT_EQ(r["DE_PROCED_REA"], kNuloRegra) << k.nome;
    }
  }
  Internacao(nullptr);
}

// The insurer comes from the account's own CD_CONVENIO field here, not from the admission dataset,
// which is kept closed to show that the check does not depend on it.
TEST_F(ChangeOrvaluneRegras, AnAccountProcedureIsReadAndCheckedAgainstTheInsurer) {
  struct Caso {
    const char* id_proced;
    const char* botao;
    const char *mensagem, *id_depois, *tabela_depois;
  };
  // Procedure 1 is of the insurer's hospital table and passes; 2 is of AMB92 and is refused with
  // No; 99 has no row in PROCEDIMENTO, so it is reported and cleared before any question about the
  // insurer arises.
  const Caso casos[] = {
      {"1", "", "", "1", "UNIFICADA"},
      {"2", "btnNão", "", kNuloRegra, kNuloRegra},
      {"99", "", "Procedimento não encontrado!", kNuloRegra, kNuloRegra},
  };
  // The account's own insurer decides, whatever admission the billing module holds for another form.
  Internacao(nullptr);
  for (const Caso& k : casos) {
    const size_t antes = Vistas();
    s_->Responde(
        [&] {
          data::TClientDataSet& conta = s_->form->Novo("cdsConta", {"ID_PROCED", "CD_PROCED", "DE_PROCED", "CD_TABELA",
                                                              "CD_CONVENIO"},
                                                 "ID_PROCED", TChange_Orvalune::Id_Proced_Conta_OnChange);
          // The insurer must be in place before the procedure: the handler sits on ID_PROCED and
          // runs as soon as that field is set, reading CD_CONVENIO at that moment.
          conta.FieldByName("CD_CONVENIO").SetAsString("1");
          conta.FieldByName("ID_PROCED").SetAsString(k.id_proced);
        },
        k.botao);
    auto r = s_->Roda([] {});
    EXPECT_EQ(r["ID_PROCED"], k.id_depois) << k.id_proced;
    EXPECT_EQ(r["CD_TABELA"], k.tabela_depois) << k.id_proced;
    // The question put for procedure 2 is not counted as a message, hence the empty list for that
    // case.
    EXPECT_EQ(s_->NovasMensagens(antes), *k.mensagem ? Mensagens{k.mensagem} : Mensagens{}) << k.id_proced;
  }
  Internacao(nullptr);
}

// Unlike the two checks above, this one asks nothing and needs no admission: procedure 2, of
// AMB92, is refused outright with a message and its fields are cleared, while procedure 1 keeps
// its id and gets the code 0303010010.
TEST_F(ChangeOrvaluneRegras, ACihProcedureMustComeFromTheUnifiedTable) {
  for (auto [id, depois, mensagem] :
       {std::tuple{"1", "1", ""},
        {"2", kNuloRegra, "Procedimento inválido para o CIH! Procedimento deve ser da Tabela Unificada!"}}) {
    const size_t antes = Vistas();
    auto r = s_->Roda([&] {
      s_->form
          ->Novo("cdsCIHInt", {"ID_PROCED_REA", "CD_PROCED_REA", "DE_PROCED_REA", "CD_TABELA_REA"}, "ID_PROCED_REA",
                 TChange_Orvalune::Id_Proced_Rea_Cih_OnChange)
          .FieldByName("ID_PROCED_REA")
          .SetAsString(id);
    });
    EXPECT_EQ(r["ID_PROCED_REA"], depois) << id;
    EXPECT_EQ(r["CD_PROCED_REA"], *mensagem ? kNuloRegra : "0303010010") << id;
    EXPECT_EQ(s_->NovasMensagens(antes), *mensagem ? Mensagens{mensagem} : Mensagens{}) << id;
  }
}

// Both handlers first look the CID up and then compare it with CD_PROCED_REA. An unknown CID and
// an incompatible one both end with cleared fields, but only the incompatible one aborts the
// change.
TEST_F(ChangeOrvaluneRegras, TheCidsMustSuitThePrincipalProcedure) {
  struct Caso {
    const char* nome;
    void (*handler)(data::TField&);
    const char *descricao, *proced, *cid;
    const char* mensagem;
    bool aborta;
    const char *cid_depois, *descricao_depois;
  };
  const char* const kPrincipal = "CID Principal incompatível com o Procedimento Principal!";
  const char* const kSecundario = "CID Secundário incompatível com o Procedimento Principal!";
  // B01 shows the difference the procedure makes: with none given it is merely described as
  // VARICELA, with 0303010010 it is refused. Z99 is not in CID at all, so it gets the "not found"
  // message and never reaches the comparison.
  const Caso casos[] = {
      {"principal without procedure: looked up only", TChange_Orvalune::Cd_Cid_Princ_OnChange, "CID_PRINC", "", "B01",
       "", false, "B01", "VARICELA"},
      {"principal compatible", TChange_Orvalune::Cd_Cid_Princ_OnChange, "CID_PRINC", "0303010010", "A00", "", false,
       "A00", "COLERA"},
      {"principal incompatible", TChange_Orvalune::Cd_Cid_Princ_OnChange, "CID_PRINC", "0303010010", "B01",
       kPrincipal, true, kNuloRegra, kNuloRegra},
      {"principal not found", TChange_Orvalune::Cd_Cid_Princ_OnChange, "CID_PRINC", "0303010010", "Z99",
       "CID 10 não encontrado!", false, kNuloRegra, kNuloRegra},
      {"secondary incompatible", TChange_Orvalune::Cd_Cid_Sec_OnChange, "CID_SECUND", "0303010010", "B01",
       kSecundario, true, kNuloRegra, kNuloRegra},
      {"secondary compatible", TChange_Orvalune::Cd_Cid_Sec_OnChange, "CID_SECUND", "0303010010", "A00", "", false,
       "A00", "COLERA"},
      {"secondary left blank", TChange_Orvalune::Cd_Cid_Sec_OnChange, "CID_SECUND", "0303010010", "", "", false,
       kNuloRegra, kNuloRegra},
  };
  for (const Caso& k : casos) {
    const size_t antes = Vistas();
    auto r = s_->Roda([&] {
      data::TClientDataSet& ds = s_->form->Novo("cdsInterna", {"CD_CID", k.descricao, "CD_PROCED_REA"}, "CD_CID", nullptr);
      // An old description is planted so that clearing can be seen; on an empty field, a handler
      // that left the text alone would pass as well.
      ds.FieldByName(k.descricao).SetAsString("ANTIGA");
      ds.FieldByName("CD_PROCED_REA").SetAsString(k.proced);
      // Attached only now, after the description and the procedure are set, so that the handler
      // runs for the CID alone and finds the procedure already there.
      ds.FieldByName("CD_CID").OnChange = k.handler;
      ds.FieldByName("CD_CID").SetAsString(k.cid);
    });
    EXPECT_EQ(r["CD_CID"], k.cid_depois) << k.nome;
    EXPECT_EQ(r[k.descricao], k.descricao_depois) << k.nome;
    // The result carries an "abort" entry only when the change was aborted, so its presence is
    // compared rather than its content.
    EXPECT_EQ(r.count("abort") > 0, k.aborta) << k.nome;
    EXPECT_EQ(s_->NovasMensagens(antes), *k.mensagem ? Mensagens{k.mensagem} : Mensagens{}) << k.nome;
  }
}

// The description depends on the pair of service and class. With the class blank the old text is
// removed without a message; a pair missing from TU_SERV_CLASS, such as 135/009, removes it with
// one.
TEST_F(ChangeOrvaluneRegras, TheServiceClassificationIsDescribedWhenBothAreGiven) {
  struct Caso {
    const char *servico, *classe, *mensagem, *de_class;
  };
  const Caso casos[] = {
      {"135", "", "", kNuloRegra},
      {"135", "001", "", "CLASSE UM"},
      {"135", "009", "Código do Serviço/Classificação inválido!", kNuloRegra},
  };
  for (const Caso& k : casos) {
    const size_t antes = Vistas();
    auto r = s_->Roda([&] {
      data::TClientDataSet& ds = s_->form->Novo("cdsProd", {"CD_SERVICO", "CD_CLASS", "DE_CLASS"}, "CD_CLASS", nullptr);
      ds.FieldByName("DE_CLASS").SetAsString("ANTIGA");
      ds.FieldByName("CD_SERVICO").SetAsString(k.servico);
      // The service is already filled in when the handler is attached, so setting the class is the
      // one change that triggers it.
      ds.FieldByName("CD_CLASS").OnChange = TChange_Orvalune::CD_SERV_CLASS_OnChange;
      ds.FieldByName("CD_CLASS").SetAsString(k.classe);
    });
    EXPECT_EQ(r["DE_CLASS"], k.de_class) << k.servico << "/" << k.classe;
    // A refused pair clears the description but leaves the service as typed.
    EXPECT_EQ(r["CD_SERVICO"], k.servico);
    EXPECT_EQ(s_->NovasMensagens(antes), *k.mensagem ? Mensagens{k.mensagem} : Mensagens{});
  }
}

// The flag follows the register stored in PR: 0301010072 has AA and ends with S, 0301010080 has 01
// and ends with N.
TEST_F(ChangeOrvaluneRegras, ARaasLineIsFlaggedByItsProcedure) {
  for (auto [proced, raas] : {std::pair{"0301010072", "S"}, {"0301010080", "N"}}) {
    auto r = s_->Roda([&] {
      s_->form
          ->Novo("cdsRAAS", {"CD_PROCED", "NOME", "PROCEDIMENTO", "PROCED", "DE_PROCED", "VALOR", "FLG_RAAS",
                             "CD_GRUPOATEND"},
                 "CD_PROCED", TChange_Orvalune::CD_PROCED_RAAS_OnChange)
          .FieldByName("CD_PROCED")
          .SetAsString(proced);
    });
    EXPECT_EQ(r["FLG_RAAS"], raas) << proced;
    EXPECT_EQ(r["CD_GRUPOATEND"], "00") << proced;
    EXPECT_EQ(r["DE_PROCED"], r["NOME"]) << proced;
    // Two null fields would also satisfy the equality above, so the name must be shown to be
    // filled.
    EXPECT_NE(r["NOME"], kNuloRegra) << proced;
  }
  // VALOR ends with the procedure's value, not its total.
  auto r = s_->Roda([] {});
  // The loop ended with 0301010080, seeded with VALOR 5 and VLR_TOTA 6, so 5 tells the two apart.
  // Both sides are parsed to decimals, which keeps the number's formatting out of the comparison.
  EXPECT_EQ(Decimal::ParseBR(r["VALOR"]), Decimal::ParseBR("5"));
}

// One code brings in the VS_TBPROC row plus the descriptions kept elsewhere: the procedure's name
// from CADPROCED, the speciality from ESPECIALIDADES and the class from TU_SERV_CLASS. An unknown
// code must undo all of it.
TEST_F(ChangeOrvaluneRegras, ASurveillanceProcedureFillsItsEightFields) {
  const std::vector<std::string> campos = {"PR_CODIGO",     "PR_DESCRI",  "CD_PROCED", "DE_PROCED", "CD_ESPEC",
                                           "ESPECIFICACAO", "CD_SERVICO", "CD_CLASS",  "DE_CLASS"};
  size_t antes = Vistas();
  auto r = s_->Roda([&] {
    s_->form->Novo("cdsVisa", campos, "PR_CODIGO", TChange_Orvalune::CD_PROCEDIMENTO_OnChange)
        .FieldByName("PR_CODIGO")
        .SetAsString("5");
  });
  const std::map<std::string, std::string> esperado = {
      {"PR_DESCRI", "INSPECAO SANITARIA"}, {"CD_PROCED", "0301010072"}, {"DE_PROCED", "CONSULTA"},
      {"CD_ESPEC", "1"},                   {"ESPECIFICACAO", "VIGILANCIA"}, {"CD_SERVICO", "135"},
      {"CD_CLASS", "001"},                 {"DE_CLASS", "CLASSE UM"}};
  for (const auto& [campo, valor] : esperado) EXPECT_EQ(r[campo], valor) << campo;
  EXPECT_EQ(s_->NovasMensagens(antes), Mensagens{});

  antes = Vistas();
  // The same dataset is used again while it still holds the values of code 5, so the nulls checked
  // next are the work of the failed lookup, which clears the typed code too.
  r = s_->Roda([&] { s_->form->cds->FieldByName("PR_CODIGO").SetAsString("99"); });
  for (const std::string& campo : campos) EXPECT_EQ(r[campo], kNuloRegra) << campo;
  EXPECT_EQ(s_->NovasMensagens(antes), Mensagens{"Procedimento não encontrado!"});
  const auto focos = test::Focos(s_->c);
  ASSERT_FALSE(focos.empty());
  // Only the last focus request counts: the user must end up back in the field to type another
  // code.
  EXPECT_EQ(focos.back(), s_->c.Id("dbeCampo"));
}

// The effect lies outside the form's dataset: the handler fills cdsLisPlano in the session's list
// module. That is why the list is fetched inside Run, and the results are copied to locals for the
// checks afterwards.
TEST_F(ChangeOrvaluneRegras, ThePatientsInsurerFillsTheSessionsPlanList) {
  int planos = -1;
  std::string plano;
  s_->c.Run([&] {
    data::TClientDataSet& lista = dmLista().Lista("cdsLisPlano");
    data::TClientDataSet& ds = s_->form->Novo("cdsPaciente", {"CD_CONVENIO", "CONVENIO", "CD_PLANO"}, "CD_CONVENIO",
                                              TChange_principal::CD_CONVENIO_PAC_OnChange);
    ds.FieldByName("CD_CONVENIO").SetAsString("1");
    // -1 marks a list that was never opened, so it cannot be mistaken for one opened without rows.
    planos = lista.Active() ? lista.RecordCount() : -1;
    plano = ds.FieldByName("CD_PLANO").IsNull() ? kNuloRegra : ds.FieldByName("CD_PLANO").AsString();
  });
  EXPECT_EQ(planos, 2);
  EXPECT_EQ(plano, kNuloRegra) << "two plans: none is chosen";
}

}  // namespace
}  // namespace orv

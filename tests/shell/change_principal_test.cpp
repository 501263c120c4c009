// The field-change rules of the shared registers: the text normalisers as tables of cases, every lookup
// row against the schema and on a session, and the members with a step of their own on a real database.
#include <gtest/gtest.h>

#include "platform/data/errors.h"
#include "shell/u_change_principal.h"
#include "tests/shell/regras_busca_teste.h"
#include "tests/shell/sessao_busca.h"

namespace orv {
namespace {

using test::kNuloRegra;
using test::TfrmTesteRegras;
using web::test::TestClient;
using Acao = TextoCorrigido::Acao;

// Expected result of a rule that stores text and shows no message; the cases where a rule clears
// the field use the constant below or spell out their message.
TextoCorrigido Grava(const char* t) { return {Acao::Grava, t, ""}; }
const TextoCorrigido kLimpaChangePrincipalTest{Acao::Limpa, "", ""};

// The rules are called directly as functions from text to result, with no field or dataset, so a
// failure here lies in the rule itself and not in the handler that applies it.
TEST(ChangePrincipalTextos, TheNormalisersStoreWhatTheRulesSay) {
  struct Caso {
    const char* nome;
    // A plain function pointer, so a rule that needs another argument has to be wrapped in a
    // lambda that captures nothing.
    TextoCorrigido (*regra)(std::string_view);
    const char* texto;
    TextoCorrigido esperado;
  };
  // CorrigeZeros also takes a width, which the pointer in Caso has no room for. The width is
  // written inside the lambda because a capture would stop it converting to that pointer.
  auto zeros2 = [](std::string_view t) { return CorrigeZeros(t, 2); };
  auto zeros3 = [](std::string_view t) { return CorrigeZeros(t, 3); };
  const Caso casos[] = {
      {"10 digits", CorrigeTelefone, "11 3234 5678", Grava("(11) 3234-5678")},
      {"11 digits", CorrigeTelefone, "11 93234 5678", Grava("(11)93234-5678")},
      {"8 digits", CorrigeTelefone, "3234 5678", Grava("(00) 3234-5678")},
      {"9 digits", CorrigeTelefone, "93234 5678", Grava("(00)93234-5678")},
      {"3 digits as typed", CorrigeTelefone, "190", Grava("190")},
      {"a masked 10-digit phone", CorrigeTelefone, "(11) 3234-5678", Grava("(11) 3234-5678")},
      {"the blank mask", CorrigeTelefone, "(  )     -", kLimpaChangePrincipalTest},
      {"the blank area", CorrigeTelefone, "(  )", kLimpaChangePrincipalTest},
      {"blank phone", CorrigeTelefone, "   ", kLimpaChangePrincipalTest},
      {"CID of 3", CorrigeCodigoCid, "j18", Grava("J18.")},
      {"CID of 4", CorrigeCodigoCid, "j189", Grava("J18.9")},
      {"CID with its point", CorrigeCodigoCid, "J18.9", Grava("J18.9")},
      {"CID of 4 ending in a point", CorrigeCodigoCid, "j18.", Grava("J18.")},
      {"blank CID", CorrigeCodigoCid, "  ", kLimpaChangePrincipalTest},
      {"7 with 2 digits", zeros2, "7", Grava("07")},
      {"7 with 3 digits", zeros3, "7", Grava("007")},
      {"a longer number keeps its digits", zeros2, "1234", Grava("1234")},
      {"no number", zeros2, "x", kLimpaChangePrincipalTest},
      {"no number, 3 digits", zeros3, "x", kLimpaChangePrincipalTest},
      {"blank code", zeros3, " ", kLimpaChangePrincipalTest},
      {"upper case", Maiusculo, "ação", Grava("AÇÃO")},
      {"blank upper case", Maiusculo, "", kLimpaChangePrincipalTest},
      {"s", CorrigeSimNao, "s", Grava("S")},
      {"n", CorrigeSimNao, "n", Grava("N")},
      {"sn", CorrigeSimNao, "sn", Grava("SN")},
      {"X", CorrigeSimNao, "X", {Acao::Limpa, "", "Informe \"S\" ou \"N\" !"}},
      {"ns is not within SN", CorrigeSimNao, "ns", {Acao::Limpa, "", "Informe \"S\" ou \"N\" !"}},
      {"blank S/N", CorrigeSimNao, " ", kLimpaChangePrincipalTest},
  };
  // All three parts are compared for each case: a cleared field with a message and one without
  // differ only in mensagem. The action is cast to int so that a failure prints a number.
  for (const Caso& k : casos) {
    const TextoCorrigido r = k.regra(k.texto);
    EXPECT_EQ(static_cast<int>(r.acao), static_cast<int>(k.esperado.acao)) << k.nome;
    EXPECT_EQ(r.texto, k.esperado.texto) << k.nome;
    EXPECT_EQ(r.mensagem, k.esperado.mensagem) << k.nome;
  }
}

// The result is weight over height squared, rounded to two places: 70 / (1.75 * 1.75) = 22.857,
// stored as "22,86". A height of 175 gives the same result as 1,75, so it is read as centimetres,
// yet the field keeps the number as it was typed.
TEST(ChangePrincipalTextos, CalculaIMCComputesFromTheTypedAndTheStoredValue) {
  struct Caso {
    const char* peso;      // stored first ("" null)
    const char* estatura;  // stored first
    const char* campo;     // the field typed into
    const char* texto;
    // Null is expected when the weight is 0; "1", the value seeded below, means that the handler
    // left the field alone.
    const char* imc;       // IMC after, kNuloRegra for null
    const char* campo_depois;
  };
  const Caso casos[] = {
      {"70", "", "ESTATURA", "175", "22,86", "175"},
      {"70", "", "ESTATURA", "1,75", "22,86", "1,75"},
      {"", "1,75", "PESO", "70", "22,86", "70"},
      {"", "175", "PESO", "70", "22,86", "70"},
      {"", "1,75", "PESO", "0", kNuloRegra, "0"},
      {"70", "1,75", "PESO", "abc", "1", "70"},      // not a number: everything as it was
      {"70", "1,75", "ESTATURA", "", "1", "1,75"},  // empty: nothing happens
  };
  for (const Caso& k : casos) {
    data::TClientDataSet ds("cdsTriagem");
    ds.AddField("PESO", data::FieldType::Float);
    ds.AddField("ESTATURA", data::FieldType::Float);
    ds.AddField("IMC", data::FieldType::String, 10);
    ds.CreateDataSet();
    ds.Append();
    // A value no case computes, so an untouched IMC can be told from one that was recomputed or
    // set to null.
    ds.FieldByName("IMC").SetAsString("1");
    // An empty string in the case leaves the field null, as Append made it, which stands for a
    // value not yet filled in.
    if (*k.peso) ds.FieldByName("PESO").SetAsString(k.peso);
    if (*k.estatura) ds.FieldByName("ESTATURA").SetAsString(k.estatura);
    // Both fields share one handler, so it has to work out from the field it receives which value
    // was typed and which one is already stored in the row.
    for (const char* nome : {"PESO", "ESTATURA"}) ds.FieldByName(nome).OnSetText = TChange_principal::CalculaIMC;
    // SetText is the path of typed input and runs OnSetText; the stored values above were put in
    // before the handler was attached.
    ds.FieldByName(k.campo).SetText(k.texto);
    const data::TField& imc = ds.FieldByName("IMC");
    // Null is turned into its own marker before the comparison, so that it cannot pass for an
    // empty text.
    EXPECT_EQ(imc.IsNull() ? kNuloRegra : imc.AsString(), std::string(k.imc)) << k.campo << " " << k.texto;
    EXPECT_EQ(ds.FieldByName(k.campo).AsString(), k.campo_depois) << k.campo << " " << k.texto;
  }
}

// The same rules reached through a field: the handler has to turn a "store" result into a value
// and a "clear" result into null, not into an empty string.
TEST(ChangePrincipalTextos, TheTextHandlersStoreNullOrTheText) {
  data::TClientDataSet ds("cdsPaciente");
  ds.AddField("FONE", data::FieldType::String, 20);
  ds.CreateDataSet();
  ds.Append();
  data::TField& fone = ds.FieldByName("FONE");
  fone.OnSetText = TChange_principal::CorrigeTELEFONE;
  fone.SetText("1132345678");
  EXPECT_EQ(fone.AsString(), "(11) 3234-5678");
  // The mask with no digits is what an emptied masked input sends. The field holds a phone at this
  // point, so null proves that the old value was removed.
  fone.SetText("(  )     -");
  EXPECT_TRUE(fone.IsNull());
  fone.OnSetText = TChange_principal::VerificaSN;
  fone.SetText("X");  // the message is silent outside a session
  EXPECT_TRUE(fone.IsNull());
}

// Sessions over a database seeded with one row in every table the lookups read.
class ChangePrincipalBuscas : public ::testing::Test {
 protected:
  // The databases are built once for the suite and shared by both tests, so neither may rely on
  // rows changed by the other.
  static void SetUpTestSuite() {
    b_ = new test::BancosRegras;
    // The seeding works from the lookup table itself, so a new lookup gets its row without a
    // change here. The extra pairs give a SQL literal, quotes included, for a named column. The
    // returned keys are what the session test later hands to VerificaBuscas.
    b_->chaves = test::SemeiaTabelas(b_->main, {&TChange_principal::Buscas()},
                                     {{"REGIAO.CD_MUNICIPIO", "'00007'"}, {"RUAS.CD_BAIRRO", "'00007'"}});
  }
  static void TearDownTestSuite() { delete b_; }
  static test::BancosRegras* b_;
};
// A static member needs this definition outside the class; it stays null until SetUpTestSuite
// runs.
test::BancosRegras* ChangePrincipalBuscas::b_ = nullptr;

// Needs the main database but no session: it compares the lookups with the schema before the next
// test runs them on fields.
TEST_F(ChangePrincipalBuscas, EveryLookupPreparesAgainstTheSchema) {
  test::PreparaBuscas(b_->main, TChange_principal::Buscas());
}

TEST_F(ChangePrincipalBuscas, EveryLookupFillsClearsAndComplainsOnce) {
  test::SessaoRegras s(b_->Config());
  test::VerificaBuscas(s, TChange_principal::Buscas(), b_->chaves);
}

}  // namespace
}  // namespace orv

namespace orv {
namespace {

// The members with a step of their own, on a session over a few rows per table.
class ChangePrincipalRegras : public ::testing::Test {
 protected:
  // The rows are chosen in contrasting pairs: insurer 1 has one plan and insurer 2 has two;
  // patient 10 is still admitted, 12 left two days ago and 11 was never admitted; item 000123 is
  // inactive and 000124 active. Changing a row changes the case that depends on it.
  static void SetUpTestSuite() {
    b_ = new test::BancosRegras;
    // Admission and discharge dates are counted back from CURRENT_DATE, so the discharge of
    // patient 12 is two days old on whatever day the tests run.
    b_->Executa({
        "INSERT INTO CADMUN (CD_MUNICIPIO, MUNICIPIO, UF) VALUES ('420540', 'FLORIANOPOLIS', 'SC')",
        "INSERT INTO REGIAO (CD_BAIRRO, DESCRICAO, CD_MUNICIPIO) VALUES ('00007', 'CENTRO', '420540')",
        "INSERT INTO CEP (CD_CEP, CD_MUNICIPIO) VALUES ('88010000', '420540')",
        "INSERT INTO CONVENIOS (CD_CONVENIO, NOME) VALUES (1, 'UM PLANO')",
        "INSERT INTO CONVENIOS (CD_CONVENIO, NOME) VALUES (2, 'DOIS PLANOS')",
        "INSERT INTO PLANOS (CD_CONVENIO, CD_PLANO, DE_PLANO) VALUES (1, 'A1', 'PLANO OURO')",
        "INSERT INTO PLANOS (CD_CONVENIO, CD_PLANO, DE_PLANO) VALUES (2, 'B1', 'PLANO PRATA')",
        "INSERT INTO PLANOS (CD_CONVENIO, CD_PLANO, DE_PLANO) VALUES (2, 'B2', 'PLANO BRONZE')",
        "INSERT INTO CADUNI (CD_UNIDADE, NOMEFANTASIA) VALUES (1, 'HOSPITAL')",
        "INSERT INTO CADSOCIAL (NMATRICULA, NOME) VALUES (10, 'INTERNADA')",
        "INSERT INTO CADSOCIAL (NMATRICULA, NOME) VALUES (11, 'LIVRE')",
        "INSERT INTO CADSOCIAL (NMATRICULA, NOME) VALUES (12, 'ALTA RECENTE')",
        "INSERT INTO INTERNACAO (ID_INTERNACAO, CD_UNIDADE, CD_INTERNACAO, NMATRICULA, DT_INTERNA) "
        "VALUES (1, 1, 500, 10, CURRENT_DATE - 5)",
        "INSERT INTO INTERNACAO (ID_INTERNACAO, CD_UNIDADE, CD_INTERNACAO, NMATRICULA, DT_INTERNA, DT_SAIDA) "
        "VALUES (2, 1, 501, 12, CURRENT_DATE - 9, CURRENT_DATE - 2)",
        "INSERT INTO CADEST (CADPRO, DISC1, UNID1, FLG_ATIVO) VALUES ('000123', 'DIPIRONA', 'CP', 'F')",
        "INSERT INTO CADEST (CADPRO, DISC1, UNID1, FLG_ATIVO) VALUES ('000124', 'PARACETAMOL', 'CP', 'T')",
        "INSERT INTO CADEST_OUTROS (CD_MEDICAMENTO, DISC1, UNID1, CD_APLICACAO) VALUES ('55', 'CHA', 'ML', 1)",
    });
  }
  static void TearDownTestSuite() { delete b_; }
  // Each test gets a session of its own over the shared databases, so messages and datasets do not
  // carry over from one test to the next.
  void SetUp() override {
    s_ = std::make_unique<test::SessaoRegras>(b_->Config());
    // Borrowed from the session just created; it is valid only as long as s_ holds that session.
    c_ = &s_->c;
  }
  // Runs the action in the session and returns the dataset's fields by name, with null as
  // kNuloRegra. An extra "abort" entry appears when the action was aborted.
  std::map<std::string, std::string> Roda(const std::function<void()>& acao) { return s_->Roda(acao); }
  std::string Responde(std::function<void()> acao, const std::string& botao) { return s_->Responde(acao, botao); }
  // Passing nullptr as the handler lets a test fill fields first and attach the rule afterwards.
  data::TClientDataSet& Novo(const std::string& nome, const std::vector<std::string>& campos, const std::string& campo,
                             void (*handler)(data::TField&)) {
    return s_->form->Novo(nome, campos, campo, handler);
  }
  std::vector<std::string> NovasMensagens(size_t antes) { return s_->NovasMensagens(antes); }

  static test::BancosRegras* b_;
  std::unique_ptr<test::SessaoRegras> s_;
  TestClient* c_ = nullptr;
};
test::BancosRegras* ChangePrincipalRegras::b_ = nullptr;

using Mensagens = std::vector<std::string>;

TEST_F(ChangePrincipalRegras, ANeighbourhoodIsZeroFilledBeforeItsLookup) {
  // Messages pile up in the session, so the count before the action marks where the new ones
  // begin.
  const size_t antes = test::Mensagens(*c_).size();
  auto r = Roda([&] {
    Novo("cdsPaciente", {"CD_BAIRRO", "BAIRRO", "CD_MUNICIPIO"}, "CD_BAIRRO", TChange_principal::CD_BAIRRO_OnChange)
        .FieldByName("CD_BAIRRO")
        .SetAsString("7");
  });
  // The code is stored padded to five digits, 7 becoming 00007, and only that form matches the row
  // in REGIAO. The same row also supplies the municipality.
  EXPECT_EQ(r["CD_BAIRRO"], "00007");
  EXPECT_EQ(r["BAIRRO"], "CENTRO");
  EXPECT_EQ(r["CD_MUNICIPIO"], "420540");
  EXPECT_EQ(NovasMensagens(antes), Mensagens{});
  bool conversao = false;
  // The exception is caught inside the run, at the assignment that raises it, and only a flag is
  // carried out to the assertion.
  c_->Run([&] {
    try {
      // Uses the dataset the first run created, whose CD_BAIRRO still has its handler.
      s_->form->cds->FieldByName("CD_BAIRRO").SetAsString("x");
    } catch (const data::EConvertError&) {
      conversao = true;
    }
  });
  EXPECT_TRUE(conversao) << "a neighbourhood that is no number raises the conversion error";
}

TEST_F(ChangePrincipalRegras, APostalCodeMustExistAndBelongToTheMunicipality) {
  struct Caso {
    // With this flag off the postal code is not checked at all: the first case keeps a code that
    // has no row in CEP.
    bool importou;
    const char *cep, *municipio;
    const char* mensagem;  // "" none
    bool aborta;
    // The two failures clear different fields: an unknown code clears CEP, while a mismatch keeps
    // CEP and clears the municipality.
    const char *cep_depois, *municipio_depois;
  };
  // The second case must match the row '88010000' / '420540' although the screen holds "88010-000"
  // and "4205407", so neither the dash nor the seventh digit may count. A blank code passes
  // unchecked even with the flag on.
  const Caso casos[] = {
      {false, "99999-999", "4205407", "", false, "99999-999", "4205407"},
      {true, "88010-000", "4205407", "", false, "88010-000", "4205407"},
      {true, "99999-999", "4205407", "O CEP informado é inválido ! <br><br>A operação será cancelada!", true,
       kNuloRegra, "4205407"},
      {true, "88010-000", "3550308", "O Município é incompatível com CEP informado ! <br><br>A operação será cancelada!",
       true, "88010-000", kNuloRegra},
      {true, "   ", "3550308", "", false, "   ", "3550308"},
  };
  for (const Caso& k : casos) {
    const size_t antes = test::Mensagens(*c_).size();
    auto r = Roda([&] {
      dm().ImportouCEP = k.importou;
      data::TClientDataSet& ds = Novo("cdsPaciente", {"CEP", "CD_MUNICIPIO"}, "CEP", nullptr);
      // Has to be in place before CEP is assigned, because the handler compares the code's
      // municipality with this field.
      ds.FieldByName("CD_MUNICIPIO").SetAsString(k.municipio);
      ds.FieldByName("CEP").OnChange = TChange_principal::CEP_OnChange;
      ds.FieldByName("CEP").SetAsString(k.cep);
    });
    EXPECT_EQ(r["CEP"], k.cep_depois) << k.cep << " " << k.municipio;
    EXPECT_EQ(r["CD_MUNICIPIO"], k.municipio_depois) << k.cep << " " << k.municipio;
    EXPECT_EQ(r.count("abort") > 0, k.aborta) << k.cep << " " << k.municipio;
    EXPECT_EQ(NovasMensagens(antes), *k.mensagem ? Mensagens{k.mensagem} : Mensagens{}) << k.cep;
  }
}

TEST_F(ChangePrincipalRegras, AnInsurerWithOnePlanFillsThePlan) {
  // The first element names the tuple type, which the second, a bare braced list, then takes.
  // Insurer 2 has plans B1 and B2, so there is no single one to choose and both plan fields stay
  // null.
  for (auto [convenio, plano, descricao] : {std::tuple{"1", "A1", "PLANO OURO"}, {"2", kNuloRegra, kNuloRegra}}) {
    auto r = Roda([&] {
      data::TClientDataSet& ds = Novo("cdsPaciente", {"CD_CONVENIO", "CONVENIO", "FLG_EXIGE_PLANO_PAC", "CD_PLANO", "DE_PLANO"},
                                      "CD_CONVENIO", TChange_principal::CD_CONVENIO_PAC_OnChange);
      // Attached before the insurer is set, so that a plan code stored by the insurer's handler
      // fires the plan's own handler in turn.
      ds.FieldByName("CD_PLANO").OnChange = TChange_principal::CD_PLANO_OnChange;
      ds.FieldByName("CD_CONVENIO").SetAsString(convenio);
    });
    EXPECT_EQ(r["CD_PLANO"], plano) << convenio;
    EXPECT_EQ(r["DE_PLANO"], descricao) << convenio;
    EXPECT_NE(r["CONVENIO"], kNuloRegra) << convenio;
  }
}

TEST_F(ChangePrincipalRegras, AnAdmittedPatientIsRefusedInTheAdmissionDataset) {
  struct Caso {
    const char *dataset, *matricula, *mensagem, *matricula_depois, *nome;
  };
  // Patient 10 appears twice to show that the dataset's name decides: the number is refused in
  // cdsInterna and accepted in cdsPaciente.
  const Caso casos[] = {
      {"cdsInterna", "10", "Paciente já está internado! No. da Internação: 500", kNuloRegra, kNuloRegra},
      {"cdsInterna", "11", "", "11", "LIVRE"},
      {"cdsPaciente", "10", "", "10", "INTERNADA"},
  };
  for (const Caso& k : casos) {
    const size_t antes = test::Mensagens(*c_).size();
    auto r = Roda([&] {
      Novo(k.dataset, {"NMATRICULA", "NOME", "CPF"}, "NMATRICULA", TChange_principal::NMATRICULA_OnChange)
          .FieldByName("NMATRICULA")
          .SetAsString(k.matricula);
    });
    EXPECT_EQ(r["NMATRICULA"], k.matricula_depois) << k.dataset << k.matricula;
    EXPECT_EQ(r["NOME"], k.nome) << k.dataset << k.matricula;
    EXPECT_EQ(NovasMensagens(antes), *k.mensagem ? Mensagens{k.mensagem} : Mensagens{});
  }
}

TEST_F(ChangePrincipalRegras, ANewAdmissionAsksAboutARecentDischarge) {
  struct Caso {
    const char* matricula;
    const char* botao;  // the answer, "" when no question
    const char *mensagem, *matricula_depois, *nome;
  };
  // Answering no clears the number, and answering yes goes on to the name. Patient 10, who has no
  // discharge date, is refused outright without a question.
  const Caso casos[] = {
      {"12", "btnNão", "", kNuloRegra, kNuloRegra},
      {"12", "btnSim", "", "12", "ALTA RECENTE"},
      {"11", "", "", "11", "LIVRE"},
      {"10", "", "Paciente já está internado!<br>Internação: 500", kNuloRegra, kNuloRegra},
  };
  for (const Caso& k : casos) {
    const size_t antes = test::Mensagens(*c_).size();
    // Responde presses the named button and returns the text of the question, which is empty when
    // none was asked.
    const std::string pergunta = Responde(
        [&] {
          Novo("cdsInterna", {"NMATRICULA", "NOME", "CD_CONVENIO", "CD_PLANO"}, "NMATRICULA",
               TChange_principal::NMATRICULA_CONVENIO_OnChange)
              .FieldByName("NMATRICULA")
              .SetAsString(k.matricula);
        },
        k.botao);
    if (*k.botao) {
      // Only the fixed start and end are compared, because the discharge date between them depends
      // on the day of the run. A result of 0 from rfind at position 0 means that the text begins
      // with this prefix.
      EXPECT_EQ(pergunta.rfind("Paciente possui alta recente!<br><br>  Internação: 501<br>  Alta: ", 0), 0u) << pergunta;
      EXPECT_NE(pergunta.find("<br><br>  Deseja realmente registrar nova internação?"), std::string::npos) << pergunta;
    } else {
      EXPECT_EQ(pergunta, "") << k.matricula;
    }
    // Responde returns only the question, so an empty action is run to read the fields as the
    // answer left them.
    auto r = Roda([] {});
    EXPECT_EQ(r["NMATRICULA"], k.matricula_depois) << k.matricula << k.botao;
    EXPECT_EQ(r["NOME"], k.nome) << k.matricula << k.botao;
    EXPECT_EQ(NovasMensagens(antes), *k.mensagem ? Mensagens{k.mensagem} : Mensagens{});
  }
}

TEST_F(ChangePrincipalRegras, AContinuousUseItemMustBeAnActiveStockItem) {
  struct Caso {
    const char *cadpro, *mensagem, *cadpro_depois, *disc1;
  };
  // An inactive item loses its code, while an unknown one only gives a message and keeps it. In
  // both cases the old description stays.
  const Caso casos[] = {
      {"000124", "", "000124", "PARACETAMOL"},
      {"000123", "Produto INATIVO - DIPIRONA<br><br>Operação cancelada!", kNuloRegra, "ANTIGO"},
      {"999999", "Produto não Cadastrado!", "999999", "ANTIGO"},
  };
  for (const Caso& k : casos) {
    const size_t antes = test::Mensagens(*c_).size();
    auto r = Roda([&] {
      data::TClientDataSet& ds = Novo("cdsPaciente", {"CADPRO", "DISC1", "UNID1"}, "CADPRO", nullptr);
      // An earlier description, so the test can tell one that was replaced from one that was left
      // alone.
      ds.FieldByName("DISC1").SetAsString("ANTIGO");
      ds.FieldByName("CADPRO").OnChange = TChange_principal::CADPRO_USO_OnChange;
      ds.FieldByName("CADPRO").SetAsString(k.cadpro);
    });
    EXPECT_EQ(r["CADPRO"], k.cadpro_depois) << k.cadpro;
    EXPECT_EQ(r["DISC1"], k.disc1) << k.cadpro;
    EXPECT_EQ(NovasMensagens(antes), *k.mensagem ? Mensagens{k.mensagem} : Mensagens{});
  }
}

TEST_F(ChangePrincipalRegras, TheContinuousUseRowTakesAStockItemOrAnOutsideDrug) {
  std::string disc1, cadpro, medicamento;
  c_->Run([&] {
    // Here the handlers work on the data module's own dataset, so its fields are built by hand
    // instead of through Novo.
    data::TClientDataSet& uso = dm().cdsPacUso;
    for (const char* nome : {"CADPRO", "CD_MEDICAMENTO", "DISC1", "UNID1", "CD_APLICACAO"})
      uso.AddField(nome, data::FieldType::String, 150);
    uso.CreateDataSet();
    uso.Append();
    uso.FieldByName("CADPRO").OnChange = TChange_principal::CADPRO_PACUSO_OnChange;
    uso.FieldByName("CD_MEDICAMENTO").OnChange = TChange_principal::CD_MEDICAMENTO_PACUSO_OnChange;
    // The order matters: the stock item goes in first, so that setting the medicine has a code to
    // clear and a description to replace.
    uso.FieldByName("CADPRO").SetAsString("000124");
    disc1 = uso.FieldByName("DISC1").AsString();
    uso.FieldByName("CD_MEDICAMENTO").SetAsString("55");
    cadpro = uso.FieldByName("CADPRO").IsNull() ? kNuloRegra : uso.FieldByName("CADPRO").AsString();
    medicamento = uso.FieldByName("DISC1").AsString();
  });
  EXPECT_EQ(disc1, "PARACETAMOL");
  EXPECT_EQ(cadpro, kNuloRegra);
  EXPECT_EQ(medicamento, "CHA");
}

}  // namespace
}  // namespace orv

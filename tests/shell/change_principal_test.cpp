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

TextoCorrigido Grava(const char* t) { return {Acao::Grava, t, ""}; }
const TextoCorrigido kLimpa{Acao::Limpa, "", ""};

TEST(ChangePrincipalTextos, TheNormalisersStoreWhatTheRulesSay) {
  struct Caso {
    const char* nome;
    TextoCorrigido (*regra)(std::string_view);
    const char* texto;
    TextoCorrigido esperado;
  };
  auto zeros2 = [](std::string_view t) { return CorrigeZeros(t, 2); };
  auto zeros3 = [](std::string_view t) { return CorrigeZeros(t, 3); };
  const Caso casos[] = {
      {"10 digits", CorrigeTelefone, "11 3234 5678", Grava("(11) 3234-5678")},
      {"11 digits", CorrigeTelefone, "11 93234 5678", Grava("(11)93234-5678")},
      {"8 digits", CorrigeTelefone, "3234 5678", Grava("(00) 3234-5678")},
      {"9 digits", CorrigeTelefone, "93234 5678", Grava("(00)93234-5678")},
      {"3 digits as typed", CorrigeTelefone, "190", Grava("190")},
      {"a masked 10-digit phone", CorrigeTelefone, "(11) 3234-5678", Grava("(11) 3234-5678")},
      {"the blank mask", CorrigeTelefone, "(  )     -", kLimpa},
      {"the blank area", CorrigeTelefone, "(  )", kLimpa},
      {"blank phone", CorrigeTelefone, "   ", kLimpa},
      {"CID of 3", CorrigeCodigoCid, "j18", Grava("J18.")},
      {"CID of 4", CorrigeCodigoCid, "j189", Grava("J18.9")},
      {"CID with its point", CorrigeCodigoCid, "J18.9", Grava("J18.9")},
      {"CID of 4 ending in a point", CorrigeCodigoCid, "j18.", Grava("J18.")},
      {"blank CID", CorrigeCodigoCid, "  ", kLimpa},
      {"7 with 2 digits", zeros2, "7", Grava("07")},
      {"7 with 3 digits", zeros3, "7", Grava("007")},
      {"a longer number keeps its digits", zeros2, "1234", Grava("1234")},
      {"no number", zeros2, "x", kLimpa},
      {"no number, 3 digits", zeros3, "x", kLimpa},
      {"blank code", zeros3, " ", kLimpa},
      {"upper case", Maiusculo, "ação", Grava("AÇÃO")},
      {"blank upper case", Maiusculo, "", kLimpa},
      {"s", CorrigeSimNao, "s", Grava("S")},
      {"n", CorrigeSimNao, "n", Grava("N")},
      {"sn", CorrigeSimNao, "sn", Grava("SN")},
      {"X", CorrigeSimNao, "X", {Acao::Limpa, "", "Informe \"S\" ou \"N\" !"}},
      {"ns is not within SN", CorrigeSimNao, "ns", {Acao::Limpa, "", "Informe \"S\" ou \"N\" !"}},
      {"blank S/N", CorrigeSimNao, " ", kLimpa},
  };
  for (const Caso& k : casos) {
    const TextoCorrigido r = k.regra(k.texto);
    EXPECT_EQ(static_cast<int>(r.acao), static_cast<int>(k.esperado.acao)) << k.nome;
    EXPECT_EQ(r.texto, k.esperado.texto) << k.nome;
    EXPECT_EQ(r.mensagem, k.esperado.mensagem) << k.nome;
  }
}

TEST(ChangePrincipalTextos, CalculaIMCComputesFromTheTypedAndTheStoredValue) {
  struct Caso {
    const char* peso;      // stored first ("" null)
    const char* estatura;  // stored first
    const char* campo;     // the field typed into
    const char* texto;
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
    ds.FieldByName("IMC").SetAsString("1");
    if (*k.peso) ds.FieldByName("PESO").SetAsString(k.peso);
    if (*k.estatura) ds.FieldByName("ESTATURA").SetAsString(k.estatura);
    for (const char* nome : {"PESO", "ESTATURA"}) ds.FieldByName(nome).OnSetText = TChange_principal::CalculaIMC;
    ds.FieldByName(k.campo).SetText(k.texto);
    const data::TField& imc = ds.FieldByName("IMC");
    EXPECT_EQ(imc.IsNull() ? kNuloRegra : imc.AsString(), std::string(k.imc)) << k.campo << " " << k.texto;
    EXPECT_EQ(ds.FieldByName(k.campo).AsString(), k.campo_depois) << k.campo << " " << k.texto;
  }
}

TEST(ChangePrincipalTextos, TheTextHandlersStoreNullOrTheText) {
  data::TClientDataSet ds("cdsPaciente");
  ds.AddField("FONE", data::FieldType::String, 20);
  ds.CreateDataSet();
  ds.Append();
  data::TField& fone = ds.FieldByName("FONE");
  fone.OnSetText = TChange_principal::CorrigeTELEFONE;
  fone.SetText("1132345678");
  EXPECT_EQ(fone.AsString(), "(11) 3234-5678");
  fone.SetText("(  )     -");
  EXPECT_TRUE(fone.IsNull());
  fone.OnSetText = TChange_principal::VerificaSN;
  fone.SetText("X");  // the message is silent outside a session
  EXPECT_TRUE(fone.IsNull());
}

// Sessions over a database seeded with one row in every table the lookups read.
class ChangePrincipalBuscas : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    main_ = new test::TestDatabase(schema::DatabaseKind::Main);
    log_ = new test::TestDatabase(schema::DatabaseKind::Log);
    chaves_ = new std::map<std::string, std::string>(test::SemeiaTabelas(
        *main_, {&TChange_principal::Buscas()}, {{"REGIAO.CD_MUNICIPIO", "'00007'"}, {"RUAS.CD_BAIRRO", "'00007'"}}));
  }
  static void TearDownTestSuite() {
    delete main_;
    delete log_;
    delete chaves_;
  }
  static test::TestDatabase* main_;
  static test::TestDatabase* log_;
  static std::map<std::string, std::string>* chaves_;
};
test::TestDatabase* ChangePrincipalBuscas::main_ = nullptr;
test::TestDatabase* ChangePrincipalBuscas::log_ = nullptr;
std::map<std::string, std::string>* ChangePrincipalBuscas::chaves_ = nullptr;

TEST_F(ChangePrincipalBuscas, EveryLookupPreparesAgainstTheSchema) {
  test::PreparaBuscas(*main_, TChange_principal::Buscas());
}

TEST_F(ChangePrincipalBuscas, EveryLookupFillsClearsAndComplainsOnce) {
  Configuracao config;
  config.banco = main_->options().location;
  config.usuario = main_->options().user;
  config.banco_log = log_->options().location;
  TestClient c(test::SessaoBusca(config, [] { return std::make_unique<TfrmTesteRegras>(); }));
  ASSERT_TRUE(c.WaitFor([&] { return c.Has("dbeCampo"); }));
  TfrmTesteRegras* form = nullptr;
  c.Run([&] { form = static_cast<TfrmTesteRegras*>(web::Session::Current().MainForm()); });
  test::VerificaBuscas(c, form, TChange_principal::Buscas(), *chaves_);
}

}  // namespace
}  // namespace orv

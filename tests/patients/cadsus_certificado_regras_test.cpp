// The pure rules of the certificate lookup: its filter checks and parameters, the token's text rule
// and the thumbprint comparison.
#include <gtest/gtest.h>

#include "patients/u_cadsus_certificado.h"

namespace orv {
namespace {

// Checks the pure functions behind the certificate lookup with tables of inputs and expected
// results, with no session, service or certificate file. The filters are first accepted or refused
// with a message and a field to focus, then turned into the query's parameters. The other tests
// cover taking the token out of an answer and matching thumbprints.
TEST(CADSUSCertificadoRegras, FilterChecks) {
  const std::string nenhum = "Informe ao menos um parâmetro para pesquisa!";
  const std::string so_nome =
      "Ao informar o Nome do Paciente, é obrigatório informar mais o Nome da Mãe ou Nascimento do mesmo!";
  const std::string so_mae =
      "Ao informar o Nome da Mãe do Paciente, é obrigatório informar mais o Nome ou Nascimento do mesmo!";
  struct Caso {
    CriteriosCADSUS c;
    std::string mensagem, foco;  // empty: accepted
  };
  // The criteria are name, birth date, CPF, card and mother's name, in that order. A birth date
  // alone counts as no filter, and so do blanks. A name or a mother's name needs a second filter,
  // while a CPF or a card is enough by itself.
  const Caso casos[] = {
      {{}, nenhum, "edNome"},
      {{"", "10/05/1980", "", "", ""}, nenhum, "edNome"},
      {{"  ", "", " ", "", ""}, nenhum, "edNome"},
      {{"JOSE", "", "", "", ""}, so_nome, "edNome"},
      {{"", "", "", "", "MARIA"}, so_mae, "edNomeMae"},
      {{"JOSE", "", "123.456.789-01", "", ""}, "", ""},
      {{"", "", "", "898001160660001", "MARIA"}, "", ""},
      {{"JOSE", "10/05/1980", "", "", ""}, "", ""},
      {{"", "10/05/1980", "", "", "MARIA"}, "", ""},
      {{"JOSE", "", "", "", "MARIA"}, "", ""},
  };
  for (const Caso& k : casos) {
    auto f = VerificaCriteriosCADSUSCertificado(k.c);
    // A null result means accepted and is compared as empty texts.
    EXPECT_EQ(f ? f->Mensagem : "", k.mensagem) << k.c.Nome << "|" << k.c.Nascimento << "|" << k.c.NomeMae;
    EXPECT_EQ(f ? f->Foco : "", k.foco);
    if (f) { EXPECT_EQ(f->Tipo, 2); }
  }
}

TEST(CADSUSCertificadoRegras, Parameters) {
  using T = ParametroCADSUS::Tipo;
  struct Caso {
    CriteriosCADSUS c;
    std::vector<ParametroCADSUS> parametros;
  };
  // An identifier replaces all other filters, and the CPF goes before the card. The ten digits of
  // "023.456.789-0" are padded on the left to 00234567890. The impossible date 31/02/1980 keeps
  // its parameter, with an empty value.
  const Caso casos[] = {
      {{"JOSE", "", "023.456.789-0", "898001160660001", ""}, {{T::Identificador, "00234567890", kRaizCPF}}},
      {{"", "", "", "8980 0116 0660 001", ""}, {{T::Identificador, "898001160660001", kRaizCNS}}},
      {{"JOSE", "10/05/1980", "", "", "MARIA"},
       {{T::Nascimento, "19800510000000", ""}, {T::Nome, "JOSE", ""}, {T::Mae, "MARIA", ""}}},
      {{"", "10/05/1980", "", "", "MARIA"}, {{T::Nascimento, "19800510000000", ""}, {T::Mae, "MARIA", ""}}},
      {{"JOSE", "31/02/1980", "", "", ""}, {{T::Nascimento, "", ""}, {T::Nome, "JOSE", ""}}},
      {{"JOSE", "", "", "", "MARIA"}, {{T::Nome, "JOSE", ""}, {T::Mae, "MARIA", ""}}},
  };
  for (const Caso& k : casos) EXPECT_EQ(EscolheParametrosCADSUSCertificado(k.c).parametros, k.parametros) << k.c.Nome;
}

TEST(CADSUSCertificadoRegras, TokenOfTheAnswer) {
  // Either key is taken, with or without blanks around the colon. A value that is missing or has
  // no closing quote gives an empty token.
  const std::pair<std::string, std::string> casos[] = {
      {R"({"token":"abc.def"})", "abc.def"},
      {R"({"access_token": "eyJ1", "expires_in": 1800})", "eyJ1"},
      {R"({ "token" :  "x" })", "x"},
      {R"({"erro":"certificado"})", ""},
      {R"({"token":)", ""},
      {R"({"token": "sem fim)", ""},
      {"", ""},
  };
  for (const auto& [resposta, token] : casos) EXPECT_EQ(TokenDaRespostaCADSUS(resposta), token) << resposta;
}

TEST(CADSUSCertificadoRegras, ThumbprintsCompareWithoutCaseBlanksAndColons) {
  const std::string a = "A1B2C3D4E5F60718293A4B5C6D7E8F9012345678";
  EXPECT_TRUE(MesmaImpressaoCertificado(a, a));
  EXPECT_TRUE(MesmaImpressaoCertificado(a, " a1:b2:c3:d4:e5:f6:07:18:29:3a:4b:5c:6d:7e:8f:90:12:34:56:78 "));
  EXPECT_TRUE(MesmaImpressaoCertificado(a, "a1b2 c3d4 e5f6 0718 293a 4b5c 6d7e 8f90 1234 5678"));
  EXPECT_FALSE(MesmaImpressaoCertificado(a, "A1B2C3D4E5F60718293A4B5C6D7E8F9012345679"));
  EXPECT_FALSE(MesmaImpressaoCertificado(a, ""));
  // Two empty thumbprints do not match, so an unset one selects no certificate.
  EXPECT_FALSE(MesmaImpressaoCertificado("", ""));
}

}  // namespace
}  // namespace orv

// The household register's pure rules: territory codes, the Coelho score and its classes, the EVFam
// class, the address marker and the member write-back of each variant.
#include <gtest/gtest.h>

#include <map>

#include "patients/u_domicilio_regras.h"

namespace orv {
namespace {

// Segmento and MicroArea are two characters wide, Area and Familia four, with zeros added on the
// left: "2" as Area gives "0002". Surrounding blanks are dropped, and a sign or a number too long
// for its column is refused. Lowercase "fa" is refused here, so a field meant to accept it has to
// raise the case before calling.
TEST(NormalizaCodigo, PaddedWithinTheColumnsOrRefused) {
  using P = TParteCodigo;
  struct Caso {
    const char* texto;
    P parte;
    // std::nullopt is a refusal, while an empty string is a blank input accepted as blank; callers
    // must keep the two apart.
    std::optional<std::string> esperado;
  };
  const Caso casos[] = {
      {"7", P::MicroArea, "07"},   {"FA", P::MicroArea, "FA"},  {"fa", P::MicroArea, std::nullopt},
      {"A1", P::MicroArea, std::nullopt}, {"123", P::MicroArea, std::nullopt}, {"99", P::Segmento, "99"},
      {"100", P::Segmento, std::nullopt}, {"-1", P::Segmento, std::nullopt},  {"+5", P::Area, std::nullopt},
      {"FA", P::Segmento, std::nullopt},  {"2", P::Area, "0002"},            {"9999", P::Familia, "9999"},
      {"10000", P::Familia, std::nullopt}, {" 12 ", P::Familia, "0012"},      {"  ", P::Area, ""},
      {"0", P::Segmento, "00"},
  };
  for (const Caso& c : casos) EXPECT_EQ(NormalizaCodigo(c.texto, c.parte), c.esperado) << "'" << c.texto << "'";
}

// Counts in the order of the page: bedridden, physical, mental, malnourished, dependent, unemployed,
// illiterate, infants, elderly, hypertensive, diabetic.
TEST(ScoreCoelho, WeightsSanitationCrowdingAndClass) {
  struct Caso {
    std::vector<int> quantidades;
    bool saneamento;
    const char* comodo;
    int score;
    const char* rotulo;
    const char* valor;
  };
  // The scores are sums of weights. In the first case two bedridden at 3 points and one
  // hypertensive at 1 give 7; in the fifth the unemployed brings 2 and the five other conditions 1
  // each, again 7. Bad sanitation adds 3 and comodo "3" another 3, the 6 of the third case. The
  // classes change between 4 and 5, 6 and 7, and 7 and 9.
  const Caso casos[] = {
      {{2, 0, 0, 0, 0, 0, 0, 0, 0, 1, 0}, false, "", 7, "R02", "R02"},
      {{0, 0, 0, 0, 2, 0, 0, 0, 0, 0, 0}, false, "", 4, "Nenhum", "R00"},
      {{0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0}, true, "3", 6, "R01", "R01"},
      {{1, 1, 1, 0, 0, 0, 0, 0, 0, 0, 0}, false, "", 9, "R03", "R03"},
      {{0, 0, 0, 0, 0, 1, 1, 1, 1, 1, 1}, false, "0", 7, "R02", "R02"},
      {{0, 0, 0, 0, 0, 0, 1, 0, 0, 0, 0}, false, "2", 3, "Nenhum", "R00"},
      {{0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0}, false, "", 0, "Nenhum", "R00"},
      {{0, 0, 0, 1, 0, 0, 0, 0, 0, 0, 0}, false, "2", 5, "R01", "R01"},
  };
  for (const Caso& c : casos) {
    const int score = ScoreCoelho(c.quantidades, c.saneamento, c.comodo);
    EXPECT_EQ(score, c.score);
    EXPECT_STREQ(ClasseRisco(score).rotulo, c.rotulo) << score;
    EXPECT_STREQ(ClasseRisco(score).valor, c.valor) << score;
  }
  // Counts are matched to items by position, so a new item also needs a place in each vector
  // above.
  ASSERT_EQ(ItensCoelho().size(), 11u);
}

// More inhabitants than rooms is class "3", as many is "2", fewer is "0". With no inhabitants or
// no rooms there is no ratio and so no class.
TEST(ClasseComodo, InhabitantsPerRoomAndTheirPoints) {
  struct Caso {
    int habitantes, comodos;
    std::optional<std::string> classe;
    int pontos;
  };
  for (const Caso& c : {Caso{5, 4, "3", 3}, Caso{4, 4, "2", 2}, Caso{3, 4, "0", 0}, Caso{0, 4, std::nullopt, 0},
                        Caso{3, 0, std::nullopt, 0}}) {
    EXPECT_EQ(ClasseComodo(c.habitantes, c.comodos), c.classe) << c.habitantes << "/" << c.comodos;
    // An empty list of counts is taken as zeros, which leaves the points of the crowding class
    // alone; no class adds nothing.
    EXPECT_EQ(ScoreCoelho({}, false, c.classe.value_or("")), c.pontos) << c.habitantes << "/" << c.comodos;
  }
}

TEST(ClasseVulnerabilidade, ByTheNumberOfYes) {
  // The keys stand on both sides of each limit: up to 4 is low, 5 and 6 moderate, 7 to 14 high.
  const std::map<int, std::pair<std::string, std::string>> esperado = {
      {0, {"Baixa", "B"}}, {4, {"Baixa", "B"}}, {5, {"Moderada", "M"}}, {6, {"Moderada", "M"}},
      {7, {"Alta", "A"}},  {14, {"Alta", "A"}}};
  for (const auto& [sim, classe] : esperado) {
    const auto c = ClasseVulnerabilidade(sim);
    ASSERT_TRUE(c) << sim;
    EXPECT_EQ(c->rotulo, classe.first) << sim;
    EXPECT_EQ(c->valor, classe.second) << sim;
  }
  EXPECT_FALSE(ClasseVulnerabilidade(15));
  EXPECT_FALSE(ClasseVulnerabilidade(-1));
  EXPECT_EQ(PerguntasEVFam().size(), 14u);
}

TEST(MarcadorEndereco, StreetAndNumberCutToFifty) {
  EXPECT_EQ(MarcadorEndereco("RUA DAS FLORES", "12"), "[ATUALIZAR] RUA DAS FLORES 12");
  const std::string longo(45, 'A');
  // The prefix takes 12 characters and 38 letters fill the rest of the 50, so the number is lost
  // entirely.
  EXPECT_EQ(MarcadorEndereco(longo, "1234"), "[ATUALIZAR] " + std::string(38, 'A'));
  auto cedilhas = [](int n) {
    std::string r;
    // This letter takes two bytes in UTF-8, so a cut by bytes would end the text too early.
    for (int i = 0; i < n; ++i) r += "Ç";
    return r;
  };
  // Cut by characters, not bytes: 12 + 17 + 21 = 50.
  EXPECT_EQ(MarcadorEndereco("AVENIDA SÃO JOÃO " + cedilhas(30), "1"), "[ATUALIZAR] AVENIDA SÃO JOÃO " + cedilhas(21));
}

// One table: per variant and member kind, what each written column gets. "casa" the household's value,
// "casa?" the household's when not blank, "antigo" the member's former code, "-" null.
TEST(ColunasRetorno, TheColumnsOfEachVariant) {
  using G = TGravacaoMembros;
  using V = TValorRetorno;
  auto texto = [](const TColunaRetorno& c) -> std::string {
    switch (c.valor) {
      case V::DoDomicilio: return "casa";
      case V::DoDomicilioSePreenchido: return "casa?";
      case V::CodigoAnterior: return "antigo:" + c.origem;
      case V::Limpa: return "-";
      case V::Situacao: return c.texto;
      case V::Hoje: return "hoje";
      case V::Marcador: return "marcador";
      case V::DaLinha: return "linha";
      case V::Ativo: return "T";
    }
    // A value the switch doesn't know becomes "?", which matches no expected entry and fails the
    // comparison.
    return "?";
  };
  using Mapa = std::map<std::string, std::string>;
  const Mapa mantido = {{"SEGMENTO", "casa"},      {"AREA", "casa"},         {"MICROAREA", "casa"},
                        {"FAMILIA", "casa"},       {"CD_LOGRADOURO", "casa"}, {"ENDERECO", "casa"},
                        {"NUMERO", "casa"},        {"CD_BAIRRO", "casa"},     {"CD_MUNICIPIO", "casa"},
                        {"FONE", "casa?"},         {"CEP", "casa?"},          {"ESUS_RESP_FAMILIA", "linha"}};
  // A saved member who stays is no longer marked as having left: the four _EXC columns are cleared
  // and he becomes active.
  Mapa salvo = mantido;
  for (const char* c : {"SEGMENTO_EXC", "AREA_EXC", "MICROAREA_EXC", "FAMILIA_EXC"}) salvo[c] = "-";
  salvo["ESUS_SITUACAO"] = "S";
  salvo["ATIVO"] = "T";
  // The address columns are absent, so a member removed on save keeps his old street.
  const Mapa saida = {{"SEGMENTO_EXC", "antigo:SEGMENTO"}, {"AREA_EXC", "antigo:AREA"},
                      {"MICROAREA_EXC", "antigo:MICROAREA"}, {"FAMILIA_EXC", "antigo:FAMILIA"},
                      {"SEGMENTO", "-"}, {"AREA", "-"}, {"MICROAREA", "-"}, {"FAMILIA", "-"},
                      {"ESUS_SITUACAO", "M"}, {"DTMUDANCA", "hoje"}, {"ESUS_RESP_FAMILIA", "-"}};
  Mapa removido_salvo = saida;
  removido_salvo["ATIVO"] = "T";
  // Neither the _EXC columns nor ESUS_SITUACAO appear, so an exit recorded earlier survives.
  const Mapa apagado = {{"SEGMENTO", "-"},  {"AREA", "-"},      {"MICROAREA", "-"},     {"FAMILIA", "-"},
                        {"CD_LOGRADOURO", "-"}, {"ENDERECO", "marcador"}, {"NUMERO", "-"}, {"CD_BAIRRO", "-"},
                        {"FONE", "-"},      {"CD_MUNICIPIO", "-"}, {"CEP", "-"},       {"ESUS_RESP_FAMILIA", "-"}};
  // The quantity update clears a removed member's code and address and leaves where he went and when.
  const Mapa removido_quantidade = apagado;
  struct Caso {
    G variante;
    bool removido;
    Mapa esperado;
  };
  const Caso casos[] = {
      {G::Salvar, false, salvo},
      {G::Salvar, true, removido_salvo},
      {G::AtualizarQuantidades, false, mantido},
      {G::AtualizarQuantidades, true, removido_quantidade},
      {G::Excluir, false, apagado},
      {G::Excluir, true, apagado},
  };
  for (const Caso& c : casos) {
    const std::vector<TColunaRetorno> colunas = ColunasRetorno(c.variante, c.removido);
    Mapa obtido;
    // The size of the list stands for "not found", one past the last valid position.
    size_t pos_exc = colunas.size(), pos_codigo = colunas.size();
    for (size_t i = 0; i < colunas.size(); ++i) {
      // The map would hide a repeated column by overwriting it, so this is checked before storing.
      EXPECT_FALSE(obtido.count(colunas[i].coluna)) << colunas[i].coluna << " written twice";
      obtido[colunas[i].coluna] = texto(colunas[i]);
      if (colunas[i].coluna == "SEGMENTO_EXC" && pos_exc == colunas.size()) pos_exc = i;
      if (colunas[i].coluna == "SEGMENTO" && pos_codigo == colunas.size()) pos_codigo = i;
    }
    EXPECT_EQ(obtido, c.esperado) << static_cast<int>(c.variante) << " " << c.removido;
    EXPECT_EQ(obtido.count("COMPLEMENTO"), 0u) << "the complement is never written back";
    // Order matters just when the old code is copied. For a kept member SEGMENTO_EXC is cleared,
    // and the check is skipped.
    if (obtido.count("SEGMENTO_EXC") && obtido["SEGMENTO_EXC"].rfind("antigo", 0) == 0) {
      EXPECT_LT(pos_exc, pos_codigo) << "the former code is kept before it is cleared";
    }
  }
}

}  // namespace
}  // namespace orv

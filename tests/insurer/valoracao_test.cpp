// The valuation rules with values worked by hand: every row and bound of the coefficient table, the unit
// value's three cases and plan multipliers, drug and material prices, line and group totals, the team's CH
// share and the daily-rate count.
#include "insurer/u_valoracao.h"

#include <gtest/gtest.h>

namespace orv::valoracao {
namespace {

// The literal must parse, because the result is unwrapped at once; a mistyped number in a table
// fails here and never reaches a comparison.
Decimal D(const char* texto) { return Decimal::Parse(texto).value(); }
// A null pointer gives an empty value, which lets the tables below tell an absent column (nullptr)
// from a stored zero ("0").
Valor V(const char* texto) { return texto ? Valor(D(texto)) : Valor(); }
// The text keeps the number's scale, so an expectation written through it also fixes the count of
// decimals: "2.8750" and "2.875" differ here, though they are equal as Decimal.
std::string TextoValoracaoTest(const Valor& v) { return v ? v->ToString() : "(vazio)"; }
// Compares values, not scales: "75.27125" equals 75.271250.
std::string TextoValoracaoTest(const Mudanca& m) { return m ? TextoValoracaoTest(*m) : "(sem mudança)"; }
// A Mudanca has three states: no change, a change to empty, and a change to a number. A null
// expectation accepts the first alone, and a text accepts the third with an equal value. A change
// to empty matches neither, so that case needs its own assertions.
bool Igual(const Mudanca& m, const char* esperado) {
  if (!esperado) return !m;
  return m && *m && **m == D(esperado);
}

// Gives each coefficient a letter so a failed comparison prints something readable. Nenhum leaves
// the switch and becomes "-", the mark the expectation table uses for no coefficient.
const char* Nome(Coeficiente c) {
  switch (c) {
    case Coeficiente::P: return "P";
    case Coeficiente::X: return "X";
    case Coeficiente::S: return "S";
    case Coeficiente::H: return "H";
    case Coeficiente::Nenhum: break;
  }
  return "-";
}

// Codes sit on both sides of each change of group, so moving a bound by one breaks a row.
TEST(Valoracao, CoefficientByGroupCoversEveryRowAndBound) {
  struct Caso {
    const char* codigo;
    const char* cbhpm_tuss;  // CBHPM and TUSS alike
    const char* outra;       // any other professional table
  };
  // For CBHPM and TUSS the first three digits split the 40 to 41 range: 402 gives X, 403 to 407 S,
  // 408 to 415 X, and 416 is back to H. AMB92 gives H for that whole stretch. Where AMB92 finds no
  // rule, as for 19, 37, 38 and 60, CBHPM and TUSS fall back to P.
  const Caso casos[] = {
      {"39901234", "H", "H"}, {"40001234", "X", "H"}, {"40201234", "X", "H"}, {"40301234", "S", "H"},
      {"40701234", "S", "H"}, {"40801234", "X", "H"}, {"41501234", "X", "H"}, {"41601234", "H", "H"},
      {"00010014", "P", "P"}, {"18001234", "P", "P"}, {"19001234", "P", "-"}, {"20001234", "X", "X"},
      {"21001234", "S", "S"}, {"30001234", "S", "S"}, {"31001234", "X", "X"}, {"36001234", "X", "X"},
      {"37001234", "P", "-"}, {"38001234", "P", "-"}, {"39001234", "H", "H"}, {"59001234", "H", "H"},
      {"60001234", "P", "-"}, {"99001234", "P", "-"},
      // First characters that are no number match no numeric rule.
      {"A1234567", "P", "-"}, {"4A012345", "P", "-"}, {"", "P", "-"},
      // The first three are no number, the first two are: only the two-digit rules apply.
      {"40A12345", "H", "H"}, {"10.01.001", "P", "P"},
  };
  for (const Caso& c : casos) {
    EXPECT_STREQ(Nome(CoeficienteDoGrupo("CBHPM", c.codigo)), c.cbhpm_tuss) << "CBHPM " << c.codigo;
    EXPECT_STREQ(Nome(CoeficienteDoGrupo("TUSS", c.codigo)), c.cbhpm_tuss) << "TUSS " << c.codigo;
    EXPECT_STREQ(Nome(CoeficienteDoGrupo("AMB92", c.codigo)), c.outra) << "AMB92 " << c.codigo;
  }
  // The fields are filled by position, so their order matters: the second one, 0.40, is what X
  // must return. Nenhum returns an empty value and not zero, so a caller can still tell that no
  // coefficient applies.
  ValoresConvenio v{V("0.50"), V("0.40"), V("0.35"), V("0.30"), V("21.70"), V("12.50")};
  EXPECT_EQ(TextoValoracaoTest(v.Do(Coeficiente::X)), "0.40");
  EXPECT_EQ(TextoValoracaoTest(v.Do(Coeficiente::Nenhum)), "(vazio)");
}

// The expected values build on three sums. CH: 150 x 0.50 + film 0.0125 x 21.70 = 75.27125. Size
// class: 100.00 + 3.5 x 12.50 + 0.27125 = 144.02125. Operating cost with CH: 75.27125 + 12.5 x
// 0.50 = 81.52125.
TEST(Valoracao, UnitValueOfCHSizeClassAndOperatingCost) {
  const Valor coe_f = V("21.70");
  Plano sem_plano;
  // By position: a flag that a plan exists, then the professional, SADT and hospital multipliers.
  // The last two fields stay empty in these cases.
  Plano plano{true, V("1.5"), V("1.2"), V("1.1"), {}, {}};
  // A multiplier of zero must count as none: the row with this plan expects the plain 75.27125,
  // not 0.
  Plano sadt_zero{true, V("1.5"), V("0"), V("1.1"), {}, {}};
  // With the professional multiplier empty, an accredited launch falls back to the SADT one:
  // 75.27125 x 1.2 = 90.3255.
  Plano prof_vazio{true, {}, V("1.2"), V("1.1"), {}, {}};
  // A launch priced by CH. In this table the text "10" stands for an accredited professional and
  // the empty text for one who is not.
  auto ch = [](const char* codigo, const char* credenciado) {
    Procedimento l;
    l.tem_procedimento = true;
    l.cd_proced = codigo;
    l.credenciado = credenciado;
    l.qtd_ch = V("150");
    l.valor_ch = V("0.50");
    l.filme = V("0.0125");
    return l;
  };
  // A launch priced by size class. It carries no CH, so a result can come from the size class, its
  // costs and the film alone; a null uco leaves out the 43.75 of operating cost.
  auto porte = [](const char* grau, const char* uco) {
    Procedimento l;
    l.tem_procedimento = true;
    l.cd_proced = "30101010";
    l.grau = grau;
    l.porte = V("100.00");
    l.porte_anest = V("80.00");
    l.uco = V(uco);
    l.custooper = V("3.5");
    l.filme = V("0.0125");
    return l;
  };
  Procedimento custo = ch("10101012", "");
  custo.custooper = V("12.5");
  Procedimento sem_ch = ch("10101012", "");
  sem_ch.valor_ch.reset();
  Procedimento sem_qtd = ch("10101012", "");
  sem_qtd.qtd_ch.reset();
  // Everything needed for a price is present except the procedure itself, which must be enough to
  // leave the unit value untouched.
  Procedimento sem_id = ch("10101012", "");
  sem_id.tem_procedimento = false;
  // A size class of 0 counts as none and the CH rule takes over. There the operating cost is
  // multiplied by VALOR_CH and not by UCO: 75 + 3.5 x 0.50 + 0.27125 = 77.02125.
  Procedimento porte_zero = porte("00", "12.50");
  porte_zero.porte = V("0");
  porte_zero.qtd_ch = V("150");
  porte_zero.valor_ch = V("0.50");
  Procedimento anest_vazio = porte("06", "12.50");
  anest_vazio.porte_anest.reset();
  // Without VALOR_CH an operating cost still produces a value, the film's 0.27125 alone, whereas
  // the same launch without operating cost (sem_ch) reports no change.
  Procedimento custo_sem_ch = ch("10101012", "");
  custo_sem_ch.custooper = V("12.5");
  custo_sem_ch.valor_ch.reset();

  struct Caso {
    const char* nome;
    Procedimento l;
    Plano plano;
    const char* esperado;  // nullptr: no change
  };
  // The code's first two digits choose the multiplier. 10 takes the professional 1.5 when
  // accredited (112.906875) and the SADT 1.2 otherwise (90.3255); 19 takes SADT even when
  // accredited; 45 takes the hospital 1.1 (82.798375). Size class rows run under the same plan and
  // stay unmultiplied. Degrees 02 and 04 get 30% of the 100.00 without costs or film, and degree
  // 06 the anaesthetic 80.00.
  const Caso casos[] = {
      {"CH, no plan", ch("10101012", ""), sem_plano, "75.27125"},
      {"accredited, MULT_PROF", ch("10101012", "10"), plano, "112.906875"},
      {"not accredited, MULT_SADT", ch("10101012", ""), plano, "90.3255"},
      {"accredited, MULT_PROF empty: MULT_SADT", ch("10101012", "10"), prof_vazio, "90.3255"},
      {"MULT_SADT 0", ch("10101012", ""), sadt_zero, "75.27125"},
      {"g2 19 takes MULT_SADT", ch("19101012", "10"), plano, "90.3255"},
      {"g2 36 takes MULT_SADT", ch("36101012", ""), plano, "90.3255"},
      {"g2 45, MULT_HOSP", ch("45101012", ""), plano, "82.798375"},
      {"g2 37, no multiplier", ch("37101012", ""), plano, "75.27125"},
      {"g2 38, no multiplier", ch("38101012", ""), plano, "75.27125"},
      {"g2 60, no multiplier", ch("60101012", ""), plano, "75.27125"},
      {"no number, no multiplier", ch("A0101012", ""), plano, "75.27125"},
      {"operating cost, no plan multiplier", custo, plano, "81.52125"},
      {"operating cost without VALOR_CH", custo_sem_ch, plano, "0.27125"},
      {"degree 00 with UCO", porte("00", "12.50"), plano, "144.02125"},
      {"no degree with UCO", porte("", "12.50"), plano, "144.02125"},
      {"degree 02", porte("02", "12.50"), plano, "30"},
      {"degree 04", porte("04", "12.50"), plano, "30"},
      {"degree 06", porte("06", "12.50"), plano, "80"},
      {"degree 00 without UCO", porte("00", nullptr), plano, "100.27125"},
      {"size class 0 falls to CH with operating cost", porte_zero, sem_plano, "77.02125"},
      {"VALOR_CH empty", sem_ch, plano, nullptr},
      {"QTD_CH empty", sem_qtd, plano, nullptr},
      {"no procedure", sem_id, plano, nullptr},
  };
  for (const Caso& c : casos) {
    const Mudanca m = ValorUnitario(c.l, coe_f, c.plano);
    EXPECT_TRUE(Igual(m, c.esperado)) << c.nome << ": " << TextoValoracaoTest(m);
  }
  // The anaesthetist's size class is copied also when empty.
  const Mudanca m = ValorUnitario(anest_vazio, coe_f, plano);
  // The outer optional is set and the inner one is empty: the field is to be emptied, which is
  // different from leaving its old value.
  ASSERT_TRUE(m.has_value());
  EXPECT_FALSE(m->has_value());
}

TEST(Valoracao, DrugAndMaterialPrices) {
  struct Brasindice {
    const char *valor_unt, *valor, *qtd_emb, *esperado;
  };
  // A unit price wins when present; otherwise the package price is divided by its quantity and
  // rounded to six decimals, as 20.00 / 3 = 6.666667. A zero or absent quantity gives 0 instead of
  // a division by zero.
  for (const Brasindice& c : std::initializer_list<Brasindice>{{"2.50", "30.00", "12", "2.50"},
                                                                 {nullptr, "30.00", "12", "2.50"},
                                                                 {nullptr, "10.00", "3", "3.333333"},
                                                                 {nullptr, "20.00", "3", "6.666667"},
                                                                 {nullptr, "10.00", "0", "0"},
                                                                 {nullptr, "10.00", nullptr, "0"},
                                                                 {nullptr, nullptr, "12", "0"}})
    EXPECT_EQ(PrecoBrasindice(V(c.valor_unt), V(c.valor), V(c.qtd_emb)), D(c.esperado))
        << TextoValoracaoTest(V(c.valor_unt)) << " " << TextoValoracaoTest(V(c.valor)) << "/"
        << TextoValoracaoTest(V(c.qtd_emb));

  struct Fator {
    bool legivel;
    const char *mult, *perc, *esperado;
  };
  // The multiplier is used when it is readable and present, even when it is 0. Otherwise the
  // percentage applies, but a percentage of 0 or none means a factor of 1, so the price is kept.
  for (const Fator& c : std::initializer_list<Fator>{{false, nullptr, "1.15", "1.15"},
                                                      {true, nullptr, "1.15", "1.15"},
                                                      {true, "1.2", "1.15", "1.2"},
                                                      {true, "0", "1.15", "0"},
                                                      {false, "1.2", nullptr, "1"},
                                                      {true, nullptr, "0", "1"},
                                                      {true, nullptr, nullptr, "1"}})
    EXPECT_EQ(FatorMedMat(c.legivel, V(c.mult), V(c.perc)), D(c.esperado))
        << c.legivel << TextoValoracaoTest(V(c.mult));

  // Compared as text to fix the scale: two decimals times two give four, and a factor without
  // decimals adds none. An empty price stays empty whatever the factor.
  EXPECT_EQ(TextoValoracaoTest(AplicaFator(V("2.50"), D("1.15"))), "2.8750");
  EXPECT_EQ(TextoValoracaoTest(AplicaFator(V("3.333333"), D("1"))), "3.333333");
  EXPECT_EQ(TextoValoracaoTest(AplicaFator(V("2.50"), D("0"))), "0.00");
  EXPECT_EQ(TextoValoracaoTest(AplicaFator({}, D("1.15"))), "(vazio)");

  // The third price, 0, is passed over for type "V", which then takes the fourth, 8.00. The last
  // field is the Brasindice price, used by type "B".
  PrecosProduto p{V("5.00"), V("6.00"), V("0"), V("8.00"), V("9.00"), V("0"), D("2.50")};
  // A product with no stock prices: types "C" and "M" must stay empty, while "V" still finds 8.00
  // and "2" turns its missing price into 0.
  PrecosProduto sem_estoque{{}, {}, {}, V("8.00"), {}, {}, D("0")};
  struct Tipo {
    const char* tipo;
    const PrecosProduto* precos;
    const char* esperado;
    bool vato4;
  };
  for (const Tipo& c : std::initializer_list<Tipo>{{"C", &p, "5.00", true},
                                                    {"M", &p, "6.00", true},
                                                    {"B", &p, "2.50", false},
                                                    {"V", &p, "8.00", true},
                                                    {"2", &p, "9.00", true},
                                                    {"3", &p, "0", true},
                                                    {"X", &p, "0", true},
                                                    {"C", &sem_estoque, nullptr, true},
                                                    {"M", &sem_estoque, nullptr, true},
                                                    {"V", &sem_estoque, "8.00", true},
                                                    {"2", &sem_estoque, "0", true}}) {
    // Besides the price, the result says whether VATO4 is to be written as well; among these types
    // "B" is the one that does not ask for it.
    const PrecoBase b = PrecoPorTipo(c.tipo, *c.precos);
    EXPECT_EQ(TextoValoracaoTest(b.valor), TextoValoracaoTest(V(c.esperado))) << c.tipo;
    EXPECT_EQ(b.grava_vato4, c.vato4) << c.tipo;
  }
}

TEST(Valoracao, LineTotalsAndGroupTotals) {
  struct Linha {
    const char *unit, *qtd, *acres, *esperado, *arredondado;
  };
  // The surcharge works as a factor rounded to two decimals: 12.5 gives 1.13, so 100.00 becomes
  // 113.00, and -13.5 gives 0.87, so 2.675 becomes 2.32725. The line total itself keeps its full
  // scale; 33.335 x 3 x 1.10 stays 110.0055.
  for (const Linha& c : std::initializer_list<Linha>{{"33.335", "3", "10", "110.0055", "110.01"},
                                                      {"45.00", "2", "-20", "72.00", "72.00"},
                                                      {"2.675", "1", nullptr, "2.675", "2.68"},
                                                      {"1.005", "1", "0", "1.005", "1.01"},
                                                      {"-1.005", "1", nullptr, "-1.005", "-1.01"},
                                                      {"100000000.00", "1", "12.5", "113000000", "113000000.00"},
                                                      {"100.00", "1", "12.5", "113.00", "113.00"},
                                                      {"2.675", "1", "-13.5", "2.32725", "2.33"},
                                                      {"0.333333", "3", "-33.33", "0.66999933",
                                                       "0.67"}}) {
    const Mudanca t = TotalLancamento(V(c.unit), V(c.qtd), V(c.acres));
    ASSERT_TRUE(t && *t) << c.unit;
    EXPECT_EQ(**t, D(c.esperado)) << c.unit << " x " << c.qtd << ": " << TextoValoracaoTest(t);
    // Rounding to cents shows up in the group total, with halves going away from zero: 1.005
    // becomes 1.01 and -1.005 becomes -1.01. A launch without a professional lands in the
    // procedure group.
    const Totais g = TotaisDosGrupos({{true, false, "", "", *t}});
    EXPECT_EQ(g.procedimento.ToString(), c.arredondado) << c.unit;
  }
  // An empty unit value or quantity leaves no old price behind.
  for (const Mudanca& t : {TotalLancamento({}, V("1"), V("10")), TotalLancamento(V("1"), {}, V("10")),
                           TotalLancamento({}, {}, {})})
    EXPECT_TRUE(Igual(t, "0")) << TextoValoracaoTest(t);

  // Each row gives, in order, whether it is a procedure, whether it has a professional, the fee
  // flag, the expense type and the line total. The 10.005 has flag "S" but no professional, so it
  // joins the 72.00 as a procedure: 82.005, rounded to 82.01. Type "12" and the empty type belong
  // to no group, and their 90 is left out.
  const std::vector<LinhaTotal> linhas = {
      {true, true, "S", "", V("110.0055")},  {true, true, "", "", V("72.00")},
      {true, false, "S", "", V("10.005")},   {true, true, "S", "", {}},
      {false, false, "", "6", V("10.00")}, {false, false, "", "6", V("5.00")},
      {false, false, "", "1", V("7.00")},  {false, false, "", "2", V("2.675")},
      {false, false, "", "12", V("50")},   {false, false, "", "", V("40")},
  };
  const Totais t = TotaisDosGrupos(linhas);
  EXPECT_EQ(t.honorario.ToString(), "110.01");
  EXPECT_EQ(t.procedimento.ToString(), "82.01");
  EXPECT_EQ(t.aluguel.ToString(), "15.00");
  EXPECT_EQ(t.gases.ToString(), "7.00");
  EXPECT_EQ(t.medicamento.ToString(), "2.68");
  EXPECT_EQ(t.material, D("0"));
  EXPECT_EQ(t.taxas, D("0"));
  EXPECT_EQ(t.diaria, D("0"));
  // The grand total adds the groups after rounding: 110.01 + 82.01 + 15.00 + 7.00 + 2.68 = 216.70.
  // Adding the raw lines first would give 216.6855, a cent less once rounded.
  EXPECT_EQ(t.Geral().ToString(), "216.70");
}

// Only the fee flag 'S' of a procedure launch's professional makes a fee; 'N', an empty flag or no
// accreditation row leave it a procedure, and other expenses are never fees.
TEST(Valoracao, OnlyFlagSMakesAFee) {
  struct Caso {
    const char* nome;
    bool procedimento, tem_medico;
    const char* flag;
    bool honorario;
  };
  const Caso casos[] = {
      {"flag S", true, true, "S", true},           {"flag N", true, true, "N", false},
      {"empty flag or no row", true, true, "", false}, {"no professional", true, false, "S", false},
      {"other expense", false, true, "S", false},    {"lower-case s", true, true, "s", false},
  };
  for (const Caso& c : casos) {
    EXPECT_EQ(Honorario(c.procedimento, c.tem_medico, c.flag), c.honorario) << c.nome;
    // The expense row needs a type that has a group, here "4"; with an empty type its 10 would
    // vanish from the totals.
    const Totais t = TotaisDosGrupos({{c.procedimento, c.tem_medico, c.flag, c.procedimento ? "" : "4", V("10")}});
    EXPECT_EQ(t.honorario, D(c.honorario ? "10" : "0")) << c.nome;
    // The 10 must be counted exactly once, so a value that is refused as a fee has to reappear in
    // another group.
    EXPECT_EQ(t.honorario + t.procedimento + t.taxas, D("10")) << c.nome;
  }
}

TEST(Valoracao, TeamShareAndDailyRateCount) {
  struct Equipe {
    const char* ch;
    int percentual;
    int64_t esperado;
  };
  // The share is cut down to a whole number, not rounded: 30% of 33 is 9.9 and gives 9, 20% of
  // 33.5 is 6.7 and gives 6. An empty CH gives 0.
  for (const Equipe& c : std::initializer_list<Equipe>{
           {"150", 100, 150}, {"150", 30, 45}, {"150", 20, 30}, {"125", 20, 25}, {"33", 30, 9}, {"33.5", 20, 6},
           {nullptr, 30, 0}})
    EXPECT_EQ(ChDaEquipe(V(c.ch), c.percentual), Decimal::FromInt(c.esperado))
        << TextoValoracaoTest(V(c.ch)) << " " << c.percentual;

  const Date d1 = Date::FromYMD(2026, 3, 1), d5 = Date::FromYMD(2026, 3, 5), d2 = Date::FromYMD(2026, 3, 2);
  auto h = [](int hora, int minuto) { return std::optional<Time>(Time::FromHMS(hora, minuto, 0)); };
  struct Diaria {
    const char* nome;
    const char* tipo;
    Date entrada;
    std::optional<Time> hora_entrada;
    Date saida;
    std::optional<Time> hora_saida;
    int esperado;
  };
  // Type "D" counts the difference in dates, "H" and the empty type the elapsed whole hours: 10:50
  // to 14:20 is 3h30 and gives 3, although the clock hours differ by 4. The result is at least 1,
  // which covers a same-day stay, a stay of 20 minutes and a discharge dated before the admission.
  const Diaria casos[] = {
      {"days 01/03 to 05/03", "D", d1, h(10, 0), d5, h(8, 0), 4},
      {"days, same day", "D", d1, h(10, 0), d1, h(18, 0), 1},
      {"hours 10:50 to 14:20", "H", d1, h(10, 50), d1, h(14, 20), 3},
      {"hours 10:50 to 11:10", "H", d1, h(10, 50), d1, h(11, 10), 1},
      {"hours 22:00 to 06:30 next day", "H", d1, h(22, 0), d2, h(6, 30), 8},
      {"hours, empty times are 00:00", "", d1, std::nullopt, d2, std::nullopt, 24},
      {"hours, empty discharge time", "H", d1, h(20, 0), d2, std::nullopt, 4},
      {"discharge before admission", "D", d5, h(0, 0), d1, h(0, 0), 1},
  };
  for (const Diaria& c : casos)
    EXPECT_EQ(QuantidadeDiarias(c.tipo, c.entrada, c.hora_entrada, c.saida, c.hora_saida), c.esperado) << c.nome;
}

}  // namespace
}  // namespace orv::valoracao

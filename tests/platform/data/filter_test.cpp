/*
 * Checks how a dataset filter picks rows, through filter expressions and through the
 * OnFilterRecord predicate. The tests load the same five users, switch the filter on and compare
 * the codes still in view, which Codes joins into one string. Rows are hidden and not removed, so
 * switching the filter off brings the five back.
 */
#include <gtest/gtest.h>

#include "platform/data/dataset.h"
#include "tests/platform/data/sample.h"

namespace orv::data {
namespace {

// Users and profiles, with the columns the filters of the registers use.
TDataPacket Users() {
  TDataPacket p = TDataPacket::FromColumns({{"CODIGO", FieldType::Integer, 0},
                                            {"NOME", FieldType::String, 40},
                                            {"FLG_PERFIL", FieldType::String, 1},
                                            {"SENHA", FieldType::String, 20},
                                            {"RETORNO", FieldType::String, 1},
                                            {"ESTOQUE_TOTAL", FieldType::Decimal, 3},
                                            {"DT", FieldType::Date, 0}});
  auto d = [](const char* s) { return Variant(*orv::Date::ParseBR(s)); };
  auto n = [](const char* s) { return Variant(*orv::Decimal::Parse(s)); };
  const Variant null = Variant::Null();
  // RETORNO holds a space in rows 1 and 5 but null in row 3, and FLG_PERFIL is null in rows 1 and
  // 5; the cases on nulls depend on these differences.
  p.AppendRow({1, "Ana O'Hara", null, "x1", " ", n("0"), d("01/02/2024")});
  p.AppendRow({2, "bruno", "N", null, "S", n("2.5"), d("15/03/2024")});
  p.AppendRow({3, "Perfil Caixa", "S", null, null, n("-1"), null});
  p.AppendRow({4, "Carla", "N", "c4", "E", null, d("01/03/2024")});
  p.AppendRow({5, "ANA MARIA", null, null, " ", n("10"), d("31/12/2023")});
  return p;
}

std::string Codes(TClientDataSet& ds) {
  std::string out;
  for (const auto& c : test::Column(ds, "CODIGO")) out += (out.empty() ? "" : ",") + c;
  return out;
}

// The expected text lists the CODIGO values in view order, joined by commas as Codes does; ""
// means that no row passes.
struct FilterCase {
  const char* filter;
  TFilterOptions options;
  const char* expected;
};

TEST(DataSetFilter, SelectsTheRightRows) {
  // Comparing with a null does not select the row, and NOT does not change that: RETORNO <> ' '
  // leaves out row 3, and NOT (FLG_PERFIL = 'S') leaves out rows 1 and 5. A trailing * in an
  // equality matches by prefix, so 'ANA*' finds row 5, unless foNoPartialCompare is set.
  const FilterCase cases[] = {
      {"(RETORNO <> ' ')", 0, "2,4"},
      {"ESTOQUE_TOTAL > 0", 0, "2,5"},
      {"(FLG_PERFIL IS NULL OR FLG_PERFIL='N') AND (SENHA IS NOT NULL)", 0, "1,4"},
      {"FLG_PERFIL IS NULL OR FLG_PERFIL='N'", 0, "1,2,4,5"},
      {"FLG_PERFIL='S'", 0, "3"},
      {"NOT (FLG_PERFIL = 'S')", 0, "2,4"},
      {"NOME LIKE '%ana%'", 0, ""},
      {"NOME LIKE '%ANA%'", foCaseInsensitive, "1,5"},
      {"NOME LIKE 'P_rfil%'", 0, "3"},
      {"NOME = 'Ana O''Hara'", 0, "1"},
      {"NOME = 'ANA*'", 0, "5"},
      {"NOME = 'ANA*'", foNoPartialCompare, ""},
      {"CODIGO >= 2 AND CODIGO <= 4", 0, "2,3,4"},
      {"CODIGO IN (1, 3, 9)", 0, "1,3"},
      {"CODIGO < 2.5", 0, "1,2"},
      {"2.5 > CODIGO", 0, "1,2"},
      {"CODIGO * 2 = 8", 0, "4"},
      {"CODIGO LIKE '%4%'", 0, "4"},
      {"DT < '01/03/2024'", 0, "1,5"},
      {"DT >= '01/03/2024' AND NOT (DT IS NULL)", 0, "2,4"},
      {"ESTOQUE_TOTAL = 2.5", 0, "2"},
      {"ESTOQUE_TOTAL < -0.5", 0, "3"},
      {"[NOME] = 'bruno' OR \"CODIGO\" = 5", 0, "2,5"},
      {"", 0, "1,2,3,4,5"},
  };
  for (const auto& c : cases) {
    TClientDataSet ds("cdsUsuario");
    ds.SetData(Users());
    ds.SetFilterOptions(c.options);
    ds.SetFilter(c.filter);
    ds.SetFiltered(true);
    EXPECT_EQ(Codes(ds), c.expected) << c.filter;
  }
}

TEST(DataSetFilter, BadFilterIsRefusedAndTheLastGoodOneStays) {
  // In order: a missing operand, an open parenthesis, an unknown column, an open quote, text
  // compared with an integer column, and an unknown operator.
  const char* bad[] = {"NOME = ", "(CODIGO = 1", "NAO_EXISTE = 1", "NOME = 'aberto", "CODIGO = 'x'", "CODIGO ? 2"};
  for (const char* filter : bad) {
    TClientDataSet ds("cdsUsuario");
    ds.SetData(Users());
    ds.SetFilter("CODIGO > 3");
    ds.SetFiltered(true);
    // The filter is already on, so the refusal has to leave both the stored text and the rows in
    // view as they were.
    EXPECT_THROW(ds.SetFilter(filter), EDatabaseError) << filter;
    EXPECT_EQ(ds.Filter(), "CODIGO > 3");
    EXPECT_EQ(Codes(ds), "4,5") << filter;
  }
}

TEST(DataSetFilter, PredicateFormAndRemoval) {
  TClientDataSet ds("cdsUsuario");
  ds.SetData(Users());
  ds.OnFilterRecord = [](TClientDataSet& d, bool& accept) { accept = d.FieldByName("CODIGO").AsInteger() % 2 == 0; };
  ds.SetFiltered(true);
  EXPECT_EQ(Codes(ds), "2,4");
  // RecordCount counts the rows in view, not the rows held.
  EXPECT_EQ(ds.RecordCount(), 2);
  ds.SetFiltered(false);
  EXPECT_EQ(ds.RecordCount(), 5);
}

TEST(DataSetFilter, EditedRowLeavesAFilterItNoLongerMatches) {
  TClientDataSet ds("cdsUsuario");
  ds.SetData(Users());
  ds.SetFilter("FLG_PERFIL = 'N'");
  ds.SetFiltered(true);
  // Users 2 and 4 match, and the edit falls on 2, the first in view; once posted it drops out and
  // only 4 is left.
  ds.Edit();
  ds.FieldByName("FLG_PERFIL").SetAsString("S");
  ds.Post();
  EXPECT_EQ(Codes(ds), "4");
  ds.SetFiltered(false);
  EXPECT_EQ(ds.RecordCount(), 5);
}

}  // namespace
}  // namespace orv::data

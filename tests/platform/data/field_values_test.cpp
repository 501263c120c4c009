/*
 * Checks the helpers that read a field by name and answer with an empty value when the field is
 * null or the dataset lacks it. The first test posts one row into a fresh dataset for each table
 * case and compares the helpers' answers with that case. The second follows a single dataset from
 * before its creation to after its close, because RowText and HasPendingChanges must answer in
 * those states too.
 */
#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "platform/data/dataset.h"
#include "platform/data/field_values.h"

namespace orv::data {
namespace {

// One row: T text, I integer, V amount, D date; each case sets T, I, V and D, or leaves them null.
struct Caso {
  const char* nome;
  std::optional<std::string> texto;
  std::optional<int> inteiro;
  std::optional<std::string> valor, data;
  // What the helpers give for T (and for I, V, D).
  std::string campo, linha;
  // The two differ on spaces: "   " is not vazio but is branco, while null and "" are both.
  bool vazio, branco;
  // A null integer reads as 0, the same as a stored zero, so this result alone cannot tell them
  // apart.
  int inteiro_lido;
  std::string valor_lido, data_lida;
};

TEST(FieldValues, ReadByNameWithEmptyValuesForNullOrMissingFields) {
  const Caso casos[] = {
      {"filled", " ab ", 12, "3,50", "05/01/2025", " ab ", "ab", false, false, 12, "3.5", "05/01/2025"},
      {"blanks", "   ", 0, "0", std::nullopt, "   ", "", false, true, 0, "0", ""},
      {"empty text", "", std::nullopt, std::nullopt, std::nullopt, "", "", true, true, 0, "0", ""},
      {"all null", std::nullopt, std::nullopt, std::nullopt, std::nullopt, "", "", true, true, 0, "0", ""},
  };
  for (const Caso& c : casos) {
    SCOPED_TRACE(c.nome);
    TClientDataSet ds("cdsX");
    ds.AddField("T", FieldType::String, 10);
    ds.AddField("I", FieldType::Integer);
    ds.AddField("V", FieldType::Decimal, 2);
    ds.AddField("D", FieldType::Date);
    ds.CreateDataSet();
    ds.Append();
    // A null optional skips the setter, so the posted row keeps a null there; "" does go through
    // the setter.
    if (c.texto) ds.FieldByName("T").SetAsString(*c.texto);
    if (c.inteiro) ds.FieldByName("I").SetAsInteger(*c.inteiro);
    if (c.valor) ds.FieldByName("V").SetAsString(*c.valor);
    if (c.data) ds.FieldByName("D").SetAsString(*c.data);
    ds.Post();
    EXPECT_EQ(FieldText(ds, "T"), c.campo);
    EXPECT_EQ(RowText(ds, "T"), c.linha);
    EXPECT_EQ(FieldEmpty(ds, "T"), c.vazio);
    EXPECT_EQ(FieldEmpty(ds.FieldByName("T")), c.vazio);
    EXPECT_EQ(FieldBlank(ds, "T"), c.branco);
    EXPECT_EQ(FieldBlank(ds.FieldByName("T")), c.branco);
    EXPECT_EQ(FieldInteger(ds, "I"), c.inteiro_lido);
    // Decimals compare by value: "3,50" typed into V equals the parsed "3.5".
    EXPECT_EQ(FieldDecimal(ds, "V"), *Decimal::Parse(c.valor_lido));
    EXPECT_EQ(FieldDateBR(ds, "D"), c.data_lida);
    EXPECT_EQ(FieldDateBR(ds.FieldByName("D")), c.data_lida);
    // A field the dataset does not have reads as empty.
    EXPECT_EQ(FieldText(ds, "X"), "");
    EXPECT_EQ(RowText(ds, "X"), "");
    EXPECT_TRUE(FieldEmpty(ds, "X"));
    EXPECT_TRUE(FieldBlank(ds, "X"));
    EXPECT_EQ(FieldInteger(ds, "X"), 0);
    EXPECT_EQ(FieldDecimal(ds, "X"), Decimal());
    EXPECT_EQ(FieldDateBR(ds, "X"), "");
  }
}

TEST(FieldValues, RowTextAndPendingChangesNeedAnOpenDataset) {
  TClientDataSet ds("cdsX");
  ds.AddField("T", FieldType::String, 10);
  EXPECT_FALSE(HasPendingChanges(ds));
  EXPECT_EQ(RowText(ds, "T"), "");
  ds.CreateDataSet();
  EXPECT_FALSE(HasPendingChanges(ds));
  EXPECT_EQ(RowText(ds, "T"), "");
  ds.Append();
  ds.FieldByName("T").SetAsString("x");
  ds.Post();
  EXPECT_TRUE(HasPendingChanges(ds));
  EXPECT_EQ(RowText(ds, "T"), "x");
  // The posted row counts as pending until the change log is merged.
  ds.MergeChangeLog();
  EXPECT_FALSE(HasPendingChanges(ds));
  ds.Close();
  EXPECT_FALSE(HasPendingChanges(ds));
}

}  // namespace
}  // namespace orv::data

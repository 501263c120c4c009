/*
 * Checks how fields turn values into text and text into values under Brazilian conventions:
 * decimal comma, point for thousands, day before month. DisplayText follows the field's mask or
 * money format, while AsString gives the plain form. Text that cannot be converted raises
 * EConvertError with a Portuguese message and leaves the field's value alone.
 */
#include <gtest/gtest.h>

#include "platform/data/dataset.h"

namespace orv::data {
namespace {

TEST(DisplayFormat, FieldsShowTheirValues) {
  TClientDataSet ds("cdsX");
  // The mask has one part for positive and one for negative numbers. Its comma and point stand for
  // the thousands and decimal marks, which come out in the local form: 1234.5 shows as "1.234,50".
  ds.AddField("F", FieldType::Float).DisplayFormat = "#,0.00;-#,0.00";
  ds.AddField("C", FieldType::Decimal, 2).Currency = true;
  ds.AddField("G", FieldType::Float);
  ds.AddField("D", FieldType::Date);
  ds.AddField("TS", FieldType::DateTime).DisplayFormat = "dd/mm/yyyy hh:nn";
  ds.AddField("B", FieldType::Boolean);
  ds.CreateDataSet();
  ds.Append();
  ds.FieldByName("F").SetAsFloat(1234.5);
  ds.FieldByName("C").SetAsString("1234,5");
  // In binary this sum is slightly more than 0.3, and AsString must not show the stray digits.
  ds.FieldByName("G").SetAsFloat(0.1 + 0.2);
  ds.FieldByName("D").SetAsString("05/01/2025");
  ds.FieldByName("TS").SetAsDateTime(orv::DateTime{orv::Date::FromYMD(2025, 1, 5), orv::Time::FromHMS(8, 3, 0)});
  ds.FieldByName("B").SetAsBoolean(true);
  ds.Post();
  EXPECT_EQ(ds.FieldByName("F").DisplayText(), "1.234,50");
  EXPECT_EQ(ds.FieldByName("F").AsString(), "1234,5");
  EXPECT_EQ(ds.FieldByName("C").DisplayText(), "R$ 1.234,50");
  // The decimal's own ToString uses a point, unlike the texts of the fields.
  EXPECT_EQ(ds.FieldByName("C").AsCurrency().ToString(), "1234.50");
  EXPECT_EQ(ds.FieldByName("G").AsString(), "0,3");
  EXPECT_EQ(ds.FieldByName("D").AsString(), "05/01/2025");
  EXPECT_EQ(ds.FieldByName("TS").DisplayText(), "05/01/2025 08:03");
  EXPECT_EQ(ds.FieldByName("TS").AsString(), "05/01/2025 08:03:00");
  EXPECT_EQ(ds.FieldByName("B").AsString(), "True");
  // The earlier Post ended the append, so the row is opened again before the failing set.
  ds.Edit();
  try {
    ds.FieldByName("D").SetAsString("31/02/2025");
    FAIL() << "impossible date accepted";
  } catch (const EConvertError& e) {
    EXPECT_STREQ(e.what(), "'31/02/2025' não é uma data válida");
  }
  EXPECT_EQ(ds.FieldByName("D").AsString(), "05/01/2025");
}

// A column of two decimals holds money: shown with its cents and thousands, typed plainly.
TEST(DisplayFormat, MoneyColumnsShowTheirCents) {
  TClientDataSet ds("cdsX");
  ds.AddField("VLR", FieldType::Decimal, 2);
  // Four decimals are not money, so this column must show the same text as AsString for the same
  // typed values.
  ds.AddField("PTOS", FieldType::Decimal, 4);
  ds.CreateDataSet();
  const struct {
    const char* typed;
    const char* shown;
  } casos[] = {{"120", "120,00"}, {"18,5", "18,50"}, {"1234,5", "1.234,50"}, {"-9,2", "-9,20"}, {"0", "0,00"}};
  for (const auto& c : casos) {
    ds.Append();
    ds.FieldByName("VLR").SetAsString(c.typed);
    ds.FieldByName("PTOS").SetAsString(c.typed);
    ds.Post();
    EXPECT_EQ(ds.FieldByName("VLR").DisplayText(), c.shown);
    EXPECT_EQ(ds.FieldByName("PTOS").DisplayText(), ds.FieldByName("PTOS").AsString()) << c.typed;
  }
  // A row posted with no values shows an empty text for the null amount, not "0,00".
  ds.Append();
  ds.Post();
  EXPECT_EQ(ds.FieldByName("VLR").DisplayText(), "");
}

TEST(DisplayFormat, BadTextIsRefusedInPortuguese) {
  TClientDataSet ds("cdsX");
  ds.AddField("I", FieldType::Integer);
  ds.AddField("F", FieldType::Float);
  ds.AddField("D", FieldType::Date);
  ds.AddField("H", FieldType::Time);
  ds.AddField("TS", FieldType::DateTime);
  ds.AddField("B", FieldType::Boolean);
  ds.CreateDataSet();
  // One open row serves the whole table, since a refused text does not end the append.
  ds.Append();
  const struct {
    const char* campo;
    const char* texto;
    const char* mensagem;
  } casos[] = {
      {"I", "ab", "'ab' não é um número inteiro válido"},
      {"F", "abc", "'abc' não é um número válido"},
      {"D", "31/02/2025", "'31/02/2025' não é uma data válida"},
      {"H", "25:99", "'25:99' não é uma hora válida"},
      {"TS", "32/01/2025 08:00", "'32/01/2025 08:00' não é uma data e hora válida"},
      {"B", "talvez", "'talvez' não é um valor lógico válido"},
  };
  for (const auto& c : casos) {
    try {
      ds.FieldByName(c.campo).SetAsString(c.texto);
      // ADD_FAILURE records the failure without leaving the test, so the remaining columns are
      // still tried.
      ADD_FAILURE() << c.campo << " accepted " << c.texto;
    } catch (const EConvertError& e) {
      EXPECT_STREQ(e.what(), c.mensagem);
    }
  }
}

}  // namespace
}  // namespace orv::data

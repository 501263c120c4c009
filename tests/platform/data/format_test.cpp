#include <gtest/gtest.h>

#include "platform/data/collate.h"
#include "platform/data/dataset.h"
#include "platform/data/display_format.h"

namespace orv::data {
namespace {

struct FormatCase {
  const char* mask;
  const char* value;
  const char* expected;
};

TEST(DisplayFormat, RendersMasksThePtBrWay) {
  const FormatCase cases[] = {
      {"#,0.00;-#,0.00", "1234567.891", "1.234.567,89"},
      {"#,0.00;-#,0.00", "-1234.5", "-1.234,50"},
      {"#,0.00;-#,0.00", "0", "0,00"},
      {"#,0.00;-#,0.00", "-0.001", "0,00"},
      {"#,0.00", "999.995", "1.000,00"},
      {"#,0.####", "1234.5", "1.234,5"},
      {"#,0.####", "0.123456", "0,1235"},
      {"#,0.####", "12", "12"},
      {"0.00", "1234.5", "1234,50"},
      {"0.00", "2.675", "2,68"},
      {"#,0", "1234.5", "1.235"},
      {"#,0", "123", "123"},
      {"000", "7", "007"},
      {"R$ #,0.00", "10", "R$ 10,00"},
      {"#,0.00;(#,0.00);zero", "-3", "(3,00)"},
      {"#,0.00;(#,0.00);zero", "0", "zero"},
  };
  for (const auto& c : cases)
    EXPECT_EQ(FormatNumber(c.mask, *orv::Decimal::Parse(c.value)), c.expected) << c.mask << " " << c.value;
  EXPECT_EQ(FormatNumber("0.00", 2.675), "2,68");
  EXPECT_EQ(FormatNumber("#,0.00;-#,0.00", 1234.5), "1.234,50");
}

TEST(DisplayFormat, FieldsShowTheirValues) {
  TClientDataSet ds("cdsX");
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
  ds.FieldByName("G").SetAsFloat(0.1 + 0.2);
  ds.FieldByName("D").SetAsString("05/01/2025");
  ds.FieldByName("TS").SetAsDateTime(orv::DateTime{orv::Date::FromYMD(2025, 1, 5), orv::Time::FromHMS(8, 3, 0)});
  ds.FieldByName("B").SetAsBoolean(true);
  ds.Post();
  EXPECT_EQ(ds.FieldByName("F").DisplayText(), "1.234,50");
  EXPECT_EQ(ds.FieldByName("F").AsString(), "1234,5");
  EXPECT_EQ(ds.FieldByName("C").DisplayText(), "R$ 1.234,50");
  EXPECT_EQ(ds.FieldByName("C").AsCurrency().ToString(), "1234.50");
  EXPECT_EQ(ds.FieldByName("G").AsString(), "0,3");
  EXPECT_EQ(ds.FieldByName("D").AsString(), "05/01/2025");
  EXPECT_EQ(ds.FieldByName("TS").DisplayText(), "05/01/2025 08:03");
  EXPECT_EQ(ds.FieldByName("TS").AsString(), "05/01/2025 08:03:00");
  EXPECT_EQ(ds.FieldByName("B").AsString(), "True");
  ds.Edit();
  try {
    ds.FieldByName("D").SetAsString("31/02/2025");
    FAIL() << "impossible date accepted";
  } catch (const EConvertError& e) {
    EXPECT_STREQ(e.what(), "'31/02/2025' is not a valid date");
  }
  EXPECT_EQ(ds.FieldByName("D").AsString(), "05/01/2025");
}

TEST(Collation, OrdersPortugueseTextLikeADictionary) {
  EXPECT_LT(CompareText("Álvaro", "Bruno"), 0);
  EXPECT_LT(CompareText("alvaro", "Álvaro"), 0);
  EXPECT_GT(CompareText("Zélia", "Álvaro"), 0);
  EXPECT_LT(CompareText("Ana", "ana paula"), 0);
  EXPECT_EQ(CompareTextCaseInsensitive("AÇÃO", "ação"), 0);
  EXPECT_NE(CompareTextCaseInsensitive("acao", "ação"), 0);
  EXPECT_EQ(UpperCase("ação é"), "AÇÃO É");
  EXPECT_TRUE(MatchLike("Maria da Silva", "%da%", false));
  EXPECT_FALSE(MatchLike("Maria", "M_ria_", false));
  EXPECT_TRUE(MatchLike("JOÃO", "jo_o", true));
}

}  // namespace
}  // namespace orv::data

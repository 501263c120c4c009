/*
 * Checks how variant values become text in two ways: ValorSQL builds SQL literals chosen by a type
 * name, and ValorTexto builds the readable texts of the change log, chosen by a field type. Two
 * tables of cases each run through a single loop, and separate tests cover the conversions that
 * raise and the values read from a dataset's fields. The two functions differ in ways the tables
 * pin down: SQL dates put the month first and change-log dates the day, and a value that doesn't
 * fit its type raises in ValorSQL but is shown as it stands by ValorTexto.
 */
#include <gtest/gtest.h>

#include <stdexcept>
#include <string>

#include "platform/data/dataset.h"
#include "platform/data/errors.h"
#include "shell/u_funcoes.h"

namespace orv {
namespace {

using Value = data::Variant;
const Value kNull = Value::Null();

// The result of Parse is dereferenced unchecked, so pass only well-formed decimal texts. Exact
// decimals matter here because a tie such as 2.345 has no exact double.
Decimal Dec(const char* text) { return *Decimal::Parse(text); }

// One call of ValorSQL: the first five fields are its arguments in order, the last is the literal
// it must return.
struct SqlCase {
  const char* tipo;
  Value valor;
  // Decimal separator: true gives a point, false a comma, so 12.5 as FLOAT is "12.50000" or
  // "12,50000".
  bool ponto;
  // When true, a line break inside a TEXT value becomes one space; a BLOB keeps its breaks even
  // then.
  bool quebras;
  // When true, a null FLOAT or LONG is written as 0 instead of Null; FLOAT2, INT64-PK, VARYING and
  // DATE give Null even so.
  bool zero;
  const char* esperado;
};

// Besides the formats, the rows fix the rounding: ties go away from zero, so 2.345 gives 2.35 as
// FLOAT2 and 2.5 gives 3 as SHORT. The type name is matched without regard to case, and an unknown
// one yields an empty text instead of raising.
TEST(ValorSQL, Literals) {
  // Day and month differ and both are below 13, so swapping them would give another valid date and
  // show up as a mismatch.
  const Date d = Date::FromYMD(2024, 3, 5);
  const Time t = Time::FromHMS(7, 8, 9);
  const SqlCase cases[] = {
      // numbers of the first group: whole values plain, others with five decimals
      {"FLOAT", 12.5, true, false, true, "12.50000"},
      {"FLOAT", -12.5, true, false, true, "-12.50000"},
      {"FLOAT", 3.0, true, false, true, "3"},
      {"FLOAT", kNull, true, false, true, "0"},
      {"FLOAT", kNull, true, false, false, "Null"},
      {"FLOAT", 12.5, false, false, true, "12,50000"},
      {"DOUBLE", 0.1, true, false, true, "0.10000"},
      {"FTMBCD", Dec("1234.567891"), true, false, true, "1234.56789"},
      {"BCD", Dec("10.00"), true, false, true, "10"},
      {"LONG", int64_t{42}, true, false, true, "42"},
      {"INT64", int64_t{-7}, true, false, true, "-7"},
      {"INT64-PK", int64_t{1001}, true, false, true, "1001"},
      {"INT64-PK", kNull, true, false, true, "Null"},   // not among the types that take a zero
      {"FLOAT", "12,5", true, false, true, "12.50000"},   // typed texts are read as numbers
      {"FLOAT", "  ", true, false, true, "0"},
      // fixed decimals
      {"FLOAT2", 3.0, true, false, true, "3.00"},
      {"FLOAT2", Dec("2.345"), true, false, true, "2.35"},
      {"FLOAT3", Dec("-2.3455"), false, false, true, "-2,346"},
      {"FLOAT4", 1.5, true, false, true, "1.5000"},
      {"FLOAT2", kNull, true, false, true, "Null"},
      {"SHORT", int64_t{5}, true, false, true, "5"},
      {"SHORT", Dec("2.5"), true, false, true, "3"},
      // texts
      {"VARYING", "D'Ávila", true, false, true, "'D''Ávila'"},
      {"VARYING", "", true, false, true, "''"},
      {"VARYING", kNull, true, false, true, "Null"},
      {"BLOB", "linha 1\r\nlinha 2", true, true, true, "'linha 1\r\nlinha 2'"},
      {"TEXT", "linha 1\r\nlinha 2", true, true, true, "'linha 1 linha 2'"},
      {"TEXT", "linha 1\r\nlinha 2", true, false, true, "'linha 1\r\nlinha 2'"},
      {"VARYING", int64_t{12}, true, false, true, "'12'"},
      {"VARYING", Dec("12.50"), true, false, true, "'12,5'"},
      // dates and times
      {"DATE", d, true, false, true, "'03/05/2024'"},
      {"DATE", DateTime{d, t}, true, false, true, "'03/05/2024'"},
      {"DATE", "05/03/2024", true, false, true, "'03/05/2024'"},
      {"DATE", kNull, true, false, true, "Null"},
      {"TIME", t, true, false, true, "'07:08:09'"},
      {"TIMESTAMP", DateTime{d, t}, true, false, true, "'03/05/2024 07:08:09'"},
      {"TIMESTAMP", d, true, false, true, "'03/05/2024 00:00:00'"},
      {"timestamp", DateTime{d, t}, true, false, true, "'03/05/2024 07:08:09'"},
      // anything else
      {"GUID", "x", true, false, true, ""},
      {"", int64_t{1}, true, false, true, ""},
  };
  for (const auto& k : cases) {
    EXPECT_EQ(ValorSQL(k.tipo, k.valor, k.ponto, k.quebras, k.zero), k.esperado) << k.tipo << " " << k.valor.AsString();
  }
}

TEST(ValorSQL, ValueNotOfTheTypeRaises) {
  EXPECT_THROW(ValorSQL("FLOAT", "doze", true, false, true), data::EConvertError);
  EXPECT_THROW(ValorSQL("DATE", "31/02/2024", true, false, true), data::EConvertError);
  EXPECT_THROW(ValorSQL("TIME", int64_t{3}, true, false, true), data::EConvertError);
  // The first true is the value, a Boolean that LONG doesn't accept; the second is the decimal
  // separator flag.
  EXPECT_THROW(ValorSQL("LONG", true, true, false, true), data::EConvertError);
  EXPECT_THROW(ValorSQL("FLOAT", 1e300, true, false, true), data::EConvertError);
}

TEST(ValorTexto, ChangeLogTexts) {
  const Date d = Date::FromYMD(2024, 3, 5);
  const Time t = Time::FromHMS(7, 8, 9);
  const struct {
    // The field's type picks the format, not the value's: a DateTime in a Date field loses its
    // time, and a Date in a DateTime field gains 00:00:00.
    data::FieldType tipo;
    Value valor;
    const char* esperado;
  } cases[] = {
      {data::FieldType::Integer, kNull, "Em branco"},
      {data::FieldType::String, "", "Em branco"},
      {data::FieldType::Date, kNull, "Em branco"},
      {data::FieldType::String, "JOSÉ", "JOSÉ"},
      {data::FieldType::Memo, "a\r\nb", "a\r\nb"},
      {data::FieldType::Blob, "bytes", "bytes"},
      {data::FieldType::Smallint, int64_t{3}, "3"},
      {data::FieldType::Integer, int64_t{-40}, "-40"},
      {data::FieldType::Largeint, int64_t{9000000000}, "9000000000"},
      {data::FieldType::Integer, Dec("2.5"), "3"},
      {data::FieldType::Boolean, true, "True"},
      {data::FieldType::Boolean, false, "False"},
      {data::FieldType::Float, 12.5, "12.50"},
      {data::FieldType::Float, 1234567.891, "1234567.89"},
      {data::FieldType::Decimal, Dec("-0.005"), "-0.01"},
      {data::FieldType::Decimal, Dec("150"), "150.00"},
      {data::FieldType::Date, d, "05/03/2024"},
      {data::FieldType::Date, DateTime{d, t}, "05/03/2024"},
      {data::FieldType::Time, t, "07:08:09"},
      {data::FieldType::DateTime, DateTime{d, t}, "05/03/2024 07:08:09"},
      {data::FieldType::DateTime, d, "05/03/2024 00:00:00"},
      {data::FieldType::Integer, "não é número", "não é número"},   // shown as it is, never raises
      {data::FieldType::Float, 1e300, "1e+300"},
  };
  for (const auto& k : cases) EXPECT_EQ(ValorTexto(k.tipo, k.valor), k.esperado) << k.valor.AsString();
}

}  // namespace
}  // namespace orv

namespace orv {
namespace {

TEST(ValorTexto, DatasetValuesAndFields) {
  data::TClientDataSet cds;
  cds.AddField("VALOR", data::FieldType::Decimal, 2);
  cds.AddField("DT_ALTA", data::FieldType::Date);
  cds.AddField("QTDE", data::FieldType::Integer);
  cds.CreateDataSet();
  // Values follow the order of the AddField calls. 12345 with scale 2 is 123.45, and QTDE stays
  // null to test the blank cases.
  cds.AppendRecord({Decimal::FromUnscaled(12345, 2), Date::FromYMD(2024, 3, 5), data::Variant::Null()});
  EXPECT_EQ(ValorTexto(cds.FieldByName("VALOR")), "123.45");
  EXPECT_EQ(ValorTexto(cds.FieldByName("DT_ALTA")), "05/03/2024");
  EXPECT_EQ(ValorTexto(cds.FieldByName("QTDE")), "Em branco");
  EXPECT_EQ(ValorTexto(data::FieldType::Integer, data::Variant()), "Em branco");  // never assigned
  EXPECT_EQ(ValorSQL("FLOAT2", cds.FieldByName("VALOR").Value(), true, false, true), "123.45");
  EXPECT_EQ(ValorSQL("DATE", cds.FieldByName("DT_ALTA").Value(), true, false, true), "'03/05/2024'");
  // The null QTDE turns into 0 because the last argument is true; the next check passes false and
  // gets Null.
  EXPECT_EQ(ValorSQL("LONG", cds.FieldByName("QTDE").Value(), true, false, true), "0");
  EXPECT_EQ(ValorSQL("LONG", data::Variant(), true, false, false), "Null");
}

}  // namespace
}  // namespace orv

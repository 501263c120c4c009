/*
 * Checks how values become text for a report. FormatValue is first tried on single values of
 * different kinds, with and without a format. Then each case of the shared number and date tables
 * is stored in a one-field dataset and turned into text twice, by the field's own DisplayText and
 * by FormatValue on what the pipeline returns. Both must equal the expected text in the table, so
 * a change to one path alone fails here.
 */
#include "platform/report/display_format.h"

#include <gtest/gtest.h>

#include "platform/data/dataset.h"
#include "platform/report/dataset_pipeline.h"
#include "tests/platform/base/display_format_cases.h"

namespace orv::report {
namespace {

// The result of Parse is dereferenced unchecked, so s must be a valid number with a point as
// decimal separator.
orv::Decimal D(const char* s) { return *orv::Decimal::Parse(s); }

TEST(DisplayFormat, ValuesByKind) {
  EXPECT_EQ(FormatValue(Value(), "#,0.00"), "");
  // With no format a decimal keeps its two places and gets a decimal comma, but no thousands
  // separator: 1234.50 gives "1234,50".
  EXPECT_EQ(FormatValue(Value(D("1234.50")), ""), "1234,50");
  EXPECT_EQ(FormatValue(Value(1500), "#,0"), "1.500");
  EXPECT_EQ(FormatValue(Value("1234.5"), "#,0.00"), "1.234,50") << "numbers held as text take number formats";
  EXPECT_EQ(FormatValue(Value("ABC"), "#,0.00"), "ABC");
  EXPECT_EQ(FormatValue(Value(orv::Date::FromYMD(2024, 1, 31)), ""), "31/01/2024");
  EXPECT_EQ(FormatValue(Value(orv::Date::FromYMD(2024, 1, 31)), "mm/yyyy"), "01/2024");
}

// The screen (a field's display text) and the print (the pipeline's value and format through the report's
// formatting) give the same text for every case of the shared table.
TEST(DisplayFormat, ScreenAndPrintAgree) {
  // A new dataset per case keeps one case's format and row out of the next.
  for (const auto& c : orv::test::kNumberFormatCases) {
    data::TClientDataSet ds("cdsFormato");
    ds.AddField("V", data::FieldType::Decimal, 6).DisplayFormat = c.format;
    ds.CreateDataSet();
    ds.Append();
    ds.FieldByName("V").SetAsDecimal(D(c.value));
    ds.Post();
    DataSetPipeline pipeline(ds);
    pipeline.First();
    EXPECT_EQ(ds.FieldByName("V").DisplayText(), c.expected) << "screen: " << c.format << " " << c.value;
    EXPECT_EQ(FormatValue(pipeline.FieldValue("V"), pipeline.DisplayFormat("V")), c.expected)
        << "print: " << c.format << " " << c.value;
  }
  for (const auto& c : orv::test::kDateFormatCases) {
    data::TClientDataSet ds("cdsFormato");
    ds.AddField("V", data::FieldType::DateTime).DisplayFormat = c.format;
    ds.CreateDataSet();
    ds.Append();
    // The last argument of FromHMS takes ten units per millisecond, so 5 ms in the table is passed
    // as 50.
    ds.FieldByName("V").SetAsDateTime(orv::DateTime{
        orv::Date::FromYMD(c.year, c.month, c.day), orv::Time::FromHMS(c.hour, c.minute, c.second, c.millisecond * 10)});
    ds.Post();
    DataSetPipeline pipeline(ds);
    pipeline.First();
    EXPECT_EQ(ds.FieldByName("V").DisplayText(), c.expected) << "screen: " << c.format;
    EXPECT_EQ(FormatValue(pipeline.FieldValue("V"), pipeline.DisplayFormat("V")), c.expected)
        << "print: " << c.format;
  }
}

}  // namespace
}  // namespace orv::report

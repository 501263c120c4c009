/*
 * Checks the cursor of a dataset: moving, bookmarks, searches, index orders, cloned cursors, reads
 * of other rows, and sums over the rows in view. Tests load a small packet or build their columns,
 * change the order, filter or rows, then compare the row number, the current fields or a whole
 * column. A recurring rule is that the current row is tracked as a row and not as a position, so
 * it is followed when sorting or posting moves it. Calls that fail or only read leave the cursor
 * and the last good order in place.
 */
#include <gtest/gtest.h>

#include "platform/data/dataset.h"
#include "tests/platform/data/sample.h"

namespace orv::data {
namespace {

using test::Column;
using test::SamplePacket;
using test::ThreeRows;

TEST(DataSetNavigation, WalksFromFirstToEof) {
  TClientDataSet ds("cdsX");
  ds.SetData(SamplePacket(ThreeRows()));
  EXPECT_TRUE(ds.Bof());
  EXPECT_FALSE(ds.Eof());
  EXPECT_EQ(ds.RecNo(), 1);
  ds.Next();
  ds.Next();
  EXPECT_EQ(ds.RecNo(), 3);
  EXPECT_FALSE(ds.Eof());
  // Standing on the last row is not yet Eof; it takes one more Next, which leaves RecNo at 3.
  ds.Next();
  EXPECT_TRUE(ds.Eof());
  EXPECT_EQ(ds.RecNo(), 3);
  ds.SetRecNo(2);
  EXPECT_EQ(ds.FieldByName("NOME").AsString(), "Bruno");
  // Row numbers run from 1 to the number of rows, so 4 is out of range here.
  EXPECT_THROW(ds.SetRecNo(4), EDatabaseError);
  ds.Prior();
  ds.Prior();
  EXPECT_TRUE(ds.Bof());

  TClientDataSet empty("cdsVazio");
  empty.SetData(SamplePacket({}));
  EXPECT_TRUE(empty.Eof());
  EXPECT_TRUE(empty.Bof());
  // With no rows the cursor is at both ends, the row number is 0 and a field reads as null instead
  // of failing.
  EXPECT_EQ(empty.RecNo(), 0);
  EXPECT_TRUE(empty.FieldByName("ID").IsNull());
}

TEST(DataSetNavigation, BookmarksSurviveSortingAndFiltering) {
  TClientDataSet ds("cdsX");
  ds.SetData(SamplePacket(ThreeRows()));
  ds.Locate("ID", Variant(2));
  const TBookmark mark = ds.GetBookmark();
  ds.SetIndexFieldNames("NOME");
  ds.AddIndex("desc", "ID", ixDescending);
  ds.SetIndexName("desc");
  ds.First();
  EXPECT_TRUE(ds.BookmarkValid(mark));
  // In descending order the rows are 3, 2, 1, so Bruno is found by the mark and sits at row 2.
  ds.GotoBookmark(mark);
  EXPECT_EQ(ds.FieldByName("NOME").AsString(), "Bruno");
  EXPECT_EQ(ds.RecNo(), 2);
  // Hiding the marked row makes the bookmark invalid, so callers have to ask BookmarkValid first
  // or expect the exception.
  ds.SetFilter("ID <> 2");
  ds.SetFiltered(true);
  EXPECT_FALSE(ds.BookmarkValid(mark));
  EXPECT_THROW(ds.GotoBookmark(mark), EDatabaseError);
}

struct LocateCase {
  const char* fields;
  // One value for each name in fields, in the same order.
  std::vector<Variant> values;
  TLocateOptions options;
  int expected_id;  // 0: not found
};

TEST(DataSetNavigation, LocatesByKeysWithPartialAndCaseOptions) {
  TClientDataSet ds("cdsX");
  ds.SetData(SamplePacket({{1, "José Silva", "1"}, {2, "joão", "2"}, {3, "JOÃO PEDRO", "3"}, {4, nullptr, "4"}}));
  // A plain search needs the whole text in the same case: "José" misses "José Silva" until
  // loPartialKey is given. Case folding covers accented letters, so "JOÃO" finds "joão". Values
  // are converted to the column's type: "4" finds ID 4, while "abc" just finds nothing. A null
  // value finds the row whose name is null.
  const LocateCase cases[] = {
      {"NOME", {Variant("joão")}, 0, 2},
      {"NOME", {Variant("JOÃO")}, 0, 0},
      {"NOME", {Variant("JOÃO")}, loCaseInsensitive, 2},
      {"NOME", {Variant("JOÃO P")}, loPartialKey, 3},
      {"NOME", {Variant("joão p")}, loPartialKey | loCaseInsensitive, 3},
      {"NOME", {Variant("José")}, 0, 0},
      {"NOME", {Variant("José")}, loPartialKey, 1},
      {"ID;NOME", {Variant(3), Variant("JOÃO PEDRO")}, 0, 3},
      {"ID;NOME", {Variant(2), Variant("JOÃO PEDRO")}, 0, 0},
      {"ID", {Variant("4")}, 0, 4},
      {"ID", {Variant("abc")}, 0, 0},
      {"NOME", {Variant::Null()}, 0, 4},
  };
  for (const auto& c : cases) {
    // Starting from the first row keeps one case's resting place from affecting the next.
    ds.First();
    const bool found = ds.Locate(c.fields, c.values, c.options);
    EXPECT_EQ(found, c.expected_id != 0) << c.fields << " " << c.values[0].AsString();
    if (found) {
      EXPECT_EQ(ds.FieldByName("ID").AsInteger(), c.expected_id) << c.values[0].AsString();
    }
  }
}

TEST(DataSetNavigation, IndexesSortByManyFieldsStablyAndDescending) {
  TClientDataSet ds("cdsX");
  ds.SetData(SamplePacket({{1, "b", "2"}, {2, "a", "2"}, {3, "b", "1"}, {4, "a", "2"}, {5, "Á", "9"}, {6, nullptr, "5"}}));
  // VALOR decides first, then NOME: row 3 has "1", rows 2, 4 and 1 have "2", row 6 has "5" and row
  // 5 has "9". Rows 2 and 4 tie on both fields and keep their loading order.
  ds.SetIndexFieldNames("VALOR;NOME");
  EXPECT_EQ(Column(ds, "ID"), (std::vector<std::string>{"3", "2", "4", "1", "6", "5"}));
  // Null sorts before text, and "Á" falls after "a" but before "b".
  ds.SetIndexFieldNames("NOME");
  EXPECT_EQ(Column(ds, "ID"), (std::vector<std::string>{"6", "2", "4", "5", "1", "3"}));
  // The last argument names the fields of the index that run downwards: NOME still ascends, while
  // ID descends within equal names, giving 4 before 2 and 3 before 1.
  ds.AddIndex("idx", "NOME;ID", 0, "ID");
  ds.SetIndexName("idx");
  EXPECT_EQ(Column(ds, "ID"), (std::vector<std::string>{"6", "4", "2", "5", "3", "1"}));
  // Descending turns the order of the names, not of ties: 1 still precedes 3, and the null goes
  // last.
  ds.AddIndex("NOME_index_des", "NOME", ixDescending);
  ds.SetIndexName("NOME_index_des");
  EXPECT_EQ(Column(ds, "ID"), (std::vector<std::string>{"1", "3", "5", "2", "4", "6"}));
  EXPECT_THROW(ds.SetIndexName("nenhum"), EDatabaseError);
  EXPECT_THROW(ds.SetIndexFieldNames("NAO_EXISTE"), EDatabaseError);
  // The failed change kept the last good order.
  EXPECT_EQ(ds.IndexName(), "NOME_index_des");
}

TEST(DataSetNavigation, SortedTextsFollowTheCollationBeyondTheirFirstLetters) {
  // Texts that share long starts, differ by case or accent only, repeat, are empty or null, or hold
  // letters outside Latin-1.
  const std::vector<const char*> names = {
      "Ana Paula Souza", "ana paula silva", "Ana Paula Silva", "ANA PAULA SILVA", "Ana Paula Sílva", "Ana Paula Silva",
      "Anabela",         "Ána",             "ana",             "Ana",             "",                nullptr,
      "Ωmega",           "€uro",            "ÿ fim",           "Ÿ fim",           "Zélia",           "João",
      "Joao",            "JOÃO",            "Ana Paula Silvana", "Ana Paula Silv",  nullptr,           "Ω",
  };
  std::vector<test::SampleRow> rows;
  // IDs grow in loading order, so comparing the IDs of two equal texts shows whether the sort kept
  // their order.
  for (size_t i = 0; i < names.size(); ++i) rows.push_back({static_cast<int>(i + 1), names[i], "1"});
  struct Case {
    const char* what;
    TIndexOptions options;
    const char* desc_fields;
  };
  const Case cases[] = {
      {"ascending", 0, ""},
      {"descending", ixDescending, ""},
      {"without regard to case", ixCaseInsensitive, ""},
      {"without regard to case, descending", ixCaseInsensitive | ixDescending, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    TClientDataSet ds("cdsX");
    ds.SetData(SamplePacket(rows));
    ds.AddIndex("idx", "NOME", c.options, c.desc_fields);
    ds.SetIndexName("idx");
    const bool ci = c.options & ixCaseInsensitive, desc = c.options & ixDescending;
    // Row by row: nulls first, then the collation; equal texts keep their order (ID ascending).
    auto order = [&](const Variant& a, const Variant& b) {
      if (a.IsNull() || b.IsNull()) return a.IsNull() == b.IsNull() ? 0 : (a.IsNull() ? -1 : 1);
      // The expected order comes from comparing the whole texts with the collation functions,
      // apart from the index being tested.
      const int r = ci ? CompareTextCaseInsensitive(a.StringRef(), b.StringRef()) : CompareText(a.StringRef(), b.StringRef());
      return r < 0 ? -1 : (r > 0 ? 1 : 0);
    };
    ds.First();
    Variant previous = ds.FieldByName("NOME").Value();
    int previous_id = ds.FieldByName("ID").AsInteger();
    // The first row is read before the loop, so the count starts at 1; the final check catches
    // rows lost or repeated by the sort.
    int seen = 1;
    for (ds.Next(); !ds.Eof(); ds.Next(), ++seen) {
      const Variant current = ds.FieldByName("NOME").Value();
      const int id = ds.FieldByName("ID").AsInteger();
      // Negating the result serves the descending cases, where nulls end up last. A tie stays 0
      // either way, so equal texts must keep ascending IDs in both directions.
      const int o = desc ? -order(previous, current) : order(previous, current);
      EXPECT_LE(o, 0) << "'" << previous.AsString() << "' before '" << current.AsString() << "'";
      if (o == 0) { EXPECT_LT(previous_id, id) << "equal texts out of their order: '" << current.AsString() << "'"; }
      previous = current;
      previous_id = id;
    }
    EXPECT_EQ(seen, static_cast<int>(names.size()));
  }
}

TEST(DataSetNavigation, PostedRowsTakeTheirPlaceInTheIndex) {
  TClientDataSet ds("cdsX");
  ds.SetData(SamplePacket(ThreeRows()));
  ds.SetIndexFieldNames("NOME");
  ds.Append();
  ds.FieldByName("ID").SetAsInteger(4);
  ds.FieldByName("NOME").SetAsString("Beatriz");
  ds.Post();
  // Beatriz goes between Ana and Bruno, and the cursor follows the posted row to its place instead
  // of staying at the end.
  EXPECT_EQ(ds.RecNo(), 2);
  ds.Locate("ID", Variant(1));
  ds.Edit();
  ds.FieldByName("NOME").SetAsString("Zuleica");
  ds.Post();
  // Renaming Ana to Zuleica moves the row from first to last of four, again with the cursor on it.
  EXPECT_EQ(ds.RecNo(), 4);
  EXPECT_EQ(Column(ds, "NOME"), (std::vector<std::string>{"Beatriz", "Bruno", "Carla", "Zuleica"}));
}

TEST(DataSetNavigation, FindKeySearchesTheCurrentIndex) {
  TClientDataSet ds("cdsX");
  ds.SetData(SamplePacket({{5, "e", "1"}, {1, "a", "1"}, {3, "c", "2"}, {3, "d", "2"}}));
  // Without an index there is no key to search by, so the call fails instead of scanning.
  EXPECT_THROW(ds.FindKey({Variant(3)}), EDatabaseError);
  ds.SetIndexFieldNames("ID;NOME");
  // Fewer values than index fields match on the leading ones. Sorted by ID and NOME the rows are
  // a, c, d, e, and the first with ID 3 is "c".
  EXPECT_TRUE(ds.FindKey({Variant(3)}));
  EXPECT_EQ(ds.FieldByName("NOME").AsString(), "c");
  EXPECT_TRUE(ds.FindKey({Variant(3), Variant("d")}));
  EXPECT_EQ(ds.RecNo(), 3);
  // A search that finds nothing leaves the cursor on "d", at row 3.
  EXPECT_FALSE(ds.FindKey({Variant(4)}));
  EXPECT_EQ(ds.RecNo(), 3);
}

TEST(DataSetNavigation, CloneCursorSharesRowsWithItsOwnPosition) {
  TClientDataSet ds("cdsX");
  ds.SetData(SamplePacket(ThreeRows()));
  TClientDataSet clone("cdsClone");
  clone.CloneCursor(ds);
  clone.Last();
  EXPECT_EQ(ds.RecNo(), 1);
  EXPECT_EQ(clone.FieldByName("ID").AsInteger(), 3);
  // A row being appended in the source is not visible to the clone until posted.
  ds.Append();
  ds.FieldByName("ID").SetAsInteger(4);
  EXPECT_FALSE(clone.Locate("ID", Variant(4)));
  ds.Post();
  EXPECT_TRUE(clone.Locate("ID", Variant(4)));
  EXPECT_EQ(clone.RecordCount(), 4);
  clone.Edit();
  clone.FieldByName("NOME").SetAsString("Davi");
  clone.Post();
  // The source stands on the row the clone edited and sees the new name without a reload.
  EXPECT_EQ(ds.FieldByName("NOME").AsString(), "Davi");
  // The row was appended through one cursor and edited through the other, yet it counts as one
  // change.
  EXPECT_EQ(ds.ChangeCount(), 1);
  // An edit in one cursor survives rows added through the other meanwhile.
  ds.SetIndexFieldNames("NOME");
  ds.Locate("ID", Variant(3));
  ds.Edit();
  ds.FieldByName("NOME").SetAsString("Zilda");
  clone.Append();
  clone.FieldByName("ID").SetAsInteger(5);
  clone.FieldByName("NOME").SetAsString("Aline");
  clone.Post();
  // The clone's Aline has gone in ahead of the row being edited, shifting its position. The post
  // must still write to Carla's row, whatever position it now has.
  ds.Post();
  EXPECT_EQ(Column(ds, "NOME"), (std::vector<std::string>{"Aline", "Ana", "Bruno", "Davi", "Zilda"}));
}

TEST(DataSetNavigation, PeekRecordReadsAnotherRowWithoutScrolling) {
  TClientDataSet ds("cdsX");
  ds.AddField("ID", FieldType::Integer);
  ds.AddField("NOME", FieldType::String, 30);
  ds.AddField("VALOR", FieldType::Decimal, 2);
  ds.AddField("ROTULO", FieldType::String, 40, FieldKind::Calculated);
  ds.OnCalcFields = [](TClientDataSet& d) { d.FieldByName("ROTULO").SetAsString("#" + d.FieldByName("ID").AsString()); };
  ds.SetData(SamplePacket(ThreeRows()));
  // The counter is attached after the data is loaded, so scrolling caused by the open is not
  // counted.
  int scrolls = 0;
  ds.AfterScroll = [&](TClientDataSet&) { ++scrolls; };
  std::string seen;
  // Inside the callback the same field objects answer for row 3, with the calculated ROTULO worked
  // out for that row as well.
  ds.PeekRecord(3, [&] { seen = ds.FieldByName("NOME").AsString() + " " + ds.FieldByName("ROTULO").AsString(); });
  EXPECT_EQ(seen, "Carla #3");
  EXPECT_EQ(scrolls, 0);
  EXPECT_EQ(ds.RecNo(), 1);
  // The calculated value must be that of row 1 again, not one left over from the row peeked at.
  EXPECT_EQ(ds.FieldByName("ROTULO").AsString(), "#1");
  EXPECT_THROW(ds.PeekRecord(4, [] {}), EDatabaseError);
}

TEST(DataSetNavigation, LookupReadsWithoutMoving) {
  TClientDataSet ds("cdsX");
  ds.SetData(SamplePacket(ThreeRows()));
  EXPECT_EQ(ds.Lookup("ID", {Variant(2)}, "NOME").AsString(), "Bruno");
  // No match gives a null value and not an exception.
  EXPECT_TRUE(ds.Lookup("ID", {Variant(7)}, "NOME").IsNull());
  EXPECT_EQ(ds.RecNo(), 1);
}

TEST(DataSetSums, SumOfTheRowsInViewByFieldType) {
  TClientDataSet ds("cdsSoma");
  ds.AddField("INTEIRO", FieldType::Largeint);
  ds.AddField("VALOR", FieldType::Decimal, 2).Precision = 15;
  ds.AddField("PESO", FieldType::Float);
  ds.AddField("NOME", FieldType::String, 10);
  ds.AddField("VAZIO", FieldType::Integer);
  ds.CreateDataSet();
  // The decimals are 1000.25 and, in the next row, 234.25, which add up to exactly 1234.50.
  ds.AppendRecord({int64_t{4000000000}, orv::Decimal::FromUnscaled(100025, 2), 0.1, "A", Variant::Null()});
  ds.AppendRecord({int64_t{5000000000}, orv::Decimal::FromUnscaled(23425, 2), 0.2, "B", Variant::Null()});
  // The row of nulls must add nothing to the sums and must not turn them into null.
  ds.AppendRecord({Variant::Null(), Variant::Null(), Variant::Null(), "C", Variant::Null()});
  EXPECT_EQ(ds.SumOf("INTEIRO").AsInt64(), 9000000000) << "past 32 bits";
  EXPECT_EQ(ds.SumOf("VALOR").AsDecimal(), orv::Decimal::FromUnscaled(123450, 2)) << "exact";
  EXPECT_DOUBLE_EQ(ds.SumOf("PESO").AsDouble(), 0.1 + 0.2);
  // A column with nothing but nulls sums to null, so it differs from a sum of zero.
  EXPECT_TRUE(ds.SumOf("VAZIO").IsNull());
  EXPECT_THROW(ds.SumOf("NOME"), EDatabaseError);
  // Only the rows the filter shows; the cursor stays.
  ds.SetFilter("NOME <> 'A'");
  ds.SetFiltered(true);
  // With row A hidden, C is the second row in view; the sum walks the rows, yet RecNo must still
  // be 2 afterwards.
  ds.Last();
  EXPECT_EQ(ds.SumOf("VALOR").AsDecimal(), orv::Decimal::FromUnscaled(23425, 2));
  EXPECT_EQ(ds.RecNo(), 2);
  // A sum that does not fit 64 bits fails instead of wrapping.
  ds.SetFiltered(false);
  ds.AppendRecord({INT64_MAX, Variant::Null(), Variant::Null(), "D", Variant::Null()});
  EXPECT_THROW(ds.SumOf("INTEIRO"), EDatabaseError);
}

}  // namespace
}  // namespace orv::data

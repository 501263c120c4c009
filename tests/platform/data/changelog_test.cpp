/*
 * Exercises the change log of TClientDataSet: edits, inserts and deletes are posted on a three-row
 * sample packet, then read back through Delta() and ChangeCount(). From there the log is accepted
 * by merging, undone by cancelling or reverting, saved and restored with the data, or sent through
 * a provider. Later tests cover how fields relate to packet columns: which fields survive a close,
 * when an open is refused, and how duplicate column names are told apart. Expected values rest on
 * the sample rows, which begin with Ana, Bruno and Carla under IDs 1 to 3.
 */
#include <gtest/gtest.h>

#include "platform/data/dataset.h"
#include "platform/data/packet.h"
#include "tests/platform/data/sample.h"

namespace orv::data {
namespace {

using test::Column;
using test::SamplePacket;
using test::ThreeRows;

// Positions in OldValues and NewValues. They follow the column order of the sample packet, so a
// change of that order must be repeated here.
enum Col { kId, kNome, kValor };

// Three states must stay distinct in a delta row: unassigned means the column was not touched,
// null means it was cleared, and anything else is the assigned value. A provider that mixed up the
// first two would overwrite untouched columns with null.
TEST(ChangeLog, DeltaKeepsUnassignedNullAndValueApart) {
  TClientDataSet ds("cdsX");
  ds.SetData(SamplePacket(ThreeRows()));
  // Modify row 1: NOME assigned a value, VALOR cleared, ID untouched.
  ds.Edit();
  ds.FieldByName("NOME").SetAsString("Ana Paula");
  ds.FieldByName("VALOR").Clear();
  ds.Post();
  // Delete row 2.
  ds.Next();
  ds.Delete();
  // Insert a row with ID and NOME; VALOR never assigned.
  ds.Append();
  // The 0 is a provisional key, replaced by 41 further down when the write-back is simulated.
  ds.FieldByName("ID").SetAsInteger(0);
  ds.FieldByName("NOME").SetAsString("Novo");
  ds.Post();

  const auto delta = ds.Delta();
  // The indexing below needs three entries, so a wrong count has to end the test here.
  ASSERT_EQ(delta.size(), 3u);
  EXPECT_EQ(ds.ChangeCount(), 3);

  const TDeltaRow& mod = delta[0];
  EXPECT_EQ(mod.Kind, UpdateKind::Modify);
  EXPECT_EQ(mod.OldValues[kId], Variant(int64_t{1}));
  EXPECT_EQ(mod.OldValues[kNome], Variant("Ana"));
  EXPECT_EQ(mod.OldValues[kValor].AsDecimal().ToString(), "10.50");
  EXPECT_TRUE(mod.NewValues[kId].IsUnassigned());
  EXPECT_EQ(mod.NewValues[kNome], Variant("Ana Paula"));
  // Clear() counts as an assignment, so VALOR is null in the new values, unlike ID above, which
  // nobody assigned.
  EXPECT_FALSE(mod.NewValues[kValor].IsUnassigned());
  EXPECT_TRUE(mod.NewValues[kValor].IsNull());

  const TDeltaRow& del = delta[1];
  EXPECT_EQ(del.Kind, UpdateKind::Delete);
  EXPECT_EQ(del.OldValues[kNome], Variant("Bruno"));
  for (const auto& v : del.NewValues) EXPECT_TRUE(v.IsUnassigned());

  const TDeltaRow& ins = delta[2];
  EXPECT_EQ(ins.Kind, UpdateKind::Insert);
  for (const auto& v : ins.OldValues) EXPECT_TRUE(v.IsUnassigned());
  EXPECT_EQ(ins.NewValues[kId], Variant(int64_t{0}));
  EXPECT_EQ(ins.NewValues[kNome], Variant("Novo"));
  EXPECT_TRUE(ins.NewValues[kValor].IsUnassigned());

  // The provider writes the generated key back and accepts the changes.
  ds.SetRowValue(ins.Row, "ID", Variant(41));
  // Delta() is called again because the local delta is a copy taken before the key was written.
  EXPECT_EQ(ds.Delta()[2].NewValues[kId], Variant(int64_t{41}));
  // The Row identifiers taken from the earlier delta still address the same rows after the
  // write-back. Merging makes the deletion of row 2 final and leaves 41 as the stored key.
  ds.MergeRows({mod.Row, del.Row, ins.Row});
  EXPECT_EQ(ds.ChangeCount(), 0);
  EXPECT_EQ(Column(ds, "ID"), (std::vector<std::string>{"1", "3", "41"}));
}

// Two posts on one row keep the value from before the first, so the old value is Ana and not
// Outra.
TEST(ChangeLog, OldValueReadsTheValueBeforeThePendingChange) {
  TClientDataSet ds("cdsX");
  ds.SetData(SamplePacket(ThreeRows()));
  ds.Edit();
  ds.FieldByName("NOME").SetAsString("Outra");
  ds.Post();
  ds.Edit();
  ds.FieldByName("NOME").SetAsString("Terceira");
  ds.Post();
  EXPECT_EQ(ds.FieldByName("NOME").OldValue(), Variant("Ana"));
  EXPECT_EQ(ds.UpdateStatus(), usModified);
  ds.Append();
  // A row that was just appended has no earlier value, so its old value reads as null. The status
  // is already usInserted although the row was not posted.
  EXPECT_TRUE(ds.FieldByName("NOME").OldValue().IsNull());
  EXPECT_EQ(ds.UpdateStatus(), usInserted);
}

TEST(ChangeLog, InsertThenDeleteLeavesNoChangeAndModifyThenDeleteKeepsTheOriginal) {
  TClientDataSet ds("cdsX");
  ds.SetData(SamplePacket(ThreeRows()));
  ds.Append();
  ds.FieldByName("ID").SetAsInteger(9);
  ds.Post();
  // The cursor is still on the row posted above, so this removes the pending insert itself. Insert
  // and delete cancel out and nothing is left to send.
  ds.Delete();
  EXPECT_EQ(ds.ChangeCount(), 0);
  ds.First();
  ds.Edit();
  ds.FieldByName("NOME").SetAsString("Mudou");
  ds.Post();
  ds.Delete();
  const auto delta = ds.Delta();
  ASSERT_EQ(delta.size(), 1u);
  EXPECT_EQ(delta[0].Kind, UpdateKind::Delete);
  // The intermediate value Mudou is dropped: the delete carries Ana, the value the row had when it
  // was loaded.
  EXPECT_EQ(delta[0].OldValues[kNome], Variant("Ana"));
}

TEST(ChangeLog, CancelUpdatesAndRevertRestoreRowsAndOrder) {
  TClientDataSet ds("cdsX");
  ds.SetData(SamplePacket(ThreeRows()));
  ds.Edit();
  ds.FieldByName("NOME").SetAsString("X");
  ds.Post();
  ds.Next();
  ds.Delete();
  ds.Append();
  ds.FieldByName("ID").SetAsInteger(4);
  ds.Post();
  // Undoes three kinds of change at once: Ana gets her name back, Bruno returns between the other
  // two instead of at the end, and the appended row disappears.
  ds.CancelUpdates();
  EXPECT_EQ(ds.ChangeCount(), 0);
  EXPECT_EQ(Column(ds, "NOME"), (std::vector<std::string>{"Ana", "Bruno", "Carla"}));

  ds.Last();
  ds.Edit();
  ds.FieldByName("NOME").SetAsString("Y");
  ds.Post();
  // Reverts the current record alone, after its change was posted. It was the one pending change,
  // so the count falls back to zero.
  ds.RevertRecord();
  EXPECT_EQ(ds.FieldByName("NOME").AsString(), "Carla");
  EXPECT_EQ(ds.ChangeCount(), 0);
}

TEST(ChangeLog, RestoredDataEqualsTheOriginalByteForByte) {
  TClientDataSet ds("cdsX");
  ds.SetData(SamplePacket(ThreeRows()));
  ds.Edit();
  ds.FieldByName("VALOR").Clear();
  ds.Post();
  ds.Next();
  ds.Delete();
  ds.Append();
  ds.FieldByName("ID").SetAsInteger(0);
  ds.FieldByName("NOME").SetAsString("Nova");
  ds.Post();
  // The packet has to carry the pending changes and the cursor position besides the rows, since
  // the checks after the restore depend on all three.
  const TDataPacket saved = ds.Data();
  const std::string xml_before = ds.SaveToXml();
  const auto delta_before = ds.Delta();

  // A failed save: the provider had written a key and accepted the rows before the rollback.
  ds.SetRowValue(delta_before[2].Row, "ID", Variant(77));
  ds.MergeChangeLog();
  // Makes sure the log really is empty, so that the changes found after the restore can come from
  // nowhere but the saved packet.
  ASSERT_EQ(ds.ChangeCount(), 0);

  ds.SetData(saved);
  EXPECT_TRUE(ds.Data() == saved);
  EXPECT_EQ(ds.SaveToXml(), xml_before);
  const auto delta_after = ds.Delta();
  ASSERT_EQ(delta_after.size(), delta_before.size());
  // Row identifiers are left out of the comparison; kind and values are what must match.
  for (size_t i = 0; i < delta_after.size(); ++i) {
    EXPECT_EQ(delta_after[i].Kind, delta_before[i].Kind);
    EXPECT_EQ(delta_after[i].OldValues, delta_before[i].OldValues);
    EXPECT_EQ(delta_after[i].NewValues, delta_before[i].NewValues);
  }
  // The cursor is back on the row it was on.
  EXPECT_EQ(ds.FieldByName("NOME").AsString(), "Nova");
  // An inactive dataset's copy is empty and puts nothing back.
  TClientDataSet closed("cdsFechado");
  EXPECT_TRUE(closed.Data().Empty());
}

// A provider that accepts every row, giving inserted rows keys from 100 on.
class KeyProvider : public TDataSetProvider {
 public:
  TDataPacket Fetch(TClientDataSet&) override { return SamplePacket(ThreeRows()); }
  // Reports the accepted rows in Applied and merges nothing itself. The dataset clears its log
  // from that result.
  TApplyResult ApplyUpdates(TClientDataSet& ds, int) override {
    TApplyResult r;
    for (const auto& row : ds.Delta()) {
      // Writes the key before the row is reported, while it is still a pending insert. The first
      // inserted row gets 100, the next 101.
      if (row.Kind == UpdateKind::Insert) ds.SetRowValue(row.Row, "ID", Variant(next_key++));
      r.Applied.push_back(row.Row);
    }
    return r;
  }
  int next_key = 100;
};

TEST(ChangeLog, ApplyUpdatesGoesThroughTheProviderBoundBeforeApply) {
  TClientDataSet ds("cdsPaciente");
  KeyProvider provider;
  EXPECT_THROW(ds.Open(), EDatabaseError);
  ds.Provider = &provider;
  ds.Open();
  // Taking the provider away does not close the dataset, and rows can still be added.
  ds.Provider = nullptr;
  ds.Append();
  ds.FieldByName("ID").SetAsInteger(0);
  ds.Post();
  EXPECT_THROW(ds.ApplyUpdates(0), EDatabaseError);
  // The handler must run before the provider is looked up, otherwise this call would throw like
  // the one above. The failed attempt left the insert pending, so it is applied now and its ID
  // goes from 0 to 100.
  ds.BeforeApplyUpdates = [&](TClientDataSet& d) { d.Provider = &provider; };
  EXPECT_EQ(ds.ApplyUpdates(0), 0);
  EXPECT_EQ(ds.ChangeCount(), 0);
  EXPECT_EQ(ds.FieldByName("ID").AsInteger(), 100);
}

TEST(ChangeLog, CopyFromKeepsTheTargetsFieldsEventsAndIndex) {
  TClientDataSet reader("cdsGet_Data");
  reader.SetData(SamplePacket(ThreeRows()));
  TClientDataSet target("cdsPaciente");
  // The target lists NOME before ID and has no field for VALOR, so fields and packet columns
  // differ both in order and in number.
  target.AddField("NOME", FieldType::String, 30).DisplayLabel = "Nome";
  target.AddField("ID", FieldType::Largeint);
  target.AddField("ROTULO", FieldType::String, 40, FieldKind::Calculated);
  target.OnCalcFields = [](TClientDataSet& d) {
    d.FieldByName("ROTULO").SetAsString(d.FieldByName("ID").AsString() + " - " + d.FieldByName("NOME").AsString());
  };
  int opened = 0;
  target.AfterOpen = [&](TClientDataSet&) { ++opened; };
  target.SetIndexFieldNames("NOME");
  target.Tag = 7;
  target.CopyFrom(reader);
  // A second copy opens the target again, hence two AfterOpen calls, but must not add the fields
  // twice.
  target.CopyFrom(reader);
  EXPECT_EQ(opened, 2);
  EXPECT_EQ(target.FieldCount(), 3u);
  EXPECT_EQ(target.Fields(0).FieldName, "NOME");
  EXPECT_EQ(target.FieldByName("NOME").DisplayLabel, "Nome");
  EXPECT_EQ(target.FindField("VALOR"), nullptr);
  // A column without a field still takes a value written back by a provider.
  target.Edit();
  target.FieldByName("NOME").SetAsString("Ana Clara");
  target.Post();
  target.SetRowValue(target.GetBookmark(), "VALOR", Variant(5));
  // Index 2 is the packet column VALOR, not the target's third field, which is ROTULO. The integer
  // 5 is brought to the column's two decimals.
  EXPECT_EQ(target.Delta()[0].NewValues[2].AsDecimal().ToString(), "5.00");
  target.CancelUpdates();
  EXPECT_EQ(target.FieldByName("ROTULO").AsString(), "1 - Ana");
  EXPECT_EQ(target.Tag, 7);
  EXPECT_EQ(target.IndexFieldNames(), "NOME");
  // The reader keeps its own rows.
  target.Edit();
  target.FieldByName("NOME").SetAsString("Zé");
  target.Post();
  EXPECT_EQ(reader.FieldByName("NOME").AsString(), "Ana");
}

TEST(ChangeLog, FieldsMustMatchTheColumnsTheyShow) {
  TClientDataSet missing("cdsX");
  missing.AddField("CODIGO", FieldType::Integer);
  try {
    missing.SetData(SamplePacket(ThreeRows()));
    FAIL();
  } catch (const EDatabaseError& e) {
    EXPECT_STREQ(e.what(), "cdsX: Field 'CODIGO' not found");
  }
  // A refused open must leave the dataset closed, not half loaded.
  EXPECT_FALSE(missing.Active());
  TClientDataSet mismatch("cdsX");
  mismatch.AddField("NOME", FieldType::Integer);
  EXPECT_THROW(mismatch.SetData(SamplePacket(ThreeRows())), EDatabaseError);
}

TEST(ChangeLog, ReaderFillsFromColumnDefinitionsWithoutPendingChanges) {
  TClientDataSet ds("cdsGet_Data");
  ds.LoadFromColumns({{"CD_CONTA", FieldType::Integer, 0, 0, "CONTAS.CD_CONTA"},
                      {"TOTAL", FieldType::Decimal, 2, 15, "CONTAS.TOTAL"},
                      {"DESCRICAO", FieldType::String, 5},
                      {"DESCRICAO", FieldType::String, 5}},
                     {{Variant(1), Variant(*orv::Decimal::Parse("10.005")), Variant("abcdefg"), Variant::Null()}});
  // Rows loaded this way are the starting state, not inserts.
  EXPECT_EQ(ds.ChangeCount(), 0);
  EXPECT_EQ(ds.FieldByName("CD_CONTA").Origin, "CONTAS.CD_CONTA");
  // Values are fitted to the column on loading: 10.005 rounds to 10.01 at two decimals, and
  // abcdefg is cut to five characters.
  EXPECT_EQ(ds.FieldByName("TOTAL").AsDecimal().ToString(), "10.01");
  EXPECT_EQ(ds.FieldByName("DESCRICAO").AsString(), "abcde");
  EXPECT_TRUE(ds.FieldByName("DESCRICAO_1").IsNull());
  ds.Close();
  EXPECT_TRUE(ds.FindField("CD_CONTA") == nullptr);
}

TEST(ChangeLog, FieldsFromDefinitionsPersistOnlyWhenMadeBeforeOpening) {
  // Made after opening: the fields stay those of the packet and go with the close, so the
  // shared reader can be opened again with another query.
  TClientDataSet reader("cdsGet_Data");
  reader.SetData(SamplePacket(ThreeRows()));
  reader.CreateFieldsFromDefs();
  reader.Close();
  reader.LoadFromColumns({{"OUTRA", FieldType::String, 5}}, {{Variant("x")}});
  // Had the three sample fields stayed, this open would have failed, because the new packet has no
  // such columns.
  EXPECT_EQ(reader.FieldCount(), 1u);
  EXPECT_EQ(reader.FieldByName("OUTRA").AsString(), "x");

  // Made before opening (from the definitions the packet brings): they stay for the next open.
  TClientDataSet cds("cdsConta");
  cds.BeforeOpen = [](TClientDataSet& d) { d.CreateFieldsFromDefs(); };
  cds.SetData(SamplePacket(ThreeRows()));
  TField* nome = &cds.FieldByName("NOME");
  cds.Close();
  cds.SetData(SamplePacket(ThreeRows()));
  // Comparing addresses proves that the same field object survived the close, not merely one with
  // an equal name.
  EXPECT_EQ(&cds.FieldByName("NOME"), nome);
  EXPECT_EQ(cds.FieldByName("NOME").Origin, "T.NOME");
}

TEST(ChangeLog, ReaderColumnsWithTheSameNameGetSuffixes) {
  TDataPacket p = TDataPacket::FromColumns({{"DESCRICAO", FieldType::String, 10},
                                            {"DESCRICAO", FieldType::String, 10},
                                            {"DESCRICAO_1", FieldType::String, 10},
                                            {"descricao", FieldType::String, 10}});
  std::vector<std::string> names;
  for (const auto& c : p.Columns()) names.push_back(c.name);
  // Names are compared without regard to case, and a clash takes the first free number. The third
  // column finds DESCRICAO_1 taken by the renamed second and becomes DESCRICAO_1_1; the fourth
  // finds _1 taken, moves on to _2 and keeps its lower case.
  EXPECT_EQ(names, (std::vector<std::string>{"DESCRICAO", "DESCRICAO_1", "DESCRICAO_1_1", "descricao_2"}));
}

}  // namespace
}  // namespace orv::data

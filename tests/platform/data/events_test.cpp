/*
 * Checks what a dataset tells its listeners and when: the order of its events for each operation,
 * the handlers attached to single fields, calculated fields, and the data links that controls use.
 * EventLog attaches to a dataset and writes down event names as they fire, and a table of
 * operations is compared with the expected sequences. The remaining tests attach their own
 * handlers and check the values seen inside them or the state left behind, including after a
 * handler throws.
 */
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "platform/data/dataset.h"
#include "tests/platform/data/sample.h"

namespace orv::data {
namespace {

using test::SamplePacket;
using test::ThreeRows;

// Records every dataset event by name.
struct EventLog {
  std::vector<std::string> names;
  void Attach(TClientDataSet& ds) {
    // Builds one handler per name. The handlers keep a pointer to this log and to the name's
    // characters, so the log must stay at its address while the dataset runs, and names must be
    // string literals or live as long.
    auto rec = [this](const char* name) { return [this, name](TClientDataSet&) { names.push_back(name); }; };
    ds.BeforeOpen = rec("BeforeOpen");
    ds.AfterOpen = rec("AfterOpen");
    ds.BeforeClose = rec("BeforeClose");
    ds.AfterClose = rec("AfterClose");
    ds.BeforeInsert = rec("BeforeInsert");
    ds.AfterInsert = rec("AfterInsert");
    ds.OnNewRecord = rec("OnNewRecord");
    ds.BeforeEdit = rec("BeforeEdit");
    ds.AfterEdit = rec("AfterEdit");
    ds.BeforePost = rec("BeforePost");
    ds.AfterPost = rec("AfterPost");
    ds.BeforeCancel = rec("BeforeCancel");
    ds.AfterCancel = rec("AfterCancel");
    ds.BeforeDelete = rec("BeforeDelete");
    ds.AfterDelete = rec("AfterDelete");
    ds.BeforeScroll = rec("BeforeScroll");
    ds.AfterScroll = rec("AfterScroll");
  }
};

// One operation with the complete list of events it must fire, in order.
struct EventCase {
  const char* operation;
  std::function<void(TClientDataSet&)> run;
  std::vector<std::string> expected;
};

TEST(DataSetEvents, FireInOrderForEachOperation) {
  // Moving away from an open record settles it first, and how depends on whether it was changed: a
  // modified edit is posted, an untouched insert is cancelled. The events of that step come before
  // the scroll pair of the move itself. A search that finds nothing leaves the cursor alone and
  // fires nothing.
  const std::vector<EventCase> cases = {
      {"open", [](TClientDataSet& ds) { ds.SetData(SamplePacket(ThreeRows())); },
       {"BeforeOpen", "AfterOpen", "AfterScroll"}},
      {"close", [](TClientDataSet& ds) { ds.Close(); }, {"BeforeClose", "AfterClose"}},
      {"next", [](TClientDataSet& ds) { ds.Next(); }, {"BeforeScroll", "AfterScroll"}},
      {"append", [](TClientDataSet& ds) { ds.Append(); },
       {"BeforeInsert", "BeforeScroll", "OnNewRecord", "AfterInsert", "AfterScroll"}},
      {"edit", [](TClientDataSet& ds) { ds.Edit(); }, {"BeforeEdit", "AfterEdit"}},
      {"edit and post",
       [](TClientDataSet& ds) {
         ds.Edit();
         ds.FieldByName("NOME").SetAsString("X");
         ds.Post();
       },
       {"BeforeEdit", "AfterEdit", "BeforePost", "AfterPost"}},
      {"edit and cancel",
       [](TClientDataSet& ds) {
         ds.Edit();
         ds.Cancel();
       },
       {"BeforeEdit", "AfterEdit", "BeforeCancel", "AfterCancel"}},
      {"delete", [](TClientDataSet& ds) { ds.Delete(); },
       {"BeforeDelete", "BeforeScroll", "AfterDelete", "AfterScroll"}},
      {"modified edit posted by a move",
       [](TClientDataSet& ds) {
         ds.Edit();
         ds.FieldByName("NOME").SetAsString("X");
         ds.Next();
       },
       {"BeforeEdit", "AfterEdit", "BeforePost", "AfterPost", "BeforeScroll", "AfterScroll"}},
      {"untouched insert cancelled by a move",
       [](TClientDataSet& ds) {
         ds.Append();
         ds.First();
       },
       {"BeforeInsert", "BeforeScroll", "OnNewRecord", "AfterInsert", "AfterScroll", "BeforeCancel", "AfterCancel",
        "BeforeScroll", "AfterScroll"}},
      {"locate", [](TClientDataSet& ds) { ds.Locate("ID", Variant(3)); }, {"BeforeScroll", "AfterScroll"}},
      {"locate missing", [](TClientDataSet& ds) { ds.Locate("ID", Variant(99)); }, {}},
  };
  for (const auto& c : cases) {
    TClientDataSet ds("cdsX");
    // The rows are loaded before the log is attached, so the events of this opening stay out of
    // the result. The open case has to start closed.
    if (std::string(c.operation) != "open") ds.SetData(SamplePacket(ThreeRows()));
    EventLog log;
    log.Attach(ds);
    c.run(ds);
    // Comparing whole lists also catches an extra event, not just a missing or misplaced one.
    EXPECT_EQ(log.names, c.expected) << c.operation;
  }
}

TEST(DataSetEvents, FieldOnChangeFiresOnEveryAssignmentEvenWithTheSameValue) {
  TClientDataSet ds("cdsX");
  ds.SetData(SamplePacket(ThreeRows()));
  int changes = 0;
  ds.FieldByName("NOME").OnChange = [&](TField& f) {
    ++changes;
    // The handler runs after the value is stored, so it already reads the new one.
    EXPECT_EQ(f.AsString(), "Ana");
  };
  ds.Edit();
  ds.FieldByName("NOME").SetAsString("Ana");
  ds.FieldByName("NOME").SetAsString("Ana");
  EXPECT_EQ(changes, 2);
  // Detached and attached again at run time.
  auto handler = std::move(ds.FieldByName("NOME").OnChange);
  // A moved-from std::function has no specified content, so it is emptied explicitly before the
  // next assignment.
  ds.FieldByName("NOME").OnChange = nullptr;
  ds.FieldByName("NOME").SetAsString("Ana");
  ds.FieldByName("NOME").OnChange = handler;
  ds.FieldByName("NOME").SetAsString("Ana");
  // Two calls before detaching, none while detached, one after attaching again.
  EXPECT_EQ(changes, 3);
}

TEST(DataSetEvents, OnSetTextReplacesTheConversion) {
  TClientDataSet ds("cdsX");
  ds.SetData(SamplePacket(ThreeRows()));
  // Writes through SetAsString(), which does not come back to this handler. Calling SetText() here
  // would start it again without end.
  ds.FieldByName("NOME").OnSetText = [](TField& f, const std::string& text) { f.SetAsString(text + "!"); };
  ds.Edit();
  ds.FieldByName("NOME").SetText("Zé");
  EXPECT_EQ(ds.FieldByName("NOME").AsString(), "Zé!");
}

TEST(DataSetEvents, CalculatedFieldsAreComputedPerRecordAndAfterChanges) {
  TClientDataSet ds("cdsX");
  ds.AddField("ID", FieldType::Integer);
  ds.AddField("NOME", FieldType::String, 30);
  ds.AddField("VALOR", FieldType::Decimal, 2);
  ds.AddField("DOBRO", FieldType::Decimal, 2, FieldKind::Calculated);
  ds.OnCalcFields = [](TClientDataSet& d) {
    // Nothing is assigned when VALOR is null. The third row must then show an empty DOBRO and not
    // the 40 of the row before, so calculated values are cleared for each record.
    if (!d.FieldByName("VALOR").IsNull())
      d.FieldByName("DOBRO").SetAsDecimal(d.FieldByName("VALOR").AsDecimal() * orv::Decimal::FromInt(2));
  };
  ds.SetData(SamplePacket(ThreeRows()));
  EXPECT_EQ(test::Column(ds, "DOBRO"), (std::vector<std::string>{"21", "40", ""}));
  ds.First();
  ds.Edit();
  ds.FieldByName("VALOR").SetAsString("1,25");
  // Computed again on the assignment, before any post: 1.25 times 2 gives 2.50.
  EXPECT_EQ(ds.FieldByName("DOBRO").AsDecimal().ToString(), "2.50");
}

TEST(DataSetEvents, OnNewRecordFailureAddsNoRecord) {
  TClientDataSet ds("cdsX");
  ds.SetData(SamplePacket(ThreeRows()));
  ds.OnNewRecord = [](TClientDataSet&) { throw EDatabaseError("key generator failed"); };
  // The exception reaches the caller, but the half-made record must be gone: browsing again, three
  // rows, nothing pending.
  EXPECT_THROW(ds.Append(), EDatabaseError);
  EXPECT_EQ(ds.State(), dsBrowse);
  EXPECT_EQ(ds.RecordCount(), 3);
  EXPECT_EQ(ds.ChangeCount(), 0);
}

}  // namespace
}  // namespace orv::data

namespace orv::data {
namespace {

// A control bound before the open shows the value with what the open handler gave the field.
TEST(DataSetEvents, LinksHearTheDataSetAgainOnceItsOpenHandlerRan) {
  TClientDataSet ds("cdsX");
  std::string visto;
  // The link is also able to hear a closed dataset, where looking up VALOR would fail, hence the
  // Active() check.
  ds.AddDataLink([&](TClientDataSet& d, TDataEvent, const TField*) {
    if (d.Active()) visto = d.FieldByName("VALOR").DisplayText();
  });
  ds.AfterOpen = [](TClientDataSet& d) { d.FieldByName("VALOR").DisplayFormat = "#,0.00"; };
  ds.SetData(SamplePacket(ThreeRows()));
  // The format is set in AfterOpen, so this text appears only if the link is called once more
  // after that handler.
  EXPECT_EQ(visto, "10,50");
}

TEST(DataSetEvents, DataLinksHearChangesUnlessControlsAreDisabled) {
  TClientDataSet ds("cdsX");
  ds.SetData(SamplePacket(ThreeRows()));
  std::vector<TDataEvent> heard;
  std::string field;
  const int link = ds.AddDataLink([&](TClientDataSet&, TDataEvent e, const TField* f) {
    heard.push_back(e);
    // The field pointer is null for events that concern no single field.
    if (f) field = f->FieldName;
  });
  ds.Next();
  ds.Edit();
  ds.FieldByName("NOME").SetAsString("B");
  ds.Post();
  // One event per step: the move, the switch to edit mode, the assignment and the post.
  EXPECT_EQ(heard, (std::vector<TDataEvent>{deScroll, deStateChange, deFieldChange, deDataSetChange}));
  EXPECT_EQ(field, "NOME");

  heard.clear();
  ds.DisableControls();
  ds.DisableControls();
  ds.Last();
  ds.First();
  // Disabling is counted: after two calls, the first enable still leaves the links silent.
  ds.EnableControls();
  EXPECT_TRUE(heard.empty());
  ds.EnableControls();
  // The two moves made meanwhile are not replayed. One general change event tells the links to
  // read everything again.
  EXPECT_EQ(heard, (std::vector<TDataEvent>{deDataSetChange}));
  EXPECT_EQ(ds.RecNo(), 1);

  heard.clear();
  ds.RemoveDataLink(link);
  ds.Next();
  EXPECT_TRUE(heard.empty());
}

}  // namespace
}  // namespace orv::data

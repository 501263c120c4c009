/*
 * Exercises record editing in TClientDataSet, from Edit, Insert or Append through field assignment
 * to Post, and what happens when a step is refused. A refused post leaves the dataset in its
 * editing state with the typed values, so the user can correct them and post again. Other tests
 * cover defaults, required fields and constraints, conversion of text and variants to a field's
 * form, aggregates, deletion, row placement and memory use. Most build on the sample packet, with
 * rows or without.
 */
#include <gtest/gtest.h>

#include "platform/data/dataset.h"
#include "tests/platform/data/sample.h"

namespace orv::data {
namespace {

using test::SamplePacket;
using test::ThreeRows;

TEST(DataSetEditing, RefusedPostStaysInEditWithTheTypedValues) {
  TClientDataSet ds("cdsX");
  ds.SetData(SamplePacket(ThreeRows()));
  // The handler runs before the record is stored, so an abort here leaves the change log empty.
  ds.BeforePost = [](TClientDataSet& d) {
    if (d.FieldByName("NOME").AsString() == "Proibido") Abort();
  };
  ds.Edit();
  ds.FieldByName("NOME").SetAsString("Proibido");
  ds.FieldByName("VALOR").SetAsString("99,90");
  EXPECT_THROW(ds.Post(), EAbort);
  EXPECT_EQ(ds.State(), dsEdit);
  EXPECT_EQ(ds.FieldByName("NOME").AsString(), "Proibido");
  // The typed text was already converted to a number on assignment, so it reads back without the
  // trailing zero.
  EXPECT_EQ(ds.FieldByName("VALOR").AsString(), "99,9");
  EXPECT_EQ(ds.ChangeCount(), 0);
  // No new Edit() is needed, because the refused post did not leave edit mode.
  ds.FieldByName("NOME").SetAsString("Permitido");
  ds.Post();
  EXPECT_EQ(ds.State(), dsBrowse);
  EXPECT_EQ(ds.FieldByName("NOME").AsString(), "Permitido");
  EXPECT_EQ(ds.ChangeCount(), 1);
}

TEST(DataSetEditing, SilentAbortHasNoMessage) {
  try {
    Abort();
  } catch (const EAbort& e) {
    EXPECT_STREQ(e.what(), "");
  }
}

TEST(DataSetEditing, RequiredFieldRefusesThePostWithItsCaption) {
  TClientDataSet ds("cdsX");
  ds.SetData(SamplePacket(ThreeRows()));
  auto& nome = ds.FieldByName("NOME");
  nome.Required = true;
  nome.DisplayLabel = "Nome do Paciente";
  ds.Append();
  ds.FieldByName("ID").SetAsInteger(4);
  try {
    ds.Post();
    FAIL() << "post accepted";
  } catch (const EDatabaseError& e) {
    // The message uses DisplayLabel, the caption the user sees. A field without a label is
    // reported by its name, as in the post error test below.
    EXPECT_STREQ(e.what(), "Field 'Nome do Paciente' must have a value");
  }
  EXPECT_EQ(ds.State(), dsInsert);
  EXPECT_EQ(ds.FieldByName("ID").AsInteger(), 4);
}

TEST(DataSetEditing, CustomConstraintShowsItsMessage) {
  TClientDataSet ds("cdsX");
  ds.SetData(SamplePacket(ThreeRows()));
  auto& valor = ds.FieldByName("VALOR");
  // VALUE stands for the value of the field that owns the constraint.
  valor.CustomConstraint = "VALUE IS NOT NULL";
  valor.ConstraintErrorMessage = "O Valor é obrigatório!";
  ds.Last();
  ds.Edit();
  // Carla's VALOR is already null in the sample. Changing NOME alone is enough to fail, so
  // constraints are checked for the whole record and not just for the edited fields.
  ds.FieldByName("NOME").SetAsString("Carla Souza");
  try {
    ds.Post();
    FAIL() << "post accepted";
  } catch (const EDatabaseError& e) {
    EXPECT_STREQ(e.what(), "O Valor é obrigatório!");
  }
  EXPECT_EQ(ds.State(), dsEdit);
}

TEST(DataSetEditing, PostErrorHandlerDecidesBetweenFailAbortAndRetry) {
  TClientDataSet ds("cdsX");
  ds.SetData(SamplePacket(ThreeRows()));
  ds.FieldByName("NOME").Required = true;
  std::string seen;
  // Called when a post fails; the action it sets decides how Post() goes on.
  ds.OnPostError = [&](TClientDataSet& d, const EDatabaseError& e, TDataAction& action) {
    seen = e.what();
    // The cause has to be removed before asking for a retry, since the retry checks the record
    // again.
    d.FieldByName("NOME").SetAsString("Corrigido");
    action = daRetry;
  };
  ds.Append();
  ds.FieldByName("ID").SetAsInteger(9);
  // Fails once on the missing NOME, then succeeds within the same call, so the caller sees no
  // exception.
  ds.Post();
  EXPECT_EQ(seen, "Field 'NOME' must have a value");
  EXPECT_EQ(ds.FieldByName("NOME").AsString(), "Corrigido");

  ds.OnPostError = [](TClientDataSet&, const EDatabaseError&, TDataAction& action) { action = daAbort; };
  ds.Append();
  // daAbort turns the database error into a silent EAbort. The record stays open for editing, as
  // with a post refused by BeforePost.
  EXPECT_THROW(ds.Post(), EAbort);
  EXPECT_EQ(ds.State(), dsInsert);
}

TEST(DataSetEditing, DefaultExpressionsFillNewRecordsBeforeOnNewRecord) {
  TClientDataSet ds("cdsX");
  ds.SetData(SamplePacket(ThreeRows()));
  ds.FieldByName("ID").DefaultExpression = "0";
  // The default is an expression, not plain text: the inner quotes make it a string literal, and
  // the field receives S.
  ds.FieldByName("NOME").DefaultExpression = "'S'";
  std::string seen_in_handler;
  ds.OnNewRecord = [&](TClientDataSet& d) { seen_in_handler = d.FieldByName("NOME").AsString(); };
  ds.Append();
  // Defaults are in place before OnNewRecord runs, so a handler can read or override them.
  EXPECT_EQ(seen_in_handler, "S");
  EXPECT_EQ(ds.FieldByName("ID").AsInteger(), 0);
  EXPECT_TRUE(ds.FieldByName("VALOR").IsNull());
}

TEST(DataSetEditing, EachNewRecordStartsEmptyButForTheDefaultsOfTheMoment) {
  TClientDataSet ds("cdsX");
  ds.SetData(SamplePacket({}));
  ds.FieldByName("VALOR").DefaultExpression = "1";
  ds.Append();
  ds.FieldByName("ID").SetAsInteger(1);
  ds.FieldByName("NOME").SetAsString("Ana");
  ds.Post();
  // The record already posted keeps its 1. The expression is read when a record is appended, so a
  // value worked out once and reused would fail here.
  ds.FieldByName("VALOR").DefaultExpression = "2";
  ds.Append();
  EXPECT_TRUE(ds.FieldByName("NOME").IsNull()) << "the last record's value stayed in the new one";
  EXPECT_EQ(ds.FieldByName("VALOR").AsString(), "2") << "a changed default is the one a new record takes";
  ds.FieldByName("ID").SetAsInteger(2);
  ds.Post();
  // Column shows a null as an empty text.
  EXPECT_EQ(test::Column(ds, "NOME"), (std::vector<std::string>{"Ana", ""}));
  EXPECT_EQ(test::Column(ds, "VALOR"), (std::vector<std::string>{"1", "2"}));
}

TEST(DataSetEditing, PostReportsAMissingValueBeforeAFailedConstraint) {
  struct Case {
    const char* what;
    bool nome_required;
    const char* id_constraint;
    const char* valor_constraint;
    const char* expected;  // nullptr: the post is accepted
  };
  // Each case appends a record with ID 1 and leaves NOME and VALOR null. In the first, 1 > 5
  // fails, yet the missing NOME is reported, so required fields are checked in a pass before the
  // constraints. In the second both constraints fail and the one on ID, the earlier field, is
  // reported. In the last, the constraint on VALOR reads ID from the same record and holds.
  const Case cases[] = {
      {"a later required field outweighs an earlier constraint", true, "VALUE > 5", "", "Field 'NOME' must have a value"},
      {"the first failed constraint speaks", false, "VALUE > 5", "VALUE IS NOT NULL", "id pequeno"},
      {"a later constraint fails alone", false, "VALUE > 0", "VALUE IS NOT NULL", "sem valor"},
      {"constraints read the other values of the record", false, "VALUE > 0", "ID = 1", nullptr},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    TClientDataSet ds("cdsX");
    ds.SetData(SamplePacket({}));
    ds.FieldByName("NOME").Required = c.nome_required;
    ds.FieldByName("ID").CustomConstraint = c.id_constraint;
    ds.FieldByName("ID").ConstraintErrorMessage = "id pequeno";
    ds.FieldByName("VALOR").CustomConstraint = c.valor_constraint;
    ds.FieldByName("VALOR").ConstraintErrorMessage = "sem valor";
    ds.Append();
    ds.FieldByName("ID").SetAsInteger(1);
    try {
      ds.Post();
      // Reached when the post went through, which is right just for a case without an expected
      // message.
      EXPECT_EQ(c.expected, nullptr) << "post accepted";
    } catch (const EDatabaseError& e) {
      // Ends the test before the comparison below would be given a null pointer.
      ASSERT_NE(c.expected, nullptr) << e.what();
      EXPECT_STREQ(e.what(), c.expected);
    }
  }
}

TEST(DataSetEditing, ValuesOfAnyKindTakeTheFieldsForm) {
  struct Case {
    const char* field;
    Variant value;
    const char* expected;  // as the field's text; nullptr: null
  };
  // Decimals round to the field's two places: 1235 at scale 3 is 1.235 and becomes 1,24. A
  // fraction given to an integer field rounds instead of being cut, so 2.6 gives 3. Blank text
  // means null for numeric fields, and numbers become text with a decimal comma and no trailing
  // zeros, so 10.50 reads 10,5.
  const Case cases[] = {
      {"VALOR", Variant(Decimal::FromUnscaled(1235, 3)), "1,24"},
      {"VALOR", Variant(Decimal::FromUnscaled(7, 0)), "7"},
      {"VALOR", Variant(2.5), "2,5"},
      {"VALOR", Variant("  "), nullptr},
      {"ID", Variant(2.6), "3"},
      {"ID", Variant(true), "1"},
      {"ID", Variant(""), nullptr},
      {"NOME", Variant(12), "12"},
      {"NOME", Variant(Decimal::FromUnscaled(1050, 2)), "10,5"},
      {"NOME", Variant(), nullptr},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.field) + " <- " + c.value.AsString());
    TClientDataSet ds("cdsX");
    ds.SetData(SamplePacket({}));
    // Cases that assign another field leave ID null, and their post must still be accepted.
    ds.FieldByName("ID").Required = false;
    ds.Append();
    ds.FieldByName(c.field).SetValue(c.value);
    ds.Post();
    TField& f = ds.FieldByName(c.field);
    if (!c.expected) {
      EXPECT_TRUE(f.IsNull()) << f.AsString();
      continue;
    }
    EXPECT_EQ(f.AsString(), c.expected);
    // The text hides the scale: 7 is shown as 7 but must be stored with two decimals.
    if (f.DataType == FieldType::Decimal) { EXPECT_EQ(f.Value().AsDecimal().Scale(), 2) << "kept at the field's scale"; }
  }
}

TEST(DataSetEditing, StateErrorsUseTheEngineTexts) {
  TClientDataSet ds("cdsX");
  ds.SetData(SamplePacket(ThreeRows()));
  try {
    // The dataset is open but merely browsing, and an assignment needs Edit(), Insert() or
    // Append() first.
    ds.FieldByName("NOME").SetAsString("x");
    FAIL();
  } catch (const EDatabaseError& e) {
    EXPECT_STREQ(e.what(), "cdsX: Dataset not in edit or insert mode");
  }
  try {
    ds.FieldByName("NAO_EXISTE");
    FAIL();
  } catch (const EDatabaseError& e) {
    EXPECT_STREQ(e.what(), "cdsX: Field 'NAO_EXISTE' not found");
  }
  ds.Close();
  try {
    ds.First();
    FAIL();
  } catch (const EDatabaseError& e) {
    // Unlike the other texts here, this one does not start with the dataset's name.
    EXPECT_STREQ(e.what(), "Cannot perform this operation on a closed dataset");
  }
  TClientDataSet empty("cdsVazio");
  // A packet without rows still opens the dataset, so the error is about being empty and not about
  // being closed.
  empty.SetData(SamplePacket({}));
  try {
    empty.Delete();
    FAIL();
  } catch (const EDatabaseError& e) {
    EXPECT_STREQ(e.what(), "cdsVazio: Cannot perform this operation on an empty dataset");
  }
}

TEST(DataSetEditing, ConversionsFollowThePtBrForms) {
  TClientDataSet ds("cdsX");
  ds.SetData(SamplePacket(ThreeRows()));
  ds.Edit();
  auto& valor = ds.FieldByName("VALOR");
  valor.SetAsString("1.234,567");
  // In the typed text the point groups thousands and the comma marks decimals, so it means
  // 1234.567 and rounds to two places. ToString() writes a decimal point whatever the typed form.
  EXPECT_EQ(valor.AsDecimal().ToString(), "1234.57");
  valor.SetAsString("");
  EXPECT_TRUE(valor.IsNull());
  EXPECT_THROW(valor.SetAsString("abc"), EConvertError);
  auto& id = ds.FieldByName("ID");
  EXPECT_THROW(id.SetAsString("12a"), EConvertError);
  // Spaces around a number are ignored, whereas a stray letter, as above, is refused.
  id.SetAsString(" 12 ");
  EXPECT_EQ(id.AsInteger(), 12);
  auto& nome = ds.FieldByName("NOME");
  nome.SetAsString("ABCDEFGHIJKLMNOPQRSTUVWXYZÁÉÍÓÚ-Çtail");
  // The limit of 30 counts characters, not UTF-8 bytes: 26 letters plus four accented ones.
  // Counted in bytes, the text would already end after É.
  EXPECT_EQ(nome.AsString(), "ABCDEFGHIJKLMNOPQRSTUVWXYZÁÉÍÓ");
  nome.SetAsString("");
  // An empty text is a value for a string field, while for the decimal field above it meant null.
  EXPECT_FALSE(nome.IsNull());
}

TEST(DataSetEditing, AggregatesSumAndCountTheRowsInView) {
  TClientDataSet ds("cdsX");
  ds.AddField("ID", FieldType::Integer);
  ds.AddField("NOME", FieldType::String, 30);
  ds.AddField("VALOR", FieldType::Decimal, 2);
  auto& total = ds.AddField("TOTAL", FieldType::Decimal, 2, FieldKind::Aggregate);
  total.Expression = "SUM(VALOR)";
  total.DisplayFormat = "#,0.00";
  total.Active = true;
  auto& count = ds.AddField("QTD", FieldType::Integer, 0, FieldKind::Aggregate);
  count.Expression = "COUNT(*)";
  count.Active = true;
  // Aggregates have two switches, one on each field and this one for the dataset; the test turns
  // on both.
  ds.SetAggregatesActive(true);
  ds.SetData(SamplePacket({{1, "a", "1000.50"}, {2, "b", "0.25"}, {3, "c", nullptr}}));
  // 1000.50 plus 0.25 gives 1000.75. The null in the third row adds nothing to the sum, but
  // COUNT(*) still counts the row.
  EXPECT_EQ(ds.FieldByName("TOTAL").DisplayText(), "1.000,75");
  EXPECT_EQ(ds.FieldByName("QTD").AsInteger(), 3);
  ds.SetFilter("ID > 1");
  // The filter text takes effect once filtering is switched on. Rows 2 and 3 remain, so the sum is
  // 0.25 and the count 2, without reopening the dataset.
  ds.SetFiltered(true);
  EXPECT_EQ(ds.FieldByName("TOTAL").AsString(), "0,25");
  EXPECT_EQ(ds.FieldByName("QTD").AsInteger(), 2);
}

TEST(DataSetEditing, DeletingTheLastRowsEndsAtEof) {
  TClientDataSet ds("cdsX");
  ds.SetData(SamplePacket(ThreeRows()));
  ds.Last();
  ds.Delete();
  // With no row after the deleted one, the cursor falls back to row 2 but Eof is still set. The
  // loop below relies on this: Delete() moves to the next row by itself, and without Eof at the
  // end the loop would not stop in time.
  EXPECT_TRUE(ds.Eof());
  EXPECT_EQ(ds.FieldByName("ID").AsInteger(), 2);
  // The usual loop deletes every matching row and stops.
  ds.First();
  while (!ds.Eof()) ds.Delete();
  EXPECT_EQ(ds.RecordCount(), 0);
  EXPECT_TRUE(ds.IsEmpty());
}

TEST(DataSetEditing, RewrittenTextsDoNotPileUp) {
  TClientDataSet ds("cdsX");
  ds.AddField("ID", FieldType::Integer);
  ds.AddField("OBS", FieldType::Memo);
  ds.CreateDataSet();
  ds.AppendRecord({Variant(1), Variant("curta")});
  ds.AppendRecord({Variant(2), Variant("outra")});
  const std::string big(64 * 1024, 'x');
  ds.First();
  for (int i = 0; i < 300; ++i) {
    ds.Edit();
    ds.FieldByName("OBS").SetAsString(big + std::to_string(i));
    ds.Post();
  }
  // The loop writes 300 texts of 64 KiB, nearly 19 MiB in total. Staying under 5 MiB is possible
  // only if replaced texts give their memory back.
  EXPECT_LT(ds.MemoryBytes(), 5u * 1024 * 1024);
  const std::string last = ds.FieldByName("OBS").AsString();
  EXPECT_EQ(last.size(), big.size() + 3);
  EXPECT_TRUE(last == big + "299") << last.substr(0, 20) << "..." << last.substr(last.size() - 5);
  ds.Next();
  // The neighbouring row's text must survive the reuse of that memory.
  EXPECT_TRUE(ds.FieldByName("OBS").AsString() == "outra");
}

TEST(DataSetEditing, InsertPlacesTheRowBeforeTheCurrentOneAppendAtTheEnd) {
  TClientDataSet ds("cdsX");
  ds.SetData(SamplePacket(ThreeRows()));
  ds.Next();
  ds.Insert();
  ds.FieldByName("ID").SetAsInteger(10);
  ds.Post();
  // The new row takes position 2, and the row that was there moves to 3.
  EXPECT_EQ(ds.RecNo(), 2);
  ds.Append();
  ds.FieldByName("ID").SetAsInteger(20);
  ds.Post();
  EXPECT_EQ(test::Column(ds, "ID"), (std::vector<std::string>{"1", "10", "2", "3", "20"}));
}

TEST(DataSetEditing, AReadOnlyDatasetTakesRowsButNoEdits) {
  TClientDataSet ds("cdsLista");
  // Set before loading, to show that the flag blocks editing calls but not the filling of the
  // dataset.
  ds.ReadOnly = true;
  ds.SetData(SamplePacket(ThreeRows()));
  EXPECT_EQ(ds.RecordCount(), 3);
  EXPECT_THROW(ds.Edit(), EDatabaseError);
  EXPECT_THROW(ds.Append(), EDatabaseError);
  EXPECT_THROW(ds.Insert(), EDatabaseError);
  EXPECT_THROW(ds.Delete(), EDatabaseError);
  EXPECT_EQ(ds.State(), dsBrowse);
  EXPECT_EQ(ds.RecordCount(), 3);
}

}  // namespace
}  // namespace orv::data

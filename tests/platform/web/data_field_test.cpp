// Data-aware controls on a real client dataset: typed text through TField::SetText, rules, scrolling.
#include <gtest/gtest.h>

#include "platform/data/dataset.h"
#include "platform/data/field.h"
#include "platform/web/data_field.h"
#include "platform/web/form.h"
#include "tests/platform/web/test_client.h"

namespace orv::web {
namespace {

using orv::data::FieldType;
using orv::data::TClientDataSet;
using orv::data::TDataSetState;
using orv::data::TField;

// Two posted records, 0101 and 0202, with the cursor back on the first. Only the code is set:
// OnChange fills DESCRICAO, so the rule has to be attached before the Appends, or both
// descriptions would stay empty.
struct DadosProcedimento {
  TClientDataSet cdsProced{"cdsProced"};
  DadosProcedimento() {
    cdsProced.AddField("CD_PROCED", FieldType::String, 10);
    cdsProced.AddField("DESCRICAO", FieldType::String, 60);
    cdsProced.AddField("OBS", FieldType::String, 200);
    cdsProced.AddField("QTD", FieldType::Integer);
    cdsProced.AddField("VALOR", FieldType::Decimal);
    cdsProced.AddField("DT_VIG_INI", FieldType::Date);
    cdsProced.AddField("ALTERADO", FieldType::DateTime);
    cdsProced.CreateDataSet();
    // The field-change rule a dataset of the model attaches.
    cdsProced.FieldByName("CD_PROCED").OnChange = [this](TField& f) {
      cdsProced.FieldByName("DESCRICAO").SetAsString(f.AsString().empty() ? "" : "Procedimento " + f.AsString());
    };
    cdsProced.Append();
    cdsProced.FieldByName("CD_PROCED").SetAsString("0101");
    cdsProced.Post();
    cdsProced.Append();
    cdsProced.FieldByName("CD_PROCED").SetAsString("0202");
    cdsProced.Post();
    cdsProced.First();
  }
};

// Bases are built in the order listed and destroyed in reverse, so the dataset exists before the
// constructor binds controls to it and is still there while Form is torn down.
class TfrmProcedimento : private DadosProcedimento, public Form {
 public:
  TfrmProcedimento() : Form("frmProcedimento") {
    dbeCodigo = Add<DBEdit>("dbeCodigo");
    dbeCodigo->SetField(DataField(cdsProced, "CD_PROCED"));
    dbeDescricao = Add<DBEdit>("dbeDescricao");
    dbeDescricao->SetField(DataField(cdsProced, "DESCRICAO"));
    dbeAusente = Add<DBEdit>("dbeAusente");
    // A name the dataset lacks, for the case of a box bound to no field.
    dbeAusente->SetField(DataField(cdsProced, "NAO_EXISTE"));
    dbmObs = Add<DBMemo>("dbmObs");
    dbmObs->SetField(DataField(cdsProced, "OBS"));
    dbeQtd = Add<DBEdit>("dbeQtd");
    dbeQtd->SetField(DataField(cdsProced, "QTD"));
    dbeVigencia = Add<DBEdit>("dbeVigencia");
    dbeVigencia->SetField(DataField(cdsProced, "DT_VIG_INI"));
    dbeAlterado = Add<DBEdit>("dbeAlterado");
    dbeAlterado->SetField(DataField(cdsProced, "ALTERADO"));
    dbeValor = Add<DBEdit>("dbeValor");
    dbeValor->SetField(DataField(cdsProced, "VALOR"));
    dbeQtdMascara = Add<DBEdit>("dbeQtdMascara");
    // Same QTD field as dbeQtd, so any difference in what the two boxes accept comes from the
    // mask.
    dbeQtdMascara->SetMask("999");
    dbeQtdMascara->SetField(DataField(cdsProced, "QTD"));
    dbeCodigoDigitos = Add<DBEdit>("dbeCodigoDigitos");
    // CD_PROCED is text and by itself limits no characters; the form narrows this box to digits.
    dbeCodigoDigitos->SetCharacters(Characters::kDigits);
    dbeCodigoDigitos->SetField(DataField(cdsProced, "CD_PROCED"));
  }
  TClientDataSet& Dados() { return cdsProced; }
  DBEdit* dbeCodigo;
  DBEdit* dbeDescricao;
  DBEdit* dbeAusente;
  DBMemo* dbmObs;
  DBEdit* dbeQtd;
  DBEdit* dbeVigencia;
  DBEdit* dbeAlterado;
  DBEdit* dbeValor;
  DBEdit* dbeQtdMascara;
  DBEdit* dbeCodigoDigitos;
};

struct DataFieldTest : ::testing::Test {
  // Set by the factory lambda while the session makes its form; declared before c so its null
  // initialiser cannot run after the lambda. SetUp waits for a control to appear, so the tests
  // find it filled.
  TfrmProcedimento* form = nullptr;
  test::TestClient c{[this](Session&, const QueryParams&) {
    auto f = std::make_unique<TfrmProcedimento>();
    form = f.get();
    return f;
  }};
  void SetUp() override { ASSERT_TRUE(c.WaitFor([&] { return c.Has("dbeCodigo"); })); }
};

TEST_F(DataFieldTest, ShowsTheCurrentRecordAndFollowsTheCursor) {
  EXPECT_EQ(c.Text("dbeCodigo"), "0101");
  EXPECT_EQ(c.Text("dbeDescricao"), "Procedimento 0101");
  EXPECT_EQ(c.Prop("dbeAusente", "ro"), true);  // no such field: nothing to type into
  c.Run([&] { form->Dados().Next(); });
  ASSERT_TRUE(c.WaitFor([&] { return c.Text("dbeCodigo") == "0202"; }));
  EXPECT_EQ(c.Text("dbeDescricao"), "Procedimento 0202");
}

// The browser refuses as typed what the box's field cannot hold: a whole number its digits and sign, a
// decimal also its separators; a text field anything, unless the form says otherwise; a mask governs alone.
TEST_F(DataFieldTest, ANumberFieldsBoxTakesOnlyWhatANumberHolds) {
  // nullptr stands for a JSON null, no restriction sent. dbeQtd and dbeQtdMascara share one
  // integer field, yet only the first says "integer".
  const std::pair<const char*, nlohmann::json> casos[] = {
      {"dbeQtd", "integer"}, {"dbeValor", "number"}, {"dbeCodigo", nullptr},
      {"dbeVigencia", nullptr}, {"dbeQtdMascara", nullptr}, {"dbeCodigoDigitos", "digits"},
  };
  for (const auto& [caixa, tipo] : casos) EXPECT_EQ(c.Prop(caixa, "chars"), tipo) << caixa;
}

TEST_F(DataFieldTest, ATextBoxTakesNoMoreThanItsColumnsWidth) {
  EXPECT_EQ(c.Prop("dbeCodigo", "maxlen"), 10);
  EXPECT_EQ(c.Prop("dbeDescricao", "maxlen"), 60);
  EXPECT_EQ(c.Prop("dbmObs", "maxlen"), 200);
  // An integer field has no column width to pass on.
  EXPECT_TRUE(c.Prop("dbeQtd", "maxlen").is_null());
  // Text longer than the column that reaches the server anyway is refused, never cut.
  c.Change("dbmObs", std::string(199, 'a') + "çé");
  ASSERT_TRUE(c.WaitIdle());
  bool shown = false;
  for (const auto& op : c.Ops()) shown = shown || (op["op"] == "notice" && op["text"] == "Texto grande demais.");
  EXPECT_TRUE(shown);
  // A starting value that differs from the expected one: if Run did not assign it, the comparison
  // with "" would fail.
  std::string obs = "?";
  c.Run([&] { obs = form->Dados().FieldByName("OBS").AsString(); });
  EXPECT_EQ(obs, "");
  EXPECT_EQ(c.Text("dbmObs"), "");
  // 198 letters plus ç and é make 200 characters, exactly the column's width, though UTF-8 needs
  // 202 bytes. It is accepted, so the limit counts characters; the 199 letters above made 201 and
  // were refused.
  c.Change("dbmObs", std::string(198, 'a') + "çé");
  ASSERT_TRUE(c.WaitIdle());
  c.Run([&] { obs = form->Dados().FieldByName("OBS").AsString(); });
  EXPECT_EQ(obs, std::string(198, 'a') + "çé");
}

TEST_F(DataFieldTest, ABoxOfADateFieldCarriesTheDateMask) {
  EXPECT_EQ(c.Prop("dbeVigencia", "mask"), "99/99/9999");
  // dbeAlterado is a DateTime field, and 99/99/9999 has no place for a time; only the plain Date
  // field gets the mask.
  for (const char* outra : {"dbeCodigo", "dbeQtd", "dbeAlterado"}) EXPECT_TRUE(c.Prop(outra, "mask").is_null()) << outra;
  c.Change("dbeVigencia", "17/12/2026");
  ASSERT_TRUE(c.WaitIdle());
  std::string data;
  c.Run([&] { data = form->Dados().FieldByName("DT_VIG_INI").AsString(); });
  EXPECT_EQ(data, "17/12/2026");
  // The mask's blanks of a box emptied mean no date.
  c.Change("dbeVigencia", "__/__/____");
  ASSERT_TRUE(c.WaitIdle());
  bool nula = false;
  c.Run([&] { nula = form->Dados().FieldByName("DT_VIG_INI").IsNull(); });
  EXPECT_TRUE(nula);
}

TEST_F(DataFieldTest, TypedTextEditsTheRecordAndRunsTheFieldsRule) {
  c.Change("dbeCodigo", "0303");
  // The rule's result is awaited, not the typed code, because dbeDescricao changes only once the
  // text has gone through the field.
  ASSERT_TRUE(c.WaitFor([&] { return c.Text("dbeDescricao") == "Procedimento 0303"; }));
  TDataSetState state{};
  c.Run([&] { state = form->Dados().State(); });
  EXPECT_EQ(state, TDataSetState::dsEdit);
  // Typing put the record in dsEdit without posting, so Cancel can still drop 0303 and bring back
  // 0101.
  c.Run([&] { form->Dados().Cancel(); });
  ASSERT_TRUE(c.WaitFor([&] { return c.Text("dbeCodigo") == "0101"; }));
}

TEST_F(DataFieldTest, AClosedDatasetShowsNothingAndTakesNothing) {
  c.Run([&] { form->Dados().Close(); });
  ASSERT_TRUE(c.WaitFor([&] { return c.Text("dbeCodigo").empty(); }));
  // Typed into a box whose dataset is closed: the text must neither reopen it nor stop the session
  // from going idle.
  c.Change("dbeCodigo", "9999");
  ASSERT_TRUE(c.WaitIdle());
  bool active = true;
  c.Run([&] { active = form->Dados().Active(); });
  EXPECT_FALSE(active);
}

}  // namespace
}  // namespace orv::web

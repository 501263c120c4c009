// The dataset helpers: the record kept across a reload, the counter, edit mode, sort indexes, combo
// boxes with attached codes, old and new values, and the launcher's JSON record.
#include <gtest/gtest.h>

#include "platform/web/controls.h"
#include "platform/web/form.h"
#include "shell/u_funcoes_dataset.h"
#include "tests/platform/web/test_client.h"

namespace orv {
namespace {

using data::FieldType;
using data::TClientDataSet;

// Ten rows, CODIGO 1 to 10 and NOME "Nome 1" to "Nome 10", so a record number equals the CODIGO in
// it until a row is deleted or the order changes. The fields are added here, so the dataset passed
// in must be a new one.
void Dez(TClientDataSet& ds) {
  ds.AddField("CODIGO", FieldType::Integer);
  ds.AddField("NOME", FieldType::String, 20);
  ds.CreateDataSet();
  for (int i = 1; i <= 10; ++i) ds.AppendRecord({i, "Nome " + std::to_string(i)});
}

TEST(FuncoesDataset, PositionAcrossAReloadAndTheCounter) {
  struct Caso {
    const char* nome;
    int apagar;  // record deleted before (0: none)
    int numero;
    int esperado;
    const char* contador;
  };
  const Caso casos[] = {
      {"the same record", 0, 4, 4, "4/10"},
      {"after the last of ten was deleted, 10 lands on 9", 10, 10, 9, "9/9"},
      {"past the end by more than one: the first", 0, 15, 1, "1/10"},
  };
  // Each case gets its own dataset, because a deletion would change the counts of the cases after
  // it.
  for (const Caso& k : casos) {
    TClientDataSet ds;
    Dez(ds);
    // Deleting record 10 leaves nine, so 10 is one past the end and lands on the last, "9/9". With
    // all ten kept, 15 is five past the end and goes to record 1.
    if (k.apagar) {
      ds.SetRecNo(k.apagar);
      ds.Delete();
    }
    PosicionaRegistro(ds, k.numero);
    EXPECT_EQ(ds.RecNo(), k.esperado) << k.nome;
    EXPECT_EQ(TextoPosicao(ds), k.contador) << k.nome;
  }
  // No field or row was ever created here. The current record still reads as 1, the counter as
  // "0/0", and restoring a position is silently ignored.
  TClientDataSet fechado;
  EXPECT_EQ(RegistroAtual(fechado), 1);
  EXPECT_EQ(TextoPosicao(fechado), "0/0");
  EXPECT_NO_THROW(PosicionaRegistro(fechado, 3));
}

// The arrows of a list: -2 the first row, -1 the one before, 1 the one after, any other step the last;
// a closed or empty list does not move.
TEST(FuncoesDataset, TheArrowsMoveAnOpenListWithRows) {
  const struct {
    int passo;
    int esperado;
  } casos[] = {{-2, 1}, {-1, 4}, {1, 6}, {2, 10}, {7, 10}};
  // Starting from record 5 keeps the neighbours apart from both ends: -1 gives 4, 1 gives 6, -2
  // gives 1, while 2 and 7 both give 10.
  for (const auto& c : casos) {
    TClientDataSet ds;
    Dez(ds);
    ds.SetRecNo(5);
    EXPECT_TRUE(MoveLista(ds, c.passo)) << c.passo;
    EXPECT_EQ(ds.RecNo(), c.esperado) << c.passo;
  }
  TClientDataSet fechado;
  EXPECT_FALSE(MoveLista(fechado, 1));
  // Open but without rows, which is a different state from the closed one above; both must answer
  // false.
  TClientDataSet vazio;
  vazio.AddField("CODIGO", FieldType::Integer);
  vazio.CreateDataSet();
  EXPECT_FALSE(MoveLista(vazio, -2));
}

TEST(FuncoesDataset, EditAndPostOnlyWhereTheyApply) {
  TClientDataSet ds;
  Dez(ds);
  PostaDataSet(ds);  // browsing: nothing
  EXPECT_EQ(ds.State(), data::dsBrowse);
  ds.Append();
  // The new record is filled before EditaDataSet runs. The count of 11 after the post shows that
  // this same insert was kept and stored once.
  ds.FieldByName("CODIGO").SetAsInteger(11);
  EditaDataSet(ds);  // inserting: the insert stays
  EXPECT_EQ(ds.State(), data::dsInsert);
  PostaDataSet(ds);
  EXPECT_EQ(ds.RecordCount(), 11);
  EditaDataSet(ds);
  EXPECT_EQ(ds.State(), data::dsEdit);
}

TEST(FuncoesDataset, IndexesAreMadeOnceAndSortBothWays) {
  TClientDataSet ds;
  Dez(ds);
  CriaIndices(ds);
  CriaIndices(ds);
  // Two fields with an ascending and a descending index each make four, and the second call adds
  // none. The order is by field, then ascending before descending, which is why the first is
  // CODIGO ascending and the last NOME descending.
  ASSERT_EQ(ds.IndexDefs.size(), 4u);
  EXPECT_EQ(ds.IndexDefs[0].Name, "CODIGO_index_asc");
  EXPECT_EQ(ds.IndexDefs[3].Name, "NOME_index_des");
  // False asks for the descending index, so the first row is CODIGO 10.
  OrdenaIndice(ds, "CODIGO", false);
  ds.First();
  EXPECT_EQ(ds.FieldByName("CODIGO").AsInteger(), 10);
}

TEST(FuncoesDataset, OldAndNewValues) {
  TClientDataSet ds;
  Dez(ds);
  // Makes the appended rows the baseline, so that the edit below has an original value to go back
  // to.
  ds.MergeChangeLog();
  ds.First();
  ds.Edit();
  ds.FieldByName("NOME").Clear();
  // The field is now null in the open edit. Both helpers fall back to "Nome 1", while the
  // untouched CODIGO gives its present value as text.
  EXPECT_EQ(ValorAntigo(ds.FieldByName("NOME")), "Nome 1");
  EXPECT_EQ(ValorAtualOuAntigo(ds.FieldByName("NOME")), "Nome 1");
  EXPECT_EQ(ValorAtualOuAntigo(ds.FieldByName("CODIGO")), "1");
  struct Caso {
    data::Variant antigo, novo;
    const char* esperado;
  };
  const Caso casos[] = {
      {data::Variant("A"), data::Variant(), "A"},             // not assigned: the old value
      {data::Variant("A"), data::Variant::Null(), "A"},       // assigned null: the old value
      {data::Variant("A"), data::Variant("B"), "B"},
      {data::Variant::Null(), data::Variant("B"), "B"},
  };
  for (const Caso& k : casos) {
    data::TDeltaField f;
    f.OldValue = k.antigo;
    f.NewValue = k.novo;
    EXPECT_EQ(ValorNovoOuAntigo(f).AsString(), k.esperado);
  }
  // A null old value reads as empty text and does not throw.
  data::TDeltaField vazio;
  vazio.OldValue = data::Variant::Null();
  EXPECT_EQ(ValorAntigo(vazio), "");
}

TEST(FuncoesDataset, TheLaunchersRecordAsAPacket) {
  TClientDataSet ds;
  // EXTRA occurs only in the second object and gets no field. A value made of blanks alone becomes
  // null, and a list without objects throws.
  ds.SetData(JSONParaDataSet(R"([{"CODIGO":"1","NOME":" Ana "},{"CODIGO":"2","NOME":"   ","EXTRA":"x"}])"));
  ASSERT_EQ(ds.RecordCount(), 2);
  EXPECT_EQ(ds.FindField("EXTRA"), nullptr);
  ds.Last();
  EXPECT_TRUE(ds.FieldByName("NOME").IsNull());
  EXPECT_THROW(JSONParaDataSet("[]"), data::EDatabaseError);
}

// Held in a base class named before web::Form, so the dataset is built before the form and
// destroyed after it.
struct DadosCombo {
  TClientDataSet cdsUnidades{"cdsUnidades"};
};
class TfrmCombo : public DadosCombo, public web::Form {
 public:
  TfrmCombo() : Form("frmCombo") {
    cmbUnidade = Add<web::ComboBox>("cmbUnidade");
    edLista = Add<web::Edit>("edLista");
  }
  web::ComboBox* cmbUnidade;
  web::Edit* edLista;
};

TEST(FuncoesDataset, CombosCarryTheCodeOfEachItem) {
  TfrmCombo* form = nullptr;
  web::test::TestClient c([&](web::Session&, const web::QueryParams&) {
    auto f = std::make_unique<TfrmCombo>();
    // The session owns the form; this pointer is only borrowed and is used after the combo has
    // appeared.
    form = f.get();
    return f;
  });
  ASSERT_TRUE(c.WaitFor([&] { return c.Has("cmbUnidade"); }));
  std::vector<std::string> itens;
  std::vector<int> codigos;
  std::string selecionado, lista;
  bool fechado = false;
  // The form is touched only inside the session, and the results are copied to locals for the
  // checks afterwards.
  c.Run([&] {
    TClientDataSet& ds = form->cdsUnidades;
    ds.AddField("CD_UNIDADE", FieldType::Integer);
    ds.AddField("NOMEFANTASIA", FieldType::String, 40);
    ds.CreateDataSet();
    for (auto [codigo, nome] : {std::pair{7, "UBS CENTRO"}, {9, "HOSPITAL"}, {12, "UPA"}}) ds.AppendRecord({codigo, nome});
    // This entry must be gone afterwards: filling replaces the old items and does not add to them.
    form->cmbUnidade->AddItem("ANTIGO", 99);
    PreencheCombo(*form->cmbUnidade, ds, "CD_UNIDADE", "NOMEFANTASIA", true, true);
    itens = form->cmbUnidade->Items();
    for (int i = 0; i < 4; ++i) codigos.push_back(form->cmbUnidade->ItemObject(i));
    selecionado = form->cmbUnidade->Text();
    fechado = !ds.Active();
    // The first text enters an empty box without a comma; the second is joined to it, giving
    // "A,B".
    AdicionaTextoEdit(*form->edLista, "A");
    AdicionaTextoEdit(*form->edLista, "B");
    lista = form->edLista->Text();
  });
  EXPECT_EQ(itens, (std::vector<std::string>{"Todos", "UBS CENTRO", "HOSPITAL", "UPA"}));
  EXPECT_EQ(codigos, (std::vector<int>{0, 7, 9, 12}));
  EXPECT_EQ(selecionado, "Todos");
  EXPECT_TRUE(fechado);
  EXPECT_EQ(lista, "A,B");
}

}  // namespace
}  // namespace orv

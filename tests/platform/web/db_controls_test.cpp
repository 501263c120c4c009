// Data-aware controls: the field's value shown, the typed text posted through the field so its rules run.
#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <stdexcept>

#include "platform/web/db_controls.h"
#include "platform/web/form.h"
#include "tests/platform/web/test_client.h"

namespace orv::web {
namespace {

using test::TestClient;

// A record of named values with per-field rules, as a dataset field would run them.
class Registro {
 public:
  // One named value of the record, seen as a field. It holds no data of its own: every Campo made
  // for the same Registro reads and writes the same map and observer list, which is how one
  // control's edit reaches the others. It keeps a plain reference, so the Registro must outlive
  // every control bound to it.
  class Campo : public FieldLink {
   public:
    Campo(Registro& r, std::string nome) : r_(r), nome_(std::move(nome)) {}
    // operator[] adds a missing name with an empty value, so a field never set reads as empty
    // text.
    std::string Text() const override { return r_.valores_[nome_]; }
    void SetText(const std::string& text) override { r_.Set(nome_, text); }
    bool ReadOnly() const override { return r_.somente_leitura_; }
    int Watch(std::function<void()> changed) override {
      // Ids start at 1 and only grow, so an id erased by Unwatch is not given out again.
      r_.observadores_[++r_.proximo_] = std::move(changed);
      return r_.proximo_;
    }
    void Unwatch(int id) override { r_.observadores_.erase(id); }

   private:
    Registro& r_;
    std::string nome_;
  };

  std::shared_ptr<FieldLink> Field(const std::string& nome) { return std::make_shared<Campo>(*this, nome); }

  // Stores a value, runs the rule of CODIGO and then tells every observer, whichever field
  // changed. "abc" is stored as "ABC" and DESCRICAO becomes "Procedimento ABC". The flag
  // somente_leitura_ is not consulted here, so code can write where the browser may not.
  void Set(const std::string& nome, std::string valor) {
    if (nome == "CODIGO") {
      // Thrown before anything is stored or announced, so a refused value leaves the record as it
      // was.
      if (valor == "X") throw std::runtime_error("Código inexistente!");
      // toupper is undefined for negative values other than EOF, which a plain char can hold for
      // bytes above 127; hence the cast.
      for (auto& ch : valor) ch = static_cast<char>(std::toupper(static_cast<unsigned char>(ch)));
      valores_["CODIGO"] = valor;
      valores_["DESCRICAO"] = valor.empty() ? "" : "Procedimento " + valor;  // the field-change rule
    } else {
      valores_[nome] = valor;
    }
    // A copy, because a callback may call Watch or Unwatch, and erasing from the map being walked
    // would break the loop.
    auto obs = observadores_;
    for (auto& [id, fn] : obs) fn();
  }
  std::string Get(const std::string& nome) { return valores_[nome]; }
  bool somente_leitura_ = false;

 private:
  std::map<std::string, std::string> valores_;
  std::map<int, std::function<void()>> observadores_;
  int proximo_ = 0;
};

class TfrmCadastro : public Form {
 public:
  explicit TfrmCadastro(Registro& r) : Form("frmCadastro") {
    dbeCodigo = Add<DBEdit>("dbeCodigo");
    dbeCodigo->SetField(r.Field("CODIGO"));
    dbtDescricao = Add<DBText>("dbtDescricao");
    dbtDescricao->SetField(r.Field("DESCRICAO"));
    dbcAtivo = Add<DBCheckBox>("dbcAtivo", "Ativo");
    dbcAtivo->SetField(r.Field("FLG_ATIVO"));
    dbrSexo = Add<DBRadioGroup>("dbrSexo", "Sexo");
    dbrSexo->SetItems({"Masculino", "Feminino"});
    // Values pair with items by position: index 1 is Feminino and stores "F".
    dbrSexo->SetValues({"M", "F"});
    dbrSexo->SetField(r.Field("SEXO"));
    dbdNascimento = Add<DBDateEdit>("dbdNascimento");
    dbdNascimento->SetField(r.Field("DT_NASCIMENTO"));
    dbdNascimento->SetKeyUpKeys({"Backspace", "Delete"});
    // Writes to the record directly, past the field's ReadOnly, so keeping a read-only date
    // depends on the control not calling this handler.
    dbdNascimento->OnKeyUp = [&r](const std::string&) { r.Set("DT_NASCIMENTO", ""); };
    dbcTipo = Add<DBComboBox>("dbcTipo");
    dbcTipo->SetItems({"SUS", "Convênio"});
    dbcTipo->SetField(r.Field("TIPO"));
  }
  DBEdit* dbeCodigo;
  DBText* dbtDescricao;
  DBCheckBox* dbcAtivo;
  DBRadioGroup* dbrSexo;
  DBDateEdit* dbdNascimento;
  DBComboBox* dbcTipo;
};

struct DbControls : ::testing::Test {
  // Declared before c, so it is destroyed after it: the forms' fields point back to this record.
  Registro registro;
  TestClient c{[this](Session&, const QueryParams&) { return std::make_unique<TfrmCadastro>(registro); }};
  void SetUp() override { ASSERT_TRUE(c.WaitFor([&] { return c.Has("dbeCodigo"); })); }
};

TEST_F(DbControls, TypedTextPostsThroughTheFieldAndItsRuleFillsTheOthers) {
  c.Change("dbeCodigo", "0301010072");
  ASSERT_TRUE(c.WaitIdle());
  EXPECT_EQ(c.Text("dbtDescricao"), "Procedimento 0301010072");
  c.Change("dbeCodigo", "abc");
  ASSERT_TRUE(c.WaitFor([&] { return c.Text("dbeCodigo") == "ABC"; }));  // the field's own form comes back
  EXPECT_EQ(c.Text("dbtDescricao"), "Procedimento ABC");
}

TEST_F(DbControls, EachKindPostsItsValueThroughTheField) {
  struct Case {
    const char* control;
    const char* typed;
    const char* field;
    const char* stored;
  };
  // Rows run in order on one record. The last one needs the one before it: "Particular" is refused
  // and the stored text is still the "Convênio" just chosen.
  const Case cases[] = {
      {"dbcAtivo", "true", "FLG_ATIVO", "S"},       {"dbcAtivo", "false", "FLG_ATIVO", "N"},
      {"dbrSexo", "1", "SEXO", "F"},                {"dbdNascimento", "05/03/1980", "DT_NASCIMENTO", "05/03/1980"},
      {"dbdNascimento", "__/__/____", "DT_NASCIMENTO", ""}, {"dbcTipo", "Convênio", "TIPO", "Convênio"},
      {"dbcTipo", "Particular", "TIPO", "Convênio"},  // not an item: refused, the field keeps its value
  };
  for (const auto& cs : cases) {
    c.Change(cs.control, cs.typed);
    ASSERT_TRUE(c.WaitIdle());
    std::string stored;
    c.Run([&] { stored = registro.Get(cs.field); });
    EXPECT_EQ(stored, cs.stored) << cs.control << " " << cs.typed;
  }
}

TEST_F(DbControls, TheFieldChangedInCodeShowsInTheControls) {
  c.Run([&] {
    registro.Set("SEXO", "M");
    registro.Set("FLG_ATIVO", "S");
  });
  ASSERT_TRUE(c.WaitFor([&] { return c.Prop("dbrSexo", "index") == 0 && c.Prop("dbcAtivo", "checked") == true; }));
}

TEST_F(DbControls, ARefusedValueShowsTheMessageAndTheFieldsValueAgain) {
  c.Change("dbeCodigo", "abc");
  ASSERT_TRUE(c.WaitFor([&] { return c.Text("dbeCodigo") == "ABC"; }));
  c.Change("dbeCodigo", "X");
  ASSERT_TRUE(c.WaitIdle());
  bool shown = false;
  for (const auto& op : c.Ops()) shown = shown || (op["op"] == "notice" && op["text"] == "Código inexistente!");
  EXPECT_TRUE(shown);
  EXPECT_EQ(c.Text("dbeCodigo"), "ABC");
}

TEST_F(DbControls, ADateBoxHandsOnlyTheReleaseOfItsKeys) {
  ASSERT_TRUE(c.WaitFor([&] { return c.Prop("dbdNascimento", "upkeys") == nlohmann::json({"Backspace", "Delete"}); }));
  const nlohmann::json eventos = c.Prop("dbdNascimento", "ev");
  EXPECT_NE(std::find(eventos.begin(), eventos.end(), "keyup"), eventos.end());
  struct Caso {
    const char* tecla;
    bool somente_leitura;
    const char* fica;
  };
  // Only Backspace and Delete are in upkeys, so "a" must leave the date alone, and so must
  // Backspace once the field is read-only.
  const Caso casos[] = {{"Backspace", false, ""}, {"Delete", false, ""}, {"a", false, "05/03/1980"},
                        {"Backspace", true, "05/03/1980"}};
  for (const Caso& k : casos) {
    c.Run([&] {
      // The flag is raised after Set has told the observers, so nothing announces it: a control
      // that only remembered the state from the last notice would miss it.
      registro.somente_leitura_ = false;
      registro.Set("DT_NASCIMENTO", "05/03/1980");
      registro.somente_leitura_ = k.somente_leitura;
    });
    // The v sent along is the browser's half-erased text, 05/03/198_, not the field's value.
    c.Send(c.Id("dbdNascimento"), "keyup", k.tecla, {}, {{"v", "05/03/198_"}});
    ASSERT_TRUE(c.WaitIdle());
    std::string guardada;
    c.Run([&] { guardada = registro.Get("DT_NASCIMENTO"); });
    EXPECT_EQ(guardada, k.fica) << k.tecla << (k.somente_leitura ? " somente leitura" : "");
    EXPECT_TRUE(c.WaitFor([&] { return c.Text("dbdNascimento") == k.fica; })) << k.tecla;
  }
  // A date typed in the browser and not yet posted is emptied there too, though the field held none.
  c.Run([&] {
    registro.somente_leitura_ = false;
    registro.Set("DT_NASCIMENTO", "");
  });
  ASSERT_TRUE(c.WaitIdle());
  // The field is already empty, so its value proves nothing; only a "set" with an empty value sent
  // after this point shows that the browser's text was cleared.
  const size_t antes = c.Ops().size();
  c.Send(c.Id("dbdNascimento"), "keyup", "Backspace", {}, {{"v", "12/12/202_"}});
  ASSERT_TRUE(c.WaitIdle());
  const std::vector<nlohmann::json> ops = c.Ops();
  bool esvaziada = false;
  for (size_t i = antes; i < ops.size(); ++i)
    esvaziada = esvaziada || (ops[i]["op"] == "set" && ops[i]["id"] == c.Id("dbdNascimento") && ops[i]["p"]["value"] == "");
  EXPECT_TRUE(esvaziada);
}

TEST_F(DbControls, AReadOnlyFieldTakesNothingFromTheBrowser) {
  c.Run([&] { registro.somente_leitura_ = true; });
  c.Change("dbeCodigo", "123");
  ASSERT_TRUE(c.WaitIdle());
  std::string stored = "?";
  // Set itself would have stored "123" despite the flag, so the empty value shows that the control
  // held the text back.
  c.Run([&] { stored = registro.Get("CODIGO"); });
  EXPECT_EQ(stored, "");
}

// A money field: "123,70" in its display format, "123,7" as typed.
class Valor : public FieldLink {
 public:
  std::string Text() const override { return "123,7"; }
  std::string DisplayText() const override { return "123,70"; }
  void SetText(const std::string&) override {}
  // Editing decides between the two texts: a box shows Text while it is true and the box is
  // writable, DisplayText otherwise.
  bool Editing() const override { return editando; }
  int Watch(std::function<void()> changed) override {
    observadores[++proximo] = std::move(changed);
    return proximo;
  }
  void Unwatch(int id) override { observadores.erase(id); }
  // Changing editando tells nobody; the test calls this afterwards to make the controls read the
  // field again.
  void Avisa() {
    for (auto& [id, fn] : observadores) fn();
  }
  bool editando = false;
  std::map<int, std::function<void()>> observadores;
  int proximo = 0;
};

class TfrmValor : public Form {
 public:
  explicit TfrmValor(std::shared_ptr<Valor> v) : Form("frmValor") {
    dbeValor = Add<DBEdit>("dbeValor");
    dbeValor->SetField(v);
    dbtValor = Add<DBText>("dbtValor");
    dbtValor->SetField(v);
  }
  DBEdit* dbeValor;
  DBText* dbtValor;
};

TEST(DbEditFormat, ARecordOnlyReadShowsTheDisplayFormatAnEditedOneTheTypedForm) {
  auto valor = std::make_shared<Valor>();
  TfrmValor* form = nullptr;
  TestClient c([&](Session&, const QueryParams&) {
    auto f = std::make_unique<TfrmValor>(valor);
    form = f.get();
    return f;
  });
  ASSERT_TRUE(c.WaitFor([&] { return c.Has("dbeValor"); }));
  struct Caso {
    bool editando, caixa_somente_leitura;
    const char* edit;
  };
  // Of the four combinations only an edited record in a writable box gives "123,7"; a read-only
  // box keeps "123,70" even while the record is edited.
  const Caso casos[] = {{false, false, "123,70"}, {true, false, "123,7"}, {true, true, "123,70"}, {false, true, "123,70"}};
  for (const Caso& k : casos) {
    c.Run([&] {
      valor->editando = k.editando;
      form->dbeValor->SetReadOnly(k.caixa_somente_leitura);
      valor->Avisa();
    });
    EXPECT_TRUE(c.WaitFor([&] { return c.Text("dbeValor") == k.edit; }))
        << c.Text("dbeValor") << " " << k.editando << k.caixa_somente_leitura;
    EXPECT_EQ(c.Text("dbtValor"), "123,70");
  }
}

}  // namespace
}  // namespace orv::web

namespace orv::web {
namespace {

TEST(DbImage, APictureFieldIsShownFromTheCacheFolder) {
  Registro registro;
  // The eight-byte PNG signature followed by plain text: enough for the type to be told, since it
  // goes by the first bytes.
  const std::string png = std::string("\x89PNG\r\n\x1a\n", 8) + "dados";
  struct TfrmFoto : Form {
    explicit TfrmFoto(Registro& r) : Form("frmFoto") {
      imgBrasao = Add<DBImage>("imgBrasao");
      imgBrasao->SetField(r.Field("BRASAO"));
    }
    DBImage* imgBrasao;
  };
  test::TestClient c([&](Session&, const QueryParams&) { return std::make_unique<TfrmFoto>(registro); });
  ASSERT_TRUE(c.WaitFor([&] { return c.Has("imgBrasao"); }));
  EXPECT_EQ(c.Prop("imgBrasao", "src"), "");
  c.Run([&] { registro.Set("BRASAO", png); });
  ASSERT_TRUE(c.WaitFor([&] { return c.Prop("imgBrasao", "src") != ""; }));
  std::string src = c.Prop("imgBrasao", "src");
  ASSERT_EQ(src.rfind(c.session().CacheUrl(), 0), 0u);
  // What follows the cache URL in src is the file's name inside CacheDir.
  std::string file = src.substr(c.session().CacheUrl().size());
  EXPECT_EQ(file.substr(file.size() - 4), ".png");
  EXPECT_EQ(orv::test::ReadFile(c.session().CacheDir() / file), png);
  c.Run([&] { registro.Set("BRASAO", "GIF89a"); });
  ASSERT_TRUE(c.WaitFor([&] { return c.Prop("imgBrasao", "src") != src; }));
  EXPECT_FALSE(std::filesystem::exists(c.session().CacheDir() / file));  // the old picture is gone
  // The type comes from the leading bytes; content with no known signature falls back to "bin".
  EXPECT_EQ(DBImage::PictureType("\xFF\xD8\xFF\xE0"), "jpg");
  EXPECT_EQ(DBImage::PictureType("GIF89a"), "gif");
  EXPECT_EQ(DBImage::PictureType("texto"), "bin");
}

}  // namespace
}  // namespace orv::web

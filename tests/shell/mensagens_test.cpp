// The shell's message routines and the form set-up: the wait mask's running count, the answers outside a
// session, and the view and edit states each kind of control takes by its tag.
#include <gtest/gtest.h>

#include <future>

#include "platform/web/controls.h"
#include "platform/web/db_controls.h"
#include "platform/web/form.h"
#include "platform/web/grid.h"
#include "platform/web/menus.h"
#include "platform/web/session.h"
#include "platform/web/vantarel_controls.h"
#include "shell/u_configura_form.h"
#include "shell/u_mensagens.h"
#include "tests/support/temp_dir.h"

namespace orv {
namespace {

using namespace orv::web;

// Runs `fn` on a session's worker (controls are made there) and waits for it.
void NaSessao(const std::function<void()>& fn) {
  // Declared before the session, so the folder is destroyed only after the session that uses it as
  // its cache root has been joined and released.
  orv::test::TempDir cache("orv-shell");
  SessionConfig cfg;
  cfg.cache_root = cache.path();
  auto session = std::make_shared<Session>(cfg);
  std::promise<void> done;
  // The callback takes the place where a session builds its main form: it runs the test body
  // there, ends the session and returns no form. It holds references to locals of this function,
  // which stay valid because the function does not return before Join.
  session->Start(
      [&](Session& s, const QueryParams&) -> std::unique_ptr<Form> {
        // A std::exception from the body becomes a test failure here, so that set_value below is
        // still reached. If it escaped, nothing would release the wait at the end of the function.
        try {
          fn();
        } catch (const std::exception& e) {
          ADD_FAILURE() << e.what();
        }
        done.set_value();
        s.Terminate();
        return nullptr;
      },
      {});
  // The wait ends as soon as the body has run. Join then lets the worker finish, since it may
  // still be inside the callback at that moment.
  done.get_future().wait();
  session->Join();
}

TEST(MostraProgresso, TheRunningCountKeepsTheLastTotal) {
  // One call of PassoProgresso and the mask text it must return; nullopt means that there is no
  // text to show.
  struct Passo {
    bool formulario;
    bool mostrar;
    int atual, total;
    std::optional<std::string> mascara;
  };
  // The rows form one sequence. The first stores a total of 120, so the count 5 with total 0 reads
  // "5 de 120". A new total of 200 replaces it, and -1 counts as no total just like 0. Count and
  // total both 0 give the bare text. After the call without a form the total is gone, so the count
  // 3 becomes its own total, "3 de 3".
  const Passo passos[] = {
      {true, true, 0, 120, "Aguarde...  ( 0 de 120 )"},
      {true, true, 5, 0, "Aguarde...  ( 5 de 120 )"},
      {true, true, 7, 200, "Aguarde...  ( 7 de 200 )"},
      {true, true, 8, -1, "Aguarde...  ( 8 de 200 )"},
      {true, true, 0, 0, "Aguarde..."},
      {true, false, 0, 0, std::nullopt},
      {false, true, 3, 0, std::nullopt},  // no form: the last total is forgotten
      {true, true, 3, 0, "Aguarde...  ( 3 de 3 )"},
  };
  // One state is carried through the whole loop. Reordering the rows or making a state for each of
  // them would change the expected masks.
  EstadoProgresso estado;
  for (const auto& p : passos) {
    EXPECT_EQ(PassoProgresso(estado, p.formulario, p.mostrar, "Aguarde...", p.atual, p.total), p.mascara)
        << p.atual << " de " << p.total;
  }
}

// The same carried total seen through a real form: the second call passes total 0 and still reads
// "10 de 50". Hiding the mask leaves its text empty.
TEST(MostraProgresso, TheFormsMaskFollowsTheCount) {
  NaSessao([] {
    Form form("frmImportacao");
    MostraProgresso(&form, true, "Importando", 0, 50);
    EXPECT_EQ(form.MaskText(), "Importando  ( 0 de 50 )");
    MostraProgresso(&form, true, "Importando", 10, 0);
    EXPECT_EQ(form.MaskText(), "Importando  ( 10 de 50 )");
    MostraProgresso(&form, false, "", 0, 0);
    EXPECT_EQ(form.MaskText(), "");
  });
}

// The test starts no session, so these calls run on the plain test thread. Those without a result
// pass by returning at all. The question must give 0, which callers can tell from a confirmation,
// and the memo must give an empty text.
TEST(Mensagens, OutsideASessionNothingIsShownAndConfirmationsAreRefusals) {
  MostraMensagem("x", 1);
  MostraAlerta("t", "x", 0, 0, 0);
  MostraNotificacao("x", 0, 1000, false, true);
  MostraProgresso(nullptr, false, "", 0, 0);
  EXPECT_EQ(MostraPergunta("Confirma?", 3, 3, true), 0);
  EXPECT_EQ(InputMemo("t", "r"), "");
}

// Names match whatever their case, as BTNCANCELAR shows. A known name followed by more text need
// not match: btnSalvar belongs to editing, while btnSalvarPaciente does not.
TEST(ConfiguraFormulario, EditActionButtonsByName) {
  const std::pair<const char*, bool> casos[] = {
      {"btnSalvar", true},         {"BTNCANCELAR", true},     {"btnOk1", true},          {"btnCancel1", true},
      {"btnBuscaMunicipio", true}, {"btnSelecionarCid", true}, {"btnLimparFoto", true},  {"btnCarregaArquivo", true},
      {"btnWebcam", true},         {"btnExcluirFoto", true},  {"btnSalvarPaciente", false}, {"btnIncluir", false},
      {"btnImprimir", false},
  };
  for (const auto& [nome, edicao] : casos) EXPECT_EQ(BotaoDeEdicao(nome), edicao) << nome;
}

// The expected sizes follow (height - 60) / 25 rounded to the nearest whole number, plus one row
// when the store size is 25. A height of 560 gives 500 / 25 = 20, so 21 with store size 25 and 20
// with store size 10. With reduzir the 21 drops to 18.
TEST(ConfiguraFormulario, GridPageSizeFromItsHeight) {
  struct Caso {
    int altura, store;
    bool reduzir;
    int tamanho;
  };
  const Caso casos[] = {{560, 25, false, 21}, {560, 25, true, 18}, {560, 10, false, 20},
                        {372, 25, false, 13},  // 312 / 25 = 12.48
                        {373, 25, false, 14}, {397, 10, false, 13},  // 12.52 + 1; 13.48
                        {347, 10, false, 11},  // 11.48
                        {97 + 25, 10, false, 2}};  // 62 / 25 = 2.48
  for (const auto& c : casos) {
    EXPECT_EQ(TamanhoPaginaGrid(c.altura, c.store, c.reduzir), c.tamanho) << c.altura << " " << c.store;
  }
  NaSessao([] {
    Form form("frmLista");
    auto* grid = form.Add<DBGrid>("grdLista");
    grid->SetHeight(560);
    grid->SetStorePageSize(25);
    // Paging is switched off first, so that Paged() being true afterwards can only come from the
    // adjustment.
    grid->SetPaged(false);
    AjustaPaginacaoGrid(grid, false);
    // The same 21 as in the first row above: the grid's own height and store page size are what
    // goes into the sum.
    EXPECT_EQ(grid->PageSize(), 21);
    EXPECT_TRUE(grid->Paged());
  });
}

// One control per row of the matrix: its state after DesabilitaCampos and after HabilitaCampos.
struct Estado {
  // Expected Enabled() of the control.
  bool habilitado;
  // Expected result of SomenteLeitura, which is also false for controls that have no read-only
  // state.
  bool somente_leitura;
  int cor;  // -1: not set
};
// The control is given as a factory because the table is built on the test thread, while controls
// have to be made on the session's worker.
struct Linha {
  const char* descricao;
  std::function<Control*(Form&)> cria;
  Estado visao, edicao;
};

// Returns a factory that adds a T to the form and tags it before any state is applied. The name is
// captured as a bare pointer, so it must outlive the factory, as string literals do. With the
// default name "ctl" a button's state comes from its tag, not from a known button name.
template <class T>
std::function<Control*(Form&)> Cria(int tag, const char* nome = "ctl") {
  return [tag, nome](Form& f) {
    auto* c = f.Add<T>(nome);
    c->SetTag(tag);
    return c;
  };
}

// Images, grids and buttons are in the matrix too. Whatever is not an InputControl fails the cast
// and counts as not read-only, which lets one check serve every row.
bool SomenteLeitura(Control* c) {
  auto* i = dynamic_cast<InputControl*>(c);
  return i && i->ReadOnly();
}

TEST(ConfiguraFormulario, EditStateMatrixInBothStates) {
  const int cinza = kCorCinza, branca = kCorBranca;
  // For an edit box, tag 0 follows the form's state. Tag 1 stays enabled but read-only and grey in
  // both states, tag 2 is disabled in view and read-only in edit, and tag 3 can be typed in
  // throughout. Untagged grids and menu buttons run the other way, being usable in view and
  // disabled in edit. For buttons the name decides only under tag 0: btnSalvar is off in view, yet
  // tag 88 or tag 1 keeps it on in both states.
  const Linha linhas[] = {
      {"imagem", Cria<Image>(0), {false, false, -1}, {true, false, -1}},
      {"caixa de marcação", Cria<CheckBox>(0), {false, false, -1}, {true, false, -1}},
      {"caixa de marcação tag 1", Cria<CheckBox>(1), {true, false, -1}, {true, false, -1}},
      {"grupo ligado", Cria<DBRadioGroup>(0), {false, false, -1}, {true, false, -1}},
      {"combo ligado", Cria<DBComboBox>(0), {false, false, -1}, {true, false, -1}},
      {"combo ligado tag 2", Cria<DBComboBox>(2), {false, false, -1}, {true, true, -1}},
      {"combo de valores tag 1", Cria<TUniVantarelDBComboBox>(1), {true, false, -1}, {true, true, -1}},
      {"memo ligado", Cria<DBMemo>(0), {false, false, -1}, {true, false, branca}},
      {"memo ligado tag 1", Cria<DBMemo>(1), {true, true, -1}, {true, true, -1}},
      {"memo", Cria<Memo>(0), {false, false, -1}, {true, false, -1}},
      {"memo tag 1", Cria<Memo>(1), {true, true, -1}, {true, true, -1}},
      {"edição", Cria<Edit>(0), {false, false, -1}, {true, false, -1}},
      {"edição tag 1", Cria<Edit>(1), {true, true, cinza}, {true, true, cinza}},
      {"edição tag 2", Cria<Edit>(2), {false, false, -1}, {true, true, -1}},
      {"edição tag 3", Cria<Edit>(3), {true, false, -1}, {true, false, -1}},
      {"edição tag 99", Cria<Edit>(99), {true, false, -1}, {true, true, cinza}},
      {"combo", Cria<ComboBox>(0), {false, false, -1}, {true, false, -1}},
      {"combo tag 1", Cria<ComboBox>(1), {true, true, -1}, {true, true, -1}},
      {"combo tag 3", Cria<ComboBox>(3), {true, false, -1}, {true, false, -1}},
      {"edição ligada", Cria<DBEdit>(0), {false, false, -1}, {true, false, -1}},
      {"edição ligada tag 1", Cria<DBEdit>(1), {true, true, cinza}, {true, true, cinza}},
      {"edição ligada tag 2", Cria<DBEdit>(2), {false, false, -1}, {true, true, -1}},
      {"data ligada", Cria<DBDateEdit>(0), {false, false, -1}, {true, false, branca}},
      {"data ligada tag 1", Cria<DBDateEdit>(1), {true, true, -1}, {true, true, -1}},
      {"data tag 3", Cria<DateEdit>(3), {true, false, -1}, {true, false, branca}},
      {"grade", Cria<DBGrid>(0), {true, false, -1}, {false, false, -1}},
      {"grade tag 9", Cria<DBGrid>(9), {false, false, -1}, {true, false, -1}},
      {"grade tag 88", Cria<DBGrid>(88), {true, false, -1}, {true, false, -1}},
      {"botão de menu", Cria<MenuButton>(0), {true, false, -1}, {false, false, -1}},
      {"botão de menu tag 55", Cria<MenuButton>(55), {false, false, -1}, {true, false, -1}},
      {"botão incluir", Cria<Button>(0, "btnIncluir"), {true, false, -1}, {false, false, -1}},
      {"botão salvar", Cria<Button>(0, "btnSalvar"), {false, false, -1}, {true, false, -1}},
      {"botão busca", Cria<Button>(0, "btnBuscaMunicipio"), {false, false, -1}, {true, false, -1}},
      {"botão tag 55", Cria<Button>(55), {false, false, -1}, {true, false, -1}},
      {"botão tag 66", Cria<Button>(66), {false, false, -1}, {false, false, -1}},
      {"botão tag 88", Cria<Button>(88, "btnSalvar"), {true, false, -1}, {true, false, -1}},
      {"botão tag 1", Cria<Button>(1, "btnSalvar"), {true, false, -1}, {true, false, -1}},
  };
  NaSessao([&] {
    // Each row gets a form of its own holding a single control, so no state or name carries over
    // from the row before.
    for (const auto& l : linhas) {
      Form form("frmCadastro");
      Control* c = l.cria(form);
      // View comes first, on a control that was never in edit. This is why rows can expect the
      // colour -1 in view even where edit sets one.
      DesabilitaCampos(&form);
      EXPECT_EQ(c->Enabled(), l.visao.habilitado) << l.descricao << " (visão)";
      EXPECT_EQ(SomenteLeitura(c), l.visao.somente_leitura) << l.descricao << " (visão)";
      EXPECT_EQ(c->Color(), l.visao.cor) << l.descricao << " (visão)";
      // Edit is applied on top of the view state, so the checks below also prove that it undoes
      // what view had disabled.
      HabilitaCampos(&form);
      EXPECT_EQ(c->Enabled(), l.edicao.habilitado) << l.descricao << " (edição)";
      EXPECT_EQ(SomenteLeitura(c), l.edicao.somente_leitura) << l.descricao << " (edição)";
      EXPECT_EQ(c->Color(), l.edicao.cor) << l.descricao << " (edição)";
      DesabilitaCampos(&form);  // back to view: the view state again, colours aside
      // Only the enabled flag is compared this time. The row's view values describe a control that
      // was not yet in edit, such as the bound memo, whose colour is -1 before edit and white in
      // it.
      EXPECT_EQ(c->Enabled(), l.visao.habilitado) << l.descricao << " (visão de novo)";
    }
  });
}

// The set-up and the view state are applied one after the other, as when a form is opened, and the
// checks look at their joint result.
TEST(ConfiguraFormulario, PlainMemosAreEmptiedAndButtonsTakeTheirLook) {
  NaSessao([] {
    Form form("frmCadastro");
    auto* memo = form.Add<Memo>("mmoObs");
    memo->SetText("texto");
    auto* fixo = form.Add<Memo>("mmoFixo");
    // Tag 1 exempts a memo from being emptied. The untagged memo above, filled the same way, loses
    // its text.
    fixo->SetTag(1);
    fixo->SetText("fica");
    auto* verde = form.Add<Button>("btnNovo");
    verde->SetTag(55);
    auto* icone = form.Add<Button>("btnPesquisa");
    // This button has no tag. It takes the silver look with the small size and image set here,
    // whereas the one above carries tag 55.
    icone->SetWidth(26);
    icone->SetHeight(24);
    icone->SetImageIndex(13);
    auto* vermelho = form.Add<Button>("btnExcluir");
    vermelho->SetTag(56);
    auto* pg = form.Add<PageControl>("pg");
    pg->AddPage("tabLista", "Lista");
    // The expected active page is the second one added, so the check does not pass merely because
    // the first page was chosen.
    auto* cadastro = pg->AddPage("tabCadastro", "Cadastro");
    ConfiguraFormulario(&form, "", false);
    DesabilitaCampos(&form);
    EXPECT_EQ(memo->Text(), "");
    EXPECT_EQ(fixo->Text(), "fica");
    EXPECT_TRUE(verde->HasCls("btn-silver"));
    EXPECT_TRUE(icone->HasCls("btn-silver"));
    EXPECT_TRUE(vermelho->HasCls("btn-red"));
    EXPECT_EQ(pg->ActivePage(), cadastro);
  });
}

TEST(ConfiguraBarraProgresso, ClassesColoursAndGradients) {
  struct Caso {
    const char* cor;
    const char* classe;
    std::vector<std::string> fundos;
  };
  // Builds the expected backgrounds of a gradient: its first colour alone, then the prefixed forms
  // and the standard one. The order is part of the check. CSS keeps the last declaration a browser
  // understands, so the plain colour must come first to act as the fallback.
  auto g = [](const std::string& corpo, const std::string& primeira) {
    return std::vector<std::string>{primeira, "-webkit-linear-gradient(" + corpo + ")", "-o-linear-gradient(" + corpo + ")",
                                    "-moz-linear-gradient(" + corpo + ")", "linear-gradient(" + corpo + ")"};
  };
  // Theme names match in any case and give a class without backgrounds, while a single colour
  // gives one background and no class. A list that starts with a colour gets "top" in front: "red,
  // blue" becomes "top, red, blue". A direction is put in lower case and the spacing is evened
  // out, so "BOTTOM,red,blue" becomes "bottom, red, blue".
  const Caso casos[] = {
      {"", "gradient-theme", {}},
      {"gradientGreen", "gradient-theme", {}},
      {"CorTema", "background-theme", {}},
      {"GRADIENTPRATA", "gradient-theme-silver", {}},
      {"#ff8800", "", {"#ff8800"}},
      {"left, #fff, #000", "", g("left, #fff, #000", "#fff")},
      {"45deg, red, blue", "", g("45deg, red, blue", "red")},
      {"red, blue", "", g("top, red, blue", "red")},
      {"BOTTOM,red,blue", "", g("bottom, red, blue", "red")},
  };
  for (const auto& c : casos) {
    EstiloBarra e = EstiloBarraProgresso(c.cor);
    EXPECT_EQ(e.classe, c.classe) << c.cor;
    EXPECT_EQ(e.fundos, c.fundos) << c.cor;
  }
}

// A field kept in a string, enough to show what the combo stores and shows.
class Campo : public FieldLink {
 public:
  // Public so that a test can set it directly, which changes the value without telling the
  // watcher.
  std::string valor;
  std::string Text() const override { return valor; }
  void SetText(const std::string& text) override {
    valor = text;
    // Called after the value is stored, so a watcher that reads Text() from the callback gets the
    // new text.
    if (changed_) changed_();
  }
  // Holds a single watcher: a second call would replace the first, and the id is the same 1 each
  // time. That is enough for one combo, and it is why Unwatch can ignore its argument.
  int Watch(std::function<void()> changed) override {
    changed_ = std::move(changed);
    return 1;
  }
  void Unwatch(int) override { changed_ = nullptr; }

 private:
  std::function<void()> changed_;
};

// Items and values are paired by position. The field holds "M" or "F", the combo shows "Masculino"
// or "Feminino", and the test goes through both directions.
TEST(VantarelDBComboBox, ShowsItemsAndStoresValues) {
  NaSessao([] {
    Form form("frmCadastro");
    auto campo = std::make_shared<Campo>();
    campo->valor = "X";
    auto* combo = form.Add<TUniVantarelDBComboBox>("cbxSexo");
    combo->AddItems("Masculino", "M");
    combo->AddItems("Feminino", "F");
    // Replaces the shown items with three while only two values were added, which leaves
    // "Ignorado" at index 2 without a value.
    combo->SetItems({"Masculino", "Feminino", "Ignorado"});
    combo->SetField(campo);
    EXPECT_EQ(combo->Text(), "");  // a value not in Values shows nothing
    // Goes through the watcher: "F" is the value at index 1, so the combo must show the item at
    // index 1.
    campo->SetText("F");
    EXPECT_EQ(combo->Text(), "Feminino");
    // The opposite direction, a choice coming from the browser: the item at index 0 stores the
    // value at index 0.
    combo->ApplyClientValue("Masculino");
    EXPECT_EQ(campo->valor, "M");
    combo->ApplyClientValue("Ignorado");  // no value at that index: an empty text
    EXPECT_EQ(campo->valor, "");
    // A request for the editable style has no effect while the tag is 0. With tag 88, set below,
    // the same call is honoured.
    combo->SetStyle(ComboBox::Style::kEditable);
    EXPECT_EQ(combo->GetStyle(), ComboBox::Style::kList);
    combo->SetTag(88);
    combo->SetStyle(ComboBox::Style::kEditable);
    EXPECT_EQ(combo->GetStyle(), ComboBox::Style::kEditable);
  });
}

}  // namespace
}  // namespace orv

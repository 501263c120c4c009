// The data grid over the protocol: only the page of the current record travels, sorts go through the
// dataset's indexes, typed cells post through the fields and their rules, and marks select rows.
#include <gtest/gtest.h>

#include "platform/data/dataset.h"
#include "platform/data/errors.h"
#include "platform/web/form.h"
#include "platform/web/grid.h"
#include "platform/web/menus.h"
#include "tests/platform/web/test_client.h"

namespace orv::web {
namespace {

using orv::data::FieldType;
using orv::data::TClientDataSet;
using orv::data::TField;
using test::TestClient;

struct DadosLista {
  TClientDataSet cdsItens{"cdsItens"};
};

// The dataset is a base before Form, so it outlives the grid.
class TfrmLista : private DadosLista, public Form {
 public:
  explicit TfrmLista(int linhas) : Form("frmLista") {
    cdsItens.AddField("CODIGO", FieldType::Integer);
    cdsItens.AddField("NOME", FieldType::String, 40);
    cdsItens.AddField("DESCRICAO", FieldType::String, 60);
    cdsItens.CreateDataSet();
    for (int i = 1; i <= linhas; ++i) {
      // Multiplying by a prime scatters the names, so name order differs from code order without
      // repeating a name: with 300 rows, the first is "Nome 100119". Adding 100000 gives each
      // number six digits, so text order is also number order.
      cdsItens.AppendRecord({i, "Nome " + std::to_string(100000 + (i * 7919) % linhas), ""});
    }
    // Appending leaves the dataset on the last row, and the tests count on starting at record 1.
    cdsItens.First();
    // The rule is attached after the rows are loaded, so a filled description can only come from a
    // code changed later.
    cdsItens.FieldByName("CODIGO").OnChange = [](TField& f) {
      f.DataSet().FieldByName("DESCRICAO").SetAsString("Item " + f.AsString());
    };
    grdItens = Add<DBGrid>("grdItens");
    grdItens->AddColumn("CODIGO", "Código", 80).Sortable = true;
    grdItens->AddColumn("NOME", "Nome", 200).Sortable = true;
    grdItens->AddColumn("DESCRICAO", "Descrição", 200).ReadOnly = true;
    grdItens->SetPageSize(25);
    grdItens->SetDataSet(&cdsItens);
  }
  TClientDataSet& cds() { return cdsItens; }
  DBGrid* grdItens;
};

// The client is made by Start and not with the fixture, because each test chooses its number of
// rows. The form belongs to the session; the pointer is kept to reach its dataset and grid inside
// Run.
struct Grid : ::testing::Test {
  TfrmLista* form = nullptr;
  int linhas = 1000;
  std::unique_ptr<TestClient> c;
  void Start(int n = 1000) {
    linhas = n;
    c = std::make_unique<TestClient>([this](Session&, const QueryParams&) {
      auto f = std::make_unique<TfrmLista>(linhas);
      form = f.get();
      return f;
    });
    ASSERT_TRUE(c->WaitFor([&] { return c->Has("grdItens"); }));
  }
  // Each row carries its record number in "r" and its cells in "c", in the order of the visible
  // columns. Call it again after an event, since the result is a copy.
  nlohmann::json Rows() { return c->Prop("grdItens", "rows"); }
  void Send(const std::string& ev, const std::string& v, nlohmann::json p = nullptr) {
    c->Send(c->Id("grdItens"), ev, v, {}, p);
    // Waiting for the client to be idle lets a test read the grid's properties right after Send.
    ASSERT_TRUE(c->WaitIdle());
  }
};

TEST_F(Grid, OnlyThePageOfTheCurrentRecordTravels) {
  Start(100000);
  auto rows = Rows();
  ASSERT_EQ(rows.size(), 25u);
  EXPECT_EQ(c->Prop("grdItens", "total"), 100000);
  EXPECT_EQ(rows[0]["r"], 1);
  EXPECT_EQ(rows[0]["c"][0], "1");
  Send("page", "3");
  rows = Rows();
  ASSERT_EQ(rows.size(), 25u);
  // Pages count from 0, so page 3 begins at record 3 * 25 + 1 = 76, which also becomes the current
  // record.
  EXPECT_EQ(rows[0]["r"], 76);
  EXPECT_EQ(c->Prop("grdItens", "cur"), 76);
  Send("page", "99999");  // past the end: the last page
  rows = Rows();
  EXPECT_EQ(c->Prop("grdItens", "page"), 3999);
  EXPECT_EQ(rows.back()["r"], 100000);
  int rec = 0;
  c->Run([&] { rec = form->cds().RecNo(); });
  // 100000 rows in pages of 25 make 4000 pages, so the last is 3999 and its first record is 3999 *
  // 25 + 1 = 99976.
  EXPECT_EQ(rec, 99976);
}

TEST_F(Grid, TitleClicksSortThroughTheDatasetIndexes) {
  Start(300);
  Send("sort", "NOME");
  std::string first_asc = Rows()[0]["c"][1];
  Send("sort", "NOME");  // the same title again: descending
  std::string first_desc = Rows()[0]["c"][1];
  EXPECT_LT(first_asc, first_desc);
  EXPECT_EQ(c->Prop("grdItens", "asc"), false);
  std::string index;
  bool both = false;
  c->Run([&] {
    index = form->cds().IndexName();
    auto& defs = form->cds().IndexDefs;
    // Each direction has its own index, and the ascending one is still there after the sort has
    // turned to descending.
    both = std::count_if(defs.begin(), defs.end(), [](const auto& d) {
             return d.Name == "NOME_index_asc" || d.Name == "NOME_index_des";
           }) == 2;
  });
  EXPECT_EQ(index, "NOME_index_des");
  EXPECT_TRUE(both);
  Send("sort", "DESCRICAO");  // not sortable: nothing changes
  EXPECT_EQ(c->Prop("grdItens", "sort"), "NOME");
}

TEST_F(Grid, ATypedCellPostsThroughTheFieldAndItsRuleFillsTheRow) {
  Start(10);
  // The grid starts read-only, so a test that types into cells has to open it first.
  c->Run([&] { form->grdItens->SetReadOnly(false); });
  Send("edit", "77", {{"r", "2"}, {"f", "CODIGO"}});
  auto rows = Rows();
  // Record 2 is the second row of the page, index 1. The field's OnChange has already filled the
  // description, though the row is not posted until the arrow key.
  EXPECT_EQ(rows[1]["c"][0], "77");
  EXPECT_EQ(rows[1]["c"][2], "Item 77");
  Send("key", "40", {{"r", "2"}});  // arrow-down posts and moves on
  std::string stored;
  bool browsing = false;
  int rec = 0;
  c->Run([&] {
    // State and record number are read before SetRecNo moves the dataset back to the edited row.
    browsing = form->cds().State() == orv::data::dsBrowse;
    rec = form->cds().RecNo();
    form->cds().SetRecNo(2);
    stored = form->cds().FieldByName("DESCRICAO").AsString();
  });
  EXPECT_TRUE(browsing);
  EXPECT_EQ(rec, 3);
  EXPECT_EQ(stored, "Item 77");
  // The read-only column takes nothing.
  Send("edit", "x", {{"r", "2"}, {"f", "DESCRICAO"}});
  EXPECT_EQ(Rows()[1]["c"][2], "Item 77");
}

// The appended row has no record number yet, so it is shown and addressed as row 0. Its field
// rules run as on any other row, and Esc (27) discards it, leaving the three records.
TEST_F(Grid, ArrowDownOnTheLastRowAppendsOneAndEscCancelsIt) {
  Start(3);
  c->Run([&] { form->grdItens->SetReadOnly(false); });
  Send("rowclick", "3");
  Send("key", "40", {{"r", "3"}});
  EXPECT_EQ(c->Prop("grdItens", "ins"), true);
  EXPECT_EQ(Rows().back()["r"], 0);
  Send("edit", "9", {{"r", "0"}, {"f", "CODIGO"}});
  EXPECT_EQ(Rows().back()["c"][2], "Item 9");
  Send("key", "27", {{"r", "0"}});
  int count = 0;
  c->Run([&] { count = form->cds().RecordCount(); });
  EXPECT_EQ(count, 3);
  EXPECT_TRUE(c->Prop("grdItens", "ins").is_null());
}

// Down on a new row posts it and opens the next one; a post its rules refuse opens none.
TEST_F(Grid, ArrowDownOnANewRowPostsItAndOpensTheNextUnlessThePostIsRefused) {
  Start(3);
  c->Run([&] {
    form->grdItens->SetReadOnly(false);
    // The exception thrown here stops the post, so the row stays in insert state.
    form->cds().BeforePost = [](TClientDataSet& d) {
      if (d.FieldByName("CODIGO").IsNull()) throw orv::data::EDatabaseError("Informe o código!");
    };
  });
  Send("rowclick", "3");
  Send("key", "40", {{"r", "3"}});
  Send("edit", "9", {{"r", "0"}, {"f", "CODIGO"}});
  Send("key", "40", {{"r", "0"}});
  int count = 0;
  bool inserindo = false;
  // The count is taken only when no insert is open, so it covers posted rows alone. The three
  // loaded rows and the one with code 9 make four; the refused row is cancelled by Esc and adds
  // none.
  auto estado = [&] {
    c->Run([&] {
      inserindo = form->cds().State() == orv::data::dsInsert;
      if (!inserindo) count = form->cds().RecordCount();
    });
  };
  estado();
  EXPECT_TRUE(inserindo);
  EXPECT_EQ(c->Prop("grdItens", "ins"), true);
  // The next row is refused without its code: it stays open, alone.
  Send("key", "40", {{"r", "0"}});
  estado();
  EXPECT_TRUE(inserindo);
  Send("key", "27", {{"r", "0"}});
  estado();
  EXPECT_FALSE(inserindo);
  EXPECT_EQ(count, 4);
}

TEST_F(Grid, ANumberCellTellsTheBrowserWhatItTakesAndATextCellItsWidth) {
  Start(3);
  c->Run([&] { form->grdItens->SetReadOnly(false); });
  // The "e" mark of an editable column shows that the change made in Run has reached the browser.
  // Reading the columns sooner could still find the read-only ones.
  ASSERT_TRUE(c->WaitFor([&] { return c->Prop("grdItens", "cols")[0].contains("e"); }));
  const nlohmann::json cols = c->Prop("grdItens", "cols");
  ASSERT_EQ(cols.size(), 3u);
  EXPECT_EQ(cols[0].value("chars", ""), "integer");
  EXPECT_FALSE(cols[1].contains("chars"));
  // The limit is the size given to the NOME field when the dataset was made.
  EXPECT_EQ(cols[1].value("max", 0), 40);
  // A read-only cell has no editor, so nothing to refuse.
  EXPECT_FALSE(cols[2].contains("e"));
  EXPECT_FALSE(cols[2].contains("chars"));
}

// The refusal must come from the server, because this event is sent directly and does not depend
// on the browser offering an editor.
TEST_F(Grid, ReadOnlyGridsRefuseTypedCells) {
  Start(3);
  Send("edit", "55", {{"r", "1"}, {"f", "CODIGO"}});
  std::string codigo;
  c->Run([&] { codigo = form->cds().FieldByName("CODIGO").AsString(); });
  EXPECT_EQ(codigo, "1");
}

TEST_F(Grid, MarkedRowsAreTheSelectionUntilANewSetOfRows) {
  Start(20);
  c->Run([&] { form->grdItens->SetMultiSelect(true); });
  Send("rowclick", "2", {{"ctrl", true}});
  Send("rowclick", "5", {{"ctrl", true}});
  // The range runs from the row clicked last, 5, to 8 and joins the marks already set, so row 2
  // stays selected.
  Send("rowclick", "8", {{"shift", true}});  // 5 to 8
  std::vector<int> codigos;
  int rec = 0;
  c->Run([&] {
    for (auto b : form->grdItens->SelectedRows()) {
      // A selected row is known by its bookmark, so reading its fields means moving the dataset to
      // it.
      form->cds().GotoBookmark(b);
      codigos.push_back(form->cds().FieldByName("CODIGO").AsInteger());
    }
    rec = form->cds().RecNo();
  });
  EXPECT_EQ(codigos, (std::vector<int>{2, 5, 6, 7, 8}));
  EXPECT_EQ(c->Prop("grdItens", "nsel"), 5);
  auto rows = Rows();
  EXPECT_EQ(rows[1]["sel"], true);
  // Row index 2 is record 3, between the marks, and an unmarked row carries no "sel" at all.
  EXPECT_TRUE(rows[2]["sel"].is_null());
  // A plain click ends the marks and starts a new set with its row, which a Ctrl+click extends.
  Send("rowclick", "3");
  // The five earlier marks are gone and row 3 alone is selected.
  EXPECT_EQ(c->Prop("grdItens", "nsel"), 1);
  Send("rowclick", "9", {{"ctrl", true}});
  codigos.clear();
  c->Run([&] {
    for (auto b : form->grdItens->SelectedRows()) {
      form->cds().GotoBookmark(b);
      codigos.push_back(form->cds().FieldByName("CODIGO").AsInteger());
    }
  });
  EXPECT_EQ(codigos, (std::vector<int>{3, 9}));
  // Ctrl+click on a marked row unmarks it.
  Send("rowclick", "9", {{"ctrl", true}});
  EXPECT_EQ(c->Prop("grdItens", "nsel"), 1);
}

TEST_F(Grid, KeysReachTheFormWithTheRowTheyWereTypedOn) {
  Start(10);
  struct Visto {
    int key, rec;
    std::string field;
    // The comparison lets the expected and seen lists be checked as a whole, order included.
    bool operator==(const Visto&) const = default;
  };
  std::vector<Visto> seen;
  c->Run([&] {
    form->grdItens->OnKeyDown = [&](int key, bool, bool) {
      // The hook reads the dataset and not the event, so the grid must have moved to the row named
      // in "r" before calling it.
      seen.push_back({key, form->cds().RecNo(), form->grdItens->CurrentField()});
    };
  });
  Send("key", "113", {{"r", "4"}});
  Send("key", "46", {{"r", "6"}});
  Send("key", "65", {{"r", "7"}});  // a letter is no command
  // Backspace names the column it was typed in; an unknown column keeps the last one.
  Send("key", "8", {{"r", "3"}, {"f", "NOME"}});
  Send("key", "8", {{"r", "2"}, {"f", "NADA"}});
  // Five keys were sent and four are seen, as the letter never reaches the hook. The first two
  // name no column and report the first one; the unknown NADA leaves NOME from the key before.
  EXPECT_EQ(seen, (std::vector<Visto>{{kKeyF2, 4, "CODIGO"}, {kKeyDelete, 6, "CODIGO"}, {kKeyBackspace, 3, "NOME"},
                                      {kKeyBackspace, 2, "NOME"}}));
}

TEST_F(Grid, RowColoursAndTooltipsComeFromTheServerCallbacks) {
  Start(4);
  c->Run([&] {
    form->grdItens->OnRowColor = [](TClientDataSet& ds, int& bg, int&) {
      // The colour's lowest byte is red, so 255 becomes "#ff0000". Odd codes leave bg untouched,
      // and their rows carry no colour.
      if (ds.FieldByName("CODIGO").AsInteger() % 2 == 0) bg = 255;
    };
    form->grdItens->SetHintField("NOME");
  });
  // The hint shows that the rows were sent again after the callbacks were set.
  ASSERT_TRUE(c->WaitFor([&] { return Rows()[1].contains("hint"); }));
  auto rows = Rows();
  EXPECT_TRUE(rows[0]["bg"].is_null());
  EXPECT_EQ(rows[1]["bg"], "#ff0000");
  EXPECT_EQ(rows[1]["hint"].get<std::string>().rfind("Nome ", 0), 0u);
}

}  // namespace
}  // namespace orv::web

namespace orv::web {
namespace {

TEST_F(Grid, TheContextMenuOpensOnTheRowClickedAndRunsItsActions) {
  TActionList acoes;
  Start(5);
  TAction* excluir = nullptr;
  std::vector<int> runs;
  c->Run([&] {
    auto* menu = form->Add<PopupMenu>("pmnItens");
    excluir = &acoes.Add("actExcluir", "Excluir");
    excluir->OnExecute = [&](TAction&) { runs.push_back(form->cds().RecNo()); };
    menu->Add(*excluir);
    // The menu is added while the form is already in the browser, so the test waits for the grid's
    // "popup" property before it clicks.
    form->grdItens->SetContextMenu(menu);
  });
  ASSERT_TRUE(c->WaitFor([&] { return c->Prop("grdItens", "popup").is_string(); }));
  Send("contextmenu", "4", {{"x", "120"}, {"y", "80"}});
  bool shown = false;
  // Opening the menu is an operation sent once and not a lasting property, so it is looked for
  // among the received operations.
  for (const auto& op : c->Ops()) {
    shown = shown || (op["op"] == "popup" && op["id"] == c->Id("pmnItens") && op["x"] == 120 && op["y"] == 80);
  }
  EXPECT_TRUE(shown);
  EXPECT_EQ(c->Prop("grdItens", "cur"), 4);
  // The item is named by its position in the menu, and 0 is the first. The action then finds
  // record 4 current, because the right click moved there before the menu opened.
  c->Send(c->Id("pmnItens"), "item", "0");
  ASSERT_TRUE(c->WaitIdle());
  std::vector<int> seen;
  c->Run([&] { seen = runs; });
  EXPECT_EQ(seen, std::vector<int>{4});
}

TEST_F(Grid, TheUsersColumnMovesWidthsAndHiddenColumnsReachTheServer) {
  Start(5);
  int avisos = 0;
  c->Run([&] { form->grdItens->OnColumnsChange = [&] { ++avisos; }; });
  struct Caso {
    const char* ev;
    const char* campo;
    nlohmann::json params;
    std::vector<std::string> ordem;  // every column, hidden ones with "-"
    int largura_nome;
  };
  // The cases run in sequence on one grid, so each starts from the order, widths and visibility
  // the one before it left.
  const Caso casos[] = {
      {"colmove", "DESCRICAO", {{"before", "CODIGO"}}, {"DESCRICAO", "CODIGO", "NOME"}, 200},
      {"colmove", "DESCRICAO", {{"before", ""}}, {"CODIGO", "NOME", "DESCRICAO"}, 200},  // to the end
      {"colmove", "NAO_EXISTE", {{"before", "CODIGO"}}, {"CODIGO", "NOME", "DESCRICAO"}, 200},
      {"colwidth", "NOME", {{"w", "120"}}, {"CODIGO", "NOME", "DESCRICAO"}, 120},
      {"colwidth", "NOME", {{"w", "0"}}, {"CODIGO", "NOME", "DESCRICAO"}, 120},  // no width is no change
      {"colvisible", "NOME", {{"on", "false"}}, {"CODIGO", "-NOME", "DESCRICAO"}, 120},
      {"colvisible", "CODIGO", {{"on", "false"}}, {"-CODIGO", "-NOME", "DESCRICAO"}, 120},
      {"colvisible", "DESCRICAO", {{"on", "false"}}, {"-CODIGO", "-NOME", "DESCRICAO"}, 120},  // the last stays
      {"colvisible", "NOME", {{"on", "true"}}, {"-CODIGO", "NOME", "DESCRICAO"}, 120},
  };
  int esperados = 0;
  for (const Caso& k : casos) {
    std::vector<std::string> antes;
    c->Run([&] {
      for (const auto& col : form->grdItens->Columns()) antes.push_back((col.Visible ? "" : "-") + col.FieldName);
    });
    Send(k.ev, k.campo, k.params);
    std::vector<std::string> ordem;
    int largura = 0;
    c->Run([&] {
      for (const auto& col : form->grdItens->Columns()) ordem.push_back((col.Visible ? "" : "-") + col.FieldName);
      largura = form->grdItens->FindColumn("NOME")->Width;
    });
    EXPECT_EQ(ordem, k.ordem) << k.ev << " " << k.campo;
    EXPECT_EQ(largura, k.largura_nome) << k.ev << " " << k.campo;
    // The expected number of calls is worked out from what changed: a new order or visibility, or
    // a width other than 0. Six of the nine cases count; the unknown column, the zero width and
    // the last visible column do not.
    if (ordem != antes || (std::string(k.ev) == "colwidth" && std::string(k.params["w"]) != "0")) ++esperados;
  }
  int vistos = 0;
  c->Run([&] { vistos = avisos; });
  EXPECT_EQ(vistos, esperados) << "each change the user made is told once";
  // The browser draws the visible columns and offers the hidden ones in its chooser.
  auto cols = c->Prop("grdItens", "cols");
  ASSERT_EQ(cols.size(), 2u);
  EXPECT_EQ(cols[0]["f"], "NOME");
  EXPECT_EQ(cols[0]["w"], 120);
  // NOME was shown again by the last case, so CODIGO is the one left hidden.
  EXPECT_EQ(c->Prop("grdItens", "hid")[0]["f"], "CODIGO");
  // Cells are sent for the visible columns only, so each row has two.
  EXPECT_EQ(Rows()[0]["c"].size(), 2u);
}

TEST_F(Grid, ARightClickNamesTheColumnAndAHookMayTakeTheMenu) {
  Start(5);
  std::vector<std::string> vistos;
  c->Run([&] {
    auto* menu = form->Add<PopupMenu>("pmnItens");
    form->grdItens->SetContextMenu(menu);
    // With this hook set, the grid leaves opening the menu to it, even though a context menu is
    // assigned.
    form->grdItens->OnContextPopup = [&](int x, int y) {
      vistos.push_back(form->grdItens->CurrentField() + " " + std::to_string(x) + "," + std::to_string(y));
    };
  });
  std::string antes;
  c->Run([&] { antes = form->grdItens->CurrentField(); });
  EXPECT_EQ(antes, "CODIGO") << "the first visible column before any click";
  Send("contextmenu", "3", {{"x", "5"}, {"y", "6"}, {"f", "NOME"}});
  Send("rowclick", "2", {{"f", "DESCRICAO"}});
  // This click names no column, so the hook sees DESCRICAO, kept from the row click before it.
  Send("contextmenu", "2", {{"x", "7"}, {"y", "8"}});
  c->Run([&] {});
  EXPECT_EQ(vistos, (std::vector<std::string>{"NOME 5,6", "DESCRICAO 7,8"}));
  for (const auto& op : c->Ops()) EXPECT_NE(op["op"], "popup") << "the hook shows the menu when it wants";
}

TEST_F(Grid, AReportedHeightReachesTheResizeHookOncePerChange) {
  Start(100);
  std::vector<int> alturas;
  c->Run([&] {
    // ClientHeight already holds the new height when the hook runs.
    form->grdItens->OnResize = [&] { alturas.push_back(form->grdItens->ClientHeight()); };
    form->grdItens->RefreshRow();
  });
  ASSERT_TRUE(c->WaitFor([&] { return c->Prop("grdItens", "resize") == true; })) << "the browser is asked to report";
  // 400 is told once and its repeat is not, the next three are ignored, and 520 is told as a
  // change from 400.
  for (const char* altura : {"400", "400", "0", "-5", "x", "520"}) Send("resize", altura);
  std::vector<int> vistas;
  c->Run([&] { vistas = alturas; });
  EXPECT_EQ(vistas, (std::vector<int>{400, 520})) << "a repeated, hidden (0) or unreadable height tells nothing";
}

TEST_F(Grid, AnArrowHookRunsBeforeTheMoveAndMayKeepTheRecord) {
  Start(5);
  std::vector<int> teclas;
  bool mover = true;
  c->Run([&] {
    // The hook decides through its second argument: the grid moves to the next or previous record
    // only if it is left true.
    form->grdItens->OnArrowKey = [&](int tecla, bool& move) {
      teclas.push_back(tecla);
      move = mover;
    };
  });
  struct Passo {
    const char* tecla;
    bool mover;
    int registro;
  };
  // From record 3, Down moves to 4, Up is held there, Up then moves to 3, and the last Down is
  // held.
  const Passo passos[] = {{"40", true, 4}, {"38", false, 4}, {"38", true, 3}, {"40", false, 3}};
  Send("rowclick", "3");
  for (const Passo& p : passos) {
    int atual = 0;
    c->Run([&] {
      mover = p.mover;
      // The key event has to name the row it was typed on, so the current record is read first.
      // Naming another row would move the dataset before the arrow did.
      atual = form->cds().RecNo();
    });
    Send("key", p.tecla, {{"r", std::to_string(atual)}});
    c->Run([&] { atual = form->cds().RecNo(); });
    EXPECT_EQ(atual, p.registro) << p.tecla << (p.mover ? " moves" : " stays");
  }
  std::vector<int> vistas;
  c->Run([&] { vistas = teclas; });
  // The hook was called for the held keys as well as for those that moved.
  EXPECT_EQ(vistas, (std::vector<int>{40, 38, 38, 40}));
}

}  // namespace
}  // namespace orv::web

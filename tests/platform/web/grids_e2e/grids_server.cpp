// The server of the grid, dialog and action end-to-end tests.
#include <iterator>
#include <string>

#include "platform/data/dataset.h"
#include "platform/web/dialogs.h"
#include "platform/web/form.h"
#include "platform/web/grid.h"
#include "platform/web/menus.h"
#include "tests/support/e2e_server.h"

namespace orv::web {
namespace {

using orv::data::FieldType;
using orv::data::TClientDataSet;
using orv::data::TField;

// Kept in a private base listed ahead of Form so that the data sets and actions are built before
// the Form base and destroyed after it. The grids are handed plain pointers to these data sets,
// which as members of TfrmGrades would be gone before Form's destructor ran.
struct DadosGrades {
  TClientDataSet cdsGrande{"cdsGrande"};
  TClientDataSet cdsItens{"cdsItens"};
  TClientDataSet cdsLarga{"cdsLarga"};
  TActionList acoes;
};

class TfrmGrades : private DadosGrades, public Form {
 public:
  TfrmGrades() : Form("frmGrades") {
    SetCaption("Grades");
    cdsGrande.AddField("CODIGO", FieldType::Integer);
    cdsGrande.AddField("NOME", FieldType::String, 30);
    cdsGrande.CreateDataSet();
    for (int i = 1; i <= 100000; ++i) {
      // 7919 shares no factor with 100000, so the remainders of 1 to 100000 are all different and
      // the names are unique and out of code order: 1 gives "Paciente 107919" and 13 gives
      // "Paciente 102947". The added 100000 keeps six digits, so text order is also number order.
      // The largest product, 791,900,000, still fits an int.
      cdsGrande.AppendRecord({i, "Paciente " + std::to_string(100000 + (i * 7919) % 100000)});
    }
    cdsGrande.First();
    auto* grdGrande = Add<DBGrid>("grdGrande");
    grdGrande->AddColumn("CODIGO", "Código", 80).Sortable = true;
    grdGrande->AddColumn("NOME", "Nome", 240).Sortable = true;
    grdGrande->SetPageSize(25);
    grdGrande->SetHeight(300);
    grdGrande->SetDataSet(&cdsGrande);
    // lblResultado is set by the constructor's last statement; the handlers capture this and read
    // the pointer when they run, so none may run earlier.
    grdGrande->OnDblClick = [this] { lblResultado->SetCaption("Duplo clique: " + cdsGrande.FieldByName("CODIGO").AsString()); };

    cdsItens.AddField("CODIGO", FieldType::Integer);
    cdsItens.AddField("DESCRICAO", FieldType::String, 40);
    cdsItens.CreateDataSet();
    for (int i = 1; i <= 5; ++i) cdsItens.AppendRecord({i, "Item " + std::to_string(i)});
    cdsItens.First();
    // Typing 7 in CODIGO makes DESCRICAO "Item 7", which the user can't type because that column
    // is read-only. It is attached after the five rows are in, so filling them doesn't run it.
    cdsItens.FieldByName("CODIGO").OnChange = [](TField& f) {
      f.DataSet().FieldByName("DESCRICAO").SetAsString("Item " + f.AsString());
    };
    // Attached after the seed rows too, since a call during the filling would use lblResultado
    // before it is set.
    cdsItens.AfterPost = [this](TClientDataSet& ds) {
      lblResultado->SetCaption("Gravado: " + ds.FieldByName("CODIGO").AsString() + " " +
                               ds.FieldByName("DESCRICAO").AsString());
    };
    grdItens = Add<DBGrid>("grdItens");
    grdItens->AddColumn("CODIGO", "Cód. item", 80);
    grdItens->AddColumn("DESCRICAO", "Descrição", 240).ReadOnly = true;
    grdItens->SetReadOnly(false);
    grdItens->SetMultiSelect(true);
    grdItens->SetDataSet(&cdsItens);

    // Many columns without widths of their own, as the patient search lists them.
    static const char* const kTitulos[] = {"Matrícula", "Paciente", "Nascimento", "Sexo", "Mãe", "Pai", "CNS", "CPF",
                                           "RG", "Endereço", "Número", "Bairro", "Município", "CEP", "Telefone",
                                           "Celular", "Convênio", "Plano", "Carteira", "Unidade", "Situação",
                                           "Observação"};
    // The index ties the three loops together: field C0 holds "valor 0" under kTitulos[0], and so
    // on up to C21. A title added to the list gets its field, value and column with no other
    // change.
    for (size_t i = 0; i < std::size(kTitulos); ++i) cdsLarga.AddField("C" + std::to_string(i), FieldType::String, 20);
    cdsLarga.CreateDataSet();
    cdsLarga.Append();
    for (size_t i = 0; i < std::size(kTitulos); ++i) cdsLarga.Fields(i).SetAsString("valor " + std::to_string(i));
    cdsLarga.Post();
    auto* grdLarga = Add<DBGrid>("grdLarga");
    for (size_t i = 0; i < std::size(kTitulos); ++i) grdLarga->AddColumn("C" + std::to_string(i), kTitulos[i]);
    grdLarga->SetHeight(120);
    grdLarga->SetReadOnly(false);
    grdLarga->SetDataSet(&cdsLarga);

    TAction& marcados = acoes.Add("actMarcados", "Marcados");
    // GotoBookmark moves the cursor of cdsItens, which stays on the last row visited. With rows 1
    // and 3 marked the label shows "Marcados: 1,3" if they come in that order, and just "Marcados:
    // " with none.
    marcados.OnExecute = [this](TAction&) {
      std::string codigos;
      for (auto b : grdItens->SelectedRows()) {
        cdsItens.GotoBookmark(b);
        codigos += (codigos.empty() ? "" : ",") + cdsItens.FieldByName("CODIGO").AsString();
      }
      lblResultado->SetCaption("Marcados: " + codigos);
    };
    // Put on the toolbar like marcados though it is hidden; its text on the label would show that
    // it ran all the same. Both references are used again after more actions are added, so the
    // list must not move its actions.
    TAction& oculta = acoes.Add("actOculta", "Oculta");
    oculta.SetVisible(false);
    oculta.OnExecute = [this](TAction&) { lblResultado->SetCaption("Ação oculta executada"); };
    for (const char* nome : {"Contas", "Listagem"}) {
      // Builds actContas and actListagem, the names passed to Find below. The results are
      // dereferenced at once, so a name changed here must be changed there.
      acoes.Add(std::string("act") + nome, nome).OnExecute = [this](TAction& a) {
        lblResultado->SetCaption("Executou " + a.Caption());
      };
    }
    auto* mnuPrincipal = Add<MainMenu>("mnuPrincipal");
    // Add returns the new entry, so the chain nests: Contas lies under Faturamento, which lies
    // under Cadastros.
    mnuPrincipal->Items().Add("Cadastros").Add("Faturamento").Add(*acoes.Find("actContas"));
    mnuPrincipal->ItemsChanged();
    auto* trvAcesso = Add<TreeView>("trvAcesso");
    trvAcesso->SetFilterBox(true);
    trvAcesso->Items().Add("Atalhos").Add(*acoes.Find("actContas"));
    trvAcesso->ItemsChanged();
    auto* btnRelatorios = Add<MenuButton>("btnRelatorios", "Relatórios");
    btnRelatorios->Add(*acoes.Find("actListagem"));
    auto* tbrAcoes = Add<ToolBar>("tbrAcoes");
    tbrAcoes->Add(marcados);
    tbrAcoes->Add(oculta);

    auto* excluir = Add<Button>("btnExcluir", "Excluir");
    excluir->OnClick = [this] {
      // The answer comes back as the return value, so the label changes only after the dialog is
      // answered.
      int r = MessageDlg(GetSession(), "Confirma a exclusão?", 3, mbYesNo, 2);
      lblResultado->SetCaption("Resposta: " + std::to_string(r));
    };
    Add<Button>("btnNotificar", "Notificar")->OnClick = [] { humane::info("Campo \"Nome\" gravado"); };
    Add<Button>("btnMensagem", "Mensagem")->OnClick = [this] {
      MessageBox(GetSession(), "Linha 1\r\n<b>Linha 2</b>", 1);
    };
    Add<Edit>("edtNome")->SetFieldLabel("Nome do paciente");
    auto* mae = Add<Edit>("edtMae");
    mae->SetFieldLabel("Nome da mãe");
    mae->SetText("Maria");
    mae->AddCls("orv-select-focus");  // what SelecionaTextoAoFocar marks
    lblResultado = Add<Label>("lblResultado");
  }
  DBGrid* grdItens;
  Label* lblResultado;
};

}  // namespace
}  // namespace orv::web

int main() {
  // The factory makes a new form at each call, with data sets of its own, so what one session
  // edits does not show in another.
  return orv::test::ServeForTests(
      {}, [](orv::web::Session&, const orv::web::QueryParams&) { return std::make_unique<orv::web::TfrmGrades>(); });
}

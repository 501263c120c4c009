#include "reports/forms/f_proced_filtro.h"

#include "platform/base/text.h"
#include "platform/web/session.h"
#include "shell/u_mensagens.h"
#include "shell/u_sessao.h"

namespace orv {
namespace {

// The form keeps a reference to its Tipo, not a copy, so these rows must outlive it; at namespace
// scope they do.
const TfrmProced_Filtro::Tipo kFinanciamento = {"frmProced_Financiamento", ".: Tipo de Financiamento",
                                                "   .: Financiamento (Duplo clique ou [Enter] para selecionar)",
                                                "TP_FINANCIAMENTO"};
const TfrmProced_Filtro::Tipo kComplexidade = {"frmProced_Complexidade", ".: Complexidade",
                                               "   .: Complexidade (Duplo clique ou [Enter] para selecionar)",
                                               "COMPLEXIDADE"};
const TfrmProced_Filtro::Tipo kModalidadeProcedFiltro = {"frmProced_Modalidade", ".: Modalidade",
                                                         "   .: Modalidade (Duplo clique ou [Enter] para selecionar)",
                                                         "DE_MODALIDADE"};

// Only the listed table names reach the statement.
std::string TabelaFinanciamento(const std::string& tabela) {
  // The name is joined into the SQL text, so it is normalised and compared first: " proced_tabunif
  // " gives PROCED_TABUNIF, while "" or an unknown name falls back to CADPROCED.
  const std::string t = UpperAscii(Trim(tabela));
  return t == "PROCED_TABUNIF" ? t : "CADPROCED";
}

}  // namespace

TfrmProced_Filtro::TfrmProced_Filtro(const Tipo& tipo) : web::Form(tipo.nome), tipo_(tipo) {
  SetCaption(tipo.caption);
  SetBorderVisible(true);
  auto* painel = Add<web::Panel>("pnLista");
  painel->SetTitle(tipo.painel);
  cdsLista.AddField(tipo.coluna, data::FieldType::String, 250);
  cdsLista.AddField("FLG_OK", data::FieldType::String, 1);
  cdsLista.AddField("IMG_OK", data::FieldType::Integer, 0, data::FieldKind::Calculated);
  cdsLista.OnCalcFields = [](data::TClientDataSet& d) {
    // The 0 or 1 matches the order of the pictures in ImageUrls below: unticked first, ticked
    // second.
    d.FieldByName("IMG_OK").SetAsInteger(d.FieldByName("FLG_OK").AsString() == "S" ? 1 : 0);
  };
  dbgLista = painel->Add<web::DBGrid>("dbgLista");
  web::GridColumn& ok = dbgLista->AddColumn("IMG_OK", "...", 40);
  ok.Image = true;
  ok.ImageUrls = {"imgs/vantarel/desmarcado.svg", "imgs/vantarel/marcado.svg"};
  dbgLista->AddColumn(tipo.coluna, "Nome", 380);
  dbgLista->SetReadOnly(true);
  dbgLista->SetPaged(false);
  dbgLista->SetDataSet(&cdsLista);
  dbgLista->OnCellClick = [this](const web::GridColumn&) { dbgListaCellClick(); };
  auto* botoes = Add<web::Panel>("pnBotoes", web::Panel::Direction::kRow);
  botoes->Add<web::Button>("btnTodasUnidades", "Todos")->OnClick = [this] { btnTodasUnidadesClick(); };
  botoes->Add<web::Button>("btnNenhumaUnidade", "Nenhum")->OnClick = [this] { btnNenhumaUnidadeClick(); };
  botoes->Add<web::Button>("btnOK", "OK")->OnClick = [this] { btnOKClick(); };
  auto* cancelar = botoes->Add<web::Button>("btnCancelar", "Cancelar");
  cancelar->AddCls("orv-cancel");
  cancelar->OnClick = [this] { btnCancelarClick(); };
  OnShow = [this] { UniFormShow(); };
}

std::string TfrmProced_Filtro::Coluna() const { return Trim(TABELA) + "." + tipo_.coluna; }

void TfrmProced_Filtro::UniFormShow() {
  Valores.clear();
  FILTRAR.clear();
  const std::string coluna = tipo_.coluna;
  std::string sql;
  // The listed column picks the statement, and TAB_PROC counts for financing alone. LIKE '% %'
  // keeps values with a space in them, so nulls and one-word values do not appear.
  if (coluna == "TP_FINANCIAMENTO")
    sql = "SELECT DISTINCT TP_FINANCIAMENTO FROM " + TabelaFinanciamento(TAB_PROC) +
          " WHERE TP_FINANCIAMENTO LIKE '% %' ORDER BY 1";
  else if (coluna == "COMPLEXIDADE")
    sql = "SELECT DISTINCT COMPLEXIDADE FROM PROCED_TABUNIF WHERE COALESCE(TRIM(COMPLEXIDADE), '') <> '' ORDER BY 1";
  else
    sql = "SELECT DISTINCT DE_MODALIDADE FROM TU_MODALIDADE WHERE COALESCE(TRIM(DE_MODALIDADE), '') <> '' ORDER BY 1";
  // Read into a separate dataset because cdsLista also carries FLG_OK, which the query does not
  // return.
  data::TClientDataSet leitura("cdsLeitura");
  dm().AbreConsulta(leitura, sql);
  if (cdsLista.Active()) cdsLista.Close();
  cdsLista.CreateDataSet();
  cdsLista.DisableControls();
  for (leitura.First(); !leitura.Eof(); leitura.Next()) {
    cdsLista.Append();
    cdsLista.FieldByName(coluna).SetAsString(leitura.Fields(0).AsString());
    cdsLista.FieldByName("FLG_OK").SetAsString("S");
    cdsLista.Post();
  }
  cdsLista.First();
  cdsLista.EnableControls();
  dbgLista->SetFocus();
}

void TfrmProced_Filtro::dbgListaCellClick() {
  // A click toggles the row when it lands on the picture column; on the name it just selects the
  // row.
  if (!cdsLista.Active() || cdsLista.IsEmpty() || dbgLista->CurrentField() != "IMG_OK") return;
  cdsLista.Edit();
  cdsLista.FieldByName("FLG_OK").SetAsString(cdsLista.FieldByName("FLG_OK").AsString() == "S" ? "N" : "S");
  cdsLista.Post();
}

// Gives the whole list the same mark, "S" or "N", and leaves the cursor on the first row.
void TfrmProced_Filtro::Marca(const char* marca) {
  if (!cdsLista.Active()) return;
  cdsLista.DisableControls();
  for (cdsLista.First(); !cdsLista.Eof(); cdsLista.Next()) {
    cdsLista.Edit();
    cdsLista.FieldByName("FLG_OK").SetAsString(marca);
    cdsLista.Post();
  }
  cdsLista.First();
  cdsLista.EnableControls();
}

void TfrmProced_Filtro::btnOKClick() {
  Valores.clear();
  FILTRAR.clear();
  std::vector<std::string> escolhidos;
  bool todos = true;
  // The loop moves the cursor; the bookmark puts it back, which matters when the form stays open
  // after the message below.
  const data::TBookmark atual = cdsLista.GetBookmark();
  for (cdsLista.First(); !cdsLista.Eof(); cdsLista.Next()) {
    if (cdsLista.FieldByName("FLG_OK").AsString() == "S")
      escolhidos.push_back(cdsLista.FieldByName(tipo_.coluna).AsString());
    else
      todos = false;
  }
  cdsLista.GotoBookmark(atual);
  if (todos) {
    FILTRAR = "TODOS";
    SetModalResult(web::mrOk);
    return;
  }
  // No modal result is set, so the form stays open for another try.
  if (escolhidos.empty()) {
    MostraMensagem("Selecione pelo menos 1 item!", 2);
    return;
  }
  // Trimming touches the summary alone; Valores keeps the text as read, so it still equals the
  // column's stored value.
  for (const std::string& v : escolhidos) FILTRAR += (FILTRAR.empty() ? "" : ", ") + Trim(v);
  Valores = std::move(escolhidos);
  SetModalResult(web::mrOk);
}

void TfrmProced_Filtro::btnCancelarClick() {
  Valores.clear();
  FILTRAR.clear();
  SetModalResult(web::mrCancel);
}

TfrmProced_Financiamento::TfrmProced_Financiamento() : TfrmProced_Filtro(kFinanciamento) {}
TfrmProced_Complexidade::TfrmProced_Complexidade() : TfrmProced_Filtro(kComplexidade) {}
TfrmProced_Modalidade::TfrmProced_Modalidade() : TfrmProced_Filtro(kModalidadeProcedFiltro) {}

TfrmProced_Financiamento& frmProced_Financiamento() { return web::Session::Current().Single<TfrmProced_Financiamento>(); }
TfrmProced_Complexidade& frmProced_Complexidade() { return web::Session::Current().Single<TfrmProced_Complexidade>(); }
TfrmProced_Modalidade& frmProced_Modalidade() { return web::Session::Current().Single<TfrmProced_Modalidade>(); }

}  // namespace orv

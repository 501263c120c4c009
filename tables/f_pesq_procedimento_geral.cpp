/*
 * Searches procedures in the chosen price table, or the OPM items tied to a procedure when the
 * table is "OPM". Before a showing, AntesPreferencias refills the combos so that the stored
 * choices have entries to land on. AoMostrar then puts the caller's table over the restored one,
 * and cmbTabelaChange cuts the field list to what that table offers. The data set cdsLista serves
 * twice, first to read the table names and later to hold the results.
 */
#include "tables/f_pesq_procedimento_geral.h"

#include "model/u_classe_Procedimento.h"
#include "model/u_classe_Tabelas.h"
#include "platform/base/collate.h"
#include "platform/base/text.h"
#include "platform/web/session.h"
#include "shell/u_funcoes.h"
#include "shell/u_sessao.h"

namespace orv {
namespace {

// Pesquisa tests these by position: 0 description, 1 code, 2 ID. The cross code is appended after
// them, which gives it position 3, the value of kCampoCruzado.
const std::vector<std::string> kCampos = {"Descrição", "Código", "ID"};
constexpr int kCampoCruzado = 3;  // the AMB/TUSS cross code

// A match searched from position 0 backwards can only be at the start, so "AMB92" passes and
// "XAMB" does not.
bool TabelaAmb(const std::string& tabela) { return tabela.rfind("AMB", 0) == 0; }

// The fourth field of a table: the TUSS code of an AMB procedure, the AMB code of a TUSS one.
std::string CampoCruzado(const std::string& tabela) {
  if (TabelaAmb(tabela)) return "Cód.TUSS";
  if (tabela == "TUSS") return "Cód.AMB";
  return "";
}

}  // namespace

TfrmPesq_Procedimento_Geral& frmPesq_Procedimento_Geral() {
  return web::Session::Current().Single<TfrmPesq_Procedimento_Geral>();
}

TfrmPesq_Procedimento_Geral::TfrmPesq_Procedimento_Geral()
    : TfrmPesquisa({.nome = "frmPesq_Procedimento_Geral",
                    .caption = ".: Pesquisa Procedimento",
                    .tela = "PESQ_PROCEDIMENTO_GERAL",
                    .campos = kCampos,
                    .colunas = {{"CD_TABELA", "Tabela"},
                                {"CD_PROCED", "Código"},
                                {"DE_PROCED", "Descrição"},
                                {"VALOR", "Valor"},
                                {"ID_PROCED", "ID"}}}) {
  pnAdicional->SetTitle("Tabela");
  cmbTabela = pnAdicional->Add<web::ComboBox>("cmbTabela");
  cmbTabela->OnChange = [this] { cmbTabelaChange(); };
  cmbCampo->OnChange = [this] {
    edConteudo->SetText("");
    edConteudo->SetFocus();
  };
  SetShortcuts({"Alt+C", "Alt+T"});
  OnShortcut = [this](const std::string& tecla) { Atalho(tecla); };
}

std::vector<std::pair<std::string, web::ComboBox*>> TfrmPesq_Procedimento_Geral::Preferencias() {
  return {{"OPCAO", cmbOpcao}, {"FILTRO", cmbCampo}, {"TABELA", cmbTabela}};
}

void TfrmPesq_Procedimento_Geral::AntesPreferencias() {
  // Detaches the grid while the data set walks the tables; AoMostrar attaches it again.
  dbgLista->SetDataSet(nullptr);
  cmbTabela->ClearItems();
  Tdm& d = dm();
  d.cdsGet_Data.CommandText = TTabelas::Classe().Get_SQL(kSGBD, 0);
  d.cdsGet_Data.Params.clear();
  // The list keeps the last search's order, by a column the tables do not have.
  cdsLista.SetIndexFieldNames("");
  d.OpenSetDataTo(d.cdsGet_Data, cdsLista);
  for (cdsLista.First(); !cdsLista.Eof(); cdsLista.Next())
    cmbTabela->AddItem(cdsLista.FieldByName("CD_TABELA").AsString(), 0);
  cdsLista.Close();
  // Added by hand because Pesquisa handles this name through a join, not as a CD_TABELA value.
  cmbTabela->AddItem("OPM", 0);
  // Room for the fourth field while the stored one is restored; the chosen table decides whether it stays.
  std::vector<std::string> campos = kCampos;
  campos.push_back("Cód.TUSS");
  const int campo = cmbCampo->ItemIndex();
  cmbCampo->SetItems(campos);
  cmbCampo->SetItemIndex(campo);
}

void TfrmPesq_Procedimento_Geral::AoMostrar() {
  dbgLista->SetDataSet(&cdsLista);
  if (!vTabela.empty()) {
    const auto& itens = cmbTabela->Items();
    const auto it = std::find(itens.begin(), itens.end(), vTabela);
    // A table that is not in the combo leaves nothing selected, instead of the restored choice. An
    // empty vTabela never gets here and keeps that choice.
    cmbTabela->SetItemIndex(it == itens.end() ? -1 : static_cast<int>(it - itens.begin()));
  }
  // Must follow the selection above, since it reads the combo's text to build the field list.
  cmbTabelaChange();
  btnok->SetEnabled(false);
  pnRecNo->SetCaption("0/0");
  edConteudo->SetFocus();
  SetCaption(vOPM.empty() ? ".: Pesquisa Procedimento"
                          : ".: Pesquisa Procedimento - OPMs Compatíveis com Procedimento: " + vOPM);
}

void TfrmPesq_Procedimento_Geral::cmbTabelaChange() {
  std::vector<std::string> campos = kCampos;
  const std::string cruzado = CampoCruzado(cmbTabela->Text());
  if (!cruzado.empty()) campos.push_back(cruzado);
  const int anterior = cmbCampo->ItemIndex();
  cmbCampo->SetItems(campos);
  // The field is kept by position. Going from "TUSS" to an AMB table keeps 3 under its new label;
  // a table without a cross code has three entries, 3 < 3 fails and the field returns to 0, the
  // description.
  cmbCampo->SetItemIndex(anterior >= 0 && anterior < static_cast<int>(campos.size()) ? anterior : 0);
}

void TfrmPesq_Procedimento_Geral::Atalho(const std::string& tecla) {
  const int atual = cmbTabela->ItemIndex();
  const int itens = static_cast<int>(cmbTabela->Items().size());
  if (itens == 0) return;
  if (tecla == "Alt+C") {
    // Cycles among the first three tables only.
    if (atual < 0 || atual > 2) return;
    // From 2 the next is (2 + 1) % 3 = 0. With two tables the divisor is 2, which keeps the result
    // inside the list.
    cmbTabela->SetItemIndex((atual + 1) % std::min(3, itens));
  } else {
    // Alt+T steps through the whole list and wraps after the last. With nothing selected, -1 + 1
    // gives the first entry.
    cmbTabela->SetItemIndex(atual + 1 >= itens ? 0 : atual + 1);
  }
  cmbTabelaChange();
}

void TfrmPesq_Procedimento_Geral::Pesquisa() {
  const std::string tabela = cmbTabela->Text();
  const int campo = cmbCampo->ItemIndex();
  std::string sql = TProcedimento::Classe().Get_SQL(kSGBD, 7);
  std::vector<std::string> condicoes;
  std::vector<data::TParam> params;
  // Another modality, or none, leaves the table UNIFICADA unrestricted.
  if (tabela == "UNIFICADA" && (vModalidade == "A" || vModalidade == "H")) {
    sql += " LEFT JOIN PM PM ON PM.CD_PROCED = P.CD_PROCED ";
    condicoes.push_back(vModalidade == "A" ? "(PM.CD_MODALIDADE IN ('01','05'))"
                                           : "(PM.CD_MODALIDADE IN ('02','03','04'))");
  }
  if (tabela == "OPM") {
    // This join already picks the items, so "OPM" gets no CD_TABELA condition below.
    sql += " INNER JOIN POPM O ON O.CD_PROCED = :CD_OPM_DE AND O.CD_OPM = P.CD_PROCED ";
    params.push_back({"CD_OPM_DE", data::Variant(vOPM)});
  }
  const bool cruzado = campo == kCampoCruzado && !CampoCruzado(tabela).empty();
  // Joined even when no text is typed, so choosing this field limits the list to procedures with a
  // row in PROCED_AMB.
  if (cruzado) sql += " INNER JOIN PROCED_AMB P2 ON P2.ID_PROCED=P.ID_PROCED ";
  if (tabela != "OPM") {
    condicoes.push_back("(P.CD_TABELA = :CD_TABELA)");
    params.push_back({"CD_TABELA", data::Variant(tabela)});
  }
  const std::string texto = UpperCase(Trim(edConteudo->Text()));
  if (!texto.empty()) {
    if (campo == 2) {
      // A text that is no number matches no procedure: the null never equals an ID.
      condicoes.push_back("(P.ID_PROCED = :CONTEUDO)");
      const std::optional<int> id = TryStrToInt(texto);
      params.push_back({"CONTEUDO", id ? data::Variant(*id) : data::Variant::Null()});
    } else if (cruzado) {
      // The cross code must match in full, while description and code below are matched by
      // pattern.
      condicoes.push_back("(P2.COD_AMB_TUSS = :CONTEUDO)");
      params.push_back({"CONTEUDO", data::Variant(texto)});
    } else {
      condicoes.push_back(Semelhante(campo == 1 ? "P.CD_PROCED" : "P.DE_PROCED"));
      params.push_back({"CONTEUDO", data::Variant(Padrao(texto))});
    }
  }
  AbreLista(sql + Onde(condicoes), std::move(params), "CD_PROCED");
}

}  // namespace orv

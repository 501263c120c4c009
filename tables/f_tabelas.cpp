/*
 * Screen for keeping the register of procedure price tables, built on the search, edit and delete
 * flow of TfrmCadastro. The list dataset feeds the grid and the delete check, while the detail
 * controls are bound to the record dataset, dmOvlu().cdsTab. Each table carries a TISS code,
 * chosen from a combo that is filled from TISS_TABELA, and one button rewrites that reference
 * table from a list built into the code. Another button merges two price tables: it moves the
 * references in PROCEDIMENTO and CONVENIOS to the one that stays, then deletes the other. System
 * tables are refused both for deletion and as the table a merge removes.
 */
#include "tables/f_tabelas.h"

#include "billing/u_dm_listas.h"
#include "billing/u_dm_ovlu.h"
#include "model/u_classe_Tabelas.h"
#include "model/u_classe_Tiss_tabela.h"
#include "platform/base/charset.h"
#include "platform/web/data_field.h"
#include "platform/web/session.h"
#include "shell/u_mensagens.h"
#include "shell/u_sessao.h"
#include "tables/u_lista_impressa.h"
#include "tables/u_unificacao.h"

namespace orv {
namespace {

// Shared by the delete button and the merge, since a merge also deletes a table.
const char* const kTabelaDoSistema = "Não é possível excluir esta Tabela!!";

const char* const kInstrucoesTabelas =
    "Para realizar a unificação de tabelas, você precisa escolher duas tabelas!\r\r\rSiga os seguintes passos para "
    "realizar a operação: \r\r1) Clique sobre a tabela que será excluído do sistema. \r\r2) Segure a Tecla CTRL "
    "apertada e clique sobre a tabela que substituirá a tabela excluída.\r\r3) Clique no botão Unificar.";

// The insurers' columns that name a price table move with the procedures.
const char* const kColunasConvenio[] = {"CD_TAB_PROF", "CD_TAB_HOSP", "CD_TAB_SADT", "CD_TAB_GAS", "CD_TAB_TAXA",
                                        "CD_TAB_DIA",  "CD_TAB_ALUG", "CD_TAB_MED",  "CD_TAB_MAT"};

}  // namespace

// Built once, on the first call, and returned by reference, so callers must not expect a fresh
// copy. The codes are strings because the leading zero is part of the key: "01" must not become
// "1".
const std::vector<std::pair<std::string, std::string>>& CodigosTabelaTiss() {
  static const std::vector<std::pair<std::string, std::string>> codigos = {
      {"01", "Lista de Procedimentos Medicos AMB 90 (Inativo)"},
      {"02", "Lista de Procedimentos Medicos AMB 92 (Inativo)"},
      {"03", "Lista de Procedimentos Medicos AMB 96 (Inativo)"},
      {"04", "Lista de Procedimentos Medicos AMB 99 (Inativo)"},
      {"05", "Tabela Brasindice"},
      {"06", "Classificacao Brasileira Hierarquizada de Procedimentos Medicos (Inativo)"},
      {"07", "Tabela CIEFAS-93 (Inativo)"},
      {"08", "Tabela CIEFAS-2000 (Inativo)"},
      {"09", "Rol de Procedimentos ANS"},
      {"10", "Tabela de Procedimentos Ambulatoriais SUS (Inativo)"},
      {"11", "Tabela de Procedimentos Hospitalares SUS (Inativo)"},
      {"12", "Tabela SIMPRO"},
      {"13", "Tabela TUNEP"},
      {"14", "Tabela VRPO"},
      {"15", "Tabela de Intercambio Sistema Uniodonto (Inativo)"},
      {"16", "TUSS – Procedimentos Medicos"},
      {"17", "TUSS – Procedimentos Odontologicos"},
      {"18", "TUSS – Taxas hospitalares"},
      {"19", "TUSS – Materiais e Orteses, Próteses e Materiais Especiais (OPME)"},
      {"20", "TUSS - Medicamentos"},
      {"21", "TUSS – Outras Areas da Saude"},
      {"22", "TUSS - Procedimentos e Eventos em Saude"},
      {"89", "Tabela Propria Procedimentos Nao Medicos"},
      {"90", "Tabela Propria Pacote Odontológico"},
      {"91", "Tabela provisoria TUSS"},
      {"92", "Tabela provisoria TUSS - Procedimentos Odontologicos"},
      {"93", "Tabela Provisoria TUSS – Procedimentos Medicos"},
      {"94", "Tabela Propria Procedimentos (Inativo)"},
      {"95", "Tabela Propria Materiais"},
      {"96", "Tabela Propria Medicamentos"},
      {"98", "Tabela Propria de Pacotes"},
  };
  return codigos;
}

// The cut comes before the asterisk, so the result is at most 65 characters, and short texts get
// the asterisk too: "Tabela SIMPRO" becomes "Tabela SIMPRO*". The text of code 06 is cut after
// "Medicos ", loses its "(Inativo)" and ends in "Medicos *".
std::string DescricaoTabelaTiss(const std::string& descricao) { return Utf8Left(descricao, 64) + "*"; }

TfrmTabelas& frmTabelas() { return web::Session::Current().Single<TfrmTabelas>(); }

TfrmTabelas::TfrmTabelas()
    : TfrmCadastro({.nome = "frmTabelas",
                    .caption = ".: Tabelas de Procedimentos",
                    .direito = "F_Tabelas",
                    .classe = &TTabelas::Classe(),
                    .chave = "CD_TABELA",
                    .descricao = "DE_TABELA",
                    .titulo_detalhes = "Detalhes da Tabela de Procedimento",
                    .colunas = {{"CD_TABELA", "Código"}, {"DE_TABELA", "Descrição"}, {"CD_TISS_TABELA", "TISS"}}},
                   dmOvlu().cdsTab) {
  btnUnificar = btnImprimir->Parent()->Add<web::Button>("btnUnificar", "Unificar");
  edNome = EditPesquisa("edNome", "Descrição:", true);
  // The merge needs two rows marked at once.
  dbgLista->SetMultiSelect(true);

  data::TClientDataSet& cds = Registro();
  dbeCD_TABELA = pnDetalhes->Add<web::DBEdit>("dbeCD_TABELA");
  dbeCD_TABELA->SetFieldLabel("Código");
  dbeCD_TABELA->SetMaxLength(10);
  dbeCD_TABELA->AddCls("orv-upper");
  dbeCD_TABELA->SetField(web::DataField(cds, "CD_TABELA"));
  dbeDE_TABELA = pnDetalhes->Add<web::DBEdit>("dbeDE_TABELA");
  dbeDE_TABELA->SetFieldLabel("Descrição");
  dbeDE_TABELA->SetMaxLength(40);
  dbeDE_TABELA->AddCls("orv-upper");
  dbeDE_TABELA->SetField(web::DataField(cds, "DE_TABELA"));
  auto* pnTiss = pnDetalhes->Add<web::Panel>("pnTiss", web::Panel::Direction::kRow);
  pnTiss->SetTitle("Código da Tabela no Padrão TISS");
  dbeCD_TISS_TABELA = pnTiss->Add<web::DBEdit>("dbeCD_TISS_TABELA");
  dbeCD_TISS_TABELA->SetTag(1);
  dbeCD_TISS_TABELA->SetReadOnly(true);
  dbeCD_TISS_TABELA->SetField(web::DataField(cds, "CD_TISS_TABELA"));
  // Bound to the same field as the read-only edit beside it: the user picks a description here and
  // the edit shows the code that is stored.
  dblCD_TISS_TABELA = pnTiss->Add<web::TUniVantarelDBComboBox>("dblCD_TISS_TABELA");
  dblCD_TISS_TABELA->SetField(web::DataField(cds, "CD_TISS_TABELA"));
  btnBusca_Atualiza = pnTiss->Add<web::Button>("btnBusca_Atualiza", "");
  btnBusca_Atualiza->SetImageIndex(0);

  btnBusca_Atualiza->OnClick = [this] { btnBusca_AtualizaClick(); };
  btnUnificar->OnClick = [this] { btnUnificarClick(); };
  btnExcluir->OnClick = [this] {
    // The order of the tests matters: FLG_SYSTEM is read only once the list is known to be open
    // and to have a current row. With no row, the click goes on to the inherited handler.
    if (cdsLista.Active() && !cdsLista.IsEmpty() && cdsLista.FieldByName("FLG_SYSTEM").AsString() == "T") {
      MostraMensagem(kTabelaDoSistema, 2);
      return;
    }
    btnExcluirClick();
  };
}

// Fills the TISS combo from TISS_TABELA. Texts and values are parallel lists, so both must be
// pushed for every row: entry i of one belongs to entry i of the other.
void TfrmTabelas::CarregaTabTiss() {
  Tdm& d = dm();
  data::TClientDataSet& tiss = dmLista().Lista("cdsTabTiss");
  d.AbreConsulta(tiss, TTiss_tabela::Classe().Get_SQL(kSGBD, 0));
  std::vector<std::string> textos, valores;
  // Keeps controls bound to this dataset from following the cursor through the loop. The cursor
  // goes back to the first row before they are enabled again.
  tiss.DisableControls();
  for (tiss.First(); !tiss.Eof(); tiss.Next()) {
    textos.push_back(tiss.FieldByName("DE_TISS_TABELA").AsString());
    valores.push_back(tiss.FieldByName("CD_TISS_TABELA").AsString());
  }
  tiss.First();
  tiss.EnableControls();
  dblCD_TISS_TABELA->SetItems(textos);
  dblCD_TISS_TABELA->SetValues(valores);
}

void TfrmTabelas::MontaPesquisa(std::string& sql, std::vector<data::TParam>& params) {
  PesquisaDescricao(sql, params, *edNome, 5, "DE_TABELA");
}

// Only the code is checked here; an empty description does not stop the save at this point.
bool TfrmTabelas::ValidaGravacao() { return Obrigatorio("CD_TABELA", "O código é obrigatório!", dbeCD_TABELA); }

std::string TfrmTabelas::PerguntaExclusao() {
  return "Deseja excluir a tabela " + Registro().FieldByName("DE_TABELA").AsString() + " ?";
}

bool TfrmTabelas::Imprime() {
  ImprimeLista(cdsLista, "Tabelas", "tabelas.json");
  return true;
}

void TfrmTabelas::btnBusca_AtualizaClick() {
  std::vector<ComandoSQL> comandos;
  // MATCHING on the code makes the button repeatable: an existing code gets its description
  // overwritten, a missing one is inserted, and rows whose codes are not in the built-in list stay
  // as they are.
  for (const auto& [codigo, texto] : CodigosTabelaTiss())
    comandos.push_back({"UPDATE OR INSERT INTO TISS_TABELA (CD_TISS_TABELA, DE_TISS_TABELA) "
                        "VALUES (:CD_TISS_TABELA, :DE_TISS_TABELA) MATCHING (CD_TISS_TABELA)",
                        {{"CD_TISS_TABELA", data::Variant(codigo)},
                         {"DE_TISS_TABELA", data::Variant(DescricaoTabelaTiss(texto))}}});
  // On failure it leaves before the success message, and the combo keeps its present items.
  if (!ExecutaEmTransacao(comandos)) return;
  MostraMensagem("Tabelas atualizadas com sucesso!", 2);
  CarregaTabTiss();
}

// Asks the database by code, unlike the delete button, which reads the flag from the current list
// row. A merge works on marked rows, and the one to be removed need not be the current one.
bool TfrmTabelas::TabelaDoSistema(const std::string& codigo) {
  Tdm& d = dm();
  return d.ExisteLinha(d.cdsGet_Values, TTabelas::Classe().Get_SQL(kSGBD, 3) + " AND CD_TABELA = :CD_TABELA",
                       {{"CD_TABELA", data::Variant(codigo)}});
}

// Nothing is written until two rows are marked, the removed one is not a system table and the user
// has answered yes. Any other outcome returns early and leaves the data and the selection alone.
void TfrmTabelas::btnUnificarClick() {
  std::optional<ParUnificacao> par = LinhasMarcadas(*dbgLista, "CD_TABELA", "DE_TABELA");
  if (!par) {
    MostraMensagem(kInstrucoesTabelas, 2);
    return;
  }
  // Only the table to be removed is tested, so a system table can still be the one that stays.
  if (TabelaDoSistema(par->removida.codigo)) {
    MostraMensagem(kTabelaDoSistema, 2);
    return;
  }
  const std::string contagem = "SELECT COUNT(ID_PROCED) FROM PROCEDIMENTO WHERE CD_TABELA = :CODIGO";
  // The reference counts go only into the descriptions, to be shown in the question. The codes
  // stay untouched because the statements below are bound to them.
  par->removida.descricao += Referencias(contagem, par->removida.codigo);
  par->mantida.descricao += Referencias(contagem, par->mantida.codigo);
  if (MostraPergunta(PerguntaUnificacao("tabela", *par), 3, 3, false) != web::mrYes) return;

  std::vector<std::string> comandos = {"UPDATE PROCEDIMENTO SET CD_TABELA = :MANTIDA WHERE CD_TABELA = :REMOVIDA"};
  // One statement per column, because an insurer may name different tables in each. If CD_TAB_MED
  // holds the removed code and CD_TAB_MAT another, only CD_TAB_MED changes. With the nine columns,
  // the merge comes to eleven statements.
  for (const char* coluna : kColunasConvenio)
    comandos.push_back(std::string("UPDATE CONVENIOS SET ") + coluna + " = :MANTIDA WHERE " + coluna + " = :REMOVIDA");
  // Must stay last: by then the procedures and insurers point to the kept table, so the deleted
  // code is not left behind in them.
  comandos.push_back("DELETE FROM TABELAS WHERE CD_TABELA = :REMOVIDA");
  if (!ExecutaUnificacao(comandos, *par)) return;
  MostraMensagem("Unificação realizada com sucesso!", 2);
  // One of the marked rows no longer exists, so the selection is dropped before the list is
  // searched again.
  dbgLista->ClearSelection();
  Pesquisa(cdsLista.RecNo());
}

}  // namespace orv

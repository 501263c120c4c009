/*
 * Maintains the medical specialties and merges duplicates. The constructor hands the register base
 * class its dataset, columns and key, then binds the detail edits to that record; the overrides
 * supply the search, validation, delete question and printing. Merging works on two rows marked in
 * the list: their codes feed a fixed series of SQL commands that moves references from the removed
 * specialty to the kept one and then deletes the removed one.
 */
#include "tables/f_especialidades.h"

#include "billing/u_dm_ovlu.h"
#include "model/u_classe_especialidades.h"
#include "platform/web/data_field.h"
#include "platform/web/session.h"
#include "shell/u_mensagens.h"
#include "shell/u_pesquisa.h"
#include "tables/u_lista_impressa.h"
#include "tables/u_unificacao.h"

namespace orv {
namespace {

const char* const kInstrucoesEspecialidades =
    "Para realizar a unificação de especialidades, você precisa escolher duas especialidades!\r\r\rSiga os seguintes "
    "passos para realizar a operação: \r\r1) Clique sobre a especialidade que será excluída do sistema. \r\r2) Segure "
    "a Tecla CTRL apertada e clique sobre a especialidade que substituirá a excluída.\r\r3) Clique no botão Unificar.";

// The outer parentheses around the OR group make the active test apply to every prefix. An active
// 225125 passes through '22%' and 322205 through '322%', while 411010 matches none and is left
// out.
const char* const kFiltroCbo =
    "(FLG_ATIVO <> 'F') AND ((CD_CBO LIKE '22%') OR (CD_CBO LIKE '322%') OR (CD_CBO LIKE '3522%')OR (CD_CBO LIKE "
    "'515%'))";

}  // namespace

// Order matters: references move first and the ESPECIALIDADES row goes last. In the two link
// tables, the UPDATE skips rows whose counterpart already exists under the kept code, and the
// DELETE after it clears those leftovers; run the other way round, it would drop links not yet
// moved. A new table that stores a specialty code needs its command before the final DELETE.
const std::vector<std::string>& ComandosUnificacaoEspecialidade() {
  static const std::vector<std::string> comandos = {
      "UPDATE FICHAATENDIMENTO SET CD_ESPEC = :MANTIDA WHERE CD_ESPEC = :REMOVIDA",
      "UPDATE SADT SET CD_ESPEC = :MANTIDA WHERE CD_ESPEC = :REMOVIDA",
      "UPDATE PRODUCAO SET CD_ESPEC = :MANTIDA WHERE CD_ESPEC = :REMOVIDA",
      "UPDATE AUTO_CUSTO SET CD_ESPEC = :MANTIDA WHERE CD_ESPEC = :REMOVIDA",
      "UPDATE CADMEDICO SET CARGO = :MANTIDA WHERE CARGO = :REMOVIDA",
      "UPDATE EXAMES SET CD_ESPEC = :MANTIDA WHERE CD_ESPEC = :REMOVIDA",
      // A professional who has both specialties in a unit keeps the row of the surviving one.
      "UPDATE UNIDADE_PROF_ESPEC A SET CD_ESPEC = :MANTIDA WHERE CD_ESPEC = :REMOVIDA AND NOT EXISTS (SELECT * FROM "
      "UNIDADE_PROF_ESPEC WHERE CD_ESPEC = :MANTIDA AND CD_UNIDADE = A.CD_UNIDADE AND CD_MEDICO = A.CD_MEDICO)",
      "DELETE FROM UNIDADE_PROF_ESPEC WHERE CD_ESPEC = :REMOVIDA",
      "UPDATE MEDICO_PROCED A SET CD_ESPEC = :MANTIDA WHERE CD_ESPEC = :REMOVIDA AND NOT EXISTS (SELECT * FROM "
      "MEDICO_PROCED WHERE CD_ESPEC = :MANTIDA AND CD_UNIDADE = A.CD_UNIDADE AND CD_MEDICO = A.CD_MEDICO AND "
      "CD_PROCED = A.CD_PROCED)",
      "DELETE FROM MEDICO_PROCED WHERE CD_ESPEC = :REMOVIDA",
      "DELETE FROM ESPECIALIDADES WHERE CD_ESPEC = :REMOVIDA",
  };
  return comandos;
}

TfrmEspecialidades& frmEspecialidades() { return web::Session::Current().Single<TfrmEspecialidades>(); }

TfrmEspecialidades::TfrmEspecialidades()
    : TfrmCadastro({.nome = "frmEspecialidades",
                    .caption = ".: Cadastro de Especialidades",
                    .direito = "F_Especialidades",
                    .classe = &TEspecialidades::Classe(),
                    .chave = "CD_ESPEC",
                    .descricao = "ESPECIFICACAO",
                    .titulo_detalhes = "Detalhes da Especialidades",
                    .colunas = {{"CD_ESPEC", "Código"},
                                {"ESPECIFICACAO", "Especialidade"},
                                {"CD_CBO", "CBO"},
                                {"DE_CBO", "Descrição"}},
                    .ordena_pela_chave = false},
                   dmOvlu().cdsEspec) {
  btnUnificar = btnImprimir->Parent()->Add<web::Button>("btnUnificar", "Unificar");
  edNome = EditPesquisa("edNome", "Descrição:", true);
  // Leaving the edit clears it: only Enter searches by the name.
  edNome->OnExit = [this] { edNome->SetText(""); };
  // Merging needs two rows marked at once.
  dbgLista->SetMultiSelect(true);

  data::TClientDataSet& cds = Registro();
  // Builds an edit named after its field and bound to the record, so "CD_CBO" gives "dbeCD_CBO".
  // An empty label is skipped because the CBO panel's title already serves both edits.
  auto campo = [&](web::Container* pai, const std::string& nome, const std::string& rotulo, int tamanho) {
    auto* ed = pai->Add<web::DBEdit>("dbe" + nome);
    if (!rotulo.empty()) ed->SetFieldLabel(rotulo);
    ed->SetMaxLength(tamanho);
    ed->AddCls("orv-upper");
    ed->SetField(web::DataField(cds, nome));
    return ed;
  };
  dbeCD_ESPEC = campo(pnDetalhes, "CD_ESPEC", "Código", 3);
  dbeESPECIFICACAO = campo(pnDetalhes, "ESPECIFICACAO", "Especialidade", 40);
  auto* pnCbo = pnDetalhes->Add<web::Panel>("pnCbo", web::Panel::Direction::kRow);
  pnCbo->SetTitle("CBO");
  dbeCD_CBO = campo(pnCbo, "CD_CBO", "", 6);
  dbeDE_CBO = campo(pnCbo, "DE_CBO", "", 150);
  dbeDE_CBO->SetTag(1);
  dbeDE_CBO->SetReadOnly(true);
  btnBusca_CBO = pnCbo->Add<web::Button>("btnBusca_CBO", "");
  btnBusca_CBO->SetImageIndex(0);

  btnBusca_CBO->OnClick = [this] { btnBusca_CBOClick(); };
  btnUnificar->OnClick = [this] { btnUnificarClick(); };
  OnClose = [this](web::CloseAction&) { Registro().Close(); };
}

void TfrmEspecialidades::MontaPesquisa(std::string& sql, std::vector<data::TParam>& params) {
  PesquisaDescricao(sql, params, *edNome, 4, "ESPECIFICACAO");
}

// Only the description is required here; this check lets a blank code or CBO through.
bool TfrmEspecialidades::ValidaGravacao() {
  return Obrigatorio("ESPECIFICACAO", "A especificação da especialidade é obrigatória!", dbeESPECIFICACAO);
}

std::string TfrmEspecialidades::PerguntaExclusao() {
  return "Deseja excluir a especialidade " + Registro().FieldByName("ESPECIFICACAO").AsString() + " ?";
}

bool TfrmEspecialidades::Imprime() {
  ImprimeLista(cdsLista, "Especialidades", "especialidades.json");
  return true;
}

void TfrmEspecialidades::btnBusca_CBOClick() {
  dbeCD_CBO->SetFocus();
  PesquisaCampoFiltro("CBO", "TU_CBO", "CD_CBO", "DE_CBO", kFiltroCbo, Registro().FieldByName("CD_CBO"));
}

// Nothing is changed until two rows are marked and the user answers yes; a failed merge returns
// early and keeps the marks.
void TfrmEspecialidades::btnUnificarClick() {
  std::optional<ParUnificacao> par = LinhasMarcadas(*dbgLista, "CD_ESPEC", "ESPECIFICACAO");
  if (!par) {
    MostraMensagem(kInstrucoesEspecialidades, 2);
    return;
  }
  // Counts attendance records only, so a zero here does not mean that the other merged tables are
  // free of the code.
  const std::string contagem = "SELECT COUNT(NFICHA) FROM FICHAATENDIMENTO WHERE CD_ESPEC = :CODIGO";
  // The counts are appended to the descriptions before the question is built from the pair; the
  // codes used by the commands stay untouched.
  par->removida.descricao += Referencias(contagem, par->removida.codigo);
  par->mantida.descricao += Referencias(contagem, par->mantida.codigo);
  if (MostraPergunta(PerguntaUnificacao("especialidade", *par), 3, 3, false) != web::mrYes) return;
  if (!ExecutaUnificacao(ComandosUnificacaoEspecialidade(), *par)) return;
  MostraMensagem("Unificação realizada com sucesso!", 2);
  // The marks still include the row just deleted, so they are cleared before the list is searched
  // again from the current record number.
  dbgLista->ClearSelection();
  Pesquisa(cdsLista.RecNo());
}

}  // namespace orv

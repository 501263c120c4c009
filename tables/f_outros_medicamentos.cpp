/*
 * Keeps the register of medicines outside the stock catalogue on top of the generic register form,
 * and can merge two of them into one. Unit and application type are codes with a description
 * beside them; leaving the code field validates it, and the search buttons run that same
 * validation after a choice. A merge takes two marked rows, asks for confirmation showing how
 * often each is prescribed, runs the statements of ComandosUnificacaoMedicamento and searches
 * again.
 */
#include "tables/f_outros_medicamentos.h"

#include "model/u_classe_cadest_outros.h"
#include "platform/web/data_field.h"
#include "platform/web/session.h"
#include "shell/u_configura_form.h"
#include "shell/u_mensagens.h"
#include "shell/u_pesquisa.h"
#include "shell/u_sessao.h"
#include "tables/u_lista_impressa.h"
#include "tables/u_unificacao.h"

namespace orv {
namespace {

const char* const kInstrucoesOutrosMedicamentos =
    "Para realizar a unificação de medicamentos, você precisa escolher dois medicamentos!\r\r\rSiga os seguintes "
    "passos para realizar a operação: \r\r1) Clique sobre o medicamento que será excluído do sistema. \r\r2) Segure "
    "a Tecla CTRL apertada e clique sobre o medicamento que substituirá o medicamento excluído.\r\r3) Clique no "
    "botão Unificar.";

}  // namespace

// The order matters. References move to the kept medicine first, and the removed medicine's own
// row goes last, when these tables no longer point to it. In CADSOCIAL_CONTINUO the delete has to
// precede the update, or a patient with both medicines would end up with two rows for the kept
// one. Merging 9 into 5, a patient with both loses the row of 9, and a patient with only 9 gets 5
// as medicine and as item number.
const std::vector<std::string>& ComandosUnificacaoMedicamento() {
  static const std::vector<std::string> comandos = {
      "UPDATE RECEITA_ITEM SET CD_MEDICAMENTO = :MANTIDA WHERE CD_MEDICAMENTO = :REMOVIDA",
      // A patient who has both keeps the kept medicine's row; the others name it, with its item number
      // (the product's digits, of which a medicine row has none, followed by the medicine's code).
      "DELETE FROM CADSOCIAL_CONTINUO C WHERE C.CD_MEDICAMENTO = :REMOVIDA AND EXISTS (SELECT 1 FROM "
      "CADSOCIAL_CONTINUO K WHERE K.NMATRICULA = C.NMATRICULA AND K.CD_MEDICAMENTO = :MANTIDA)",
      "UPDATE CADSOCIAL_CONTINUO SET CD_MEDICAMENTO = :MANTIDA, CD_ITEM = CAST(:MANTIDA AS INTEGER) "
      "WHERE CD_MEDICAMENTO = :REMOVIDA",
      "DELETE FROM CADEST_OUTROS WHERE CD_MEDICAMENTO = :REMOVIDA",
  };
  return comandos;
}

TfrmOutros_Medicamentos& frmOutros_Medicamentos() {
  return web::Session::Current().Single<TfrmOutros_Medicamentos>();
}

TfrmOutros_Medicamentos::TfrmOutros_Medicamentos()
    : TfrmCadastro({.nome = "frmOutros_Medicamentos",
                    .caption = ".: Cadastro de Outros Medicamentos",
                    .direito = "Cad_Outros_Medicamentos",
                    .classe = &TCadest_outros::Classe(),
                    .chave = "CD_MEDICAMENTO",
                    .descricao = "DISC1",
                    .titulo_detalhes = "Dados do Medicamento (Receita)",
                    .colunas = {{"CD_MEDICAMENTO", "Código"},
                                {"DISC1", "Nome"},
                                {"UNID1", "Unidade"},
                                {"DE_APLICACAO", "Aplicação"}},
                    .ordena_pela_chave = false,
                    .fecha_ao_cancelar = true,
                    .inativo = ""},
                   dm().cdsOutMed) {
  btnUnificar = btnImprimir->Parent()->Add<web::Button>("btnUnificar", "Unificar");
  edNome = EditPesquisa("edNome", "Descrição:", true);
  // The merge needs two rows marked at once.
  dbgLista->SetMultiSelect(true);
  dbgLista->OnRowColor = nullptr;

  data::TClientDataSet& cds = Registro();
  // Creates a field bound to the record column of the same name. An empty label or a length of 0
  // means that property is not set.
  auto campo = [&](web::Container* pai, const std::string& nome, const std::string& rotulo, int tamanho) {
    auto* ed = pai->Add<web::DBEdit>("dbe" + nome);
    if (!rotulo.empty()) ed->SetFieldLabel(rotulo);
    if (tamanho) ed->SetMaxLength(tamanho);
    ed->SetField(web::DataField(cds, nome));
    return ed;
  };
  // Makes a field display only: it shows the description that belongs to the code beside it, so
  // the user cannot type one that disagrees with the code.
  auto descricao = [](web::DBEdit* ed) {
    ed->SetTag(1);
    ed->SetReadOnly(true);
  };
  dbeDISC1 = campo(pnDetalhes, "DISC1", "Medicamento", 200);
  dbeDISC1->AddCls("orv-upper");
  auto* pnUnidade = pnDetalhes->Add<web::Panel>("pnUnidade", web::Panel::Direction::kRow);
  dbeUNID1 = campo(pnUnidade, "UNID1", "Unidade", 5);
  dbeUNID1->AddCls("orv-upper");
  dbeUNIDADE = campo(pnUnidade, "UNIDADE", "", 0);
  descricao(dbeUNIDADE);
  btnBusca_Unidade = pnUnidade->Add<web::Button>("btnBusca_Unidade", "");
  btnBusca_Unidade->SetImageIndex(0);
  auto* pnAplicacao = pnDetalhes->Add<web::Panel>("pnAplicacao", web::Panel::Direction::kRow);
  dbeCD_APLICACAO = campo(pnAplicacao, "CD_APLICACAO", "Tipo de Aplicação", 0);
  dbeDE_APLICACAO = campo(pnAplicacao, "DE_APLICACAO", "", 0);
  descricao(dbeDE_APLICACAO);
  btnBusca_Aplicacao = pnAplicacao->Add<web::Button>("btnBusca_Aplicacao", "");
  btnBusca_Aplicacao->SetImageIndex(0);
  dbxFLG_ATIVO = pnDetalhes->Add<web::DBCheckBox>("dbxFLG_ATIVO");
  dbxFLG_ATIVO->SetValues("S", "N");
  dbxFLG_ATIVO->SetField(web::DataField(cds, "FLG_ATIVO"));

  // Checks the typed unit against its table when the field is left. The search button calls this
  // same handler, so a change here affects both ways of entry.
  dbeUNID1->OnExit = [this] {
    ValidaCampoTabela("UNIDADE", "UNID1", "UNIDADE", "UNIDADE", "Unidade não encontrada!", "S",
                      &Registro().FieldByName("UNID1"), "N");
  };
  dbeCD_APLICACAO->OnExit = [this] {
    ValidaCampoTabela("APLICACAO_MEDICACAO", "CD_APLICACAO", "DE_APLICACAO", "DE_APLICACAO",
                      "Tipo de Aplicação não encontrada!", "I", &Registro().FieldByName("CD_APLICACAO"), "N");
  };
  btnBusca_Unidade->OnClick = [this] { btnBusca_UnidadeClick(); };
  btnBusca_Aplicacao->OnClick = [this] { btnBusca_AplicacaoClick(); };
  dbxFLG_ATIVO->OnClick = [this] { AtualizaAtivo(); };
  btnUnificar->OnClick = [this] { btnUnificarClick(); };
  OnClose = [this](web::CloseAction&) { Registro().Close(); };
}

void TfrmOutros_Medicamentos::AoMostrar() {
  // In creation mode the register is only the record tab.
  tsCadastro->SetTabVisible(Tag() != kTagInsercaoRapida);
}

// Anything other than "S", including a closed dataset or an empty flag, is shown as inactive. The
// opposite colour class is removed before the new one is added, because both would otherwise pile
// up as the box is toggled.
void TfrmOutros_Medicamentos::AtualizaAtivo() {
  data::TClientDataSet& cds = Registro();
  const bool ativo = cds.Active() && cds.FieldByName("FLG_ATIVO").AsString() == "S";
  dbxFLG_ATIVO->SetCaption(ativo ? "Medicamento Ativo" : "Medicamento Inativo");
  dbxFLG_ATIVO->RemoveCls(ativo ? "orv-texto-vermelho" : "orv-texto-verde");
  dbxFLG_ATIVO->AddCls(ativo ? "orv-texto-verde" : "orv-texto-vermelho");
}

void TfrmOutros_Medicamentos::MontaPesquisa(std::string& sql, std::vector<data::TParam>& params) {
  PesquisaDescricao(sql, params, *edNome, 3, "DISC1");
}

bool TfrmOutros_Medicamentos::ValidaGravacao() {
  return Obrigatorio("DISC1", "O nome do medicamento é obrigatório!", dbeDISC1);
}

std::string TfrmOutros_Medicamentos::PerguntaExclusao() {
  return "Deseja excluir o medicamento " + Registro().FieldByName("DISC1").AsString() + " ?";
}

void TfrmOutros_Medicamentos::AposIncluir() {
  // The flag is set before the caption is refreshed; in the other order a new medicine would be
  // announced as inactive.
  Registro().FieldByName("FLG_ATIVO").SetAsString("S");
  AtualizaAtivo();
  dbeDISC1->SetFocus();
}

void TfrmOutros_Medicamentos::AposAlterar() {
  AtualizaAtivo();
  dbeDISC1->SetFocus();
}

bool TfrmOutros_Medicamentos::Imprime() {
  ImprimeLista(cdsLista, "outro_medicamento", "outro_medicamento.json");
  return true;
}

void TfrmOutros_Medicamentos::btnBusca_UnidadeClick() {
  dbeUNID1->SetFocus();
  PesquisaCampoSimples("Unidades", "UNIDADE", "UNID1", "UNIDADE", Registro().FieldByName("UNID1"));
  // Choosing from the search fills only the code, so the exit handler is called directly to
  // validate it and update the description.
  dbeUNID1->OnExit();
}

void TfrmOutros_Medicamentos::btnBusca_AplicacaoClick() {
  dbeCD_APLICACAO->SetFocus();
  PesquisaCampoSimples("Tipos de Aplicações", "APLICACAO_MEDICACAO", "CD_APLICACAO", "DE_APLICACAO",
                       Registro().FieldByName("CD_APLICACAO"));
  dbeCD_APLICACAO->OnExit();
}

// Merges the two marked medicines, keeping the one under the cursor. After a click on the first
// row and a CTRL click on the second, the cursor is on the second, so the first is the one
// removed.
void TfrmOutros_Medicamentos::btnUnificarClick() {
  std::optional<ParUnificacao> par = LinhasMarcadas(*dbgLista, "CD_MEDICAMENTO", "DISC1");
  // The kept medicine is the one under the cursor; standing on neither marked row names none.
  if (!par || par->mantida.codigo != cdsLista.FieldByName("CD_MEDICAMENTO").AsString()) {
    MostraMensagem(kInstrucoesOutrosMedicamentos, 2);
    return;
  }
  const std::string contagem = "SELECT COUNT(*) FROM RECEITA_ITEM WHERE CD_MEDICAMENTO = :CODIGO";
  // The reference counts are added only to the descriptions used in the question; the codes that
  // the merge statements work with stay untouched.
  par->removida.descricao += Referencias(contagem, par->removida.codigo);
  par->mantida.descricao += Referencias(contagem, par->mantida.codigo);
  const std::string pergunta = "Deseja realmente substituir o medicamento: \r\r" + par->removida.codigo + "-" +
                               par->removida.descricao + "\r\rPelo medicamento: \r\r" + par->mantida.codigo + "-" +
                               par->mantida.descricao +
                               "\r\r\rAtenção, pois esta alteração não terá como ser desfeita!\r\rConfirma mesmo "
                               "assim? ?";
  // Any answer but yes ends here, before a statement has run.
  if (MostraPergunta(pergunta, 3, 3, false) != web::mrYes) return;
  // On failure the marks stay in place and no success message appears.
  if (!ExecutaUnificacao(ComandosUnificacaoMedicamento(), *par)) return;
  MostraMensagem("Unificação realizada com sucesso!", 2);
  // One of the marked rows no longer exists, so the selection is dropped before the list is read
  // again. The current record number is passed on to the new search.
  dbgLista->ClearSelection();
  Pesquisa(cdsLista.RecNo());
}

}  // namespace orv

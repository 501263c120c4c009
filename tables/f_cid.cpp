/*
 * Builds the register of diseases on top of TfrmCadastro, with the record in dmOvlu().cdsCID and
 * the result list in cdsLista. Two search boxes feed MontaPesquisa, which adds a condition for
 * each box that is filled in. ValidaGravacao checks the record itself, not the controls, and puts
 * the focus on the control that has to be corrected.
 */
#include "tables/f_cid.h"

#include "billing/u_dm_ovlu.h"
#include "model/u_classe_cid.h"
#include "platform/base/collate.h"
#include "platform/base/text.h"
#include "platform/web/data_field.h"
#include "platform/web/session.h"
#include "shell/u_mensagens.h"
#include "tables/u_lista_impressa.h"

namespace orv {

TfrmCID& frmCID() { return web::Session::Current().Single<TfrmCID>(); }

TfrmCID::TfrmCID()
    : TfrmCadastro({.nome = "frmCID",
                    .caption = ".: Cadastro Internacional de Doenças (CID)",
                    .direito = "F_CID",
                    .classe = &TCid::Classe(),
                    .chave = "CD_CID",
                    .descricao = "DESCRICAO",
                    .titulo_detalhes = "Detalhes da Doença (CID)",
                    .colunas = {{"CD_CID", "Código"}, {"DESCRICAO", "Descrição da Doença"}}},
                   dmOvlu().cdsCID) {
  edCodigo = EditPesquisa("edCodigo", "Código", false);
  edNome = EditPesquisa("edNome", "Descrição (Contendo)", true);

  data::TClientDataSet& cds = Registro();
  dbeCD_CID = pnDetalhes->Add<web::DBEdit>("dbeCD_CID");
  dbeCD_CID->SetFieldLabel("Código");
  dbeCD_CID->SetMaxLength(5);
  dbeCD_CID->SetField(web::DataField(cds, "CD_CID"));
  dbeDESCRICAO = pnDetalhes->Add<web::DBEdit>("dbeDESCRICAO");
  dbeDESCRICAO->SetFieldLabel("Descrição");
  dbeDESCRICAO->SetMaxLength(100);
  dbeDESCRICAO->AddCls("orv-upper");
  dbeDESCRICAO->SetField(web::DataField(cds, "DESCRICAO"));
  dbcSEXO = pnDetalhes->Add<web::TUniVantarelDBComboBox>("dbcSEXO");
  dbcSEXO->SetFieldLabel("Restrição");
  // The first text is what the user sees and the letter is what SEXO stores; a disease open to
  // both sexes is stored as A, not as an empty field.
  dbcSEXO->AddItems("Não Possui", "A");
  dbcSEXO->AddItems("Masculino", "M");
  dbcSEXO->AddItems("Feminino", "F");
  dbcSEXO->SetField(web::DataField(cds, "SEXO"));
  dbxFLG_ATIVO = pnDetalhes->Add<web::DBCheckBox>("dbxFLG_ATIVO");
  dbxFLG_ATIVO->SetCaption("Ativo");
  // The flag is stored as S or N in this table, while the CBO register uses T and F, so the pairs
  // cannot be shared.
  dbxFLG_ATIVO->SetValues("S", "N");
  dbxFLG_ATIVO->SetField(web::DataField(cds, "FLG_ATIVO"));
}

// Both conditions begin with AND and use the alias C, so the statement received must already have
// a WHERE clause and name the table C. With both boxes blank it is left as it came.
void TfrmCID::MontaPesquisa(std::string& sql, std::vector<data::TParam>& params) {
  if (!Trim(edCodigo->Text()).empty()) {
    sql += " AND (C.CD_CID LIKE :CODIGO) ";
    // The wildcard is only at the end, so the code matches from its start: A0 becomes A0% and
    // finds A00 but not BA0.
    params.push_back({"CODIGO", data::Variant(edCodigo->Text() + "%")});
  }
  if (!Trim(edNome->Text()).empty()) {
    sql += " AND (C.DESCRICAO LIKE :DESCRICAO) ";
    // The text is upper-cased and may occur anywhere in the description: febre becomes %FEBRE%.
    params.push_back({"DESCRICAO", data::Variant("%" + UpperCase(edNome->Text()) + "%")});
  }
}

// Stops at the first blank field, so the user gets one message at a time; a field holding only
// spaces counts as blank.
bool TfrmCID::ValidaGravacao() {
  data::TClientDataSet& cds = Registro();
  if (Trim(cds.FieldByName("CD_CID").AsString()).empty()) {
    MostraMensagem("O código da doença é obrigatório!", 0);
    dbeCD_CID->SetFocus();
    return false;
  }
  if (Trim(cds.FieldByName("DESCRICAO").AsString()).empty()) {
    MostraMensagem("A descrição da doença é obrigatória!", 0);
    dbeDESCRICAO->SetFocus();
    return false;
  }
  return true;
}

std::string TfrmCID::PerguntaExclusao() {
  return "Deseja excluir a doença " + Registro().FieldByName("DESCRICAO").AsString() + " ?";
}

bool TfrmCID::Imprime() {
  ImprimeLista(cdsLista, "CID", "cid.json");
  return true;
}

}  // namespace orv

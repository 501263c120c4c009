/*
 * Sets up the TfrmCadastro screen for a table with one editable column, DE_TIPO_ANEXO. The
 * constructor hands the base a definition and the dm() dataset that holds the open record. The
 * base then runs the search, edit and save cycle and calls the overrides here for the search
 * statement, the check before saving, the delete question and the print.
 */
#include "tables/f_tipo_anexo.h"

#include "model/u_classe_tipo_anexo.h"
#include "platform/web/data_field.h"
#include "platform/web/session.h"
#include "shell/u_sessao.h"
#include "tables/u_lista_impressa.h"

namespace orv {

TfrmTipo_Anexo& frmTipo_Anexo() { return web::Session::Current().Single<TfrmTipo_Anexo>(); }

TfrmTipo_Anexo::TfrmTipo_Anexo()
    : TfrmCadastro({.nome = "frmTipo_Anexo",
                    .caption = ".: Cadastro de Tipos de Documento Anexo",
                    .classe = &TTipo_anexo::Classe(),
                    .chave = "ID_TIPO_ANEXO",
                    .descricao = "DE_TIPO_ANEXO",
                    .titulo_detalhes = "Dados do Tipo de Documento Anexo",
                    .colunas = {{"ID_TIPO_ANEXO", "Código"}, {"DE_TIPO_ANEXO", "Descrição"}},
                    .ordena_pela_chave = false,
                    .inativo = ""},
                   dm().cdsTipAnex) {
  edNome = EditPesquisa("edNome", "Tipo de Documento:", true);
  dbeDE_TIPO_ANEXO = pnDetalhes->Add<web::DBEdit>("dbeDE_TIPO_ANEXO");
  dbeDE_TIPO_ANEXO->SetFieldLabel("Tipo de Documento");
  dbeDE_TIPO_ANEXO->SetMaxLength(40);
  dbeDE_TIPO_ANEXO->AddCls("orv-upper");
  dbeDE_TIPO_ANEXO->SetField(web::DataField(Registro(), "DE_TIPO_ANEXO"));
  // No inactive value is defined above, so the base's greying of rows by FLG_ATIVO is taken off.
  dbgLista->OnRowColor = nullptr;
}

void TfrmTipo_Anexo::MontaPesquisa(std::string& sql, std::vector<data::TParam>& params) {
  // A blank search box takes statement 0 with no parameter; otherwise statement 5 runs with, say,
  // "nota" passed as %NOTA%.
  PesquisaDescricao(sql, params, *edNome, 5, "DE_TIPO_ANEXO");
}

bool TfrmTipo_Anexo::ValidaGravacao() {
  return Obrigatorio("DE_TIPO_ANEXO", "O tipo de documento é obrigatório", dbeDE_TIPO_ANEXO);
}

std::string TfrmTipo_Anexo::PerguntaExclusao() {
  return "Deseja excluir o tipo de anexo " + Registro().FieldByName("DE_TIPO_ANEXO").AsString() + " ?";
}

bool TfrmTipo_Anexo::Imprime() {
  ImprimeLista(cdsLista, "TipoAnexo", "tipo_anexo.json");
  return true;
}

}  // namespace orv

/*
 * Builds the coefficient register on top of TfrmCadastro, with a small lambda that creates each
 * bound edit from its column name. The value column needs a display format in two places: the list
 * gets it in its AfterOpen event and the open record in AposAbrirRegistro. Saving requires the
 * code, the description and the value, checked in that order.
 */
#include "tables/f_coeficientes.h"

#include "billing/u_dm_ovlu.h"
#include "model/u_classe_Coeficientes.h"
#include "platform/base/collate.h"
#include "platform/base/text.h"
#include "platform/web/data_field.h"
#include "platform/web/session.h"
#include "shell/u_mensagens.h"

namespace orv {

TfrmCoeficientes& frmCoeficientes() { return web::Session::Current().Single<TfrmCoeficientes>(); }

TfrmCoeficientes::TfrmCoeficientes()
    : TfrmCadastro({.nome = "frmCoeficientes",
                    .caption = ".: Cadastro de Coeficientes",
                    .direito = "F_Coeficientes",
                    .classe = &TCoeficientes::Classe(),
                    .chave = "CD_COE",
                    .descricao = "DE_COE",
                    .titulo_detalhes = "Detalhes do Coeficiente",
                    .colunas = {{"CD_COE", "Código"},
                                {"DE_COE", "Descrição"},
                                {"ABRV_COE", "Abreviação"},
                                {"VALOR_COE", "Valor"}}},
                   dmOvlu().cdsCoeficiente) {
  edNome = EditPesquisa("edNome", "Descrição:", true);
  data::TClientDataSet& cds = Registro();
  // The control is named after its column, so DE_COE gives dbeDE_COE. A length of 0 sets no limit,
  // as for the value. The captures by reference are valid because the lambda is used only inside
  // this constructor.
  auto campo = [&](const std::string& nome, const std::string& rotulo, int tamanho, bool maiusculas) {
    auto* ed = pnDetalhes->Add<web::DBEdit>("dbe" + nome);
    ed->SetFieldLabel(rotulo);
    if (tamanho) ed->SetMaxLength(tamanho);
    if (maiusculas) ed->AddCls("orv-upper");
    ed->SetField(web::DataField(cds, nome));
    return ed;
  };
  dbeCD_COE = campo("CD_COE", "Código", 5, true);
  dbeDE_COE = campo("DE_COE", "Descrição", 20, true);
  dbeABRV_COE = campo("ABRV_COE", "Abreviação", 5, true);
  dbeVALOR_COE = campo("VALOR_COE", "Valor", 0, false);
  // The format is set after each opening because it belongs to the field of the dataset just
  // opened; FindField guards against a result without the column.
  cdsLista.AfterOpen = [this](data::TClientDataSet&) {
    if (data::TField* v = cdsLista.FindField("VALOR_COE")) v->DisplayFormat = "###,##0.00";
  };
}

void TfrmCoeficientes::AposAbrirRegistro() {
  // The part after the semicolon formats negative values, so they keep a minus sign and two
  // decimals.
  if (data::TField* v = Registro().FindField("VALOR_COE")) v->DisplayFormat = "#,0.00;-#,0.00";
}

void TfrmCoeficientes::MontaPesquisa(std::string& sql, std::vector<data::TParam>& params) {
  PesquisaDescricao(sql, params, *edNome, 3, "DE_COE");
}

bool TfrmCoeficientes::ValidaGravacao() {
  data::TClientDataSet& cds = Registro();
  const struct {
    const char* campo;
    const char* mensagem;
    web::Control* foco;
  } checagens[] = {
      {"CD_COE", "O código do coeficiente é obrigatório!", dbeCD_COE},
      {"DE_COE", "A descrição do coeficiente é obrigatória!", dbeDE_COE},
      {"VALOR_COE", "O valor do coeficiente é obrigatório!", dbeVALOR_COE},
  };
  // The table order is the order of the messages: the first blank field is reported, gets the
  // focus and ends the check. A value of 0 is not blank and passes.
  for (const auto& c : checagens) {
    if (Trim(cds.FieldByName(c.campo).AsString()).empty()) {
      MostraMensagem(c.mensagem, 0);
      c.foco->SetFocus();
      return false;
    }
  }
  return true;
}

std::string TfrmCoeficientes::PerguntaExclusao() {
  return "Deseja excluir o coeficiente " + Registro().FieldByName("DE_COE").AsString() + " ?";
}

}  // namespace orv

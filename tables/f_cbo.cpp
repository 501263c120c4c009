/*
 * Builds the CBO register on top of TfrmCadastro: the definition passed to the base names the
 * table class, key, description and grid columns, and the constructor binds the edit controls to
 * the fields of the dmOvlu().cdsCbo record. The overrides supply what differs from one register to
 * another, namely the search filter, the check before saving, the delete question and the printed
 * list.
 */
#include "tables/f_cbo.h"

#include "billing/u_dm_ovlu.h"
#include "model/u_classe_Tu_cbo.h"
#include "platform/web/data_field.h"
#include "platform/web/session.h"
#include "shell/u_configura_form.h"
#include "shell/u_mensagens.h"
#include "tables/u_lista_impressa.h"

namespace orv {
namespace {

constexpr int kCorLinhaImpar = 0xF0F0F0;                      // the button face
// Red sits in the low byte and blue in the high one, so the value is 0xE0DED8; a literal written
// as 0xRRGGBB would swap the two.
constexpr int kCorLinhaPar = 216 | (222 << 8) | (224 << 16);  // RGB (216, 222, 224)
constexpr int kCorInativo = 0x808080;

}  // namespace

TfrmCBO& frmCBO() { return web::Session::Current().Single<TfrmCBO>(); }

TfrmCBO::TfrmCBO()
    : TfrmCadastro({.nome = "frmCBO",
                    .caption = ".: Cadastro de CBO",
                    .direito = "F_CBO",
                    .classe = &TTu_cbo::Classe(),
                    .chave = "CD_CBO",
                    .descricao = "DE_CBO",
                    .titulo_detalhes = "Detalhes do CBO",
                    .colunas = {{"CD_CBO", "Código"}, {"DE_CBO", "Descrição do CBO"}},
                    .ordena_pela_chave = false,
                    .inativo = "F"},
                   dmOvlu().cdsCbo) {
  edNome = EditPesquisa("edNome", "Descrição:", true);
  data::TClientDataSet& cds = Registro();
  dbeCD_CBO = pnDetalhes->Add<web::DBEdit>("dbeCD_CBO");
  dbeCD_CBO->SetFieldLabel("Código");
  dbeCD_CBO->SetMaxLength(6);
  dbeCD_CBO->AddCls("orv-upper");
  dbeCD_CBO->SetField(web::DataField(cds, "CD_CBO"));
  dbeDE_CBO = pnDetalhes->Add<web::DBEdit>("dbeDE_CBO");
  dbeDE_CBO->SetFieldLabel("Descrição");
  dbeDE_CBO->SetMaxLength(150);
  dbeDE_CBO->AddCls("orv-upper");
  dbeDE_CBO->SetField(web::DataField(cds, "DE_CBO"));
  dbxFLG_ATIVO = pnDetalhes->Add<web::DBCheckBox>("dbxFLG_ATIVO");
  dbxFLG_ATIVO->SetCaption("Ativo");
  // Ticked stores T and cleared stores F, the same F that the row colours below test for.
  dbxFLG_ATIVO->SetValues("T", "F");
  dbxFLG_ATIVO->SetField(web::DataField(cds, "FLG_ATIVO"));

  // An inactive row returns early with grey text on white, so it takes no striping. Other rows get
  // black text and alternate by record number: row 1 takes kCorLinhaImpar, row 2 kCorLinhaPar.
  dbgLista->OnRowColor = [](data::TClientDataSet& lista, int& fundo, int& fonte) {
    data::TField* ativo = lista.FindField("FLG_ATIVO");
    if (ativo && ativo->AsString() == "F") {
      fundo = kCorBranca;
      fonte = kCorInativo;
      return;
    }
    fonte = 0;
    fundo = lista.RecNo() % 2 ? kCorLinhaImpar : kCorLinhaPar;
  };
}

void TfrmCBO::MontaPesquisa(std::string& sql, std::vector<data::TParam>& params) {
  PesquisaDescricao(sql, params, *edNome, 3, "DE_CBO");
}

bool TfrmCBO::ValidaGravacao() { return Obrigatorio("DE_CBO", "A descrição do CBO é obrigatória!", dbeDE_CBO); }

std::string TfrmCBO::PerguntaExclusao() {
  return "Deseja excluir o CBO " + Registro().FieldByName("DE_CBO").AsString() + " ?";
}

bool TfrmCBO::Imprime() {
  ImprimeLista(cdsLista, "CBO", "cbo.json");
  return true;
}

}  // namespace orv

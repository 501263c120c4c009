/*
 * Finds professionals in CADMEDICO through a lookup dialog of which the session holds one
 * instance. The constructor hands the field names and grid columns to the base form and adds the
 * filter combo. Pesquisa then turns the chosen field, the typed text and the filter into
 * conditions, and AbreLista shows the result sorted by NOME. The filter, option and field combos
 * are named in Preferencias for the base form.
 */
#include "tables/f_pesq_profissional.h"

#include "platform/base/collate.h"
#include "platform/base/text.h"
#include "platform/web/session.h"

namespace orv {
namespace {

const std::string kSelectPesqProfissional =
    "SELECT M.TIPCODIGO, M.CD_MEDICO, M.NOME, M.CARGO AS ESPECIALIDADE, M.FLG_ATIVO, M.NUMEROCR, M.CNS, "
    "M.FLG_GENERICO, M.ABREVIACAO AS TRATAMENTO FROM CADMEDICO M ";
// Parallel to `.campos` in the constructor: item 0 "Nome" searches M.NOME, item 3 "Nº Conselho"
// searches M.NUMEROCR. A new field needs an entry at the same position in both lists and a higher
// bound in Pesquisa.
const char* const kColunasPesqProfissional[] = {"UPPER(M.NOME)", "UPPER(M.CNS)", "UPPER(M.TIPCODIGO)",
                                                "UPPER(M.NUMEROCR)"};

}  // namespace

TfrmPesq_Profissional& frmPesq_Profissional() { return web::Session::Current().Single<TfrmPesq_Profissional>(); }

TfrmPesq_Profissional::TfrmPesq_Profissional()
    : TfrmPesquisa({.nome = "frmPesq_Profissional",
                    .caption = "Localizando Profissional",
                    .tela = "PESQ_PROFISSIONAL",
                    .campos = {"Nome", "Cartão SUS", "Conselho", "Nº Conselho"},
                    .colunas = {{"CD_MEDICO", "Código"},
                                {"NOME", "Nome"},
                                {"TIPCODIGO", "Conselho"},
                                {"NUMEROCR", "Número"},
                                {"CNS", "CNS"}}}) {
  pnAdicional->SetTitle("Filtro");
  cmbFiltro = pnAdicional->Add<web::ComboBox>("cmbFiltro");
  cmbFiltro->SetItems({"Só Ativos", "Todos"});
  cmbFiltro->SetItemIndex(0);
  // Enter moves on to "Pesquisa", which a second Enter presses; in the grid only a double click confirms.
  edConteudo->OnEnterKey = nullptr;
  dbgLista->OnEnterKey = nullptr;
  for (web::ComboBox* combo : {cmbCampo, cmbOpcao, cmbFiltro}) combo->OnChange = [this] { edConteudo->SetFocus(); };
}

std::vector<std::pair<std::string, web::ComboBox*>> TfrmPesq_Profissional::Preferencias() {
  return {{"FILTRO", cmbFiltro}, {"OPCAO", cmbOpcao}, {"CAMPO", cmbCampo}};
}

void TfrmPesq_Profissional::Pesquisa() {
  std::vector<std::string> condicoes;
  std::vector<data::TParam> params;
  // Upper-cased because the columns above are compared through UPPER.
  const std::string texto = UpperCase(Trim(edConteudo->Text()));
  const int campo = cmbCampo->ItemIndex();
  // With blank text or no item chosen (index -1) neither condition nor parameter is added, which
  // leaves the filter alone to limit the list.
  if (!texto.empty() && campo >= 0 && campo < 4) {
    condicoes.push_back(" " + Semelhante(kColunasPesqProfissional[campo]) + " ");
    params.push_back({"CONTEUDO", data::Variant(Padrao(texto))});
  }
  if (cmbFiltro->ItemIndex() == 0) condicoes.push_back(" (M.FLG_ATIVO='T')");
  AbreLista(kSelectPesqProfissional + Onde(condicoes), std::move(params), "NOME");
}

}  // namespace orv

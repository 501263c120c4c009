/*
 * Searches service/classification pairs, either in the whole table or among those the working unit
 * is enabled for. AoMostrar decides from the working unit whether the filter box is offered and
 * whether to search at once. Pesquisa reads the box, the typed text and the values set by the
 * caller, and joins them into one statement. The state of the box is stored as a user preference
 * on closing and read back on showing.
 */
#include "tables/f_pesquisa_servico_classificacao.h"

#include "model/u_classe_Caduni_serv_class.h"
#include "model/u_classe_Tu_serv_class.h"
#include "platform/base/collate.h"
#include "platform/base/text.h"
#include "platform/web/session.h"
#include "shell/u_funcoes.h"
#include "shell/u_sessao.h"

namespace orv {

namespace {

constexpr const char* kTelaPesquisaServicoClassificacao = "PESQ_SERVICO_CLASSIFICACAO";


// The working unit's code; empty when the unit is not open or has none.
namespace pesquisa_servico_classificacao {
// `aberta` tells apart the two reasons for an empty result: no unit open, or an open unit without
// a code. AoMostrar treats them differently, since the search under tag 1 needs an open unit.
std::string UnidadeDeTrabalho(bool& aberta) {
  const data::TClientDataSet& ua = dm().cdsUA;
  aberta = ua.Active() && !ua.IsEmpty();
  return aberta ? Trim(ua.FieldByName("CD_UNIDADE").AsString()) : std::string();
}
}  // namespace pesquisa_servico_classificacao

}  // namespace

TfrmPesq_Servico_Classificacao& frmPesq_Servico_Classificacao() {
  return web::Session::Current().Single<TfrmPesq_Servico_Classificacao>();
}

TfrmPesq_Servico_Classificacao::TfrmPesq_Servico_Classificacao()
    : TfrmPesquisa({.nome = "frmPesq_Servico_Classificacao",
                    .caption = "Localizando Serviço/Classificação",
                    .tela = kTelaPesquisaServicoClassificacao,
                    .campos = {"Serviço", "Classificação"},
                    .colunas = {{"CD_SERVICO", "Serviço"},
                                {"DE_SERVICO", "Descrição"},
                                {"CD_CLASS", "Classificação"},
                                {"DE_CLASS", "Descrição"}}}) {
  pnAdicional->SetTitle("Filtro Adicional ");
  chHabilitados = pnAdicional->Add<web::CheckBox>("chHabilitados", " Mostrar apenas os Serviços Habilitados para esta Unidade");
  dbgLista->SetPaged(true);
  dbgLista->SetPageSize(13);
  dbgLista->SetTag(88);
  // The box is kept with the field and the option.
  auto fecha = std::move(OnClose);
  // The base form's own handler is kept and runs first. The preferences are then loaded before the
  // value is set, stored, and closed again.
  OnClose = [this, fecha](web::CloseAction& acao) {
    if (fecha) fecha(acao);
    Tdm& d = dm();
    d.CarregaPreferencias(UsuarioSessao(), kTelaPesquisaServicoClassificacao);
    d.SetPreferencia("HABILITADOS", BoolToStrSQL(chHabilitados->Checked()), UsuarioSessao(),
                     kTelaPesquisaServicoClassificacao);
    d.GravaPreferencias();
    d.FechaPreferencias();
  };
}

void TfrmPesq_Servico_Classificacao::AoMostrar() {
  Tdm& d = dm();
  d.CarregaPreferencias(UsuarioSessao(), kTelaPesquisaServicoClassificacao);
  chHabilitados->SetChecked(d.GetPreferencia("HABILITADOS", "FALSE") == "TRUE");
  d.FechaPreferencias();
  bool aberta = false;
  const std::string unidade = pesquisa_servico_classificacao::UnidadeDeTrabalho(aberta);
  // With a coded unit the list is filled at once. If nothing comes back, the box is unticked and
  // the cursor goes to the text, so that the user's next search covers the whole table.
  if (aberta && !unidade.empty()) {
    pnAdicional->SetVisible(true);
    Pesquisa();
    if (cdsPesquisa.IsEmpty()) {
      chHabilitados->SetChecked(false);
      edConteudo->SetFocus();
    }
    return;
  }
  // Hiding the panel also turns the unit filter off, because Pesquisa counts the box only while
  // the panel is visible; a stored tick therefore does no harm here.
  pnAdicional->SetVisible(false);
  edConteudo->SetFocus();
  if (aberta && Tag() == 1) Pesquisa();
}

void TfrmPesq_Servico_Classificacao::Pesquisa() {
  if (Trim(Especialidade).empty()) Especialidade = "000";
  bool aberta = false;
  const std::string unidade = pesquisa_servico_classificacao::UnidadeDeTrabalho(aberta);
  const bool habilitados = chHabilitados->Checked() && pnAdicional->Visible();
  const std::string servico = Trim(Servico), procedimento = Trim(Procedimento);
  std::string sql = habilitados ? TCaduni_serv_class::Classe().Get_SQL(kSGBD, 0)
                                : TTu_serv_class::Classe().Get_SQL(kSGBD, 0);
  // Joined only when a procedure is given, as a pair allowed for several procedures would
  // otherwise appear several times. The later condition on PS.CD_PROCED drops the pairs without a
  // match, although the join is a left one.
  if (!procedimento.empty()) sql += " LEFT JOIN PSRV PS ON PS.CD_SERVICO = SC.CD_SERVICO AND PS.CD_CLASS = SC.CD_CLASS ";
  std::vector<std::string> condicoes;
  std::vector<data::TParam> params;
  if (habilitados) {
    condicoes.push_back("SC.CD_UNIDADE = :CD_UNIDADE");
    params.push_back({"CD_UNIDADE", data::Variant(static_cast<int64_t>(StrToIntSeguro(unidade)))});
  }
  if (!servico.empty()) {
    condicoes.push_back("SC.CD_SERVICO = :CD_SERVICO");
    params.push_back({"CD_SERVICO", data::Variant(servico)});
  }
  // Both sides upper-cased: the descriptions are written in mixed case.
  const std::string texto = UpperCase(Trim(edConteudo->Text()));
  if (!texto.empty()) {
    // The class description has alias C in the unit's statement and SC in the table's, so the
    // column depends on which statement was chosen above.
    const std::string coluna = cmbCampo->ItemIndex() == 0 ? "S.DE_SERVICO" : (habilitados ? "C.DE_CLASS" : "SC.DE_CLASS");
    condicoes.push_back(Semelhante("UPPER(" + coluna + ")"));
    params.push_back({"CONTEUDO", data::Variant(Padrao(texto))});
  }
  if (!procedimento.empty()) {
    condicoes.push_back("PS.CD_PROCED = :CD_PROCED");
    params.push_back({"CD_PROCED", data::Variant(procedimento)});
  }
  sql += Onde(condicoes) + " ORDER BY SC.CD_SERVICO, SC.CD_CLASS ";
  AbreLista(sql, std::move(params), "");
}

}  // namespace orv

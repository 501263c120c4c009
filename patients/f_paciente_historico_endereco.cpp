/*
 * Lists address changes, newest first, for one patient or for a whole household, with the current
 * address in a panel above the grid. The constructor builds a panel for each of the two cases,
 * both bound to the same data set as the grid. On each showing UniFormShow picks the case from
 * vNmatricula, opens the matching query and shows the panel that fits. The caller's fields must
 * therefore be set before the form is shown.
 */
#include "patients/f_paciente_historico_endereco.h"

#include "model/u_classe_psf_historico.h"
#include "patients/u_historico_paciente.h"
#include "platform/web/data_field.h"
#include "platform/web/session.h"
#include "shell/u_configura_form.h"
#include "shell/u_sessao.h"

namespace orv {
namespace {

constexpr int kFaceBotaoPacienteHistoricoEndereco = 0xF0F0F0;
// Added outside a subquery, so it can sort by the inner query's result columns whatever that query
// looks like. Changes made at the same date and time fall back to the name in descending order.
constexpr const char* kOrdem = " ORDER BY DATA_ALTERACAO DESC, HORA_ALTERACAO DESC, NOME DESC";

}  // namespace

TfrmPaciente_Historico_Endereco& frmPaciente_Historico_Endereco() {
  return web::Session::Current().Single<TfrmPaciente_Historico_Endereco>();
}

TfrmPaciente_Historico_Endereco::TfrmPaciente_Historico_Endereco() : web::Form("frmPaciente_Historico_Endereco") {
  SetWidth(980);
  SetHeight(520);
  cdsHistorico.ReadOnly = true;

  // Each panel shows the current (newest) row.
  auto campo = [this](web::Panel* p, const char* nome, const char* rotulo, const char* coluna) {
    // An empty caption adds no label: the current address simply follows the "Endereço desde:"
    // date in the same row.
    if (*rotulo) p->Add<web::Label>(std::string("lbl") + nome, rotulo);
    p->Add<web::DBText>(std::string("db") + nome)->SetField(web::DataField(cdsHistorico, coluna));
  };
  pnPaciente = Add<web::Panel>("pnPaciente", web::Panel::Direction::kRow);
  campo(pnPaciente, "Nome", "Paciente", "NOME");
  campo(pnPaciente, "SetorAtual", "Família", "SETOR_ATUAL");
  campo(pnPaciente, "DesdeAtual", "Endereço desde:", "DESDE_ATUAL");
  campo(pnPaciente, "EnderecoAtual", "", "ENDERECO_ATUAL");
  campo(pnPaciente, "BairroAtual", "Bairro", "BAIRRO_ATUAL");
  pnFamilia = Add<web::Panel>("pnFamilia", web::Panel::Direction::kRow);
  campo(pnFamilia, "SetorFamilia", "Família", "SETOR_ATUAL");
  campo(pnFamilia, "EnderecoFamilia", "Endereço Atual", "ENDERECO_ATUAL");
  campo(pnFamilia, "BairroFamilia", "Bairro", "BAIRRO_ATUAL");

  pnHistorico = Add<web::Panel>("pnHistorico");
  pnHistorico->SetTitle("Histórico (Endereços Anteriores)");
  pnHistorico->SetAlign(web::Align::Client);
  grdHistorico = pnHistorico->Add<web::DBGrid>("grdHistorico");
  grdHistorico->SetAlign(web::Align::Client);
  grdHistorico->SetReadOnly(true);
  grdHistorico->SetPaged(false);
  const std::pair<const char*, const char*> colunas[] = {
      {"DATA_ALTERACAO", "Alteração"},  {"HORA_ALTERACAO", "Hora"},   {"NOME", "Paciente"},
      {"SETOR", "Família na Data"},     {"ENDERECO_DATA", "Endereço"}, {"BAIRRO", "Bairro"},
      {"NOMEFANTASIA", "Unidade que alterou"}, {"USUARIO", "Usuário que alterou"}};
  for (const auto& [c, titulo] : colunas) grdHistorico->AddColumn(c, titulo);
  grdHistorico->SetDataSet(&cdsHistorico);
  // Only the SETOR column is shaded, which sets the family code held at the time of the change
  // apart from the other columns.
  grdHistorico->OnCellColor = [](data::TClientDataSet&, const web::GridColumn& coluna, int& fundo, int&) {
    if (coluna.FieldName == "SETOR") fundo = kFaceBotaoPacienteHistoricoEndereco;
  };

  btnOK = Add<web::Button>("btnOK", "OK");
  btnOK->SetModalResult(web::mrOk);
  btnOK->AddCls("orv-cancel");  // Esc
  grdHistorico->OnEnterKey = [this] { SetModalResult(web::mrOk); };
  OnShow = [this] { UniFormShow(); };
}

// Detaches the grid while cdsHistorico and the controls are both alive; the form base goes first,
// the data set after it.
TfrmPaciente_Historico_Endereco::~TfrmPaciente_Historico_Endereco() { grdHistorico->SetDataSet(nullptr); }

void TfrmPaciente_Historico_Endereco::UniFormShow() {
  ConfiguraFormulario(this);
  const TPsf_historico& h = TPsf_historico::Classe();
  // With vNmatricula 12 the query is bound to that patient alone and the four territory fields are
  // ignored. With 0 it is bound to vSegmento, vArea, vMicroArea and vFamilia, so a number left
  // over from an earlier showing would select the wrong case.
  const bool familia = vNmatricula <= 0;
  if (familia) {
    SetCaption(" .: Histórico de Endereços da Família");
    dm().AbreConsulta(cdsHistorico, "SELECT * FROM (" + h.Get_SQL(kSGBD, 4) + ")" + kOrdem,
                  {{"SEGMENTO", vSegmento}, {"AREA", vArea}, {"MICROAREA", vMicroArea}, {"FAMILIA", vFamilia}});
  } else {
    SetCaption(" .: Histórico de Endereços do Paciente");
    dm().AbreConsulta(cdsHistorico, "SELECT * FROM (" + h.Get_SQL(kSGBD, 3) + ")" + kOrdem,
                  {{"NMATRICULA", vNmatricula}});
  }
  pnFamilia->SetVisible(familia);
  pnPaciente->SetVisible(!familia);
  // The name column is of use only where rows of several people mix; for one patient the panel
  // already gives it. Visible is a plain field, so ColumnsChanged has to follow to tell the grid.
  // The column must keep its name, as the result of FindColumn is used unchecked.
  grdHistorico->FindColumn("NOME")->Visible = familia;
  grdHistorico->ColumnsChanged();
  // The panels follow the current row, so standing on the first one makes them show the newest
  // change.
  cdsHistorico.First();
}

}  // namespace orv

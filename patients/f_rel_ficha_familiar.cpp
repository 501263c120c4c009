/*
 * Prints the family sheet of one household, or opens its layout in the report manager. Both
 * buttons rely on Prepara, which loads the household into the session's shared cdsFamilia and the
 * members into the form's own cdsMembros, and on Libera, which discards the pending household row
 * and closes both. The report reads them through pipelines bound once in the constructor. The
 * household row stays in insert or edit state while the report is generated, so each path that
 * prepares data has to end in Libera.
 */
#include "patients/f_rel_ficha_familiar.h"

#include "model/u_classe_cadsocial.h"
#include "model/u_classe_domicilio.h"
#include "patients/f_domicilio.h"
#include "patients/u_historico_paciente.h"
#include "platform/base/text.h"
#include "reporting/u_relatorio_sessao.h"
#include "shell/u_configura_form.h"
#include "shell/u_mensagens.h"
#include "shell/u_sessao.h"

namespace orv {

// The datasets sit in the first base class, so they exist before the form's constructor builds a
// pipeline on cdsMembros, and they are destroyed after the form's own members.
TfrmRel_Ficha_FamiliarDados::TfrmRel_Ficha_FamiliarDados() { CriaCamposMembros(cdsMembros); }

TfrmRel_Ficha_Familiar::TfrmRel_Ficha_Familiar()
    : web::Form("frmRel_Ficha_Familiar"),
      Relatorio(LayoutFichaFamiliar(), "PRONT_FAMILIA", "Ficha Familiar") {
  SetCaption(".: Emissão de Ficha Familiar");
  gbDe = Add<web::Panel>("gbDe", web::Panel::Direction::kRow);
  gbDe->SetTitle("Do paciente");
  edPaciente_De = gbDe->Add<web::Edit>("edPaciente_De");
  btnBusca_Paciente_De = gbDe->Add<web::Button>("btnBusca_Paciente_De", "");
  edNomePaciente_De = gbDe->Add<web::Edit>("edNomePaciente_De");
  gbAte = Add<web::Panel>("gbAte", web::Panel::Direction::kRow);
  gbAte->SetTitle("Até o paciente");
  edPaciente_Ate = gbAte->Add<web::Edit>("edPaciente_Ate");
  btnBusca_Paciente_Ate = gbAte->Add<web::Button>("btnBusca_Paciente_Ate", "");
  edNomePaciente_Ate = gbAte->Add<web::Edit>("edNomePaciente_Ate");
  for (web::Edit* e : {edNomePaciente_De, edNomePaciente_Ate}) e->SetReadOnly(true);
  for (web::Button* b : {btnBusca_Paciente_De, btnBusca_Paciente_Ate}) b->SetImageIndex(0);
  auto* pnCodigo = Add<web::Panel>("pnCodigo", web::Panel::Direction::kRow);
  // This panel stays hidden: its four edits carry the territory code that Prepara turns into query
  // parameters.
  pnCodigo->SetVisible(false);
  edSegmento = pnCodigo->Add<web::Edit>("edSegmento");
  edArea = pnCodigo->Add<web::Edit>("edArea");
  edMicroArea = pnCodigo->Add<web::Edit>("edMicroArea");
  edFamilia = pnCodigo->Add<web::Edit>("edFamilia");
  auto* pnBotoes = Add<web::Panel>("pnBotoes", web::Panel::Direction::kRow);
  btnImprimir = pnBotoes->Add<web::Button>("btnImprimir", "Imprimir");
  btnLayout = pnBotoes->Add<web::Button>("btnLayout", "");
  btnLayout->SetImageIndex(0);
  btnCancelar = pnBotoes->Add<web::Button>("btnCancelar", "Cancelar");
  btnCancelar->AddCls("orv-cancel");

  Tdm& d = dm();
  // The household and unit pipelines sit on datasets of the session's data module and name "dm" as
  // owner; only the members pipeline sits on a dataset of this form.
  ppFamilia_ = std::make_unique<report::DataSetPipeline>(d.cdsFamilia, "ppFamilia", "Familia", "dm",
                                                          report::OwnerKind::DataModule);
  ppMembros_ = std::make_unique<report::DataSetPipeline>(cdsMembros, "ppMembros", "Membros",
                                                          "frmRel_Ficha_Familiar", report::OwnerKind::Form);
  ppCabUnidade_ = std::make_unique<report::DataSetPipeline>(d.cdsUA, "ppCabUnidade", "CabUnidade", "dm",
                                                             report::OwnerKind::DataModule);
  Relatorio.Relatorio.SetPipeline("Familia", ppFamilia_.get());
  Relatorio.Relatorio.SetPipeline("Membros", ppMembros_.get());
  Relatorio.Relatorio.SetPipeline("CabUnidade", ppCabUnidade_.get());
  dono_.Nome = "frmRel_Ficha_Familiar";
  dono_.Tipo = report::OwnerKind::Form;
  // Only the form's own pipeline is listed here, as the other two belong to the data module.
  dono_.Pipelines = {ppMembros_.get()};
  dono_.Relatorios = {&Relatorio.Relatorio};

  btnImprimir->OnClick = [this] { btnImprimirClick(); };
  btnLayout->OnClick = [this] { btnLayoutClick(); };
  btnCancelar->OnClick = [this] { Close(); };
  btnBusca_Paciente_De->OnClick = [this] { btnBusca_Paciente_DeClick(); };
  btnBusca_Paciente_Ate->OnClick = [this] { btnBusca_Paciente_AteClick(); };
  edPaciente_De->OnExit = [this] { edPaciente_DeExit(); };
  edPaciente_Ate->OnExit = [this] { edPaciente_AteExit(); };
  OnShow = [this] { UniFormShow(); };
  // Closing the form releases too, so the shared household row is not left pending whichever way
  // the form is left.
  OnClose = [this](web::CloseAction&) { Libera(); };
}

void TfrmRel_Ficha_Familiar::UniFormShow() {
  ConfiguraFormulario(this);
  Relatorio.SalvaPadrao();
  edPaciente_De->SetFocus();
}

void TfrmRel_Ficha_Familiar::BuscaPaciente(web::Edit& numero, web::Edit& nome) {
  numero.SetFocus();
  // When no patient is chosen, the number and name keep what they had.
  if (const auto p = EscolhePaciente()) {
    numero.SetText(std::to_string(p->Numero));
    nome.SetText(p->Nome);
  }
}

// Keeps the name in step with the number typed: a blank number clears the name silently, a known
// one fills it, and an unknown one clears it, warns and takes the focus back to the number.
void TfrmRel_Ficha_Familiar::SaiPaciente(web::Edit& numero, web::Edit& nome) {
  if (Trim(numero.Text()).empty()) {
    nome.SetText("");
    return;
  }
  if (const auto p = LePaciente(numero.Text())) {
    nome.SetText(p->Nome);
    return;
  }
  nome.SetText("");
  MostraMensagem("Paciente não encontrado!", 0);
  numero.SetFocus();
}

// The order of steps matters: the household row must be in insert or edit state and the members
// loaded before the address fallback at the end can decide whether it applies.
bool TfrmRel_Ficha_Familiar::Prepara() {
  Tdm& d = dm();
  data::TClientDataSet& familia = d.cdsFamilia;
  const std::vector<std::string> codigo = {Trim(edSegmento->Text()), Trim(edArea->Text()),
                                           Trim(edMicroArea->Text()), Trim(edFamilia->Text())};
  std::vector<data::TParam> params;
  for (size_t i = 0; i < 4; ++i)
    params.push_back({std::vector<const char*>{"SEGMENTO", "AREA", "MICROAREA", "FAMILIA"}[i],
                      data::Variant(codigo[i])});
  // The parameter names are also the field names of the household, which is why the insert branch
  // can reuse params[i].Name to fill the code.
  dm().AbreConsulta(familia, TDomicilio::Classe().Get_SQL(kSGBD, 2), params);
  // A code without household prints an empty one that is never posted.
  if (familia.IsEmpty()) {
    // It carries the code asked for: the report reads it posted, and its four codes are required.
    familia.Append();
    for (size_t i = 0; i < 4; ++i) familia.FieldByName(params[i].Name).SetAsString(codigo[i]);
  } else {
    // A household found goes into edit state, so from here on dsInsert means that the query
    // returned no household.
    familia.Edit();
  }
  AbreMembros(cdsMembros, codigo);
  // Members can exist under a code that has no household row. The blank row then borrows the
  // address and phone of the first member, so two members at different addresses give the sheet
  // the address of whichever comes first.
  if (!cdsMembros.IsEmpty() && familia.State() == data::dsInsert) {
    cdsMembros.First();
    dm().AbreConsulta(cdsPaciente, TCadsocial::Classe().Get_SQL(kSGBD, 2),
                  {{"NMATRICULA", cdsMembros.FieldByName("NMATRICULA").Value()}});
    // If the member's own record is not found, the address fields stay as Append left them.
    if (!cdsPaciente.IsEmpty())
      for (const char* c : {"CD_LOGRADOURO", "ENDERECO", "NUMERO", "COMPLEMENTO", "CEP", "CD_BAIRRO",
                            "CD_MUNICIPIO", "FONE"})
        familia.FieldByName(c).SetValue(cdsPaciente.FieldByName(c).Value());
    cdsPaciente.Close();
  }
  return familia.Active();
}

// Runs after a print, after the layout manager and on form close, so it must bear being called
// twice: the state is tested only on an open dataset. Cancel drops the insert or edit before the
// close.
void TfrmRel_Ficha_Familiar::Libera() {
  data::TClientDataSet& familia = dm().cdsFamilia;
  if (familia.Active() && familia.State() != data::dsBrowse) familia.Cancel();
  familia.Close();
  cdsMembros.Close();
}

void TfrmRel_Ficha_Familiar::btnImprimirClick() {
  if (Trim(edPaciente_De->Text()).empty()) {
    MostraMensagem("Informe o código inicial!", 2);
    return;
  }
  if (Trim(edPaciente_Ate->Text()).empty()) {
    MostraMensagem("Informe o código final!", 2);
    return;
  }
  try {
    if (!Prepara()) {
      Libera();
      MostraMensagem("Não há dados para impressão!", 2);
      return;
    }
    Relatorio.CarregaLayout();
    GerarImpressao("rpt_rel_ficha_familiar", Relatorio.Relatorio);
  } catch (...) {
    // An error in loading or generating would otherwise leave the session's shared dataset open
    // with a pending row, so it is released before the error goes on.
    Libera();
    throw;
  }
  Libera();
}

void TfrmRel_Ficha_Familiar::btnLayoutClick() {
  // The manager gets Prepara as its way to load data, and its result is ignored here. The patient
  // fields are not checked on this path.
  Relatorio.AbreGerenciador(dono_, [this] { Prepara(); });
  Libera();
}

}  // namespace orv

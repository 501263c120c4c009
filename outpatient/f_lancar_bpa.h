// The production launch form: one outpatient production record of the working unit (attendance sheet,
// production row, SADT sheet or surveillance production) conferred, corrected and saved back. The kind
// (the form's Tag) decides the page, the record dataset and the save's checks; the sheet and SADT grids
// are outpatient/u_lancar_bpa_grades.cpp.
#pragma once

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/base/datetime.h"
#include "platform/data/dataset.h"
#include "platform/web/controls.h"
#include "platform/web/db_controls.h"
#include "platform/web/form.h"
#include "platform/web/grid.h"

namespace orv {

// The grids' datasets, in a base listed before the form so they outlive the controls bound to them.
struct TfrmLancar_BPADados {
  data::TClientDataSet cdsProFic{"cdsProFic"}, cdsEnf{"cdsEnf"}, cdsProSADT{"cdsProSADT"};
};

class TfrmLancar_BPA : public TfrmLancar_BPADados, public web::Form {
 public:
  // The record kinds, the form's Tag.
  enum Tipo { kFicha = 1, kProducao = 2, kSADT = 3, kVigilancia = 4 };

  TfrmLancar_BPA();
  ~TfrmLancar_BPA() override;

  // Set by the caller with the Tag before showing: NFICHA (kinds 1 and 3) or NPRODUCAO (2 and 4).
  int Ficha = 0;
  // "S" while the record's professional is a generic one.
  std::string FLG_GENERICO;

  void UniFormShow();
  void UniFormClose();
  void btnSalvarClick();
  void btnCancelarClick();

  // The record dataset of the kind shown.
  data::TClientDataSet& Registro() const;

  // Professional left its edit: the generic flag and the speciality from his specialities in the unit.
  void ProfissionalSaiu();
  // The other-procedures grid's professional rule (u_lancar_bpa_grades.cpp).
  void CD_MEDICO_Enf_OnChange(data::TField& Sender);

  // The grids' keys and buttons; a read-only grid ignores keys.
  void dbgFicha_ProfissionalKeyDown(int Key);
  void dbgFicha_OutrosKeyDown(int Key);
  void dbgSADT_ProcedimentosKeyDown(int Key);

  // The saves by kind: false when a check stopped or the save failed (the form then stays open).
  bool SalvaFicha();
  bool SalvaProducao();
  bool SalvaSADT();
  bool SalvaVigilancia();

  // The running number of the other-procedure rows (the pre-launch follows it), and the counter whose
  // distinct values new rows take as provisional NPRODUCAO.
  int NumeroProvisorio = 0;
  int ContadorProvisorio = 0;

  web::PageControl *pcPrincipal, *pcFicha;
  web::TabSheet *tsFicha, *tsProducao, *tsSADT, *tsVigilancia, *tsFicha_Profissional, *tsFicha_Outros;
  web::DBGrid *dbgFicha_Profissional, *dbgFicha_Outros, *dbgSADT_Procedimentos;
  web::Button *btnSalvar, *btnCancelar;

 private:
  // One lookup button beside an edit of the record.
  void Pesquisa(const std::string& campo, int tipo);
  void MontaPagina(web::TabSheet* aba, int tipo);
  // The sheet and SADT grids with their toolbars (u_lancar_bpa_grades.cpp).
  void MontaGrades();
  void ConfiguraGrades();
  // Loads the grids' datasets of the record shown, their fields, rules and provisional count.
  void AbreGrades();
  void PreparaGrade(data::TClientDataSet& ds, const std::string& grade);
  void NovaLinhaFicha(data::TClientDataSet& ds);
  void NovaLinhaEnf(data::TClientDataSet& ds);
  void NovaLinhaSADT(data::TClientDataSet& ds);
  void VerificaLinhaFicha(data::TClientDataSet& ds);
  void VerificaLinhaEnf(data::TClientDataSet& ds);
  void VerificaLinhaSADT(data::TClientDataSet& ds);
  void PreLancamento(const std::string& medico, const std::string& especialidade);
  // The transactional save of `sets`; on a failure the record goes back into edit.
  bool Grava(const std::vector<data::TClientDataSet*>& sets);
  // The SADT sheet with the requisition it came from, in one transaction.
  bool GravaSADTComRequisicao();
  void FechaDatasets();
  void Foca(const std::string& campo);
  // Reloads the speciality list and the drop-downs over it.
  void Especialidades();

  std::optional<Date> data_carregada_;
  // Set while a professional's standard procedures are being launched.
  bool pre_lancando_ = false;
  // The combos' bindings: those made with the form first, then the speciality drop-downs' of this show.
  std::vector<std::unique_ptr<web::FieldBinding>> ligacoes_;
  size_t sexo_ligacoes_ = 0;
  std::vector<std::pair<web::ComboBox*, data::TClientDataSet*>> combo_especialidades_;
};

TfrmLancar_BPA& frmLancar_BPA();

}  // namespace orv

/*
 * Registers the outpatient billing forms under their names in the registry it is given, and keeps
 * one callback, shared by the whole process, through which MostraLancamentoBpa opens the launch
 * form. RegistraAmbulatorial sets that callback, so it has to run before the launch form can be
 * shown.
 */
#include "outpatient/u_registro_ambulatorial.h"

#include <utility>

#include "outpatient/f_exportacao_bpamag.h"
#include "outpatient/f_lancar_bpa.h"
#include "outpatient/f_resumo_fatura_raas.h"
#include "outpatient/f_resumo_fatura_bpa.h"

namespace orv {
namespace {

// Set once at start, before any session runs.
LancamentoBpa& Lancamento() {
  static LancamentoBpa lancamento;
  return lancamento;
}

}  // namespace

void RegistraAmbulatorial(TRegistroFormularios& registro) {
  registro.RegistraAba<TfrmResumo_BPA>("F_Resumo_BPA");
  registro.RegistraAba<TfrmExportacao_BPAMAG>("F_Orvalune_SIA");
  registro.RegistraAba<TfrmExportacao_RAAS>("F_Orvalune_RAAS");
  registro.RegistraAba<TfrmAmb_Resumo_RAAS>("F_Resumo_RAAS");
  RegistraLancamentoBpa([](int Ficha, int Tag) {
    TfrmLancar_BPA& f = frmLancar_BPA();
    // Record and tag go in before ShowModal, which returns only once the form is closed.
    f.Ficha = Ficha;
    f.SetTag(Tag);
    f.ShowModal();
  });
}

void RegistraLancamentoBpa(LancamentoBpa lancamento) { Lancamento() = std::move(lancamento); }

bool MostraLancamentoBpa(int Ficha, int Tag) {
  // Calling an empty std::function throws std::bad_function_call, hence the test first.
  if (!Lancamento()) return false;
  Lancamento()(Ficha, Tag);
  return true;
}

}  // namespace orv

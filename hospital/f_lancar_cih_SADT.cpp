/*
 * Sets up the CIH entry form for an SADT order by handing the shared base a filled Tipo, one
 * instance per session.
 */
#include "hospital/f_lancar_cih_SADT.h"

#include "model/u_classe_sadt.h"
#include "platform/web/session.h"

namespace orv {

namespace {

const TClasse_Base& ClasseSadt() { return TSadt::Classe(); }

}  // namespace

// The values fill Tipo by position, so a field added there shifts these.
TfrmLancar_CIH_SADT::TfrmLancar_CIH_SADT()
    : TfrmLancar_CIH_Atendimento({"frmLancar_CIH_SADT",
                                  ".: Lançar CIH Individualizado - Outros Atendimentos (Apoio, Diagnose, Terapia...)",
                                  "Convênio", &ClasseSadt, 11, 5, "NSADT", "CD_UNIDADE_SADT", "NSADT", false, "Data",
                                  false}) {}

TfrmLancar_CIH_SADT& frmLancar_CIH_SADT() { return web::Session::Current().Single<TfrmLancar_CIH_SADT>(); }

}  // namespace orv

/*
 * Runs one fixed query as soon as the dialog is shown. The professional comes from vProfissional
 * and the unit from the current unit record, so no typed text takes part.
 */
#include "tables/f_pesq_espec_prof.h"

#include "platform/web/session.h"
#include "shell/u_sessao.h"

namespace orv {
namespace {

// The left joins keep a specialty whose CBO is blank or not in TU_CBO, with an empty description.
// Two specialties with the same CBO give two rows.
const std::string kSelectPesqEspecProf =
    "SELECT UPE.CD_UNIDADE, UPE.CD_MEDICO, UPE.CD_ESPEC, E.CD_CBO, C.DE_CBO FROM UNIDADE_PROF_ESPEC UPE "
    "LEFT JOIN ESPECIALIDADES E ON E.CD_ESPEC=UPE.CD_ESPEC LEFT JOIN TU_CBO C ON C.CD_CBO = E.CD_CBO "
    "WHERE UPE.CD_UNIDADE = :CD_UNIDADE AND UPE.CD_MEDICO = :CD_MEDICO ORDER BY E.CD_CBO";

}  // namespace

TfrmPesq_Espec_Prof& frmPesq_Espec_Prof() { return web::Session::Current().Single<TfrmPesq_Espec_Prof>(); }

TfrmPesq_Espec_Prof::TfrmPesq_Espec_Prof()
    : TfrmPesquisa({.nome = "frmPesq_Espec_Prof",
                    .caption = ".: Especialidades do Profissional",
                    .colunas = {{"CD_CBO", "Código"}, {"DE_CBO", "Descrição"}},
                    .busca = false}) {
  pnAdicional->SetVisible(false);
  dbgLista->SetPaged(false);
  // "Ok" stays enabled: the callers take CD_CBO only when the list has rows.
  btnok->OnClick = [this] { SetModalResult(web::mrOk); };
  dbgLista->OnDblClick = nullptr;
}

void TfrmPesq_Espec_Prof::Pesquisa() {
  AbreLista(kSelectPesqEspecProf,
            {{"CD_UNIDADE", dm().cdsUA.FieldByName("CD_UNIDADE").Value()}, {"CD_MEDICO", data::Variant(vProfissional)}},
            "");
  // Done after the list is opened, so that an empty result still leaves the button usable.
  btnok->SetEnabled(true);
}

}  // namespace orv

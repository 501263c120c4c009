/*
 * Prints patients' registration sheets from three datasets, each exposed to the report layout
 * through a named pipeline. The constructor only wires datasets, pipelines and report together; no
 * query runs until Imprimir, which reads the institution and the patient range. Photos are queried
 * one patient at a time through the callback given to TFotoPaciente.
 */
#include "patients/dmr_ficha_cadastral.h"

#include "model/u_classe_cadsocial.h"
#include "model/u_classe_dadosmunicipios.h"
#include "model/u_classe_fotos.h"
#include "patients/u_relatorios_pacientes.h"
#include "platform/data/sql_connection.h"
#include "reporting/u_relatorio_sessao.h"
#include "shell/u_funcoes.h"
#include "shell/u_mensagens.h"
#include "shell/u_sessao.h"

namespace orv {

Tdmr_ficha_cadastral::Tdmr_ficha_cadastral(pdmFichaCadastral params)
    : repRel(LayoutPacientes("ficpac.json"), "FICPAC", ".: Emissão de Ficha Cadastral"), p_(std::move(params)) {
  // The pipelines are declared after the datasets they are built on, so they are destroyed before
  // them; keep that order in the class.
  ppCab_ = std::make_unique<report::DataSetPipeline>(qrCab, "ppCab", "Cab", "dmr_ficha_cadastral",
                                                      report::OwnerKind::DataModule);
  ppRel_ = std::make_unique<report::DataSetPipeline>(qrRel, "ppRel", "Rel", "dmr_ficha_cadastral",
                                                      report::OwnerKind::DataModule);
  // The photo follows the patient printed, so a layout that binds it shows each one's own.
  ppFoto_ = std::make_unique<TFotoPaciente>(
      qrFotos,
      [this](int nmatricula) {
        // Closing first drops the previous patient's photo, so without a photo connection the
        // dataset stays closed and no old picture is left in it.
        qrFotos.Close();
        if (p_.pGeral._ConFoto)
          qrFotos.SetData(p_.pGeral._ConFoto->Query(TFotos::Classe().Get_SQL(kSGBD, 2), {{"NMATRICULA", nmatricula}}));
      },
      "ppFoto", "Foto", "dmr_ficha_cadastral", report::OwnerKind::DataModule);
  for (auto [nome, pp] : {std::pair<const char*, report::DataPipeline*>{"Cab", ppCab_.get()},
                          {"Rel", ppRel_.get()}, {"Foto", ppFoto_.get()}})
    repRel.Relatorio.SetPipeline(nome, pp);
  Dono.Nome = "dmr_ficha_cadastral";
  Dono.Tipo = report::OwnerKind::DataModule;
  // Dono holds plain pointers to pipelines and a report this module owns, so it must not be used
  // after the module is gone.
  Dono.Pipelines = {ppCab_.get(), ppRel_.get(), ppFoto_.get()};
  Dono.Relatorios = {&repRel.Relatorio};
}

void Tdmr_ficha_cadastral::Imprimir() {
  // _ConRUZ has to be set by the caller, unlike _ConFoto, which may be null.
  data::TSQLConnection& ruz = *p_.pGeral._ConRUZ;
  qrCab.SetData(ruz.Query(TDadosMunicipios::Classe().Get_SQL(kSGBD, 1)));
  // Bounds that are not whole numbers were refused by the form; here they read no patient.
  const std::optional<int> de = TryStrToInt(p_._PacienteDe), ate = TryStrToInt(p_._PacienteAte);
  qrRel.SetData(ruz.Query(TCadsocial::Classe().Get_SQL(kSGBD, 10), {{"CD_UNIDADE", p_.pGeral._Unidade},
                                                                     {"NMATRICULA1", de.value_or(0)},
                                                                     {"NMATRICULA2", ate.value_or(-1)}}));
  qrRel.First();
  // Without rows the method ends before the layout is loaded or anything is printed.
  if (qrRel.IsEmpty()) {
    MostraMensagem("Não há dados para imprimir.", 2);
    return;
  }
  repRel.CarregaLayout();
  // The layout is loaded before the photo is tied to the report, and both are done before printing
  // starts.
  ppFoto_->Segue(repRel.Relatorio);
  GerarImpressao(p_.pGeral._Titulo, repRel.Relatorio);
}

}  // namespace orv

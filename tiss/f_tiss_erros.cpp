/*
 * Fills an in-memory dataset with one row per problem and shows it in a read-only grid, whose
 * close button ends the form with mrOk.
 */
#include "tiss/f_tiss_erros.h"

namespace orv {

TfrmTISS_Erros::TfrmTISS_Erros(const std::vector<TProblemaTiss>& problemas) : web::Form("frmTISS_Erros") {
  SetCaption(".: Contas não enviadas");
  lbTitulo = Add<web::Label>("lbTitulo", "Contas não enviadas. Corrija as contas abaixo:");
  for (const char* campo : {"CONTA", "GUIA", "ELEMENTO", "MOTIVO"})
    cdsErros.AddField(campo, data::FieldType::String, 500);
  cdsErros.CreateDataSet();
  for (const TProblemaTiss& p : problemas) {
    cdsErros.Append();
    // A problem with account 0 belongs to no single account, so its cell stays blank instead of
    // showing 0; this is why the column is text.
    cdsErros.FieldByName("CONTA").SetAsString(p.conta ? std::to_string(p.conta) : "");
    cdsErros.FieldByName("GUIA").SetAsString(p.guia);
    cdsErros.FieldByName("ELEMENTO").SetAsString(p.elemento);
    cdsErros.FieldByName("MOTIVO").SetAsString(p.motivo);
    cdsErros.Post();
  }
  cdsErros.First();
  dbgErros = Add<web::DBGrid>("dbgErros");
  dbgErros->SetAlign(web::Align::Client);
  dbgErros->SetReadOnly(true);
  dbgErros->AddColumn("CONTA", "Conta", 70);
  dbgErros->AddColumn("GUIA", "Guia", 90);
  dbgErros->AddColumn("ELEMENTO", "Elemento", 260);
  dbgErros->AddColumn("MOTIVO", "Motivo", 360);
  dbgErros->SetDataSet(&cdsErros);
  btnFechar = Add<web::Button>("btnFechar", "Fechar");
  btnFechar->OnClick = [this] { SetModalResult(web::mrOk); };
}

// The dataset sits in the base listed before web::Form, so it outlives the form part; the grid
// lets go of it first.
TfrmTISS_Erros::~TfrmTISS_Erros() { dbgErros->SetDataSet(nullptr); }

}  // namespace orv

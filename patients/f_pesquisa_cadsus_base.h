// What the two national health card lookup forms share: the filters, the result list and its grid,
// the buttons, the show steps and the list's label.
#pragma once

#include <exception>
#include <string>

#include "platform/data/dataset.h"
#include "platform/web/controls.h"
#include "platform/web/form.h"
#include "platform/web/grid.h"

namespace orv {

// The list lives in a base listed before the form, so it outlives the grid bound to it.
struct TfrmPesq_CADSUSDados {
  data::TClientDataSet cdsLista{"cdsLista"};
};

class TfrmPesq_CADSUS_Base : public TfrmPesq_CADSUSDados, public web::Form {
 public:
  // Set by the caller: the patient record is being edited.
  bool Alterando = false;

  virtual void btnConsultarClick() = 0;
  // Empties the filters before a caller hands over his: nothing of an earlier opening is searched.
  void LimpaFiltros();

  web::Edit* edNome;
  web::DateEdit* edNascimento;
  web::Edit* edCPF;
  web::Edit* edCNS;
  web::Edit* edNomeMae;
  web::Button* btnConsultar;
  web::Button* btnImportar;
  web::Button* btnCancelar;
  web::CheckBox* chEndereco;
  web::Label* lblRegistro;
  web::DBGrid* dbgCNS;

 protected:
  TfrmPesq_CADSUS_Base(const std::string& nome, const std::string& titulo);
  // The caller's birth date kept through the standard set-up.
  void PreparaFormulario();
  // The list emptied; update mode: the caller's filters locked, "Atualizar", and the lookup at once;
  // otherwise the filters free, "Importar", the focus on the name and the label's prompt.
  void IniciaPesquisa();
  // Shows the control named by a failed check's focus.
  void Foca(const std::string& nome);
  // The two messages of a call or answer that failed, the list emptied; false (nothing shown) for
  // any other error, which goes on to the session.
  bool MostraFalhaChamada(const std::exception& e);
  void AbreLista();
};

}  // namespace orv

// What the patient printouts of a number range share: the "Do paciente" / "Até o paciente" edits with
// their names and search buttons, their bound checks, and the typed list of patient numbers.
#pragma once

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "platform/web/control.h"
#include "platform/web/controls.h"

namespace orv {

struct TFaixaPacientes {
  web::Edit* edPacienteDe = nullptr;
  web::Edit* dePacienteDe = nullptr;
  web::Button* btnBusca_Paciente_De = nullptr;
  web::Edit* edPacienteAte = nullptr;
  web::Edit* dePacienteAte = nullptr;
  web::Button* btnBusca_Paciente_Ate = nullptr;
  // Runs after leaving "Até o paciente".
  std::function<void()> AposSairAte;
  // Where the focus goes after the "Até" search.
  web::Control* Proximo = nullptr;
  // The search buttons free the patient search's session instance after each search.
  bool LiberaPesquisa = false;

  // Lays the two rows out in `pai` and wires their handlers.
  void Monta(web::Container& pai);
  // The bounds checked for a print: a blank one shows its message and takes the focus, one that is no
  // whole number shows "Informe somente números de matrícula!". False when the print must stop.
  bool Verifica(int& de, int& ate);

 private:
  // Leaving a number edit: its name, or both emptied with "Paciente não encontrado".
  void Sai(web::Edit* numero, web::Edit* nome);
  void Busca(web::Edit* numero, web::Edit* nome, web::Control* foco);
};

// The patient numbers of a typed list separated by commas, blanks trimmed and empty items skipped, in
// number order without repeats; nullopt, with `erro` set, when the list is empty or an item is no whole
// number.
std::optional<std::vector<int>> NumerosPacientes(const std::string& lista, std::string& erro);

}  // namespace orv

#include "shell/u_registro_formularios.h"

#include <stdexcept>

#include "shell/f_main.h"

namespace orv {

void TRegistroFormularios::RegistraAba(const std::string& acao, FormularioAba formulario) {
  Registra(acao, {std::move(formulario), nullptr});
}

void TRegistroFormularios::RegistraModal(const std::string& acao, FormularioModal formulario) {
  Registra(acao, {nullptr, std::move(formulario)});
}

void TRegistroFormularios::Registra(const std::string& acao, Formulario formulario) {
  // A misspelt name would leave its form without a menu entry: refused at start instead.
  bool conhecida = false;
  for (const auto& d : AcoesDoModulo()) conhecida = conhecida || acao == d.nome;
  for (const auto& e : EntradasSemAcao()) conhecida = conhecida || acao == e.nome;
  if (!conhecida) throw std::invalid_argument("formulário registrado para a ação desconhecida " + acao);
  if (!formularios_.emplace(acao, std::move(formulario)).second)
    throw std::invalid_argument("dois formulários registrados para a ação " + acao);
}

const TRegistroFormularios::Formulario* TRegistroFormularios::Procura(const std::string& acao) const {
  auto it = formularios_.find(acao);
  return it == formularios_.end() ? nullptr : &it->second;
}

}  // namespace orv

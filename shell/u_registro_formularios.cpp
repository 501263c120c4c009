/*
 * Maps action names to form makers and opens forms through that map. Registration accepts a name
 * only if the module's action or entry lists hold it and it is not yet taken. Opening runs in a
 * fixed order: lookup, permission, maker, parameters, display. A modal maker hands over a form
 * that is owned and destroyed here, while a tab maker lends one that goes to the main form's
 * manager.
 */
#include "shell/u_registro_formularios.h"

#include <stdexcept>

#include "platform/web/controls.h"
#include "platform/web/form_manager.h"
#include "shell/f_main.h"
#include "shell/u_mensagens.h"
#include "shell/u_sessao.h"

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
  // emplace leaves an existing entry untouched and reports false, so a second registration of the
  // name, tab or modal, throws and the first one stays.
  if (!formularios_.emplace(acao, std::move(formulario)).second)
    throw std::invalid_argument("dois formulários registrados para a ação " + acao);
}

const TRegistroFormularios::Formulario* TRegistroFormularios::Procura(const std::string& acao) const {
  auto it = formularios_.find(acao);
  return it == formularios_.end() ? nullptr : &it->second;
}

namespace {

constexpr const char* kTextoSemPermissao = "Você não tem permissão para acessar esta opção.";

// dynamic_cast of a null pointer gives null, so a missing control and one of another type both end
// in the throw. Texts set before the failing name stay set.
void AplicaParametros(const std::string& acao, web::Form& f, const TRegistroFormularios::Parametros& p) {
  for (const auto& [nome, texto] : p.textos) {
    web::Control* c = f.FindComponent(nome);
    if (auto* e = dynamic_cast<web::Edit*>(c)) {
      e->SetText(texto);
    } else if (auto* d = dynamic_cast<web::DateEdit*>(c)) {
      d->SetText(texto);
    } else {
      // A misspelt name would open the form without the value the opener meant.
      throw std::invalid_argument("o formulário da ação " + acao + " não tem o campo " + nome);
    }
  }
  // Set on each opening: a tab form opened again without parameters gets Tag 0 but keeps its
  // earlier texts as far as this function goes.
  f.SetTag(p.tag);
}

}  // namespace

bool AcaoPermitida(const std::string& acao) {
  auto* principal = dynamic_cast<TMainForm*>(web::Session::Current().MainForm());
  if (!principal) return true;
  const web::TAction* a = principal->Acoes().Find(acao);
  return !a || a->Visible();
}

bool TRegistroFormularios::Abre(const std::string& acao, const Parametros& parametros) const {
  const Formulario* registrado = Procura(acao);
  if (!registrado) return false;
  if (!AcaoPermitida(acao)) {
    MostraMensagem(kTextoSemPermissao, 2);
    return false;
  }
  if (registrado->modal) {
    std::unique_ptr<web::Form> f = registrado->modal();
    if (!f) return false;
    AplicaParametros(acao, *f, parametros);
    f->ShowModal();
    return true;
  }
  web::Form* f = registrado->aba();
  if (!f) return false;
  AplicaParametros(acao, *f, parametros);
  auto* principal = dynamic_cast<TMainForm*>(web::Session::Current().MainForm());
  if (principal && principal->FormManager()) {
    // Stays empty for a name found only in EntradasSemAcao.
    std::string titulo;
    for (const auto& d : AcoesDoModulo())
      if (acao == d.nome) titulo = d.titulo;
    principal->FormManager()->ShowForm(f, titulo);
  } else {
    f->ShowModal();
  }
  return true;
}

bool AbreFormularioRegistrado(const std::string& acao, const TRegistroFormularios::Parametros& parametros) {
  const TRegistroFormularios* registro = SessaoAtual().formularios.get();
  return registro && registro->Abre(acao, parametros);
}

}  // namespace orv

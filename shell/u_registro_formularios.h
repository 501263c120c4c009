// The forms the main form opens, by the name of their action. The subsystems hand their forms to app/,
// which fills one table at start; the shell knows the forms only through it.
#pragma once

#include <functional>
#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "platform/web/form.h"
#include "platform/web/session.h"
#include "shell/u_painel.h"

namespace orv::report {
class Report;
}

namespace orv {

// What an opener hands the form it opens by action: texts of its named edits and its Tag.
struct ParametrosFormulario {
  std::vector<std::pair<std::string, std::string>> textos{};  // {"edContaDe", "123"}
  int tag = 0;
};

class TRegistroFormularios {
 public:
  // A tab form: the session's instance, shown in a tab of the form host. nullptr opens nothing (a
  // check before the form refused it).
  using FormularioAba = std::function<web::Form*()>;
  // A report form: made for one modal showing and freed after it; nullptr opens nothing.
  using FormularioModal = std::function<std::unique_ptr<web::Form>()>;

  // Throws std::invalid_argument for a name that is no action of the main form nor one of its entries
  // without an action (EntradasSemAcao), or one given twice.
  void RegistraAba(const std::string& acao, FormularioAba formulario);
  void RegistraModal(const std::string& acao, FormularioModal formulario);

  // The session's single instance of TForm in a tab; a fresh TForm shown modally.
  template <class TForm>
  void RegistraAba(const std::string& acao) {
    RegistraAba(acao, [] { return &web::Session::Current().Single<TForm>(); });
  }
  template <class TForm>
  void RegistraModal(const std::string& acao) {
    RegistraModal(acao, [] { return std::make_unique<TForm>(); });
  }

  bool Registrado(const std::string& acao) const { return formularios_.count(acao) > 0; }

  struct Formulario {
    FormularioAba aba;      // set for a tab form
    FormularioModal modal;  // set for a report form
  };
  // The action's form, or nullptr when none is registered.
  const Formulario* Procura(const std::string& acao) const;

  using Parametros = ParametrosFormulario;
  // Opens the action's form with `parametros` set: a report form modally, a tab form in the session's
  // form host (modally without one). False when no form is registered or its maker opened nothing, and
  // for an action the user may not open (AcaoPermitida), which is told "Você não tem permissão para
  // acessar esta opção.".
  // Throws std::invalid_argument for a text aimed at an edit the form does not have.
  bool Abre(const std::string& acao, const Parametros& parametros = {}) const;

  // The report service's preview of a report the shell builds at run time (a grid's print).
  using ImpressaoRelatorio = std::function<void(const std::string& titulo, report::Report& relatorio)>;
  void RegistraImpressao(ImpressaoRelatorio impressao) { impressao_ = std::move(impressao); }
  const ImpressaoRelatorio& Impressao() const { return impressao_; }

  // The start page's dashboard; without one the main form leaves its frame empty.
  void RegistraDashBoard(PaginaDashBoard pagina) { dashboard_ = std::move(pagina); }
  const PaginaDashBoard& DashBoard() const { return dashboard_; }

  // The report preview's send of its PDF to the document-flow service: offered while `disponivel`
  // answers true for the session, `envia` given the PDF's path.
  struct EnvioDocumento {
    std::function<bool()> disponivel;
    std::function<void(const std::string& arquivo)> envia;
  };
  void RegistraEnvioDocumento(EnvioDocumento envio) { envio_ = std::move(envio); }
  const EnvioDocumento& Envio() const { return envio_; }

 private:
  void Registra(const std::string& acao, Formulario formulario);
  std::map<std::string, Formulario> formularios_;
  ImpressaoRelatorio impressao_;
  PaginaDashBoard dashboard_;
  EnvioDocumento envio_;
};

// Whether the session's user may open `acao`: an action of the main form only while the menu
// permissions left it visible; a name that is no action of it (an entry without one, or none), and any
// name in a session without the main form, always.
bool AcaoPermitida(const std::string& acao);

// Abre on the current session's registry; false when the session has none.
bool AbreFormularioRegistrado(const std::string& acao, const TRegistroFormularios::Parametros& parametros = {});

}  // namespace orv

// A stand-in for the patient form: "Abre" opens the national health card lookup modally with the
// given update mode, name and birth date; the label then shows the modal result and the chosen
// row's NOME and CNS1.
#pragma once

#include <string>

#include "patients/f_pesquisa_cadsus.h"
#include "platform/web/controls.h"
#include "platform/web/form.h"
#include "platform/web/session.h"
#include "shell/u_sessao.h"
#include "tests/shell/sessao_teste.h"

namespace orv::test {

class TfrmTeste : public web::Form {
 public:
  TfrmTeste(bool alterando, std::string nome, std::string nascimento) : Form("frmTeste") {
    SetCaption("Paciente de teste");
    auto* abre = Add<web::Button>("btnAbre", "Abre");
    lblResultado = Add<web::Label>("lblResultado");
    abre->OnClick = [this, alterando, nome, nascimento] {
      TfrmPesq_Paciente_CNS& f = frmPesq_Paciente_CNS();
      f.Alterando = alterando;
      f.edNome->SetText(nome);
      f.edNascimento->SetText(nascimento);
      int r = f.ShowModal();
      std::string texto = std::to_string(r);
      if (r == web::mrOk && f.cdsLista.RecordCount() > 0)
        texto += " " + f.cdsLista.FieldByName("NOME").AsString() + " " + f.cdsLista.FieldByName("CNS1").AsString();
      lblResultado->SetCaption(texto);
    };
  }
  web::Label* lblResultado;
};

// Sessions of the administrator on `config`'s databases, without admission, showing TfrmTeste.
inline web::AppFactory SessaoTesteCADSUS(Configuracao config, bool alterando = false, std::string nome = "",
                                          std::string nascimento = "") {
  return [=](web::Session& session, const web::QueryParams&) -> std::unique_ptr<web::Form> {
    PreparaSessaoAdministrador(session, config);
    return std::make_unique<TfrmTeste>(alterando, nome, nascimento);
  };
}

}  // namespace orv::test

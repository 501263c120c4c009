// A patient record in memory with the CADSOCIAL columns the card import writes, its phones with the
// telephone text rule as the record form attaches it; and a stand-in patient form whose "Abre" runs
// the card lookup action on it and shows what was imported.
#pragma once

#include <string>

#include "patients/u_importa_cns.h"
#include "platform/data/dataset.h"
#include "platform/web/controls.h"
#include "platform/web/form.h"
#include "platform/web/session.h"
#include "shell/u_change_principal.h"
#include "shell/u_sessao.h"
#include "tests/shell/sessao_teste.h"

namespace orv::test {

inline void CriaPacienteCNS(data::TClientDataSet& cds) {
  using data::FieldType;
  cds.Close();
  cds.AddField("NMATRICULA", FieldType::Integer);
  cds.AddField("DATANASCIMENTO", FieldType::Date);
  const std::pair<const char*, int> textos[] = {
      {"NOME", 70},     {"SEXO", 1},      {"CPF", 14},      {"NCARTAO", 15},  {"EMAIL", 100},  {"CELULAR", 15},
      {"FONE", 15},     {"FONE2", 15},    {"ENDERECO", 60}, {"NUMERO", 10},   {"CD_BAIRRO", 5}, {"CEP", 10},
      {"CD_MUNICIPIO", 7}, {"MAE", 70},   {"PAI", 70},      {"USOMUN", 100}};
  for (const auto& [nome, tamanho] : textos) cds.AddField(nome, FieldType::String, tamanho);
  cds.CreateDataSet();
  for (const char* fone : {"CELULAR", "FONE", "FONE2"}) cds.FieldByName(fone).OnSetText = TChange_principal::CorrigeTELEFONE;
}

class TfrmTestePacienteCNS : public web::Form {
 public:
  // `existente`: the record holds a saved patient (the lookup then runs in update mode).
  TfrmTestePacienteCNS(bool existente, PedidoBuscaCNS pedido) : Form("frmTestePacienteCNS") {
    SetCaption("Paciente de teste");
    CriaPacienteCNS(cdsPaciente);
    if (existente) {
      cdsPaciente.Append();
      cdsPaciente.FieldByName("NMATRICULA").SetAsInteger(7);
      cdsPaciente.FieldByName("NOME").SetAsString(pedido.Nome);
      cdsPaciente.Post();
    } else {
      cdsPaciente.Append();
    }
    auto* abre = Add<web::Button>("btnAbre", "Abre");
    lblResultado = Add<web::Label>("lblResultado");
    abre->OnClick = [this, pedido] {
      auto r = BuscaPacienteCNS(cdsPaciente, pedido);
      lblResultado->SetCaption(r ? "OK " + cdsPaciente.FieldByName("NOME").AsString() + "|" +
                                       cdsPaciente.FieldByName("NCARTAO").AsString() + "|" +
                                       cdsPaciente.FieldByName("CELULAR").AsString()
                                 : "nada");
    };
  }
  data::TClientDataSet cdsPaciente{"cdsPaciente"};
  web::Label* lblResultado;
};

inline web::AppFactory SessaoTestePacienteCNS(Configuracao config, bool existente, PedidoBuscaCNS pedido) {
  return [=](web::Session& session, const web::QueryParams&) -> std::unique_ptr<web::Form> {
    PreparaSessaoAdministrador(session, config);
    return std::make_unique<TfrmTestePacienteCNS>(existente, pedido);
  };
}

}  // namespace orv::test

// The CIH entry forms of an attendance sheet and (f_lancar_cih_SADT) of an SADT order: the sheet or order
// only shown, the patient record and the CIH row saved. They differ from the admission form as
// TfrmLancar_CIH_Atendimento says, and from each other by their Tipo.
#pragma once

#include "hospital/f_lancar_cih.h"
#include "model/u_classe_base.h"

namespace orv {

class TfrmLancar_CIH_Atendimento : public TfrmLancar_CIH_Base {
 protected:
  struct Tipo {
    const char* nome;
    const char* titulo;
    const char* titulo_convenios;
    const TClasse_Base& (*classe)();
    int sql_atendimento;  // the sheet or order with its procedure lines
    int sql_cih;          // TCih's index by the link
    const char* parametro_cih;
    const char* unidade_cih;
    const char* numero_cih;
    bool padroes_da_conta;  // month and guide from the sheet's insurer account
    const char* rotulo_data;
    bool hora;
  };
  explicit TfrmLancar_CIH_Atendimento(const Tipo& tipo);

  data::TClientDataSet& Atendimento() override { return cdsFicha; }
  bool Abre(int numero) override;
  std::optional<Date> DataLimite() override;
  std::string MensagemMesAnterior() const override;
  std::vector<Verificacao> VerificacoesProprias() override;
  std::string PerguntaConvenio() const override;
  std::vector<data::TClientDataSet*> AGravar() override;

 private:
  Tipo tipo_;
};

class TfrmLancar_CIH_FA : public TfrmLancar_CIH_Atendimento {
 public:
  TfrmLancar_CIH_FA();
};

TfrmLancar_CIH_FA& frmLancar_CIH_FA();

}  // namespace orv

// The CIH entry forms: an insurer attendance (an admission here; a sheet or an SADT order in
// f_lancar_cih_FA and f_lancar_cih_SADT) completed for the CIHA and its CIH row written with the patient
// record in one transaction. The three share the search bar, the header, the save checks' table, the
// save step, delete and cancel of TfrmLancar_CIH_Base.
#pragma once

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "platform/base/datetime.h"
#include "platform/data/dataset.h"
#include "platform/web/controls.h"
#include "platform/web/db_controls.h"
#include "platform/web/form.h"

namespace orv {

// The forms' own datasets, in a base listed before the form so that they outlive the controls.
struct TfrmLancar_CIHDados {
  data::TClientDataSet cdsPaciente{"cdsPacienteCih"};
  data::TClientDataSet cdsFicha{"cdsFicha"};   // the sheet or order (sheet and SADT forms)
  data::TClientDataSet cdsConta{"cdsContaCih"};  // the admission's insurer accounts, never saved
};

class TfrmLancar_CIH_Base : public TfrmLancar_CIHDados, public web::Form {
 public:
  ~TfrmLancar_CIH_Base() override;

  // A save check: when `falha` holds, the box of `tipo` (0 alert, 3 Yes/No question that goes on with
  // Yes) shows `mensagem` and the focus goes to `foco`.
  struct Verificacao {
    std::function<bool()> falha;
    int tipo;
    std::string mensagem;
    web::Control* foco;
  };

  void UniFormShow();
  void btnAlterarClick();
  void edApresentacaoExit();
  void btnSalvarClick();
  void btnExcluirClick();
  void btnCancelarClick();
  void btnConvenioClick();

  static data::TClientDataSet& Cih();
  // The field's trimmed text; a row being appended counts.
  static std::string Texto(const data::TClientDataSet& ds, const char* campo);

  web::Label* lblBusca;
  web::Edit* edBusca;  // edInternacao or edFicha
  web::Button* btnAlterar;
  web::Button* btnExcluir;
  web::DBEdit* dbeAPRESENTACAO;
  web::DBEdit* dbePacCD_CONVENIO;
  web::Button* btnConvenio;
  web::DBEdit* dbeCONV_CARTEIRA;
  web::DBEdit* dbeCEP;
  web::DBEdit* dbeMAE;
  web::DBEdit* dbeCD_GUIA_SOLICITACAO;
  web::Button* btnCancelar;
  web::Button* btnSalvar;
  web::Button* btnSair;

 protected:
  TfrmLancar_CIH_Base(const std::string& nome, const std::string& titulo, const std::string& busca,
                      const std::string& rotulo_busca, const std::string& titulo_convenios);

  // The attendance's dataset: the admission or the sheet/order.
  virtual data::TClientDataSet& Atendimento() = 0;
  // Reads the attendance `numero` of the working unit with its CIH row and patient, in editing; false
  // when the unit has no such attendance.
  virtual bool Abre(int numero) = 0;
  // The date the month may not be before, and the message then.
  virtual std::optional<Date> DataLimite() = 0;
  virtual std::string MensagemMesAnterior() const = 0;
  // The checks after the shared ones, in order; and the insurer question's text.
  virtual std::vector<Verificacao> VerificacoesProprias() { return {}; }
  virtual std::string PerguntaConvenio() const = 0;
  // What the save step writes, in order, after the form posted its own.
  virtual void PostaProprios() {}
  virtual std::vector<data::TClientDataSet*> AGravar() = 0;
  virtual void LimpaMesDoAtendimento() {}

  // The header and body rows the kinds add between the shared ones.
  web::Panel* pnCabecalho;
  web::Panel* pnCorpo;

  // Reads `sql` into `destino`, which keeps its provider.
  static void Le(data::TClientDataSet& destino, const std::string& sql, std::vector<data::TParam> params);
  // A read-only text of a field.
  web::DBEdit* Mostra(web::Container* pai, const std::string& nome, data::TClientDataSet& ds,
                      const std::string& campo, const std::string& rotulo);
  void AbreCih(int indice, std::vector<data::TParam> params, const std::vector<std::pair<std::string, data::Variant>>& elo);
  void AbrePaciente(const data::Variant& nmatricula);

 private:
  void Estado();
  void Termina();
  void Fecha();
  std::vector<Verificacao> Verificacoes();
  // The datasets back in editing with what they held before a save that failed.
  void Devolve(const std::vector<std::pair<data::TClientDataSet*, data::TDataPacket>>& antes);
  std::string titulo_convenios_;
};

class TfrmLancar_CIH_Internacao : public TfrmLancar_CIH_Base {
 public:
  TfrmLancar_CIH_Internacao();

  void btnProcedimentoClick();
  void btnCidClick(const std::string& campo);

  web::Panel* pnObstetrico;
  web::DBEdit* dbeID_PROCED_REA;
  web::DBEdit* dbeCD_CID_PRINC;
  web::DBEdit* dbeCD_CID_SEC;
  web::DBEdit* dbeNRO_DECL_OBITO;
  web::DBEdit* dbeNRO_DECL_NASCTO;

 protected:
  data::TClientDataSet& Atendimento() override;
  bool Abre(int numero) override;
  std::optional<Date> DataLimite() override;
  std::string MensagemMesAnterior() const override;
  std::vector<Verificacao> VerificacoesProprias() override;
  std::string PerguntaConvenio() const override;
  void PostaProprios() override;
  std::vector<data::TClientDataSet*> AGravar() override;
  void LimpaMesDoAtendimento() override;
};

TfrmLancar_CIH_Internacao& frmLancar_CIH_Internacao();

}  // namespace orv

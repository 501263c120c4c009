// The neighbourhood register (table REGIAO), each neighbourhood in a municipality, and the merge of two
// neighbourhoods with every address that points to the removed one.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "platform/web/db_controls.h"
#include "tables/u_cadastro.h"

namespace orv {

// The statements of a neighbourhood merge, in their order (:MANTIDA kept, :REMOVIDA removed).
const std::vector<std::string>& ComandosUnificacaoBairro();

// A typed neighbourhood code written with 5 digits; nullopt for text that is no whole number from 1 to 99999.
std::optional<std::string> CodigoBairro(const std::string& texto);

class TfrmBairros : public TfrmCadastro {
 public:
  TfrmBairros();

  void PreencheMunicipios();
  void dbeCD_BAIRROExit();
  void btnBuscaNaturalidadeClick();
  void btnUnificarClick();

  web::Edit* edNome;
  web::ComboBox* cbPesqMunicipios;
  web::DBEdit* dbeCD_BAIRRO;
  web::DBEdit* dbeBAIRRO;
  web::DBEdit* dbeCD_MUNICIPIO;
  web::Button* btnBuscaNaturalidade;
  web::DBEdit* dbeMUNICIPIO;
  web::DBEdit* dbeUF;
  web::Button* btnUnificar;

 protected:
  void MontaPesquisa(std::string& sql, std::vector<data::TParam>& params) override;
  bool ValidaGravacao() override;
  std::string PerguntaExclusao() override;
  void AposIncluir() override { dbeBAIRRO->SetFocus(); }
  void AposAlterar() override { dbeBAIRRO->SetFocus(); }
  web::Control* CampoChave() override { return dbeCD_BAIRRO; }
  void ListaVaziaAposGravar(const std::string& descricao) override { edNome->SetText(descricao); }
  bool Imprime() override;
  void AoMostrar() override { PreencheMunicipios(); }
  void AposMensagemGravacao() override { PreencheMunicipios(); }
  void AposAbrirRegistro() override;

 private:
  // The municipality codes of the filter's items after "Todos" and "Nenhum".
  std::vector<std::string> municipios_;
  std::optional<std::string> digitado_;  // the code's last typed text
};

TfrmBairros& frmBairros();

}  // namespace orv

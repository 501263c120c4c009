// The street register (table RUAS): a new street entered by its postal code through the postal-code
// service, the change of a street's code and the merge of two streets, each with every address that
// points to them.
#pragma once

#include <string>
#include <vector>

#include "platform/web/db_controls.h"
#include "platform/web/vantarel_controls.h"
#include "tables/u_cadastro.h"

namespace orv {

// The street type of a name from the postal-code service: 8 (avenue) or 81.
int TipoLogradouroCEP(const std::string& nome);

class TfrmLogradouros : public TfrmCadastro {
 public:
  TfrmLogradouros();

  void dbeSIGEPExit();
  void edCodigoExit();
  void edBairroExit();
  void btnPesq_TipoClick();
  void btnPesq_MunicipioClick();
  void btnPesq_BairroClick();
  void btnBuscaBairroClick();
  void btnBuscaMunicipioClick();
  void btnTrocaClick();
  void btnUnificarClick();
  // The search of the bar, refused with "Código Inválido!" when the code or the type is no whole number.
  void Pesquisar();

  web::Edit *edNome, *edCodigo, *edTipo, *edBairro, *edMunicipio;
  web::Button *btnPesq_Tipo, *btnPesq_Bairro, *btnPesq_Municipio;
  web::Label* lblCodigo;
  web::DBEdit* dbeSIGEP;
  web::DBEdit* dbeCD_LOGRADOURO;
  web::DBEdit* dbeNOME;
  web::TUniVantarelDBComboBox* dblCD_TIPOLOGR;
  web::DBEdit *dbeNR_INI, *dbeNR_FIM;
  web::DBEdit* dbeCD_MUNICIPIO;
  web::Button* btnBuscaMunicipio;
  web::DBEdit *dbeMUNICIPIO, *dbeUF;
  web::DBEdit* dbeCD_BAIRRO;
  web::Button* btnBuscaBairro;
  web::DBEdit* dbeBAIRRO;
  web::Label* lblCEP;
  web::DBEdit* dbeCEP;
  web::DBEdit* dbeCEP_Inclusao;
  web::DBEdit *dbeSEGMENTO, *dbeAREA;
  web::Button* btnUnificar;
  web::Button* btnTroca;

 protected:
  void MontaPesquisa(std::string& sql, std::vector<data::TParam>& params) override;
  bool ValidaGravacao() override;
  std::string PerguntaExclusao() override;
  void AposIncluir() override;
  void AposAlterar() override;
  web::Control* CampoChave() override { return nullptr; }
  void ListaVaziaAposGravar(const std::string& descricao) override { edNome->SetText(descricao); }
  void AposAbrirRegistro() override { LayoutExibicao(); }
  void AposMensagemGravacao() override { LayoutExibicao(); }
  bool Imprime() override;
  void AoMostrar() override;

 private:
  void LayoutExibicao();
  void CarregaTipos();
  // Rewrites a territory edit with `digitos` digits; false (with the alert) when it is no whole number.
  void Territorio(web::DBEdit& edit, const std::string& campo, int digitos, const std::string& mensagem);
  void HabilitaEndereco(bool bairro, bool municipio);
};

TfrmLogradouros& frmLogradouros();

}  // namespace orv

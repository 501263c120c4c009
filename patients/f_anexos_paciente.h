// A patient's documents: the list of the patient's attachments, each with its type, observation and file
// (a JPEG or PNG picture, or a PDF), the document in the main database and its bytes in the photo database,
// both saved in one transaction.
#pragma once

#include <filesystem>
#include <string>

#include "platform/data/dataset.h"
#include "platform/web/controls.h"
#include "platform/web/db_controls.h"
#include "platform/web/form.h"
#include "platform/web/grid.h"
#include "platform/web/vantarel_controls.h"

namespace orv {

struct TfrmAnexos_PacienteDados {
  data::TClientDataSet cdsLista{"cdsLista"};
};

// The kind of a file by its name's extension, "I" a picture, "P" a PDF, "" another; the bytes must match
// it: a JPEG or PNG signature for "I", "%PDF-" within the first 1,024 bytes for "P", else "".
std::string TipoArquivoAnexo(const std::string& nome, std::string_view conteudo);

class TfrmAnexos_Paciente : public TfrmAnexos_PacienteDados, public web::Form {
 public:
  TfrmAnexos_Paciente();

  void UniFormShow();
  void CarregaLista();
  void CarregaLinha();
  void btnIncluirClick();
  void btnAlterarClick();
  void btnCarregarClick();
  void uplAnexoCompleted(const std::string& nome, const std::filesystem::path& salvo);
  void btnLimparClick();
  void btnSalvarClick();
  void btnCancelarClick();
  void btnExcluirClick();
  void btnBusca_Novo_TipoDocumentoClick();

  std::filesystem::path _ArquivoUpload;

  web::Edit *edPaciente, *edNome;
  web::Button *btnIncluir, *btnAlterar, *btnExcluir, *btnImprimir;
  web::Button *btnSalvar, *btnCancelar, *btnSair;
  web::Panel* pnNavegar;
  web::Label* lblRegistro;
  web::PageControl* pgcPrincipal;
  web::TabSheet *tsCadastro, *tsVisualizar;
  web::DBGrid* dbgLista;
  web::TUniVantarelDBComboBox* dblID_TIPO_ANEXO;
  web::Button* btnBusca_Novo_TipoDocumento;
  web::DBEdit* dbeOBSERVACAO;
  web::PageControl* pgcArquivo;
  web::TabSheet *tsImagem, *tsPDF;
  web::Image* imgAnexo;
  web::DBCheckBox *dbxAJUSTAR, *dbxCENTRALIZAR;
  web::UrlFrame* fmeAnexo;
  web::Button *btnCarregar, *btnLimpar;
  web::FileUpload* uplAnexo;

 private:
  void Estado(bool edicao);
  void Navega(int passo);
  // Fills the type choice from cdsLisTipAnex, read again first when `ler`.
  void PreencheTipos(bool ler);
  void MostraImagem();
  void MostraPDF(const std::string& bytes);
  void AbreDocumento(int indice, const std::vector<data::TParam>& params);
  void AbreConteudo(int indice, const std::vector<data::TParam>& params);
  bool Carregado() const;
};

TfrmAnexos_Paciente& frmAnexos_Paciente();

}  // namespace orv

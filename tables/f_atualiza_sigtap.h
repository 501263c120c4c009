// The SIGTAP import: uploads the ministry's zip package, checks every checked step's files against
// their layouts, and brings the package into the SUS registers and compatibility tables, each step
// in one transaction of its own, with progress pushed to the browser and a cancel served meanwhile.
#pragma once

#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "platform/data/dataset.h"
#include "platform/web/controls.h"
#include "platform/web/form.h"
#include "platform/web/progress_bar.h"

namespace orv {

// How often a step pushes its progress to the browser while it reads its file.
enum class TRefresco { Nenhum, CadaLinha, CadaDecimo };

enum class TTipoPasso { Cadastro, Procedimento, Relacao, TUSS };

// One step of the run, in the run's order.
struct PassoSIGTAP {
  const char* CheckBox;  // "cbCad_Grupos"
  const char* Caption;
  const char* Titulo;  // shown in lbTabela while it runs
  std::vector<const char*> Rotulos;   // "1/": one per file
  std::vector<const char*> Arquivos;  // the files it reads, in order
  int Posicao;  // of ppGeral after the step (checked or not)
  TTipoPasso Tipo;
  TRefresco Refresco;
  // Relation steps: the table, the statement that empties it, and the principal flag (position 15 of the
  // CID file) the lines must carry; `AtualizaOuInsere` writes a repeated pair once.
  const char* Tabela = "";
  const char* Esvazia = "";
  const char* Principal = "";
  bool AtualizaOuInsere = false;
};
const std::vector<PassoSIGTAP>& PassosSIGTAP();

// A step that failed: its transaction was rolled back and the run stops.
class EFalhaPasso : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

class TfrmAtualiza_SIGTAP : public web::Form {
 public:
  TfrmAtualiza_SIGTAP();

  void btnAbrirClick();
  void uplAnexoCompleted(const std::string& nome, const std::filesystem::path& salvo);
  void btnOkClick();
  void btnCancelarClick();
  void cbOpcaoCloseUp();

  // Where the last upload was unpacked (empty before one).
  const std::filesystem::path& CaminhoArquivo() const { return _CaminhoArquivo; }

  web::Edit* edCaminho;
  web::Button* btnAbrir;
  web::Button* btnOk;
  web::Button* btnCancelar;
  web::Label* lblTempo;
  web::ComboBox* cbOpcao;
  web::ComboBox* cbCondicao;
  std::vector<web::CheckBox*> cbPassos;  // in the order of PassosSIGTAP()
  std::vector<web::Label*> pnPassos;     // "->" while the step runs, "Ok" once done
  web::Label* lbTabela;
  web::ProgressBar* ppTabela;
  web::Label* lbRegistro;
  web::Label* lbTotal;
  web::ProgressBar* ppGeral;
  web::FileUpload* uplAnexo;

 private:
  // The package's files of every checked step and their layouts; the refusal's text, or empty.
  std::string ConferePacote() const;
  void Executa(size_t i);
  bool IniciaPasso(size_t i);
  void TerminaPasso(size_t i);
  // Pushes the form to the browser and serves the events that came meanwhile (the cancel button).
  void Atualiza();
  // Reads `arquivo` line by line, counting and refreshing as the step's frame does.
  void LeArquivo(size_t i, const std::string& arquivo, const std::function<void(const class TArquivoFixo&)>& linha);
  EFalhaPasso Falha(size_t i, const std::string& arquivo, int linha, const std::string& motivo) const;
  void HabilitaOpcoes(bool on);

  void Cadastro(size_t i);
  void Procedimentos(size_t i);
  void Relacao(size_t i);
  void TUSS(size_t i);
  // The step's dataset of the billing data module for a register file, and its query.
  data::TClientDataSet& DatasetDe(const std::string& arquivo);
  void AbreDataset(data::TClientDataSet& ds, const std::string& sql, const std::string& chaves,
                   std::vector<data::TParam> params = {});
  // Saves the datasets in one save; a failure throws naming the step and file.
  void Grava(size_t i, const std::string& arquivo, const std::vector<data::TClientDataSet*>& datasets);
  // Raises the key counter of PROCEDIMENTO to the highest number in use (numbers given before it kept them).
  void AcertaContador();

  bool vCancelar = false;
  std::string Inicio, Fim;
  std::filesystem::path _ArquivoUpload;
  std::filesystem::path _CaminhoArquivo;
  int uploads_ = 0;
  std::vector<std::pair<std::string, int>> recusadas_;  // step title, lines the database refused
};

TfrmAtualiza_SIGTAP& frmAtualiza_SIGTAP();

}  // namespace orv

// The document-flow service's file store: registers, folders inside a register's root and the upload of
// a file of the session into a folder.
#pragma once

#include <cstdint>
#include <string>

#include "admin/u_trevinus_request.h"
#include "platform/base/datetime.h"

namespace orv {

struct TTrevinusFilesArquivo {
  std::string Download = "S";
  std::string Alterar = "S";
  std::string Excluir = "S";
  int16_t Status = 0;
  std::string ContentType = "application/pdf";
  int64_t Pasta = 0;
  std::string Descricao;
  std::string Ocerizar = "S";
  std::string Assinar = "N";
  std::string Arquivo;  // the local file; not sent as a member
  std::string Json() const;
};

struct TTrevinusFilesPasta {
  // Described by the moment of its creation, "dd/mm/yyyy - hh:mm:ss".
  explicit TTrevinusFilesPasta(const DateTime& agora = DateTime::Now());
  std::string Descricao;
  int64_t Cadastro = 0;
  std::string Raiz = "N";
  std::string Alterar = "S";
  std::string Excluir = "S";
  std::string Abrir = "S";
  std::string Criar = "S";
  std::string Upload = "S";
  std::string Json() const;
};

struct TTrevinusFilesCadastro {
  std::string Tabela;
  std::string Sistema = "ZIV";
  std::string Origem;
  int64_t Id = 0;  // not sent as a member
  std::string Json() const;
};

class TTrevinusFiles {
 public:
  explicit TTrevinusFiles(TTrevinusConfig config) : config_(std::move(config)) {}

  // Uploads the file (only one inside the session's folder): the folder id of the answer, 0 when it is
  // not 200, 201 or 204. A file outside the folder is refused before anything is sent.
  int64_t Enviar(TTrevinusFilesArquivo arquivo);
  // A new folder inside the register's root; its id, 0 when the creation failed.
  int64_t PastaRaiz(TTrevinusFilesPasta pasta);
  int64_t NovoCadastro(TTrevinusFilesCadastro cadastro);
  bool AlterarCadastro(TTrevinusFilesCadastro cadastro);

 private:
  TTrevinusConfig config_;
};

}  // namespace orv

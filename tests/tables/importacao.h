// Sessions of the administrator on a test database showing one import form as the main page, driven
// through the session protocol: files put in the session folder as an upload leaves them, questions
// answered, message boxes read, and the database read back.
#pragma once

#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "platform/web/session.h"
#include "shell/u_mensagens.h"
#include "shell/u_sessao.h"
#include "shell/u_trata_erros.h"
#include "tests/platform/web/test_client.h"
#include "tests/shell/mensagens_sessao.h"
#include "tests/support/temp_dir.h"
#include "tests/support/test_database.h"

namespace orv::test {

// The session's main data module on `banco` (and a log database), the working unit `unidade` when
// given, and `TForm` as the main page.
template <class TForm>
web::AppFactory SessaoImportacao(const TestDatabase& banco, const TestDatabase& log, int unidade = 0) {
  Configuracao config;
  config.banco = banco.options().location;
  config.usuario = banco.options().user;
  config.senha = banco.options().password;
  config.banco_log = log.options().location;
  if (!log.options().user.empty()) config.usuario_log = log.options().user;
  config.senha_log = log.options().password;
  config.banco_fotos = "/srv/fotos.fdb";
  return [config, unidade](web::Session& session, const web::QueryParams&) -> std::unique_ptr<web::Form> {
    TSessaoOrvalune& s = session.Single<TSessaoOrvalune>();
    s.config = config;
    s.mm.US_CODIGO = "1";
    s.mm.US_LOGIN = "ADMIN";
    s.mm.CAM_SESSAO = session.CacheDir();
    s.dm = std::make_unique<Tdm>(s.mm, s.config);
    // As the program's sessions: translated errors reach the user in a message box.
    auto caixa = [](const std::string& texto, TipoMensagem tipo) {
      MostraMensagemIcone(texto, static_cast<int>(tipo));
    };
    s.dm->Mensagens = caixa;
    session.SetExceptionHandler([caixa](const std::exception& e) { TrataErros(e, caixa); });
    if (unidade) s.dm->AbreUnidadeAtual(unidade);
    return std::make_unique<TForm>();
  };
}

// The main page as its form class.
template <class TForm>
TForm& Formulario(web::test::TestClient& c) {
  return dynamic_cast<TForm&>(*c.session().MainForm());
}

// Copies `origem` into the session folder under `nome` and hands it to the form's upload handler.
template <class TForm>
void Envia(web::test::TestClient& c, const std::filesystem::path& origem, const std::string& nome) {
  std::filesystem::path destino = c.session().CacheDir() / nome;
  std::filesystem::copy_file(origem, destino, std::filesystem::copy_options::overwrite_existing);
  c.Run([&] { Formulario<TForm>(c).uplAnexoCompleted(nome, destino); });
}

// Clicks `botao` and answers "Sim" to the question it asks; waits until the session is idle again.
bool ClicaEConfirma(web::test::TestClient& c, const std::string& botao);

// Runs `sql` on `banco` and returns its rows, each column as text ("" for null).
std::vector<std::vector<std::string>> Linhas(const TestDatabase& banco, const std::string& sql);
// The first column of the first row of `sql`.
std::string Valor(const TestDatabase& banco, const std::string& sql);
void Executa(const TestDatabase& banco, const std::vector<std::string>& sqls);

}  // namespace orv::test

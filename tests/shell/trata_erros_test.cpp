/*
 * Pins down how error texts become the messages a user reads, first with tables of literal inputs
 * and then with errors a Firebird database raises. TraduzErro picks a rule by error class and
 * text, TraduzExcecao is handed the exception itself, and TraduzErroGravacao works on the driver's
 * text for failed writes. The last test builds its tables and rows in separate committed
 * transactions, since each later statement needs what came before in order to fail in the intended
 * way.
 */
#include "shell/u_trata_erros.h"

#include <gtest/gtest.h>

#include "platform/data/errors.h"
#include "platform/db/firebird.h"
#include "tests/support/test_database.h"

namespace orv {
namespace {

// Shared tail of the messages about a missing or changed column or table. It begins with a line
// break, and the rules differ in what precedes it: the BancoDados cases append it directly, while
// the Outra cases have a space before it, which the exact comparison covers too.
const std::string C = "\rSerá necessário atualizar o sistema.\r\rCaso a atualização não resolver, entre em contato com o seu Representante!";

struct Case {
  ClasseErro classe;
  std::string mensagem;
  bool mostrar;
  std::string texto;
};

// Similar texts lead to different messages by class: "cdsX: Field 'NOME' not found" names the
// table under BancoDados, while "Field X NOME not found" under Outra gives just the column.
// "Arquivo not found" is suppressed instead of reaching the general message that "falhou" gets.
TEST(TrataErros, RulesInOrder) {
  const Case cases[] = {
      {ClasseErro::BancoDados, "cdsX: Field 'NOME' not found", true,
       "O Campo \"NOME\" não foi encontrado na tabela cdsX!" + C},
      {ClasseErro::BancoDados, "cdsX: Field 'VALOR' is not of the expected type", true,
       "O tipo do campo \"VALOR\" foi modificado!" + C},
      {ClasseErro::BancoDados, "Key violation", true, "Não foi possível inserir registro. Violação de chave!"},
      {ClasseErro::BancoDados, "Field 'NOME' must have a value", true, "O campo 'NOME' deve ser preenchido!"},
      {ClasseErro::BancoDados, "Record/key deleted", true, "Este registro foi excluído por outro usuário!"},
      {ClasseErro::BancoDados, "Cannot focus a disabled or invisible window", false, ""},
      {ClasseErro::BancoDados, "'abc' is not a valid floating point value", true, "Número inválido, favor corrigir!"},
      {ClasseErro::BancoDados, "200 is not a valid value for field 'IDADE'. The allowed range is 0 to 150", true,
       "O valor informado (200) é inválido!\rO valor deve estar entre  (0)  e  (150)"},
      {ClasseErro::BancoDados, "qualquer", true, "Ocorreu o seguinte erro: qualquer"},
      {ClasseErro::BancoDados, "", false, ""},
      {ClasseErro::Outra, "Dynamic SQL Error\nSQL error code = -204\nTable unknown\nCONTAS\nAt line 1, column 15", true,
       "A tabela \"CONTAS\" não foi encontrada no banco de dados! " + C},
      {ClasseErro::Outra, "Dynamic SQL Error\nColumn unknown\nX.NOME\nAt line 1", true,
       "O Campo \"X.NOME\" não foi encontrado na tabela! " + C},
      {ClasseErro::Outra, "Field X NOME not found", true, "O Campo \"NOME\" não foi encontrado na tabela! " + C},
      {ClasseErro::Outra, "Arquivo not found", false, ""},
      {ClasseErro::Outra, "Usuario e/ou senha invalidos", true, "Usuário e/ou senha inválidos!"},
      {ClasseErro::Outra, "falhou", true, "O seguinte erro ocorreu.\rErro:falhou"},
      {ClasseErro::Conversao, "'x' não é uma data válida", true,
       "Data ou número inválido! Verifique.\r\rO seguinte Erro Ocorreu:'x' não é uma data válida"},
  };
  for (const auto& c : cases) {
    MensagemErro m = TraduzErro(c.classe, c.mensagem);
    EXPECT_EQ(m.mostrar, c.mostrar) << c.mensagem;
    EXPECT_EQ(m.texto, c.texto) << c.mensagem;
    if (m.mostrar) {
      EXPECT_EQ(m.tipo, TipoMensagem::Erro) << c.mensagem;
    }
  }
}

TEST(TrataErros, ClassifiesExceptions) {
  EXPECT_FALSE(TraduzExcecao(data::EAbort()).mostrar) << "a silent abort shows nothing";
  EXPECT_EQ(TraduzExcecao(data::EDatabaseError("cdsX: Field 'NOME' not found")).texto,
            "O Campo \"NOME\" não foi encontrado na tabela cdsX!" + C);
  EXPECT_EQ(TraduzExcecao(std::runtime_error("x")).texto, "O seguinte erro ocorreu.\rErro:x");
  // Collects what TrataErros hands to its display callback; a silent abort must leave it empty.
  std::string shown;
  TrataErros(data::EAbort(), [&](const std::string& t, TipoMensagem) { shown = t; });
  EXPECT_EQ(shown, "");
}

TEST(TrataErroGravacao, RulesInOrder) {
  struct G {
    std::string mensagem;
    std::string inicio;
    TipoMensagem tipo;
  };
  // The first message holds both a deadlock and a name starting with FK_, and must take the
  // deadlock rule: it is the one case here of type Erro, announcing that the system will close.
  const G cases[] = {
      {"deadlock\nupdate conflicts with concurrent update FK_X", "Ocorreram problemas e o sistema será finalizado!",
       TipoMensagem::Erro},
      {"violation of FOREIGN KEY constraint \"FK_CONTAS_1\"", "Atenção!!! \r\rExistem outros registros",
       TipoMensagem::Alerta},
      {"violation of PRIMARY or UNIQUE KEY constraint \"PK_USUARIOS\"", "Atenção!!! \r\rViolação de chave primária!",
       TipoMensagem::Alerta},
      {"Field 'X' must have a value", "Atenção!!! \r\rCampo de preencimento obrigatório", TipoMensagem::Alerta},
      {"Column unknown\nX", "Atenção!!! \r\rCampo não encontrado no Banco de Dados...", TipoMensagem::Alerta},
      {"outra coisa", "Ocorreram Problemas...\r\routra coisa", TipoMensagem::Alerta},
  };
  for (const auto& c : cases) {
    MensagemErro m = TraduzErroGravacao(c.mensagem);
    EXPECT_EQ(m.texto.rfind(c.inicio, 0), 0u) << c.mensagem << " -> " << m.texto;
    EXPECT_EQ(m.tipo, c.tipo) << c.mensagem;
  }
  EXPECT_NE(TraduzErroGravacao("violation of FOREIGN KEY constraint \"fk_x\"").texto.find("FOREIGN KEY CONSTRAINT \"FK_X\""),
            std::string::npos)
      << "the whole driver text follows in upper case";
  EXPECT_EQ(AcaoConciliacao(TipoAtualizacao::Exclusao), TReconcileAction::raCancel);
  EXPECT_EQ(AcaoConciliacao(TipoAtualizacao::Inclusao), TReconcileAction::raCorrect);
  EXPECT_EQ(AcaoConciliacao(TipoAtualizacao::Modificacao), TReconcileAction::raCorrect);
}

// Real errors provoked on an embedded database reach the right rules.
TEST(TrataErroGravacao, RealFirebirdErrors) {
  orv::test::TestDatabase db;
  auto att = db.Open();
  {
    // Firebird makes a new table usable for rows once its transaction commits, so the tables get a
    // transaction of their own before the first insert.
    auto tx = att->Start();
    att->ExecuteImmediate(*tx, "CREATE TABLE PAI (ID INTEGER NOT NULL, NOME VARCHAR(10) NOT NULL, CONSTRAINT PK_PAI PRIMARY KEY (ID))");
    att->ExecuteImmediate(*tx,
                          "CREATE TABLE FILHO (ID INTEGER NOT NULL PRIMARY KEY, ID_PAI INTEGER, "
                          "CONSTRAINT FK_FILHO_PAI FOREIGN KEY (ID_PAI) REFERENCES PAI (ID))");
    tx->Commit();
  }
  // Runs one statement that is meant to fail and returns the driver's text, or an empty string if
  // it succeeded. The transaction is not committed on either path, and the zero lock timeout makes
  // a conflict with another transaction fail at once instead of waiting.
  auto error_of = [&](const char* sql) -> std::string {
    auto tx = att->Start({.lock_timeout_seconds = 0});
    try {
      att->Execute(*tx, sql);
    } catch (const db::Error& e) {
      return e.what();
    }
    return "";
  };
  {
    // Committed so that the row with ID 1 and NOME 'a' is visible to the separate transactions of
    // error_of, whose duplicates depend on it.
    auto tx = att->Start();
    att->Execute(*tx, "INSERT INTO PAI VALUES (1, 'a')");
    tx->Commit();
  }
  std::string key = error_of("INSERT INTO PAI VALUES (1, 'b')");
  EXPECT_NE(TraduzErroGravacao(key).texto.find("Violação de chave primária!"), std::string::npos) << key;
  // A unique key of any name and a unique index without a prefix take the same rule.
  {
    auto tx = att->Start();
    att->ExecuteImmediate(*tx, "ALTER TABLE PAI ADD CONSTRAINT UK_X UNIQUE (NOME)");
    att->ExecuteImmediate(*tx, "CREATE TABLE OUTRA (ID INTEGER NOT NULL, NOME VARCHAR(10))");
    att->ExecuteImmediate(*tx, "CREATE UNIQUE INDEX OUTRA_NOME ON OUTRA (NOME)");
    tx->Commit();
  }
  {
    auto tx = att->Start();
    att->Execute(*tx, "INSERT INTO OUTRA VALUES (1, 'a')");
    tx->Commit();
  }
  // ID 2 is free in both tables, so the one collision left is NOME 'a': with UK_X in PAI and with
  // the index OUTRA_NOME in OUTRA.
  for (const char* sql : {"INSERT INTO PAI VALUES (2, 'a')", "INSERT INTO OUTRA VALUES (2, 'a')"}) {
    std::string unico = error_of(sql);
    EXPECT_NE(TraduzErroGravacao(unico).texto.find("Violação de chave primária! Registro já existe..."),
              std::string::npos)
        << sql << ": " << unico;
  }
  std::string fk = error_of("INSERT INTO FILHO VALUES (1, 99)");
  EXPECT_NE(TraduzErroGravacao(fk).texto.find("Erro de chave estrangeira"), std::string::npos) << fk;
  std::string column = error_of("UPDATE PAI SET NADA = 1");
  EXPECT_NE(TraduzErroGravacao(column).texto.find("Campo não encontrado"), std::string::npos) << column;

  // A record updated by another open transaction: the second writer fails at once (no wait).
  auto other = db.Open();
  // Holds an uncommitted update of row 1 on a second connection; it has to stay open until
  // error_of has tried to change the same row.
  auto holder = other->Start();
  other->Execute(*holder, "UPDATE PAI SET NOME = 'x' WHERE ID = 1");
  std::string lock = error_of("UPDATE PAI SET NOME = 'y' WHERE ID = 1");
  EXPECT_NE(TraduzErroGravacao(lock).texto.find("DEADLOCK"), std::string::npos) << lock;
  holder->Rollback();
}

}  // namespace
}  // namespace orv

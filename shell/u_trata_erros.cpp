/*
 * Translates error texts by searching them for known phrases and building a Portuguese message
 * from the first rule that matches, often with a field or table name cut out of the original.
 * TraduzExcecao sorts a caught exception into a class, and TraduzErro sends its text to the rules
 * of that class. Failed writes go through TraduzErroGravacao, a separate rule set with an answer
 * for any text. The Trata functions hand the result to the session's display callback and swallow
 * whatever is thrown on the way.
 */
#include "shell/u_trata_erros.h"


#include "platform/data/errors.h"
#include "platform/base/text.h"

namespace orv {
namespace {

const std::string CR = "\r";
// Must stay below CR: objects at namespace scope in one file are initialized in order of
// definition, and this one is built from CR.
const std::string kFechamento = CR + "Será necessário atualizar o sistema." + CR + CR +
                                "Caso a atualização não resolver, entre em contato com o seu Representante!";

// Upper case of ASCII letters; accented letters keep their bytes, which the rules never search for.
bool Contains(const std::string& s, const char* what) { return s.find(what) != std::string::npos; }

// Substring from a 0-based start for `count` characters, clamped to the text.
std::string Slice(const std::string& s, long start, long count) {
  if (start < 0) start = 0;
  // substr throws when the start lies past the end, and a negative count would turn into a huge
  // unsigned one; both give an empty text here.
  if (start >= static_cast<long>(s.size()) || count <= 0) return "";
  return s.substr(static_cast<size_t>(start), static_cast<size_t>(count));
}

// The rest of the line that begins at `from`, without its line feed; the whole remainder when no
// line feed follows, and empty when `from` is past the end.
std::string UpToLineFeed(const std::string& s, size_t from) {
  if (from >= s.size()) return "";
  size_t lf = s.find('\n', from);
  return s.substr(from, lf == std::string::npos ? std::string::npos : lf - from);
}

MensagemErro Mostra(std::string texto, TipoMensagem tipo = TipoMensagem::Erro) { return {true, std::move(texto), tipo}; }

// The first matching rule wins, so the order of the tests matters. Phrases are searched in the
// upper-case copy U, while names are cut from E to keep their case; offsets found in U serve E
// because the conversion changes no lengths.
MensagemErro RegrasBancoDados(const std::string& E) {
  const std::string U = UpperAscii(E);
  if (Contains(U, "FIELD") && Contains(U, "NOT FOUND")) {
    size_t f = U.find("FIELD");
    size_t q = E.find('\'', f + 7);
    // With "cdsUA: Field 'SEXO' not found", FIELD is at 7, so the name starts at 14, past the
    // word, a space and the quote, and the closing quote at 18 leaves 4 characters: SEXO. Without
    // a closing quote the huge count takes the rest of the text.
    std::string nome = Slice(E, static_cast<long>(f + 7), q == std::string::npos ? 1L << 30 : static_cast<long>(q - f - 7));
    // Drops the colon and space before FIELD: cutting the same example at 5 leaves "cdsUA".
    std::string tabela = f >= 2 ? E.substr(0, f - 2) : "";
    return Mostra("O Campo \"" + nome + "\" não foi encontrado na tabela " + tabela + "!" + kFechamento);
  }
  if (Contains(U, "FIELD") && Contains(U, "IS NOT OF THE EXPECTED TYPE")) {
    size_t f = U.find("FIELD");
    size_t q = E.find('\'', f + 7);
    std::string nome = Slice(E, static_cast<long>(f + 7), q == std::string::npos ? 1L << 30 : static_cast<long>(q - f - 7));
    return Mostra("O tipo do campo \"" + nome + "\" foi modificado!" + kFechamento);
  }
  // Compared as a whole, so a longer text that merely contains these words goes on to the later
  // rules.
  if (U == "KEY VIOLATION") return Mostra("Não foi possível inserir registro. Violação de chave!");
  if (U == "MASTER HAS DETAIL RECORDS. CANNOT DELETE OR MODIFY.")
    return Mostra("Não é possivel remover este registro." + CR + "Ele está sendo utilizado em outro(s) cadastro(s)." +
                  CR + CR + "Verifique e tente novamente...");
  if (Contains(U, "A VALID DATE")) return Mostra("Data inválida, favor corrigir.");
  if (Contains(U, "MUST HAVE A VALUE")) {
    // From the 7th character through the second character before the words.
    long end = static_cast<long>(U.find("MUST HAVE A VALUE")) - 2;
    // "Field 'NOME' must have a value" has the words at 13, so `end` is 11 and 6 characters are
    // taken from position 6: 'NOME', quotes included.
    return Mostra("O campo " + Slice(E, 6, end - 6 + 1) + " deve ser preenchido!");
  }
  if (Contains(U, "RECORD LOCKED BY"))
    return Mostra("O acesso ao registro foi negado." + CR + CR + "Ele está sendo usado por outro usuário." + CR +
                  "Verifique, ou tente mais tarde.");
  if (U == "RECORD/KEY DELETED") return Mostra("Este registro foi excluído por outro usuário!");
  if (Contains(U, "FIELD VALUE REQUIRED")) {
    size_t p = E.find("Campo:");
    long c = p == std::string::npos ? 0 : static_cast<long>(p) + 1;
    long start = p == std::string::npos ? 6 : static_cast<long>(p) + 7;
    return Mostra("O campo " + Slice(E, start, c + 27) + " deve ser preenchido!");
  }
  if (U == "CANNOT PERFORM THIS OPERATION ON A CLOSED DATASET")
    return Mostra("Um condutor de dados usado nesta janela está fechado!" + CR + "Experimente fechá-la e tentar novamente");
  if (Contains(U, "TABLE DOES NOT EXIST")) {
    size_t p = E.find("Arquivo:");
    return Mostra("Arquivo inexistente: " + (p == std::string::npos ? E : E.substr(p + 6)));
  }
  if (Contains(U, "DATASET NOT IN EDIT OR INSERT MODE"))
    return Mostra("O condutor de dados não está em modo de edição ou inserção!");
  // Silent on purpose of the rule: without it the text would reach the general rule at the end and
  // be shown.
  if (Contains(U, "CANNOT FOCUS A DISABLE")) return {};
  if (Contains(U, "EMPTY DATASET")) return Mostra("Operação inválida para uma tabela vazia!");
  if (Contains(U, "CIRCULAR DATALINKS")) return Mostra("Ocorreu um erro circular!");
  if (Contains(U, "IS NOT A VALID FLOATING")) return Mostra("Número inválido, favor corrigir!");
  if (Contains(U, "INVALID INPUT VALUE")) return Mostra("Conteúdo inválido informado! Favor corrigir");
  if (Contains(U, "IS NOT A VALID VALUE FOR FIELD")) {
    // "15 is not a valid value for field 'MES'. The allowed range is 1 to 12" gives the value 15
    // and the limits 1 and 12. These searches are case-sensitive; a part that is not found stays
    // empty in the message.
    size_t p = E.find("is not a valid value for field");
    std::string valor = Trim(p == std::string::npos ? "" : E.substr(0, p));
    size_t r = E.find("The allowed range is");
    std::string baixo, alto;
    if (r != std::string::npos) {
      size_t from = r + std::string("The allowed range is").size();
      size_t to = E.find("to", from);
      if (to != std::string::npos) {
        baixo = Trim(E.substr(from, to - from));
        alto = Trim(E.substr(to + 2));
      }
    }
    return Mostra("O valor informado (" + valor + ") é inválido!" + CR + "O valor deve estar entre  (" + baixo +
                  ")  e  (" + alto + ")");
  }
  if (Contains(U, "UNABLE TO COMPLETE")) return Mostra("Falha de conexão! " + CR + "Erro original:" + E);
  if (!E.empty()) return Mostra("Ocorreu o seguinte erro: " + E);
  return {};
}

MensagemErro RegrasOutras(const std::string& E) {
  const std::string U = UpperAscii(E);
  if (Contains(U, "TABLE UNKNOWN")) {
    size_t p = U.find("TABLE UNKNOWN") + std::string("TABLE UNKNOWN").size();
    // The name is the line that follows the words.
    size_t lf = E.find('\n', p);
    std::string nome = lf == std::string::npos ? "" : UpToLineFeed(E, lf + 1);
    return Mostra("A tabela \"" + nome + "\" não foi encontrada no banco de dados! " + kFechamento);
  }
  if (Contains(U, "COLUMN UNKNOWN")) {
    // UNKNOWN has 7 letters, so 8 also passes the line break after it and lands on the name.
    size_t p = U.find("UNKNOWN") + 8;
    return Mostra("O Campo \"" + UpToLineFeed(E, p) + "\" não foi encontrado na tabela! " + kFechamento);
  }
  if (Contains(U, "NOT FOUND") && Contains(U, "FIELD")) {
    long f = static_cast<long>(U.find("FIELD"));
    long nf = static_cast<long>(U.find("NOT FOUND"));
    return Mostra("O Campo \"" + Slice(E, f + 8, nf - 2 - (f + 8) + 1) + "\" não foi encontrado na tabela! " +
                  kFechamento);
  }
  // Must follow the field rule above, which could not be reached otherwise; other "not found"
  // texts are silent.
  if (Contains(U, "NOT FOUND")) return {};
  if (Contains(U, "USUARIO E/OU SENHA")) return Mostra("Usuário e/ou senha inválidos!");
  // Unlike the database rules, this also answers an empty text, with the heading alone.
  return Mostra("O seguinte erro ocorreu." + CR + "Erro:" + E);
}

}  // namespace

MensagemErro TraduzErro(ClasseErro classe, const std::string& mensagem) {
  switch (classe) {
    case ClasseErro::BancoDados: return RegrasBancoDados(mensagem);
    case ClasseErro::Conversao:
      return Mostra("Data ou número inválido! Verifique." + CR + CR + "O seguinte Erro Ocorreu:" + mensagem);
    case ClasseErro::ViolacaoAcesso: return Mostra("Erro de violação de compartilhamento de memória!");
    case ClasseErro::Outra: return RegrasOutras(mensagem);
  }
  return {};
}

// ViolacaoAcesso is never chosen here; it takes a direct call to TraduzErro.
MensagemErro TraduzExcecao(const std::exception& e) {
  if (dynamic_cast<const data::EAbort*>(&e)) return {};
  if (dynamic_cast<const data::EConvertError*>(&e)) return TraduzErro(ClasseErro::Conversao, e.what());
  // Errors of the database server itself fall under the general rules, as the driver's did.
  if (dynamic_cast<const data::EDatabaseError*>(&e)) return TraduzErro(ClasseErro::BancoDados, e.what());
  return TraduzErro(ClasseErro::Outra, e.what());
}

// Each path returns a message to show. The tests run from top to bottom, so a text holding both
// FK_ and PK_ is reported as a foreign key error. Deadlock is the one case shown as an error; the
// others are warnings.
MensagemErro TraduzErroGravacao(const std::string& E) {
  const std::string U = UpperAscii(E);
  if (Contains(U, "DEADLOCK"))
    return Mostra("Ocorreram problemas e o sistema será finalizado!" + CR + CR +
                  "Tente novamente! Se persistir, entre em contato com seu representante ou suporte técnico, "
                  "informando o problema abaixo." +
                  CR + CR + "Descrição: " + CR + CR + U);
  if (Contains(U, "FK_"))
    return Mostra("Atenção!!! " + CR + CR + "Existem outros registros que dependem do que você está tentando alterar ou excluir..." +
                      CR + "A operação será cancelada." + CR + CR + " Erro de chave estrangeira:" + CR + CR + U,
                  TipoMensagem::Alerta);
  // Every unique key or index, whatever its name.
  if (Contains(U, "UNIQUE INDEX") || Contains(U, "UNIQUE KEY") || Contains(U, "PK_"))
    return Mostra("Atenção!!! " + CR + CR + "Violação de chave primária! Registro já existe..." + CR + CR +
                      "A operação será cancelada." + CR + CR + U,
                  TipoMensagem::Alerta);
  if (Contains(U, "MUST HAVE A VALUE"))
    return Mostra("Atenção!!! " + CR + CR + "Campo de preencimento obrigatório não informado!!!" + CR + CR +
                      "Favor informar um valor",
                  TipoMensagem::Alerta);
  if (Contains(U, "COLUMN UNKNOWN"))
    return Mostra("Atenção!!! " + CR + CR + "Campo não encontrado no Banco de Dados..." + CR +
                      "Efetuar atualização dos Scripts..." + CR + CR + "Erro de campo não encontrado:" + CR + CR + U,
                  TipoMensagem::Alerta);
  return Mostra("Ocorreram Problemas..." + CR + CR + E, TipoMensagem::Alerta);
}

TReconcileAction AcaoConciliacao(TipoAtualizacao tipo) {
  return tipo == TipoAtualizacao::Exclusao ? TReconcileAction::raCancel : TReconcileAction::raCorrect;
}

void TrataErros(const std::exception& e, const ExibeMensagem& exibe) {
  try {
    MensagemErro m = TraduzExcecao(e);
    if (m.mostrar && exibe) exibe(m.texto, m.tipo);
  } catch (...) {
    // The handler never raises.
  }
}

void TrataErroGravacao(const std::string& mensagem, const ExibeMensagem& exibe) {
  try {
    MensagemErro m = TraduzErroGravacao(mensagem);
    // `mostrar` needs no test, as TraduzErroGravacao sets it on every path.
    if (exibe) exibe(m.texto, m.tipo);
  } catch (...) {
  }
}

void TrataErroAtualizacao(const std::string& mensagem, const ExibeMensagem& exibe) {
  TrataErroGravacao(mensagem, exibe);
}

}  // namespace orv

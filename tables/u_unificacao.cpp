/*
 * Merges two rows of a register into one. LinhasMarcadas decides which row stays, Referencias and
 * PerguntaUnificacao supply the texts to show, and ExecutaUnificacao binds both codes to the
 * statements and runs them through ExecutaEmTransacao. The data module from dm() is shared: it
 * lends the connection and the cdsAux reader.
 */
#include "tables/u_unificacao.h"

#include "platform/data/transaction_scope.h"
#include "platform/web/grid.h"
#include "shell/u_mensagens.h"
#include "shell/u_sessao.h"
#include "shell/u_trata_erros.h"

namespace orv {

std::optional<ParUnificacao> LinhasMarcadas(web::DBGrid& grid, const std::string& chave, const std::string& descricao,
                                            bool cursor_marcado) {
  data::TClientDataSet* lista = grid.DataSet();
  if (!lista || !lista->Active() || lista->IsEmpty()) return std::nullopt;
  const std::vector<data::TBookmark> marcadas = grid.SelectedRows();
  if (marcadas.size() != 2) return std::nullopt;
  const std::string atual = lista->FieldByName(chave).AsString();
  // Reading the marked rows moves the list's cursor, so its place is kept and restored before the
  // controls are enabled again.
  const data::TBookmark volta = lista->GetBookmark();
  std::vector<LinhaUnificada> linhas;
  lista->DisableControls();
  for (const data::TBookmark& b : marcadas) {
    lista->GotoBookmark(b);
    linhas.push_back({lista->FieldByName(chave).AsString(), lista->FieldByName(descricao).AsString()});
  }
  lista->GotoBookmark(volta);
  lista->EnableControls();
  // With equal codes, removing one row would also hit the one to keep.
  if (linhas[0].codigo == linhas[1].codigo) return std::nullopt;
  if (linhas[0].codigo == atual) return ParUnificacao{linhas[0], linhas[1]};
  if (cursor_marcado && linhas[1].codigo != atual) return std::nullopt;
  // Reached with the cursor on the second row, or on neither when cursor_marcado is false.
  return ParUnificacao{linhas[1], linhas[0]};
}

std::string Referencias(const std::string& sql, const std::string& codigo) {
  Tdm& d = dm();
  int64_t total = 0;
  try {
    d.AbreLeitor(d.cdsAux, sql, {{"CODIGO", data::Variant(codigo)}});
    if (!d.cdsAux.IsEmpty()) total = d.cdsAux.Fields(0).AsLargeInt();
  } catch (...) {
    // cdsAux is shared, so it is closed on the failing path too before the error goes on.
    Tdm::FechaLeitor(d.cdsAux);
    throw;
  }
  Tdm::FechaLeitor(d.cdsAux);
  return " com " + std::to_string(total) + " referência(s)";
}

std::string PerguntaUnificacao(const std::string& cadastro, const ParUnificacao& par) {
  return "Deseja realmente substituir a " + cadastro + ": \r\r" + par.removida.codigo + "-" + par.removida.descricao +
         "\r\r" + "Pela " + cadastro + ": " + "\r\r" + par.mantida.codigo + "-" + par.mantida.descricao + "\r\r\r" +
         "Atenção, pois esta alteração não terá como ser desfeita!" + "\r" + "\rConfirma mesmo assim?" + " ?";
}

bool ExecutaEmTransacao(const std::vector<ComandoSQL>& comandos) {
  Tdm& d = dm();
  try {
    // Declared inside the try: on a failure the scope ends, uncommitted, before the handler shows
    // its message.
    data::TTransactionScope transacao(d.Conexao);
    for (const ComandoSQL& c : comandos) d.Conexao.ExecuteDirect(c.sql, c.params);
    transacao.Commit();
    return true;
  } catch (const std::exception& e) {
    TrataErros(e, [](const std::string& texto, TipoMensagem tipo) { MostraMensagem(texto, static_cast<int>(tipo)); });
    return false;
  }
}

bool ExecutaUnificacao(const std::vector<std::string>& comandos, const ParUnificacao& par) {
  // Both values accompany each statement, so the SQL refers to them by name.
  const std::vector<data::TParam> codigos = {{"MANTIDA", data::Variant(par.mantida.codigo)},
                                             {"REMOVIDA", data::Variant(par.removida.codigo)}};
  std::vector<ComandoSQL> lista;
  for (const std::string& sql : comandos) lista.push_back({sql, codigos});
  return ExecutaEmTransacao(lista);
}

}  // namespace orv

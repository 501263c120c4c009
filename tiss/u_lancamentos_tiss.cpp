#include "tiss/u_lancamentos_tiss.h"

#include "shell/u_dm_principal.h"

namespace orv {
namespace {

constexpr std::string_view kUmaConta = "(CL.CD_CONTA = :CD_CONTA)";
constexpr std::string_view kOrdem = " ORDER BY CL.CD_ITEM";
// Accounts bound to one statement; a lot of the batch form's sizes goes in one.
constexpr size_t kContasPorLeitura = 100;

size_t Ocorrencias(const std::string& texto, std::string_view parte) {
  size_t n = 0;
  for (size_t p = texto.find(parte); p != std::string::npos; p = texto.find(parte, p + parte.size())) ++n;
  return n;
}

bool EndsWith(const std::string& texto, std::string_view fim) {
  return texto.size() >= fim.size() && texto.compare(texto.size() - fim.size(), fim.size(), fim) == 0;
}

}  // namespace

void TLancamentosTiss::Lote(std::vector<int> contas) {
  contas_ = std::move(contas);
  no_lote_.clear();
  for (int c : contas_) no_lote_[c] = true;
  lidos_.clear();
}

const TLancamentosTiss::Lidos* TLancamentosTiss::LeLote(Tdm& dm, const std::string& sql) {
  if (auto it = lidos_.find(sql); it != lidos_.end()) return &it->second;
  // Only a text whose one account condition is the fixed clause, and whose rows carry their account.
  if (Ocorrencias(sql, ":CD_CONTA") != 1 || Ocorrencias(sql, kUmaConta) != 1 || !EndsWith(sql, kOrdem)) return nullptr;
  const size_t onde = sql.find(kUmaConta);
  const std::string antes = sql.substr(0, onde);
  const std::string depois = sql.substr(onde + kUmaConta.size(), sql.size() - onde - kUmaConta.size() - kOrdem.size());
  Lidos lidos;
  data::TClientDataSet linhas("cdsLancamentosLote");
  for (size_t inicio = 0; inicio < contas_.size(); inicio += kContasPorLeitura) {
    std::string lista;
    std::vector<data::TParam> params;
    for (size_t k = inicio; k < std::min(contas_.size(), inicio + kContasPorLeitura); ++k) {
      const std::string nome = "C" + std::to_string(k - inicio);
      lista += (lista.empty() ? ":" : ", :") + nome;
      params.push_back({nome, data::Variant(contas_[k])});
    }
    const data::TDataPacket todas =
        dm.Conexao.Query(antes + "(CL.CD_CONTA IN (" + lista + "))" + depois + " ORDER BY CL.CD_CONTA, CL.CD_ITEM",
                         params);
    if (lidos.vazio.Empty()) lidos.vazio = todas.EmptyCopy();
    linhas.Close();
    linhas.SetData(todas);
    const data::TField* conta = linhas.FindField("CD_CONTA");
    if (!conta) return nullptr;
    std::vector<data::Variant> valores(linhas.FieldCount());
    for (linhas.First(); !linhas.Eof(); linhas.Next()) {
      for (size_t i = 0; i < valores.size(); ++i) valores[i] = linhas.Fields(i).Value();
      auto [it, nova] = lidos.por_conta.try_emplace(conta->AsInteger());
      if (nova) it->second = todas.EmptyCopy();
      it->second.AppendRow(valores);
    }
  }
  linhas.Close();
  return &lidos_.emplace(sql, std::move(lidos)).first->second;
}

void TLancamentosTiss::Abre(Tdm& dm, data::TClientDataSet& destino, const std::string& sql, int cd_conta) {
  const bool leitor = &destino == &dm.cdsGet_Data;
  const Lidos* lidos = no_lote_.count(cd_conta) ? LeLote(dm, sql) : nullptr;
  if (!lidos) {
    std::vector<data::TParam> params = {data::TParam{"CD_CONTA", data::Variant(cd_conta)}};
    if (leitor) dm.AbreLeitor(destino, sql, std::move(params));
    else dm.AbreConsulta(destino, sql, std::move(params));
    return;
  }
  auto it = lidos->por_conta.find(cd_conta);
  destino.Close();
  destino.SetData(it == lidos->por_conta.end() ? lidos->vazio : it->second);
}

}  // namespace orv

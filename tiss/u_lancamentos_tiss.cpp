#include "tiss/u_lancamentos_tiss.h"

#include "shell/u_dm_principal.h"

namespace orv {
namespace {

constexpr std::string_view kUmaConta = "(CL.CD_CONTA = :CD_CONTA)";
constexpr std::string_view kOrdem = " ORDER BY CL.CD_ITEM";
constexpr std::string_view kAgrupado = " GROUP BY ";
// Accounts bound to one statement. The engine tries a row's account against the list's values one by one,
// so a long list costs more per row than the statements a short one adds; every statement binds all of
// them (the last account again in the slots left over), so one prepared text serves the whole lot.
constexpr size_t kContasPorLeitura = 16;

size_t Ocorrencias(const std::string& texto, std::string_view parte) {
  size_t n = 0;
  for (size_t p = texto.find(parte); p != std::string::npos; p = texto.find(parte, p + parte.size())) ++n;
  return n;
}

// A dataset the lot filled, closed and without its filter.
void Solta(data::TClientDataSet& destino) {
  destino.Close();
  destino.SetFiltered(false);
  destino.SetFilter("");
}

bool TerminaCom(const std::string& texto, std::string_view fim) {
  return texto.size() >= fim.size() && texto.compare(texto.size() - fim.size(), fim.size(), fim) == 0;
}

}  // namespace

TLancamentosTiss::~TLancamentosTiss() {
  try {
    Encerra();
  } catch (...) {
  }
}

void TLancamentosTiss::Encerra() {
  for (auto& [destino, aberto] : abertos_) Solta(*destino);
  abertos_.clear();
  lidos_.clear();
}

void TLancamentosTiss::Lote(std::vector<int> contas) {
  Encerra();
  contas_ = std::move(contas);
  no_lote_ = std::set<int>(contas_.begin(), contas_.end());
}

TLancamentosTiss::Lidos* TLancamentosTiss::LeLote(Tdm& dm, const std::string& sql) {
  if (auto it = lidos_.find(sql); it != lidos_.end()) return &it->second;
  if (outras_formas_.count(sql)) return nullptr;
  // Only a text whose one account condition is the fixed clause, its rows in launch order or grouped.
  const bool ordenado = TerminaCom(sql, kOrdem);
  if (Ocorrencias(sql, ":CD_CONTA") != 1 || Ocorrencias(sql, kUmaConta) != 1 ||
      (!ordenado && (Ocorrencias(sql, kAgrupado) != 1 || Ocorrencias(sql, " ORDER BY ") != 0))) {
    outras_formas_.insert(sql);
    return nullptr;
  }
  const size_t onde = sql.find(kUmaConta);
  const std::string antes = sql.substr(0, onde);
  const std::string depois =
      sql.substr(onde + kUmaConta.size(), sql.size() - onde - kUmaConta.size() - (ordenado ? kOrdem.size() : 0));
  // Ordered by expressions: the engine sorts the lot's few rows instead of walking the launches' whole key
  // index in its order, which grows with the table.
  const std::string ordem = ordenado ? " ORDER BY CL.CD_CONTA + 0, CL.CD_ITEM + 0" : " ORDER BY CL.CD_CONTA + 0";
  Lidos lidos;
  data::TClientDataSet linhas("cdsLancamentosLote");
  std::string lista;
  for (size_t k = 0; k < kContasPorLeitura; ++k) lista += (k ? ", :C" : ":C") + std::to_string(k);
  const std::string texto = antes + "(CL.CD_CONTA IN (" + lista + "))" + depois + ordem;
  for (size_t inicio = 0; inicio < contas_.size(); inicio += kContasPorLeitura) {
    const size_t fim = std::min(contas_.size(), inicio + kContasPorLeitura);
    std::vector<data::TParam> params;
    for (size_t k = 0; k < kContasPorLeitura; ++k)
      params.push_back({"C" + std::to_string(k), data::Variant(contas_[std::min(inicio + k, fim - 1)])});
    for (size_t k = inicio; k < fim; ++k) lidos.parte_da_conta[contas_[k]] = lidos.partes.size();
    lidos.partes.push_back(dm.Conexao.Query(texto, params));
    linhas.Close();
    linhas.SetData(lidos.partes.back());
    if (!linhas.FindField("CD_CONTA")) {
      outras_formas_.insert(sql);
      return nullptr;
    }
  }
  return &lidos_.emplace(sql, std::move(lidos)).first->second;
}

void TLancamentosTiss::Abre(Tdm& dm, data::TClientDataSet& destino, const std::string& sql, int cd_conta,
                            const std::string* sozinha) {
  const bool leitor = &destino == &dm.cdsGet_Data;
  Lidos* lidos = no_lote_.count(cd_conta) ? LeLote(dm, sql) : nullptr;
  if (!lidos) {
    // A dataset the lot filled loses the lot's rows and filter: the next lot read fills it again.
    if (auto aberto = abertos_.find(&destino); aberto != abertos_.end()) {
      Solta(destino);
      abertos_.erase(aberto);
    }
    std::vector<data::TParam> params = {data::TParam{"CD_CONTA", data::Variant(cd_conta)}};
    const std::string& texto = sozinha ? *sozinha : sql;
    if (leitor) dm.AbreLeitor(destino, texto, std::move(params));
    else dm.AbreConsulta(destino, texto, std::move(params));
    return;
  }
  const size_t parte = lidos->parte_da_conta.at(cd_conta);
  if (leitor) {
    // The shared reader serves other reads between these: it gets the account's rows alone.
    auto [it, nova] = lidos->por_conta.try_emplace(cd_conta);
    if (nova) {
      data::TClientDataSet linhas("cdsLancamentosConta");
      linhas.SetData(lidos->partes[parte]);
      it->second = lidos->partes[parte].EmptyCopy();
      const data::TField& conta = linhas.FieldByName("CD_CONTA");
      std::vector<data::Variant> valores(linhas.FieldCount());
      for (linhas.First(); !linhas.Eof(); linhas.Next()) {
        if (conta.AsInteger() != cd_conta) continue;
        for (size_t i = 0; i < valores.size(); ++i) valores[i] = linhas.Fields(i).Value();
        it->second.AppendRow(valores);
      }
    }
    destino.Close();
    destino.SetData(it->second);
    return;
  }
  const std::string filtro = "CD_CONTA = " + std::to_string(cd_conta);
  auto [it, novo] = abertos_.try_emplace(&destino);
  if (novo || !destino.Active() || it->second.lidos != lidos || it->second.parte != parte) {
    destino.Close();
    destino.SetFiltered(false);
    destino.SetData(lidos->partes[parte]);
    it->second = {lidos, parte};
    destino.SetFilter(filtro);
    destino.SetFiltered(true);
    return;
  }
  destino.SetFilter(filtro);
}

}  // namespace orv

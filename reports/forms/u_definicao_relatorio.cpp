/*
 * Turns a report definition and the values typed in its controls into one SQL text with bound
 * parameters. MontaConsulta walks the conditions, gets each control's text through a callback,
 * binds the values and writes the condition for each source's own column. It then puts the
 * conditions into the sources and joins these with UNION ALL. Parameter names carry the
 * condition's number, which lets ControleDoParametro lead from a parameter back to its control.
 * Input that fails validation ends the build early, with the offending text and control in the
 * result and the SQL still empty.
 */
#include "reports/forms/u_definicao_relatorio.h"

#include <cctype>
#include <cstdint>

#include "platform/base/datetime.h"
#include "platform/base/text.h"

namespace orv {
namespace {

// Needs a non-empty string, as it reads the first character straight away. A lone "-" is refused,
// and the limit of 18 digits keeps any accepted text within what std::stoll can hold.
bool NumeroInteiro(const std::string& s) {
  size_t i = (s[0] == '-') ? 1 : 0;
  if (i == s.size() || s.size() - i > 18) return false;
  for (; i < s.size(); ++i)
    if (s[i] < '0' || s[i] > '9') return false;
  return true;
}

// Digits and "%", at least one digit: a pattern over a number's digits.
bool PadraoNumericoDefinicaoRelatorio(const std::string& s) {
  bool digito = false;
  for (char c : s) {
    if (c != '%' && (c < '0' || c > '9')) return false;
    digito = digito || c != '%';
  }
  return digito;
}

}  // namespace

// The digit limit in NumeroInteiro comes first, so std::stoll cannot overflow before the 32-bit
// range is compared: "2147483647" passes and "2147483648" does not.
bool Inteiro32(const std::string& s) {
  if (s.empty() || !NumeroInteiro(s)) return false;
  const long long n = std::stoll(s);
  return n >= INT32_MIN && n <= INT32_MAX;
}

// Splits at commas, trims the pieces and drops blank ones: "10, ,20," gives "10" and "20".
// Duplicates are kept.
std::vector<std::string> PecasListaCodigos(const std::string& texto) {
  std::vector<std::string> pecas;
  size_t inicio = 0;
  while (inicio <= texto.size()) {
    size_t virgula = texto.find(',', inicio);
    if (virgula == std::string::npos) virgula = texto.size();
    std::string peca = Trim(std::string_view(texto).substr(inicio, virgula - inicio));
    if (!peca.empty()) pecas.push_back(std::move(peca));
    inicio = virgula + 1;
  }
  return pecas;
}

// Exact codes are gathered into "=" or IN, and pieces with "%" become LIKE terms joined by OR.
// With a numeric column {C} and prefix "F1_", "10,20,30%" gives "({C} IN (:F1_1, :F1_2) OR
// CAST({C} AS VARCHAR(20)) LIKE :F1_3)". An empty list gives an empty condition.
TListaCodigos CondicaoListaCodigos(const std::string& coluna, const std::string& texto, bool numerico,
                                   const std::string& prefixo) {
  TListaCodigos r;
  std::vector<std::string> conjunto, padroes;
  for (const std::string& peca : PecasListaCodigos(texto)) {
    const bool padrao = peca.find('%') != std::string::npos;
    if (numerico && !(padrao ? PadraoNumericoDefinicaoRelatorio(peca) : NumeroInteiro(peca))) {
      // One bad piece rejects the whole list; the parameters gathered so far are dropped so that
      // none is left without a condition.
      r.invalido = peca;
      r.params.clear();
      return r;
    }
    const std::string nome = prefixo + std::to_string(r.params.size() + 1);
    if (numerico && !padrao)
      r.params.push_back({nome, data::Variant(static_cast<int64_t>(std::stoll(peca)))});
    else
      r.params.push_back({nome, data::Variant(peca)});
    (padrao ? padroes : conjunto).push_back(":" + nome);
  }
  std::vector<std::string> partes;
  if (conjunto.size() == 1) partes.push_back(coluna + " = " + conjunto[0]);
  if (conjunto.size() > 1) {
    std::string in = coluna + " IN (";
    for (size_t i = 0; i < conjunto.size(); ++i) in += (i ? ", " : "") + conjunto[i];
    partes.push_back(in + ")");
  }
  // A number's pattern is matched against its digits.
  for (const std::string& p : padroes)
    partes.push_back((numerico ? "CAST(" + coluna + " AS VARCHAR(20))" : coluna) + " LIKE " + p);
  for (size_t i = 0; i < partes.size(); ++i) r.condicao += (i ? " OR " : "") + partes[i];
  // The parentheses keep the OR together when the caller joins the condition to others with AND.
  if (partes.size() > 1) r.condicao = "(" + r.condicao + ")";
  return r;
}

std::string TConsultaMontada::ControleDoParametro(const std::string& param) const {
  // "F" and the condition's number from 1, then the piece's own suffix ("F3", "F3_1", "F3_ATE").
  if (param.size() < 2 || param[0] != 'F') return {};
  size_t fim = 1;
  while (fim < param.size() && std::isdigit(static_cast<unsigned char>(param[fim]))) ++fim;
  // Refuses names with no digits after the "F" or with anything but "_" after the digits. The unit
  // parameters ("UNI1") already fail the test on the first letter.
  if (fim == 1 || (fim < param.size() && param[fim] != '_')) return {};
  const size_t c = std::stoul(param.substr(1, fim - 1));
  // Condition numbers start at 1 and the vector at 0, so "F3_ATE" reads controles[2]; a number out
  // of range gives an empty name.
  return c >= 1 && c <= controles.size() ? controles[c - 1] : std::string();
}

// Runs in two passes: the first binds values and collects conditions per source, the second
// assembles the SQL. `valor` may be called several times for one control, so it should answer the
// same throughout.
TConsultaMontada MontaConsulta(const TDefinicaoRelatorio& def,
                               const std::function<std::string(const std::string& controle)>& valor,
                               const std::vector<int>* unidades, int relatorio) {
  TConsultaMontada m;
  // A report with sources of its own replaces both the sources and the conditions of the
  // definition. An index out of range, or a report without sources, falls back to the shared ones.
  const TRelatorioDef* proprio =
      relatorio >= 0 && relatorio < static_cast<int>(def.relatorios.size()) && !def.relatorios[relatorio].fontes.empty()
          ? &def.relatorios[relatorio]
          : nullptr;
  const std::vector<TFonte>& fontes = proprio ? proprio->fontes : def.fontes;
  const std::vector<TCondicao>& condicoes = proprio ? proprio->condicoes : def.condicoes;
  // Skipped conditions are listed too, otherwise the positions would no longer agree with the
  // numbers in the parameter names.
  for (const TCondicao& c : condicoes) m.controles.emplace_back(c.controle);
  // The conditions are made once, as text per source, and their values bound once.
  std::vector<std::vector<std::string>> por_fonte(fontes.size());
  // A null or empty list means no restriction by unit.
  if (unidades && !unidades->empty()) {
    std::string lista;
    for (size_t i = 0; i < unidades->size(); ++i) {
      const std::string nome = "UNI" + std::to_string(i + 1);
      m.params.push_back({nome, data::Variant(static_cast<int64_t>((*unidades)[i]))});
      lista += (i ? ", :" : ":") + nome;
    }
    // Two units give "IN (:UNI1, :UNI2)" on each source that names a unit column; the parameters
    // are shared by them all.
    for (size_t f = 0; f < fontes.size(); ++f)
      if (*fontes[f].coluna_unidade)
        por_fonte[f].push_back(std::string(fontes[f].coluna_unidade) + " IN (" + lista + ")");
  }
  for (size_t c = 0; c < condicoes.size(); ++c) {
    const TCondicao& cond = condicoes[c];
    const std::string texto = valor(cond.controle);
    // Desmarcada is exempt from the skip below because an empty value is one of the states that
    // must add its condition.
    const std::string limpo = Trim(texto);
    // A masked competence edit left with its mask alone is empty.
    if ((limpo.empty() || limpo == "/") && !cond.sempre && cond.comparacao != Comparacao::Valor &&
        cond.comparacao != Comparacao::Texto && cond.comparacao != Comparacao::Escolha && cond.comparacao != Comparacao::Desmarcada)
      continue;
    // The condition applies only while another control holds exactly the given value, compared
    // untrimmed.
    if (*cond.quando && valor(cond.quando) != cond.quando_valor) continue;
    // Any one of the listed controls being filled drops this condition; a bare mask counts as
    // empty here too.
    bool excluida = false;
    for (const char* outro : cond.exceto) {
      const std::string v = Trim(valor(outro));
      excluida = excluida || !(v.empty() || v == "/");
    }
    if (excluida) continue;
    const std::string nome = "F" + std::to_string(c + 1);
    // The condition of one source over `coluna`, with the parameters already bound.
    std::function<std::string(const std::string&)> sobre;
    // A case that breaks must have set `sobre`, since calling an empty std::function throws. A
    // `continue` directly in a case moves on to the next condition and adds nothing.
    switch (cond.comparacao) {
      case Comparacao::Lista: {
        // The column may differ per source; the parameters are the same for all.
        bool numerico = false;
        // The list is numeric only if the filter of the same name says so; without such a filter
        // the codes are bound as text.
        for (const TFiltro& f : def.filtros)
          if (std::string(f.nome) == cond.controle) numerico = f.numerico;
        // "{C}" stands in for the column, so the list is parsed and bound once and then written
        // for each source.
        TListaCodigos l = CondicaoListaCodigos("{C}", texto, numerico, nome + "_");
        if (!l.invalido.empty()) {
          m.invalido = l.invalido;
          m.controle_invalido = cond.controle;
          return m;
        }
        // Text made only of commas passes the empty test above but yields no codes.
        if (l.condicao.empty()) continue;
        for (auto& p : l.params) m.params.push_back(std::move(p));
        sobre = [modelo = l.condicao](const std::string& coluna) {
          std::string s = modelo;
          // Replaces every "{C}", since a list mixing codes and patterns names the column more
          // than once. The column itself must not contain "{C}", or the loop would not end.
          for (size_t at; (at = s.find("{C}")) != std::string::npos;) s.replace(at, 3, coluna);
          return s;
        };
        break;
      }
      case Comparacao::Igual:
        m.params.push_back({nome, data::Variant(limpo)});
        sobre = [nome](const std::string& coluna) { return coluna + " = :" + nome; };
        break;
      case Comparacao::Prefixo:
        // A code typed at full length is compared for equality, a shorter one as a prefix: with
        // tamanho 6, "030101" uses "=" and "0301" uses STARTING WITH.
        if (static_cast<int>(limpo.size()) == cond.tamanho) {
          m.params.push_back({nome, data::Variant(limpo)});
          sobre = [nome](const std::string& coluna) { return coluna + " = :" + nome; };
        } else {
          m.params.push_back({nome, data::Variant(limpo)});
          sobre = [nome](const std::string& coluna) { return coluna + " STARTING WITH :" + nome; };
        }
        break;
      case Comparacao::DataInicio:
      case Comparacao::DataFim: {
        // Text that does not parse as a date stops the build and is reported with its control,
        // rather than being ignored.
        std::optional<Date> d = Date::ParseBR(limpo);
        if (!d) {
          m.invalido = limpo;
          m.controle_invalido = cond.controle;
          return m;
        }
        m.params.push_back({nome, data::Variant(*d)});
        const char* op = cond.comparacao == Comparacao::DataInicio ? " >= :" : " <= :";
        sobre = [nome, op](const std::string& coluna) { return coluna + op + nome; };
        break;
      }
      case Comparacao::Ano:
      case Comparacao::Mes:
        // Cuts the part out of a month/year text: "03/2024" gives "2024" from position 3 for the
        // year and "03" for the month. Under seven characters the year is bound as an empty
        // string.
        m.params.push_back({nome, data::Variant(cond.comparacao == Comparacao::Ano
                                                    ? (limpo.size() >= 7 ? limpo.substr(3, 4) : std::string())
                                                    : limpo.substr(0, 2))});
        sobre = [nome](const std::string& coluna) { return coluna + " = :" + nome; };
        break;
      case Comparacao::Valor: {
        // The control's text is a position in cond.valores, counted from 0. Empty text, a position
        // out of range or an empty entry adds no condition.
        const int i = texto.empty() ? -1 : std::stoi(texto);
        if (i < 0 || i >= static_cast<int>(cond.valores.size()) || cond.valores[i].empty()) continue;
        m.params.push_back({nome, data::Variant(cond.valores[i])});
        sobre = [nome](const std::string& coluna) { return coluna + " = :" + nome; };
        break;
      }
      case Comparacao::Especialidades: {
        std::vector<std::string> nomes;
        for (const std::string& peca : PecasListaCodigos(texto)) {
          // Pieces that are not plain unsigned numbers are passed over without an error. The rest
          // are brought to at least three digits: "5" and "0005" both become "005".
          if (!NumeroInteiro(peca) || peca[0] == '-') continue;
          std::string codigo = std::to_string(std::stoll(peca));
          while (codigo.size() < 3) codigo = "0" + codigo;
          nomes.push_back(nome + "_" + std::to_string(nomes.size() + 1));
          m.params.push_back({nomes.back(), data::Variant(codigo)});
        }
        // Nothing left of the list matches no row, rather than every row.
        sobre = [nomes](const std::string& coluna) {
          if (nomes.empty()) return std::string("1 = 0");
          std::string in = coluna + " IN (";
          for (size_t i = 0; i < nomes.size(); ++i) in += (i ? ", :" : ":") + nomes[i];
          return in + ")";
        };
        break;
      }
      case Comparacao::Faixa: {
        const std::string ate = *cond.ate ? Trim(valor(cond.ate)) : std::string();
        // Both ends are checked before either is bound, so the error names the control at fault
        // and the conversions below cannot overflow. An empty upper end is allowed and turns the
        // range into an equality.
        for (const auto& [texto_valor, controle] : {std::pair{limpo, cond.controle}, std::pair{ate, cond.ate}}) {
          if (texto_valor.empty() || Inteiro32(texto_valor)) continue;
          m.invalido = texto_valor;
          m.controle_invalido = controle;
          m.mensagem_invalido = cond.mensagem;
          return m;
        }
        m.params.push_back({nome, data::Variant(static_cast<int64_t>(std::stoll(limpo)))});
        if (ate.empty()) {
          sobre = [nome](const std::string& coluna) { return coluna + " = :" + nome; };
        } else {
          m.params.push_back({nome + "_ATE", data::Variant(static_cast<int64_t>(std::stoll(ate)))});
          sobre = [nome](const std::string& coluna) { return coluna + " BETWEEN :" + nome + " AND :" + nome + "_ATE"; };
        }
        break;
      }
      case Comparacao::Competencia:
        // A partly typed competence is ignored rather than reported; only seven characters, as in
        // "03/2024", filter.
        if (limpo.size() != 7) continue;
        m.params.push_back({nome, data::Variant(limpo)});
        sobre = [nome](const std::string& coluna) { return coluna + " = :" + nome; };
        break;
      case Comparacao::Escolha: {
        const int i = texto.empty() ? -1 : std::stoi(texto);
        if (i < 0 || i >= static_cast<int>(cond.valores.size()) || cond.valores[i].empty()) continue;
        // The chosen entry is a complete condition, so the column text is not used in it. The
        // column must still be non-empty for a source to receive the condition.
        sobre = [condicao = cond.valores[i]](const std::string&) { return condicao; };
        break;
      }
      case Comparacao::Prefixos: {
        std::vector<std::string> nomes;
        for (const std::string& peca : PecasListaCodigos(texto)) {
          nomes.push_back(nome + "_" + std::to_string(nomes.size() + 1));
          m.params.push_back({nomes.back(), data::Variant(peca)});
        }
        if (nomes.empty()) continue;
        // The OR terms carry no parentheses of their own; those added after the switch keep them
        // together.
        sobre = [nomes](const std::string& coluna) {
          std::string ou;
          for (size_t i = 0; i < nomes.size(); ++i) ou += (i ? " OR " : "") + coluna + " STARTING WITH :" + nomes[i];
          return ou;
        };
        break;
      }
      case Comparacao::Texto: {
        const int i = texto.empty() ? -1 : std::stoi(texto);
        if (i < 0 || i >= static_cast<int>(cond.valores.size()) || cond.valores[i].empty()) continue;
        // The entry is the text that follows the column, operator included, and nothing is bound.
        sobre = [t = cond.valores[i]](const std::string& coluna) { return coluna + " " + t; };
        break;
      }
      case Comparacao::Minimo:
      case Comparacao::Maximo: {
        m.params.push_back({nome, data::Variant(limpo)});
        const char* op = cond.comparacao == Comparacao::Minimo ? " >= :" : " <= :";
        sobre = [nome, op](const std::string& coluna) { return coluna + op + nome; };
        break;
      }
      case Comparacao::Valores: {
        std::vector<std::string> nomes;
        size_t inicio = 0;
        // Reads the untrimmed text and keeps empty pieces, so blanks count as part of a value.
        // Empty text, when let through by `sempre`, binds one empty value.
        while (inicio <= texto.size()) {
          size_t fim = texto.find(kSeparadorValores, inicio);
          if (fim == std::string::npos) fim = texto.size();
          nomes.push_back(nome + "_" + std::to_string(nomes.size() + 1));
          m.params.push_back({nomes.back(), data::Variant(texto.substr(inicio, fim - inicio))});
          inicio = fim + 1;
        }
        sobre = [nomes](const std::string& coluna) {
          std::string in = "IN (";
          for (size_t i = 0; i < nomes.size(); ++i) in += (i ? ", :" : ":") + nomes[i];
          in += ")";
          std::string s = coluna;
          const size_t at = s.find("{IN}");
          // A column text containing "{IN}" receives the list at that spot, which lets it sit
          // inside a larger expression; otherwise the list goes at the end.
          return at == std::string::npos ? s + " " + in : s.replace(at, 4, in);
        };
        break;
      }
      case Comparacao::Desmarcada:
        // For the two checkbox cases the column text is itself the whole condition. Here it
        // applies unless the box holds "S"; in the next case, only when it does.
        if (limpo == "S") continue;
        sobre = [](const std::string& coluna) { return coluna; };
        break;
      case Comparacao::Marcada:
        if (limpo != "S") continue;
        sobre = [](const std::string& coluna) { return coluna; };
        break;
    }
    // Columns are matched to sources by position. An empty entry, or a list shorter than the
    // sources, leaves that source unfiltered by this condition.
    for (size_t f = 0; f < fontes.size() && f < cond.colunas.size(); ++f)
      if (*cond.colunas[f]) por_fonte[f].push_back("(" + sobre(cond.colunas[f]) + ")");
    // Only conditions that took effect reach this point, so the filter line describes what was
    // really applied.
    if (*cond.texto_filtro) m.linha_filtro.push_back(std::string(cond.texto_filtro) + limpo);
  }
  for (size_t f = 0; f < fontes.size(); ++f) {
    const TFonte& fonte = fontes[f];
    // A source tied to a control is left out of the union unless that control holds the expected
    // value.
    if (*fonte.caixa && valor(fonte.caixa) != fonte.valor_caixa) continue;
    std::string filtro;
    // Every condition starts with " AND ", so a source must already have a condition before its
    // "{FILTRO}". With no conditions the placeholder is replaced by nothing.
    for (const std::string& c : por_fonte[f]) filtro += " AND " + c;
    std::string sql = fonte.sql;
    const size_t at = sql.find("{FILTRO}");
    if (at != std::string::npos) sql.replace(at, 8, filtro);
    m.sql += (m.sql.empty() ? "" : "\nUNION ALL\n") + sql;
  }
  // The outer query wraps the finished union, so it is applied after all the sources have been
  // joined.
  if (proprio && *proprio->externa) {
    std::string sql = proprio->externa;
    const size_t at = sql.find("{UNIAO}");
    if (at != std::string::npos) sql.replace(at, 7, m.sql);
    m.sql = std::move(sql);
  }
  return m;
}

}  // namespace orv

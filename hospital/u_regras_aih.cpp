/*
 * Checks and numberings over plain values; they read no database and keep nothing between calls.
 * The checks answer with a bool, nullopt or one of the header's message constants, and
 * ErroMesApresentacao rests on the parsing of InicioMesApresentacao. The numbering and team
 * functions return item numbers and leave writing them to the caller.
 */
#include "hospital/u_regras_aih.h"

#include <algorithm>
#include <cstdint>

#include "platform/base/text.h"

namespace orv::aih {

bool DigitoAIHValido(std::string_view aih) {
  std::string digitos;
  for (char c : aih)
    if (c != '.' && c != '-') digitos += c;
  if (digitos.size() != 13) return false;
  int64_t numero = 0;
  for (size_t i = 0; i < 13; ++i) {
    if (digitos[i] < '0' || digitos[i] > '9') return false;
    if (i < 12) numero = numero * 10 + (digitos[i] - '0');
  }
  // 123456789012 leaves 7, so 1234567890127 is accepted.
  int64_t resto = numero % 11;
  if (resto == 10) resto = 0;
  return digitos[12] - '0' == resto;
}

std::optional<Date> InicioMesApresentacao(std::string_view mes) {
  const std::string t = Trim(mes);
  if (t.size() != 7 || t[2] != '/') return std::nullopt;
  int m = 0, a = 0;
  for (size_t i = 0; i < 7; ++i) {
    if (i == 2) continue;
    if (t[i] < '0' || t[i] > '9') return std::nullopt;
    (i < 2 ? m : a) = (i < 2 ? m : a) * 10 + (t[i] - '0');
  }
  if (m < 1 || m > 12 || a < 1) return std::nullopt;
  return Date::FromYMD(a, m, 1);
}

std::optional<std::string> ErroMesApresentacao(std::string_view mes, std::optional<Date> alta) {
  const std::optional<Date> inicio = InicioMesApresentacao(mes);
  if (!inicio) return kMesInvalido;
  // The first day of the month is refused already: for 05/2024 a discharge on 30/04/2024 passes
  // and one on 01/05/2024 does not.
  if (alta && *alta >= *inicio) return kMesAntesDaAlta;
  return std::nullopt;
}

bool SaidasConferem(std::optional<int> vivos, std::optional<int> altas, std::optional<int> transf,
                    std::optional<int> obitos) {
  return vivos.value_or(0) == altas.value_or(0) + transf.value_or(0) + obitos.value_or(0);
}

int IdadeNaAlta(Date nascimento, Date alta) {
  // Days times 4 over 1461 is days over 365.25, in whole numbers.
  const int64_t dias = int64_t{alta.Days()} - nascimento.Days();
  if (dias <= 0) return 0;
  // 365 days give 1460 / 1461, still 0; 366 days give 1.
  return static_cast<int>(dias * 4 / 1461);
}

// Two passes with one counter: {false, true, false} gives {2, 1, 3}.
std::vector<int> NumeracaoPrincipalPrimeiro(const std::vector<bool>& principal) {
  std::vector<int> numeros(principal.size());
  int proximo = 1;
  for (size_t i = 0; i < principal.size(); ++i)
    if (principal[i]) numeros[i] = proximo++;
  for (size_t i = 0; i < principal.size(); ++i)
    if (!principal[i]) numeros[i] = proximo++;
  return numeros;
}

bool PrecisaRenumerar(const std::vector<bool>& principal) {
  return principal.size() > 1 && !principal.front();
}

std::vector<int> ItensDaEquipe(std::vector<LinhaEquipe> linhas, int item) {
  // The rows are taken by value, so the caller's order is untouched by the sort.
  std::sort(linhas.begin(), linhas.end(), [](const LinhaEquipe& a, const LinhaEquipe& b) { return a.item < b.item; });
  auto alvo = std::find_if(linhas.begin(), linhas.end(), [item](const LinhaEquipe& l) { return l.item == item; });
  if (alvo == linhas.end() || alvo->papel.empty()) return {};
  // The row before continues the team when it is of the same procedure with a lower role.
  auto segue = [](const LinhaEquipe& antes, const LinhaEquipe& depois) {
    return !antes.papel.empty() && antes.proced == depois.proced && antes.papel < depois.papel;
  };
  // The run grows from the asked row both ways. With roles 1, 2, 1, 2 on items 4 to 7 of one
  // procedure, item 5 gives 4 and 5, as role 2 is not below the next 1.
  auto inicio = alvo, fim = alvo + 1;
  while (inicio != linhas.begin() && segue(*(inicio - 1), *inicio)) --inicio;
  while (fim != linhas.end() && !fim->papel.empty() && segue(*(fim - 1), *fim)) ++fim;
  std::vector<int> r;
  for (auto i = inicio; i != fim; ++i) r.push_back(i->item);
  return r;
}

}  // namespace orv::aih

/*
 * Turns stored acronyms and letters into code text by scanning small constant tables after
 * trimming and upper-casing the input. An unknown council falls back to a catch-all code, while an
 * unknown state, route or technique gives nullopt. Only the council lookup depends on the version.
 */
#include "tiss/u_codigos_tiss.h"

#include "platform/base/text.h"
#include "shell/u_funcoes.h"
#include "tiss/u_versao_tiss.h"

namespace orv {
namespace {

struct Conselho {
  const char* sigla;
  int codigo;
  bool so_401;  // added by 4.01.00
};

constexpr Conselho kConselhos[] = {
    {"CRAS", 1, false},  {"CRESS", 1, false},  {"COREN", 2, false}, {"CRF", 3, false},  {"CRFA", 4, false},
    {"CREFITO", 5, false}, {"CRM", 6, false},  {"CRN", 7, false},   {"CRO", 8, false},  {"CRP", 9, false},
    {"CRBIO", 11, true}, {"CRBM", 12, true},   {"CREF", 13, true},  {"CRMV", 14, true}, {"CRTR", 15, true},
};
constexpr int kOutrosConselhos = 10;

struct Estado {
  const char* sigla;
  const char* codigo;
};

constexpr Estado kEstados[] = {
    {"RO", "11"}, {"AC", "12"}, {"AM", "13"}, {"RR", "14"}, {"PA", "15"}, {"AP", "16"}, {"TO", "17"},
    {"MA", "21"}, {"PI", "22"}, {"CE", "23"}, {"RN", "24"}, {"PB", "25"}, {"PE", "26"}, {"AL", "27"},
    {"SE", "28"}, {"BA", "29"}, {"MG", "31"}, {"ES", "32"}, {"RJ", "33"}, {"SP", "35"}, {"PR", "41"},
    {"SC", "42"}, {"RS", "43"}, {"MS", "50"}, {"MT", "51"}, {"GO", "52"}, {"DF", "53"},
};

// A digit 1 to 3 passes through unchanged, even where `letras` has only two letters; a letter
// gives its position plus one, so M in "UMD" gives "2". Empty or longer text gives nullopt.
std::optional<std::string> Codigo13(std::string_view valor, std::string_view letras) {
  const std::string v = UpperAscii(Trim(valor));
  if (v.size() != 1) return std::nullopt;
  if (v[0] >= '1' && v[0] <= '3') return v;
  const size_t i = letras.find(v[0]);
  if (i == std::string_view::npos) return std::nullopt;
  return std::to_string(i + 1);
}

}  // namespace

std::string RetornaConselho(std::string_view sigla, const TVersaoTiss& versao) {
  const std::string s = UpperAscii(Trim(sigla));
  const bool v401 = versao.versao >= "4.01.00";
  int codigo = kOutrosConselhos;
  // A council flagged so_401 is skipped in earlier versions and keeps the fallback: CRBIO gives 11
  // from 4.01.00 on, 10 before.
  for (const Conselho& c : kConselhos)
    if (s == c.sigla && (!c.so_401 || v401)) codigo = c.codigo;
  // 3.02.x codes carry no leading zero; from 3.03.01 on they have two digits.
  const bool sem_zero = versao.versao < "3.03.00";
  const std::string texto = std::to_string(codigo);
  // CRM gives "6" without the leading zero and "06" with it; 10 and above stay as they are.
  return sem_zero || texto.size() == 2 ? texto : "0" + texto;
}

std::optional<std::string> RetornaUF(std::string_view sigla, std::string_view municipio_unidade) {
  const std::string s = UpperAscii(Trim(sigla));
  // Only a blank acronym uses the municipality: 3550308 starts with 35 and gives "35". An unknown
  // acronym never falls back to it.
  if (s.empty()) {
    const std::string m = SomenteNumeros(municipio_unidade);
    if (m.size() < 2) return std::nullopt;
    for (const Estado& e : kEstados)
      if (m.compare(0, 2, e.codigo) == 0) return std::string(e.codigo);
    return std::nullopt;
  }
  for (const Estado& e : kEstados)
    if (s == e.sigla) return std::string(e.codigo);
  return std::nullopt;
}

std::optional<std::string> ViaAcessoTiss(std::string_view via) { return Codigo13(via, "UMD"); }

std::optional<std::string> TecnicaTiss(std::string_view tecnica) { return Codigo13(tecnica, "CV"); }

}  // namespace orv

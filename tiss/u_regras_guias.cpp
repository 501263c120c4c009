/*
 * Converts raw account values into the texts and codes that TISS elements take, one small function
 * per rule. They keep no state except the enumeration lists, which EnumeracaoTiss reads from the
 * version's schema on first use and holds until the program ends. A nullopt means there is nothing
 * usable to write, and the caller leaves the element out or lists a problem. Other rules put a
 * default in place of a missing value, so their callers have nothing to test.
 */
#include "tiss/u_regras_guias.h"

#include <map>
#include <mutex>
#include <pugixml.hpp>
#include <stdexcept>

#include "billing/u_fator_acres_desc.h"
#include "platform/base/charset.h"
#include "platform/base/text.h"
#include "shell/u_funcoes.h"
#include "tiss/u_codigos_tiss.h"
#include "tiss/u_validacao_tiss.h"
#include "tiss/u_valores_tiss.h"
#include "tiss/u_versao_tiss.h"

namespace orv {

std::string FatorTiss(const std::optional<Decimal>& valor_acres_desc) {
  return ValorTiss(FatorAcresDesc(valor_acres_desc));
}

std::string CodigoTabelaTiss(std::string_view cd_tiss_tabela) { return CompletaTexto(cd_tiss_tabela, "0", 2, true); }

std::string DescricaoTiss(std::string_view texto) { return NomeCortadoTiss(texto, 60); }

// Trims last because the cut can end on a space: a normalised "ANA MARIA" cut to 4 is "ANA ",
// returned as "ANA".
std::string NomeCortadoTiss(std::string_view texto, size_t tamanho) {
  return Trim(Utf8Left(NomeTiss(texto), tamanho));
}

std::string CarteiraTiss(std::string_view conv_carteira, bool digitos) {
  return digitos ? SomenteNumeros(conv_carteira) : Trim(conv_carteira);
}

std::optional<std::string> CnsTiss(std::string_view ncartao) {
  const std::string digitos = SomenteNumeros(ncartao);
  // Tested before the padding, which would otherwise turn a blank card into fifteen zeros.
  if (digitos.empty()) return std::nullopt;
  return CompletaTexto(digitos, "0", 15, true);
}

std::optional<std::string> CnesTiss(std::string_view cnes) {
  const std::string digitos = SomenteNumeros(cnes);
  if (digitos.empty()) return std::nullopt;
  return CompletaTexto(digitos, "0", 7, true);
}

std::optional<std::string> CodigoDespesaTiss(std::optional<int> tipo) {
  if (!tipo) return std::nullopt;
  switch (*tipo) {
    case 1: return "01";
    case 2: return "02";
    case 3: return "03";
    case 5: return "05";
    // Three launch types share one TISS code, so the type cannot be recovered from the code.
    case 4:
    case 6:
    case 7: return "07";
    case 8: return "08";
    // An unknown type, such as 9, gives no code, and EscreveOutrasDespesas then lists the row and
    // skips it.
    default: return std::nullopt;
  }
}

// Works on the value at four decimals: 1.5 gives "1.50", 1.125 gives "1.125" and 0.3333 keeps all
// four. Null counts as zero and gives "0.00".
std::string QuantidadeDespesaTiss(const std::optional<Decimal>& quantidade) {
  const Decimal q = quantidade.value_or(Decimal()).Rescale(4);
  // The fewest decimals from two up that keep the value.
  for (int casas = 2; casas < 4; ++casas)
    if (q.Rescale(casas) == q) return q.Rescale(casas).ToString();
  return q.ToString();
}

const std::set<std::string>& CbosTiss(const TVersaoTiss& versao) { return EnumeracaoTiss(versao, "dm_CBOS"); }

// The reference returned stays valid after the lock is released, because std::map does not move
// its elements and no entry is changed or erased once stored.
const std::set<std::string>& EnumeracaoTiss(const TVersaoTiss& versao, const std::string& tipo) {
  static std::mutex trava;
  static std::map<std::pair<std::string, std::string>, std::set<std::string>> listas;
  // Held through the parse as well, so two threads asking for the same list do not both load the
  // schema.
  std::lock_guard<std::mutex> guarda(trava);
  const std::pair<std::string, std::string> chave{versao.versao, tipo};
  auto it = listas.find(chave);
  if (it != listas.end()) return it->second;
  std::string nome = versao.versao;
  for (char& c : nome)
    if (c == '.') c = '_';
  // For version "4.01.00" the name is "tissSimpleTypesV4_01_00.xsd".
  const std::string arquivo = "tissSimpleTypesV" + nome + ".xsd";
  const std::string_view texto = ArquivoEsquemaTiss(versao, arquivo);
  pugi::xml_document doc;
  // Throws before anything is stored, so a failed load is not remembered and the next call tries
  // again.
  if (texto.empty() || !doc.load_buffer(texto.data(), texto.size()))
    throw std::runtime_error("Esquema TISS da versão " + versao.versao + " indisponível: " + arquivo);
  std::set<std::string> valores;
  pugi::xpath_variable_set variaveis;
  variaveis.set("tipo", tipo.c_str());
  // Matching by local-name() makes the query independent of the schema's namespace prefix. A type
  // the schema does not have gives an empty set, which is stored too.
  const pugi::xpath_query consulta(
      "//*[local-name()='simpleType'][@name=$tipo]//*[local-name()='enumeration']/@value", &variaveis);
  for (const pugi::xpath_node& valor : doc.select_nodes(consulta)) valores.insert(valor.attribute().value());
  return listas.emplace(chave, std::move(valores)).first->second;
}

std::string CboTiss(std::string_view cd_cbo, const TVersaoTiss& versao) {
  const std::string cbo = Trim(cd_cbo);
  if (cbo.empty()) return "225125";
  // A filled code outside the version's list is replaced, not refused; the two fixed codes are
  // returned without being looked up.
  return CbosTiss(versao).contains(cbo) ? cbo : "999999";
}

std::optional<TIdentificacaoProfissional> IdentificaProfissional(std::string_view cd_prof_convenio,
                                                                 std::string_view cpf) {
  const std::string codigo = SomenteNumeros(cd_prof_convenio);
  // The insurer's code wins whenever it has a digit; a code made only of letters counts as missing
  // and the CPF is tried.
  if (!codigo.empty()) return TIdentificacaoProfissional{"codigoPrestadorNaOperadora", codigo};
  const std::string digitos = SomenteNumeros(cpf);
  if (digitos.size() == 11) return TIdentificacaoProfissional{"cpfContratado", digitos};
  return std::nullopt;
}

// Half cents move away from zero: 2.345 becomes 2.35 and -2.345 becomes -2.35. Null becomes zero.
Decimal CentavosTiss(const std::optional<Decimal>& valor) {
  return valor.value_or(Decimal()).Rescale(2, Rounding::HalfAwayFromZero);
}

std::optional<std::string> CidTiss(std::string_view cid) {
  std::string c = Trim(cid);
  // The code goes into the message without its dot: "A10.0" becomes "A100".
  std::erase(c, '.');
  if (c.empty()) return std::nullopt;
  return c;
}

std::optional<std::string> DeclaracaoTiss(std::string_view numero) {
  std::string d;
  // Keeps only ASCII letters and digits, so "12.345-6/X" becomes "123456X".
  for (char c : numero)
    if ((c >= '0' && c <= '9') || (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z')) d.push_back(c);
  if (d.empty()) return std::nullopt;
  return d;
}

// Rounds to a whole number with halves going to the even neighbour: 2.5 gives "2" and 3.5 gives
// "4". Null gives "0".
std::string QuantidadeProcedimentoTiss(const std::optional<Decimal>& quantidade) {
  return quantidade.value_or(Decimal()).Rescale(0, Rounding::HalfEven).ToString();
}

std::optional<std::string> GrauParticipacaoTiss(std::string_view grau) {
  const std::string g = Trim(grau);
  if (g.empty()) return std::nullopt;
  return CompletaTexto(g, "0", 2, true);
}

// GCC 12 at -O3 takes the short `codigo` for uninitialized when it is compared after the assignments
// (a false positive: every path assigns it).
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wmaybe-uninitialized"
std::optional<std::string> TipoAtendimentoTiss(std::string_view tipo, const TVersaoTiss& versao) {
  const std::string t = Trim(tipo);
  const bool v401 = versao.versao >= "4.01.00";
  std::string codigo;
  if (t.empty()) codigo = v401 ? "23" : "07";
  else codigo = CompletaTexto(t, "0", 2, true);
  // 4.01.00 retired 05 and 11 for 23 and 04; the older lists end before 23.
  if (v401 && codigo == "05") codigo = "23";
  else if (v401 && codigo == "11") codigo = "04";
  else if (!v401 && codigo == "23") codigo = "05";
  // Checked last, after the default and the replacements, so the table judges the code that will
  // be written: "5" in 4.01.00 becomes "05", then "23", and only "23" is looked up.
  if (!EnumeracaoTiss(versao, "dm_tipoAtendimento").contains(codigo)) return std::nullopt;
  return codigo;
}
#pragma GCC diagnostic pop

std::optional<std::string> UFConselhoTiss(std::string_view ufcr, std::string_view uf_unidade,
                                          std::string_view municipio_unidade) {
  return RetornaUF(IsBlank(ufcr) ? uf_unidade : ufcr, municipio_unidade);
}

std::optional<TIdentificacaoProfissional> IdentificaContratado(std::string_view cd_convenio_tiss,
                                                               std::string_view cd_hosp_convenio, std::string_view cgc) {
  const std::string hosp = Trim(cd_hosp_convenio);
  // The insurer's prefix goes in front of the hospital code: "12" and "345" give "12345". A prefix
  // without a hospital code is not enough, and the CNPJ is tried instead.
  if (!hosp.empty()) return TIdentificacaoProfissional{"codigoPrestadorNaOperadora", Trim(cd_convenio_tiss) + hosp};
  const std::string digitos = SomenteNumeros(cgc);
  // Counts digits after the punctuation is gone, so a formatted CNPJ passes, while any length
  // other than fourteen gives nullopt.
  if (digitos.size() == 14) return TIdentificacaoProfissional{"cnpjContratado", digitos};
  return std::nullopt;
}

}  // namespace orv

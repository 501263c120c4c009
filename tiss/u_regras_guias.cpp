#include "tiss/u_regras_guias.h"

#include <map>
#include <mutex>
#include <pugixml.hpp>
#include <stdexcept>

#include "platform/base/charset.h"
#include "platform/base/text.h"
#include "shell/u_funcoes.h"
#include "tiss/u_validacao_tiss.h"
#include "tiss/u_valores_tiss.h"
#include "tiss/u_versao_tiss.h"

namespace orv {

std::string FatorTiss(const std::optional<Decimal>& valor_acres_desc) {
  const Decimal percentual = valor_acres_desc.value_or(Decimal());
  return ValorTiss(Decimal::FromInt(1) + percentual.Divide(Decimal::FromInt(100), percentual.Scale() + 2));
}

std::string CodigoTabelaTiss(std::string_view cd_tiss_tabela) { return CompletaTexto(cd_tiss_tabela, "0", 2, true); }

std::string DescricaoTiss(std::string_view texto) { return NomeCortadoTiss(texto, 60); }

std::string NomeCortadoTiss(std::string_view texto, size_t tamanho) {
  return Trim(Utf8Left(NomeTiss(texto), tamanho));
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
    case 4:
    case 6:
    case 7: return "07";
    case 8: return "08";
    default: return std::nullopt;
  }
}

std::string QuantidadeDespesaTiss(const std::optional<Decimal>& quantidade) {
  const Decimal q = quantidade.value_or(Decimal()).Rescale(4);
  // The fewest decimals from two up that keep the value.
  for (int casas = 2; casas < 4; ++casas)
    if (q.Rescale(casas) == q) return q.Rescale(casas).ToString();
  return q.ToString();
}

const std::set<std::string>& CbosTiss(const TVersaoTiss& versao) {
  static std::mutex trava;
  static std::map<std::string, std::set<std::string>> listas;
  std::lock_guard<std::mutex> guarda(trava);
  auto it = listas.find(versao.versao);
  if (it != listas.end()) return it->second;
  std::string nome = versao.versao;
  for (char& c : nome)
    if (c == '.') c = '_';
  const std::string arquivo = "tissSimpleTypesV" + nome + ".xsd";
  const std::string_view texto = ArquivoEsquemaTiss(versao, arquivo);
  pugi::xml_document doc;
  if (texto.empty() || !doc.load_buffer(texto.data(), texto.size()))
    throw std::runtime_error("Esquema TISS da versão " + versao.versao + " indisponível: " + arquivo);
  std::set<std::string> cbos;
  for (const pugi::xpath_node& valor : doc.select_nodes(
           "//*[local-name()='simpleType'][@name='dm_CBOS']//*[local-name()='enumeration']/@value"))
    cbos.insert(valor.attribute().value());
  return listas.emplace(versao.versao, std::move(cbos)).first->second;
}

std::string CboTiss(std::string_view cd_cbo, const TVersaoTiss& versao) {
  const std::string cbo = Trim(cd_cbo);
  if (cbo.empty()) return "225125";
  return CbosTiss(versao).contains(cbo) ? cbo : "999999";
}

std::optional<TIdentificacaoProfissional> IdentificaProfissional(std::string_view cd_prof_convenio,
                                                                 std::string_view cpf) {
  const std::string codigo = SomenteNumeros(cd_prof_convenio);
  if (!codigo.empty()) return TIdentificacaoProfissional{"codigoPrestadorNaOperadora", codigo};
  const std::string digitos = SomenteNumeros(cpf);
  if (digitos.size() == 11) return TIdentificacaoProfissional{"cpfContratado", digitos};
  return std::nullopt;
}

}  // namespace orv

/*
 * Runs 7zz's technical listing of an archive and cuts the entry paths out of its output.
 */
#include "tests/support/pacote_7z.h"

#include "platform/base/processo.h"

namespace orv::test {

std::vector<std::string> Entradas7z(const std::filesystem::path& arquivo, const std::optional<std::string>& senha) {
  OpcoesProcesso o;
  if (senha) o.entrada = *senha + "\n";
  ResultadoProcesso r = ExecutaPrograma({"7zz", "l", "-slt", "--", arquivo.string()}, o);
  std::vector<std::string> nomes;
  // The archive's own "Path = " comes before this dashed line; without the line the list is empty.
  const size_t inicio = r.saida.find("----------");
  if (inicio == std::string::npos) return nomes;
  for (size_t p = r.saida.find("\nPath = ", inicio); p != std::string::npos; p = r.saida.find("\nPath = ", p + 1))
    nomes.push_back(r.saida.substr(p + 8, r.saida.find('\n', p + 8) - p - 8));
  return nomes;
}

}  // namespace orv::test

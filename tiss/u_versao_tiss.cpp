/*
 * Builds the list of TISS versions the program knows, each row carrying its schema file name and
 * its guide steps, and finds a row by index or by text. Linha makes a row and Passo a step, while
 * Passos302 and Passos303 supply the steps that several versions share. The list is built on first
 * use and not changed afterwards, so the pointers returned stay valid.
 */
#include "tiss/u_versao_tiss.h"

namespace orv {
namespace {

// Indexed by the numeric value of TTipoPasso, as is kElemento in Passo: both arrays have to follow
// the enum's order, and a new kind needs an entry in each.
const std::string kProgresso[] = {
    "Aguarde... Processando Resumo de Internação!",
    "Aguarde... Processando Serviço Profissional / SADT!",
    "Aguarde... Processando Guia de Consulta!",
    "Aguarde... Processando Honorários!",
};

TPassoTiss Passo(TTipoPasso tipo, const char* sufixo, TCandidatoPasso candidato) {
  static const char* const kElemento[] = {"guiaResumoInternacao", "guiaSP-SADT", "guiaConsulta", "guiaHonorarios"};
  const int i = static_cast<int>(tipo);
  return {tipo, sufixo, candidato, kProgresso[i], kElemento[i]};
}

std::vector<TPassoTiss> Passos302() {
  return {Passo(TTipoPasso::Internacao, "_RESUMO_INTERNACAO", TCandidatoPasso::ComInternacao),
          Passo(TTipoPasso::SpSadt, "_SP_SADT", TCandidatoPasso::SemInternacao)};
}

// `honorarios` is false for 3.03.02 alone, which then has three steps instead of four.
std::vector<TPassoTiss> Passos303(bool honorarios) {
  std::vector<TPassoTiss> p = {Passo(TTipoPasso::Internacao, "_INTERNACAO", TCandidatoPasso::ComInternacao),
                               Passo(TTipoPasso::SpSadt, "_SERVICO", TCandidatoPasso::FichaServicoOuSadt),
                               Passo(TTipoPasso::Consulta, "_CONSULTA", TCandidatoPasso::FichaConsulta)};
  // The fees guide belongs to a hospitalisation: an outpatient account's fee launches go in its own guide.
  if (honorarios) p.push_back(Passo(TTipoPasso::Honorarios, "_HONORARIOS", TCandidatoPasso::ComInternacao));
  return p;
}

TVersaoTiss Linha(int indice, const char* versao, const char* elemento, const char* arvore,
                  std::vector<TPassoTiss> passos, bool total = false) {
  // The points are replaced before the extension is added, so "3.05.00" gives "tissV3_05_00.xsd"
  // with its last point kept.
  std::string arquivo = std::string("tissV") + versao;
  for (char& c : arquivo)
    if (c == '.') c = '_';
  arquivo += ".xsd";
  return {indice, std::string("V") + versao, versao, elemento, arquivo, arvore, std::move(passos), total, 100,
          "tissAssinaturaDigital_v1.01.xsd"};
}

}  // namespace

const std::vector<TVersaoTiss>& VersoesTiss() {
  static const std::vector<TVersaoTiss> kVersoes = [] {
    // Each index has to equal the row's position, since VersaoTiss uses it as a subscript, and the
    // compiled schemas are kept by it. A new version also needs its rows in the two guide tables,
    // or their lookups return nullptr.
    std::vector<TVersaoTiss> v = {
        Linha(0, "3.02.00", "versaoPadrao", "3.02.00", Passos302()),
        Linha(1, "3.02.01", "versaoPadrao", "3.02.00", Passos302()),
        Linha(2, "3.02.02", "Padrao", "3.02.02", Passos302()),
        Linha(3, "3.03.01", "Padrao", "3.03.01",
              {Passo(TTipoPasso::Internacao, "_RESUMO_INTERNACAO_", TCandidatoPasso::ComInternacao),
               Passo(TTipoPasso::SpSadt, "_SP_SADT_", TCandidatoPasso::SemInternacao)},
              true),
        Linha(4, "3.03.02", "Padrao", "3.03.01", Passos303(false)),
        Linha(5, "3.03.03", "Padrao", "3.03.01", Passos303(true)),
        Linha(6, "3.04.00", "Padrao", "3.04.00", Passos303(true)),
        Linha(7, "3.04.01", "Padrao", "3.04.01", Passos303(true)),
        Linha(8, "3.05.00", "Padrao", "3.05.00", Passos303(true)),
        Linha(9, "4.01.00", "Padrao", "4.01.00", Passos303(true)),
    };
    return v;
  }();
  return kVersoes;
}

const TVersaoTiss* VersaoTiss(int indice) {
  const auto& v = VersoesTiss();
  if (indice < 0 || indice >= static_cast<int>(v.size())) return nullptr;
  return &v[indice];
}

// Takes the text without the "V": "4.01.00" finds its row, "V4.01.00" gives nullptr.
const TVersaoTiss* VersaoTissPorTexto(std::string_view versao) {
  for (const TVersaoTiss& v : VersoesTiss())
    if (v.versao == versao) return &v;
  return nullptr;
}

const std::string& TextoProgresso(TTipoPasso tipo) { return kProgresso[static_cast<int>(tipo)]; }

}  // namespace orv

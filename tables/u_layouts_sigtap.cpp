/*
 * Holds a fixed table saying where each field of the SIGTAP text files starts, how wide it is,
 * which column takes it and which function converts it. The two lookups search that table by file
 * name and then by the file's own column name, and throw when nothing matches. ComoCID and
 * ComoSexoCID are the conversions particular to the CID fields, and NomeLayout derives the name of
 * the layout file that goes with a data file.
 */
#include "tables/u_layouts_sigtap.h"

#include <stdexcept>

#include "tables/u_regras_sigtap.h"

namespace orv {

// Wraps the converted code in the optional that the table's conversions return; unlike ComoSexoCID
// it has no nullopt case. Both tb_cid.txt and rl_procedimento_cid.txt use it, so a code in the
// link file takes the same form as the key from the CID file.
std::optional<data::Variant> ComoCID(const std::string& texto) { return data::Variant(ConverteCID(texto)); }

// Passes on a missing result of SexoCID as nullopt rather than as an empty Variant, so the caller
// can tell no value from a value. Its input is the same character 106 of tb_cid.txt that RESTRICAO
// takes through ComoTexto.
std::optional<data::Variant> ComoSexoCID(const std::string& texto) {
  std::optional<std::string> sexo = SexoCID(texto);
  if (!sexo) return std::nullopt;
  return data::Variant(*sexo);
}

const std::vector<ArquivoSIGTAP>& ArquivosSIGTAP() {
  // Widths as the 2025-12 package publishes them (the values of procedures are 12 wide since 2025-06).
  // clang-format off
  static const std::vector<ArquivoSIGTAP> kArquivos = {
      {"tb_grupo.txt", {{"CO_GRUPO", 1, 2, "CD_GRUPO_PROCED", ComoTexto, true},
                        {"NO_GRUPO", 3, 100, "DE_GRUPO_PROCED", ComoDescricao}}},
      {"tb_sub_grupo.txt", {{"CO_GRUPO", 1, 2, "CD_GRUPO_PROCED", ComoTexto, true},
                            {"CO_SUB_GRUPO", 3, 2, "CD_SUBGRUPO_PROCED", ComoTexto, true},
                            {"NO_SUB_GRUPO", 5, 100, "DE_SUBGRUPO_PROCED", ComoDescricao}}},
      {"tb_forma_organizacao.txt", {{"CO_GRUPO", 1, 2, "CD_GRUPO_PROCED", ComoTexto, true},
                                    {"CO_SUB_GRUPO", 3, 2, "CD_SUBGRUPO_PROCED", ComoTexto, true},
                                    {"CO_FORMA_ORGANIZACAO", 5, 2, "CD_FORMA_ORGANIZACAO", ComoTexto, true},
                                    {"NO_FORMA_ORGANIZACAO", 7, 100, "DE_FORMA_ORGANIZACAO", ComoDescricao}}},
      {"tb_modalidade.txt", {{"CO_MODALIDADE", 1, 2, "CD_MODALIDADE", ComoTexto, true},
                             {"NO_MODALIDADE", 3, 100, "DE_MODALIDADE", ComoDescricao}}},
      {"tb_registro.txt", {{"CO_REGISTRO", 1, 2, "CD_REGISTRO", ComoTexto, true},
                           {"NO_REGISTRO", 3, 50, "DE_REGISTRO", ComoDescricao}}},
      {"tb_ocupacao.txt", {{"CO_OCUPACAO", 1, 6, "CD_CBO", ComoTexto, true},
                           {"NO_OCUPACAO", 7, 150, "DE_CBO", ComoDescricao}}},
      {"tb_cid.txt", {{"CO_CID", 1, 4, "CD_CID", ComoCID, true},
                      {"NO_CID", 5, 100, "DESCRICAO", ComoDescricao},
                      {"TP_AGRAVO", 105, 1, "AGRAVO", ComoTexto},
                      {"TP_SEXO", 106, 1, "RESTRICAO", ComoTexto},
                      {"TP_SEXO", 106, 1, "SEXO", ComoSexoCID}}},
      {"tb_servico.txt", {{"CO_SERVICO", 1, 3, "CD_SERVICO", ComoTexto, true},
                          {"NO_SERVICO", 4, 120, "DE_SERVICO", ComoDescricao}}},
      {"tb_servico_classificacao.txt", {{"CO_SERVICO", 1, 3, "CD_SERVICO", ComoTexto, true},
                                        {"CO_CLASSIFICACAO", 4, 3, "CD_CLASS", ComoTexto, true},
                                        {"NO_CLASSIFICACAO", 7, 150, "DE_CLASS", ComoDescricao}}},
      {"tb_habilitacao.txt", {{"CO_HABILITACAO", 1, 4, "CD_HABILITACAO", ComoTexto, true},
                              {"NO_HABILITACAO", 5, 150, "DE_HABILITACAO", ComoDescricao}}},
      {"tb_tipo_leito.txt", {{"CO_TIPO_LEITO", 1, 2, "CD_CLINICA", ComoTexto, true},
                             {"NO_TIPO_LEITO", 3, 60, "DE_CLINICA", ComoDescricao}}},
      {"tb_detalhe.txt", {{"CO_DETALHE", 1, 3, "CD_ATRIBUTO", ComoTexto, true},
                          {"NO_DETALHE", 4, 100, "DE_ATRIBUTO", ComoDescricao}}},
      {"tb_procedimento.txt", {{"CO_PROCEDIMENTO", 1, 10, ""},
                               {"NO_PROCEDIMENTO", 11, 250, ""},
                               {"TP_COMPLEXIDADE", 261, 1, ""},
                               {"TP_SEXO", 262, 1, ""},
                               {"QT_MAXIMA_EXECUCAO", 263, 4, ""},
                               {"QT_DIAS_PERMANENCIA", 267, 4, ""},
                               {"QT_PONTOS", 271, 4, ""},
                               {"VL_IDADE_MINIMA", 275, 4, ""},
                               {"VL_IDADE_MAXIMA", 279, 4, ""},
                               {"VL_SH", 283, 12, ""},
                               {"VL_SA", 295, 12, ""},
                               {"VL_SP", 307, 12, ""},
                               {"CO_FINANCIAMENTO", 319, 2, ""}}},
      {"rl_procedimento_modalidade.txt", {{"CO_PROCEDIMENTO", 1, 10, "CD_PROCED"},
                                          {"CO_MODALIDADE", 11, 2, "CD_MODALIDADE"}}},
      {"rl_procedimento_registro.txt", {{"CO_PROCEDIMENTO", 1, 10, "CD_PROCED"},
                                        {"CO_REGISTRO", 11, 2, "CD_REGISTRO"}}},
      {"rl_procedimento_ocupacao.txt", {{"CO_PROCEDIMENTO", 1, 10, "CD_PROCED"},
                                        {"CO_OCUPACAO", 11, 6, "CD_CBO"}}},
      {"rl_procedimento_cid.txt", {{"CO_PROCEDIMENTO", 1, 10, "CD_PROCED"},
                                   {"CO_CID", 11, 4, "CD_CID", ComoCID},
                                   {"ST_PRINCIPAL", 15, 1, ""}}},
      {"rl_procedimento_servico.txt", {{"CO_PROCEDIMENTO", 1, 10, "CD_PROCED"},
                                       {"CO_SERVICO", 11, 3, "CD_SERVICO"},
                                       {"CO_CLASSIFICACAO", 14, 3, "CD_CLASS"}}},
      {"rl_procedimento_habilitacao.txt", {{"CO_PROCEDIMENTO", 1, 10, "CD_PROCED"},
                                           {"CO_HABILITACAO", 11, 4, "CD_HABILITACAO"}}},
      {"rl_procedimento_leito.txt", {{"CO_PROCEDIMENTO", 1, 10, "CD_PROCED"},
                                     {"CO_TIPO_LEITO", 11, 2, "CD_CLINICA"}}},
      {"rl_procedimento_detalhe.txt", {{"CO_PROCEDIMENTO", 1, 10, "CD_PROCED"},
                                       {"CO_DETALHE", 11, 3, "CD_ATRIBUTO"}}},
      {"rl_procedimento_regra_cond.txt", {{"CO_PROCEDIMENTO", 1, 10, "CD_PROCED"},
                                          {"CO_REGRA_CONDICIONADA", 11, 4, "CD_REGRA"}}},
      {"tb_tuss.txt", {{"CO_TUSS", 1, 10, "CD_PROCED", ComoTexto, true},
                       {"NO_TUSS", 11, 450, "DE_PROCED", ComoDescricao}}},
  };
  // clang-format on
  return kArquivos;
}

// The scan compares whole names, case included, so "TB_CID.TXT" is not found. The reference points
// into the static table and may be kept.
const ArquivoSIGTAP& ArquivoDoSIGTAP(std::string_view Nome) {
  for (const ArquivoSIGTAP& a : ArquivosSIGTAP())
    if (Nome == a.Nome) return a;
  throw std::out_of_range("arquivo do SIGTAP sem layout: " + std::string(Nome));
}

// Searches by the file's column name, not the destination column, and returns the first match:
// TP_SEXO in tb_cid.txt gives the entry that fills RESTRICAO, not the one for SEXO. The reference
// belongs to `arquivo`, which must outlive it.
const CampoFixo& CampoDoSIGTAP(const ArquivoSIGTAP& arquivo, std::string_view Coluna) {
  for (const CampoFixo& c : arquivo.Campos)
    if (Coluna == c.Coluna) return c;
  throw std::out_of_range(std::string(arquivo.Nome) + " não lê a coluna " + std::string(Coluna));
}

std::string NomeLayout(std::string_view Arquivo) {
  std::string nome(Arquivo);
  size_t ponto = nome.rfind('.');
  // In "tb_cid.txt" the last dot is at 6, giving "tb_cid" + "_layout" + ".txt". Without a dot
  // `ponto` is npos, so substr takes the whole name and nothing follows the suffix: "tb_cid" gives
  // "tb_cid_layout".
  return nome.substr(0, ponto) + "_layout" + (ponto == std::string::npos ? "" : nome.substr(ponto));
}

}  // namespace orv

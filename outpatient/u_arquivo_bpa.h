// The BPA magnetic file: its records "01", "02" and "03" as tables of the fixed-width writer, the sheet
// numbering, the control field, the file names and the writing of the file and its content note.
#pragma once

#include <cstdint>
#include <filesystem>
#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "platform/data/variant.h"
#include "tables/u_arquivo_saida.h"

namespace orv {

// The trimmed text when it is all digits (or empty); else ERecusaArquivo naming `dono`, the field and
// the value.
data::Variant NumeroOuRecusa(std::string_view dono, std::string_view nome, const std::string& texto);
// A procedure code of exactly ten digits, trimmed; else ERecusaArquivo naming `dono` and the code.
std::string ProcedimentoOuRecusa(std::string_view dono, const std::string& texto);

}  // namespace orv

namespace orv::bpa {

// Lines of a sheet, and the most sheets the three-digit field numbers.
constexpr int kLinhasPorFolha = 20;
constexpr int kMaximoFolhas = 999;

// The institution's data and the competence for the header.
struct CabecalhoBpa {
  std::string Competencia;  // YYYYMM
  std::string Cliente, Cgc, Municipio;
  int Controle = 1111;
  int Linhas = 0;  // "02" and "03" lines
  int Folhas = 0;  // sheets: each CNES's consolidated ones and those of each CNES, professional and CBO
  data::Variant Coluna(std::string_view nome) const;
};

// One saved FATURA_BPA_TU row (columns by name) with what the writer sets: the competence, sheet, line,
// the CID as written and the owner named by a refusal.
struct LinhaBpa {
  std::map<std::string, data::Variant, std::less<>> Colunas;
  std::string Competencia;
  int Folha = 0, Linha = 0;
  std::string Cid;
  std::string Dono;
  data::Variant Coluna(std::string_view nome) const;
  std::string Texto(std::string_view nome) const;
};

// One unit's rows: consolidated rows in any order, individualised rows in key order.
struct ProducaoBpa {
  std::string Cnes;
  std::vector<LinhaBpa> Consolidadas, Individualizadas;
};

const LayoutSaida<CabecalhoBpa>& Registro01();
const LayoutSaida<LinhaBpa>& Registro02();
const LayoutSaida<LinhaBpa>& Registro03();

// (sum modulo 1111) + 1111.
int CampoControle(int64_t soma);

// "PA" + YYYY + MM + "_" + CNES + ".BPA" for one CNES, "PA" + YYYY + MM + "X.BPA" for several, "PA" + YYYY
// + MM + "_.BPA" for none; `cnes` is the list joined with ",".
std::string NomeArquivo(const std::string& cnes, const std::string& Mes, const std::string& Ano);
// The content note beside a file of several units, or empty for one or none.
std::string NomeConteudo(const std::string& cnes, const std::string& Mes, const std::string& Ano);
// The note's three lines.
std::vector<std::string> LinhasConteudo(const std::string& cnes, const std::string& Mes, const std::string& Ano);

// The file's lines, header first (with the counts of lines and sheets and the control field): per unit in the given order its consolidated lines sorted by
// CNES, code, CBO and age (as a number), then its individualised lines sorted stably by CNES, CNS_MEDICO
// and CD_CBO, each professional's sheets numbered from 001/01. Throws ERecusaArquivo for a value that
// does not fit (naming CNES, sheet, line and field), or past the 999th sheet; the rows are reordered.
std::vector<std::string> MontaArquivo(CabecalhoBpa cabecalho, std::vector<ProducaoBpa>& unidades, bool IgnorarCID);

// Writes `linhas` to `destino` under a temporary name, renamed when complete. Throws EArquivoSaida.
void GravaLinhas(const std::filesystem::path& destino, const std::vector<std::string>& linhas);

}  // namespace orv::bpa

// The RAAS file: its records "01", "15" and "16" as tables of the fixed-width writer, the grouping of a
// unit's rows into RAAS (one patient, one admission date), the file names and the content note.
#pragma once

#include <map>
#include <memory>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "platform/base/datetime.h"
#include "platform/data/variant.h"
#include "tables/u_arquivo_saida.h"

namespace orv::raas {

// The institution's data, the competence, the export day and the layout version (0 "02.20", else "01.70").
struct CabecalhoRaas {
  std::string Competencia;  // YYYYMM
  std::string Cliente, Cgc, Municipio;
  Date Dia;
  int Versao = 0;
  data::Variant Coluna(std::string_view nome) const;
};

// The columns of a unit's saved rows by name, shared by its rows: name -> place in Valores.
using ColunasRaas = std::map<std::string, size_t, std::less<>>;

// One saved FATURA_RAAS_TU row with what the writer sets: its values as read (in the order of the
// shared Nomes), and values given by name, which come first.
struct LinhaRaas {
  std::shared_ptr<const ColunasRaas> Nomes;
  std::vector<data::Variant> Valores;
  std::map<std::string, data::Variant, std::less<>> Colunas;
  std::string Competencia, Uf, Autorizacao, Dono;
  data::Variant Coluna(std::string_view nome) const;
  std::string Texto(std::string_view nome) const;
};

// One unit's rows in key order, with its IBGE municipality code (its first two digits are the state's).
struct UnidadeRaas {
  std::string Cnes, Municipio;
  std::vector<LinhaRaas> Linhas;
};

const LayoutSaida<CabecalhoRaas>& Registro01();
const LayoutSaida<LinhaRaas>& Registro15();
const LayoutSaida<LinhaRaas>& Registro16();

// "AA" + YYYY + MM + "_" + CNES + "_0220.RAS" (or "_0170.RAS") for one CNES, "AA" + YYYY + MM + "X.RAS" for several.
std::string NomeArquivo(const std::string& cnes, const std::string& Mes, const std::string& Ano, int Versao);
std::string NomeConteudo(const std::string& cnes, const std::string& Mes, const std::string& Ano);
std::vector<std::string> LinhasConteudo(const std::string& cnes, const std::string& Mes, const std::string& Ano);

// The patient of a row: its card, or NMATRICULA when it has none.
std::string Paciente(const LinhaRaas& l);

// The file's lines, header first: per unit in the given order, its rows sorted stably by CNES, patient,
// admission date, CNS_MEDICO and CD_CBO; a "15" line per RAAS (CNES, patient and admission date) with
// its "16" lines. `lista036` holds the procedures that carry an authorisation (empty: all do). Throws
// ERecusaArquivo for a value that does not fit or a unit without IBGE code.
std::vector<std::string> MontaArquivo(const CabecalhoRaas& cabecalho, std::vector<UnidadeRaas>& unidades,
                                      const std::set<std::string>& lista036);

}  // namespace orv::raas

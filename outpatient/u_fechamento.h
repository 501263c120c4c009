// The closing run of a competence, one for the BPA and the RAAS closing: each ticked unit, in ascending
// code, is tested, cleared, billed and saved inside one transaction on the main connection that holds
// the competence's CBPA row locked; the file is written under a temporary name and renamed, and only
// then is the transaction committed. Any failure rolls everything back and leaves no file.
#pragma once

#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "platform/base/datetime.h"

namespace orv {

struct UnidadeFechamento {
  int Codigo = 0;
  std::string Nome, Cnes;
};

// What differs between the two closings.
struct DefinicaoFechamento {
  // Whether the unit has production in the period ("dd/mm/yyyy").
  std::function<bool(const std::string& Unidade, const std::string& DataIni, const std::string& DataFim)> Existe;
  // Clears the unit's earlier rows of the competence, bills and saves them; the number of rows saved.
  std::function<size_t(const std::string& Unidade, const std::string& DataIni, const std::string& DataFim,
                       const std::string& Mes, const std::string& Ano)>
      Fatura;
  // Writes the file of the CNES list (joined with ","); the files made, the one to send first.
  std::function<std::vector<std::filesystem::path>(const std::string& CNES, const std::string& Mes,
                                                   const std::string& Ano)>
      Exporta;
  // The files Exporta writes for the list: older ones of these names are kept until the commit.
  std::function<std::vector<std::filesystem::path>(const std::string& CNES, const std::string& Mes,
                                                   const std::string& Ano)>
      Nomes;
  std::string TextoGerando = "Aguarde... Gerando produção...";
  std::string TextoUnidadeConcluida = "Orvalune da unidade concluído com sucesso!!!";
  std::string TextoArquivo = "Aguarde... Gerando arquivo geral para importação no BPAMAG...";
};

// Log lines, status text and progress of a run, pushed to the page by the form.
struct EventosFechamento {
  std::function<void(const std::string&)> Log = [](const std::string&) {};
  // Shows the page as it stands: called right after each "Faturando a unidade" line.
  std::function<void()> Mostra = [] {};
  std::function<void(const std::string&)> Status = [](const std::string&) {};
  std::function<void(int posicao, int maximo)> Progresso = [](int, int) {};
};

struct ResultadoFechamento {
  bool Concluido = false;
  std::string Erro;  // the message shown when the run failed
  bool SemProducao = false;  // no ticked unit had production: nothing was closed or written
  std::vector<std::filesystem::path> Arquivos;
  std::string Cnes;  // the billed units' CNES, joined with ","
};

inline const char* const kSemDadosMunicipio =
    "Dados do município não cadastrados: informe o nome do órgão, o CNPJ e o município antes de fechar a "
    "competência.";

inline const char* const kSemProducao = "Não existe produção na competência especificada!";

inline const char* const kFechamentoCancelado =
    "Fechamento cancelado: nenhuma unidade foi fechada e nenhum arquivo foi gerado.";

// Runs the closing of `Mes`/`Ano` for `unidades` in the session's main connection. Throws nothing for a
// failure of a step: the result carries its message, with the writer's preceded by "Erro na exportação:".
// Without the institution's row (DADOSMUNICIPIOS) the run stops before the first unit. A CNES shared by
// several units enters the list once, where its first unit is billed. A unit that passes the existence
// test but whose lines reach no bulletin row has no production either: what its billing cleared is put
// back. When no unit has production the run writes no file and ends without success (SemProducao, Erro
// kSemProducao).
ResultadoFechamento ExecutaFechamento(const DefinicaoFechamento& definicao, const std::string& Mes,
                                      const std::string& Ano, std::vector<UnidadeFechamento> unidades,
                                      const EventosFechamento& eventos);

// The BPA closing: existence test, clear, the four passes and the save, and the BPA magnetic file in
// `pasta` (the session's folder).
DefinicaoFechamento FechamentoBPA(std::filesystem::path pasta, bool IgnorarCID);

// The RAAS closing: existence test, clear, the sheets' rows and the save, and the RAAS file of layout
// `Versao` dated `dia` in the folder "RAAS" of `pasta`.
DefinicaoFechamento FechamentoRAAS(std::filesystem::path pasta, int Versao, Date dia);

// Writes the BPA file (and the content note for several units) of the saved rows of `CNES` into `pasta`;
// the body first in the list. Throws ERecusaArquivo, EArquivoSaida or a database error, and the text of
// kSemDadosMunicipio without the institution's row; leaves no file then.
std::vector<std::filesystem::path> BPA_Exportar_Producao(const std::string& CNES, const std::string& Mes,
                                                         const std::string& Ano, bool IgnorarCID,
                                                         const std::filesystem::path& pasta);

// Writes the RAAS file (and the content note for several units) of the saved rows of `CNES` ("0" for
// none) into the folder "RAAS" of `pasta`, dated `dia`; `Versao` 0 "02.20", else "01.70". The body first
// in the list. Throws as BPA_Exportar_Producao; a unit without IBGE code is refused naming it.
std::vector<std::filesystem::path> RAAS_Exportar_Producao(const std::string& CNES, const std::string& Mes,
                                                          const std::string& Ano, int Versao,
                                                          const std::filesystem::path& pasta, const Date& dia);

}  // namespace orv

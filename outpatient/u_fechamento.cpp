/*
 * Closes a competence: bills its units, exports the result to files and commits, all within one
 * transaction. ExecutaFechamento drives the run and knows neither bulletin; FechamentoBPA and
 * FechamentoRAAS hand it the steps as functions. Each unit goes through Existe and then Fatura
 * under a savepoint, and the CNES of the units that saved rows form the comma-separated list given
 * to Exporta. The exporters read the saved rows back on the main connection before the commit, so
 * a failed export can still undo the billing. Failures inside the run come back as text in the
 * result.
 */
#include "outpatient/u_fechamento.h"

#include <algorithm>
#include <set>
#include <sstream>
#include <system_error>

#include "billing/u_dm_ovlu.h"
#include "model/u_classe_fatura_bpa_tu.h"
#include "outpatient/u_arquivo_bpa.h"
#include "outpatient/u_arquivo_raas.h"
#include "model/u_classe_fatura_raas_tu.h"
#include "outpatient/u_faturamento_bpa.h"
#include "outpatient/u_faturamento_raas.h"
#include "platform/base/datetime.h"
#include "platform/base/text.h"
#include "platform/data/field_values.h"
#include "shell/u_funcoes.h"
#include "shell/u_sessao.h"
#include "tables/u_arquivo_saida.h"

namespace orv {
namespace {

using data::Variant;

// Errors are dropped on purpose: this runs while another exception is being handled, and a throw
// from here would hide it. A file that does not exist is no error.
void Remove(const std::vector<std::filesystem::path>& arquivos) {
  for (const auto& a : arquivos) {
    std::error_code ec;
    std::filesystem::remove(a, ec);
  }
}

// A failure of the writer, told apart from the billing's.
struct FalhaExportacao : std::runtime_error {
  using std::runtime_error::runtime_error;
};

// The institution's row of the headers; without it, or with its name, CNPJ or municipality blank, the
// file would name nobody and is not written.
struct Instituicao {
  std::string Cliente, Cgc, Municipio;
};
// Trim serves just the blank test; the values are returned as they were read.
Instituicao LeInstituicao() {
  data::TClientDataSet inst{"cdsInstituicao"};
  dm().AbreConsulta(inst, "SELECT FIRST 1 CLIENTE, CGC, MUNICIPIO FROM DADOSMUNICIPIOS");
  Instituicao r;
  if (!inst.IsEmpty()) {
    r.Cliente = inst.FieldByName("CLIENTE").AsString();
    r.Cgc = inst.FieldByName("CGC").AsString();
    r.Municipio = inst.FieldByName("MUNICIPIO").AsString();
  }
  if (Trim(r.Cliente).empty() || Trim(r.Cgc).empty() || Trim(r.Municipio).empty())
    throw std::runtime_error(kSemDadosMunicipio);
  return r;
}

// Loads all the stored rows of one CNES into memory, consolidated and individual ones in separate
// lists. It borrows cdsBPA_TU, so nothing else may be in the middle of reading that dataset.
bpa::ProducaoBpa LeProducao(const std::string& cnes, const std::string& Mes, const std::string& Ano) {
  Tdm& d = dm();
  data::TClientDataSet& cds = dmOvlu().cdsBPA_TU;
  const std::vector<data::TParam> params{{"CNES", Variant(static_cast<int64_t>(StrToIntSeguro(cnes)))},
                                         {"ANO", Variant(Ano)},
                                         {"MES", Variant(Mes)}};
  bpa::ProducaoBpa u;
  u.Cnes = cnes;
  auto carrega = [&](int consulta, std::vector<bpa::LinhaBpa>& destino) {
    d.AbreConsulta(cds, TFatura_bpa_tu::Classe().Get_SQL(kSGBD, consulta), params);
    for (cds.First(); !cds.Eof(); cds.Next()) {
      bpa::LinhaBpa l;
      // Values are kept by column name, so the writer does not depend on the column order of
      // either query.
      for (size_t i = 0; i < cds.FieldCount(); ++i) l.Colunas[cds.Fields(i).FieldName] = cds.Fields(i).Value();
      destino.push_back(std::move(l));
    }
    // The next query reuses the same dataset, so each one is closed once its rows are copied.
    cds.Close();
  };
  carrega(7, u.Consolidadas);
  carrega(5, u.Individualizadas);
  return u;
}

}  // namespace

// Reads and formats everything before touching the folder, so a failure while the main file's
// lines are being built leaves no file behind.
std::vector<std::filesystem::path> BPA_Exportar_Producao(const std::string& CNES, const std::string& Mes,
                                                         const std::string& Ano, bool IgnorarCID,
                                                         const std::filesystem::path& pasta) {
  bpa::CabecalhoBpa cab;
  // Year comes first: "2024" and "03" give "202403".
  cab.Competencia = Ano + Mes;
  {
    const Instituicao inst = LeInstituicao();
    cab.Cliente = inst.Cliente;
    cab.Cgc = inst.Cgc;
    cab.Municipio = inst.Municipio;
  }
  std::vector<bpa::ProducaoBpa> unidades;
  std::stringstream lista(CNES);
  // Blank pieces of the list are skipped, so "111, ,222" yields two units.
  for (std::string c; std::getline(lista, c, ',');)
    if (!Trim(c).empty()) unidades.push_back(LeProducao(Trim(c), Mes, Ano));
  const std::vector<std::string> linhas = bpa::MontaArquivo(cab, unidades, IgnorarCID);

  std::vector<std::filesystem::path> feitos;
  try {
    // The path enters the list before the write, so when GravaLinhas throws the last entry is the
    // file that was not finished, the one the handler takes out.
    feitos.push_back(pasta / bpa::NomeArquivo(CNES, Mes, Ano));
    bpa::GravaLinhas(feitos.back(), linhas);
    const std::string nota = bpa::NomeConteudo(CNES, Mes, Ano);
    if (!nota.empty()) {
      feitos.push_back(pasta / nota);
      bpa::GravaLinhas(feitos.back(), bpa::LinhasConteudo(CNES, Mes, Ano));
    }
  } catch (...) {
    // Only what was renamed into place is removed; a file not reached keeps its older copy.
    if (!feitos.empty()) feitos.pop_back();
    Remove(feitos);
    throw;
  }
  return feitos;
}

// Works as BPA_Exportar_Producao does, with all lines built before any file is written, but puts
// its files in a RAAS subfolder and needs two more lookups: the procedures of attribute '036' and
// each unit's municipality.
std::vector<std::filesystem::path> RAAS_Exportar_Producao(const std::string& CNES, const std::string& Mes,
                                                          const std::string& Ano, int Versao,
                                                          const std::filesystem::path& pasta, const Date& dia) {
  Tdm& d = dm();
  raas::CabecalhoRaas cab;
  cab.Competencia = Ano + Mes;
  cab.Dia = dia;
  cab.Versao = Versao;
  std::set<std::string> lista036;
  {
    const Instituicao inst = LeInstituicao();
    cab.Cliente = inst.Cliente;
    cab.Cgc = inst.Cgc;
    cab.Municipio = inst.Municipio;
    data::TClientDataSet aux{"cdsAuxRaas"};
    d.AbreConsulta(aux, "SELECT CD_PROCED FROM PAT WHERE CD_ATRIBUTO = '036'");
    // Trimmed, so that padding blanks do not make a different entry of the same code.
    for (aux.First(); !aux.Eof(); aux.Next()) lista036.insert(Trim(aux.FieldByName("CD_PROCED").AsString()));
  }
  std::vector<raas::UnidadeRaas> unidades;
  std::stringstream partes(CNES);
  data::TClientDataSet& cds = dmOvlu().cdsRAAS_TU;
  for (std::string c; std::getline(partes, c, ',');) {
    c = Trim(c);
    // "0" is what FechamentoRAAS passes for an empty list; it adds no unit here but still reaches
    // the file name.
    if (c.empty() || c == "0") continue;
    raas::UnidadeRaas u;
    u.Cnes = c;
    const Variant cnes(static_cast<int64_t>(StrToIntSeguro(c)));
    {
      data::TClientDataSet uni{"cdsUniRaas"};
      d.AbreConsulta(uni, "SELECT FIRST 1 CD_MUNICIPIO FROM CADUNI WHERE CNES = :CNES", {{"CNES", cnes}});
      // Without a CADUNI row for the CNES the municipality stays empty and the export goes on.
      if (!uni.IsEmpty()) u.Municipio = uni.FieldByName("CD_MUNICIPIO").AsString();
    }
    d.AbreConsulta(cds, TFatura_raas_tu::Classe().Get_SQL(kSGBD, 4),
                   {{"CNES", cnes}, {"ANO", Variant(Ano)}, {"MES", Variant(Mes)}});
    // The columns named once for all the unit's rows.
    auto nomes = std::make_shared<raas::ColunasRaas>();
    for (size_t i = 0; i < cds.FieldCount(); ++i) (*nomes)[cds.Fields(i).FieldName] = i;
    for (cds.First(); !cds.Eof(); cds.Next()) {
      raas::LinhaRaas l;
      l.Nomes = nomes;
      l.Valores.reserve(cds.FieldCount());
      for (size_t i = 0; i < cds.FieldCount(); ++i) l.Valores.push_back(cds.Fields(i).Value());
      u.Linhas.push_back(std::move(l));
    }
    cds.Close();
    unidades.push_back(std::move(u));
  }
  const std::vector<std::string> linhas = raas::MontaArquivo(cab, unidades, lista036);

  const std::filesystem::path dir = pasta / "RAAS";
  std::error_code ec;
  // The error code is not examined; a folder that could not be made is left for the write below to
  // meet.
  std::filesystem::create_directories(dir, ec);
  std::vector<std::filesystem::path> feitos;
  try {
    feitos.push_back(dir / raas::NomeArquivo(CNES, Mes, Ano, Versao));
    bpa::GravaLinhas(feitos.back(), linhas);
    const std::string nota = raas::NomeConteudo(CNES, Mes, Ano);
    if (!nota.empty()) {
      feitos.push_back(dir / nota);
      bpa::GravaLinhas(feitos.back(), raas::LinhasConteudo(CNES, Mes, Ano));
    }
  } catch (...) {
    // The entry taken out is the file whose write failed; a file finished before it stays in the
    // list and is removed.
    if (!feitos.empty()) feitos.pop_back();
    Remove(feitos);
    throw;
  }
  return feitos;
}

// The functions are called after this one has returned, so they capture the folder and the flag by
// value.
DefinicaoFechamento FechamentoBPA(std::filesystem::path pasta, bool IgnorarCID) {
  DefinicaoFechamento f;
  f.Existe = BPA_Verificar_Existencia_Producao;
  f.Fatura = [](const std::string& u, const std::string& di, const std::string& df, const std::string& mes,
                const std::string& ano) {
    // The order matters: this call clears the earlier rows and prepares cdsBPA_Salvar, the four
    // passes add to it, and a single save inserts them all.
    BPA_Preparar_Orvalune(u, mes, ano);
    BPA_Faturar_FA(u, di, df, mes, ano);
    BPA_Faturar_SADT(u, di, df, mes, ano);
    BPA_Faturar_OUTROS(u, di, df, mes, ano);
    BPA_Faturar_Vigilancia(u, di, df, mes, ano);
    BPA_Salvar_Producao();
    const data::TClientDataSet& s = dmOvlu().cdsBPA_Salvar;
    // This count decides the unit's fate: on zero ExecutaFechamento undoes the unit's changes and
    // reports no production.
    return s.Active() ? static_cast<size_t>(s.RecordCount()) : size_t{0};
  };
  f.Exporta = [pasta, IgnorarCID](const std::string& cnes, const std::string& mes, const std::string& ano) {
    return BPA_Exportar_Producao(cnes, mes, ano, IgnorarCID, pasta);
  };
  // Must give the same paths that Exporta writes, since the run sets older files aside by these
  // names.
  f.Nomes = [pasta](const std::string& cnes, const std::string& mes, const std::string& ano) {
    std::vector<std::filesystem::path> r{pasta / bpa::NomeArquivo(cnes, mes, ano)};
    const std::string nota = bpa::NomeConteudo(cnes, mes, ano);
    if (!nota.empty()) r.push_back(pasta / nota);
    return r;
  };
  return f;
}

// Same shape as FechamentoBPA with a single billing pass. Exporta and Nomes both replace an empty
// list by "0", so that they agree on the file names.
DefinicaoFechamento FechamentoRAAS(std::filesystem::path pasta, int Versao, Date dia) {
  DefinicaoFechamento f;
  f.Existe = RAAS_Verificar_Existencia_Producao;
  f.Fatura = [](const std::string& u, const std::string& di, const std::string& df, const std::string& mes,
                const std::string& ano) {
    RAAS_Preparar_Orvalune(u, mes, ano);
    RAAS_Faturar_FA(u, di, df, mes, ano);
    RAAS_Salvar_Producao();
    const data::TClientDataSet& s = dmOvlu().cdsRAAS_Salvar;
    return s.Active() ? static_cast<size_t>(s.RecordCount()) : size_t{0};
  };
  f.Exporta = [pasta, Versao, dia](const std::string& cnes, const std::string& mes, const std::string& ano) {
    return RAAS_Exportar_Producao(cnes.empty() ? "0" : cnes, mes, ano, Versao, pasta, dia);
  };
  f.Nomes = [pasta, Versao](const std::string& cnes, const std::string& mes, const std::string& ano) {
    const std::string lista = cnes.empty() ? "0" : cnes;
    std::vector<std::filesystem::path> r{pasta / "RAAS" / raas::NomeArquivo(lista, mes, ano, Versao)};
    const std::string nota = raas::NomeConteudo(lista, mes, ano);
    if (!nota.empty()) r.push_back(pasta / "RAAS" / nota);
    return r;
  };
  f.TextoArquivo = "Aguarde... Gerando arquivo geral para importação no RAAS...";
  return f;
}

// Once the transaction has started, a std::exception does not leave this function: it is rolled
// back, logged and returned in Erro. Concluido is set just after the commit.
ResultadoFechamento ExecutaFechamento(const DefinicaoFechamento& definicao, const std::string& Mes,
                                      const std::string& Ano, std::vector<UnidadeFechamento> unidades,
                                      const EventosFechamento& eventos) {
  ResultadoFechamento r;
  // The list is the function's own copy, so sorting it does not disturb the caller's; units with
  // equal codes keep their order.
  std::stable_sort(unidades.begin(), unidades.end(),
                   [](const UnidadeFechamento& a, const UnidadeFechamento& b) { return a.Codigo < b.Codigo; });
  // One step more than the units, so the bar is not full while the file is still to be written:
  // with 3 units the last call is Progresso(3, 4).
  const int maximo = static_cast<int>(unidades.size()) + 1;
  eventos.Status(definicao.TextoGerando);
  eventos.Log(definicao.TextoGerando);
  eventos.Log("");
  eventos.Progresso(0, maximo);

  Tdm& d = dm();
  // Throws away warnings left by an earlier run, which would otherwise be logged under the first
  // unit.
  TomaAvisosFaturamento();
  // Older files of the names written wait aside until the commit; any failure puts them back.
  TArquivosAnteriores anteriores;
  std::vector<std::string> cnes_faturados;
  d.Conexao.StartTransaction();
  try {
    try {
      // The competence's row stays locked until the end: a second run of it waits here.
      data::TClientDataSet comp{"cdsCompFechamento"};
      d.AbreConsulta(comp, "SELECT MES, ANO, DT_INI, DT_FIM FROM CBPA WHERE MES = :MES AND ANO = :ANO WITH LOCK",
                     {{"MES", Variant(Mes)}, {"ANO", Variant(Ano)}});
      if (comp.IsEmpty()) throw std::runtime_error("Competência não encontrada/cadastrada!");
      const std::string ini = data::FieldDateBR(comp.FieldByName("DT_INI")),
                        fim = data::FieldDateBR(comp.FieldByName("DT_FIM"));
      comp.Close();
      // The result is not used; blank registration data stops the run here, before any unit is
      // billed, rather than at the export.
      LeInstituicao();

      int posicao = 0;
      for (const UnidadeFechamento& u : unidades) {
        const std::string codigo = std::to_string(u.Codigo);
        eventos.Log("Faturando a unidade: " + codigo + " - " + u.Nome);
        eventos.Mostra();
        if (!definicao.Existe(codigo, ini, fim)) {
          eventos.Log(kSemProducao);
          eventos.Log("");
        } else {
          // The test reads lines no bulletin may take (insured, left to the other bulletin): a unit whose
          // billing saves no row has no production, and gets its earlier rows back.
          d.Conexao.ExecuteDirect("SAVEPOINT FECHAMENTO_UNIDADE");
          const size_t linhas = definicao.Fatura(codigo, ini, fim, Mes, Ano);
          for (const std::string& aviso : TomaAvisosFaturamento()) eventos.Log(aviso);
          if (linhas == 0) {
            // Undoes the unit's delete along with the rest, which is how the earlier rows return.
            // Firebird keeps the savepoint after this, and the next unit's SAVEPOINT of the same
            // name replaces it.
            d.Conexao.ExecuteDirect("ROLLBACK TO SAVEPOINT FECHAMENTO_UNIDADE");
            eventos.Log(kSemProducao);
          } else {
            d.Conexao.ExecuteDirect("RELEASE SAVEPOINT FECHAMENTO_UNIDADE");
            // The writers read every unit of a CNES: the list names it once.
            const std::string cnes = Trim(u.Cnes);
            // Units with CNES 111, 222 and 111 give "111,222"; a repeated CNES would put its rows
            // in the file twice.
            if (std::find(cnes_faturados.begin(), cnes_faturados.end(), cnes) == cnes_faturados.end()) {
              cnes_faturados.push_back(cnes);
              if (!r.Cnes.empty()) r.Cnes += ",";
              r.Cnes += cnes;
            }
            eventos.Log(definicao.TextoUnidadeConcluida);
          }
          eventos.Log("");
        }
        eventos.Progresso(++posicao, maximo);
      }

      // Nothing to close: no file, no success, and the rows as they were.
      if (r.Cnes.empty()) {
        // This path returns without an exception, so neither handler runs and the rollback has to
        // be done here.
        d.Conexao.Rollback();
        r.SemProducao = true;
        r.Erro = kSemProducao;
        eventos.Log(kFechamentoCancelado);
        return r;
      }

      eventos.Status(definicao.TextoArquivo);
      eventos.Log(definicao.TextoArquivo);
      eventos.Log("");
      try {
        // Has to come before Exporta, which writes to these same names. A definition without Nomes
        // sets nothing aside.
        if (definicao.Nomes)
          for (const auto& nome : definicao.Nomes(r.Cnes, Mes, Ano)) anteriores.Guarda(nome);
        r.Arquivos = definicao.Exporta(r.Cnes, Mes, Ano);
      } catch (const std::exception& e) {
        // The new type and prefix let the log tell an export failure from a billing one; the
        // handler below rolls both back alike.
        throw FalhaExportacao(std::string("Erro na exportação:") + e.what());
      }
    } catch (...) {
      d.Conexao.Rollback();
      throw;
    }
    try {
      // The commit waits until the files are written, and the older copies are given up just after
      // it succeeds, so up to here both rows and files can still go back.
      d.Conexao.Commit();
      anteriores.Confirma();
    } catch (...) {
      Remove(r.Arquivos);
      r.Arquivos.clear();
      // A second failure is swallowed so that the rethrow below carries the first error, the one
      // worth reporting.
      try {
        d.Conexao.Rollback();
      } catch (...) {
      }
      throw;
    }
  } catch (const std::exception& e) {
    r.Erro = e.what();
    // The caller must not be given paths of files that were removed.
    r.Arquivos.clear();
    eventos.Log(r.Erro);
    eventos.Log(kFechamentoCancelado);
    return r;
  }
  r.Concluido = true;
  return r;
}

}  // namespace orv

/*
 * Defines the outpatient procedures report: eleven models over three sources of launches, run by
 * the generic form TfrmRel_Padrao. The rows of Modelos() drive nearly everything: Fonte turns a
 * row into one SELECT per source, Condicoes into filter conditions, and LinhaFiltroProcedimentos
 * into the printed filter text. DefinicaoProcedimentosGeral gathers these into the definition and
 * adds the hooks that adapt the screen, build the age-band table after reading and hide bands
 * before printing. A model is known by its position in Modelos(), which is also its position in
 * the cbModelo combo and the number tested throughout.
 */
#include "reports/forms/f_rel_amb_procedimentos_geral.h"

#include <algorithm>
#include <array>
#include <deque>
#include <map>

#include "platform/base/text.h"
#include "platform/report/report.h"
#include "reporting/u_relatorio_padrao.h"
#include "reports/forms/f_rel_padrao.h"
#include "shell/u_funcoes.h"
#include "shell/u_mensagens.h"

namespace orv {
namespace {

// The three sources: sheet lines, SADT order lines, production entries.
enum Parte { kFicha, kSadt, kProducao };

// These arrays are indexed by Parte, so their entries must stay in the enum's order: sheet, SADT,
// production.
const char* const kProc[] = {"L.CD_PROCED", "L.CD_PROCED", "A.CD_PROCED"};
// A sheet line counts as one procedure; the other two sources carry their own quantity.
const char* const kQtd[] = {"1", "L.QTD", "A.QTD"};
const char* const kNficha[] = {"A.NFICHA", "A.NFICHA", "A.NPRODUCAO"};
// Production takes the insurer of the sheet it belongs to.
const char* const kConvenio[] = {"A.CD_CONVENIO", "A.CD_CONVENIO", "FT.CD_CONVENIO"};
// Alias A holds the date, unit, patient and professional in all three sources, so expressions such
// as A.DATA need no marker. Production joins its sheet optionally: an entry without one stays in
// the report, with a null insurer.
const char* const kBase[] = {
    "PROCEDFICHA L JOIN FICHAATENDIMENTO A ON A.CD_UNIDADE = L.CD_UNIDADE AND A.NFICHA = L.NFICHA",
    "PROCEDSADT L JOIN SADT A ON A.CD_UNIDADE = L.CD_UNIDADE AND A.NFICHA = L.NFICHA",
    "PRODUCAO A LEFT JOIN FICHAATENDIMENTO FT ON FT.CD_UNIDADE = A.CD_UNIDADE AND FT.NFICHA = A.NFICHA"};

// Whole years reached by birthday at the launch date.
const char* const kAnos =
    "(EXTRACT(YEAR FROM A.DATA) - EXTRACT(YEAR FROM S.DATANASCIMENTO) - CASE WHEN EXTRACT(MONTH FROM A.DATA) * 100 + "
    "EXTRACT(DAY FROM A.DATA) < EXTRACT(MONTH FROM S.DATANASCIMENTO) * 100 + EXTRACT(DAY FROM S.DATANASCIMENTO) "
    "THEN 1 ELSE 0 END)";

// Zero-padded to three digits so that text order equals age order: "007" sorts before "010". For a
// birth on 15 August 2000 and a launch on 14 August 2010, 814 < 815 takes one off the 10, giving
// "009".
std::string Idade() { return std::string("LPAD(CAST(") + kAnos + " AS VARCHAR(3)), 3, '0')"; }

// Column expressions by name; {PROC}, {QTD}, {NFICHA} and {CONV} stand for the source's own.
const std::map<std::string, std::string>& Colunas() {
  // Fonte looks names up with at(), so a model column without an entry here throws instead of
  // producing broken SQL. An entry may use just the aliases Fonte joins for the models that list
  // it.
  static const std::map<std::string, std::string> c = {
      {"CD_UNIDADE", "A.CD_UNIDADE"},
      {"NFICHA", "{NFICHA}"},
      {"CD_PROCED", "{PROC}"},
      {"CD_BPA", "COALESCE(P.CD_BPA, {PROC})"},
      {"DATA", "A.DATA"},
      {"QTD", "CAST({QTD} AS INTEGER)"},
      {"VALOR", "P.VLR_TOTA"},
      {"TOTAL", "CAST(P.VLR_TOTA * {QTD} AS NUMERIC(18,2))"},
      {"PROCEDIMENTO", "P.NOME"},
      {"GR_PROCED", "SUBSTRING({PROC} FROM 1 FOR 2)"},
      {"SG_PROCED", "SUBSTRING({PROC} FROM 1 FOR 4)"},
      {"CD_ESPEC", "A.CD_ESPEC"},
      {"ESPECIFICACAO", "E.ESPECIFICACAO"},
      {"CD_CBO", "E.CD_CBO"},
      {"CBO_DESCRICAO", "CB.DE_CBO"},
      {"NMATRICULA", "A.NMATRICULA"},
      {"SEGMENTO", "S.SEGMENTO"},
      {"AREA", "S.AREA"},
      {"MICROAREA", "S.MICROAREA"},
      {"FAMILIA", "S.FAMILIA"},
      {"DIABETICO", "S.DIABETICO"},
      {"INSULINA", "S.INSULINA"},
      {"HIPERTENSO", "S.HIPERTENSO"},
      {"SMENTAL", "S.SMENTAL"},
      {"GESTANTE", "S.GESTANTE"},
      {"NCARTAO", "S.NCARTAO"},
      {"CPF", "S.CPF"},
      {"DATANASCIMENTO", "S.DATANASCIMENTO"},
      {"CD_MUNICIPIO", "S.CD_MUNICIPIO"},
      {"MUNICIPIO", "MU.MUNICIPIO"},
      {"CD_CONVENIO", "{CONV}"},
      {"DE_CONVENIO", "C.NOME"},
      {"CD_MEDICO", "A.CD_MEDICO"},
      {"MEDICO", "M.NOME"},
      {"TIPCODIGO", "M.TIPCODIGO"},
      {"NUMEROCR", "M.NUMEROCR"},
      {"CD_GRUPO_LANCTO", "PR.CD_GRUPO_LANCTO"},
      {"DE_GRUPO_LANCTO", "COALESCE(G.DE_GRUPO_LANCTO, 'NAO INFORMADO')"},
      {"IDADE", Idade()},
      // The key of the CBO-and-age lines holds the age printed on them.
      {"QUEBRA", "COALESCE({PROC}, '') || '|' || COALESCE(E.CD_CBO, '') || '|' || COALESCE(" + Idade() + ", '')"},
      {"VALOR_SUS", "P.VALOR"},
      {"VALOR_PART", "P.VALOR_PAR"},
      {"VALOR_UNI", "COALESCE(PU.VALOR_UNI, 0)"},
      {"TOTAL_SUS", "CAST(P.VALOR * {QTD} AS NUMERIC(18,2))"},
      {"TOTAL_PART", "CAST(P.VALOR_PAR * {QTD} AS NUMERIC(18,2))"},
      {"TOTAL_UNI", "CAST(PU.VALOR_UNI * {QTD} AS NUMERIC(18,2))"},
      {"NOMEFANTASIA", "U.NOMEFANTASIA"},
      // Model 0's columns per insurer and procedure.
      {"CD_CONVENIO_0", "COALESCE({CONV}, 1)"},
      {"CONVENIO", "COALESCE(C.NOME, 'SUS')"},
      {"VALOR_SUS_0", "COALESCE(P.VLR_TOTA, 0)"},
      {"VALOR_PART_0", "COALESCE(P.VALOR_PAR, 0)"},
      {"NOME_PROCEDIMENTO", "P.NOME"},
      {"NOME_PACIENTE", "S.NOME"},
      {"NOME_MEDICO", "M.NOME"},
  };
  return c;
}

// The alias a column takes in the query (the model-specific names print under the usual one).
std::string Apelido(const std::string& nome) {
  if (nome == "CD_CONVENIO_0") return "CD_CONVENIO";
  if (nome == "VALOR_SUS_0") return "VALOR_SUS";
  if (nome == "VALOR_PART_0") return "VALOR_PART";
  // The procedure's, patient's and professional's names share the alias NOME, so a model may list
  // no more than one of them; a second would give the SELECT two columns of that name.
  if (nome.rfind("NOME_", 0) == 0 && nome != "NOMEFANTASIA") return "NOME";
  return nome;
}

std::string Substitui(std::string s, const Parte p) {
  const std::pair<const char*, const char*> marcas[] = {
      {"{PROC}", kProc[p]}, {"{QTD}", kQtd[p]}, {"{NFICHA}", kNficha[p]}, {"{CONV}", kConvenio[p]}};
  // Replaces a marker until none is left; it ends because no replacement text contains a marker.
  // For kSadt, "P.VLR_TOTA * {QTD}" becomes "P.VLR_TOTA * L.QTD", and for kFicha "P.VLR_TOTA * 1".
  for (const auto& [marca, valor] : marcas)
    for (size_t at; (at = s.find(marca)) != std::string::npos;) s.replace(at, std::string(marca).size(), valor);
  return s;
}

// The related rows a source requires; the others are joined optionally.
enum Requer : unsigned { kNada = 0, kProced = 1, kPaciente = 2, kEspecialidade = 4, kMedico = 8, kCodigo = 16 };

// One model of the report, with what it reads, filters by, sorts on and prints.
struct Modelo {
  const char* item;
  const char* rotina;  // the model's routine: its filters, its reading and its printing follow from the row
  const char* relatorio;
  const char* origem;
  const char* titulo_gerenciador;
  const char* saida;
  const char* vazio;
  const char* titulo;  // printed title, before " - Período: "
  // Keys matched by text against Filtros(), plus "unidade" and "comorbidades", which are treated
  // apart. Their order is also the order of the printed filter line.
  std::vector<const char*> filtros;
  // The sort orders; where the model offers an order combo, they stand in the same sequence as its
  // items.
  std::vector<const char*> indices;
  // One set of Requer bits per source, indexed by Parte.
  std::array<unsigned, 3> requer;
  bool convenio;  // insurers communicated by CIH left out
  // Names from Colunas(). The three sources of a model use this same list, so their SELECTs return
  // matching columns in the same order.
  std::vector<const char*> colunas;
};

const std::vector<const char*> kColunasListagem = {"CD_UNIDADE", "NFICHA", "CD_PROCED", "CD_BPA", "TOTAL", "QTD", "DATA"};

const std::vector<Modelo>& Modelos() {
  // The position of a row is its model number, from 0 (Geral) to 10 (Unidade e Profissional).
  // Caixas(), Fonte, the hooks and the definition test these numbers, so a row inserted in the
  // middle means renumbering them all; a row at the end leaves them valid.
  static const std::vector<Modelo> m = {
      {"Geral", "ImprimeGeral",
       "repGeral", "FAMB_RPROCGERAL", "Relatório de Procedimentos Gerais", "rpt_rel_procedimentos_geral",
       "Nada a imprimir", "Relação de Procedimentos Realizados", {"unidade", "procedimento"}, {""},
       {kProced | kMedico, kProced, kProced}, true,
       {"CD_CONVENIO_0", "CONVENIO", "CD_PROCED", "CD_BPA", "VALOR", "VALOR_SUS_0", "VALOR_PART_0", "NOME_PROCEDIMENTO",
        "GR_PROCED", "SG_PROCED"}},
      {"Procedimentos por Paciente", "ImprimePaciente",
       "repPaciente", "FAMB_RPROCPAC", "Relatório de Procedimentos Gerais por Paciente",
       "rpt_rel_procedimentos_pacientes", "Nada a imprimir!", "Relação de Procedimentos por Paciente",
       {"unidade", "procedimento", "paciente", "segmento", "area", "microarea", "comorbidades", "municipio"},
       {"DATA;NOME;CD_PROCED", "CD_PROCED;DATA;NOME", "NOME;DATA;CD_PROCED"},
       {kProced | kPaciente | kEspecialidade, kProced | kPaciente | kEspecialidade, kProced | kPaciente | kEspecialidade},
       true,
       {"CD_UNIDADE", "NFICHA", "CD_ESPEC", "CD_CBO", "CD_PROCED", "CD_BPA", "TOTAL", "DATA", "NMATRICULA", "NOME_PACIENTE",
        "SEGMENTO", "AREA", "MICROAREA", "FAMILIA", "DIABETICO", "INSULINA", "HIPERTENSO", "SMENTAL", "GESTANTE", "NCARTAO",
        "CPF", "PROCEDIMENTO", "VALOR", "CD_CONVENIO", "DE_CONVENIO", "QTD", "GR_PROCED", "SG_PROCED"}},
      {"Procedimentos por Profissional", "ImprimeProfissional", "repProfissional", "FAMB_RPROCPROF",
       "Relatório de Procedimentos Gerais por Profissionais", "rpt_rel_procedimentos_profissional", "Nada a imprimir",
       "Relação de Procedimentos por Profissional",
       {"unidade", "paciente", "profissional", "segmento", "area", "microarea", "municipio", "procedimento"},
       {"CD_MEDICO;CD_PROCED;DATA", "NOME;PROCEDIMENTO;DATA"}, {kProced | kMedico, kCodigo, kCodigo}, true,
       {"CD_UNIDADE", "NFICHA", "CD_PROCED", "CD_BPA", "TOTAL", "QTD", "DATA", "CD_MEDICO", "NOME_MEDICO", "TIPCODIGO",
        "NUMEROCR", "PROCEDIMENTO", "VALOR", "CD_ESPEC", "ESPECIFICACAO", "CD_CBO", "GR_PROCED", "SG_PROCED"}},
      {"Procedimentos por Especialidade", "ImprimeEspecialidade", "repEspecialidade", "FAMB_RPROCESP",
       "Relatório de Procedimentos Gerais por Especialidade", "rpt_rel_procedimentos_especialidade", "Nada a imprimir",
       "Relação de Procedimentos por Especialidade",
       {"unidade", "paciente", "especialidade", "segmento", "area", "microarea", "municipio", "procedimento"},
       {"CD_ESPEC;CD_PROCED;DATA", "CD_ESPEC;CD_PROCED", "PROCEDIMENTO;CD_ESPEC;CD_PROCED"}, {kNada, kNada, kProced}, true,
       {"CD_UNIDADE", "NFICHA", "CD_PROCED", "CD_BPA", "TOTAL", "QTD", "DATA", "CD_ESPEC", "ESPECIFICACAO", "CD_CBO",
        "PROCEDIMENTO", "VALOR", "GR_PROCED", "SG_PROCED"}},
      {"Procedimentos por Profissional e Especialidade", "ImprimeProfissionalEspecialidade",
       "repProfEspec", "FAMB_RPROCPROFESP",
       "Relatório de Procedimentos Gerais por Profissionais/Especialidade)",
       "rpt_rel_procedimentos_profissional_especialidade", "Nada a imprimir",
       "Relação de Procedimentos por Profissional e Especialidade",
       {"unidade", "especialidade", "procedimento", "profissional"}, {"MEDICO;CD_MEDICO;CD_ESPEC;CD_PROCED"},
       {kCodigo, kCodigo, kCodigo}, true,
       {"CD_UNIDADE", "NFICHA", "CD_PROCED", "CD_BPA", "TOTAL", "QTD", "DATA", "CD_ESPEC", "ESPECIFICACAO", "PROCEDIMENTO",
        "CD_MEDICO", "MEDICO", "CD_CBO", "VALOR", "GR_PROCED", "SG_PROCED"}},
      {"Procedimentos por Faixa Etária", "ImprimeFaixaEtaria",
       "repFaixa", "FAMB_RPROCFAIXA", "Relatório de Procedimentos Gerais por Faixa Etária",
       "rpt_rel_procedimentos_faixa_etaria", "Nada a imprimir", "Procedimentos por Faixa Etária",
       {"unidade", "paciente", "especialidade", "segmento", "area", "microarea", "municipio", "procedimento",
        "profissional"},
       {""}, {kProced | kPaciente, kProced | kPaciente, kProced | kPaciente}, true,
       {"CD_UNIDADE", "NFICHA", "CD_PROCED", "CD_BPA", "QTD", "DATA", "CD_ESPEC", "ESPECIFICACAO", "PROCEDIMENTO",
        "CD_MEDICO", "MEDICO", "CD_CBO", "DATANASCIMENTO", "GR_PROCED", "SG_PROCED"}},
      {"Procedimentos por Grupo de Lançamento", "ImprimeGrupo", "repGrupo", "FAMB_RPROCGRUPO",
       "Relatório de Procedimentos Gerais por Grupo de Lançamento", "rpt_rel_procedimentos_grupo_lancamento",
       "Nada a imprimir", "Relação de Procedimentos por Grupo de Lançamento", {"unidade", "grupo", "procedimento"},
       {"DE_GRUPO_LANCTO;CD_GRUPO_LANCTO;CD_PROCED"}, {kProced, kProced, kNada}, true,
       {"CD_UNIDADE", "NFICHA", "CD_PROCED", "CD_BPA", "TOTAL", "QTD", "DATA", "CD_GRUPO_LANCTO", "DE_GRUPO_LANCTO",
        "PROCEDIMENTO", "CD_MEDICO", "MEDICO", "VALOR", "GR_PROCED", "SG_PROCED"}},
      {"Procedimentos por CBO e Idade", "ImprimeCboIdade",
       "repCboIdade", "FAMB_RPROCIDADE", "Relatório de Procedimentos Gerais por CBO e Idade",
       "rpt_rel_procedimentos_cbo_idade_lancamento", "Nada a imprimir!", "Relação de Procedimentos por CBO e Idade",
       {"unidade", "cbo", "procedimento"}, {"QUEBRA;CD_PROCED;CD_CBO;IDADE"},
       {kProced | kPaciente, kProced | kPaciente, kPaciente}, false,
       {"CD_UNIDADE", "NFICHA", "CD_PROCED", "CD_BPA", "IDADE", "QUEBRA", "CD_CBO", "CBO_DESCRICAO", "TOTAL", "QTD", "DATA",
        "PROCEDIMENTO", "CD_MEDICO", "MEDICO", "VALOR", "GR_PROCED", "SG_PROCED"}},
      {"Procedimentos por Município e Profissional", "ImprimeMunicipioProfissional",
       "repMunProf", "FAMB_RPROCMUNICIPIO",
       "Relatório de Procedimentos Gerais por Município e Profissional",
       "rpt_rel_procedimentos_municipio_profissional_lancamento", "Nada a imprimir!",
       "Relação de Procedimentos por Município e Profissional",
       {"unidade", "paciente", "profissional", "especialidade", "segmento", "area", "microarea", "municipio",
        "procedimento"},
       {"MUNICIPIO;CD_MUNICIPIO;MEDICO;CD_MEDICO;NOMEFANTASIA;CD_UNIDADE;CD_PROCED;DATA"},
       {kProced | kPaciente, kProced | kPaciente, kPaciente}, false,
       {"CD_UNIDADE", "NFICHA", "CD_PROCED", "CD_BPA", "IDADE", "QUEBRA", "CD_MUNICIPIO", "MUNICIPIO", "VALOR", "VALOR_SUS",
        "VALOR_PART", "VALOR_UNI", "TOTAL", "TOTAL_SUS", "TOTAL_PART", "TOTAL_UNI", "QTD", "DATA", "PROCEDIMENTO",
        "CD_MEDICO", "MEDICO", "NOMEFANTASIA", "GR_PROCED", "SG_PROCED"}},
      {"Procedimentos por Município e Unidade", "ImprimeMunicipioUnidade", "repMunUni", "FAMB_RPROCMUNUNI",
       "Relatório de Procedimentos Gerais por Município e Unidade", "rpt_rel_procedimentos_municipio_unidade",
       "Nada a imprimir!", "Relação de Procedimentos por Município e Unidade",
       {"unidade", "paciente", "especialidade", "segmento", "area", "microarea", "municipio", "procedimento"},
       {"MUNICIPIO;CD_MUNICIPIO;NOMEFANTASIA;CD_UNIDADE;MEDICO;CD_MEDICO;CD_PROCED;DATA"},
       {kProced | kPaciente, kProced | kPaciente, kPaciente | kProced}, false,
       {"CD_UNIDADE", "NFICHA", "CD_PROCED", "CD_BPA", "IDADE", "QUEBRA", "CD_MUNICIPIO", "MUNICIPIO", "VALOR", "VALOR_SUS",
        "VALOR_PART", "VALOR_UNI", "TOTAL", "TOTAL_SUS", "TOTAL_PART", "TOTAL_UNI", "QTD", "DATA", "PROCEDIMENTO",
        "CD_MEDICO", "MEDICO", "NOMEFANTASIA", "GR_PROCED", "SG_PROCED"}},
      {"Procedimentos por Unidade e Profissional", "ImprimeUnidade", "repUnidade", "FAMB_RPROCUNIDADE",
       "Relatório de Procedimentos Gerais por Unidade", "rpt_rel_procedimentos_unidade", "Nada a imprimir!",
       "Relação de Procedimentos por Unidade e Profissional", {"unidade", "profissional", "procedimento"},
       {"NOMEFANTASIA;CD_UNIDADE;MEDICO;CD_MEDICO;CD_PROCED;DATA"},
       {kProced | kPaciente, kProced | kPaciente, kPaciente}, false,
       {"CD_UNIDADE", "NOMEFANTASIA", "NFICHA", "CD_PROCED", "CD_BPA", "IDADE", "QUEBRA", "VALOR", "VALOR_SUS",
        "VALOR_PART", "VALOR_UNI", "TOTAL", "TOTAL_SUS", "TOTAL_PART", "TOTAL_UNI", "QTD", "DATA", "PROCEDIMENTO",
        "CD_MEDICO", "MEDICO", "GR_PROCED", "SG_PROCED"}},
  };
  return m;
}

// The SELECT of model `n` over source `p`; "{FILTRO}" where the filters go.
std::string Fonte(int n, Parte p) {
  const Modelo& m = Modelos()[n];
  const unsigned r = m.requer[p];
  // A required relation becomes an inner join, which drops launches without it; otherwise the
  // launch stays with nulls. In model 2 a sheet line needs its procedure and professional, while a
  // SADT line, with kCodigo alone, left-joins all four relations.
  auto junta = [r](unsigned requer) { return (r & requer) ? " JOIN " : " LEFT JOIN "; };
  // Two lists grow side by side: the SELECT columns with their aliases, and the bare expressions
  // for model 0's GROUP BY.
  std::string colunas, grupo;
  for (const char* c : m.colunas) {
    const std::string expr = Substitui(Colunas().at(c), p);
    colunas += (colunas.empty() ? "" : ", ") + expr + " AS " + Apelido(c);
    grupo += (grupo.empty() ? "" : ", ") + expr;
  }
  // Model 0 counts per insurer and procedure: sheet lines once, the others their quantity.
  if (n == 0) colunas += p == kFicha ? ", CAST(COUNT(*) AS INTEGER) AS QTD" : Substitui(", CAST(SUM({QTD}) AS INTEGER) AS QTD", p);
  // The order of the joins matters: CB is matched through E and MU through S, so those two must
  // already be joined. PU holds a price per procedure and unit, hence its two-part condition.
  std::string sql = "SELECT " + colunas + " FROM " + kBase[p] + junta(kProced) + "CADPROCED P ON P.CD_PROCED = " +
                    kProc[p] + junta(kPaciente) + "CADSOCIAL S ON S.NMATRICULA = A.NMATRICULA" + junta(kMedico) +
                    "CADMEDICO M ON M.CD_MEDICO = A.CD_MEDICO" + junta(kEspecialidade) +
                    "ESPECIALIDADES E ON E.CD_ESPEC = A.CD_ESPEC"
                    " LEFT JOIN TU_CBO CB ON CB.CD_CBO = E.CD_CBO"
                    " LEFT JOIN CADMUN MU ON MU.CD_MUNICIPIO = S.CD_MUNICIPIO"
                    " LEFT JOIN CADUNI U ON U.CD_UNIDADE = A.CD_UNIDADE"
                    " LEFT JOIN CADPROCED_CADUNI PU ON PU.CD_PROCED = " +
                    std::string(kProc[p]) + " AND PU.CD_UNIDADE = A.CD_UNIDADE LEFT JOIN CONVENIOS C ON C.CD_CONVENIO = " +
                    kConvenio[p];
  // PR and G exist from model 6 up. A lower model that listed a launch group column or the "grupo"
  // filter would name an alias absent from its query.
  if (n >= 6)
    sql += std::string(" LEFT JOIN PROCEDIMENTO PR ON PR.CD_PROCED = ") + kProc[p] +
           " LEFT JOIN GRUPO_LANCTO G ON G.CD_GRUPO_LANCTO = PR.CD_GRUPO_LANCTO";
  // COALESCE keeps launches without an insurer: their TIPO_CIH is null after the left join and
  // counts as '0'. Both branches open a WHERE, so the next condition can follow with AND.
  sql += m.convenio ? " WHERE COALESCE(C.TIPO_CIH, '0') = '0'" : " WHERE A.DATA IS NOT NULL";
  // Asks for a procedure code without asking that CADPROCED knows it, so a launch with an
  // unregistered code still prints, with null name and price.
  if (r & kCodigo) sql += std::string(" AND ") + kProc[p] + " IS NOT NULL";
  // The marker stands before GROUP BY because the filters belong to the WHERE clause.
  sql += "{FILTRO}";
  // The grouping repeats the full expressions, not the aliases, and leaves out QTD, which is the
  // aggregate.
  if (n == 0) sql += " GROUP BY " + grupo;
  return sql;
}

// One procedure a line: its quantity over the three sources and every insurer, its totals exact.
const char* const kExternaGeral =
    "SELECT CD_PROCED, CD_BPA, VALOR, VALOR_SUS, VALOR_PART, NOME, GR_PROCED, SG_PROCED, "
    "CAST(VALOR_SUS * SUM(QTD) AS NUMERIC(18,2)) AS TOTAL_SUS, CAST(VALOR_PART * SUM(QTD) AS NUMERIC(18,2)) AS TOTAL_PART, "
    "CAST(VALOR * SUM(QTD) AS NUMERIC(18,2)) AS TOTAL, "
    "CAST((VALOR_SUS + VALOR_PART) * SUM(QTD) AS NUMERIC(18,2)) AS SOMA_SP, CAST(SUM(QTD) AS INTEGER) AS QTD "
    "FROM ({UNIAO}) X GROUP BY CD_PROCED, CD_BPA, VALOR, VALOR_SUS, VALOR_PART, NOME, GR_PROCED, SG_PROCED "
    "ORDER BY CD_PROCED, CD_BPA";

// The filters: control, column per source, match, and the filter line's text.
struct FiltroRelAmbProcedimentosGeral {
  // The key that Modelo::filtros uses to ask for this filter.
  const char* chave;
  const char* controle;
  // One column per source, in Parte order.
  std::vector<const char*> colunas;
  Comparacao comparacao;
};

const std::vector<FiltroRelAmbProcedimentosGeral>& Filtros() {
  // The procedure matches by prefix, so "0301" finds the codes that start with it; the others need
  // an equal value. A filter on S, E or PR also drops launches without that related row, even
  // where the join is optional, because a null equals nothing.
  static const std::vector<FiltroRelAmbProcedimentosGeral> f = {
      {"procedimento", "edProcedimento", {"L.CD_PROCED", "L.CD_PROCED", "A.CD_PROCED"}, Comparacao::Prefixo},
      {"paciente", "edPaciente", {"A.NMATRICULA", "A.NMATRICULA", "A.NMATRICULA"}, Comparacao::Igual},
      {"profissional", "edProfissional", {"A.CD_MEDICO", "A.CD_MEDICO", "A.CD_MEDICO"}, Comparacao::Igual},
      {"especialidade", "edEspecialidade", {"A.CD_ESPEC", "A.CD_ESPEC", "A.CD_ESPEC"}, Comparacao::Igual},
      {"segmento", "edSegmento", {"S.SEGMENTO", "S.SEGMENTO", "S.SEGMENTO"}, Comparacao::Igual},
      {"area", "edArea", {"S.AREA", "S.AREA", "S.AREA"}, Comparacao::Igual},
      {"microarea", "edMicroArea", {"S.MICROAREA", "S.MICROAREA", "S.MICROAREA"}, Comparacao::Igual},
      {"municipio", "edMunicipio", {"S.CD_MUNICIPIO", "S.CD_MUNICIPIO", "S.CD_MUNICIPIO"}, Comparacao::Igual},
      {"grupo", "edGrupo", {"PR.CD_GRUPO_LANCTO", "PR.CD_GRUPO_LANCTO", "PR.CD_GRUPO_LANCTO"}, Comparacao::Igual},
      {"cbo", "edCBO", {"E.CD_CBO", "E.CD_CBO", "E.CD_CBO"}, Comparacao::Igual},
  };
  return f;
}

// The comorbidity boxes in the filter line's order: box, patient column, text.
struct Comorbidade {
  const char* caixa;
  // A complete condition and not a bare column; Condicoes uses the same text for the three
  // sources, as alias S is the patient in each.
  const char* condicao;
  const char* texto;
};
const Comorbidade kComorbidades[] = {
    {"chDiabetico", "S.DIABETICO = 'T'", "Comorbidade: DIABETICOS"},
    {"chInsulina", "S.INSULINA = 'T'", "Comorbidade: INSULINODEPENDENTES"},
    {"chHiperTenso", "S.HIPERTENSO = 'T'", "Comorbidade: HIPERTENSOS"},
    {"chMental", "S.SMENTAL = 'T'", "Comorbidade: TRANSTORNO MENTAL"},
    {"chGestantes", "S.GESTANTE = 'T'", "Comorbidade: GESTANTE"},
};

std::vector<TCondicao> Condicoes(int n) {
  // The period applies to every model, on the launch date of each source.
  std::vector<TCondicao> c = {{"edDataDe", {"A.DATA", "A.DATA", "A.DATA"}, Comparacao::DataInicio},
                              {"edDataAte", {"A.DATA", "A.DATA", "A.DATA"}, Comparacao::DataFim}};
  for (const char* chave : Modelos()[n].filtros) {
    // One key stands for the five boxes, each becoming a condition of its own tied to its check
    // box.
    if (std::string(chave) == "comorbidades") {
      for (const Comorbidade& k : kComorbidades)
        c.push_back({k.caixa, {k.condicao, k.condicao, k.condicao}, Comparacao::Marcada});
      continue;
    }
    // "unidade" matches no row here and so adds no condition; the unit column travels with each
    // source in DefinicaoProcedimentosGeral.
    for (const FiltroRelAmbProcedimentosGeral& f : Filtros())
      if (std::string(chave) == f.chave) c.push_back({f.controle, f.colunas, f.comparacao});
  }
  return c;
}

// The boxes each model shows (the period, model, unit and procedure boxes are always shown).
struct Caixa {
  std::vector<const char*> controles;
  // Positions in Modelos() for which the controls are shown; for the other models they are hidden.
  std::vector<int> modelos;
};
const std::vector<Caixa>& Caixas() {
  // Model 5, for example, shows the specialty, the professional and the patient group of boxes,
  // and hides the launch group, the CBO, the comorbidities and the three combos. A control missing
  // from this table keeps its visibility whatever the model.
  static const std::vector<Caixa> c = {
      {{"edGrupo"}, {6}},
      {{"edEspecialidade"}, {3, 4, 5}},
      {{"edProfissional"}, {2, 4, 5, 8, 10}},
      {{"edPaciente", "edMunicipio", "edSegmento", "edArea", "edMicroArea"}, {1, 2, 3, 5, 8}},
      {{"edCBO"}, {7}},
      {{"chMental", "chGestantes", "chDiabetico", "chHiperTenso", "chInsulina"}, {1}},
      {{"cbTipo"}, {1, 2, 3}},
      {{"cbOrdemProf"}, {2}},
      {{"cbOrdem"}, {1, 3}},
  };
  return c;
}

// Looks the name up as an edit, then a combo, then a check box, since the form keeps them by kind.
// Returns null when none matches, and the caller skips it.
web::Control* Controle(const TfrmRel_Padrao& f, const std::string& nome) {
  if (web::Edit* e = f.Edit(nome)) return e;
  if (web::ComboBox* c = f.Combo(nome)) return c;
  if (web::CheckBox* c = f.Caixa(nome)) return c;
  return nullptr;
}

void cbModeloChange(TfrmRel_Padrao& f) {
  // With nothing selected the index is -1, which counts as model 0, the same choice the
  // definition's escolha makes when printing.
  const int modelo = std::max(0, f.Combo("cbModelo")->ItemIndex());
  for (const Caixa& c : Caixas()) {
    const bool mostra = std::find(c.modelos.begin(), c.modelos.end(), modelo) != c.modelos.end();
    // The parent is shown or hidden instead of the control itself, so whatever shares that
    // container with it goes too.
    for (const char* nome : c.controles)
      if (web::Control* ctl = Controle(f, nome))
        if (auto* linha = dynamic_cast<web::Control*>(ctl->Parent())) linha->SetVisible(mostra);
  }
}

// Runs when the user leaves a territory box: an empty box is accepted, a valid code is rewritten
// in padded form, and anything else is reported, cleared and given the focus back. With four
// digits, "12" in edArea becomes "0012".
void TerritorioExit(TfrmRel_Padrao& f, const char* nome, int digitos, bool aceita_fa, const char* mensagem) {
  web::Edit* e = f.Edit(nome);
  std::string texto = Trim(e->Text());
  if (texto.empty()) return;
  if (PreencheTerritorio(texto, digitos, aceita_fa)) {
    e->SetText(texto);
    return;
  }
  MostraMensagem(mensagem, 2);
  e->SetText("");
  e->SetFocus();
}

void MontaTela(TfrmRel_Padrao& f, web::Panel&) {
  // The handlers capture the form by reference, so it must live as long as its controls.
  f.Combo("cbModelo")->OnChange = [&f] { cbModeloChange(f); };
  f.Edit("edSegmento")->OnExit = [&f] { TerritorioExit(f, "edSegmento", 2, false, "Código inválido!"); };
  f.Edit("edArea")->OnExit = [&f] { TerritorioExit(f, "edArea", 4, false, "Código inválido"); };
  // The microarea is the one box that also accepts the text "FA".
  f.Edit("edMicroArea")->OnExit = [&f] { TerritorioExit(f, "edMicroArea", 2, true, "Código inválido"); };
  // Applies the visibility once at the start, because OnChange has not run yet when the screen
  // first appears.
  cbModeloChange(f);
}

// The age bands of model 5: field, lowest age it holds.
struct Faixa {
  // Doubles as the field name in the FxEta dataset, so it must also match the report's column
  // list.
  const char* campo;
  // A band ends just before the next row's value, so the rows must stay in ascending order and
  // without gaps.
  int de;
};
const Faixa kFaixas[] = {{"Menor1ano", 0}, {"1a2", 1},   {"3a4", 3},   {"5a9", 5},   {"10a12", 10}, {"13a14", 13},
                         {"15a19", 15},    {"20a24", 20}, {"25a29", 25}, {"30a34", 30}, {"35a39", 35}, {"40a44", 40},
                         {"45a49", 45},    {"50a54", 50}, {"55a59", 55}, {"60a64", 60}, {"65a69", 65}, {"70a74", 70},
                         {"75a79", 75},    {"80oumais", 80}};
constexpr int kNumFaixas = sizeof(kFaixas) / sizeof(kFaixas[0]);

// Moves forward while the age reaches the next band's start. Age 12 stops at index 4 ("10a12")
// because the next band starts at 13; age 95 ends in the last band, and a negative age stays in
// the first.
int IndiceFaixa(int idade) {
  int i = 0;
  while (i + 1 < kNumFaixas && idade >= kFaixas[i + 1].de) ++i;
  return i;
}

// Model 5: the launches counted per procedure into the age bands, at the patient's age at the launch.
void MontaFaixaEtaria(TfrmRel_Padrao& f) {
  // The hook belongs to the definition that all models share, and the age bands concern model 5
  // alone.
  if (f.RelatorioEscolhido() != 5) return;
  data::TClientDataSet& cdsFxEta = *f.Detalhes.at("FxEta");
  // The structure is rebuilt after each reading; without closing the dataset and dropping its old
  // fields, the AddField calls below would add the same names again.
  cdsFxEta.Close();
  while (cdsFxEta.FieldCount() > 0) cdsFxEta.RemoveField(cdsFxEta.Fields(cdsFxEta.FieldCount() - 1));
  cdsFxEta.FieldDefs.clear();
  for (const Faixa& b : kFaixas) cdsFxEta.AddField(b.campo, data::FieldType::Integer);
  // An extra column that joins 10a12 and 13a14. It is kept out of kFaixas so that Total does not
  // count those ages twice.
  cdsFxEta.AddField("10a14", data::FieldType::Integer);
  cdsFxEta.AddField("Total", data::FieldType::Integer, 0, data::FieldKind::Calculated);
  cdsFxEta.AddField("Proced", data::FieldType::String, 10);
  cdsFxEta.AddField("Descr", data::FieldType::String, 80);
  // Total adds the bands of kFaixas: with 2 in 10a12 and 3 in 13a14, 10a14 shows 5 and Total also
  // gets 5, not 10.
  cdsFxEta.OnCalcFields = [](data::TClientDataSet& d) {
    int64_t total = 0;
    for (const Faixa& b : kFaixas) total += d.FieldByName(b.campo).AsInteger();
    d.FieldByName("Total").SetAsInteger(total);
  };
  cdsFxEta.CreateDataSet();
  // Rows follow the procedure code.
  cdsFxEta.SetIndexFieldNames("Proced");
  data::TClientDataSet& rel = f.cdsRel;
  // Leaves after the structure exists, so FxEta is then open with its fields but without rows.
  if (rel.Tag == 1) return;
  struct Linha {
    std::string nome;
    // The braces zero the counts, which the additions below rely on when a code is first met.
    std::array<int64_t, kNumFaixas> qtd{};
  };
  // One entry per procedure code, created by the first launch that has it; the three sources thus
  // add up in a single line.
  std::map<std::string, Linha> linhas;
  for (rel.First(); !rel.Eof(); rel.Next()) {
    Linha& l = linhas[rel.FieldByName("CD_PROCED").AsString()];
    // The first name found that is not empty serves for the whole line.
    if (l.nome.empty()) l.nome = rel.FieldByName("PROCEDIMENTO").AsString();
    // The age is taken at the launch date and not today, so one patient can fall into two bands
    // within the same period.
    const int idade = IdadeAnos(rel.FieldByName("DATA").AsString(), rel.FieldByName("DATANASCIMENTO").AsString());
    // Adds the quantity and not the number of rows: an order line with quantity 3 for a patient
    // aged 7 adds 3 to 5a9.
    l.qtd[IndiceFaixa(idade)] += rel.FieldByName("QTD").AsInteger();
  }
  cdsFxEta.DisableControls();
  for (const auto& [codigo, l] : linhas) {
    cdsFxEta.Append();
    cdsFxEta.FieldByName("Proced").SetAsString(codigo);
    cdsFxEta.FieldByName("Descr").SetAsString(l.nome);
    // Bands without launches are written as 0 instead of being left null.
    for (int i = 0; i < kNumFaixas; ++i) cdsFxEta.FieldByName(kFaixas[i].campo).SetAsInteger(l.qtd[i]);
    // Finds the two bands through their starting ages, so the sum still holds if rows are added
    // before them.
    cdsFxEta.FieldByName("10a14").SetAsInteger(l.qtd[IndiceFaixa(10)] + l.qtd[IndiceFaixa(13)]);
    cdsFxEta.Post();
  }
  cdsFxEta.First();
  cdsFxEta.EnableControls();
}

// "Sintético" in models 1 to 3: one line per patient, professional or specialty.
void AntesImprimir(TfrmRel_Padrao& f, TRelatorioPadrao& r) {
  const int modelo = f.RelatorioEscolhido();
  // Item 1 of cbTipo is "Sintético"; the analytical form and the other models print their layout
  // unchanged.
  if (modelo < 1 || modelo > 3 || f.Combo("cbTipo")->ItemIndex() != 1) return;
  for (report::Band& b : r.Relatorio.layout().bands) {
    // The patient model hides its detail lines, leaving the group bands to carry the figures.
    if (modelo == 1 && b.kind == report::BandKind::Detail) b.visible = false;
    // The professional and specialty models hide the header and footer of the procedure group, so
    // what remains is the outer group's lines.
    if (modelo > 1 && (b.kind == report::BandKind::GroupHeader || b.kind == report::BandKind::GroupFooter) &&
        b.group == "grpProcedimento")
      b.visible = false;
    // Group footers without components are hidden as well, whatever their group, so that they take
    // up no height between the lines.
    if (modelo > 1 && b.kind == report::BandKind::GroupFooter && b.components.empty()) b.visible = false;
  }
}

std::string Periodo(const TfrmRel_Padrao& f) {
  return " - Período: " + f.Valor("edDataDe") + " à " + f.Valor("edDataAte");
}

}  // namespace

// Checks and pads a territory code in place. It returns false with the text untouched when the
// code is not acceptable, so the caller can still decide what to do with it.
bool PreencheTerritorio(std::string& texto, int digitos, bool aceita_fa) {
  if (aceita_fa && texto == "FA") return true;
  // Eighteen digits always fit in a 64-bit integer, so stoll below cannot overflow.
  if (texto.empty() || texto.size() > 18) return false;
  for (char c : texto)
    if (c < '0' || c > '9') return false;
  // Passing through a number drops surplus leading zeros before padding: with two digits, "0007"
  // becomes "07" and "7" also "07". A longer value such as "123" keeps its three digits.
  std::string n = std::to_string(std::stoll(texto));
  while (static_cast<int>(n.size()) < digitos) n = "0" + n;
  texto = n;
  return true;
}

// Builds the printed text of the filters in use by walking the model's own keys, so a box left
// filled from another model does not show up unless this model filters by it too.
std::string LinhaFiltroProcedimentos(const TfrmRel_Padrao& f, int modelo) {
  std::string linha;
  // The description sits in a companion edit named after the control plus "_Descricao"; without
  // that edit the text is empty.
  auto descricao = [&f](const char* controle) {
    web::Edit* d = f.Edit(std::string(controle) + "_Descricao");
    return d ? d->Text() : std::string();
  };
  for (const char* chave : Modelos().at(modelo).filtros) {
    const std::string k = chave;
    if (k == "unidade") {
      // Position 1 means every unit and 2 a typed list, whose comma decides between "Unidades" and
      // "Unidade"; any other position means the current unit.
      const int i = f.cbUnidade->ItemIndex();
      const std::string lista = Trim(f.edUnidades->Text());
      linha = ConcatenaSeparador(linha, i == 1   ? "Todas as Unidades"
                                        : i == 2 ? (lista.find(',') != std::string::npos ? "Unidades: " : "Unidade: ") + lista
                                                 : "Unidade Atual");
      continue;
    }
    if (k == "comorbidades") {
      for (const Comorbidade& c : kComorbidades)
        if (f.Valor(c.caixa) == "S") linha = ConcatenaSeparador(linha, c.texto);
      continue;
    }
    struct Texto {
      const char* chave;
      const char* controle;
      const char* prefixo;
      bool descricao;
    };
    static const Texto textos[] = {
        {"paciente", "edPaciente", "Paciente: ", true},         {"profissional", "edProfissional", "Profissional: ", true},
        {"especialidade", "edEspecialidade", "Especialidade: ", true}, {"segmento", "edSegmento", "Segmento: ", false},
        {"area", "edArea", "Area: ", false},                      {"microarea", "edMicroArea", "Microárea: ", false},
        {"municipio", "edMunicipio", "Município: ", true},        {"grupo", "edGrupo", "Grupo: ", true},
        {"cbo", "edCBO", "CBO: ", true},
    };
    if (k == "procedimento") {
      const std::string codigo = Trim(f.Valor("edProcedimento"));
      if (codigo.empty()) continue;
      // Ten characters are taken as a complete code and print with the description; a shorter one
      // such as "0301" prints as "Procedimentos começados com 0301", in line with the prefix match
      // in Filtros().
      linha = ConcatenaSeparador(linha, codigo.size() == 10
                                            ? "Procedimento: " + codigo + "-" + descricao("edProcedimento")
                                            : "Procedimentos começados com " + codigo);
      continue;
    }
    for (const Texto& t : textos) {
      if (k != t.chave) continue;
      const std::string valor = Trim(f.Valor(t.controle));
      // An empty box adds nothing, and the search stops because no other row has this key.
      if (valor.empty()) break;
      // Coded filters add their description, giving for example "Especialidade: 12-CARDIOLOGIA";
      // territory codes have none and print as "Segmento: 02".
      linha = ConcatenaSeparador(linha, t.prefixo + valor + (t.descricao ? "-" + descricao(t.controle) : ""));
    }
  }
  return linha;
}

TDefinicaoRelatorio DefinicaoProcedimentosGeral() {
  TDefinicaoRelatorio r{"TfrmRel_Amb_Procedimentos_Geral", "frmRel_Amb_Procedimentos_Geral",
                        ".: Relatório de Procedimentos Realizados - Ambulatorial-SUS"};
  r.unidades = SelecaoUnidades::Escolha;
  r.periodo_padrao = true;
  std::vector<std::string> itens;
  // The combo's items come from Modelos() itself, so the selected index is the model number
  // without any mapping.
  for (const Modelo& m : Modelos()) itens.push_back(m.item);
  // The optional last argument narrows the lookup; the CBO box uses it to leave out rows whose
  // FLG_ATIVO is 'F'.
  auto busca = [](const char* tabela, const char* codigo, const char* nome, const char* filtro = "") {
    return TBuscaFiltro{TipoBusca::Simples, tabela, codigo, nome, filtro};
  };
  // The control names here are the ones that Filtros(), Caixas(), kComorbidades and the hooks look
  // up as text, so renaming one means changing it there as well.
  r.filtros = {
      {TipoFiltro::Data, "edDataDe", "Periodo (De/Até)"},
      {TipoFiltro::Data, "edDataAte", "Até"},
      {TipoFiltro::Combo, "cbModelo", "Modelo de Relatório", itens},
      {TipoFiltro::CodigoUnico, "edProcedimento", "Procedimento (aceita código parcial)", {}, 0,
       busca("CADPROCED", "CD_PROCED", "NOME"), false, "Procedimento não encontrado!"},
      {TipoFiltro::CodigoUnico, "edGrupo", "Grupo de Lançamento", {}, 0,
       busca("GRUPO_LANCTO", "CD_GRUPO_LANCTO", "DE_GRUPO_LANCTO"), false, "Grupo de Lançamento não encontrado"},
      {TipoFiltro::CodigoUnico, "edEspecialidade", "Especialidade", {}, 0,
       busca("ESPECIALIDADES", "CD_ESPEC", "ESPECIFICACAO"), false, "Especialidade não encontrada"},
      {TipoFiltro::CodigoUnico, "edProfissional", "Profissional", {}, 0, busca("CADMEDICO", "CD_MEDICO", "NOME"), false,
       "Profissional não encontrado!"},
      {TipoFiltro::CodigoUnico, "edPaciente", "Paciente - Matrícula", {}, 0, busca("CADSOCIAL", "NMATRICULA", "NOME"),
       false, "Paciente não encontrado!"},
      {TipoFiltro::CodigoUnico, "edMunicipio", "Município (residência)", {}, 0,
       busca("CADMUN", "CD_MUNICIPIO", "MUNICIPIO"), false, "Município não encontrado!"},
      {TipoFiltro::ListaCodigos, "edSegmento", "Segmento"},
      {TipoFiltro::ListaCodigos, "edArea", "Área"},
      {TipoFiltro::ListaCodigos, "edMicroArea", "Microárea"},
      {TipoFiltro::CodigoUnico, "edCBO", "CBO", {}, 0, busca("TU_CBO", "CD_CBO", "DE_CBO", "(FLG_ATIVO <> 'F')"), false,
       "CBO não encontrado!"},
      {TipoFiltro::Caixa, "chMental", "Transtorno Mental"},
      {TipoFiltro::Caixa, "chGestantes", "Gestantes"},
      {TipoFiltro::Caixa, "chDiabetico", "Diabéticos"},
      {TipoFiltro::Caixa, "chHiperTenso", "Hipertensos"},
      {TipoFiltro::Caixa, "chInsulina", "Insulinodependentes"},
      {TipoFiltro::Combo, "cbTipo", "Modelo", {"Analítico", "Sintético"}},
      {TipoFiltro::Combo, "cbOrdemProf", "Ordem", {"Código/Data", "Nome/Data"}},
      {TipoFiltro::Combo, "cbOrdem", "Ordem da Impressão", {"Data", "Procedimento", "Paciente"}},
  };
  // A date that cannot be read counts as no date.
  r.verificacoes = {
      {TipoVerificacao::Preenchida, "edDataDe", "Informe um período para a impressão!"},
      {TipoVerificacao::Preenchida, "edDataAte", "Informe um período para a impressão!", 2, {}, "edDataDe"}};
  r.data_invalida = "Informe um período para a impressão!";
  r.tipo_data_invalida = 2;
  r.mensagem_vazio = "Nada a imprimir";
  r.primeiro_foco = "edDataDe";
  // A deque, because adding at its end does not move the strings already held; with a vector,
  // growth could leave the c_str() pointers stored below dangling.
  static std::deque<std::string> textos;  // the sources' texts live as long as the definitions
  for (size_t n = 0; n < Modelos().size(); ++n) {
    const Modelo& m = Modelos()[n];
    // Model 5 prints from FxEta, the table that MontaFaixaEtaria builds, while the others print
    // from the rows as read.
    TRelatorioDef rel{m.relatorio, "", n == 5 ? "FxEta" : "Rel", m.origem, m.saida, m.titulo_gerenciador, m.indices};
    textos.push_back(std::string(m.origem) + ".json");
    rel.desenho = textos.back().c_str();
    // The sources are added in Parte order, which the per-source columns of the conditions depend
    // on.
    for (int p = kFicha; p <= kProducao; ++p) {
      textos.push_back(Fonte(static_cast<int>(n), static_cast<Parte>(p)));
      // Model 10 takes the sheet's unit from the line and not the header; the join makes the two
      // equal, so the rows are the same.
      rel.fontes.push_back({textos.back().c_str(), "", n == 10 && p == kFicha ? "L.CD_UNIDADE" : "A.CD_UNIDADE"});
    }
    rel.condicoes = Condicoes(static_cast<int>(n));
    // Model 0 reads its sources inside an outer query that adds them up. With 3 sheet lines, 5 in
    // orders and 2 in production at a price of 4.50, the procedure prints once, with quantity 10
    // and total 45.00.
    if (n == 0) rel.externa = kExternaGeral;
    // Names the combo whose items run parallel to the model's indices: in model 1, Data,
    // Procedimento and Paciente stand for the orders that begin with DATA, CD_PROCED and NOME.
    if (n == 1 || n == 3) rel.ordem = "cbOrdem";
    if (n == 2) rel.ordem = "cbOrdemProf";
    rel.mensagem_vazio = m.vazio;
    const int modelo = static_cast<int>(n);
    // Models 1 to 3 offer cbTipo, so their title also says which presentation was chosen.
    const bool apresentacao = n >= 1 && n <= 3;
    const char* titulo = m.titulo;
    // The lambda runs at printing time, after this loop has ended, so it captures its values by
    // copy; titulo points to a literal in Modelos(). The label names vary because the designs of
    // models 5 and 10 name theirs differently.
    rel.rotulos.push_back({n == 5 ? "ppTituloFaixa" : "lblTitulo", [titulo, apresentacao](const TfrmRel_Padrao& f) {
                             std::string t = titulo + Periodo(f);
                             if (apresentacao)
                               t += f.Combo("cbTipo")->ItemIndex() == 1 ? " - Sintético" : " - Analítico";
                             return t;
                           }});
    rel.rotulos.push_back({n == 5 ? "ppFiltroFaixa" : n == 10 ? "ppTituloUnidade" : "lblFiltro",
                           [modelo](const TfrmRel_Padrao& f) { return LinhaFiltroProcedimentos(f, modelo); }});
    if (n == 5) {
      // The columns of FxEta, listed because they come from code and not from a query; they must
      // match the fields MontaFaixaEtaria creates, with 10a14 and Total included.
      rel.colunas = {"Menor1ano", "1a2",   "3a4",   "5a9",   "10a12", "13a14", "10a14",    "15a19", "20a24",
                     "25a29",     "30a34", "35a39", "40a44", "45a49", "50a54", "55a59",    "60a64", "65a69",
                     "70a74",     "75a79", "80oumais", "Total", "Proced", "Descr"};
    }
    // The reports are stored in model order, the order in which escolha below picks them.
    r.relatorios.push_back(std::move(rel));
  }
  r.escolha = [](const TfrmRel_Padrao& f) { return std::max(0, f.Combo("cbModelo")->ItemIndex()); };
  r.monta_tela = MontaTela;
  r.apos_leitura = MontaFaixaEtaria;
  r.antes_imprimir = AntesImprimir;
  // Registers the dataset that MontaFaixaEtaria finds under this name. Its reader is empty because
  // the rows come from the main reading and not from a query of their own.
  r.detalhes = {{"FxEta", [](TfrmRel_Padrao&, data::TClientDataSet&, const report::EventArgs&) {}}};
  return r;
}

}  // namespace orv

/*
 * Turns the choices of a patient report into SQL text, its bound values and a line describing the
 * filter. MontaFiltroRelPacientes collects the plain conditions and stops at the first bad range,
 * so `erro` has to be looked at before the filter is used. MontaCondicaoAvancada checks one
 * advanced condition at a time; MontaSQLRelPacientes then puts both groups behind the SELECT of
 * SQLListaPacientes, adds the ORDER BY and appends the advanced values to the filter's own
 * parameters. The duplicates query stands apart and takes none of these conditions. Both queries
 * use :HOJE, and the list also :CD_UNIDADE; neither is put into the parameters here, so the caller
 * binds them.
 */
#include "patients/u_rel_pacientes.h"

#include "platform/base/decimal.h"
#include "platform/base/text.h"
#include "shell/u_funcoes.h"

namespace orv {
namespace {

// Whole years reached by birthday at :HOJE (the rule of IdadeAnos).
const std::string kIdade =
    "(EXTRACT(YEAR FROM CAST(:HOJE AS DATE)) - EXTRACT(YEAR FROM P.DATANASCIMENTO) - "
    "IIF(EXTRACT(MONTH FROM CAST(:HOJE AS DATE)) * 100 + EXTRACT(DAY FROM CAST(:HOJE AS DATE)) < "
    "EXTRACT(MONTH FROM P.DATANASCIMENTO) * 100 + EXTRACT(DAY FROM P.DATANASCIMENTO), 1, 0))";

// One row per choice that restricts the list. `controle` points to the member of the choices
// holding the control's text, which must equal `escolha` exactly; a text found in no row adds no
// condition, so an "all" choice needs no row of its own.
struct CondicaoLista {
  std::string TEscolhasRelPacientes::*controle;
  const char* escolha;
  const char* condicao;
  const char* descricao;
};

// The four lists' choices, in the order they are collected.
const CondicaoLista kCondicoesListas[] = {
    {&TEscolhasRelPacientes::sexo, "M", "(P.SEXO = 'M')", " Pacientes do Sexo Masculino "},
    {&TEscolhasRelPacientes::sexo, "F", "(P.SEXO = 'F')", " Pacientes do Sexo Feminino "},
    {&TEscolhasRelPacientes::situacao, "Ativos", "((P.ATIVO = 'T') or (P.ATIVO IS NULL))", " Pacientes ativos "},
    {&TEscolhasRelPacientes::situacao, "Inativos", "(P.ATIVO = 'F')", " Pacientes inativos "},
    {&TEscolhasRelPacientes::obito, "Vivos", "((P.OBITO = 'F') or (P.OBITO IS NULL))", " Pacientes vivos "},
    {&TEscolhasRelPacientes::obito, "Mortos", "(P.OBITO IN ('T', 'S'))", " Pacientes mortos "},
    {&TEscolhasRelPacientes::tipo, "Residente", "((P.FLG_FLUTUANTE = 'F') or (P.FLG_FLUTUANTE IS NULL))",
     " Pacientes residentes "},
    {&TEscolhasRelPacientes::tipo, "Flutuante", "(P.FLG_FLUTUANTE = 'T')", " Pacientes flutuantes "},
};

// A ticked box adds its term to a single OR group, unlike the lists above, whose conditions are
// joined by AND. The term therefore carries no parentheses of its own.
struct CondicaoSaude {
  bool TEscolhasRelPacientes::*caixa;
  const char* termo;
  const char* descricao;
};
const CondicaoSaude kCondicoesSaude[] = {
    {&TEscolhasRelPacientes::diabetico, "P.DIABETICO = 'T'", " Diabéticos (Oral)"},
    {&TEscolhasRelPacientes::insulina, "P.INSULINA = 'T'", " Diabéticos (Insulina)"},
    {&TEscolhasRelPacientes::hipertenso, "P.HIPERTENSO = 'T'", " Hipertensos"},
    {&TEscolhasRelPacientes::mental, "P.SMENTAL = 'T'", " Participantes do Programa de Saúde Mental"},
    {&TEscolhasRelPacientes::gestante, "P.GESTANTE = 'T'", " Gestantes"},
};

std::string FaixaIncompleta(const char* caption) {
  return std::string("Informe o intervalo completo do filtro ") + caption + "!";
}

// A range with either end blank counts as incomplete; blanks alone are the same as nothing.
bool Incompleta(const TFaixaEscolhida& f) { return Trim(f.de).empty() || Trim(f.ate).empty(); }

// The two whole numbers of a range, within [minimo, maximo]; false when one is not.
bool Inteiros(const TFaixaEscolhida& f, int minimo, int maximo, int& de, int& ate) {
  // The limits apply to both ends, and `de` and `ate` are written only once both have passed, so
  // on false the caller's values stay as they were.
  const auto a = TryStrToInt(Trim(f.de));
  const auto b = TryStrToInt(Trim(f.ate));
  if (!a || !b || *a < minimo || *b < minimo || *a > maximo || *b > maximo) return false;
  de = *a, ate = *b;
  return true;
}

}  // namespace

// The position in this list matters: OrdemRelPacientes takes model 2, the one grouped by
// neighbourhood, as a fixed index, so a model inserted before it would move that rule to another
// report. The last two entries differ only in their caption and share the same layout.
const std::vector<TModeloRelPacientes>& ModelosRelPacientes() {
  static const std::vector<TModeloRelPacientes> modelos = {
      {"Relação Simples (Matrícula, Nome, Idade, Data Nascimento, Familia)", "r_pac1.json", "R_PAC1",
       "Relação Simples", "rpt_rel_pacientes_1", false},
      {"Relação de Endereços com Telefone", "r_pac2.json", "R_PAC2", "Relação com Endereços", "rpt_rel_pacientes_2",
       false},
      {"Relação Agrupada por Bairro", "r_pac5.json", "R_PAC5", "Relação por Bairro", "rpt_rel_pacientes_5", false},
      {"Relação de Pacientes Possivelmente Duplicados", "r_pac4.json", "R_PAC4", "Relação de Duplicados",
       "rpt_rel_pacientes_4", true},
      {"Relação de Pacientes Provavelmente Duplicados", "r_pac4.json", "R_PAC4", "Relação de Duplicados",
       "rpt_rel_pacientes_4", true},
  };
  return modelos;
}

// Each filter adds its SQL condition, its parameters and its description together, so the printed
// line matches what was queried. On an error the function returns at once with what was collected
// so far still in the result; a filled `erro` means the rest is not to be used.
TFiltroRelPacientes MontaFiltroRelPacientes(const TEscolhasRelPacientes& e, const Date& hoje) {
  TFiltroRelPacientes f;
  for (const CondicaoLista& c : kCondicoesListas) {
    if (e.*c.controle != c.escolha) continue;
    f.condicoes.push_back(c.condicao);
    f.descricoes.push_back(c.descricao);
  }
  if (e.matricula) {
    const auto de = TryStrToInt(Trim(e.matricula->de));
    const auto ate = TryStrToInt(Trim(e.matricula->ate));
    // A blank end and a non-numeric one both fail the conversion; Incompleta only picks the
    // message. "10" to "" asks for the full range, "10" to "abc" asks for numbers.
    if (!de || !ate) {
      f.erro = Incompleta(*e.matricula) ? FaixaIncompleta("Matrícula") : "Informe somente números de matrícula!";
      return f;
    }
    f.condicoes.push_back("(P.NMATRICULA BETWEEN :NMATRICULA_DE AND :NMATRICULA_ATE)");
    f.params.push_back({"NMATRICULA_DE", *de});
    f.params.push_back({"NMATRICULA_ATE", *ate});
    f.descricoes.push_back(" Matrícula entre " + std::to_string(*de) + " e " + std::to_string(*ate));
  }
  if (e.idade) {
    int de = 0, ate = 0;
    if (!Inteiros(*e.idade, 0, 130, de, ate)) {
      f.erro = FaixaIncompleta("Pacientes com idade");
      return f;
    }
    // Whole years by birthday: born after the day the oldest age ends and on or before the day the
    // youngest is reached.
    f.condicoes.push_back("(P.DATANASCIMENTO > :NASCIDO_APOS AND P.DATANASCIMENTO <= :NASCIDO_ATE)");
    // The oldest age lasts until the day before the next birthday, hence `ate + 1` with a strict
    // comparison. With today 15/06/2024 and ages 20 to 30, births after 15/06/1993 and up to
    // 15/06/2004 match: someone born on 15/06/1993 is already 31 and stays out, someone born a day
    // later is still 30.
    f.params.push_back({"NASCIDO_APOS", hoje.AddMonths(-12 * (ate + 1))});
    f.params.push_back({"NASCIDO_ATE", hoje.AddMonths(-12 * de)});
    f.descricoes.push_back(" Idade entre " + std::to_string(de) + " e " + std::to_string(ate));
  }
  if (e.mes) {
    int de = 0, ate = 0;
    if (!Inteiros(*e.mes, 1, 12, de, ate)) {
      f.erro = FaixaIncompleta("Pacientes nascidas no mês");
      return f;
    }
    // Only the month is compared, whatever the year. A patient with no birth date gives a null
    // here and is left out, as in the age filter.
    f.condicoes.push_back("(EXTRACT(MONTH FROM P.DATANASCIMENTO) BETWEEN :MES_DE AND :MES_ATE)");
    f.params.push_back({"MES_DE", de});
    f.params.push_back({"MES_ATE", ate});
    f.descricoes.push_back(" Mês de Nascimento entre " + std::to_string(de) + " e " + std::to_string(ate));
  }
  if (e.letra) {
    const std::string de = Trim(e.letra->de), ate = Trim(e.letra->ate);
    // Exactly one capital from A to Z is accepted; a small or accented letter gets the same
    // message as a blank end.
    auto letra = [](const std::string& s) { return s.size() == 1 && s[0] >= 'A' && s[0] <= 'Z'; };
    if (!letra(de) || !letra(ate)) {
      f.erro = FaixaIncompleta("Pacientes com nome da letra");
      return f;
    }
    f.condicoes.push_back("(SUBSTRING(P.NOME FROM 1 FOR 1) BETWEEN :LETRA_DE AND :LETRA_ATE)");
    f.params.push_back({"LETRA_DE", de});
    f.params.push_back({"LETRA_ATE", ate});
    f.descricoes.push_back(de == ate ? " Nome començando com " + de : " Nome començando entre " + de + " e " + ate);
  }
  if (e.setor) {
    struct Parte {
      const TFaixaEscolhida& faixa;
      const char* coluna;
      const char* descricao;
    };
    // The column names come from this fixed table and can be joined into the SQL and the parameter
    // names; the typed bounds are bound. They stay text, so leading zeros such as "0012" are kept.
    for (const Parte& p : {Parte{e.segmento, "SEGMENTO", " Segmento entre "}, Parte{e.area, "AREA", " Área entre "},
                           Parte{e.microarea, "MICROAREA", " Micro Área entre "}}) {
      const std::string de = Trim(p.faixa.de), ate = Trim(p.faixa.ate);
      // A part with a blank start is skipped even when its end is filled, so one can filter by
      // area alone. A start without its end is an error.
      if (de.empty()) continue;
      if (ate.empty()) {
        f.erro = FaixaIncompleta("Pacientes por Setor");
        return f;
      }
      const std::string col = p.coluna;
      f.condicoes.push_back("(P." + col + " BETWEEN :" + col + "_DE AND :" + col + "_ATE)");
      f.params.push_back({col + "_DE", de});
      f.params.push_back({col + "_ATE", ate});
      f.descricoes.push_back(p.descricao + de + " e " + ate);
    }
  }
  std::string termos;
  for (const CondicaoSaude& c : kCondicoesSaude) {
    if (!(e.*c.caixa)) continue;
    termos += (termos.empty() ? "" : " OR ") + std::string(c.termo);
    f.descricoes.push_back(c.descricao);
  }
  // The parentheses keep the OR group whole once it is joined by AND to the others: diabetic and
  // pregnant ticked give (P.DIABETICO = 'T' OR P.GESTANTE = 'T'), patients with at least one of
  // the two.
  if (!termos.empty()) f.condicoes.push_back("(" + termos + ")");
  return f;
}

std::string LinhaFiltro(const std::vector<std::string>& descricoes) {
  // Without descriptions the line still says that nothing was filtered, instead of leaving a bare
  // "Filtro: ".
  if (descricoes.empty()) return "Listagem completa";
  std::string s = "Filtro: ";
  for (size_t i = 0; i < descricoes.size(); ++i) s += (i ? ", " : "") + descricoes[i];
  return s;
}

// --- Advanced filter ---

char TipoCampoAvancado(int tipo_campo) {
  // The letters are those MontaCondicaoAvancada reads between the brackets of the field to choose
  // how the value is checked. Zero marks a type with no letter.
  switch (tipo_campo) {
    case 7:
    case 14:
    case 37:
      return 'C';
    case 8:
      return 'N';
    case 27:
      return '$';
    case 12:
      return 'D';
    case 35:
      return 'T';
    default:
      return 0;
  }
}

// The readable form, with the value written out, as in " AND (P.NMATRICULA = 10)". The query
// itself is built by SQLCondicoesAvancadas, which binds the value instead. The "IS NULL " test
// includes the trailing blank and must match the operator text set in MontaCondicaoAvancada.
std::string TCondicaoAvancada::Texto() const {
  std::string s = " " + conjuncao + " (P." + coluna + " " + operador;
  if (operador != "IS NULL ") s += " " + literal;
  return s + ")";
}

// Returns nothing exactly when `erro` was filled. The column and any operator other than the three
// named ones go into the SQL as given; only the value is bound.
std::optional<TCondicaoAvancada> MontaCondicaoAvancada(bool primeira, const std::string& conjuncao,
                                                       const std::string& campo, const std::string& operador,
                                                       const std::string& valor, std::string& erro) {
  // "[C]-NOME"
  if (campo.size() < 5 || campo[0] != '[' || campo[2] != ']' || campo[3] != '-') {
    erro = "Informe o campo do filtro!";
    return std::nullopt;
  }
  TCondicaoAvancada c;
  c.tipo = campo[1];
  c.coluna = campo.substr(4);
  // Any conjunction but "E" becomes OR. The first condition has none.
  c.conjuncao = primeira ? "" : (conjuncao == "E" ? "AND" : "OR");
  if (operador == "Começando com") {
    c.operador = "STARTING WITH ";
  } else if (operador == "Contendo") {
    c.operador = "CONTAINING ";
  } else if (operador == "Em branco") {
    c.operador = "IS NULL ";
    // Leaves before the value is read, so whatever was typed in the box is neither checked nor
    // kept.
    return c;
  } else {
    c.operador = operador;
  }
  const std::string v = Trim(valor);
  switch (c.tipo) {
    case 'N': {
      const auto n = TryStrToInt(v);
      if (!n) {
        erro = "Valor inválido para o campo!";
        return std::nullopt;
      }
      c.valor = *n;
      c.literal = std::to_string(*n);
      break;
    }
    case '$': {
      const auto d = Decimal::ParseBR(v);
      if (!d) {
        erro = "Valor inválido para o campo!";
        return std::nullopt;
      }
      // Rounded to cents before it is stored, so the bound value and the literal shown agree:
      // 10.005 becomes 10.01, and -10.005 becomes -10.01.
      const Decimal r = d->Round(2, Rounding::HalfAwayFromZero);
      c.valor = r;
      c.literal = r.ToString();
      break;
    }
    case 'D':
    case 'T': {
      const auto d = Date::ParseBR(v);
      if (!d) {
        erro = "'" + v + "' não é uma data válida";
        return std::nullopt;
      }
      c.valor = *d;
      c.literal = DataSQL(*d);
      break;
    }
    default:
      // The word NULL, in any case, leaves `valor` unset, which makes SQLCondicoesAvancadas write
      // NULL instead of a parameter. Text is taken untrimmed, unlike the numbers and dates, so
      // blanks typed around it take part in the comparison.
      if (UpperAscii(valor) == "NULL") {
        c.literal = "NULL";
      } else {
        c.valor = valor;
        // Blank text is the empty literal here, not the null ValorSQL gives it.
        c.literal = valor.empty() ? "''" : ValorSQL("VARYING", data::Variant(valor), true, false, false);
      }
  }
  return c;
}

// The lines are joined without grouping, so SQL's precedence applies: A OR B AND C reads as A OR
// (B AND C). No lines give an empty text, which the caller tests.
std::string SQLCondicoesAvancadas(const std::vector<TCondicaoAvancada>& linhas, std::vector<data::TParam>& params) {
  std::string s;
  int n = 0;
  for (size_t i = 0; i < linhas.size(); ++i) {
    const TCondicaoAvancada& l = linhas[i];
    // The first line's conjunction is ignored, whatever it holds, so the text can follow WHERE
    // directly.
    if (i > 0) s += " " + l.conjuncao;
    s += " (P." + l.coluna + " " + l.operador;
    if (l.operador != "IS NULL ") {
      if (l.valor) {
        // Only bound values are counted: with a blank test between two valued lines the names are
        // AV1 and AV2. The prefix keeps them apart from the plain filter's parameter names.
        const std::string nome = "AV" + std::to_string(++n);
        s += " :" + nome;
        params.push_back({nome, *l.valor});
      } else {
        s += " NULL";
      }
    }
    s += ")";
  }
  return s;
}

// --- Queries ---

std::string SQLListaPacientes() {
  // The joins are all LEFT, so a patient without neighbourhood, schooling or municipality stays in
  // the list. The unit of the chart number is tested in the join, not in a WHERE, for the same
  // reason: a patient with no number in that unit shows a null one.
  return "SELECT P.*, " + kIdade +
         " AS IDADE, "
         "CAST(SUBSTRING(COALESCE(P.ENDERECO, '') || ', ' || COALESCE(P.NUMERO, '') FROM 1 FOR 60) AS VARCHAR(60)) "
         "AS ENDERECO_NUMERO, B.DESCRICAO AS BAIRRO, CC.USOMUN AS PRONTUARIO_FISICO, TE.DE_TIPOESC, "
         "UO.NOMEFANTASIA AS UNIDADE_ORIGEM, "
         "CAST(SUBSTRING(M.MUNICIPIO || '-' || M.UF FROM 1 FOR 50) AS VARCHAR(50)) AS MUNICIPIO_UF, "
         "CAST(SUBSTRING(NT.MUNICIPIO || '-' || NT.UF FROM 1 FOR 50) AS VARCHAR(50)) AS NATURALIDADE_UF, "
         "(SELECT MAX(F.DATA) FROM FICHAATENDIMENTO F WHERE F.NMATRICULA = P.NMATRICULA) AS ULT_ATENDIMENTO "
         "FROM CADSOCIAL P "
         "LEFT JOIN REGIAO B ON B.CD_BAIRRO = P.CD_BAIRRO "
         "LEFT JOIN CADSOCIAL_CADUNI CC ON CC.NMATRICULA = P.NMATRICULA AND CC.CD_UNIDADE = :CD_UNIDADE "
         "LEFT JOIN TIPOESCOLARIDADE TE ON TE.CD_TIPOESC = P.ESCOLARIDADE "
         "LEFT JOIN CADUNI UO ON UO.CD_UNIDADE = P.CD_UNIDADE_ORIGEM "
         "LEFT JOIN CADMUN M ON M.CD_MUNICIPIO = P.CD_MUNICIPIO "
         "LEFT JOIN CADMUN NT ON NT.CD_MUNICIPIO = P.MUNNASCTO ";
}

// Lists every patient for whom another record has the same phonetic key, so three records sharing
// a key give three rows, next to each other by the ordering. With `mesmo_nascimento` the birth
// dates must be equal too; a missing date equals nothing and pairs no one.
std::string SQLDuplicados(bool mesmo_nascimento) {
  // A blank or null phonetic key is no name: it never pairs patients.
  return "SELECT P.NMATRICULA, P.NOME, P.SEXO, P.DATANASCIMENTO, P.PAI, P.MAE, P.CPF, P.RG, P.SEGMENTO, P.AREA, "
         "P.MICROAREA, P.FAMILIA, P.NCARTAO, P.NOME_FONETICO, U.NOME AS USUARIO, " +
         kIdade + " AS IDADE" + (mesmo_nascimento ? ", TE.DE_TIPOESC" : "") +
         " FROM CADSOCIAL P LEFT JOIN USUARIOS U ON U.CODIGO = P.USUARIO_ALTEROU " +
         (mesmo_nascimento ? "LEFT JOIN TIPOESCOLARIDADE TE ON TE.CD_TIPOESC = P.ESCOLARIDADE " : "") +
         "WHERE P.NOME_FONETICO <> '' AND EXISTS (SELECT 1 FROM CADSOCIAL D WHERE D.NOME_FONETICO = "
         "P.NOME_FONETICO AND D.NMATRICULA <> P.NMATRICULA" +
         (mesmo_nascimento ? " AND D.DATANASCIMENTO = P.DATANASCIMENTO" : "") +
         ") ORDER BY P.NOME_FONETICO, P.NMATRICULA";
}

std::string OrdemRelPacientes(int modelo, int ordem) {
  static const char* const kOrdens[] = {
      " ORDER BY P.NMATRICULA",
      " ORDER BY P.NOME",
      " ORDER BY P.SEGMENTO, P.AREA, P.MICROAREA, P.FAMILIA, P.NOME ",
      " ORDER BY P.DATANASCIMENTO DESC ",
      " ORDER BY P.ENDERECO, P.NUMERO, P.NOME ",
      " ORDER BY B.DESCRICAO, P.CD_BAIRRO, P.NOME ",
      " ORDER BY P.DTOBITO, P.NOME ",
  };
  // The neighbourhood report needs its rows grouped, whatever order was chosen. CD_BAIRRO after
  // the description keeps two neighbourhoods of the same name apart. This order uses the alias B,
  // which SQLListaPacientes provides.
  if (modelo == 2) return kOrdens[5];
  // An index outside 0 to 6 falls back to the order by name.
  return kOrdens[ordem >= 0 && ordem < 7 ? ordem : 1];
}

// Changes `f`: the advanced values are added to its parameters. Call it once per filter, since a
// second call would add AV1 and the following ones again.
std::string MontaSQLRelPacientes(TFiltroRelPacientes& f, const std::vector<TCondicaoAvancada>& avancadas,
                                 int modelo, int ordem) {
  std::string onde;
  for (size_t i = 0; i < f.condicoes.size(); ++i) onde += (i ? " AND " : "") + f.condicoes[i];
  const std::string adv = SQLCondicoesAvancadas(avancadas, f.params);
  std::string sql = SQLListaPacientes();
  if (!onde.empty() && !adv.empty()) {
    // Both groups are wrapped because the advanced one may hold an OR: without the parentheses, X
    // AND A OR B would let through rows matching B alone, past the plain filter.
    sql += " WHERE (" + onde + ") AND (" + adv + ") ";
  } else if (!onde.empty()) {
    sql += " WHERE " + onde;
  } else if (!adv.empty()) {
    sql += " WHERE " + adv;
  }
  return sql + OrdemRelPacientes(modelo, ordem);
}

}  // namespace orv

/*
 * Builds the SQL texts that read the table FICHAATENDIMENTO and hands them, keyed by index, to the
 * entity's base class together with the keys, the joined columns not to be written and the field
 * properties. Small fragments (column table, join map, filter constants) are pasted into larger
 * texts by the helper functions, and Textos gathers the results in one map. Many fragments are
 * constants initialised in source order, so one must stand below whatever it reads, the join map
 * above all. Pieces are glued without separators added later, so a leading or trailing blank or
 * comma in a fragment is part of its contract. Texts joined by UNION or sorted by column number
 * also depend on the exact order of their columns.
 */
#include "model/u_classe_fichaatendimento.h"

#include <map>

namespace orv {
namespace {

// What a column of the base text belongs to, for the texts that leave some out.
enum class Grupo {
  // The default group: these columns appear in each variant of the base text with their expression
  // unchanged.
  Comum,
  FlagAteAutista,  // the patient's condition flags up to AUTISTA, ALERTA aside
  FlagDepois,      // the condition flags after AUTISTA
  Alta,            // the discharge professional
  Tipos,           // FLG_TIPO_CONSULTORIO, FLG_TIPO_ESUS
  Paciente,
  TipoCih,
};

// One joined column of the base text. The same entry feeds two places: Colunas writes it into the
// SELECT list, and NaoGravados reports its name as not written, so adding a line to the table
// below covers both.
struct JuntadaFichaatendimento {
  // SQL pasted as it stands. An alias used here must be among those joined in
  // kJuncoesBaseFichaatendimento, or the base text will not prepare.
  const char* expressao;
  const char* nome;
  // Entries with two values fall into Comum, so a group is named just for columns that some
  // variant drops or rewrites.
  Grupo grupo = Grupo::Comum;
};

// The patient's display name. With ESUS_APELIDO BIA and NOME MARIA it gives "BIA" - MARIA, the
// quotes included. A null or empty nickname gives MARIA alone; the COALESCE sends null to that
// branch, since joining text with a null would make the whole name null. It needs the alias P.
const char* const kPacienteFichaatendimento =
    "CASE WHEN COALESCE(P.ESUS_APELIDO, '') = '' THEN P.NOME ELSE '\"' || P.ESUS_APELIDO || '\" - ' || P.NOME END";

// The columns the base text adds to F.*, in order; also its 102 columns not written.
const JuntadaFichaatendimento kJuntadasFichaatendimento[] = {
    {"U.NOMEFANTASIA", "NOMEFANTASIA"},
    {"U.CGC", "CGC"},
    {"U.GESTOR", "GESTOR"},
    {"U.DIR", "DIR"},
    {"U.CD_MUNICIPIO", "CD_MUNICIPIO"},
    {"U.CD_MUNICIPIO", "CD_MUNICIPIO_U"},
    {"P.SEXO", "SEXO"},
    {"P.DATANASCIMENTO", "DATANASCIMENTO"},
    {"P.ENDERECO", "ENDERECO"},
    {"P.NUMERO", "NUMERO"},
    {"P.CD_BAIRRO", "CD_BAIRRO"},
    {"P.CD_MUNICIPIO", "CD_MUNICIPIO_P"},
    {"P.CEP", "CEP"},
    {"P.RG", "RG"},
    {"P.PAI", "PAI"},
    {"P.MAE", "MAE"},
    {"P.MICROAREA", "MICROAREA"},
    {"P.CPF", "CPF"},
    {"P.NCARTAO", "NCARTAO"},
    {"P.FAMILIA", "FAMILIA"},
    {"P.USOMUN", "USOMUN"},
    {"P.MUNNASCTO", "CD_MUNNASCTO"},
    {"P.CONV_CARTEIRA", "CONV_CARTEIRA"},
    {"P.CONV_CARTEIRA_VALIDADE", "CONV_CARTEIRA_VALIDADE"},
    {"P.CD_PLANO", "CD_PLANO"},
    {"P.HIPERTENSO", "HIPERTENSO", Grupo::FlagAteAutista},
    {"P.DIABETICO", "DIABETICO", Grupo::FlagAteAutista},
    {"P.ALERTA", "ALERTA"},
    {"P.ALERTA_RESTRITO", "ALERTA_RESTRITO", Grupo::FlagAteAutista},
    {"P.ALERTA_RISCO", "ALERTA_RISCO", Grupo::FlagAteAutista},
    {"P.AUTISTA", "AUTISTA", Grupo::FlagAteAutista},
    {"P.DEF_AUDITIVA", "DEF_AUDITIVA", Grupo::FlagDepois},
    {"P.DEF_MENTAL", "DEF_MENTAL", Grupo::FlagDepois},
    {"P.DEF_TEA", "DEF_TEA", Grupo::FlagDepois},
    {"P.DEF_VISUAL", "DEF_VISUAL", Grupo::FlagDepois},
    {"P.DEF_FISICA", "DEF_FISICA", Grupo::FlagDepois},
    {"P.INSULINA", "INSULINA", Grupo::FlagDepois},
    {"P.ESUS_ACAMADO", "ESUS_ACAMADO", Grupo::FlagDepois},
    {"P.EPILETICO", "EPILETICO", Grupo::FlagDepois},
    {"P.CARDIACO", "CARDIACO", Grupo::FlagDepois},
    {"P.INFARTADO", "INFARTADO", Grupo::FlagDepois},
    {"P.ESUS_CANCER", "ESUS_CANCER", Grupo::FlagDepois},
    {"P.HEMODIALISE", "HEMODIALISE", Grupo::FlagDepois},
    {"P.AMPUTADO", "AMPUTADO", Grupo::FlagDepois},
    {"P.FLG_DPOC", "FLG_DPOC", Grupo::FlagDepois},
    {"P.AVC", "AVC", Grupo::FlagDepois},
    {"P.SMENTAL", "SMENTAL", Grupo::FlagDepois},
    {"P.TUBERCULOSE", "TUBERCULOSE", Grupo::FlagDepois},
    {"P.HANSENIASE", "HANSENIASE", Grupo::FlagDepois},
    {"P.FUMANTE", "FUMANTE", Grupo::FlagDepois},
    {"P.FLG_ALCOOLISMO", "FLG_ALCOOLISMO", Grupo::FlagDepois},
    {"P.FLG_DEP_QUIMICO", "FLG_DEP_QUIMICO", Grupo::FlagDepois},
    {"P.OBESO", "OBESO", Grupo::FlagDepois},
    {"P.SEDENTARIO", "SEDENTARIO", Grupo::FlagDepois},
    {"P.DESNUTRIDO", "DESNUTRIDO", Grupo::FlagDepois},
    {"P.PSICOTROPICO", "PSICOTROPICO", Grupo::FlagDepois},
    {"P.GESTANTE", "GESTANTE", Grupo::FlagDepois},
    {"P.DOWN", "DOWN", Grupo::FlagDepois},
    {"P.ESUS_MORADOR_RUA", "ESUS_MORADOR_RUA", Grupo::FlagDepois},
    {"MU.MUNICIPIO", "MUNICIPIO"},
    {"MU.MUNICIPIO", "MUNICIPIO_U"},
    {"MU.UF", "UF"},
    {"MU.UF", "UF_U"},
    {"MP.MUNICIPIO", "MUNICIPIO_P"},
    {"MP.UF", "UF_P"},
    {"TF.TIPOFICHA", "TIPOFICHA"},
    {"TF.FLG_FICHA_ESUS", "FLG_FICHA_ESUS"},
    {"TF.FLG_CID_CIAP", "FLG_CID_CIAP"},
    {"TF.FLG_TIPO_CONSULTORIO", "FLG_TIPO_CONSULTORIO", Grupo::Tipos},
    {"TA.DE_TIPO_ATEND", "DE_TIPO_ATEND"},
    {"TA.FLG_TIPO_ESUS", "FLG_TIPO_ESUS", Grupo::Tipos},
    {"MN.MUNICIPIO", "DE_MUNNASCTO"},
    {"MN.UF", "UF_MUNNASCTO"},
    {"E.ESPECIFICACAO", "ESPECIFICACAO"},
    {"E.CD_CBO", "CD_CBO"},
    {"TE.ESPECIFICACAO", "ESPEC_TRIAGEM"},
    {"M.NOME", "MEDICO"},
    {"M.TIPCODIGO", "TIPCODIGO"},
    {"M.CNS", "CNS_MEDICO"},
    {"M.CPF", "CPF_MEDICO"},
    {"M.NUMEROCR", "CR_MEDICO"},
    {"M.FLG_GENERICO", "FLG_GENERICO"},
    {"TM.NOME", "MEDICO_TRIAGEM"},
    {"PM.NOME", "MEDICO_POS"},
    {"CM.NOME", "MEDICO_COMP"},
    {"MA.NOME", "MEDICO_ALTA", Grupo::Alta},
    {"MA.NUMEROCR", "CONSELHO_MEDICO_ALTA", Grupo::Alta},
    {"MA.CNS", "CNS_MEDICO_ALTA", Grupo::Alta},
    {"MA.CPF", "CPF_MEDICO_ALTA", Grupo::Alta},
    {"B.DESCRICAO", "BAIRRO"},
    {"C.DE_CARATER_ATEND", "DE_CARATER_ATEND"},
    {"CO.NOME", "CONVENIO"},
    {"COALESCE(CO.TIPO_CIH,0)", "TIPO_CIH", Grupo::TipoCih},
    {"L.DE_LEITO", "DE_LEITO"},
    {"R.DE_RISCO", "DE_RISCO"},
    {"R.COR_GRID", "COR_GRID"},
    {"C1.CD_SIA", "CD_SIA_S"},
    {"C1.DE_CIAP", "DE_CIAP_S"},
    {"US.NOME", "USUARIO"},
    {kPacienteFichaatendimento, "PACIENTE", Grupo::Paciente},
    {"CAST(NULL AS INTEGER)", "AGENDA"},
    {"CAST(NULL AS INTEGER)", "AGENDAEX"},
};

// The joins of the texts over the sheet F, by alias.
const std::map<std::string, std::string> kJuncaoFichaatendimento = {
    {"U", "CADUNI U ON U.CD_UNIDADE = F.CD_UNIDADE"},
    {"P", "CADSOCIAL P ON P.NMATRICULA = F.NMATRICULA"},
    {"MU", "CADMUN MU ON MU.CD_MUNICIPIO = U.CD_MUNICIPIO"},
    {"MP", "CADMUN MP ON MP.CD_MUNICIPIO = P.CD_MUNICIPIO"},
    {"TF", "TIPOFICHA TF ON TF.CD_TIPOFICHA = F.CD_TIPOFICHA"},
    {"TA", "TU_TIPO_ATENDIMENTO TA ON TA.CD_TIPO_ATEND = F.CD_TIPO_ATEND"},
    {"MN", "CADMUN MN ON MN.CD_MUNICIPIO = P.MUNNASCTO"},
    {"E", "ESPECIALIDADES E ON E.CD_ESPEC = F.CD_ESPEC"},
    {"TE", "ESPECIALIDADES TE ON TE.CD_ESPEC = F.CD_ESPEC_TRIAGEM"},
    {"M", "CADMEDICO M ON M.CD_MEDICO = F.CD_MEDICO"},
    {"TM", "CADMEDICO TM ON TM.CD_MEDICO = F.CD_MEDICO_TRIAGEM"},
    {"PM", "CADMEDICO PM ON PM.CD_MEDICO = F.CD_MEDICO_POS"},
    {"CM", "CADMEDICO CM ON CM.CD_MEDICO = F.CD_MEDICO_COMP"},
    {"MA", "CADMEDICO MA ON MA.CD_MEDICO = F.CD_MEDICO_ALTA"},
    {"B", "REGIAO B ON B.CD_BAIRRO = P.CD_BAIRRO"},
    {"C", "TU_CARATER_ATENDIMENTO C ON C.CD_CARATER_ATEND = F.CD_CARATER_ATEND"},
    {"CO", "CONVENIOS CO ON CO.CD_CONVENIO = F.CD_CONVENIO"},
    {"L", "LEITO L ON L.CD_LEITO = F.CD_LEITO"},
    {"R", "RISCO R ON R.CD_RISCO = F.CD_RISCO"},
    {"C1", "CADCIAP C1 ON C1.CD_CIAP = F.CD_CIAP_S"},
    {"US", "USUARIOS US ON US.CODIGO = F.CD_USUARIO"},
    {"MF", "FICHAATENDIMENTO_MOTIVO_FALTA MF ON MF.CD_MOTIVO_FALTA = F.CD_MOTIVO_FALTA"},
    {"FC", "FICHAATENDIMENTO_CACHE FC ON FC.CD_UNIDADE = F.CD_UNIDADE AND FC.NFICHA = F.NFICHA"},
    {"PF", "PROCEDFICHA PF ON PF.CD_UNIDADE = F.CD_UNIDADE AND PF.NFICHA = F.NFICHA"},
    {"CP", "CADPROCED CP ON CP.CD_PROCED = PF.CD_PROCED"},
    {"CF", "CIDFICHA CF ON CF.CD_UNIDADE = F.CD_UNIDADE AND CF.NFICHA = F.NFICHA"},
    {"CID", "CID ON CID.CD_CID = CF.CD_CID"},
    {"CB", "TU_CBO CB ON CB.CD_CBO = E.CD_CBO"},
    {"CC", "CADSOCIAL_CADUNI CC ON CC.NMATRICULA = F.NMATRICULA AND CC.CD_UNIDADE = F.CD_UNIDADE"},
    {"Q", "QUARTO_APTO Q ON Q.CD_QUARTO = L.CD_QUARTO"},
    {"S", "SETOR S ON S.CD_SETOR = Q.CD_SETOR AND S.CD_UNIDADE = F.CD_UNIDADE"},
    {"RU", "RUAS RU ON RU.CD_LOGRADOURO = P.CD_LOGRADOURO"},
    {"TL", "TIPOLOGR TL ON TL.CD_TIPOLOGR = RU.CD_TIPOLOGR"},
    {"T", "TIPOIDENTIDADE T ON T.CD_TIPOIDENT = P.CD_TIPOIDENT"},
    {"RC", "RACA RC ON RC.CD_RACA = P.CD_RACA"},
    {"ET", "ETNIAS_INDIGENAS ET ON ET.CD_ETNIA = P.CD_ETNIA"},
    {"ES", "TIPOESCOLARIDADE ES ON ES.CD_TIPOESC = P.ESCOLARIDADE"},
    {"DS", "TU_DESFECHO_ATENDIMENTO DS ON DS.CD_DESFECHO = F.CD_DESFECHO"},
    {"TEN", "TIPOENCA TEN ON TEN.CD_ENCAM = F.CD_ENCAM"},
    {"FE", "FICHAATENDIMENTO_ESUS FE ON FE.CD_UNIDADE = F.CD_UNIDADE AND FE.NFICHA = F.NFICHA"},
    {"FO", "FICHAATENDIMENTO_OFTALMO FO ON FO.CD_UNIDADE = F.CD_UNIDADE AND FO.NFICHA = F.NFICHA"},
    {"PNA", "SPN_ACOMPANHAMENTO PNA ON PNA.CD_UNIDADE = F.CD_UNIDADE AND PNA.NFICHA = F.NFICHA"},
    {"CE1", "CADCIAP CE1 ON CE1.CD_CIAP = FE.CD_CIAP1"},
    {"CE2", "CADCIAP CE2 ON CE2.CD_CIAP = FE.CD_CIAP2"},
    {"FA", "FICHAATENDIMENTO_APAC FA ON FA.CD_UNIDADE = F.CD_UNIDADE AND FA.NFICHA = F.NFICHA"},
};

// LEFT JOINs of the aliases, in the order given.
namespace classe_fichaatendimento {
// Order matters because an ON clause may read just the aliases joined before it: MU needs U, MP,
// MN and B need P, Q needs L, S needs Q, TL needs RU, CE1 and CE2 need FE, CP needs PF. Being LEFT
// JOINs, they keep a sheet whose code is null or has no match, with nulls in the joined columns.
std::string Juncoes(std::initializer_list<const char*> aliases) {
  std::string s;
  // An alias missing from the map makes at() throw. Most calls run while this unit's constants are
  // initialised, so such a typo shows at program start and not when the query is opened. The blank
  // added last lets the next join or the WHERE follow directly.
  for (const char* a : aliases) s += "LEFT JOIN " + kJuncaoFichaatendimento.at(a) + " ";
  return s;
}
}  // namespace classe_fichaatendimento

// Joins each alias that the column table reads. The variants drop columns but keep this same FROM
// part, so an added condition or column may still use TF, TA or MA when their columns were left
// out.
const std::string kJuncoesBaseFichaatendimento =
    "FROM FICHAATENDIMENTO F " +
    classe_fichaatendimento::Juncoes({"U",  "P",  "MU", "MP", "TF", "TA", "MN", "E", "TE", "M", "TM",
                             "PM", "CM", "MA", "B",  "C",  "CO", "L",  "R", "C1", "US"});

// The variants of the base columns.
struct VarianteFichaatendimento {
  // With all six flags false the full base text results. The four sem_ flags drop a group of
  // columns, the last two keep the column but change its expression. Index 29 sets the six by
  // position, so a new flag belongs at the end.
  bool sem_flags_ate_autista = false;
  bool sem_flags_depois = false;
  // Drops the four columns taken from MA; F.CD_MEDICO_ALTA itself still arrives with F.*.
  bool sem_alta = false;
  bool sem_tipos = false;
  bool paciente_simples = false;  // PACIENTE is the plain name
  // The usual form turns a missing TIPO_CIH into 0. With this flag a sheet without an insurer, or
  // with one whose type is not filled, yields null, and the reader can tell the two cases from a
  // stored 0.
  bool tipo_cih_puro = false;     // the insurer's TIPO_CIH as it is
};

namespace classe_fichaatendimento {
// Walks the column table in its order and returns the SELECT list without a FROM. The result ends
// in a blank, so a caller may go on with the base joins or first append more columns with a
// leading comma, as kRaas and index 29 do.
std::string Colunas(VarianteFichaatendimento v) {
  std::string s = "SELECT F.*";
  for (const JuntadaFichaatendimento& j : kJuntadasFichaatendimento) {
    // Comum, Paciente and TipoCih are absent from this test: no variant removes those columns, it
    // can just change how two of them are computed.
    if ((j.grupo == Grupo::FlagAteAutista && v.sem_flags_ate_autista) ||
        (j.grupo == Grupo::FlagDepois && v.sem_flags_depois) || (j.grupo == Grupo::Alta && v.sem_alta) ||
        (j.grupo == Grupo::Tipos && v.sem_tipos))
      continue;
    // A copy, because the two lines below may replace the expression. The name stays the same, so
    // code reading PACIENTE or TIPO_CIH works with each variant.
    std::string expressao = j.expressao;
    if (j.grupo == Grupo::Paciente && v.paciente_simples) expressao = "P.NOME";
    if (j.grupo == Grupo::TipoCih && v.tipo_cih_puro) expressao = "CO.TIPO_CIH";
    // The comma goes in front because F.* already opens the list; that holds even if the first
    // table entries are skipped.
    s += ", " + ColunaComo(expressao, j.nome);
  }
  return s + " ";
}
}  // namespace classe_fichaatendimento

// Ends with a blank: the indices that add a WHERE without one stay valid.
const std::string kBaseFichaatendimento = classe_fichaatendimento::Colunas({}) + kJuncoesBaseFichaatendimento;

// The two columns are the table's key, and both are needed to name one sheet. Like the filters
// below it carries its own parentheses, so it can be chained with AND.
const std::string kDaFichaFichaatendimento = "(F.CD_UNIDADE = :CD_UNIDADE) AND (F.NFICHA = :NFICHA)";
const std::string kDoPacienteFichaatendimento = "(F.NMATRICULA = :NMATRICULA)";
// A sheet with a reason for absence counts as a missed visit; null means the patient was there.
// This and kAusente split the sheets between them with no overlap.
const std::string kPresente = "(F.CD_MOTIVO_FALTA IS NULL)";
const std::string kAusente = "(F.CD_MOTIVO_FALTA IS NOT NULL)";
// Which sheets count as a consultation. Triage alone is not enough: FLG_TRIAGEM needs
// FLG_SEQUENCIA with it. The outer parentheses are required, since AND binds tighter than OR and
// the filter would otherwise let in other patients' sheets. A null flag is not equal to 'S' and so
// does not count.
const std::string kConsulta =
    "((F.POSCONSULTA = 'S') OR (F.FLG_ESUS = 'S') OR (F.FLG_TRIAGEM = 'S' AND F.FLG_SEQUENCIA = 'S'))";
// Differs from kConsulta in both directions: a sheet with just FLG_TRIAGEM = 'S' passes here but
// not there, and one with just FLG_ESUS = 'S' passes there but not here. They are not
// interchangeable.
const std::string kAtendida = "((F.POSCONSULTA = 'S') OR (F.FLG_TRIAGEM = 'S'))";
// Takes the place of the plain join of E, under the same alias, so a text uses one or the other;
// both together would declare E twice. A null FLG_RESTRITA is read as 'N'. As an inner join it
// also drops sheets whose specialty is null or unknown.
const std::string kAbertas =
    "INNER JOIN ESPECIALIDADES E ON E.CD_ESPEC = F.CD_ESPEC AND COALESCE(E.FLG_RESTRITA, 'N') = 'N' ";
// Renames four note columns of the sheet. Index 22 unites them with orders and production, so
// their number and order must match the four nulls of kSemSoap.
const std::string kSoap =
    "F.RECEITA AS SUBJETIVO, F.CONDUTA_TRIAGEM AS OBJETIVO, F.DESCEXCLI AS AVALIACAO, F.CONDUTA AS PLANO";

// The consulting specialty :CD_ESPEC may see a record of the specialty `espec`; the strict form
// leaves out the '000' that sees all.
std::string Estrita(const std::string& espec) {
  // `espec` is pasted into the SQL, so it must be a column or expression such as F.CD_ESPEC, not a
  // value. The bare CD_ESPEC belongs to the inner table. Access needs a row pairing the consulting
  // specialty with the record's; a record whose specialty is null matches none and is hidden.
  return "EXISTS (SELECT * FROM ESPECIALIDADES_CONSULTORIO WHERE CD_ESPEC = :CD_ESPEC AND CD_ESPEC_PERMITIDA = " +
         espec + ")";
}
// With :CD_ESPEC '000' the first test holds for each row, so records without a specialty are seen
// as well. For another code the pair must exist. The parentheses keep the OR together inside an
// AND chain.
std::string Permissao(const std::string& espec) { return "(:CD_ESPEC = '000' OR " + Estrita(espec) + ")"; }

// Joins the conditions with AND: E({"A", "B"}) gives "A AND B", and an empty list gives an empty
// text. It adds no parentheses, so a condition containing OR must bring its own, and an empty
// condition after the first would leave an AND with nothing behind it.
std::string E(std::initializer_list<std::string> condicoes) {
  std::string s;
  for (const auto& c : condicoes) s += (s.empty() ? "" : " AND ") + c;
  return s;
}

// The sheet list of the patient history.
struct Lista {
  // Pasted straight after SELECT, so a value such as "FIRST 20 " must end in a blank. The
  // initialisers in Textos name the fields, and C++ requires them in declaration order, so moving
  // a field here means reordering those calls.
  std::string primeiras = "";
  // Adds POSCONSULTA as the fourth column, which pushes DATA from position 4 to 5. Texts with this
  // flag therefore sort by 5, or by F.DATA, and the others by 4.
  bool posconsulta = false;
  // Adds FC.CACHE with its join and a constant 0 named PDF. In a union the other branches must
  // supply the same two columns.
  bool cache = false;
  bool triagem = false;  // the triage professional's columns
  bool conduta = false;
  bool soap = false;
  // Gives MOTIVO_FALTA as a null of the same width. It suits lists filtered to sheets without a
  // reason, where the looked-up text would be null anyway.
  bool motivo_nulo = false;
  bool abertas = false;  // only specialties not restricted
  // Required in practice: Listar writes WHERE in each case, so an empty filter leaves an invalid
  // text.
  std::string filtro = "";
  // Begins with its own blank. It must stay empty when Pedidos follows, because the ORDER BY of a
  // union comes once, after the last branch.
  std::string ordem = "";
};

// Opens with a comma because it is appended to a finished list, and reads TM, which Listar joins
// under the same flag.
const std::string kTriagem =
    ", TM.NOME AS MEDICO_TRIAGEM, TM.CNS AS CNS_MEDICO_TRIAGEM, TM.CPF AS CPF_MEDICO_TRIAGEM, "
    "TM.NUMEROCR AS CR_MEDICO_TRIAGEM, TM.TIPCODIGO AS TIPCODIGO_MEDICO_TRIAGEM";

// Assembles the sheet list in a fixed order: the common columns, then notes, conduct, cache and
// triage, then the joins those need, the filter and the sort. The common part is also the pattern
// for Pedidos, whose branches line up with it by position.
std::string Listar(const Lista& l) {
  // The tag 'FA' is cast to the same VARCHAR(5) as the 'SERV' and 'PROD' tags of Pedidos, so the
  // column has one type throughout a union. Without POSCONSULTA the positions are TIPO 1,
  // CD_UNIDADE 2, NFICHA 3, DATA 4.
  std::string s = "SELECT " + l.primeiras + "CAST('FA' AS VARCHAR(5)) AS TIPO, F.CD_UNIDADE, F.NFICHA, " +
                  (l.posconsulta ? "F.POSCONSULTA, " : "") +
                  "F.DATA, F.CD_ESPEC, E.ESPECIFICACAO AS ESPECIALIDADE, F.CD_MEDICO, M.NOME AS MEDICO, "
                  "U.NOMEFANTASIA AS UNIDADE, CO.NOME AS CONVENIO, F.CD_MOTIVO_FALTA, " +
                  (l.motivo_nulo ? "CAST(NULL AS VARCHAR(60))" : "MF.DE_MOTIVO_FALTA") + " AS MOTIVO_FALTA";
  // The order of these four additions is what a `nulos` argument has to mirror: index 22 has just
  // the notes, index 14 just the cache pair.
  if (l.soap) s += ", " + kSoap;
  if (l.conduta) s += ", F.CONDUTA";
  if (l.cache) s += ", FC.CACHE, CAST(0 AS INTEGER) AS PDF";
  if (l.triagem) s += kTriagem;
  // Exactly one of the two joins introduces E, which the column list and several filters read.
  s += " FROM FICHAATENDIMENTO F " + (l.abertas ? kAbertas : classe_fichaatendimento::Juncoes({"E"})) +
       classe_fichaatendimento::Juncoes({"M", "U", "CO", "MF"});
  // The join comes under the same flag as its columns: a list without the cache does not touch
  // that table.
  if (l.cache) s += classe_fichaatendimento::Juncoes({"FC"});
  if (l.triagem) s += classe_fichaatendimento::Juncoes({"TM"});
  return s + "WHERE " + l.filtro + l.ordem;
}

// The patient's orders and production entries not tied to a sheet, with the list columns of the
// sheets they are united with; `nulos` are the columns the sheet part adds after MOTIVO_FALTA.
std::string Pedidos(bool posconsulta, const std::string& nulos, bool permissao) {
  // Builds one branch, beginning with " UNION SELECT" so it can follow a finished list. `convenio`
  // serves as a switch: non-empty means the table has an insurer, which selects its name and adds
  // the join; empty gives a null name and no join. Columns carry no names here because a union
  // takes them from its first SELECT.
  auto parte = [&](const char* tipo, const char* tabela, const char* x, const char* numero, const char* convenio,
                   const char* filtro) {
    // Made a std::string so that the + chains below join text; two bare pointers could not be
    // added.
    const std::string a = x;
    // The position of each value follows Listar. When POSCONSULTA is asked for, orders answer 'S'
    // and production null; both kinds have a null absence code and reason, since these belong to
    // sheets.
    return std::string(" UNION SELECT CAST('") + tipo + "' AS VARCHAR(5)), " + a + ".CD_UNIDADE, " + a + "." +
           numero + ", " + (posconsulta ? std::string(*convenio ? "'S'" : "CAST(NULL AS VARCHAR(1))") + ", " : "") +
           a + ".DATA, " + a + ".CD_ESPEC, E.ESPECIFICACAO, " + a + ".CD_MEDICO, M.NOME, U.NOMEFANTASIA, " +
           (*convenio ? "CO.NOME" : "CAST(NULL AS VARCHAR(30))") + ", CAST(NULL AS INTEGER), CAST(NULL AS VARCHAR(60))" +
           nulos + " FROM " + tabela + " " + a + " LEFT JOIN ESPECIALIDADES E ON E.CD_ESPEC = " + a +
           ".CD_ESPEC LEFT JOIN CADMEDICO M ON M.CD_MEDICO = " + a + ".CD_MEDICO LEFT JOIN CADUNI U ON "
           "U.CD_UNIDADE = " + a + ".CD_UNIDADE " +
           (*convenio ? "LEFT JOIN CONVENIOS CO ON CO.CD_CONVENIO = " + a + ".CD_CONVENIO " : "") + "WHERE " + a +
           ".NMATRICULA = :NMATRICULA" + filtro + (permissao ? " AND " + Permissao(a + ".CD_ESPEC") : "");
  };
  // Production entries that carry a sheet number are filtered out here, as the sheet itself
  // already stands in the list. Orders have no such condition.
  return parte("SERV", "SADT", "S", "NFICHA", "S", "") +
         parte("PROD", "PRODUCAO", "PR", "NPRODUCAO", "", " AND PR.NFICHA IS NULL");
}

// Four nulls for the kSoap columns, cast because a bare null has no type of its own for the union
// to use.
const std::string kSemSoap =
    ", CAST(NULL AS BLOB SUB_TYPE TEXT), CAST(NULL AS BLOB SUB_TYPE TEXT), CAST(NULL AS BLOB SUB_TYPE TEXT), "
    "CAST(NULL AS BLOB SUB_TYPE TEXT)";

// Every procedure of the patient; `tipo` adds the kind, the record number and the specialty under
// the strict permission (production tied to a sheet counts as the sheet's).
std::string Procedimentos(bool tipo) {
  // Builds the SELECT for one source of procedures. `x` is the alias that holds unit, patient,
  // professional and date, while L is in each branch the row with the procedure code; for
  // production both are L. `from` must end in a blank because a join follows at once.
  auto parte = [&](const std::string& rotulo, const std::string& from, const std::string& x, const std::string& numero,
                   const std::string& espec, const std::string& filtro) {
    std::string s = "SELECT ";
    // The short form ignores `rotulo`, `numero` and `espec`, which is why its production branch
    // can pass them empty. The added columns move DATA from position 5 to 7, and the two ORDER BY
    // clauses below follow that.
    if (tipo) s += rotulo + " AS TIPO, ";
    s += x + ".CD_UNIDADE, ";
    if (tipo) s += numero + " AS NFICHA, ";
    s += "U.NOMEFANTASIA, " + x + ".CD_MEDICO, M.NOME AS MEDICO, " + x + ".DATA, L.CD_PROCED, "
         "CP.NOME AS PROCEDIMENTO";
    if (tipo) s += ", " + espec + " AS CD_ESPEC, E.ESPECIFICACAO AS ESPECIALIDADE";
    s += " FROM " + from + "LEFT JOIN CADPROCED CP ON CP.CD_PROCED = L.CD_PROCED LEFT JOIN CADUNI U ON U.CD_UNIDADE = " +
         x + ".CD_UNIDADE LEFT JOIN CADMEDICO M ON M.CD_MEDICO = " + x + ".CD_MEDICO ";
    // Joined just for the form that selects the specialty name. It comes after `from` because the
    // production expression reads FA, which is introduced there.
    if (tipo) s += "LEFT JOIN ESPECIALIDADES E ON E.CD_ESPEC = " + espec + " ";
    s += "WHERE " + x + ".NMATRICULA = :NMATRICULA" + filtro;
    // The strict rule, so the code '000' opens nothing by itself here: it needs its own rows in
    // the permission table like another specialty.
    if (tipo) s += " AND " + Estrita(espec);
    return s;
  };
  // Sheets and orders come with their procedure lines through inner joins, so one without
  // procedures gives no row. UNION ALL is used between them, and in the form with `tipo` nothing
  // later removes repeats: two equal lines stay two rows.
  std::string s =
      parte("CAST('FA' AS VARCHAR(5))",
            "FICHAATENDIMENTO F INNER JOIN PROCEDFICHA L ON L.CD_UNIDADE = F.CD_UNIDADE AND L.NFICHA = F.NFICHA ", "F",
            "F.NFICHA", "F.CD_ESPEC", "") +
      " UNION ALL " +
      parte("CAST('SERV' AS VARCHAR(5))",
            "SADT S INNER JOIN PROCEDSADT L ON L.CD_UNIDADE = S.CD_UNIDADE AND L.NFICHA = S.NFICHA ", "S", "S.NFICHA",
            "S.CD_ESPEC", "") +
      " UNION ALL ";
  // The typed form ends inside this block and leaves the hospital stays out; those are added to
  // the short form below.
  if (tipo) {
    // An entry with NFICHA 120 and NPRODUCAO 900 is shown as 'FA', number 120, with the sheet's
    // specialty. With NFICHA null it is 'PROD', number 900, with its own specialty, which is also
    // the fallback when the sheet has none. Permission is tested on that same resolved specialty.
    s += parte("CASE WHEN L.NFICHA IS NULL THEN CAST('PROD' AS VARCHAR(5)) ELSE CAST('FA' AS VARCHAR(5)) END",
               "PRODUCAO L LEFT JOIN FICHAATENDIMENTO FA ON FA.CD_UNIDADE = L.CD_UNIDADE AND FA.NFICHA = L.NFICHA ",
               "L", "COALESCE(L.NFICHA, L.NPRODUCAO)", "COALESCE(FA.CD_ESPEC, L.CD_ESPEC)", "");
    return s + " ORDER BY 7 DESC";
  }
  // Adds two sources from hospital stays: procedures performed, dated by the admission, and
  // account entries, dated by the entry itself. The inner join of P drops a stay without
  // procedures, although IR is a LEFT JOIN, and account entries also need a known professional.
  // The code is cast to text to share the column with the branches above.
  s += parte("", "PRODUCAO L ", "L", "", "", "") +
       " UNION SELECT I.CD_UNIDADE, U.NOMEFANTASIA, IR.CD_MEDICO, M.NOME, I.DT_INTERNA, "
       "CAST(P.CD_PROCED AS VARCHAR(11)), P.DE_PROCED FROM INTERNACAO I "
       "LEFT JOIN INTER_PROCED_REALIZADO IR ON IR.ID_INTERNACAO = I.ID_INTERNACAO "
       "INNER JOIN PROCEDIMENTO P ON P.ID_PROCED = IR.ID_PROCED LEFT JOIN CADUNI U ON U.CD_UNIDADE = I.CD_UNIDADE "
       "LEFT JOIN CADMEDICO M ON M.CD_MEDICO = IR.CD_MEDICO WHERE I.NMATRICULA = :NMATRICULA"
       " UNION SELECT I.CD_UNIDADE, U.NOMEFANTASIA, CL.CD_MEDICO, M.NOME, CL.DATA, CAST(P.CD_PROCED AS VARCHAR(11)), "
       "P.DE_PROCED FROM INTERNACAO I INNER JOIN CONTAS CT ON CT.ID_INTERNACAO = I.ID_INTERNACAO "
       "INNER JOIN CONTAS_LANCTOS CL ON CL.CD_CONTA = CT.CD_CONTA INNER JOIN CADMEDICO M ON M.CD_MEDICO = CL.CD_MEDICO "
       "INNER JOIN PROCEDIMENTO P ON P.ID_PROCED = CL.ID_PROCED LEFT JOIN CADUNI U ON U.CD_UNIDADE = I.CD_UNIDADE "
       "WHERE I.NMATRICULA = :NMATRICULA ORDER BY 5 DESC";
  return s;
}

// True when at least one measurement was recorded. The test is for null, so a stored 0 counts as
// recorded. The outer parentheses let index 25 chain it with AND.
const std::string kMedidas =
    "(F.PESO IS NOT NULL OR F.ESTATURA IS NOT NULL OR F.CINTURA IS NOT NULL OR F.QUADRIL IS NOT NULL OR "
    "F.PER_ENCEFALICO IS NOT NULL OR F.PER_TORAXICO IS NOT NULL OR F.TEMPERATURA IS NOT NULL OR F.PRESSAO1 IS NOT "
    "NULL OR F.PRESSAO2 IS NOT NULL OR F.BPM IS NOT NULL OR F.RPM IS NOT NULL OR F.GLICEMIA_CAPILAR IS NOT NULL OR "
    "F.HEMOGLOBINA_GLIC IS NOT NULL OR F.SATURACAO IS NOT NULL OR F.PROTEINURIA IS NOT NULL)";

// The sheets with the triage specialty and professional when set, else the sheet's own.
std::string ComTriagem(bool tipo, const std::string& filtro) {
  // The codes are chosen before the lookup: if the triage professional is set but has no row in
  // CADMEDICO, the name is null and the sheet's own professional is not tried. `filtro` is
  // appended to existing conditions and so starts with " AND ". F.CD_ESPEC and F.CD_MEDICO still
  // come unchanged within F.*.
  return std::string("SELECT ") + (tipo ? "CAST('FA' AS VARCHAR(5)) AS TIPO, " : "") +
         "F.*, U.NOMEFANTASIA, E.ESPECIFICACAO, M.NOME AS MEDICO FROM FICHAATENDIMENTO F " +
         classe_fichaatendimento::Juncoes({"U"}) +
         "LEFT JOIN ESPECIALIDADES E ON E.CD_ESPEC = COALESCE(F.CD_ESPEC_TRIAGEM, F.CD_ESPEC) "
         "LEFT JOIN CADMEDICO M ON M.CD_MEDICO = COALESCE(F.CD_MEDICO_TRIAGEM, F.CD_MEDICO) WHERE " +
         E({kDoPacienteFichaatendimento, kPresente, kAtendida}) + filtro + " ORDER BY F.DATA DESC, F.NFICHA DESC";
}

// Up to five earlier sheets, one row per procedure line and diagnosis.
std::string Anteriores(const std::string& filtro) {
  // Procedure lines and diagnoses are joined independently, so they multiply: two procedures and
  // three diagnoses give 2 x 3 = 6 rows for a sheet, and one with neither still gives a single row
  // with nulls. FIRST counts these joined rows. CP must come after PF and CID after CF.
  return "SELECT FIRST(5) F.CD_UNIDADE, F.NFICHA, F.NMATRICULA, F.DATA, U.NOMEFANTASIA, F.DESCEXCLI, F.CONDUTA, "
         "F.RECEITA, F.CONDUTA_TRIAGEM, PF.CD_PROCED, CP.NOME, F.CD_MEDICO, M.NOME AS MEDICO, F.CD_TIPO_ATEND, "
         "TA.DE_TIPO_ATEND, F.PESO, F.ESTATURA, F.PRESSAO1, F.PRESSAO2, F.TEMPERATURA, F.CD_RISCO, R.DE_RISCO, "
         "CF.CD_CID, CID.DESCRICAO AS DE_CID, F.CD_ESPEC FROM FICHAATENDIMENTO F " +
         classe_fichaatendimento::Juncoes({"U", "PF", "CP", "M", "TA", "R", "CF", "CID"}) + "WHERE " + filtro +
         " ORDER BY F.DATA DESC";
}

// Takes the sheet being worked on out of the patient's others, so a search for a previous record
// does not return it. Callers add further conditions with " AND ".
const std::string kOutra = "(F.NMATRICULA = :NMATRICULA) AND (F.NFICHA <> :NFICHA)";

// The vital signs of the sheets; the pressures as whole numbers in texts of `largura`.
std::string Sinais(const std::string& primeiras, int largura, const std::string& filtro, const std::string& ordem) {
  // Closes the outer CAST of each pressure, with its parenthesis. Pressures 120 and 80 become "120
  // X 80"; the inner cast to INTEGER removes the decimals first. If one of the two is null, the
  // whole text is null. A width of 3 holds values up to 999.
  const std::string texto = " AS VARCHAR(" + std::to_string(largura) + "))";
  // DATA and HORA stand at positions 4 and 5, which the callers' ORDER BY relies on. `primeiras`
  // needs a final blank, and `ordem` a leading one when it is not empty.
  return "SELECT " + primeiras +
         "CAST('FA' AS VARCHAR(5)) AS TIPO, F.CD_UNIDADE, F.NFICHA, F.DATA, F.HORA, "
         "(CAST(CAST(F.PRESSAO1 AS INTEGER)" +
         texto + " || ' X ' || CAST(CAST(F.PRESSAO2 AS INTEGER)" + texto +
         ") AS PRESSAO_ART, F.PRESSAO1, F.PRESSAO2, F.PER_ENCEFALICO, F.PESO, F.ESTATURA, F.GLICEMIA_CAPILAR, "
         "F.GLICEMIA_TIPO, F.TEMPERATURA, F.BPM, F.RPM, F.RECEITA, F.RECEITA, F.CONDUTA_TRIAGEM, F.DESCEXCLI, "
         "F.CONDUTA, F.IDADE, F.CD_ESPEC, E.ESPECIFICACAO AS ESPECIALIDADE, F.CD_MEDICO, M.NOME AS MEDICO, "
         "M.CNS AS CNS_MEDICO, M.CPF AS CPF_MEDICO, M.NUMEROCR AS CR_MEDICO, M.TIPCODIGO, U.NOMEFANTASIA AS UNIDADE, "
         "CO.NOME AS CONVENIO, MF.DE_MOTIVO_FALTA AS MOTIVO_FALTA, C.DE_CARATER_ATEND, C1.DE_CIAP AS DE_QUEIXA, "
         "CAST(0 AS INTEGER) AS PDF FROM FICHAATENDIMENTO F " +
         classe_fichaatendimento::Juncoes({"E", "M", "U", "CO", "MF", "C", "C1"}) + "WHERE " + filtro + ordem;
}

// The patient's attended consultations that the consulting specialty may see. It needs the
// parameters :NMATRICULA and :CD_ESPEC and is shared by the vital-sign texts 49, 50, 103 and 105
// and the limited lists 28 and 101, so a change here reaches them together.
const std::string kConsultasDoPaciente =
    E({kDoPacienteFichaatendimento, kConsulta, kPresente, Permissao("F.CD_ESPEC")});

// Which printed sheets leave a column out.
enum Fora : unsigned { Nenhum = 0, F102 = 1, F26 = 2 };

// A printed column, its alias already inside the text. `fora` is a bit mask: F102 | F26 is 3 and
// leaves the column out of both variants, F26 alone leaves it out of index 26, and 0 keeps it in
// each text.
struct Impresso {
  const char* coluna;
  unsigned fora = Nenhum;
};

// The printed sheet's columns after F.*.
const Impresso kImpresso[] = {
    {"FE.*"},
    {"FO.*", F26},
    {"PNG.*"},
    {"U.NOMEFANTASIA"},
    {"U.CGC"},
    {"U.GESTOR"},
    {"U.DIR"},
    {"U.CD_MUNICIPIO"},
    {"MU.MUNICIPIO"},
    {"MU.UF"},
    {"TF.TIPOFICHA"},
    {"TF.LAYOUT_PREENCHIDO"},
    {"P.NOME AS PACIENTE"},
    {"P.SEXO"},
    {"P.DATANASCIMENTO"},
    {"P.NCARTAO"},
    {"P.ENDERECO"},
    {"P.NUMERO"},
    {"P.COMPLEMENTO", F102 | F26},
    {"TL.TIPO AS TIPOLOGR", F102 | F26},
    {"P.CD_BAIRRO"},
    {"B.DESCRICAO AS BAIRRO"},
    {"P.CEP"},
    {"P.CD_MUNICIPIO AS CD_MUNICIPIO_P"},
    {"MP.MUNICIPIO AS MUNICIPIO_P"},
    {"MP.UF AS UF_P"},
    {"P.RG"},
    {"P.DTEMRG AS RG_EMISSAO"},
    {"T.TIPO AS ORGAORG", F26},
    {"P.CPF"},
    {"P.CARTTRABALHO"},
    {"P.SERIE"},
    {"P.PAI"},
    {"P.MAE"},
    {"P.CONJUGE", F26},
    {"P.ESTADO_CIVIL"},
    {"P.RELIGIAO"},
    {"P.PROFISSAO"},
    {"P.EMPRESA"},
    {"P.EMPRESA_FONE"},
    {"P.FONE"},
    {"P.FONE2"},
    {"P.CELULAR", F26},
    {"P.AREA"},
    {"P.MICROAREA"},
    {"P.FAMILIA"},
    {"P.CD_RACA"},
    {"RC.RACA"},
    {"ET.DE_ETNIA", F102 | F26},
    {"ES.DE_TIPOESC AS ESCOLARIDADE", F26},
    {"P.MUNNASCTO AS CD_MUNNASCTO", F26},
    {"MN.MUNICIPIO AS DE_MUNNASCTO", F26},
    {"MN.UF AS UF_MUNNASCTO", F26},
    {"P.ESUS_APELIDO AS NOME_SOCIAL"},
    {"P.ESUS_APELIDO"},
    {"P.INSULINA AS DIABETICO_TIPO1"},
    {"P.DIABETICO AS DIABETICO_TIPO2"},
    {"P.FLG_ALCOOLISMO AS ALCOOLATRA"},
    {"P.HIPERTENSO"},
    {"P.FUMANTE"},
    {"P.INFARTADO"},
    {"P.ALERTA", F26},
    {"P.FLG_FLUTUANTE", F26},
    {"P.CONV_CARTEIRA"},
    {"P.CONV_CARTEIRA_VALIDADE"},
    {"CC.USOMUN AS PRONTUARIO_FISICO"},
    {"M.NOME AS MEDICO"},
    {"M.CNS AS CNS_MEDICO"},
    {"M.CPF AS CPF_MEDICO"},
    {"M.NUMEROCR AS CR_MEDICO"},
    {"M.TIPCODIGO"},
    {"CM.NOME AS MEDICO_COMPLEMENTAR", F26},
    {"CM.NUMEROCR AS CRM_MEDICO_COMPLEMENTAR", F26},
    {"CM.TIPCODIGO AS TIPO_DOCTO_MEDICO_COMPLEMENTAR", F26},
    {"TM.NOME AS MEDICO_TRIAGEM"},
    {"TM.CNS AS CNS_MEDICO_TRIAGEM"},
    {"TM.CPF AS CPF_MEDICO_TRIAGEM"},
    {"TM.NUMEROCR AS CR_MEDICO_TRIAGEM"},
    {"TM.TIPCODIGO AS TIPCODIGO_MEDICO_TRIAGEM"},
    {"MA.NOME AS MEDICO_ALTA", F102 | F26},
    {"MA.CNS AS CNS_MEDICO_ALTA", F102 | F26},
    {"MA.CPF AS CPF_MEDICO_ALTA", F102 | F26},
    {"MA.NUMEROCR AS CR_MEDICO_ALTA", F102 | F26},
    {"MA.TIPCODIGO AS TIPCODIGO_MEDICO_ALTA", F102 | F26},
    {"E.ESPECIFICACAO"},
    {"E.CD_CBO"},
    {"CB.DE_CBO"},
    {"CO.NOME AS CONVENIO"},
    {"CO.REGISTRO_ANS", F26},
    {"CO.CD_HOSP_CONVENIO", F26},
    {"C.DE_CARATER_ATEND"},
    {"TA.DE_TIPO_ATEND"},
    {"R.DE_RISCO"},
    {"DS.DE_DESFECHO", F102 | F26},
    {"TEN.DESCRICAO AS DESTINO_ENCA", F102 | F26},
    {"F.CD_CIAP_S AS CD_QUEIXA", F26},
    {"C1.DE_CIAP AS DE_QUEIXA", F26},
    {"FE.CD_CIAP1 AS CIAP1", F26},
    {"CE1.DE_CIAP AS DE_CIAP1", F26},
    {"FE.CD_CIAP2 AS CIAP2", F26},
    {"CE2.DE_CIAP AS DE_CIAP2", F26},
    {"US.NOME AS USUARIO_LOGIN"},
    {"US.NOMECOMPLETO AS USUARIO_NOME"},
};

// The printed sheet; `texto` (F102 or F26) is the variant, Nenhum the full one of index 18.
std::string Impressa(Fora texto, const std::string& filtro) {
  // A column stays when its mask shares no bit with the variant. For F102, P.COMPLEMENTO goes (3 &
  // 1 = 1) while FO.* stays (2 & 1 = 0). Nenhum is 0, so the test is 0 for each entry and the full
  // sheet results.
  std::string s = "SELECT F.*";
  for (const Impresso& i : kImpresso)
    if (!(i.fora & texto)) s += std::string(", ") + i.coluna;
  // The pregnancy of the sheet, or for the earlier sheets the one its prenatal follow-up names.
  const std::string gestacao = texto == F102 ? "PNA.CD_GESTACAO" : "F.CD_GESTACAO";
  // The joins are the same for the three variants, whatever columns they drop. PNA must precede
  // PNG, whose ON clause may read it, and FE must precede CE1 and CE2. `filtro` comes last and may
  // end with an ORDER BY, as index 102 does.
  return s + " FROM FICHAATENDIMENTO F " + classe_fichaatendimento::Juncoes({"FE", "FO", "PNA"}) +
         "LEFT JOIN SPN_GESTACAO PNG ON PNG.CD_GESTACAO = " + gestacao + " " +
         classe_fichaatendimento::Juncoes({"U",  "MU", "TF", "P",  "RU", "TL",  "B",  "MP",  "T",   "RC",
                                  "ET", "ES", "MN", "CC", "M",  "CM",  "TM", "MA",  "E",   "CB",
                                  "CO", "C",  "TA", "R",  "DS", "TEN", "C1", "CE1", "CE2", "US"}) +
         "WHERE " + filtro;
}

// The sheet's own columns, named, for the history with the authorisation (DATA and NFICHA go first).
const char* const kColunasFichaFichaatendimento[] = {"CD_UNIDADE",
                                                     "NMATRICULA",
                                                     "HORA",
                                                     "IDADE",
                                                     "CD_TIPOFICHA",
                                                     "CD_TIPO_ATEND",
                                                     "CD_CARATER_ATEND",
                                                     "CD_ESPEC",
                                                     "CD_MEDICO",
                                                     "CD_ESPEC_TRIAGEM",
                                                     "CD_MEDICO_TRIAGEM",
                                                     "CD_MEDICO_POS",
                                                     "CD_MEDICO_COMP",
                                                     "CD_MEDICO_ALTA",
                                                     "CD_CONVENIO",
                                                     "CD_LEITO",
                                                     "CD_RISCO",
                                                     "CD_CIAP_S",
                                                     "CD_ENCAM",
                                                     "CD_DESFECHO",
                                                     "CD_MOTIVO_FALTA",
                                                     "CD_GESTACAO",
                                                     "CD_USUARIO",
                                                     "NFICHA_ANTERIOR",
                                                     "POSCONSULTA",
                                                     "IMPRESSA",
                                                     "FLG_CONSULTORIO",
                                                     "FLG_RAAS",
                                                     "FLG_TRIAGEM",
                                                     "FLG_SEQUENCIA",
                                                     "FLG_ESUS",
                                                     "FLG_HIPERDIA",
                                                     "FLG_OBSERVACAO",
                                                     "RECEITA",
                                                     "CONDUTA_TRIAGEM",
                                                     "DESCEXCLI",
                                                     "CONDUTA",
                                                     "PESO",
                                                     "ESTATURA",
                                                     "CINTURA",
                                                     "QUADRIL",
                                                     "PER_ENCEFALICO",
                                                     "PER_TORAXICO",
                                                     "TEMPERATURA",
                                                     "PRESSAO1",
                                                     "PRESSAO2",
                                                     "BPM",
                                                     "RPM",
                                                     "GLICEMIA_CAPILAR",
                                                     "GLICEMIA_TIPO",
                                                     "HEMOGLOBINA_GLIC",
                                                     "SATURACAO",
                                                     "PROTEINURIA",
                                                     "DT_ULTIMA_MENSTRUACAO",
                                                     "DT_PREV_PARTO",
                                                     "DT_ALTA",
                                                     "HR_ALTA",
                                                     "DT_ADMISSAO_RAAS",
                                                     "DT_CONCLUSAO_RAAS",
                                                     "APAC_DT_INICIO_VALIDADE"};

// The patient's present sheets of open specialties: level 0 with each procedure line and the sheet's
// professional, level 1 with each production entry of the sheet and its own professional.
std::string HistoricoApac() {
  // Both levels of the union use this one list and the joins below, so their columns stay aligned
  // when something is added. The sheet's columns are named singly because DATA and NFICHA are
  // placed in front by `nivel`, where the final sort expects them.
  std::string colunas;
  for (const char* c : kColunasFichaFichaatendimento) colunas += std::string(", F.") + c;
  colunas +=
      ", U.NOMEFANTASIA, " + std::string(kPacienteFichaatendimento) +
      " AS PACIENTE, P.SEXO, P.DATANASCIMENTO, P.NCARTAO, P.CPF, P.MAE, M.NOME AS MEDICO, M.TIPCODIGO, "
      "M.CNS AS CNS_MEDICO, M.CPF AS CPF_MEDICO, M.NUMEROCR AS CR_MEDICO, E.ESPECIFICACAO, E.CD_CBO, "
      "TM.NOME AS MEDICO_TRIAGEM, PM.NOME AS MEDICO_POS, CM.NOME AS MEDICO_COMP, CO.NOME AS CONVENIO, "
      "COALESCE(CO.TIPO_CIH,0) AS TIPO_CIH, L.DE_LEITO, R.DE_RISCO, R.COR_GRID, CAST(NULL AS INTEGER) AS AGENDA, "
      "CAST(NULL AS INTEGER) AS AGENDAEX, US.NOME AS USUARIO, C1.CD_SIA AS CD_SIA_S, C1.DE_CIAP AS DE_CIAP_S, "
      "AU.NOMEFANTASIA AS APAC_NOMEFANTASIA, AM.NOME AS APAC_MEDICO_AUTORIZADOR, "
      "AC.DE_CARATER_ATEND AS APAC_DE_CARATER_ATEND, AMC.DE_MOTIVO_COB AS APAC_DE_MOTIVO_COB, "
      "ACP.DESCRICAO AS APAC_DE_CID_PRINC, ACS.DESCRICAO AS APAC_DE_CID_SEC, ACA.DESCRICAO AS APAC_DE_CID_ASSOC";
  // kAbertas already brings E, so E is missing from the alias list on purpose. FA must be joined
  // before the lookups that follow, because AU, AM, AC, AMC and the three diagnosis joins all read
  // codes of the authorisation. A sheet without one stays, with nulls in the APAC_ columns.
  const std::string juncoes =
      "FROM FICHAATENDIMENTO F " + kAbertas +
      classe_fichaatendimento::Juncoes({"U", "P", "M", "TM", "PM", "CM", "CO", "L", "R", "C1", "US", "FA"}) +
      "LEFT JOIN CADUNI AU ON AU.CD_UNIDADE = FA.CD_UNIDADE_SOLIC "
      "LEFT JOIN CADMEDICO AM ON AM.CD_MEDICO = FA.CD_MEDICO_AUTORIZADOR "
      "LEFT JOIN TU_CARATER_ATENDIMENTO AC ON AC.CD_CARATER_ATEND = FA.CD_CARATER_ATEND "
      "LEFT JOIN MOTIVO_COBRANCA AMC ON AMC.CD_MOTIVO_COB = FA.CD_MOTIVO_COB "
      "LEFT JOIN CID ACP ON ACP.CD_CID = FA.CD_CID_PRINC LEFT JOIN CID ACS ON ACS.CD_CID = FA.CD_CID_SEC "
      "LEFT JOIN CID ACA ON ACA.CD_CID = FA.CD_CID_ASSOC ";
  const std::string filtro = "WHERE " + E({kDoPacienteFichaatendimento, kPresente});
  // Writes one level. `x` is the alias of the rows with the procedure code and `medico` the alias
  // whose name and registers are shown as the _PROCED columns. `linhas` has to introduce both,
  // unless `medico` is the M already joined, and must end in a blank.
  auto nivel = [&](const char* ordem, const char* x, const char* medico, const char* linhas) {
    const std::string a = x, pm = medico;
    return std::string("SELECT F.DATA, F.NFICHA, ") + ordem + " AS ORDEM" + colunas + ", " + a +
           ".CD_PROCED, CP.NOME AS DE_PROCED, " + pm + ".NOME AS MEDICO_PROCED, " + pm + ".TIPCODIGO AS "
           "TIPCODIGO_PROCED, " + pm + ".CNS AS CNS_MEDICO_PROCED, " + pm + ".CPF AS CPF_MEDICO_PROCED, " + pm +
           ".NUMEROCR AS CR_MEDICO_PROCED " + juncoes + linhas + "LEFT JOIN CADPROCED CP ON CP.CD_PROCED = " + a +
           ".CD_PROCED " + filtro;
  };
  // Level 0 uses a LEFT JOIN, so a sheet without procedures still appears once; level 1 uses an
  // INNER JOIN and adds rows just where production exists. A sheet with two different procedures
  // and one production entry gives ORDEM 0, 0, 1. Newest sheets come first, and within a sheet
  // level 0 goes before level 1.
  return nivel("0", "PF", "M", "LEFT JOIN PROCEDFICHA PF ON PF.CD_UNIDADE = F.CD_UNIDADE AND PF.NFICHA = F.NFICHA ") +
         " UNION " +
         nivel("1", "PD", "MPD",
               "INNER JOIN PRODUCAO PD ON PD.CD_UNIDADE = F.CD_UNIDADE AND PD.NFICHA = F.NFICHA "
               "LEFT JOIN CADMEDICO MPD ON MPD.CD_MEDICO = PD.CD_MEDICO ") +
         " ORDER BY 1 DESC, 2 DESC, 3";
}

// The sheet coded for the national outpatient record.
const std::string kRaas =
    classe_fichaatendimento::Colunas({.sem_flags_depois = true, .sem_alta = true, .paciente_simples = true}) +
    ", U.CNES, CASE WHEN F.CD_CARATER_ATEND = '01' THEN '01' WHEN F.CD_CARATER_ATEND = '02' THEN '02' ELSE '99' END "
    "AS CARATER_ATEND, CASE F.CD_DESFECHO WHEN 1 THEN '01' WHEN 2 THEN '07' WHEN 3 THEN '03' ELSE '99' END AS "
    "DESFECHO, CASE WHEN TF.FLG_FICHA_ESUS IN ('P', 'A') THEN '11' WHEN TF.FLG_FICHA_ESUS IN ('E', 'C', 'U') THEN "
    "'09' ELSE '99' END AS PROCEDENCIA, CASE WHEN COALESCE(CO.TIPO_CIH, '0') = '0' THEN '07' WHEN CO.TIPO_CIH IN "
    "('1', '2', '4', '5') THEN '03' WHEN CO.TIPO_CIH = '3' THEN '05' WHEN CO.TIPO_CIH IN ('6', '13') THEN '02' WHEN "
    "CO.TIPO_CIH = '9' THEN '04' WHEN CO.TIPO_CIH IN ('8', '10', '11', '12') THEN '08' END AS FINANCIAMENTO " +
    kJuncoesBaseFichaatendimento + "WHERE " + kDaFichaFichaatendimento;

// The patient's identifying columns for the search, validation and number-range texts. It has no
// comma at either end, so the text around it supplies them, and P must be joined.
const std::string kPacienteColunas =
    std::string(kPacienteFichaatendimento) +
    " AS PACIENTE, P.SEXO, P.DATANASCIMENTO, P.CONV_CARTEIRA, P.CONV_CARTEIRA_VALIDADE, P.CPF, P.NCARTAO";

// Unit 0 means each unit: the second half of the OR then holds for all rows. The text ends after a
// parenthesised condition with no ORDER BY, so more conditions can be added with AND. The sector
// is shown just when it belongs to the sheet's own unit, by the join of S. QTD_REQ is counted per
// sheet and is 0 when there are no requests.
const std::string kPesquisaFichaatendimento =
    "SELECT F.CD_UNIDADE, F.NFICHA, F.DATA, F.CD_MOTIVO_FALTA, F.POSCONSULTA, " + kPacienteColunas +
    ", E.ESPECIFICACAO, E.CD_CBO, M.NOME AS MEDICO, C.DE_CARATER_ATEND, CO.NOME AS CONVENIO, CO.TIPO_CIH, R.DE_RISCO, "
    "R.COR_GRID, F.CD_LEITO, L.DE_LEITO, L.CD_QUARTO, Q.DE_QUARTO, Q.CD_SETOR, S.DE_SETOR, MF.DE_MOTIVO_FALTA, "
    "U.NOMEFANTASIA, (SELECT COUNT(*) FROM REQUISICAO WHERE CD_UNIDADE_FA = F.CD_UNIDADE AND NFICHA = F.NFICHA) AS "
    "QTD_REQ FROM FICHAATENDIMENTO F " +
    classe_fichaatendimento::Juncoes({"P", "E", "M", "C", "CO", "R", "L", "Q", "S", "MF", "U"}) +
    "WHERE (F.CD_UNIDADE = :CD_UNIDADE OR 0 = :CD_UNIDADE)";

// Finds the patient's sheets in a unit that are valid on :DATA: those of that very day, or earlier
// ones still under observation. A sheet opened two days before with FLG_OBSERVACAO = 'S' matches
// until DT_ALTA is filled. The OR sits in its own parentheses so the unit and patient tests apply
// to both halves.
const std::string kValida =
    "SELECT F.CD_UNIDADE, F.NFICHA, F.DATA, F.NMATRICULA, F.CD_MEDICO, " + kPacienteColunas +
    ", E.ESPECIFICACAO, E.CD_CBO, M.NOME AS MEDICO, C.DE_CARATER_ATEND, CO.NOME AS CONVENIO, CO.TIPO_CIH "
    "FROM FICHAATENDIMENTO F " +
    classe_fichaatendimento::Juncoes({"P", "E", "M", "C", "CO"}) +
    "WHERE (F.CD_UNIDADE = :CD_UNIDADE) AND (F.NMATRICULA = :NMATRICULA) AND ((F.DATA = :DATA) OR "
    "((F.DATA <= :DATA) AND (F.FLG_OBSERVACAO = 'S') AND (F.DT_ALTA IS NULL)))";

// The diagnosis of the account comes before that of the procedure line. CID is joined by the same
// COALESCE, so code and description agree; the map's join of CID goes through CF and would not. PF
// and CT must therefore be joined first. There is a row per procedure line, and a null
// FLG_EXIGE_GUIA_CONTA is read as 'S'.
const std::string kCih =
    "SELECT F.*, PF.CD_PROCED, CP.NOME AS DE_PROCED, COALESCE(CT.CD_CID1, PF.CD_CID) AS CD_CID, CID.DESCRICAO AS "
    "DE_CID, U.NOMEFANTASIA, U.CGC, U.GESTOR, U.DIR, U.CD_MUNICIPIO, " +
    std::string(kPacienteFichaatendimento) +
    " AS PACIENTE, P.SEXO, P.DATANASCIMENTO, P.ENDERECO, P.NUMERO, P.CD_BAIRRO, B.DESCRICAO AS BAIRRO, P.CEP, P.RG, "
    "P.PAI, P.MAE, P.MICROAREA, P.CPF, P.NCARTAO, P.FAMILIA, P.USOMUN, P.ALERTA, P.CD_MUNICIPIO AS CD_MUNICIPIO_P, "
    "E.ESPECIFICACAO, C.DE_CARATER_ATEND, CO.NOME AS CONVENIO, CO.TIPO_CIH, COALESCE(CO.FLG_EXIGE_GUIA_CONTA,'S') AS "
    "FLG_EXIGE_GUIA_CONTA FROM FICHAATENDIMENTO F " +
    classe_fichaatendimento::Juncoes({"PF", "CP"}) +
    "LEFT JOIN CONTAS CT ON CT.CD_UNIDADE = F.CD_UNIDADE AND CT.NFICHA = F.NFICHA "
    "LEFT JOIN CID ON CID.CD_CID = COALESCE(CT.CD_CID1, PF.CD_CID) " +
    classe_fichaatendimento::Juncoes({"U", "P", "B", "E", "C", "CO"}) + "WHERE " + kDaFichaFichaatendimento;

// BETWEEN includes both ends, so equal numbers select a single sheet, and a first number above the
// second selects none. MUNICIPIO is the patient's town, since it comes from MP and not from the
// unit.
const std::string kIntervalo =
    "SELECT F.CD_UNIDADE, F.NFICHA, F.NMATRICULA, F.DATA, F.HORA, F.IDADE, " + kPacienteColunas +
    ", P.MAE, P.ENDERECO, P.NUMERO, B.DESCRICAO AS BAIRRO, MP.MUNICIPIO, P.ESUS_APELIDO AS NOME_SOCIAL, "
    "E.ESPECIFICACAO, E.CD_CBO, M.NOME AS MEDICO, C.DE_CARATER_ATEND, TA.DE_TIPO_ATEND, CO.NOME AS CONVENIO, "
    "R.DE_RISCO, MF.DE_MOTIVO_FALTA, U.NOMEFANTASIA FROM FICHAATENDIMENTO F " +
    classe_fichaatendimento::Juncoes({"P", "B", "MP", "E", "M", "C", "TA", "CO", "R", "MF", "U"}) +
    "WHERE (F.CD_UNIDADE = :CD_UNIDADE) AND (F.NFICHA BETWEEN :NFICHA1 AND :NFICHA2)";

// Matches the sheet's procedures to PROCEDIMENTO by code alone. A code present in two price tables
// gives two rows, told apart by CD_TABELA, with the insurer's CD_TAB_HOSP beside it. A code that
// is in none gives no row.
const std::string kContaTabela =
    "SELECT F.DATA, F.HORA, I.*, F.CD_CONVENIO, F.CD_MEDICO, CO.CD_TAB_HOSP, PR.CD_TABELA, PR.ID_PROCED "
    "FROM FICHAATENDIMENTO F INNER JOIN PROCEDFICHA I ON I.CD_UNIDADE = F.CD_UNIDADE AND I.NFICHA = F.NFICHA "
    "LEFT JOIN CONVENIOS CO ON CO.CD_CONVENIO = F.CD_CONVENIO INNER JOIN PROCEDIMENTO PR ON PR.CD_PROCED = "
    "I.CD_PROCED WHERE F.CD_UNIDADE = :CD_UNIDADE AND F.NFICHA = :NFICHA";

// Reaches the price tables through the mapping PROCED_AMB, so a procedure without a mapping gives
// no row. The columns ending in 1 and 3 come from the TUSS code, those ending in 2 from the mapped
// ID_PROCED. The test for 'CBHPM' stands in the ON clause: in the WHERE it would drop lines that
// have no such entry, which here keep nulls.
const std::string kContaMapa =
    "SELECT F.DATA, F.HORA, I.*, F.CD_CONVENIO, F.CD_MEDICO, PA.ID_PROCED, CO.CD_TAB_HOSP, "
    "P1.CD_TABELA AS CD_TABELA_1, P1.ID_PROCED AS ID_PROCED_1, P2.CD_TABELA AS CD_TABELA_2, PA.ID_PROCED AS "
    "ID_PROCED_2, P3.CD_TABELA AS CD_TABELA_3, P3.ID_PROCED AS ID_PROCED_3, P3.CD_PROCED AS CD_PROCED_3 "
    "FROM FICHAATENDIMENTO F INNER JOIN PROCEDFICHA I ON I.CD_UNIDADE = F.CD_UNIDADE AND I.NFICHA = F.NFICHA "
    "INNER JOIN PROCED_AMB PA ON PA.COD_AMB_CADPROCED = I.CD_PROCED "
    "LEFT JOIN CONVENIOS CO ON CO.CD_CONVENIO = F.CD_CONVENIO "
    "LEFT JOIN PROCEDIMENTO P1 ON P1.CD_PROCED = PA.COD_AMB_TUSS "
    "INNER JOIN PROCEDIMENTO P2 ON P2.ID_PROCED = PA.ID_PROCED "
    "LEFT JOIN PROCEDIMENTO P3 ON P3.CD_PROCED = PA.COD_AMB_TUSS AND P3.CD_TABELA = 'CBHPM' "
    "WHERE F.CD_UNIDADE = :CD_UNIDADE AND F.NFICHA = :NFICHA";

// The inner joins keep just sheets with a prescription that has at least one item. They also
// repeat the sheet per item, so DISTINCT is needed: one prescription with three items still gives
// one row.
const std::string kReceitas =
    "SELECT DISTINCT FA.CD_UNIDADE, FA.NFICHA, FA.DATA, FA.HORA FROM FICHAATENDIMENTO FA "
    "INNER JOIN RECEITA R ON R.CD_UNIDADE = FA.CD_UNIDADE AND R.NFICHA = FA.NFICHA "
    "INNER JOIN RECEITA_ITEM RI ON RI.CD_UNIDADE = R.CD_UNIDADE AND RI.ANO_RECEITA = R.ANO_RECEITA AND "
    "RI.CD_RECEITA = R.CD_RECEITA WHERE FA.NMATRICULA = :NMATRICULA ORDER BY FA.DATA DESC, FA.NFICHA DESC";

// Gives the fixed absence reasons of the booking branches one length, 60, the width that Listar
// and Pedidos use for a null reason.
std::string Texto(const char* texto) { return LiteralVarchar(texto, 60); }

// Absences: sheets with a reason and consultations booked but not attended.
const std::string kFaltas =
    "SELECT CAST('FA' AS VARCHAR(5)) AS TIPO, F.CD_UNIDADE, F.NFICHA, F.DATA, F.CD_ESPEC, E.ESPECIFICACAO AS "
    "ESPECIALIDADE, F.CD_MEDICO, M.NOME AS MEDICO, U.NOMEFANTASIA AS UNIDADE, F.CD_ENCAM, MF.DE_MOTIVO_FALTA AS "
    "MOTIVO_FALTA FROM FICHAATENDIMENTO F INNER JOIN " +
    kJuncaoFichaatendimento.at("MF") + " " + classe_fichaatendimento::Juncoes({"E", "M", "U"}) + "WHERE " +
    kDoPacienteFichaatendimento +
    " UNION SELECT CAST('AG' AS VARCHAR(5)), A.CD_UNIDADE, A.CD_AGENDA, A.DATARETORNO, A.CD_ESPEC, E.ESPECIFICACAO, "
    "A.CD_MEDICO, M.NOME, U.NOMEFANTASIA, CAST(NULL AS INTEGER), " +
    Texto("NÃO INFORMADO") +
    " FROM AGENDA A LEFT JOIN ESPECIALIDADES E ON E.CD_ESPEC = A.CD_ESPEC LEFT JOIN CADMEDICO M ON M.CD_MEDICO = "
    "A.CD_MEDICO LEFT JOIN CADUNI U ON U.CD_UNIDADE = A.CD_UNIDADE WHERE A.NMATRICULA = :NMATRICULA AND "
    "A.FLG_REALIZOU = 'N' ORDER BY 4 DESC";

// Absences with the sheet's conduct; a booking's sheet join (unit 0, sheet 0) matches no sheet.
const std::string kFaltasConduta =
    "SELECT CAST('FA' AS VARCHAR(5)) AS TIPO, F.CD_UNIDADE, F.NFICHA, F.DATA, E.ESPECIFICACAO AS ESPECIALIDADE, "
    "M.NOME AS MEDICO, U.NOMEFANTASIA AS UNIDADE, CO.NOME AS CONVENIO, MF.DE_MOTIVO_FALTA, F.CONDUTA "
    "FROM FICHAATENDIMENTO F " +
    classe_fichaatendimento::Juncoes({"E", "M", "U", "CO", "MF"}) + "WHERE " + E({kDoPacienteFichaatendimento, kAusente}) +
    " UNION ALL SELECT CAST('AC' AS VARCHAR(5)), A.CD_UNIDADE, A.CD_AGENDA, A.DATARETORNO, E.ESPECIFICACAO, M.NOME, "
    "U.NOMEFANTASIA, CAST(NULL AS VARCHAR(30)), " +
    Texto("NÃO COMPARECEU PARA CONSULTA AGENDADA") +
    ", F.CONDUTA FROM AGENDA A LEFT JOIN FICHAATENDIMENTO F ON F.CD_UNIDADE = 0 AND F.NFICHA = 0 "
    "LEFT JOIN ESPECIALIDADES E ON E.CD_ESPEC = A.CD_ESPEC LEFT JOIN CADMEDICO M ON M.CD_MEDICO = A.CD_MEDICO "
    "LEFT JOIN CADUNI U ON U.CD_UNIDADE = A.CD_UNIDADE WHERE A.NMATRICULA = :NMATRICULA AND A.FLG_REALIZOU = 'N'"
    " UNION ALL SELECT CAST('AS' AS VARCHAR(5)), A.CD_UNIDADE, A.CD_AGENDA, A.DATAEXAME, SV.DE_SERVICO, M.NOME, "
    "U.NOMEFANTASIA, CAST(NULL AS VARCHAR(30)), " +
    Texto("NÃO COMPARECEU PARA SERVICO AGENDADO") +
    ", F.CONDUTA FROM AGENDASERV A LEFT JOIN FICHAATENDIMENTO F ON F.CD_UNIDADE = 0 AND F.NFICHA = 0 "
    "LEFT JOIN CADSERVICO SV ON SV.CD_SERVICO = A.CD_SERVICO LEFT JOIN CADMEDICO M ON M.CD_MEDICO = A.CD_MEDICO "
    "LEFT JOIN CADUNI U ON U.CD_UNIDADE = A.CD_UNIDADE WHERE A.NMATRICULA = :NMATRICULA AND A.FLG_REALIZOU = 'N' "
    "ORDER BY 4 DESC";

// The limit applies after the sort. Absences are not filtered out, so the latest sheet may be one
// with a reason for absence; the LEFT JOINs keep it even when its professional or specialty is
// unknown.
const std::string kUltimaFichaatendimento = "SELECT FIRST(1) F.*, U.NOMEFANTASIA, M.NOME AS MEDICO, " +
                                            std::string(kPacienteFichaatendimento) +
                                            " AS PACIENTE, E.ESPECIFICACAO AS ESPECIALIDADE FROM FICHAATENDIMENTO F " +
                                            classe_fichaatendimento::Juncoes({"U", "M", "P", "E"}) +
                                            "WHERE (F.NMATRICULA = :NMATRICULA) ORDER BY F.DATA DESC, F.NFICHA DESC";

// DATA and HORA are selected before F.*, which contains them again, so that they have the known
// positions 4 and 5 for the sort. The row limit comes from the parameter :PRIMEIRAS.
const std::string kPrimeiras =
    "SELECT FIRST :PRIMEIRAS CAST('FA' AS VARCHAR(5)) AS TIPO, F.CD_UNIDADE, F.NFICHA, F.DATA, F.HORA, F.*, "
    "E.ESPECIFICACAO AS ESPECIALIDADE, M.NOME AS MEDICO, M.CNS AS CNS_MEDICO, M.CPF AS CPF_MEDICO, M.NUMEROCR AS "
    "CR_MEDICO, M.TIPCODIGO, U.NOMEFANTASIA AS UNIDADE, CO.NOME AS CONVENIO, MF.DE_MOTIVO_FALTA AS MOTIVO_FALTA, "
    "C.DE_CARATER_ATEND, CAST(0 AS INTEGER) AS PDF FROM FICHAATENDIMENTO F " +
    classe_fichaatendimento::Juncoes({"E", "M", "U", "CO", "MF", "C"}) + "WHERE " + kConsultasDoPaciente +
    " ORDER BY 4 DESC, 5 DESC";

namespace classe_fichaatendimento {
// The numbers are the indices by which callers ask for a text, so they must stay as they are;
// their order in the list has no effect. Index 6 is just a WHERE clause and begins with a blank.
// If an index were entered twice, std::map would keep the first and ignore the second without
// notice.
std::map<int, std::string> Textos() {
  // Fits lists whose DATA is the fourth column. The lists with POSCONSULTA sort by 5 or by F.DATA.
  const std::string ordem4 = " ORDER BY 4 DESC";
  const std::string permissao = Permissao("F.CD_ESPEC");
  // For the texts where '000' must not open everything: 25, 33 and 35.
  const std::string estrita = Estrita("F.CD_ESPEC");
  // Shared by indices 9, 38 and 39. It reads F alone, so it works with either join of E; index 38
  // narrows it further to triage sheets.
  const std::string historico = E({kDoPacienteFichaatendimento, kAtendida, kPresente, permissao});
  // Fills the FC.CACHE and PDF columns for the order and production branches of index 14; the
  // types and order follow the cache flag of Listar.
  const std::string cache_nulo = ", CAST(NULL AS BLOB SUB_TYPE TEXT), CAST(0 AS INTEGER)";
  return {
      {0, kBaseFichaatendimento},
      {1, kBaseFichaatendimento + "WHERE (F.CD_UNIDADE = -1) AND (F.NFICHA = -1)"},
      {2, kBaseFichaatendimento + "WHERE " + kDaFichaFichaatendimento},
      {3, kBaseFichaatendimento + "WHERE (F.NMATRICULA = :NMATRICULA) ORDER BY F.DATA DESC, F.NFICHA DESC "},
      {11, kBaseFichaatendimento +
               " WHERE (F.FLG_HIPERDIA = 'S') AND (F.NMATRICULA = :NMATRICULA) ORDER BY F.DATA DESC, "
               "F.NFICHA DESC "},
      {6,
       " WHERE (F.CD_UNIDADE = :UNIDADE) AND (F.DATA = :DATA) AND (F.CD_MEDICO = :CD_MEDICO OR :TODOS = 'T') AND "
       "(F.HORA BETWEEN :HORAINI AND :HORAFIM) ORDER BY F.NFICHA"},
      {7, "SELECT MAX(NFICHA) FROM FICHAATENDIMENTO WHERE (CD_UNIDADE= :CD_UNIDADE) "},
      // The latest sheet: of two on one day, the higher number.
      {12, kUltimaFichaatendimento},
      {16,
       "SELECT FIRST 1 * FROM FICHAATENDIMENTO WHERE (FLG_TRIAGEM = 'S') AND (NMATRICULA = :NMATRICULA) AND "
       "(DATA <= :DATA) AND (NFICHA <> :NFICHA) ORDER BY DATA DESC, HORA DESC "},
      {36,
       "SELECT FIRST(10) F.CD_UNIDADE, F.NFICHA, F.DATA, F.HORA FROM FICHAATENDIMENTO F WHERE "
       "(F.NMATRICULA = :NMATRICULA) ORDER BY F.DATA DESC, F.NFICHA DESC "},
      {37, "SELECT NFICHA FROM FICHAATENDIMENTO WHERE CD_UNIDADE = :CD_UNIDADE AND NFICHA_ANTERIOR = :NFICHA "},
      {42,
       "SELECT FIRST 1 F.NFICHA  FROM FICHAATENDIMENTO F  WHERE (F.CD_UNIDADE = :CD_UNIDADE) AND "
       "(F.DATA = :DATA) AND (F.HORA = :HORA) AND (F.CD_MEDICO = :CD_MEDICO) "},
      {8, kPesquisaFichaatendimento},
      {18, Impressa(Nenhum, kDaFichaFichaatendimento)},
      {102, Impressa(F102, "(F.NMATRICULA = :NMATRICULA) AND (F.DATA < :DATA) ORDER BY F.DATA DESC")},
      {26, Impressa(F26,
                    "(F.CD_UNIDADE = :CD_UNIDADE) AND (F.NMATRICULA = :NMATRICULA) AND "
                    "(F.DATA BETWEEN :DATA1 AND :DATA2)")},
      {20, kCih},
      {21, kValida},
      {29, classe_fichaatendimento::Colunas({true, true, true, true, true, true}) + ", PF.CD_PROCED, CP.NOME AS DE_PROCED " +
               kJuncoesBaseFichaatendimento + classe_fichaatendimento::Juncoes({"PF", "CP"}) +
               "WHERE (F.NMATRICULA = :NMATRICULA) ORDER BY F.DATA DESC, F.NFICHA DESC"},
      {41, Listar({.cache = true, .filtro = kDaFichaFichaatendimento})},
      {45, HistoricoApac()},
      {46, kRaas},
      {48, kIntervalo},
      {30, kContaTabela},
      {51, kContaMapa},
      {13, kReceitas},
      {14, Listar({.posconsulta = true,
                   .cache = true,
                   .motivo_nulo = true,
                   .abertas = true,
                   .filtro = E({kDoPacienteFichaatendimento, kPresente})}) +
               Pedidos(true, cache_nulo, false) + " ORDER BY 5 DESC"},
      {27, Listar({.posconsulta = true, .filtro = kDoPacienteFichaatendimento}) + Pedidos(true, "", false) +
               " ORDER BY 5 DESC"},
      {47, Listar({.posconsulta = true,
                   .cache = true,
                   .motivo_nulo = true,
                   .abertas = true,
                   .filtro = E({kDoPacienteFichaatendimento, kPresente}),
                   .ordem = " ORDER BY F.DATA DESC"})},
      {22, Listar({.soap = true, .filtro = E({kDoPacienteFichaatendimento, kPresente, permissao})}) +
               Pedidos(false, kSemSoap, true) + ordem4},
      {15, Procedimentos(false)},
      {23, Procedimentos(true)},
      {17, kFaltas},
      {32, kFaltasConduta},
      {33, Listar({.conduta = true, .filtro = E({kDoPacienteFichaatendimento, kAusente, estrita}), .ordem = ordem4})},
      {9, Listar({.primeiras = "FIRST 20 ",
                  .cache = true,
                  .triagem = true,
                  .abertas = true,
                  .filtro = historico,
                  .ordem = ordem4})},
      {38, Listar({.primeiras = "FIRST 20 ",
                   .cache = true,
                   .triagem = true,
                   .abertas = true,
                   .filtro = historico + " AND (F.FLG_TRIAGEM = 'S')",
                   .ordem = ordem4})},
      {39, Listar({.abertas = true, .filtro = historico, .ordem = ordem4})},
      {40, Listar({.cache = true,
                   .filtro = E({kDoPacienteFichaatendimento, "((F.POSCONSULTA = 'S') OR (F.FLG_ESUS = 'S'))", kPresente,
                                permissao}),
                   .ordem = ordem4})},
      {28, Listar({.primeiras = "FIRST :PRIMEIRAS ", .cache = true, .filtro = kConsultasDoPaciente, .ordem = ordem4})},
      {19, ComTriagem(false, "")},
      {25, ComTriagem(true, " AND " + kMedidas + " AND " + estrita)},
      {31, "SELECT FIRST 1 F.CD_UNIDADE, F.NFICHA, F.DATA, " + kSoap +
               ", F.PER_ENCEFALICO, F.PESO, F.ESTATURA, F.GLICEMIA_CAPILAR, F.GLICEMIA_TIPO FROM FICHAATENDIMENTO F "
               "WHERE (F.FLG_CONSULTORIO = 'S') AND (F.NMATRICULA = :NMATRICULA) AND (F.CD_MEDICO = :CD_MEDICO) AND "
               "(F.CD_ESPEC = :CD_ESPEC) AND (F.NFICHA <> :NFICHA) ORDER BY F.DATA DESC, F.HORA DESC"},
      {35, "SELECT FIRST 1 F.CD_UNIDADE, F.NFICHA, F.DATA, " + kSoap + " FROM FICHAATENDIMENTO F WHERE " +
               E({"(F.POSCONSULTA = 'S')", kOutra, estrita}) + " ORDER BY F.DATA DESC, F.HORA DESC"},
      {4, Anteriores(kOutra)},
      {24, Anteriores(kOutra + " AND (F.CD_ESPEC = :CD_ESPEC)")},
      {34, Anteriores(kOutra + " AND (F.CD_MEDICO = :CD_MEDICO)")},
      {44, Anteriores(kOutra + " AND (F.CD_ESPEC = :CD_ESPEC) AND (F.CD_MEDICO = :CD_MEDICO)")},
      {10, Anteriores("(F.CD_UNIDADE = -1)")},
      {49, Sinais("FIRST 10 ", 10, kConsultasDoPaciente, " ORDER BY 4 DESC, 5 DESC")},
      {105, Sinais("FIRST 10 ", 3, kConsultasDoPaciente, " ORDER BY 4 DESC, 5 DESC")},
      {50, Sinais("", 10, kConsultasDoPaciente, " ORDER BY 4 DESC, 5 DESC")},
      {103, Sinais("", 10, kConsultasDoPaciente, " ORDER BY 4 DESC, 5 DESC")},
      {104, Sinais("", 10, "(F.NFICHA = :NFICHA) AND (F.CD_UNIDADE = :CD_UNIDADE)", "")},
      {101, kPrimeiras},
  };
}
}  // namespace classe_fichaatendimento

namespace classe_fichaatendimento {
// Lists the names from the column table whatever the variant, including those some texts leave
// out. Columns that other texts add on their own, such as DE_PROCED, are not in it.
std::vector<std::string> NaoGravados() {
  std::vector<std::string> nomes;
  for (const JuntadaFichaatendimento& j : kJuntadasFichaatendimento) nomes.push_back(j.nome);
  return nomes;
}
}  // namespace classe_fichaatendimento

// One mask for the date fields and one for the time fields, so that fields of a kind are entered
// in the same form.
const char* const kDataFichaatendimento = "!99/99/9999;1;_";
const char* const kHoraFichaatendimento = "!99:99;1;_";

namespace classe_fichaatendimento {
std::vector<CampoPropriedade> Campos() {
  // Starts with the fields whose values differ from one another; the loops below add groups that
  // share a pattern. Values left off at the end of an entry take the defaults of CampoPropriedade.
  // The second name can differ from the column, as with FLG_TRIAGEM and TRIAGEM.
  std::vector<CampoPropriedade> c = {
      {"CD_UNIDADE", "CD_UNIDADE", 0, "", true},
      {"NFICHA", "NFICHA", 0, "", true},
      {"NMATRICULA", "NMATRICULA", 0, "", true},
      {"DATA", "DATA", 0, kDataFichaatendimento},
      {"HORA", "HORA", 0, kHoraFichaatendimento, true},
      {"CD_TIPOFICHA", "CD_TIPOFICHA", 3, "", true},
      {"CD_ESPEC", "CD_ESPEC", 3, "", true},
      {"CD_MEDICO", "CD_MEDICO", 7, "", true},
      {"CD_TIPO_ATEND", "CD_TIPO_ATEND", 3},
      {"FLG_TRIAGEM", "TRIAGEM", 1},
      {"CD_CARATER_ATEND", "CD_CARATER_ATEND", 2},
      {"APAC_DT_INICIO_VALIDADE", "DATA", 0, kDataFichaatendimento},
      {"HR_ALTA", "HR_ALTA", 0, kHoraFichaatendimento},
  };
  // The one-letter flags get the size 1 and use the column name for both names.
  for (const char* n : {"POSCONSULTA", "IMPRESSA", "FLG_CONSULTORIO", "FLG_RAAS"}) c.push_back({n, n, 1});
  for (const char* n : {"CD_ENCAM", "DESCEXCLI", "PESO", "ESTATURA", "PRESSAO1", "PRESSAO2", "TEMPERATURA", "RECEITA",
                        "IDADE"})
    c.push_back({n, n});
  // The empty size 0 has to be written out here to reach the mask, which comes after it.
  for (const char* n : {"DT_ALTA", "DT_ADMISSAO_RAAS", "DT_CONCLUSAO_RAAS", "DT_ULTIMA_MENSTRUACAO", "DT_PREV_PARTO"})
    c.push_back({n, n, 0, kDataFichaatendimento});
  return c;
}
}  // namespace classe_fichaatendimento

}  // namespace

// The builders run at each construction and read the constants above, so an object must not be
// created before these are initialised, for instance by a global object in another source file.
// The two keys are the same pair that kDaFichaFichaatendimento filters by; a change of key has to
// be made in both.
TFichaatendimento::TFichaatendimento()
    : TEntidade({
          .tabela = "FICHAATENDIMENTO",
          .chaves = {"CD_UNIDADE", "NFICHA"},
          .nao_gravados = classe_fichaatendimento::NaoGravados(),
          .campos = classe_fichaatendimento::Campos(),
          .sql = classe_fichaatendimento::Textos(),
      }) {}

}  // namespace orv

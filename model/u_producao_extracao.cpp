/*
 * Builds the SQL that extracts production for the BPA bulletins, the RAAS and the CIHA, along with
 * the checks and lists that go with them. Nothing is run here: each public function returns a text
 * whose named parameters the caller has to bind. A small table per source supplies joins and
 * aliases, and shared fragments are appended in the order select list, joins, WHERE, further ANDs,
 * GROUP BY. The fragments name aliases such as F, U, E, CP and CO literally, so renaming one in a
 * join breaks the conditions that read it.
 */
#include "model/u_producao_extracao.h"

#include <vector>

#include "model/u_classe_base.h"
#include "model/u_tipo_bpa.h"

namespace orv::extracao {
namespace {

// Where one source keeps each value: `linha` is the procedure row, `cab` the row holding date,
// specialty, professional, patient and unit (the entry is both).
struct Origem {
  // The SQL fragments in this struct end in a blank or are empty, because they are concatenated
  // without a separator.
  const char* de;        // the procedure row joined to its header
  const char* linha;
  const char* cab;
  const char* convenio;  // the insurer: the header's, or for an entry its sheet's
  // Age for the individual lines and the production check.
  const char* idade;
  const char* idade_c;   // age of the consolidated bulletin
  const char* qtd_c;     // quantity of the consolidated bulletin
  const char* qtd_conf;  // quantity of the production check
  // The sheet type's join and what the bulletins leave out: sheets whose type is not sent to the
  // BPA, absences, and entries on a sheet of such a type.
  const char* tipo;
  // Starts with AND, so it has to follow a WHERE, and it reads TF, which Base joins through
  // `tipo`.
  const char* envia;
};

// The tables are initialised by position, so their values must keep the order of the struct's
// members. They are function-local statics, which keeps the returned reference valid for the rest
// of the run.
const Origem& DaFonte(Fonte fonte) {
  // PROCEDFICHA lines are counted, not summed: each line is one act, for the bulletin and for the
  // check alike.
  static const Origem ficha{
      "FROM PROCEDFICHA PFI INNER JOIN FICHAATENDIMENTO F ON F.CD_UNIDADE = PFI.CD_UNIDADE AND F.NFICHA = PFI.NFICHA ",
      "PFI",
      "F",
      "LEFT JOIN CONVENIOS CO ON CO.CD_CONVENIO = F.CD_CONVENIO ",
      "F.IDADE",
      "F.IDADE",
      "COUNT(*)",
      "COUNT(*)",
      "LEFT JOIN TIPOFICHA TF ON TF.CD_TIPOFICHA = F.CD_TIPOFICHA ",
      "AND COALESCE(TF.FLG_ENVIAR_BPA, 'S') <> 'N' AND F.CD_MOTIVO_FALTA IS NULL "};
  // The bulletin sums quantities, taking a null as 1, while the check counts lines: two lines with
  // quantities 3 and null give 4 in the bulletin and 2 in the check.
  static const Origem sadt{
      "FROM PROCEDSADT PS INNER JOIN SADT S ON S.CD_UNIDADE = PS.CD_UNIDADE AND S.NFICHA = PS.NFICHA ",
      "PS",
      "S",
      "LEFT JOIN CONVENIOS CO ON CO.CD_CONVENIO = S.CD_CONVENIO ",
      "S.IDADE",
      "S.IDADE",
      "SUM(COALESCE(PS.QTD,1))",
      "COUNT(*)",
      "",
      ""};
  // An entry takes the insurer of the sheet it names; without a sheet it has none.
  static const Origem producao{
      "FROM PRODUCAO PD LEFT JOIN FICHAATENDIMENTO F ON F.CD_UNIDADE = PD.CD_UNIDADE AND F.NFICHA = PD.NFICHA ",
      "PD",
      "PD",
      "LEFT JOIN CONVENIOS CO ON CO.CD_CONVENIO = F.CD_CONVENIO ",
      "PD.IDADE",
      "COALESCE(PD.IDADE, F.IDADE)",
      "SUM(COALESCE(PD.QTD,1))",
      "SUM(PD.QTD)",
      "LEFT JOIN TIPOFICHA TF ON TF.CD_TIPOFICHA = F.CD_TIPOFICHA ",
      "AND COALESCE(TF.FLG_ENVIAR_BPA, 'S') <> 'N' "};
  switch (fonte) {
    case Fonte::Ficha: return ficha;
    case Fonte::Sadt: return sadt;
    case Fonte::Producao: break;
  }
  // Producao leaves the switch by break so that the function ends in a return on each path. Its
  // left join keeps entries without a sheet: TF is then null, COALESCE turns the flag into 'S',
  // and the entry still passes `envia`.
  return producao;
}

std::string Col(const char* alias, const char* coluna) { return std::string(alias) + "." + coluna; }

// " GROUP BY 1,2,...,n".
std::string Agrupa(int n) {
  // Position 1 is written before the loop, so Agrupa(3) gives " GROUP BY 1,2,3". The positions
  // refer to the select list, so n must reach the last plain column ahead of the aggregate;
  // whoever adds a column has to raise the number in the call.
  std::string s = " GROUP BY 1";
  for (int i = 2; i <= n; ++i) s += "," + std::to_string(i);
  return s;
}

// The code a row is billed under: a local code names its national one in CD_BPA.
std::string Faturado(const Origem& o) { return std::string("COALESCE(CP.CD_BPA, ") + o.linha + ".CD_PROCED)"; }

// Tests on the billed code and the unit U. EXISTS keeps a code with several matching rows to one line.
std::string Registro(const std::string& codigo, const char* registros) {
  // `codigo` must carry its table alias: inside the subquery a bare CD_PROCED would mean PR's own
  // column and the comparison would hold for any row. `registros` goes into the IN list as it is,
  // so it has to be quoted literals parted by commas, such as "'AA', 'CC'".
  return "EXISTS (SELECT 1 FROM PR WHERE PR.CD_PROCED = " + codigo + " AND PR.CD_REGISTRO IN (" + registros + "))";
}
// Reads the unit as U, so the query must have joined CADUNI under that alias. A null flag does not
// satisfy the test, so such a unit is not a priority one.
const std::string kPrioritaria = "U.FLG_PRIORIDADE_BPI = 'S'";
const char* const kDecididosProducaoExtracao = "'BB', 'CC', 'DD'";

// True when the unit has the priority flag and the code has one of the registers BB, CC or DD.
// BpaIndividual uses it to decide which age an entry shows.
std::string CasoPrioritario(const std::string& x) {
  return kPrioritaria + " AND " + Registro(x, kDecididosProducaoExtracao);
}

// A sheet line the psychosocial record bills (a RAAS sheet, its own code of register 'AA' or 'CC'):
// the bulletins leave it to the RAAS, so one act reaches one bulletin. `linha` is the line's alias.
std::string DaRaas(const char* linha) {
  // The COALESCE matters because callers negate this test. With a bare null flag on a code of
  // register 'AA', the condition would be unknown, NOT would leave it unknown, and the line would
  // vanish from the bulletin; as 'N' it is plainly false and the line stays. The line's own code
  // is tested, not the CD_BPA it may be billed under.
  return std::string("COALESCE(F.FLG_RAAS, 'N') = 'S' AND ") +
         Registro(Col(linha, "CD_PROCED"), "'AA', 'CC'");
}

// The bulletin a row reaches is its BPA kind, the one the production list shows: at most one.
tipo_bpa::Origem OrigemDe(Fonte fonte) {
  switch (fonte) {
    case Fonte::Ficha: return tipo_bpa::Origem::FA;
    case Fonte::Sadt: return tipo_bpa::Origem::SADT;
    case Fonte::Producao: break;
  }
  return tipo_bpa::Origem::PROD;
}
std::string DoTipo(Fonte fonte, const std::string& x, const char* tipo) {
  // An equality test, so a row whose kind comes out null matches neither 'C' nor 'I' and reaches
  // no bulletin when the rules are on.
  return tipo_bpa::CasoTipo(x, "U.CD_UNIDADE", OrigemDe(fonte)) + " = '" + tipo + "' ";
}

// The row of the unit in the period, with unit, specialty and launched procedure.
namespace producao_extracao {
std::string Periodo(const Origem& o) {
  // Writes the WHERE of the text, so joins must come before it and later conditions must start
  // with AND. BETWEEN includes both :DATA1 and :DATA2.
  return std::string("WHERE ") + o.cab + ".CD_UNIDADE = :CD_UNIDADE AND " + o.cab + ".DATA BETWEEN :DATA1 AND :DATA2 ";
}
}  // namespace producao_extracao
namespace producao_extracao {
// `juncao_cadproced` is the join keyword itself. With "INNER JOIN" a launched code that CADPROCED
// lacks drops out; with "LEFT JOIN" it stays and is billed under its own code, since CP.CD_BPA is
// then null. Unit and specialty are inner joins in both cases, so a row without a known specialty
// is left out.
std::string Base(const Origem& o, const char* juncao_cadproced) {
  return std::string(o.de) + "INNER JOIN CADUNI U ON U.CD_UNIDADE = " + o.cab +
         ".CD_UNIDADE INNER JOIN ESPECIALIDADES E ON E.CD_ESPEC = " + o.cab + ".CD_ESPEC " + juncao_cadproced +
         " CADPROCED CP ON CP.CD_PROCED = " + o.linha + ".CD_PROCED " + o.convenio + o.tipo;
}
}  // namespace producao_extracao
// A row without an insurer, or whose insurer has a null type, counts as type '0' and passes; types
// other than '0' are left out. Needs CO and E to be joined.
const char* const kSus = "AND COALESCE(CO.TIPO_CIH, '0') = '0' AND E.CD_CBO IS NOT NULL ";

// Patient, professional, lotation, street and neighbourhood of the individual lines and the RAAS.
std::string Pessoas(const char* cab) {
  // These are left joins, so a missing patient, lotation or address does not remove the production
  // line. The lotation is matched on unit, professional and specialty together. L means the street
  // here, whereas in the production list L is the procedure row, so the two sets of joins cannot
  // share one query.
  return std::string("LEFT JOIN CADSOCIAL P ON P.NMATRICULA = ") + cab + ".NMATRICULA " +
         "LEFT JOIN UNIDADE_PROF_ESPEC UPE ON UPE.CD_UNIDADE = " + cab + ".CD_UNIDADE AND UPE.CD_MEDICO = " + cab +
         ".CD_MEDICO AND UPE.CD_ESPEC = " + cab + ".CD_ESPEC " +
         "LEFT JOIN RUAS L ON L.CD_LOGRADOURO = P.CD_LOGRADOURO LEFT JOIN REGIAO B ON B.CD_BAIRRO = P.CD_BAIRRO ";
}
// Ends in a comma, so another column must follow. L, P and B come from Pessoas, but M is not among
// its joins and the caller has to add CADMEDICO itself. A patient without a known street gets type
// 81.
const char* const kEndereco =
    "COALESCE(L.CD_TIPOLOGR, 81) AS CD_TIPOLOGR, P.ENDERECO, P.NUMERO, P.COMPLEMENTO, P.CEP, B.DESCRICAO AS BAIRRO, "
    "P.FONE, P.EMAIL, M.NOME AS MEDICO, ";

// A computed letter typed VARCHAR: a CASE of the bare literals 'A' and '' is CHAR(1), its empty
// branch a blank.
std::string Letra(const std::string& condicao, const char* letra, const char* nome) {
  // A null condition takes the ELSE branch just like a false one, so a patient who was not found
  // gets no letter.
  return "CASE WHEN " + condicao + " THEN " + LiteralVarchar(letra, 1) + " ELSE " + LiteralVarchar("", 1) +
         " END AS " + nome;
}

// Source date as "YYYYMM".
std::string AnoMes(const std::string& data) {
  // The month is padded to two digits: March 2024 becomes '2024' followed by '03', hence "202403";
  // without the padding it would be "20243" and would not sort among the other months.
  return std::string("CAST(EXTRACT(YEAR FROM ") + data + ") AS VARCHAR(4)) || LPAD(CAST(EXTRACT(MONTH FROM " + data +
         ") AS VARCHAR(2)), 2, '0')";
}
// Reads the insurer as C, the alias of the CIHA queries; the BPA ones call it CO. Only insurers of
// type '1' show their register number.
const char* const kRegistroAns = "CASE WHEN C.TIPO_CIH = '1' THEN C.REGISTRO_ANS ELSE NULL END AS REGISTRO_ANS";
std::string RegistroCih(const char* linha, const char* registro) {
  // Tests the launched code in PR_CIH, again with EXISTS so that repeated rows do not multiply the
  // line. The consolidated texts and counts ask for register '01', the detail for '02'.
  return std::string("EXISTS (SELECT 1 FROM PR_CIH R WHERE R.CD_PROCED = ") + linha + ".CD_PROCED AND R.CD_REGISTRO = '" +
         registro + "')";
}

}  // namespace

namespace {

// The lines of the BPA check, after its select list.
std::string ConferidasBpa(const Origem& o) {
  // Starts at FROM, so a select list must come before it. The launched code is tested here, not
  // its CD_BPA, and neither insurer, sheet type nor RAAS is looked at; the check can therefore
  // count lines that the bulletins leave out.
  return std::string(o.de) + "INNER JOIN ESPECIALIDADES E ON E.CD_ESPEC = " + o.cab +
         ".CD_ESPEC INNER JOIN CADPROCED CP ON CP.CD_PROCED = " + o.linha + ".CD_PROCED " + producao_extracao::Periodo(o) +
         "AND " + Registro(Col(o.linha, "CD_PROCED"), "'01', '02', '03', 'BB', 'CC', 'DD'");
}

}  // namespace

// Gives one row per launched code, CBO and age, with the quantity in the source's own measure: two
// SADT lines of 5 in the same group show 2, because that source's check counts lines.
std::string ConferenciaBpa(Fonte fonte) {
  const Origem& o = DaFonte(fonte);
  return std::string("SELECT ") + o.linha + ".CD_PROCED, E.CD_CBO, " + o.idade + " AS IDADE, " + o.qtd_conf +
         " AS QTD " + ConferidasBpa(o) + Agrupa(3);
}

// Reads the same lines as the check but stops at the first. There is no ordering, so which code
// comes back is arbitrary; what counts is whether there is a row at all.
std::string BpaExistencia(Fonte fonte) {
  const Origem& o = DaFonte(fonte);
  return std::string("SELECT FIRST 1 ") + o.linha + ".CD_PROCED " + ConferidasBpa(o);
}

// Sums by billed code, age-check flag, CBO and age, so a local code and its national one fall
// together when the other three agree. CP2 is the CADPROCED row of the national code and its
// VALIDA_IDADE goes first; when the launched code has no CD_BPA, CP2 finds nothing and CP's flag
// is used. With Regras::Com only lines of kind 'C' remain; otherwise the kind is not tested. The
// RAAS exclusion is added for sheets alone.
std::string BpaConsolidado(Fonte fonte, Regras regras) {
  const Origem& o = DaFonte(fonte);
  const std::string x = Faturado(o);
  return "SELECT " + x + " AS CD_PROCED, COALESCE(CP2.VALIDA_IDADE, CP.VALIDA_IDADE) AS VALIDA_IDADE, E.CD_CBO, " +
         o.idade_c + " AS IDADE, " + o.qtd_c + " AS QTD " + producao_extracao::Base(o, "INNER JOIN") +
         "LEFT JOIN CADPROCED CP2 ON CP2.CD_PROCED = CP.CD_BPA " + producao_extracao::Periodo(o) + kSus + o.envia +
         (fonte == Fonte::Ficha ? "AND NOT (" + DaRaas(o.linha) + ") " : std::string()) +
         (regras == Regras::Com ? "AND " + DoTipo(fonte, x, "C") : std::string()) + Agrupa(4);
}

// Builds the patient-by-patient lines. SADT and production rows come out one by one with their own
// quantity, whereas sheet lines are grouped and counted. The professional must exist and have a
// filled CNS, which the consolidated text does not require.
std::string BpaIndividual(Fonte fonte, Regras regras) {
  const Origem& o = DaFonte(fonte);
  const std::string x = Faturado(o);
  const std::string c = o.cab;
  const bool ficha = fonte == Fonte::Ficha;
  // An entry billed through the priority case takes its sheet's age when it has none.
  const std::string idade = fonte == Fonte::Producao && regras == Regras::Com
                                ? "CASE WHEN " + CasoPrioritario(x) + " THEN COALESCE(PD.IDADE, F.IDADE) ELSE PD.IDADE END"
                                : std::string(o.idade);
  // CPF and NCARTAO exclude each other: a patient with a CPF gets a null card even if he has one,
  // and the card appears only when the CPF is null or blank. The entry number is returned as
  // NFICHA, so the three sources share one column name.
  std::string s = "SELECT " + c + ".CD_UNIDADE, " + c + (fonte == Fonte::Producao ? ".NPRODUCAO AS NFICHA, " : ".NFICHA, ") +
                  c + ".DATA, " + c + ".CD_MEDICO, M.CNS AS CNS_MEDICO, " + c +
                  ".NMATRICULA, P.NOME, P.SEXO, "
                  "CASE WHEN COALESCE(P.CPF, '') = '' THEN NULL ELSE P.CPF END AS CPF, "
                  "CASE WHEN COALESCE(P.CPF, '') = '' THEN P.NCARTAO ELSE NULL END AS NCARTAO, "
                  "P.CD_MUNICIPIO, P.CD_RACA, P.CD_ETNIA, P.DATANASCIMENTO, P.CD_NACIONALIDADE, " +
                  x + " AS CD_PROCED, E.CD_CBO, " + idade + " AS IDADE, " + c + ".CD_CARATER_ATEND, ";
  const std::string l = o.linha;
  // The column order differs between sheets and the other sources, so readers should go by name.
  // For a sheet QTD has to wait until the end, because it is the count over the columns before it.
  // A SADT line without quantity counts as 1.
  if (ficha)
    s += "UPE.INE, UPE.MICROAREA, PFI.CD_SERVICO, PFI.CD_CLASS, PFI.CD_CID, ";
  else
    s += l + ".CD_CID, " + (fonte == Fonte::Sadt ? "COALESCE(PS.QTD,1)" : "PD.QTD") + " AS QTD, UPE.INE, UPE.MICROAREA, " +
         l + ".CD_SERVICO, " + l + ".CD_CLASS, ";
  s += kEndereco;
  // For a sheet CD_AUTORIZACAO is the 34th column and COUNT(*) the 35th, which is where the 34 of
  // the grouping below comes from; a column added before the count must raise it. The other
  // sources return a null APAC, cast so that the column has a type.
  s += ficha ? "F.CD_AUTORIZACAO, COUNT(*) AS QTD " : "CAST(NULL AS VARCHAR(20)) AS APAC ";
  // CADPROCED is joined with LEFT here, so a code missing from it is still considered, unlike in
  // the consolidated text.
  s += producao_extracao::Base(o, "LEFT JOIN") + "INNER JOIN CADMEDICO M ON M.CD_MEDICO = " + c + ".CD_MEDICO " +
       Pessoas(c.c_str()) + producao_extracao::Periodo(o) + kSus + "AND COALESCE(M.CNS, '') <> '' ";
  // The APAC flag and the RAAS belong to the sheet's own lines, so these exclusions are not added
  // for SADT or production. The order among the AND conditions is free, but all must come before
  // the GROUP BY.
  if (ficha) s += "AND COALESCE(F.FLG_APAC, 'N') <> 'S' AND NOT (" + DaRaas(o.linha) + ") ";
  s += o.envia;
  if (regras == Regras::Com) s += "AND " + DoTipo(fonte, x, "I");
  // Identical lines of one sheet collapse into one with their count.
  if (ficha) s += Agrupa(34);
  return s;
}

namespace {
// A surveillance entry has no specialty or national code of its own; both are reached through its
// action. The joins are inner, so an entry drops out when its action lacks a known specialty or
// procedure. The WHERE is already included, and callers continue with AND.
const char* const kVigilancia =
    "FROM VS_PRODUCAO V INNER JOIN VS_TBPROC VT ON VT.PR_CODIGO = V.CD_PROCEDIMENTO "
    "INNER JOIN ESPECIALIDADES E ON E.CD_ESPEC = VT.CD_ESPEC INNER JOIN CADPROCED CP ON CP.CD_PROCED = VT.CD_PROCED "
    "WHERE V.CD_UNIDADE = :CD_UNIDADE AND V.DATA BETWEEN :DATA1 AND :DATA2 ";
}  // namespace

// IDADE is a typed null that keeps the columns alike with the other checks. A constant needs no
// grouping, so Agrupa(2) covers just code and CBO although three columns come before the sum.
std::string ConferenciaVigilancia() {
  std::string s = "SELECT VT.CD_PROCED, E.CD_CBO, CAST(NULL AS INTEGER) AS IDADE, SUM(COALESCE(V.QTD,1)) AS QTD ";
  s += kVigilancia;
  s += "AND ";
  s += Registro("VT.CD_PROCED", "'01', '02', '03', 'BB', 'CC', 'DD'");
  s += Agrupa(2);
  return s;
}

// Uses the same joins, period and registers as the surveillance check, so it returns a row exactly
// when that check has one to show.
std::string VigilanciaExistencia() {
  return std::string("SELECT FIRST 1 VT.CD_PROCED ") + kVigilancia + "AND " +
         Registro("VT.CD_PROCED", "'01', '02', '03', 'BB', 'CC', 'DD'");
}

// Accepts fewer registers than the check: codes that have only '02' or '03' are left out, as are
// specialties without a CBO. Service and class are part of the grouping, so the same code under
// two classes gives two rows.
std::string BpaVigilancia() {
  return std::string(
             "SELECT VT.CD_PROCED, CP.VALIDA_IDADE, E.CD_CBO, VT.CD_SERVICO, VT.CD_CLASS, CAST(NULL AS INTEGER) AS "
             "IDADE, SUM(COALESCE(V.QTD,1)) AS QTD ") +
         kVigilancia + "AND E.CD_CBO IS NOT NULL AND " +
         Registro("VT.CD_PROCED", "'01', 'BB', 'CC', 'DD'") + Agrupa(5);
}

namespace {

// Where each source of the list keeps its values; null is none.
struct FonteDaLista {
  const char* tipo;
  // Holds SQL text, and so the string "NULL" stands for an empty column in this and the following
  // fields. A real null pointer is allowed in f_medico alone, which ListaProducao tests before
  // use.
  const char* origem;
  const char* de;
  const char* cab;  // unit, number and date
  // Fills both the ID and the CODIGO column, and is what the code filter compares.
  const char* id;
  const char* idade;
  const char* paciente;
  const char* nome;
  const char* sexo;
  const char* nascimento;
  const char* cartao;
  const char* medico;
  const char* cns;
  const char* linha;  // CID, service and class
  const char* cid;
  const char* procedimento;
  const char* descricao;
  const char* conferido;
  const char* ok;
  // Conditions this source always has; they are added right after the period, so the text starts
  // with " AND" or is empty.
  const char* fixa;
  const char* f_medico;  // the professional the filter reads
  bool efetivo;          // the kind and the checks read the effective code
  tipo_bpa::Origem kind;
};

// Takes patient, professional and specialty from L, here the PRODUCAO row. Only the two sources
// whose `de` lacks these joins may add it, since the others already declare P, M, E and TC.
const char* const kPessoaFicha =
    "LEFT JOIN CADSOCIAL P ON P.NMATRICULA = L.NMATRICULA LEFT JOIN CADMEDICO M ON M.CD_MEDICO = L.CD_MEDICO "
    "LEFT JOIN ESPECIALIDADES E ON E.CD_ESPEC = L.CD_ESPEC LEFT JOIN TU_CBO TC ON TC.CD_CBO = E.CD_CBO ";
// Needs CO. The PROD and VISA sources do not join CONVENIOS, so this condition cannot be added to
// them.
const char* const kSusLista = " AND COALESCE(CO.TIPO_CIH, '0') = '0'";
// Only a professional flagged generic gives 'N'; a null flag or a missing professional gives 'S'.
const char* const kGenerico = "CASE WHEN M.FLG_GENERICO = 'S' THEN 'N' ELSE 'S' END";

const FonteDaLista& DaLista(FonteLista f) {
  // The left join to PROCEDFICHA keeps a sheet that has no procedure yet: it is listed with a null
  // code. Sheets of types not sent to the BPA, APAC sheets and absences stay out.
  static const FonteDaLista fa{
      "FA", "NULL",
      "FROM FICHAATENDIMENTO F LEFT JOIN PROCEDFICHA L ON L.CD_UNIDADE = F.CD_UNIDADE AND L.NFICHA = F.NFICHA "
      "LEFT JOIN CADPROCED CP ON CP.CD_PROCED = L.CD_PROCED LEFT JOIN CADSOCIAL P ON P.NMATRICULA = F.NMATRICULA "
      "LEFT JOIN CADMEDICO M ON M.CD_MEDICO = F.CD_MEDICO LEFT JOIN ESPECIALIDADES E ON E.CD_ESPEC = F.CD_ESPEC "
      "LEFT JOIN TU_CBO TC ON TC.CD_CBO = E.CD_CBO LEFT JOIN CONVENIOS CO ON CO.CD_CONVENIO = F.CD_CONVENIO "
      "LEFT JOIN TIPOFICHA TF ON TF.CD_TIPOFICHA = F.CD_TIPOFICHA ",
      "F", "F.NFICHA", "F.IDADE", "F.NMATRICULA", "P.NOME", "P.SEXO", "P.DATANASCIMENTO", "P.NCARTAO", "M.NOME",
      "M.CNS", "L", "L.CD_CID", "L.CD_PROCED", "CP.NOME", "F.FLG_CONFERIDO", "COALESCE(F.POSCONSULTA, 'N')",
      " AND COALESCE(TF.FLG_ENVIAR_BPA, 'S') <> 'N' AND COALESCE(F.FLG_APAC, 'N') <> 'S' AND F.CD_MOTIVO_FALTA IS "
      "NULL",
      "F.CD_MEDICO", true, tipo_bpa::Origem::FA};
  // Production entries tied to a sheet. The inner join lists only sheets that have such entries,
  // and an entry without an age takes the sheet's.
  static const FonteDaLista fa_producao{
      "FA*", "NULL",
      "FROM FICHAATENDIMENTO F INNER JOIN PRODUCAO L ON L.CD_UNIDADE = F.CD_UNIDADE AND L.NFICHA = F.NFICHA "
      "LEFT JOIN CADPROCED CP ON CP.CD_PROCED = L.CD_PROCED LEFT JOIN CONVENIOS CO ON CO.CD_CONVENIO = F.CD_CONVENIO "
      "LEFT JOIN TIPOFICHA TF ON TF.CD_TIPOFICHA = F.CD_TIPOFICHA ",
      "F", "F.NFICHA", "COALESCE(L.IDADE, F.IDADE)", "L.NMATRICULA", "P.NOME", "P.SEXO", "P.DATANASCIMENTO",
      "P.NCARTAO", "M.NOME", "M.CNS", "L", "L.CD_CID", "L.CD_PROCED", "CP.NOME", "F.FLG_CONFERIDO", "'S'",
      " AND COALESCE(TF.FLG_ENVIAR_BPA, 'S') <> 'N'", "F.CD_MEDICO", true, tipo_bpa::Origem::FAProducao};
  // Takes only entries without a sheet number, so an entry shown under "FA*" does not come up
  // again here. In the origin the first match wins: an entry with both CD_VIAGEM and NCOLETIVA
  // reads 'VIAG', and one with none of the four has a null origin.
  static const FonteDaLista prod{
      "PROD",
      "CASE WHEN L.CD_VIAGEM IS NOT NULL THEN 'VIAG' WHEN L.CD_EVOLUCAO IS NOT NULL THEN 'EVOL' WHEN "
      "L.ID_CRONOGRAMA IS NOT NULL THEN 'PRESC' WHEN L.NCOLETIVA IS NOT NULL THEN 'COLET' END",
      "FROM PRODUCAO L LEFT JOIN CADPROCED CP ON CP.CD_PROCED = L.CD_PROCED ",
      "L", "L.NPRODUCAO", "L.IDADE", "L.NMATRICULA", "P.NOME", "P.SEXO", "P.DATANASCIMENTO", "P.NCARTAO", "M.NOME",
      "M.CNS", "L", "L.CD_CID", "L.CD_PROCED", "CP.NOME", "L.FLG_CONFERIDO", kGenerico, " AND L.NFICHA IS NULL",
      "L.CD_MEDICO", true, tipo_bpa::Origem::PROD};
  static const FonteDaLista sadt{
      "SADT",
      "CASE WHEN S.NR_REQUI IS NOT NULL THEN 'LABO' WHEN S.RX_REQ_NUMERO IS NOT NULL THEN 'RADIO' END",
      "FROM SADT S INNER JOIN PROCEDSADT L ON L.CD_UNIDADE = S.CD_UNIDADE AND L.NFICHA = S.NFICHA "
      "LEFT JOIN CADPROCED CP ON CP.CD_PROCED = L.CD_PROCED LEFT JOIN CADSOCIAL P ON P.NMATRICULA = S.NMATRICULA "
      "LEFT JOIN CADMEDICO M ON M.CD_MEDICO = S.CD_MEDICO LEFT JOIN ESPECIALIDADES E ON E.CD_ESPEC = S.CD_ESPEC "
      "LEFT JOIN TU_CBO TC ON TC.CD_CBO = E.CD_CBO LEFT JOIN CONVENIOS CO ON CO.CD_CONVENIO = S.CD_CONVENIO ",
      "S", "S.NFICHA", "S.IDADE", "S.NMATRICULA", "P.NOME", "P.SEXO", "P.DATANASCIMENTO", "P.NCARTAO", "M.NOME",
      "M.CNS", "L", "L.CD_CID", "L.CD_PROCED", "CP.NOME", "S.FLG_CONFERIDO", kGenerico, kSusLista, "S.CD_MEDICO",
      true, tipo_bpa::Origem::SADT};
  // L is the action's row here, not a launched procedure. There is no patient, so the name column
  // shows the establishment and the professional column the agent. The code is used as it stands,
  // without going through CD_BPA.
  static const FonteDaLista visa{
      "VISA", "CASE WHEN V.CD_VISITA IS NOT NULL THEN 'VISIT' ELSE 'PROD' END",
      "FROM VS_PRODUCAO V INNER JOIN VS_TBPROC L ON L.PR_CODIGO = V.CD_PROCEDIMENTO "
      "INNER JOIN CADPROCED CP ON CP.CD_PROCED = L.CD_PROCED "
      "LEFT JOIN VS_ESTABELECIMENTO ES ON ES.CD_ESTABELECIMENTO = V.CD_ESTABELECIMENTO "
      "LEFT JOIN AGENTES AG ON AG.CD_AGENTE = V.CD_AGENTE LEFT JOIN ESPECIALIDADES E ON E.CD_ESPEC = L.CD_ESPEC "
      "LEFT JOIN TU_CBO TC ON TC.CD_CBO = E.CD_CBO ",
      "V", "V.NPRODUCAO", "NULL", "NULL", "ES.NOME_FANTASIA", "NULL", "NULL", "NULL", "AG.NOME", "NULL", "L", "NULL",
      "L.CD_PROCED", "L.PR_DESCRI", "V.FLG_CONFERIDO", "'S'", "", nullptr, false, tipo_bpa::Origem::VISA};
  switch (f) {
    case FonteLista::FA: return fa;
    case FonteLista::FAProducao: return fa_producao;
    case FonteLista::PROD: return prod;
    case FonteLista::SADT: return sadt;
    case FonteLista::VISA: break;
  }
  return visa;
}

// A sheet line the RAAS bills reaches no BPA bulletin, so the list shows no BPA kind for it.
std::string TipoDaLista(FonteLista fonte, const std::string& x, const std::string& unidade, tipo_bpa::Origem kind) {
  // The RAAS test reads F.FLG_RAAS and the line alias L, both of which the FA source declares. For
  // the other sources the kind is returned unchanged.
  const std::string tipo = tipo_bpa::CasoTipo(x, unidade, kind);
  if (fonte != FonteLista::FA) return tipo;
  return "CASE WHEN " + DaRaas("L") + " THEN NULL ELSE " + tipo + " END";
}

// The casts give each source the same column types and lengths, even where a source has only NULL
// to offer: Como("NULL", "INTEGER", "IDADE") gives CAST(NULL AS INTEGER) AS IDADE.
std::string Como(const std::string& expressao, const char* tipo, const char* nome) {
  return "CAST(" + expressao + " AS " + tipo + ") AS " + nome;
}

}  // namespace

// Builds the list for one source; columns, names and types are the same for all of them. A
// filter's parameter appears in the text only when that filter applies to the source, so the
// caller must bind just the parameters that are there.
std::string ListaProducao(FonteLista fonte, const FiltroLista& filtro, Regras regras) {
  const FonteDaLista& o = DaLista(fonte);
  const std::string c = o.cab, l = o.linha;
  // The checks and the kind read the code the BPA gets, except for surveillance.
  const std::string x = o.efetivo ? "COALESCE(CP.CD_BPA, " + std::string(o.procedimento) + ")" : o.procedimento;
  const std::string unidade = c + ".CD_UNIDADE";
  // CD_PROCED shows the launched code and CD_BPA the billed one; the CID and service flags are
  // looked up under x. Without Regras::Com, FLG_BPA_ORIGINAL and FLG_BPA remain as typed nulls, so
  // the columns do not shift.
  std::string s = "SELECT " + Como(std::string("'") + o.tipo + "'", "VARCHAR(5)", "TIPO") + ", " +
                  Como(o.origem, "VARCHAR(5)", "ORIGEM") + ", " + Como(unidade, "INTEGER", "CD_UNIDADE") + ", " +
                  Como(o.id, "INTEGER", "ID") + ", " + Como(o.id, "INTEGER", "CODIGO") + ", " +
                  Como(c + ".DATA", "DATE", "DATA") + ", " + Como(o.paciente, "INTEGER", "NMATRICULA") + ", " +
                  Como(o.idade, "INTEGER", "IDADE") + ", " + Como(o.nome, "VARCHAR(70)", "NOME") + ", " +
                  Como(o.sexo, "VARCHAR(1)", "SEXO") + ", " + Como(o.nascimento, "DATE", "DATANASCIMENTO") + ", " +
                  Como(o.cartao, "VARCHAR(15)", "NCARTAO") + ", " + Como(o.medico, "VARCHAR(70)", "MEDICO") + ", " +
                  Como(o.cns, "VARCHAR(15)", "CNS") + ", " + Como(o.cid, "VARCHAR(5)", "CD_CID") + ", " +
                  Como(l + ".CD_SERVICO", "VARCHAR(3)", "CD_SERVICO") + ", " +
                  Como(l + ".CD_CLASS", "VARCHAR(3)", "CD_CLASS") + ", " + Como("E.CD_CBO", "VARCHAR(6)", "CD_CBO") +
                  ", " + Como("TC.DE_CBO", "VARCHAR(150)", "DE_CBO") + ", " +
                  Como(o.procedimento, "VARCHAR(11)", "CD_PROCED") + ", " +
                  Como("COALESCE(CP.CD_BPA, " + std::string(o.procedimento) + ")", "VARCHAR(11)", "CD_BPA") + ", " +
                  Como(o.descricao, "VARCHAR(250)", "DE_PROCED") + ", " +
                  Como("CP.VALIDA_IDADE", "VARCHAR(1)", "FLG_VALIDA_IDADE") + ", " +
                  Como("CP.IDADE_MIN", "INTEGER", "IDADE_MIN") + ", " + Como("CP.IDADE_MAX", "INTEGER", "IDADE_MAX") +
                  ", " +
                  Como("CASE WHEN CP.SEXO IN ('M', 'F') THEN 'S' ELSE 'N' END", "VARCHAR(1)", "FLG_VALIDA_SEXO") +
                  ", " + Como("CASE WHEN CP.SEXO IN ('M', 'F') THEN CP.SEXO END", "VARCHAR(1)", "SEXO_VALIDO") + ", " +
                  Como("CASE WHEN EXISTS (SELECT 1 FROM PC WHERE PC.CD_PROCED = " + x + ") THEN 'S' ELSE 'N' END",
                       "VARCHAR(1)", "FLG_EXIGE_CID") +
                  ", " +
                  Como("CASE WHEN EXISTS (SELECT 1 FROM PSRV WHERE PSRV.CD_PROCED = " + x + ") THEN 'S' ELSE 'N' END",
                       "VARCHAR(1)", "FLG_EXIGE_SC") +
                  ", " +
                  (regras == Regras::Com ? tipo_bpa::CasoRegistro(x, unidade, o.kind) : "CAST(NULL AS VARCHAR(2))") +
                  " AS FLG_BPA_ORIGINAL, " +
                  Como(regras == Regras::Com ? TipoDaLista(fonte, x, unidade, o.kind) : "NULL", "VARCHAR(1)", "FLG_BPA") +
                  ", " +
                  Como(std::string("COALESCE(") + o.conferido + ", 'N')", "VARCHAR(1)", "FLG_CONFERIDO") + ", " +
                  Como(o.ok, "VARCHAR(1)", "FLG_OK") + " " + o.de;
  // Has to come before the WHERE, because it adds joins.
  if (fonte == FonteLista::FAProducao || fonte == FonteLista::PROD) s += kPessoaFicha;
  s += "WHERE " + unidade + " = :CD_UNIDADE AND " + c + ".DATA BETWEEN :DATA1 AND :DATA2" + o.fixa;
  // SADT already has this condition in its `fixa`, so it is added here only for the two sheet
  // sources.
  if (fonte == FonteLista::FA || fonte == FonteLista::FAProducao) s += kSusLista;
  if (filtro.codigo) s += std::string(" AND ") + o.id + " = :CODIGO";
  // VISA has no f_medico, so this filter is passed over there and its rows stay in the list
  // whatever professional was chosen.
  if (filtro.profissional && o.f_medico) s += std::string(" AND ") + o.f_medico + " = :CD_MEDICO";
  // VISA's patient is the text NULL; comparing it would match nothing and empty the list, so the
  // filter is skipped for that source.
  if (filtro.paciente && fonte != FonteLista::VISA) s += std::string(" AND ") + o.paciente + " = :NMATRICULA";
  if (filtro.cbo) s += " AND E.CD_CBO = :CD_CBO";
  // Compares the launched code, so filtering by a national code does not find lines launched under
  // a local code.
  if (filtro.procedimento) s += std::string(" AND ") + o.procedimento + " = :CD_PROCED";
  // An empty value means no filter, "S" asks for the flag, and any other text asks for 'N', which
  // includes sheets where the flag is null. Only the FA source reads it.
  if (!filtro.posconsulta.empty() && fonte == FonteLista::FA)
    s += filtro.posconsulta == "S" ? " AND F.POSCONSULTA = 'S'" : " AND COALESCE(F.POSCONSULTA, 'N') = 'N'";
  // Works like the filter above but for each source; a null flag counts as not checked.
  if (!filtro.conferido.empty())
    s += std::string(" AND COALESCE(") + o.conferido + ", 'N') = " + (filtro.conferido == "S" ? "'S'" : "'N'");
  return s;
}

namespace {

// The lines of the check, after its select list.
std::string RaasConferidas() {
  // The check takes register 'AA' alone and does not look at the insurer, whereas RaasTomadas also
  // takes 'CC' and tests the insurer. The two can therefore cover different lines.
  std::string s = DaFonte(Fonte::Ficha).de;
  s += "INNER JOIN ESPECIALIDADES E ON E.CD_ESPEC = F.CD_ESPEC INNER JOIN CADPROCED CP ON CP.CD_PROCED = "
       "PFI.CD_PROCED ";
  s += producao_extracao::Periodo(DaFonte(Fonte::Ficha));
  s += "AND F.FLG_RAAS = 'S' AND ";
  s += Registro("PFI.CD_PROCED", "'AA'");
  return s;
}

}  // namespace

// Three plain columns come before the count, hence Agrupa(3): one row per code, CBO and age.
std::string RaasConferencia() {
  return "SELECT PFI.CD_PROCED, E.CD_CBO, F.IDADE, COUNT(*) AS QTD " + RaasConferidas() + Agrupa(3);
}

namespace {

// The sheet lines the RAAS bills, from the joins on: the existence test reads the same lines as the
// detail, so a unit whose only psychosocial line is of register 'CC' is still billed.
std::string RaasTomadas() {
  // Starts with WHERE and reads CO, so callers must join the insurer first. Flag and registers
  // match those in DaRaas; change one without the other and a line could reach both the RAAS and a
  // BPA bulletin, or neither.
  const Origem& o = DaFonte(Fonte::Ficha);
  return producao_extracao::Periodo(o) + "AND F.FLG_RAAS = 'S' AND COALESCE(CO.TIPO_CIH, '0') = '0' AND " +
         Registro("PFI.CD_PROCED", "'AA', 'CC'");
}

}  // namespace

// Joins the insurer because RaasTomadas tests it. The further joins of the detail are left joins
// and remove nothing, so this test and the detail agree on whether there is anything to bill.
std::string RaasExistencia() {
  const Origem& o = DaFonte(Fonte::Ficha);
  return std::string("SELECT FIRST 1 PFI.CD_PROCED ") + o.de + o.convenio + RaasTomadas();
}

// Identical lines of a sheet become one row with their count: 47 columns come before COUNT(*), so
// a new column must raise the number in Agrupa. U is the unit covering the patient's territory,
// not the sheet's unit; without one the coverage flag is 'N' and the CNES all zeros.
// FLG_DROGA_RAAS is 'N' only when all three dependence flags are negative or null: a patient with
// just the crack flag gets 'S' there and the letter C in FLG_CRACK_RAAS.
std::string RaasDetalhe() {
  const Origem& o = DaFonte(Fonte::Ficha);
  return "SELECT PFI.CD_UNIDADE, PFI.NFICHA, PFI.CD_PROCED, PFI.CD_SERVICO, PFI.CD_CLASS, PFI.CD_CID, "
         "F.DATA, F.CD_MEDICO, F.IDADE, F.CD_CARATER_ATEND, F.NMATRICULA, F.DT_ADMISSAO_RAAS, F.DT_CONCLUSAO_RAAS, "
         "F.CD_ORIGEM_RAAS, COALESCE(F.CD_DESTINO_RAAS, '00') AS CD_DESTINO_RAAS, "
         "COALESCE(F.FLG_LOCAL_RAAS, 'C') AS FLG_LOCAL_RAAS, F.CD_AUTORIZACAO, "
         "P.NOME, P.SEXO, P.NCARTAO, P.CD_MUNICIPIO, P.CD_RACA, P.CD_ETNIA, P.DATANASCIMENTO, P.MAE, "
         "P.CD_NACIONALIDADE, P.ENDERECO, P.NUMERO, P.COMPLEMENTO, P.CEP, P.FONE, "
         "COALESCE(P.ESUS_MORADOR_RUA, 'N') AS ESUS_MORADOR_RUA, COALESCE(P.CELULAR, '00000000000') AS CELULAR, "
         "P.EMAIL, "
         "CASE WHEN US.CD_UNIDADE IS NULL THEN 'N' ELSE 'S' END AS FLG_COBERTURA_RAAS, "
         "COALESCE(U.CNES,'0000000') AS CNES_COBERTURA_RAAS, "
         "CASE WHEN COALESCE(P.FLG_DEP_QUIMICO,'F') = 'F' AND COALESCE(P.FLG_ALCOOLISMO,'N') = 'N' AND "
         "COALESCE(P.FLG_DEP_CRACK,'F') = 'F' THEN 'N' ELSE 'S' END AS FLG_DROGA_RAAS, " +
         Letra("P.FLG_ALCOOLISMO = 'S'", "A", "FLG_ALCOOL_RAAS") + ", " +
         Letra("P.FLG_DEP_CRACK = 'T'", "C", "FLG_CRACK_RAAS") + ", " +
         Letra("P.FLG_DEP_QUIMICO = 'T'", "O", "FLG_OUTRA_DROGA_RAAS") +
         ", M.NOME AS MEDICO, M.CNS AS CNS_MEDICO, E.CD_CBO, UPE.INE, UPE.MICROAREA, B.DESCRICAO AS BAIRRO, "
         "COALESCE(L.CD_TIPOLOGR, 81) AS CD_TIPOLOGR, COUNT(*) AS QTD " +
         o.de + o.convenio +
         "LEFT JOIN CADMEDICO M ON M.CD_MEDICO = F.CD_MEDICO LEFT JOIN ESPECIALIDADES E ON E.CD_ESPEC = F.CD_ESPEC " +
         Pessoas("F") +
         // A territory served by two units is covered by the lowest.
         "LEFT JOIN CADUNI_PSF US ON US.SEGMENTO = P.SEGMENTO AND US.AREA = P.AREA AND US.CD_UNIDADE = "
         "(SELECT MIN(X.CD_UNIDADE) FROM CADUNI_PSF X WHERE X.SEGMENTO = P.SEGMENTO AND X.AREA = P.AREA) "
         "LEFT JOIN CADUNI U ON U.CD_UNIDADE = US.CD_UNIDADE " +
         RaasTomadas() + Agrupa(47);
}

// Serves two lists with the same columns. ConsultaRaas::A shows procedure lines of the RAAS
// registers; the other shows sheets of a RAAS type whose POSCONSULTA is still 'N' or null. Nothing
// is grouped, so a procedure entered twice on a sheet gives two rows.
std::string ListaRaas(ConsultaRaas consulta, const FiltroRaas& filtro) {
  // MIN keeps the subquery to a single value: a code with both registers shows 'AA', and one with
  // neither shows null.
  const char* const registro =
      "(SELECT MIN(R.CD_REGISTRO) FROM PR R WHERE R.CD_PROCED = PF.CD_PROCED AND R.CD_REGISTRO IN ('AA', 'CC'))";
  std::string s =
      "SELECT CAST('FA' AS VARCHAR(5)) AS TIPO, F.CD_UNIDADE, F.NFICHA AS CODIGO, "
      "CAST(COALESCE(F.POSCONSULTA, 'N') AS VARCHAR(1)) AS FLG_OK, F.DATA, F.CD_MEDICO, F.IDADE, F.NMATRICULA, "
      "F.DT_ADMISSAO_RAAS, F.DT_CONCLUSAO_RAAS, F.CD_ORIGEM_RAAS, COALESCE(F.CD_DESTINO_RAAS, '00') AS "
      "CD_DESTINO_RAAS, COALESCE(F.FLG_LOCAL_RAAS, 'C') AS FLG_LOCAL_RAAS, F.CD_AUTORIZACAO, "
      "PF.CD_PROCED, PF.CD_SERVICO, PF.CD_CLASS, PF.CD_CID, "
      "P.NOME, P.SEXO, P.NCARTAO, P.CD_MUNICIPIO, P.CD_RACA, P.CD_ETNIA, P.DATANASCIMENTO, P.MAE, "
      "P.CD_NACIONALIDADE, P.ENDERECO, P.NUMERO, P.COMPLEMENTO, P.CEP, P.FONE, "
      "COALESCE(P.ESUS_MORADOR_RUA, 'N') AS ESUS_MORADOR_RUA, COALESCE(P.CELULAR, '00000000000') AS CELULAR, "
      "P.EMAIL, B.DESCRICAO AS BAIRRO, COALESCE(L.CD_TIPOLOGR, 81) AS CD_TIPOLOGR, "
      "CASE WHEN US.CD_UNIDADE IS NULL THEN 'N' ELSE 'S' END AS FLG_COBERTURA_RAAS, "
      "COALESCE(U.CNES,'0000000') AS CNES_COBERTURA_RAAS, "
      "CASE WHEN COALESCE(P.FLG_DEP_QUIMICO,'F') = 'F' AND COALESCE(P.FLG_ALCOOLISMO,'N') = 'N' AND "
      "COALESCE(P.FLG_DEP_CRACK,'F') = 'F' THEN 'N' ELSE 'S' END AS FLG_DROGA_RAAS, " +
      Letra("P.FLG_ALCOOLISMO = 'S'", "A", "FLG_ALCOOL_RAAS") + ", " +
      Letra("P.FLG_DEP_CRACK = 'T'", "C", "FLG_CRACK_RAAS") + ", " +
      Letra("P.FLG_DEP_QUIMICO = 'T'", "O", "FLG_OUTRA_DROGA_RAAS") +
      ", M.NOME AS MEDICO, M.CNS, E.CD_CBO, UPE.INE, UPE.MICROAREA, " +
      "CAST(" + registro + " AS VARCHAR(2)) AS CD_REGISTRO, CP.NOME AS DE_PROCED, " +
      Como("CP.VALIDA_IDADE", "VARCHAR(1)", "FLG_VALIDA_IDADE") + ", CP.IDADE_MIN, CP.IDADE_MAX, " +
      Como("CASE WHEN CP.SEXO IN ('M', 'F') THEN 'S' ELSE 'N' END", "VARCHAR(1)", "FLG_VALIDA_SEXO") + ", " +
      Como("CASE WHEN CP.SEXO IN ('M', 'F') THEN CP.SEXO END", "VARCHAR(1)", "SEXO_VALIDO") + ", " +
      Como("CASE WHEN EXISTS (SELECT 1 FROM PC WHERE PC.CD_PROCED = PF.CD_PROCED) THEN 'S' ELSE 'N' END",
           "VARCHAR(1)", "FLG_EXIGE_CID") +
      ", " +
      Como("CASE WHEN EXISTS (SELECT 1 FROM PSRV WHERE PSRV.CD_PROCED = PF.CD_PROCED) THEN 'S' ELSE 'N' END",
           "VARCHAR(1)", "FLG_EXIGE_SC") +
      " FROM FICHAATENDIMENTO F " +
      (consulta == ConsultaRaas::A ? "INNER" : "LEFT") +
      " JOIN PROCEDFICHA PF ON PF.CD_UNIDADE = F.CD_UNIDADE AND PF.NFICHA = F.NFICHA "
      "LEFT JOIN CADPROCED CP ON CP.CD_PROCED = PF.CD_PROCED LEFT JOIN CONVENIOS CO ON CO.CD_CONVENIO = F.CD_CONVENIO "
      "LEFT JOIN TIPOFICHA TF ON TF.CD_TIPOFICHA = F.CD_TIPOFICHA "
      "LEFT JOIN CADMEDICO M ON M.CD_MEDICO = F.CD_MEDICO LEFT JOIN ESPECIALIDADES E ON E.CD_ESPEC = F.CD_ESPEC " +
      Pessoas("F") +
      "LEFT JOIN CADUNI_PSF US ON US.SEGMENTO = P.SEGMENTO AND US.AREA = P.AREA AND US.CD_UNIDADE = "
      "(SELECT MIN(X.CD_UNIDADE) FROM CADUNI_PSF X WHERE X.SEGMENTO = P.SEGMENTO AND X.AREA = P.AREA) "
      "LEFT JOIN CADUNI U ON U.CD_UNIDADE = US.CD_UNIDADE "
      "WHERE F.CD_UNIDADE = :CD_UNIDADE AND F.DATA BETWEEN :DATA1 AND :DATA2 AND COALESCE(CO.TIPO_CIH, '0') = '0'";
  // Form A needs a procedure to test, which fits its inner join. The other form tests only the
  // sheet and its type, so a sheet without any procedure also appears, with the procedure columns
  // null.
  if (consulta == ConsultaRaas::A)
    s += " AND " + Registro("PF.CD_PROCED", "'AA', 'CC'");
  else
    s += " AND TF.FLG_ENVIAR_RAAS = 'S' AND COALESCE(F.POSCONSULTA, 'N') = 'N'";
  if (filtro.profissional) s += " AND F.CD_MEDICO = :CD_MEDICO";
  if (filtro.paciente) s += " AND F.NMATRICULA = :NMATRICULA";
  if (filtro.cbo) s += " AND E.CD_CBO = :CD_CBO";
  // Outside form A this also removes sheets without a procedure, since a null code equals nothing.
  if (filtro.procedimento) s += " AND PF.CD_PROCED = :CD_PROCED";
  // The other form already fixes POSCONSULTA, so this filter is read in form A alone.
  if (consulta == ConsultaRaas::A && !filtro.posconsulta.empty())
    s += filtro.posconsulta == "S" ? " AND F.POSCONSULTA = 'S'" : " AND COALESCE(F.POSCONSULTA, 'N') = 'N'";
  return s;
}

// Expects Ficha or Sadt. Any other source would take the SADT joins with a header alias they do
// not declare. Rows are chosen by the CIH record's :APRESENTACAO, not by a date range.
std::string CihaDetalhe(Fonte fonte, bool por_unidade) {
  const bool ficha = fonte == Fonte::Ficha;
  const Origem& o = DaFonte(fonte);
  // The procedure row is PF here, not the PFI of DaFonte, so only the header alias is taken from
  // that table and the joins are written out below.
  const std::string l = ficha ? "PF" : "PS", c = o.cab;
  std::string s = "SELECT DISTINCT " + l +
                  ".CD_PROCED, C.CNPJ, C.TIPO_CIH, P.NOME, P.ENDERECO, P.NUMERO, P.CEP, P.COMPLEMENTO, "
                  "P.CD_MUNICIPIO, MU.UF, P.DATANASCIMENTO, P.SEXO, P.NCARTAO, " +
                  (ficha ? "COALESCE(CT.CD_CID1, PF.CD_CID)" : "PS.CD_CID") + " AS CD_CID, " + c +
                  ".DATA, P.CONV_CARTEIRA, CP.NOME AS DE_PROCED, " + kRegistroAns + ", U.CNES, " + c + ".NFICHA, " +
                  c + ".NMATRICULA, CIH.APRESENTACAO, CIH.CD_GUIA_SOLICITACAO" +
                  (ficha ? " " : ", COALESCE(PS.QTD,1) AS QTD ");
  // The CIH record points to its source through separate columns: CD_UNIDADE_FICHA and NFICHA for
  // a sheet, CD_UNIDADE_SADT and NSADT for a SADT.
  s += ficha ? "FROM PROCEDFICHA PF INNER JOIN FICHAATENDIMENTO F ON F.CD_UNIDADE = PF.CD_UNIDADE AND F.NFICHA = "
               "PF.NFICHA INNER JOIN CIH ON CIH.CD_UNIDADE_FICHA = F.CD_UNIDADE AND CIH.NFICHA = F.NFICHA "
             : "FROM PROCEDSADT PS INNER JOIN SADT S ON S.CD_UNIDADE = PS.CD_UNIDADE AND S.NFICHA = PS.NFICHA "
               "INNER JOIN CIH ON CIH.CD_UNIDADE_SADT = S.CD_UNIDADE AND CIH.NSADT = S.NFICHA ";
  s += "INNER JOIN CONVENIOS C ON C.CD_CONVENIO = " + c + ".CD_CONVENIO INNER JOIN CADUNI U ON U.CD_UNIDADE = " + c +
       ".CD_UNIDADE LEFT JOIN CADSOCIAL P ON P.NMATRICULA = " + c +
       ".NMATRICULA LEFT JOIN CADMUN MU ON MU.CD_MUNICIPIO = P.CD_MUNICIPIO LEFT JOIN CADPROCED CP ON CP.CD_PROCED = " +
       l + ".CD_PROCED ";
  // Joined for sheets alone, where CT.CD_CID1 takes precedence over the CID of the procedure line.
  if (ficha) s += "LEFT JOIN CONTAS CT ON CT.CD_UNIDADE = F.CD_UNIDADE AND CT.NFICHA = F.NFICHA ";
  // An insurer with a null TIPO_CIH fails this comparison and is left out; the BPA texts treat the
  // same null as '0' and keep it.
  s += "WHERE CIH.APRESENTACAO = :APRESENTACAO AND C.TIPO_CIH <> '0' AND " + RegistroCih(l.c_str(), "02");
  if (por_unidade) s += " AND " + c + ".CD_UNIDADE = :CD_UNIDADE";
  return s;
}

// Counts rows, not quantities: a production entry with QTD 5 adds 1. For entries the date, insurer
// and unit all come from the sheet, and the inner join drops an entry that has none.
std::string CihaConsolidado(Fonte fonte, bool por_unidade) {
  // Sheets and entries carry the sheet's date and insurer; entries count only through their sheet.
  const char* cab = fonte == Fonte::Sadt ? "S" : "F";
  const char* linha = fonte == Fonte::Ficha ? "PF" : fonte == Fonte::Sadt ? "PS" : "PD";
  const char* de = fonte == Fonte::Ficha
                       ? "FROM PROCEDFICHA PF INNER JOIN FICHAATENDIMENTO F ON F.CD_UNIDADE = PF.CD_UNIDADE AND "
                         "F.NFICHA = PF.NFICHA "
                   : fonte == Fonte::Sadt
                       ? "FROM PROCEDSADT PS INNER JOIN SADT S ON S.CD_UNIDADE = PS.CD_UNIDADE AND S.NFICHA = PS.NFICHA "
                       : "FROM PRODUCAO PD INNER JOIN FICHAATENDIMENTO F ON F.CD_UNIDADE = PD.CD_UNIDADE AND "
                         "F.NFICHA = PD.NFICHA ";
  // APRESENTACAO is derived from the date and grouped, so a period from January to February gives
  // separate rows for each month.
  std::string s = "SELECT U.CNES, " + AnoMes(std::string(cab) + ".DATA") + " AS APRESENTACAO, " + linha +
                  ".CD_PROCED, C.CNPJ, C.TIPO_CIH, " + kRegistroAns + ", COUNT(*) AS QUANTIDADE " + de +
                  "INNER JOIN CONVENIOS C ON C.CD_CONVENIO = " + cab +
                  ".CD_CONVENIO INNER JOIN CADUNI U ON U.CD_UNIDADE = " + cab + ".CD_UNIDADE WHERE " + cab +
                  ".DATA BETWEEN :DATA1 AND :DATA2 AND C.TIPO_CIH <> '0' AND " + linha +
                  ".CD_PROCED IS NOT NULL AND " + RegistroCih(linha, "01");
  if (por_unidade) s += std::string(" AND ") + cab + ".CD_UNIDADE = :CD_UNIDADE";
  // The grouping is added last because the optional unit condition still belongs to the WHERE. Its
  // six columns run from CNES to REGISTRO_ANS.
  return s + Agrupa(6);
}

namespace {

// One source of the CIHA counts: the counted row joined to its header, the procedure's column, the
// header holding insurer and date, the row holding the unit, and the source's own filter.
struct ContagemCiha {
  const char* de;
  const char* procedimento;
  const char* cab;
  const char* data;
  const char* unidade;
  const char* filtro;
};

// Holds the pieces for the counts that CihaContagem assembles itself. Laboratory and radiology
// take the procedure from the exam's record, as the requested item carries only the exam code, and
// both count only items in the states named in their filter.
const ContagemCiha& DaFonteCiha(FonteCiha fonte) {
  static const ContagemCiha laboratorio{
      "FROM EX_REQ_ITENS I INNER JOIN EX_REQUISICAO RQ ON RQ.CD_UNIDADE = I.CD_UNIDADE AND RQ.NR_REQUI = I.NR_REQUI "
      "INNER JOIN EXAMES E ON E.CD_EXAME = I.CD_EXAME ",
      "E.CD_PROCED", "RQ", "RQ.DT_REQUER", "I", " AND I.FLAG_SITUACAO IN ('I', 'P')"};
  static const ContagemCiha radiologia{
      "FROM RX_REQ_ITEM I INNER JOIN RX_REQUISICAO RQ ON RQ.CD_UNIDADE = I.CD_UNIDADE AND RQ.RX_REQ_NUMERO = "
      "I.RX_REQ_NUMERO INNER JOIN RX_EXAME E ON E.CD_RX_EXAME = I.CD_RX_EXAME ",
      "E.CD_PROCED", "RQ", "RQ.DT_REQ", "I", " AND I.FLG_STATUS = 'R'"};
  static const ContagemCiha ficha{
      "FROM PROCEDFICHA PF INNER JOIN FICHAATENDIMENTO F ON F.CD_UNIDADE = PF.CD_UNIDADE AND F.NFICHA = PF.NFICHA ",
      "PF.CD_PROCED", "F", "F.DATA", "PF", ""};
  static const ContagemCiha producao{
      "FROM PRODUCAO PD INNER JOIN FICHAATENDIMENTO F ON F.CD_UNIDADE = PD.CD_UNIDADE AND F.NFICHA = PD.NFICHA ",
      "PD.CD_PROCED", "F", "F.DATA", "PD", ""};
  static const ContagemCiha sadt{
      "FROM PROCEDSADT PS INNER JOIN SADT S ON S.CD_UNIDADE = PS.CD_UNIDADE AND S.NFICHA = PS.NFICHA ",
      "PS.CD_PROCED", "S", "S.DATA", "PS", ""};
  switch (fonte) {
    case FonteCiha::Laboratorio: return laboratorio;
    case FonteCiha::Radiologia: return radiologia;
    case FonteCiha::Ficha: return ficha;
    case FonteCiha::Producao: return producao;
    case FonteCiha::Sadt: break;
  }
  return sadt;
}

// Works by position like Agrupa: Ordena(4) gives " ORDER BY 1,2,3,4".
std::string Ordena(int n) {
  std::string s = " ORDER BY 1";
  for (int i = 2; i <= n; ++i) s += "," + std::to_string(i);
  return s;
}

}  // namespace

// Counts procedures per insurer, either by unit and month or over the whole period. All units are
// covered, since no form asks for :CD_UNIDADE.
std::string CihaContagem(FonteCiha fonte, FormaCiha forma) {
  const bool por_unidade = forma == FormaCiha::PorUnidadeMes;
  // CNES and APRESENTACAO are the two extra leading columns of the monthly form, which makes 6
  // instead of 4.
  const int grupos = por_unidade ? 6 : 4;
  // The three outpatient sources of one month are the texts their classes read already.
  if (por_unidade && fonte == FonteCiha::Ficha) return CihaConsolidado(Fonte::Ficha, false) + Ordena(grupos);
  if (por_unidade && fonte == FonteCiha::Producao) return CihaConsolidado(Fonte::Producao, false) + Ordena(grupos);
  if (por_unidade && fonte == FonteCiha::Sadt) return CihaConsolidado(Fonte::Sadt, false) + Ordena(grupos);
  const ContagemCiha& c = DaFonteCiha(fonte);
  // RegistroCih adds ".CD_PROCED" itself, so only the part before the dot is passed:
  // "PF.CD_PROCED" gives "PF" and "E.CD_PROCED" gives "E".
  const std::string alias = std::string(c.procedimento).substr(0, std::string(c.procedimento).find('.'));
  std::string s = "SELECT ";
  if (por_unidade) s += "U.CNES, " + AnoMes(c.data) + " AS APRESENTACAO, ";
  s += std::string(c.procedimento) + ", C.CNPJ, C.TIPO_CIH, " + kRegistroAns + ", COUNT(*) AS QUANTIDADE " + c.de +
       "INNER JOIN CONVENIOS C ON C.CD_CONVENIO = " + c.cab + ".CD_CONVENIO ";
  // The unit is read only for its CNES, so the whole-period form leaves the join out. As a left
  // join it keeps items whose unit is unknown, with a null CNES.
  if (por_unidade) s += std::string("LEFT JOIN CADUNI U ON U.CD_UNIDADE = ") + c.unidade + ".CD_UNIDADE ";
  s += std::string("WHERE ") + c.data + " BETWEEN :DATA1 AND :DATA2 AND C.TIPO_CIH <> '0' AND " + c.procedimento +
       " IS NOT NULL AND " + RegistroCih(alias.c_str(), "01") + c.filtro;
  // SQL wants the grouping before the ordering; both use the same number, so the rows come sorted
  // by all their grouped columns.
  return s + Agrupa(grupos) + Ordena(grupos);
}

}  // namespace orv::extracao

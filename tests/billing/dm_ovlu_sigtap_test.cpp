// The SIGTAP checks of the billing data module over SIGTAP rows the test inserts: each check's edge
// cases with the messages word for word and their kinds.
#include <gtest/gtest.h>

#include "tests/billing/ovlu_teste.h"

namespace orv::test {
namespace {

using data::TClientDataSet;
using data::Variant;

// Procedures: 0301010072 with instruments 01, 02 and 07, principal CIDs A00 and B01, secondary C10, CBO
// 225125, check 10021 and three service pairs; 0301010080 with instrument 01 only and no restriction;
// 0301010099 inactive, with CBO 225130; 0301010102 for provider types 5 and 7; 0301010110 of modality 02 only;
// 0301010129 for women of 18 to 130; 0301010137 "F/M"; 0301010145 "NAO SE APLICA"; 0301010153 one
// service pair. Units 7 and 6 have provider types 7 and 6; patient 100 has a card, 101 none.
const char* const kSigtap[] = {
    "INSERT INTO CADUNI (CD_UNIDADE, NOMEFANTASIA, CD_TIPOPREST) VALUES (7, 'SETE', 7)",
    "INSERT INTO CADUNI (CD_UNIDADE, NOMEFANTASIA, CD_TIPOPREST) VALUES (6, 'SEIS', 6)",
    "INSERT INTO CADSOCIAL (NMATRICULA, NOME, NCARTAO) VALUES (100, 'ANA', '898000000000001')",
    "INSERT INTO CADSOCIAL (NMATRICULA, NOME, NCARTAO) VALUES (101, 'BIA', NULL)",
    "INSERT INTO CADPROCED (CD_PROCED, NOME, ATIVO, VALIDA_IDADE, SEXO) VALUES ('0301010072', 'CONSULTA', 'S', 'N', 'A')",
    "INSERT INTO CADPROCED (CD_PROCED, NOME, ATIVO) VALUES ('0301010080', 'LIVRE', 's')",
    "INSERT INTO CADPROCED (CD_PROCED, NOME, ATIVO) VALUES ('0301010099', 'INATIVO', 'n')",
    "INSERT INTO CADPROCED (CD_PROCED, NOME) VALUES ('0301010102', 'PRESTADOR')",
    "INSERT INTO CADPROCED (CD_PROCED, NOME) VALUES ('0301010110', 'MODALIDADE 02')",
    "INSERT INTO CADPROCED (CD_PROCED, NOME, VALIDA_IDADE, IDADE_MIN, IDADE_MAX, SEXO) "
    "VALUES ('0301010129', 'ADULTA', 'S', 18, 130, 'F')",
    "INSERT INTO CADPROCED (CD_PROCED, NOME, SEXO) VALUES ('0301010137', 'AMBOS', 'F/M')",
    "INSERT INTO CADPROCED (CD_PROCED, NOME, SEXO) VALUES ('0301010145', 'QUALQUER', 'NAO SE APLICA')",
    "INSERT INTO CADPROCED (CD_PROCED, NOME) VALUES ('0301010153', 'UM PAR')",
    "INSERT INTO PM (CD_PROCED, CD_MODALIDADE) VALUES ('0301010072', '01')",
    "INSERT INTO PM (CD_PROCED, CD_MODALIDADE) VALUES ('0301010080', '01')",
    "INSERT INTO PM (CD_PROCED, CD_MODALIDADE) VALUES ('0301010099', '01')",
    "INSERT INTO PM (CD_PROCED, CD_MODALIDADE) VALUES ('0301010102', '05')",
    "INSERT INTO PM (CD_PROCED, CD_MODALIDADE) VALUES ('0301010110', '02')",
    "INSERT INTO PM (CD_PROCED, CD_MODALIDADE) VALUES ('0301010129', '06')",
    "INSERT INTO PM (CD_PROCED, CD_MODALIDADE) VALUES ('0301010137', '01')",
    "INSERT INTO PM (CD_PROCED, CD_MODALIDADE) VALUES ('0301010145', '01')",
    "INSERT INTO PR (CD_PROCED, CD_REGISTRO) VALUES ('0301010072', '01')",
    "INSERT INTO PR (CD_PROCED, CD_REGISTRO) VALUES ('0301010072', '02')",
    "INSERT INTO PR (CD_PROCED, CD_REGISTRO) VALUES ('0301010072', '07')",
    "INSERT INTO PR (CD_PROCED, CD_REGISTRO) VALUES ('0301010080', '01')",
    "INSERT INTO PP (CD_PROCED, CD_TIPOPREST) VALUES ('0301010102', 5)",
    "INSERT INTO PP (CD_PROCED, CD_TIPOPREST) VALUES ('0301010102', 7)",
    "INSERT INTO PC (CD_PROCED, CD_CID) VALUES ('0301010072', 'A00')",
    "INSERT INTO PC (CD_PROCED, CD_CID) VALUES ('0301010072', 'B01')",
    "INSERT INTO PCS (CD_PROCED, CD_CID) VALUES ('0301010072', 'C10')",
    "INSERT INTO PCBO (CD_PROCED, CD_CBO) VALUES ('0301010072', '225125')",
    "INSERT INTO PCBO (CD_PROCED, CD_CBO) VALUES ('0301010099', '225130')",
    "INSERT INTO TU_CHECK (CD_PROCED, CD_CHECK) VALUES ('0301010072', 10021)",
    "INSERT INTO PSRV (CD_PROCED, CD_SERVICO, CD_CLASS) VALUES ('0301010072', '135', '001')",
    "INSERT INTO PSRV (CD_PROCED, CD_SERVICO, CD_CLASS) VALUES ('0301010072', '135', '002')",
    "INSERT INTO PSRV (CD_PROCED, CD_SERVICO, CD_CLASS) VALUES ('0301010072', '121', '003')",
    "INSERT INTO PSRV (CD_PROCED, CD_SERVICO, CD_CLASS) VALUES ('0301010153', '140', '004')",
    "INSERT INTO PSRV (CD_PROCED, CD_SERVICO, CD_CLASS) VALUES ('0301010099', '135', '001')",
};

// One message the module showed, text and kind together. The defaulted comparison checks both, so
// the right words shown with the wrong kind still fail a test.
struct Mostrada {
  std::string texto;
  TipoMensagem tipo;
  bool operator==(const Mostrada&) const = default;
};

// GoogleTest finds this by argument-dependent lookup, so it must stay in the namespace of
// Mostrada. Without it a failed comparison would print the raw bytes of the object instead of the
// kind's number and the text.
void PrintTo(const Mostrada& m, std::ostream* os) { *os << static_cast<int>(m.tipo) << ":" << m.texto; }

// The data module and its database are shared by the whole suite, while the list of messages
// belongs to one test. A test that leaves rows or loaded datasets behind therefore changes what
// the next one sees and has to undo them itself.
class DmOvluSigtap : public ::testing::Test {
 protected:
  // Runs once, before the first test. The pointer is released into a static because the fixture
  // objects come and go with each test; TearDownTestSuite deletes it. The rows go in one by one in
  // the order of kSigtap.
  static void SetUpTestSuite() {
    t_ = OvluTeste::Cria(false).release();
    for (const char* sql : kSigtap) t_->Executa(sql);
  }
  static void TearDownTestSuite() { delete t_; }
  // GoogleTest builds a new fixture object for each test, and the message handler captures this
  // one. It has to be set again every time, or the shared module would go on writing into the list
  // of a fixture that is already destroyed.
  void SetUp() override {
    mostradas_.clear();
    t_->ovlu().Mensagens = [this](const std::string& texto, TipoMensagem tipo) { mostradas_.push_back({texto, tipo}); };
    // Puts back the defaults that ProcedureOfAnOutpatientLine changes from row to row: no check of
    // the patient's card, and unit 7, whose provider type is 7.
    t_->ovlu().vVerificarCnsBpi = false;
    Unidade(7);
  }
  // The provider type is taken from the current unit, so choosing 6 or 7 here decides whether
  // 0301010102, allowed for types 5 and 7, is refused or accepted.
  void Unidade(int unidade) {
    t_->dm().AbreUnidadeAtual(unidade);
  }
  // Turns a table's message into the expected list: an empty text means nothing may be shown, any
  // other text means exactly one message of kind Informacao. Tests that expect an Alerta build
  // their list themselves.
  std::vector<Mostrada> Info(const char* texto) {
    if (!*texto) return {};
    return {{texto, TipoMensagem::Informacao}};
  }

  static OvluTeste* t_;
  // Filled by the handler in the order of showing. Clear it before each case, since the
  // comparisons look at the whole list and a leftover message would fail the next case.
  std::vector<Mostrada> mostradas_;
};
OvluTeste* DmOvluSigtap::t_ = nullptr;

// The order of the rows matters for check 10014: it runs straight after 10021 on the same
// procedure, so an answer kept from the first query would show up as a wrong true. The code with
// quotes matches no PCS row when taken as a plain value, and so lets any secondary CID through, as
// 0301010080 does.
TEST_F(DmOvluSigtap, CidsCheckCodesCbosAndInstruments) {
  TdmOvlu& o = t_->ovlu();
  struct Caso {
    const char* nome;
    // A callable lets checks with different arguments, static ones included, share one table.
    // Nothing runs while the table is built; the loop calls them one at a time.
    std::function<bool()> verifica;
    bool esperado;
  };
  const Caso casos[] = {
      {"no PC row: any principal CID", [&] { return o.Validar_Cid_Principal("0301010080", "Z99"); }, true},
      {"a listed principal CID", [&] { return o.Validar_Cid_Principal("0301010072", "B01"); }, true},
      {"a principal CID not listed", [&] { return o.Validar_Cid_Principal("0301010072", "Z99"); }, false},
      {"a listed secondary CID", [&] { return o.Validar_Cid_Secundario("0301010072", "C10"); }, true},
      {"a principal CID is no secondary one", [&] { return o.Validar_Cid_Secundario("0301010072", "A00"); }, false},
      {"no PCS row: any secondary CID", [&] { return o.Validar_Cid_Secundario("0301010080", "A00"); }, true},
      {"check 10021", [&] { return o.Validar_Procedimento_Check("0301010072", 10021); }, true},
      {"check 10014 right after it", [&] { return o.Validar_Procedimento_Check("0301010072", 10014); }, false},
      {"a quote in the code is only a value", [&] { return o.Validar_Cid_Secundario("'OR'1'='1", "A00"); }, true},
      {"instrument 02", [&] { return o.Validar_Proc_Registro("0301010072", "02"); }, true},
      {"instrument 03", [&] { return o.Validar_Proc_Registro("0301010072", "03"); }, false},
      {"a CBO of the procedure", [&] { return o.Validar_Procedimento_Cbo("0301010072", "225125"); }, true},
      {"delivery 031001", [] { return TdmOvlu::Procedimento_de_Parto("0310010039"); }, true},
      {"delivery 041101", [] { return TdmOvlu::Procedimento_de_Parto("0411010034"); }, true},
      {"no delivery", [] { return TdmOvlu::Procedimento_de_Parto("0301010072"); }, false},
  };
  for (const Caso& c : casos) {
    EXPECT_EQ(c.verifica(), c.esperado) << c.nome;
    // These checks answer only through their result. Even the rows that expect false must show no
    // message, which leaves the wording to the caller.
    EXPECT_TRUE(mostradas_.empty()) << c.nome;
  }
  // Kept out of the table because a refused CBO, unlike the refusals above, does show a message,
  // and as an Alerta. The list needs no clearing here, as the loop has just checked that it is
  // empty.
  EXPECT_FALSE(o.Validar_Procedimento_Cbo("0301010072", "999999"));
  EXPECT_EQ(mostradas_,
            (std::vector<Mostrada>{{"Procedimento incompatível com o CBO do Profissional!", TipoMensagem::Alerta}}));
}

// The defaults of Caso pass every check for 0301010072, so a row names just the fields that matter
// to it. Ages show the limits as inclusive: for 18 to 130, 17 and 131 are refused, 18 and 130
// pass, and an empty or blank age counts as 0 and is refused.
TEST_F(DmOvluSigtap, ProcedureOfAnOutpatientLine) {
  // Designated initializers must follow the order of declaration, so moving a field here breaks
  // the rows that name it together with a later or earlier one.
  struct Caso {
    const char* nome;
    const char* proc;
    int unidade = 7;
    // Text rather than a number, so that a missing age and a blank one can be told apart from a
    // typed 0.
    const char* idade = "30";
    const char* sexo = "M";
    const char* cns_prof = "7000";
    const char* carater = "01";
    // Patient 100 has a card and 101 has none; an empty text stands for no patient given.
    // Instrument 02 requires the patient, while 0301010080, with instrument 01 only, accepts the
    // empty text.
    const char* matricula = "100";
    const char* cid = "A00";
    const char* cbo = "225125";
    // Copied to vVerificarCnsBpi. Patient 101, who has no card, passes while it is false and is
    // refused when it is true; patient 100 passes either way.
    bool cns_bpi = false;
    const char* mensagem = "";  // empty: passes
  };
  const Caso casos[] = {
      {.nome = "an 8-character code", .proc = "03010100",
       .mensagem = "Este procedimento não é mais permitido para a nova tabela Unificada!"},
      {.nome = "inactive in any case", .proc = "0301010099", .mensagem = "Este procedimento está inativo!"},
      {.nome = "provider type 7 of 5 and 7", .proc = "0301010102"},
      {.nome = "provider type 6", .proc = "0301010102", .unidade = 6,
       .mensagem = "Procedimento não é compatível com o tipo de prestador definido no cadastro da Unidade de Saúde!"},
      {.nome = "modality 02", .proc = "0301010110",
       .mensagem = "Procedimento não é compatível com a modalidade do lançamento!"},
      {.nome = "no CADPROCED row", .proc = "0301019999",
       .mensagem = "Procedimento não é compatível com a modalidade do lançamento!"},
      {.nome = "age 17", .proc = "0301010129", .idade = "17", .sexo = "F",
       .mensagem = "Procedimento não é compatível com a idade do paciente!"},
      {.nome = "age 18", .proc = "0301010129", .idade = "18", .sexo = "F"},
      {.nome = "age 130", .proc = "0301010129", .idade = "130", .sexo = "F"},
      {.nome = "age 131", .proc = "0301010129", .idade = "131", .sexo = "F",
       .mensagem = "Procedimento não é compatível com a idade do paciente!"},
      {.nome = "no age is 0", .proc = "0301010129", .idade = "", .sexo = "F",
       .mensagem = "Procedimento não é compatível com a idade do paciente!"},
      {.nome = "a blank age is 0", .proc = "0301010129", .idade = " ", .sexo = "F",
       .mensagem = "Procedimento não é compatível com a idade do paciente!"},
      {.nome = "F only: M", .proc = "0301010129", .sexo = "M",
       .mensagem = "Procedimento não é compatível com o sexo do paciente!"},
      {.nome = "F only: A", .proc = "0301010129", .sexo = "A",
       .mensagem = "Procedimento não é compatível com o sexo do paciente!"},
      {.nome = "F only: F", .proc = "0301010129", .sexo = "F"},
      {.nome = "F/M: M", .proc = "0301010137", .sexo = "M"},
      {.nome = "F/M: A", .proc = "0301010137", .sexo = "A"},
      {.nome = "F/M: no sex", .proc = "0301010137", .sexo = "",
       .mensagem = "Procedimento não é compatível com o sexo do paciente!"},
      {.nome = "A: F", .proc = "0301010072", .sexo = "F"},
      {.nome = "NAO SE APLICA: no sex", .proc = "0301010145", .sexo = ""},
      {.nome = "instrument 01 only: nothing required", .proc = "0301010080", .cns_prof = "", .carater = "",
       .matricula = "", .cid = "", .cbo = "999999"},
      {.nome = "02: professional's card", .proc = "0301010072", .cns_prof = "",
       .mensagem = "CNS do profissional é obrigatório para este procedimento!"},
      {.nome = "02: a blank professional's card", .proc = "0301010072", .cns_prof = "  ",
       .mensagem = "CNS do profissional é obrigatório para este procedimento!"},
      {.nome = "02: character", .proc = "0301010072", .carater = "",
       .mensagem = "Caráter de atendimento é obrigatório para este procedimento!"},
      {.nome = "02: patient", .proc = "0301010072", .matricula = "",
       .mensagem = "Informar o paciente é obrigatório para este procedimento!"},
      {.nome = "02: patient without a card, switch off", .proc = "0301010072", .matricula = "101"},
      {.nome = "02: patient without a card, switch on", .proc = "0301010072", .matricula = "101", .cns_bpi = true,
       .mensagem = "O CNS do paciente é obrigatório para este procedimento!"},
      {.nome = "02: patient with a card, switch on", .proc = "0301010072", .cns_bpi = true},
      {.nome = "02: no CID", .proc = "0301010072", .cid = "",
       .mensagem = "O CID é obrigatório para este procedimento!"},
      {.nome = "02: a CID not listed", .proc = "0301010072", .cid = "Z99",
       .mensagem = "Procedimento não é compatível com o CID informado!"},
      {.nome = "a CBO not listed", .proc = "0301010072", .cbo = "999999",
       .mensagem = "Procedimento não é compatível com o CBO da Especialidade do Lançamento!"},
      {.nome = "another procedure's CBO", .proc = "0301010072", .cbo = "225130",
       .mensagem = "Procedimento não é compatível com o CBO da Especialidade do Lançamento!"},
  };
  for (const Caso& c : casos) {
    // Unit and switch are set for every row, not just where they differ: the row with unit 6 is
    // followed by rows that count on unit 7, and the row that turns the card check on would
    // otherwise affect those after it.
    Unidade(c.unidade);
    t_->ovlu().vVerificarCnsBpi = c.cns_bpi;
    mostradas_.clear();
    // The arguments follow the method's order, not that of Caso: the CBO comes first, and the CID
    // stands before the character and the patient. An empty expected message means the line must
    // be accepted.
    EXPECT_EQ(t_->ovlu().Validar_Procedimento(c.cbo, c.proc, c.idade, c.sexo, c.cns_prof, c.cid, c.carater,
                                              c.matricula),
              !*c.mensagem)
        << c.nome;
    // A refusal shows one message, so the first check that fails ends the validation. The inactive
    // 0301010099 proves part of the order: its only CBO is 225130 and the row passes 225125, yet
    // just the inactive message appears.
    EXPECT_EQ(mostradas_, Info(c.mensagem)) << c.nome;
  }
}

// The inactive row passes 135/001, a pair that 0301010099 does have, so only its inactivity can
// cause the refusal. A service of one blank counts as not given.
TEST_F(DmOvluSigtap, ServiceAndClassification) {
  TdmOvlu& o = t_->ovlu();
  struct Caso {
    const char* nome;
    const char* proc;
    const char* servico;
    const char* classe;
    const char* mensagem;
  };
  const Caso casos[] = {
      {"no PSRV row, nothing given", "0301010080", "", "", ""},
      {"inactive", "0301010099", "135", "001", "Este procedimento está inativo!"},
      {"nothing given", "0301010072", " ", "", "Para este Procedimento é obrigatório informar Serviço/Classificação!"},
      {"a pair the procedure lacks", "0301010072", "135", "009",
       "Procedimento não é compatível com o Serviço/Classificação informado! Verifique as compatibilidades do "
       "cadastro de Procedimento!"},
      {"a pair of the procedure", "0301010072", "135", "002", ""},
  };
  // Shared by the table and by the two cases after it, which need the unit's pairs loaded first
  // and so cannot be rows of the table.
  auto verifica = [&](const Caso& c) {
    mostradas_.clear();
    EXPECT_EQ(o.Validar_Proc_Serv_Class(c.proc, c.servico, c.classe), !*c.mensagem) << c.nome;
    EXPECT_EQ(mostradas_, Info(c.mensagem)) << c.nome;
  };
  // Runs before the test loads any pairs for the unit. In this state 135/002 passes because the
  // procedure has it, and the unit's own pairs are not held against it.
  for (const Caso& c : casos) verifica(c);
  // Once a form has loaded the unit's pairs, a pair it lacks is refused.
  o.cdsCadUniServ.LoadFromColumns({{"CD_SERVICO", data::FieldType::String, 3}, {"CD_CLASS", data::FieldType::String, 3}},
                                  {{Variant("121"), Variant("003")}});
  // The same pair 135/002 that passed in the table is refused now, since the loaded dataset holds
  // only 121/003. The procedure still allows it, so the message is the one about the unit.
  verifica({"a pair the unit lacks", "0301010072", "135", "002",
            "Serviço/Classificação não está habilitado no cadastro desta Unidade de Saúde!"});
  verifica({"a pair the unit has", "0301010072", "121", "003", ""});
  // The dataset belongs to the shared module. Left open, it would keep the unit's check active for
  // the tests that follow.
  o.cdsCadUniServ.Close();
}

// The line starts at 999/999, a pair no table holds, which makes three outcomes distinct: a new
// pair was written, the old one was left alone, or both fields were emptied. A single pair is
// written even if the unit does not enable it; with several, one the unit enables is needed.
TEST_F(DmOvluSigtap, ServiceAndClassificationOfALine) {
  struct Caso {
    const char* nome;
    const char* proc;
    std::vector<const char*> da_unidade;  // "SSS/CCC"
    const char* esperado;                 // the line's pair afterwards, "" for none
  };
  const Caso casos[] = {
      {"three pairs, the unit enables the second", "0301010072", {"140/004", "135/002"}, "135/002"},
      {"three pairs, the unit enables none", "0301010072", {"140/004"}, "999/999"},
      {"three pairs, the unit has none", "0301010072", {}, "999/999"},
      {"one pair", "0301010153", {}, "140/004"},
      {"no pair", "0301010080", {"135/002"}, "/"},
  };
  for (const Caso& c : casos) {
    // Rows of the previous case would otherwise still enable their pairs: 135/002 from the first
    // case would turn the expected 999/999 of the second into 135/002.
    t_->Executa("DELETE FROM CADUNI_SERV_CLASS");
    // Each text is cut by position: for "140/004" the first three characters give service 140, and
    // the three from offset 4 give class 004. The codes must therefore stay three characters long.
    for (const char* par : c.da_unidade)
      t_->Executa("INSERT INTO CADUNI_SERV_CLASS (CD_UNIDADE, CD_SERVICO, CD_CLASS) VALUES (7, '" +
                  std::string(par, 3) + "', '" + std::string(par + 4, 3) + "')");
    // The unit is opened again only after the rows of this case are in place.
    Unidade(7);
    TClientDataSet linha("cdsLinha");
    linha.LoadFromColumns({{"CD_PROCED", data::FieldType::String, 10},
                           {"CD_SERVICO", data::FieldType::String, 3},
                           {"CD_CLASS", data::FieldType::String, 3}},
                          {{Variant(c.proc), Variant("999"), Variant("999")}});
    // The check writes to the line's other fields through the dataset of the field it is given, so
    // the line has to be in edit state beforehand.
    linha.Edit();
    t_->ovlu().Verifica_Servico_Classificacao(linha.FieldByName("CD_PROCED"));
    // Joining the two fields lets one comparison cover both; a procedure without pairs leaves both
    // empty, which reads as "/".
    EXPECT_EQ(linha.FieldByName("CD_SERVICO").AsString() + "/" + linha.FieldByName("CD_CLASS").AsString(),
              c.esperado)
        << c.nome;
    // The auxiliary dataset is shared by the module, so the check must close it on every path,
    // including those that leave the line unchanged.
    EXPECT_FALSE(t_->ovlu().cdsAux.Active()) << c.nome;
  }
  // The last case leaves 135/002 enabled for unit 7 in the shared database.
  t_->Executa("DELETE FROM CADUNI_SERV_CLASS");
}

// Each refused row lacks exactly one of the three required values, so its message can be traced to
// that value. An origin of one blank counts as missing.
TEST_F(DmOvluSigtap, RaasDataOfASheet) {
  struct Caso {
    const char* nome;
    bool admissao;
    const char* origem;
    const char* local;
    const char* mensagem;
  };
  const Caso casos[] = {
      {"no admission date", false, "01", "C", "A data de admissão do paciente é obrigatória para este procedimento!"},
      {"no origin", true, " ", "C", "A origem do paciente é obrigatória para este procedimento!"},
      {"no place", true, "01", "", "O local do atendimento é obrigatório para este procedimento!"},
      {"complete", true, "01", "C", ""},
  };
  for (const Caso& c : casos) {
    // A new sheet for each case, because a refusal changes FLG_RAAS from S to N and a reused sheet
    // would carry that over.
    TClientDataSet ficha("cdsFicha");
    ficha.LoadFromColumns({{"FLG_RAAS", data::FieldType::String, 1},
                           {"DT_ADMISSAO_RAAS", data::FieldType::Date},
                           {"CD_ORIGEM_RAAS", data::FieldType::String, 2},
                           {"FLG_LOCAL_RAAS", data::FieldType::String, 1}},
                          {{Variant("S"), c.admissao ? Variant(Date::FromYMD(2025, 3, 10)) : Variant::Null(), Variant(c.origem),
                            Variant(c.local)}});
    mostradas_.clear();
    EXPECT_EQ(t_->ovlu().Validar_Proc_RAAS(ficha), !*c.mensagem) << c.nome;
    // The test never calls Edit, so the check itself puts the sheet into edit state and leaves it
    // there, even when everything is complete. Posting or cancelling is up to the caller.
    EXPECT_EQ(ficha.State(), data::dsEdit) << c.nome;
    EXPECT_EQ(ficha.FieldByName("FLG_RAAS").AsString(), *c.mensagem ? "N" : "S") << c.nome;
    // These refusals are of kind Alerta, so Info, which builds Informacao messages, does not fit
    // here.
    if (*c.mensagem)
      EXPECT_EQ(mostradas_, (std::vector<Mostrada>{{c.mensagem, TipoMensagem::Alerta}})) << c.nome;
    else
      EXPECT_TRUE(mostradas_.empty()) << c.nome;
  }
  // A sheet without the RAAS columns: the error is shown and the caller gets false.
  TClientDataSet outra("cdsFicha");
  // With NFICHA as the only column, looking up FLG_RAAS fails. The check has to catch that error
  // itself, as an exception passing through would end this test.
  outra.LoadFromColumns({{"NFICHA", data::FieldType::Integer}}, {{Variant(1)}});
  mostradas_.clear();
  EXPECT_FALSE(t_->ovlu().Validar_Proc_RAAS(outra));
  // Must stop the test on failure, because the next line reads the first element.
  ASSERT_EQ(mostradas_.size(), 1u);
  EXPECT_NE(mostradas_[0].texto.find("FLG_RAAS"), std::string::npos) << mostradas_[0].texto;
}

}  // namespace
}  // namespace orv::test

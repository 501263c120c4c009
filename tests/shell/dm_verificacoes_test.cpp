// The main data module's checks and lookups on data, each a table of cases: closed competences,
// button rights, active patients, postal codes, required fields, free logins, neighbourhoods,
// reference counts, lotations, the procedure check and the queue calls with an injected clock.
#include <gtest/gtest.h>

#include "shell/u_permissoes.h"
#include "tests/shell/dm_teste.h"

namespace orv::test {
namespace {

using data::TClientDataSet;

// Runs in order, so units, towns and professionals exist before the rows that name them. The
// expected values below come from here: patients 2, 3 and 4 share neighbourhood 00007, which makes
// three references, and the PK counters of 40 and 5 make the next codes 41 for REGIAO and 6 for
// CHAMADAS. P_MOD has no PM row on purpose, while P_IDADE and P_SEXO have one and so get past the
// modality check to the check they are meant for.
const std::vector<const char*> kCargaVerificacoesTest = {
    "INSERT INTO CADUNI (CD_UNIDADE, NOMEFANTASIA, CD_TIPOPREST) VALUES (1, 'ALFA', 3)",
    "INSERT INTO CADMUN (CD_MUNICIPIO, MUNICIPIO, UF) VALUES ('3550308', 'SAO PAULO', 'SP')",
    "INSERT INTO CADMEDICO (CD_MEDICO, NOME) VALUES ('M1', 'ANA')",
    "INSERT INTO UNIDADE_PROF_ESPEC (CD_UNIDADE, CD_MEDICO, CD_ESPEC) VALUES (1, 'M1', '001')",
    // Profile 10 has rights in another module only; user 20 takes them; user 30 has its own.
    "INSERT INTO USUARIOS (CODIGO, NOME, FLG_PERFIL) VALUES (10, 'PERFIL', 'S')",
    "INSERT INTO USUARIOS (CODIGO, NOME, CD_PERFIL) VALUES (20, 'bia', 10)",
    "INSERT INTO USUARIOS (CODIGO, NOME) VALUES (30, 'caio')",
    "INSERT INTO PERMISSAO (CODIGO, OPCAO, MODULO, INC) VALUES (10, 'F_ZZZ_A', 'ZZZ', 'S')",
    "INSERT INTO PERMISSAO (CODIGO, OPCAO, MODULO, INC) VALUES (30, 'F_OVLU_A', 'OVLU', 'S')",
    "INSERT INTO PERMISSAO (CODIGO, OPCAO, MODULO, INC) VALUES (30, 'F_OVLU_B', 'OVLU', 'N')",
    "INSERT INTO CADSOCIAL (NMATRICULA, NOME, ATIVO, OBITO) VALUES (1, 'INATIVA', 'F', 'T')",
    "INSERT INTO CADSOCIAL (NMATRICULA, NOME, ATIVO, OBITO, CD_BAIRRO) VALUES (2, 'ATIVA', 'T', 'F', '00007')",
    "INSERT INTO CADSOCIAL (NMATRICULA, NOME, CD_BAIRRO) VALUES (3, 'B', '00007')",
    "INSERT INTO CADSOCIAL (NMATRICULA, NOME, CD_BAIRRO) VALUES (4, 'C', '00007')",
    "INSERT INTO REGIAO (CD_BAIRRO, DESCRICAO, CD_MUNICIPIO) VALUES ('00007', 'CENTRO', '3550308')",
    "INSERT INTO PK (TABELA, ID) VALUES ('REGIAO', 40)", "INSERT INTO PK (TABELA, ID) VALUES ('CHAMADAS', 5)",
    "INSERT INTO CAMPOS_OBRIGATORIOS (TABELA, CAMPO, DESCRICAO) VALUES ('CADSOCIAL', 'NOME', 'Nome')",
    "INSERT INTO CAMPOS_OBRIGATORIOS (TABELA, CAMPO, DESCRICAO) VALUES ('OUTRA', 'SEM_CAMPO', 'Sem campo')",
    // Procedures: inactive; of another kind of provider; without modality; by age; by sex; of
    // registration 02 with its CIDs and occupations.
    "INSERT INTO CADPROCED (CD_PROCED, ATIVO) VALUES ('P_INATIVO', 'n')",
    "INSERT INTO CADPROCED (CD_PROCED, ATIVO) VALUES ('P_PREST', 'S')",
    "INSERT INTO PP (CD_PROCED, CD_TIPOPREST) VALUES ('P_PREST', 5)",
    "INSERT INTO CADPROCED (CD_PROCED, ATIVO) VALUES ('P_MOD', 'S')",
    "INSERT INTO CADPROCED (CD_PROCED, ATIVO, VALIDA_IDADE, IDADE_MIN, IDADE_MAX) VALUES ('P_IDADE', 'S', 'S', 10, 20)",
    "INSERT INTO PM (CD_PROCED, CD_MODALIDADE) VALUES ('P_IDADE', '01')",
    "INSERT INTO CADPROCED (CD_PROCED, ATIVO, SEXO) VALUES ('P_SEXO', 'S', 'F')",
    "INSERT INTO PM (CD_PROCED, CD_MODALIDADE) VALUES ('P_SEXO', '05')",
    "INSERT INTO CADPROCED (CD_PROCED, ATIVO, SEXO) VALUES ('P_02', 'S', 'M/F')",
    "INSERT INTO PP (CD_PROCED, CD_TIPOPREST) VALUES ('P_02', 3)",
    "INSERT INTO PM (CD_PROCED, CD_MODALIDADE) VALUES ('P_02', '01')",
    "INSERT INTO PR (CD_PROCED, CD_REGISTRO) VALUES ('P_02', '02')",
    "INSERT INTO PC (CD_PROCED, CD_CID) VALUES ('P_02', 'A00')",
    "INSERT INTO PC (CD_PROCED, CD_CID) VALUES ('P_02', 'B00')",
    "INSERT INTO PCBO (CD_PROCED, CD_CBO) VALUES ('P_02', '225125')",
    "INSERT INTO PCBO (CD_PROCED, CD_CBO) VALUES ('P_INATIVO', '225130')",  // another procedure's occupation
};

// Rows that point at others go before the rows they point at, for example CADSOCIAL before REGIAO
// and REGIAO before CADMUN. Users lose their CD_PERFIL first, since a profile is itself a row of
// USUARIOS. CBPA, FATURA_BPA_TU, CHAMADAS and CEP are filled by single tests and not by the load,
// so a table that a new test fills must be added here too.
const std::vector<const char*> kLimpaVerificacoesTest = {
    "DELETE FROM FATURA_BPA_TU",
    "DELETE FROM CBPA",
    "DELETE FROM CHAMADAS",
    "DELETE FROM PCBO",
    "DELETE FROM PC",
    "DELETE FROM PR",
    "DELETE FROM PM",
    "DELETE FROM PP",
    "DELETE FROM CADPROCED",
    "DELETE FROM CAMPOS_OBRIGATORIOS",
    "DELETE FROM CADSOCIAL",
    "DELETE FROM REGIAO",
    "DELETE FROM CEP",
    "DELETE FROM PERMISSAO",
    "UPDATE USUARIOS SET CD_PERFIL = NULL",
    "DELETE FROM USUARIOS",
    "DELETE FROM UNIDADE_PROF_ESPEC",
    "DELETE FROM CADMEDICO",
    "DELETE FROM CADMUN",
    "DELETE FROM CADUNI",
    "DELETE FROM PK",
};

// Reloads the same rows before each test, so codes and counts stay fixed whatever order the tests
// run in.
class DmVerificacoesTest : public DmTeste {
 protected:
  void SetUp() override { Prepara(kLimpaVerificacoesTest, kCargaVerificacoesTest); }
  // Reads whether the postal-code table holds rows, as the main form does on opening.
  void LeCep() {
    // Both lists stay empty because only the side effect matters here: the call sets ImportouCEP
    // from the postal-code table. A test that changes the table calls this again before it checks
    // codes.
    std::vector<AcaoPermissao> acoes;
    std::vector<EntradaMenu> menus;
    dm_->AplicaPermissoesMenu(acoes, menus, 0, "OVLU");
  }
};

TEST_F(DmVerificacoesTest, ButtonRights) {
  struct Caso {
    const char* opcao;
    int usuario;
    const char* tipo;
    bool resultado;
  };
  // User 20 has no rows of its own and takes those of profile 10, which are for ZZZ only, so OVLU
  // counts as having no rights set and everything is open. User 30 has OVLU rows, which turns the
  // rule round: F_OVLU_C has no row and is hidden. F_OVLU_A has INC 'S' but no ALT value, and the
  // missing value counts as no. F_OVLU_B shows that a row alone is enough for VIS, even with INC
  // 'N', and that BLQ is then true.
  const Caso casos[] = {
      // The profile has rights in another module only: the module's buttons are open, not blocked.
      {"F_OVLU_X", 20, "VIS", true},
      {"F_OVLU_X", 20, "INC", true},
      {"F_OVLU_X", 20, "BLQ", false},
      // User 0.
      {"F_OVLU_A", 0, "VIS", true},
      {"F_OVLU_A", 0, "BLQ", false},
      // Rights of the module: the row decides, and its column for a right.
      {"F_OVLU_A", 30, "INC", true},
      {"f_ovlu_a", 30, "ALT", false},
      {"F_OVLU_B", 30, "INC", false},
      {"F_OVLU_B", 30, "VIS", true},
      {"F_OVLU_B", 30, "BLQ", true},
      {"F_OVLU_C", 30, "VIS", false},
  };
  for (const Caso& c : casos)
    EXPECT_EQ(dm_->VerificaPermissaoBotao(c.opcao, c.usuario, c.tipo), c.resultado)
        << c.opcao << " " << c.usuario << " " << c.tipo;
}

TEST_F(DmVerificacoesTest, ActivePatient) {
  struct Caso {
    const char* matricula;
    bool resultado;
    std::vector<std::string> mensagens;
  };
  // Patient 1 is both inactive and dead and must give both messages in this order, so the first
  // finding does not end the check. An unknown number and a blank one are accepted: the check
  // refuses only patients it finds in a bad state.
  const Caso casos[] = {
      {"1", false, {"Paciente INATIVO! A operação será cancelada!", "Paciente FALECIDO! A operação será cancelada!"}},
      {"2", true, {}},
      {"99", true, {}},
      {" ", true, {}},
  };
  for (const Caso& c : casos) {
    // The handler only appends, so without this a case would also see the messages of the cases
    // before it.
    mensagens_.clear();
    EXPECT_EQ(dm_->Validar_Paciente_Ativo(c.matricula), c.resultado) << c.matricula;
    EXPECT_EQ(mensagens_, c.mensagens) << c.matricula;
  }
}

TEST_F(DmVerificacoesTest, PostalCodes) {
  // With no postal codes loaded there is nothing to compare with, so both checks accept any value,
  // even an unknown code with an unknown town.
  LeCep();
  for (const char* cep : {"01001-000", "99999-999", ""}) EXPECT_TRUE(dm_->Validar_CEP(cep)) << "empty table: " << cep;
  EXPECT_TRUE(dm_->Validar_CEP_Municipio("99999-999", "1234567"));

  // The stored forms differ from what callers pass: the code has no hyphen, and the town has six
  // digits where callers give seven. So 01001-000 must match 01001000, and 3550308 must match
  // 355030.
  Executa("INSERT INTO CEP (CD_CEP, CD_MUNICIPIO) VALUES ('01001000', '355030')");
  LeCep();
  struct Caso {
    const char* cep;
    const char* municipio;
    bool cep_ok;
    bool municipio_ok;
  };
  // 3304557 does not begin with 355030, so the code exists but belongs to another town. An unknown
  // code fails both checks. A blank code or a blank town passes, since there is nothing to check.
  const Caso casos[] = {
      {"01001-000", "3550308", true, true},  {"01001-000", " 3304557", true, false},
      {"99999-999", "3550308", false, false}, {"", "3550308", true, true},
      {"01001-000", "", true, true},
  };
  for (const Caso& c : casos) {
    EXPECT_EQ(dm_->Validar_CEP(c.cep), c.cep_ok) << c.cep;
    EXPECT_EQ(dm_->Validar_CEP_Municipio(c.cep, c.municipio), c.municipio_ok) << c.cep << " " << c.municipio;
  }
}

TEST_F(DmVerificacoesTest, RequiredFields) {
  // Built in memory with NOME as its only field, so the rule for SEM_CAMPO meets a dataset that
  // lacks the field.
  TClientDataSet cds("cdsTeste");
  cds.AddField("NOME", data::FieldType::String, 20);
  cds.CreateDataSet();
  struct Caso {
    const char* tabela;
    const char* nome;
    bool resultado;
    const char* mensagem;
  };
  // The rules come from CAMPOS_OBRIGATORIOS by table name, and the message shows the rule's
  // DESCRICAO, not the field name. A value of blanks counts as missing. NENHUMA has no rules, so
  // even an empty name passes.
  const Caso casos[] = {
      {"CADSOCIAL", "ANA", true, ""},
      {"CADSOCIAL", "  ", false, "O Campo [ Nome ] é obrigatório!"},
      {"OUTRA", "ANA", false, "O Campo [ Sem campo ] é obrigatório!"},  // a field the dataset lacks
      {"NENHUMA", "", true, ""},
  };
  for (const Caso& c : casos) {
    mensagens_.clear();
    // Leaves the row added next as the only one, so the check reads this case's value.
    cds.EmptyDataSet();
    Novo(cds, [&](TClientDataSet& d) { d.FieldByName("NOME").SetAsString(c.nome); });
    EXPECT_EQ(dm_->CamposObrigatorios(c.tabela, cds), c.resultado) << c.tabela << " " << c.nome;
    EXPECT_EQ(UltimaMensagem(), c.mensagem) << c.tabela << " " << c.nome;
  }
}

// The second argument is the code of the user who wants the login, and that user's own row does
// not count as taken. So bia is free for user 20, who has it, and taken for user 30.
TEST_F(DmVerificacoesTest, LoginAvailable) {
  EXPECT_TRUE(dm_->LoginDisponivel("bia", "20")) << "the user's own login";
  EXPECT_FALSE(dm_->LoginDisponivel("bia", "30"));
  EXPECT_TRUE(dm_->LoginDisponivel("novo", "0"));
}

TEST_F(DmVerificacoesTest, NeighbourhoodFoundOrRegistered) {
  mm_.US_LOGIN = "ADMIN";
  struct Caso {
    const char* nome;
    bool cadastrar;
    const char* codigo;
  };
  // The order matters, as each case builds on the one before. JARDIM is unknown and gives an empty
  // code while cadastrar is false. A blank name is not registered even when cadastrar is true.
  // Then JARDIM is registered: the PK counter goes from 40 to 41, padded to five digits as 00041.
  // The last case finds that row instead of taking 42.
  const Caso casos[] = {
      {"CENTRO", false, "00007"}, {"JARDIM", false, ""}, {" ", true, ""}, {"JARDIM", true, "00041"},
      {"JARDIM", true, "00041"},  // found the second time
  };
  for (const Caso& c : casos) {
    // Starts with a value no case expects, so an empty result shows that the call cleared it.
    std::string codigo = "x";
    dm_->RetornaBairro(c.nome, "3550308", c.cadastrar, codigo);
    EXPECT_EQ(codigo, c.codigo) << c.nome << " " << c.cadastrar << ": " << UltimaMensagem();
  }
  EXPECT_EQ(Linhas("SELECT CD_BAIRRO, DESCRICAO, CD_MUNICIPIO FROM REGIAO WHERE DESCRICAO = 'JARDIM'"),
            (Tabela{{"00041", "JARDIM", "3550308"}}));
  // One log line for five calls: lookups leave no trace, and only the registration is logged.
  EXPECT_EQ(Linhas("SELECT ACAO, TABELA FROM LOG", log_), (Tabela{{"INCLUIU", "REGIAO"}}));
}

TEST_F(DmVerificacoesTest, UnificationTexts) {
  EXPECT_EQ(dm_->UnificarPegaReferencias("CADSOCIAL", "CD_BAIRRO", "00007"), " com 3 referência(s)");
  // No references gives an empty text rather than a count of zero, so the caller can append the
  // result as it is.
  EXPECT_EQ(dm_->UnificarPegaReferencias("CADSOCIAL", "CD_BAIRRO", "00008"), "");
  // A field argument that is more than a column name must end in an exception, not in a count.
  EXPECT_THROW(dm_->UnificarPegaReferencias("CADSOCIAL", "CD_BAIRRO) FROM USUARIOS --", "1"), data::EDatabaseError);
  // Mind the argument order: old code, old name, new name, new code. The text puts the code before
  // the name on both sides.
  EXPECT_EQ(Tdm::UnificarMontaConfirmacao("7", "CENTRO", "CENTRO NOVO", "9"),
            "Substituir o cadastro: \r\r7-CENTRO\r\rPelo: \r\r9-CENTRO NOVO\r\r\rAtenção, pois esta alteração não "
            "poderá ser desfeita!\r\rDeseja continuar?");
}

// A unit's competence is closed once its BPA lines are stored; the competence is the CBPA period
// holding the date, given as the callers write it, "MM/DD/YYYY".
TEST_F(DmVerificacoesTest, ClosedCompetence) {
  // A period is not a calendar month: competence 05 runs from April 21 to May 20. Lines are stored
  // for unit 1 in 05 and for unit 2 in 06, one of type C and one of type I, and either type closes
  // the competence. The October period has no lines, so reading 05/10/2026 as October 5 would give
  // false where the first case expects true.
  for (const char* sql : {
           "INSERT INTO CBPA (ANO, MES, DT_INI, DT_FIM) VALUES ('2026', '05', '2026-04-21', '2026-05-20')",
           "INSERT INTO CBPA (ANO, MES, DT_INI, DT_FIM) VALUES ('2026', '06', '2026-05-21', '2026-06-20')",
           "INSERT INTO CBPA (ANO, MES, DT_INI, DT_FIM) VALUES ('2026', '10', '2026-09-21', '2026-10-20')",
           "INSERT INTO FATURA_BPA_TU (ID_FATURA_BPA_TU, TIPO_BPA, CD_UNIDADE, ANO, MES) VALUES (1, 'C', 1, '2026', '05')",
           "INSERT INTO FATURA_BPA_TU (ID_FATURA_BPA_TU, TIPO_BPA, CD_UNIDADE, ANO, MES) VALUES (2, 'I', 2, '2026', '06')",
       })
    Executa(sql);
  struct Caso {
    const char* unidade;
    const char* data;
    bool fechada;
  };
  // For unit 2, June 1 falls between May 21 and June 20, which is competence 06, where that unit
  // has lines: closed. May 10 falls in 05, where only unit 1 has lines: open.
  const Caso casos[] = {
      {"1", "05/10/2026", true},   // May 10: the closed competence, not October 5
      {"1", "04/21/2026", true},   // its first day
      {"1", "05/20/2026", true},   // its last day
      {"1", "05/21/2026", false},  // the next competence, still open
      {"1", "04/20/2026", false},  // before any period
      {"1", "10/05/2026", false},  // October 5: a period without lines
      {"2", "05/10/2026", false},  // another unit's competence is open
      {"2", "06/01/2026", true},
  };
  for (const Caso& c : casos)
    EXPECT_EQ(dm_->Verifica_Competencia_Fechada(c.unidade, c.data), c.fechada) << c.unidade << " " << c.data;
  EXPECT_EQ(UltimaMensagem(), "") << "no message";
}

TEST_F(DmVerificacoesTest, Lotation) {
  EXPECT_TRUE(dm_->Validar_Lotacao("1", "M1", "001"));
  // The unit and the professional match the stored row and only the specialty differs, so all
  // three must match together.
  EXPECT_FALSE(dm_->Validar_Lotacao("1", "M1", "002"));
  EXPECT_EQ(UltimaMensagem(), "Profissional não está habilitado para esta ESPECIALIDADE! \r\n\r\nA operação será cancelada!");

  // A blank professional is accepted without a read: a module without a database answers it.
  Configuracao sem_banco = config_;
  sem_banco.banco = main_->options().location + ".inexistente";
  Tdm dm(mm_, sem_banco);
  EXPECT_TRUE(dm.Validar_Lotacao("1", " ", "001"));
  // Shows that this module really cannot read: with a professional given, the same call throws, so
  // the acceptance above came without a query.
  EXPECT_ANY_THROW(dm.Validar_Lotacao("1", "M1", "001"));
}

TEST_F(DmVerificacoesTest, ProcedureCheck) {
  // The provider check compares a procedure's PP rows with the working unit's CD_TIPOPREST, which
  // is 3 here. It must be open before any procedure is checked.
  dm_->AbreUnidadeAtual(1);
  struct Caso {
    const char* procedimento;
    const char* cbo;
    const char* matricula;
    const char* carater;
    const char* cid;
    const char* cns;
    const char* sexo;
    const char* idade;
    const char* mensagem;  // "" when accepted
  };
  // P_PREST allows provider type 5 only and is refused for a unit of type 3, while P_MOD has no PP
  // rows and gets past that check. P_IDADE allows ages 10 to 20: 21 and a missing age are refused,
  // 15 passes. Only P_02 has registration 02, so its cases blank one required value at a time,
  // whereas P_IDADE and P_SEXO pass with all of them empty. CBO 225130 is stored, but for
  // P_INATIVO, so the occupation must be looked up together with the procedure.
  const Caso casos[] = {
      {"P_INATIVO", "", "", "", "", "", "M", "30", "Este procedimento está inativo!"},
      {"P_PREST", "", "", "", "", "", "M", "30",
       "Procedimento não é compatível com o tipo de prestador definido no cadastro da Unidade de Saúde!"},
      {"P_MOD", "", "", "", "", "", "M", "30", "Procedimento não é compatível com a modalidade do lançamento!"},
      {"P_IDADE", "", "", "", "", "", "M", "", "Procedimento não é compatível com a idade do paciente!"},
      {"P_IDADE", "", "", "", "", "", "M", "21", "Procedimento não é compatível com a idade do paciente!"},
      {"P_IDADE", "", "", "", "", "", "M", "15", ""},
      {"P_SEXO", "", "", "", "", "", "M", "30", "Procedimento não é compatível com o sexo do paciente!"},
      {"P_SEXO", "", "", "", "", "", "F", "30", ""},
      {"P_02", "225125", "2", "01", "A00", "", "A", "30", "CNS do profissional é obrigatório para este procedimento"},
      {"P_02", "225125", "2", "", "A00", "700", "A", "30", "Caráter de atendimento é obrigatório para este procedimento"},
      {"P_02", "225125", "", "01", "A00", "700", "A", "30", "Informar o paciente é obrigatório para este procedimento"},
      {"P_02", "225125", "2", "01", "", "700", "A", "30", "O CID é obrigatório para este procedimento"},
      {"P_02", "225125", "2", "01", "C00", "700", "A", "30", "Procedimento não é compatível com o CID informado!"},
      {"P_02", "999999", "2", "01", "B00", "700", "A", "30",
       "Procedimento não é compatível com o CBO da Especialidade do Lançamento!"},
      {"P_02", "225130", "2", "01", "B00", "700", "A", "30",
       "Procedimento não é compatível com o CBO da Especialidade do Lançamento!"},
      {"P_02", "225125", "2", "01", "B00", " ", "A", "30", "CNS do profissional é obrigatório para este procedimento"},
      {"P_02", "225125", "2", "01", "B00", "700", "A", "30", ""},
  };
  for (const Caso& c : casos) {
    mensagens_.clear();
    // The call takes the CBO before the procedure, the other way round from the fields of Caso.
    const bool ok =
        dm_->Validar_Procedimento(c.cbo, c.procedimento, c.matricula, c.carater, c.cid, c.cns, c.sexo, c.idade);
    // The expected result follows from the message: a case is accepted exactly when its message is
    // empty.
    EXPECT_EQ(ok, *c.mensagem == '\0') << c.procedimento << " " << c.mensagem;
    EXPECT_EQ(UltimaMensagem(), c.mensagem) << c.procedimento;
  }
}

// A sheet is called again only when its latest call not shown yet is more than ten minutes old.
TEST_F(DmVerificacoesTest, QueueCallsWithAClock) {
  DateTime agora;
  dm_->Relogio = [&] { return agora; };
  // Moves the clock first, then calls sheet 50, so the module sees the call as made at that
  // moment.
  auto chama = [&](int dia, int hora, int minuto) {
    agora = {Date::FromYMD(2026, 5, dia), Time::FromHMS(hora, minuto, 0)};
    dm_->Atualiza_Historico_Chamadas(1, 50, "Consultório 2", "S", "T", "A-012");
  };
  // An old call not shown yet does not hide a recent one.
  Executa("INSERT INTO CHAMADAS (CD_CHAMADA, CD_UNIDADE, NFICHA, DT_CHAMADA, HR_CHAMADA, FLG_MOSTROU) "
          "VALUES (1, 1, 50, '2026-05-08', '23:55:00', 'N')");
  struct Caso {
    int dia, hora, minuto;
    int chamadas;  // rows of the sheet afterwards
  };
  // One old row exists, so the first call makes 2. At 10:05 the latest call is five minutes old
  // and nothing is added; at 10:15 it is fifteen minutes old and a third row appears. The 23:58
  // call makes 4. At 00:03 the next day the age is five minutes, which comes out right only if
  // date and time are compared together.
  const Caso casos[] = {
      {10, 10, 0, 2},   // first call of the day
      {10, 10, 5, 2},   // five minutes later: none
      {10, 10, 15, 3},  // fifteen minutes after the last one
      {10, 23, 58, 4},
      {11, 0, 3, 4},    // five minutes across midnight: none
  };
  for (const Caso& c : casos) {
    chama(c.dia, c.hora, c.minuto);
    EXPECT_EQ(Linhas("SELECT COUNT(*) FROM CHAMADAS WHERE NFICHA = 50"), (Tabela{{std::to_string(c.chamadas)}}))
        << c.dia << " " << c.hora << ":" << c.minuto;
  }
  // The first call of May 10 takes code 6, as the PK counter stood at 5. Its ticket A-012 is
  // stored as 012, without the letter and hyphen, and FLG_MOSTROU is N, so it counts as not shown
  // yet when the next call is timed.
  EXPECT_EQ(Linhas("SELECT CD_CHAMADA, SENHA, DT_CHAMADA, HR_CHAMADA, FLG_ORIGEM, FLG_MOSTROU, FLG_CHAMOU, MENSAGEM "
                   "FROM CHAMADAS WHERE CD_CHAMADA = 6"),
            (Tabela{{"6", "012", "10/05/2026", "10:00:00", "T", "N", "S", "Consultório 2"}}));

  // The short form saves its row through cdsChamadas.
  agora = {Date::FromYMD(2026, 5, 12), Time::FromHMS(8, 0, 0)};
  // The code is 9 because the three stored calls took 6, 7 and 8, and the two that were held back
  // took none.
  dm_->Atualiza_Historico_Chamadas(1, 60, "S", "P", "B-7");
  EXPECT_EQ(Linhas("SELECT CD_CHAMADA, SENHA, DT_CHAMADA, FLG_ORIGEM, FLG_MOSTROU FROM CHAMADAS WHERE NFICHA = 60"),
            (Tabela{{"9", "7", "12/05/2026", "P", "S"}}));
}

}  // namespace
}  // namespace orv::test

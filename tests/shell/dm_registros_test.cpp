// The register providers of the main data module on a real database, one GravaDados per case: key
// rules, the rights clean-up and the change log; and the register datasets' defaults and rules.
#include <gtest/gtest.h>

#include <functional>

#include "model/u_classe_Recado.h"
#include "model/u_classe_Relatorio.h"
#include "model/u_classe_Unidade_prof.h"
#include "model/u_classe_Unidade_prof_espec.h"
#include "model/u_classe_caduni_psf.h"
#include "model/u_classe_chamadas.h"
#include "model/u_classe_medico_proced_convenio.h"
#include "model/u_classe_notificacao.h"
#include "model/u_classe_permissao.h"
#include "model/u_classe_regiao.h"
#include "model/u_classe_ruas.h"
#include "model/u_classe_telefones_uteis.h"
#include "model/u_classe_tipologr.h"
#include "model/u_classe_usuario_certificado.h"
#include "model/u_classe_usuario_unidade.h"
#include "model/u_classe_usuarios.h"
#include "shell/u_dm_principal.h"
#include "tests/shell/dm_teste.h"

namespace orv {
namespace {

using data::TClientDataSet;
using test::Tabela;

// Units 1 to 3; unit 1 has one family-health row (area 0012), unit 2 two. Profile 10 and user 20,
// who has two rights of its own. M2 serves area 0005, micro-area 03 of unit 3.
const char* const kFixtureRegistrosTest[] = {
    "INSERT INTO CADUNI (CD_UNIDADE, NOMEFANTASIA) VALUES (1, 'ALFA')",
    "INSERT INTO CADUNI (CD_UNIDADE, NOMEFANTASIA) VALUES (2, 'BETA')",
    "INSERT INTO CADUNI (CD_UNIDADE, NOMEFANTASIA) VALUES (3, 'GAMA')",
    "INSERT INTO CADUNI_PSF (CD_UNIDADE, SEGMENTO, AREA) VALUES (1, '01', '0012')",
    "INSERT INTO CADUNI_PSF (CD_UNIDADE, SEGMENTO, AREA) VALUES (2, '01', '0001')",
    "INSERT INTO CADUNI_PSF (CD_UNIDADE, SEGMENTO, AREA) VALUES (2, '02', '0002')",
    "INSERT INTO CADMEDICO (CD_MEDICO, NOME) VALUES ('M1', 'ANA')",
    "INSERT INTO CADMEDICO (CD_MEDICO, NOME) VALUES ('M2', 'BRUNO')",
    "INSERT INTO UNIDADE_PROF_ESPEC (CD_UNIDADE, CD_MEDICO, CD_ESPEC, AREA, MICROAREA) VALUES (3, 'M2', '001', "
    "'0005', '03')",
    "INSERT INTO USUARIOS (CODIGO, NOME, FLG_PERFIL) VALUES (10, 'PERFIL', 'S')",
    "INSERT INTO USUARIOS (CODIGO, NOME, NOMECOMPLETO, SENHA) VALUES (20, 'bia', 'Bia Souza', 'x')",
    "INSERT INTO PERMISSAO (CODIGO, OPCAO, MODULO) VALUES (10, 'F_PERFIL', 'OVLU')",
    "INSERT INTO PERMISSAO (CODIGO, OPCAO, MODULO) VALUES (20, 'F_A', 'OVLU')",
    "INSERT INTO PERMISSAO (CODIGO, OPCAO, MODULO) VALUES (20, 'F_B', 'OVLU')",
    "INSERT INTO PK (TABELA, ID) VALUES ('USUARIOS', 30)",
    "INSERT INTO PK (TABELA, ID) VALUES ('RUAS', 10)",
    "INSERT INTO PK (TABELA, ID) VALUES ('TIPOLOGR', 3)",
    "INSERT INTO PK (TABELA, ID) VALUES ('TELEFONES_UTEIS', 7)",
    "INSERT INTO PK (TABELA, ID) VALUES ('RECADO', 100)",
    "INSERT INTO PK (TABELA, ID) VALUES ('REGIAO', 40)",
    "INSERT INTO PK (TABELA, ID) VALUES ('CHAMADAS', 5)",
};

// Rows that refer to others go before the rows they name: links, rights and certificates before
// USUARIOS, streets before street types, units near the end. CD_PERFIL holds the code of another
// USUARIOS row, so it is emptied before the users are deleted. PK goes too, since the fixture
// inserts its counters again.
const char* const kLimpaRegistrosTest[] = {
    "DELETE FROM USUARIO_UNIDADE",
    "DELETE FROM PERMISSAO",
    "DELETE FROM USUARIO_CERTIFICADO",
    "UPDATE USUARIOS SET CD_PERFIL = NULL",
    "DELETE FROM USUARIOS",
    "DELETE FROM RUAS",
    "DELETE FROM TIPOLOGR",
    "DELETE FROM REGIAO",
    "DELETE FROM TELEFONES_UTEIS",
    "DELETE FROM RECADO",
    "DELETE FROM CHAMADAS",
    "DELETE FROM MEDICO_PROCED_CONVENIO",
    "DELETE FROM UNIDADE_PROF",
    "DELETE FROM UNIDADE_PROF_ESPEC",
    "DELETE FROM CADMEDICO",
    "DELETE FROM CADUNI_PSF",
    "DELETE FROM CADUNI",
    "DELETE FROM PK",
};

// Gives each case the same starting rows and counters, so the expected codes can be written as
// constants: a USUARIOS counter of 30 makes the next user 31. A new table written by a case
// belongs in the clean-up list, and a changed counter changes the expected numbers below.
class DmRegistrosTest : public test::DmTeste {
 protected:
  // Must be repeatable within one case, because LotationRule calls it again for each row of its
  // table.
  void SetUp() override {
    // The deletions come first and the inserts second; the fixture's fixed keys would collide with
    // rows left by the case before.
    Prepara({std::begin(kLimpaRegistrosTest), std::end(kLimpaRegistrosTest)},
            {std::begin(kFixtureRegistrosTest), std::end(kFixtureRegistrosTest)});
  }
};


// A new user, its units and its rights in one save.
TEST_F(DmRegistrosTest, NewUserWithUnitsAndRightsTakesOneNewCode) {
  // In these cases variant 1 of Get_SQL is opened without parameters and variant 2 with the CODIGO
  // of the wanted user.
  Abre(dm_->cdsUsuario, TUsuario::Classe().Get_SQL(kSGBD, 1));
  Abre(dm_->cdsUsuUnid, TUsuario_Unidade::Classe().Get_SQL(kSGBD, 1));
  Abre(dm_->cdsUsuPerm, TPermissao::Classe().Get_SQL(kSGBD, 1));
  // After this call the rights added below leave CODIGO unset. The rollback case does not make the
  // call and writes CODIGO 0 itself.
  TPermissao::Classe().SetFieldsProperties(dm_->cdsUsuPerm);
  Novo(dm_->cdsUsuario, [](TClientDataSet& d) { d.FieldByName("NOME").SetAsString("novo"); });
  EXPECT_EQ(dm_->cdsUsuario.FieldByName("CODIGO").AsInteger(), 0) << "a new user starts at 0";
  // The link rows carry 0 as their user, which stands for the user saved along with them; the save
  // replaces it with the new code.
  for (int unidade : {1, 2})
    Novo(dm_->cdsUsuUnid, [&](TClientDataSet& d) {
      d.FieldByName("CODIGO").SetAsInteger(0);
      d.FieldByName("CD_UNIDADE").SetAsInteger(unidade);
    });
  for (const char* opcao : {"F_1", "F_2", "F_3"})
    Novo(dm_->cdsUsuPerm, [&](TClientDataSet& d) {
      d.FieldByName("OPCAO").SetAsString(opcao);
      d.FieldByName("MODULO").SetAsString("OVLU");
    });
  // The user leads the list because the links and rights take the code it receives while being
  // applied. The message is read only if there is one, as front() on an empty vector is undefined.
  ASSERT_EQ(dm_->GravaDados({&dm_->cdsUsuario, &dm_->cdsUsuUnid, &dm_->cdsUsuPerm}), 0)
      << (mensagens_.empty() ? "" : mensagens_.front());

  // The USUARIOS counter starts at 30 in PK, so the first new user gets 31.
  EXPECT_EQ(Linhas("SELECT CODIGO FROM USUARIOS WHERE NOME = 'novo'"), (Tabela{{"31"}}));
  EXPECT_EQ(Linhas("SELECT CODIGO, CD_UNIDADE FROM USUARIO_UNIDADE ORDER BY 2"), (Tabela{{"31", "1"}, {"31", "2"}}));
  // The filter leaves out the three rights of the fixture, which belong to codes 10 and 20.
  EXPECT_EQ(Linhas("SELECT CODIGO, OPCAO FROM PERMISSAO WHERE CODIGO = 31 ORDER BY 2"),
            (Tabela{{"31", "F_1"}, {"31", "F_2"}, {"31", "F_3"}}));
  EXPECT_EQ(dm_->cdsUsuario.FieldByName("CODIGO").AsInteger(), 31) << "the code comes back into the form";

  // One log row for each row saved, in the order of saving: 1 user + 2 units + 3 rights = 6. The
  // size is asserted because the loop below uses it to index the six table names.
  const Tabela log = Linhas("SELECT ACAO, TABELA, LOG FROM LOG ORDER BY ID", log_);
  ASSERT_EQ(log.size(), 6u);
  const char* const tabelas[] = {"USUARIOS",  "USUARIO_UNIDADE", "USUARIO_UNIDADE",
                                 "PERMISSAO", "PERMISSAO",       "PERMISSAO"};
  for (size_t i = 0; i < log.size(); ++i) {
    EXPECT_EQ(log[i][0], "INCLUIU");
    EXPECT_EQ(log[i][1], tabelas[i]);
    // rfind with position 0 can match only at the start of the text, so a result of 0 means
    // "begins with". The heading must name the final code, not the 0 the row had in the form.
    EXPECT_EQ(log[i][2].rfind(" -> New PK: CODIGO=31", 0), 0u) << log[i][2];
    // The record's own field list must also start with the final code, so the log text has to be
    // built after the key is assigned.
    EXPECT_NE(log[i][2].find("\r\n\r\n---[ Registro Incluído (Web)]---\r\n\r\nCODIGO=31\r\n"), std::string::npos)
        << log[i][2];
  }
}

// The kept code lasts for its save: a link added later to another user stays that user's.
TEST_F(DmRegistrosTest, LinkAddedToAnExistingUserIsStoredUnderThatUser) {
  Abre(dm_->cdsUsuario, TUsuario::Classe().Get_SQL(kSGBD, 1));
  Novo(dm_->cdsUsuario, [](TClientDataSet& d) { d.FieldByName("NOME").SetAsString("novo"); });
  // This save creates user 31. If its code outlived the save, the link added below for user 20
  // would be stored under 31.
  ASSERT_EQ(dm_->GravaDados({&dm_->cdsUsuario}), 0);

  Abre(dm_->cdsUsuario, TUsuario::Classe().Get_SQL(kSGBD, 2), {{"CODIGO", 20}});
  Abre(dm_->cdsUsuUnid, TUsuario_Unidade::Classe().Get_SQL(kSGBD, 2), {{"CODIGO", 20}});
  Novo(dm_->cdsUsuUnid, [](TClientDataSet& d) {
    // With 0 here the save takes the code from the open cdsUsuario, which now stands on user 20.
    d.FieldByName("CODIGO").SetAsInteger(0);
    d.FieldByName("CD_UNIDADE").SetAsInteger(3);
  });
  // A row that names its user keeps it, whatever the current row holds.
  Novo(dm_->cdsUsuUnid, [](TClientDataSet& d) {
    // User 31 exists since the first save, so a link may name it although the form shows user 20.
    d.FieldByName("CODIGO").SetAsInteger(31);
    d.FieldByName("CD_UNIDADE").SetAsInteger(1);
  });
  // Puts the cursor on one row before saving two. A provider that read the dataset's current row
  // instead of the row being applied would treat both alike, and the pairs 20/3 and 31/1 could not
  // both come out.
  dm_->cdsUsuUnid.First();
  ASSERT_EQ(dm_->GravaDados({&dm_->cdsUsuario, &dm_->cdsUsuUnid}), 0) << (mensagens_.empty() ? "" : mensagens_.front());
  EXPECT_EQ(Linhas("SELECT CODIGO, CD_UNIDADE FROM USUARIO_UNIDADE ORDER BY 1"), (Tabela{{"20", "3"}, {"31", "1"}}));

  // No user to give the row to: the save fails and says why.
  dm_->cdsUsuario.Close();
  // The row again asks for a code with 0, but cdsUsuario is closed and no new user is being saved,
  // so there is nothing to take it from.
  Novo(dm_->cdsUsuUnid, [](TClientDataSet& d) {
    d.FieldByName("CODIGO").SetAsInteger(0);
    d.FieldByName("CD_UNIDADE").SetAsInteger(2);
  });
  // GravaDados returns 0 on success and a positive number on failure; the reason arrives through
  // mensagens_, the newest at the back.
  EXPECT_GT(dm_->GravaDados({&dm_->cdsUsuario, &dm_->cdsUsuUnid}), 0);
  ASSERT_FALSE(mensagens_.empty());
  EXPECT_NE(mensagens_.back().find("Não foi possível identificar o usuário do registro de USUARIO_UNIDADE"),
            std::string::npos)
      << mensagens_.back();
  // The refused row must not reach the table with its placeholder code.
  EXPECT_EQ(Linhas("SELECT COUNT(*) FROM USUARIO_UNIDADE WHERE CODIGO = 0"), (Tabela{{"0"}}));
}

// User 20 starts with the rights F_A and F_B of its own. Saving it with a profile deletes those,
// while the rights of profile 10 itself stay.
TEST_F(DmRegistrosTest, ProfileGivenToAUserRemovesItsOwnRights) {
  Abre(dm_->cdsUsuario, TUsuario::Classe().Get_SQL(kSGBD, 2), {{"CODIGO", 20}});
  dm_->cdsUsuario.Edit();
  // Code 10 is the fixture's user marked FLG_PERFIL 'S', that is, a profile.
  dm_->cdsUsuario.FieldByName("CD_PERFIL").SetAsInteger(10);
  dm_->cdsUsuario.Post();
  ASSERT_EQ(dm_->GravaDados({&dm_->cdsUsuario}), 0) << (mensagens_.empty() ? "" : mensagens_.front());
  // The query has no filter on purpose: a single row proves both that user 20 lost its two rights
  // and that the profile kept its own.
  EXPECT_EQ(Linhas("SELECT CODIGO, OPCAO FROM PERMISSAO"), (Tabela{{"10", "F_PERFIL"}}));
  // Tag back at 0 means that no user code is carried over into the next save.
  EXPECT_EQ(dm_->cdsUsuario.Tag, 0);
}

// The user and its link are applied before the rights fail, so this shows that one save is all or
// nothing: rows, counter, log and the form's own data return to where they were.
TEST_F(DmRegistrosTest, AFailureInTheLastDatasetLeavesNothing) {
  Abre(dm_->cdsUsuario, TUsuario::Classe().Get_SQL(kSGBD, 1));
  Abre(dm_->cdsUsuUnid, TUsuario_Unidade::Classe().Get_SQL(kSGBD, 1));
  Abre(dm_->cdsUsuPerm, TPermissao::Classe().Get_SQL(kSGBD, 1));
  Novo(dm_->cdsUsuario, [](TClientDataSet& d) { d.FieldByName("NOME").SetAsString("novo"); });
  Novo(dm_->cdsUsuUnid, [](TClientDataSet& d) {
    d.FieldByName("CODIGO").SetAsInteger(0);
    d.FieldByName("CD_UNIDADE").SetAsInteger(1);
  });
  for (int i = 0; i < 2; ++i)  // the same right twice: the key refuses the second
    Novo(dm_->cdsUsuPerm, [](TClientDataSet& d) {
      // The right goes in with 0, as the link does, and would receive the new user's code. Both
      // rows then have the same key, which the form accepts and the database refuses.
      d.FieldByName("CODIGO").SetAsInteger(0);
      d.FieldByName("OPCAO").SetAsString("F_1");
      d.FieldByName("MODULO").SetAsString("OVLU");
    });
  EXPECT_GT(dm_->GravaDados({&dm_->cdsUsuario, &dm_->cdsUsuUnid, &dm_->cdsUsuPerm}), 0);
  // The two users left are 10 and 20 of the fixture.
  EXPECT_EQ(Linhas("SELECT COUNT(*) FROM USUARIOS"), (Tabela{{"2"}}));
  EXPECT_EQ(Linhas("SELECT COUNT(*) FROM USUARIO_UNIDADE"), (Tabela{{"0"}}));
  // The three rights left are the fixture's: one of profile 10 and two of user 20.
  EXPECT_EQ(Linhas("SELECT COUNT(*) FROM PERMISSAO"), (Tabela{{"3"}}));
  // The user counter is rolled back with the rows, so the next user still gets 31. Neighbourhood
  // numbers behave differently: they are taken on Append and stay consumed.
  EXPECT_EQ(Linhas("SELECT ID FROM PK WHERE TABELA = 'USUARIOS'"), (Tabela{{"30"}}));
  // The log is read through log_, apart from the main tables, and it too must hold nothing about a
  // save that failed.
  EXPECT_TRUE(Linhas("SELECT ID FROM LOG", log_).empty());
  // With 0 back in the row, a second attempt asks for a number again instead of reusing one that
  // was never stored.
  EXPECT_EQ(dm_->cdsUsuario.FieldByName("CODIGO").AsInteger(), 0) << "the form has its row back as it was";
  EXPECT_EQ(dm_->cdsUsuario.Tag, 0) << "the code of the rolled-back user is not kept";
}

// Keys numbered while applying: a street keeps a number the form gave it; the other kinds take
// their counters' numbers.
TEST_F(DmRegistrosTest, NewRowsTakeTheirCountersNumbers) {
  Abre(dm_->cdsLogradouro, TRuas::Classe().Get_SQL(kSGBD, 1));
  Abre(dm_->cdsTipLogr, TTipologr::Classe().Get_SQL(kSGBD, 1));
  Abre(dm_->cdsEntidade, TTelefones_uteis::Classe().Get_SQL(kSGBD, 1));
  Abre(dm_->cdsRecEnv, TRecado::Classe().Get_SQL(kSGBD, 1));
  Abre(dm_->cdsChamadas, TChamadas::Classe().Get_SQL(kSGBD, 1));
  Novo(dm_->cdsTipLogr, [](TClientDataSet& d) {
    // The checks inside these lambdas run before any value is set, so they see the defaults of a
    // new row.
    EXPECT_EQ(d.FieldByName("CD_TIPOLOGR").AsInteger(), 0);
    d.FieldByName("TIPO").SetAsString("RUA");
  });
  Novo(dm_->cdsLogradouro, [](TClientDataSet& d) {
    // A number other than 0 counts as given by the form and is kept; the next street, left at 0,
    // takes one from the counter.
    d.FieldByName("CD_LOGRADOURO").SetAsInteger(77);
    d.FieldByName("NOME").SetAsString("DO FORM");
  });
  Novo(dm_->cdsLogradouro, [](TClientDataSet& d) {
    EXPECT_EQ(d.FieldByName("CD_LOGRADOURO").AsInteger(), 0);
    d.FieldByName("NOME").SetAsString("NOVA");
  });
  Novo(dm_->cdsEntidade, [](TClientDataSet& d) { d.FieldByName("LUGAR").SetAsString("POSTO"); });
  Novo(dm_->cdsRecEnv, [](TClientDataSet& d) {
    EXPECT_EQ(d.FieldByName("FLG_LIDO").AsString(), "N");
    EXPECT_EQ(d.FieldByName("FLG_EXCLUIDO_DESTINO").AsString(), "N");
    EXPECT_EQ(d.FieldByName("DATA").AsDate(), Date::Today());
    d.FieldByName("MENSAGEM").SetAsString("olá");
  });
  Novo(dm_->cdsChamadas, [](TClientDataSet& d) { d.FieldByName("NFICHA").SetAsInteger(9); });
  ASSERT_EQ(
      dm_->GravaDados({&dm_->cdsTipLogr, &dm_->cdsLogradouro, &dm_->cdsEntidade, &dm_->cdsRecEnv, &dm_->cdsChamadas}),
      0)
      << (mensagens_.empty() ? "" : mensagens_.front());
  EXPECT_EQ(Linhas("SELECT CD_TIPOLOGR FROM TIPOLOGR"), (Tabela{{"4"}}));
  // The street numbered 77 was added first, yet the other one gets 11 from a counter at 10: a
  // number from the form neither uses up nor moves the counter.
  EXPECT_EQ(Linhas("SELECT CD_LOGRADOURO, NOME FROM RUAS ORDER BY 1"), (Tabela{{"11", "NOVA"}, {"77", "DO FORM"}}));
  EXPECT_EQ(Linhas("SELECT CONT FROM TELEFONES_UTEIS"), (Tabela{{"8"}}));
  // The form never sets FLG_EXCLUIDO_ORIGEM, so the stored "N" is a default as well.
  EXPECT_EQ(Linhas("SELECT ID_RECADO, FLG_EXCLUIDO_ORIGEM FROM RECADO"), (Tabela{{"101", "N"}}));
  EXPECT_EQ(Linhas("SELECT CD_CHAMADA, NFICHA FROM CHAMADAS"), (Tabela{{"6", "9"}}));
  // Two streets and one row in each of the other four tables make six log rows.
  EXPECT_EQ(Linhas("SELECT COUNT(*) FROM LOG", log_), (Tabela{{"6"}}));
}

// The professional's code goes to new unit and procedure-insurer rows only while its dataset is open.
TEST_F(DmRegistrosTest, ProfessionalCodeFromItsDatasetWhenOpen) {
  TClientDataSet cdsProfProConv("cdsProfProConv");
  // This dataset is declared in the case and is not a member of the data module, so it is
  // registered with the module before it is opened and saved.
  dm_->AddDataSet(cdsProfProConv);
  Abre(cdsProfProConv, TMedico_proced_convenio::Classe().Get_SQL(kSGBD, 1));
  // Only the unit and the professional vary; the unit also tells the rows apart in the final
  // query.
  auto novo = [&](int unidade, const char* medico) {
    Novo(cdsProfProConv, [&](TClientDataSet& d) {
      d.FieldByName("CD_UNIDADE").SetAsInteger(unidade);
      d.FieldByName("CD_MEDICO").SetAsString(medico);
      d.FieldByName("CD_ESPEC").SetAsString("001");
      d.FieldByName("CD_CONVENIO").SetAsInteger(1);
      d.FieldByName("ID_PROCED").SetAsInteger(1);
    });
  };
  novo(1, "M1");
  ASSERT_EQ(dm_->GravaDados({&cdsProfProConv}), 0)
      << "cdsProfissional closed: the row's own code" << (mensagens_.empty() ? "" : mensagens_.front());
  // The open professional is M2 while the rows below say M1, so the stored code shows which of the
  // two was used.
  Abre(dm_->cdsProfissional, "SELECT * FROM CADMEDICO WHERE CD_MEDICO = 'M2'");
  novo(2, "M1");
  Abre(dm_->cdsProfUni, TUnidade_prof::Classe().Get_SQL(kSGBD, 1));
  Novo(dm_->cdsProfUni, [](TClientDataSet& d) {
    EXPECT_EQ(d.FieldByName("CD_MEDICO").AsString(), "M2") << "the default of a new row";
    // Overwrites the default with M1. The row is still stored as M2, which shows that the code is
    // set during the save and not just by the default.
    d.FieldByName("CD_MEDICO").SetAsString("M1");
    d.FieldByName("CD_UNIDADE").SetAsInteger(1);
  });
  ASSERT_EQ(dm_->GravaDados({&cdsProfProConv, &dm_->cdsProfUni}), 0) << (mensagens_.empty() ? "" : mensagens_.front());
  // Unit 1 was saved while cdsProfissional was closed and keeps M1; unit 2 was saved with it open
  // and got M2 in place of its own M1.
  EXPECT_EQ(Linhas("SELECT CD_UNIDADE, CD_MEDICO FROM MEDICO_PROCED_CONVENIO ORDER BY 1"),
            (Tabela{{"1", "M1"}, {"2", "M2"}}));
  EXPECT_EQ(Linhas("SELECT CD_UNIDADE, CD_MEDICO FROM UNIDADE_PROF"), (Tabela{{"1", "M2"}}));
}

// Unlike the keys numbered during the save, this one is drawn from the counter on Append. The
// counter starts at 40, so the first record gets 41, written as text with zeros up to five digits.
TEST_F(DmRegistrosTest, NeighbourhoodNumberIsTakenWhenTheRecordIsCreated) {
  Abre(dm_->cdsBairro, TRegiao::Classe().Get_SQL(kSGBD, 1));
  dm_->cdsBairro.Append();
  EXPECT_EQ(dm_->cdsBairro.FieldByName("CD_BAIRRO").AsString(), "00041");
  dm_->cdsBairro.Cancel();
  dm_->cdsBairro.Append();
  EXPECT_EQ(dm_->cdsBairro.FieldByName("CD_BAIRRO").AsString(), "00042") << "the cancelled number is consumed";
  dm_->cdsBairro.FieldByName("DESCRICAO").SetAsString("CENTRO");
  dm_->cdsBairro.Post();
  ASSERT_EQ(dm_->GravaDados({&dm_->cdsBairro}), 0) << (mensagens_.empty() ? "" : mensagens_.front());
  // The save keeps the number given on Append and does not draw another.
  EXPECT_EQ(Linhas("SELECT CD_BAIRRO FROM REGIAO"), (Tabela{{"00042"}}));

  // A generator that fails adds no record.
  Configuracao sem_banco = config_;
  // The second module points to a database that does not exist. Creating it raises nothing here;
  // the error is expected only when a number is needed.
  sem_banco.banco = main_->options().location + ".nao_existe";
  Tdm outro(mm_, sem_banco);
  Abre(dm_->cdsNotifica, TNotificacao::Classe().Get_SQL(kSGBD, 1));
  // With no database of its own, the second module cannot open queries, so its datasets receive
  // their rows from those already open in dm_.
  outro.cdsBairro.SetData(dm_->cdsBairro.Data());
  outro.cdsNotifica.SetData(dm_->cdsNotifica.Data());
  for (TClientDataSet* cds : {&outro.cdsBairro, &outro.cdsNotifica}) {
    const int linhas = cds->RecordCount();
    try {
      cds->Append();
      // Reached only when Append did not raise the error, which would leave a record without a
      // key.
      ADD_FAILURE() << cds->Name << ": a record without a number";
    } catch (const std::exception& e) {
      EXPECT_NE(std::string(e.what()).find("Erro ao gerar identificador de registro"), std::string::npos) << e.what();
    }
    // The half-made record must be gone: the dataset is browsing again and has as many rows as
    // before.
    EXPECT_EQ(cds->State(), data::dsBrowse) << cds->Name;
    EXPECT_EQ(cds->RecordCount(), linhas) << cds->Name;
  }
}

// Each row of the table posts one assignment for professional M1. A refused one must give exactly
// its message and leave the row in insertion; an accepted one is saved and its normalised INE,
// area and micro-area are read back from the database.
TEST_F(DmRegistrosTest, LotationRule) {
  struct Caso {
    const char* nome;
    // Variants let a case pass a null, which the rule treats differently from a text.
    data::Variant unidade;
    const char* espec;
    data::Variant ine, area, microarea;
    // Value for the dataset's Tag. With 1 the check for an occupied micro-area is skipped, as the
    // last two cases show with otherwise equal input.
    int tag;
    const char* mensagem;  // "" when the post is accepted
    const char* ine_gravado = nullptr;  // unread when the post is refused
    const char* area_gravada = nullptr;
    const char* microarea_gravada = nullptr;
  };
  using V = data::Variant;
  const V nulo = V::Null();
  // INE "123" is padded to ten digits, and "x" becomes null without a refusal. Micro-area "7"
  // becomes "07" and, as unit 1 has a single area, also brings in "0012"; unit 2 has two, so the
  // area must be given. Without a micro-area no area is filled in. Area "5" and micro-area "3" are
  // compared as "0005" and "03", which M2 holds in unit 3, even though the speciality differs.
  const Caso casos[] = {
      {"sem unidade", nulo, "001", nulo, nulo, nulo, 0, "É obrigatório informar uma unidade!"},
      {"sem especialidade", V(1), " ", nulo, nulo, nulo, 0, "É obrigatório informar uma especialidade!"},
      {"INE numérico", V(1), "001", V("123"), nulo, nulo, 0, "", "0000000123", "<null>", "<null>"},
      {"INE inválido", V(1), "001", V("x"), nulo, nulo, 0, "", "<null>", "<null>", "<null>"},
      {"área da unidade", V(1), "001", nulo, nulo, V("7"), 0, "", "<null>", "0012", "07"},
      {"FA", V(1), "001", nulo, V("12"), V("FA"), 0, "", "<null>", "0012", "FA"},
      {"duas áreas", V(2), "001", nulo, nulo, V("7"), 0, "É obrigatório informar a Área quando informada a Microárea!"},
      {"ocupada", V(3), "002", nulo, V("5"), V("3"), 0,
       "Esta área/microárea já está vinculada à outro profissional! Verifique"},
      {"ocupada, não conferida", V(3), "002", nulo, V("5"), V("3"), 1, "", "<null>", "0005", "03"},
  };
  for (const auto& c : casos) {
    // Brings back the fixture before each case. Otherwise the rows saved for M1 by earlier cases
    // would turn up in the query at the end of the loop.
    SetUp();
    // Messages pile up, and the refused cases compare the whole list with a single text.
    mensagens_.clear();
    // The new assignment takes its CD_MEDICO from this open dataset, so it has to be opened before
    // the Append.
    Abre(dm_->cdsProfissional, "SELECT * FROM CADMEDICO WHERE CD_MEDICO = 'M1'");
    TClientDataSet& cds = dm_->cdsProfEspec;
    Abre(cds, TUnidade_prof_espec::Classe().Get_SQL(kSGBD, 1));
    cds.Tag = c.tag;
    cds.Append();
    EXPECT_EQ(cds.FieldByName("CD_MEDICO").AsString(), "M1") << c.nome;
    cds.FieldByName("CD_UNIDADE").SetValue(c.unidade);
    cds.FieldByName("CD_ESPEC").SetAsString(c.espec);
    cds.FieldByName("INE").SetValue(c.ine);
    cds.FieldByName("AREA").SetValue(c.area);
    cds.FieldByName("MICROAREA").SetValue(c.microarea);
    if (*c.mensagem) {
      // The exception only stops the Post; the text for the user arrives through mensagens_.
      EXPECT_THROW(cds.Post(), data::EAbort) << c.nome;
      EXPECT_EQ(mensagens_, std::vector<std::string>{c.mensagem}) << c.nome;
      // The row stays open so that the user can correct it without typing it again.
      EXPECT_EQ(cds.State(), data::dsInsert) << c.nome;
      // The case never calls Edit on the professional; adding an assignment puts its dataset into
      // edit as well.
      EXPECT_EQ(dm_->cdsProfissional.State(), data::dsEdit) << c.nome;
      // The expected stored values of a refused case are null pointers, so it must not reach the
      // comparison below.
      continue;
    }
    ASSERT_NO_THROW(cds.Post()) << c.nome;
    ASSERT_EQ(dm_->GravaDados({&cds}), 0) << c.nome << (mensagens_.empty() ? "" : mensagens_.front());
    auto linhas = Linhas("SELECT INE, AREA, MICROAREA FROM UNIDADE_PROF_ESPEC WHERE CD_MEDICO = 'M1'");
    // Linhas shows a database null as the text "<null>", which is why the table above spells it
    // that way.
    EXPECT_EQ(linhas, (Tabela{{c.ine_gravado, c.area_gravada, c.microarea_gravada}})) << c.nome;
  }
}

TEST_F(DmRegistrosTest, FamilyHealthRowsOfTheWorkingUnit) {
  // The working unit is set before the Append because a new row takes its CD_UNIDADE from it.
  dm_->AbreUnidadeAtual(2);
  TClientDataSet& psf = dm_->cdsValidaPSF;
  Abre(psf, TCaduni_psf::Classe().Get_SQL(kSGBD, 1));
  EXPECT_EQ(psf.IndexFieldNames(), "CD_UNIDADE;SEGMENTO;AREA");
  psf.Append();
  EXPECT_EQ(psf.FieldByName("CD_UNIDADE").AsInteger(), 2);
  psf.FieldByName("SEGMENTO").SetAsString("3");
  psf.FieldByName("AREA").SetAsString("12");
  psf.Post();
  // Post pads the numbers with zeros, the segment to two digits and the area to four, the same
  // form the fixture rows have.
  EXPECT_EQ(psf.FieldByName("SEGMENTO").AsString(), "03");
  EXPECT_EQ(psf.FieldByName("AREA").AsString(), "0012");
  for (const char* campo : {"SEGMENTO", "AREA"}) {
    psf.Edit();
    // A value that is not all digits is refused rather than padded, and the error text must name
    // the field at fault.
    psf.FieldByName(campo).SetAsString("1a");
    try {
      psf.Post();
      ADD_FAILURE() << campo << " accepted";
    } catch (const data::EDatabaseError& e) {
      EXPECT_NE(std::string(e.what()).find(campo), std::string::npos) << e.what();
    }
    EXPECT_EQ(psf.State(), data::dsEdit) << campo;
    // Drops the bad value before the next round. A "1a" left in SEGMENTO would be refused again
    // while AREA is being tested, and the error could name the wrong field.
    psf.Cancel();
  }
}

TEST_F(DmRegistrosTest, LayoutsAndCertificatesOpenWithTheirClasses) {
  // Name order and description order are opposite, A with ZETA and B with ALFA, so finding B first
  // proves the sort by DESCRICAO.
  dm_->ExecutarComando("INSERT INTO RELATORIO (NOME, DESCRICAO, ORIGEM) VALUES ('A', 'ZETA', 'K')");
  dm_->ExecutarComando("INSERT INTO RELATORIO (NOME, DESCRICAO, ORIGEM) VALUES ('B', 'ALFA', 'K')");
  Abre(dm_->cdsRelatorio, TRelatorio::Classe().Get_SQL(kSGBD, 0));
  EXPECT_EQ(dm_->cdsRelatorio.IndexFieldNames(), "DESCRICAO");
  dm_->cdsRelatorio.First();
  EXPECT_EQ(dm_->cdsRelatorio.FieldByName("NOME").AsString(), "B");
  Abre(dm_->cdsLayout, TRelatorio::Classe().Get_SQL(kSGBD, 1));
  EXPECT_EQ(dm_->cdsLayout.FieldByName("LAYOUT_ANTERIOR").DisplayLabel, "Layout Anterior");

  // The certificate takes its CD_USUARIO from the open user, so user 20 is opened first.
  Abre(dm_->cdsUsuario, TUsuario::Classe().Get_SQL(kSGBD, 2), {{"CODIGO", 20}});
  Abre(dm_->cdsUser_Cert, TUsuario_certificado::Classe().Get_SQL(kSGBD, 1));
  EXPECT_EQ(dm_->cdsUser_Cert.ProviderName, "dspUser_cert") << "bound again after the reader emptied it";
  Novo(dm_->cdsUser_Cert, [](TClientDataSet& d) {
    EXPECT_EQ(d.FieldByName("CD_USUARIO").AsInteger(), 20);
    d.FieldByName("CR_TIPO").SetAsString("A1");
    d.FieldByName("CR_ID").SetAsString("CERT");
  });
  // The save depends on the provider name checked above; the stored row shows that the default
  // user 20 was written along with the certificate.
  ASSERT_EQ(dm_->GravaDados({&dm_->cdsUser_Cert}), 0) << (mensagens_.empty() ? "" : mensagens_.front());
  EXPECT_EQ(Linhas("SELECT CD_USUARIO, CR_ID FROM USUARIO_CERTIFICADO"), (Tabela{{"20", "CERT"}}));
}

}  // namespace
}  // namespace orv

// The main data module's patient register on a real database, saved through GravaDados: the
// numbering by registration unit, the unit link and photo of the same patient, floating patients,
// the address history, the territory rule with its household, the plan check, the record entries
// and the merge note; and the shared record rules on a form's own dataset.
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

#include "model/u_classe_cadsocial.h"
#include "model/u_classe_cadsocial_caduni.h"
#include "model/u_classe_fotos.h"
#include "shell/u_arquivos.h"
#include "shell/u_dataset_geral.h"
#include "shell/u_funcoes.h"
#include "tests/shell/dm_teste.h"

namespace orv::test {
namespace {

using data::TClientDataSet;

// Unit 1 numbers its patients with counter CADSOCIAL-5 and serves a family-health area; unit 2
// does neither. Patients 12 ANA (territory 01/0001/01/0001, last changed in unit 7) and 15 ANA MARIA.
const std::vector<const char*> kCargaPacientesTest = {
    "INSERT INTO CADUNI (CD_UNIDADE, NOMEFANTASIA, CD_UNIDADE_CADASTRO) VALUES (1, 'ALFA', 5)",
    "INSERT INTO CADUNI (CD_UNIDADE, NOMEFANTASIA) VALUES (2, 'BETA')",
    "INSERT INTO CADUNI_PSF (CD_UNIDADE, SEGMENTO, AREA) VALUES (1, '01', '0012')",
    "INSERT INTO DADOSMUNICIPIOS (CONT, FLG_REPLICA_USOMUN) VALUES (1, 'S')",
    "INSERT INTO CONVENIOS (CD_CONVENIO, NOME) VALUES (1, 'UM')",
    "INSERT INTO CONVENIOS (CD_CONVENIO, NOME) VALUES (2, 'DOIS')",
    "INSERT INTO PLANOS (CD_CONVENIO, CD_PLANO) VALUES (1, 'A')",
    "INSERT INTO PLANOS (CD_CONVENIO, CD_PLANO) VALUES (2, 'B')",
    "INSERT INTO PK (TABELA, ID) VALUES ('CADSOCIAL', 100)",
    "INSERT INTO PK (TABELA, ID) VALUES ('CADSOCIAL-5', 40)",
    "INSERT INTO CADSOCIAL (NMATRICULA, NOME, SEGMENTO, AREA, MICROAREA, FAMILIA, ENDERECO, FONE, "
    "CD_UNIDADE_ALTEROU) VALUES (12, 'ANA', '01', '0001', '01', '0001', 'RUA A', '1111', 7)",
    "INSERT INTO CADSOCIAL (NMATRICULA, NOME) VALUES (15, 'ANA MARIA')",
};

// Dependent rows go first: unit links before patients, plans before insurers, areas before units.
// FOTOS and LOG are not in this list; the tests read them through `foto_` and `log_`.
const std::vector<const char*> kLimpaPacientesTest = {
    "DELETE FROM CADSOCIAL_CADUNI", "DELETE FROM CADSOCIAL", "DELETE FROM PSF_HISTORICO",   "DELETE FROM DOMICILIO",
    "DELETE FROM PLANOS",           "DELETE FROM CONVENIOS", "DELETE FROM DADOSMUNICIPIOS", "DELETE FROM CADUNI_PSF",
    "DELETE FROM CADUNI",           "DELETE FROM PK",
};

// Every test starts from the rows above, acts as user 3 and works on the module's own datasets or
// on a form's dataset that borrows the rules. A typical test posts a record, calls `GravaDados`,
// which returns 0 on success, and then reads the tables back with `Linhas`, where a database null
// shows as `<null>`.
class DmPacientesTest : public DmTeste {
 protected:
  void SetUp() override {
    Prepara(kLimpaPacientesTest, kCargaPacientesTest);
    // This code comes back in the tables as USUARIO_ALTEROU on the patient and CD_USUARIO on the
    // address history. It has to read as a number, as the last test shows.
    mm_.US_CODIGO = "3";
  }

  // Opens the one patient with this key, through the statement that takes NMATRICULA as a
  // parameter; statement 1 is the one used for new records.
  void AbrePaciente(TClientDataSet& cds, int matricula) {
    Abre(cds, TCadsocial::Classe().Get_SQL(kSGBD, 2), {{"NMATRICULA", matricula}});
  }

  // A new patient of `unidade` posted in cdsPaciente with `preenche` (the dataset opened empty).
  void NovoPaciente(TClientDataSet& cds, const char* unidade,
                    const std::function<void(TClientDataSet&)>& preenche = nullptr) {
    // An open dataset is used as it stands, so a test can prepare its fields first, as the one
    // that widens AREA does. A test that needs a fresh dataset closes it before calling this.
    if (!cds.Active()) Abre(cds, TCadsocial::Classe().Get_SQL(kSGBD, 1));
    Novo(cds, [&](TClientDataSet& d) {
      d.FieldByName("NOME").SetAsString("JOSÉ DA SILVA");
      d.FieldByName("CD_UNIDADE_ORIGEM").SetAsString(unidade);
      // Runs after the name and unit are set, so the callback can add fields or replace those two
      // values before the record is posted.
      if (preenche) preenche(d);
    });
  }
};

// The number of a new patient: the registration unit's counter, the chart number copied.
TEST_F(DmPacientesTest, NewPatientIsNumberedByItsRegistrationUnit) {
  // One new patient per case, with the number the save must give and the chart number that must be
  // stored.
  struct Caso {
    const char* unidade;
    const char* usomun;  // typed chart number, "" for none
    const char* numero;
    const char* usomun_gravado;
  };
  // The cases depend on their order because the counters run on from one to the next. CADSOCIAL-5
  // starts at 40 and gives 41 and, in the last case, 42; CADSOCIAL starts at 100 and gives 101,
  // 102 and 103 in between.
  const Caso casos[] = {
      {"1", "", "41", "41"},          // CADSOCIAL-5
      {"2", "", "101", "101"},        // a unit without its own counter
      {"", "", "102", "<null>"},      // no unit: no copy
      {"0", "", "103", "<null>"},     // unit 0 is no unit
      {"1", "P-9", "42", "P-9"},      // a typed chart number stays
  };
  for (const Caso& c : casos) {
    // Closing makes `NovoPaciente` open the dataset empty again, so each save carries one patient
    // only.
    dm_->cdsPaciente.Close();
    NovoPaciente(dm_->cdsPaciente, c.unidade, [&](TClientDataSet& d) {
      if (*c.usomun) d.FieldByName("USOMUN").SetAsString(c.usomun);
    });
    ASSERT_EQ(dm_->GravaDados({&dm_->cdsPaciente}), 0) << c.unidade << ": " << UltimaMensagem();
    // The new number must be in the open dataset right after the save, without reopening it.
    EXPECT_EQ(dm_->cdsPaciente.FieldByName("NMATRICULA").AsString(), c.numero) << c.unidade;
    // The phonetic name is filled by the save as well: JOSÉ DA SILVA loses its accent, the word DA
    // and the spaces, and its S between vowels becomes Z, which gives JOZESILVA.
    EXPECT_EQ(Linhas(std::string("SELECT USOMUN, NOME_FONETICO FROM CADSOCIAL WHERE NMATRICULA = ") + c.numero),
              (Tabela{{c.usomun_gravado, "JOZESILVA"}}))
        << c.unidade;
  }
  // Unit 0 is stored as null, not as a zero.
  EXPECT_EQ(Linhas("SELECT CD_UNIDADE_ORIGEM FROM CADSOCIAL WHERE NMATRICULA = 103"), (Tabela{{"<null>"}}));
  // Five patients moved the general counter by three and the unit's counter by two, so no number
  // was skipped or drawn twice.
  EXPECT_EQ(Linhas("SELECT TABELA, ID FROM PK ORDER BY TABELA"),
            (Tabela{{"CADSOCIAL", "103"}, {"CADSOCIAL-5", "42"}}));
}

// The unit link and the photo saved with the patient take the new number; a photo of key 0 in a later
// save has no patient of its own and is refused.
TEST_F(DmPacientesTest, LinkAndPhotoTakeTheNewPatientsNumber) {
  // The working unit is 2 while the patient is registered in unit 1, so the link's unit below can
  // only be right if it comes from the working unit.
  dm_->AbreUnidadeAtual(2);
  NovoPaciente(dm_->cdsPaciente, "1");
  Abre(dm_->cdsPacUni, TCadsocial_caduni::Classe().Get_SQL(kSGBD, 1));
  Novo(dm_->cdsPacUni, [](TClientDataSet& d) { d.FieldByName("USOMUN").SetAsString("F-1"); });
  // Before the save the link carries key 0 in place of the patient's number, which does not exist
  // yet; `GravaDados` replaces it with 41.
  EXPECT_EQ(dm_->cdsPacUni.FieldByName("NMATRICULA").AsInteger(), 0);
  EXPECT_EQ(dm_->cdsPacUni.FieldByName("CD_UNIDADE").AsInteger(), 2) << "the working unit";
  dm_->cdsGet_Foto.CommandText = TFotos::Classe().Get_SQL(kSGBD, 1);
  dm_->OpenSetDataTo(dm_->cdsGet_Foto, dm_->cdsPacFot);
  auto foto = [](TClientDataSet& d) {
    d.FieldByName("AJUSTAR1").SetAsString("S");
    // The length is given because the data holds zero bytes; built from the literal alone, the
    // string would stop after the first four bytes. The 11 bytes are counted again in FOTOS and in
    // the log text below.
    d.FieldByName("FOTO1").SetAsString(std::string("\xFF\xD8\xFF\xE0\x00\x10JFIF\x00", 11));  // a JPEG's first bytes
  };
  Novo(dm_->cdsPacFot, foto);
  // The three datasets go in one call, which is what lets the link and the photo receive the
  // number drawn for the patient.
  ASSERT_EQ(dm_->GravaDados({&dm_->cdsPaciente, &dm_->cdsPacUni, &dm_->cdsPacFot}), 0) << UltimaMensagem();
  EXPECT_EQ(Linhas("SELECT NMATRICULA, CD_UNIDADE, USOMUN FROM CADSOCIAL_CADUNI"), (Tabela{{"41", "2", "F-1"}}));
  EXPECT_EQ(Linhas("SELECT NMATRICULA, AJUSTAR1, OCTET_LENGTH(FOTO1) FROM FOTOS", foto_), (Tabela{{"41", "S", "11"}}));
  const Tabela log = Linhas("SELECT TABELA, LOG FROM LOG WHERE TABELA = 'FOTOS'", log_);
  ASSERT_EQ(log.size(), 1u);
  EXPECT_NE(log[0][1].find("FOTO1=(binário, 11 bytes)"), std::string::npos) << "the picture's bytes are not logged";

  // Both ways of saving a photo must refuse it. The unary plus turns each lambda into a plain
  // function pointer, so the two share one type and can stand in the same list.
  for (auto grava : {+[](Tdm& d) { return d.GravaDadosFoto({&d.cdsPacFot}); },
                     +[](Tdm& d) { return d.GravaDados({&d.cdsPacFot}); }}) {
    dm_->OpenSetDataTo(dm_->cdsGet_Foto, dm_->cdsPacFot);
    Novo(dm_->cdsPacFot, foto);
    // The refusal comes back as a result above zero together with a message, not as an exception.
    EXPECT_GT(grava(*dm_), 0);
    EXPECT_NE(UltimaMensagem().find("O registro de FOTOS precisa ser gravado junto com o seu paciente!"),
              std::string::npos)
        << UltimaMensagem();
    EXPECT_EQ(Linhas("SELECT NMATRICULA FROM FOTOS", foto_), (Tabela{{"41"}})) << "no photo joins the last patient";
  }
}

// Floating patients have their own dataset, whose new records start with FLG_FLUTUANTE "T" and no
// ESUS_SITUACAO, where an ordinary new patient has "F" and "S". Two of them in one save must get
// consecutive numbers.
TEST_F(DmPacientesTest, FloatingPatientsAreNumberedAboveAMillion) {
  Abre(dm_->cdsFlutuante, TCadsocial::Classe().Get_SQL(kSGBD, 1));
  for (const char* nome : {"LUIZ", "ISAAC"})
    Novo(dm_->cdsFlutuante, [&](TClientDataSet& d) { d.FieldByName("NOME").SetAsString(nome); });
  EXPECT_EQ(dm_->cdsFlutuante.FieldByName("FLG_FLUTUANTE").AsString(), "T");
  EXPECT_TRUE(dm_->cdsFlutuante.FieldByName("ESUS_SITUACAO").IsNull());
  ASSERT_EQ(dm_->GravaDados({&dm_->cdsFlutuante}), 0) << UltimaMensagem();
  // The phonetic rule shows here too: the final Z of LUIZ becomes S, and ISAAC becomes IZAC with
  // its doubled A reduced to one.
  EXPECT_EQ(Linhas("SELECT NMATRICULA, NOME_FONETICO, FLG_FLUTUANTE FROM CADSOCIAL WHERE NMATRICULA > 1000000 "
                   "ORDER BY 1"),
            (Tabela{{"1000001", "LUIS", "T"}, {"1000002", "IZAC", "T"}}));
}

// A change of territory or street address keeps the previous one; other changes keep nothing.
TEST_F(DmPacientesTest, AddressHistoryKeepsThePreviousAddress) {
  // `historico` is the whole content expected in PSF_HISTORICO after the save, empty when the
  // change must keep nothing.
  struct Caso {
    const char* nome;
    const char* campo;
    const char* valor;  // nullptr clears the field
    Tabela historico;
  };
  // An expected row reads: history number 1, patient 12, segment 01, area 0001 and RUA A as they
  // were before the edit, unit 7 that made the previous change, and user 3 who makes this one.
  const Caso casos[] = {
      {"phone", "FONE", "2222", {}},
      {"area", "AREA", "0002", {{"1", "12", "01", "0001", "RUA A", "7", "3"}}},
      // A cleared column is a change too: a death or a move empties the territory.
      {"area cleared", "AREA", nullptr, {{"1", "12", "01", "0001", "RUA A", "7", "3"}}},
      {"address cleared", "ENDERECO", nullptr, {{"1", "12", "01", "0001", "RUA A", "7", "3"}}},
  };
  dm_->AbreUnidadeAtual(2);
  for (const Caso& c : casos) {
    // Each case starts again from the same state. Without its counter row the history number
    // begins at 1 again, and the patient needs unit 7 back because every save stamps the working
    // unit over it.
    Executa("DELETE FROM PSF_HISTORICO");
    Executa("DELETE FROM PK WHERE TABELA = 'PSF_HISTORICO'");
    Executa("UPDATE CADSOCIAL SET AREA = '0001', ENDERECO = 'RUA A', CD_UNIDADE_ALTEROU = 7 WHERE NMATRICULA = 12");
    AbrePaciente(dm_->cdsPaciente, 12);
    dm_->cdsPaciente.Edit();
    if (c.valor) dm_->cdsPaciente.FieldByName(c.campo).SetAsString(c.valor);
    else dm_->cdsPaciente.FieldByName(c.campo).Clear();
    dm_->cdsPaciente.Post();
    ASSERT_EQ(dm_->GravaDados({&dm_->cdsPaciente}), 0) << c.nome << ": " << UltimaMensagem();
    EXPECT_EQ(Linhas("SELECT ID_PSF_HISTORICO, NMATRICULA, SEGMENTO, AREA, ENDERECO, CD_UNIDADE_ALTEROU, "
                     "CD_USUARIO FROM PSF_HISTORICO"),
              c.historico)
        << c.nome;
    // The stamps are expected in every case, the phone change included: working unit 2, user 3 and
    // the revision mark. Only the history depends on which field changed.
    EXPECT_EQ(Linhas("SELECT CD_UNIDADE_ALTEROU, USUARIO_ALTEROU, FLG_REVISAO FROM CADSOCIAL WHERE NMATRICULA = 12"),
              (Tabela{{"2", "3", "*"}}))
        << c.nome;
  }
}

// A history row that cannot be written leaves a trace in the local error file; the save goes on.
TEST_F(DmPacientesTest, FailedHistoryIsWrittenToTheErrorFile) {
  // Row 1 already exists and the counter stands at 0, so the next history number is 1 and its
  // insert collides with this row.
  Executa("INSERT INTO PSF_HISTORICO (ID_PSF_HISTORICO) VALUES (1)");
  Executa("INSERT INTO PK (TABELA, ID) VALUES ('PSF_HISTORICO', 0)");  // the next number is taken
  const std::string arquivo = PastaModulo() + "ExceptLog.txt";
  // Opened at its end, the file gives its present size; a file that does not exist yet counts as
  // 0. Only text added after this point is examined, so entries from earlier runs cannot satisfy
  // the test.
  std::ifstream antes(arquivo, std::ios::binary | std::ios::ate);
  const std::streamoff tamanho = antes ? static_cast<std::streamoff>(antes.tellg()) : 0;

  AbrePaciente(dm_->cdsPaciente, 12);
  dm_->cdsPaciente.Edit();
  dm_->cdsPaciente.FieldByName("ENDERECO").SetAsString("RUA B");
  dm_->cdsPaciente.Post();
  ASSERT_EQ(dm_->GravaDados({&dm_->cdsPaciente}), 0) << UltimaMensagem();
  // The new address is stored although its history row failed.
  EXPECT_EQ(Linhas("SELECT ENDERECO FROM CADSOCIAL WHERE NMATRICULA = 12"), (Tabela{{"RUA B"}}));

  std::ifstream depois(arquivo, std::ios::binary);
  std::stringstream texto;
  texto << depois.rdbuf();
  // This has to stop the test on failure, because `substr` below throws when its start lies beyond
  // the end of the text.
  ASSERT_GT(static_cast<std::streamoff>(texto.str().size()), tamanho);
  EXPECT_NE(texto.str().substr(tamanho).find("Histórico de endereço do paciente não gravado"), std::string::npos);
}

// The territory rule, on the module's dataset and on a form's own dataset with the shared rules.
TEST_F(DmPacientesTest, TerritoryIsFormattedCheckedAndGivesAHousehold) {
  // Each case is one new patient with the four territory parts as typed; an empty string means the
  // part is not filled in.
  struct Caso {
    const char* nome;
    const char* unidade;
    const char* segmento;
    const char* area;
    const char* microarea;
    const char* familia;
    bool grava;                // false: the post is refused with the territory message
    const char* territorio;    // as stored, "S/A/M/F"
  };
  // In an area unit, numbers are padded to 2, 4, 2 and 4 digits, so 1, 12, 3, 45 becomes
  // 01/0012/03/0045. Micro area FA is kept as it is and excuses missing parts. Unit 2 has no
  // family-health area, so 1 and 12 are stored unpadded and the gaps are accepted.
  const Caso casos[] = {
      {"formatted", "1", "1", "12", "3", "45", true, "01/0012/03/0045"},
      {"no family", "1", "1", "12", "", "", false, ""},
      {"FA alone", "1", "", "", "FA", "", true, "<null>/<null>/FA/<null>"},
      {"FA with the rest", "1", "1", "23", "FA", "7", true, "01/0023/FA/0007"},
      {"unit without area", "2", "1", "12", "", "", true, "1/12/<null>/<null>"},
  };
  TClientDataSet formulario("cdsPaciente");
  TDataset_geral::Atribui(*dm_, formulario);
  // All cases run twice, first on the module's dataset and then on the form's, and must end the
  // same way.
  for (TClientDataSet* cds : {&dm_->cdsPaciente, &formulario}) {
    const std::string qual = cds == &formulario ? "form" : "module";
    for (const Caso& c : casos) {
      // With the households removed, the check at the end of the case sees only what this patient
      // created.
      Executa("DELETE FROM DOMICILIO");
      cds->Close();
      // Old messages are dropped so that a refusal is matched against its own message and not one
      // left by an earlier case.
      mensagens_.clear();
      Abre(*cds, TCadsocial::Classe().Get_SQL(kSGBD, 1));
      cds->Append();
      cds->FieldByName("NOME").SetAsString(c.nome);
      cds->FieldByName("CD_UNIDADE_ORIGEM").SetAsString(c.unidade);
      const char* const partes[] = {c.segmento, c.area, c.microarea, c.familia};
      const char* const campos[] = {"SEGMENTO", "AREA", "MICROAREA", "FAMILIA"};
      // Empty parts are not assigned at all, so the rule meets fields that were never filled.
      for (int i = 0; i < 4; ++i)
        if (*partes[i]) cds->FieldByName(campos[i]).SetAsString(partes[i]);
      if (!c.grava) {
        // The refused post ends in `EAbort` and leaves the record in insert state with its values,
        // so it can be completed and posted again. `Cancel` then discards it before the next case.
        EXPECT_THROW(cds->Post(), data::EAbort) << qual << " " << c.nome;
        EXPECT_EQ(UltimaMensagem(), "Preencha todas as informações do PSF! (Segmento + Área + Micro Área + Família)");
        EXPECT_EQ(cds->State(), data::dsInsert);
        EXPECT_EQ(cds->FieldByName("SEGMENTO").AsString(), "01") << "formatted before the refusal";
        cds->Cancel();
        continue;
      }
      cds->Post();
      ASSERT_EQ(dm_->GravaDados({cds}), 0) << qual << " " << c.nome << ": " << UltimaMensagem();
      const std::string numero = cds->FieldByName("NMATRICULA").AsString();
      const Tabela p = Linhas("SELECT SEGMENTO, AREA, MICROAREA, FAMILIA FROM CADSOCIAL WHERE NMATRICULA = " + numero);
      const std::string gravado = p.at(0).at(0) + "/" + p.at(0).at(1) + "/" + p.at(0).at(2) + "/" + p.at(0).at(3);
      EXPECT_EQ(gravado, c.territorio) << qual << " " << c.nome;
      // A household needs all four parts. FA counts as a micro area, so 01/0023/FA/0007 gets one,
      // while FA alone and the incomplete 1/12 do not.
      const bool completo = gravado.find("<null>") == std::string::npos;
      EXPECT_EQ(Linhas("SELECT SEGMENTO || '/' || AREA || '/' || MICROAREA || '/' || FAMILIA FROM DOMICILIO"),
                completo ? Tabela{{gravado}} : Tabela{})
          << qual << " " << c.nome;
    }
  }
}

// The household is created once; the next save of the patient finds it.
TEST_F(DmPacientesTest, HouseholdIsCreatedOnce) {
  dm_->AbreUnidadeAtual(1);
  NovoPaciente(dm_->cdsPaciente, "1", [](TClientDataSet& d) {
    d.FieldByName("SEGMENTO").SetAsString("1");
    d.FieldByName("AREA").SetAsString("12");
    d.FieldByName("MICROAREA").SetAsString("3");
    d.FieldByName("FAMILIA").SetAsString("45");
    d.FieldByName("ENDERECO").SetAsString("RUA C");
    d.FieldByName("CD_MUNICIPIO").SetAsString("3550308");
  });
  ASSERT_EQ(dm_->GravaDados({&dm_->cdsPaciente}), 0) << UltimaMensagem();
  // The same record is edited without reopening, so the second save works with the number and the
  // formatted territory left by the first. A second household would show as an extra row in the
  // query below.
  dm_->cdsPaciente.Edit();
  dm_->cdsPaciente.FieldByName("FONE").SetAsString("3333");
  dm_->cdsPaciente.Post();
  ASSERT_EQ(dm_->GravaDados({&dm_->cdsPaciente}), 0) << UltimaMensagem();
  // The household takes the formatted territory plus the patient's address and city; CD_LOGRADOURO
  // was not filled in and stays null.
  EXPECT_EQ(Linhas("SELECT SEGMENTO, AREA, MICROAREA, FAMILIA, ENDERECO, CD_MUNICIPIO, CD_LOGRADOURO FROM DOMICILIO"),
            (Tabela{{"01", "0012", "03", "0045", "RUA C", "3550308", "<null>"}}));
}

// Values the territory rule keeps or refuses without saving.
TEST_F(DmPacientesTest, TerritoryPartsThatAreLongOrNoNumber) {
  Abre(dm_->cdsPaciente, TCadsocial::Classe().Get_SQL(kSGBD, 1));
  // The size must change after the open and before the value is set; `NovoPaciente` finds the
  // dataset active and does not reopen it.
  dm_->cdsPaciente.FieldByName("AREA").Size = 6;  // a field wider than its column, as a form may give it
  NovoPaciente(dm_->cdsPaciente, "1", [](TClientDataSet& d) {
    d.FieldByName("SEGMENTO").SetAsString("1");
    d.FieldByName("AREA").SetAsString("12345");
    d.FieldByName("MICROAREA").SetAsString("3");
    d.FieldByName("FAMILIA").SetAsString("45");
  });
  // Padding only lengthens: a value with more than four digits is neither cut nor refused when it
  // is posted. Nothing is saved to the database here.
  EXPECT_EQ(dm_->cdsPaciente.FieldByName("AREA").AsString(), "12345") << "a longer value keeps its digits";

  dm_->cdsPaciente.Append();
  dm_->cdsPaciente.FieldByName("CD_UNIDADE_ORIGEM").SetAsInteger(1);
  dm_->cdsPaciente.FieldByName("SEGMENTO").SetAsString("A1");
  // The exception is caught by hand because its text is checked too. Unlike the incomplete
  // territory, which aborts after a message, this error carries its own text with the value and
  // the field name.
  try {
    dm_->cdsPaciente.Post();
    ADD_FAILURE() << "a segment that is no number was posted";
  } catch (const data::EDatabaseError& e) {
    EXPECT_STREQ(e.what(), "'A1' não é um número válido para o campo SEGMENTO!");
  }
  // The failed post leaves the new record open for correction.
  EXPECT_EQ(dm_->cdsPaciente.State(), data::dsInsert);
}

// A plan stays only with its own insurer.
TEST_F(DmPacientesTest, PlanOfAnotherInsurerIsCleared) {
  struct Caso {
    const char* convenio;
    const char* plano;
    const char* gravado;
  };
  // Plan A belongs to insurer 1 and plan B to insurer 2. So 1/A stays, 1/B is cleared as another
  // insurer's plan, A without an insurer is cleared, and a blank plan is stored as null.
  const Caso casos[] = {{"1", "A", "A"}, {"1", "B", "<null>"}, {"", "A", "<null>"}, {"2", " ", "<null>"}};
  for (const Caso& c : casos) {
    // Patient 15 is read again for each case and carries what the previous case saved, so both
    // fields are set or cleared every time.
    AbrePaciente(dm_->cdsPaciente, 15);
    dm_->cdsPaciente.Edit();
    if (*c.convenio) dm_->cdsPaciente.FieldByName("CD_CONVENIO").SetAsString(c.convenio);
    else dm_->cdsPaciente.FieldByName("CD_CONVENIO").Clear();
    dm_->cdsPaciente.FieldByName("CD_PLANO").SetAsString(c.plano);
    dm_->cdsPaciente.Post();
    ASSERT_EQ(dm_->GravaDados({&dm_->cdsPaciente}), 0) << UltimaMensagem();
    EXPECT_EQ(Linhas("SELECT CD_PLANO FROM CADSOCIAL WHERE NMATRICULA = 15"), (Tabela{{c.gravado}}))
        << c.convenio << "/" << c.plano;
  }
}

// Record entries for modifications only; the survivor of a merge writes the merge note.
TEST_F(DmPacientesTest, RecordEntriesAndMergeNote) {
  NovoPaciente(dm_->cdsPaciente, "2");
  ASSERT_EQ(dm_->GravaDados({&dm_->cdsPaciente}), 0) << UltimaMensagem();
  // The record just inserted is deleted through the same dataset, so one check covers both
  // operations. It counts the whole LOG table and therefore needs LOG to be empty when the test
  // starts.
  dm_->cdsPaciente.Delete();
  ASSERT_EQ(dm_->GravaDados({&dm_->cdsPaciente}), 0) << UltimaMensagem();
  EXPECT_EQ(Linhas("SELECT COUNT(*) FROM LOG", log_), (Tabela{{"0"}})) << "inserts and deletes write none";

  // Patient 15 survives the merge; the two fields set below name the patient it absorbed, 12 ANA.
  AbrePaciente(dm_->cdsPaciente, 15);
  dm_->cdsPaciente.Edit();
  dm_->cdsPaciente.FieldByName("NOME_UNIFICOU").SetAsString("ANA");
  dm_->cdsPaciente.FieldByName("NMATRICULA_ANT").SetAsInteger(12);
  dm_->cdsPaciente.Post();
  ASSERT_EQ(dm_->GravaDados({&dm_->cdsPaciente}), 0) << UltimaMensagem();
  // Sorting by ID fixes the order in which the entries were written: the field changes first, the
  // merge note second.
  const Tabela log = Linhas("SELECT ACAO, TABELA, LOG FROM LOG ORDER BY ID", log_);
  ASSERT_EQ(log.size(), 2u);
  EXPECT_EQ(log[0][0], "ALTEROU");
  EXPECT_EQ(log[0][1], "CADSOCIAL");
  EXPECT_NE(log[0][2].find("NMATRICULA_ANT -> Old=Em branco -> New=12"), std::string::npos) << log[0][2];
  EXPECT_EQ(log[1][0], "SQL");
  // The note joins the absorbed patient's number and name, taken from the two edited fields, with
  // the survivor's own number and name.
  EXPECT_EQ(log[1][2], "UNIFICOU PACIENTES: 12 - ANA -> 15 - ANA MARIA (Web)");
}

// A new record's defaults and the stamps of an edit, on a form's own dataset.
TEST_F(DmPacientesTest, FormDatasetDefaultsAndStamps) {
  // A fixed clock makes the registration date and the age exact whatever day the test runs.
  const DateTime agora{Date::FromYMD(2026, 3, 10), Time::FromHMS(9, 30, 0)};
  dm_->Relogio = [&] { return agora; };
  dm_->AbreUnidadeAtual(2);
  TClientDataSet formulario("cdsPaciente");
  TDataset_geral::Atribui(*dm_, formulario);
  // The handler has to be in place before `Abre`, since it fires as the dataset opens. IDADE is
  // the age field read after the post.
  formulario.BeforeOpen = [this](TClientDataSet& d) { TDataset_geral::cdsPacienteBeforeOpen_Idade(*dm_, d); };
  Abre(formulario, TCadsocial::Classe().Get_SQL(kSGBD, 1));
  formulario.Append();
  EXPECT_EQ(formulario.FieldByName("NMATRICULA").AsInteger(), 0);
  EXPECT_EQ(formulario.FieldByName("USUARIO_ALTEROU").AsInteger(), 3);
  EXPECT_EQ(formulario.FieldByName("DATAMATRICULA").AsDate(), agora.date);
  // The first element names its type so that the braced pairs after it can be read as the same
  // type.
  for (auto [campo, valor] : {std::pair{"ATIVO", "T"}, {"ESUS_SITUACAO", "S"}, {"FLG_FLUTUANTE", "F"}})
    EXPECT_EQ(formulario.FieldByName(campo).AsString(), valor) << campo;
  formulario.FieldByName("NOME").SetAsString("Maria das Graças");
  formulario.FieldByName("DATANASCIMENTO").SetAsDate(Date::FromYMD(2016, 3, 10));
  formulario.Post();
  // The birth date is exactly ten years before the fixed clock, and the field must hold the same
  // wording `IdadeExtenso` gives for those two dates.
  EXPECT_EQ(formulario.FieldByName("IDADE").AsString(), IdadeExtenso("10/03/2026", "10/03/2016"));
  EXPECT_TRUE(formulario.FieldByName("FLG_REVISAO").IsNull()) << "a new record is no revision";
  ASSERT_EQ(dm_->GravaDados({&formulario}), 0) << UltimaMensagem();

  // Starting an edit stamps the user, so a code that is no number fails in `Edit` itself, before
  // any field is changed.
  mm_.US_CODIGO = "x";
  EXPECT_THROW(formulario.Edit(), data::EConvertError);
}

}  // namespace
}  // namespace orv::test

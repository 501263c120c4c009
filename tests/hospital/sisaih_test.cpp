// The SISAIH01 file: the record tables, the line rules, the month's file byte for byte against one made by
// hand, and the refusals that leave no file behind.
#include <gtest/gtest.h>

#include <filesystem>
#include <map>

#include "hospital/f_fatura_aih.h"
#include "hospital/u_registros_sisaih.h"
#include "shell/u_sessao.h"
#include "tests/hospital/dados_sisaih.h"
#include "tests/support/temp_dir.h"
#include "tests/tables/sessao_tabelas.h"

namespace orv {
namespace {

using test::BancosTabelas;
using test::Clica;
using test::kMes;
using test::LinhasDoMes;
using test::Realizado;
using test::UltimaMensagemDaSessao;
using web::test::TestClient;

// ConfereLayoutSaida answers with a text, and an empty one means the table passed. A table that
// fails prints the text it returned, so the message itself points at the field to look at.
TEST(RegistrosSisaih, EveryTableRunsFromOneToItsLength) {
  EXPECT_EQ(ConfereLayoutSaida(sisaih::Registro01()), "");
  EXPECT_EQ(ConfereLayoutSaida(sisaih::Registro03()), "");
  EXPECT_EQ(ConfereLayoutSaida(sisaih::Registro04()), "");
  EXPECT_EQ(ConfereLayoutSaida(sisaih::Registro07()), "");
  EXPECT_EQ(ConfereLayoutSaida(sisaih::LinhaRegistro()), "");
  EXPECT_EQ(ConfereLayoutSaida(sisaih::SlotNascimento()), "");
  EXPECT_EQ(ConfereLayoutSaida(sisaih::SlotOpm()), "");
  // The total length is pinned apart from the layout check: a table can be consistent in itself
  // and still have the wrong size.
  EXPECT_EQ(sisaih::Registro01().Tamanho, 1799);
}

// Builds a procedure line from the five columns the document rules are tried on. The CBO and the
// unit's CNES stay fixed, so "225125" or "12345" in an expected value shows that the rule took the
// line's CBO or fell back on the unit.
sisaih::LinhaProcedimento LinhaSisaihTest(const char* tipo, const char* cpf, const char* cns, const char* vinc,
                                          const char* credor) {
  sisaih::LinhaProcedimento l;
  l.FLG_TIPO = tipo;
  l.MEDICO_CPF = cpf;
  l.MEDICO_CNS = cns;
  l.VINC_PROF = vinc;
  l.FLG_CREDOR = credor;
  l.CD_CBO = "225125";
  l.CnesUnidade = "12345";
  return l;
}

TEST(RegistrosSisaih, DocumentsOfALine) {
  using D = sisaih::Documento;
  // Each case gives one line and the three documents derived from it, as pairs of type code and
  // number. In these cases "0" goes with an empty number, "1" with a CPF, "2" with a CNS and "5"
  // with a CNES; "3" marks the provider of an L or S line, whether its number is a CNPJ or a CPF.
  struct Caso {
    const char* nome;
    sisaih::LinhaProcedimento l;
    D profissional, prestador, executor;
    const char* cbo;
  };
  // The number is reduced to its digits and judged by their count. Ten digits still pass as a CPF
  // and are not padded, seven are taken as a CNES and leave the line without professional or CBO,
  // and a CNS of 14 digits is passed over for the CPF. The credit flag "P" with bond "PA" empties
  // the provider and makes the professional the executor, while the same kind of line without them
  // is executed by the unit or the CPF.
  const Caso casos[] = {
      {"person with CNS, hospital credit",
       LinhaSisaihTest("P", "123.456.789-01", "898001160458337", "01", "H"),
       {"2", "898001160458337"},
       {"5", "12345"},
       {"5", "12345"},
       "225125"},
      {"person without CNS, PA bond",
       LinhaSisaihTest("P", "98765432100", "", "PA", "P"),
       {"1", "98765432100"},
       {"0", ""},
       {"1", "98765432100"},
       "225125"},
      {"ten-digit CPF",
       LinhaSisaihTest("P", "8765432100", "", "", ""),
       {"1", "8765432100"},
       {"5", "12345"},
       {"1", "8765432100"},
       "225125"},
      {"laboratory with CNPJ",
       LinhaSisaihTest("L", "12.345.678/0001-90", "", "", ""),
       {"0", ""},
       {"3", "12345678000190"},
       {"3", "12345678000190"},
       ""},
      {"person with a CNES in the CPF column",
       LinhaSisaihTest("P", "1234567", "", "", ""),
       {"0", ""},
       {"5", "1234567"},
       {"5", "1234567"},
       ""},
      {"provider with CPF",
       LinhaSisaihTest("S", "11122233344", "", "", ""),
       {"0", ""},
       {"3", "11122233344"},
       {"1", "11122233344"},
       ""},
      {"CNS of 14 digits",
       LinhaSisaihTest("P", "11122233344", "89800116045833", "", ""),
       {"1", "11122233344"},
       {"5", "12345"},
       {"1", "11122233344"},
       "225125"},
  };
  for (const Caso& c : casos) {
    SCOPED_TRACE(c.nome);
    // The starting "x" makes the cases that expect an empty CBO meaningful: ProfissionalLinha has
    // to clear the string, and a call that left it untouched would fail.
    std::string cbo = "x";
    EXPECT_EQ(sisaih::ProfissionalLinha(c.l, &cbo), c.profissional);
    EXPECT_EQ(cbo, c.cbo);
    EXPECT_EQ(sisaih::PrestadorLinha(c.l), c.prestador);
    EXPECT_EQ(sisaih::ExecutorLinha(c.l), c.executor);
  }
}

TEST(RegistrosSisaih, RoleCompetenceAndCidOfALine) {
  // The team role counts only when Check10008 is set: "2" then goes out as "2" and a blank as "0".
  // With the flag off, even a filled role "1" gives "0".
  struct Papel {
    bool check;
    const char* equipe;
    const char* esperado;
  };
  for (const Papel& p : {Papel{true, "2", "2"}, Papel{true, "", "0"}, Papel{false, "1", "0"}}) {
    sisaih::LinhaProcedimento l;
    l.Check10008 = p.check;
    l.CD_EQUIPE = p.equipe;
    EXPECT_EQ(sisaih::PapelLinha(l), p.esperado) << p.check << " " << p.equipe;
  }
  struct Competencia {
    const char* cmpt;
    Date interna;
    const char* esperado;
  };
  // The line's own month wins when it is filled, so "09/2025" gives 202509 although the admission
  // is in October. A blank or a bare "/" falls back on the admission's month. The last two rows
  // hold both sides of a limit: an admission on 1 May 2011 still gives a month, one on 30 April
  // 2011 gives six blanks even with CMPT filled.
  const Competencia competencias[] = {
      {"09/2025", Date::FromYMD(2025, 10, 2), "202509"},
      {"", Date::FromYMD(2025, 10, 2), "202510"},
      {"/", Date::FromYMD(2011, 5, 1), "201105"},
      {"09/2025", Date::FromYMD(2011, 4, 30), "      "},
  };
  // The competence is a fixed field of six characters, so the blank result is compared as six
  // spaces and not as an empty string.
  for (const Competencia& c : competencias) {
    sisaih::LinhaProcedimento l;
    l.CMPT = c.cmpt;
    l.DT_INTERNA = c.interna;
    EXPECT_EQ(sisaih::CompetenciaLinha(l), c.esperado) << c.cmpt << " " << c.interna.FormatBR();
  }
  // This set stands for the known CID codes, some with a subcategory and one without. FormaCid
  // consults it to decide how a short code is completed.
  const std::set<std::string> cids = {"A01.0", "J18", "K35.8"};
  // The dot is dropped from the result. "A01" is not in the set but "A01.0" is, so it becomes
  // "A010"; "B02" has no such match and stays as typed; "J18." loses its trailing dot; blanks come
  // out empty.
  const std::pair<const char*, const char*> formas[] = {
      {"A01", "A010"}, {"A01.0", "A010"}, {"B02", "B02"}, {"", ""}, {"  ", ""}, {"K358", "K358"}, {"J18.", "J18"}};
  for (const auto& [codigo, esperado] : formas) EXPECT_EQ(sisaih::FormaCid(codigo, cids), esperado) << codigo;
}

TEST(RegistrosSisaih, ADeclarationTheFileCannotHoldIsLeftOutOfTheBirthsRecordAndTold) {
  // The database keeps Windows-1252 text: a value read from elsewhere, given to the writer as it is.
  const std::map<std::string, data::Variant, std::less<>> colunas = {
      {"AIH", data::Variant("3525100000022")},
      {"CD_INTERNACAO", data::Variant(int64_t{13})},
      {"NRO_VIVOS", data::Variant(int64_t{2})},
      {"NRO_DECL_NASCTO", data::Variant("2222222222✓")},
      {"NRO_DECL_NASCTO2", data::Variant("12345678901")},
      {"NRO_MATRICULA_RN2", data::Variant("123456789012345678901234567890123")},
  };
  // The context keeps pointers to exec and avisos, and its reader captures colunas by reference,
  // so these locals must live until GravaAih has returned.
  sisaih::Execucao exec;
  exec.TotalAihs = 1;
  exec.Competencia = "202510";
  std::vector<std::string> avisos;
  sisaih::ContextoAih aih;
  aih.Exec = &exec;
  aih.Avisos = &avisos;
  aih.Posicao = 1;
  // A column missing from the map reads as Null, so the test lists just the columns that matter
  // and the writer meets the rest as empty database fields.
  aih.Leitor = [&](std::string_view nome) {
    auto i = colunas.find(nome);
    return i == colunas.end() ? data::Variant::Null() : i->second;
  };
  test::TempDir pasta("orv-sisaih-04");
  std::vector<sisaih::LinhaProcedimento> linhas;
  {
    // The writer lives in a block of its own: it is concluded and destroyed before the file is
    // read back below.
    TArquivoSaida arquivo(pasta.path() / "AIH.TXT");
    sisaih::GravaAih(arquivo, aih, linhas);
    arquivo.Conclui(false);
  }
  const std::string gerado = test::ReadFile(pasta.path() / "AIH.TXT");
  // Skips the first line of the file together with its two-byte line end, so that inicio is the
  // first byte of the next record.
  const size_t inicio = gerado.find("\r\n") + 2;
  // 1602 is one record of 1600 bytes plus its line end. The check proves that a single record
  // follows the first line, and it must hold before the fixed offsets below are used.
  ASSERT_EQ(gerado.size(), inicio + 1602);
  const std::string registro = gerado.substr(inicio, 1600);
  // Offsets here count from zero: 56 is position 57 of the record, where the two digits of the
  // record type stand.
  EXPECT_EQ(registro.substr(56, 2), "04");
  // The second declaration takes the first slot, its registration cut to 32 digits; the other slots are zeros.
  const std::string slot = "12345678901" + std::string(70 + 20 + 8 + 4 + 8 + 8 + 3, ' ') +
                           "12345678901234567890123456789012";
  // The eight slots start at offset 105 and take 8 × 164 = 1312 bytes. Comparing them all shows
  // that the declaration left out leaves no gap: the next one moves up.
  EXPECT_EQ(registro.substr(105, 8 * 164), slot + std::string(7 * 164, '0'));
  // The warnings are compared as a whole list, so their order and number are part of the rule:
  // first the declaration dropped for its character, then the registration cut from 33 to 32.
  EXPECT_EQ(avisos,
            (std::vector<std::string>{
                "AIH 3525100000022 (internação 13): NRO_DECL_NASCTO tem um caractere que o arquivo (Windows-1252) "
                "não comporta; a declaração ficou de fora do arquivo.",
                "AIH 3525100000022 (internação 13): NRO_MATRICULA_RN2 com 33 posições, o campo tem 32; gravadas as "
                "32 primeiras."}));
}

// A host form whose button opens unit 1 and then shows the export form. Keeping this behind a
// click lets a test change the database or the session's folder after the session has started and
// before the unit is opened.
class THospedeiroSisaih : public web::Form {
 public:
  THospedeiroSisaih() : web::Form("frmHospedeiroSisaih") {
    Add<web::Button>("btnAbre", "SISAIH")->OnClick = [] {
      dm().AbreUnidadeAtual(1);
      frmExporta_AIH().Show();
    };
  }
};

// gtest builds a new fixture object for each test, so b_ and the month loaded in SetUp are not
// shared between tests. Cases that alter rows inside one test create their own BancosTabelas
// instead.
class ArquivoSisaih : public ::testing::Test {
 protected:
  void SetUp() override {
    for (const std::string& sql : kMes) b_.Executa(sql);
    for (const std::string& sql : LinhasDoMes()) b_.Executa(sql);
  }
  // Starts a session and returns it with the export form on screen. The waits use EXPECT because
  // gtest's ASSERT macros need a void function; a failed wait is recorded and the session is still
  // returned.
  std::unique_ptr<TestClient> Abre() {
    auto c = b_.Abre("1", [] { return std::unique_ptr<web::Form>(std::make_unique<THospedeiroSisaih>()); });
    EXPECT_TRUE(c->WaitFor([&] { return c->Has("btnAbre"); }));
    c->Click("btnAbre");
    EXPECT_TRUE(c->WaitFor([&] { return c->Has("btnSalvar"); }));
    return c;
  }
  // Runs the export for `mes`; the name of the file offered ("" when none).
  static std::string Exporta(TestClient& c, const std::string& mes, bool solicitante = true,
                             const std::string& justificativa = "PACIENTE SEM DOCUMENTO") {
    // The number of operations before the click marks where this export begins. Without it a
    // second run in the same session would find the download of the first and report success even
    // when refused.
    const size_t antes = c.Ops().size();
    Clica(c, "btnSalvar",
          {{"edApresentacao", mes},
           {"chSolicitante", solicitante ? "true" : "false"},
           {"edJustificativa", justificativa}});
    std::vector<nlohmann::json> ops = c.Ops();
    // The first download after the mark gives the name. A refused export sends no such operation
    // and falls through to the empty string.
    for (size_t k = antes; k < ops.size(); ++k)
      if (ops[k]["op"] == "download") return ops[k]["name"];
    return "";
  }
  // Lists the session's folder sorted by name, since a directory iterator gives no fixed order and
  // the tests compare whole lists.
  static std::vector<std::string> Arquivos(TestClient& c) {
    std::vector<std::string> nomes;
    for (const auto& e : std::filesystem::directory_iterator(c.session().CacheDir()))
      nomes.push_back(e.path().filename().string());
    std::sort(nomes.begin(), nomes.end());
    return nomes;
  }
  BancosTabelas b_;
};

TEST_F(ArquivoSisaih, TheMonthsFileEqualsTheOneMadeByHand) {
  auto c = Abre();
  const std::string esperado = test::ReadFile(test::SourceDir() / "tests/fixtures/hospital/AIH202510.TXT");
  ASSERT_EQ(Exporta(*c, "10/2025"), "AIH202510.TXT") << UltimaMensagemDaSessao(*c);
  EXPECT_EQ(UltimaMensagemDaSessao(*c), "Arquivo de Exportação do SISAIH gerado com sucesso!");
  const std::string gerado = test::ReadFile(c->session().CacheDir() / "AIH202510.TXT");
  // Equal sizes are asserted first because the loop below indexes both strings with the bound of
  // one of them.
  ASSERT_EQ(gerado.size(), esperado.size());
  // The first differing position, for a readable failure.
  size_t k = 0;
  while (k < gerado.size() && gerado[k] == esperado[k]) ++k;
  // When the loop reaches the end, k equals the size and there is no difference; substr at exactly
  // that position gives an empty string, so building the message does not throw.
  EXPECT_EQ(k, gerado.size()) << "first difference at byte " << k << ": got \"" << gerado.substr(k, 40)
                              << "\", expected \"" << esperado.substr(k, 40) << "\"";
  // A second run writes the same bytes over the first.
  ASSERT_EQ(Exporta(*c, "10/2025"), "AIH202510.TXT");
  EXPECT_EQ(test::ReadFile(c->session().CacheDir() / "AIH202510.TXT"), esperado);
  // One name after two runs: the second replaced the first file and left no working file beside
  // it.
  EXPECT_EQ(Arquivos(*c), std::vector<std::string>{"AIH202510.TXT"});
}

TEST_F(ArquivoSisaih, ContactDataAndBirthsAreCutOrLeftOutAndToldNeverStoppingTheFile) {
  // Bytes changed in the records of one AIH: its number, the record types, a position and the text there.
  struct Troca {
    // Points into the strings aih12, aih13 and aih14 below, which must outlive the table of cases.
    const char* aih;
    std::vector<std::string> tipos;
    // Counted from one, as in a record layout; the replacement further down subtracts one.
    size_t posicao;
    std::string texto;
  };
  struct Caso {
    const char* nome;
    std::vector<std::string> sql;
    std::vector<Troca> trocas;
    std::vector<std::string> avisos;
  };
  const std::string aih12 = "3525100000011", aih14 = "3525100000033", aih13 = "3525100000022";
  // Each case changes the database, says which bytes of the hand-made file change with it, and
  // lists the warnings in order. The row "none" proves the untouched month gives no warning.
  // Values are cleaned before they are measured: "KM12345678" counts as 8 digits and keeps
  // "1234567", "13870-0001" becomes "138700001" and keeps "13870000". Patient 1 has two AIHs,
  // hence two warnings. For the birth, 105 + 133 = 238 is where the registration of the first slot
  // begins.
  const Caso casos[] = {
      {"none", {}, {}, {}},
      {"a phone with the country code",
       {"UPDATE CADSOCIAL SET FONE = '5516333344445' WHERE NMATRICULA = 1"},
       {{aih12.c_str(), {"01"}, 1530, "55163333444"}, {aih14.c_str(), {"01"}, 1530, "55163333444"}},
       {"AIH 3525100000011 (internação 12): FONE com 13 posições, o campo tem 11; gravadas as 11 primeiras.",
        "AIH 3525100000033 (internação 14): FONE com 13 posições, o campo tem 11; gravadas as 11 primeiras."}},
      {"a house number of eight digits",
       {"UPDATE CADSOCIAL SET NUMERO = 'KM12345678' WHERE NMATRICULA = 1"},
       {{aih12.c_str(), {"01", "03"}, 573, "1234567"}, {aih14.c_str(), {"01"}, 573, "1234567"}},
       {"AIH 3525100000011 (internação 12): NUMERO com 8 posições, o campo tem 7; gravadas as 7 primeiras.",
        "AIH 3525100000033 (internação 14): NUMERO com 8 posições, o campo tem 7; gravadas as 7 primeiras."}},
      {"a complement of 20 characters",
       {"UPDATE CADSOCIAL SET COMPLEMENTO = 'APARTAMENTO 123 BLOC' WHERE NMATRICULA = 1"},
       {{aih12.c_str(), {"01", "03"}, 580, "APARTAMENTO 123"}, {aih14.c_str(), {"01"}, 580, "APARTAMENTO 123"}},
       {"AIH 3525100000011 (internação 12): COMPLEMENTO com 20 posições, o campo tem 15; gravadas as 15 primeiras.",
        "AIH 3525100000033 (internação 14): COMPLEMENTO com 20 posições, o campo tem 15; gravadas as 15 "
        "primeiras."}},
      {"a CEP of nine digits",
       {"UPDATE CADSOCIAL SET CEP = '13870-0001' WHERE NMATRICULA = 1"},
       {{aih12.c_str(), {"01", "03"}, 633, "13870000"}, {aih14.c_str(), {"01"}, 633, "13870000"}},
       {"AIH 3525100000011 (internação 12): o campo CEP aceita 8 caracteres; \"138700001\" foi gravado como "
        "\"13870000\". Corrija o cadastro do paciente.",
        "AIH 3525100000033 (internação 14): o campo CEP aceita 8 caracteres; \"138700001\" foi gravado como "
        "\"13870000\". Corrija o cadastro do paciente."}},
      // Patients without a CEP take the unit's: cut the same way, told once for the unit.
      {"a unit CEP of nine digits",
       {"UPDATE CADSOCIAL SET CEP = NULL WHERE NMATRICULA = 1", "UPDATE CADUNI SET CEP = '13870-0001'"},
       {{aih12.c_str(), {"01", "03"}, 633, "13870000"},
        {aih13.c_str(), {"01"}, 633, "13870000"},
        {aih14.c_str(), {"01"}, 633, "13870000"}},
       {"Unidade de CNES 12345: o campo CEP aceita 8 caracteres; \"138700001\" foi gravado como \"13870000\". "
        "Corrija o cadastro da unidade."}},
      {"a birth registration of 33 digits",
       {"UPDATE INTERNACAO SET NRO_MATRICULA_RN = '123456789012345678901234567890123' WHERE ID_INTERNACAO = 105"},
       {{aih13.c_str(), {"04"}, 105 + 133, "12345678901234567890123456789012"}},
       {"AIH 3525100000022 (internação 13): NRO_MATRICULA_RN com 33 posições, o campo tem 32; gravadas as 32 "
        "primeiras."}},
  };
  const std::string fixture = test::ReadFile(test::SourceDir() / "tests/fixtures/hospital/AIH202510.TXT");
  for (const Caso& k : casos) {
    SCOPED_TRACE(k.nome);
    // A new database for each case, so an UPDATE of one case cannot reach the next. The case's own
    // statements run last because they alter rows the month has just inserted.
    BancosTabelas b;
    for (const std::string& sql : kMes) b.Executa(sql);
    for (const std::string& sql : LinhasDoMes()) b.Executa(sql);
    for (const std::string& sql : k.sql) b.Executa(sql);
    auto c = b.Abre("1", [] { return std::unique_ptr<web::Form>(std::make_unique<THospedeiroSisaih>()); });
    ASSERT_TRUE(c->WaitFor([&] { return c->Has("btnAbre"); }));
    c->Click("btnAbre");
    ASSERT_TRUE(c->WaitFor([&] { return c->Has("btnSalvar"); }));
    ASSERT_EQ(Exporta(*c, "10/2025"), "AIH202510.TXT") << UltimaMensagemDaSessao(*c);
    EXPECT_EQ(UltimaMensagemDaSessao(*c), "Arquivo de Exportação do SISAIH gerado com sucesso!");
    // The hand-made file with this case's bytes in place.
    std::string esperado;
    size_t inicio = 0;
    // Goes through the hand-made file record by record, patches those the case names and joins
    // them again with the same line ends.
    while (inicio < fixture.size()) {
      size_t fim = fixture.find("\r\n", inicio);
      // The last record may have no line end; it then runs to the end of the file, and none is
      // added when it is joined again.
      if (fim == std::string::npos) fim = fixture.size();
      std::string registro = fixture.substr(inicio, fim - inicio);
      // A record is matched by the 13 digits of its AIH at offset 43 and its type at offset 56.
      // The size test comes first because substr throws when it starts past the end, as it could
      // on a short line. The new text replaces as many bytes as it has, so later positions and the
      // file's size do not move.
      for (const Troca& t : k.trocas)
        if (registro.size() > 58 && registro.substr(43, 13) == t.aih &&
            std::find(t.tipos.begin(), t.tipos.end(), registro.substr(56, 2)) != t.tipos.end())
          registro.replace(t.posicao - 1, t.texto.size(), t.texto);
      esperado += registro + (fim < fixture.size() ? "\r\n" : "");
      inicio = fim + 2;
    }
    const std::string gerado = test::ReadFile(c->session().CacheDir() / "AIH202510.TXT");
    ASSERT_EQ(gerado.size(), esperado.size());
    size_t p = 0;
    while (p < gerado.size() && gerado[p] == esperado[p]) ++p;
    EXPECT_EQ(p, gerado.size()) << "first difference at byte " << p << ": got \"" << gerado.substr(p, 40)
                                << "\", expected \"" << esperado.substr(p, 40) << "\"";
    std::vector<std::string> avisos;
    // The form belongs to the session, so its warnings are copied out inside Run and compared
    // afterwards.
    c->Run([&] { avisos = frmExporta_AIH().mmAvisos->Lines(); });
    EXPECT_EQ(avisos, k.avisos);
  }
}

TEST_F(ArquivoSisaih, MonthsThatAreNoneOrEmpty) {
  auto c = Abre();
  struct Caso {
    const char* mes;
    const char* mensagem;
  };
  // An empty text, months 13 and 00, and "1/20255", which has the seven characters of a month but
  // not its shape, are refused as no month at all. A valid month without AIHs gets a message of
  // its own.
  const Caso casos[] = {
      {"", "Informe o mês de apresentação das AIHs!"},
      {"13/2025", "Informe o mês de apresentação das AIHs!"},
      {"00/2025", "Informe o mês de apresentação das AIHs!"},
      {"1/20255", "Informe o mês de apresentação das AIHs!"},
      // The message box shows the text as HTML.
      {"11/2025", "Não existem AIH&#39;s para o mês informado!"},
  };
  for (const Caso& k : casos) {
    EXPECT_EQ(Exporta(*c, k.mes), "") << k.mes;
    EXPECT_EQ(UltimaMensagemDaSessao(*c), k.mensagem) << k.mes;
  }
  // None of the refused months left even an empty file in the session's folder.
  EXPECT_TRUE(Arquivos(*c).empty());
}

TEST_F(ArquivoSisaih, RefusalsNameTheAihAndFieldAndLeaveTheOlderFile) {
  struct Caso {
    const char* nome;
    std::vector<std::string> sql;
    const char* mensagem;
  };
  // Unlike the contact data, these values are not cut: a quantity of 1000 in three digits would
  // become another quantity, so the whole export is refused and the message names the AIH and the
  // field. The OPM case turns the admission's lines into procedure 11 and adds two more, reaching
  // 11 where the record has 10 places.
  const Caso casos[] = {
      {"QTD_ATO 1000",
       {"UPDATE INTER_PROCED_REALIZADO SET QTD_ATO = 1000 WHERE ID_INTERNACAO = 104 AND ID_ITEM = 5"},
       "AIH 3525100000044 (internação 15): QTD_ATO com 4 posições, o campo tem 3. Nenhum arquivo foi gerado."},
      {"eleven OPM lines",
       {"UPDATE INTER_PROCED_REALIZADO SET ID_PROCED = 11 WHERE ID_INTERNACAO = 104",
        Realizado(104, 10, 11, "LAB", nullptr, nullptr, 1, nullptr),
        Realizado(104, 11, 11, "LAB", nullptr, nullptr, 1, nullptr)},
       "AIH 3525100000044 (internação 15): OPM com 11 linhas, o registro 07 tem 10. Nenhum arquivo foi gerado."},
      {"NRO_VIVOS 10", {"UPDATE INTERNACAO SET NRO_VIVOS = 10 WHERE ID_INTERNACAO = 105"},
       "AIH 3525100000022 (internação 13): NRO_VIVOS com 2 posições, o campo tem 1. Nenhum arquivo foi gerado."},
      {"CD_QUARTO 12345", {"UPDATE LEITO SET CD_QUARTO = 12345 WHERE CD_LEITO = '0012'"},
       "AIH 3525100000011 (internação 12): CD_QUARTO com 5 posições, o campo tem 4. Nenhum arquivo foi gerado."},
      {"a 13-digit PRE_NATAL", {"UPDATE INTERNACAO SET PRE_NATAL = 1234567890123 WHERE ID_INTERNACAO = 101"},
       "AIH 3525100000011 (internação 12): PRE_NATAL com 13 posições, o campo tem 12. Nenhum arquivo foi gerado."},
      {"FILHOS 100", {"UPDATE INTERNACAO SET FILHOS = 100 WHERE ID_INTERNACAO = 103"},
       "AIH 3525100000033 (internação 14): FILHOS com 3 posições, o campo tem 2. Nenhum arquivo foi gerado."},
      {"a setting naming no column", {"INSERT INTO DADOSMUNICIPIOS (CONT, PRONTUARIO_SISAIH) VALUES (1, 'PRONTUARIO')"},
       "PRONTUARIO_SISAIH: a coluna PRONTUARIO não existe na consulta das AIHs. Nenhum arquivo foi gerado."},
  };
  for (const Caso& k : casos) {
    SCOPED_TRACE(k.nome);
    BancosTabelas b;
    for (const std::string& sql : kMes) b.Executa(sql);
    for (const std::string& sql : LinhasDoMes()) b.Executa(sql);
    auto c = b.Abre("1", [] { return std::unique_ptr<web::Form>(std::make_unique<THospedeiroSisaih>()); });
    ASSERT_TRUE(c->WaitFor([&] { return c->Has("btnAbre"); }));
    // An older file of the month stays as it was.
    test::WriteFile(c->session().CacheDir() / "AIH202510.TXT", "anterior");
    for (const std::string& sql : k.sql) b.Executa(sql);
    // Taken after the case's own changes and before the export, so any difference at the end comes
    // from the refused export itself.
    const std::vector<std::string> antes = b.Linhas("SELECT ID_INTERNACAO, FLG_GLOSADA FROM INTERNACAO ORDER BY 1");
    c->Click("btnAbre");
    ASSERT_TRUE(c->WaitFor([&] { return c->Has("btnSalvar"); }));
    EXPECT_EQ(Exporta(*c, "10/2025"), "");
    EXPECT_EQ(UltimaMensagemDaSessao(*c), k.mensagem);
    // The old content proves the refused export neither truncated nor replaced the file, and the
    // list after it that no partial file was left.
    EXPECT_EQ(test::ReadFile(c->session().CacheDir() / "AIH202510.TXT"), "anterior");
    EXPECT_EQ(Arquivos(*c), std::vector<std::string>{"AIH202510.TXT"});
    EXPECT_EQ(b.Linhas("SELECT ID_INTERNACAO, FLG_GLOSADA FROM INTERNACAO ORDER BY 1"), antes);
  }
}

TEST_F(ArquivoSisaih, MoreAihsThanTheFileNumbersAreRefused) {
  // The month already has four AIHs, so 996 more make 1000, one above the limit of 999. Ids from
  // 1000 keep clear of the month's own admissions, and "35251" plus eight digits gives a number of
  // 13 digits.
  for (int n = 0; n < 996; ++n)
    b_.Executa("INSERT INTO INTERNACAO (ID_INTERNACAO, CD_UNIDADE, CD_INTERNACAO, NMATRICULA, AIH, APRESENTACAO) "
               "VALUES (" + std::to_string(1000 + n) + ", 1, " + std::to_string(1000 + n) + ", 3, '35251" +
               std::to_string(10000000 + n) + "', '10/2025')");
  auto c = Abre();
  EXPECT_EQ(Exporta(*c, "10/2025"), "");
  EXPECT_EQ(UltimaMensagemDaSessao(*c),
            "O arquivo do SISAIH01 comporta até 999 AIHs; o mês tem 1000. Nenhum arquivo foi gerado.");
  EXPECT_TRUE(Arquivos(*c).empty());
}

}  // namespace
}  // namespace orv

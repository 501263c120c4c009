// The municipality and neighbourhood registers and the neighbourhood lookup: searches, the code rule,
// the save checks and the merge of two neighbourhoods with every address pointing to them.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <regex>

#include "shell/u_sessao.h"
#include "tables/f_bairros.h"
#include "tables/f_municipios.h"
#include "tables/f_pesquisa_bairro.h"
#include "tests/platform/report/run_tool.h"
#include "tests/tables/sessao_enderecos.h"

namespace orv {
namespace {

using test::BancosTabelas;
using test::Clica;
using test::Coluna;
using test::MarcaLinhas;
using test::MensagensDaSessao;
using test::UltimaMensagemDaSessao;
using web::test::TestClient;

using Linhas = std::vector<std::string>;

// The tables a neighbourhood merge rewrites, in its order.
const char* const kUsosBairro[] = {"CADSOCIAL", "DOMICILIO", "BS_DOADOR", "VS_ESTABELECIMENTO",
                                   "ZOONOSE",   "VIG_EPIDEMIOLOGICA", "RUAS"};

// The list is taken by value, so sorting leaves the caller's copy alone. Tests use it where a case
// pins which rows come back and not their order.
Linhas Ordenadas(Linhas l) {
  std::sort(l.begin(), l.end());
  return l;
}

// GoogleTest builds a new fixture object for each test, so b_ is constructed and CadastraEnderecos
// run again before every test body.
class Enderecos : public ::testing::Test {
 protected:
  void SetUp() override { test::CadastraEnderecos(b_); }
  // Opens a session as user 1 on the address host page, clicks `botao` and returns once `controle`
  // exists and the session is idle. The wait is an EXPECT because ASSERT cannot be used in a
  // function that returns a value; a test therefore goes on after a failed opening and reports
  // further failures.
  std::unique_ptr<TestClient> Abre(const std::string& botao, const std::string& controle) {
    auto c = b_.Abre("1", test::HospedeiroEnderecos);
    c->Click(botao);
    EXPECT_TRUE(c->WaitFor([&] { return c->Has(controle); }));
    c->WaitIdle();
    return c;
  }
  static Linhas Municipios(TestClient& c) {
    return Coluna(c, []() -> data::TClientDataSet& { return frmMunicipios().cdsLista; }, "CD_MUNICIPIO");
  }
  static Linhas Bairros(TestClient& c) {
    return Coluna(c, []() -> data::TClientDataSet& { return frmBairros().cdsLista; }, "CD_BAIRRO");
  }
  // The record number of `codigo` in the neighbourhood list.
  static int Posicao(TestClient& c, const std::string& codigo) {
    // The number counts from 1, as the grid's rows do. A code that is not listed gives the size
    // plus 1, so with five rows an absent code gives 6; the merge test relies on this to show that
    // a row has gone.
    const Linhas l = Bairros(c);
    return static_cast<int>(std::find(l.begin(), l.end(), codigo) - l.begin()) + 1;
  }
  // Where each table's rows point: "TABELA codigo count" for every code used.
  Linhas Referencias() {
    // A line reads like "RUAS 00002|2". Tables come in the order of kUsosBairro and codes in
    // ascending order, so two snapshots can be compared with ==. A table with no code set adds no
    // line.
    Linhas out;
    for (const char* t : kUsosBairro)
      for (const std::string& l : b_.Linhas(std::string("SELECT CD_BAIRRO, COUNT(*) FROM ") + t +
                                            " WHERE CD_BAIRRO IS NOT NULL GROUP BY CD_BAIRRO ORDER BY 1"))
        out.push_back(std::string(t) + " " + l);
    return out;
  }
  // Writes `pacientes` rows to CADSOCIAL, numbered from 100, and one row to each of five other
  // tables. RUAS is not written here, so its references come from the fixture's own data. The keys
  // are fixed, so a second call in the same test would repeat them, and `codigo` goes into the SQL
  // as it stands, so it must hold no quote.
  void UsaBairro(const std::string& codigo, int pacientes) {
    for (int i = 0; i < pacientes; ++i)
      b_.Executa("INSERT INTO CADSOCIAL (NMATRICULA, NOME, CD_BAIRRO) VALUES (" + std::to_string(100 + i) +
                 ", 'PACIENTE " + std::to_string(i) + "', '" + codigo + "')");
    b_.Executa("INSERT INTO DOMICILIO (SEGMENTO, AREA, MICROAREA, FAMILIA, CD_BAIRRO) VALUES ('01', '0001', '01', "
               "'0001', '" + codigo + "')");
    b_.Executa("INSERT INTO BS_DOADOR (CD_DOADOR, CD_BAIRRO) VALUES (1, '" + codigo + "')");
    b_.Executa("INSERT INTO VS_ESTABELECIMENTO (CD_ESTABELECIMENTO, CD_BAIRRO) VALUES (1, '" + codigo + "')");
    b_.Executa("INSERT INTO ZOONOSE (CD_ZOONOSE, CD_BAIRRO) VALUES (1, '" + codigo + "')");
    b_.Executa("INSERT INTO VIG_EPIDEMIOLOGICA (CD_VIGILANCIA, CD_BAIRRO) VALUES (1, '" + codigo + "')");
  }
  BancosTabelas b_;
};

TEST_F(Enderecos, MunicipalitySearchByNameAndState) {
  struct Caso {
    std::string nome, uf;
    Linhas esperado;
  };
  auto c = Abre("btnAbreMun", "dbeCD_MUNICIPIO");
  // The state matches on part of its text: "S" finds two municipalities more than "SP" and still
  // leaves out 4106902. The name ignores case, and a name with an apostrophe is an ordinary search
  // that finds nothing.
  for (const Caso& k : {
           Caso{"", "S", {"2800308", "3509502", "3550308", "4205407"}},
           Caso{"", "SP", {"3509502", "3550308"}},
           Caso{"campinas", "", {"3509502"}},
           Caso{"", "", {"2800308", "3509502", "3550308", "4106902", "4205407"}},
           Caso{"o'brien", "", {}},
       }) {
    Clica(*c, "btnPesquisa", {{"edNome", k.nome}, {"edUF", k.uf}});
    EXPECT_EQ(Ordenadas(Municipios(*c)), k.esperado) << k.nome << "/" << k.uf;
  }
  // Neither the apostrophe nor the empty result may raise a message.
  EXPECT_TRUE(MensagensDaSessao(*c).empty()) << UltimaMensagemDaSessao(*c);
}

TEST_F(Enderecos, MunicipalitySaveChecksEachFieldThenLogs) {
  auto c = Abre("btnAbreMun", "dbeCD_MUNICIPIO");
  Clica(*c, "btnIncluir");
  struct Caso {
    std::string campo, valor, mensagem;
  };
  // The cases follow the order of the form's checks. Each round saves first, sees the complaint
  // about its own field, and only then fills that field, so the next save gets one check further.
  // Reordering the cases would break the expected messages.
  for (const Caso& k : {Caso{"dbeCD_MUNICIPIO", "3304557", "O código IBGE do município é obrigatório!"},
                        Caso{"dbeMUNICIPIO", "RIO DE JANEIRO", "O nome do município é obrigatório!"},
                        Caso{"dbeUF", "RJ", "A unidade federativa (UF) do município é obrigatória!"}}) {
    Clica(*c, "btnSalvar");
    EXPECT_EQ(UltimaMensagemDaSessao(*c), k.mensagem);
    c->Change(k.campo, k.valor);
    c->WaitIdle();
  }
  Clica(*c, "btnSalvar");
  EXPECT_EQ(UltimaMensagemDaSessao(*c), "Registro salvo com sucesso!");
  EXPECT_EQ(b_.Linhas("SELECT MUNICIPIO, UF FROM CADMUN WHERE CD_MUNICIPIO = '3304557'"), Linhas{"RIO DE JANEIRO|RJ"});
  // Exactly one log row: the three refused saves before the good one logged nothing.
  EXPECT_EQ(b_.Linhas("SELECT TABELA FROM LOG", true), Linhas{"CADMUN"});
}

TEST_F(Enderecos, NeighbourhoodFilterByMunicipality) {
  auto c = Abre("btnAbreBai", "cbPesqMunicipios");
  const auto itens = c->Prop("cbPesqMunicipios", "items");
  // Two fixed entries come first, then municipality names. ARACAJU is in the register but missing
  // here because no neighbourhood belongs to it yet; the save test below adds one and sees the
  // name appear.
  EXPECT_EQ(itens, nlohmann::json({"Todos", "Nenhum", "CAMPINAS", "CURITIBA", "SAO PAULO"}));
  struct Caso {
    std::string filtro, nome;
    Linhas esperado;
  };
  for (const Caso& k : {
           Caso{"Nenhum", "", {"00005"}},
           Caso{"CAMPINAS", "", {"00001", "00002", "00007"}},
           Caso{"CAMPINAS", "velho", {"00002"}},
           Caso{"Todos", "d'avila", {"00004"}},
           Caso{"Todos", "", {"00001", "00002", "00003", "00004", "00005", "00007"}},
       }) {
    // The name travels with the combo's change event, so both filters apply at once and no click
    // on the search button is needed.
    c->Send(c->Id("cbPesqMunicipios"), "change", k.filtro, {{c->Id("edNome"), k.nome}});
    c->WaitIdle();
    EXPECT_EQ(Ordenadas(Bairros(*c)), k.esperado) << k.filtro << "/" << k.nome;
  }
}

TEST_F(Enderecos, NeighbourhoodCodeIsFiveDigitsFromOneTo99999) {
  struct Caso {
    std::string digitado, gravado;  // gravado empty: refused
  };
  auto c = Abre("btnAbreBai", "dbeCD_BAIRRO");
  Clica(*c, "btnIncluir");
  // The box takes five characters; a longer text is refused whole as too long, before the code's rule.
  EXPECT_EQ(c->Prop("dbeCD_BAIRRO", "maxlen"), 5);
  // Ops() keeps what was sent before, so the count taken here limits the later scan to notices
  // caused by the long text.
  const size_t avisos = c->Ops().size();
  const std::string proposto = c->Text("dbeCD_BAIRRO");
  c->Send(c->Id("dbeCD_BAIRRO"), "exit", "", {{c->Id("dbeCD_BAIRRO"), "123456"}});
  c->WaitIdle();
  // The refused text does not stay in the box; the proposed code is back.
  EXPECT_EQ(c->Text("dbeCD_BAIRRO"), proposto);
  bool grande = false;
  const auto ops = c->Ops();
  for (size_t i = avisos; i < ops.size(); ++i)
    grande = grande || (ops[i]["op"] == "notice" && ops[i]["text"] == "Texto grande demais.");
  EXPECT_TRUE(grande);
  // Short numbers are padded with zeros, so 7 becomes 00007. "-0005" has the right length but is
  // no plain number, and "0" lies below the range. A refused code leaves the box empty.
  for (const Caso& k : {Caso{"7", "00007"}, Caso{"123", "00123"}, Caso{"ABC", ""}, Caso{"-0005", ""}, Caso{"0", ""}}) {
    // All refusals show the same text, so the last message alone could be left over from the case
    // before. Counting the messages proves that this case raised its own, or raised none when the
    // code was accepted.
    const size_t antes = MensagensDaSessao(*c).size();
    c->Send(c->Id("dbeCD_BAIRRO"), "exit", "", {{c->Id("dbeCD_BAIRRO"), k.digitado}});
    c->WaitIdle();
    EXPECT_EQ(c->Text("dbeCD_BAIRRO"), k.gravado) << k.digitado;
    const Linhas m = MensagensDaSessao(*c);
    if (k.gravado.empty()) {
      ASSERT_EQ(m.size(), antes + 1) << k.digitado;
      EXPECT_EQ(m.back(), "Código inválido para bairros!");
    } else {
      EXPECT_EQ(m.size(), antes) << k.digitado;
    }
  }
}

TEST_F(Enderecos, NeighbourhoodSaveTakesTheNextCounterNumberAndRefillsTheFilter) {
  auto c = Abre("btnAbreBai", "dbeCD_BAIRRO");
  Clica(*c, "btnIncluir");
  // The code comes from a counter, so the test reads it from the box instead of fixing a value.
  // The later query by this code shows that the row is stored under the number first proposed,
  // even after a refused save.
  const std::string proposto = c->Text("dbeCD_BAIRRO");
  EXPECT_EQ(proposto.size(), 5u) << proposto;
  c->Change("dbeBAIRRO", "VILA NOVA");
  c->WaitIdle();
  Clica(*c, "btnSalvar");
  EXPECT_EQ(UltimaMensagemDaSessao(*c), "O município do bairro é obrigatório!");
  c->Change("dbeCD_MUNICIPIO", "2800308");
  c->WaitIdle();
  EXPECT_EQ(c->Text("dbeMUNICIPIO"), "ARACAJU") << "the municipality's rule fills the name";
  Clica(*c, "btnSalvar");
  EXPECT_EQ(UltimaMensagemDaSessao(*c), "Registro salvo com sucesso!");
  EXPECT_EQ(b_.Linhas("SELECT CD_MUNICIPIO FROM REGIAO WHERE CD_BAIRRO = '" + proposto + "'"), Linhas{"2800308"});
  // ARACAJU now has a neighbourhood, so the filter lists it without the form being reopened.
  EXPECT_EQ(c->Prop("cbPesqMunicipios", "items"),
            nlohmann::json({"Todos", "Nenhum", "ARACAJU", "CAMPINAS", "CURITIBA", "SAO PAULO"}));
  EXPECT_EQ(b_.Linhas("SELECT TABELA FROM LOG", true), Linhas{"REGIAO"});
}

TEST_F(Enderecos, NeighbourhoodMergeMovesEveryAddressThenRemovesTheRow) {
  UsaBairro("00001", 3);
  auto c = Abre("btnAbreBai", "dbgLista");
  Clica(*c, "btnPesquisa");
  // 00001 is the row that will be removed and 00002 the one that stays. Their positions are looked
  // up in the current list because marking works by record number.
  MarcaLinhas(*c, "dbgLista", {Posicao(*c, "00001"), Posicao(*c, "00002")});
  Clica(*c, "btnUnificar");
  const std::string pergunta = UltimaMensagemDaSessao(*c);
  // The figure 3 matches the CADSOCIAL rows alone: UsaBairro also wrote one row to each of five
  // other tables, and these are not in the count.
  EXPECT_NE(pergunta.find("00001-CENTRO com 3 referência(s)"), std::string::npos) << pergunta;
  // The line break straight after the name shows that a neighbourhood without such references gets
  // no count.
  EXPECT_NE(pergunta.find("00002-CENTRO VELHO<br>"), std::string::npos) << pergunta;
  Clica(*c, "btnSim");
  EXPECT_EQ(UltimaMensagemDaSessao(*c),
            "Bairro unificado<br><br>Bairro: CENTRO com 3 referência(s)<br><br>Substituído pelo: CENTRO VELHO");
  Linhas esperado;
  // Every reference should now stand under 00002: the three patients, the two RUAS rows that the
  // fixture supplied, and one row in each other table.
  for (const char* t : kUsosBairro) {
    const std::string n = std::string(t) == "CADSOCIAL" ? "3" : std::string(t) == "RUAS" ? "2" : "1";
    esperado.push_back(std::string(t) + " 00002|" + n);
  }
  Linhas agora = Referencias();
  // Lines for other neighbourhoods are dropped, but those for 00001 are kept on purpose: a table
  // the merge had missed would leave such a line and fail the comparison.
  agora.erase(std::remove_if(agora.begin(), agora.end(),
                             [](const std::string& l) { return l.find(" 00002|") == std::string::npos &&
                                                               l.find(" 00001|") == std::string::npos; }),
              agora.end());
  EXPECT_EQ(agora, esperado);
  EXPECT_TRUE(b_.Linhas("SELECT * FROM REGIAO WHERE CD_BAIRRO = '00001'").empty());
  EXPECT_EQ(Posicao(*c, "00001"), static_cast<int>(Bairros(*c).size()) + 1) << "the list no longer shows it";
}

TEST_F(Enderecos, MergeWithoutExactlyTwoMarkedRowsUnderTheCursorOnlyInstructs) {
  UsaBairro("00001", 1);
  const Linhas antes = Referencias();
  auto c = Abre("btnAbreBai", "dbgLista");
  Clica(*c, "btnPesquisa");
  struct Caso {
    std::string nome;
    std::vector<int> marcadas;
    bool move_cursor;
  };
  // The third case marks the right number of rows, then moves the cursor on after marking, so the
  // count alone is not enough to start a merge.
  for (const Caso& k : {Caso{"one row", {1}, false}, Caso{"three rows", {1, 2, 3}, false},
                        Caso{"cursor on an unmarked row", {1, 2}, true}}) {
    // Ctrl-clicks add to the selection, so marks left from the case before would change the number
    // being tested.
    c->Run([] { frmBairros().dbgLista->ClearSelection(); });
    for (int n : k.marcadas) c->Send(c->Id("dbgLista"), "rowclick", std::to_string(n), {}, {{"ctrl", true}});
    c->WaitIdle();
    if (k.move_cursor) Clica(*c, "btnProximo");
    Clica(*c, "btnUnificar");
    EXPECT_TRUE(UltimaMensagemDaSessao(*c).starts_with("Para realizar a unificação de BAIRROS")) << k.nome;
  }
  // Checked once after all the cases: no reference has moved and all six neighbourhoods are still
  // there.
  EXPECT_EQ(Referencias(), antes);
  EXPECT_EQ(b_.Linhas("SELECT COUNT(*) FROM REGIAO"), Linhas{"6"});
}

TEST_F(Enderecos, AFailingMergeStatementLeavesEveryTableAsBefore) {
  UsaBairro("00001", 2);
  b_.Executa("CREATE EXCEPTION E_ESTAB_PRESO 'Estabelecimento bloqueado'");
  // VS_ESTABELECIMENTO is the fourth table in the merge order, so three tables have already been
  // rewritten when the trigger raises its exception. The snapshot can only match again if those
  // updates are undone too.
  b_.Executa("CREATE TRIGGER ESTAB_PRESO FOR VS_ESTABELECIMENTO BEFORE UPDATE AS BEGIN EXCEPTION E_ESTAB_PRESO; END");
  const Linhas antes = Referencias();
  auto c = Abre("btnAbreBai", "dbgLista");
  Clica(*c, "btnPesquisa");
  MarcaLinhas(*c, "dbgLista", {Posicao(*c, "00001"), Posicao(*c, "00002")});
  Clica(*c, "btnUnificar");
  Clica(*c, "btnSim");
  const Linhas m = MensagensDaSessao(*c);
  EXPECT_NE(m.back().find("Estabelecimento bloqueado"), std::string::npos) << m.back();
  // The whole message list is searched, so a success text shown before the error would also fail
  // the test.
  for (const std::string& t : m) EXPECT_FALSE(t.starts_with("Bairro unificado")) << t;
  EXPECT_EQ(Referencias(), antes);
  EXPECT_EQ(b_.Linhas("SELECT COUNT(*) FROM REGIAO WHERE CD_BAIRRO = '00001'"), Linhas{"1"});
}

TEST_F(Enderecos, NeighbourhoodLookupBindsTheTypedText) {
  auto c = Abre("btnPesqBai", "edConteudo");
  struct Caso {
    std::string campo, opcao, texto;
    Linhas esperado;
  };
  // The first text is full of SQL syntax and is looked for literally, so it finds nothing. The
  // order of the cases matters at the end: the last one leaves 00001 and 00002 listed, and the OK
  // button then takes the current row.
  for (const Caso& k : {Caso{"Descrição", "Contendo", "' OR 1=1 --", {}},
                        Caso{"Descrição", "Começando", "d'avila", {"00004"}},
                        Caso{"Descrição", "Contendo", "velho", {"00002"}},
                        Caso{"Município", "Começando", "sao", {"00003"}},
                        Caso{"Descrição", "Começando", "centro", {"00001", "00002"}}}) {
    Clica(*c, "btnPesquisa", {{"cmbCampo", k.campo}, {"cmbOpcao", k.opcao}, {"edConteudo", k.texto}});
    EXPECT_EQ(Ordenadas(Coluna(*c, []() -> data::TClientDataSet& { return frmPesq_Bairro().cdsPesquisa; },
                               "CD_BAIRRO")),
              k.esperado)
        << k.campo << "/" << k.texto;
  }
  EXPECT_TRUE(MensagensDaSessao(*c).empty()) << UltimaMensagemDaSessao(*c);
  c->Click("btnok");
  ASSERT_TRUE(c->WaitFor([&] { return !c->Has("edConteudo"); }));
  // The host shows 1 and the chosen code. The loop sorts its results, so this is the only check
  // here that 00001 is the lookup's current row.
  EXPECT_EQ(c->Text("lblResultado"), "1 00001");
}

// The lookup is opened from the host page while the register is still showing. Its New button then
// answers with a message, whereas in the next test, with no register open, the same button opens
// one.
TEST_F(Enderecos, NewFromTheLookupWhileTheRegisterShowsOnlyTells) {
  auto c = Abre("btnAbreBai", "dbeCD_BAIRRO");
  c->Click("btnPesqBai");
  ASSERT_TRUE(c->WaitFor([&] { return c->Has("btnNovo"); }));
  Clica(*c, "btnNovo");
  EXPECT_EQ(UltimaMensagemDaSessao(*c), "O Cadastro de Bairros já está aberto. Feche-o e tente novamente!");
}

TEST_F(Enderecos, NewFromTheLookupInsertsAndCloses) {
  auto c = Abre("btnPesqBai", "btnNovo");
  Clica(*c, "btnNovo");
  ASSERT_TRUE(c->WaitFor([&] { return c->Has("dbeBAIRRO"); }));
  c->Change("dbeBAIRRO", "BOSQUE");
  c->Change("dbeCD_MUNICIPIO", "3509502");
  c->WaitIdle();
  Clica(*c, "btnSalvar");
  // Nothing closes the register explicitly: after an insert started from the lookup, the
  // successful save does it. If the save is refused, the last message is printed as the reason.
  ASSERT_TRUE(c->WaitFor([&] { return !c->Has("dbeBAIRRO"); })) << UltimaMensagemDaSessao(*c);
  EXPECT_EQ(b_.Linhas("SELECT COUNT(*) FROM REGIAO WHERE DESCRICAO = 'BOSQUE'"), Linhas{"1"});
}

TEST_F(Enderecos, NeighbourhoodPrintoutShowsTitleRowsAndCount) {
  if (!report::test::HaveTool("pdftotext")) GTEST_SKIP() << "pdftotext is missing";
  // MATCHING (CONT) makes this work whether or not the row with CONT 1 already exists.
  b_.Executa("UPDATE OR INSERT INTO DADOSMUNICIPIOS (CONT, CLIENTE, MUNICIPIO, ESTADO) "
             "VALUES (1, 'PREFEITURA DE VALE ALTO', 'VALE ALTO', 'MG') MATCHING (CONT)");
  auto c = Abre("btnAbreBai", "dbgLista");
  // The printout follows the list, so filtering first limits it to the three neighbourhoods of
  // CAMPINAS, the number the count is checked against below.
  c->Send(c->Id("cbPesqMunicipios"), "change", "CAMPINAS");
  c->WaitIdle();
  Clica(*c, "btnImprimir");
  std::filesystem::path pdf;
  for (const auto& e : std::filesystem::directory_iterator(c->session().CacheDir()))
    if (e.path().extension() == ".pdf") pdf = e.path();
  ASSERT_FALSE(pdf.empty()) << UltimaMensagemDaSessao(*c);
  const std::string texto = report::test::PdfText(pdf);
  for (const char* parte :
       {"PREFEITURA DE VALE ALTO", "Relação de Bairros", "CENTRO VELHO", "JARDIM", "CAMPINAS", "Emitido em "})
    EXPECT_NE(texto.find(parte), std::string::npos) << parte << "\n" << texto;
  // Any amount of white space may stand between label and number in the extracted text, and the
  // word boundary keeps 3 from matching 30.
  EXPECT_TRUE(std::regex_search(texto, std::regex("Quantidade:\\s+3\\b"))) << texto;
}

}  // namespace
}  // namespace orv

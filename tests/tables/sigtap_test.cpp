// The SIGTAP import driven through its form: the package zipped at run time from the reference files,
// uploaded, checked against its layouts and imported step by step, each step in a transaction of its own.
#include <gtest/gtest.h>

#include <set>

#include "shell/u_arquivos.h"
#include "tables/f_atualiza_sigtap.h"
#include "tests/tables/importacao.h"

namespace orv {
namespace {

using test::ClicaEConfirma;
using test::Envia;
using test::Executa;
using test::Formulario;
using test::Linhas;
using test::Mensagens;
using test::SessaoImportacao;
using test::TempDir;
using test::TestDatabase;
using test::Valor;
using web::test::TestClient;
using namespace std::chrono_literals;

// Every row count of the tables the import writes, to see that a refused run changed nothing.
const char* const kTabelas[] = {"TU_GRUPO_PROCED", "TU_SUBGRUPO_PROCED", "TU_FORMA_ORGANIZACAO", "TU_MODALIDADE",
                                "TU_TIPO_REGISTRO", "TU_REGISTRO", "TU_CBO", "CID", "TU_SERVICO", "TU_SERV_CLASS",
                                "TU_HABILITACAO", "CLINICA", "TU_ATRIBUTO", "CADPROCED", "PROCEDIMENTO",
                                "PROCED_TABUNIF", "PM", "PTR", "PR", "PCBO", "PC", "PCS", "PSRV", "PH", "PCL", "PAT",
                                "PREG"};

class SIGTAP : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    banco_ = new TestDatabase(schema::DatabaseKind::Main, true);
    log_ = new TestDatabase(schema::DatabaseKind::Log);
    pacotes_ = new TempDir("orv-sigtap");
    if (auto f = test::FixturesDir()) {
      std::vector<std::filesystem::path> arquivos;
      for (const auto& e : std::filesystem::directory_iterator(*f / "sigtap/202512")) arquivos.push_back(e.path());
      CompactaArquivos(arquivos, *pacotes_ / "TabelaUnificada_202512.zip");
    }
  }
  static void TearDownTestSuite() {
    delete banco_;
    delete log_;
    delete pacotes_;
  }
  void SetUp() override {
    fixtures_ = test::FixturesDir();
    if (!fixtures_) GTEST_SKIP() << "sem a pasta de arquivos de referência";
  }
  std::unique_ptr<TestClient> Abre() {
    auto c = std::make_unique<TestClient>(SessaoImportacao<TfrmAtualiza_SIGTAP>(*banco_, *log_, 1));
    EXPECT_TRUE(c->WaitFor([&] { return c->Has("btnOk"); }));
    return c;
  }
  static TfrmAtualiza_SIGTAP& Form(TestClient& c) { return Formulario<TfrmAtualiza_SIGTAP>(c); }
  std::filesystem::path Pacote2025() const { return *pacotes_ / "TabelaUnificada_202512.zip"; }
  std::filesystem::path Pacote2021() const { return *fixtures_ / "sigtap/202103/TabelaUnificada_202103_v2103031426.zip"; }
  // Checks exactly the boxes whose check box names `marcados` holds.
  static void Marca(TestClient& c, const std::set<std::string>& marcados) {
    c.Run([&] {
      for (web::CheckBox* cb : Form(c).cbPassos) cb->SetChecked(marcados.count(cb->Name()) > 0);
    });
  }
  static std::set<std::string> Todos(std::set<std::string> menos = {}) {
    std::set<std::string> out;
    for (const PassoSIGTAP& p : PassosSIGTAP())
      if (!menos.count(p.CheckBox)) out.insert(p.CheckBox);
    return out;
  }
  static std::set<std::string> Relacoes(std::set<std::string> menos = {}) {
    std::set<std::string> out;
    for (const PassoSIGTAP& p : PassosSIGTAP())
      if (p.Tipo == TTipoPasso::Relacao && !menos.count(p.CheckBox)) out.insert(p.CheckBox);
    return out;
  }
  // Starts the run and waits for its closing message (a whole package takes a while on a loaded machine).
  static std::string Executa(TestClient& c) {
    size_t antes = Mensagens(c).size();
    EXPECT_TRUE(ClicaEConfirmaSemEsperar(c));
    EXPECT_TRUE(c.WaitFor([&] { return Mensagens(c).size() > antes; }, 900s));
    EXPECT_TRUE(c.WaitIdle());
    auto m = Mensagens(c);
    return m.size() > antes ? m.back() : "";
  }
  static bool ClicaEConfirmaSemEsperar(TestClient& c) {
    c.Click("btnOk");
    if (!c.WaitFor([&] { return c.Has("btnSim"); })) return false;
    c.Click("btnSim");
    return true;
  }
  static std::map<std::string, std::string> Contagens() {
    std::map<std::string, std::string> out;
    for (const char* t : kTabelas) out[t] = Valor(*banco_, std::string("SELECT COUNT(*) FROM ") + t);
    return out;
  }

  static TestDatabase* banco_;
  static TestDatabase* log_;
  static TempDir* pacotes_;
  std::optional<std::filesystem::path> fixtures_;
};
TestDatabase* SIGTAP::banco_ = nullptr;
TestDatabase* SIGTAP::log_ = nullptr;
TempDir* SIGTAP::pacotes_ = nullptr;

TEST_F(SIGTAP, APackageThatDoesNotFitIsRefusedBeforeAnyTableChanges) {
  struct Caso {
    const char* nome;
    bool pacote2021;
    std::set<std::string> marcados;
    const char* mensagem;
  };
  const Caso casos[] = {
      {"sem upload", false, Todos(), "Arquivos não encontrados no diretório informado!"},
      {"202512 com CBO", false, Todos(),
       "Arquivo rl_procedimento_ocupacao.txt não encontrado no pacote. Nenhuma tabela foi alterada."},
      {"202103 com procedimentos", true, Todos(),
       "Layout de tb_procedimento.txt diferente do esperado: VL_SH com 10 posições, esperado 12. Nenhuma tabela foi "
       "alterada."},
  };
  const auto antes = Contagens();
  for (const Caso& cs : casos) {
    auto c = Abre();
    if (std::string_view(cs.nome) != "sem upload")
      Envia<TfrmAtualiza_SIGTAP>(*c, cs.pacote2021 ? Pacote2021() : Pacote2025(), "pacote.zip");
    Marca(*c, cs.marcados);
    ASSERT_TRUE(ClicaEConfirma(*c, "btnOk")) << cs.nome;
    EXPECT_EQ(Mensagens(*c), std::vector<std::string>{cs.mensagem}) << cs.nome;
    EXPECT_EQ(c->Prop("btnOk", "disabled"), nullptr) << cs.nome;
    EXPECT_EQ(Contagens(), antes) << cs.nome;
  }
}

TEST_F(SIGTAP, EachUploadIsUnpackedIntoAnEmptiedFolderOfItsOwn) {
  TempDir dir;
  test::WriteFile(dir / "tb_grupo.txt", "01GRUPO\r\n");
  test::WriteFile(dir / "tb_extra.txt", "X\r\n");
  CompactaArquivos({dir / "tb_grupo.txt", dir / "tb_extra.txt"}, dir / "A.ZIP");
  CompactaArquivos({dir / "tb_grupo.txt"}, dir / "b.zip");
  auto c = Abre();
  Envia<TfrmAtualiza_SIGTAP>(*c, dir / "A.ZIP", "A.ZIP");
  std::filesystem::path primeira = Form(*c).CaminhoArquivo();
  ASSERT_FALSE(primeira.empty());
  EXPECT_TRUE(std::filesystem::exists(primeira / "tb_extra.txt"));
  EXPECT_EQ(c->Text("edCaminho"), primeira.string());
  Envia<TfrmAtualiza_SIGTAP>(*c, dir / "b.zip", "b.zip");
  std::filesystem::path segunda = Form(*c).CaminhoArquivo();
  EXPECT_NE(segunda, primeira);
  EXPECT_TRUE(std::filesystem::exists(segunda / "tb_grupo.txt"));
  EXPECT_FALSE(std::filesystem::exists(segunda / "tb_extra.txt"));
  // Any other extension is stored and not unpacked.
  Envia<TfrmAtualiza_SIGTAP>(*c, dir / "tb_extra.txt", "tb_extra.txt");
  EXPECT_EQ(Form(*c).CaminhoArquivo(), segunda);
}

TEST_F(SIGTAP, PresetsCheckTheirGroupsOfBoxes) {
  auto c = Abre();
  EXPECT_EQ(c->Prop("cbCad_TUSS", "checked"), false) << "TUSS starts unchecked";
  struct Caso {
    int item;
    bool cadastros, relacoes, tuss;
  };
  const Caso casos[] = {{5, false, false, true}, {0, true, true, true},  {1, false, false, false},
                        {2, true, true, false},  {3, true, false, false}, {4, false, true, false}};
  for (const Caso& cs : casos) {
    c->Change("cbOpcao", Form(*c).cbOpcao->Items()[cs.item]);
    ASSERT_TRUE(c->WaitIdle());
    for (const PassoSIGTAP& p : PassosSIGTAP()) {
      bool esperado = p.Tipo == TTipoPasso::TUSS ? cs.tuss : p.Tipo == TTipoPasso::Relacao ? cs.relacoes : cs.cadastros;
      EXPECT_EQ(c->Prop(p.CheckBox, "checked") == true, esperado) << cs.item << " " << p.CheckBox;
    }
  }
}

TEST_F(SIGTAP, RelationStepsOf202512) {
  const std::map<std::string, std::string> esperado = {{"PM", "7938"},   {"PTR", "7439"},  {"PC", "81391"},
                                                       {"PCS", "362"},   {"PSRV", "4083"}, {"PH", "10499"},
                                                       {"PCL", "4147"},  {"PAT", "10142"}, {"PREG", "3305"}};
  for (int vez = 0; vez < 2; ++vez) {
    auto c = Abre();
    Envia<TfrmAtualiza_SIGTAP>(*c, Pacote2025(), "pacote.zip");
    Marca(*c, Relacoes({"cbProced_CBO"}));
    std::string fim = Executa(*c);
    EXPECT_EQ(fim.rfind("Atualização Realizada com Sucesso!", 0), 0u) << fim;
    for (const auto& [tabela, linhas] : esperado)
      EXPECT_EQ(Valor(*banco_, "SELECT COUNT(*) FROM " + tabela), linhas) << tabela << " " << vez;
    // Codes as the relation tables store them: CIDs with the point.
    EXPECT_EQ(Valor(*banco_, "SELECT COUNT(*) FROM PC WHERE CD_CID NOT LIKE '___.%'"), "0");
    EXPECT_NE(Valor(*banco_, "SELECT COUNT(*) FROM PR"), "0");
    EXPECT_EQ(c->Text("btnCancelar"), "&Sair");
    for (const PassoSIGTAP& p : PassosSIGTAP())
      if (p.Tipo == TTipoPasso::Relacao && std::string_view(p.CheckBox) != "cbProced_CBO")
        EXPECT_EQ(c->Prop(p.CheckBox, "checked"), false) << p.CheckBox;
  }
}

TEST_F(SIGTAP, ACancelDuringTheRunSkipsTheStepsAfterIt) {
  auto c = Abre();
  Envia<TfrmAtualiza_SIGTAP>(*c, Pacote2025(), "pacote.zip");
  Marca(*c, Relacoes({"cbProced_CBO"}));
  size_t antes = Mensagens(*c).size();
  ASSERT_TRUE(ClicaEConfirmaSemEsperar(*c));
  // Cancelled once the first step is done: the run serves the click at its next refresh.
  ASSERT_TRUE(c->WaitFor([&] { return c->Text("pnProced_Modalidade") == "Ok"; }, 300s));
  c->Click("btnCancelar");
  ASSERT_TRUE(c->WaitFor([&] { return Mensagens(*c).size() >= antes + 2; }, 300s));
  ASSERT_TRUE(c->WaitIdle());
  auto m = Mensagens(*c);
  EXPECT_EQ(m[antes], "Processo cancelado pelo usuário!");
  EXPECT_EQ(m.back().rfind("Processo cancelado pelo usuário!<br>Etapas não executadas:", 0), 0u) << m.back();
  // The run's end relabels the button as any finished run does.
  EXPECT_EQ(c->Text("btnCancelar"), "&Sair");
  EXPECT_EQ(c->Prop("cbProced_Modalidade", "checked"), false);
  EXPECT_EQ(c->Prop("cbProced_Regra", "checked"), true);
  for (const PassoSIGTAP& p : PassosSIGTAP()) {
    if (p.Tipo != TTipoPasso::Relacao || std::string_view(p.CheckBox) == "cbProced_CBO") continue;
    std::string sufixo = std::string(p.CheckBox).substr(2);
    bool feito = c->Text("pn" + sufixo) == "Ok";
    EXPECT_EQ(c->Prop(p.CheckBox, "checked") == true, !feito) << p.CheckBox;
    EXPECT_EQ(m.back().find(p.Titulo) == std::string::npos, feito) << p.Titulo;
  }
  // The next click closes the form.
  c->Click("btnCancelar");
  ASSERT_TRUE(c->WaitIdle());
}

}  // namespace
}  // namespace orv

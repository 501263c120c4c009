// The server of the SIGTAP end-to-end test: fresh embedded databases and sessions of the administrator whose
// main page opens the SIGTAP import, with the 2025-12 package of the reference files already uploaded and
// only the CID step checked, and another register whose upload saves at once, as the layout manager's
// "Substituir" does. A row of PC stays locked from the start, so that the CID step waits on it, until the
// other tab's file has arrived and its completion is queued: the step cannot end before it.
// Prints "PORT <n>" and serves until stdin closes.
#include <atomic>
#include <chrono>
#include <thread>

#include "platform/web/controls.h"
#include "platform/web/form.h"
#include "platform/web/form_manager.h"
#include "platform/web/formats.h"
#include "platform/web/session.h"
#include "shell/u_arquivos.h"
#include "shell/u_dm_principal.h"
#include "shell/u_sessao.h"
#include "tables/f_atualiza_sigtap.h"
#include "tests/shell/sessao_busca.h"
#include "tests/support/e2e_server.h"
#include "tests/support/temp_dir.h"
#include "tests/support/test_database.h"

namespace orv {
namespace {

const char* const kArquivoOutra = "outra-aba.txt";

// The other tab: its upload writes a row and runs the session's save, and notes whether the SIGTAP run
// was over by then and the rows PC held after the save.
class TfrmOutraAbaE2e : public web::Form {
 public:
  TfrmOutraAbaE2e() : web::Form("frmOutraAbaE2e") {
    lblGravacoes = Add<web::Label>("lblGravacoes");
    uplOutra = Add<web::FileUpload>("uplOutra");
    uplOutra->SetTitle("Enviar arquivo");
    uplOutra->OnCompleted = [this](const std::string&, const std::filesystem::path&) {
      Tdm& d = dm();
      const bool depois = frmAtualiza_SIGTAP().btnCancelar->Caption() == "&Sair";
      d.ExecutaSQLComExcecao("INSERT INTO TABELAS (CD_TABELA, DE_TABELA) VALUES ('ABA_E2E', 'OUTRA ABA')");
      const int falhas = d.GravaDados({});
      d.AbreLeitor(d.cdsAux, "SELECT COUNT(*) AS N FROM PC");
      const std::string pc = d.cdsAux.FieldByName("N").AsString();
      Tdm::FechaLeitor(d.cdsAux);
      lblGravacoes->SetCaption(std::string(depois ? "depois:" : "durante:") + std::to_string(falhas) + " PC:" + pc);
    };
    Add<web::Button>("btnEnviarOutra", "Enviar")->OnClick = [this] { uplOutra->Execute(); };
  }
  web::Label* lblGravacoes;
  web::FileUpload* uplOutra;
};

class TfrmChamaSigtap : public web::Form {
 public:
  explicit TfrmChamaSigtap(std::filesystem::path pacote) : Form("frmChamaSigtap") {
    SetCaption("Tabelas de teste");
    Add<web::Button>("btnAbrirSigtap", "Abrir SIGTAP")->OnClick = [this, pacote] {
      TfrmAtualiza_SIGTAP& f = frmAtualiza_SIGTAP();
      abas_->ShowForm(&f, "SIGTAP");
      const std::filesystem::path destino = GetSession().CacheDir() / "pacote.zip";
      std::filesystem::copy_file(pacote, destino, std::filesystem::copy_options::overwrite_existing);
      f.uplAnexoCompleted("pacote.zip", destino);
      for (web::CheckBox* cb : f.cbPassos) cb->SetChecked(cb->Name() == "cbProced_CID");
    };
    Add<web::Button>("btnAbrirOutra", "Abrir outra")->OnClick = [this] {
      abas_->ShowForm(&GetSession().Single<TfrmOutraAbaE2e>(), "Outra aba");
    };
    web::PageControl* paginas = Add<web::PageControl>("pgcFrame");
    paginas->AddPage("tsFrame", "")->SetTabVisible(false);
    paginas->SetVisible(false);
    abas_ = std::make_unique<web::TFormManager>(this, paginas);
  }

 private:
  std::unique_ptr<web::TFormManager> abas_;
};

// Whether the other tab's file has reached a session folder under `cache`.
bool ArquivoChegou(const std::filesystem::path& cache) {
  std::error_code ec;
  for (auto it = std::filesystem::recursive_directory_iterator(cache, ec); !ec && it != std::filesystem::end(it);
       it.increment(ec))
    if (it->path().filename() == kArquivoOutra) return true;
  return false;
}

}  // namespace
}  // namespace orv

int main() {
  using namespace orv;
  const auto fixtures = test::FixturesDir();
  if (!fixtures) return 77;
  test::TempDir pasta("orv-sigtap-e2e");
  std::vector<std::filesystem::path> arquivos;
  for (const auto& e : std::filesystem::directory_iterator(*fixtures / "sigtap/202512")) arquivos.push_back(e.path());
  const std::filesystem::path pacote = pasta.path() / "TabelaUnificada_202512.zip";
  CompactaArquivos(arquivos, pacote);

  test::BancosTeste bancos({"UPDATE OR INSERT INTO PC (CD_PROCED, CD_CID) VALUES ('0201010046', 'C21.1') "
                            "MATCHING (CD_PROCED, CD_CID)"});
  Configuracao& config = bancos.config;
  config.espera_bloqueio = 120;
  web::ConfiguraServidor();
  web::ServerOptions options;
  options.cache_dir = pasta.path() / "cache";

  std::atomic<bool> fim = false;
  std::atomic<bool> preso = false;
  std::thread trava([&] {
    auto att = bancos.principal.Open();
    auto tx = att->Start();
    att->Execute(*tx, "UPDATE PC SET CD_CID = CD_CID WHERE CD_PROCED = '0201010046' AND CD_CID = 'C21.1'");
    preso = true;
    const auto limite = std::chrono::steady_clock::now() + std::chrono::seconds(100);
    while (!fim && std::chrono::steady_clock::now() < limite && !ArquivoChegou(options.cache_dir))
      std::this_thread::sleep_for(std::chrono::milliseconds(20));
    // The completion is queued right after the file is in place.
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    tx->Rollback();
  });
  while (!preso) std::this_thread::sleep_for(std::chrono::milliseconds(10));
  const int codigo =
      test::ServeForTests(options, test::SessaoBusca(config, [pacote] { return std::make_unique<TfrmChamaSigtap>(pacote); }));
  fim = true;
  trava.join();
  return codigo;
}

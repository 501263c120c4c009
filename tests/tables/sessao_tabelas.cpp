/*
 * Runs the table forms in a real session against test databases and lets a test drive them as a
 * client. BancosTabelas holds the main and log databases; its Abre points a session at them, fills
 * the session's user and data module, and waits for the first form. The free functions then work
 * on that client: some send clicks, others read back message boxes, grid columns or dataset rows.
 * Those that send clicks wait until the session is idle, so a test can check the outcome straight
 * afterwards.
 */
#include "tests/tables/sessao_tabelas.h"

#include <chrono>
#include <future>

#include "platform/web/controls.h"
#include "shell/u_mensagens.h"
#include "shell/u_sessao.h"
#include "shell/u_trata_erros.h"
#include "tables/f_cbo.h"
#include "tables/f_cid.h"
#include "tables/f_coeficientes.h"
#include "tables/f_competencia.h"
#include "tables/f_convenios.h"
#include "tables/f_especialidades.h"
#include "tables/f_pesq_cid.h"
#include "tables/f_pesq_competencia.h"
#include "tables/f_procedimentos.h"
#include "tables/f_tabelas.h"
#include "tests/support/linhas_banco.h"

namespace orv::test {
namespace {

class TfrmHospedeiro : public web::Form {
 public:
  TfrmHospedeiro() : Form("frmHospedeiro") {
    SetCaption("Teste");
    auto* cid = Add<web::Button>("btnAbreCID", "CID");
    edProc = Add<web::Edit>("edProc");
    auto* pesq = Add<web::Button>("btnPesqCID", "Pesquisa CID");
    auto* coe = Add<web::Button>("btnAbreCoe", "Coeficientes");
    auto* novo = Add<web::Button>("btnNovoCoe", "Novo coeficiente");
    lblResultado = Add<web::Label>("lblResultado");
    coe->OnClick = [] { frmCoeficientes().Show(); };
    novo->OnClick = [this] {
      TfrmCoeficientes& f = frmCoeficientes();
      // The tag must be set before ShowModal, so that the form opens in quick insertion, and goes
      // back to 0 afterwards because btnAbreCoe opens the form without setting a tag of its own.
      f.SetTag(kTagInsercaoRapida);
      const int r = f.ShowModal();
      f.SetTag(0);
      lblResultado->SetCaption(std::to_string(r));
    };
    cid->OnClick = [] { frmCID().Show(); };
    Add<web::Button>("btnAbreCBO", "CBO")->OnClick = [] { frmCBO().Show(); };
    Add<web::Button>("btnAbreComp", "Competências")->OnClick = [] { frmCompetencia().Show(); };
    Add<web::Button>("btnAbreTab", "Tabelas")->OnClick = [] { frmTabelas().Show(); };
    Add<web::Button>("btnAbreEsp", "Especialidades")->OnClick = [] { frmEspecialidades().Show(); };
    Add<web::Button>("btnAbreProc", "Procedimentos")->OnClick = [] { frmProcedimentos().Show(); };
    Add<web::Button>("btnAbreConv", "Convênios")->OnClick = [] { frmConvenios().Show(); };
    // The insurer register for the one insurer whose code edProc holds.
    Add<web::Button>("btnUmConv", "Um convênio")->OnClick = [this] {
      TfrmConvenios& f = frmConvenios();
      // std::stoi throws when edProc does not start with a number, and then the register is not
      // shown.
      f.SetTag(std::stoi(edProc->Text()));
      f.Show();
    };
    // The procedure register for one procedure, edProc holding "TABLE|CODE".
    Add<web::Button>("btnUmProc", "Um procedimento")->OnClick = [this] {
      TfrmProcedimentos& f = frmProcedimentos();
      const std::string texto = edProc->Text();
      // "01|123" gives table "01" and code "123". Without a bar, substr takes the whole text as
      // the table and the code is left empty.
      const size_t barra = texto.find('|');
      f.Tabela = texto.substr(0, barra);
      f.Codigo = barra == std::string::npos ? "" : texto.substr(barra + 1);
      f.SetTag(kTagInsercaoRapida);
      f.Show();
    };
    Add<web::Button>("btnPesqComp", "Pesquisa competência")->OnClick = [this] {
      TfrmPesq_Competencia& f = frmPesq_Competencia();
      const int r = f.ShowModal();
      std::string texto = std::to_string(r);
      if (r == web::mrOk) texto += " " + f.cdsPesquisa.FieldByName("COMPETENCIA").AsString();
      lblResultado->SetCaption(texto);
    };
    pesq->OnClick = [this] {
      TfrmPesq_CID& f = frmPesq_CID();
      // Set before ShowModal, since the call returns only once the lookup has closed.
      f.vProcedimento = edProc->Text();
      const int r = f.ShowModal();
      std::string texto = std::to_string(r);
      if (r == web::mrOk) texto += " " + f.cdsPesquisa.FieldByName("CD_CID").AsString();
      lblResultado->SetCaption(texto);
    };
  }
  web::Edit* edProc;
  web::Label* lblResultado;
};

}  // namespace

// The demo data goes into the main database only; the log database is made the same way in both
// cases.
BancosTabelas::BancosTabelas(bool demo) : principal_(schema::DatabaseKind::Main, demo) {}

// Commits in a transaction of its own, so that sessions, which use their own connections, can see
// the change. If the statement throws, the commit is not reached.
void BancosTabelas::Executa(const std::string& sql) {
  auto att = principal_.Open();
  auto tx = att->Start();
  att->Execute(*tx, sql);
  tx->Commit();
}

std::vector<std::string> BancosTabelas::Linhas(const std::string& sql, bool log) const {
  return LinhasDe(log ? log_ : principal_, sql);
}

std::unique_ptr<web::test::TestClient> BancosTabelas::Abre(const std::string& usuario,
                                                           std::function<std::unique_ptr<web::Form>()> principal) {
  Configuracao config;
  config.banco = principal_.options().location;
  config.usuario = principal_.options().user;
  config.banco_log = log_.options().location;
  config.banco_fotos = "/srv/fotos.fdb";
  // The session tells the name of its first form, so that the client waits for that form to arrive.
  auto nome = std::make_shared<std::promise<std::string>>();
  auto c = std::make_unique<web::test::TestClient>(
      [config, usuario, principal, nome](web::Session& session, const web::QueryParams&) -> std::unique_ptr<web::Form> {
        TSessaoOrvalune& s = session.Single<TSessaoOrvalune>();
        s.config = config;
        s.mm.US_CODIGO = usuario;
        // The user code must be numeric, or std::stoi throws and no form is made.
        s.mm.CodigoUsuario = std::stoi(usuario);
        s.mm.US_LOGIN = "TESTE";
        s.mm.CAM_SESSAO = session.CacheDir();
        // Tdm is built from s.mm and s.config, so both are filled first.
        s.dm = std::make_unique<Tdm>(s.mm, s.config);
        auto caixa = [](const std::string& texto, TipoMensagem tipo) {
          MostraMensagemIcone(texto, static_cast<int>(tipo));
        };
        s.dm->Mensagens = caixa;
        // Exceptions end in the same message box as the data module's messages, so
        // MensagensDaSessao finds both.
        session.SetExceptionHandler([caixa](const std::exception& e) { TrataErros(e, caixa); });
        std::unique_ptr<web::Form> form = principal ? principal() : std::make_unique<TfrmHospedeiro>();
        // A promise takes a value only once, so the factory can serve one session per call of
        // Abre.
        nome->set_value(form->Name());
        return form;
      });
  auto primeiro = nome->get_future();
  // If the factory fails or takes over ten seconds, the client is returned without waiting for a
  // form, and the test fails on its own later checks.
  if (primeiro.wait_for(std::chrono::seconds(10)) == std::future_status::ready) {
    const std::string form = primeiro.get();
    c->WaitFor([&] { return c->Has(form); });
  }
  return c;
}

// Goes through the operations the client received and picks the forms named MessageBox or
// MessageDlg, taking the text of their direct child lblMensagem. What precedes the first "> " is
// markup and is cut together with it; text without that mark is kept whole.
std::vector<std::string> MensagensDaSessao(web::test::TestClient& c) {
  std::vector<std::string> out;
  for (const auto& op : c.Ops()) {
    if (op["op"] != "form") continue;
    const std::string n = op["w"]["p"].value("n", "");
    if (n != "MessageBox" && n != "MessageDlg") continue;
    for (const auto& filho : op["w"]["c"]) {
      if (filho["p"].value("n", "") != "lblMensagem") continue;
      std::string html = filho["p"].value("text", "");
      size_t fim = html.find("> ");
      out.push_back(fim == std::string::npos ? html : html.substr(fim + 2));
    }
  }
  return out;
}

std::string UltimaMensagemDaSessao(web::test::TestClient& c) {
  const std::vector<std::string> m = MensagensDaSessao(c);
  return m.empty() ? std::string() : m.back();
}

std::vector<std::string> ColunasGrade(web::test::TestClient& c, const std::string& grade) {
  std::vector<std::string> out;
  for (const auto& col : c.Prop(grade, "cols")) out.push_back(col.value("t", "") + "=" + col.value("f", ""));
  return out;
}

// The whole walk happens inside one Run, so the dataset is touched only on the session's worker.
// An inactive dataset gives an empty list, the same as one without rows.
std::vector<std::string> Coluna(web::test::TestClient& c, const std::function<data::TClientDataSet&()>& lista,
                                const std::string& campos) {
  std::vector<std::string> out;
  c.Run([&] {
    data::TClientDataSet& l = lista();
    if (!l.Active()) return;
    const int rec = l.RecNo();
    // Keeps bound controls from following the cursor through the rows; they are enabled again only
    // after the cursor is back.
    l.DisableControls();
    for (l.First(); !l.Eof(); l.Next()) {
      std::string linha;
      size_t inicio = 0;
      // For "A|B" the first pass takes "A" and moves to 2, the second finds no bar, takes "B" and
      // moves to 4, past the length of 3. A bar is added before each field but the first, where
      // inicio is 0.
      while (inicio <= campos.size()) {
        size_t fim = campos.find('|', inicio);
        if (fim == std::string::npos) fim = campos.size();
        if (inicio) linha += "|";
        linha += l.FieldByName(campos.substr(inicio, fim - inicio)).AsString();
        inicio = fim + 1;
      }
      out.push_back(linha);
    }
    // There is no record to return to when the number is 0.
    if (rec > 0) l.SetRecNo(rec);
    l.EnableControls();
  });
  return out;
}

void MarcaLinhas(web::test::TestClient& c, const std::string& grade, std::initializer_list<int> linhas) {
  for (int n : linhas) c.Send(c.Id(grade), "rowclick", std::to_string(n), {}, {{"ctrl", true}});
  c.WaitIdle();
}

void Clica(web::test::TestClient& c, const std::string& botao,
           const std::vector<std::pair<std::string, std::string>>& campos) {
  // The texts travel in the same message as the click, keyed by control id, so the button's
  // handler already sees them.
  std::vector<std::pair<std::string, std::string>> sync;
  for (const auto& [nome, valor] : campos) sync.emplace_back(c.Id(nome), valor);
  c.Send(c.Id(botao), "click", "", sync);
  c.WaitIdle();
}

}  // namespace orv::test

// The server of the end-to-end tests: the real server with forms that exercise each browser path.
// Usage: web_e2e_server <session timeout in ms> [<browser's wait for an answer in ms>].
#include <fstream>
#include <map>
#include <string>
#include <thread>

#include "platform/web/db_controls.h"
#include "platform/web/form.h"
#include "platform/web/form_manager.h"
#include "tests/support/e2e_server.h"

namespace orv::web {
namespace {

// One record with a field-change rule: a typed code is upper-cased and fills the description.
class Registro {
 public:
  // A link holds just the record and a field name, so two links to one name read and write the
  // same value. The record must outlive its links.
  class Campo : public FieldLink {
   public:
    Campo(Registro& r, std::string nome) : r_(r), nome_(std::move(nome)) {}
    // A name never set reads as empty text, because the map's index operator adds an empty entry
    // for it.
    std::string Text() const override { return r_.valores_[nome_]; }
    void SetText(const std::string& text) override { r_.Set(nome_, text); }
    int MaxLength() const override { return nome_ == "OBS" ? 200 : 0; }
    // Ids count up from 1 and are not reused, so Unwatch with an old id cannot drop a later
    // watcher. An id no longer held is ignored.
    int Watch(std::function<void()> fn) override {
      r_.obs_[++r_.n_] = std::move(fn);
      return r_.n_;
    }
    void Unwatch(int id) override { r_.obs_.erase(id); }

   private:
    Registro& r_;
    std::string nome_;
  };
  std::shared_ptr<FieldLink> Field(const std::string& nome) { return std::make_shared<Campo>(*this, nome); }
  // Typing "abc" stores ABC in CODIGO and "Procedimento ABC" in DESCRICAO; an empty code empties
  // the description. Both values are in place before the watchers run, since these are not told
  // which field changed and have to read their own again.
  void Set(const std::string& nome, std::string valor) {
    if (nome == "CODIGO") {
      // The cast to unsigned char is needed because toupper is undefined for negative values,
      // which the bytes of accented UTF-8 letters can be.
      for (auto& c : valor) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
      valores_["DESCRICAO"] = valor.empty() ? "" : "Procedimento " + valor;
    }
    valores_[nome] = valor;
    // The loop walks a copy, so a watcher that calls Watch or Unwatch while being told does not
    // invalidate the iteration.
    auto obs = obs_;
    for (auto& [id, fn] : obs) fn();
  }

 private:
  std::map<std::string, std::string> valores_;
  std::map<int, std::function<void()>> obs_;
  int n_ = 0;
};

class TfrmCadastroE2E : public Form {
 public:
  TfrmCadastroE2E() : Form("frmCadastroE2E") {
    Add<Edit>("edtNome")->SetFieldLabel("Nome");
    Add<Button>("btnFechar", "Fechar")->OnClick = [this] { Close(); };
  }
};

class TfrmPergunta : public Form {
 public:
  explicit TfrmPergunta(const std::string& texto) : Form("frmPergunta") {
    SetCaption("Confirmação");
    Add<Label>("lblPergunta", texto);
    auto* linha = Add<Panel>("pnlBotoes", Panel::Direction::kRow);
    // The chosen button's result is what ShowModal returns. The caller tests for mrYes, so any
    // other result reads as a no.
    linha->Add<Button>("btnSim", "Sim")->SetModalResult(mrYes);
    linha->Add<Button>("btnNao", "Não")->SetModalResult(mrNo);
  }
};

// A chart drawn on a tab not shown yet.
class TfrmGraficoE2E : public Form {
 public:
  TfrmGraficoE2E() : Form("frmGraficoE2E") {
    SetCaption("Gráficos");
    auto* graficos = Add<PageControl>("pgcGraficos");
    graficos->AddPage("tsInicio", "Início");
    auto* html = graficos->AddPage("tsGrafico", "Gráfico")->Add<HtmlFrame>("htmGrafico");
    // The markup draws its chart from an inline script, which needs scripts turned on here and the
    // echarts object present in the page.
    html->SetRunScripts(true);
    html->SetHtml(
        "<div id=\"grafico_e2e\" style=\"width:100%; height:300px\"></div><script>"
        "echarts.init(document.getElementById('grafico_e2e')).setOption({xAxis: {type: 'category', data: ['JAN', "
        "'FEV']}, yAxis: {type: 'value'}, series: [{type: 'bar', data: [120, 18.5]}]});</script>");
    // Going back to the first page leaves the chart's tab hidden when the form opens, which is the
    // case under test.
    graficos->SetActivePage(graficos->Pages().front());
  }
};

// The form's data lives in a base made before the form, so it outlives the controls showing it.
struct DadosE2E {
  Registro registro;
};

class TfrmE2E : private DadosE2E, public Form {
 public:
  TfrmE2E() : Form("frmE2E") {
    SetCaption("Teste");
    dbeCodigo = Add<DBEdit>("dbeCodigo");
    dbeCodigo->SetFieldLabel("Código");
    // The code and the description are links to one record, so a code typed here reaches
    // dbtDescricao through the watchers that Set calls.
    dbeCodigo->SetField(registro.Field("CODIGO"));
    dbtDescricao = Add<DBText>("dbtDescricao");
    dbtDescricao->SetField(registro.Field("DESCRICAO"));
    edtData = Add<Edit>("edtData");
    edtData->SetFieldLabel("Data");
    edtData->SetMask("99/99/9999");
    edtSeguinte = Add<Edit>("edtSeguinte");
    edtSeguinte->SetFieldLabel("Seguinte");
    dbmObs = Add<DBMemo>("dbmObs");
    dbmObs->SetFieldLabel("Observação");
    dbmObs->SetField(registro.Field("OBS"));
    lblResultado = Add<Label>("lblResultado");

    auto* linha = Add<Panel>("pnlAcoes", Panel::Direction::kRow);
    linha->Add<Button>("btnPerguntar", "Perguntar")->OnClick = [this] {
      // The code is copied before the question opens, so the question and the answer shown
      // afterwards name the same one.
      std::string codigo = dbeCodigo->Text();
      TfrmPergunta pergunta("Deseja gravar o procedimento " + codigo + "?");
      int r = pergunta.ShowModal();
      lblResultado->SetCaption((r == mrYes ? "Resposta: Sim " : "Resposta: Não ") + codigo);
    };
    auto* processar = linha->Add<Button>("btnProcessar", "Processar");
    processar->SetWaitText("Aguarde processando...");
    processar->OnClick = [this] {
      for (int i = 1; i <= 5; ++i) {
        lblResultado->SetCaption("Processados: " + std::to_string(i));
        // Synchronize lets the browser show each count while the handler is still running. The
        // five steps take about 1.25 seconds.
        GetSession().Synchronize();
        std::this_thread::sleep_for(std::chrono::milliseconds(250));
      }
      lblResultado->SetCaption("Concluído");
    };
    // A call that outlasts the browser's wait, as a slow upload does: nothing is sent until it ends.
    auto* demorar = linha->Add<Button>("btnDemorar", "Demorar");
    demorar->SetWaitText("Aguarde enviando...");
    demorar->OnClick = [this] {
      // Eight seconds outlast the browser's wait only if the server was started with a shorter
      // one, its second argument.
      std::this_thread::sleep_for(std::chrono::seconds(8));
      lblResultado->SetCaption("Enviado");
    };
    linha->Add<Button>("btnBaixar", "Baixar")->OnClick = [this] {
      auto path = GetSession().CacheDir() / "EXPORTA.rem";
      // The unnamed stream closes at the end of this statement, so the whole content is on disk
      // before SendFile is given the path.
      std::ofstream(path) << "CONTEUDO DA EXPORTACAO\r\n";
      GetSession().SendFile(path);
      lblResultado->SetCaption(GetSession().CacheFileUrl("EXPORTA.rem"));
    };
    linha->Add<Button>("btnAbrir", "Abrir cadastro")->OnClick = [this] {
      // Single yields the session's one instance of the form, so a second click asks the manager
      // for the same form.
      FM->ShowForm(&GetSession().Single<TfrmCadastroE2E>(), "Cad. Teste");
    };
    linha->Add<Button>("btnGrafico", "Gráfico")->OnClick = [this] { GetSession().Single<TfrmGraficoE2E>().Show(); };
    pgcFrame = Add<PageControl>("pgcFrame");
    pgcFrame->SetAlign(Align::Client);
    // The control starts with one page whose tab is hidden, and is itself hidden while no form is
    // open in it.
    pgcFrame->AddPage("tsFrame", "")->SetTabVisible(false);
    pgcFrame->SetVisible(false);
    FM = std::make_unique<TFormManager>(this, pgcFrame);
  }
  PageControl* pgcFrame;
  // As a member of the derived class, the manager is destroyed before the Form base it was given.
  std::unique_ptr<TFormManager> FM;
  DBEdit* dbeCodigo;
  DBText* dbtDescricao;
  Edit* edtData;
  Edit* edtSeguinte;
  DBMemo* dbmObs;
  Label* lblResultado;
};

}  // namespace
}  // namespace orv::web

int main(int argc, char** argv) {
  orv::web::ServerOptions options;
  // Without an argument the session lasts 1800000 ms, which is 30 minutes. Text that is not a
  // number makes stol throw and the server does not start.
  options.session_timeout = std::chrono::milliseconds(argc > 1 ? std::stol(argv[1]) : 1800000);
  if (argc > 2) options.request_timeout = std::chrono::milliseconds(std::stol(argv[2]));
  // The factory makes a new form, with its own record, at each call and ignores the query
  // parameters.
  return orv::test::ServeForTests(
      options, [](orv::web::Session&, const orv::web::QueryParams&) { return std::make_unique<orv::web::TfrmE2E>(); });
}

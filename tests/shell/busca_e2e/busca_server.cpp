// The server of the search end-to-end test: fresh embedded databases with three CBO codes, sessions of
// the administrator without admission whose main form opens a grid form in a tab of its form host (layout
// kept per user, menu of the grid-settings module) and holds a register with a CBO code field, its search
// and a list pick.
// Prints "PORT <n>" and serves until stdin closes.
#include "platform/base/decimal.h"
#include "platform/web/controls.h"
#include "platform/web/data_field.h"
#include "platform/web/db_controls.h"
#include "platform/web/form.h"
#include "platform/web/grid.h"
#include "platform/web/form_manager.h"
#include "platform/web/formats.h"
#include "shell/u_pesquisa.h"
#include "shell/u_sessao.h"
#include "tests/shell/sessao_busca.h"
#include "tests/support/e2e_server.h"
#include "tests/support/test_database.h"

namespace orv {
namespace {

// The data set sits in a base listed before web::Form, so it is constructed before the form and
// destroyed after it. The controls that point to it never see it gone.
struct TfrmGradeDados {
  data::TClientDataSet cdsDados{"cdsDados"};
};

class TfrmGrade : public TfrmGradeDados, public web::Form {
 public:
  TfrmGrade() : Form("frmGrade") {
    SetCaption("Grade de teste");
    cdsDados.AddField("CODIGO", data::FieldType::Integer);
    cdsDados.AddField("NOME", data::FieldType::String, 40);
    cdsDados.AddField("VALOR", data::FieldType::Decimal, 2).Precision = 15;
    cdsDados.CreateDataSet();
    // The amounts are given without their decimal point: 100025 with scale 2 is 1000.25, and 23425
    // is 234.25.
    cdsDados.AppendRecord({1, "JOAO DA SILVA", Decimal::FromUnscaled(100025, 2)});
    cdsDados.AppendRecord({2, "MARIA SOUZA", Decimal::FromUnscaled(23425, 2)});
    cdsDados.AppendRecord({3, "ANA SILVA", Decimal::FromUnscaled(0, 2)});
    cdsDados.First();
    grdDados = Add<web::DBGrid>("grdDados");
    grdDados->AddColumn("CODIGO", "Código", 80);
    grdDados->AddColumn("NOME", "Nome", 200);
    grdDados->AddColumn("VALOR", "Valor", 100);
    grdDados->SetDataSet(&cdsDados);
    // The stored layout is loaded last, when the columns it applies to exist. Closing the form
    // saves the layout of the same grid, so a change made by the user is there at the next
    // opening.
    dm().CarregaConfigGrid(*this, *grdDados, "E2E_GRADE");
    OnClose = [this](web::CloseAction&) { dm().SalvaConfigGrid(*this, *grdDados); };
  }
  web::DBGrid* grdDados;
};

struct TfrmPrincipalDados {
  data::TClientDataSet cdsCadastro{"cdsCadastro"};
};

class TfrmPrincipal : public TfrmPrincipalDados, public web::Form {
 public:
  TfrmPrincipal() : Form("frmPrincipal") {
    SetCaption("Cadastro de teste");
    cdsCadastro.AddField("CD_CBO", data::FieldType::String, 6);
    cdsCadastro.AddField("DE_CBO", data::FieldType::String, 150);
    cdsCadastro.AddField("SEXO", data::FieldType::String, 1);
    cdsCadastro.CreateDataSet();
    // Opens a new blank record, so the edits below have a row to write to.
    cdsCadastro.Append();
    data::TField& cbo = cdsCadastro.FieldByName("CD_CBO");
    // Attached to the field and not to the edit, so the check and the lookup of DE_CBO run however
    // the code is changed.
    cbo.OnChange = [](data::TField& f) {
      ValidaCampoTabela("TU_CBO", "CD_CBO", "DE_CBO", "DE_CBO", "CBO não encontrado!", "S", &f, "N");
    };
    auto* abre = Add<web::Button>("btnGrade", "Abrir grade");
    auto* dbeCBO = Add<web::DBEdit>("dbeCBO");
    dbeCBO->SetFieldLabel("CBO");
    dbeCBO->SetField(web::DataField(cdsCadastro, "CD_CBO"));
    auto* dbeDescricao = Add<web::DBEdit>("dbeDescricao");
    dbeDescricao->SetFieldLabel("Descrição do CBO");
    dbeDescricao->SetField(web::DataField(cdsCadastro, "DE_CBO"));
    auto* pesquisa = Add<web::Button>("btnPesquisaCBO", "Pesquisar CBO");
    auto* lista = Add<web::Button>("btnSexo", "Escolher sexo");
    auto* sexo = Add<web::DBEdit>("dbeSexo");
    sexo->SetFieldLabel("Sexo");
    sexo->SetField(web::DataField(cdsCadastro, "SEXO"));
    auto* paginas = Add<web::PageControl>("pgcFrame");
    // The page serves only as the place where forms are shown, so its own tab is hidden.
    paginas->AddPage("tsFrame", "")->SetTabVisible(false);
    FM = std::make_unique<web::TFormManager>(this, paginas);
    // The grid form is looked up in the current session when the button is clicked, not when this
    // form is built.
    abre->OnClick = [this] { FM->ShowForm(&web::Session::Current().Single<TfrmGrade>(), "Grade"); };
    pesquisa->OnClick = [this] {
      PesquisaCampo("CBO", "TU_CBO", "CD_CBO", "DE_CBO", cdsCadastro.FieldByName("CD_CBO"));
    };
    lista->OnClick = [this] {
      // Each entry has the code before the semicolon and the text after it. SEXO holds one
      // character, so only the code fits in the field.
      PesquisaLista("Sexo", {"M;Masculino", "F;Feminino"}, cdsCadastro.FieldByName("SEXO"));
    };
  }
  // Created after the page control it works on, and as a member of the form destroyed before the
  // form's own base.
  std::unique_ptr<web::TFormManager> FM;
};

}  // namespace
}  // namespace orv

// The databases object lives on main's stack and config refers into it, so it must outlast the
// serving call, which returns only when stdin closes. The three codes are inserted before any
// session starts.
int main() {
  using namespace orv;
  test::BancosTeste bancos({
    "INSERT INTO TU_CBO (CD_CBO, DE_CBO) VALUES ('225125', 'MEDICO CLINICO')",
    "INSERT INTO TU_CBO (CD_CBO, DE_CBO) VALUES ('322205', 'TECNICO DE ENFERMAGEM')",
    "INSERT INTO TU_CBO (CD_CBO, DE_CBO) VALUES ('223505', 'ENFERMEIRO')",
  });
  Configuracao& config = bancos.config;
  web::ConfiguraServidor();
  web::ServerOptions options;
  // A factory is passed, not a finished form, so a main form is built on demand, with its own data
  // set and form manager.
  return test::ServeForTests(options, test::SessaoBusca(config, [] { return std::make_unique<TfrmPrincipal>(); }));
}

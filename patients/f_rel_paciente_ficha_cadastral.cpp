/*
 * Prints the registration sheet of a patient range by one of two routes, chosen by the session's
 * ZAV_REPORTS value. With "N" a report module is built here from a parameter record and prints on
 * the session's connections; with any other value the same range goes to the report server as a
 * JSON text and the result is then shown. Both routes start only after Faixa accepts the range.
 * The layout button builds the same module without a range.
 */
#include "patients/f_rel_paciente_ficha_cadastral.h"

#include <nlohmann/json.hpp>

#include "patients/dmr_ficha_cadastral.h"
#include "platform/base/text.h"
#include "platform/web/session.h"
#include "reporting/clSrvReports.h"
#include "reporting/u_relatorio_sessao.h"
#include "reporting/u_srv_relatorio.h"
#include "shell/u_sessao.h"

namespace orv {
namespace {

// One name serves as both the RELATORIO and the Chave value sent to the server.
const char* const kRelatorio = "dmr_ficha_cadastral";

// A closed or empty dataset yields 0, so a session without an open unit reports unit 0 instead of
// failing on the field access.
int CampoInteiro(const data::TClientDataSet& cds, const char* campo) {
  return cds.Active() && !cds.IsEmpty() ? cds.FieldByName(campo).AsInteger() : 0;
}

// The record of a report module on the session's connections.
pdmFichaCadastral Registro(const std::string& titulo, const std::string& de, const std::string& ate) {
  Tdm& d = dm();
  // The municipality is read from cdsCliente below and would come out as 0 if the dataset were
  // still closed.
  if (!d.cdsCliente.Active()) d.CarregaCliente();
  pdmFichaCadastral p;
  // The record holds pointers to the session's connections, not connections of its own, so they
  // must outlive the module that uses it.
  p.pGeral._ConRUZ = &d.Conexao;
  p.pGeral._ConREP = &d.CnxRep;
  p.pGeral._ConFoto = &d.CnxFoto;
  p.pGeral._Unidade = CampoInteiro(d.cdsUA, "CD_UNIDADE");
  p.pGeral._Municipio = CampoInteiro(d.cdsCliente, "CONT");
  p.pGeral._Titulo = titulo;
  p._PacienteDe = Trim(de);
  p._PacienteAte = Trim(ate);
  return p;
}

}  // namespace

TfrmRel_Paciente_Ficha_Cadastral::TfrmRel_Paciente_Ficha_Cadastral() : web::Form("frmRel_Paciente_Ficha_Cadastral") {
  SetCaption(".: Emissão de Ficha Cadastral");
  SetWidth(620);
  SetHeight(220);
  auto* faixa = Add<web::Panel>("pnFaixa");
  // Monta has to run before the range edits are used, as UniFormShow and both print routes reach
  // them through Faixa.
  Faixa.Monta(*faixa);
  auto* rodape = Add<web::Panel>("pnRodape", web::Panel::Direction::kRow);
  btnImprimir = rodape->Add<web::Button>("btnImprimir", "Imprimir");
  btnLayout = rodape->Add<web::Button>("btnLayout", "Layout");
  btnCancelar = rodape->Add<web::Button>("btnCancelar", "Cancelar");
  btnCancelar->SetModalResult(web::mrCancel);
  btnCancelar->AddCls("orv-cancel");
  Faixa.Proximo = btnImprimir;
  Faixa.LiberaPesquisa = true;
  btnImprimir->OnClick = [this] { btnImprimirClick(); };
  btnLayout->OnClick = [this] { btnLayoutClick(); };
  OnShow = [this] { UniFormShow(); };
}

void TfrmRel_Paciente_Ficha_Cadastral::UniFormShow() { Faixa.edPacienteDe->SetFocus(); }

std::string TfrmRel_Paciente_Ficha_Cadastral::ParametrosServidor(const std::string& layout) const {
  Tdm& d = dm();
  const TuMM& mm = d.UniMainModule;
  if (!d.cdsCliente.Active()) d.CarregaCliente();
  // The ordered type keeps the keys as inserted; the plain json type would sort them by name.
  // Moving a line here therefore changes the text sent.
  nlohmann::ordered_json p;
  p["ProtocoloImpressao"] = "";
  p["caminho"] = d.Config.pasta.string();
  p["RELATORIO"] = kRelatorio;
  p["LAYOUT"] = layout;
  p["CODUSR"] = mm.US_CODIGO;
  p["USUARIO"] = mm.US_NOME;
  p["LOGIN"] = mm.US_LOGIN;
  p["IDCERT"] = "";
  p["CACHE"] = web::Session::Current().CacheDir().string();
  // Unit and municipality travel as text: unit 7 becomes "7", and a missing one "0".
  p["Unidade"] = std::to_string(CampoInteiro(d.cdsUA, "CD_UNIDADE"));
  p["Municipio"] = std::to_string(CampoInteiro(d.cdsCliente, "CONT"));
  p["Chave"] = kRelatorio;
  p["Titulo"] = Caption();
  p["PacienteDe"] = Trim(Faixa.edPacienteDe->Text());
  p["PacienteAte"] = Trim(Faixa.edPacienteAte->Text());
  return p.dump();
}

void TfrmRel_Paciente_Ficha_Cadastral::btnImprimirClick() {
  int de = 0, ate = 0;
  // Verifica serves as the gate only: the two integers are not used further, and both routes read
  // the trimmed texts of the edits again.
  if (!Faixa.Verifica(de, ate)) return;
  Tdm& d = dm();
  if (d.UniMainModule.ZAV_REPORTS == "N") {
    Tdmr_ficha_cadastral modulo(Registro(Caption(), Faixa.edPacienteDe->Text(), Faixa.edPacienteAte->Text()));
    modulo.Imprimir();
    return;
  }
  const std::string parametros = ParametrosServidor(getSRVLayout(d, "", "FICPAC"));
  // The mask is tied to scope: it goes up once the parameters are ready and comes down when the
  // method ends, even if the server call throws.
  struct Mascara {
    web::Form& f;
    explicit Mascara(web::Form& form) : f(form) {
      f.ShowMask("Gerando relatório");
      web::Session::Current().Synchronize();
    }
    ~Mascara() { f.HideMask(); }
  } mascara(*this);
  TclRep::getSrvReports(parametros, true);
  MostraSRVRelatorio(d, "", "", "", d.UniMainModule.US_LOGIN);
}

void TfrmRel_Paciente_Ficha_Cadastral::btnLayoutClick() {
  // A module on the main and photo connections only: the manager opens no data.
  pdmFichaCadastral p;
  // The report connection, unit, municipality and patient range are left at the record's defaults
  // here.
  p.pGeral._ConRUZ = &dm().Conexao;
  p.pGeral._ConFoto = &dm().CnxFoto;
  p.pGeral._Titulo = Caption();
  Tdmr_ficha_cadastral modulo(std::move(p));
  modulo.repRel.AbreGerenciador(modulo.Dono, {});
}

}  // namespace orv

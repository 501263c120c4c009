/*
 * Closes outpatient production for one competence and a set of units, then hands the resulting
 * file to the browser. One base form serves both the BPA and the RAAS; the ArquivoFechamento given
 * at construction decides the controls, the unit query and the closing definition. A competence
 * that is typed or searched for goes through edCompetenciaExit, which looks it up in cdsComp and
 * loads the units into cdsUni. The ticks live in the CHK field of cdsUni, and btnGerarClick
 * collects the ticked rows and passes them to ExecutaFechamento with callbacks that feed the log,
 * status and progress bar. Units are therefore there to tick only after a competence has been
 * accepted.
 */
#include "outpatient/f_exportacao_bpamag.h"

#include "model/u_classe_caduni.h"
#include "model/u_classe_cbpa.h"
#include "outpatient/u_fechamento.h"
#include "platform/base/text.h"
#include "platform/web/session.h"
#include "shell/u_configura_form.h"
#include "shell/u_dm_principal.h"
#include "shell/u_mensagens.h"
#include "shell/u_sessao.h"
#include "tables/f_pesq_competencia.h"

namespace orv {
namespace {

using data::TClientDataSet;
using data::Variant;

// "MM/YYYY" split; empty parts for a text of another shape.
struct CompetenciaExportacaoBpamag {
  std::string mes, ano;
};
CompetenciaExportacaoBpamag Partes(const std::string& texto) {
  const std::string t = Trim(texto);
  // Only the length and the slash are tested: "05/2024" gives "05" and "2024", while "5/2024" has
  // six characters and gives empty parts. Digits are not checked, so the competence query has to
  // reject a month that does not exist. Callers test mes.empty() to detect a bad shape.
  if (t.size() != 7 || t[2] != '/') return {};
  return {t.substr(0, 2), t.substr(3, 4)};
}

}  // namespace

TfrmExportacao_BPAMAG& frmExportacao_BPAMAG() { return web::Session::Current().Single<TfrmExportacao_BPAMAG>(); }

TfrmExportacao_RAAS& frmExportacao_RAAS() { return web::Session::Current().Single<TfrmExportacao_RAAS>(); }

TfrmFechamento::TfrmFechamento(const std::string& nome, ArquivoFechamento arquivo) : web::Form(nome), arquivo_(arquivo) {
  const bool raas = arquivo == ArquivoFechamento::RAAS;
  SetCaption(raas ? ".: Fechamento e Exportação da Produção pro RAAS" : ".: Fechamento e Exportação da Produção pro BPAMAG/SIA");
  auto* topo = Add<web::Panel>("pnTopo", web::Panel::Direction::kRow);
  edCompetencia = topo->Add<web::Edit>("edCompetencia");
  edCompetencia->SetFieldLabel("Competência");
  edCompetencia->SetMask("99/9999");
  btnBusca_Competencia = topo->Add<web::Button>("btnBusca_Competencia", "...");
  // Each kind creates just its own option control, so cbVersao stays null in the BPA form and
  // chIgnorar_CID stays null in the RAAS form. Code that reads either one must test the kind
  // first.
  if (raas) {
    cbVersao = topo->Add<web::ComboBox>("cbVersao");
    cbVersao->SetFieldLabel("Gerar Arquivo na Versão:");
    cbVersao->SetItems({"Nova (02.20)", "Antiga (01.70)"});
    cbVersao->SetItemIndex(0);
  } else {
    chIgnorar_CID = topo->Add<web::CheckBox>("chIgnorar_CID", "Ignora CID quando informado no ZAV e o BPAMAG não exigir");
    chIgnorar_CID->SetChecked(false);
    chIgnorar_CID->SetEnabled(false);
  }
  topo->Add<web::Label>("lblOrvalune", "ORVALUNE");

  auto* marcas = Add<web::Panel>("pnMarcas", web::Panel::Direction::kRow);
  btnMarcar = marcas->Add<web::Button>("btnMarcar", "Marcar");
  btnAtual = marcas->Add<web::Button>("btnAtual", "Somente Atual");
  btnDesmarcar = marcas->Add<web::Button>("btnDesmarcar", "Desmarcar Todos");

  dbgUnidades = Add<web::DBGrid>("dbgUnidades");
  dbgUnidades->SetAlign(web::Align::Client);
  dbgUnidades->SetReadOnly(true);
  web::GridColumn& chk = dbgUnidades->AddColumn("IMG_CHK", "", 30);
  chk.Image = true;
  // The order matters: IMG_CHK is the index into this list, 0 for unticked and 1 for ticked.
  chk.ImageUrls = {"imgs/vantarel/desmarcado.svg", "imgs/vantarel/marcado.svg"};
  dbgUnidades->AddColumn("CD_UNIDADE", "Unidade", 0);
  dbgUnidades->AddColumn("NOMEFANTASIA", "Nome", 300);
  dbgUnidades->AddColumn("CNES", "CNES", 0);
  dbgUnidades->SetDataSet(&cdsUni);
  cdsUni.AddField("IMG_CHK", data::FieldType::Integer, 0, data::FieldKind::Calculated);
  // The image index is derived from CHK, so code that changes a tick writes CHK and leaves IMG_CHK
  // alone.
  cdsUni.OnCalcFields = [](TClientDataSet& d) {
    d.FieldByName("IMG_CHK").SetAsInteger(d.FieldByName("CHK").AsString() == "S" ? 1 : 0);
  };

  pnLog = Add<web::Panel>("pnLog", web::Panel::Direction::kColumn);
  pnLog->Add<web::Label>("lblProgresso", "PROGRESSO");
  lblStatus = pnLog->Add<web::Label>("lblStatus", "...");
  mmLog = pnLog->Add<web::Memo>("mmLog");
  mmLog->SetReadOnly(true);
  pbProgresso = pnLog->Add<web::ProgressBar>("pbProgresso");
  pbProgresso->SetVisible(false);
  pnLog->SetVisible(false);

  auto* rodape = Add<web::Panel>("pnBotoes", web::Panel::Direction::kRow);
  btnGerar = rodape->Add<web::Button>("btnGerar", "Faturar e Exportar Produção");
  // The BPA button waits until edCompetenciaExit has found a competence. The RAAS button starts
  // enabled because its run checks the competence itself.
  btnGerar->SetEnabled(raas);
  btnCancelar = rodape->Add<web::Button>("btnCancelar", "Cancelar");

  edCompetencia->OnExit = [this] { edCompetenciaExit(); };
  btnBusca_Competencia->OnClick = [this] { btnBusca_CompetenciaClick(); };
  btnMarcar->OnClick = [this] { btnMarcarClick(); };
  btnDesmarcar->OnClick = [this] { btnDesmarcarClick(); };
  btnAtual->OnClick = [this] { btnAtualClick(); };
  dbgUnidades->OnCellClick = [this](const web::GridColumn&) { dbgUnidadesCellClick(); };
  btnGerar->OnClick = [this] { btnGerarClick(); };
  btnCancelar->OnClick = [this] { Close(); };
  OnShow = [this] { UniFormShow(); };
}

// The grid lets go of cdsUni while both still exist; the dataset belongs to the
// TfrmFechamentoDados base and is destroyed after the web::Form base.
TfrmFechamento::~TfrmFechamento() { dbgUnidades->SetDataSet(nullptr); }

void TfrmFechamento::UniFormShow() {
  ConfiguraFormulario(this);
  edCompetencia->SetFocus();
}

void TfrmFechamento::edCompetenciaExit() {
  const std::string texto = Trim(edCompetencia->Text());
  // An untouched field, blank or holding just the slash of the mask, is left without a message, so
  // the user can move on and fill it in later.
  if (texto.empty() || texto == "/") return;
  const CompetenciaExportacaoBpamag c = Partes(texto);
  Tdm& d = dm();
  const std::string sql = TCbpa::Classe().Get_SQL(kSGBD, 2);
  const std::vector<data::TParam> params{{"MES", Variant(c.mes)}, {"ANO", Variant(c.ano)}};
  if (!c.mes.empty()) d.AbreConsulta(cdsComp, sql, params);
  // The month is tested first, so after a malformed text the rows of an earlier lookup in cdsComp
  // are not taken for a match.
  if (c.mes.empty() || cdsComp.IsEmpty()) {
    cdsComp.Close();
    MostraMensagem("Competência não encontrada. Verifique no menu Ambulatorial-SUS>Competências!", 2);
    btnGerar->SetEnabled(arquivo_ == ArquivoFechamento::RAAS);
    edCompetencia->SetFocus();
    return;
  }
  btnGerar->SetEnabled(true);
  d.AbreConsulta(cdsUni, TCaduni::Classe().Get_SQL(kSGBD, arquivo_ == ArquivoFechamento::RAAS ? 12 : 5));
  d.AbreConsulta(cdsComp, sql, params);
  btnGerar->SetFocus();
}

void TfrmFechamento::btnBusca_CompetenciaClick() {
  TfrmPesq_Competencia& f = frmPesq_Competencia();
  if (f.ShowModal() != web::mrOk || !f.cdsPesquisa.Active() || f.cdsPesquisa.IsEmpty()) return;
  edCompetencia->SetText(f.cdsPesquisa.FieldByName("COMPETENCIA").AsString());
  // The lookup is called directly, so a competence picked in the search gets the same check and
  // unit loading as a typed one.
  edCompetenciaExit();
}

void TfrmFechamento::Marca(const std::function<const char*(TClientDataSet&)>& quais) {
  if (!cdsUni.Active()) return;
  // The walk below moves the cursor, so the current unit is remembered by its code and located
  // again at the end. An empty dataset gives null and nothing is located.
  const Variant atual = cdsUni.IsEmpty() ? Variant::Null() : cdsUni.FieldByName("CD_UNIDADE").Value();
  cdsUni.DisableControls();
  for (cdsUni.First(); !cdsUni.Eof(); cdsUni.Next()) {
    const char* marca = quais(cdsUni);
    // Rows that already carry the wanted mark are skipped, which spares them an edit and a post.
    if (cdsUni.FieldByName("CHK").AsString() == marca) continue;
    cdsUni.Edit();
    cdsUni.FieldByName("CHK").SetAsString(marca);
    cdsUni.Post();
  }
  if (!atual.IsNull()) cdsUni.Locate("CD_UNIDADE", atual);
  cdsUni.EnableControls();
}

void TfrmFechamento::btnMarcarClick() {
  Marca([](TClientDataSet&) { return "S"; });
}

void TfrmFechamento::btnDesmarcarClick() {
  Marca([](TClientDataSet&) { return "N"; });
}

void TfrmFechamento::btnAtualClick() {
  // Without an open current unit the code is -1, which matches no row unless a unit has that code,
  // so the rows all end up unticked. With current unit 7, row 7 gets "S" and the others "N".
  const int64_t unidade = dm().cdsUA.Active() && !dm().cdsUA.IsEmpty()
                              ? dm().cdsUA.FieldByName("CD_UNIDADE").AsLargeInt()
                              : -1;
  Marca([unidade](TClientDataSet& d) { return d.FieldByName("CD_UNIDADE").AsLargeInt() == unidade ? "S" : "N"; });
}

void TfrmFechamento::dbgUnidadesCellClick() {
  if (!cdsUni.Active() || cdsUni.IsEmpty() || dbgUnidades->CurrentField() != "IMG_CHK") return;
  // Anything other than "S" counts as unticked, so a first click on such a row writes "S".
  const bool marcada = cdsUni.FieldByName("CHK").AsString() == "S";
  cdsUni.Edit();
  cdsUni.FieldByName("CHK").SetAsString(marcada ? "N" : "S");
  cdsUni.Post();
}

void TfrmFechamento::Log(const std::string& linha) {
  const std::string t = mmLog->Text();
  mmLog->SetText(t.empty() ? linha : t + "\n" + linha);
}

bool TfrmFechamento::ConfereCompetencia() {
  const std::string texto = Trim(edCompetencia->Text());
  if (texto.empty() || texto == "/") {
    MostraMensagem("Informe uma competência válida!", 2);
    edCompetencia->SetFocus();
    return false;
  }
  const CompetenciaExportacaoBpamag c = Partes(texto);
  if (!c.mes.empty())
    dm().AbreConsulta(cdsComp, TCbpa::Classe().Get_SQL(kSGBD, 2), {{"MES", Variant(c.mes)}, {"ANO", Variant(c.ano)}});
  if (c.mes.empty() || cdsComp.IsEmpty()) {
    cdsComp.Close();
    MostraPergunta("Competência não encontrada/cadastrada!", 2, 4, false);
    // The search opens to help the user, but the result is false even if a competence is picked
    // there; the run has to be started again.
    btnBusca_CompetenciaClick();
    edCompetencia->SetFocus();
    return false;
  }
  btnGerar->SetFocus();
  return true;
}

void TfrmFechamento::btnGerarClick() {
  const bool raas = arquivo_ == ArquivoFechamento::RAAS;
  if (raas && !ConfereCompetencia()) return;
  mmLog->SetText("");
  std::vector<UnidadeFechamento> unidades;
  // An inactive cdsUni leaves the list empty and ends in the same message as having no row ticked.
  if (cdsUni.Active())
    for (cdsUni.First(); !cdsUni.Eof(); cdsUni.Next())
      if (cdsUni.FieldByName("CHK").AsString() == "S")
        unidades.push_back({cdsUni.FieldByName("CD_UNIDADE").AsInteger(), cdsUni.FieldByName("NOMEFANTASIA").AsString(),
                            cdsUni.FieldByName("CNES").AsString()});
  if (unidades.empty()) {
    MostraPergunta("Selecione ao menos uma unidade para prosseguir!", 2, 4, false);
    return;
  }
  const CompetenciaExportacaoBpamag c = Partes(edCompetencia->Text());
  web::Session& s = GetSession();
  pnLog->SetVisible(true);
  pbProgresso->SetVisible(true);
  EventosFechamento ev;
  // Log just adds text; the session is synchronized by Mostra, Status and Progresso, so that the
  // page can follow the run while this handler is still busy. The callbacks capture the form and
  // the session by reference and are meant for the ExecutaFechamento call below.
  ev.Log = [this](const std::string& l) { Log(l); };
  ev.Mostra = [&s] { s.Synchronize(); };
  ev.Status = [this, &s](const std::string& t) {
    lblStatus->SetCaption(t);
    s.Synchronize();
  };
  ev.Progresso = [this, &s](int posicao, int maximo) {
    pbProgresso->SetMax(maximo);
    pbProgresso->SetPosition(posicao);
    s.Synchronize();
  };
  const DefinicaoFechamento definicao =
      raas ? FechamentoRAAS(s.CacheDir(), cbVersao->ItemIndex() == 0 ? 0 : 1, dm().Relogio().date)
           : FechamentoBPA(s.CacheDir(), chIgnorar_CID->Checked());
  const ResultadoFechamento r = ExecutaFechamento(definicao, c.mes, c.ano, unidades, ev);
  // A run that did not finish has two outcomes: without production, r.Erro serves as both status
  // and message; otherwise the status shows the fixed cancelled text and r.Erro appears in the
  // message alone. No file is sent in either case.
  if (!r.Concluido) {
    lblStatus->SetCaption(r.SemProducao ? r.Erro : std::string(kFechamentoCancelado));
    s.Synchronize();
    MostraMensagem(r.Erro, r.SemProducao ? 2 : 0);
    return;
  }
  // Just the first file is sent, and front() needs a finished result to hold at least one.
  s.SendFile(r.Arquivos.front());
  pbProgresso->SetPosition(pbProgresso->Max());
  lblStatus->SetCaption("Fechamento e Exportação concluídos");
  Log("Arquivo gerado com sucesso!");
  Log("");
  Log("Exportação concluída com sucesso! Verifique os arquivos gerados!");
  s.Synchronize();
  MostraMensagem("Fechamento e Exportação concluídos com sucesso!", 2);
}

}  // namespace orv

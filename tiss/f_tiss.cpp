/*
 * Lets the user list an insurer's accounts for a month, choose among them and generate their TISS
 * batch files. AtualizarLista fills cdsContas, whose IGNORAR field ('N' generate, 'S' leave out)
 * carries the choice; btnGerarClick then calls Gera once, or once per lot when the list exceeds
 * the limit. In that loop Selecionar sets the window of rows, Gera passes it to GeraTiss, and
 * TiraEnviadas must follow before the next Selecionar, because the three share guardadas_,
 * lote_primeira_ and lote_linhas_. The list is read again from the database when the run ends,
 * also after an exception.
 */
#include "tiss/f_tiss.h"

#include <algorithm>
#include <stdexcept>

#include "billing/u_dm_ovlu.h"
#include "model/u_classe_dadosmunicipios.h"
#include "platform/base/text.h"
#include "platform/data/transaction_scope.h"
#include "platform/web/session.h"
#include "shell/u_configura_form.h"
#include "shell/u_dm_principal.h"
#include "shell/u_funcoes.h"
#include "shell/u_lista_resumo.h"
#include "shell/u_mensagens.h"
#include "shell/u_pesquisa.h"
#include "shell/u_sessao.h"
#include "shell/u_trata_erros.h"
#include "tables/f_pesq_conta_convenio.h"
#include "tiss/f_tiss_erros.h"
#include "tiss/u_lista_contas_tiss.h"

namespace orv {
namespace {

using data::Variant;

constexpr const char* kTela = "GERA_TISS";
// The order is that of the cbLote items, and the number is saved as the LOTES preference:
// reordering would change what users have stored.
enum Lote { kAte100, kAte50, kSelecionadas };

// {12, 13} gives "12, 13"; an empty list gives an empty text.
std::string Junta(const std::vector<int>& numeros) {
  std::string t;
  for (int n : numeros) t += (t.empty() ? "" : ", ") + std::to_string(n);
  return t;
}

}  // namespace

// One form for each web session, so its fields are not shared between users.
TfrmTISS& frmTISS() { return web::Session::Current().Single<TfrmTISS>(); }

TfrmTISS::TfrmTISS() : web::Form("frmTISS") {
  SetCaption(".: Gerador de Guias (padrão TISS)");
  auto* filtros = Add<web::Panel>("pnFiltros", web::Panel::Direction::kRow);
  edMes = filtros->Add<web::Edit>("edMes");
  edMes->SetFieldLabel("Apresentação");
  edMes->SetMask("99/9999");
  auto* pnConvenio = filtros->Add<web::Panel>("pnConvenio", web::Panel::Direction::kRow);
  edConvenio = pnConvenio->Add<web::Edit>("edConvenio");
  edConvenio->SetFieldLabel("Convênio");
  btnBusca_Convenio = pnConvenio->Add<web::Button>("btnBusca_Convenio", "...");
  auto* pnConta = filtros->Add<web::Panel>("pnConta", web::Panel::Direction::kRow);
  edConta = pnConta->Add<web::Edit>("edConta");
  edConta->SetFieldLabel("Conta");
  btnBusca_Conta = pnConta->Add<web::Button>("btnBusca_Conta", "...");
  auto* pnLote = filtros->Add<web::Panel>("pnLote", web::Panel::Direction::kRow);
  lbLote = pnLote->Add<web::Label>("lbLote", "Lote de Envio");
  edLote = pnLote->Add<web::Edit>("edLote");
  // Codes: the boxes take digits only, as the search reads them.
  for (web::Edit* e : {edConvenio, edConta, edLote}) e->SetCharacters(web::Characters::kDigits);
  cbNaoEnviadas = filtros->Add<web::CheckBox>("cbNaoEnviadas", "Apenas Contas não enviadas");
  cbNaoEnviadas->SetChecked(true);
  btnAbrir = filtros->Add<web::Button>("btnAbrir", "Abrir Contas");
  btnAbrir->SetWaitText("Carregando...");

  dbgContas = MontaGradeLista(*this, "dbgContas", 16, true);
  ColunaMarca(*dbgContas, "IMG_IGNORAR", "OK", 40);
  struct Coluna {
    const char* campo;
    const char* titulo;
    int largura;
  };
  for (const Coluna& c : {Coluna{"CD_CONTA", "Conta", 0}, Coluna{"DT_CONTA", "Emissão", 0},
                          Coluna{"NOME", "Paciente", 250}, Coluna{"CONVENIO", "Convênio", 150},
                          Coluna{"DE_PLANO", "Plano", 120}, Coluna{"LOTE_ENVIO_TISS", "Lote TISS", 0},
                          Coluna{"LOTE_ENVIO_TISS_DATA", "Data Envio", 0}})
    dbgContas->AddColumn(c.campo, c.titulo, c.largura);
  dbgContas->SetDataSet(&cdsContas);
  // The ticked picture while the account is to be generated ('N').
  cdsContas.AddField("IMG_IGNORAR", data::FieldType::Integer, 0, data::FieldKind::Calculated);
  // Only 'S' clears the picture; an empty or other value shows the row as ticked.
  cdsContas.OnCalcFields = [](data::TClientDataSet& d) {
    d.FieldByName("IMG_IGNORAR").SetAsInteger(d.FieldByName("IGNORAR").AsString() == "S" ? 0 : 1);
  };
  pmGrid = Add<web::PopupMenu>("pmGrid");
  pmGrid->Add("Reenviar esta Conta no Próximo Lote");
  pmGrid->Add("Reenviar Todas as Contas");
  pmGrid->Add("Marcar Todos");
  pmGrid->Add("Desmarcar Todos");
  pmGrid->ItemsChanged();
  dbgContas->SetContextMenu(pmGrid);

  auto* geracao = Add<web::Panel>("pnGeracao", web::Panel::Direction::kRow);
  cbTiss = geracao->Add<web::ComboBox>("cbTiss");
  cbTiss->SetFieldLabel("Versão TISS:");
  std::vector<std::string> versoes;
  for (const TVersaoTiss& v : VersoesTiss()) versoes.push_back(v.legenda);
  cbTiss->SetItems(versoes);
  cbTiss->SetItemIndex(kVersaoTissPadrao);
  cbLote = geracao->Add<web::ComboBox>("cbLote");
  cbLote->SetFieldLabel("Gerar Lotes:");
  cbLote->SetItems({"Com até 100 Contas", "Com até 50 Contas", "Selecionadas"});
  cbLote->SetItemIndex(kAte100);
  chZipar = geracao->Add<web::CheckBox>("chZipar", "Compactar Arquivos");
  btnGerar = geracao->Add<web::Button>("btnGerar", "Gerar Arquivos");
  btnSair = geracao->Add<web::Button>("btnSair", "Sair");

  btnAbrir->OnClick = [this] { AtualizarLista(); };
  btnBusca_Convenio->OnClick = [this] {
    edConvenio->SetFocus();
    PesquisaEdit("Convênios", "CONVENIOS", "CD_CONVENIO", "NOME", *edConvenio);
  };
  btnBusca_Conta->OnClick = [this] {
    TfrmPesq_Conta_Convenio& f = frmPesq_Conta_Convenio();
    if (f.ShowModal() == web::mrOk && f.cdsLista.Active() && !f.cdsLista.IsEmpty())
      edConta->SetText(f.cdsLista.FieldByName("CD_CONTA").AsString());
  };
  cbNaoEnviadas->OnClick = [this] { cbNaoEnviadasClick(); };
  cbLote->OnChange = [this] { cbLoteChange(); };
  // The column is not looked at: a click on any cell toggles the row's mark.
  dbgContas->OnCellClick = [this](const web::GridColumn&) { AlternaMarca(); };
  pmGrid->OnItemClick = [this](web::MenuItem& item) {
    // The items act on listed accounts, so without a list the menu does nothing.
    if (!cdsContas.Active() || cdsContas.IsEmpty()) return;
    const std::string c = item.Caption();
    if (c == "Marcar Todos") {
      MarcaTodos("N");
    } else if (c == "Desmarcar Todos") {
      MarcaTodos("S");
    } else if (c == "Reenviar esta Conta no Próximo Lote") {
      const int conta = cdsContas.FieldByName("CD_CONTA").AsInteger();
      // The && order matters: nothing is changed unless the answer is 6, and the list is read
      // again only when the update succeeded.
      if (MostraPergunta("Confirma Reenvio da conta " + std::to_string(conta) + "?", 3, 3, false) == 6 &&
          Reenvia({conta}))
        AtualizarLista();
    } else if (c == "Reenviar Todas as Contas") {
      if (MostraPergunta("Confirma o Reenvio de TODAS as Contas Listadas?", 3, 3, false) == 6) ReenviarTodas();
    }
  };
  btnGerar->OnClick = [this] { btnGerarClick(); };
  btnSair->OnClick = [this] { Close(); };
  OnShow = [this] { UniFormShow(); };
  OnClose = [this](web::CloseAction&) { UniFormClose(); };
  // The boxes got their first values before the handlers were attached, so both are run by hand to
  // bring visibility into line.
  cbNaoEnviadasClick();
  cbLoteChange();
}

// The grid belongs to the form's base, which is destroyed after the members; detaching it first
// keeps it from pointing at a cdsContas already gone.
TfrmTISS::~TfrmTISS() { dbgContas->SetDataSet(nullptr); }

void TfrmTISS::UniFormShow() {
  ConfiguraFormulario(this);
  Tdm& d = dm();
  d.CarregaPreferencias(UsuarioSessao(), kTela);
  const auto versao = TryStrToInt(d.GetPreferencia("VERSAO", std::to_string(kVersaoTissPadrao)));
  // A stored version that is not a number, or that VersaoTiss does not know, falls back to the
  // default; the lot choice below is checked against the ends of the enum in the same way.
  cbTiss->SetItemIndex(versao && VersaoTiss(*versao) ? *versao : kVersaoTissPadrao);
  const auto lote = TryStrToInt(d.GetPreferencia("LOTES", "0"));
  cbLote->SetItemIndex(lote && *lote >= kAte100 && *lote <= kSelecionadas ? *lote : kAte100);
  d.FechaPreferencias();
  d.AbreLeitor(d.cdsAux, TDadosMunicipios::Classe().Get_SQL(kSGBD, 1));
  // Stays false when the query has no row or no such column.
  Faturar_FA_Servico = !d.cdsAux.Eof() && d.cdsAux.FindField("FLG_FA_TISS") &&
                       Trim(d.cdsAux.FieldByName("FLG_FA_TISS").AsString()) == "S";
  Tdm::FechaLeitor(d.cdsAux);
  cbLoteChange();
  AjustaPaginacaoGrid(dbgContas, true);
  edMes->SetFocus();
}

void TfrmTISS::UniFormClose() {
  Tdm& d = dm();
  const int usuario = UsuarioSessao();
  // Loaded again because UniFormShow closed the preferences after reading them.
  d.CarregaPreferencias(usuario, kTela);
  d.SetPreferencia("VERSAO", std::to_string(cbTiss->ItemIndex()), usuario, kTela);
  d.SetPreferencia("LOTES", std::to_string(cbLote->ItemIndex()), usuario, kTela);
  d.GravaPreferencias();
}

// A lot number can only narrow accounts already sent, so its box is hidden while only unsent ones
// are asked for.
void TfrmTISS::cbNaoEnviadasClick() {
  lbLote->SetVisible(!cbNaoEnviadas->Checked());
  edLote->SetVisible(!cbNaoEnviadas->Checked());
}

// Marks are the user's business only under "Selecionadas"; for the other choices the tick column
// and the two marking items are hidden.
void TfrmTISS::cbLoteChange() {
  const bool selecionadas = cbLote->ItemIndex() == kSelecionadas;
  if (web::GridColumn* c = dbgContas->FindColumn("IMG_IGNORAR")) c->Visible = selecionadas;
  dbgContas->ColumnsChanged();
  for (const char* item : {"Marcar Todos", "Desmarcar Todos"})
    if (web::MenuItem* m = pmGrid->ItemAt(item)) m->SetVisible(selecionadas);
  pmGrid->ItemsChanged();
}

// Returns false, after a message, when a filter is missing or unreadable; the old list then stays
// as it was. True means the query was opened, even if it found nothing.
bool TfrmTISS::AtualizarLista() {
  const std::string mes = Trim(edMes->Text());
  // The mask can leave its slash behind in an empty box.
  if (mes.empty() || mes == "/") {
    MostraMensagem("Informe a apresentação das Contas!", 2);
    edMes->SetFocus();
    return false;
  }
  // Either the insurer or the account is enough.
  if (Trim(edConvenio->Text()).empty() && Trim(edConta->Text()).empty()) {
    MostraMensagem("Informe o convênio das contas!", 2);
    edConvenio->SetFocus();
    return false;
  }
  TFiltroContasTiss f;
  if (!NumeroDigitado(*edConvenio, "Convênio", f.convenio) || !NumeroDigitado(*edConta, "Conta", f.conta)) return false;
  std::optional<int> lote;
  // Text left in the hidden lot box is not read, so it can neither filter the list nor stop it.
  if (!cbNaoEnviadas->Checked() && !NumeroDigitado(*edLote, "Lote de Envio", lote)) return false;
  Tdm& d = dm();
  f.unidade = d.cdsUA.FieldByName("CD_UNIDADE").AsInteger();
  f.apresentacao = mes;
  f.nao_enviadas = cbNaoEnviadas->Checked();
  f.lote = lote;
  std::vector<data::TParam> params;
  const std::string sql = SqlContasTiss(f, params);
  // Ends the DisableControls that btnGerarClick leaves in force for its whole run and does not
  // undo itself.
  cdsContas.EnableControls();
  d.AbreConsulta(cdsContas, sql, std::move(params));
  cdsContas.First();
  return true;
}

void TfrmTISS::AlternaMarca() {
  if (!cdsContas.Active() || cdsContas.IsEmpty()) return;
  const bool ignorar = cdsContas.FieldByName("IGNORAR").AsString() == "S";
  cdsContas.Edit();
  cdsContas.FieldByName("IGNORAR").SetAsString(ignorar ? "N" : "S");
  cdsContas.Post();
}

// Takes 'N' to mark and 'S' to unmark, and leaves the cursor on the first row.
void TfrmTISS::MarcaTodos(const char* marca) {
  cdsContas.DisableControls();
  for (cdsContas.First(); !cdsContas.Eof(); cdsContas.Next()) {
    cdsContas.Edit();
    cdsContas.FieldByName("IGNORAR").SetAsString(marca);
    cdsContas.Post();
  }
  cdsContas.EnableControls();
  cdsContas.First();
}

int TfrmTISS::Selecionar(int limite) {
  // The rows before the lot were tried in this run and stay listed, marked 'S'; the lot is the next
  // `limite` rows, marked 'N' where the user's own mark said otherwise. The rows after it are not
  // walked: the generator reads only the lot's rows, and each row's mark is set when its lot comes.
  cdsContas.DisableControls();
  // With 250 rows and a limit of 99 the first lot is rows 1 to 99. If 97 were sent and 2 kept, 153
  // rows remain and guardadas_ is 2: fim is min(153, 101) = 101, so the next lot is rows 3 to 101.
  const int fim = std::min(cdsContas.RecordCount(), guardadas_ + limite);
  if (guardadas_ < fim) {
    // Record numbers start at 1, guardadas_ counts from 0.
    cdsContas.SetRecNo(guardadas_ + 1);
    for (int k = guardadas_; k < fim && !cdsContas.Eof(); ++k, cdsContas.Next()) {
      if (cdsContas.FieldByName("IGNORAR").AsString() == "N") continue;
      cdsContas.Edit();
      cdsContas.FieldByName("IGNORAR").SetAsString("N");
      cdsContas.Post();
    }
  }
  cdsContas.EnableControls();
  cdsContas.First();
  lote_primeira_ = guardadas_ + 1;
  // 0 once every remaining row has been tried, which ends the loop in btnGerarClick.
  lote_linhas_ = std::max(0, fim - guardadas_);
  return lote_linhas_;
}

// Each row of the lot is either deleted or counted in guardadas_, so the untried rows shrink by
// the full lot size every round and the run ends even if nothing was sent.
void TfrmTISS::TiraEnviadas(const std::set<int>& enviadas) {
  if (!cdsContas.Active() || lote_linhas_ == 0) return;
  cdsContas.DisableControls();
  cdsContas.SetRecNo(lote_primeira_);
  // k counts rows of the original lot, so it advances on a delete too, while the cursor stays put.
  for (int k = 0; k < lote_linhas_ && !cdsContas.Eof(); ++k) {
    if (enviadas.count(cdsContas.FieldByName("CD_CONTA").AsInteger())) {
      cdsContas.Delete();  // the next row takes its place
      continue;
    }
    // Left out (faulty, without a guide, refused): listed and unsent, not taken again in this run.
    cdsContas.Edit();
    cdsContas.FieldByName("IGNORAR").SetAsString("S");
    cdsContas.Post();
    // Kept rows gather at the top of the list, which is why a plain count is enough to skip them.
    ++guardadas_;
    cdsContas.Next();
  }
  cdsContas.EnableControls();
  // Closes the window: a second call before the next Selecionar does nothing.
  lote_linhas_ = 0;
}

// All accounts go in one transaction, and Commit comes after the last update, so a failure on any
// of them jumps past it. An empty list commits nothing and returns true.
bool TfrmTISS::Reenvia(const std::vector<int>& contas) {
  Tdm& d = dm();
  try {
    data::TTransactionScope escopo(d.Conexao);
    for (int conta : contas)
      d.Conexao.ExecuteDirect("UPDATE CONTAS SET LOTE_ENVIO_TISS = NULL, LOTE_ENVIO_TISS_DATA = NULL "
                              "WHERE CD_CONTA = :CD_CONTA",
                              {{"CD_CONTA", Variant(conta)}});
    escopo.Commit();
    return true;
  } catch (const std::exception& e) {
    const MensagemErro m = TraduzExcecao(e);
    // Errors that TraduzExcecao marks as not to be shown get a general text instead.
    MostraMensagem(m.mostrar ? m.texto : std::string("Não foi possível reenviar as contas."), 1);
    return false;
  }
}

// The numbers are collected before the update, and the list is read again whether or not it
// worked; the result is that of Reenvia.
bool TfrmTISS::ReenviarTodas() {
  if (!cdsContas.Active()) return false;
  std::vector<int> contas;
  cdsContas.DisableControls();
  for (cdsContas.First(); !cdsContas.Eof(); cdsContas.Next()) contas.push_back(cdsContas.FieldByName("CD_CONTA").AsInteger());
  cdsContas.EnableControls();
  const bool ok = Reenvia(contas);
  AtualizarLista();
  return ok;
}

// Runs the generator once and appends to the caller's vectors, so results add up over the lots.
// False means the generator reported an error, and even then the lots it returned have been
// appended.
bool TfrmTISS::Gera(const TVersaoTiss& versao, std::vector<TLoteTiss>& lotes, std::vector<int>& sem_guia,
                    std::vector<std::string>& avisos) {
  Tdm& d = dm();
  TdmOvlu& ovlu = dmOvlu();
  web::Session& s = web::Session::Current();
  TContextoTiss ctx;
  ctx.dm = &d;
  ctx.calcula_hash = [&ovlu](const std::string& t) { return ovlu.CalcHASH(t); };
  ctx.contas = &cdsContas;
  ctx.procr = &cdsProcR;
  ctx.honorarios = &cdsHonorarios;
  ctx.zipar = chZipar->Checked();
  ctx.faturar_fa_servico = Faturar_FA_Servico;
  ctx.pasta = UniMainModule().CAM_SESSAO;
  ctx.municipio_unidade = d.cdsUA.FindField("CD_MUNICIPIO") ? d.cdsUA.FieldByName("CD_MUNICIPIO").AsString() : "";
  // Synchronize pushes the new text to the browser while the generation still holds the request.
  ctx.progresso = [this, &s](const std::string& t) {
    ShowMask(t);
    s.Synchronize();
  };
  ctx.envia = [&s](const std::filesystem::path& p) { s.SendFile(p); };
  // Both are 0 when btnGerarClick makes a single call, since Selecionar has not run.
  ctx.primeira_linha = lote_primeira_;
  ctx.linhas = lote_linhas_;
  TResultadoTiss r;
  try {
    r = GeraTiss(versao, ctx);
  } catch (...) {
    // The mask would otherwise stay over the form after the exception.
    HideMask();
    throw;
  }
  HideMask();
  s.Synchronize();
  for (TLoteTiss& l : r.lotes) lotes.push_back(std::move(l));
  sem_guia.insert(sem_guia.end(), r.sem_guia.begin(), r.sem_guia.end());
  // Each lot can bring the same warning; it is kept once.
  for (const std::string& a : r.avisos)
    if (std::find(avisos.begin(), avisos.end(), a) == avisos.end()) avisos.push_back(a);
  // Refused accounts are shown before the error, and do not by themselves make the result false.
  if (!r.recusas.empty()) {
    TfrmTISS_Erros erros(r.recusas);
    erros.ShowModal();
  }
  if (!r.erro.empty()) {
    MostraMensagem(r.erro, 1);
    return false;
  }
  return true;
}

void TfrmTISS::btnGerarClick() {
  if (!cdsContas.Active() || cdsContas.IsEmpty()) {
    MostraMensagem("Não existem contas a serem processadas!", 2);
    cdsContas.Close();
    return;
  }
  bool alguma = false;
  // Stops at the first account marked 'N'; one is enough to go on.
  for (cdsContas.First(); !cdsContas.Eof() && !alguma; cdsContas.Next())
    alguma = cdsContas.FieldByName("IGNORAR").AsString() == "N";
  if (!alguma) {
    MostraMensagem("Nenhuma conta selecionada!", 0);
    return;
  }
  const TVersaoTiss* versao = VersaoTiss(cbTiss->ItemIndex());
  if (!versao) return;
  Lotes_Gerados.clear();
  // The window must start from zero: values left by an earlier run would skip rows or limit a
  // single call.
  guardadas_ = lote_primeira_ = lote_linhas_ = 0;
  const int listadas = cdsContas.RecordCount();
  // With 250 accounts listed, the first choice gives 99 and splits the run. "Selecionadas" gives
  // 260, above any count listed, so it always makes one call and the user's marks are kept.
  const int limite = cbLote->ItemIndex() == kAte100 ? 99 : cbLote->ItemIndex() == kAte50 ? 49 : listadas + 10;
  Mais_Que_Limite = limite < listadas;
  if (Mais_Que_Limite)
    MostraMensagem("Devido a quantidade contas, os lotes serão separados em conjuntos com até " +
                       std::to_string(limite) + "!",
                   2);
  if (!cbNaoEnviadas->Checked() && Mais_Que_Limite) {
    // Ticked before ReenviarTodas, because that reads the list again through this box; the
    // accounts just released then come back as unsent. If the release fails, nothing is generated.
    cbNaoEnviadas->SetChecked(true);
    cbNaoEnviadasClick();
    if (!ReenviarTodas()) return;
  }
  std::vector<TLoteTiss> lotes;
  std::vector<int> sem_guia;
  std::vector<std::string> avisos;
  bool completo = true;
  cdsContas.DisableControls();
  try {
    if (Mais_Que_Limite) {
      // The list is read again only at the end: a lot's sent accounts leave it in memory.
      while (cdsContas.Active() && Selecionar(limite) > 0) {
        const size_t antes = lotes.size();
        const bool seguiu = Gera(*versao, lotes, sem_guia, avisos);
        std::set<int> enviadas;
        // Only lots added in this round count, from index antes on; the accounts of earlier ones
        // have already left the list.
        for (size_t k = antes; k < lotes.size(); ++k) enviadas.insert(lotes[k].contas.begin(), lotes[k].contas.end());
        // Runs even when Gera returned false, so lots made before the error also leave the list.
        TiraEnviadas(enviadas);
        if (!seguiu) {
          completo = false;
          break;
        }
      }
    } else {
      completo = Gera(*versao, lotes, sem_guia, avisos);
    }
  } catch (...) {
    // The lots already made stay; the list shows what is still unsent.
    AtualizarLista();
    throw;
  }
  std::vector<int> numeros;
  for (const TLoteTiss& l : lotes) numeros.insert(numeros.end(), l.lotes.begin(), l.lotes.end());
  Lotes_Gerados = Junta(numeros);
  std::string texto;
  if (!numeros.empty()) {
    // A single call can still return several lot numbers, and they then get the plural text.
    texto = Mais_Que_Limite || numeros.size() > 1 ? "Arquivos gerados com sucesso!\r\rLotes [ " + Lotes_Gerados + " ]"
                                                  : "Arquivo(s) gerado(s) com sucesso!\r\rLote Nº " + Lotes_Gerados;
  }
  if (!sem_guia.empty())
    texto += std::string(texto.empty() ? "" : "\r\r") + "Contas sem guia, não marcadas como enviadas: " + Junta(sem_guia);
  for (const std::string& a : avisos) texto += std::string(texto.empty() ? "" : "\r") + a;
  // A complete run with nothing to say stays silent. After an error, which Gera has already shown,
  // the summary appears only if some lot was made.
  if (completo && !texto.empty()) MostraMensagem(texto, 2);
  else if (!completo && !numeros.empty()) MostraMensagem(texto, 2);
  // Also turns the grid's updates back on, and drops the 'S' marks this run put on accounts left
  // out.
  AtualizarLista();
}

}  // namespace orv

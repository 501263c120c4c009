/*
 * Revalues a presentation month in a single click handler. It lists the month's AIHs, loads each
 * admission's realised procedures into dmOvlu's shared cdsIntPRea, lets RevaloraInternacao rewrite
 * the rows there and saves them before moving to the next admission. The posting rules of that
 * shared dataset are off for the whole run, and small scope objects undo this and flush the log on
 * every way out of the handler. Table values are cached per procedure in tabela_, which is emptied
 * at the start of each run.
 */
#include "hospital/f_recalcular_valores_aihs.h"

#include "billing/u_dm_ovlu.h"
#include "hospital/u_mes_aih.h"
#include "hospital/u_valoracao_aih.h"
#include "model/u_classe_Inter_proced_realizado.h"
#include "model/u_classe_Proced_tabunif.h"
#include "model/u_classe_logica_fatura_aih.h"
#include "platform/base/text.h"
#include "platform/data/transaction_scope.h"
#include "platform/web/session.h"
#include "shell/u_funcoes.h"
#include "shell/u_mensagens.h"
#include "shell/u_sessao.h"
#include "tables/u_importacao.h"

namespace orv {

namespace {

// The order must match the array of amounts in Grava, which pairs the two lists by position; Zera
// goes through the same names.
const char* const kValores[] = {"VAL_SH_DIRETO_PROPRIO", "VAL_SH_DIRETO_TERCEIRO", "VAL_SP_DIRETO_PROPRIO",
                                "VAL_SP_DIRETO_TERCEIRO", "VAL_SP_RATEADO_PROPRIO", "VAL_SP_RATEADO_TERCEIRO"};

std::string Agora() { return HoraStr(DateTime::Now().time); }

void Grava(data::TClientDataSet& cds, const aih::ValorLinha& v) {
  cds.FieldByName("PTOS_SP").SetAsInteger(v.Pontos);
  const Decimal* valores[] = {&v.ShDiretoProprio,  &v.ShDiretoTerceiro,  &v.SpDiretoProprio,
                              &v.SpDiretoTerceiro, &v.SpRateadoProprio, &v.SpRateadoTerceiro};
  for (size_t k = 0; k < 6; ++k) cds.FieldByName(kValores[k]).SetAsDecimal(valores[k]->Rescale(4));
}

// Clears the six amounts but not PTOS_SP, so a team row whose role is not 1 to 6 comes out with
// zero amounts and its stored points.
void Zera(data::TClientDataSet& cds) {
  for (const char* v : kValores) cds.FieldByName(v).SetAsDecimal(Decimal::FromUnscaled(0, 4));
}

// An empty competence takes the admission's month.
void CompetenciaVazia(data::TClientDataSet& cds, const Date& internacao) {
  // A bare "/" counts as empty too. An admission of 5 March 2024 gives "03/2024"; a competence
  // already filled in is kept.
  std::string c = Trim(cds.FieldByName("CMPT").AsString());
  if (!c.empty() && c != "/") return;
  cds.FieldByName("CMPT").SetAsString(ComZeros(internacao.Month(), 2) + "/" + ComZeros(internacao.Year(), 4));
}

// Opens `cds` with `sql`; a first failure is tried once more.
void AbreDuasVezes(data::TClientDataSet& cds, const std::string& sql, const std::vector<data::TParam>& params) {
  // A second failure is thrown on to the caller. btnAtualizarClick does not catch it, so it ends
  // the run, while admissions already saved stay saved.
  try {
    dm().AbreConsulta(cds, sql, params);
  } catch (const std::exception&) {
    dm().AbreConsulta(cds, sql, params);
  }
}

}  // namespace

// The handler and the flag are copied in the initialiser list, before the body overwrites them;
// Religa puts back exactly these copies.
TRegrasDesligadas::TRegrasDesligadas(data::TClientDataSet& cds)
    : cds_(cds), regras_(cds.BeforePost), calcula_(cds.AutoCalcFields) {
  cds_.BeforePost = nullptr;
  cds_.AutoCalcFields = false;
}

TRegrasDesligadas::~TRegrasDesligadas() { Religa(); }

// Can be reached twice, from UniFormClose during a run and again from the destructor. ligado_
// turns the second call into a no-op, so it cannot overwrite a handler set in between.
void TRegrasDesligadas::Religa() {
  if (ligado_) return;
  cds_.BeforePost = regras_;
  cds_.AutoCalcFields = calcula_;
  ligado_ = true;
}

TfrmRecalcular_Valores_AIH::TfrmRecalcular_Valores_AIH() : web::Form("frmRecalcular_Valores_AIH") {
  SetCaption(".: Atualizar/Recalcular Valores das AIH's");
  SetFreeOnClose(true);
  auto* topo = Add<web::Panel>("pnTopo", web::Panel::Direction::kRow);
  edMesApresentacao = topo->Add<web::Edit>("edMesApresentacao");
  edMesApresentacao->SetFieldLabel("Mês de Apresentação:");
  edMesApresentacao->SetMask("99/9999");
  btnAtualizar = topo->Add<web::Button>("btnAtualizar", "Atualizar");
  btnSair = topo->Add<web::Button>("btnSair", "Sair");
  Memo1 = Add<web::Memo>("Memo1");
  Memo1->SetReadOnly(true);
  Memo1->SetText(
      "Informe o mês de apresentação e clique em Atualizar para recalcular os valores gerados das \n"
      "AIH's de acordo com os valores atuais da Tabela Unificada!");

  btnAtualizar->OnClick = [this] { btnAtualizarClick(); };
  btnSair->OnClick = [this] { Close(); };
}

TfrmRecalcular_Valores_AIH::~TfrmRecalcular_Valores_AIH() { UniFormClose(); }

// regras_ is set only while btnAtualizarClick is running, so closing the form mid-run gives the
// shared dataset its rules back at once. The destructor calls this as well.
void TfrmRecalcular_Valores_AIH::UniFormClose() {
  if (regras_) regras_->Religa();
  cdsAIH.Close();
  cdsIntPReaAux.Close();
  cdsProced.Close();
}

// The first line after a push starts from the memo's present text, so the log grows instead of
// replacing it: with "A" shown, registering "B" and then pushing shows "A" and "B" on two lines.
void TfrmRecalcular_Valores_AIH::Registra(const std::string& linha) {
  if (registro_.empty()) registro_ = Memo1->Text();
  registro_ += "\n" + linha;
}

// The check on an empty buffer matters on the way out: the handler has already pushed its last
// lines when MostraAoSair calls this again, and without it the memo would be blanked.
void TfrmRecalcular_Valores_AIH::Mostra() {
  if (registro_.empty()) return;
  Memo1->SetText(registro_);
  registro_.clear();
}

void TfrmRecalcular_Valores_AIH::btnAtualizarClick() {
  const std::string mes = Trim(edMesApresentacao->Text());
  if (!aih::MesValido(mes)) {
    MostraMensagem("Informe o mês de apresentação das AIH's!", 2);
    edMesApresentacao->SetFocus();
    return;
  }
  Tdm& d = dm();
  d.AbreConsulta(cdsAIH, TFatura_aih::Classe().Get_SQL(kSGBD, 3), {{"APRESENTACAO", data::Variant(mes)}});
  if (cdsAIH.RecordCount() == 0) {
    MostraMensagem("Não existem AIH's para o mês informado!", 2);
    edMesApresentacao->SetFocus();
    return;
  }
  data::TClientDataSet& prea = dmOvlu().cdsIntPRea;
  // Declared before the guards below, so it is destroyed after them, when nothing refers to it
  // through regras_ any more.
  TRegrasDesligadas regras(prea);
  regras_ = &regras;
  // Locals are destroyed in reverse order, so regras_ is null again before the object it points to
  // goes. Without this, a later UniFormClose would call Religa on a dead object.
  struct Solta {
    TRegrasDesligadas*& r;
    ~Solta() { r = nullptr; }
  } solta{regras_};

  web::Session& s = GetSession();
  // A run stopped by an error still shows the lines written so far.
  struct MostraAoSair {
    TfrmRecalcular_Valores_AIH* f;
    ~MostraAoSair() { f->Mostra(); }
  } mostra{this};
  Registra("");
  Registra("---> Iniciado em " + Agora());
  Registra("");
  Mostra();
  s.Synchronize();
  const std::string sql = TInter_proced_realizado::Classe().Get_SQL(kSGBD, 6);
  // The cache belongs to the form and outlives a run; clearing it makes a second run read the
  // table again instead of reusing the values of the first.
  tabela_.clear();
  // n counts the admissions gone through and atualizadas those saved. n is incremented in the left
  // operand of the || below, which is evaluated before n is compared with total.
  int atualizadas = 0, n = 0;
  const int total = cdsAIH.RecordCount();
  // The admissions' rows are read in one read-only transaction, each read seeing what the saves before it
  // committed, instead of one transaction started and ended per read.
  data::TReadScope leituras(d.Conexao);
  for (cdsAIH.First(); !cdsAIH.Eof(); cdsAIH.Next()) {
    const std::vector<data::TParam> params = {{"ID_INTERNACAO", cdsAIH.FieldByName("ID_INTERNACAO").Value()}};
    prea.Close();
    cdsIntPReaAux.Close();
    AbreDuasVezes(prea, sql, params);
    // The second copy of the same rows, read while the first is changed.
    cdsIntPReaAux.SetData(prea.Data());
    data::TField& interna = cdsAIH.FieldByName("DT_INTERNA");
    RevaloraInternacao(interna.IsNull() ? Date() : interna.AsDate());
    // A result of 0 is taken as saved. With any other result the admission gets no log line and
    // stays out of the total, and the run goes on.
    if (d.GravaDados({&prea}) == 0) {
      ++atualizadas;
      Registra("Internação: " + cdsAIH.FieldByName("CD_INTERNACAO").AsString() +
               "   AIH: " + cdsAIH.FieldByName("AIH").AsString() + "  -> OK ");
    }
    // A long month pushes its log every tenth of the way, and always the last admission.
    if (HoraDeAtualizar(++n, total) || n == total) {
      Mostra();
      s.Synchronize();
    }
  }
  Registra("");
  Registra("Total de Internações atualizadas: " + std::to_string(atualizadas));
  Registra("");
  Registra("---> Finalizado em " + Agora());
  Registra("");
  Mostra();
  cdsAIH.Close();
  cdsProced.Close();
}

// Walks the rows in three cases: no usable table value, a row without a role, and a team. The
// first two handle one row and step on; the team case consumes the whole run of rows with the same
// ID_PROCED.
void TfrmRecalcular_Valores_AIH::RevaloraInternacao(const Date& internacao) {
  data::TClientDataSet& prea = dmOvlu().cdsIntPRea;
  // The unified table's current values of each procedure, read once per run.
  std::map<int64_t, std::optional<aih::ValoresTabela>>& tabela = tabela_;
  // Returns a reference into the map, which stays valid because std::map does not move its
  // elements on insertion. A procedure missing from the table is cached as an empty optional, so
  // it is not queried again either.
  auto valores = [&](int64_t id) -> const std::optional<aih::ValoresTabela>& {
    auto achado = tabela.find(id);
    if (achado != tabela.end()) return achado->second;
    dm().AbreConsulta(cdsProced, TProced_tabunif::Classe().Get_SQL(kSGBD, 2), {{"ID_PROCED", data::Variant(id)}});
    std::optional<aih::ValoresTabela> v;
    if (cdsProced.RecordCount() > 0) {
      auto dec = [&](const char* c) {
        data::TField& f = cdsProced.FieldByName(c);
        return f.IsNull() ? Decimal() : f.AsDecimal();
      };
      data::TField& p = cdsProced.FieldByName("PTOS_ATO");
      // Null amounts and points count as zero, and points lose their decimals: 12.7 becomes 12.
      v = aih::ValoresTabela{p.IsNull() ? 0 : static_cast<int>(p.AsDecimal().Truncated()), dec("VLR_SH"), dec("VLR_SP")};
    }
    return tabela.emplace(id, v).first->second;
  };

  prea.First();
  while (!prea.Eof()) {
    const int64_t id = prea.FieldByName("ID_PROCED").IsNull() ? 0 : prea.FieldByName("ID_PROCED").AsLargeInt();
    const std::optional<aih::ValoresTabela>& t = valores(id);
    prea.Edit();
    // A procedure absent from the table, or with both amounts zero, gets an empty ValorLinha. This
    // branch leaves CMPT as it was stored.
    if (!t || (t->Sh.IsZero() && t->Sp.IsZero())) {
      Grava(prea, aih::ValorLinha{});
      prea.Post();
      prea.Next();
      continue;
    }
    const std::string papel = Trim(prea.FieldByName("CD_EQUIPE").AsString());
    if (papel.empty()) {
      Zera(prea);
      const int qtd = prea.FieldByName("QTD_ATO").IsNull()
                          ? 0
                          : static_cast<int>(prea.FieldByName("QTD_ATO").AsDecimal().Truncated());
      Grava(prea, aih::ValoraSemEquipe(*t, qtd));
      CompetenciaVazia(prea, internacao);
      prea.Post();
      prea.Next();
      continue;
    }
    // A team: the roles its stored rows carry.
    aih::PapeisEquipe papeis;
    // Role 1 is counted even when no row carries it; roles 2 to 6 count when a row of this
    // procedure has them. Rows with "1", "3" and "6" set bits 1, 3 and 6. The copy is scanned
    // because moving the cursor of prea here would lose the current row.
    papeis.set(1);
    for (cdsIntPReaAux.First(); !cdsIntPReaAux.Eof(); cdsIntPReaAux.Next()) {
      if (cdsIntPReaAux.FieldByName("ID_PROCED").AsLargeInt() != id) continue;
      std::optional<int> r = TryStrToInt(cdsIntPReaAux.FieldByName("CD_EQUIPE").AsString());
      if (r && *r >= 2 && *r <= 6) papeis.set(static_cast<size_t>(*r));
    }
    const std::array<aih::ValorLinha, 7> rateio = aih::RateiaEquipe(*t, papeis);
    // Drops the edit opened at the top of the loop, since the inner loop opens one for each row of
    // the team.
    prea.Cancel();
    // Leaves the cursor on the first row of the next procedure, which is why the outer loop does
    // not step here. If the same procedure turns up again later in the admission, it gets the same
    // split, as the roles came from all its rows.
    while (!prea.Eof() && prea.FieldByName("ID_PROCED").AsLargeInt() == id) {
      prea.Edit();
      Zera(prea);
      std::optional<int> r = TryStrToInt(prea.FieldByName("CD_EQUIPE").AsString());
      // The role is the index into rateio, so element 0 is not used here.
      if (r && *r >= 1 && *r <= 6) Grava(prea, rateio[static_cast<size_t>(*r)]);
      CompetenciaVazia(prea, internacao);
      prea.Post();
      prea.Next();
    }
  }
}

TfrmRecalcular_Valores_AIH& frmRecalcular_Valores_AIH() {
  return web::Session::Current().Single<TfrmRecalcular_Valores_AIH>();
}

}  // namespace orv

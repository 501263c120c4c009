/*
 * Lets a user list the AIHs presented in one month, mark some of them and present them again in
 * another month as new admissions. btnAbrirClick fills cdsAIH, double click or Enter toggles
 * REAPRESENTAR on the current row, and btnReapresentarClick walks the marked rows, writing each
 * outcome to RETORNO. For each row whose AIH is not yet in the target month, Reapresenta copies
 * the admission and its authorised and performed procedures through the form's auxiliary datasets
 * into cdsInterna, cdsIntPAut and cdsIntPRea. cdsInterna and cdsIntPRea belong to the shared
 * dmOvlu module, so their previous contents are replaced by each copy.
 */
#include "hospital/f_reapresentar_aih.h"

#include "billing/u_dm_ovlu.h"
#include "hospital/u_mes_aih.h"
#include "model/u_classe_Inter_proced_autorizado.h"
#include "model/u_classe_Inter_proced_realizado.h"
#include "model/u_classe_Internacao.h"
#include "model/u_classe_logica_fatura_aih.h"
#include "platform/base/text.h"
#include "platform/data/errors.h"
#include "platform/web/session.h"
#include "shell/u_funcoes.h"
#include "shell/u_mensagens.h"
#include "shell/u_sessao.h"

namespace orv {

namespace {

std::string Progresso(int n) { return "Aguarde...\rAIH(s) reapresentada(s): " + std::to_string(n); }

// Opens `cds` with `sql`; a first failure is tried once more. The dataset keeps its provider.
void Abre(data::TClientDataSet& cds, const std::string& sql, const std::vector<data::TParam>& params) {
  // Saved before the query runs because ProviderName is put back at the end. If the second attempt
  // also throws, the exception leaves from here and the name is not restored.
  const std::string provider = cds.ProviderName;
  try {
    dm().AbreConsulta(cds, sql, params);
  } catch (const std::exception&) {
    dm().AbreConsulta(cds, sql, params);
  }
  cds.ProviderName = provider;
}

// Appends to `destino` a copy of the current row of `origem`: every data field of the same name but
// ID_INTERNACAO, which the save gives the new admission.
void Copia(data::TClientDataSet& origem, data::TClientDataSet& destino) {
  // Append runs the dataset's OnNewRecord before the loop below, so a value copied from the source
  // replaces one set by that handler. For cdsIntPAut this means a source ID_ITEM wins over the
  // generated number, while the handler's ID_INTERNACAO survives because the loop skips it.
  destino.Append();
  for (size_t i = 0; i < destino.FieldCount(); ++i) {
    data::TField& f = destino.Fields(i);
    if (f.Kind != data::FieldKind::Data || f.FieldName == "ID_INTERNACAO") continue;
    data::TField* o = origem.FindField(f.FieldName);
    // A field the source query does not return keeps whatever Append left in it.
    if (o) f.SetValue(o->Value());
  }
}

}  // namespace

TfrmReapresentar_AIH::TfrmReapresentar_AIH() : web::Form("frmReapresentar_AIH") {
  SetCaption(".: Reapresentar AIH(s)");
  SetFreeOnClose(true);
  auto* topo = Add<web::Panel>("pnTopo", web::Panel::Direction::kRow);
  edMesApresentacao = topo->Add<web::Edit>("edMesApresentacao");
  edMesApresentacao->SetFieldLabel("Apresentação");
  edMesApresentacao->SetMask("99/9999");
  btnAbrir = topo->Add<web::Button>("btnAbrir", "Abrir AIH(s)");
  btnAbrir->SetWaitText("Carregando...");
  edMesReapresentacao = topo->Add<web::Edit>("edMesReapresentacao");
  edMesReapresentacao->SetFieldLabel("Reapresentação");
  edMesReapresentacao->SetMask("99/9999");
  btnReapresentar = topo->Add<web::Button>("btnReapresentar", "Reapresentar AIH(s) Selecionada(s)");
  btnReapresentar->SetWaitText("Carregando...");
  btnSair = topo->Add<web::Button>("btnSair", "Sair");
  auto* busca = Add<web::Panel>("pnPesquisa", web::Panel::Direction::kRow);
  edPesqAIH = busca->Add<web::Edit>("edPesqAIH");
  edPesqAIH->SetFieldLabel("Nº AIH");
  edPesqInternacao = busca->Add<web::Edit>("edPesqInternacao");
  edPesqInternacao->SetFieldLabel("Nº Internação");
  edPesqPaciente = busca->Add<web::Edit>("edPesqPaciente");
  edPesqPaciente->SetFieldLabel("Nome do Paciente");
  auto* lista = Add<web::Panel>("pnLista", web::Panel::Direction::kColumn);
  lista->SetTitle("  Relação de AIH's apresentadas no mês informado");
  dbgProcedAutorizados = lista->Add<web::DBGrid>("dbgProcedAutorizados");
  dbgProcedAutorizados->SetReadOnly(true);
  dbgProcedAutorizados->SetPaged(false);
  web::GridColumn& reapresentar = dbgProcedAutorizados->AddColumn("REAPRESENTAR", "Reapres.", 60);
  // The checked picture for 'S', the unchecked one otherwise.
  reapresentar.Image = true;
  reapresentar.Alignment = data::TAlignment::Center;
  reapresentar.ImageUrls = {"imgs/vantarel/desmarcado.svg", "imgs/vantarel/marcado.svg"};
  // The cell text becomes an index into ImageUrls: "S" gives "1", the second picture, and any
  // other value, empty included, gives "0", the first. The order of the two pictures must
  // therefore stay as it is.
  dbgProcedAutorizados->OnCellText = [](data::TClientDataSet&, const web::GridColumn& coluna, std::string& texto) {
    if (coluna.FieldName == "REAPRESENTAR") texto = texto == "S" ? "1" : "0";
  };
  dbgProcedAutorizados->AddColumn("AIH", "AIH", 110);
  dbgProcedAutorizados->AddColumn("CD_INTERNACAO", "Internação", 80);
  dbgProcedAutorizados->AddColumn("NOME", "Paciente", 300);
  dbgProcedAutorizados->AddColumn("RETORNO", "Resultado do Processamento", 260);
  lbTotalAIHs = Add<web::Label>("lbTotalAIHs", "AIH(s) apresentada(s): 0");

  cdsIntPAut.ProviderName = "dmOvlu.dspIntPAut";
  // Leaves the highest ID_ITEM in Tag for OnNewRecord to continue from. Items 1, 2 and 5 leave 5,
  // so the next new row starts at 6; an empty result leaves 0 and numbering starts at 1.
  cdsIntPAut.AfterOpen = [](data::TClientDataSet& d) {
    int ultimo = 0;
    for (d.First(); !d.Eof(); d.Next()) ultimo = std::max(ultimo, d.FieldByName("ID_ITEM").AsInteger());
    d.Tag = ultimo;
  };
  cdsIntPAut.OnNewRecord = [](data::TClientDataSet& d) {
    d.Tag = d.Tag + 1;
    d.FieldByName("ID_ITEM").SetAsInteger(d.Tag);
    data::TClientDataSet& interna = dmOvlu().cdsInterna;
    // Ties the item to the current row of cdsInterna, so the admission has to be in place there
    // before items are appended.
    if (interna.Active()) d.FieldByName("ID_INTERNACAO").SetValue(interna.FieldByName("ID_INTERNACAO").Value());
  };

  btnAbrir->OnClick = [this] { btnAbrirClick(); };
  btnReapresentar->OnClick = [this] { btnReapresentarClick(); };
  btnSair->OnClick = [this] { Close(); };
  dbgProcedAutorizados->OnDblClick = [this] { dbgProcedAutorizadosDblClick(); };
  dbgProcedAutorizados->OnEnterKey = [this] { dbgProcedAutorizadosDblClick(); };
  edPesqAIH->OnChange = [this] { edPesqAIHChange(); };
  edPesqInternacao->OnChange = [this] { edPesqInternacaoChange(); };
  edPesqPaciente->OnChange = [this] { edPesqPacienteChange(); };
}

TfrmReapresentar_AIH::~TfrmReapresentar_AIH() {
  // The grid lets go of cdsAIH before the datasets are closed, so it never points at a closed one.
  dbgProcedAutorizados->SetDataSet(nullptr);
  for (data::TClientDataSet* d : {&cdsAIH, &cdsInt_Aux, &cdsPAut_Aux, &cdsPRea_Aux, &cdsIntPAut}) d->Close();
}

void TfrmReapresentar_AIH::btnAbrirClick() {
  const std::string mes = Trim(edMesApresentacao->Text());
  if (!aih::MesValido(mes)) {
    MostraMensagem("Informe o mês atual de apresentação das AIH's que serão reapresentadas!", 2);
    edMesApresentacao->SetFocus();
    return;
  }
  dbgProcedAutorizados->SetDataSet(nullptr);
  cdsAIH.Close();
  // A finished run leaves a filter on RETORNO. Without clearing it, the newly opened month would
  // show only rows that pass that filter.
  cdsAIH.SetFilter("");
  cdsAIH.SetFiltered(false);
  dm().AbreConsulta(cdsAIH, TFatura_aih::Classe().Get_SQL(kSGBD, 2),
                    {{"APRESENTACAO", data::Variant(mes)}, {"CD_UNIDADE", dm().cdsUA.FieldByName("CD_UNIDADE").Value()}});
  dbgProcedAutorizados->SetDataSet(&cdsAIH);
  if (cdsAIH.RecordCount() > 0) {
    lbTotalAIHs->SetCaption("AIH(s) apresentada(s): " + std::to_string(cdsAIH.RecordCount()));
  } else {
    MostraMensagem("Não existem AIH's para o mês informado!", 2);
    edMesApresentacao->SetFocus();
    lbTotalAIHs->SetCaption("AIH(s) apresentada(s): 0");
  }
}

void TfrmReapresentar_AIH::dbgProcedAutorizadosDblClick() {
  if (!cdsAIH.Active() || cdsAIH.RecordCount() == 0) return;
  cdsAIH.Edit();
  data::TField& f = cdsAIH.FieldByName("REAPRESENTAR");
  // Anything other than "S", an empty value included, becomes "S". The mark stays in cdsAIH, which
  // this form never hands to GravaDados.
  f.SetAsString(f.AsString() == "S" ? "N" : "S");
  cdsAIH.Post();
}

void TfrmReapresentar_AIH::edPesqAIHChange() {
  if (cdsAIH.Active()) cdsAIH.Locate("AIH", data::Variant(edPesqAIH->Text()), data::loPartialKey);
}

void TfrmReapresentar_AIH::edPesqInternacaoChange() {
  // The first code beginning with the digits typed; other text moves nothing.
  const std::string texto = Trim(edPesqInternacao->Text());
  if (!cdsAIH.Active() || texto.empty() || SomenteNumeros(texto) != texto) return;
  // The search moves the cursor row by row, so the starting row is remembered for when nothing
  // matches, and controls are disabled so the grid does not follow each step.
  const data::TBookmark antes = cdsAIH.GetBookmark();
  cdsAIH.DisableControls();
  bool achou = false;
  for (cdsAIH.First(); !cdsAIH.Eof() && !achou;) {
    achou = Trim(cdsAIH.FieldByName("CD_INTERNACAO").AsString()).starts_with(texto);
    // Advancing only on a miss leaves the cursor on the match. Typing "12" passes 3120 and stops
    // at 1207.
    if (!achou) cdsAIH.Next();
  }
  if (!achou && cdsAIH.BookmarkValid(antes)) cdsAIH.GotoBookmark(antes);
  cdsAIH.EnableControls();
}

void TfrmReapresentar_AIH::edPesqPacienteChange() {
  if (cdsAIH.Active())
    cdsAIH.Locate("NOME", data::Variant(edPesqPaciente->Text()), data::loPartialKey | data::loCaseInsensitive);
}

void TfrmReapresentar_AIH::btnReapresentarClick() {
  const std::string mes = Trim(edMesReapresentacao->Text());
  if (!aih::MesValido(mes)) {
    MostraMensagem("Informe o mês para reapresentação das AIH(s) selecionada(s)!", 2);
    edMesReapresentacao->SetFocus();
    return;
  }
  if (MostraPergunta("Confirma Reapresentação da(s) AIH(s) selecionada(s) para o mês " + mes + "?", 3, 3, false) !=
      web::mrYes) {
    MostraMensagem("Operação cancelada!", 0);
    edMesReapresentacao->SetFocus();
    return;
  }
  if (!cdsAIH.Active()) return;
  web::Session& s = GetSession();
  ShowMask(Progresso(0));
  s.Synchronize();
  int n = 0;
  try {
    for (cdsAIH.First(); !cdsAIH.Eof(); cdsAIH.Next()) {
      if (cdsAIH.FieldByName("REAPRESENTAR").AsString() != "S") continue;
      ShowMask(Progresso(++n));
      s.Synchronize();
      std::string retorno;
      data::TClientDataSet existe{"cdsExiste"};
      // Looks for the same AIH in the target month before copying, so repeating a run for that
      // month reports the row as existing instead of creating a second admission.
      dm().AbreConsulta(existe, "SELECT ID_INTERNACAO FROM INTERNACAO WHERE AIH = :AIH AND APRESENTACAO = :APRESENTACAO",
                        {{"AIH", cdsAIH.FieldByName("AIH").Value()}, {"APRESENTACAO", data::Variant(mes)}});
      if (existe.RecordCount() > 0)
        retorno = "* AIH já existe no mês de reapresentação...";
      else
        retorno = Reapresenta(mes) ? "Ok! AIH Reapresentada..." : "* AIH não reapresentada: a gravação falhou.";
      cdsAIH.Edit();
      cdsAIH.FieldByName("RETORNO").SetAsString(retorno);
      cdsAIH.Post();
    }
  } catch (...) {
    // A copied row refused by a posting rule: nothing of that AIH stays pending.
    TdmOvlu& o = dmOvlu();
    for (data::TClientDataSet* d : {&o.cdsInterna, &cdsIntPAut, &o.cdsIntPRea})
      if (d->Active()) d->CancelUpdates();
    // Rows finished before the failure keep their RETORNO and stay visible; the row that failed
    // had not received one yet.
    cdsAIH.SetFilter("(RETORNO <> ' ')");
    cdsAIH.SetFiltered(true);
    HideMask();
    throw;
  }
  // Set only after the loop, since filtering cdsAIH during the walk would change the rows being
  // walked. It stays on until btnAbrirClick clears it.
  cdsAIH.SetFilter("(RETORNO <> ' ')");
  cdsAIH.SetFiltered(true);
  MostraMensagem("AIH(s) reapresentada(s) com sucesso!", 2);
  HideMask();
}

// Works on the current row of cdsAIH, which the caller must not move meanwhile. The three
// auxiliary datasets are read by that row's ID_INTERNACAO, and the other three receive the copies.
// Returns true when GravaDados gives 0; exceptions from opening or posting pass to the caller,
// which cancels the pending rows.
bool TfrmReapresentar_AIH::Reapresenta(const std::string& mes) {
  TdmOvlu& o = dmOvlu();
  const std::vector<data::TParam> chave = {{"ID_INTERNACAO", cdsAIH.FieldByName("ID_INTERNACAO").Value()}};
  Abre(cdsInt_Aux, TInternacao::Classe().Get_SQL(kSGBD, 2), chave);
  Abre(cdsPAut_Aux, TInter_proced_autorizado::Classe().Get_SQL(kSGBD, 2), chave);
  Abre(cdsPRea_Aux, TInter_proced_realizado::Classe().Get_SQL(kSGBD, 2), chave);
  Abre(o.cdsInterna, TInternacao::Classe().Get_SQL(kSGBD, 1), {});
  Abre(cdsIntPAut, TInter_proced_autorizado::Classe().Get_SQL(kSGBD, 1), {});
  Abre(o.cdsIntPRea, TInter_proced_realizado::Classe().Get_SQL(kSGBD, 1), {});

  Copia(cdsInt_Aux, o.cdsInterna);
  // Must follow Copia, which has just brought over the source month: an admission from 03/2020
  // presented again in 04/2020 would otherwise keep 03/2020.
  o.cdsInterna.FieldByName("APRESENTACAO").SetAsString(mes);
  o.cdsInterna.FieldByName("FLG_REAPRESENTACAO").SetAsString("S");
  // The new presentation is live, whatever became of the one it copies.
  o.cdsInterna.FieldByName("FLG_GLOSADA").SetAsString("N");
  // Posted before any item is copied, because the new-record handler of cdsIntPAut reads
  // ID_INTERNACAO from this row.
  o.cdsInterna.Post();
  for (cdsPAut_Aux.First(); !cdsPAut_Aux.Eof(); cdsPAut_Aux.Next()) {
    Copia(cdsPAut_Aux, cdsIntPAut);
    cdsIntPAut.Post();
  }
  for (cdsPRea_Aux.First(); !cdsPRea_Aux.Eof(); cdsPRea_Aux.Next()) {
    Copia(cdsPRea_Aux, o.cdsIntPRea);
    o.cdsIntPRea.Post();
  }
  // All three datasets go in a single call, the admission first and its items after it.
  return dm().GravaDados({&o.cdsInterna, &cdsIntPAut, &o.cdsIntPRea}) == 0;
}

TfrmReapresentar_AIH& frmReapresentar_AIH() { return web::Session::Current().Single<TfrmReapresentar_AIH>(); }

}  // namespace orv

/*
 * Completes an insurer admission for the CIHA: the admission, its CIH row and its patient are
 * opened together in editing, then checked and saved, dropped, or stripped of the CIH. The base
 * class runs that course and asks the derived form, through virtual methods, for the attendance
 * dataset, the reading, further checks and the datasets to save. Whether the attendance dataset is
 * in editing decides which controls can be used, so Estado follows each opening and ending. The
 * CIH and admission rows live in datasets of dmOvlu(), not in the form, and are closed when a run
 * ends.
 */
#include "hospital/f_lancar_cih.h"

#include <tuple>

#include "billing/u_dm_ovlu.h"
#include "hospital/u_mes_aih.h"
#include "model/u_classe_Contas.h"
#include "model/u_classe_Internacao.h"
#include "model/u_classe_cadsocial.h"
#include "model/u_classe_cih.h"
#include "platform/base/text.h"
#include "platform/data/field_values.h"
#include "platform/web/data_field.h"
#include "platform/web/session.h"
#include "shell/u_configura_form.h"
#include "shell/u_dataset_geral.h"
#include "shell/u_funcoes.h"
#include "shell/u_funcoes_dataset.h"
#include "shell/u_mensagens.h"
#include "shell/u_pesquisa.h"
#include "shell/u_sessao.h"
#include "tables/f_pesq_procedimento_geral.h"

namespace orv {

using data::TClientDataSet;
using data::Variant;

namespace {

const char* const kMesInvalido = "Mês de apresentação inválido!";

// Blank, missing or non-numeric text counts as 0, so two unset codes compare as equal and an unset
// one never equals 1.
int64_t Codigo(const TClientDataSet& ds, const char* campo) {
  using B = TfrmLancar_CIH_Base;
  return TryStrToInt(B::Texto(ds, campo)).value_or(0);
}

// The last day of the month "MM/YYYY"; nullopt when it is none.
std::optional<Date> FimDoMes(const std::string& mes) {
  // The month is tested before it is cut up, because substr and stoi throw on a text that is too
  // short or not numeric. "02/2024" splits into 2 and 2024 and gives 29/02/2024.
  if (!aih::MesValido(mes)) return std::nullopt;
  const int ano = std::stoi(mes.substr(3, 4)), numero = std::stoi(mes.substr(0, 2));
  return Date::FromYMD(ano, numero, Date::DaysInMonth(ano, numero));
}

}  // namespace

// --- Shared ---

TClientDataSet& TfrmLancar_CIH_Base::Cih() { return dmOvlu().cdsCIH; }

// A closed dataset, one without rows and a missing field all read as "", so the checks can ask for
// a value without testing the dataset first. A row still being inserted is let through because the
// dataset may count as empty until it is posted.
std::string TfrmLancar_CIH_Base::Texto(const TClientDataSet& ds, const char* campo) {
  if (!ds.Active() || (ds.IsEmpty() && ds.State() != data::dsInsert)) return "";
  const data::TField* f = ds.FindField(campo);
  return f ? Trim(f->AsString()) : std::string();
}

// Builds what the kinds share and leaves two panels, pnCabecalho and pnCorpo, to which a derived
// constructor adds its own rows. Atendimento() must not be called here: the derived part does not
// exist yet, so no virtual method of the form can be used until construction is over.
TfrmLancar_CIH_Base::TfrmLancar_CIH_Base(const std::string& nome, const std::string& titulo, const std::string& busca,
                                         const std::string& rotulo_busca, const std::string& titulo_convenios)
    : web::Form(nome), titulo_convenios_(titulo_convenios) {
  // The billing module first: the CIH row the controls show outlives them.
  dmOvlu();
  SetCaption(titulo);
  TDataset_geral::Atribui(dm(), cdsPaciente);
  cdsPaciente.ProviderName = "dspPaciente";
  TClientDataSet& cih = Cih();

  auto* barra = Add<web::Panel>("pnBusca", web::Panel::Direction::kRow);
  lblBusca = barra->Add<web::Label>("lblBusca", rotulo_busca);
  edBusca = barra->Add<web::Edit>(busca);
  btnAlterar = barra->Add<web::Button>("btnAlterar", "Abrir Lançamentos");
  btnAlterar->SetWaitText("Carregando...");
  btnExcluir = barra->Add<web::Button>("btnExcluir", "Excluir");

  pnCabecalho = Add<web::Panel>("pnCabecalho");
  dbeAPRESENTACAO = pnCabecalho->Add<web::DBEdit>("dbeAPRESENTACAO");
  // An emptied mask can leave just the separator, which is why the code treats "/" as no month,
  // and "-" as no CEP further down.
  dbeAPRESENTACAO->SetField(web::DataField(cih, "APRESENTACAO"));
  dbeAPRESENTACAO->SetFieldLabel("Apresentação");
  dbeAPRESENTACAO->SetMask("99/9999");
  Mostra(pnCabecalho, "dbePacNOME", cdsPaciente, "NOME", "Paciente");
  auto* convenio = pnCabecalho->Add<web::Panel>("pnConvenioPaciente", web::Panel::Direction::kRow);
  dbePacCD_CONVENIO = convenio->Add<web::DBEdit>("dbePacCD_CONVENIO");
  dbePacCD_CONVENIO->SetField(web::DataField(cdsPaciente, "CD_CONVENIO"));
  dbePacCD_CONVENIO->SetFieldLabel("Convênio do Paciente");
  btnConvenio = convenio->Add<web::Button>("btnConvenio", "...");
  Mostra(convenio, "dbePacCONVENIO", cdsPaciente, "CONVENIO", "");
  dbeCONV_CARTEIRA = pnCabecalho->Add<web::DBEdit>("dbeCONV_CARTEIRA");
  dbeCONV_CARTEIRA->SetField(web::DataField(cdsPaciente, "CONV_CARTEIRA"));
  dbeCONV_CARTEIRA->SetFieldLabel("Número Carteira");
  dbeCEP = pnCabecalho->Add<web::DBEdit>("dbeCEP");
  dbeCEP->SetField(web::DataField(cdsPaciente, "CEP"));
  dbeCEP->SetFieldLabel("CEP do Paciente");
  dbeCEP->SetMask("99999-999");
  dbeMAE = pnCabecalho->Add<web::DBEdit>("dbeMAE");
  dbeMAE->SetField(web::DataField(cdsPaciente, "MAE"));
  dbeMAE->SetFieldLabel("Nome da Mãe");

  pnCorpo = Add<web::Panel>("pnCorpo");
  dbeCD_GUIA_SOLICITACAO = pnCorpo->Add<web::DBEdit>("dbeCD_GUIA_SOLICITACAO");
  dbeCD_GUIA_SOLICITACAO->SetField(web::DataField(cih, "CD_GUIA_SOLICITACAO"));
  dbeCD_GUIA_SOLICITACAO->SetFieldLabel("Nº da Guia TISS");

  auto* botoes = Add<web::Panel>("pnBotoes", web::Panel::Direction::kRow);
  btnCancelar = botoes->Add<web::Button>("btnCancelar", "Cancelar");
  btnSalvar = botoes->Add<web::Button>("btnSalvar", "Salvar");
  btnSair = botoes->Add<web::Button>("btnSair", "Sair");

  // The handlers reach the virtual methods when the event happens, by which time the derived form
  // is complete.
  edBusca->OnEnterKey = [this] { btnAlterarClick(); };
  btnAlterar->OnClick = [this] { btnAlterarClick(); };
  dbeAPRESENTACAO->OnExit = [this] { edApresentacaoExit(); };
  btnSalvar->OnClick = [this] { btnSalvarClick(); };
  btnExcluir->OnClick = [this] { btnExcluirClick(); };
  btnCancelar->OnClick = [this] { btnCancelarClick(); };
  btnConvenio->OnClick = [this] { btnConvenioClick(); };
  btnSair->OnClick = [this] { Close(); };
  OnShow = [this] { UniFormShow(); };
}

// Closes the form's own datasets alone. The derived part is already destroyed here, so
// Atendimento() cannot be asked for its dataset, and the CIH dataset belongs to dmOvlu().
TfrmLancar_CIH_Base::~TfrmLancar_CIH_Base() {
  cdsPaciente.Close();
  cdsFicha.Close();
  cdsConta.Close();
}

void TfrmLancar_CIH_Base::Le(TClientDataSet& destino, const std::string& sql, std::vector<data::TParam> params) {
  // The name is kept aside because AbreConsulta receives the dataset itself and may set another
  // provider. The later save needs the one the dataset was set up with.
  const std::string provider = destino.ProviderName;
  dm().AbreConsulta(destino, sql, std::move(params));
  destino.ProviderName = provider;
}

web::DBEdit* TfrmLancar_CIH_Base::Mostra(web::Container* pai, const std::string& nome, TClientDataSet& ds,
                                         const std::string& campo, const std::string& rotulo) {
  auto* e = pai->Add<web::DBEdit>(nome);
  e->SetField(web::DataField(ds, campo));
  if (!rotulo.empty()) e->SetFieldLabel(rotulo);
  e->SetReadOnly(true);
  return e;
}

// Leaves the CIH dataset ready for input either way: the first row found goes into editing, or a
// new row is appended with the `elo` pairs that tie it to the attendance. btnExcluirClick later
// tells the two cases apart by the insert state.
void TfrmLancar_CIH_Base::AbreCih(int indice, std::vector<data::TParam> params,
                                  const std::vector<std::pair<std::string, Variant>>& elo) {
  TClientDataSet& cih = Cih();
  Le(cih, TCih::Classe().Get_SQL(kSGBD, indice), std::move(params));
  if (!cih.IsEmpty()) {
    cih.First();
    cih.Edit();
    return;
  }
  cih.Append();
  for (const auto& [campo, valor] : elo) cih.FieldByName(campo).SetValue(valor);
}

// A matricula that finds no patient leaves the dataset open and empty. Its fields then read as "",
// so the check on CONV_CARTEIRA stops the save.
void TfrmLancar_CIH_Base::AbrePaciente(const Variant& nmatricula) {
  cdsPaciente.Close();
  Le(cdsPaciente, TCadsocial::Classe().Get_SQL(kSGBD, 2), {{"NMATRICULA", nmatricula}});
  if (!cdsPaciente.IsEmpty()) cdsPaciente.Edit();
}

// Switches between the search look and the editing look. btnExcluir stays in sight beside the
// search but is disabled until an attendance is open, while the other search controls and btnSair
// disappear during editing, which leaves Salvar, Excluir or Cancelar as the ways out.
void TfrmLancar_CIH_Base::Estado() {
  const TClientDataSet& a = Atendimento();
  const bool editando = a.Active() && Editando(a);
  for (web::Control* c : std::initializer_list<web::Control*>{btnAlterar, btnSair, lblBusca, edBusca})
    c->SetVisible(!editando);
  for (web::Button* b : {btnSalvar, btnExcluir, btnCancelar}) b->SetEnabled(editando);
}

void TfrmLancar_CIH_Base::UniFormShow() {
  ConfiguraFormulario(this);
  Estado();
  edBusca->SetFocus();
  // With Tag 1 the number already in edBusca is opened at once, without waiting for the user.
  // Termina closes a form with a Tag above 0 instead of going back to the search.
  if (Tag() == 1) btnAlterarClick();
}

void TfrmLancar_CIH_Base::btnAlterarClick() {
  const std::string numero = Trim(edBusca->Text());
  if (numero.empty()) return;
  bool aberto = false;
  try {
    // Text that is no number, a number Abre does not find and an exception while reading all end
    // in the same message. Abre may have opened some datasets before failing, and Fecha below
    // takes care of those.
    const std::optional<int> n = TryStrToInt(numero);
    aberto = n && Abre(*n);
  } catch (const std::exception&) {
    aberto = false;
  }
  if (!aberto) {
    // Nothing of a number that finds nothing stays open: the form keeps its search look.
    Fecha();
    MostraMensagem("Impossível alterar internação!", 1);
    Estado();
    edBusca->SetFocus();
    return;
  }
  Estado();
  dbeAPRESENTACAO->SetFocus();
}

// Tells the user early, on leaving the field, and puts the focus back without changing the value.
// An empty month passes quietly here and is refused by the save checks.
void TfrmLancar_CIH_Base::edApresentacaoExit() {
  TClientDataSet& cih = Cih();
  if (!cih.Active() || cih.FieldByName("APRESENTACAO").IsNull()) return;
  const std::string mes = Texto(cih, "APRESENTACAO");
  if (mes.empty() || mes == "/") return;
  const std::optional<Date> fim = FimDoMes(mes);
  if (!fim) {
    MostraMensagem(kMesInvalido, 2);
    dbeAPRESENTACAO->SetFocus();
    return;
  }
  const std::optional<Date> limite = DataLimite();
  // The last day of the month is compared, so a month that contains the limit date is accepted.
  // With a discharge on 15/03/2024, "03/2024" gives 31/03 and passes, while "02/2024" gives 29/02
  // and brings the message.
  if (limite && *fim < *limite) {
    MostraMensagem(MensagemMesAnterior(), 2);
    dbeAPRESENTACAO->SetFocus();
  }
}

// The order matters, because btnSalvarClick stops at the first check that fails and is not waived.
// The empty month comes before the invalid one so that each gets its own message, and the checks
// of the kind follow the shared ones. The conditions are functions, evaluated as the save reaches
// them, so they see the current field values.
std::vector<TfrmLancar_CIH_Base::Verificacao> TfrmLancar_CIH_Base::Verificacoes() {
  auto vazio = [this](const char* campo) { return [this, campo] { return Texto(cdsPaciente, campo).empty(); }; };
  std::vector<Verificacao> v = {
      {[] {
         const std::string m = Texto(Cih(), "APRESENTACAO");
         return m.empty() || m == "/";
       },
       0, "O mês de apresentação é obrigatório!", dbeAPRESENTACAO},
      // The month goes to the ministry's file: it is checked here too, not only when the field is left.
      {[] { return !aih::MesValido(Texto(Cih(), "APRESENTACAO")); }, 0, kMesInvalido, dbeAPRESENTACAO},
      {[this] { return Codigo(cdsPaciente, "CD_CONVENIO") != Codigo(Atendimento(), "CD_CONVENIO"); }, 3,
       PerguntaConvenio(), dbePacCD_CONVENIO},
      {vazio("CONV_CARTEIRA"), 0, "Informe a identificação do paciente no convênio!", dbeCONV_CARTEIRA},
      {[this] {
         const std::string cep = Texto(cdsPaciente, "CEP");
         return cep.empty() || cep == "-";
       },
       0, "Informe o CEP do paciente. É obrigatório no CIHA!", dbeCEP},
      {vazio("MAE"), 0, "Informe o nome da mãe do paciente. É obrigatório no CIHA!", dbeMAE},
  };
  for (Verificacao& p : VerificacoesProprias()) v.push_back(std::move(p));
  return v;
}

// Runs in a fixed order: checks, posting, writing, ending. Nothing is posted until the checks have
// passed, so a refused save leaves the rows in editing just as the user typed them.
void TfrmLancar_CIH_Base::btnSalvarClick() {
  TClientDataSet& a = Atendimento();
  TClientDataSet& cih = Cih();
  if (!a.Active() || !cih.Active()) return;
  for (const Verificacao& v : Verificacoes()) {
    if (!v.falha()) continue;
    if (v.tipo == 3) {
      // The answer 6 is Yes and goes on to the next check; any other answer stops the save with
      // the focus on the field in question.
      if (MostraPergunta(v.mensagem, 3, 3, false) == 6) continue;
    } else {
      MostraMensagem(v.mensagem, v.tipo);
    }
    v.foco->SetFocus();
    return;
  }
  if (cdsPaciente.Active() && Editando(cdsPaciente)) {
    // The patient row is marked with the working unit before it is posted, so the mark is written
    // with the other changes.
    cdsPaciente.FieldByName("CD_UNIDADE_ALTEROU").SetValue(dm().cdsUA.FieldByName("CD_UNIDADE").Value());
    cdsPaciente.Post();
  }
  if (Editando(cih)) cih.Post();
  // Must follow the posting of the CIH row, since the admission takes its month from there.
  PostaProprios();
  const std::vector<TClientDataSet*> gravar = AGravar();
  bool pendente = false;
  // Without pending changes GravaDados is not called and the form ends as after a successful save.
  // A result above 0 means failure.
  for (TClientDataSet* d : gravar) pendente = pendente || data::HasPendingChanges(*d);
  if (pendente && dm().GravaDados(gravar) > 0) {
    // The save failed and said why: the input stays, in editing, and the form open.
    for (TClientDataSet* d : std::initializer_list<TClientDataSet*>{&a, &cih, &cdsPaciente})
      if (d->Active() && !d->IsEmpty() && !Editando(*d)) d->Edit();
    return;
  }
  Termina();
}

void TfrmLancar_CIH_Base::btnExcluirClick() {
  if (MostraPergunta("Deseja realmente excluir esta CIH?", 3, 3, false) != 6) return;
  TClientDataSet& cih = Cih();
  // A CIH row that was never saved is just cancelled. A stored one is deleted with the Tag set to
  // kExcluiSemPerguntar, because the user has already confirmed above; the former Tag is put back
  // right after.
  if (cih.Active() && cih.State() == data::dsInsert) {
    cih.Cancel();
  } else if (cih.Active() && !cih.IsEmpty()) {
    const int tag = cih.Tag;
    cih.Tag = TdmOvlu::kExcluiSemPerguntar;
    cih.Delete();
    cih.Tag = tag;
  }
  // The month on the attendance goes with the CIH, even when the CIH row was only a new one, and
  // it has to be cleared before the pending changes are looked for.
  LimpaMesDoAtendimento();
  const std::vector<TClientDataSet*> gravar = AGravar();
  bool pendente = false;
  for (TClientDataSet* d : gravar) pendente = pendente || data::HasPendingChanges(*d);
  if (pendente) dm().GravaDados(gravar);
  Fecha();
  Close();
}

// Only the attendance is cancelled here; the CIH and patient rows are closed by Termina without
// being posted.
void TfrmLancar_CIH_Base::btnCancelarClick() {
  TClientDataSet& a = Atendimento();
  if (a.Active() && Editando(a)) a.Cancel();
  Termina();
}

void TfrmLancar_CIH_Base::btnConvenioClick() {
  // The search receives the patient's field to fill, so it opens only while that row is in
  // editing.
  if (!cdsPaciente.Active() || cdsPaciente.State() != data::dsEdit) return;
  PesquisaCampoSimples(titulo_convenios_, "CONVENIOS", "CD_CONVENIO", "NOME", cdsPaciente.FieldByName("CD_CONVENIO"));
  dbeCONV_CARTEIRA->SetFocus();
}

void TfrmLancar_CIH_Base::Fecha() {
  for (TClientDataSet* d : std::initializer_list<TClientDataSet*>{&Atendimento(), &Cih(), &cdsPaciente, &cdsConta})
    d->Close();
}

// Estado must come after Fecha: it shows the search again because the attendance dataset is no
// longer active.
void TfrmLancar_CIH_Base::Termina() {
  Fecha();
  Estado();
  if (Tag() > 0) {
    Close();
    return;
  }
  edBusca->SetFocus();
}

// --- Admissions ---

TfrmLancar_CIH_Internacao& frmLancar_CIH_Internacao() {
  return web::Session::Current().Single<TfrmLancar_CIH_Internacao>();
}

// Adds the admission's rows to the panels the base constructor has already created. What goes
// through Mostra is read-only; the fields made directly with DBEdit are the ones the user
// completes.
TfrmLancar_CIH_Internacao::TfrmLancar_CIH_Internacao()
    : TfrmLancar_CIH_Base("frmLancar_CIH_Internacao", ".: Lançar CIH Individualizado - Internações", "edInternacao",
                          "Nº da Internação:", "Convênios") {
  TClientDataSet& adm = dmOvlu().cdsCIHInt;
  Mostra(pnCabecalho, "dbeCD_INTERNACAO", adm, "CD_INTERNACAO", "Nº Internação:");
  Mostra(pnCabecalho, "dbeCONVENIO", adm, "CONVENIO", "Convênio da Internação");
  Mostra(pnCabecalho, "dbeDIAS_INTERNADO", adm, "DIAS_INTERNADO", "Dias");
  for (const auto& [dia, hora, rotulo] :
       {std::tuple{"DT_INTERNA", "HR_INTERNA", "Data e Hora da Internação"},
        std::tuple{"DT_SAIDA", "HR_SAIDA", "Data e Hora da Alta"}}) {
    auto* linha = pnCorpo->Add<web::Panel>(std::string("pn") + dia, web::Panel::Direction::kRow);
    Mostra(linha, std::string("dbe") + dia, adm, dia, rotulo);
    Mostra(linha, std::string("dbe") + hora, adm, hora, "")->SetMask("99:99:99");
  }
  Mostra(pnCorpo, "dbeCD_COBRANCA", adm, "CD_COBRANCA", "Motivo Alta");
  Mostra(pnCorpo, "dbeDE_MOTIVO_COB", adm, "DE_MOTIVO_COB", "");
  Mostra(pnCorpo, "dbeDE_LEITO", adm, "DE_LEITO", "Leito");
  Mostra(pnCorpo, "dbeDE_CLINICA", adm, "DE_CLINICA", "Clínica");
  Mostra(pnCorpo, "dbeDE_CARATER_INTERNA", adm, "DE_CARATER_INTERNA", "Caráter do Atendimento");
  auto* proced = pnCorpo->Add<web::Panel>("pnProcedimento", web::Panel::Direction::kRow);
  dbeID_PROCED_REA = proced->Add<web::DBEdit>("dbeID_PROCED_REA");
  dbeID_PROCED_REA->SetField(web::DataField(adm, "ID_PROCED_REA"));
  dbeID_PROCED_REA->SetFieldLabel("Procedimento Realizado (Tabela UNIFICADA)");
  proced->Add<web::Button>("btnProcedimento", "...")->OnClick = [this] { btnProcedimentoClick(); };
  Mostra(proced, "dbeCD_PROCED_REA", adm, "CD_PROCED_REA", "");
  Mostra(proced, "dbeDE_PROCED_REA", adm, "DE_PROCED_REA", "");
  // `edit` points to the member that will hold the control, so one loop can build both CID rows
  // and still fill dbeCD_CID_PRINC and dbeCD_CID_SEC for later use.
  const struct {
    const char* campo;
    const char* descricao;
    const char* rotulo;
    web::DBEdit** edit;
  } cids[] = {{"CD_CID_PRINC", "CID_PRINC", "CID Principal", &dbeCD_CID_PRINC},
              {"CD_CID_SEC", "CID_SECUND", "CID Secundário", &dbeCD_CID_SEC}};
  for (const auto& c : cids) {
    auto* linha = pnCorpo->Add<web::Panel>(std::string("pn") + c.campo, web::Panel::Direction::kRow);
    *c.edit = linha->Add<web::DBEdit>(std::string("dbe") + c.campo);
    (*c.edit)->SetField(web::DataField(adm, c.campo));
    (*c.edit)->SetFieldLabel(c.rotulo);
    // The handler takes its own copy of the name, since `cids` and `c` are gone by the time the
    // button is clicked.
    const std::string campo = c.campo;
    linha->Add<web::Button>(std::string("btn") + c.campo, "...")->OnClick = [this, campo] { btnCidClick(campo); };
    Mostra(linha, std::string("dbe") + c.descricao, adm, c.descricao, "");
  }
  auto* uti = pnCorpo->Add<web::Panel>("pnUTI", web::Panel::Direction::kRow);
  uti->SetTitle("Se UTI (dias)");
  for (const auto& [campo, rotulo] : {std::pair{"MES_INI_UTI", "Mês Inicial"}, std::pair{"MES_ANT_UTI", "Mês Anterior"},
                                      std::pair{"MES_ALTA_UTI", "Mês Alta"}}) {
    auto* e = uti->Add<web::DBEdit>(std::string("dbe") + campo);
    e->SetField(web::DataField(adm, campo));
    e->SetFieldLabel(rotulo);
  }
  dbeNRO_DECL_OBITO = pnCorpo->Add<web::DBEdit>("dbeNRO_DECL_OBITO");
  dbeNRO_DECL_OBITO->SetField(web::DataField(adm, "NRO_DECL_OBITO"));
  dbeNRO_DECL_OBITO->SetFieldLabel("Nº Declaração de Óbito");
  pnObstetrico = pnCorpo->Add<web::Panel>("pnObstetrico");
  pnObstetrico->SetTitle("Se Parto (nascidos)");
  const std::pair<const char*, const char*> partos[] = {
      {"NRO_VIVOS", "Vivos"},          {"NRO_MORTOS", "Mortos"},       {"NRO_DECL_NASCTO", "Declaração Nascimento"},
      {"NRO_DECL_NASCTO2", "(2)"},     {"NRO_DECL_NASCTO3", "(3)"},    {"NRO_DECL_NASCTO4", "(4)"},
      {"NRO_DECL_NASCTO5", "(5)"}};
  for (const auto& [campo, rotulo] : partos) {
    auto* e = pnObstetrico->Add<web::DBEdit>(std::string("dbe") + campo);
    e->SetField(web::DataField(adm, campo));
    e->SetFieldLabel(rotulo);
    // Of the birth fields only this one is kept, as the check on live births sends the focus to
    // it.
    if (std::string(campo) == "NRO_DECL_NASCTO") dbeNRO_DECL_NASCTO = e;
  }
  // The admission dataset belongs to dmOvlu() and would stay open after the form closes.
  OnClose = [](web::CloseAction&) {
    TClientDataSet& a = dmOvlu().cdsCIHInt;
    if (a.Active()) a.Close();
  };
}

TClientDataSet& TfrmLancar_CIH_Internacao::Atendimento() { return dmOvlu().cdsCIHInt; }

// Finds the internal ID from the unit and the visible number, then uses that ID to read the
// accounts, the admission and the CIH row. The defaults come last because they need these rows in
// editing, and they fill blanks without replacing stored values.
bool TfrmLancar_CIH_Internacao::Abre(int numero) {
  Tdm& d = dm();
  TClientDataSet& lista = d.cdsGet_Values;
  d.AbreLeitor(lista, TInternacao::Classe().Get_SQL(kSGBD, 10),
               {{"CD_UNIDADE", d.cdsUA.FieldByName("CD_UNIDADE").Value()},
                {"CD_INTERNACAO", Variant(static_cast<int64_t>(numero))}});
  // The ID is copied out before the shared reader is closed, and the later reads depend on that
  // copy.
  const Variant id = lista.IsEmpty() ? Variant::Null() : lista.FieldByName("ID_INTERNACAO").Value();
  Tdm::FechaLeitor(lista);
  if (id.IsNull()) return false;

  Le(cdsConta, TContas::Classe().Get_SQL(kSGBD, 5), {{"ID_INTERNACAO", id}});
  TClientDataSet& adm = Atendimento();
  Le(adm, TInternacao::Classe().Get_SQL(kSGBD, 2), {{"ID_INTERNACAO", id}});
  if (adm.IsEmpty()) return false;
  adm.Edit();
  AbreCih(3, {{"ID_INTERNACAO", id}}, {{"ID_INTERNACAO", id}});
  TClientDataSet& cih = Cih();
  // The first account supplies the guide number and, further down, the birth figures.
  cdsConta.First();
  const std::string guia = Texto(cdsConta, "CD_GUIA_SOLICITACAO");
  if (!guia.empty() && Texto(cih, "CD_GUIA_SOLICITACAO").empty())
    cih.FieldByName("CD_GUIA_SOLICITACAO").SetAsString(guia);
  AbrePaciente(adm.FieldByName("NMATRICULA").Value());
  if (adm.FieldByName("ID_PROCED_REA").IsNull() && !adm.FieldByName("ID_PROCED").IsNull())
    adm.FieldByName("ID_PROCED_REA").SetValue(adm.FieldByName("ID_PROCED").Value());
  const std::string mes = Texto(cih, "APRESENTACAO");
  // A CIH without a month takes the month of admission: an entry on 05/03/2024 gives "03/2024".
  // ComZeros supplies the leading zero that the MM/YYYY form needs.
  if ((mes.empty() || mes == "/") && !adm.FieldByName("DT_INTERNA").IsNull()) {
    const Date entrada = adm.FieldByName("DT_INTERNA").AsDate();
    cih.FieldByName("APRESENTACAO").SetAsString(ComZeros(entrada.Month(), 2) + "/" + ComZeros(entrada.Year(), 4));
  }
  // The birth panel is shown or hidden again at each opening, because the same form serves one
  // admission after another.
  const bool parto = Texto(adm, "CD_CLINICA") == "02";
  pnObstetrico->SetVisible(parto);
  if (parto && !cdsConta.IsEmpty()) {
    const std::pair<const char*, const char*> padroes[] = {{"NRO_VIVOS", "OBSTE_QTD_NASC_VIVOS_TERMO"},
                                                           {"NRO_MORTOS", "OBSTE_QTD_NASC_MORTOS"},
                                                           {"NRO_DECL_NASCTO", "OBSTE_NR_DEC_NASC_VIVOS"},
                                                           {"NRO_DECL_NASCTO2", "OBSTE_NR_DEC_NASC_VIVOS2"},
                                                           {"NRO_DECL_NASCTO3", "OBSTE_NR_DEC_NASC_VIVOS3"}};
    // Only null fields are filled, so a stored 0 stays, and an account query without the column is
    // passed over. The fourth and fifth declarations have no default.
    for (const auto& [campo, conta] : padroes)
      if (adm.FieldByName(campo).IsNull() && cdsConta.FindField(conta))
        adm.FieldByName(campo).SetValue(cdsConta.FieldByName(conta).Value());
  }
  return true;
}

// Before discharge there is no date, so no limit applies to the month.
std::optional<Date> TfrmLancar_CIH_Internacao::DataLimite() {
  const data::TField& saida = Atendimento().FieldByName("DT_SAIDA");
  return saida.IsNull() ? std::nullopt : std::optional<Date>(saida.AsDate());
}

std::string TfrmLancar_CIH_Internacao::MensagemMesAnterior() const {
  return "O mês de apresentação não deve ser menor do que a data da alta!";
}

std::string TfrmLancar_CIH_Internacao::PerguntaConvenio() const {
  return "O Convênio da internação e do paciente estão diferentes. Deseja gravar mesmo assim?";
}

std::vector<TfrmLancar_CIH_Base::Verificacao> TfrmLancar_CIH_Internacao::VerificacoesProprias() {
  // The checks outlive this call. They refer to the dataset in dmOvlu(), not to anything local, so
  // they remain valid when the save runs them.
  TClientDataSet& adm = Atendimento();
  auto vazio = [&adm](const char* campo) { return [&adm, campo] { return Texto(adm, campo).empty(); }; };
  return {
      {vazio("ID_PROCED_REA"), 0, "Informe o procedimento realizado. É obrigatório no CIHA!", dbeID_PROCED_REA},
      {vazio("CD_CID_PRINC"), 0, "Informe o CID Principal da internação. É obrigatório no CIHA!", dbeCD_CID_PRINC},
      {[&adm] {
         return Texto(Cih(), "CD_GUIA_SOLICITACAO").empty() && Codigo(adm, "TIPO_CIH") == 1 &&
                Texto(adm, "FLG_EXIGE_GUIA_CONTA") == "S";
       },
       0, "Informe o número da guia TISS. É obrigatório no CIHA!", dbeCD_GUIA_SOLICITACAO},
      {[&adm] {
         const std::string saida = Texto(adm, "CD_COBRANCA");
         // The length test is needed because find would also accept an empty text or a single
         // digit such as "4" inside the list.
         return saida.size() == 2 && std::string("41-42-43-65-66-67").find(saida) != std::string::npos &&
                Texto(adm, "NRO_DECL_OBITO").empty();
       },
       0, "Informe o número da declaração de óbito. É obrigatório para o tipo de alta informado!", dbeNRO_DECL_OBITO},
      {[&adm] { return Codigo(adm, "NRO_VIVOS") > 0 && Texto(adm, "NRO_DECL_NASCTO").empty(); }, 0,
       "Informe o número da declaração de nascimento. É obrigatório quando tem nascido vivo !", dbeNRO_DECL_NASCTO},
  };
}

// Copies the month from the CIH row, so the admission and its CIH are saved with the same one.
void TfrmLancar_CIH_Internacao::PostaProprios() {
  TClientDataSet& adm = Atendimento();
  if (!Editando(adm)) return;
  adm.FieldByName("APRESENTACAO").SetValue(Cih().FieldByName("APRESENTACAO").Value());
  adm.Post();
}

std::vector<TClientDataSet*> TfrmLancar_CIH_Internacao::AGravar() { return {&Atendimento(), &Cih(), &cdsPaciente}; }

// Relies on Abre having left the admission in editing; otherwise the month is not touched.
void TfrmLancar_CIH_Internacao::LimpaMesDoAtendimento() {
  TClientDataSet& adm = Atendimento();
  if (!adm.Active() || !Editando(adm)) return;
  adm.FieldByName("APRESENTACAO").Clear();
  adm.Post();
}

void TfrmLancar_CIH_Internacao::btnProcedimentoClick() {
  TfrmPesq_Procedimento_Geral& f = frmPesq_Procedimento_Geral();
  f.vTabela = "UNIFICADA";
  f.vModalidade = "H";
  // Any result but 1 leaves the procedure as it was. On 1 the chosen ID is written to the
  // admission, which is put in editing first if it is not.
  if (f.ShowModal() != 1) return;
  TClientDataSet& adm = Atendimento();
  if (!Editando(adm)) adm.Edit();
  adm.FieldByName("ID_PROCED_REA").SetValue(f.cdsLista.FieldByName("ID_PROCED").Value());
}

// One handler serves both CID buttons; `campo` says which field of the admission the search fills.
void TfrmLancar_CIH_Internacao::btnCidClick(const std::string& campo) {
  PesquisaCampoSimples("CID", "CID", "CD_CID", "DESCRICAO", Atendimento().FieldByName(campo));
}

}  // namespace orv

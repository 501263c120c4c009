/*
 * Edits one existing outpatient record, which may be an attendance sheet, a production entry, an
 * SADT sheet or a sanitary surveillance entry. The form's Tag picks a row of kEspecies, and that
 * row supplies the dataset, query, key name, closed-competence message and save method. The
 * constructor builds all four pages from the field tables; UniFormShow then reveals one, loads the
 * record numbered Ficha and puts it in edit mode, so Tag and Ficha must be set before the form is
 * shown. Saving runs the checks of the kind, posts the record and its grid rows, and writes them
 * through Grava or, for an SADT sheet whose requisition date must follow, through an explicit
 * transaction. A refused save leaves the form open for correction.
 */
#include "outpatient/f_lancar_bpa.h"

#include "outpatient/u_lancamento_comum.h"

#include "billing/u_dm_listas.h"
#include "billing/u_dm_ovlu.h"
#include "model/u_classe_especialidades.h"
#include "model/u_classe_fichaatendimento.h"
#include "model/u_classe_producao.h"
#include "model/u_classe_sadt.h"
#include "model/u_classe_vs_producao.h"
#include "platform/base/text.h"
#include "platform/data/errors.h"
#include "platform/data/field_values.h"
#include "platform/data/transaction_scope.h"
#include "platform/web/data_field.h"
#include "platform/web/session.h"
#include "shell/f_pesquisa_simples.h"
#include "shell/u_configura_form.h"
#include "shell/u_dm_principal.h"
#include "shell/u_funcoes.h"
#include "shell/u_funcoes_dataset.h"
#include "shell/u_mensagens.h"
#include "shell/u_pesquisa.h"
#include "shell/u_trata_erros.h"
#include "shell/u_unidade_trabalho.h"
#include "tables/f_especialidades.h"

namespace orv {

namespace {

using data::TClientDataSet;
using data::TField;
using data::Variant;

const char* const kFechadaAtendimento =
    "A competência a qual a data deste lançamento pertence já foi fechada anteriormente.\rEsse atendimento não "
    "poderá ser alterado!";
const char* const kFechadaLancamento =
    "A competência a qual a data deste lançamento pertence já foi fechada anteriormente.\rEsse lançamento não "
    "poderá ser alterado!";

// What differs between the kinds: page, record dataset and its query, the unit of the closed-competence
// test and its message, and the save.
struct Especie {
  int tag;
  const char* sufixo;  // of the page's control names
  // A pointer to member, applied to dmOvlu() at each use, so this constant table holds no
  // reference to a particular module instance.
  TClientDataSet TdmOvlu::*registro;
  std::string (*sql)();
  // Serves as the name of the query parameter that receives Ficha, so it must match the parameter
  // in the SQL of the same row.
  const char* numero;
  bool unidade_do_registro;  // the closed-competence test takes the record's CD_UNIDADE
  const char* fechada;
  bool (TfrmLancar_BPA::*salva)();
};

// The lookups beside the page edits.
enum BuscaLancarBpa { kNenhuma, kProfissional, kEspecialidade, kProcedimento, kCID, kServClass, kAgente, kProcVisa };

struct CampoPagina {
  const char* campo;
  // An empty label places the edit on the row of the field before it, as CD_CLASS does beside
  // CD_SERVICO.
  const char* rotulo;
  bool leitura = false;
  BuscaLancarBpa busca = kNenhuma;
  const char* exibe = nullptr;  // the read-only description beside it
};

const std::vector<CampoPagina> kCamposFicha = {
    {"NFICHA", "Ficha:", true, kNenhuma, "TIPOFICHA"},
    {"DATA", "Data"},
    {"PACIENTE", "Paciente", true},
    {"CD_MEDICO", "Profissional", false, kProfissional, "MEDICO"},
    {"CD_ESPEC", "Especialidade", false, kEspecialidade},
    {"CD_CBO", "CBO", true},
};
const std::vector<CampoPagina> kCamposProducao = {
    {"NPRODUCAO", "Ficha:", true},
    {"DATA", "Data"},
    {"PACIENTE", "Paciente", true},
    {"CD_MEDICO", "Profissional", false, kProfissional, "MEDICO"},
    {"CD_ESPEC", "Especialidade", false, kEspecialidade},
    {"CD_CBO", "CBO", true},
    {"CD_PROCED", "Procedimento", false, kProcedimento, "PROCED"},
    {"CD_CID", "CID - Hipótese Diagnóstica ", false, kCID, "DESCRICAO"},
    {"IDADE", "Idade"},
    {"QTD", "Quantidade"},
    {"CD_SERVICO", "Serviço / Classificação", false, kServClass},
    {"CD_CLASS", "", false, kNenhuma, "DE_CLASS"},
};
const std::vector<CampoPagina> kCamposSADT = {
    {"NFICHA", "Ficha:", true},
    {"DATA", "Data"},
    {"PACIENTE", "Paciente", true},
    {"CD_MEDICO", "Profissional", false, kProfissional, "MEDICO"},
    {"CD_ESPEC", "Especialidade", false, kEspecialidade},
    {"CD_CBO", "CBO", true},
};
const std::vector<CampoPagina> kCamposVigilancia = {
    {"NPRODUCAO", "Ficha:", true},
    {"DATA", "Data"},
    {"NOME_FANTASIA", "Estabelecimento"},
    {"CD_AGENTE", "Agente", false, kAgente, "AGENTE"},
    {"CD_PROCEDIMENTO", "Procedimento", false, kProcVisa, "PR_DESCRI"},
    {"CD_PROCED", "Procedimento SUS", true, kNenhuma, "DE_PROCED"},
    {"CD_ESPEC", "Especialidade", true, kNenhuma, "ESPECIFICACAO"},
    {"CD_CBO", "CBO", true},
    {"CD_SERVICO", "Serviço/Classificação", true},
    {"CD_CLASS", "", true, kNenhuma, "DE_CLASS"},
};

// "Sexo" of a production row: PRODUCAO.SEXO holds one letter.
const std::vector<std::string> kSexoItens = {"M", "F", "A", "NAO SE APLICA"};
// Parallel to kSexoItens, so both lists must keep the same order and length: the item "NAO SE
// APLICA" at index 3 stands for the code "N".
const std::vector<std::string> kSexoCodigos = {"M", "F", "A", "N"};

// A new kind needs a row here, and also a branch where MontaPagina picks the fields and where
// UniFormShow picks the page, since both fall back to Vigilância for a tag they do not name.
const Especie kEspecies[] = {
    {TfrmLancar_BPA::kFicha, "Ficha", &TdmOvlu::cdsPos, [] { return TFichaatendimento::Classe().Get_SQL(kSGBD, 2); },
     "NFICHA", true, kFechadaAtendimento, &TfrmLancar_BPA::SalvaFicha},
    {TfrmLancar_BPA::kProducao, "Producao", &TdmOvlu::cdsProd, [] { return TProducao::Classe().Get_SQL(kSGBD, 16); },
     "NPRODUCAO", false, kFechadaLancamento, &TfrmLancar_BPA::SalvaProducao},
    {TfrmLancar_BPA::kSADT, "SADT", &TdmOvlu::cdsSADT, [] { return TSadt::Classe().Get_SQL(kSGBD, 14); }, "NFICHA",
     false, kFechadaLancamento, &TfrmLancar_BPA::SalvaSADT},
    {TfrmLancar_BPA::kVigilancia, "Vigilancia", &TdmOvlu::cdsVisa,
     [] { return TVs_producao::Classe().Get_SQL(kSGBD, 3); }, "NPRODUCAO", false, kFechadaLancamento,
     &TfrmLancar_BPA::SalvaVigilancia},
};

const Especie& EspecieDo(int tag) {
  for (const Especie& e : kEspecies)
    if (e.tag == tag) return e;
  // An unknown tag stops here instead of opening the dataset of another kind.
  throw data::EDatabaseError("Tipo de lançamento inválido: " + std::to_string(tag));
}

// A date as the closed-competence test takes it.
std::string DataMDY(const Date& d) {
  // Month comes first: 5 March 2024 becomes "03/05/2024", unlike the day-first dates read through
  // FieldDateBR.
  return ComZeros(d.Month(), 2) + "/" + ComZeros(d.Day(), 2) + "/" + std::to_string(d.Year());
}

}  // namespace

TfrmLancar_BPA& frmLancar_BPA() { return web::Session::Current().Single<TfrmLancar_BPA>(); }

TfrmLancar_BPA::TfrmLancar_BPA() : web::Form("frmLancar_BPA") {
  // The billing module is made first, so the records the controls show outlive them.
  dmOvlu();
  SetCaption(".: Produção Ambulatorial");
  pcPrincipal = Add<web::PageControl>("pcPrincipal");
  pcPrincipal->SetAlign(web::Align::Client);
  // The user must not switch pages, because Registro() and the save follow Tag and not the active
  // page.
  pcPrincipal->SetTabBarVisible(false);
  tsFicha = pcPrincipal->Add<web::TabSheet>("tsFicha", "Ficha de Atendimento");
  tsProducao = pcPrincipal->Add<web::TabSheet>("tsProducao", "Produção");
  tsSADT = pcPrincipal->Add<web::TabSheet>("tsSADT", "SADT");
  tsVigilancia = pcPrincipal->Add<web::TabSheet>("tsVigilancia", "Vigilância");
  MontaPagina(tsFicha, kFicha);
  MontaPagina(tsProducao, kProducao);
  MontaPagina(tsSADT, kSADT);
  MontaPagina(tsVigilancia, kVigilancia);
  MontaGrades();
  // Marks where the lasting bindings end. Those added later belong to the specialty combos and are
  // dropped and rebuilt whenever the form is shown.
  sexo_ligacoes_ = ligacoes_.size();

  auto* rodape = Add<web::Panel>("pnBotoes", web::Panel::Direction::kRow);
  btnSalvar = rodape->Add<web::Button>("btnSalvar", "Salvar");
  btnSalvar->SetWaitText("Aguarde...");
  btnCancelar = rodape->Add<web::Button>("btnCancelar", "Cancelar");
  btnSalvar->OnClick = [this] { btnSalvarClick(); };
  btnCancelar->OnClick = [this] { btnCancelarClick(); };
  OnShow = [this] { UniFormShow(); };
  OnClose = [this](web::CloseAction&) { UniFormClose(); };
}

TfrmLancar_BPA::~TfrmLancar_BPA() {
  // The bindings and the grids release their datasets here, before the destruction of the members
  // and child controls begins.
  ligacoes_.clear();
  for (web::DBGrid* g : {dbgFicha_Profissional, dbgFicha_Outros, dbgSADT_Procedimentos}) g->SetDataSet(nullptr);
}

// The result depends on the current Tag, so a reference kept from one showing may be the wrong
// record in the next.
TClientDataSet& TfrmLancar_BPA::Registro() const { return dmOvlu().*EspecieDo(Tag()).registro; }

void TfrmLancar_BPA::MontaPagina(web::TabSheet* aba, int tipo) {
  const Especie& e = EspecieDo(tipo);
  // The kind comes from the parameter and not from Tag, since the constructor builds all the pages
  // before a record is chosen.
  TClientDataSet& ds = dmOvlu().*e.registro;
  const std::vector<CampoPagina>& campos = tipo == kFicha      ? kCamposFicha
                                           : tipo == kProducao ? kCamposProducao
                                           : tipo == kSADT     ? kCamposSADT
                                                               : kCamposVigilancia;
  const std::string sufixo = e.sufixo;
  auto* pn = aba->Add<web::Panel>("pnCampos" + sufixo, web::Panel::Direction::kColumn);
  web::Panel* linha = nullptr;
  for (const CampoPagina& c : campos) {
    if (*c.rotulo || !linha)
      linha = pn->Add<web::Panel>(std::string("pn") + c.campo + "_" + sufixo, web::Panel::Direction::kRow);
    auto* edit = linha->Add<web::DBEdit>(std::string("dbe") + c.campo + "_" + sufixo);
    if (*c.rotulo) edit->SetFieldLabel(c.rotulo);
    edit->SetField(web::DataField(ds, c.campo));
    if (c.leitura) edit->SetReadOnly(true);
    if (std::string(c.campo) == "CD_MEDICO" && tipo != kVigilancia) edit->OnExit = [this] { ProfissionalSaiu(); };
    if (c.busca != kNenhuma) {
      auto* b = linha->Add<web::Button>(std::string("btnBusca_") + c.campo + "_" + sufixo, "...");
      // The handler asks for Registro() when clicked instead of keeping ds; the two agree because
      // the page shown is the one that Tag selects. The field gets the focus before its search
      // opens.
      b->OnClick = [this, campo = std::string(c.campo), busca = c.busca] {
        FocaCampo(Registro().FieldByName(campo));
        Pesquisa(campo, busca);
      };
    }
    if (c.exibe) {
      auto* d = linha->Add<web::DBEdit>(std::string("dbe") + c.exibe + "_" + sufixo);
      d->SetField(web::DataField(ds, c.exibe));
      d->SetReadOnly(true);
    }
    if (std::string(c.campo) == "CD_ESPEC" && tipo != kVigilancia) {
      auto* combo = linha->Add<web::ComboBox>("cbEspecialidade_" + sufixo);
      // The combo is only remembered here with its dataset; Especialidades fills and binds it at
      // each showing, so it offers the current list of specialties.
      combo_especialidades_.push_back({combo, &ds});
    }
  }
  if (tipo == kProducao) {
    auto* l = pn->Add<web::Panel>("pnSEXO_" + sufixo, web::Panel::Direction::kRow);
    auto* sexo = l->Add<web::ComboBox>("cbSexo_" + sufixo);
    sexo->SetFieldLabel("Sexo");
    // The sex items are fixed, so this binding is made once and survives the cleanup in
    // UniFormShow.
    LigaComboCodigo(sexo, kSexoItens, kSexoCodigos, ds, "SEXO", ligacoes_);
  }
}

void TfrmLancar_BPA::Especialidades() {
  TClientDataSet& lista = dmLista().Lista("cdsLisEsp");
  dm().AbreConsulta(lista, TEspecialidades::Classe().Get_SQL(kSGBD, 0));
  // Built in step, so that position i in both lists is the same specialty. The codes are trimmed,
  // as padding would otherwise become part of the code the combo works with.
  std::vector<std::string> codigos, nomes;
  for (lista.First(); !lista.Eof(); lista.Next()) {
    codigos.push_back(Trim(lista.FieldByName("CD_ESPEC").AsString()));
    nomes.push_back(lista.FieldByName("ESPECIFICACAO").AsString());
  }
  // Adds bindings for the combos of the hidden pages too, and removes none; the caller must drop
  // those of the previous showing first.
  for (auto& [combo, ds] : combo_especialidades_) LigaComboCodigo(combo, nomes, codigos, *ds, "CD_ESPEC", ligacoes_);
}

void TfrmLancar_BPA::UniFormShow() {
  ConfiguraFormulario(this);
  const Especie& e = EspecieDo(Tag());
  for (web::TabSheet* aba : {tsFicha, tsProducao, tsSADT, tsVigilancia}) aba->SetTabVisible(false);
  web::TabSheet* pagina = Tag() == kFicha      ? tsFicha
                          : Tag() == kProducao ? tsProducao
                          : Tag() == kSADT     ? tsSADT
                                               : tsVigilancia;
  pagina->SetTabVisible(true);
  pcPrincipal->SetActivePage(pagina);
  pcFicha->SetActivePage(tsFicha_Profissional);
  btnSalvar->SetEnabled(true);
  // The user cannot act before the record and its grids are there.
  ShowMask("Aguarde...");
  TdmOvlu& ovlu = dmOvlu();
  try {
    // The form object is reused between showings. Without this cut the specialty bindings would
    // pile up, several of them driving the same combo.
    ligacoes_.erase(ligacoes_.begin() + sexo_ligacoes_, ligacoes_.end());
    Especialidades();
    TClientDataSet& r = Registro();
    if (Tag() == kSADT) r.Close();
    // The key parameter is NFICHA for the attendance and SADT sheets and NPRODUCAO for the other
    // two, and both cases take their value from Ficha.
    dm().AbreConsulta(r, e.sql(), {{"CD_UNIDADE", Variant(UnidadeAtual())}, {e.numero, Variant(Ficha)}});
    if (Tag() == kFicha || Tag() == kSADT) AbreGrades();
    FLG_GENERICO = Tag() == kVigilancia ? "" : TextoLinha(r, "FLG_GENERICO");
    const TField* data = r.FindField("DATA");
    data_carregada_.reset();
    // Keeps the date as loaded, before the user can edit it. The closed-competence test uses it
    // here, and GravaSADTComRequisicao later compares it with the date being saved.
    if (data && !data->IsNull()) data_carregada_ = data->AsDate();
    if (ovlu.vBloquearCompFechada && !r.IsEmpty()) {
      // An attendance sheet is tested against the unit stored in the record, and the other kinds
      // against the unit the user is working in.
      const std::string unidade =
          e.unidade_do_registro ? TextoLinha(r, "CD_UNIDADE") : std::to_string(UnidadeAtual());
      if (dm().Verifica_Competencia_Fechada(unidade, data_carregada_ ? DataMDY(*data_carregada_) : "")) {
        MostraMensagem(e.fechada, 2);
        // The record still opens and can be read; just the save button is blocked. It is enabled
        // again at the start of the next showing.
        btnSalvar->SetEnabled(false);
      }
    }
    r.Edit();
  } catch (const std::exception&) {
    // The mask has to come off on this path too, or the form would stay covered after the error.
    // The exception then goes on to the caller.
    HideMask();
    MostraMensagem("Impossível alterar registro!", 0);
    throw;
  }
  HideMask();
}

void TfrmLancar_BPA::FechaDatasets() {
  // Closes the record sets of all four kinds together with the grid sets, so nothing of this
  // record remains when the form is shown with another Tag.
  for (TClientDataSet* ds :
       {&dmOvlu().cdsPos, &dmOvlu().cdsProd, &dmOvlu().cdsSADT, &dmOvlu().cdsVisa, &cdsProFic, &cdsEnf, &cdsProSADT})
    ds->Close();
}

void TfrmLancar_BPA::UniFormClose() { FechaDatasets(); }

void TfrmLancar_BPA::btnCancelarClick() {
  // Set before Close, so that the caller can tell a cancel from the mrOk of a finished save.
  SetModalResult(web::mrCancel);
  Close();
}

void TfrmLancar_BPA::Foca(const std::string& campo) {
  TClientDataSet& r = Registro();
  // A field that the record does not have is ignored, so a validation message is not followed by a
  // lookup error.
  if (TField* f = r.FindField(campo)) FocaCampo(*f);
}

void TfrmLancar_BPA::ProfissionalSaiu() {
  if (Tag() != kVigilancia) EspecialidadeDoProfissional(Registro(), FLG_GENERICO);
}

void TfrmLancar_BPA::Pesquisa(const std::string& campo, int tipo) {
  TClientDataSet& r = Registro();
  // The searches work on the current record, so without one the button does nothing.
  if (!r.Active() || r.IsEmpty()) return;
  switch (tipo) {
    // The flag is passed by address so that it can follow the professional picked in the search;
    // the saves refuse the record when it is "S".
    case kProfissional: PesquisaProfissionalLinha(r, &FLG_GENERICO); break;
    case kEspecialidade:
      PesquisaCampo("Especialidades", "ESPECIALIDADES", "CD_ESPEC", "ESPECIFICACAO", r.FieldByName("CD_ESPEC"),
                    ClasseFormulario<TfrmEspecialidades>("TfrmEspecialidades", "F_Especialidades"));
      break;
    // The row's CBO is passed to the procedure search, and its specialty to the service search
    // below, so those fields should be filled before searching.
    case kProcedimento: PesquisaProcedimentoLinha(r, TextoLinha(r, "CD_CBO"), true, false); break;
    case kCID: PesquisaCidLinha(r); break;
    case kServClass: PesquisaServicoClassificacaoLinha(r, TextoLinha(r, "CD_ESPEC")); break;
    case kAgente: PesquisaCampoSimples("Agentes", "AGENTES", "CD_AGENTE", "NOME", r.FieldByName(campo)); break;
    case kProcVisa:
      PesquisaCampoSimples("Procedimentos", "VS_TBPROC", "PR_CODIGO", "PR_DESCRI", r.FieldByName(campo));
      break;
    default: break;
  }
}

void TfrmLancar_BPA::btnSalvarClick() {
  const Especie& e = EspecieDo(Tag());
  if (!Registro().Active() || Registro().IsEmpty()) return;
  // The save methods show their own messages. On false the datasets stay open and the form keeps
  // what the user typed; they are closed only after a successful save.
  if (!(this->*e.salva)()) return;
  FechaDatasets();
  SetModalResult(web::mrOk);
  Close();
}

bool TfrmLancar_BPA::Grava(const std::vector<TClientDataSet*>& sets) {
  // Zero means success. On any other result the record goes back to edit mode, because the posts
  // made before the save took it out of that mode.
  if (dm().GravaDados(sets) == 0) return true;
  // The save gave the datasets their changes back: the user corrects and saves again.
  TClientDataSet& r = Registro();
  if (r.Active() && !r.IsEmpty()) EditaDataSet(r);
  return false;
}

// Posts a pending row of `ds`; false when its checks refused it.
static bool PostaPendente(TClientDataSet& ds) {
  // A closed dataset or one with no pending edit counts as success. Only EAbort is turned into
  // false; other exceptions pass through. Unlike Posta, a refusal does not call EditaDataSet.
  if (!ds.Active() || !Editando(ds)) return true;
  try {
    ds.Post();
  } catch (const data::EAbort&) {
    return false;
  }
  return true;
}

// Edits and posts every row of `ds` again, in order; false at the first refused.
static bool RepostaLinhas(TClientDataSet& ds) {
  // The walk starts from the first row and returns at once on a refusal, so the cursor stays on
  // the row that has to be corrected.
  for (ds.First(); !ds.Eof(); ds.Next()) {
    ds.Edit();
    if (!PostaPendente(ds)) return false;
  }
  return true;
}

static bool Posta(TClientDataSet& ds) {
  if (!Editando(ds)) return true;
  try {
    ds.Post();
  } catch (const data::EAbort&) {
    // Ensures the record is in edit mode after a refusal, so the user can correct it straight
    // away.
    EditaDataSet(ds);
    return false;
  }
  return true;
}

bool TfrmLancar_BPA::SalvaFicha() {
  TClientDataSet& r = dmOvlu().cdsPos;
  // The checks run from here down and stop at the first failure, before anything has been posted,
  // so the user gets one message at a time.
  if (const std::string falta = SemTipoFicha(r); !falta.empty()) {
    MostraMensagem(falta, 0);
    return false;
  }
  if (TextoLinha(r, "CD_MEDICO").empty()) {
    MostraMensagem("Informe o profissional que realizou o atendimento!", 0);
    Foca("CD_MEDICO");
    return false;
  }
  if (FLG_GENERICO == "S") {
    MostraMensagem("O profissional não pode ser um genérico!", 0);
    Foca("CD_MEDICO");
    return false;
  }
  // Edit mode is needed further down, where IDADE and POSCONSULTA are written to the record.
  EditaDataSet(r);
  // Pending grid rows are posted before the count below, so a procedure that was just typed is
  // taken into account.
  if (!PostaPendente(cdsProFic) || !PostaPendente(cdsEnf)) return false;
  if (cdsProFic.IsEmpty()) {
    MostraMensagem("É obrigatório o lançamento de pelo menos 1 PROCEDIMENTO!", 0);
    pcFicha->SetActivePage(tsFicha_Profissional);
    dbgFicha_Profissional->SetFocus();
    return false;
  }
  int idade = 0;
  try {
    idade = IdadeAnos(data::FieldDateBR(r, "DATA"), data::FieldDateBR(r, "DATANASCIMENTO"));
  } catch (const std::exception&) {
    // Dates that cannot be read or compared give age 0 and do not block the save.
    idade = 0;
  }
  r.FieldByName("IDADE").SetAsInteger(idade);
  r.FieldByName("POSCONSULTA").SetAsString("S");
  if (!Posta(r)) return false;
  // The procedure rows are posted again after the sheet, when its final values, the age included,
  // are in place. If a row is refused, the sheet returns to edit mode, since it has already been
  // posted.
  if (!RepostaLinhas(cdsProFic)) {
    EditaDataSet(r);
    return false;
  }
  // The sheet and both grid sets go into a single call, which gives one result for all three.
  return Grava({&r, &cdsProFic, &cdsEnf});
}

bool TfrmLancar_BPA::SalvaProducao() {
  TClientDataSet& r = dmOvlu().cdsProd;
  if (DataVazia(data::FieldDateBR(r, "DATA"))) {
    MostraMensagem("A data do lançamento é obrigatória!", 0);
    Foca("DATA");
    return false;
  }
  // The professional is optional for a production entry, so the generic flag counts only when one
  // is filled in. The attendance and SADT sheets demand a professional first.
  if (!TextoLinha(r, "CD_MEDICO").empty() && FLG_GENERICO == "S") {
    MostraMensagem("O profissional não pode ser um genérico!", 0);
    Foca("CD_MEDICO");
    return false;
  }
  if (TextoLinha(r, "CD_ESPEC").empty()) {
    MostraMensagem("A especialidade é obrigatória!", 0);
    Foca("CD_ESPEC");
    return false;
  }
  if (!Posta(r)) return false;
  return Grava({&r});
}

bool TfrmLancar_BPA::SalvaVigilancia() {
  TClientDataSet& r = dmOvlu().cdsVisa;
  if (DataVazia(data::FieldDateBR(r, "DATA"))) {
    MostraMensagem("A data do lançamento é obrigatória !", 0);
    Foca("DATA");
    return false;
  }
  if (TextoLinha(r, "CD_AGENTE").empty()) {
    MostraMensagem("O agente é obrigatório !", 0);
    Foca("CD_AGENTE");
    return false;
  }
  if (TextoLinha(r, "CD_PROCEDIMENTO").empty()) {
    MostraMensagem("O procedimento é obrigatório !", 0);
    Foca("CD_PROCEDIMENTO");
    return false;
  }
  // The specialty is read-only on this page, so no field gets the focus; the message sends the
  // user to the procedure register instead.
  if (TextoLinha(r, "CD_ESPEC").empty()) {
    MostraMensagem(
        "A especialidade é obrigatória ! Verifique no cadastro de Procedimento no módulo Vigilância Sanitária", 0);
    return false;
  }
  if (!Posta(r)) return false;
  return Grava({&r});
}

bool TfrmLancar_BPA::SalvaSADT() {
  TClientDataSet& r = dmOvlu().cdsSADT;
  if (DataVazia(data::FieldDateBR(r, "DATA"))) {
    MostraMensagem("A data do lançamento é obrigatória!", 0);
    Foca("DATA");
    return false;
  }
  if (TextoLinha(r, "CD_MEDICO").empty()) {
    MostraMensagem("O profissional é obrigatório!", 0);
    Foca("CD_MEDICO");
    return false;
  }
  if (FLG_GENERICO == "S") {
    MostraMensagem("O profissional não pode ser um genérico!", 0);
    Foca("CD_MEDICO");
    return false;
  }
  if (TextoLinha(r, "CD_ESPEC").empty()) {
    MostraMensagem("A especialidade é obrigatória!", 0);
    Foca("CD_ESPEC");
    return false;
  }
  if (cdsProSADT.IsEmpty()) {
    MostraMensagem("É obrigatório o lançamento de pelo menos 1 PROCEDIMENTO!", 0);
    dbgSADT_Procedimentos->SetFocus();
    return false;
  }
  // Writing IDADE needs edit mode, so a record that is not being edited keeps its stored age and
  // is not posted again.
  if (Editando(r)) {
    int idade = 0;
    try {
      idade = IdadeAnos(data::FieldDateBR(r, "DATA"), data::FieldDateBR(r, "DATANASCIMENTO"));
    } catch (const std::exception&) {
      idade = 0;
    }
    r.FieldByName("IDADE").SetAsInteger(idade);
    if (!Posta(r)) return false;
  }
  // The pending row is posted first and then all the rows are posted again. Either refusal puts
  // the already posted sheet back in edit mode.
  if (!PostaPendente(cdsProSADT) || !RepostaLinhas(cdsProSADT)) {
    EditaDataSet(r);
    return false;
  }
  return GravaSADTComRequisicao();
}

bool TfrmLancar_BPA::GravaSADTComRequisicao() {
  TClientDataSet& r = dmOvlu().cdsSADT;
  const std::string lab = TextoLinha(r, "NR_REQUI"), rx = TextoLinha(r, "RX_REQ_NUMERO");
  const TField& data = r.FieldByName("DATA");
  // True when a date is present and falls on another day than the loaded one: loaded on the 10th
  // and now the 12th is a change, the same day is not. A record loaded without a date counts as
  // changed once it has one, and a blank date does not count.
  const bool mudou = !data.IsNull() && (!data_carregada_ || data.AsDate().Days() != data_carregada_->Days());
  // Asked before the save, so that the sheet and its requisition are written together or not at all.
  const bool requisicao = (!lab.empty() || !rx.empty()) && mudou &&
                          MostraPergunta("Deseja atualizar a data da requisição original também?", 3, 3, false) == 6;
  if (!requisicao) return Grava({&r, &cdsProSADT});

  Tdm& d = dm();
  const std::vector<TClientDataSet*> sets = {&r, &cdsProSADT};
  std::vector<data::TDataPacket> guardados;
  // Copies of both packets are taken before the save, so that a later failure, in the requisition
  // update or the commit, can put the rows and their pending changes back.
  for (TClientDataSet* ds : sets) guardados.push_back(ds->Data());
  auto restaura = [&] {
    for (size_t i = 0; i < sets.size(); ++i) sets[i]->SetData(guardados[i]);
    EditaDataSet(r);
  };
  data::TTransactionScope transacao(d.Conexao);
  try {
    // The sheet is written inside the transaction opened above and is not final until the Commit
    // below.
    if (d.GravaDadosNaTransacao(sets) != 0) {
      transacao.Rollback();
      EditaDataSet(r);
      return false;
    }
    const std::vector<data::TParam> params = {
        {"DATA", Variant(data.AsDate())},
        {"CD_UNIDADE", r.FieldByName("CD_UNIDADE").Value()},
        {"NUMERO", Variant(static_cast<int64_t>(std::stoll(lab.empty() ? rx : lab)))}};
    if (lab.empty())
      d.Conexao.ExecuteDirect(
          "UPDATE RX_REQUISICAO SET DT_REQ = :DATA WHERE CD_UNIDADE = :CD_UNIDADE AND RX_REQ_NUMERO = :NUMERO", params);
    else
      d.Conexao.ExecuteDirect(
          "UPDATE EX_REQUISICAO SET DT_REQUER = :DATA WHERE CD_UNIDADE = :CD_UNIDADE AND NR_REQUI = :NUMERO", params);
    transacao.Commit();
  } catch (const std::exception& e) {
    // The database is rolled back first, then the datasets regain their saved packets and the
    // record its edit mode, so the user can try again once the error has been shown. A failed
    // Commit takes this path too.
    transacao.Rollback();
    restaura();
    TrataErroAtualizacao(e.what(), d.Mensagens);
    return false;
  }
  return true;
}

}  // namespace orv

/*
 * Runs the launch of one psychosocial attendance sheet, from loading it to checking and saving it.
 * The sheet lives in a dataset shared through dmOvlu and its procedure rows in the form's own
 * cdsProFic, so edits, lookups and rules all act on these two. Showing the form opens both,
 * attaches the field rules and puts the sheet in edit; the FLG_RAAS of the rows then decides
 * whether the RAAS panel appears. Saving posts the pending row, completes and checks the sheet,
 * posts the rows again and sends both datasets to the database together. The constructor must have
 * built the controls and the unit must be current in cdsUA before the form is shown.
 */
#include "outpatient/f_lancar_raas.h"

#include "billing/u_change_orvalune.h"
#include "billing/u_dm_ovlu.h"
#include "model/u_classe_base.h"
#include "model/u_classe_especialidades.h"
#include "model/u_classe_fichaatendimento.h"
#include "model/u_classe_procedficha.h"
#include "outpatient/u_lancamento_comum.h"
#include "platform/base/text.h"
#include "platform/data/errors.h"
#include "platform/data/field_values.h"
#include "platform/web/data_field.h"
#include "platform/web/session.h"
#include "shell/f_pesquisa_simples.h"
#include "shell/u_change_principal.h"
#include "shell/u_configura_form.h"
#include "shell/u_dm_principal.h"
#include "shell/u_funcoes.h"
#include "shell/u_funcoes_dataset.h"
#include "shell/u_mensagens.h"
#include "shell/u_pesquisa.h"
#include "tables/f_especialidades.h"

namespace orv {

namespace {

using data::TClientDataSet;
using data::TField;
using data::Variant;

// Which lookup the button beside a field opens; Pesquisa switches on it, and kNenhumaRaas means
// the field gets no button.
enum BuscaLancarRaas {
  kNenhumaRaas,
  kProfissionalRaas,
  kEspecialidadeRaas,
  kProcedimentoRaas,
  kCIDRaas,
  kServClassRaas,
  kOrigem,
  kDestino
};

// One edit of the form. An empty rotulo puts the edit on the row of the field before it, so a code
// and its description sit side by side.
struct CampoRaas {
  bool procedimento;  // a field of the procedure row, else of the sheet
  const char* campo;
  const char* rotulo;
  bool leitura = false;
  BuscaLancarRaas busca = kNenhumaRaas;
};

// The order here is the order on screen. CD_MEDICO has a label and opens a row, then MEDICO, with
// none, joins it as the read-only name.
const CampoRaas kCampos[] = {
    {false, "NFICHA", "Ficha:", true},
    {false, "DATA", "Data"},
    {false, "PACIENTE", "Paciente", true},
    {false, "DATANASCIMENTO", "", true},
    {false, "CD_MEDICO", "Profissional", false, kProfissionalRaas},
    {false, "MEDICO", "", true},
    {false, "CD_ESPEC", "Especialidade", false, kEspecialidadeRaas},
    {false, "CD_CBO", "CBO", true},
    {true, "CD_PROCED", "Procedimento", false, kProcedimentoRaas},
    {true, "PROCED", "", true},
    {true, "CD_CID", "CID - Hipótese Diagnóstica", false, kCIDRaas},
    {true, "DESCRICAO", "", true},
    {true, "CD_SERVICO", "Serviço / Classificação", false, kServClassRaas},
    {true, "CD_CLASS", ""},
    {true, "DE_CLASS", "", true},
};

// These go in the panel that hides when no row is psychosocial. The constructor looks for
// CD_ORIGEM_RAAS and CD_DESTINO_RAAS by name to add their description edits, so a renamed entry
// would leave those pointers unset.
const CampoRaas kCamposRaas[] = {
    {false, "DT_ADMISSAO_RAAS", "Admissão"},
    {false, "CD_ORIGEM_RAAS", "Origem", false, kOrigem},
    {false, "CD_DESTINO_RAAS", "Destino", false, kDestino},
    {false, "DT_CONCLUSAO_RAAS", "Conclusão"},
    {false, "CD_AUTORIZACAO", "Autorização"},
};

// Joins each pair as code;description for the list dialog, for example "01;DEMANDA ESPONTANEA".
std::vector<std::string> Linhas(const std::vector<std::pair<std::string, std::string>>& codigos) {
  std::vector<std::string> l;
  for (const auto& [c, d] : codigos) l.push_back(c + ";" + d);
  return l;
}

// Returns a pointer into the table passed in, or null when the code is not there. The tables are
// function statics, so the pointer stays good; do not pass a temporary list.
const std::string* Descricao(const std::vector<std::pair<std::string, std::string>>& codigos, const std::string& c) {
  for (const auto& [codigo, descricao] : codigos)
    if (codigo == c) return &descricao;
  return nullptr;
}

// The sheet belongs to the data module, not to this form: it outlasts a showing, which is why
// UniFormClose has to take the form's handlers off it.
TClientDataSet& FichaRaas() { return dmOvlu().cdsPos; }

// Whether any procedure row of the sheet is psychosocial, the one being edited included.
bool HaProcedimentoRaas(TClientDataSet& ds) {
  // A closed dataset counts as having none, so the panel rule can run before the rows are loaded.
  if (!ds.Active()) return false;
  if (Editando(ds) && TextoLinha(ds, "FLG_RAAS") == "S") return true;
  bool ha = false;
  for (int r = 1; r <= ds.RecordCount() && !ha; ++r)
    ds.PeekRecord(r, [&] { ha = Trim(ds.FieldByName("FLG_RAAS").AsString()) == "S"; });
  return ha;
}

}  // namespace

const std::vector<std::pair<std::string, std::string>>& OrigensRaas() {
  static const std::vector<std::pair<std::string, std::string>> k = {
      {"01", "DEMANDA ESPONTANEA"}, {"02", "ATENCAO BASICA"}, {"03", "SERVICO DE URGENCIA"},
      {"04", "OUTRO CAPS"},         {"05", "HOSPITAL DIA"},   {"06", "HOSPITAL PSIQUIATRICO"}};
  return k;
}

const std::vector<std::pair<std::string, std::string>>& DestinosRaas() {
  static const std::vector<std::pair<std::string, std::string>> k = {{"00", "PERMANENCIA"},
                                                                     {"01", "CONTINUIDADE EM OUTR CAPS"},
                                                                     {"02", "CONTINUIDADE NA ATENCAO BASICA"},
                                                                     {"03", "ALTA"},
                                                                     {"04", "OBITO"}};
  return k;
}

TfrmAmb_Lancar_RAAS& frmAmb_Lancar_RAAS() { return web::Session::Current().Single<TfrmAmb_Lancar_RAAS>(); }

// Builds the controls from the two field tables and wires the events that last as long as the
// form. Handlers on single fields are not set here but in UniFormShow, once the datasets are open.
TfrmAmb_Lancar_RAAS::TfrmAmb_Lancar_RAAS() : web::Form("frmAmb_Lancar_RAAS") {
  dmOvlu();
  SetCaption(".: Produção Psicossocial");
  auto* pn = Add<web::Panel>("pnCampos", web::Panel::Direction::kColumn);
  // Adds one field: an edit bound to the sheet or to the procedure row, with its optional lookup
  // button. linha is passed by reference so that the next unlabelled field can join the same row;
  // resetting it to null forces a new row in the next panel.
  auto monta = [this](web::Panel* pai, const CampoRaas& c, web::Panel*& linha) {
    if (*c.rotulo || !linha) linha = pai->Add<web::Panel>(std::string("pn") + c.campo, web::Panel::Direction::kRow);
    TClientDataSet& ds = c.procedimento ? cdsProFic : FichaRaas();
    auto* e = linha->Add<web::DBEdit>(std::string("dbe") + c.campo);
    if (*c.rotulo) e->SetFieldLabel(c.rotulo);
    e->SetField(web::DataField(ds, c.campo));
    if (c.leitura) e->SetReadOnly(true);
    if (c.busca != kNenhumaRaas)
      linha->Add<web::Button>(std::string("btnBusca_") + c.campo, "...")->OnClick = [this, &ds, c] {
        if (TField* f = ds.FindField(c.campo)) FocaCampo(*f);
        Pesquisa(c.busca);
      };
    return e;
  };
  web::Panel* linha = nullptr;
  for (const CampoRaas& c : kCampos) {
    web::DBEdit* e = monta(pn, c, linha);
    // Leaving the professional runs the shared rule over the sheet and generico_, the flag that
    // makes Salva refuse while it is "S".
    if (std::string(c.campo) == "CD_MEDICO")
      e->OnExit = [this] { EspecialidadeDoProfissional(FichaRaas(), generico_); };
    if (std::string(c.campo) == "CD_ESPEC") cbEspecialidade = linha->Add<web::ComboBox>("cbEspecialidade");
  }
  pnRAAS = Add<web::Panel>("pnRAAS", web::Panel::Direction::kColumn);
  linha = nullptr;
  for (const CampoRaas& c : kCamposRaas) {
    monta(pnRAAS, c, linha);
    const std::string campo = c.campo;
    if (campo == "CD_ORIGEM_RAAS") {
      edOrigemDescricao = linha->Add<web::Edit>("edOrigemDescricao");
      edOrigemDescricao->SetReadOnly(true);
      auto* l = pnRAAS->Add<web::Panel>("pnFLG_LOCAL_RAAS", web::Panel::Direction::kRow);
      cbLocal = l->Add<web::ComboBox>("cbLocal");
      cbLocal->SetFieldLabel("Local");
      // The combo shows the names and the sheet keeps the codes: "CAPS" is stored as C and
      // "Território" as T.
      LigaComboCodigo(cbLocal, {"CAPS", "Território"}, {"C", "T"}, FichaRaas(), "FLG_LOCAL_RAAS", ligacoes_);
    }
    if (campo == "CD_DESTINO_RAAS") {
      edDestinoDescricao = linha->Add<web::Edit>("edDestinoDescricao");
      edDestinoDescricao->SetReadOnly(true);
    }
  }
  // Bindings up to this count are made once with the form; those after it belong to one showing
  // and are dropped at the next.
  ligacoes_fixas_ = ligacoes_.size();
  auto* rodape = Add<web::Panel>("pnBotoes", web::Panel::Direction::kRow);
  btnSalvar = rodape->Add<web::Button>("btnSalvar", "Salvar");
  btnSalvar->SetWaitText("Aguarde...");
  btnCancelar = rodape->Add<web::Button>("btnCancelar", "Cancelar");
  btnSalvar->OnClick = [this] { btnSalvarClick(); };
  btnCancelar->OnClick = [this] {
    SetModalResult(web::mrCancel);
    Close();
  };

  // A new row takes its unit and number from the sheet, which ties it to that sheet, so the sheet
  // must be open before a row is appended.
  cdsProFic.OnNewRecord = [this](TClientDataSet& d) {
    d.FieldByName("CODIGO").SetAsInteger(0);
    d.FieldByName("CD_UNIDADE").SetValue(FichaRaas().FieldByName("CD_UNIDADE").Value());
    d.FieldByName("NFICHA").SetValue(FichaRaas().FieldByName("NFICHA").Value());
    d.FieldByName("VALOR").SetAsInteger(0);
  };
  // The check runs on each post, whether the user leaves a row or Salva posts it; an abort there
  // keeps the row from being posted.
  cdsProFic.BeforePost = [this](TClientDataSet& d) { VerificaLinha(d); };
  // Posting or deleting a row can change whether the sheet has a psychosocial procedure, so the
  // panel is worked out again after both.
  cdsProFic.AfterPost = [this](TClientDataSet&) { AtualizaPainel(); };
  cdsProFic.AfterDelete = [this](TClientDataSet&) { AtualizaPainel(); };
  OnShow = [this] { UniFormShow(); };
  OnClose = [this](web::CloseAction&) { UniFormClose(); };
}

// The bindings go while the combos they are tied to still exist; the controls are destroyed later,
// with the base form.
TfrmAmb_Lancar_RAAS::~TfrmAmb_Lancar_RAAS() { ligacoes_.clear(); }

// Loads the sheet numbered Ficha of the working unit and leaves it in edit. The order matters:
// open the dataset, attach its field rules, enter edit, then run the rules once by hand for the
// values already stored.
void TfrmAmb_Lancar_RAAS::UniFormShow() {
  ConfiguraFormulario(this);
  // The form object is reused within the session, so a button disabled by a closed period in an
  // earlier showing has to be enabled again.
  btnSalvar->SetEnabled(true);
  ShowMask("Aguarde...");
  Tdm& d = dm();
  TClientDataSet& ficha = FichaRaas();
  try {
    // The speciality list is read again at each showing and its combo bound anew. Without this
    // erase the old bindings would pile up beside the new one.
    ligacoes_.erase(ligacoes_.begin() + ligacoes_fixas_, ligacoes_.end());
    // Forgetting the last state makes AtualizaPainel treat a psychosocial sheet as newly shown, so
    // that its missing admission and place are filled in.
    painel_ = false;
    d.AbreConsulta(cdsLisEsp, TEspecialidades::Classe().Get_SQL(kSGBD, 0));
    std::vector<std::string> codigos, nomes;
    for (cdsLisEsp.First(); !cdsLisEsp.Eof(); cdsLisEsp.Next()) {
      codigos.push_back(Trim(cdsLisEsp.FieldByName("CD_ESPEC").AsString()));
      nomes.push_back(cdsLisEsp.FieldByName("ESPECIFICACAO").AsString());
    }
    LigaComboCodigo(cbEspecialidade, nomes, codigos, ficha, "CD_ESPEC", ligacoes_);
    const int unidade = d.cdsUA.FieldByName("CD_UNIDADE").AsInteger();
    const std::vector<data::TParam> chave = {{"CD_UNIDADE", Variant(unidade)}, {"NFICHA", Variant(Ficha)}};
    d.AbreConsulta(ficha, TFichaatendimento::Classe().Get_SQL(kSGBD, 2), chave);
    generico_ = TextoLinha(ficha, "FLG_GENERICO");
    // A sheet dated in a closed period still opens for reading; only the save button is turned
    // off. The check is skipped when that option is off, the sheet was not found or it has no
    // date.
    if (dmOvlu().vBloquearCompFechada && !ficha.IsEmpty() && !ficha.FieldByName("DATA").IsNull()) {
      const Date dia = ficha.FieldByName("DATA").AsDate();
      if (d.Verifica_Competencia_Fechada(
              TextoLinha(ficha, "CD_UNIDADE"),
              ComZeros(dia.Month(), 2) + "/" + ComZeros(dia.Day(), 2) + "/" + std::to_string(dia.Year()))) {
        MostraMensagem(
            "A competência a qual a data deste lançamento pertence já foi fechada anteriormente.\rEsse "
            "atendimento não poderá ser alterado!",
            2);
        btnSalvar->SetEnabled(false);
      }
    }
    d.AbreConsulta(cdsProFic, TProcedficha::Classe().Get_SQL(kSGBD, 2), chave);
    cdsProFic.ProviderName = "dmOvlu.dspProFic";
    TProcedficha::Classe().SetFieldsProperties(cdsProFic);
    using O = TChange_Orvalune;
    // These are set after the rows are opened because FieldByName needs the fields to exist, and
    // again at each showing since UniFormClose closes the dataset.
    cdsProFic.FieldByName("CD_PROCED").OnChange = O::CD_PROCED_RAAS_OnChange;
    cdsProFic.FieldByName("CD_CID").OnSetText = TChange_principal::CorrigeCID;
    cdsProFic.FieldByName("CD_CID").OnChange = O::CD_CID_OnChange;
    cdsProFic.FieldByName("CD_SERVICO").OnChange = O::CD_SERV_CLASS_OnChange;
    cdsProFic.FieldByName("CD_CLASS").OnChange = O::CD_SERV_CLASS_OnChange;
    // A chosen procedure that changes the row's flag shows or hides the panel at once, before the
    // row is posted.
    cdsProFic.FieldByName("FLG_RAAS").OnChange = [this](TField&) { AtualizaPainel(); };
    ficha.FieldByName("CD_ORIGEM_RAAS").OnChange = [this](TField& f) { OrigemMudou(f); };
    ficha.FieldByName("CD_DESTINO_RAAS").OnChange = [this](TField& f) { DestinoMudou(f); };
    // The sheet must be in edit before the rules below run, since both the origin rule and the
    // panel may write to it.
    ficha.Edit();
    // Typing into an empty list starts its row.
    if (cdsProFic.IsEmpty()) cdsProFic.Append();
    // Opening a dataset does not count as a change, so the stored origin needs this call to get
    // its description.
    OrigemMudou(ficha.FieldByName("CD_ORIGEM_RAAS"));
    edDestinoDescricao->SetText("");
    AtualizaPainel();
  } catch (const std::exception&) {
    // The mask has to come down before the message, or the user would be left behind it; the error
    // then goes on to the caller.
    HideMask();
    MostraMensagem("Impossível alterar registro!", 0);
    throw;
  }
  HideMask();
}

// Detaches this form from the shared sheet, whose handlers hold its address, and closes both
// datasets. FindField gives null for a missing field, so the method can run again on datasets
// already closed, as happens when Close follows a save.
void TfrmAmb_Lancar_RAAS::UniFormClose() {
  TClientDataSet& ficha = FichaRaas();
  if (TField* f = ficha.FindField("CD_ORIGEM_RAAS")) f->OnChange = nullptr;
  if (TField* f = ficha.FindField("CD_DESTINO_RAAS")) f->OnChange = nullptr;
  ficha.Close();
  cdsProFic.Close();
}

// Typing 3 stores "03"; that assignment fires the change rule again, and the second pass finds
// SERVICO DE URGENCIA. Hence the return after the assignment. A 7 is not padded and shows as
// invalid, while an empty code clears the description.
void TfrmAmb_Lancar_RAAS::OrigemMudou(TField& Sender) {
  const std::string t = Trim(Sender.AsString());
  if (t.size() == 1 && t[0] >= '1' && t[0] <= '6') {
    Sender.SetAsString("0" + t);
    return;
  }
  const std::string* d = Descricao(OrigensRaas(), t);
  edOrigemDescricao->SetText(d ? *d : t.empty() ? "" : "INVÁLIDO!");
}

void TfrmAmb_Lancar_RAAS::DestinoMudou(TField& Sender) {
  const std::string t = Trim(Sender.AsString());
  // The range starts at 0 here because "00" is a destination, while origins start at "01". The
  // padded code comes back through this rule, as in the origin.
  if (t.size() == 1 && t[0] >= '0' && t[0] <= '4') {
    Sender.SetAsString("0" + t);
    return;
  }
  const std::string* d = Descricao(DestinosRaas(), t);
  edDestinoDescricao->SetText(d ? *d : t.empty() ? "" : "INVÁLIDO!");
}

// Shows the panel while some row is psychosocial and fills in the sheet only at the moment the
// panel goes from hidden to shown. Later calls stop at the early return, so a date or place the
// user has since cleared is not put back.
void TfrmAmb_Lancar_RAAS::AtualizaPainel() {
  TClientDataSet& ficha = FichaRaas();
  const bool raas = HaProcedimentoRaas(cdsProFic);
  const bool mostrava = painel_;
  painel_ = raas;
  pnRAAS->SetVisible(raas);
  if (!raas || mostrava || !ficha.Active() || ficha.IsEmpty()) return;
  EditaDataSet(ficha);
  if (ficha.FieldByName("DT_ADMISSAO_RAAS").IsNull()) {
    // The patient's latest admission over all his sheets; a first admission takes the sheet's date.
    TClientDataSet ultima("cdsUltimaAdmissao");
    dm().AbreConsulta(ultima, "SELECT MAX(DT_ADMISSAO_RAAS) AS DT FROM FICHAATENDIMENTO WHERE NMATRICULA = :NMATRICULA",
                      {{"NMATRICULA", ficha.FieldByName("NMATRICULA").Value()}});
    const TField& dt = ultima.FieldByName("DT");
    // With no earlier admission MAX gives one row holding null, and the sheet's own date is taken.
    ficha.FieldByName("DT_ADMISSAO_RAAS").SetValue(dt.IsNull() ? ficha.FieldByName("DATA").Value() : dt.Value());
  }
  if (TextoLinha(ficha, "FLG_LOCAL_RAAS").empty()) ficha.FieldByName("FLG_LOCAL_RAAS").SetAsString("C");
}

// Opens the lookup for one field, called by the button after it has focused that field. Sheet
// lookups write to the sheet and row lookups to the current procedure row; CBO and speciality come
// from the sheet in both.
void TfrmAmb_Lancar_RAAS::Pesquisa(int busca) {
  TClientDataSet& ficha = FichaRaas();
  if (!ficha.Active() || ficha.IsEmpty()) return;
  switch (busca) {
    case kProfissionalRaas: PesquisaProfissionalLinha(ficha, nullptr); break;
    case kEspecialidadeRaas:
      PesquisaCampo("Especialidade", "ESPECIALIDADES", "CD_ESPEC", "ESPECIFICACAO", ficha.FieldByName("CD_ESPEC"),
                    ClasseFormulario<TfrmEspecialidades>("TfrmEspecialidades", "F_Especialidades"));
      break;
    case kProcedimentoRaas: PesquisaProcedimentoLinha(cdsProFic, TextoLinha(ficha, "CD_CBO"), true, false); break;
    case kCIDRaas: PesquisaCidLinha(cdsProFic); break;
    case kServClassRaas: PesquisaServicoClassificacaoLinha(cdsProFic, TextoLinha(ficha, "CD_ESPEC")); break;
    case kOrigem:
      PesquisaLista(".: Pesquisa Origem do Paciente", Linhas(OrigensRaas()), ficha.FieldByName("CD_ORIGEM_RAAS"));
      break;
    case kDestino:
      PesquisaLista(".: Pesquisa Destino do Paciente", Linhas(DestinosRaas()), ficha.FieldByName("CD_DESTINO_RAAS"));
      break;
    default: break;
  }
}

// Validates a procedure row against the sheet: CBO, age, sex, professional and patient come from
// the sheet, the procedure, CID and service from the row. A refusal raises a silent abort, which
// Salva catches as EAbort. As the sheet's data take part, a row that passed once may fail after
// the sheet changes.
void TfrmAmb_Lancar_RAAS::VerificaLinha(TClientDataSet& ds) {
  TdmOvlu& o = dmOvlu();
  const TClientDataSet& ficha = FichaRaas();
  if (!o.Validar_Procedimento(TextoLinha(ficha, "CD_CBO"), TextoLinha(ds, "CD_PROCED"), TextoLinha(ficha, "IDADE"),
                              TextoLinha(ficha, "SEXO"), TextoLinha(ficha, "CNS_MEDICO"), TextoLinha(ds, "CD_CID"),
                              TextoLinha(ficha, "CD_CARATER_ATEND"), TextoLinha(ficha, "NMATRICULA")))
    data::Abort();
  if (!o.Validar_Proc_Serv_Class(TextoLinha(ds, "CD_PROCED"), TextoLinha(ds, "CD_SERVICO"), TextoLinha(ds, "CD_CLASS")))
    data::Abort();
}

void TfrmAmb_Lancar_RAAS::Foca(TClientDataSet& ds, const std::string& campo) {
  if (TField* f = ds.FindField(campo)) FocaCampo(*f);
}

void TfrmAmb_Lancar_RAAS::btnSalvarClick() {
  // Any refusal leaves the form open with its data; the datasets are closed only after a
  // successful save.
  if (!FichaRaas().Active() || FichaRaas().IsEmpty() || !Salva()) return;
  UniFormClose();
  SetModalResult(web::mrOk);
  Close();
}

// Returns true only when both datasets have been written. The checks run in a fixed order and stop
// at the first failure, showing its message and focusing the field.
bool TfrmAmb_Lancar_RAAS::Salva() {
  TClientDataSet& ficha = FichaRaas();
  auto recusa = [&](const std::string& mensagem, TClientDataSet& ds, const std::string& campo) {
    MostraMensagem(mensagem, 0);
    Foca(ds, campo);
    return false;
  };
  if (const std::string falta = SemTipoFicha(ficha); !falta.empty()) {
    MostraMensagem(falta, 0);
    return false;
  }
  if (TextoLinha(ficha, "CD_MEDICO").empty())
    return recusa("Informe o profissional que realizou o atendimento!", ficha, "CD_MEDICO");
  if (generico_ == "S") return recusa("O profissional não pode ser um genérico! Verifique.", ficha, "CD_MEDICO");
  EditaDataSet(ficha);
  // The pending row is posted before the rows are counted, so a procedure just typed is checked
  // and included. An abort from VerificaLinha ends the save here.
  if (Editando(cdsProFic)) {
    // A row started and left blank is no procedure.
    if (TextoLinha(cdsProFic, "CD_PROCED").empty()) {
      cdsProFic.Cancel();
    } else {
      try {
        cdsProFic.Post();
      } catch (const data::EAbort&) {
        return false;
      }
    }
  }
  if (cdsProFic.IsEmpty()) {
    // A fresh row is opened so the user has somewhere to type. A new sheet saved untouched takes
    // this path: the blank row from UniFormShow is cancelled, the list is empty, and another is
    // started.
    if (cdsProFic.Active()) cdsProFic.Append();
    return recusa("É obrigatório o lançamento de pelo menos 1 PROCEDIMENTO!", cdsProFic, "CD_PROCED");
  }
  int idade = 0;
  try {
    // The age is taken at the date of the sheet, not today. Dates that cannot be read give 0
    // instead of stopping the save.
    idade = IdadeAnos(data::FieldDateBR(ficha, "DATA"), data::FieldDateBR(ficha, "DATANASCIMENTO"));
  } catch (const std::exception&) {
    idade = 0;
  }
  ficha.FieldByName("IDADE").SetAsInteger(idade);
  ficha.FieldByName("POSCONSULTA").SetAsString("S");
  // A code outside the tables would reach the RAAS file as it is.
  const std::string origem = TextoLinha(ficha, "CD_ORIGEM_RAAS"), destino = TextoLinha(ficha, "CD_DESTINO_RAAS");
  // An empty origin passes here and is refused further down only if a procedure is psychosocial;
  // "07" is refused for any sheet.
  if (!origem.empty() && !Descricao(OrigensRaas(), origem))
    return recusa("A origem do paciente informada é inválida!", ficha, "CD_ORIGEM_RAAS");
  if (!destino.empty() && !Descricao(DestinosRaas(), destino))
    return recusa("O destino do paciente informado é inválido!", ficha, "CD_DESTINO_RAAS");
  // Any psychosocial procedure of the sheet asks for its RAAS data, wherever it stands.
  if (HaProcedimentoRaas(cdsProFic)) {
    // The sheet is marked S only after admission, origin and place are all present; until then it
    // stays N, so a refusal cannot leave it marked as complete.
    ficha.FieldByName("FLG_RAAS").SetAsString("N");
    if (ficha.FieldByName("DT_ADMISSAO_RAAS").IsNull())
      return recusa("A data de admissão do paciente é obrigatória para este procedimento!", ficha, "DT_ADMISSAO_RAAS");
    if (origem.empty())
      return recusa("A origem do paciente é obrigatória para este procedimento!", ficha, "CD_ORIGEM_RAAS");
    if (TextoLinha(ficha, "FLG_LOCAL_RAAS").empty())
      return recusa("O local do atendimento é obrigatório para este procedimento!", ficha, "FLG_LOCAL_RAAS");
    ficha.FieldByName("FLG_RAAS").SetAsString("S");
  }
  try {
    ficha.Post();
    // Each row is posted again so that VerificaLinha judges it against the sheet as it will be
    // saved, with the age worked out above. Rows posted earlier were checked against the previous
    // values.
    for (cdsProFic.First(); !cdsProFic.Eof(); cdsProFic.Next()) {
      cdsProFic.Edit();
      cdsProFic.Post();
    }
  } catch (const data::EAbort&) {
    // The sheet was already posted when a row failed, so it goes back into edit for the user to
    // correct.
    EditaDataSet(ficha);
    return false;
  }
  // Both datasets go in one call, and 0 is its success result.
  if (dm().GravaDados({&ficha, &cdsProFic}) == 0) return true;
  // The save gave the datasets their changes back: the user corrects and saves again.
  EditaDataSet(ficha);
  return false;
}

}  // namespace orv

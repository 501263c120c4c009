// The realised procedures' tab of the AIH entry form: the entry fields, their SIGTAP checks, the surgical
// team's rows and the valuation of each row.
#include <algorithm>
#include <optional>
#include <unordered_map>

#include "billing/u_dm_ovlu.h"
#include "hospital/f_equipe_aih.h"
#include "hospital/f_lancar_fatura_aih.h"
#include "hospital/f_registro_nascimento.h"
#include "hospital/u_regras_aih.h"
#include "hospital/u_valoracao_aih.h"
#include "model/u_classe_Procedimento.h"
#include "model/u_classe_cadmedico.h"
#include "platform/base/text.h"
#include "platform/data/errors.h"
#include "platform/data/field_values.h"
#include "platform/data/query_key.h"
#include "platform/data/transaction_scope.h"
#include "shell/u_dm_principal.h"
#include "shell/u_funcoes.h"
#include "shell/u_funcoes_dataset.h"
#include "shell/u_lista_resumo.h"
#include "shell/u_mensagens.h"
#include "shell/u_pesquisa.h"
#include "tables/f_pesq_espec_prof.h"
#include "tables/f_pesq_procedimento_geral.h"
#include "tables/f_pesq_profissional.h"
#include "tables/f_pesquisa_servico_classificacao.h"

namespace orv {

namespace {

using data::TClientDataSet;
using data::Variant;

// VerificaNascimentos searches this text as a whole for the code, so the hyphens matter: without
// them the end of one code and the start of the next could together read as a third code.
constexpr const char* kNascimentos =
    "35001011-35006013-35007010-35025018-35080019-35009012-35026014-35028017-35082011-35084014-35085010-0310010039-"
    "0310010047-0411010026-0411010034-0411010042";


void Informa(const std::string& texto) { MostraMensagem(texto, 2); }

// An empty code answers false without asking dmOvlu, so a rule tied to a check number does not
// apply while no procedure is loaded.
bool Check(const std::string& procedimento, int check) {
  return !procedimento.empty() && dmOvlu().Validar_Procedimento_Check(procedimento, check);
}

// Counts digits and nothing more; the check digits are not verified. "123.456.789-01" gives 11
// digits and passes, while a seven-digit number does not.
bool EhCPF(const std::string& documento) {
  const size_t n = SomenteNumeros(Trim(documento)).size();
  return n == 10 || n == 11;
}

// A blank masked competence comes back as its bare separator.

// A quantity typed: a whole number above 0, else 1.
int Quantidade(const std::string& texto) {
  const std::optional<int> q = TryStrToInt(Trim(texto));
  return q && *q > 0 ? *q : 1;
}

// The unified table's values of a procedure code and its identifier.
struct Tabelado {
  // Null when the lookup returned no row. LancaEquipe relies on this to skip a paediatric
  // procedure that the table lacks.
  Variant id;
  aih::ValoresTabela valores;
};

// The lookup of a procedure by code (TProcedimento index 10: with its unified table's row).
std::vector<data::TParam> PorCodigo(const std::string& codigo) { return {{"CD_PROCED", Variant(codigo)}}; }

// A value column that is absent or null counts as zero, so a procedure without a price still
// yields a row. Points are cut, not rounded: 12.9 becomes 12. ID_PROCED is read with FieldByName,
// so a query passed here has to return that column.
Tabelado LeValores(const TClientDataSet& q) {
  Tabelado t{Variant::Null(), {}};
  if (q.IsEmpty()) return t;
  auto dec = [&](const char* campo) {
    const data::TField* f = q.FindField(campo);
    return !f || f->IsNull() ? Decimal() : f->AsDecimal();
  };
  t.id = q.FieldByName("ID_PROCED").Value();
  const data::TField* p = q.FindField("PTOS_ATO");
  t.valores.Pontos = !p || p->IsNull() ? 0 : static_cast<int>(p->AsDecimal().Truncated());
  t.valores.Sh = dec("VLR_SH");
  t.valores.Sp = dec("VLR_SP");
  return t;
}

// Writes into the current row of `rea`, which must already be in append or edit mode. The amounts
// are brought to four decimal places here, so the valuation functions need not care about the
// scale of the fields.
void EscreveValores(TClientDataSet& rea, const aih::ValorLinha& v) {
  rea.FieldByName("PTOS_SP").SetAsInteger(v.Pontos);
  const std::pair<const char*, const Decimal*> valores[] = {
      {"VAL_SH_DIRETO_PROPRIO", &v.ShDiretoProprio},   {"VAL_SH_DIRETO_TERCEIRO", &v.ShDiretoTerceiro},
      {"VAL_SP_DIRETO_PROPRIO", &v.SpDiretoProprio},   {"VAL_SP_DIRETO_TERCEIRO", &v.SpDiretoTerceiro},
      {"VAL_SP_RATEADO_PROPRIO", &v.SpRateadoProprio}, {"VAL_SP_RATEADO_TERCEIRO", &v.SpRateadoTerceiro}};
  for (const auto& [campo, valor] : valores) rea.FieldByName(campo).SetAsDecimal(valor->Rescale(4));
}

// Sets a dataset's Tag for silent deletes and gives the previous one back.
struct SemPerguntar {
  TClientDataSet& ds;
  int antes;
  explicit SemPerguntar(TClientDataSet& d) : ds(d), antes(d.Tag) { ds.Tag = TdmOvlu::kExcluiSemPerguntar; }
  // Restoring in the destructor covers an exception thrown by a delete too; otherwise later
  // deletes by the user would go on without a question.
  ~SemPerguntar() { ds.Tag = antes; }
};

}  // namespace

// Exists while Importa runs. The packet is kept beside the dataset so that Consulta can tell
// whether a repeated read brought the same rows, and the map's entries keep their address when
// others are added, so a returned dataset stays valid while further lookups are made.
struct TfrmLancar_AIH::Lidos {
  struct Lido {
    data::TDataPacket pacote;
    std::unique_ptr<TClientDataSet> dataset;
  };
  std::unordered_map<std::string, Lido> lidos;
};

// Callers must use the returned dataset and not `q`: outside an import the two are the same
// object, but during one `q` stays unfilled and the result lives in lidos_. The query goes to the
// connection in both cases; what the cache saves is building the dataset again. Because the result
// may be `q` itself, the caller has to keep `q` alive as long as it reads the result.
const TClientDataSet& TfrmLancar_AIH::Consulta(TClientDataSet& q, const std::string& sql,
                                               const std::vector<data::TParam>& params) {
  data::TDataPacket pacote = dm().Conexao.Query(sql, params);
  if (!lidos_) {
    q.SetData(std::move(pacote));
    return q;
  }
  // The dataset is made again only when the connection read something else.
  Lidos::Lido& lido = lidos_->lidos[data::QueryKey(sql, params)];
  if (!lido.dataset || !(lido.pacote == pacote)) {
    // The dataset is filled from the packet before the packet is moved into the entry; the other
    // way round it would load from a moved-from object.
    auto novo = std::make_unique<TClientDataSet>();
    novo->SetData(pacote);
    lido = {std::move(pacote), std::move(novo)};
  }
  return *lido.dataset;
}

// Needs the tab's controls to exist already, since the entry fields are dereferenced directly. The
// search buttons are looked up by name instead, and one that is not found is simply left without a
// handler.
void TfrmLancar_AIH::LigaRealizados() {
  edID_PROCED->OnExit = [this] { edID_PROCEDExit(); };
  edCD_MEDICO->OnExit = [this] { ValidaProfissional(*edCD_MEDICO, *edDE_MEDICO, *edDOCUMENTO, *edCD_CBO); };
  btnIncluirRea->OnClick = [this] { btnBusca_IncProcClick(); };
  btnExcluirRea->OnClick = [this] { btnBusca_ExcProcClick(); };
  dbgIntPRea->OnDblClick = [this] { dbgProcedimentosRealizadosDblClick(); };
  if (auto* b = dynamic_cast<web::Button*>(FindComponent("btnPesqProcedRea")))
    b->OnClick = [this] {
      // The search fills the three fields without checking them, so the exit handling is called by
      // hand to apply the same rules as for a typed procedure. It also runs after a cancelled
      // search, on whatever the field held before.
      PesquisaProcedimento(*edID_PROCED, *edCD_PROCED, *edDE_PROCED);
      edID_PROCEDExit();
    };
  if (auto* b = dynamic_cast<web::Button*>(FindComponent("btnPesqServico")))
    b->OnClick = [this] {
      TfrmPesq_Servico_Classificacao& f = frmPesq_Servico_Classificacao();
      f.Servico = Trim(edCD_SERVICO->Text());
      f.Procedimento = Trim(edCD_PROCED->Text());
      if (f.ShowModal() == web::mrOk && f.cdsPesquisa.Active() && !f.cdsPesquisa.IsEmpty()) {
        edCD_SERVICO->SetText(f.cdsPesquisa.FieldByName("CD_SERVICO").AsString());
        edCD_CLASS->SetText(f.cdsPesquisa.FieldByName("CD_CLASS").AsString());
        edCD_MEDICO->SetFocus();
      }
    };
  if (auto* b = dynamic_cast<web::Button*>(FindComponent("btnPesqMedico")))
    b->OnClick = [this] {
      TfrmPesq_Profissional& f = frmPesq_Profissional();
      if (f.ShowModal() == web::mrOk && f.cdsPesquisa.Active() && !f.cdsPesquisa.IsEmpty()) {
        edCD_MEDICO->SetText(f.cdsPesquisa.FieldByName("CD_MEDICO").AsString());
        edDE_MEDICO->SetText(f.cdsPesquisa.FieldByName("NOME").AsString());
      }
      // Runs after a cancelled search as well, which validates the code already in the field.
      // After a choice it adds the document, and where it applies the CBO, which the search result
      // does not fill in here.
      ValidaProfissional(*edCD_MEDICO, *edDE_MEDICO, *edDOCUMENTO, *edCD_CBO);
    };
  if (auto* b = dynamic_cast<web::Button*>(FindComponent("btnPesqCBO")))
    b->OnClick = [this] {
      PesquisaEditFiltro("CBO", "TU_CBO", "CD_CBO", "DE_CBO", "(FLG_ATIVO <> 'F')", *edCD_CBO);
      edCD_CBO->SetFocus();
    };
}

// Drops the day and its slash from the formatted date: 15/03/2024 becomes 03/2024. Without an open
// admission or an admission date the field is emptied.
void TfrmLancar_AIH::CompetenciaDaInternacao() {
  const TClientDataSet& adm = Interna();
  const data::TField* f = adm.Active() && !adm.IsEmpty() ? adm.FindField("DT_INTERNA") : nullptr;
  edCMPT->SetText(f && !f->IsNull() ? f->AsDate().FormatBR().substr(3) : "");
}

// The length of the text decides how it is read: "0310010039" has ten characters and is looked up
// as a code, "1234" must be a whole number and is looked up as an identifier. Empty text passes
// and clears the other two fields. On a refusal the code and description keep their earlier
// contents, so a caller must test the result before reading them.
bool TfrmLancar_AIH::CarregaProcedimento(web::Edit& Identificador, web::Edit& Codigo, web::Edit& Descricao) {
  const std::string texto = Trim(Identificador.Text());
  if (texto.empty()) {
    Codigo.SetText("");
    Descricao.SetText("");
    return true;
  }
  std::vector<data::TParam> params;
  int indice = 3;
  if (texto.size() > 7) {
    params = {{"CD_PROCED", Variant(texto)}};
  } else {
    const std::optional<int> id = TryStrToInt(texto);
    if (!id) {
      Informa("Código do procedimento inválido!");
      Identificador.SetFocus();
      return false;
    }
    // The query index and the parameter name go together: index 2 is bound by ID_PROCED, index 3
    // by CD_PROCED. Changing one requires changing the other.
    indice = 2;
    params = {{"ID_PROCED", Variant(static_cast<int64_t>(*id))}};
  }
  TClientDataSet leitura;
  const TClientDataSet& q = Consulta(leitura, TProcedimento::Classe().Get_SQL(kSGBD, indice), params);
  if (q.IsEmpty()) {
    Informa("Procedimento não encontrado!");
    Identificador.SetFocus();
    return false;
  }
  // Whatever was typed, the field now holds the identifier. edID_PROCEDExit depends on this when
  // it compares the field with the admission's principal procedure, and so does the inclusion,
  // which parses the field as an integer.
  Identificador.SetText(q.FieldByName("ID_PROCED").AsString());
  Codigo.SetText(Trim(q.FieldByName("CD_PROCED").AsString()));
  Descricao.SetText(q.FieldByName("DE_PROCED").AsString());
  return true;
}

// The panel's visibility is more than appearance: ValidaProfissional offers the professional's
// specialties only while it is visible, and btnBusca_IncProcClick then demands a CBO and writes it
// to the row.
void TfrmLancar_AIH::ConfiguraCBO(const std::string& Procedimento) {
  const bool mostra = Check(Trim(Procedimento), 10021);
  pnCBO->SetVisible(mostra);
  pnCBO->SetEnabled(mostra);
}

// A code beginning with 07 shows the panel; 0310010039, for instance, hides it. While it is
// visible, btnBusca_IncProcClick requires the invoice number and copies the panel's fields to the
// row.
void TfrmLancar_AIH::ConfiguraOPM(const std::string& Procedimento) {
  const bool mostra = Trim(Procedimento).starts_with("07");
  pnOPM->SetVisible(mostra);
  pnOPM->SetEnabled(mostra);
}

// The result says whether the code is in the list, whatever the user does in the dialog; with
// AbreTela false it is a plain test. The empty code must be turned away first, because searching
// for an empty string succeeds at position 0 and would count as a match.
bool TfrmLancar_AIH::VerificaNascimentos(const std::string& Procedimento, bool AbreTela) {
  const std::string codigo = Trim(Procedimento);
  if (codigo.empty() || std::string_view(kNascimentos).find(codigo) == std::string_view::npos) return false;
  if (AbreTela) {
    TfrmRN& f = frmRN();
    f.SetDataSource(&Interna());
    f.ShowModal();
  }
  return true;
}

// The search criteria are set before the dialog is shown. Cancelling it, or closing it without a
// row, leaves the three fields untouched.
void TfrmLancar_AIH::PesquisaProcedimento(web::Edit& Identificador, web::Edit& Codigo, web::Edit& Descricao) {
  TfrmPesq_Procedimento_Geral& f = frmPesq_Procedimento_Geral();
  f.vTabela = "UNIFICADA";
  f.vModalidade = "H";
  f.vOPM = data::RowText(Interna(), "CD_PROCED_REA");
  if (f.ShowModal() != web::mrOk || !f.cdsLista.Active() || f.cdsLista.IsEmpty()) return;
  Identificador.SetText(f.cdsLista.FieldByName("ID_PROCED").AsString());
  Codigo.SetText(Trim(f.cdsLista.FieldByName("CD_PROCED").AsString()));
  Descricao.SetText(f.cdsLista.FieldByName("DE_PROCED").AsString());
}

// Forgetting the refused text lets the same procedure be checked afresh when it is typed again. As
// this also drops retirada_, a caller that still has to delete the row taken back must do so
// before calling here.
void TfrmLancar_AIH::LimpaCampos() {
  for (web::Edit* e : {edID_PROCED, edCD_PROCED, edDE_PROCED, edCD_MEDICO, edDE_MEDICO, edDOCUMENTO, edCD_CBO,
                       edQUANTIDADE, edNF_OPM, edSERIE_OPM, edLOTE_OPM, edCNPJ_OPM, edREGISTRO_OPM, edCD_SERVICO,
                       edCD_CLASS})
    e->SetText("");
  proced_recusado_.clear();
  // Cleared fields end a take-back: the row stays as it was, and no later "Incluir" removes it.
  retirada_.reset();
}

// Completes the professional from its code. An empty code clears the name, document and CBO, while
// an unknown one clears the name and document and leaves the CBO. The specialty dialog opens for a
// professional of type "P" when the CBO panel is visible, so the panel should be configured first.
// A non-zero Tag on the CBO field suppresses that dialog; the double click uses this because it
// restores the stored CBO itself.
void TfrmLancar_AIH::ValidaProfissional(web::Edit& Codigo, web::Edit& Nome, web::Edit& Documento, web::Edit& CBO) {
  const std::string codigo = Trim(Codigo.Text());
  if (codigo.empty()) {
    for (web::Edit* e : {&Nome, &CBO, &Documento}) e->SetText("");
    return;
  }
  TClientDataSet leitura;
  const TClientDataSet& q = Consulta(leitura, TCadmedico::Classe().Get_SQL(kSGBD, 2), {{"CD_MEDICO", Variant(codigo)}});
  if (q.IsEmpty()) {
    Informa("Profissional não encontrado!");
    Codigo.SetFocus();
    Nome.SetText("");
    Documento.SetText("");
    return;
  }
  Codigo.SetText(q.FieldByName("CD_MEDICO").AsString());
  Nome.SetText(q.FieldByName("NOME").AsString());
  Documento.SetText(q.FieldByName("CPF").AsString());
  if (Trim(q.FieldByName("FLG_TIPO").AsString()) != "P" || !pnCBO->Visible() || CBO.Tag() != 0) return;
  TfrmPesq_Espec_Prof& f = frmPesq_Espec_Prof();
  f.vProfissional = Trim(q.FieldByName("CD_MEDICO").AsString());
  if (f.ShowModal() == web::mrOk && f.cdsPesquisa.Active() && !f.cdsPesquisa.IsEmpty())
    CBO.SetText(f.cdsPesquisa.FieldByName("CD_CBO").AsString());
}

// Loads the procedure, applies the rules on principal procedure, modality, clinic and permitted
// use, and then either hands over to the team dialog or prepares the entry fields. Besides the
// field's own exit, the search button, the grid's double click and the hospital import call it, so
// a change here reaches those paths too.
void TfrmLancar_AIH::edID_PROCEDExit() {
  TClientDataSet& adm = Interna();
  TClientDataSet& rea = IntPRea();
  const std::string texto = Trim(edID_PROCED->Text());
  if (texto.empty() || !adm.Active() || !rea.Active()) return;
  // Leaving the field again after its message does not repeat it.
  if (texto == proced_recusado_) return;
  // Remembers the field's present text, not `texto`: by now CarregaProcedimento has replaced a
  // typed code with its identifier, and that is what the field will hold when it is left again.
  auto recusa = [&](const std::string& mensagem) {
    Informa(mensagem);
    proced_recusado_ = Trim(edID_PROCED->Text());
    edID_PROCED->SetFocus();
  };
  if (!CarregaProcedimento(*edID_PROCED, *edCD_PROCED, *edDE_PROCED)) {
    // Here the load failed before the field was rewritten, so the typed text is the value to
    // remember.
    proced_recusado_ = texto;
    return;
  }
  proced_recusado_.clear();
  const std::string codigo = Trim(edCD_PROCED->Text()),
                    principal = data::RowText(adm, "CD_PROCED_REA");
  const std::string id_principal = data::RowText(adm, "ID_PROCED_REA");
  // The first row has to be the admission's principal procedure, compared by identifier. The rule
  // is skipped when the admission has no principal identifier or when its principal code is one of
  // the two named here. A single row taken back for editing counts as no row, so its replacement
  // is held to the same rule.
  if (SemRealizados() && !id_principal.empty() && Trim(edID_PROCED->Text()) != id_principal &&
      principal != "0415010012" && principal != "0415030013")
    return recusa("O 1º procedimento lançado deve ser o procedimento Principal da Internação!");
  if (!ValidaModalidade(codigo)) return recusa("Procedimento incompatível com a Modalidade Hospitalar!");
  if (!ValidaClinica(codigo, data::RowText(adm, "CD_CLINICA")))
    return recusa("Procedimento incompatível com a Especialidade Clínica da Internação!");
  if (Check(codigo, 10019)) return recusa("Este procedimento não pode ser lançado como Procedimento Realizado!");
  // Under this check the professional is the unit itself, so its code is filled in;
  // btnBusca_IncProcClick later verifies, under the same check number, that the document belongs
  // to the unit.
  if (Check(codigo, 10034)) {
    edCD_MEDICO->SetText(Trim(dm().cdsUA.FieldByName("CD_UNIDADE").AsString()));
    ValidaProfissional(*edCD_MEDICO, *edDE_MEDICO, *edDOCUMENTO, *edCD_CBO);
    pnCBO->SetVisible(false);
  }
  // A team procedure leaves here: its rows come from the dialog, so the quantity, CBO, birth and
  // OPM steps below do not apply to it.
  if (Check(codigo, 10008) || Check(codigo, 10029)) return LancaEquipe();
  // These procedures are proposed with the days of the stay as quantity, so a stay of 5 days
  // suggests 5. It is only a default: the import and the double click write their own quantity
  // after this handler returns.
  if (codigo.starts_with("08") || codigo.substr(0, 5) == "03020") {
    const data::TField* dias = adm.FindField("DIAS_INTERNADO");
    edQUANTIDADE->SetText(dias ? dias->AsString() : "");
  }
  ConfiguraCBO(codigo);
  VerificaNascimentos(codigo, true);
  ConfiguraOPM(codigo);
}

// An EAbort ends the posting without a message here, while another exception is shown. Both then
// reach the cancel below, so the refused row does not stay open in append mode and block the next
// one.
bool TfrmLancar_AIH::PostaRealizado() {
  TClientDataSet& rea = IntPRea();
  try {
    rea.Post();
    return true;
  } catch (const data::EAbort&) {
  } catch (const std::exception& e) {
    MostraMensagem(e.what(), 0);
  }
  if (Editando(rea)) rea.Cancel();
  return false;
}

// Collects item, procedure and role of the realised rows and lets aih::ItensDaEquipe pick those
// that belong with the current one. The scan moves the cursor, so it runs with the controls
// disabled and returns to the bookmark, leaving the grid where the user had it.
std::vector<int> TfrmLancar_AIH::EquipeAtual() {
  TClientDataSet& rea = IntPRea();
  if (!rea.Active() || rea.IsEmpty()) return {};
  const int atual = rea.FieldByName("ID_ITEM").AsInteger();
  std::vector<aih::LinhaEquipe> linhas;
  const data::TBookmark marca = rea.GetBookmark();
  rea.DisableControls();
  for (rea.First(); !rea.Eof(); rea.Next())
    linhas.push_back({rea.FieldByName("ID_ITEM").AsInteger(), data::RowText(rea, "ID_PROCED"),
                      data::RowText(rea, "CD_EQUIPE")});
  if (rea.BookmarkValid(marca)) rea.GotoBookmark(marca);
  rea.EnableControls();
  return aih::ItensDaEquipe(std::move(linhas), atual);
}

// Finds each row by its item number because positions shift as rows are deleted; an item that is
// no longer there is skipped. The cursor is not put back, so callers must not count on the current
// row afterwards.
void TfrmLancar_AIH::ExcluiEquipe(const std::vector<int>& itens) {
  TClientDataSet& rea = IntPRea();
  SemPerguntar silencio(rea);
  rea.DisableControls();
  for (int item : itens)
    if (rea.Locate("ID_ITEM", Variant(static_cast<int64_t>(item)))) rea.Delete();
  rea.EnableControls();
}

// Runs the team dialog and turns its members into realised rows, one for each role present. For a
// re-edited team, the old rows are deleted before the dialog opens and a snapshot taken first can
// bring them back, so an exit that fails or cancels must restore that snapshot.
void TfrmLancar_AIH::LancaEquipe() {
  TClientDataSet& rea = IntPRea();
  TfrmEquipe& f = frmEquipe();
  const std::string id = Trim(edID_PROCED->Text()), codigo = Trim(edCD_PROCED->Text());
  f.edCMPT->SetText(edCMPT->Text());
  f.cdsAux.Close();
  // A re-edited team's stored rows, given back as they were when the new ones are not all posted. The
  // dialog gets that team's own rows, not every team of the code.
  std::optional<data::TDataPacket> guardada;
  // The Tag is 1 just while the grid's double click on a team row calls the exit handling;
  // equipe_editada_ then holds that team's items.
  if (edID_PROCED->Tag() == 1) {
    guardada = rea.Data();
    f.cdsAux.SetData(*guardada);
    // Steps forward only when a row is kept: Delete already places the cursor on the following
    // row, and a Next after it would skip one.
    for (f.cdsAux.First(); !f.cdsAux.Eof();) {
      const int item = f.cdsAux.FieldByName("ID_ITEM").AsInteger();
      if (std::find(equipe_editada_.begin(), equipe_editada_.end(), item) == equipe_editada_.end())
        f.cdsAux.Delete();
      else
        f.cdsAux.Next();
    }
    ExcluiEquipe(equipe_editada_);
  }
  // Emptied once its rows are in the dialog, so that a later team does not inherit these items.
  equipe_editada_.clear();
  f.cdProced->SetCaption(codigo);
  f.deProced->SetCaption(edDE_PROCED->Text());
  const int resultado = f.ShowModal();
  f.cdsAux.Close();
  // The competence may have been changed in the dialog; it is brought back even when the dialog
  // was cancelled.
  edCMPT->SetText(f.edCMPT->Text());
  if (resultado != web::mrOk) {
    if (guardada) rea.SetData(*guardada);
    // The fields are cleared: a row taken back stays as it was.
    LimpaCampos();
    edID_PROCED->SetFocus();
    return;
  }
  TClientDataSet leitura;
  const Tabelado tabela = LeValores(Consulta(leitura, TProcedimento::Classe().Get_SQL(kSGBD, 10), PorCodigo(codigo)));
  const bool parto = f.Parto;
  // Role -> the dialog's member.
  auto membro = [&f](int papel) -> TfrmEquipe::Membro* {
    for (TfrmEquipe::Membro& m : f.membros)
      if (std::to_string(papel) == m.equipe) return &m;
    return nullptr;
  };
  // A member counts when its line is shown and has a code; a code left behind in a hidden line is
  // ignored.
  auto presente = [](const TfrmEquipe::Membro* m) {
    return m && m->linha->Visible() && !Trim(m->edCodigo->Text()).empty();
  };
  aih::PapeisEquipe papeis;
  // In a birth, roles 4 and 5 are kept out of the apportionment because they are entered further
  // down as separate paediatric procedures with their own values.
  for (int papel = 1; papel <= 6; ++papel)
    if (presente(membro(papel)) && !(parto && (papel == 4 || papel == 5))) papeis.set(papel);
  const auto linhas = aih::RateiaEquipe(tabela.valores, papeis, parto);
  const std::string cmpt = Trim(f.edCMPT->Text());
  std::vector<int> postadas;
  // Appends and posts one member's row and reports whether it was accepted. The item number is
  // read while the new row is still current and recorded once posted, so that a team that fails
  // halfway can be removed by its items.
  auto nova = [&](const Variant& id_proced, const TfrmEquipe::Membro& m, const std::string& papel,
                  const aih::ValorLinha& v) {
    rea.Append();
    rea.FieldByName("ID_PROCED").SetValue(id_proced);
    rea.FieldByName("CD_MEDICO").SetAsString(Trim(m.edCodigo->Text()));
    if (!papel.empty()) rea.FieldByName("CD_EQUIPE").SetAsString(papel);
    rea.FieldByName("QTD_ATO").SetAsInteger(1);
    if (!Trim(m.edCBO->Text()).empty()) rea.FieldByName("CD_CBO").SetAsString(Trim(m.edCBO->Text()));
    EscreveValores(rea, v);
    if (!CompetenciaDigitada(cmpt).empty()) rea.FieldByName("CMPT").SetAsString(cmpt);
    const int item = rea.FieldByName("ID_ITEM").AsInteger();
    if (!PostaRealizado()) return false;
    postadas.push_back(item);
    return true;
  };
  bool inteira = true;
  // Stops at the first refused row; the handling of an incomplete team below then undoes those
  // already posted.
  for (int papel = 1; papel <= 6 && inteira; ++papel)
    if (papeis.test(papel)) inteira = nova(Variant(static_cast<int64_t>(std::stoll(id))), *membro(papel),
                                           std::to_string(papel), linhas[papel]);
  if (parto && inteira) {
    const std::pair<int, const char*> pediatras[] = {{4, "0310010020"}, {5, "0301010145"}};
    // Role 4 is billed as 0310010020 and role 5 as 0301010145, each under its own procedure
    // identifier. These rows are posted without a role, so the double click and "Excluir" treat
    // them as single rows and not as part of the team. A procedure missing from the table is
    // passed over without failing the team.
    for (const auto& [papel, proced] : pediatras) {
      const TfrmEquipe::Membro* m = membro(papel);
      if (!inteira || !presente(m)) continue;
      TClientDataSet valores;
      const Tabelado p = LeValores(Consulta(valores, TProcedimento::Classe().Get_SQL(kSGBD, 10), PorCodigo(proced)));
      if (p.id.IsNull()) continue;
      inteira = nova(p.id, *m, "", aih::ValoraPediatria(p.valores));
    }
  }
  if (!inteira) {
    // A team goes in whole or not at all; a re-edited one keeps its stored rows.
    if (guardada) {
      rea.SetData(*guardada);
      return;
    }
    // A new team has no snapshot, so the rows posted so far are deleted by item. The entry fields
    // keep their contents for another attempt.
    ExcluiEquipe(postadas);
    return;
  }
  // A team typed over a row taken back is that row's edit: the row goes now that the team is in. A dialog
  // saved empty (it cannot be cancelled) writes no team, and the row stays as it was.
  if (retirada_ && !postadas.empty() && rea.Locate("ID_ITEM", Variant(static_cast<int64_t>(retirada_->item)))) {
    SemPerguntar silencio(rea);
    rea.Delete();
  }
  // Comes after the deletion above because clearing the fields also forgets the row taken back.
  LimpaCampos();
  edID_PROCED->SetFocus();
}

// Validates the entry fields and appends one realised row without a role. The checks come before
// the append, so a refusal there leaves no half-filled row, just a message and the focus in the
// field concerned. The import calls this for its lines too, so the checks hold for imported data
// as well as typed data.
void TfrmLancar_AIH::btnBusca_IncProcClick() {
  TClientDataSet& adm = Interna();
  TClientDataSet& rea = IntPRea();
  if (!adm.Active() || !rea.Active()) return;
  auto recusa = [](const std::string& mensagem, web::Control* foco) {
    Informa(mensagem);
    foco->SetFocus();
  };
  if (IsBlank(edQUANTIDADE->Text())) edQUANTIDADE->SetText("1");
  if (IsBlank(edID_PROCED->Text())) return recusa("Informe o código do procedimento!", edID_PROCED);
  if (IsBlank(edCD_MEDICO->Text())) return recusa("Informe o código do Profissional/Prestador!", edCD_MEDICO);
  {
    // The code is looked up again because it may not have passed ValidaProfissional: the hospital
    // import writes professional and document straight into the fields.
    TClientDataSet leitura;
    if (Consulta(leitura, TCadmedico::Classe().Get_SQL(kSGBD, 2), {{"CD_MEDICO", Variant(Trim(edCD_MEDICO->Text()))}})
            .IsEmpty())
      return recusa("Profissional não encontrado!", edCD_MEDICO);
  }
  const bool cbo = pnCBO->Visible(), opm = pnOPM->Visible();
  if (cbo && IsBlank(edCD_CBO->Text())) return recusa("Informe o código do CBO!", edCD_CBO);
  if (opm && IsBlank(edNF_OPM->Text())) return recusa("Informe a Nota Fiscal!", edNF_OPM);
  // A blank competence is allowed and leaves CMPT unset by this method; one that was typed must
  // convert to a month.
  const std::string cmpt = Trim(edCMPT->Text());
  if (!CompetenciaDigitada(cmpt).empty() && !aih::InicioMesApresentacao(cmpt))
    return recusa("Competência inválida!", edCMPT);
  const std::string codigo = Trim(edCD_PROCED->Text()), documento = Trim(edDOCUMENTO->Text());
  // Tests the CBO by the procedure's check and not by the panel, so the requirement holds even
  // where the panel was hidden, as in the laboratory and radiology imports.
  if (Check(codigo, 10021)) {
    if (!EhCPF(documento)) return recusa("Este procedimento Exige um CPF no Profissional!", edCD_MEDICO);
    if (IsBlank(edCD_CBO->Text())) return recusa("Este procedimento Exige um CBO!", edCD_CBO);
  }
  if (Check(codigo, 10034)) {
    const Variant cnes = dm().cdsUA.FindField("CNES") ? dm().cdsUA.FieldByName("CNES").Value() : Variant::Null();
    const std::string digitos = SomenteNumeros(documento);
    // The document may match the unit's CNES, compared by digits so that punctuation does not
    // matter, or the unit's code, compared as text. The test for empty digits keeps a blank
    // document from matching a blank CNES.
    const bool proprio =
        (!digitos.empty() && !cnes.IsNull() && digitos == SomenteNumeros(cnes.AsString())) ||
        documento == Trim(dm().cdsUA.FieldByName("CD_UNIDADE").AsString());
    if (!proprio) return recusa("Este procedimento Exige o CNES do próprio Hospital!", edCD_MEDICO);
  }
  if (Check(codigo, 10020) && documento.size() != 7)
    return recusa("Este procedimento Exige um CNES no Profissional/Prestador!", edCD_MEDICO);
  // For the first row, the number of service and classification pairs of the procedure decides:
  // with none, nothing is asked; with one, blank fields are filled from it; with two or more, the
  // user has to inform both.
  if (SemRealizados() && !codigo.empty()) {
    TClientDataSet pares;
    pares.SetData(dm().Conexao.Query("SELECT CD_SERVICO, CD_CLASS FROM PSRV WHERE CD_PROCED = :CD_PROCED",
                                     {{"CD_PROCED", Variant(codigo)}}));
    const int n = pares.RecordCount();
    if (n > 1 && (IsBlank(edCD_SERVICO->Text()) || IsBlank(edCD_CLASS->Text())))
      return recusa("Para o Procedimento Principal é obrigatório informar Serviço/Classificação!", edCD_SERVICO);
    if (n == 1 && (IsBlank(edCD_SERVICO->Text()) || IsBlank(edCD_CLASS->Text()))) {
      edCD_SERVICO->SetText(Trim(pares.FieldByName("CD_SERVICO").AsString()));
      edCD_CLASS->SetText(Trim(pares.FieldByName("CD_CLASS").AsString()));
    }
  }
  // This check works the opposite way to 10021: a document with the length of a CPF is refused and
  // the professional cleared. When it passes, the CBO is emptied so that none is written to the
  // row.
  if (Check(codigo, 10039)) {
    if (EhCPF(documento)) {
      Informa("Este procedimento NÃO PERMITE um CPF no Profissional/Prestador!");
      for (web::Edit* e : {edCD_MEDICO, edDE_MEDICO, edDOCUMENTO, edCD_CBO}) e->SetText("");
      edCD_MEDICO->SetFocus();
      return;
    }
    edCD_CBO->SetText("");
  }
  TClientDataSet leitura;
  const Tabelado tabela = LeValores(Consulta(leitura, TProcedimento::Classe().Get_SQL(kSGBD, 10), PorCodigo(codigo)));
  const std::optional<int> id = TryStrToInt(Trim(edID_PROCED->Text()));
  // Parsed before the append so that text that is not a number ends here without a row left open.
  if (!id) return recusa("Código do procedimento inválido!", edID_PROCED);
  rea.Append();
  if (!CompetenciaDigitada(cmpt).empty()) rea.FieldByName("CMPT").SetAsString(cmpt);
  rea.FieldByName("ID_PROCED").SetAsInteger(*id);
  rea.FieldByName("CD_MEDICO").SetAsString(Trim(edCD_MEDICO->Text()));
  // Optional fields are assigned just when filled in, which leaves the others as the append set
  // them and not as empty text.
  if (!IsBlank(edCD_SERVICO->Text())) rea.FieldByName("CD_SERVICO").SetAsString(Trim(edCD_SERVICO->Text()));
  if (!IsBlank(edCD_CLASS->Text())) rea.FieldByName("CD_CLASS").SetAsString(Trim(edCD_CLASS->Text()));
  const int quantidade = Quantidade(edQUANTIDADE->Text());
  rea.FieldByName("QTD_ATO").SetAsInteger(quantidade);
  if (cbo && !IsBlank(edCD_CBO->Text())) rea.FieldByName("CD_CBO").SetAsString(Trim(edCD_CBO->Text()));
  if (opm) {
    const std::pair<const char*, web::Edit*> campos[] = {{"NOTA_FISCAL", edNF_OPM},
                                                         {"REGISTRO_ANVISA", edREGISTRO_OPM},
                                                         {"OPM_SERIE", edSERIE_OPM},
                                                         {"OPM_LOTE", edLOTE_OPM},
                                                         {"OPM_CNPJ_FABR", edCNPJ_OPM}};
    for (const auto& [campo, edit] : campos)
      if (!IsBlank(edit->Text())) rea.FieldByName(campo).SetAsString(Trim(edit->Text()));
  }
  EscreveValores(rea, aih::ValoraSemEquipe(tabela.valores, quantidade));
  // Taken before posting, so the new row can be found again after the row it replaces is deleted.
  const int nova = rea.FieldByName("ID_ITEM").AsInteger();
  // A refused row leaves the entry fields and retirada_ as they are: the user can correct the
  // data, and the original row is still in the AIH.
  if (!PostaRealizado()) return;
  if (retirada_) {
    // The row taken back goes now that its replacement is in.
    if (rea.Locate("ID_ITEM", Variant(static_cast<int64_t>(retirada_->item)))) {
      SemPerguntar silencio(rea);
      rea.Delete();
    }
    retirada_.reset();
    rea.Locate("ID_ITEM", Variant(static_cast<int64_t>(nova)));
  }
  LimpaCampos();
  // Set separately because LimpaCampos leaves the competence alone; without this, the next
  // procedure would start from the month of this row.
  CompetenciaDaInternacao();
  edID_PROCED->SetFocus();
}

// Deletes a single row when the current one has no role, and its whole team otherwise, so that no
// partial team is left behind.
void TfrmLancar_AIH::btnBusca_ExcProcClick() {
  TClientDataSet& rea = IntPRea();
  if (!rea.Active() || rea.IsEmpty()) return;
  if (data::RowText(rea, "CD_EQUIPE").empty()) {
    // Decided before the delete, since afterwards the cursor stands on another row. The take-back
    // is forgotten only if the delete went through; an aborted one leaves both the row and the
    // pending edit.
    const bool retirada = retirada_ && rea.FieldByName("ID_ITEM").AsInteger() == retirada_->item;
    try {
      rea.Delete();
      if (retirada) retirada_.reset();
    } catch (const data::EAbort&) {
    }
    return;
  }
  // Only the current row's team: another team of the same code stays.
  if (rea.Tag > 99998 || MostraPergunta("Confirma exclusão do Lançamento?", 3, 3, false) == 6)
    ExcluiEquipe(EquipeAtual());
}

// Takes the current row back for editing. A team row reopens the team dialog through the exit
// handling; a row without role is copied into the entry fields and stays in the dataset until
// "Incluir" posts its replacement.
void TfrmLancar_AIH::dbgProcedimentosRealizadosDblClick() {
  TClientDataSet& rea = IntPRea();
  if (!rea.Active() || rea.IsEmpty()) return;
  // Without this, a procedure refused just before would make edID_PROCEDExit return at once and
  // the row would not be loaded.
  proced_recusado_.clear();
  retirada_.reset();
  edID_PROCED->SetText(data::RowText(rea, "ID_PROCED"));
  if (!data::RowText(rea, "CD_EQUIPE").empty()) {
    // The items are collected before the exit handling, which reads them in LancaEquipe. The Tag
    // marks the call as a re-edit and goes back to 0 afterwards, so that the next typed procedure
    // opens an empty team.
    equipe_editada_ = EquipeAtual();
    edID_PROCED->SetTag(1);
    edID_PROCEDExit();
    edID_PROCED->SetTag(0);
    return;
  }
  // The row's values before the exit handling moves the cursor; the row itself stays until it is included
  // again.
  retirada_ = Retirada{rea.FieldByName("ID_ITEM").AsInteger(), data::RowText(rea, "CD_PROCED")};
  const data::TBookmark linha = rea.GetBookmark();
  std::map<std::string, std::string> v;
  for (const char* c : {"CD_SERVICO", "CD_CLASS", "CMPT", "CD_MEDICO", "CD_CBO", "QTD_ATO", "NOTA_FISCAL", "OPM_SERIE",
                        "OPM_LOTE", "OPM_CNPJ_FABR", "REGISTRO_ANVISA"})
    v[c] = data::RowText(rea, c);
  // Has to run before the stored values are written: it can set a default quantity, fill in the
  // unit as professional and switch the panels. In the reverse order those defaults would replace
  // what the row holds.
  edID_PROCEDExit();
  edCD_SERVICO->SetText(v["CD_SERVICO"]);
  edCD_CLASS->SetText(v["CD_CLASS"]);
  // A row without competence leaves the field's present month in place.
  if (!CompetenciaDigitada(v["CMPT"]).empty()) edCMPT->SetText(v["CMPT"]);
  edCD_MEDICO->SetText(v["CD_MEDICO"]);
  // With the Tag set, ValidaProfissional fills in name and document without opening the specialty
  // dialog. The stored CBO is written after it, because an empty professional code makes it clear
  // that field.
  edCD_CBO->SetTag(1);
  ValidaProfissional(*edCD_MEDICO, *edDE_MEDICO, *edDOCUMENTO, *edCD_CBO);
  edCD_CBO->SetTag(0);
  edCD_CBO->SetText(v["CD_CBO"]);
  edQUANTIDADE->SetText(v["QTD_ATO"]);
  edNF_OPM->SetText(v["NOTA_FISCAL"]);
  edSERIE_OPM->SetText(v["OPM_SERIE"]);
  edLOTE_OPM->SetText(v["OPM_LOTE"]);
  edCNPJ_OPM->SetText(v["OPM_CNPJ_FABR"]);
  edREGISTRO_OPM->SetText(v["REGISTRO_ANVISA"]);
  if (rea.BookmarkValid(linha)) rea.GotoBookmark(linha);
}

// One row with item 3 counts as none if item 3 is the one taken back; with a second row present
// the answer is false. This lets the principal procedure's row be edited under the rules for a
// first row.
bool TfrmLancar_AIH::SemRealizados() {
  TClientDataSet& rea = IntPRea();
  if (rea.IsEmpty()) return true;
  return retirada_ && rea.RecordCount() == 1 && rea.FieldByName("ID_ITEM").AsInteger() == retirada_->item;
}

}  // namespace orv

namespace orv {

namespace {

// The three imports' queries, the admission bound.
constexpr const char* kDiarios =
    "SELECT CASE WHEN EXTRACT(MONTH FROM PD.DATA) < 10 THEN '0'||CAST(EXTRACT(MONTH FROM PD.DATA) AS VARCHAR(1)) "
    "  ELSE CAST(EXTRACT(MONTH FROM PD.DATA) AS VARCHAR(2)) END||'/'||CAST(EXTRACT(YEAR FROM PD.DATA) AS VARCHAR(4)) "
    "AS CMPT, PD.FLG_AIH, PD.CD_CBO, PD.ID_PROCED, PR.CD_PROCED, PD.CD_MEDICO, M.CPF, PD.CD_SERVICO, PD.CD_CLASS, "
    "SUM(PD.QTD) AS QTD FROM INTER_PROCED_DIARIO PD LEFT JOIN PROCEDIMENTO PR ON PR.ID_PROCED = PD.ID_PROCED "
    "LEFT JOIN CADMEDICO M ON M.CD_MEDICO = PD.CD_MEDICO WHERE (PD.ID_INTERNACAO = :ID_INTERNACAO) "
    "AND (COALESCE(PR.ATIVO, 'S') = 'S') AND (PR.CD_TABELA IN ('UNIFICADA','TABUNIF')) GROUP BY 1,2,3,4,5,6,7,8,9 ";
// One line per request, exam procedure and professional, with the quantities summed. The
// professional is CD_MEDICO_AIH when set, then the examiner's code, then the request's. The
// conditions on PROCEDIMENTO stand in the join, so an exam without an active procedure still comes
// back, with a null ID_PROCED, and is refused at the inclusion for lack of a procedure.
constexpr const char* kLaboratorio =
    "SELECT R.NR_REQUI, R.FLG_AIH, E.CD_PROCED, E.CD_ESPEC, PR.ID_PROCED, CASE WHEN P.CD_MEDICO_AIH IS NULL THEN "
    "COALESCE(P.CD_MEDICO, R.CD_MEDICO) ELSE P.CD_MEDICO_AIH END AS CD_MEDICO, E.CD_SERVICO, E.CD_CLASS, "
    "SUM(E.QTD_PROCED_BPA) AS QTD FROM EX_REQUISICAO R LEFT JOIN EX_PROFISSIONAIS P ON P.CD_PROF=R.CD_PROF "
    "LEFT JOIN EX_REQ_ITENS I ON I.CD_UNIDADE = R.CD_UNIDADE AND I.NR_REQUI = R.NR_REQUI LEFT JOIN EXAMES E ON "
    "E.CD_EXAME = I.CD_EXAME LEFT JOIN PROCEDIMENTO PR ON PR.CD_PROCED = E.CD_PROCED AND COALESCE(PR.ATIVO, 'S') = "
    "'S' AND PR.CD_TABELA IN ('UNIFICADA','TABUNIF') WHERE (R.ID_INTERNACAO = :ID_INTERNACAO) AND "
    "      (NOT E.CD_PROCED IS NULL) AND       ((I.FLAG_SITUACAO = 'P') OR (I.FLAG_SITUACAO = 'I')) "
    "GROUP BY 1,2,3,4,5,6,7,8 ";
// Same shape as the laboratory query, but the quantity counts the items: three items of the same
// procedure in one request give 3.
constexpr const char* kRadiologia =
    "SELECT R.RX_REQ_NUMERO, R.FLG_AIH, E.CD_PROCED, E.CD_ESPEC, PR.ID_PROCED, CASE WHEN P.CD_MEDICO_AIH IS NULL "
    "THEN COALESCE(P.CD_MEDICO, R.CD_MEDICO_SOLIC) ELSE P.CD_MEDICO_AIH END AS CD_MEDICO, E.CD_SERVICO, E.CD_CLASS, "
    "COUNT(E.CD_PROCED) AS QTD FROM RX_REQUISICAO R LEFT JOIN RX_PROFISSIONAL P ON P.CD_RX_PROF = R.CD_RX_PROF "
    "LEFT JOIN RX_REQ_ITEM I ON I.CD_UNIDADE = R.CD_UNIDADE AND I.RX_REQ_NUMERO = R.RX_REQ_NUMERO LEFT JOIN "
    "RX_EXAME E ON E.CD_RX_EXAME = I.CD_RX_EXAME LEFT JOIN PROCEDIMENTO PR ON PR.CD_PROCED = E.CD_PROCED AND "
    "COALESCE(PR.ATIVO, 'S') = 'S' AND PR.CD_TABELA IN ('UNIFICADA','TABUNIF') WHERE (R.ID_INTERNACAO = "
    ":ID_INTERNACAO) AND (NOT E.CD_PROCED IS NULL) AND ((I.FLG_STATUS = 'P') OR (I.FLG_STATUS = 'R') OR "
    "(I.FLG_STATUS = 'S')) GROUP BY 1,2,3,4,5,6,7,8 ";

// The marks of the imported sources.
constexpr const char* kMarcaDiarios =
    "UPDATE INTER_PROCED_DIARIO SET FLG_AIH = 'S' WHERE ID_INTERNACAO = :ID_INTERNACAO";
// Marks a single request, where the daily entries are marked for the whole admission. The import
// queries read this flag back to recognise what was already imported.
constexpr const char* kMarcaLaboratorio =
    "UPDATE EX_REQUISICAO SET FLG_AIH = 'S' WHERE ID_INTERNACAO = :ID_INTERNACAO AND NR_REQUI = :NR_REQUI";
constexpr const char* kMarcaRadiologia =
    "UPDATE RX_REQUISICAO SET FLG_AIH = 'S' WHERE ID_INTERNACAO = :ID_INTERNACAO AND RX_REQ_NUMERO = :RX_REQ_NUMERO";

// Treats a missing column like a null one, so the import can read a field that its query may not
// return.
std::string Valor(const data::TClientDataSet& ds, const char* campo) {
  const data::TField* f = ds.FindField(campo);
  return f && !f->IsNull() ? Trim(f->AsString()) : std::string();
}

}  // namespace

// Reads the lines of one source and passes them through the entry fields and btnBusca_IncProcClick
// as if typed, so the usual checks and valuation apply. The source is not marked in the database
// here: the marks are queued in marcas_ and Grava writes them together with the rows.
void TfrmLancar_AIH::Importa(Origem origem) {
  TClientDataSet& adm = dmOvlu().cdsInterna;
  if (!adm.Active() || adm.IsEmpty() || !dmOvlu().cdsIntPRea.Active()) return;
  // A pending take-back is dropped first; otherwise an imported line could be taken for its
  // replacement and delete the row.
  retirada_.reset();
  const Variant internacao = adm.FieldByName("ID_INTERNACAO").Value();
  const char* sql = origem == Origem::Hospital ? kDiarios : origem == Origem::Laboratorio ? kLaboratorio : kRadiologia;
  Tdm& d = dm();
  // The lookups of every line read in one transaction; the lines ask again and again for the same few
  // procedures and professionals, each read once for the whole import.
  data::TReadScope leituras(d.Conexao, data::TReadScope::TMode::Remembered);
  // The form's own lookups keep the datasets of what they read until the import ends.
  struct Lendo {
    std::shared_ptr<Lidos>& lidos;
    explicit Lendo(std::shared_ptr<Lidos>& l) : lidos(l) { lidos = std::make_shared<Lidos>(); }
    // Runs on the early returns too, so the form's later lookups go back to filling the caller's
    // own dataset.
    ~Lendo() { lidos.reset(); }
  } lendo(lidos_);
  TClientDataSet& leitor = d.cdsGet_Values;
  d.AbreLeitor(leitor, sql, {{"ID_INTERNACAO", internacao}});
  if (leitor.IsEmpty()) {
    Tdm::FechaLeitor(leitor);
    Informa("Não foram encontrados lançamentos para essa internação!");
    return;
  }
  // The marks of this opening wait for the save: a line whose source has one queued counts as imported.
  const char* marca = origem == Origem::Hospital ? kMarcaDiarios
                      : origem == Origem::Laboratorio ? kMarcaLaboratorio
                                                      : kMarcaRadiologia;
  // An empty key stands for the daily entries, whose mark covers the admission; the other sources
  // are marked request by request.
  const char* chave = origem == Origem::Laboratorio ? "NR_REQUI" : origem == Origem::Radiologia ? "RX_REQ_NUMERO" : "";
  // Looks in the queue for a mark of the same source and, where the source has a key, for the same
  // request. For the daily entries the line is not consulted at all, so one queued mark answers
  // for the whole admission.
  auto marcada = [&](const TClientDataSet& linha) {
    const std::string fonte = *chave ? Valor(linha, chave) : std::string();
    for (const auto& [sql, params] : marcas_) {
      if (sql != marca) continue;
      if (!*chave) return true;
      for (const data::TParam& p : params)
        if (p.Name == chave && !p.Value.IsNull() && Trim(p.Value.AsString()) == fonte) return true;
    }
    return false;
  };
  bool importados = false;
  // One line already marked, in the database or in the queue, is enough to ask the question, so
  // the scan stops there.
  for (leitor.First(); !leitor.Eof() && !importados; leitor.Next())
    importados = Valor(leitor, "FLG_AIH") == "S" || marcada(leitor);
  if (importados && MostraPergunta("Aparentemente os procedimentos já foram importados.\rDeseja importar novamente?",
                                   3, 3, false) != 6) {
    Tdm::FechaLeitor(leitor);
    return;
  }
  cdsAux.Close();
  // The lines are copied to the form's own dataset so that the shared reader can be released
  // before the loop starts its own lookups and dialogs.
  cdsAux.SetData(leitor.Data());
  Tdm::FechaLeitor(leitor);
  for (cdsAux.First(); !cdsAux.Eof(); cdsAux.Next()) {
    // Each line starts from cleared entry fields; the competence stays.
    LimpaCampos();
    edID_PROCED->SetText(Valor(cdsAux, "ID_PROCED"));
    if (origem == Origem::Hospital) {
      // The competence is set before the exit handling because a team procedure passes it to the
      // dialog from there. Professional, CBO and service come afterwards, as the handling may fill
      // in some of these fields itself.
      edCMPT->SetText(Valor(cdsAux, "CMPT"));
      edID_PROCEDExit();
      edCD_MEDICO->SetText(Valor(cdsAux, "CD_MEDICO"));
      edDOCUMENTO->SetText(Valor(cdsAux, "CPF"));
      edCD_CBO->SetText(Valor(cdsAux, "CD_CBO"));
      edCD_SERVICO->SetText(Valor(cdsAux, "CD_SERVICO"));
      edCD_CLASS->SetText(Valor(cdsAux, "CD_CLASS"));
    } else {
      // The line's own code for the checks and the valuation; no CBO, no OPM data for an exam.
      CarregaProcedimento(*edID_PROCED, *edCD_PROCED, *edDE_PROCED);
      // Hidden panels keep the inclusion from demanding a CBO or an invoice on their account, and
      // keep ValidaProfissional from opening the specialty dialog for the lines.
      pnCBO->SetVisible(false);
      pnOPM->SetVisible(false);
      edCD_MEDICO->SetText(Valor(cdsAux, "CD_MEDICO"));
      ValidaProfissional(*edCD_MEDICO, *edDE_MEDICO, *edDOCUMENTO, *edCD_CBO);
    }
    edQUANTIDADE->SetText(Valor(cdsAux, "QTD"));
    btnBusca_IncProcClick();
    // Several exams of one request give several lines but one mark: with three lines of request
    // 120, the first queues it and the other two find it there.
    if (*chave && !marcada(cdsAux))
      marcas_.push_back({marca, {{"ID_INTERNACAO", internacao}, {chave, cdsAux.FieldByName(chave).Value()}}});
  }
  // Queued once, after the loop. The cursor is past the last line by then, which does no harm
  // because the test ignores the line when there is no key.
  if (!*chave && !marcada(cdsAux)) marcas_.push_back({marca, {{"ID_INTERNACAO", internacao}}});
  cdsAux.Close();
  if (origem == Origem::Hospital)
    if (web::TAction* a = acoesImportar.Find("actImportarHospital")) a->SetChecked(true);
}

// With no marks queued, the save is left to GravaDados. Otherwise rows and marks share one
// transaction, so a source is not flagged as imported unless the rows were stored, and the rows
// are not stored without the flag.
int TfrmLancar_AIH::Grava() {
  TClientDataSet& adm = dmOvlu().cdsInterna;
  TClientDataSet& rea = dmOvlu().cdsIntPRea;
  Tdm& d = dm();
  if (marcas_.empty()) return d.GravaDados({&adm, &cdsIntPAut, &rea});
  // Copies of the three datasets from before the save, used to bring them back if the transaction
  // does not go through.
  const data::TDataPacket antes_adm = adm.Data(), antes_aut = cdsIntPAut.Data(), antes_rea = rea.Data();
  // Starts at 1 so that an exception thrown by the save itself already counts as a failure; the
  // commit is reached with zero failures only.
  int falhas = 1;
  {
    data::TTransactionScope transacao(d.Conexao);
    try {
      falhas = d.GravaDadosNaTransacao({&adm, &cdsIntPAut, &rea});
      if (falhas == 0) {
        for (const auto& [sql, params] : marcas_) d.Conexao.ExecuteDirect(sql, params);
        transacao.Commit();
      }
    } catch (const std::exception&) {
      // Zero failures at this point means that the rows were accepted and the marks or the commit
      // failed, so the message speaks of the marks. A failure of the save itself does not get this
      // message.
      if (falhas == 0) MostraMensagem("Não foi possível marcar os lançamentos importados!", 0);
      falhas = 1;
    }
    if (falhas > 0) transacao.Rollback();
  }
  if (falhas > 0) {
    // The database went back to its earlier state, so the datasets must too; otherwise the form
    // would show a save that did not last. marcas_ is kept as well, and the next attempt writes
    // the same marks.
    adm.SetData(antes_adm);
    cdsIntPAut.SetData(antes_aut);
    rea.SetData(antes_rea);
  } else {
    marcas_.clear();
  }
  return falhas;
}

}  // namespace orv

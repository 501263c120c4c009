/*
 * Maintains the insurers together with their plans, and in a second form their charging
 * exceptions. The insurer is the record of TfrmCadastro and the plans are in cdsPlan, reloaded by
 * CarregaLinha for the selected insurer; both are edited locally and go to the database in one
 * GravaDados call. The values of the record decide which panels are visible, so the three change
 * handlers run again after every load, insert or edit. A positive Tag opens the form directly on
 * the insurer with that code.
 */
#include "tables/f_convenios.h"

#include <memory>

#include "billing/u_dm_ovlu.h"
#include "model/u_classe_Convenios.h"
#include "model/u_classe_Planos.h"
#include "model/u_classe_proced_conv_ch.h"
#include "model/u_classe_Tabelas.h"
#include "platform/base/text.h"
#include "platform/data/errors.h"
#include "platform/web/data_field.h"
#include "platform/web/session.h"
#include "shell/u_configura_form.h"
#include "shell/u_funcoes_dataset.h"
#include "shell/u_mensagens.h"
#include "shell/u_pesquisa.h"
#include "shell/u_sessao.h"
#include "tables/f_coeficientes.h"
#include "tables/f_medmat_convenio.h"
#include "tables/f_pesq_procedimento_geral.h"
#include "tables/u_lista_impressa.h"

namespace orv {
namespace {

// The price table that stands for the pharmacy module: it is offered only for medicines and
// materials, and choosing it there shows the pharmacy panel.
const char* const kFarmaciaConvenios = "ZAV_FARMA";

// The general procedure lookup over the hospital modalities of `tabela`; the chosen ID_PROCED, or null.
data::Variant EscolheProcedimento(const std::string& tabela) {
  TfrmPesq_Procedimento_Geral& f = frmPesq_Procedimento_Geral();
  f.vTabela = tabela;
  // The lookup form is shared within the session, so the modality is set just before showing it
  // and cleared right after; otherwise the next user of the form would inherit the filter.
  f.vModalidade = "H";
  const int r = f.ShowModal();
  f.vModalidade.clear();
  // Leaving without OK gives null, which the callers take as leaving the field as it was.
  if (r != web::mrOk) return data::Variant::Null();
  return f.cdsLista.FieldByName("ID_PROCED").Value();
}

// Copies the procedure of `campo` (ID_PROCED) into its row (`colunas`); an unknown key clears it.
void ProcuraProcedimento(data::TField& campo, const std::string& colunas) {
  ValidaCampoTabela("PROCEDIMENTO", "ID_PROCED", colunas, colunas, "Código de Procedimento não encontrado!", "I",
                    &campo, "S");
}

}  // namespace

// Each pair is the text shown and the value stored in TIPO_CIH, which repeats the number before
// the hyphen; 7 is not in the list. The list is built on the first call and lives until the
// program ends, so the reference stays valid.
const std::vector<std::pair<std::string, std::string>>& TiposCih() {
  static const std::vector<std::pair<std::string, std::string>> tipos = {
      {"0-SUS (Não apresenta CIH)", "0"},
      {"1-Convênio Plano Privado", "1"},
      {"2-Particular Pessoa Física", "2"},
      {"3-Gratuito", "3"},
      {"4-Finan. c/ Rec. Próprio da SES", "4"},
      {"5-Finan. c/ Rec. Próprio da SMS", "5"},
      {"6-Convênio Plano Público", "6"},
      {"8-DPVAT", "8"},
      {"9-Pagamento Particular - Pessoa Jurídica", "9"},
      {"10-Pronon", "10"},
      {"11-Pronas/PCD", "11"},
      {"12-Proadi", "12"},
      {"13-Consórcio Público", "13"},
  };
  return tipos;
}

TfrmConvenios& frmConvenios() { return web::Session::Current().Single<TfrmConvenios>(); }

// Creates the controls from top to bottom, then connects the events. The helper lambdas take their
// parent container as an argument because the same kinds of control are placed in several panels;
// they are used only while the constructor runs, so capturing locals by reference is fine.
TfrmConvenios::TfrmConvenios()
    : TfrmCadastro({.nome = "frmConvenios",
                    .caption = ".: Cadastro de Convênios e Planos",
                    .direito = "F_Convenios",
                    .classe = &TConvenios::Classe(),
                    .chave = "CD_CONVENIO",
                    .descricao = "NOME",
                    .titulo_detalhes = "Detalhes do Convênio",
                    .colunas = {{"CD_CONVENIO", "Código"},
                                {"NOME", "Descrição"},
                                {"CNPJ", "CNPJ"},
                                {"REGISTRO_ANS", "Registro ANS"}},
                    .ordena_pela_chave = false},
                   dmOvlu().cdsConv) {
  edNome = EditPesquisa("edNome", "Descrição:", true);
  data::TClientDataSet& cds = Registro();
  // The control takes its name from the column, so NOME gives dbeNOME. An empty label or a length
  // of 0 leaves that property unset.
  auto campo = [&cds](web::Container* pai, const std::string& nome, const std::string& rotulo, int tamanho = 0) {
    auto* ed = pai->Add<web::DBEdit>("dbe" + nome);
    if (!rotulo.empty()) ed->SetFieldLabel(rotulo);
    if (tamanho) ed->SetMaxLength(tamanho);
    ed->SetField(web::DataField(cds, nome));
    return ed;
  };
  auto marca = [&cds](web::Container* pai, const std::string& nome, const std::string& rotulo, const char* sim,
                      const char* nao) {
    auto* ck = pai->Add<web::DBCheckBox>("dbc" + nome);
    ck->SetCaption(rotulo);
    ck->SetValues(sim, nao);
    ck->SetField(web::DataField(cds, nome));
    return ck;
  };
  // Splits the pairs into two lists of the same order, because the combo links text and stored
  // value by position.
  auto lista = [&cds](web::Container* pai, const std::string& nome, const std::string& rotulo,
                      const std::vector<std::pair<std::string, std::string>>& itens) {
    auto* cb = pai->Add<web::TUniVantarelDBComboBox>("dbc" + nome);
    cb->SetFieldLabel(rotulo);
    std::vector<std::string> textos, valores;
    for (const auto& [t, v] : itens) {
      textos.push_back(t);
      valores.push_back(v);
    }
    cb->SetItems(textos);
    cb->SetValues(valores);
    cb->SetField(web::DataField(cds, nome));
    return cb;
  };

  auto* pnSuperior = pnDetalhes->Add<web::Panel>("pnSuperior", web::Panel::Direction::kRow);
  dbeCD_CONVENIO = campo(pnSuperior, "CD_CONVENIO", "Código");
  dbeNOME = campo(pnSuperior, "NOME", "Descrição", 30);
  dbeNOME->AddCls("orv-upper");
  dbeABRV_CONVENIO = campo(pnSuperior, "ABRV_CONVENIO", "Abreviação", 10);
  dbeABRV_CONVENIO->AddCls("orv-upper");
  std::vector<std::pair<std::string, std::string>> tipos = TiposCih();
  dbcTIPO_CIH = lista(pnSuperior, "TIPO_CIH", "Orvalune", tipos);
  auto* pnIdent = pnDetalhes->Add<web::Panel>("pnIdent", web::Panel::Direction::kRow);
  campo(pnIdent, "CNPJ", "CNPJ", 18);
  campo(pnIdent, "REGISTRO_ANS", "Registro ANS", 6);
  campo(pnIdent, "CD_HOSP_CONVENIO", "Cód. no Convênio", 15);
  campo(pnIdent, "CD_CONVENIO_TISS", "Código no TISS", 15);
  campo(pnIdent, "PERC_ACRES_DESC", "% Acrésc./Red.");
  pnIdent->Add<web::Label>("lblRedutor", "<Negativo p/ Redutor");

  pgcConvenio = pnDetalhes->Add<web::PageControl>("pgcConvenio");
  web::TabSheet* tsGeral = pgcConvenio->AddPage("tsGeral", "   Geral   ");
  tsReferencias = pgcConvenio->AddPage("tsReferencias", "   Referências   ");

  pnConta = tsGeral->Add<web::Panel>("pnConta", web::Panel::Direction::kRow);
  pnConta->SetTitle("Exigências da Conta");
  marca(pnConta, "FLG_EXIGE_GUIA_CONTA", "Nº da Guia", "S", "N");
  marca(pnConta, "FLG_EXIGE_SENHA_CONTA", "Senha Autorização", "S", "N");
  pnPaciente = tsGeral->Add<web::Panel>("pnPaciente", web::Panel::Direction::kRow);
  pnPaciente->SetTitle("Exigências do Cadastro do Paciente");
  marca(pnPaciente, "FLG_EXIGE_CARTEIRA_PAC", "Nº da Carteira", "T", "F");
  marca(pnPaciente, "FLG_EXIGE_VALIDADE_PAC", "Validade Carteira", "T", "F");
  marca(pnPaciente, "FLG_EXIGE_ADM_PAC", "Data Admissão", "T", "F");
  // The patient flags are stored as T and F, unlike the S and N of the account flags above;
  // dbcTIPO_CIHChange compares this one with T.
  dbcFLG_EXIGE_PLANO_PAC = marca(pnPaciente, "FLG_EXIGE_PLANO_PAC", "Plano/Categoria", "T", "F");

  pnPlanos = tsGeral->Add<web::Panel>("pnPlanos");
  pnPlanos->SetTitle("     Planos / Categorias disponíveis");
  auto* pnBotoesPlano = pnPlanos->Add<web::Panel>("pnBotoesPlano", web::Panel::Direction::kRow);
  btnProcedimento = pnBotoesPlano->Add<web::Button>("btnProcedimento", "[F2] - Procedimento");
  btnIncluirPlano = pnBotoesPlano->Add<web::Button>("btnIncluirPlano", "[Insert] - Incluir");
  btnExcluirPlano = pnBotoesPlano->Add<web::Button>("btnExcluirPlano", "[Delete] - Excluir");
  for (web::Button* b : {btnProcedimento, btnIncluirPlano, btnExcluirPlano}) b->SetTag(55);
  dbgPlanos = pnPlanos->Add<web::DBGrid>("dbgPlanos");
  dbgPlanos->SetReadOnly(false);
  dbgPlanos->SetPaged(false);
  dbgPlanos->SetTag(9);
  for (const auto& [c, t] : std::vector<std::pair<std::string, std::string>>{
           {"CD_PLANO", "Sigla"}, {"DE_PLANO", "Descrição"}, {"MULT_HOSP", "% Hosp."}, {"MULT_PROF", "% Prof."},
           {"MULT_SADT", "% SADT"}, {"MULT_MED", "% Med."}, {"MULT_MAT", "% Mat."}, {"MULT_OPM", "% OPM"},
           {"ID_PROCED", " Procedimento"}, {"CD_PROCED", " Código"}, {"DE_PROCED", " Descrição"},
           {"TIPO_DIARIA", " Cobrar por Dia ou Hora?"}})
    dbgPlanos->AddColumn(c, t);
  // Code and description are read-only because they follow from ID_PROCED: ID_PROCEDChange fills
  // them when the identifier changes.
  dbgPlanos->FindColumn("CD_PROCED")->ReadOnly = true;
  dbgPlanos->FindColumn("DE_PROCED")->ReadOnly = true;
  dbgPlanos->SetDataSet(&cdsPlan);

  pnTabelas = tsReferencias->Add<web::Panel>("pnTabelas", web::Panel::Direction::kRow);
  pnTabelas->SetTitle("Tabelas");
  for (const auto& [c, t] : std::vector<std::pair<std::string, std::string>>{
           {"CD_TAB_PROF", "Serv. Profissional*"}, {"CD_TAB_HOSP", "Serv. Hospitalar"}, {"CD_TAB_SADT", "SADT"},
           {"CD_TAB_GAS", "Gases"}, {"CD_TAB_TAXA", "Taxas"}, {"CD_TAB_DIA", "Diárias"},
           {"CD_TAB_ALUG", "Aluguéis"}}) {
    auto* cb = pnTabelas->Add<web::DBComboBox>("dbc" + c);
    cb->SetFieldLabel(t);
    cb->SetField(web::DataField(cds, c));
    // Collected so that UniFormShow can give these combos the table list without the pharmacy
    // table. The medicine and material combos stay out of it and receive the full list.
    combos_servicos.push_back(cb);
  }
  tsReferencias->Add<web::Label>("lblNota", "*Serviço Profissional será calculado para profissionais credenciados no "
                                            "Convênio");

  const std::vector<std::pair<std::string, std::string>> valores = {
      {"Venda", "V"}, {"Última Compra", "C"}, {"Preço Médio", "M"}, {"Brasindice", "B"}, {"Venda 2", "2"},
      {"Venda 3", "3"}};
  const std::vector<std::pair<std::string, std::string>> exportaveis = {
      {"Código ABCFARMA", "CD_CADEST_ABCFARMA"}, {"Código SIMPRO", "CD_CADEST_SIMPRO"},
      {"Código TISS", "CD_CADEST_TISS"}, {"Código TUSS", "CD_CADEST_TUSS"}};
  auto* pnPrecos = tsReferencias->Add<web::Panel>("pnPrecos", web::Panel::Direction::kRow);
  // Builds one price block from a suffix and returns its combo and pharmacy panel through the two
  // reference parameters. With MED it binds CD_TAB_MED, PERC_MED, TIPO_VALOR_MED and
  // CAMPO_CD_CADEST_MED, so a new suffix needs all four columns in the record.
  auto preco = [&](const std::string& sufixo, const std::string& rotulo, const std::string& painel,
                   web::DBComboBox*& tabela, web::Panel*& farmacia) {
    auto* pn = pnPrecos->Add<web::Panel>("pn" + sufixo);
    auto* linha = pn->Add<web::Panel>("pnLinha" + sufixo, web::Panel::Direction::kRow);
    tabela = linha->Add<web::DBComboBox>("dbcCD_TAB_" + sufixo);
    tabela->SetFieldLabel(rotulo);
    tabela->SetField(web::DataField(cds, "CD_TAB_" + sufixo));
    campo(linha, "PERC_" + sufixo, "Fator");
    farmacia = pn->Add<web::Panel>("pnFarmacia" + sufixo, web::Panel::Direction::kRow);
    farmacia->SetTitle(painel);
    lista(farmacia, "TIPO_VALOR_" + sufixo, "Valor", valores);
    auto* exp = lista(farmacia, "CAMPO_CD_CADEST_" + sufixo, "Código Exportável", exportaveis);
    exp->SetHint("Código do Cadastro de Produtos que vai pro XML TISS");
  };
  preco("MED", "Medicamento", "Referência de Medicamentos (Mód. Farmácia) ", dbcCD_TAB_MED, pnFarmaciaMed);
  preco("MAT", "Materiais", "Referência de Materiais (Mód. Farmácia) ", dbcCD_TAB_MAT, pnFarmaciaMat);

  pnCoeficientes = tsReferencias->Add<web::Panel>("pnCoeficientes");
  pnCoeficientes->SetTitle("Coeficientes");
  struct Coeficiente {
    const char* campo;
    const char* rotulo;
    const char* titulo;  // of the search
    const char* sufixo;  // of the joined DE_COE_ and VALOR_COE_
  };
  const Coeficiente coeficientes[] = {
      {"CD_COE_PROF", "Serv. Profissional*", "Serv.Profissional", "P"},
      {"CD_COE_HOSP", "Serv. Hospital", "Serv.Hospital", "H"},
      {"CD_COE_SADT", "SADT (Clínica)", "SADT (Clínica)", "S"},
      {"CD_COE_RAIOX", "SADT (Imagem)", "SADT (Imagem)", "X"},
      {"CD_COE_FILME", "Filme", "Filme", "F"},
      {"CD_COE_UCO", "U.C.O.", "U.C.O.", "UCO"},
  };
  // The two lists run in parallel: position i holds the code edit and the search button of
  // coefficient i.
  std::vector<web::DBEdit*> codigos;
  std::vector<web::Button*> buscas;
  for (const Coeficiente& k : coeficientes) {
    auto* linha = pnCoeficientes->Add<web::Panel>(std::string("pn") + k.campo, web::Panel::Direction::kRow);
    codigos.push_back(campo(linha, k.campo, k.rotulo, 5));
    auto* b = linha->Add<web::Button>(std::string("btnBusca_") + k.campo, "");
    b->SetImageIndex(0);
    buscas.push_back(b);
    // Description and value come from the joined coefficient, hence read-only. The suffix does not
    // always match the code column: CD_COE_RAIOX goes with DE_COE_X and VALOR_COE_X.
    for (const std::string& joined : {std::string("DE_COE_") + k.sufixo, std::string("VALOR_COE_") + k.sufixo}) {
      auto* ed = campo(linha, joined, joined.starts_with("VALOR") ? "Valor" : "");
      ed->SetTag(1);
      ed->SetReadOnly(true);
    }
  }
  // A second loop is needed because each button moves the focus to the code edit of the following
  // row, which does not exist yet while its own row is being built.
  for (size_t i = 0; i < buscas.size(); ++i) {
    const std::string titulo = coeficientes[i].titulo, nome = coeficientes[i].campo;
    // The last row has no successor, so its null pointer leaves the focus alone.
    web::DBEdit* proximo = i + 1 < codigos.size() ? codigos[i + 1] : nullptr;
    // Title, column name and next edit are captured by value, since the local arrays are gone when
    // the button is clicked. The field itself is looked up at the click, in the record open at
    // that moment.
    buscas[i]->OnClick = [this, titulo, nome, proximo] {
      PesquisaCampo(titulo, "COEFICIENTES", "CD_COE", "DE_COE", Registro().FieldByName(nome),
                    ClasseFormulario<TfrmCoeficientes>("TfrmCoeficientes", "F_Coeficientes"));
      if (proximo) proximo->SetFocus();
    };
  }
  btnExcessoes = pnCoeficientes->Add<web::Button>("btnExcessoes", "Configurar Excessões");
  btnExcessoes->SetTag(55);

  dbcTIPO_CIH->OnChange = [this] { dbcTIPO_CIHChange(); };
  // The plan check box shares this handler because the visibility of the plan panel is worked out
  // there too.
  dbcFLG_EXIGE_PLANO_PAC->OnClick = [this] { dbcTIPO_CIHChange(); };
  dbcCD_TAB_MED->OnChange = [this] { dbcCD_TAB_MEDChange(); };
  dbcCD_TAB_MAT->OnChange = [this] { dbcCD_TAB_MATChange(); };
  btnExcessoes->OnClick = [this] { btnExcessoesClick(); };
  btnMedMat = btnImprimir->Parent()->Add<web::Button>("btnMedMat", "Ovl. Med. Mat.");
  btnMedMat->SetTag(1);
  btnMedMat->OnClick = [this] { btnMedMatClick(); };
  btnProcedimento->OnClick = [this] { btnProcedimentoClick(); };
  // The buttons go through the key handler, so mouse and keyboard obey the same conditions.
  btnIncluirPlano->OnClick = [this] { dbgPlanosKeyDown(web::kKeyInsert); };
  btnExcluirPlano->OnClick = [this] { dbgPlanosKeyDown(web::kKeyDelete); };
  dbgPlanos->OnKeyDown = [this](int tecla, bool, bool) { dbgPlanosKeyDown(tecla); };

  // Plans are bound to the billing module's provider when their updates are applied.
  cdsPlan.OnNewRecord = [this](data::TClientDataSet& d) {
    // A new plan starts as charged by day, a value that the check before posting accepts.
    d.FieldByName("TIPO_DIARIA").SetAsString("D");
    data::TClientDataSet& conv = Registro();
    // The insurer's code may not be final yet when a plan is added to a new insurer;
    // btnSalvarClick sets it again before saving.
    if (conv.Active()) d.FieldByName("CD_CONVENIO").SetValue(conv.FieldByName("CD_CONVENIO").Value());
  };
  // Only an upper-case D or H is accepted. The abort leaves the row unposted and surfaces as
  // EAbort, which btnSalvarClick and dbgPlanosKeyDown catch without a second message.
  cdsPlan.BeforePost = [](data::TClientDataSet& d) {
    const std::string tipo = d.FieldByName("TIPO_DIARIA").AsString();
    if (tipo != "D" && tipo != "H") {
      MostraMensagem("O Tipo de Cobrança deve ser <D>ia ou <H>ora! Corrija antes de salvar.", 2);
      data::Abort();
    }
  };
  // The handler belongs to the field of the dataset just opened, so it is attached after each
  // opening.
  cdsPlan.AfterOpen = [this](data::TClientDataSet& d) {
    if (data::TField* id = d.FindField("ID_PROCED")) id->OnChange = [this](data::TField& f) { ID_PROCEDChange(f); };
  };
  OnClose = [this](web::CloseAction&) { Registro().Close(); };
}

// Fills the table combos, then follows one of two paths. Without a positive Tag the form stays
// ready for a search. With one, it runs a search, finds the insurer whose code is the Tag, hides
// the search tab and goes straight into editing; if the code is not in the list, it stays in the
// state without the edit.
void TfrmConvenios::UniFormShow() {
  ConfiguraFormulario(this, Def().direito);
  pnNavegar->SetVisible(false);
  pgcPrincipal->SetActivePage(tsCadastro);

  Tdm& d = dm();
  data::TClientDataSet tabelas("cdsTabelas");
  d.cdsGet_Data.CommandText = TTabelas::Classe().Get_SQL(kSGBD, 0);
  d.cdsGet_Data.Params.clear();
  d.OpenSetDataTo(d.cdsGet_Data, tabelas);
  std::vector<std::string> todas, servicos;
  for (tabelas.First(); !tabelas.Eof(); tabelas.Next()) {
    const std::string codigo = tabelas.FieldByName("CD_TABELA").AsString();
    todas.push_back(codigo);
    // The pharmacy table is kept out of the service combos, which have no pharmacy panel to
    // complete it.
    if (codigo != kFarmaciaConvenios) servicos.push_back(codigo);
  }
  dbcCD_TAB_MED->SetItems(todas);
  dbcCD_TAB_MAT->SetItems(todas);
  for (web::DBComboBox* cb : combos_servicos) cb->SetItems(servicos);
  Estado(false);
  dbcTIPO_CIHChange();
  // Opened for one insurer (by the price form among others), it does not open the price form again.
  btnMedMat->SetVisible(Tag() <= 0);
  if (Tag() <= 0) return;
  Pesquisa(1);
  if (!cdsLista.Locate("CD_CONVENIO", data::Variant(static_cast<int64_t>(Tag())))) return;
  tsCadastro->SetTabVisible(false);
  btnAlterarClick();
}

// Reads a column as text, or gives an empty string when there is no record, so the change handlers
// can run at any time. A dataset being edited is read even if it counts as empty, as with a first
// record not yet posted. The cast is there because Registro() is not const.
std::string TfrmConvenios::Valor(const std::string& campo) const {
  const data::TClientDataSet& c = const_cast<TfrmConvenios*>(this)->Registro();
  if (!c.Active() || (c.IsEmpty() && !Editando(c))) return "";
  return c.FieldByName(campo).AsString();
}

// Shows the sections that apply to the insurer's type. An empty type or 0 hides tables,
// coefficients, patient and account requirements and the references tab, while 1 shows them. The
// plan panel depends only on its own flag, whatever the type.
void TfrmConvenios::dbcTIPO_CIHChange() {
  const std::string tipo = Valor("TIPO_CIH");
  const bool conveniado = !tipo.empty() && tipo != "0";
  for (web::Control* p : std::initializer_list<web::Control*>{pnTabelas, pnCoeficientes, pnPaciente, pnConta})
    p->SetVisible(conveniado);
  tsReferencias->SetTabVisible(conveniado);
  pnPlanos->SetVisible(Valor("FLG_EXIGE_PLANO_PAC") == "T");
}

// Shows the pharmacy options for medicines only while the pharmacy table is selected; with no
// record open Valor is empty and the panel is hidden.
void TfrmConvenios::dbcCD_TAB_MEDChange() { pnFarmaciaMed->SetVisible(Valor("CD_TAB_MED") == kFarmaciaConvenios); }

void TfrmConvenios::dbcCD_TAB_MATChange() { pnFarmaciaMat->SetVisible(Valor("CD_TAB_MAT") == kFarmaciaConvenios); }

// Replaces the statement instead of adding a condition to it, so whatever the caller put in sql is
// dropped. A blank box lists all the insurers statement 0 returns, by name; otherwise statement 3
// takes the text as a contained match, so saude becomes %SAUDE%.
void TfrmConvenios::MontaPesquisa(std::string& sql, std::vector<data::TParam>& params) {
  const std::string nome = Trim(edNome->Text());
  if (nome.empty()) {
    sql = TConvenios::Classe().Get_SQL(kSGBD, 0) + " ORDER BY C.NOME";
    return;
  }
  sql = TConvenios::Classe().Get_SQL(kSGBD, 3);
  params.push_back({"NOME", data::Variant("%" + UpperCase(nome) + "%")});
}

// Loads cdsPlan with the statement of TPlanos chosen by indice; params must match the parameters
// of that statement.
void TfrmConvenios::AbrePlanos(int indice, std::vector<data::TParam> params) {
  Tdm& d = dm();
  d.cdsGet_Data.CommandText = TPlanos::Classe().Get_SQL(kSGBD, indice);
  d.cdsGet_Data.Params = std::move(params);
  d.OpenSetDataTo(d.cdsGet_Data, cdsPlan);
  // cdsGet_Data is shared by other queries, so the parameters are removed once the plans have been
  // loaded.
  d.cdsGet_Data.Params.clear();
}

// The base loads the insurer first, because the three handlers at the end read its values to
// choose the visible panels. The plans are fetched by the code of the list row.
void TfrmConvenios::CarregaLinha() {
  TfrmCadastro::CarregaLinha();
  AbrePlanos(2, {{"CD_CONVENIO", cdsLista.FieldByName("CD_CONVENIO").Value()}});
  dbcTIPO_CIHChange();
  dbcCD_TAB_MEDChange();
  dbcCD_TAB_MATChange();
}

// Opens the plans as well, so the grid no longer shows those of the previously selected insurer.
// Append comes before the change handlers, which must see the new record and not the old one.
void TfrmConvenios::btnIncluirClick() {
  try {
    AbreRegistro(1, {});
    AbrePlanos(1, {});
    Registro().Append();
    Estado(true);
    pnNavegar->SetVisible(false);
    dbcTIPO_CIHChange();
    dbcCD_TAB_MEDChange();
    dbcCD_TAB_MATChange();
    pgcPrincipal->SetActivePage(tsVisualizar);
    // The code can be typed only for a new insurer; btnAlterarClick disables it.
    dbeCD_CONVENIO->SetEnabled(true);
    dbeCD_CONVENIO->SetFocus();
  } catch (const std::exception&) {
    MostraMensagem("Impossível incluir registro!", 0);
  }
}

// Needs an open record that is not empty, otherwise it only warns. The record enters editing
// before the screen changes, so a failure in Edit leaves the panels and the active page as they
// were.
void TfrmConvenios::btnAlterarClick() {
  data::TClientDataSet& c = Registro();
  if (!c.Active() || c.IsEmpty()) {
    MostraMensagem("Nenhum registro foi selecionado!", 2);
    return;
  }
  try {
    c.Edit();
    Estado(true);
    pnNavegar->SetVisible(false);
    pgcPrincipal->SetActivePage(tsVisualizar);
    dbcTIPO_CIHChange();
    dbcCD_TAB_MEDChange();
    dbcCD_TAB_MATChange();
    // The plans refer to the insurer by this code, so it stays fixed once the insurer exists.
    dbeCD_CONVENIO->SetEnabled(false);
    dbeNOME->SetFocus();
  } catch (const std::exception&) {
    MostraMensagem("Impossivel alterar registro!", 0);
  }
}

// The checks are chained with &&, so the first blank field stops the rest and only its message
// appears.
bool TfrmConvenios::ValidaGravacao() {
  return Obrigatorio("CD_CONVENIO", "O Código do Convênio é obrigatório!", dbeCD_CONVENIO) &&
         Obrigatorio("NOME", "O Nome do convênio é obrigatório!", dbeNOME) &&
         Obrigatorio("ABRV_CONVENIO", "A Abreviação do convênio é obrigatória!", dbeABRV_CONVENIO) &&
         Obrigatorio("TIPO_CIH", "O tipo de Orvalune do convênio é obrigatório!", dbcTIPO_CIH);
}

// Posts plans and insurer locally, aligns the plans with the insurer's code and sends both
// datasets together. The order matters: a plan refused by BeforePost ends the save before the
// insurer is posted, and the code can be copied only after the insurer has been posted.
void TfrmConvenios::btnSalvarClick() {
  if (!ValidaGravacao()) return;
  data::TClientDataSet& c = Registro();
  try {
    PostaDataSet(cdsPlan);
  } catch (const data::EAbort&) {
    return;
  }
  PostaDataSet(c);
  // Every plan is stored under the code of the insurer saved with it (0 takes the generated one).
  if (cdsPlan.Active()) {
    const data::Variant codigo = c.FieldByName("CD_CONVENIO").Value();
    cdsPlan.DisableControls();
    for (cdsPlan.First(); !cdsPlan.Eof(); cdsPlan.Next()) {
      // A plan that already has the right code is skipped, so it is not marked as changed for
      // nothing.
      if (cdsPlan.FieldByName("CD_CONVENIO").AsString() == codigo.AsString()) continue;
      cdsPlan.Edit();
      cdsPlan.FieldByName("CD_CONVENIO").SetValue(codigo);
      cdsPlan.Post();
    }
    cdsPlan.EnableControls();
    cdsPlan.ProviderName = "dmOvlu.dspPlan";
  }
  ShowMask("Aguarde ...");
  // The insurer is listed before its plans, the reverse of the order used when deleting, so a new
  // insurer precedes the rows that refer to it. A result of 0 means the save succeeded.
  const bool gravou = dm().GravaDados({&c, &cdsPlan}) == 0;
  HideMask();
  // A refused save keeps the editing state and the user's changes.
  if (gravou) ConcluiGravacao(Tag() > 0);
}

// With a Tag the form was opened for a single insurer, so cancelling closes it. Otherwise closing
// both datasets drops the pending changes, and the selected list row, if there is one, is loaded
// again.
void TfrmConvenios::btnCancelarClick() {
  if (Tag() > 0) {
    FechaFormulario();
    return;
  }
  Registro().Close();
  cdsPlan.Close();
  pgcPrincipal->SetActivePage(tsVisualizar);
  Estado(false);
  // Without a search there is no row to return to, so the navigation panel is hidden and nothing
  // is loaded.
  if (!cdsLista.Active()) {
    pnNavegar->SetVisible(false);
    return;
  }
  pnNavegar->SetVisible(!cdsLista.IsEmpty());
  if (!cdsLista.IsEmpty()) CarregaLinha();
}

std::string TfrmConvenios::PerguntaExclusao() {
  return "Deseja excluir o convênio " + Registro().FieldByName("NOME").AsString() + " ?";
}

// Deletes the insurer and its plans as one operation after the user confirms. The rows are removed
// locally first and the database changes only with GravaDados; the list is searched again only
// when that returns 0.
void TfrmConvenios::btnExcluirClick() {
  data::TClientDataSet& c = Registro();
  if (!c.Active() || c.IsEmpty()) {
    MostraMensagem("Nenhum registro foi selecionado!", 2);
    return;
  }
  try {
    if (MostraPergunta(PerguntaExclusao(), 3, 3, false) != web::mrYes) return;
    if (cdsPlan.Active()) {
      // Going to the first row before each deletion empties the dataset wherever the cursor was; a
      // loop that moved on with Next could skip rows.
      while (!cdsPlan.IsEmpty()) {
        cdsPlan.First();
        cdsPlan.Delete();
      }
      cdsPlan.ProviderName = "dmOvlu.dspPlan";
    }
    c.Delete();
    // The plans go before the insurer.
    if (dm().GravaDados({&cdsPlan, &c}) == 0) Pesquisa(RegistroAtual(cdsLista));
  } catch (const std::exception&) {
    MostraMensagem("Impossível excluir este registro!", 0);
  }
}

// The grid itself posts on the arrows and appends on the down arrow at the last row.
void TfrmConvenios::dbgPlanosKeyDown(int tecla) {
  // Plans can be changed only while the insurer is being inserted or edited, since they are saved
  // together with it.
  if (!cdsPlan.Active() || !Editando(Registro())) return;
  try {
    switch (tecla) {
      case web::kKeyF2:
        btnProcedimentoClick();
        break;
      case web::kKeyInsert:
        // Appending can first post the plan still being typed, so the check on the charging type
        // may abort it; the catch below ends that quietly because the message has already been
        // shown.
        cdsPlan.Append();
        break;
      case web::kKeyDelete:
        if (!cdsPlan.IsEmpty()) cdsPlan.Delete();
        break;
      // Other keys return here, without the row refresh that follows the handled ones.
      default:
        return;
    }
  } catch (const data::EAbort&) {
  }
  dbgPlanos->RefreshRow();
}

// Puts the current plan in editing and offers the procedures of the insurer's hospital table.
// Setting ID_PROCED sets off ID_PROCEDChange, which fills in the rest, so nothing else is copied
// here.
void TfrmConvenios::btnProcedimentoClick() {
  if (!cdsPlan.Active()) return;
  EditaDataSet(cdsPlan);
  const data::Variant id = EscolheProcedimento(Registro().FieldByName("CD_TAB_HOSP").AsString());
  if (!id.IsNull()) cdsPlan.FieldByName("ID_PROCED").SetValue(id);
}

// Completes the plan row from the procedure and checks that the procedure suits the insurer. The
// lookup must come first, because the check uses the CD_TABELA it has just filled. An empty
// identifier, or a plan without an insurer code, is not checked.
void TfrmConvenios::ID_PROCEDChange(data::TField& campo) {
  ProcuraProcedimento(campo, "CD_PROCED,DE_PROCED,CD_TABELA");
  data::TClientDataSet& plano = campo.DataSet();
  if (!campo.IsNull() && !plano.FieldByName("CD_CONVENIO").IsNull()) {
    const data::TClientDataSet& c = Registro();
    const std::string tabela = plano.FieldByName("CD_TABELA").AsString();
    // The procedure's table must equal one of the insurer's three service tables or its
    // abbreviation. With tables A, B and C, a procedure from B passes, while one from D brings up
    // the question, and any answer but yes clears the identifier.
    bool valida = false;
    for (const char* f : {"CD_TAB_PROF", "CD_TAB_HOSP", "CD_TAB_SADT", "ABRV_CONVENIO"})
      valida |= c.Active() && c.FieldByName(f).AsString() == tabela;
    if (!valida && MostraPergunta("Procedimento inválido para o Convênio! Deseja continuar mesmo assim?", 3, 3,
                                  false) != web::mrYes)
      campo.Clear();
  }
  dbgPlanos->RefreshRow();
  dbgPlanos->SetFocus();
}

void TfrmConvenios::btnExcessoesClick() {
  const data::TClientDataSet& c = Registro();
  if (!c.Active() || c.IsEmpty()) return;
  TfrmExcessoes_CH_Convenio& f = frmExcessoes_CH_Convenio();
  // The code must be set before the form is shown, since its UniFormShow loads the exceptions by
  // it.
  f.vConvenio = static_cast<int>(c.FieldByName("CD_CONVENIO").Value().AsInt64());
  f.ShowModal();
}

// Needs a loaded insurer and a list row, because the code comes from the list and not from the
// record.
void TfrmConvenios::btnMedMatClick() {
  const data::TClientDataSet& c = Registro();
  if (!c.Active() || c.IsEmpty() || !cdsLista.Active() || cdsLista.IsEmpty()) {
    MostraMensagem("Nenhum registro foi selecionado!", 2);
    return;
  }
  // An instance of its own for the one insurer, whatever the menu's tab of it shows.
  auto f = std::make_unique<TfrmMedMat_Convenio>();
  // The insurer's code travels in the Tag, as it does for this form; the instance is destroyed
  // once ShowModal has returned.
  f->SetTag(cdsLista.FieldByName("CD_CONVENIO").AsInteger());
  f->ShowModal();
}

bool TfrmConvenios::Imprime() {
  ImprimeLista(cdsLista, "Convenios", "convenios.json", false);
  return true;
}

// ---- CH exceptions ----

TfrmExcessoes_CH_Convenio& frmExcessoes_CH_Convenio() {
  return web::Session::Current().Single<TfrmExcessoes_CH_Convenio>();
}

// Builds the grid of exceptions, in which a procedure gets its own CH for one insurer. Buttons and
// grid keys both end in KeyDown, so an action is coded only once. The user enters the procedure
// identifier and the CH, and the read-only columns follow from those two.
TfrmExcessoes_CH_Convenio::TfrmExcessoes_CH_Convenio() : web::Form("frmExcessoes_CH_Convenio") {
  SetCaption(".: Tabela de Excessões de Cobrança");
  lblConvenio = Add<web::Label>("lblConvenio", "Convênio: ");
  auto* pnBotoes = Add<web::Panel>("pnBotoesExcessao", web::Panel::Direction::kRow);
  btnProcedimento = pnBotoes->Add<web::Button>("btnProcedimentoExcessao", "[F2] - Procedimento");
  btnCoeficiente = pnBotoes->Add<web::Button>("btnCoeficiente", "[F4] - Coeficiente");
  btnExcluir = pnBotoes->Add<web::Button>("btnExcluirExcessao", "[Delete] - Excluir");
  dbgExcessao = Add<web::DBGrid>("dbgExcessao");
  dbgExcessao->SetReadOnly(false);
  dbgExcessao->SetPaged(false);
  dbgExcessao->AddColumn("ID_PROCED", "Ident.");
  dbgExcessao->AddColumn("CD_PROCED", "Código").ReadOnly = true;
  dbgExcessao->AddColumn("DE_PROCED", "Procedimento").ReadOnly = true;
  dbgExcessao->AddColumn("CD_COE_ALTERNATIVO", "CH");
  dbgExcessao->AddColumn("VALOR_COE", "Valor").ReadOnly = true;
  dbgExcessao->SetDataSet(&cdsExcessao);
  Add<web::Label>("lblObs", "Obs.: Será cobrado sempre o valor no CH informado acima nas contas");
  auto* pnRodape = Add<web::Panel>("pnRodapeExcessao", web::Panel::Direction::kRow);
  btnOk = pnRodape->Add<web::Button>("btnOkExcessao", "OK");
  btnCancelar = pnRodape->Add<web::Button>("btnCancelarExcessao", "Cancelar");

  btnProcedimento->OnClick = [this] { KeyDown(web::kKeyF2); };
  btnCoeficiente->OnClick = [this] { KeyDown(web::kKeyF4); };
  btnExcluir->OnClick = [this] { KeyDown(web::kKeyDelete); };
  dbgExcessao->OnKeyDown = [this](int tecla, bool, bool) { KeyDown(tecla); };
  btnOk->OnClick = [this] { btnOkClick(); };
  btnCancelar->OnClick = [this] { btnCancelarClick(); };

  cdsExcessao.OnNewRecord = [this](data::TClientDataSet& d) {
    // The grid has no insurer column, so a new row takes the code the caller left in vConvenio.
    d.FieldByName("CD_CONVENIO").SetAsInteger(vConvenio);
  };
  cdsExcessao.BeforePost = [](data::TClientDataSet& d) {
    // The CH is checked before the procedure, so a row lacking both reports the CH. Each abort
    // keeps the row from being posted.
    if (d.FieldByName("CD_COE_ALTERNATIVO").AsString().empty()) {
      MostraMensagem("Informe o CH para este procedimento!", 2);
      data::Abort();
    }
    if (d.FieldByName("ID_PROCED").IsNull()) {
      MostraMensagem("Informe o procedimento!", 2);
      data::Abort();
    }
  };
  // Attaches the lookups to the fields after each opening: the identifier brings code and
  // description, the CH brings its value. Each then refreshes the row to show the new columns and
  // returns the focus to the grid.
  cdsExcessao.AfterOpen = [this](data::TClientDataSet& d) {
    if (data::TField* id = d.FindField("ID_PROCED"))
      id->OnChange = [this](data::TField& f) {
        ProcuraProcedimento(f, "CD_PROCED,DE_PROCED");
        dbgExcessao->RefreshRow();
        dbgExcessao->SetFocus();
      };
    if (data::TField* coe = d.FindField("CD_COE_ALTERNATIVO"))
      coe->OnChange = [this](data::TField& f) {
        ValidaCampoTabela("COEFICIENTES", "CD_COE", "VALOR_COE", "VALOR_COE", "Coeficiente não encontrado!", "S", &f,
                          "S");
        dbgExcessao->RefreshRow();
        dbgExcessao->SetFocus();
      };
  };
  OnShow = [this] { UniFormShow(); };
}

// Loads the insurer's name for the heading and then its exceptions, both by vConvenio and through
// the shared cdsGet_Data, whose parameters are cleared at the end.
void TfrmExcessoes_CH_Convenio::UniFormShow() {
  Tdm& d = dm();
  const std::vector<data::TParam> convenio = {{"CD_CONVENIO", data::Variant(static_cast<int64_t>(vConvenio))}};
  data::TClientDataSet conv("cdsConvenio");
  d.cdsGet_Data.CommandText = TConvenios::Classe().Get_SQL(kSGBD, 2);
  d.cdsGet_Data.Params = convenio;
  d.OpenSetDataTo(d.cdsGet_Data, conv);
  // An insurer that is not found leaves the name blank instead of reading a field from an empty
  // dataset.
  lblConvenio->SetCaption("Convênio: " + (conv.IsEmpty() ? std::string() : conv.FieldByName("NOME").AsString()));
  d.cdsGet_Data.CommandText = TProced_conv_ch::Classe().Get_SQL(kSGBD, 2);
  d.cdsGet_Data.Params = convenio;
  d.OpenSetDataTo(d.cdsGet_Data, cdsExcessao);
  d.cdsGet_Data.Params.clear();
  // The grid opens ready for typing: on a new row if there are no exceptions yet, otherwise with
  // the current one in editing.
  if (cdsExcessao.IsEmpty()) {
    cdsExcessao.Append();
  } else {
    cdsExcessao.Edit();
  }
}

// F2 looks up a procedure, F4 a coefficient, and Delete removes the current row locally until OK
// sends the changes. Other keys do nothing here.
void TfrmExcessoes_CH_Convenio::KeyDown(int tecla) {
  if (!cdsExcessao.Active()) return;
  if (tecla == web::kKeyF2) {
    EditaDataSet(cdsExcessao);
    // The empty table name replaces the one left by an earlier lookup, for instance the hospital
    // table of a plan.
    const data::Variant id = EscolheProcedimento("");
    if (!id.IsNull()) cdsExcessao.FieldByName("ID_PROCED").SetValue(id);
  } else if (tecla == web::kKeyF4) {
    PesquisaCampo("Coeficientes", "COEFICIENTES", "CD_COE", "DE_COE", cdsExcessao.FieldByName("CD_COE_ALTERNATIVO"),
                  ClasseFormulario<TfrmCoeficientes>("TfrmCoeficientes", "F_Coeficientes"));
  } else if (tecla == web::kKeyDelete && !cdsExcessao.IsEmpty()) {
    cdsExcessao.Delete();
  }
}

// Posts the row being typed and sends the changes. If BeforePost aborts, nothing is sent and the
// form stays open, the message having been shown already.
void TfrmExcessoes_CH_Convenio::btnOkClick() {
  try {
    PostaDataSet(cdsExcessao);
  } catch (const data::EAbort&) {
    return;
  }
  // The provider has to be named before GravaDados, because the dataset was filled through the
  // general cdsGet_Data.
  cdsExcessao.ProviderName = "dmOvlu.dspExcessao";
  dm().GravaDados({&cdsExcessao});
}

// Drops the row being edited and closes the dialog without sending anything; rows posted earlier
// are discarded too, since the next showing loads the exceptions again.
void TfrmExcessoes_CH_Convenio::btnCancelarClick() {
  if (Editando(cdsExcessao)) cdsExcessao.Cancel();
  SetModalResult(web::mrCancel);
}

}  // namespace orv

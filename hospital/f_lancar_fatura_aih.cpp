/*
 * Builds and runs the entry form for billing a hospital admission under an AIH. The constructor
 * lays out the pages from constant field tables, and the controls edit the shared admission
 * dataset directly, beside one dataset of authorised procedures and one of performed ones. Opening
 * loads all three and leaves the admission in edit mode. Leaving a field gives an early warning,
 * while saving checks the required data again, posts the open rows, renumbers the performed
 * procedures and writes. Saving, cancelling and deleting all finish by closing the datasets, which
 * is what lets the form close.
 */
#include "hospital/f_lancar_fatura_aih.h"

#include <optional>

#include "billing/u_dm_ovlu.h"
#include "hospital/f_registro_nascimento.h"
#include "hospital/f_seleciona_aih_apresentacao.h"
#include "hospital/u_regras_aih.h"
#include "model/u_classe_Convenios.h"
#include "model/u_classe_Inter_proced_autorizado.h"
#include "model/u_classe_Inter_proced_realizado.h"
#include "model/u_classe_Internacao.h"
#include "model/u_classe_caduni.h"
#include "platform/base/text.h"
#include "platform/data/errors.h"
#include "platform/data/field_values.h"
#include "platform/web/data_field.h"
#include "platform/web/session.h"
#include "shell/u_configura_form.h"
#include "shell/u_dm_principal.h"
#include "shell/u_funcoes.h"
#include "shell/u_funcoes_dataset.h"
#include "shell/u_mensagens.h"
#include "shell/u_pesquisa.h"
#include "tables/f_pesq_procedimento_geral.h"

namespace orv {

namespace {

using data::TClientDataSet;
using data::TField;
using data::Variant;

// Decides what MontaCampos builds for a field: Edit a text box, Exibe the same box made read-only,
// Data a date box. Lista is handed to the caller's callback, because each list needs its own
// items.
enum class EntradaLancarFaturaAih { Edit, Exibe, Lista, Data };

// Button tag of the form's set-up: enabled while the admission is being edited.
constexpr int kEmEdicao = 55;
// Grid tag of the form's set-up: enabled in either state.
constexpr int kGradeEmEdicao = 88;

// A header field: its column, caption, how it is entered, its mask, the description beside it and the
// search its button opens (an index of kPesquisas, -1 for none, -2 the procedure search).
struct CampoCabecalho {
  const char* coluna;
  const char* rotulo;
  EntradaLancarFaturaAih entrada = EntradaLancarFaturaAih::Edit;
  const char* mascara = "";
  std::vector<const char*> exibe = {};
  // A position in kPesquisas, so that table and these numbers must change together.
  int pesquisa = -1;
};

// The search buttons beside the header codes.
struct Pesquisa {
  const char* botao;
  const char* descricao;
  const char* tabela;
  const char* codigo;
  const char* nome;
  // The admission column that receives the chosen code. It can differ from the code column of the
  // searched table: the discharge reason is read from CD_MOTIVO_COB and stored in CD_COBRANCA.
  const char* coluna;
};

// The field tables point here by position: 0 to 7 from the admission page, 8 from the
// sterilisation panel and 9 from the authorisation page. Add new searches at the end, or every
// later number shifts and a button opens the wrong search.
const Pesquisa kPesquisas[] = {
    {"btnModalidade", "Modalidade", "MODALIDADE_INTERNA", "CD_MODALIDADE", "DE_MODALIDADE", "CD_MODALIDADE"},
    {"btnMotivoAlta", "Motivo Alta", "MOTIVO_COBRANCA", "CD_MOTIVO_COB", "DE_MOTIVO_COB", "CD_COBRANCA"},
    {"btnClinica", "Clínica", "CLINICA", "CD_CLINICA", "DE_CLINICA", "CD_CLINICA"},
    {"btnCarater", "Caráter Internação", "CARATER_INTERNA", "CD_CARATER_INTERNA", "DE_CARATER_INTERNA",
     "CD_CARATER_INTERNA"},
    {"btnCidPrincipal", "CID", "CID", "CD_CID", "DESCRICAO", "CD_CID_PRINC"},
    {"btnCidSecundario", "CID", "CID", "CD_CID", "DESCRICAO", "CD_CID_SEC"},
    {"btnCidAssociado", "CID", "CID", "CD_CID", "DESCRICAO", "CD_CID_ASSOC"},
    {"btnCidObito", "CID", "CID", "CD_CID", "DESCRICAO", "CD_CID_MORTE"},
    {"btnCidIndicacao", "CID", "CID", "CD_CID", "DESCRICAO", "CD_CID_INDICACAO"},
    {"btnAuditor", "Auditor", "CADMEDICO", "CD_MEDICO", "NOME", "CD_AUDITOR"},
};
// Kept below zero so that the `pesquisa >= 0` test in MontaCampos never uses it as an index, and
// different from -1, which gives a field no button.
constexpr int kPesquisaProcedimento = -2;

// The order here is the order on screen, three fields to a row. The performed procedure is entered
// by its internal id, so its code and description are listed as read-only companions to let the
// user recognise it.
const std::vector<CampoCabecalho> kInternacao = {
    {"APRESENTACAO", "Apresentação", EntradaLancarFaturaAih::Edit, "99/9999"},
    {"AIH", "AIH"},
    {"CD_MODALIDADE", "Modalidade", EntradaLancarFaturaAih::Edit, "", {"DE_MODALIDADE"}, 0},
    {"AIH_ANTERIOR", "AIH Anterior"},
    {"AIH_POSTERIOR", "AIH Posterior"},
    {"CD_COBRANCA", "Motivo Alta", EntradaLancarFaturaAih::Edit, "", {"DE_MOTIVO_COB"}, 1},
    {"CD_CLINICA", "Clínica", EntradaLancarFaturaAih::Edit, "", {"DE_CLINICA"}, 2},
    {"CD_CARATER_INTERNA", "Caráter da Internação", EntradaLancarFaturaAih::Edit, "", {"DE_CARATER_INTERNA"}, 3},
    {"MEDICO_RESPONSAVEL", "Profissional Responsável", EntradaLancarFaturaAih::Exibe},
    {"CD_PROCED", "Procedimento Solicitado", EntradaLancarFaturaAih::Exibe, "", {"DE_PROCED"}},
    {"FLG_MUDANCA_PROC", "Mudança de Procedimento?", EntradaLancarFaturaAih::Lista},
    {"ID_PROCED_REA",
     "Procedimento Realizado",
     EntradaLancarFaturaAih::Edit,
     "",
     {"CD_PROCED_REA", "DE_PROCED_REA"},
     kPesquisaProcedimento},
    {"CD_CID_PRINC", "CID Principal", EntradaLancarFaturaAih::Edit, "", {"CID_PRINC"}, 4},
    {"CD_CID_SEC", "CID Secundário", EntradaLancarFaturaAih::Edit, "", {"CID_SECUND"}, 5},
    {"CD_CID_ASSOC", "CID Causas Associadas", EntradaLancarFaturaAih::Edit, "", {"CID_ASSOC"}, 6},
    {"CD_CID_MORTE", "CID Óbito", EntradaLancarFaturaAih::Edit, "", {"CID_MORTE"}, 7},
    {"NRO_DECL_OBITO", "Declaração de Óbito"},
};

// UTI_TOTAL is display only here, while the month counts beside it are typed. The auditor's
// council and CNS are also only shown, since the user picks the auditor by code.
const std::vector<CampoCabecalho> kAutorizacao = {
    {"MES_INI_UTI", "Mês Inicial"},
    {"MES_ANT_UTI", "Mês Anterior"},
    {"MES_ALTA_UTI", "Mês Alta"},
    {"UTI_TOTAL", "Total", EntradaLancarFaturaAih::Exibe},
    {"MES_ACOMP_UTI", "Dias Acomp."},
    {"DT_AUTORIZA_AUDITOR", "Data Autorização", EntradaLancarFaturaAih::Data},
    {"CD_AUDITOR", "Auditor", EntradaLancarFaturaAih::Edit, "", {"MEDICO_AUDITOR"}, 9},
    {"MEDICO_AUDITOR_TIPCODIGO", "Conselho", EntradaLancarFaturaAih::Exibe},
    {"MEDICO_AUDITOR_CNS", "CNS", EntradaLancarFaturaAih::Exibe},
};

// NRO_VIVOS, NRO_ALTAS, NRO_TRANSF and NRO_OBITOS are the four counts that ValidaSaidas compares.
// The stillborn count takes no part in that check.
const std::vector<CampoCabecalho> kPartoNascidos = {
    {"NRO_VIVOS", "Vivos"}, {"NRO_MORTOS", "Mortos"}, {"PRE_NATAL", "Código RuzPreNatal"},
    {"NRO_ALTAS", "Alta"},  {"NRO_TRANSF", "Transf."}, {"NRO_OBITOS", "Óbito"},
};
const std::vector<CampoCabecalho> kPartoGestor = {
    {"CPF_GESTOR", "CPF do Gestor", EntradaLancarFaturaAih::Edit, "999.999.999-99"},
    {"DT_AUTORIZA_GESTOR", "Data Autorização", EntradaLancarFaturaAih::Data},
};
const std::vector<CampoCabecalho> kPartoLaqueadura = {
    {"FILHOS", "Qtd. Filhos"},
    {"CD_CID_INDICACAO",
     "CID Indicação ( Só para laqueadura )",
     EntradaLancarFaturaAih::Edit,
     "",
     {"CID_INDICACAO"},
     8},
};

// ListaDeCodigos recognises this list and kGestanteRisco by address, not by content, to show only
// "Sim" and "Não". A copy passed in their place would show the whole item.
const std::vector<std::string> kMudanca = {"S - Sim", "N - Não"};
const std::vector<std::string> kGestanteRisco = {"S - Sim", "N - Não"};
const std::vector<std::string> kGrauInstrucao = {"1-Analfabeto", "2-Primeiro Grau", "3-Segundo Grau",
                                                 "4-Terceiro Grau"};
// The code is the text before the first hyphen, so "06-DIU" is stored as "06". Codes are matched
// as text, and a stored "6" would not select that item.
const std::vector<std::string> kMetodos = {
    "01-LAM",         "02-Ogino-Knaus", "03-Temp.Basal",       "04-Billings",
    "05-Cinto Térmico", "06-DIU",       "07-Diafragma",        "08-Preservativo",
    "09-Espermicida", "10-Hormônio Oral", "11-Hormônio Injetável", "12-Coito Interrompido"};
const std::vector<std::string> kAutorizacaoParto = {"001 - Tempo permanência abaixo do limite",
                                                    "002 - Idade do paciente menor que faixa etária",
                                                    "003 - Idade do paciente maior que faixa etária"};
// These items edit the same column as kAutorizacaoParto, so the codes of the two lists must stay
// distinct to be told apart. btnSalvarClick writes "134" from this list by itself when the patient
// has no CNS and the user agrees.
const std::vector<std::string> kAutorizacaoCritica = {
    "000 - NENHUMA",
    "007 - TEMPO DE PERMANÊNCIA",
    "008 - IDADE MENOR",
    "009 - Idade Menor e Tempo de Permanência",
    "010 - IDADE MAIOR",
    "011 - Idade Maior e Tempo de Permanência",
    "014 - QUANTIDADE",
    "015 - Quantidade e Tempo de Permanência",
    "016 - Quantidade e Idade Menor",
    "017 - Quantidade, Idade Menor e Permanência",
    "018 - Quantidade e Idade Maior",
    "019 - Quantidade, Idade Maior e Permanência",
    "070 - TELEFONE",
    "071 - Telefone e Tempo de Permanência",
    "072 - Telefone e Idade Menor",
    "073 - Telefone, Idade Menor e Permanência",
    "074 - Telefone e Idade Maior",
    "075 - Telefone, Idade. Maior Permanência",
    "078 - Telefone e Quantidade",
    "079 - Telefone, Quantidade e Permanência",
    "080 - Telefone, Quantidade e Idade Menor",
    "081 - Telefone, Quantidade, Idade Menor e Permanência",
    "082 - Telefone, Quantidade e Idade Maior",
    "083 - Telefone, Quantidade, Idade Maior e Permanência",
    "134 - CNS DO PACIENTE",
    "135 - CNS e Tempo de Permanência",
    "136 - CNS e Idade Menor",
    "137 - CNS, Idade Menor e Tempo de Permanência",
    "138 - CNS e Idade Maior",
    "139 - CNS, Idade Maior e Tempo de Permanência",
    "142 - CNS e Quantidade",
    "143 - CNS, Quantidade e Tempo de Permanência",
    "144 - CNS, Quantidade e Idade Menor",
    "145 - CNS, Quantidade, Idade Menor e Permanência",
    "146 - CNS, Quantidade e Idade Maior",
    "147 - CNS, Quantidade, Idade Maior e Permanência",
    "198 - CNS e Telefone",
    "199 - CNS, Telefone e Tempo de Permanência",
    "200 - CNS, Telefone e Idade Menor",
    "201 - CNS, Telefone, Idade Menor e Permanência",
    "202 - CNS, Telefone e Idade Maior",
    "203 - CNS, Telefone, Idade Maior e Permanência",
    "206 - CNS, Telefone e Quantidade",
    "207 - CNS, Telefone, Quantidade e Permanência",
    "208 - CNS, Telefone, Quantidade e Idade Menor",
    "209 - CNS, Telefone, Qtde, Idade Menor e Permanência",
};

// The stored code of a list item: the text before its first "-".
std::string CodigoDoItem(const std::string& item) { return Trim(item.substr(0, item.find('-'))); }

// The shown text of a list item: "Sim" for "S - Sim", the whole item when its code is part of it.
std::string TextoDoItem(const std::string& item, bool so_texto) {
  // Lists whose code means something to the user keep it in view. For the others "S - Sim" has its
  // hyphen at position 2, and the rest, once trimmed, is "Sim".
  if (!so_texto) return item;
  const size_t traco = item.find('-');
  return traco == std::string::npos ? item : Trim(item.substr(traco + 1));
}


namespace lancar_fatura_aih {
// Keeps "not filled in" apart from zero: a missing column, a null, a blank or text that is not a
// whole number gives no value, while "0" gives 0. ValidaSaidas passes this difference on to the
// rule that compares the counts.
std::optional<int> Numero(const TClientDataSet& ds, const char* campo) {
  const TField* f = ds.FindField(campo);
  if (!f || f->IsNull() || Trim(f->AsString()).empty()) return std::nullopt;
  return TryStrToInt(Trim(f->AsString()));
}
}  // namespace lancar_fatura_aih

// A missing column and a null date both give no value, so callers can skip a rule that depends on
// the date instead of testing the field first.
std::optional<Date> DataDe(const TClientDataSet& ds, const char* campo) {
  const TField* f = ds.FindField(campo);
  if (!f || f->IsNull()) return std::nullopt;
  return f->AsDate();
}

// An empty masked month comes back as its bare separator.
bool MesVazio(const std::string& mes) { return IsBlank(mes) || Trim(mes) == "/"; }

// Reads `sql` with `params` through the shared reader into `destino`, which keeps its provider.
void Le(TClientDataSet& destino, const std::string& sql, std::vector<data::TParam> params) {
  // Remembered before the read and put back after it, so that whatever provider the shared reader
  // leaves on the dataset does not replace the one set up for it, such as the name the constructor
  // gives cdsIntPAut.
  const std::string provider = destino.ProviderName;
  dm().AbreConsulta(destino, sql, std::move(params));
  destino.ProviderName = provider;
}

}  // namespace

TfrmLancar_AIH& frmLancar_AIH() { return web::Session::Current().Single<TfrmLancar_AIH>(); }

TfrmLancar_AIH::TfrmLancar_AIH() : web::Form("frmLancar_AIH") {
  // The billing module first: the admission the controls show outlives them.
  dmOvlu();
  SetCaption(".: Lançar Orvalune de AIH");
  cdsIntPAut.ProviderName = "dmOvlu.dspIntPAut";
  // Runs at each opening. It hooks the procedure rule to the field and leaves in Tag the highest
  // item number, read from the last row, so the dataset must already be sorted by ID_ITEM. Rows 1,
  // 2 and 5 leave Tag at 5; an empty list leaves 0.
  cdsIntPAut.AfterOpen = [this](TClientDataSet& d) {
    TInter_proced_autorizado::Classe().SetFieldsProperties(d);
    d.FieldByName("ID_PROCED").OnChange = [this](TField& f) { Id_Proced_Aut_OnChange(f); };
    d.Last();
    d.Tag = d.IsEmpty() ? 0 : d.FieldByName("ID_ITEM").AsInteger();
    d.First();
  };
  // Numbers a new row one above the highest number used so far. With Tag at 5 the row becomes 6;
  // if it is cancelled Tag stays at 6 and the next one becomes 7, so gaps are normal and numbers
  // are not reused within a session.
  cdsIntPAut.OnNewRecord = [](TClientDataSet& d) {
    d.Tag = d.Tag + 1;
    d.FieldByName("ID_ITEM").SetAsInteger(d.Tag);
    d.FieldByName("ID_INTERNACAO").SetValue(Interna().FieldByName("ID_INTERNACAO").Value());
  };

  // The header and pages are built in screen order. Exit rules set in MontaInternacao refer to
  // controls that MontaRealizados creates later, which works because they read the members only
  // when they run.
  MontaCabecalho();
  pcInternacao = Add<web::PageControl>("pcInternacao");
  tsInternacao = pcInternacao->AddPage("tsInternacao", "   Informações da Internação   ");
  tsAutorizacao = pcInternacao->AddPage("tsAutorizacao", "   Autorização   ");
  tsRealizados = pcInternacao->AddPage("tsRealizados", "   Procedimentos Realizados   ");
  tsParto = pcInternacao->AddPage("tsParto", "   Parto / Laqueadura / Vasectomia   ");
  tsCritica = pcInternacao->AddPage("tsCritica", "   Liberação de Crítica   ");
  MontaInternacao();
  MontaAutorizacao();
  MontaRealizados();
  MontaParto();
  MontaCritica();

  auto* barra = Add<web::Panel>("pnBotoes", web::Panel::Direction::kRow);
  btnSalvar = barra->Add<web::Button>("btnSalvar", "Salvar");
  btnSalvar->SetWaitText("Aguarde ...");
  btnCancelar = barra->Add<web::Button>("btnCancelar", "Cancelar");
  btnExcluir = barra->Add<web::Button>("btnExcluir", "Excluir");
  btnSair = barra->Add<web::Button>("btnSair", "Sair");
  btnSair->SetEnabled(false);
  btnAbrirLancamentos = barra->Add<web::Button>("btnAbrirLancamentos", "Abrir Lançamentos");
  btnAbrirLancamentos->SetVisible(false);
  for (web::Button* b : {btnSalvar, btnCancelar, btnExcluir}) b->SetTag(88);
  btnSair->SetTag(66);
  btnSalvar->OnClick = [this] { btnSalvarClick(); };
  btnCancelar->OnClick = [this] { btnCancelarClick(); };
  btnExcluir->OnClick = [this] { btnExcluirClick(); };
  btnAbrirLancamentos->OnClick = [this] { btnAbrirLancamentosClick(); };
  OnShow = [this] { UniFormShow(); };
  // Save, cancel and delete are the ways out.
  OnClose = [this](web::CloseAction& acao) {
    if (Interna().Active()) acao = web::CloseAction::None;
  };
}

// The list boxes stop following the admission before the boxes go.
TfrmLancar_AIH::~TfrmLancar_AIH() {
  // The bindings hold plain pointers to the combo boxes, and the grids point at datasets. Both
  // ties are cut here, while the controls still exist, because the base class destroys them only
  // after this body has run.
  listas_.clear();
  for (web::DBGrid* g : {dbgIntPAut, dbgIntPRea}) g->SetDataSet(nullptr);
}

void TfrmLancar_AIH::MontaCabecalho() {
  TClientDataSet& adm = Interna();
  auto* banda = Add<web::Panel>("pnCabecalho");
  // Each row has room for six entries and ends at the first null column, so a row can hold five
  // fields at most before the end mark is lost.
  const struct {
    const char* coluna;
    const char* rotulo;
  } linhas[][6] = {
      {{"CD_INTERNACAO", "Internação:"},
       {"DT_INTERNA", "Entrada:"},
       {"HR_INTERNA", ""},
       {"DT_SAIDA", "Alta: "},
       {"HR_SAIDA", ""},
       {nullptr, nullptr}},
      {{"NMATRICULA", "Paciente:"},
       {"NOME", "Nome: "},
       {"DATANASCIMENTO", "Nascimento: "},
       {"SEXO", "Sexo:"},
       {"NCARTAO", "CNS:"},
       {nullptr, nullptr}},
      {{"FLG_REAPRESENTACAO", "Reapresentação:"}, {"FLG_GLOSADA", "Glosada:"}, {nullptr, nullptr}},
  };
  int n = 0;
  for (const auto& linha : linhas) {
    auto* p = banda->Add<web::Panel>("pnCabecalho" + std::to_string(++n), web::Panel::Direction::kRow);
    for (const auto& c : linha) {
      if (!c.coluna) break;
      // An empty caption makes no label, which places the time right after its date, as with
      // HR_INTERNA after DT_INTERNA.
      if (*c.rotulo) p->Add<web::Label>(std::string("lb") + c.coluna, c.rotulo);
      p->Add<web::DBText>(std::string("dbt") + c.coluna)->SetField(web::DataField(adm, c.coluna));
    }
  }
}

namespace {

// Lays out header fields in rows of three on `pai`; returns the code controls by column.
void MontaCampos(TfrmLancar_AIH& form, web::Container* pai, const std::vector<CampoCabecalho>& campos,
                 const std::string& prefixo, const std::function<void(web::Panel*, const CampoCabecalho&)>& lista) {
  // The callback is called only for fields of kind Lista. Tables without one may pass an empty
  // function, but adding a Lista field to such a table would then throw when the form is built.
  TClientDataSet& adm = Interna();
  web::Panel* grupo = nullptr;
  int n = 0;
  for (const CampoCabecalho& c : campos) {
    // The counter is tested before it is raised and used in the name afterwards. Fields 1, 4 and 7
    // open a new row, and the names end in 1/3 = 0, 4/3 = 1 and 7/3 = 2.
    if (n++ % 3 == 0)
      grupo = pai->Add<web::Panel>("pn" + prefixo + std::to_string(n / 3), web::Panel::Direction::kRow);
    const std::string coluna = c.coluna;
    auto* linha = grupo->Add<web::Panel>("pn" + coluna, web::Panel::Direction::kRow);
    if (c.entrada == EntradaLancarFaturaAih::Lista) {
      lista(linha, c);
      continue;
    }
    web::InputControl* edit;
    if (c.entrada == EntradaLancarFaturaAih::Data) {
      auto* e = linha->Add<web::DBDateEdit>("dbe" + coluna);
      e->SetField(web::DataField(adm, coluna));
      edit = e;
    } else {
      auto* e = linha->Add<web::DBEdit>("dbe" + coluna);
      e->SetField(web::DataField(adm, coluna));
      if (*c.mascara) e->SetMask(c.mascara);
      edit = e;
    }
    edit->SetFieldLabel(c.rotulo);
    // Tag 1 goes with read-only on every display field of this form. AbrirInternacao sets the same
    // pair on the AIH number when it must not be changed.
    if (c.entrada == EntradaLancarFaturaAih::Exibe) {
      edit->SetReadOnly(true);
      edit->SetTag(1);
    }
    if (c.pesquisa >= 0) {
      const Pesquisa& p = kPesquisas[c.pesquisa];
      auto* botao = linha->Add<web::Button>(p.botao, "...");
      botao->SetTag(kEmEdicao);
      botao->SetHint(c.rotulo);
      // The search entry is captured by reference, which holds because kPesquisas lives as long as
      // the program. The chosen code goes straight into the admission's field, and the text box
      // shows it through its binding.
      botao->OnClick = [&p, edit, &form] {
        edit->SetFocus();
        PesquisaCampoSimples(p.descricao, p.tabela, p.codigo, p.nome, Interna().FieldByName(p.coluna));
        // After the admission character the next field is a list, built by the callback and not by
        // this loop, so it is looked up by name when the button is clicked.
        if (std::string_view(p.coluna) == "CD_CARATER_INTERNA")
          if (web::Control* m = form.Controle("FLG_MUDANCA_PROC")) m->SetFocus();
      };
    } else if (c.pesquisa == kPesquisaProcedimento) {
      auto* botao = linha->Add<web::Button>("btnProcedimentoRealizado", "...");
      botao->SetTag(kEmEdicao);
      botao->SetHint(c.rotulo);
      botao->OnClick = [edit] {
        edit->SetFocus();
        TfrmPesq_Procedimento_Geral& f = frmPesq_Procedimento_Geral();
        f.vTabela = "UNIFICADA";
        f.vModalidade = "H";
        // An accepted search may still come back with a closed or empty list. All three cases
        // leave the admission untouched, and only a real row reaches the assignment.
        if (f.ShowModal() != web::mrOk || !f.cdsLista.Active() || f.cdsLista.IsEmpty()) return;
        EditaDataSet(Interna());
        Interna().FieldByName("ID_PROCED_REA").SetValue(f.cdsLista.FieldByName("ID_PROCED").Value());
      };
    }
    for (const char* exibe : c.exibe) {
      auto* e = linha->Add<web::DBEdit>(std::string("dbe") + exibe);
      e->SetField(web::DataField(adm, exibe));
      e->SetReadOnly(true);
      e->SetTag(1);
    }
  }
}

}  // namespace

// Makes a combo box that shows texts but stores codes. Changes travel from box to admission
// through OnChange, and from admission to box through a binding kept in listas_. Both closures
// hold the item list by reference, so it must be one of the lists that outlive the form, not a
// temporary.
web::ComboBox* TfrmLancar_AIH::ListaDeCodigos(web::Container* pai, const std::string& nome, const std::string& coluna,
                                              const std::string& rotulo, const std::vector<std::string>& itens) {
  auto* combo = pai->Add<web::ComboBox>(nome);
  combo->SetFieldLabel(rotulo);
  const bool so_texto = &itens == &kMudanca || &itens == &kGestanteRisco;
  std::vector<std::string> textos;
  for (const std::string& i : itens) textos.push_back(TextoDoItem(i, so_texto));
  combo->SetItems(textos);
  combo->OnChange = [combo, coluna, &itens] {
    const int i = combo->ItemIndex();
    // No selection, as when the box only shows a code that is not in its list, must not overwrite
    // the stored code.
    if (i < 0 || i >= static_cast<int>(itens.size())) return;
    EditaDataSet(Interna());
    Interna().FieldByName(coluna).SetAsString(CodigoDoItem(itens[i]));
  };
  auto valor = web::DataField(Interna(), coluna);
  // Taken before the link is moved into the binding, since the callback needs it to read the
  // current text while the binding owns it.
  web::FieldLink* link = valor.get();
  // A code of another list (both lists of the critique edit one column) is shown as it is and kept.
  listas_.emplace_back(std::make_unique<web::FieldBinding>())->Bind(std::move(valor), [combo, link, &itens] {
    const std::string codigo = Trim(link->Text());
    // With "134" stored, the critique list selects "134 - CNS DO PACIENTE", while the delivery
    // list finds no match and shows the bare "134". A blank code matches nothing and clears the
    // box.
    for (size_t i = 0; i < itens.size(); ++i)
      if (!codigo.empty() && CodigoDoItem(itens[i]) == codigo) {
        combo->SetItemIndex(static_cast<int>(i));
        return;
      }
    combo->SetItemIndex(-1);
    combo->SetText(codigo);
  });
  return combo;
}

void TfrmLancar_AIH::MontaInternacao() {
  MontaCampos(*this, tsInternacao, kInternacao, "Internacao", [this](web::Panel* linha, const CampoCabecalho& c) {
    ListaDeCodigos(linha, std::string("dbe") + c.coluna, c.coluna, c.rotulo, kMudanca);
  });
  // Attaches a rule to a control found by its column name, so MontaCampos must have run first. A
  // name that finds no input control is skipped without a message, so renaming a column in the
  // table also means renaming it here.
  auto saida = [this](const char* coluna, std::function<void()> regra) {
    if (auto* c = dynamic_cast<web::InputControl*>(Controle(coluna))) c->OnExit = std::move(regra);
  };
  saida("AIH", [this] {
    // An empty number passes here, because leaving a field that is still to be filled in is no
    // mistake. btnSalvarClick is where it becomes required.
    const std::string aih = data::RowText(Interna(), "AIH");
    AvisoDeSaida("AIH", aih, !aih.empty() && !ValidaDigitoAIH(aih) ? aih::kDigitoInvalido : "");
  });
  saida("APRESENTACAO", [this] {
    const std::string mes = data::RowText(Interna(), "APRESENTACAO");
    // The discharge date goes along as an optional value, so the month is checked even when the
    // patient has not been discharged.
    const auto erro =
        MesVazio(mes) ? std::nullopt : aih::ErroMesApresentacao(mes, DataDe(Interna(), "DT_SAIDA"));
    AvisoDeSaida("APRESENTACAO", mes, erro.value_or(""));
  });
  saida("CD_CID_SEC", [this] {
    const std::string principal = data::RowText(Interna(), "CD_CID_PRINC"),
                      secundario = data::RowText(Interna(), "CD_CID_SEC");
    // Both codes form the remembered value, so a change in either one counts as a new attempt.
    // "J18|J18" is refused once; changing to "J18|J15" forgets the refusal, and going back to the
    // equal pair shows the message again.
    AvisoDeSaida("CD_CID_SEC", principal + "|" + secundario,
                 !principal.empty() && principal == secundario ? "CID Secundário não pode ser igual o CID Principal!"
                                                               : "");
  });
  // Leaving the modality takes the user straight to the entry of performed procedures, on another
  // page. The page is activated before the focus is set on one of its fields.
  saida("CD_MODALIDADE", [this] {
    pcInternacao->SetActivePage(tsRealizados);
    edID_PROCED->SetFocus();
  });
  // The modality is tested before the clinic, so only the first problem is reported. A blank
  // procedure gives no error and also clears an earlier refusal. The clinic is part of the
  // remembered value, because the same procedure can become acceptable when the clinic changes.
  saida("ID_PROCED_REA", [this] {
    const std::string proced = data::RowText(Interna(), "CD_PROCED_REA"),
                      clinica = data::RowText(Interna(), "CD_CLINICA");
    std::string erro;
    if (!data::RowText(Interna(), "ID_PROCED_REA").empty()) {
      if (!ValidaModalidade(proced))
        erro = "Procedimento incompatível com a Modalidade Hospitalar!";
      else if (!ValidaClinica(proced, clinica))
        erro = "Procedimento incompatível com a Especialidade Clínica da Internação!";
    }
    AvisoDeSaida("ID_PROCED_REA", proced + "|" + clinica, erro);
  });
  // Answering "N" means that the requested procedure was the one performed, so it is copied over
  // whatever was there. With any other answer, or with no requested procedure, the field is left
  // alone.
  saida("FLG_MUDANCA_PROC", [] {
    TClientDataSet& adm = Interna();
    if (data::RowText(adm, "FLG_MUDANCA_PROC") != "N" || data::RowText(adm, "ID_PROCED").empty()) return;
    EditaDataSet(adm);
    adm.FieldByName("ID_PROCED_REA").SetValue(adm.FieldByName("ID_PROCED").Value());
  });
}

void TfrmLancar_AIH::MontaAutorizacao() {
  auto* grade = tsAutorizacao->Add<web::Panel>("pnAutorizados");
  grade->SetTitle("     Procedimentos Autorizados");
  auto* botoes = grade->Add<web::Panel>("pnBotoesAut", web::Panel::Direction::kRow);
  btnIncluirAut = botoes->Add<web::Button>("btnIncluirAut", "[Insert] - Incluir");
  btnProcedimentoAut = botoes->Add<web::Button>("btnProcedimentoAut", "[F2] - Procedimento");
  btnExcluirAut = botoes->Add<web::Button>("btnExcluirAut", "[Delete] - Excluir");
  btnIncluirAut->OnClick = [this] { btnIncluirAutClick(); };
  btnProcedimentoAut->OnClick = [this] { btnProcedimentoAutClick(); };
  btnExcluirAut->OnClick = [this] { btnExcluirAutClick(); };
  for (web::Button* b : {btnIncluirAut, btnProcedimentoAut, btnExcluirAut}) b->SetTag(kEmEdicao);
  dbgIntPAut = grade->Add<web::DBGrid>("dbgIntPAut");
  dbgIntPAut->SetReadOnly(false);
  dbgIntPAut->SetTag(kGradeEmEdicao);
  // The rows are kept on one page, and dbgIntPAutArrow adds a new row when the down arrow is
  // pressed on the last of them.
  dbgIntPAut->SetPaged(false);
  // Only the id can be typed. The code and description beside it are filled by
  // Id_Proced_Aut_OnChange, so editing them by hand would separate them from the id.
  dbgIntPAut->AddColumn("ID_PROCED", "Procedimento");
  dbgIntPAut->AddColumn("CD_PROCED", "Código").ReadOnly = true;
  dbgIntPAut->AddColumn("DE_PROCED", "Descrição").ReadOnly = true;
  dbgIntPAut->SetDataSet(&cdsIntPAut);
  dbgIntPAut->OnKeyDown = [this](int k, bool, bool) { dbgIntPAutKeyDown(k); };
  dbgIntPAut->OnArrowKey = [this](int k, bool& mover) { dbgIntPAutArrow(k, mover); };
  auto* uti = tsAutorizacao->Add<web::Panel>("pnUTI");
  uti->SetTitle("Dias UTI Autorizados");
  MontaCampos(*this, uti, kAutorizacao, "Autorizacao", {});
}

void TfrmLancar_AIH::MontaRealizados() {
  auto* entrada = tsRealizados->Add<web::Panel>("pnEntradaRea");
  auto* l1 = entrada->Add<web::Panel>("pnEntradaRea1", web::Panel::Direction::kRow);
  // The entry boxes of this page are plain ones, not bound to the dataset. That is why
  // FechaInternacao has to empty them one by one.
  auto edit = [](web::Container* pai, const char* nome, const char* rotulo, bool leitura = false) {
    auto* e = pai->Add<web::Edit>(nome);
    if (*rotulo) e->SetFieldLabel(rotulo);
    if (leitura) {
      e->SetReadOnly(true);
      e->SetTag(1);
    }
    return e;
  };
  edID_PROCED = edit(l1, "edID_PROCED", "Procedimento:");
  l1->Add<web::Button>("btnPesqProcedRea", "...")->SetTag(kEmEdicao);
  edCD_PROCED = edit(l1, "edCD_PROCED", "", true);
  edDE_PROCED = edit(l1, "edDE_PROCED", "", true);
  edCD_SERVICO = edit(l1, "edCD_SERVICO", "S/C:");
  edCD_CLASS = edit(l1, "edCD_CLASS", "");
  l1->Add<web::Button>("btnPesqServico", "...")->SetTag(kEmEdicao);
  edCMPT = edit(l1, "edCMPT", "Comp:");
  edCMPT->SetMask("99/9999");
  auto* l2 = entrada->Add<web::Panel>("pnEntradaRea2", web::Panel::Direction::kRow);
  edCD_MEDICO = edit(l2, "edCD_MEDICO", "Prof/Pres/Forn:");
  l2->Add<web::Button>("btnPesqMedico", "...")->SetTag(kEmEdicao);
  edDE_MEDICO = edit(l2, "edDE_MEDICO", "", true);
  edDOCUMENTO = edit(l2, "edDOCUMENTO", "", true);
  pnCBO = l2->Add<web::Panel>("pnCBO", web::Panel::Direction::kRow);
  edCD_CBO = edit(pnCBO, "edCD_CBO", "CBO:");
  pnCBO->Add<web::Button>("btnPesqCBO", "...")->SetTag(kEmEdicao);
  // The CBO panel, like the OPM panel below, starts hidden, so a form just opened shows only the
  // fields common to all procedures.
  pnCBO->SetVisible(false);
  edQUANTIDADE = edit(l2, "edQUANTIDADE", "Qtd:");
  pnOPM = entrada->Add<web::Panel>("pnOPM", web::Panel::Direction::kRow);
  edNF_OPM = edit(pnOPM, "edNF_OPM", "Nota Fiscal");
  edSERIE_OPM = edit(pnOPM, "edSERIE_OPM", "Série");
  edLOTE_OPM = edit(pnOPM, "edLOTE_OPM", "Lote");
  edCNPJ_OPM = edit(pnOPM, "edCNPJ_OPM", "CNPJ Fabricante");
  edCNPJ_OPM->SetMask("99.999.999/9999-99");
  edREGISTRO_OPM = edit(pnOPM, "edREGISTRO_OPM", "Registro Anvisa");
  pnOPM->SetVisible(false);
  auto* botoes = entrada->Add<web::Panel>("pnBotoesRea", web::Panel::Direction::kRow);
  btnIncluirRea = botoes->Add<web::Button>("btnIncluirRea", "Incluir");
  btnExcluirRea = botoes->Add<web::Button>("btnExcluirRea", "Excluir");
  btnProcedimentosRea = botoes->Add<web::MenuButton>("btnProcedimentosRea", "Procedimentos");
  for (web::Button* b : {btnIncluirRea, btnExcluirRea}) b->SetWaitText("Carregando...");
  for (web::Button* b : {btnIncluirRea, btnExcluirRea}) b->SetTag(kEmEdicao);
  btnProcedimentosRea->SetTag(kEmEdicao);
  const struct {
    const char* nome;
    const char* titulo;
    const char* dica;
    Origem origem;
  } importacoes[] = {
      {"actImportarLaboratorio", "Importar do Laboratório", "Requisições de exames com resultados lançados",
       Origem::Laboratorio},
      {"actImportarRadiologia", "Importar da Radiologia", "Requisições de exames com resultados lançados",
       Origem::Radiologia},
      {"actImportarHospital", "Importar do Hospital", "Lançamentos de Procedimentos Diários", Origem::Hospital},
  };
  for (const auto& i : importacoes) {
    web::TAction& a = acoesImportar.Add(i.nome, i.titulo);
    a.SetHint(i.dica);
    // The origin is copied into the closure because the table and the loop variable are gone by
    // the time the user picks an action.
    a.OnExecute = [this, origem = i.origem](web::TAction&) { Importa(origem); };
    btnProcedimentosRea->Add(a);
  }
  btnProcedimentosRea->ItemsChanged();

  auto* lista = tsRealizados->Add<web::Panel>("pnRealizados");
  lista->SetTitle("  Procedimentos Realizados");
  lista->Add<web::Label>("lbDuploClique", "De um \"Duplo Clique\" para editar");
  dbgIntPRea = lista->Add<web::DBGrid>("dbgIntPRea");
  // Rows are not edited in place. They are entered and changed through the boxes above the grid,
  // which is why this grid is read-only while the authorised one is not.
  dbgIntPRea->SetReadOnly(true);
  dbgIntPRea->SetTag(kGradeEmEdicao);
  dbgIntPRea->SetPaged(true);
  dbgIntPRea->SetPageSize(11);
  const std::pair<const char*, const char*> colunas[] = {
      {"CD_EQUIPE", "Equipe"},      {"CD_PROCED", "Código"},          {"DE_PROCED", "Procedimento"},
      {"CD_SERVICO", "Serv./"},     {"CD_CLASS", "Class."},           {"CD_MEDICO", "Prof./Prest./Hosp."},
      {"MEDICO", "Nome Médico"},    {"CD_CBO", "CBO"},                {"QTD_ATO", "Qtde."},
      {"NOTA_FISCAL", "Nota Fiscal"}, {"PTOS_SP", "Pontos Ato"},      {"TOTAL_SH", "Serv. Hospital "},
      {"TOTAL_SP", "Serv. Profissional"}, {"CMPT", "Comp."},          {"ID_ITEM", "Linha"},
  };
  for (const auto& [campo, titulo] : colunas) dbgIntPRea->AddColumn(campo, titulo);
  dbgIntPRea->SetDataSet(&IntPRea());
  auto* principal = lista->Add<web::Panel>("pnPrincipal", web::Panel::Direction::kRow);
  for (const char* campo : {"CD_PROCED_REA", "DE_PROCED_REA"}) {
    auto* e = principal->Add<web::DBEdit>(std::string("dbeRea") + campo);
    e->SetField(web::DataField(Interna(), campo));
    e->SetReadOnly(true);
    e->SetTag(1);
    if (std::string_view(campo) == "CD_PROCED_REA") e->SetFieldLabel("Procedimento Principal");
  }
  // Comes last, when the boxes, buttons and grid of this page have all been created.
  LigaRealizados();
}

void TfrmLancar_AIH::MontaParto() {
  auto* parto = tsParto->Add<web::Panel>("pnParto");
  parto->SetTitle("Em caso de Parto ou Cesariana");
  MontaCampos(*this, parto, kPartoNascidos, "Parto", {});
  // Hooked to the last of the outcome counts, since checking earlier would complain about counts
  // still being typed. It only warns; the same test in btnSalvarClick stops the save.
  if (auto* c = dynamic_cast<web::InputControl*>(Controle("NRO_OBITOS")))
    c->OnExit = [this] {
      if (!ValidaSaidas())
        MostraMensagem("A quantidade de nascidos Vivos não bate com a quantidade \rde Saídas (Alta+Transf+Óbito)!", 2);
    };
  btnInformacoes = parto->Add<web::Button>("btnInformacoes", "Informações Complementares");
  btnInformacoes->SetTag(kEmEdicao);
  btnInformacoes->OnClick = [this] { btnInformacoesClick(); };
  auto* gestor = tsParto->Add<web::Panel>("pnGestor");
  gestor->SetTitle("Em caso de exclusão de crítica por autorização do gestor");
  MontaCampos(*this, gestor, kPartoGestor, "Gestor", {});
  // Shares its column with the list on the critique page. The different prefix keeps the names
  // apart, so Controle("CD_AUTORIZACAO_GESTOR") finds the critique list and not this one.
  ListaDeCodigos(gestor, "cbCD_AUTORIZACAO_GESTOR_PARTO", "CD_AUTORIZACAO_GESTOR", "Código da Autorização",
                 kAutorizacaoParto);
  auto* laq = tsParto->Add<web::Panel>("pnLaqueadura");
  laq->SetTitle("Em caso de Laqueadura ou Vasectomia");
  MontaCampos(*this, laq, kPartoLaqueadura, "Laqueadura", {});
  ListaDeCodigos(laq, "dbeGESTANTE_RISCO", "GESTANTE_RISCO", "Gestante de Alto Risco", kGestanteRisco);
  ListaDeCodigos(laq, "dbeCD_GRAU_INTRUCAO", "CD_GRAU_INTRUCAO", "Grau de Instrução", kGrauInstrucao);
  ListaDeCodigos(laq, "dbeCD_MET_CONTRACEPTIVO1", "CD_MET_CONTRACEPTIVO1", "Método Contraceptivo 1", kMetodos);
  ListaDeCodigos(laq, "dbeCD_MET_CONTRACEPTIVO2", "CD_MET_CONTRACEPTIVO2", "Método Contraceptivo 2", kMetodos);
}

void TfrmLancar_AIH::MontaCritica() {
  auto* p = tsCritica->Add<web::Panel>("pnCritica");
  p->SetTitle("Solicitação de Liberação de Crítica");
  ListaDeCodigos(p, "dbeCD_AUTORIZACAO_GESTOR", "CD_AUTORIZACAO_GESTOR", "", kAutorizacaoCritica);
}

// Shows an exit rule's message once per refused value and column. An empty message means that the
// value passed, and forgets the refusal so that the same wrong value would be reported again
// later. A second exit with the same refused value is silent, so the user is not trapped in the
// field.
void TfrmLancar_AIH::AvisoDeSaida(const std::string& Coluna, const std::string& Valor, const std::string& Mensagem) {
  if (Mensagem.empty()) {
    recusados_.erase(Coluna);
    return;
  }
  // Leaving the field again for the message box itself must not show the message once more.
  const auto it = recusados_.find(Coluna);
  if (it != recusados_.end() && it->second == Valor) return;
  // Stored before the message is shown, because the box itself can make the field lose focus and
  // run the rule again.
  recusados_[Coluna] = Valor;
  MostraMensagem(Mensagem, 2);
  if (web::Control* c = Controle(Coluna)) c->SetFocus();
}

// Relies on each main control being named "dbe" plus its column. It gives null when there is none,
// so most callers test the result.
web::Control* TfrmLancar_AIH::Controle(const std::string& Coluna) const { return FindComponent("dbe" + Coluna); }

void TfrmLancar_AIH::UniFormShow() {
  ConfiguraFormulario(this);
  HabilitaCampos(this);
  pcInternacao->SetActivePage(tsInternacao);
  // Run after the general set-up and enabling of fields, so that Save, Cancel and Delete end up
  // following the admission's real state and not just their tags.
  Estado();
  // An admission number of 1 or more makes the form open it at once. Otherwise it stays empty with
  // its three action buttons disabled.
  if (_Internacao >= 1) btnAbrirLancamentosClick();
}

void TfrmLancar_AIH::Estado() {
  const TClientDataSet& adm = Interna();
  // An admission that is open but not in edit mode also disables the buttons. This is why
  // btnSalvarClick calls Edit again after a failed save and before it calls this.
  const bool aberta = adm.Active() && Editando(adm);
  for (web::Button* b : {btnSalvar, btnCancelar, btnExcluir}) b->SetEnabled(aberta);
}

// Finds the presentations of the admission number within the current unit, lets the user choose
// when there are several, and opens the one found. Each failure, including finding none, ends in
// the same message with everything closed.
void TfrmLancar_AIH::btnAbrirLancamentosClick() {
  Tdm& d = dm();
  try {
    TClientDataSet& lista = d.cdsGet_Values;
    d.AbreLeitor(lista, TInternacao::Classe().Get_SQL(kSGBD, 19),
                 {{"CD_UNIDADE", d.cdsUA.FieldByName("CD_UNIDADE").Value()},
                  {"CD_INTERNACAO", Variant(static_cast<int64_t>(_Internacao))}});
    if (lista.RecordCount() > 1) {
      TfrmSeleciona_Aih_Apresentacao& f = frmSeleciona_Aih_Apresentacao();
      // The chooser works on this same list, so the row it leaves current is the one read below.
      // The pointer is cleared afterwards, because the shared reader is soon closed and reused.
      f.Cds = &lista;
      f.ShowModal();
      f.Cds = nullptr;
    }
    // The id is read before the reader is closed, as the row is gone after that.
    const Variant id = lista.IsEmpty() ? Variant::Null() : lista.FieldByName("ID_INTERNACAO").Value();
    Tdm::FechaLeitor(lista);
    if (id.IsNull()) throw std::runtime_error("sem apresentação");
    // AbrirInternacao has already shown its own message and closed the datasets, so nothing more
    // is reported here.
    if (!AbrirInternacao(id)) return;
    pcInternacao->SetActivePage(tsInternacao);
    Controle("APRESENTACAO")->SetFocus();
  } catch (const std::exception&) {
    Tdm::FechaLeitor(d.cdsGet_Values);
    FechaInternacao();
    MostraMensagem("Impossível abrir internação!", 1);
  }
}

// Loads the admission, then its authorised and performed procedures, and returns whether it
// worked. The admission goes into edit mode before the defaults are written, so they remain
// unsaved edits until the user saves. Any exception closes all that was opened, so the form is not
// left holding half an admission.
bool TfrmLancar_AIH::AbrirInternacao(const Variant& IdInternacao) {
  Tdm& d = dm();
  try {
    TClientDataSet& adm = Interna();
    adm.Close();
    Le(adm, TInternacao::Classe().Get_SQL(kSGBD, 2), {{"ID_INTERNACAO", IdInternacao}});
    if (adm.IsEmpty()) throw std::runtime_error("internação não encontrada");
    adm.Edit();
    if (data::RowText(adm, "CD_MODALIDADE").empty()) adm.FieldByName("CD_MODALIDADE").SetAsString("02");
    const std::optional<Date> entrada = DataDe(adm, "DT_INTERNA");
    // Proposes the month of entry as the competence: "15/03/2024" without its first three
    // characters is "03/2024", which fits the box's mask. Without an entry date the box is
    // emptied.
    edCMPT->SetText(entrada ? entrada->FormatBR().substr(3) : "");
    // A missing auditor is proposed from the unit's record, and only when that record names one.
    // An auditor already stored is not replaced.
    if (data::RowText(adm, "CD_AUDITOR").empty()) {
      d.AbreLeitor(d.cdsAux, TCaduni::Classe().Get_SQL(kSGBD, 7),
                   {{"CD_UNIDADE", d.cdsUA.FieldByName("CD_UNIDADE").Value()}});
      const Variant auditor = d.cdsAux.IsEmpty() ? Variant::Null() : d.cdsAux.FieldByName("CD_AUDITOR").Value();
      Tdm::FechaLeitor(d.cdsAux);
      if (!auditor.IsNull() && !Trim(auditor.AsString()).empty()) adm.FieldByName("CD_AUDITOR").SetValue(auditor);
    }
    if (data::RowText(adm, "INFEC_HOSP").empty()) adm.FieldByName("INFEC_HOSP").SetAsString("N");
    // The requested procedure is taken as the performed one until the user says otherwise. A
    // procedure already recorded is kept.
    if (data::RowText(adm, "ID_PROCED_REA").empty() && !data::RowText(adm, "ID_PROCED").empty())
      adm.FieldByName("ID_PROCED_REA").SetValue(adm.FieldByName("ID_PROCED").Value());
    cdsIntPAut.Close();
    // Must be set before the read, because AfterOpen takes the last row as the highest item
    // number.
    cdsIntPAut.SetIndexFieldNames("ID_INTERNACAO;ID_ITEM");
    Le(cdsIntPAut, TInter_proced_autorizado::Classe().Get_SQL(kSGBD, 2), {{"ID_INTERNACAO", IdInternacao}});
    IntPRea().Close();
    Le(IntPRea(), TInter_proced_realizado::Classe().Get_SQL(kSGBD, 2),
       {{"ID_INTERNACAO", IdInternacao}});
    // Only the first presentation may have its AIH number typed. The state is set in both
    // directions, since the same form instance opens one admission after another.
    const bool primeira = data::RowText(adm, "FLG_REAPRESENTACAO") != "S";
    if (auto* aih = dynamic_cast<web::InputControl*>(Controle("AIH"))) {
      aih->SetReadOnly(!primeira);
      aih->SetTag(primeira ? 0 : 1);
    }
    Estado();
    return true;
  } catch (const std::exception&) {
    FechaInternacao();
    MostraMensagem("Impossível abrir internação!", 1);
    return false;
  }
}

bool TfrmLancar_AIH::ValidaDigitoAIH(const std::string& Aih) const { return aih::DigitoAIHValido(Aih); }

bool TfrmLancar_AIH::ValidaSaidas() const {
  const TClientDataSet& adm = Interna();
  return aih::SaidasConferem(lancar_fatura_aih::Numero(adm, "NRO_VIVOS"), lancar_fatura_aih::Numero(adm, "NRO_ALTAS"),
                             lancar_fatura_aih::Numero(adm, "NRO_TRANSF"), lancar_fatura_aih::Numero(adm, "NRO_OBITOS"));
}

// A procedure with no rows in PM has no restriction and passes. With rows, one of the modalities
// 02, 03 or 04 is enough: rows 01 and 03 pass, 01 alone does not. A blank code fails, so callers
// test for an empty field first.
bool TfrmLancar_AIH::ValidaModalidade(const std::string& Procedimento) {
  if (Trim(Procedimento).empty()) return false;
  Tdm& d = dm();
  d.AbreLeitor(d.cdsAux, "SELECT CD_MODALIDADE FROM PM WHERE CD_PROCED = :CD_PROCED",
               {{"CD_PROCED", Variant(Trim(Procedimento))}});
  bool valida = d.cdsAux.IsEmpty();
  for (d.cdsAux.First(); !d.cdsAux.Eof() && !valida; d.cdsAux.Next()) {
    const std::string m = Trim(d.cdsAux.FieldByName("CD_MODALIDADE").AsString());
    valida = m == "02" || m == "03" || m == "04";
  }
  Tdm::FechaLeitor(d.cdsAux);
  return valida;
}

// Works as ValidaModalidade does, but compares with the admission's own clinic. No rows in PCL
// means that any clinic will do; with rows 03 and 07, clinic 07 passes and clinic 05 does not.
bool TfrmLancar_AIH::ValidaClinica(const std::string& Procedimento, const std::string& Clinica) {
  if (Trim(Procedimento).empty()) return false;
  Tdm& d = dm();
  d.AbreLeitor(d.cdsAux, "SELECT CD_CLINICA FROM PCL WHERE CD_PROCED = :CD_PROCED",
               {{"CD_PROCED", Variant(Trim(Procedimento))}});
  bool valida = d.cdsAux.IsEmpty();
  for (d.cdsAux.First(); !d.cdsAux.Eof() && !valida; d.cdsAux.Next())
    valida = Trim(d.cdsAux.FieldByName("CD_CLINICA").AsString()) == Trim(Clinica);
  Tdm::FechaLeitor(d.cdsAux);
  return valida;
}

void TfrmLancar_AIH::Id_Proced_Aut_OnChange(TField& Sender) {
  // Has to come first: it looks the procedure up and fills in its code, description and price
  // table, and CD_TABELA is what the insurer check below compares.
  ValidaCampoTabela("PROCEDIMENTO", "ID_PROCED", "CD_PROCED,DE_PROCED,CD_TABELA", "CD_PROCED,DE_PROCED,CD_TABELA",
                    "Procedimento não encontrado!", "I", &Sender, "S");
  TClientDataSet& adm = Interna();
  // Without a procedure or an insurer there is nothing to compare. A row emptied by the Clear at
  // the end also stops here if that fires the rule again.
  if (Sender.IsNull() || Trim(Sender.AsString()).empty() || data::RowText(adm, "CD_CONVENIO").empty()) return;
  Tdm& d = dm();
  d.AbreLeitor(d.cdsAux, TConvenios::Classe().Get_SQL(kSGBD, 2),
               {{"CD_CONVENIO", adm.FieldByName("CD_CONVENIO").Value()}});
  const std::string tabela = Trim(Sender.DataSet().FieldByName("CD_TABELA").AsString());
  // Stays false when the insurer is not found, so the user is asked in that case too. Otherwise a
  // match with any of the insurer's tables, or with its abbreviation, accepts the procedure
  // without a question.
  bool do_convenio = false;
  if (!d.cdsAux.IsEmpty())
    for (const char* c : {"CD_TAB_PROF", "CD_TAB_HOSP", "CD_TAB_SADT", "CD_TAB_GAS", "CD_TAB_MED", "CD_TAB_MAT",
                          "CD_TAB_TAXA", "CD_TAB_DIA", "CD_TAB_ALUG", "ABRV_CONVENIO"})
      do_convenio = do_convenio || Trim(d.cdsAux.FieldByName(c).AsString()) == tabela;
  Tdm::FechaLeitor(d.cdsAux);
  // Only the answer 6 keeps the procedure; any other one clears it. The user may therefore
  // knowingly authorise a procedure from outside the insurer's tables.
  if (!do_convenio &&
      MostraPergunta("Procedimento inválido para o Convênio do Paciente! Deseja continuar mesmo assim?", 3, 3,
                     false) != 6)
    Sender.Clear();
}

void TfrmLancar_AIH::PostaAutorizado() {
  // Can be called at any time: with the list closed or no row being edited it does nothing.
  if (!cdsIntPAut.Active() || !Editando(cdsIntPAut)) return;
  // A row appended and left without a procedure is dropped, not written empty.
  const TField& proced = cdsIntPAut.FieldByName("ID_PROCED");
  if (cdsIntPAut.State() == data::dsInsert && (proced.IsNull() || Trim(proced.AsString()).empty()))
    cdsIntPAut.Cancel();
  else
    cdsIntPAut.Post();
}

void TfrmLancar_AIH::btnIncluirAutClick() {
  if (!cdsIntPAut.Active() || !Interna().Active()) return;
  // The row is added before the search opens. If the search is abandoned the row stays there
  // without a procedure, so the id can still be typed, and PostaAutorizado drops it if it is left
  // blank.
  cdsIntPAut.Append();
  TfrmPesq_Procedimento_Geral& f = frmPesq_Procedimento_Geral();
  f.vTabela = "UNIFICADA";
  f.vModalidade = "H";
  if (f.ShowModal() != web::mrOk || !f.cdsLista.Active() || f.cdsLista.IsEmpty()) return;
  EditaDataSet(cdsIntPAut);
  // Assigning the id runs Id_Proced_Aut_OnChange, just as typing it in the grid does, so the
  // insurer question may appear here too.
  cdsIntPAut.FieldByName("ID_PROCED").SetValue(f.cdsLista.FieldByName("ID_PROCED").Value());
}

void TfrmLancar_AIH::btnProcedimentoAutClick() {
  if (!cdsIntPAut.Active() || !Interna().Active()) return;
  // An empty list has no row to change. A row being inserted counts as one, even if it is the
  // first.
  if (cdsIntPAut.IsEmpty() && !Editando(cdsIntPAut)) return;
  EditaDataSet(cdsIntPAut);
  TfrmPesq_Procedimento_Geral& f = frmPesq_Procedimento_Geral();
  f.vTabela = "UNIFICADA";
  f.vModalidade = "H";
  if (f.ShowModal() != web::mrOk || !f.cdsLista.Active() || f.cdsLista.IsEmpty()) return;
  EditaDataSet(cdsIntPAut);
  cdsIntPAut.FieldByName("ID_PROCED").SetValue(f.cdsLista.FieldByName("ID_PROCED").Value());
}

void TfrmLancar_AIH::btnExcluirAutClick() {
  if (!cdsIntPAut.Active()) return;
  // A row not yet posted is abandoned, not deleted, since it is not part of the list yet.
  if (cdsIntPAut.State() == data::dsInsert) {
    cdsIntPAut.Cancel();
    return;
  }
  if (!cdsIntPAut.IsEmpty()) cdsIntPAut.Delete();
}

void TfrmLancar_AIH::dbgIntPAutKeyDown(int Key) {
  // The keys do what the buttons do, so they need the same limit: a grid made read-only by the
  // form's set-up must not be changed from the keyboard.
  if (dbgIntPAut->ReadOnly() || !cdsIntPAut.Active()) return;
  switch (Key) {
    case web::kKeyF2: btnProcedimentoAutClick(); break;
    case web::kKeyInsert: btnIncluirAutClick(); break;
    case web::kKeyDelete:
      if (!cdsIntPAut.IsEmpty()) btnExcluirAutClick();
      break;
    default: break;
  }
}

void TfrmLancar_AIH::dbgIntPAutArrow(int Key, bool& Move) {
  if (dbgIntPAut->ReadOnly() || !cdsIntPAut.Active()) return;
  // Noted before the row is posted, as posting ends the edit. When the last of three rows is being
  // edited, the first down arrow only posts it. The next one finds row 3 of 3 with no edit open
  // and appends a fourth.
  const bool editando = Editando(cdsIntPAut);
  if (editando) PostaAutorizado();
  if (Key == web::kKeyDown && !editando && cdsIntPAut.RecNo() == cdsIntPAut.RecordCount()) {
    cdsIntPAut.Append();
    // The append has already moved to the new row, so the grid must not move once more.
    Move = false;
  }
}

void TfrmLancar_AIH::btnInformacoesClick() {
  if (!Interna().Active()) return;
  TfrmRN& f = frmRN();
  // The form is given the same admission dataset, not a copy, so both forms work on one record.
  f.SetDataSource(&Interna());
  f.ShowModal();
}

// Reports why a save was refused and leads the user to the field. The page is brought to the front
// before the focus goes to a control on it. Callers return straight after it, which ends the save.
void TfrmLancar_AIH::Recusa(const std::string& Mensagem, web::TabSheet* Aba, const std::string& Coluna) {
  MostraMensagem(Mensagem, 0);
  pcInternacao->SetActivePage(Aba);
  if (web::Control* c = Controle(Coluna)) c->SetFocus();
}

// Puts a suggested procedure into the entry boxes as if the user had typed it. The save that
// called it ends here: the user completes the service and the other fields, includes the row and
// then saves again.
void TfrmLancar_AIH::LancaSugerido(const std::string& Procedimento) {
  pcInternacao->SetActivePage(tsRealizados);
  edID_PROCED->SetText(Procedimento);
  edID_PROCED->SetFocus();
  // Called directly so that the procedure's data is handled before the focus moves on to the
  // service.
  edID_PROCEDExit();
  edCD_SERVICO->SetFocus();
}

// Runs in a fixed order: the pending withdrawn row, required fields and rules, posting of open
// rows, optional suggestions, renumbering and writing. Each refusal returns before anything is
// written, and the user may press Save as often as needed.
void TfrmLancar_AIH::btnSalvarClick() {
  TClientDataSet& adm = Interna();
  TClientDataSet& rea = IntPRea();
  if (!adm.Active() || adm.IsEmpty()) return;
  // A performed row was taken back into the entry boxes and not included again. Any answer but 6
  // returns to the form so that the user can finish it.
  if (retirada_) {
    if (MostraPergunta("O lançamento do procedimento " + retirada_->codigo +
                           " foi retirado para edição e não foi incluído novamente.\rDeseja salvar a AIH com o "
                           "lançamento como estava?",
                       3, 3, false) != 6)
      return;
    // The row stays as it was; the entry fields let go of it.
    retirada_.reset();
    LimpaCampos();
    CompetenciaDaInternacao();
  }
  struct Obrigatorio {
    const char* coluna;
    const char* mensagem;
  };
  // The required fields come in two groups so that the AIH digit and the month are checked right
  // after they are known to be filled, before the user is asked for the rest.
  const Obrigatorio primeiros[] = {
      {"APRESENTACAO", "O mês de apresentação é obrigatório!"},
      {"AIH", "O número da AIH é obrigatório!"},
  };
  for (const Obrigatorio& o : primeiros)
    if (MesVazio(data::RowText(adm, o.coluna))) return Recusa(o.mensagem, tsInternacao, o.coluna);
  // The number and the month go to the ministry's file: checked again here, not only on leaving them.
  if (!ValidaDigitoAIH(data::RowText(adm, "AIH"))) return Recusa(aih::kDigitoInvalido, tsInternacao, "AIH");
  if (const auto erro = aih::ErroMesApresentacao(data::RowText(adm, "APRESENTACAO"), DataDe(adm, "DT_SAIDA")))
    return Recusa(*erro, tsInternacao, "APRESENTACAO");
  const Obrigatorio seguintes[] = {
      {"CD_MODALIDADE", "A modalidade da internação é obrigatória!"},
      {"ID_PROCED_REA", "O procedimento principal é obrigatório!"},
      {"CD_CID_PRINC", "O CID principal é obrigatório!"},
      {"CD_CARATER_INTERNA", "O caráter da internação é obrigatório!"},
  };
  for (const Obrigatorio& o : seguintes)
    if (data::RowText(adm, o.coluna).empty()) return Recusa(o.mensagem, tsInternacao, o.coluna);
  if (data::RowText(adm, "CD_MEDICO_RESPONSAVEL") == data::RowText(adm, "CD_AUDITOR"))
    return Recusa("O auditor deve ser diferente do profissional responsável pela internação !", tsAutorizacao,
                  "CD_AUDITOR");
  // Discharge reason 41 is the one that makes the cause of death required; with the others it may
  // stay blank.
  if (data::RowText(adm, "CD_COBRANCA") == "41" && data::RowText(adm, "CD_CID_MORTE").empty())
    return Recusa("O CID do óbito é obrigatório!", tsInternacao, "CD_CID_MORTE");
  // The question is asked only when no release is chosen, blank or "000", so a code the user
  // selected is not replaced.
  const std::string liberacao = data::RowText(adm, "CD_AUTORIZACAO_GESTOR");
  if (data::RowText(adm, "NCARTAO").empty() && (liberacao.empty() || liberacao == "000") &&
      MostraPergunta("O CNS do paciente não está informado! \rDeseja solicitar a liberação dessa crítica no SISAIH01?",
                     3, 3, false) == 6) {
    EditaDataSet(adm);
    // The save stops after this to let the user see the release on its page. On the next Save the
    // code is no longer blank, so the question is not repeated. If the user declines, the save
    // goes on without a CNS.
    adm.FieldByName("CD_AUTORIZACAO_GESTOR").SetAsString("134");
    pcInternacao->SetActivePage(tsCritica);
    return;
  }
  if (!ValidaSaidas())
    return Recusa("A quantidade de Nascidos não bate com a de Saídas!", tsParto, "NRO_VIVOS");
  // Rows still being edited are posted before the list is examined and written, so the last thing
  // typed is included.
  PostaAutorizado();
  if (rea.Active() && Editando(rea)) rea.Post();

  bool parto = false, sifilis = false, acompanhante = false;
  if (rea.Active()) {
    // The scan moves the cursor of the dataset shown in the grid. Controls are disabled so that
    // the grid does not follow, and the bookmark brings back the user's row if it still exists.
    const data::TBookmark atual = rea.GetBookmark();
    rea.DisableControls();
    for (rea.First(); !rea.Eof(); rea.Next()) {
      const std::string codigo = data::RowText(rea, "CD_PROCED");
      parto = parto || codigo == "0310010039" || codigo == "0411010034";
      sifilis = sifilis || codigo == "0202031179";
      acompanhante = acompanhante || codigo == "0802010040";
    }
    if (rea.BookmarkValid(atual)) rea.GotoBookmark(atual);
    rea.EnableControls();
  }
  // A delivery procedure without the syphilis test only raises a suggestion. Declining it goes on
  // with the save, and the question comes back at the next save while the test is still absent.
  if (parto && !sifilis &&
      MostraPergunta("O procedimento 0202031179 (VDRL P/ DETECÇÃO DE SIFILIS EM GESTANTE) \rcomum em partos não foi "
                     "lançado! Deseja lançá-lo agora?",
                     3, 3, false) == 6)
    return LancaSugerido("0202031179");
  const std::optional<Date> nascimento = DataDe(adm, "DATANASCIMENTO"), alta = DataDe(adm, "DT_SAIDA");
  // Needs both dates, since the age that counts is the one at discharge. As the delivery
  // suggestion returns first, the user sees at most one suggestion accepted per save.
  if (!acompanhante && nascimento && alta && aih::IdosoNaAlta(aih::IdadeNaAlta(*nascimento, *alta)) &&
      MostraPergunta("O procedimento 0802010040 (DIARIA DE ACOMPANHANTE DE IDOSOS C/ PERNOITE) \rcomum para idosos "
                     "não foi lançado! Deseja lançá-lo agora?",
                     3, 3, false) == 6)
    return LancaSugerido("0802010040");

  // Posted before the pending changes are examined, since an edit still open is not yet part of
  // them.
  if (Editando(adm)) adm.Post();
  PrincipalPrimeiro();
  // With no change in the three datasets and nothing in marcas_, the form finishes without calling
  // the database.
  if (!data::HasPendingChanges(adm) && !data::HasPendingChanges(cdsIntPAut) && !data::HasPendingChanges(rea) &&
      marcas_.empty())
    return Termina();
  // The tag of the authorised list is its item counter. Both tags are kept so that after a failed
  // save new rows go on from the same number.
  const int tag_aut = cdsIntPAut.Tag, tag_rea = rea.Tag;
  if (Grava() > 0) {
    // Nothing was written: the form stays open with every change the save gave back.
    cdsIntPAut.Tag = tag_aut;
    rea.Tag = tag_rea;
    // The admission was posted above, and without going back to edit mode Estado would leave Save,
    // Cancel and Delete disabled.
    if (adm.Active() && !adm.IsEmpty()) adm.Edit();
    Estado();
    return;
  }
  Termina();
}

// Renumbers the performed procedures when the principal one is not placed as the rule asks. It
// acts only if the list already has changes to write, a principal procedure is set and there are
// at least two rows, so an untouched list keeps its numbers.
void TfrmLancar_AIH::PrincipalPrimeiro() {
  TClientDataSet& rea = IntPRea();
  TClientDataSet& adm = Interna();
  const std::string principal = data::RowText(adm, "ID_PROCED_REA");
  if (!data::HasPendingChanges(rea) || principal.empty() || rea.RecordCount() < 2) return;
  // The order must be the same in both passes, because the row at position i receives the number
  // at position i.
  rea.SetIndexFieldNames("ID_INTERNACAO;ID_ITEM");
  std::vector<bool> principais;
  for (rea.First(); !rea.Eof(); rea.Next()) principais.push_back(data::RowText(rea, "ID_PROCED") == principal);
  if (!aih::PrecisaRenumerar(principais)) return;
  const std::vector<int> numeros = aih::NumeracaoPrincipalPrimeiro(principais);
  // A stored row cannot take a number another stored row still holds: every moved row is deleted and
  // written again with its new number, the deletes before the inserts in the same transaction.
  struct Linha {
    int numero;
    std::vector<std::pair<std::string, Variant>> valores;
  };
  std::vector<Linha> movidas;
  int i = 0;
  for (rea.First(); !rea.Eof(); rea.Next(), ++i) {
    // Rows whose number does not change are left out and not rewritten. If items 1, 2, 3 are to
    // become 2, 1, 3, only the first two are moved.
    if (rea.FieldByName("ID_ITEM").AsInteger() == numeros[i]) continue;
    Linha l{numeros[i], {}};
    for (size_t c = 0; c < rea.FieldCount(); ++c) {
      const TField& f = rea.Fields(c);
      // Only stored, writable fields are carried over. Computed or looked-up ones cannot be
      // assigned and follow from the others.
      if (f.Kind == data::FieldKind::Data && !f.ReadOnly) l.valores.emplace_back(f.FieldName, f.Value());
    }
    movidas.push_back(std::move(l));
  }
  // The rows are copied as they are: no rule of a new row or of a changed field runs again.
  auto novo = std::move(rea.OnNewRecord);
  auto antes = std::move(rea.BeforePost);
  auto apagar = std::move(rea.BeforeDelete);
  std::vector<std::pair<TField*, std::function<void(TField&)>>> regras;
  for (size_t c = 0; c < rea.FieldCount(); ++c)
    if (rea.Fields(c).OnChange) regras.emplace_back(&rea.Fields(c), std::move(rea.Fields(c).OnChange));
  // The destructor puts the handlers back on every way out, even when a delete or a post throws.
  // Without it the dataset would go on without its rules for the rest of the session.
  struct Restaura {
    std::function<void()> f;
    ~Restaura() { f(); }
  } restaura{[&] {
    rea.OnNewRecord = std::move(novo);
    rea.BeforePost = std::move(antes);
    rea.BeforeDelete = std::move(apagar);
    for (auto& [f, r] : regras) f->OnChange = std::move(r);
  }};
  // All the old rows go before any new one is added. Rows are found by the old ID_ITEM kept in the
  // copy, so adding first could make a new number 2 be taken for the old one.
  for (const Linha& l : movidas) {
    for (const auto& [nome, valor] : l.valores)
      if (nome == "ID_ITEM") {
        if (rea.Locate("ID_ITEM", valor)) rea.Delete();
        break;
      }
  }
  // Each copy is added with all its values but the item number, which is the new one. In the
  // example above, old row 1 returns as 2 and old row 2 as 1.
  for (const Linha& l : movidas) {
    rea.Append();
    for (const auto& [nome, valor] : l.valores)
      if (nome == "ID_ITEM")
        rea.FieldByName(nome).SetAsInteger(l.numero);
      else
        rea.FieldByName(nome).SetValue(valor);
    rea.Post();
  }
  rea.First();
}

// Brings the form back to its empty state: remembered refusals, marks, the withdrawn row, the
// datasets and the unbound entry boxes. It can be called with nothing open, as the error paths do.
void TfrmLancar_AIH::FechaInternacao() {
  recusados_.clear();
  marcas_.clear();
  retirada_.reset();
  if (web::TAction* a = acoesImportar.Find("actImportarHospital")) a->SetChecked(false);
  cdsAux.Close();
  proced_recusado_.clear();
  Interna().Close();
  cdsIntPAut.Close();
  IntPRea().Close();
  for (web::Edit* e : {edID_PROCED, edCD_PROCED, edDE_PROCED, edCD_SERVICO, edCD_CLASS, edCD_MEDICO, edDE_MEDICO,
                       edDOCUMENTO, edCD_CBO, edQUANTIDADE, edNF_OPM, edSERIE_OPM, edLOTE_OPM, edCNPJ_OPM,
                       edREGISTRO_OPM, edCMPT})
    e->SetText("");
  // Comes last, when the admission is closed, so that the three action buttons are disabled.
  Estado();
}

void TfrmLancar_AIH::Termina() {
  // Must precede Close, which the form's OnClose refuses while the admission is active. With a tag
  // of zero or less the form stays on screen, empty.
  FechaInternacao();
  if (Tag() > 0) Close();
}

// The edits are held in the client datasets, so closing them drops the changes; no question is
// asked.
void TfrmLancar_AIH::btnCancelarClick() { Termina(); }

// Removes the billing of an admission after two confirmations. A re-presentation has its own row
// deleted, while a first presentation keeps the row and loses only its AIH number and month. In
// both cases all authorised and performed procedures are deleted. If the write fails, the form
// gets back what it showed before.
void TfrmLancar_AIH::btnExcluirClick() {
  TClientDataSet& adm = Interna();
  TClientDataSet& rea = IntPRea();
  if (!adm.Active() || adm.IsEmpty()) {
    MostraMensagem("Nenhum registro foi selecionado!", 2);
    return;
  }
  if (MostraPergunta("Deseja excluir o orvalune nº " + data::RowText(adm, "ID_INTERNACAO") + " ?", 3, 3,
                     false) != 6)
    return;
  if (MostraPergunta("Este procedimento irá apagar todos os lançamentos referentes a esta internação! Deseja "
                     "realmente continuar?",
                     3, 3, false) != 6)
    return;
  // What the form held, to give it back when the delete fails.
  std::vector<std::pair<std::string, Variant>> editados;
  // Values typed but not posted are lost by the Cancel below and are not in the data snapshots, so
  // they are copied first.
  if (Editando(adm))
    for (size_t i = 0; i < adm.FieldCount(); ++i)
      if (adm.Fields(i).Kind == data::FieldKind::Data)
        editados.emplace_back(adm.Fields(i).FieldName, adm.Fields(i).Value());
  if (Editando(adm)) adm.Cancel();
  // Taken after the Cancel, so that they hold the data without a half-edited record.
  const data::TDataPacket antes_adm = adm.Data(), antes_aut = cdsIntPAut.Data(), antes_rea = rea.Data();
  const int tag_aut = cdsIntPAut.Tag, tag_rea = rea.Tag;
  auto devolve = [&] {
    adm.SetData(antes_adm);
    cdsIntPAut.SetData(antes_aut);
    rea.SetData(antes_rea);
    cdsIntPAut.Tag = tag_aut;
    rea.Tag = tag_rea;
    if (!adm.IsEmpty()) {
      adm.Edit();
      for (const auto& [nome, valor] : editados) {
        TField& f = adm.FieldByName(nome);
        // Only fields the user had really changed are written again; read-only ones cannot be.
        if (f.ReadOnly || f.Value() == valor) continue;
        // The field's rule is lifted while the old value goes back, so that lookups and questions
        // already answered do not run again.
        auto regra = std::move(f.OnChange);
        f.OnChange = nullptr;
        f.SetValue(valor);
        f.OnChange = std::move(regra);
      }
    }
    Estado();
  };
  const bool reapresentacao = data::RowText(adm, "FLG_REAPRESENTACAO") == "S";
  // Starts as a failure, so that only a completed write can turn it into success.
  int falhas = 1;
  try {
    if (!reapresentacao) {
      adm.Edit();
      adm.FieldByName("APRESENTACAO").Clear();
      adm.FieldByName("AIH").Clear();
      adm.Post();
    } else {
      adm.Delete();
    }
    // After each delete the next row becomes current, so one First is enough. The loop ends only
    // when the list is empty and counts on every Delete removing a row.
    for (cdsIntPAut.First(); !cdsIntPAut.IsEmpty();) cdsIntPAut.Delete();
    // Set only while the rows are deleted, because the user has already confirmed twice. If a
    // delete throws, devolve puts the earlier tag back.
    rea.Tag = TdmOvlu::kExcluiSemPerguntar;
    for (rea.First(); !rea.IsEmpty();) rea.Delete();
    rea.Tag = tag_rea;
    // When the admission's row is deleted, the rows that refer to it go first and it goes last.
    // When it is only updated, it is written first.
    falhas = reapresentacao ? dm().GravaDados({&cdsIntPAut, &rea, &adm}) : dm().GravaDados({&adm, &cdsIntPAut, &rea});
  } catch (const std::exception&) {
    falhas = 1;
  }
  if (falhas > 0) {
    MostraMensagem("Impossível excluir este registro!", 0);
    devolve();
    return;
  }
  Termina();
}

}  // namespace orv

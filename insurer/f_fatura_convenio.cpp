/*
 * Edits one insurer account on a form: a header, a guide tab for the kind of attendance
 * (admission, outpatient sheet or SADT order) and two launch sets, procedures and other expenses.
 * Opening reads the account with its launches, attendance, insurer and plan, then hooks change
 * rules to the launch fields, so a typed procedure or product values its line. The lines feed the
 * account's totals. Saving and deleting both end in FinalizaConta, which hands the datasets over
 * in one call and closes them on success. The account dataset belongs to the billing module, which
 * must exist before the controls are bound.
 */
#include "insurer/f_fatura_convenio.h"

#include "insurer/f_fatura_convenio_prof.h"
#include "insurer/f_input_manutencao_conta.h"
#include "insurer/u_guia_conta.h"
#include "insurer/u_totais_conta.h"
#include "insurer/u_valoracao.h"
#include "billing/u_change_orvalune.h"
#include "billing/u_dm_ovlu.h"
#include "model/u_classe_cadsocial.h"
#include "model/u_classe_cih.h"
#include "model/u_classe_Contas.h"
#include "model/u_classe_contas_lanctos.h"
#include "model/u_classe_Convenios.h"
#include "model/u_classe_fichaatendimento.h"
#include "model/u_classe_Internacao.h"
#include "model/u_classe_estoque.h"
#include "model/u_classe_medico_convenio.h"
#include "model/u_classe_Planos.h"
#include "model/u_classe_proced_conv_ch.h"
#include "model/u_classe_Procedimento.h"
#include "model/u_classe_procedficha.h"
#include "model/u_classe_procedsadt.h"
#include "model/u_classe_sadt.h"
#include "platform/base/text.h"
#include "platform/data/field_values.h"
#include "platform/data/transaction_scope.h"
#include "platform/web/data_field.h"
#include "platform/web/session.h"
#include "shell/u_configura_form.h"
#include "shell/u_funcoes.h"
#include "shell/u_funcoes_dataset.h"
#include "shell/u_mensagens.h"
#include "shell/u_pesquisa.h"
#include "shell/u_sessao.h"
#include "shell/u_trata_erros.h"
#include "tables/f_pesq_conta_convenio.h"
#include "tables/f_pesq_procedimento_geral.h"

namespace orv {

namespace {

using data::TClientDataSet;
using data::Variant;

// The key under which CX_IMPRIMIR is read in UniFormShow and stored in UniFormClose; with another
// text here the users' stored choices would no longer be found.
constexpr const char* kTelaFaturaConvenio = "FATURA_CONVENIO";
// The account mirror's action; the form prints it after a save once the mirror is registered.
constexpr const char* kAcaoEspelhoFaturaConvenio = "F_Espelho_Conta";

// Decides what MontaGuia builds: Data gets a date edit, Memo a memo and the others a plain edit.
// Lista, Tabela and Procedimento add a search button beside it; Texto and Numero are built alike.
enum class Entrada { Texto, Data, Memo, Numero, Lista, Tabela, Procedimento };

// A guide header field: on which kinds' tabs it is offered, how it is entered, its caption on the
// admission, sheet and SADT tabs, and the column shown beside a table code.
struct CampoGuia {
  const char* coluna;
  const char* tipos;
  Entrada entrada;
  const char* rotulo;
  // Null makes the outpatient tab use rotulo. An empty rotulo, as for CD_TEMPO_DOENCA, gives an
  // edit without a label.
  const char* rotulo_a = nullptr;
  const char* rotulo_s = nullptr;
  // Required for an entry of kind Tabela, where MontaGuia appends it to a control name and binds a
  // read-only edit to it; the other entries leave it null.
  const char* exibe = nullptr;
};

// The order here is the order on the tabs. A Lista entry needs its row in ListasGuia and a Tabela
// entry its row in TabelasGuia, each with a button name for each letter in tipos, because the code
// that builds the tabs uses what it looks up without testing for null.
const CampoGuia kCampos[] = {
    {"APRESENTACAO", "IAS", Entrada::Texto, "Apresentação"},
    {"CD_GUIA_SOLICITACAO", "IAS", Entrada::Texto, "Guia Solicitação"},
    {"DT_AUTORIZACAO", "IAS", Entrada::Data, "Data Autorização"},
    {"SENHA_AUTORIZACAO", "IAS", Entrada::Texto, "Senha"},
    {"SENHA_VALIDADE", "IAS", Entrada::Data, "Validade"},
    {"DT_CONTA", "IAS", Entrada::Data, "Data"},
    {"CD_CARATER_INTERNA_TISS", "I", Entrada::Lista, "Caráter"},
    {"CD_TIPO_INTER", "I", Entrada::Lista, "Tipo"},
    {"CD_REGIME_INTER", "I", Entrada::Lista, "Regime"},
    {"QTD_DIARIAS_SOLIC", "I", Entrada::Numero, "Diárias Solicitadas"},
    {"ID_PROCED", "I", Entrada::Procedimento, "Procedimento Solicitado"},
    {"INDICACAO_CLINICA", "IAS", Entrada::Memo, "Indicação Clínica", "Observação", "Observação"},
    {"CD_TIPO_DOENCA", "IAS", Entrada::Lista, "Tipo de Doença", "Tipo de Doença", "Tipo Doença"},
    {"TEMPO_DOENCA", "IAS", Entrada::Numero, "Tempo da Doença"},
    {"CD_TEMPO_DOENCA", "IAS", Entrada::Lista, ""},
    {"CD_INDICA_ACIDENTE", "IAS", Entrada::Lista, "Indicador de Acidente", "Indicação de Acidente",
     "Indicação de Acidente"},
    {"CD_CID1", "IAS", Entrada::Tabela, "CID Principal", "CID Principal", "CID 10 Principal", "CID1"},
    {"CD_CID2", "IA", Entrada::Tabela, "CID (2)", "CID (2)", nullptr, "CID2"},
    {"CD_CID3", "IA", Entrada::Tabela, "CID (3)", "CID (3)", nullptr, "CID3"},
    {"CD_CID4", "I", Entrada::Tabela, "CID (4)", nullptr, nullptr, "CID4"},
    {"CD_TISS_TIPO_ATEND", "AS", Entrada::Lista, "Tipo", "Tipo", "Tipo"},
    {"CD_TISS_TIPO_CONSULTA", "A", Entrada::Lista, "Tipo de Consulta", "Tipo de Consulta"},
    {"CD_TISS_REGIME_ATEND", "AS", Entrada::Lista, "Regime", "Regime", "Regime"},
    {"CD_TISS_TIPO_SAIDA", "IAS", Entrada::Lista, "Tipo", "Tipo", "Tipo Saída"},
    {"CD_TISS_MOTIVO_SAIDA", "I", Entrada::Tabela, "Motivo", nullptr, nullptr, "DE_TISS_MOTIVO_SAIDA"},
    {"CD_CID_OBITO", "I", Entrada::Tabela, "CID Óbito", nullptr, nullptr, "CID_OBITO"},
    {"NR_DEC_OBTIO", "I", Entrada::Texto, "Declaração de Óbito"},
};

// The obstetric check boxes, stored 'X' when checked and 'False' when not.
const std::pair<const char*, const char*> kObstetriciaMarcas[] = {
    {"GESTACAO", "Em gestação"},
    {"OBSTE_ABORTO", "Aborto"},
    {"OBSTE_TRANSTORNO", "Transtorno materno relacionado a gravidez"},
    {"OBSTE_COMPL_PUERP", "Complicação Puerpério"},
    {"OBSTE_RN", "Atendimento ao RN na sala de parto"},
    {"OBSTE_COMPL_NEONATAL", "Complicação Neonatal"},
    {"OBSTE_BAIXO_PESO", "Baixo Peso <2,5 Kg"},
    {"OBSTE_CESAREA", "Parto Cesárea"},
    {"OBSTE_PARTO_NORMAL", "Parto Normal"},
};
const std::pair<const char*, const char*> kObstetriciaValores[] = {
    {"OBSTE_QTD_NASC_VIVOS_TERMO", "Vivos"},
    {"OBSTE_QTD_NASC_VIVOS_PREMATURO", "Prematuros"},
    {"OBSTE_NR_DEC_NASC_VIVOS", "Declaração Nascimento (1)"},
    {"OBSTE_NR_DEC_NASC_VIVOS2", "Declaração Nascimento (2)"},
    {"OBSTE_NR_DEC_NASC_VIVOS3", "Declaração Nascimento (3)"},
    {"OBSTE_QTD_NASC_MORTOS", "Mortos"},
    {"OBSTE_QTD_OBITO_NEO_PRECOCE", "Precoce"},
    {"OBSTE_QTD_OBITO_NEO_TARDIO", "Tardio"},
};
// Kept out of kCampos, since MontaObstetricia builds its edit itself; EditDoCampo therefore does
// not find this column.
constexpr const char* kObitoMulher = "CD_OBSTE_OBITO_MULHER";

const char* Sufixo(char tipo) { return tipo == 'I' ? "_INTER" : tipo == 'A' ? "_AMB" : "_SADT"; }

// Fields offered on the admission tab only, and the order's regime, have edits without a suffix.
std::string NomeEdit(const CampoGuia& c, char tipo) {
  // CD_CID1 on the outpatient tab gives dbeCD_CID1_AMB, while CD_CID4, offered for admissions
  // alone, gives dbeCD_CID4. One column may have a control on several tabs of the same form, so
  // the suffix keeps the names apart. EditDoCampo finds a control by building its name here again.
  const std::string coluna = c.coluna;
  if (std::string_view(c.tipos) == "I" || (tipo == 'S' && coluna == "CD_TISS_REGIME_ATEND")) return "dbe" + coluna;
  return "dbe" + coluna + Sufixo(tipo);
}

const char* Rotulo(const CampoGuia& c, char tipo) {
  if (tipo == 'A' && c.rotulo_a) return c.rotulo_a;
  if (tipo == 'S' && c.rotulo_s) return c.rotulo_s;
  return c.rotulo;
}

// Null when the list has no name for that letter; otherwise a pointer into the list, valid as long
// as the list is.
const std::string* NomePorTipo(const std::vector<std::pair<char, std::string>>& nomes, char tipo) {
  for (const auto& [t, nome] : nomes)
    if (t == tipo) return &nome;
  return nullptr;
}

// The result points into the list itself, and the button handlers made in MontaGuia and
// ListaComDescricao keep it, so the list must live at least as long as the form.
template <class T>
const T* DoCampo(const std::vector<T>& lista, const std::string& campo) {
  for (const T& item : lista)
    if (item.campo == campo) return &item;
  return nullptr;
}

// Reads `sql` of an entity class with `params` through the shared reader into `destino`, which keeps
// the provider it is saved through.
void Le(TClientDataSet& destino, const std::string& sql, std::vector<data::TParam> params) {
  const std::string provider = destino.ProviderName;
  Tdm& d = dm();
  // The reader is shared, so a read left open in it ends here: whoever calls this must already
  // have copied what it needs from cdsGet_Data. The parameters are cleared afterwards so that they
  // do not linger for the next query.
  d.cdsGet_Data.Close();
  d.cdsGet_Data.CommandText = sql;
  d.cdsGet_Data.Params = std::move(params);
  d.OpenSetDataTo(d.cdsGet_Data, destino);
  Tdm::FechaLeitor(d.cdsGet_Data);
  d.cdsGet_Data.Params.clear();
  destino.ProviderName = provider;
}

// While a new account is applied, a refusal by one of the attendance's unique keys (of CONTAS or CIH) is not
// shown with the server's text: the save names the account it found instead.
class ChaveDoAtendimentoCalada {
 public:
  // Wraps the error handler of each provider in the module for the lifetime of this object; with
  // ativa false nothing is touched. The earlier handler is kept twice: in guardados_ to be put
  // back, and inside the wrapper to receive the errors that are not about these keys.
  ChaveDoAtendimentoCalada(TDataModule& modulo, bool ativa) {
    if (!ativa) return;
    for (const auto& p : modulo.Providers()) {
      auto anterior = p->OnUpdateError;
      guardados_.emplace_back(p.get(), anterior);
      p->OnUpdateError = [anterior](data::TSQLProvider& provider, data::TDeltaRecord& delta, const std::exception& e,
                                    data::UpdateKind kind, data::TResolverResponse& resposta) {
        // The key's name is searched for inside the server's message, in capitals so that its case
        // does not matter. A match returns without calling the earlier handler and without
        // touching resposta.
        const std::string texto = UpperAscii(e.what());
        for (const char* chave : {"IDX_CONTAS_INTERNACAO", "IDX_CONTAS_FICHA", "IDX_CONTAS_SADT", "IDX_CIH_INTERNACAO",
                                  "IDX_CIH_FICHA", "IDX_CIH_SADT"})
          if (texto.find(chave) != std::string::npos) return;
        if (anterior) anterior(provider, delta, e, kind, resposta);
      };
    }
  }
  // The providers are held as plain pointers, so the module must outlive this object.
  ~ChaveDoAtendimentoCalada() {
    for (auto& [provider, anterior] : guardados_) provider->OnUpdateError = std::move(anterior);
  }
  ChaveDoAtendimentoCalada(const ChaveDoAtendimentoCalada&) = delete;
  ChaveDoAtendimentoCalada& operator=(const ChaveDoAtendimentoCalada&) = delete;

 private:
  std::vector<std::pair<data::TSQLProvider*, decltype(data::TSQLProvider::OnUpdateError)>> guardados_;
};

// The rows and the row being edited of an open account, to put it back as it was when a delete fails.
struct Retrato {
  std::vector<std::pair<TClientDataSet*, data::TDataPacket>> dados;
  std::vector<std::pair<std::string, Variant>> edicao;
  bool editando = false;
  std::vector<std::pair<TClientDataSet*, int>> tags;

  // Ends the account's edit: the row is about to go.
  Retrato(const std::vector<TClientDataSet*>& sets, TClientDataSet& conta) {
    // The order matters: the typed values are copied first, because Cancel discards them, and the
    // packets are taken last, so they hold the rows without the open edit.
    editando = Editando(conta);
    if (editando)
      for (size_t i = 0; i < conta.FieldCount(); ++i)
        edicao.emplace_back(conta.Fields(i).FieldName, conta.Fields(i).Value());
    if (editando) conta.Cancel();
    for (TClientDataSet* ds : sets) {
      dados.emplace_back(ds, ds->Data());
      tags.emplace_back(ds, ds->Tag);
    }
  }
  // Puts back the rows, then the tags, as btnExcluirClick has set -99 on the launch sets, and last
  // the edit. An account that was not being edited, or that comes back empty, is not put into
  // edit.
  void Restaura(TClientDataSet& conta) {
    for (auto& [ds, pacote] : dados) ds->SetData(pacote);
    for (auto& [ds, tag] : tags) ds->Tag = tag;
    if (!editando || !conta.Active() || conta.IsEmpty()) return;
    conta.Edit();
    // The typed values go back without their change rules: they ran when the values were typed.
    for (const auto& [nome, valor] : edicao) {
      data::TField& f = conta.FieldByName(nome);
      // A value that is already equal is not assigned again, so the restored edit touches just the
      // fields that had been typed over.
      if (f.Value() == valor || f.ReadOnly) continue;
      auto regra = std::move(f.OnChange);
      f.OnChange = nullptr;
      f.SetValue(valor);
      f.OnChange = std::move(regra);
    }
  }
};

}  // namespace

// Makes Le, which is local to this file, available to other units with the same rules for the
// shared reader and the kept provider.
void LeConsulta(TClientDataSet& destino, const std::string& sql, std::vector<data::TParam> params) {
  Le(destino, sql, std::move(params));
}

// A new account still in insert state may hold no posted row, so IsEmpty alone would take it for
// closed.
bool ContaAberta(const TClientDataSet& conta) {
  return conta.Active() && (!conta.IsEmpty() || conta.State() == data::dsInsert);
}

TfrmLancar_Conta& frmLancar_Conta() { return web::Session::Current().Single<TfrmLancar_Conta>(); }

TfrmLancar_Conta::TfrmLancar_Conta() : web::Form("frmLancar_Conta") {
  // The billing module is made first, so the account the controls show outlives them.
  dmOvlu();
  SetCaption(".: Lançar Orvalune de Convênio");
  // Set once for the form's lifetime: Le puts the name back after each read, so later accounts
  // keep using the same providers.
  cdsContaLan.ProviderName = "dmOvlu.dspContaLan";
  cdsContaOut.ProviderName = "dmOvlu.dspContaOut";
  cdsPlan.ProviderName = "dmOvlu.dspPlan";
  cdsCIH.ProviderName = "dmOvlu.dspCIH";
  cdsContaLan.SetIndexFieldNames("CD_CONTA;CD_ITEM");
  cdsContaOut.SetIndexFieldNames("CD_CONTA;CD_ITEM");

  MontaCabecalho();
  pcConta = Add<web::PageControl>("pcConta");
  tsInternacao = pcConta->AddPage("tsInternacao", "   Internação   ");
  tsObstetricia = pcConta->AddPage("tsObstetricia", "   Obstetrícia   ");
  tsAmbulatorial = pcConta->AddPage("tsAmbulatorial", "Atendimento Ambulatorial");
  tsSADT = pcConta->AddPage("tsSADT", "   Serviço/SADT   ");
  tsServicosProfissionais = pcConta->AddPage("tsServicosProfissionais", "   Procedimentos e OPM   ");
  tsOutrasDespesas = pcConta->AddPage("tsOutrasDespesas", "   Outras Despesas   ");
  MontaGuia(tsInternacao, 'I');
  MontaObstetricia();
  MontaGuia(tsAmbulatorial, 'A');
  MontaGuia(tsSADT, 'S');

  MontaLancamentos();

  MontaTotais();
  auto* barra = Add<web::Panel>("pnBotoes", web::Panel::Direction::kRow);
  cxImprimir = barra->Add<web::CheckBox>("cxImprimir", "Imprimir após Salvar");
  btnAlterar = barra->Add<web::Button>("btnAlterar", "Abrir Conta");
  // Hidden, as is btnNovaConta, but the handlers of both are still run: UniFormShow calls them
  // according to the account or attendance set by the opener.
  btnAlterar->SetVisible(false);
  btnNovaConta = barra->Add<web::Button>("btnNovaConta", "Nova Conta");
  btnNovaConta->SetVisible(false);
  btnSalvar = barra->Add<web::Button>("btnSalvar", "Salvar");
  btnCancelar = barra->Add<web::Button>("btnCancelar", "Cancelar");
  btnExcluir = barra->Add<web::Button>("btnExcluir", "Excluir");
  btnSair = barra->Add<web::Button>("btnSair", "Sair");
  btnSair->SetEnabled(false);
  for (web::Button* b : {btnAlterar, btnSalvar, btnCancelar, btnExcluir, btnSair}) b->SetTag(88);

  btnAlterar->OnClick = [this] { btnAlterarClick(); };
  btnNovaConta->OnClick = [this] { btnNovaContaClick(); };
  btnSalvar->OnClick = [this] { btnSalvarClick(); };
  btnCancelar->OnClick = [this] { btnCancelarClick(); };
  btnExcluir->OnClick = [this] { btnExcluirClick(); };
  btnSair->OnClick = [this] { btnSairClick(); };
  OnShow = [this] { UniFormShow(); };
  OnClose = [this](web::CloseAction&) { UniFormClose(); };
}

// The description boxes stop following the account before the boxes go.
TfrmLancar_Conta::~TfrmLancar_Conta() { descricoes_.clear(); }

// Builds the patient lines and one row for each kind of attendance; MostraTipo later shows the row
// that fits the account. The component name is passed apart from the field name, because NFICHA,
// DATA, CD_MEDICO and MEDICO occur in both the sheet and the SADT dataset and would give two
// controls the same name.
void TfrmLancar_Conta::MontaCabecalho() {
  TClientDataSet& conta = dmOvlu().cdsConta;
  auto linha = [this](web::Container* pai, const std::string& nome) {
    return pai->Add<web::Panel>(nome, web::Panel::Direction::kRow);
  };
  auto mostra = [](web::Container* pai, TClientDataSet& ds, const std::string& campo, const std::string& rotulo,
                   const std::string& nome) {
    if (!rotulo.empty()) pai->Add<web::Label>("lb" + nome, rotulo);
    pai->Add<web::DBText>("dbt" + nome)->SetField(web::DataField(ds, campo));
  };
  pnPaciente = Add<web::Panel>("pnPaciente");
  web::Panel* p = linha(pnPaciente, "pnPaciente1");
  mostra(p, conta, "NMATRICULA", "", "NMATRICULA");
  mostra(p, conta, "NOME", "Nome: ", "NOME");
  mostra(p, conta, "DATANASCIMENTO", "Nascimento: ", "DATANASCIMENTO");
  mostra(p, conta, "SEXO", "Sexo:", "SEXO");
  p = linha(pnPaciente, "pnPaciente2");
  mostra(p, conta, "NCARTAO", "CNS:", "NCARTAO");
  mostra(p, conta, "CONVENIO", "Convênio:", "CONVENIO");
  mostra(p, conta, "CONV_CARTEIRA", "Carteira:", "CONV_CARTEIRA");
  mostra(p, conta, "CD_CONTA", "Conta:", "CD_CONTA");
  mostra(p, conta, "TOTAL_GERAL", "Valor:", "TOTAL_GERAL");

  pnInternacao = linha(this, "pnInternacao");
  mostra(pnInternacao, cdsInterna, "CD_INTERNACAO", "Internação:", "CD_INTERNACAO");
  mostra(pnInternacao, cdsInterna, "DT_INTERNA", "Entrada:", "DT_INTERNA");
  mostra(pnInternacao, cdsInterna, "HR_INTERNA", "", "HR_INTERNA");
  mostra(pnInternacao, cdsInterna, "DT_SAIDA", "Alta: ", "DT_SAIDA");
  mostra(pnInternacao, cdsInterna, "HR_SAIDA", "", "HR_SAIDA");
  mostra(pnInternacao, cdsInterna, "DE_MOTIVO_COB", "Tipo Alta: ", "DE_MOTIVO_COB");
  pnAtendimento = linha(this, "pnAtendimento");
  mostra(pnAtendimento, cdsFicAte, "NFICHA", "Ficha:", "NFICHA_AMB");
  mostra(pnAtendimento, cdsFicAte, "DATA", "Data:", "DATA_AMB");
  mostra(pnAtendimento, cdsFicAte, "HORA", "", "HORA_AMB");
  mostra(pnAtendimento, cdsFicAte, "CD_MEDICO", "Profissional:", "CD_MEDICO_AMB");
  mostra(pnAtendimento, cdsFicAte, "MEDICO", "", "MEDICO_AMB");
  pnSADT = linha(this, "pnSADT");
  mostra(pnSADT, cdsSADT, "NFICHA", "SADT:", "NFICHA_SADT");
  mostra(pnSADT, cdsSADT, "DATA", "Data:", "DATA_SADT");
  mostra(pnSADT, cdsSADT, "CD_MEDICO", "Profissional:", "CD_MEDICO_SADT");
  mostra(pnSADT, cdsSADT, "MEDICO", "", "MEDICO_SADT");
}

// Walks kCampos and builds the entries whose tipos contain this tab's letter. The controls are
// bound straight to the account dataset, so the same column on two tabs is one value, and hiding a
// tab changes no data.
void TfrmLancar_Conta::MontaGuia(web::TabSheet* aba, char tipo) {
  TClientDataSet& conta = dmOvlu().cdsConta;
  // Three fields to a row, so that the header fits the tab.
  web::Panel* grupo = nullptr;
  int campos = 0;
  for (const CampoGuia& c : kCampos) {
    if (std::string_view(c.tipos).find(tipo) == std::string_view::npos) continue;
    const std::string coluna = c.coluna;
    // campos is raised before the name is built: the first field opens pnGrupo0, the fourth
    // pnGrupo1 (4 / 3) and the seventh pnGrupo2, each followed by the tab's suffix.
    if (campos++ % 3 == 0)
      grupo = aba->Add<web::Panel>("pnGrupo" + std::to_string(campos / 3) + Sufixo(tipo), web::Panel::Direction::kRow);
    auto* linha = grupo->Add<web::Panel>("pn" + coluna + Sufixo(tipo), web::Panel::Direction::kRow);
    const std::string nome = NomeEdit(c, tipo);
    web::InputControl* edit = nullptr;
    switch (c.entrada) {
      case Entrada::Data: {
        auto* e = linha->Add<web::DBDateEdit>(nome);
        e->SetField(web::DataField(conta, coluna));
        edit = e;
        break;
      }
      case Entrada::Memo: {
        auto* e = linha->Add<web::DBMemo>(nome);
        e->SetField(web::DataField(conta, coluna));
        edit = e;
        break;
      }
      default: {
        auto* e = linha->Add<web::DBEdit>(nome);
        e->SetField(web::DataField(conta, coluna));
        if (coluna == "APRESENTACAO") e->SetMask("99/9999");
        edit = e;
      }
    }
    if (*Rotulo(c, tipo)) edit->SetFieldLabel(Rotulo(c, tipo));
    if (c.entrada == Entrada::Lista) {
      ListaComDescricao(linha, coluna, tipo, edit);
    } else if (c.entrada == Entrada::Tabela) {
      const TabelaGuia* tabela = DoCampo(TabelasGuia(), coluna);
      const std::string* botao = NomePorTipo(tabela->botoes, tipo);
      // The search is given the account's field and not the edit, so a chosen code arrives as a
      // field change and the controls bound to that field follow it.
      linha->Add<web::Button>(*botao, "...")->OnClick = [tabela, edit] {
        edit->SetFocus();
        PesquisaCampoSimples(tabela->descricao, tabela->tabela, tabela->codigo, tabela->nome,
                             dmOvlu().cdsConta.FieldByName(tabela->campo));
      };
      auto* exibe = linha->Add<web::DBEdit>(std::string("dbe") + c.exibe + Sufixo(tipo));
      exibe->SetField(web::DataField(conta, c.exibe));
      exibe->SetReadOnly(true);
      exibe->SetTag(1);
    } else if (c.entrada == Entrada::Procedimento) {
      linha->Add<web::Button>("btnBusca_Procedimento_Solicitado", "...")->OnClick = [this] { BuscaProcedimento(); };
      for (const char* campo : {"CD_PROCED", "DE_PROCED"}) {
        auto* exibe = linha->Add<web::DBEdit>(std::string("dbe") + campo);
        exibe->SetField(web::DataField(conta, campo));
        exibe->SetReadOnly(true);
        exibe->SetTag(1);
      }
    }
  }
}

// Adds the search button of a fixed list and, when DescricoesGuia knows the column, a read-only
// box with the text of the current code. That box is not a data control: a FieldBinding fills it
// by running the code through TextoDoCodigo.
void TfrmLancar_Conta::ListaComDescricao(web::Panel* linha, const std::string& campo, char tipo,
                                         web::Control* edit) {
  const ListaGuia* lista = DoCampo(ListasGuia(), campo);
  auto* botao = linha->Add<web::Button>(*NomePorTipo(lista->botoes, tipo), "...");
  botao->SetHint(lista->titulo);
  botao->OnClick = [lista, edit] {
    edit->SetFocus();
    PesquisaLista(lista->titulo, lista->linhas, dmOvlu().cdsConta.FieldByName(lista->campo));
  };
  const DescricaoGuia* descricao = DoCampo(DescricoesGuia(), campo);
  if (!descricao) return;
  auto* caixa = linha->Add<web::Edit>(*NomePorTipo(descricao->caixas, tipo));
  caixa->SetReadOnly(true);
  caixa->SetTag(1);
  auto valor = web::DataField(dmOvlu().cdsConta, campo);
  // Taken before the move: the binding then owns the link, and the callback reads the code through
  // this pointer. The callback holds the box as well, so the bindings in descricoes_ must be
  // cleared while the boxes still exist.
  web::FieldLink* link = valor.get();
  descricoes_.emplace_back(std::make_unique<web::FieldBinding>())
      ->Bind(std::move(valor), [caixa, descricao, link] { caixa->SetText(TextoDoCodigo(*descricao, link->Text())); });
}

void TfrmLancar_Conta::MontaObstetricia() {
  TClientDataSet& conta = dmOvlu().cdsConta;
  auto* marcas = tsObstetricia->Add<web::Panel>("pnObstetricia");
  for (const auto& [coluna, rotulo] : kObstetriciaMarcas) {
    auto* cb = marcas->Add<web::DBCheckBox>(std::string("cb") + coluna, rotulo);
    cb->SetValues("X", "False");
    cb->SetField(web::DataField(conta, coluna));
  }
  auto* valores = tsObstetricia->Add<web::Panel>("pnObstetriciaValores");
  for (const auto& [coluna, rotulo] : kObstetriciaValores) {
    auto* e = valores->Add<web::DBEdit>(std::string("dbe") + coluna);
    e->SetFieldLabel(rotulo);
    e->SetField(web::DataField(conta, coluna));
  }
  auto* linha = tsObstetricia->Add<web::Panel>("pnObitoMulher", web::Panel::Direction::kRow);
  auto* edit = linha->Add<web::DBEdit>("dbeOBSTE_OBITO_MULHER");
  edit->SetFieldLabel("Tipo de Óbito");
  edit->SetField(web::DataField(conta, kObitoMulher));
  // The letter O just picks the button and box names from the list tables. It is not a kind of
  // attendance and must not reach Sufixo, which would answer _SADT for it.
  ListaComDescricao(linha, kObitoMulher, 'O', edit);
}

// Shows the columns of TotaisGuia, the same list TotalizaConta adds up, so a column added there is
// both shown and summed. A row takes four columns; n is already raised when the name is built,
// which gives pnTotais1, pnTotais5 and so on.
void TfrmLancar_Conta::MontaTotais() {
  pnTotais = Add<web::Panel>("pnTotais");
  web::Panel* linha = nullptr;
  int n = 0;
  for (const auto& [coluna, rotulo] : TotaisGuia()) {
    if (n++ % 4 == 0) linha = pnTotais->Add<web::Panel>("pnTotais" + std::to_string(n), web::Panel::Direction::kRow);
    auto* e = linha->Add<web::DBEdit>("dbe" + coluna);
    e->SetFieldLabel(rotulo);
    e->SetField(web::DataField(dmOvlu().cdsConta, coluna));
    e->SetReadOnly(true);
    e->SetTag(1);
  }
}

// Null for a column that is not in kCampos, so the result has to be tested before it is used, as
// MostraTipo does.
web::Control* TfrmLancar_Conta::EditDoCampo(const std::string& campo, char tipo) const {
  for (const CampoGuia& c : kCampos)
    if (c.coluna == campo) return FindComponent(NomeEdit(c, tipo));
  return nullptr;
}

web::TabSheet* TfrmLancar_Conta::AbaDoTipo(char tipo) const {
  return tipo == 'I' ? tsInternacao : tipo == 'A' ? tsAmbulatorial : tsSADT;
}

// The kind is not kept in a member but read back from the tab MostraTipo left visible. With the
// guide tabs hidden the answer is 'S', so btnSalvarClick takes it before LimpaTela runs.
char TfrmLancar_Conta::TipoVisivel() const {
  if (tsInternacao->TabVisible()) return 'I';
  if (tsAmbulatorial->TabVisible()) return 'A';
  return 'S';
}

// Restores the user's print choice and then opens what the caller asked for. An account number in
// _Conta wins; otherwise a sheet, a SADT order or an admission starts a new account. With none of
// them the form stays idle, and LimpaTela has enabled Sair.
void TfrmLancar_Conta::UniFormShow() {
  ConfiguraFormulario(this);
  HabilitaCampos(this);
  Tdm& d = dm();
  d.CarregaPreferencias(UniMainModule().CodigoUsuario, kTelaFaturaConvenio);
  cxImprimir->SetChecked(d.GetPreferencia("CX_IMPRIMIR", "TRUE") == "TRUE");
  d.FechaPreferencias();
  const TRegistroFormularios* registro = SessaoAtual().formularios.get();
  const auto* espelho = registro ? registro->Procura(kAcaoEspelhoFaturaConvenio) : nullptr;
  // Shown when the mirror is registered as a modal form. btnSalvarClick and FinalizaConta test the
  // visibility as well as the tick, so a stored TRUE does not stand in the way of the success
  // message while the box is hidden.
  cxImprimir->SetVisible(espelho && espelho->modal);
  ConfiguraEditoresGrid();
  for (TClientDataSet* ds : {&cdsInterna, &cdsFicAte, &cdsSADT}) ds->Close();
  LimpaTela();
  if (_Conta > 0)
    btnAlterarClick();
  else if (_Ficha > 0 || _SADT > 0 || _Internacao > 0)
    btnNovaContaClick();
}

// Stores the print choice and closes the account without asking: what was typed and not saved is
// dropped.
void TfrmLancar_Conta::UniFormClose() {
  Tdm& d = dm();
  const int usuario = UniMainModule().CodigoUsuario;
  d.CarregaPreferencias(usuario, kTelaFaturaConvenio);
  d.SetPreferencia("CX_IMPRIMIR", BoolToStrSQL(cxImprimir->Checked()), usuario, kTelaFaturaConvenio);
  d.GravaPreferencias();
  FechaConta();
  LimpaTela();
  // The next opener sets the attendance it means; nothing is left for it to open by mistake.
  _Conta = _Ficha = _Internacao = _SADT = 0;
}

// Brings the controls back to the idle state and touches no dataset; closing the account is the
// work of FechaConta.
void TfrmLancar_Conta::LimpaTela() {
  for (web::TabSheet* t :
       {tsInternacao, tsObstetricia, tsAmbulatorial, tsSADT, tsServicosProfissionais, tsOutrasDespesas})
    t->SetTabVisible(false);
  for (web::Panel* p : {pnInternacao, pnAtendimento, pnSADT}) p->SetVisible(false);
  btnExcluir->SetEnabled(false);
  Estado(false);
}

void TfrmLancar_Conta::Estado(bool aberta) {
  btnSalvar->SetEnabled(aberta);
  btnCancelar->SetEnabled(aberta);
  // An idle form always lets the user out.
  btnSair->SetEnabled(!aberta);
}

// cdsConta belongs to the billing module and outlives this form, so it has to be closed here
// explicitly. Closing while the account is being edited drops the changes, which is what Cancelar
// relies on.
void TfrmLancar_Conta::FechaConta() {
  dmOvlu().cdsConta.Close();
  for (TClientDataSet* ds : {&cdsContaLan, &cdsContaOut, &cdsInterna, &cdsFicAte, &cdsSADT, &cdsConv, &cdsPlan,
                             &cdsCIH, &cdsPaciente, &cdsAux})
    ds->Close();
}

// An empty text means that the search was left without OK or had no row; btnAlterarClick takes it
// as giving up.
std::string TfrmLancar_Conta::PesquisaConta() {
  TfrmPesq_Conta_Convenio& f = frmPesq_Conta_Convenio();
  if (f.ShowModal() != web::mrOk || !f.cdsLista.Active() || f.cdsLista.IsEmpty()) return "";
  return f.cdsLista.FieldByName("CD_CONTA").AsString();
}

// Takes the number from _Conta, else from the input dialog, else from the search, and stops
// quietly when none gives one. A number that is not found offers the search once more; a second
// miss closes the dataset and ends.
void TfrmLancar_Conta::btnAlterarClick() {
  Conta = _Conta >= 1 ? std::to_string(_Conta) : "";
  if (IsBlank(Conta)) {
    TfrmInputManutencaoConta& f = frmInputManutencaoConta();
    if (f.ShowModal() == web::mrOk) Conta = Trim(f.edManutencaoConta->Text());
    if (IsBlank(Conta) &&
        MostraPergunta("Você não informou o número da Conta! Deseja pesquisar?", 3, 3, false) == 6)
      Conta = PesquisaConta();
    if (IsBlank(Conta)) return;
  }
  TClientDataSet& conta = dmOvlu().cdsConta;
  // Reads whatever Conta holds at the moment of the call, so it serves both the first number and
  // the one from the search. False means just that the text is no number: an account that does not
  // exist gives true with an empty dataset, which is tested after each call.
  auto le = [&]() -> bool {
    const std::optional<int> numero = TryStrToInt(Trim(Conta));
    if (!numero) {
      MostraMensagem("Número de Conta inválido! Verifique...", 2);
      return false;
    }
    conta.Close();
    Le(conta, TContas::Classe().Get_SQL(kSGBD, 2), {{"CD_CONTA", Variant(*numero)}});
    return true;
  };
  if (!le()) return;
  if (conta.IsEmpty()) {
    conta.Close();
    Conta.clear();
    if (MostraPergunta("Conta não encontrada! Deseja pesquisar?", 3, 3, false) == 6) Conta = PesquisaConta();
    if (IsBlank(Conta) || !le()) return;
    if (conta.IsEmpty()) {
      conta.Close();
      return;
    }
  }
  // AbreConta can give up with the account and launches already open, so they are closed here and
  // the form goes idle.
  if (!AbreConta()) {
    FechaConta();
    LimpaTela();
  }
}

// Expects the account's row in cdsConta and puts it into edit at once. It answers false, after a
// message, when the insurer is not found; an attendance or plan that comes back empty does not
// stop it.
bool TfrmLancar_Conta::AbreConta() {
  TClientDataSet& conta = dmOvlu().cdsConta;
  conta.Edit();
  const Variant numero = conta.FieldByName("CD_CONTA").Value();
  Le(cdsContaLan, TContas_lanctos::Classe().Get_SQL(kSGBD, 4), {{"CD_CONTA", numero}});
  Le(cdsContaOut, TContas_lanctos::Classe().Get_SQL(kSGBD, 5), {{"CD_CONTA", numero}});
  const Variant unidade = conta.FieldByName("CD_UNIDADE").Value();
  TClientDataSet* atendimento;
  char tipo;
  // The first filled key decides the kind: ID_INTERNACAO, then NFICHA; with both empty the account
  // is read as a SADT one. atendimento is left pointing at the dataset whose insurer is looked at
  // below.
  if (!conta.FieldByName("ID_INTERNACAO").IsNull()) {
    tipo = 'I';
    atendimento = &cdsInterna;
    Le(cdsInterna, TInternacao::Classe().Get_SQL(kSGBD, 2),
       {{"ID_INTERNACAO", conta.FieldByName("ID_INTERNACAO").Value()}});
  } else if (!conta.FieldByName("NFICHA").IsNull()) {
    tipo = 'A';
    atendimento = &cdsFicAte;
    Le(cdsFicAte, TFichaatendimento::Classe().Get_SQL(kSGBD, 2),
       {{"CD_UNIDADE", unidade}, {"NFICHA", conta.FieldByName("NFICHA").Value()}});
  } else {
    tipo = 'S';
    atendimento = &cdsSADT;
    // The order belongs to the account's unit, which need not be the working one.
    Le(cdsSADT, TSadt::Classe().Get_SQL(kSGBD, 7),
       {{"CD_UNIDADE", unidade}, {"NFICHA", conta.FieldByName("NSADT").Value()}});
  }
  // The attendance's insurer, when it has one, goes before the account's: with 5 in the account
  // and 8 in the admission, cdsConv holds 8. The plan is looked up with the account's own
  // CD_CONVENIO.
  Variant convenio = conta.FieldByName("CD_CONVENIO").Value();
  if (data::TField* c = atendimento->FindField("CD_CONVENIO"); c && !atendimento->IsEmpty() && !c->IsNull())
    convenio = c->Value();
  Le(cdsConv, TConvenios::Classe().Get_SQL(kSGBD, 2), {{"CD_CONVENIO", convenio}});
  if (cdsConv.IsEmpty()) {
    MostraMensagem("Convênio da conta não encontrado! Verifique o cadastro do convênio.", 2);
    return false;
  }
  // The plan's multipliers serve every kind of account.
  if (conta.FieldByName("CD_PLANO").IsNull())
    Le(cdsPlan, TPlanos::Classe().Get_SQL(kSGBD, 1), {});
  else
    Le(cdsPlan, TPlanos::Classe().Get_SQL(kSGBD, 3),
       {{"CD_CONVENIO", conta.FieldByName("CD_CONVENIO").Value()}, {"CD_PLANO", conta.FieldByName("CD_PLANO").Value()}});
  // The rules are attached to the fields of the launch sets, so those must have been read by now.
  // The insurer and the plan are loaded too, because the rules value with them.
  PreparaLancamentos();
  // An unsent account shows the split its launches give (an account stored the old way included); it is
  // written when the clerk saves. A sent one keeps what it was sent with.
  if (conta.FieldByName("LOTE_ENVIO_TISS").IsNull())
    for (TClientDataSet* ds : {&cdsContaLan, &cdsContaOut}) TotalizaGrade(*ds, true);
  data::TField& proced = conta.FieldByName("ID_PROCED");
  // A rule that is already on the field is kept.
  if (!proced.OnChange) proced.OnChange = TChange_Orvalune::Id_Proced_Conta_OnChange;
  MostraTipo(tipo);
  btnExcluir->SetEnabled(true);
  Estado(true);
  return true;
}

// Shows the panel and guide tab of one kind and hides the others. TipoVisivel reads the kind back
// from these tabs, so what is made visible here also decides what a save checks and looks up. The
// obstetric tab needs an admission row with CD_CLINICA "02".
void TfrmLancar_Conta::MostraTipo(char tipo) {
  pnInternacao->SetVisible(tipo == 'I');
  pnAtendimento->SetVisible(tipo == 'A');
  pnSADT->SetVisible(tipo == 'S');
  tsInternacao->SetTabVisible(tipo == 'I');
  tsObstetricia->SetTabVisible(tipo == 'I' && cdsInterna.Active() && !cdsInterna.IsEmpty() &&
                               cdsInterna.FieldByName("CD_CLINICA").AsString() == "02");
  tsAmbulatorial->SetTabVisible(tipo == 'A');
  tsSADT->SetTabVisible(tipo == 'S');
  tsServicosProfissionais->SetTabVisible(true);
  tsOutrasDespesas->SetTabVisible(true);
  pcConta->SetActivePage(AbaDoTipo(tipo));
  if (web::Control* c = EditDoCampo("APRESENTACAO", tipo)) c->SetFocus();
}

// Adds up the totals as they stand in the account's row, leaving out the empty ones, and writes
// TOTAL_GERAL. It does not look at the launches, so TotalizaGrade must have written the group
// totals before calling it.
void TfrmLancar_Conta::TotalizaConta() {
  TClientDataSet& conta = dmOvlu().cdsConta;
  Decimal total;
  for (const auto& [coluna, rotulo] : TotaisGuia()) {
    const data::TField& f = conta.FieldByName(coluna);
    if (!f.IsNull()) total += f.AsDecimal();
  }
  EditaDataSet(conta);
  conta.FieldByName("TOTAL_GERAL").SetAsDecimal(total);
}

void TfrmLancar_Conta::BuscaProcedimento() {
  if (web::Control* c = FindComponent("dbeID_PROCED")) c->SetFocus();
  TfrmPesq_Procedimento_Geral& f = frmPesq_Procedimento_Geral();
  f.vTabela = cdsConv.Active() ? cdsConv.FieldByName("CD_TAB_PROF").AsString() : "";
  f.vModalidade = "H";
  if (f.ShowModal() != web::mrOk || !f.cdsLista.Active() || f.cdsLista.IsEmpty()) return;
  TClientDataSet& conta = dmOvlu().cdsConta;
  EditaDataSet(conta);
  // Assigning the field runs the rule that AbreConta made sure is attached to ID_PROCED, so the
  // procedure's other columns are not filled here.
  conta.FieldByName("ID_PROCED").SetValue(f.cdsLista.FieldByName("ID_PROCED").Value());
}

// Checks the guide's fields, then in one transaction looks for another account of the attendance,
// prepares the CIH row, posts what is still open and applies it. A failed check or a refused save
// leaves the account open; after a success FinalizaConta has already closed it.
void TfrmLancar_Conta::btnSalvarClick() {
  TClientDataSet& conta = dmOvlu().cdsConta;
  if (!ContaAberta(conta)) return;
  const char tipo = TipoVisivel();
  // A blank field stops the save when the check has no exige. With one, it stops the save just for
  // an insurer whose TIPO_CIH is "1" and whose column named by exige holds "S"; without an open
  // insurer such a check is passed over.
  for (const VerificacaoGuia& v : VerificacoesGuia(tipo)) {
    if (!IsBlank(conta.FieldByName(v.campo).AsString())) continue;
    if (!v.exige.empty() && !(cdsConv.Active() && Trim(cdsConv.FieldByName("TIPO_CIH").AsString()) == "1" &&
                              Trim(cdsConv.FieldByName(v.exige).AsString()) == "S"))
      continue;
    MostraMensagem(v.mensagem, 0);
    pcConta->SetActivePage(AbaDoTipo(tipo));
    if (web::Control* c = FindComponent(v.foco)) c->SetFocus();
    return;
  }
  // One account per attendance: looked for again in the save's own transaction, in which the CIH row is
  // looked up too; two saves at once are held apart by the database's unique keys.
  const bool nova = conta.State() == data::dsInsert || conta.UpdateStatus() == data::usInserted;
  bool salva;
  {
    // The block ends this scope before the cleanup, the printing and the closing below, so none of
    // them runs inside it.
    data::TTransactionScope gravacao(dm().Conexao);
    if (nova && ContaDoAtendimento(tipo)) return;
    // An outpatient sheet is 'A' on this form but "F" for GravaCIH. The call leaves the row in
    // cdsCIH, and FinalizaConta applies it with the account.
    GravaCIH(tipo == 'I' ? "I" : tipo == 'A' ? "F" : "S");
    // A new launch that Down opened and nothing was typed into goes, as a grid drops its empty new row.
    auto vazio = [](const TClientDataSet& ds, const char* campo) {
      // A column the set lacks counts as blank, so one test serves both launch sets whichever of
      // the three columns they have.
      const data::TField* f = ds.FindField(campo);
      return !f || f->IsNull() || f->AsString().empty();
    };
    for (TClientDataSet* ds : {&cdsContaLan, &cdsContaOut})
      if (ds->Active() && ds->State() == data::dsInsert && vazio(*ds, "ID_PROCED") && vazio(*ds, "CADPRO") &&
          vazio(*ds, "CD_MEDICO"))
        ds->Cancel();
    // The launches first: their after-post rules write the account's totals.
    for (TClientDataSet* ds : {&cdsContaLan, &cdsContaOut, &conta})
      if (ds->Active() && Editando(*ds)) ds->Post();
    // Lives to the end of this block, so the providers have their own handlers back before
    // anything below runs.
    ChaveDoAtendimentoCalada calada(dmOvlu(), nova);
    salva = FinalizaConta("M");
  }
  if (!salva) {
    // Nothing was saved: the account stays open as it was. A unique key that refused it names the account.
    if (nova) ContaDoAtendimento(tipo);
    // The posts above ended the edit; it is opened again so that the clerk can correct the account
    // and save once more.
    if (conta.Active() && !conta.IsEmpty()) conta.Edit();
    return;
  }
  LimpaTela();
  if (cxImprimir->Visible() && cxImprimir->Checked()) {
    if (IsBlank(Conta_Imprimir)) {
      MostraMensagem("Ainda não foi lançada uma Conta para o atendimento selecionado!", 0);
      return;
    }
    ImprimeConta();
  }
  // A positive form tag makes the form close itself when its work is over; Cancelar and Excluir do
  // the same.
  if (Tag() > 0) Close();
}

// True means that the attendance already has an account and that the user has been told its number
// and month. Both are copied out and the shared reader is closed before the message, so the reader
// is not held while the dialog waits.
bool ContaDoAtendimentoExiste(const std::string& sql, std::vector<data::TParam> params, const char* atendimento) {
  Tdm& d = dm();
  d.AbreLeitor(d.cdsGet_Data, sql, std::move(params));
  const bool existe = !d.cdsGet_Data.IsEmpty();
  std::string numero, apresentacao;
  if (existe) {
    numero = d.cdsGet_Data.FieldByName("CD_CONTA").AsString();
    apresentacao = d.cdsGet_Data.FieldByName("APRESENTACAO").AsString();
  }
  Tdm::FechaLeitor(d.cdsGet_Data);
  if (existe)
    MostraMensagem("Já existe a Conta de Nº " + numero + " com apresentação em " + apresentacao + " para esta " +
                       atendimento + "!\r\rNão é possível realizar o lançamento...",
                   2);
  return existe;
}

// An admission is looked up by its id alone, a sheet or an order by its number together with the
// unit. The keys come from the open account, so this can run before a save and again after one was
// refused.
bool TfrmLancar_Conta::ContaDoAtendimento(char tipo) {
  const TClientDataSet& conta = dmOvlu().cdsConta;
  auto valor = [&](const char* campo) { return conta.FieldByName(campo).Value(); };
  if (tipo == 'I')
    return ContaDoAtendimentoExiste(TContas::Classe().Get_SQL(kSGBD, 11), {{"ID_INTERNACAO", valor("ID_INTERNACAO")}},
                                    "internação");
  if (tipo == 'A')
    return ContaDoAtendimentoExiste(TContas::Classe().Get_SQL(kSGBD, 13),
                                    {{"CD_UNIDADE", valor("CD_UNIDADE")}, {"NFICHA", valor("NFICHA")}},
                                    "Ficha de Atendimento");
  return ContaDoAtendimentoExiste(TContas::Classe().Get_SQL(kSGBD, 14),
                                  {{"CD_UNIDADE", valor("CD_UNIDADE")}, {"NSADT", valor("NSADT")}}, "SADT");
}

// Both ends of the range are the same number, so one account is asked for. It comes from
// Conta_Imprimir because the account's dataset is already closed when this runs.
void TfrmLancar_Conta::ImprimeConta() {
  AbreFormularioRegistrado(kAcaoEspelhoFaturaConvenio,
                           {.textos = {{"edContaDe", Conta_Imprimir}, {"edContaAte", Conta_Imprimir}}, .tag = 1});
}

// Modo "M" saves and "E" deletes. False means that at least one change was refused and the
// datasets are still open; true means that they have been applied and closed. An exception raised
// after applying closes them too and goes on to the caller.
bool TfrmLancar_Conta::FinalizaConta(const std::string& Modo) {
  TClientDataSet& conta = dmOvlu().cdsConta;
  // The tags are 0 while the sets are applied. After a failure they come back, the -99 of a delete
  // included; after a success they stay 0, so TotalizaLancamentos works again for the next
  // account.
  const int tag_lan = cdsContaLan.Tag, tag_out = cdsContaOut.Tag;
  cdsContaLan.Tag = 0;
  cdsContaOut.Tag = 0;
  std::vector<TClientDataSet*> sets;
  if (Modo == "M") {
    // A save lists the account before its launches, so that a new account comes ahead of the rows
    // that belong to it; a delete lists the launches first.
    sets = {&conta, &cdsContaLan, &cdsContaOut};
    if (cdsCIH.Active()) sets.push_back(&cdsCIH);
  } else {
    // A delete leaves the attendance's CIH row alone, a change pending in it included.
    sets = {&cdsContaLan, &cdsContaOut, &conta};
  }
  Tdm& d = dm();
  int falhas = 0;
  // falhas is filled by the call. retorno carries what came back from applying, and the account's
  // number is read from it below, because a new account has its number from the save.
  data::TDataPacket retorno = d.GravaDadosRetorno(sets, true, falhas);
  if (falhas > 0) {
    cdsContaLan.Tag = tag_lan;
    cdsContaOut.Tag = tag_out;
    return false;
  }
  try {
    d.cdsRetorno.SetData(retorno);
    if (Modo == "E") {
      MostraMensagem("Conta excluída com sucesso!", 2);
    } else {
      const std::string numero = d.cdsRetorno.Active() && !d.cdsRetorno.IsEmpty()
                                     ? d.cdsRetorno.FieldByName("CD_CONTA").AsString()
                                     : std::string();
      // When the mirror is going to be printed, it takes the place of this message.
      if (!cxImprimir->Visible() || !cxImprimir->Checked())
        MostraMensagem("Conta  " + numero + "  salva com sucesso!", 2);
      Conta_Imprimir = numero;
    }
  } catch (...) {
    // The changes have been applied by now, so the account must not stay open as if it could still
    // be saved.
    FechaConta();
    d.cdsRetorno.Close();
    throw;
  }
  FechaConta();
  return true;
}

// Nothing is asked: pending changes go with the closed datasets.
void TfrmLancar_Conta::btnCancelarClick() {
  FechaConta();
  LimpaTela();
  if (Tag() > 0) Close();
}

void TfrmLancar_Conta::btnExcluirClick() {
  TClientDataSet& conta = dmOvlu().cdsConta;
  if (!conta.Active() || conta.IsEmpty()) return;
  if (MostraPergunta("Deseja Realmente Excluir esta Conta? Esta conta não poderá ser recuperada após a exclusão!", 3,
                     3, false) != 6)
    return;
  // Taken before the first row is deleted. It also ends the account's edit, and Restaura brings
  // rows, tags and typed values back if the delete fails.
  Retrato antes({&cdsContaLan, &cdsContaOut, &conta}, conta);
  // Kept apart because the statement that needs it runs after the account's row has left the
  // dataset.
  const Variant cd_conta = conta.FieldByName("CD_CONTA").Value();
  for (TClientDataSet* ds : {&cdsContaLan, &cdsContaOut}) {
    // No total is recomputed nor item counted while the rows go.
    ds->Tag = -99;
    ds->First();
    while (!ds->IsEmpty()) ds->Delete();
  }
  // Up to here the rows are gone from memory alone; the database is reached inside the scope
  // below.
  conta.Delete();
  bool excluida;
  {
    // The launches no grid shows go in the same transaction as the account: none outlives it.
    data::TTransactionScope exclusao(dm().Conexao);
    // If the direct delete fails, the user is told through TrataErroAtualizacao, the open account
    // is put back and FinalizaConta is not reached.
    try {
      dm().Conexao.ExecuteDirect(TContas_lanctos::Classe().Get_SQL(kSGBD, 43), {{"CD_CONTA", cd_conta}});
    } catch (const std::exception& e) {
      TrataErroAtualizacao(e.what(), dm().Mensagens);
      antes.Restaura(conta);
      return;
    }
    excluida = FinalizaConta("E");
  }
  if (!excluida) {
    antes.Restaura(conta);
    return;
  }
  LimpaTela();
  if (Tag() > 0) Close();
}

// Prepares the attendance's CIH row in cdsCIH for FinalizaConta to apply. The row is found by the
// attendance's key or started anew and filled from the account. It is posted when the patient's
// data is complete; an incomplete one is cancelled without a message and does not stop the account
// from being saved.
void TfrmLancar_Conta::GravaCIH(const std::string& Tipo) {
  TClientDataSet& conta = dmOvlu().cdsConta;
  auto valor = [&](const char* campo) { return conta.FieldByName(campo).Value(); };
  Le(cdsPaciente, TCadsocial::Classe().Get_SQL(kSGBD, 2), {{"NMATRICULA", valor("NMATRICULA")}});
  cdsCIH.Close();
  if (Tipo == "I") {
    Le(cdsCIH, TCih::Classe().Get_SQL(kSGBD, 3), {{"ID_INTERNACAO", valor("ID_INTERNACAO")}});
  } else if (Tipo == "F") {
    Le(cdsCIH, TCih::Classe().Get_SQL(kSGBD, 4), {{"CD_UNIDADE", valor("CD_UNIDADE")}, {"NFICHA", valor("NFICHA")}});
  } else if (Tipo == "S") {
    Le(cdsCIH, TCih::Classe().Get_SQL(kSGBD, 5), {{"CD_UNIDADE", valor("CD_UNIDADE")}, {"NSADT", valor("NSADT")}});
  } else {
    return;
  }
  if (!cdsCIH.IsEmpty()) {
    cdsCIH.Edit();
  } else {
    // A new row gets CD_CIH 0 and the key of its attendance. The account's CD_UNIDADE goes into a
    // column of the kind's own, CD_UNIDADE_FICHA or CD_UNIDADE_SADT; an admission needs no unit.
    cdsCIH.Append();
    cdsCIH.FieldByName("CD_CIH").SetAsInteger(0);
    if (Tipo == "I") {
      cdsCIH.FieldByName("ID_INTERNACAO").SetValue(valor("ID_INTERNACAO"));
    } else if (Tipo == "F") {
      cdsCIH.FieldByName("CD_UNIDADE_FICHA").SetValue(valor("CD_UNIDADE"));
      cdsCIH.FieldByName("NFICHA").SetValue(valor("NFICHA"));
    } else {
      cdsCIH.FieldByName("CD_UNIDADE_SADT").SetValue(valor("CD_UNIDADE"));
      cdsCIH.FieldByName("NSADT").SetValue(valor("NSADT"));
    }
  }
  // Done for a row that already exists too, so a corrected month or guide number reaches it with
  // the next save.
  cdsCIH.FieldByName("APRESENTACAO").SetValue(valor("APRESENTACAO"));
  cdsCIH.FieldByName("CD_GUIA_SOLICITACAO").SetValue(valor("CD_GUIA_SOLICITACAO"));
  if (Tipo == "I")
    Le(cdsAux, TInternacao::Classe().Get_SQL(kSGBD, 2), {{"ID_INTERNACAO", valor("ID_INTERNACAO")}});
  else if (Tipo == "F")
    Le(cdsAux, TProcedficha::Classe().Get_SQL(kSGBD, 16), {{"CD_UNIDADE", valor("CD_UNIDADE")}, {"NFICHA", valor("NFICHA")}});
  else
    Le(cdsAux, TProcedsadt::Classe().Get_SQL(kSGBD, 5), {{"CD_UNIDADE", valor("CD_UNIDADE")}, {"NFICHA", valor("NSADT")}});

  // Gives a blank for a closed or empty dataset, so a patient or admission that was not found
  // fails the tests below instead of being read.
  auto texto = [](TClientDataSet& ds, const char* campo) {
    return ds.Active() && !ds.IsEmpty() ? Trim(ds.FieldByName(campo).AsString()) : std::string();
  };
  // The patient's registered insurer must be the account's: 5 against 7 makes the row incomplete.
  // The nulls are tested first, so two empty insurers do not pass as equal.
  bool completo = !cdsPaciente.IsEmpty() && !cdsPaciente.FieldByName("CD_CONVENIO").IsNull() &&
                  !conta.FieldByName("CD_CONVENIO").IsNull() &&
                  cdsPaciente.FieldByName("CD_CONVENIO").AsLargeInt() == conta.FieldByName("CD_CONVENIO").AsLargeInt();
  completo = completo && !texto(cdsPaciente, "CONV_CARTEIRA").empty();
  if (Tipo == "I") {
    // A CEP holding just the dash counts as blank. An admission also needs the mother's name and
    // ID_PROCED_REA; a sheet or an order needs at least one row from the procedure query above.
    const std::string cep = texto(cdsPaciente, "CEP");
    completo = completo && !cep.empty() && cep != "-";
    completo = completo && !texto(cdsPaciente, "MAE").empty();
    completo = completo && !texto(cdsAux, "ID_PROCED_REA").empty();
  } else {
    completo = completo && !cdsAux.IsEmpty();
  }
  // Either way cdsCIH stays open, so FinalizaConta lists it; after Cancel it carries no change
  // from this save.
  if (completo)
    cdsCIH.Post();
  else
    cdsCIH.Cancel();
  cdsAux.Close();
}

namespace {

using valoracao::Valor;

// Keeps an empty field apart from 0, a difference that is passed on to the valuation rules. A
// missing column counts as empty.
Valor ValorDe(const data::TField* f) {
  if (!f || f->IsNull()) return std::nullopt;
  return f->AsDecimal();
}

// A closed or empty dataset gives an empty value as well, so the rules can ask about an insurer or
// plan that was not found without testing for it first.
Valor ValorDe(const TClientDataSet& ds, const char* campo) {
  if (!ds.Active() || ds.IsEmpty()) return std::nullopt;
  return ValorDe(ds.FindField(campo));
}

std::string TextoDe(const TClientDataSet& ds, const char* campo) {
  if (!ds.Active() || ds.IsEmpty()) return "";
  const data::TField* f = ds.FindField(campo);
  return f ? f->AsString() : "";
}

// Assigns `campo` of the launch when the dataset has it; an empty value clears it.
void Define(TClientDataSet& ds, const char* campo, const Valor& v) {
  // A column the launch set does not have is passed over silently. Assigning one that exists runs
  // its change rule, which is what carries a new value on to the unit price and the total.
  data::TField* f = ds.FindField(campo);
  if (!f) return;
  if (v)
    f->SetAsDecimal(*v);
  else
    f->Clear();
}

void Define(TClientDataSet& ds, const char* campo, const Variant& v) {
  if (data::TField* f = ds.FindField(campo)) f->SetValue(v);
}

// The looked-up value, or 0 when it is empty or no number ("or 0" of the lookup).
namespace fatura_convenio {
// The column may be text: "2.5" becomes 2.5, and a text that does not parse becomes 0. A filled
// column of another type is passed on as it is.
Variant OuZero(const TClientDataSet& aux, const char* campo) {
  const data::TField* f = aux.FindField(campo);
  if (!f || f->IsNull()) return Variant(Decimal());
  if (f->DataType == data::FieldType::String) {
    const auto d = Decimal::Parse(Trim(f->AsString()));
    return Variant(d ? *d : Decimal());
  }
  return f->Value();
}
}  // namespace fatura_convenio

void Formata(TClientDataSet& ds, std::initializer_list<const char*> campos, const char* formato) {
  for (const char* c : campos)
    if (data::TField* f = ds.FindField(c)) f->DisplayFormat = formato;
}

}  // namespace

// Attaches the rules that value a launch, which work as a chain. ID_PROCED fills QTD_CH, VALOR_CH
// and other measures; in the procedures set these recalculate VALOR_UNIT; and VALOR_UNIT, QTD_REAL
// or VALOR_ACRES_DESC gives VALOR_TOTAL. No rule is attached here to VALOR_TOTAL, which ends the
// chain.
void TfrmLancar_Conta::PreparaLancamentos() {
  using std::placeholders::_1;
  const TClasse_Base& lanctos = TContas_lanctos::Classe();
  for (TClientDataSet* ds : {&cdsContaLan, &cdsContaOut}) {
    lanctos.SetFieldsProperties(*ds);
    Formata(*ds, {"VALOR_ACRES_DESC", "VALOR_TOTAL"}, "#,0.00");
    // Replaces a rule already on the field and skips a column that the set does not have.
    auto liga = [ds](std::initializer_list<const char*> campos, std::function<void(data::TField&)> regra) {
      for (const char* c : campos)
        if (data::TField* f = ds->FindField(c)) f->OnChange = regra;
    };
    liga({"ID_PROCED"}, [this](data::TField& f) { Id_Proced_Convenio_OnChange(f); });
    liga({"CD_TISS_TABELA"}, [this](data::TField& f) { Cd_Tiss_Tabela_OnChange(f); });
    liga({"QTD_REAL", "VALOR_UNIT", "VALOR_ACRES_DESC"}, [this](data::TField& f) { CalculaTotalLancamento(f); });
    // The two sets are told apart by address. Professional, participation and CH prices get their
    // rules in the procedures set; the expense type and the product get theirs in the other.
    if (ds == &cdsContaLan) {
      Formata(*ds, {"VALOR_CH", "VALOR_UNIT", "VALOR_PORTE", "VALOR_PORTE_ANEST", "VALOR_UCO"}, "#,0.00");
      Formata(*ds, {"VALOR_CUSTOOPER"}, "#,0.##");
      liga({"CD_MEDICO"}, [this](data::TField& f) { Cd_Medico_OnChange(f); });
      liga({"CD_GRAU_PARTICIPACAO"}, [this](data::TField& f) { Cd_Grau_Participacao_OnChange(f); });
      liga({"VALOR_CH", "QTD_CH", "VALOR_CUSTOOPER", "VALOR_PORTE", "VALOR_UCO"},
           [this](data::TField& f) { RecalculaValorProcedimento(f); });
    } else {
      Formata(*ds, {"VALOR_UNIT"}, "#,0.000");
      liga({"CD_TIPO_DESPESA"}, [this](data::TField& f) { Tipo_Despesa_OnChange(f); });
      liga({"CADPRO"}, [this](data::TField& f) { Cadpro_Convenio_OnChange(f); });
    }
  }
  if (cdsPlan.Active()) {
    TPlanos::Classe().SetFieldsProperties(cdsPlan);
    Formata(cdsPlan, {"MULT_PROF", "MULT_HOSP", "MULT_SADT", "MULT_OPM", "MULT_MED", "MULT_MAT"}, "#,0.00");
  }
}

// The position, 0 to 9, of the first of the insurer's columns that holds this table: 2 when
// CD_TAB_SADT is the first to match, -1 when none does. The texts are compared untrimmed.
// Id_Proced_Convenio_OnChange asks just whether the answer is 0 or above.
int OrdemTabelaConvenio(const TClientDataSet& convenio, const std::string& tabela) {
  static const char* const kTabelas[] = {"CD_TAB_PROF", "CD_TAB_HOSP", "CD_TAB_SADT", "CD_TAB_GAS",  "CD_TAB_MED",
                                         "CD_TAB_MAT",  "CD_TAB_TAXA", "CD_TAB_DIA",  "CD_TAB_ALUG", "ABRV_CONVENIO"};
  for (int i = 0; i < static_cast<int>(std::size(kTabelas)); ++i)
    if (TextoDe(convenio, kTabelas[i]) == tabela) return i;
  return -1;
}

// Values a launch from its procedure: reads the procedure, copies its description and measures,
// sets a first VALOR_UNIT and then picks VALOR_CH, whose own rule works the unit price out again
// in the procedures set. The order is fixed, because later assignments override earlier ones.
void TfrmLancar_Conta::Id_Proced_Convenio_OnChange(data::TField& Sender) {
  // While the billing module's cdsContaAux is open, this rule stands aside, as do those for the
  // professional, the participation, the TISS table and the product; the price and total rules
  // still run.
  if (dmOvlu().cdsContaAux.Active()) return;
  TClientDataSet& ds = Sender.DataSet();
  const bool com_convenio = cdsConv.Active() && !cdsConv.IsEmpty() && !cdsConv.FieldByName("CD_CONVENIO").IsNull();
  const std::string tab_prof = TextoDe(cdsConv, "CD_TAB_PROF");
  if (!data::FieldEmpty(Sender)) {
    cdsAux.Close();
    // Without an insurer the procedure is still read in its general form; its valuation needs the insurer.
    Le(cdsAux, TProcedimento::Classe().Get_SQL(kSGBD, com_convenio && tab_prof == "CBHPM" ? 11 : 5),
       {{"ID_PROCED", Variant(Sender.AsLargeInt())}});
    if (!cdsAux.IsEmpty()) {
      for (const char* c : {"CD_PROCED", "DE_PROCED", "CD_TABELA"}) Define(ds, c, cdsAux.FieldByName(c).Value());
      if (data::TField* amb = cdsAux.FindField("COD_AMB_TUSS")) Define(ds, "CD_PROCED_AMB", amb->Value());
      const Variant zero(Decimal{});
      // With a CBHPM insurer the procedure is valued in one of two ways. With COD_AMB filled it
      // goes by CH: QTD_CH comes from CH_AMB, and VALOR_PORTE, VALOR_CUSTOOPER and VALOR_UCO are
      // 0. Without it QTD_CH is 0, and those three are loaded, VALOR_UCO from the insurer and the
      // others from the procedure.
      if (tab_prof == "CBHPM") {
        if (!Trim(cdsAux.FieldByName("COD_AMB").AsString()).empty()) {
          Define(ds, "QTD_CH", fatura_convenio::OuZero(cdsAux, "CH_AMB"));
          Define(ds, "PORTE", Variant::Null());
          Define(ds, "VALOR_PORTE", zero);
          Define(ds, "VALOR_CUSTOOPER", zero);
          Define(ds, "VALOR_UCO", zero);
          Define(ds, "NROAUX", fatura_convenio::OuZero(cdsAux, "NROAUX_AMB"));
          Define(ds, "PORTEANEST", fatura_convenio::OuZero(cdsAux, "PORTEANEST_AMB"));
          Define(ds, "VALOR_FILME", fatura_convenio::OuZero(cdsAux, "FILME"));
        } else {
          Define(ds, "QTD_CH", zero);
          Define(ds, "PORTE", cdsAux.FieldByName("PORTE").Value());
          Define(ds, "VALOR_PORTE", fatura_convenio::OuZero(cdsAux, "VALOR_PORTE"));
          Define(ds, "VALOR_PORTE_ANEST", fatura_convenio::OuZero(cdsAux, "VALOR_PORTE_ANEST"));
          Define(ds, "VALOR_CUSTOOPER", fatura_convenio::OuZero(cdsAux, "CUSTOOPER"));
          Define(ds, "VALOR_UCO", fatura_convenio::OuZero(cdsConv, "VALOR_COE_UCO"));
          Define(ds, "NROAUX", fatura_convenio::OuZero(cdsAux, "NROAUX"));
          Define(ds, "PORTEANEST", fatura_convenio::OuZero(cdsAux, "PORTEANEST"));
          Define(ds, "VALOR_FILME", fatura_convenio::OuZero(cdsAux, "FILME"));
        }
      } else {
        const bool tuss = tab_prof == "TUSS";
        // CH is copied as it is, so an empty one leaves QTD_CH empty and not 0; ChDoGrupo treats
        // both alike and offers no price.
        Define(ds, "QTD_CH", cdsAux.FieldByName("CH").Value());
        Define(ds, "NROAUX", fatura_convenio::OuZero(cdsAux, "NROAUX"));
        Define(ds, "PORTEANEST", fatura_convenio::OuZero(cdsAux, "PORTEANEST"));
        if (tuss) Define(ds, "PORTE", Variant::Null());
        Define(ds, "VALOR_PORTE", zero);
        Define(ds, "VALOR_CUSTOOPER", tuss ? fatura_convenio::OuZero(cdsAux, "CUSTOOPER") : zero);
        Define(ds, "VALOR_UCO", zero);
        Define(ds, "VALOR_FILME", fatura_convenio::OuZero(cdsAux, "FILME"));
      }
      // The procedure's own TISS table goes first, and CD_TISS_TABELA serves when that one is
      // blank. The assignment runs Cd_Tiss_Tabela_OnChange, which checks the code.
      const std::string propria = Trim(cdsAux.FieldByName("CD_TISS_TABELA_PROCED").AsString());
      Define(ds, "CD_TISS_TABELA", propria.empty() ? cdsAux.FieldByName("CD_TISS_TABELA").Value() : Variant(propria));
      Define(ds, "QTD_REAL", Variant(Decimal::FromInt(1)));
      // Must come after the measures, because assigning those has already recalculated VALOR_UNIT
      // from a half-filled row. It stands as the price unless a VALOR_CH chosen below has it
      // recalculated.
      Define(ds, "VALOR_UNIT", cdsAux.FieldByName("VALOR").Value());
      cdsAux.Close();
    } else {
      // What an earlier procedure left in the row is wiped and the field itself is emptied, so the
      // valuation and the team dialog below are passed over.
      cdsAux.Close();
      for (const char* c : {"CD_PROCED", "DE_PROCED", "CD_TABELA", "QTD_CH", "NROAUX", "PORTEANEST", "CD_TISS_TABELA",
                            "PORTE"})
        Define(ds, c, Variant::Null());
      MostraMensagem("Procedimento não encontrado!", 2);
      Sender.Clear();
    }
  }
  if (!data::FieldEmpty(Sender) && com_convenio) {
    const bool da_convenio = OrdemTabelaConvenio(cdsConv, ds.FieldByName("CD_TABELA").AsString()) >= 0;
    // The rest of the valuation waits for the answer; No drops only this launch.
    if (!da_convenio &&
        MostraPergunta("Procedimento inválido para o Convênio do Paciente! Deseja continuar mesmo assim?", 3, 3,
                       false) != 6) {
      // tabela_recusada_ records the refusal. The return comes at once because after Cancel the
      // launch is no longer being edited and the steps below would write to it.
      tabela_recusada_ = true;
      if (Editando(ds)) ds.Cancel();
      return;
    }
    // VALOR_CH has three sources, and the last one that applies wins: the coefficient of the
    // procedure's group, VALOR_COE_P when CREDENCIADO is filled, and the exception for this
    // procedure and insurer. With 0.60, 0.80 and 1.00 in that order the launch ends with 1.00;
    // without the exception it ends with 0.80.
    if (const std::optional<Valor> grupo = ChDoGrupo(ds)) Define(ds, "VALOR_CH", *grupo);
    if (data::TField* cred = ds.FindField("CREDENCIADO"); cred && !data::FieldEmpty(*cred))
      Define(ds, "VALOR_CH", ValorDe(cdsConv, "VALOR_COE_P"));
  }
  if (!Trim(Sender.AsString()).empty() && com_convenio)
    if (const std::optional<Valor> excecao = ChDaExcecao(Sender.AsLargeInt())) Define(ds, "VALOR_CH", *excecao);
  FocaCampo(Sender);
  // A procedure calling for a team is launched by the team dialog instead.
  if (&ds == &cdsContaLan && Editando(ds) && !data::FieldEmpty(ds.FieldByName("ID_PROCED"))) LancaEquipe(ds);
}

// There are two kinds of empty answer. Nullopt means that no group price applies, and the caller
// leaves VALOR_CH alone; a present but empty Valor means that the insurer has no such coefficient,
// and Define then clears VALOR_CH. A QTD_CH that is empty, 0 or negative gives nullopt.
std::optional<valoracao::Valor> TfrmLancar_Conta::ChDoGrupo(const TClientDataSet& ds) const {
  const data::TField& qtd_ch = ds.FieldByName("QTD_CH");
  if (qtd_ch.IsNull() || qtd_ch.AsDecimal().Sign() <= 0) return std::nullopt;
  // Filled by position, so the order of the values must follow the members of ValoresConvenio.
  const valoracao::ValoresConvenio v{ValorDe(cdsConv, "VALOR_COE_P"), ValorDe(cdsConv, "VALOR_COE_X"),
                                     ValorDe(cdsConv, "VALOR_COE_S"), ValorDe(cdsConv, "VALOR_COE_H"),
                                     ValorDe(cdsConv, "VALOR_COE_F"), ValorDe(cdsConv, "VALOR_COE_UCO")};
  const auto coeficiente =
      valoracao::CoeficienteDoGrupo(TextoDe(cdsConv, "CD_TAB_PROF"), ds.FieldByName("CD_PROCED").AsString());
  if (coeficiente == valoracao::Coeficiente::Nenhum) return std::nullopt;
  return v.Do(coeficiente);
}

// Nullopt when the query finds no row for the procedure and insurer, which leaves VALOR_CH as it
// is. A row whose VALOR_COE is empty gives a present but empty value, which clears it. cdsConv
// must hold an insurer, as the caller has checked.
std::optional<valoracao::Valor> TfrmLancar_Conta::ChDaExcecao(int64_t id_proced) {
  Tdm& d = dm();
  d.AbreLeitor(d.cdsGet_Data, TProced_conv_ch::Classe().Get_SQL(kSGBD, 3),
               {{"ID_PROCED", Variant(id_proced)},
                {"CD_CONVENIO", Variant(cdsConv.FieldByName("CD_CONVENIO").AsLargeInt())}});
  std::optional<Valor> valor;
  if (!d.cdsGet_Data.IsEmpty()) valor = ValorDe(d.cdsGet_Data.FindField("VALOR_COE"));
  Tdm::FechaLeitor(d.cdsGet_Data);
  return valor;
}

void TfrmLancar_Conta::Cd_Medico_OnChange(data::TField& Sender) {
  if (dmOvlu().cdsContaAux.Active()) return;
  if (Sender.IsNull()) return;
  // An empty text is turned into null and not looked up, so the launch does not keep a blank code.
  if (Sender.AsString().empty()) {
    Sender.Clear();
    return;
  }
  ValidaCampoTabela("CADMEDICO", "CD_MEDICO", "NOME,CPF", "MEDICO,MEDICO_CPF", "Profissional não encontrado!", "S",
                    &Sender, "N");
  TClientDataSet& ds = Sender.DataSet();
  // ValidaCampoTabela works on the field itself, so it is tested for emptiness again after the
  // call. The accreditation is looked up for the procedures set alone, and needs an insurer.
  if (&ds != &cdsContaLan || data::FieldEmpty(Sender) || !cdsConv.Active() || cdsConv.IsEmpty()) return;
  // The accreditation as the launch query reads it: the row's fee flag, empty without a row.
  Tdm& d = dm();
  d.AbreLeitor(d.cdsGet_Data, TMedico_convenio::Classe().Get_SQL(kSGBD, 3),
               {{"CD_MEDICO", Variant(Sender.AsString())}, {"CD_CONVENIO", cdsConv.FieldByName("CD_CONVENIO").Value()}});
  const Variant flag = d.cdsGet_Data.IsEmpty() ? Variant::Null() : d.cdsGet_Data.FieldByName("FLG_HONORARIO").Value();
  Tdm::FechaLeitor(d.cdsGet_Data);
  // An empty flag is written as well, so the mark of the professional typed before does not stay.
  // Id_Proced_Convenio_OnChange and RecalculaValorProcedimento read it when they value the line.
  Define(ds, "CREDENCIADO", flag);
}

void TfrmLancar_Conta::Cd_Tiss_Tabela_OnChange(data::TField& Sender) {
  if (dmOvlu().cdsContaAux.Active()) return;
  // The list of launch fields to fill is empty: the code is just checked against the table.
  ValidaCampoTabela("TISS_TABELA", "CD_TISS_TABELA", "CD_TISS_TABELA", "", "Código da Tabela Inválido!", "S", &Sender,
                    "S");
}

void TfrmLancar_Conta::Cd_Grau_Participacao_OnChange(data::TField& Sender) {
  if (dmOvlu().cdsContaAux.Active()) return;
  ValidaCampoTabela("TISS_GRAU_PARTICIPACAO", "CD_GRAU_PARTICIPACAO", "CD_GRAU_PARTICIPACAO", "",
                    "Código do Grau de Participação Inválido!", "S", &Sender, "S");
}

// Sender serves just to reach the launch; the price is worked out from the whole row, so it does
// not matter which of the attached fields changed. While Id_Proced_Convenio_OnChange fills the row
// this runs several times, and the early runs see a half-filled one.
void TfrmLancar_Conta::RecalculaValorProcedimento(data::TField& Sender) {
  TClientDataSet& ds = Sender.DataSet();
  valoracao::Procedimento l;
  l.tem_procedimento = !data::FieldEmpty(ds.FieldByName("ID_PROCED"));
  l.cd_proced = ds.FieldByName("CD_PROCED").AsString();
  l.grau = ds.FieldByName("CD_GRAU_PARTICIPACAO").AsString();
  l.credenciado = ds.FieldByName("CREDENCIADO").AsString();
  l.valor_ch = ValorDe(ds.FindField("VALOR_CH"));
  l.qtd_ch = ValorDe(ds.FindField("QTD_CH"));
  l.custooper = ValorDe(ds.FindField("VALOR_CUSTOOPER"));
  l.porte = ValorDe(ds.FindField("VALOR_PORTE"));
  l.porte_anest = ValorDe(ds.FindField("VALOR_PORTE_ANEST"));
  l.uco = ValorDe(ds.FindField("VALOR_UCO"));
  l.filme = ValorDe(ds.FindField("VALOR_FILME"));
  valoracao::Plano plano;
  // Tells the rule whether there is a plan row at all, since the multipliers are empty both
  // without a plan and in a plan that leaves them blank.
  plano.linha = cdsPlan.Active() && !cdsPlan.IsEmpty();
  plano.mult_prof = ValorDe(cdsPlan, "MULT_PROF");
  plano.mult_sadt = ValorDe(cdsPlan, "MULT_SADT");
  plano.mult_hosp = ValorDe(cdsPlan, "MULT_HOSP");
  // When the rule gives no change, VALOR_UNIT keeps its value. Writing it runs
  // CalculaTotalLancamento, so the total is not touched here.
  if (const valoracao::Mudanca m = valoracao::ValorUnitario(l, ValorDe(cdsConv, "VALOR_COE_F"), plano))
    Define(ds, "VALOR_UNIT", *m);
}

// Serves both launch sets, as it finds its columns by name. When the rule gives no change,
// VALOR_TOTAL stays.
void TfrmLancar_Conta::CalculaTotalLancamento(data::TField& Sender) {
  TClientDataSet& ds = Sender.DataSet();
  if (const valoracao::Mudanca t =
          valoracao::TotalLancamento(ValorDe(ds.FindField("VALOR_UNIT")), ValorDe(ds.FindField("QTD_REAL")),
                                     ValorDe(ds.FindField("VALOR_ACRES_DESC"))))
    Define(ds, "VALOR_TOTAL", *t);
}

// Prices a product line in steps: checks the product and copies its codes, takes a base price from
// the stock row of the unit in Unidade_Estoque, and applies the factor of the plan or the insurer
// to it.
void TfrmLancar_Conta::Cadpro_Convenio_OnChange(data::TField& Sender) {
  if (dmOvlu().cdsContaAux.Active()) return;
  const std::string produto = "DISC1,UNID1,CD_CADEST_TISS,CD_CADEST_TUSS,CD_CADEST_SIMPRO";
  ValidaCampoTabela("CADEST", "CADPRO", produto, produto, "Medicamento/Material não encontrado!", "S", &Sender, "S");
  if (data::FieldEmpty(Sender)) return;
  TClientDataSet& ds = Sender.DataSet();
  const std::string tipo = Trim(ds.FieldByName("CD_TIPO_DESPESA").AsString());
  // The price depends on the expense type, so that has to be in the row before the product. With a
  // type other than "2" (medicine) or "3" (material) the product's data is filled in and no price
  // is set.
  if (tipo != "2" && tipo != "3") return;
  const bool medicamento = tipo == "2";
  Tdm& d = dm();
  d.AbreLeitor(d.cdsGet_Data, TEstoque::Classe().Get_SQL(kSGBD, 6),
               {{"CD_UNIDADE", Variant(static_cast<int64_t>(dmOvlu().Unidade_Estoque))},
                {"CADPRO", Variant(Sender.AsString())}});
  TClientDataSet& preco = d.cdsGet_Data;
  // Reads from the shared reader, so brasindice and precos must be built before FechaLeitor below.
  // Without a stock row the values it gives are empty.
  auto de = [&](const char* c) { return ValorDe(preco, c); };
  const Decimal brasindice = valoracao::PrecoBrasindice(de("VALOR_UNT"), de("VALOR"), de("QTD_EMB"));
  const valoracao::PrecosProduto precos{de("VAUN1"),          de("VATO4"),    de("VAUNVEN"),
                                        de("VAUNVEN_CADEST"), de("VAUNVEN2"), de("VAUNVEN3"), brasindice};
  Tdm::FechaLeitor(preco);
  // The insurer's table for this kind of product decides. BRASINDICE takes the price worked out
  // above; another table goes by TIPO_VALOR_MED or TIPO_VALOR_MAT, a choice that may also ask for
  // the price to be kept in VATO4.
  if (TextoDe(cdsConv, medicamento ? "CD_TAB_MED" : "CD_TAB_MAT") == "BRASINDICE") {
    Define(ds, "VALOR_UNIT", Valor(brasindice));
  } else {
    const valoracao::PrecoBase base =
        valoracao::PrecoPorTipo(TextoDe(cdsConv, medicamento ? "TIPO_VALOR_MED" : "TIPO_VALOR_MAT"), precos);
    if (base.grava_vato4) Define(ds, "VATO4", base.valor);
    Define(ds, "VALOR_UNIT", base.valor);
  }
  const Decimal fator =
      valoracao::FatorMedMat(cdsPlan.Active() && !cdsPlan.IsEmpty(), ValorDe(cdsPlan, medicamento ? "MULT_MED" : "MULT_MAT"),
                             ValorDe(cdsConv, medicamento ? "PERC_MED" : "PERC_MAT"));
  // Reads back the base price just written and replaces it, so the base must be set anew before
  // each use of the factor, or the factor would be applied twice.
  Define(ds, "VALOR_UNIT", valoracao::AplicaFator(ValorDe(ds.FindField("VALOR_UNIT")), fator));
}

// Types "2" and "3" take the insurer's TISS table for medicines or materials. With another type,
// or when the insurer has no such table, the launch keeps the one it has.
void TfrmLancar_Conta::Tipo_Despesa_OnChange(data::TField& Sender) {
  const std::string tipo = Sender.AsString();
  const char* coluna = tipo == "2" ? "CD_TISS_TABELA_MEDI" : tipo == "3" ? "CD_TISS_TABELA_MATE" : nullptr;
  if (!coluna || !cdsConv.Active() || cdsConv.IsEmpty()) return;
  const data::TField* tabela = cdsConv.FindField(coluna);
  if (!tabela || data::FieldEmpty(*tabela)) return;
  Define(Sender.DataSet(), "CD_TISS_TABELA", tabela->Value());
}

// Does nothing while the tag is -99, which btnExcluirClick sets before it deletes the rows one by
// one. Otherwise it keeps the hours of the current row, and its type for an expense, in members
// and then totals the set. On an empty set the members keep their last values.
void TfrmLancar_Conta::TotalizaLancamentos(TClientDataSet& DataSet) {
  if (DataSet.Tag == -99) return;
  const bool procedimentos = &DataSet == &cdsContaLan;
  if (!DataSet.IsEmpty()) {
    if (procedimentos) {
      ProcInicio = DataSet.FieldByName("HR_INI").AsString();
      ProcFim = DataSet.FieldByName("HR_FIM").AsString();
    } else {
      TipoDespesa = DataSet.FieldByName("CD_TIPO_DESPESA").AsString();
      OutInicio = DataSet.FieldByName("HR_INI").AsString();
      OutFim = DataSet.FieldByName("HR_FIM").AsString();
    }
  }
  TotalizaGrade(DataSet);
}

// Reads the whole set into plain lines and lets TotaisDosGrupos group them, so the result does not
// depend on which row changed. Each set writes its own totals, two for the procedures and six for
// the other expenses, and leaves those of the other set alone.
void TfrmLancar_Conta::TotalizaGrade(TClientDataSet& DataSet, bool ao_abrir) {
  const bool procedimentos = &DataSet == &cdsContaLan;
  std::vector<valoracao::LinhaTotal> linhas;
  // The walk moves the dataset's cursor, so the current row is marked and the controls are held
  // still until it is back. The mark is tested before use, since an empty set has no row to return
  // to.
  const data::TBookmark atual = DataSet.GetBookmark();
  DataSet.DisableControls();
  for (DataSet.First(); !DataSet.Eof(); DataSet.Next()) {
    linhas.push_back(LinhaTotalDe(DataSet, procedimentos));
  }
  if (DataSet.BookmarkValid(atual)) DataSet.GotoBookmark(atual);
  DataSet.EnableControls();
  const valoracao::Totais t = valoracao::TotaisDosGrupos(linhas);
  TClientDataSet& conta = dmOvlu().cdsConta;
  // Without an open account there is no row to write the totals to.
  if (!ContaAberta(conta)) return;
  // On opening only a total that differs is set (an empty one counting zero): an account whose totals
  // agree opens untouched.
  bool mudou = false;
  auto grava = [&](const char* campo, const Decimal& v) {
    data::TField& f = conta.FieldByName(campo);
    // On opening, an empty TOTAL_GASES and a computed 0 count as equal and nothing is written.
    // With ao_abrir false the test is skipped and the total is written even when it has not
    // changed.
    if (ao_abrir && (f.IsNull() ? Decimal() : f.AsDecimal()) == v) return;
    if (!mudou) EditaDataSet(conta);
    mudou = true;
    f.SetAsDecimal(v);
  };
  if (procedimentos) {
    grava("TOTAL_PROCEDIMENTO", t.procedimento);
    grava("TOTAL_HONORARIO", t.honorario);
  } else {
    grava("TOTAL_GASES", t.gases);
    grava("TOTAL_MEDICAMENTO", t.medicamento);
    grava("TOTAL_MATERIAL", t.material);
    grava("TOTAL_TAXAS", t.taxas);
    grava("TOTAL_DIARIA", t.diaria);
    grava("TOTAL_ALUGUEL", t.aluguel);
  }
  // TOTAL_GERAL is worked out again after a change to the launches, and on opening just when one
  // of the group totals was corrected.
  if (mudou || !ao_abrir) TotalizaConta();
}

}  // namespace orv

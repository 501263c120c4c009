/*
 * Maintains the procedures of the price tables, each a master row in cdsProc with a detail row for
 * its table and, for the unified table, compatibility lists and prices. The datasets belong mostly
 * to the shared modules dmOvlu and dmLista, and the controls are bound to them once in the
 * constructor. Choosing a table sets the page and the list columns; a list row then loads its
 * record, details and lists. Include and change put the rows into editing, and saving posts them
 * and sends them together, master first.
 */
#include "tables/f_procedimentos.h"

#include "billing/u_dm_listas.h"
#include "billing/u_dm_ovlu.h"
#include "model/u_classe_Cadproced.h"
#include "model/u_classe_cadproced_caduni.h"
#include "model/u_classe_pc.h"
#include "model/u_classe_Pcbo.h"
#include "model/u_classe_Pcl.h"
#include "model/u_classe_Pm.h"
#include "model/u_classe_Popm.h"
#include "model/u_classe_Pp.h"
#include "model/u_classe_Pr.h"
#include "model/u_classe_pr_cih.h"
#include "model/u_classe_preg_horario.h"
#include "model/u_classe_Proced_amb.h"
#include "model/u_classe_Proced_cbhpm.h"
#include "model/u_classe_Proced_sia.h"
#include "model/u_classe_Proced_sih.h"
#include "model/u_classe_Proced_tabunif.h"
#include "model/u_classe_Procedimento.h"
#include "model/u_classe_Psrv.h"
#include "model/u_classe_Tabelas.h"
#include "model/u_classe_tu_check.h"
#include "platform/base/text.h"
#include "platform/web/data_field.h"
#include "platform/web/session.h"
#include "reporting/u_relatorio_sessao.h"
#include "shell/u_configura_form.h"
#include "shell/u_funcoes_dataset.h"
#include "shell/u_mensagens.h"
#include "shell/u_pesquisa.h"
#include "shell/u_sessao.h"
#include "tables/f_pesq_procedimento_geral.h"
#include "tables/f_pesq_procedimento_sus.h"
#include "tables/f_tabelas.h"
#include "tables/u_lista_impressa.h"
#include "tables/u_unificacao.h"

namespace orv {
namespace {

const char* const kOrigem = "OVLU_PROCEDIMENTOS";

// Null, not an empty text, stands for no open unit. The value is bound in the list search and
// written to a new unit price row.
data::Variant UnidadeDeTrabalho() {
  data::TClientDataSet& ua = dm().cdsUA;
  return ua.Active() && !ua.IsEmpty() ? ua.FieldByName("CD_UNIDADE").Value() : data::Variant::Null();
}

// `indice` picks one of the statements of the class. In this form index 1 is opened without
// parameters for blank sets, and the higher ones take a key.
void Abre(const TClasse_Base& classe, int indice, std::vector<data::TParam> params, data::TClientDataSet& destino) {
  AbreConsulta(classe, indice, std::move(params), destino);
}

// The compatibility lists of the unified table read by the procedure code: list, class, index.
struct Compatibilidade {
  const char* lista;  // a set of the lookup-list module, or of the billing module when `do_ovlu`
  // A function and not a reference, so that Classe() runs when a list is opened and not while the
  // static table is being built.
  const TClasse_Base& (*classe)();
  int indice;
  bool do_ovlu = false;
};

// Gives the Classe() of each model class the same signature, returning the base type, so that
// their addresses fit into one table.
template <class T>
const TClasse_Base& C() {
  return T::Classe();
}

// The index must name a statement that takes CD_PROCED as its parameter: 3 for TPsrv, 2 for the
// others. A new entry is then opened by both CarregaCompatibilidades and AbreUnificadaVazia, which
// walk this table.
const Compatibilidade kCompatibilidades[] = {
    {"cdsPC", C<TPc>, 2},     {"cdsPM", C<TPm>, 2},         {"cdsPP", C<TPp>, 2},
    {"cdsPR", C<TPr>, 2},     {"cdsPRC", C<TPr_cih>, 2},    {"cdsPCL", C<TPcl>, 2},
    {"cdsPSRV", C<TPsrv>, 3},
    {"cdsChk", C<TTu_check>, 2, true},
};

data::TClientDataSet& ListaCompat(const Compatibilidade& c) {
  // The rule list is a member of the billing module, so the name in its entry is not used for the
  // lookup.
  if (c.do_ovlu) return dmOvlu().cdsChk;
  return dmLista().Lista(c.lista);
}

// The relation tables the copy of compatibilities fills, with the columns copied after the code.
struct RelacaoCopiada {
  const char* tabela;
  std::vector<const char*> colunas;
};
// The columns of an entry are compared together. A target that has service 101 with class 001
// still receives 101 with class 002, because the PSRV pair differs.
const RelacaoCopiada kRelacoesCopiadas[] = {
    {"PM", {"CD_MODALIDADE"}}, {"PTR", {"CD_REGISTRO"}}, {"PR", {"CD_REGISTRO"}},
    {"PCBO", {"CD_CBO"}},      {"PC", {"CD_CID"}},       {"PSRV", {"CD_SERVICO", "CD_CLASS"}},
};

// Adds to :DESTINO the rows of :ORIGEM whose columns it lacks. The columns are named: PTR and PSRV keep
// the code after them.
std::string ComandoCopia(const RelacaoCopiada& r) {
  // For PC the three parts become ", CD_CID", ", A.CD_CID" and " AND CD_CID = A.CD_CID". With two
  // columns, as in PSRV, each part simply grows by the second one.
  std::string nomes, colunas, iguais;
  for (const char* c : r.colunas) {
    nomes += std::string(", ") + c;
    colunas += std::string(", A.") + c;
    // Inside the subquery the bare name belongs to the inner table, and A is the row being copied.
    // Without the alias the column would be compared with itself.
    iguais += std::string(" AND ") + c + " = A." + c;
  }
  // A bare parameter in a select list has no column to take its type from, so the cast gives it
  // one. NOT EXISTS lets the copy be repeated without doubling rows.
  return std::string("INSERT INTO ") + r.tabela + " (CD_PROCED" + nomes + ") SELECT CAST(:DESTINO AS VARCHAR(11))" +
         colunas + " FROM " +
         r.tabela + " A WHERE A.CD_PROCED = :ORIGEM AND NOT EXISTS(SELECT * FROM " + r.tabela +
         " WHERE CD_PROCED = :DESTINO" + iguais + ")";
}

}  // namespace

// The AMB prefix of the record's table wins over the combo, so "AMB92" and "amb90" both give the
// AMB page. The other pages depend on the exact text of the combo: table "SIA" under the combo
// "SIA" gives Default. An empty table name is allowed and falls through to the combo.
PaginaTabela PaginaDaTabela(const std::string& tabela, const std::string& combo) {
  if (UpperCase(tabela.substr(0, 3)) == "AMB") return PaginaTabela::AMB;
  if (combo == "CBHPM") return PaginaTabela::CBHPM;
  if (combo == "TUSS") return PaginaTabela::TUSS;
  if (combo == "UNIFICADA") return PaginaTabela::UNIFICADA;
  return PaginaTabela::Default;
}

TfrmProcedimentos& frmProcedimentos() { return web::Session::Current().Single<TfrmProcedimentos>(); }

TfrmProcedimentos::TfrmProcedimentos()
    : TfrmCadastro({.nome = "frmProcedimentos",
                    .caption = ".: Cadastro de Procedimentos",
                    .direito = "F_Procedimentos",
                    .classe = &TProcedimento::Classe(),
                    .chave = "ID_PROCED",
                    .descricao = "DE_PROCED",
                    .titulo_detalhes = "Detalhes do Procedimento",
                    .colunas = {{"CD_TABELA", "Tabela"},
                                {"CD_PROCED", "Código"},
                                {"DE_PROCED", "Descrição do Procedimento"},
                                {"ID_PROCED", "ID"},
                                {"VALOR", "Valor"},
                                {"VALOR_SUS", "$ SUS"},
                                {"VALOR_UNI", "$ Unidade"},
                                {"VALOR_PAR", "$ Particular"}},
                    .ordem = "CD_PROCED",
                    .inativo = ""},
                   dmOvlu().cdsProc) {
  TdmOvlu& o = dmOvlu();
  btnLayout = btnImprimir->Parent()->Add<web::Button>("btnLayout", "Layout");
  cbTabelas = pnPesquisa->Add<web::ComboBox>("cbTabelas");
  // The combo holds the table that include, change and search work on; its items are loaded on
  // each showing.
  cbTabelas->SetFieldLabel("Tabela");
  cbTabelas->SetTag(3);
  edCodigo = EditPesquisa("edCodigo", "Código", false);
  edNome = EditPesquisa("edNome", "Descrição (Contendo)", true);

  data::TClientDataSet& cds = Registro();
  // Names the control after its field, "dbe" plus field plus suffix. The suffix keeps names apart
  // where a field is on several pages: NROAUX becomes dbeNROAUX, dbeNROAUX_TUSS and
  // dbeNROAUX_CBHPM. An empty label sets none, as for the descriptions that stand beside their
  // code.
  auto campo = [](web::Container* pai, data::TClientDataSet& ds, const std::string& nome, const std::string& rotulo,
                  const std::string& sufixo = "") {
    auto* ed = pai->Add<web::DBEdit>("dbe" + nome + sufixo);
    if (!rotulo.empty()) ed->SetFieldLabel(rotulo);
    ed->SetField(web::DataField(ds, nome));
    return ed;
  };
  // For values that come from other tables, such as DE_TABELA, which the user changes through the
  // code and not directly.
  auto somente_leitura = [](web::DBEdit* ed) {
    ed->SetTag(1);
    ed->SetReadOnly(true);
    return ed;
  };
  auto busca = [](web::Container* pai, const std::string& nome) {
    auto* b = pai->Add<web::Button>(nome, "");
    b->SetImageIndex(0);
    return b;
  };

  auto* pnCodigo = pnDetalhes->Add<web::Panel>("pnCodigo", web::Panel::Direction::kRow);
  dbeCD_PROCED = campo(pnCodigo, cds, "CD_PROCED", "Código");
  dbeCD_PROCED->SetMaxLength(15);
  dbeDE_PROCED = campo(pnCodigo, cds, "DE_PROCED", "Descrição");
  dbeDE_PROCED->SetMaxLength(155);
  dbeDE_PROCED->AddCls("orv-upper");
  dbcATIVO = pnCodigo->Add<web::DBCheckBox>("dbcATIVO");
  dbcATIVO->SetCaption("Ativo");
  dbcATIVO->SetValues("S", "N");
  dbcATIVO->SetField(web::DataField(cds, "ATIVO"));

  auto* pnTabela = pnDetalhes->Add<web::Panel>("pnTabela", web::Panel::Direction::kRow);
  dbeCD_TABELA = campo(pnTabela, cds, "CD_TABELA", "Tabela");
  dbeCD_TABELA->SetMaxLength(10);
  dbeCD_TABELA->AddCls("orv-upper");
  auto* btnBusca_Tabela = busca(pnTabela, "btnBusca_Tabela");
  dbeDE_TABELA = somente_leitura(campo(pnTabela, cds, "DE_TABELA", ""));
  dbeCD_TISS_TABELA = somente_leitura(campo(pnTabela, cds, "CD_TISS_TABELA", "TISS"));
  dbeCD_TISS_TABELA_PROCED = campo(pnTabela, cds, "CD_TISS_TABELA_PROCED", "TISS do Procedimento");
  dbeCD_TISS_TABELA_PROCED->SetMaxLength(2);
  dbeVALOR = campo(pnTabela, cds, "VALOR", "Valor");

  auto* pnGrupo = pnDetalhes->Add<web::Panel>("pnGrupo", web::Panel::Direction::kRow);
  dbeCD_GRUPO_LANCTO = campo(pnGrupo, cds, "CD_GRUPO_LANCTO", "Grupo de Lançamento");
  dbeCD_GRUPO_LANCTO->SetMaxLength(3);
  auto* btnBusca_Grupo = busca(pnGrupo, "btnBusca_Grupo");
  dbeDE_GRUPO_LANCTO = somente_leitura(campo(pnGrupo, cds, "DE_GRUPO_LANCTO", ""));
  dbeCD_PORTE = campo(pnGrupo, cds, "CD_PORTE", "Porte");
  dbeCD_PORTE->SetMaxLength(3);
  auto* btnBusca_Porte = busca(pnGrupo, "btnBusca_Porte");
  dbeVALOR_PORTE = somente_leitura(campo(pnGrupo, cds, "VALOR_PORTE", ""));

  // The codes of the same procedure in the other tables; the page's own table is hidden.
  auto* pnEquivalencias = pnDetalhes->Add<web::Panel>("pnEquivalencias", web::Panel::Direction::kRow);
  pnEquivalencias->SetTitle("Equivalências");
  struct Equivalencia {
    const char* campo;
    const char* rotulo;
    const char* tabela;  // "" for the SUS lookup
  };
  for (const Equivalencia& e : {Equivalencia{"CD_TUSS", "Cód. TUSS", "TUSS"},
                                Equivalencia{"CD_UNIFICADA", "Cód. UNIFICADA", ""},
                                Equivalencia{"CD_AMB", "Cód. AMB", "AMB92"},
                                Equivalencia{"CD_CBHPM", "Cód. CBHPM", "CBHPM"}}) {
    // The panel's name, for example pnCD_AMB, is how MostraPagina finds it again to hide it; both
    // places must use the same field names.
    auto* pn = pnEquivalencias->Add<web::Panel>(std::string("pn") + e.campo, web::Panel::Direction::kRow);
    campo(pn, cds, e.campo, e.rotulo)->SetMaxLength(15);
    // Copied into the handler, which runs long after the loop variable is gone.
    const std::string tabela = e.tabela, nome = e.campo;
    busca(pn, std::string("btnBusca_") + e.campo)->OnClick = [this, tabela, nome] {
      if (tabela.empty()) {
        BuscaUnificada();
      } else {
        BuscaProcedimento(tabela, nome);
      }
    };
  }

  pgcTabelas = pnDetalhes->Add<web::PageControl>("pgcTabelas");
  // The user does not choose the page: MostraPagina does, from the table. Without the hidden tabs,
  // details of another table could be opened by hand.
  pgcTabelas->SetTabBarVisible(false);
  tsDefault = pgcTabelas->AddPage("tsDefault", "Default");
  tsAMB = pgcTabelas->AddPage("tsAMB", "AMB");
  tsCBHPM = pgcTabelas->AddPage("tsCBHPM", "CBHPM");
  tsTUSS = pgcTabelas->AddPage("tsTUSS", "TUSS");
  tsUNIFICADA = pgcTabelas->AddPage("tsUNIFICADA", "UNIFICADA");

  // AMB and TUSS keep their details in the same dataset, so both pages edit the same row of
  // cdsProcAMB. DetalheDaTabela must send both tables there as well.
  auto detalhes_amb = [&](web::Container* pagina, const std::string& sufixo) {
    auto* pn = pagina->Add<web::Panel>("pnDetalhesAMB" + sufixo, web::Panel::Direction::kRow);
    pn->SetTitle("Detalhes");
    for (const auto& [nome, rotulo] : std::vector<std::pair<std::string, std::string>>{
             {"CH", "CH"}, {"NROAUX", "Auxiliares"}, {"PORTEANEST", "Porte Anestésico"},
             {"INCIDENCIA", "Incidência"}, {"FILME", "m2 Filme"}, {"CUSTOOPER", "Custo Operacional"}})
      campo(pn, o.cdsProcAMB, nome, rotulo, sufixo);
  };
  detalhes_amb(tsAMB, "");
  detalhes_amb(tsTUSS, "_TUSS");

  auto* pnCBHPM = tsCBHPM->Add<web::Panel>("pnDetalhesCBHPM", web::Panel::Direction::kRow);
  pnCBHPM->SetTitle("Detalhes");
  for (const auto& [nome, rotulo] : std::vector<std::pair<std::string, std::string>>{
           {"PORTE", "Porte"}, {"NROAUX", "Auxiliares"}, {"INCIDENCIA", "Incidência"},
           {"PORTEANEST", "Porte Anestésico"}, {"FILME", "m2 Filme"}, {"CUSTOOPER", "Custo Operacional"},
           {"CH", "CH"}})
    campo(pnCBHPM, o.cdsProcCBHPM, nome, rotulo, "_CBHPM");

  // The hours are a second detail row of TUSS procedures, in cdsProcHor, while the switch
  // FLG_HORARIO itself is a column of the master.
  auto* pnHorario = tsTUSS->Add<web::Panel>("pnHorario", web::Panel::Direction::kRow);
  auto* dbcFLG_HORARIO = pnHorario->Add<web::DBCheckBox>("dbcFLG_HORARIO");
  dbcFLG_HORARIO->SetCaption("Controle diferenciado por Horário");
  dbcFLG_HORARIO->SetValues("S", "N");
  dbcFLG_HORARIO->SetField(web::DataField(cds, "FLG_HORARIO"));
  campo(pnHorario, o.cdsProcHor, "HR_INI", "Horário (De/Até)");
  campo(pnHorario, o.cdsProcHor, "HR_FIM", "");
  for (const auto& [nome, rotulo] : {std::pair{"FLG_DOMINGO", "Domigos"}, std::pair{"FLG_FERIADO", "Feriados"}}) {
    auto* ck = pnHorario->Add<web::DBCheckBox>(std::string("dbc") + nome);
    ck->SetCaption(rotulo);
    ck->SetValues("S", "N");
    ck->SetField(web::DataField(o.cdsProcHor, nome));
  }

  pgcUnificada = tsUNIFICADA->Add<web::PageControl>("pgcUnificada");
  tsDetalhe = pgcUnificada->AddPage("tsDetalhe", "Detalhe");
  tsCompatibilidades = pgcUnificada->AddPage("tsCompatibilidades", "Compatibilidades");
  tsEspecial = pgcUnificada->AddPage("tsEspecial", "Especial");
  campo(tsDetalhe, o.cdsProcUnif, "DESCRICAO", "Descrição Detalhada na Tabela Unificada");
  auto* pnUnif = tsDetalhe->Add<web::Panel>("pnUnif", web::Panel::Direction::kRow);
  for (const auto& [nome, rotulo] : std::vector<std::pair<std::string, std::string>>{
           {"IDADE_MIN", "Idade Permitida (De/Até)"},
           {"IDADE_MAX", ""},
           {"COMPLEXIDADE", "Complexidade"},
           {"VLR_SA", "$ Ambulatorial"},
           {"VLR_SH", "$ Hospitalar"},
           {"VLR_SP", "$ Profissional"},
           {"VLR_TOTA", "$ Total"},
           {"VLR_TOTH", "$ Total"},
           {"TP_FINANCIAMENTO", "Tipo Financiamento"},
           {"PTOS_ATO", "Pontos Ato"},
           {"SEXO", "Sexo"},
           {"DIAS_PERMANENCIA", "Permanência"},
           {"ADM_ANESTESIA", "Anestesísta"},
           {"QTDE_MAXIMA", "Qtd. Máxima"},
           {"DIAS_VIGENCIA", "Vigência (dias)"},
           {"VALIDA_IDADE", "Valida Idade"}})
    campo(pnUnif, o.cdsProcUnif, nome, rotulo);

  // The compatibility lists the SIGTAP import stores: read-only, but the CBO list.
  pgcCompat = tsCompatibilidades->Add<web::PageControl>("pgcCompat");
  // Adds a page with a grid whose name comes from the page's: "tsCID" gives "dbgCID". The grid
  // loads its whole list without pages. The sheet is returned so that the two OPM pages can be
  // shown or hidden later by RegraOPM.
  auto grade = [this](const std::string& pagina, const std::string& titulo, data::TClientDataSet& ds,
                      std::vector<std::pair<std::string, std::string>> colunas) {
    web::TabSheet* ts = pgcCompat->AddPage(pagina, titulo);
    auto* g = ts->Add<web::DBGrid>("dbg" + pagina.substr(2));
    g->SetReadOnly(true);
    g->SetPaged(false);
    for (const auto& [c, t] : colunas) g->AddColumn(c, t);
    g->SetDataSet(&ds);
    return ts;
  };
  TdmLista& l = dmLista();
  grade("tsCID", "   CID   ", l.Lista("cdsPC"), {{"CD_CID", "Código"}, {"DESCRICAO", "Descrição"}});
  web::TabSheet* tsCBO = pgcCompat->AddPage("tsCBO", "   CBO   ");
  // Built apart from the other lists because it can be edited. The user types the code; the
  // description is read-only and is filled through CD_CBOChange. Rows are added and removed with
  // the keys handled in dbgCBOKeyDown.
  dbgCBO = tsCBO->Add<web::DBGrid>("dbgCBO");
  dbgCBO->SetReadOnly(false);
  dbgCBO->SetPaged(false);
  dbgCBO->SetTag(9);
  dbgCBO->AddColumn("CD_CBO", "Código");
  dbgCBO->AddColumn("DE_CBO", "Descrição do CBO").ReadOnly = true;
  dbgCBO->SetDataSet(&cdsPCBO);
  grade("tsModalidade", "   Modalidade   ", l.Lista("cdsPM"),
        {{"CD_MODALIDADE", "Código"}, {"DE_MODALIDADE", "Descrição"}});
  grade("tsPrestador", "   Prestador   ", l.Lista("cdsPP"), {{"CD_TIPOPREST", "Código"}, {"DESCRICAO", "Descrição"}});
  grade("tsRegistro", "   Registro   ", l.Lista("cdsPR"), {{"CD_REGISTRO", "Código"}, {"DE_REGISTRO", "Descrição"}});
  grade("tsCIHA", "CIHA", l.Lista("cdsPRC"), {{"CD_REGISTRO", " Código"}, {"DE_REGISTRO", " Descrição"}});
  grade("tsClinica", "   Clínica   ", l.Lista("cdsPCL"), {{"CD_CLINICA", "Código"}, {"DE_CLINICA", "Descrição"}});
  grade("tsAIH", "   AIH   ", o.cdsChk, {{"CD_CHECK", " Regra"}, {"DE_REGRA", " Descrição"}});
  grade("tsServico", "   Serviço/Classificação   ", l.Lista("cdsPSRV"),
        {{"CD_SERVICO", "Serviço"}, {"DE_SERVICO", "Descrição"}, {"CD_CLASS", "Classificação"},
         {"DE_CLASS", "Descrição"}});
  tsOPM_O = grade("tsOPM_O", "   OPM Permitidas   ", l.Lista("cdsOPM_O"),
                  {{"CD_OPM", "Código"}, {"PROCED_SEC", "Descrição"}, {"QTD", "Qtde. Permitida"}});
  tsOPM_P = grade("tsOPM_P", "   Procedimentos Permitidos (OPM)   ", l.Lista("cdsOPM_P"),
                  {{"CD_PROCED", "Código"}, {"PROCED_PRINC", "Descrição"}});
  grade("tsOutras", "   Outras Compatibilidades   ", l.Lista("cdsPOPM1"),
        {{"CD_OPM", "Código"}, {"PROCED_SEC", "Descrição"}, {"QTD", "Qtde. Permitido"}});

  // Shows "Sim" and "Não" but stores S and N. dbcESPECIALChange compares the shown text, so
  // renaming the items means changing that method too.
  dbcESPECIAL = tsEspecial->Add<web::TUniVantarelDBComboBox>("dbcESPECIAL");
  dbcESPECIAL->SetFieldLabel("Procedimento Especial?");
  dbcESPECIAL->SetItems({"Sim", "Não"});
  dbcESPECIAL->SetValues({"S", "N"});
  dbcESPECIAL->SetField(web::DataField(o.cdsCadProced, "ESPECIAL"));
  auto* pnBPA = tsEspecial->Add<web::Panel>("pnBPA", web::Panel::Direction::kRow);
  dbeCD_BPA = campo(pnBPA, o.cdsCadProced, "CD_BPA", "Cód. Orvalune");
  dbeCD_BPA->SetMaxLength(11);
  btnBusca_BPA = busca(pnBPA, "btnBusca_BPA");
  auto* pnValores = tsEspecial->Add<web::Panel>("pnValores", web::Panel::Direction::kRow);
  // Not made through `campo`, which would name it dbeVALOR, the name already taken by the price of
  // the master record.
  dbeVALOR_CP = pnValores->Add<web::DBEdit>("dbeVALOR_CP");
  dbeVALOR_CP->SetFieldLabel("Valor I (SUS)");
  dbeVALOR_CP->SetHint("Campo VALOR na tabela");
  dbeVALOR_CP->SetField(web::DataField(o.cdsCadProced, "VALOR"));
  dbeVALOR_PAR = campo(pnValores, o.cdsCadProced, "VALOR_PAR", "Valor II (Particular)");
  dbeVALOR_PAR->SetHint("Campo VALOR_PAR na tabela");
  dbeVALOR_UNI = campo(pnValores, o.cdsProcUni, "VALOR_UNI", "Valor III (Unidade)");
  dbeVALOR_UNI->SetHint("Valor do Procedimento nesta Unidade");
  btnBusca_Compats = tsEspecial->Add<web::Button>("btnBusca_Compats", "Copiar Compatibilidades");

  // The embedded layout is loaded first, so that UniFormShow can keep a copy of it as the fallback
  // for printing.
  repLista.LoadLayout(LayoutEmbutido("procedimentos.json"));
  // The report reads cdsImpressao, which Imprime fills with a copy of the list, and so does not
  // move the list's current row.
  ppLista_ = std::make_unique<report::DataSetPipeline>(cdsImpressao, "ppLista", "Lista", "frmProcedimentos",
                                                       report::OwnerKind::Form);
  ppCabUni_ = std::make_unique<report::DataSetPipeline>(dm().cdsUA, "ppCabUni", "CabUni", "frmProcedimentos",
                                                        report::OwnerKind::Form);
  repLista.SetPipeline("Lista", ppLista_.get());
  repLista.SetPipeline("CabUni", ppCabUni_.get());
  // These are plain pointers to the form's own pipelines and report; they stay valid as long as
  // the form does not replace those members.
  dono_.Nome = "frmProcedimentos";
  dono_.Pipelines = {ppLista_.get(), ppCabUni_.get()};
  dono_.Relatorios = {&repLista};

  cbTabelas->OnChange = [this] { cbTabelasChange(); };
  btnLayout->OnClick = [this] { btnLayoutClick(); };
  btnBusca_Tabela->OnClick = [this] {
    PesquisaCampo("Tabelas", "TABELAS", "CD_TABELA", "DE_TABELA", Registro().FieldByName("CD_TABELA"),
                  ClasseFormulario<TfrmTabelas>("TfrmTabelas", "F_Tabelas"));
  };
  btnBusca_Grupo->OnClick = [this] {
    PesquisaCampoSimples("Grupo de Lançamento", "GRUPO_LANCTO", "CD_GRUPO_LANCTO", "DE_GRUPO_LANCTO",
                         Registro().FieldByName("CD_GRUPO_LANCTO"));
  };
  btnBusca_Porte->OnClick = [this] {
    PesquisaCampoSimples("Porte", "PORTE", "CD_PORTE", "VALOR_PORTE", Registro().FieldByName("CD_PORTE"));
  };
  // Leaving the record's table shows the page of the typed table.
  dbeCD_TABELA->OnExit = [this] {
    MostraPagina(PaginaDaTabela(Registro().Active() ? Registro().FieldByName("CD_TABELA").AsString() : "",
                                cbTabelas->Text()));
  };
  dbcESPECIAL->OnChange = [this] { dbcESPECIALChange(); };
  btnBusca_BPA->OnClick = [this] { btnBusca_BPAClick(); };
  btnBusca_Compats->OnClick = [this] { btnBusca_CompatsClick(); };
  dbgCBO->OnKeyDown = [this](int tecla, bool, bool) { dbgCBOKeyDown(tecla); };
  // A new CBO row takes its procedure code from the CADPROCED row, since the user types the CBO
  // code alone. With no such row the code is left unset.
  cdsPCBO.OnNewRecord = [](data::TClientDataSet& d) {
    data::TClientDataSet& cad = dmOvlu().cdsCadProced;
    if (cad.Active() && !cad.IsEmpty()) d.FieldByName("CD_PROCED").SetValue(cad.FieldByName("CD_PROCED").Value());
  };
  // The check is attached at each opening, when the field can be looked up; a result without
  // CD_CBO is tolerated.
  cdsPCBO.AfterOpen = [this](data::TClientDataSet& d) {
    if (data::TField* cbo = d.FindField("CD_CBO")) cbo->OnChange = [this](data::TField& f) { CD_CBOChange(f); };
  };
  // The list's prices in reais, as the record shows them.
  cdsLista.AfterOpen = [](data::TClientDataSet& d) {
    for (const char* nome : {"VALOR", "VALOR_SUS", "VALOR_UNI", "VALOR_PAR"})
      if (data::TField* f = d.FindField(nome)) f->DisplayFormat = "#,0.00;-#,0.00";
  };
  // Shows inactive procedures (ATIVO = "N") in grey on white and leaves the other rows as they
  // are.
  dbgLista->OnRowColor = [](data::TClientDataSet& lista, int& fundo, int& fonte) {
    data::TField* ativo = lista.FindField("ATIVO");
    if (ativo && ativo->AsString() == "N") {
      fundo = kCorBranca;
      fonte = 0x808080;
    }
  };
  // Apart from cdsPCBO these datasets live in the billing module and not in the form, so closing
  // the form alone would leave the last procedure open in them.
  OnClose = [this](web::CloseAction&) {
    TdmOvlu& m = dmOvlu();
    for (data::TClientDataSet* d : {&m.cdsProc, &m.cdsProcSIA, &m.cdsProcSIH, &m.cdsProcAMB, &m.cdsProcUnif,
                                    &m.cdsProcCBHPM, &m.cdsProcHor, &m.cdsCadProced, &m.cdsProcUni, &cdsPCBO})
      d->Close();
  };
}

// Resets the form on each showing: nothing is being edited, the combo is on "UNIFICADA" and the
// list is empty. Under the quick-insert tag it goes further: it searches for the caller's table
// and code and opens the record for changing straight away.
void TfrmProcedimentos::UniFormShow() {
  ConfiguraFormulario(this, Def().direito);
  // Taken before printing can load a stored layout into repLista; Imprime returns to this copy
  // when there is no default one.
  RELATORIO_PADRAO = repLista.SaveLayout();
  pnNavegar->SetVisible(false);
  Estado(false);
  MostraPagina(PaginaTabela::Default);
  pgcPrincipal->SetActivePage(tsCadastro);
  pgcUnificada->SetActivePage(tsDetalhe);

  Tdm& d = dm();
  data::TClientDataSet tabelas("cdsTabelas");
  d.AbreConsulta(tabelas, TTabelas::Classe().Get_SQL(kSGBD, 0) + " ORDER BY 1");
  std::vector<std::string> itens;
  for (tabelas.First(); !tabelas.Eof(); tabelas.Next()) itens.push_back(tabelas.FieldByName("CD_TABELA").AsString());
  cbTabelas->SetItems(itens);
  cbTabelas->SetText("UNIFICADA");
  // Called directly to clear the last search, close the list and set the price columns for the
  // table just chosen.
  cbTabelasChange();

  // The table is set before the code because cbTabelasChange clears the code field. If the search
  // finds nothing, btnAlterarClick reports that no record is selected.
  if (Tag() != kTagInsercaoRapida) return;
  tsCadastro->SetTabVisible(false);
  cbTabelas->SetText(Tabela);
  edCodigo->SetText(Codigo);
  btnPesquisaClick();
  btnAlterarClick();
}

void TfrmProcedimentos::cbTabelasChange() {
  edCodigo->SetText("");
  edNome->SetText("");
  cdsLista.Close();
  // A unit price row started for the last table's procedure is not saved with another table's.
  dmOvlu().cdsProcUni.Close();
  // The unified table has three prices per procedure (SUS, unit, private) and the other tables a
  // single VALOR, so exactly one of the two groups of columns is visible.
  const bool unificada = cbTabelas->Text() == "UNIFICADA";
  dbgLista->FindColumn("VALOR")->Visible = !unificada;
  for (const char* c : {"VALOR_SUS", "VALOR_UNI", "VALOR_PAR"}) dbgLista->FindColumn(c)->Visible = unificada;
  dbgLista->ColumnsChanged();
  btnPesquisa->SetFocus();
}

void TfrmProcedimentos::MostraPagina(PaginaTabela pagina) {
  // Indexed by the value of PaginaTabela, so the order here must follow the enumeration: a page
  // inserted in one and not in the other would show the wrong details.
  web::TabSheet* paginas[] = {tsDefault, tsAMB, tsCBHPM, tsTUSS, tsUNIFICADA};
  pgcTabelas->SetActivePage(paginas[static_cast<int>(pagina)]);
  // Each page shows the codes of the other tables; the unified page shows none.
  const char* propria = pagina == PaginaTabela::AMB     ? "CD_AMB"
                        : pagina == PaginaTabela::CBHPM ? "CD_CBHPM"
                        : pagina == PaginaTabela::TUSS  ? "CD_TUSS"
                                                        : "";
  // On the TUSS page pnCD_TUSS is hidden and the other three remain. On the Default page no name
  // matches, so the four are visible. The whole group is hidden afterwards for the unified table.
  for (const char* c : {"CD_TUSS", "CD_UNIFICADA", "CD_AMB", "CD_CBHPM"})
    FindComponent(std::string("pn") + c)->SetVisible(std::string(c) != propria);
  FindComponent("pnEquivalencias")->SetVisible(pagina != PaginaTabela::UNIFICADA);
}

// Builds the list search for the base form. Statement 15 must already have a WHERE clause, as the
// optional conditions are joined to it with AND. Table and unit are bound in each search, while a
// blank code or name adds neither condition nor parameter. It also switches the detail page to the
// table searched.
void TfrmProcedimentos::MontaPesquisa(std::string& sql, std::vector<data::TParam>& params) {
  sql = TProcedimento::Classe().Get_SQL(kSGBD, 15);
  params = {{"CD_TABELA", data::Variant(cbTabelas->Text())}, {"CD_UNIDADE", UnidadeDeTrabalho()}};
  if (!Trim(edCodigo->Text()).empty()) {
    // The code is matched from its start: "0301" finds 0301010072 but not 1003010. The name below
    // is matched anywhere in the description.
    sql += " AND (P.CD_PROCED LIKE :CODIGO) ";
    params.push_back({"CODIGO", data::Variant(edCodigo->Text() + "%")});
  }
  if (!Trim(edNome->Text()).empty()) {
    sql += " AND (P.DE_PROCED LIKE :NOME) ";
    // The typed text alone is upper-cased, which suits descriptions kept in upper case; the column
    // is compared as stored.
    params.push_back({"NOME", data::Variant("%" + UpperCase(edNome->Text()) + "%")});
  }
  MostraPagina(PaginaDaTabela(cbTabelas->Text(), cbTabelas->Text()));
}

// Opens the six detail sets by the procedure's key, whichever table it belongs to, so that none
// still shows the previous procedure. btnIncluirClick passes Null, to have them open without a
// procedure before it appends.
void TfrmProcedimentos::CarregaDetalhes(const data::Variant& id) {
  TdmOvlu& o = dmOvlu();
  const std::vector<data::TParam> chave = {{"ID_PROCED", id}};
  Abre(TProced_sia::Classe(), 2, chave, o.cdsProcSIA);
  Abre(TProced_sih::Classe(), 2, chave, o.cdsProcSIH);
  Abre(TProced_amb::Classe(), 2, chave, o.cdsProcAMB);
  Abre(TProced_tabunif::Classe(), 2, chave, o.cdsProcUnif);
  Abre(TProced_cbhpm::Classe(), 2, chave, o.cdsProcCBHPM);
  Abre(TPreg_horario::Classe(), 2, chave, o.cdsProcHor);
}

void TfrmProcedimentos::CarregaLinha() {
  // The base method loads the master first, because CarregaUnificada takes the procedure code from
  // cdsProc and not from the list.
  TfrmCadastro::CarregaLinha();
  CarregaDetalhes(cdsLista.FieldByName("ID_PROCED").Value());
  if (cbTabelas->Text() == "UNIFICADA") CarregaUnificada(true);
}

// Reads the compatibilities by procedure code, unlike CarregaDetalhes, which goes by ID_PROCED.
// The lists stand for the stored rows of that code, so the method is called again whenever another
// record becomes current.
void TfrmProcedimentos::CarregaCompatibilidades(const std::string& codigo) {
  const data::Variant cd(codigo);
  for (const Compatibilidade& c : kCompatibilidades) Abre(c.classe(), c.indice, {{"CD_PROCED", cd}}, ListaCompat(c));
  Abre(TPcbo::Classe(), 2, {{"CD_PROCED", cd}}, cdsPCBO);
  TdmLista& l = dmLista();
  // The same class is read in three ways. The first two take the code as the procedure; the last
  // binds it as CD_OPM and so lists the procedures in which this code is the OPM.
  Abre(TPopm::Classe(), 3, {{"CD_PROCED", cd}, {"TIPO", data::Variant("1")}}, l.Lista("cdsPOPM1"));
  Abre(TPopm::Classe(), 2, {{"CD_PROCED", cd}}, l.Lista("cdsOPM_O"));
  Abre(TPopm::Classe(), 4, {{"CD_OPM", cd}}, l.Lista("cdsOPM_P"));
}

// Loads what only the unified table has. With `com_unidade` false the unit price row is left
// exactly as it is, which btnCancelarClick relies on. Without a current procedure nothing is
// opened, since there is no code to read by.
void TfrmProcedimentos::CarregaUnificada(bool com_unidade) {
  TdmOvlu& o = dmOvlu();
  if (!o.cdsProc.Active() || o.cdsProc.IsEmpty()) return;
  const std::string codigo = o.cdsProc.FieldByName("CD_PROCED").AsString();
  Abre(TCadproced::Classe(), 2, {{"CD_PROCED", data::Variant(codigo)}}, o.cdsCadProced);
  if (com_unidade) {
    // The unit's price can be typed for any procedure: a missing row is started and stored by the next save.
    Abre(TCadproced_caduni::Classe(), 3,
         {{"CD_PROCED", data::Variant(codigo)}, {"CD_UNIDADE", UnidadeDeTrabalho()}}, o.cdsProcUni);
    o.cdsProcUni.FieldByName("VALOR_UNI").DisplayFormat = "#,0.00;-#,0.00";
    // The row is put into editing at once, before "Alterar" is pressed, so the price can be typed
    // while merely viewing. PostaDataSet ends this state in btnSalvarClick.
    if (!o.cdsProcUni.IsEmpty()) {
      o.cdsProcUni.Edit();
    } else {
      o.cdsProcUni.Append();
      // Unit and code identify the new row, and are the same two values the query above looked
      // for.
      o.cdsProcUni.FieldByName("CD_UNIDADE").SetValue(UnidadeDeTrabalho());
      o.cdsProcUni.FieldByName("CD_PROCED").SetAsString(codigo);
    }
  }
  CarregaCompatibilidades(codigo);
  RegraOPM(codigo);
}

// Codes of group 07 are themselves OPM and show the procedures that allow them; other codes show
// the OPM they allow. Thus 0702 opens tsOPM_P and 0301 opens tsOPM_O, with one of the two tabs
// visible at a time.
void TfrmProcedimentos::RegraOPM(const std::string& codigo) {
  const bool opm = codigo.starts_with("07");
  tsOPM_O->SetTabVisible(!opm);
  tsOPM_P->SetTabVisible(opm);
}

// Opens the lists, CADPROCED and the unit price through statement 1 without a key, for a new
// procedure. The grids then have an open dataset instead of the rows of the last procedure viewed.
void TfrmProcedimentos::AbreUnificadaVazia() {
  TdmOvlu& o = dmOvlu();
  TdmLista& l = dmLista();
  for (const Compatibilidade& c : kCompatibilidades) Abre(c.classe(), 1, {}, ListaCompat(c));
  Abre(TCadproced::Classe(), 1, {}, o.cdsCadProced);
  Abre(TCadproced_caduni::Classe(), 1, {}, o.cdsProcUni);
  Abre(TPcbo::Classe(), 1, {}, cdsPCBO);
  for (const char* lista : {"cdsPOPM1", "cdsOPM_O", "cdsOPM_P"}) Abre(TPopm::Classe(), 1, {}, l.Lista(lista));
}

// Chooses the one detail set that holds the extra columns of a table. The result points into the
// billing module and is not owned by the caller; a table without details gives nullptr, which
// callers must test. The hours of TUSS are not covered and are handled separately.
data::TClientDataSet* TfrmProcedimentos::DetalheDaTabela(const std::string& tabela) {
  TdmOvlu& o = dmOvlu();
  if (tabela == "SIA") return &o.cdsProcSIA;
  if (tabela == "SIH") return &o.cdsProcSIH;
  if (UpperCase(tabela.substr(0, 3)) == "AMB" || tabela == "TUSS") return &o.cdsProcAMB;
  if (tabela == "CBHPM") return &o.cdsProcCBHPM;
  if (tabela == "UNIFICADA") return &o.cdsProcUnif;
  return nullptr;
}

// Starts a new procedure in the table chosen in the combo. Master and details are opened blank
// before anything is appended, since a closed dataset takes no row. An exception on the way is
// reported as a refused inclusion.
void TfrmProcedimentos::btnIncluirClick() {
  TdmOvlu& o = dmOvlu();
  try {
    AbreRegistro(1, {});
    CarregaDetalhes(data::Variant::Null());
    o.cdsProc.Append();
    // The key counter replaces the 0 when the row is inserted.
    o.cdsProc.FieldByName("ID_PROCED").SetAsInteger(0);
    o.cdsProc.FieldByName("CD_TABELA").SetAsString(cbTabelas->Text());
    Estado(true);
    pnNavegar->SetVisible(false);
    pgcPrincipal->SetActivePage(tsVisualizar);
    // The code can be typed for a new procedure only; btnAlterarClick disables the field, as the
    // compatibilities and CADPROCED refer to the procedure by its code.
    dbeCD_PROCED->SetEnabled(true);
    dbeCD_PROCED->SetFocus();
    const std::string tabela = cbTabelas->Text();
    MostraPagina(PaginaDaTabela(tabela, tabela));
    // The new detail row takes the master's key when the save gives it one.
    if (data::TClientDataSet* detalhe = DetalheDaTabela(tabela)) {
      detalhe->Append();
      detalhe->FieldByName("ID_PROCED").SetAsInteger(0);
    }
    // A TUSS procedure has two detail rows, so the hours get a row of their own beside the one in
    // cdsProcAMB.
    if (tabela == "TUSS") {
      o.cdsProcHor.Append();
      o.cdsProcHor.FieldByName("ID_PROCED").SetAsInteger(0);
    }
    if (tabela == "UNIFICADA") AbreUnificadaVazia();
    // The special data wait until the procedure is stored; btnAlterarClick shows the tab for the
    // unified table.
    tsEspecial->SetTabVisible(false);
    dbcESPECIALChange();
  } catch (const std::exception&) {
    MostraMensagem("Impossível incluir registro!", 0);
  }
}

// Opens the current procedure for changing, together with the detail row of its table. The details
// of the other tables are not put into editing.
void TfrmProcedimentos::btnAlterarClick() {
  TdmOvlu& o = dmOvlu();
  if (!o.cdsProc.Active() || o.cdsProc.IsEmpty()) {
    MostraMensagem("Nenhum registro foi selecionado!", 2);
    return;
  }
  try {
    o.cdsProc.Edit();
    Estado(true);
    pnNavegar->SetVisible(false);
    pgcPrincipal->SetActivePage(tsVisualizar);
    dbeCD_PROCED->SetEnabled(false);
    dbeDE_PROCED->SetFocus();
    const std::string tabela = cbTabelas->Text();
    MostraPagina(PaginaDaTabela(tabela, tabela));
    const data::Variant id = o.cdsProc.FieldByName("ID_PROCED").Value();
    // A procedure without its table's detail row gets one under its own key.
    auto edita = [&](data::TClientDataSet& detalhe) {
      // For an AMB procedure with ID 50 and no row in cdsProcAMB, a row with ID_PROCED 50 is
      // appended. Here the key is already known, so no 0 is needed as in btnIncluirClick.
      if (!detalhe.IsEmpty()) {
        detalhe.Edit();
        return;
      }
      detalhe.Append();
      detalhe.FieldByName("ID_PROCED").SetValue(id);
    };
    if (data::TClientDataSet* detalhe = DetalheDaTabela(tabela)) edita(*detalhe);
    if (tabela == "TUSS") edita(o.cdsProcHor);
    if (tabela == "UNIFICADA") {
      // The tab may have been hidden by an earlier inclusion, and the controls on it must follow
      // the value of ESPECIAL in this record.
      tsEspecial->SetTabVisible(true);
      dbcESPECIALChange();
    }
  } catch (const std::exception&) {
    MostraMensagem("Impossivel alterar registro!", 0);
  }
}

bool TfrmProcedimentos::ValidaGravacao() {
  return Obrigatorio("CD_PROCED", "O Código do Procedimento é obrigatório!", dbeCD_PROCED);
}

// Keeps the CADPROCED row in step with a unified procedure: name, active flag and validity days
// are copied from the record being saved. It accepts the dataset closed, empty, already in editing
// or merely open, and brings it into editing in each case. The row is also posted here, because
// btnSalvarClick does not include it in its own posting.
void TfrmProcedimentos::PreparaCadProced() {
  TdmOvlu& o = dmOvlu();
  data::TClientDataSet& cad = o.cdsCadProced;
  if (!cad.Active()) Abre(TCadproced::Classe(), 1, {}, cad);
  if (cad.IsEmpty()) {
    cad.Append();
  } else if (!Editando(cad)) {
    cad.Edit();
  }
  // A code already present is kept, so an existing row stays tied to its procedure; a new row
  // takes the master's code.
  if (Trim(cad.FieldByName("CD_PROCED").AsString()).empty())
    cad.FieldByName("CD_PROCED").SetValue(o.cdsProc.FieldByName("CD_PROCED").Value());
  cad.FieldByName("CD_TABELA").SetAsString("UNIFICADA");
  cad.FieldByName("ATIVO").SetValue(o.cdsProc.FieldByName("ATIVO").Value());
  cad.FieldByName("NOME").SetValue(o.cdsProc.FieldByName("DE_PROCED").Value());
  if (o.cdsProcUnif.Active() && !o.cdsProcUnif.IsEmpty())
    cad.FieldByName("DIAS_VIGENCIA").SetValue(o.cdsProcUnif.FieldByName("DIAS_VIGENCIA").Value());
  // A blank flag becomes "N", so a procedure that was never marked is stored as not special.
  if (Trim(cad.FieldByName("ESPECIAL").AsString()).empty()) cad.FieldByName("ESPECIAL").SetAsString("N");
  cad.Post();
}

// Saves in three stages: CADPROCED is prepared from the record, the edited rows are posted, and
// the datasets then go to GravaDados in one call. Posting must come before sending, because a row
// still in editing is not yet part of the changes.
void TfrmProcedimentos::btnSalvarClick() {
  if (!ValidaGravacao()) return;
  TdmOvlu& o = dmOvlu();
  // Goes by the visible page and not by the combo. The page follows the table, through
  // MostraPagina.
  if (pgcTabelas->ActivePage() == tsUNIFICADA) PreparaCadProced();
  if (Editando(o.cdsProc)) {
    o.cdsProc.FieldByName("DE_PROCED").SetAsString(Trim(o.cdsProc.FieldByName("DE_PROCED").AsString()));
    o.cdsProc.Post();
  }
  for (data::TClientDataSet* d : {&o.cdsProcSIA, &o.cdsProcSIH, &o.cdsProcAMB, &o.cdsProcUnif, &o.cdsProcUni,
                                  &o.cdsProcCBHPM, &o.cdsProcHor, &cdsPCBO})
    PostaDataSet(*d);
  // The CBO list is the form's own, saved through the billing module's provider.
  cdsPCBO.ProviderName = "dmOvlu.dspPCBO";
  ShowMask("Aguarde ...");
  // The master goes first, so that its new key reaches the details; the hours follow it.
  const bool gravou = dm().GravaDados({&o.cdsProc, &o.cdsProcAMB, &o.cdsProcSIH, &o.cdsProcSIA, &o.cdsProcUnif,
                                       &o.cdsProcCBHPM, &o.cdsCadProced, &o.cdsProcUni, &cdsPCBO,
                                       &o.cdsProcHor}) == 0;
  HideMask();
  // A refused save keeps the editing state and the user's changes.
  if (gravou) ConcluiGravacao(Tag() == kTagInsercaoRapida);
}

// Gives up the changes and shows the selected list row again as stored. In a quick insert there is
// no list to return to, so the form closes at once.
void TfrmProcedimentos::btnCancelarClick() {
  if (Tag() == kTagInsercaoRapida) {
    FechaFormulario();
    return;
  }
  TdmOvlu& o = dmOvlu();
  // cdsProcUni is deliberately missing from this group, since its typed price is to survive the
  // cancel.
  for (data::TClientDataSet* d : {&o.cdsProc, &o.cdsProcSIA, &o.cdsProcSIH, &o.cdsProcAMB, &o.cdsProcUnif,
                                  &o.cdsProcCBHPM, &o.cdsProcHor, &o.cdsCadProced, &cdsPCBO})
    d->Close();
  pgcPrincipal->SetActivePage(tsVisualizar);
  Estado(false);
  // Without an open list, for example after cancelling an inclusion before any search, there is no
  // row to load and the navigation stays hidden.
  if (!cdsLista.Active()) {
    pnNavegar->SetVisible(false);
    return;
  }
  pnNavegar->SetVisible(!cdsLista.IsEmpty());
  if (cdsLista.IsEmpty()) return;
  // Calls the base method by its qualified name: the form's own CarregaLinha would reopen the unit
  // price row and lose the typed value. The details are therefore loaded here as well.
  TfrmCadastro::CarregaLinha();
  CarregaDetalhes(cdsLista.FieldByName("ID_PROCED").Value());
  // The unit's price row keeps what was typed.
  CarregaUnificada(false);
}

std::string TfrmProcedimentos::PerguntaExclusao() {
  const data::TClientDataSet& p = Registro();
  return "Deseja excluir o procedimento: \n" + p.FieldByName("CD_PROCED").AsString() + " - " +
         p.FieldByName("DE_PROCED").AsString() + " ?";
}

// Deletes the current procedure after a confirmation. The rows are first removed from the
// datasets, and GravaDados then sends the deletions. The list is searched again only when it
// returns 0, the value for success.
void TfrmProcedimentos::btnExcluirClick() {
  TdmOvlu& o = dmOvlu();
  if (!o.cdsProc.Active() || o.cdsProc.IsEmpty()) {
    MostraMensagem("Nenhum registro foi selecionado!", 2);
    return;
  }
  try {
    if (MostraPergunta(PerguntaExclusao(), 3, 3, false) != web::mrYes) return;
    o.cdsProc.Delete();
    // Sets that are closed or empty are skipped, as a procedure normally has a row in the detail
    // of its own table and not in the others.
    for (data::TClientDataSet* d : {&o.cdsProcSIA, &o.cdsProcSIH, &o.cdsProcAMB, &o.cdsProcUnif, &o.cdsProcCBHPM})
      if (d->Active() && !d->IsEmpty()) d->Delete();
    // The details go before the master.
    if (dm().GravaDados({&o.cdsProcCBHPM, &o.cdsProcAMB, &o.cdsProcSIH, &o.cdsProcSIA, &o.cdsProcUnif,
                         &o.cdsProc}) == 0)
      Pesquisa(RegistroAtual(cdsLista));
  } catch (const std::exception&) {
    MostraMensagem("Impossível excluir este registro!", 0);
  }
}

// Prints the rows as the user sees them. The list is copied into cdsImpressao and given the same
// order, so the report can run through it while the grid keeps its place.
bool TfrmProcedimentos::Imprime() {
  cdsImpressao.Close();
  // The index definitions are copied before the index is chosen by name, because the name must be
  // known to the copy. Failing a named index, the plain field order is taken over; with neither,
  // the rows keep the order of the data.
  cdsImpressao.IndexDefs = cdsLista.IndexDefs;
  cdsImpressao.SetData(cdsLista.Data());
  if (!cdsLista.IndexName().empty()) {
    cdsImpressao.SetIndexName(cdsLista.IndexName());
  } else if (!cdsLista.IndexFieldNames().empty()) {
    cdsImpressao.SetIndexFieldNames(cdsLista.IndexFieldNames());
  }
  // A stored default layout has priority. Otherwise the layout kept by UniFormShow is loaded
  // again, which also undoes any other layout left in repLista.
  if (!CarregarLayoutPadrao(repLista, kOrigem)) repLista.LoadLayout(RELATORIO_PADRAO);
  GerarImpressao("Procedimento", repLista);
  return true;
}

void TfrmProcedimentos::btnLayoutClick() { AbrirGerenciadorLayout(dono_, kOrigem, repLista, "Procedimentos"); }

// Fills one equivalence column from a search limited to `tabela`; the AMB button, for instance,
// passes "AMB92" and "CD_AMB". The record is brought into editing only after a choice, so leaving
// the search without one changes nothing.
void TfrmProcedimentos::BuscaProcedimento(const std::string& tabela, const std::string& campo) {
  TfrmPesq_Procedimento_Geral& f = frmPesq_Procedimento_Geral();
  f.vTabela = tabela;
  if (f.ShowModal() != web::mrOk) return;
  EditaDataSet(Registro());
  Registro().FieldByName(campo).SetValue(f.cdsLista.FieldByName("CD_PROCED").Value());
}

// The unified code has its own search form, whose result is in cdsPesquisa and not in cdsLista;
// hence the separate method.
void TfrmProcedimentos::BuscaUnificada() {
  TfrmPesq_Procedimento_SUS& f = frmPesq_Procedimento_SUS();
  if (f.ShowModal() != web::mrOk) return;
  EditaDataSet(Registro());
  Registro().FieldByName("CD_UNIFICADA").SetValue(f.cdsPesquisa.FieldByName("CD_PROCED").Value());
}

// Opens the special fields when the combo shows "Sim" and closes them otherwise. The unit price is
// not among them, because it can be typed for any procedure. It is called by the combo and also
// directly, when a record enters editing.
void TfrmProcedimentos::dbcESPECIALChange() {
  const bool especial = dbcESPECIAL->Text() == "Sim";
  for (web::Control* c : std::initializer_list<web::Control*>{dbeCD_BPA, btnBusca_BPA, dbeVALOR_CP, dbeVALOR_PAR})
    c->SetEnabled(especial);
  btnBusca_Compats->SetVisible(especial);
}

void TfrmProcedimentos::btnBusca_BPAClick() {
  dbeCD_BPA->SetFocus();
  TfrmPesq_Procedimento_SUS& f = frmPesq_Procedimento_SUS();
  if (f.ShowModal() != web::mrOk) return;
  // The chosen code goes to the CADPROCED row and not to the master, and is later the source that
  // btnBusca_CompatsClick copies from.
  data::TClientDataSet& cad = dmOvlu().cdsCadProced;
  EditaDataSet(cad);
  cad.FieldByName("CD_BPA").SetValue(f.cdsPesquisa.FieldByName("CD_PROCED").Value());
}

// Copies the compatibilities of the procedure in CD_BPA to the one being edited. Both codes are
// required and the user confirms the direction. The rows go straight to the database, apart from
// the record's own save, so cancelling the record afterwards does not take them back.
void TfrmProcedimentos::btnBusca_CompatsClick() {
  const std::string destino = Trim(dbeCD_PROCED->Text());
  if (destino.empty()) {
    MostraMensagem("O Código do Procedimento é obrigatório para esta operação!", 2);
    dbeCD_PROCED->SetFocus();
    return;
  }
  const std::string origem = Trim(dbeCD_BPA->Text());
  if (origem.empty()) {
    MostraMensagem("O Código para Orvalune é obrigatório para esta operação!", 2);
    dbeCD_BPA->SetFocus();
    return;
  }
  if (MostraPergunta("Deseja Realmente Copiar as Compatibilidades do procedimento " + origem +
                         " para o procedimento " + destino + " agora?",
                     3, 3, false) != web::mrYes)
    return;
  // All six relations or none: a refused statement rolls the others back.
  const std::vector<data::TParam> codigos = {{"DESTINO", data::Variant(destino)}, {"ORIGEM", data::Variant(origem)}};
  std::vector<ComandoSQL> comandos;
  for (const RelacaoCopiada& r : kRelacoesCopiadas) comandos.push_back({ComandoCopia(r), codigos});
  // On failure the method ends without the success message, and the lists keep showing what they
  // had.
  if (!ExecutaEmTransacao(comandos)) return;
  TdmLista& l = dmLista();
  const data::Variant cd(destino);
  // Read again by the target's code, so that the grids show the added rows without the record
  // being reopened.
  Abre(TPm::Classe(), 2, {{"CD_PROCED", cd}}, l.Lista("cdsPM"));
  Abre(TPr::Classe(), 2, {{"CD_PROCED", cd}}, l.Lista("cdsPR"));
  Abre(TPcbo::Classe(), 2, {{"CD_PROCED", cd}}, cdsPCBO);
  Abre(TPc::Classe(), 2, {{"CD_PROCED", cd}}, l.Lista("cdsPC"));
  Abre(TPsrv::Classe(), 3, {{"CD_PROCED", cd}}, l.Lista("cdsPSRV"));
  MostraMensagem("Compatibilidades copiadas com sucesso!", 2);
}

// Insert starts a row, which OnNewRecord gives its procedure code, and Delete removes the current
// one. Both need an open list, and Delete also needs a row. The changes reach the database with
// btnSalvarClick.
void TfrmProcedimentos::dbgCBOKeyDown(int tecla) {
  data::TClientDataSet& cbo = cdsPCBO;
  if (!cbo.Active()) return;
  if (tecla == web::kKeyInsert) {
    cbo.Append();
    dbgCBO->RefreshRow();
    dbgCBO->SetFocus();
  } else if (tecla == web::kKeyDelete && !cbo.IsEmpty()) {
    cbo.Delete();
  }
}

void TfrmProcedimentos::CD_CBOChange(data::TField& campo) {
  // An emptied code is let through unchecked, so the user can clear a wrong entry; any other code
  // is looked up in TU_CBO. The row is then redrawn to show its description, and the focus returns
  // to the grid for further typing.
  if (!campo.AsString().empty())
    ValidaCampoTabela("TU_CBO", "CD_CBO", "DE_CBO", "DE_CBO", "CBO Inválido!", "S", &campo, "S");
  dbgCBO->RefreshRow();
  dbgCBO->SetFocus();
}

}  // namespace orv

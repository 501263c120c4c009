/*
 * Builds the definitions of four reports on the procedures of the unified table, crossed with CBO,
 * clinic, CID and OPM. Their statements share the aliases P for the procedure and PT for its
 * PROCED_TABUNIF row, which lets one set of conditions serve the three reports with pickers. There
 * a picker writes its values to a hidden edit, read by the conditions, and its summary to a memo,
 * read by the printed filter text. The filters have to list the hidden edits before the screen
 * callback runs, because MontaSeletor looks them up by name.
 */
#include "reports/forms/f_rel_tabunif_compatibilidades.h"

#include <string>

#include "platform/base/text.h"
#include "platform/report/report.h"
#include "reporting/u_relatorio_padrao.h"
#include "reports/forms/f_proced_filtro.h"
#include "reports/forms/f_rel_padrao.h"
#include "shell/u_mensagens.h"

namespace orv {
namespace {

// Group, subgroup and form of organisation of the code in `codigo`.
std::string Agrupamento(const std::string& codigo) {
  // Splits the code by position: 0301010072 gives group 03, subgroup 01 and form 01. Subgroup and
  // form are matched together with the levels above them, since 01 alone would also match under
  // other groups. The LEFT JOINs keep a procedure whose group rows are missing, with null
  // descriptions.
  return " LEFT JOIN TU_GRUPO_PROCED G ON G.CD_GRUPO_PROCED = SUBSTRING(" + codigo +
         " FROM 1 FOR 2) LEFT JOIN TU_SUBGRUPO_PROCED SG ON SG.CD_GRUPO_PROCED = SUBSTRING(" + codigo +
         " FROM 1 FOR 2) AND SG.CD_SUBGRUPO_PROCED = SUBSTRING(" + codigo +
         " FROM 3 FOR 2) LEFT JOIN TU_FORMA_ORGANIZACAO FO ON FO.CD_GRUPO_PROCED = SUBSTRING(" + codigo +
         " FROM 1 FOR 2) AND FO.CD_SUBGRUPO_PROCED = SUBSTRING(" + codigo +
         " FROM 3 FOR 2) AND FO.CD_FORMA_ORGANIZACAO = SUBSTRING(" + codigo + " FROM 5 FOR 2)";
}
std::string ColunasAgrupamento(const std::string& codigo) {
  // Starts with a comma, so it goes after an existing select list, and needs the aliases G, SG and
  // FO that Agrupamento adds to the same statement. AGRUPAMENTO is the first six digits, 030101
  // for 0301010072.
  return ", SUBSTRING(" + codigo +
         " FROM 1 FOR 6) AS AGRUPAMENTO, G.CD_GRUPO_PROCED, G.DE_GRUPO_PROCED, SG.CD_SUBGRUPO_PROCED, "
         "SG.DE_SUBGRUPO_PROCED, FO.CD_FORMA_ORGANIZACAO, FO.DE_FORMA_ORGANIZACAO";
}

const char* const kBaseUnificada = " WHERE P.ID_PROCED > 0 AND P.CD_TABELA = 'UNIFICADA'{FILTRO}";

const char* SqlCBO() {
  // The inner JOIN to PCBO leaves out procedures without a CBO. PROCED_TABUNIF gives no column
  // here: it is joined for the financing and complexity conditions, and DISTINCT removes the
  // repeats it could bring.
  static const std::string sql =
      std::string("SELECT DISTINCT PB.CD_CBO, CB.DE_CBO, P.ID_PROCED, P.CD_PROCED, P.DE_PROCED FROM PROCEDIMENTO P "
                  "JOIN PCBO PB ON PB.CD_PROCED = P.CD_PROCED LEFT JOIN TU_CBO CB ON CB.CD_CBO = PB.CD_CBO "
                  "LEFT JOIN PROCED_TABUNIF PT ON PT.ID_PROCED = P.ID_PROCED") +
      kBaseUnificada;
  return sql.c_str();
}
const char* SqlClinica() {
  // Procedures without a clinic in PCL drop out. PT serves the picker conditions and also supplies
  // the stay and the amounts, so PROCED_TABUNIF rows that differ in these give separate lines.
  static const std::string sql =
      "SELECT DISTINCT PL.CD_CLINICA, CL.DE_CLINICA, P.ID_PROCED, P.CD_PROCED, P.DE_PROCED, PT.DIAS_PERMANENCIA, "
      "PT.VLR_SA, PT.VLR_SH, PT.VLR_SP" +
      ColunasAgrupamento("P.CD_PROCED") +
      " FROM PROCEDIMENTO P JOIN PCL PL ON PL.CD_PROCED = P.CD_PROCED LEFT JOIN CLINICA CL ON CL.CD_CLINICA = "
      "PL.CD_CLINICA LEFT JOIN PROCED_TABUNIF PT ON PT.ID_PROCED = P.ID_PROCED" +
      Agrupamento("P.CD_PROCED") + kBaseUnificada;
  return sql.c_str();
}
const char* SqlCID() {
  // The LEFT JOINs keep procedures without a CBO or CID, with nulls. CBOs and CIDs are not related
  // to each other, so they multiply: a procedure with 2 CBOs and 3 CIDs gives 6 rows. The chExige
  // condition removes the procedures without a CID.
  static const std::string sql =
      std::string("SELECT DISTINCT PB.CD_CBO, P.ID_PROCED, P.CD_PROCED, P.DE_PROCED, PC.CD_CID, CI.DESCRICAO AS DE_CID, "
                  "CB.DE_CBO FROM PROCEDIMENTO P LEFT JOIN PCBO PB ON PB.CD_PROCED = P.CD_PROCED "
                  "LEFT JOIN PC ON PC.CD_PROCED = P.CD_PROCED LEFT JOIN CID CI ON CI.CD_CID = PC.CD_CID "
                  "LEFT JOIN TU_CBO CB ON CB.CD_CBO = PB.CD_CBO") +
      kBaseUnificada;
  return sql.c_str();
}
const char* SqlOPM() {
  // PROCEDIMENTO is read twice, P for the main procedure and P2 for the OPM, and a pair stays when
  // both codes are in the unified table. The picker conditions and the amounts therefore concern
  // the main procedure. ORDER BY counts columns: 1 is CD_PROCED, 6 TIPO and 3 CD_OPM, so a column
  // inserted among the first six shifts the sort.
  static const std::string sql =
      "SELECT DISTINCT PO.CD_PROCED, P.DE_PROCED AS PROCED_PRINC, PO.CD_OPM, P2.DE_PROCED AS PROCED_SEC, PO.QTD, PO.TIPO, "
      "PT.VLR_SA, PT.VLR_SH, PT.VLR_SP" +
      ColunasAgrupamento("PO.CD_PROCED") +
      " FROM POPM PO JOIN PROCEDIMENTO P ON P.CD_PROCED = PO.CD_PROCED AND P.CD_TABELA = 'UNIFICADA' "
      "JOIN PROCEDIMENTO P2 ON P2.CD_PROCED = PO.CD_OPM AND P2.CD_TABELA = 'UNIFICADA' "
      "LEFT JOIN PROCED_TABUNIF PT ON PT.ID_PROCED = P.ID_PROCED" +
      Agrupamento("PO.CD_PROCED") + " WHERE PO.CD_PROCED <> '0'{FILTRO} ORDER BY 1, 6, 3";
  return sql.c_str();
}

// The modality condition: a PM row of the procedure whose modality is one of the chosen.
const char* const kModalidadeRelTabunifCompatibilidades =
    "EXISTS (SELECT 1 FROM PM JOIN TU_MODALIDADE B ON B.CD_MODALIDADE = PM.CD_MODALIDADE WHERE PM.CD_PROCED = "
    "P.CD_PROCED AND B.DE_MODALIDADE {IN})";

// A picker's row: the memo showing its summary, "Selecionar" and the hidden edit its values go to.
void MontaSeletor(TfrmRel_Padrao& f, const char* oculto, const char* memo, TfrmProced_Filtro& (*picker)(),
                  const char* tabela, const char* tab_proc) {
  // The edit created from the filter list stays on the form as the holder of the values, out of
  // sight. Its direct parent has to be a web::Panel, which receives the memo and the button.
  web::Edit* valores = f.Edit(oculto);
  valores->SetVisible(false);
  auto* linha = dynamic_cast<web::Panel*>(valores->Parent());
  web::Memo* m = linha->Add<web::Memo>(memo);
  m->SetReadOnly(true);
  m->SetText("TODOS");
  // TextoMemo finds the memo by this name when the filter text is made.
  f.RegistraControle(memo, m);
  linha->Add<web::Button>(std::string("btnSel_") + oculto, "Selecionar")->OnClick = [valores, m, picker, tabela,
                                                                                       tab_proc] {
    // The tables are set before ShowModal so that the picker has them while open. Values are
    // joined with the separator between them and none in front. Closing without mrOk leaves
    // `lista` empty, which clears the hidden edit.
    TfrmProced_Filtro& p = picker();
    p.TABELA = tabela;
    p.TAB_PROC = tab_proc;
    std::string lista;
    if (p.ShowModal() == web::mrOk)
      for (const std::string& v : p.Valores) lista += (lista.empty() ? "" : std::string(1, kSeparadorValores)) + v;
    valores->SetText(lista);
    m->SetText(p.FILTRAR);
  };
}

TFiltro Seletor(const char* nome, const char* legenda) { return {TipoFiltro::ListaCodigos, nome, legenda}; }

void MontaSeletores(TfrmRel_Padrao& f) {
  // The lambdas capture nothing, so they convert to the plain function pointer MontaSeletor takes,
  // and they hand over each picker as TfrmProced_Filtro&. PT and B are the aliases used in the
  // matching conditions; keep the two in step.
  MontaSeletor(f, "hdFinanciamento", "mmFinanciamento", [] () -> TfrmProced_Filtro& { return frmProced_Financiamento(); },
               "PT", "PROCED_TABUNIF");
  MontaSeletor(f, "hdComplexidade", "mmComplexidade", [] () -> TfrmProced_Filtro& { return frmProced_Complexidade(); },
               "PT", "");
  MontaSeletor(f, "hdModalidade", "mmModalidade", [] () -> TfrmProced_Filtro& { return frmProced_Modalidade(); }, "B",
               "");
}

std::string TextoMemo(const TfrmRel_Padrao& f, const char* memo) {
  auto* m = dynamic_cast<web::Memo*>(f.FindComponent(memo));
  return m ? Trim(m->Text()) : std::string();
}

// The filter description: the form's own part, the pickers' summaries, the prefix.
std::string Filtro(const TfrmRel_Padrao& f, const std::string& proprio, bool seletores,
                                             const char* prefixo) {
  // `seletores` is false for the CID report, whose form has no picker memos. The % marks the code
  // as a prefix: 0301 prints as [PROCED.: 0301%].
  std::string t = proprio;
  if (seletores) {
    t += "[Tp. Financ.: " + TextoMemo(f, "mmFinanciamento") + "] ";
    t += "[Complex.: " + TextoMemo(f, "mmComplexidade") + "] ";
    t += "[Modalid.: " + TextoMemo(f, "mmModalidade") + "] ";
  }
  const std::string p = Trim(f.Valor(prefixo));
  if (!p.empty()) t += "[PROCED.: " + p + "%] ";
  return t;
}

std::string ParteCodigo(const TfrmRel_Padrao& f, const char* controle, const char* rotulo, const char* todos) {
  const std::string c = Trim(f.Valor(controle));
  return c.empty()
             ? std::string("[") + rotulo + ": " + todos + "] "
             : std::string("[") + rotulo + ": " + c + "-" + Descricao(f, controle) + "] ";
}

// Layout mode of the CBO and CID reports reads the structure alone.
bool LayoutSemLinhas(TfrmRel_Padrao& f) {
  // The tick switches on the condition 1 = 0, so the query returns its columns and no rows. It is
  // set on both outcomes, which clears a tick left by an earlier layout run, and it has to happen
  // before the conditions are read.
  f.Caixa("chSemLinhas")->SetChecked(f.cdsRel.Tag == 1);
  return true;
}

std::vector<TCondicao> CondicoesSeletores(const char* modalidade) {
  // Financing and complexity are columns, while the modality is a whole EXISTS expression with its
  // own {IN} place. A procedure with several chosen modalities is thus not repeated.
  return {{"hdFinanciamento", {"PT.TP_FINANCIAMENTO"}, Comparacao::Valores},
          {"hdComplexidade", {"PT.COMPLEXIDADE"}, Comparacao::Valores},
          {"hdModalidade", {modalidade}, Comparacao::Valores}};
}

// The group-detail header prints only ordered by code with "Sim".
void AntesImprimirAgrupamento(TfrmRel_Padrao& f, TRelatorioPadrao& r) {
  // Ordered by description, procedures of one six-digit grouping lie scattered, and the header
  // would break again and again. Testing cbOrdem here also covers a "Sim" left in the combo while
  // its row is hidden. Visibility is written both ways, so a later print with other choices gets
  // the right header.
  const bool mostra = f.Combo("cbOrdem")->ItemIndex() == 0 && f.Combo("cbAgrupamento")->ItemIndex() == 0;
  for (report::Band& b : r.Relatorio.layout().bands)
    if (b.kind == report::BandKind::GroupHeader && b.group == "grpAgrupamento") b.visible = mostra;
}

void cbOrdemChange(TfrmRel_Padrao& f) {
  // Hides the combo's whole row, legend included, and leaves the chosen item as it was.
  web::ComboBox* agrupamento = f.Combo("cbAgrupamento");
  if (auto* linha = dynamic_cast<web::Control*>(agrupamento->Parent()))
    linha->SetVisible(f.Combo("cbOrdem")->ItemIndex() == 0);
}

// The two items match by position the two sort lists of the reports using this filter.
TFiltro Ordem() { return {TipoFiltro::Combo, "cbOrdem", "Ordem de Impressão", {"Código", "Descrição do Procedimento"}}; }
TFiltro CBO(const char* nome) {
  // The extra condition keeps inactive CBOs out of the lookup; a null FLG_ATIVO does not pass it
  // either.
  return {TipoFiltro::CodigoUnico, nome, "CBO", {}, 0, {TipoBusca::Simples, "TU_CBO", "CD_CBO", "DE_CBO", "(FLG_ATIVO <> 'F')"},
          false, "CBO não encontrado!"};
}

namespace rel_tabunif_compatibilidades {
// Has its own namespace to stay apart from the Descricao(f, controle) that ParteCodigo calls. It
// ties the filter text to the layout's ppMemo1.
TRotulo Descricao(std::function<std::string(const TfrmRel_Padrao&)> texto) {
  return {"ppMemo1", std::move(texto)};
}
}  // namespace rel_tabunif_compatibilidades

}  // namespace

TDefinicaoRelatorio DefinicaoProcedimentoCBO() {
  TDefinicaoRelatorio r{"TfrmRel_Comp_Procedimento_CBO", "frmRel_Comp_Procedimento_CBO", " .: Relatório de Procedimentos x CBO"};
  r.filtros = {CBO("edCBO"), {TipoFiltro::ListaCodigos, "cdProced", "Filtro Procedimento"},
               Seletor("hdFinanciamento", "Tipo de Financiamento"), Seletor("hdComplexidade", "Complexidade"),
               Seletor("hdModalidade", "Modalidade"), Ordem(), {TipoFiltro::Caixa, "chSemLinhas", ""}};
  r.verifica = LayoutSemLinhas;
  r.fontes = {{SqlCBO()}};
  r.condicoes = {{"edCBO", {"PB.CD_CBO"}, Comparacao::Igual}, {"cdProced", {"P.CD_PROCED"}, Comparacao::Prefixo, "", {}, 0},
                 {"chSemLinhas", {"1 = 0"}, Comparacao::Marcada}};
  // The shared conditions are added after the report's own, and their control names have to match
  // the three Seletor filters above.
  for (TCondicao& c : CondicoesSeletores(kModalidadeRelTabunifCompatibilidades)) r.condicoes.push_back(c);
  r.relatorios = {{"repRel",
                   "OVLU_PROCCBO.json",
                   "Imp",
                   "OVLU_PROCCBO",
                   "rpt_tabunif_proced_cbo",
                   "Relatório de Procedimentos X CBO",
                   {"CD_CBO;CD_PROCED", "CD_CBO;DE_PROCED"},
                   {rel_tabunif_compatibilidades::Descricao([](const TfrmRel_Padrao& f) {
                     return Filtro(f, ParteCodigo(f, "edCBO", "CBO", "TODOS"), true,
                                                             "cdProced");
                   })}}};
  r.ordem = "cbOrdem";
  r.mensagem_vazio = "Nenhuma procedimento encontrado!";
  r.primeiro_foco = "edCBO";
  r.monta_tela = [](TfrmRel_Padrao& f, web::Panel&) {
    MontaSeletores(f);
    // The box is set by LayoutSemLinhas, not by the user, so it is kept off the screen.
    f.Caixa("chSemLinhas")->SetVisible(false);
  };
  return r;
}

TDefinicaoRelatorio DefinicaoProcedimentoClinica() {
  TDefinicaoRelatorio r{"TfrmRel_Comp_Procedimento_Clinica", "frmRel_Comp_Procedimento_Clinica",
                        " .: Relatório de Procedimentos x Clínica"};
  r.filtros = {{TipoFiltro::CodigoUnico, "edClinica", "Especialidade Clínica", {}, 0,
                {TipoBusca::Simples, "CLINICA", "CD_CLINICA", "DE_CLINICA"}, false, "Clínica não encontrada!"},
               {TipoFiltro::ListaCodigos, "cdProced", "Filtro Procedimento"},
               Seletor("hdFinanciamento", "Tipo de Financiamento"), Seletor("hdComplexidade", "Complexidade"),
               Seletor("hdModalidade", "Modalidade"), Ordem(),
               {TipoFiltro::Combo, "cbAgrupamento",
                "Mostrar Detalhe do Código (Grupo, SubGrupo e Forma de Organização)", {"Sim", "Nâo"}}};
  r.fontes = {{SqlClinica()}};
  r.condicoes = {{"edClinica", {"PL.CD_CLINICA"}, Comparacao::Igual},
                 {"cdProced", {"P.CD_PROCED"}, Comparacao::Prefixo, "", {}, 0}};
  for (TCondicao& c : CondicoesSeletores(kModalidadeRelTabunifCompatibilidades)) r.condicoes.push_back(c);
  r.relatorios = {{"repRel",
                   "OVLU_PROCCLIN.json",
                   "Imp",
                   "OVLU_PROCCLIN",
                   "rpt_tabunif_proced_clinica",
                   "Relatório de Procedimentos X Clínica",
                   {"CD_CLINICA;CD_PROCED", "CD_CLINICA;DE_PROCED"},
                   {rel_tabunif_compatibilidades::Descricao([](const TfrmRel_Padrao& f) {
                     return Filtro(f, ParteCodigo(f, "edClinica", "Clínica", "TODAS"), true,
                                                             "cdProced");
                   })}}};
  r.ordem = "cbOrdem";
  r.mensagem_vazio = "Nenhuma procedimento encontrado!";
  r.primeiro_foco = "edClinica";
  r.monta_tela = [](TfrmRel_Padrao& f, web::Panel&) {
    MontaSeletores(f);
    // The handler holds the form by reference, so the form has to outlive the combo.
    f.Combo("cbOrdem")->OnChange = [&f] { cbOrdemChange(f); };
  };
  r.antes_imprimir = AntesImprimirAgrupamento;
  return r;
}

TDefinicaoRelatorio DefinicaoCIDProcedimentoCBO() {
  TDefinicaoRelatorio r{"TfrmRel_Comp_CID_Procedimento_CBO", "frmRel_Comp_CID_Procedimento_CBO",
                        " .: Relatório de CIDs x Procedimento"};
  r.filtros = {CBO("edCD_CBO"),
               {TipoFiltro::ListaCodigos, "edCD_PROCED", "Filtro Procedimento", {}, 0, {TipoBusca::Procedimento}},
               Ordem(),
               {TipoFiltro::Caixa, "chExige", "Considerar somente procedimentos que exigem CID", {}, 1},
               {TipoFiltro::Caixa, "chSemLinhas", ""}};
  r.verifica = [](TfrmRel_Padrao& f) {
    // Without a CBO or a code prefix the CBO by CID pairing would run over the whole unified
    // table, so one of them is required. Layout mode (Tag 1) passes without them, as it fetches no
    // rows.
    if (f.cdsRel.Tag != 1 && Trim(f.Valor("edCD_CBO")).empty() && Trim(f.Valor("edCD_PROCED")).empty()) {
      MostraMensagem("Informe um CBO ou uma parte do código de um procedimento!", 2);
      f.Edit("edCD_CBO")->SetFocus();
      return false;
    }
    return LayoutSemLinhas(f);
  };
  r.fontes = {{SqlCID()}};
  r.condicoes = {{"edCD_CBO", {"PB.CD_CBO"}, Comparacao::Igual},
                 {"edCD_PROCED", {"P.CD_PROCED"}, Comparacao::Prefixo, "", {}, 0},
                 {"chExige", {"EXISTS (SELECT 1 FROM PC X WHERE X.CD_PROCED = P.CD_PROCED)"}, Comparacao::Marcada},
                 {"chSemLinhas", {"1 = 0"}, Comparacao::Marcada}};
  r.relatorios = {{"repRel",
                   "OVLU_PROCCID.json",
                   "Imp",
                   "OVLU_PROCCID",
                   "rpt_cid_tabunif_proced",
                   "Relatório de CIDs X Procedimentos",
                   {"CD_CBO;CD_PROCED;CD_CID", "CD_CBO;DE_PROCED;CD_CID"},
                   {rel_tabunif_compatibilidades::Descricao([](const TfrmRel_Padrao& f) {
                     std::string t = Filtro(f, ParteCodigo(f, "edCD_CBO", "CBO", "TODOS"),
                                                                      false, "edCD_PROCED");
                     // This box changes which procedures are listed, so the printed text says so
                     // when it is ticked.
                     if (f.Valor("chExige") == "S") t += "[SOMENTE PROCEDIMENTOS QUE EXIGEM UM CID]";
                     return t;
                   })}}};
  r.ordem = "cbOrdem";
  r.mensagem_vazio = "Nenhuma procedimento encontrado!";
  r.primeiro_foco = "edCD_CBO";
  r.monta_tela = [](TfrmRel_Padrao& f, web::Panel&) { f.Caixa("chSemLinhas")->SetVisible(false); };
  return r;
}

TDefinicaoRelatorio DefinicaoProcedimentosOPM() {
  TDefinicaoRelatorio r{"TfrmRel_Comp_Procedimentos_OPM", "frmRel_Comp_Procedimentos_OPM",
                        " .: Relatório de Compatibilidade de Procedimentos e OPMs"};
  r.filtros = {{TipoFiltro::ListaCodigos, "cdProced", "Filtro Procedimento"},
               Seletor("hdFinanciamento", "Tipo de Financiamento"), Seletor("hdComplexidade", "Complexidade"),
               Seletor("hdModalidade", "Modalidade"), Ordem(),
               {TipoFiltro::Combo, "cbAgrupamento",
                "Mostrar Detalhe do Código (Grupo, SubGrupo e Forma de Organização)", {"Sim", "Nâo"}}};
  r.fontes = {{SqlOPM()}};
  // The prefix is compared with the main procedure's code; an OPM code typed here does not search
  // the OPM side.
  r.condicoes = {{"cdProced", {"PO.CD_PROCED"}, Comparacao::Prefixo, "", {}, 0}};
  for (TCondicao& c : CondicoesSeletores(kModalidadeRelTabunifCompatibilidades)) r.condicoes.push_back(c);
  r.relatorios = {{"repRel",
                   "OVLU_PROCCOMP.json",
                   "Imp",
                   "OVLU_PROCCOMP",
                   "rpt_tabunif_proced_compatibilidades",
                   "Relatório de Compatibilidade de Procedimentos e OPMs",
                   {"CD_PROCED;TIPO;CD_OPM", "PROCED_PRINC;TIPO;CD_OPM"},
                   {rel_tabunif_compatibilidades::Descricao([](const TfrmRel_Padrao& f) {
                     return Filtro(f, "", true, "cdProced");
                   })}}};
  r.ordem = "cbOrdem";
  r.mensagem_vazio = "Nenhuma procedimento encontrado!";
  r.primeiro_foco = "cdProced";
  r.monta_tela = [](TfrmRel_Padrao& f, web::Panel&) {
    MontaSeletores(f);
    f.Combo("cbOrdem")->OnChange = [&f] { cbOrdemChange(f); };
  };
  r.antes_imprimir = [](TfrmRel_Padrao& f, TRelatorioPadrao& r) {
    // This `r` is the report being printed and hides the definition of the same name outside. The
    // shared header rule runs first, then the calculation is registered on that report.
    AntesImprimirAgrupamento(f, r);
    r.Relatorio.RegisterCalc("ppVariable1Calc", [](report::EventArgs& a) {
      // Reads TIPO of the current row from the "Imp" data: 1 prints "Comp.", 2 prints "Excl.", and
      // other values print blank.
      const std::string tipo = a.Field("TIPO", "Imp").AsString();
      *a.value = report::Value(tipo == "1" ? "Comp." : tipo == "2" ? "Excl." : "");
    });
  };
  return r;
}

}  // namespace orv

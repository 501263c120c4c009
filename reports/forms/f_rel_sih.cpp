/*
 * Builds the definitions of two hospital billing reports for the shared report form: realised
 * procedures summed per code, and admissions with their amounts. Each definition function returns
 * filters, SQL, conditions, report layouts and hooks, and the form reads these and calls the hooks
 * back. Control names such as "edMes" tie the parts together, because the same name appears in the
 * filter, its condition and the title text. For admissions the amounts come in two steps: the main
 * query brings six sums per row, then the after-read hook writes medicines, materials and the
 * total into cdsRel. A Tag of 1 on cdsRel marks a "Layout" run, which changes both the month check
 * and that calculation.
 */
#include "reports/forms/f_rel_sih.h"

#include <map>
#include <string>

#include "platform/base/datetime.h"
#include "platform/base/text.h"
#include "platform/report/report.h"
#include "reporting/u_relatorio_padrao.h"
#include "reports/forms/f_espelho_aih.h"
#include "reports/forms/f_rel_padrao.h"
#include "shell/u_mensagens.h"
#include "shell/u_sessao.h"

namespace orv {
namespace {

// These names serve as columns of INTER_PROCED_REALIZADO, as aliases in the admissions query and
// as field names when CalculaInternacoes adds up a row, so a change here reaches all three uses.
const char* const kValoresRelSih[6] = {"VAL_SH_DIRETO_PROPRIO",  "VAL_SH_DIRETO_TERCEIRO", "VAL_SP_DIRETO_PROPRIO",
                                       "VAL_SP_DIRETO_TERCEIRO", "VAL_SP_RATEADO_PROPRIO", "VAL_SP_RATEADO_TERCEIRO"};

// The realised procedures of the competence, one line per code, its total at two decimals.
const char* SqlProcedimentos() {
  // The text is built on the first call and kept in a static, so the pointer returned by c_str()
  // stays valid after the function ends.
  static const std::string sql = [] {
    std::string soma;
    // The first name gets no " + " before it. Each column has its own COALESCE because in SQL one
    // null term would make the whole sum null: 10 + null + 5 has to give 15.
    for (const char* v : kValoresRelSih) soma += std::string(soma.empty() ? "" : " + ") + "COALESCE(PR." + v + ", 0)";
    // A null QTD_ATO counts as 1, so rows holding 2, null and 3 give a QTD of 6. PP, S and CI are
    // joined though no column of theirs is selected, because the definition's conditions name
    // them. {FILTRO} follows a finished condition, so the text put there has to begin with its own
    // AND.
    return "SELECT PR.ID_PROCED, P.CD_PROCED, P.DE_PROCED, CAST(SUM(COALESCE(PR.QTD_ATO, 1)) AS NUMERIC(18,4)) AS QTD, "
           "CAST(SUM(" + soma + ") AS NUMERIC(18,2)) AS TOTAL "
           "FROM INTER_PROCED_REALIZADO PR JOIN INTERNACAO I ON I.ID_INTERNACAO = PR.ID_INTERNACAO "
           "LEFT JOIN PROCEDIMENTO P ON P.ID_PROCED = PR.ID_PROCED "
           "LEFT JOIN PROCEDIMENTO PP ON PP.ID_PROCED = I.ID_PROCED_REA "
           "LEFT JOIN CADSOCIAL S ON S.NMATRICULA = I.NMATRICULA "
           "LEFT JOIN CARATER_INTERNA CI ON CI.CD_CARATER_INTERNA = I.CD_CARATER_INTERNA "
           "WHERE I.ID_INTERNACAO IS NOT NULL AND " + std::string(kSoInternacoesSus) +
           "{FILTRO} GROUP BY PR.ID_PROCED, P.CD_PROCED, P.DE_PROCED";
  }();
  return sql.c_str();
}

// One line per admission of the competence, its six amounts summed to the cent; the medicine, material
// and total columns are filled after the read.
const char* SqlInternacoes() {
  static const std::string sql = [] {
    // The GROUP BY list repeats the plain columns of the SELECT below without their aliases. A
    // column added to one has to be added to the other, or the database rejects the statement.
    const std::string colunas =
        "I.ID_INTERNACAO, I.NMATRICULA, S.NOME, S.CD_MUNICIPIO, S.NCARTAO, S.CPF, MU.MUNICIPIO, MU.UF, "
        "I.CD_INTERNACAO, I.DT_INTERNA, I.DT_SAIDA, PS.CD_PROCED, PS.DE_PROCED, I.CD_CLINICA, CL.DE_CLINICA, "
        "MR.NOME, MS.NOME, S.DATANASCIMENTO, I.CD_CID_PRINC, CI.DESCRICAO, I.APRESENTACAO";
    std::string somas;
    // Each amount keeps its own name as alias, which is how CalculaInternacoes finds it again in
    // the row.
    for (const char* v : kValoresRelSih)
      somas += std::string(", CAST(SUM(COALESCE(PR.") + v + ", 0)) AS NUMERIC(18,2)) AS " + v;
    // The LEFT JOIN on PR keeps admissions that have no realised procedure, and their six sums
    // come out as 0. The three CAST(0 ...) columns give the dataset typed fields to write to
    // later. PS is the procedure printed, from ID_PROCED, while PP, from ID_PROCED_REA, is the one
    // the main procedure filter tests.
    return "SELECT I.ID_INTERNACAO, I.NMATRICULA, S.NOME, S.CD_MUNICIPIO, S.NCARTAO, S.CPF, MU.MUNICIPIO, MU.UF, "
           "I.CD_INTERNACAO, I.DT_INTERNA, I.DT_SAIDA, PS.CD_PROCED, PS.DE_PROCED, I.CD_CLINICA, CL.DE_CLINICA, "
           "MR.NOME AS MEDICO_RESPONSAVEL, MS.NOME AS MEDICO_SOLIC, S.DATANASCIMENTO, I.CD_CID_PRINC, "
           "CI.DESCRICAO AS DE_CID_PRINC, I.APRESENTACAO" +
           somas +
           ", CAST(0 AS NUMERIC(18,2)) AS VAL_MEDICAMENTO, CAST(0 AS NUMERIC(18,2)) AS VAL_MATERIAIS, "
           "CAST(0 AS NUMERIC(18,2)) AS TOTAL "
           "FROM INTERNACAO I LEFT JOIN INTER_PROCED_REALIZADO PR ON PR.ID_INTERNACAO = I.ID_INTERNACAO "
           "LEFT JOIN CADSOCIAL S ON S.NMATRICULA = I.NMATRICULA "
           "LEFT JOIN CADMUN MU ON MU.CD_MUNICIPIO = S.CD_MUNICIPIO "
           "LEFT JOIN PROCEDIMENTO PS ON PS.ID_PROCED = I.ID_PROCED "
           "LEFT JOIN PROCEDIMENTO PP ON PP.ID_PROCED = I.ID_PROCED_REA "
           "LEFT JOIN CLINICA CL ON CL.CD_CLINICA = I.CD_CLINICA "
           "LEFT JOIN CADMEDICO MR ON MR.CD_MEDICO = I.CD_MEDICO_RESPONSAVEL "
           "LEFT JOIN CADMEDICO MS ON MS.CD_MEDICO = I.CD_MEDICO_SOLIC "
           "LEFT JOIN CID CI ON CI.CD_CID = I.CD_CID_PRINC "
           "WHERE I.ID_INTERNACAO IS NOT NULL AND " + std::string(kSoInternacoesSus) + "{FILTRO} GROUP BY " +
           colunas + " ORDER BY S.CD_MUNICIPIO, S.NOME";
  }();
  return sql.c_str();
}

// The requisition items of the competence's admissions, per admission and product, as the AIH mirror
// reads them; one statement for the whole print.
const char* const kSqlItens =
    "SELECT R.ID_INTERNACAO, P.TIPOPRO, I.CADPRO, R.DATAS, E.VAUN1, E.VAUNVEN, SUM(I.QUAN2) AS QTD_REAL, "
    "AVG(I.VAUN2) AS VALOR_UNIT, SUM(I.VATO2) AS VALOR_TOTAL FROM ITENS I "
    "JOIN REQUISICAO R ON R.CD_UNIDADE = I.CD_UNIDADE AND R.ANO = I.ANO AND R.NUMERO = I.NUMERO "
    "LEFT JOIN CADEST P ON P.CADPRO = I.CADPRO "
    "LEFT JOIN ESTOQUE E ON E.CD_UNIDADE = I.CD_UNIDADE AND E.CADPRO = I.CADPRO "
    "WHERE R.ID_INTERNACAO IN (SELECT X.ID_INTERNACAO FROM INTERNACAO X WHERE X.CD_UNIDADE = :CD_UNIDADE AND "
    "X.APRESENTACAO = :APRESENTACAO) AND P.TIPOPRO IS NOT NULL "
    "GROUP BY R.ID_INTERNACAO, P.TIPOPRO, I.CADPRO, P.DISC1, P.UNID1, R.DATAS, I.POSOLOGIA, E.VAUN1, E.VAUNVEN";

// Only filters that are filled in add a bracket. The month typed as 03/2024 with "0301" in
// edProced gives "[Mês: 03/2024] [Procedimento(s): 0301%]", the % showing that the code is matched
// as a prefix.
std::string FiltroProcedimentos(const TfrmRel_Padrao& f) {
  std::string t = "[Mês: " + Trim(f.Valor("edMes")) + "] ";
  if (Preenchido(f, "edClinica")) t += "[Clínica: " + Descricao(f, "edClinica") + "] ";
  if (Preenchido(f, "edProced")) t += "[Procedimento(s): " + Trim(f.Valor("edProced")) + "%]";
  if (Preenchido(f, "edProcedPrincipal")) t += "[Proc. Principal: " + Trim(f.Valor("edProcedPrincipal")) + "]";
  if (Preenchido(f, "edMunicipio")) t += "[Município: " + Descricao(f, "edMunicipio") + "] ";
  const int carater = f.Combo("cbTipoInterna")->ItemIndex();
  if (carater == 1) t += "[Caráter: Eletivas]";
  if (carater == 2) t += "[Caráter: Urgência/Emergência]";
  return t;
}

std::string FiltroInternacoes(const TfrmRel_Padrao& f) {
  std::string t = "[MÊS: " + Trim(f.Valor("edMes")) + "] ";
  if (Preenchido(f, "edClinica")) t += "[CLÍNICA: " + Descricao(f, "edClinica") + "] ";
  if (Preenchido(f, "edProcedPrincipal")) t += "[PROCED. PRINC.: " + Trim(f.Valor("edProcedPrincipal")) + "]";
  if (Preenchido(f, "edMunicipio")) t += "[MUNICÍPIO: " + Descricao(f, "edMunicipio") + "] ";
  return t;
}

// "Layout" reads the current month when no competence was typed.
bool VerificaProcedimentos(TfrmRel_Padrao& f) {
  web::Edit& mes = *f.Edit("edMes");
  // A complete competence has seven characters, as in 03/2024. Trimming first makes a box of
  // blanks count as empty.
  if (Trim(mes.Text()).size() == 7) return true;
  if (f.cdsRel.Tag == 1) {
    const Date hoje = dm().Relogio().date;
    // The month is padded to two digits, so March 2024 becomes "03/2024". It goes into the edit
    // itself because the edMes condition and the title both read the control afterwards.
    mes.SetText((hoje.Month() < 10 ? "0" : "") + std::to_string(hoje.Month()) + "/" + std::to_string(hoje.Year()));
    return true;
  }
  MostraMensagem("Informe o Mês de Referência dos lançamentos!", 2);
  mes.SetFocus();
  return false;
}

// Both definitions share this filter and the next one. Their conditions and title functions look
// the control up as "edClinica", so the name has to change in all of them together.
TFiltro Clinica() {
  return {TipoFiltro::CodigoUnico, "edClinica", "Clínica", {}, 0, {TipoBusca::Simples, "CLINICA", "CD_CLINICA", "DE_CLINICA"},
          false, "Clínica não encontrada!"};
}
TFiltro Municipio() {
  return {TipoFiltro::CodigoUnico, "edMunicipio", "Município", {}, 0,
          {TipoBusca::Simples, "CADMUN", "CD_MUNICIPIO", "MUNICIPIO"}, false, "Município não encontrado!"};
}
TBuscaFiltro BuscaProcedimento() { return {TipoBusca::Procedimento, "", "", "", "", "H"}; }

// The medicines and materials of each admission at the chosen price; the total adds them to the six
// amounts. "Não Mostrar" leaves them 0.
void CalculaInternacoes(TfrmRel_Padrao& f) {
  data::TClientDataSet& rel = f.cdsRel;
  // On a "Layout" run the three computed columns keep the zeros from the SELECT.
  if (rel.Tag == 1) return;
  const int preco = f.Combo("cbTipoPreco")->ItemIndex();
  // Keyed by admission: the first amount is for items whose TIPOPRO is "P", the second for those
  // of every other type.
  std::map<int64_t, std::pair<Decimal, Decimal>> itens;
  // Without a price choice, or with no admission read, the items query is skipped and the map
  // stays empty.
  if (preco > 0 && !rel.IsEmpty()) {
    data::TClientDataSet leitura("cdsItens");
    dm().AbreConsulta(leitura, kSqlItens,
                      {{"CD_UNIDADE", dm().cdsUA.FieldByName("CD_UNIDADE").Value()},
                       {"APRESENTACAO", data::Variant(Trim(f.Valor("edMes")))}});
    for (leitura.First(); !leitura.Eof(); leitura.Next()) {
      // Price choice 1 uses this stored total as it is; choice 2 replaces it below.
      Decimal valor = leitura.FieldByName("VALOR_TOTAL").AsDecimal();
      if (preco == 2) {
        data::TField& venda = leitura.FieldByName("VAUNVEN");
        data::TField& estoque = leitura.FieldByName("VAUN1");
        const Decimal v = venda.AsDecimal(), e = estoque.AsDecimal();
        // A null price is passed as nullptr so that PrecoAtualizado can tell it from a price of
        // zero. v and e are locals because the pointers must stay valid during the call. A
        // returned unit price of 2.50 with a QTD_REAL of 4 gives 10.00.
        valor = PrecoAtualizado(leitura.FieldByName("VALOR_UNIT").AsDecimal(), venda.IsNull() ? nullptr : &v,
                                estoque.IsNull() ? nullptr : &e) *
                leitura.FieldByName("QTD_REAL").AsDecimal();
      }
      // The first item of an admission creates its pair of zeros. Each item is brought to two
      // decimals before it is added, so three items of 0.333 add up to 0.99, not 1.00.
      auto& par = itens[leitura.FieldByName("ID_INTERNACAO").AsInteger()];
      (leitura.FieldByName("TIPOPRO").AsString() == "P" ? par.first : par.second) += valor.Rescale(2);
    }
  }
  // Bound controls are held still while the loop walks and edits every row; EnableControls below
  // must match this call.
  rel.DisableControls();
  for (rel.First(); !rel.Eof(); rel.Next()) {
    const auto it = itens.find(rel.FieldByName("ID_INTERNACAO").AsInteger());
    // An admission with no items gets zeros here, and the row is still written because its total
    // must be filled.
    const Decimal med = it == itens.end() ? Decimal() : it->second.first;
    const Decimal mat = it == itens.end() ? Decimal() : it->second.second;
    Decimal total = med + mat;
    // With medicines 10.00, materials 5.00 and six amounts adding up to 100.00, the total is
    // 115.00.
    for (const char* v : kValoresRelSih) total += rel.FieldByName(v).AsDecimal();
    // A dataset accepts field changes only in edit state, so each row is opened here and saved by
    // Post before the loop moves on.
    rel.Edit();
    rel.FieldByName("VAL_MEDICAMENTO").SetAsDecimal(med);
    rel.FieldByName("VAL_MATERIAIS").SetAsDecimal(mat);
    rel.FieldByName("TOTAL").SetAsDecimal(total);
    rel.Post();
  }
  // Puts the cursor back on the first row, since the loop leaves it at the end.
  rel.First();
  rel.EnableControls();
}

// The price choice belongs to "Com valores rateados"; any other model puts it back to "Não Mostrar".
void cbModeloRelChange(TfrmRel_Padrao& f) {
  web::ComboBox* preco = f.Combo("cbTipoPreco");
  const bool rateados = f.Combo("cbModeloRel")->ItemIndex() == 0;
  // Resetting the index does more than tidy the screen: CalculaInternacoes looks only at this
  // combo, so with the other models no items are read and the total holds just the six amounts.
  if (!rateados) preco->SetItemIndex(0);
  // The combo's container is hidden, not the combo alone. If the parent is not a Control the cast
  // gives null and nothing is hidden.
  if (auto* linha = dynamic_cast<web::Control*>(preco->Parent())) linha->SetVisible(rateados);
}

}  // namespace

TDefinicaoRelatorio DefinicaoProcedimentosFaturados() {
  TDefinicaoRelatorio r{"TfrmRel_Hosp_Procedimentos_Faturados", "frmRel_Hosp_Procedimentos_Faturados",
                        " .: Relatório de Procedimentos Faturados"};
  r.filtros = {{TipoFiltro::Competencia, "edMes", "Competência/Apresentação"},
               Clinica(),
               {TipoFiltro::ListaCodigos, "edProced", "Filtro Procedimento (separe os códigos por vírgula)", {}, 0,
                BuscaProcedimento()},
               {TipoFiltro::ListaCodigos, "edProcedPrincipal",
                "[ Filtro Procedimento Principal ] (separe os códigos por vírgula)", {}, 0, BuscaProcedimento()},
               Municipio(),
               {TipoFiltro::Combo, "cbTipoInterna", "Caráter de Internação", {"Todos", "Eletivo", "Urgência/Emergência"}}};
  // A hook does the month check here because, unlike the fixed check of the admissions report, it
  // can fill in the current month for "Layout".
  r.verifica = VerificaProcedimentos;
  r.fontes = {{SqlProcedimentos(), "", "I.CD_UNIDADE"}};
  r.condicoes = {{"edMes", {"I.APRESENTACAO"}, Comparacao::Igual},
                 {"edClinica", {"I.CD_CLINICA"}, Comparacao::Igual},
                 {"edProced", {"P.CD_PROCED"}, Comparacao::Prefixos},
                 {"edProcedPrincipal", {"PP.CD_PROCED"}, Comparacao::Prefixos},
                 {"edMunicipio", {"S.CD_MUNICIPIO"}, Comparacao::Igual},
                 {"cbTipoInterna", {"CI.CD_CARATER_INTERNA_TISS"}, Comparacao::Valor, "", {"", "E", "U"}}};
  r.relatorios = {{"repRel",
                   "OVL_SIHPROCREA.json",
                   "Imp",
                   "OVL_SIHPROCREA",
                   "rpt_sih_proced_realizados",
                   "Modelos dos Procedimentos Faturados",
                   {"DE_PROCED"},
                   {{"lblTitulo", [](const TfrmRel_Padrao& f) {
                       return "Relatório de Procedimentos Faturados " + FiltroProcedimentos(f);
                     }}}}};
  r.mensagem_vazio = "Nenhuma lançamento encontrado para o mês/período informado!";
  r.primeiro_foco = "edMes";
  return r;
}

TDefinicaoRelatorio DefinicaoInternacoesFaturadas() {
  TDefinicaoRelatorio r{"TfrmRel_Hosp_Internacoes_Faturadas", "frmRel_Hosp_Internacoes_Faturadas",
                        ".: Relatório de Internações Faturadas"};
  r.filtros = {{TipoFiltro::Competencia, "edMes", "Competência/Apresentação"},
               Clinica(),
               {TipoFiltro::ListaCodigos, "edProcedPrincipal",
                "[ Procedimento Principal Realizado ] (separe os códigos por vírgula)"},
               Municipio(),
               {TipoFiltro::Combo, "cbModeloRel", "Modelo de Relatório",
                {"Com valores rateados", "Com detalhes da internação e total", "Com valores rateados agrupado por clínica"}, 1},
               {TipoFiltro::Combo, "cbProcedimento", "Mostrar", {"Mostrar Todos", "Proc. Informado", "Proc. Ignorado"}},
               {TipoFiltro::Combo, "cbTipoPreco", "Tipo de Valores dos Medicamentos",
                {"Não Mostrar", "Preço do Lançamento", "Atualizar Preço (Recalcular)"}}};
  r.verificacoes = {{TipoVerificacao::Competencia, "edMes", "Informe ou o Mês ou o Período dos lançamentos!"}};
  r.fontes = {{SqlInternacoes(), "", "I.CD_UNIDADE"}};
  // The cbProcedimento texts follow its items by index, so "Proc. Informado" gives I.ID_PROCED_REA
  // IS NOT NULL and "Proc. Ignorado" gives IS NULL.
  r.condicoes = {{"edMes", {"I.APRESENTACAO"}, Comparacao::Igual},
                 {"cbProcedimento", {"I.ID_PROCED_REA"}, Comparacao::Texto, "", {"", "IS NOT NULL", "IS NULL"}},
                 {"edClinica", {"I.CD_CLINICA"}, Comparacao::Igual},
                 {"edProcedPrincipal", {"PP.CD_PROCED"}, Comparacao::Prefixos},
                 {"edMunicipio", {"S.CD_MUNICIPIO"}, Comparacao::Igual}};
  auto titulo = [](const TfrmRel_Padrao& f) { return "RELATÓRIO DE INTERNAÇÕES FATURADAS [AIH/SUS] " + FiltroInternacoes(f); };
  // The three reports stand in the same order as the items of cbModeloRel, because the choice
  // below returns that combo's index as the report's position. Reordering one list means
  // reordering the other.
  r.relatorios = {{"repRel_1", "OVLU_SIHINT1.json", "Imp", "OVLU_SIHINT1", "rpt_sih_internacao_valores_1",
                   "Internações Faturadas - Modelos com Valores Rateados", {"MUNICIPIO;CD_INTERNACAO"}, {{"lblTitulo", titulo}},
                   "Modelos com Valores Rateados"},
                  {"repRel_2", "OVLU_SIHINT2.json", "Imp", "OVLU_SIHINT2", "rpt_sih_internacao_valores_2",
                   "Internações Faturadas - Modelos com Detalhes e Total", {"MUNICIPIO;CD_INTERNACAO"},
                   {{"lblTitulo", titulo}}, "Modelos com Detalhes e Total"},
                  {"repRel_3", "OVLU_SIHINT3.json", "Imp", "OVLU_SIHINT3", "rpt_sih_internacao_valores_3",
                   "Internações Faturadas - Modelos Agrupados por Clínica", {"CD_CLINICA;NOME"}, {{"lblTitulo", titulo}},
                   "Modelos Agrupados por Clínica"}};
  r.escolha = [](const TfrmRel_Padrao& f) { return f.Combo("cbModeloRel")->ItemIndex(); };
  r.mensagem_vazio = "Nenhum lançamento encontrado para o mês/período informado!";
  r.layout = VarianteLayout::SoDesenho;
  r.primeiro_foco = "edMes";
  // The handler is attached first and then run once by hand, so the price row already suits the
  // initial model when the screen opens. It holds the form by reference and must not outlive it.
  r.monta_tela = [](TfrmRel_Padrao& f, web::Panel&) {
    f.Combo("cbModeloRel")->OnChange = [&f] { cbModeloRelChange(f); };
    cbModeloRelChange(f);
  };
  // This has to run after the read, since it needs the rows and their six sums in cdsRel.
  r.apos_leitura = CalculaInternacoes;
  // The medicine and material columns print only with a price chosen.
  r.antes_imprimir = [](TfrmRel_Padrao& f, TRelatorioPadrao& rel) {
    // Only the first model with "Não Mostrar" goes on; the other two layouts are left as designed.
    if (f.RelatorioEscolhido() != 0 || f.Combo("cbTipoPreco")->ItemIndex() != 0) return;
    // Covers the headings, row values and calculated fields of both columns. A name the loaded
    // layout does not contain returns null and is passed over, so a customised layout may omit
    // some of them.
    for (const char* c : {"lblHVAL_MEDICAMENTO", "lblHVAL_MATERIAIS", "dbVAL_MEDICAMENTO", "dbVAL_MATERIAIS",
                          "calcGVAL_MEDICAMENTO", "calcGVAL_MATERIAIS", "calcTVAL_MEDICAMENTO", "calcTVAL_MATERIAIS"})
      if (report::Component* k = rel.Relatorio.FindComponent(c)) k->visible = false;
  };
  return r;
}

}  // namespace orv

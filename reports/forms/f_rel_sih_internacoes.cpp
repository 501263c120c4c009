/*
 * Builds the definitions of two admission reports: admissions with their realised procedures and
 * amounts, and a period's admissions with their AIH. Filters name the screen controls, conditions
 * tie those names to SQL columns, and {FILTRO} marks their place in the statement. Control names,
 * aliases and sort fields are plain strings, so a rename has to reach filters, conditions, labels
 * and callbacks together. The statements are built on first use into static strings, which keeps
 * the pointers handed to the definitions valid.
 */
#include "reports/forms/f_rel_sih_internacoes.h"

#include <string>

#include "model/u_classe_Internacao.h"
#include "platform/base/text.h"
#include "platform/report/report.h"
#include "reporting/u_relatorio_padrao.h"
#include "reports/forms/f_rel_padrao.h"
#include "reports/forms/f_rel_sih.h"
#include "shell/u_sessao.h"
#include "tables/f_pesq_internacao.h"

namespace orv {
namespace {

const char* const kValoresRelSihInternacoes[6] = {"VAL_SH_DIRETO_PROPRIO",  "VAL_SH_DIRETO_TERCEIRO",
                                                  "VAL_SP_DIRETO_PROPRIO",  "VAL_SP_DIRETO_TERCEIRO",
                                                  "VAL_SP_RATEADO_PROPRIO", "VAL_SP_RATEADO_TERCEIRO"};

// Whole years reached by birthday at `data`.
std::string Anos(const std::string& data) {
  // Takes one year off when month and day, read as an MMDD number, come before the birthday. Born
  // 20/05/1980 and admitted 19/05/2024: 2024 - 1980 = 44, and 519 < 520 leaves 43; a day later it
  // is 44. A null date on either side gives a null age. `data` is pasted in as SQL text, so it has
  // to be a column or expression.
  return "(EXTRACT(YEAR FROM " + data + ") - EXTRACT(YEAR FROM S.DATANASCIMENTO) - CASE WHEN EXTRACT(MONTH FROM " +
         data + ") * 100 + EXTRACT(DAY FROM " + data +
         ") < EXTRACT(MONTH FROM S.DATANASCIMENTO) * 100 + EXTRACT(DAY FROM S.DATANASCIMENTO) THEN 1 ELSE 0 END)";
}

// One line per admission and realised procedure; each amount at two decimals and the total their sum.
const char* SqlInternacoesProcedimentos() {
  static const std::string sql = [] {
    // The GROUP BY list repeats the plain columns of the SELECT below, with both age expressions
    // written out and no aliases. A column added there has to be added here too.
    const std::string colunas =
        "I.CD_UNIDADE, I.ID_INTERNACAO, I.CD_INTERNACAO, I.DT_INTERNA, I.DT_SAIDA, I.NMATRICULA, S.NOME, "
        "S.CD_MUNICIPIO, S.SEXO, S.DATANASCIMENTO, " + Anos("I.DT_INTERNA") + ", " + Anos("I.DT_SAIDA") +
        ", MU.MUNICIPIO, MU.UF, PR.ID_PROCED, P.CD_PROCED, P.DE_PROCED, I.APRESENTACAO, I.AIH, MR.NOME, MR.TIPCODIGO, "
        "MR.CPF, MR.NUMEROCR, MR.CNS";
    std::string somas, total;
    for (const char* v : kValoresRelSihInternacoes) {
      // Each sum is rounded before the adding, so TOTAL matches the printed amounts: 10.004 and
      // 5.004 give 10.00 + 5.00 = 15.00, where rounding at the end would give 15.01. COALESCE
      // keeps a null amount from losing the line's total.
      const std::string soma = std::string("CAST(SUM(COALESCE(PR.") + v + ", 0)) AS NUMERIC(18,2))";
      somas += ", " + soma + " AS " + v;
      total += (total.empty() ? "" : " + ") + soma;
    }
    // An admission without realised procedures is not listed, while the LEFT JOINs keep lines
    // whose patient, doctor or procedure row is missing. A null QTD_ATO counts as one.
    // CARATER_INTERNA is joined just for the cbTipoInterna condition. {FILTRO} stands before GROUP
    // BY, so a professional filter also narrows what is summed: the amounts are then that
    // professional's share, not the whole admission's.
    return "SELECT I.CD_UNIDADE, I.ID_INTERNACAO, I.CD_INTERNACAO, I.DT_INTERNA, I.DT_SAIDA, I.NMATRICULA, S.NOME, "
           "S.CD_MUNICIPIO, S.SEXO, S.DATANASCIMENTO, " + Anos("I.DT_INTERNA") + " AS IDADE_ENTRADA, " +
           Anos("I.DT_SAIDA") +
           " AS IDADE_ALTA, MU.MUNICIPIO, MU.UF, PR.ID_PROCED, P.CD_PROCED, P.DE_PROCED, I.APRESENTACAO, I.AIH, "
           "MR.NOME AS MEDICO_RESPONSAVEL, MR.TIPCODIGO AS MEDICO_RESPONSAVEL_TIPCODIGO, MR.CPF AS "
           "MEDICO_RESPONSAVEL_CPF, MR.NUMEROCR AS MEDICO_RESPONSAVEL_NUMEROCR, MR.CNS AS MEDICO_RESPONSAVEL_CNS, "
           "CAST(SUM(COALESCE(PR.QTD_ATO, 1)) AS NUMERIC(18,4)) AS QTD_PROCED" +
           somas + ", " + total +
           " AS TOTAL FROM INTERNACAO I JOIN INTER_PROCED_REALIZADO PR ON PR.ID_INTERNACAO = I.ID_INTERNACAO "
           "LEFT JOIN PROCEDIMENTO P ON P.ID_PROCED = PR.ID_PROCED "
           "LEFT JOIN CADSOCIAL S ON S.NMATRICULA = I.NMATRICULA "
           "LEFT JOIN CADMUN MU ON MU.CD_MUNICIPIO = S.CD_MUNICIPIO "
           "LEFT JOIN CADMEDICO MR ON MR.CD_MEDICO = I.CD_MEDICO_RESPONSAVEL "
           "LEFT JOIN CARATER_INTERNA CI ON CI.CD_CARATER_INTERNA = I.CD_CARATER_INTERNA "
           "WHERE I.ID_INTERNACAO IS NOT NULL AND " + std::string(kSoInternacoesSus) + "{FILTRO} GROUP BY " +
           colunas + " ORDER BY I.CD_INTERNACAO";
  }();
  return sql.c_str();
}

// The unit's admission list; the working unit bound like every unit condition, re-presented copies out.
const char* SqlInternacoesAIH() {
  static const std::string sql = [] {
    // The class statement carries its own unit parameter, while here the unit comes in through
    // I.CD_UNIDADE of the source entry. Putting a not-null test in its place keeps the ANDs around
    // it valid. The match is on exact text, so `unidade` has to follow the wording of the class
    // statement.
    std::string s = TInternacao::Classe().Get_SQL(kSGBD, 9);
    const std::string unidade = "(I.CD_UNIDADE = :CD_UNIDADE)";
    const size_t at = s.find(unidade);
    if (at != std::string::npos) s.replace(at, unidade.size(), "(I.CD_UNIDADE IS NOT NULL)");
    // The conditions are appended at the end, so the class statement has to finish inside its
    // WHERE clause, with no ORDER BY after it.
    return s + " AND (I.FLG_REAPRESENTACAO = 'N'){FILTRO}";
  }();
  return sql.c_str();
}

namespace rel_sih_internacoes {
std::string FiltroProcedimentos(const TfrmRel_Padrao& f) {
  std::string t = "[MÊS: " + Trim(f.Valor("edMes")) + "] ";
  if (Preenchido(f, "edClinica")) t += "[CLÍNICA: " + Descricao(f, "edClinica") + "] ";
  // The % shows that the code is taken as a prefix: 0303 prints as 0303%.
  if (Preenchido(f, "cdProced")) t += "[PROCED.: " + Trim(f.Valor("cdProced")) + "%]";
  if (Preenchido(f, "edMunicipio")) t += "[MUNICÍPIO: " + Descricao(f, "edMunicipio") + "] ";
  if (Preenchido(f, "edProf")) t += "[Prof./Prest.: " + Descricao(f, "edProf") + "] ";
  const int carater = f.Combo("cbTipoInterna")->ItemIndex();
  if (carater == 1) t += "[ Eletivas ]";
  if (carater == 2) t += "[ Urgência/Emergência ]";
  return t;
}
}  // namespace rel_sih_internacoes

std::string FiltroAIH(const TfrmRel_Padrao& f) {
  // An open end of the period is said in words: the label never shows a date left out.
  const std::string de = Trim(f.Valor("edData1")), ate = Trim(f.Valor("edData2"));
  // The order of the tests matters: once both ends empty is ruled out, an empty `ate` means that
  // the start alone was given. 01/03/2024 alone reads "a partir de 01/03/2024".
  std::string periodo = de.empty() && ate.empty() ? "todas as datas"
                        : ate.empty()             ? "a partir de " + de
                        : de.empty()              ? "até " + ate
                                                  : de + " à " + ate;
  std::string t = std::string("(Período: ") + (f.Combo("cbData")->ItemIndex() == 1 ? "Dt.Saída: " : "Dt.Internação: ") +
                  periodo + ")";
  if (Preenchido(f, "edInternaDe")) t += " (Internação de: " + Trim(f.Valor("edInternaDe")) + ")";
  if (Preenchido(f, "edInternaAte")) t += " (Internação até: " + Trim(f.Valor("edInternaAte")) + ")";
  if (Preenchido(f, "edConvenio")) t += " (Convênio: " + Descricao(f, "edConvenio") + ")";
  if (Preenchido(f, "edClinica")) t += " (Clínica: " + Descricao(f, "edClinica") + ")";
  if (Preenchido(f, "edProf")) t += " (Prof.: " + Trim(f.Valor("edProf")) + "-" + Descricao(f, "edProf") + ")";
  if (Preenchido(f, "edMunicipio")) t += " (Município: " + Descricao(f, "edMunicipio") + ")";
  if (Preenchido(f, "edCarater")) t += " (Caráter Internação: " + Descricao(f, "edCarater") + ")";
  return t;
}

// Shorthand for a single-code filter looked up in one table: `nome` is the control that conditions
// and labels refer to, `chave` the code column and `descricao` the text column.
TFiltro Codigo(const char* nome, const char* legenda, const char* tabela, const char* chave, const char* descricao,
               const char* mensagem) {
  return {TipoFiltro::CodigoUnico, nome, legenda, {}, 0, {TipoBusca::Simples, tabela, chave, descricao}, false, mensagem};
}

// The admission number edits of the period list take a number picked in the admission lookup.
void BuscaInternacao(TfrmRel_Padrao& f, const char* nome) {
  web::Edit& e = *f.Edit(nome);
  // The list is read after the lookup closes with mrOk, and just when it is open and has a row;
  // otherwise the typed number stays.
  TfrmPesq_Internacao& p = frmPesq_Internacao();
  if (p.ShowModal() == web::mrOk && p.cdsLista.Active() && !p.cdsLista.IsEmpty())
    e.SetText(p.cdsLista.FieldByName("CD_INTERNACAO").AsString());
  e.SetFocus();
}

}  // namespace

TDefinicaoRelatorio DefinicaoInternacoesProcedimentos() {
  TDefinicaoRelatorio r{"TfrmRel_Hosp_Internacoes_Procedimentos", "frmRel_Hosp_Internacoes_Procedimentos",
                        " .: Relatório de Internações Faturadas com Procedimentos"};
  r.filtros = {{TipoFiltro::Competencia, "edMes", "Competência/Apresentação"},
               Codigo("edClinica", "Clínica", "CLINICA", "CD_CLINICA", "DE_CLINICA", "Clínica não encontrada!"),
               {TipoFiltro::ListaCodigos, "cdProced", "Filtro Procedimento"},
               Codigo("edMunicipio", "Município", "CADMUN", "CD_MUNICIPIO", "MUNICIPIO", "Município não encontrado!"),
               {TipoFiltro::Combo, "cbTipoInterna", "Caráter de Internação", {"Todos", "Eletivo", "Urg./Emergência"}},
               {TipoFiltro::CodigoUnico, "edProf", "Profissional/Prestador", {}, 0,
                {TipoBusca::Profissional, "CADMEDICO", "CD_MEDICO", "NOME"}, false,
                "Profissional/Prestador não encontado!"}};
  r.verificacoes = {{TipoVerificacao::Competencia, "edMes", "Informe ou o Mês ou o Período dos lançamentos!"}};
  r.fontes = {{SqlInternacoesProcedimentos(), "", "I.CD_UNIDADE"}};
  // The professional is the one on the realised procedure (PR), not the admission's responsible
  // doctor (MR), so the doctor printed can differ from the one filtered. The cbTipoInterna values
  // stand in the order of the combo's items, E for Eletivo and U for Urg./Emergência;
  // FiltroProcedimentos relies on the same positions.
  r.condicoes = {{"edMes", {"I.APRESENTACAO"}, Comparacao::Igual},
                 {"edClinica", {"I.CD_CLINICA"}, Comparacao::Igual},
                 {"cdProced", {"P.CD_PROCED"}, Comparacao::Prefixo, "", {}, 0},
                 {"edMunicipio", {"S.CD_MUNICIPIO"}, Comparacao::Igual},
                 {"edProf", {"PR.CD_MEDICO"}, Comparacao::Igual},
                 {"cbTipoInterna", {"CI.CD_CARATER_INTERNA_TISS"}, Comparacao::Valor, "", {"", "E", "U"}}};
  r.relatorios = {{"repRel",
                   "OVL_INTANAVAL.json",
                   "Imp",
                   "OVL_INTANAVAL",
                   "rpt_sih_internacao_analitico_valores",
                   "Relatório de Internações Faturadas com Procedimentos",
                   {"CD_INTERNACAO"},
                   {{"lblTitulo", [](const TfrmRel_Padrao& f) {
                       return "RELATÓRIO DE INTERNAÇÕES FATURADAS COM PROCEDIMENTOS [AIH/SUS] " +
                              rel_sih_internacoes::FiltroProcedimentos(f);
                     }}}}};
  r.mensagem_vazio = "Nenhuma lançamento encontrado para o mês/período informado!";
  r.primeiro_foco = "edMes";
  // The admissions counted once each, in the printed order.
  r.antes_imprimir = [](TfrmRel_Padrao& f, TRelatorioPadrao& rel) {
    data::TClientDataSet& d = f.cdsRel;
    // An admission has a row per procedure, so a change from the row before counts one: 10, 10, 12
    // gives 2. This needs the rows of an admission side by side, hence the sort by CD_INTERNACAO.
    // `primeira` makes the first row count even when its number is empty.
    int64_t internacoes = 0;
    std::string anterior;
    bool primeira = true;
    for (d.First(); !d.Eof(); d.Next()) {
      const std::string atual = d.FieldByName("CD_INTERNACAO").AsString();
      if (primeira || atual != anterior) ++internacoes;
      anterior = atual;
      primeira = false;
    }
    // The loop ends past the last row, so the cursor is put back for printing.
    d.First();
    if (report::Component* c = rel.Relatorio.FindComponent("lblInternacoes"))
      c->caption = "Internações: " + std::to_string(internacoes);
  };
  return r;
}

TDefinicaoRelatorio DefinicaoInternacoesAIH() {
  TDefinicaoRelatorio r{"TfrmRel_Hosp_Internacoes_AIH", "frmRel_Hosp_Internacoes_AIH", " .: Relatório de Internações x AIH"};
  r.filtros = {{TipoFiltro::Data, "edData1", "De"},
               {TipoFiltro::Data, "edData2", "Até"},
               {TipoFiltro::Combo, "cbData", "Data", {"Data Internação", "Data da Alta"}},
               {TipoFiltro::ListaCodigos, "edInternaDe", "Internação de"},
               {TipoFiltro::ListaCodigos, "edInternaAte", "Internação até"},
               Codigo("edConvenio", "Convênios", "CONVENIOS", "CD_CONVENIO", "NOME", "Convênio não encontrado!"),
               Codigo("edClinica", "Clinica", "CLINICA", "CD_CLINICA", "DE_CLINICA", "Clínica não encontrada!"),
               Codigo("edProf", "Profissional Responsável", "CADMEDICO", "CD_MEDICO", "NOME", "Profissional Responsável!"),
               Codigo("edMunicipio", "Município", "CADMUN", "CD_MUNICIPIO", "MUNICIPIO", "Município não encontado!"),
               Codigo("edCarater", "Caráter Internação", "CARATER_INTERNA", "CD_CARATER_INTERNA", "DE_CARATER_INTERNA",
                      "Caráter Internação não encontrada!"),
               {TipoFiltro::Caixa, "cbEmAberto", "Mostrar Internações em Aberto"},
               {TipoFiltro::Combo, "cbOrdImp", "Ordem de Impressão",
                {"Nº da Internação", "Paciente", "Data da Internação", "Clínica e Paciente", "Setor", "Quarto e Leito"}},
               {TipoFiltro::Combo, "cbModelo", "Modelo", {"Relação de Internações x AIH"}}};
  r.fontes = {{SqlInternacoesAIH(), "", "I.CD_UNIDADE"}};
  // Each date edit appears twice, tied to an item of cbData: 0 compares DT_INTERNA, 1 compares
  // DT_SAIDA. The cbEmAberto condition applies while the box is unticked; ticking it lets in
  // admissions without a discharge date. A period on DT_SAIDA still leaves those out, since a null
  // date meets no comparison.
  r.condicoes = {{"edData1", {"I.DT_INTERNA"}, Comparacao::DataInicio, "", {}, 10, false, {}, "cbData", "0"},
                 {"edData2", {"I.DT_INTERNA"}, Comparacao::DataFim, "", {}, 10, false, {}, "cbData", "0"},
                 {"edData1", {"I.DT_SAIDA"}, Comparacao::DataInicio, "", {}, 10, false, {}, "cbData", "1"},
                 {"edData2", {"I.DT_SAIDA"}, Comparacao::DataFim, "", {}, 10, false, {}, "cbData", "1"},
                 {"edInternaDe", {"I.CD_INTERNACAO"}, Comparacao::Minimo},
                 {"edInternaAte", {"I.CD_INTERNACAO"}, Comparacao::Maximo},
                 {"edConvenio", {"I.CD_CONVENIO"}, Comparacao::Igual},
                 {"edClinica", {"I.CD_CLINICA"}, Comparacao::Igual},
                 {"edProf", {"I.CD_MEDICO_RESPONSAVEL"}, Comparacao::Igual},
                 {"edMunicipio", {"P.CD_MUNICIPIO"}, Comparacao::Igual},
                 {"edCarater", {"I.CD_CARATER_INTERNA"}, Comparacao::Igual},
                 {"cbEmAberto", {"I.DT_SAIDA IS NOT NULL"}, Comparacao::Desmarcada}};
  // The six sort lists stand in the order of the cbOrdImp items, so a new item needs its list at
  // the same position. They start with CD_CONVENIO to keep an insurer's lines together; the chosen
  // order applies within the insurer.
  r.relatorios = {{"repRel", "R_INT1.json", "Imp", "R_INT1", "rpt_sih_internacoes_aih", "Relatório de Internações x AIH",
                   {"CD_CONVENIO;CD_INTERNACAO", "CD_CONVENIO;NOME", "CD_CONVENIO;DT_INTERNA;HR_INTERNA",
                    "CD_CONVENIO;CD_CLINICA;NOME", "CD_CONVENIO;CD_SETOR;CD_QUARTO;CD_LEITO",
                    "CD_CONVENIO;CD_QUARTO;CD_LEITO"},
                   {{"lblTitulo", [](const TfrmRel_Padrao&) { return std::string("RELATÓRIO DE INTERNAÇÕES x AIH"); }},
                    {"ppLbFiltro", FiltroAIH}}}};
  r.ordem = "cbOrdImp";
  r.mensagem_vazio = "Nenhuma Internação foi encontrada!";
  r.layout = VarianteLayout::SoDesenho;
  r.primeiro_foco = "edData1";
  r.monta_tela = [](TfrmRel_Padrao& f, web::Panel&) {
    for (const char* nome : {"edInternaDe", "edInternaAte"}) {
      // The button goes on the edit's own row, so the edit's direct parent has to be a web::Panel.
      // The handler keeps `nome` by value, a pointer to a literal that stays valid after the loop.
      auto* linha = dynamic_cast<web::Panel*>(f.Edit(nome)->Parent());
      linha->Add<web::Button>(std::string("btnBusca_") + nome, "...")->OnClick = [&f, nome] { BuscaInternacao(f, nome); };
    }
    // SUS is the insurer until the field is cleared.
    f.Edit("edConvenio")->SetText("1");
    f.Edit("edConvenio_Descricao")->SetText("SUS");
  };
  return r;
}

}  // namespace orv

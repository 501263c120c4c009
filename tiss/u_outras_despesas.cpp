/*
 * Turns an account's other-expense launches into the outrasDespesas block of a guide. One query
 * supplies the rows, opened either into a dataset the caller passes in or through the lot's
 * TLancamentosTiss into the shared reader. EscreveOutrasDespesas then walks the open dataset from
 * its first row, maps the launch type to a TISS code, gets the item code from CodigoItem and
 * writes the elements through TMensagemTiss. Missing data goes to the message's problem list and
 * does not stop the guide, so the caller learns of it from Problemas(). When there are rows, the
 * cursor is left at the end.
 */
#include "tiss/u_outras_despesas.h"

#include <pugixml.hpp>

#include "model/u_classe_contas_lanctos.h"
#include "platform/base/text.h"
#include "platform/data/dataset.h"
#include "platform/data/field_values.h"
#include "shell/u_dm_principal.h"
#include "shell/u_funcoes.h"
#include "tiss/u_lancamentos_tiss.h"
#include "tiss/u_mensagem_tiss.h"
#include "tiss/u_regras_guias.h"
#include "tiss/u_valores_tiss.h"

namespace orv {

using data::FieldText;

namespace {

// The value of the column an insurer names; empty when the row has no such column.
std::string ColunaConvenio(const data::TClientDataSet& despesas, const std::string& nome) {
  // An insurer that names no column yields an empty code, which sends CodigoItem on to the
  // version's chain.
  if (IsBlank(nome)) return "";
  return FieldText(despesas, Trim(nome));
}

// Takes the first value that is not blank from the insurer-named column, the version's chain and
// last CADPRO or CD_PROCED. With no insurer column, a blank CD_TISS and "123" in CD_CADEST_TISS,
// the result is "123" and the later columns are not read. An empty result means that no source had
// a code, and the caller lists it.
std::string CodigoItem(const TVersaoTiss& versao, TTipoPasso tipo_guia, const std::string& codigo_despesa,
                       const data::TClientDataSet& despesas, const data::TClientDataSet& conta) {
  const bool medicamento = codigo_despesa == "02", material = codigo_despesa == "03";
  // For kinds other than 02 and 03 this reads CD_TAB_MAT, but without effect, since the SIMPRO
  // argument below also requires a drug or a material.
  const std::string tabela = FieldText(conta, medicamento ? "CD_TAB_MED" : "CD_TAB_MAT");
  const TCodigoDespesaTiss cadeia =
      CadeiaCodigoDespesa(versao, tipo_guia, (medicamento || material) && tabela == "SIMPRO");
  std::string codigo;
  // Kinds other than 02 and 03 have no insurer-named column, so their code stays empty here and
  // the chain decides.
  if (cadeia.coluna_convenio) {
    if (medicamento) codigo = ColunaConvenio(despesas, FieldText(conta, "CAMPO_CD_CADEST_MED"));
    else if (material) codigo = ColunaConvenio(despesas, FieldText(conta, "CAMPO_CD_CADEST_MAT"));
  }
  for (const std::string& coluna : cadeia.colunas) {
    // Tested before each read, so a code found in the insurer's column is kept and the chain is
    // skipped.
    if (!IsBlank(codigo)) break;
    codigo = FieldText(despesas, coluna);
  }
  if (IsBlank(codigo)) {
    const std::string cadpro = FieldText(despesas, "CADPRO");
    codigo = IsBlank(cadpro) ? FieldText(despesas, "CD_PROCED") : CompletaTexto(SomenteNumeros(cadpro), "0", 10, true);
  }
  return Trim(codigo);
}

}  // namespace

TCodigoDespesaTiss CadeiaCodigoDespesa(const TVersaoTiss& versao, TTipoPasso tipo_guia, bool tabela_simpro) {
  const bool internacao = tipo_guia == TTipoPasso::Internacao;
  // An exact match: 3.02.01 is the one version without the insurer-named column and without the
  // CD_CADEST_TUSS and CD_CADEST_ABCFARMA fallbacks.
  if (versao.versao == "3.02.01") {
    // No insurer-named column: the insurer's price table decides.
    if (internacao && tabela_simpro) return {false, {"CD_CADEST_SIMPRO", "CD_TISS", "CD_CADEST_TISS"}};
    return {false, {"CD_TISS", "CD_CADEST_TISS"}};
  }
  // 3.05.00 brought CD_TUSS into the hospitalisation guide's chain.
  if (internacao && versao.versao >= "3.05.00")
    return {true, {"CD_TISS", "CD_TUSS", "CD_CADEST_TISS", "CD_CADEST_TUSS", "CD_CADEST_ABCFARMA"}};
  // Reached by SP/SADT guides in versions other than 3.02.01 and by hospitalisation guides before
  // 3.05.00.
  return {true, {"CD_TISS", "CD_CADEST_TISS", "CD_CADEST_TUSS", "CD_CADEST_ABCFARMA"}};
}

namespace {

// Both ways of opening an account use this text, so they give the same rows in the same order, and
// that order decides the sequencialItem numbers.
std::string SqlOutrasDespesas() { return TContas_lanctos::Classe().Get_SQL("FB", 5) + " ORDER BY CL.CD_ITEM"; }

}  // namespace

void LeOutrasDespesas(Tdm& dm, int cd_conta, data::TClientDataSet& destino) {
  dm.AbreConsulta(destino, SqlOutrasDespesas(), {data::TParam{"CD_CONTA", data::Variant(cd_conta)}});
}

// The result refers to dm's own dataset, not to a copy, so the rows last only until something else
// is opened in it.
data::TClientDataSet& AbreOutrasDespesas(Tdm& dm, int cd_conta, TLancamentosTiss& lancamentos) {
  lancamentos.Abre(dm, dm.cdsGet_Data, SqlOutrasDespesas(), cd_conta);
  return dm.cdsGet_Data;
}

TOutrasDespesas EscreveOutrasDespesas(TMensagemTiss& mensagem, pugi::xml_node guia, data::TClientDataSet& despesas,
                                      const data::TClientDataSet& conta, TTipoPasso tipo_guia,
                                      int procedimentos_escritos) {
  TOutrasDespesas escritas;
  despesas.First();
  // Without rows the guide is left untouched and both results are zero.
  if (despesas.Eof()) return escritas;
  const TVersaoTiss& versao = mensagem.Versao();
  // sequencialItem came with 3.04.00; 4.01.00 numbers on after the procedures.
  const bool sequencial = versao.versao >= "3.04.00";
  // The counter is raised before it is written: after 3 procedures the first expense is number 4
  // in 4.01.00, but 1 in 3.04.00.
  int item = versao.versao >= "4.01.00" ? procedimentos_escritos : 0;
  pugi::xml_node bloco = guia.append_child("ans:outrasDespesas");
  // The columns every row reads, found once.
  const data::TField& f_item = despesas.FieldByName("CD_ITEM");
  const data::TField& tipo = despesas.FieldByName("CD_TIPO_DESPESA");
  const data::TField& data_lanc = despesas.FieldByName("DATA");
  const data::TField& hora_inicial = despesas.FieldByName("HR_INI");
  const data::TField& hora_final = despesas.FieldByName("HR_FIM");
  // A column the query lacks comes back from FindField as null, which `texto` reads as empty text.
  const data::TField *tabela = despesas.FindField("CD_TISS_TABELA"), *cadpro = despesas.FindField("CADPRO");
  const data::TField &quantidade = despesas.FieldByName("QTD_REAL"), &acres_desc = despesas.FieldByName("VALOR_ACRES_DESC");
  const data::TField &unitario = despesas.FieldByName("VALOR_UNIT"), &f_total = despesas.FieldByName("VALOR_TOTAL");
  const data::TField *disc1 = despesas.FindField("DISC1"), *de_proced = despesas.FindField("DE_PROCED");
  auto texto = [](const data::TField* f) { return f && !f->IsNull() ? f->AsString() : std::string(); };
  auto numero = [](const data::TField& f) { return f.IsNull() ? std::nullopt : std::optional<Decimal>(f.AsDecimal()); };
  for (; !despesas.Eof(); despesas.Next()) {
    const std::string cd_item = texto(&f_item);
    const std::optional<std::string> codigo_despesa =
        CodigoDespesaTiss(tipo.IsNull() ? std::nullopt : std::optional<int>(tipo.AsInteger()));
    const std::string lancamento = "lançamento " + cd_item;
    if (!codigo_despesa) {
      mensagem.Lista(guia, "outrasDespesas/despesa/codigoDespesa",
                     "tipo de despesa do " + lancamento + " não informado ou fora da tabela TISS.");
      // Leaving before ++item keeps the numbering without gaps: if the second of three rows is
      // refused, the third becomes item 2. The refused row's value stays out of the total too.
      continue;
    }
    ++item;
    ++escritas.linhas;
    const std::optional<Decimal> total = numero(f_total);
    // The sum takes the stored value, before ValorTiss formats it; a null counts as zero.
    escritas.total += total.value_or(Decimal());
    pugi::xml_node despesa = bloco.append_child("ans:despesa");
    if (sequencial) mensagem.Escreve(despesa, "sequencialItem", std::to_string(item));
    mensagem.Escreve(despesa, "codigoDespesa", *codigo_despesa);
    // A missing date is listed and its element left out, while the rest of the row is still
    // written.
    if (data_lanc.IsNull())
      mensagem.Lista(despesa, "servicosExecutados/dataExecucao", "data do " + lancamento + " não informada.");
    else
      mensagem.Escreve(despesa, "servicosExecutados/dataExecucao", DataTiss(data_lanc.AsDate()));
    // Missing times are simply left out and are not a problem to list.
    if (!hora_inicial.IsNull())
      mensagem.Escreve(despesa, "servicosExecutados/horaInicial", HoraTiss(hora_inicial.AsTime()));
    if (!hora_final.IsNull()) mensagem.Escreve(despesa, "servicosExecutados/horaFinal", HoraTiss(hora_final.AsTime()));
    // The servicosExecutados writes follow one another without a break. Escreve reuses a group
    // only while it is the last child, so another element of despesa written between them would
    // split it in two.
    mensagem.Escreve(despesa, "servicosExecutados/codigoTabela", CodigoTabelaTiss(texto(tabela)));
    const std::string codigo = CodigoItem(versao, tipo_guia, *codigo_despesa, despesas, conta);
    if (codigo.empty())
      mensagem.Lista(despesa, "servicosExecutados/codigoProcedimento",
                     "código do item do " + lancamento + " não informado.");
    else
      mensagem.Escreve(despesa, "servicosExecutados/codigoProcedimento", codigo);
    mensagem.Escreve(despesa, "servicosExecutados/quantidadeExecutada",
                     QuantidadeDespesaTiss(numero(quantidade)));
    mensagem.Escreve(despesa, "servicosExecutados/unidadeMedida", "001");
    mensagem.Escreve(despesa, "servicosExecutados/reducaoAcrescimo",
                     FatorTiss(numero(acres_desc)));
    mensagem.Escreve(despesa, "servicosExecutados/valorUnitario", ValorTiss(numero(unitario)));
    mensagem.Escreve(despesa, "servicosExecutados/valorTotal", ValorTiss(total));
    // The same CADPRO test as in CodigoItem picks the description: DISC1 for a row with CADPRO,
    // DE_PROCED for one without.
    const std::string descricao = DescricaoTiss(texto(IsBlank(texto(cadpro)) ? de_proced : disc1));
    if (descricao.empty())
      mensagem.Lista(despesa, "servicosExecutados/descricaoProcedimento",
                     "descrição do " + lancamento + " não informada.");
    else
      mensagem.Escreve(despesa, "servicosExecutados/descricaoProcedimento", descricao);
  }
  // If every row was refused, the block is still empty and is taken out again, so the guide
  // carries no outrasDespesas without a despesa.
  if (escritas.linhas == 0) guia.remove_child(bloco);
  return escritas;
}

}  // namespace orv

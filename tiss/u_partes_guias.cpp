/*
 * Writes the pieces that several guide kinds have in common into a pugixml node through
 * TMensagemTiss. Values come from the account row by column name or, for procedure lines, through
 * the field pointers of a TColunasProcedimento, which follow the query's cursor. The rule
 * functions normalise them; a required value that ends up blank or invalid goes to Lista and its
 * element is left out. Writing appends, so the order of statements in a function is the order of
 * elements in the guide, and callers must keep the schema's order between calls as well.
 */
#include "tiss/u_partes_guias.h"

#include <pugixml.hpp>

#include "platform/base/text.h"
#include "platform/data/dataset.h"
#include "platform/data/field_values.h"
#include "shell/u_funcoes.h"
#include "tiss/u_codigos_tiss.h"
#include "tiss/u_mensagem_tiss.h"
#include "tiss/u_regras_guias.h"
#include "tiss/u_tabelas_guias.h"
#include "tiss/u_valores_tiss.h"

namespace orv {

using data::FieldText;

std::optional<Decimal> NumeroGuia(const data::TClientDataSet& d, std::string_view nome) {
  const data::TField* f = d.FindField(nome);
  // An absent column and a null value give the same nullopt, so a caller cannot tell them apart.
  if (!f || f->IsNull()) return std::nullopt;
  return f->AsDecimal();
}

std::optional<Date> DataGuia(const data::TClientDataSet& d, std::string_view nome) {
  const data::TField* f = d.FindField(nome);
  if (!f || f->IsNull()) return std::nullopt;
  return f->AsDate();
}

// Callers pass the text already normalised, so the blank test applies to what would really be
// written: a card number that loses all its characters in CarteiraTiss is listed as missing.
void EscreveOuLista(TMensagemTiss& m, pugi::xml_node pai, std::string_view caminho, const std::string& valor,
                    const std::string& motivo) {
  if (IsBlank(valor)) m.Lista(pai, caminho, motivo);
  else m.Escreve(pai, caminho, valor);
}

void EscreveBeneficiario(TMensagemTiss& m, pugi::xml_node guia, const data::TClientDataSet& conta,
                         const TFormaGuiaTiss& forma) {
  // With carteira_aparada the card keeps its characters and is only trimmed; otherwise it is
  // reduced to digits, so "12.34-5" becomes "12345".
  const std::string carteira = CarteiraTiss(FieldText(conta, "CONV_CARTEIRA"), !forma.carteira_aparada);
  EscreveOuLista(m, guia, "dadosBeneficiario/numeroCarteira", carteira, kSemCarteiraTiss);
  m.Escreve(guia, "dadosBeneficiario/atendimentoRN", "N");
  if (forma.tipo_ident) m.Escreve(guia, "dadosBeneficiario/tipoIdent", "03");
  if (forma.nomes) {
    EscreveOuLista(m, guia, "dadosBeneficiario/nomeBeneficiario", NomeCortadoTiss(FieldText(conta, "NOME")),
                   "nome do beneficiário não informado.");
    // The CNS is optional: when NCARTAO has no digits the element is left out and nothing is
    // listed.
    if (const auto cns = CnsTiss(FieldText(conta, "NCARTAO"))) m.Escreve(guia, "dadosBeneficiario/numeroCNS", *cns);
  }
}

// `caminho` names only the group, because the leaf depends on which identification the unit has:
// "a/b" becomes "a/b/codigoPrestadorNaOperadora" or "a/b/cnpjContratado".
void EscreveContratado(TMensagemTiss& m, pugi::xml_node guia, const std::string& caminho,
                       std::string_view cd_convenio_tiss, std::string_view cd_hosp_convenio, std::string_view cgc) {
  if (const auto id = IdentificaContratado(cd_convenio_tiss, cd_hosp_convenio, cgc)) m.Escreve(guia, caminho + "/" + id->elemento, id->valor);
  else m.Lista(guia, caminho + "/cnpjContratado", "unidade sem código na operadora nem CNPJ válido.");
}

// Holds pointers into `d`, not values: when the caller moves the cursor, the same pointers give
// the next line. `d` must therefore outlive this object.
TColunasProcedimento::TColunasProcedimento(const data::TClientDataSet& d)
    : item(d.FindField("CD_ITEM")),
      data(d.FindField("DATA")),
      hora_inicial(d.FindField("HR_INI")),
      hora_final(d.FindField("HR_FIM")),
      tabela(d.FindField("CD_TISS_TABELA")),
      procedimento(d.FindField("CD_PROCED")),
      descricao(d.FindField("DE_PROCED")),
      quantidade(d.FindField("QTD_REAL")),
      via(d.FindField("CD_VIA")),
      tecnica(d.FindField("CD_TECNICA")),
      acres_desc(d.FindField("VALOR_ACRES_DESC")),
      unitario(d.FindField("VALOR_UNIT")),
      total(d.FindField("VALOR_TOTAL")),
      grau(d.FindField("CD_GRAU_PARTICIPACAO")),
      prof_convenio(d.FindField("CD_PROF_CONVENIO")),
      cpf(d.FindField("MEDICO_CPF")),
      medico(d.FindField("MEDICO")),
      conselho(d.FindField("TIPCODIGO")),
      numero_cr(d.FindField("NUMEROCR")),
      uf(d.FindField("UFCR")),
      cbo(d.FindField("CD_CBO")) {}

std::string TextoColuna(const data::TField* f) { return f && !f->IsNull() ? f->AsString() : std::string(); }

std::optional<Decimal> NumeroColuna(const data::TField* f) {
  // Null stays distinct from zero here; the rule that formats the number decides what a missing
  // one becomes.
  if (!f || f->IsNull()) return std::nullopt;
  return f->AsDecimal();
}

void EscreveProcedimento(TMensagemTiss& m, pugi::xml_node p, const TColunasProcedimento& l, int sequencial,
                         bool hora_zero) {
  // Names the line by its CD_ITEM in the problem texts, so the user can find the launch.
  const std::string lancamento = "lançamento " + TextoColuna(l.item);
  if (sequencial > 0) m.Escreve(p, "sequencialItem", std::to_string(sequencial));
  if (l.data && !l.data->IsNull()) m.Escreve(p, "dataExecucao", DataTiss(l.data->AsDate()));
  else m.Lista(p, "dataExecucao", "data do " + lancamento + " não informada.");
  // Each time is judged on its own: with only HR_INI filled and hora_zero set, horaInicial holds
  // the real time and horaFinal is "00:00:00".
  for (const auto& [hora, elemento] : {std::pair{l.hora_inicial, "horaInicial"}, std::pair{l.hora_final, "horaFinal"}}) {
    if (hora && !hora->IsNull()) m.Escreve(p, elemento, HoraTiss(hora->AsTime()));
    else if (hora_zero) m.Escreve(p, elemento, "00:00:00");
  }
  // The three procedimento paths stay together so that Escreve puts them in one group; an element
  // between them would open a second procedimento.
  m.Escreve(p, "procedimento/codigoTabela", CodigoTabelaTiss(TextoColuna(l.tabela)));
  EscreveOuLista(m, p, "procedimento/codigoProcedimento", Trim(TextoColuna(l.procedimento)),
                 "código do procedimento do " + lancamento + " não informado.");
  EscreveOuLista(m, p, "procedimento/descricaoProcedimento", DescricaoTiss(TextoColuna(l.descricao)),
                 "descrição do " + lancamento + " não informada.");
  m.Escreve(p, "quantidadeExecutada", QuantidadeProcedimentoTiss(NumeroColuna(l.quantidade)));
  // Each entry carries its own conversion function, so both must keep the same signature for the
  // list to compile.
  for (const auto& [coluna, elemento, codigo] :
       {std::tuple{l.via, "viaAcesso", &ViaAcessoTiss}, std::tuple{l.tecnica, "tecnicaUtilizada", &TecnicaTiss}}) {
    const std::string valor = TextoColuna(coluna);
    // A blank access route or technique is allowed and skipped; only a filled value that its table
    // does not know is listed.
    if (IsBlank(valor)) continue;
    if (const auto c = codigo(valor)) m.Escreve(p, elemento, *c);
    else m.Lista(p, elemento, std::string(elemento) + " \"" + Trim(valor) + "\" do " + lancamento + " fora da tabela TISS.");
  }
  m.Escreve(p, "reducaoAcrescimo", FatorTiss(NumeroColuna(l.acres_desc)));
  m.Escreve(p, "valorUnitario", ValorTiss(NumeroColuna(l.unitario)));
  m.Escreve(p, "valorTotal", ValorTiss(NumeroColuna(l.total)));
}

void EscreveMembroEquipe(TMensagemTiss& m, pugi::xml_node membro, const TColunasProcedimento& l,
                         const std::string& grau, const TUnidadeGuia& unidade) {
  const TVersaoTiss& versao = m.Versao();
  const std::string lancamento = "lançamento " + TextoColuna(l.item);
  m.Escreve(membro, "grauPart", grau);
  // With neither identification there is no leaf to name, so the problem is listed on
  // codProfissional itself.
  if (const auto id = IdentificaProfissional(TextoColuna(l.prof_convenio), TextoColuna(l.cpf)))
    m.Escreve(membro, "codProfissional/" + id->elemento, id->valor);
  else
    m.Lista(membro, "codProfissional", "profissional do " + lancamento + " sem código na operadora nem CPF válido.");
  EscreveOuLista(m, membro, "nomeProf", NomeCortadoTiss(TextoColuna(l.medico)),
                 "nome do profissional do " + lancamento + " não informado.");
  m.Escreve(membro, "conselho", RetornaConselho(TextoColuna(l.conselho), versao));
  EscreveOuLista(m, membro, "numeroConselhoProfissional", Trim(TextoColuna(l.numero_cr)),
                 "número do conselho do profissional do " + lancamento + " não informado.");
  // A blank UFCR falls back to the unit's state, so a problem is listed only when the value chosen
  // gives no state.
  if (const auto uf = UFConselhoTiss(TextoColuna(l.uf), unidade.uf, unidade.municipio)) m.Escreve(membro, "UF", *uf);
  else m.Lista(membro, "UF", "UF do conselho do profissional do " + lancamento + " inválida.");
  // Needs no problem branch, because CboTiss gives a code for blank and unknown values too.
  m.Escreve(membro, "CBOS", CboTiss(TextoColuna(l.cbo), versao));
}

// Adds the groups as they are held, so each must be rounded beforehand, as CentavosTiss does.
// Groups of 10.005 and 20.005 rounded to 10.01 and 20.01 add up to 30.02, while the raw sum would
// show 30.01 and disagree with the lines above it.
Decimal TTotaisGuia::Geral() const {
  return procedimentos + diarias + taxas_alugueis + materiais + medicamentos + opme + gases;
}

// The list fixes the order of the elements, and a group whose total is zero is written as well.
void EscreveTotais(TMensagemTiss& m, pugi::xml_node guia, const TTotaisGuia& t) {
  for (const auto& [elemento, valor] :
       {std::pair{"valorProcedimentos", &t.procedimentos}, std::pair{"valorDiarias", &t.diarias},
        std::pair{"valorTaxasAlugueis", &t.taxas_alugueis}, std::pair{"valorMateriais", &t.materiais},
        std::pair{"valorMedicamentos", &t.medicamentos}, std::pair{"valorOPME", &t.opme},
        std::pair{"valorGasesMedicinais", &t.gases}})
    m.Escreve(guia, std::string("valorTotal/") + elemento, ValorTiss(*valor));
  m.Escreve(guia, "valorTotal/valorTotalGeral", ValorTiss(t.Geral()));
}

}  // namespace orv

/*
 * Writes one fees guide for each procedure launch that the fees query returns for the list's
 * current account. What belongs to the account or the unit is read once before the loop; inside
 * it, each launch opens its own guide, which takes the shared header, beneficiary and contractor
 * data and then a single procedure with its professional. Missing or invalid data is listed
 * against the guide without stopping the loop, so the problems of several launches come out
 * together. The settings row of the version decides which elements are written and where the
 * operator's guide number comes from.
 */
#include "tiss/u_guia_honorarios.h"

#include <pugixml.hpp>

#include "model/u_classe_contas_lanctos.h"
#include "platform/base/charset.h"
#include "platform/base/text.h"
#include "platform/data/dataset.h"
#include "platform/data/field_values.h"
#include "shell/u_dm_principal.h"
#include "shell/u_funcoes.h"
#include "tiss/u_codigos_tiss.h"
#include "tiss/u_mensagem_tiss.h"
#include "tiss/u_partes_guias.h"
#include "tiss/u_regras_guias.h"
#include "tiss/u_valores_tiss.h"

namespace orv {
namespace {

// The account's fee launches of procedures (an other expense of the professional goes with the
// account's other expenses).
const std::string kSoDaConta = " AND (CL.CD_CONTA = :CD_CONTA) AND (SUBSTRING(CAST(CL.CD_ITEM AS VARCHAR(5)) FROM 1 FOR 1) = '1')";

}  // namespace

// The static table is never changed after its first use, so the pointers ConfigHonorariosTiss
// returns into it stay valid.
const std::vector<TConfigHonorariosTiss>& ConfigsHonorariosTiss() {
  static const std::vector<TConfigHonorariosTiss> kConfigs = {
      // versao    guia=conta aparada nomes sequencial
      {"3.03.03", false, false, true, false},
      {"3.04.00", false, false, true, true},
      {"3.04.01", true, false, true, true},
      {"3.05.00", true, false, true, true},
      {"4.01.00", false, true, false, true},
  };
  return kConfigs;
}

// Only an exact version text matches: 3.03.02, for example, has a consultation row but none here,
// and gives nullptr.
const TConfigHonorariosTiss* ConfigHonorariosTiss(const TVersaoTiss& versao) {
  for (const TConfigHonorariosTiss& c : ConfigsHonorariosTiss())
    if (c.versao == versao.versao) return &c;
  return nullptr;
}

// An account without fee launches never enters the loop and so gets no guide and no problem. The
// cursor of ctx.honorarios is left at the end.
void GuiaHonorariosTiss(const TVersaoTiss& versao, TContextoTiss& ctx, TMensagemTiss& m, TGuiasConta&) {
  const TConfigHonorariosTiss* cfg = ConfigHonorariosTiss(versao);
  if (!cfg) return;
  const data::TClientDataSet& conta = *ctx.contas;
  const data::TClientDataSet& unidade = ctx.dm->cdsUA;
  data::TClientDataSet& lancs = *ctx.honorarios;
  const int cd_conta = conta.FieldByName("CD_CONTA").AsInteger();
  // The filter is glued onto text 8, so that text must end where an AND can follow, and the ORDER
  // BY must come last. Only items whose number begins with 1 pass: 10203 is kept, 20101 is not.
  // The order also fixes the numbering of the guides' items.
  ctx.lancamentos.Abre(*ctx.dm, lancs, TContas_lanctos::Classe().Get_SQL(kSGBD, 8) + kSoDaConta + " ORDER BY CL.CD_ITEM",
                       cd_conta);

  const std::string numero = std::to_string(cd_conta);
  // For account 812, versions 3.04.01 and 3.05.00 write "812"; the others write the trimmed
  // request number, which may be empty and is then left out.
  const std::string guia_operadora =
      cfg->guia_operadora_da_conta ? numero : Trim(data::FieldText(conta, "CD_GUIA_SOLICITACAO"));
  // Outside 4.01.00 the card keeps its stored spaces, which is why the test further down is
  // IsBlank and not empty().
  const std::string carteira = cfg->carteira_aparada ? Trim(data::FieldText(conta, "CONV_CARTEIRA"))
                                                     : data::FieldText(conta, "CONV_CARTEIRA");
  const std::string nome = NomeCortadoTiss(data::FieldText(conta, "NOME"));
  const std::optional<TIdentificacaoProfissional> unidade_id =
      IdentificaContratado(data::FieldText(conta, "CD_CONVENIO_TISS"), data::FieldText(conta, "CD_HOSP_CONVENIO"),
                           data::FieldText(unidade, "CGC"));
  const std::string razao = NomeCortadoTiss(data::FieldText(unidade, "RAZAOSOCIAL"));
  const std::optional<std::string> cnes = CnesTiss(data::FieldText(unidade, "CNES"));
  const std::optional<Date> inicio = DataGuia(conta, "DT_INTERNA"), fim = DataGuia(conta, "DT_SAIDA");
  // Read once, so that the guides of one account carry the same issue date even if midnight passes
  // during the loop.
  const Date emissao = ctx.dm->Relogio().date;

  int sequencial = 0;
  for (lancs.First(); !lancs.Eof(); lancs.Next()) {
    // Counts across the account's guides and does not restart in each: the third launch writes
    // sequencialItem "3" although it is the only procedure of its guide.
    ++sequencial;
    const std::string item = data::FieldText(lancs, "CD_ITEM");
    const std::string lancamento = "lançamento " + item;
    // Each fees guide is named by its launch; the summary it belongs to by the account.
    const std::string guia = numero + "-" + Trim(item);
    // Account 812 with item 10203 gives the guide "812-10203", which keeps the number distinct
    // among the launches of one account.
    pugi::xml_node g = m.NovaGuia(cd_conta, guia);
    m.Escreve(g, "cabecalhoGuia/registroANS", Trim(data::FieldText(conta, "REGISTRO_ANS")));
    m.Escreve(g, "cabecalhoGuia/numeroGuiaPrestador", guia);
    m.Escreve(g, "guiaSolicInternacao", numero);
    // The password is written only when the account also has an authorisation date; the date
    // itself does not go into this guide.
    if (const std::string senha = Trim(data::FieldText(conta, "SENHA_AUTORIZACAO"));
        !senha.empty() && DataGuia(conta, "DT_AUTORIZACAO"))
      m.Escreve(g, "senha", senha);
    if (!guia_operadora.empty()) m.Escreve(g, "numeroGuiaOperadora", guia_operadora);
    if (IsBlank(carteira)) m.Lista(g, "beneficiario/numeroCarteira", kSemCarteiraTiss);
    else m.Escreve(g, "beneficiario/numeroCarteira", carteira);
    if (cfg->nomes) {
      if (nome.empty()) m.Lista(g, "beneficiario/nomeBeneficiario", "nome do beneficiário não informado.");
      else m.Escreve(g, "beneficiario/nomeBeneficiario", nome);
    }
    m.Escreve(g, "beneficiario/atendimentoRN", "N");

    // Chooses the element by the kind of identification: the operator's code goes to `codigo`,
    // another kind to `cnpj_elemento`. It captures `g` by reference, so it has to be created anew
    // for each guide.
    auto contratado = [&](const char* codigo, const char* cnpj_elemento) {
      if (!unidade_id) m.Lista(g, cnpj_elemento, "CNPJ da unidade não informado.");
      else if (unidade_id->elemento == "codigoPrestadorNaOperadora") m.Escreve(g, codigo, unidade_id->valor);
      else m.Escreve(g, cnpj_elemento, unidade_id->valor);
    };
    contratado("localContratado/codigoContratado/codigoNaOperadora",
               "localContratado/codigoContratado/cnpjLocalExecutante");
    if (razao.empty()) m.Lista(g, "localContratado/nomeContratado", "razão social da unidade não informada.");
    else m.Escreve(g, "localContratado/nomeContratado", razao);
    if (cnes) m.Escreve(g, "localContratado/cnes", *cnes);
    else m.Lista(g, "localContratado/cnes", "CNES da unidade não informado.");
    // Both kinds share one element here, so the same path is passed twice.
    contratado("dadosContratadoExecutante/codigonaOperadora", "dadosContratadoExecutante/codigonaOperadora");
    // An empty company name was already listed under localContratado, so here it is only skipped;
    // the CNES below is treated the same way.
    if (cfg->nomes && !razao.empty()) m.Escreve(g, "dadosContratadoExecutante/nomeContratadoExecutante", razao);
    if (cnes) m.Escreve(g, "dadosContratadoExecutante/cnesContratadoExecutante", *cnes);

    // An account without an admission is billed for the day of the launch.
    const std::optional<Date> dia = DataGuia(lancs, "DATA");
    // Admission on the 3rd, no discharge and a launch on the 5th give 3rd to 5th; with a discharge
    // on the 8th, 3rd to 8th. Without an admission a discharge date is ignored.
    const std::optional<Date> de = inicio ? inicio : dia, ate = inicio ? (fim ? fim : dia) : dia;
    // The period can only be incomplete when the launch has no date, and that is listed under
    // dataExecucao below, so nothing is listed here.
    if (de && ate) {
      m.Escreve(g, "dadosInternacao/dataInicioFaturamento", DataTiss(*de));
      m.Escreve(g, "dadosInternacao/dataFimFaturamento", DataTiss(*ate));
    }

    // Paths written on `p` are relative to this procedure, while those on `g` start at the guide.
    // Each guide holds just one such node.
    pugi::xml_node p = g.append_child("ans:procedimentosRealizados").append_child("ans:procedimentoRealizado");
    if (cfg->sequencial) m.Escreve(p, "sequencialItem", std::to_string(sequencial));
    if (dia) m.Escreve(p, "dataExecucao", DataTiss(*dia));
    else m.Lista(p, "dataExecucao", "data do " + lancamento + " não informada.");
    for (const auto& [coluna, elemento] : {std::pair{"HR_INI", "horaInicial"}, std::pair{"HR_FIM", "horaFinal"}}) {
      // The times are optional: a column the query lacks and a null value are both passed over.
      const data::TField* hora = lancs.FindField(coluna);
      if (hora && !hora->IsNull()) m.Escreve(p, elemento, HoraTiss(hora->AsTime()));
    }
    m.Escreve(p, "procedimento/codigoTabela", CodigoTabelaTiss(data::FieldText(lancs, "CD_TISS_TABELA")));
    if (const std::string proced = Trim(data::FieldText(lancs, "CD_PROCED")); proced.empty())
      m.Lista(p, "procedimento/codigoProcedimento", "código do procedimento do " + lancamento + " não informado.");
    else
      m.Escreve(p, "procedimento/codigoProcedimento", proced);
    if (const std::string descricao = DescricaoTiss(data::FieldText(lancs, "DE_PROCED")); descricao.empty())
      m.Lista(p, "procedimento/descricaoProcedimento", "descrição do " + lancamento + " não informada.");
    else
      m.Escreve(p, "procedimento/descricaoProcedimento", descricao);
    // The quantity goes out whole, with halves rounded to the even neighbour: 1.5 and 2.5 both
    // become 2. A null quantity takes the default Decimal.
    m.Escreve(p, "quantidadeExecutada",
              NumeroGuia(lancs, "QTD_REAL").value_or(Decimal()).Rescale(0, Rounding::HalfEven).ToString());
    // Each entry pairs a column with its element and its conversion function; the list needs one
    // tuple type, so both functions must keep the same signature.
    for (const auto& [coluna, elemento, codigo] :
         {std::tuple{"CD_VIA", "viaAcesso", &ViaAcessoTiss}, std::tuple{"CD_TECNICA", "tecnicaUtilizada", &TecnicaTiss}}) {
      const std::string valor = data::FieldText(lancs, coluna);
      if (IsBlank(valor)) continue;
      // A blank value was skipped above, but a filled one that the conversion does not know is a
      // problem of the account.
      if (const auto c = codigo(valor)) m.Escreve(p, elemento, *c);
      else m.Lista(p, elemento, std::string(elemento) + " \"" + Trim(valor) + "\" do " + lancamento + " fora da tabela TISS.");
    }
    m.Escreve(p, "reducaoAcrescimo", FatorTiss(NumeroGuia(lancs, "VALOR_ACRES_DESC")));
    m.Escreve(p, "valorUnitario", ValorTiss(NumeroGuia(lancs, "VALOR_UNIT")));
    const std::string total = ValorTiss(NumeroGuia(lancs, "VALOR_TOTAL"));
    m.Escreve(p, "valorTotal", total);

    const std::string grau = Trim(data::FieldText(lancs, "CD_GRAU_PARTICIPACAO"));
    m.Escreve(p, "profissionais/grauParticipacao", CompletaTexto(grau.empty() ? "00" : grau, "0", 2, true));
    // The operator's code or the CPF will do; id->elemento names the element that fits the one
    // found.
    if (const auto id = IdentificaProfissional(data::FieldText(lancs, "CD_PROF_CONVENIO"),
                                               data::FieldText(lancs, "MEDICO_CPF")))
      m.Escreve(p, "profissionais/codProfissional/" + id->elemento, id->valor);
    else
      m.Lista(p, "profissionais/codProfissional",
              "profissional do " + lancamento + " sem código na operadora nem CPF válido.");
    if (const std::string medico = NomeCortadoTiss(data::FieldText(lancs, "MEDICO")); medico.empty())
      m.Lista(p, "profissionais/nomeProfissional", "nome do profissional do " + lancamento + " não informado.");
    else
      m.Escreve(p, "profissionais/nomeProfissional", medico);
    m.Escreve(p, "profissionais/conselhoProfissional",
              RetornaConselho(data::FieldText(lancs, "TIPCODIGO"), versao));
    if (const std::string cr = Trim(data::FieldText(lancs, "NUMEROCR")); cr.empty())
      m.Lista(p, "profissionais/numeroConselhoProfissional",
              "número do conselho do profissional do " + lancamento + " não informado.");
    else
      m.Escreve(p, "profissionais/numeroConselhoProfissional", cr);
    if (const auto uf = RetornaUF(data::FieldText(lancs, "UFCR"), ctx.municipio_unidade))
      m.Escreve(p, "profissionais/UF", *uf);
    else
      m.Lista(p, "profissionais/UF", "UF do conselho do profissional do " + lancamento + " inválida.");
    m.Escreve(p, "profissionais/CBO", CboTiss(data::FieldText(lancs, "CD_CBO"), versao));

    m.Escreve(g, "observacao", "X");
    // The guide has a single procedure, so its grand total is the text already written as
    // valorTotal.
    m.Escreve(g, "valorTotalHonorarios", total);
    m.Escreve(g, "dataEmissaoGuia", DataTiss(emissao));
  }
}

}  // namespace orv

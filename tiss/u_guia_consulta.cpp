/*
 * Builds the consultation guide of the account on which the list stands and appends it to the
 * message. The settings row of the version is found first and decides the optional elements; the
 * account's launches are then opened into ctx.procr, and the first of them supplies the procedure.
 * A required value that is absent goes to m.Lista under its element's path and the work carries
 * on, so one pass gathers several problems of the same account. The writes follow the order of the
 * guide's elements, so a new element has to be added at its own place in the sequence.
 */
#include "tiss/u_guia_consulta.h"

#include <pugixml.hpp>

#include "model/u_classe_contas_lanctos.h"
#include "platform/base/text.h"
#include "platform/data/dataset.h"
#include "platform/data/field_values.h"
#include "shell/u_dm_principal.h"
#include "shell/u_funcoes.h"
#include "tiss/u_codigos_tiss.h"
#include "tiss/u_mensagem_tiss.h"
#include "tiss/u_regras_guias.h"
#include "tiss/u_valores_tiss.h"

namespace orv {
namespace {

// The column trimmed, or `padrao` when blank.
std::string OuPadrao(const data::TClientDataSet& d, std::string_view nome, const char* padrao) {
  // A column holding only spaces counts as blank: "  " gives `padrao`, while " 1 " gives "1".
  const std::string v = Trim(data::FieldText(d, nome));
  return v.empty() ? padrao : v;
}

}  // namespace

// Built on the first call and kept for the life of the program, which is what lets
// ConfigConsultaTiss hand out pointers into it.
const std::vector<TConfigConsultaTiss>& ConfigsConsultaTiss() {
  static const std::vector<TConfigConsultaTiss> kConfigs = {
      // versao    digitos nome+cns tipoIdent contratado regime observacao
      {"3.03.02", true, true, false, true, false, "EM BRANCO"},
      {"3.03.03", true, true, false, true, false, ""},
      {"3.04.00", true, true, false, true, false, ""},
      {"3.04.01", true, true, false, true, false, ""},
      {"3.05.00", true, true, false, true, false, "EM BRANCO"},
      {"4.01.00", false, false, true, false, true, ""},
  };
  return kConfigs;
}

// The version text must match a row exactly; there is no fallback to a neighbouring version.
const TConfigConsultaTiss* ConfigConsultaTiss(const TVersaoTiss& versao) {
  for (const TConfigConsultaTiss& c : ConfigsConsultaTiss())
    if (c.versao == versao.versao) return &c;
  return nullptr;
}

// The list must already stand on the account; only the cursor of ctx.procr is moved here. The last
// parameter is unnamed because this guide adds nothing to the account's file-name total.
void GuiaConsultaTiss(const TVersaoTiss& versao, TContextoTiss& ctx, TMensagemTiss& m, TGuiasConta&) {
  const TConfigConsultaTiss* cfg = ConfigConsultaTiss(versao);
  if (!cfg) return;
  const data::TClientDataSet& conta = *ctx.contas;
  const data::TClientDataSet& unidade = ctx.dm->cdsUA;
  data::TClientDataSet& itens = *ctx.procr;
  const int cd_conta = conta.FieldByName("CD_CONTA").AsInteger();
  // The ORDER BY decides which launch is "the first", and so which procedure is billed.
  ctx.lancamentos.Abre(*ctx.dm, itens, TContas_lanctos::Classe().Get_SQL(kSGBD, 41) + " ORDER BY CL.CD_ITEM", cd_conta);
  itens.First();
  // An account without launches gets neither a guide nor a problem. This return has to come before
  // NovaGuia, or an empty guide would already be in the message.
  if (itens.Eof()) return;

  const std::string numero = std::to_string(cd_conta);
  pugi::xml_node g = m.NovaGuia(cd_conta, numero);
  // The surplus is reported, yet the guide is still filled from the first launch, so the account's
  // other problems are found in the same pass.
  if (const int lancados = itens.RecordCount(); lancados > 1)
    m.Lista(g, "dadosAtendimento/procedimento",
            "a conta tem " + std::to_string(lancados) + " procedimentos lançados; a guia de consulta leva um só. " +
                kFichasComoSadt);
  m.Escreve(g, "cabecalhoConsulta/registroANS", Trim(data::FieldText(conta, "REGISTRO_ANS")));
  m.Escreve(g, "cabecalhoConsulta/numeroGuiaPrestador", numero);
  // Optional: a blank number leaves the element out and is no problem.
  if (const std::string guia_operadora = Trim(data::FieldText(conta, "CD_GUIA_SOLICITACAO")); !guia_operadora.empty())
    m.Escreve(g, "numeroGuiaOperadora", guia_operadora);

  const std::string carteira = CarteiraTiss(data::FieldText(conta, "CONV_CARTEIRA"), cfg->carteira_digitos);
  if (carteira.empty()) m.Lista(g, "dadosBeneficiario/numeroCarteira", kSemCarteiraTiss);
  else m.Escreve(g, "dadosBeneficiario/numeroCarteira", carteira);
  m.Escreve(g, "dadosBeneficiario/atendimentoRN", "N");
  if (cfg->tipo_ident) m.Escreve(g, "dadosBeneficiario/tipoIdent", "03");
  if (cfg->nome_e_cns) {
    const std::string nome = NomeCortadoTiss(data::FieldText(conta, "NOME"));
    if (nome.empty()) m.Lista(g, "dadosBeneficiario/nomeBeneficiario", "nome do beneficiário não informado.");
    else m.Escreve(g, "dadosBeneficiario/nomeBeneficiario", nome);
    // Unlike the name, a CNS that CnsTiss does not accept is left out without listing a problem.
    if (const auto cns = CnsTiss(data::FieldText(conta, "NCARTAO"))) m.Escreve(g, "dadosBeneficiario/numeroCNS", *cns);
  }

  // The identification brings the element's name as well as its value, so the path is completed
  // with id->elemento. Without one, the problem is listed under the CNPJ element.
  if (const auto id = IdentificaContratado(data::FieldText(conta, "CD_CONVENIO_TISS"),
                                           data::FieldText(conta, "CD_HOSP_CONVENIO"),
                                           data::FieldText(unidade, "CGC")))
    m.Escreve(g, "contratadoExecutante/" + id->elemento, id->valor);
  else
    m.Lista(g, "contratadoExecutante/cnpjContratado", "CNPJ da unidade não informado.");
  if (cfg->nome_contratado) {
    const std::string razao = NomeCortadoTiss(data::FieldText(unidade, "RAZAOSOCIAL"));
    if (razao.empty()) m.Lista(g, "contratadoExecutante/nomeContratado", "razão social da unidade não informada.");
    else m.Escreve(g, "contratadoExecutante/nomeContratado", razao);
  }
  if (const auto cnes = CnesTiss(data::FieldText(unidade, "CNES")))
    m.Escreve(g, "contratadoExecutante/CNES", *cnes);
  else m.Lista(g, "contratadoExecutante/CNES", "CNES da unidade não informado.");

  // The doctor's name may be absent without a problem; the council number and the UF below may
  // not.
  if (const std::string medico = NomeCortadoTiss(data::FieldText(conta, "MEDICO_FA")); !medico.empty())
    m.Escreve(g, "profissionalExecutante/nomeProfissional", medico);
  m.Escreve(g, "profissionalExecutante/conselhoProfissional",
            RetornaConselho(data::FieldText(conta, "TIPCODIGO_MF"), versao));
  const std::string numero_cr = Trim(data::FieldText(conta, "NUMEROCR_MF"));
  if (numero_cr.empty())
    m.Lista(g, "profissionalExecutante/numeroConselhoProfissional",
            "número do conselho do profissional da ficha não informado.");
  else
    m.Escreve(g, "profissionalExecutante/numeroConselhoProfissional", numero_cr);
  if (const auto uf = RetornaUF(data::FieldText(conta, "UFCR_MF"), ctx.municipio_unidade))
    m.Escreve(g, "profissionalExecutante/UF", *uf);
  else
    m.Lista(g, "profissionalExecutante/UF", "UF do conselho do profissional da ficha inválida.");
  m.Escreve(g, "profissionalExecutante/CBOS", CboTiss(data::FieldText(conta, "CD_CBO_MF"), versao));

  m.Escreve(g, "indicacaoAcidente", OuPadrao(conta, "CD_INDICA_ACIDENTE", "9"));
  // The regime code is filled with zeros to two characters; the default "01" already has that
  // width.
  if (cfg->regime_atendimento)
    m.Escreve(g, "dadosAtendimento/regimeAtendimento",
              CompletaTexto(OuPadrao(conta, "CD_TISS_REGIME_ATEND", "01"), "0", 2, true));
  // FindField gives a null pointer for a column the list lacks, so the pointer is tested before
  // IsNull; both cases are reported as a missing date.
  const data::TField* data_ficha = conta.FindField("DATA");
  if (!data_ficha || data_ficha->IsNull())
    m.Lista(g, "dadosAtendimento/dataAtendimento", "data da ficha de atendimento não informada.");
  else
    m.Escreve(g, "dadosAtendimento/dataAtendimento", DataTiss(data_ficha->AsDate()));
  m.Escreve(g, "dadosAtendimento/tipoConsulta", OuPadrao(conta, "CD_TISS_TIPO_CONSULTA", "1"));
  m.Escreve(g, "dadosAtendimento/procedimento/codigoTabela",
            CodigoTabelaTiss(data::FieldText(itens, "CD_TISS_TABELA")));
  // The cursor has not moved since First(), so the table, code and value all come from the same
  // launch.
  if (const std::string proced = Trim(data::FieldText(itens, "CD_PROCED")); proced.empty())
    m.Lista(g, "dadosAtendimento/procedimento/codigoProcedimento",
            "código do procedimento do lançamento " + data::FieldText(itens, "CD_ITEM") + " não informado.");
  else
    m.Escreve(g, "dadosAtendimento/procedimento/codigoProcedimento", proced);
  // The launch's value as the account counts it (its reduction or surcharge applied), not its unit price.
  const data::TField& valor = itens.FieldByName("VALOR_TOTAL");
  // A null total is passed on as nullopt, not as zero, so ValorTiss can tell the two apart.
  m.Escreve(g, "dadosAtendimento/procedimento/valorProcedimento",
            ValorTiss(valor.IsNull() ? std::nullopt : std::optional<Decimal>(valor.AsDecimal())));
  if (!cfg->observacao.empty()) m.Escreve(g, "observacao", cfg->observacao);
}

}  // namespace orv

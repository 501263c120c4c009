/*
 * Writes the admission summary guide of the list's current account: header, authorisation,
 * beneficiary, contractor, admission, discharge, procedures, totals and other expenses, in that
 * order. A single flag, set when the fees pass bills the fee launches, chooses the launch queries
 * and decides whether fees enter the totals, so both must change together. Shared helpers write
 * the parts common to other guides, and missing required data is listed while the rest of the
 * guide is still built. The candidate test applies the rule of the version's admission pass to a
 * row without building anything.
 */
#include "tiss/u_guia_resumo_internacao.h"

#include <pugixml.hpp>

#include "model/u_classe_contas_lanctos.h"
#include "platform/base/text.h"
#include "platform/data/dataset.h"
#include "platform/data/field_values.h"
#include "shell/u_dm_principal.h"
#include "tiss/u_mensagem_tiss.h"
#include "tiss/u_outras_despesas.h"
#include "tiss/u_partes_guias.h"
#include "tiss/u_regras_guias.h"
#include "tiss/u_tabelas_guias.h"
#include "tiss/u_valores_tiss.h"

namespace orv {

using data::FieldText;

namespace {

// Gives the first pass of that kind, or nullptr. The pointer leads into `versao` and must not
// outlive it.
const TPassoTiss* PassoDe(const TVersaoTiss& versao, TTipoPasso tipo) {
  for (const TPassoTiss& p : versao.passos)
    if (p.tipo == tipo) return &p;
  return nullptr;
}

// A missing column or a null time becomes "00:00:00", so the time elements are written in every
// case and no problem is listed.
std::string Hora(const data::TClientDataSet& d, std::string_view nome) {
  const data::TField* f = d.FindField(nome);
  return f && !f->IsNull() ? HoraTiss(f->AsTime()) : "00:00:00";
}

// Must run after something has been written under dadosInternacao: child() only looks the node up,
// and appending to a null pugixml node adds nothing.
void EscreveDeclaracoes(TMensagemTiss& m, pugi::xml_node guia, const data::TClientDataSet& conta) {
  const std::optional<std::string> obito = DeclaracaoTiss(FieldText(conta, "NR_DEC_OBTIO"));
  // An obstetric admission gets the block even without any declaration; other admissions get it
  // only when there is a death declaration.
  if (FieldText(conta, "CD_TIPO_INTER") == "3") {
    // Obstetric: the live-birth declaration ("0" without one), the woman's cause of death as a CID.
    pugi::xml_node d = guia.child("ans:dadosInternacao").append_child("ans:declaracoes");
    m.Escreve(d, "declaracaoNascido", DeclaracaoTiss(FieldText(conta, "OBSTE_NR_DEC_NASC_VIVOS")).value_or("0"));
    if (const auto cid = CidTiss(FieldText(conta, "CD_CID_OBITO"))) m.Escreve(d, "diagnosticoObito", *cid);
    if (obito) m.Escreve(d, "declaracaoObito", *obito);
    m.Escreve(d, "indicadorDORN", "N");
  } else if (obito) {
    pugi::xml_node d = guia.child("ans:dadosInternacao").append_child("ans:declaracoes");
    m.Escreve(d, "declaracaoObito", *obito);
    m.Escreve(d, "indicadorDORN", "N");
  }
}

}  // namespace

// The null test comes first because the pass is dereferenced in the last condition; a version
// without an admission pass has no candidates.
bool CandidatoResumoInternacao(const TVersaoTiss& versao, const data::TClientDataSet& conta,
                               bool faturar_fa_servico) {
  const TPassoTiss* passo = PassoDe(versao, TTipoPasso::Internacao);
  return passo && FieldText(conta, "IGNORAR") == "N" && CandidatoTiss(*passo, conta, faturar_fa_servico);
}

// The guide is opened whether or not there are launches, so an account without procedures still
// gets a summary with its totals.
void GuiaResumoInternacaoTiss(const TVersaoTiss& versao, TContextoTiss& ctx, TMensagemTiss& m, TGuiasConta& guias) {
  const TConfigInternacaoTiss* cfg = ConfigInternacaoTiss(versao);
  if (!cfg) return;
  const TFormaGuiaTiss& forma = cfg->forma;
  const data::TClientDataSet& conta = *ctx.contas;
  const data::TClientDataSet& unidade = ctx.dm->cdsUA;
  data::TClientDataSet& linhas = *ctx.procr;
  const int cd_conta = conta.FieldByName("CD_CONTA").AsInteger();
  const bool sem_honorarios = ctx.honorarios_em_guia;
  // 47 and 48 read a lot's accounts at once; 23 and 37 an account alone.
  const std::string sozinha = TContas_lanctos::Classe().Get_SQL(kSGBD, sem_honorarios ? 37 : 23);
  // The two texts go in pairs chosen by the same flag: 48 with 37 when fees have their own guides,
  // 47 with 23 otherwise.
  ctx.lancamentos.Abre(*ctx.dm, linhas, TContas_lanctos::Classe().Get_SQL(kSGBD, sem_honorarios ? 48 : 47), cd_conta,
                       &sozinha);

  const std::string numero = std::to_string(cd_conta);
  pugi::xml_node g = m.NovaGuia(cd_conta, numero);
  EscreveOuLista(m, g, "cabecalhoGuia/registroANS", Trim(FieldText(conta, "REGISTRO_ANS")),
                 "registro ANS da operadora não informado.");
  m.Escreve(g, "cabecalhoGuia/numeroGuiaPrestador", numero);
  const std::string solicitacao = Trim(FieldText(conta, "CD_GUIA_SOLICITACAO"));
  EscreveOuLista(m, g, "numeroGuiaSolicitacaoInternacao", solicitacao,
                 "número da guia de solicitação da internação não informado.");
  // For account 812 this is "812" or the request number, as the version's settings say. An empty
  // request number was already listed just above, so it is only left out here.
  if (const std::string operadora = forma.guia_operadora_da_conta ? numero : solicitacao; !operadora.empty())
    m.Escreve(g, "dadosAutorizacao/numeroGuiaOperadora", operadora);
  if (const auto autorizacao = DataGuia(conta, "DT_AUTORIZACAO"))
    m.Escreve(g, "dadosAutorizacao/dataAutorizacao", DataTiss(*autorizacao));
  else
    m.Lista(g, "dadosAutorizacao/dataAutorizacao", "data da autorização não informada.");
  EscreveOuLista(m, g, "dadosAutorizacao/senha", Trim(FieldText(conta, "SENHA_AUTORIZACAO")),
                 "senha da autorização não informada.");
  // The expiry date is optional, unlike the authorisation date and the password before it.
  if (const auto validade = DataGuia(conta, "SENHA_VALIDADE"))
    m.Escreve(g, "dadosAutorizacao/dataValidadeSenha", DataTiss(*validade));

  EscreveBeneficiario(m, g, conta, forma);

  EscreveContratado(m, g, "dadosExecutante/contratadoExecutante", FieldText(conta, "CD_CONVENIO_TISS"),
                    FieldText(conta, "CD_HOSP_CONVENIO"), FieldText(conta, "CGC"));
  if (forma.nomes)
    EscreveOuLista(m, g, "dadosExecutante/contratadoExecutante/nomeContratado",
                   NomeCortadoTiss(FieldText(unidade, "RAZAOSOCIAL")), "razão social da unidade não informada.");
  if (const auto cnes = CnesTiss(FieldText(unidade, "CNES"))) m.Escreve(g, "dadosExecutante/CNES", *cnes);
  else m.Lista(g, "dadosExecutante/CNES", "CNES da unidade não informado.");

  // Only "U" gives "2"; any other value, a blank one included, gives "1".
  m.Escreve(g, "dadosInternacao/caraterAtendimento",
            Trim(FieldText(conta, "CD_CARATER_INTERNA_TISS")) == "U" ? "2" : "1");
  m.Escreve(g, "dadosInternacao/tipoFaturamento", "4");
  if (const auto entrada = DataGuia(conta, "DT_INTERNA"))
    m.Escreve(g, "dadosInternacao/dataInicioFaturamento", DataTiss(*entrada));
  else
    m.Lista(g, "dadosInternacao/dataInicioFaturamento", "data da internação não informada.");
  m.Escreve(g, "dadosInternacao/horaInicioFaturamento", Hora(conta, "HR_INTERNA"));
  if (const auto saida = DataGuia(conta, "DT_SAIDA"))
    m.Escreve(g, "dadosInternacao/dataFinalFaturamento", DataTiss(*saida));
  else
    m.Lista(g, "dadosInternacao/dataFinalFaturamento", "data da alta não informada.");
  m.Escreve(g, "dadosInternacao/horaFinalFaturamento", Hora(conta, "HR_SAIDA"));
  EscreveOuLista(m, g, "dadosInternacao/tipoInternacao", Trim(FieldText(conta, "CD_TIPO_INTER")),
                 "tipo de internação não informado.");
  EscreveOuLista(m, g, "dadosInternacao/regimeInternacao", Trim(FieldText(conta, "CD_REGIME_INTER")),
                 "regime de internação não informado.");
  EscreveDeclaracoes(m, g, conta);

  if (const auto cid = CidTiss(FieldText(conta, "CD_CID1"))) m.Escreve(g, "dadosSaidaInternacao/diagnostico", *cid);
  const std::string acidente = Trim(FieldText(conta, "CD_INDICA_ACIDENTE"));
  m.Escreve(g, "dadosSaidaInternacao/indicadorAcidente", acidente.empty() ? "9" : acidente);
  EscreveOuLista(m, g, "dadosSaidaInternacao/motivoEncerramento", Trim(FieldText(conta, "CD_TISS_MOTIVO_SAIDA")),
                 "motivo de encerramento da internação não informado.");

  const TUnidadeGuia local{FieldText(unidade, "UF"), ctx.municipio_unidade};
  // Counts the procedures written; it numbers them in the versions that want it and is handed to
  // the other expenses afterwards, as 0 when there were none.
  int escritos = 0;
  linhas.First();
  // The container is created only once a row is known to exist, so no empty
  // procedimentosExecutados is left in the guide.
  if (!linhas.Eof()) {
    pugi::xml_node procedimentos = g.append_child("ans:procedimentosExecutados");
    // Built once for the whole loop: the same object serves each row as linhas.Next() moves on.
    const TColunasProcedimento linha(linhas);
    for (; !linhas.Eof(); linhas.Next()) {
      ++escritos;
      pugi::xml_node p = procedimentos.append_child("ans:procedimentoExecutado");
      EscreveProcedimento(m, p, linha, forma.sequencial ? escritos : 0, true);
      // The team block appears only for a launch whose participation degree is recognised; the
      // others go out without it and without a problem.
      if (const auto grau = GrauParticipacaoTiss(TextoColuna(linha.grau)))
        EscreveMembroEquipe(m, p.append_child("ans:identEquipe").append_child("ans:identificacaoEquipe"), linha,
                            *grau, local);
    }
  }

  // Rentals go out as fees and rentals; fee launches billed in their own guides are not summed here.
  TTotaisGuia t;
  // The totals come from the account's own columns and are not added up from the launches written
  // above.
  t.procedimentos = CentavosTiss(NumeroGuia(conta, "TOTAL_PROCEDIMENTO"));
  // With 500.00 in procedures and 200.00 in fees this gives 700.00, or 500.00 when the fees go out
  // in their own guides.
  if (!sem_honorarios) t.procedimentos += CentavosTiss(NumeroGuia(conta, "TOTAL_HONORARIO"));
  t.diarias = CentavosTiss(NumeroGuia(conta, "TOTAL_DIARIA"));
  // Each column goes through CentavosTiss before the sum: 100.00 in fees and 50.00 in rentals give
  // 150.00.
  t.taxas_alugueis = CentavosTiss(NumeroGuia(conta, "TOTAL_TAXAS")) + CentavosTiss(NumeroGuia(conta, "TOTAL_ALUGUEL"));
  t.materiais = CentavosTiss(NumeroGuia(conta, "TOTAL_MATERIAL"));
  t.medicamentos = CentavosTiss(NumeroGuia(conta, "TOTAL_MEDICAMENTO"));
  t.gases = CentavosTiss(NumeroGuia(conta, "TOTAL_GASES"));
  EscreveTotais(m, g, t);
  // Added to what is there, not assigned, so amounts already gathered for the account are kept.
  guias.total += t.Geral();

  EscreveOutrasDespesas(m, g, AbreOutrasDespesas(*ctx.dm, cd_conta, ctx.lancamentos), conta, TTipoPasso::Internacao, escritos);
  // Closed only after the expenses have been written, and before the next account needs it.
  ctx.dm->FechaLeitor(ctx.dm->cdsGet_Data);
  if (!forma.observacao.empty()) m.Escreve(g, "observacao", forma.observacao);
}

}  // namespace orv

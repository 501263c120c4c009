/*
 * Turns the current account row into one SP/SADT guide inside the message, as the version's
 * settings row directs. Control runs from the candidate test to the guide routine, which opens the
 * procedure lines in ctx.procr and gives up before touching the message when there are none. Data
 * it finds missing or outside a table is mostly listed as a problem while writing goes on, so one
 * run reports several faults of an account. Blocks are written in the order they must appear,
 * because the message reuses a group only while it is the last one. The guide's total is added to
 * the run's total at the end.
 */
#include "tiss/u_guia_sp_sadt.h"

#include <pugixml.hpp>

#include "model/u_classe_contas_lanctos.h"
#include "platform/base/text.h"
#include "platform/data/dataset.h"
#include "platform/data/field_values.h"
#include "shell/u_dm_principal.h"
#include "shell/u_funcoes.h"
#include "tiss/u_codigos_tiss.h"
#include "tiss/u_mensagem_tiss.h"
#include "tiss/u_outras_despesas.h"
#include "tiss/u_partes_guias.h"
#include "tiss/u_regras_guias.h"
#include "tiss/u_tabelas_guias.h"
#include "tiss/u_valores_tiss.h"

namespace orv {

using data::FieldText;

namespace {

// The requesting professional's columns in cdsContas.
struct Solicitante {
  // Column names, not values: each is looked up in the account row when the requester block is
  // written.
  const char *nome, *conselho, *numero, *uf, *cbo;
};

constexpr Solicitante kInternacao{"MEDICO_SOLIC", "TIPCODIGO", "NUMEROCR", "UFCR", "CD_CBO_MR"};
constexpr Solicitante kExame{"MEDICO_SAE", "TIPCODIGO_SAE", "NUMEROCR_SAE", "UFCR_SAE", "CD_CBO_SAE"};
constexpr Solicitante kRaioX{"MEDICO_SAR", "TIPCODIGO_SAR", "NUMEROCR_SAR", "UFCR_SAR", "CD_CBO_SAR"};
constexpr Solicitante kSadt{"MEDICO_SA", "TIPCODIGO_SA", "NUMEROCR_SA", "UFCR_SA", "CD_CBO_SA"};
constexpr Solicitante kFicha{"MEDICO_FA", "TIPCODIGO_MF", "NUMEROCR_MF", "UFCR_MF", "CD_CBO_MF"};

// The first source that applies: the admission's, a SADT order's requisition doctor with a CBO (when
// the version looks there) or the order's own, the sheet's doctor.
const Solicitante* SolicitanteDa(const data::TClientDataSet& conta, const TConfigSpSadtTiss& cfg) {
  // The order is the priority: an account with both an admission and a SADT order takes the
  // admission's doctor.
  if (!data::FieldBlank(conta, "ID_INTERNACAO")) return &kInternacao;
  if (!data::FieldBlank(conta, "NSADT")) {
    // The CBO column alone decides whether a requisition counts, the exam's being tried before the
    // X-ray's. With both blank, or without cfg.requisicoes, the order's own doctor is used even if
    // that doctor's CBO is blank.
    if (cfg.requisicoes && !data::FieldBlank(conta, kExame.cbo)) return &kExame;
    if (cfg.requisicoes && !data::FieldBlank(conta, kRaioX.cbo)) return &kRaioX;
    return &kSadt;
  }
  if (!data::FieldBlank(conta, "NFICHA")) return &kFicha;
  return nullptr;
}

}  // namespace

bool CandidatoSpSadt(const TVersaoTiss& versao, const data::TClientDataSet& conta, bool faturar_fa_servico) {
  // The first pass of this type decides; a version that has none has no candidates. IGNORAR must
  // be exactly "N", so a blank column leaves the account out.
  for (const TPassoTiss& p : versao.passos)
    if (p.tipo == TTipoPasso::SpSadt)
      return FieldText(conta, "IGNORAR") == "N" && CandidatoTiss(p, conta, faturar_fa_servico);
  return false;
}

void GuiaSpSadtTiss(const TVersaoTiss& versao, TContextoTiss& ctx, TMensagemTiss& m, TGuiasConta& guias) {
  const TConfigSpSadtTiss* cfg = ConfigSpSadtTiss(versao);
  if (!cfg) return;
  const TFormaGuiaTiss& forma = cfg->forma;
  const data::TClientDataSet& conta = *ctx.contas;
  const data::TClientDataSet& unidade = ctx.dm->cdsUA;
  data::TClientDataSet& linhas = *ctx.procr;
  const int cd_conta = conta.FieldByName("CD_CONTA").AsInteger();
  // The suffix must stay spelled exactly like this: TLancamentosTiss recognises launch-ordered
  // texts by it when it reads a whole lot at once. Another spelling makes it fall back on one
  // query per account.
  ctx.lancamentos.Abre(*ctx.dm, linhas, TContas_lanctos::Classe().Get_SQL(kSGBD, 42) + " ORDER BY CL.CD_ITEM", cd_conta);
  linhas.First();
  // Leaving before NovaGuia matters: that call registers the guide and creates its element, so a
  // later exit would leave an empty guide in the message.
  if (linhas.Eof()) return;
  const bool ficha = !data::FieldBlank(conta, "NFICHA");

  const std::string numero = std::to_string(cd_conta);
  pugi::xml_node g = m.NovaGuia(cd_conta, numero);
  EscreveOuLista(m, g, "cabecalhoGuia/registroANS", Trim(FieldText(conta, "REGISTRO_ANS")),
                 "registro ANS da operadora não informado.");
  m.Escreve(g, "cabecalhoGuia/numeroGuiaPrestador", numero);
  const std::string tipo_atendimento = Trim(FieldText(conta, "CD_TISS_TIPO_ATEND"));
  // One setting repeats the account number, the other writes "0" when the attendance type is
  // blank, "07" or "11". In the remaining cases the element is left out.
  if (cfg->guia_principal == TGuiaPrincipalTiss::Conta)
    m.Escreve(g, "cabecalhoGuia/guiaPrincipal", numero);
  else if (cfg->guia_principal == TGuiaPrincipalTiss::ZeroSemTipoAtend &&
           (tipo_atendimento.empty() || tipo_atendimento == "07" || tipo_atendimento == "11"))
    m.Escreve(g, "cabecalhoGuia/guiaPrincipal", "0");

  // The authorisation date falls back on the sheet's or the order's date; without any the block stays out.
  const std::string operadora = forma.guia_operadora_da_conta ? numero : Trim(FieldText(conta, "CD_GUIA_SOLICITACAO"));
  const std::string senha = Trim(FieldText(conta, "SENHA_AUTORIZACAO"));
  std::optional<Date> autorizacao = DataGuia(conta, "DT_AUTORIZACAO");
  if (!autorizacao) autorizacao = DataGuia(conta, "DATA");
  if (!autorizacao) autorizacao = DataGuia(conta, "DATA_SA");
  // The operator's number, the password and its validity go out only together with a date, since
  // the date is what opens this block.
  if (autorizacao) {
    if (!operadora.empty()) m.Escreve(g, "dadosAutorizacao/numeroGuiaOperadora", operadora);
    m.Escreve(g, "dadosAutorizacao/dataAutorizacao", DataTiss(*autorizacao));
    if (!senha.empty()) m.Escreve(g, "dadosAutorizacao/senha", senha);
    if (const auto validade = DataGuia(conta, "SENHA_VALIDADE"))
      m.Escreve(g, "dadosAutorizacao/dataValidadeSenha", DataTiss(*validade));
  } else if (!senha.empty() || !Trim(FieldText(conta, "CD_GUIA_SOLICITACAO")).empty()) {
    // Tests the column rather than `operadora`, which holds the account number when
    // guia_operadora_da_conta is set and is then never empty. Testing it would list a problem for
    // every undated account, even one without any authorisation data.
    m.Lista(g, "dadosAutorizacao/dataAutorizacao", "data da autorização não informada.");
  }

  EscreveBeneficiario(m, g, conta, forma);

  const std::string convenio_tiss = FieldText(conta, "CD_CONVENIO_TISS");
  const std::string hosp_convenio = FieldText(conta, "CD_HOSP_CONVENIO");
  const std::string cnpj = FieldText(unidade, "CGC");
  const std::string razao = NomeCortadoTiss(FieldText(unidade, "RAZAOSOCIAL"));
  const std::string sem_razao = "razão social da unidade não informada.";
  EscreveContratado(m, g, "dadosSolicitante/contratadoSolicitante", convenio_tiss, hosp_convenio, cnpj);
  // The two forms exclude each other: a name of its own beside the contractor, or a name inside
  // the contractor where the version still carries names.
  if (cfg->solicitante_separado) EscreveOuLista(m, g, "dadosSolicitante/nomeContratadoSolicitante", razao, sem_razao);
  else if (forma.nomes) EscreveOuLista(m, g, "dadosSolicitante/contratadoSolicitante/nomeContratado", razao, sem_razao);

  const TUnidadeGuia local{FieldText(unidade, "UF"), ctx.municipio_unidade};
  if (const Solicitante* s = SolicitanteDa(conta, *cfg)) {
    const std::string caminho = "dadosSolicitante/profissionalSolicitante/";
    if (const std::string nome = NomeCortadoTiss(FieldText(conta, s->nome)); !nome.empty())
      m.Escreve(g, caminho + "nomeProfissional", nome);
    m.Escreve(g, caminho + "conselhoProfissional", RetornaConselho(FieldText(conta, s->conselho), versao));
    EscreveOuLista(m, g, caminho + "numeroConselhoProfissional", Trim(FieldText(conta, s->numero)),
                   "número do conselho do profissional solicitante não informado.");
    // The unit's state and municipality go along with the doctor's own UF; when no UF comes back
    // the element is listed instead of written.
    if (const auto uf = UFConselhoTiss(FieldText(conta, s->uf), local.uf, local.municipio))
      m.Escreve(g, caminho + "UF", *uf);
    else
      m.Lista(g, caminho + "UF", "UF do conselho do profissional solicitante inválida.");
    m.Escreve(g, caminho + "CBOS", CboTiss(FieldText(conta, s->cbo), versao));
  } else {
    m.Lista(g, "dadosSolicitante/profissionalSolicitante", "profissional solicitante não informado.");
  }

  // A sheet uses its own date only where the version asks for it. Otherwise, or when that date is
  // missing, the admission date is tried and then the account date; without any of them the
  // element is left out.
  std::optional<Date> solicitacao = ficha && cfg->solicitacao_ficha_data ? DataGuia(conta, "DATA") : std::nullopt;
  if (!solicitacao) solicitacao = DataGuia(conta, "DT_INTERNA");
  if (!solicitacao) solicitacao = DataGuia(conta, "DT_CONTA");
  if (solicitacao) m.Escreve(g, "dadosSolicitacao/dataSolicitacao", DataTiss(*solicitacao));
  bool urgente;
  // The numeric form takes "2" and "02" alike as urgent. The other form compares text: "U" in the
  // admission column, or exactly "02" where carater_02 is set.
  if (ficha && cfg->carater_ficha_numerico)
    urgente = StrToIntSeguro(Trim(FieldText(conta, "CD_CARATER_ATEND"))) == 2;
  else
    urgente = Trim(FieldText(conta, "CD_CARATER_INTERNA_TISS")) == "U" ||
              (cfg->carater_02 && Trim(FieldText(conta, "CD_CARATER_ATEND")) == "02");
  m.Escreve(g, "dadosSolicitacao/caraterAtendimento", urgente ? "2" : "1");
  // A sheet carries an indication only where the version allows it, and a blank one is then
  // omitted. The "EM BRANCO" filler is for accounts without a sheet.
  if (!ficha || cfg->indicacao_ficha) {
    const std::string indicacao = Trim(FieldText(conta, "INDICACAO_CLINICA"));
    if (!indicacao.empty()) m.Escreve(g, "dadosSolicitacao/indicacaoClinica", indicacao);
    else if (!ficha && cfg->indicacao_em_branco) m.Escreve(g, "dadosSolicitacao/indicacaoClinica", "EM BRANCO");
  }

  EscreveContratado(m, g, "dadosExecutante/contratadoExecutante", convenio_tiss, hosp_convenio, cnpj);
  if (forma.nomes && !cfg->solicitante_separado)
    EscreveOuLista(m, g, "dadosExecutante/contratadoExecutante/nomeContratado", razao, sem_razao);
  if (const auto cnes = CnesTiss(FieldText(unidade, "CNES"))) m.Escreve(g, "dadosExecutante/CNES", *cnes);
  else m.Lista(g, "dadosExecutante/CNES", "CNES da unidade não informado.");

  if (const auto tipo = TipoAtendimentoTiss(tipo_atendimento, versao))
    m.Escreve(g, "dadosAtendimento/tipoAtendimento", *tipo);
  else
    m.Lista(g, "dadosAtendimento/tipoAtendimento", "tipo de atendimento \"" + tipo_atendimento + "\" fora da tabela TISS.");
  const std::string acidente = Trim(FieldText(conta, "CD_INDICA_ACIDENTE"));
  m.Escreve(g, "dadosAtendimento/indicacaoAcidente", acidente.empty() ? "9" : acidente);
  if (cfg->consulta_regime) {
    const std::string consulta = Trim(FieldText(conta, "CD_TISS_TIPO_CONSULTA"));
    m.Escreve(g, "dadosAtendimento/tipoConsulta", consulta.empty() ? "1" : consulta);
  }
  // Just these three reasons are written; another value is dropped without listing a problem.
  if (const std::string motivo = Trim(FieldText(conta, "CD_TISS_MOTIVO_SAIDA"));
      motivo == "41" || motivo == "42" || motivo == "43")
    m.Escreve(g, "dadosAtendimento/motivoEncerramento", motivo);
  // Tested a second time instead of being joined to the block above, because motivoEncerramento
  // has to fall between tipoConsulta and regimeAtendimento.
  if (cfg->consulta_regime) {
    const std::string regime = Trim(FieldText(conta, "CD_TISS_REGIME_ATEND"));
    // Zero-padded to two characters, so a stored "1" goes out as "01".
    m.Escreve(g, "dadosAtendimento/regimeAtendimento", CompletaTexto(regime.empty() ? "01" : regime, "0", 2, true));
  }

  int escritos = 0;
  pugi::xml_node procedimentos = g.append_child("ans:procedimentosExecutados");
  const TColunasProcedimento linha(linhas);
  // Starts at the row First() left current above, so nothing may move `linhas` in between.
  for (; !linhas.Eof(); linhas.Next()) {
    ++escritos;
    pugi::xml_node p = procedimentos.append_child("ans:procedimentoExecutado");
    // With forma.sequencial three lines are numbered 1, 2 and 3; otherwise 0 is passed for each.
    EscreveProcedimento(m, p, linha, forma.sequencial ? escritos : 0, cfg->hora_zero);
    std::optional<std::string> grau = GrauParticipacaoTiss(TextoColuna(linha.grau));
    // A sheet's line names its professional as the clinician; a line without one has no team to name.
    if (!grau && ficha && cfg->equipe_ficha && !Trim(TextoColuna(linha.medico)).empty()) grau = "12";
    // The team element is created only once a degree is known, so a line without one gets no empty
    // equipeSadt.
    if (grau) EscreveMembroEquipe(m, p.append_child("ans:equipeSadt"), linha, *grau, local);
  }

  EscreveOutrasDespesas(m, g, AbreOutrasDespesas(*ctx.dm, cd_conta, ctx.lancamentos), conta, TTipoPasso::SpSadt,
                        escritos);
  ctx.dm->FechaLeitor(ctx.dm->cdsGet_Data);
  if (!forma.observacao.empty()) m.Escreve(g, "observacao", forma.observacao);

  // Rentals go out as fees and rentals; the guide bills the fee launches too.
  TTotaisGuia t;
  // These come from the account's TOTAL_ columns, not from adding up the lines written above. Each
  // column is turned into cents before the sum, so no fractions build up: 100.10 of procedures and
  // 50.05 of fees give 10010 + 5005 = 15015.
  t.procedimentos =
      CentavosTiss(NumeroGuia(conta, "TOTAL_PROCEDIMENTO")) + CentavosTiss(NumeroGuia(conta, "TOTAL_HONORARIO"));
  t.diarias = CentavosTiss(NumeroGuia(conta, "TOTAL_DIARIA"));
  t.taxas_alugueis = CentavosTiss(NumeroGuia(conta, "TOTAL_TAXAS")) + CentavosTiss(NumeroGuia(conta, "TOTAL_ALUGUEL"));
  t.materiais = CentavosTiss(NumeroGuia(conta, "TOTAL_MATERIAL"));
  t.medicamentos = CentavosTiss(NumeroGuia(conta, "TOTAL_MEDICAMENTO"));
  t.gases = CentavosTiss(NumeroGuia(conta, "TOTAL_GASES"));
  EscreveTotais(m, g, t);
  // The pass's total (3.03.01 names its file with it) is what the guide bills, its lines each at cents.
  guias.total += t.Geral();
}

}  // namespace orv

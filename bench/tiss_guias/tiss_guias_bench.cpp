// 99 unsent admission accounts of 40 procedure and 40 other-expense launches each, stored with the totals
// of an older fee rule (the procedures of a professional whose fee flag at the insurer is 'N' in
// TOTAL_HONORARIO). The run's way: each account's group totals recomputed from the launches the account
// form loads and the changed ones written to CONTAS, as the TISS run takes an account, then the guide
// routine (its two reads per account, the value rules, the checks of missing data) builds one 4.01.00
// hospitalisation message inside one read transaction as the run's passes. Against the plain way of the
// same work: per account one prepared statement reads the launches with the columns the guide writes and
// the professional's fee flag, the group totals are summed from them, the changed ones updated, and the
// rows and totals appended as plain pugixml elements. Both sides start from the same stored totals, in the
// same run on the same embedded database; every guide of both must carry the recomputed totals. Prints
// both times and the ratio; exits non-zero above 3.
#include <pugixml.hpp>

#include <chrono>
#include <cstdio>
#include <string>

#include "bench/support/targets.h"
#include "insurer/u_totais_conta.h"
#include "platform/base/decimal.h"
#include "platform/data/transaction_scope.h"
#include "platform/db/firebird.h"
#include "shell/u_dm_principal.h"
#include "tests/billing/ovlu_teste.h"
#include "tiss/u_gerador_tiss.h"
#include "tiss/u_guia_resumo_internacao.h"
#include "tiss/u_lista_contas_tiss.h"
#include "tiss/u_mensagem_tiss.h"

namespace orv {
namespace {

constexpr int kContas = 99;
constexpr int kLinhas = 40;
constexpr int kRodadas = 7;

using Clock = std::chrono::steady_clock;

void Preenche(test::OvluTeste& t) {
  t.Executa("INSERT INTO CADUNI (CD_UNIDADE, NOMEFANTASIA, RAZAOSOCIAL, CGC, CNES, CD_MUNICIPIO) VALUES "
            "(1, 'HOSPITAL DEMO', 'HOSPITAL DEMO LTDA', '12.345.678/0001-90', 234567, '3106200')");
  t.Executa("INSERT INTO CONVENIOS (CD_CONVENIO, NOME, REGISTRO_ANS, CD_HOSP_CONVENIO, CD_CONVENIO_TISS) "
            "VALUES (1, 'PLANO DEMO', '345678', '4567', '12')");
  t.Executa("INSERT INTO CADSOCIAL (NMATRICULA, NOME, CONV_CARTEIRA) VALUES (1, 'JOÃO DA SILVA', '0012345678901')");
  t.Executa("INSERT INTO CADMEDICO (CD_MEDICO, NOME, CPF, TIPCODIGO, NUMEROCR, UFCR) "
            "VALUES ('D1', 'DR. CARLOS CIRURGIÃO', '123.456.789-09', 'CRM', '1001', 'RJ')");
  t.Executa("INSERT INTO MEDICO_CONVENIO (CD_MEDICO, CD_CONVENIO, FLG_HONORARIO) VALUES ('D1', 1, 'N')");
  t.Executa("INSERT INTO PROCEDIMENTO (ID_PROCED, CD_PROCED, DE_PROCED) VALUES (1, '31009050', 'APENDICECTOMIA')");
  t.Executa("INSERT INTO PROCEDIMENTO (ID_PROCED, CD_PROCED, DE_PROCED) VALUES (2, '60000597', 'DIÁRIA DE APARTAMENTO')");
  t.Executa(
      "EXECUTE BLOCK AS DECLARE C INTEGER = 1; DECLARE I INTEGER; BEGIN WHILE (C <= " + std::to_string(kContas) +
      ") DO BEGIN "
      "INSERT INTO INTERNACAO (ID_INTERNACAO, CD_UNIDADE, CD_INTERNACAO, NMATRICULA, DT_INTERNA, HR_INTERNA, DT_SAIDA, "
      "HR_SAIDA) VALUES (:C, 1, :C, 1, '2025-03-10', '08:30:00', '2025-03-13', '11:00:00'); "
      "INSERT INTO CONTAS (CD_CONTA, CD_UNIDADE, CD_CONVENIO, APRESENTACAO, NMATRICULA, ID_INTERNACAO, "
      "CD_GUIA_SOLICITACAO, DT_AUTORIZACAO, SENHA_AUTORIZACAO, CD_TIPO_INTER, CD_REGIME_INTER, CD_TISS_MOTIVO_SAIDA, "
      "CD_CID1) VALUES (:C, 1, 1, '03/2025', 1, :C, 'G' || :C, '2025-03-09', 'S' || :C, '1', '1', '12', 'K35.8'); "
      "I = 0; WHILE (I < " +
      std::to_string(kLinhas) + ") DO BEGIN "
      "INSERT INTO CONTAS_LANCTOS (CD_CONTA, CD_ITEM, CD_MEDICO, ID_PROCED, CD_TISS_TABELA, QTD_REAL, VALOR_UNIT, "
      "VALOR_TOTAL, CD_GRAU_PARTICIPACAO, CD_VIA, DATA) VALUES (:C, 101 + :I, 'D1', 1, '22', 1, 100, 100, '00', 'U', "
      "'2025-03-11'); "
      "INSERT INTO CONTAS_LANCTOS (CD_CONTA, CD_ITEM, ID_PROCED, CD_TISS_TABELA, CD_TIPO_DESPESA, QTD_REAL, VALOR_UNIT, "
      "VALOR_TOTAL, DATA) VALUES (:C, 201 + :I, 2, '18', 5, 1, 50, 50, '2025-03-11'); I = I + 1; END C = C + 1; END END");
}

// The totals as the older rule stored them: the 'N' professional's procedures as fees.
const std::string kTotaisAntigos = "UPDATE CONTAS SET TOTAL_PROCEDIMENTO = 0, TOTAL_HONORARIO = " +
                                   std::to_string(kLinhas * 100) + ", TOTAL_DIARIA = " + std::to_string(kLinhas * 50) +
                                   ", TOTAL_GERAL = " + std::to_string(kLinhas * 150);
// The totals each guide must carry after the recomputation.
const std::string kProcedimentos = std::to_string(kLinhas * 100) + ".00";
const std::string kGeral = std::to_string(kLinhas * 150) + ".00";

struct Contexto {
  Contexto() : t(test::OvluTeste::Cria(false)) {
    Preenche(*t);
    t->dm().AbreUnidadeAtual(1);
  }
  // Each side starts from the older totals, the list read again as the batch form reads it.
  void Desatualiza() {
    t->Executa(kTotaisAntigos);
    contas.Close();
    TFiltroContasTiss f;
    f.unidade = 1;
    f.convenio = 1;
    f.apresentacao = "03/2025";
    std::vector<data::TParam> params;
    const std::string sql = SqlContasTiss(f, params);
    t->dm().AbreConsulta(contas, sql, params);
  }
  // The accounts whose stored totals are the recomputed ones.
  size_t Recalculadas() {
    return t->Linhas("SELECT CD_CONTA FROM CONTAS WHERE TOTAL_PROCEDIMENTO = " + std::to_string(kLinhas * 100) +
                     " AND TOTAL_HONORARIO = 0 AND TOTAL_GERAL = " + std::to_string(kLinhas * 150))
        .size();
  }
  std::unique_ptr<test::OvluTeste> t;
  data::TClientDataSet contas{"cdsContas"}, procr{"cdsProcR"};
};

TCabecalhoTiss Cabecalho(Tdm& dm) {
  TCabecalhoTiss c;
  c.transacao = 1;
  c.momento = dm.Relogio();
  c.cd_convenio_tiss = "12";
  c.cd_hosp_convenio = "4567";
  c.registro_ans = "345678";
  return c;
}

// The guides of `doc` whose totals are the recomputed ones.
int GuiasRecalculadas(const pugi::xml_node& doc) {
  int n = 0;
  for (pugi::xpath_node g : doc.select_nodes("//*[local-name()='guiaResumoInternacao']")) {
    const pugi::xml_node total = g.node().child("ans:valorTotal");
    if (kProcedimentos == total.child("ans:valorProcedimentos").text().get() &&
        kGeral == total.child("ans:valorTotalGeral").text().get())
      ++n;
  }
  return n;
}

// As the run: each unsent account's totals recomputed and written, then the guide routine over every
// listed account into one message.
double Construtor(Contexto& c, const TVersaoTiss& v, int& guias, size_t& problemas, int& recalculadas) {
  TContextoTiss ctx;
  ctx.dm = &c.t->dm();
  ctx.contas = &c.contas;
  ctx.procr = &c.procr;
  ctx.municipio_unidade = "3106200";
  ctx.honorarios_em_guia = true;
  const auto inicio = Clock::now();
  for (c.contas.First(); !c.contas.Eof(); c.contas.Next())
    if (c.contas.FieldByName("LOTE_ENVIO_TISS").IsNull()) RecalculaTotaisConta(c.t->dm(), c.contas);
  data::TTransactionScope leitura(c.t->dm().Conexao);
  TMensagemTiss m(v, v.passos[0], Cabecalho(c.t->dm()), "1");
  for (c.contas.First(); !c.contas.Eof(); c.contas.Next()) {
    TGuiasConta g;
    GuiaResumoInternacaoTiss(v, ctx, m, g);
  }
  leitura.Commit();
  const double tempo = std::chrono::duration<double>(Clock::now() - inicio).count();
  guias = m.Guias();
  problemas = m.Problemas().size();
  recalculadas = GuiasRecalculadas(m.Documento());
  return tempo;
}

// The stored total of the current account, an empty one zero.
Decimal Guardado(const data::TClientDataSet& contas, const char* campo) {
  const data::TField& f = contas.FieldByName(campo);
  return f.IsNull() ? Decimal() : f.AsDecimal();
}

// The same work the plain way: per account one prepared statement reads the launches, the group totals are
// summed from them and the changed ones updated, each row and the totals appended as plain elements.
double Base(Contexto& c, int& guias, int& recalculadas) {
  auto att = c.t->principal().Open();
  auto tx = att->Start();
  const auto inicio = Clock::now();
  // The launch, its procedure, its professional with the insurer's code and the CBO, its stock item and
  // Brasindice codes: what the guide writes of a row; then what the totals need of it.
  auto linhas = att->Prepare(
      *tx, "SELECT CL.CD_ITEM, CL.DATA, CL.CD_TISS_TABELA, P.CD_PROCED, P.DE_PROCED, CL.QTD_REAL, CL.VALOR_UNIT, "
           "CL.VALOR_TOTAL, CL.CD_GRAU_PARTICIPACAO, M.NOME, M.CPF, M.TIPCODIGO, M.NUMEROCR, M.UFCR, "
           "MC.CD_PROF_CONVENIO, E.CD_CBO, CL.CD_TIPO_DESPESA, C.DISC1, C.CD_CADEST_TISS, B.CD_TISS, B.CD_TUSS, "
           "CL.CD_MEDICO, MC.FLG_HONORARIO "
           "FROM CONTAS_LANCTOS CL JOIN CONTAS CT ON CT.CD_CONTA = CL.CD_CONTA "
           "LEFT JOIN PROCEDIMENTO P ON P.ID_PROCED = CL.ID_PROCED "
           "LEFT JOIN CADMEDICO M ON M.CD_MEDICO = CL.CD_MEDICO "
           "LEFT JOIN MEDICO_CONVENIO MC ON MC.CD_MEDICO = CL.CD_MEDICO AND MC.CD_CONVENIO = CT.CD_CONVENIO "
           "LEFT JOIN ESPECIALIDADES E ON E.CD_ESPEC = M.CARGO LEFT JOIN CADEST C ON C.CADPRO = CL.CADPRO "
           "LEFT JOIN BRASINDICE B ON B.CD_LABO = SUBSTRING(C.BRASINDICE FROM 1 FOR 3) AND "
           "B.CD_MEDI = SUBSTRING(C.BRASINDICE FROM 4 FOR 5) AND B.CD_APRE = SUBSTRING(C.BRASINDICE FROM 9 FOR 4) "
           "WHERE CL.CD_CONTA = ? ORDER BY CL.CD_ITEM");
  constexpr size_t kColunasGuia = 21, kMedico = 21, kFlag = 22;
  auto grava = att->Prepare(*tx, "UPDATE CONTAS SET TOTAL_PROCEDIMENTO = ?, TOTAL_HONORARIO = ?, TOTAL_DIARIA = ?, "
                                 "TOTAL_TAXAS = ?, TOTAL_MATERIAL = ?, TOTAL_MEDICAMENTO = ?, TOTAL_GASES = ?, "
                                 "TOTAL_ALUGUEL = ?, TOTAL_GERAL = ? WHERE CD_CONTA = ? AND LOTE_ENVIO_TISS IS NULL");
  const char* const campos[] = {"TOTAL_PROCEDIMENTO", "TOTAL_HONORARIO", "TOTAL_DIARIA",
                                "TOTAL_TAXAS",        "TOTAL_MATERIAL",  "TOTAL_MEDICAMENTO",
                                "TOTAL_GASES",        "TOTAL_ALUGUEL",   "TOTAL_GERAL"};
  pugi::xml_document doc;
  pugi::xml_node lote = doc.append_child("ans:guiasTISS");
  guias = 0;
  for (c.contas.First(); !c.contas.Eof(); c.contas.Next()) {
    const int64_t conta = c.contas.FieldByName("CD_CONTA").AsInteger();
    pugi::xml_node g = lote.append_child("ans:guiaResumoInternacao");
    g.append_child("ans:numeroGuiaPrestador").text().set(std::to_string(conta).c_str());
    pugi::xml_node procs = g.append_child("ans:procedimentosExecutados");
    pugi::xml_node total = g.append_child("ans:valorTotal");
    pugi::xml_node outras = g.append_child("ans:outrasDespesas");
    // procedure, fee, daily rate, fees and taxes, material, drug, gas, rental
    Decimal t[8];
    linhas->Bind(0, db::Value(conta));
    linhas->Open(*tx);
    while (linhas->Fetch()) {
      const bool procedimento = linhas->GetText(0)[0] == '1';
      const Decimal valor = linhas->IsNull(7) ? Decimal() : linhas->GetDecimal(7).Rescale(2);
      if (procedimento) {
        t[!linhas->IsNull(kMedico) && !linhas->IsNull(kFlag) && linhas->GetText(kFlag) == "S" ? 1 : 0] += valor;
      } else if (!linhas->IsNull(16)) {
        // expense kinds 1 gas, 2 drug, 3 material, 4 fees and taxes, 5 daily rate, 6 rental
        constexpr int kGrupo[] = {6, 5, 4, 3, 2, 7};
        const int64_t tipo = linhas->GetInt(16);
        if (tipo >= 1 && tipo <= 6) t[kGrupo[tipo - 1]] += valor;
      }
      pugi::xml_node l = procedimento ? procs.append_child("ans:procedimentoExecutado")
                                      : outras.append_child("ans:despesa").append_child("ans:servicosExecutados");
      for (size_t k = 1; k < kColunasGuia; ++k)
        if (!linhas->IsNull(k))
          l.append_child(("ans:" + linhas->Columns()[k].alias).c_str()).text().set(linhas->GetText(k).c_str());
    }
    Decimal geral;
    for (const Decimal& d : t) geral += d;
    const Decimal novos[] = {t[0], t[1], t[2], t[3], t[4], t[5], t[6], t[7], geral};
    bool muda = false;
    for (size_t k = 0; k < 9; ++k) muda = muda || Guardado(c.contas, campos[k]) != novos[k];
    if (muda) {
      for (size_t k = 0; k < 9; ++k) grava->Bind(k, db::Value(novos[k]));
      grava->Bind(9, db::Value(conta));
      grava->Execute(*tx);
    }
    // The fees go in their own guides: the summary's procedures are the rest.
    const std::pair<const char*, Decimal> totais[] = {
        {"ans:valorProcedimentos", t[0]}, {"ans:valorDiarias", t[2]},    {"ans:valorTaxasAlugueis", t[3] + t[7]},
        {"ans:valorMateriais", t[4]},     {"ans:valorMedicamentos", t[5]}, {"ans:valorOPME", Decimal()},
        {"ans:valorGasesMedicinais", t[6]}, {"ans:valorTotalGeral", geral - t[1]}};
    for (const auto& [elemento, valor] : totais)
      total.append_child(elemento).text().set(valor.Rescale(2).ToString().c_str());
    ++guias;
  }
  tx->Commit();
  const double tempo = std::chrono::duration<double>(Clock::now() - inicio).count();
  recalculadas = GuiasRecalculadas(doc);
  return tempo;
}
}  // namespace
}  // namespace orv

int main() {
  using namespace orv;
  Contexto c;
  const TVersaoTiss& v = *VersaoTissPorTexto("4.01.00");
  double base = 1e9, construtor = 1e9;
  int guias_base = 0, guias = 0;
  size_t problemas = 0;
  // The fewest guides and stored accounts with the recomputed totals over the rounds, each side apart.
  int guias_certas_base = kContas, guias_certas = kContas;
  size_t contas_base = kContas, contas = kContas;
  // The best of a few rounds of each, alternated, so that neither side alone warms the caches.
  for (int r = 0; r < kRodadas; ++r) {
    int certas = 0;
    c.Desatualiza();
    base = std::min(base, Base(c, guias_base, certas));
    guias_certas_base = std::min(guias_certas_base, certas);
    contas_base = std::min(contas_base, c.Recalculadas());
    c.Desatualiza();
    construtor = std::min(construtor, Construtor(c, v, guias, problemas, certas));
    guias_certas = std::min(guias_certas, certas);
    contas = std::min(contas, c.Recalculadas());
  }
  std::printf("tiss_guias: %d unsent admission accounts of %d procedure and %d other-expense launches, 4.01.00\n",
              kContas, kLinhas, kLinhas);
  std::printf("  baseline (one prepared statement per account, totals summed and updated, plain elements): %d guides "
              "in %.3f s\n",
              guias_base, base);
  std::printf("  totals recomputed and hospitalisation guide routine: %d guides in %.3f s, %zu problems listed\n",
              guias, construtor, problemas);
  const double razao = construtor / base;
  std::printf("  ratio %.2f\n", razao);
  bench::Targets alvos;
  alvos.AtMost("guide routine / baseline", razao, 3.0);
  alvos.AtLeast("guides built", guias, kContas);
  alvos.AtMost("problems listed", static_cast<double>(problemas), 0);
  alvos.AtLeast("guides with recomputed totals", guias_certas, kContas);
  alvos.AtLeast("accounts recomputed", static_cast<double>(contas), kContas);
  alvos.AtLeast("baseline guides with recomputed totals", guias_certas_base, kContas);
  alvos.AtLeast("baseline accounts recomputed", static_cast<double>(contas_base), kContas);
  return alvos.Finish();
}

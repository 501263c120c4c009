// 99 admission accounts of 40 procedure and 40 other-expense launches each, built into one 4.01.00
// hospitalisation message by the guide routine (its two reads per account, the value rules, the checks
// of missing data) inside one read transaction as the run's passes, against the same rows with the
// columns the guide writes read by one prepared statement per account and appended as plain pugixml
// elements, in the same run on the same embedded database. Prints both times and the ratio; exits
// non-zero above 3.
#include <pugixml.hpp>

#include <chrono>
#include <cstdio>

#include "bench/support/targets.h"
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
  t.Executa("INSERT INTO PROCEDIMENTO (ID_PROCED, CD_PROCED, DE_PROCED) VALUES (1, '31009050', 'APENDICECTOMIA')");
  t.Executa("INSERT INTO PROCEDIMENTO (ID_PROCED, CD_PROCED, DE_PROCED) VALUES (2, '60000597', 'DIÁRIA DE APARTAMENTO')");
  t.Executa(
      "EXECUTE BLOCK AS DECLARE C INTEGER = 1; DECLARE I INTEGER; BEGIN WHILE (C <= " + std::to_string(kContas) +
      ") DO BEGIN "
      "INSERT INTO INTERNACAO (ID_INTERNACAO, CD_UNIDADE, CD_INTERNACAO, NMATRICULA, DT_INTERNA, HR_INTERNA, DT_SAIDA, "
      "HR_SAIDA) VALUES (:C, 1, :C, 1, '2025-03-10', '08:30:00', '2025-03-13', '11:00:00'); "
      "INSERT INTO CONTAS (CD_CONTA, CD_UNIDADE, CD_CONVENIO, APRESENTACAO, NMATRICULA, ID_INTERNACAO, "
      "CD_GUIA_SOLICITACAO, DT_AUTORIZACAO, SENHA_AUTORIZACAO, CD_TIPO_INTER, CD_REGIME_INTER, CD_TISS_MOTIVO_SAIDA, "
      "CD_CID1, TOTAL_PROCEDIMENTO, TOTAL_DIARIA, TOTAL_GERAL) VALUES (:C, 1, 1, '03/2025', 1, :C, 'G' || :C, "
      "'2025-03-09', 'S' || :C, '1', '1', '12', 'K35.8', " + std::to_string(kLinhas * 100) + ", " +
      std::to_string(kLinhas * 50) + ", " + std::to_string(kLinhas * 150) + "); I = 0; WHILE (I < " +
      std::to_string(kLinhas) + ") DO BEGIN "
      "INSERT INTO CONTAS_LANCTOS (CD_CONTA, CD_ITEM, CD_MEDICO, ID_PROCED, CD_TISS_TABELA, QTD_REAL, VALOR_UNIT, "
      "VALOR_TOTAL, CD_GRAU_PARTICIPACAO, CD_VIA, DATA) VALUES (:C, 101 + :I, 'D1', 1, '22', 1, 100, 100, '00', 'U', "
      "'2025-03-11'); "
      "INSERT INTO CONTAS_LANCTOS (CD_CONTA, CD_ITEM, ID_PROCED, CD_TISS_TABELA, CD_TIPO_DESPESA, QTD_REAL, VALOR_UNIT, "
      "VALOR_TOTAL, DATA) VALUES (:C, 201 + :I, 2, '18', 5, 1, 50, 50, '2025-03-11'); I = I + 1; END C = C + 1; END END");
}

struct Contexto {
  Contexto() : t(test::OvluTeste::Cria(false)) {
    Preenche(*t);
    t->dm().AbreUnidadeAtual(1);
    TFiltroContasTiss f;
    f.unidade = 1;
    f.convenio = 1;
    f.apresentacao = "03/2025";
    std::vector<data::TParam> params;
    const std::string sql = SqlContasTiss(f, params);
    t->dm().AbreConsulta(contas, sql, params);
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

// The guide routine over every listed account into one message.
double Construtor(Contexto& c, const TVersaoTiss& v, int& guias, size_t& problemas) {
  TContextoTiss ctx;
  ctx.dm = &c.t->dm();
  ctx.contas = &c.contas;
  ctx.procr = &c.procr;
  ctx.municipio_unidade = "3106200";
  ctx.honorarios_em_guia = true;
  const auto inicio = Clock::now();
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
  return tempo;
}

// The same launches read by one prepared statement per account, each row appended as plain elements.
double Base(Contexto& c, int& guias) {
  auto att = c.t->principal().Open();
  auto tx = att->Start();
  const auto inicio = Clock::now();
  // The launch, its procedure, its professional with the insurer's code and the CBO, its stock item and
  // Brasindice codes: what the guide writes of a row.
  auto linhas = att->Prepare(
      *tx, "SELECT CL.CD_ITEM, CL.DATA, CL.CD_TISS_TABELA, P.CD_PROCED, P.DE_PROCED, CL.QTD_REAL, CL.VALOR_UNIT, "
           "CL.VALOR_TOTAL, CL.CD_GRAU_PARTICIPACAO, M.NOME, M.CPF, M.TIPCODIGO, M.NUMEROCR, M.UFCR, "
           "MC.CD_PROF_CONVENIO, E.CD_CBO, CL.CD_TIPO_DESPESA, C.DISC1, C.CD_CADEST_TISS, B.CD_TISS, B.CD_TUSS "
           "FROM CONTAS_LANCTOS CL JOIN CONTAS CT ON CT.CD_CONTA = CL.CD_CONTA "
           "LEFT JOIN PROCEDIMENTO P ON P.ID_PROCED = CL.ID_PROCED "
           "LEFT JOIN CADMEDICO M ON M.CD_MEDICO = CL.CD_MEDICO "
           "LEFT JOIN MEDICO_CONVENIO MC ON MC.CD_MEDICO = CL.CD_MEDICO AND MC.CD_CONVENIO = CT.CD_CONVENIO "
           "LEFT JOIN ESPECIALIDADES E ON E.CD_ESPEC = M.CARGO LEFT JOIN CADEST C ON C.CADPRO = CL.CADPRO "
           "LEFT JOIN BRASINDICE B ON B.CD_LABO = SUBSTRING(C.BRASINDICE FROM 1 FOR 3) AND "
           "B.CD_MEDI = SUBSTRING(C.BRASINDICE FROM 4 FOR 5) AND B.CD_APRE = SUBSTRING(C.BRASINDICE FROM 9 FOR 4) "
           "WHERE CL.CD_CONTA = ? ORDER BY CL.CD_ITEM");
  pugi::xml_document doc;
  pugi::xml_node lote = doc.append_child("ans:guiasTISS");
  guias = 0;
  for (c.contas.First(); !c.contas.Eof(); c.contas.Next()) {
    const int64_t conta = c.contas.FieldByName("CD_CONTA").AsInteger();
    pugi::xml_node g = lote.append_child("ans:guiaResumoInternacao");
    g.append_child("ans:numeroGuiaPrestador").text().set(std::to_string(conta).c_str());
    pugi::xml_node procs = g.append_child("ans:procedimentosExecutados");
    pugi::xml_node outras = g.append_child("ans:outrasDespesas");
    linhas->Bind(0, db::Value(conta));
    linhas->Open(*tx);
    while (linhas->Fetch()) {
      const bool procedimento = linhas->GetText(0)[0] == '1';
      pugi::xml_node l = procedimento ? procs.append_child("ans:procedimentoExecutado")
                                      : outras.append_child("ans:despesa").append_child("ans:servicosExecutados");
      for (size_t k = 1; k < linhas->Columns().size(); ++k)
        if (!linhas->IsNull(k))
          l.append_child(("ans:" + linhas->Columns()[k].alias).c_str()).text().set(linhas->GetText(k).c_str());
    }
    ++guias;
  }
  return std::chrono::duration<double>(Clock::now() - inicio).count();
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
  // The best of a few rounds of each, alternated, so that neither side alone warms the caches.
  for (int r = 0; r < kRodadas; ++r) {
    base = std::min(base, Base(c, guias_base));
    construtor = std::min(construtor, Construtor(c, v, guias, problemas));
  }
  std::printf("tiss_guias: %d admission accounts of %d procedure and %d other-expense launches, 4.01.00\n", kContas,
              kLinhas, kLinhas);
  std::printf("  baseline (one prepared statement per account, plain elements): %d guides in %.3f s\n", guias_base,
              base);
  std::printf("  hospitalisation guide routine: %d guides in %.3f s, %zu problems listed\n", guias, construtor,
              problemas);
  const double razao = construtor / base;
  std::printf("  ratio %.2f\n", razao);
  bench::Targets alvos;
  alvos.AtMost("guide routine / baseline", razao, 3.0);
  alvos.AtLeast("guides built", guias, kContas);
  alvos.AtMost("problems listed", static_cast<double>(problemas), 0);
  return alvos.Finish();
}

// The revaluation of a month of 20,000 AIHs over 20 units, five lines each (a team of three and two
// lines without role), through the form's run with its log pushed to a connected test client, beside the
// plain way on a fresh copy of the same month: the rows read by one SELECT, and per admission the same
// values written by one prepared UPDATE per row, the same change-log entries inserted in the log
// database and both committed together in two phases, as the form's per-admission save does. Checks
// that both sides leave the same rows and the same change log; prints both times and the ratio; fails
// above 3.
#include <chrono>
#include <cstdio>
#include <algorithm>
#include <cstdlib>
#include <array>
#include <map>

#include "bench/support/targets.h"
#include "hospital/f_recalcular_valores_aihs.h"
#include "hospital/u_valoracao_aih.h"
#include "platform/data/sql_connection.h"
#include "platform/db/firebird.h"
#include "shell/u_funcoes.h"
#include "shell/u_sessao.h"
#include "tests/tables/sessao_tabelas.h"

using namespace orv;

namespace {

constexpr double kLimite = 3.0;
// The month's AIHs (a smaller count may be given on the command line for a quick look).
int kAihs = 20000;

double Segundos(std::chrono::steady_clock::time_point desde) {
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - desde).count();
}

class THospedeiro : public web::Form {
 public:
  THospedeiro() : web::Form("frmHospedeiroBench") {
    Add<web::Button>("btnAbre", "Recalcular")->OnClick = [] {
      dm().AbreUnidadeAtual(1);
      frmRecalcular_Valores_AIH().Show();
    };
  }
};

void Preenche(test::BancosTabelas& b) {
  b.Executa("EXECUTE BLOCK AS DECLARE U INTEGER = 1; BEGIN WHILE (U <= 20) DO BEGIN INSERT INTO CADUNI "
            "(CD_UNIDADE, NOMEFANTASIA) VALUES (:U, 'UNIDADE ' || :U); U = U + 1; END END");
  for (const char* sql : {
           "INSERT INTO PROCEDIMENTO (ID_PROCED, CD_TABELA, CD_PROCED) VALUES (1, 'SUS', '0407040161')",
           "INSERT INTO PROCEDIMENTO (ID_PROCED, CD_TABELA, CD_PROCED) VALUES (4, 'SUS', '0201010038')",
           "INSERT INTO PROCEDIMENTO (ID_PROCED, CD_TABELA, CD_PROCED) VALUES (5, 'SUS', '0802010040')",
           "INSERT INTO PROCED_TABUNIF (ID_PROCED, PTOS_ATO, VLR_SH, VLR_SP) VALUES (1, 175, 497.20, 139.99)",
           "INSERT INTO PROCED_TABUNIF (ID_PROCED, PTOS_ATO, VLR_SH, VLR_SP) VALUES (4, 88, 123.70, 76.86)",
           "INSERT INTO PROCED_TABUNIF (ID_PROCED, PTOS_ATO, VLR_SH, VLR_SP) VALUES (5, 0, 8.00, 0)",
       })
    b.Executa(sql);
  b.Executa("EXECUTE BLOCK AS DECLARE I INTEGER = 1; BEGIN WHILE (I <= " + std::to_string(kAihs) +
            ") DO BEGIN INSERT INTO INTERNACAO (ID_INTERNACAO, CD_UNIDADE, CD_INTERNACAO, AIH, APRESENTACAO, "
            "DT_INTERNA) VALUES (:I, MOD(:I, 20) + 1, :I, '35241' || LPAD(:I, 8, '0'), '04/2024', '2024-03-15'); "
            "INSERT INTO INTER_PROCED_REALIZADO (ID_INTERNACAO, ID_ITEM, ID_PROCED, CD_EQUIPE, QTD_ATO) VALUES "
            "(:I, 1, 1, '1', 1); "
            "INSERT INTO INTER_PROCED_REALIZADO (ID_INTERNACAO, ID_ITEM, ID_PROCED, CD_EQUIPE, QTD_ATO) VALUES "
            "(:I, 2, 1, '2', 1); "
            "INSERT INTO INTER_PROCED_REALIZADO (ID_INTERNACAO, ID_ITEM, ID_PROCED, CD_EQUIPE, QTD_ATO) VALUES "
            "(:I, 3, 1, '6', 1); "
            "INSERT INTO INTER_PROCED_REALIZADO (ID_INTERNACAO, ID_ITEM, ID_PROCED, QTD_ATO) VALUES (:I, 4, 4, 2); "
            "INSERT INTO INTER_PROCED_REALIZADO (ID_INTERNACAO, ID_ITEM, ID_PROCED, QTD_ATO) VALUES (:I, 5, 5, 3); "
            "I = I + 1; END END");
}

db::Value Valor(const Decimal& d) { return db::Value(d.Rescale(4)); }

// A value as the change log writes it.
std::string Texto(data::FieldType tipo, const db::Value& v) { return ValorTexto(tipo, data::FromDbValue(v)); }

// The plain side, on its own fresh copy of the month: one SELECT of the month's rows with their stored
// values and table values, the same rules, and per admission one prepared UPDATE per row, the change
// log's entry of each row (its key, then each column the revaluation changes, old and new) inserted in
// the log database, and both transactions committed together in two phases, as a save does.
void Linha_de_base(const test::BancosTabelas& b) {
  auto att = b.Principal().Open();
  auto att_log = b.BancoLog().Open();
  auto leitura = att->Start();
  auto linhas = att->Prepare(
      *leitura,
      "SELECT PR.ID_INTERNACAO, PR.ID_ITEM, PR.ID_PROCED, PR.CD_EQUIPE, PR.QTD_ATO, PR.CMPT, T.PTOS_ATO, T.VLR_SH, "
      "T.VLR_SP, PR.PTOS_SP, PR.VAL_SH_DIRETO_PROPRIO, PR.VAL_SH_DIRETO_TERCEIRO, PR.VAL_SP_DIRETO_PROPRIO, "
      "PR.VAL_SP_DIRETO_TERCEIRO, PR.VAL_SP_RATEADO_PROPRIO, PR.VAL_SP_RATEADO_TERCEIRO FROM INTERNACAO I "
      "JOIN INTER_PROCED_REALIZADO PR ON PR.ID_INTERNACAO = I.ID_INTERNACAO "
      "LEFT JOIN PROCED_TABUNIF T ON T.ID_PROCED = PR.ID_PROCED WHERE I.APRESENTACAO = '04/2024' AND "
      "I.AIH IS NOT NULL ORDER BY I.CD_INTERNACAO, PR.ID_PROCED, PR.CD_EQUIPE");
  struct Linha {
    int64_t internacao, item, proced;
    std::string equipe;
    int qtd;
    aih::ValoresTabela t;
    db::Value cmpt;
    std::array<db::Value, 7> antes;  // PTOS_SP and the six values
  };
  std::vector<Linha> todas;
  linhas->Open(*leitura);
  while (linhas->Fetch()) {
    auto dec = [&](size_t k) { return linhas->IsNull(k) ? Decimal() : *Decimal::Parse(linhas->GetText(k)); };
    Linha l{linhas->GetInt(0), linhas->GetInt(1), linhas->GetInt(2), linhas->IsNull(3) ? "" : linhas->GetText(3),
            static_cast<int>(dec(4).Truncated()), {static_cast<int>(dec(6).Truncated()), dec(7), dec(8)},
            linhas->Get(5), {}};
    for (size_t c = 0; c < l.antes.size(); ++c) l.antes[c] = linhas->Get(9 + c);
    todas.push_back(std::move(l));
  }
  leitura->Commit();
  static const char* const kColunas[] = {"PTOS_SP",
                                         "VAL_SH_DIRETO_PROPRIO",
                                         "VAL_SH_DIRETO_TERCEIRO",
                                         "VAL_SP_DIRETO_PROPRIO",
                                         "VAL_SP_DIRETO_TERCEIRO",
                                         "VAL_SP_RATEADO_PROPRIO",
                                         "VAL_SP_RATEADO_TERCEIRO"};
  size_t k = 0;
  while (k < todas.size()) {
    auto tx = att->Start();
    auto tx_log = att_log->Start();
    auto atualiza = att->Prepare(
        *tx, "UPDATE INTER_PROCED_REALIZADO SET PTOS_SP = ?, VAL_SH_DIRETO_PROPRIO = ?, VAL_SH_DIRETO_TERCEIRO = ?, "
             "VAL_SP_DIRETO_PROPRIO = ?, VAL_SP_DIRETO_TERCEIRO = ?, VAL_SP_RATEADO_PROPRIO = ?, "
             "VAL_SP_RATEADO_TERCEIRO = ?, CMPT = ? WHERE ID_INTERNACAO = ? AND ID_ITEM = ?");
    db::BatchInsert log(*att_log, *tx_log, "LOG", {"USUARIO", "ACAO", "TABELA", "LOG"}, 4000);
    const int64_t internacao = todas[k].internacao;
    size_t fim = k;
    while (fim < todas.size() && todas[fim].internacao == internacao) ++fim;
    for (size_t r = k; r < fim; ++r) {
      const Linha& l = todas[r];
      aih::ValorLinha v;
      if (l.equipe.empty()) {
        v = aih::ValoraSemEquipe(l.t, l.qtd);
      } else {
        aih::PapeisEquipe papeis;
        papeis.set(1);
        for (size_t o = k; o < fim; ++o)
          if (todas[o].proced == l.proced && !todas[o].equipe.empty()) papeis.set(std::stoul(todas[o].equipe));
        v = aih::RateiaEquipe(l.t, papeis)[std::stoul(l.equipe)];
      }
      const db::Value cmpt = l.cmpt.IsNull() ? db::Value(std::string("03/2024")) : l.cmpt;
      const std::array<db::Value, 7> novos = {
          db::Value(static_cast<int64_t>(v.Pontos)), Valor(v.ShDiretoProprio),  Valor(v.ShDiretoTerceiro),
          Valor(v.SpDiretoProprio),                   Valor(v.SpDiretoTerceiro), Valor(v.SpRateadoProprio),
          Valor(v.SpRateadoTerceiro)};
      for (size_t p = 0; p < novos.size(); ++p) atualiza->Bind(p, novos[p]);
      atualiza->Bind(7, cmpt);
      atualiza->Bind(8, db::Value(l.internacao));
      atualiza->Bind(9, db::Value(l.item));
      atualiza->Execute(*tx);
      // The key does not change: the entry gives its old value only.
      std::string texto = "Old PK: ID_INTERNACAO=" + Texto(data::FieldType::Integer, db::Value(l.internacao)) +
                          " ID_ITEM=" + Texto(data::FieldType::Integer, db::Value(l.item)) +
                          "\r\n\r\n---[ Campo(s) Alterado(s) (Web)]---\r\n\r\n";
      const auto muda = [&](const char* coluna, data::FieldType tipo, const db::Value& antes, const db::Value& depois) {
        const std::string a = Texto(tipo, antes), d = Texto(tipo, depois);
        if (a == d && antes.IsNull() == depois.IsNull()) return;
        texto += std::string(coluna) + " -> Old=" + a + " -> New=" + (depois.IsNull() ? "Apagou" : d) + "\r\n";
      };
      for (size_t c = 0; c < novos.size(); ++c)
        muda(kColunas[c], data::FieldType::Decimal, l.antes[c], novos[c]);
      muda("CMPT", data::FieldType::String, l.cmpt, cmpt);
      log.Bind(0, db::Value(std::string("TESTE")));
      log.Bind(1, db::Value(std::string("ALTEROU")));
      log.Bind(2, db::Value(std::string("INTER_PROCED_REALIZADO")));
      log.Bind(3, db::Value(texto));
      log.AddRow();
    }
    log.Flush();
    db::Transaction::CommitTogether({tx.get(), tx_log.get()}, db::Transaction::NewGroup(), {});
    k = fim;
  }
}

// The change log's entries of the revaluation, in their order.
std::vector<std::string> Registro(const test::BancosTabelas& b) {
  return b.Linhas("SELECT USUARIO || '|' || ACAO || '|' || TABELA || '|' || LOG FROM LOG WHERE TABELA = "
                  "'INTER_PROCED_REALIZADO' ORDER BY 1",
                  true);
}

}  // namespace

int main(int argc, char** argv) {
  if (argc > 1) kAihs = std::max(1, std::atoi(argv[1]));
  test::BancosTabelas b, plano;
  Preenche(b);
  Preenche(plano);

  auto c = b.Abre("1", [] { return std::unique_ptr<web::Form>(std::make_unique<THospedeiro>()); });
  c->WaitFor([&] { return c->Has("btnAbre"); });
  c->Click("btnAbre");
  c->WaitFor([&] { return c->Has("btnAtualizar"); });
  const auto inicio = std::chrono::steady_clock::now();
  test::Clica(*c, "btnAtualizar", {{"edMesApresentacao", "04/2024"}});
  const bool terminou =
      c->WaitFor([&] { return c->Text("Memo1").find("---> Finalizado em") != std::string::npos; },
                 std::chrono::milliseconds(3600000));
  const double formulario = Segundos(inicio);
  const std::string log = c->Text("Memo1");
  const bool todas = log.find("Total de Internações atualizadas: " + std::to_string(kAihs)) != std::string::npos;
  std::printf("form's run:  %.3f s (%s)\n", formulario, todas ? "every admission saved" : "NOT every admission saved");
  c.reset();

  const auto base = std::chrono::steady_clock::now();
  Linha_de_base(plano);
  const double linha = Segundos(base);
  std::printf("baseline:    %.3f s\n", linha);
  const bool mesmas = b.Linhas("SELECT ID_INTERNACAO || ' ' || ID_ITEM || ' ' || COALESCE(PTOS_SP, '') || ' ' || "
                               "COALESCE(VAL_SH_DIRETO_PROPRIO, '') || ' ' || COALESCE(VAL_SP_RATEADO_TERCEIRO, '') "
                               "|| ' ' || COALESCE(CMPT, '') FROM INTER_PROCED_REALIZADO ORDER BY 1") ==
                      plano.Linhas("SELECT ID_INTERNACAO || ' ' || ID_ITEM || ' ' || COALESCE(PTOS_SP, '') || ' ' || "
                                   "COALESCE(VAL_SH_DIRETO_PROPRIO, '') || ' ' || COALESCE(VAL_SP_RATEADO_TERCEIRO, '') "
                                   "|| ' ' || COALESCE(CMPT, '') FROM INTER_PROCED_REALIZADO ORDER BY 1");
  const std::vector<std::string> log_form = Registro(b), log_base = Registro(plano);
  std::printf("rows alike on both sides: %s; change log: form %zu entries, baseline %zu, %s\n", mesmas ? "yes" : "NO",
              log_form.size(), log_base.size(), log_form == log_base ? "alike" : "NOT alike");
  for (size_t i = 0; i < std::min(log_form.size(), log_base.size()); ++i)
    if (log_form[i] != log_base[i]) {
      std::printf("  first entry that differs:\n    form:     %s\n    baseline: %s\n", log_form[i].c_str(),
                  log_base[i].c_str());
      break;
    }
  const double razao = formulario / linha;
  std::printf("ratio:       %.2f\n", razao);
  bench::Targets alvos;
  alvos.AtLeast("every admission revalued through the form", terminou && todas ? 1 : 0, 1);
  alvos.AtLeast("same rows and change log on both sides", mesmas && log_form == log_base ? 1 : 0, 1);
  alvos.AtMost("form's run / SELECT and prepared UPDATEs", razao, kLimite);
  return alvos.Finish();
}

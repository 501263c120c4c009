// The revaluation of a month of 20,000 AIHs over 20 units, five lines each (a team of three and two
// lines without role), through the form's run with its log pushed to a connected test client, beside the
// same rows read by one SELECT and the same values written by one prepared UPDATE per row with one commit
// per admission, on one fresh embedded database. Prints both times and the ratio; fails above 3.
#include <chrono>
#include <cstdio>
#include <algorithm>
#include <cstdlib>
#include <map>

#include "bench/support/targets.h"
#include "hospital/f_recalcular_valores_aihs.h"
#include "hospital/u_valoracao_aih.h"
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

// The plain side: one SELECT of the month's rows with their table values, the same rules, one prepared
// UPDATE per row and one commit per admission.
void Linha_de_base(const test::BancosTabelas& b) {
  auto att = b.Principal().Open();
  auto leitura = att->Start();
  auto linhas = att->Prepare(
      *leitura,
      "SELECT PR.ID_INTERNACAO, PR.ID_ITEM, PR.ID_PROCED, PR.CD_EQUIPE, PR.QTD_ATO, PR.CMPT, T.PTOS_ATO, T.VLR_SH, "
      "T.VLR_SP FROM INTERNACAO I JOIN INTER_PROCED_REALIZADO PR ON PR.ID_INTERNACAO = I.ID_INTERNACAO "
      "LEFT JOIN PROCED_TABUNIF T ON T.ID_PROCED = PR.ID_PROCED WHERE I.APRESENTACAO = '04/2024' AND "
      "I.AIH IS NOT NULL ORDER BY I.CD_INTERNACAO, PR.ID_PROCED, PR.CD_EQUIPE");
  struct Linha {
    int64_t internacao, item, proced;
    std::string equipe;
    int qtd;
    aih::ValoresTabela t;
  };
  std::vector<Linha> todas;
  linhas->Open(*leitura);
  while (linhas->Fetch()) {
    auto dec = [&](size_t k) { return linhas->IsNull(k) ? Decimal() : *Decimal::Parse(linhas->GetText(k)); };
    todas.push_back({linhas->GetInt(0), linhas->GetInt(1), linhas->GetInt(2), linhas->IsNull(3) ? "" : linhas->GetText(3),
                     static_cast<int>(dec(4).Truncated()), {static_cast<int>(dec(6).Truncated()), dec(7), dec(8)}});
  }
  leitura->Commit();
  size_t k = 0;
  while (k < todas.size()) {
    auto tx = att->Start();
    auto atualiza = att->Prepare(
        *tx, "UPDATE INTER_PROCED_REALIZADO SET PTOS_SP = ?, VAL_SH_DIRETO_PROPRIO = ?, VAL_SH_DIRETO_TERCEIRO = ?, "
             "VAL_SP_DIRETO_PROPRIO = ?, VAL_SP_DIRETO_TERCEIRO = ?, VAL_SP_RATEADO_PROPRIO = ?, "
             "VAL_SP_RATEADO_TERCEIRO = ?, CMPT = COALESCE(CMPT, '03/2024') WHERE ID_INTERNACAO = ? AND ID_ITEM = ?");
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
      const std::vector<db::Value> valores = {
          db::Value(static_cast<int64_t>(v.Pontos)), Valor(v.ShDiretoProprio),  Valor(v.ShDiretoTerceiro),
          Valor(v.SpDiretoProprio),                   Valor(v.SpDiretoTerceiro), Valor(v.SpRateadoProprio),
          Valor(v.SpRateadoTerceiro),                 db::Value(l.internacao),   db::Value(l.item)};
      for (size_t p = 0; p < valores.size(); ++p) atualiza->Bind(p, valores[p]);
      atualiza->Execute(*tx);
    }
    tx->Commit();
    k = fim;
  }
}

}  // namespace

int main(int argc, char** argv) {
  if (argc > 1) kAihs = std::max(1, std::atoi(argv[1]));
  test::BancosTabelas b;
  Preenche(b);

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
  Linha_de_base(b);
  const double linha = Segundos(base);
  std::printf("baseline:    %.3f s\n", linha);
  const double razao = formulario / linha;
  std::printf("ratio:       %.2f\n", razao);
  bench::Targets alvos;
  alvos.AtLeast("every admission revalued through the form", terminou && todas ? 1 : 0, 1);
  alvos.AtMost("form's run / SELECT and prepared UPDATEs", razao, kLimite);
  return alvos.Finish();
}

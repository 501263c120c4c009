// The largest SISAIH01 file the layout allows, 999 AIHs of 20 lines (deliveries, OPM and team procedures
// among them), made by the form's run with its progress pushed to a connected test client, beside the same
// rows read by one plain SELECT each (the team detail and the CID codes by join) and written as records of
// the same lengths by plain appends, on one fresh embedded database. Prints both times and the ratio; fails
// when the ratio is above 3. The AIHs' patients are ten, one with a phone with the country code and a house
// number of seven digits.
#include <chrono>
#include <cstdio>
#include <fstream>
#include <map>

#include "bench/support/targets.h"
#include "hospital/f_fatura_aih.h"
#include "model/u_classe_logica_fatura_aih.h"
#include "shell/u_sessao.h"
#include "tests/hospital/dados_sisaih.h"
#include "tests/support/temp_dir.h"
#include "tests/tables/sessao_tabelas.h"

using namespace orv;

namespace {

constexpr double kLimite = 3.0;
constexpr int kAihs = 999;
constexpr int kLinhas = 20;

double Segundos(std::chrono::steady_clock::time_point desde) {
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - desde).count();
}

class THospedeiro : public web::Form {
 public:
  THospedeiro() : web::Form("frmHospedeiroBench") {
    Add<web::Button>("btnAbre", "SISAIH")->OnClick = [] {
      dm().AbreUnidadeAtual(1);
      frmExporta_AIH().Show();
    };
  }
};

// The month: the tests' four AIHs and as many more as the file numbers, each of 20 lines.
void Preenche(test::BancosTabelas& b) {
  for (const std::string& sql : test::kMes) b.Executa(sql);
  for (const std::string& sql : test::LinhasDoMes()) b.Executa(sql);
  // Ten patients; the tenth with a phone with the country code and a house number of seven digits.
  b.Executa("EXECUTE BLOCK AS DECLARE I INTEGER = 4; BEGIN WHILE (I <= 10) DO BEGIN INSERT INTO CADSOCIAL "
            "(NMATRICULA, NOME, DATANASCIMENTO, SEXO, ENDERECO, NUMERO, CD_MUNICIPIO, CEP, FONE) VALUES (:I, "
            "'PACIENTE ' || :I, '1970-01-01', 'M', 'RUA XV', IIF(:I = 10, '1234567', '10'), '3550308', '01000-000', "
            "IIF(:I = 10, '5516333344445', '11 3333 2222')); I = I + 1; END END");
  std::string lote = "EXECUTE BLOCK AS DECLARE I INTEGER = 0; DECLARE K INTEGER; BEGIN WHILE (I < " +
                     std::to_string(kAihs - 4) +
                     ") DO BEGIN "
                     "INSERT INTO INTERNACAO (ID_INTERNACAO, CD_UNIDADE, CD_INTERNACAO, NMATRICULA, AIH, APRESENTACAO, "
                     "DT_EMISSAO, DT_INTERNA, DT_SAIDA, CD_MODALIDADE, CD_CLINICA, CD_CARATER_INTERNA, CD_COBRANCA, "
                     "ID_PROCED, ID_PROCED_REA, CD_CID_PRINC, CD_CID_SEC, CD_MEDICO_RESPONSAVEL, CD_LEITO, NRO_VIVOS, "
                     "NRO_DECL_NASCTO, DATA_EMISSAO_RN) VALUES (5000 + :I, 1, 5000 + :I, MOD(:I, 10) + 1, "
                     "'35251' || LPAD(:I, 8, '0'), '10/2025', '2025-10-01', '2025-10-02', '2025-10-08', '02', '03', "
                     "'01', '12', 10, 10, 'A01', 'B02', 'RESP', '0012', IIF(MOD(:I, 3) = 0, 1, NULL), "
                     "IIF(MOD(:I, 3) = 0, '12345678901', NULL), '2025-10-05'); "
                     "K = 1; WHILE (K <= " +
                     std::to_string(kLinhas) +
                     ") DO BEGIN "
                     "INSERT INTO INTER_PROCED_REALIZADO (ID_INTERNACAO, ID_ITEM, ID_PROCED, CD_MEDICO, CD_CBO, "
                     "CD_EQUIPE, QTD_ATO, CMPT, REGISTRO_ANVISA, OPM_CNPJ_FABR) VALUES (5000 + :I, :K, "
                     "DECODE(:K, 1, 10, 2, 10, 3, 10, 4, 11, 5, 11, 12), DECODE(:K, 1, 'CIR', 2, 'AUX', 3, 'ANE', 4, "
                     "'LAB', 5, 'LAB', 'CLI'), DECODE(:K, 1, '225125', 2, '225130', 3, '225151', NULL), "
                     "DECODE(:K, 1, '1', 2, '2', 3, '6', NULL), 1, '10/2025', IIF(:K IN (4, 5), '10349000123', NULL), "
                     "IIF(:K IN (4, 5), '11222333000181', NULL)); K = K + 1; END I = I + 1; END END";
  b.Executa(lote);
}

// The plain side: the same rows by one SELECT each, and records of the file's lengths by appends.
size_t Linha_de_base(const test::BancosTabelas& b, const std::filesystem::path& destino) {
  auto att = b.Principal().Open();
  auto tx = att->Start();
  const std::string filtro =
      " WHERE I.APRESENTACAO = '10/2025' AND I.CD_UNIDADE = 1 AND I.AIH IS NOT NULL";
  auto linhas = att->Prepare(
      *tx, "SELECT PR.*, M.CPF, M.CNS, M.FLG_CREDOR, M.FLG_TIPO, M.CD_TIPO_VINCULO, P.CD_PROCED, TC.CD_CHECK "
           "FROM INTER_PROCED_REALIZADO PR LEFT JOIN CADMEDICO M ON M.CD_MEDICO = PR.CD_MEDICO "
           "LEFT JOIN PROCEDIMENTO P ON P.ID_PROCED = PR.ID_PROCED "
           "LEFT JOIN TU_CHECK TC ON TC.CD_PROCED = P.CD_PROCED AND TC.CD_CHECK = 10008 "
           "WHERE PR.ID_INTERNACAO IN (SELECT I.ID_INTERNACAO FROM INTERNACAO I" + filtro +
           ") ORDER BY PR.ID_INTERNACAO, PR.ID_ITEM");
  std::map<std::string, std::vector<std::pair<std::string, bool>>> por_aih;
  linhas->Open(*tx);
  const size_t proced = linhas->ColumnCount() - 2;
  while (linhas->Fetch()) {
    std::string l;
    for (size_t k = 0; k < linhas->ColumnCount(); ++k) l += linhas->IsNull(k) ? "" : linhas->GetText(k);
    l.resize(79, '0');
    por_aih[linhas->GetText(0)].emplace_back(std::move(l), linhas->GetText(proced).rfind("07", 0) == 0);
  }
  std::string sql = TFatura_aih::Classe().Get_SQL(kSGBD, 0);
  sql.insert(sql.find(" FROM INTERNACAO I "), ", C1.CD_CID AS CID1, C2.CD_CID AS CID2");
  sql += " LEFT JOIN CID C1 ON C1.CD_CID = I.CD_CID_PRINC || '.0' LEFT JOIN CID C2 ON C2.CD_CID = I.CD_CID_SEC || '.0'" +
         filtro + " ORDER BY I.CD_INTERNACAO, I.ID_INTERNACAO";
  auto aihs = att->Prepare(*tx, sql);
  aihs->Open(*tx);
  const size_t vivos = static_cast<size_t>(aihs->ColumnIndex("NRO_VIVOS"));
  std::ofstream saida(destino, std::ios::binary | std::ios::trunc);
  while (aihs->Fetch()) {
    std::string base;
    for (size_t k = 0; k < aihs->ColumnCount(); ++k) base += aihs->IsNull(k) ? "" : aihs->GetText(k);
    const auto& ls = por_aih[aihs->GetText(0)];
    size_t proxima = 0, opm = 0;
    do {
      std::string r = base;
      r.resize(663, ' ');
      for (int k = 0; k < 9; ++k, ++proxima) {
        r += proxima < ls.size() ? ls[proxima].first : std::string(79, '0');
        if (proxima < ls.size() && ls[proxima].second) ++opm;
      }
      r.resize(proxima <= 9 ? 1799 : 1600, '0');
      saida << r << "\r\n";
    } while (proxima < ls.size());
    if (!aihs->IsNull(vivos) && aihs->GetText(vivos) != "0") saida << std::string(1600, '0') << "\r\n";
    if (opm > 0) saida << std::string(1600, ' ') << "\r\n";
  }
  saida.put('\x1A');
  saida.close();
  return std::filesystem::file_size(destino);
}

}  // namespace

int main() {
  test::BancosTabelas b;
  Preenche(b);

  // The form's run, its progress pushed to the client.
  auto c = b.Abre("1", [] { return std::unique_ptr<web::Form>(std::make_unique<THospedeiro>()); });
  c->WaitFor([&] { return c->Has("btnAbre"); });
  c->Click("btnAbre");
  c->WaitFor([&] { return c->Has("btnSalvar"); });
  const auto inicio = std::chrono::steady_clock::now();
  test::Clica(*c, "btnSalvar", {{"edApresentacao", "10/2025"}, {"chSolicitante", "false"}});
  bool baixou = false;
  c->WaitFor([&] {
    for (const auto& op : c->Ops())
      if (op["op"] == "download") baixou = true;
    return baixou;
  }, std::chrono::milliseconds(600000));
  const double formulario = Segundos(inicio);
  const std::filesystem::path arquivo = c->session().CacheDir() / "AIH202510.TXT";
  const size_t bytes = baixou ? std::filesystem::file_size(arquivo) : 0;
  std::printf("form's run:  %.3f s, %zu bytes (%s)\n", formulario, bytes, test::UltimaMensagemDaSessao(*c).c_str());

  test::TempDir pasta("bench-sisaih");
  const auto base = std::chrono::steady_clock::now();
  const size_t bytes_base = Linha_de_base(b, pasta / "AIH202510.TXT");
  const double linha = Segundos(base);
  std::printf("baseline:    %.3f s, %zu bytes\n", linha, bytes_base);
  const double razao = formulario / linha;
  std::printf("ratio:       %.2f\n", razao);
  bench::Targets alvos;
  alvos.AtLeast("file written through the form", baixou ? 1 : 0, 1);
  alvos.AtLeast("baseline writes as many bytes", bytes_base == bytes ? 1 : 0, 1);
  alvos.AtMost("form's run / plain SELECT and appends", razao, kLimite);
  return alvos.Finish();
}

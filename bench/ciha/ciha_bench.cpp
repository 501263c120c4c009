// A month of the CIHA export over 20 units: 20,000 individualised rows (8,000 admissions, 8,000 sheet lines,
// 4,000 SADT lines) and 200,000 consolidated source rows, in both layouts, made by the form's run with its
// progress pushed to a connected test client, beside the same queries read by plain SELECTs and records of
// the same lengths written by plain appends, on one fresh embedded database. Prints both times and the
// ratio; fails when the ratio is above 3. One patient in ten has a phone with the country code and a house
// number of seven digits, which the files cut.
#include <chrono>
#include <cstdio>
#include <fstream>
#include <set>

#include "bench/support/targets.h"
#include "hospital/f_cih_exporta.h"
#include "model/u_classe_Internacao.h"
#include "model/u_producao_extracao.h"
#include "shell/u_sessao.h"
#include "tests/support/temp_dir.h"
#include "tests/tables/sessao_tabelas.h"

using namespace orv;

namespace {

constexpr double kLimite = 3.0;

double Segundos(std::chrono::steady_clock::time_point desde) {
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - desde).count();
}

// A form with one button, needed because the unit must be opened and the export form shown from
// within a session's own event.
class THospedeiro : public web::Form {
 public:
  THospedeiro() : web::Form("frmHospedeiroBench") {
    Add<web::Button>("btnAbre", "CIHA")->OnClick = [] {
      dm().AbreUnidadeAtual(1);
      frmConv_Exporta_CIH().Show();
    };
  }
};

// The totals follow from the blocks' loops. Individual rows: 8,000 admissions, 4,000 sheets with 2
// lines and 4,000 SADT orders with 1, which is 20,000. Counted rows: 40,000 sheet lines, 20,000
// production entries, 20,000 SADT lines, 80,000 laboratory items and 40,000 radiology items, which
// is 200,000. Changing a loop bound changes the size of the measurement.
void Preenche(test::BancosTabelas& b) {
  // These rows come first because the blocks below refer to them. Payers 10 to 12 are picked by 10
  // + MOD(:I, 3). The two procedures under register 02 are used for the individual lines, the four
  // under 01 for the counted ones, so a code moved between registers changes both totals.
  for (const char* sql : {
           "INSERT INTO CADMUN (CD_MUNICIPIO, MUNICIPIO, UF) VALUES ('3548500', 'SAO CARLOS', 'SP')",
           "INSERT INTO CONVENIOS (CD_CONVENIO, NOME, TIPO_CIH, REGISTRO_ANS, CNPJ) VALUES (10, 'PRIVADO', '1', "
           "'12345', '11.222.333/0001-81')",
           "INSERT INTO CONVENIOS (CD_CONVENIO, NOME, TIPO_CIH, REGISTRO_ANS, CNPJ) VALUES (11, 'PUBLICO', '6', "
           "'654321', '22.333.444/0001-90')",
           "INSERT INTO CONVENIOS (CD_CONVENIO, NOME, TIPO_CIH, CNPJ) VALUES (12, 'CONSORCIO', '13', "
           "'33.444.555/0001-00')",
           "INSERT INTO PROCEDIMENTO (ID_PROCED, CD_TABELA, CD_PROCED, DE_PROCED) VALUES (20, 'UNIFICADA', "
           "'0411010034', 'PARTO CESARIANO')",
           "INSERT INTO CADPROCED (CD_PROCED, NOME) VALUES ('0301010072', 'CONSULTA MEDICA EM ATENCAO "
           "ESPECIALIZADA')",
           "INSERT INTO CADPROCED (CD_PROCED, NOME) VALUES ('0205020046', 'ULTRASSONOGRAFIA DE ABDOMEN TOTAL')",
           "INSERT INTO PR_CIH (CD_REGISTRO, CD_PROCED) VALUES ('02', '0301010072')",
           "INSERT INTO PR_CIH (CD_REGISTRO, CD_PROCED) VALUES ('02', '0205020046')",
           "INSERT INTO PR_CIH (CD_REGISTRO, CD_PROCED) VALUES ('01', '0202020380')",
           "INSERT INTO PR_CIH (CD_REGISTRO, CD_PROCED) VALUES ('01', '0202010473')",
           "INSERT INTO PR_CIH (CD_REGISTRO, CD_PROCED) VALUES ('01', '0204030153')",
           "INSERT INTO PR_CIH (CD_REGISTRO, CD_PROCED) VALUES ('01', '0301100039')",
           "INSERT INTO EXAMES (CD_EXAME, CD_PROCED) VALUES ('HEM', '0202020380')",
           "INSERT INTO EXAMES (CD_EXAME, CD_PROCED) VALUES ('GLI', '0202010473')",
           "INSERT INTO RX_EXAME (CD_RX_EXAME, CD_PROCED) VALUES (1, '0204030153')",
       })
    b.Executa(sql);
  // The 20 units and 2,000 patients are the ranges that MOD(:I, 20) + 1 and MOD(:I, 2000) + 1 draw
  // from later; shrinking them here would leave rows pointing at units or patients that do not
  // exist.
  b.Executa(
      "EXECUTE BLOCK AS DECLARE I INTEGER = 1; BEGIN WHILE (I <= 20) DO BEGIN INSERT INTO CADUNI (CD_UNIDADE, "
      "NOMEFANTASIA, CNES) VALUES (:I, 'UNIDADE ' || :I, 2000000 + :I); I = I + 1; END "
      "I = 1; WHILE (I <= 2000) DO BEGIN INSERT INTO CADSOCIAL (NMATRICULA, NOME, DATANASCIMENTO, SEXO, ENDERECO, "
      "NUMERO, CD_MUNICIPIO, CEP, NCARTAO, CONV_CARTEIRA, FONE) VALUES (:I, 'PACIENTE ' || :I, '1980-01-01', 'F', "
      "'RUA DAS FLORES', IIF(MOD(:I, 10) = 0, '1234567', '12'), '3548500', '13560-000', '898001160458337', "
      "'0001234567', IIF(MOD(:I, 10) = 0, '5516333344445', NULL)); I = I + 1; END END");
  // Admissions, each with its CIH row.
  b.Executa(
      "EXECUTE BLOCK AS DECLARE I INTEGER = 0; BEGIN WHILE (I < 8000) DO BEGIN INSERT INTO INTERNACAO "
      "(ID_INTERNACAO, CD_UNIDADE, CD_INTERNACAO, NMATRICULA, CD_CONVENIO, APRESENTACAO, DT_INTERNA, DT_SAIDA, "
      "CD_COBRANCA, ID_PROCED_REA, CD_CID_PRINC, NRO_VIVOS, NRO_DECL_NASCTO, MES_INI_UTI, FLG_REAPRESENTACAO) "
      "VALUES (10000 + :I, MOD(:I, 20) + 1, 10000 + :I, MOD(:I, 2000) + 1, 10 + MOD(:I, 3), '10/2025', "
      "'2025-10-01', '2025-10-05', '12', 20, 'O82', 1, '12345678901', 2, 'N'); INSERT INTO CIH (CD_CIH, "
      "APRESENTACAO, ID_INTERNACAO, CD_GUIA_SOLICITACAO) VALUES (10000 + :I, '10/2025', 10000 + :I, 'G' || :I); "
      "I = I + 1; END END");
  // 4,000 sheets of two individual lines, ten counted lines and five production entries; 4,000 SADT orders
  // of one individual line and five counted ones.
  b.Executa(
      "EXECUTE BLOCK AS DECLARE I INTEGER = 0; DECLARE K INTEGER; DECLARE U INTEGER; BEGIN WHILE (I < 4000) DO "
      "BEGIN U = MOD(:I, 20) + 1; INSERT INTO FICHAATENDIMENTO (CD_UNIDADE, NFICHA, NMATRICULA, CD_CONVENIO, DATA) "
      "VALUES (:U, 20000 + :I, MOD(:I, 2000) + 1, 10 + MOD(:I, 3), '2025-10-15'); INSERT INTO CIH (CD_CIH, "
      "APRESENTACAO, CD_UNIDADE_FICHA, NFICHA) VALUES (20000 + :I, '10/2025', :U, 20000 + :I); "
      "INSERT INTO SADT (CD_UNIDADE, NFICHA, NMATRICULA, CD_CONVENIO, DATA) VALUES (:U, 30000 + :I, "
      "MOD(:I, 2000) + 1, 10 + MOD(:I, 3), '2025-10-20'); INSERT INTO CIH (CD_CIH, APRESENTACAO, CD_UNIDADE_SADT, "
      "NSADT) VALUES (30000 + :I, '10/2025', :U, 30000 + :I); "
      "K = 1; WHILE (K <= 12) DO BEGIN INSERT INTO PROCEDFICHA (CD_UNIDADE, NFICHA, CODIGO, CD_PROCED, CD_CID) "
      "VALUES (:U, 20000 + :I, :K, IIF(:K <= 2, '0301010072', '0301100039'), 'J06.9'); K = K + 1; END "
      "K = 1; WHILE (K <= 5) DO BEGIN INSERT INTO PRODUCAO (CD_UNIDADE, NPRODUCAO, NFICHA, DATA, CD_PROCED, QTD) "
      "VALUES (:U, :I * 5 + :K, 20000 + :I, '2025-10-15', '0301100039', 1); K = K + 1; END "
      "K = 1; WHILE (K <= 6) DO BEGIN INSERT INTO PROCEDSADT (CODIGO, CD_UNIDADE, NFICHA, CD_PROCED, CD_CID, QTD) "
      "VALUES (:I * 6 + :K, :U, 30000 + :I, IIF(:K = 1, '0205020046', '0202010473'), 'R10', 1); K = K + 1; END "
      "I = I + 1; END END");
  // 40,000 laboratory requests of two items, 40,000 radiology requests of one.
  b.Executa(
      "EXECUTE BLOCK AS DECLARE I INTEGER = 0; DECLARE U INTEGER; BEGIN WHILE (I < 40000) DO BEGIN "
      "U = MOD(:I, 20) + 1; INSERT INTO EX_REQUISICAO (CD_UNIDADE, NR_REQUI, NMATRICULA, CD_CONVENIO, DT_REQUER) "
      "VALUES (:U, :I, MOD(:I, 2000) + 1, 10 + MOD(:I, 3), '2025-10-05'); INSERT INTO EX_REQ_ITENS (CD_UNIDADE, "
      "NR_REQUI, CD_EXAME, FLAG_SITUACAO) VALUES (:U, :I, 'HEM', 'I'); INSERT INTO EX_REQ_ITENS (CD_UNIDADE, "
      "NR_REQUI, CD_EXAME, FLAG_SITUACAO) VALUES (:U, :I, 'GLI', 'P'); INSERT INTO RX_REQUISICAO (CD_UNIDADE, "
      "RX_REQ_NUMERO, NMATRICULA, CD_CONVENIO, DT_REQ) VALUES (:U, :I, MOD(:I, 2000) + 1, 10 + MOD(:I, 3), "
      "'2025-10-07'); INSERT INTO RX_REQ_ITEM (CD_UNIDADE, RX_REQ_NUMERO, CD_RX_EXAME, FLG_STATUS) VALUES (:U, :I, "
      "1, 'R'); I = I + 1; END END");
}

// The query text with its values written in.
std::string Literal(std::string sql) {
  // The month must be the one typed into the form, 10/2025, and the two dates are its first and
  // last day; otherwise the two sides would read different rows.
  for (const auto& [nome, valor] : {std::pair<std::string, std::string>{":APRESENTACAO", "'10/2025'"},
                                    {":DATA1", "'2025-10-01'"},
                                    {":DATA2", "'2025-10-31'"}})
    for (size_t p = sql.find(nome); p != std::string::npos; p = sql.find(nome)) sql.replace(p, nome.size(), valor);
  return sql;
}

// The plain side: the export's queries by plain SELECTs and records of the file's lengths by appends.
size_t Linha_de_base(const test::BancosTabelas& b, const std::filesystem::path& pasta, bool versao2) {
  auto att = b.Principal().Open();
  auto tx = att->Start();
  std::ofstream remessa, pacientes, individual, consolidado;
  // Version 2 puts all records into one file, while version 1 splits them into patients,
  // individual rows and totals. Binary mode keeps the line ends exactly as written, which the byte
  // comparison needs.
  if (versao2) {
    remessa.open(pasta / "remessa.txt", std::ios::binary | std::ios::trunc);
  } else {
    pacientes.open(pasta / "pacientes.txt", std::ios::binary | std::ios::trunc);
    individual.open(pasta / "individual.txt", std::ios::binary | std::ios::trunc);
    consolidado.open(pasta / "consolidado.txt", std::ios::binary | std::ios::trunc);
  }
  // Shared by the three queries below, so a patient met among the admissions is not written again
  // for a sheet or a SADT order.
  std::set<std::string> vistos;
  auto registro = [](std::string r, size_t tamanho) {
    // Fills with blanks or cuts to the fixed length, so the size of the files depends on the
    // number of records and not on their contents. With the line end, a 609-character record takes
    // 611 bytes.
    r.resize(tamanho, ' ');
    return r + "\r\n";
  };
  for (const std::string& sql :
       {TInternacao::Classe().Get_SQL(kSGBD, 29) + " ORDER BY UN.CNES, I.CD_INTERNACAO",
        extracao::CihaDetalhe(extracao::Fonte::Ficha, false) + " ORDER BY 19, 20, 1, 14",
        extracao::CihaDetalhe(extracao::Fonte::Sadt, false) + " ORDER BY 19, 20, 1, 14"}) {
    // The values are already in the text, so there is nothing to bind before opening.
    auto q = att->Prepare(*tx, Literal(sql));
    q->Open(*tx);
    // Looked up by name for each query, as the column's position need not be the same in all
    // three.
    const size_t matricula = static_cast<size_t>(q->ColumnIndex("NMATRICULA"));
    while (q->Fetch()) {
      std::string linha;
      // Every column is read and joined, nulls as empty text, so that fetching the full row is
      // part of the baseline's cost.
      for (size_t k = 0; k < q->ColumnCount(); ++k) linha += q->IsNull(k) ? "" : q->GetText(k);
      if (versao2) {
        // One record per row, with no separate patient record in this version.
        remessa << registro(linha, 609);
        continue;
      }
      individual << registro(linha, 248);
      // insert reports true only for a number not yet in the set, so each patient gets one record
      // however many rows they have.
      if (vistos.insert(q->GetText(matricula)).second) pacientes << registro(linha, 159);
    }
  }
  // The set merges rows with equal keys across the five sources, so a combination found in two of
  // them is written as one total.
  std::set<std::string> totais;
  for (extracao::FonteCiha f : {extracao::FonteCiha::Laboratorio, extracao::FonteCiha::Radiologia,
                                extracao::FonteCiha::Ficha, extracao::FonteCiha::Producao, extracao::FonteCiha::Sadt}) {
    auto q = att->Prepare(*tx, Literal(extracao::CihaContagem(f, extracao::FormaCiha::PorUnidadeMes)));
    q->Open(*tx);
    while (q->Fetch())
      totais.insert((versao2 ? q->GetText(0) : std::string()) + "|" + q->GetText(2) + "|" +
                    (q->IsNull(4) ? "" : q->GetText(4)) + "|" + (q->IsNull(5) ? "" : q->GetText(5)));
  }
  // The loop runs over a sorted set, after all five sources are read, because a total can only be
  // written once when every source has been merged.
  for (const std::string& t : totais) (versao2 ? remessa : consolidado) << registro(t, versao2 ? 38 : 30);
  size_t bytes = 0;
  if (versao2) {
    // Closed before its size is asked for, so that text still in the stream's buffer is counted.
    remessa.close();
    return std::filesystem::file_size(pasta / "remessa.txt");
  }
  for (std::ofstream* o : {&pacientes, &individual, &consolidado}) {
    // Each version 1 file ends in this one byte, which adds three bytes to the total.
    o->put('\x1A');
    o->close();
  }
  for (const char* n : {"pacientes.txt", "individual.txt", "consolidado.txt"}) bytes += std::filesystem::file_size(pasta / n);
  return bytes;
}

// The form's run of one layout: seconds and bytes of the files it offered.
std::pair<double, size_t> Formulario(web::test::TestClient& c, const std::string& versao, size_t arquivos) {
  // Remembers how many operations the client already had, so the download from the previous
  // version's run is not taken for this one's.
  const size_t antes = c.Ops().size();
  const auto inicio = std::chrono::steady_clock::now();
  test::Clica(c, "btnGerar", {{"edApresentacao", "10/2025"}, {"cbVersao", versao}});
  std::vector<std::string> nomes;
  // The list is rebuilt from that mark at every check, and the wait ends when the expected number
  // of downloads has arrived, or after ten minutes.
  c.WaitFor([&] {
    nomes.clear();
    const auto ops = c.Ops();
    for (size_t k = antes; k < ops.size(); ++k)
      if (ops[k]["op"] == "download") nomes.push_back(ops[k]["name"]);
    return nomes.size() == arquivos;
  }, std::chrono::milliseconds(600000));
  // The time is taken before the file sizes are read, so that work is not charged to the form.
  const double s = Segundos(inicio);
  size_t bytes = 0;
  // The offered names are looked up in the session's cache directory, so the client must still be
  // alive here.
  for (const std::string& n : nomes) bytes += std::filesystem::file_size(c.session().CacheDir() / n);
  return {s, bytes};
}

}  // namespace

int main() {
  test::BancosTabelas b;
  Preenche(b);
  auto c = b.Abre("1", [] { return std::unique_ptr<web::Form>(std::make_unique<THospedeiro>()); });
  c->WaitFor([&] { return c->Has("btnAbre"); });
  c->Click("btnAbre");
  // Waits for the export form's own button, so that the first timed run does not include opening
  // the form.
  c->WaitFor([&] { return c->Has("btnGerar"); });

  bench::Targets alvos;
  test::TempDir pasta("bench-ciha");
  // The number beside each version is how many files its run offers: one for version 2, three for
  // version 1.
  for (const auto& [versao, arquivos] : {std::pair<std::string, size_t>{"2", 1}, {"1", 3}}) {
    const auto [formulario, bytes] = Formulario(*c, versao, arquivos);
    std::printf("version %s form's run: %.3f s, %zu bytes (%s)\n", versao.c_str(), formulario, bytes,
                test::UltimaMensagemDaSessao(*c).c_str());
    const auto base = std::chrono::steady_clock::now();
    // Writes into a temporary directory of its own, with the same layout as the run just timed.
    const size_t bytes_base = Linha_de_base(b, pasta.path(), versao == "2");
    const double linha = Segundos(base);
    std::printf("version %s baseline:   %.3f s, %zu bytes\n", versao.c_str(), linha, bytes_base);
    const double razao = formulario / linha;
    std::printf("version %s ratio:      %.2f\n", versao.c_str(), razao);
    // Equal sizes show that both sides wrote the same amount; without this a run that dropped
    // records could look fast and still meet the ratio.
    alvos.AtLeast("version " + versao + ": baseline writes as many bytes", bytes_base == bytes ? 1 : 0, 1);
    alvos.AtMost("version " + versao + ": form's run / plain SELECTs and appends", razao, kLimite);
  }
  return alvos.Finish();
}

// The detailed AIH mirror over 2,000 admissions of a presentation month (6 realised procedures, 10
// medicine and 5 material rows each) on a fresh embedded database, printed through the form in a session
// driven by the web layer's test client: "Imprimir" until the viewer shows the PDF. Beside it, the same
// detail rows read at once by the four detail texts widened to the printed admissions, held in memory and
// rendered with the same layout to PDF. Target: the form path at most 2 times the plain one.
#include <chrono>
#include <cstdlib>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "bench/support/linhas.h"
#include "bench/support/targets.h"
#include "model/u_classe_Inter_proced_realizado.h"
#include "model/u_classe_Internacao.h"
#include "model/u_classe_base.h"
#include "model/u_classe_itens.h"
#include "platform/base/text.h"
#include "platform/data/sql_connection.h"
#include "platform/db/firebird.h"
#include "platform/report/pdf_device.h"
#include "platform/web/session.h"
#include "reports/forms/f_espelho_aih.h"
#include "reports/forms/f_rel_padrao.h"
#include "reports/forms/u_relatorios_ambulatoriais.h"
#include "reports/forms/u_relatorios_forms.h"
#include "tests/platform/report/run_tool.h"
#include "tests/platform/web/test_client.h"
#include "tests/shell/sessao_busca.h"
#include "tests/support/test_database.h"

using namespace orv;
using bench::Consulta;
using bench::Linhas;

namespace {

using Clock = std::chrono::steady_clock;
// The admissions printed; ORV_BENCH_INTERNACOES sets a smaller run.
const int kInternacoes = std::getenv("ORV_BENCH_INTERNACOES") ? std::atoi(std::getenv("ORV_BENCH_INTERNACOES")) : 2000;
// Rows per admission. Products 1 to 10 are the medicines and 11 to 15 the materials.
constexpr int kProcedimentos = 6, kMedicamentos = 10, kMateriais = 5;
constexpr double kRazao = 2.0;
// Stored in the admissions, typed into the form and used in the plain path's filter, so both sides
// print the same set.
const char* const kMes = "03/2025";

double Segundos(Clock::time_point desde) { return std::chrono::duration<double>(Clock::now() - desde).count(); }

// Writes the shared records first and then the rows per admission, in one transaction, so the
// form's session finds either everything or nothing.
void Carrega(const test::TestDatabase& banco) {
  auto att = banco.Open();
  auto tx = att->Start();
  // TIPO_CIH '0' is what the plain path's subquery asks for; with another value it would select no
  // admission.
  att->Execute(*tx, "INSERT INTO CONVENIOS (CD_CONVENIO, NOME, TIPO_CIH) VALUES (901, 'SUS', '0')");
  // The two doctors differ in FLG_CREDOR, so both branches of the calculation that chooses between
  // CNES and CPF are used.
  att->Execute(*tx, "INSERT INTO CADMEDICO (CD_MEDICO, NOME, CPF, FLG_CREDOR) VALUES ('0021', 'DR HOSPITAL', '11122233344', 'H')");
  att->Execute(*tx, "INSERT INTO CADMEDICO (CD_MEDICO, NOME, CPF, FLG_CREDOR) VALUES ('0022', 'DR PROPRIO', '55566677788', 'P')");
  // For p = 1 this gives id 9201 and code "0303010011".
  for (int p = 1; p <= kProcedimentos; ++p)
    att->Execute(*tx, "INSERT INTO PROCEDIMENTO (ID_PROCED, CD_TABELA, CD_PROCED, DE_PROCED) VALUES (?, 'UNIFICADA', ?, ?)",
                 {db::Value(9200 + p), db::Value("03030100" + std::to_string(10 + p)),
                  db::Value("PROCEDIMENTO " + std::to_string(p))});
  // The last part cycles through "02", "03", "01", so the six procedures fall into three groups of
  // two.
  for (int p = 1; p <= kProcedimentos; ++p)
    att->Execute(*tx, "INSERT INTO PROCED_TABUNIF (ID_PROCED, CD_GRUPO_PROCED, CD_SUBGRUPO_PROCED, CD_FORMA_ORGANIZACAO) "
                      "VALUES (?, '03', '03', ?)",
                 {db::Value(9200 + p), db::Value("0" + std::to_string(1 + p % 3))});
  for (int i = 1; i <= kMedicamentos + kMateriais; ++i) {
    // Codes run from "PRD101" to "PRD115"; the item rows build the same text from k, so the two
    // formulas must agree.
    const std::string codigo = "PRD" + std::to_string(100 + i);
    att->Execute(*tx, "INSERT INTO CADEST (CADPRO, DISC1, UNID1, TIPOPRO) VALUES (?, ?, 'UN', ?)",
                 {db::Value(codigo), db::Value("PRODUTO " + std::to_string(i)), db::Value(i <= kMedicamentos ? "P" : "M")});
    att->Execute(*tx, "INSERT INTO ESTOQUE (CD_UNIDADE, CADPRO, VAUN1, VAUNVEN) VALUES (1, ?, 3.00, 2.50)", {db::Value(codigo)});
  }
  // Five batches stay open side by side on one transaction, and each admission adds its rows to
  // all of them.
  db::BatchInsert pacientes(*att, *tx, "CADSOCIAL", {"NMATRICULA", "NOME", "CPF"});
  db::BatchInsert internacoes(*att, *tx, "INTERNACAO",
                              {"ID_INTERNACAO", "CD_UNIDADE", "CD_INTERNACAO", "APRESENTACAO", "AIH", "CD_CONVENIO",
                               "NMATRICULA", "DT_INTERNA", "DT_SAIDA"});
  db::BatchInsert procedimentos(*att, *tx, "INTER_PROCED_REALIZADO",
                                {"ID_INTERNACAO", "ID_ITEM", "ID_PROCED", "CD_MEDICO", "CD_CBO", "QTD_ATO",
                                 "VAL_SH_DIRETO_PROPRIO", "VAL_SP_DIRETO_PROPRIO"});
  db::BatchInsert requisicoes(*att, *tx, "REQUISICAO", {"CD_UNIDADE", "ANO", "NUMERO", "DATAS", "ID_INTERNACAO"});
  db::BatchInsert itens(*att, *tx, "ITENS",
                        {"CD_UNIDADE", "ANO", "NUMERO", "ITEM", "CADPRO", "QUAN2", "VAUN2", "VATO2", "POSOLOGIA"});
  for (int i = 1; i <= kInternacoes; ++i) {
    // The array follows the batch's column list, and the position in it is the bind index. The CPF
    // comes out with 11 digits: "00000010001" for the first patient.
    const db::Value pac[] = {i, "PACIENTE " + std::to_string(i), "000000" + std::to_string(10000 + i)};
    for (size_t c = 0; c < std::size(pac); ++c) pacientes.Bind(c, pac[c]);
    pacientes.AddRow();
    // The number has 13 digits, "3525110000001" for the first admission. It must be filled,
    // because the plain path skips admissions with a null AIH.
    const db::Value in[] = {i, 1, i, kMes, "35251" + std::to_string(10000000 + i), 901, i,
                            Date::FromYMD(2025, 2, 1), Date::FromYMD(2025, 2, 10)};
    for (size_t c = 0; c < std::size(in); ++c) internacoes.Bind(c, in[c]);
    internacoes.AddRow();
    for (int p = 1; p <= kProcedimentos; ++p) {
      // Odd items go to doctor 0021 and even ones to 0022, three of each per admission.
      const db::Value pr[] = {i, p, 9200 + p, p % 2 ? "0021" : "0022", "225125", 1, *Decimal::Parse("10.5"),
                              *Decimal::Parse("3.25")};
      for (size_t c = 0; c < std::size(pr); ++c) procedimentos.Bind(c, pr[c]);
      procedimentos.AddRow();
    }
    // Ties the requisition to its items, together with unit and year; the requisition in turn
    // carries the admission's id.
    const std::string numero = std::to_string(1000000 + i);
    const db::Value rq[] = {1, "2025", numero, Date::FromYMD(2025, 2, 3), i};
    for (size_t c = 0; c < std::size(rq); ++c) requisicoes.Bind(c, rq[c]);
    requisicoes.AddRow();
    for (int k = 1; k <= kMedicamentos + kMateriais; ++k) {
      const db::Value it[] = {1, "2025", numero, k, "PRD" + std::to_string(100 + k), 2, *Decimal::Parse("2.00"),
                              *Decimal::Parse("4.00"), k % 3 ? "LAB" : ""};
      for (size_t c = 0; c < std::size(it); ++c) itens.Bind(c, it[c]);
      itens.AddRow();
    }
  }
  // The batches are emptied with parents ahead of children: patients, admissions, procedures,
  // requisitions and last the items.
  pacientes.Flush();
  internacoes.Flush();
  procedimentos.Flush();
  requisicoes.Flush();
  itens.Flush();
  tx->Commit();
}

// Times from the click on "btnImprimir" until the viewer's "btnSair" appears, which covers
// reading, layout and PDF. Expects the report form to be open already, and leaves it open.
double PelaForma(web::test::TestClient& c) {
  c.Change("edMes", kMes);
  // Lets the session finish handling the new month before the clock starts.
  c.WaitIdle();
  const auto t0 = Clock::now();
  c.Click("btnImprimir");
  // A viewer that has not come up within 20 minutes ends the program with status 2, so no ratio is
  // ever computed from an unfinished print.
  if (!c.WaitFor([&] { return c.Has("btnSair"); }, std::chrono::minutes(20))) {
    std::fprintf(stderr, "the viewer did not show\n");
    std::exit(2);
  }
  // Taken before the viewer is closed, so the cleanup below is not counted.
  const double s = Segundos(t0);
  c.Click("btnSair");
  c.WaitFor([&] { return !c.Has("btnSair"); });
  c.WaitIdle();
  // Removes the PDFs that the print left in the session's cache directory.
  for (const auto& e : std::filesystem::directory_iterator(c.session().CacheDir()))
    if (e.path().extension() == ".pdf") std::filesystem::remove(e.path());
  return s;
}

// Replaces the first occurrence only. A text without the fragment comes back unchanged and
// unreported, so the fragments given in Plana must match the SQL of the model classes to the
// letter.
std::string Troca(std::string s, const std::string& de, const std::string& para) {
  const size_t at = s.find(de);
  if (at != std::string::npos) s.replace(at, de.size(), para);
  return s;
}

// The reading time is part of the total, not an addition to it.
struct Plano {
  double total = 0, leitura = 0;
  int paginas = 0;
};

// The plain path: the admissions, the four detail texts widened to them, the rows in memory, the same
// layout with the same calculations, to PDF.
Plano Plana(const test::TestDatabase& banco, const std::filesystem::path& pdf) {
  Plano p;
  const auto t0 = Clock::now();
  const std::string mes = std::string("'") + kMes + "'";
  // The condition that picks the admissions, as a subquery for the detail texts. Its aliases X and
  // XV keep it apart from the I, R and PR used around it.
  const std::string impressas = "(SELECT X.ID_INTERNACAO FROM INTERNACAO X LEFT JOIN CONVENIOS XV ON XV.CD_CONVENIO = "
                                "X.CD_CONVENIO WHERE X.AIH IS NOT NULL AND XV.TIPO_CIH = '0' AND X.CD_UNIDADE = 1 AND "
                                "X.APRESENTACAO = " + mes + ")";
  auto att = banco.Open();
  // All six reads share one read-only transaction.
  auto tx = att->Start({.read_only = true});
  auto rel = Consulta(*att, *tx,
                      TInternacao::Classe().Get_SQL(kSGBD, 4) + " AND I.CD_UNIDADE = 1 AND I.APRESENTACAO = " + mes +
                          " ORDER BY I.ID_INTERNACAO",
                      "");
  // The text normally asks for one admission by parameter. With the condition turned into IN, one
  // execution brings the rows of all of them, and the column named last tells whose they are.
  auto proc = Consulta(*att, *tx,
                       Troca(TInter_proced_realizado::Classe().Get_SQL(kSGBD, 2), "PR.ID_INTERNACAO = :ID_INTERNACAO",
                             "PR.ID_INTERNACAO IN " + impressas),
                       "ID_INTERNACAO");
  auto valp = Consulta(*att, *tx,
                       Troca(TInter_proced_realizado::Classe().Get_SQL(kSGBD, 4), "PR.ID_INTERNACAO = :ID_INTERNACAO",
                             "PR.ID_INTERNACAO IN " + impressas),
                       "ID_INTERNACAO");
  auto itens = [&](int indice) {
    std::string s = TItens::Classe().Get_SQL(kSGBD, indice);
    // The admission's id has to be selected so the rows can be told apart. As it becomes column 1,
    // the old columns 1 to 7 move to 2 to 8, and the GROUP BY below needs the extra position.
    s = Troca(s, "SELECT I.CADPRO", "SELECT R.ID_INTERNACAO, I.CADPRO");
    s = Troca(s, "R.ID_INTERNACAO = :ID_INTERNACAO", "R.ID_INTERNACAO IN " + impressas);
    s = Troca(s, "GROUP BY 1,2,3,4,5,6,7", "GROUP BY 1,2,3,4,5,6,7,8");
    return Consulta(*att, *tx, s, "ID_INTERNACAO");
  };
  auto med = itens(6), mat = itens(7);
  auto cabuni = Consulta(*att, *tx, "SELECT U.*, U.RAZAOSOCIAL AS CAB1, U.NOMEFANTASIA AS CAB2, U.TEL AS CAB3 FROM CADUNI U WHERE U.CD_UNIDADE = 1", "");
  // The rows are already in memory, so the transaction can end before the report is drawn.
  tx->Commit();
  p.leitura = Segundos(t0);
  // Read once here; the calculation for ppVariable2 refers to this variable while printing.
  const std::string cnes = cabuni->FieldValue("CNES").AsString();

  report::Report r;
  r.LoadLayout(LayoutRelatoriosForms("ESPAIH.json"));
  // The pipelines are plain pointers into rel, proc and the others, which must therefore live
  // until PrintToPdf returns. The names are those that the calculations use in Field.
  r.SetPipeline("Rel", rel.get());
  r.SetPipeline("ProcR", proc.get());
  r.SetPipeline("ValP", valp.get());
  r.SetPipeline("Medicamento", med.get());
  r.SetPipeline("Material", mat.get());
  r.SetPipeline("CabUnidade", cabuni.get());
  // Each admission's rows; the medicines and materials at the updated price.
  int banda = -1;
  // Searches for the detail band by its kind; if there were several, the last one would be taken.
  for (size_t i = 0; i < r.layout().bands.size(); ++i)
    if (r.layout().bands[i].kind == report::BandKind::Detail) banda = static_cast<int>(i);
  // Runs before each admission's band: the four detail sets are narrowed to its id first, so that
  // the loop over the group below prices just that admission's rows.
  r.OnBand(banda, report::BandEvent::BeforePrint, [&](report::EventArgs& a) {
    const int64_t id = a.Field("ID_INTERNACAO", "Rel").AsDecimal().Truncated();
    for (Linhas* l : {proc.get(), valp.get(), med.get(), mat.get()}) l->Seleciona(id);
    for (Linhas* l : {med.get(), mat.get()})
      for (auto& linha : l->Grupo()) {
        // Unit, sale and stock price all go to PrecoAtualizado, which decides the price.
        const Decimal unit = linha[l->Coluna("VALOR_UNIT")].AsDecimal();
        const Decimal venda = linha[l->Coluna("VAUNVEN")].AsDecimal(), estoque = linha[l->Coluna("VAUN1")].AsDecimal();
        // Quantity times updated price, brought to two decimals and written into the row in
        // memory. The inputs are not overwritten, so running this again for the same admission
        // gives the same total.
        linha[l->Coluna("VALOR_TOTAL")] = report::Value(
            (PrecoAtualizado(unit, &venda, &estoque) * linha[l->Coluna("QTD_REAL")].AsDecimal()).Rescale(2));
      }
  });
  // One handler for two variables: ppVariable4 receives the number, anything else the label. A
  // filled CPF wins over the RG. With both blank the label is still "CPF", beside a blank number.
  auto documento = [](report::EventArgs& a) {
    const std::string cpf = Trim(a.Field("CPF", "Rel").AsString()), rg = Trim(a.Field("RG", "Rel").AsString());
    const bool numero = a.component && a.component->name == "ppVariable4";
    *a.value = numero ? report::Value(!cpf.empty() ? cpf : rg) : report::Value(!cpf.empty() || rg.empty() ? "CPF" : "RG");
  };
  r.RegisterCalc("ppVariable3Calc", documento);
  // The position counts from zero, so the first procedure of an admission prints as 1.
  r.RegisterCalc("ppVariable1Calc", [&](report::EventArgs& a) {
    *a.value = report::Value(static_cast<int64_t>(proc->Posicao() + 1));
  });
  // A doctor marked "H" is printed with the unit's CNES, any other with his own CPF.
  r.RegisterCalc("ppVariable2Calc", [&](report::EventArgs& a) {
    *a.value = a.Field("FLG_CREDOR", "ProcR").AsString() == "H" ? report::Value(cnes)
                                                                : report::Value(a.Field("MEDICO_CPF", "ProcR").AsString());
  });
  // Joins the three parts with dots: "03.03.02" for the first procedure loaded.
  r.RegisterCalc("ppVariable5Calc", [](report::EventArgs& a) {
    *a.value = report::Value(a.Field("CD_GRUPO_PROCED", "ValP").AsString() + "." +
                             a.Field("CD_SUBGRUPO_PROCED", "ValP").AsString() + "." +
                             a.Field("CD_FORMA_ORGANIZACAO", "ValP").AsString());
  });
  // Builds the handler for the pipeline named. A blank manufacturer gives an empty text rather
  // than the bare prefix.
  auto fabricante = [](const char* pipeline) {
    return [pipeline](report::EventArgs& a) {
      const std::string nome = Trim(a.Field("FABRICANTE", pipeline).AsString());
      *a.value = report::Value(nome.empty() ? std::string() : "Fabricante: " + nome);
    };
  };
  r.RegisterCalc("ppVariable7Calc", fabricante("Medicamento"));
  r.RegisterCalc("ppVariable13Calc", fabricante("Material"));
  report::PrintToPdf(r, pdf);
  // The total stops once the PDF is written; counting its pages and deleting it are not timed.
  p.total = Segundos(t0);
  p.paginas = std::stoi(report::test::PdfInfo(pdf, "Pages"));
  std::filesystem::remove(pdf);
  return p;
}

}  // namespace

int main() {
  // Line buffering shows the progress at once even when the output goes to a pipe or a file.
  std::setvbuf(stdout, nullptr, _IOLBF, 0);
  std::printf("detailed AIH mirror over %d admissions (embedded)\n", kInternacoes);
  test::TestDatabase principal(schema::DatabaseKind::Main, true);
  test::TestDatabase log(schema::DatabaseKind::Log);
  auto t_carga = Clock::now();
  Carrega(principal);
  std::printf("  loaded in %.1f s\n", Segundos(t_carga));

  // Points the session at the database just loaded, the same one the plain path opens for itself.
  Configuracao config;
  config.banco = principal.options().location;
  config.usuario = principal.options().user;
  config.banco_log = log.options().location;
  config.banco_fotos = "/srv/fotos.fdb";
  web::test::TestClient c(test::SessaoBusca(config));
  // Status 2 marks a session that never reached the expected form, apart from the result of the
  // targets.
  if (!c.WaitFor([&] { return c.Has("btnAcao"); })) return 2;
  // The block runs within the client's session, because Session::Current() must find that session.
  // The cast expects the main form set up by SessaoBusca.
  c.Run([] {
    dm().AbreUnidadeAtual(1);
    auto* principal_ = static_cast<test::TfrmTesteBusca*>(web::Session::Current().MainForm());
    // Stored here and run by the click on "btnAcao". ShowModal returns when the form closes, so
    // the local form object lives as long as it is shown.
    principal_->Acao = [] {
      TfrmRel_Padrao f(DefinicaoRelatorio("TfrmRel_Hosp_Espelho_AIH_Detalhado"));
      f.ShowModal();
      return std::string("fechado");
    };
  });
  c.Click("btnAcao");
  if (!c.WaitFor([&] { return c.Has("edMes"); })) return 2;
  c.WaitIdle();

  const std::filesystem::path pdf = std::filesystem::temp_directory_path() / "bench_espelho_aih.pdf";
  // The form goes first and the plain path second, once each, so the ratio comes from a single
  // pair of runs and carries their noise.
  const double forma = PelaForma(c);
  const Plano plana = Plana(principal, pdf);
  std::printf("  form path %.2f s; plain path %.2f s (reading %.2f s), %d pages\n", forma, plana.total, plana.leitura,
              plana.paginas);
  bench::Targets alvos;
  // At least one page per admission is expected; a condition that selected too few would otherwise
  // pass as a very fast plain path. The count is taken from the plain path's PDF.
  alvos.AtLeast("pages printed", plana.paginas, kInternacoes);
  alvos.AtMost("form / plain", forma / plana.total, kRazao);
  return alvos.Finish();
}

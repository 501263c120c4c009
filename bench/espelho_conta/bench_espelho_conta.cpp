// The account mirror over 2,000 accounts of one competence of an insurer (25 launches each over the five
// sections: daily rates, charges and gases; SADT procedures by the hospital's own professional, an outside
// one, one without CPF and none; drugs; materials; fees of a credentialed doctor and laboratory) on a fresh
// embedded database, printed through the form in a session driven by the web layer's test client:
// "Imprimir" until the viewer shows the PDF. Beside it, the same six statements (the accounts and the five
// section texts) run in one read-only transaction, the rows grouped by account in memory and rendered with
// the same layout and calculations to PDF. Target: the form path at most 2 times the plain one, with the
// same page count.
#include <array>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <tuple>
#include <utility>
#include <vector>

#include "bench/support/linhas.h"
#include "bench/support/targets.h"
#include "billing/u_dm_ovlu.h"
#include "model/u_classe_Contas.h"
#include "model/u_classe_contas_lanctos.h"
#include "platform/base/decimal.h"
#include "platform/base/text.h"
#include "platform/db/firebird.h"
#include "platform/report/pdf_device.h"
#include "platform/report/report.h"
#include "platform/web/session.h"
#include "reports/forms/f_rel_padrao.h"
#include "reports/forms/u_relatorios_ambulatoriais.h"
#include "reports/forms/u_relatorios_forms.h"
#include "shell/u_dm_principal.h"
#include "tests/platform/report/run_tool.h"
#include "tests/platform/web/test_client.h"
#include "tests/shell/sessao_busca.h"
#include "tests/support/test_database.h"

using namespace orv;
using bench::Consulta;
using bench::Linhas;

namespace {

using Clock = std::chrono::steady_clock;
// The accounts printed; ORV_BENCH_CONTAS sets a smaller run.
const int kContas = std::getenv("ORV_BENCH_CONTAS") ? std::atoi(std::getenv("ORV_BENCH_CONTAS")) : 2000;
constexpr double kRazao = 2.0;
// One value plays three parts and has to stay the same in all: the load writes it to each
// account's APRESENTACAO, PelaForma types it into edMes, and Plana binds it as F1. If they
// differed, the two paths would print different sets of accounts.
const char* const kMes = "03/2025";
constexpr int kConvenio = 770;
// The load adds i, which starts at 1, so the first account is 100001 and the last is 100000 +
// kContas.
constexpr int64_t kPrimeiraConta = 100000;

double Segundos(Clock::time_point desde) { return std::chrono::duration<double>(Clock::now() - desde).count(); }

// One launch of every account: its grid item, the kind of expense, the procedure or product and the
// professional. 25 in all: 4 daily rates, charges and gases, 7 SADT procedures, 6 drugs, 4 materials and
// 4 fees.
struct Lancamento {
  // Stored as CD_ITEM. No value repeats within the table, so ordering by account and item gives
  // one definite order of the launches.
  int item;
  int tipo_despesa;  // 0: none (the procedure grid)
  // A launch has either a procedure here or a product code in produto, not both. The absent one is
  // 0 or null and is stored as NULL.
  int proced;        // 0: none
  const char* produto;
  const char* medico;
  // Set on the doctor's two fee launches alone; a null pointer is stored as NULL.
  const char* grau;
};
// The position in the table counts as well as the row: the load derives quantity, unit value, day
// and manufacturer from the index k. A row inserted in the middle changes the amounts of those
// after it. Codes used here must exist among the professionals, procedures and products that
// Carrega inserts.
constexpr std::array<Lancamento, 25> kLancamentos = {{
    {20001, 5, 7711, nullptr, nullptr, nullptr},
    {20002, 5, 7711, nullptr, nullptr, nullptr},
    {20003, 4, 7712, nullptr, nullptr, nullptr},
    {20004, 1, 7713, nullptr, nullptr, nullptr},
    {10001, 0, 7701, nullptr, "B701", nullptr},
    {10002, 0, 7702, nullptr, "B704", nullptr},
    {10003, 0, 7703, nullptr, "B705", nullptr},
    {10004, 0, 7704, nullptr, nullptr, nullptr},
    {10005, 0, 7702, nullptr, "B701", nullptr},
    {10006, 0, 7703, nullptr, "B704", nullptr},
    {10007, 0, 7704, nullptr, "B705", nullptr},
    {20005, 2, 0, "BM01", nullptr, nullptr},
    {20006, 2, 0, "BM02", nullptr, nullptr},
    {20007, 2, 0, "BM03", nullptr, nullptr},
    {20008, 2, 0, "BM04", nullptr, nullptr},
    {20009, 2, 0, "BM05", nullptr, nullptr},
    {20010, 2, 0, "BM06", nullptr, nullptr},
    {20011, 3, 0, "BT01", nullptr, nullptr},
    {20012, 3, 0, "BT02", nullptr, nullptr},
    {20013, 3, 0, "BT03", nullptr, nullptr},
    {20014, 3, 0, "BT04", nullptr, nullptr},
    {10008, 0, 7701, nullptr, "B702", "00"},
    {10009, 0, 7705, nullptr, "B703", nullptr},
    {10010, 0, 7701, nullptr, "B702", "01"},
    {10011, 0, 7705, nullptr, "B703", nullptr},
}};

// Fills the database in one transaction: first the insurer, professionals, procedures and
// products, then patients, accounts and launches through three batches. Values come from counters
// and not from random numbers, so two runs with the same kContas print the same accounts and their
// times can be compared.
void Carrega(const test::TestDatabase& banco) {
  auto att = banco.Open();
  auto tx = att->Start();
  att->Execute(*tx, "INSERT INTO CONVENIOS (CD_CONVENIO, NOME) VALUES (?, 'CONVENIO BENCH')", {db::Value(kConvenio)});
  // The hospital's own professional (CPF the unit's CNES), two credentialed for fees with the insurer
  // (a doctor and a laboratory), one not credentialed and one without CPF.
  att->Execute(*tx, "INSERT INTO CADMEDICO (CD_MEDICO, NOME, CPF, TIPCODIGO, NUMEROCR, UFCR) VALUES "
                    "('B701', 'HOSPITAL PROPRIO', '9990011', 'CRM', '2001', 'MG')");
  att->Execute(*tx, "INSERT INTO CADMEDICO (CD_MEDICO, NOME, CPF, TIPCODIGO, NUMEROCR, UFCR) VALUES "
                    "('B702', 'DRA CREDENCIADA', '11122233344', 'CRM', '2002', 'MG')");
  att->Execute(*tx, "INSERT INTO CADMEDICO (CD_MEDICO, NOME, CPF, TIPCODIGO, NUMEROCR, UFCR) VALUES "
                    "('B703', 'LABORATORIO CREDENCIADO', '22233344455', 'CRF', '2003', 'MG')");
  att->Execute(*tx, "INSERT INTO CADMEDICO (CD_MEDICO, NOME, CPF, TIPCODIGO, NUMEROCR, UFCR) VALUES "
                    "('B704', 'DR NAO CREDENCIADO', '55566677788', 'CRM', '2004', 'MG')");
  // CPF is left out of the column list, which makes this the professional without one. No
  // MEDICO_CONVENIO row follows for this code either.
  att->Execute(*tx, "INSERT INTO CADMEDICO (CD_MEDICO, NOME, TIPCODIGO, NUMEROCR) VALUES "
                    "('B705', 'DR SEM CPF', 'CRM', '2005')");
  // B701 and B705 get no row here, so the load covers three cases: flag S, flag N and no link to
  // the insurer at all.
  for (const auto& [medico, flag] : {std::pair{"B702", "S"}, std::pair{"B703", "S"}, std::pair{"B704", "N"}})
    att->Execute(*tx, "INSERT INTO MEDICO_CONVENIO (CD_MEDICO, CD_CONVENIO, FLG_HONORARIO) VALUES (?, ?, ?)",
                 {db::Value(medico), db::Value(kConvenio), db::Value(flag)});
  const std::pair<int, const char*> procedimentos[] = {
      {7701, "CONSULTA EM CONSULTORIO"}, {7702, "HEMOGRAMA COMPLETO"},   {7703, "RADIOGRAFIA DE TORAX"},
      {7704, "ELETROCARDIOGRAMA"},       {7705, "DOSAGEM DE GLICOSE"},   {7711, "DIARIA DE APARTAMENTO"},
      {7712, "TAXA DE SALA"},            {7713, "OXIGENIO POR HORA"}};
  for (const auto& [id, nome] : procedimentos)
    att->Execute(*tx, "INSERT INTO PROCEDIMENTO (ID_PROCED, CD_PROCED, DE_PROCED) VALUES (?, ?, ?)",
                 {db::Value(id), db::Value(std::to_string(10100000 + id)), db::Value(nome)});
  // Drugs and materials; every other one with its TISS code.
  for (int k = 1; k <= 10; ++k) {
    // k from 1 to 6 gives the drugs BM01 to BM06, and 7 to 10 the materials BT01 to BT04, so k = 8
    // is BT02. These are the codes the produto column of kLancamentos uses.
    const bool droga = k <= 6;
    const std::string codigo = droga ? "BM0" + std::to_string(k) : "BT0" + std::to_string(k - 6);
    // Odd k gets a TISS code, such as 90000001 for BM01; even k gets NULL, as BM02 does. Both
    // branches of the report's code variable are exercised this way.
    att->Execute(*tx, "INSERT INTO CADEST (CADPRO, DISC1, UNID1, CD_CADEST_TISS) VALUES (?, ?, ?, ?)",
                 {db::Value(codigo), db::Value((droga ? "MEDICAMENTO " : "MATERIAL ") + std::to_string(k)),
                  db::Value(droga ? "CP" : "UN"), k % 2 ? db::Value("9000000" + std::to_string(k)) : db::Value()});
    att->Execute(*tx, "INSERT INTO ESTOQUE (CD_UNIDADE, CADPRO, VAUN1, VATO4) VALUES (1, ?, 1.25, 1.10)",
                 {db::Value(codigo)});
  }
  // The batches bind by position, so each column list here must keep the order of its value array
  // in the loop below: pac, ct and la.
  db::BatchInsert pacientes(*att, *tx, "CADSOCIAL", {"NMATRICULA", "NOME", "NCARTAO"});
  db::BatchInsert contas(*att, *tx, "CONTAS",
                         {"CD_CONTA", "CD_UNIDADE", "NMATRICULA", "CD_CONVENIO", "DT_CONTA", "APRESENTACAO",
                          "CD_GUIA_SOLICITACAO"});
  db::BatchInsert lancamentos(*att, *tx, "CONTAS_LANCTOS",
                              {"CD_CONTA", "CD_ITEM", "DATA", "CD_TIPO_DESPESA", "ID_PROCED", "CADPRO", "CD_MEDICO",
                               "CD_GRAU_PARTICIPACAO", "QTD_REAL", "VALOR_UNIT", "VALOR_TOTAL", "FABRICANTE"});
  for (int i = 1; i <= kContas; ++i) {
    const int64_t conta = kPrimeiraConta + i;
    const db::Value pac[] = {500000 + i, "PACIENTE " + std::to_string(i), std::to_string(700000000000000 + i)};
    for (size_t c = 0; c < std::size(pac); ++c) pacientes.Bind(c, pac[c]);
    pacientes.AddRow();
    // The remainder keeps the day between 1 and 28, within the month whatever the count: i = 27
    // gives day 28 and i = 28 gives day 1. The patient number repeats the 500000 + i used for the
    // patient row above.
    const db::Value ct[] = {conta, 1, 500000 + i, kConvenio, Date::FromYMD(2025, 3, 1 + i % 28), kMes,
                           "G" + std::to_string(conta)};
    for (size_t c = 0; c < std::size(ct); ++c) contas.Bind(c, ct[c]);
    contas.AddRow();
    for (size_t k = 0; k < kLancamentos.size(); ++k) {
      const Lancamento& l = kLancamentos[k];
      // Unit values with four decimals, so that some totals round up and some down at the cent.
      const int64_t quantidade = 1 + static_cast<int64_t>(k % 3);
      // Unscaled with four decimals, from 10.0000 up to 509.9999. For i = 1, k = 4 it is 100000 +
      // 1301 + 39892 = 141193, or 14.1193; with a quantity of 2 the total is 28.2386, which goes
      // up to 28.24 at the cent. For k = 1, 11.1274 twice is 22.2548, which goes down to 22.25.
      const int64_t unitario = 100000 + (i * 1301 + static_cast<int64_t>(k) * 9973) % 5000000;
      // Products sit at k = 11 to 20, so the even ones, BM02, BM04, BM06, BT02 and BT04, carry a
      // manufacturer. The same five have no TISS code.
      const bool fabricante = l.produto && k % 2 == 0;
      // Zeros and null pointers of the table turn into SQL NULL here. The total is stored with its
      // four decimals; rounding to the cent is left to the reading side.
      const db::Value la[] = {conta,
                              l.item,
                              Date::FromYMD(2025, 3, 1 + static_cast<int>(k) % 28),
                              l.tipo_despesa ? db::Value(l.tipo_despesa) : db::Value(),
                              l.proced ? db::Value(l.proced) : db::Value(),
                              l.produto ? db::Value(l.produto) : db::Value(),
                              l.medico ? db::Value(l.medico) : db::Value(),
                              l.grau ? db::Value(l.grau) : db::Value(),
                              Decimal::FromInt(quantidade),
                              Decimal::FromUnscaled(unitario, 4),
                              Decimal::FromUnscaled(unitario * quantidade, 4),
                              fabricante ? db::Value("LAB BENCH " + std::to_string(k)) : db::Value()};
      for (size_t c = 0; c < std::size(la); ++c) lancamentos.Bind(c, la[c]);
      lancamentos.AddRow();
    }
  }
  // Rows still held by the batches have to be written before the commit, patients first, then the
  // accounts that name them, then the launches.
  pacientes.Flush();
  contas.Flush();
  lancamentos.Flush();
  // The session and Plana read through connections of their own, so the data must be committed
  // before either path starts.
  tx->Commit();
}

// Reads the count from the finished file, so both paths are measured by the same means. std::stoi
// throws if the tool returns no number.
int PaginasPdf(const std::filesystem::path& pdf) { return std::stoi(report::test::PdfInfo(pdf, "Pages")); }

struct Forma {
  double segundos = 0;
  int paginas = 0;
};

// Times the form from the click on "Imprimir" until the viewer's exit button appears. Typing the
// month and waiting for the session to settle come before the clock, and closing the viewer and
// counting pages come after it. The form must already be open when this is called.
Forma PelaForma(web::test::TestClient& c) {
  c.Change("edMes", kMes);
  c.WaitIdle();
  const auto t0 = Clock::now();
  c.Click("btnImprimir");
  // Without a viewer there is no time to compare, so the whole run ends with status 2 instead of
  // reporting a ratio.
  if (!c.WaitFor([&] { return c.Has("btnSair"); }, std::chrono::minutes(20))) {
    std::fprintf(stderr, "the viewer did not show\n");
    std::exit(2);
  }
  Forma f{Segundos(t0), 0};
  c.Click("btnSair");
  c.WaitFor([&] { return !c.Has("btnSair"); });
  c.WaitIdle();
  // The PDF is looked up in the session's cache folder by its extension and removed once counted.
  // If none is found, paginas stays 0 and the page comparison in main misses its target.
  for (const auto& e : std::filesystem::directory_iterator(c.session().CacheDir()))
    if (e.path().extension() == ".pdf") {
      f.paginas = PaginasPdf(e.path());
      std::filesystem::remove(e.path());
    }
  return f;
}

struct Plano {
  // Both times start at the same instant: leitura ends when the reading transaction commits, total
  // when the PDF is written. Reading is thus part of total, and the difference is rounding,
  // grouping and rendering.
  double total = 0, leitura = 0;
  int paginas = 0;
};

// The mirror's sections: pipeline, sub-report and launch text, as the form reads them.
struct Secao {
  const char* pipeline;
  const char* subrelatorio;
  int consulta;
  // True where the launch text takes the CD_UNIDADE_ESTOQUE parameter; the other texts are run
  // with F1 alone.
  bool estoque;
};
// The order is tied to the totals in Plana: indexes 0 to 3 are added into the subtotal and index
// 4, the fees, joins only in the grand total. Moving an entry would shift amounts between the
// report's variables.
constexpr std::array<Secao, 5> kSecoes = {{{"Diaria", "srDiaria", 36, false},
                                           {"SADT", "srSADT", 32, false},
                                           {"Medicamento", "srMedicamento", 34, true},
                                           {"Material", "srMaterial", 35, true},
                                           {"Honorario", "srHonorario", 33, false}}};

// The plain path: the accounts and the five launch texts of the competence, the launches grouped by
// account with their totals at the cent, the same layout with the same calculations, to PDF. The unit's
// header row is read before the clock starts, as the session holds it.
Plano Plana(const test::TestDatabase& banco, int unidade_estoque, const std::filesystem::path& pdf) {
  Plano p;
  auto att = banco.Open();
  std::unique_ptr<Linhas> cabuni;
  {
    auto tx = att->Start({.read_only = true});
    cabuni = Consulta(*att, *tx, "SELECT U.* FROM CADUNI U WHERE U.CD_UNIDADE = 1", "");
    tx->Commit();
  }
  const auto t0 = Clock::now();
  // Starts with AND because it is appended to an existing condition. The accounts text is given a
  // WHERE for that purpose, while the launch texts take it directly. It names the alias CT, which
  // all six texts must therefore have.
  const std::string filtro = " AND (CT.APRESENTACAO = :F1)";
  auto tx = att->Start({.read_only = true});
  auto rel = Consulta(*att, *tx,
                      TContas::Classe().Get_SQL("FB", 3) + " WHERE CT.CD_CONTA IS NOT NULL" + filtro +
                          " ORDER BY CT.CD_CONTA",
                      "", {{"F1", db::Value(kMes)}});
  std::array<std::unique_ptr<Linhas>, kSecoes.size()> secoes;
  for (size_t s = 0; s < kSecoes.size(); ++s) {
    std::vector<std::pair<std::string, db::Value>> params = {{"F1", db::Value(kMes)}};
    if (kSecoes[s].estoque) params.emplace_back("CD_UNIDADE_ESTOQUE", db::Value(unidade_estoque));
    secoes[s] = Consulta(*att, *tx,
                         TContas_lanctos::Classe().Get_SQL("FB", kSecoes[s].consulta) + filtro +
                             " ORDER BY CL.CD_CONTA, CL.CD_ITEM",
                         "CD_CONTA", params);
  }
  tx->Commit();
  p.leitura = Segundos(t0);
  // Totals are rounded launch by launch, before any sum. The first four launches of account 100001
  // are 10.1301, 22.2548, 36.3741 and 13.1220: rounded first they add up to 81.87, whereas
  // rounding their sum, 81.8810, would give 81.88. Null totals stay null.
  for (auto& secao : secoes) {
    const size_t total = secao->Coluna("VALOR_TOTAL");
    for (auto& [conta, linhas] : secao->Grupos())
      for (Linhas::Linha& linha : linhas)
        if (!linha[total].IsNull())
          linha[total] = report::Value(linha[total].AsDecimal().Round(2, Rounding::HalfAwayFromZero));
  }

  report::Report r;
  r.LoadLayout(LayoutRelatoriosForms("ESPCONX.json"));
  // The report receives raw pointers. The row sets are declared before it in this function, so
  // they outlive it and stay valid throughout printing.
  r.SetPipeline("Rel", rel.get());
  r.SetPipeline("CabUnidade", cabuni.get());
  for (size_t s = 0; s < kSecoes.size(); ++s) r.SetPipeline(kSecoes[s].pipeline, secoes[s].get());
  // The handler below is attached by band index. The loop keeps the last detail band it meets,
  // should the layout have more than one.
  int banda = -1;
  for (size_t i = 0; i < r.layout().bands.size(); ++i)
    if (r.layout().bands[i].kind == report::BandKind::Detail) banda = static_cast<int>(i);
  // Each account's launches; a section without any is hidden.
  r.OnBand(banda, report::BandEvent::BeforePrint, [&](report::EventArgs& a) {
    const int64_t conta = a.Field("CD_CONTA").AsDecimal().Truncated();
    for (size_t s = 0; s < kSecoes.size(); ++s) {
      // Makes this account's launches the current group of the section. Grupo() just below and the
      // totals handler both depend on it; without it they would read whatever account was selected
      // before.
      secoes[s]->Seleciona(conta);
      if (report::Component* c = a.report.FindComponent(kSecoes[s].subrelatorio))
        c->visible = !secoes[s]->Grupo().empty();
    }
  });
  // Shared by the handlers: 0 to 4 are the sections in the order of kSecoes, 5 is the sum without
  // fees and 6 the sum with them. The handlers hold it by reference, so it has to live until
  // PrintToPdf returns.
  std::array<Decimal, 7> totais;
  // The label serves as a hook: all seven totals are worked out when it prints, and ppVariable1 to
  // ppVariable7 merely read them. It must print after the detail band has selected the account and
  // before those variables are calculated.
  r.OnComponent("ppLabel1", report::ComponentEvent::OnPrint, [&](report::EventArgs&) {
    for (size_t s = 0; s < kSecoes.size(); ++s) {
      // Declared inside the loop so that every section starts from a fresh sum; one without
      // launches does not inherit the amount of the section before it.
      Decimal soma;
      const size_t total = secoes[s]->Coluna("VALOR_TOTAL");
      for (const Linhas::Linha& linha : secoes[s]->Grupo())
        if (!linha[total].IsNull()) soma += linha[total].AsDecimal();
      totais[s] = soma;
    }
    totais[5] = totais[0] + totais[1] + totais[2] + totais[3];
    totais[6] = totais[5] + totais[4];
  });
  // The index is captured by value, since the handlers run long after the loop has ended; the
  // totals are captured by reference, since they change with each account.
  for (int i = 0; i < 7; ++i)
    r.OnComponent("ppVariable" + std::to_string(i + 1), report::ComponentEvent::OnCalc,
                  [&totais, i](report::EventArgs& a) { *a.value = report::Value(totais[i]); });
  for (const auto& [codigo, fabricante, pipeline] : {std::tuple{"ppVariable8", "ppVariable10", "Medicamento"},
                                                     std::tuple{"ppVariable9", "ppVariable11", "Material"}}) {
    // Copied into a string that each handler captures by value, because the handlers are called
    // during PrintToPdf, when this loop's variables are gone.
    const std::string nome = pipeline;
    r.OnComponent(codigo, report::ComponentEvent::OnCalc, [nome](report::EventArgs& a) {
      // The TISS code is preferred, with the product's own code as fallback: BM01 prints 90000001
      // and BM02, which has none, prints BM02.
      const report::Value tiss = a.Field("CD_CADEST_TISS", nome);
      *a.value = tiss.IsNull() || tiss.AsString().empty() ? a.Field("CADPRO", nome) : tiss;
    });
    // Hides the variable on launches without a manufacturer, which would otherwise print the bare
    // "Fabricante: " prefix. BM02 at k = 12 shows "Fabricante: LAB BENCH 12"; BM01 at k = 11 shows
    // nothing.
    r.OnComponent(fabricante, report::ComponentEvent::OnPrint, [nome](report::EventArgs& a) {
      a.component->visible = !a.Field("FABRICANTE", nome).IsNull();
    });
    r.OnComponent(fabricante, report::ComponentEvent::OnCalc, [nome](report::EventArgs& a) {
      *a.value = report::Value("Fabricante: " + a.Field("FABRICANTE", nome).AsString());
    });
  }
  // The handlers registered above run within this call. The clock stops right after it, so
  // counting the pages is not charged to the plain path.
  report::PrintToPdf(r, pdf);
  p.total = Segundos(t0);
  p.paginas = PaginasPdf(pdf);
  std::filesystem::remove(pdf);
  return p;
}

}  // namespace

int main() {
  // Line buffering makes each progress line appear as it is written, even when the output goes to
  // a file or a pipe.
  std::setvbuf(stdout, nullptr, _IOLBF, 0);
  std::printf("account mirror over %d accounts of 25 launches (embedded)\n", kContas);
  test::TestDatabase principal(schema::DatabaseKind::Main, true);
  test::TestDatabase log(schema::DatabaseKind::Log);
  auto t_carga = Clock::now();
  Carrega(principal);
  std::printf("  loaded in %.1f s\n", Segundos(t_carga));

  Configuracao config;
  config.banco = principal.options().location;
  config.usuario = principal.options().user;
  config.banco_log = log.options().location;
  config.banco_fotos = "/srv/fotos.fdb";
  web::test::TestClient c(test::SessaoBusca(config));
  // Status 2 marks a run that could not reach the form, the same status PelaForma uses when the
  // viewer does not show.
  if (!c.WaitFor([&] { return c.Has("btnAcao"); })) return 2;
  int unidade_estoque = 0;
  c.Run([&] {
    dm().AbreUnidadeAtual(1);
    // Read after the unit has been opened, and handed to Plana later, so that the drug and
    // material texts of the plain path use the stock unit the session works with.
    unidade_estoque = dmOvlu().Unidade_Estoque;
    auto* principal_ = static_cast<test::TfrmTesteBusca*>(web::Session::Current().MainForm());
    // Only stored here; the click on btnAcao below runs it. It captures nothing, so it does not
    // depend on this block's locals. ShowModal holds it until the form closes, which is why the
    // client goes on to wait for edMes and not for a result.
    principal_->Acao = [] {
      TfrmRel_Padrao f(DefinicaoRelatorio("TfrmRel_Conv_Espelho_Conta"));
      f.ShowModal();
      return std::string("fechado");
    };
  });
  c.Click("btnAcao");
  if (!c.WaitFor([&] { return c.Has("edMes"); })) return 2;
  c.WaitIdle();

  const std::filesystem::path pdf = std::filesystem::temp_directory_path() / "bench_espelho_conta.pdf";
  // Each path is timed once, the form first, over the same committed data.
  const Forma forma = PelaForma(c);
  const Plano plana = Plana(principal, unidade_estoque, pdf);
  std::printf("  form path %.2f s, %d pages; plain path %.2f s (reading %.2f s), %d pages\n", forma.segundos,
              forma.paginas, plana.total, plana.leitura, plana.paginas);
  bench::Targets alvos;
  // At least one page per account is demanded first, since two empty reports would also agree in
  // page count. The difference must then be exactly 0, and only the last target deals with time:
  // 10 s against 6 s is 1.67 and passes, 13 s against 6 s is 2.17 and does not.
  alvos.AtLeast("pages printed", plana.paginas, kContas);
  alvos.AtMost("form pages - plain pages", std::abs(forma.paginas - plana.paginas), 0);
  alvos.AtMost("form / plain", forma.segundos / plana.total, kRazao);
  return alvos.Finish();
}

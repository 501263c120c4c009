// The analytic production list over 200,000 rows of the four origins (attendance sheets, daily
// production, surveillance, other attendances) on a fresh embedded database (fixed seed), three months
// of them, printed through the form in a session driven by the web layer's test client: "Imprimir" until
// the viewer shows the PDF. Beside it, the form's statement by a prepared statement of platform/db, its
// rows held and sorted in memory and rendered with the same layout to PDF. Three runs, each over a month
// of its own, so that no row prints twice. Target: the form path at most 1.5 times the plain one (median
// of the runs' ratios). It also prints the plain path's layout and PDF rate in pages/s (a figure, not a
// target: an absolute rate on a shared machine judges the machine), the raw query's time and the form
// path's ratio to it.
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <random>
#include <string>
#include <unordered_map>
#include <vector>

#include "bench/support/linhas.h"
#include "bench/support/targets.h"
#include "model/u_classe_base.h"
#include "model/u_classe_dadosmunicipios.h"
#include "platform/base/text.h"
#include "platform/data/sql_connection.h"
#include "platform/db/firebird.h"
#include "platform/report/engine.h"
#include "platform/report/pdf_device.h"
#include "platform/web/session.h"
#include "reports/forms/f_rel_padrao.h"
#include "reports/forms/u_relatorios_ambulatoriais.h"
#include "reports/forms/u_relatorios_forms.h"
#include "tests/platform/report/run_tool.h"
#include "tests/platform/web/test_client.h"
#include "tests/shell/sessao_busca.h"
#include "tests/support/test_database.h"

using namespace orv;

namespace {

using Clock = std::chrono::steady_clock;
// Carrega divides this by the four origins, 50,000 rows each, so it should stay a multiple of
// four.
constexpr int kLinhas = 200000;  // over the four origins and three months
constexpr int kUnidade = 1;
constexpr double kRazao = 1.5;

double Segundos(Clock::time_point desde) { return std::chrono::duration<double>(Clock::now() - desde).count(); }

// Sorts a copy and takes the middle value, the second of three runs. The list must not be empty.
double Mediana(std::vector<double> v) {
  std::sort(v.begin(), v.end());
  return v[v.size() / 2];
}

const char* const kNomes[] = {"MARIA SILVA", "JOSE SANTOS", "ANA OLIVEIRA", "JOAO SOUZA", "PEDRO LIMA",
                              "LUCAS COSTA", "JULIANA ARAUJO", "MARCIA RIBEIRO", "PAULO CARVALHO", "RITA MARTINS"};
// The rows draw from the first four only. The last one is reached through the surveillance table
// VS_TBPROC, which maps its action 1 to it.
const char* const kProcedimentos[] = {"0301010072", "0301010064", "0214010015", "0201010020", "0101010010"};

// Patients, professionals, procedures, and a quarter of the rows per origin over January to March 2025.
void Carrega(const test::TestDatabase& banco) {
  auto att = banco.Open();
  std::mt19937 rng(20261216);
  auto tx = att->Start();
  // The codes inserted here, '001' and 'AG01', are the ones written as literals into the rows
  // below; change them in both places.
  att->Execute(*tx, "INSERT INTO ESPECIALIDADES (CD_ESPEC, ESPECIFICACAO, CD_CBO) VALUES ('001', 'CLINICA', '225125')");
  att->Execute(*tx, "INSERT INTO AGENTES (CD_AGENTE, NOME) VALUES ('AG01', 'AGENTE SANITARIO')");
  for (int m = 1; m <= 5; ++m)
    att->Execute(*tx, "INSERT INTO CADMEDICO (CD_MEDICO, NOME) VALUES (?, ?)",
                 {db::Value("000" + std::to_string(m)), db::Value("PROFISSIONAL " + std::to_string(m))});
  for (const char* p : kProcedimentos) {
    att->Execute(*tx, "INSERT INTO CADPROCED (CD_PROCED, NOME, VALOR) VALUES (?, ?, 10)",
                 {db::Value(p), db::Value(std::string("PROCEDIMENTO ") + p)});
    att->Execute(*tx, "INSERT INTO PR (CD_PROCED, CD_REGISTRO) VALUES (?, '01')", {db::Value(p)});
  }
  // The surveillance rows carry the number 1 of this record instead of a procedure code.
  att->Execute(*tx, "INSERT INTO VS_TBPROC (PR_CODIGO, PR_DESCRI, CD_PROCED, CD_ESPEC) VALUES (1, 'ACAO', '0101010010', '001')");
  db::BatchInsert pacientes(*att, *tx, "CADSOCIAL", {"NMATRICULA", "NOME", "DATANASCIMENTO"});
  for (int i = 1; i <= 20000; ++i) {
    pacientes.Bind(0, db::Value(i));
    // The running number at the end makes each name distinct although there are only ten base
    // names, which gives the sort by date and name real work on equal dates.
    pacientes.Bind(1, db::Value(std::string(kNomes[rng() % std::size(kNomes)]) + " " + std::to_string(i)));
    // Birth dates fall between 1 January 1940 and 11 June 2008.
    pacientes.Bind(2, db::Value(Date::FromYMD(1940, 1, 1).AddDays(static_cast<int>(rng() % 25000))));
    pacientes.AddRow();
  }
  // All patients are sent before the first row that refers to one of the 20,000 numbers.
  pacientes.Flush();
  db::BatchInsert fichas(*att, *tx, "FICHAATENDIMENTO", {"CD_UNIDADE", "NFICHA", "NMATRICULA", "DATA", "CD_MEDICO", "CD_ESPEC", "IDADE"});
  db::BatchInsert linhas_ficha(*att, *tx, "PROCEDFICHA", {"CD_UNIDADE", "NFICHA", "CODIGO", "CD_PROCED"});
  db::BatchInsert producao(*att, *tx, "PRODUCAO", {"CD_UNIDADE", "NPRODUCAO", "DATA", "NMATRICULA", "CD_PROCED", "CD_MEDICO", "CD_ESPEC", "QTD"});
  db::BatchInsert vigilancia(*att, *tx, "VS_PRODUCAO", {"CD_UNIDADE", "NPRODUCAO", "DATA", "CD_PROCEDIMENTO", "QTD", "CD_AGENTE"});
  db::BatchInsert sadt(*att, *tx, "SADT", {"CD_UNIDADE", "NFICHA", "NMATRICULA", "DATA", "CD_MEDICO", "CD_ESPEC"});
  db::BatchInsert linhas_sadt(*att, *tx, "PROCEDSADT", {"CODIGO", "CD_UNIDADE", "NFICHA", "CD_PROCED", "QTD"});
  // Days stop at 28, so a draw stays inside its month, February included, and each month's print
  // finds about a third of the rows.
  auto data = [&rng] {
    return Date::FromYMD(2025, 1 + static_cast<int>(rng() % 3), 1).AddDays(static_cast<int>(rng() % 28));
  };
  // Yields '0001' to '0005', the codes of the five professionals inserted above.
  auto medico = [&rng] { return db::Value("000" + std::to_string(1 + rng() % 5)); };
  auto proc = [&rng] { return db::Value(kProcedimentos[rng() % 4]); };
  const int quarto = kLinhas / 4;
  // Each round writes one row per origin under the same number i, with a detail line for the
  // attendance sheet and for the SADT record. Dates are drawn separately, so the four rows usually
  // fall on different days and often in different months.
  for (int i = 1; i <= quarto; ++i) {
    // The attendance sheet, the daily production and the SADT record of one round share this
    // patient; the surveillance row has none.
    const db::Value paciente(1 + static_cast<int>(rng() % 20000));
    // The values follow the column order given to the batch, since they are bound by position. The
    // braced list is evaluated from left to right, which keeps the draws, and so the data, the
    // same on each run.
    const db::Value valores[] = {kUnidade, i, paciente, data(), medico(), "001", static_cast<int>(rng() % 90)};
    for (size_t c = 0; c < std::size(valores); ++c) fichas.Bind(c, valores[c]);
    fichas.AddRow();
    const db::Value linha[] = {kUnidade, i, 1, proc()};
    for (size_t c = 0; c < std::size(linha); ++c) linhas_ficha.Bind(c, linha[c]);
    linhas_ficha.AddRow();
    const db::Value prod[] = {kUnidade, i, data(), paciente, proc(), medico(), "001", 1 + static_cast<int>(rng() % 3)};
    for (size_t c = 0; c < std::size(prod); ++c) producao.Bind(c, prod[c]);
    producao.AddRow();
    const db::Value vs[] = {kUnidade, i, data(), 1, 1 + static_cast<int>(rng() % 5), "AG01"};
    for (size_t c = 0; c < std::size(vs); ++c) vigilancia.Bind(c, vs[c]);
    vigilancia.AddRow();
    const db::Value ficha_sadt[] = {kUnidade, i, paciente, data(), medico(), "001"};
    for (size_t c = 0; c < std::size(ficha_sadt); ++c) sadt.Bind(c, ficha_sadt[c]);
    sadt.AddRow();
    // The first column numbers the lines through the whole table, unlike PROCEDFICHA above, where
    // each sheet has a single line numbered 1.
    const db::Value linha_sadt[] = {i, kUnidade, i, proc(), 1 + static_cast<int>(rng() % 2)};
    for (size_t c = 0; c < std::size(linha_sadt); ++c) linhas_sadt.Bind(c, linha_sadt[c]);
    linhas_sadt.AddRow();
  }
  fichas.Flush();
  linhas_ficha.Flush();
  producao.Flush();
  vigilancia.Flush();
  sadt.Flush();
  linhas_sadt.Flush();
  tx->Commit();
}

// Gives the first or the last day of a month of 2025: month 2 with fim set is 28 February. Both
// paths take their period from here, so they select the same rows.
std::string Mes(int mes, bool fim) {
  const Date d = Date::FromYMD(2025, mes, fim ? Date::DaysInMonth(2025, mes) : 1);
  return d.FormatBR();
}

// The form path: the month's dates, one "Imprimir" until the viewer shows; the PDF is removed after.
double PelaForma(web::test::TestClient& c, int mes, size_t& bytes) {
  // Filling in the dates and waiting for the session to settle happen before the clock starts.
  c.Change("edData1", Mes(mes, false));
  c.Change("edData2", Mes(mes, true));
  c.WaitIdle();
  const auto t0 = Clock::now();
  c.Click("btnImprimir");
  // Without the viewer there is no time to compare, so after ten minutes the program ends with
  // code 2 instead of reporting a ratio.
  if (!c.WaitFor([&] { return c.Has("btnSair"); }, std::chrono::minutes(10))) {
    std::fprintf(stderr, "the viewer did not show\n");
    std::exit(2);
  }
  const double s = Segundos(t0);
  // The viewer has to be gone before the next month: its button is the signal that a print is
  // ready, and one left over would stop the next clock at once.
  c.Click("btnSair");
  c.WaitFor([&] { return !c.Has("btnSair"); });
  c.WaitIdle();
  // The size goes to the caller for the report. If no PDF is found, bytes keeps its earlier value.
  for (const auto& e : std::filesystem::directory_iterator(c.session().CacheDir()))
    if (e.path().extension() == ".pdf") {
      bytes = std::filesystem::file_size(e.path());
      std::filesystem::remove(e.path());
    }
  return s;
}

// Rows in memory by column, read by name through an index.
class Linhas : public report::DataPipeline {
 public:
  // Takes only the column names; Le reads the rows. The index holds the names in upper case so
  // that FieldValue can ignore case, and if two columns share an alias the first one wins.
  explicit Linhas(const db::Statement& st) {
    for (size_t i = 0; i < st.ColumnCount(); ++i) {
      nomes_.push_back(st.Column(i).alias);
      indice_.emplace(UpperAscii(st.Column(i).alias), i);
    }
  }
  // Converts each value to the report's type and keeps it, so the rows remain usable after the
  // statement is closed.
  void Le(db::Statement& st) {
    while (st.Fetch()) {
      std::vector<report::Value> linha(st.ColumnCount());
      for (size_t i = 0; i < linha.size(); ++i) linha[i] = bench::Converte(st.Get(i));
      linhas_.push_back(std::move(linha));
    }
  }
  size_t Quantas() const { return linhas_.size(); }
  void First() override { pos_ = 0; }
  void Next() override { ++pos_; }
  bool Eof() const override { return pos_ >= linhas_.size(); }
  std::vector<std::string> FieldNames() const override { return nomes_; }
  // Past the last row, or for a name the statement does not return, the result is an empty value
  // and not an error.
  report::Value FieldValue(std::string_view campo) const override {
    if (pos_ >= linhas_.size()) return {};
    const auto it = indice_.find(UpperAscii(std::string(campo)));
    return it == indice_.end() ? report::Value() : linhas_[pos_][it->second];
  }

 private:
  std::vector<std::string> nomes_;
  std::unordered_map<std::string, size_t> indice_;
 public:
  // Sorts by a as a date and then by b as text; rows equal in both stay in the statement's order.
  // The names must be given in upper case, as the index holds them, and an unknown one throws. It
  // leaves pos_ alone, so it belongs before the report starts reading.
  void Ordena(const std::string& a, const std::string& b) {
    const size_t ia = indice_.at(a), ib = indice_.at(b);
    std::stable_sort(linhas_.begin(), linhas_.end(), [&](const auto& x, const auto& y) {
      const auto dx = x[ia].AsDate(), dy = y[ia].AsDate();
      if (dx != dy) return dx < dy;
      return x[ib].AsString() < y[ib].AsString();
    });
  }

 private:
  std::vector<std::vector<report::Value>> linhas_;
  size_t pos_ = 0;
};

std::unique_ptr<Linhas> Consulta(db::Attachment& att, db::Transaction& tx, const std::string& sql,
                                 const std::vector<data::TParam>& params) {
  // The cursor is opened before Linhas is built from its columns and is closed once the rows are
  // copied, so the result depends on neither the statement nor the transaction.
  auto st = att.Prepare(tx, sql);
  data::BindParams(*st, params);
  st->Open(tx);
  auto linhas = std::make_unique<Linhas>(*st);
  linhas->Le(*st);
  st->Close();
  return linhas;
}



// The form's statement for the month, as the form builds it (every origin, the working unit).
TConsultaMontada Statement(int mes) {
  const TDefinicaoRelatorio& def = DefinicaoRelatorio("TfrmRel_Amb_Producao_Analitica");
  // Passed by address, so it has to live until MontaConsulta returns.
  const std::vector<int> unidade = {kUnidade};
  return MontaConsulta(
      def,
      [mes](const std::string& controle) {
        // Stands in for the form's controls: the two dates, "S" for each three-character name that
        // starts with "ch", and an empty text for the rest.
        if (controle == "edData1") return Mes(mes, false);
        if (controle == "edData2") return Mes(mes, true);
        if (controle.size() == 3 && controle.rfind("ch", 0) == 0) return std::string("S");
        return std::string();
      },
      &unidade);
}

// Times are in seconds and overlap: desenho starts with the layout and so contains layout, and
// total contains everything, including the sort that no other field shows.
struct Plano {
  double total = 0, consulta = 0, layout = 0, desenho = 0;
  size_t linhas = 0;
  int paginas = 0;
};

// The plain path: the statement, the header rows, the rows sorted in memory as the form sorts them,
// the same layout with the same running number and labels, to PDF.
Plano Plana(const test::TestDatabase& banco, int mes, const std::filesystem::path& pdf) {
  Plano p;
  // The total begins before the statement is built and the connection opened, so the plain path
  // pays for both.
  const auto t0 = Clock::now();
  TConsultaMontada m = Statement(mes);
  auto att = banco.Open();
  auto tx = att->Start({.read_only = true});
  // The query time covers preparing, running and fetching all rows into memory, but not the header
  // queries or the sort.
  const auto tq = Clock::now();
  auto rel = Consulta(*att, *tx, m.sql, m.params);
  p.consulta = Segundos(tq);
  auto cab = Consulta(*att, *tx, TDadosMunicipios::Classe().Get_SQL(kSGBD, 1), {});
  auto logo = Consulta(*att, *tx, "select BRASAO from DADOSMUNICIPIOS", {});
  // Everything the report needs is in memory by now, so no transaction stays open during layout.
  tx->Commit();
  p.linhas = rel->Quantas();
  rel->Ordena("DATA", "NOME");

  const auto td = Clock::now();
  report::Report r;
  r.LoadLayout(LayoutRelatoriosForms("REL_OVLU_TU.json"));
  // The report receives plain pointers; rel, cab and logo must outlive the call to Generate.
  r.SetPipeline("Rel", rel.get());
  r.SetPipeline("CabMunicipio", cab.get());
  r.SetPipeline("Logotipo", logo.get());
  // The running number adds one to the value it already holds; an empty value starts it at 1, so
  // the rows count 1, 2, 3.
  r.RegisterCalc("Ordem", [](report::EventArgs& a) {
    const int64_t* n = a.value->integer();
    *a.value = report::Value(static_cast<int64_t>(n ? *n + 1 : 1));
  });
  if (report::Component* c = r.FindComponent("lblUnidadeA")) c->caption = "Unidade: 1";
  if (report::Component* c = r.FindComponent("lblPeriodoA"))
    c->caption = "Período de: " + Mes(mes, false) + " à " + Mes(mes, true);
  r.layout().page.paper = "A4";  // as the session's print does
  report::Document doc = report::Generate(r);
  p.layout = Segundos(td);
  report::WritePdf(doc, pdf);
  // Measured from the same start as layout. With 2 s of layout and 1 s of writing it holds 3 s,
  // and the pages per second are computed from that sum.
  p.desenho = Segundos(td);
  p.total = Segundos(t0);
  // Counting the pages and deleting the file come after the last time is taken. The text returned
  // must start with a number, or stoi throws.
  p.paginas = std::stoi(report::test::PdfInfo(pdf, "Pages"));
  std::filesystem::remove(pdf);
  return p;
}

}  // namespace

int main() {
  // Line buffering shows each result as soon as its line is complete, even when the output goes to
  // a pipe or a file.
  std::setvbuf(stdout, nullptr, _IOLBF, 0);
  std::printf("analytic production list over %d rows of four origins (embedded)\n", kLinhas);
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
  if (!c.WaitFor([&] { return c.Has("btnAcao"); })) return 2;
  // Prepares the session from inside: it opens the working unit and stores the action that the
  // button click below starts. ShowModal keeps the form open in that action, so all three months
  // are printed through the same form.
  c.Run([] {
    dm().AbreUnidadeAtual(kUnidade);
    auto* principal_ = static_cast<test::TfrmTesteBusca*>(web::Session::Current().MainForm());
    principal_->Acao = [] {
      TfrmRel_Padrao f(DefinicaoRelatorio("TfrmRel_Amb_Producao_Analitica"));
      f.ShowModal();
      return std::string("fechado");
    };
  });
  c.Click("btnAcao");
  // The date field shows that the form is up. If it does not appear, the program ends with code 2,
  // as it does when the main form fails to show.
  if (!c.WaitFor([&] { return c.Has("edData1"); })) return 2;
  c.WaitIdle();

  const std::filesystem::path pdf = std::filesystem::temp_directory_path() / "bench_producao_analitica.pdf";
  size_t bytes = 0;
  std::vector<double> forma, plana, razoes, paginas_s, consultas, razoes_consulta;
  for (int mes = 1; mes <= 3; ++mes) {
    const double f = PelaForma(c, mes, bytes);
    const Plano p = Plana(principal, mes, pdf);
    std::printf("  month %d: %zu rows, %d pages; form %.2f s, plain %.2f s (query %.2f s, layout and pdf %.2f s, of which layout %.2f s)\n",
                mes, p.linhas, p.paginas, f, p.total, p.consulta, p.desenho, p.layout);
    forma.push_back(f);
    plana.push_back(p.total);
    // The ratio is formed per month, over the same rows in both paths, and the median is taken of
    // these ratios rather than dividing the two medians.
    razoes.push_back(f / p.total);
    paginas_s.push_back(p.paginas / p.desenho);
    consultas.push_back(p.consulta);
    razoes_consulta.push_back(f / p.consulta);
  }
  // This is the size from the last month whose PDF was found, not a sum over the three.
  std::printf("  form's pdf %zu bytes\n", bytes);
  std::printf("  form path  %.2f s, plain path %.2f s, raw query %.2f s (medians)\n", Mediana(forma), Mediana(plana),
              Mediana(consultas));
  std::printf("  form / raw query per run %.2f\n", Mediana(razoes_consulta));
  std::printf("  plain layout and pdf %.0f pages/s (median)\n", Mediana(paginas_s));
  bench::Targets alvos;
  // The only figure that is checked; the other times and rates are just printed.
  alvos.AtMost("form / plain, median of the runs", Mediana(razoes), kRazao);
  return alvos.Finish();
}

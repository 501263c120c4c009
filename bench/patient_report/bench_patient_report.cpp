// The patient list's addresses model over 100,000 patients on a fresh embedded database (fixed seed),
// printed through the form in a session driven by the web layer's test client: "Imprimir" clicked until
// the viewer shows the PDF. Beside it, the same statement run by a prepared statement of platform/db,
// its rows held in memory and rendered with the same layout to PDF. Median of three runs of each after a
// warm-up; the target is the form path at most 1.5 times the plain one (median of the runs' ratios).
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
#include "patients/f_rel_pacientes.h"
#include "patients/u_rel_pacientes.h"
#include "patients/u_relatorios_pacientes.h"
#include "platform/base/text.h"
#include "platform/data/sql_connection.h"
#include "platform/db/firebird.h"
#include "platform/report/pdf_device.h"
#include "platform/web/session.h"
#include "tests/platform/web/test_client.h"
#include "tests/shell/sessao_busca.h"
#include "tests/support/test_database.h"

using namespace orv;

namespace {

using Clock = std::chrono::steady_clock;
constexpr int kPacientes = 100000;
// Their codes run from 90001 to 90040, the same range from which each patient's CD_BAIRRO is
// drawn.
constexpr int kBairros = 40;
constexpr int kUnidade = 1;
constexpr int kModelo = 1;  // "Relação de Endereços com Telefone"
// Looser than no overhead at all: the form path also passes through the session and the viewer.
constexpr double kRazao = 1.5;

double Segundos(Clock::time_point desde) { return std::chrono::duration<double>(Clock::now() - desde).count(); }

// Takes a copy, so the caller's order is kept. The vector must not be empty; with the three
// measured runs the middle is index 1, and an even count would give the upper of the two middle
// values.
double Mediana(std::vector<double> v) {
  std::sort(v.begin(), v.end());
  return v[v.size() / 2];
}

const char* const kPrenomes[] = {"MARIA", "JOSÉ", "JOÃO", "ANA", "FRANCISCO", "ANTÔNIA", "CARLOS", "PAULO",
                                 "LUCAS", "CONCEIÇÃO", "PEDRO", "RAIMUNDA", "SEBASTIÃO", "JULIANA", "MÁRCIA"};
const char* const kSobrenomes[] = {"SILVA",   "SANTOS",  "OLIVEIRA", "SOUZA",   "LIMA",     "COSTA",
                                   "ARAÚJO",  "RIBEIRO", "CARVALHO", "MARTINS", "FERREIRA", "GONÇALVES",
                                   "PEREIRA", "ALVES",   "BARBOSA",  "ROCHA"};

template <size_t N>
const char* Sorteia(const char* const (&lista)[N], std::mt19937& rng) {
  // The sequence of mt19937 is fixed by the C++ standard, unlike the results of the library's
  // distributions, so taking the remainder directly draws repeatable entries.
  return lista[rng() % N];
}

// The patients, their neighbourhoods, the unit's chart numbers for 60% and up to three attendances
// for half of them.
void Carrega(const test::TestDatabase& banco) {
  auto att = banco.Open();
  // All the data come from this one generator, so a draw added or removed anywhere shifts the
  // values of the patients that follow.
  std::mt19937 rng(20261215);
  auto tx = att->Start();
  for (int b = 1; b <= kBairros; ++b)
    att->Execute(*tx, "INSERT INTO REGIAO (CD_BAIRRO, DESCRICAO, CD_MUNICIPIO) VALUES (?, ?, '3199990')",
                 {db::Value(std::to_string(90000 + b)), db::Value("BAIRRO " + std::string(Sorteia(kSobrenomes, rng)) +
                                                                  " " + std::to_string(b))});
  // Values are bound by position, so the order of the columns here must match the array filled for
  // each patient below.
  db::BatchInsert pacientes(*att, *tx, "CADSOCIAL",
                            {"NMATRICULA", "NOME", "NOME_FONETICO", "SEXO", "DATANASCIMENTO", "ATIVO", "MAE", "RG",
                             "NCARTAO", "SEGMENTO", "AREA", "MICROAREA", "FAMILIA", "CD_BAIRRO", "ENDERECO", "NUMERO",
                             "FONE", "CD_MUNICIPIO", "MUNNASCTO"});
  db::BatchInsert prontuarios(*att, *tx, "CADSOCIAL_CADUNI", {"NMATRICULA", "CD_UNIDADE", "USOMUN"});
  db::BatchInsert fichas(*att, *tx, "FICHAATENDIMENTO", {"CD_UNIDADE", "NFICHA", "NMATRICULA", "DATA"});
  const Date base = Date::FromYMD(1925, 1, 1);
  // Runs on across patients, so no two attendances of the unit share a number.
  int ficha = 0;
  for (int i = 1; i <= kPacientes; ++i) {
    std::string nome = Sorteia(kPrenomes, rng);
    // One patient in three, on average, gets a second given name, which varies the length of the
    // names.
    if (rng() % 3 == 0) nome += std::string(" ") + Sorteia(kPrenomes, rng);
    nome += std::string(" ") + Sorteia(kSobrenomes, rng) + " " + Sorteia(kSobrenomes, rng);
    // Nineteen values in the column order of the batch. Birth dates spread over 36500 days from
    // 1925, about one patient in twenty is inactive, and about half have a null telephone, so the
    // report also meets missing values.
    const db::Value valores[] = {
        i,
        nome,
        UpperAscii(nome),
        rng() % 2 ? "F" : "M",
        base.AddDays(static_cast<int>(rng() % 36500)),
        rng() % 20 ? "T" : "F",
        std::string(Sorteia(kPrenomes, rng)) + " " + Sorteia(kSobrenomes, rng),
        "MG" + std::to_string(10000000 + rng() % 90000000),
        "7" + std::to_string(10000000000000ULL + rng() % 90000000000000ULL),
        std::to_string(10 + rng() % 90),
        std::to_string(1000 + rng() % 9000),
        std::to_string(10 + rng() % 90),
        std::to_string(1000 + rng() % 9000),
        std::to_string(90000 + 1 + rng() % kBairros),
        "RUA " + std::string(Sorteia(kSobrenomes, rng)) + " " + std::to_string(1 + rng() % 300),
        std::to_string(1 + rng() % 2000),
        rng() % 2 ? db::Value("(31) 9" + std::to_string(1000 + rng() % 9000) + "-" + std::to_string(1000 + rng() % 9000))
                  : db::Value(),
        "3199990",
        "3199990"};
    for (size_t c = 0; c < std::size(valores); ++c) pacientes.Bind(c, valores[c]);
    pacientes.AddRow();
    // Remainders 0 to 5 out of ten give the 60% with a chart number.
    if (rng() % 10 < 6) {
      prontuarios.Bind(0, db::Value(i));
      prontuarios.Bind(1, db::Value(kUnidade));
      prontuarios.Bind(2, db::Value("P" + std::to_string(i)));
      prontuarios.AddRow();
    }
    if (rng() % 2) {
      // One to three attendances, dated within 2000 days from the start of 2020.
      for (int n = 1 + rng() % 3; n > 0; --n) {
        fichas.Bind(0, db::Value(kUnidade));
        fichas.Bind(1, db::Value(++ficha));
        fichas.Bind(2, db::Value(i));
        fichas.Bind(3, db::Value(Date::FromYMD(2020, 1, 1).AddDays(static_cast<int>(rng() % 2000))));
        fichas.AddRow();
      }
    }
  }
  // Rows still held in the batches must be sent before the commit to belong to this transaction.
  pacientes.Flush();
  prontuarios.Flush();
  fichas.Flush();
  tx->Commit();
}

// The form's choices of every run: the whole number range, so that no confirmation is asked.
TEscolhasRelPacientes Escolhas() {
  // The filter of the plain path and the fields typed into the form both come from here, so the
  // two paths select the same patients.
  TEscolhasRelPacientes e;
  e.matricula = TFaixaEscolhida{"1", std::to_string(kPacientes)};
  return e;
}

// The form path: one "Imprimir" until the viewer shows; the PDF is removed after.
double PelaForma(web::test::TestClient& c, size_t& bytes) {
  const auto t0 = Clock::now();
  c.Click("btnImprimir");
  // The viewer's exit button is the sign that the report is ready. Without it after ten minutes
  // there is nothing to compare, and the program ends with code 2.
  if (!c.WaitFor([&] { return c.Has("btnSair"); }, std::chrono::minutes(10))) {
    std::fprintf(stderr, "the viewer did not show\n");
    std::exit(2);
  }
  // Taken before the viewer is closed, so the clean-up below is not measured.
  const double s = Segundos(t0);
  c.Click("btnSair");
  // The button has to be gone before the next run, or that run would find it at once and measure
  // almost nothing.
  c.WaitFor([&] { return !c.Has("btnSair"); });
  c.WaitIdle();
  // Removing the PDF leaves the cache directory with just the next run's file to measure.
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
  // The statement must already be open enough to describe its columns, so Consulta builds this
  // after Open. Names are indexed in upper case, and of two equal aliases the first keeps the
  // entry.
  explicit Linhas(const db::Statement& st) {
    for (size_t i = 0; i < st.ColumnCount(); ++i) {
      nomes_.push_back(st.Column(i).alias);
      indice_.emplace(UpperAscii(st.Column(i).alias), i);
    }
  }
  // Copies the remaining rows into memory; after that the report no longer needs the statement.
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
  // Letter case does not matter: "idade" finds IDADE. Past the last row, or for an unknown name,
  // the result is an empty value and not an error.
  report::Value FieldValue(std::string_view campo) const override {
    if (pos_ >= linhas_.size()) return {};
    const auto it = indice_.find(UpperAscii(std::string(campo)));
    return it == indice_.end() ? report::Value() : linhas_[pos_][it->second];
  }

 private:
  std::vector<std::string> nomes_;
  std::unordered_map<std::string, size_t> indice_;
  std::vector<std::vector<report::Value>> linhas_;
  size_t pos_ = 0;
};

// Binds, opens, reads to the end and closes, so what it returns outlives both the cursor and the
// transaction.
std::unique_ptr<Linhas> Consulta(db::Attachment& att, db::Transaction& tx, const std::string& sql,
                                 const std::vector<data::TParam>& params) {
  auto st = att.Prepare(tx, sql);
  data::BindParams(*st, params);
  st->Open(tx);
  auto linhas = std::make_unique<Linhas>(*st);
  linhas->Le(*st);
  st->Close();
  return linhas;
}

// The plain path: the form's statement by a prepared statement, the header rows likewise, the same
// layout with the same age text and filter line, to PDF.
double Plana(const test::TestDatabase& banco, const std::filesystem::path& pdf, size_t& linhas) {
  // The time covers composing the statement, connecting, reading and rendering, so the connection
  // is paid for in each run of this path.
  const auto t0 = Clock::now();
  const Date hoje = DateTime::Now().date;
  TFiltroRelPacientes f = MontaFiltroRelPacientes(Escolhas(), hoje);
  const std::string sql = MontaSQLRelPacientes(f, {}, kModelo, 1);
  // These two are added to the parameters that the filter brought with it. HOJE uses the same date
  // as the filter, so a run over midnight cannot mix two days.
  f.params.push_back({"HOJE", hoje});
  f.params.push_back({"CD_UNIDADE", kUnidade});
  auto att = banco.Open();
  auto tx = att->Start({.read_only = true});
  auto rel = Consulta(*att, *tx, sql, f.params);
  auto cab = Consulta(*att, *tx, TDadosMunicipios::Classe().Get_SQL(kSGBD, 1), {});
  auto logo = Consulta(*att, *tx, "select BRASAO from DADOSMUNICIPIOS", {});
  // All three results are in memory by now, so the transaction ends before the rendering starts.
  tx->Commit();
  linhas = rel->Quantas();

  report::Report r;
  r.LoadLayout(LayoutPacientes(ModelosRelPacientes()[kModelo].desenho));
  // The report receives plain pointers. The three row sets are declared before it and so are
  // destroyed after it.
  r.SetPipeline("Rel", rel.get());
  r.SetPipeline("CabMunicipio", cab.get());
  r.SetPipeline("Logotipo", logo.get());
  // The age is passed on as text, and a null age prints as nothing.
  r.OnComponent("varIdade", report::ComponentEvent::OnCalc, [](report::EventArgs& a) {
    const report::Value idade = a.Field("IDADE");
    *a.value = idade.IsNull() ? report::Value(std::string()) : report::Value(idade.AsString());
  });
  // Filled in only when the layout has such a label.
  if (report::Component* c = r.FindComponent("lblFiltro")) c->caption = LinhaFiltro(f.descricoes);
  r.layout().page.paper = "A4";  // as the session's print does
  report::PrintToPdf(r, pdf);
  const double s = Segundos(t0);
  std::filesystem::remove(pdf);
  return s;
}

}  // namespace

int main() {
  std::setvbuf(stdout, nullptr, _IOLBF, 0);
  std::printf("patient list, model %d, over %d patients (embedded)\n", kModelo, kPacientes);
  // The log has a database of its own, and the configuration below points the session at both.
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
  // Runs in the session, because the current unit and the main form belong to it. The action is
  // only stored here; the click on btnAcao starts it, and ShowModal keeps the report form open
  // through the measured runs.
  c.Run([] {
    dm().AbreUnidadeAtual(kUnidade);
    auto* principal_ = static_cast<test::TfrmTesteBusca*>(web::Session::Current().MainForm());
    principal_->Acao = [] {
      TfrmRel_Pacientes f;
      f.ShowModal();
      return std::string("fechado");
    };
  });
  c.Click("btnAcao");
  if (!c.WaitFor([&] { return c.Has("cmbMODELO"); })) return 2;
  c.WaitIdle();
  const TEscolhasRelPacientes e = Escolhas();
  // Fills the form as a user would, from the same model constant and range that the plain path
  // uses.
  c.Change("cmbMODELO", ModelosRelPacientes()[kModelo].texto);
  c.Change("cbNMATRICULA", "true");
  c.Change("edNMATRICULA_DE", e.matricula->de);
  c.Change("edNMATRICULA_ATE", e.matricula->ate);
  c.WaitIdle();

  const std::filesystem::path pdf = std::filesystem::temp_directory_path() / "bench_patient_report.pdf";
  size_t bytes = 0, linhas = 0;
  std::vector<double> forma, plana, razoes;
  // Four rounds: round 0 warms up both paths and is dropped, which leaves three values for each
  // median.
  for (int rodada = 0; rodada < 4; ++rodada) {
    const double f = PelaForma(c, bytes);
    const double p = Plana(principal, pdf, linhas);
    std::printf("  run %d: form %.2f s, plain %.2f s%s\n", rodada, f, p, rodada == 0 ? " (warm-up)" : "");
    if (rodada == 0) continue;
    forma.push_back(f);
    plana.push_back(p);
    razoes.push_back(f / p);
  }
  // Each run's two paths ran back to back: the ratio of a run is less exposed to the machine's load.
  const double f = Mediana(forma), p = Mediana(plana), razao = Mediana(razoes);
  // The row count comes from the plain path and serves for the rows per second of both.
  std::printf("  rows %zu, form's pdf %zu bytes\n", linhas, bytes);
  std::printf("  form path  %.2f s (%.0f rows/s)\n", f, linhas / f);
  std::printf("  plain path %.2f s (%.0f rows/s)\n", p, linhas / p);
  bench::Targets alvos;
  std::printf("  form / plain per run %.2f\n", razao);
  // The median of the ratios is judged, not the ratio of the medians: runs of 1.2, 1.3 and 1.9
  // give 1.3 and pass.
  alvos.AtMost("form / plain, median of the runs", razao, kRazao);
  return alvos.Finish();
}

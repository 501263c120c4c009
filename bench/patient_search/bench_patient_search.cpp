// The patient search over 1,000,000 patients on the embedded engine, with the schema's indexes and names
// drawn from a fixed seed with real frequencies (MARIA first in 11% of names, JOSE in 6%, SILVA in 17%,
// thousands of rarer names, particles in 40%, 60% with a chart number, 5% inactive). Each search runs
// through the form's routine (the keys query, then the list by blocks of keys) to the first page held by
// a client dataset, median of 5 after a warm-up, beside the same statements run by platform/db alone.
// Targets: 50 ms for two names, one letter and each exact or prefix criterion; 300 ms for JOSE; 1.5 s
// for a common and a rare two-word "Contendo"; the form path at most 1.5 times the plain one.
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <random>
#include <string>
#include <vector>

#include "bench/support/targets.h"
#include "patients/u_pesquisa_paciente.h"
#include "platform/base/charset.h"
#include "platform/base/datetime.h"
#include "platform/data/dataset.h"
#include "platform/data/sql_connection.h"
#include "platform/db/firebird.h"
#include "shell/u_fonetica.h"
#include "tests/support/test_database.h"

using namespace orv;

namespace {

using Clock = std::chrono::steady_clock;
// Carrega numbers everything from this count: current numbers run from 1 to 1,000,000, previous
// ones from 1,000,001 to 2,000,000 and those of the history from 2,000,001 to 3,000,000, so a
// number belongs to one range only.
constexpr int kPacientes = 1000000;
constexpr int kUnidade = 1;

double Ms(Clock::time_point since) { return std::chrono::duration<double, std::milli>(Clock::now() - since).count(); }

// The weight is a share of all draws. The common names' weights must add up to less than 1,
// because Sorteio gives the remainder to the rare names.
struct Peso {
  std::string nome;
  double peso;
};

// Names by weight: the common ones as given, the rest of the mass spread over `raros` made-up names
// (three syllables that start no common name) in a long tail.
class Sorteio {
 public:
  // Draws the rare names from the caller's generator, so building a Sorteio advances it. Eight
  // consonants and five vowels give 64,000 possible names; a name made twice stays in the list
  // twice and its weights add up in the draws.
  Sorteio(std::vector<Peso> comuns, int raros, std::string sufixo, std::mt19937& rng) {
    double soma = 0;
    for (const Peso& p : comuns) soma += p.peso;
    const char* consoantes = "BDFLNRTV";
    const char* vogais = "AEIOU";
    std::vector<Peso> cauda;
    double harmonico = 0;
    for (int i = 1; i <= raros; ++i) harmonico += 1.0 / i;
    for (int i = 1; i <= raros; ++i) {
      std::string nome;
      for (int s = 0; s < 3; ++s) nome += std::string(1, consoantes[rng() % 8]) + vogais[rng() % 5];
      // The i-th rare name weighs 1/i of a common factor, and dividing by the harmonic sum makes
      // the tail add up to exactly 1 - soma. For the first names soma is 0.506, so the 3000 rare
      // ones share 0.494: the first gets about 5.8% and the last about 0.002%, some 19 draws in a
      // million.
      cauda.push_back({nome + sufixo, (1.0 - soma) / (harmonico * i)});
    }
    // The common names go first and the tail after them in falling weight, which is what makes the
    // last entry the rare one that Ultimo returns.
    nomes_ = std::move(comuns);
    nomes_.insert(nomes_.end(), cauda.begin(), cauda.end());
    std::vector<double> pesos;
    for (const Peso& p : nomes_) pesos.push_back(p.peso);
    // The distribution yields an index, so the weights must stay in the order of nomes_.
    dist_ = std::discrete_distribution<size_t>(pesos.begin(), pesos.end());
  }
  const std::string& operator()(std::mt19937& rng) { return nomes_[dist_(rng)].nome; }
  const std::string& Ultimo() const { return nomes_.back().nome; }

 private:
  std::vector<Peso> nomes_;
  std::discrete_distribution<size_t> dist_;
};

// The order of the members matters: rng has to be constructed before the two Sorteio members,
// whose initialisers draw from it. With the fixed seed every draw depends on those before it, so
// one draw added, removed or moved changes all the data that follows.
struct Gerador {
  std::mt19937 rng{20261215};
  Sorteio prenomes{{{"MARIA", .11},   {"JOSE", .06},     {"JOAO", .04},     {"ANA", .04},      {"FRANCISCO", .025},
                    {"CARLOS", .02},  {"PAULO", .02},    {"ANTONIO", .016}, {"PEDRO", .015},   {"LUCAS", .015},
                    {"LUIZ", .015},   {"FRANCISCA", .015}, {"MARCOS", .013}, {"ANTONIA", .012}, {"GABRIEL", .01},
                    {"RAFAEL", .01},  {"ADRIANA", .01},  {"JULIANA", .01},  {"FERNANDA", .01}, {"PATRICIA", .01},
                    {"ALINE", .01},   {"SEBASTIAO", .01}, {"RAIMUNDA", .01}},
                   3000, "", rng};
  // The suffix "S" gives the rare surnames seven letters against six for the rare first names, so
  // the two made-up sets cannot share a name. The common surnames take 0.518 of the weight.
  Sorteio sobrenomes{{{"SILVA", .095},  {"SANTOS", .06},   {"OLIVEIRA", .05}, {"SOUZA", .05},    {"LIMA", .03},
                      {"COSTA", .03},   {"RODRIGUES", .03}, {"ALVES", .03},   {"FERREIRA", .03}, {"GOMES", .02},
                      {"RIBEIRO", .02}, {"CARVALHO", .02},  {"MARTINS", .02}, {"PEREIRA", .018}, {"ARAUJO", .015}},
                     2000, "S", rng};
  const char* particulas[3] = {"DA", "DE", "DOS"};

  bool Chance(double p) { return std::uniform_real_distribution<double>(0, 1)(rng) < p; }
  // The result stays text, so leading zeros survive and the length is exactly n.
  std::string Digitos(int n) {
    std::string s;
    for (int i = 0; i < n; ++i) s += static_cast<char>('0' + rng() % 10);
    return s;
  }
  // Builds one or two first names, an optional particle and one or two surnames, for example
  // "MARIA ANA DA SILVA LIMA". Each option is drawn independently, and the same name may come up
  // twice in a row.
  std::string Nome() {
    std::string nome = prenomes(rng);
    if (Chance(.3)) nome += " " + prenomes(rng);
    nome += " ";
    if (Chance(.4)) nome += std::string(particulas[rng() % 3]) + " ";
    nome += sobrenomes(rng);
    if (Chance(.5)) nome += " " + sobrenomes(rng);
    return nome;
  }
  std::string Celular() { return "(3" + Digitos(1) + ")9" + Digitos(4) + "-" + Digitos(4); }
};

// Carrega binds by position, so its array of values must follow this order and have as many
// entries: the loop there runs to the size of this list.
const std::vector<std::string> kColunas = {
    "NMATRICULA", "NOME",      "NOME_FONETICO", "ATIVO",    "MAE",      "PAI",     "ESUS_APELIDO",
    "RG",         "DATANASCIMENTO", "NCARTAO",  "USOMUN",   "AREA",     "MICROAREA", "FAMILIA",
    "ENDERECO",   "NUMERO",    "CPF",           "CELULAR",  "FONE",     "FONE2",   "NMATRICULA_ANT",
    "SEXO",       "OBITO",     "GESTANTE"};

// The values one search takes from a patient of the data.
struct Amostra {
  // Held in the form in which main passes them as search text. An empty string or a zero means
  // that the patient lacks the value; the sampled patient has them all.
  std::string nome, mae, pai, apelido, rg, nascimento, cartao, usomun, territorio, endereco, cpf, celular, prontuario;
  int matricula = 0, anterior = 0;
};

// The first nine digits are i itself, which keeps the numbers distinct; the last two are only the
// remainder by 97 and fill out the format. Patient 500017 gets "000.500.017-79".
std::string Cpf(int i) {
  char s[20];
  std::snprintf(s, sizeof s, "%03d.%03d.%03d-%02d", i / 1000000 % 1000, i / 1000 % 1000, i % 1000, i % 97);
  return s;
}

void Carrega(const test::TestDatabase& banco, Amostra& amostra) {
  auto att = banco.Open();
  // The indexes are built once after the load, as a restore does.
  std::vector<std::string> indices;
  {
    auto tx = att->Start();
    // Indexes that back a constraint are left out because Firebird does not let them be
    // deactivated. TRIM removes the padding of the system table's names before they are put into
    // the ALTER statements.
    auto st = att->Prepare(*tx,
                           "SELECT TRIM(I.RDB$INDEX_NAME) FROM RDB$INDICES I WHERE I.RDB$RELATION_NAME IN "
                           "('CADSOCIAL', 'CADSOCIAL_CADUNI', 'CADSOCIAL_HISTORICO') AND NOT EXISTS (SELECT 1 FROM "
                           "RDB$RELATION_CONSTRAINTS R WHERE R.RDB$INDEX_NAME = I.RDB$INDEX_NAME)");
    st->Open(*tx);
    while (st->Fetch()) indices.push_back(st->GetText(0));
    st->Close();
    for (const std::string& i : indices) att->ExecuteImmediate(*tx, "ALTER INDEX " + i + " INACTIVE");
    // Firebird carries out the index changes at commit, so this transaction has to end before the
    // load starts in another one.
    tx->Commit();
  }
  Gerador g;
  const Date base = Date::FromYMD(1925, 1, 1);
  auto tx = att->Start();
  db::BatchInsert pacientes(*att, *tx, "CADSOCIAL", kColunas);
  db::BatchInsert prontuarios(*att, *tx, "CADSOCIAL_CADUNI", {"NMATRICULA", "CD_UNIDADE", "USOMUN"});
  db::BatchInsert historicos(*att, *tx, "CADSOCIAL_HISTORICO",
                             {"ID_CADSOCIAL_HISTORICO", "NMATRICULA", "NMATRICULA_ANTERIOR", "CD_UNIDADE"});
  // Patient 500017, from the middle of the load, supplies the values for the searches by a
  // patient's own data.
  const int amostrada = kPacientes / 2 + 17;
  int historico = 0;
  for (int i = 1; i <= kPacientes; ++i) {
    Amostra a;
    a.matricula = i;
    a.nome = g.Nome();
    a.mae = g.Nome();
    // The sampled patient has every optional value, so each criterion has something to find.
    const bool amostra_ = i == amostrada;
    // Chance stands first in the condition so that it draws for the sampled patient too; amostra_
    // only overrides a negative outcome.
    a.pai = g.Chance(.7) || amostra_ ? g.Nome() : "";
    a.apelido = g.Chance(.05) || amostra_ ? g.prenomes(g.rng) + " " + g.sobrenomes(g.rng) : "";
    a.rg = "MG" + g.Digitos(8);
    // Birth dates run from 1 January 1925 to 6 December 2024, 36,499 days later.
    const Date nascimento = base.AddDays(static_cast<int>(g.rng() % 36500));
    a.nascimento = nascimento.FormatBR();
    a.cartao = "7" + g.Digitos(14);
    a.usomun = "U" + std::to_string(i);
    // Twelve characters with slashes at positions 4 and 7. The three columns are cut out at 0, 5
    // and 8 below, and main takes the text from position 5 for the search without the area.
    a.territorio = g.Digitos(4) + "/" + g.Digitos(2) + "/" + g.Digitos(4);
    a.endereco = "RUA " + g.sobrenomes(g.rng);
    a.cpf = Cpf(i);
    a.celular = g.Celular();
    a.anterior = g.Chance(.02) || amostra_ ? kPacientes + i : 0;
    // One draw decides among three states: below 0.05 the patient is inactive, from there to 0.15
    // the column is null, and above that it is "T". A draw of 0.03 gives "F" and one of 0.10 gives
    // null.
    const double ativo = std::uniform_real_distribution<double>(0, 1)(g.rng);
    const std::string fone = g.Chance(.5) ? g.Celular() : "";
    const std::string fone2 = g.Chance(.1) ? g.Celular() : "";
    const db::Value vazio;
    // Optional texts are stored as null when empty, not as empty strings.
    auto texto = [&](const std::string& s) { return s.empty() ? vazio : db::Value(s); };
    // A braced list is evaluated from left to right, so the draws made inside it come in a fixed
    // order and the data stays reproducible.
    const db::Value valores[] = {
        i,
        a.nome,
        GeraFonetica(a.nome, false),
        amostra_ ? db::Value("T") : ativo < .05 ? db::Value("F") : ativo < .15 ? vazio : db::Value("T"),
        a.mae,
        texto(a.pai),
        texto(a.apelido),
        a.rg,
        nascimento,
        a.cartao,
        a.usomun,
        a.territorio.substr(0, 4),
        a.territorio.substr(5, 2),
        a.territorio.substr(8, 4),
        a.endereco,
        std::to_string(1 + g.rng() % 2000),
        a.cpf,
        a.celular,
        texto(fone),
        texto(fone2),
        a.anterior ? db::Value(a.anterior) : vazio,
        g.Chance(.5) ? "F" : "M",
        g.Chance(.01) ? "T" : "F",
        g.Chance(.02) ? "T" : "F"};
    for (size_t c = 0; c < kColunas.size(); ++c) pacientes.Bind(c, valores[c]);
    pacientes.AddRow();
    if (g.Chance(.6) || amostra_) {
      // Chart numbers are unique in a unit.
      a.prontuario = std::to_string(100000 + i);
      prontuarios.Bind(0, db::Value(i));
      prontuarios.Bind(1, db::Value(kUnidade));
      prontuarios.Bind(2, db::Value(a.prontuario));
      prontuarios.AddRow();
    }
    if (g.Chance(.01)) {
      historicos.Bind(0, db::Value(++historico));
      historicos.Bind(1, db::Value(i));
      historicos.Bind(2, db::Value(2 * kPacientes + i));
      historicos.Bind(3, db::Value(kUnidade));
      historicos.AddRow();
    }
    // Copied at the end of the round because the chart number is filled in only after the
    // patient's row; the sampled patient gets "600017".
    if (amostra_) amostra = a;
  }
  // The batches must hand over the rows they still hold while the transaction is open.
  pacientes.Flush();
  prontuarios.Flush();
  historicos.Flush();
  tx->Commit();
  // Activating an index builds it from the table's rows, so this waits until the load is
  // committed.
  auto ddl = att->Start();
  for (const std::string& i : indices) att->ExecuteImmediate(*ddl, "ALTER INDEX " + i + " ACTIVE");
  ddl->Commit();
  std::printf("  rare surname of the data: %s\n", g.sobrenomes.Ultimo().c_str());
}

// The limit applies to the first page of the form path. The ratio to the plain path has one limit
// for all searches, set in main.
struct Busca {
  std::string rotulo;
  int criterio;
  int opcao;
  std::string conteudo;
  double limite_ms;
};

// Works on its own copy, so the caller's order is kept. The list must not be empty; with an even
// count the upper of the two middle values is returned, and with the five kept rounds the third.
double Mediana(std::vector<double> v) {
  std::sort(v.begin(), v.end());
  return v[v.size() / 2];
}

// The same statements by platform/db alone: the keys cursor and the first block's rows as values.
double Plana(db::Attachment& att, const TConsultaPaciente& c, int criterio) {
  // The time includes starting the transaction and preparing both statements, but not building the
  // first statement's text, which the caller passes in.
  auto t0 = Clock::now();
  auto tx = att.Start({.read_only = true});
  auto chaves = att.Prepare(*tx, c.Sql);
  data::BindParams(*chaves, c.Params);
  if (chaves->HasParam("CD_UNIDADE_CADASTRO")) chaves->Bind("CD_UNIDADE_CADASTRO", db::Value(kUnidade));
  std::vector<int64_t> bloco;
  chaves->Open(*tx);
  // When the database sorts, reading can stop after one block of keys. Otherwise the first page is
  // known only once every key has been read and sorted here.
  if (c.OrdemNoBanco) {
    while (bloco.size() < kChavesPorBloco && chaves->Fetch()) bloco.push_back(chaves->GetInt(0));
  } else {
    std::vector<std::pair<std::string, int64_t>> lidas;
    while (chaves->Fetch()) lidas.emplace_back(Utf8ToWin1252(chaves->GetText(1)), chaves->GetInt(0));
    // Names are compared by their Windows-1252 bytes, and the stable sort leaves equal names in
    // the order in which the database returned them.
    std::stable_sort(lidas.begin(), lidas.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
    for (size_t i = 0; i < lidas.size() && i < kChavesPorBloco; ++i) bloco.push_back(lidas[i].second);
  }
  std::vector<std::vector<db::Value>> linhas;
  if (!bloco.empty()) {
    auto lista = att.Prepare(*tx, SqlListaPorChaves(criterio));
    // The list statement has a fixed number of key parameters, so a short block fills the rest
    // with its last key: with three keys, K3 and those after it repeat the third.
    for (size_t i = 0; i < kChavesPorBloco; ++i)
      lista->Bind("K" + std::to_string(i), db::Value(bloco[std::min(i, bloco.size() - 1)]));
    lista->Bind("CD_UNIDADE_CADASTRO", db::Value(kUnidade));
    lista->Open(*tx);
    while (lista->Fetch()) {
      std::vector<db::Value> linha;
      for (size_t i = 0; i < lista->ColumnCount(); ++i) linha.push_back(lista->Get(i));
      linhas.push_back(std::move(linha));
    }
    lista->Close();
  }
  // Taken before the keys cursor is closed and the transaction ends, so neither counts in the
  // result.
  const double ms = Ms(t0);
  chaves->Close();
  tx->Commit();
  return ms;
}

}  // namespace

int main() {
  std::printf("patient search over %d patients (embedded)\n", kPacientes);
  test::TestDatabase banco(schema::DatabaseKind::Main, true);
  Amostra a;
  auto t_carga = Clock::now();
  Carrega(banco, a);
  std::printf("  loaded in %.1f s\n", Ms(t_carga) / 1000);

  // Built after the load, since many of the texts are copied from the sampled patient.
  const std::vector<Busca> buscas = {
      {"Nome ANTONIO PEREIRA", 0, opComecando, "ANTONIO PEREIRA", 50},
      {"Nome MARIA SILVA", 0, opComecando, "MARIA SILVA", 50},
      {"Nome one letter", 0, opComecando, "M", 50},
      {"Nome JOSE", 0, opComecando, "JOSE", 300},
      {"Nome contains MARIA SANTOS", 0, opContendo, "MARIA SANTOS", 1500},
      {"Nome contains ANTONIO ARAUJO", 0, opContendo, "ANTONIO ARAUJO", 1500},
      {"Nome own patient", 0, opComecando, a.nome, 50},
      {"Mae", 1, opComecando, a.mae, 50},
      {"RG", 2, opComecando, a.rg, 50},
      {"Nascimento", 3, opComecando, a.nascimento, 50},
      {"Cartao SUS", 4, opComecando, a.cartao, 50},
      {"Matricula", 5, opComecando, std::to_string(a.matricula), 50},
      {"Uso Municipal", 6, opComecando, a.usomun, 50},
      {"Area/MA/Familia", 7, opComecando, a.territorio, 50},
      {"Microarea/Familia", 8, opComecando, a.territorio.substr(5), 50},
      {"Prontuario Fisico", 9, opComecando, a.prontuario, 50},
      {"Endereco", 10, opComecando, a.endereco, 50},
      {"Pai", 11, opComecando, a.pai, 50},
      {"Matricula Anterior", 12, opComecando, std::to_string(a.anterior), 50},
      {"CPF", 13, opComecando, a.cpf, 50},
      {"Nome Social", 14, opComecando, a.apelido, 50},
      {"Telefone", 15, opComecando, a.celular, 50},
  };

  // The form path has a connection of its own; Plana works on the separate attachment opened
  // below.
  data::TSQLConnection cnx("Conexao");
  cnx.Params = banco.options();
  auto att = banco.Open();
  bench::Targets alvos;
  for (const Busca& b : buscas) {
    const TConsultaPaciente consulta = MontaConsultaPaciente(b.criterio, b.opcao, b.conteudo);
    std::vector<double> forma, plana, inteira;
    size_t linhas = 0;
    // Both paths run in every round, one after the other, so a slow spell of the machine tends to
    // touch both. Six rounds less the first leave five samples.
    for (int rodada = 0; rodada < 6; ++rodada) {
      data::TClientDataSet lista("cdsLista");
      double primeira = 0;
      auto t0 = Clock::now();
      // The query is built again inside the timed call, so the form path pays for that step. The
      // callback stops the first-page time once the client dataset holds the page, while the call
      // goes on to return the whole list.
      data::TDataPacket tudo = LeListaPacientes(cnx, MontaConsultaPaciente(b.criterio, b.opcao, b.conteudo),
                                                b.criterio, kUnidade, [&](const data::TDataPacket& pagina) {
                                                  lista.SetData(pagina);
                                                  primeira = Ms(t0);
                                                });
      lista.SetData(tudo);
      const double total = Ms(t0);
      const double base = Plana(*att, consulta, b.criterio);
      if (rodada == 0) continue;  // warm-up
      forma.push_back(primeira);
      inteira.push_back(total);
      plana.push_back(base);
      linhas = tudo.RowCount();
    }
    // With a form median of 1.2 ms and a plain one of 0.3 ms the ratio checked below is 1.2, not
    // 4, because the divisor is at least 1.
    const double f = Mediana(forma), p = Mediana(plana);
    std::printf("  %-32s %7zu rows  first page %8.1f ms  plain %8.1f ms  whole list %8.1f ms\n", b.rotulo.c_str(),
                linhas, f, p, Mediana(inteira));
    alvos.AtMost(b.rotulo + " first page ms", f, b.limite_ms);
    // Below a millisecond the ratio measures the clock, not the path.
    alvos.AtMost(b.rotulo + " form / plain", f / std::max(p, 1.0), 1.5);
  }
  return alvos.Finish();
}

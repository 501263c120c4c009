/*
 * Gathers the billing figures of one working unit from the database and renders them as the HTML
 * lines of a page with four cards and a bar chart. DashBoard runs Carregar, then Pagina. Carregar
 * first finds the last billed BPA month, because the card loaders use it as their fallback period,
 * then queues five loaders on a thread pool shared by the process and waits for them all. Each
 * loader reads through its own Leitura and fills a separate group of members, so they need no lock
 * between them; Pagina only reads what they left. CarregarSequencial runs the same loaders in
 * order on one attachment.
 */
#include "admin/u_dm_dashboard.h"

#include <algorithm>
#include <cstdio>
#include <condition_variable>
#include <deque>
#include <exception>
#include <functional>
#include <future>
#include <initializer_list>
#include <mutex>
#include <stdexcept>
#include <thread>
#include <utility>

#include "platform/base/datetime.h"
#include "platform/web/pages.h"
#include "shell/u_funcoes.h"

namespace orv {

using Parametros = std::initializer_list<std::pair<const char*, db::Value>>;

namespace {

// The process's loaders: a fixed set of threads taking tasks in order, so that a burst of logins waits
// for an attachment instead of opening one per loader and session.
class PoolCarregadores {
 public:
  // The first caller builds the pool and starts its threads; C++ makes simultaneous first callers
  // wait for that one construction. The pool is destroyed at process exit, where the destructor
  // joins the threads.
  static PoolCarregadores& Instancia() {
    static PoolCarregadores pool(kCarregadoresSimultaneos);
    return pool;
  }

  // The packaged_task stores whatever the task throws in the future, so it surfaces at get() on
  // the caller's thread and not in the worker. Dropping this future does not wait for the task: a
  // caller whose objects the task uses has to wait for it.
  std::future<void> Executa(std::function<void()> tarefa) {
    std::packaged_task<void()> t(std::move(tarefa));
    std::future<void> f = t.get_future();
    {
      std::lock_guard<std::mutex> l(mutex_);
      fila_.push_back(std::move(t));
    }
    cv_.notify_one();
    return f;
  }

  // The flag is set under the mutex so that a worker between testing its condition and falling
  // asleep cannot miss it. Tasks already queued are still run before the threads end.
  ~PoolCarregadores() {
    {
      std::lock_guard<std::mutex> l(mutex_);
      parar_ = true;
    }
    cv_.notify_all();
    for (auto& t : threads_) t.join();
  }

 private:
  // The threads start in the body, when all members are initialised, including parar_, which is
  // declared after threads_. Started from the initialiser list, Trabalha could read members not
  // built yet.
  explicit PoolCarregadores(int n) {
    for (int i = 0; i < n; ++i) threads_.emplace_back([this] { Trabalha(); });
  }

  void Trabalha() {
    for (;;) {
      std::packaged_task<void()> t;
      {
        std::unique_lock<std::mutex> l(mutex_);
        cv_.wait(l, [this] { return parar_ || !fila_.empty(); });
        // Tests the queue and not parar_: an empty queue after the wait can only mean shutdown,
        // while shutdown with tasks left means running them first, so that no future stays
        // unanswered.
        if (fila_.empty()) return;
        t = std::move(fila_.front());
        fila_.pop_front();
      }
      // Runs with the mutex released; held here, it would let only one loader run at a time and
      // block Executa meanwhile.
      t();
    }
  }

  std::mutex mutex_;
  std::condition_variable cv_;
  std::deque<std::packaged_task<void()>> fila_;
  std::vector<std::thread> threads_;
  bool parar_ = false;
};

// A stored "MM/YYYY", or the text as it is when shorter.
std::string MesDe(const std::string& periodo) { return periodo.substr(0, 2); }
// "03/2024" gives "2024". The size test comes first because substr throws when its start lies
// beyond the end of the text; a text of three characters or fewer gives "".
std::string AnoDe(const std::string& periodo) { return periodo.size() > 3 ? periodo.substr(3, 4) : ""; }

// Returns 0 for anything but exactly four digits, so stoi never gets a text it would throw on:
// "2024" gives 2024, "24" and "20A4" give 0.
int AnoNumero(const std::string& ano) {
  if (ano.size() != 4 || !std::all_of(ano.begin(), ano.end(), [](char c) { return c >= '0' && c <= '9'; }))
    return 0;
  return std::stoi(ano);
}

// The first and the day after the last day of month `mes` of `ano` (month 13 = the next year's January).
std::pair<Date, Date> Mes(int ano, int mes) {
  // The end is exclusive, to fit the DATA < :FIM of the statements. December takes the other
  // branch because the following month belongs to the next year: 2024 and 12 give 2024-12-01 and
  // 2025-01-01.
  return {Date::FromYMD(ano, mes, 1), mes == 12 ? Date::FromYMD(ano + 1, 1, 1) : Date::FromYMD(ano, mes + 1, 1)};
}

// The latest stored period of a table: year before month; characters 4-7 and 1-2 of "MM/YYYY".
constexpr const char* kOrdemPeriodo =
    " ORDER BY SUBSTRING(APRESENTACAO FROM 4 FOR 4) DESC, SUBSTRING(APRESENTACAO FROM 1 FOR 2) DESC";

// An aggregate without GROUP BY returns one row even when nothing matches, and MAX is null then.
// So Linha may insist on a row, and its callers test IsNull to learn that no month was billed.
constexpr const char* kUltMesBPA =
    "SELECT MAX(MES) FROM FATURA_BPA_TU WHERE CD_UNIDADE = :CD_UNIDADE AND ANO = :ANO";
constexpr const char* kSomaBPA =
    "SELECT SUM(QTD) FROM FATURA_BPA_TU WHERE CD_UNIDADE = :CD_UNIDADE AND ANO = :ANO AND MES = :MES";
constexpr const char* kUltMesRAAS =
    "SELECT MAX(MES) FROM FATURA_RAAS_TU WHERE CD_UNIDADE = :CD_UNIDADE AND ANO = :ANO";
constexpr const char* kSomaRAAS =
    "SELECT SUM(QTD) FROM FATURA_RAAS_TU WHERE CD_UNIDADE = :CD_UNIDADE AND ANO = :ANO AND MES = :MES";
// Yields a bare month number, so INICIO and FIM must stay within one year: over two years,
// December of the first would win against January of the second.
constexpr const char* kUltMesAPAC =
    "SELECT MAX(EXTRACT(MONTH FROM DATA)) FROM FICHAATENDIMENTO "
    "WHERE CD_UNIDADE = :CD_UNIDADE AND DATA >= :INICIO AND DATA < :FIM AND FLG_APAC = 'S'";
// One per procedure line, one for a sheet without lines.
constexpr const char* kLinhasAPAC =
    "SELECT COUNT(*) FROM FICHAATENDIMENTO F "
    "LEFT JOIN PROCEDFICHA P ON P.CD_UNIDADE = F.CD_UNIDADE AND P.NFICHA = F.NFICHA "
    "WHERE F.CD_UNIDADE = :CD_UNIDADE AND F.DATA >= :INICIO AND F.DATA < :FIM AND F.FLG_APAC = 'S'";

// The test on AIH is the same in the procedure sum below and in the search for the latest period,
// so both figures of the card cover the same admissions. Change the three together.
constexpr const char* kContagemSUS =
    "SELECT COUNT(*) FROM INTERNACAO "
    "WHERE CD_UNIDADE = :CD_UNIDADE AND APRESENTACAO = :APRESENTACAO AND AIH IS NOT NULL";
// The admissions of the period lead, their procedures are read by key.
constexpr const char* kProcedimentosSUS =
    "SELECT SUM((SELECT SUM(R.QTD_ATO) FROM INTER_PROCED_REALIZADO R WHERE R.ID_INTERNACAO = I.ID_INTERNACAO)) "
    "FROM INTERNACAO I WHERE I.CD_UNIDADE = :CD_UNIDADE AND I.APRESENTACAO = :APRESENTACAO AND I.AIH IS NOT NULL";

// COUNT(*) takes every account, COUNT of a column only those where it is filled: ten accounts,
// three of them with ID_INTERNACAO, give 10 and 3. CarregaConvenios reads the four columns by
// position, so their order matters.
constexpr const char* kContagemCNV =
    "SELECT COUNT(*), COUNT(ID_INTERNACAO), COUNT(NFICHA), COUNT(NSADT) FROM CONTAS "
    "WHERE CD_UNIDADE = :CD_UNIDADE AND APRESENTACAO = :APRESENTACAO";
// An account without lines gives a null inner sum, which the outer SUM skips: accounts with 5, no
// lines and 2.5 add up to 7.5.
constexpr const char* kProcedimentosCNV =
    "SELECT SUM((SELECT SUM(L.QTD_REAL) FROM CONTAS_LANCTOS L WHERE L.CD_CONTA = C.CD_CONTA)) "
    "FROM CONTAS C WHERE C.CD_UNIDADE = :CD_UNIDADE AND C.APRESENTACAO = :APRESENTACAO";

// Two equal counts are both added.
constexpr const char* kIndividuaisCIHA =
    "SELECT "
    "(SELECT COUNT(*) FROM CIH C JOIN INTERNACAO I ON I.ID_INTERNACAO = C.ID_INTERNACAO "
    "  WHERE C.APRESENTACAO = :APRESENTACAO AND I.CD_UNIDADE = :CD_UNIDADE), "
    "(SELECT COUNT(*) FROM CIH C JOIN FICHAATENDIMENTO F ON F.CD_UNIDADE = C.CD_UNIDADE_FICHA AND F.NFICHA = C.NFICHA "
    "  WHERE C.APRESENTACAO = :APRESENTACAO AND F.CD_UNIDADE = :CD_UNIDADE), "
    "(SELECT COUNT(*) FROM CIH C JOIN SADT S ON S.CD_UNIDADE = C.CD_UNIDADE_SADT AND S.NFICHA = C.NSADT "
    "  WHERE C.APRESENTACAO = :APRESENTACAO AND S.CD_UNIDADE = :CD_UNIDADE) "
    "FROM RDB$DATABASE";
// Counts procedure lines of sheets dated from DT_INI to DT_FIM, both days included. EXISTS is used
// where a join would count a line once for each matching PR_CIH row. A convênio with a null
// TIPO_CIH drops out as well, since null fails the <> test.
constexpr const char* kConsolidadosCIHA =
    "SELECT COUNT(*) FROM CBPA B "
    "JOIN FICHAATENDIMENTO F ON F.CD_UNIDADE = :CD_UNIDADE AND F.DATA BETWEEN B.DT_INI AND B.DT_FIM "
    "JOIN PROCEDFICHA P ON P.CD_UNIDADE = F.CD_UNIDADE AND P.NFICHA = F.NFICHA "
    "JOIN CONVENIOS V ON V.CD_CONVENIO = F.CD_CONVENIO "
    "WHERE B.MES = :MES AND B.ANO = :ANO AND V.TIPO_CIH <> '0' "
    "AND EXISTS (SELECT 1 FROM PR_CIH R WHERE R.CD_PROCED = P.CD_PROCED AND R.CD_REGISTRO = '01')";

constexpr const char* kAnosGrafico =
    "SELECT DISTINCT ANO FROM FATURA_BPA_TU WHERE CD_UNIDADE = :CD_UNIDADE ORDER BY ANO";
constexpr const char* kTotaisGrafico =
    "SELECT ANO, MES, SUM(QTD) AS TOTAL FROM FATURA_BPA_TU WHERE CD_UNIDADE = :CD_UNIDADE "
    "GROUP BY ANO, MES ORDER BY ANO, MES";

}  // namespace

// One attachment and one read-only transaction of a loader, both ended with it, also on failure.
class TdmDashBoard::Leitura {
 public:
  explicit Leitura(const db::ConnectOptions& opcoes)
      : att_(db::Attachment::Open(opcoes)), tx_(att_->Start({.read_only = true, .lock_timeout_seconds = 10})) {}

  // The single row of an aggregate statement.
  std::shared_ptr<db::Statement> Linha(std::string_view sql, Parametros params) {
    // The statement comes back already standing on its row, so callers read the columns by index
    // from 0 without fetching. It runs in this object's transaction and has to be used up before
    // the Leitura ends.
    auto s = Abre(sql, params);
    if (!s->Fetch()) throw std::runtime_error("A consulta do painel não retornou linha.");
    return s;
  }

  // Calls cada once per row, with the statement standing on that row, and not at all for an empty
  // result. The loaders rely on this to keep a preset period when the search finds none.
  template <typename F>
  void Linhas(std::string_view sql, Parametros params, F&& cada) {
    auto s = Abre(sql, params);
    while (s->Fetch()) cada(*s);
  }

 private:
  // Parameters are bound by name, so one that occurs several times in the text, such as CD_UNIDADE
  // in kIndividuaisCIHA, is listed once.
  std::shared_ptr<db::Statement> Abre(std::string_view sql, Parametros params) {
    auto s = att_->PrepareOnce(*tx_, sql);
    for (const auto& [nome, valor] : params) s->Bind(nome, valor);
    s->Open(*tx_);
    return s;
  }

  // att_ has to stay declared before tx_: it is built first, because Start needs it, and destroyed
  // last, so the transaction ends before its attachment closes.
  std::unique_ptr<db::Attachment> att_;
  std::unique_ptr<db::Transaction> tx_;
};

std::string NumeroPainel(const Decimal& valor) {
  std::string s = valor.ToString();
  // Zeros are cut only behind a decimal point, otherwise "100" would become "1". "4.50" turns into
  // "4.5" and then "4,5"; "12.00" is cut to "12." and loses the point too.
  if (s.find('.') != std::string::npos) {
    while (s.back() == '0') s.pop_back();
    if (s.back() == '.') s.pop_back();
  }
  std::replace(s.begin(), s.end(), '.', ',');
  // A negative value that prints as "-0.00" has been cut to "-0" by now and is shown without its
  // sign.
  return s == "-0" ? "0" : s;
}

TdmDashBoard::TdmDashBoard(pdmDashBoard params) : _Params(std::move(params)) {}

// Must not be called from a task of the pool: it blocks until its own tasks have run, and with
// every worker blocked that way none would be left to run them.
void TdmDashBoard::Carregar() {
  // Reset first, so that a repeated load that finds no billed month falls back to January and not
  // to the month of the load before.
  _UltMesBPA = 1;
  PoolCarregadores& pool = PoolCarregadores::Instancia();
  // The last billed month is read on the pool too: every attachment of a dashboard waits its turn there.
  pool.Executa([this] {
        // The month is read and waited for before anything else is queued: the get() makes
        // _UltMesBPA visible to the loaders that follow, and a failure here is thrown before any
        // of them starts.
        Leitura l(_Params._Conexao);
        CarregaUltMesBPA(l);
      }).get();

  // Each loader on an attachment of its own.
  std::vector<std::future<void>> tarefas;
  // CarregaGrafico writes _AnoI and _AnoF in _Params while the others read only other fields of
  // it; a loader added here must not touch those two or another loader's members. Two dashboards
  // loading at once queue ten loaders, of which eight run and two wait.
  for (auto carrega : {&TdmDashBoard::CarregaAmbulatorial, &TdmDashBoard::CarregaHospitalar,
                       &TdmDashBoard::CarregaConvenios, &TdmDashBoard::CarregaCIHA, &TdmDashBoard::CarregaGrafico})
    tarefas.push_back(pool.Executa([this, carrega] {
      // Opened inside the task, so a loader still in the queue holds no attachment, and both
      // attachment and transaction are gone before the future becomes ready.
      Leitura l(_Params._Conexao);
      (this->*carrega)(l);
    }));
  std::string falhas;
  // Every future is waited for, even after a failure, because the tasks write through this:
  // throwing at the first error could let the object be destroyed under loaders still running. Two
  // failures give one message of two lines.
  for (auto& t : tarefas) {
    try {
      t.get();
    } catch (const std::exception& e) {
      falhas += (falhas.empty() ? "" : "\n") + std::string(e.what());
    }
  }
  if (!falhas.empty()) throw std::runtime_error(falhas);
}

// CarregaUltMesBPA has to stay first, since the card loaders read its result. Here the first
// failure ends the run at once, with the figures of the loaders before it already replaced.
void TdmDashBoard::CarregarSequencial() {
  _UltMesBPA = 1;
  Leitura l(_Params._Conexao);
  CarregaUltMesBPA(l);
  CarregaAmbulatorial(l);
  CarregaHospitalar(l);
  CarregaConvenios(l);
  CarregaCIHA(l);
  CarregaGrafico(l);
}

void TdmDashBoard::CarregaUltMesBPA(Leitura& l) {
  auto s = l.Linha(kUltMesBPA, {{"CD_UNIDADE", _Params._Unidade}, {"ANO", std::to_string(_Params._AnoAtual)}});
  if (!s->IsNull(0)) {
    const int mes = StrToInt(s->GetText(0));
    // The month later goes into Date::FromYMD and into "MM/YYYY" texts, so only 1 to 12 is taken.
    // Otherwise the 1 set beforehand stays: 2024 without BPA shows "01/2024".
    if (mes >= 1 && mes <= 12) _UltMesBPA = mes;
  }
}

void TdmDashBoard::CarregaAmbulatorial(Leitura& l) {
  const std::string ano = std::to_string(_Params._AnoAtual);
  const std::string p = CompletaZeros(std::to_string(_UltMesBPA), 2);
  // The figures are collected in a local and moved into mBPA at the end, so a statement that fails
  // halfway leaves the earlier figures whole. The other loaders do the same.
  TmBPA r;
  r.UltimaFaturaBPA = p + "/" + ano;
  r.ProcedimentosBPA = l.Linha(kSomaBPA, {{"CD_UNIDADE", _Params._Unidade}, {"ANO", ano}, {"MES", p}})->GetDecimal(0);

  // RAAS has a last month of its own and takes the BPA month only when the year has none. The
  // month is padded to two digits, 3 to "03", for the label and for the MES of the sum alike.
  std::string raas = p;
  if (auto s = l.Linha(kUltMesRAAS, {{"CD_UNIDADE", _Params._Unidade}, {"ANO", ano}}); !s->IsNull(0))
    raas = CompletaZeros(s->GetText(0), 2);
  r.UltimaFaturaRAAS = raas + "/" + ano;
  r.ProcedimentosRAAS =
      l.Linha(kSomaRAAS, {{"CD_UNIDADE", _Params._Unidade}, {"ANO", ano}, {"MES", raas}})->GetDecimal(0);

  const auto [inicio_ano, fim_ano] = std::pair{Date::FromYMD(_Params._AnoAtual, 1, 1),
                                               Date::FromYMD(_Params._AnoAtual + 1, 1, 1)};
  // Starts from the BPA month, which stays when the year has no APAC sheet. With 3 in 2024, the
  // lines counted are those from 2024-03-01 up to, not including, 2024-04-01.
  int apac = _UltMesBPA;
  if (auto s = l.Linha(kUltMesAPAC, {{"CD_UNIDADE", _Params._Unidade}, {"INICIO", inicio_ano}, {"FIM", fim_ano}});
      !s->IsNull(0))
    apac = static_cast<int>(s->GetInt(0));
  r.UltimaFaturaAPAC = CompletaZeros(std::to_string(apac), 2) + "/" + ano;
  const auto [inicio, fim] = Mes(_Params._AnoAtual, apac);
  r.ProcedimentosAPAC =
      l.Linha(kLinhasAPAC, {{"CD_UNIDADE", _Params._Unidade}, {"INICIO", inicio}, {"FIM", fim}})->GetDecimal(0);
  mBPA = std::move(r);
}

void TdmDashBoard::CarregaHospitalar(Leitura& l) {
  TmSUS r;
  r.UltimaApresentacaoSUS = CompletaZeros(std::to_string(_UltMesBPA), 2) + "/" + std::to_string(_Params._AnoAtual);
  // Only admissions that began in _AnoAtual choose the period, but the two counts then take every
  // admission of that period, whatever its date. Without a match the BPA month set above stays.
  const std::string ultima = std::string(
                                 "SELECT FIRST 1 APRESENTACAO FROM INTERNACAO WHERE CD_UNIDADE = :CD_UNIDADE "
                                 "AND AIH IS NOT NULL AND APRESENTACAO IS NOT NULL "
                                 "AND DT_INTERNA >= :INICIO AND DT_INTERNA < :FIM") +
                             kOrdemPeriodo;
  l.Linhas(ultima,
           {{"CD_UNIDADE", _Params._Unidade},
            {"INICIO", Date::FromYMD(_Params._AnoAtual, 1, 1)},
            {"FIM", Date::FromYMD(_Params._AnoAtual + 1, 1, 1)}},
           [&](db::Statement& s) { r.UltimaApresentacaoSUS = s.GetText(0); });
  // The list's values live as long as this variable, so it can serve both statements. A Parametros
  // copied out of this function would point at values already destroyed.
  const Parametros params = {{"CD_UNIDADE", _Params._Unidade}, {"APRESENTACAO", r.UltimaApresentacaoSUS}};
  r.InternacoesSUS = l.Linha(kContagemSUS, params)->GetDecimal(0);
  r.ProcedimentosSUS = l.Linha(kProcedimentosSUS, params)->GetDecimal(0);
  mSUS = std::move(r);
}

void TdmDashBoard::CarregaConvenios(Leitura& l) {
  TmConvenios r;
  r.UltimaApresentacaoCNV = CompletaZeros(std::to_string(_UltMesBPA), 2) + "/" + std::to_string(_Params._AnoAtual);
  // No year limits this search, unlike the one for admissions, so the period shown may lie outside
  // _AnoAtual. The sort puts the year first: as plain text, "12/2023" would rank above "01/2024".
  const std::string ultima =
      std::string("SELECT FIRST 1 APRESENTACAO FROM CONTAS WHERE CD_UNIDADE = :CD_UNIDADE AND APRESENTACAO IS NOT NULL") +
      kOrdemPeriodo;
  l.Linhas(ultima, {{"CD_UNIDADE", _Params._Unidade}},
           [&](db::Statement& s) { r.UltimaApresentacaoCNV = s.GetText(0); });
  const Parametros params = {{"CD_UNIDADE", _Params._Unidade}, {"APRESENTACAO", r.UltimaApresentacaoCNV}};
  auto c = l.Linha(kContagemCNV, params);
  r.ContasCNV = c->GetDecimal(0);
  r.InternacoesCNV = c->GetDecimal(1);
  r.ConsultasCNV = c->GetDecimal(2);
  r.ServicosCNV = c->GetDecimal(3);
  c->Close();
  // QTD_REAL may add up to a fraction; the card shows whole procedures, so 7.5 becomes 7, cut and
  // not rounded.
  r.ProcedimentosCNV = Decimal::FromInt(l.Linha(kProcedimentosCNV, params)->GetDecimal(0).Truncated());
  mConvenios = std::move(r);
}

void TdmDashBoard::CarregaCIHA(Leitura& l) {
  TmCIHA r;
  r.UltimaApresentacaoCIHA = CompletaZeros(std::to_string(_UltMesBPA), 2) + "/" + std::to_string(_Params._AnoAtual);
  const std::string ultima =
      std::string("SELECT FIRST 1 APRESENTACAO FROM CIH WHERE CD_UNIDADE_FICHA = :CD_UNIDADE AND APRESENTACAO IS NOT NULL") +
      kOrdemPeriodo;
  l.Linhas(ultima, {{"CD_UNIDADE", _Params._Unidade}},
           [&](db::Statement& s) { r.UltimaApresentacaoCIHA = s.GetText(0); });
  auto c = l.Linha(kIndividuaisCIHA, {{"CD_UNIDADE", _Params._Unidade}, {"APRESENTACAO", r.UltimaApresentacaoCIHA}});
  // The three counts reach the unit by different links, through the admission, the attendance
  // sheet and the SADT, and the card shows their sum: 4, 10 and 2 give 16.
  r.IndividuaisCIHA = c->GetDecimal(0) + c->GetDecimal(1) + c->GetDecimal(2);
  c->Close();
  // CBPA keeps month and year in separate columns, so "03/2024" is bound as "03" and "2024".
  r.ConsolidadosCIHA = l.Linha(kConsolidadosCIHA, {{"CD_UNIDADE", _Params._Unidade},
                                                   {"MES", MesDe(r.UltimaApresentacaoCIHA)},
                                                   {"ANO", AnoDe(r.UltimaApresentacaoCIHA)}})
                           ->GetDecimal(0);
  mCIHA = std::move(r);
}

void TdmDashBoard::CarregaGrafico(Leitura& l) {
  std::vector<std::string> anos;
  l.Linhas(kAnosGrafico, {{"CD_UNIDADE", _Params._Unidade}}, [&](db::Statement& s) { anos.push_back(s.GetText(0)); });
  std::vector<TLinhaGrafico> grafico;
  l.Linhas(kTotaisGrafico, {{"CD_UNIDADE", _Params._Unidade}},
           [&](db::Statement& s) { grafico.push_back({s.GetText(0), s.GetText(1), s.GetDecimal(2)}); });

  // A first year of 0 means that none was chosen, and the oldest billed year is taken; anos is
  // ascending, so that is the front. The value stays in _Params, so a later load keeps it.
  if (_Params._AnoI == 0 && !anos.empty()) _Params._AnoI = AnoNumero(anos.front());
  // Every billed year gets twelve months; the missing ones with 0.
  for (const std::string& ano : anos) {
    for (int m = 1; m <= 12; ++m) {
      const std::string mes = CompletaZeros(std::to_string(m), 2);
      // The match is on text, so a month has to be stored with two digits to be found. A year
      // billed only in "01" and "03" gets ten rows of 0 here.
      const bool tem = std::any_of(grafico.begin(), grafico.end(),
                                   [&](const TLinhaGrafico& g) { return g.ANO == ano && g.MES == mes; });
      if (!tem) grafico.push_back({ano, mes, Decimal()});
    }
  }
  // The rows added above stand at the end and have to be moved into their years. Comparing the
  // months as text works because they have two digits.
  std::stable_sort(grafico.begin(), grafico.end(), [](const TLinhaGrafico& a, const TLinhaGrafico& b) {
    return a.ANO != b.ANO ? a.ANO < b.ANO : a.MES < b.MES;
  });
  if (_Params._AnoF == 0 && !anos.empty()) _Params._AnoF = AnoNumero(anos.back());
  mGAnos = std::move(anos);
  mGrafico = std::move(grafico);
}

namespace {

std::string H(const std::string& texto) { return web::HtmlEscape(texto); }

// A stored text as a JavaScript string that cannot end the script element.
std::string Js(const std::string& texto) {
  std::string out = "\"";
  // unsigned char matters: with a signed char an accented letter would be negative, pass the c <
  // 0x20 test and be written as a control character.
  for (unsigned char c : texto) {
    switch (c) {
      case '"': out += "\\\""; break;
      case '\\': out += "\\\\"; break;
      case '<': out += "\\u003c"; break;
      case '>': out += "\\u003e"; break;
      case '&': out += "\\u0026"; break;
      case '\'': out += "\\u0027"; break;
      case '\n': out += "\\n"; break;
      case '\r': out += "\\r"; break;
      default:
        if (c < 0x20) {
          char buf[8];
          std::snprintf(buf, sizeof buf, "\\u%04x", c);
          out += buf;
        } else {
          out += static_cast<char>(c);
        }
    }
  }
  return out + "\"";
}

// Series data: the shortest form with a decimal point.
std::string NumeroSerie(const Decimal& valor) {
  // In a JavaScript array a comma separates elements, so "4,5" would turn into two values and
  // shift all later months; it is written as 4.5.
  std::string s = NumeroPainel(valor);
  std::replace(s.begin(), s.end(), ',', '.');
  return s;
}

struct LinhaCartao {
  const char* rotulo;  // nullptr: a divider
  std::string valor;
};

// Appends one card to l. Only the values are escaped; colour, title, labels and icon go into the
// HTML as they are, so they have to be literals and not stored text.
void Cartao(std::vector<std::string>& l, const char* cor, const char* titulo, const std::vector<LinhaCartao>& linhas,
            const char* icone) {
  l.push_back("<div class=\"w3-col l3 m6 s12 w3-padding\">");
  l.push_back(std::string("<div class=\"card\" style=\"min-height:200px; background-color:") + cor + "\">");
  l.push_back(std::string("<div class=\"card-header\" style=\"background-color:") + cor +
              "; border-radius:10px 10px 0 0\">");
  l.push_back(std::string("<h4 style=\"color:white\"><b>") + titulo + "</b></h4>");
  l.push_back("</div>");
  l.push_back("<div class=\"card-body\">");
  for (const LinhaCartao& c : linhas) {
    if (!c.rotulo) {
      l.push_back("<hr class=\"divider\">");
      continue;
    }
    l.push_back(std::string("<p style=\"font-size:15px; color:white\">&nbsp;") + c.rotulo + "&nbsp;<b>" + H(c.valor) +
                "</b></p>");
  }
  l.push_back("</div>");
  l.push_back(std::string("<i class=\"dsh-icon fa ") + icone + "\" aria-hidden=\"true\"></i>");
  l.push_back("</div>");
  l.push_back("</div>");
}

}  // namespace

// Changes nothing and runs no statement, so it can be repeated on the figures held. Animar only
// adds the zoom class to the outer row.
std::vector<std::string> TdmDashBoard::Pagina(bool Animar) const {
  std::vector<std::string> l;
  l.push_back("<!DOCTYPE HTML>");
  l.push_back("<html>");
  l.push_back("<head>");
  l.push_back("<meta http-equiv=\"Content-Type\" content=\"text/html; charset=iso-8859-1\">");
  l.push_back("<title>ZAVWEB</title>");
  l.push_back("<style>");
  l.push_back(".card-body p { margin: 4px 0; }");
  l.push_back(".divider { border: 0; border-top: 1px solid rgba(255,255,255,0.4); margin: 6px 0; }");
  // The flex row stretches its columns to the tallest one, and height: 100% makes each card fill
  // its column, so cards with different numbers of lines end level.
  l.push_back(".w3-row { display: flex; flex-wrap: wrap; }");
  l.push_back(".card { height: 100%; display: flex; flex-direction: column; }");
  l.push_back(".card-body { flex-grow: 1; }");
  l.push_back("</style>");
  l.push_back("</head>");
  l.push_back("<body>");
  l.push_back(std::string("<div class=\"w3-row ") + (Animar ? "w3-animate-zoom" : "") + "\">");

  const LinhaCartao divisor{nullptr, ""};
  Cartao(l, "#3C8DBC", "Ambulatorial - SUS",
         {{"Último BPA:", mBPA.UltimaFaturaBPA},
          {"Procedimentos:", NumeroPainel(mBPA.ProcedimentosBPA)},
          divisor,
          {"Último RAAS:", mBPA.UltimaFaturaRAAS},
          {"Procedimentos:", NumeroPainel(mBPA.ProcedimentosRAAS)},
          divisor,
          {"Último APAC:", mBPA.UltimaFaturaAPAC},
          {"Procedimentos:", NumeroPainel(mBPA.ProcedimentosAPAC)}},
         "fa-medkit");
  Cartao(l, "#7bc9a7", "Hospitalar - SUS",
         {{"Útima Apres.:", mSUS.UltimaApresentacaoSUS},
          {"Internações:", NumeroPainel(mSUS.InternacoesSUS)},
          {"Procedimentos:", NumeroPainel(mSUS.ProcedimentosSUS)}},
         "fa-hospital");
  Cartao(l, "#7bc9a7", "Convênios",
         {{"Útima Apres.:", mConvenios.UltimaApresentacaoCNV},
          {"Contas:", NumeroPainel(mConvenios.ContasCNV)},
          {"Procedimentos:", NumeroPainel(mConvenios.ProcedimentosCNV)},
          {"Internações:", NumeroPainel(mConvenios.InternacoesCNV)},
          {"Consultas:", NumeroPainel(mConvenios.ConsultasCNV)},
          {"Serviços:", NumeroPainel(mConvenios.ServicosCNV)}},
         "fa-plus-square");
  Cartao(l, "#7bc9a7", "CIHA",
         {{"Útima Apres.:", mCIHA.UltimaApresentacaoCIHA},
          {"Proc.Individuais:", NumeroPainel(mCIHA.IndividuaisCIHA)},
          {"Proc.Consolidados:", NumeroPainel(mCIHA.ConsolidadosCIHA)}},
         "fa-file-contract");

  // A unit without billed BPA years has no rows here, and the whole chart block, its script
  // included, is left out.
  if (!mGrafico.empty()) {
    std::string de, ate, series, nomes;
    for (const std::string& ano : mGAnos) {
      const int n = AnoNumero(ano);
      de += "<option value=\"" + H(ano) + "\"" + (n == _Params._AnoI ? " selected" : "") + ">" + H(ano) + "</option>";
      ate += "<option value=\"" + H(ano) + "\"" + (n == _Params._AnoF ? " selected" : "") + ">" + H(ano) + "</option>";
      // Both select lists offer every billed year, but only those from _AnoI to _AnoF, both
      // included, become series. With 2022 to 2023 chosen, 2024 stays selectable without bars; a
      // first year after the last one leaves no series.
      if (n < _Params._AnoI || n > _Params._AnoF) continue;
      std::string dados;
      // The values carry no month, only their position, so this relies on the order and the twelve
      // months that CarregaGrafico ensures: the third value of a year lands on MAR of the axis.
      for (const TLinhaGrafico& g : mGrafico) {
        if (g.ANO != ano) continue;
        dados += (dados.empty() ? "" : ", ") + NumeroSerie(g.TOTAL);
      }
      series += std::string(series.empty() ? "" : ", ") + "{ name: " + Js(ano) +
                ", type: 'bar', barGap: 0, label: labelOption, data: [" + dados + "] }";
    }
    l.push_back("<div class=\"w3-col s12 w3-padding\">");
    l.push_back(
        "<div id=\"id_chart_zav_pbpa\" class=\"card w3-card-4 w3-round-large\" "
        "style=\"background-color:#2a6283; min-height:200px\">");
    l.push_back(
        "<div class=\"card-header\" style=\"background-color:#2a6283; border-radius:10px 10px 0 0; "
        "text-align:center\">");
    l.push_back("<h5 style=\"color:white\">Procedimentos BPA</h5>");
    l.push_back("</div>");
    l.push_back("<div class=\"card-body w3-white\" style=\"flex-grow:1; padding:15px\">");
    l.push_back("<div class=\"w3-row w3-margin-bottom\">");
    l.push_back("<div class=\"w3-col s1\">");
    l.push_back(
        "<h6><span class=\"badge\"> De: </span><select id=\"selzavano\" onchange=\"ajaxRequest(FORM.GRAFICO, 'SELAI', "
        "['sistema=ZAV','quadro=BPAMES','select='+this.value])\">" +
        de + "</select></h6>");
    l.push_back("</div>");
    l.push_back("<div class=\"w3-col s1\">");
    l.push_back(
        "<h6><span class=\"badge\"> Até: </span><select id=\"selzavano\" onchange=\"ajaxRequest(FORM.GRAFICO, 'SELAF', "
        "['sistema=ZAV','quadro=BPAMES','select='+this.value])\">" +
        ate + "</select></h6>");
    l.push_back("</div>");
    l.push_back("<div class=\"w3-col s10 w3-right-align\">");
    l.push_back(
        "<h6><span class=\"badge\"><label style=\"color:black\"><input type=\"checkbox\" id=\"zav_legenda_pbpa\" "
        "name=\"chBox2\" value=\"2\" checked onclick=\"ajaxRequest(FORM.GRAFICO, 'CHKLEGENDA', "
        "['sistema=ZAV','quadro=BPAMES','checked='+this.checked])\"> Legenda</label></span></h6>");
    l.push_back("</div>");
    l.push_back("</div>");
    // Has to come before the script, which looks the element up as soon as it runs. ECharts takes
    // its size from the element, hence the explicit heights.
    l.push_back("<div id=\"chart_zav_pbpa\" style=\"width:100%; height:45vh; min-height:380px\"></div>");
    l.push_back("<script type=\"text/javascript\">");
    // Formats as Brazilian currency and then removes the symbol, which leaves the grouping and two
    // decimals: 1234.5 becomes "1.234,50". The bar labels and the data table both use it.
    l.push_back(
        "var format = function (value) { return Number(parseFloat(value)).toLocaleString('pt-BR', "
        "{ style: 'currency', currency: 'BRL' }).replace('R$', '').trim(); };");
    l.push_back(
        "var labelOption = { show: true, position: 'insideBottom', distance: 10, align: 'left', "
        "verticalAlign: 'middle', rotate: 90, formatter: function (p) { return format(p.value); }, "
        "color: 'black', fontSize: 10 };");
    l.push_back(
        "var myChart_chart_zav_pbpa = echarts.init(document.getElementById('chart_zav_pbpa'));");
    l.push_back("myChart_chart_zav_pbpa.setOption({");
    l.push_back("legend: {},");
    l.push_back("tooltip: { trigger: 'axis', axisPointer: { type: 'shadow' } },");
    l.push_back("toolbox: { orient: 'vertical', left: 'right', top: 'center', feature: {");
    l.push_back(
        "dataView: { show:true, readOnly: false, title: 'Dados', lang: ['Dados', 'Fechar', 'Atualizar'], "
        "optionToContent: function (opt) {");
    // Builds one table row per month and one column per series; eixo and each data array are read
    // with the same index i.
    l.push_back("var eixo = opt.xAxis[0].data, series = opt.series;");
    l.push_back(
        "var t = '<table style=\"width:100%; text-align:center; border-collapse:collapse\" border=\"1\"><tbody><tr><td>Mês</td>';");
    l.push_back("for (var j = 0; j < series.length; j++) t += '<td>' + series[j].name + '</td>';");
    l.push_back("t += '</tr>';");
    l.push_back("for (var i = 0; i < eixo.length; i++) {");
    l.push_back("t += '<tr><td>' + eixo[i] + '</td>';");
    l.push_back("for (var k = 0; k < series.length; k++) {");
    l.push_back("var v = series[k].data[i];");
    l.push_back(
        "if (series[k].type === 'bar') t += '<td>' + format(v) + '</td>';");
    l.push_back(
        "else if (series[k].type === 'line' && v !== undefined && v !== null) t += '<td>' + Number(v).toFixed(1) + '%</td>';");
    l.push_back("else t += '<td>' + (v === undefined || v === null ? 'N/A' : v) + '</td>';");
    l.push_back("}");
    l.push_back("t += '</tr>';");
    l.push_back("}");
    l.push_back("return t + '</tbody></table>';");
    l.push_back("} },");
    l.push_back(
        "magicType: { show:true, type: ['line', 'bar', 'stack', 'tiled'], title: { line: 'Linha', bar: 'Barra', "
        "stack: 'Agrupar', tiled: 'Desagrupar' } },");
    l.push_back("restore: { show:true, title: 'Atualizar' },");
    l.push_back("saveAsImage: { show:true, title: 'Salvar' }");
    l.push_back("} },");
    l.push_back(
        "xAxis: [{ type: 'category', data: ['JAN', 'FEV', 'MAR', 'ABR', 'MAI', 'JUN', 'JUL', 'AGO', 'SET', 'OUT', "
        "'NOV', 'DEZ'] }],");
    l.push_back("yAxis: [{ type: 'value' }],");
    // series is pasted in as JavaScript source, so its parts are made fit for that beforehand: the
    // names by Js, the numbers by NumeroSerie.
    l.push_back("series: [" + series + "]");
    l.push_back("});");
    l.push_back("</script>");
    l.push_back("</div>");
    l.push_back("</div>");
    l.push_back("</div>");
  }
  l.push_back("</div>");
  l.push_back("</body>");
  l.push_back("</html>");
  return l;
}

// When Carregar throws, no page is built.
std::vector<std::string> TdmDashBoard::DashBoard(bool Animar) {
  Carregar();
  return Pagina(Animar);
}

}  // namespace orv

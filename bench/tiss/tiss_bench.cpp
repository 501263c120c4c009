// 5,000 accounts sent in lots of 99 through the batch form's run in a session with a connected client
// (numbers, passes, hash, serialisation, validation, files, marking, progress pushed) against the same
// list reads and the same guide routine building, hashing and serialising the same trees without
// validating, writing or marking; each side on fresh embedded databases in the same run. Prints both
// times and the ratio; exits non-zero above 1.5.
#include <chrono>
#include <cstdio>

#include "bench/support/targets.h"
#include "billing/u_hash_tiss.h"
#include "model/u_classe_contas_lanctos.h"
#include "shell/u_dm_principal.h"
#include "shell/u_sessao.h"
#include "tests/billing/ovlu_teste.h"
#include "tests/tables/sessao_tabelas.h"
#include "tests/support/temp_dir.h"
#include "tests/tiss/guia_teste.h"
#include "tiss/f_tiss.h"
#include "tiss/u_gerador_tiss.h"
#include "tiss/u_lista_contas_tiss.h"

namespace orv {
namespace {

constexpr int kContas = 5000;
constexpr int kLote = 99;

using Clock = std::chrono::steady_clock;

// The fixture of both sides: a unit, an insurer and the accounts, each with one launch.
template <class Banco>
void Preenche(Banco& b) {
  b.Executa("INSERT INTO CADUNI (CD_UNIDADE, NOMEFANTASIA, CGC, CD_MUNICIPIO) "
            "VALUES (1, 'HOSPITAL DEMO', '12.345.678/0002-90', '3199990')");
  b.Executa("INSERT INTO CONVENIOS (CD_CONVENIO, NOME, REGISTRO_ANS, CD_HOSP_CONVENIO, CD_CONVENIO_TISS) "
            "VALUES (1, 'PLANO DEMO', '123456', '4567', '123')");
  b.Executa("EXECUTE BLOCK AS DECLARE I INTEGER = 1; BEGIN WHILE (I <= " + std::to_string(kContas) +
            ") DO BEGIN INSERT INTO CONTAS (CD_CONTA, CD_UNIDADE, CD_CONVENIO, APRESENTACAO, NFICHA, "
            "TOTAL_GERAL) VALUES (:I, 1, 1, '03/2025', :I, 85.50); "
            "INSERT INTO CONTAS_LANCTOS (CD_CONTA, CD_ITEM, QTD_REAL, VALOR_UNIT, VALOR_TOTAL) "
            "VALUES (:I, 101, 1, 85.50, 85.50); I = I + 1; END END");
}

struct Banco {
  Banco() : t(test::OvluTeste::Cria(false)) { Preenche(*t); }
  // The list of unsent accounts, the first `kLote` not yet taken marked 'N'.
  void Lista(int pular) {
    TFiltroContasTiss f;
    f.unidade = 1;
    f.convenio = 1;
    f.apresentacao = "03/2025";
    std::vector<data::TParam> params;
    t->dm().cdsGet_Data.CommandText = SqlContasTiss(f, params);
    t->dm().cdsGet_Data.Params = params;
    t->dm().OpenSetDataTo(t->dm().cdsGet_Data, contas);
    t->dm().cdsGet_Data.Params.clear();
    int i = 0;
    contas.DisableControls();
    for (contas.First(); !contas.Eof(); contas.Next(), ++i) {
      contas.Edit();
      contas.FieldByName("IGNORAR").SetAsString(i >= pular && i < pular + kLote ? "N" : "S");
      contas.Post();
    }
    contas.EnableControls();
  }
  std::unique_ptr<test::OvluTeste> t;
  data::TClientDataSet contas{"cdsContas"}, procr{"cdsProcR"}, honorarios{"cdsHonorarios"};
};

// The guide routine of both sides: the account's launches read into cdsProcR, one consultation guide.
void Rotina(const TVersaoTiss&, TContextoTiss& ctx, TMensagemTiss& m, TGuiasConta& g) {
  Tdm& d = *ctx.dm;
  d.cdsGet_Data.CommandText = TContas_lanctos::Classe().Get_SQL(kSGBD, 27);
  d.cdsGet_Data.Params = {{"CD_CONTA", data::Variant(ctx.contas->FieldByName("CD_CONTA").AsInteger())}};
  d.OpenSetDataTo(d.cdsGet_Data, *ctx.procr);
  d.cdsGet_Data.Params.clear();
  test::GuiaTeste guia;
  guia.conta = ctx.contas->FieldByName("CD_CONTA").AsInteger();
  guia.observacao = "AVALIAÇÃO";
  test::EscreveGuiaConsultaTeste(m, guia);
  g.total = ctx.contas->FieldByName("TOTAL_GERAL").AsDecimal();
}

TVersaoTiss Versao() {
  TVersaoTiss v = *VersaoTissPorTexto("4.01.00");
  v.passos = {v.passos[2]};
  return v;
}

class TfrmHospedeiroTiss : public web::Form {
 public:
  TfrmHospedeiroTiss() : web::Form("frmHospedeiroTiss") {
    Add<web::Button>("btnAbre", "TISS")->OnClick = [] {
      dm().AbreUnidadeAtual(1);
      frmTISS().Show();
    };
  }
};

bool Mostrou(web::test::TestClient& c, const std::string& inicio) {
  for (const std::string& m : test::MensagensDaSessao(c))
    if (m.rfind(inicio, 0) == 0) return true;
  return false;
}

// The form's run: "Com até 100 Contas" over the listed accounts, from the click to its closing message.
double Formulario(int& lotes, int& quadros) {
  test::BancosTabelas b;
  Preenche(b);
  RotinasGuiaTiss().consulta = Rotina;
  auto c = b.Abre("1", [] { return std::unique_ptr<web::Form>(std::make_unique<TfrmHospedeiroTiss>()); });
  c->WaitFor([&] { return c->Has("btnAbre"); });
  c->Click("btnAbre");
  c->WaitFor([&] { return c->Has("btnGerar"); });
  c->Change("cbTiss", "V4.01.00");
  c->Change("cbLote", "Com até 100 Contas");
  c->Change("edMes", "03/2025");
  c->Change("edConvenio", "1");
  c->Click("btnAbrir");
  c->WaitIdle();
  const size_t antes = c->Frames().size();
  const auto inicio = Clock::now();
  c->Click("btnGerar");
  if (!c->WaitFor([&] { return Mostrou(*c, "Arquivos gerados com sucesso!"); }, std::chrono::minutes(20))) {
    std::fprintf(stderr, "the run did not end\n");
    std::exit(2);
  }
  const double tempo = std::chrono::duration<double>(Clock::now() - inicio).count();
  quadros = static_cast<int>(c->Frames().size() - antes);
  lotes = std::stoi(b.Linhas("SELECT COUNT(DISTINCT LOTE_ENVIO_TISS) FROM CONTAS")[0]);
  if (b.Linhas("SELECT COUNT(*) FROM CONTAS WHERE LOTE_ENVIO_TISS IS NULL")[0] != "0") {
    std::fprintf(stderr, "accounts left unsent\n");
    std::exit(2);
  }
  RotinasGuiaTiss() = TRotinasGuia{};
  return tempo;
}

// The lists it reads are the generator's: the accounts of each lot are set aside (off the clock) so that
// the next read returns the rows the generator's next read returns.
double Base(int& lotes) {
  Banco b;
  const TVersaoTiss v = Versao();
  Clock::duration tempo{};
  for (int pular = 0; pular < kContas; pular += kLote) {
    const auto inicio = Clock::now();
    b.Lista(0);
    TContextoTiss ctx;
    ctx.dm = &b.t->dm();
    ctx.contas = &b.contas;
    ctx.procr = &b.procr;
    TCabecalhoTiss cab;
    cab.transacao = pular + 1;
    cab.momento = b.t->dm().Relogio();
    TMensagemTiss m(v, v.passos[0], cab, std::to_string(pular + 1));
    for (b.contas.First(); !b.contas.Eof(); b.contas.Next()) {
      if (b.contas.FieldByName("IGNORAR").AsString() != "N") continue;
      TGuiasConta g;
      Rotina(v, ctx, m, g);
    }
    m.Fecha([&b](const std::string& s) { return b.t->ovlu().CalcHASH(s); });
    if (m.Serializa().empty()) std::exit(2);
    tempo += Clock::now() - inicio;
    b.t->Executa("UPDATE CONTAS SET LOTE_ENVIO_TISS = 0 WHERE CD_CONTA <= " + std::to_string(pular + kLote));
    ++lotes;
  }
  return std::chrono::duration<double>(tempo).count();
}

}  // namespace
}  // namespace orv

int main() {
  using namespace orv;
  int lotes_base = 0, lotes = 0, quadros = 0;
  const double base = Base(lotes_base);
  const double gerador = Formulario(lotes, quadros);
  std::printf("tiss: %d accounts in lots of %d\n", kContas, kLote);
  std::printf("  baseline (build, hash, serialise): %d lots in %.3f s\n", lotes_base, base);
  std::printf("  form's run (numbers, validation, files, marking): %d lots in %.3f s, %d frames pushed\n", lotes,
              gerador, quadros);
  const double razao = gerador / base;
  std::printf("  ratio %.2f\n", razao);
  bench::Targets alvos;
  alvos.AtMost("form run / baseline", razao, 1.5);
  alvos.AtLeast("lots made", lotes, lotes_base);
  return alvos.Finish();
}

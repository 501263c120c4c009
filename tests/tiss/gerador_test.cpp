// The run over a lot on a fresh embedded database: messages of every version valid under xmllint, lots
// cut so that no message passes its guides' maximum, numbers, file names, one transaction that marks
// only accounts with a guide, an account with a problem (a guide the schema refuses, missing data) left
// out alone before any number, and a lot that cannot be written or marked (a folder that cannot be
// written, an account marked by another session) with nothing written, sent or marked.
#include <gtest/gtest.h>

#include <pugixml.hpp>
#include <zip.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <set>
#include <sstream>

#include "model/u_classe_Contas.h"
#include "tests/billing/ovlu_teste.h"
#include "tests/support/temp_dir.h"
#include "tests/tiss/guia_teste.h"
#include "tiss/u_gerador_tiss.h"
#include "tiss/u_lista_contas_tiss.h"

namespace orv {
namespace {

using test::OvluTeste;
using test::TempDir;
namespace fs = std::filesystem;

std::string LeGeradorTest(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  std::ostringstream s;
  s << in.rdbuf();
  return s.str();
}

std::vector<std::string> Arquivos(const fs::path& pasta) {
  std::vector<std::string> nomes;
  for (const auto& e : fs::directory_iterator(pasta)) nomes.push_back(e.path().filename().string());
  std::sort(nomes.begin(), nomes.end());
  return nomes;
}

// The same version with every pass writing consultation guides, until the guide routines come.
TVersaoTiss ComoConsulta(const TVersaoTiss& v) {
  TVersaoTiss c = v;
  for (TPassoTiss& p : c.passos) p.elemento_guia = "guiaConsulta";
  return c;
}

class GeradorTiss : public ::testing::Test {
 protected:
  void SetUp() override {
    t_ = OvluTeste::Cria(false);
    t_->Executa("INSERT INTO CADUNI (CD_UNIDADE, NOMEFANTASIA, CGC, CD_MUNICIPIO) "
                "VALUES (1, 'HOSPITAL DEMO', '12.345.678/0002-90', '3199990')");
    t_->Executa("INSERT INTO CONVENIOS (CD_CONVENIO, NOME, REGISTRO_ANS, CD_HOSP_CONVENIO, CD_CONVENIO_TISS) "
                "VALUES (1, 'PLANO DEMO', '123456', '4567', '123')");
  }
  // Accounts `de`..`ate`: an admission, a sheet, an SADT order in turn, each with one procedure of 100.00.
  void Contas(int de, int ate) {
    for (int c = de; c <= ate; ++c) {
      const char* coluna = c % 3 == 0 ? "ID_INTERNACAO" : c % 3 == 1 ? "NFICHA" : "NSADT";
      const std::string n = std::to_string(c);
      t_->Executa("INSERT INTO CONTAS (CD_CONTA, CD_UNIDADE, CD_CONVENIO, APRESENTACAO, " + std::string(coluna) +
                  ", TOTAL_PROCEDIMENTO, TOTAL_GERAL) VALUES (" + n + ", 1, 1, '03/2025', " + n + ", 100.00, 100.00)");
      t_->Executa("INSERT INTO CONTAS_LANCTOS (CD_CONTA, CD_ITEM, QTD_REAL, VALOR_UNIT, VALOR_TOTAL) VALUES (" + n +
                  ", 101, 1, 100.00, 100.00)");
    }
  }
  // The insurer's accounts of 03/2025, only the unsent or all.
  void AbreLista(bool nao_enviadas = true) {
    TFiltroContasTiss f;
    f.nao_enviadas = nao_enviadas;
    f.unidade = 1;
    f.convenio = 1;
    f.apresentacao = "03/2025";
    std::vector<data::TParam> params;
    const std::string sql = SqlContasTiss(f, params);
    t_->dm().cdsGet_Data.CommandText = sql;
    t_->dm().cdsGet_Data.Params = params;
    t_->dm().OpenSetDataTo(t_->dm().cdsGet_Data, contas_);
    t_->dm().cdsGet_Data.Params.clear();
  }
  TContextoTiss Contexto() {
    TContextoTiss c;
    c.dm = &t_->dm();
    c.calcula_hash = [this](const std::string& s) { return t_->ovlu().CalcHASH(s); };
    c.contas = &contas_;
    c.procr = &procr_;
    c.honorarios = &honorarios_;
    c.pasta = pasta_.path();
    c.municipio_unidade = "3199990";
    c.envia = [this](const fs::path& p) { enviados_.push_back(p.filename().string()); };
    c.progresso = [this](const std::string& t) { progresso_.push_back(t); };
    return c;
  }
  // Routines writing `guias[conta]` consultation guides (1 when absent) in every pass.
  TRotinasGuia Rotinas(std::map<int, int> guias = {}, std::map<int, test::GuiaTeste> modelo = {}) {
    auto rotina = [guias, modelo](const TVersaoTiss&, TContextoTiss& ctx, TMensagemTiss& m, TGuiasConta& g) {
      const int conta = ctx.contas->FieldByName("CD_CONTA").AsInteger();
      const int n = guias.count(conta) ? guias.at(conta) : 1;
      for (int i = 0; i < n; ++i) {
        test::GuiaTeste guia = modelo.count(conta) ? modelo.at(conta) : test::GuiaTeste{};
        guia.conta = conta;
        guia.observacao = "AVALIAÇÃO";
        test::EscreveGuiaConsultaTeste(m, guia);
      }
      g.total = ctx.contas->FieldByName("TOTAL_GERAL").AsDecimal();
    };
    return {rotina, rotina, rotina, rotina};
  }
  std::vector<std::string> Lotes() const {
    return t_->Linhas("SELECT CD_CONTA, LOTE_ENVIO_TISS, LOTE_ENVIO_TISS_DATA FROM CONTAS ORDER BY CD_CONTA");
  }

  std::unique_ptr<OvluTeste> t_;
  data::TClientDataSet contas_{"cdsContas"}, procr_{"cdsProcR"}, honorarios_{"cdsHonorarios"};
  TempDir pasta_;
  std::vector<std::string> enviados_, progresso_;
};

TEST(CorteLotesTiss, NoMessagePassesTheMaximum) {
  struct Caso {
    std::vector<std::vector<int>> guias;
    std::vector<std::vector<int>> lotes;
  };
  const Caso casos[] = {
      {{{60}, {30}, {20}, {5}}, {{0, 1}, {2, 3}}},
      {{{130}}, {{0}}},
      {{{10}, {130}, {10}}, {{0}, {1}, {2}}},
      {{{100}, {1}}, {{0}, {1}}},
      {{{50, 0}, {50, 0}, {0, 100}, {1, 0}}, {{0, 1, 2}, {3}}},
      {{{40, 70}, {40, 40}}, {{0}, {1}}},
      {{}, {}},
  };
  for (const Caso& c : casos) EXPECT_EQ(CortaLotesTiss(c.guias, 100), c.lotes);
}

TEST(CorteLotesTiss, FileNames) {
  const TVersaoTiss& v401 = *VersaoTissPorTexto("4.01.00");
  const TVersaoTiss& v331 = *VersaoTissPorTexto("3.03.01");
  EXPECT_EQ(NomeArquivoTiss(v401, v401.passos[0], "123", "4567", 89, Decimal()), "TISS_1234567_LOTE_89_INTERNACAO.XML");
  EXPECT_EQ(NomeArquivoTiss(v401, v401.passos[1], "", "4567", 89, Decimal()), "TISS_4567_LOTE_89_SERVICO.XML");
  EXPECT_EQ(NomeArquivoTiss(v331, v331.passos[0], "123", "4567", 89, *Decimal::Parse("123.45")),
            "TISS_1234567_LOTE_89_RESUMO_INTERNACAO_12345.XML");
}

// Every version: three kinds of account give messages xmllint takes, in ISO-8859-1, one transaction
// across the passes and a lot number per message, the accounts marked with their first's and today's date.
TEST_F(GeradorTiss, EveryVersionWritesValidMessages) {
  Contas(1, 3);
  for (const TVersaoTiss& original : VersoesTiss()) {
    SCOPED_TRACE(original.legenda);
    t_->Executa("UPDATE CONTAS SET LOTE_ENVIO_TISS = NULL, LOTE_ENVIO_TISS_DATA = NULL");
    for (const auto& e : fs::directory_iterator(pasta_.path())) fs::remove(e.path());
    enviados_.clear();
    const TVersaoTiss v = ComoConsulta(original);
    AbreLista();
    TContextoTiss ctx = Contexto();
    const TResultadoTiss r = GeraTiss(v, ctx, Rotinas());
    ASSERT_TRUE(r.erro.empty()) << r.erro;
    ASSERT_TRUE(r.recusas.empty()) << r.recusas[0].elemento << ": " << r.recusas[0].motivo;
    ASSERT_EQ(r.lotes.size(), 1u);
    EXPECT_EQ(r.lotes[0].contas, (std::vector<int>{1, 2, 3}));
    // One lot number per message, in pass order; each account marked with its first message's.
    std::vector<std::string> esperados;
    std::map<int, int> marca;
    size_t k = 0;
    for (const TPassoTiss& p : v.passos) {
      std::vector<int> candidatas;
      for (int conta : {1, 2, 3}) {
        contas_.Locate("CD_CONTA", data::Variant(conta));
        if (CandidatoTiss(p, contas_, false)) candidatas.push_back(conta);
      }
      if (candidatas.empty()) continue;
      ASSERT_LT(k, r.lotes[0].lotes.size());
      const int lote = r.lotes[0].lotes[k++];
      for (int conta : candidatas) marca.emplace(conta, lote);
      esperados.push_back(NomeArquivoTiss(v, p, "123", "4567", lote,
                                          *Decimal::Parse("100.00") * Decimal::FromInt(static_cast<int>(candidatas.size()))));
    }
    EXPECT_EQ(k, r.lotes[0].lotes.size());
    EXPECT_EQ(std::set<int>(r.lotes[0].lotes.begin(), r.lotes[0].lotes.end()).size(), r.lotes[0].lotes.size());
    EXPECT_EQ(enviados_, esperados);
    std::string transacao;
    for (size_t i = 0; i < enviados_.size(); ++i) {
      const std::string& nome = enviados_[i];
      const int lote = r.lotes[0].lotes[i];
      const fs::path arquivo = pasta_.path() / nome;
      std::string saida;
      EXPECT_TRUE(test::ValidaXmllintTeste(v, arquivo, saida)) << nome << "\n" << saida;
      const std::string bytes = LeGeradorTest(arquivo);
      EXPECT_NE(bytes.find("AVALIACAO"), std::string::npos) << nome << ": accents made plain";
      EXPECT_TRUE(std::all_of(bytes.begin(), bytes.end(), [](char b) { return static_cast<unsigned char>(b) < 0x80; }))
          << nome;
      pugi::xml_document doc;
      ASSERT_TRUE(doc.load_string(bytes.c_str()));
      const pugi::xml_node raiz = doc.child("ans:mensagemTISS");
      EXPECT_EQ(std::string(raiz.child("ans:prestadorParaOperadora").child("ans:loteGuias").child_value("ans:numeroLote")),
                std::to_string(lote));
      const std::string t =
          raiz.child("ans:cabecalho").child("ans:identificacaoTransacao").child_value("ans:sequencialTransacao");
      if (transacao.empty()) transacao = t;
      EXPECT_EQ(t, transacao) << "one transaction number across the passes";
    }
    const std::string hoje = t_->dm().Relogio().date.FormatBR();
    for (int conta : {1, 2, 3})
      EXPECT_EQ(Lotes()[conta - 1], std::to_string(conta) + "|" + std::to_string(marca[conta]) + "|" + hoje);
  }
}

// Lots are cut before the account that would take a message past 100 guides; an account beyond it
// alone goes on in further messages, each with a lot number of its own, and is marked with the first.
TEST_F(GeradorTiss, LotsCutByGuides) {
  const TVersaoTiss v = ComoConsulta(*VersaoTissPorTexto("4.01.00"));
  struct Caso {
    std::map<int, int> guias;
    std::vector<std::vector<int>> contas;  // per lot
    std::vector<std::vector<int>> mensagens;  // guides per message of the lot's consultation pass
  };
  t_->Executa("DELETE FROM CONTAS");
  for (int c : {1, 4, 7, 10})
    t_->Executa("INSERT INTO CONTAS (CD_CONTA, CD_UNIDADE, CD_CONVENIO, APRESENTACAO, NFICHA, TOTAL_GERAL) VALUES (" +
                std::to_string(c) + ", 1, 1, '03/2025', " + std::to_string(c) + ", 10)");
  const Caso casos[] = {
      {{{1, 60}, {4, 30}, {7, 20}, {10, 5}}, {{1, 4}, {7, 10}}, {{90}, {25}}},
      {{{1, 130}, {4, 0}, {7, 0}, {10, 0}}, {{1}}, {{100, 30}}},
      {{{1, 101}, {4, 1}, {7, 0}, {10, 0}}, {{1}, {4}}, {{100, 1}, {1}}},
  };
  for (const Caso& c : casos) {
    t_->Executa("UPDATE CONTAS SET LOTE_ENVIO_TISS = NULL");
    for (const auto& e : fs::directory_iterator(pasta_.path())) fs::remove(e.path());
    AbreLista();
    TContextoTiss ctx = Contexto();
    TVersaoTiss so_consulta = v;
    so_consulta.passos = {v.passos[2]};
    const TResultadoTiss r = GeraTiss(so_consulta, ctx, Rotinas(c.guias));
    ASSERT_TRUE(r.erro.empty() && r.recusas.empty()) << r.erro;
    ASSERT_EQ(r.lotes.size(), c.contas.size());
    for (size_t i = 0; i < r.lotes.size(); ++i) {
      EXPECT_EQ(r.lotes[i].contas, c.contas[i]);
      ASSERT_EQ(r.lotes[i].lotes.size(), c.mensagens[i].size());
      ASSERT_EQ(r.lotes[i].arquivos.size(), c.mensagens[i].size());
      for (size_t k = 0; k < r.lotes[i].arquivos.size(); ++k) {
        pugi::xml_document doc;
        ASSERT_TRUE(doc.load_file(r.lotes[i].arquivos[k].c_str()));
        const pugi::xml_node lote = doc.child("ans:mensagemTISS").child("ans:prestadorParaOperadora").child("ans:loteGuias");
        EXPECT_EQ(std::string(lote.child_value("ans:numeroLote")), std::to_string(r.lotes[i].lotes[k]));
        int n = 0;
        for (pugi::xml_node g : lote.child("ans:guiasTISS").children()) n += g.type() == pugi::node_element;
        EXPECT_EQ(n, c.mensagens[i][k]);
        std::string saida;
        EXPECT_TRUE(test::ValidaXmllintTeste(so_consulta, r.lotes[i].arquivos[k], saida)) << saida;
      }
      // Each message its own number; the accounts of one message-only pass carry the first.
      EXPECT_EQ(std::set<int>(r.lotes[i].lotes.begin(), r.lotes[i].lotes.end()).size(), r.lotes[i].lotes.size());
      for (int conta : r.lotes[i].contas)
        EXPECT_EQ(t_->Linhas("SELECT LOTE_ENVIO_TISS FROM CONTAS WHERE CD_CONTA = " + std::to_string(conta)),
                  std::vector<std::string>{std::to_string(r.lotes[i].lotes[0])});
    }
    // Accounts without a guide stay unsent and are named.
    std::vector<int> sem;
    for (const auto& [conta, n] : c.guias)
      if (n == 0) sem.push_back(conta);
    EXPECT_EQ(r.sem_guia, sem);
    for (int conta : sem)
      EXPECT_EQ(t_->Linhas("SELECT LOTE_ENVIO_TISS FROM CONTAS WHERE CD_CONTA = " + std::to_string(conta)),
                std::vector<std::string>{""});
  }
}

// An account with a problem in any guide, listed while building or refused by the schema in its own
// message, is left out whole before any number; the others are cut, numbered, written and marked. Run
// again alone, it is listed again and takes no number.
TEST_F(GeradorTiss, ARefusedAccountIsLeftOutAndTheRestGoes) {
  Contas(1, 3);
  const TVersaoTiss v = ComoConsulta(*VersaoTissPorTexto("4.01.00"));
  struct Caso {
    const char* nome;
    std::function<TRotinasGuia()> rotinas;
    int recusada;
    const char* elemento;
  };
  const Caso casos[] = {
      {"CBO fora da tabela",
       [&] {
         test::GuiaTeste g;
         g.cbo = "123456";
         return Rotinas({}, {{2, g}});
       },
       2, "profissionalExecutante/CBOS"},
      {"dado obrigatório ausente",
       [&] {
         TRotinasGuia base = Rotinas();
         auto rotina = [base](const TVersaoTiss& v, TContextoTiss& ctx, TMensagemTiss& m, TGuiasConta& g) {
           base.consulta(v, ctx, m, g);
           if (ctx.contas->FieldByName("CD_CONTA").AsInteger() == 3)
             g.problemas.push_back({0, "3", "senha", "senha de autorização não informada"});
         };
         return TRotinasGuia{rotina, rotina, rotina, rotina};
       },
       3, "senha"},
  };
  for (const Caso& c : casos) {
    SCOPED_TRACE(c.nome);
    t_->Executa("UPDATE CONTAS SET LOTE_ENVIO_TISS = NULL, LOTE_ENVIO_TISS_DATA = NULL");
    t_->Executa("DELETE FROM PK");
    for (const auto& e : fs::directory_iterator(pasta_.path())) fs::remove(e.path());
    AbreLista();
    enviados_.clear();
    TContextoTiss ctx = Contexto();
    const TResultadoTiss r = GeraTiss(v, ctx, c.rotinas());
    ASSERT_TRUE(r.erro.empty()) << r.erro;
    ASSERT_FALSE(r.recusas.empty());
    for (const TProblemaTiss& p : r.recusas) {
      EXPECT_EQ(p.conta, c.recusada);
      EXPECT_EQ(p.guia, std::to_string(c.recusada));
      EXPECT_FALSE(p.motivo.empty());
    }
    EXPECT_EQ(r.recusas[0].elemento, c.elemento);
    ASSERT_EQ(r.lotes.size(), 1u);
    std::vector<int> outras;
    for (int conta : {1, 2, 3})
      if (conta != c.recusada) outras.push_back(conta);
    EXPECT_EQ(r.lotes[0].contas, outras);
    EXPECT_FALSE(enviados_.empty());
    for (const std::string& nome : enviados_) {
      const std::string bytes = LeGeradorTest(pasta_.path() / nome);
      EXPECT_EQ(bytes.find("<ans:numeroGuiaPrestador>" + std::to_string(c.recusada) + "<"), std::string::npos) << nome;
      std::string saida;
      EXPECT_TRUE(test::ValidaXmllintTeste(v, pasta_.path() / nome, saida)) << nome << "\n" << saida;
    }
    EXPECT_EQ(t_->Linhas("SELECT CD_CONTA FROM CONTAS WHERE LOTE_ENVIO_TISS IS NULL"),
              std::vector<std::string>{std::to_string(c.recusada)});

    // A later run over the refused account alone: listed again, no file, no number.
    const std::vector<std::string> pk = t_->Linhas("SELECT TABELA, ID FROM PK ORDER BY TABELA");
    for (contas_.First(); !contas_.Eof(); contas_.Next()) {
      contas_.Edit();
      contas_.FieldByName("IGNORAR").SetAsString(contas_.FieldByName("CD_CONTA").AsInteger() == c.recusada ? "N" : "S");
      contas_.Post();
    }
    const size_t arquivos = Arquivos(pasta_.path()).size();
    enviados_.clear();
    TContextoTiss de_novo = Contexto();
    const TResultadoTiss s = GeraTiss(v, de_novo, c.rotinas());
    EXPECT_TRUE(s.lotes.empty());
    ASSERT_FALSE(s.recusas.empty());
    EXPECT_EQ(s.recusas[0].conta, c.recusada);
    EXPECT_TRUE(enviados_.empty());
    EXPECT_EQ(Arquivos(pasta_.path()).size(), arquivos);
    EXPECT_EQ(t_->Linhas("SELECT TABELA, ID FROM PK ORDER BY TABELA"), pk);
  }
}

// A lot that cannot be written or marked leaves no file, sends nothing and leaves CONTAS as it was.
TEST_F(GeradorTiss, ALotNotWrittenWritesSendsAndMarksNothing) {
  Contas(1, 3);
  const TVersaoTiss v = ComoConsulta(*VersaoTissPorTexto("4.01.00"));
  const std::vector<std::string> antes = Lotes();
  struct Caso {
    const char* nome;
    std::function<void(TContextoTiss&)> prepara;
    const char* erro;
  };
  TempDir outra;
  const fs::path arquivo_comum = outra.path() / "arquivo";
  std::ofstream(arquivo_comum) << "x";
  const Caso casos[] = {
      {"pasta que não se grava", [&](TContextoTiss& c) { c.pasta = arquivo_comum; }, "Erro ao gerar arquivo!"},
      {"conta marcada por outra sessão",
       [&](TContextoTiss&) { t_->Executa("UPDATE CONTAS SET LOTE_ENVIO_TISS = 999 WHERE CD_CONTA = 2"); },
       "A conta 2 foi marcada por outra sessão durante a geração; o lote não foi gravado."},
  };
  for (const Caso& c : casos) {
    SCOPED_TRACE(c.nome);
    t_->Executa("UPDATE CONTAS SET LOTE_ENVIO_TISS = NULL");
    AbreLista();
    enviados_.clear();
    TContextoTiss ctx = Contexto();
    c.prepara(ctx);
    const TResultadoTiss r = GeraTiss(v, ctx, Rotinas());
    EXPECT_TRUE(r.lotes.empty());
    EXPECT_EQ(r.erro.substr(0, std::string(c.erro).size()), c.erro);
    EXPECT_TRUE(Arquivos(pasta_.path()).empty());
    EXPECT_TRUE(enviados_.empty());
    if (std::string(c.nome) == "conta marcada por outra sessão") {
      EXPECT_EQ(t_->Linhas("SELECT CD_CONTA FROM CONTAS WHERE LOTE_ENVIO_TISS IS NOT NULL AND LOTE_ENVIO_TISS <> 999"),
                std::vector<std::string>{});
    } else {
      EXPECT_EQ(Lotes(), antes);
    }
  }
  EXPECT_EQ(Arquivos(outra.path()), std::vector<std::string>{"arquivo"});
}

// An account another session marked after the list was read, wherever it falls among the statements that
// mark a long lot (first or last of one, alone in the last with the slots left over bound to it again),
// read by the list unsent, sent in an earlier lot or either in turn, fails the lot naming it: no file,
// nothing sent, no mark but the other session's. The list read again, the same run goes out whole.
TEST_F(GeradorTiss, AnAccountMarkedMeanwhileAnywhereInALongLotIsNamed) {
  const TVersaoTiss v = ComoConsulta(*VersaoTissPorTexto("4.01.00"));
  TVersaoTiss so_consulta = v;
  so_consulta.passos = {v.passos[2]};
  enum class Lidas { NaoEnviadas, Enviadas, Alternadas };
  for (const size_t tamanho : {size_t{16}, size_t{17}, size_t{33}}) {
    std::vector<int> contas;  // sheets with gaps between their numbers
    for (size_t i = 0; i < tamanho; ++i) contas.push_back(10 + 3 * static_cast<int>(i) + static_cast<int>(i % 2));
    for (const size_t posicao : std::set<size_t>{0, 15, std::min<size_t>(16, tamanho - 1), tamanho - 1}) {
      for (const Lidas lidas : {Lidas::NaoEnviadas, Lidas::Enviadas, Lidas::Alternadas}) {
        const int marcada = contas[posicao];
        const char* como[] = {"unsent", "sent", "unsent and sent in turn"};
        SCOPED_TRACE("lot of " + std::to_string(tamanho) + ", account " + std::to_string(marcada) + ", read " +
                     como[static_cast<int>(lidas)]);
        t_->Executa("DELETE FROM CONTAS");
        for (size_t i = 0; i < tamanho; ++i) {
          const std::string n = std::to_string(contas[i]);
          const bool enviada = lidas == Lidas::Enviadas || (lidas == Lidas::Alternadas && i % 2 == 1);
          t_->Executa("INSERT INTO CONTAS (CD_CONTA, CD_UNIDADE, CD_CONVENIO, APRESENTACAO, NFICHA, TOTAL_GERAL, "
                      "LOTE_ENVIO_TISS) VALUES (" + n + ", 1, 1, '03/2025', " + n + ", 10, " +
                      (enviada ? "500" : "NULL") + ")");
        }
        for (const auto& e : fs::directory_iterator(pasta_.path())) fs::remove(e.path());
        AbreLista(false);
        t_->Executa("UPDATE CONTAS SET LOTE_ENVIO_TISS = 999 WHERE CD_CONTA = " + std::to_string(marcada));
        const std::vector<std::string> antes = Lotes();
        enviados_.clear();
        TContextoTiss ctx = Contexto();
        const TResultadoTiss r = GeraTiss(so_consulta, ctx, Rotinas());
        EXPECT_EQ(r.erro, "A conta " + std::to_string(marcada) +
                              " foi marcada por outra sessão durante a geração; o lote não foi gravado.");
        EXPECT_TRUE(r.lotes.empty());
        EXPECT_TRUE(Arquivos(pasta_.path()).empty());
        EXPECT_TRUE(enviados_.empty());
        EXPECT_EQ(Lotes(), antes);

        AbreLista(false);
        TContextoTiss de_novo = Contexto();
        const TResultadoTiss s = GeraTiss(so_consulta, de_novo, Rotinas());
        ASSERT_TRUE(s.erro.empty()) << s.erro;
        ASSERT_EQ(s.lotes.size(), 1u);
        EXPECT_EQ(s.lotes[0].contas, contas);
        EXPECT_EQ(t_->Linhas("SELECT DISTINCT LOTE_ENVIO_TISS FROM CONTAS"),
                  std::vector<std::string>{std::to_string(s.lotes[0].lotes.at(0))});
      }
    }
  }
}

// A schema that does not compile stops the run before any number, file or mark.
TEST_F(GeradorTiss, AnUnavailableSchemaStopsTheRunBeforeAnyNumber) {
  Contas(1, 3);
  TVersaoTiss v = ComoConsulta(*VersaoTissPorTexto("4.01.00"));
  v.indice = 90;  // a schema of its own, outside the ten
  v.esquema = "tissV9_99_99.xsd";
  AbreLista();
  TContextoTiss ctx = Contexto();
  try {
    GeraTiss(v, ctx, Rotinas());
    FAIL() << "no error";
  } catch (const std::runtime_error& e) {
    EXPECT_EQ(std::string(e.what()).rfind("Esquema TISS da versão 4.01.00 indisponível: ", 0), 0u) << e.what();
  }
  EXPECT_EQ(t_->Linhas("SELECT COUNT(*) FROM PK")[0], "0");
  EXPECT_TRUE(Arquivos(pasta_.path()).empty());
  EXPECT_EQ(t_->Linhas("SELECT COUNT(*) FROM CONTAS WHERE LOTE_ENVIO_TISS IS NOT NULL")[0], "0");
}

// With chZipar each pass's zip holds its one XML; a kind without a routine names itself and its
// accounts stay unsent.
TEST_F(GeradorTiss, ZipsAndKindsWithoutRoutine) {
  Contas(1, 3);
  const TVersaoTiss v = ComoConsulta(*VersaoTissPorTexto("3.03.02"));
  AbreLista();
  TContextoTiss ctx = Contexto();
  ctx.zipar = true;
  TRotinasGuia rotinas = Rotinas();
  rotinas.internacao = nullptr;
  const TResultadoTiss r = GeraTiss(v, ctx, rotinas);
  ASSERT_TRUE(r.erro.empty() && r.recusas.empty()) << r.erro;
  EXPECT_EQ(r.avisos, std::vector<std::string>{"Guias de Resumo de Internação ainda não disponíveis"});
  EXPECT_EQ(r.sem_guia, std::vector<int>{3});
  ASSERT_EQ(r.lotes.size(), 1u);
  ASSERT_EQ(r.lotes[0].lotes.size(), 2u);
  const std::string base = "TISS_1234567_LOTE_";
  EXPECT_EQ(enviados_, (std::vector<std::string>{base + std::to_string(r.lotes[0].lotes[0]) + "_SERVICO.zip",
                                                 base + std::to_string(r.lotes[0].lotes[1]) + "_CONSULTA.zip"}));
  for (const std::string& nome : enviados_) {
    int erro = 0;
    zip_t* z = zip_open((pasta_.path() / nome).c_str(), ZIP_RDONLY, &erro);
    ASSERT_NE(z, nullptr) << nome;
    ASSERT_EQ(zip_get_num_entries(z, 0), 1);
    EXPECT_EQ(std::string(zip_get_name(z, 0, 0)), nome.substr(0, nome.size() - 4) + ".XML");
    zip_close(z);
  }
  EXPECT_EQ(Lotes()[2], "3||");
  // Progress: each pass's text with its "0%" line first.
  EXPECT_EQ(progresso_.front(), "Aguarde... Processando Resumo de Internação! \r0%");
}

}  // namespace
}  // namespace orv

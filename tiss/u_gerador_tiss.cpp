#include "tiss/u_gerador_tiss.h"

#include <pugixml.hpp>

#include <fstream>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <stdexcept>

#include "insurer/u_totais_conta.h"
#include "model/u_classe_contas_lanctos.h"
#include "platform/base/text.h"
#include "platform/data/dataset.h"
#include "platform/data/field_values.h"
#include "platform/data/transaction_scope.h"
#include "shell/u_arquivos.h"
#include "shell/u_dm_principal.h"
#include "tiss/u_validacao_tiss.h"
#include "tiss/u_valores_tiss.h"

namespace orv {
namespace {

using data::Variant;

const char* NomeTipo(TTipoPasso tipo) {
  switch (tipo) {
    case TTipoPasso::Internacao: return "Resumo de Internação";
    case TTipoPasso::SpSadt: return "SP/SADT";
    case TTipoPasso::Consulta: return "Consulta";
    case TTipoPasso::Honorarios: return "Honorários";
  }
  return "";
}

// One chosen account and what its passes made.
struct Conta {
  int cd_conta = 0;
  std::optional<int> lote_lido;  // LOTE_ENVIO_TISS as the list read it
  std::vector<std::unique_ptr<TMensagemTiss>> guias;  // per pass, the account's own message (or null)
  std::vector<Decimal> totais;                        // per pass
  std::vector<TProblemaTiss> problemas;
  int Guias(size_t passo) const { return guias[passo] ? guias[passo]->Guias() : 0; }
  bool TemGuia() const {
    for (size_t p = 0; p < guias.size(); ++p)
      if (Guias(p) > 0) return true;
    return false;
  }
};

pugi::xml_node GuiasTISS(TMensagemTiss& m) {
  return m.Documento().child("ans:mensagemTISS").child("ans:prestadorParaOperadora").child("ans:loteGuias")
      .child("ans:guiasTISS");
}

// Copies guide `i` of the account's message into `destino`.
void CopiaGuia(TMensagemTiss& origem, int i, TMensagemTiss& destino) {
  pugi::xml_node guia = GuiasTISS(origem).first_child();
  for (int k = 0; k < i; ++k) guia = guia.next_sibling();
  const TGuiaMensagem& g = origem.GuiasDaMensagem()[i];
  pugi::xml_node nova = destino.NovaGuia(g.conta, g.guia);
  for (pugi::xml_node filho : guia.children()) nova.append_copy(filho);
}

void Remove(const std::vector<std::filesystem::path>& arquivos) {
  std::error_code ec;
  for (const auto& a : arquivos) std::filesystem::remove(a, ec);
}

// Writes `bytes` under a temporary name and renames it when whole.
void Grava(const std::filesystem::path& arquivo, const std::string& bytes) {
  const std::filesystem::path temporario = arquivo.string() + ".tmp";
  {
    std::ofstream out(temporario, std::ios::binary | std::ios::trunc);
    if (!out) throw std::runtime_error("não foi possível criar " + arquivo.filename().string());
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    out.close();
    if (!out) {
      std::error_code ec;
      std::filesystem::remove(temporario, ec);
      throw std::runtime_error("não foi possível gravar " + arquivo.filename().string());
    }
  }
  std::error_code ec;
  std::filesystem::rename(temporario, arquivo, ec);
  if (ec) {
    std::filesystem::remove(temporario, ec);
    throw std::runtime_error("não foi possível gravar " + arquivo.filename().string() + ": " + ec.message());
  }
}

class ErroMarcacao : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

}  // namespace

const TRotinaGuia& TRotinasGuia::Da(TTipoPasso tipo) const {
  switch (tipo) {
    case TTipoPasso::Internacao: return internacao;
    case TTipoPasso::SpSadt: return sp_sadt;
    case TTipoPasso::Consulta: return consulta;
    case TTipoPasso::Honorarios: return honorarios;
  }
  return internacao;
}

TRotinasGuia& RotinasGuiaTiss() {
  static TRotinasGuia rotinas{};
  return rotinas;
}

bool CandidatoTiss(const TPassoTiss& passo, const data::TClientDataSet& c, bool faturar_fa_servico) {
  switch (passo.candidato) {
    case TCandidatoPasso::ComInternacao: return !data::FieldBlank(c, "ID_INTERNACAO");
    case TCandidatoPasso::TodasSelecionadas: return true;
    case TCandidatoPasso::SemInternacao: return data::FieldBlank(c, "ID_INTERNACAO");
    case TCandidatoPasso::FichaServicoOuSadt:
      return (!data::FieldBlank(c, "NFICHA") && faturar_fa_servico) || !data::FieldBlank(c, "NSADT");
    case TCandidatoPasso::FichaConsulta: return !data::FieldBlank(c, "NFICHA") && !faturar_fa_servico;
  }
  return false;
}

std::string NomeArquivoTiss(const TVersaoTiss& versao, const TPassoTiss& passo, const std::string& cd_convenio_tiss,
                            const std::string& cd_hosp_convenio, int lote, const Decimal& total) {
  std::string nome = "TISS_" + Trim(cd_convenio_tiss) + Trim(cd_hosp_convenio) + "_LOTE_" + std::to_string(lote) +
                     passo.sufixo;
  if (versao.total_no_nome) nome += TotalNomeTiss(total);
  return nome + ".XML";
}

std::vector<std::vector<int>> CortaLotesTiss(const std::vector<std::vector<int>>& guias, int maximo) {
  std::vector<std::vector<int>> lotes;
  std::vector<int> atual, soma;
  auto fecha = [&] {
    if (!atual.empty()) lotes.push_back(atual);
    atual.clear();
    soma.clear();
  };
  for (size_t i = 0; i < guias.size(); ++i) {
    const std::vector<int>& g = guias[i];
    bool sozinha = false, passa = false;
    for (size_t p = 0; p < g.size(); ++p) {
      if (g[p] > maximo) sozinha = true;
      if ((p < soma.size() ? soma[p] : 0) + g[p] > maximo) passa = true;
    }
    if (passa || sozinha) fecha();
    atual.push_back(static_cast<int>(i));
    soma.resize(std::max(soma.size(), g.size()), 0);
    for (size_t p = 0; p < g.size(); ++p) soma[p] += g[p];
    if (sozinha) fecha();
  }
  fecha();
  return lotes;
}

namespace {

// The frame of one run: its steps, in order, each over what the ones before left here.
class QuadroTiss {
 public:
  QuadroTiss(const TVersaoTiss& versao, TContextoTiss& ctx, const TRotinasGuia& rotinas, TResultadoTiss& r)
      : versao_(versao), ctx_(ctx), rotinas_(rotinas), r_(r), contas_(*ctx.contas) {}
  // The datasets the lot's launches filled are closed, whatever way the run ends.
  ~QuadroTiss() {
    try {
      ctx_.lancamentos.Lote({});
    } catch (...) {
    }
  }
  QuadroTiss(const QuadroTiss&) = delete;
  QuadroTiss& operator=(const QuadroTiss&) = delete;

  // (1) The chosen accounts, in list order, their totals recomputed in one transaction; the header from
  // the first.
  void EscolheContas();
  // (2) The passes: each walks the chosen accounts through its guide routine, building each account's
  // own message per pass; one snapshot of the accounts and their launches, read in one transaction.
  void RodaPassos();
  // (3) An account whose guide routine listed a problem is left out whole, before any number; an
  // account without a guide stays unsent; the others are to be sent, in list order.
  void SeparaContas();
  // (4) The first lot of the accounts still to be sent, none taking a message past the version's maximum
  // of guides; empty when none is left.
  std::vector<Conta*> ProximoLote();
  // (5) The lot's messages, built with placeholders of the numbers' and hash's form, validated once:
  // true when the schema takes them all. A lot refused is validated account by account: the faulty
  // accounts are listed and leave the run, or, when none is faulty alone, the lot is listed and left
  // unsent; either way the lot is cut again.
  bool ValidaLote(const std::vector<Conta*>& lote);
  // (6) The numbers of a valid lot: the transaction, then one lot number per message, in pass order.
  void TomaNumeros(const std::vector<Conta*>& lote);
  // (7) The lot's messages as validated, each given its numbers, hashed and serialised.
  void MontaMensagens();
  // (8) The files; false after a failure (the run stops).
  bool GravaArquivos();
  // (9) Marks each account with its first message's number, in one transaction, then sends the files.
  bool Marca(const std::vector<Conta*>& lote);
  // The lot's accounts leave those still to be sent.
  void Saem(const std::vector<Conta*>& lote);

 private:
  struct Arquivo {
    std::filesystem::path xml;
    std::string bytes;
  };
  // Where each chosen account is taken into the run.
  void TomaConta();
  // Where each chosen account's totals are brought up to date, from the lot's launches.
  void Totais(Conta& c);
  // Marks one account, or several of one number and mark as read; an account another session marked
  // meanwhile fails the lot, named.
  void MarcaUma(const Conta& c, int numero, const Date& hoje);
  void MarcaJuntas(const std::vector<Conta*>& contas, int numero, const Date& hoje);
  // Calls `f` on each row the run walks, as the current row of the list.
  void Percorre(const std::function<void()>& f);
  // The lot's messages, one per pass and maximum of guides, with placeholders of the numbers' and the
  // hash's form, each with its pass and file-name total.
  void Mensagens(const std::vector<Conta*>& lote);
  // The schema's errors on the account's own messages, as its problems.
  void ValidaConta(Conta& c);

  const TVersaoTiss& versao_;
  TContextoTiss& ctx_;
  const TRotinasGuia& rotinas_;
  TResultadoTiss& r_;
  data::TClientDataSet& contas_;
  data::TClientDataSet somas_{"cdsSomasLote"};  // an account's launches summed as its totals read them
  TCabecalhoTiss cabecalho_;
  std::vector<Conta> escolhidas_;
  std::map<int, size_t> indice_;
  std::vector<Conta*> enviar_;  // accounts with at least one guide and no problem, still to be sent
  size_t enviadas_ = 0;         // how many of enviar_ have left (sent or left out)
  // Per lot:
  int64_t transacao_ = 0;
  TLoteTiss gerado_;
  std::map<int, int> lote_da_conta_;  // the number of the account's first message
  std::vector<TProblemaTiss> erros_lote_;
  struct Mensagem {
    std::unique_ptr<TMensagemTiss> m;
    const TPassoTiss* passo;
    Decimal total;
  };
  std::vector<Mensagem> mensagens_;
  std::vector<Arquivo> arquivos_;
  std::vector<std::filesystem::path> escritos_, envios_;
};

void QuadroTiss::Percorre(const std::function<void()>& f) {
  if (ctx_.linhas > 0) {
    contas_.SetRecNo(ctx_.primeira_linha);
    for (int k = 0; k < ctx_.linhas && !contas_.Eof(); ++k, contas_.Next()) f();
    return;
  }
  for (contas_.First(); !contas_.Eof(); contas_.Next()) f();
}

void QuadroTiss::TomaConta() {
  Conta c;
  c.cd_conta = contas_.FieldByName("CD_CONTA").AsInteger();
  if (!contas_.FieldByName("LOTE_ENVIO_TISS").IsNull()) c.lote_lido = contas_.FieldByName("LOTE_ENVIO_TISS").AsInteger();
  c.guias.resize(versao_.passos.size());
  c.totais.resize(versao_.passos.size());
  indice_[c.cd_conta] = escolhidas_.size();
  escolhidas_.push_back(std::move(c));
}

void QuadroTiss::Totais(Conta& c) {
  // The guides bill the totals of the account's launches; a sent account's stay in memory.
  ctx_.lancamentos.Abre(*ctx_.dm, somas_, TContas_lanctos::Classe().Get_SQL(kSGBD, 49), c.cd_conta);
  TotaisParaGuias(*ctx_.dm, contas_, TotaisDasSomas(somas_));
}

void QuadroTiss::EscolheContas() {
  Percorre([&] {
    if (data::FieldText(contas_, "IGNORAR") != "N") return;
    if (escolhidas_.empty()) {
      cabecalho_.cd_convenio_tiss = data::FieldText(contas_, "CD_CONVENIO_TISS");
      cabecalho_.cd_hosp_convenio = data::FieldText(contas_, "CD_HOSP_CONVENIO");
      cabecalho_.cgc = data::FieldText(contas_, "CGC");
      cabecalho_.registro_ans = data::FieldText(contas_, "REGISTRO_ANS");
    }
    TomaConta();
  });
  std::vector<int> codigos;
  for (const Conta& c : escolhidas_) codigos.push_back(c.cd_conta);
  ctx_.lancamentos.Lote(std::move(codigos));
  data::TTransactionScope totais(ctx_.dm->Conexao);
  Percorre([&] {
    if (data::FieldText(contas_, "IGNORAR") == "N") Totais(escolhidas_[indice_[contas_.FieldByName("CD_CONTA").AsInteger()]]);
  });
  totais.Commit();
}

void QuadroTiss::RodaPassos() {
  auto progresso = [&](const std::string& t) {
    if (ctx_.progresso) ctx_.progresso(t);
  };
  ctx_.honorarios_em_guia = false;
  for (const TPassoTiss& p : versao_.passos)
    if (p.tipo == TTipoPasso::Honorarios && rotinas_.honorarios) ctx_.honorarios_em_guia = true;

  data::TTransactionScope leitura(ctx_.dm->Conexao);
  for (size_t p = 0; p < versao_.passos.size(); ++p) {
    const TPassoTiss& passo = versao_.passos[p];
    const TRotinaGuia& rotina = rotinas_.Da(passo.tipo);
    progresso(passo.progresso + " \r0%");
    bool teve_candidato = false;
    Percorre([&] {
      if (data::FieldText(contas_, "IGNORAR") == "N" && CandidatoTiss(passo, contas_, ctx_.faturar_fa_servico)) {
        teve_candidato = true;
        if (rotina) {
          progresso(passo.progresso);
          Conta& c = escolhidas_[indice_[contas_.FieldByName("CD_CONTA").AsInteger()]];
          auto m = std::make_unique<TMensagemTiss>(versao_, passo, cabecalho_, "0");
          TGuiasConta g;
          rotina(versao_, ctx_, *m, g);
          for (const TProblemaTiss& pr : m->Problemas()) c.problemas.push_back(pr);
          for (TProblemaTiss& pr : g.problemas) {
            if (pr.conta == 0) pr.conta = c.cd_conta;
            c.problemas.push_back(std::move(pr));
          }
          c.totais[p] = g.total;
          if (m->Guias() > 0) c.guias[p] = std::move(m);
        }
      }
    });
    if (teve_candidato && !rotina)
      r_.avisos.push_back(std::string("Guias de ") + NomeTipo(passo.tipo) + " ainda não disponíveis");
  }
  ctx_.lancamentos.Lote({});
  leitura.Commit();
}

void QuadroTiss::SeparaContas() {
  for (Conta& c : escolhidas_) {
    if (!c.problemas.empty()) r_.recusas.insert(r_.recusas.end(), c.problemas.begin(), c.problemas.end());
    else if (c.TemGuia()) enviar_.push_back(&c);
    else r_.sem_guia.push_back(c.cd_conta);
  }
}

void QuadroTiss::ValidaConta(Conta& c) {
  // The account's own message carries no number nor hash yet: a placeholder of the hash's form.
  const auto sem_hash = [](const std::string&) { return std::string(32, '0'); };
  for (size_t p = 0; p < c.guias.size(); ++p) {
    TMensagemTiss* m = c.guias[p].get();
    if (!m) continue;
    // An account beyond the maximum alone is validated as the messages it will go out in.
    const int maximo = versao_.maximo_guias;
    for (int inicio = 0; inicio < m->Guias(); inicio += maximo) {
      std::unique_ptr<TMensagemTiss> parte;
      TMensagemTiss* validada = m;
      if (m->Guias() > maximo) {
        parte = std::make_unique<TMensagemTiss>(versao_, versao_.passos[p], cabecalho_, "0");
        for (int j = inicio; j < std::min(m->Guias(), inicio + maximo); ++j) CopiaGuia(*m, j, *parte);
        validada = parte.get();
      }
      validada->Fecha(sem_hash);
      for (const TErroValidacaoTiss& e : ValidaMensagemTiss(versao_, validada->Serializa())) {
        TProblemaTiss pr;
        pr.conta = c.cd_conta;
        if (e.guia >= 0 && e.guia < validada->Guias()) pr.guia = validada->GuiasDaMensagem()[e.guia].guia;
        pr.elemento = e.elemento;
        pr.motivo = e.motivo;
        c.problemas.push_back(std::move(pr));
      }
      if (!parte) break;
    }
  }
}

std::vector<Conta*> QuadroTiss::ProximoLote() {
  // A lot holds at most the maximum of guides in each pass, each account at least one guide: the accounts
  // beyond that window cannot change where the first lot ends.
  const size_t janela = versao_.passos.size() * static_cast<size_t>(std::max(versao_.maximo_guias, 1)) + 1;
  std::vector<std::vector<int>> contagem;
  for (size_t i = enviadas_; i < std::min(enviar_.size(), enviadas_ + janela); ++i) {
    std::vector<int> g;
    for (size_t p = 0; p < versao_.passos.size(); ++p) g.push_back(enviar_[i]->Guias(p));
    contagem.push_back(std::move(g));
  }
  std::vector<Conta*> lote;
  const std::vector<std::vector<int>> cortes = CortaLotesTiss(contagem, versao_.maximo_guias);
  if (!cortes.empty())
    for (int k : cortes.front()) lote.push_back(enviar_[enviadas_ + static_cast<size_t>(k)]);
  return lote;
}

void QuadroTiss::Saem(const std::vector<Conta*>& lote) { enviadas_ += lote.size(); }

void QuadroTiss::Mensagens(const std::vector<Conta*>& lote) {
  const int maximo = versao_.maximo_guias;
  mensagens_.clear();
  for (size_t p = 0; p < versao_.passos.size(); ++p) {
    const TPassoTiss& passo = versao_.passos[p];
    std::vector<std::pair<Conta*, int>> guias;  // account, guide index in its message
    for (Conta* c : lote)
      for (int i = 0; i < c->Guias(p); ++i) guias.push_back({c, i});
    for (size_t inicio = 0; inicio < guias.size(); inicio += maximo) {
      TCabecalhoTiss cab = cabecalho_;
      cab.momento = ctx_.dm->Relogio();
      auto m = std::make_unique<TMensagemTiss>(versao_, passo, cab, "0");
      Decimal total;
      Conta* anterior = nullptr;
      for (size_t j = inicio; j < std::min(guias.size(), inicio + maximo); ++j) {
        Conta* c = guias[j].first;
        CopiaGuia(*c->guias[p], guias[j].second, *m);
        if (c != anterior) total += c->totais[p];
        anterior = c;
      }
      m->FechaProvisoria();
      mensagens_.push_back({std::move(m), &passo, total});
    }
  }
}

bool QuadroTiss::ValidaLote(const std::vector<Conta*>& lote) {
  erros_lote_.clear();
  Mensagens(lote);
  for (const Mensagem& mensagem : mensagens_) {
    const TMensagemTiss& m = *mensagem.m;
    for (const TErroValidacaoTiss& e : ValidaMensagemTiss(versao_, m.Serializa())) {
      TProblemaTiss pr;
      if (e.guia >= 0 && e.guia < m.Guias()) {
        pr.conta = m.GuiasDaMensagem()[e.guia].conta;
        pr.guia = m.GuiasDaMensagem()[e.guia].guia;
      }
      pr.elemento = e.elemento;
      pr.motivo = e.motivo;
      erros_lote_.push_back(std::move(pr));
    }
  }
  if (erros_lote_.empty()) return true;
  // Account by account, as each would go out alone; the faulty ones leave the accounts still to be sent.
  std::vector<Conta*> boas;
  for (Conta* c : lote) {
    ValidaConta(*c);
    if (c->problemas.empty()) boas.push_back(c);
    else r_.recusas.insert(r_.recusas.end(), c->problemas.begin(), c->problemas.end());
  }
  if (boas.size() == lote.size()) {
    // None is faulty alone: the lot is listed and its accounts stay unsent.
    r_.recusas.insert(r_.recusas.end(), erros_lote_.begin(), erros_lote_.end());
    Saem(lote);
    return false;
  }
  // The lot's place among the accounts still to be sent keeps only the good ones; the next cut starts there.
  std::vector<Conta*> resto(enviar_.begin(), enviar_.begin() + static_cast<long>(enviadas_));
  resto.insert(resto.end(), boas.begin(), boas.end());
  resto.insert(resto.end(), enviar_.begin() + static_cast<long>(enviadas_ + lote.size()), enviar_.end());
  enviar_ = std::move(resto);
  return false;
}

void QuadroTiss::TomaNumeros(const std::vector<Conta*>& lote) {
  const int maximo = versao_.maximo_guias;
  int mensagens = 0;
  for (size_t p = 0; p < versao_.passos.size(); ++p) {
    int n = 0;
    for (Conta* c : lote) n += c->Guias(p);
    mensagens += (n + maximo - 1) / maximo;
  }
  gerado_ = TLoteTiss{};
  transacao_ = ctx_.dm->GeraID("TISS_TRANSACAO");
  for (int k = 0; k < mensagens; ++k) gerado_.lotes.push_back(ctx_.dm->GeraID("TISS_LOTE_GUIAS"));
}

void QuadroTiss::MontaMensagens() {
  arquivos_.clear();
  lote_da_conta_.clear();
  for (size_t k = 0; k < mensagens_.size(); ++k) {
    TMensagemTiss& m = *mensagens_[k].m;
    const int numero = gerado_.lotes[k];
    m.Numera(transacao_, std::to_string(numero));
    m.Fecha(ctx_.calcula_hash);
    for (const TGuiaMensagem& g : m.GuiasDaMensagem()) lote_da_conta_.emplace(g.conta, numero);
    arquivos_.push_back({ctx_.pasta / NomeArquivoTiss(versao_, *mensagens_[k].passo, cabecalho_.cd_convenio_tiss,
                                                       cabecalho_.cd_hosp_convenio, numero, mensagens_[k].total),
                         m.Serializa()});
  }
  mensagens_.clear();
}

bool QuadroTiss::GravaArquivos() {
  escritos_.clear();
  envios_.clear();
  try {
    for (const Arquivo& a : arquivos_) {
      escritos_.push_back(a.xml);
      Grava(a.xml, a.bytes);
      if (ctx_.zipar) {
        std::filesystem::path zip = a.xml;
        zip.replace_extension(".zip");
        escritos_.push_back(zip);
        CompactaArquivos({a.xml}, zip);
        envios_.push_back(zip);
      } else {
        envios_.push_back(a.xml);
      }
    }
  } catch (const std::exception& e) {
    Remove(escritos_);
    r_.erro = std::string("Erro ao gerar arquivo!\r") + e.what();
    return false;
  }
  return true;
}

namespace {

bool ConflitoDeMarca(const std::exception& e) {
  // Another session's open mark of the same row.
  const std::string m = UpperAscii(e.what());
  return m.find("UPDATE CONFLICTS") != std::string::npos || m.find("DEADLOCK") != std::string::npos ||
         m.find("LOCK CONFLICT") != std::string::npos;
}

std::string MarcadaPorOutra(int conta) {
  return "A conta " + std::to_string(conta) + " foi marcada por outra sessão durante a geração; o lote não foi gravado.";
}

// Accounts bound to one marking statement: a short list, as the lot's reads bind (tiss/u_lancamentos_tiss).
constexpr size_t kContasPorMarca = 16;

}  // namespace

void QuadroTiss::MarcaUma(const Conta& c, int numero, const Date& hoje) {
  std::vector<data::TParam> params = {{"LOTE", Variant(numero)}, {"DATA", Variant(hoje)}, {"CD_CONTA", Variant(c.cd_conta)}};
  std::string sql = "UPDATE CONTAS SET LOTE_ENVIO_TISS = :LOTE, LOTE_ENVIO_TISS_DATA = :DATA WHERE CD_CONTA = :CD_CONTA";
  if (c.lote_lido) {
    sql += " AND LOTE_ENVIO_TISS = :LIDO";
    params.push_back({"LIDO", Variant(*c.lote_lido)});
  } else {
    sql += " AND LOTE_ENVIO_TISS IS NULL";
  }
  int64_t linhas = 0;
  try {
    linhas = ctx_.dm->Conexao.ExecuteDirect(sql, params);
  } catch (const std::exception& e) {
    if (ConflitoDeMarca(e)) throw ErroMarcacao(MarcadaPorOutra(c.cd_conta));
    throw;
  }
  if (linhas != 1) throw ErroMarcacao(MarcadaPorOutra(c.cd_conta));
}

void QuadroTiss::MarcaJuntas(const std::vector<Conta*>& contas, int numero, const Date& hoje) {
  // Every statement binds all the slots, the last account again in those left over: one text for all.
  std::string lista;
  std::vector<data::TParam> params = {{"LOTE", Variant(numero)}, {"DATA", Variant(hoje)}};
  for (size_t k = 0; k < kContasPorMarca; ++k) {
    const std::string nome = "C" + std::to_string(k);
    lista += (lista.empty() ? ":" : ", :") + nome;
    params.push_back({nome, Variant(contas[std::min(k, contas.size() - 1)]->cd_conta)});
  }
  std::string sql =
      "UPDATE CONTAS SET LOTE_ENVIO_TISS = :LOTE, LOTE_ENVIO_TISS_DATA = :DATA WHERE CD_CONTA IN (" + lista + ")";
  if (const std::optional<int> lido = contas.front()->lote_lido) {
    sql += " AND LOTE_ENVIO_TISS = :LIDO";
    params.push_back({"LIDO", Variant(*lido)});
  } else {
    sql += " AND LOTE_ENVIO_TISS IS NULL";
  }
  int64_t linhas = 0;
  try {
    linhas = ctx_.dm->Conexao.ExecuteDirect(sql, params);
  } catch (const std::exception& e) {
    if (!ConflitoDeMarca(e)) throw;
    // The statement left nothing: account by account, the one another session holds is named.
    for (const Conta* c : contas) MarcaUma(*c, numero, hoje);
    return;
  }
  if (linhas == static_cast<int64_t>(contas.size())) return;
  // The first account, in list order, that did not take the mark is named.
  for (const Conta* c : contas) {
    const std::vector<data::TParam> uma = {{"LOTE", Variant(numero)}, {"CD_CONTA", Variant(c->cd_conta)}};
    if (ctx_.dm->Conexao.Query("SELECT 1 FROM CONTAS WHERE CD_CONTA = :CD_CONTA AND LOTE_ENVIO_TISS = :LOTE", uma)
            .RowCount() == 0)
      throw ErroMarcacao(MarcadaPorOutra(c->cd_conta));
  }
  throw ErroMarcacao(MarcadaPorOutra(contas.front()->cd_conta));
}

bool QuadroTiss::Marca(const std::vector<Conta*>& lote) {
  try {
    data::TTransactionScope escopo(ctx_.dm->Conexao);
    const Date hoje = ctx_.dm->Relogio().date;
    // One statement for the accounts of one number and one mark as the list read it.
    std::map<std::pair<int, std::optional<int>>, std::vector<Conta*>> grupos;
    for (Conta* c : lote) grupos[{lote_da_conta_.at(c->cd_conta), c->lote_lido}].push_back(c);
    for (const auto& [chave, contas] : grupos)
      for (size_t inicio = 0; inicio < contas.size(); inicio += kContasPorMarca)
        MarcaJuntas(std::vector<Conta*>(contas.begin() + static_cast<long>(inicio),
                                        contas.begin() + static_cast<long>(std::min(contas.size(), inicio + kContasPorMarca))),
                    chave.first, hoje);
    for (Conta* c : lote) {
      gerado_.contas.push_back(c->cd_conta);
      gerado_.lotes_contas.push_back(lote_da_conta_.at(c->cd_conta));
    }
    escopo.Commit();
  } catch (const ErroMarcacao& e) {
    Remove(escritos_);
    r_.erro = e.what();
    return false;
  } catch (...) {
    Remove(escritos_);
    throw;
  }
  // After the commit, the files go to the browser in pass order.
  gerado_.arquivos = envios_;
  for (const auto& a : envios_)
    if (ctx_.envia) ctx_.envia(a);
  r_.lotes.push_back(std::move(gerado_));
  return true;
}

}  // namespace

TResultadoTiss GeraTiss(const TVersaoTiss& versao, TContextoTiss& ctx, const TRotinasGuia& rotinas) {
  TResultadoTiss r;
  // A schema that does not compile stops the run before any number is taken.
  PreparaEsquemaTiss(versao);
  QuadroTiss quadro(versao, ctx, rotinas, r);
  quadro.EscolheContas();
  quadro.RodaPassos();
  quadro.SeparaContas();
  for (std::vector<Conta*> lote = quadro.ProximoLote(); !lote.empty(); lote = quadro.ProximoLote()) {
    if (!quadro.ValidaLote(lote)) continue;
    quadro.TomaNumeros(lote);
    quadro.MontaMensagens();
    if (!quadro.GravaArquivos() || !quadro.Marca(lote)) return r;
    quadro.Saem(lote);
  }
  return r;
}

}  // namespace orv

#include "tiss/u_gerador_tiss.h"

#include <pugixml.hpp>

#include <fstream>
#include <map>
#include <memory>
#include <optional>
#include <stdexcept>

#include "insurer/u_totais_conta.h"
#include "platform/base/text.h"
#include "platform/data/dataset.h"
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

std::string CampoGeradorTiss(const data::TClientDataSet& d, const char* nome) {
  const data::TField* f = d.FindField(nome);
  return f ? f->AsString() : std::string();
}

bool PreenchidoGeradorTiss(const data::TClientDataSet& d, const char* nome) {
  return !Trim(CampoGeradorTiss(d, nome)).empty();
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
    case TCandidatoPasso::ComInternacao: return PreenchidoGeradorTiss(c, "ID_INTERNACAO");
    case TCandidatoPasso::TodasSelecionadas: return true;
    case TCandidatoPasso::SemInternacao: return !PreenchidoGeradorTiss(c, "ID_INTERNACAO");
    case TCandidatoPasso::FichaServicoOuSadt:
      return (PreenchidoGeradorTiss(c, "NFICHA") && faturar_fa_servico) || PreenchidoGeradorTiss(c, "NSADT");
    case TCandidatoPasso::FichaConsulta: return PreenchidoGeradorTiss(c, "NFICHA") && !faturar_fa_servico;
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

TResultadoTiss GeraTiss(const TVersaoTiss& versao, TContextoTiss& ctx, const TRotinasGuia& rotinas) {
  TResultadoTiss r;
  data::TClientDataSet& contas = *ctx.contas;
  auto progresso = [&](const std::string& t) {
    if (ctx.progresso) ctx.progresso(t);
  };
  // A schema that does not compile stops the run before any number is taken.
  PreparaEsquemaTiss(versao);

  TCabecalhoTiss cabecalho;
  std::vector<Conta> escolhidas;
  std::map<int, size_t> indice;
  contas.First();
  while (!contas.Eof()) {
    if (CampoGeradorTiss(contas, "IGNORAR") == "N") {
      if (escolhidas.empty()) {
        cabecalho.cd_convenio_tiss = CampoGeradorTiss(contas, "CD_CONVENIO_TISS");
        cabecalho.cd_hosp_convenio = CampoGeradorTiss(contas, "CD_HOSP_CONVENIO");
        cabecalho.cgc = CampoGeradorTiss(contas, "CGC");
        cabecalho.registro_ans = CampoGeradorTiss(contas, "REGISTRO_ANS");
      }
      Conta c;
      c.cd_conta = contas.FieldByName("CD_CONTA").AsInteger();
      if (!contas.FieldByName("LOTE_ENVIO_TISS").IsNull()) c.lote_lido = contas.FieldByName("LOTE_ENVIO_TISS").AsInteger();
      if (!c.lote_lido) RecalculaTotaisConta(*ctx.dm, contas);  // an unsent account's guides read today's totals
      c.guias.resize(versao.passos.size());
      c.totais.resize(versao.passos.size());
      indice[c.cd_conta] = escolhidas.size();
      escolhidas.push_back(std::move(c));
    }
    contas.Next();
  }

  ctx.honorarios_em_guia = false;
  for (const TPassoTiss& p : versao.passos)
    if (p.tipo == TTipoPasso::Honorarios && rotinas.honorarios) ctx.honorarios_em_guia = true;

  // The passes, each walking the chosen accounts in list order through its guide routine, read one
  // snapshot of the accounts in one transaction.
  {
    data::TTransactionScope leitura(ctx.dm->Conexao);
    for (size_t p = 0; p < versao.passos.size(); ++p) {
      const TPassoTiss& passo = versao.passos[p];
      const TRotinaGuia& rotina = rotinas.Da(passo.tipo);
      progresso(passo.progresso + " \r0%");
      bool teve_candidato = false;
      contas.First();
      while (!contas.Eof()) {
        if (CampoGeradorTiss(contas, "IGNORAR") == "N" && CandidatoTiss(passo, contas, ctx.faturar_fa_servico)) {
          teve_candidato = true;
          if (rotina) {
            progresso(passo.progresso);
            Conta& c = escolhidas[indice[contas.FieldByName("CD_CONTA").AsInteger()]];
            auto m = std::make_unique<TMensagemTiss>(versao, passo, cabecalho, "0");
            TGuiasConta g;
            rotina(versao, ctx, *m, g);
            for (const TProblemaTiss& pr : m->Problemas()) c.problemas.push_back(pr);
            for (TProblemaTiss& pr : g.problemas) {
              if (pr.conta == 0) pr.conta = c.cd_conta;
              c.problemas.push_back(std::move(pr));
            }
            c.totais[p] = g.total;
            if (m->Guias() > 0) c.guias[p] = std::move(m);
          }
        }
        contas.Next();
      }
      if (teve_candidato && !rotina) r.avisos.push_back(std::string("Guias de ") + NomeTipo(passo.tipo) + " ainda não disponíveis");
    }
    leitura.Commit();
  }

  // Only accounts with a guide go into lots; the others stay unsent.
  std::vector<size_t> com_guia;
  for (size_t i = 0; i < escolhidas.size(); ++i) {
    if (escolhidas[i].TemGuia() || !escolhidas[i].problemas.empty()) com_guia.push_back(i);
    else r.sem_guia.push_back(escolhidas[i].cd_conta);
  }
  std::vector<std::vector<int>> contagem;
  for (size_t i : com_guia) {
    std::vector<int> g;
    for (size_t p = 0; p < versao.passos.size(); ++p) g.push_back(escolhidas[i].Guias(p));
    contagem.push_back(g);
  }
  const int maximo = versao.maximo_guias;

  for (const std::vector<int>& corte : CortaLotesTiss(contagem, maximo)) {
    std::vector<Conta*> lote;
    std::vector<TProblemaTiss> problemas;
    for (int k : corte) {
      Conta& c = escolhidas[com_guia[k]];
      lote.push_back(&c);
      problemas.insert(problemas.end(), c.problemas.begin(), c.problemas.end());
    }
    // An account's missing data refuses its lot before any number is taken.
    if (!problemas.empty()) {
      r.recusas.insert(r.recusas.end(), problemas.begin(), problemas.end());
      continue;
    }
    // (1) The numbers, each claimed in a transaction of its own and committed before building.
    int mensagens = 1;
    for (size_t p = 0; p < versao.passos.size(); ++p) {
      int n = 0;
      for (Conta* c : lote) n += c->Guias(p);
      mensagens = std::max(mensagens, (n + maximo - 1) / maximo);
    }
    const int transacao = ctx.dm->GeraID("TISS_TRANSACAO");
    TLoteTiss gerado;
    for (int k = 0; k < mensagens; ++k) gerado.lotes.push_back(ctx.dm->GeraID("TISS_LOTE_GUIAS"));

    // (2)-(3) The messages of each pass, hashed, serialised and validated.
    struct Arquivo {
      std::filesystem::path xml;
      std::string bytes;
    };
    std::vector<Arquivo> arquivos;
    std::vector<TProblemaTiss> recusas;
    for (size_t p = 0; p < versao.passos.size(); ++p) {
      const TPassoTiss& passo = versao.passos[p];
      std::vector<std::pair<Conta*, int>> guias;  // account, guide index in its message
      for (Conta* c : lote)
        for (int i = 0; i < c->Guias(p); ++i) guias.push_back({c, i});
      if (guias.empty()) continue;  // a message only with a guide
      for (size_t inicio = 0, k = 0; inicio < guias.size(); inicio += maximo, ++k) {
        TCabecalhoTiss cab = cabecalho;
        cab.transacao = transacao;
        cab.momento = ctx.dm->Relogio();
        const int numero = gerado.lotes[k];
        TMensagemTiss m(versao, passo, cab, std::to_string(numero));
        Decimal total;
        Conta* anterior = nullptr;
        for (size_t j = inicio; j < std::min(guias.size(), inicio + maximo); ++j) {
          CopiaGuia(*guias[j].first->guias[p], guias[j].second, m);
          if (guias[j].first != anterior) total += guias[j].first->totais[p];
          anterior = guias[j].first;
        }
        m.Fecha(ctx.calcula_hash);
        std::string bytes = m.Serializa();
        for (const TErroValidacaoTiss& e : ValidaMensagemTiss(versao, bytes)) {
          TProblemaTiss pr;
          if (e.guia >= 0 && e.guia < m.Guias()) {
            pr.conta = m.GuiasDaMensagem()[e.guia].conta;
            pr.guia = m.GuiasDaMensagem()[e.guia].guia;
          }
          pr.elemento = e.elemento;
          pr.motivo = e.motivo;
          recusas.push_back(std::move(pr));
        }
        arquivos.push_back({ctx.pasta / NomeArquivoTiss(versao, passo, cabecalho.cd_convenio_tiss,
                                                        cabecalho.cd_hosp_convenio, numero, total),
                            std::move(bytes)});
      }
    }
    if (!recusas.empty()) {
      r.recusas.insert(r.recusas.end(), recusas.begin(), recusas.end());
      continue;
    }
    if (arquivos.empty()) continue;

    // (4) The files, only now that every message is valid; (5) the marking in one transaction.
    std::vector<std::filesystem::path> escritos, enviar;
    try {
      for (const Arquivo& a : arquivos) {
        escritos.push_back(a.xml);
        Grava(a.xml, a.bytes);
        if (ctx.zipar) {
          std::filesystem::path zip = a.xml;
          zip.replace_extension(".zip");
          escritos.push_back(zip);
          CompactaArquivos({a.xml}, zip);
          enviar.push_back(zip);
        } else {
          enviar.push_back(a.xml);
        }
      }
    } catch (const std::exception& e) {
      Remove(escritos);
      r.erro = std::string("Erro ao gerar arquivo!\r") + e.what();
      return r;
    }
    try {
      data::TTransactionScope escopo(ctx.dm->Conexao);
      const Date hoje = ctx.dm->Relogio().date;
      for (Conta* c : lote) {
        if (!c->TemGuia()) continue;
        std::vector<data::TParam> params = {{"LOTE", Variant(gerado.lotes[0])},
                                            {"DATA", Variant(hoje)},
                                            {"CD_CONTA", Variant(c->cd_conta)}};
        std::string sql =
            "UPDATE CONTAS SET LOTE_ENVIO_TISS = :LOTE, LOTE_ENVIO_TISS_DATA = :DATA WHERE CD_CONTA = :CD_CONTA";
        if (c->lote_lido) {
          sql += " AND LOTE_ENVIO_TISS = :LIDO";
          params.push_back({"LIDO", Variant(*c->lote_lido)});
        } else {
          sql += " AND LOTE_ENVIO_TISS IS NULL";
        }
        const std::string outra = "A conta " + std::to_string(c->cd_conta) +
                                  " foi marcada por outra sessão durante a geração; o lote não foi gravado.";
        int64_t linhas = 0;
        try {
          linhas = ctx.dm->Conexao.ExecuteDirect(sql, params);
        } catch (const std::exception& e) {
          // Another session's open mark of the same row.
          const std::string m = UpperAscii(e.what());
          if (m.find("UPDATE CONFLICTS") != std::string::npos || m.find("DEADLOCK") != std::string::npos ||
              m.find("LOCK CONFLICT") != std::string::npos)
            throw ErroMarcacao(outra);
          throw;
        }
        if (linhas != 1) throw ErroMarcacao(outra);
        gerado.contas.push_back(c->cd_conta);
      }
      escopo.Commit();
    } catch (const ErroMarcacao& e) {
      Remove(escritos);
      r.erro = e.what();
      return r;
    } catch (...) {
      Remove(escritos);
      throw;
    }
    // (6) After the commit, the files go to the browser in pass order.
    gerado.arquivos = enviar;
    for (const auto& a : enviar)
      if (ctx.envia) ctx.envia(a);
    r.lotes.push_back(std::move(gerado));
  }
  return r;
}

}  // namespace orv

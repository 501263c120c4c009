/*
 * Holds one session's link to the databases: it sets up the connections, reads through shared
 * scratch datasets, hands out record keys, saves edited datasets and keeps the change log. A save
 * runs IniciaGravacao, then Aplica, which applies the datasets through the provider hooks, then
 * ConfirmaGravacao, which commits the databases involved together. Log entries made during a save
 * wait in `escritor_`, and key blocks in `blocos_`; the handlers set on `Conexao` settle or drop
 * both when the transaction ends. The rest loads settings, the working unit, permissions,
 * preferences and grid layouts, mostly by copying a query into a dataset that stays in memory.
 */
#include "shell/u_dm_principal.h"

#include "platform/db/two_phase.h"

#include "platform/base/text.h"

#include <algorithm>
#include <chrono>
#include <cctype>
#include <cstdio>
#include <fstream>
#include <mutex>
#include <optional>
#include <set>
#include <thread>
#include <unistd.h>

#include "platform/data/errors.h"
#include "platform/data/transaction_scope.h"
#include "platform/base/charset.h"
#include "shell/u_arquivos.h"
#include "model/u_classe_pk.h"
#include "shell/u_funcoes.h"
#include "shell/u_permissoes.h"
#include "model/u_classe_caduni.h"
#include "model/u_classe_Caduni_serv_class.h"
#include "model/u_classe_dadosmunicipios.h"
#include "model/u_classe_permissao.h"
#include "model/u_classe_usuario_preferencia.h"
#include "model/u_classe_usuarios.h"
#include "platform/base/collate.h"
#include "platform/web/controls.h"
#include "platform/web/form.h"
#include "platform/web/grid.h"
#include "shell/u_dm_funcoes_grid.h"

namespace orv {

namespace {

const char* const kLinhaDmPrincipal = "\r\n";
// Bounds the conflicts ReservaBloco sits through, the 50th being thrown to the caller. The pauses
// grow by 1 ms each, so 49 of them add up to 1225 ms at most, beside the time spent waiting on
// locks.
constexpr int kTentativasGeraID = 50;
// Shown when the outcome of the main commit is unknown. The user has to look first, because saving
// again could write the same rows twice.
const char* const kGravacaoIncerta =
    "Não foi possível confirmar a gravação; confira o registro antes de gravar de novo.";

// Text for one value in the change log. A blob that is valid UTF-8 is written out like other text;
// one of 2048 bytes that is not becomes "(binário, 2048 bytes)".
std::string TextoValor(const data::TDeltaField& f, const data::Variant& v) {
  // The bytes of a picture or a file are no text: the entry gives their size.
  if (f.DataType == data::FieldType::Blob && v.kind() == data::Variant::Kind::String && !IsValidUtf8(v.StringRef()))
    return "(binário, " + std::to_string(v.StringRef().size()) + " bytes)";
  return ValorTexto(f.DataType, v);
}

// Assigned, not null and not empty as text.
bool Preenchido(const data::Variant& v) {
  if (v.IsNull()) return false;
  // The text is not trimmed, so a string of blanks still counts as filled.
  if (v.kind() == data::Variant::Kind::String && v.StringRef().empty()) return false;
  return true;
}

// True for the errors that mean another session is in the way, where trying again can succeed.
// ReservaBloco throws other errors on at once, apart from duplicate keys.
bool EhUpdateConflict(const db::Error& e) {
  return e.Has(db::gds::kUpdateConflict) || e.Has(db::gds::kLockConflict) || e.Has(db::gds::kDeadlock) ||
         e.Has(db::gds::kLockTimeout);
}

// In ReservaBloco this means two sessions inserted the counter row of the same table at once: the
// loser reads the winner's row and goes on from it.
bool EhChaveDuplicada(const db::Error& e) { return e.Has(db::gds::kUniqueKey) || e.Has(db::gds::kPrimaryOrUnique); }

// Makes a quoted SQL identifier. A quote inside the name is doubled, so A"B becomes "A""B" and
// cannot end the identifier early.
std::string QuoteIdent(const std::string& name) {
  std::string out = "\"";
  for (char c : name) {
    if (c == '"') out.push_back('"');
    out.push_back(c);
  }
  return out + "\"";
}

}  // namespace

const char* TextoAcao(TAcao acao) {
  // The action's numeric value is the index into this table, so the texts must stay in the order
  // of TAcao's values, and a new action needs its text at the same position.
  static const char* const kTextos[] = {"INCLUIU", "ALTEROU", "EXCLUIU", "EXECUTOU", "ENTROU",
                                        "SAIU",    "SQL",     "ERRO",    "MSG"};
  return kTextos[static_cast<int>(acao)];
}

// The module's name matters: AtribuiEventosDspCds compares it in upper case with "DM" to decide
// whether its providers and datasets get the error and binding hooks.
Tdm::Tdm(TuMM& mm, const Configuracao& config, std::shared_ptr<db::AttachmentPool> pool)
    : TDataModule("dm"), UniMainModule(mm), Config(config) {
  for (data::TSQLConnection* c : {&Conexao, &CnxLog, &CnxFoto, &CnxRep, &cnxLogSave_}) c->Pool = pool;
  // Columns whose values the log masks, as TABLE.COLUMN. A table of * stands for any table, and a
  // column ending in * for a prefix: DADOSMUNICIPIOS.CR_* covers that table's columns that begin
  // with CR_.
  CamposSecretos = {"USUARIOS.SENHA", "DADOSMUNICIPIOS.CR_*", "*.CNS_SENHA", "USUARIO_CERTIFICADO.*"};

  // The location given by the session's own record wins; the configured one serves when the record
  // has none.
  auto location = [](const std::string& from_record, const std::string& from_config) {
    return from_record.empty() ? from_config : from_record;
  };
  Conexao.Params = Config.Principal();
  Conexao.Params.location = location(mm.CAM_BANCO, Config.banco);
  Conexao.LockTimeoutSeconds = Config.espera_bloqueio;
  CnxLog.Params = Config.Log();
  CnxLog.Params.location = location(mm.CAM_LOG, Config.banco_log);
  // Copied after the location of `CnxLog` is settled, so that both log connections point at the
  // same database.
  cnxLogSave_.Params = CnxLog.Params;
  CnxFoto.Params = Config.Fotos();
  CnxFoto.Params.location = location(mm.CAM_FOTOS, Config.banco_fotos);
  CnxFoto.LockTimeoutSeconds = Config.espera_bloqueio;
  CnxFoto.AfterConnect = [this](data::TSQLConnection& c) { RecuperaGravacoesInterrompidas(c, "de fotos"); };
  CnxRep.Params = Config.Relatorios();

  // The versions are cleared before connecting, so a failed attempt does not leave those of an
  // earlier connection on show.
  Conexao.BeforeConnect = [this](data::TSQLConnection&) {
    UniMainModule.FB_Versao_Conexao.clear();
    UniMainModule.FB_Versao_Banco.clear();
  };
  // The first use of the main database also opens the log, because interrupted saves between the
  // two have to be settled before rows are read.
  Conexao.AfterConnect = [this](data::TSQLConnection&) {
    UniMainModule.FB_Versao_Conexao = Trim(VersaoFirebirdConexao());
    UniMainModule.FB_Versao_Banco = Trim(VersaoFirebirdBanco());
    CnxLog.Open();
    // Before anything reads a row a crash left locked.
    RecuperaGravacoesInterrompidas(CnxLog, "de LOG");
    // Runs at the first connection only. Modules registered by then get their hooks here, later
    // ones from RegistraModulo.
    if (!AtribuiuEventos) AtribuiEventosDspCds(modulos_);
  };
  // The change log of a save is written beside it and committed once the save has committed.
  Conexao.AfterCommit = [this](data::TSQLConnection&) {
    blocos_.clear();
    // Read before Confirma, so that an error text can tell how many entries the save had sent.
    size_t n = escritor_.Enviadas();
    try {
      escritor_.Confirma();
    } catch (const std::exception& ex) {
      // The save itself has committed by now, so a log failure goes to the local file and is not
      // thrown. Entries already prepared can still be committed by the recovery; the others are
      // lost.
      if (escritor_.Pendente()) {
        Log_Erro_Local(std::to_string(n) + " entradas de LOG aguardam, preparadas, a confirmação na próxima conexão ao banco de LOG: " +
                       ex.what());
      } else {
        Log_Erro_Local(std::to_string(n) + " entradas de LOG não gravadas: " + ex.what());
      }
      // Forgets that this pair of databases was checked, so the next connection to the log runs
      // the recovery again.
      RevisaGravacoesInterrompidas(CnxLog);
    }
  };
  Conexao.AfterRollback = [this](data::TSQLConnection&) {
    // The counter update in PK ran in the transaction just undone, so its numbers are free for
    // other sessions again. Handing out the rest of a block here would produce duplicate keys.
    blocos_.clear();
    escritor_.Descarta();
  };
  // A save whose commit may or may not have happened leaves its log prepared beside it.
  Conexao.AfterUnclearCommit = [this](data::TSQLConnection&) {
    blocos_.clear();
    escritor_.Abandona();
  };

  // Ties a reader to the name of its provider and to the connection that provider works on.
  struct Leitor {
    data::TClientDataSet* cds;
    const char* provider;
    data::TSQLConnection* cnx;
  };
  for (const Leitor& l : {Leitor{&cdsGet_Data, "dspGet_Data", &Conexao}, Leitor{&cdsGet_Values, "dspGet_Values", &Conexao},
                          Leitor{&cdsGet_Foto, "dspGet_Foto", &CnxFoto}, Leitor{&cdsGet_Log, "dspGet_Log", &CnxLog},
                          Leitor{&cdsAux, "dspAux", &Conexao}, Leitor{&cdsAux2, "dspAux2", &Conexao},
                          Leitor{&cdsAux3, "dspAux3", &Conexao}}) {
    // The provider has to exist before FindProvider can look it up for the dataset.
    AddProvider(l.provider, l.cnx);
    l.cds->ProviderName = l.provider;
    l.cds->Provider = FindProvider(l.provider);
    AddDataSet(*l.cds);
  }
  AddDataSet(cdsRetorno);
  ConfiguraProvider(AddProvider("dspUniServ", &Conexao), TCaduni_serv_class::Classe(), "CADUNI_SERV_CLASS");
  // The code lookups read through the first scratch provider.
  cdsValidacao.ProviderName = "dspAux";
  cdsValidacao.Provider = FindProvider("dspAux");
  for (data::TClientDataSet* cds : {&cdsValidacao, &cdsCliente, &cdsLogo, &cdsLista, &cdsPacFields}) AddDataSet(*cds);
  // The scratch readers take the shape of each text they open.
  for (data::TClientDataSet* cds : {&cdsAux, &cdsAux2, &cdsAux3, &cdsGet_Log}) {
    // Columns or an index left over from the previous statement could name fields that the next
    // one does not return.
    cds->BeforeOpen = [](data::TClientDataSet& d) {
      d.FieldDefs.clear();
      d.IndexDefs.clear();
      d.SetIndexFieldNames("");
    };
  }
  CriaRegistros();
}

Tdm::~Tdm() {
  // The grid helpers were built with a reference to this object, so they go while it is still
  // whole.
  _dm_FuncUniDBGrid.clear();
  // The connections' handlers reach members that go before them.
  for (data::TSQLConnection* c : {&Conexao, &CnxLog, &CnxFoto, &CnxRep}) {
    c->AfterCommit = nullptr;
    c->AfterRollback = nullptr;
    c->AfterUnclearCommit = nullptr;
    c->AfterConnect = nullptr;
    // An exception leaving a destructor would end the process, so a failed close is dropped and
    // the next connection still gets its turn.
    try {
      c->Close();
    } catch (...) {
    }
  }
  // The handlers that settle the writer have been removed above, so entries of a save that never
  // ended are dropped by hand.
  escritor_.Descarta();
}

void Tdm::LiberaConexoes() {
  for (data::TSQLConnection* c : {&Conexao, &CnxLog, &CnxFoto, &CnxRep}) c->Release();
  // The change log's writer works on its attachment until the save it belongs to ends.
  if (escritor_.Enviadas() == 0) cnxLogSave_.Release();
}

// ---- Shared reader and SQL runners ----

void Tdm::OpenSetDataTo(data::TClientDataSet& reader, data::TClientDataSet& Destino) {
  // Providers of the shared readers. A destination bound to one of these keeps its binding;
  // another destination loses it and becomes a plain copy in memory.
  static const char* const kReservados[] = {"DSPGET_DATA", "DSPGET_VALUES", "DSPGET_FOTO", "DSPAUX",
                                            "DSPAUX2",     "DSPLOGO",       "DSPGET_LOG"};
  // The reader is opened before the destination is closed, so a statement that fails leaves the
  // destination with the rows it had. The shared reader is closed at the end, free for the next
  // query.
  auto tentativa = [&](bool limpa_provider) {
    reader.Close();
    reader.Open();
    Destino.Close();
    if (limpa_provider && !Destino.ProviderName.empty()) {
      bool reservado = false;
      for (const char* r : kReservados)
        if (UpperAscii(Destino.ProviderName) == r) reservado = true;
      if (!reservado) {
        Destino.ProviderName.clear();
        Destino.Provider = nullptr;
      }
    }
    Destino.SetData(reader.Data());
    reader.Close();
  };
  try {
    // The first attempt also unbinds the destination. If it fails, the statement runs once more
    // with the binding left alone, and an error from that second run reaches the caller.
    tentativa(true);
  } catch (const std::exception&) {
    tentativa(false);
  }
}

// Runs a query through the shared reader and leaves the result in `Destino`. The parameters are
// cleared on failure as well, since the reader would otherwise carry them into the next statement.
void Tdm::AbreConsulta(data::TClientDataSet& Destino, const std::string& sql, std::vector<data::TParam> params) {
  cdsGet_Data.CommandText = sql;
  cdsGet_Data.Params = std::move(params);
  try {
    OpenSetDataTo(cdsGet_Data, Destino);
  } catch (...) {
    cdsGet_Data.Params.clear();
    throw;
  }
  cdsGet_Data.Params.clear();
}

// Leaves the reader open on the result. The caller reads its rows and then calls FechaLeitor,
// which also drops the parameters.
void Tdm::AbreLeitor(data::TClientDataSet& leitor, const std::string& sql, std::vector<data::TParam> params) {
  leitor.Close();
  leitor.CommandText = sql;
  leitor.Params = std::move(params);
  leitor.Open();
}

void Tdm::FechaLeitor(data::TClientDataSet& leitor) {
  leitor.Close();
  leitor.Params.clear();
}

// Overwrites the statement of the reader it is given, so the caller must be done with that
// reader's rows. An exception skips FechaLeitor; a caller that catches it closes the reader
// itself, as GravaDomicilio does.
bool Tdm::ExisteLinha(data::TClientDataSet& leitor, const std::string& sql, std::vector<data::TParam> params) {
  AbreLeitor(leitor, sql, std::move(params));
  const bool existe = !leitor.IsEmpty();
  FechaLeitor(leitor);
  return existe;
}

// Runs in whatever transaction `Conexao` has open. The error text is dropped, so a caller that has
// to show it uses ExecutaSQLComExcecao.
bool Tdm::ExecutaSQL(const std::string& sql, const std::vector<data::TParam>& params) {
  try {
    Conexao.ExecuteDirect(sql, params);
    return true;
  } catch (const std::exception&) {
    return false;
  }
}

void Tdm::ExecutaSQLComExcecao(const std::string& sql) { Conexao.ExecuteDirect(sql); }

// Stops at the first statement that fails and undoes nothing. If the second of three fails, the
// third is not run, and the first stays until the caller's transaction decides.
bool Tdm::ExecutaSQLLista(const std::vector<std::string>& sqls) {
  for (const auto& s : sqls)
    if (!ExecutaSQL(s)) return false;
  return true;
}

// Both runners leave a transaction the caller opened to the caller.
bool Tdm::ExecDiretoFD(const std::string& Comando) {
  try {
    data::TTransactionScope transacao(Conexao);
    Conexao.ExecuteDirect(Comando);
    transacao.Commit();
    return true;
  } catch (const std::exception&) {
    return false;
  }
}

// Unlike ExecDiretoFD it has no result: a statement that fails on the reports database ends here
// without a sign to the caller.
void Tdm::ExecDiretoREP(const std::string& Comando, const std::vector<data::TParam>& Params) {
  try {
    data::TTransactionScope transacao(CnxRep);
    CnxRep.ExecuteDirect(Comando, Params);
    transacao.Commit();
  } catch (const std::exception&) {
  }
}

// ---- Key generator ----

void Tdm::ReservaIDs(const std::string& Tabela, int64_t quantidade) {
  // Announces how many keys a save is about to need, so that GeraID can take them with one update
  // of the counter. Outside a transaction there are no blocks, and the call does nothing.
  if (quantidade > 0 && Conexao.InTransaction()) blocos_[UpperAscii(Tabela)].anunciados += quantidade;
}

// Gives the next key of a table, whose name counts in upper case. Inside a transaction the numbers
// come from a block held in memory; what is left of it when the transaction commits is not used,
// so gaps in the keys are normal.
int Tdm::GeraID(const std::string& Tabela) {
  const std::string T = UpperAscii(Tabela);
  try {
    // Blocks live in a transaction (forgotten when it ends); outside one every call takes one number.
    if (!Conexao.InTransaction()) return static_cast<int>(ReservaBloco(T, 1));
    BlocoID& bloco = blocos_[T];
    // The block is used up, or none was taken yet.
    if (bloco.proximo > bloco.ultimo) {
      // The largest of the announced rows, the configured block size and 1. With 30 rows
      // announced, a block size of 10 and the counter at 100, the block runs from 101 to 130 and
      // the counter moves to 130.
      int64_t quantidade = std::max<int64_t>({bloco.anunciados, Config.bloco_id, 1});
      bloco.proximo = ReservaBloco(T, quantidade);
      bloco.ultimo = bloco.proximo + quantidade - 1;
    }
    // Each key handed out serves one announced row. With 30 announced and 5 numbers left of an
    // earlier block, the next block has to cover 25 rows, not 30.
    if (bloco.anunciados > 0) --bloco.anunciados;
    return static_cast<int>(bloco.proximo++);
  } catch (const data::EAbort&) {
    // An abort is a deliberate, silent stop, so it passes through and does not become a server
    // error.
    throw;
  } catch (const std::exception& e) {
    // ReservaBloco can fail while this shared dataset is open.
    cdsAux.Close();
    throw std::runtime_error(std::string("[Server error: 6191] Erro ao gerar identificador de registro!\r-> ") +
                             e.what());
  }
}

// Reserves `quantidade` consecutive numbers and returns the first. The table PK keeps the last
// number reserved for each table: with 100 stored and 30 wanted, it stores 130 and returns 101.
int64_t Tdm::ReservaBloco(const std::string& T, int64_t quantidade) {
  // A compare that finds the counter moved is no failed attempt: another session took its numbers. A row
  // held elsewhere is waited for `espera_bloqueio` seconds in all, tries included: the browser waits for
  // an answer.
  const auto limite = std::chrono::steady_clock::now() + std::chrono::seconds(std::max(Config.espera_bloqueio, 0));
  // The loop header does not count. Only a conflict or a duplicate key caught below raises
  // `tentativa`.
  for (int tentativa = 0;;) {
    try {
      data::TDataPacket linha = Conexao.Query(TPk::Classe().Get_SQL(kSGBD, 3), {{"TABELA", data::Variant(T)}});
      cdsAux.Close();
      cdsAux.SetData(linha);
      if (!cdsAux.Eof()) {
        // Compare-and-set: the counter moves from the value read to the block's last number, or,
        // when another session moved it meanwhile, nothing changes and the row is read again.
        const bool nulo = cdsAux.Fields(0).IsNull();
        // A row whose counter is null counts from 0, so its first number is 1.
        const int64_t n = nulo ? 0 : cdsAux.Fields(0).AsLargeInt();
        cdsAux.Close();
        // In SQL a comparison with NULL is not true, so an empty counter needs its own IS NULL
        // condition. The number of rows changed tells whether this session won the counter.
        int64_t changed =
            nulo ? Conexao.ExecuteDirect("UPDATE PK SET ID = :NOVO WHERE TABELA = :TABELA AND ID IS NULL",
                                         {{"NOVO", data::Variant(quantidade)}, {"TABELA", data::Variant(T)}})
                 : Conexao.ExecuteDirect("UPDATE PK SET ID = :NOVO WHERE TABELA = :TABELA   AND ID = :ATUAL",
                                         {{"NOVO", data::Variant(n + quantidade)},
                                          {"TABELA", data::Variant(T)},
                                          {"ATUAL", data::Variant(n)}});
        if (changed > 0) return n + 1;
        continue;
      }
      // No row: the table's highest key plus one when its key is a single column, otherwise 1.
      int64_t inicio = 1;
      data::TDataPacket total = Conexao.Query(TRdbdatabase::Get_SQL(kSGBD, 11), {{"TABELA", data::Variant(T)}});
      cdsAux.Close();
      cdsAux.SetData(total);
      if (!cdsAux.Eof() && !cdsAux.Fields(0).IsNull() && cdsAux.Fields(0).AsLargeInt() == 1) {
        data::TDataPacket campo = Conexao.Query(TRdbdatabase::Get_SQL(kSGBD, 12), {{"TABELA", data::Variant(T)}});
        cdsAux.Close();
        cdsAux.SetData(campo);
        // Firebird pads the names in its system tables with blanks, which are cut before the name
        // is quoted.
        std::string K = Trim(cdsAux.FieldByName("CAMPO").AsString());
        cdsAux.Close();
        // T and K are names read from the system tables, written as quoted identifiers.
        data::TDataPacket maximo = Conexao.Query("SELECT MAX(" + QuoteIdent(K) + ") FROM " + QuoteIdent(T));
        cdsAux.SetData(maximo);
        if (!cdsAux.Eof() && !cdsAux.Fields(0).IsNull()) inicio = cdsAux.Fields(0).AsLargeInt() + 1;
      }
      cdsAux.Close();
      // Stores the last number of the new block. If the table's highest key is 57 and 10 numbers
      // are wanted, the row starts at 67 and the caller gets 58.
      Conexao.ExecuteDirect("INSERT INTO PK (TABELA, ID) VALUES (:TABELA, :ID)",
                            {{"TABELA", data::Variant(T)}, {"ID", data::Variant(inicio + quantidade - 1)}});
      return inicio;
    } catch (const db::Error& e) {
      // A concurrent session holds or inserted the row: read it again and retry.
      if ((EhUpdateConflict(e) || EhChaveDuplicada(e)) && ++tentativa < kTentativasGeraID &&
          std::chrono::steady_clock::now() < limite) {
        std::this_thread::sleep_for(std::chrono::milliseconds(tentativa));
        continue;
      }
      throw;
    }
  }
}

// ---- Transactional save ----

int Tdm::Aplica(data::TSQLConnection& cnx, const std::vector<data::TClientDataSet*>& datasets, int max_erros,
                data::TTransactionScope::TMode modo) {
  // The rows and pending changes of each dataset the save touches, taken just before its apply and put
  // back whole when the save fails; a dataset left unapplied, or one with nothing pending, needs none.
  std::vector<data::TDataPacket> guardados(datasets.size());
  // The save ends the transactions it runs in, one the caller had open included. A dataset whose
  // provider writes to another database saves in a transaction there, committed with this one as one.
  std::vector<std::unique_ptr<data::TTransactionScope>> transacoes;
  // The main connection of the save comes first, and the others follow once each. ConfirmaGravacao
  // relies on this order when it looks at the first scope.
  std::vector<data::TSQLConnection*> conexoes{&cnx};
  for (data::TClientDataSet* d : datasets) {
    // A dataset that is closed or unchanged opens no transaction in its database.
    if (!d->Active() || d->ChangeCount() == 0) continue;
    // A dataset of a module bound only when it applies takes its provider now, to know its database.
    for (TDataModule* m : modulos_) {
      // The dataset is bound, whether before the loop or by the module just tried, so the other
      // modules need not be asked.
      if (d->Provider) break;
      if (m->FindDataSet(d->Name) != d) continue;
      try {
        // A failed bind is not raised here. It is left to the apply, where it counts as a failure
        // of the save.
        m->BindProvider(*d);
      } catch (const data::EDatabaseError&) {
      }
    }
    auto* provider = dynamic_cast<data::TSQLProvider*>(d->Provider);
    if (!provider || !provider->Connection) continue;
    if (std::find(conexoes.begin(), conexoes.end(), provider->Connection) == conexoes.end())
      conexoes.push_back(provider->Connection);
  }
  // Plain pointers into `transacoes`, in the same order. They are good until this method returns.
  std::vector<data::TTransactionScope*> escopos;
  // The transactions are all open before the first row is written, so the databases stand or fall
  // together.
  for (data::TSQLConnection* c : conexoes) {
    transacoes.push_back(std::make_unique<data::TTransactionScope>(*c, modo));
    escopos.push_back(transacoes.back().get());
  }
  int total = 0;
  try {
    // Datasets are written in the order the caller lists them, so one whose rows take a key made
    // by another has to come after it.
    for (size_t i = 0; i < datasets.size(); ++i) {
      data::TClientDataSet* d = datasets[i];
      if (!d->Active()) continue;
      // A record still being edited or inserted is kept too, even when no change has been counted
      // yet.
      if (d->ChangeCount() > 0 || d->State() != data::dsBrowse) guardados[i] = d->Data();
      total += d->ApplyUpdates(max_erros);
      // With a limit of 0 the save stops at the first dataset that reports failures. With -1 the
      // rest are still applied, so that their errors show as well, but one failure is enough to
      // undo the whole save.
      if (max_erros == 0 && total > 0) break;
    }
  } catch (const std::exception& e) {
    // A failure outside the rows (a lost connection) fails the save as a whole.
    if (Mensagens) TrataErroAtualizacao(e.what(), Mensagens);
    // Counted as a failure, so the commit below is skipped and the datasets get their contents
    // back.
    ++total;
  }
  if (total == 0) {
    bool gravou = false;
    try {
      gravou = ConfirmaGravacao(escopos);
      // No confirmation from the main database counts as a failure: the pending changes go back to
      // the screens.
      if (!gravou) total = 1;
    } catch (const std::exception& e) {
      // A commit the database refuses leaves nothing saved: the screens get their changes back.
      if (Mensagens) TrataErroAtualizacao(e.what(), Mensagens);
      total = 1;
    }
    if (gravou) {
      // Each registered module learns how the save ended, here and in the failure path below, so
      // what IniciaGravacao began in a module is closed either way.
      for (TDataModule* m : modulos_) m->TerminaGravacao(true);
      return 0;
    }
  }
  for (size_t i = 0; i < datasets.size(); ++i) {
    // An empty copy means that the dataset had nothing to save or was not reached, so it is left
    // as it is.
    if (guardados[i].Empty()) continue;
    datasets[i]->SetData(guardados[i]);
  }
  for (data::TTransactionScope* t : escopos) t->Rollback();
  for (TDataModule* m : modulos_) m->TerminaGravacao(false);
  // Zero stands for a confirmed save. Other values count the failures reported by the datasets,
  // plus one for an exception, or are 1 when the commit was refused or left unclear.
  return total;
}

// Commits the scopes as one. It returns true when the save is committed, even if one database
// still has to take its part; false when the outcome is unknown; and throws when the commit is
// refused.
bool Tdm::ConfirmaGravacao(const std::vector<data::TTransactionScope*>& escopos) {
  // The save's change log reaches its disk beside the save's own commit, in the same commit group.
  std::string grupo, principal;
  std::function<void()> preparados;
  // The log joins the commit group only if the main database leads the save, its scope owns the
  // transaction, and the writer has work. In a transaction owned by the caller, the log waits for
  // that transaction's end.
  if (!escopos.empty() && &escopos.front()->Connection() == &Conexao && escopos.front()->Owns() &&
      escritor_.Ativo()) {
    grupo = db::Transaction::NewGroup();
    principal = Conexao.Attachment().DatabaseName();
    // Takes `grupo` and `principal` by reference, which works because CommitTogether calls it
    // before this method returns.
    preparados = [&] { escritor_.Prepara(grupo, principal); };
  }
  try {
    const std::vector<data::TSQLConnection::TLeftPrepared> pendentes =
        data::TTransactionScope::CommitTogether(escopos, grupo, preparados);
    // Saved: a database that did not take its part now gets it from the recovery.
    for (const data::TSQLConnection::TLeftPrepared& p : pendentes) {
      // The save stands, so this is noted in the local file and the user sees no error.
      Log_Erro_Local("Gravação confirmada no banco principal e pendente em " + p.connection->Params.location + ": " +
                     p.message);
      RevisaGravacoesInterrompidas(*p.connection);
    }
    return true;
  } catch (const db::UnclearCommit& e) {
    // Whether the main database committed is not known: every part stays prepared for the recovery,
    // and the screens keep the changes until the user has looked.
    Log_Erro_Local(std::string("Gravação sem confirmação do banco principal: ") + e.what());
    // The main database is left out because a recovery pair is formed by the main database and one
    // other.
    for (data::TTransactionScope* s : escopos)
      if (&s->Connection() != &Conexao) RevisaGravacoesInterrompidas(s->Connection());
    RevisaGravacoesInterrompidas(CnxLog);
    if (Mensagens) Mensagens(kGravacaoIncerta, TipoMensagem::Erro);
    return false;
  }
}

// Has to run before Aplica in each save: it lets the modules start afresh and forgets the parent
// keys of the previous save.
void Tdm::IniciaGravacao(const std::vector<data::TClientDataSet*>& datasets) {
  for (TDataModule* m : modulos_) m->IniciaGravacao();
  // A patient's, document's or prescription model's key lasts for the save that made it.
  for (const char* pai : {"dspPaciente", "dspAnexo", "dspMPre"})
    if (data::TSQLProvider* p = FindProvider(pai)) p->Tag = 0;
  for (data::TClientDataSet* d : datasets) {
    // Only names of the form MODULE.PROVIDER are bound here. A plain name needs its owning module,
    // which Aplica or the BeforeApplyUpdates hook supplies.
    if (d->Provider || d->ProviderName.find('.') == std::string::npos) continue;
    // A name that matches no provider leaves the dataset unbound: its apply fails inside the save.
    try {
      VinculaProvider(*d, nullptr);
    } catch (const data::EDatabaseError&) {
    }
  }
}

// Saves the datasets as one unit in the main database, giving up at the first one with a failure,
// and returns 0 when the save is confirmed.
int Tdm::GravaDados(const std::vector<data::TClientDataSet*>& datasets) {
  IniciaGravacao(datasets);
  return Aplica(Conexao, datasets, 0);
}

// Differs from GravaDados in the Join mode: the scopes take part in a transaction that is already
// open, so a caller can combine the save with statements of its own.
int Tdm::GravaDadosNaTransacao(const std::vector<data::TClientDataSet*>& datasets) {
  IniciaGravacao(datasets);
  return Aplica(Conexao, datasets, 0, data::TTransactionScope::TMode::Join);
}

// Applies with no limit on errors and reports the count in `falhas`. The packet returned is the
// first dataset as the save left it: with its new keys after a success, or with its changes still
// pending after a failure.
data::TDataPacket Tdm::GravaDadosRetorno(const std::vector<data::TClientDataSet*>& datasets, bool Retornar,
                                         int& falhas) {
  IniciaGravacao(datasets);
  falhas = Aplica(Conexao, datasets, -1);
  if (Retornar && !datasets.empty() && datasets.front()->Active()) return datasets.front()->Data();
  return {};
}

// Here the photo database leads the save. ConfirmaGravacao therefore does not put the change log
// in the commit group.
int Tdm::GravaDadosFoto(const std::vector<data::TClientDataSet*>& datasets) {
  IniciaGravacao(datasets);
  return Aplica(CnxFoto, datasets, -1);
}

// ---- Provider hooks ----

void Tdm::RegistraModulo(TDataModule& modulo) {
  // The list holds plain pointers, so a module must call RemoveModulo before it is destroyed;
  // saves walk this list. A module that arrives after the hooks were set gets its own at once.
  modulos_.push_back(&modulo);
  if (AtribuiuEventos) AtribuiEventosDspCds({&modulo});
}

void Tdm::RemoveModulo(TDataModule& modulo) { std::erase(modulos_, &modulo); }

// Finds the provider named by a dataset. A name with a dot picks the registered module before the
// dot, in any letter case; a name without one is looked up in `dono`, and with no `dono` the call
// throws.
void Tdm::VinculaProvider(data::TClientDataSet& dataset, const TDataModule* dono) {
  const size_t ponto = dataset.ProviderName.find('.');
  if (ponto != std::string::npos) {
    const std::string modulo = UpperAscii(dataset.ProviderName.substr(0, ponto));
    for (TDataModule* m : modulos_) {
      if (UpperAscii(m->Name) != modulo) continue;
      m->BindProvider(dataset);
      return;
    }
    throw data::EDatabaseError(dataset.Name + ": o módulo de dados do provedor " + dataset.ProviderName +
                               " não existe nesta sessão");
  }
  if (!dono) throw data::EDatabaseError(dataset.Name + ": Missing data provider or data packet");
  dono->BindProvider(dataset);
}

void Tdm::AtribuiEventosDspCds(const std::vector<TDataModule*>& modulos) {
  for (TDataModule* m : modulos) {
    std::string nome = UpperAscii(m->Name);
    // Only these two modules get the hooks; other registered modules are passed over.
    if (nome != "DM" && nome != "DMOVLU") continue;
    AtribuiEventosProvider(*m);
    AtribuiEventosCDS(*m, true);
  }
  AtribuiuEventos = true;
}

void Tdm::AtribuiEventosProvider(TDataModule& modulo) {
  for (const auto& p : modulo.Providers()) {
    // An abort raised by a hook stays silent, because the code that raised it chose to stop. Other
    // errors are shown through `Mensagens` when the session has set it.
    p->OnUpdateError = [this](data::TSQLProvider&, data::TDeltaRecord&, const std::exception& e, data::UpdateKind,
                              data::TResolverResponse&) {
      if (dynamic_cast<const data::EAbort*>(&e)) return;
      if (Mensagens) TrataErroAtualizacao(e.what(), Mensagens);
    };
  }
}

// Sets the post error message. For a data module it covers all datasets and adds the late binding;
// otherwise it covers just those that name a provider.
void Tdm::AtribuiEventosCDS(TDataModule& modulo, bool modulo_de_dados) {
  for (data::TClientDataSet* cds : modulo.DataSets()) {
    if (cds->ProviderName.empty() && !modulo_de_dados) continue;
    cds->OnPostError = [this](data::TClientDataSet&, const data::EDatabaseError& e, data::TDataAction&) {
      if (Mensagens) TrataErroGravacao(e.what(), Mensagens);
    };
    if (!modulo_de_dados) continue;
    // The provider is looked for when changes are applied, so a dataset can be declared before the
    // module it depends on is registered. The hook keeps a reference to `modulo`, which must
    // outlive it.
    cds->BeforeApplyUpdates = [this, &modulo](data::TClientDataSet& d) {
      if (d.ProviderName.empty() || !d.Provider) VinculaProvider(d, &modulo);
    };
  }
}

// Sets up what a provider does around each row it writes: the table's name, the key, the checks
// and follow-up work chosen by `apos`, and the log entry. The handlers keep copies of the
// arguments, except `classe`, which must stay alive as long as the provider.
void Tdm::ConfiguraProvider(data::TSQLProvider& provider, const TClasse_Base* classe, const std::string& tabela,
                            const RegraChave& regra, bool registra_log, TrabalhoApos apos) {
  provider.OnGetTableName = [tabela](data::TSQLProvider&, data::TDeltaRecord&, std::string& table) { table = tabela; };
  using Tipo = RegraChave::Tipo;
  if (regra.tipo == Tipo::GeraID || regra.tipo == Tipo::GeraIDSeZero || regra.tipo == Tipo::GeraIDSeZeroOuMenos) {
    // Every new row that will take a number: one reservation serves them all.
    provider.BeforeApplyRows = [this, tabela, regra](data::TSQLProvider&, data::TClientDataSet& cds,
                                                     const std::vector<data::TDeltaRow>& rows) {
      // Finds the key's column by name, in any letter case. If the dataset lacks it, nothing is
      // reserved in advance.
      size_t col = 0;
      while (col < cds.FieldDefs.size() && !SameText(cds.FieldDefs[col].Name, regra.campo)) ++col;
      if (col == cds.FieldDefs.size()) return;
      // For four new rows with the keys 0, -3, 15 and null, GeraID counts 4, GeraIDSeZero counts 1
      // and GeraIDSeZeroOuMenos counts 2.
      int64_t novas = 0;
      for (const data::TDeltaRow& r : rows) {
        if (r.Kind != data::UpdateKind::Insert) continue;
        if (regra.tipo == Tipo::GeraID) {
          ++novas;
          continue;
        }
        if (col >= r.NewValues.size() || r.NewValues[col].IsNull()) continue;
        const int64_t n = r.NewValues[col].AsInt64();
        if (n == 0 || (regra.tipo == Tipo::GeraIDSeZeroOuMenos && n < 0)) ++novas;
      }
      ReservaIDs(tabela, novas);
    };
  }
  provider.BeforeUpdateRecord = [this, classe, tabela, regra, apos](data::TSQLProvider& p, data::TDeltaRecord& delta,
                                                                   data::UpdateKind kind, bool&) {
    // Without a class the update flags of the columns stay as they are.
    if (classe) classe->SetProviderFlags(delta);
    if (apos == TrabalhoApos::CampoCustomizado) ValidaCampoCustomizado(delta, kind);
    // The key comes last, so a row that the check above stops with an exception takes no number.
    AplicaRegraChave(regra, tabela, p, delta, kind);
  };
  // With no log and no follow-up work the provider gets no handler for written rows.
  if (registra_log || apos != TrabalhoApos::Nenhum) {
    provider.AfterUpdateRecord = [this, tabela, registra_log, apos](data::TSQLProvider& p, data::TDeltaRecord& delta,
                                                                    data::UpdateKind kind) {
      // A failed clean-up is reported by ExecutaSQL's result only; the row stands.
      if (apos == TrabalhoApos::LimpaPermissoes) ExecutaSQL(TPermissao::Classe().Get_SQL(kSGBD, 9));
      if (apos == TrabalhoApos::CampoCustomizado) AjustaCampoCustomizado(delta, kind);
      // The patient's work writes its own record entry, for modifications only.
      if (apos == TrabalhoApos::Paciente) DepoisDoPaciente(delta, kind);
      else if (registra_log) Log(UniMainModule.US_LOGIN, tabela, kind, delta, p.Connection);
    };
  }
}

// Short form for a plain table. Naming `campo_chave` asks for a generated key where that column is
// 0; an empty name keeps the default rule.
void Tdm::ConfiguraProvider(data::TSQLProvider& provider, const TClasse_Base& classe, const std::string& tabela,
                            const std::string& campo_chave, bool registra_log) {
  RegraChave regra;
  if (!campo_chave.empty()) regra = {RegraChave::Tipo::GeraIDSeZero, campo_chave};
  ConfiguraProvider(provider, &classe, tabela, regra, registra_log);
}

// ---- Change log ----

const std::vector<std::string>& Tdm::ChavePrimaria(const std::string& tabela, data::TSQLConnection* cnx) {
  if (!cnx) cnx = &Conexao;
  // The photo database's tables are looked up there; the cache keeps each database's apart.
  const std::string chave = cnx == &Conexao ? tabela : cnx->Name + ":" + tabela;
  // The system tables are read once for each table; later calls in the session use the cached
  // answer.
  auto it = chaves_.find(chave);
  if (it != chaves_.end()) return it->second;
  static const char* const kConsulta =
      "SELECT C.RDB$RELATION_NAME AS TABELA, I.RDB$FIELD_NAME AS CAMPO, I.RDB$FIELD_POSITION AS POSICAO, "
      "F.RDB$FIELD_TYPE AS TIPO, T.RDB$TYPE_NAME AS TIPO_NOME, F.RDB$FIELD_LENGTH AS TAMANHO FROM "
      "RDB$INDEX_SEGMENTS I INNER JOIN RDB$RELATION_CONSTRAINTS C ON C.RDB$INDEX_NAME = I.RDB$INDEX_NAME AND "
      "C.RDB$RELATION_NAME = :TABELA AND C.RDB$CONSTRAINT_TYPE = 'PRIMARY KEY' LEFT JOIN RDB$RELATION_FIELDS R ON "
      "R.RDB$RELATION_NAME = C.RDB$RELATION_NAME AND R.RDB$FIELD_NAME = I.RDB$FIELD_NAME LEFT JOIN RDB$FIELDS F ON "
      "F.RDB$FIELD_NAME= R.RDB$FIELD_SOURCE LEFT JOIN RDB$TYPES T ON T.RDB$TYPE = F.RDB$FIELD_TYPE AND "
      "T.RDB$FIELD_NAME = 'RDB$FIELD_TYPE'";
  data::TClientDataSet pk("qrPK");
  // The name is compared exactly, and Firebird stores unquoted names in upper case. MontaLog
  // converts the name before it calls.
  pk.SetData(cnx->Query(kConsulta, {{"TABELA", data::Variant(tabela)}}));
  // The order of the key is the index's own.
  pk.SetIndexFieldNames("POSICAO");
  std::vector<std::string> campos;
  for (pk.First(); !pk.Eof(); pk.Next()) campos.push_back(Trim(pk.FieldByName("CAMPO").AsString()));
  // A table without a primary key gives an empty list, which is cached like any other; MontaLog
  // then writes a notice in place of the key.
  return chaves_.emplace(chave, std::move(campos)).first->second;
}

// Gives the column patterns that apply to one table: for USUARIOS they are SENHA and CNS_SENHA.
// The results are views into `CamposSecretos`, so that list must not change while they are in use.
std::vector<std::string_view> Tdm::SecretosDe(const std::string& tabela) const {
  std::vector<std::string_view> campos;
  for (const std::string& padrao : CamposSecretos) {
    std::string_view p = padrao;
    size_t dot = p.find('.');
    // An entry without a dot names no column and is passed over.
    if (dot == std::string_view::npos) continue;
    std::string_view pt = p.substr(0, dot);
    if (pt == "*" || SameText(pt, tabela)) campos.push_back(p.substr(dot + 1));
  }
  return campos;
}

namespace {

// `campo` matches one of the column patterns ("NOME", or "PREFIXO*").
bool Secreto(const std::vector<std::string_view>& padroes, std::string_view campo) {
  for (std::string_view pc : padroes) {
    if (!pc.empty() && pc.back() == '*') {
      // A lone * leaves an empty prefix, which fits any column; this is how USUARIO_CERTIFICADO.*
      // covers the whole table.
      std::string_view prefixo = pc.substr(0, pc.size() - 1);
      if (campo.size() >= prefixo.size() && SameText(campo.substr(0, prefixo.size()), prefixo)) return true;
    } else if (SameText(pc, campo)) {
      return true;
    }
  }
  return false;
}

}  // namespace

// Builds an entry without storing it: first a line with the key, then a heading for the kind of
// change, then one line for each column worth showing. Log passes the result to Registra.
EntradaLog Tdm::MontaLog(const std::string& Usuario, const std::string& TabelaIn, data::UpdateKind kind,
                         data::TDeltaRecord& delta, data::TSQLConnection* cnx) {
  EntradaLog e;
  const std::string Tabela = UpperAscii(Trim(TabelaIn));
  e.usuario = Utf8Left(Usuario, 30);
  e.tabela = Tabela;
  // Every line ends with CR LF; the text is written in place, line after line.
  std::string& log = e.log;
  log.reserve(64 + 32 * delta.FieldCount());
  auto fim = [&log] { log += kLinhaDmPrincipal; };

  const std::vector<std::string>& chaves = ChavePrimaria(Tabela, cnx);
  if (chaves.empty()) {
    log += "Tabela não existe... Erro no processo de LOG";
  } else {
    auto valor_chave = [&](const std::string& campo, bool novo) {
      data::TDeltaField* f = delta.FindField(campo);
      // A key column that is not among the row's fields is written as "Em branco".
      log += f ? TextoValor(*f, novo ? f->NewValue : f->OldValue) : std::string("Em branco");
    };
    if (kind != data::UpdateKind::Insert) {
      log += "Old PK:";
      for (const auto& k : chaves) {
        log += " " + k + "=";
        valor_chave(k, false);
      }
    }
    // The new key is written when its first column has a new value. Changing ID from 5 to 9 gives
    // "Old PK: ID=5 -> New PK: ID=9"; an insert has just the second part.
    data::TDeltaField* primeira = delta.FindField(chaves.front());
    if (kind != data::UpdateKind::Delete && primeira && !primeira->NewValue.IsNull()) {
      log += " -> New PK:";
      for (const auto& k : chaves) {
        log += " " + k + "=";
        valor_chave(k, true);
      }
    }
  }
  fim();

  const std::vector<std::string_view> secretos = SecretosDe(Tabela);
  auto mostra = [&](const data::TDeltaField& f, const data::Variant& v) {
    // Empty values are not masked, so the log still shows whether a secret column was filled,
    // changed or cleared.
    if (Preenchido(v) && !secretos.empty() && Secreto(secretos, f.FieldName)) log += "***";
    else log += TextoValor(f, v);
  };
  auto cabecalho = [&](const char* texto) {
    fim();
    log += texto;
    fim();
    fim();
  };
  switch (kind) {
    case data::UpdateKind::Insert:
      e.acao = "INCLUIU";
      cabecalho("---[ Registro Incluído (Web)]---");
      for (size_t i = 0; i < delta.FieldCount(); ++i) {
        const auto& f = delta.Fields(i);
        // Columns the new row leaves empty are left out to keep the entry short.
        if (!Preenchido(f.NewValue)) continue;
        log += f.FieldName;
        log += '=';
        mostra(f, f.NewValue);
        fim();
      }
      break;
    case data::UpdateKind::Modify:
      e.acao = "ALTEROU";
      cabecalho("---[ Campo(s) Alterado(s) (Web)]---");
      for (size_t i = 0; i < delta.FieldCount(); ++i) {
        const auto& f = delta.Fields(i);
        // Unassigned means the change did not touch the column. A column set to null was touched,
        // and is written with "Apagou" as its new value.
        if (f.NewValue.IsUnassigned()) continue;
        log += f.FieldName;
        log += " -> Old=";
        mostra(f, f.OldValue);
        log += " -> New=";
        if (Preenchido(f.NewValue)) mostra(f, f.NewValue);
        else log += "Apagou";
        fim();
      }
      break;
    case data::UpdateKind::Delete:
      e.acao = "EXCLUIU";
      cabecalho("---[ Registro Excluído (Web)]---");
      for (size_t i = 0; i < delta.FieldCount(); ++i) {
        const auto& f = delta.Fields(i);
        if (!Preenchido(f.OldValue)) continue;
        log += f.FieldName;
        log += '=';
        mostra(f, f.OldValue);
        fim();
      }
      break;
  }
  return e;
}

void Tdm::Log(const std::string& Usuario, const std::string& Tabela, data::UpdateKind kind,
              data::TDeltaRecord& delta, data::TSQLConnection* cnx) {
  Registra(MontaLog(Usuario, Tabela, kind, delta, cnx));
}

// During a main transaction the entry goes to the writer and shares the fate of the save. Without
// one there is nothing to wait for, so it is stored at once.
void Tdm::Registra(EntradaLog entrada) {
  if (Conexao.InTransaction())
    escritor_.Envia(std::move(entrada));
  else
    GravaLog(entrada);
}

// Stores one entry in a transaction on the log database. Errors reach the caller, and Log_Logout
// is the one that swallows them.
void Tdm::GravaLog(const EntradaLog& e) {
  data::TTransactionScope transacao(CnxLog);
  InsereLog(CnxLog, {e});
  transacao.Commit();
}

void Tdm::Log_SQL(const std::string& Usuario, const std::string& LogTexto, TAcao Acao) {
  // The login is cut to the column's width: a longer one would lose the whole entry.
  Registra({Utf8Left(Usuario, 30), TextoAcao(Acao), "", LogTexto + " (Web)"});
}

void Tdm::Log_Login_Modulo(const std::string&, const std::string& Usuario, const std::string& Unidade_Nome,
                           const std::string& Unidade_Codigo, const std::string& Modulo) {
  Log_SQL(Usuario, "ENTROU NO MÓDULO " + Modulo + " (Web) -> " + Unidade_Codigo + "-" + Unidade_Nome, TAcao::acMsg);
}

void Tdm::Log_Logout_Modulo(const std::string&, const std::string& Usuario, const std::string& Unidade_Nome,
                            const std::string& Unidade_Codigo, const std::string& Modulo) {
  Log_SQL(Usuario, "SAIU DO MÓDULO " + Modulo + " (Web) -> " + Unidade_Codigo + "-" + Unidade_Nome, TAcao::acMsg);
}

std::string Tdm::LinhasMaquina() {
  return "Computador utilizado (Web): " + NomeComputador() + " (" + EnderecoServidor() + ")" + kLinhaDmPrincipal +
         "Usuário do Windows: " + NomeUsuarioServidor() + kLinhaDmPrincipal;
}

// Goes straight to GravaLog, past the writer, so the message is kept even when a save in progress
// is rolled back.
void Tdm::Log_Mensagem(const std::string& Usuario, const std::string& Mensagem) {
  GravaLog({Usuario, "MSG", "", LinhasMaquina() + kLinhaDmPrincipal + "Mensagem: " + Mensagem + kLinhaDmPrincipal});
}

void Tdm::Log_Login(const std::string& Usuario) { GravaLog({Utf8Left(Usuario, 30), "ENTROU", "", LinhasMaquina()}); }

void Tdm::Log_Login_Erro(const std::string& Usuario) {
  // The user column gets the shortened name, while the text keeps the name as it was typed.
  GravaLog({Utf8Left(Usuario, 30), "ACESSO", "",
            LinhasMaquina() + "Tentativa de acesso com usuário '" + Usuario + "' não cadastrado ou senha inválida." +
                kLinhaDmPrincipal});
}

void Tdm::Log_Logout(const std::string& Usuario) {
  // A log that cannot be written must not keep a user from leaving.
  try {
    GravaLog({Utf8Left(Usuario, 30), "SAIU", "", "(Web)"});
  } catch (...) {
  }
}

namespace {
// The pairs of databases whose interrupted saves this process has ended.
std::mutex recuperacao_mutex;
// Shared by the sessions of the process, so it is touched only while holding `recuperacao_mutex`.
// An entry is the main location and the other location, joined by a line break.
std::set<std::string> recuperadas;
}  // namespace

// Ends the transactions that a broken two-phase commit left prepared in the main database and
// `outro`. It runs as a connection opens; `nome` serves only for the messages.
void Tdm::RecuperaGravacoesInterrompidas(data::TSQLConnection& outro, const char* nome) {
  // Once a process for each pair of databases, until a save leaves one of them prepared.
  const std::string chave = Conexao.Params.location + "\n" + outro.Params.location;
  // A database that is not configured has nothing to recover.
  if (outro.Params.location.empty()) return;
  {
    // The lock is given up before the connections are opened below. Opening the main one can call
    // this method again for the log, and the mutex cannot be taken twice by one thread.
    std::lock_guard<std::mutex> lock(recuperacao_mutex);
    if (recuperadas.count(chave)) return;
  }
  try {
    // Connecting the main database here runs its own check with the log first.
    db::Attachment& principal = Conexao.Attachment();
    db::Attachment& segundo = outro.Attachment();
    std::lock_guard<std::mutex> lock(recuperacao_mutex);
    // Checked a second time, because another session or the nested call may have finished this
    // pair in the meantime. The lock now stays held, so two sessions do not settle the same
    // transactions.
    if (recuperadas.count(chave)) return;
    for (const db::LimboOutcome& o : db::ResolveLimbo({&principal, &segundo}))
      Log_Erro_Local("Gravação interrompida entre as duas fases do commit: transação " + std::to_string(o.transaction) +
                     " do banco " + (o.database == 0 ? "principal" : nome) + (o.committed ? " confirmada." : " desfeita."));
    // Reached only after success. A failure leaves the pair unmarked, and a later connection tries
    // again.
    recuperadas.insert(chave);
  } catch (const std::exception& e) {
    Log_Erro_Local(std::string("Gravações interrompidas não resolvidas nos bancos principal e ") + nome + ": " + e.what());
  }
}

// Settles nothing itself: it removes the mark, and the recovery runs the next time a session
// connects to that database.
void Tdm::RevisaGravacoesInterrompidas(const data::TSQLConnection& outro) {
  std::lock_guard<std::mutex> lock(recuperacao_mutex);
  recuperadas.erase(Conexao.Params.location + "\n" + outro.Params.location);
}

// Uses a file because it is called when a database cannot be relied on. If the file does not open,
// the stream ignores the writes and the caller carries on.
void Tdm::Log_Erro_Local(const std::string& vMsg) {
  std::ofstream out(PastaModulo() + "ExceptLog.txt", std::ios::app | std::ios::binary);
  out << "Data/Hora: " << DateTime::Now().FormatBR() << " " << vMsg << kLinhaDmPrincipal;
}

// ---- Versions, dates and filters ----

std::string Tdm::VersaoFirebirdConexao() { return Conexao.Attachment().ServerVersion(); }

// Turns the number of the database file's structure into a server version: "12.0" gives "FireBird
// 3.0". A number not in the table is returned as it is after a prefix, as in "FireBird OSD 13.0".
std::string Tdm::MapeiaVersaoOds(const std::string& ods) {
  static const std::pair<const char*, const char*> kMapa[] = {{"10.0", "FireBird 1.0"}, {"10.1", "FireBird 1.5"},
                                                             {"11.0", "FireBird 2.0"}, {"11.1", "FireBird 2.1"},
                                                             {"11.2", "FireBird 2.5"}, {"12.0", "FireBird 3.0"}};
  for (const auto& [k, v] : kMapa)
    if (ods == k) return v;
  return "FireBird OSD " + ods;
}

std::string Tdm::VersaoFirebirdBanco() { return MapeiaVersaoOds(Conexao.Attachment().OdsVersion()); }

DateTime Tdm::DataBanco() {
  data::TDataPacket p = Conexao.Query(TRdbdatabase::Get_SQL(kSGBD, 9));
  cdsGet_Values.Close();
  cdsGet_Values.SetData(p);
  // If the query returns no row, the application's own clock takes over.
  DateTime r = cdsGet_Values.Eof() ? DateTime::Now() : cdsGet_Values.FieldByName("DATA").AsDateTime();
  cdsGet_Values.Close();
  return r;
}

// "D" joins the database's date to the application's time of day, "H" the application's date to
// the database's time, and "DH" takes both from the database. Any other type gets the
// application's clock without a query.
DateTime Tdm::DataHoraBanco(const std::string& Tipo) {
  if (Tipo != "D" && Tipo != "H" && Tipo != "DH") return DateTime::Now();
  data::TDataPacket p = Conexao.Query(TRdbdatabase::Get_SQL(kSGBD, 10));
  cdsGet_Values.Close();
  cdsGet_Values.SetData(p);
  DateTime r;
  if (Tipo == "D")
    r = {cdsGet_Values.FieldByName("CURRENT_DATE").AsDate(), Time()};
  else if (Tipo == "H")
    r = {Date(), cdsGet_Values.FieldByName("CURRENT_TIME").AsTime()};
  else
    r = cdsGet_Values.FieldByName("CURRENT_TIMESTAMP").AsDateTime();
  cdsGet_Values.Close();
  return r;
}

std::string Tdm::DataHoraBanco2() {
  data::TDataPacket p = Conexao.Query("SELECT CURRENT_TIMESTAMP AS DTBANCO FROM RDB$DATABASE");
  // A local dataset leaves the shared `cdsGet_Values` undisturbed.
  data::TClientDataSet t;
  t.SetData(p);
  return t.FieldByName("DTBANCO").AsDateTime().FormatBR();
}

std::string Tdm::FiltroSQL(const std::string& Comando) { return AdicionaFiltro(Comando); }

// Adds one condition to a filter, with the values as parameters. For the column IDADE, type I, the
// text "3,5" and no filter so far, it returns " WHERE (IDADE IN (:FILTRO1, :FILTRO2))" and adds 3
// and 5 to `Params`. `Campo` goes into the statement as it stands, so it must be a column name or
// expression chosen by the code.
std::string Tdm::MontaFiltro(const std::string& Campo, const std::string& TipoCampo,
                             const std::string& Filtro_Adicionar, const std::string& Filtro_Atual,
                             std::vector<data::TParam>& Params) {
  std::string valor = Trim(Filtro_Adicionar);
  if (valor.empty()) return Filtro_Atual;
  bool numerico = std::string("I-N").find(UpperAscii(TipoCampo)) != std::string::npos;
  // A whole number, or nothing: a value that is not one drops the condition.
  auto inteiro = [](const std::string& texto) -> std::optional<data::Variant> {
    std::optional<Decimal> n = Decimal::Parse(Trim(texto));
    // A number that changes when its decimals are cut is not whole: 7.5 becomes 7, differs, and is
    // turned down.
    if (!n || n->Rescale(0, Rounding::TowardZero) != *n) return std::nullopt;
    return data::Variant(n->Truncated());
  };
  std::vector<data::Variant> valores;
  std::string operador;
  // The comma is tested first. "1,5" is therefore a list of 1 and 5, not a decimal, and a % inside
  // a list is no wildcard.
  if (valor.find(',') != std::string::npos) {
    operador = " IN ";
    for (size_t inicio = 0;;) {
      size_t virgula = valor.find(',', inicio);
      std::string item = valor.substr(inicio, virgula == std::string::npos ? std::string::npos : virgula - inicio);
      if (numerico) {
        std::optional<data::Variant> n = inteiro(item);
        // One bad number drops the whole list. `Params` has not been touched yet, so no parameter
        // is left without its place in the text.
        if (!n) return Filtro_Atual;
        valores.push_back(*n);
      } else {
        valores.push_back(data::Variant(item));
      }
      if (virgula == std::string::npos) break;
      inicio = virgula + 1;
    }
  } else if (valor.find('%') != std::string::npos) {
    operador = " LIKE ";
    // For a numeric column the pattern may hold digits and % alone: "12%" is accepted and "1a%"
    // drops the condition. The pattern is passed as text.
    if (numerico && valor.find_first_not_of("0123456789%") != std::string::npos) return Filtro_Atual;
    valores.push_back(data::Variant(valor));
  } else {
    operador = " = ";
    std::optional<data::Variant> n = numerico ? inteiro(valor) : data::Variant(valor);
    if (!n) return Filtro_Atual;
    valores.push_back(*n);
  }
  std::string marcas;
  for (data::Variant& v : valores) {
    // A name the statement does not use yet.
    std::string nome;
    // Starts after the number of parameters present and moves on while the name is taken. With a
    // single parameter already called FILTRO2, it tries FILTRO2 and settles on FILTRO3.
    for (size_t i = Params.size() + 1; nome.empty(); ++i) {
      nome = "FILTRO" + std::to_string(i);
      for (const data::TParam& p : Params)
        if (SameText(p.Name, nome)) nome.clear();
    }
    marcas += (marcas.empty() ? ":" : ", :") + nome;
    Params.push_back({nome, std::move(v)});
  }
  std::string condicao = " (" + Campo + operador + (operador == " IN " ? "(" + marcas + ")" : marcas) + ")";
  // The first condition opens the WHERE and later ones join with AND, so a caller can feed each
  // result into the next call.
  return (Filtro_Atual.empty() ? " WHERE" : Filtro_Atual + " AND") + condicao;
}

}  // namespace orv

// ---- Institution settings, working unit, permissions and preferences ----

namespace orv {

namespace {

// Gives an empty text when the dataset has no such column, where FieldByName is for columns that
// must exist.
std::string Texto(data::TClientDataSet& d, const char* campo) {
  data::TField* f = d.FindField(campo);
  return f ? f->AsString() : std::string();
}

}  // namespace

void Tdm::AtualizaParametros() {
  DateTime agora = Relogio();
  // The settings are kept for an hour: at 3600 seconds they still serve, at 3601 they are read
  // again.
  if (cdsConf.Active() && DateTime::SecondsBetween(CarregouParametros, agora) <= 3600) return;
  cdsGet_Data.CommandText = TDadosMunicipios::Classe().Get_SQL(kSGBD, 1);
  cdsGet_Data.Params.clear();
  OpenSetDataTo(cdsGet_Data, cdsConf);
  // Set after the load, so if the query throws, the old time stays and the next call tries again.
  CarregouParametros = agora;
}

// Opens the session's working unit together with its services. Other rules read `cdsUA`
// afterwards; a new row of `cdsPacUni`, for one, takes its unit from there.
void Tdm::AbreUnidadeAtual(int cd_unidade) {
  AbreUnidade(cdsUA, cd_unidade);
  cdsGet_Data.CommandText = TCaduni_serv_class::Classe().Get_SQL(kSGBD, 3);
  cdsGet_Data.Params = {{"CD_UNIDADE", data::Variant(cd_unidade)}};
  OpenSetDataTo(cdsGet_Data, cdsUA_Serv);
  cdsGet_Data.Params.clear();
}

void Tdm::AbreUnidade(data::TClientDataSet& destino, int cd_unidade) {
  destino.Close();
  // The print headings are put together from the unit's columns. A column the query lacks gives an
  // empty text, but the punctuation around it stays.
  destino.OnCalcFields = [](data::TClientDataSet& d) {
    auto t = [&](const char* c) { return Texto(d, c); };
    d.FieldByName("CAB1").SetAsString(t("LOGRADOURO") + ", " + t("NUMERO") + "  " + t("COMPLEMENTO") + " - " + t("BAIRRO"));
    d.FieldByName("CAB2").SetAsString(t("MUNICIPIO") + "-" + t("UF") + "  CEP: " + t("CEP"));
    d.FieldByName("CAB3").SetAsString("CNPJ: " + t("CGC") + "  Fone: " + t("TEL"));
    d.FieldByName("CAB4").SetAsString(t("LOGRADOURO") + ", " + t("NUMERO") + "  " + t("COMPLEMENTO") + "  " +
                                      t("BAIRRO") + " " + t("MUNICIPIO") + "-" + t("ESTADO") + "  CEP: " + t("CEP") +
                                      "  CNPJ: " + t("CGC") + "  Fone: " + t("TEL"));
    d.FieldByName("CAB_OPERACIONAL").SetAsString(t("NOMEFANTASIA") + " / " + t("MUNICIPIO") + "-" + t("UF"));
  };
  data::TDataPacket linha =
      Conexao.Query(TCaduni::Classe().Get_SQL(kSGBD, 2), {{"CD_UNIDADE", data::Variant(cd_unidade)}});
  // The fields come from the unit's columns before the calculated ones are added.
  data::TClientDataSet forma;
  forma.SetData(linha);
  // The definitions must be in place before AddFields, which makes the fields from them.
  destino.FieldDefs = forma.FieldDefs;
  TClasse_Base::AddFields(destino);
  for (const char* c : {"CAB1", "CAB2", "CAB3", "CAB_OPERACIONAL"})
    TClasse_Base::AddFieldsCalculated(destino, c, data::FieldType::String, 200);
  // Wider than the others because it joins the address, the registration number and the telephone
  // in one line.
  TClasse_Base::AddFieldsCalculated(destino, "CAB4", data::FieldType::String, 300);
  // The packet that gave the columns also supplies the rows, so one query does for both.
  destino.SetData(linha);
  TCaduni::Classe().SetFieldsProperties(destino);
}

// Reads the same settings as AtualizaParametros, but into `cdsCliente` and anew at each call,
// without the one-hour limit.
void Tdm::CarregaCliente() {
  cdsGet_Data.CommandText = TDadosMunicipios::Classe().Get_SQL(kSGBD, 1);
  cdsGet_Data.Params.clear();
  OpenSetDataTo(cdsGet_Data, cdsCliente);
}

void Tdm::AbreLogo() {
  // The image is read once and kept while `cdsLogo` stays open.
  if (!cdsLogo.Active()) cdsLogo.SetData(Conexao.Query("select BRASAO from DADOSMUNICIPIOS"));
}

void Tdm::AplicaPermissoesMenu(std::vector<AcaoPermissao>& acoes, std::vector<EntradaMenu>& menus, int Usuario,
                               const std::string& Modulo) {
  // Starts from everything visible, so that what was hidden for a previous user or module does not
  // carry over.
  for (auto& a : acoes) a.visivel = true;
  // Whether the postal-code table holds rows; one row answers it.
  data::TClientDataSet cep;
  cep.SetData(Conexao.Query("SELECT FIRST 1 1 AS HA FROM CEP"));
  ImportouCEP = cep.RecordCount() > 0;
  // Without a user number no permission is looked up, and the actions stay visible.
  if (Usuario > 0) {
    data::TClientDataSet usuario;
    usuario.SetData(Conexao.Query(TUsuario::Classe().Get_SQL(kSGBD, 2), {{"CODIGO", data::Variant(Usuario)}}));
    // The profile's code is passed along because permissions may be kept under a code other than
    // the user's. A user who is not found has an empty profile.
    int codigo = CodigoDasPermissoes(Usuario, usuario.RecordCount() > 0 ? Texto(usuario, "CD_PERFIL") : "");
    data::TClientDataSet permissoes("cdsPermissoes");
    permissoes.SetData(Conexao.Query(TPermissao::Classe().Get_SQL(kSGBD, 3),
                                     {{"CODIGO", data::Variant(codigo)}, {"MODULO", data::Variant(Modulo)}}));
    std::set<std::string> opcoes;
    for (permissoes.First(); !permissoes.Eof(); permissoes.Next())
      opcoes.insert(Texto(permissoes, "OPCAO_UPPER"));
    // The last argument tells whether there were any permission rows at all, which the set of
    // options alone would not make plain.
    AplicaPermissoes(acoes, opcoes, permissoes.RecordCount() > 0);
  }
  // Comes after the permissions, since the menus are adjusted to the actions as they now stand.
  AjustaMenus(menus, acoes);
}

// Looks up what a user may do on one screen. Without a permission row it returns false and leaves
// `inc`, `alt` and `exc` untouched, so the caller has to give them a starting value.
bool Tdm::DireitosTela(int Usuario, const std::string& Opcao, bool& inc, bool& alt, bool& exc) {
  data::TClientDataSet usuario;
  usuario.SetData(Conexao.Query(TUsuario::Classe().Get_SQL(kSGBD, 2), {{"CODIGO", data::Variant(Usuario)}}));
  int codigo = CodigoDasPermissoes(Usuario, usuario.RecordCount() > 0 ? Texto(usuario, "CD_PERFIL") : "");
  data::TClientDataSet linha;
  linha.SetData(Conexao.Query("SELECT INC, ALT, EXC FROM PERMISSAO WHERE CODIGO = :CODIGO AND UPPER(OPCAO) = :OPCAO",
                              {{"CODIGO", data::Variant(codigo)}, {"OPCAO", data::Variant(UpperAscii(Opcao))}}));
  if (linha.RecordCount() == 0) return false;
  // Only "S" grants the right; an empty or null column denies it.
  inc = Texto(linha, "INC") == "S";
  alt = Texto(linha, "ALT") == "S";
  exc = Texto(linha, "EXC") == "S";
  return true;
}

void Tdm::CarregaPreferencias(int Usuario, const std::string& Tela) {
  cdsGet_Data.CommandText = TUsuario_preferencia::Classe().Get_SQL(kSGBD, 2);
  // Screen keys are stored in upper case, so they are looked up in upper case too.
  cdsGet_Data.Params = {{"CD_USUARIO", data::Variant(Usuario)}, {"TELA", data::Variant(UpperAscii(Tela))}};
  OpenSetDataTo(cdsGet_Data, cdsPreferencia);
  cdsGet_Data.Params.clear();
}

// Searches the preferences loaded by CarregaPreferencias and moves that dataset's cursor on the
// way. A preference stored with an empty value returns empty, not `Padrao`.
std::string Tdm::GetPreferencia(const std::string& Opcao, const std::string& Padrao) {
  if (!cdsPreferencia.Active()) return Padrao;
  const std::string chave = UpperAscii(Opcao);
  for (cdsPreferencia.First(); !cdsPreferencia.Eof(); cdsPreferencia.Next())
    if (Texto(cdsPreferencia, "OPCAO") == chave) return Texto(cdsPreferencia, "VALOR");
  return Padrao;
}

// Changes a preference in memory, and GravaPreferencias writes it later. CarregaPreferencias must
// have opened the dataset first, as a new row is appended to it.
void Tdm::SetPreferencia(const std::string& Opcao, const std::string& Valor, int Usuario, const std::string& Tela) {
  const std::string chave = UpperAscii(Opcao);
  bool achou = false;
  for (cdsPreferencia.First(); !cdsPreferencia.Eof(); cdsPreferencia.Next()) {
    if (Texto(cdsPreferencia, "OPCAO") == chave) {
      // Stopping here leaves the cursor on the row that Edit is about to change.
      achou = true;
      break;
    }
  }
  if (achou) {
    cdsPreferencia.Edit();
  } else {
    cdsPreferencia.Append();
    cdsPreferencia.FieldByName("CD_USUARIO").SetAsInteger(Usuario);
    cdsPreferencia.FieldByName("TELA").SetAsString(UpperAscii(Tela));
    // Stored in upper case, because both searches compare the column exactly with an upper-case
    // key.
    cdsPreferencia.FieldByName("OPCAO").SetAsString(chave);
  }
  cdsPreferencia.FieldByName("VALOR").SetAsString(Valor);
  cdsPreferencia.Post();
}

int Tdm::GravaPreferencias() {
  int falhas = GravaDados({&cdsPreferencia});
  // Closed whatever the result. Until CarregaPreferencias runs again, GetPreferencia answers with
  // the defaults.
  cdsPreferencia.Close();
  return falhas;
}

namespace {
std::string ChaveGrid(const web::Form& Form, const web::DBGrid& Grid) { return Form.Name() + "." + Grid.Name(); }
}  // namespace

// Creates the helper that looks after one grid's layout and loads the stored one. An earlier
// helper for the same form and grid is replaced. The helper keeps plain pointers to both, so they
// must exist for as long as it is used.
void Tdm::CarregaConfigGrid(web::Form& Form, web::DBGrid& Grid, const std::string& Tela) {
  auto modulo = std::make_unique<TdmFuncoesGrid>(*this);
  modulo->FRMGrid = &Form;
  modulo->DBGrid = &Grid;
  modulo->Tela_Grid = Tela;
  // Taken before the map receives ownership, which leaves `modulo` empty.
  TdmFuncoesGrid* m = modulo.get();
  _dm_FuncUniDBGrid[ChaveGrid(Form, Grid)] = std::move(modulo);
  try {
    // The helper is in the map by now, so even after a failed load SalvaConfigGrid finds it and
    // can store the layout.
    m->CarregaDBGrid();
  } catch (const std::exception&) {
    // A stored layout that cannot be read or applied leaves the grid as designed.
  }
}

// Saves the layout and ends the helper's life. A grid that was not loaded is ignored.
void Tdm::SalvaConfigGrid(web::Form& Form, web::DBGrid& Grid) {
  auto it = _dm_FuncUniDBGrid.find(ChaveGrid(Form, Grid));
  if (it == _dm_FuncUniDBGrid.end()) return;
  std::unique_ptr<TdmFuncoesGrid> modulo = std::move(it->second);
  // Removed before saving, so the helper is freed even if saving throws, and a second call finds
  // nothing to do.
  _dm_FuncUniDBGrid.erase(it);
  modulo->SalvarColunasDBGRID();
}

// Returns null for a grid that was not loaded. The map keeps ownership, so the pointer is good
// until SalvaConfigGrid or a new load of that grid.
TdmFuncoesGrid* Tdm::FuncoesGrid(const web::Form& Form, const web::DBGrid& Grid) const {
  auto it = _dm_FuncUniDBGrid.find(ChaveGrid(Form, Grid));
  return it == _dm_FuncUniDBGrid.end() ? nullptr : it->second.get();
}

void Tdm::PreencheCombo(const data::TDataPacket& Dados, const std::string& Campo, web::ComboBox& Combo) {
  Combo.ClearItems();
  data::TClientDataSet temporario;
  temporario.SetData(Dados);
  // One lookup is enough: the field gives the value of whichever row the cursor is on. Rows become
  // items in the packet's order, repeated values included.
  data::TField& f = temporario.FieldByName(Campo);
  for (temporario.First(); !temporario.Eof(); temporario.Next()) Combo.AddItem(f.AsString(), 0);
}

}  // namespace orv

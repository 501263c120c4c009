// The session's main data module: its database connections, the shared reader and SQL runners,
// the key generator, the transactional save, the change log and the error hooks of its providers.
#pragma once

#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/data/dataset.h"
#include "platform/data/sql_connection.h"
#include "platform/data/sql_provider.h"
#include "platform/data/transaction_scope.h"
#include "platform/base/datetime.h"
#include "model/u_classe_base.h"
#include "shell/u_configuracao.h"
#include "shell/u_data_module.h"
#include "shell/u_dm_registros.h"
#include "shell/u_escritor_log.h"
#include "shell/u_main_module.h"
#include "shell/u_trata_erros.h"

namespace orv::web {
class ComboBox;
class DBGrid;
class Form;
}  // namespace orv::web

namespace orv {

class TdmFuncoesGrid;

// Log actions, stored in LOG.ACAO.
enum class TAcao { acIncluiu, acAlterou, acExcluiu, acExecutou, acEntrou, acSaiu, acSQL, acErro, acMsg };
const char* TextoAcao(TAcao acao);


class Tdm : public TDataModule, public TDatasetsRegistros {
 public:
  // With a pool the connections take their attachments from it and give them back between events
  // (LiberaConexoes); without one each keeps its own from first use to the end.
  Tdm(TuMM& mm, const Configuracao& config, std::shared_ptr<db::AttachmentPool> pool = nullptr);
  ~Tdm() override;

  TuMM& UniMainModule;
  Configuracao Config;

  data::TSQLConnection Conexao{"Conexao"};
  data::TSQLConnection CnxLog{"CnxLog"};
  data::TSQLConnection CnxFoto{"CnxFoto"};
  data::TSQLConnection CnxRep{"CnxRepFD"};

  data::TClientDataSet cdsGet_Data{"cdsGet_Data"};
  data::TClientDataSet cdsGet_Values{"cdsGet_Values"};
  data::TClientDataSet cdsGet_Foto{"cdsGet_Foto"};
  data::TClientDataSet cdsGet_Log{"cdsGet_Log"};
  data::TClientDataSet cdsAux{"cdsAux"};
  data::TClientDataSet cdsAux2{"cdsAux2"};
  data::TClientDataSet cdsAux3{"cdsAux3"};
  data::TClientDataSet cdsRetorno{"cdsRetorno"};
  data::TClientDataSet cdsConf{"cdsConf"};          // the institution settings row, kept up to an hour
  data::TClientDataSet cdsUA{"cdsUA"};              // the working unit, with its report header lines
  data::TClientDataSet cdsUA_Serv{"cdsUA_Serv"};    // the services and classifications the working unit offers
  data::TClientDataSet cdsPreferencia{"cdsPreferencia"};
  data::TClientDataSet cdsRelatorio{"cdsRelatorio"};  // the stored layouts of one key (layout manager)
  data::TClientDataSet cdsValidacao{"cdsValidacao"};  // the code lookups, on dspAux; closed after each
  data::TClientDataSet cdsCliente{"cdsCliente"};      // the institution row, read by the main form's show
  data::TClientDataSet cdsLogo{"cdsLogo"};            // the institution's coat of arms (BRASAO)
  data::TClientDataSet cdsLista{"cdsLista"};          // list holder of reports ("Lista")
  data::TClientDataSet cdsPacFields{"cdsPacFields"};  // the patient fields screens require, read once

  bool AtribuiuEventos = false;
  bool ImportouCEP = false;
  DateTime CarregouParametros;
  // The module's clock: the settings cache, the patient stamps and the queue calls (replaceable in tests).
  std::function<DateTime()> Relogio = [] { return DateTime::Now(); };
  // Shows a message box in the session; set by the session, empty in tests without a browser.
  ExibeMensagem Mensagens;
  // Columns whose values the change log writes as "***" ("TABELA.CAMPO", "*" as a suffix wildcard).
  std::vector<std::string> CamposSecretos;

  // Gives the attachments of the connections without an open transaction back to the pool; each
  // connection takes one again at its next statement.
  void LiberaConexoes();

  // --- Shared reader and SQL runners ---
  // Loads the reader's command text (with its parameters) into `Destino`; one silent retry.
  void OpenSetDataTo(data::TClientDataSet& reader, data::TClientDataSet& Destino);
  // Opens `Destino` with the rows of `sql`, values bound, through the shared reader (cdsGet_Data), whose
  // parameters are cleared again either way.
  void AbreConsulta(data::TClientDataSet& Destino, const std::string& sql, std::vector<data::TParam> params = {});
  // Opens the shared reader `leitor` on `sql` with its values bound; the caller reads it, then FechaLeitor.
  void AbreLeitor(data::TClientDataSet& leitor, const std::string& sql, std::vector<data::TParam> params = {});
  static void FechaLeitor(data::TClientDataSet& leitor);
  // Whether `sql` returns a row, read through `leitor` and closed again.
  bool ExisteLinha(data::TClientDataSet& leitor, const std::string& sql, std::vector<data::TParam> params = {});
  // Runs `sql` with its values bound; false when it fails.
  bool ExecutaSQL(const std::string& sql, const std::vector<data::TParam>& params = {});
  void ExecutaSQLComExcecao(const std::string& sql);
  bool ExecutaSQLLista(const std::vector<std::string>& sqls);
  void ExecutarComando(const std::string& Comando) { ExecutaSQLComExcecao(Comando); }
  bool ExecDiretoFD(const std::string& Comando);
  void ExecDiretoREP(const std::string& Comando, const std::vector<data::TParam>& Params = {});

  // --- Key generator ---
  // The next number of the counter `Tabela`. Inside a transaction the numbers come from a block that one
  // compare-and-set reserves: as many as ReservaIDs announced, at least Config.bloco_id; the block
  // belongs to the transaction and goes back with its rollback.
  int GeraID(const std::string& Tabela);
  // Announces that the transaction in progress will ask `Tabela` for `quantidade` more numbers.
  void ReservaIDs(const std::string& Tabela, int64_t quantidade);

  // --- Transactional save ---
  int GravaDados(const std::vector<data::TClientDataSet*>& datasets);
  // The same save inside the transactions the caller holds open: it commits none of them, and the
  // caller's rollback undoes it. A save that fails gives the datasets their changes back.
  int GravaDadosNaTransacao(const std::vector<data::TClientDataSet*>& datasets);
  // The first dataset's packet after the save when `Retornar`, else nothing; `falhas` gets the total.
  data::TDataPacket GravaDadosRetorno(const std::vector<data::TClientDataSet*>& datasets, bool Retornar, int& falhas);
  int GravaDadosFoto(const std::vector<data::TClientDataSet*>& datasets);
  // Commits the transactions of a save as one, its change log prepared with them when the main
  // database's is among them and owned; the main database decides. True when it committed: a database
  // that did not take its part is left prepared for the recovery, with a line in the local error log.
  // False when the main database's commit is not known: every part stays prepared and the message says
  // so. A commit the databases refuse throws, nothing kept.
  bool ConfirmaGravacao(const std::vector<data::TTransactionScope*>& escopos);

  // --- Provider hooks ---
  // The session's data modules: this one first, then those that register themselves. A module
  // registered after the hooks were attached gets them at once.
  void RegistraModulo(TDataModule& modulo);
  void RemoveModulo(TDataModule& modulo);
  const std::vector<TDataModule*>& Modulos() const { return modulos_; }
  // Binds `dataset` to its provider: a name with a module before a dot ("dmOvlu.dspPlan") to that
  // module's provider, any other through `dono` (TDataModule::BindProvider).
  void VinculaProvider(data::TClientDataSet& dataset, const TDataModule* dono);
  // Attaches the error and binding hooks to the providers and client datasets of `modulo`.
  void AtribuiEventosDspCds(const std::vector<TDataModule*>& modulos);
  void AtribuiEventosProvider(TDataModule& modulo);
  void AtribuiEventosCDS(TDataModule& modulo, bool modulo_de_dados = true);
  // Gives a provider the handlers of a register: the table's name; before each row its entity class's
  // flags (none without a class) and the key rule; after it the work of `apos`, then the change log.
  void ConfiguraProvider(data::TSQLProvider& provider, const TClasse_Base* classe, const std::string& tabela,
                         const RegraChave& regra, bool registra_log = true,
                         TrabalhoApos apos = TrabalhoApos::Nenhum);
  // The same with a new key from GeraID for a new row whose key column `campo_chave` is 0.
  void ConfiguraProvider(data::TSQLProvider& provider, const TClasse_Base& classe, const std::string& tabela,
                         const std::string& campo_chave = "", bool registra_log = true);

  // --- Shared registers (u_dm_registros.cpp) ---
  // The cdsProfEspec rule before a lotation is posted; a refusal shows its message and aborts silently.
  void cdsProfEspecBeforePost(data::TClientDataSet& cds);
  // The field rules of every register dataset, attached when it opens; a form's own copy of a register
  // dataset takes the rows of the dataset it copies.
  static const std::vector<RegraCampo>& RegrasDeCampo();
  static void AplicaRegrasDeCampo(data::TClientDataSet& d, const std::string& dataset);

  // --- Patient register (u_dm_pacientes.cpp) ---
  // The patient number a new patient-unit link starts with; 0 takes the key of the patient saved
  // before it in the same save.
  std::string NMatricula_Cadpac = "0";
  // The institution certificate's password once known; cleared when the certificate fails to load.
  std::string Senha_Certificado;

  // --- Shared checks and lookups (u_dm_verificacoes.cpp) ---
  // Each failed check shows its message and answers false; read errors propagate.
  bool Verifica_Competencia_Fechada(const std::string& Unidade, const std::string& Data);
  bool Validar_Lotacao(const std::string& Unidade, const std::string& Medico, const std::string& Especialidade);
  bool Validar_Paciente_Ativo(const std::string& Matricula);
  // vTipo "VIS" or "BLQ" asks for the option's row; "INC", "ALT" or "EXC" for that right.
  bool VerificaPermissaoBotao(const std::string& vOpcao, int vUsuario_Codigo, const std::string& vTipo);
  bool Validar_CEP(const std::string& CEP);
  bool Validar_CEP_Municipio(const std::string& CEP, const std::string& Municipio);
  // The configured fields of `Tabela` filled in `cds`; a configured field the dataset lacks is not filled.
  bool CamposObrigatorios(const std::string& Tabela, data::TClientDataSet& cds);
  bool LoginDisponivel(const std::string& Login, const std::string& Codigo);
  // The neighbourhood's code, registered through cdsBairro when `Cadastrar` and none matches; empty
  // when none is found or the registration fails.
  void RetornaBairro(const std::string& Nome, const std::string& Municipio, bool Cadastrar, std::string& CD_BAIRRO);
  static std::string UnificarMontaConfirmacao(const std::string& CodAntigo, const std::string& DescAntigo,
                                              const std::string& DescNovo, const std::string& CodNovo);
  static std::string UnificarMontaMensagem(const std::string& Cadastro);
  // `Tabela` and `Campo` come from the calling code, never from the user.
  std::string UnificarPegaReferencias(const std::string& Tabela, const std::string& Campo, const std::string& Codigo);
  bool Validar_Procedimento(const std::string& Cbo, const std::string& Procedimento, const std::string& Matricula,
                            const std::string& Carater_Atend, const std::string& Cid,
                            const std::string& Cns_Profissional, const std::string& Sexo, const std::string& Idade);
  // A call of the sheet unless one not yet shown was made in the last ten minutes.
  void Atualiza_Historico_Chamadas(int Unidade, int Ficha, const std::string& Mensagem, const std::string& Chamou,
                                   const std::string& Origem, const std::string& Senha);
  // A call saved through cdsChamadas; `Chamou` goes to FLG_MOSTROU.
  void Atualiza_Historico_Chamadas(int Unidade, int Ficha, const std::string& Chamou, const std::string& Origem,
                                   const std::string& Senha);
  // Shows a message box when the session has one.
  void Mensagem(const std::string& Texto, TipoMensagem Tipo) {
    if (Mensagens) Mensagens(Texto, Tipo);
  }

  // --- Change log ---
  // `cnx`: the connection the row was applied on, whose database holds the table's key (main when null).
  void Log(const std::string& Usuario, const std::string& Tabela, data::UpdateKind kind, data::TDeltaRecord& delta,
           data::TSQLConnection* cnx = nullptr);
  // The record entry's text as Log writes it (for the change log's readers and tests).
  EntradaLog MontaLog(const std::string& Usuario, const std::string& Tabela, data::UpdateKind kind,
                      data::TDeltaRecord& delta, data::TSQLConnection* cnx = nullptr);
  void Log_SQL(const std::string& Usuario, const std::string& Log, TAcao Acao);
  void Log_SQL_Simples(const std::string& Usuario, const std::string& Log) { Log_SQL(Usuario, Log, TAcao::acSQL); }
  void Log_Login_Modulo(const std::string& Usuario_Codigo, const std::string& Usuario, const std::string& Unidade_Nome,
                        const std::string& Unidade_Codigo, const std::string& Modulo);
  void Log_Logout_Modulo(const std::string& Usuario_Codigo, const std::string& Usuario,
                         const std::string& Unidade_Nome, const std::string& Unidade_Codigo,
                         const std::string& Modulo);
  void Log_Mensagem(const std::string& Usuario, const std::string& Mensagem);
  void Log_Login(const std::string& Usuario);
  void Log_Login_Erro(const std::string& Usuario);
  void Log_Logout(const std::string& Usuario);
  void Log_Erro_Local(const std::string& vMsg);
  // Ends the saves a crash left between the two phases of their commit in the main database and `outro`
  // (the log or photo database), once a process, on their first connection; writes what it did to the
  // local error log.
  void RecuperaGravacoesInterrompidas(data::TSQLConnection& outro, const char* nome);
  // A save left a part prepared in `outro`: the pair is checked again at its next connection.
  void RevisaGravacoesInterrompidas(const data::TSQLConnection& outro);
  void Log_Sessao(const std::string&, const std::string&, const std::string&, const std::string&) {}
  // Entries of the save in progress, committed after it.
  size_t LogPendente() const { return escritor_.Enviadas(); }

  // --- Institution settings, working unit, permissions and preferences ---
  // Makes sure cdsConf holds the settings row read within the last 60 minutes.
  void AtualizaParametros();
  // Loads the unit into cdsUA (its fields and captions from the unit's entity class, plus CAB1..CAB4
  // and CAB_OPERACIONAL computed on every record).
  void AbreUnidadeAtual(int cd_unidade);
  // The row of unit `cd_unidade` into `destino` with the header texts (CAB1 to CAB4, CAB_OPERACIONAL) as
  // cdsUA has them; empty for a unit that does not exist.
  void AbreUnidade(data::TClientDataSet& destino, int cd_unidade);
  // Reads the institution row (the report headers' municipality) into cdsCliente.
  void CarregaCliente();
  // Opens cdsLogo (the coat of arms) when it is closed.
  void AbreLogo();
  // Decides which actions the user sees for the module and which menus stay; sets ImportouCEP.
  void AplicaPermissoesMenu(std::vector<struct AcaoPermissao>& acoes, std::vector<struct EntradaMenu>& menus,
                            int Usuario, const std::string& Modulo);
  // INC, ALT and EXC of the user's (or profile's) row for a screen option; false when there is none.
  bool DireitosTela(int Usuario, const std::string& Opcao, bool& inc, bool& alt, bool& exc);
  void CarregaPreferencias(int Usuario, const std::string& Tela);
  std::string GetPreferencia(const std::string& Opcao, const std::string& Padrao);
  void SetPreferencia(const std::string& Opcao, const std::string& Valor, int Usuario, const std::string& Tela);
  int GravaPreferencias();
  void FechaPreferencias() { cdsPreferencia.Close(); }
  // Keeps the grid's designed layout, applies the user's stored one and hooks the grid's context menu
  // (made when the grid has none) to the layout, search, sum and print entries. One grid-settings
  // module per form and grid; loading again replaces that grid's own. Failures leave the grid as designed.
  void CarregaConfigGrid(web::Form& Form, web::DBGrid& Grid, const std::string& Tela);
  // Saves the layout of that form's grid and frees its module; nothing for a grid never loaded.
  void SalvaConfigGrid(web::Form& Form, web::DBGrid& Grid);
  // The grid-settings module of a form's grid, or nullptr.
  TdmFuncoesGrid* FuncoesGrid(const web::Form& Form, const web::DBGrid& Grid) const;
  // Clears the combo's items and adds `Campo` of every row of the packet as text.
  void PreencheCombo(const data::TDataPacket& Dados, const std::string& Campo, web::ComboBox& Combo);

  // --- Versions, dates and filters ---
  std::string VersaoFirebirdConexao();
  std::string VersaoFirebirdBanco();
  DateTime DataBanco();
  DateTime DataHoraBanco(const std::string& Tipo);
  std::string DataHoraBanco2();
  static std::string FiltroSQL(const std::string& Comando);
  // `Filtro_Atual` with " AND" (or " WHERE") and a condition on `Campo`: a list ("IN") when the value
  // holds a comma, a LIKE pattern when it holds "%", else an equality. The values go into `Params` as
  // parameters of the statement; a numeric kind ("I", "N") takes whole numbers only. A blank value, or a
  // numeric one that is no number, leaves the filter as it is.
  static std::string MontaFiltro(const std::string& Campo, const std::string& TipoCampo,
                                 const std::string& Filtro_Adicionar, const std::string& Filtro_Atual,
                                 std::vector<data::TParam>& Params);
  static std::string MapeiaVersaoOds(const std::string& ods);

 private:
  // Tells every module that a save starts and binds the datasets named after another module's provider.
  void IniciaGravacao(const std::vector<data::TClientDataSet*>& datasets);
  int Aplica(data::TSQLConnection& cnx, const std::vector<data::TClientDataSet*>& datasets, int max_erros,
             data::TTransactionScope::TMode modo = data::TTransactionScope::TMode::TakeOver);
  // The register providers and the behaviour of their datasets (u_dm_registros.cpp).
  void CriaRegistros();
  // Nationalities, suppliers, prescription models, questionnaires and custom fields.
  void CriaOutrosRegistros();
  void LigaRegrasDeCampo();
  // A custom field's name, table and size, checked before any column statement is built from them.
  void ValidaCampoCustomizado(data::TDeltaRecord& delta, data::UpdateKind kind);
  void AjustaCampoCustomizado(data::TDeltaRecord& delta, data::UpdateKind kind);
  void AplicaRegraChave(const RegraChave& regra, const std::string& tabela, data::TSQLProvider& provider,
                        data::TDeltaRecord& delta, data::UpdateKind kind);
  // The patient datasets' rules and the patient providers' keys and after-work (u_dm_pacientes.cpp).
  void CriaPacientes();
  void ChavePaciente(data::TSQLProvider& provider, data::TDeltaRecord& delta, data::UpdateKind kind);
  void ChaveFlutuante(data::TDeltaRecord& delta, data::UpdateKind kind);
  void DepoisDoPaciente(data::TDeltaRecord& delta, data::UpdateKind kind);
  void GravaHistoricoEndereco(data::TDeltaRecord& delta);
  void GravaDomicilio(data::TDeltaRecord& delta);
  void GravaLog(const EntradaLog& entrada);
  void Registra(EntradaLog entrada);
  std::string LinhasMaquina();
  // The column patterns of CamposSecretos that apply to `tabela`.
  std::vector<std::string_view> SecretosDe(const std::string& tabela) const;
  // The key columns of `tabela` in the database of `cnx` (the main one when null).
  const std::vector<std::string>& ChavePrimaria(const std::string& tabela, data::TSQLConnection* cnx = nullptr);
  // Takes `quantidade` numbers of counter T by compare-and-set; returns the first.
  int64_t ReservaBloco(const std::string& T, int64_t quantidade);

  // The save's change log goes through a second attachment of the log database, so that CnxLog stays
  // free for the entries written at once.
  data::TSQLConnection cnxLogSave_{"CnxLogSave"};
  EscritorLog escritor_{cnxLogSave_};
  std::unordered_map<std::string, std::vector<std::string>> chaves_;
  std::vector<TDataModule*> modulos_{this};
  // Numbers reserved and announced in Conexao's open transaction, by counter.
  struct BlocoID {
    int64_t proximo = 1, ultimo = 0;  // still to hand out
    int64_t anunciados = 0;           // announced and not yet handed out
  };
  std::unordered_map<std::string, BlocoID> blocos_;
  // By form name + "." + grid name.
  std::map<std::string, std::unique_ptr<TdmFuncoesGrid>> _dm_FuncUniDBGrid;
};

}  // namespace orv

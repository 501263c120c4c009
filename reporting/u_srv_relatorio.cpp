/*
 * Shows the outcome of a job from the report server's database and picks the stored layout a job
 * should use. MostraSRVRelatorio first settles the job number, then reads the job, writes its
 * output to the session's cache folder for the viewer, shows its error and warning texts and
 * lastly marks it as seen. Jobs are read and marked through the report server's connection, while
 * getSRVLayout reads layouts through the module's main one.
 */
#include "reporting/u_srv_relatorio.h"

#include <fstream>

#include "model/u_classe_Relatorio.h"
#include "platform/base/text.h"
#include "platform/web/files.h"
#include "platform/web/session.h"
#include "reporting/f_uni_impressao.h"
#include "shell/u_dm_principal.h"
#include "shell/u_mensagens.h"

namespace orv {
namespace {

namespace fs = std::filesystem;

// Texts on the report server's database (table REPORTS of the suite's report tool).
const char* const kJobPorChave = "SELECT ID_RPT COD FROM REPORTS WHERE CHAVE_RPT = :CHAVE";
const char* const kJobPorChaveLoginProtocolo =
    "SELECT MAX(ID_RPT) COD FROM REPORTS WHERE CHAVE_RPT = :CHAVE AND LOGIN_RPT = :LOGIN AND PROTOCOLO_RPT = :PROTOCOLO";
// MAX picks the highest job number when a login has several jobs.
const char* const kJobPorLogin = "SELECT MAX(ID_RPT) COD FROM REPORTS WHERE LOGIN_RPT = :LOGIN";
const char* const kJobPorLoginProtocolo =
    "SELECT MAX(ID_RPT) COD FROM REPORTS WHERE LOGIN_RPT = :LOGIN AND PROTOCOLO_RPT = :PROTOCOLO";
const char* const kJob = "SELECT RELATORIO_RPT, ARQUIVO_RPT, ERRO_RPT, ALERTA_RPT FROM REPORTS WHERE ID_RPT = :ID";
const char* const kMarcaJob =
    "UPDATE REPORTS SET NOTIFICOU_RPT = 'S', VISUALIZOU_RPT = 'S' WHERE COD_EMP_RPT = 1 AND ID_RPT = :ID";

data::Variant Texto(const std::string& s) { return data::Variant(s); }

}  // namespace

void MostraSRVRelatorio(Tdm& modulo, const std::string& ID, const std::string& Chave, const std::string& Protocolo,
                        const std::string& Login) {
  std::string numero = ID;
  // A given ID wins: key, login and protocol are then not looked at.
  if (numero.empty()) {
    // Exactly four combinations have a statement. A key with a login but no protocol, for example,
    // leaves `sql` null and the call ends without a search.
    const bool c = !Chave.empty(), l = !Login.empty(), p = !Protocolo.empty();
    const char* sql = nullptr;
    std::vector<data::TParam> params;
    if (c && !l && !p) {
      sql = kJobPorChave;
      params = {{"CHAVE", Texto(Chave)}};
    } else if (c && l && p) {
      sql = kJobPorChaveLoginProtocolo;
      params = {{"CHAVE", Texto(Chave)}, {"LOGIN", Texto(Login)}, {"PROTOCOLO", Texto(Protocolo)}};
    } else if (!c && l && !p) {
      sql = kJobPorLogin;
      params = {{"LOGIN", Texto(Login)}};
    } else if (!c && l && p) {
      sql = kJobPorLoginProtocolo;
      params = {{"LOGIN", Texto(Login)}, {"PROTOCOLO", Texto(Protocolo)}};
    }
    if (!sql) return;
    data::TClientDataSet cod("cdsCod");
    cod.SetData(modulo.CnxRep.Query(sql, params));
    // The MAX statements return one row even when no job matches, with COD then NULL, so a row
    // here does not prove that a job was found.
    if (!cod.Eof()) numero = cod.FieldByName("COD").AsString();
  }
  if (numero.empty()) return;
  const std::vector<data::TParam> id = {{"ID", Texto(numero)}};
  data::TClientDataSet job("cdsJob");
  job.SetData(modulo.CnxRep.Query(kJob, id));
  if (!job.Eof()) {
    if (!job.FieldByName("RELATORIO_RPT").IsNull()) {
      // The file name comes from another program: only its bare name is used, inside the cache folder.
      web::Session& sessao = web::Session::Current();
      std::optional<std::string> nome = web::BareName(job.FieldByName("ARQUIVO_RPT").AsString());
      if (!nome) {
        MostraMensagem("Nome de arquivo inválido no relatório do servidor: " +
                           job.FieldByName("ARQUIVO_RPT").AsString(), 1);
      } else {
        {
          // The inner block closes the stream, and so flushes the file, before the viewer asks for
          // its address.
          std::ofstream out(sessao.CacheDir() / *nome, std::ios::binary | std::ios::trunc);
          out << job.FieldByName("RELATORIO_RPT").AsString();
        }
        TUniFormImpressao frm(sessao.CacheFileUrl(*nome));
        frm.ShowModal();
      }
    }
    // Shown whether or not the job has an output file, since a failed job may carry only its text.
    if (const std::string erro = Trim(job.FieldByName("ERRO_RPT").AsString()); !erro.empty())
      MostraAlerta("ERRO", erro, 0, 500, 1);
    if (const std::string alerta = Trim(job.FieldByName("ALERTA_RPT").AsString()); !alerta.empty())
      MostraAlerta("ALERTA", alerta, 0, 500, 0);
  }
  // Runs after the viewer and the messages, and also when the file name was refused.
  modulo.ExecDiretoREP(kMarcaJob, id);
}

std::string getSRVLayout(Tdm& modulo, const std::string& NomeLayout, const std::string& NomeOrigem) {
  std::vector<data::TParam> params{{"ORIGEM", Texto(NomeOrigem)}};
  // The parameters must match the statement chosen below: number 10 also takes NOME, number 11
  // only ORIGEM.
  if (!IsBlank(NomeLayout)) params.push_back({"NOME", Texto(NomeLayout)});
  const data::TDataPacket linhas =
      modulo.Conexao.Query(TRelatorio::Classe().Get_SQL(kSGBD, IsBlank(NomeLayout) ? 11 : 10), params);
  if (linhas.RowCount() == 0) return "-1";
  TfSelSRVLayout escolha;
  escolha.cdsItem.SetData(linhas);
  // A single row needs no question; the dataset already holds the answer.
  if (linhas.RowCount() > 1) {
    escolha._FORMRELATORIO = NomeLayout;
    escolha.cdsItem.First();
    escolha.ShowModal();
  }
  // The choice is the row on which cdsItem stands, so the dialog passes it back by moving that
  // dataset.
  return escolha.cdsItem.FieldByName("NOME").AsString();
}

}  // namespace orv

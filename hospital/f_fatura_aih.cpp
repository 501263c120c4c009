/*
 * Writes the SISAIH file of one presentation month for the session's unit and offers it as a
 * download. btnSalvarClick first refuses a month that is invalid, empty or too large, then gathers
 * in exec what is common to the run, groups the realised lines by admission in memory, and hands
 * each AIH with its lines to sisaih::GravaAih. UniFormShow must have run before, since it sets the
 * record number column the click uses. Notices collect in avisos during the run and are shown in
 * mmAvisos at the end.
 */
#include "hospital/f_fatura_aih.h"

#include <map>
#include <string>
#include <utility>
#include <vector>

#include "hospital/u_mes_aih.h"
#include "hospital/u_registros_sisaih.h"
#include "model/u_classe_Inter_proced_realizado.h"
#include "model/u_classe_logica_fatura_aih.h"
#include "platform/base/text.h"
#include "platform/data/field_values.h"
#include "platform/web/session.h"
#include "shell/u_mensagens.h"
#include "shell/u_sessao.h"
#include "tables/u_arquivo_saida.h"
#include "tables/u_importacao.h"

namespace orv {

using data::FieldText;

namespace {

// The month's realised lines, all AIHs in one read, in ID_ITEM order.
const int kLinhasDoMes = 8;

// The realised line's texts, each from the column of its name.
using LinhaRealizada = sisaih::LinhaProcedimento;
// Pointers to members let one loop fill all the texts, so a new text column needs only a new pair
// here. QTD_ATO is absent because it is kept as a Variant and read apart.
const std::pair<std::string LinhaRealizada::*, const char*> kTextosDaLinha[] = {
    {&LinhaRealizada::FLG_TIPO, "FLG_TIPO"}, {&LinhaRealizada::MEDICO_CPF, "MEDICO_CPF"},
    {&LinhaRealizada::MEDICO_CNS, "MEDICO_CNS"}, {&LinhaRealizada::CD_CBO, "CD_CBO"},
    {&LinhaRealizada::CD_EQUIPE, "CD_EQUIPE"}, {&LinhaRealizada::VINC_PROF, "VINC_PROF"},
    {&LinhaRealizada::FLG_CREDOR, "FLG_CREDOR"}, {&LinhaRealizada::CD_PROCED, "CD_PROCED"},
    {&LinhaRealizada::CMPT, "CMPT"}, {&LinhaRealizada::CD_SERVICO, "CD_SERVICO"},
    {&LinhaRealizada::CD_CLASS, "CD_CLASS"}, {&LinhaRealizada::REGISTRO_ANVISA, "REGISTRO_ANVISA"},
    {&LinhaRealizada::OPM_SERIE, "OPM_SERIE"}, {&LinhaRealizada::OPM_LOTE, "OPM_LOTE"},
    {&LinhaRealizada::NOTA_FISCAL, "NOTA_FISCAL"}, {&LinhaRealizada::OPM_CNPJ_FORN, "OPM_CNPJ_FORN"},
    {&LinhaRealizada::OPM_CNPJ_FABR, "OPM_CNPJ_FABR"},
};

namespace fatura_aih {
std::string Progresso(int n) { return "Aguarde... \rAIH's exportadas: " + std::to_string(n); }
}  // namespace fatura_aih

}  // namespace

TfrmExporta_AIH::TfrmExporta_AIH() : web::Form("frmExporta_AIH") {
  SetCaption(".: Exportação para SISAIH");
  SetFreeOnClose(true);
  edApresentacao = Add<web::Edit>("edApresentacao");
  edApresentacao->SetFieldLabel("Apresentação");
  edApresentacao->SetMask("99/9999");
  chSolicitante = Add<web::CheckBox>("chSolicitante", "Prof. Solicitante = Prof. Responsável na Exportação");
  edJustificativa = Add<web::Edit>("edJustificativa");
  edJustificativa->SetFieldLabel("Justificativa Padrão para os Pacientes sem CNS informado");
  // The file's field holds 50 characters.
  edJustificativa->SetMaxLength(50);
  Add<web::Label>("lblAviso", "Atenção! SISAIH01 deve estar na versão 06.20 ou superior!");
  auto* botoes = Add<web::Panel>("pnBotoes", web::Panel::Direction::kRow);
  btnSalvar = botoes->Add<web::Button>("btnSalvar", "Faturar e Criar Arquivo");
  btnCancelar = botoes->Add<web::Button>("btnCancelar", "Cancelar");
  mmAvisos = Add<web::Memo>("mmAvisos");
  mmAvisos->SetReadOnly(true);

  btnSalvar->OnClick = [this] { btnSalvarClick(); };
  btnCancelar->OnClick = [this] { Close(); };
  OnShow = [this] { UniFormShow(); };
}

TfrmExporta_AIH::~TfrmExporta_AIH() {
  cdsAIH.Close();
  cdsPRea.Close();
}

void TfrmExporta_AIH::UniFormShow() {
  data::TClientDataSet ajuste{"cdsAjuste"};
  dm().AbreConsulta(ajuste, "SELECT PRONTUARIO_SISAIH FROM DADOSMUNICIPIOS");
  std::string coluna = ajuste.RecordCount() > 0 ? Trim(FieldText(ajuste, "PRONTUARIO_SISAIH")) : "";
  // An empty setting, or no row at all, falls back to CD_INTERNACAO. The name is put in capitals
  // because btnSalvarClick compares it with that exact text.
  Prontuario_SISAIH = coluna.empty() ? "CD_INTERNACAO" : UpperAscii(coluna);
}

void TfrmExporta_AIH::btnSalvarClick() {
  mmAvisos->SetText("");
  const std::string mes = Trim(edApresentacao->Text());
  if (!aih::MesValido(mes)) {
    MostraMensagem("Informe o mês de apresentação das AIHs!", 2);
    edApresentacao->SetFocus();
    return;
  }
  Tdm& d = dm();
  const data::Variant unidade = d.cdsUA.FieldByName("CD_UNIDADE").Value();
  // Both queries take the same month and unit, so the realised lines match the AIHs read.
  const std::vector<data::TParam> params = {{"APRESENTACAO", data::Variant(mes)}, {"CD_UNIDADE", unidade}};
  d.AbreConsulta(cdsAIH, TFatura_aih::Classe().Get_SQL(kSGBD, 2), params);
  const int total = cdsAIH.RecordCount();
  if (total == 0) {
    MostraMensagem("Não existem AIH's para o mês informado!", 2);
    edApresentacao->SetFocus();
    return;
  }
  // Checked before any file is opened, so a refusal leaves an earlier file of the month as it was.
  if (total > sisaih::kMaximoAihs) {
    cdsAIH.Close();
    MostraMensagem("O arquivo do SISAIH01 comporta até 999 AIHs; o mês tem " + std::to_string(total) +
                       ". Nenhum arquivo foi gerado.",
                   1);
    return;
  }

  sisaih::Execucao exec;
  // The default is swapped for the query's PRONTUARIO_INICIAL; another setting is used as the
  // column name itself. A blank setting thus ends as PRONTUARIO_INICIAL, while "nmatricula"
  // becomes NMATRICULA.
  exec.ColunaProntuario = Prontuario_SISAIH == "CD_INTERNACAO" ? "PRONTUARIO_INICIAL" : Prontuario_SISAIH;
  // The name comes from a database setting, so it is tested against the open query here; the
  // reader below answers null for a column it lacks, which would hide a wrong setting.
  if (!cdsAIH.FindField(exec.ColunaProntuario)) {
    cdsAIH.Close();
    MostraMensagem("PRONTUARIO_SISAIH: a coluna " + Prontuario_SISAIH +
                       " não existe na consulta das AIHs. Nenhum arquivo foi gerado.",
                   1);
    return;
  }
  exec.TotalAihs = total;
  exec.Competencia = aih::MesAnoMes(mes);
  exec.MunicipioUnidade = FieldText(d.cdsUA, "CD_MUNICIPIO");
  exec.CnesUnidade = FieldText(d.cdsUA, "CNES");
  exec.CepUnidade = FieldText(d.cdsUA, "CEP");
  exec.CpfDiretorClinico = FieldText(d.cdsUA, "CPF_DIRETOR_CLINICO");
  exec.SolicitanteResponsavel = chSolicitante->Checked();
  exec.Justificativa = edJustificativa->Text();

  // The team detail and the CID codes, read once for the whole run.
  {
    data::TClientDataSet lista{"cdsLista"};
    d.AbreConsulta(lista, "SELECT CD_PROCED FROM TU_CHECK WHERE CD_CHECK = :CD_CHECK",
                   {{"CD_CHECK", data::Variant(10008)}});
    for (lista.First(); !lista.Eof(); lista.Next()) exec.Check10008.insert(Trim(lista.FieldByName("CD_PROCED").AsString()));
    d.AbreConsulta(lista, "SELECT CD_CID FROM CID");
    for (lista.First(); !lista.Eof(); lista.Next()) exec.Cids.insert(Trim(lista.FieldByName("CD_CID").AsString()));
  }

  d.AbreConsulta(cdsPRea, TInter_proced_realizado::Classe().Get_SQL(kSGBD, kLinhasDoMes), params);
  // One read grouped by ID_INTERNACAO saves a query per AIH; push_back keeps the query's order
  // inside each group.
  std::map<int64_t, std::vector<sisaih::LinhaProcedimento>> linhas;
  for (cdsPRea.First(); !cdsPRea.Eof(); cdsPRea.Next()) {
    sisaih::LinhaProcedimento l;
    for (const auto& [membro, campo] : kTextosDaLinha) l.*membro = FieldText(cdsPRea, campo);
    // Trimmed before the lookup in Check10008, whose codes are stored trimmed; trailing blanks
    // would make it miss.
    l.CD_PROCED = Trim(l.CD_PROCED);
    l.QTD_ATO = cdsPRea.FieldByName("QTD_ATO").Value();
    l.Check10008 = exec.Check10008.count(l.CD_PROCED) > 0;
    l.CnesUnidade = exec.CnesUnidade;
    linhas[cdsPRea.FieldByName("ID_INTERNACAO").AsLargeInt()].push_back(std::move(l));
  }

  web::Session& s = GetSession();
  ShowMask(fatura_aih::Progresso(0));
  s.Synchronize();
  const std::filesystem::path destino = s.CacheDir() / ("AIH" + exec.Competencia + ".TXT");
  std::vector<std::string> avisos;
  try {
    TArquivoSaida arquivo(destino);
    sisaih::ContextoAih contexto;
    contexto.Exec = &exec;
    contexto.Avisos = &avisos;
    // Reads from the row cdsAIH stands on when called, so the context is built once and follows
    // the loop; an unknown column gives null.
    contexto.Leitor = [this](std::string_view nome) {
      data::TField* f = cdsAIH.FindField(nome);
      return f ? f->Value() : data::Variant::Null();
    };
    int n = 0;
    for (cdsAIH.First(); !cdsAIH.Eof(); cdsAIH.Next()) {
      ++n;
      ShowMask(fatura_aih::Progresso(n));
      if (HoraDeAtualizar(n, total) || n == total) s.Synchronize();
      // Counts from 1, so the last AIH has the position TotalAihs.
      contexto.Posicao = n;
      // For an AIH with no realised lines the [] creates an empty list, so GravaAih is still
      // called for it.
      std::vector<sisaih::LinhaProcedimento>& da_aih = linhas[cdsAIH.FieldByName("ID_INTERNACAO").AsLargeInt()];
      data::TField& interna = cdsAIH.FieldByName("DT_INTERNA");
      // The admission date belongs to the AIH row and is copied to each of its lines here; a null
      // date becomes nullopt, and AsDate is not called on it.
      for (sisaih::LinhaProcedimento& l : da_aih)
        l.DT_INTERNA = interna.IsNull() ? std::nullopt : std::optional<Date>(interna.AsDate());
      sisaih::GravaAih(arquivo, contexto, da_aih);
    }
    arquivo.Conclui(true);
  } catch (const EArquivoSaida& e) {
    cdsAIH.Close();
    cdsPRea.Close();
    HideMask();
    // The same exception type covers both steps, and etapa() tells which message fits.
    MostraMensagem(e.etapa() == EArquivoSaida::Etapa::Criar
                       ? "Não foi possível criar o arquivo no caminho informado! Verifique e tente novamente."
                       : "Não foi possível salvar o arquivo no caminho informado! Verifique e tente novamente.",
                   1);
    return;
  } catch (const ERecusaArquivo& e) {
    cdsAIH.Close();
    cdsPRea.Close();
    HideMask();
    MostraMensagem(e.what(), 1);
    return;
  } catch (...) {
    // An unforeseen error gets the same cleanup, so the mask does not stay over the form, and then
    // goes on to the caller.
    cdsAIH.Close();
    cdsPRea.Close();
    HideMask();
    throw;
  }
  cdsAIH.Close();
  cdsPRea.Close();
  HideMask();
  std::string texto;
  for (const std::string& a : avisos) texto += (texto.empty() ? "" : "\n") + a;
  mmAvisos->SetText(texto);
  MostraMensagem("Arquivo de Exportação do SISAIH gerado com sucesso!", 2);
  // Reached only after Conclui has succeeded: the catches above return or throw.
  s.SendFile(destino);
}

TfrmExporta_AIH& frmExporta_AIH() { return web::Session::Current().Single<TfrmExporta_AIH>(); }

}  // namespace orv

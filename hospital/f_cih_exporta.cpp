/*
 * Builds the CIHA export of one presentation month for all units, individualised records first and
 * consolidated counts after them. The click checks the month, and Exporta reads each ticked source
 * through the one dataset cdsCIH, so a source is finished before the next opens. Individual rows
 * go to a file as they are read, while the counts gather in totais_ and are written after the last
 * source. pacientes_ decides which patients get a record in version 1. Files are concluded and
 * offered for download only once the reading is over, so a run that stops while reading sends
 * nothing.
 */
#include "hospital/f_cih_exporta.h"

#include <filesystem>
#include <memory>
#include <vector>

#include "hospital/u_exportacao_cih.h"
#include "hospital/u_mes_aih.h"
#include "model/u_classe_Internacao.h"
#include "model/u_classe_cadsocial_ciha.h"
#include "model/u_producao_extracao.h"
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

// The admissions with a CIH row of the month.
const int kInternacoesCih = 29;

const char* const kMensagemMes = "Informe o mês de apresentação dos CIH's!";
const char* const kNenhuma = "Nenhuma CIH encontrada na Apresentação informada!";
const char* const kSalvar = "Não foi possível salvar o arquivo no caminho informado! Verifique e tente novamente.";
const char* const kAguarde = "Aguarde... \r exportando CIH's";

// The individualised sources; the queries have no order of their own, so a second run gives the same
// file only with one: unit, attendance number, procedure.
std::string SqlIndividual(ciha::Origem origem) {
  // The admissions query sorts by column name, the other two by position in the select list of
  // CihaDetalhe, so a column added or moved there can change the order here.
  switch (origem) {
    case ciha::Origem::Internacao:
      return TInternacao::Classe().Get_SQL(kSGBD, kInternacoesCih) + " ORDER BY UN.CNES, I.CD_INTERNACAO";
    case ciha::Origem::Ficha:
      // 19 CNES, 20 NFICHA, 1 CD_PROCED, 14 CD_CID.
      return extracao::CihaDetalhe(extracao::Fonte::Ficha, false) + " ORDER BY 19, 20, 1, 14";
    case ciha::Origem::Sadt: break;
  }
  return extracao::CihaDetalhe(extracao::Fonte::Sadt, false) + " ORDER BY 19, 20, 1, 14";
}

// The month's files, written under temporary names and kept only when the run completes.
struct Arquivo {
  // Null for the files of the layout not chosen; the closing loop of Exporta skips those.
  std::unique_ptr<TArquivoSaida> saida;
  bool fim_arquivo = true;
  bool envia = false;
  const char* erro_salvar = kSalvar;
};

}  // namespace

bool TemRegrasCiha(int tipo) {
  data::TClientDataSet total{"cdsTotalPrCih"};
  dm().AbreConsulta(total, "SELECT COUNT(*) AS TOTAL FROM PR_CIH ");
  if (total.RecordCount() > 0 && total.FieldByName("TOTAL").AsLargeInt() > 0) return true;
  MostraMensagem(
      "Não foram encontradas as regras de compatibilidade do CIHA!\rVerifique no menu Atualizações>Atualiza Tabela de "
      "Regras (CIHA).",
      tipo);
  return false;
}

TfrmConv_Exporta_CIH::TfrmConv_Exporta_CIH() : web::Form("frmConv_Exporta_CIH") {
  SetCaption(" .: Exportação para CIHA - [Todas as Unidades]");
  SetFreeOnClose(true);
  edApresentacao = CaixaApresentacaoCih(*this, "edApresentacao");
  cbVersao = Add<web::ComboBox>("cbVersao");
  cbVersao->SetFieldLabel("Versão CIHA01");
  cbVersao->SetItems({"1", "2"});
  // Index 1 is version "2", the default. btnGerarClick tells the version by this index and not by
  // its text, so reordering the items would swap the layouts.
  cbVersao->SetItemIndex(1);
  Add<web::Label>("lblConsiderar", "Considerar Lançamentos de");
  Add<web::Label>("lblIndividualizados", "para Individualizados");
  chiInternacao = Add<web::CheckBox>("chiInternacao", "Internações");
  chiFA = Add<web::CheckBox>("chiFA", "Fichas de Atendimento");
  chiSADT = Add<web::CheckBox>("chiSADT", "Outros Atendimentos");
  Add<web::Label>("lblConsolidados", "para Consolidados");
  chcLaboratorio = Add<web::CheckBox>("chcLaboratorio", "Requisições do Laboratório");
  chcRadiologia = Add<web::CheckBox>("chcRadiologia", "Requisições da Radiologia");
  chcFA = Add<web::CheckBox>("chcFA", "Fichas de Atendimento");
  chcSADT = Add<web::CheckBox>("chcSADT", "Outros Atendimentos");
  for (web::CheckBox* c : {chiInternacao, chiFA, chiSADT, chcLaboratorio, chcRadiologia, chcFA, chcSADT})
    c->SetChecked(true);
  pnQTD = Add<web::Label>("pnQTD", "CIH exportadas: 0");
  pnQTD->SetVisible(false);
  auto* botoes = Add<web::Panel>("pnBotoes", web::Panel::Direction::kRow);
  btnGerar = botoes->Add<web::Button>("btnGerar", "Faturar e Criar Arquivo");
  btnCancelar = botoes->Add<web::Button>("btnCancelar", "Cancelar");
  mmAvisos = Add<web::Memo>("mmAvisos");
  mmAvisos->SetReadOnly(true);

  edApresentacao->OnExit = [this] { edApresentacaoExit(); };
  btnGerar->OnClick = [this] { btnGerarClick(); };
  btnCancelar->OnClick = [this] { Close(); };
}

TfrmConv_Exporta_CIH::~TfrmConv_Exporta_CIH() {
  cdsCIH.Close();
  cdsPacCIHA.Close();
}

void TfrmConv_Exporta_CIH::edApresentacaoExit() { SaiApresentacaoCih(*edApresentacao, *btnGerar, *btnCancelar); }

void TfrmConv_Exporta_CIH::AcumulaConsolidado(const std::string& CNES, const std::string& APRESENTACAO,
                                              int64_t QUANTIDADE, const std::string& REGISTRO_ANS,
                                              const std::string& TIPO_CIH, const std::string& CD_PROCED) {
  totais_.Acumula(CNES, APRESENTACAO, QUANTIDADE, REGISTRO_ANS, TIPO_CIH, CD_PROCED);
}

void TfrmConv_Exporta_CIH::btnGerarClick() {
  // The range comes from the month the run is given, whatever the field's exit left.
  const std::string mes = Trim(edApresentacao->Text());
  mmAvisos->SetText("");
  // Exporta cuts the text by position and calls std::stoi, which throws on text with no digits, so
  // a month that fails here must not reach it.
  if (!aih::MesValido(mes)) {
    MostraMensagem(kMensagemMes, 2);
    edApresentacao->SetFocus();
    return;
  }
  // The lambda holds mes by reference, so it has to run before this handler returns. The version
  // is read when the lambda runs.
  ExportaCih(*this, cdsCIH, [&] { Exporta(mes, cbVersao->ItemIndex() == 1); });
}

void TfrmConv_Exporta_CIH::Exporta(const std::string& mes, bool versao2) {
  // With "02/2024", substr(3, 4) gives 2024 and substr(0, 2) gives 2, so the range runs from 1 to
  // 29 February 2024. Only the consolidated sources use these dates; the individualised ones
  // filter by the month text.
  const int ano = std::stoi(mes.substr(3, 4)), numero_mes = std::stoi(mes.substr(0, 2));
  vDataDe = Date::FromYMD(ano, numero_mes, 1);
  vDataAte = Date::FromYMD(ano, numero_mes, Date::DaysInMonth(ano, numero_mes));
  const std::string anomes = aih::MesAnoMes(mes);

  // Both start afresh, since a second click on the same form would otherwise add to the first
  // run's totals and leave out the patients it wrote.
  totais_ = ciha::TTotais(versao2);
  pacientes_.clear();
  Tdm& d = dm();
  // Seeding the set with the patients already in CADSOCIAL_CIHA keeps them out of the patients
  // file. cdsPacCIHA is closed as soon as the keys are copied.
  d.AbreConsulta(cdsPacCIHA, TCadsocial_ciha::Classe().Get_SQL(kSGBD, 0));
  for (cdsPacCIHA.First(); !cdsPacCIHA.Eof(); cdsPacCIHA.Next())
    pacientes_.insert(cdsPacCIHA.FieldByName("NMATRICULA").AsLargeInt());
  cdsPacCIHA.Close();

  web::Session& s = GetSession();
  const std::filesystem::path pasta = s.CacheDir();
  Arquivo remessa, pac, ind, con;
  if (versao2) {
    remessa.saida = std::make_unique<TArquivoSaida>(pasta / (anomes + "_CIHA01_V2_REMESSA.TXT"));
    remessa.fim_arquivo = false;
  } else {
    pac.saida = std::make_unique<TArquivoSaida>(pasta / (anomes + "_CIHA1_PACIENTES.TXT"));
    ind.saida = std::make_unique<TArquivoSaida>(pasta / (anomes + "_CIHA2_INDIVIDUALIZADO.TXT"));
    con.saida = std::make_unique<TArquivoSaida>(pasta / (anomes + "_CIHA3_CONSOLIDADO.TXT"));
    pac.erro_salvar = ind.erro_salvar = "Não foi possível salvar o arquivo no caminho informado! Verifique e tente novamente!";
  }
  pnQTD->SetVisible(true);
  int n_pac = 0, n_ind = 0, n_con = 0, n_registros = 0;

  const struct {
    web::CheckBox* marca;
    ciha::Origem origem;
  } individuais[] = {{chiInternacao, ciha::Origem::Internacao},
                     {chiFA, ciha::Origem::Ficha},
                     {chiSADT, ciha::Origem::Sadt}};
  ciha::ContextoIndividual contexto;
  std::vector<std::string> avisos;
  contexto.Avisos = &avisos;
  // Looks the field up in the row cdsCIH stands on at the time of the call, so one context serves
  // the rows of all the sources. A column the current query lacks reads as null instead of raising
  // an error.
  contexto.Leitor = [this](std::string_view nome) {
    data::TField* f = cdsCIH.FindField(nome);
    return f ? f->Value() : data::Variant::Null();
  };
  for (const auto& fonte : individuais) {
    if (!fonte.marca->Checked()) continue;
    d.AbreConsulta(cdsCIH, SqlIndividual(fonte.origem), {{"APRESENTACAO", data::Variant(mes)}});
    const int total = cdsCIH.RecordCount();
    n_ind += total;
    contexto.Fonte = fonte.origem;
    int n = 0;
    for (cdsCIH.First(); !cdsCIH.Eof(); cdsCIH.Next()) {
      ++n;
      ShowMask(kAguarde);
      pnQTD->SetCaption("CIH's exportados: " + std::to_string(n));
      // The n == total part refreshes the screen on the last row, so the caption ends on the full
      // count.
      if (HoraDeAtualizar(n, total) || n == total) s.Synchronize();
      const std::string dono = ciha::DonoIndividual(contexto);
      if (versao2) {
        remessa.saida->Grava(MontaRegistro(ciha::RegistroI(), contexto, dono));
        ++n_registros;
        continue;
      }
      ind.saida->Grava(MontaRegistro(ciha::RegistroIndividualizado(), contexto, dono));
      // insert reports true only for a number not yet in the set. A patient with three rows this
      // month gets three individualised lines but one patient line, and none if CADSOCIAL_CIHA
      // already holds him.
      if (pacientes_.insert(cdsCIH.FieldByName("NMATRICULA").AsLargeInt()).second) {
        pac.saida->Grava(MontaRegistro(ciha::RegistroPaciente(), contexto, dono));
        ++n_pac;
      }
    }
    HideMask();
  }
  cdsCIH.Close();

  // chcFA stands twice because its tick covers two queries, the sheets and the production; both
  // feed the same totals.
  const struct {
    web::CheckBox* marca;
    extracao::FonteCiha fonte;
  } consolidados[] = {{chcLaboratorio, extracao::FonteCiha::Laboratorio},
                      {chcRadiologia, extracao::FonteCiha::Radiologia},
                      {chcFA, extracao::FonteCiha::Ficha},
                      {chcFA, extracao::FonteCiha::Producao},
                      {chcSADT, extracao::FonteCiha::Sadt}};
  for (const auto& fonte : consolidados) {
    if (!fonte.marca->Checked()) continue;
    d.AbreConsulta(cdsCIH, extracao::CihaContagem(fonte.fonte, extracao::FormaCiha::PorUnidadeMes),
                   {{"DATA1", data::Variant(vDataDe)}, {"DATA2", data::Variant(vDataAte)}});
    const int total = cdsCIH.RecordCount();
    n_con += total;
    ShowMask(kAguarde);
    pnQTD->SetCaption("CIH's exportados: " + std::to_string(total));
    s.Synchronize();
    for (cdsCIH.First(); !cdsCIH.Eof(); cdsCIH.Next())
      AcumulaConsolidado(FieldText(cdsCIH, "CNES"), FieldText(cdsCIH, "APRESENTACAO"),
                         cdsCIH.FieldByName("QUANTIDADE").AsLargeInt(), FieldText(cdsCIH, "REGISTRO_ANS"),
                         FieldText(cdsCIH, "TIPO_CIH"), FieldText(cdsCIH, "CD_PROCED"));
    HideMask();
  }
  cdsCIH.Close();

  // "02/2024" becomes "022024": the slash at position 2 is dropped.
  const std::string mes_sem_barra = mes.substr(0, 2) + mes.substr(3);
  // Each total is taken by copy, so setting its month leaves totais_ as it was. In version 2 these
  // records follow the individualised ones in the same file.
  for (ciha::Total t : totais_.Linhas()) {
    t.Mes = mes_sem_barra;
    if (versao2) {
      remessa.saida->Grava(MontaRegistro(ciha::RegistroC(), t, ciha::DonoTotal(t)));
      ++n_registros;
    } else {
      con.saida->Grava(MontaRegistro(ciha::RegistroConsolidado(), t, ciha::DonoTotal(t)));
    }
  }
  pnQTD->SetCaption("Exportados - Pac: " + std::to_string(n_pac) + " Ind: " + std::to_string(n_ind) +
                    " Con: " + std::to_string(n_con));

  // Every record is written: the files with content replace the month's older ones, the others go.
  remessa.envia = n_registros > 0;
  pac.envia = n_pac > 0;
  ind.envia = n_ind > 0;
  con.envia = n_con > 0;
  std::vector<std::filesystem::path> enviados;
  // A path enters enviados only after Conclui succeeds, and the downloads start after the loop, so
  // one failed file means none is sent.
  for (Arquivo* a : {&remessa, &pac, &ind, &con}) {
    if (!a->saida) continue;
    if (a->envia) {
      try {
        a->saida->Conclui(a->fim_arquivo);
      } catch (const EArquivoSaida&) {
        MostraMensagem(a->erro_salvar, 1);
        return;
      }
      enviados.push_back(a->saida->Destino());
    } else {
      std::error_code ec;
      // With nothing to write this month, an older file of the same name would look like this
      // run's result. The error_code overload keeps a failed removal from throwing.
      std::filesystem::remove(a->saida->Destino(), ec);
    }
  }
  std::string texto;
  for (const std::string& a : avisos) texto += (texto.empty() ? "" : "\n") + a;
  mmAvisos->SetText(texto);
  const bool nenhuma = versao2 ? n_registros == 0 : n_ind + n_con == 0;
  MostraMensagem(nenhuma ? kNenhuma : "Arquivos de Exportação do CIH gerados com sucesso!", 2);
  for (const std::filesystem::path& p : enviados) s.SendFile(p);
}

TfrmConv_Exporta_CIH& frmConv_Exporta_CIH() { return web::Session::Current().Single<TfrmConv_Exporta_CIH>(); }

}  // namespace orv

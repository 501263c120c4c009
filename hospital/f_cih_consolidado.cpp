/*
 * Exports the consolidated CIH file of a month for the launches of a chosen period. Leaving the
 * month field proposes that month's first and last day as the period, which the clerk may change.
 * The button validates month and period and passes the export to ExportaCih as a callback. The
 * export runs one count query for each ticked source, adds the rows into totais_, and writes one
 * record per total once all sources are read. The file is then sent to the browser, or removed if
 * no row was found.
 */
#include "hospital/f_cih_consolidado.h"

#include <filesystem>

#include "hospital/u_exportacao_cih.h"
#include "hospital/u_mes_aih.h"
#include "model/u_producao_extracao.h"
#include "platform/base/text.h"
#include "platform/data/field_values.h"
#include "platform/web/session.h"
#include "shell/u_mensagens.h"
#include "shell/u_sessao.h"
#include "tables/u_arquivo_saida.h"

namespace orv {

using data::FieldText;

TfrmExporta_CIH_C::TfrmExporta_CIH_C() : web::Form("frmExporta_CIH_C") {
  SetCaption(".: Exportação para CIH  - [Consolidado]");
  SetFreeOnClose(true);
  edCompetencia = CaixaApresentacaoCih(*this, "edCompetencia");
  Add<web::Label>("lblLancamentos", "Lançamentos (De/Até)");
  edData1 = Add<web::DateEdit>("edData1");
  edData2 = Add<web::DateEdit>("edData2");
  Add<web::Label>("lblConsiderar", "Considerar Lançamentos - [Todas as Unidades]");
  chLaboratorio = Add<web::CheckBox>("chLaboratorio", "Requisições do Laboratório");
  chRaioX = Add<web::CheckBox>("chRaioX", "Requisições de Raio-X");
  chFA = Add<web::CheckBox>("chFA", "Fichas de Atendimento");
  chSADT = Add<web::CheckBox>("chSADT", "Outros Atendimentos");
  for (web::CheckBox* c : {chLaboratorio, chRaioX, chFA, chSADT}) c->SetChecked(true);
  pnQTD = Add<web::Label>("pnQTD", "CIH exportadas: 0");
  Add<web::Label>("lblComoImportar", "Como importar o arquivo gerado no CIHA");
  auto* botoes = Add<web::Panel>("pnBotoes", web::Panel::Direction::kRow);
  btnGerar = botoes->Add<web::Button>("btnGerar", "Faturar e Criar Arquivo");
  btnCancelar = botoes->Add<web::Button>("btnCancelar", "Cancelar");

  edCompetencia->OnExit = [this] { edCompetenciaExit(); };
  btnGerar->OnClick = [this] { btnGerarClick(); };
  btnCancelar->OnClick = [this] { Close(); };
}

TfrmExporta_CIH_C::~TfrmExporta_CIH_C() { cdsCIH.Close(); }

// The month text is MM/YYYY: "02/2024" gives month 2 and year 2024, and so the period 01/02/2024
// to 29/02/2024. MesValido has to be asked before the std::stoi calls, which throw on text that is
// not a number.
void TfrmExporta_CIH_C::edCompetenciaExit() {
  const std::string mes = SaiApresentacaoCih(*edCompetencia, *btnGerar, *btnCancelar);
  // Left again with the same month (the clerk passing through it on the way to the button), the period
  // stays as the clerk typed it.
  if (!aih::MesValido(mes) || mes == mes_do_periodo_) return;
  mes_do_periodo_ = mes;
  const int ano = std::stoi(mes.substr(3, 4)), numero_mes = std::stoi(mes.substr(0, 2));
  edData1->SetDate(Date::FromYMD(ano, numero_mes, 1));
  edData2->SetDate(Date::FromYMD(ano, numero_mes, Date::DaysInMonth(ano, numero_mes)));
}

void TfrmExporta_CIH_C::AcumulaCIH(const std::string& CD_PROCED, const std::string& TIPO_CIH, int64_t QUANTIDADE,
                                   const std::string& REGISTRO_ANS) {
  // The first two arguments are the same for every row, so they cannot split the totals;
  // procedure, type and ANS registration can.
  totais_.Acumula("", "", QUANTIDADE, REGISTRO_ANS, TIPO_CIH, CD_PROCED);
}

void TfrmExporta_CIH_C::btnGerarClick() {
  const std::string mes = Trim(edCompetencia->Text());
  if (!aih::MesValido(mes)) {
    MostraMensagem("Informe o mês de apresentação dos CIH's!", 2);
    edCompetencia->SetFocus();
    return;
  }
  const std::optional<Date> de = edData1->GetDate(), ate = edData2->GetDate();
  // Equal dates pass, giving a period of one day.
  if (!de || !ate || *ate < *de) {
    MostraMensagem("Informe o período dos lançamentos!", 2);
    edData1->SetFocus();
    return;
  }
  // The lambda captures the local month and dates by reference, so it must run before this method
  // returns.
  ExportaCih(*this, cdsCIH, [&] { Exporta(mes, *de, *ate); });
}

void TfrmExporta_CIH_C::Exporta(const std::string& mes, const Date& de, const Date& ate) {
  // The totals live in the form, so without this a second export would add to the first.
  totais_.Limpa();
  Tdm& d = dm();
  web::Session& s = GetSession();
  const std::filesystem::path destino =
      s.CacheDir() / (Trim(FieldText(d.cdsUA, "CNES")) + aih::MesAnoMes(mes) + "_C.TXT");
  TArquivoSaida arquivo(destino);
  int contados = 0;
  // One row per query, in the order they run. chFA appears twice because that box switches on two
  // sources, Ficha and Producao, whose rows go into the same totals.
  const struct {
    web::CheckBox* marca;
    extracao::FonteCiha fonte;
    const char* texto;
  } fontes[] = {{chLaboratorio, extracao::FonteCiha::Laboratorio, " exportando CIH's"},
                {chRaioX, extracao::FonteCiha::Radiologia, " exportando Raio-x"},
                {chFA, extracao::FonteCiha::Ficha, " exportando Fichas de Atendimento"},
                {chFA, extracao::FonteCiha::Producao, " exportando Fichas de Atendimento"},
                {chSADT, extracao::FonteCiha::Sadt, " exportando SADT"}};
  for (const auto& fonte : fontes) {
    if (!fonte.marca->Checked()) continue;
    d.AbreConsulta(cdsCIH, extracao::CihaContagem(fonte.fonte, extracao::FormaCiha::Periodo),
                   {{"DATA1", data::Variant(de)}, {"DATA2", data::Variant(ate)}});
    // Counts query rows, whatever their QUANTIDADE; Exporta uses the sum for the caption and to
    // tell whether anything was found.
    contados += cdsCIH.RecordCount();
    ShowMask(std::string("Aguarde... \r") + fonte.texto);
    s.Synchronize();
    for (cdsCIH.First(); !cdsCIH.Eof(); cdsCIH.Next())
      AcumulaCIH(FieldText(cdsCIH, "CD_PROCED"), FieldText(cdsCIH, "TIPO_CIH"),
                 cdsCIH.FieldByName("QUANTIDADE").AsLargeInt(), FieldText(cdsCIH, "REGISTRO_ANS"));
    HideMask();
  }
  cdsCIH.Close();
  // Drops the slash, so "07/2024" becomes "072024" in each record.
  const std::string mes_sem_barra = mes.substr(0, 2) + mes.substr(3);
  // Taken by value: the month is set on the copy and the accumulated totals stay as they were.
  for (ciha::Total t : totais_.Linhas()) {
    t.Mes = mes_sem_barra;
    arquivo.Grava(MontaRegistro(ciha::RegistroConsolidado(), t, ciha::DonoTotal(t)));
  }
  pnQTD->SetCaption("CIH's exportados: " + std::to_string(contados));
  // Also the outcome when no source is ticked. The error_code overload keeps a failed removal from
  // throwing, so the clerk still gets the message.
  if (contados == 0) {
    std::error_code ec;
    std::filesystem::remove(destino, ec);
    MostraMensagem("Nenhuma CIH encontrada na Apresentação informada!", 0);
    return;
  }
  // The file has to be concluded before SendFile hands it over.
  arquivo.Conclui(true);
  MostraMensagem("Arquivo de Exportação do CIH gerado com sucesso!", 2);
  s.SendFile(destino);
}

TfrmExporta_CIH_C& frmExporta_CIH_C() { return web::Session::Current().Single<TfrmExporta_CIH_C>(); }

}  // namespace orv

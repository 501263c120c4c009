/*
 * Maintains the billing competences, each identified by month and year together and covering a
 * period from DT_INI to DT_FIM. The form overrides ChaveDaLinha to give both key parts, and
 * ValidaGravacao does most of the work. It first normalises the month and refuses missing or
 * impossible data, then, for a new competence only, asks for confirmation when the period is long
 * or does not follow on from the last one.
 */
#include "tables/f_competencia.h"

#include <charconv>
#include <optional>

#include "billing/u_dm_ovlu.h"
#include "model/u_classe_cbpa.h"
#include "platform/base/datetime.h"
#include "platform/base/text.h"
#include "platform/web/data_field.h"
#include "platform/web/session.h"
#include "shell/u_mensagens.h"
#include "shell/u_sessao.h"
#include "tables/u_lista_impressa.h"

namespace orv {
namespace {

// Day zero of the Delphi date type; DataVazia treats it as no date, just like null.
const Date kDataZero = Date::FromYMD(1899, 12, 30);
// Compared with the difference between the two dates: 1 March to 5 April is 35 and passes, to 6
// April is 36 and brings up the question.
constexpr int kDiasMaximos = 35;

std::string AnoAtual() { return std::to_string(Date::Today().Year()); }

// "3" gives "03"; a text that is no whole number gives nullopt.
std::optional<std::string> MesDoisDigitos(const std::string& texto) {
  const std::string t = Trim(texto);
  int mes = 0;
  auto [p, ec] = std::from_chars(t.data(), t.data() + t.size(), mes);
  // Requires the whole text to be consumed, so 3a is refused although from_chars reads the 3. The
  // range is not checked here: 13 comes back as 13 and is left to the date check in
  // ValidaGravacao.
  if (ec != std::errc() || p != t.data() + t.size()) return std::nullopt;
  std::string s = std::to_string(mes);
  return s.size() < 2 ? "0" + s : s;
}

bool DataVazia(const data::TField& f) { return f.IsNull() || f.AsDate() == kDataZero; }

}  // namespace

TfrmCompetencia& frmCompetencia() { return web::Session::Current().Single<TfrmCompetencia>(); }

TfrmCompetencia::TfrmCompetencia()
    : TfrmCadastro({.nome = "frmCompetencia",
                    .caption = ".: Cadastro de Competências",
                    .direito = "F_Competencia",
                    .classe = &TCbpa::Classe(),
                    .chave = "MES",
                    .descricao = "ANO",
                    .titulo_detalhes = "Detalhes da Competência",
                    .colunas = {{"ANO", " Ano"}, {"MES", " Mês"}, {"DT_INI", " Vigência de"}, {"DT_FIM", " Até"}},
                    .ordena_pela_chave = false,
                    .fecha_ao_cancelar = true},
                   dmOvlu().cdsCompetencia) {
  edMes = EditPesquisa("edMes", "Mês", false);
  edMes->SetMaxLength(2);
  edMes->SetCharacters(web::Characters::kDigits);
  edAno = EditPesquisa("edAno", "Ano", false);
  edAno->SetMaxLength(4);
  edAno->SetCharacters(web::Characters::kDigits);
  edAno->SetText(AnoAtual());

  data::TClientDataSet& cds = Registro();
  auto* pnMesAno = pnDetalhes->Add<web::Panel>("pnMesAno", web::Panel::Direction::kRow);
  pnMesAno->SetTitle("Mês/Ano");
  dbeMES = pnMesAno->Add<web::DBEdit>("dbeMES");
  dbeMES->SetMaxLength(2);
  dbeMES->SetCharacters(web::Characters::kDigits);
  dbeMES->SetField(web::DataField(cds, "MES"));
  dbeANO = pnMesAno->Add<web::DBEdit>("dbeANO");
  dbeANO->SetMaxLength(4);
  dbeANO->SetCharacters(web::Characters::kDigits);
  dbeANO->SetField(web::DataField(cds, "ANO"));
  auto* pnPeriodo = pnDetalhes->Add<web::Panel>("pnPeriodo", web::Panel::Direction::kRow);
  pnPeriodo->SetTitle("Período de Abrangência (De/Até)");
  dtpDT_INI = pnPeriodo->Add<web::DBDateEdit>("dtpDT_INI");
  dtpDT_INI->SetField(web::DataField(cds, "DT_INI"));
  dtpDT_FIM = pnPeriodo->Add<web::DBDateEdit>("dtpDT_FIM");
  dtpDT_FIM->SetField(web::DataField(cds, "DT_FIM"));

  // Closes the record with the form, so the next showing does not start on the one left open.
  OnClose = [this](web::CloseAction&) { Registro().Close(); };
}

// The constructor's year is set only once, so a quick insert puts the current year back in the
// filter, replacing whatever an earlier search left there.
void TfrmCompetencia::AoMostrar() {
  if (Tag() == kTagInsercaoRapida) edAno->SetText(AnoAtual());
}

// Each filled box adds an exact comparison, so the text must equal the stored value. A blank box
// adds nothing, and with both blank the statement is unchanged.
void TfrmCompetencia::MontaPesquisa(std::string& sql, std::vector<data::TParam>& params) {
  if (!Trim(edAno->Text()).empty()) {
    sql += " AND ANO = :ANO";
    params.push_back({"ANO", data::Variant(edAno->Text())});
  }
  if (!Trim(edMes->Text()).empty()) {
    sql += " AND MES = :MES";
    params.push_back({"MES", data::Variant(edMes->Text())});
  }
}

// The month alone does not identify a row, since 03 occurs in every year; the year has to go with
// it.
std::vector<data::TParam> TfrmCompetencia::ChaveDaLinha() {
  return {{"MES", data::Variant(cdsLista.FieldByName("MES").AsString())},
          {"ANO", data::Variant(cdsLista.FieldByName("ANO").AsString())}};
}

// CampoChave names only the month, so the year, the other half of the key, is enabled here and
// disabled again in AposAlterar.
void TfrmCompetencia::AposIncluir() {
  dbeANO->SetEnabled(true);
  dbeMES->SetFocus();
}

void TfrmCompetencia::AposAlterar() {
  dbeANO->SetEnabled(false);
  dtpDT_INI->SetFocus();
}

bool TfrmCompetencia::ValidaGravacao() {
  data::TClientDataSet& cds = Registro();
  data::TField& mes = cds.FieldByName("MES");
  data::TField& ano = cds.FieldByName("ANO");
  if (Trim(mes.AsString()).empty() || Trim(ano.AsString()).empty()) {
    MostraMensagem("A Competência é obrigatória!", 0);
    dbeMES->SetFocus();
    return false;
  }
  const std::optional<std::string> mes_digitos = MesDoisDigitos(mes.AsString());
  // The two-digit month is written back to the record before the date is parsed, so 3 is both
  // checked and saved as 03.
  if (mes_digitos) mes.SetAsString(*mes_digitos);
  // Parsing the first day of the month checks month and year at once: 03 and 2024 give 01/03/2024,
  // while month 13 gives no date.
  if (!mes_digitos || !Date::ParseBR("01/" + mes.AsString() + "/" + ano.AsString())) {
    MostraMensagem("A Competência informada é inválida!", 1);
    dbeMES->SetFocus();
    return false;
  }
  data::TField& inicio = cds.FieldByName("DT_INI");
  data::TField& fim = cds.FieldByName("DT_FIM");
  if (DataVazia(inicio)) {
    MostraMensagem("A Data Inicial é obrigatória!", 0);
    dtpDT_INI->SetFocus();
    return false;
  }
  if (DataVazia(fim)) {
    MostraMensagem("A Data Final é obrigatória!", 0);
    dtpDT_FIM->SetFocus();
    return false;
  }
  // The two questions below apply only to a new competence; a change to an existing one is
  // accepted at this point.
  if (cds.State() != data::dsInsert) return true;

  if (fim.AsDate().Days() - inicio.AsDate().Days() > kDiasMaximos &&
      MostraPergunta("O Período informado para a competência é superior a 35 dias! \rProvavelmente esteja "
                     "incorreto.\r\rDeseja continuar mesmo assim?",
                     3, 3, false) != web::mrYes)
    return false;

  // Reads the last end date through the shared reader cdsGet_Values, which must be closed on both
  // paths: before the exception goes on, and after a normal read.
  Tdm& d = dm();
  Date ultima = kDataZero;
  try {
    d.AbreLeitor(d.cdsGet_Values, TCbpa::Classe().Get_SQL(kSGBD, 4));
    if (!d.cdsGet_Values.IsEmpty() && !d.cdsGet_Values.Fields(0).IsNull()) ultima = d.cdsGet_Values.Fields(0).AsDate();
  } catch (...) {
    Tdm::FechaLeitor(d.cdsGet_Values);
    throw;
  }
  Tdm::FechaLeitor(d.cdsGet_Values);
  // A new period should start the day after the last one ended: after 31/03/2024, 01/04/2024
  // passes without a question. Any other start date is saved only if the user answers yes.
  if (ultima.AddDays(1) != inicio.AsDate() &&
      MostraPergunta("A Data Inicial informada não confere com o Término da última competência cadastrada! "
                     "\rProvavelmente esteja incorreta.\r\rDeseja continuar mesmo assim?",
                     3, 3, false) != web::mrYes)
    return false;
  return true;
}

std::string TfrmCompetencia::PerguntaExclusao() {
  data::TClientDataSet& cds = Registro();
  return "Deseja excluir a competência " + cds.FieldByName("MES").AsString() + "/" + cds.FieldByName("ANO").AsString() +
         " ?";
}

bool TfrmCompetencia::Imprime() {
  ImprimeLista(cdsLista, "Competencia", "competencia.json", false);
  return true;
}

}  // namespace orv

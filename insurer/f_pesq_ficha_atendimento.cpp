/*
 * Searches attendance sheets and lets the user pick one. On show the form restores the observation
 * box and resets the dates to today; Pesquisa then turns the boxes, dates and typed text into SQL
 * conditions with matching parameters and passes them to AbreLista. Rows are coloured from their
 * own fields, and OK closes the dialog only if a sheet is there and its unit is acceptable. The
 * chosen sheet stays as the current record of cdsPesquisa.
 */
#include "insurer/f_pesq_ficha_atendimento.h"

#include <charconv>

#include "model/u_classe_fichaatendimento.h"
#include "platform/base/collate.h"
#include "platform/base/text.h"
#include "platform/web/session.h"
#include "shell/u_filtro_datas.h"
#include "shell/u_funcoes.h"
#include "shell/u_mensagens.h"
#include "shell/u_sessao.h"

namespace orv {
namespace {

constexpr const char* kTelaPesqFichaAtendimento = "PESQ_FA";
// The values are positions in the combo's campos list and also index kIndices and kColunas, so all
// four must keep the same order.
enum CampoPesqFichaAtendimento { kPaciente, kProfissional, kNumero };
constexpr int kCinza = 0x808080;

}  // namespace

// Tries the names first, then a number. "$00FF0000" is read as hexadecimal and gives 0xFF0000, the
// value of clBlue; "255" is read as decimal and gives 0x0000FF, clRed.
int CorDoTexto(const std::string& texto) {
  static const std::pair<const char*, int> kNomes[] = {
      {"clBlack", 0x000000},   {"clMaroon", 0x000080}, {"clGreen", 0x008000},      {"clOlive", 0x008080},
      {"clNavy", 0x800000},    {"clPurple", 0x800080}, {"clTeal", 0x808000},       {"clGray", 0x808080},
      {"clSilver", 0xC0C0C0},  {"clRed", 0x0000FF},    {"clLime", 0x00FF00},       {"clYellow", 0x00FFFF},
      {"clBlue", 0xFF0000},    {"clFuchsia", 0xFF00FF}, {"clAqua", 0xFFFF00},      {"clWhite", 0xFFFFFF},
      {"clMoneyGreen", 0xC0DCC0}, {"clSkyBlue", 0xF0CAA6}, {"clCream", 0xF0FBFF}, {"clMedGray", 0xA4A0A0},
  };
  const std::string t = Trim(texto);
  for (const auto& [nome, cor] : kNomes)
    if (SameText(t, nome)) return cor;
  if (t.empty()) return -1;
  const bool hexa = t[0] == '$';
  const char* inicio = t.data() + (hexa ? 1 : 0);
  const char* fim = t.data() + t.size();
  // Wider than int, so that eight hexadecimal digits such as "$FF0000FF" fit; the mask below then
  // drops the top byte and leaves 0x0000FF.
  long long valor = 0;
  auto [p, ec] = std::from_chars(inicio, fim, valor, hexa ? 16 : 10);
  // The whole text must be a number: "12x" stops before the end, "$" has no digits, "-5" is
  // negative and an overlong number overflows, and each gives -1.
  if (ec != std::errc() || p != fim || inicio == fim || valor < 0) return -1;
  return static_cast<int>(valor & 0xFFFFFF);
}

TfrmPesq_FichaAtendimento& frmPesq_FichaAtendimento() {
  return web::Session::Current().Single<TfrmPesq_FichaAtendimento>();
}

TfrmPesq_FichaAtendimento::TfrmPesq_FichaAtendimento()
    : TfrmPesquisa({.nome = "frmPesq_FichaAtendimento",
                    .caption = "Localizando Ficha de Atendimento",
                    .tela = kTelaPesqFichaAtendimento,
                    .campos = {"Nome Paciente", "Nome Profissional", "Nº FA"},
                    .colunas = {{"IMG_ENCERRADA", "Encerrada "},
                                {"NFICHA", "Ficha"},
                                {"DATA", "Data"},
                                {"PACIENTE", "Paciente"},
                                {"CD_LEITO", "Leito"},
                                {"CONVENIO", "Convênio"},
                                {"QTD_REQ", "Req. Farm."},
                                {"MEDICO", "Profissional"},
                                {"ESPECIFICACAO", "Especialidade"},
                                {"DE_SETOR", "Setor"}}}) {
  cxHoje = pnAdicional->Add<web::CheckBox>("cxHoje");
  pnPeriodo = pnAdicional->Add<web::Panel>("pnPeriodo", web::Panel::Direction::kRow);
  pnPeriodo->Add<web::Label>("lblPeriodo", "Lançadas no período (de/até):");
  edData1 = pnPeriodo->Add<web::DateEdit>("edData1");
  edData2 = pnPeriodo->Add<web::DateEdit>("edData2");
  chObservacao = pnAdicional->Add<web::CheckBox>("chObservacao", "Somente em observação");
  cxHoje->OnClick = [this] { cxHojeClick(); };
  cmbCampo->OnChange = [this] { cmbCampoChange(); };
  btnok->OnClick = [this] { btnokClick(); };
  dbgLista->SetPageSize(12);
  if (web::GridColumn* encerrada = dbgLista->FindColumn("IMG_ENCERRADA")) {
    encerrada->Image = true;
    encerrada->ImageUrls = {"imgs/vantarel/desmarcado.svg", "imgs/vantarel/marcado.svg"};
    dbgLista->ColumnsChanged();
  }
  data::TField& img =
      cdsPesquisa.AddField("IMG_ENCERRADA", data::FieldType::Integer, 0, data::FieldKind::Calculated);
  img.DisplayLabel = "Encerrada ";
  // The 0 or 1 selects the image: "S" in POSCONSULTA gives 1, the ticked one, and anything else
  // the unticked one.
  cdsPesquisa.OnCalcFields = [](data::TClientDataSet& d) {
    d.FieldByName("IMG_ENCERRADA").SetAsInteger(d.FieldByName("POSCONSULTA").AsString() == "S" ? 1 : 0);
  };
  dbgLista->OnRowColor = [](data::TClientDataSet& d, int& fundo, int& fonte) {
    // A readable COR_GRID takes precedence and sets the background. With a null or unreadable one
    // the result is -1, and a filled CD_MOTIVO_FALTA greys the text instead.
    const int cor = d.FieldByName("COR_GRID").IsNull() ? -1 : CorDoTexto(d.FieldByName("COR_GRID").AsString());
    if (cor >= 0) {
      fundo = cor;
      fonte = 0;
    } else if (!IsBlank(d.FieldByName("CD_MOTIVO_FALTA").AsString())) {
      fonte = kCinza;
    }
  };
  // The observation box is a preference of its own beside the two combos.
  OnClose = [this](web::CloseAction&) {
    UniFormClose();
    Tdm& d = dm();
    const int usuario = UniMainModule().CodigoUsuario;
    // Loaded again for this user and screen before the value is set, as AoMostrar closes the
    // preferences once it has read them.
    d.CarregaPreferencias(usuario, kTelaPesqFichaAtendimento);
    d.SetPreferencia("OBSERVACAO", BoolToStrSQL(chObservacao->Checked()), usuario, kTelaPesqFichaAtendimento);
    d.GravaPreferencias();
  };
}

void TfrmPesq_FichaAtendimento::AoMostrar() {
  Tdm& d = dm();
  d.CarregaPreferencias(UniMainModule().CodigoUsuario, kTelaPesqFichaAtendimento);
  // A user with no stored choice starts with the box cleared.
  chObservacao->SetChecked(d.GetPreferencia("OBSERVACAO", "FALSE") == "TRUE");
  d.FechaPreferencias();
  const Date hoje = d.Relogio().date;
  cxHoje->SetCaption("Somente lançadas em " + hoje.FormatBR());
  edData1->SetDate(hoje);
  edData2->SetDate(hoje);
  cxHoje->SetChecked(true);
  // Called directly, so that the period panel matches the box without relying on SetChecked to
  // raise the click.
  cxHojeClick();
  edConteudo->SetFocus();
}

void TfrmPesq_FichaAtendimento::cxHojeClick() {
  const bool hoje = cxHoje->Checked();
  pnPeriodo->SetVisible(!hoje);
  pnAdicional->SetHeight(hoje ? 25 : 60);
}

void TfrmPesq_FichaAtendimento::cmbCampoChange() {
  static const char* const kIndices[] = {"PACIENTE", "MEDICO", "NFICHA"};
  const int campo = cmbCampo->ItemIndex();
  // Sorts the list by the field being searched; with nothing selected (-1) the order stays. The
  // text is cleared either way, as it was typed for the previous field.
  if (campo >= 0 && campo <= kNumero) cdsPesquisa.SetIndexFieldNames(kIndices[campo]);
  edConteudo->SetText("");
}

// Each filter adds its " AND" text together with its parameter, so the two must change as a pair,
// and the base statement must already end inside a WHERE clause. The dates are validated only when
// the period is in use.
void TfrmPesq_FichaAtendimento::Pesquisa() {
  if (!cxHoje->Checked() && !DatasDoFiltroValidas({edData1, edData2})) return;
  std::string sql = TFichaatendimento::Classe().Get_SQL(kSGBD, 8);
  std::vector<data::TParam> params;
  Tdm& d = dm();
  if (cxHoje->Checked()) {
    sql += " AND F.DATA = :HOJE";
    params.push_back({"HOJE", data::Variant(d.Relogio().date)});
  } else {
    // Each end is optional and inclusive: with only the first date filled, sheets from that day
    // onwards are listed.
    if (DataPreenchida(edData1->Text()) && edData1->GetDate()) {
      sql += " AND F.DATA >= :DATA1";
      params.push_back({"DATA1", data::Variant(*edData1->GetDate())});
    }
    if (DataPreenchida(edData2->Text()) && edData2->GetDate()) {
      sql += " AND F.DATA <= :DATA2";
      params.push_back({"DATA2", data::Variant(*edData2->GetDate())});
    }
  }
  const std::string texto = UpperCase(Trim(edConteudo->Text()));
  if (!texto.empty()) {
    static const char* const kColunas[] = {"P.NOME", "M.NOME", "CAST(F.NFICHA AS VARCHAR(12))"};
    const int campo = cmbCampo->ItemIndex();
    // The number is cast to text so that it can go through the same text match as the names. A
    // combo index out of range searches by patient.
    sql += " AND " + Semelhante(kColunas[campo >= 0 && campo <= kNumero ? campo : kPaciente]);
    params.push_back({"CONTEUDO", data::Variant(Padrao(texto))});
  }
  if (chObservacao->Checked()) {
    // An 'A' sheet counts as in observation until its discharge moment: with discharge at 18:00 it
    // is listed at 17:59 but not at 18:00.
    sql += " AND (F.FLG_OBSERVACAO = 'S' OR (F.FLG_OBSERVACAO = 'A' AND F.DT_ALTA + F.HR_ALTA > :AGORA))";
    params.push_back({"AGORA", data::Variant(d.Relogio())});
  }
  // Bound even when it is 0, because the base statement, not the text added here, uses it.
  params.push_back({"CD_UNIDADE", data::Variant(vUnidade)});
  AbreLista(sql, std::move(params), "PACIENTE");
}

// With no rows, or a refused unit, no modal result is set and the dialog stays open for another
// choice.
void TfrmPesq_FichaAtendimento::btnokClick() {
  if (cdsPesquisa.IsEmpty()) return;
  if (vSomenteUnidadeAtual &&
      cdsPesquisa.FieldByName("CD_UNIDADE").AsInteger() != dm().cdsUA.FieldByName("CD_UNIDADE").AsInteger()) {
    MostraMensagem("A Ficha de Atendimento selecionada pertence a outra unidade!", 2);
    return;
  }
  SetModalResult(web::mrOk);
}

}  // namespace orv

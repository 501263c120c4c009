/*
 * Searches admissions by patient, admission date, discharge date or presentation, together with a
 * filter on whether a discharge date is present. The position in cbFiltro decides the mask and
 * option combo in MostraCampo and the condition in Pesquisa. A change by the user passes through
 * cbFiltroChange, which also empties the text. vModulo can add one more condition and must be set
 * before the search.
 */
#include "tables/f_pesq_internacao.h"

#include "model/u_classe_Internacao.h"
#include "platform/base/collate.h"
#include "platform/base/text.h"
#include "platform/web/session.h"
#include "shell/u_funcoes.h"

namespace orv {
namespace {

// Positions of the entries in .campos; a new order there must be repeated here.
enum CampoPesqInternacao { kPaciente, kDataInternacao, kDataAlta, kApresentacaoInternacao };
// Positions in cbSituacao. kTodas has no condition of its own in Pesquisa.
enum Situacao { kAbertas, kAltas, kTodas };

}  // namespace

TfrmPesq_Internacao& frmPesq_Internacao() { return web::Session::Current().Single<TfrmPesq_Internacao>(); }

TfrmPesq_Internacao::TfrmPesq_Internacao()
    : TfrmPesquisa({.nome = "frmPesq_Internacao",
                    .caption = "Localizando Internações",
                    .tela = "INTERNACAO_PESQUISA",
                    .campos = {"Paciente", "Data Internação", "Data da Alta", "Apresentação"},
                    .colunas = {{"CD_INTERNACAO", "Internação"},
                                {"DT_INTERNA", "Entrada"},
                                {"NOME", "Paciente"},
                                {"CONVENIO", "Convênio"},
                                {"DT_SAIDA", "Alta"},
                                {"DE_CLINICA", "Clínica"},
                                {"AIH", "AIH"},
                                {"APRESENTACAO", "Apres."},
                                {"FLG_REAPRESENTACAO", "Reap."},
                                {"FLG_GLOSADA", "Glos."}},
                    .nome_campo = "cbFiltro",
                    .nome_opcao = "cbOpcao"}) {
  pnAdicional->SetTitle("Situação");
  cbSituacao = pnAdicional->Add<web::ComboBox>("cbSituacao");
  cbSituacao->SetItems({"Somente Abertas", "Somente Altas", "Todas"});
  cbSituacao->SetItemIndex(kTodas);
  cbFiltro->OnChange = [this] { cbFiltroChange(); };
}

std::vector<std::pair<std::string, web::ComboBox*>> TfrmPesq_Internacao::Preferencias() {
  return {{"OPCAO", cbOpcao}, {"FILTRO", cbFiltro}, {"SITUACAO", cbSituacao}};
}

// MostraCampo is called instead of cbFiltroChange because the latter would empty the text and, for
// the presentation field, replace a restored situation with kAltas.
void TfrmPesq_Internacao::AoMostrar() {
  // The restored field brings its mask and option combo with it.
  MostraCampo();
  edConteudo->SetFocus();
}

void TfrmPesq_Internacao::MostraCampo() {
  const int campo = cbFiltro->ItemIndex();
  cbOpcao->SetVisible(campo == kPaciente);
  edConteudo->SetMask(campo == kApresentacaoInternacao ? "99/9999" : campo == kPaciente ? "" : "99/99/9999");
}

void TfrmPesq_Internacao::cbFiltroChange() {
  edConteudo->SetText("");
  // Picking the presentation moves the situation to the discharged ones; the user can still choose
  // another before searching.
  if (cbFiltro->ItemIndex() == kApresentacaoInternacao) cbSituacao->SetItemIndex(kAltas);
  MostraCampo();
  edConteudo->SetFocus();
}

void TfrmPesq_Internacao::Pesquisa() {
  std::vector<std::string> condicoes;
  std::vector<data::TParam> params;
  const int campo = cbFiltro->ItemIndex();
  const std::string texto = UpperCase(Trim(edConteudo->Text()));
  // A masked edit left empty holds only the mask's literals.
  if (!SomenteNumeros(texto).empty() || (campo == kPaciente && !texto.empty())) {
    // Letters alone get here just for the patient field: "SILVA" searches by name, while an
    // unfilled date mask has no digits and adds no condition.
    if (campo == kPaciente) {
      condicoes.push_back(Semelhante("P.NOME"));
      params.push_back({"CONTEUDO", data::Variant(Padrao(texto))});
    } else if (campo == kApresentacaoInternacao) {
      condicoes.push_back("(I.APRESENTACAO = :CONTEUDO)");
      params.push_back({"CONTEUDO", data::Variant(texto)});
    } else {
      condicoes.push_back(campo == kDataInternacao ? "(I.DT_INTERNA = :CONTEUDO)" : "(I.DT_SAIDA = :CONTEUDO)");
      params.push_back({"CONTEUDO", data::Variant(StrToDate(texto))});
    }
  }
  if (cbSituacao->ItemIndex() == kAbertas) condicoes.push_back("(I.DT_SAIDA IS NULL)");
  if (cbSituacao->ItemIndex() == kAltas) condicoes.push_back("(NOT I.DT_SAIDA IS NULL)");
  // Applies on top of the chosen situation and the typed text.
  if (vModulo == "H") condicoes.push_back(" (I.FLG_REAPRESENTACAO = 'N') ");
  AbreLista(TInternacao::Classe().Get_SQL(kSGBD, 28) + Onde(condicoes), std::move(params), "NOME");
}

}  // namespace orv

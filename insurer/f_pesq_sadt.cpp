/*
 * Looks up SADT orders in the TfrmPesquisa dialog, by patient name or by date. The filter combo
 * decides both how the edit is masked and how Pesquisa reads it, so MostraCampo and Pesquisa test
 * the same index. The working unit is bound in either case, and an empty edit adds no further
 * condition.
 */
#include "insurer/f_pesq_sadt.h"

#include "model/u_classe_sadt.h"
#include "platform/base/text.h"
#include "platform/web/session.h"
#include "shell/u_funcoes.h"
#include "shell/u_sessao.h"

namespace orv {
namespace {

// Positions in the `campos` list of the constructor.
enum CampoPesqSadt { kPacienteSadt, kData };

}  // namespace

TfrmPesq_SADT& frmPesq_SADT() { return web::Session::Current().Single<TfrmPesq_SADT>(); }

TfrmPesq_SADT::TfrmPesq_SADT()
    : TfrmPesquisa({.nome = "frmPesq_SADT",
                    .caption = "Localizando SADT",
                    .campos = {"Paciente", "Dt. Atendimento"},
                    .colunas = {{"NFICHA", "Nº SADT"},
                                {"DATA", "Data"},
                                {"PACIENTE", "Paciente"},
                                {"CONVENIO", "Convênio"},
                                {"ESPECIFICACAO", "Especialidade"}},
                    .nome_campo = "cbFiltro",
                    .nome_opcao = "cbOpcao"}) {
  cbFiltro->SetFieldLabel("Situação");
  cbFiltro->OnChange = [this] { cbFiltroChange(); };
}

void TfrmPesq_SADT::AoMostrar() {
  MostraCampo();
  edConteudo->SetFocus();
}

// The match option is hidden for dates because Pesquisa compares them by equality.
void TfrmPesq_SADT::MostraCampo() {
  const bool data = cbFiltro->ItemIndex() == kData;
  cbOpcao->SetVisible(!data);
  edConteudo->SetMask(data ? "99/99/9999" : "");
}

void TfrmPesq_SADT::cbFiltroChange() {
  // Emptied before the mask changes, so a name is not carried into the date mask or the reverse.
  edConteudo->SetText("");
  MostraCampo();
  edConteudo->SetFocus();
}

void TfrmPesq_SADT::Pesquisa() {
  std::string sql = TSadt::Classe().Get_SQL(kSGBD, 10);
  std::vector<data::TParam> params = {
      {"CD_UNIDADE", data::Variant(dm().cdsUA.FieldByName("CD_UNIDADE").AsInteger())}};
  const std::string texto = UpperCase(Trim(edConteudo->Text()));
  if (cbFiltro->ItemIndex() == kData) {
    // A masked edit left empty holds only the mask's literals.
    if (!SomenteNumeros(texto).empty()) {
      sql += " AND S.DATA = :CONTEUDO";
      params.push_back({"CONTEUDO", data::Variant(StrToDate(texto))});
    }
  } else if (!texto.empty()) {
    sql += " AND " + Semelhante("P.NOME");
    params.push_back({"CONTEUDO", data::Variant(Padrao(texto))});
  }
  AbreLista(sql, std::move(params), "PACIENTE");
}

}  // namespace orv

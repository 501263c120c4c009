/*
 * Supplies the query, columns and report settings for the medicines a patient has collected, and
 * leaves the running of the form to TfrmPaciente_Historico. What it adds itself is PROXIMA, a
 * release date worked out for each row from the date, quantity and daily dose.
 */
#include "patients/f_paciente_historico_produtos.h"

#include "model/u_classe_itens.h"
#include "patients/u_relatorios_pacientes.h"
#include "platform/web/session.h"
#include "shell/u_sessao.h"

namespace orv {
namespace {

namespace paciente_historico_produtos {
TDefinicaoHistorico Definicao() {
  return {
      .nome = "frmPaciente_Historico_Produtos",
      .caption = ".: Histórico dos Medicamentos Retirados por Paciente",
      .sql = [] { return TItens::Classe().Get_SQL(kSGBD, 3); },
      .colunas = {{"DATAS", "Data"},
                  {"DISC1", "Medicamento"},
                  {"UNID1", "Unid."},
                  {"QUAN2", "Quant."},
                  {"LOTE", "Lote"},
                  {"DOSE_DIARIA", "D. Diária"},
                  {"PROXIMA", "Liberação"},
                  {"POSOLOGIA", "Posologia"},
                  {"NOMEFANTASIA", "Local da Retirada"},
                  {"USUARIO", "Usuário que registrou"},
                  {"MEDICO", "Médico que Receitou"},
                  {"OBSERVACAO", "Observação"}},
      .cor = {},
      .desenho = LayoutPacientes("historico_produtos.json"),
      .origem = "LISPRODPAC",
      .descricao = "Histórico de Medicamentos Retirados",
  };
}
}  // namespace paciente_historico_produtos

// Keeps a null column apart from a real zero: a row with quantity 30 and no daily dose passes 30
// and an empty optional to ProximaLiberacao, not 30 and 0.
template <class T>
std::optional<T> Valor(const data::TField& f, T (data::TField::*leitura)() const) {
  if (f.IsNull()) return std::nullopt;
  return (f.*leitura)();
}

}  // namespace

TfrmPaciente_Historico_Produtos::TfrmPaciente_Historico_Produtos()
    : TfrmPaciente_Historico(paciente_historico_produtos::Definicao()) {
  // The PROXIMA column of the definition relies on this field, so both names must match. It is a
  // text of at most 10 characters.
  cdsHistorico.AddField("PROXIMA", data::FieldType::String, 10, data::FieldKind::Calculated);
  cdsHistorico.OnCalcFields = [](data::TClientDataSet& d) {
    d.FieldByName("PROXIMA").SetAsString(
        ProximaLiberacao(Valor(d.FieldByName("DATAS"), &data::TField::AsDate),
                         Valor(d.FieldByName("QUAN2"), &data::TField::AsDecimal),
                         Valor(d.FieldByName("DOSE_DIARIA"), &data::TField::AsDecimal)));
  };
}

TfrmPaciente_Historico_Produtos& frmPaciente_Historico_Produtos() {
  return web::Session::Current().Single<TfrmPaciente_Historico_Produtos>();
}

}  // namespace orv

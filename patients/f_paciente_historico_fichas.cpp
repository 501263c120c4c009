/*
 * Supplies the query, columns, row colours and report settings for a patient's attendance history,
 * and leaves the running of the form to TfrmPaciente_Historico. Nothing is overridden here, so a
 * change in content belongs in Definicao.
 */
#include "patients/f_paciente_historico_fichas.h"

#include "model/u_classe_fichaatendimento.h"
#include "patients/u_relatorios_pacientes.h"
#include "platform/base/text.h"
#include "platform/web/session.h"
#include "shell/u_sessao.h"

namespace orv {
namespace {

// Written with blue in the high byte: 0x808000 is equal blue and green with no red.
constexpr int kTealPacienteHistoricoFichas = 0x808000;
constexpr int kBrancoPacienteHistoricoFichas = 0xFFFFFF;

TDefinicaoHistorico Definicao() {
  return {
      .nome = "frmPaciente_Historico_Fichas",
      .caption = ".: Histórico de Fichas por Paciente",
      .sql = [] { return TFichaatendimento::Classe().Get_SQL(kSGBD, 27); },
      .colunas = {{"TIPO", "Tipo"},
                  {"DATA", "Data"},
                  {"ESPECIALIDADE", "Especialidade"},
                  {"MEDICO", "Profissional"},
                  {"UNIDADE", "Unidade de Atendimento"},
                  {"CONVENIO", "Convênio"}},
      // A missed visit is a row with an absence reason.
      .cor =
          [](data::TClientDataSet& d, int& fundo, int& fonte) {
            // FindField allows for a result without this column, in which case no row is coloured.
            // A reason made of blanks is trimmed away and counts as none.
            const data::TField* falta = d.FindField("CD_MOTIVO_FALTA");
            if (falta && !Trim(falta->AsString()).empty())
              fundo = kBrancoPacienteHistoricoFichas, fonte = kTealPacienteHistoricoFichas;
          },
      .desenho = LayoutPacientes("historico_fichas.json"),
      .origem = "LISFAPAC",
      .descricao = "Histórico de Atendimentos do Paciente",
      .le_lista = true,
  };
}

}  // namespace

TfrmPaciente_Historico_Fichas::TfrmPaciente_Historico_Fichas()
    : TfrmPaciente_Historico(Definicao()) {}

TfrmPaciente_Historico_Fichas& frmPaciente_Historico_Fichas() {
  return web::Session::Current().Single<TfrmPaciente_Historico_Fichas>();
}

}  // namespace orv

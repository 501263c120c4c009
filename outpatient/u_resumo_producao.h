// What the BPA and RAAS production summaries share: their first filter boxes (competence, professional,
// patient, CBO, procedure), the competence looked up in the competences' register, the filter's lines and
// the list printed with them.
#pragma once

#include <string>
#include <vector>

namespace orv::data {
class TClientDataSet;
}  // namespace orv::data

namespace orv::web {
class Button;
class DBGrid;
class Edit;
class Form;
class Panel;
}  // namespace orv::web

namespace orv {

// The form's filter boxes the summaries start with, each search box with its "..." button.
struct TCaixasProducao {
  web::Edit*& edCompetencia;
  web::Edit*& edProfissional;
  web::Button*& btnBusca_Profissional;
  web::Edit*& edPaciente;
  web::Button*& btnBusca_Paciente;
  web::Edit*& edCBO;
  web::Button*& btnBusca_CBO;
  web::Edit*& edProcedimento;
  web::Button*& btnBusca_Procedimento;
};
// Adds them to `filtros` in that order, the competence masked "99/9999".
void MontaCaixasProducao(web::Panel& filtros, const TCaixasProducao& caixas);

// On show: the form configured, the current month's competence typed, the grid's pages fitted, the focus
// on the competence.
void MostraResumoProducao(web::Form& form, web::Edit& competencia, web::DBGrid& grade);

// Opens `competencias` on the typed competence's register row; false, after its message and with the
// focus back on the box, when there is none.
bool AbreCompetenciaProducao(data::TClientDataSet& competencias, web::Edit& competencia);

// The filter's lines for the boxes that are filled: the competence, the professional's and patient's
// names as the list's current row has them, the CBO and procedure as typed.
std::vector<std::string> LinhasFiltroProducao(const data::TClientDataSet& lista, const web::Edit& competencia,
                                              const web::Edit& profissional, const web::Edit& paciente,
                                              const web::Edit& cbo, const web::Edit& procedimento);

// Prints the list (nothing when it is closed or empty) through the built-in layout `layout`, its filter
// box showing `linhas`.
void ImprimeListaProducao(const data::TClientDataSet& lista, const std::string& titulo, const char* layout,
                          const std::vector<std::string>& linhas);

}  // namespace orv

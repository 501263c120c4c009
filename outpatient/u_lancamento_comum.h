// What the outpatient launch forms share: the lookups that write a procedure, CID or service and
// classification into a row, the speciality taken from the professional's specialities in the working
// unit, and combos whose items stand for codes of a field.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "platform/data/dataset.h"
#include "platform/web/controls.h"
#include "platform/web/db_controls.h"

namespace orv {

// The SUS procedure lookup for occupation `cbo`; on OK CD_PROCED of the row of `ds` (in edit), with
// PROCED (the chosen NOME) and VALOR when asked. False when nothing was chosen.
bool PesquisaProcedimentoLinha(data::TClientDataSet& ds, const std::string& cbo, bool nome, bool valor);
// The CID lookup for the row's procedure; on OK its CD_CID.
bool PesquisaCidLinha(data::TClientDataSet& ds);
// The service/classification lookup for the row's service and procedure and `especialidade`; on OK
// CD_CLASS is cleared, then CD_SERVICO and CD_CLASS take the chosen pair.
bool PesquisaServicoClassificacaoLinha(data::TClientDataSet& ds, const std::string& especialidade);
// The professional lookup; on OK CD_MEDICO of the row, and the chosen FLG_GENERICO into `generico`
// when given.
bool PesquisaProfissionalLinha(data::TClientDataSet& ds, std::string* generico);

// The professional of `registro` left its edit: his generic flag into `generico`, and CD_ESPEC from his
// specialities in the working unit (none: unchanged; one: taken; several: chosen in the dialog).
void EspecialidadeDoProfissional(data::TClientDataSet& registro, std::string& generico);

// Ties `combo` to field `campo` of `ds`: item i stands for codes[i]. The binding goes into `ligacoes`.
void LigaComboCodigo(web::ComboBox* combo, std::vector<std::string> itens, std::vector<std::string> codigos,
                     data::TClientDataSet& ds, const std::string& campo,
                     std::vector<std::unique_ptr<web::FieldBinding>>& ligacoes);

// A text field's value, trimmed; a row being inserted counts ("" when closed or the field is absent).
std::string TextoLinha(const data::TClientDataSet& ds, const char* campo);

// The refusal of a stored sheet without its type (CD_TIPOFICHA, which the care module gives every sheet
// and the save requires), naming the sheet; "" when the sheet has one.
std::string SemTipoFicha(const data::TClientDataSet& ficha);

}  // namespace orv

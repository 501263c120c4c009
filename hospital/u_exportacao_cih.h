// What the two CIHA exports (every unit's and the consolidated one) do alike: the presentation box and its
// leaving, and the run that tells a refused value or a file that could not be written.
#pragma once

#include <functional>
#include <string>

namespace orv::data {
class TClientDataSet;
}  // namespace orv::data

namespace orv::web {
class Button;
class Container;
class Edit;
class Form;
}  // namespace orv::web

namespace orv {

// The presentation box `nome` in `pai`, labelled "Apresentação" and masked "99/9999".
web::Edit* CaixaApresentacaoCih(web::Container& pai, const char* nome);

// On leaving the presentation box: "" with the focus sent to `cancelar` when only its mask is left; else
// `gerar` enabled and the month typed.
std::string SaiApresentacaoCih(const web::Edit& apresentacao, web::Button& gerar, web::Button& cancelar);

// Runs `exporta`. Whatever it throws closes `cih` and hides the form's mask first; a refused value is then
// told by its text, a file that could not be created or saved by "Não foi possível criar (salvar) o arquivo
// no caminho informado! Verifique e tente novamente.", and anything else is thrown on.
void ExportaCih(web::Form& form, data::TClientDataSet& cih, const std::function<void()>& exporta);

}  // namespace orv

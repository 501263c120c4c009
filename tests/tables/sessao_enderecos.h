// The address registers' tests: a host form whose buttons open the municipality, neighbourhood and
// street registers and the two lookups, showing the lookup's result in lblResultado.
#pragma once

#include <memory>
#include <string>

#include "platform/web/form.h"
#include "tests/tables/sessao_tabelas.h"

namespace orv::test {

std::unique_ptr<web::Form> HospedeiroEnderecos();

// The municipalities, neighbourhoods, street types and streets the tests share.
void CadastraEnderecos(BancosTabelas& b);

}  // namespace orv::test

// Billing one unit's RAAS production of a competence: the existence test, the clear of the unit's
// earlier rows, the rows built from the attendance sheets into dmOvlu().cdsRAAS_Salvar and the save
// into FATURA_RAAS_TU. They run inside the closing run's transaction and raise on every failure.
// Arguments are texts: `Unidade` the unit's code, `DataIni` and `DataFim` "dd/mm/yyyy", `Mes`, `Ano`.
#pragma once

#include <string>

namespace orv {

bool RAAS_Verificar_Existencia_Producao(const std::string& Unidade, const std::string& DataIni,
                                        const std::string& DataFim);
void RAAS_Preparar_Orvalune(const std::string& Unidade, const std::string& Mes, const std::string& Ano);
void RAAS_Faturar_FA(const std::string& Unidade, const std::string& DataIni, const std::string& DataFim,
                     const std::string& Mes, const std::string& Ano);
// One row from the current row of cdsRAAS_TU; `Origem` "FA" (attendance sheets), `Tipo` not stored.
void RAAS_Inserir_Salvar(const std::string& Origem, const std::string& Tipo, const std::string& Unidade,
                         const std::string& Mes, const std::string& Ano);
void RAAS_Salvar_Producao();

}  // namespace orv

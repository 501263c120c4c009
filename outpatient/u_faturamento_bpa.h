// Billing one unit's outpatient production of a competence into BPA rows: the existence test, the clear
// of the unit's earlier rows, the four passes into dmOvlu().cdsBPA_Salvar and the save into
// FATURA_BPA_TU. They run inside the transaction the closing run holds open on the main connection and
// commit nothing; every failure raises. Arguments are texts: `Unidade` the unit's code, `DataIni` and
// `DataFim` "dd/mm/yyyy", `Mes` "MM", `Ano` "YYYY".
#pragma once

#include <cstddef>
#include <string>
#include <vector>

namespace orv {

bool BPA_Verificar_Existencia_Producao(const std::string& Unidade, const std::string& DataIni,
                                       const std::string& DataFim);
void BPA_Preparar_Orvalune(const std::string& Unidade, const std::string& Mes, const std::string& Ano);
void BPA_Faturar_FA(const std::string& Unidade, const std::string& DataIni, const std::string& DataFim,
                    const std::string& Mes, const std::string& Ano);
void BPA_Faturar_SADT(const std::string& Unidade, const std::string& DataIni, const std::string& DataFim,
                      const std::string& Mes, const std::string& Ano);
void BPA_Faturar_OUTROS(const std::string& Unidade, const std::string& DataIni, const std::string& DataFim,
                        const std::string& Mes, const std::string& Ano);
// Consolidated rows only.
void BPA_Faturar_Vigilancia(const std::string& Unidade, const std::string& DataIni, const std::string& DataFim,
                            const std::string& Mes, const std::string& Ano);
// Appends one row of kind `Tipo` ("C" or "I") from the current row of cdsBPA_TU; `Origem` ("FA", "SADT",
// "PROD", "VISA") names the source in the message of a value too long for its column.
void BPA_Inserir_Salvar(const std::string& Tipo, const std::string& Unidade, const std::string& Mes,
                        const std::string& Ano, const std::string& Origem = "");
// Register data too long for its column (a phone, CEP, number, complement or e-mail) is billed cut and
// told in the run's log, one line per sheet and field; the closing run takes the lines after each unit.
std::vector<std::string> TomaAvisosFaturamento();
void AvisaFaturamento(const std::string& aviso);
// "Unidade <unidade> (<onde>): o campo <campo> aceita N caracteres; "<valor>" foi gravado como "<gravado>". ..."
std::string AvisoCorte(const std::string& unidade, const std::string& onde, const std::string& campo, size_t largura,
                       const std::string& valor, const std::string& gravado);
// "Não foi possível faturar a unidade <unidade> (<onde>): o campo <campo> aceita N caracteres e recebeu ..."
std::string RecusaFaturamento(const std::string& unidade, const std::string& onde, const std::string& campo,
                              size_t largura, const std::string& valor);

// Inserts every row of cdsBPA_Salvar, 'C' rows first, with keys of the counter FATURA_BPA_TU.
void BPA_Salvar_Producao();

}  // namespace orv

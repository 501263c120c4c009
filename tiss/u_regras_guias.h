// The value rules every TISS guide shares: the reduction or surcharge factor, table code, description,
// names, CNES, expense type, expense quantity, the version's CBO and how a professional is identified.
#pragma once

#include <optional>
#include <set>
#include <string>
#include <string_view>

#include "platform/base/decimal.h"

namespace orv {

struct TVersaoTiss;

// 1 + VALOR_ACRES_DESC / 100 as money text: null or 0 give "1.00", 10 "1.10", -10 "0.90".
std::string FatorTiss(const std::optional<Decimal>& valor_acres_desc);
// CD_TISS_TABELA left-filled with "0" to two characters ("5" gives "05", blank "00").
std::string CodigoTabelaTiss(std::string_view cd_tiss_tabela);
// Accents and signs removed, at most 60 characters, trimmed.
std::string DescricaoTiss(std::string_view texto);
// A name cleaned as a description and cut to `tamanho` characters (st_texto70 and the like).
std::string NomeCortadoTiss(std::string_view texto, size_t tamanho = 70);
// The beneficiary's card as the version sends it: trimmed, or its digits alone when `digitos`; empty
// when there is none to send (the account's missing data, kSemCarteiraTiss).
std::string CarteiraTiss(std::string_view conv_carteira, bool digitos);
inline constexpr const char* kSemCarteiraTiss = "número da carteira do beneficiário não informado.";
// The CNS digits left-filled with "0" to fifteen; nullopt when it has no digit (numeroCNS is left out).
std::optional<std::string> CnsTiss(std::string_view ncartao);
// The CNES digits left-filled with "0" to seven; nullopt when it has no digit.
std::optional<std::string> CnesTiss(std::string_view cnes);
// codigoDespesa of CD_TIPO_DESPESA: 1 "01", 2 "02", 3 "03", 5 "05", 8 "08"; rentals and room charges
// (4, 6, 7) "07", since "04" and "06" are inactive; nullopt for no type or one outside them.
std::optional<std::string> CodigoDespesaTiss(std::optional<int> tipo);
// Two decimals, or as many as the stored value has up to four (1.245 stays, 2 gives "2.00").
std::string QuantidadeDespesaTiss(const std::optional<Decimal>& quantidade);

// The values of a simple type of the version's own schema ("dm_CBOS", "dm_tipoAtendimento").
const std::set<std::string>& EnumeracaoTiss(const TVersaoTiss& versao, const std::string& tipo);
// The CBO codes of the version's dm_CBOS, read from its own schema.
const std::set<std::string>& CbosTiss(const TVersaoTiss& versao);
// CD_CBO trimmed; blank gives "225125", a code outside the version's list "999999".
std::string CboTiss(std::string_view cd_cbo, const TVersaoTiss& versao);

// An amount rounded to cents as its money text writes it (null is 0), so that sums add what is written.
Decimal CentavosTiss(const std::optional<Decimal>& valor);
// A CID-10 code trimmed and without its points ("O80.0" gives "O800"); nullopt when blank.
std::optional<std::string> CidTiss(std::string_view cid);
// A birth or death declaration number: its letters and digits; nullopt when it has none.
std::optional<std::string> DeclaracaoTiss(std::string_view numero);
// A procedure's quantidadeExecutada: the whole number, a half to the even neighbour; null gives "0".
std::string QuantidadeProcedimentoTiss(const std::optional<Decimal>& quantidade);
// grauPart: the code trimmed, left-filled to two digits ("0" gives "00"); nullopt when blank.
std::optional<std::string> GrauParticipacaoTiss(std::string_view grau);
// tipoAtendimento of CD_TISS_TIPO_ATEND in the version's dm_tipoAtendimento: in 4.01.00 blank or 5 give
// "23" and 11 "04"; before it blank gives "07" and 23 "05"; otherwise two digits. Nullopt outside the list.
std::optional<std::string> TipoAtendimentoTiss(std::string_view tipo, const TVersaoTiss& versao);
// The council state's code: a blank UFCR takes the working unit's state (its UF, else its municipality's).
std::optional<std::string> UFConselhoTiss(std::string_view ufcr, std::string_view uf_unidade,
                                          std::string_view municipio_unidade);

// How a professional is named to the insurer: the insurer's code digits in codigoPrestadorNaOperadora,
// else an eleven-digit CPF in cpfContratado.
struct TIdentificacaoProfissional {
  std::string elemento;
  std::string valor;
};
// Nullopt when the professional has neither: the account's problem.
std::optional<TIdentificacaoProfissional> IdentificaProfissional(std::string_view cd_prof_convenio,
                                                                 std::string_view cpf);

// How the provider unit is named, one way in every header and guide: CD_CONVENIO_TISS then
// CD_HOSP_CONVENIO, trimmed, in codigoPrestadorNaOperadora when the latter is not blank, else the unit's
// fourteen CNPJ digits in cnpjContratado; nullopt when it has neither.
std::optional<TIdentificacaoProfissional> IdentificaContratado(std::string_view cd_convenio_tiss,
                                                               std::string_view cd_hosp_convenio, std::string_view cgc);

}  // namespace orv

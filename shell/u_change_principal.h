// Field-change rules of the shared registers: typed codes looked up in their tables (the description and
// companion fields filled, or the code cleared with its message), typed text normalised (phones, CID-10
// codes, short codes, upper case, "S"/"N"), the postal code tested against the municipality, the
// body-mass index computed. The datasets of the registers attach the members by name.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/data/field.h"

namespace orv {

// One code lookup of a field-change rule: the arguments ValidaCampoTabela takes beside the field.
struct RegraBusca {
  const char* membro;                    // the member that runs it
  void (*handler)(data::TField& Sender);  // that member
  const char* tabela;
  const char* chave;    // key column, or a comma list read from the record's same-named fields
  const char* tipo;     // "I" a whole number, otherwise a text (one letter per key of a list)
  const char* retorno;  // returned columns
  const char* recebe;   // receiving fields, by position
  bool foco;            // the focus goes back to the field when the code is not found
  const char* mensagem;
};

// Runs the lookup of `regra` on `Sender`.
void ExecutaBusca(const RegraBusca& regra, data::TField& Sender);
// The row of `tabela` run by `membro`; throws std::out_of_range for another name.
const RegraBusca& RegraDe(const std::vector<RegraBusca>& tabela, std::string_view membro);

// What a text handler stores for the typed text: nothing (the field keeps its value), null, or a text;
// `mensagem`, when not empty, is shown as information.
struct TextoCorrigido {
  enum class Acao { Nada, Limpa, Grava };
  Acao acao = Acao::Nada;
  std::string texto;
  std::string mensagem;
  bool operator==(const TextoCorrigido&) const = default;
};
// Stores `t` into `Sender` (and shows its message).
void AplicaTexto(data::TField& Sender, const TextoCorrigido& t);

// The pure rules of the text handlers.
TextoCorrigido CorrigeTelefone(std::string_view Text);
TextoCorrigido CorrigeCodigoCid(std::string_view Text);
TextoCorrigido CorrigeZeros(std::string_view Text, int Digitos);
TextoCorrigido Maiusculo(std::string_view Text);
TextoCorrigido CorrigeSimNao(std::string_view Text);
// The body-mass index of a weight in kilograms and a height in metres or, without decimals, centimetres,
// written "0.00" with the decimal comma; null when either is not above 0. Both are typed or stored texts
// in the process-wide format; nullopt when one is no number.
std::optional<std::optional<std::string>> IndiceMassaCorporal(const std::string& Peso, const std::string& Altura);

class TChange_principal {
 public:
  TChange_principal() = delete;

  // The lookup members, in the order of their table.
  static const std::vector<RegraBusca>& Buscas();

  static void CD_CBO_OnChange(data::TField& Sender);
  static void CD_CBO_PROFISSAO_OnChange(data::TField& Sender);
  static void CD_NACIONALIDADE_OnChange(data::TField& Sender);
  static void CD_ETNIA_OnChange(data::TField& Sender);
  static void MUNNASCTO_OnChange(data::TField& Sender);
  static void CD_UNIDADE_CADASTRO_OnChange(data::TField& Sender);
  static void CD_UNIDADE_OnChange(data::TField& Sender);
  static void CD_LOGRADOURO_OnChange(data::TField& Sender);
  static void CARGO_OnChange(data::TField& Sender);
  static void CD_APLICACAO_MOnChange(data::TField& Sender);
  static void CD_AUDITOR_OnChange(data::TField& Sender);
  // Codes shorter than 5 characters are zero-filled first ("7" is looked up as "00007").
  static void CD_BAIRRO_OnChange(data::TField& Sender);
  static void CD_MEDICO_OnChange(data::TField& Sender);
  static void CD_MEDICO_SADT_OnChange(data::TField& Sender);
  static void CD_MUNICIPIO_OnChange(data::TField& Sender);
  static void NMATRICULA_Farma_OnChange(data::TField& Sender);
  // In the admission dataset a patient already admitted is refused.
  static void NMATRICULA_OnChange(data::TField& Sender);
  static void CD_CONVENIO_OnChange(data::TField& Sender);
  // The insurer's plans go to the plan list; a single plan is filled in.
  static void CD_CONVENIO_PAC_OnChange(data::TField& Sender);
  static void CD_PLANO_OnChange(data::TField& Sender);
  static void CD_PROF_OnChange(data::TField& Sender);
  static void CD_PROF_RX_OnChange(data::TField& Sender);
  static void CD_SERVICO_MOnChange(data::TField& Sender);
  static void CD_TIPOPREST_OnChange(data::TField& Sender);
  static void CD_TIPOUNI_OnChange(data::TField& Sender);
  static void CD_CARATER_INTERNA_OnChange(data::TField& Sender);
  // In the admission dataset the procedure's table must be one of the insurer's.
  static void ID_PROCED_TABELA_OnChange(data::TField& Sender);
  static void CD_CBOR_OnChange(data::TField& Sender);
  static void CD_CNAER_OnChange(data::TField& Sender);
  static void CD_CLINICA_ESPEC_OnChange(data::TField& Sender);
  static void CD_ESPEC_OnChange(data::TField& Sender);
  static void CD_UNIDADE_ESTOQUE_OnChange(data::TField& Sender);
  static void CD_UNIDADE_INTERNA_OnChange(data::TField& Sender);
  static void ID_ENCA_STATUS_INICIAL_OnChange(data::TField& Sender);
  static void ID_ENCA_STATUS_OnChange(data::TField& Sender);
  static void ID_STATUS_GUIA_AGENDADA_OnChange(data::TField& Sender);
  static void ID_STATUS_GUIA_AGEND_EXC_OnChange(data::TField& Sender);
  static void ID_STATUS_GUIA_RESULTADO_OnChange(data::TField& Sender);
  static void CD_PNI_VACINA_OnChange(data::TField& Sender);
  static void CD_FABRICANTE_OnChange(data::TField& Sender);
  // An outside drug replaces the stock item of the continuous-use row.
  static void CD_MEDICAMENTO_PACUSO_OnChange(data::TField& Sender);
  static void CD_COMUNIT_OnChange(data::TField& Sender);

  // Text handlers.
  static void CorrigeTELEFONE(data::TField& Sender, const std::string& Text);
  static void CorrigeCID(data::TField& Sender, const std::string& Text);
  static void Corrige00(data::TField& Sender, const std::string& Text);
  static void Corrige000(data::TField& Sender, const std::string& Text);
  static void SetMaiusculo(data::TField& Sender, const std::string& Text);
  static void VerificaSN(data::TField& Sender, const std::string& Text);
  // For PESO or ESTATURA of a dataset with IMC.
  static void CalculaIMC(data::TField& Sender, const std::string& Text);

  // Change handlers that read on their own.
  static void CD_TURNO_OnChange(data::TField& Sender);
  static void CADPRO_USO_OnChange(data::TField& Sender);
  static void CADPRO_PACUSO_OnChange(data::TField& Sender);
  static void CADPRO_MOnChange(data::TField& Sender);
  static void CEP_OnChange(data::TField& Sender);
  static void NMATRICULA_CONVENIO_OnChange(data::TField& Sender);
};

}  // namespace orv

/*
 * Reacts to edits of dataset fields: change handlers look a typed code up and fill the descriptive
 * fields beside it, while text handlers tidy typed text and then store it. A plain lookup is a row
 * of the table in Buscas(), found by the handler's own name and run by ExecutaBusca. A text rule
 * is a function without side effects that returns a TextoCorrigido, which AplicaTexto turns into a
 * message and a field write. Handlers that query on their own share the readers of dm(), and close
 * them before they write to a field, because a write can run further handlers that need the same
 * readers.
 */
#include "shell/u_change_principal.h"

#include <cmath>
#include <stdexcept>

#include "model/u_classe_Convenios.h"
#include "model/u_classe_Internacao.h"
#include "model/u_classe_Planos.h"
#include "model/u_classe_cadest.h"
#include "model/u_classe_cadsocial.h"
#include "platform/base/charset.h"
#include "platform/base/collate.h"
#include "platform/base/decimal.h"
#include "platform/base/display_format.h"
#include "platform/base/text.h"
#include "platform/data/dataset.h"
#include "platform/data/errors.h"
#include "platform/data/field_values.h"
#include "shell/u_funcoes.h"
#include "shell/u_mensagens.h"
#include "shell/u_pesquisa.h"
#include "shell/u_sessao.h"

namespace orv {

// Hands one rule to the generic table check. The flag is inverted on the way: `foco` true is
// passed as "N" and false as "S". In the rules of Buscas(), `retorno` and `recebe` list the same
// number of names, so a column meant for two fields is listed twice, as in "DE_CBO, DE_CBO" for
// "DE_CBO, PROFISSAO".
void ExecutaBusca(const RegraBusca& regra, data::TField& Sender) {
  ValidaCampoTabela(regra.tabela, regra.chave, regra.retorno, regra.recebe, regra.mensagem, regra.tipo, &Sender,
                    regra.foco ? "N" : "S");
}

// Scans in table order and compares the name exactly, case included; the first match wins. The
// result refers into `tabela`, so the table must outlive it, which the static one of Buscas()
// does.
const RegraBusca& RegraDe(const std::vector<RegraBusca>& tabela, std::string_view membro) {
  for (const RegraBusca& r : tabela)
    if (membro == r.membro) return r;
  throw std::out_of_range("regra de busca inexistente: " + std::string(membro));
}

// Shows the message before touching the field, so the user reads the reason first. The message is
// independent of the action: a rejected text brings both a message and Limpa, and an action other
// than Limpa or Grava leaves the field alone.
void AplicaTexto(data::TField& Sender, const TextoCorrigido& t) {
  if (!t.mensagem.empty()) MostraMensagem(t.mensagem, 2);
  if (t.acao == TextoCorrigido::Acao::Limpa) Sender.Clear();
  if (t.acao == TextoCorrigido::Acao::Grava) Sender.SetAsString(t.texto);
}

namespace {

using Acao = TextoCorrigido::Acao;

TextoCorrigido Limpa() { return {Acao::Limpa, "", ""}; }
TextoCorrigido Grava(std::string texto) { return {Acao::Grava, std::move(texto), ""}; }

}  // namespace

// Keeps the digits and picks the layout by how many there are, with area code 00 when none was
// typed. "33334444" becomes "(00) 3333-4444" and "11987654321" becomes "(11)98765-4321"; the space
// after the bracket appears only with eight-digit numbers, so all four layouts are 14 characters
// long.
TextoCorrigido CorrigeTelefone(std::string_view Text) {
  const std::string t = Trim(Text);
  // An input mask left unfilled still holds its brackets and dash, so these two shapes count as
  // empty and clear the field instead of being stored.
  if (t.empty() || t == "(  )     -" || t == "(  )") return Limpa();
  const std::string d = ApenasNumeros(Text);
  switch (d.size()) {
    case 8: return Grava("(00) " + d.substr(0, 4) + "-" + d.substr(4));
    case 9: return Grava("(00)" + d.substr(0, 5) + "-" + d.substr(5));
    case 10: return Grava("(" + d.substr(0, 2) + ") " + d.substr(2, 4) + "-" + d.substr(6));
    case 11: return Grava("(" + d.substr(0, 2) + ")" + d.substr(2, 5) + "-" + d.substr(7));
    // Any other digit count is stored exactly as typed, so an incomplete number or one with an
    // extension is not lost.
    default: return Grava(std::string(Text));
  }
}

// Upper-cases the code and puts the dot after the third character: "a09" becomes "A09." and "a091"
// becomes "A09.1". Running the rule again on either result changes nothing, which matters because
// storing a value can trigger the field's handlers again.
TextoCorrigido CorrigeCodigoCid(std::string_view Text) {
  if (IsBlank(Text)) return Limpa();
  const std::string t = UpperCase(Text);
  const size_t n = Utf8Length(t);
  if (n == 3) return Grava(t + ".");
  // The test on the fourth character keeps "A09." from becoming "A09..".
  if (n == 4 && t[3] != '.') return Grava(t.substr(0, 3) + "." + t.substr(3));
  return Grava(t);
}

// Reads the text as an integer and writes it back padded to `Digitos` places, so "7" with 3 gives
// "007". Text that is not an integer clears the field without a message, the same as blank text.
TextoCorrigido CorrigeZeros(std::string_view Text, int Digitos) {
  if (IsBlank(Text)) return Limpa();
  std::optional<int> n = TryStrToInt(Text);
  if (!n) return Limpa();
  return Grava(ComZeros(*n, Digitos));
}

TextoCorrigido Maiusculo(std::string_view Text) {
  if (IsBlank(Text)) return Limpa();
  return Grava(UpperCase(Text));
}

// Blank text clears the field silently, whereas a refused answer clears it and carries a message
// for AplicaTexto to show. Lower case is accepted and stored in upper case.
TextoCorrigido CorrigeSimNao(std::string_view Text) {
  if (IsBlank(Text)) return Limpa();
  const std::string t = UpperCase(Trim(Text));
  if (std::string_view("SN").find(t) != std::string_view::npos) return Grava(UpperCase(Text));
  return {Acao::Limpa, "", "Informe \"S\" ou \"N\" !"};
}

// The two layers of optional tell three outcomes apart. The outer one is empty when either text is
// not a number, the inner one is empty when no index can be computed, and otherwise there is a
// text with two decimals. For weight "70" and height "170", the height is whole and becomes 1.70,
// and 70 / 2.89 gives 24.22.
std::optional<std::optional<std::string>> IndiceMassaCorporal(const std::string& Peso, const std::string& Altura) {
  auto numero = [](const std::string& texto) -> std::optional<Decimal> {
    const std::string t = Trim(texto);
    // A missing value counts as 0 rather than as bad text, so it ends in the "no index" outcome
    // and CalculaIMC clears an index that no longer applies.
    if (t.empty()) return Decimal::FromInt(0);
    // The Brazilian form is tried first, so it decides the meaning of a text that both parsers
    // would accept.
    if (auto d = Decimal::ParseBR(t)) return d;
    return Decimal::Parse(t);
  };
  std::optional<Decimal> peso = numero(Peso), altura = numero(Altura);
  if (!peso || !altura) return std::nullopt;
  double p = peso->ToDouble(), a = altura->ToDouble();
  // A height written without decimals is in centimetres.
  if (std::floor(a) == a) a /= 100;
  // This also keeps the division below from meeting a zero height. The explicit inner type
  // matters: returning std::nullopt or {} here would empty the outer optional and report "not a
  // number" instead.
  if (p <= 0 || a <= 0) return std::optional<std::string>();
  return std::optional<std::string>(FormatFloat("0.00", p / (a * a)));
}

// ---- Lookup members ----

const std::vector<RegraBusca>& TChange_principal::Buscas() {
  using C = TChange_principal;
  // clang-format off
  static const std::vector<RegraBusca> buscas = {
      {"CD_CBO_OnChange", &C::CD_CBO_OnChange, "TU_CBO", "CD_CBO", "S", "DE_CBO", "DE_CBO", false,
       "CBO Não encontrado!"},
      {"CD_CBO_PROFISSAO_OnChange", &C::CD_CBO_PROFISSAO_OnChange, "TU_CBO", "CD_CBO", "S", "DE_CBO, DE_CBO",
       "DE_CBO, PROFISSAO", false, "Código do CBO não encontrado!"},
      {"CD_NACIONALIDADE_OnChange", &C::CD_NACIONALIDADE_OnChange, "NACIONALIDADE", "CD_NACIONALIDADE", "S",
       "DESCRICAO, PAIS", "NACIONALIDADE, PAIS", true, "Código da nacionalidade não encontrado!"},
      {"CD_ETNIA_OnChange", &C::CD_ETNIA_OnChange, "ETNIAS_INDIGENAS", "CD_ETNIA", "S", "DE_ETNIA", "DE_ETNIA", false,
       "Código da Etnia Indígena do Paciente!"},
      {"MUNNASCTO_OnChange", &C::MUNNASCTO_OnChange, "CADMUN", "CD_MUNICIPIO", "S", "MUNICIPIO, UF",
       "NATURALIDADE, NATURALIDADE_UF", false, "Código do Município não encontrado!"},
      {"CD_UNIDADE_CADASTRO_OnChange", &C::CD_UNIDADE_CADASTRO_OnChange, "CADUNI", "CD_UNIDADE", "I", "NOMEFANTASIA",
       "DE_UNIDADE_CADASTRO", false, "Unidade não encontrada!"},
      {"CD_UNIDADE_OnChange", &C::CD_UNIDADE_OnChange, "CADUNI", "CD_UNIDADE", "S", "NOMEFANTASIA", "NOMEFANTASIA",
       false, "Unidade de Saúde não encontrada!"},
      {"CD_LOGRADOURO_OnChange", &C::CD_LOGRADOURO_OnChange, "RUAS", "CD_LOGRADOURO", "S", "NOME, CD_BAIRRO",
       "ENDERECO, CD_BAIRRO", false, "Logradouro não encontrado!"},
      {"CARGO_OnChange", &C::CARGO_OnChange, "ESPECIALIDADES", "CD_ESPEC", "S", "ESPECIFICACAO, CD_CBO",
       "ESPECIFICACAO, CD_CBO", false, "Especialidade não encontrada!"},
      {"CD_APLICACAO_MOnChange", &C::CD_APLICACAO_MOnChange, "APLICACAO_MEDICACAO", "CD_APLICACAO", "I",
       "DE_APLICACAO", "DE_APLICACAO", false, "Tipo de aplicação não encontrado"},
      {"CD_AUDITOR_OnChange", &C::CD_AUDITOR_OnChange, "CADMEDICO", "CD_MEDICO", "S", "NOME", "AUDITOR", true,
       "Profissional não encontrado!"},
      {"CD_BAIRRO_OnChange", &C::CD_BAIRRO_OnChange, "REGIAO", "CD_BAIRRO", "S", "DESCRICAO, CD_MUNICIPIO",
       "BAIRRO, CD_MUNICIPIO", false, "Bairro não encontrado!"},
      {"CD_MEDICO_OnChange", &C::CD_MEDICO_OnChange, "CADMEDICO", "CD_MEDICO", "S", "NOME", "MEDICO", true,
       "Profissional não encontrado!"},
      {"CD_MEDICO_SADT_OnChange", &C::CD_MEDICO_SADT_OnChange, "CADMEDICO", "CD_MEDICO", "S", "NOME",
       "MEDICO_OVL_SADT", true, "Profissional não encontrado!"},
      {"CD_MUNICIPIO_OnChange", &C::CD_MUNICIPIO_OnChange, "CADMUN", "CD_MUNICIPIO", "S", "MUNICIPIO, UF",
       "MUNICIPIO, UF", false, "Município não encontrado!"},
      {"NMATRICULA_Farma_OnChange", &C::NMATRICULA_Farma_OnChange, "CADSOCIAL", "NMATRICULA", "I",
       "NOME, NOME, ATIVO", "PACIENTE, NOME, ATIVO", true, "Paciente não encontrado"},
      {"NMATRICULA_OnChange", &C::NMATRICULA_OnChange, "CADSOCIAL", "NMATRICULA", "I",
       "NOME, DATANASCIMENTO, CPF, SEXO, DATAMATRICULA, NCARTAO, FONE, FONE2, CELULAR",
       "NOME, DATANASCIMENTO, CPF, SEXO, DATAMATRICULA, NCARTAO, FONE, FONE2, CELULAR", true,
       "Paciente não encontrado!"},
      {"CD_CONVENIO_OnChange", &C::CD_CONVENIO_OnChange, "CONVENIOS", "CD_CONVENIO", "I",
       "NOME, CD_TAB_PROF, CD_TAB_HOSP, CD_TAB_SADT, FLG_EXIGE_PLANO_PAC, FLG_EXIGE_CARTEIRA_PAC, "
       "FLG_EXIGE_VALIDADE_PAC, FLG_EXIGE_ADM_PAC",
       "CONVENIO, CD_TAB_PROF, CD_TAB_HOSP, CD_TAB_SADT, FLG_EXIGE_PLANO_PAC, FLG_EXIGE_CARTEIRA_PAC, "
       "FLG_EXIGE_VALIDADE_PAC, FLG_EXIGE_ADM_PAC", true, "Convênio não encontrado!"},
      {"CD_CONVENIO_PAC_OnChange", &C::CD_CONVENIO_PAC_OnChange, "CONVENIOS", "CD_CONVENIO", "I",
       "NOME, FLG_EXIGE_PLANO_PAC, FLG_EXIGE_CARTEIRA_PAC, FLG_EXIGE_VALIDADE_PAC, FLG_EXIGE_ADM_PAC",
       "CONVENIO, FLG_EXIGE_PLANO_PAC, FLG_EXIGE_CARTEIRA_PAC, FLG_EXIGE_VALIDADE_PAC, FLG_EXIGE_ADM_PAC", true,
       "Convênio não encontrado!"},
      {"CD_PLANO_OnChange", &C::CD_PLANO_OnChange, "PLANOS", "CD_CONVENIO, CD_PLANO", "SS", "DE_PLANO", "DE_PLANO",
       false, "Plano não encontrado!"},
      {"CD_PROF_OnChange", &C::CD_PROF_OnChange, "EX_PROFISSIONAIS", "CD_PROF", "I", "NM_PROF, NM_PROF",
       "NM_PROF, PROFISSIONAL", true, "Profissional de laboratório não encontrado!"},
      {"CD_PROF_RX_OnChange", &C::CD_PROF_RX_OnChange, "RX_PROFISSIONAL", "CD_RX_PROF", "I", "DE_RX_PROF, DE_RX_PROF",
       "DE_RX_PROF, PROFISSIONAL_RX", true, "Profissional de radiologia não encontrado!"},
      {"CD_SERVICO_MOnChange", &C::CD_SERVICO_MOnChange, "CADSERVICO", "CD_SERVICO", "I",
       "DE_SERVICO, DE_SERVICO, DE_SERVICO", "DE_SERVICO, PROCED, DISC1", false, "Serviço não encontrado"},
      {"CD_TIPOPREST_OnChange", &C::CD_TIPOPREST_OnChange, "TIPOPRESTADOR", "CD_TIPOPREST", "I", "DESCRICAO",
       "PRESTADOR", true, "Tipo de Prestador não encontrado!"},
      {"CD_TIPOUNI_OnChange", &C::CD_TIPOUNI_OnChange, "TIPOUNI", "CD_TIPOUNI", "I", "DESCRICAO", "TIPO", true,
       "Tipo de Unidade não encontrado!"},
      {"CD_CARATER_INTERNA_OnChange", &C::CD_CARATER_INTERNA_OnChange, "CARATER_INTERNA", "CD_CARATER_INTERNA", "S",
       "DE_CARATER_INTERNA", "DE_CARATER_INTERNA", false, "Caráter Internação não encontrado!"},
      {"ID_PROCED_TABELA_OnChange", &C::ID_PROCED_TABELA_OnChange, "PROCEDIMENTO", "ID_PROCED", "I",
       "CD_PROCED, DE_PROCED, CD_TABELA", "CD_PROCED, DE_PROCED, CD_TABELA", true, "Procedimento não encontrado!"},
      {"CD_CBOR_OnChange", &C::CD_CBOR_OnChange, "CBOR", "CD_CBOR", "S", "DE_CBOR", "DE_CBOR", true,
       "CBOR não encontrado!"},
      {"CD_CNAER_OnChange", &C::CD_CNAER_OnChange, "CNAER", "CD_CNAER", "S", "DE_CNAER", "DE_CNAER", true,
       "CNAER não encontrado!"},
      {"CD_CLINICA_ESPEC_OnChange", &C::CD_CLINICA_ESPEC_OnChange, "CLINICA_ESPECIALIDADE", "CD_CLINICA_ESPEC", "S",
       "DE_CLINICA_ESPEC", "DE_CLINICA_ESPEC", true, "Especialidade da Clínica não encontrada!"},
      {"CD_ESPEC_OnChange", &C::CD_ESPEC_OnChange, "ESPECIALIDADES", "CD_ESPEC", "S", "ESPECIFICACAO, CD_CBO",
       "ESPECIFICACAO, CD_CBO", true, "Código da Especialidade Inválido!"},
      {"CD_UNIDADE_ESTOQUE_OnChange", &C::CD_UNIDADE_ESTOQUE_OnChange, "CADUNI", "CD_UNIDADE", "I", "NOMEFANTASIA",
       "ESTOQUE", false, "Código da Unidade inválido!"},
      {"CD_UNIDADE_INTERNA_OnChange", &C::CD_UNIDADE_INTERNA_OnChange, "CADUNI", "CD_UNIDADE", "I", "NOMEFANTASIA",
       "INTERNA", false, "Código da Unidade inválido!"},
      {"ID_ENCA_STATUS_INICIAL_OnChange", &C::ID_ENCA_STATUS_INICIAL_OnChange, "ENCA_STATUS", "ID_ENCA_STATUS", "I",
       "DE_ENCA_STATUS", "DE_STATUS_INICIAL_GUIA", true, "Código do Status de Guia inválido!"},
      {"ID_ENCA_STATUS_OnChange", &C::ID_ENCA_STATUS_OnChange, "ENCA_STATUS", "ID_ENCA_STATUS", "I",
       "DE_ENCA_STATUS", "DE_ENCA_STATUS", true, "Código do Status de Guia inválido!"},
      {"ID_STATUS_GUIA_AGENDADA_OnChange", &C::ID_STATUS_GUIA_AGENDADA_OnChange, "ENCA_STATUS", "ID_ENCA_STATUS",
       "I", "DE_ENCA_STATUS", "DE_STATUS_GUIA_AGENDADA", true, "Código do Status de Guia inválido!"},
      {"ID_STATUS_GUIA_AGEND_EXC_OnChange", &C::ID_STATUS_GUIA_AGEND_EXC_OnChange, "ENCA_STATUS", "ID_ENCA_STATUS",
       "I", "DE_ENCA_STATUS", "DE_STATUS_AGENDA_EXCLUIDA", true, "Código do Status de Guia inválido!"},
      {"ID_STATUS_GUIA_RESULTADO_OnChange", &C::ID_STATUS_GUIA_RESULTADO_OnChange, "ENCA_STATUS", "ID_ENCA_STATUS",
       "I", "DE_ENCA_STATUS", "DE_ENCA_STATUS_RESULTADO", true, "Código do Status de Guia inválido!"},
      {"CD_PNI_VACINA_OnChange", &C::CD_PNI_VACINA_OnChange, "PNI_VACINA", "CD_VACINA", "I", "DE_VACINA, SG_VACINA",
       "DE_PNI_VACINA, SG_VACINA", false, "Vacina (PNI-ESUS) não encontrado!"},
      {"CD_FABRICANTE_OnChange", &C::CD_FABRICANTE_OnChange, "PNI_FABRICANTE", "CD_FABRICANTE", "I", "DE_FABRICANTE",
       "DE_FABRICANTE", true, "Fabricante não encontrado!"},
      {"CD_MEDICAMENTO_PACUSO_OnChange", &C::CD_MEDICAMENTO_PACUSO_OnChange, "CADEST_OUTROS", "CD_MEDICAMENTO", "I",
       "DISC1, UNID1, CD_APLICACAO", "DISC1, UNID1, CD_APLICACAO", false, "Código do medicamento não encontrado!"},
      {"CD_COMUNIT_OnChange", &C::CD_COMUNIT_OnChange, "COMUNIDADE_TRAD", "CD_COMUNIT", "I", "DE_COMUNIT",
       "DE_COMUNIT", true, "Código de Comunidade Tradicional do Paciente!"},
  };
  // clang-format on
  return buscas;
}

namespace {

// `membro` must equal the first column of a row in Buscas(). A name without a row compiles and
// fails only when the handler runs, with the std::out_of_range of RegraDe.
void Busca(const char* membro, data::TField& Sender) {
  ExecutaBusca(RegraDe(TChange_principal::Buscas(), membro), Sender);
}

}  // namespace

// Generates a handler whose whole body is its lookup. Stringizing the member's name makes it the
// search key as well, so the two cannot drift apart. A new plain lookup needs a row in Buscas()
// and a line here; a handler with further steps is written out below and must stay off this list,
// or it would be defined twice.
#define ORV_BUSCA(membro) \
  void TChange_principal::membro(data::TField& Sender) { Busca(#membro, Sender); }

ORV_BUSCA(CD_CBO_OnChange)
ORV_BUSCA(CD_CBO_PROFISSAO_OnChange)
ORV_BUSCA(CD_NACIONALIDADE_OnChange)
ORV_BUSCA(CD_ETNIA_OnChange)
ORV_BUSCA(MUNNASCTO_OnChange)
ORV_BUSCA(CD_UNIDADE_CADASTRO_OnChange)
ORV_BUSCA(CD_UNIDADE_OnChange)
ORV_BUSCA(CD_LOGRADOURO_OnChange)
ORV_BUSCA(CARGO_OnChange)
ORV_BUSCA(CD_APLICACAO_MOnChange)
ORV_BUSCA(CD_AUDITOR_OnChange)
ORV_BUSCA(CD_MEDICO_OnChange)
ORV_BUSCA(CD_MEDICO_SADT_OnChange)
ORV_BUSCA(CD_MUNICIPIO_OnChange)
ORV_BUSCA(NMATRICULA_Farma_OnChange)
ORV_BUSCA(CD_CONVENIO_OnChange)
ORV_BUSCA(CD_PLANO_OnChange)
ORV_BUSCA(CD_PROF_OnChange)
ORV_BUSCA(CD_PROF_RX_OnChange)
ORV_BUSCA(CD_SERVICO_MOnChange)
ORV_BUSCA(CD_TIPOPREST_OnChange)
ORV_BUSCA(CD_TIPOUNI_OnChange)
ORV_BUSCA(CD_CARATER_INTERNA_OnChange)
ORV_BUSCA(CD_CBOR_OnChange)
ORV_BUSCA(CD_CNAER_OnChange)
ORV_BUSCA(CD_CLINICA_ESPEC_OnChange)
ORV_BUSCA(CD_ESPEC_OnChange)
ORV_BUSCA(CD_UNIDADE_ESTOQUE_OnChange)
ORV_BUSCA(CD_UNIDADE_INTERNA_OnChange)
ORV_BUSCA(ID_ENCA_STATUS_INICIAL_OnChange)
ORV_BUSCA(ID_ENCA_STATUS_OnChange)
ORV_BUSCA(ID_STATUS_GUIA_AGENDADA_OnChange)
ORV_BUSCA(ID_STATUS_GUIA_AGEND_EXC_OnChange)
ORV_BUSCA(ID_STATUS_GUIA_RESULTADO_OnChange)
ORV_BUSCA(CD_PNI_VACINA_OnChange)
ORV_BUSCA(CD_FABRICANTE_OnChange)
ORV_BUSCA(CD_COMUNIT_OnChange)

#undef ORV_BUSCA

void TChange_principal::CD_BAIRRO_OnChange(data::TField& Sender) {
  // Codes are looked up in their five-digit form. Typing "123" stores "00123", which runs this
  // handler again; the text then has five characters, skips the padding and goes to the lookup.
  const std::string t = Trim(Sender.AsString());
  if (!Sender.IsNull() && !t.empty() && Utf8Length(t) < 5) {
    std::optional<int> n = TryStrToInt(t);
    // A short text that is not an integer stops here with an exception, so neither the padding nor
    // the lookup takes place.
    if (!n) throw data::EConvertError("'" + t + "' não é um número inteiro válido");
    // The new value runs this handler again, which looks it up.
    Sender.SetAsString(ComZeros(*n, 5));
    // The nested run has already done the lookup, so going on would repeat it.
    return;
  }
  Busca("CD_BAIRRO_OnChange", Sender);
}

// After the usual patient lookup, an admission row (dataset cdsInterna) gets one more check: if
// the query finds an admission for this patient, its number is shown and the typed patient is
// removed again.
void TChange_principal::NMATRICULA_OnChange(data::TField& Sender) {
  Busca("NMATRICULA_OnChange", Sender);
  // Tested after the lookup, so a number that the lookup itself has emptied is not queried.
  if (data::FieldEmpty(Sender) || Sender.DataSet().Name != "cdsInterna") return;
  Tdm& d = dm();
  d.AbreLeitor(d.cdsGet_Values, TInternacao::Classe().Get_SQL(kSGBD, 17),
               {{"NMATRICULA", data::Variant(Sender.AsLargeInt())}});
  const bool internado = !d.cdsGet_Values.IsEmpty();
  // Copied out now because the reader is closed before the message is shown and the field is
  // cleared.
  const std::string internacao = internado ? d.cdsGet_Values.FieldByName("CD_INTERNACAO").AsString() : "";
  Tdm::FechaLeitor(d.cdsGet_Values);
  if (!internado) return;
  MostraMensagem("Paciente já está internado! No. da Internação: " + internacao, 2);
  Sender.Clear();
}

// After the lookup, fetches the plans of the chosen insurer and fills CD_PLANO when there is
// exactly one, sparing the user a choice that has a single answer.
void TChange_principal::CD_CONVENIO_PAC_OnChange(data::TField& Sender) {
  Busca("CD_CONVENIO_PAC_OnChange", Sender);
  if (data::FieldEmpty(Sender)) return;
  Tdm& d = dm();
  d.cdsGet_Data.CommandText = TPlanos::Classe().Get_SQL(kSGBD, 2);
  d.cdsGet_Data.Params = {{"CD_CONVENIO", data::Variant(Sender.AsLargeInt())}};
  // The plan list lives in the lookup-list module when the session has made it; the count does not.
  data::TClientDataSet* lista = nullptr;
  // The module's name is compared without regard to case. `lista` stays null when no such module
  // has been made, and the plans are then counted straight from the reader.
  for (TDataModule* m : d.Modulos())
    if (UpperAscii(m->Name) == "DMLISTA") lista = m->FindDataSet("cdsLisPlano");
  std::string plano;
  int planos = 0;
  if (lista) {
    // Copying the result into the list also refreshes the plans it holds for this insurer, so the
    // count and the list agree.
    d.OpenSetDataTo(d.cdsGet_Data, *lista);
    planos = lista->RecordCount();
    if (planos == 1) {
      lista->First();
      plano = lista->FieldByName("CD_PLANO").AsString();
    }
  } else {
    // Closing first makes Open start from the command and parameters just set, not from a result
    // still open.
    d.cdsGet_Data.Close();
    d.cdsGet_Data.Open();
    planos = d.cdsGet_Data.RecordCount();
    if (planos == 1) plano = d.cdsGet_Data.FieldByName("CD_PLANO").AsString();
  }
  // `plano` is already a copy, so the reader can be released before CD_PLANO is written and its
  // handlers run.
  Tdm::FechaLeitor(d.cdsGet_Data);
  // With no plan, or with several, CD_PLANO is left as it stands for the user to fill.
  if (planos != 1) return;
  if (data::TField* f = Sender.DataSet().FindField("CD_PLANO")) f->SetAsString(plano);
}

// In an admission row, a procedure must belong to one of the three price tables of the row's
// insurer. A procedure of table 3 passes if CD_TAB_SADT is 3, whatever the other two columns hold.
// Without an insurer in the row there is nothing to compare, and the procedure stays.
void TChange_principal::ID_PROCED_TABELA_OnChange(data::TField& Sender) {
  Busca("ID_PROCED_TABELA_OnChange", Sender);
  data::TClientDataSet& ds = Sender.DataSet();
  if (data::FieldEmpty(Sender) || ds.Name != "cdsInterna") return;
  data::TField* convenio = ds.FindField("CD_CONVENIO");
  if (!convenio || convenio->IsNull()) return;
  Tdm& d = dm();
  d.AbreLeitor(d.cdsGet_Values, TConvenios::Classe().Get_SQL(kSGBD, 2),
               {{"CD_CONVENIO", data::Variant(convenio->AsLargeInt())}});
  // Depends on the lookup above having run, since its rule is what brings CD_TABELA into the row
  // for the new procedure.
  const std::string tabela = ds.FieldByName("CD_TABELA").AsString();
  bool pertence = false;
  // An insurer that the query does not find leaves `pertence` false, so the procedure is refused.
  if (!d.cdsGet_Values.IsEmpty())
    for (const char* coluna : {"CD_TAB_PROF", "CD_TAB_HOSP", "CD_TAB_SADT"})
      if (d.cdsGet_Values.FieldByName(coluna).AsString() == tabela) pertence = true;
  Tdm::FechaLeitor(d.cdsGet_Values);
  if (pertence) return;
  MostraMensagem("Procedimento inválido para o Convênio do Paciente!", 2);
  Sender.Clear();
}

// The drug comes either from the stock (CADPRO) or from this list of other drugs, and both fill
// the same DISC1 and UNID1. Choosing one here therefore drops the stock code, and does so before
// the lookup, so nothing triggered by that clearing can overwrite the new description.
void TChange_principal::CD_MEDICAMENTO_PACUSO_OnChange(data::TField& Sender) {
  if (!data::FieldEmpty(Sender)) {
    data::TClientDataSet& uso = dm().cdsPacUso;
    if (uso.Active())
      if (data::TField* cadpro = uso.FindField("CADPRO")) cadpro->Clear();
  }
  Busca("CD_MEDICAMENTO_PACUSO_OnChange", Sender);
}

// ---- Text handlers ----

void TChange_principal::CorrigeTELEFONE(data::TField& Sender, const std::string& Text) {
  // Like the handlers below, works from the text just typed, not from the field's present value,
  // which the edit has not changed yet.
  AplicaTexto(Sender, CorrigeTelefone(Text));
}
void TChange_principal::CorrigeCID(data::TField& Sender, const std::string& Text) {
  AplicaTexto(Sender, CorrigeCodigoCid(Text));
}
void TChange_principal::Corrige00(data::TField& Sender, const std::string& Text) {
  AplicaTexto(Sender, CorrigeZeros(Text, 2));
}
void TChange_principal::Corrige000(data::TField& Sender, const std::string& Text) {
  AplicaTexto(Sender, CorrigeZeros(Text, 3));
}
void TChange_principal::SetMaiusculo(data::TField& Sender, const std::string& Text) {
  AplicaTexto(Sender, Maiusculo(Text));
}
void TChange_principal::VerificaSN(data::TField& Sender, const std::string& Text) {
  // EAbort is the quiet cancel signal and has to reach the caller, so it is caught first and
  // rethrown. Any other failure, such as the field refusing the value, ends here as the same S/N
  // message.
  try {
    AplicaTexto(Sender, CorrigeSimNao(Text));
  } catch (const data::EAbort&) {
    throw;
  } catch (const std::exception&) {
    MostraMensagem("Informe \"S\" ou \"N\" !", 2);
  }
}

// Serves both the weight and the height field. The one being edited is taken from `Text`, as its
// new value is not stored yet, and the other one from the row; then the typed text is stored and
// IMC updated.
void TChange_principal::CalculaIMC(data::TField& Sender, const std::string& Text) {
  if (IsBlank(Text)) return;
  try {
    data::TClientDataSet& ds = Sender.DataSet();
    const bool peso = UpperAscii(Sender.FieldName) == "PESO";
    const bool altura = UpperAscii(Sender.FieldName) == "ESTATURA";
    auto texto = [&](const char* campo) {
      const data::TField& f = ds.FieldByName(campo);
      // A null field becomes empty text, which counts as 0 and so clears IMC. The format writes no
      // decimals for a whole number, so a stored height of 170 arrives as "170" and is still read
      // as centimetres.
      return f.IsNull() ? std::string() : FormatFloat("0.##########", f.AsDecimal());
    };
    auto imc = IndiceMassaCorporal(peso ? Text : texto("PESO"), altura ? Text : texto("ESTATURA"));
    // Text that is not a number leaves both the edited field and IMC untouched.
    if (!imc) return;
    // Stored before IMC is looked for, so in a dataset without that field the error is swallowed
    // below but the typed value remains.
    Sender.SetAsString(Text);
    data::TField& campo = ds.FieldByName("IMC");
    if (*imc) {
      campo.SetAsString(**imc);
    } else {
      campo.Clear();
    }
  } catch (const data::EAbort&) {
    // A cancel goes through, while every other standard exception is dropped: the index is a
    // convenience and must not stop the user from typing.
    throw;
  } catch (const std::exception&) {
  }
}

// ---- Change handlers that read on their own ----

void TChange_principal::CD_TURNO_OnChange(data::TField&) {}

namespace {

// A stock item typed as a continuous-use drug: `destino` receives its description and unit.
void ItemUsoContinuo(data::TField& Sender, data::TClientDataSet& destino, const char* nao_cadastrado,
                     const char* cancelada, bool atualiza_grid) {
  if (data::FieldEmpty(Sender)) return;
  Tdm& d = dm();
  d.cdsGet_Data.CommandText = TCadest::Classe().Get_SQL(kSGBD, 11);
  d.cdsGet_Data.Params = {{"CADPRO", data::Variant(Sender.AsString())}};
  // The item is copied into a dataset of its own so that the shared reader is free again before
  // any field is written.
  d.OpenSetDataTo(d.cdsGet_Data, d.cdsValidaCADPRO);
  Tdm::FechaLeitor(d.cdsGet_Data);
  data::TClientDataSet& item = d.cdsValidaCADPRO;
  if (item.IsEmpty()) {
    // An unknown code only brings the message: it stays in the field, and the description and unit
    // keep their earlier values.
    MostraMensagem(nao_cadastrado, 1);
  } else if (item.FieldByName("FLG_ATIVO").AsString() == "F") {
    // The text is built before the Close below, after which DISC1 can no longer be read.
    const std::string texto = "Produto INATIVO - " + item.FieldByName("DISC1").AsString() + "\r\r" + cancelada;
    item.Close();
    MostraMensagem(texto, 1);
    Sender.Clear();
    // Leaves before the grid refresh, as the code has just been removed and nothing was filled in.
    return;
  } else {
    destino.FieldByName("DISC1").SetAsString(item.FieldByName("DISC1").AsString());
    destino.FieldByName("UNID1").SetAsString(item.FieldByName("UNID1").AsString());
  }
  item.Close();
  if (atualiza_grid) AtualizaLinhaGrid(Sender.Origin);
}

}  // namespace

void TChange_principal::CADPRO_USO_OnChange(data::TField& Sender) {
  // Fills the row being edited and refreshes its grid line.
  ItemUsoContinuo(Sender, Sender.DataSet(), "Produto não Cadastrado!", "Operação cancelada!", true);
}

void TChange_principal::CADPRO_PACUSO_OnChange(data::TField& Sender) {
  // Fills cdsPacUso whichever dataset `Sender` belongs to, and leaves the grid alone.
  ItemUsoContinuo(Sender, dm().cdsPacUso, "Produto não Cadastrado !", "Operação cancelada!!!", false);
}

void TChange_principal::CADPRO_MOnChange(data::TField& Sender) {
  if (data::FieldEmpty(Sender)) return;
  Tdm& d = dm();
  // The query takes the unit from cdsUA; when that dataset is closed or lacks the field, the
  // parameter goes in as null.
  data::TField* unidade = d.cdsUA.Active() ? d.cdsUA.FindField("CD_UNIDADE") : nullptr;
  d.AbreLeitor(d.cdsGet_Data, TCadest::Classe().Get_SQL(kSGBD, 3),
               {{"CD_UNIDADE", unidade ? unidade->Value() : data::Variant::Null()},
                {"CADPRO", data::Variant(Sender.AsString())}});
  const bool achou = !d.cdsGet_Data.IsEmpty();
  // An item not found gives empty texts, which are written below all the same, so the description
  // of the item typed before does not linger beside the new code.
  const std::string disc1 = achou ? d.cdsGet_Data.FieldByName("DISC1").AsString() : "";
  const std::string unid1 = achou ? d.cdsGet_Data.FieldByName("UNID1").AsString() : "";
  Tdm::FechaLeitor(d.cdsGet_Data);
  data::TClientDataSet& ds = Sender.DataSet();
  ds.FieldByName("DISC1").SetAsString(disc1);
  ds.FieldByName("UNID1").SetAsString(unid1);
}

void TChange_principal::CEP_OnChange(data::TField& Sender) {
  data::TClientDataSet& ds = Sender.DataSet();
  // Reads CEP from the row rather than from `Sender`, so the check gives the same result when
  // another field of that row triggers it. A blank CEP passes unchecked.
  data::TField& cep = ds.FieldByName("CEP");
  if (IsBlank(cep.AsString())) return;
  Tdm& d = dm();
  if (!d.Validar_CEP(cep.AsString())) {
    MostraMensagem("O CEP informado é inválido ! \r\rA operação será cancelada!", 1);
    // Cleared before Abort, which leaves by an exception; nothing after it would run.
    cep.Clear();
    data::Abort();
  }
  data::TField* municipio = ds.FindField("CD_MUNICIPIO");
  if (!d.Validar_CEP_Municipio(cep.AsString(), municipio ? municipio->AsString() : "")) {
    MostraMensagem("O Município é incompatível com CEP informado ! \r\rA operação será cancelada!", 1);
    municipio->Clear();
    data::Abort();
  }
}

// GCC 12 at -O3 takes the text alternative of the integer Variant `matricula` for uninitialized once
// the variant's copy is inlined (a false positive: the variant holds its integer).
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wmaybe-uninitialized"
void TChange_principal::NMATRICULA_CONVENIO_OnChange(data::TField& Sender) {
  // This one list drives the clearing, the reading and the writing, and valores[i] belongs to
  // kCampos[i]. A name added here must exist in the patient query, which is read with FieldByName,
  // but may be absent from the edited dataset, where FindField skips it.
  static const char* const kCampos[] = {"NOME",          "DATANASCIMENTO", "SEXO", "CPF",   "DATAMATRICULA",
                                        "NCARTAO",       "FONE",           "FONE2", "CELULAR"};
  data::TClientDataSet& ds = Sender.DataSet();
  if (data::FieldEmpty(Sender)) {
    for (const char* nome : kCampos)
      if (data::TField* f = ds.FindField(nome)) f->Clear();
    if (data::TField* f = ds.FindField("CD_CONVENIO")) f->Clear();
    return;
  }
  Tdm& d = dm();
  d.cdsGet_Data.CommandText = TCadsocial::Classe().Get_SQL(kSGBD, 2);
  d.cdsGet_Data.Params = {{"NMATRICULA", data::Variant(Sender.AsLargeInt())}};
  d.OpenSetDataTo(d.cdsGet_Data, d.cdsAux);
  Tdm::FechaLeitor(d.cdsGet_Data);
  // Read before writing: the written fields' own handlers may use the readers.
  data::TClientDataSet& paciente = d.cdsAux;
  const bool achou = !paciente.IsEmpty();
  // An unknown patient yields empty texts, so the fields of the patient typed before are blanked
  // rather than kept.
  auto valor = [&](const char* nome) { return achou ? paciente.FieldByName(nome).AsString() : std::string(); };
  std::vector<std::string> valores;
  for (const char* nome : kCampos) valores.push_back(valor(nome));
  const std::string convenio = valor("CD_CONVENIO");
  // Remembered separately because a null plan and an empty text look the same once copied, and
  // only a real plan may be written.
  const bool tem_plano = achou && !paciente.FieldByName("CD_PLANO").IsNull();
  const std::string plano = valor("CD_PLANO");
  paciente.Close();
  for (size_t i = 0; i < std::size(kCampos); ++i)
    if (data::TField* f = ds.FindField(kCampos[i])) f->SetAsString(valores[i]);
  // Insurer and plan are filled only while null, so a choice already made is kept. The insurer
  // goes first: its own handler may pick the single plan, and the next line then finds CD_PLANO
  // filled and leaves it.
  if (data::TField* f = ds.FindField("CD_CONVENIO"); f && f->IsNull()) f->SetAsString(convenio);
  if (data::TField* f = ds.FindField("CD_PLANO"); f && f->IsNull() && tem_plano) f->SetAsString(plano);

  // The admission checks apply to a new row only; for a saved one, the query could find the very
  // admission being edited.
  if (ds.Name != "cdsInterna" || ds.State() != data::TDataSetState::dsInsert) return;
  const data::Variant matricula(Sender.AsLargeInt());
  d.AbreLeitor(d.cdsGet_Values, TInternacao::Classe().Get_SQL(kSGBD, 17), {{"NMATRICULA", matricula}});
  const bool internado = !d.cdsGet_Values.IsEmpty();
  std::string internacao = internado ? d.cdsGet_Values.FieldByName("CD_INTERNACAO").AsString() : "";
  Tdm::FechaLeitor(d.cdsGet_Values);
  // An open admission refuses the patient outright, unlike a recent discharge, which only leads to
  // a question.
  if (internado) {
    MostraMensagem("Paciente já está internado!\rInternação: " + internacao, 2);
    Sender.Clear();
    return;
  }
  data::TField* entrada = ds.FindField("DT_INTERNA");
  // The entry date goes in as a parameter, or null if the row has no such field; what counts as
  // recent is decided by the query, not here.
  d.AbreLeitor(d.cdsGet_Values, TInternacao::Classe().Get_SQL(kSGBD, 23),
               {{"NMATRICULA", matricula}, {"DATA", entrada ? entrada->Value() : data::Variant::Null()}});
  const bool recente = !d.cdsGet_Values.IsEmpty();
  internacao = recente ? d.cdsGet_Values.FieldByName("CD_INTERNACAO").AsString() : "";
  const std::string alta = recente ? d.cdsGet_Values.FieldByName("DT_SAIDA").AsString() : "";
  Tdm::FechaLeitor(d.cdsGet_Values);
  if (!recente) return;
  // The answer 7 clears the patient and so gives up the new admission; any other answer keeps the
  // number and the fields already filled.
  if (MostraPergunta("Paciente possui alta recente!\r\r  Internação: " + internacao + "\r" + "  Alta: " + alta +
                         "\r\r" + "  Deseja realmente registrar nova internação?",
                     2, 3, false) == 7)
    Sender.Clear();
}
#pragma GCC diagnostic pop

}  // namespace orv

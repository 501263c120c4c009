// Small text, number, date and document helpers used by every form, data module and file writer.
// Texts are UTF-8 and are measured in characters, never bytes. No function here shows a message
// or touches a session; all are safe from any thread.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/data/variant.h"
#include "platform/base/datetime.h"

namespace orv::data {
class TField;
}

namespace orv {

// --- Texts and numbers ---

// `Texto` cut to `Tamanho` characters when its trimmed length is above it (cut from the text as
// given, leading blanks included); otherwise the trimmed text with `Caractere` repeated up to
// `Tamanho`, before it when `Esquerda` holds (numbers) and after it otherwise (names).
std::string CompletaTexto(std::string_view Texto, std::string_view Caractere, int Tamanho, bool Esquerda);
inline std::string FormataTamanho(std::string_view Texto, std::string_view Caractere, int Tamanho, bool Esquerda) {
  return CompletaTexto(Texto, Caractere, Tamanho, Esquerda);
}
// The first `Tamanho` characters, preceded by as many "0" as `Tamanho` exceeds the length.
std::string CompletaZeros(std::string_view Texto, int Tamanho);
// `n` with at least `digitos` digits, leading zeros; a longer number keeps all its digits.
std::string ComZeros(int64_t n, int digitos);

// Trimmed, with the accented letters of the national file layouts replaced by plain ones.
std::string RemoveAcentos(std::string_view Texto);
// As RemoveAcentos, and punctuation and symbols deleted; blanks, digits, letters, "'", "#" and "_" stay.
std::string RemoveAcentosEspeciais(std::string_view Texto);

// The digits 0 to 9, in order.
std::string SomenteNumeros(std::string_view Texto);
inline std::string ApenasNumeros(std::string_view Texto) { return SomenteNumeros(Texto); }

// Each carriage return or line feed trims what was built so far and appends one blank.
std::string RemoveQuebrasLinha(std::string_view Texto);
// The parts of `Texto` between `Separador`s, each trimmed ("A, B" gives "A" and "B"; "" gives one empty part).
std::vector<std::string> SeparaLista(std::string_view Texto, char Separador = ',');
// The characters before the first blank (the whole text when it has none).
std::string PrimeiraPalavra(std::string_view Texto);
// `Texto` + " | " + `Novo`, or `Novo` alone when `Texto` is blank.
std::string ConcatenaSeparador(std::string_view Texto, std::string_view Novo);
// The integer written in the trimmed text (a leading "+" allowed); nullopt when blank, not a number or out of range.
std::optional<int> TryStrToInt(std::string_view Texto);
// The integer written in the trimmed text; 0 when blank, not a number or out of range.
inline int StrToIntSeguro(std::string_view Texto) { return TryStrToInt(Texto).value_or(0); }
// The integer written in the trimmed text; data::EConvertError when it is none.
int StrToInt(std::string_view Texto);

template <class T>
T IIf(bool Condicao, T ValorVerdadeiro, T ValorFalso) {
  return Condicao ? ValorVerdadeiro : ValorFalso;
}
inline std::string BoolToStrSQL(bool Valor) { return Valor ? "TRUE" : "FALSE"; }

// One field of the postal-code service's answer: 1 CEP, 2 logradouro, 3 bairro, 4 IBGE code,
// accents removed and in upper case; empty for "erro:true", an unknown `Tipo` or a missing field.
std::string ExtraiCampoCEP(int Tipo, std::string_view Resposta);

// --- Check digits (false for malformed input) ---

// National health card: the first fifteen characters are digits whose sum weighted 15 down to 1
// is divisible by 11, and not all zeros.
bool ValidaCNS(std::string_view Numero);
// CPF: eleven digits whose two check digits are right, the first nine not all the same.
bool ValidaCPF(std::string_view Numero);
// PIS: the 11th digit is the modulo-11 check digit of the first ten. False when `Numero` or its
// 11th character is blank; data::EConvertError on a non-digit among the eleven.
bool ValidaDigitoMod11(std::string_view Numero);
// A plausible e-mail address: something before the first "@", and a "." after it that is neither
// the first nor the last character of what follows.
bool ValidaEmail(std::string_view Texto);

// --- Dates and times ---

// 'MM/DD/YYYY' with the single quotes, as SQL texts take dates.
std::string DataSQL(const Date& Data);
inline std::string DataSQLAspas(const Date& Data) { return DataSQL(Data); }
std::string DataSQLSemAspas(const Date& Data);
// A "dd/mm/yyyy" text as a date; data::EConvertError when it is no date.
Date StrToDate(std::string_view Data);
// A "dd/mm/yyyy" text as 'MM/DD/YYYY'; data::EConvertError when it is no date.
std::string DataSQLStr(std::string_view Data);
std::string HoraSQL(const Time& Hora);  // 'HH:MM:SS'
std::string HoraStr(const Time& Hora);  // HH:MM:SS

// True for the empty forms of a date mask ("", "/  /", "30/12/1899", "00000000"...), trimmed.
bool DataVazia(std::string_view Data);
inline bool DataPreenchida(std::string_view Data) { return !DataVazia(Data); }

// Whole years from birth to the reference date ("dd/mm/yyyy" texts); 0 when either is no date.
int IdadeAnos(std::string_view DataReferencia, std::string_view DataNascimento);
// The span between two dates as "y A m M d D", with the suite's average year and month lengths.
std::string IdadeExtenso(std::string_view Data1, std::string_view Data2);
// Elapsed time "hh:mm:ss" between two times of day; across midnight it counts from 23:59:59.
std::string DuracaoHoras(std::string_view Inicio, std::string_view Fim);

// --- SQL texts and change-log values ---

// `Valor` as an SQL literal for a column type named as the providers name them: VARYING, BLOB,
// TEXT (quoted, inner quotes doubled; TEXT without line breaks when `SubstituirQuebras`); LONG,
// FLOAT, DOUBLE, FTMBCD, BCD, INT64, INT64-PK ("0" for whole values, else five decimals); FLOAT2,
// FLOAT3, FLOAT4 (fixed decimals); SHORT; DATE, TIME, TIMESTAMP ('MM/DD/YYYY HH:MM:SS'). A null
// or unassigned value (or blank text) is "Null", or "0" for the numeric types of the first group when `ZeroSeVazio`.
// Decimals take a point when `PontoDecimal`, else a comma. Unknown types give an empty text; a
// value that is no number or date of its type raises data::EConvertError.
std::string ValorSQL(std::string_view Tipo, const data::Variant& Valor, bool PontoDecimal, bool SubstituirQuebras,
                     bool ZeroSeVazio);

// `Valor` as the change log shows it: "Em branco" for null or empty text; integers "0", float and
// decimal "0.00" (point); "True"/"False"; "DD/MM/YYYY", "HH:MM:SS", "DD/MM/YYYY HH:MM:SS"; texts
// as they are. Never raises: a value that does not fit its type is shown as its plain text.
std::string ValorTexto(data::FieldType TipoCampo, const data::Variant& Valor);
// The current value of a dataset field.
std::string ValorTexto(const data::TField& Campo);

// " AND " when the upper-cased text already has "WHERE", else " WHERE ".
std::string ClausulaFiltro(std::string_view Texto);
inline std::string AdicionaFiltro(std::string_view Texto) { return std::string(Texto) + ClausulaFiltro(Texto); }
inline std::string AdicionaFiltro2(std::string_view Texto) { return AdicionaFiltro(Texto); }

// The notice of a register value cut to its column, the same words in every billing file:
// "<dono>: o campo <campo> aceita N caracteres; "<valor>" foi gravado como "<gravado>". Corrija o
// cadastro <cadastro>." (the patient's, or the unit's where the file takes the unit's value).
std::string AvisoCorteCadastro(const std::string& dono, const std::string& campo, size_t largura,
                               const std::string& valor, const std::string& gravado,
                               const std::string& cadastro = "do paciente");

}  // namespace orv

/*
 * Holds the fixed data behind the guide header: the codes a user may pick, the lookups made
 * against tables, the texts displayed for stored codes and the checks of a save. A column name
 * such as CD_TIPO_INTER ties a picker to the description of the code it writes, and a kind letter
 * selects the control on the form. The tables are built once in function-local statics and handed
 * out by const reference. VerificacoesGuia instead returns a new vector per call, because part of
 * its content is composed from the kind. TextoDoCodigo is the step that turns a stored code into
 * its display text.
 */
#include "insurer/u_guia_conta.h"

#include "platform/base/text.h"

namespace orv {

namespace {

// The attendance types: the picker's lines, and after the semicolon the description boxes' texts.
const std::vector<std::string> kTiposAtendimento = {
    "1;Remoção",
    "2;Pequena Cirurgia",
    "3;Outras Terapias",
    "4;Consulta",
    "5;Exame (inclusive radiológicos)",
    "6;Atendimento Domicilar *inativado 4.00.00",
    "7;Internação *inativado 4.00.00",
    "8;Quimioterapia",
    "9;Radioterapia",
    "10;Terapia Renal Substitutiva (TRS)",
    "11;Pronto Socorro *inativado 4.00.00",
    "12;Ocupacional *inativado 4.00.00",
    "13;Pequenos Atendimentos",
    "14;Saúde Ocupacional - Admissional *inativado 4.00.00",
    "15;Saúde Ocupacional - Demissional *inativado 4.00.00",
    "16;Saúde Ocupacional - Periódico *inativado 4.00.00",
    "17;Saúde Ocupacional - Retorno ao trabalho *inativado 4.00.00",
    "18;Saúde Ocupacional - Mudança de função *inativado 4.00.00",
    "19;Saúde Ocupacional - Promoção a saúde *inativado 4.00.00",
    "20;Saúde Ocupacional - Beneficiário novo *inativado 4.00.00",
    "21;Saúde Ocupacional - Assistência a demitidos *inativado 4.00.00",
    "22;Telessaúde *inativado 4.00.00",
    "23;Exame",
};

// Cuts at the first semicolon, so a later one would stay in the text: "1;Remoção" becomes the pair
// "1" and "Remoção". It lets the description boxes reuse the picker's lines, so the attendance
// types are kept in one place.
std::vector<std::pair<std::string, std::string>> TextosDasLinhas(const std::vector<std::string>& linhas) {
  std::vector<std::pair<std::string, std::string>> textos;
  for (const std::string& l : linhas) {
    const size_t ponto = l.find(';');
    // A line without a semicolon would give the whole line on both sides: find returns npos,
    // substr(0, npos) takes everything, and npos + 1 wraps round to 0.
    textos.emplace_back(l.substr(0, ponto), l.substr(ponto + 1));
  }
  return textos;
}

}  // namespace

// A kind that is absent from a row's buttons has no button for that picker: CD_TIPO_INTER has one
// for 'I' alone, CD_TIPO_DOENCA one for 'I', 'A' and 'S'. Selecting by those three letters does
// not reach CD_OBSTE_OBITO_MULHER, whose button carries 'O'.
const std::vector<ListaGuia>& ListasGuia() {
  // Filled on the first call and kept until the program ends, so references into it stay valid.
  // The attendance row copies kTiposAtendimento at that moment; the first call must therefore come
  // after this file's static initialisation, not from a static initialiser elsewhere.
  static const std::vector<ListaGuia> listas = {
      {"CD_CARATER_INTERNA_TISS", ".: Pesquisa Caráter de Internação", {"E;ELETIVA", "U;URGENCIA"},
       {{'I', "btnBusca_Carater"}}},
      {"CD_TIPO_INTER",
       ".: Pesquisa Tipo de Internação",
       {"1;CLINICA", "2;CIRURGICA", "3;OBSTETRICA", "4;PEDIATRICA", "5;PSIQUIATRICA"},
       {{'I', "btnBusca_Tipo_Internacao"}}},
      {"CD_REGIME_INTER",
       ".: Pesquisa Regime de Internação",
       {"1;HOSPITALAR", "2;HOSPITAL DIA", "3;DOMICILIAR"},
       {{'I', "btnBusca_Regime"}}},
      {"CD_TISS_REGIME_ATEND",
       ".: Pesquisa Regime de Atendimento",
       {"1;Ambulatorial", "2;Domiciliar", "3;Internação", "4;Pronto Socorro", "5;Telessaúde"},
       {{'A', "btnBusca_Regime_Atend_Amb"}, {'S', "btnBusca_Regime_Atend_Sadt"}}},
      {"CD_TEMPO_DOENCA",
       ".: Pesquisa Medidas de Tempo",
       {"A;ANOS", "M;MESES", "D;DIAS"},
       {{'I', "btnBusca_Tempo"}, {'A', "btnBusca_Tempo_Doenca_Amb"}, {'S', "btnBusca_Tempo_Doenca_Sadt"}}},
      {"CD_TIPO_DOENCA",
       ".: Pesquisa Tipo de Doença",
       {"A;AGUDA", "C;CRONICA"},
       {{'I', "btnBusca_Tipo_Doenca"}, {'A', "btnBusca_Tipo_Doenca_Amb"}, {'S', "btnBusca_Tipo_Doenca_Sadt"}}},
      {"CD_INDICA_ACIDENTE",
       ".: Pesquisa Indicação de Acidente",
       {"0;ACIDENTE OU DOENÇA REALCIONADO AO TRABALHO", "1;TRANSITO", "2;OUTROS"},
       {{'I', "btnBusca_Indicador"}, {'A', "btnBusca_Indicacao_Amb"}, {'S', "btnBusca_Indicacao_Sadt"}}},
      {"CD_TISS_TIPO_ATEND",
       ".: Pesquisa Tipo de Atendimento",
       kTiposAtendimento,
       {{'A', "btnBusca_Tipo_Atend"}, {'S', "btnBusca_Tipo_Atend_Sadt"}}},
      {"CD_TISS_TIPO_CONSULTA",
       ".: Pesquisa Tipo de Consulta",
       {"1;PRIMEIRA", "2;RETORNO", "3;PRE-NATAL"},
       {{'A', "btnBusca_Tipo_Consulta"}}},
      {"CD_TISS_TIPO_SAIDA",
       ".: Pesquisa Tipo de Saída",
       {"1;RETORNO", "2;RETORNO SADT", "3;REFERENCIA", "4;INTERNACAO", "5;ALTA", "6;OBITO"},
       {{'I', "btnBusca_Tipo_Saida"}, {'A', "btnBusca_Tipo_Saida_Amb"}, {'S', "btnBusca_Tipo_Saida_Sadt"}}},
      {"CD_OBSTE_OBITO_MULHER",
       ".: Pesquisa Tipo de Óbito em Mulher",
       {"1;GRAVIDA", "2;ATE 42 DIAS APOS TERMINO DA GESTACAO", "3;DE 43 ATE 12 MESES APOS TERMINO DA GESTACAO"},
       {{'O', "btnBusca_Tipo_Obito_Mulher"}}},
  };
  return listas;
}

// Here the choices are rows of a table instead of fixed lines. The column to fill and the column
// looked up can differ: the five CID rows all search CD_CID in table CID, but write to CD_CID1,
// CD_CID2 and so on. The main CID has buttons for three kinds, the second and third for 'I' and
// 'A', the remaining rows for 'I'.
const std::vector<TabelaGuia>& TabelasGuia() {
  static const std::vector<TabelaGuia> tabelas = {
      {"CD_CID1",
       "CID",
       "CID",
       "CD_CID",
       "DESCRICAO",
       {{'I', "btnBusca_CID_Princ"}, {'A', "btnBusca_CID_Princ_Amb"}, {'S', "btnBusca_CID_Princ_Sadt"}}},
      {"CD_CID2", "CID", "CID", "CD_CID", "DESCRICAO", {{'I', "btnBusca_CID_2"}, {'A', "btnBusca_CID_2_Amb"}}},
      {"CD_CID3", "CID", "CID", "CD_CID", "DESCRICAO", {{'I', "btnBusca_CID_3"}, {'A', "btnBusca_CID_3_Amb"}}},
      {"CD_CID4", "CID", "CID", "CD_CID", "DESCRICAO", {{'I', "btnBusca_CID_4"}}},
      {"CD_CID_OBITO", "CID", "CID", "CD_CID", "DESCRICAO", {{'I', "btnBusca_CID_Obito"}}},
      {"CD_TISS_MOTIVO_SAIDA",
       "TISS",
       "TISS_MOTIVO_SAIDA",
       "CD_TISS_MOTIVO_SAIDA",
       "DE_TISS_MOTIVO_SAIDA",
       {{'I', "btnBusca_Motivo_Saida"}}},
  };
  return tabelas;
}

// Apart from the attendance types, these texts are written separately from the picker's lines and
// may be worded differently: code 0 of CD_INDICA_ACIDENTE has a long line in the picker and the
// short TRABALHO here. The codes themselves must match those in ListasGuia; a code added there
// alone can be picked, but its box then shows kCodigoInvalido.
const std::vector<DescricaoGuia>& DescricoesGuia() {
  static const std::vector<DescricaoGuia> descricoes = {
      {"CD_CARATER_INTERNA_TISS", {{"E", "ELETIVA"}, {"U", "URGÊNCIA"}}, {{'I', "edCARATER_INTERNA_TISS"}}},
      {"CD_TIPO_INTER",
       {{"1", "CLÍNICA"}, {"2", "CIRÚRGICA"}, {"3", "OBSTÉTRICA"}, {"4", "PEDIÁTRICA"}, {"5", "PSIQUIÁTRICA"}},
       {{'I', "edTIPO_INTER"}}},
      {"CD_REGIME_INTER",
       {{"1", "HOSPITALAR"}, {"2", "HOSPITAL DIA"}, {"3", "DOMICILIAR"}},
       {{'I', "edREGIME_INTER"}}},
      {"CD_TISS_REGIME_ATEND",
       {{"1", "Ambulatorial"}, {"2", "Domiciliar"}, {"3", "Internação"}, {"4", "Pronto Socorro"}, {"5", "Telessaúde"}},
       {{'A', "edTISS_REGIME_ATEND_AMB"}, {'S', "edTISS_REGIME_ATEND_SADT"}}},
      {"CD_INDICA_ACIDENTE",
       {{"0", "TRABALHO"}, {"1", "TRÂNSITO"}, {"2", "OUTROS"}},
       {{'I', "edINDICA_ACIDENTE"}, {'A', "edINDICA_ACIDENTE_AMB"}, {'S', "edINDICA_ACIDENTE_SADT"}}},
      {"CD_TEMPO_DOENCA",
       {{"A", "ANOS"}, {"M", "MESES"}, {"D", "DIAS"}},
       {{'I', "edTEMPO_DOENCA"}, {'A', "edTEMPO_DOENCA_AMB"}, {'S', "edTEMPO_DOENCA_SADT"}}},
      {"CD_TIPO_DOENCA",
       {{"A", "AGUDA"}, {"C", "CRÔNICA"}},
       {{'I', "edTIPO_DOENCA"}, {'A', "edTIPO_DOENCA_AMB"}, {'S', "edTIPO_DOENCA_SADT"}}},
      {"CD_TISS_TIPO_ATEND",
       TextosDasLinhas(kTiposAtendimento),
       {{'A', "edTISS_TIPO_ATEND_AMB"}, {'S', "edTISS_TIPO_ATEND_SADT"}}},
      {"CD_TISS_TIPO_CONSULTA",
       {{"1", "Primeira"}, {"2", "Seguimento"}, {"3", "Pré-Natal"}},
       {{'A', "edTISS_TIPO_CONSULTA_AMB"}}},
      {"CD_TISS_TIPO_SAIDA",
       {{"1", "RETORNO"}, {"2", "RETORNO SADT"}, {"3", "REFERÊNCIA"}, {"4", "INTERNACAO"}, {"5", "ALTA"},
        {"6", "ÓBITO"}},
       {{'I', "edTISS_TIPO_SAIDA"}, {'A', "edTISS_TIPO_SAIDA_AMB"}, {'S', "edTISS_TIPO_SAIDA_SADT"}}},
      {"CD_OBSTE_OBITO_MULHER",
       {{"1", "Grávida"},
        {"2", "até 42 dias após o término da gestação"},
        {"3", "de 43 até 12 meses após término da gestação"}},
       {{'O', "edOBSTE_OBITO_MULHER"}}},
  };
  return descricoes;
}

// Compares the code exactly once the argument is trimmed. For CD_TIPO_INTER, " 1 " gives CLÍNICA
// while "01" gives kCodigoInvalido, and for CD_CARATER_INTERNA_TISS a lower-case "e" is invalid
// too. The codes in the table are not trimmed, so they must be written without blanks.
std::string TextoDoCodigo(const DescricaoGuia& d, const std::string& codigo) {
  const std::string c = Trim(codigo);
  // Tested before the search, so that a field not yet filled in shows an empty box and not the
  // invalid text.
  if (c.empty()) return "";
  for (const auto& [cod, texto] : d.textos)
    if (cod == c) return texto;
  return kCodigoInvalido;
}

// Puts the fixed rows of the kind first, in table order, and then the two checks tied to an
// insurer flag. For 'A' that makes five: APRESENTACAO, CD_TISS_TIPO_CONSULTA, CD_TISS_TIPO_SAIDA,
// the guide number and the password. The flags are passed on by name; nothing here reads the
// insurer.
std::vector<VerificacaoGuia> VerificacoesGuia(char tipo) {
  // A column is repeated under several kinds because the control to focus differs: APRESENTACAO
  // leads to dbeAPRESENTACAO_INTER, dbeAPRESENTACAO_AMB or dbeAPRESENTACAO_SADT. The order of the
  // rows within a kind decides which message the user meets first.
  static const std::vector<VerificacaoGuia> todas = {
      {'I', "APRESENTACAO", "O mês de apresentação é obrigatório!", "dbeAPRESENTACAO_INTER", ""},
      {'I', "CD_REGIME_INTER", "O regime de internação é obrigatório!", "dbeCD_REGIME_INTER", ""},
      {'I', "CD_TISS_TIPO_SAIDA", "O tipo de saída da internação é obrigatório!", "dbeCD_TISS_TIPO_SAIDA_INTER", ""},
      {'I', "CD_TISS_MOTIVO_SAIDA", "O motivo da saída da internação é obrigatório!", "dbeCD_TISS_MOTIVO_SAIDA", ""},
      {'I', "CD_CARATER_INTERNA_TISS", "O caráter de internação é obrigatório!", "dbeCD_CARATER_INTERNA_TISS", ""},
      {'I', "CD_CID1", "O CID principal da internação é obrigatório!", "dbeCD_CID1_INTER", ""},
      {'A', "APRESENTACAO", "O Mês de Apresentação é obrigatório!", "dbeAPRESENTACAO_AMB", ""},
      {'A', "CD_TISS_TIPO_CONSULTA", "O tipo de consulta é obrigatório!", "dbeCD_TISS_TIPO_CONSULTA_AMB", ""},
      {'A', "CD_TISS_TIPO_SAIDA", "O tipo de consulta na saída é obrigatório!", "dbeCD_TISS_TIPO_SAIDA_AMB", ""},
      {'S', "APRESENTACAO", "O Mês de Apresentação é obrigatório!", "dbeAPRESENTACAO_SADT", ""},
      {'S', "CD_TISS_TIPO_SAIDA", "O tipo de saída é obrigatório!", "dbeCD_TISS_TIPO_SAIDA_SADT", ""},
  };
  // The order must match the indexes chosen below: 0 for 'I', 1 for 'A', 2 for the rest.
  static const char* const kSufixo[] = {"_INTER", "_AMB", "_SADT"};
  std::vector<VerificacaoGuia> v;
  for (const VerificacaoGuia& c : todas)
    if (c.tipo == tipo) v.push_back(c);
  const std::string sufixo = kSufixo[tipo == 'I' ? 0 : tipo == 'A' ? 1 : 2];
  // The two flag checks exist for the three kinds with the same message, so they are composed here
  // and not listed three times. For 'A' the focus becomes dbeCD_GUIA_SOLICITACAO_AMB.
  v.push_back({tipo, "CD_GUIA_SOLICITACAO", "O número da guia de solicitação é obrigatório!",
               "dbeCD_GUIA_SOLICITACAO" + sufixo, "FLG_EXIGE_GUIA_CONTA"});
  v.push_back({tipo, "SENHA_AUTORIZACAO", "A senha da autorização é obrigatória!", "dbeSENHA_AUTORIZACAO" + sufixo,
               "FLG_EXIGE_SENHA_CONTA"});
  return v;
}

// A vector of pairs keeps the display order; a map would sort by column name and put TOTAL_ALUGUEL
// first.
const std::vector<std::pair<std::string, std::string>>& TotaisGuia() {
  static const std::vector<std::pair<std::string, std::string>> totais = {
      {"TOTAL_PROCEDIMENTO", "Procedimentos"}, {"TOTAL_DIARIA", "Diárias"},     {"TOTAL_TAXAS", "Taxas"},
      {"TOTAL_MEDICAMENTO", "Medicamentos"},   {"TOTAL_MATERIAL", "Materiais"}, {"TOTAL_GASES", "Gases"},
      {"TOTAL_HONORARIO", "Honorários"},       {"TOTAL_ALUGUEL", "Aluguéis"},
  };
  return totais;
}

}  // namespace orv

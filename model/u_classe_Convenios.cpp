/*
 * Assembles the SELECT texts and the field list of the CONVENIOS table for TConvenios. The full
 * text resolves the insurer's coefficient and price table codes through joins, while a light one
 * returns just code, name and abbreviation for lists. Textos() numbers both kinds, and the
 * constructor passes them to TEntidade with the joined columns marked as not written.
 */
#include "model/u_classe_Convenios.h"

namespace orv {
namespace {

// The insurer with the descriptions and values of its coefficients and the TISS codes of its
// price tables; a drug or material table without its own TISS code gives its general one.
const std::string kBaseConvenios =
    "SELECT C.*, CH.DE_COE AS DE_COE_H, CH.VALOR_COE AS VALOR_COE_H, CF.DE_COE AS DE_COE_F, "
    "CF.VALOR_COE AS VALOR_COE_F, CP.DE_COE AS DE_COE_P, CP.VALOR_COE AS VALOR_COE_P, CS.DE_COE AS DE_COE_S, "
    "CS.VALOR_COE AS VALOR_COE_S, CX.DE_COE AS DE_COE_X, CX.VALOR_COE AS VALOR_COE_X, CU.DE_COE AS DE_COE_UCO, "
    "CU.VALOR_COE AS VALOR_COE_UCO, TP.CD_TISS_TABELA AS CD_TISS_TABELA_PROF, "
    "TH.CD_TISS_TABELA AS CD_TISS_TABELA_HOSP, TS.CD_TISS_TABELA AS CD_TISS_TABELA_SADT, "
    "COALESCE(TM.CD_TISS_TABELA_MED, TM.CD_TISS_TABELA) AS CD_TISS_TABELA_MEDI, "
    "COALESCE(TT.CD_TISS_TABELA_MAT, TT.CD_TISS_TABELA) AS CD_TISS_TABELA_MATE "
    "FROM CONVENIOS C "
    "LEFT JOIN COEFICIENTES CH ON CH.CD_COE = C.CD_COE_HOSP "
    "LEFT JOIN COEFICIENTES CF ON CF.CD_COE = C.CD_COE_FILME "
    "LEFT JOIN COEFICIENTES CP ON CP.CD_COE = C.CD_COE_PROF "
    "LEFT JOIN COEFICIENTES CS ON CS.CD_COE = C.CD_COE_SADT "
    "LEFT JOIN COEFICIENTES CX ON CX.CD_COE = C.CD_COE_RAIOX "
    "LEFT JOIN COEFICIENTES CU ON CU.CD_COE = C.CD_COE_UCO "
    "LEFT JOIN TABELAS TP ON TP.CD_TABELA = C.CD_TAB_PROF "
    "LEFT JOIN TABELAS TH ON TH.CD_TABELA = C.CD_TAB_HOSP "
    "LEFT JOIN TABELAS TS ON TS.CD_TABELA = C.CD_TAB_SADT "
    "LEFT JOIN TABELAS TM ON TM.CD_TABELA = C.CD_TAB_MED "
    "LEFT JOIN TABELAS TT ON TT.CD_TABELA = C.CD_TAB_MAT ";

// Avoids the eleven joins of kBaseConvenios where only the insurer's identity is needed.
const std::string kListaConvenios = "SELECT CD_CONVENIO, NOME, ABRV_CONVENIO FROM CONVENIOS ";

// The length of CNPJ counts the punctuation of its mask: fourteen digits plus two dots, a slash
// and a hyphen make 18.
const std::vector<CampoPropriedade> kCamposConvenios = {
    {"CD_CONVENIO", "Código", 0, "", true},
    {"NOME", "Nome", 30},
    {"ABRV_CONVENIO", "Abreviação", 10},
    {"CD_TAB_PROF", "Tab.Profissional", 10},
    {"CD_TAB_HOSP", "Tab.Hospital", 10},
    {"CD_TAB_SADT", "Tab.SADT", 10},
    {"CD_TAB_MED", "Tab.Medicamento", 10},
    {"CD_TAB_MAT", "Tab.Material", 10},
    {"CD_COE_PROF", "Coef. Prof.", 5},
    {"CD_COE_HOSP", "Coef. Hospital", 5},
    {"CD_COE_SADT", "Coef. SADT", 5},
    {"CD_COE_FILME", "Coef. Filme", 5},
    {"CD_COE_UCO", "Coef. U.C.O.", 5},
    {"TIPO_VALOR_MED", "Tipo Valor Medicamento"},
    {"TIPO_VALOR_MAT", "Tipo Valor Material"},
    {"TIPO_VALOR_OPM", "Tipo Valor OPM"},
    {"PERC_MED", "% Acre./Desc. Medicamento"},
    {"PERC_MAT", "% Acre./Desc. Material"},
    {"PERC_OPM", "% Acre./Desc. OPM"},
    {"REGISTRO_ANS", "Registro ANS", 6},
    {"CNPJ", "CNPJ", 18, "!99.999.999/9999-99;1;_"},
    {"TIPO_CIH", "Tipo CIH", 2},
    {"CD_HOSP_CONVENIO", "Cód.Hospital", 15},
    {"CD_CONVENIO_TISS", "Cód.Convênio p/ TISS", 15},
    {"FLG_EXIGE_PLANO_PAC", "Exige Plano Cadastro Paciente", 1},
    {"FLG_EXIGE_CARTEIRA_PAC", "Exige nº Carteira Cadastro Paciente", 1},
    {"FLG_EXIGE_VALIDADE_PAC", "Exige Validade Cadastro Paciente", 1},
    {"FLG_EXIGE_ADM_PAC", "Exige Admissão Cadastro Paciente", 1},
};

namespace classe_convenios {
// The enclosing namespace keeps this function apart from the Textos() of the accounts class,
// should both end up in one translation unit.
std::map<int, std::string> Textos() {
  // Numbers 0 to 3 return the full row, 8 and 9 the light one, so switching between 0 and 9
  // changes which columns are available. Number 90 also builds a label: code 5 with the name
  // EXEMPLO and no abbreviation gives "5 - EXE - EXEMPLO", the first three letters standing in for
  // the null abbreviation. A null name makes the whole label null.
  return {
      {0, kBaseConvenios},
      {1, kBaseConvenios + " WHERE C.CD_CONVENIO IS NULL"},
      {2, kBaseConvenios + " WHERE C.CD_CONVENIO = :CD_CONVENIO"},
      {3, kBaseConvenios + " WHERE C.NOME LIKE :NOME "},
      {8, kListaConvenios + " WHERE CD_CONVENIO = :CD_CONVENIO"},
      {9, kListaConvenios},
      {90,
       "SELECT CD_CONVENIO, NOME, ABRV_CONVENIO, CD_CONVENIO||' - '||COALESCE(ABRV_CONVENIO, "
       "LEFT(NOME,3))||' - '||NOME AS ROTULO FROM CONVENIOS "},
  };
}
}  // namespace classe_convenios

}  // namespace

// The list of unwritten columns mirrors the joins of kBaseConvenios: five TISS codes, plus a
// description and a value for each of the six coefficients. A join that adds another result column
// needs its alias entered here as well.
TConvenios::TConvenios()
    : TEntidade({
          .tabela = "CONVENIOS",
          .chaves = {"CD_CONVENIO"},
          .nao_gravados = {"CD_TISS_TABELA_PROF", "CD_TISS_TABELA_HOSP", "CD_TISS_TABELA_SADT", "CD_TISS_TABELA_MEDI",
                           "CD_TISS_TABELA_MATE", "DE_COE_H", "VALOR_COE_H", "DE_COE_F", "VALOR_COE_F", "DE_COE_P",
                           "VALOR_COE_P", "DE_COE_S", "VALOR_COE_S", "DE_COE_X", "VALOR_COE_X", "DE_COE_UCO",
                           "VALOR_COE_UCO"},
          .campos = kCamposConvenios,
          .sql = classe_convenios::Textos(),
      }) {}

}  // namespace orv

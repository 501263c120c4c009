/*
 * Builds, as SQL text, the rows of one month of hospital admissions; nothing is run here, the
 * caller executes the statements in the order given. kMes holds the registers first and then the
 * admissions that refer to them, LinhasDoMes the procedures carried out in those admissions, each
 * made by Realizado. The two are tied by plain numbers and codes, such as admission 101, procedure
 * 10 or professional 'CIR', so the lines belong after kMes and a key changed in one must be
 * changed in the other. MesSobreUnidades gives the same month for a database that already has its
 * units.
 */
#include "tests/hospital/dados_sisaih.h"

namespace orv::test {

// The month 10/2025 of unit 1 (CNES 12345): four AIHs, and admissions of another unit, another month and
// without AIH that the file leaves out.
const std::vector<std::string> kMes = {
    "INSERT INTO CADMUN (CD_MUNICIPIO, MUNICIPIO, UF) VALUES ('3548500', 'SAO CARLOS', 'SP')",
    "INSERT INTO CADMUN (CD_MUNICIPIO, MUNICIPIO, UF) VALUES ('3550308', 'SAO PAULO', 'SP')",
    "INSERT INTO REGIAO (CD_BAIRRO, DESCRICAO, CD_MUNICIPIO) VALUES ('00001', 'CENTRO', '3548500')",
    "INSERT INTO CADMEDICO (CD_MEDICO, NOME, FLG_TIPO, CPF, CNS) VALUES ('RESP', 'DR RESPONSAVEL', 'P', "
    "'111.222.333-44', '123456789012345')",
    "INSERT INTO CADMEDICO (CD_MEDICO, NOME, FLG_TIPO, CPF) VALUES ('SOLIC', 'DR SOLICITANTE', 'P', '55566677788')",
    "INSERT INTO CADMEDICO (CD_MEDICO, NOME, CPF) VALUES ('AUD', 'DR AUDITOR', '99988877766')",
    "INSERT INTO CADMEDICO (CD_MEDICO, NOME, CPF, CNS) VALUES ('AUD2', 'DRA AUDITORA', '12312312312', "
    "'702002887429583')",
    "INSERT INTO CADMEDICO (CD_MEDICO, NOME, FLG_TIPO, CPF, CNS, FLG_CREDOR, CD_TIPO_VINCULO) VALUES ('CIR', "
    "'DR CIRURGIAO', 'P', '12345678901', '898001160458337', 'H', '01')",
    "INSERT INTO CADMEDICO (CD_MEDICO, NOME, FLG_TIPO, CPF, FLG_CREDOR, CD_TIPO_VINCULO) VALUES ('AUX', "
    "'DR AUXILIAR', 'P', '98765432100', 'P', 'PA')",
    "INSERT INTO CADMEDICO (CD_MEDICO, NOME, FLG_TIPO, CPF, CNS, CD_TIPO_VINCULO) VALUES ('ANE', "
    "'DR ANESTESISTA', 'P', '11122233300', '700000000000005', '02')",
    "INSERT INTO CADMEDICO (CD_MEDICO, NOME, FLG_TIPO, CPF) VALUES ('LAB', 'LABORATORIO', 'L', '12345678000190')",
    "INSERT INTO CADMEDICO (CD_MEDICO, NOME, FLG_TIPO, CPF) VALUES ('CLI', 'CLINICA', 'P', '1234567')",
    "INSERT INTO CADUNI (CD_UNIDADE, NOMEFANTASIA, CNES, ORGAOEMISSOR, CD_MUNICIPIO, CEP, CPF_DIRETOR_CLINICO, "
    "CD_AUDITOR) VALUES (1, 'HOSPITAL UM', 12345, 'M354850001', '3548500', '13560-000', '123.456.789-09', 'AUD')",
    "INSERT INTO CADUNI (CD_UNIDADE, NOMEFANTASIA, CNES) VALUES (2, 'HOSPITAL DOIS', 54321)",
    "INSERT INTO LEITO (CD_LEITO, DE_LEITO, CD_QUARTO) VALUES ('0012', 'LEITO 12', 3)",
    "INSERT INTO PROCEDIMENTO (ID_PROCED, CD_TABELA, CD_PROCED) VALUES (10, 'SUS', '0407040161')",
    "INSERT INTO PROCEDIMENTO (ID_PROCED, CD_TABELA, CD_PROCED) VALUES (11, 'SUS', '0702050067')",
    "INSERT INTO PROCEDIMENTO (ID_PROCED, CD_TABELA, CD_PROCED) VALUES (12, 'SUS', '0802010040')",
    "INSERT INTO PROCEDIMENTO (ID_PROCED, CD_TABELA, CD_PROCED) VALUES (13, 'SUS', '0202031179')",
    "INSERT INTO PROCEDIMENTO (ID_PROCED, CD_TABELA, CD_PROCED) VALUES (14, 'SUS', '0301010145')",
    "INSERT INTO PROCEDIMENTO (ID_PROCED, CD_TABELA, CD_PROCED) VALUES (15, 'SUS', '0411010034')",
    "INSERT INTO PROCEDIMENTO (ID_PROCED, CD_TABELA, CD_PROCED) VALUES (16, 'SUS', '0310010020')",
    "INSERT INTO TU_CHECK (CD_PROCED, CD_CHECK) VALUES ('0407040161', 10008)",
    "INSERT INTO TU_CHECK (CD_PROCED, CD_CHECK) VALUES ('0411010034', 1)",
    "INSERT INTO CID (CD_CID, DESCRICAO) VALUES ('A01.0', 'FEBRE TIFOIDE')",
    "INSERT INTO CADSOCIAL (NMATRICULA, NOME, DATANASCIMENTO, SEXO, CD_RACA, MAE, RG, CD_NACIONALIDADE, ENDERECO, "
    "NUMERO, COMPLEMENTO, CD_BAIRRO, CD_MUNICIPIO, CEP, FONE) VALUES (1, 'JOSÉFA DA SILVA', '1980-05-17', 'F', '1', "
    "'MARIA JOSÉ', '12.345.678-9', 10, 'RUA DAS FLORES', '123A', 'APTO 12', '00001', '3548500', '13560-123', "
    "'(16) 3333-4444')",
    "INSERT INTO CADSOCIAL (NMATRICULA, NOME, DATANASCIMENTO, SEXO, CD_RACA, CD_ETNIA, NCARTAO, ENDERECO, FONE2) "
    "VALUES (2, 'ANA PAULA SOUZA', '1995-02-28', 'F', '9', '12', '898001160458337', 'AVENIDA SÃO JOÃO', "
    "'(16) 99999-8888')",
    "INSERT INTO CADSOCIAL (NMATRICULA, NOME, CD_ETNIA, NCARTAO, ENDERECO, NUMERO, CD_MUNICIPIO, CEP, FONE) VALUES "
    "(3, 'PEDRO ÁLVARES', '0234', '700000000000005', 'RUA XV', '10', '3550308', '01000-000', '11 3333 2222 1')",
    // AIH 1: ten lines.
    "INSERT INTO INTERNACAO (ID_INTERNACAO, CD_UNIDADE, CD_INTERNACAO, NMATRICULA, AIH, APRESENTACAO, DT_EMISSAO, "
    "DT_INTERNA, DT_SAIDA, CD_MODALIDADE, CD_CLINICA, CD_CARATER_INTERNA, CD_COBRANCA, ID_PROCED, ID_PROCED_REA, "
    "CD_CID_PRINC, CD_CID_SEC, CD_MEDICO_SOLIC, CD_MEDICO_RESPONSAVEL, CD_AUTORIZACAO_GESTOR, CD_LEITO, "
    "GESTANTE_RISCO, PRE_NATAL, CD_MET_CONTRACEPTIVO1, CD_MET_CONTRACEPTIVO2) VALUES (101, 1, 12, 1, "
    "'3525100000011', '10/2025', '2025-10-01', '2025-10-02', '2025-10-08', '02', '03', '01', '12', 10, 10, 'A01', "
    "'B02', 'SOLIC', 'RESP', '7', '0012', 'S', 1234, '02', '03')",
    // AIH 2: a delivery with declarations 1 and 3, the third without emission date.
    "INSERT INTO INTERNACAO (ID_INTERNACAO, CD_UNIDADE, CD_INTERNACAO, NMATRICULA, AIH, APRESENTACAO, DT_EMISSAO, "
    "DT_INTERNA, DT_SAIDA, CD_MODALIDADE, CD_CLINICA, CD_CARATER_INTERNA, CD_COBRANCA, ID_PROCED, CD_CID_PRINC, "
    "CD_MEDICO_RESPONSAVEL, CD_AUDITOR, RESPONSAVEL, CGCEMP, CBOR, CNAER, VINCPREV, NRO_VIVOS, NRO_MORTOS, "
    "NRO_ALTAS, NRO_TRANSF, NRO_OBITOS, FILHOS, CD_GRAU_INTRUCAO, CD_MET_CONTRACEPTIVO1, CD_MET_CONTRACEPTIVO2, "
    "GESTANTE_RISCO, NRO_DECL_NASCTO, DATA_EMISSAO_RN, NRO_MATRICULA_RN, NRO_DECL_NASCTO3) VALUES (105, 1, 13, 2, "
    "'3525100000022', '10/2025', '2025-10-03', '2025-10-04', '2025-10-06', '02', '02', '01', '51', 15, 'O80', "
    "'RESP', 'AUD2', 'CARLOS SOUZA', '12.345.678/0001-90', '123', '45', '1', 2, 0, 2, 0, 0, 3, '3', '01', '02', "
    "'N', '12345678901', '2025-10-05', '1234.5678 01', '22222222222')",
    // AIH 3: no lines, the patient's second admission.
    "INSERT INTO INTERNACAO (ID_INTERNACAO, CD_UNIDADE, CD_INTERNACAO, NMATRICULA, AIH, AIH_ANTERIOR, "
    "APRESENTACAO, DT_INTERNA, CD_MODALIDADE, CD_CLINICA, CD_CARATER_INTERNA, ID_PROCED_REA, "
    "CD_MEDICO_RESPONSAVEL, CD_LEITO) VALUES (103, 1, 14, 1, '3525100000033', '3525100000011', '10/2025', "
    "'2025-10-20', '02', '03', '02', 12, 'SOLIC', '0012')",
    // AIH 4: nine lines, admitted before May 2011.
    "INSERT INTO INTERNACAO (ID_INTERNACAO, CD_UNIDADE, CD_INTERNACAO, NMATRICULA, AIH, APRESENTACAO, DT_EMISSAO, "
    "DT_INTERNA, DT_SAIDA, CD_MODALIDADE, CD_CLINICA, CD_CARATER_INTERNA, CD_COBRANCA, ID_PROCED, ID_PROCED_REA, "
    "CD_CID_PRINC, CD_CID_SEC, CD_CID_INDICACAO, CD_MEDICO_SOLIC, CD_MEDICO_RESPONSAVEL) VALUES (104, 1, 15, 3, "
    "'3525100000044', '10/2025', '2011-04-29', '2011-04-30', '2011-05-03', '02', '03', '01', '12', 10, 10, "
    "'A01.0', 'A01', 'B02', 'SOLIC', 'RESP')",
    // Left out: another unit, another month, no AIH number.
    "INSERT INTO INTERNACAO (ID_INTERNACAO, CD_UNIDADE, CD_INTERNACAO, NMATRICULA, AIH, APRESENTACAO) VALUES "
    "(201, 2, 12, 1, '3525100009999', '10/2025')",
    "INSERT INTO INTERNACAO (ID_INTERNACAO, CD_UNIDADE, CD_INTERNACAO, NMATRICULA, AIH, APRESENTACAO) VALUES "
    "(90, 1, 9, 3, '3525100008888', '09/2025')",
    "INSERT INTO INTERNACAO (ID_INTERNACAO, CD_UNIDADE, CD_INTERNACAO, NMATRICULA, APRESENTACAO) VALUES "
    "(106, 1, 16, 2, '10/2025')",
};

// Makes the INSERT of one procedure line. The texts that can be missing are passed as null
// pointers. The two extra arguments are pasted in as they stand, so each must begin with a comma,
// name as many columns as it gives values, and bring its own quotes: ", CD_SERVICO, CD_CLASS" goes
// with ", '135', '1'". Calls with eight arguments leave both to the defaults of the declaration.
std::string Realizado(int internacao, int item, int proced, const char* medico, const char* cbo, const char* equipe,
                      int qtd, const char* cmpt, const char* extra_colunas, const char* extra_valores) {
  // A null pointer becomes the SQL word NULL, without quotes, which is different from an empty
  // text. Other values are put between quotes unchanged, so they must not contain an apostrophe.
  auto q = [](const char* v) { return v ? "'" + std::string(v) + "'" : std::string("NULL"); };
  // The values follow the order of the column list and must move with it. Item 2 of admission 101
  // ends as VALUES (101, 2, 10, 'AUX', '225130', '2', 1, NULL), its month being absent.
  return "INSERT INTO INTER_PROCED_REALIZADO (ID_INTERNACAO, ID_ITEM, ID_PROCED, CD_MEDICO, CD_CBO, CD_EQUIPE, "
         "QTD_ATO, CMPT" +
         std::string(extra_colunas) + ") VALUES (" + std::to_string(internacao) + ", " + std::to_string(item) + ", " +
         std::to_string(proced) + ", " + q(medico) + ", " + q(cbo) + ", " + q(equipe) + ", " + std::to_string(qtd) +
         ", " + q(cmpt) + extra_valores + ")";
}

// Items are numbered from 1 within each admission: ten for 101, two for 105, nine for 104.
// Admission 103 gets none, so an AIH without lines is covered too, and the one line of 201 belongs
// to unit 2, which the file has to leave out.
std::vector<std::string> LinhasDoMes() {
  // Admission 101 gathers the variants: a month that is absent or earlier than the one presented,
  // a product with invoice and makers' data beside the same procedure without them (items 4 and
  // 10), and items 6 and 7, alike but for their quantities 1 and 2. The third number is the
  // ID_PROCED of kMes, so 10 stands for '0407040161'.
  return {
      Realizado(101, 1, 10, "CIR", "225125", "1", 1, "10/2025"),
      Realizado(101, 2, 10, "AUX", "225130", "2", 1, nullptr),
      Realizado(101, 3, 10, "ANE", "225151", "6", 1, "09/2025"),
      Realizado(101, 4, 11, "LAB", nullptr, nullptr, 1, "10/2025",
                ", NOTA_FISCAL, REGISTRO_ANVISA, OPM_SERIE, OPM_LOTE, OPM_CNPJ_FABR, OPM_CNPJ_FORN",
                ", '123456', '10349000123', 'S1', 'L1', '11.222.333/0001-81', '22.333.444/0001-90'"),
      Realizado(101, 5, 12, "CLI", nullptr, nullptr, 5, "10/2025", ", CD_SERVICO, CD_CLASS", ", '135', '1'"),
      Realizado(101, 6, 13, "LAB", nullptr, nullptr, 1, "10/2025", ", CD_SERVICO, CD_CLASS", ", '145', '001'"),
      Realizado(101, 7, 13, "LAB", nullptr, nullptr, 2, "10/2025", ", CD_SERVICO, CD_CLASS", ", '145', '001'"),
      Realizado(101, 8, 14, "RESP", "225125", nullptr, 1, "10/2025"),
      Realizado(101, 9, 12, "CLI", nullptr, nullptr, 1, "10/2025"),
      Realizado(101, 10, 11, "LAB", nullptr, nullptr, 1, "10/2025"),
      Realizado(105, 1, 15, "CIR", "225125", "1", 1, "10/2025"),
      Realizado(105, 2, 16, "ANE", "225151", nullptr, 1, "10/2025"),
      Realizado(104, 1, 10, "CIR", "225125", "1", 1, "04/2011"),
      Realizado(104, 2, 10, "AUX", "225130", "3", 1, "04/2011"),
      Realizado(104, 3, 12, "CLI", nullptr, nullptr, 1, nullptr),
      Realizado(104, 4, 12, "CLI", nullptr, nullptr, 1, nullptr),
      Realizado(104, 5, 12, "CLI", nullptr, nullptr, 1, nullptr),
      Realizado(104, 6, 12, "CLI", nullptr, nullptr, 1, nullptr),
      Realizado(104, 7, 12, "CLI", nullptr, nullptr, 1, nullptr),
      Realizado(104, 8, 12, "CLI", nullptr, nullptr, 1, nullptr),
      Realizado(104, 9, 12, "CLI", nullptr, nullptr, 1, nullptr),
      Realizado(201, 1, 12, "CLI", nullptr, nullptr, 1, nullptr),
  };
}

// Gives kMes for a database where units 1 and 2 are already registered. Inserting them again would
// clash, so unit 1 is updated with the data the month needs, apart from its name, and unit 2 stays
// as the database has it.
std::vector<std::string> MesSobreUnidades() {
  std::vector<std::string> sql;
  // The statements are copied in their original order, since the later ones name municipalities,
  // professionals and patients put in by the earlier ones.
  for (const std::string& s : kMes) {
    // With 0 as its second argument rfind looks only at the beginning, so this drops statements
    // that insert units and keeps those that merely mention CD_UNIDADE, such as the admissions.
    if (s.rfind("INSERT INTO CADUNI", 0) == 0) continue;
    // The statement is added before the test below, so that the update of the unit comes right
    // after the municipality it refers to.
    sql.push_back(s);
    // Matches a single statement, the municipality 3548500 that the unit's CD_MUNICIPIO will name.
    // The text must stay the same as in kMes: if that statement is reworded, nothing matches and
    // unit 1 keeps the CNES and issuing body of the database, without an error here.
    if (s.find("INTO CADMUN (CD_MUNICIPIO, MUNICIPIO, UF) VALUES ('3548500'") != std::string::npos)
      sql.push_back("UPDATE CADUNI SET CNES = 12345, ORGAOEMISSOR = 'M354850001', CD_MUNICIPIO = '3548500', "
                    "CEP = '13560-000', CPF_DIRETOR_CLINICO = '123.456.789-09' WHERE CD_UNIDADE = 1");
  }
  // The auditor exists only once the professionals are in.
  sql.push_back("UPDATE CADUNI SET CD_AUDITOR = 'AUD' WHERE CD_UNIDADE = 1");
  // Two statements were dropped and two added, so the list is as long as kMes. Anything added to
  // the row of unit 1 in kMes has to be repeated in the updates above to reach this variant.
  return sql;
}

}  // namespace orv::test

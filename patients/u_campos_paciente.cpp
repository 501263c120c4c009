/*
 * Describes the patient record's boxes, check boxes and choices as constant tables, with one
 * function that turns a stored value back into its caption. The combo rows of the box table do not
 * copy their choices: each holds a span over an item list defined above it, so those lists must be
 * built first and keep their storage. Nothing here reads or writes a record; a row only says where
 * a box stands, which column it edits and how. The tables are filled at program start and stay
 * constant.
 */
#include "patients/u_campos_paciente.h"

namespace orv {
namespace {

using T = TTipoCaixa;

// Text and value are equal, and there is no blank item: a record with no sex stored matches none
// of the three.
const std::vector<TItemCombo> kSexo = {{"M", "M"}, {"F", "F"}, {"I", "I"}};
// The whole sentence is the stored value, number included: TextoItem finds "6-Vive só" but returns
// "" for "6". Rewording an item, or changing just a comma or an accent, leaves records saved with
// the former text without a match. Both halves of a pair have to be edited together, since neither
// is derived from the other.
const std::vector<TItemCombo> kSituacaoFamiliar = {
    {"1-Convive com companheira(o) e filho(s)", "1-Convive com companheira(o) e filho(s)"},
    {"2-Convive com companheira(o),com laços conjugais e sem filhos",
     "2-Convive com companheira(o),com laços conjugais e sem filhos"},
    {"3-Convive com companheira(o),com filho(s) e/ou outros familiares",
     "3-Convive com companheira(o),com filho(s) e/ou outros familiares"},
    {"4-Convive com familiar(es),sem companheira(o)", "4-Convive com familiar(es),sem companheira(o)"},
    {"5-Convive com outra(s) pessoa(s),sem laços consanguíneos e/ou laços conjugais",
     "5-Convive com outra(s) pessoa(s),sem laços consanguíneos e/ou laços conjugais"},
    {"6-Vive só", "6-Vive só"}};
// Stored as words too, and compared with capitals and accents: "Viúvo" matches, "VIÚVO" does not.
const std::vector<TItemCombo> kEstadoCivil = {{"Solteiro", "Solteiro"},     {"Casado", "Casado"},
                                              {"Separado", "Separado"},     {"Divorciado", "Divorciado"},
                                              {"Viúvo", "Viúvo"},           {"União Estável", "União Estável"}};
// Serves both SANGUE and FENOTIPO, so an item added here appears in the two boxes. The blank item
// at the end lets the user go back to storing no type.
const std::vector<TItemCombo> kSangue = {{"A+", "A+"}, {"A-", "A-"},   {"B+", "B+"}, {"B-", "B-"}, {"AB+", "AB+"},
                                         {"AB-", "AB-"}, {"O+", "O+"}, {"O-", "O-"}, {"", ""}};
// Only the code is stored, so a caption can be reworded without touching saved records. Giving a
// code to another caption would change what those records say: "7" reads back as "Irmão".
const std::vector<TItemCombo> kCuidador = {{"Não possui", "1"}, {"Cônjuge / Companheiro", "2"},
                                           {"Filho / Enteado", "3"}, {"Pai / Mãe", "4"}, {"Avô(ó)", "5"},
                                           {"Neto", "6"}, {"Irmão", "7"}, {"Outro", "8"}};

}  // namespace

// The letters do not follow the captions: "O" is Faleceu and "N" is Inativo. This list is exported
// for callers and not bound to a row of kCaixasPaciente. A letter has meaning only within its own
// list, "M" being Mudou-se here and a sex in kSexo, so TextoItem must be given the list that
// belongs to the column.
const std::vector<TItemCombo> kItensSituacao = {{"ATIVO", "S"}, {"Mudou-se", "M"}, {"Faleceu", "O"}, {"Inativo", "N"}};
// The codes "1" to "3" also occur in kItensTipoCertidao and kCuidador with other meanings, so they
// cannot be read without knowing the column.
const std::vector<TItemCombo> kItensNacionalidade = {{"Brasileiro", "1"}, {"Naturalizado", "2"}, {"Estrangeiro", "3"}};
// The blank item stands first and stores "", which gives a patient without a certificate a choice
// of its own. TextoItem returns "" for it, the same as for an unknown code.
const std::vector<TItemCombo> kItensTipoCertidao = {{"", ""},
                                                    {"Nascimento", "1"},
                                                    {"Casamento", "2"},
                                                    {"Casamento com Averbação de Divórcio", "3"},
                                                    {"Casamento com Averbação de Separação", "4"},
                                                    {"Declaração de Nascido Vivo", "5"}};

// Rows are grouped by tab. The fields are positional: a Lista row passes {} for Itens to reach its
// list, text and code columns, so CD_TIPOIDENT shows TIPO from cdsLisIdent and stores
// CD_TIPOIDENT. Coluna is not a unique key, as CPF and NCARTAO each have boxes on two tabs, the
// second named with a final underscore; tell boxes apart by Nome. Captions repeat as well, such as
// "UF" and "Emissão". An item list defined below this table would still be empty when its span is
// taken.
const std::vector<TCaixaPaciente> kCaixasPaciente = {
    // Dados Pessoais
    {"tsPessoais", "dbeNOME", "Nome", "NOME"},
    {"tsPessoais", "dbcSEXO", "Sexo", "SEXO", T::Combo, kSexo},
    {"tsPessoais", "dbeDATANASCIMENTO", "Nascimento", "DATANASCIMENTO", T::Data},
    {"tsPessoais", "dbeNCARTAO", "Cartão SUS", "NCARTAO"},
    {"tsPessoais", "dbeCPF", "CPF", "CPF"},
    {"tsPessoais", "dblCD_RACA", "Raça/Cor", "CD_RACA", T::Lista, {}, "cdsLisRaca", "RACA", "CD_RACA"},
    {"tsPessoais", "dbeCELULAR", "Fone Celular", "CELULAR"},
    {"tsPessoais", "dbeFONE", "Fone Residencial", "FONE"},
    {"tsPessoais", "dbeFONE2", "Fone Comercial", "FONE2"},
    {"tsPessoais", "dbePAI", "Nome do Pai", "PAI"},
    {"tsPessoais", "dbeMAE", "Nome da Mãe", "MAE"},
    {"tsPessoais", "dbeCD_ETNIA", "Etnia", "CD_ETNIA"},
    {"tsPessoais", "dbeDE_ETNIA", "", "DE_ETNIA", T::Descricao},
    {"tsPessoais", "dbeRELIGIAO", "Religião", "RELIGIAO"},
    {"tsPessoais", "dbcSCONJUGAL", "Situação Familiar/Conjugal", "SCONJUGAL", T::Combo, kSituacaoFamiliar},
    {"tsPessoais", "dbeESUS_APELIDO", "Nome Social/Apelido", "ESUS_APELIDO"},
    {"tsPessoais", "dbcESTADO_CIVIL", "Estado Civil", "ESTADO_CIVIL", T::Combo, kEstadoCivil},
    {"tsPessoais", "dbeCONJUGE", "Cônjuge", "CONJUGE"},
    {"tsPessoais", "dbePROFISSAO", "Profissão", "PROFISSAO", T::Descricao},
    {"tsPessoais", "dbeEMPRESA", "Empresa", "EMPRESA"},
    {"tsPessoais", "dbeEMPRESA_FONE", "Telefone/Fax Empresa", "EMPRESA_FONE"},
    {"tsPessoais", "dblESCOLARIDADE", "Escolaridade", "ESCOLARIDADE", T::Lista, {}, "cdsLisEscol", "DE_TIPOESC",
     "CD_TIPOESC"},
    {"tsPessoais", "dbeDTOBITO", "Data do Óbito", "DTOBITO", T::Data},
    {"tsPessoais", "dbeCERTOBITO", "Declaração de Óbito", "CERTOBITO"},
    {"tsPessoais", "dbeCD_CONVENIO", "Convênio", "CD_CONVENIO", T::ComoDigitado},
    {"tsPessoais", "dbeCONVENIO", "", "CONVENIO", T::Descricao},
    {"tsPessoais", "dblCD_PLANO", "Plano", "CD_PLANO", T::Lista, {}, "cdsLisPlano", "DE_PLANO", "CD_PLANO"},
    {"tsPessoais", "dbeCONV_CARTEIRA", "Número Convênio", "CONV_CARTEIRA"},
    {"tsPessoais", "dbeCONV_CARTEIRA_VALIDADE", "Validade", "CONV_CARTEIRA_VALIDADE", T::Data},
    {"tsPessoais", "dbeCONV_CARTEIRA_ADM", "Admissão", "CONV_CARTEIRA_ADM", T::Data},
    // Endereço
    {"tsEndereco", "dbeCD_LOGRADOURO", "Logradouro/CEP", "CD_LOGRADOURO", T::ComoDigitado},
    {"tsEndereco", "dbeENDERECO", "", "ENDERECO"},
    {"tsEndereco", "dbeNUMERO", "Número", "NUMERO"},
    {"tsEndereco", "dbeCOMPLEMENTO", "Complemento", "COMPLEMENTO"},
    {"tsEndereco", "dbeCD_BAIRRO", "Bairro", "CD_BAIRRO"},
    {"tsEndereco", "dbeBAIRRO", "", "BAIRRO", T::Descricao},
    {"tsEndereco", "dbeCEP", "CEP", "CEP"},
    {"tsEndereco", "dbeCD_MUNICIPIO", "Município", "CD_MUNICIPIO"},
    {"tsEndereco", "dbeMUNICIPIO", "", "MUNICIPIO", T::Descricao},
    {"tsEndereco", "dbeUF", "UF", "UF", T::Descricao},
    {"tsEndereco", "dbeUSOMUN", "Uso Municipal", "USOMUN"},
    {"tsEndereco", "dbeDTCHEGADA", "Chegada", "DTCHEGADA", T::Data},
    {"tsEndereco", "dbeDTMUDANCA", "Mudança/Saída", "DTMUDANCA", T::Data},
    {"tsEndereco", "dbeSEGMENTO", "Segmento", "SEGMENTO"},
    {"tsEndereco", "dbeAREA", "Área", "AREA"},
    {"tsEndereco", "dbeMICROAREA", "Microárea", "MICROAREA"},
    {"tsEndereco", "dbeFAMILIA", "Família", "FAMILIA"},
    {"tsEndereco", "dbeUNIDADE_PSF", "", "UNIDADE_PSF", T::Descricao},
    {"tsEndereco", "dbeEMAIL", "Email", "EMAIL", T::ComoDigitado},
    // Documentação
    {"tsDocumentos", "dbeCPF_", "CPF", "CPF"},
    {"tsDocumentos", "dbeRG", "RG (Identidade)", "RG"},
    {"tsDocumentos", "dblCD_TIPOIDENT", "Orgão Emissor", "CD_TIPOIDENT", T::Lista, {}, "cdsLisIdent", "TIPO",
     "CD_TIPOIDENT"},
    {"tsDocumentos", "dbeUFRG", "UF", "UFRG"},
    {"tsDocumentos", "dbeDTEMRG", "Emissão", "DTEMRG", T::Data},
    {"tsDocumentos", "dbeNCARTAO_", "CNS (Cartão SUS)", "NCARTAO", T::ComoDigitado},
    {"tsDocumentos", "dbcFLG_NACIONALIDADE", "Nacionalidade", "FLG_NACIONALIDADE", T::Combo, kItensNacionalidade},
    {"tsDocumentos", "dbeMUNNASCTO", "Naturalidade", "MUNNASCTO"},
    {"tsDocumentos", "dbeNATURALIDADE", "", "NATURALIDADE", T::Descricao},
    {"tsDocumentos", "dbeNATURALIDADE_UF", "", "NATURALIDADE_UF", T::Descricao},
    {"tsDocumentos", "dbeDTNATURALIZACAO", "Naturalização", "DTNATURALIZACAO", T::Data},
    {"tsDocumentos", "dbeDTCHEGADABRASIL", "Chegada", "DTCHEGADABRASIL", T::Data},
    {"tsDocumentos", "dbePORTNATURA", "Portaria", "PORTNATURA"},
    {"tsDocumentos", "dbeCD_NACIONALIDADE", "País de Origem", "CD_NACIONALIDADE"},
    {"tsDocumentos", "dbeNACIONALIDADE", "", "NACIONALIDADE", T::Descricao},
    {"tsDocumentos", "dbcTIPOCERTIDAO", "Tipo de Certidão", "TIPOCERTIDAO", T::Combo, kItensTipoCertidao},
    {"tsDocumentos", "dbeNCERTIDAO", "Número (Novo Padrão)", "NCERTIDAO", T::ComoDigitado},
    {"tsDocumentos", "dbeNOMECARTORIO", "Cartório", "NOMECARTORIO", T::ComoDigitado},
    {"tsDocumentos", "dbeLIVRO", "Livro", "LIVRO"},
    {"tsDocumentos", "dbeFOLHA", "Folha", "FOLHA"},
    {"tsDocumentos", "dbeTERMO", "Termo", "TERMO"},
    {"tsDocumentos", "dbeDTEMCERTIDAO", "Emissão", "DTEMCERTIDAO", T::Data},
    {"tsDocumentos", "dbeDISTCERTNASCIMENTO", "Distrito da Certidão", "DISTCERTNASCIMENTO"},
    {"tsDocumentos", "dbeCOCERTNASCIMENTO", "Comarca", "COCERTNASCIMENTO"},
    {"tsDocumentos", "dbeCARTTRABALHO", "Carteira de Trabalho", "CARTTRABALHO"},
    {"tsDocumentos", "dbeSERIE", "Série", "SERIE"},
    {"tsDocumentos", "dbeUFCARTEIRA", "UF", "UFCARTEIRA"},
    {"tsDocumentos", "dbeDTEMCARTEIRA", "Emissão", "DTEMCARTEIRA", T::Data},
    {"tsDocumentos", "dbeTITULOELEITOR", "Título de Eleitor", "TITULOELEITOR"},
    {"tsDocumentos", "dbeZONA", "Zona", "ZONA"},
    {"tsDocumentos", "dbeSECAO", "Seção", "SECAO"},
    {"tsDocumentos", "dbePIS", "PIS/PASEP", "PIS"},
    {"tsDocumentos", "dbcSANGUE", "Sangue", "SANGUE", T::Combo, kSangue},
    {"tsDocumentos", "dbcFENOTIPO", "Fenótipo", "FENOTIPO", T::Combo, kSangue},
    // Programas e Características
    {"tsProgramas", "dbmALERTA", "Alertas / Informações Importantes: ", "ALERTA", T::Memo},
    {"tsProgramas", "dbcESUS_CUIDADOR", "Cuidador:", "ESUS_CUIDADOR", T::Combo, kCuidador},
};

const std::vector<TMarcaPaciente> kMarcasPaciente = {
    {"Deficiências: ", "DEF_AUDITIVA", "Auditiva", "S", "N"},
    {"Deficiências: ", "DEF_VISUAL", "Visual", "S", "N"},
    {"Deficiências: ", "DEF_MENTAL", "Intelectual/Cognitiva", "S", "N"},
    {"Deficiências: ", "DEF_FISICA", "Física", "S", "N"},
    {"Deficiências: ", "DEF_OUTRA", "Outra", "S", "N"},
    {"Deficiências: ", "DEF_TEA", "TEA", "S", "N"},
    {"Programas:", "PRODEA", "PRODEA", "S", "N"},
    {"Programas:", "BOLSAALIM", "Bolsa Família", "S", "N"},
    {"Programas:", "FLG_PROG_PEITO", "Mulheres de Peito", "S", "N"},
    {"Programas:", "LEITE", "Programa do Leite", "S", "N"},
    {"Programas:", "FLG_ACEITA_SMS", "Não Aceita SMS", "N", "S"},
    {"Programas:", "FLG_ACEITA_WHATSAPP", "Não Aceita WhatsApp", "N", "S"},
    {"Fatores de Risco e Doenças Concomitantes: ", "HIPERTENSO", "Hipertensão Arterial", "T", "F"},
    {"Fatores de Risco e Doenças Concomitantes: ", "INSULINA", "Insulinocdependente", "T", "F"},
    {"Fatores de Risco e Doenças Concomitantes: ", "DIABETICO", "Diabetes", "T", "F"},
    {"Fatores de Risco e Doenças Concomitantes: ", "OUTRAS_CORONARIOPATIAS", "Outras Coronariopatias", "T", "F"},
    {"Fatores de Risco e Doenças Concomitantes: ", "HEMODIALISE", "Doença Renal (Hemodiálise)", "T", "F"},
    {"Fatores de Risco e Doenças Concomitantes: ", "FLG_DPOC", "DPOC/Asma", "T", "F"},
    {"Fatores de Risco e Doenças Concomitantes: ", "AVC", "Teve AVC", "T", "F"},
    {"Fatores de Risco e Doenças Concomitantes: ", "SMENTAL", "Transtorno Mental", "T", "F"},
    {"Fatores de Risco e Doenças Concomitantes: ", "TUBERCULOSE", "Tuberculose", "T", "F"},
    {"Fatores de Risco e Doenças Concomitantes: ", "HANSENIASE", "Hanseníase", "T", "F"},
    {"Fatores de Risco e Doenças Concomitantes: ", "FUMANTE", "Tabagismo", "T", "F"},
    {"Fatores de Risco e Doenças Concomitantes: ", "FLG_DEP_QUIMICO", "Dependência Química", "T", "F"},
    {"Fatores de Risco e Doenças Concomitantes: ", "SEDENTARIO", "Sedentarismo", "T", "F"},
    {"Fatores de Risco e Doenças Concomitantes: ", "OBESO", "Sobrepeso/Obesidade", "T", "F"},
    {"Fatores de Risco e Doenças Concomitantes: ", "PSICOTROPICO", "Usa Psicotrópicos", "T", "F"},
    {"Fatores de Risco e Doenças Concomitantes: ", "GESTANTE", "Gestante", "T", "F"},
    {"Fatores de Risco e Doenças Concomitantes: ", "ESUS_ACAMADO", "Paciente Acamado", "S", "N"},
    {"Fatores de Risco e Doenças Concomitantes: ", "ESUS_DOMICILIADO", "Paciente Domiciliado", "S", "N"},
    {"Fatores de Risco e Doenças Concomitantes: ", "EPILETICO", "Paciente Epiléptico", "S", "N"},
    {"Fatores de Risco e Doenças Concomitantes: ", "CARDIACO", "Paciente Cardíaco", "S", "N"},
    {"Fatores de Risco e Doenças Concomitantes: ", "INFARTADO", "Paciente Infartado", "S", "N"},
    {"Fatores de Risco e Doenças Concomitantes: ", "ESUS_CANCER", "Tem ou Teve Câncer", "S", "N"},
    {"Fatores de Risco e Doenças Concomitantes: ", "AMPUTADO", "Amputado (por Diabetes)", "S", "N"},
    {"Fatores de Risco e Doenças Concomitantes: ", "FLG_ALCOOLISMO", "Alcoolismo", "S", "N"},
    {"Fatores de Risco e Doenças Concomitantes: ", "DESNUTRIDO", "Desnutrição Grave", "S", "N"},
    {"Fatores de Risco e Doenças Concomitantes: ", "ESUS_MORADOR_RUA", "Morador de Rua", "S", "N"},
    {"Fatores de Risco e Doenças Concomitantes: ", "DOWN", "Síndrome de Down", "S", "N"},
};

// Walks the items in order and stops at the first equal value, so a duplicate further down would
// never be reached. Case and blanks count: with kItensSituacao, "S" gives "ATIVO" while "s" or "S
// " gives "". The result is a copy and the span is read only during the call, so a short-lived
// list may be passed.
std::string TextoItem(std::span<const TItemCombo> itens, const std::string& valor) {
  // The std::string on the left makes this a comparison of characters; between two const char* it
  // would compare addresses.
  for (const TItemCombo& i : itens)
    if (valor == i.Valor) return i.Texto;
  // An unknown value and an empty list end here alike, without an error. A caller that must notice
  // an unknown value has to look at the value it passed in.
  return "";
}

}  // namespace orv

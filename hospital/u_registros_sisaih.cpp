/*
 * Turns one AIH into fixed-width records and hands them to the output file. GravaAih drives it: it
 * builds an inner block of procedure lines, birth slots or OPM slots with that block's own layout,
 * stores it in the AIH's `Bloco` beside the record's `Tipo`, and then runs the outer layout, whose
 * getters read both back. These two fields are shared state, so they must be set before each
 * MontaRegistro call. The getters pick fallbacks, shape codes and cut long values, telling the
 * cuts through the notices. Records are held in memory until the whole AIH has been built, so a
 * refusal while building leaves none of them in the file.
 */
#include "hospital/u_registros_sisaih.h"

#include <algorithm>

#include "platform/base/charset.h"
#include "platform/base/text.h"
#include "shell/u_funcoes.h"

namespace orv::sisaih {

namespace {

using T = TipoSaida;
using V = data::Variant;
using Campo = CampoSaida<ContextoAih>;

// Nine lines of 79 columns make 711, which fills columns 664 to 1374 of the record; a change here
// or in the line size moves every column after the block.
constexpr int kLinhasPorRegistro = 9;
// Eight slots of 164 columns fill 106 to 1417, and the closing zeros start at 1418. GravaAih uses
// at most five of them for births.
constexpr int kSlotsNascimento = 8;
// Ten slots of 121 columns fill 106 to 1315. An AIH with more OPM lines is refused, as GravaAih
// opens no second record of this type.
constexpr int kSlotsOpm = 10;
constexpr int kLinhaTamanho = 79;

// n zeros or blanks (n up to 400), for the constant fields and the empty slots.
const char* Repete(char c, int n) {
  // The strings are static because the layouts keep the bare pointer. The result points into the
  // tail of the 400 characters, so it ends at their terminator: for n = 204 it starts at index
  // 196.
  static const std::string zeros(400, '0'), brancos(400, ' ');
  return (c == '0' ? zeros : brancos).c_str() + (400 - n);
}


// Without a list the notice is dropped, and a text already there is not repeated. That check
// matters because each "03" runs the patient getters again, and one cut would otherwise be told
// once per record.
void Avisa(const ContextoAih& a, std::string texto) {
  if (!a.Avisos || std::find(a.Avisos->begin(), a.Avisos->end(), texto) != a.Avisos->end()) return;
  a.Avisos->push_back(std::move(texto));
}

// `valor` kept to its first `largura` characters; a cut goes to the notices.
std::string Cortado(const ContextoAih& a, std::string_view campo, std::string valor, size_t largura) {
  // Counts characters, not bytes, so that accented UTF-8 text is neither cut too early nor split
  // inside a character.
  const size_t n = Utf8Length(valor);
  if (n <= largura) return valor;
  const std::string w = std::to_string(largura);
  Avisa(a, DonoAih(a) + ": " + std::string(campo) + " com " + std::to_string(n) + " posições, o campo tem " + w +
               "; gravadas as " + w + " primeiras.");
  return Utf8Left(valor, largura);
}

// --- Header, every record ---

V QtdAihs(const ContextoAih& a) { return V(int64_t{a.Exec->TotalAihs}); }
V Competencia(const ContextoAih& a) { return V(a.Exec->Competencia); }
// GravaAih leaves the position alone, so all the records of one AIH carry the same sequence
// number.
V Posicao(const ContextoAih& a) { return V(int64_t{a.Posicao}); }
V MunicipioUnidade(const ContextoAih& a) { return V(a.Exec->MunicipioUnidade); }
// Set by GravaAih just before each record: "01", "03", "04" or "07".
V Tipo(const ContextoAih& a) { return V(a.Tipo); }
V Bloco(const ContextoAih& a) { return V(a.Bloco); }

// The first 105 columns, shared by the four record layouts; what follows in each of them starts at
// 106.
std::vector<Campo> Cabecalho() {
  return {
      {"ZEROS", 1, 8, T::Constante, '0', false, nullptr, "00000000"},
      {"QTD_AIHS", 9, 3, T::Inteiro, '0', true, &QtdAihs},
      {"COMPETENCIA", 12, 6, T::Texto, ' ', false, &Competencia},
      {"SEQUENCIA", 18, 3, T::Inteiro, '0', true, &Posicao},
      {"ORGAOEMISSOR", 21, 10, T::Texto, ' ', false},
      // An integer code: zeros on the left, as the procedure lines write it.
      {"CNES", 31, 7, T::Inteiro, '0', true},
      {"MUNICIPIO_UNIDADE", 38, 6, T::Texto, ' ', false, &MunicipioUnidade, nullptr, true},
      {"AIH", 44, 13, T::Texto, ' ', false},
      {"TIPO_REGISTRO", 57, 2, T::Texto, ' ', false, &Tipo},
      {"CD_CLINICA", 59, 2, T::Texto, ' ', false},
      {"ZEROS", 61, 45, T::Constante, '0', false, nullptr, "000000000000000000000000000000000000000000000"},
  };
}

// --- AIH data ---

V ProcedSolicitado(const ContextoAih& a) {
  // The performed procedure stands in when the requested one is Null; a blank text that is not
  // Null stays as it is.
  V v = a.Coluna("CD_PROCED");
  return v.IsNull() ? a.Coluna("CD_PROCED_REA") : v;
}

Documento Responsavel(const ContextoAih& a) {
  return DocumentoCnsCpf(a.Texto("MEDICO_RESPONSAVEL_CNS"), a.Texto("MEDICO_RESPONSAVEL_CPF"));
}
// Doesn't use DocumentoCnsCpf because that returns type "1" with an empty number when both are
// missing. Here that case goes on to the responsible doctor, who also serves directly when the
// settings say so.
Documento Solicitante(const ContextoAih& a) {
  if (a.Exec->SolicitanteResponsavel) return Responsavel(a);
  std::string cns = SomenteNumeros(a.Texto("MEDICO_SOLIC_CNS")), cpf = SomenteNumeros(a.Texto("MEDICO_SOLIC_CPF"));
  if (cns.size() == 15) return {"2", cns};
  if (!cpf.empty()) return {"1", cpf};
  return Responsavel(a);
}
// The setting may hold either document: 15 digits are taken as a CNS, type "2", and anything else
// as type "1", even when empty.
Documento Diretor(const ContextoAih& a) {
  std::string d = SomenteNumeros(a.Exec->CpfDiretorClinico);
  return {d.size() == 15 ? "2" : "1", d};
}
Documento Auditor(const ContextoAih& a) { return DocumentoCnsCpf(a.Texto("AUDITOR_CNS"), a.Texto("AUDITOR_CPF")); }

// The type and number columns of a person are two getters over the same chooser, so the type
// describes the number written beside it. Change the choice in the chooser, not in one of the
// getters.
V TipoSolicitante(const ContextoAih& a) { return V(Solicitante(a).Tipo); }
V DocSolicitante(const ContextoAih& a) { return V(Solicitante(a).Numero); }
V TipoResponsavel(const ContextoAih& a) { return V(Responsavel(a).Tipo); }
V DocResponsavel(const ContextoAih& a) { return V(Responsavel(a).Numero); }
V TipoDiretor(const ContextoAih& a) { return V(Diretor(a).Tipo); }
V DocDiretor(const ContextoAih& a) { return V(Diretor(a).Numero); }
V TipoAuditor(const ContextoAih& a) { return V(Auditor(a).Tipo); }
V DocAuditor(const ContextoAih& a) { return V(Auditor(a).Numero); }
V CidPrincipal(const ContextoAih& a) { return V(FormaCid(a.Texto("CD_CID_PRINC"), a.Exec->Cids)); }
namespace registros_sisaih {
// Used twice in the "01", at columns 254 and 1591, and once in the "03".
V CidSecundario(const ContextoAih& a) { return V(FormaCid(a.Texto("CD_CID_SEC"), a.Exec->Cids)); }
}  // namespace registros_sisaih
V CidIndicacao(const ContextoAih& a) { return V(FormaCid(a.Texto("CD_CID_INDICACAO"), a.Exec->Cids)); }

// Columns 106 to 268; Paciente goes on at 269.
std::vector<Campo> DadosAih() {
  return {
      {"CD_MODALIDADE", 106, 2, T::Texto, ' ', false},
      {"ZEROS", 108, 3, T::Constante, '0', false, nullptr, "000"},
      {"AIH_POSTERIOR", 111, 13, T::Texto, '0', false},
      {"AIH_ANTERIOR", 124, 13, T::Texto, '0', false},
      {"DT_EMISSAO", 137, 8, T::Data, ' ', false},
      {"DT_INTERNA", 145, 8, T::Data, ' ', false},
      {"DT_SAIDA", 153, 8, T::Data, ' ', false},
      {"PROCED_SOLICITADO", 161, 10, T::Texto, '0', false, &ProcedSolicitado},
      {"MUDANCA_PROC", 171, 1, T::Constante, ' ', false, nullptr, "2"},
      {"CD_PROCED_REA", 172, 10, T::Texto, '0', false},
      {"CD_CARATER_INTERNA", 182, 2, T::Texto, '0', false},
      {"CD_COBRANCA", 184, 2, T::Texto, '0', false},
      {"TIPO_DOC_SOLICITANTE", 186, 1, T::Texto, ' ', false, &TipoSolicitante},
      {"DOC_SOLICITANTE", 187, 15, T::Digitos, '0', true, &DocSolicitante},
      {"TIPO_DOC_RESPONSAVEL", 202, 1, T::Texto, ' ', false, &TipoResponsavel},
      {"DOC_RESPONSAVEL", 203, 15, T::Digitos, '0', true, &DocResponsavel},
      {"TIPO_DOC_DIRETOR", 218, 1, T::Texto, ' ', false, &TipoDiretor},
      {"DOC_DIRETOR", 219, 15, T::Digitos, '0', true, &DocDiretor},
      {"TIPO_DOC_AUDITOR", 234, 1, T::Texto, ' ', false, &TipoAuditor},
      {"DOC_AUDITOR", 235, 15, T::Digitos, '0', true, &DocAuditor},
      {"CD_CID_PRINC", 250, 4, T::Texto, ' ', false, &CidPrincipal},
      {"CD_CID_SEC", 254, 4, T::Texto, ' ', false, &registros_sisaih::CidSecundario},
      {"ZEROS", 258, 11, T::Constante, '0', false, nullptr, "00000000000"},
  };
}

// --- Patient ---

V Nome(const ContextoAih& a) { return V(RemoveAcentos(a.Texto("NOME"))); }
// Null, "6" and "9" are written as "99"; other codes pass trimmed and the layout adds the zero on
// the left, so "1" becomes "01".
V Raca(const ContextoAih& a) {
  std::string r = Trim(a.Texto("CD_RACA"));
  return V(a.Coluna("CD_RACA").IsNull() || r == "6" || r == "9" ? std::string("99") : r);
}
V Mae(const ContextoAih& a) {
  std::string m = Trim(a.Texto("MAE"));
  return V(m.empty() ? std::string("NAO INFORMADO") : RemoveAcentos(m));
}
// A patient with no responsible person named answers for himself: the field takes the patient's
// own name.
V ResponsavelPaciente(const ContextoAih& a) {
  std::string r = Trim(a.Texto("RESPONSAVEL"));
  return V(RemoveAcentos(r.empty() ? a.Texto("NOME") : r));
}
// What counts is a digit in the RG, not any text: "12.345" gives "2", while a blank or letters
// alone give "5".
V TipoDocPaciente(const ContextoAih& a) {
  return V(std::string(!SomenteNumeros(a.Texto("RG")).empty() ? "2" : "5"));
}
V Etnia(const ContextoAih& a) {
  std::string e = Trim(a.Texto("CD_ETNIA"));
  return V(e.empty() ? std::string("0000") : e);
}
// Null is tested before the text is read; a blank text takes the same default as Null.
V Nacionalidade(const ContextoAih& a) {
  V v = a.Coluna("CD_NACIONALIDADE");
  return v.IsNull() || Trim(v.AsString()).empty() ? V(int64_t{10}) : v;
}
V Endereco(const ContextoAih& a) { return V(RemoveAcentos(a.Texto("ENDERECO"))); }
namespace registros_sisaih {
// Letters and signs are dropped before the cut: "12-A" gives "12", and "S/N", left with no digit,
// gives "SN".
V Numero(const ContextoAih& a) {
  std::string n = SomenteNumeros(a.Texto("NUMERO"));
  return V(n.empty() ? std::string("SN") : Cortado(a, "NUMERO", n, 7));
}
}  // namespace registros_sisaih
V Complemento(const ContextoAih& a) { return V(Cortado(a, "COMPLEMENTO", Trim(a.Texto("COMPLEMENTO")), 15)); }
V Bairro(const ContextoAih& a) { return V(RemoveAcentos(a.Texto("BAIRRO"))); }
// Takes the first six characters, so a seven-digit code loses its last digit. A blank one takes
// the unit's municipality.
V MunicipioPaciente(const ContextoAih& a) {
  std::string m = Utf8Left(a.Texto("CD_MUNICIPIO"), 6);
  return V(Trim(m).empty() ? a.Exec->MunicipioUnidade : m);
}
// A CEP longer than its field is contact data: cut to 8 digits and told, the AIH goes out. A patient
// without one takes the unit's, whose cut is told once, for the unit.
V Cep(const ContextoAih& a) {
  std::string c = SomenteNumeros(a.Texto("CEP"));
  const bool unidade = c.empty();
  if (unidade) c = SomenteNumeros(a.Exec->CepUnidade);
  if (c.size() > 8) {
    std::string cortado = c.substr(0, 8);
    // The unit's notice is worded without the AIH, so it comes out identical for each patient who
    // falls back on it and Avisa keeps one. The patient's own notice names the AIH.
    Avisa(a, unidade ? AvisoCorteCadastro("Unidade de CNES " + Trim(a.Exec->CnesUnidade), "CEP", 8, c, cortado,
                                          "da unidade")
                     : AvisoCorteCadastro(DonoAih(a), "CEP", 8, c, cortado));
    // Comes after the notice, which takes both the full and the cut number.
    c = std::move(cortado);
  }
  return V(c);
}

// Columns 269 to 640; Meio goes on at 641.
std::vector<Campo> Paciente() {
  return {
      {"NOME", 269, 70, T::Texto, ' ', false, &Nome, nullptr, true},
      {"DATANASCIMENTO", 339, 8, T::Data, ' ', false},
      {"SEXO", 347, 1, T::Texto, 'M', false},
      {"CD_RACA", 348, 2, T::Texto, '0', true, &Raca},
      {"MAE", 350, 70, T::Texto, ' ', false, &Mae, nullptr, true},
      {"RESPONSAVEL", 420, 70, T::Texto, ' ', false, &ResponsavelPaciente, nullptr, true},
      {"TIPO_DOC_PACIENTE", 490, 1, T::Texto, ' ', false, &TipoDocPaciente},
      // Four characters; a shorter code takes zeros on the left.
      {"CD_ETNIA", 491, 4, T::Texto, '0', true, &Etnia},
      {"CD_AUTORIZACAO_GESTOR", 495, 5, T::Texto, '0', true},
      {"ZEROS", 500, 2, T::Constante, '0', false, nullptr, "00"},
      {"NCARTAO", 502, 15, T::Digitos, '0', true},
      {"CD_NACIONALIDADE", 517, 3, T::Inteiro, '0', true, &Nacionalidade},
      {"LOGRADOURO", 520, 3, T::Constante, ' ', false, nullptr, "081"},
      {"ENDERECO", 523, 50, T::Texto, ' ', false, &Endereco, nullptr, true},
      {"NUMERO", 573, 7, T::Texto, ' ', false, &registros_sisaih::Numero},
      {"COMPLEMENTO", 580, 15, T::Texto, ' ', false, &Complemento},
      {"BAIRRO", 595, 30, T::Texto, ' ', false, &Bairro, nullptr, true},
      {"CD_MUNICIPIO", 625, 6, T::Texto, ' ', false, &MunicipioPaciente, nullptr, true},
      {"UF", 631, 2, T::Texto, ' ', false},
      {"CEP", 633, 8, T::Texto, ' ', false, &Cep},
  };
}

// --- Record number, procedure block, employment, outcomes, obstetric data ---

V Prontuario(const ContextoAih& a) { return a.Coluna(a.Exec->ColunaProntuario); }
V Leito(const ContextoAih& a) { return V(SomenteNumeros(a.Texto("CD_LEITO"))); }
// "0" when the three employment columns are all Null. One that holds an empty text is not Null and
// lets VINCPREV through.
V VincPrev(const ContextoAih& a) {
  if (a.Coluna("CGCEMP").IsNull() && a.Coluna("CBOR").IsNull() && a.Coluna("CNAER").IsNull()) return V("0");
  return a.Coluna("VINCPREV");
}
// The second method is written for sex "F" alone; otherwise the field is left blank.
V Contraceptivo2(const ContextoAih& a) {
  return Trim(a.Texto("SEXO")) == "F" ? a.Coluna("CD_MET_CONTRACEPTIVO2") : V("");
}
// "S" is written as "0", and anything else, a blank included, as "1".
V GestanteRisco(const ContextoAih& a) { return V(std::string(Trim(a.Texto("GESTANTE_RISCO")) == "S" ? "0" : "1")); }

// Columns 641 to 1450. The procedure block comes ready-made from `Bloco`; GravaAih pads it to nine
// lines, so it keeps its 711 columns even with one procedure.
std::vector<Campo> Meio() {
  return {
      {"PRONTUARIO", 641, 15, T::Texto, '0', true, &Prontuario},
      {"CD_QUARTO", 656, 4, T::Texto, '0', true},
      {"CD_LEITO", 660, 4, T::Texto, '0', true, &Leito},
      {"PROCEDIMENTOS", 664, kLinhasPorRegistro * kLinhaTamanho, T::Constante, ' ', false, &Bloco},
      {"ZEROS", 1375, 19, T::Constante, '0', false, nullptr, "0000000000000000000"},
      {"ZEROS", 1394, 6, T::Constante, '0', false, nullptr, "000000"},
      {"CGCEMP", 1400, 14, T::Digitos, '0', true},
      {"CBOR", 1414, 6, T::Texto, '0', false},
      {"CNAER", 1420, 3, T::Texto, '0', false},
      {"VINCPREV", 1423, 1, T::Texto, '0', false, &VincPrev},
      {"NRO_VIVOS", 1424, 1, T::Inteiro, '0', true},
      {"NRO_MORTOS", 1425, 1, T::Inteiro, '0', true},
      {"NRO_ALTAS", 1426, 1, T::Inteiro, '0', true},
      {"NRO_TRANSF", 1427, 1, T::Inteiro, '0', true},
      {"NRO_OBITOS", 1428, 1, T::Inteiro, '0', true},
      {"ZEROS", 1429, 10, T::Constante, '0', false, nullptr, "0000000000"},
      {"FILHOS", 1439, 2, T::Inteiro, '0', true},
      {"CD_GRAU_INTRUCAO", 1441, 1, T::Texto, ' ', false},
      {"CD_CID_INDICACAO", 1442, 4, T::Texto, ' ', false, &CidIndicacao},
      {"CD_MET_CONTRACEPTIVO1", 1446, 2, T::Texto, ' ', false},
      {"CD_MET_CONTRACEPTIVO2", 1448, 2, T::Texto, ' ', false, &Contraceptivo2},
      {"GESTANTE_RISCO", 1450, 1, T::Texto, ' ', false, &GestanteRisco},
  };
}

// FONE2 is read when FONE has no digit at all. The column's name goes along so that a cut notice
// points to the number really used.
V Telefone(const ContextoAih& a) {
  std::string f = SomenteNumeros(a.Texto("FONE"));
  if (!f.empty()) return V(Cortado(a, "FONE", f, 11));
  return V(Cortado(a, "FONE2", SomenteNumeros(a.Texto("FONE2")), 11));
}
// The justification goes out when the patient has no card number; with one, the field is blank.
V Justificativa(const ContextoAih& a) {
  return V(Trim(a.Texto("NCARTAO")).empty() ? a.Exec->Justificativa : std::string());
}

// 1799 columns: the 1450 shared with the "03", then a tail of its own with phone, justification
// and the second copy of the secondary CID.
LayoutSaida<ContextoAih> Monta01() {
  std::vector<Campo> c = Cabecalho();
  for (auto parte : {DadosAih(), Paciente(), Meio()}) c.insert(c.end(), parte.begin(), parte.end());
  std::vector<Campo> fim = {
      {"BRANCOS", 1451, 35, T::Constante, ' ', false, nullptr, Repete(' ', 35)},
      {"PRE_NATAL", 1486, 12, T::Texto, ' ', false},
      {"RG", 1498, 32, T::Digitos, ' ', false},
      {"FONE", 1530, 11, T::Texto, ' ', false, &Telefone},
      {"JUSTIFICATIVA", 1541, 50, T::Texto, ' ', false, &Justificativa},
      {"CD_CID_SEC", 1591, 4, T::Texto, ' ', false, &registros_sisaih::CidSecundario},
      {"UM", 1595, 1, T::Constante, ' ', false, nullptr, "1"},
      {"ZEROS", 1596, 204, T::Constante, '0', false, nullptr, Repete('0', 204)},
  };
  c.insert(c.end(), fim.begin(), fim.end());
  return {"registro 01", 1799, c};
}

// 1600 columns. A "03" repeats the AIH and patient data of the "01" up to column 1450, which is
// why those getters run again for each one; from 1451 on the tail differs.
LayoutSaida<ContextoAih> Monta03() {
  std::vector<Campo> c = Cabecalho();
  for (auto parte : {DadosAih(), Paciente(), Meio()}) c.insert(c.end(), parte.begin(), parte.end());
  std::vector<Campo> fim = {
      {"ZEROS", 1451, 35, T::Constante, '0', false, nullptr, Repete('0', 35)},
      {"PRE_NATAL", 1486, 12, T::Texto, ' ', false},
      {"RG", 1498, 32, T::Digitos, ' ', false},
      {"ZEROS", 1530, 71, T::Constante, '0', false, nullptr, Repete('0', 71)},
  };
  c.insert(c.end(), fim.begin(), fim.end());
  return {"registro 03", 1600, c};
}

// --- Procedure line ---

using CampoLinha = CampoSaida<LinhaProcedimento>;

V TipoProfissional(const LinhaProcedimento& l) { return V(ProfissionalLinha(l).Tipo); }
V DocProfissional(const LinhaProcedimento& l) { return V(ProfissionalLinha(l).Numero); }
// ProfissionalLinha fills the occupation through its second argument, so the CBO goes blank
// together with the document when the line shows no professional.
V CboProfissional(const LinhaProcedimento& l) {
  std::string cbo;
  ProfissionalLinha(l, &cbo);
  return V(cbo);
}
V Papel(const LinhaProcedimento& l) { return V(PapelLinha(l)); }
V TipoPrestador(const LinhaProcedimento& l) { return V(PrestadorLinha(l).Tipo); }
V DocPrestador(const LinhaProcedimento& l) { return V(PrestadorLinha(l).Numero); }
V TipoExecutor(const LinhaProcedimento& l) { return V(ExecutorLinha(l).Tipo); }
V DocExecutor(const LinhaProcedimento& l) { return V(ExecutorLinha(l).Numero); }
V CompetenciaDaLinha(const LinhaProcedimento& l) { return V(CompetenciaLinha(l)); }
// With no supplier CNPJ on the line, the number in MEDICO_CPF is taken as the supplier's.
// Punctuation is removed from either.
V Fornecedor(const LinhaProcedimento& l) {
  return V(SomenteNumeros(Trim(l.OPM_CNPJ_FORN).empty() ? l.MEDICO_CPF : l.OPM_CNPJ_FORN));
}

}  // namespace

// Answers the fields that LinhaRegistro and SlotOpm list without a getter. A new field of that
// kind needs its name here too, or it reads as Null.
data::Variant LinhaProcedimento::Coluna(std::string_view nome) const {
  if (nome == "CD_PROCED") return V(CD_PROCED);
  if (nome == "QTD_ATO") return QTD_ATO;
  if (nome == "CD_SERVICO") return V(CD_SERVICO);
  if (nome == "CD_CLASS") return V(CD_CLASS);
  if (nome == "LINHA_AIH") return V(LINHA_AIH);
  if (nome == "REGISTRO_ANVISA") return V(REGISTRO_ANVISA);
  if (nome == "OPM_SERIE") return V(OPM_SERIE);
  if (nome == "OPM_LOTE") return V(OPM_LOTE);
  if (nome == "NOTA_FISCAL") return V(NOTA_FISCAL);
  if (nome == "OPM_CNPJ_FABR") return V(OPM_CNPJ_FABR);
  return V::Null();
}

data::Variant Nascimento::Coluna(std::string_view nome) const {
  if (nome == "NRO_DECL_NASCTO") return V(NRO_DECL_NASCTO);
  if (nome == "DATA_EMISSAO_RN") return DATA_EMISSAO_RN;
  if (nome == "NRO_MATRICULA_RN") return V(NRO_MATRICULA_RN);
  return V::Null();
}

std::string ContextoAih::Texto(std::string_view nome) const { return Coluna(nome).AsString(); }

// Built on the first call and kept, so the reference stays valid for the callers; the other
// layouts work the same way.
const LayoutSaida<ContextoAih>& Registro01() {
  static const LayoutSaida<ContextoAih> r = Monta01();
  return r;
}

const LayoutSaida<ContextoAih>& Registro03() {
  static const LayoutSaida<ContextoAih> r = Monta03();
  return r;
}

// 105 header columns, 1312 of birth slots and 183 zeros add up to 1600.
const LayoutSaida<ContextoAih>& Registro04() {
  static const LayoutSaida<ContextoAih> r = [] {
    std::vector<Campo> c = Cabecalho();
    c.push_back({"NASCIMENTOS", 106, kSlotsNascimento * 164, T::Constante, ' ', false, &Bloco});
    c.push_back({"ZEROS", 1418, 183, T::Constante, '0', false, nullptr, Repete('0', 183)});
    return LayoutSaida<ContextoAih>{"registro 04", 1600, c};
  }();
  return r;
}

// 105 header columns, 1210 of OPM slots and 285 zeros add up to 1600.
const LayoutSaida<ContextoAih>& Registro07() {
  static const LayoutSaida<ContextoAih> r = [] {
    std::vector<Campo> c = Cabecalho();
    c.push_back({"OPM", 106, kSlotsOpm * 121, T::Constante, ' ', false, &Bloco});
    c.push_back({"ZEROS", 1316, 285, T::Constante, '0', false, nullptr, Repete('0', 285)});
    return LayoutSaida<ContextoAih>{"registro 07", 1600, c};
  }();
  return r;
}

// One of the nine lines in the block of a "01" or "03". The last field ends at column 79, which
// must stay equal to kLinhaTamanho.
const LayoutSaida<LinhaProcedimento>& LinhaRegistro() {
  static const LayoutSaida<LinhaProcedimento> r{
      "linha de procedimento",
      kLinhaTamanho,
      {
          {"TIPO_DOC_PROFISSIONAL", 1, 1, T::Texto, ' ', false, &TipoProfissional},
          {"DOC_PROFISSIONAL", 2, 15, T::Digitos, '0', true, &DocProfissional},
          {"CD_CBO", 17, 6, T::Texto, '0', false, &CboProfissional},
          {"CD_EQUIPE", 23, 1, T::Texto, '0', false, &Papel},
          {"TIPO_DOC_PRESTADOR", 24, 1, T::Texto, ' ', false, &TipoPrestador},
          {"DOC_PRESTADOR", 25, 14, T::Digitos, '0', true, &DocPrestador},
          {"TIPO_DOC_EXECUTOR", 39, 1, T::Texto, ' ', false, &TipoExecutor},
          {"DOC_EXECUTOR", 40, 15, T::Digitos, '0', true, &DocExecutor},
          {"CD_PROCED", 55, 10, T::Texto, ' ', false},
          {"QTD_ATO", 65, 3, T::Inteiro, '0', true},
          {"CMPT", 68, 6, T::Constante, ' ', false, &CompetenciaDaLinha},
          {"CD_SERVICO", 74, 3, T::Texto, '0', true},
          {"CD_CLASS", 77, 3, T::Texto, '0', true},
      }};
  return r;
}

const LayoutSaida<Nascimento>& SlotNascimento() {
  static const LayoutSaida<Nascimento> r{"nascimento",
                                         164,
                                         {
                                             {"NRO_DECL_NASCTO", 1, 11, T::Texto, ' ', false},
                                             {"BRANCOS", 12, 70, T::Constante, ' ', false, nullptr, Repete(' ', 70)},
                                             {"BRANCOS", 82, 20, T::Constante, ' ', false, nullptr, Repete(' ', 20)},
                                             {"BRANCOS", 102, 8, T::Constante, ' ', false, nullptr, Repete(' ', 8)},
                                             {"BRANCOS", 110, 4, T::Constante, ' ', false, nullptr, Repete(' ', 4)},
                                             {"BRANCOS", 114, 8, T::Constante, ' ', false, nullptr, Repete(' ', 8)},
                                             {"DATA_EMISSAO_RN", 122, 8, T::Data, ' ', false},
                                             {"BRANCOS", 130, 3, T::Constante, ' ', false, nullptr, Repete(' ', 3)},
                                             {"NRO_MATRICULA_RN", 133, 32, T::Digitos, ' ', false},
                                         }};
  return r;
}

// Reads the same struct as the procedure line. LINHA_AIH ties the item to its procedure, so the
// lines must have been numbered before this layout runs.
const LayoutSaida<LinhaProcedimento>& SlotOpm() {
  static const LayoutSaida<LinhaProcedimento> r{"OPM",
                                                121,
                                                {
                                                    {"CD_PROCED", 1, 10, T::Texto, ' ', false},
                                                    {"LINHA_AIH", 11, 3, T::Texto, ' ', false},
                                                    {"REGISTRO_ANVISA", 14, 20, T::Texto, ' ', false},
                                                    {"OPM_SERIE", 34, 20, T::Texto, ' ', false},
                                                    {"OPM_LOTE", 54, 20, T::Texto, ' ', false},
                                                    {"NOTA_FISCAL", 74, 20, T::Texto, ' ', false},
                                                    {"FORNECEDOR", 94, 14, T::Texto, ' ', false, &Fornecedor},
                                                    {"OPM_CNPJ_FABR", 108, 14, T::Digitos, ' ', false},
                                                }};
  return r;
}

// A CNS counts when it has exactly 15 digits; a shorter one is ignored in favour of the CPF, whose
// type "1" is returned even if it has no digits.
Documento DocumentoCnsCpf(std::string_view cns, std::string_view cpf) {
  std::string n = SomenteNumeros(cns);
  if (n.size() == 15) return {"2", n};
  return {"1", SomenteNumeros(cpf)};
}

// Shows a professional when the type is "P" and the CPF has 10 or 11 digits; a valid CNS alone is
// not enough, though it is the number preferred once the CPF has passed.
Documento ProfissionalLinha(const LinhaProcedimento& l, std::string* cbo) {
  size_t cpf = SomenteNumeros(l.MEDICO_CPF).size();
  if (Trim(l.FLG_TIPO) == "P" && (cpf == 10 || cpf == 11)) {
    if (cbo) *cbo = l.CD_CBO;
    return DocumentoCnsCpf(l.MEDICO_CNS, l.MEDICO_CPF);
  }
  // Clears the caller's text, so an occupation left from before can't appear beside document type
  // "0".
  if (cbo) cbo->clear();
  return {"0", ""};
}

Documento PrestadorLinha(const LinhaProcedimento& l) {
  std::string tipo = Trim(l.FLG_TIPO);
  size_t cpf = SomenteNumeros(l.MEDICO_CPF).size();
  static const std::set<std::string> prestadores = {"S", "O", "B", "L", "F"};
  // Tested before VINC_PROF, so a line of these types keeps its own number even when the link is
  // "PA". Seven digits give type "5" and other lengths "3": "S" with 14 digits gives "3", "P" with
  // 7 gives "5".
  if (prestadores.count(tipo) || (tipo == "P" && cpf == 7)) return {cpf == 7 ? "5" : "3", SomenteNumeros(l.MEDICO_CPF)};
  if (Trim(l.VINC_PROF) == "PA") return {"0", ""};
  // What is left, such as a "P" with an 11-digit CPF and a link other than "PA", is provided by
  // the unit itself.
  return {"5", SomenteNumeros(l.CnesUnidade)};
}

// Credor "H" puts the unit's CNES whatever the doctor's data. Otherwise a 15-digit CNS wins, and
// after it the length of MEDICO_CPF sets the type: up to 7 digits "5", 8 to 11 "1", longer "3".
Documento ExecutorLinha(const LinhaProcedimento& l) {
  if (Trim(l.FLG_CREDOR) == "H") return {"5", SomenteNumeros(l.CnesUnidade)};
  std::string cns = SomenteNumeros(l.MEDICO_CNS), cpf = SomenteNumeros(l.MEDICO_CPF);
  if (cns.size() == 15) return {"2", cns};
  return {cpf.size() <= 7 ? "5" : (cpf.size() <= 11 ? "1" : "3"), cpf};
}

// The team role goes out when Check10008 is on and the line has one; in the other cases it is "0".
std::string PapelLinha(const LinhaProcedimento& l) {
  if (!l.Check10008) return "0";
  std::string p = Trim(l.CD_EQUIPE);
  return p.empty() ? "0" : p;
}

std::string CompetenciaLinha(const LinhaProcedimento& l) {
  // Six blanks, the full width of the field, when the admission date is missing or earlier than 1
  // May 2011.
  if (!l.DT_INTERNA || *l.DT_INTERNA < Date::FromYMD(2011, 5, 1)) return "      ";
  std::string c = Trim(l.CMPT);
  // "/" is a month left unfilled and counts as blank. The admission's month then serves: 7 March
  // 2012 gives "201203".
  if (c.empty() || c == "/")
    return ComZeros(l.DT_INTERNA->Year(), 4) + ComZeros(l.DT_INTERNA->Month(), 2);
  // Seven characters are read as MM/YYYY and turned round: "03/2012" gives "201203". Other lengths
  // pass unchanged.
  return c.size() == 7 ? c.substr(3, 4) + c.substr(0, 2) : c;
}

// Drops the point, and fills a short code with zeros if the filled form is in the table. "J18"
// becomes "J180" when "J18.0" is listed and stays "J18" when it isn't; "J18.9" gives "J189" either
// way.
std::string FormaCid(std::string_view codigo, const std::set<std::string>& cids) {
  std::string c = Trim(codigo);
  if (c.empty()) return "";
  size_t ponto = c.find('.');
  if (ponto != std::string::npos) c.erase(ponto, 1);
  std::string cheio = c;
  while (Utf8Length(cheio) < 4) cheio += '0';
  // The filling above guarantees at least four characters, so both cuts are within the text.
  std::string pontuado = cheio.substr(0, 3) + "." + cheio.substr(3, 1);
  if (cids.count(pontuado)) return cheio;
  return c;
}

// Opens the refusals and the notices about an AIH, so the user can find it by number or by
// admission.
std::string DonoAih(const ContextoAih& aih) {
  return "AIH " + Trim(aih.Texto("AIH")) + " (internação " + Trim(aih.Texto("CD_INTERNACAO")) + ")";
}

// Builds the "01", the "03"s, the "04" and the "07" in that order and writes them at the end. It
// changes its arguments: the lines get their LINHA_AIH, and the AIH keeps the `Tipo` and `Bloco`
// of the last record. Notices given before a refusal stay in the list.
void GravaAih(TArquivoSaida& arquivo, ContextoAih& aih, std::vector<LinhaProcedimento>& linhas) {
  const std::string dono = DonoAih(aih);
  std::vector<std::string> registros;
  const std::string vazia(kLinhaTamanho, '0');
  // "01" with lines 1 to 9, then a "03" per further nine.
  size_t proxima = 0;
  // Runs at least once, so an AIH without procedures still gets a "01" with nine zero lines. With
  // 20 lines it makes a "01" for 1 to 9, a "03" for 10 to 18 and another for 19 and 20 plus seven
  // zero lines.
  do {
    aih.Tipo = registros.empty() ? "01" : "03";
    aih.Bloco.clear();
    for (int k = 0; k < kLinhasPorRegistro; ++k) {
      if (proxima < linhas.size()) {
        LinhaProcedimento& l = linhas[proxima++];
        // `proxima` has already moved on, so the first line is "001". The OPM slots below read
        // this number.
        l.LINHA_AIH = ComZeros(static_cast<int64_t>(proxima), 3);
        // The 1000th line would need four digits, so the whole AIH is refused.
        if (proxima > 999) throw ERecusaArquivo(MensagemRecusa(dono, "LINHA_AIH com 4 posições, o campo tem 3."));
        aih.Bloco += MontaRegistro(LinhaRegistro(), l, dono);
      } else {
        aih.Bloco += vazia;
      }
    }
    // `registros` is still empty for the first record, so the layout chosen here agrees with the
    // `Tipo` set at the top of the loop.
    registros.push_back(MontaRegistro(registros.empty() ? Registro01() : Registro03(), aih, dono));
  } while (proxima < linhas.size());

  V vivos = aih.Coluna("NRO_VIVOS");
  // Live births alone decide the "04": it goes out even if no declaration is filled in, with all
  // its slots zero.
  if (!vivos.IsNull() && vivos.AsInt64() > 0) {
    aih.Tipo = "04";
    aih.Bloco.clear();
    int slots = 0;
    // Nothing of the births stops the file: a registration keeps its first 32 digits, a declaration that does
    // not fit its slot is left out; each is told.
    for (int d = 1; d <= 5; ++d) {
      // The first birth's columns have no number; the others end in 2 to 5, as in
      // NRO_DECL_NASCTO2.
      std::string sufixo = d == 1 ? "" : std::to_string(d);
      Nascimento n{Trim(aih.Texto("NRO_DECL_NASCTO" + sufixo)), aih.Coluna("DATA_EMISSAO_RN" + sufixo),
                   SomenteNumeros(aih.Texto("NRO_MATRICULA_RN" + sufixo))};
      // An empty declaration takes no slot and gives no notice, so the births that follow move up.
      if (n.NRO_DECL_NASCTO.empty()) continue;
      const std::string declaracao = "NRO_DECL_NASCTO" + sufixo;
      std::string motivo;
      try {
        // The converted text is thrown away; the call is a trial that lets the notice name the
        // exact reason.
        Utf8ToWin1252(n.NRO_DECL_NASCTO);
      } catch (const CharsetError&) {
        motivo = " tem um caractere que o arquivo (Windows-1252) não comporta";
      }
      if (motivo.empty() && Utf8Length(n.NRO_DECL_NASCTO) > 11)
        motivo = " com " + std::to_string(Utf8Length(n.NRO_DECL_NASCTO)) + " posições, o campo tem 11";
      std::string slot;
      if (motivo.empty()) {
        // Reached when the declaration has passed both checks, so one already rejected gives no
        // extra notice about its registration. The cut must precede the slot, whose field holds
        // 32.
        n.NRO_MATRICULA_RN = Cortado(aih, "NRO_MATRICULA_RN" + sufixo, n.NRO_MATRICULA_RN, 32);
        try {
          // A refusal here would stop the AIH; it is caught and becomes a notice about this one
          // birth.
          slot = MontaRegistro(SlotNascimento(), n, dono);
        } catch (const ERecusaArquivo&) {
          motivo = ": a declaração não coube no registro 04";
        }
      }
      if (!motivo.empty()) {
        Avisa(aih, dono + ": " + declaracao + motivo + "; a declaração ficou de fora do arquivo.");
        continue;
      }
      aih.Bloco += slot;
      ++slots;
    }
    // At most five slots are taken, so at least three are filled with zeros.
    for (; slots < kSlotsNascimento; ++slots) aih.Bloco += Repete('0', 164);
    registros.push_back(MontaRegistro(Registro04(), aih, dono));
  }

  int opm = 0;
  // `rfind` from position 0 is a starts-with test: a procedure whose code begins with "07" is an
  // OPM.
  for (const LinhaProcedimento& l : linhas) opm += Trim(l.CD_PROCED).rfind("07", 0) == 0 ? 1 : 0;
  if (opm > kSlotsOpm)
    throw ERecusaArquivo(MensagemRecusa(dono, "OPM com " + std::to_string(opm) + " linhas, o registro 07 tem " +
                                                  std::to_string(kSlotsOpm) + "."));
  if (opm > 0) {
    aih.Tipo = "07";
    aih.Bloco.clear();
    // Must select by the same test as the count above, or the padding would leave the block with a
    // wrong length.
    for (const LinhaProcedimento& l : linhas)
      if (Trim(l.CD_PROCED).rfind("07", 0) == 0) aih.Bloco += MontaRegistro(SlotOpm(), l, dono);
    // Empty OPM slots are blanks, unlike the zeros of empty procedure lines and birth slots.
    for (int k = opm; k < kSlotsOpm; ++k) aih.Bloco += Repete(' ', 121);
    registros.push_back(MontaRegistro(Registro07(), aih, dono));
  }
  // Writing waits until this point so that no refusal raised above can leave the file with part of
  // an AIH.
  for (const std::string& r : registros) arquivo.Grava(r);
}

}  // namespace orv::sisaih

/*
 * Checks one outpatient line against what the database allows for its procedure code, in a fixed
 * order of steps, and returns the caller's text for the first one that fails. Le runs the reads by
 * procedure, and Valores turns a result into a trimmed list that Contem searches. An empty list of
 * provider types, diagnoses or occupations restricts nothing, whereas no row for the modality
 * refuses the line. The stricter requirements on professional, patient and diagnosis apply when a
 * joined row carries register 02.
 */
#include "shell/u_valida_procedimento.h"

#include <algorithm>

#include "model/u_classe_Cadproced.h"
#include "model/u_classe_Pcbo.h"
#include "platform/base/text.h"
#include "platform/data/field_values.h"
#include "shell/u_funcoes.h"

namespace orv {
namespace {

namespace valida_procedimento {
data::TDataPacket Le(Tdm& dm, const std::string& sql, const std::string& procedimento) {
  return dm.Conexao.Query(sql, {{"CD_PROCED", data::Variant(procedimento)}});
}
}  // namespace valida_procedimento

// The filled values of `campo`, trimmed; none restricts nothing.
std::vector<std::string> Valores(const data::TDataPacket& pacote, const char* campo) {
  data::TClientDataSet linhas;
  linhas.SetData(pacote);
  std::vector<std::string> v;
  for (linhas.First(); !linhas.Eof(); linhas.Next())
    if (std::string t = Trim(linhas.FieldByName(campo).AsString()); !t.empty()) v.push_back(t);
  return v;
}

// Trims the sought value alone, so the list must come trimmed, as Valores leaves it.
bool Contem(const std::vector<std::string>& lista, const std::string& valor) {
  return std::find(lista.begin(), lista.end(), Trim(valor)) != lista.end();
}

}  // namespace

std::string ValidaProcedimentoSigtap(Tdm& dm, const LinhaProcedimento& l, const TextosValidaProcedimento& t,
                                     const std::string& modalidades, bool exige_cns_paciente) {
  if (!t.oito_caracteres.empty() && l.Procedimento.size() == 8) return t.oito_caracteres;

  data::TClientDataSet ativo;
  ativo.SetData(valida_procedimento::Le(dm, TCadproced::Classe().Get_SQL(kSGBD, 8), l.Procedimento));
  // A code with no row passes this step; one absent from CADPROCED is refused by the modality read
  // below.
  if (!ativo.IsEmpty() && UpperAscii(data::FieldText(ativo, "ATIVO")) == "N") return t.inativo;

  // A blank age counts as 0, so with VALIDA_IDADE at S it fails wherever IDADE_MIN is above 0.
  const int idade = StrToIntSeguro(IsBlank(l.Idade) ? "0" : l.Idade);

  const std::vector<std::string> prestadores =
      Valores(valida_procedimento::Le(dm, TCadproced::Classe().Get_SQL(kSGBD, 14), l.Procedimento), "CD_TIPOPREST");
  if (!prestadores.empty()) {
    const data::TField* da_unidade = dm.cdsUA.Active() ? dm.cdsUA.FindField("CD_TIPOPREST") : nullptr;
    // Once there is a list to meet, a closed unit dataset or one without the field is refused.
    if (!da_unidade || !Contem(prestadores, da_unidade->AsString())) return t.tipo_prestador;
  }

  // One row per registration instrument and matching modality.
  data::TClientDataSet registros;
  registros.SetData(
      valida_procedimento::Le(dm,
                           "SELECT P.*, PR.CD_REGISTRO FROM CADPROCED P INNER JOIN PM ON PM.CD_PROCED = P.CD_PROCED "
                           "LEFT JOIN PR ON PR.CD_PROCED = P.CD_PROCED WHERE P.CD_PROCED = :CD_PROCED "
                           "AND (PM.CD_MODALIDADE IN (" +
                               modalidades + ")) ",
                           l.Procedimento));
  if (registros.IsEmpty()) return t.modalidade;
  // The left join keeps a procedure that has no PR row, and the joins repeat its CADPROCED
  // columns, so the age and sex limits are read from the first row.
  registros.First();
  if (data::FieldText(registros, "VALIDA_IDADE") == "S" &&
      (idade < registros.FieldByName("IDADE_MIN").AsInteger() ||
       idade > registros.FieldByName("IDADE_MAX").AsInteger()))
    return t.idade;
  const std::string sexo = Trim(data::FieldText(registros, "SEXO"));
  if (!sexo.empty() && sexo != "NAO SE APLICA") {
    // F/M accepts M, F or A; a value such as M is matched as it stands and refuses F.
    const std::string permitido = sexo == "F/M" || sexo == "M/F" || sexo == "A" ? "M/F/A" : sexo;
    if (IsBlank(l.Sexo) || permitido.find(Trim(l.Sexo)) == std::string::npos) return t.sexo;
  }

  bool registro02 = false;
  for (registros.First(); !registros.Eof() && !registro02; registros.Next())
    registro02 = Trim(data::FieldText(registros, "CD_REGISTRO")) == "02";
  if (registro02) {
    if (IsBlank(l.Cns_Profissional)) return t.cns_profissional;
    if (IsBlank(l.Carater_Atend)) return t.carater;
    if (IsBlank(l.Matricula)) return t.paciente;
    if (!t.cns_paciente.empty() && exige_cns_paciente) {
      data::TClientDataSet paciente;
      paciente.SetData(dm.Conexao.Query("SELECT NCARTAO FROM CADSOCIAL WHERE NMATRICULA = :NMATRICULA",
                                        {{"NMATRICULA", data::Variant(Trim(l.Matricula))}}));
      if (paciente.IsEmpty() || IsBlank(data::FieldText(paciente, "NCARTAO"))) return t.cns_paciente;
    }
    const std::vector<std::string> cids =
        Valores(valida_procedimento::Le(dm, TCadproced::Classe().Get_SQL(kSGBD, 5), l.Procedimento), "CD_CID");
    // A procedure without listed diagnoses takes any, even a blank one.
    if (!cids.empty() && IsBlank(l.Cid)) return t.cid_obrigatorio;
    if (!cids.empty() && !Contem(cids, l.Cid)) return t.cid;
  }

  // The occupations are read by procedure.
  const std::vector<std::string> cbos =
      Valores(valida_procedimento::Le(dm, TPcbo::Classe().Get_SQL(kSGBD, 2), l.Procedimento), "CD_CBO");
  // Applies with or without register 02; a blank occupation fails once the list has values.
  if (!cbos.empty() && !Contem(cbos, l.Cbo)) return t.cbo;
  return "";
}

}  // namespace orv

#include "shell/u_valida_procedimento.h"

#include "model/u_classe_Cadproced.h"
#include "platform/base/text.h"

namespace orv {
namespace {

data::TDataPacket Le(Tdm& dm, const std::string& sql, const std::string& procedimento) {
  return dm.Conexao.Query(sql, {{"CD_PROCED", data::Variant(procedimento)}});
}

std::string Texto(const data::TClientDataSet& d, const char* campo) {
  const data::TField* f = d.FindField(campo);
  return f ? f->AsString() : std::string();
}

// Rows with a filled `campo` in the first row restrict the value to one of theirs; no row, or a null
// first value, restricts nothing.
bool Restringe(data::TClientDataSet& linhas, const char* campo) {
  if (linhas.IsEmpty()) return false;
  linhas.First();
  return !linhas.FieldByName(campo).IsNull();
}

bool Algum(data::TClientDataSet& linhas, const char* campo, const std::string& valor) {
  for (linhas.First(); !linhas.Eof(); linhas.Next())
    if (linhas.FieldByName(campo).AsString() == valor) return true;
  return false;
}

}  // namespace

std::string ValidaProcedimentoSigtap(Tdm& dm, const LinhaProcedimento& l, const TextosValidaProcedimento& t,
                                     const std::string& modalidades, bool exige_cns_paciente) {
  if (!t.oito_caracteres.empty() && l.Procedimento.size() == 8) return t.oito_caracteres;

  data::TClientDataSet ativo;
  ativo.SetData(Le(dm, TCadproced::Classe().Get_SQL(kSGBD, 8), l.Procedimento));
  if (!ativo.IsEmpty() && UpperAscii(Texto(ativo, "ATIVO")) == "N") return t.inativo;

  std::string cartao;
  if (!Trim(l.Matricula).empty()) {
    data::TClientDataSet paciente;
    paciente.SetData(dm.Conexao.Query("SELECT NCARTAO FROM CADSOCIAL WHERE NMATRICULA = :NMATRICULA",
                                      {{"NMATRICULA", data::Variant(Trim(l.Matricula))}}));
    if (!paciente.IsEmpty()) cartao = Texto(paciente, "NCARTAO");
  }
  const std::string idade = l.Idade.empty() ? "0" : l.Idade;

  data::TClientDataSet prestador;
  prestador.SetData(Le(dm, TCadproced::Classe().Get_SQL(kSGBD, 14), l.Procedimento));
  if (Restringe(prestador, "CD_TIPOPREST")) {
    const data::TField* da_unidade = dm.cdsUA.Active() ? dm.cdsUA.FindField("CD_TIPOPREST") : nullptr;
    bool compativel = false;
    if (da_unidade && !da_unidade->IsNull())
      for (prestador.First(); !prestador.Eof() && !compativel; prestador.Next())
        compativel = !prestador.FieldByName("CD_TIPOPREST").IsNull() &&
                     prestador.FieldByName("CD_TIPOPREST").AsInteger() == da_unidade->AsInteger();
    if (!compativel) return t.tipo_prestador;
  }

  // One row per registration instrument and matching modality.
  data::TClientDataSet registros;
  registros.SetData(Le(dm,
                       "SELECT P.*, PR.CD_REGISTRO FROM CADPROCED P INNER JOIN PM ON PM.CD_PROCED = P.CD_PROCED "
                       "LEFT JOIN PR ON PR.CD_PROCED = P.CD_PROCED WHERE P.CD_PROCED = :CD_PROCED "
                       "AND (PM.CD_MODALIDADE IN (" + modalidades + ")) ",
                       l.Procedimento));
  if (registros.IsEmpty()) return t.modalidade;
  registros.First();
  if (Texto(registros, "VALIDA_IDADE") == "S") {
    const int anos = std::stoi(Trim(idade));
    if (anos < registros.FieldByName("IDADE_MIN").AsInteger() || anos > registros.FieldByName("IDADE_MAX").AsInteger())
      return t.idade;
  }
  const std::string sexo = Texto(registros, "SEXO");
  if (!sexo.empty() && sexo != "NAO SE APLICA") {
    const std::string permitido = sexo == "F/M" || sexo == "M/F" || sexo == "A" ? "M/F/A" : sexo;
    if (l.Sexo.empty() || permitido.find(l.Sexo) == std::string::npos) return t.sexo;
  }

  for (registros.First(); !registros.Eof(); registros.Next()) {
    if (Texto(registros, "CD_REGISTRO") != "02") continue;
    if (l.Cns_Profissional.empty()) return t.cns_profissional;
    if (l.Carater_Atend.empty()) return t.carater;
    if (l.Matricula.empty()) return t.paciente;
    if (!t.cns_paciente.empty() && exige_cns_paciente && Trim(cartao).empty()) return t.cns_paciente;
    data::TClientDataSet cids;
    cids.SetData(Le(dm, TCadproced::Classe().Get_SQL(kSGBD, 5), l.Procedimento));
    if (Restringe(cids, "CD_CID")) {
      if (l.Cid.empty()) return t.cid_obrigatorio;
      if (!Algum(cids, "CD_CID", l.Cid)) return t.cid;
    }
  }

  data::TClientDataSet cbos;
  cbos.SetData(Le(dm,
                  "SELECT P.CD_PROCED, C.CD_CBO FROM CADPROCED P LEFT JOIN PCBO C ON C.CD_PROCED = P.CD_PROCED "
                  "WHERE P.CD_PROCED = :CD_PROCED",
                  l.Procedimento));
  if (Restringe(cbos, "CD_CBO") && !Algum(cbos, "CD_CBO", l.Cbo)) return t.cbo;
  return "";
}

}  // namespace orv

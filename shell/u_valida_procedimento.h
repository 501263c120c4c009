// The check of an outpatient line's procedure against the SIGTAP tables (active, provider type,
// modality, age, sex, the individual bulletin's requirements, CBO), shared by the data modules that
// offer it; each passes its own texts and the steps it takes.
#pragma once

#include <string>

#include "shell/u_dm_principal.h"

namespace orv {

struct LinhaProcedimento {
  std::string Cbo, Procedimento, Idade, Sexo, Cns_Profissional, Cid, Carater_Atend, Matricula;
};

// The text of each failed step. An empty `oito_caracteres` or `cns_paciente` leaves that step out.
struct TextosValidaProcedimento {
  std::string oito_caracteres;  // a code of exactly 8 characters (the old table)
  std::string inativo;
  std::string tipo_prestador;
  std::string modalidade;
  std::string idade;
  std::string sexo;
  std::string cns_profissional;
  std::string carater;
  std::string paciente;
  std::string cns_paciente;  // checked only while `exige_cns_paciente`
  std::string cid_obrigatorio;
  std::string cid;
  std::string cbo;
};

// Empty when the line may be billed, else the text of the first step it fails. The modality read takes
// `modalidades`, an SQL list of quoted codes ("'01','05','06'") written by the caller, never a value.
std::string ValidaProcedimentoSigtap(Tdm& dm, const LinhaProcedimento& linha, const TextosValidaProcedimento& textos,
                                     const std::string& modalidades, bool exige_cns_paciente);

}  // namespace orv

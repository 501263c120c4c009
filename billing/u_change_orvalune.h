// Field-change rules of the billing fields: codes looked up (procedures by key, CID-10, CBO, professionals,
// coefficients, tables) and the billing checks that belong to a single field: a procedure's price table
// must be one of the patient's insurer, a CID compatible with the principal procedure, a CIH procedure
// from the unified table, a RAAS procedure flagged when a RAAS may register it. The billing datasets and
// the outpatient entry forms attach the members by name.
#pragma once

#include <string>
#include <vector>

#include "platform/data/field.h"
#include "shell/u_change_principal.h"

namespace orv {

class TChange_Orvalune {
 public:
  TChange_Orvalune() = delete;

  // The lookup members, in the order of their table, then the members that run a lookup with a step after it.
  static const std::vector<RegraBusca>& Buscas();

  // Whether a procedure of price table `Tabela` may be entered for the insurer of the admission
  // dataset: one of the insurer's nine tables or its abbreviation, or the user's Yes to the question.
  // Without an open admission with an insurer nothing is asked.
  static bool TabelaDoConvenio(const std::string& Tabela);
  // The same for the insurer `Convenio` (null: nothing is asked).
  static bool TabelaDoConvenio(const std::string& Tabela, const data::Variant& Convenio);

  static void Cd_Porte_OnChange(data::TField& Sender);
  static void Cd_Grupo_Lancto_OnChange(data::TField& Sender);
  static void Cd_Tabela_OnChange(data::TField& Sender);
  // Only checks that the CBO exists.
  static void CD_CBO_OnChange(data::TField& Sender);
  static void CD_Coe_Prof_OnChange(data::TField& Sender);
  static void CD_Coe_Filme_OnChange(data::TField& Sender);
  static void CD_Coe_Hosp_OnChange(data::TField& Sender);
  static void CD_Coe_Sadt_OnChange(data::TField& Sender);
  static void CD_Coe_UCO_OnChange(data::TField& Sender);
  static void Cd_Auditor_OnChange(data::TField& Sender);
  static void Cd_Cid_Assoc_OnChange(data::TField& Sender);
  static void Cd_Cid_Morte_OnChange(data::TField& Sender);
  static void Cd_Cid_Indicacao_OnChange(data::TField& Sender);
  static void Cd_modalidade_OnChange(data::TField& Sender);
  static void CD_COBRANCA_OnChange(data::TField& Sender);
  static void CD_CLINICA_OnChange(data::TField& Sender);
  static void CD_CARATER_INTERNA_OnChange(data::TField& Sender);
  static void CD_Medico_Inter_Proced_Rea_OnChange(data::TField& Sender);
  static void Cd_Unidade_OnChange(data::TField& Sender);
  static void Cd_Cid1_OnChange(data::TField& Sender);
  static void Cd_Cid2_OnChange(data::TField& Sender);
  static void Cd_Cid3_OnChange(data::TField& Sender);
  static void Cd_Cid4_OnChange(data::TField& Sender);
  static void Cd_Cid_Obito_OnChange(data::TField& Sender);
  static void Cd_Tiss_Motivo_Saida_OnChange(data::TField& Sender);
  static void Cd_Convenio_OnChange(data::TField& Sender);
  static void CD_MEDICO_OnChange(data::TField& Sender);
  static void CD_ESPEC_OnChange(data::TField& Sender);
  static void CD_CID_OnChange(data::TField& Sender);
  static void Cd_Proced_OnChange(data::TField& Sender);
  static void CD_CARATER_ATEND_OnChange(data::TField& Sender);
  static void CD_AGENTE_OnChange(data::TField& Sender);

  // The admission's performed procedure, then the insurer's tables.
  static void Id_Proced_Rea_OnChange(data::TField& Sender);
  // A procedure of the admission's procedures, then the insurer's tables.
  static void ID_PROCED_IntPRea_OnChange(data::TField& Sender);
  // The account's procedure, read on its own, then the insurer's tables.
  static void Id_Proced_Conta_OnChange(data::TField& Sender);
  // The CIH admission's procedure, which must come from the unified table.
  static void Id_Proced_Rea_Cih_OnChange(data::TField& Sender);
  // The principal and secondary CID, compatible with the admission's performed procedure.
  static void Cd_Cid_Princ_OnChange(data::TField& Sender);
  static void Cd_Cid_Sec_OnChange(data::TField& Sender);
  // CD_SERVICO and CD_CLASS of a production line: the classification's description.
  static void CD_SERV_CLASS_OnChange(data::TField& Sender);
  // The procedure of a BPA or RAAS line: its service, classification and RAAS flag.
  static void CD_PROCED_RAAS_OnChange(data::TField& Sender);
  // The sanitary-surveillance procedure with its eight companion fields.
  static void CD_PROCEDIMENTO_OnChange(data::TField& Sender);
};

}  // namespace orv

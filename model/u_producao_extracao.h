// The texts that read a unit's outpatient production of a period for the billing documents (BPA-C,
// BPA-I, RAAS, CIHA), shared by the classes of the three sources: sheet lines (TProcedficha), order
// lines (TProcedsadt) and production entries (TProducao).
#pragma once

#include <string>

namespace orv::extracao {

enum class Fonte {
  Ficha,     // PROCEDFICHA PFI under FICHAATENDIMENTO F
  Sadt,      // PROCEDSADT PS under SADT S
  Producao,  // PRODUCAO PD, with its sheet F when it names one
};

// Whether the bulletins test the billed code's registers, rules and the unit's qualifications; the
// benchmark runs the same joins without them as its baseline.
enum class Regras { Com, Sem };

// Launched code, CBO, age and quantity of the rows whose code has a BPA register (23, 13, 17).
std::string ConferenciaBpa(Fonte fonte);
// Whether that check has a row: its first line, ungrouped, which the engine finds without reading the
// others.
std::string BpaExistencia(Fonte fonte);
// Billed code, VALIDA_IDADE, CBO, age and quantity of the consolidated bulletin (24, 14, 18). A sheet
// line the RAAS detail takes (a RAAS sheet, own code 'AA' or 'CC') is in neither bulletin.
std::string BpaConsolidado(Fonte fonte, Regras regras = Regras::Com);
// The lines of the individual bulletin (25, 15, 19).
std::string BpaIndividual(Fonte fonte, Regras regras = Regras::Com);
// Surveillance production (VS_PRODUCAO by its action's code, specialty, service and class): the
// fourth text of the production check, and the consolidated bulletin of the lines whose code has
// register '01', 'BB', 'CC' or 'DD', whatever its rules.
std::string ConferenciaVigilancia();
// Whether the surveillance check has a row, likewise.
std::string VigilanciaExistencia();
std::string BpaVigilancia();
// The production list of one unit and period (:CD_UNIDADE, :DATA1, :DATA2), one line per launched
// procedure, each source's text with the same columns; a filter set adds its fixed clause and its value
// is bound: :CODIGO, :CD_MEDICO, :NMATRICULA, :CD_CBO, :CD_PROCED. FLG_BPA is the BPA kind by which the
// bulletins bill the line, FLG_BPA_ORIGINAL the register shown beside it.
enum class FonteLista { FA, FAProducao, PROD, SADT, VISA };
struct FiltroLista {
  bool codigo = false, profissional = false, paciente = false, cbo = false, procedimento = false;
  std::string posconsulta;  // "N" or "S": the sheet's POSCONSULTA ("FA" only)
  std::string conferido;    // "N" or "S": the record's FLG_CONFERIDO
};
// Without the rules (the benchmark's baseline) both kind columns are null.
std::string ListaProducao(FonteLista fonte, const FiltroLista& filtro, Regras regras = Regras::Com);
// Sheets of the psychosocial record: the check (26) and the detail lines (27).
std::string RaasConferencia();
std::string RaasDetalhe();
// The psychosocial conference list of one unit and period (:CD_UNIDADE, :DATA1, :DATA2), one line per
// procedure of a sheet, both texts with the same columns. A: sheets with a procedure of instrument "AA"
// or "CC" (a code with both is one line, "AA"); B: sheets of a type sent as RAAS (FLG_ENVIAR_RAAS "S")
// not yet conferred, with any procedures or none. A filter set adds its fixed clause and its value is
// bound: :CD_MEDICO, :NMATRICULA, :CD_CBO, :CD_PROCED; `posconsulta` ("N" or "S") limits A.
enum class ConsultaRaas { A, B };
struct FiltroRaas {
  bool profissional = false, paciente = false, cbo = false, procedimento = false;
  std::string posconsulta;
};
std::string ListaRaas(ConsultaRaas consulta, const FiltroRaas& filtro);

// Whether the RAAS detail (27) has a line: its first one, ungrouped, which the engine finds without
// reading the others. The check (26) counts 'AA' lines only; billing follows the detail.
std::string RaasExistencia();
// Insurer communication: detail lines of one presentation month (sheets 19/20, orders 7/8) and
// counts per month of a period (21/22, 10/11, 11/12); `por_unidade` adds :CD_UNIDADE.
std::string CihaDetalhe(Fonte fonte, bool por_unidade);
std::string CihaConsolidado(Fonte fonte, bool por_unidade);

// The CIHA counts of every unit over :DATA1 to :DATA2, with the laboratory and radiology requests
// beside the three sources above, in a fixed order. `PorUnidadeMes`: CNES, APRESENTACAO (YYYYMM),
// CD_PROCED, CNPJ, TIPO_CIH, REGISTRO_ANS and QUANTIDADE; `Periodo`: the same without the first two.
enum class FonteCiha { Laboratorio, Radiologia, Ficha, Producao, Sadt };
enum class FormaCiha { PorUnidadeMes, Periodo };
std::string CihaContagem(FonteCiha fonte, FormaCiha forma);

}  // namespace orv::extracao

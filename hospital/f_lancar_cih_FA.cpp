/*
 * Completes an attendance sheet for the CIHA within the course set by TfrmLancar_CIH_Base. One
 * class does the work for several kinds of sheet or order, and a Tipo record supplies what
 * differs: texts, model class, query numbers, link columns and two switches. Abre checks that the
 * number exists, reads the sheet, opens its CIH row with defaults and then the patient. The sheet
 * itself is shown but not saved; the CIH and patient rows are what gets written.
 */
#include "hospital/f_lancar_cih_FA.h"

#include "model/u_classe_fichaatendimento.h"
#include "platform/base/text.h"
#include "platform/web/session.h"
#include "shell/u_funcoes.h"
#include "shell/u_sessao.h"

namespace orv {

using data::TClientDataSet;
using data::Variant;

// The base constructor runs first and creates the panels used here. The sheet's fields are all
// read-only, so the user's input goes to the CIH and patient fields of the base.
TfrmLancar_CIH_Atendimento::TfrmLancar_CIH_Atendimento(const Tipo& tipo)
    : TfrmLancar_CIH_Base(tipo.nome, tipo.titulo, "edFicha", "Nº da FA:", tipo.titulo_convenios), tipo_(tipo) {
  Mostra(pnCabecalho, "dbeNFICHA", cdsFicha, "NFICHA", "Nº Ficha de Atendimento:");
  Mostra(pnCabecalho, "dbeCONVENIO", cdsFicha, "CONVENIO", "Convênio da Internação");
  auto* data = pnCorpo->Add<web::Panel>("pnData", web::Panel::Direction::kRow);
  Mostra(data, "dbeDATA", cdsFicha, "DATA", tipo.rotulo_data);
  if (tipo.hora) Mostra(data, "dbeHORA", cdsFicha, "HORA", "")->SetMask("99:99:99");
  Mostra(pnCorpo, "dbeESPECIFICACAO", cdsFicha, "ESPECIFICACAO", "Especialidade");
  Mostra(pnCorpo, "dbeDE_CARATER_ATEND", cdsFicha, "DE_CARATER_ATEND", "Caráter do Atendimento");
  auto* proced = pnCorpo->Add<web::Panel>("pnProcedimento", web::Panel::Direction::kRow);
  Mostra(proced, "dbeCD_PROCED", cdsFicha, "CD_PROCED", "Procedimento Realizado (Tabela UNIFICADA)");
  Mostra(proced, "dbeDE_PROCED", cdsFicha, "DE_PROCED", "");
  auto* cid = pnCorpo->Add<web::Panel>("pnCid", web::Panel::Direction::kRow);
  Mostra(cid, "dbeCD_CID", cdsFicha, "CD_CID", "CID Principal");
  Mostra(cid, "dbeDE_CID", cdsFicha, "DE_CID", "");
  OnClose = [this](web::CloseAction&) { cdsFicha.Close(); };
}

// The short query settles whether the unit has the number before anything is opened for editing.
// The shared reader is closed after each use, as the account query below takes the same one.
bool TfrmLancar_CIH_Atendimento::Abre(int numero) {
  Tdm& d = dm();
  const Variant unidade = d.cdsUA.FieldByName("CD_UNIDADE").Value();
  const Variant nficha(static_cast<int64_t>(numero));
  TClientDataSet& lista = d.cdsGet_Values;
  d.AbreLeitor(lista, tipo_.classe().Get_SQL(kSGBD, 2), {{"CD_UNIDADE", unidade}, {"NFICHA", nficha}});
  const bool existe = !lista.IsEmpty();
  Tdm::FechaLeitor(lista);
  if (!existe) return false;

  std::string mes_conta, guia_conta;
  if (tipo_.padroes_da_conta) {
    d.AbreLeitor(lista,
                 "SELECT APRESENTACAO, CD_GUIA_SOLICITACAO FROM CONTAS WHERE CD_UNIDADE = :CD_UNIDADE AND NFICHA = "
                 ":NFICHA ORDER BY CD_CONTA",
                 {{"CD_UNIDADE", unidade}, {"NFICHA", nficha}});
    // The lowest CD_CONTA comes first and its values are taken. With no account both texts are ""
    // and give no default.
    mes_conta = Texto(lista, "APRESENTACAO");
    guia_conta = Texto(lista, "CD_GUIA_SOLICITACAO");
    Tdm::FechaLeitor(lista);
  }
  Le(cdsFicha, tipo_.classe().Get_SQL(kSGBD, tipo_.sql_atendimento), {{"CD_UNIDADE", unidade}, {"NFICHA", nficha}});
  if (cdsFicha.IsEmpty()) return false;
  cdsFicha.First();
  // The sheet is put in editing although AGravar leaves it out, because the base form takes the
  // attendance's editing state as the sign that a number is open.
  cdsFicha.Edit();
  // The query parameter and the columns of the CIH row are named separately in Tipo, since they
  // need not match: the unit is passed as CD_UNIDADE but stored under the column in `unidade_cih`.
  AbreCih(tipo_.sql_cih, {{"CD_UNIDADE", unidade}, {tipo_.parametro_cih, nficha}},
          {{tipo_.unidade_cih, unidade}, {tipo_.numero_cih, nficha}});
  TClientDataSet& cih = Cih();
  if (tipo_.padroes_da_conta) {
    if (!guia_conta.empty() && Texto(cih, "CD_GUIA_SOLICITACAO").empty())
      cih.FieldByName("CD_GUIA_SOLICITACAO").SetAsString(guia_conta);
    // A month already in the CIH row wins, then the account's, then the one of the sheet's date.
    // With "/" in the account and a sheet of 05/03/2024 the CIH gets "03/2024"; with no date
    // either, it stays blank for the user.
    std::string mes = mes_conta == "/" ? std::string() : mes_conta;
    if (mes.empty() && !cdsFicha.FieldByName("DATA").IsNull()) {
      const Date dia = cdsFicha.FieldByName("DATA").AsDate();
      mes = ComZeros(dia.Month(), 2) + "/" + ComZeros(dia.Year(), 4);
    }
    const std::string atual = Texto(cih, "APRESENTACAO");
    if ((atual.empty() || atual == "/") && !mes.empty()) cih.FieldByName("APRESENTACAO").SetAsString(mes);
  }
  AbrePaciente(cdsFicha.FieldByName("NMATRICULA").Value());
  return true;
}

std::optional<Date> TfrmLancar_CIH_Atendimento::DataLimite() {
  const data::TField& dia = cdsFicha.FieldByName("DATA");
  return dia.IsNull() ? std::nullopt : std::optional<Date>(dia.AsDate());
}

std::string TfrmLancar_CIH_Atendimento::MensagemMesAnterior() const {
  return "O mês de apresentação não deve ser menor do que a data do atendimento!";
}

std::string TfrmLancar_CIH_Atendimento::PerguntaConvenio() const {
  return "O Convênio do atendimento e do paciente estão diferentes. Deseja gravar mesmo assim?";
}

std::vector<TfrmLancar_CIH_Base::Verificacao> TfrmLancar_CIH_Atendimento::VerificacoesProprias() {
  return {{[this] {
             return Texto(Cih(), "CD_GUIA_SOLICITACAO").empty() &&
                    TryStrToInt(Texto(cdsFicha, "TIPO_CIH")).value_or(0) == 1 &&
                    Texto(cdsFicha, "FLG_EXIGE_GUIA_CONTA") == "S";
           },
           0, "Informe o número da guia TISS. É obrigatório no CIHA!", dbeCD_GUIA_SOLICITACAO}};
}

// The CIH row comes before the patient, and cdsFicha is absent because nothing in it is changed.
std::vector<TClientDataSet*> TfrmLancar_CIH_Atendimento::AGravar() { return {&Cih(), &cdsPaciente}; }

namespace {

// Returns the model class as its base type, which gives Tipo a plain function pointer to call when
// a sheet is opened.
const TClasse_Base& ClasseFicha() { return TFichaatendimento::Classe(); }

}  // namespace

// Both switches are on, so this form shows the hour and takes the month and guide defaults from
// the account.
TfrmLancar_CIH_FA::TfrmLancar_CIH_FA()
    : TfrmLancar_CIH_Atendimento({"frmLancar_CIH_FA", ".: Lançar CIH Individualizado - Ficha de Atendimento",
                                  "Convênios", &ClasseFicha, 20, 4, "NFICHA", "CD_UNIDADE_FICHA", "NFICHA", true,
                                  "Data/Hora do Atendimento", true}) {}

TfrmLancar_CIH_FA& frmLancar_CIH_FA() { return web::Session::Current().Single<TfrmLancar_CIH_FA>(); }

}  // namespace orv

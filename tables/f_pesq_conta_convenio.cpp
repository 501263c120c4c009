/*
 * Searches the accounts of the working unit by patient name, record number, admission, date or
 * presentation. The position chosen in cbFiltro governs both the edit mask set by cbFiltroClick
 * and the condition built by Pesquisa. Each search carries the unit condition, and the typed text
 * adds at most one more. cdsLista, cbFiltro and cbOpcao are references to the base's members, not
 * objects of their own.
 */
#include "tables/f_pesq_conta_convenio.h"

#include "model/u_classe_Contas.h"
#include "platform/base/collate.h"
#include "platform/base/text.h"
#include "platform/web/session.h"
#include "shell/u_funcoes.h"
#include "shell/u_sessao.h"

namespace orv {
namespace {

// The values are the positions of the entries in .campos, so both lists must keep the same order.
enum CampoPesqContaConvenio { kNome, kProntuario, kInternacao, kData, kApresentacao };

}  // namespace

TfrmPesq_Conta_Convenio& frmPesq_Conta_Convenio() {
  return web::Session::Current().Single<TfrmPesq_Conta_Convenio>();
}

TfrmPesq_Conta_Convenio::TfrmPesq_Conta_Convenio()
    : TfrmPesquisa({.nome = "frmPesq_Conta_Convenio",
                    .caption = "Localizando Contas",
                    .campos = {"Nome Paciente", "Prontuário", "Internação", "Data", "Apresentação"},
                    .colunas = {{"CD_CONTA", "Código"},
                                {"APRESENTACAO", "Apresent."},
                                {"CD_INTERNACAO", "Internação"},
                                {"NOME", "Paciente"},
                                {"NMATRICULA", "Matrícula"},
                                {"CONVENIO", "Convênio"},
                                {"DE_MOTIVO_COB", "Alta"}},
                    .nome_campo = "cbFiltro",
                    .nome_opcao = "cbOpcao"}) {
  pnAdicional->SetVisible(false);
  cbFiltro->OnChange = [this] { cbFiltroClick(); };
}

// The data set belongs to the base and outlives this body. Its handlers are cleared before Close,
// so that closing cannot call back into a form that is being destroyed.
TfrmPesq_Conta_Convenio::~TfrmPesq_Conta_Convenio() {
  cdsLista.AfterOpen = nullptr;
  cdsLista.AfterScroll = nullptr;
  cdsLista.Close();
}

void TfrmPesq_Conta_Convenio::AoMostrar() {
  // Each showing starts with an empty list.
  cdsLista.Close();
  btnok->SetEnabled(false);
  pnRecNo->SetCaption("0/0");
  edConteudo->SetFocus();
}

void TfrmPesq_Conta_Convenio::cbFiltroClick() {
  edConteudo->SetText("");
  const int campo = cbFiltro->ItemIndex();
  // The match option matters to the name alone, since the other fields are compared for equality.
  cbOpcao->SetVisible(campo == kNome);
  edConteudo->SetMask(campo == kData ? "99/99/9999" : campo == kApresentacao ? "99/9999" : "");
  edConteudo->SetFocus();
}

void TfrmPesq_Conta_Convenio::Pesquisa() {
  std::vector<std::string> condicoes{"(C.CD_UNIDADE = :CD_UNIDADE)"};
  std::vector<data::TParam> params{{"CD_UNIDADE", dm().cdsUA.FieldByName("CD_UNIDADE").Value()}};
  const std::string texto = UpperCase(Trim(edConteudo->Text()));
  const int campo = cbFiltro->ItemIndex();
  // A masked edit left empty holds only the mask's literals.
  const bool vazio = (campo == kData || campo == kApresentacao) ? SomenteNumeros(texto).empty() : texto.empty();
  // With no text the list is limited by the unit alone.
  if (!vazio) {
    switch (campo) {
      case kProntuario:
      case kInternacao:
        condicoes.push_back(campo == kProntuario ? "(P.NMATRICULA = :CONTEUDO)" : "(I.CD_INTERNACAO = :CONTEUDO)");
        params.push_back({"CONTEUDO", data::Variant(StrToInt(texto))});
        break;
      case kData:
        condicoes.push_back("(C.DT_CONTA = :CONTEUDO)");
        params.push_back({"CONTEUDO", data::Variant(StrToDate(texto))});
        break;
      case kApresentacao:
        condicoes.push_back("(C.APRESENTACAO = :CONTEUDO)");
        // Compared as text with the mask's slash in it, for example 05/2024.
        params.push_back({"CONTEUDO", data::Variant(texto)});
        break;
      default:
        condicoes.push_back(Semelhante("P.NOME"));
        params.push_back({"CONTEUDO", data::Variant(Padrao(texto))});
    }
  }
  AbreLista(TContas::Classe().Get_SQL(kSGBD, 0) + Onde(condicoes), std::move(params), "NOME");
}

}  // namespace orv

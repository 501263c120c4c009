#include "tables/f_pesq_internacao.h"

#include "platform/base/collate.h"
#include "platform/base/text.h"
#include "platform/web/session.h"
#include "shell/u_funcoes.h"

namespace orv {
namespace {

enum Campo { kPaciente, kDataInternacao, kDataAlta, kApresentacao };
enum Situacao { kAbertas, kAltas, kTodas };

const std::string kSelect =
    "SELECT I.*, CAST(COALESCE(I.DT_SAIDA, CURRENT_DATE) - I.DT_INTERNA AS INTEGER) AS DIAS, "
    "P.NOME, P.DATANASCIMENTO, P.NCARTAO, P.MAE, CV.NOME AS CONVENIO, CV.ABRV_CONVENIO, L.DE_LEITO, Q.DE_QUARTO, "
    "S.DE_SETOR, CL.DE_CLINICA, MR.NOME AS MEDICO_RESPONSAVEL, MR.TIPCODIGO AS MEDICO_RESPONSAVEL_TIPCODIGO, "
    "MR.NUMEROCR AS MEDICO_RESPONSAVEL_NUMEROCR, MR.CPF AS MEDICO_RESPONSAVEL_CPF, "
    "M.MUNICIPIO||' - '||M.UF AS MUNICIPIO, MC.DE_MOTIVO_COB, UO.NOMEFANTASIA AS UNIDADE_ORIGEM "
    "FROM INTERNACAO I "
    "LEFT JOIN CADSOCIAL P ON P.NMATRICULA = I.NMATRICULA "
    "LEFT JOIN CONVENIOS CV ON CV.CD_CONVENIO = I.CD_CONVENIO "
    "LEFT JOIN LEITO L ON L.CD_LEITO = I.CD_LEITO "
    "LEFT JOIN QUARTO_APTO Q ON Q.CD_QUARTO = L.CD_QUARTO "
    "LEFT JOIN SETOR S ON S.CD_SETOR = Q.CD_SETOR AND S.CD_UNIDADE = I.CD_UNIDADE "
    "LEFT JOIN CLINICA CL ON CL.CD_CLINICA = I.CD_CLINICA "
    "LEFT JOIN CADMEDICO MR ON MR.CD_MEDICO = I.CD_MEDICO_RESPONSAVEL "
    "LEFT JOIN CADMUN M ON M.CD_MUNICIPIO = P.CD_MUNICIPIO "
    "LEFT JOIN MOTIVO_COBRANCA MC ON MC.CD_MOTIVO_COB = I.CD_COBRANCA "
    "LEFT JOIN CADUNI UO ON UO.CD_UNIDADE = P.CD_UNIDADE_ORIGEM ";

}  // namespace

TfrmPesq_Internacao& frmPesq_Internacao() { return web::Session::Current().Single<TfrmPesq_Internacao>(); }

TfrmPesq_Internacao::TfrmPesq_Internacao()
    : TfrmPesquisa({.nome = "frmPesq_Internacao",
                    .caption = "Localizando Internações",
                    .tela = "INTERNACAO_PESQUISA",
                    .campos = {"Paciente", "Data Internação", "Data da Alta", "Apresentação"},
                    .colunas = {{"CD_INTERNACAO", "Internação"},
                                {"DT_INTERNA", "Entrada"},
                                {"NOME", "Paciente"},
                                {"CONVENIO", "Convênio"},
                                {"DT_SAIDA", "Alta"},
                                {"DE_CLINICA", "Clínica"},
                                {"AIH", "AIH"},
                                {"APRESENTACAO", "Apres."},
                                {"FLG_REAPRESENTACAO", "Reap."},
                                {"FLG_GLOSADA", "Glos."}},
                    .nome_campo = "cbFiltro",
                    .nome_opcao = "cbOpcao"}) {
  pnAdicional->SetTitle("Situação");
  cbSituacao = pnAdicional->Add<web::ComboBox>("cbSituacao");
  cbSituacao->SetItems({"Somente Abertas", "Somente Altas", "Todas"});
  cbSituacao->SetItemIndex(kTodas);
  cbFiltro->OnChange = [this] { cbFiltroChange(); };
}

std::vector<std::pair<std::string, web::ComboBox*>> TfrmPesq_Internacao::Preferencias() {
  return {{"OPCAO", cbOpcao}, {"FILTRO", cbFiltro}, {"SITUACAO", cbSituacao}};
}

void TfrmPesq_Internacao::AoMostrar() {
  // The restored field brings its mask and option combo with it.
  MostraCampo();
  edConteudo->SetFocus();
}

void TfrmPesq_Internacao::MostraCampo() {
  const int campo = cbFiltro->ItemIndex();
  cbOpcao->SetVisible(campo == kPaciente);
  edConteudo->SetMask(campo == kApresentacao ? "99/9999" : campo == kPaciente ? "" : "99/99/9999");
}

void TfrmPesq_Internacao::cbFiltroChange() {
  edConteudo->SetText("");
  if (cbFiltro->ItemIndex() == kApresentacao) cbSituacao->SetItemIndex(kAltas);
  MostraCampo();
  edConteudo->SetFocus();
}

void TfrmPesq_Internacao::Pesquisa() {
  std::vector<std::string> condicoes;
  std::vector<data::TParam> params;
  const int campo = cbFiltro->ItemIndex();
  const std::string texto = UpperCase(Trim(edConteudo->Text()));
  // A masked edit left empty holds only the mask's literals.
  if (!SomenteNumeros(texto).empty() || (campo == kPaciente && !texto.empty())) {
    if (campo == kPaciente) {
      condicoes.push_back(Semelhante("P.NOME"));
      params.push_back({"CONTEUDO", data::Variant(Padrao(texto))});
    } else if (campo == kApresentacao) {
      condicoes.push_back("(I.APRESENTACAO = :CONTEUDO)");
      params.push_back({"CONTEUDO", data::Variant(texto)});
    } else {
      condicoes.push_back(campo == kDataInternacao ? "(I.DT_INTERNA = :CONTEUDO)" : "(I.DT_SAIDA = :CONTEUDO)");
      params.push_back({"CONTEUDO", data::Variant(StrToDate(texto))});
    }
  }
  if (cbSituacao->ItemIndex() == kAbertas) condicoes.push_back("(I.DT_SAIDA IS NULL)");
  if (cbSituacao->ItemIndex() == kAltas) condicoes.push_back("(NOT I.DT_SAIDA IS NULL)");
  if (vModulo == "H") condicoes.push_back(" (I.FLG_REAPRESENTACAO = 'N') ");
  AbreLista(kSelect + Onde(condicoes), std::move(params), "NOME");
}

}  // namespace orv

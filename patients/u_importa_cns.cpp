/*
 * Brings a citizen picked in one of two national-card searches into the patient record being
 * edited. BuscaPacienteCNS chooses the search form from the institution's certificate, fills its
 * filters, compares the identity when an existing patient is being changed, and then hands the
 * chosen row to ImportaDadosCNS. The import writes to the open record without posting it, so
 * saving stays with the caller. The duplicate checks are callbacks that run after the copy and may
 * cancel the edit.
 */
#include "patients/u_importa_cns.h"

#include "patients/f_pesquisa_cadsus.h"
#include "patients/f_pesquisa_cadsus_certificado.h"
#include "patients/u_cadsus_certificado.h"
#include "platform/base/text.h"
#include "shell/u_dm_principal.h"
#include "shell/u_funcoes.h"
#include "shell/u_funcoes_dataset.h"
#include "shell/u_mensagens.h"
#include "shell/u_sessao.h"

namespace orv {

FormularioCNS EscolheFormularioCNS(const CertificadoInstituicao& c) {
  // All three conditions must hold: a certificate that is found and has its file still leads to
  // the user and password form when barramento is "D".
  return c.encontrado && c.arquivo && c.barramento != "D" ? FormularioCNS::Certificado : FormularioCNS::UsuarioSenha;
}

FormularioCNS EscolheFormularioCNS(Tdm& d) { return EscolheFormularioCNS(LeCertificadoInstituicao(d)); }

std::string CartaoPreferidoCNS(const std::vector<std::string>& cartoes) {
  // The outer loop is over the digit, so a card starting with 7 wins wherever it stands: "2x",
  // "7y" gives "7y". With neither digit present the first entry is returned.
  for (char inicio : {'7', '2'}) {
    for (const std::string& c : cartoes)
      if (!c.empty() && c[0] == inicio) return c;
  }
  return cartoes.empty() ? std::string() : cartoes[0];
}

ResultadoImportacaoCNS ImportaDadosCNS(data::TClientDataSet& cdsPaciente, data::TClientDataSet& cdsLista,
                                       bool ComEndereco, const VerificacoesImportacaoCNS& verificacoes) {
  EditaDataSet(cdsPaciente);
  auto de = [&cdsLista](const char* n) -> data::TField& { return cdsLista.FieldByName(n); };
  auto para = [&cdsPaciente](const char* n) -> data::TField& { return cdsPaciente.FieldByName(n); };
  // A null in the search row clears the patient's field, so the copied fields mirror the row
  // instead of merging with what was there.
  auto copia = [&](const char* destino, const char* origem) {
    if (de(origem).IsNull()) para(destino).Clear();
    else para(destino).SetValue(de(origem).Value());
  };
  copia("NOME", "NOME");
  copia("SEXO", "SEXO");
  copia("DATANASCIMENTO", "NASCIMENTO");
  copia("CPF", "CPF");

  std::vector<std::string> cartoes;
  bool algum_cartao = false;
  for (const char* n : {"CNS1", "CNS2", "CNS3", "CNS4", "CNS5"}) {
    cartoes.push_back(de(n).AsString());
    if (!IsBlank(cartoes.back())) algum_cartao = true;
  }
  para("NCARTAO").SetAsString(CartaoPreferidoCNS(cartoes));
  copia("EMAIL", "EMAIL");
  // The digits alone go through the text setter, whose rule formats them by their count: a value
  // cut at fixed positions would lose a digit when its separator is missing.
  for (const char* n : {"CELULAR", "FONE", "FONE2"}) {
    const std::string valor = de(n).AsString();
    if (!IsBlank(valor)) para(n).SetText(SomenteNumeros(valor));
  }

  ResultadoImportacaoCNS r;
  if (ComEndereco) {
    for (const char* n : {"ENDERECO", "NUMERO", "CD_BAIRRO", "CEP", "CD_MUNICIPIO"}) copia(n, n);
    r.endereco = true;
    // The district code was copied just above; when it came empty, the district's name is handed
    // back so that the caller still has it.
    if (para("CD_BAIRRO").IsNull()) r.RotuloBairro = de("BAIRRO").AsString();
  }
  copia("MAE", "FILIACAO1");
  copia("PAI", "FILIACAO2");
  if (algum_cartao) {
    // Replaces the former USOMUN text. All five positions are written, the card chosen for NCARTAO
    // included, and a blank one adds just its space.
    std::string uso = "OUTROS CNS:";
    for (const std::string& c : cartoes) uso += " " + c;
    para("USOMUN").SetAsString(uso);
  }

  // The checks come last because they look at the copied values; a callback left empty is skipped.
  if (verificacoes.SaidaCPF && !para("CPF").AsString().empty()) verificacoes.SaidaCPF();
  // A duplicate found by the CPF check has cancelled the edit and dropped what was copied.
  if (verificacoes.SaidaCartao && Editando(cdsPaciente) && !para("NCARTAO").AsString().empty())
    verificacoes.SaidaCartao();
  // The result is the same when a check cancelled the edit; only the data set's state tells the
  // two cases apart.
  return r;
}

std::vector<std::string> DiferencasIdentidadeCNS(data::TClientDataSet& cdsPaciente, data::TClientDataSet& cdsLista) {
  std::vector<std::string> diferentes;
  // Compared by digits alone, so "111.222.333-44" equals "11122233344". A value missing on either
  // side is no difference, here and in the tests below.
  const std::string cpf = SomenteNumeros(cdsPaciente.FieldByName("CPF").AsString());
  const std::string cpf_lista = SomenteNumeros(cdsLista.FieldByName("CPF").AsString());
  if (!cpf.empty() && !cpf_lista.empty() && cpf != cpf_lista) diferentes.push_back("CPF");
  const std::string cartao = Trim(cdsPaciente.FieldByName("NCARTAO").AsString());
  bool algum = false, achou = false;
  for (const char* n : {"CNS1", "CNS2", "CNS3", "CNS4", "CNS5"}) {
    const std::string c = Trim(cdsLista.FieldByName(n).AsString());
    if (c.empty()) continue;
    algum = true;
    achou = achou || c == cartao;
  }
  // The patient's card may match any of the five; it differs only when the row has at least one
  // card and none is equal.
  if (!cartao.empty() && algum && !achou) diferentes.push_back("Cartão SUS");
  const data::TField& nascimento = cdsPaciente.FieldByName("DATANASCIMENTO");
  const data::TField& nascimento_lista = cdsLista.FieldByName("NASCIMENTO");
  if (!nascimento.IsNull() && !nascimento_lista.IsNull() && nascimento.AsDate() != nascimento_lista.AsDate())
    diferentes.push_back("Nascimento");
  return diferentes;
}

namespace {

// An existing patient takes another identity only when the user says so.
bool ConfirmaIdentidadeCNS(data::TClientDataSet& cdsPaciente, data::TClientDataSet& cdsLista, bool alterando) {
  // A record being inserted has no earlier identity to protect, so nothing is asked.
  if (!alterando) return true;
  const std::vector<std::string> diferentes = DiferencasIdentidadeCNS(cdsPaciente, cdsLista);
  if (diferentes.empty()) return true;
  std::string campos;
  for (const std::string& d : diferentes) campos += (campos.empty() ? "" : ", ") + d;
  return MostraPergunta("Os dados do cidadão escolhido não conferem com os do paciente em edição (" + campos +
                            ").\r\rDeseja substituir os dados do paciente mesmo assim?",
                        3, 3, false) == web::mrYes;
}

}  // namespace

std::optional<ResultadoImportacaoCNS> BuscaPacienteCNS(data::TClientDataSet& cdsPaciente, const PedidoBuscaCNS& pedido,
                                                       const VerificacoesImportacaoCNS& verificacoes) {
  EditaDataSet(cdsPaciente);
  // Read after EditaDataSet, so an existing patient shows as dsEdit and a new one does not.
  // Returning nullopt later does not undo the edit opened here.
  const bool alterando = cdsPaciente.State() == data::dsEdit;
  const VerificacoesImportacaoCNS nenhuma;
  // A Flutuante request imports without the checks. `nenhuma` is a named local so that this
  // reference stays valid until the import.
  const VerificacoesImportacaoCNS& depois = pedido.Flutuante ? nenhuma : verificacoes;
  if (EscolheFormularioCNS(dm()) == FormularioCNS::Certificado) {
    TfrmPesq_Paciente_CNS_Certificado& f = frmPesq_Paciente_CNS_Certificado();
    // Clearing comes before the filters are set, or it would erase them.
    f.LimpaFiltros();
    f.Alterando = alterando;
    f.edNome->SetText(pedido.Nome);
    f.edNascimento->SetText(pedido.Nascimento);
    f.edCNS->SetText(pedido.Cartao);
    if (pedido.Flutuante) f.edCPF->SetText(pedido.CPF);
    if (f.ShowModal() != web::mrOk || f.cdsLista.IsEmpty()) return std::nullopt;
    // Asked before the import, which overwrites the very fields being compared.
    if (!ConfirmaIdentidadeCNS(cdsPaciente, f.cdsLista, alterando)) return std::nullopt;
    // Flutuante takes the address whatever the check box says.
    return ImportaDadosCNS(cdsPaciente, f.cdsLista, pedido.Flutuante || f.chEndereco->Checked(), depois);
  }
  TfrmPesq_Paciente_CNS& f = frmPesq_Paciente_CNS();
  f.LimpaFiltros();
  f.Alterando = alterando;
  f.edNome->SetText(pedido.Nome);
  f.edNascimento->SetText(pedido.Nascimento);
  // This form gets the card only for a Flutuante request, while the certificate form above gets it
  // every time.
  if (pedido.Flutuante) {
    f.edCNS->SetText(pedido.Cartao);
    f.edCPF->SetText(pedido.CPF);
  }
  if (f.ShowModal() != web::mrOk || f.cdsLista.IsEmpty()) return std::nullopt;
  if (!ConfirmaIdentidadeCNS(cdsPaciente, f.cdsLista, alterando)) return std::nullopt;
  return ImportaDadosCNS(cdsPaciente, f.cdsLista, pedido.Flutuante || f.chEndereco->Checked(), depois);
}

}  // namespace orv

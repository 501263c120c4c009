/*
 * Checks the documents typed for a patient and searches the register for people who may be the
 * same one. ExecutaVerificacao drives a search: it takes the check's entry from
 * kVerificacoesPaciente, has LeVerificacao run the query built by MontaVerificacao, asks the user
 * and shows the rows found. The validity functions stand alone, except that the CPF search also
 * uses CPFValido. The reader dm.cdsGet_Data is shared, so its rows are taken out before it is
 * closed.
 */
#include "patients/u_verifica_paciente.h"

#include "model/u_classe_cadsocial.h"
#include "patients/f_mostra_pacientes_encontrados.h"
#include "platform/base/text.h"
#include "shell/u_dm_principal.h"
#include "shell/u_fonetica.h"
#include "shell/u_funcoes.h"
#include "shell/u_mensagens.h"

namespace orv {

using V = TVerificacao;
using D = TDepoisVerificacao;

// Entries are found by their first field, not by position. The two CPF entries build the same
// search and differ in when they run and in what follows the answer.
const std::array<TVerificacaoPaciente, 6> kVerificacoesPaciente = {{
    {V::Nome, "Nome", true,
     "Já existe(m) paciente(s) cadastrada(s) com o mesmo nome ou muito parecido, deseja visualizar?",
     "Paciente(s) encontrado(s) com o mesmo nome ou muito parecido", D::Nada},
    {V::NomeNascimento, "Nascimento", true,
     "Já existe(m) paciente(s) cadastrada(s) com nome parecido e o mesmo nascimento, deseja visualizar?",
     "Paciente(s) encontrado(s) com nome parecido e a mesma data de nascimento", D::Nada},
    {V::NomeMaeNascimento, "Nome da Mãe", true,
     "Já existe(m) paciente(s) cadastrada(s) com características muito parecidas, deseja visualizar?",
     "Paciente(s) encontrado(s) com as mesmas características (1º Nome, 1º Nome da Mãe e Nascimento)", D::Nada},
    {V::CPF, "CPF", false, "Já existe(m) paciente(s) cadastrada(s) com o mesmo CPF, deseja visualizar?",
     "Paciente(s) encontrado(s) com o mesmo CPF", D::MostraEncontrado},
    {V::CPFDocumentacao, "CPF (Documentação)", true,
     "Já existe(m) paciente(s) cadastrada(s) com o mesmo CPF, deseja visualizar?",
     "Paciente(s) encontrado(s) com o mesmo CPF", D::Nada},
    {V::Cartao, "Cartão SUS", false,
     "Já existe(m) paciente(s) cadastrada(s) com o mesmo cartão SUS, deseja visualizar?",
     "Paciente(s) encontrado(s) com o mesmo cartão SUS", D::MostraEncontrado},
}};

const TVerificacaoPaciente& Verificacao(TVerificacao v) {
  for (const TVerificacaoPaciente& k : kVerificacoesPaciente)
    if (k.Verificacao == v) return k;
  // A value without an entry gets the first one, so the reference returned is valid for any
  // argument.
  return kVerificacoesPaciente.front();
}

// Cuts at the first blank: "MARIA DA SILVA" gives "MARIA".
std::string PrimeiraPalavraNome(const std::string& texto) {
  const size_t branco = texto.find(' ');
  return branco == std::string::npos ? texto : texto.substr(0, branco);
}

std::string MascaraCPF(const std::string& digitos) {
  // Eleven digits and nothing else are masked: "12345678901" becomes "123.456.789-01". Text
  // already masked has 14 characters and comes back unchanged.
  if (digitos.size() != 11 || SomenteNumeros(digitos) != digitos) return digitos;
  return digitos.substr(0, 3) + "." + digitos.substr(3, 3) + "." + digitos.substr(6, 3) + "-" + digitos.substr(9, 2);
}

bool CPFValido(const std::string& texto) {
  const std::string t = Trim(texto);
  // A box without a single digit counts as not filled in; from one digit on, the number has to
  // pass ValidaCPF.
  if (t.empty() || t == ".   .   -" || SomenteNumeros(t).empty()) return true;
  return ValidaCPF(SomenteNumeros(t));
}

bool CNSValido(const std::string& texto) {
  if (IsBlank(texto)) return true;
  // Only the first 15 characters after trimming are checked; anything typed beyond them has no
  // effect.
  return ValidaCNS(Trim(texto).substr(0, 15));
}

bool PISValido(const std::string& texto) {
  if (IsBlank(texto)) return true;
  return ValidaDigitoMod11(SomenteNumeros(texto));
}

std::optional<TPartesCertidao> DivideCertidao(const std::string& numero) {
  // The length is measured before the dots go, so they count towards the 30 and the cleaned number
  // may be shorter.
  if (Trim(numero).size() <= 30) return std::nullopt;
  std::string limpo;
  for (char c : numero)
    if (c != '.') limpo += c;
  limpo = Trim(limpo);
  if (const size_t traco = limpo.find('-'); traco != std::string::npos) limpo.erase(traco, 1);
  // Positions count from 1 and include both ends: parte(21, 23) is substr(20, 3). A start beyond
  // the end gives an empty text, where substr could throw.
  auto parte = [&](size_t de, size_t ate) { return de <= limpo.size() ? limpo.substr(de - 1, ate - de + 1) : ""; };
  return TPartesCertidao{parte(14, 20), parte(21, 23), parte(24, 30)};
}

bool TelefoneIncompleto(const std::string& texto) {
  const size_t n = SomenteNumeros(texto).size();
  // Only digits count: "(11) 3456" has six and is incomplete. A box with no digits is not
  // reported.
  return n >= 1 && n <= 7;
}

std::optional<TConsultaVerificacao> MontaVerificacao(TVerificacao v, const data::TClientDataSet& paciente, bool novo) {
  const TCadsocial& classe = TCadsocial::Classe();
  auto campo = [&](const char* nome) { return paciente.FieldByName(nome).AsString(); };
  const data::TField& nascimento = paciente.FieldByName("DATANASCIMENTO");
  const data::Variant matricula = paciente.FieldByName("NMATRICULA").Value();
  switch (v) {
    case V::Nome: {
      if (IsBlank(campo("NOME"))) return std::nullopt;
      // This search uses the phonetic key of the whole name; the two checks by birth date use only
      // its first word.
      return TConsultaVerificacao{classe.Get_SQL(kSGBD, 6),
                                  {{"NOME_FONETICO", data::Variant(GeraFonetica(campo("NOME"), false))}}};
    }
    case V::NomeNascimento:
    case V::NomeMaeNascimento: {
      if (nascimento.IsNull() || IsBlank(campo("NOME"))) return std::nullopt;
      // The condition is appended as text, so select 0 must name the patient table P and end
      // before any WHERE or ORDER BY. The "%" goes through GeraFonetica together with the word.
      // The patient's own number is not excluded, which works because the table limits both checks
      // to new records.
      TConsultaVerificacao c{classe.Get_SQL(kSGBD, 0) +
                                 " WHERE (P.NOME_FONETICO LIKE :NOME_FONETICO) AND (P.DATANASCIMENTO = :DATANASCIMENTO)",
                             {{"NOME_FONETICO", data::Variant(GeraFonetica(PrimeiraPalavraNome(campo("NOME")) + "%", true))},
                              {"DATANASCIMENTO", nascimento.Value()}}};
      if (v == V::NomeMaeNascimento) {
        // Without the mother's name the check gives up instead of running the wider search of
        // NomeNascimento.
        if (IsBlank(campo("MAE"))) return std::nullopt;
        c.Sql += " AND (P.MAE LIKE :MAE)";
        c.Params.push_back({"MAE", data::Variant(PrimeiraPalavraNome(campo("MAE")) + "%")});
      }
      return c;
    }
    case V::CPF:
    case V::CPFDocumentacao: {
      // A CPF is stored masked when typed and bare when imported: both forms are looked for.
      const std::string digitos = SomenteNumeros(campo("CPF"));
      // An invalid CPF is not searched for.
      if (digitos.empty() || !CPFValido(campo("CPF"))) return std::nullopt;
      TConsultaVerificacao c{classe.Get_SQL(kSGBD, 0) + " WHERE (P.CPF = :CPF OR P.CPF = :CPF_DIGITOS)",
                             {{"CPF", data::Variant(MascaraCPF(digitos))}, {"CPF_DIGITOS", data::Variant(digitos)}}};
      // A saved record would find itself, so its own number is excluded. The parentheses around
      // the OR above make this condition hold for both forms of the CPF.
      if (!novo) {
        c.Sql += " AND P.NMATRICULA <> :NMATRICULA";
        c.Params.push_back({"NMATRICULA", matricula});
      }
      return c;
    }
    case V::Cartao: {
      const std::string digitos = SomenteNumeros(campo("NCARTAO"));
      if (digitos.empty()) return std::nullopt;
      // A new record is searched by card alone; a saved one uses another select, which also takes
      // its own number.
      if (novo) return TConsultaVerificacao{classe.Get_SQL(kSGBD, 11), {{"NCARTAO", data::Variant(digitos)}}};
      return TConsultaVerificacao{classe.Get_SQL(kSGBD, 22),
                                  {{"NMATRICULA", matricula}, {"NCARTAO", data::Variant(digitos)}}};
    }
  }
  // Each enumerator returns inside the switch; this serves a value outside the enumeration.
  return std::nullopt;
}

data::TDataPacket LeVerificacao(Tdm& dm, TVerificacao v, const data::TClientDataSet& paciente, bool novo) {
  data::TDataPacket encontrados;
  try {
    const std::optional<TConsultaVerificacao> consulta = MontaVerificacao(v, paciente, novo);
    // Nothing has been opened yet, so leaving without FechaLeitor is right here.
    if (!consulta) return encontrados;
    dm.AbreLeitor(dm.cdsGet_Data, consulta->Sql, consulta->Params);
    encontrados = dm.cdsGet_Data.Data();
  } catch (const std::exception&) {
    // Building the query is inside the try too, so an exception there also ends as "none found"
    // and does not interrupt the typing.
    encontrados = {};
  }
  // Runs after success and failure alike. The reader is shared, so a caller must not be reading
  // from it across this call.
  Tdm::FechaLeitor(dm.cdsGet_Data);
  return encontrados;
}

void MostraEncontrados(const data::TDataPacket& encontrados, data::TClientDataSet* destino, const std::string& legenda) {
  TfrmMostra_Pacientes_Encontrados& lista = frmMostra_Pacientes_Encontrados();
  lista.Mostra(encontrados, destino);
  lista.SetCaption(legenda);
  lista.ShowModal();
}

int64_t ExecutaVerificacao(Tdm& dm, TVerificacao v, data::TClientDataSet& paciente, bool novo) {
  const TVerificacaoPaciente& regra = Verificacao(v);
  if (regra.SoNovo && !novo) return 0;
  const data::TDataPacket encontrados = LeVerificacao(dm, v, paciente, novo);
  if (encontrados.RowCount() == 0) return 0;
  data::TClientDataSet achados;
  achados.SetData(encontrados);
  achados.First();
  // Taken from a separate copy of the rows, before the list can change `paciente`.
  const int64_t primeiro = achados.FieldByName("NMATRICULA").AsLargeInt();
  if (MostraPergunta(regra.Pergunta, 3, 3, false) == 6) MostraEncontrados(encontrados, &paciente, regra.Legenda);
  // The answer decided only whether the list was shown; the number returned is the same for Yes
  // and No.
  return regra.Depois == D::MostraEncontrado ? primeiro : 0;
}

}  // namespace orv

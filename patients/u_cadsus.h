// The national health card service query: the criteria checks, the choice of query parameters, the
// HL7 v3 patient query in its SOAP envelope, the call, and the reading of the answer into the result
// list. Shared by the lookup forms of the patient register.
#pragma once

#include <functional>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include <pugixml.hpp>

#include "platform/data/dataset.h"

namespace orv {

class Tdm;

// A query that could not be made or an answer that could not be read (no address set, not XML).
class EFalhaCADSUS : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// The filters as typed on the form.
struct CriteriosCADSUS {
  std::string Nome, Nascimento, CPF, CNS, NomeMae;
};

// The first check the filters fail: its message, message kind and the control that takes the focus.
struct FalhaCriterioCADSUS {
  std::string Mensagem;
  int Tipo = 2;
  std::string Foco;
  bool operator==(const FalhaCriterioCADSUS&) const = default;
};
std::optional<FalhaCriterioCADSUS> VerificaCriteriosCADSUS(const CriteriosCADSUS& c);
// The checks both lookup forms make, in this order.
inline const FalhaCriterioCADSUS kSemParametroCADSUS{"Informe ao menos um parâmetro para pesquisa!", 2, "edNome"};
inline const FalhaCriterioCADSUS kSoNomeCADSUS{
    "Ao informar o Nome do Paciente, é obrigatório informar mais o Nome da Mãe ou Nascimento do mesmo!", 2, "edNome"};
inline const FalhaCriterioCADSUS kSoMaeCADSUS{
    "Ao informar o Nome da Mãe do Paciente, é obrigatório informar mais o Nome ou Nascimento do mesmo!", 2,
    "edNomeMae"};

inline const std::string kRaizCNS = "2.16.840.1.113883.13.236";
inline const std::string kRaizCPF = "2.16.840.1.113883.13.237";

struct ParametroCADSUS {
  enum class Tipo { Identificador, Nascimento, Nome, Mae };
  Tipo tipo;
  std::string valor;
  std::string raiz;  // the identifier's root
  bool operator==(const ParametroCADSUS&) const = default;
};

// The query parameters, in order, and which filters the form clears.
struct ConsultaCADSUS {
  std::vector<ParametroCADSUS> parametros;
  bool limpa_nome = false, limpa_nascimento = false, limpa_cpf = false, limpa_cns = false;
};
// CPF first (a 10-digit one gets a leading "0"), then CNS, then the name, mother and birth-date
// combinations; the birth time is "YYYYMMDD", empty when the date does not convert.
ConsultaCADSUS EscolheParametrosCADSUS(const CriteriosCADSUS& c);

// The SOAP 1.2 envelope with the username token and the patient query, as one line.
std::string MensagemCADSUS(const std::string& Usuario, const std::string& Senha,
                           const std::vector<ParametroCADSUS>& parametros);

// The same query without a SOAP header (the certificate variant's token travels in the HTTP
// headers), each parameter block after a comment naming it.
std::string MontaEnvelope(const std::vector<ParametroCADSUS>& parametros);

// Posts the message to `endereco` + "/cadsus/PDQSupplier" and returns the answer's text; raises
// web::HttpError when the call fails and EFalhaCADSUS when no address is configured.
std::string EnviaCADSUS(const std::string& endereco, int tempo_limite_segundos, const std::string& ca_arquivo,
                        const std::string& mensagem);

// The result list's fields and widths, ordered by NASCIMENTO; created empty.
void CriaListaCADSUS(data::TClientDataSet& cdsLista);

struct MunicipioCADSUS {
  std::string codigo, nome, uf;
};
// The two look-ups of the answer's texts.
struct ConsultasCADSUS {
  // The first municipality whose code begins with `codigo`.
  std::function<std::optional<MunicipioCADSUS>(const std::string& codigo)> Municipio;
  // The neighbourhood code of the name in the municipality; empty when there is none.
  std::function<std::string(const std::string& descricao, const std::string& cd_municipio)> Bairro;
};
// The look-ups through the data module's shared reader.
ConsultasCADSUS ConsultasCADSUSBanco(Tdm& d);

enum class ResultadoCADSUS { Lido, CredenciaisInvalidas, Falha };

// Reads the answer of the service into the result list (emptied first). Raises EFalhaCADSUS when
// the text is not XML. A refusal of the credentials leaves the list empty; so does a SOAP Fault,
// unless `mantem_linhas_na_falha` keeps the rows read before it.
class TLeitorCADSUS {
 public:
  TLeitorCADSUS(data::TClientDataSet& cdsLista, ConsultasCADSUS consultas, bool mantem_linhas_na_falha = false);
  virtual ~TLeitorCADSUS() = default;
  ResultadoCADSUS Le(const std::string& resposta);

 protected:
  // The steps of the walk, each the user/password form's routine unless a variant names it otherwise.
  virtual void Percorre(const pugi::xml_node& no) { PercorreRespostaCADSUS(no); }
  virtual void Dados(const pugi::xml_node& no) { PercorreDadosCADSUS(no); }
  virtual void Atributos(const pugi::xml_node& no) { LeAtributoCADSUS(no); }
  virtual void Texto(const std::string& nome, const std::string& texto) { LeTextoCADSUS(nome, texto); }
  void PercorreRespostaCADSUS(const pugi::xml_node& no);
  void PercorreDadosCADSUS(const pugi::xml_node& no);
  void LeTextoCADSUS(const std::string& nome, const std::string& texto);
  void LeAtributoCADSUS(const pugi::xml_node& no);

 private:
  void EditaLinha();
  void NovaLinha();

  data::TClientDataSet& cdsLista;
  ConsultasCADSUS consultas_;
  std::string TagPai;
  bool falha_ = false;
  bool mantem_linhas_na_falha_ = false;
};

// The telephone without any "+" and any "55-".
std::string LimpaTelefoneCADSUS(std::string texto);

}  // namespace orv

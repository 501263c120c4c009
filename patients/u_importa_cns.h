// From the national health card lookup into a patient record: which lookup form the institution
// uses, the lookup action the patient forms share, and the copy of the chosen answer row into the
// record's CADSOCIAL columns.
#pragma once

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "platform/data/dataset.h"

namespace orv {

class Tdm;
struct CertificadoInstituicao;

enum class FormularioCNS { Certificado, UsuarioSenha };
// The certificate form while a current certificate with its file is stored and
// FLG_CNS_BARRAMENTO is not "D"; otherwise the user/password form.
FormularioCNS EscolheFormularioCNS(const CertificadoInstituicao& c);
FormularioCNS EscolheFormularioCNS(Tdm& d);

// The preferred card: the first beginning with "7", else the first beginning with "2", else the first.
std::string CartaoPreferidoCNS(const std::vector<std::string>& cartoes);

// The record form's exit checks of its CPF and card boxes (validity, duplicates; a duplicate
// cancels the edit). Empty for the short register, which runs none.
struct VerificacoesImportacaoCNS {
  std::function<void()> SaidaCPF;
  std::function<void()> SaidaCartao;
};

struct ResultadoImportacaoCNS {
  bool endereco = false;     // the address was copied
  std::string RotuloBairro;  // the neighbourhood label's text (the answer's name when its code was not found)
};

// Copies the current row of `cdsLista` (the lookup forms' layout) into `cdsPaciente`, put into edit
// when it is not; the address only `ComEndereco`. Telephones go through the fields' text setters.
ResultadoImportacaoCNS ImportaDadosCNS(data::TClientDataSet& cdsPaciente, data::TClientDataSet& cdsLista,
                                       bool ComEndereco, const VerificacoesImportacaoCNS& verificacoes = {});

// The identity columns in which the chosen answer row and the record in edit disagree, both filled:
// "CPF" (its digits), "Cartão SUS" (the record's card among CNS1 to CNS5), "Nascimento".
std::vector<std::string> DiferencasIdentidadeCNS(data::TClientDataSet& cdsPaciente, data::TClientDataSet& cdsLista);

// What a patient form hands to the lookup.
struct PedidoBuscaCNS {
  std::string Nome, Nascimento, Cartao, CPF;
  // The short register: its four boxes go to either form, the address is always copied and no
  // check runs after.
  bool Flutuante = false;
};
// The card button of the patient forms: chooses the lookup form, shows it modally and imports the
// chosen row; a record in edit whose identity differs from the row's is replaced only when the user
// says so. Nothing when the lookup was cancelled, found nobody or the user kept the record.
std::optional<ResultadoImportacaoCNS> BuscaPacienteCNS(data::TClientDataSet& cdsPaciente, const PedidoBuscaCNS& pedido,
                                                       const VerificacoesImportacaoCNS& verificacoes = {});

}  // namespace orv

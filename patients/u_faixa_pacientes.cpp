/*
 * Lays out the two patient-number rows of a range printout, keeps each name in step with its
 * number, and turns the bounds or a typed list into integers. Monta has to run first, because the
 * handlers and Verifica dereference the controls it creates. Typing goes through Sai and the
 * search buttons through Busca; both write to the edits, from which Verifica later reads the
 * bounds. NumerosPacientes uses no control and can be called without the rows.
 */
#include "patients/u_faixa_pacientes.h"

#include <algorithm>

#include "patients/u_historico_paciente.h"
#include "platform/base/text.h"
#include "shell/u_funcoes.h"
#include "shell/u_mensagens.h"
#include "shell/u_pesquisa.h"

namespace orv {

void TFaixaPacientes::Monta(web::Container& pai) {
  struct Lado {
    const char* rotulo;
    const char* sufixo;
    // References to the struct's own pointers, so that assigning through them in the loop below
    // fills edPacienteDe, edPacienteAte and the rest.
    web::Edit*& numero;
    web::Edit*& nome;
    web::Button*& busca;
  };
  for (const Lado& l : {Lado{"Do paciente", "De", edPacienteDe, dePacienteDe, btnBusca_Paciente_De},
                        Lado{"Até o paciente", "Ate", edPacienteAte, dePacienteAte, btnBusca_Paciente_Ate}}) {
    auto* linha = pai.Add<web::Panel>(std::string("pnPaciente") + l.sufixo, web::Panel::Direction::kRow);
    linha->Add<web::Label>(std::string("lblPaciente") + l.sufixo, l.rotulo);
    l.numero = linha->Add<web::Edit>(std::string("edPaciente") + l.sufixo);
    l.busca = linha->Add<web::Button>(std::string("btnBusca_Paciente_") + l.sufixo, "");
    l.busca->SetHint("Pesquisar Paciente");
    l.nome = linha->Add<web::Edit>(std::string("dePaciente") + l.sufixo);
    l.nome->SetReadOnly(true);
  }
  // The handlers capture `this`, so the struct must stay at the same address for as long as the
  // controls can fire.
  edPacienteDe->OnExit = [this] { Sai(edPacienteDe, dePacienteDe); };
  edPacienteAte->OnExit = [this] {
    Sai(edPacienteAte, dePacienteAte);
    // Runs even when Sai has just rejected and emptied the number.
    if (AposSairAte) AposSairAte();
  };
  btnBusca_Paciente_De->OnClick = [this] { Busca(edPacienteDe, dePacienteDe, edPacienteAte); };
  // Proximo is read at the click, so it may be set after Monta.
  btnBusca_Paciente_Ate->OnClick = [this] { Busca(edPacienteAte, dePacienteAte, Proximo); };
}

void TFaixaPacientes::Sai(web::Edit* numero, web::Edit* nome) {
  // A text that is no number names no patient; the lookup is only asked for numbers.
  if (!IsBlank(numero->Text()) && !TryStrToInt(Trim(numero->Text()))) {
    numero->SetText("");
    nome->SetText("");
    MostraMensagem("Paciente não encontrado", 2);
    return;
  }
  numero->SetText(Trim(numero->Text()));
  BuscaDescricao("CADSOCIAL", "NMATRICULA", "NOME", *numero, nome, "Paciente não encontrado");
}

void TFaixaPacientes::Busca(web::Edit* numero, web::Edit* nome, web::Control* foco) {
  nome->SetText("");
  if (const auto p = EscolhePaciente(LiberaPesquisa)) {
    numero->SetText(std::to_string(p->Numero));
    nome->SetText(p->Nome);
  }
  // The focus moves after a cancelled search too; a null Proximo leaves it where it is.
  if (foco) foco->SetFocus();
}

bool TFaixaPacientes::Verifica(int& de, int& ate) {
  if (IsBlank(edPacienteDe->Text())) {
    MostraMensagem("Informe o código inicial!", 2);
    edPacienteDe->SetFocus();
    return false;
  }
  if (IsBlank(edPacienteAte->Text())) {
    MostraMensagem("Informe o código final!", 2);
    edPacienteAte->SetFocus();
    return false;
  }
  const auto a = TryStrToInt(Trim(edPacienteDe->Text())), b = TryStrToInt(Trim(edPacienteAte->Text()));
  if (!a || !b) {
    MostraMensagem("Informe somente números de matrícula!", 2);
    return false;
  }
  // Written only here, so a false return leaves the caller's variables untouched.
  de = *a, ate = *b;
  return true;
}

std::optional<std::vector<int>> NumerosPacientes(const std::string& lista, std::string& erro) {
  std::vector<int> numeros;
  size_t inicio = 0;
  // The `<=` allows one last pass at the end of the text, where substr still gives an empty item.
  // "5, 3,,5" has size 7: its last item starts at 6, `inicio` becomes 8 and the loop ends with 5,
  // 3, 5, which come out as 3, 5.
  while (inicio <= lista.size()) {
    size_t fim = lista.find(',', inicio);
    if (fim == std::string::npos) fim = lista.size();
    const std::string item = Trim(std::string_view(lista).substr(inicio, fim - inicio));
    inicio = fim + 1;
    if (item.empty()) continue;
    const auto n = TryStrToInt(item);
    if (!n) {
      erro = "Informe somente números de matrícula!";
      return std::nullopt;
    }
    numeros.push_back(*n);
  }
  if (numeros.empty()) {
    erro = "Informe ao menos 1 paciente!";
    return std::nullopt;
  }
  // std::unique drops only neighbouring repeats, so the sort must come first.
  std::sort(numeros.begin(), numeros.end());
  numeros.erase(std::unique(numeros.begin(), numeros.end()), numeros.end());
  return numeros;
}

}  // namespace orv

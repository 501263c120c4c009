// The boxes of the patient record as data: for each tab the caption, the column, the kind of box and, for
// combo boxes and check boxes, the items and the values they store.
#pragma once

#include <span>
#include <string>
#include <vector>

namespace orv {

struct TItemCombo {
  const char* Texto;
  const char* Valor;
};

enum class TTipoCaixa {
  Texto,       // upper-case typing
  ComoDigitado,
  Data,
  Combo,       // items stored by their values
  Lista,       // a lookup list of dmLista, stored by its code
  Descricao,   // filled by a code lookup, read-only
  Memo,
};

struct TCaixaPaciente {
  const char* Aba;  // tab name
  const char* Nome;  // control name
  const char* Rotulo;
  const char* Coluna;
  TTipoCaixa Tipo = TTipoCaixa::Texto;
  std::span<const TItemCombo> Itens = {};
  const char* ListaNome = "";  // for Lista: dmLista list, its text and code columns
  const char* ListaTexto = "";
  const char* ListaCodigo = "";
};

// A check box: the value stored checked and unchecked.
struct TMarcaPaciente {
  const char* Grupo;
  const char* Coluna;
  const char* Rotulo;
  const char* Marcado;
  const char* Desmarcado;
};

extern const std::vector<TItemCombo> kItensSituacao;
extern const std::vector<TItemCombo> kItensNacionalidade;
extern const std::vector<TItemCombo> kItensTipoCertidao;
extern const std::vector<TCaixaPaciente> kCaixasPaciente;
extern const std::vector<TMarcaPaciente> kMarcasPaciente;

// The item text of a stored value ("" when none matches).
std::string TextoItem(std::span<const TItemCombo> itens, const std::string& valor);

}  // namespace orv

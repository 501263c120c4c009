// The lookup dialog frame: a modal search over a reference table with a field combo, an option combo
// and a content edit, a read-only list, "Ok" only with rows, the position "%d/%d", Enter and double click
// to confirm, Escape to cancel, and the user's choices of both combos kept per screen.
#pragma once

#include <string>
#include <vector>

#include "platform/data/dataset.h"
#include "platform/web/controls.h"
#include "platform/web/form.h"
#include "platform/web/grid.h"

namespace orv {

struct TfrmPesquisaDados {
  data::TClientDataSet cdsPesquisa{"cdsPesquisa"};
};

class TfrmPesquisa : public TfrmPesquisaDados, public web::Form {
 public:
  struct Definicao {
    std::string nome;      // "frmPesq_CID"
    std::string caption;
    std::string tela{};    // the preference screen, "PESQ_CID"; empty: the dialog keeps no preferences
    std::vector<std::string> campos{};
    std::vector<std::string> opcoes{"Começando", "Contendo"};
    std::vector<std::pair<std::string, std::string>> colunas;
    std::string nome_campo = "cmbCampo";  // some dialogs name their combos cbFiltro and cbOpcao
    std::string nome_opcao = "cmbOpcao";
    bool busca = true;  // false: a plain list to pick from, without the search row
  };

  explicit TfrmPesquisa(Definicao def);

  void UniFormShow();
  void UniFormClose();
  void btnPesquisaClick();

  web::ComboBox* cmbCampo;
  web::Edit* edConteudo;
  web::Button* btnPesquisa;
  web::ComboBox* cmbOpcao;
  web::Panel* pnAdicional;  // a dialog's extra filters
  web::DBGrid* dbgLista;
  web::Button* btnok;
  web::Button* btncancel;
  web::Label* pnRecNo;

 protected:
  // The combos whose item indices are the screen's preferences, by option, in the order they are restored.
  virtual std::vector<std::pair<std::string, web::ComboBox*>> Preferencias() {
    return {{"OPCAO", cmbOpcao}, {"CAMPO", cmbCampo}};
  }
  // Before the preferences are restored: what the dialog fills in first (its own combos' items).
  virtual void AntesPreferencias() {}
  // After the preferences are restored: the dialog's own show steps (filters, a first search, focus).
  virtual void AoMostrar() { edConteudo->SetFocus(); }
  // Builds and runs the search (usually through AbreLista).
  virtual void Pesquisa() = 0;
  // Runs `sql` with `params` through the shared reader into the list; "Ok" follows the row count.
  void AbreLista(const std::string& sql, std::vector<data::TParam> params, const std::string& indice);
  // The LIKE pattern of the typed text for the chosen option: "text%" or "%text%".
  std::string Padrao(const std::string& texto) const;
  // "(column LIKE :CONTEUDO)": the parameter is cast so that a pattern longer than the column still binds.
  static std::string Semelhante(const std::string& coluna);
  // The conditions joined by " WHERE " before the first and " AND " before the others; empty for none.
  static std::string Onde(const std::vector<std::string>& condicoes);

 private:
  void MostraPosicao();
  Definicao def_;
};

// The index a stored preference names: its number when it is one within [0, itens), else 0.
int IndicePreferencia(const std::string& valor, int itens);

}  // namespace orv

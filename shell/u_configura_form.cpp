/*
 * Sets up a form's controls for view or edit state, applies the user's button rights and queues
 * display changes for the browser. DesabilitaCampos and HabilitaCampos walk the form through
 * Percorre, and Estado decides for each control by its kind and Tag. ConfiguraFormulario does the
 * preparation: rights, start page, grid columns and paging, button looks. The last functions build
 * JSON operations and queue them on the current session, doing nothing when there is none.
 */
#include "shell/u_configura_form.h"

#include <algorithm>
#include <cctype>

#include "platform/web/controls.h"
#include "platform/web/db_controls.h"
#include "platform/web/form.h"
#include "platform/web/grid.h"
#include "platform/web/json_out.h"
#include "platform/web/menus.h"
#include "platform/web/session.h"
#include "platform/web/vantarel_controls.h"
#include "platform/base/text.h"
#include "shell/u_mensagens.h"
#include "shell/u_permissoes.h"
#include "shell/u_sessao.h"

namespace orv {

using namespace orv::web;

namespace {

std::string Lower(const std::string& s) {
  std::string out = s;
  for (auto& c : out) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return out;
}

void Habilita(Control& c, bool on) { c.SetEnabled(on); }

// Controls that are no InputControl are passed over silently, so Estado may call it for any kind.
void SomenteLeitura(Control& c, bool ro) {
  if (auto* i = dynamic_cast<InputControl*>(&c)) i->SetReadOnly(ro);
}

// A button takes the highlighted look for tags 55 and 88 and for the small icon buttons.
bool Destacado(const Control& c) {
  int t = c.Tag();
  if (t == 55 || t == 88) return true;
  int h = c.Height(), w = c.Width();
  return (h == 24 && w == 26) || (h == 24 && w == 24) || (h == 26 && w == 26);
}

// The first matching kind wins, so a control that fits two tests takes the earlier branch; keep
// bound and special kinds ahead of the plain ones. Within a branch later lines override earlier
// ones, which is how single tags get their exceptions.
void Estado(Control& c, bool edicao) {
  const int t = c.Tag();
  if (dynamic_cast<DBGrid*>(&c)) {
    // Tag 9 grids work only in edit state and tag 88 in both; the others work only in view state.
    Habilita(c, edicao ? (t == 9 || t == 88) : t != 9);
  } else if (dynamic_cast<MenuButton*>(&c)) {
    Habilita(c, edicao ? t == 55 : t != 55);
  } else if (auto* b = dynamic_cast<Button*>(&c)) {
    // Tag 1 keeps whatever state the form gave the button. Tag 66 is disabled in both states, 88
    // enabled in both, 55 enabled in edit state only. Any other tag goes by the name: buttons
    // accepted by BotaoDeEdicao work while editing, the rest while viewing.
    if (t == 1) return;
    bool edicao_acao = BotaoDeEdicao(b->Name());
    if (t == 66) {
      Habilita(c, false);
    } else if (t == 55) {
      Habilita(c, edicao);
    } else if (t == 88) {
      Habilita(c, true);
    } else {
      Habilita(c, edicao_acao ? edicao : !edicao);
    }
  } else if (dynamic_cast<Image*>(&c)) {
    Habilita(c, edicao);
  } else if (dynamic_cast<CheckBox*>(&c)) {
    if (t != 1) Habilita(c, edicao);
  } else if (dynamic_cast<DBRadioGroup*>(&c)) {
    // Edit state enables tag 1 as well; view state leaves it as it was.
    if (edicao) {
      Habilita(c, true);
    } else if (t != 1) {
      Habilita(c, false);
    }
  } else if (dynamic_cast<DBComboBox*>(&c) || dynamic_cast<TUniVantarelDBComboBox*>(&c)) {
    if (!edicao) {
      if (t != 1) Habilita(c, false);
    } else {
      if (t != 1) Habilita(c, true);
      // Tags 1 and 2 can be seen but not changed while editing. They part in view state, where 2
      // is disabled and 1 is left alone.
      if (t == 1 || t == 2) {
        Habilita(c, true);
        SomenteLeitura(c, true);
      }
    }
  } else if (auto* combo = dynamic_cast<ComboBox*>(&c)) {
    (void)combo;
    if (!edicao) {
      if (t != 1) Habilita(c, false);
      if (t == 1) {
        Habilita(c, true);
        SomenteLeitura(c, true);
      }
      // Tag 3 stays usable in view state, undoing the disabling above.
      if (t == 3) {
        Habilita(c, true);
        SomenteLeitura(c, false);
      }
    } else {
      if (t != 1) Habilita(c, true);
      if (t == 1 || t == 2) {
        Habilita(c, true);
        SomenteLeitura(c, true);
      }
    }
  } else if (dynamic_cast<DBMemo*>(&c)) {
    if (!edicao) {
      if (t != 1) Habilita(c, false);
      if (t == 1) {
        Habilita(c, true);
        SomenteLeitura(c, true);
      }
    } else if (t != 1) {
      Habilita(c, true);
      c.SetColor(kCorBranca);
    } else {
      Habilita(c, true);
      SomenteLeitura(c, true);
    }
  } else if (auto* memo = dynamic_cast<Memo*>(&c)) {
    if (!edicao) {
      Habilita(c, false);
      // An unbound memo loses its text on each change of state, in either direction, unless its
      // tag is 1.
      if (t != 1) memo->SetText("");
      if (t == 1) {
        Habilita(c, true);
        SomenteLeitura(c, true);
      }
    } else {
      Habilita(c, true);
      if (t != 1) memo->SetText("");
      if (t == 1) SomenteLeitura(c, true);
    }
  } else if (dynamic_cast<DBEdit*>(&c)) {
    if (!edicao) {
      if (t != 1) Habilita(c, false);
      if (t == 1) {
        Habilita(c, true);
        SomenteLeitura(c, true);
        c.SetColor(kCorCinza);
      }
    } else {
      // Entering edit state sends an empty message for the field, whatever its tag.
      MarcaCampoInvalido(&c, "");
      if (t != 1) {
        Habilita(c, true);
        SomenteLeitura(c, false);
      }
      if (t == 1) {
        SomenteLeitura(c, true);
        c.SetColor(kCorCinza);
      }
      // Has to follow the block above, which makes the field writable for every tag but 1.
      if (t == 2) SomenteLeitura(c, true);
    }
  } else if (dynamic_cast<Edit*>(&c)) {
    if (!edicao) {
      if (t != 1) Habilita(c, false);
      if (t == 1) {
        Habilita(c, true);
        SomenteLeitura(c, true);
        c.SetColor(kCorCinza);
      }
      // Tags 3 and 99 accept typing in view state. They differ in edit state, where 3 stays
      // writable and 99 turns read-only and grey.
      if (t == 3 || t == 99) {
        Habilita(c, true);
        SomenteLeitura(c, false);
      }
    } else {
      if (t != 1) {
        Habilita(c, true);
        SomenteLeitura(c, false);
      }
      if (t == 1 || t == 99) {
        SomenteLeitura(c, true);
        c.SetColor(kCorCinza);
      }
      if (t == 2) SomenteLeitura(c, true);
    }
  } else if (auto* data = dynamic_cast<DateEdit*>(&c)) {
    // Tag 3 opens a date field in view state only when it is unbound; a bound one stays disabled.
    const bool ligada = dynamic_cast<DBDateEdit*>(data) != nullptr;
    if (!edicao) {
      if (t != 1) Habilita(c, false);
      if (t == 1) {
        Habilita(c, true);
        SomenteLeitura(c, true);
      }
      if (t == 3 && !ligada) {
        Habilita(c, true);
        SomenteLeitura(c, false);
      }
    } else if (t != 1) {
      Habilita(c, true);
      c.SetColor(kCorBranca);
    } else {
      Habilita(c, true);
      SomenteLeitura(c, true);
    }
  }
}

void Percorre(Container* Formulario, bool edicao) {
  if (!Formulario) return;
  Formulario->ForEach([&](Control& c) {
    if (&c == Formulario) return;
    // In edit state an exception from a control ends the walk and reaches the caller, leaving the
    // remaining controls unchanged; in view state the walk goes on with the next control.
    if (edicao) {
      Estado(c, true);
      return;
    }
    try {
      Estado(c, false);
    } catch (const std::exception&) {
      // A button that cannot be switched in view state stays as it was.
    }
  });
}

}  // namespace

// Compares without regard to case. The first four names must match whole, the others only at their
// start: "btnBuscaCid" is accepted, "btnSalvarTudo" is not.
bool BotaoDeEdicao(const std::string& nome) {
  const std::string n = Lower(nome);
  if (n == "btnsalvar" || n == "btncancelar" || n == "btnok1" || n == "btncancel1") return true;
  for (const char* prefixo : {"btnbusca", "btnselecionar", "btnlimpar", "btncarrega", "btnwebcam", "btnexcluirfoto"}) {
    if (n.rfind(prefixo, 0) == 0) return true;
  }
  return false;
}

void DesabilitaCampos(Container* Formulario) { Percorre(Formulario, false); }

void HabilitaCampos(Container* Formulario) { Percorre(Formulario, true); }

void ColunasOrdenaveis(DBGrid* Grid) {
  if (!Grid) return;
  for (auto& col : Grid->Columns()) col.Sortable = true;
  // The columns are changed in place, so the grid is told once, after the last one.
  Grid->ColumnsChanged();
}

int TamanhoPaginaGrid(int Altura, int TamanhoStore, bool Reduzir) {
  // (H - 60) / (25 * S) * S is (H - 60) / 25 exactly; rounded with halves to even.
  const int num = Altura - 60;
  // A height of 400 leaves 340: q is 13, r is 15, and 30 > 25 rounds up to 14. A store size of 16
  // or more makes it 15, and Reduzir then brings it to 12.
  int q = num / 25, r = num % 25;
  // Division truncates towards zero, so a height below 60 may leave a negative remainder. Height
  // 50 gives q 0 and r -10, turned into -1 and 15, which rounds to 0.
  if (r < 0) {
    r += 25;
    --q;
  }
  if (2 * r > 25 || (2 * r == 25 && q % 2 != 0)) ++q;
  int size = q;
  if (TamanhoStore >= 16) size += 1;
  if (Reduzir) size -= 3;
  return size;
}

void AjustaPaginacaoGrid(DBGrid* Grid, bool Reduzir) {
  if (!Grid || Grid->StorePageSize() <= 0) return;
  // A grid stretched by its container has the height the browser reports; before any report it keeps
  // its page size.
  const int altura = Grid->ClientHeight() > 0 ? Grid->ClientHeight() : Grid->Height();
  // Low heights can give a size of 0 or less, hence the minimum of one row.
  if (altura > 0) Grid->SetPageSize(std::max(1, TamanhoPaginaGrid(altura, Grid->StorePageSize(), Reduzir)));
  Grid->SetPaged(true);
}

// Shows or hides the three buttons by the user's rights. Options found by ProcuraOpcaoSemMenu have
// each right asked separately; for the others DireitosTela fills all three at once, and when it
// returns false the buttons keep their visibility. A button the form lacks is skipped.
void PermissaoBotoes(Container* Formulario, const std::string& Opcao) {
  if (!Formulario) return;
  TSessaoOrvalune& s = SessaoAtual();
  int usuario = s.mm.CodigoUsuario;
  bool inc = true, alt = true, exc = true;
  if (!s.dm) return;
  if (ProcuraOpcaoSemMenu(Opcao)) {
    inc = s.dm->VerificaPermissaoBotao(Opcao, usuario, "INC");
    alt = s.dm->VerificaPermissaoBotao(Opcao, usuario, "ALT");
    exc = s.dm->VerificaPermissaoBotao(Opcao, usuario, "EXC");
  } else if (!s.dm->DireitosTela(usuario, Opcao, inc, alt, exc)) {
    return;
  }
  for (const auto& [nome, pode] : {std::pair{"btnIncluir", inc}, {"btnAlterar", alt}, {"btnExcluir", exc}})
    if (Control* c = Formulario->FindComponent(nome)) c->SetVisible(pode);
}

// Shows the refusal message itself, so a caller only has to stop on false.
bool PermissaoAtual(const std::string& Opcao, const std::string& Tipo) {
  TSessaoOrvalune& s = SessaoAtual();
  if (!s.dm || s.dm->VerificaPermissaoBotao(Opcao, s.mm.CodigoUsuario, Tipo)) return true;
  MostraMensagem("Você não tem permissão para acessar esta opção.", 2);
  return false;
}

void ConfiguraFormulario(Container* Formulario, const std::string& Opcao, bool Organizar) {
  (void)Organizar;
  if (!Formulario) return;
  if (!Trim(Opcao).empty()) PermissaoBotoes(Formulario, Opcao);
  if (auto* pg = dynamic_cast<PageControl*>(Formulario->FindComponent("pg"))) {
    // Opens the second page; a page control with a single page is left as it is.
    auto pages = pg->Pages();
    if (pages.size() > 1) pg->SetActivePage(pages[1]);
  }
  Formulario->ForEach([&](Control& c) {
    if (auto* up = dynamic_cast<FileUpload*>(&c)) {
      up->SetMaxSizeMessage("Arquivo ultrapassa o tamanho máximo permitido!");
    } else if (auto* grid = dynamic_cast<DBGrid*>(&c)) {
      ColunasOrdenaveis(grid);
      if (grid->Paged()) {
        // Comes before the adjustment, which reads the store size both to decide whether to act
        // and to add a row from 16 up.
        if (grid->StorePageSize() == 100) grid->SetStorePageSize(grid->PageSize());
        AjustaPaginacaoGrid(grid, false);
      }
    } else if (auto* mb = dynamic_cast<MenuButton*>(&c)) {
      if (mb->Tag() == 55 || mb->Tag() == 88) mb->AddCls("btn-silver");
    } else if (auto* b = dynamic_cast<Button*>(&c)) {
      // The highlighted look goes first: a 24 by 24 button with tag 56 gets silver, not red.
      if (Destacado(*b)) {
        b->AddCls("btn-silver");
      } else if (b->Tag() == 56) {
        b->AddCls("btn-red");
      }
      if (b->ImageIndex() == 13 && b->Caption().empty()) b->SetWaitText("Aguarde pesquisando...");
    }
  });
}

void AplicaMascaraCliente(Edit* Edit, const std::string& Mascara) {
  if (!Edit) return;
  // A mask of blanks only is taken as no mask and clears the field's mask.
  const bool vazia = IsBlank(Mascara);
  Edit->SetMask(vazia ? std::string() : Mascara);
}

// Sends the text to the browser without setting it on the control object here. Only labels and
// bound edits have a target; other kinds are ignored.
void DefineTextoCliente(Control* Controle, const std::string& Texto) {
  Session* s = Session::CurrentOrNull();
  if (!s || !Controle) return;
  const char* alvo = nullptr;
  if (dynamic_cast<Label*>(Controle)) {
    alvo = "label";
  } else if (dynamic_cast<DBEdit*>(Controle)) {
    alvo = "input";
  }
  if (!alvo) return;
  JsonOut op;
  op.Obj().Field("op", "clienttext").Field("id", Controle->Id()).Field("target", alvo).Field("text", Texto).EndObj();
  s->QueueOp(op.Take());
}

void SelecionaTextoAoFocar(Control* Controle) {
  if (Controle) Controle->AddCls("orv-select-focus");
}

// Answers with either a theme class or a list of backgrounds. Known names match in any case, a
// blank text means the green gradient, and a text without a comma is taken as one plain colour.
// With commas it is a gradient: "left, #fff, #000" gives "#fff" followed by four gradient forms,
// each holding "left, #fff, #000".
EstiloBarra EstiloBarraProgresso(const std::string& Cor) {
  std::string upper = UpperAscii(Cor);
  if (IsBlank(upper)) upper = "GRADIENTVERDE";
  if (upper == "CORTEMA") return {"background-theme", {}};
  if (upper == "GRADIENTVERDE" || upper == "GRADIENTGREEN") return {"gradient-theme", {}};
  if (upper == "GRADIENTCINZA" || upper == "GRADIENTPRATA" || upper == "GRADIENTSILVER") {
    return {"gradient-theme-silver", {}};
  }
  if (Cor.find(',') == std::string::npos) return {"", {Cor}};
  // Blanks go first so that the items compare exactly; the separators are put back when the
  // colours are joined.
  std::string compacto;
  for (char c : Cor) {
    if (c != ' ') compacto.push_back(c);
  }
  std::vector<std::string> itens;
  size_t pos = 0;
  for (;;) {
    size_t virgula = compacto.find(',', pos);
    itens.push_back(compacto.substr(pos, virgula == std::string::npos ? std::string::npos : virgula - pos));
    if (virgula == std::string::npos) break;
    pos = virgula + 1;
  }
  std::string direcao = "top";
  std::string primeiro = Lower(itens.front());
  // Index of the first colour. Without a leading direction or angle the first item is already a
  // colour and the gradient starts from "top".
  size_t inicio = 0;
  if (primeiro == "top" || primeiro == "bottom" || primeiro == "right" || primeiro == "left") {
    direcao = primeiro;
    inicio = 1;
  } else if (primeiro.find("deg") != std::string::npos) {
    direcao = itens.front();
    inicio = 1;
  }
  std::string cores;
  for (size_t i = inicio; i < itens.size(); ++i) cores += (cores.empty() ? "" : ", ") + itens[i];
  const std::string corpo = direcao + ", " + cores + ")";
  EstiloBarra e;
  // The first colour goes ahead as a plain background, then the prefixed gradients, with the
  // standard form last.
  if (inicio < itens.size()) e.fundos.push_back(itens[inicio]);
  for (const char* prefixo : {"-webkit-linear-gradient(", "-o-linear-gradient(", "-moz-linear-gradient(", "linear-gradient("}) {
    e.fundos.push_back(prefixo + corpo);
  }
  return e;
}

// Sends both the class and the backgrounds; EstiloBarraProgresso leaves one of them empty.
void ConfiguraBarraProgresso(Control* Barra, const std::string& Cor) {
  Session* s = Session::CurrentOrNull();
  if (!s || !Barra) return;
  EstiloBarra e = EstiloBarraProgresso(Cor);
  JsonOut op;
  op.Obj().Field("op", "progressbar").Field("id", Barra->Id()).Field("cls", e.classe).Field("bg", e.fundos).EndObj();
  s->QueueOp(op.Take());
}

void MarcaCampoInvalido(Control* Controle, const std::string& Mensagem) {
  Session* s = Session::CurrentOrNull();
  if (!s || !Controle) return;
  // The icon class follows the kind of control; any kind not tested below gets the general one.
  const char* icone = "tooltip-icon";
  if (dynamic_cast<ComboBox*>(Controle) || dynamic_cast<TUniVantarelDBComboBox*>(Controle)) {
    icone = "tooltip-icon-combo";
  } else if (dynamic_cast<DateEdit*>(Controle)) {
    icone = "tooltip-icon-date";
  }
  // The message travels as a JSON string and is shown as text: no quote in it can end anything.
  JsonOut op;
  op.Obj().Field("op", "invalid").Field("id", Controle->Id()).Field("msg", Mensagem).Field("icon", icone).EndObj();
  s->QueueOp(op.Take());
}

}  // namespace orv

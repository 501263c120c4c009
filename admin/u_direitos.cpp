/*
 * Turns the main menu into a flat list of actions with four marks each, and translates between
 * those marks and an owner's rights rows. MontaListaDireitos builds the list, MarcaDireitos marks
 * it from the stored rows, clicks change the marks, and EscreveDireitos turns them back into rows.
 * ACTION in the list and OPCAO in the rights are the link, compared without regard to case. The
 * list is one dataset per session, so AbreListaDireitos must run before an owner is marked, and
 * marking another owner replaces the earlier marks.
 */
#include "admin/u_direitos.h"

#include "billing/u_dm_listas.h"
#include "model/u_classe_permissao.h"
#include "platform/base/charset.h"
#include "platform/base/text.h"
#include "platform/web/controls.h"
#include "platform/web/grid.h"
#include "platform/web/menus.h"
#include "shell/u_mensagens.h"
#include "shell/u_permissoes.h"
#include "shell/u_sessao.h"

namespace orv {

const std::vector<ModuloCadastro>& ModulosCadastro() {
  // Built once and kept for the life of the program, so the pointers ProcuraModulo returns stay
  // valid.
  static const std::vector<ModuloCadastro> modulos = {
      {"OVLU", "acModulo_Ovl", "F_Usuario", "Ovlu_Atualizacao"},
  };
  return modulos;
}

const ModuloCadastro* ProcuraModulo(const std::string& modulo) {
  // The match is exact in case, unlike the module comparison in MontaListaDireitos: "ovlu" finds
  // nothing here.
  for (const ModuloCadastro& m : ModulosCadastro())
    if (modulo == m.modulo) return &m;
  return nullptr;
}

bool PreparaCadastro(const web::MenuItem* menu, const std::string& modulo, const web::MenuItem*& vMenuPrincipal,
                     std::string& vModulo) {
  // Checked before anything is assigned, so a refused module leaves both outputs as they were.
  if (!ProcuraModulo(modulo)) {
    MostraMensagem("Módulo " + modulo + " sem cadastro de usuários.", 0);
    return false;
  }
  vMenuPrincipal = menu;
  vModulo = modulo;
  return true;
}

namespace {

constexpr int kLarguraTexto = 80;
constexpr int kCorLinhaPar = 0xE8E4E0;  // RGB(224, 228, 232)
const char* const kImgDesmarcado = "imgs/vantarel/desmarcado.svg";
const char* const kImgMarcado = "imgs/vantarel/marcado.svg";

// The order must follow the MarcaDireito enumerators: the enum value is used as an index here, and
// the cell click turns an index back into the enum.
const char* const kMarcas[] = {"PERMISSAO", "INCLUIR", "ALTERAR", "EXCLUIR"};

std::string Legenda(const web::MenuItem& item) {
  std::string texto = item.Caption();
  std::erase(texto, '&');
  // Trimmed before the cut, so outer blanks do not use up the 80 characters. Acrescenta cuts the
  // joined path again.
  return Utf8Left(Trim(texto), kLarguraTexto);
}

// `codigo` is raised before use and shared by reference, so the first row gets 1 and menu rows and
// options outside the menu share one sequence. A new row starts with no rights.
void Acrescenta(data::TClientDataSet& lista, int& codigo, const std::string& menu, const std::string& acao,
                const std::string& nome, bool manutencao) {
  lista.Append();
  lista.FieldByName("CODIGO").SetAsInteger(++codigo);
  for (const char* m : kMarcas) lista.FieldByName(m).SetAsString("N");
  lista.FieldByName("MENU").SetAsString(menu);
  lista.FieldByName("ACAO").SetAsString(Utf8Left(acao, kLarguraTexto));
  lista.FieldByName("ACTION").SetAsString(Utf8Left(nome, kLarguraTexto));
  lista.FieldByName("MANUTENCAO").SetAsString(manutencao ? "S" : "N");
  lista.Post();
}

void Acrescenta(data::TClientDataSet& lista, int& codigo, const std::string& menu, const std::string& acao,
                const web::TAction& action) {
  // Tag 0 marks an action that keeps records; with another tag the grid leaves the include, alter
  // and delete cells blank.
  Acrescenta(lista, codigo, menu, acao, action.Name(), action.Tag() == 0);
}

void Marca(data::TClientDataSet& lista, const std::string& acesso, const std::string& inc, const std::string& alt,
           const std::string& exc) {
  lista.Edit();
  lista.FieldByName("PERMISSAO").SetAsString(acesso);
  lista.FieldByName("INCLUIR").SetAsString(inc);
  lista.FieldByName("ALTERAR").SetAsString(alt);
  lista.FieldByName("EXCLUIR").SetAsString(exc);
  lista.Post();
}

bool Marcado(const data::TClientDataSet& lista, const char* campo) {
  return lista.FieldByName(campo).AsString() == "S";
}

}  // namespace

void MontaListaDireitos(data::TClientDataSet& lista, const web::MenuItem& menu, const std::string& modulo) {
  lista.DisableControls();
  lista.EmptyDataSet();
  int codigo = 0;
  for (const auto& topo : menu.Items()) {
    const std::string t = Legenda(*topo);
    for (const auto& s : topo->Items()) {
      // An entry with children is only a heading, so an action of its own is not listed. For
      // example, "Cadastros" > "Clientes" > "Novo" gives one row, "Cadastros - Clientes - Novo".
      // Entries below the third level are not visited, nor is an action on a top entry.
      if (!s->Items().empty()) {
        for (const auto& a : s->Items())
          if (a->Action()) Acrescenta(lista, codigo, t, t + " - " + Legenda(*s) + " - " + Legenda(*a), *a->Action());
      } else if (s->Action()) {
        Acrescenta(lista, codigo, t, t + " - " + Legenda(*s), *s->Action());
      }
    }
  }
  // Without a module no extra options are added.
  for (const OpcaoSemMenu& o : OpcoesSemMenu())
    if (!modulo.empty() && UpperAscii(modulo) == UpperAscii(o.modulo))
      Acrescenta(lista, codigo, o.menu, o.acao, o.nome, o.manutencao);
  // Codes were handed out in the order of the walk, so this index keeps the menu's order.
  lista.SetIndexFieldNames("CODIGO");
  lista.First();
  lista.EnableControls();
}

void MarcaDireitos(data::TClientDataSet& lista, data::TClientDataSet& direitos) {
  lista.DisableControls();
  // The walks below post changes to the rows they pass. Ordering by CODIGO, which they do not
  // change, keeps a post from moving a row and making the loop skip or repeat one.
  lista.SetIndexFieldNames("CODIGO");
  for (lista.First(); !lista.Eof(); lista.Next()) Marca(lista, "N", "N", "N", "N");
  for (direitos.First(); !direitos.Eof(); direitos.Next()) {
    const std::string opcao = UpperAscii(Trim(direitos.FieldByName("OPCAO").AsString()));
    for (lista.First(); !lista.Eof(); lista.Next()) {
      // The search goes on after a match, so an action reached from two menu entries is marked on
      // both rows.
      if (UpperAscii(lista.FieldByName("ACTION").AsString()) != opcao) continue;
      // The existence of a rights row is what grants access; the other three marks come from its
      // columns.
      Marca(lista, "S", direitos.FieldByName("INC").AsString(), direitos.FieldByName("ALT").AsString(),
            direitos.FieldByName("EXC").AsString());
    }
  }
  lista.First();
  lista.EnableControls();
}

void AlternaDireito(data::TClientDataSet& lista, MarcaDireito marca) {
  if (!lista.Active() || lista.IsEmpty()) return;
  if (marca == MarcaDireito::Acesso) {
    // All four follow access, so withdrawing it leaves no stray mark, and granting it starts with
    // full rights.
    const std::string v = Marcado(lista, "PERMISSAO") ? "N" : "S";
    Marca(lista, v, v, v, v);
    return;
  }
  // Alterar has the value 2, which gives "ALTERAR".
  const char* campo = kMarcas[static_cast<int>(marca)];
  lista.Edit();
  // Without access the row is posted unchanged.
  if (Marcado(lista, "PERMISSAO")) lista.FieldByName(campo).SetAsString(Marcado(lista, campo) ? "N" : "S");
  lista.Post();
}

void MarcaTodos(data::TClientDataSet& lista, bool marca) {
  if (!lista.Active()) return;
  const std::string v = marca ? "S" : "N";
  lista.DisableControls();
  // Actions that keep no records get all four marks too, although the grid shows only their access
  // mark.
  for (lista.First(); !lista.Eof(); lista.Next()) Marca(lista, v, v, v, v);
  lista.First();
  lista.EnableControls();
}

void EscreveDireitos(data::TClientDataSet& lista, data::TClientDataSet& direitos, int dono, const std::string& modulo) {
  lista.DisableControls();
  for (lista.First(); !lista.Eof(); lista.Next()) {
    const std::string acao = lista.FieldByName("ACTION").AsString();
    // Locate also moves `direitos` to the row found, and the Edit or Delete below acts on that
    // row.
    const bool achou = direitos.Locate("OPCAO", data::Variant(acao), data::loCaseInsensitive);
    if (Marcado(lista, "PERMISSAO")) {
      if (achou) {
        direitos.Edit();
      } else {
        direitos.Append();
      }
      direitos.FieldByName("CODIGO").SetAsInteger(dono);
      direitos.FieldByName("OPCAO").SetAsString(acao);
      // This column is optional: FindField returns null when the query does not carry it, where
      // FieldByName would raise an error.
      if (data::TField* maiusculas = direitos.FindField("OPCAO_UPPER")) maiusculas->SetAsString(UpperAscii(acao));
      // A row read without a module takes this one when it is edited.
      direitos.FieldByName("MODULO").SetAsString(modulo);
      direitos.FieldByName("INC").SetAsString(lista.FieldByName("INCLUIR").AsString());
      direitos.FieldByName("ALT").SetAsString(lista.FieldByName("ALTERAR").AsString());
      direitos.FieldByName("EXC").SetAsString(lista.FieldByName("EXCLUIR").AsString());
      direitos.Post();
    } else if (achou) {
      direitos.Delete();
    }
  }
  lista.First();
  lista.EnableControls();
}

void ApagaDireitos(data::TClientDataSet& direitos) {
  // Each Delete leaves the cursor on a neighbouring row, so the loop needs no Next.
  direitos.First();
  while (!direitos.IsEmpty()) direitos.Delete();
}

void ConfiguraGradeDireitos(web::DBGrid& grade, data::TClientDataSet& lista) {
  // Cleared first so that configuring the same grid again does not double its columns.
  grade.Columns().clear();
  const std::pair<const char*, const char*> colunas[] = {
      {"PERMISSAO", " ..."}, {"ACAO", "Menu"}, {"INCLUIR", "Incluir"}, {"ALTERAR", "Alterar"}, {"EXCLUIR", "Excluir"}};
  for (const auto& [campo, titulo] : colunas) {
    web::GridColumn& c = grade.AddColumn(campo, titulo, std::string(campo) == "ACAO" ? 420 : 60);
    if (std::string(campo) == "ACAO") continue;
    c.Image = true;
    c.Alignment = data::TAlignment::Center;
    // The position is the picture's number: OnCellText turns "S" into "1", the marked picture, and
    // other values into "0".
    c.ImageUrls = {kImgDesmarcado, kImgMarcado};
  }
  // Marks change through the cell click handler, not by typing in the grid.
  grade.SetReadOnly(true);
  grade.SetPaged(false);
  // Every action in one list: the grid fills what its page leaves and scrolls inside.
  grade.SetAlign(web::Align::Client);
  grade.SetDataSet(&lista);
  // The access column always shows its picture; the other three only where the action keeps records.
  grade.OnCellText = [](data::TClientDataSet& d, const web::GridColumn& col, std::string& texto) {
    if (col.FieldName == "ACAO") return;
    if (col.FieldName != "PERMISSAO" && d.FieldByName("MANUTENCAO").AsString() != "S") {
      texto.clear();
      return;
    }
    texto = texto == "S" ? "1" : "0";
  };
  grade.OnRowColor = [](data::TClientDataSet& d, int& fundo, int& fonte) {
    fundo = d.RecNo() % 2 == 0 ? kCorLinhaPar : 0xFFFFFF;
    fonte = 0;
  };
}

void TAbaDireitos::Monta(web::Container& pai, const std::string& titulo) {
  pnAcoes = pai.Add<web::Panel>("pnAcoes", web::Panel::Direction::kRow);
  if (!titulo.empty()) pnAcoes->SetTitle(titulo);
  btnTodasAcoes = pnAcoes->Add<web::Button>("btnTodasAcoes", "Todas");
  btnNenhumaAcao = pnAcoes->Add<web::Button>("btnNenhumaAcao", "Nenhuma");
  for (web::Button* b : {btnTodasAcoes, btnNenhumaAcao}) b->SetTag(55);
  dbgPermissoes = pai.Add<web::DBGrid>("dbgPermissoes");
  dbgPermissoes->SetTag(9);
  ConfiguraGradeDireitos(*dbgPermissoes, dmLista().Lista("cdsLisAcao"));
  // The handlers capture this struct's address, so it must not be copied or moved and must outlive
  // the controls.
  dbgPermissoes->OnCellClick = [this](const web::GridColumn& coluna) { dbgPermissoesCellClick(coluna); };
  btnTodasAcoes->OnClick = [this] { btnTodasAcoesClick(); };
  btnNenhumaAcao->OnClick = [this] { btnNenhumaAcaoClick(); };
}

void TAbaDireitos::dbgPermissoesCellClick(const web::GridColumn& coluna) {
  // A click on the "ACAO" column matches no mark and changes nothing.
  for (int i = 0; i < 4; ++i)
    if (coluna.FieldName == kMarcas[i]) AlternaDireito(dmLista().Lista("cdsLisAcao"), static_cast<MarcaDireito>(i));
}

void TAbaDireitos::btnTodasAcoesClick() { MarcaTodos(dmLista().Lista("cdsLisAcao"), true); }
void TAbaDireitos::btnNenhumaAcaoClick() { MarcaTodos(dmLista().Lista("cdsLisAcao"), false); }

void AbreListaDireitos(const web::MenuItem& menu, const std::string& modulo) {
  data::TClientDataSet& lista = dmLista().Lista("cdsLisAcao");
  // The query runs only while the list is closed; its rows are emptied and rebuilt from the menu
  // each time.
  if (!lista.Active()) dm().AbreConsulta(lista, TPermissao::Classe().Get_SQL(kSGBD, 8));
  MontaListaDireitos(lista, menu, modulo);
}

void MarcaDireitosDono(int dono, const std::string& modulo) {
  // A local dataset is enough, since the rows are needed only while marking; the session's
  // cdsUsuPerm is left untouched.
  data::TClientDataSet direitos("cdsDireitosDono");
  dm().AbreConsulta(direitos, TPermissao::Classe().Get_SQL(kSGBD, 3),
                    {{"CODIGO", data::Variant(dono)}, {"MODULO", data::Variant(modulo)}});
  MarcaDireitos(dmLista().Lista("cdsLisAcao"), direitos);
}

void CarregaDireitosDono(int dono, const std::string& modulo) {
  dm().AbreConsulta(dm().cdsUsuPerm, TPermissao::Classe().Get_SQL(kSGBD, 4),
                    {{"CODIGO", data::Variant(dono)}, {"MODULO", data::Variant(modulo)}});
}

}  // namespace orv

// The host form of the user and profile register tests: a small main menu (the fixture the rights list
// is built from) and buttons that open the registers for the module code typed in edModulo.
#pragma once

#include "admin/f_perfis.h"
#include "admin/f_usuarios.h"
#include "platform/web/controls.h"
#include "platform/web/form.h"
#include "platform/web/menus.h"

namespace orv::test {

// The actions outlive the menu that shows them.
struct AcoesHospedeiro {
  web::TActionList acoes;
};

// The private base is listed first, so the action list is built before the form and destroyed
// after it.
class TfrmHospedeiroAdmin : private AcoesHospedeiro, public web::Form {
 public:
  TfrmHospedeiroAdmin() : web::Form("frmHospedeiroAdmin") {
    SetCaption("Teste");
    menu = Add<web::MainMenu>("pmnTopo");
    // Each action is stored in the base's list and returned by reference, so it can be handed
    // straight to a menu entry.
    auto acao = [this](const char* nome, const char* caption, int tag) -> web::TAction& {
      return acoes.Add(nome, caption, tag);
    };
    web::MenuItem& cadastros = menu->Add("&Cadastros ");
    cadastros.Add(acao("F_Convenios", " 01.01. Con&vênios e Planos ", 0));
    // Dashes and an entry with no action are mixed in, so the rights list has to cope with entries
    // that lead to no form.
    cadastros.Add("-");
    cadastros.Add("Sem ação");
    cadastros.Add(acao("F_Procedimentos", "01.03. Procedimentos", 0));
    // This entry has both an action and children. The children are added out of numeric order.
    web::MenuItem& auxiliares = cadastros.Add(acao("F_Grupo_Lancto", "01.05. Tabelas Auxiliares", 0));
    auxiliares.Add(acao("F_CID", "01.05.03. CID (Doenças)", 0));
    auxiliares.Add("-");
    auxiliares.Add(acao("F_CBO", "01.05.02. CBO", 0));
    web::MenuItem& ambulatorial = menu->Add("02. Ambulatorial-SUS");
    ambulatorial.Add(acao("F_Competencia", "02.01. Competências", 0));
    ambulatorial.Add(acao("F_Resumo_BPA", "02.02. Produção BPA", 0));
    ambulatorial.Add(acao("F_Orvalune_SIA", "02.03. Fechamento + Exportação BPAMAG", 1));
    web::MenuItem& relatorios = menu->Add("05. Relatórios");
    // The reverse case: a heading with no action whose only child has one, with a caption over
    // eighty characters.
    relatorios.Add("05.01. Ambulatorial-SUS")
        .Add(acao("F_Rel_Fatura_BPAMAG",
                  "05.01.01. Fatura de um título muito comprido que passa de oitenta caracteres no total", 1));
    web::MenuItem& utilitarios = menu->Add(" 07. Utilitários");
    utilitarios.Add(acao("F_Usuario", "07.01. Usuários", 0));
    utilitarios.Add(acao("Ovlu_Atualizacao", "07.02. Perfis de Usuários", 0));
    menu->Add(acao("acSobre", "Sobre", 0));
    menu->ItemsChanged();

    edModulo = Add<web::Edit>("edModulo");
    edModulo->SetText("OVLU");
    Add<web::Button>("btnUsuarios", "Usuários")->OnClick = [this] {
      TfrmUsuarios& f = frmUsuarios();
      // The module code is read at the click, so a test may change edModulo first. The register is
      // shown only when Prepara returns true.
      if (f.Prepara(&menu->Items(), edModulo->Text())) f.Show();
    };
    Add<web::Button>("btnPerfis", "Perfis")->OnClick = [this] {
      TfrmPerfis& f = frmPerfis();
      if (f.Prepara(&menu->Items(), edModulo->Text())) f.Show();
    };
  }
  web::MainMenu* menu;
  web::Edit* edModulo;
};

}  // namespace orv::test

// A patient record in memory with the CADSOCIAL columns the card import writes, its phones with the
// telephone text rule as the record form attaches it; and a stand-in patient form whose "Abre" runs
// the card lookup action on it and shows what was imported.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "patients/u_importa_cns.h"
#include "platform/data/dataset.h"
#include "platform/web/controls.h"
#include "platform/web/form.h"
#include "platform/web/session.h"
#include "shell/u_change_principal.h"
#include "shell/u_sessao.h"
#include "tests/platform/web/test_client.h"
#include "tests/shell/mensagens_sessao.h"
#include "tests/shell/sessao_teste.h"
#include "tests/support/fake_servico.h"

namespace orv::test {

inline void CriaPacienteCNS(data::TClientDataSet& cds) {
  using data::FieldType;
  cds.Close();
  cds.AddField("NMATRICULA", FieldType::Integer);
  cds.AddField("DATANASCIMENTO", FieldType::Date);
  const std::pair<const char*, int> textos[] = {
      {"NOME", 70},     {"SEXO", 1},      {"CPF", 14},      {"NCARTAO", 15},  {"EMAIL", 100},  {"CELULAR", 15},
      {"FONE", 15},     {"FONE2", 15},    {"ENDERECO", 60}, {"NUMERO", 10},   {"CD_BAIRRO", 5}, {"CEP", 10},
      {"CD_MUNICIPIO", 7}, {"MAE", 70},   {"PAI", 70},      {"USOMUN", 100}};
  for (const auto& [nome, tamanho] : textos) cds.AddField(nome, FieldType::String, tamanho);
  cds.CreateDataSet();
  for (const char* fone : {"CELULAR", "FONE", "FONE2"}) cds.FieldByName(fone).OnSetText = TChange_principal::CorrigeTELEFONE;
}

class TfrmTestePacienteCNS : public web::Form {
 public:
  // `existente`: the record holds a saved patient (the lookup then runs in update mode).
  TfrmTestePacienteCNS(bool existente, PedidoBuscaCNS pedido) : Form("frmTestePacienteCNS"), Pedido(pedido) {
    SetCaption("Paciente de teste");
    CriaPacienteCNS(cdsPaciente);
    Registro(existente, {{"NOME", pedido.Nome}});
    auto* abre = Add<web::Button>("btnAbre", "Abre");
    lblResultado = Add<web::Label>("lblResultado");
    abre->OnClick = [this] {
      lblResultado->SetCaption("");
      auto r = BuscaPacienteCNS(cdsPaciente, Pedido);
      lblResultado->SetCaption(r ? "OK " + cdsPaciente.FieldByName("NOME").AsString() + "|" +
                                       cdsPaciente.FieldByName("NCARTAO").AsString() + "|" +
                                       cdsPaciente.FieldByName("CELULAR").AsString()
                                 : "nada");
    };
  }
  // A saved patient (number 7) with `campos` as text, or a new one.
  void Registro(bool existente, const std::vector<std::pair<std::string, std::string>>& campos = {}) {
    if (cdsPaciente.State() != data::dsBrowse) cdsPaciente.Cancel();
    cdsPaciente.EmptyDataSet();
    cdsPaciente.Append();
    if (!existente) return;
    cdsPaciente.FieldByName("NMATRICULA").SetAsInteger(7);
    for (const auto& [campo, valor] : campos) cdsPaciente.FieldByName(campo).SetAsString(valor);
    cdsPaciente.Post();
  }
  data::TClientDataSet cdsPaciente{"cdsPaciente"};
  PedidoBuscaCNS Pedido;
  web::Label* lblResultado;
};

inline web::AppFactory SessaoTestePacienteCNS(Configuracao config, bool existente, PedidoBuscaCNS pedido) {
  return [=](web::Session& session, const web::QueryParams&) -> std::unique_ptr<web::Form> {
    PreparaSessaoAdministrador(session, config);
    return std::make_unique<TfrmTestePacienteCNS>(existente, pedido);
  };
}

// The stand-in of `c`'s session on a saved patient with `campos` (or a new one), handing over his name
// and birth date; then its "Abre".
inline void AbreComRegistroCNS(web::test::TestClient& c, bool existente,
                               const std::vector<std::pair<std::string, std::string>>& campos = {}) {
  c.Run([&] {
    auto& f = static_cast<TfrmTestePacienteCNS&>(*web::Session::Current().MainForm());
    f.Registro(existente, campos);
    f.Pedido = {};
    for (const auto& [campo, valor] : campos) {
      if (campo == "NOME") f.Pedido.Nome = valor;
      if (campo == "DATANASCIMENTO") f.Pedido.Nascimento = valor;
    }
  });
  c.Click("btnAbre");
  EXPECT_TRUE(c.WaitFor([&] { return c.Has("btnConsultar"); }));
  c.WaitIdle();
}

// Types the five filters (the ones not given emptied) and clicks "Pesquisar".
inline void PesquisaCNS(web::test::TestClient& c, const std::vector<std::pair<std::string, std::string>>& campos) {
  std::vector<std::pair<std::string, std::string>> sync;
  for (const char* nome : {"edNome", "edNascimento", "edCPF", "edCNS", "edNomeMae"}) {
    std::string valor;
    for (const auto& [n, v] : campos)
      if (n == nome) valor = v;
    sync.emplace_back(c.Id(nome), valor);
  }
  c.Send(c.Id("btnConsultar"), "click", "", sync);
  c.WaitIdle();
}

// Closes the lookup with `botao` and returns what the stand-in shows.
inline std::string FechaCNS(web::test::TestClient& c, const std::string& botao) {
  c.Click(botao);
  EXPECT_TRUE(c.WaitFor([&] { return !c.Text("lblResultado").empty(); }));
  return c.Text("lblResultado");
}

// One sign-in's lookups on the card service's four persons (JOSE DA SILVA with his CPF, CARLOS PEREIRA
// born 31/12/1990 without one), each opening started afresh: an update of one patient, then a new
// patient; a CPF search of the first, then an update of another; a search cancelled, then "Importar"
// at once. `pedidos` gives the requests the card service received so far, `data_c` how the form
// writes CARLOS's birth date in them.
inline void CadaAberturaComecaDoZeroCNS(web::test::TestClient& c,
                                       const std::function<std::vector<RequisicaoGravada>()>& pedidos,
                                       const std::string& data_c) {
  AbreComRegistroCNS(c, true, {{"NOME", "JOSE DA SILVA"}, {"DATANASCIMENTO", "10/05/1980"}});
  EXPECT_TRUE(c.WaitFor([&] { return c.Text("lblRegistro") == "1/3"; }));
  EXPECT_EQ(FechaCNS(c, "btnCancelar"), "nada");

  // A new patient: nothing of the update stays.
  size_t vistos = pedidos().size();
  AbreComRegistroCNS(c, false);
  EXPECT_EQ(c.Text("btnImportar"), "Importar");
  for (const char* nome : {"edNome", "edNascimento", "edCPF", "edCNS", "edNomeMae"}) {
    EXPECT_NE(c.Prop(nome, "disabled"), true) << nome;
    EXPECT_EQ(c.Text(nome), "") << nome;
  }
  EXPECT_EQ(c.Prop("dbgCNS", "hidden"), true) << "the list starts empty";
  EXPECT_EQ(pedidos().size(), vistos) << "no search before the user asks";
  PesquisaCNS(c, {{"edCPF", "123.456.789-01"}});
  EXPECT_EQ(c.Text("lblRegistro"), "1/3");
  ASSERT_EQ(pedidos().size(), vistos + 1);
  EXPECT_NE(pedidos().back().corpo.find("2.16.840.1.113883.13.237"), std::string::npos) << "the CPF search";
  EXPECT_EQ(FechaCNS(c, "btnCancelar"), "nada");

  // The update of another patient searches his name and birth date, not the earlier CPF.
  vistos = pedidos().size();
  AbreComRegistroCNS(c, true, {{"NOME", "CARLOS PEREIRA"}, {"DATANASCIMENTO", "31/12/1990"}});
  EXPECT_TRUE(c.WaitFor([&] { return c.Text("lblRegistro") == "1/3"; }));
  ASSERT_EQ(pedidos().size(), vistos + 1);
  const std::string corpo = pedidos().back().corpo;
  EXPECT_NE(corpo.find("CARLOS PEREIRA"), std::string::npos) << corpo;
  EXPECT_NE(corpo.find(data_c), std::string::npos) << corpo;
  EXPECT_EQ(corpo.find("2.16.840.1.113883.13.237"), std::string::npos) << "no CPF: " << corpo;
  EXPECT_EQ(corpo.find("12345678901"), std::string::npos) << corpo;
  c.Send(c.Id("dbgCNS"), "rowclick", "3");
  EXPECT_EQ(FechaCNS(c, "btnImportar").rfind("OK CARLOS PEREIRA|700000000000021|", 0), 0u);

  // A cancelled search leaves no row for the next opening to import.
  AbreComRegistroCNS(c, false);
  PesquisaCNS(c, {{"edNome", "JOSE DA SILVA"}, {"edNascimento", "10/05/1980"}});
  EXPECT_EQ(c.Text("lblRegistro"), "1/3");
  EXPECT_EQ(FechaCNS(c, "btnCancelar"), "nada");
  AbreComRegistroCNS(c, false);
  EXPECT_EQ(FechaCNS(c, "btnImportar"), "nada");
}

// The update of a saved patient whose CPF, card or birth date the chosen person (JOSE DA SILVA, the
// list's second row) does not share: the question names them; No keeps the record, Yes takes the person.
inline void IdentidadeDiferentePerguntaCNS(web::test::TestClient& c) {
  struct Caso {
    std::vector<std::pair<std::string, std::string>> registro;
    std::string campos;  // named by the question; empty: none asked
    const char* resposta;
  };
  const std::pair<std::string, std::string> nome = {"NOME", "JOSE DA SILVA"};
  const std::pair<std::string, std::string> nascido = {"DATANASCIMENTO", "10/05/1980"};
  const Caso casos[] = {
      {{nome, nascido, {"CPF", "987.654.321-00"}}, "CPF", "btnNão"},
      {{nome, nascido, {"NCARTAO", "700000000000099"}}, "Cartão SUS", "btnSim"},
      {{nome, {"DATANASCIMENTO", "11/05/1980"}}, "Nascimento", "btnNão"},
      {{nome, {"DATANASCIMENTO", "11/05/1980"}, {"CPF", "123.456.789-01"}}, "Nascimento", "btnSim"},
      {{nome, {"DATANASCIMENTO", "11/05/1980"}, {"CPF", "987.654.321-00"}, {"NCARTAO", "700000000000099"}},
       "CPF, Cartão SUS, Nascimento", "btnNão"},
      {{nome, nascido, {"CPF", "123.456.789-01"}, {"NCARTAO", "700000000000004"}}, "", nullptr},
  };
  for (const Caso& k : casos) {
    SCOPED_TRACE(k.campos);
    AbreComRegistroCNS(c, true, k.registro);
    EXPECT_TRUE(c.WaitFor([&] { return c.Text("lblRegistro") == "1/3"; }));
    c.Send(c.Id("dbgCNS"), "rowclick", "2");
    const size_t perguntas = Mensagens(c, "MessageDlg").size();
    c.Click("btnImportar");
    if (k.resposta) {
      EXPECT_TRUE(c.WaitFor([&] { return Mensagens(c, "MessageDlg").size() > perguntas; }));
      EXPECT_EQ(UltimaMensagem(c, "MessageDlg"),
                "Os dados do cidadão escolhido não conferem com os do paciente em edição (" + k.campos +
                    ").<br><br>Deseja substituir os dados do paciente mesmo assim?");
      EXPECT_TRUE(c.WaitFor([&] { return c.Has(k.resposta); }));
      c.Click(k.resposta);
    }
    EXPECT_TRUE(c.WaitFor([&] { return !c.Text("lblResultado").empty(); }));
    const bool importa = !k.resposta || std::string(k.resposta) == "btnSim";
    EXPECT_EQ(c.Text("lblResultado").rfind(importa ? "OK JOSE DA SILVA|" : "nada", 0), 0u) << c.Text("lblResultado");
    EXPECT_EQ(Mensagens(c, "MessageDlg").size(), perguntas + (k.resposta ? 1 : 0));
    std::string cpf, nascimento;
    c.Run([&] {
      data::TClientDataSet& p = static_cast<TfrmTestePacienteCNS&>(*web::Session::Current().MainForm()).cdsPaciente;
      cpf = p.FieldByName("CPF").AsString();
      nascimento = p.FieldByName("DATANASCIMENTO").AsString();
    });
    std::string esperado, nascimento_esperado;
    for (const auto& [campo, valor] : k.registro) {
      if (campo == "CPF") esperado = valor;
      if (campo == "DATANASCIMENTO") nascimento_esperado = valor;
    }
    EXPECT_EQ(cpf, importa ? "123.456.789-01" : esperado) << "No keeps the record";
    EXPECT_EQ(nascimento, importa ? "10/05/1980" : nascimento_esperado) << "No keeps the record";
  }
}

}  // namespace orv::test

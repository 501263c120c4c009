// The checks every table of lookup rules gets: each row's statement prepared against the schema, and each
// row run on a session over one seeded row per table (found, missing and emptied codes).
#pragma once

#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "platform/base/text.h"
#include "platform/web/controls.h"
#include "platform/data/errors.h"
#include "platform/web/data_field.h"
#include "platform/web/db_controls.h"
#include "platform/web/form.h"
#include "shell/u_change_principal.h"
#include "shell/u_funcoes.h"
#include "shell/u_sessao.h"
#include "tests/platform/web/test_client.h"
#include "tests/shell/mensagens_sessao.h"
#include "tests/shell/sessao_busca.h"
#include "tests/support/test_database.h"

namespace orv::test {

inline const char* const kNuloRegra = "<nulo>";

// A main and a log database for a suite of rule tests, and the session settings over them.
struct BancosRegras {
  TestDatabase main{schema::DatabaseKind::Main};
  TestDatabase log{schema::DatabaseKind::Log};
  std::map<std::string, std::string> chaves;  // the seeded key values (SemeiaTabelas)

  Configuracao Config() const {
    Configuracao config;
    config.banco = main.options().location;
    config.usuario = main.options().user;
    config.banco_log = log.options().location;
    return config;
  }
  void Executa(std::initializer_list<const char*> sqls) const {
    auto att = main.Open();
    auto tx = att->Start();
    for (const char* sql : sqls) att->Execute(*tx, sql);
    tx->Commit();
  }
};

// The statement the code lookup runs for the row.
inline std::string TextoBusca(const RegraBusca& r) {
  std::string sql = std::string("SELECT ") + r.retorno + " FROM " + r.tabela + " WHERE ";
  const std::vector<std::string> chaves = SeparaLista(r.chave);
  for (size_t i = 0; i < chaves.size(); ++i) sql += (i ? " AND " : "") + chaves[i] + " = :CHAVE" + std::to_string(i);
  return sql;
}

inline void PreparaBuscas(const TestDatabase& banco, const std::vector<RegraBusca>& regras) {
  auto att = banco.Open();
  auto tx = att->Start();
  for (const RegraBusca& r : regras) {
    try {
      att->Prepare(*tx, TextoBusca(r));
    } catch (const std::exception& e) {
      ADD_FAILURE() << r.membro << ": " << e.what();
    }
  }
}

// A field name, not the condition text a row may hold in its place.
inline bool NomeDeCampo(const std::string& nome) {
  if (nome.empty()) return false;
  for (char c : nome)
    if (!(std::isalnum(static_cast<unsigned char>(c)) || c == '_')) return false;
  return true;
}

// Seeds one row in every table the rows read, with every column the rows name and the columns that may not
// be null: texts hold their column's name cut to its length, numbers 7, dates 02/01/2026; a text key
// holds "00007" cut from the left to its length, "7" when a row reads it as a number. `valores`
// ("TABELA.COLUNA" -> SQL literal) overrides.
// Returns the value of every key column ("TABELA.COLUNA") as the dataset types it.
inline std::map<std::string, std::string> SemeiaTabelas(const TestDatabase& banco,
                                                        const std::vector<const std::vector<RegraBusca>*>& tabelas,
                                                        const std::map<std::string, std::string>& valores = {}) {
  std::map<std::string, std::set<std::string>> colunas, chaves, inteiras;
  for (const auto* regras : tabelas) {
    for (const RegraBusca& r : *regras) {
      for (const std::string& c : SeparaLista(r.retorno)) colunas[r.tabela].insert(c);
      const std::vector<std::string> lista = SeparaLista(r.chave);
      for (size_t i = 0; i < lista.size(); ++i) {
        colunas[r.tabela].insert(lista[i]);
        chaves[r.tabela].insert(lista[i]);
        if (i < std::strlen(r.tipo) && r.tipo[i] == 'I') inteiras[r.tabela].insert(lista[i]);
      }
    }
  }
  std::map<std::string, std::string> chave_de;
  auto att = banco.Open();
  auto tx = att->Start();
  for (const auto& [tabela, usadas] : colunas) {
    auto st = att->Prepare(*tx,
                           "SELECT TRIM(RF.RDB$FIELD_NAME), F.RDB$FIELD_TYPE, COALESCE(F.RDB$CHARACTER_LENGTH, 0), "
                           "COALESCE(RF.RDB$NULL_FLAG, 0) FROM RDB$RELATION_FIELDS RF JOIN RDB$FIELDS F ON "
                           "F.RDB$FIELD_NAME = RF.RDB$FIELD_SOURCE WHERE RF.RDB$RELATION_NAME = '" + tabela + "'");
    st->Open(*tx);
    std::string nomes, literais;
    while (st->Fetch()) {
      const std::string coluna = st->GetText(0);
      const int64_t tipo = st->GetInt(1), tamanho = st->GetInt(2);
      if (!usadas.count(coluna) && st->GetInt(3) == 0) continue;
      const bool texto = tipo == 14 || tipo == 37;
      std::string literal;
      std::string valor;
      if (auto v = valores.find(tabela + "." + coluna); v != valores.end()) {
        literal = v->second;
        valor = Trim(literal.front() == '\'' ? literal.substr(1, literal.size() - 2) : literal);
      } else if (texto && inteiras[tabela].count(coluna)) {
        valor = "7";
        literal = "'7'";
      } else if (texto && chaves[tabela].count(coluna)) {
        valor = std::string("00007").substr(5 - std::min<int64_t>(5, tamanho));
        literal = "'" + valor + "'";
      } else if (texto) {
        valor = coluna.substr(0, static_cast<size_t>(tamanho));
        literal = "'" + valor + "'";
      } else if (tipo == 12 || tipo == 35) {
        literal = "'2026-01-02'";
      } else {
        valor = "7";
        literal = "7";
      }
      nomes += (nomes.empty() ? "" : ", ") + coluna;
      literais += (literais.empty() ? "" : ", ") + literal;
      if (chaves[tabela].count(coluna)) chave_de[tabela + "." + coluna] = valor;
    }
    st->Close();
    att->Execute(*tx, "INSERT INTO " + tabela + " (" + nomes + ") VALUES (" + literais + ")");
  }
  tx->Commit();
  return chave_de;
}

// The main form of the rules' sessions: a record built for each row, its changed field shown in an edit.
struct TfrmTesteRegrasDados {
  std::unique_ptr<data::TClientDataSet> cds;
};
class TfrmTesteRegras : public TfrmTesteRegrasDados, public web::Form {
 public:
  TfrmTesteRegras() : Form("frmTesteRegras") {
    dbeCampo = Add<web::DBEdit>("dbeCampo");
    btnAcao = Add<web::Button>("btnAcao", "Ação");
    lblResultado = Add<web::Label>("lblResultado");
    btnAcao->OnClick = [this] {
      if (Acao) lblResultado->SetCaption(Acao());
    };
  }
  // A new record named `nome` with text fields `campos`, whose field `campo` runs `handler` on change and
  // shows in dbeCampo.
  data::TClientDataSet& Novo(const std::string& nome, const std::vector<std::string>& campos, const std::string& campo,
                             void (*handler)(data::TField&)) {
    auto novo = std::make_unique<data::TClientDataSet>(nome);
    for (const std::string& c : campos)
      if (!novo->FindField(c)) novo->AddField(c, data::FieldType::String, 200);
    novo->CreateDataSet();
    novo->Append();
    data::TField& f = novo->FieldByName(campo);
    if (handler) f.OnChange = handler;
    dbeCampo->SetField(web::DataField(*novo, campo));
    cds = std::move(novo);
    return *cds;
  }
  web::DBEdit* dbeCampo;
  // Run from btnAcao, so that its questions can be answered meanwhile; its answer shown in lblResultado.
  std::function<std::string()> Acao;
  web::Button* btnAcao;
  web::Label* lblResultado;
};

// A session whose main form is TfrmTesteRegras, with what the rules' tests do on it.
class SessaoRegras {
 public:
  explicit SessaoRegras(const Configuracao& config)
      : c(SessaoBusca(config, [] { return std::make_unique<TfrmTesteRegras>(); })) {
    EXPECT_TRUE(c.WaitFor([&] { return c.Has("dbeCampo"); }));
    c.Run([&] { form = static_cast<TfrmTesteRegras*>(web::Session::Current().MainForm()); });
  }
  web::test::TestClient c;
  TfrmTesteRegras* form = nullptr;

  // The record's fields after `acao`, by name (kNuloRegra for null); "abort" when it aborted.
  std::map<std::string, std::string> Roda(const std::function<void()>& acao) {
    std::map<std::string, std::string> out;
    c.Run([&] {
      try {
        acao();
      } catch (const data::EAbort&) {
        out["abort"] = "S";
      }
      data::TClientDataSet& ds = *form->cds;
      for (size_t i = 0; i < ds.FieldCount(); ++i)
        out[ds.Fields(i).FieldName] = ds.Fields(i).IsNull() ? kNuloRegra : ds.Fields(i).AsString();
    });
    Sincroniza();
    return out;
  }
  // Every frame of the work run so far is in.
  void Sincroniza() {
    c.Send(c.Id("lblResultado"), "nada");
    EXPECT_TRUE(c.WaitIdle());
  }
  std::string IdModal(const std::string& nome) {
    std::string id;
    c.Run([&] {
      const auto& modais = web::Session::Current().ModalForms();
      if (modais.empty()) return;
      if (web::Control* ctl = modais.back()->FindComponent(nome)) id = ctl->Id();
    });
    return id;
  }
  // Runs `acao` from the form's button and answers its question with `botao` ("" when none is expected);
  // the question's text, or "" when none was answered.
  std::string Responde(std::function<void()> acao, const std::string& botao) {
    std::string pergunta;
    c.Run([&] {
      form->lblResultado->SetCaption("");
      form->Acao = [acao] {
        try {
          acao();
        } catch (const data::EAbort&) {
        }
        return std::string("fim");
      };
    });
    c.Click("btnAcao");
    if (!botao.empty()) {
      EXPECT_TRUE(c.WaitFor([&] { return !IdModal(botao).empty(); }));
      c.Run([&] {
        auto* l = dynamic_cast<web::Label*>(web::Session::Current().ModalForms().back()->FindComponent("lblMensagem"));
        if (l) pergunta = l->Caption().substr(l->Caption().find("> ") + 2);  // after the icon
      });
      c.Send(IdModal(botao), "click");
    }
    EXPECT_TRUE(c.WaitFor([&] { return c.Text("lblResultado") == "fim"; }));
    EXPECT_TRUE(c.WaitIdle());
    return pergunta;
  }
  // The message boxes shown since there were `antes`.
  std::vector<std::string> NovasMensagens(size_t antes) {
    auto v = Mensagens(c);
    return {v.begin() + static_cast<std::ptrdiff_t>(antes), v.end()};
  }
};

// For every row: a found code fills the receiving fields the record has with the seeded row's columns; a
// missing one clears code and receivers with the row's message shown once and the focus back as the row
// says; an emptied code clears the receivers silently.
inline void VerificaBuscas(SessaoRegras& s, const std::vector<RegraBusca>& regras,
                           const std::map<std::string, std::string>& chave_de) {
  web::test::TestClient& c = s.c;
  TfrmTesteRegras* form = s.form;
  for (const RegraBusca& r : regras) {
    SCOPED_TRACE(r.membro);
    const std::vector<std::string> chaves = SeparaLista(r.chave);
    const std::vector<std::string> retorno = SeparaLista(r.retorno);
    std::vector<std::string> recebe;
    std::map<std::string, std::string> coluna_de;  // receiving field -> column it ends with
    const std::vector<std::string> nomes = SeparaLista(r.recebe);
    for (size_t i = 0; i < nomes.size() && i < retorno.size(); ++i) {
      if (!NomeDeCampo(nomes[i])) continue;
      recebe.push_back(nomes[i]);
      coluna_de[nomes[i]] = retorno[i];
    }
    std::vector<std::string> campos = chaves;
    campos.insert(campos.end(), recebe.begin(), recebe.end());
    const std::string campo = chaves.back();

    for (const char* caso : {"achado", "inexistente", "esvaziado"}) {
      SCOPED_TRACE(caso);
      const std::string k = caso;
      const size_t mensagens = Mensagens(c).size();
      const size_t focos = Focos(c).size();
      std::map<std::string, std::string> esperado, obtido;
      c.Run([&] {
        data::TClientDataSet& ds = form->Novo("cdsTeste", campos, campo, r.handler);
        for (size_t i = 0; i + 1 < chaves.size(); ++i)
          ds.FieldByName(chaves[i]).SetAsString(chave_de.at(std::string(r.tabela) + "." + chaves[i]));
        for (const std::string& f : recebe) ds.FieldByName(f).SetAsString("ANTIGO");
        const std::string achado = chave_de.at(std::string(r.tabela) + "." + campo);
        if (k == "inexistente") {
          ds.FieldByName(campo).SetAsString(achado.size() < 2 ? "9" : std::string(achado.size(), '9'));
        } else {
          ds.FieldByName(campo).SetAsString(achado);
        }
        if (k == "esvaziado") {
          ds.FieldByName(campo).Clear();
        }
        for (const std::string& f : campos) {
          const data::TField& fld = ds.FieldByName(f);
          obtido[f] = fld.IsNull() ? kNuloRegra : fld.AsString();
        }
        if (k == "achado") {
          Tdm& d = dm();
          for (const std::string& f : recebe) {
            d.AbreLeitor(d.cdsGet_Values, std::string("SELECT ") + coluna_de[f] + " FROM " + r.tabela);
            const data::TField& v = d.cdsGet_Values.Fields(0);
            esperado[f] = v.IsNull() ? kNuloRegra : v.AsString();
            Tdm::FechaLeitor(d.cdsGet_Values);
          }
        }
      });
      s.Sincroniza();
      const auto vistas = Mensagens(c);
      if (k == "achado") {
        EXPECT_EQ(vistas.size(), mensagens);
        EXPECT_NE(obtido[campo], kNuloRegra);
        for (const std::string& f : recebe) {
          EXPECT_EQ(obtido[f], esperado[f]) << f;
          EXPECT_NE(obtido[f], "ANTIGO") << f;
        }
      } else if (k == "inexistente") {
        ASSERT_EQ(vistas.size(), mensagens + 1);
        EXPECT_EQ(vistas.back(), r.mensagem);
        EXPECT_EQ(obtido[campo], kNuloRegra);
        for (const std::string& f : recebe) EXPECT_EQ(obtido[f], kNuloRegra) << f;
        const auto f = Focos(c);
        EXPECT_EQ(f.size() > focos && f.back() == c.Id("dbeCampo"), r.foco);
      } else {
        EXPECT_EQ(vistas.size(), mensagens);
        for (const std::string& f : recebe) EXPECT_EQ(obtido[f], kNuloRegra) << f;
      }
    }
  }
}

}  // namespace orv::test

// The 2025-12 SIGTAP package imported through the form's run (every step but the occupations, whose file
// the package lacks; TUSS included), with its progress bars and labels pushed to a connected test client,
// beside the same rows inserted by one prepared statement per table in one transaction, on one fresh
// embedded database. Prints both times and the ratio; fails when the ratio is above 3.
#include <chrono>
#include <cstdio>
#include <map>
#include <set>

#include "platform/base/charset.h"
#include "shell/u_arquivos.h"
#include "shell/u_funcoes.h"
#include "tables/f_atualiza_sigtap.h"
#include "tables/u_arquivo_fixo.h"
#include "tables/u_layouts_sigtap.h"
#include "tables/u_regras_sigtap.h"
#include "tests/tables/importacao.h"
#include "bench/support/targets.h"

using namespace orv;
using namespace std::chrono_literals;

namespace {

constexpr double kLimite = 3.0;

// Read from the steady clock, so a change of the system's time during a run cannot distort the
// figure.
double Segundos(std::chrono::steady_clock::time_point desde) {
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - desde).count();
}

// The table each register file fills, with the constants it sets on every line.
struct Cadastro {
  // The name serves twice: it finds the layout in ArquivoDoSIGTAP and the file itself in the
  // unpacked package.
  const char* arquivo;
  const char* tabela;
  // Pairs of column and constant. They are bound after the file's own fields, so their columns
  // must be listed last as well.
  std::vector<std::pair<const char*, const char*>> fixos;
};
const std::vector<Cadastro> kCadastros = {
    {"tb_grupo.txt", "TU_GRUPO_PROCED", {}},
    {"tb_sub_grupo.txt", "TU_SUBGRUPO_PROCED", {}},
    {"tb_forma_organizacao.txt", "TU_FORMA_ORGANIZACAO", {}},
    {"tb_modalidade.txt", "TU_MODALIDADE", {}},
    {"tb_registro.txt", "TU_TIPO_REGISTRO", {}},
    {"tb_ocupacao.txt", "TU_CBO", {{"FLG_ATIVO", "T"}}},
    {"tb_cid.txt", "CID", {{"FLG_ATIVO", "S"}}},
    {"tb_servico.txt", "TU_SERVICO", {}},
    {"tb_servico_classificacao.txt", "TU_SERV_CLASS", {}},
    {"tb_habilitacao.txt", "TU_HABILITACAO", {}},
    {"tb_tipo_leito.txt", "CLINICA", {}},
    {"tb_detalhe.txt", "TU_ATRIBUTO", {}},
};

// An absent value and a null one both become NULL. The rest is bound as text, which leaves the
// conversion to the column's type to the database.
db::Value ValorDb(const std::optional<data::Variant>& v) {
  if (!v || v->IsNull()) return db::Value();
  return db::Value(v->AsString());
}

// A missing number is stored as NULL and not as 0, so the two stay distinct in the table.
db::Value Opcional(const std::optional<int>& n) { return n ? db::Value(static_cast<int64_t>(*n)) : db::Value(); }

// The rows of the import, each table by one prepared INSERT, all in one transaction.
void Linha_de_base(const test::TestDatabase& banco, const std::filesystem::path& pasta) {
  // One transaction covers every table below, and the rows are kept only by the commit at the end.
  auto att = banco.Open();
  auto tx = att->Start();
  // Builds the column list and one marker per column: for A and B, "A, B" and "?, ?". Bind
  // positions therefore follow the order of `colunas`, counted from 0.
  auto insere = [&](const std::string& tabela, const std::vector<std::string>& colunas) {
    std::string lista, marcas;
    for (const auto& c : colunas) {
      lista += (lista.empty() ? "" : ", ") + c;
      marcas += marcas.empty() ? "?" : ", ?";
    }
    return att->Prepare(*tx, "INSERT INTO " + tabela + " (" + lista + ") VALUES (" + marcas + ")");
  };
  for (const Cadastro& c : kCadastros) {
    const ArquivoSIGTAP& layout = ArquivoDoSIGTAP(c.arquivo);
    std::vector<std::string> colunas;
    // Pointers into the layout's own fields, in the same order as `colunas`; they are used only
    // while `layout` is in scope.
    std::vector<const CampoFixo*> campos;
    for (const CampoFixo& f : layout.Campos) {
      colunas.push_back(f.Destino);
      campos.push_back(&f);
    }
    // For tb_cid.txt this adds FLG_ATIVO after the layout's columns. The bind loop below walks
    // fields and then constants in this same order; changing one without the other would put
    // values in the wrong columns.
    for (const auto& [coluna, valor] : c.fixos) colunas.push_back(coluna);
    auto st = insere(c.tabela, colunas);
    TArquivoFixo arq(pasta / c.arquivo);
    while (arq.Proxima()) {
      size_t k = 0;
      for (const CampoFixo* f : campos) st->Bind(k++, ValorDb(arq.Valor(*f)));
      for (const auto& [coluna, valor] : c.fixos) st->Bind(k++, db::Value(valor));
      st->Execute(*tx);
    }
  }
  // These rows come from a list held in the code, not from a file of the package, so they have no
  // entry in kCadastros.
  for (const RegistroCondensado& r : RegistrosCondensados())
    att->Execute(*tx, "INSERT INTO TU_REGISTRO (CD_REGISTRO, DE_REGISTRO) VALUES (?, ?)",
                 {db::Value(r.codigo), db::Value(r.descricao)});

  // Procedures: the register, the price-table row and its attributes, numbered in memory.
  {
    const ArquivoSIGTAP& layout = ArquivoDoSIGTAP("tb_procedimento.txt");
    auto campo = [&](const char* c) -> const CampoFixo& { return CampoDoSIGTAP(layout, c); };
    auto cad = insere("CADPROCED", {"CD_PROCED", "ESPECIAL", "ATIVO", "CD_TABELA", "NOME", "VLR_SH", "VLR_SA",
                                    "VLR_SP", "VALOR", "VLR_TOTA", "VLR_TOTH", "IDADE_MIN", "IDADE_MAX",
                                    "TP_FINANCIAMENTO", "SEXO", "COMPLEXIDADE", "VALIDA_IDADE"});
    auto proc = insere("PROCEDIMENTO", {"ID_PROCED", "CD_PROCED", "CD_TABELA", "DE_PROCED", "VALOR", "ATIVO"});
    auto unif = insere("PROCED_TABUNIF",
                       {"ID_PROCED", "DIAS_VIGENCIA", "DESCRICAO", "CD_GRUPO_PROCED", "CD_SUBGRUPO_PROCED",
                        "CD_FORMA_ORGANIZACAO", "DIAS_PERMANENCIA", "QTDE_MAXIMA", "PTOS_ATO", "VLR_SA", "VLR_SH",
                        "VLR_SP", "IDADE_MIN", "IDADE_MAX", "TP_FINANCIAMENTO", "SEXO", "COMPLEXIDADE"});
    TArquivoFixo arq(pasta / "tb_procedimento.txt");
    // Raised before its first use, so the first procedure gets 1. Keys are given out here without
    // asking the database, which relies on PROCEDIMENTO having been emptied beforehand.
    int64_t id = 0;
    while (arq.Proxima()) {
      const std::string cd = arq.Campo(campo("CO_PROCEDIMENTO"));
      // The procedure names go through RemoveAcentos; the TUSS names further down do not.
      const std::string no = RemoveAcentos(arq.Campo(campo("NO_PROCEDIMENTO")));
      const Decimal sh = ValorCentavos(arq.Campo(campo("VL_SH"))), sa = ValorCentavos(arq.Campo(campo("VL_SA"))),
                    sp = ValorCentavos(arq.Campo(campo("VL_SP")));
      const auto imin = IdadeSIGTAP(arq.Campo(campo("VL_IDADE_MINIMA")));
      const auto imax = IdadeSIGTAP(arq.Campo(campo("VL_IDADE_MAXIMA")));
      const std::string fin = DescricaoFinanciamento(arq.Campo(campo("CO_FINANCIAMENTO")));
      const std::string sx = ConverteSexo(arq.Campo(campo("TP_SEXO")));
      const std::string cx = DescricaoComplexidade(arq.Campo(campo("TP_COMPLEXIDADE")));
      // Same order as the CADPROCED column list. With sh 10, sa 2 and sp 3, VALOR is 15, VLR_TOTA
      // is 2 and VLR_TOTH is 13. VALIDA_IDADE is "N" when both ages are equal, which includes both
      // being absent, and "S" otherwise, as for 10 and 20.
      const std::vector<db::Value> c = {cd, "N", "S", "UNIFICADA", no, sh, sa, sp, sh + sa + sp, sa, sh + sp,
                                        Opcional(imin), Opcional(imax), fin, sx, cx, imin == imax ? "N" : "S"};
      for (size_t k = 0; k < c.size(); ++k) cad->Bind(k, c[k]);
      cad->Execute(*tx);
      ++id;
      // Shares its id with the PROCED_TABUNIF row below. The name is cut to 155 here, while the
      // other two tables receive it whole.
      const std::vector<db::Value> p = {id, cd, "UNIFICADA", Utf8Left(no, 155), sh + sa + sp, "S"};
      for (size_t k = 0; k < p.size(); ++k) proc->Bind(k, p[k]);
      proc->Execute(*tx);
      // Group, subgroup and form of organization are the code's first three pairs of digits:
      // 030106 at its start gives 03, 01 and 06. The values go as sa, sh, sp here, not sh, sa, sp
      // as in CADPROCED, because this column list has them in that order.
      const std::vector<db::Value> u = {id, 99, no, cd.substr(0, 2), cd.substr(2, 2), cd.substr(4, 2),
                                        Opcional(NumeroSIGTAP(arq.Campo(campo("QT_DIAS_PERMANENCIA")))),
                                        Opcional(NumeroSIGTAP(arq.Campo(campo("QT_MAXIMA_EXECUCAO")))),
                                        Opcional(NumeroSIGTAP(arq.Campo(campo("QT_PONTOS")))), sa, sh, sp,
                                        Opcional(imin), Opcional(imax), fin, sx, cx};
      for (size_t k = 0; k < u.size(); ++k) unif->Bind(k, u[k]);
      unif->Execute(*tx);
    }
    // The TUSS list goes on with the same numbering.
    const ArquivoSIGTAP& tuss = ArquivoDoSIGTAP("tb_tuss.txt");
    auto tu = insere("PROCEDIMENTO", {"ID_PROCED", "CD_PROCED", "CD_TABELA", "DE_PROCED"});
    TArquivoFixo t(pasta / "tb_tuss.txt");
    while (t.Proxima()) {
      // After a last procedure numbered 4, the first TUSS row gets 5. VALOR and ATIVO are not in
      // this statement, so they take their column defaults.
      const std::vector<db::Value> v = {++id, t.Campo(CampoDoSIGTAP(tuss, "CO_TUSS")), "TUSS",
                                        Utf8Left(t.Valor(CampoDoSIGTAP(tuss, "NO_TUSS"))->AsString(), 155)};
      for (size_t k = 0; k < v.size(); ++k) tu->Bind(k, v[k]);
      tu->Execute(*tx);
    }
  }

  // Relations, as their steps write them.
  for (const PassoSIGTAP& p : PassosSIGTAP()) {
    // The other kinds of step are covered by the inserts above. PCBO is left out to match the
    // occupations box unticked in the form's run.
    if (p.Tipo != TTipoPasso::Relacao || std::string_view(p.Tabela) == "PCBO") continue;
    const ArquivoSIGTAP& layout = ArquivoDoSIGTAP(p.Arquivos[0]);
    std::vector<std::string> colunas;
    std::vector<const CampoFixo*> campos;
    // A field with an empty Destino has no column in the relation's table, so it is neither listed
    // nor bound.
    for (const CampoFixo& f : layout.Campos)
      if (*f.Destino) {
        colunas.push_back(f.Destino);
        campos.push_back(&f);
      }
    std::string lista, marcas;
    for (const auto& c : colunas) {
      lista += (lista.empty() ? "" : ", ") + c;
      marcas += marcas.empty() ? "?" : ", ?";
    }
    // UPDATE OR INSERT has no MATCHING clause, so Firebird matches on the primary key: a repeated
    // key overwrites its row instead of failing.
    auto st = att->Prepare(*tx, std::string(p.AtualizaOuInsere ? "UPDATE OR INSERT" : "INSERT") + " INTO " +
                                    p.Tabela + " (" + lista + ") VALUES (" + marcas + ")");
    // Null when the step names no Principal value, and then every line of the file is loaded. For
    // a step with "S", a line marked "N" is skipped.
    const CampoFixo* principal = *p.Principal ? &CampoDoSIGTAP(layout, "ST_PRINCIPAL") : nullptr;
    TArquivoFixo arq(pasta / p.Arquivos[0]);
    while (arq.Proxima()) {
      if (principal && arq.Campo(*principal) != p.Principal) continue;
      for (size_t k = 0; k < campos.size(); ++k) st->Bind(k, ValorDb(arq.Valor(*campos[k])));
      st->Execute(*tx);
    }
    // Run once the PTR lines are in, within the same transaction, so these statements see the rows
    // just written.
    if (std::string_view(p.Tabela) == "PTR")
      for (const std::string& sql : ComandosPR(0)) att->Execute(*tx, sql);
  }
  // The commit falls inside the caller's timing, so its cost counts for the baseline.
  tx->Commit();
}

// Every table both runs write.
std::vector<std::string> Tabelas() {
  // Both Esvazia and Contagens work from this list: a table left out would keep the first run's
  // rows into the second and go uncompared. PCBO is absent because neither run loads it.
  std::vector<std::string> out;
  for (const Cadastro& c : kCadastros) out.push_back(c.tabela);
  for (const char* t : {"TU_REGISTRO", "CADPROCED", "PROCEDIMENTO", "PROCED_TABUNIF", "PM", "PTR", "PR", "PC", "PCS",
                        "PSRV", "PH", "PCL", "PAT", "PREG"})
    out.push_back(t);
  return out;
}

void Esvazia(const test::TestDatabase& banco) {
  // PK is named only here: it is emptied before the others but never counted.
  std::vector<std::string> sqls = {"DELETE FROM PK"};
  for (const std::string& t : Tabelas()) sqls.push_back("DELETE FROM " + t);
  test::Executa(banco, sqls);
}

// The row count of each table, so that the two runs are seen to do the same work.
std::map<std::string, std::string> Contagens(const test::TestDatabase& banco) {
  std::map<std::string, std::string> out;
  for (const std::string& t : Tabelas()) out[t] = test::Valor(banco, "SELECT COUNT(*) FROM " + t);
  return out;
}

}  // namespace

// The baseline runs first and its rows are deleted before the form's turn, so both load into empty
// tables of the same database. Without reference files the exit code is 77; otherwise it is 0 or 1
// from the targets.
int main() {
  auto fixtures = test::FixturesDir();
  if (!fixtures) return bench::SemArquivosDeReferencia();
  test::TempDir dir("orv-bench-sigtap");
  std::vector<std::filesystem::path> arquivos;
  for (const auto& e : std::filesystem::directory_iterator(*fixtures / "sigtap/202512")) arquivos.push_back(e.path());
  // The form is sent the zip and the baseline reads the files unpacked from that same zip, so both
  // have the same input. Packing and unpacking here are outside both timings.
  CompactaArquivos(arquivos, dir / "TabelaUnificada_202512.zip");
  DescompactaArquivo(dir / "TabelaUnificada_202512.zip", dir / "pacote");

  test::TestDatabase banco(schema::DatabaseKind::Main, true);
  test::TestDatabase log(schema::DatabaseKind::Log);
  Esvazia(banco);

  auto inicio = std::chrono::steady_clock::now();
  Linha_de_base(banco, dir / "pacote");
  const double base = Segundos(inicio);
  // Must come before the tables are emptied again, or every count would be 0.
  const auto linhas_base = Contagens(banco);
  Esvazia(banco);

  // Declared outside the block because the test client lives only inside it and is gone before the
  // form's rows are counted.
  double formulario = 0;
  bool concluiu = false;
  {
    web::test::TestClient c(test::SessaoImportacao<TfrmAtualiza_SIGTAP>(banco, log, 1));
    c.WaitFor([&] { return c.Has("btnOk"); });
    test::Envia<TfrmAtualiza_SIGTAP>(c, dir / "TabelaUnificada_202512.zip", "TabelaUnificada_202512.zip");
    c.Run([&] {
      // Sets every box, ticked or not, so the selection does not depend on the form's initial
      // state.
      for (web::CheckBox* cb : test::Formulario<TfrmAtualiza_SIGTAP>(c).cbPassos)
        cb->SetChecked(cb->Name() != "cbProced_CBO");
    });
    c.Click("btnOk");
    c.WaitFor([&] { return c.Has("btnSim"); });
    // The clock starts only after the confirmation is on screen, so the upload and the choice of
    // steps are not counted.
    inicio = std::chrono::steady_clock::now();
    c.Click("btnSim");
    // Any message ends the wait, success or not. After an hour without one the list is still
    // empty, and the run counts as unfinished.
    c.WaitFor([&] { return !test::Mensagens(c).empty(); }, 3600s);
    formulario = Segundos(inicio);
    auto m = test::Mensagens(c);
    // Only the start of the last message is compared, so text following the sentence does not
    // matter.
    concluiu = !m.empty() && m.back().rfind("Atualização Realizada com Sucesso!", 0) == 0;
    if (!concluiu) std::printf("the import did not finish: %s\n", m.empty() ? "(no message)" : m.back().c_str());
  }
  const auto linhas_form = Contagens(banco);
  bool iguais = true;
  // Both maps are built from Tabelas(), so at() finds each table. Every difference is printed, and
  // what is compared is the number of rows, not their contents.
  for (const auto& [tabela, n] : linhas_base)
    if (linhas_form.at(tabela) != n) {
      std::printf("  %s: %s rows by the form, %s by the baseline\n", tabela.c_str(), linhas_form.at(tabela).c_str(),
                  n.c_str());
      iguais = false;
    }
  const double razao = formulario / base;
  std::printf("SIGTAP 2025-12 package, every step but the occupations, TUSS included\n");
  std::printf("  through the form's run, progress pushed : %.3f s\n", formulario);
  std::printf("  one prepared INSERT per table, one tx   : %.3f s\n", base);
  bench::Targets alvos;
  // An import that stopped early could show a good ratio, so finishing and loading equal row
  // counts are targets of their own, with yes and no given as 1 and 0.
  alvos.AtLeast("the import finished", concluiu ? 1 : 0, 1);
  alvos.AtLeast("the form and the baseline load the same rows", iguais ? 1 : 0, 1);
  alvos.AtMost("form's run / prepared INSERTs", razao, kLimite);
  return alvos.Finish();
}

/*
 * Builds the AIH tests' databases on first request and hands the same set to later callers.
 * Registers are inserted first, then a reduced SIGTAP package is zipped and run through the import
 * form, and the set is kept only if that import checks out. A failure is remembered with its
 * reason and not tried again. Tests add admissions on top, which a small host form opens by code.
 * As the set is shared, rows one test adds stay visible to the next, so keys must not collide.
 */
#include "tests/hospital/aih_teste.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <set>

#include "hospital/f_equipe_aih.h"
#include "hospital/f_lancar_fatura_aih.h"
#include "model/u_classe_Inter_proced_realizado.h"
#include "shell/u_dm_principal.h"
#include "shell/u_sessao.h"
#include "shell/u_arquivos.h"
#include "tables/f_atualiza_sigtap.h"
#include "tests/support/temp_dir.h"
#include "tests/tables/importacao.h"

namespace orv::test {

namespace {

namespace fs = std::filesystem;

// A line of a cut file is kept when it begins with one of these codes. A change here can also
// change the row count that BancosAIH expects after the import.
const char* const kProcedimentos[] = {"0407040161", "0301010072", "0411010034", "0310010039",
                                      "0202031179", "0802010040", "0201010240", "0201010038", "0405050380",
                                      "0412010127", "0702050067", "0310010020", "0301010145", "0405010010",
                                      "0415010012", "0303060069"};
// Registers read whole; the procedure files cut to the lines of the chosen procedures.
const char* const kInteiros[] = {"tb_grupo.txt", "tb_sub_grupo.txt", "tb_forma_organizacao.txt", "tb_modalidade.txt",
                                 "tb_servico.txt", "tb_servico_classificacao.txt", "tb_tipo_leito.txt"};
// Each of these must have the procedure code at the very start of its lines, since the cut
// compares from the first character.
const char* const kCortados[] = {"tb_procedimento.txt", "rl_procedimento_modalidade.txt",
                                 "rl_procedimento_leito.txt", "rl_procedimento_servico.txt"};
// These are the names of the form's check boxes to tick; a box not listed is cleared before the
// import.
const std::set<std::string> kPassos = {"cbCad_Grupos",        "cbCad_Subgrupos",        "cbCad_Formas",
                                       "cbCad_Modalidades",   "cbCad_Servicos",         "cbCad_Clinica",
                                       "cbCad_Procedimentos", "cbProced_Modalidade",    "cbProced_Classificacao",
                                       "cbProced_Clinica"};

std::string Layout(const std::string& nome) { return nome.substr(0, nome.size() - 4) + "_layout.txt"; }

// The package: the chosen procedures' lines byte for byte, with every file's layout beside it.
fs::path Pacote(const fs::path& origem, const fs::path& pasta) {
  std::vector<fs::path> lista;
  auto copia = [&](const std::string& nome, bool cortar) {
    // Binary mode on both streams prevents line-end translation: a carriage return stays part of
    // linha and is written back before the line feed.
    std::ifstream in(origem / nome, std::ios::binary);
    std::ofstream out(pasta / nome, std::ios::binary);
    std::string linha;
    while (std::getline(in, linha)) {
      // A file read whole starts at true, which the loop cannot undo; a cut one needs a code at
      // position 0, the only place rfind looks here.
      bool fica = !cortar;
      for (const char* p : kProcedimentos) fica = fica || linha.rfind(p, 0) == 0;
      if (fica) out << linha << '\n';
    }
    lista.push_back(pasta / nome);
    fs::copy_file(origem / Layout(nome), pasta / Layout(nome), fs::copy_options::overwrite_existing);
    lista.push_back(pasta / Layout(nome));
  };
  for (const char* n : kInteiros) copia(n, false);
  for (const char* n : kCortados) copia(n, true);
  // Zipping has to come last: each output stream is closed, and so flushed, when its copia call
  // returns.
  CompactaArquivos(lista, pasta / "TabelaUnificada_202512.zip");
  return pasta / "TabelaUnificada_202512.zip";
}

// These run in order before the import, when the package's procedures have no rows yet. They
// therefore name procedures by CD_PROCED and never by ID_PROCED, which tests look up later through
// IdProced. User 1 may already exist, hence the UPDATE OR INSERT.
const char* const kCadastros[] = {
    "INSERT INTO TABELAS (CD_TABELA, DE_TABELA) VALUES ('UNIFICADA', 'TABELA UNIFICADA')",
    "INSERT INTO TABELAS (CD_TABELA, DE_TABELA) VALUES ('AMB92', 'AMB 92')",
    "UPDATE OR INSERT INTO USUARIOS (CODIGO, NOME) VALUES (1, 'ADMIN') MATCHING (CODIGO)",
    "INSERT INTO CADMEDICO (CD_MEDICO, NOME, TIPCODIGO, CNS, CPF, FLG_TIPO) VALUES ('900', 'DRA AUDITORA', 'CRM', "
    "'700000000000005', '39053344705', 'P')",
    "INSERT INTO CADMEDICO (CD_MEDICO, NOME, CPF, FLG_TIPO) VALUES ('901', 'DR RESPONSAVEL', '23100299900', 'P')",
    "INSERT INTO CADMEDICO (CD_MEDICO, NOME, CPF, FLG_TIPO) VALUES ('902', 'DR CIRURGIAO', '39053344705', 'L')",
    "INSERT INTO CADMEDICO (CD_MEDICO, NOME, CPF, FLG_TIPO) VALUES ('903', 'DRA AUXILIAR', '23100299900', 'L')",
    "INSERT INTO TU_CBO (CD_CBO, DE_CBO, FLG_ATIVO) VALUES ('225125', 'MEDICO CLINICO', 'T')",
    "INSERT INTO TU_CBO (CD_CBO, DE_CBO, FLG_ATIVO) VALUES ('225250', 'MEDICO GINECOLOGISTA', 'T')",
    "INSERT INTO ESPECIALIDADES (CD_ESPEC, ESPECIFICACAO, CD_CBO) VALUES ('010', 'CLINICA MEDICA', '225125')",
    "INSERT INTO CADUNI (CD_UNIDADE, NOMEFANTASIA, CD_AUDITOR, CNES) VALUES (1, 'HOSPITAL UM', '900', 2612100)",
    "INSERT INTO CADUNI (CD_UNIDADE, NOMEFANTASIA) VALUES (2, 'HOSPITAL DOIS')",
    "INSERT INTO UNIDADE_PROF_ESPEC (CD_UNIDADE, CD_MEDICO, CD_ESPEC) VALUES (1, '901', '010')",
    "INSERT INTO CONVENIOS (CD_CONVENIO, NOME, TIPO_CIH, CD_TAB_PROF, CD_TAB_HOSP) VALUES (1, 'SUS', '0', "
    "'UNIFICADA', 'UNIFICADA')",
    "INSERT INTO CONVENIOS (CD_CONVENIO, NOME, TIPO_CIH, CD_TAB_PROF) VALUES (2, 'PARTICULAR', '1', 'AMB92')",
    "INSERT INTO CADSOCIAL (NMATRICULA, NOME, CD_NACIONALIDADE, DATANASCIMENTO, SEXO, NCARTAO) VALUES (100, "
    "'MARIA DA SILVA', 10, '1964-03-10', 'F', '898000000043208')",
    "INSERT INTO CADSOCIAL (NMATRICULA, NOME, CD_NACIONALIDADE, DATANASCIMENTO, SEXO) VALUES (101, 'ANA SEM CARTAO', "
    "10, '1990-05-01', 'F')",
    "INSERT INTO CID (CD_CID, DESCRICAO, SEXO, FLG_ATIVO) VALUES ('O800', 'PARTO ESPONTANEO CEFALICO', 'A', 'S')",
    "INSERT INTO CID (CD_CID, DESCRICAO, SEXO, FLG_ATIVO) VALUES ('K650', 'PERITONITE AGUDA', 'A', 'S')",
    "INSERT INTO CARATER_INTERNA (CD_CARATER_INTERNA, DE_CARATER_INTERNA) VALUES ('01', 'ELETIVO')",
    "INSERT INTO CARATER_INTERNA (CD_CARATER_INTERNA, DE_CARATER_INTERNA) VALUES ('02', 'URGENCIA')",
    "INSERT INTO MODALIDADE_INTERNA (CD_MODALIDADE, DE_MODALIDADE) VALUES ('02', 'HOSPITALAR')",
    "INSERT INTO MOTIVO_COBRANCA (CD_MOTIVO_COB, DE_MOTIVO_COB) VALUES ('12', 'ALTA MELHORADO')",
    "INSERT INTO MOTIVO_COBRANCA (CD_MOTIVO_COB, DE_MOTIVO_COB) VALUES ('41', 'OBITO')",
    // The package has no detail table: the details the AIH steers by.
    "INSERT INTO TU_CHECK (CD_PROCED, CD_CHECK) VALUES ('0407040161', 1)",
    "INSERT INTO TU_CHECK (CD_PROCED, CD_CHECK) VALUES ('0407040161', 10008)",
    "INSERT INTO TU_CHECK (CD_PROCED, CD_CHECK) VALUES ('0411010034', 1)",
    "INSERT INTO TU_CHECK (CD_PROCED, CD_CHECK) VALUES ('0411010034', 10029)",
    "INSERT INTO TU_CHECK (CD_PROCED, CD_CHECK) VALUES ('0310010039', 10008)",
    "INSERT INTO TU_CHECK (CD_PROCED, CD_CHECK) VALUES ('0201010038', 10021)",
    "INSERT INTO TU_CHECK (CD_PROCED, CD_CHECK) VALUES ('0405050380', 10008)",
    "INSERT INTO TU_CHECK (CD_PROCED, CD_CHECK) VALUES ('0412010127', 1)",
    "INSERT INTO TU_CHECK (CD_PROCED, CD_CHECK) VALUES ('0412010127', 10008)",
    "INSERT INTO TU_CHECK (CD_PROCED, CD_CHECK) VALUES ('0310010020', 10019)",
    "INSERT INTO TU_CHECK (CD_PROCED, CD_CHECK) VALUES ('0301010145', 10034)",
    "INSERT INTO TU_CHECK (CD_PROCED, CD_CHECK) VALUES ('0405010010', 10020)",
    "INSERT INTO TU_CHECK (CD_PROCED, CD_CHECK) VALUES ('0202031179', 10039)",
    // rl_procedimento_compativel, which the import does not read.
    "INSERT INTO POPM (CD_PROCED, CD_OPM) VALUES ('0303060069', '0702050067')",
    "INSERT INTO PCBO (CD_PROCED, CD_CBO) VALUES ('0201010038', '225125')",
    "INSERT INTO CADMEDICO (CD_MEDICO, NOME, CPF, FLG_TIPO) VALUES ('904', 'DR ANESTESISTA', '529.982.247-25', 'L')",
    "INSERT INTO CADMEDICO (CD_MEDICO, NOME, CPF, FLG_TIPO) VALUES ('905', 'CLINICA PRESTADORA', '1234567', 'L')",
    "INSERT INTO CADMEDICO (CD_MEDICO, NOME, CPF, FLG_TIPO) VALUES ('1', 'HOSPITAL UM', '2612100', 'L')",
};

}  // namespace

TfrmAbreAIHTeste::TfrmAbreAIHTeste() : Form("frmAbreAIHTeste") {
  SetCaption("Internações");
  auto* codigo = Add<web::Edit>("edInternacao");
  lblResultado = Add<web::Label>("lblResultado");
  // The label reads "aberto" while the entry form is up and "fechado" only after ShowModal
  // returns.
  Add<web::Button>("btnAbre", "Abrir")->OnClick = [this, codigo] {
    lblResultado->SetCaption("aberto");
    TfrmLancar_AIH& f = frmLancar_AIH();
    // std::stoi throws on blank or non-numeric text, so a code must be typed before the click;
    // after such an error the label stays at "aberto".
    f._Internacao = std::stoi(codigo->Text());
    f.SetTag(1);
    f.ShowModal();
    lblResultado->SetCaption("fechado");
  };
  auto* procedimento = Add<web::Edit>("edProcedimento");
  auto* reedicao = Add<web::Edit>("edReedicao");
  Add<web::Button>("btnEquipe", "Equipe")->OnClick = [this, procedimento, reedicao] {
    TfrmEquipe& f = frmEquipe();
    f.cdProced->SetCaption(procedimento->Text());
    // The rows must be in cdsAux before the dialog opens. A blank field leaves the data set
    // untouched. The typed key has to fit an int, as stoi reads it before it is widened.
    if (!reedicao->Text().empty())
      dm().AbreConsulta(f.cdsAux, TInter_proced_realizado::Classe().Get_SQL(kSGBD, 2),
                        {{"ID_INTERNACAO", data::Variant(static_cast<int64_t>(std::stoi(reedicao->Text())))}});
    // The label changes only once the dialog has closed, and then shows the number ShowModal
    // returned.
    lblResultado->SetCaption(std::to_string(f.ShowModal()));
  };
}

namespace {

// Together with falta this holds three states: both empty before the first attempt, bancos set
// after a success, falta set after a failure.
std::unique_ptr<BancosTabelas> bancos;
std::string falta;

// The databases go before the program's own statics do.
class AmbienteAIH : public ::testing::Environment {
 public:
  void TearDown() override { bancos.reset(); }
};
// The initializer is there for its effect: it registers the environment before main runs, and
// nothing reads the pointer. GoogleTest takes ownership of the object, so it must not be deleted
// here.
[[maybe_unused]] const auto* const kAmbiente = ::testing::AddGlobalTestEnvironment(new AmbienteAIH);

}  // namespace

BancosTabelas* BancosAIH(std::string& motivo) {
  // After a success falta is empty, so motivo is cleared; after a failure the caller gets the
  // first reason again with a null pointer. A missing folder or failed import thus costs time
  // once, not per test.
  if (bancos || !falta.empty()) {
    motivo = falta;
    return bancos.get();
  }
  const std::optional<fs::path> fixtures = FixturesDir();
  if (!fixtures) {
    motivo = falta = "sem a pasta de arquivos de referência";
    return nullptr;
  }
  // The set stays in a local until the import has been checked, so an early return discards a
  // half-filled one.
  auto b = std::make_unique<BancosTabelas>();
  for (const char* sql : kCadastros) b->Executa(sql);
  static TempDir pasta("orv-aih-sigtap");
  const fs::path pacote = Pacote(*fixtures / "sigtap/202512", pasta.path());
  auto c = b->Abre("1", [] { return std::make_unique<TfrmAtualiza_SIGTAP>(); });
  Envia<TfrmAtualiza_SIGTAP>(*c, pacote, "pacote.zip");
  c->Run([&] {
    // Every box is set either way, so the outcome does not depend on which ones the form ticks by
    // default.
    for (web::CheckBox* cb : Formulario<TfrmAtualiza_SIGTAP>(*c).cbPassos) cb->SetChecked(kPassos.count(cb->Name()) > 0);
  });
  // The count is queried only if the click was confirmed. Linhas gives rows as texts, so the
  // expected result is one row reading "6"; a partial import that leaves another count is treated
  // as failed.
  if (!ClicaEConfirma(*c, "btnOk") || b->Linhas("SELECT COUNT(*) FROM PSRV") != std::vector<std::string>{"6"}) {
    motivo = falta = "a importação do SIGTAP não terminou";
    return nullptr;
  }
  // The session ends before the databases are handed out, so none from the import remains open
  // during the tests.
  c.reset();
  bancos = std::move(b);
  return bancos.get();
}

// The key comes from the imported row, so it is looked up and not written into tests. The code is
// pasted between quotes and must contain none itself. An unknown code gives an empty string, which
// would break a statement built with it.
std::string IdProced(BancosTabelas& b, const std::string& codigo) {
  const auto linhas = b.Linhas("SELECT ID_PROCED FROM PROCEDIMENTO WHERE CD_TABELA = 'UNIFICADA' AND CD_PROCED = '" +
                               codigo + "'");
  return linhas.empty() ? "" : linhas.front();
}

void Internacao(BancosTabelas& b, int id, int codigo, const std::map<std::string, std::string>& colunas) {
  // Values are pasted into the SQL as they stand, so texts and dates carry their own quotes and
  // numbers do not. The default procedure is looked up even when the caller supplies ID_PROCED.
  std::map<std::string, std::string> c = {
      {"ID_INTERNACAO", std::to_string(id)},
      {"CD_UNIDADE", "1"},
      {"CD_INTERNACAO", std::to_string(codigo)},
      {"NMATRICULA", "100"},
      {"CD_CONVENIO", "1"},
      {"CD_CLINICA", "'01'"},
      {"CD_MEDICO_RESPONSAVEL", "'901'"},
      {"ID_PROCED", IdProced(b, "0407040161")},
      {"DT_INTERNA", "'2025-03-10'"},
      {"DT_SAIDA", "'2025-03-15'"},
      {"FLG_REAPRESENTACAO", "'N'"},
  };
  // A given column replaces its default or is added: DT_SAIDA with NULL makes an admission without
  // discharge. Keys are case-sensitive, so cd_clinica would be listed beside CD_CLINICA and not
  // replace it.
  for (const auto& [k, v] : colunas) c[k] = v;
  std::string nomes, valores;
  // Names and values are built in one pass over the sorted map, so they stay aligned: the lists
  // begin "CD_CLINICA, CD_CONVENIO" and "'01', 1" with the defaults.
  for (const auto& [k, v] : c) {
    nomes += (nomes.empty() ? "" : ", ") + k;
    valores += (valores.empty() ? "" : ", ") + v;
  }
  b.Executa("INSERT INTO INTERNACAO (" + nomes + ") VALUES (" + valores + ")");
}

}  // namespace orv::test

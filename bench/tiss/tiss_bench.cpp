// Attendance sheets sent in lots of 99 through the batch form's run in a session with a connected client,
// at 5,000 and at 20,000 accounts: the accounts' totals checked, the consultation guide routine over each
// account, each lot's message validated, numbers taken, hashed, serialised, files written, accounts
// marked, progress pushed, the list read again at the end. Against the plain way of the same lots: per
// lot, the numbers taken, its rows read once by a prepared statement in one transaction (patient, sheet,
// professional, launch, procedure), the header and the same guide elements appended with pugixml, hashed,
// serialised, the message validated once against its schemas, the file written and the lot's accounts
// marked sent in one transaction. Each side on a fresh embedded database in the same run, five times at
// each size, the median run of each side counted; the guides of both sides are compared. Prints every
// run's times, the median of both sides at both sizes, the ratio, the growth from 5,000 to 20,000
// and the share the schema validation takes of each side; exits non-zero when the form takes more than
// twice the plain way at 5,000 or more than 4.5 times its own time at 20,000.
#include <pugixml.hpp>

#include <algorithm>
#include <cstdlib>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <map>
#include <sstream>
#include <vector>

#include "bench/support/targets.h"
#include "platform/base/text.h"
#include "platform/db/firebird.h"
#include "shell/u_dm_principal.h"
#include "shell/u_sessao.h"
#include "tests/billing/ovlu_teste.h"
#include "tests/support/temp_dir.h"
#include "tests/tables/sessao_tabelas.h"
#include "tiss/f_tiss.h"
#include "tiss/u_codigos_tiss.h"
#include "tiss/u_mensagem_tiss.h"
#include "tiss/u_registro_tiss.h"
#include "tiss/u_regras_guias.h"
#include "tiss/u_validacao_tiss.h"
#include "tiss/u_valores_tiss.h"
#include "tiss/u_versao_tiss.h"

namespace orv {
namespace {

constexpr int kLote = 99;

using Clock = std::chrono::steady_clock;
namespace fs = std::filesystem;

// The fixture of both sides: a unit, an insurer, a professional, a patient and the attendance sheets,
// each billed with one consultation.
template <class Banco>
void Preenche(Banco& b, int contas) {
  b.Executa("INSERT INTO CADUNI (CD_UNIDADE, NOMEFANTASIA, RAZAOSOCIAL, CGC, CNES, CD_MUNICIPIO) VALUES "
            "(1, 'HOSPITAL DEMO', 'HOSPITAL DEMO LTDA', '12.345.678/0002-90', 234567, '3550308')");
  b.Executa("INSERT INTO CONVENIOS (CD_CONVENIO, NOME, REGISTRO_ANS, CD_HOSP_CONVENIO, CD_CONVENIO_TISS) "
            "VALUES (1, 'PLANO DEMO', '123456', '4567', '123')");
  b.Executa("INSERT INTO ESPECIALIDADES (CD_ESPEC, CD_CBO) VALUES ('E1', '225125')");
  b.Executa("INSERT INTO CADMEDICO (CD_MEDICO, NOME, TIPCODIGO, NUMEROCR, UFCR, CARGO) "
            "VALUES ('D1', 'DRA. ANA CONCEIÇÃO', 'CRM', '12345', 'SP', 'E1')");
  b.Executa("INSERT INTO PROCEDIMENTO (ID_PROCED, CD_PROCED, DE_PROCED) VALUES (1, '10101012', 'CONSULTA')");
  b.Executa("INSERT INTO CADSOCIAL (NMATRICULA, NOME, NCARTAO, CONV_CARTEIRA) "
            "VALUES (1, 'JOÃO DA SILVA', '898001234567', '0012345678901')");
  b.Executa("EXECUTE BLOCK AS DECLARE I INTEGER = 1; BEGIN WHILE (I <= " + std::to_string(contas) +
            ") DO BEGIN "
            "INSERT INTO FICHAATENDIMENTO (CD_UNIDADE, NFICHA, DATA, CD_MEDICO) VALUES (1, :I, '2025-03-05', 'D1'); "
            "INSERT INTO CONTAS (CD_CONTA, CD_UNIDADE, CD_CONVENIO, APRESENTACAO, NMATRICULA, NFICHA, "
            "TOTAL_PROCEDIMENTO, TOTAL_GERAL) VALUES (:I, 1, 1, '03/2025', 1, :I, 85.50, 85.50); "
            "INSERT INTO CONTAS_LANCTOS (CD_CONTA, CD_ITEM, CD_MEDICO, ID_PROCED, CD_TISS_TABELA, QTD_REAL, "
            "VALOR_UNIT, VALOR_TOTAL, DATA) VALUES (:I, 101, 'D1', 1, '22', 1, 85.50, 85.50, '2025-03-05'); "
            "I = I + 1; END END");
}

const TVersaoTiss& Versao() { return *VersaoTissPorTexto("4.01.00"); }

// Each guide of the messages, serialised, by its provider's guide number.
using Guias = std::map<std::string, std::string>;

void JuntaGuias(const pugi::xml_document& doc, Guias& guias) {
  for (pugi::xpath_node g : doc.select_nodes("//ans:guiasTISS/*")) {
    std::ostringstream out;
    g.node().print(out, "", pugi::format_raw);
    guias[g.node().select_node(".//ans:numeroGuiaPrestador").node().text().get()] = out.str();
  }
}

class TfrmHospedeiroTiss : public web::Form {
 public:
  TfrmHospedeiroTiss() : web::Form("frmHospedeiroTiss") {
    Add<web::Button>("btnAbre", "TISS")->OnClick = [] {
      dm().AbreUnidadeAtual(1);
      frmTISS().Show();
    };
  }
};

bool Mostrou(web::test::TestClient& c, const std::string& inicio) {
  for (const std::string& m : test::MensagensDaSessao(c))
    if (m.rfind(inicio, 0) == 0) return true;
  return false;
}

struct Lado {
  double tempo = 0;
  double validacao = 0;
  int lotes = 0;
  Guias guias;
};

struct Formulario : Lado {
  int quadros = 0;
};

// The form's run: "Com até 100 Contas" over the listed accounts, from the click to its closing message.
Formulario RodaFormulario(int contas) {
  Formulario f;
  TRegistroFormularios registro;
  RegistraTiss(registro);  // the program's guide routines
  test::BancosTabelas b;
  Preenche(b, contas);
  auto c = b.Abre("1", [] { return std::unique_ptr<web::Form>(std::make_unique<TfrmHospedeiroTiss>()); });
  c->WaitFor([&] { return c->Has("btnAbre"); });
  c->Click("btnAbre");
  c->WaitFor([&] { return c->Has("btnGerar"); });
  c->Change("cbTiss", "V4.01.00");
  c->Change("cbLote", "Com até 100 Contas");
  c->Change("edMes", "03/2025");
  c->Change("edConvenio", "1");
  c->Change("chZipar", "false");
  c->Click("btnAbrir");
  c->WaitIdle();
  const size_t antes = c->Frames().size();
  // The message boxes shown, counted from the names of the forms shown: reading every operation
  // received at each frame, as the messages' texts are read, would copy them all again each time, a
  // cost that grows with the run's frames and takes the cores the run needs.
  const auto caixas = [&c] {
    size_t n = 0;
    for (const std::string& f : c->FormsShown())
      if (f.rfind("MessageBox:", 0) == 0 || f.rfind("MessageDlg:", 0) == 0) ++n;
    return n;
  };
  const size_t mensagens = caixas();
  const auto inicio = Clock::now();
  c->Click("btnGerar");
  // The run's one notice, the lots' size, is not waited on.
  if (!c->WaitFor([&] { return caixas() > mensagens + 1 || c->Has("frmTISS_Erros"); }, std::chrono::minutes(20)) ||
      !Mostrou(*c, "Arquivos gerados com sucesso!")) {
    const std::vector<std::string> m = test::MensagensDaSessao(*c);
    for (size_t i = mensagens; i < m.size(); ++i) std::fprintf(stderr, "message: %s\n", m[i].c_str());
    std::fprintf(stderr, "the run did not end well %s\n",
                 c->Has("dbgErros") ? c->Prop("dbgErros", "rows").dump().substr(0, 2000).c_str() : "");
    std::exit(2);
  }
  f.tempo = std::chrono::duration<double>(Clock::now() - inicio).count();
  f.quadros = static_cast<int>(c->Frames().size() - antes);
  f.lotes = std::stoi(b.Linhas("SELECT COUNT(DISTINCT LOTE_ENVIO_TISS) FROM CONTAS")[0]);
  if (b.Linhas("SELECT COUNT(*) FROM CONTAS WHERE LOTE_ENVIO_TISS IS NULL")[0] != "0") {
    std::fprintf(stderr, "accounts left unsent\n");
    std::exit(2);
  }
  // The run validated each lot's message once: the same validations again, timed, give their share.
  for (const auto& e : fs::recursive_directory_iterator(c->session().CacheDir())) {
    if (UpperAscii(e.path().extension().string()) != ".XML") continue;
    const std::string bytes = test::ReadFile(e.path());
    pugi::xml_document doc;
    doc.load_string(bytes.c_str());
    JuntaGuias(doc, f.guias);
    const auto v0 = Clock::now();
    if (!ValidaMensagemTiss(Versao(), bytes).empty()) std::exit(2);
    f.validacao += std::chrono::duration<double>(Clock::now() - v0).count();
  }
  return f;
}

// The plain way: per lot, the numbers taken, its rows read once by a prepared statement in one
// transaction, the same guides built as plain pugixml elements, hashed, serialised, validated once,
// written, and the lot's accounts marked sent in one transaction.
Lado Base(int contas) {
  Lado r;
  auto t = test::OvluTeste::Cria(false);
  Preenche(*t, contas);
  test::TempDir pasta("tiss-base");
  const TVersaoTiss& v = Versao();
  PreparaEsquemaTiss(v);
  auto att = t->principal().Open();
  auto tx = att->Start();
  auto st = att->Prepare(
      *tx, "SELECT C.CD_CONTA, CO.REGISTRO_ANS, CO.CD_CONVENIO_TISS, CO.CD_HOSP_CONVENIO, U.CGC, U.CNES, "
           "P.CONV_CARTEIRA, M.NOME, M.TIPCODIGO, M.NUMEROCR, M.UFCR, E.CD_CBO, C.CD_INDICA_ACIDENTE, "
           "C.CD_TISS_REGIME_ATEND, CAST(FA.DATA AS VARCHAR(10)), C.CD_TISS_TIPO_CONSULTA, CL.CD_TISS_TABELA, "
           "PR.CD_PROCED, CAST(CL.VALOR_UNIT AS NUMERIC(15, 2)) "
           "FROM CONTAS C JOIN CONVENIOS CO ON CO.CD_CONVENIO = C.CD_CONVENIO "
           "JOIN CADUNI U ON U.CD_UNIDADE = C.CD_UNIDADE LEFT JOIN CADSOCIAL P ON P.NMATRICULA = C.NMATRICULA "
           "JOIN FICHAATENDIMENTO FA ON FA.CD_UNIDADE = C.CD_UNIDADE AND FA.NFICHA = C.NFICHA "
           "LEFT JOIN CADMEDICO M ON M.CD_MEDICO = FA.CD_MEDICO LEFT JOIN ESPECIALIDADES E ON E.CD_ESPEC = M.CARGO "
           "JOIN CONTAS_LANCTOS CL ON CL.CD_CONTA = C.CD_CONTA LEFT JOIN PROCEDIMENTO PR ON PR.ID_PROCED = CL.ID_PROCED "
           "WHERE C.CD_CONTA BETWEEN ? AND ? AND C.LOTE_ENVIO_TISS IS NULL ORDER BY C.CD_CONTA");
  auto marca = att->Prepare(*tx, "UPDATE CONTAS SET LOTE_ENVIO_TISS = ?, LOTE_ENVIO_TISS_DATA = ? WHERE CD_CONTA = ?");
  tx->Commit();
  const auto texto = [&st](size_t k) { return st->IsNull(k) ? std::string() : Trim(st->GetText(k)); };
  Clock::duration tempo{}, validacao{};
  for (int primeira = 1; primeira <= contas; primeira += kLote) {
    const auto inicio = Clock::now();
    const int transacao = t->dm().GeraID("TISS_TRANSACAO");
    const int numero = t->dm().GeraID("TISS_LOTE_GUIAS");
    auto leitura = att->Start();
    st->Bind(0, db::Value(int64_t{primeira}));
    st->Bind(1, db::Value(int64_t{primeira + kLote - 1}));
    st->Open(*leitura);
    pugi::xml_document doc;
    pugi::xml_node decl = doc.append_child(pugi::node_declaration);
    decl.append_attribute("version") = "1.0";
    decl.append_attribute("encoding") = "ISO-8859-1";
    pugi::xml_node raiz = doc.append_child("ans:mensagemTISS");
    const std::string ns(kNamespaceTiss);
    raiz.append_attribute("xmlns:ans") = ns.c_str();
    raiz.append_attribute("xmlns:xsi") = std::string(kNamespaceXsi).c_str();
    raiz.append_attribute("xsi:schemaLocation") = (ns + " " + ns + "/" + v.esquema).c_str();
    pugi::xml_node cab = raiz.append_child("ans:cabecalho");
    pugi::xml_node id = cab.append_child("ans:identificacaoTransacao");
    const DateTime agora = t->dm().Relogio();
    id.append_child("ans:tipoTransacao").text().set("ENVIO_LOTE_GUIAS");
    id.append_child("ans:sequencialTransacao").text().set(std::to_string(transacao).c_str());
    id.append_child("ans:dataRegistroTransacao").text().set(DataTiss(agora.date).c_str());
    id.append_child("ans:horaRegistroTransacao").text().set(HoraTiss(agora.time).c_str());
    pugi::xml_node lote = raiz.append_child("ans:prestadorParaOperadora").append_child("ans:loteGuias");
    lote.append_child("ans:numeroLote").text().set(std::to_string(numero).c_str());
    pugi::xml_node lista = lote.append_child("ans:guiasTISS");
    std::vector<int64_t> do_lote;
    std::string cd_convenio_tiss, cd_hosp_convenio;
    while (st->Fetch()) {
      const auto contratado = IdentificaContratado(texto(2), texto(3), texto(4));
      if (do_lote.empty()) {
        cd_convenio_tiss = texto(2);
        cd_hosp_convenio = texto(3);
        pugi::xml_node origem = cab.insert_child_after("ans:origem", id).append_child("ans:identificacaoPrestador");
        if (contratado && contratado->elemento == "codigoPrestadorNaOperadora")
          origem.append_child("ans:codigoPrestadorNaOperadora").text().set(contratado->valor.c_str());
        else
          origem.append_child("ans:CNPJ").text().set(DigitsOnly(texto(4)).c_str());
        cab.insert_child_after("ans:destino", cab.child("ans:origem"))
            .append_child("ans:registroANS").text().set(texto(1).c_str());
        cab.append_child(("ans:" + v.elemento_versao).c_str()).text().set(v.versao.c_str());
      }
      do_lote.push_back(st->GetInt(0));
      const auto poe = [](pugi::xml_node pai, const char* nome, const std::string& valor) {
        pai.append_child(nome).text().set(valor.c_str());
      };
      pugi::xml_node g = lista.append_child("ans:guiaConsulta");
      pugi::xml_node c = g.append_child("ans:cabecalhoConsulta");
      poe(c, "ans:registroANS", texto(1));
      poe(c, "ans:numeroGuiaPrestador", texto(0));
      pugi::xml_node ben = g.append_child("ans:dadosBeneficiario");
      poe(ben, "ans:numeroCarteira", texto(6));
      poe(ben, "ans:atendimentoRN", "N");
      poe(ben, "ans:tipoIdent", "03");
      pugi::xml_node ex = g.append_child("ans:contratadoExecutante");
      poe(ex, ("ans:" + contratado->elemento).c_str(), contratado->valor);
      poe(ex, "ans:CNES", *CnesTiss(texto(5)));
      pugi::xml_node prof = g.append_child("ans:profissionalExecutante");
      poe(prof, "ans:nomeProfissional", NomeCortadoTiss(texto(7)));
      poe(prof, "ans:conselhoProfissional", RetornaConselho(texto(8), v));
      poe(prof, "ans:numeroConselhoProfissional", texto(9));
      poe(prof, "ans:UF", *RetornaUF(texto(10), "3550308"));
      poe(prof, "ans:CBOS", CboTiss(texto(11), v));
      poe(g, "ans:indicacaoAcidente", texto(12).empty() ? "9" : texto(12));
      pugi::xml_node at = g.append_child("ans:dadosAtendimento");
      poe(at, "ans:regimeAtendimento", texto(13).empty() ? "01" : texto(13));
      poe(at, "ans:dataAtendimento", texto(14));
      poe(at, "ans:tipoConsulta", texto(15).empty() ? "1" : texto(15));
      pugi::xml_node pr = at.append_child("ans:procedimento");
      poe(pr, "ans:codigoTabela", texto(16));
      poe(pr, "ans:codigoProcedimento", texto(17));
      poe(pr, "ans:valorProcedimento", texto(18));
    }
    leitura->Commit();
    const std::string hash = t->ovlu().CalcHASH(LimpaXML(raiz));
    raiz.append_child("ans:epilogo").append_child("ans:hash").text().set(hash.c_str());
    std::ostringstream out;
    doc.save(out, "  ", pugi::format_indent, pugi::encoding_latin1);
    const std::string bytes = out.str();
    const auto v0 = Clock::now();
    if (!ValidaMensagemTiss(v, bytes).empty()) std::exit(2);
    validacao += Clock::now() - v0;
    test::WriteFile(pasta / ("TISS_" + cd_convenio_tiss + cd_hosp_convenio + "_LOTE_" + std::to_string(numero) +
                             "_CONSULTA.XML"),
                    bytes);
    auto escrita = att->Start();
    for (int64_t conta : do_lote) {
      marca->Bind(0, db::Value(int64_t{numero}));
      marca->Bind(1, db::Value(agora.date));
      marca->Bind(2, db::Value(conta));
      marca->Execute(*escrita);
    }
    escrita->Commit();
    tempo += Clock::now() - inicio;
    JuntaGuias(doc, r.guias);
    ++r.lotes;
  }
  r.tempo = std::chrono::duration<double>(tempo).count();
  r.validacao = std::chrono::duration<double>(validacao).count();
  return r;
}

struct Medida {
  Lado base;
  Formulario form;
  size_t iguais = 0;
};

// The guides alike on both sides, the first that differs shown.
size_t Iguais(const Lado& base, const Formulario& form) {
  size_t iguais = 0;
  bool mostrou = false;
  for (const auto& [numero, guia] : form.guias) {
    auto b = base.guias.find(numero);
    if (b != base.guias.end() && b->second == guia) {
      ++iguais;
    } else if (!mostrou) {
      std::printf("  guide %s differs:\n    form:     %s\n    baseline: %s\n", numero.c_str(), guia.c_str(),
                  b == base.guias.end() ? "(none)" : b->second.c_str());
      mostrou = true;
    }
  }
  return iguais;
}

// Both sides `voltas` times, one after the other, each on fresh databases: the median run of each side
// counts, so that neither a pause of the machine in one run nor one lucky run decides the figures.
Medida Mede(int contas, int voltas) {
  Medida m;
  std::printf("tiss: %d attendance sheets in lots of %d, 4.01.00, the median of %d runs of each side\n", contas,
              kLote, voltas);
  std::vector<Lado> bases;
  std::vector<Formulario> forms;
  for (int v = 0; v < voltas; ++v) {
    bases.push_back(Base(contas));
    forms.push_back(RodaFormulario(contas));
    std::printf("  run %d: baseline %.3f s, form %.3f s\n", v + 1, bases.back().tempo, forms.back().tempo);
    const size_t iguais = Iguais(bases.back(), forms.back());
    if (v == 0 || iguais < m.iguais) m.iguais = iguais;
  }
  const auto mediana = [](auto& lados) {
    std::sort(lados.begin(), lados.end(), [](const auto& a, const auto& b) { return a.tempo < b.tempo; });
    return std::move(lados[lados.size() / 2]);
  };
  m.base = mediana(bases);
  m.form = mediana(forms);
  std::printf("  baseline (numbers, one read per lot, plain elements, hash, serialise, validation, file, "
              "marking): %d lots in %.3f s\n",
              m.base.lotes, m.base.tempo);
  std::printf("  form's run (totals, guide routine, validation, numbers, files, marking, progress, list): "
              "%d lots in %.3f s, %d frames pushed\n",
              m.form.lotes, m.form.tempo, m.form.quadros);
  std::printf("  schema validation: baseline %.3f s (%.0f%% of it), form's lots again %.3f s (%.0f%% of its run)\n",
              m.base.validacao, 100 * m.base.validacao / m.base.tempo, m.form.validacao,
              100 * m.form.validacao / m.form.tempo);
  std::printf("  ratio %.2f\n", m.form.tempo / m.base.tempo);
  return m;
}

}  // namespace
}  // namespace orv

int main(int argc, char** argv) {
  using namespace orv;
  constexpr int kPequeno = 5000, kGrande = 20000;
  // One size given on the command line (and how many runs, one unless given), for a quick look: its
  // figures only, no target.
  if (argc > 1) {
    Mede(std::max(1, std::atoi(argv[1])), argc > 2 ? std::max(1, std::atoi(argv[2])) : 1);
    return 0;
  }
  constexpr int kVoltas = 5;
  const Medida pequeno = Mede(kPequeno, kVoltas);
  const Medida grande = Mede(kGrande, kVoltas);
  const double crescimento = grande.form.tempo / pequeno.form.tempo;
  std::printf("  form's run at %d over its run at %d: %.2f (baseline %.2f)\n", kGrande, kPequeno, crescimento,
              grande.base.tempo / pequeno.base.tempo);
  bench::Targets alvos;
  alvos.AtMost("form run / baseline at 5,000", pequeno.form.tempo / pequeno.base.tempo, 2.0);
  alvos.AtMost("form run at 20,000 / at 5,000", crescimento, 4.5);
  for (const Medida* m : {&pequeno, &grande}) {
    const std::string n = m == &pequeno ? " at 5,000" : " at 20,000";
    alvos.AtLeast("lots made" + n, m->form.lotes, m->base.lotes);
    alvos.AtLeast("guides alike on both sides" + n, static_cast<double>(m->iguais), m == &pequeno ? kPequeno : kGrande);
  }
  return alvos.Finish();
}

/*
 * Gives the TISS tests what they share: a minimal consultation guide written into a message, a
 * schema check through xmllint, and a whole generator run over the accounts a filter selects. The
 * check asks PastaEsquemasTeste for the schema folder and fails when there is none. The run opens
 * the account list through the session's dm(), fills the generator's context and its four guide
 * routines, and hands both to GeraTiss, so it has to be called inside a session.
 */
#include "tests/tiss/guia_teste.h"

#include <pugixml.hpp>

#include <cstdlib>
#include <fstream>
#include <sstream>

#include "billing/u_dm_ovlu.h"
#include "platform/data/dataset.h"
#include "shell/u_dm_principal.h"
#include "shell/u_sessao.h"
#include "tests/support/temp_dir.h"
#include "tiss/u_codigos_tiss.h"
#include "tiss/u_guia_consulta.h"
#include "tiss/u_guia_honorarios.h"
#include "tiss/u_guia_resumo_internacao.h"
#include "tiss/u_guia_sp_sadt.h"
#include "tiss/u_valores_tiss.h"
#include "tiss/u_versao_tiss.h"

namespace orv::test {

const TPassoTiss& PassoConsultaTeste() {
  static const TPassoTiss passo{TTipoPasso::Consulta, "_CONSULTA", TCandidatoPasso::FichaConsulta,
                                TextoProgresso(TTipoPasso::Consulta), "guiaConsulta"};
  return passo;
}

void EscreveGuiaConsultaTeste(TMensagemTiss& m, const GuiaTeste& g) {
  const std::string numero = std::to_string(g.conta);
  pugi::xml_node guia = m.NovaGuia(g.conta, numero);
  m.Escreve(guia, "cabecalhoConsulta/registroANS", "123456");
  m.Escreve(guia, "cabecalhoConsulta/numeroGuiaPrestador", numero);
  m.Escreve(guia, "dadosBeneficiario/numeroCarteira", "0012345678901");
  m.Escreve(guia, "dadosBeneficiario/atendimentoRN", "N");
  // Versions compare as text, which puts them in order because each part has a fixed width:
  // "3.05.00" sorts before "4.00.00".
  const bool v4 = m.Versao().versao >= "4.00.00";  // names of beneficiary and provider left 4.00.00
  if (!v4) m.Escreve(guia, "dadosBeneficiario/nomeBeneficiario", NomeTiss(g.nome));
  m.Escreve(guia, "contratadoExecutante/codigoPrestadorNaOperadora", "1234567");
  if (!v4) m.Escreve(guia, "contratadoExecutante/nomeContratado", "HOSPITAL DEMO");
  m.Escreve(guia, "contratadoExecutante/CNES", "0234567");
  m.Escreve(guia, "profissionalExecutante/nomeProfissional", NomeTiss(g.nome));
  m.Escreve(guia, "profissionalExecutante/conselhoProfissional", RetornaConselho(g.conselho, m.Versao()));
  m.Escreve(guia, "profissionalExecutante/numeroConselhoProfissional", "12345");
  // RetornaUF gives an optional; a state it cannot resolve is written as empty text.
  m.Escreve(guia, "profissionalExecutante/UF", RetornaUF(g.uf, "3199990").value_or(""));
  m.Escreve(guia, "profissionalExecutante/CBOS", g.cbo);
  m.Escreve(guia, "indicacaoAcidente", "9");
  if (m.Versao().versao >= "4.01.00") m.Escreve(guia, "dadosAtendimento/regimeAtendimento", "01");
  m.Escreve(guia, "dadosAtendimento/dataAtendimento", DataTiss(Date::FromYMD(2025, 3, 1)));
  m.Escreve(guia, "dadosAtendimento/tipoConsulta", "1");
  m.Escreve(guia, "dadosAtendimento/procedimento/codigoTabela", "22");
  m.Escreve(guia, "dadosAtendimento/procedimento/codigoProcedimento", "10101012");
  m.Escreve(guia, "dadosAtendimento/procedimento/valorProcedimento", ValorTiss(Decimal::Parse(g.valor)));
  if (!g.observacao.empty()) m.Escreve(guia, "observacao", g.observacao);
}

std::optional<std::filesystem::path> PastaEsquemasTeste(const TVersaoTiss& v) {
  namespace fs = std::filesystem;
  const auto fixtures = FixturesDir();
  if (!fixtures) return std::nullopt;
  const fs::path pasta = *fixtures / "tiss-xsd";
  if (v.versao >= "3.03.00") return pasta;
  // Static, so the returned path outlives the call and later 3.02.x checks reuse the same copy.
  static TempDir copia302;
  // This one schema stands for the whole copy: once it is there, nothing is copied again.
  if (!fs::exists(copia302.path() / "tissV3_02_00.xsd")) {
    for (const auto& e : fs::directory_iterator(pasta))
      if (e.is_regular_file()) fs::copy_file(e.path(), copia302.path() / e.path().filename());
    // The loop above may already have copied a signature schema of this name, and copy_file
    // reports an error for an existing target unless overwrite_existing is given. The legacy
    // subfolder itself was skipped there, since only regular files are taken.
    fs::copy_file(pasta / "legacy-3_02" / "tissAssinaturaDigital_v1.01.xsd",
                  copia302.path() / "tissAssinaturaDigital_v1.01.xsd", fs::copy_options::overwrite_existing);
  }
  return copia302.path();
}

bool ValidaXmllintTeste(const TVersaoTiss& v, const std::filesystem::path& arquivo, std::string& saida) {
  namespace fs = std::filesystem;
  const auto pasta = PastaEsquemasTeste(v);
  if (!pasta) {
    // A check that cannot run is a failure, not a pass.
    saida = "sem os esquemas TISS: ORVALUNE_FIXTURES não aponta para a pasta das fixtures";
    return false;
  }
  const fs::path log = arquivo.string() + ".log";
  // xmllint writes its findings to stderr, so 2>&1 is what brings them into the log; the quotes
  // keep a path with spaces in one argument.
  const std::string cmd = "xmllint --nonet --noout --schema '" + (*pasta / v.esquema).string() + "' '" +
                          arquivo.string() + "' > '" + log.string() + "' 2>&1";
  const int r = std::system(cmd.c_str());
  std::ifstream in(log, std::ios::binary);
  std::ostringstream s;
  s << in.rdbuf();
  saida = s.str();
  in.close();
  fs::remove(log);
  // Zero means xmllint ran and found the file valid. A shell that cannot start it also gives a
  // non-zero value, so a missing tool counts as a failure.
  return r == 0;
}

TResultadoTiss GeraTissTeste(const TVersaoTiss& v, const TFiltroContasTiss& filtro, const std::filesystem::path& pasta,
                             const std::string& municipio, bool faturar_fa_servico, int* contas) {
  data::TClientDataSet lista("cdsContas"), procr("cdsProcR"), honorarios("cdsHonorarios");
  std::vector<data::TParam> params;
  const std::string sql = SqlContasTiss(filtro, params);
  dm().AbreConsulta(lista, sql, params);
  // Set before the run, so a caller can tell an empty list from accounts that gave no guide.
  if (contas) *contas = lista.RecordCount();
  TContextoTiss ctx;
  ctx.dm = &dm();
  ctx.calcula_hash = [](const std::string& s) { return dmOvlu().CalcHASH(s); };
  ctx.contas = &lista;
  ctx.procr = &procr;
  ctx.honorarios = &honorarios;
  ctx.pasta = pasta;
  ctx.municipio_unidade = municipio;
  ctx.faturar_fa_servico = faturar_fa_servico;
  TRotinasGuia rotinas;
  rotinas.internacao = GuiaResumoInternacaoTiss;
  rotinas.sp_sadt = GuiaSpSadtTiss;
  rotinas.consulta = GuiaConsultaTiss;
  rotinas.honorarios = GuiaHonorariosTiss;
  return GeraTiss(v, ctx, rotinas);
}

}  // namespace orv::test

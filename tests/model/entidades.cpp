/*
 * Gives the entity-class tests one table that pairs a class name with its definition object, plus
 * small helpers that work on that table and on the query texts behind it. The table is built on
 * first use and is the one piece of state kept here; the lookup by name walks it and hands back a
 * reference into it. From an entry a test reaches the definition, takes its query indices as a
 * set, or has a text that is a mere fragment completed so that the database can prepare it.
 * Callers have no set-up call to make, because the lookup itself triggers the building of the
 * table.
 */
#include "tests/model/entidades.h"

#include <stdexcept>

#include "model/u_classe_agenda.h"
#include "model/u_classe_arquivos_android.h"
#include "model/u_classe_Brasindice.h"
#include "model/u_classe_cadest.h"
#include "model/u_classe_cadmedico.h"
#include "model/u_classe_cadmun.h"
#include "model/u_classe_Cadproced.h"
#include "model/u_classe_cadproced_caduni.h"
#include "model/u_classe_cadsocial.h"
#include "model/u_classe_cadsocial_caduni.h"
#include "model/u_classe_cadsocial_historico.h"
#include "model/u_classe_cadsocial_obrigatorios.h"
#include "model/u_classe_caduni.h"
#include "model/u_classe_caduni_habilitacao.h"
#include "model/u_classe_caduni_ine.h"
#include "model/u_classe_caduni_psf.h"
#include "model/u_classe_Caduni_serv_class.h"
#include "model/u_classe_campo_customizado.h"
#include "model/u_classe_cbpa.h"
#include "model/u_classe_chamadas.h"
#include "model/u_classe_cid.h"
#include "model/u_classe_cih.h"
#include "model/u_classe_clinica.h"
#include "model/u_classe_Coeficientes.h"
#include "model/u_classe_Contas.h"
#include "model/u_classe_contas_lanctos.h"
#include "model/u_classe_Convenios.h"
#include "model/u_classe_dadosmunicipios.h"
#include "model/u_classe_desenho_campo_customizado.h"
#include "model/u_classe_desfor.h"
#include "model/u_classe_domicilio.h"
#include "model/u_classe_encaminhamento.h"
#include "model/u_classe_encaminhamento_pdf.h"
#include "model/u_classe_fatura_bpa_tu.h"
#include "model/u_classe_fatura_raas_tu.h"
#include "model/u_classe_especialidades.h"
#include "model/u_classe_fichaatendimento.h"
#include "model/u_classe_fotos.h"
#include "model/u_classe_anexos.h"
#include "model/u_classe_cadest_outros.h"
#include "model/u_classe_cadsocial_continuo.h"
#include "model/u_classe_documento_anexo.h"
#include "model/u_classe_tipo_anexo.h"
#include "model/u_classe_Inter_proced_autorizado.h"
#include "model/u_classe_Inter_proced_realizado.h"
#include "model/u_classe_logica_fatura_aih.h"
#include "model/u_classe_Internacao.h"
#include "model/u_classe_itens.h"
#include "model/u_classe_medico_proced.h"
#include "model/u_classe_medico_proced_convenio.h"
#include "model/u_classe_notificacao.h"
#include "model/u_classe_pc.h"
#include "model/u_classe_Pcbo.h"
#include "model/u_classe_Pcl.h"
#include "model/u_classe_pcs.h"
#include "model/u_classe_permissao.h"
#include "model/u_classe_pk.h"
#include "model/u_classe_psf_historico.h"
#include "model/u_classe_Planos.h"
#include "model/u_classe_estoque.h"
#include "model/u_classe_medico_convenio.h"
#include "model/u_classe_Pm.h"
#include "model/u_classe_Popm.h"
#include "model/u_classe_Pp.h"
#include "model/u_classe_Pr.h"
#include "model/u_classe_pr_cih.h"
#include "model/u_classe_cadsocial_ciha.h"
#include "model/u_classe_preg.h"
#include "model/u_classe_preg_horario.h"
#include "model/u_classe_prescricao_modelo.h"
#include "model/u_classe_prescricao_modelo_item.h"
#include "model/u_classe_Proced_amb.h"
#include "model/u_classe_Proced_cbhpm.h"
#include "model/u_classe_proced_conv_ch.h"
#include "model/u_classe_Proced_sia.h"
#include "model/u_classe_Proced_sih.h"
#include "model/u_classe_Proced_tabunif.h"
#include "model/u_classe_procedficha.h"
#include "model/u_classe_Procedimento.h"
#include "model/u_classe_procedsadt.h"
#include "model/u_classe_producao.h"
#include "model/u_classe_Psrv.h"
#include "model/u_classe_ptr.h"
#include "model/u_classe_questionario.h"
#include "model/u_classe_nacionalidade.h"
#include "model/u_classe_raca.h"
#include "model/u_classe_Recado.h"
#include "model/u_classe_regiao.h"
#include "model/u_classe_Relatorio.h"
#include "model/u_classe_ruas.h"
#include "model/u_classe_ex_requisicao.h"
#include "model/u_classe_rx_requisicao.h"
#include "model/u_classe_sadt.h"
#include "model/u_classe_senhas_totem.h"
#include "model/u_classe_Tabelas.h"
#include "model/u_classe_telefones_uteis.h"
#include "model/u_classe_tipoescolaridade.h"
#include "model/u_classe_tipoidentidade.h"
#include "model/u_classe_tipologr.h"
#include "model/u_classe_Tiss_tabela.h"
#include "model/u_classe_tu_atributo.h"
#include "model/u_classe_Tu_cbo.h"
#include "model/u_classe_tu_check.h"
#include "model/u_classe_tu_forma_organizacao.h"
#include "model/u_classe_tu_grupo_proced.h"
#include "model/u_classe_tu_habilitacao.h"
#include "model/u_classe_tu_modalidade.h"
#include "model/u_classe_Tu_serv_class.h"
#include "model/u_classe_Tu_servico.h"
#include "model/u_classe_tu_subgrupo_proced.h"
#include "model/u_classe_tu_tipo_registro.h"
#include "model/u_classe_Unidade_prof.h"
#include "model/u_classe_Unidade_prof_espec.h"
#include "model/u_classe_usuario_certificado.h"
#include "model/u_classe_usuario_preferencia.h"
#include "model/u_classe_usuario_unidade.h"
#include "model/u_classe_usuarios.h"
#include "model/u_classe_vs_producao.h"
#include "model/u_classe_vs_tbproc.h"

namespace orv::test {

// The list is a function-local static, so the Classe() calls run when the first test asks for it
// and not during static initialisation, where the order between source files is not fixed. C++
// guarantees that this construction happens once, even if two threads arrive together. Later calls
// return the same vector, so a reference or pointer to an entry stays good until the statics are
// destroyed at exit.
const std::vector<ClasseEntidade>& Entidades() {
  // An entry holds the address of a string literal and a reference to what Classe() returned, not
  // a copy of the definition, so that object has to live at least as long as the list. The name is
  // typed by hand beside the class and the compiler does not tie the two together: a row pairing
  // "TPr" with TPm::Classe() would build and send the tests of one class to the definition of the
  // other.
  static const std::vector<ClasseEntidade> entidades = {
      {"TDadosMunicipios", TDadosMunicipios::Classe()},
      {"TUsuario", TUsuario::Classe()},
      {"TPermissao", TPermissao::Classe()},
      {"TUsuario_Unidade", TUsuario_Unidade::Classe()},
      {"TUsuario_certificado", TUsuario_certificado::Classe()},
      {"TUsuario_preferencia", TUsuario_preferencia::Classe()},
      {"TCaduni", TCaduni::Classe()},
      {"TCaduni_habilitacao", TCaduni_habilitacao::Classe()},
      {"TCaduni_ine", TCaduni_ine::Classe()},
      {"TCadmedico", TCadmedico::Classe()},
      {"TUnidade_prof", TUnidade_prof::Classe()},
      {"TUnidade_prof_espec", TUnidade_prof_espec::Classe()},
      {"TMedico_proced", TMedico_proced::Classe()},
      {"TMedico_proced_convenio", TMedico_proced_convenio::Classe()},
      {"TPk", TPk::Classe()},
      {"TInternacao", TInternacao::Classe()},
      {"TInter_proced_autorizado", TInter_proced_autorizado::Classe()},
      {"TInter_proced_realizado", TInter_proced_realizado::Classe()},
      {"TContas", TContas::Classe()},
      {"TCih", TCih::Classe()},
      {"TConvenios", TConvenios::Classe()},
      {"TPlanos", TPlanos::Classe()},
      {"TMedico_convenio", TMedico_convenio::Classe()},
      {"TEstoque", TEstoque::Classe()},
      {"TCadest", TCadest::Classe()},
      {"TContas_lanctos", TContas_lanctos::Classe()},
      {"TPrescricao_modelo", TPrescricao_modelo::Classe()},
      {"TPrescricao_modelo_item", TPrescricao_modelo_item::Classe()},
      {"TItens", TItens::Classe()},
      {"TDesfor", TDesfor::Classe()},
      {"TProcedimento", TProcedimento::Classe()},
      {"TProced_tabunif", TProced_tabunif::Classe()},
      {"TProced_amb", TProced_amb::Classe()},
      {"TProced_sih", TProced_sih::Classe()},
      {"TProced_cbhpm", TProced_cbhpm::Classe()},
      {"TProced_sia", TProced_sia::Classe()},
      {"TProced_conv_ch", TProced_conv_ch::Classe()},
      {"TCadproced", TCadproced::Classe()},
      {"TCadproced_caduni", TCadproced_caduni::Classe()},
      {"TVs_tbproc", TVs_tbproc::Classe()},
      {"TTu_grupo_proced", TTu_grupo_proced::Classe()},
      {"TTu_subgrupo_proced", TTu_subgrupo_proced::Classe()},
      {"TTu_forma_organizacao", TTu_forma_organizacao::Classe()},
      {"TTu_modalidade", TTu_modalidade::Classe()},
      {"TTu_servico", TTu_servico::Classe()},
      {"TTu_serv_class", TTu_serv_class::Classe()},
      {"TTu_tipo_registro", TTu_tipo_registro::Classe()},
      {"TTu_habilitacao", TTu_habilitacao::Classe()},
      {"TTu_atributo", TTu_atributo::Classe()},
      {"TTu_cbo", TTu_cbo::Classe()},
      {"TTu_check", TTu_check::Classe()},
      {"TPcbo", TPcbo::Classe()},
      {"TPr", TPr::Classe()},
      {"TPm", TPm::Classe()},
      {"TPtr", TPtr::Classe()},
      {"TPsrv", TPsrv::Classe()},
      {"TPc", TPc::Classe()},
      {"TPcs", TPcs::Classe()},
      {"TPopm", TPopm::Classe()},
      {"TPp", TPp::Classe()},
      {"TPcl", TPcl::Classe()},
      {"TPr_cih", TPr_cih::Classe()},
      {"TCadsocial_ciha", TCadsocial_ciha::Classe()},
      {"TPreg", TPreg::Classe()},
      {"TPreg_horario", TPreg_horario::Classe()},
      {"TTabelas", TTabelas::Classe()},
      {"TCoeficientes", TCoeficientes::Classe()},
      {"TTiss_tabela", TTiss_tabela::Classe()},
      {"TBrasindice", TBrasindice::Classe()},
      {"TCid", TCid::Classe()},
      {"TEspecialidades", TEspecialidades::Classe()},
      {"TClinica", TClinica::Classe()},
      {"TCbpa", TCbpa::Classe()},
      {"TRelatorio", TRelatorio::Classe()},
      {"TRecado", TRecado::Classe()},
      {"TNotificacao", TNotificacao::Classe()},
      {"TTelefones_uteis", TTelefones_uteis::Classe()},
      {"TChamadas", TChamadas::Classe()},
      {"TSenhas_totem", TSenhas_totem::Classe()},
      {"TEncaminhamento_pdf", TEncaminhamento_pdf::Classe()},
      {"TArquivos_android", TArquivos_android::Classe()},
      {"TRaca", TRaca::Classe()},
      {"TNacionalidade", TNacionalidade::Classe()},
      {"TTipoidentidade", TTipoidentidade::Classe()},
      {"TCaduni_psf", TCaduni_psf::Classe()},
      {"TCaduni_serv_class", TCaduni_serv_class::Classe()},
      {"TCadsocial_historico", TCadsocial_historico::Classe()},
      {"TCadsocial_caduni", TCadsocial_caduni::Classe()},
      {"TTipoescolaridade", TTipoescolaridade::Classe()},
      {"TCadsocial_obrigatorios", TCadsocial_obrigatorios::Classe()},
      {"TDomicilio", TDomicilio::Classe()},
      {"TPsf_historico", TPsf_historico::Classe()},
      {"TAgenda", TAgenda::Classe()},
      {"TEncaminhamento", TEncaminhamento::Classe()},
      {"TFotos", TFotos::Classe(), DatabaseKind::Photo},
      {"TAnexos", TAnexos::Classe(), DatabaseKind::Photo},
      {"TDocumento_anexo", TDocumento_anexo::Classe()},
      {"TTipo_anexo", TTipo_anexo::Classe()},
      {"TCadest_outros", TCadest_outros::Classe()},
      {"TCadsocial_continuo", TCadsocial_continuo::Classe()},
      {"TRegiao", TRegiao::Classe()},
      {"TCadmun", TCadmun::Classe()},
      {"TRuas", TRuas::Classe()},
      {"TTipologr", TTipologr::Classe()},
      {"TFichaatendimento", TFichaatendimento::Classe()},
      {"TProcedficha", TProcedficha::Classe()},
      {"TSadt", TSadt::Classe()},
      {"TEx_requisicao", TEx_requisicao::Classe()},
      {"TRx_requisicao", TRx_requisicao::Classe()},
      {"TProcedsadt", TProcedsadt::Classe()},
      {"TCadsocial", TCadsocial::Classe()},
      {"TQuestionario", TQuestionario::Classe()},
      {"TCampo_customizado", TCampo_customizado::Classe()},
      {"TDesenho_campo_customizado", TDesenho_campo_customizado::Classe()},
      {"TProducao", TProducao::Classe()},
      {"TVs_producao", TVs_producao::Classe()},
      {"TFatura_bpa_tu", TFatura_bpa_tu::Classe()},
      {"TFatura_raas_tu", TFatura_raas_tu::Classe()},
      {"TFatura_aih", TFatura_aih::Classe()},
  };
  // Returning by reference matters to Entidade, which passes on a reference to an element; if this
  // gave a copy of the vector, that element would be gone by the time the caller used it.
  return entidades;
}

// Looks a class up by walking the list from the start, which is quick enough for a table of this
// size, and returns the first entry whose name is equal. A second row with the same name would
// therefore never be reached. The reference points into the static list, so callers may keep it
// and read both the class object and, through definicao(), its definition.
const ClasseEntidade& Entidade(const std::string& nome) {
  // The std::string on the left makes this a comparison of characters and not of pointers. It is
  // exact and case-sensitive: "TPr" does not match "TPr_cih", and "tpr" matches nothing.
  for (const auto& e : Entidades())
    if (nome == e.nome) return e;
  // An unknown name is a mistake in the test's own table, so it ends in an exception that carries
  // the name, not in a null result each caller would have to check. In a GoogleTest case the
  // message shows which row was misspelt.
  throw std::logic_error("classe desconhecida: " + nome);
}

// Reduces a definition's map of texts to its keys, so that a test can compare them in one step
// with an expected set. Because both sides are sets, the order of definition has no effect, and a
// missing index fails the comparison just as an extra one does. Texts at 0, 1 and 3 give {0, 1,
// 3}; a definition without texts gives an empty set.
std::set<int> Indices(const DefinicaoClasse& d) {
  std::set<int> r;
  for (const auto& [indice, texto] : d.sql) r.insert(indice);
  return r;
}

// Turns the two texts that are not whole statements into ones a database can prepare, and passes
// the others through unchanged. The pair of class and index decides, so index 22 of another class
// is left alone. The additions are fixed text without parameters, chosen to make the statement
// valid and not to select particular rows. A new query that relies on its caller to finish it
// needs a case here.
std::string ParaPreparar(const std::string& classe, int indice, const std::string& sql) {
  // The condition goes on the end with no space put in, so the class's text has to finish with a
  // separator after its last keyword. The other case works from the front: its text begins with "
  // WHERE ", and that leading space separates it from the alias F.
  if (classe == "TCadest" && indice == 22) return sql + "CADPRO IS NOT NULL";
  // Only a clause, after a select over the sheet F.
  if (classe == "TFichaatendimento" && indice == 6) return "SELECT F.NFICHA FROM FICHAATENDIMENTO F" + sql;
  // A complete statement is returned as it came, so a caller can pass each text through this
  // function without first asking which kind it is.
  return sql;
}

}  // namespace orv::test

#include "tests/model/entidades.h"

#include <stdexcept>

#include "model/u_classe_Brasindice.h"
#include "model/u_classe_cadest.h"
#include "model/u_classe_cadmedico.h"
#include "model/u_classe_Cadproced.h"
#include "model/u_classe_cadproced_caduni.h"
#include "model/u_classe_caduni.h"
#include "model/u_classe_caduni_habilitacao.h"
#include "model/u_classe_caduni_ine.h"
#include "model/u_classe_cbpa.h"
#include "model/u_classe_cid.h"
#include "model/u_classe_cih.h"
#include "model/u_classe_clinica.h"
#include "model/u_classe_Coeficientes.h"
#include "model/u_classe_Contas.h"
#include "model/u_classe_contas_lanctos.h"
#include "model/u_classe_Convenios.h"
#include "model/u_classe_dadosmunicipios.h"
#include "model/u_classe_desfor.h"
#include "model/u_classe_especialidades.h"
#include "model/u_classe_Inter_proced_autorizado.h"
#include "model/u_classe_Inter_proced_realizado.h"
#include "model/u_classe_Internacao.h"
#include "model/u_classe_itens.h"
#include "model/u_classe_medico_proced.h"
#include "model/u_classe_medico_proced_convenio.h"
#include "model/u_classe_pc.h"
#include "model/u_classe_Pcbo.h"
#include "model/u_classe_Pcl.h"
#include "model/u_classe_pcs.h"
#include "model/u_classe_permissao.h"
#include "model/u_classe_pk.h"
#include "model/u_classe_Planos.h"
#include "model/u_classe_Pm.h"
#include "model/u_classe_Popm.h"
#include "model/u_classe_Pp.h"
#include "model/u_classe_Pr.h"
#include "model/u_classe_pr_cih.h"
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
#include "model/u_classe_Procedimento.h"
#include "model/u_classe_Psrv.h"
#include "model/u_classe_ptr.h"
#include "model/u_classe_Tabelas.h"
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
#include "model/u_classe_vs_tbproc.h"

namespace orv::test {

const std::vector<ClasseEntidade>& Entidades() {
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
  };
  return entidades;
}

const ClasseEntidade& Entidade(const std::string& nome) {
  for (const auto& e : Entidades())
    if (nome == e.nome) return e;
  throw std::logic_error("classe desconhecida: " + nome);
}

std::set<int> Indices(const DefinicaoClasse& d) {
  std::set<int> r;
  for (const auto& [indice, texto] : d.sql) r.insert(indice);
  return r;
}

std::string ParaPreparar(const std::string& classe, int indice, const std::string& sql) {
  if (classe == "TCadest" && indice == 22) return sql + "CADPRO IS NOT NULL";
  return sql;
}

}  // namespace orv::test

#include "tests/model/entidades.h"

#include <stdexcept>

#include "model/u_classe_Contas.h"
#include "model/u_classe_Convenios.h"
#include "model/u_classe_Inter_proced_autorizado.h"
#include "model/u_classe_Inter_proced_realizado.h"
#include "model/u_classe_Internacao.h"
#include "model/u_classe_Planos.h"
#include "model/u_classe_Unidade_prof.h"
#include "model/u_classe_Unidade_prof_espec.h"
#include "model/u_classe_cadmedico.h"
#include "model/u_classe_caduni.h"
#include "model/u_classe_caduni_habilitacao.h"
#include "model/u_classe_cadest.h"
#include "model/u_classe_caduni_ine.h"
#include "model/u_classe_cih.h"
#include "model/u_classe_contas_lanctos.h"
#include "model/u_classe_desfor.h"
#include "model/u_classe_itens.h"
#include "model/u_classe_dadosmunicipios.h"
#include "model/u_classe_medico_proced.h"
#include "model/u_classe_medico_proced_convenio.h"
#include "model/u_classe_permissao.h"
#include "model/u_classe_pk.h"
#include "model/u_classe_prescricao_modelo.h"
#include "model/u_classe_prescricao_modelo_item.h"
#include "model/u_classe_usuario_certificado.h"
#include "model/u_classe_usuario_preferencia.h"
#include "model/u_classe_usuario_unidade.h"
#include "model/u_classe_usuarios.h"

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

#include "tests/model/entidades.h"

#include <stdexcept>

#include "model/u_classe_Unidade_prof.h"
#include "model/u_classe_Unidade_prof_espec.h"
#include "model/u_classe_cadmedico.h"
#include "model/u_classe_caduni.h"
#include "model/u_classe_caduni_habilitacao.h"
#include "model/u_classe_caduni_ine.h"
#include "model/u_classe_dadosmunicipios.h"
#include "model/u_classe_medico_proced.h"
#include "model/u_classe_medico_proced_convenio.h"
#include "model/u_classe_permissao.h"
#include "model/u_classe_pk.h"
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

}  // namespace orv::test

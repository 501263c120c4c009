#include "tests/model/entidades.h"

#include <stdexcept>

#include "model/u_classe_Unidade_prof.h"
#include "model/u_classe_Recado.h"
#include "model/u_classe_Relatorio.h"
#include "model/u_classe_Unidade_prof_espec.h"
#include "model/u_classe_arquivos_android.h"
#include "model/u_classe_cadmedico.h"
#include "model/u_classe_cadmun.h"
#include "model/u_classe_cadsocial_caduni.h"
#include "model/u_classe_cadsocial_historico.h"
#include "model/u_classe_cadsocial_obrigatorios.h"
#include "model/u_classe_caduni.h"
#include "model/u_classe_caduni_habilitacao.h"
#include "model/u_classe_caduni_ine.h"
#include "model/u_classe_caduni_psf.h"
#include "model/u_classe_chamadas.h"
#include "model/u_classe_dadosmunicipios.h"
#include "model/u_classe_encaminhamento_pdf.h"
#include "model/u_classe_fotos.h"
#include "model/u_classe_medico_proced.h"
#include "model/u_classe_medico_proced_convenio.h"
#include "model/u_classe_notificacao.h"
#include "model/u_classe_permissao.h"
#include "model/u_classe_pk.h"
#include "model/u_classe_raca.h"
#include "model/u_classe_regiao.h"
#include "model/u_classe_ruas.h"
#include "model/u_classe_senhas_totem.h"
#include "model/u_classe_telefones_uteis.h"
#include "model/u_classe_tipoescolaridade.h"
#include "model/u_classe_tipoidentidade.h"
#include "model/u_classe_tipologr.h"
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
      {"TRelatorio", TRelatorio::Classe()},
      {"TRecado", TRecado::Classe()},
      {"TNotificacao", TNotificacao::Classe()},
      {"TTelefones_uteis", TTelefones_uteis::Classe()},
      {"TChamadas", TChamadas::Classe()},
      {"TSenhas_totem", TSenhas_totem::Classe()},
      {"TEncaminhamento_pdf", TEncaminhamento_pdf::Classe()},
      {"TArquivos_android", TArquivos_android::Classe()},
      {"TRaca", TRaca::Classe()},
      {"TTipoidentidade", TTipoidentidade::Classe()},
      {"TCaduni_psf", TCaduni_psf::Classe()},
      {"TCadsocial_historico", TCadsocial_historico::Classe()},
      {"TCadsocial_caduni", TCadsocial_caduni::Classe()},
      {"TTipoescolaridade", TTipoescolaridade::Classe()},
      {"TCadsocial_obrigatorios", TCadsocial_obrigatorios::Classe()},
      {"TFotos", TFotos::Classe(), DatabaseKind::Photo},
      {"TRegiao", TRegiao::Classe()},
      {"TCadmun", TCadmun::Classe()},
      {"TRuas", TRuas::Classe()},
      {"TTipologr", TTipologr::Classe()},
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

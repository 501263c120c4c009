#include "billing/u_dm_ovlu.h"

#include "platform/web/session.h"

namespace orv {

TdmOvlu& dmOvlu() { return web::Session::Current().Single<TdmOvlu>(); }

void CopiaChavesInstituicao(const ChavesInstituicao& chaves) {
  TdmOvlu& d = dmOvlu();
  d.vBloquearCompFechada = chaves.vBloquearCompFechada;
  d.vValidarLotacao = chaves.vValidarLotacao;
  d.vVerificarCnsBpi = chaves.vVerificarCnsBpi;
  d.Unidade_Estoque = chaves.Unidade_Estoque;
}

}  // namespace orv

/*
 * Prints the user list. The constructor takes the embedded layout, binds one pipeline to the
 * header dataset and one to the list, and hands both to the report and to the owner record that
 * the layout manager receives. Imprimir and AbrirLayout both fill the datasets through AbreDados,
 * so the printed report and the layout manager work on the same two queries. The list query
 * arrives ready from the caller and is only wrapped here.
 */
#include "admin/dmr_usuarios.h"

#include "model/u_classe_dadosmunicipios.h"
#include "reporting/u_relatorio_sessao.h"
#include "shell/u_mensagens.h"
#include "shell/u_sessao.h"

namespace orv::embedded {
const std::vector<std::pair<std::string_view, std::string_view>>& relatorios_admin_files();
}

namespace orv {

// The text of sql goes in unchanged as table L, so it must return each L column named here, SENHA
// included, and its own parameters stay to be bound beside MODULO. A row with FLG_PERFIL null and
// a password gives ATIVO 'S', since the null is read as 'N'.
std::string ConsultaImpressaoUsuarios(const std::string& sql) {
  return "SELECT L.CODIGO, L.NOME, L.NOMECOMPLETO, L.PERFIL, L.DE_CARGO, L.FLG_PERFIL, "
         "CASE WHEN COALESCE(L.FLG_PERFIL, 'N') = 'N' AND L.SENHA IS NOT NULL THEN 'S' "
         "WHEN L.FLG_PERFIL = 'S' THEN 'P' ELSE 'N' END AS ATIVO, "
         "(SELECT COUNT(*) FROM USUARIO_UNIDADE UU WHERE UU.CODIGO = L.CODIGO) AS QTD_UNIDADES, "
         "(SELECT COUNT(*) FROM PERMISSAO PP WHERE PP.CODIGO = L.CODIGO AND PP.MODULO = :MODULO) AS QTD_ACOES "
         "FROM (" +
         sql + ") L ORDER BY L.CODIGO";
}

Tdmr_usuarios::Tdmr_usuarios(pdmusuarios parametros)
    : repUsuarios(ArquivoEmbutido(embedded::relatorios_admin_files(), "lis_usuarios.json"), "LIS_USUARIOS",
                  parametros.titulo),
      parametros_(std::move(parametros)) {
  ppCab_ = std::make_unique<report::DataSetPipeline>(qrCab, "ppCab", "Cabecalho", "dmr_usuarios",
                                                     report::OwnerKind::DataModule);
  ppRel_ = std::make_unique<report::DataSetPipeline>(qrRel, "ppRel", "Usuarios", "dmr_usuarios",
                                                     report::OwnerKind::DataModule);
  repUsuarios.Relatorio.SetPipeline("Cabecalho", ppCab_.get());
  repUsuarios.Relatorio.SetPipeline("Usuarios", ppRel_.get());
  repUsuarios.SalvaPadrao();
  dono_.Nome = "dmr_usuarios";
  dono_.Tipo = report::OwnerKind::DataModule;
  dono_.Pipelines = {ppCab_.get(), ppRel_.get()};
  dono_.Relatorios = {&repUsuarios.Relatorio};
}

Tdmr_usuarios::~Tdmr_usuarios() = default;

void Tdmr_usuarios::AbreDados() {
  dm().AbreConsulta(qrCab, TDadosMunicipios::Classe().Get_SQL(kSGBD, 1));
  dm().AbreConsulta(qrRel, ConsultaImpressaoUsuarios(parametros_.sql),
                    {{"NOME", data::Variant(parametros_.nome)},
                     {"OPCAO", data::Variant(parametros_.opcao)},
                     {"MODULO", data::Variant(parametros_.modulo)}});
}

void Tdmr_usuarios::Imprimir() {
  AbreDados();
  if (qrRel.IsEmpty()) {
    MostraMensagem("Não há dados para imprimir.", 2);
    return;
  }
  // In layout mode the data is opened, but neither the layout nor the print follows.
  if (repUsuarios.ModoLayout) return;
  repUsuarios.CarregaLayout();
  GerarImpressao(parametros_.titulo, repUsuarios.Relatorio);
}

void Tdmr_usuarios::AbrirLayout() {
  repUsuarios.AbreGerenciador(dono_, [this] { AbreDados(); });
}

}  // namespace orv

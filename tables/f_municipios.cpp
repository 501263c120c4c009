/*
 * Adapts the generic register form to municipalities: the constructor passes it the table class,
 * key, columns and access right, then adds the search boxes and record fields. The overrides
 * supply what differs here, namely the search statement, the required fields, the deletion
 * question and the printed list.
 */
#include "tables/f_municipios.h"

#include "model/u_classe_cadmun.h"
#include "platform/base/charset.h"
#include "platform/base/collate.h"
#include "platform/base/text.h"
#include "platform/web/data_field.h"
#include "platform/web/session.h"
#include "shell/u_sessao.h"
#include "tables/u_lista_impressa.h"

namespace orv {

// Length is counted in characters and not bytes, so a single accented letter still counts as one.
// The text is trimmed and put in upper case first: " sp " gives "SP", with no wildcard.
std::string PadraoUF(const std::string& uf) {
  const std::string t = UpperCase(Trim(uf));
  if (t.empty()) return "%%";
  if (Utf8Length(t) == 1) return t + "%";
  return t;
}

TfrmMunicipios& frmMunicipios() { return web::Session::Current().Single<TfrmMunicipios>(); }

TfrmMunicipios::TfrmMunicipios()
    : TfrmCadastro({.nome = "frmMunicipios",
                    .caption = ".: Cadastro de Municípios",
                    .direito = "acCadMunicipio",
                    .classe = &TCadmun::Classe(),
                    .chave = "CD_MUNICIPIO",
                    .descricao = "MUNICIPIO",
                    .titulo_detalhes = "Dados do Município",
                    .colunas = {{"CD_MUNICIPIO", "Código IBGE"}, {"MUNICIPIO", "Município"}, {"UF", "UF"}},
                    .ordena_pela_chave = false,
                    .fecha_ao_cancelar = true},
                   dm().cdsMunicipio) {
  edNome = EditPesquisa("edNome", "Nome", true);
  edUF = EditPesquisa("edUF", "UF", true);
  edUF->SetMaxLength(2);

  dbeCD_MUNICIPIO = CampoRegistro(pnDetalhes, "dbeCD_MUNICIPIO", "CD_MUNICIPIO", "Código IBGE", 7);
  auto* pnNome = pnDetalhes->Add<web::Panel>("pnNome", web::Panel::Direction::kRow);
  dbeMUNICIPIO = CampoRegistro(pnNome, "dbeMUNICIPIO", "MUNICIPIO", "Município", 40);
  dbeUF = CampoRegistro(pnNome, "dbeUF", "UF", "", 2);
  OnClose = [this](web::CloseAction&) { Registro().Close(); };
}

// With both boxes blank it uses a statement that takes no parameters. Otherwise both parameters
// are always sent, and a blank box becomes "%%", which matches any text. Name "campinas" with UF
// "s" sends "%CAMPINAS%" and "S%".
void TfrmMunicipios::MontaPesquisa(std::string& sql, std::vector<data::TParam>& params) {
  if (IsBlank(edNome->Text()) && IsBlank(edUF->Text())) {
    sql = TCadmun::Classe().Get_SQL(kSGBD, 0);
    return;
  }
  sql = TCadmun::Classe().Get_SQL(kSGBD, 5);
  params.push_back({"MUNICIPIO", data::Variant("%" + UpperCase(Trim(edNome->Text())) + "%")});
  params.push_back({"UF", data::Variant(PadraoUF(edUF->Text()))});
}

// The checks stop at the first one that fails, so the user deals with one field at a time, in this
// order.
bool TfrmMunicipios::ValidaGravacao() {
  return Obrigatorio("CD_MUNICIPIO", "O código IBGE do município é obrigatório!", dbeCD_MUNICIPIO) &&
         Obrigatorio("MUNICIPIO", "O nome do município é obrigatório!", dbeMUNICIPIO) &&
         Obrigatorio("UF", "A unidade federativa (UF) do município é obrigatória!", dbeUF);
}

std::string TfrmMunicipios::PerguntaExclusao() {
  return "Deseja excluir o município " + Registro().FieldByName("MUNICIPIO").AsString() + " ?";
}

bool TfrmMunicipios::Imprime() {
  ImprimeLista(cdsLista, "Listagem_municipios", "municipios.json", false, "LIS_MUNICIPIOS");
  return true;
}

}  // namespace orv

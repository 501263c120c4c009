/*
 * Reads and writes one stored grid layout, found by user, screen and grid. The setters close the
 * dataset, and the next read or write reopens it through Abre with the current three values. Reads
 * answer from the open row; a write edits, adds or deletes it and sends the change through DSP.
 */
#include "shell/u_config_grid.h"

#include <iterator>

namespace orv {

namespace {
const char* const kSQL =
    "SELECT * FROM USUARIO_GRID WHERE CD_USUARIO = :CD_USUARIO AND TELA = :TELA AND COMPONENTE = :COMPONENTE";
}

TConfigGrid::TConfigGrid(data::TSQLConnection& conexao) : DSP("DSP", &conexao) {
  DSP.OnGetTableName = [](data::TSQLProvider&, data::TDeltaRecord&, std::string& table) { table = "USUARIO_GRID"; };
  cds.ProviderName = "DSP";
  cds.Provider = &DSP;
}

void TConfigGrid::SetUsuario(int usuario) {
  FUsuario = usuario;
  // Abre returns early on an open dataset, so without this close the former key's row would be
  // served.
  cds.Close();
}

void TConfigGrid::SetTela(const std::string& tela) {
  FTela = tela;
  cds.Close();
}

void TConfigGrid::SetComponente(const std::string& componente) {
  FComponente = componente;
  cds.Close();
}

void TConfigGrid::MontaSQL() {
  cds.CommandText = kSQL;
  cds.Params = {{"CD_USUARIO", data::Variant(FUsuario)},
                {"TELA", data::Variant(FTela)},
                {"COMPONENTE", data::Variant(FComponente)}};
}

void TConfigGrid::Abre() {
  if (cds.Active()) return;
  MontaSQL();
  cds.Open();
  // The key finds the row; the layout text is never compared.
  for (const char* chave : {"CD_USUARIO", "TELA", "COMPONENTE"})
    cds.FieldByName(chave).ProviderFlags = data::pfInUpdate | data::pfInWhere | data::pfInKey;
  cds.FieldByName("STREAM").ProviderFlags = data::pfInUpdate;
}

bool TConfigGrid::GetTemColunasPersonalizadas() {
  Abre();
  // A row whose STREAM is null counts as no layout.
  return !cds.IsEmpty() && !cds.FieldByName("STREAM").IsNull();
}

std::unique_ptr<std::stringstream> TConfigGrid::GetColunasPersonalizadas() {
  if (!GetTemColunasPersonalizadas()) return nullptr;
  return std::make_unique<std::stringstream>(cds.FieldByName("STREAM").AsString());
}

void TConfigGrid::SetColunasPersonalizadas(std::istream* stream) {
  Abre();
  if (stream) {
    // The stream may come already read to its end; a set fail state would make the seek fail, so
    // it is cleared first.
    stream->clear();
    stream->seekg(0);
    std::string texto((std::istreambuf_iterator<char>(*stream)), std::istreambuf_iterator<char>());
    // Only a new row gets its key fields; an existing one was selected by them.
    if (cds.IsEmpty()) {
      cds.Append();
      cds.FieldByName("CD_USUARIO").SetAsInteger(FUsuario);
      cds.FieldByName("TELA").SetAsString(FTela);
      cds.FieldByName("COMPONENTE").SetAsString(FComponente);
    } else {
      cds.Edit();
    }
    cds.FieldByName("STREAM").SetAsString(texto);
    cds.Post();
  } else if (!cds.IsEmpty()) {
    cds.Delete();
  }
  if (cds.Modified() || cds.ChangeCount() > 0) cds.ApplyUpdates(-1);
}

}  // namespace orv

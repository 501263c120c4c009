// Routines forms and data modules use around their client datasets: the record kept across a reload,
// the counter under a grid, edit mode entered and left safely, sort indexes for the titles, combo
// boxes filled from a dataset, old and new values inside provider events, a JSON array as a packet.
#pragma once

#include <string>

#include "platform/data/dataset.h"
#include "platform/data/sql_provider.h"

namespace orv::web {
class ComboBox;
class Edit;
class Label;
}  // namespace orv::web

namespace orv {

// The current record number when open, 1 when closed.
int RegistroAtual(const data::TClientDataSet& ds);
// Record `Numero`, or `Numero` - 1 when the dataset has fewer records now (the last one was deleted);
// the first record when that fails. Nothing for a closed or empty dataset. Never raises.
void PosicionaRegistro(data::TClientDataSet& ds, int Numero);
// "current/count", or "0/0" (also when the position cannot be read).
void MostraPosicao(const data::TClientDataSet& ds, web::Label& Rotulo);
std::string TextoPosicao(const data::TClientDataSet& ds);
// A list's arrows: `passo` -2 the first row, -1 the one before, 1 the one after, any other the last.
// False, without moving, while the list is closed or empty.
bool MoveLista(data::TClientDataSet& lista, int passo);
// Edit mode unless already editing or inserting; Post only while editing or inserting.
void EditaDataSet(data::TClientDataSet& ds);
// In edit or insert.
bool Editando(const data::TClientDataSet& ds);
void PostaDataSet(data::TClientDataSet& ds);
// Once per dataset (none without index definitions yet): F + "_index_asc" and F + "_index_des" for
// every field F, in field order.
void CriaIndices(data::TClientDataSet& ds);
void OrdenaIndice(data::TClientDataSet& ds, const std::string& Campo, bool Ascendente);

// Items `CampoDescricao` of every row, each with the integer `CampoCodigo` attached ("Todos" first,
// with none, when asked); the first item is selected and the dataset closed.
void PreencheCombo(web::ComboBox& Combo, data::TClientDataSet& DataSet, const std::string& CampoCodigo,
                   const std::string& CampoDescricao, bool Limpar, bool Todos);
// Opens `DataSet` on `SQL` (a text of the program's own) first.
void PreencheComboSQL(web::ComboBox& Combo, data::TClientDataSet& DataSet, const std::string& SQL,
                      const std::string& CampoCodigo, const std::string& CampoDescricao, bool Limpar, bool Todos);
// `Texto` after a comma, or alone when the edit is blank.
void AdicionaTextoEdit(web::Edit& Edit, const std::string& Texto);

// The value before the record's pending change as text; empty when null.
std::string ValorAntigo(const data::TField& Campo);
std::string ValorAntigo(const data::TDeltaField& Campo);
// The current value as text, else the old one, else empty.
std::string ValorAtualOuAntigo(const data::TField& Campo);
// In a provider's update events: the new value when one was assigned and is not null, else the old one.
data::Variant ValorNovoOuAntigo(const data::TDeltaField& Campo);

// The launcher's record as a packet of text fields of 256 characters (data::PacketFromJsonArray).
data::TDataPacket JSONParaDataSet(std::string_view json);

}  // namespace orv

/*
 * Wraps client datasets and the controls filled from them in small steps that respect the
 * dataset's state. Editando decides both whether EditaDataSet enters edit mode and whether
 * PostaDataSet posts. OrdenaIndice only builds an index name, so CriaIndices must have added that
 * index beforehand. PreencheComboSQL opens the dataset and hands it to PreencheCombo, which leaves
 * it closed.
 */
#include "shell/u_funcoes_dataset.h"

#include "platform/base/text.h"
#include "platform/data/packet.h"
#include "platform/web/controls.h"

namespace orv {

namespace {
}  // namespace

bool MoveLista(data::TClientDataSet& lista, int passo) {
  if (!lista.Active() || lista.IsEmpty()) return false;
  switch (passo) {
    case -2: lista.First(); break;
    case -1: lista.Prior(); break;
    case 1: lista.Next(); break;
    default: lista.Last(); break;
  }
  // True says that the move was asked for, not that the row changed: Prior on the first row still
  // gives true.
  return true;
}

bool Editando(const data::TClientDataSet& ds) { return ds.State() == data::dsEdit || ds.State() == data::dsInsert; }

int RegistroAtual(const data::TClientDataSet& ds) { return ds.Active() ? ds.RecNo() : 1; }

void PosicionaRegistro(data::TClientDataSet& ds, int Numero) {
  try {
    if (!ds.Active() || ds.IsEmpty()) return;
    try {
      // Saved at 5 with 4 rows left, 4 < 5 asks for record 4. With 3 rows left it still asks for
      // 4, and if that raises, First takes over.
      ds.SetRecNo(ds.RecordCount() < Numero ? Numero - 1 : Numero);
    } catch (const std::exception&) {
      ds.First();
    }
  } catch (const std::exception&) {
  }
}

std::string TextoPosicao(const data::TClientDataSet& ds) {
  try {
    if (!ds.Active()) return "0/0";
    return std::to_string(std::max(0, ds.RecNo())) + "/" + std::to_string(ds.RecordCount());
  } catch (const std::exception&) {
    return "0/0";
  }
}

void MostraPosicao(const data::TClientDataSet& ds, web::Label& Rotulo) { Rotulo.SetCaption(TextoPosicao(ds)); }

void EditaDataSet(data::TClientDataSet& ds) {
  if (!Editando(ds)) ds.Edit();
}

void PostaDataSet(data::TClientDataSet& ds) {
  if (Editando(ds)) ds.Post();
}

void CriaIndices(data::TClientDataSet& ds) {
  // One existing index definition is enough to skip the whole loop, so fields added after the
  // first call get no index.
  if (!ds.IndexDefs.empty()) return;
  for (size_t i = 0; i < ds.FieldCount(); ++i) {
    const std::string& f = ds.Fields(i).FieldName;
    ds.AddIndex(f + "_index_asc", f);
    ds.AddIndex(f + "_index_des", f, data::ixDescending);
  }
}

void OrdenaIndice(data::TClientDataSet& ds, const std::string& Campo, bool Ascendente) {
  ds.SetIndexName(Campo + (Ascendente ? "_index_asc" : "_index_des"));
}

void PreencheCombo(web::ComboBox& Combo, data::TClientDataSet& DataSet, const std::string& CampoCodigo,
                   const std::string& CampoDescricao, bool Limpar, bool Todos) {
  if (Limpar) Combo.ClearItems();
  if (Todos) Combo.AddItem("Todos", 0);
  // Both references read the row the cursor stands on, so one lookup before the loop serves all
  // rows.
  data::TField& codigo = DataSet.FieldByName(CampoCodigo);
  data::TField& descricao = DataSet.FieldByName(CampoDescricao);
  for (DataSet.First(); !DataSet.Eof(); DataSet.Next()) Combo.AddItem(descricao.AsString(), codigo.AsInteger());
  Combo.SetItemIndex(0);
  DataSet.Close();
}

void PreencheComboSQL(web::ComboBox& Combo, data::TClientDataSet& DataSet, const std::string& SQL,
                      const std::string& CampoCodigo, const std::string& CampoDescricao, bool Limpar, bool Todos) {
  DataSet.Close();
  DataSet.CommandText = SQL;
  DataSet.Open();
  PreencheCombo(Combo, DataSet, CampoCodigo, CampoDescricao, Limpar, Todos);
}

void AdicionaTextoEdit(web::Edit& Edit, const std::string& Texto) {
  Edit.SetText(IsBlank(Edit.Text()) ? Texto : Edit.Text() + "," + Texto);
}

std::string ValorAntigo(const data::TField& Campo) { return Campo.OldValue().AsString(); }

std::string ValorAntigo(const data::TDeltaField& Campo) { return Campo.OldValue.AsString(); }

std::string ValorAtualOuAntigo(const data::TField& Campo) {
  if (!Campo.IsNull()) return Campo.AsString();
  return Campo.OldValue().AsString();
}

data::Variant ValorNovoOuAntigo(const data::TDeltaField& Campo) {
  // A null NewValue does not tell an untouched field from one set to null, so both yield the old
  // value.
  if (!Campo.NewValue.IsNull()) return Campo.NewValue;
  return Campo.OldValue;
}

data::TDataPacket JSONParaDataSet(std::string_view json) { return data::PacketFromJsonArray(json, 256); }

}  // namespace orv

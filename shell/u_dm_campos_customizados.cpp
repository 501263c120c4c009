// The column of a custom field: added to its table when the field is created, renamed or lengthened in
// place, dropped and added again when its type or table changes, dropped with the field. Only a column
// this register made (marked by its comment) is ever altered or dropped. The table, name and size come
// from the user, so they are checked before any statement is built from them.
#include <cctype>
#include <optional>
#include <string>

#include "platform/base/text.h"
#include "shell/u_dm_principal.h"
#include "shell/u_funcoes.h"

namespace orv {
namespace {

// The value a changed row holds: its new value when set and not null, else its old value.
std::string Atual(const data::TDeltaField* f) {
  if (!f) return "";
  const data::Variant& v = f->NewValue.IsNull() || f->NewValue.IsUnassigned() ? f->OldValue : f->NewValue;
  return v.IsNull() || v.IsUnassigned() ? std::string() : Trim(v.AsString());
}

std::string Antigo(const data::TDeltaField* f) {
  if (!f || f->OldValue.IsNull() || f->OldValue.IsUnassigned()) return "";
  return Trim(f->OldValue.AsString());
}

struct Campo {
  std::string origem, campo, tipo, tamanho, apresentacao;
};

Campo Le(data::TDeltaRecord& delta, bool antigo) {
  auto valor = [&](const char* nome) {
    const data::TDeltaField* f = delta.FindField(nome);
    return antigo ? Antigo(f) : Atual(f);
  };
  return {UpperAscii(valor("ORIGEM")), UpperAscii(valor("CAMPO")), UpperAscii(valor("FLAG_TIPO")), valor("TAMANHO"),
          UpperAscii(valor("FLAG_APRESENTACAO"))};
}

// A plain identifier of Firebird 3: a letter, then letters, digits or "_", 31 characters at most.
bool Identificador(const std::string& nome) {
  if (nome.empty() || nome.size() > 31 || !std::isalpha(static_cast<unsigned char>(nome[0]))) return false;
  for (char c : nome)
    if (!std::isalnum(static_cast<unsigned char>(c)) && c != '_') return false;
  return true;
}

// The column type of a type letter; a text takes its size.
std::string TipoColuna(const Campo& c) {
  if (c.tipo == "S") return "VARCHAR(" + c.tamanho + ")";
  if (c.tipo == "I") return "INTEGER";
  if (c.tipo == "D") return "DATE";
  if (c.tipo == "T") return "TIME";
  return "VARCHAR(20)";
}

bool SemColuna(const Campo& c) { return c.apresentacao == "L"; }

// The comment that marks a column this register made.
constexpr const char* kMarcaCampoCustomizado = "Campo customizado";

// The comment of column `campo` of `tabela`; nullopt when the table has no such column.
std::optional<std::string> ColunaCampoCustomizado(data::TSQLConnection& Conexao, const std::string& tabela,
                                                  const std::string& campo) {
  data::TClientDataSet coluna;
  coluna.SetData(Conexao.Query("SELECT CAST(RDB$DESCRIPTION AS VARCHAR(100)) AS DESCRICAO FROM RDB$RELATION_FIELDS "
                               "WHERE RDB$RELATION_NAME = :TABELA AND RDB$FIELD_NAME = :CAMPO",
                               {{"TABELA", data::Variant(tabela)}, {"CAMPO", data::Variant(campo)}}));
  if (coluna.IsEmpty()) return std::nullopt;
  return Trim(coluna.FieldByName("DESCRICAO").AsString());
}

}  // namespace

void Tdm::ValidaCampoCustomizado(data::TDeltaRecord& delta, data::UpdateKind kind) {
  if (kind == data::UpdateKind::Delete) return;
  const Campo c = Le(delta, false);
  if (SemColuna(c)) return;
  if (!Identificador(c.campo))
    throw data::EDatabaseError("O nome do campo \"" + c.campo +
                               "\" não é permitido: use até 31 letras, números ou \"_\", começando por uma letra.");
  bool tabela = false;
  if (Identificador(c.origem)) {
    data::TClientDataSet t;
    t.SetData(Conexao.Query("SELECT 1 FROM RDB$RELATIONS WHERE RDB$RELATION_NAME = :NOME AND "
                            "COALESCE(RDB$SYSTEM_FLAG, 0) = 0 AND RDB$VIEW_BLR IS NULL",
                            {{"NOME", data::Variant(c.origem)}}));
    tabela = !t.IsEmpty();
  }
  if (!tabela) throw data::EDatabaseError("A tabela \"" + c.origem + "\" do campo " + c.campo + " não existe.");
  if (c.tipo == "S") {
    const std::optional<int> n = TryStrToInt(c.tamanho);
    if (!n || *n < 1 || *n > 32765)
      throw data::EDatabaseError("O tamanho do campo " + c.campo + " deve ser um número de 1 a 32765.");
  }
  const Campo antigo = kind == data::UpdateKind::Modify ? Le(delta, true) : Campo{};
  const bool mesma_coluna = kind == data::UpdateKind::Modify && !SemColuna(antigo) && antigo.origem == c.origem;
  // A new name must be free in its table: the register never takes over a column it did not make.
  if ((!mesma_coluna || antigo.campo != c.campo) && ColunaCampoCustomizado(Conexao, c.origem, c.campo))
    throw data::EDatabaseError("O campo " + c.campo + " já existe na tabela " + c.origem + ".");
  // A text column grows in place; shorter, its data would not fit.
  if (mesma_coluna && antigo.tipo == "S" && c.tipo == "S") {
    const std::optional<int> de = TryStrToInt(antigo.tamanho), para = TryStrToInt(c.tamanho);
    if (de && para && *para < *de)
      throw data::EDatabaseError("O tamanho do campo " + c.campo + " não pode ser reduzido de " + antigo.tamanho +
                                 " para " + c.tamanho + ".");
  }
}

void Tdm::AjustaCampoCustomizado(data::TDeltaRecord& delta, data::UpdateKind kind) {
  // Old values: the column must be one a field of this register made; it is checked as a new one.
  auto feita = [this](const Campo& c) {
    return !SemColuna(c) && Identificador(c.origem) && Identificador(c.campo) &&
           ColunaCampoCustomizado(Conexao, c.origem, c.campo) == std::optional<std::string>(kMarcaCampoCustomizado);
  };
  auto remove = [this, &feita](const Campo& c) {
    if (feita(c)) ExecutaSQL("ALTER TABLE " + c.origem + " DROP " + c.campo);
  };
  auto adiciona = [this](const Campo& c) {
    if (SemColuna(c)) return;
    if (ExecutaSQL("ALTER TABLE " + c.origem + " ADD " + c.campo + " " + TipoColuna(c)))
      ExecutaSQL("COMMENT ON COLUMN " + c.origem + "." + c.campo + " IS '" + kMarcaCampoCustomizado + "'");
  };
  // A statement that fails leaves the field's row as it is: the row is still logged.
  switch (kind) {
    case data::UpdateKind::Insert: adiciona(Le(delta, false)); return;
    case data::UpdateKind::Delete: remove(Le(delta, true)); return;
    case data::UpdateKind::Modify: {
      const Campo antigo = Le(delta, true), atual = Le(delta, false);
      if (antigo.campo == atual.campo && antigo.tipo == atual.tipo && antigo.tamanho == atual.tamanho) return;
      // Same table and type: the column keeps its data, renamed and lengthened where it is.
      if (!SemColuna(atual) && antigo.origem == atual.origem && antigo.tipo == atual.tipo && feita(antigo)) {
        if (antigo.campo != atual.campo)
          ExecutaSQL("ALTER TABLE " + atual.origem + " ALTER COLUMN " + antigo.campo + " TO " + atual.campo);
        if (atual.tipo == "S" && antigo.tamanho != atual.tamanho)
          ExecutaSQL("ALTER TABLE " + atual.origem + " ALTER COLUMN " + atual.campo + " TYPE " + TipoColuna(atual));
        return;
      }
      remove(antigo);
      adiciona(atual);
      return;
    }
  }
}

}  // namespace orv

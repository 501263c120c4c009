// The entity-class contract: one stateless descriptor per table, holding its SQL texts by database
// kind and query index, the presentation of its columns and the provider flags of its key and of
// the columns it does not write. Descriptors are shared by every session. Each class is a definition
// (DefinicaoClasse) served by TClasseDefinida; model/README.md shows how to write one.
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <string_view>
#include <vector>

namespace orv {

// Named here, defined by platform/data: an entity file that only defines its texts needs no more.
namespace data {
class TClientDataSet;
class TDeltaRecord;
enum class FieldType : uint8_t;
}  // namespace data

// The process-wide database kind.
inline const std::string kSGBD = "FB";

class TClasse_Base {
 public:
  virtual ~TClasse_Base() = default;

  // The text for a database kind and query index; empty for an index or kind the class does not serve.
  virtual std::string Get_SQL(const std::string& SGBD, int TipoSQL) const = 0;
  // Presentation of the field `strFieldName` when `strLookupField` is a column the class knows.
  virtual void SetFieldProperty(data::TClientDataSet& CDS, const std::string& strFieldName,
                                const std::string& strLookupField) const;
  // Every field pfInUpdate; keys pfInUpdate+pfInWhere+pfInKey; columns not written none.
  virtual void SetProviderFlags(data::TDeltaRecord& sqlDS) const;
  // The same on a dataset's fields (datasets whose provider builds the statements from them).
  virtual void SetProviderFlags(data::TClientDataSet& sqlDS) const;

  // Calls SetFieldProperty for every field definition, by its upper-case name.
  virtual void SetFieldsProperties(data::TClientDataSet& CDS) const;

  // The table's key columns and the columns it does not write, for the provider flags.
  virtual std::vector<std::string> CamposChave() const { return {}; }
  virtual std::vector<std::string> CamposNaoGravados() const { return {}; }

  // Shared helpers.
  static void AddFields(data::TClientDataSet& CDS);
  static void AddFieldsCalculated(data::TClientDataSet& CDS, const std::string& FieldName, data::FieldType FieldType,
                                  int Size);
  static void AddFieldsAggregates(data::TClientDataSet& CDS, const std::string& FieldName, const std::string& Expressao,
                                  const std::string& Mascara, bool ValorMonetario, int Precision);
  static void AddDisplayFormat(data::TClientDataSet& CDS, const std::string& FieldName, const std::string& Mask,
                               bool Currency);
  static std::string FiltroSQL(const std::string& SQL);
};

// One column's presentation, as the entity classes list them.
struct CampoPropriedade {
  const char* campo;
  const char* rotulo;
  int tamanho = 0;           // text size, 0 = leave
  const char* mascara = "";  // edit mask
  bool obrigatorio = false;
  const char* mensagem = "";   // constraint message of a required column
  const char* padrao = "";     // default expression
  const char* restricao = "";  // constraint checked on post, with `mensagem` as its message
  bool deixa_mascara = false;      // leave the edit mask as it is
  bool deixa_obrigatorio = false;  // leave the required flag and the constraint as they are
};

// Applies the row of `tabela` named `strLookupField` (if any) to the field `strFieldName`:
// caption, mask, size, required flag, default, and the row's constraint or, for a required column
// with a message, "VALUE IS NOT NULL".
void AplicaPropriedade(data::TClientDataSet& CDS, const std::string& strFieldName, const std::string& strLookupField,
                       const std::vector<CampoPropriedade>& tabela);

// Helpers of the texts built from parts: `expressao` AS `nome`, or the bare column when its name
// already is `nome`; a text literal typed VARCHAR (a CASE or UNION of bare literals is CHAR of the
// longest, padded with blanks).
std::string ColunaComo(const std::string& expressao, const std::string& nome);
std::string LiteralVarchar(const std::string& texto, int tamanho);

// A column a base text joins in: its expression and the name it is read as.
struct ColunaJuntada {
  const char* expressao;
  const char* nome;
};
// ", expressao AS nome" for each column, in order.
std::string ListaJuntadas(const std::vector<ColunaJuntada>& colunas);
// The names, for the columns not written.
std::vector<std::string> NomesJuntadas(const std::vector<ColunaJuntada>& colunas);

// The database kinds a class gives its texts for; any other kind gets "".
enum class Sgbds {
  FB,        // Firebird only
  FbMssql,   // the same texts for "FB" and "MSSQL"
  Qualquer,  // the same texts for every kind
};
bool Atende(Sgbds sgbds, const std::string& SGBD);

// An entity class as data.
struct DefinicaoClasse {
  std::string tabela;
  std::vector<std::string> chaves = {};        // key columns: pfInUpdate + pfInWhere + pfInKey
  std::vector<std::string> nao_gravados = {};  // columns read but not written: no flags
  std::vector<CampoPropriedade> campos = {};   // presentation rows
  Sgbds sgbds = Sgbds::FB;
  bool nenhum_obrigatorio = false;  // SetFieldsProperties clears every field's required flag after the presentation
  std::map<int, std::string> sql = {};  // texts by query index
};

// The contract served from a definition.
class TClasseDefinida : public TClasse_Base {
 public:
  explicit TClasseDefinida(DefinicaoClasse definicao) : definicao_(std::move(definicao)) {}

  std::string Get_SQL(const std::string& SGBD, int TipoSQL) const override;
  void SetFieldProperty(data::TClientDataSet& CDS, const std::string& strFieldName,
                        const std::string& strLookupField) const override;
  void SetFieldsProperties(data::TClientDataSet& CDS) const override;
  std::vector<std::string> CamposChave() const override { return definicao_.chaves; }
  std::vector<std::string> CamposNaoGravados() const override { return definicao_.nao_gravados; }

  const DefinicaoClasse& Definicao() const { return definicao_; }

 private:
  DefinicaoClasse definicao_;
};

// Base of the entity class `T`, whose constructor passes its definition; `T::Classe()` is its one instance.
template <class T>
class TEntidade : public TClasseDefinida {
 public:
  using TClasseDefinida::TClasseDefinida;
  static const T& Classe() {
    static const T instance;
    return instance;
  }
};

}  // namespace orv

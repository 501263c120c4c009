/*
 * Turns a DefinicaoClasse into the behaviour of an entity class: SQL lookup, field presentation
 * and provider flags. SetFieldsProperties walks a dataset's field definitions and calls the
 * virtual SetFieldProperty for each, which in TClasseDefinida reaches AplicaPropriedade with the
 * rows of the class. SetProviderFlags works from CamposChave and CamposNaoGravados, so a class
 * changes its result through those lists. The dataset's fields must exist before presentation or
 * flags are set. The remaining functions build pieces of SQL text or add and format single fields.
 */
#include "model/u_classe_base.h"

#include <cctype>

#include "platform/base/text.h"
#include "platform/data/dataset.h"
#include "platform/data/errors.h"
#include "platform/data/sql_provider.h"

namespace orv {

// Rows must spell campo in upper case, since only the looked-up name is converted. The first
// matching row wins, and an unknown column changes nothing. A matched row also overwrites what it
// does not mention: a bare {campo, rotulo} row clears the mask, the required flag, the constraint
// and the default.
void AplicaPropriedade(data::TClientDataSet& CDS, const std::string& strFieldName, const std::string& strLookupField,
                       const std::vector<CampoPropriedade>& tabela) {
  std::string key = UpperAscii(strLookupField);
  for (const CampoPropriedade& p : tabela) {
    if (key != p.campo) continue;
    data::TField& f = CDS.FieldByName(strFieldName);
    f.DisplayLabel = p.rotulo;
    if (!p.deixa_mascara) f.EditMask = p.mascara;
    if (!p.deixa_obrigatorio) {
      f.Required = p.obrigatorio;
      if (*p.restricao) {
        f.CustomConstraint = p.restricao;
        f.ConstraintErrorMessage = p.mensagem;
      } else if (p.obrigatorio && *p.mensagem) {
        f.CustomConstraint = "VALUE IS NOT NULL";
        f.ConstraintErrorMessage = p.mensagem;
      } else {
        f.CustomConstraint.clear();
        f.ConstraintErrorMessage.clear();
      }
    }
    f.DefaultExpression = p.padrao;
    if (p.tamanho > 0 && f.DataType == data::FieldType::String) f.Size = p.tamanho;
    return;
  }
}

// Only the text after the first dot is compared: P.UF read as UF stays P.UF, while P.NOME read as
// PACIENTE becomes P.NOME AS PACIENTE.
std::string ColunaComo(const std::string& expressao, const std::string& nome) {
  const size_t ponto = expressao.find('.');
  return ponto != std::string::npos && expressao.substr(ponto + 1) == nome ? expressao : expressao + " AS " + nome;
}

std::string LiteralVarchar(const std::string& texto, int tamanho) {
  return "CAST('" + texto + "' AS VARCHAR(" + std::to_string(tamanho) + "))";
}

std::string ListaJuntadas(const std::vector<ColunaJuntada>& colunas) {
  std::string s;
  for (const ColunaJuntada& c : colunas) s += ", " + ColunaComo(c.expressao, c.nome);
  return s;
}

std::vector<std::string> NomesJuntadas(const std::vector<ColunaJuntada>& colunas) {
  std::vector<std::string> r;
  for (const ColunaJuntada& c : colunas) r.push_back(c.nome);
  return r;
}

bool Atende(Sgbds sgbds, const std::string& SGBD) {
  switch (sgbds) {
    case Sgbds::FB: return SGBD == "FB";
    case Sgbds::FbMssql: return SGBD == "FB" || SGBD == "MSSQL";
    case Sgbds::Qualquer: return true;
  }
  return false;
}

std::string TClasseDefinida::Get_SQL(const std::string& SGBD, int TipoSQL) const {
  if (!Atende(definicao_.sgbds, SGBD)) return "";
  auto it = definicao_.sql.find(TipoSQL);
  return it == definicao_.sql.end() ? "" : it->second;
}

void TClasseDefinida::SetFieldProperty(data::TClientDataSet& CDS, const std::string& strFieldName,
                                       const std::string& strLookupField) const {
  AplicaPropriedade(CDS, strFieldName, strLookupField, definicao_.campos);
}

// The required flags are cleared last because the base call sets them from the rows.
void TClasseDefinida::SetFieldsProperties(data::TClientDataSet& CDS) const {
  TClasse_Base::SetFieldsProperties(CDS);
  if (!definicao_.nenhum_obrigatorio) return;
  for (const auto& def : CDS.FieldDefs) CDS.FieldByName(UpperAscii(def.Name)).Required = false;
}

// A class that never presents fields can leave this out; calling it then throws.
void TClasse_Base::SetFieldProperty(data::TClientDataSet&, const std::string&, const std::string&) const {
  throw std::logic_error("Abstract Error");
}

// The order settles overlaps: all fields become updatable, then the keys gain the WHERE and key
// flags, then the unwritten columns lose everything, even one that is also listed as a key.
void TClasse_Base::SetProviderFlags(data::TDeltaRecord& sqlDS) const {
  for (size_t i = 0; i < sqlDS.FieldCount(); ++i) sqlDS.Fields(i).ProviderFlags = data::pfInUpdate;
  for (const auto& k : CamposChave())
    sqlDS.FieldByName(k).ProviderFlags = data::pfInUpdate | data::pfInWhere | data::pfInKey;
  for (const auto& n : CamposNaoGravados()) sqlDS.FieldByName(n).ProviderFlags = 0;
}

void TClasse_Base::SetProviderFlags(data::TClientDataSet& sqlDS) const {
  for (size_t i = 0; i < sqlDS.FieldCount(); ++i) sqlDS.Fields(i).ProviderFlags = data::pfInUpdate;
  for (const auto& k : CamposChave())
    sqlDS.FieldByName(k).ProviderFlags = data::pfInUpdate | data::pfInWhere | data::pfInKey;
  for (const auto& n : CamposNaoGravados()) sqlDS.FieldByName(n).ProviderFlags = 0;
}

// Names are copied first, so the loop does not depend on FieldDefs while the fields are being
// changed.
void TClasse_Base::SetFieldsProperties(data::TClientDataSet& CDS) const {
  std::vector<std::string> names;
  for (const auto& def : CDS.FieldDefs) names.push_back(UpperAscii(def.Name));
  for (const auto& n : names) SetFieldProperty(CDS, n, n);
}

void TClasse_Base::AddFields(data::TClientDataSet& CDS) { CDS.CreateFieldsFromDefs(); }

// An existing field is left as it is, so a second call with the same name adds nothing. A negative
// size becomes 0.
void TClasse_Base::AddFieldsCalculated(data::TClientDataSet& CDS, const std::string& FieldName,
                                       data::FieldType FieldType, int Size) {
  if (CDS.FindField(FieldName)) return;
  data::TField& f = CDS.AddField(FieldName, FieldType, Size > 0 ? Size : 0, data::FieldKind::Calculated);
  f.Name = CDS.Name + FieldName;
  f.DisplayLabel = FieldName;
  if (FieldType == data::FieldType::Float) {
    f.Precision = 15;
    f.DisplayFormat = "#,0.00;-#,0.00";
  } else if (FieldType == data::FieldType::Decimal) {
    f.Precision = 18;
    f.DisplayFormat = "#,0.00;-#,0.00";
  }
}

// The unnamed bool has no effect; the display format comes from Mascara alone. Aggregates are
// switched on only after the field has its expression.
void TClasse_Base::AddFieldsAggregates(data::TClientDataSet& CDS, const std::string& FieldName,
                                       const std::string& Expressao, const std::string& Mascara, bool, int Precision) {
  if (CDS.FindField(FieldName)) return;
  data::TField& f = CDS.AddField(FieldName, data::FieldType::Decimal, 0, data::FieldKind::Aggregate);
  f.Name = CDS.Name + FieldName;
  f.DisplayLabel = FieldName;
  f.Precision = Precision;
  f.Expression = Expressao;
  f.DisplayFormat = Mascara;
  f.DefaultExpression = "0";
  f.Active = true;
  CDS.SetAggregatesActive(true);
}

// A missing field, or one that is neither Float nor Decimal, is skipped without an error.
void TClasse_Base::AddDisplayFormat(data::TClientDataSet& CDS, const std::string& FieldName, const std::string& Mask,
                                    bool Currency) {
  data::TField* f = CDS.FindField(FieldName);
  if (!f) return;
  if (f->DataType != data::FieldType::Float && f->DataType != data::FieldType::Decimal) return;
  f->DisplayFormat = Mask;
  f->Currency = Currency;
}

// Expects a filter that already has its WHERE: an empty one yields " WHERE", and a non-empty one
// gets " AND" added.
std::string TClasse_Base::FiltroSQL(const std::string& SQL) { return SQL.empty() ? " WHERE" : SQL + " AND"; }

}  // namespace orv

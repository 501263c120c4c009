/*
 * Runs a client dataset through DataSetPipeline and checks what a report reads from it. The first
 * test fills, sorts and filters the dataset, then generates a one-band report whose texts must
 * follow that order and the fields' display formats. The second calls FieldValue directly, without
 * a report, before and after the dataset is rebuilt with other fields. In both, the pipeline works
 * on the live dataset, so closing or rebuilding it shows through a pipeline made earlier.
 */
#include "platform/report/dataset_pipeline.h"

#include <gtest/gtest.h>

#include "platform/data/field.h"
#include "platform/report/engine.h"
#include "tests/platform/report/layouts.h"

namespace orv::report {
namespace {

using data::FieldType;

TEST(DataSetPipeline, PrintsTheDatasetInItsOrderAndFilterWithItsFormats) {
  data::TClientDataSet ds("cdsRel");
  ds.AddField("NOME", FieldType::String, 40);
  ds.AddField("VALOR", FieldType::Decimal, 2).DisplayFormat = "#,0.00";
  ds.AddField("DATA", FieldType::Date);
  ds.AddField("QTD", FieldType::Integer);
  ds.AddField("FOTO", FieldType::Blob);
  ds.CreateDataSet();
  struct Row {
    const char* nome;
    const char* valor;
    const char* data;
    int qtd;
  } rows[] = {{"CARLA", "1234.5", "05/01/2025", 3}, {"ANA", "0.5", "06/01/2025", 1}, {"BRUNO", "7", "07/01/2025", 2}};
  for (const auto& r : rows) {
    ds.Append();
    ds.FieldByName("NOME").SetAsString(r.nome);
    ds.FieldByName("VALOR").SetAsDecimal(*orv::Decimal::Parse(r.valor));
    ds.FieldByName("DATA").SetAsString(r.data);
    ds.FieldByName("QTD").SetAsInteger(r.qtd);
    ds.Post();
  }
  // The rows went in as CARLA, ANA, BRUNO. The index turns that into ANA, BRUNO, CARLA, and the
  // filter drops ANA with QTD 1, which leaves BRUNO before CARLA.
  ds.SetIndexFieldNames("NOME");
  ds.SetFilter("QTD > 1");
  ds.SetFiltered(true);

  DataSetPipeline pipeline(ds);
  Layout l;
  l.pipeline = "Rel";
  l.bands = {test::MakeBand(BandKind::Detail, 5,
                            {test::DBText("dbNome", "NOME", 0, 0), test::DBText("dbValor", "VALOR", 50, 0),
                             test::DBText("dbData", "DATA", 80, 0), test::DBText("dbQtd", "QTD", 110, 0)})};
  Report r(l);
  r.SetPipeline("Rel", &pipeline);
  auto texts = test::PageTexts(Generate(r), 0);
  std::vector<std::string> expected = {"BRUNO", "7,00", "07/01/2025", "2", "CARLA", "1.234,50", "05/01/2025", "3"};
  EXPECT_EQ(texts, expected);
  // FOTO was not set on any row, so it has to read as null.
  EXPECT_TRUE(pipeline.FieldValue("FOTO").IsNull());
  EXPECT_EQ(pipeline.FieldValue("QTD").kind(), Value::Kind::Integer);

  ds.Close();
  EXPECT_TRUE(pipeline.Eof()) << "a closed dataset has no rows";
  EXPECT_EQ(test::PageTexts(Generate(r), 0).size(), 0u);
}

TEST(DataSetPipeline, FieldsReadByNameInAnyOrderAndAfterTheFieldsChange) {
  data::TClientDataSet ds("cdsRel");
  ds.AddField("A", FieldType::String, 5);
  ds.AddField("B", FieldType::String, 5);
  ds.AddField("C", FieldType::String, 5);
  ds.CreateDataSet();
  ds.AppendRecord({"a", "b", "c"});
  DataSetPipeline pipeline(ds);
  struct Caso {
    const char* campo;
    const char* valor;  // "" for null
  };
  // In order, repeated, backwards, in small letters, unknown.
  const Caso casos[] = {{"A", "a"}, {"B", "b"}, {"C", "c"}, {"C", "c"}, {"A", "a"},
                        {"c", "c"}, {"b", "b"}, {"X", ""},  {"B", "b"}, {"A", "a"}};
  // The unknown X gives a value whose text is empty, and the lookups after it must still find
  // their fields.
  for (const Caso& k : casos) EXPECT_EQ(pipeline.FieldValue(k.campo).AsString(), k.valor) << k.campo;

  // Other fields under the same pipeline: names found where they are now.
  ds.Close();
  while (ds.FieldCount() > 0) ds.RemoveField(ds.Fields(ds.FieldCount() - 1));
  // C and A return in swapped places and B is gone. A moved from index 0 to 1, so a position
  // remembered from the first round would give "c2" for A.
  ds.AddField("C", FieldType::String, 5);
  ds.AddField("A", FieldType::String, 5);
  ds.CreateDataSet();
  ds.AppendRecord({"c2", "a2"});
  for (const Caso& k : {Caso{"A", "a2"}, Caso{"B", ""}, Caso{"C", "c2"}, Caso{"A", "a2"}})
    EXPECT_EQ(pipeline.FieldValue(k.campo).AsString(), k.valor) << k.campo;
  // Names come in the order the fields were added, not sorted.
  EXPECT_EQ(pipeline.FieldNames(), (std::vector<std::string>{"C", "A"}));
}

}  // namespace
}  // namespace orv::report

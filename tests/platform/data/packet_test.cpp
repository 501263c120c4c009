/*
 * Checks the packets that carry a dataset's columns, rows and pending changes: written to and read
 * from XML, built from JSON, and handed from caller to dataset. The XML tests mostly save a
 * dataset, load the text into a second one and compare the two; others read packets with a foreign
 * encoding or type names. The last tests cover who may change a packet's rows once it is given
 * away, and how fields are found by name as the set of fields changes.
 */
#include <gtest/gtest.h>

#include "platform/data/dataset.h"
#include "platform/data/packet.h"
#include "platform/base/charset.h"
#include "tests/platform/data/sample.h"
#include "tests/support/temp_dir.h"

namespace orv::data {
namespace {

TDataPacket EveryType() {
  // Column S also carries a width, an origin and the required flag, which the round trip looks for
  // again.
  TDataPacket p = TDataPacket::FromColumns({{"S", FieldType::String, 20, 0, "TAB.S", true},
                                            {"I2", FieldType::Smallint},
                                            {"I4", FieldType::Integer},
                                            {"I8", FieldType::Largeint},
                                            {"B", FieldType::Boolean},
                                            {"F", FieldType::Float},
                                            {"D", FieldType::Decimal, 4, 18},
                                            {"DT", FieldType::Date},
                                            {"TM", FieldType::Time},
                                            {"TS", FieldType::DateTime},
                                            {"M", FieldType::Memo},
                                            {"BL", FieldType::Blob}});
  // The values are picked to be hard to carry: quotes, & and < need escaping in XML, the date is a
  // leap day, and the memo holds a line break. The last argument of the time counts tenths of a
  // millisecond, so 1230 reads back as 123 ms. The blob is given its length of 3 because its first
  // byte is zero, where a plain literal would end.
  p.AppendRow({"Ação & <\"aspas\">", 7, 70000, int64_t{9000000000}, true, 1234.5, *orv::Decimal::Parse("-12.3456"),
               orv::Date::FromYMD(2024, 2, 29), orv::Time::FromHMS(13, 45, 7, 1230),
               orv::DateTime{orv::Date::FromYMD(1999, 12, 31), orv::Time::FromHMS(23, 59, 58)}, "linha1\nlinha2",
               std::string("\x00\x01\xff", 3)});
  // B is the one value set here, so that false is told apart from null. S is null despite its
  // required flag, which AppendRow accepts.
  p.AppendRow({Variant::Null(), Variant::Null(), Variant::Null(), Variant::Null(), false, Variant::Null(),
               Variant::Null(), Variant::Null(), Variant::Null(), Variant::Null(), Variant::Null(), Variant::Null()});
  return p;
}

TEST(XmlPacket, RoundTripsEveryTypeAndNull) {
  TClientDataSet ds("cdsX");
  ds.SetData(EveryType());
  const std::string xml = ds.SaveToXml();
  EXPECT_NE(xml.find("<DATAPACKET Version=\"2.0\">"), std::string::npos);
  EXPECT_NE(xml.find("<FIELD attrname=\"S\" fieldtype=\"string\" WIDTH=\"20\" required=\"true\""), std::string::npos);
  // Dates are written as year, month and day without marks. A timestamp adds T and the time, with
  // three digits of milliseconds straight after the seconds.
  EXPECT_NE(xml.find("DT=\"20240229\""), std::string::npos);
  EXPECT_NE(xml.find("TS=\"19991231T23:59:58000\""), std::string::npos);

  TClientDataSet back("cdsY");
  back.LoadFromXml(xml);
  EXPECT_TRUE(back.Data() == ds.Data());
  // Saving the loaded copy must give the same text, so nothing is lost or reordered on a second
  // trip.
  EXPECT_EQ(back.SaveToXml(), xml);
  EXPECT_EQ(back.FieldByName("S").AsString(), "Ação & <\"aspas\">");
  EXPECT_EQ(back.FieldByName("D").AsDecimal().ToString(), "-12.3456");
  EXPECT_EQ(back.FieldByName("TM").AsTime().Millisecond(), 123);
  EXPECT_EQ(back.FieldByName("BL").AsString(), std::string("\x00\x01\xff", 3));
  EXPECT_EQ(back.FieldByName("S").Origin, "TAB.S");
  back.Next();
  EXPECT_TRUE(back.FieldByName("S").IsNull());
  EXPECT_FALSE(back.FieldByName("B").AsBoolean());
}

TEST(XmlPacket, RoundTripsThePendingChanges) {
  TClientDataSet ds("cdsX");
  ds.SetData(test::SamplePacket(test::ThreeRows()));
  // The three changes are of different kinds: an edit that also sets a value to null, a deletion,
  // and an inserted row with a null name. Each has to come back with its kind and its old and new
  // values.
  ds.Edit();
  ds.FieldByName("VALOR").Clear();
  ds.FieldByName("NOME").SetAsString("Ana Maria");
  ds.Post();
  ds.Next();
  ds.Delete();
  ds.Append();
  ds.FieldByName("ID").SetAsInteger(4);
  ds.FieldByName("NOME").Clear();
  ds.Post();
  TClientDataSet back("cdsY");
  back.LoadFromXml(ds.SaveToXml());
  EXPECT_EQ(back.SaveToXml(), ds.SaveToXml());
  const auto a = ds.Delta(), b = back.Delta();
  // ASSERT ends the test if changes are missing, before the loop indexes b by the count of a.
  ASSERT_EQ(b.size(), 3u);
  for (size_t i = 0; i < a.size(); ++i) {
    EXPECT_EQ(a[i].Kind, b[i].Kind);
    EXPECT_EQ(a[i].OldValues, b[i].OldValues);
    EXPECT_EQ(a[i].NewValues, b[i].NewValues);
  }
}

TEST(XmlPacket, ReadsAFileWrittenByTheOtherTool) {
  // Windows-1252 text without an encoding declaration, as older packets come.
  const std::string xml = orv::Utf8ToWin1252(
      "<?xml version=\"1.0\" standalone=\"yes\"?><DATAPACKET Version=\"2.0\"><METADATA><FIELDS>"
      "<FIELD attrname=\"CO_CID10\" fieldtype=\"string\" WIDTH=\"4\"/>"
      "<FIELD attrname=\"NO_CID10_FILTRO\" fieldtype=\"string\" WIDTH=\"250\"/>"
      "</FIELDS><PARAMS/></METADATA><ROWDATA>"
      "<ROW CO_CID10=\"A009\" NO_CID10_FILTRO=\"Cólera não especificada\"/>"
      "<ROW CO_CID10=\"A00\"/>"
      "</ROWDATA></DATAPACKET>");
  orv::test::TempDir dir;
  orv::test::WriteFile(dir / "CIDCOMPLETO.XML", xml);
  TClientDataSet cds("cdsCID");
  cds.LoadFromFile((dir / "CIDCOMPLETO.XML").string());
  EXPECT_EQ(cds.RecordCount(), 2);
  EXPECT_EQ(cds.FieldByName("NO_CID10_FILTRO").AsString(), "Cólera não especificada");
  cds.Next();
  // The second row has no such attribute, and an absent attribute reads as null.
  EXPECT_TRUE(cds.FieldByName("NO_CID10_FILTRO").IsNull());
  cds.SaveToFile((dir / "copia.xml").string());
  TClientDataSet again("cdsCID2");
  again.LoadFromFile((dir / "copia.xml").string());
  EXPECT_EQ(again.SaveToXml(), cds.SaveToXml());
}

TEST(XmlPacket, ColumnNamesThatAreNoXmlNamesSurvive) {
  TClientDataSet ds("cdsRdb");
  ds.LoadFromColumns({{"RDB$FIELD_NAME", FieldType::String, 31}, {"Cód. Usuário", FieldType::Integer}, {"1A", FieldType::Integer}},
                     {{Variant("CD_UNIDADE"), Variant(7), Variant(1)}});
  const std::string xml = ds.SaveToXml();
  // A $ may not stand in an XML name, so it is written as its hexadecimal code between _x and _.
  // The reader has to undo this; the space in the second name and the leading digit of the third
  // raise the same problem.
  EXPECT_NE(xml.find("RDB_x0024_FIELD_NAME=\"CD_UNIDADE\""), std::string::npos);
  TClientDataSet back("cdsBack");
  back.LoadFromXml(xml);
  EXPECT_EQ(back.FieldByName("RDB$FIELD_NAME").AsString(), "CD_UNIDADE");
  EXPECT_EQ(back.FieldByName("Cód. Usuário").AsInteger(), 7);
  EXPECT_EQ(back.FieldByName("1A").AsInteger(), 1);
}

TEST(XmlPacket, ReadsTheTypeNamesOfOtherWriters) {
  const std::string xml =
      "<?xml version=\"1.0\" encoding=\"UTF-8\"?><DATAPACKET Version=\"2.0\"><METADATA><FIELDS>"
      "<FIELD attrname=\"A\" fieldtype=\"fixed\" DECIMALS=\"2\" WIDTH=\"15\"/>"
      "<FIELD attrname=\"B\" fieldtype=\"r8\" SUBTYPE=\"Money\"/>"
      "<FIELD attrname=\"C\" fieldtype=\"dateTime\"/>"
      "<FIELD attrname=\"D\" fieldtype=\"string.uni\" WIDTH=\"10\"/>"
      "<FIELD attrname=\"E\" fieldtype=\"ui2\"/>"
      "<FIELD attrname=\"F\" fieldtype=\"bin.hex\" SUBTYPE=\"Text\"/>"
      "</FIELDS></METADATA><ROWDATA>"
      "<ROW A=\"12.3\" B=\"4.5\" C=\"20240131T08:30:00000\" D=\"ção\" E=\"7\" F=\"texto longo\"/>"
      "</ROWDATA></DATAPACKET>";
  TClientDataSet ds("cdsX");
  ds.LoadFromXml(xml);
  // The type depends on more than fieldtype: "fixed" becomes a decimal whose DECIMALS pads 12.3 to
  // "12.30", and "bin.hex" with the Text subtype becomes a memo.
  EXPECT_EQ(ds.FieldByName("A").DataType, FieldType::Decimal);
  EXPECT_EQ(ds.FieldByName("A").AsDecimal().ToString(), "12.30");
  EXPECT_EQ(ds.FieldByName("B").AsFloat(), 4.5);
  EXPECT_EQ(ds.FieldByName("C").AsString(), "31/01/2024 08:30:00");
  EXPECT_EQ(ds.FieldByName("D").AsString(), "ção");
  EXPECT_EQ(ds.FieldByName("E").AsInteger(), 7);
  EXPECT_EQ(ds.FieldByName("F").DataType, FieldType::Memo);
  EXPECT_EQ(ds.FieldByName("F").AsString(), "texto longo");
}

TEST(XmlPacket, RefusesWhatIsNoPacket) {
  TClientDataSet ds("cdsX");
  // In order: no text, another root element, a packet without columns, an unknown column type, and
  // a tag cut short.
  const char* bad[] = {"", "<ROOT/>", "<DATAPACKET><METADATA><FIELDS/></METADATA></DATAPACKET>",
                       "<DATAPACKET><METADATA><FIELDS><FIELD attrname=\"A\" fieldtype=\"nested\"/></FIELDS>"
                       "</METADATA></DATAPACKET>",
                       "<DATAPACKET"};
  for (const char* xml : bad) EXPECT_THROW(ds.LoadFromXml(xml), EDatabaseError) << xml;
  // A failed load must not leave the dataset open with half a packet.
  EXPECT_FALSE(ds.Active());
  EXPECT_THROW(ds.LoadFromFile("/nao/existe.xml"), EDatabaseError);
}

TEST(JsonPacket, BuildsTextFieldsFromTheFirstObject) {
  TClientDataSet ds("cdsUser");
  // The first object alone sets the columns. Names and values lose their outer spaces, numbers
  // become text, and a value of only spaces becomes null. Later objects are matched by name, so
  // their order does not matter and the unknown EXTRA is dropped.
  ds.SetData(PacketFromJsonArray(R"([{" ZNOME ":" Ana ","CODIGO":12,"VAZIO":"  "},
                                     {"CODIGO":"13","EXTRA":"x","ZNOME":"Bia"}])"));
  ASSERT_EQ(ds.FieldCount(), 3u);
  EXPECT_EQ(ds.Fields(0).FieldName, "ZNOME");
  EXPECT_EQ(ds.Fields(0).Size, 256);
  EXPECT_EQ(ds.FieldByName("ZNOME").AsString(), "Ana");
  EXPECT_EQ(ds.FieldByName("CODIGO").AsString(), "12");
  EXPECT_TRUE(ds.FieldByName("VAZIO").IsNull());
  ds.Next();
  EXPECT_EQ(ds.FieldByName("ZNOME").AsString(), "Bia");
  EXPECT_EQ(ds.FindField("EXTRA"), nullptr);
  // With no first object there is nothing to take the columns from, so an empty array is refused.
  EXPECT_THROW(PacketFromJsonArray("[]"), EDatabaseError);
  EXPECT_THROW(PacketFromJsonArray("[1,2]"), EDatabaseError);
  EXPECT_THROW(PacketFromJsonArray("{\"a\":1}"), EDatabaseError);
  EXPECT_THROW(PacketFromJsonArray("[{"), EDatabaseError);
}

// A packet kept by its caller stays as it was whatever the dataset it was given to does; a reader's
// result no one keeps is taken as it is.
TEST(PacketOwnership, AKeptPacketIsCopiedAndAResultIsTaken) {
  const TDataPacket kept = test::SamplePacket(test::ThreeRows());
  // The packet is given once as a temporary copy and once directly. In both rounds the dataset
  // edits a row and adds another, and the kept packet must still show its three names.
  for (bool by_value : {true, false}) {
    TClientDataSet ds("cds");
    if (by_value)
      ds.SetData(TDataPacket(kept));  // a second holder of the same rows
    else
      ds.SetData(kept);
    ds.First();
    ds.Edit();
    ds.FieldByName("NOME").SetAsString("Alterada");
    ds.Post();
    ds.Append();
    ds.FieldByName("ID").SetAsInteger(4);
    ds.Post();
    TClientDataSet again("cdsAgain");
    again.SetData(kept);
    EXPECT_EQ(test::Column(again, "NOME"), (std::vector<std::string>{"Ana", "Bruno", "Carla"})) << by_value;
  }
  TClientDataSet taken("cdsTaken");
  taken.SetData(test::SamplePacket(test::ThreeRows()));
  EXPECT_EQ(test::Column(taken, "ID"), (std::vector<std::string>{"1", "2", "3"}));
}

// Wide datasets find their fields by name without regard to case, also after fields come and go.
TEST(FieldLookup, AWideDatasetFindsItsFieldsAsTheyChange) {
  std::vector<ColumnDef> columns;
  for (int i = 0; i < 12; ++i) columns.push_back({"Coluna" + std::to_string(i), FieldType::Integer});
  columns.push_back({"AÇÃO", FieldType::String, 10});
  TClientDataSet ds("cdsLargo");
  ds.SetData(TDataPacket::FromColumns(columns));
  ASSERT_EQ(ds.FieldCount(), 13u);
  // Addresses are compared, so the lookup must return the dataset's own field and not merely one
  // of the same name.
  EXPECT_EQ(ds.FindField("COLUNA11"), &ds.Fields(11));
  EXPECT_EQ(ds.FindField("coluna0"), &ds.Fields(0));
  // Case is folded beyond plain ASCII letters, but accents still count.
  EXPECT_EQ(ds.FindField("ação"), &ds.Fields(12));
  EXPECT_EQ(ds.FindField("ACAO"), nullptr) << "accents count";
  EXPECT_EQ(ds.FindField("COLUNA12"), nullptr);
  TField& calc = ds.AddField("Total", FieldType::Integer, 0, FieldKind::Calculated);
  EXPECT_EQ(ds.FindField("TOTAL"), &calc);
  // The reference calc must not be used after this call; the lookup has to forget the name as
  // well.
  ds.RemoveField(calc);
  EXPECT_EQ(ds.FindField("TOTAL"), nullptr);
  ds.Close();
  EXPECT_EQ(ds.FindField("COLUNA3"), nullptr) << "the fields made at the open went with the close";
  // Opening again makes new fields, and the lookup must lead to these and not to the ones dropped
  // at the close.
  ds.SetData(TDataPacket::FromColumns(columns));
  EXPECT_EQ(ds.FindField("COLUNA3"), &ds.Fields(3));
}

}  // namespace
}  // namespace orv::data

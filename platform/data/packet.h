// Data packets in files and texts: the XML data packet (DATAPACKET 2.0: METADATA/FIELDS and
// ROWDATA/ROW, pending changes marked by RowState) and a JSON array of objects.
#pragma once

#include <string>
#include <string_view>

#include "platform/data/dataset.h"

namespace orv::data {

// Throws EDatabaseError when the text is no data packet.
TDataPacket PacketFromXml(std::string_view xml);
std::string PacketToXml(const TDataPacket& packet);

// Fields: the keys of the first object, trimmed, each a text of `text_size` characters; every
// element is a row; values are taken as text without padding spaces, blank ones as null; keys the
// first object lacks are ignored. Throws EDatabaseError for an empty array or a first element that is no object.
TDataPacket PacketFromJsonArray(std::string_view json, int text_size = 256);

}  // namespace orv::data

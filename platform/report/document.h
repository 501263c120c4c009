// A generated report: pages of drawing commands in millimetres from the page's top left corner.
// Devices (PDF, spreadsheet, document) read it; nothing here knows about bands or pipelines.
#pragma once

#include <memory>
#include <optional>
#include <string>
#include <variant>
#include <vector>

#include "platform/base/decimal.h"
#include "platform/report/layout.h"

namespace orv::report {

struct DrawText {
  double left, top, width, height;
  std::string text;
  Font font;
  Align align = Align::Left;
  bool word_wrap = false;
  bool fill = false;  // paint `background` behind the text
  uint32_t background = 0xFFFFFF;
  std::optional<orv::Decimal> number;  // the value behind a number, for spreadsheets
  std::string number_format;           // its display format
  BandKind band = BandKind::Detail;
  bool needs_page_count = false;       // resolved once the page count is known
  SysVarKind sysvar = SysVarKind::PageNumber;
  std::string sysvar_format;           // prefix and format used when resolving
};

struct DrawLine {
  double x1, y1, x2, y2;
  double width;
  PenStyle style;
  uint32_t color;
};

struct DrawRect {
  double left, top, width, height;
  ShapeKind shape = ShapeKind::Rectangle;
  double pen_width = 0.2;  // 0: no border
  PenStyle style = PenStyle::Solid;
  uint32_t pen_color = 0;
  bool fill = false;
  uint32_t fill_color = 0xFFFFFF;
};

struct DrawImage {
  double left, top, width, height;
  std::shared_ptr<const std::string> bytes;  // PNG or JPEG
  bool keep_aspect = true;
};

// One drawing of a page, as small as its kind needs: a long list holds hundreds of thousands.
struct DrawCommand {
  enum class Kind { Text, Line, Rect, Image };  // in the order of `what`
  std::variant<DrawText, DrawLine, DrawRect, DrawImage> what;

  Kind kind() const { return static_cast<Kind>(what.index()); }
  DrawText& text() { return std::get<DrawText>(what); }
  const DrawText& text() const { return std::get<DrawText>(what); }
  const DrawLine& line() const { return std::get<DrawLine>(what); }
  const DrawRect& rect() const { return std::get<DrawRect>(what); }
  const DrawImage& image() const { return std::get<DrawImage>(what); }
};

struct PageOut {
  std::vector<DrawCommand> commands;
};

struct Document {
  double page_width = 210, page_height = 297;
  Page page;  // margins, for devices that lay text out again
  std::string title, author;
  std::vector<PageOut> pages;
};

}  // namespace orv::report

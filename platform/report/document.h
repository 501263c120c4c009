// A generated report: pages of drawing commands in millimetres from the page's top left corner.
// Devices (PDF, spreadsheet, document) read it; nothing here knows about bands or pipelines.
#pragma once

#include <memory>
#include <optional>
#include <string>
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

struct DrawCommand {
  enum class Kind { Text, Line, Rect, Image } kind;
  DrawText text{};
  DrawLine line{};
  DrawRect rect{};
  DrawImage image{};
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

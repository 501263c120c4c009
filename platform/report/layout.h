// The band layout of a report as pure data: pages, bands, groups and components. A layout names
// pipelines, fields and components, never code; handlers are bound to it by name (report.h).
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace orv::report {

// Lengths are millimetres; positions are relative to the band (or region) that holds them.

// Millimetres in a typographic point (font sizes are in points).
constexpr double kMmPorPonto = 25.4 / 72.0;

struct Font {
  std::string name = "Arial";  // printer-style names ("Draft 10cpi", "Sans Serif 6cpi") are mapped
  double size = 8;              // points
  bool bold = false;
  bool italic = false;
  bool underline = false;
  uint32_t color = 0x000000;    // 0xRRGGBB
  bool operator==(const Font&) const = default;
};

enum class Align { Left, Center, Right };

enum class ComponentKind {
  Label,           // caption
  DBText,          // pipeline field
  Memo,            // caption with line breaks, wrapped
  DBMemo,          // pipeline field, wrapped
  DBCalc,          // sum, count, min, max or average of a field, per group or report
  Variable,        // value set by its calc hook (handler by name, or a hook the layout names)
  SystemVariable,  // page number, page count, print date and time
  Image,           // picture carried in the layout (PNG or JPEG bytes)
  DBImage,         // picture from a pipeline blob field
  Line,
  Shape,
  Region,          // a box grouping child components; hiding it hides them
  CheckBox,        // ticked when `checked`, or when the field equals `checked_value`
  BarCode,         // Code 39 of the caption or of the field
  PageBreak,       // starts a new page at its position
  SubReport,       // a child report over its own pipeline, printed inside the band
};

enum class CalcKind { Sum, Count, Min, Max, Average };
enum class SysVarKind { PageNumber, PageCount, PageNofM, PrintDateTime, PrintDate, PrintTime };
enum class LineKind { Horizontal, Vertical };
enum class PenStyle { Solid, Dash, Dot, Double };
enum class ShapeKind { Rectangle, RoundRect, Ellipse };
enum class ResetScope { Never, Report, Page, Group };

struct Layout;

struct Component {
  ComponentKind kind = ComponentKind::Label;
  std::string name;
  double left = 0, top = 0, width = 20, height = 5;
  bool visible = true;

  Font font;
  Align align = Align::Left;
  bool transparent = true;
  uint32_t background = 0xFFFFFF;
  bool word_wrap = false;
  bool stretch = false;   // memos: grow downwards to hold the whole text (the band grows too)
  bool auto_size = false; // labels: width follows the text

  std::string caption;         // labels, memos (lines joined by "\n"), static bar code data, prefix of system variables
  std::string pipeline;        // data components: pipeline user name; empty = the band's report pipeline
  std::string field;           // data components: field name
  std::string display_format;  // see display_format.h; system variables: date/time format

  // DBCalc
  CalcKind calc = CalcKind::Sum;
  std::string reset_group;     // group name whose break restarts the calc; empty = whole report
  bool look_ahead = false;     // show the final value of the group (or report) where it prints

  // Variable
  std::string calc_hook;       // a calc registered on the report under this name
  ResetScope reset = ResetScope::Report;

  // SystemVariable
  SysVarKind sysvar = SysVarKind::PageNumber;

  // Line and Shape
  LineKind line = LineKind::Horizontal;
  ShapeKind shape = ShapeKind::Rectangle;
  PenStyle pen_style = PenStyle::Solid;
  double pen_width = 0.2;      // mm
  uint32_t pen_color = 0x000000;
  bool fill = false;           // shapes and regions: paint the background colour

  // Image and DBImage
  std::string picture;         // Image: the picture's bytes (base64 in the layout file)
  bool keep_aspect = true;     // false: stretched to the box

  // CheckBox
  bool checked = false;
  std::string checked_value = "S";

  // BarCode
  double bar_width = 0.254;    // narrow bar, mm; wide bars are three times as wide
  bool show_text = true;

  // Region: children; SubReport: one child layout in `subreport`.
  std::vector<Component> children;
  std::vector<Layout> subreport;

  bool operator==(const Component&) const;
};

enum class BandKind { Title, PageHeader, GroupHeader, Detail, GroupFooter, Summary, PageFooter };

struct Band {
  BandKind kind = BandKind::Detail;
  std::string group;           // group bands: the group's name
  double height = 10;
  bool visible = true;
  bool new_page = false;       // title and summary: on a page of their own
  bool print_on_first_page = true;   // page header and footer
  bool print_on_last_page = true;
  // Detail in columns, filled left to right: column count, column width (0 = page width / count).
  int columns = 1;
  double column_width = 0;
  std::vector<Component> components;
  bool operator==(const Band&) const = default;
};

struct Group {
  std::string name;
  std::string break_field;     // of the layout's pipeline
  bool keep_together = false;  // start on a new page when the whole group does not fit on this one
  bool new_page = false;       // every group starts a page
  bool reprint_header = false; // repeat the header on pages the group continues on
  bool operator==(const Group&) const = default;
};

struct Page {
  std::string paper = "A4";    // "A4", "Letter", "Carta", "Legal", "Custom"
  bool landscape = false;
  double width = 210, height = 297;  // taken from the paper name unless "Custom"
  double margin_left = 6.35, margin_top = 6.35, margin_right = 6.35, margin_bottom = 6.35;
  bool operator==(const Page&) const = default;
};

struct Layout {
  std::string name = "Report";       // report name: band handlers are bound by it and the band index
  std::string pipeline;              // user name of the pipeline that drives the detail band
  std::string device_type = "Screen";
  bool two_pass = false;             // run the generation twice so handlers know the page count
  Page page;
  std::vector<Group> groups;         // outermost first
  std::vector<Band> bands;           // band index = position here
  bool operator==(const Layout&) const = default;
};

// The fields a layout names, as (pipeline user name, field) in the order met: its groups' break fields,
// then its components' fields band by band (inside regions and subreports too, each subreport with its
// own pipeline). A component without a pipeline of its own reads its layout's. Repeats are kept.
struct LayoutField {
  std::string pipeline, field;
};
std::vector<LayoutField> LayoutFields(const Layout& layout);

// Paper sizes by name (portrait); false for an unknown name.
bool PaperSize(const std::string& paper, double& width, double& height);
// Width and height of the page as it prints, landscape applied.
void PageExtent(const Page& page, double& width, double& height);

}  // namespace orv::report

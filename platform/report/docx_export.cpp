/*
 * Writes a generated document as a word-processing package. BuildGrid gives rows of text cells,
 * and DocumentXml turns each row into a paragraph whose tab stops stand for the cells' horizontal
 * places and whose spacing stands for the gap to the row above. WriteDocx builds the XML parts in
 * memory and then hands them to libzip, reporting failures as exceptions.
 */
#include "platform/report/docx_export.h"

#include <zip.h>

#include <algorithm>
#include <cmath>
#include <stdexcept>
#include <string>

#include "platform/report/engine.h"
#include "platform/report/export_grid.h"
#include "platform/report/text_metrics.h"

namespace orv::report {
namespace {

// A twip is 1/1440 inch, so 25.4 mm give 1440 twips and 10 mm round to 567.
constexpr double kTwipsPerMm = 1440.0 / 25.4;

int Twips(double mm) { return (int)std::lround(mm * kTwipsPerMm); }

// The cast below keeps bytes of 0x80 and above from counting as negative, so the bytes of UTF-8
// letters pass unchanged.
void AppendEscaped(std::string& out, std::string_view text) {
  for (char c : text) {
    switch (c) {
      case '&': out += "&amp;"; break;
      case '<': out += "&lt;"; break;
      case '>': out += "&gt;"; break;
      case '"': out += "&quot;"; break;
      default:
        // XML 1.0 has no place for other control characters.
        if ((unsigned char)c >= 0x20 || c == '\t') out += c;
    }
  }
}

std::string Attr(std::string_view text) {
  std::string s;
  AppendEscaped(s, text);
  return s;
}

// A newline inside w:t makes no line break in Word, so the text is cut at each '\n' with a w:br
// run between the pieces: "a\nb" gives run, break, run. Each piece repeats the properties, since
// formatting does not carry over to the next run.
void AppendRun(std::string& out, const DrawText& t) {
  std::string props = "<w:rPr><w:rFonts w:ascii=\"" + Attr(FontFamily(t.font.name)) + "\" w:hAnsi=\"" +
                      Attr(FontFamily(t.font.name)) + "\" w:cs=\"" + Attr(FontFamily(t.font.name)) + "\"/>";
  if (t.font.bold) props += "<w:b/>";
  if (t.font.italic) props += "<w:i/>";
  if (t.font.underline) props += "<w:u w:val=\"single\"/>";
  char color[16];
  std::snprintf(color, sizeof color, "%06X", t.font.color & 0xFFFFFF);
  if ((t.font.color & 0xFFFFFF) != 0) props += std::string("<w:color w:val=\"") + color + "\"/>";
  // w:sz counts half points, so 9.5 pt gives 19. The floor of 2 keeps a zero size out of the file.
  int half_points = std::max(2, (int)std::lround(t.font.size * 2));
  props += "<w:sz w:val=\"" + std::to_string(half_points) + "\"/></w:rPr>";
  size_t start = 0;
  while (true) {
    size_t nl = t.text.find('\n', start);
    std::string_view line = std::string_view(t.text).substr(start, nl == std::string::npos ? std::string::npos : nl - start);
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    out += "<w:r>" + props + "<w:t xml:space=\"preserve\">";
    AppendEscaped(out, line);
    out += "</w:t></w:r>";
    if (nl == std::string::npos) break;
    out += "<w:r><w:br/></w:r>";
    start = nl + 1;
  }
}

std::string DocumentXml(const Document& doc) {
  Grid grid = BuildGrid(doc);
  const double margin_left = doc.page.margin_left;
  std::string body;
  int page = 0;
  double prev_bottom = doc.page.margin_top;
  for (const GridRow& row : grid.rows) {
    if (row.page != page) {
      body += "<w:p><w:r><w:br w:type=\"page\"/></w:r></w:p>";
      page = row.page;
      prev_bottom = doc.page.margin_top;
    }
    double line_height = 0;
    for (const GridCell& c : row.cells) line_height = std::max(line_height, c.text->font.size * kMmPorPonto * 1.2);
    std::string tabs;
    std::string runs;
    double cursor = 0;
    for (const GridCell& c : row.cells) {
      const DrawText& t = *c.text;
      // Stops are measured from the left margin. A right-aligned text at 150 mm, 30 mm wide, with
      // a 10 mm margin gets a right stop at 170 mm, 9638 twips, and so ends there.
      double stop = t.left - margin_left;
      const char* kind = "left";
      if (t.align == Align::Right) stop = t.left + t.width - margin_left, kind = "right";
      else if (t.align == Align::Center) stop = t.left + t.width / 2 - margin_left, kind = "center";
      // A text at the margin needs no tab, and one whose stop lies within half a millimetre of the
      // last stop is parted from its neighbour by a space instead.
      if (stop > cursor + 0.5) {
        tabs += std::string("<w:tab w:val=\"") + kind + "\" w:pos=\"" + std::to_string(Twips(stop)) + "\"/>";
        runs += "<w:r><w:tab/></w:r>";
        cursor = stop;
      } else if (!runs.empty()) {
        runs += "<w:r><w:t xml:space=\"preserve\"> </w:t></w:r>";
      }
      AppendRun(runs, t);
    }
    // Rows that overlap would give a negative gap, which is held at 0.
    double before = std::max(0.0, row.top - prev_bottom);
    body += "<w:p><w:pPr>";
    if (!tabs.empty()) body += "<w:tabs>" + tabs + "</w:tabs>";
    body += "<w:spacing w:before=\"" + std::to_string(Twips(before)) + "\" w:after=\"0\" w:line=\"" +
            std::to_string(std::max(Twips(line_height), 1)) + "\" w:lineRule=\"atLeast\"/></w:pPr>";
    body += runs + "</w:p>";
    prev_bottom = row.top + line_height;
  }
  // The section properties go last in w:body, where they set the page size and margins of the
  // whole document.
  const Page& pg = doc.page;
  std::string sect = "<w:sectPr><w:pgSz w:w=\"" + std::to_string(Twips(doc.page_width)) + "\" w:h=\"" +
                     std::to_string(Twips(doc.page_height)) + "\"" +
                     (doc.page_width > doc.page_height ? " w:orient=\"landscape\"" : "") +
                     "/><w:pgMar w:top=\"" + std::to_string(Twips(pg.margin_top)) + "\" w:right=\"" +
                     std::to_string(Twips(pg.margin_right)) + "\" w:bottom=\"" + std::to_string(Twips(pg.margin_bottom)) +
                     "\" w:left=\"" + std::to_string(Twips(pg.margin_left)) +
                     "\" w:header=\"0\" w:footer=\"0\" w:gutter=\"0\"/></w:sectPr>";
  return "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\n"
         "<w:document xmlns:w=\"http://schemas.openxmlformats.org/wordprocessingml/2006/main\"><w:body>" +
         body + sect + "</w:body></w:document>";
}

// The part names here, the targets in kRels and the entry names in WriteDocx have to agree.
const char kContentTypes[] =
    "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\n"
    "<Types xmlns=\"http://schemas.openxmlformats.org/package/2006/content-types\">"
    "<Default Extension=\"rels\" ContentType=\"application/vnd.openxmlformats-package.relationships+xml\"/>"
    "<Default Extension=\"xml\" ContentType=\"application/xml\"/>"
    "<Override PartName=\"/word/document.xml\" "
    "ContentType=\"application/vnd.openxmlformats-officedocument.wordprocessingml.document.main+xml\"/>"
    "<Override PartName=\"/docProps/core.xml\" ContentType=\"application/vnd.openxmlformats-package.core-properties+xml\"/>"
    "</Types>";

const char kRels[] =
    "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\n"
    "<Relationships xmlns=\"http://schemas.openxmlformats.org/package/2006/relationships\">"
    "<Relationship Id=\"rId1\" "
    "Type=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships/officeDocument\" "
    "Target=\"word/document.xml\"/>"
    "<Relationship Id=\"rId2\" "
    "Type=\"http://schemas.openxmlformats.org/package/2006/relationships/metadata/core-properties\" "
    "Target=\"docProps/core.xml\"/>"
    "</Relationships>";

std::string CoreXml(const Document& doc) {
  return "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\n"
         "<cp:coreProperties xmlns:cp=\"http://schemas.openxmlformats.org/package/2006/metadata/core-properties\" "
         "xmlns:dc=\"http://purl.org/dc/elements/1.1/\"><dc:title>" +
         Attr(doc.title) + "</dc:title><dc:creator>" + Attr(doc.author) + "</dc:creator></cp:coreProperties>";
}

}  // namespace

void WriteDocx(const Document& doc, const std::filesystem::path& path) {
  // libzip reads these buffers only in zip_close, and the 0 passed with them leaves their
  // ownership here, so the array has to live until the archive is closed.
  const std::string parts[][2] = {
      {"[Content_Types].xml", kContentTypes},
      {"_rels/.rels", kRels},
      {"docProps/core.xml", CoreXml(doc)},
      {"word/document.xml", DocumentXml(doc)},
  };
  int error = 0;
  zip_t* zip = zip_open(path.c_str(), ZIP_CREATE | ZIP_TRUNCATE, &error);
  if (!zip) throw std::runtime_error("não foi possível criar o documento " + path.string());
  for (const auto& part : parts) {
    zip_source_t* src = zip_source_buffer(zip, part[1].data(), part[1].size(), 0);
    if (!src || zip_file_add(zip, part[0].c_str(), src, ZIP_FL_ENC_UTF_8 | ZIP_FL_OVERWRITE) < 0) {
      // zip_file_add takes the source over only when it succeeds. The error text is copied before
      // zip_discard frees the archive that holds it.
      if (src) zip_source_free(src);
      std::string why = zip_strerror(zip);
      zip_discard(zip);
      throw std::runtime_error("erro ao gravar o documento: " + why);
    }
  }
  if (zip_close(zip) != 0) {
    // A failed zip_close leaves the archive open, so it still has to be discarded.
    std::string why = zip_strerror(zip);
    zip_discard(zip);
    throw std::runtime_error("erro ao gravar o documento: " + why);
  }
}

void ExportDocx(Report& report, const std::filesystem::path& path) { WriteDocx(Generate(report), path); }

}  // namespace orv::report

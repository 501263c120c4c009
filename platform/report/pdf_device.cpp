/*
 * Draws a generated Document into a PDF, page by page and command by command, turning millimetres
 * into points on the way. Texts are shaped by pango through a cache; plain single lines then wait
 * as glyph runs grouped by font and colour, while clipped, underlined or wrapped ones are drawn at
 * once. The waiting runs are flushed before a shape, a picture or a filled text box and at the end
 * of each page, so they land on the right page and beneath what follows. The current source colour
 * is remembered to skip repeated settings, so every colour change outside SetColor's caller must
 * go through that same record.
 */
#include "platform/report/pdf_device.h"

#include <cairo-pdf.h>
#include <pango/pangocairo.h>

#include <algorithm>
#include <cstdio>
#include <map>
#include <optional>
#include <set>
#include <unordered_map>
#include <unordered_set>
#include <stdexcept>

#include "platform/report/engine.h"
#include "platform/report/image_decode.h"
#include "platform/report/pango_fonts.h"

namespace orv::report {
namespace {

constexpr double kPt = 1.0 / kMmPorPonto;  // points per millimetre

// Splits 0xRRGGBB into the 0 to 1 channels cairo takes: 0xFF8000 gives 1.0, about 0.502 and 0.
void SetColor(cairo_t* cr, uint32_t rgb) {
  cairo_set_source_rgb(cr, ((rgb >> 16) & 0xFF) / 255.0, ((rgb >> 8) & 0xFF) / 255.0, (rgb & 0xFF) / 255.0);
}

void SetPen(cairo_t* cr, double width_mm, PenStyle style) {
  // The floor of 0.05 mm keeps a zero width visible and keeps the dash lengths above zero, since
  // cairo rejects a pattern that is all zeros. Dashes scale with the pen: at 2 points wide, Dash
  // draws 8 on and 4 off, Dot 2 on and 3 off.
  double w = std::max(width_mm, 0.05) * kPt;
  cairo_set_line_width(cr, w);
  switch (style) {
    case PenStyle::Dash: {
      double d[] = {w * 4, w * 2};
      cairo_set_dash(cr, d, 2, 0);
      break;
    }
    case PenStyle::Dot: {
      double d[] = {w, w * 1.5};
      cairo_set_dash(cr, d, 2, 0);
      break;
    }
    default:
      // The dash pattern stays in the cairo context, so a solid pen has to clear what an earlier
      // one left.
      cairo_set_dash(cr, nullptr, 0, 0);
  }
}

// Owns the cairo and pango objects for one output file. It holds the document by reference, so the
// document must outlive it, and Write can run only once because it finishes the surface.
class PdfWriter {
 public:
  PdfWriter(const Document& doc, const std::filesystem::path& path) : doc_(doc) {
    surface_ = cairo_pdf_surface_create(path.c_str(), doc.page_width * kPt, doc.page_height * kPt);
    if (cairo_surface_status(surface_) != CAIRO_STATUS_SUCCESS) {
      std::string why = cairo_status_to_string(cairo_surface_status(surface_));
      // A throwing constructor gets no destructor call, so the surface is released here. Cairo
      // returns an error surface rather than null, which is why the status is what gets tested.
      cairo_surface_destroy(surface_);
      throw std::runtime_error("não foi possível criar o PDF " + path.string() + ": " + why);
    }
    if (!doc.title.empty()) cairo_pdf_surface_set_metadata(surface_, CAIRO_PDF_METADATA_TITLE, doc.title.c_str());
    if (!doc.author.empty()) cairo_pdf_surface_set_metadata(surface_, CAIRO_PDF_METADATA_AUTHOR, doc.author.c_str());
    cairo_pdf_surface_set_metadata(surface_, CAIRO_PDF_METADATA_CREATOR, "Orvalune");
    cr_ = cairo_create(surface_);
    layout_ = pango_cairo_create_layout(cr_);
    PrepareLayout(layout_);
    // The scratch layout shares the context of layout_, and so do the layouts Shape keeps. They
    // all get the options PrepareLayout has just set.
    scratch_ = pango_layout_new(pango_layout_get_context(layout_));
  }

  ~PdfWriter() {
    // After a complete Write nothing is pending; an exception midway can leave runs that still
    // hold font references.
    for (auto& run : pending_) cairo_scaled_font_destroy(run.font);
    ClearShaped();
    for (auto& [key, s] : images_)
      if (s) cairo_surface_destroy(s);
    if (scratch_) g_object_unref(scratch_);
    if (layout_) g_object_unref(layout_);
    if (cr_) cairo_destroy(cr_);
    if (surface_) cairo_surface_destroy(surface_);
  }

  // The path serves only the error message here; the constructor has already opened the file.
  void Write(const std::filesystem::path& path) {
    if (doc_.pages.empty()) {
      cairo_show_page(cr_);  // a PDF always has a page, blank when nothing printed
    }
    for (const auto& page : doc_.pages) {
      for (const auto& cmd : page.commands) {
        if (const auto* t = std::get_if<DrawText>(&cmd.what)) {
          Text(*t);
          continue;
        }
        Flush();  // what a shape or picture paints keeps its place between the texts
        switch (cmd.kind()) {
          case DrawCommand::Kind::Line: Line(cmd.line()); break;
          case DrawCommand::Kind::Rect: Rect(cmd.rect()); break;
          case DrawCommand::Kind::Image: Image(cmd.image()); break;
          case DrawCommand::Kind::Text: break;
        }
      }
      // Runs still waiting belong to this page and must be drawn before it is emitted.
      Flush();
      cairo_show_page(cr_);
    }
    // Finishing writes out the rest of the file, so the status is read afterwards. A surface error
    // sticks, so this one test also reports a write that failed on an earlier page.
    cairo_surface_finish(surface_);
    if (cairo_surface_status(surface_) != CAIRO_STATUS_SUCCESS)
      throw std::runtime_error("não foi possível gravar o PDF " + path.string() + ": " +
                               cairo_status_to_string(cairo_surface_status(surface_)));
  }

 private:
  // Texts and lines of a list share a few colours: the source is set only when it changes.
  void Color(uint32_t rgb) {
    if (color_ == rgb) return;
    SetColor(cr_, rgb);
    color_ = rgb;
  }

  void Text(const DrawText& t) {
    double x = t.left * kPt, y = t.top * kPt, w = t.width * kPt, h = t.height * kPt;
    if (t.fill) {
      // Texts already waiting come before this box in the document; drawn later, they would show
      // on top of its background.
      Flush();
      Color(t.background);
      cairo_rectangle(cr_, x, y, w, h);
      cairo_fill(cr_);
    }
    if (t.text.empty()) return;
    const Shaped& shaped = Shape(t, w);
    double tw = shaped.width, th = shaped.height;
    double tx = x;
    if (!t.word_wrap) {
      // Unwrapped text is placed here from its measured width. In a box at x 100, 50 wide, a text
      // 30 wide starts at 120 when right aligned and at 110 when centred. Wrapped text starts at
      // the box's left edge because pango aligns it within the wrap width.
      if (t.align == Align::Right) tx = x + w - tw;
      else if (t.align == Align::Center) tx = x + (w - tw) / 2;
    }
    // Text stays inside its box, as the designs expect of fixed-size fields.
    bool clip = (!t.word_wrap && tw > w + 0.01) || th > h + 0.5 * kPt;
    // Clipping allows 0.01 point of excess width and half a millimetre of excess height, so
    // rounding in the measures does not force a save and restore.
    if (clip) {
      cairo_save(cr_);
      cairo_rectangle(cr_, x, y, w, h);
      cairo_clip(cr_);
    }
    const bool one_line = !t.word_wrap && pango_layout_get_line_count(shaped.layout) == 1;
    const double baseline = y + (double)pango_layout_get_baseline(shaped.layout) / PANGO_SCALE;
    // Queued glyphs carry neither a clip nor an underline, so texts needing either are drawn
    // directly below.
    if (one_line && !clip && !t.font.underline &&
        Queue(shaped.layout, pango_layout_get_line_readonly(shaped.layout, 0), tx, baseline, t.font.color))
      return;
    // Color runs inside the save when clipping, so the earlier value is kept. If black was set
    // before and this text is red, the restore makes cairo black again; a record still saying red
    // would let the next red text print black.
    const std::optional<uint32_t> before = color_;
    Color(t.font.color);
    if (one_line) {
      // One line: drawn at its baseline, without walking the layout.
      cairo_move_to(cr_, tx, baseline);
      pango_cairo_show_layout_line(cr_, pango_layout_get_line_readonly(shaped.layout, 0));
    } else {
      cairo_move_to(cr_, tx, y);
      pango_cairo_show_layout(cr_, shaped.layout);
    }
    if (clip) {
      cairo_restore(cr_);
      color_ = before;  // the restore brings back the colour set before the clip
    }
  }

  // The glyphs of one font and colour waiting to be drawn, with their text and clusters so that the
  // PDF keeps the text behind them, as pango gives it.
  struct Run {
    // Holds its own reference, released by Flush or by the destructor.
    cairo_scaled_font_t* font;
    uint32_t color;
    std::vector<cairo_glyph_t> glyphs;
    std::string utf8;
    std::vector<cairo_text_cluster_t> clusters;
  };

  // A list page holds hundreds of short texts in a few fonts: their glyphs wait and go to cairo in one
  // call per font and colour, which costs far less than a call per text. Only plain left-to-right lines
  // wait; false leaves the line to pango.
  bool Queue(PangoLayout* layout, PangoLayoutLine* line, double x, double baseline, uint32_t color) {
    // The whole line is checked before anything is queued, so a false return leaves no half-added
    // line behind. Odd embedding levels are right-to-left, and glyphs flagged unknown need pango's
    // own drawing.
    for (GSList* l = line->runs; l; l = l->next) {
      const auto* gi = static_cast<const PangoGlyphItem*>(l->data);
      if ((gi->item->analysis.level & 1) || !PANGO_IS_CAIRO_FONT(gi->item->analysis.font)) return false;
      for (int i = 0; i < gi->glyphs->num_glyphs; ++i)
        if (gi->glyphs->glyphs[i].glyph & PANGO_GLYPH_UNKNOWN_FLAG) return false;
    }
    const char* text = pango_layout_get_text(layout);
    // Pango places a line at its origin in its own units; so do these glyphs.
    const int base_x = pango_units_from_double(x), base_y = pango_units_from_double(baseline);
    // Advance in pango units from the line's start, over the items already placed. With
    // PANGO_SCALE at 1024, a line at 100 points whose earlier items took 10240 units puts the next
    // item at 110.
    int run_x = 0;
    for (GSList* l = line->runs; l; l = l->next) {
      auto* gi = static_cast<PangoGlyphItem*>(l->data);
      cairo_scaled_font_t* font = pango_cairo_font_get_scaled_font(PANGO_CAIRO_FONT(gi->item->analysis.font));
      Run& run = PendingRun(font, color);
      const double gx = (double)(base_x + run_x) / PANGO_SCALE, gy = (double)base_y / PANGO_SCALE;
      int glyph_x = 0;
      PangoGlyphItemIter iter;
      for (bool more = pango_glyph_item_iter_init_start(&iter, gi, text); more;
           more = pango_glyph_item_iter_next_cluster(&iter)) {
        int count = 0;
        for (int i = iter.start_glyph; i < iter.end_glyph; ++i) {
          const PangoGlyphInfo& g = gi->glyphs->glyphs[i];
          // An empty glyph draws nothing, but its width still counts. Its cluster may then have
          // zero glyphs, which keeps its text in the PDF.
          if (g.glyph != PANGO_GLYPH_EMPTY) {
            run.glyphs.push_back({g.glyph, gx + (double)(glyph_x + g.geometry.x_offset) / PANGO_SCALE,
                                  gy + (double)g.geometry.y_offset / PANGO_SCALE});
            ++count;
          }
          glyph_x += g.geometry.width;
        }
        // The clusters of a run must add up to exactly its bytes and its glyphs, or cairo refuses
        // the call; text, glyphs and clusters therefore grow together.
        run.utf8.append(text + iter.start_index, iter.end_index - iter.start_index);
        run.clusters.push_back({iter.end_index - iter.start_index, count});
      }
      run_x += pango_glyph_string_get_width(gi->glyphs);
    }
    return true;
  }

  // Fonts are compared by pointer. The returned reference holds only until the next new run, as
  // push_back may move the vector; Queue asks again for each item.
  Run& PendingRun(cairo_scaled_font_t* font, uint32_t color) {
    for (Run& run : pending_)
      if (run.font == font && run.color == color) return run;
    pending_.push_back({cairo_scaled_font_reference(font), color, {}, {}, {}});
    return pending_.back();
  }

  // Draws the runs in the order their font and colour first appeared, then drops the font
  // references. With nothing waiting it does nothing.
  void Flush() {
    for (Run& run : pending_) {
      Color(run.color);
      cairo_set_scaled_font(cr_, run.font);
      cairo_show_text_glyphs(cr_, run.utf8.data(), (int)run.utf8.size(), run.glyphs.data(), (int)run.glyphs.size(),
                             run.clusters.data(), (int)run.clusters.size(), cairo_text_cluster_flags_t(0));
      cairo_scaled_font_destroy(run.font);
    }
    pending_.clear();
  }

  // Sizes are in points. The struct does not own the layout: those in shaped_ are released by
  // ClearShaped, the scratch one by the destructor.
  struct Shaped {
    PangoLayout* layout = nullptr;
    double width = 0, height = 0;
  };

  // Lists repeat their texts (captions, codes, amounts) page after page: a text seen a second time is
  // shaped once and kept; one seen for the first time is shaped in the scratch layout, so that columns
  // of distinct values make no layout of their own.
  const Shaped& Shape(const DrawText& t, double w) {
    // The address can stand for the font in the key because the cache gives equal fonts one
    // pointer. Colour is left out, being applied at drawing time, so one text in two colours
    // shares a layout.
    const PangoFontDescription* font = fonts_.Get(t.font);
    // The text, then a tail of fixed size: font, underline, wrap width, alignment, wrapping.
    const int tail[] = {t.font.underline ? 1 : 0, t.word_wrap ? (int)(w * 100) : -1, (int)t.align,
                        t.word_wrap ? 1 : 0};
    key_.assign(t.text);
    key_ += '\x1f';
    key_.append(reinterpret_cast<const char*>(&font), sizeof font);
    key_.append(reinterpret_cast<const char*>(tail), sizeof tail);
    auto it = shaped_.find(key_);
    if (it != shaped_.end()) return it->second;
    // Clearing only makes texts count as new again. A hash clash is harmless too: it keeps a text
    // on its first sight, while the lookup above compares full keys.
    if (seen_.size() >= kMaxSeen) seen_.clear();
    if (seen_.insert(std::hash<std::string>()(key_)).second) {
      Configure(scratch_, t, w, font);
      scratch_shaped_ = Measure(scratch_);
      // This result is overwritten by the next text that goes through the scratch layout, so a
      // caller must use it before calling Shape again.
      return scratch_shaped_;
    }
    // At the limit the whole cache is dropped, which ends every reference handed out from it; Text
    // is done with its own before the next call.
    if (shaped_.size() >= kMaxShaped) ClearShaped();
    PangoLayout* layout = pango_layout_new(pango_layout_get_context(layout_));
    Configure(layout, t, w, font);
    return shaped_.emplace(key_, Measure(layout)).first->second;
  }

  // Sets every property each time, clearing the attributes too, because the scratch layout still
  // carries those of the previous text.
  static void Configure(PangoLayout* layout, const DrawText& t, double w, const PangoFontDescription* font) {
    pango_layout_set_font_description(layout, font);
    if (t.font.underline) {
      PangoAttrList* attrs = pango_attr_list_new();
      pango_attr_list_insert(attrs, pango_attr_underline_new(PANGO_UNDERLINE_SINGLE));
      pango_layout_set_attributes(layout, attrs);
      pango_attr_list_unref(attrs);
    } else {
      pango_layout_set_attributes(layout, nullptr);
    }
    // Width -1 turns wrapping off. Such text is always left aligned here, since Text shifts it
    // itself.
    pango_layout_set_width(layout, t.word_wrap ? (int)(w * PANGO_SCALE) : -1);
    pango_layout_set_wrap(layout, PANGO_WRAP_WORD_CHAR);
    pango_layout_set_alignment(layout, !t.word_wrap || t.align == Align::Left ? PANGO_ALIGN_LEFT
                                       : t.align == Align::Right             ? PANGO_ALIGN_RIGHT
                                                                             : PANGO_ALIGN_CENTER);
    pango_layout_set_text(layout, t.text.data(), (int)t.text.size());
  }

  static Shaped Measure(PangoLayout* layout) {
    int pw = 0, ph = 0;
    pango_layout_get_size(layout, &pw, &ph);
    return Shaped{layout, (double)pw / PANGO_SCALE, (double)ph / PANGO_SCALE};
  }

  void ClearShaped() {
    for (auto& [key, shaped] : shaped_) g_object_unref(shaped.layout);
    shaped_.clear();
  }

  void Line(const DrawLine& l) {
    Color(l.color);
    SetPen(cr_, l.width, l.style);
    cairo_move_to(cr_, l.x1 * kPt, l.y1 * kPt);
    cairo_line_to(cr_, l.x2 * kPt, l.y2 * kPt);
    cairo_stroke(cr_);
  }

  void Path(const DrawRect& r) {
    double x = r.left * kPt, y = r.top * kPt, w = r.width * kPt, h = r.height * kPt;
    cairo_new_path(cr_);
    switch (r.shape) {
      case ShapeKind::Ellipse:
        // A unit circle is scaled to the box, with a floor of 0.01 because cairo fails on a zero
        // scale. The path survives the restore, which undoes the scale so that the pen keeps an
        // even width.
        cairo_save(cr_);
        cairo_translate(cr_, x + w / 2, y + h / 2);
        cairo_scale(cr_, std::max(w / 2, 0.01), std::max(h / 2, 0.01));
        cairo_arc(cr_, 0, 0, 1, 0, 2 * G_PI);
        cairo_restore(cr_);
        break;
      case ShapeKind::RoundRect: {
        // The radius is a sixth of the shorter side: 5 for a box of 60 by 30. The arcs run
        // clockwise from the top right corner, and cairo joins them with the straight sides.
        double rad = std::min(w, h) / 6;
        cairo_arc(cr_, x + w - rad, y + rad, rad, -G_PI / 2, 0);
        cairo_arc(cr_, x + w - rad, y + h - rad, rad, 0, G_PI / 2);
        cairo_arc(cr_, x + rad, y + h - rad, rad, G_PI / 2, G_PI);
        cairo_arc(cr_, x + rad, y + rad, rad, G_PI, 3 * G_PI / 2);
        cairo_close_path(cr_);
        break;
      }
      default:
        cairo_rectangle(cr_, x, y, w, h);
    }
  }

  void Rect(const DrawRect& r) {
    if (r.fill) {
      // Filling consumes the path, so the outline builds it again. The outline comes second to lie
      // over the fill, and a pen width of 0 leaves it out.
      Path(r);
      Color(r.fill_color);
      cairo_fill(cr_);
    }
    if (r.pen_width > 0) {
      Path(r);
      Color(r.pen_color);
      SetPen(cr_, r.pen_width, r.style);
      cairo_stroke(cr_);
    }
  }

  void Image(const DrawImage& img) {
    // Keyed by the address of the bytes, so a picture shared by many commands is decoded once.
    // Failures are remembered as well, or a bad one would be decoded again at each use.
    cairo_surface_t*& s = images_[img.bytes.get()];
    if (!s && !failed_.count(img.bytes.get())) {
      s = DecodeImage(*img.bytes);
      if (!s) failed_.insert(img.bytes.get());
    }
    if (!s) return;  // not a picture: the box stays empty, as an empty image field would
    double iw = cairo_image_surface_get_width(s), ih = cairo_image_surface_get_height(s);
    if (iw <= 0 || ih <= 0) return;
    double x = img.left * kPt, y = img.top * kPt, w = img.width * kPt, h = img.height * kPt;
    double sx = w / iw, sy = h / ih;
    // The smaller scale fits the whole picture: 200 by 100 pixels in a box of 50 by 50 points
    // gives 0.25 and 0.5, so 0.25, drawn 50 by 25 from the top left corner.
    if (img.keep_aspect) sx = sy = std::min(sx, sy);
    cairo_save(cr_);
    cairo_rectangle(cr_, x, y, w, h);
    cairo_clip(cr_);
    cairo_translate(cr_, x, y);
    cairo_scale(cr_, sx, sy);
    cairo_set_source_surface(cr_, s, 0, 0);
    cairo_paint(cr_);
    // The restore also brings back the source colour that the picture replaced, so color_ stays
    // true without an update.
    cairo_restore(cr_);
  }

  const Document& doc_;
  cairo_surface_t* surface_ = nullptr;
  cairo_t* cr_ = nullptr;
  PangoLayout* layout_ = nullptr;
  FontCache fonts_;
  static constexpr size_t kMaxShaped = 20000;
  std::unordered_map<std::string, Shaped> shaped_;
  // Hashes of the texts shaped once so far.
  static constexpr size_t kMaxSeen = 200000;
  std::unordered_set<size_t> seen_;
  PangoLayout* scratch_ = nullptr;
  Shaped scratch_shaped_;
  std::string key_;
  std::optional<uint32_t> color_;  // the source colour last set outside a save
  std::vector<Run> pending_;
  std::map<const std::string*, cairo_surface_t*> images_;
  std::set<const std::string*> failed_;
};

}  // namespace

void WritePdf(const Document& doc, const std::filesystem::path& path) {
  PdfWriter writer(doc, path);
  writer.Write(path);
}

void PrintToPdf(Report& report, const std::filesystem::path& path) {
  Document doc = Generate(report);
  WritePdf(doc, path);
  // Reached only once the file is written, as a failure in WritePdf throws past it.
  if (const Handler* h = report.ReportHandler(ReportEvent::OnPrintingComplete)) {
    EventArgs a(report);
    a.page_count = (int)doc.pages.size();
    (*h)(a);
  }
}

}  // namespace orv::report

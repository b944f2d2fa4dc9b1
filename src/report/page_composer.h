#pragma once

#include "report/report_content.h"

#include <QColor>
#include <QFont>
#include <QGlyphRun>
#include <QImage>
#include <QLineF>
#include <QList>
#include <QRectF>
#include <QString>

#include <functional>
#include <memory>
#include <vector>

class QPaintDevice;
class QPainter;

// Puts the report's blocks on A4 pages: the company header and the sheet numbers on every page,
// tables continued with their header, a heading never left alone at the foot of a page. A page
// is handed on as soon as it is full and then forgotten, so that a report of thousands of pages
// never holds more than one; the writer places the report twice, first only to count the pages,
// so that every page knows how many there are.
namespace fervandix::report {

// Sizes in millimetres.
struct PageGeometry {
    double width = 210.0;
    double height = 297.0;
    double left = 30.0; // as the customer forms: room for binding on the left
    double right = 15.0;
    double top = 30.0; // below the header
    double bottom = 20.0;
    double header_top = 8.0;
    double logo_width = 45.0;
    double chart_height = 95.0;
};

// What a text needs in a given width; a text that fits one line also keeps its advance and
// ascent. The glyphs as laid out (left-aligned, from the top left corner) come along, so that the
// text is painted without being shaped again.
struct Measure {
    double height = 0.0;
    bool single_line = false;
    double advance = 0.0;
    double ascent = 0.0;
    QList<QGlyphRun> glyphs;
};

// One thing painted on a page. A plain record rather than a variant of kinds: the painter needs
// no more, and a variant of Qt's shared types trips GCC's uninitialised-value analysis.
struct PageOp {
    enum class Kind { Text, Fill, Line, Chart };
    Kind kind = Kind::Text;
    QRectF rect;  // text, fill, chart
    QLineF line;  // line
    QString text; // text
    QFont font;   // text
    int flags = 0;
    // A text that fits one line is set at its baseline without being laid out again.
    bool single_line = false;
    double advance = 0.0;
    double ascent = 0.0;
    QList<QGlyphRun> glyphs; // as measured; painted as they are where the alignment allows

    QColor color;          // text, fill, line
    double width_pt = 0.0; // line
    const PowerChart* chart = nullptr;

    static PageOp text_op(const QRectF& rect, const QString& text, const QFont& font, int flags,
                          const QColor& color, const Measure& measure);
    static PageOp fill_op(const QRectF& rect, const QColor& color);
    static PageOp line_op(const QLineF& line, const QColor& color, double width_pt);
    static PageOp chart_op(const QRectF& rect, const PowerChart* chart);
};

struct ComposedPage {
    std::vector<PageOp> ops;
};

// A finished page and its index (from 0). The page and what it points to (a chart of its
// segment) live only for the call.
using PageSink = std::function<void(const ComposedPage& page, int index)>;
// The blocks of a segment's part, made when the part is placed.
using PartBlocks = std::function<std::vector<Block>(const SegmentPart& part)>;

class Measurer;

class PageComposer {
  public:
    // Measures with the fonts of `family` on `device`, whose resolution sets the units.
    PageComposer(QPaintDevice& device, const QString& family, PageGeometry geometry = {});
    ~PageComposer();
    PageComposer(const PageComposer&) = delete;
    PageComposer& operator=(const PageComposer&) = delete;

    // Places the blocks of `content`, then the part of each of its segments (from `part_blocks`)
    // on a page of its own, handing every finished page to `finished`. Returns the number of
    // pages; `part_pages`, when given, receives the page (from 0) on which each part begins.
    int compose(const ReportContent& content, const PartBlocks& part_blocks,
                const PageSink& finished, std::vector<int>* part_pages = nullptr) const;

    // The number of pages `compose` hands on, found without painting or keeping any page. The
    // segments' parts are shared out over two threads; `counted` (called on this thread, with
    // the pages counted so far) may throw to stop the count.
    int count_pages(const ReportContent& content, const PartBlocks& part_blocks,
                    const std::function<void(int pages)>& counted) const;

    // Paints a composed page, the `index`th (from 0) of `total`, with its header and
    // "Лист N из M" footer.
    void paint_page(QPainter& painter, const ComposedPage& page, int index, int total,
                    const QString& footer_left, const QImage& logo) const;

    enum class Cell { Header, Text, Total };

    QFont font(TextStyle style) const;
    QFont font(Cell cell) const;
    double mm(double millimetres) const { return millimetres * units_per_mm_; }

  private:
    QPaintDevice& device_;
    QString family_;
    PageGeometry g_;
    double units_per_mm_;
    // Kept across both placements of a report: its labels repeat on every segment's pages.
    std::unique_ptr<Measurer> measurer_;
};

} // namespace fervandix::report

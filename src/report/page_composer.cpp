/*
 * Turns report blocks into pages of paint operations, and paints such pages with their header and
 * footer. A Placement moves a cursor down the page, asks a Measurer how high each text is, appends
 * operations, and hands the page to a sink when the next piece would cross the bottom. Composing
 * and counting run the same placement code and so break pages by the same rules; counting only
 * swaps in a sink that adds one and measurers that keep no glyphs. Positions are device units made
 * from millimetres by the device's resolution, so a page has to be painted at the resolution it
 * was measured with.
 */
#include "report/page_composer.h"

#include "report/chart_painter.h"

#include <QFontMetricsF>
#include <QHash>
#include <QPaintDevice>
#include <QPainter>
#include <QTextLayout>
#include <QTextOption>
#include <QThread>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <exception>

namespace fervandix::report {

namespace {

const QColor ACCENT(0x88, 0x04, 0x12);
const QColor TEXT(0x1A, 0x1A, 0x1A);
const QColor MUTED(0x6B, 0x6B, 0x6B);
const QColor GRID(0xB8, 0xAE, 0xB0);
const QColor HEADER_FILL(0xF3, 0xDD, 0xE0);
const QColor LABEL_FILL(0xF7, 0xF7, 0xF7);
const QColor FAILURE_FILL(0xFA, 0xF0, 0xF2);
const QString COMPANY = QStringLiteral("ООО «ВАЛМО РУС»");

// The type size is in points and the gaps in millimetres; Placement converts the gaps, while the
// font keeps its points.
struct StyleMetrics {
    double points;
    bool bold;
    double before_mm;
    double after_mm;
    // When set, the paragraph also needs room for the start of the next block, or it moves to a
    // new page.
    bool keep_with_next;
};

StyleMetrics style_metrics(TextStyle style) {
    switch (style) {
    case TextStyle::Title:
        return {15.0, true, 0.0, 5.0, true};
    case TextStyle::Heading:
        return {12.0, true, 6.0, 2.5, true};
    case TextStyle::Subheading:
        return {10.0, true, 3.5, 1.8, true};
    case TextStyle::Failure:
        return {9.0, true, 1.0, 2.5, false};
    case TextStyle::Step:
        return {8.5, false, 0.0, 1.4, false};
    case TextStyle::Body:
        break;
    }
    // Body leaves the switch and is answered here, so a value outside the enum gets the body style
    // as well.
    return {9.0, false, 0.0, 1.5, false};
}

// Wrapped text: at spaces where possible, anywhere in a word too long for the line (a path).
QTextOption wrap_option(Qt::Alignment align) {
    QTextOption option(align);
    option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    return option;
}

// Breaks the text into lines of the given width, stacks them from y = 0 and returns their total
// height. The layout needs its text option set before the call, and can be drawn or asked for its
// glyphs afterwards.
double layout_lines(QTextLayout& layout, double width) {
    layout.setCacheEnabled(true);
    double height = 0.0;
    layout.beginLayout();
    for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine()) {
        // The width comes first: it decides how much text the line takes, and only then is its
        // height known.
        line.setLineWidth(width);
        line.setLeadingIncluded(true);
        line.setPosition(QPointF(0.0, height));
        height += line.height();
    }
    layout.endLayout();
    return height;
}

} // namespace

// What a text needs in a given width. A report repeats its labels hundreds of times, so the
// answers are kept; but not without end, as every segment brings texts of its own that are never
// asked again.
class Measurer {
  public:
    // A measurer for counting only keeps no glyphs: nothing it measures is painted.
    explicit Measurer(QPaintDevice& device, bool keep_glyphs = true)
        : device_(device), keep_glyphs_(keep_glyphs) {}

    // The answer is a copy, so it stays good when a later call empties the cache. Ascent, advance
    // and height are in units of the device given to the constructor.
    Measure measure(const QFont& font, const QString& text, double width) {
        const std::size_t id = font_id(font);
        // The text goes last, so a bar inside it cannot be mistaken for a separator. The width is
        // rounded to a tenth of a unit: font 2, width 123.46 and text "P" give "2|123.5|P", and a
        // width of 123.52 finds the same entry.
        QString key = QString::number(id) + QLatin1Char('|') + QString::number(width, 'f', 1) +
                      QLatin1Char('|') + text;
        if (const auto it = cache_.constFind(key); it != cache_.constEnd()) {
            return *it;
        }
        // The reference points into a vector that font_id may grow, so font_id must not be called
        // again while it is in use.
        const QFontMetricsF& fm = fonts_[id].second;
        // Laid out once: the lines tell whether it fits, and their glyphs are what is painted.
        QTextLayout layout(text, font, &device_);
        layout.setTextOption(wrap_option(Qt::AlignLeft));
        const double wrapped = layout_lines(layout, width);
        Measure m;
        m.ascent = fm.ascent();
        m.single_line = layout.lineCount() == 1 && !text.contains(QLatin1Char('\n'));
        if (m.single_line) {
            m.advance = layout.lineAt(0).naturalTextWidth();
            // One line takes its height from the font alone, so all single-line texts of a font
            // are equally high. A negative leading counts as zero and does not shrink the line.
            m.height = fm.ascent() + fm.descent() + std::max(0.0, fm.leading());
        } else {
            m.height = wrapped;
        }
        if (keep_glyphs_) {
            m.glyphs = layout.glyphRuns();
        }
        // The whole cache is dropped rather than its oldest entries: no record of use is needed,
        // and repeated labels are simply measured once more.
        if (cache_.size() >= MAX_KEPT) {
            cache_.clear();
        }
        cache_.insert(std::move(key), m);
        return m;
    }

  private:
    static constexpr qsizetype MAX_KEPT = 4000;

    // Returns the font's position in the list, adding the font when it is new. Positions are part
    // of the cache keys, so entries must not be removed or reordered while the cache holds
    // answers. A linear search is enough: the styles and table cells together use nine fonts.
    std::size_t font_id(const QFont& font) {
        for (std::size_t i = 0; i < fonts_.size(); ++i) {
            if (fonts_[i].first == font) {
                return i;
            }
        }
        fonts_.emplace_back(font, QFontMetricsF(font, &device_));
        return fonts_.size() - 1;
    }

    QPaintDevice& device_;
    bool keep_glyphs_;
    std::vector<std::pair<QFont, QFontMetricsF>> fonts_;
    QHash<QString, Measure> cache_;
};

namespace {

// Takes the cheapest way that gives the right picture: the measured glyphs, else one line set at
// its baseline, else a fresh layout.
void draw_text(QPainter& painter, const PageOp& op) {
    painter.setPen(op.color);
    const bool right = (op.flags & Qt::AlignRight) != 0;
    // The kept glyphs were laid out left-aligned. A single line can be shifted right as a whole,
    // but several lines aligned right each need their own shift, so those go to the layout below.
    if (!op.glyphs.isEmpty() && (op.single_line || !right)) {
        // The lines as measured, left-aligned from the top left; one line aligned right is moved.
        const QPointF origin(
            op.single_line && right ? op.rect.right() - op.advance : op.rect.left(), op.rect.top());
        for (const QGlyphRun& run : op.glyphs) {
            painter.drawGlyphRun(origin, run);
        }
        return;
    }
    if (op.single_line) {
        painter.setFont(op.font);
        const double x =
            (op.flags & Qt::AlignRight) != 0 ? op.rect.right() - op.advance : op.rect.left();
        // This form of drawText takes the baseline, not the top of the text, hence the ascent
        // added to the top.
        painter.drawText(QPointF(x, op.rect.top() + op.ascent), op.text);
        return;
    }
    QTextLayout layout(op.text, op.font, painter.device());
    layout.setTextOption(wrap_option(Qt::Alignment(op.flags)));
    // The operation's rectangle must be as wide as the width used for measuring, or the lines
    // would break differently and outgrow the height reserved for them.
    layout_lines(layout, op.rect.width());
    layout.draw(&painter, op.rect.topLeft());
}

// Where the blocks go while they are being placed.
class Placement {
  public:
    // Composer, geometry, measurer and sink are held by reference and must outlive the placement.
    // With the default geometry the blocks get 210 - 30 - 15 = 165 mm of width, and y runs from 30
    // mm to 297 - 20 = 277 mm.
    Placement(const PageComposer& composer, const PageGeometry& g, Measurer& measurer,
              const PageSink& finished)
        : c_(composer), g_(g), measurer_(measurer), finished_(finished), left_(c_.mm(g.left)),
          width_(c_.mm(g.width - g.left - g.right)), top_(c_.mm(g.top)),
          bottom_(c_.mm(g.height - g.bottom)), y_(top_) {}

    int page_index() const { return index_; }

    // The index rises after the sink has returned, so the first page is handed on as 0 and
    // page_index() names the page being filled.
    void new_page() {
        finished_(page_, index_);
        ++index_;
        page_.ops.clear();
        y_ = top_;
    }
    void new_page_unless_empty() {
        if (!page_.ops.empty()) {
            new_page();
        }
    }
    // Hands on the last page (a report has one even when it is empty); returns the page count.
    int finish() {
        // When the last part has already closed its page, the page is empty and the index above
        // zero, so no blank sheet is added.
        if (!page_.ops.empty() || index_ == 0) {
            new_page();
        }
        return index_;
    }

    // Places one paragraph unsplit. `keep_room` is the height the next block needs to begin, and
    // counts only for styles that keep with the next.
    void paragraph(const Paragraph& p, double keep_room) {
        const StyleMetrics sm = style_metrics(p.style);
        const QFont font = c_.font(p.style);
        const bool boxed = p.style == TextStyle::Failure;
        const double pad = boxed ? c_.mm(1.5) : 0.0;
        const Measure m = measurer_.measure(font, p.text, width_ - 2 * pad);
        const double h = m.height + 2 * pad;
        // The gap before a paragraph is left out at the top of a page, and the branch that opens a
        // new page does not add it either, so text there starts level with the margin.
        const double before = at_top() ? 0.0 : c_.mm(sm.before_mm);
        const double needed = before + h + (sm.keep_with_next ? keep_room : 0.0);
        // With the bottom at 277 mm, a heading at 250 mm with a 6 mm gap, 5 mm of text and 20 mm
        // to keep would reach 281 mm and moves, though alone it would fit. The at_top() test keeps
        // a piece higher than the page from handing on an empty page first.
        if (y_ + needed > bottom_ && !at_top()) {
            new_page();
        } else {
            y_ += before;
        }
        const QRectF rect(left_, y_, width_, h);
        if (boxed) {
            // Operations are painted in the order they are added, so the fill has to come before
            // its text.
            page().ops.push_back(PageOp::fill_op(rect, FAILURE_FILL));
        }
        page().ops.push_back(
            PageOp::text_op(rect.adjusted(pad, pad, -pad, -pad), p.text, font, int(Qt::AlignLeft),
                            p.style == TextStyle::Heading || boxed ? ACCENT : TEXT, m));
        y_ += h + c_.mm(sm.after_mm);
    }

    // The height of what must stand on the same page as a heading before it: the next
    // paragraph, the header and first row of the next table, or the next chart.
    double first_piece(const Block& block) const {
        if (const auto* p = std::get_if<Paragraph>(&block)) {
            return c_.mm(style_metrics(p->style).before_mm) +
                   measurer_.measure(c_.font(p->style), p->text, width_).height;
        }
        if (const auto* t = std::get_if<Table>(&block)) {
            const auto x = columns(*t);
            double h =
                t->header.isEmpty() ? 0.0 : row_height(x, t->header, PageComposer::Cell::Header);
            if (!t->rows.empty()) {
                h += row_height(x, t->rows.front(), PageComposer::Cell::Text);
            }
            return h;
        }
        if (std::holds_alternative<Chart>(block)) {
            return c_.mm(g_.chart_height);
        }
        // A page break needs no room, since what follows it starts on another page anyway.
        return 0.0;
    }

    // Places a table row by row and never splits a row. Each page's share of it is a part with its
    // own header, column edges and bottom rule.
    void table(const Table& t) {
        const double pad_x = c_.mm(PAD_X_MM);
        const double pad_y = c_.mm(PAD_Y_MM);
        const std::vector<double> x = columns(t);
        const auto row_height = [&](const QStringList& cells, PageComposer::Cell kind) {
            return this->row_height(x, cells, kind);
        };
        const double header_h =
            t.header.isEmpty() ? 0.0 : row_height(t.header, PageComposer::Cell::Header);
        const auto put_row = [&](const QStringList& cells, double h, bool header, bool total,
                                 bool failed) {
            // There is one edge more than there are columns, so cells beyond the last column are
            // not drawn: 9 widths give 10 edges, and i stops at 8 even if the row has 10 cells.
            for (qsizetype i = 0; i < cells.size() && i + 1 < qsizetype(x.size()); ++i) {
                const std::size_t col = std::size_t(i);
                const QRectF cell(x[col], y_, x[col + 1] - x[col], h);
                // In a table of pairs the columns alternate label and value, so columns 0, 2, 4
                // and so on are labels.
                const bool label = t.pairs && col % 2 == 0;
                if (header) {
                    page().ops.push_back(PageOp::fill_op(cell, HEADER_FILL));
                } else if (label) {
                    page().ops.push_back(PageOp::fill_op(cell, LABEL_FILL));
                }
                // Figures align right, but headers and the first cell of a total row stay left.
                // Columns beyond the end of `numeric` count as text.
                const bool right =
                    !header && col < t.numeric.size() && t.numeric[col] && !(total && col == 0);
                const QFont font = c_.font(header  ? PageComposer::Cell::Header
                                           : total ? PageComposer::Cell::Total
                                                   : PageComposer::Cell::Text);
                const QRectF inside = cell.adjusted(pad_x, pad_y, -pad_x, -pad_y);
                // Font and inner width are the ones row_height measured with, so the text wraps
                // into the height the row was given.
                page().ops.push_back(PageOp::text_op(
                    inside, cells[i], font, int(right ? Qt::AlignRight : Qt::AlignLeft),
                    failed ? ACCENT : TEXT, measurer_.measure(font, cells[i], inside.width())));
            }
            // A rule above each row; the column edges and the bottom rule once the table's part
            // on this page is complete.
            page().ops.push_back(PageOp::line_op(QLineF(x.front(), y_, x.back(), y_), GRID, 0.5));
            y_ += h;
        };
        double part_top = y_;
        const auto close_part = [&] {
            // Nothing has been placed since the part began, as when the first row already has to
            // go to the next page; there is nothing to frame.
            if (y_ <= part_top) {
                return;
            }
            page().ops.push_back(PageOp::line_op(QLineF(x.front(), y_, x.back(), y_), GRID, 0.5));
            for (double edge : x) {
                page().ops.push_back(PageOp::line_op(QLineF(edge, part_top, edge, y_), GRID, 0.5));
            }
        };
        bool header_on_page = false;
        for (std::size_t r = 0; r < t.rows.size(); ++r) {
            const bool total = t.total_last && r + 1 == t.rows.size();
            const double h =
                row_height(t.rows[r], total ? PageComposer::Cell::Total : PageComposer::Cell::Text);
            // The first row of a part must fit together with the header, so a header never ends a
            // page without a row. With a 5 mm header and a 6 mm row at 268 mm, 279 mm passes the
            // bottom at 277 mm and both move, though the row alone would fit.
            const double with_header = header_on_page ? h : h + header_h;
            if (y_ + with_header > bottom_ && !at_top()) {
                // The part is closed before the page changes: its rules belong to the old page and
                // need the old y_.
                close_part();
                new_page();
                header_on_page = false;
            }
            if (!header_on_page) {
                part_top = y_;
            }
            if (!header_on_page && !t.header.isEmpty()) {
                put_row(t.header, header_h, true, false, false);
            }
            // Set even when the table has no header text: from here on it means that this page's
            // part has begun and part_top must stay.
            header_on_page = true;
            // `failed_rows` may be shorter than the rows; a row without an entry counts as not
            // failed.
            put_row(t.rows[r], h, false, total, r < t.failed_rows.size() && t.failed_rows[r]);
        }
        close_part();
        y_ += c_.mm(2.0);
    }

    void chart(const Chart& chart) {
        const double h = c_.mm(g_.chart_height);
        if (y_ + h > bottom_ && !at_top()) {
            new_page();
        }
        // Only the chart's address is stored, so the block must live until this page has been
        // handed on.
        page().ops.push_back(PageOp::chart_op(QRectF(left_, y_, width_, h), &chart.chart));
        y_ += h + c_.mm(2.0);
    }

  private:
    static constexpr double PAD_X_MM = 1.2;
    static constexpr double PAD_Y_MM = 0.7;

    // Returns the column edges from left to right, each width being a share of the text width.
    // Shares of 0.3 and 0.7 over 165 mm from a 30 mm margin give edges at 30, 79.5 and 195 mm.
    std::vector<double> columns(const Table& t) const {
        std::vector<double> x{left_};
        for (double share : t.widths) {
            x.push_back(x.back() + share * width_);
        }
        return x;
    }

    // The height of the tallest cell plus the padding above and below. A row without cells is
    // still 1.4 mm high, from the padding alone.
    double row_height(const std::vector<double>& x, const QStringList& cells,
                      PageComposer::Cell kind) const {
        double h = 0.0;
        const QFont font = c_.font(kind);
        const double pad_x = c_.mm(PAD_X_MM);
        for (qsizetype i = 0; i < cells.size() && i + 1 < qsizetype(x.size()); ++i) {
            const std::size_t col = std::size_t(i);
            h = std::max(h,
                         measurer_.measure(font, cells[i], x[col + 1] - x[col] - 2 * pad_x).height);
        }
        return h + 2 * c_.mm(PAD_Y_MM);
    }

    ComposedPage& page() { return page_; }
    // True until something moves the cursor on this page. The page breaks rely on it to avoid
    // handing on a page that holds nothing yet.
    bool at_top() const { return y_ <= top_; }

    const PageComposer& c_;
    const PageGeometry& g_;
    Measurer& measurer_;
    const PageSink& finished_;
    ComposedPage page_;
    int index_ = 0;
    double left_;
    double width_;
    double top_;
    double bottom_;
    double y_;
};

} // namespace

// `measure` must come from the same text and font and from the width of `rect`, because painting
// relies on its glyphs, advance and ascent.
PageOp PageOp::text_op(const QRectF& rect, const QString& text, const QFont& font, int flags,
                       const QColor& color, const Measure& measure) {
    PageOp op;
    op.single_line = measure.single_line;
    op.advance = measure.advance;
    op.ascent = measure.ascent;
    op.glyphs = measure.glyphs;
    op.kind = Kind::Text;
    op.rect = rect;
    op.text = text;
    op.font = font;
    op.flags = flags;
    op.color = color;
    return op;
}

PageOp PageOp::fill_op(const QRectF& rect, const QColor& color) {
    PageOp op;
    op.kind = Kind::Fill;
    op.rect = rect;
    op.color = color;
    return op;
}

PageOp PageOp::line_op(const QLineF& line, const QColor& color, double width_pt) {
    PageOp op;
    op.kind = Kind::Line;
    op.line = line;
    op.color = color;
    op.width_pt = width_pt;
    return op;
}

PageOp PageOp::chart_op(const QRectF& rect, const PowerChart* chart) {
    PageOp op;
    op.kind = Kind::Chart;
    op.rect = rect;
    op.chart = chart;
    return op;
}

// At 600 dots per inch a millimetre is 600 / 25.4, about 23.6 units. The device is held by
// reference and has to outlive the composer.
PageComposer::PageComposer(QPaintDevice& device, const QString& family, PageGeometry geometry)
    : device_(device), family_(family), g_(geometry), units_per_mm_(device.logicalDpiY() / 25.4),
      measurer_(std::make_unique<Measurer>(device)) {}

// Defined here because destroying the unique_ptr needs the complete Measurer, which the header
// only declares.
PageComposer::~PageComposer() = default;

namespace {

QFont page_font(const QString& family, double points, bool bold) {
    QFont f(family);
    f.setPointSizeF(points);
    f.setBold(bold);
    // Letter widths follow the page, not the screen the program happens to run on.
    f.setHintingPreference(QFont::PreferNoHinting);
    return f;
}

} // namespace

QFont PageComposer::font(TextStyle style) const {
    const StyleMetrics sm = style_metrics(style);
    return page_font(family_, sm.points, sm.bold);
}

QFont PageComposer::font(Cell cell) const {
    // Tables are set a size smaller than the text, their headers smaller still, so that nine
    // columns of figures fit the width of the form.
    switch (cell) {
    case Cell::Header:
        return page_font(family_, 7.0, true);
    case Cell::Total:
        return page_font(family_, 7.5, true);
    case Cell::Text:
        break;
    }
    return page_font(family_, 7.5, false);
}

namespace {

// Places the blocks in order on the current page and leaves the last page open, so the caller
// decides when it ends.
void place_blocks(Placement& place, const std::vector<Block>& blocks) {
    for (std::size_t i = 0; i < blocks.size(); ++i) {
        const Block& block = blocks[i];
        if (std::holds_alternative<NewPage>(block)) {
            // Breaks in a row, or a break at the start of a page, leave no blank sheet.
            place.new_page_unless_empty();
        }
        if (const auto* p = std::get_if<Paragraph>(&block)) {
            // A heading takes the start of what follows with it.
            const double keep_room = i + 1 < blocks.size() ? place.first_piece(blocks[i + 1]) : 0.0;
            place.paragraph(*p, keep_room);
        } else if (const auto* t = std::get_if<Table>(&block)) {
            place.table(*t);
        } else if (const auto* c = std::get_if<Chart>(&block)) {
            place.chart(*c);
        }
    }
}

} // namespace

// Although const, this fills the shared measurer's cache, so one composer must not compose on two
// threads at once.
int PageComposer::compose(const ReportContent& content, const PartBlocks& part_blocks,
                          const PageSink& finished, std::vector<int>* part_pages) const {
    Placement place(*this, g_, *measurer_, finished);
    place_blocks(place, content.blocks);
    for (const SegmentPart& part : content.segments) {
        const std::vector<Block> blocks = part_blocks(part);
        place.new_page_unless_empty();
        if (part_pages != nullptr) {
            // Taken after the page break, so it names the page the part begins on. Numbers are
            // appended to whatever the vector already holds. A part without blocks takes no page,
            // and the next part gets the same number.
            part_pages->push_back(place.page_index());
        }
        place_blocks(place, blocks);
        // Its last page is handed on while the part's blocks, which its chart points into,
        // still exist.
        place.new_page_unless_empty();
    }
    return place.finish();
}

int PageComposer::count_pages(const ReportContent& content, const PartBlocks& part_blocks,
                              const std::function<void(int pages)>& counted) const {
    // Every segment's part starts on a page of its own and ends its last one, so its pages do
    // not depend on what stands before it: the parts are counted on two threads at once, each
    // with a measurer of its own (fonts are the thread's own in Qt).
    std::atomic<int> pages{0};
    std::atomic<bool> stop{false};
    const PageSink one_more = [&pages](const ComposedPage&, int) { pages.fetch_add(1); };
    // Counts every second part: from 0 it takes 0, 2, 4 and from 1 it takes 1, 3, 5. Both runs go
    // on at once, so `part_blocks` has to bear being called from two threads.
    const auto count_parts = [&](std::size_t first) {
        Measurer measurer(device_, false);
        Placement place(*this, g_, measurer, one_more);
        for (std::size_t i = first; i < content.segments.size() && !stop.load(); i += 2) {
            // The blocks are gone when this statement ends, while the open page may still point to
            // a chart among them. The counting sink must therefore never look into the page it is
            // given.
            place_blocks(place, part_blocks(content.segments[i]));
            place.new_page_unless_empty();
            // Only the run on the caller's thread reports, as `counted` must not be called from
            // the helper.
            if (first == 0) {
                counted(pages.load());
            }
        }
    };
    std::exception_ptr helper_failure;
    const std::unique_ptr<QThread> helper(QThread::create([&] {
        // An exception must not leave the thread's function, as that would end the program; it is
        // kept and thrown again on the caller's thread.
        try {
            count_parts(1);
        } catch (...) {
            helper_failure = std::current_exception();
        }
    }));
    helper->start();
    try {
        {
            Measurer measurer(device_, false);
            // The blocks before the segments report after every page, so a stop is noticed within
            // them too and not only between parts.
            const PageSink head_page = [&](const ComposedPage& page, int index) {
                one_more(page, index);
                counted(pages.load());
            };
            Placement head(*this, g_, measurer, head_page);
            place_blocks(head, content.blocks);
            head.new_page_unless_empty();
        }
        count_parts(0);
        // Waiting in steps of 50 ms keeps the progress moving and still lets `counted` throw while
        // the helper finishes its parts.
        while (!helper->wait(50)) {
            counted(pages.load());
        }
    } catch (...) {
        // A stop asked for through `counted`: the other thread leaves at its next part.
        stop.store(true);
        // The helper uses local variables of this function by reference, so it must have ended
        // before the exception leaves.
        helper->wait();
        throw;
    }
    // Read only after wait() has returned, so it needs no lock. A failure in the helper does not
    // cut this thread's half short; it surfaces once both are done.
    if (helper_failure) {
        std::rethrow_exception(helper_failure);
    }
    // A report has one page even when it is empty.
    return std::max(1, pages.load());
}

void PageComposer::paint_page(QPainter& painter, const ComposedPage& page, int index, int total,
                              const QString& footer_left, const QImage& logo) const {
    const double left = mm(g_.left);
    const double right = mm(g_.width - g_.right);

    // The header of the customer forms: the logo left, the company right, an accent rule below.
    double logo_h = mm(15.0);
    if (!logo.isNull()) {
        // The height follows the image's proportions: 900 by 300 pixels at 45 mm wide gives 15 mm.
        // The null test above also keeps the division from a zero width.
        logo_h = mm(g_.logo_width) * logo.height() / logo.width();
        painter.drawImage(QRectF(left, mm(g_.header_top), mm(g_.logo_width), logo_h), logo);
    }
    QFont company = font(TextStyle::Body);
    company.setPointSizeF(10.0);
    painter.setFont(company);
    painter.setPen(ACCENT);
    const QRectF header_box(left, mm(g_.header_top), right - left, logo_h);
    painter.drawText(header_box, int(Qt::AlignRight | Qt::AlignBottom), COMPANY);
    // With a 15 mm logo the rule lies at 8 + 15 + 1.5 = 24.5 mm, above the text that starts at 30
    // mm. Changes to the geometry have to keep that order.
    const double rule_y = mm(g_.header_top) + logo_h + mm(1.5);
    // A point is 1/72 inch, so 1.5 points at 600 dots per inch make a pen 12.5 units wide.
    painter.setPen(QPen(ACCENT, 1.5 * painter.device()->logicalDpiY() / 72.0));
    painter.drawLine(QLineF(left, rule_y, right, rule_y));

    // The footer: what the document is, and the sheet number.
    const double foot_y = mm(g_.height - g_.bottom + 3.0);
    painter.setPen(QPen(GRID, 0.5 * painter.device()->logicalDpiY() / 72.0));
    painter.drawLine(QLineF(left, foot_y, right, foot_y));
    QFont foot = font(Cell::Text);
    painter.setFont(foot);
    painter.setPen(MUTED);
    const QRectF foot_box(left, foot_y + mm(1.0), right - left, mm(6.0));
    painter.drawText(foot_box, int(Qt::AlignLeft | Qt::AlignTop), footer_left);
    painter.drawText(foot_box, int(Qt::AlignRight | Qt::AlignTop),
                     QStringLiteral("Лист ") + QString::number(index + 1) + QStringLiteral(" из ") +
                         QString::number(total));

    for (const PageOp& op : page.ops) {
        switch (op.kind) {
        case PageOp::Kind::Text:
            draw_text(painter, op);
            break;
        case PageOp::Kind::Fill:
            painter.fillRect(op.rect, op.color);
            break;
        case PageOp::Kind::Line:
            painter.setPen(QPen(op.color, op.width_pt * painter.device()->logicalDpiY() / 72.0));
            painter.drawLine(op.line);
            break;
        case PageOp::Kind::Chart:
            // Whatever the chart drawing changes in the painter is undone before the next
            // operation.
            painter.save();
            paint_power_chart(painter, op.rect, *op.chart, family_);
            painter.restore();
            break;
        }
    }
}

} // namespace fervandix::report

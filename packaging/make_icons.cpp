// fervandix-make-desktop-icons: draws the program's icon and the icon of its project files in
// the sizes of the freedesktop "hicolor" theme.
//
//   fervandix-make-desktop-icons <out-dir>
//
// writes <out-dir>/<N>x<N>/apps/fervandix.png and
// <out-dir>/<N>x<N>/mimetypes/application-x-fervandix-project.png for every size below.
//
// The company logo is a wide word mark that turns into a red smear at menu sizes, so the icons
// are drawn here instead: a red tile with an insulated pipe and the heating cable wound round it,
// and for project files a sheet of paper carrying the same tile. Every size is drawn afresh
// rather than scaled from the largest, so the small ones keep sharp edges.

#include <QColor>
#include <QDir>
#include <QImage>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QString>

#include <array>
#include <cmath>
#include <cstdio>
#include <numbers>

namespace {

constexpr std::array<int, 8> ICON_SIZES = {16, 22, 24, 32, 48, 64, 128, 256};

// The red of the logo's word mark.
const QColor BRAND_RED(136, 4, 18);
const QColor CABLE_AMBER(255, 176, 32);

// The program's mark inside `box`: a rounded red tile, a pipe across it and the cable as a
// wave over the pipe. Proportions follow the tile so the mark reads the same at every size.
void draw_mark(QPainter& p, const QRectF& box) {
    const double s = box.width();
    QPainterPath tile;
    tile.addRoundedRect(box, s * 0.18, s * 0.18);
    QLinearGradient red(box.topLeft(), box.bottomLeft());
    red.setColorAt(0.0, BRAND_RED.lighter(130));
    red.setColorAt(1.0, BRAND_RED);
    p.fillPath(tile, red);

    // The pipe, shaded as a cylinder.
    const QRectF pipe(box.left() + s * 0.08, box.top() + s * 0.34, s * 0.84, s * 0.32);
    QLinearGradient metal(pipe.topLeft(), pipe.bottomLeft());
    metal.setColorAt(0.0, QColor(250, 250, 250));
    metal.setColorAt(0.45, QColor(214, 218, 224));
    metal.setColorAt(1.0, QColor(150, 156, 166));
    QPainterPath pipe_path;
    pipe_path.addRoundedRect(pipe, s * 0.04, s * 0.04);
    p.fillPath(pipe_path, metal);

    // The cable wound round the pipe: three turns, two where three would blur into a band.
    const double turns = s < 28 ? 2.0 : 3.0;
    QPainterPath cable;
    const int steps = 96;
    for (int i = 0; i <= steps; ++i) {
        const double t = double(i) / steps;
        const double x = pipe.left() + t * pipe.width();
        const double y = pipe.center().y() +
                         std::sin(t * turns * 2.0 * std::numbers::pi) * (pipe.height() * 0.62);
        if (i == 0)
            cable.moveTo(x, y);
        else
            cable.lineTo(x, y);
    }
    p.setPen(
        QPen(CABLE_AMBER, std::max(1.0, s * 0.075), Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    p.setBrush(Qt::NoBrush);
    p.drawPath(cable);
    p.setPen(Qt::NoPen);
}

QImage program_icon(int size) {
    QImage image(size, size, QImage::Format_ARGB32);
    image.fill(Qt::transparent);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    const double margin = size * 0.03;
    draw_mark(p, QRectF(margin, margin, size - 2 * margin, size - 2 * margin));
    return image;
}

// A sheet with its top right corner folded, the program's mark in its lower part.
QImage project_icon(int size) {
    QImage image(size, size, QImage::Format_ARGB32);
    image.fill(Qt::transparent);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    const double s = size;
    const double border = std::max(1.0, s / 64.0);
    const QRectF sheet(s * 0.14 + border / 2, s * 0.03 + border / 2, s * 0.72 - border,
                       s * 0.94 - border);
    const double fold = s * 0.22;
    QPainterPath outline;
    outline.moveTo(sheet.topLeft());
    outline.lineTo(sheet.right() - fold, sheet.top());
    outline.lineTo(sheet.right(), sheet.top() + fold);
    outline.lineTo(sheet.bottomRight());
    outline.lineTo(sheet.bottomLeft());
    outline.closeSubpath();
    p.setPen(QPen(QColor(120, 120, 120), border));
    p.setBrush(QColor(255, 255, 255));
    p.drawPath(outline);

    QPainterPath corner;
    corner.moveTo(sheet.right() - fold, sheet.top());
    corner.lineTo(sheet.right() - fold, sheet.top() + fold);
    corner.lineTo(sheet.right(), sheet.top() + fold);
    corner.closeSubpath();
    p.setBrush(QColor(220, 220, 220));
    p.drawPath(corner);

    // Text lines above the mark, left out where they would only be noise.
    if (size >= 32) {
        p.setPen(QPen(QColor(170, 170, 170), std::max(1.0, s / 48.0)));
        for (int line = 0; line < 3; ++line) {
            const double y = sheet.top() + s * (0.14 + 0.07 * line);
            // Lines beside the folded corner stop short of it.
            const double right = y < sheet.top() + fold + s * 0.02 ? sheet.right() - fold - s * 0.04
                                                                   : sheet.right() - s * 0.08;
            p.drawLine(QPointF(sheet.left() + s * 0.08, y), QPointF(right, y));
        }
    }
    p.setPen(Qt::NoPen);
    const double mark = s * 0.56;
    draw_mark(p,
              QRectF(sheet.center().x() - mark / 2, sheet.bottom() - mark - s * 0.06, mark, mark));
    return image;
}

bool save(const QImage& image, const QString& path) {
    if (!QDir().mkpath(path.section('/', 0, -2)))
        return false;
    return image.save(path, "PNG");
}

} // namespace

int main(int argc, char** argv) {
    // Painting shapes into images needs neither a display nor an application object.
    if (argc != 2) {
        std::fprintf(stderr, "usage: fervandix-make-desktop-icons <out-dir>\n");
        return 2;
    }
    const QString out = QString::fromLocal8Bit(argv[1]);
    for (int size : ICON_SIZES) {
        const QString dir = out + QStringLiteral("/%1x%1/").arg(size);
        const QString app_icon = dir + QStringLiteral("apps/fervandix.png");
        const QString file_icon =
            dir + QStringLiteral("mimetypes/application-x-fervandix-project.png");
        if (!save(program_icon(size), app_icon) || !save(project_icon(size), file_icon)) {
            std::fprintf(stderr, "fervandix-make-desktop-icons: cannot write into %s\n",
                         dir.toLocal8Bit().constData());
            return 1;
        }
    }
    return 0;
}

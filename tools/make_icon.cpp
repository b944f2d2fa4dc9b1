// fervandix-make-icon: turns a PNG into a Windows icon group with the sizes the launcher carries.
//
//   fervandix-make-icon <logo.png> <out.ico>
//
// Each size is stored as a PNG image inside the .ico (valid for every size since Windows Vista).
// A non-square logo is centred on a transparent square so it is never distorted.

#include <QBuffer>
#include <QByteArray>
#include <QFile>
#include <QGuiApplication>
#include <QImage>
#include <QPainter>

#include <array>
#include <cstdio>

namespace {

constexpr std::array<int, 9> ICON_SIZES = {16, 20, 24, 32, 40, 48, 64, 128, 256};

void put16(QByteArray& out, int value) {
    out.append(static_cast<char>(value & 0xFF));
    out.append(static_cast<char>((value >> 8) & 0xFF));
}

void put32(QByteArray& out, qint64 value) {
    for (int i = 0; i < 4; ++i) {
        out.append(static_cast<char>((value >> (8 * i)) & 0xFF));
    }
}

QByteArray png_at(const QImage& square, int size) {
    QImage scaled = square.scaled(size, size, Qt::IgnoreAspectRatio, Qt::SmoothTransformation)
                        .convertToFormat(QImage::Format_ARGB32);
    QByteArray png;
    QBuffer buffer(&png);
    buffer.open(QIODevice::WriteOnly);
    scaled.save(&buffer, "PNG");
    return png;
}

} // namespace

int main(int argc, char** argv) {
    // No display is needed: only image decoding and scaling.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    if (argc != 3) {
        std::fprintf(stderr, "usage: fervandix-make-icon <logo.png> <out.ico>\n");
        return 2;
    }
    QImage logo(QString::fromLocal8Bit(argv[1]));
    if (logo.isNull()) {
        std::fprintf(stderr,
                     "fervandix-make-icon: cannot read the logo '%s' (assets/logo.png is made by "
                     "tools/make_assets.py)\n",
                     argv[1]);
        return 1;
    }
    const int side = qMax(logo.width(), logo.height());
    QImage square(side, side, QImage::Format_ARGB32);
    square.fill(Qt::transparent);
    {
        QPainter painter(&square);
        painter.drawImage((side - logo.width()) / 2, (side - logo.height()) / 2, logo);
    }

    QList<QByteArray> images;
    for (int size : ICON_SIZES) {
        images << png_at(square, size);
    }
    QByteArray ico;
    put16(ico, 0); // reserved
    put16(ico, 1); // icon
    put16(ico, static_cast<int>(images.size()));
    qint64 offset = 6 + 16 * images.size();
    for (std::size_t i = 0; i < ICON_SIZES.size(); ++i) {
        const int size = ICON_SIZES[i];
        const QByteArray& image = images[static_cast<qsizetype>(i)];
        ico.append(static_cast<char>(size >= 256 ? 0 : size)); // 0 stands for 256
        ico.append(static_cast<char>(size >= 256 ? 0 : size));
        ico.append('\0'); // no palette
        ico.append('\0');
        put16(ico, 1);  // planes
        put16(ico, 32); // bits per pixel
        put32(ico, image.size());
        put32(ico, offset);
        offset += image.size();
    }
    for (const QByteArray& image : images) {
        ico.append(image);
    }
    QFile out(QString::fromLocal8Bit(argv[2]));
    if (!out.open(QIODevice::WriteOnly) || out.write(ico) != ico.size()) {
        std::fprintf(stderr, "fervandix-make-icon: cannot write '%s'\n", argv[2]);
        return 1;
    }
    return 0;
}

/*
 * Renders a check box, a spin box and a combo box under a style sheet and counts dark red pixels
 * where their images belong. It does so twice: with the application's sheet, where each image must
 * be found, and with the same sheet pointing at missing images, where the count must be zero.
 * While the tests run, a message handler collects Qt's complaints about images in a list that is
 * emptied before each rendering.
 */
#include "config/constants.h"
#include "ui/resources.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDoubleSpinBox>
#include <QImage>
#include <QStyle>
#include <QStyleOptionComboBox>
#include <QStyleOptionSpinBox>
#include <QVBoxLayout>
#include <QtTest>

// The application style sheet draws the check mark and the spin and combo arrows from the
// compiled-in images. Qt paints nothing (and may only warn) when such an image is missing, so the
// test looks at the pixels where the images belong.
class TestAppStylesheet : public QObject {
    Q_OBJECT
  private slots:
    void initTestCase();
    void cleanupTestCase();
    void images_are_drawn_data();
    void images_are_drawn();
};

namespace {

// A Qt message handler is a plain function without state of its own, so what it records has to
// live outside it.
QStringList image_warnings;

// Messages that do not match are dropped here and not passed on to another handler.
void record_warnings(QtMsgType type, const QMessageLogContext&, const QString& message) {
    if (type != QtDebugMsg && type != QtInfoMsg &&
        (message.contains("could not find", Qt::CaseInsensitive) ||
         message.contains("image", Qt::CaseInsensitive))) {
        image_warnings << message;
    }
}

QString app_stylesheet() {
    // A string_view need not end in a zero byte, so its length is passed along.
    const std::string_view sheet = fervandix::config::APP_STYLESHEET;
    return QString::fromUtf8(sheet.data(), static_cast<qsizetype>(sheet.size()));
}

// Pixels of the accent family (the images are drawn in dark red) inside `rect`.
int accent_pixels(const QImage& image, const QRect& rect) {
    int count = 0;
    // QRect's bottom and right belong to the rectangle, hence <= in both loops. An empty rectangle
    // has right below left and gives 0.
    for (int y = rect.top(); y <= rect.bottom(); ++y) {
        for (int x = rect.left(); x <= rect.right(); ++x) {
            const QColor c = image.pixelColor(x, y);
            // Red must stand out, not just be bright: (139, 0, 0) counts, while a grey of (200,
            // 200, 200) and a pale pink of (255, 220, 220) fail the margin of 60.
            if (c.red() > 90 && c.red() > c.green() + 60 && c.red() > c.blue() + 60) {
                ++count;
            }
        }
    }
    return count;
}

// The zeros are also what render returns when the window is not exposed in time, and they fail the
// row that expects images.
struct Rendered {
    int check = 0, spin_up = 0, spin_down = 0, combo = 0;
};

Rendered render(const QString& sheet) {
    // The widgets created below are children of this window and are deleted with it when the
    // function returns.
    QWidget window;
    auto* layout = new QVBoxLayout(&window);
    auto* check = new QCheckBox(QStringLiteral("Две нити в одной линии"), &window);
    // The mark is drawn for a checked box, so an unchecked one would give nothing to count.
    check->setChecked(true);
    auto* spin = new QDoubleSpinBox(&window);
    spin->setRange(-100.0, 100.0);
    spin->setValue(0.0); // both arrows enabled
    auto* combo = new QComboBox(&window);
    combo->addItems({QStringLiteral("Термопласт"), QStringLiteral("Фторполимер")});
    layout->addWidget(check);
    layout->addWidget(spin);
    layout->addWidget(combo);
    // A sheet set on the window also applies to its children, so the application's own sheet can
    // stay untouched.
    window.setStyleSheet(sheet);
    window.resize(360, 200);
    window.show();
    if (!QTest::qWaitForWindowExposed(&window)) {
        return {};
    }

    Rendered out;
    {
        // The image starts at the widget's own corner, as do the rectangles the style returns.
        // They match pixel for pixel at a device pixel ratio of 1.
        const QImage image = check->grab().toImage();
        QStyleOptionButton opt;
        opt.initFrom(check);
        // The cut of 4 px a side made below turns an 18 px indicator, for instance, into a 10 px
        // square.
        const QRect indicator =
            check->style()->subElementRect(QStyle::SE_CheckBoxIndicator, &opt, check);
        // Inside the 2 px accent border only the check mark itself is accent-coloured.
        out.check = accent_pixels(image, indicator.adjusted(4, 4, -4, -4));
    }
    {
        const QImage image = spin->grab().toImage();
        QStyleOptionSpinBox opt;
        opt.initFrom(spin);
        // initFrom fills in what all widgets share; the parts of a spin box and its enabled steps
        // have to be set by hand.
        opt.subControls = QStyle::SC_All;
        opt.stepEnabled = QAbstractSpinBox::StepUpEnabled | QAbstractSpinBox::StepDownEnabled;
        const QRect up =
            spin->style()->subControlRect(QStyle::CC_SpinBox, &opt, QStyle::SC_SpinBoxUp, spin);
        const QRect down =
            spin->style()->subControlRect(QStyle::CC_SpinBox, &opt, QStyle::SC_SpinBoxDown, spin);
        // pixelColor warns about positions outside the image, and as that warning names QImage,
        // record_warnings would take it for a missing image.
        out.spin_up = accent_pixels(image, up.intersected(image.rect()));
        out.spin_down = accent_pixels(image, down.intersected(image.rect()));
    }
    {
        const QImage image = combo->grab().toImage();
        QStyleOptionComboBox opt;
        opt.initFrom(combo);
        opt.subControls = QStyle::SC_All;
        const QRect arrow = combo->style()->subControlRect(QStyle::CC_ComboBox, &opt,
                                                           QStyle::SC_ComboBoxArrow, combo);
        out.combo = accent_pixels(image, arrow.intersected(image.rect()));
    }
    return out;
}

} // namespace

void TestAppStylesheet::initTestCase() {
    qInstallMessageHandler(record_warnings);
    fervandix::ui::register_resources();
}

void TestAppStylesheet::cleanupTestCase() {
    // A null handler puts Qt's default one back.
    qInstallMessageHandler(nullptr);
}

void TestAppStylesheet::images_are_drawn_data() {
    QTest::addColumn<QString>("sheet");
    QTest::addColumn<bool>("expect_images");
    QTest::newRow("application sheet") << app_stylesheet() << true;
    // The same sheet pointing elsewhere shows that the pixel check sees a missing image.
    QTest::newRow("images missing")
        << app_stylesheet().replace(":/assets/", ":/missing-assets/") << false;
}

void TestAppStylesheet::images_are_drawn() {
    QFETCH(QString, sheet);
    QFETCH(bool, expect_images);
    image_warnings.clear();
    const Rendered r = render(sheet);
    if (expect_images) {
        // Warnings are checked before the pixels because their text can name the image that is
        // missing.
        QVERIFY2(image_warnings.isEmpty(), qPrintable(image_warnings.join('\n')));
        // The limits lie above zero so that a few reddish edge pixels do not pass for an image.
        QVERIFY2(r.check > 10, qPrintable(QString::number(r.check)));
        QVERIFY2(r.spin_up > 5, qPrintable(QString::number(r.spin_up)));
        QVERIFY2(r.spin_down > 5, qPrintable(QString::number(r.spin_down)));
        QVERIFY2(r.combo > 5, qPrintable(QString::number(r.combo)));
    } else {
        // Counts cannot be negative, so a sum of 0 means that each of the four is 0.
        QCOMPARE(r.check + r.spin_up + r.spin_down + r.combo, 0);
    }
}

QTEST_MAIN(TestAppStylesheet)
#include "test_app_stylesheet.moc"

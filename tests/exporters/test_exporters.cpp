// The exporters around the documents: save dialogs, file names, the boxes the user sees and the
// outcome pair, with a scripted stand-in for the dialogs and once with the real ones.

#include "fake_prompts.h"

#include "../documents/read_back.h"
#include "../fileio/refusing_disk.h"

#include "exporters/docx_exporter.h"
#include "exporters/excel_exporter.h"
#include "models/project_calculation.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QJsonArray>
#include <QLineEdit>
#include <QMessageBox>
#include <QTemporaryDir>
#include <QTimer>
#include <QtTest>

#include <unistd.h>

#include <cstring>
#include <functional>
#include <iostream>

using namespace fervandix;
using exporters::DocxExporter;
using exporters::ExcelExporter;
using exporters::ExportOutcome;
using models::CalcResult;
using models::RoofSegment;
using models::Segment;

// Lets Refusal travel in a QVariant, which addColumn and QFETCH need for the rows of
// refused_destination. The macro specializes a Qt template, so it has to stay outside the
// anonymous namespace below.
Q_DECLARE_METATYPE(Refusal)

namespace {

const QString SAVE_ERROR = QStringLiteral("Ошибка сохранения");
const QString XLSX_FILTER = QStringLiteral("Excel files (*.xlsx);;All files (*.*)");

// Builds a successful result by hand, so that a test picks the section count and cable mark itself
// instead of depending on what the calculation would choose.
CalcResult result_for(const Segment& seg, int n, std::string mark = "10KRL") {
    CalcResult r;
    r.success = true;
    r.sections = n;
    r.cable_mark = mark;
    r.metrics.q = 100.0;
    r.metrics.q_lin = 8.0;
    r.metrics.mark = mark;
    // The threshold holds either text or a number; the mark "err" selects the text form and any
    // other mark gives 10.0.
    r.metrics.thr = mark == "err" ? models::Threshold(std::string("err")) : models::Threshold(10.0);
    r.metrics.length_cable = 20.0;
    // The segment is cut into equal sections: n = 2 halves its length. With n = 0 the divisor
    // becomes 1, so the length stays whole while sections still says 0, which is the case
    // ttr_refused_before_the_dialog relies on.
    r.seg_used = seg.with({.length_mm = seg.length_mm / std::max(1, n)});
    return r;
}

Segment pipe(const std::string& name) {
    return models::default_segment(name);
}

// The child half of refused_destination: exports into `path` through a scripted dialog and
// prints the outcome, the boxes one per line, and what the folder holds afterwards.
int export_into(const char* path) {
    auto ui = std::make_shared<FakePrompts>();
    // The path arrives as raw argument bytes and contains Cyrillic, so it is decoded as UTF-8 here
    // and encoded the same way again on output.
    ui->paths << QString::fromUtf8(path);
    ExcelExporter exporter(nullptr, ui);
    exporter.set_assets_dir(FERVANDIX_ASSETS);
    const Segment seg = pipe("A");
    const ExportOutcome outcome = exporter.export_ttr_all({seg}, {result_for(seg, 1)});
    // A failed export has an empty second member, which prints as a blank line. The parent
    // compares the whole output as one string, so every line break here is part of the contract.
    std::cout << (outcome.first ? "true" : "false") << "\n" << outcome.second.toStdString() << "\n";
    for (const auto& call : ui->calls) {
        // Save dialogs are left out of the report, so that it holds just the boxes shown after the
        // destination was picked.
        if (call.kind != "save")
            std::cout << call.kind.toStdString() << "|" << call.title.toStdString() << "|"
                      << call.text.toStdString() << "\n";
    }
    // Taken after the export has returned, so the report shows what the attempt left in the
    // folder.
    std::cout << folder_report(QString::fromUtf8(path)).toStdString();
    return 0;
}

} // namespace

// Qt Test calls init() before each test function and again before each data row, so no recorded
// call or queued answer carries over from one row to the next.
class TestExporters : public QObject {
    Q_OBJECT

  private slots:
    void init();

    void dialogs_data();
    void dialogs();
    void picked_names_data();
    void picked_names();
    void output_dir_names();
    void ttr_refused_before_the_dialog();
    void failures_before_saving();
    void roof_failure_warns_and_goes_on();
    void save_failure_reason();
    void refused_destination_data();
    void refused_destination();
    void real_dialog_and_box();

  private:
    // Non-owning alias of _owner, passed to the exporters and compared with the parent recorded
    // for each dialog. It is valid only until the next init().
    QWidget* _window = nullptr;
    std::unique_ptr<QWidget> _owner;
    // Shared with the exporters, so a test can still queue answers and read the recorded calls
    // after handing it over.
    std::shared_ptr<FakePrompts> _ui;
};

void TestExporters::init() {
    // Replacing the owner destroys the previous test's window, so _window has to be taken again
    // right after it.
    _owner = std::make_unique<QWidget>();
    _window = _owner.get();
    _ui = std::make_shared<FakePrompts>();
}

void TestExporters::dialogs_data() {
    QTest::addColumn<QString>("kind");
    QTest::addColumn<QString>("title");
    QTest::addColumn<QString>("suggested");
    QTest::addColumn<QString>("filter");
    QTest::newRow("ttr") << "ttr"
                         << "Сохранить ТТР"
                         << "ТТР – A_B.xlsx" << XLSX_FILTER;
    // This export gets the "several segments" name even though the test passes it a single
    // segment; the specification below switches its name on the number of segments.
    QTest::newRow("ttr all") << "ttr_all"
                             << "Сохранить сводный ТТР"
                             << "ТТР – (несколько участков).xlsx" << XLSX_FILTER;
    QTest::newRow("spec one") << "spec_one"
                              << "Сохранить спецификацию"
                              << "Спецификация – A_B.xlsx" << XLSX_FILTER;
    QTest::newRow("spec all") << "spec_all"
                              << "Сохранить спецификацию"
                              << "Спецификация (несколько участков).xlsx" << XLSX_FILTER;
    QTest::newRow("roof all") << "roof"
                              << "Сохранить спецификацию"
                              << "Спецификация (несколько участков).xlsx" << XLSX_FILTER;
    QTest::newRow("questionnaire") << "docx"
                                   << "Сохранить опросный лист"
                                   << "Опросный лист – A_B.docx"
                                   << "Word files (*.docx);;All files (*.*)";
}

// Cancelling: (false, "") and nothing else happens. A document of one segment is proposed under
// the name it gets in a folder.
void TestExporters::dialogs() {
    QFETCH(QString, kind);
    QFETCH(QString, title);
    QFETCH(QString, suggested);
    QFETCH(QString, filter);
    // Both exporters record into the same _ui, so the checks at the end work whichever of them the
    // row uses.
    ExcelExporter excel(_window, _ui);
    DocxExporter docx(_window, _ui);
    // The slash cannot stand in a file name, so the rows expect "A/B" to be proposed as "A_B".
    const Segment seg = pipe("A/B");
    const std::vector<RoofSegment> roofs{{.name = "R1"}, {.name = "R2"}};
    ExportOutcome outcome;
    // One section is enough to get past the check that refuses a result with zero sections before
    // any dialog opens.
    if (kind == "ttr")
        outcome = excel.export_ttr(seg, result_for(seg, 1));
    else if (kind == "ttr_all")
        outcome = excel.export_ttr_all({seg}, models::calculate_pipes({seg}));
    else if (kind == "spec_one")
        outcome = excel.export_specification({seg}, models::calculate_pipes({seg}));
    else if (kind == "spec_all")
        outcome =
            excel.export_specification({seg, pipe("C")}, models::calculate_pipes({seg, pipe("C")}));
    else if (kind == "roof")
        outcome = excel.export_roof_specification(roofs, models::calculate_roofs(roofs));
    else
        outcome = docx.export_questionnaire(seg, std::nullopt);
    QCOMPARE(outcome, ExportOutcome(false, QString()));
    // Exactly one call means that the cancelled dialog was followed by no warning or error box.
    QCOMPARE(_ui->calls.size(), std::size_t(1));
    const auto& call = _ui->calls[0];
    QCOMPARE(call.kind, QStringLiteral("save"));
    QCOMPARE(call.parent, _window);
    QCOMPARE(call.title, title);
    // Nothing has been saved by this exporter yet, so the suggestion starts in the home folder.
    QCOMPARE(call.text, QDir::homePath() + "/" + suggested);
    QCOMPARE(call.filter, filter);
    // A cancelled dialog must not move the remembered folder.
    QCOMPARE(excel.last_export_dir(), QDir::homePath());
}

void TestExporters::picked_names_data() {
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("saved");
    QTest::newRow("no extension") << "report"
                                  << "report.xlsx";
    // The extension is recognized regardless of case: "report.XLSX" keeps its spelling and does
    // not become "report.XLSX.xlsx".
    QTest::newRow("upper case") << "report.XLSX"
                                << "report.XLSX";
    QTest::newRow("cyrillic") << "Отчёт – 1"
                              << "Отчёт – 1.xlsx";
}

void TestExporters::picked_names() {
    QFETCH(QString, typed);
    QFETCH(QString, saved);
    QTemporaryDir dir;
    _ui->paths << dir.filePath(typed);
    ExcelExporter excel(_window, _ui);
    excel.set_assets_dir(FERVANDIX_ASSETS);
    const Segment seg = pipe("A");
    const ExportOutcome outcome = excel.export_specification({seg}, {result_for(seg, 1)});
    // The outcome carries the final path with the added extension, not the name as typed.
    QCOMPARE(outcome, ExportOutcome(true, dir.filePath(saved)));
    QCOMPARE(excel.last_export_dir(), dir.path());
    // Comparing the whole listing also proves that no second file was left under the name without
    // the extension.
    QCOMPARE(QDir(dir.path()).entryList(QDir::Files), QStringList{saved});
    const auto sheet = read_back::sheet(outcome.second);
    QVERIFY2(sheet.error.isEmpty(), qPrintable(sheet.error));
    // A missing or empty cell would convert to 0, so the 1 shows that the sheet was really filled
    // in.
    QCOMPARE(sheet["B5"].toInt(), 1);
    // The next dialog opens where the last file went.
    excel.export_ttr_all({seg}, models::calculate_pipes({seg}));
    QCOMPARE(_ui->calls.back().text, dir.filePath("ТТР – (несколько участков).xlsx"));
}

// With a folder given, the exporters choose the names themselves and open no save dialog.
void TestExporters::output_dir_names() {
    QTemporaryDir dir;
    ExcelExporter excel(_window, _ui);
    DocxExporter docx(_window, _ui);
    excel.set_assets_dir(FERVANDIX_ASSETS);
    docx.set_assets_dir(FERVANDIX_ASSETS);
    std::vector<Segment> ten;
    models::PipeResults results;
    for (int i = 1; i <= 10; ++i) {
        ten.push_back(pipe("S" + std::to_string(i)));
        results.push_back(result_for(ten.back(), 1));
    }
    // Ten segments are too many for the name: the first eight are joined with commas and an
    // ellipsis stands for S9 and S10.
    const auto spec = excel.export_specification(ten, results, dir.path());
    QCOMPARE(spec,
             ExportOutcome(true, dir.filePath("Спецификация – S1,S2,S3,S4,S5,S6,S7,S8,….xlsx")));
    // Only the backslash is replaced: "..\x" becomes ".._x", with the dots kept, so the file stays
    // inside the given folder.
    const auto ttr = excel.export_ttr(pipe("..\\x"), result_for(pipe("..\\x"), 1), dir.path());
    QCOMPARE(ttr, ExportOutcome(true, dir.filePath("ТТР – .._x.xlsx")));
    const auto roof = excel.export_roof_specification(
        {{.name = "a/b"}}, models::calculate_roofs({{.name = "a/b"}}), dir.path());
    QCOMPARE(roof, ExportOutcome(true, dir.filePath("Спецификация – a_b.xlsx")));
    // Slash and colon each turn into an underscore, so "A/B:1" gives "A_B_1".
    const auto q = docx.export_questionnaire(pipe("A/B:1"), std::nullopt, dir.path());
    QCOMPARE(q, ExportOutcome(true, dir.filePath("Опросный лист – A_B_1.docx")));
    QCOMPARE(_ui->count("save"), 0);
    // One file per export: specification, TTR, roof specification and questionnaire. Two exports
    // ending up under the same name would lower this count.
    QCOMPARE(QDir(dir.path()).entryList(QDir::Files).size(), 4);
    // An explicitly given folder is not remembered; only a path picked in the dialog changes the
    // starting folder.
    QCOMPARE(excel.last_export_dir(), QDir::homePath());
}

void TestExporters::ttr_refused_before_the_dialog() {
    ExcelExporter excel(_window, _ui);
    const Segment seg = pipe("A");
    // Zero sections stands for "no cable chosen". The single recorded call is the warning, so the
    // user is not asked for a file name that could not be used.
    QCOMPARE(excel.export_ttr(seg, result_for(seg, 0)), ExportOutcome(false, QString()));
    QCOMPARE(_ui->calls.size(), std::size_t(1));
    QCOMPARE(_ui->calls[0].kind, QStringLiteral("warning"));
    QCOMPARE(_ui->calls[0].title, QStringLiteral("Экспорт ТТР"));
    QCOMPARE(_ui->calls[0].text, QStringLiteral("Кабель не подобран — экспорт ТТР невозможен."));
    QCOMPARE(_ui->calls[0].parent, _window);
}

// What the export could not make is reported as a failed save, and nothing is written.
void TestExporters::failures_before_saving() {
    QTemporaryDir dir;
    QTemporaryDir no_assets;
    // One answer per export, in the order in which the two exports run below.
    _ui->paths << dir.filePath("a.xlsx") << dir.filePath("b.docx");
    ExcelExporter excel(_window, _ui);
    const Segment seg = pipe("A");
    // The mark "7XYZ" has no row in the table of section lengths, so this export fails while the
    // document is being made, after the dialog has been answered.
    QCOMPARE(excel.export_ttr_all({seg}, {result_for(seg, 1, "7XYZ")}),
             ExportOutcome(false, QString()));
    DocxExporter docx(_window, _ui);
    docx.set_assets_dir(no_assets.path().toStdString());
    // This folder does not exist, so writing the intermediate file fails before the picked
    // destination is touched.
    docx.set_temp_dir(dir.filePath("no/such/folder").toStdString());
    QCOMPARE(docx.export_questionnaire(seg, std::nullopt), ExportOutcome(false, QString()));
    QCOMPARE(_ui->count("critical"), 2);
    // Each export records its dialog and then its box, so the boxes are calls 1 and 3.
    QCOMPARE(_ui->calls[1].title, SAVE_ERROR);
    QCOMPARE(_ui->calls[1].text,
             QStringLiteral("Не удалось сохранить файл:\nдля кабеля «7XYZ» нет строки в таблице "
                            "длин секций"));
    QVERIFY(_ui->calls[3].text.startsWith(QStringLiteral("Не удалось сохранить файл:\nне удалось "
                                                         "записать файл «")));
    QVERIFY(QDir(dir.path()).entryList(QDir::Files).isEmpty());
}

void TestExporters::roof_failure_warns_and_goes_on() {
    QTemporaryDir dir;
    _ui->paths << dir.filePath("roof");
    ExcelExporter excel(_window, _ui);
    excel.set_assets_dir(FERVANDIX_ASSETS);
    // The first roof is 10 km by 100,000 km, which the calculation rejects; the second, 0.5 m by
    // 10 m, is ordinary. One failed roof costs a warning, and the export still succeeds with the
    // other.
    const std::vector<RoofSegment> roofs{{.name = "Огромная", .width_mm = 1e7, .length_mm = 1e11},
                                         {.name = "Кровля", .width_mm = 500, .length_mm = 10000}};
    const auto outcome = excel.export_roof_specification(roofs, models::calculate_roofs(roofs));
    QCOMPARE(outcome, ExportOutcome(true, dir.filePath("roof.xlsx")));
    QCOMPARE(_ui->calls.size(), std::size_t(2));
    QCOMPARE(_ui->calls[1].kind, QStringLiteral("warning"));
    QCOMPARE(_ui->calls[1].title, QStringLiteral("Ошибка расчёта"));
    QCOMPARE(_ui->calls[1].text,
             QStringLiteral("Не удалось выполнить расчёт для участка «Огромная»:\nрасчёт "
                            "невозможен при таких значениях"));
    const auto sheet = read_back::sheet(outcome.second);
    QCOMPARE(sheet["D6"].toString(), QStringLiteral("33ТЛКЛ2-ВТ"));
}

void TestExporters::save_failure_reason() {
    QTemporaryDir dir;
    // The parent folder is never created, so the save itself fails, and the box must name both the
    // full path and the reason.
    const QString path = dir.filePath("нет/файл.xlsx");
    _ui->paths << path;
    ExcelExporter excel(_window, _ui);
    const Segment seg = pipe("A");
    QCOMPARE(excel.export_ttr(seg, result_for(seg, 1)), ExportOutcome(false, QString()));
    QCOMPARE(_ui->calls.back().kind, QStringLiteral("critical"));
    QCOMPARE(_ui->calls.back().title, SAVE_ERROR);
    QCOMPARE(_ui->calls.back().text, "Не удалось сохранить файл:\nне удалось записать файл «" +
                                         path + "»: нет такого файла или папки");
}

void TestExporters::refused_destination_data() {
    QTest::addColumn<Refusal>("refusal");
    QTest::addColumn<QString>("box"); // "%1" stands for the file
    // Shared by the rows that name the file and the cause. The held-file row has its own wording
    // without "%1".
    const QString reason = "Не удалось сохранить файл:\nне удалось записать файл «%1»: ";
    QTest::newRow("held by another program")
        << Refusal::HeldFile
        << "Не удалось сохранить файл, так как он открыт в другой программе.\nЗакройте файл и "
           "повторите попытку.";
    QTest::newRow("read-only file")
        << Refusal::ReadOnlyFile << reason + "нет прав на запись в этот файл";
    QTest::newRow("read-only folder")
        << Refusal::ReadOnlyFolder << reason + "нет прав на запись в эту папку";
    QTest::newRow("read-only disk")
        << Refusal::ReadOnlyDisk << reason + "диск доступен только для чтения";
    QTest::newRow("full disk") << Refusal::FullDisk << reason + "на диске нет места";
}

// A destination the disk refuses: the "open in another program" words only for a file another
// program holds, what really happened otherwise; (false, "") and the old file as it was.
void TestExporters::refused_destination() {
    QFETCH(Refusal, refusal);
    QFETCH(QString, box);
    QTemporaryDir dir;
    const QString path = dir.filePath("ТТР – занят.xlsx");
    // Runs this same program again with --export-into, so main() hands over to export_into, whose
    // printed output comes back as the report. The file starts out as "old content", which must
    // survive the refusal.
    const auto report = run_refused(refusal, dir.path(), "ТТР – занят.xlsx", "old content",
                                    {"--export-into", path});
    // An empty report means the refusal could not be set up here, for instance for lack of rights;
    // that says nothing about the exporter, so the row is skipped.
    if (!report)
        QSKIP("this machine cannot stage the refusal");
    // Line by line: the outcome, its empty path, the one box, then the folder report. A single
    // entry shows that no partial file was left beside the old one. QString::arg() complains about
    // a string without a placeholder, hence the test for "%1".
    QCOMPARE(*report, "false\n\ncritical|Ошибка сохранения|" +
                          (box.contains("%1") ? box.arg(path) : box) +
                          "\ncontent: old content\nentries: 1\n");
}

// The Qt dialog and box, driven by timers that find them among the top-level widgets.
void TestExporters::real_dialog_and_box() {
    QTemporaryDir dir;
    const QString path = dir.filePath("через диалог.xlsx");
    ExcelExporter excel(_window); // the Qt dialogs
    excel.set_assets_dir(FERVANDIX_ASSETS);
    QString seen_title;
    bool chosen = false;
    // Captures itself by reference so that it can schedule its next run. It stops rescheduling
    // once the dialog is accepted, so no timer is left holding references to these locals.
    std::function<void()> answer_dialog = [&] {
        for (QWidget* w : QApplication::topLevelWidgets()) {
            if (auto* dialog = qobject_cast<QFileDialog*>(w); dialog && dialog->isVisible()) {
                seen_title = dialog->windowTitle();
                // The dialog fills its folder view in the background and may put its own
                // suggestion back meanwhile; accept once our choice has stood for a tick.
                if (chosen && dialog->selectedFiles().value(0) == path) {
                    // accept() is protected in QFileDialog but public in QDialog; the call through
                    // the base still reaches the override.
                    static_cast<QDialog*>(dialog)->accept(); // QFileDialog::accept, virtually
                    return;
                }
                // Typed as a user would: an absolute path in the name field.
                if (auto* name = dialog->findChild<QLineEdit*>("fileNameEdit"))
                    name->setText(path);
                else
                    dialog->selectFile(path);
                // Accepting waits for a later tick. If the dialog has put its own suggestion back
                // by then, the comparison above fails and the path is typed again.
                chosen = true;
                break;
            }
        }
        QTimer::singleShot(50, answer_dialog);
    };
    // Must be armed before the export: the call below blocks in the dialog's event loop, and only
    // this timer can end it.
    QTimer::singleShot(50, answer_dialog);
    const Segment seg = pipe("A");
    QCOMPARE(excel.export_ttr(seg, result_for(seg, 2)), ExportOutcome(true, path));
    QCOMPARE(seen_title, QStringLiteral("Сохранить ТТР"));
    QCOMPARE(read_back::sheet(path)["C4"].toString(), QStringLiteral("1.2"));

    QString box_title;
    QString box_text;
    // Same polling as above, but a message box needs no input, so it is read and closed on the
    // first tick that finds it visible.
    std::function<void()> close_box = [&] {
        for (QWidget* w : QApplication::topLevelWidgets()) {
            if (auto* box = qobject_cast<QMessageBox*>(w); box && box->isVisible()) {
                box_title = box->windowTitle();
                box_text = box->text();
                box->accept();
                return;
            }
        }
        QTimer::singleShot(50, close_box);
    };
    QTimer::singleShot(50, close_box);
    // The folder is given, so no file dialog opens and the error box is the only window to close.
    QCOMPARE(excel.export_ttr_all({seg}, {result_for(seg, 1, "7XYZ")}, dir.path()),
             ExportOutcome(false, QString()));
    QCOMPARE(box_title, SAVE_ERROR);
    QCOMPARE(box_text, QStringLiteral("Не удалось сохранить файл:\nдля кабеля «7XYZ» нет строки в "
                                      "таблице длин секций"));
}

int main(int argc, char** argv) {
    // The child role started by refused_destination: program name, flag and path make three
    // arguments. It has to be handled before Qt Test sees the arguments, since the flag is not one
    // of its own.
    if (argc == 3 && std::strcmp(argv[1], "--export-into") == 0) {
        // Qt reads the platform name when the application object is constructed, so it is set
        // first; the child then needs no display.
        qputenv("QT_QPA_PLATFORM", "offscreen");
        QApplication app(argc, argv);
        return export_into(argv[2]);
    }
    QApplication app(argc, argv);
    // Points QStandardPaths at test locations, which keeps the run away from the user's own
    // settings and data.
    QStandardPaths::setTestModeEnabled(true);
    TestExporters test;
    QTEST_SET_MAIN_SOURCE_PATH
    return QTest::qExec(&test, argc, argv);
}

#include "test_exporters.moc"

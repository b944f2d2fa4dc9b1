/*
 * Checks how unsaved work is kept in autosave files and offered again after a program ends without
 * cleaning up. The tests first cover the text form of an autosave, then an Autosave that writes it
 * beside a lock file, then the scan that picks up files whose owner is gone, and last the dialog
 * where the user restores or removes them. An Autosave works only after start(), and flush() is
 * called before looking at the disk because saves are requested faster than they are written.
 * Files of dead programs are imitated by writing an autosave and a stale lock by hand into a
 * temporary folder.
 */
#include "app/autosave.h"
#include "app/recovery_dialog.h"
#include "fake_prompts.h"
#include "models/data_models.h"
#include "models/input_fields.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QListWidget>
#include <QLockFile>
#include <QPushButton>
#include <QTemporaryDir>
#include <QtTest>

#include <memory>
#include <string>
#include <vector>

using namespace fervandix;
using app::Autosave;
using app::AutosaveInfo;
using app::RecoveryDialog;
using project::Project;

namespace {

// Lengths are 1000 + i/3, so the second pipe has 1000.333… mm, which no short decimal gives
// exactly. Comparing projects with == then also checks that numbers are written with full
// precision. Roofs alternate between the two kinds of default_roof(), starting with the one for
// false.
Project make_project(int pipes, int roofs, const std::string& prefix = "Линия ") {
    Project p;
    for (int i = 0; i < pipes; ++i) {
        p.pipes.push_back(models::default_segment(prefix + std::to_string(i + 1))
                              .with({.length_mm = 1000.0 + i / 3.0}));
    }
    for (int i = 0; i < roofs; ++i) {
        models::RoofSegment r = models::default_roof(i % 2 == 1);
        r.name = "Кровля " + std::to_string(i + 1);
        p.roofs.push_back(r);
    }
    return p;
}

// The instance is left empty here; leave_stale() fills it in where a test needs it. A time ending
// in Z is read as UTC.
AutosaveInfo info_at(const QString& time, const QString& path = {},
                     ui::WorkspaceMode mode = ui::WorkspaceMode::Pipes) {
    return AutosaveInfo{QString(), path, mode, QDateTime::fromString(time, Qt::ISODate)};
}

// A file that cannot be opened gives empty bytes, the same as an empty file, so tests that care
// about existence ask QFile::exists() separately.
QByteArray read_all(const QString& path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// Returns void because QVERIFY leaves the function with a plain return. A failed open therefore
// marks the test as failed but ends only this helper, not its caller.
void write_all(const QString& path, const QByteArray& bytes) {
    QFile f(path);
    QVERIFY(f.open(QIODevice::WriteOnly));
    f.write(bytes);
}

// An autosave left by a program that is gone: its lock names a process that does not exist.
QString leave_stale(const QString& folder, const QString& id, const AutosaveInfo& info,
                    const Project& p) {
    const QString file = folder + "/" + id + ".autosave";
    AutosaveInfo with_id = info;
    // The same id goes into the text, the file name and the lock name, as the three belong to one
    // instance.
    with_id.instance = id;
    write_all(file, QByteArray::fromStdString(app::autosave_to_text(with_id, p)));
    write_all(folder + "/" + id + ".lock", "999999999\nfervandix\n\n\n\n");
    return file;
}

// The error is dropped on purpose of brevity: a refused text gives an empty project, as
// refused_texts() checks, and that never equals the filled projects the callers compare with.
Project read_autosave(const QString& file) {
    const QByteArray bytes = read_all(file);
    const app::AutosaveReading r = app::read_autosave_text(bytes.toStdString());
    return r.project;
}

} // namespace

Q_DECLARE_METATYPE(fervandix::project::Project)

class TestAutosave : public QObject {
    Q_OBJECT
  private slots:
    void round_trip();
    void refused_texts_data();
    void refused_texts();
    void writes_in_order_and_the_newest_stays();
    void clean_exit_and_discard();
    void listener_hears_each_outcome();
    void two_instances_never_share_a_file();
    void scan_offers_only_what_was_left();
    void adopted_autosave_goes_on_in_its_file();
    void dialog_data();
    void dialog();
};

// The values are chosen to be easy to lose: a path with Cyrillic letters, a space and quotation
// marks, a mode other than the default of info_at(), and a time with 123 milliseconds.
void TestAutosave::round_trip() {
    const Project p = make_project(3, 2);
    const AutosaveInfo info{"0123456789abcdef0123456789abcdef", "/home/a/Цех «2».fervandix",
                            ui::WorkspaceMode::Roof,
                            QDateTime::fromString("2026-12-15T22:50:01.123Z", Qt::ISODateWithMs)};
    const std::string text = app::autosave_to_text(info, p);
    const app::AutosaveReading back = app::read_autosave_text(text);
    // Checked first and with its text, so that a refusal is reported by its reason rather than as
    // a difference between projects.
    QVERIFY2(back.error.isEmpty(), qPrintable(back.error));
    QCOMPARE(back.info, info);
    QVERIFY(back.project == p);
}

// Most rows take one valid text and spoil a single place in it, so the expected message can come
// only from that place. If the writer changed its spacing or key names, a replacement would find
// nothing, the text would stay valid and the row would fail with an empty error.
void TestAutosave::refused_texts_data() {
    QTest::addColumn<QByteArray>("text");
    QTest::addColumn<QString>("error");
    const QByteArray good = QByteArray::fromStdString(app::autosave_to_text(
        info_at("2026-12-15T22:50:01Z", "/a/b.fervandix"), make_project(2, 1)));
    QTest::newRow("truncated") << good.left(good.size() / 2)
                               << "файл обрезан или не является автосохранением";
    QTest::newRow("empty") << QByteArray() << "файл обрезан или не является автосохранением";
    QTest::newRow("a project file")
        << QByteArray(R"({"format": "fervandix-project", "version": 1})")
        << "неизвестный формат автосохранения";
    // The project is embedded as a string with escaped quotes, so a pattern with plain quotes
    // matches the outer field and not one of the same name inside the project.
    QTest::newRow("newer version") << QByteArray(good).replace("\"version\":1", "\"version\":2")
                                   << "неизвестный формат автосохранения";
    QTest::newRow("no mode") << QByteArray(good).replace("\"mode\":\"pipes\"", "\"mode\":\"\"")
                             << "не указан режим расчёта";
    QTest::newRow("no time") << QByteArray(good).replace("\"time\":\"2026-12-15T22:50:01.000Z\"",
                                                         "\"time\":1")
                             << "не указано время сохранения";
    // Everything from the project key to the end is replaced, which works because that field comes
    // last. The cut takes the closing brace of the outer object with it, so the new text brings
    // its own. The outer text stays valid and the error comes from the embedded project, with the
    // path to the bad field.
    QTest::newRow("damaged project")
        << QByteArray(good).replace(QByteArray(good).mid(good.indexOf("\"project\":")),
                                    R"("project":"{\"pipes\": [{\"diameter_mm\": \"x\"}]}"})")
        << "pipes[0].diameter_mm: ожидается число";
}

void TestAutosave::refused_texts() {
    QFETCH(QByteArray, text);
    const app::AutosaveReading r = app::read_autosave_text(text.toStdString());
    QTEST(r.error, "error");
    // A refused text must leave nothing half read behind: the project stays equal to a new one.
    QVERIFY(r.project == Project{});
}

// Forty saves are requested without waiting. The test does not say how many reach the disk, only
// that none fails and that the last one is what remains.
void TestAutosave::writes_in_order_and_the_newest_stays() {
    QTemporaryDir dir;
    Autosave autosave(dir.path());
    QVERIFY(autosave.start());
    // Requests come faster than the disk takes them; whatever is skipped, the last one is kept.
    for (int n = 1; n <= 40; ++n) {
        // The roof count goes round 1, 2, 0, so neighbouring requests differ in both lists. For n
        // = 40 it is 40 % 3 = 1, hence make_project(40, 1) below.
        autosave.save(info_at("2026-12-15T22:50:01Z"), make_project(n, n % 3));
    }
    autosave.flush();
    QCOMPARE(autosave.failures(), 0);
    QVERIFY(read_autosave(autosave.file()) == make_project(40, 1));
    // Leftovers of the atomic writes do not pile up.
    QCOMPARE(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden).size(), 2);
}

// Follows one instance from start to destruction. The inner block matters: the destructor at its
// end is the clean exit, and it must remove both the file and the lock, though a save was written
// just before.
void TestAutosave::clean_exit_and_discard() {
    QTemporaryDir dir;
    QString file;
    QString lock;
    {
        // Neither folder exists yet, so start() also has to create the whole path.
        Autosave autosave(dir.path() + "/sub/folder");
        QVERIFY(autosave.start());
        file = autosave.file();
        // The lock shares the file's name up to the extension: cutting the nine characters of
        // ".autosave" from "X.autosave" and adding ".lock" gives "X.lock".
        lock = file.chopped(QStringLiteral(".autosave").size()) + ".lock";
        QVERIFY(QFile::exists(lock));
        autosave.save(info_at("2026-12-15T22:50:01Z"), make_project(1, 0));
        autosave.flush();
        QVERIFY(QFile::exists(file));
        // Nothing unsaved: the file goes, the instance keeps its lock.
        autosave.discard();
        autosave.flush();
        QVERIFY(!QFile::exists(file));
        QVERIFY(QFile::exists(lock));
        // Discarding does not end autosaving: the next change brings the file back.
        autosave.save(info_at("2026-12-15T22:50:02Z"), make_project(2, 0));
        autosave.flush();
        QVERIFY(QFile::exists(file));
    }
    QVERIFY(!QFile::exists(file));
    QVERIFY(!QFile::exists(lock));
    // Before start() nothing is written.
    Autosave idle(dir.path());
    idle.save(info_at("2026-12-15T22:50:01Z"), make_project(1, 0));
    idle.flush();
    // An empty name shows that no file was ever assigned, so the save above had nowhere to go.
    QVERIFY(idle.file().isEmpty());
}

// Two objects in one process stand in for two running programs, as each start() takes a name and a
// lock of its own. Segment names and counts differ, so a file written by the wrong instance would
// be noticed.
void TestAutosave::two_instances_never_share_a_file() {
    QTemporaryDir dir;
    Autosave a(dir.path());
    Autosave b(dir.path());
    QVERIFY(a.start());
    QVERIFY(b.start());
    QVERIFY(a.file() != b.file());
    a.save(info_at("2026-12-15T22:50:01Z"), make_project(2, 0, "А "));
    b.save(info_at("2026-12-15T22:50:02Z"), make_project(3, 0, "Б "));
    a.flush();
    b.flush();
    QVERIFY(read_autosave(a.file()) == make_project(2, 0, "А "));
    QVERIFY(read_autosave(b.file()) == make_project(3, 0, "Б "));
    // Both are running: neither is offered.
    const app::AutosaveScan scan = app::scan_autosaves(dir.path());
    QCOMPARE(scan.found.size(), std::size_t(0));
    QVERIFY(scan.set_aside.isEmpty());
}

// Puts every kind of leftover into one folder and scans it three times: with all of it fresh,
// while the first result still holds its finds, and after that result is released.
void TestAutosave::scan_offers_only_what_was_left() {
    QTemporaryDir dir;
    const QString folder = dir.path();
    // Its time, 23:00, is later than that of the others, so it would come first in the list if a
    // live instance were offered by mistake.
    Autosave running(folder);
    QVERIFY(running.start());
    running.save(info_at("2026-12-15T23:00:00Z"), make_project(1, 0));
    running.flush();

    leave_stale(folder, "aaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaa", info_at("2026-12-15T21:00:00Z"),
                make_project(2, 0));
    leave_stale(folder, "bbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbb",
                info_at("2026-12-15T22:00:00Z", "/home/a/Цех.fervandix", ui::WorkspaceMode::Roof),
                make_project(0, 3));
    // Ended before its first change: only the lock is left, and a write cut short.
    write_all(folder + "/cccccccccccccccccccccccccccccccc.lock", "999999999\nfervandix\n\n\n\n");
    write_all(folder + "/.cccccccccccccccccccccccccccccccc.autosave.tmp-1-0", "{");
    // Killed in a way that left half a file.
    const QByteArray whole = QByteArray::fromStdString(
        app::autosave_to_text(info_at("2026-12-15T20:00:00Z"), make_project(5, 0)));
    // A hundred bytes are the start of a valid autosave, not enough to parse. There is no lock
    // beside it, so nothing claims the file.
    write_all(folder + "/dddddddddddddddddddddddddddddddd.autosave", whole.left(100));
    // Files that are not autosaves are left alone.
    write_all(folder + "/notes.autosave", "x");

    app::AutosaveScan scan = app::scan_autosaves(folder);
    QCOMPARE(scan.found.size(), std::size_t(2));
    // The order is newest first: the file of 22:00 comes before the one of 21:00, although it was
    // created later and its id sorts after the other.
    QCOMPARE(scan.found[0].info.instance, QString("bbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbb"));
    // The name is that of the project file without folder and extension; an autosave with no
    // project path is called "Без названия", as the second entry shows.
    QCOMPARE(scan.found[0].project_name(), QString("Цех"));
    QVERIFY(scan.found[0].info.mode == ui::WorkspaceMode::Roof);
    QCOMPARE(scan.found[0].segment_count(), 3);
    QCOMPARE(scan.found[1].project_name(), QString("Без названия"));
    QVERIFY(scan.found[1].project == make_project(2, 0));

    QCOMPARE(scan.set_aside.size(), 1);
    // The damaged file is renamed with a prefix, not deleted, so whatever can still be read from
    // it remains. The message has to carry both the reason and the new path, in the system's own
    // separators.
    const QString kept = folder + "/повреждено-dddddddddddddddddddddddddddddddd.autosave";
    QVERIFY2(scan.set_aside[0].contains("повреждено (файл обрезан"), qPrintable(scan.set_aside[0]));
    QVERIFY2(scan.set_aside[0].contains(QDir::toNativeSeparators(kept)),
             qPrintable(scan.set_aside[0]));
    QCOMPARE(read_all(kept), whole.left(100));
    // A lock without an autosave and an unfinished temporary file hold nothing to restore, so the
    // scan clears them away.
    QVERIFY(!QFile::exists(folder + "/cccccccccccccccccccccccccccccccc.lock"));
    QVERIFY(!QFile::exists(folder + "/.cccccccccccccccccccccccccccccccc.autosave.tmp-1-0"));

    // While the first scan holds them, another start does not offer them.
    QCOMPARE(app::scan_autosaves(folder).found.size(), std::size_t(0));
    app::remove_autosave(scan.found[1]);
    // Assigning an empty scan destroys the found entries and with them their claim; without this
    // line the next scan would find nothing.
    scan = {};
    // Released: offered again, except the removed one; the damaged one is not reported again.
    const app::AutosaveScan again = app::scan_autosaves(folder);
    QCOMPARE(again.found.size(), std::size_t(1));
    QCOMPARE(again.found[0].info.instance, QString("bbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbb"));
    QVERIFY(again.set_aside.isEmpty());
    QVERIFY(QFile::exists(folder + "/notes.autosave"));
    QVERIFY(QFile::exists(running.file()));
}

// After a restore the program must go on in the file it restored from. Otherwise the old file
// would stay as a second copy and be offered again at the next start.
void TestAutosave::adopted_autosave_goes_on_in_its_file() {
    QTemporaryDir dir;
    const QString file = leave_stale(dir.path(), "aaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaa",
                                     info_at("2026-12-15T21:00:00Z"), make_project(2, 0));
    app::AutosaveScan scan = app::scan_autosaves(dir.path());
    QCOMPARE(scan.found.size(), std::size_t(1));
    {
        Autosave autosave(dir.path());
        QVERIFY(autosave.start());
        const QString fresh = autosave.file();
        // The entry is moved in because it carries the claim on the old file. The instance gives
        // up the name it got from start(), so that name's lock has to disappear.
        autosave.adopt(std::move(scan.found[0]));
        QCOMPARE(autosave.file(), file);
        QVERIFY(!QFile::exists(fresh.chopped(QStringLiteral(".autosave").size()) + ".lock"));
        autosave.save(info_at("2026-12-15T22:00:00Z"), make_project(3, 0));
        autosave.flush();
        QVERIFY(read_autosave(file) == make_project(3, 0));
        // The adopted file is now held by a running instance and so is not offered, just like one
        // it had created itself.
        QCOMPARE(app::scan_autosaves(dir.path()).found.size(), std::size_t(0));
    }
    // A clean exit removes the adopted file and its lock too, and the empty list shows that
    // nothing is left under the first name either.
    QCOMPARE(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden), QStringList());
}

// Rows chosen and removed are given as positions in the list the dialog was built with, not as
// rows on screen. After "remove" on the first row, "restore" therefore yields 1, although that
// entry is now shown in row 0.
void TestAutosave::dialog_data() {
    QTest::addColumn<QStringList>("actions");
    QTest::addColumn<int>("result");
    QTest::addColumn<int>("chosen");
    QTest::addColumn<QList<int>>("removed");
    QTest::newRow("restore the first")
        << QStringList{"restore"} << int(QDialog::Accepted) << 0 << QList<int>{};
    QTest::newRow("restore the second")
        << QStringList{"down", "restore"} << int(QDialog::Accepted) << 1 << QList<int>{};
    QTest::newRow("remove one, restore the next")
        << QStringList{"remove", "restore"} << int(QDialog::Accepted) << 1 << QList<int>{0};
    QTest::newRow("remove declined keeps the row")
        << QStringList{"remove-no", "restore"} << int(QDialog::Accepted) << 0 << QList<int>{};
    QTest::newRow("remove closed with Escape keeps the row")
        << QStringList{"remove-escape", "down", "restore"} << int(QDialog::Accepted) << 1
        << QList<int>{};
    QTest::newRow("remove the last row, restore the one above")
        << QStringList{"down", "down", "remove", "restore"} << int(QDialog::Accepted) << 1
        << QList<int>{2};
    // With the last entry gone there is nothing to choose, so the dialog closes itself as rejected
    // with -1, the same result as Escape but with all three removed.
    QTest::newRow("remove all") << QStringList{"remove", "remove", "remove"}
                                << int(QDialog::Rejected) << -1 << QList<int>{0, 1, 2};
    QTest::newRow("escape keeps") << QStringList{"escape"} << int(QDialog::Rejected) << -1
                                  << QList<int>{};
}

// Plays the actions of a row one after another on a shown dialog. It is opened with show() and not
// exec(), so that control stays in this loop.
void TestAutosave::dialog() {
    QFETCH(QStringList, actions);
    const QDateTime t = QDateTime::fromString("2026-12-15T22:50:00", Qt::ISODate);
    QList<int> removed;
    FakePrompts prompts;
    // The counts 1, 3 and 11 call for three different Russian endings: участок, участка, участков.
    // Taking 60 seconds from 22:50 gives 22:49, so the second entry also shows that each row has
    // its own time.
    RecoveryDialog dialog(
        {{"Цех", t, 1}, {"Без названия", t.addSecs(-60), 3}, {"Склад", t, 11}},
        [&removed](int i) { removed << i; }, prompts);
    QCOMPARE(dialog.list->count(), 3);
    QCOMPARE(dialog.list->item(0)->text(), QString("Цех — 15.12.2026 22:50 — 1 участок"));
    QCOMPARE(dialog.list->item(1)->text(), QString("Без названия — 15.12.2026 22:49 — 3 участка"));
    QCOMPARE(dialog.list->item(2)->text(), QString("Склад — 15.12.2026 22:50 — 11 участков"));
    dialog.show();
    QVERIFY(QTest::qWaitForWindowExposed(&dialog));
    for (const QString& action : actions) {
        if (action == "restore")
            dialog.btn_restore->click();
        else if (action == "remove") {
            // Row and name are read before the click, because removing the entry shifts the rows.
            // The name is the part before the first dash, so "Цех — 15.12.2026 22:50 — 1 участок"
            // gives "Цех".
            const int row = dialog.list->currentRow();
            const QString name = dialog.list->item(row)->text().section(" — ", 0, 0);
            const auto before = prompts.calls.size();
            prompts.answers << "Да";
            dialog.btn_remove->click();
            // The autosave is the only copy of that work: it goes only after a "Да", and the
            // question names it and leans to keeping it.
            QCOMPARE(prompts.calls.size(), before + 1);
            const auto& asked = prompts.calls.back();
            QCOMPARE(asked.text, QString("Удалить автосохранение «%1»? Несохранённые изменения "
                                         "будут потеряны.")
                                     .arg(name));
            QCOMPARE(asked.default_button, QString("Нет"));
            QCOMPARE(asked.escape_button, QString("Нет"));
        } else if (action == "remove-no") {
            prompts.answers << "Нет";
            dialog.btn_remove->click();
        } else if (action == "remove-escape") {
            // An empty answer plays the part of a question closed without pressing a button, which
            // must count as a refusal.
            prompts.answers << "";
            dialog.btn_remove->click();
        } else if (action == "down")
            QTest::keyClick(dialog.list, Qt::Key_Down);
        else if (action == "escape")
            QTest::keyClick(&dialog, Qt::Key_Escape);
    }
    // Each action list ends in a restore, an Escape or the removal of the last entry, and after
    // each of these the dialog has to be closed.
    QVERIFY(dialog.isHidden());
    QTEST(dialog.result(), "result");
    QTEST(dialog.chosen(), "chosen");
    QTEST(removed, "removed");
}

// The listener gets one call for a failed write and one for the successful write after it, so that
// a warning can be taken back.
void TestAutosave::listener_hears_each_outcome() {
    QTemporaryDir dir;
    Autosave autosave(dir.path());
    QVERIFY(autosave.start());
    QStringList heard;
    QObject context;
    autosave.set_listener(&context, [&heard](const QString& failure) { heard << failure; });
    // A folder where the file belongs: the write fails, whoever runs the test.
    QVERIFY(QDir().mkpath(autosave.file()));
    autosave.save(info_at("2026-12-15T22:50:01Z"), make_project(1, 0));
    autosave.flush();
    // QTRY_COMPARE keeps the event loop running while it waits, so a report delivered after
    // flush() returns is still counted.
    QTRY_COMPARE(heard.size(), 1);
    QVERIFY(!heard[0].isEmpty());
    QCOMPARE(heard[0], autosave.last_failure());
    // Clears the way for the second save, which needs a file under the same name.
    QVERIFY(QDir(autosave.file()).removeRecursively());
    autosave.save(info_at("2026-12-15T22:50:02Z"), make_project(2, 0));
    autosave.flush();
    QTRY_COMPARE(heard.size(), 2);
    // An empty string means success; a failure brings the same text as last_failure().
    QCOMPARE(heard[1], QString());
    QVERIFY(read_autosave(autosave.file()) == make_project(2, 0));
}

QTEST_MAIN(TestAutosave)
#include "test_autosave.moc"

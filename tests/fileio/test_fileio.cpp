// The file layer: whole-file reads under a limit, atomic replacement, UTF-8 names, and the kind
// and Russian words of every way the disk can refuse.

#include "refusing_disk.h"

#include "fileio/file_io.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QtTest>

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <iostream>
#include <string>

using namespace fervandix;
using fileio::Action;
using fileio::ErrorKind;
using fileio::Stage;

// Columns of test data are stored as QVariant, which needs these enums known to Qt's type system.
// The macro has to stand outside any namespace and before the first use.
Q_DECLARE_METATYPE(fileio::ErrorKind)
Q_DECLARE_METATYPE(fileio::Action)
Q_DECLARE_METATYPE(fileio::Stage)
Q_DECLARE_METATYPE(Refusal)

namespace {

// Names pass through UTF-8 on their way to the file layer, so every test that uses this helper
// also exercises path_from_utf8() with its Cyrillic names.
std::filesystem::path native(const QString& path) {
    return fileio::path_from_utf8(path.toStdString());
}

QByteArray read_all(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<none>");
}

// A short write counts as a failure, so a test never starts from a half-written file.
bool write_bytes(const QString& path, const QByteArray& bytes) {
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size();
}

// Hidden entries are listed too, so a leftover temporary file is found even when its name starts
// with a dot. Sorting by name lets callers compare with a fixed list.
QStringList entries(const QString& folder) {
    return QDir(folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot,
                                  QDir::Name);
}

// The child half of refused_writes: replaces the file with `size` bytes and prints the kind, the
// message and what the folder holds afterwards.
int write_into(const char* path, const char* size) {
    // The size arrives as decimal text and counts bytes, the parent having multiplied it already.
    const std::string bytes(std::stoul(size), 'x');
    const fileio::Status written = fileio::write_file_atomic(fileio::path_from_utf8(path), bytes);
    // Success prints "ok" and an empty line in place of the kind and the message, so the folder
    // report starts on the third line either way.
    if (written.ok())
        std::cout << "ok\n\n";
    else
        std::cout << static_cast<int>(written.error().kind) << "\n"
                  << fileio::message(written.error()) << "\n";
    // Reported from here because a file system mounted for the child is visible only inside its
    // mount namespace.
    std::cout << folder_report(QString::fromUtf8(path)).toStdString();
    // A refused write still exits with 0: run() takes any other code for a failed staging, and the
    // test would then be skipped instead of checked.
    return 0;
}

} // namespace

// Most tests take their rows from the _data slot beside them; refused_writes() differs in running
// its write in a second process started from this same program.
class TestFileIo : public QObject {
    Q_OBJECT

  private slots:
    void round_trip_data();
    void round_trip();
    void replacement_keeps_mode_and_replaces_links();
    void size_limit_data();
    void size_limit();
    void failures_data();
    void failures();
    void refused_writes_data();
    void refused_writes();
    void kinds_of_system_errors_data();
    void kinds_of_system_errors();
    void reasons_data();
    void reasons();
};

void TestFileIo::round_trip_data() {
    QTest::addColumn<QString>("name");
    QTest::addColumn<QByteArray>("first");
    QTest::addColumn<QByteArray>("second");
    QTest::newRow("latin, empty") << "plain.txt" << QByteArray() << QByteArray("x");
    QTest::newRow("cyrillic") << "Проект №1.fervandix" << QByteArray("{}\n")
                              << QByteArray("{\"pipes\": []}\n");
    // 3 * 65536 + 17 is 196625 zero bytes, replaced by five. A write that did not end the file at
    // its new length would leave old bytes behind, and one that stopped at a zero byte would write
    // nothing.
    QTest::newRow("spaces, emoji, dash")
        << "ТТР – Линия 7 🎄.xlsx" << QByteArray(3 * 65536 + 17, '\0') << QByteArray("short");
    // The longest names a file system takes: the temporary name beside them must fit too.
    QTest::newRow("255 ascii bytes")
        << QString(250, 'a') + ".xlsx" << QByteArray("1") << QByteArray("2");
    // Each Cyrillic letter takes two bytes in UTF-8: 2 + 123 * 2 + 2 is 250, and ".docx" brings it
    // to 255, though the name has only 130 characters.
    QTest::newRow("255 cyrillic bytes")
        << "ж" + QStringLiteral("ш").repeated(123) + "ы.docx" << QByteArray("1") << QByteArray("2");
}

// Written, read back and written again under every kind of name: the bytes, and nothing beside
// the file (no temporary file left behind).
void TestFileIo::round_trip() {
    QFETCH(QString, name);
    QFETCH(QByteArray, first);
    QFETCH(QByteArray, second);
    QTemporaryDir dir;
    const QString path = dir.filePath(name);
    // The first pass creates the file and the second replaces it, so both paths through
    // write_file_atomic() are covered.
    for (const QByteArray& bytes : {first, second}) {
        // The length is passed explicitly, because the bytes may contain zeros or be empty.
        const fileio::Status written =
            fileio::write_file_atomic(native(path), std::string_view(bytes.data(), bytes.size()));
        if (!written)
            QFAIL(fileio::message(written.error()).c_str());
        // Checked first through Qt and then through read_file(), so that a fault shared by the
        // layer's own reader and writer could not hide.
        QCOMPARE(read_all(path), bytes);
        const auto read = fileio::read_file(native(path));
        QVERIFY(read.ok());
        QCOMPARE(QByteArray::fromStdString(read.value()), bytes);
        QCOMPARE(entries(dir.path()), QStringList{name});
    }
    QCOMPARE(QString::fromStdString(fileio::path_to_utf8(native(path))), path);
}

// The new file takes the old one's permissions; a link at the path is replaced by the file and
// what it pointed to stays as it was.
void TestFileIo::replacement_keeps_mode_and_replaces_links() {
    QTemporaryDir dir;
    const QString kept = dir.filePath("права.txt");
    QVERIFY(write_bytes(kept, "old"));
    // 0640 is neither the 0600 usual for a temporary file nor the 0644 a new file gets under the
    // common umask 022, so it can only come from the old file.
    QVERIFY(::chmod(kept.toUtf8().constData(), 0640) == 0);
    QVERIFY(fileio::write_file_atomic(native(kept), "new").ok());
    struct stat info {};
    QVERIFY(::stat(kept.toUtf8().constData(), &info) == 0);
    // st_mode also holds the type of the file; the mask keeps the permission bits with setuid,
    // setgid and sticky.
    QCOMPARE(info.st_mode & 07777, 0640u);
    QCOMPARE(read_all(kept), QByteArray("new"));

    const QString victim = dir.filePath("чужой.txt");
    const QString link = dir.filePath("ссылка.txt");
    QVERIFY(write_bytes(victim, "keep me"));
    QVERIFY(QFile::link(victim, link));
    QVERIFY(fileio::write_file_atomic(native(link), "written").ok());
    // Together with the next two checks this tells replacing from writing through: had the write
    // followed the link, the link would remain and the victim would hold "written".
    QVERIFY(!QFileInfo(link).isSymLink());
    QCOMPARE(read_all(link), QByteArray("written"));
    QCOMPARE(read_all(victim), QByteArray("keep me"));
}

void TestFileIo::size_limit_data() {
    QTest::addColumn<QString>("source"); // a size in bytes, or a device to read
    QTest::addColumn<qulonglong>("limit");
    QTest::addColumn<bool>("refused");
    QTest::newRow("empty, limit 0") << "0" << 0ull << false;
    // The limit is inclusive: 100000 bytes pass a limit of 100000 and 100001 do not, just as an
    // empty file passes a limit of 0.
    QTest::newRow("at the limit") << "100000" << 100000ull << false;
    QTest::newRow("one byte over") << "100001" << 100000ull << true;
    // A source without a size grows while it is read: held to the limit all the same.
    QTest::newRow("endless device") << "/dev/zero" << 200000ull << true;
}

void TestFileIo::size_limit() {
    QFETCH(QString, source);
    QFETCH(qulonglong, limit);
    QFETCH(bool, refused);
    QTemporaryDir dir;
    QString path = source;
    // A leading slash marks a device to read as it is; any other source is a number of bytes to
    // create.
    if (!source.startsWith('/')) {
        path = dir.filePath("размер.bin");
        QVERIFY(write_bytes(path, QByteArray(source.toInt(), 'z')));
    }
    const auto read = fileio::read_file(native(path), limit);
    // Success and refusal are both checked here, so below only the matching one of error() and
    // value() is touched.
    QCOMPARE(!read.ok(), refused);
    if (refused) {
        QCOMPARE(read.error().kind, ErrorKind::TooLarge);
        // The sentence speaks of opening even where the limit is passed in the middle of reading.
        QCOMPARE(QString::fromStdString(fileio::message(read.error())),
                 "не удалось открыть файл «" + path + "»: файл слишком велик");
    } else {
        QCOMPARE(read.value().size(), std::size_t(source.toULongLong()));
    }
}

void TestFileIo::failures_data() {
    QTest::addColumn<bool>("writing");
    QTest::addColumn<QString>("target"); // under a folder holding "файл" and "папка/"
    QTest::addColumn<ErrorKind>("kind");
    QTest::addColumn<QString>("reason");
    QTest::newRow("read a missing file")
        << false << "нет.txt" << ErrorKind::NotFound << "нет такого файла или папки";
    QTest::newRow("read a folder")
        << false << "папка" << ErrorKind::IsFolder << "по этому пути находится папка";
    QTest::newRow("write into a missing folder")
        << true << "нет/файл.txt" << ErrorKind::NotFound << "нет такого файла или папки";
    // Here a plain file stands where a folder is needed. The system reports that with a code of
    // its own, but the user gets the same words as for a missing folder.
    QTest::newRow("write under a file")
        << true << "файл/вложенный.txt" << ErrorKind::NotFound << "нет такого файла или папки";
    QTest::newRow("write over a folder")
        << true << "папка" << ErrorKind::IsFolder << "по этому пути находится папка";
}

// Failures any user can provoke: the kind, the sentence naming the file, and a folder left as it
// was.
void TestFileIo::failures() {
    QFETCH(bool, writing);
    QFETCH(QString, target);
    QFETCH(ErrorKind, kind);
    QFETCH(QString, reason);
    QTemporaryDir dir;
    QVERIFY(write_bytes(dir.filePath("файл"), "old"));
    QVERIFY(QDir(dir.path()).mkdir("папка"));
    const QString path = dir.filePath(target);
    // Holds the error from either branch, so that the checks below are shared by reading and
    // writing.
    fileio::Error error;
    if (writing) {
        const fileio::Status written = fileio::write_file_atomic(native(path), "new");
        QVERIFY(!written.ok());
        error = written.error();
    } else {
        const auto read = fileio::read_file(native(path));
        QVERIFY(!read.ok());
        error = read.error();
    }
    QCOMPARE(error.kind, kind);
    // These failed reads all carry Action::Open; Action::Read has its own wording, shown in
    // reasons_data().
    QCOMPARE(error.action, writing ? Action::Write : Action::Open);
    QCOMPARE(QString::fromStdString(fileio::message(error)),
             (writing ? "не удалось записать файл «" : "не удалось открыть файл «") + path +
                 "»: " + reason);
    // Nothing was created or removed. "папка" sorts before "файл", as entries() orders by name.
    QCOMPARE(entries(dir.path()), QStringList({"папка", "файл"}));
    // The row that writes under "файл" must not damage that file while treating it as a folder.
    QCOMPARE(read_all(dir.filePath("файл")), QByteArray("old"));
}

void TestFileIo::refused_writes_data() {
    QTest::addColumn<Refusal>("refusal");
    // Counted in blocks of 65536 bytes, which refused_writes() multiplies out: 10 means 655360
    // bytes.
    QTest::addColumn<int>("size");
    QTest::addColumn<ErrorKind>("kind");
    QTest::addColumn<QString>("reason");
    QTest::newRow("read-only file")
        << Refusal::ReadOnlyFile << 10 << ErrorKind::FileDenied << "нет прав на запись в этот файл";
    QTest::newRow("read-only folder") << Refusal::ReadOnlyFolder << 10 << ErrorKind::FolderDenied
                                      << "нет прав на запись в эту папку";
    QTest::newRow("read-only disk") << Refusal::ReadOnlyDisk << 10 << ErrorKind::ReadOnlyDisk
                                    << "диск доступен только для чтения";
    // One block of 65536 bytes is already far more than the 4 KiB file system that run_refused()
    // mounts for this row.
    QTest::newRow("full disk") << Refusal::FullDisk << 1 << ErrorKind::DiskFull
                               << "на диске нет места";
    QTest::newRow("held by another program")
        << Refusal::HeldFile << 10 << ErrorKind::Locked << "файл занят другой программой";
}

// What root or an ordinary user cannot provoke in place: staged in a child process. The old
// file stays and nothing else is left in its folder.
void TestFileIo::refused_writes() {
    QFETCH(Refusal, refusal);
    QFETCH(int, size);
    QFETCH(ErrorKind, kind);
    QFETCH(QString, reason);
    QTemporaryDir dir;
    const QString path = dir.filePath("Цех №2.fervandix");
    // Mode, path and size together with the program's name give the four arguments that main()
    // looks for. The file name must match the last part of `path`, since run_refused() places the
    // old content under it.
    const auto report = run_refused(refusal, dir.path(), "Цех №2.fervandix", "old content",
                                    {"--write-into", path, QString::number(size * 65536)});
    // An empty result means the setup or the child failed to run, which says nothing about the
    // file layer, so the row is skipped.
    if (!report)
        QSKIP("this machine cannot stage the refusal");
    // The whole output is compared at once: the kind as a number, the message, then the folder
    // report. One entry means that only the old file is there.
    QCOMPARE(*report, QString::number(static_cast<int>(kind)) + "\nне удалось записать файл «" +
                          path + "»: " + reason + "\ncontent: old content\nentries: 1\n");
}

void TestFileIo::kinds_of_system_errors_data() {
    QTest::addColumn<int>("code");
    QTest::addColumn<Stage>("stage");
    QTest::addColumn<ErrorKind>("kind");
    QTest::newRow("busy target") << EBUSY << Stage::Replace << ErrorKind::Locked;
    QTest::newRow("running program") << ETXTBSY << Stage::TargetCheck << ErrorKind::Locked;
    QTest::newRow("quota") << EDQUOT << Stage::WriteTemp << ErrorKind::DiskFull;
    QTest::newRow("no space") << ENOSPC << Stage::CreateTemp << ErrorKind::DiskFull;
    QTest::newRow("read-only disk at the target")
        << EROFS << Stage::TargetCheck << ErrorKind::ReadOnlyDisk;
    // EACCES alone does not say what was refused; the stage decides. While creating the temporary
    // file or renaming it the folder is to blame, while checking the target or opening it for
    // reading the file is.
    QTest::newRow("folder refuses a new file")
        << EACCES << Stage::CreateTemp << ErrorKind::FolderDenied;
    QTest::newRow("folder refuses the rename")
        << EACCES << Stage::Replace << ErrorKind::FolderDenied;
    // At the same stage as the row above, EPERM gives a different kind: a sticky folder lets
    // others write but keeps them from replacing a file they do not own.
    QTest::newRow("sticky folder, another's file")
        << EPERM << Stage::Replace << ErrorKind::FileDenied;
    QTest::newRow("protected file") << EACCES << Stage::TargetCheck << ErrorKind::FileDenied;
    QTest::newRow("unreadable file") << EACCES << Stage::OpenForReading << ErrorKind::FileDenied;
    QTest::newRow("missing folder") << ENOTDIR << Stage::CreateTemp << ErrorKind::NotFound;
    // A code without a kind of its own falls into Other, where the message relies on the error's
    // detail text.
    QTest::newRow("input/output") << EIO << Stage::WriteTemp << ErrorKind::Other;
}

// The codes no test can provoke for real (quota, a running program, a sticky folder) are
// classified by the same function as the ones above.
void TestFileIo::kinds_of_system_errors() {
    QFETCH(int, code);
    QFETCH(Stage, stage);
    QFETCH(ErrorKind, kind);
    // Called directly with a code and a stage, so no disk is involved.
    QCOMPARE(fileio::_kind_of_errno(code, stage), kind);
}

void TestFileIo::reasons_data() {
    QTest::addColumn<ErrorKind>("kind");
    QTest::addColumn<Action>("action");
    QTest::addColumn<QString>("detail");
    QTest::addColumn<QString>("expected");
    QTest::newRow("folder, writing") << ErrorKind::FolderDenied << Action::Write << ""
                                     << "не удалось записать файл «/a/б.xlsx»: нет прав на "
                                        "запись в эту папку";
    // The same kind reads differently by action: "на чтение этого файла" here, "на запись в этот
    // файл" for the read-only file in refused_writes_data().
    QTest::newRow("file, reading") << ErrorKind::FileDenied << Action::Open << ""
                                   << "не удалось открыть файл «/a/б.xlsx»: нет прав на чтение "
                                      "этого файла";
    // For Other the detail becomes the reason after the colon; when it is empty, as in the next
    // row, "неизвестная ошибка" takes its place.
    QTest::newRow("reading stopped") << ErrorKind::Other << Action::Read << "ошибка ввода-вывода"
                                     << "не удалось прочитать файл «/a/б.xlsx»: ошибка "
                                        "ввода-вывода";
    QTest::newRow("other without words") << ErrorKind::Other << Action::Write << ""
                                         << "не удалось записать файл «/a/б.xlsx»: неизвестная "
                                            "ошибка";
}

// The sentences the staged failures above do not show.
void TestFileIo::reasons() {
    QFETCH(ErrorKind, kind);
    QFETCH(Action, action);
    QFETCH(QString, detail);
    QFETCH(QString, expected);
    // The error is built by hand, so the path need not exist.
    const fileio::Error error{kind, action, "/a/б.xlsx", detail.toStdString()};
    QCOMPARE(QString::fromStdString(fileio::message(error)), expected);
}

int main(int argc, char** argv) {
    // The child mode has to be recognised before qExec() sees the arguments, which would take
    // "--write-into" for an option of its own. Exactly four arguments are expected: program, mode,
    // path and size.
    if (argc == 4 && std::strcmp(argv[1], "--write-into") == 0) {
        QCoreApplication app(argc, argv);
        return write_into(argv[2], argv[3]);
    }
    // Needed before the tests run: run_refused() asks the application object for this program's
    // own path in order to start it again as the child.
    QCoreApplication app(argc, argv);
    TestFileIo test;
    QTEST_SET_MAIN_SOURCE_PATH
    return QTest::qExec(&test, argc, argv);
}

#include "test_fileio.moc"

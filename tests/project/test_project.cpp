#include "cli/calculate_project.h"
#include "cli/cli_app.h"
#include "models/input_fields.h"
#include "models/safe_calculation.h"
#include "project/json_writer.h"
#include "project/project_file.h"

#include "../fileio/refusing_disk.h"

#include <QProcess>
#include <QTemporaryDir>
#include <QtTest>

#include <unistd.h>

#include <bit>
#include <cstdint>
#include <cstring>
#include <iostream>
#include <sstream>
#include <string>
#include <vector>

using namespace fervandix;
using models::RoofSegment;
using models::Segment;
using project::Project;

Q_DECLARE_METATYPE(fervandix::project::Project)
Q_DECLARE_METATYPE(fervandix::fileio::ErrorKind)
Q_DECLARE_METATYPE(Refusal)

class TestProject : public QObject {
    Q_OBJECT
  private slots:
    void saved_and_opened_data();
    void saved_and_opened();
    void file_layout();
    void reads_files_without_header();
    void refused_data();
    void refused();
    void refused_files();
    void limits_are_inclusive();
    void save_refuses_what_would_not_open();
    void save_without_write_permission_data();
    void save_without_write_permission();
};

namespace {

QString qs(const std::string& s) {
    return QString::fromStdString(s);
}

QStringList qlist(const std::vector<std::string>& v) {
    QStringList out;
    for (const auto& s : v) {
        out << qs(s);
    }
    return out;
}

std::string repeated(std::string_view piece, int times) {
    std::string out;
    for (int i = 0; i < times; ++i) {
        out += piece;
    }
    return out;
}

bool write_bytes(const QString& path, const QByteArray& bytes) {
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size();
}

QByteArray read_bytes(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// The fields whose doubles differ in any bit (== takes -0.0 for 0.0), by name.
template <class R, std::size_t N>
QStringList changed_bits(const R& a, const R& b,
                         const std::array<models::InputField<R>, N>& fields) {
    QStringList out;
    for (const auto& f : fields) {
        if (const auto* member = std::get_if<double R::*>(&f.member);
            member != nullptr &&
            std::bit_cast<std::uint64_t>(a.**member) != std::bit_cast<std::uint64_t>(b.**member)) {
            out << QString::fromUtf8(f.key.data(), qsizetype(f.key.size()));
        }
    }
    return out;
}

RoofSegment roof(std::string name, double width_mm, double length_mm) {
    RoofSegment r = models::default_roof(false);
    r.name = std::move(name);
    r.width_mm = width_mm;
    r.length_mm = length_mm;
    return r;
}

RoofSegment drainage(std::string name, int downpipes) {
    RoofSegment r = models::default_roof(true);
    r.name = std::move(name);
    r.downpipe_count = downpipes;
    return r;
}

} // namespace

void TestProject::saved_and_opened_data() {
    QTest::addColumn<Project>("workspace");

    const Segment d = models::default_segment();
    // The large-pipe case fails with a spiral and succeeds straight with three strands.
    const Segment wide = d.with({.diameter_mm = 530.0,
                                 .length_mm = 50000.0,
                                 .ins_thick_mm = 40.0,
                                 .ins_lambda = 0.05,
                                 .t_req = 5.0,
                                 .t_prod_max = 50.0,
                                 .t_env_min = -50.0,
                                 .t_exposure_max = 80.0});
    Project pipes;
    pipes.pipes = {
        d.with({.name = "Линия 1", .length_mm = 500000.0, .valves = 5.0, .drains = 2.0}),
        wide.with({.name = "Стояк, три нити"}),
        wide.with({.name = "Спираль", .spiral_k_max = 1.5}),
        // Reals that only survive a shortest round-trip spelling, and a name of the longest
        // length in two-byte characters.
        d.with({.name = repeated("Ж", 200),
                .diameter_mm = 57.1 + 0.2,
                .length_mm = 49999999.99999999,
                .wall_mm = 0.7 + 0.1,
                .ins_material = "Другое",
                .ins_lambda = 1.0 / 3.0,
                .t_req = 1e-7,
                .t_env_min = -1e-7,
                .jacket = "Фторполимер",
                .safety_factor = 1.15,
                .strands = 2,
                .two_strands_one_run = true,
                .burial_depth_m = -0.0,
                .supports = 100000.0}),
    };
    QTest::newRow("pipes: sections, strands, a failing segment, awkward reals") << pipes;

    Project roofs;
    RoofSegment awkward = roof("Навес «Юг»", 333.3, 12345.678);
    awkward.temp = 0.1 + 0.2;
    awkward.temp_lower = -0.0;
    awkward.heat_loss_per_m = 1.0 / 3.0;
    roofs.roofs = {roof("Кровля", 1000.0, 7000.0), awkward};
    QTest::newRow("roofs") << roofs;

    Project drains;
    RoofSegment wide_pipe = drainage("Водосток 2", 2);
    wide_pipe.downpipe_diameter_mm = 150.0;
    wide_pipe.diameter_mm = 150.0;
    wide_pipe.two_threads = false;
    RoofSegment gutter_only = drainage("Желоб", 0);
    gutter_only.downpipe_length_mm = 0.0; // as the window holds it once its result was shown
    drains.roofs = {drainage("Водосток 1", 3), wide_pipe, gutter_only};
    QTest::newRow("drainage with several downpipes") << drains;

    Project both;
    both.pipes = {pipes.pipes[0], d.with({.name = "Кровля"})};
    both.roofs = {roofs.roofs[0], drains.roofs[0]};
    QTest::newRow("pipes and roofs, a name in both lists") << both;

    QTest::newRow("empty") << Project{};

    // The heat-loss method and its inputs: a standard bare pipe in still air, a standard pipe
    // with the default wind, a simplified one whose wind was changed (kept, though unused).
    Project methods;
    methods.pipes = {
        d.with({.name = "Голая",
                .ins_thick_mm = 0.0,
                .heat_loss_method = "standard",
                .wind_speed_m_s = 0.0,
                .cladding = "Без покрытия"}),
        d.with({.name = "IEEE", .heat_loss_method = "standard", .cladding = "Алюминий"}),
        d.with({.name = "Упрощённая", .wind_speed_m_s = 2.5}),
    };
    QTest::newRow("heat-loss methods") << methods;
}

void TestProject::saved_and_opened() {
    QFETCH(Project, workspace);
    QTemporaryDir dir;
    const std::string path = dir.filePath("Цех №1.fervandix").toStdString();
    const auto failure = project::save_project_file(path, workspace);
    QVERIFY2(!failure, failure ? failure->message.c_str() : "");

    const project::ProjectReading opened = project::open_project_file(path);
    QCOMPARE(qlist(opened.errors), QStringList());
    QVERIFY(opened.project == workspace);
    for (std::size_t i = 0; i < workspace.pipes.size(); ++i) {
        QCOMPARE(changed_bits(workspace.pipes[i], opened.project.pipes[i], models::PIPE_FIELDS),
                 QStringList());
    }
    for (std::size_t i = 0; i < workspace.roofs.size(); ++i) {
        QCOMPARE(changed_bits(workspace.roofs[i], opened.project.roofs[i], models::ROOF_FIELDS),
                 QStringList());
    }
    // Saving what was opened writes the same bytes: the sign of a zero and every last digit
    // came back.
    const QByteArray first = read_bytes(qs(path));
    QCOMPARE(QByteArray::fromStdString(project::project_to_text(opened.project)), first);

    for (std::size_t i = 0; i < workspace.pipes.size(); ++i) {
        const auto before = models::calculate_pipe(workspace.pipes[i]);
        const auto after = models::calculate_pipe(opened.project.pipes[i]);
        QVERIFY(before.ok() && after.ok());
        QVERIFY(*before.result == *after.result);
    }
    for (std::size_t i = 0; i < workspace.roofs.size(); ++i) {
        RoofSegment a = workspace.roofs[i];
        RoofSegment b = opened.project.roofs[i];
        const auto before = models::calculate_roof(a);
        const auto after = models::calculate_roof(b);
        QVERIFY(before.ok() && after.ok());
        QVERIFY(*before.result == *after.result);
    }

    // The tool on the saved file prints the results of the records the workspace holds.
    Project held = workspace;
    const cli::ProjectResults expected = cli::calculate_project(held);
    QCOMPARE(qlist(expected.errors), QStringList());
    std::istringstream in;
    std::ostringstream out;
    std::ostringstream err;
    QCOMPARE(cli::run({"calc", path}, in, out, err), cli::EXIT_OK);
    QCOMPARE(qs(err.str()), QString());
    QCOMPARE(qs(out.str()), qs(project::write_json(expected.output) + "\n"));
}

void TestProject::file_layout() {
    Project p;
    p.pipes = {models::default_segment("Линия 1").with({.valves = 2.0, .drains = 1.0})};
    p.roofs = {drainage("Водосток", 3)};
    QCOMPARE(qs(project::project_to_text(p)), QString::fromUtf8(R"({
  "format": "fervandix-project",
  "version": 1,
  "pipes": [
    {
      "name": "Линия 1",
      "diameter_mm": 50.0,
      "length_mm": 20000.0,
      "wall_mm": 3.0,
      "ins_material": "Минеральная вата",
      "ins_thick_mm": 30.0,
      "ins_lambda": 0.05,
      "t_req": 20.0,
      "t_prod_max": 60.0,
      "t_env_min": -30.0,
      "t_env_max": 30.0,
      "t_exposure_max": 120.0,
      "t_min_on": -20.0,
      "jacket": "Термопласт",
      "safety_factor": 1.2,
      "strands": 1,
      "two_strands_one_run": false,
      "spiral_k_max": 1.0,
      "burial_depth_m": 0.0,
      "valves": 2,
      "supports": 0,
      "flanges": 0,
      "drains": 1
    }
  ],
  "roofs": [
    {
      "name": "Водосток",
      "gutter": true,
      "width_mm": 0.0,
      "length_mm": 0.0,
      "downpipe_diameter_mm": 100.0,
      "downpipe_length_mm": 3000.0,
      "gutter_diameter_mm": 125.0,
      "gutter_length_mm": 10000.0,
      "downpipe_count": 3,
      "heat_loss_per_m": 300.0,
      "temp": 5.0,
      "temp_lower": -5.0,
      "two_threads": true
    }
  ]
}
)"));
    // The fields added with the standard heat-loss method are written only where they differ
    // from a new segment's, so the file above is the one written before they existed.
    Project standard;
    standard.pipes = {models::default_segment("Линия 2").with(
        {.heat_loss_method = "standard", .cladding = "Алюминий"})};
    const QString text = qs(project::project_to_text(standard));
    QVERIFY(text.contains(QString::fromUtf8(R"("drains": 0,
      "heat_loss_method": "standard",
      "cladding": "Алюминий"
    })")));
    QVERIFY(!text.contains("wind_speed_m_s"));
    QCOMPARE(qs(project::project_to_text(Project{})),
             QString("{\n  \"format\": \"fervandix-project\",\n  \"version\": 1,\n"
                     "  \"pipes\": [],\n  \"roofs\": []\n}\n"));
}

void TestProject::reads_files_without_header() {
    const project::ProjectReading opened = project::open_project_file(FERVANDIX_EXAMPLE_PROJECT);
    QCOMPARE(qlist(opened.errors), QStringList());
    QCOMPARE(opened.project.pipes.size(), std::size_t(3));
    QCOMPARE(qs(opened.project.pipes[2].name), QString("Участок 3"));
    QCOMPARE(opened.project.roofs.size(), std::size_t(2));
    // Derived on reading: the downpipe diameter for drainage, nothing for a roof.
    QCOMPARE(opened.project.roofs[0].diameter_mm, 0.0);
    QCOMPARE(opened.project.roofs[1].diameter_mm, 100.0);
}

void TestProject::refused_data() {
    QTest::addColumn<QByteArray>("content");
    QTest::addColumn<QStringList>("expected"); // every error, without the file's name

    QTest::newRow("newer version: nothing else is looked at")
        << QByteArray(R"({"format": "fervandix-project", "version": 2, "pipes": [{"colour": 1}],
                         "layers": []})")
        << QStringList{"version: проект записан более новой версией программы (версия формата "
                       "2); эта версия открывает проекты версии 1"};
    QTest::newRow("another format")
        << QByteArray(R"({"format": "drawing", "version": 1, "pipes": []})")
        << QStringList{"format: файл не является проектом: формат «drawing», ожидается "
                       "«fervandix-project»"};
    QTest::newRow("version not whole")
        << QByteArray(R"({"version": 1.5})") << QStringList{"version: ожидается целое число"};
    QTest::newRow("version zero") << QByteArray(R"({"version": 0, "pipes": []})")
                                  << QStringList{"version: значение 0 вне диапазона от 1 до 1"};
    QTest::newRow("more than 5 000 segments in both lists")
        << "{\"pipes\": [" + QByteArrayList(4000, "{}").join(',') + "], \"roofs\": [" +
               QByteArrayList(1001, "{}").join(',') + "]}"
        << QStringList{"проект: участков 5 001, допустимо не более 5 000"};
    QTest::newRow("name longer than 200 characters, control characters in names")
        << QByteArray::fromStdString(R"({"pipes": [{"name": ")" + repeated("Ж", 201) +
                                     R"("}], "roofs": [{"name": "Цех\t1"}, {"name": "A)" +
                                     "\xC2\x85" + R"(B"}]})")
        << QStringList{"pipes[0].name: имя длиннее 200 знаков (201)",
                       "roofs[0].name: имя содержит управляющие символы",
                       "roofs[1].name: имя содержит управляющие символы"};
    QTest::newRow("duplicate names, trimmed and case folded")
        << QByteArray(R"({"pipes": [{"name": "Цех"}, {"name": " цЕХ "}]})")
        << QStringList{"pipes[1].name: Участок с названием «цЕХ» уже существует."};
    QTest::newRow("wrong type and value out of range")
        << QByteArray(R"({"version": 1, "roofs": [{"width_mm": "500", "temp": 21}]})")
        << QStringList{"roofs[0].width_mm: ожидается число",
                       "roofs[0].temp: значение 21.0 вне диапазона от -20.0 до 20.0"};
    QTest::newRow("drainage without downpipes and without a gutter length")
        << QByteArray(R"({"roofs": [{"gutter": true, "downpipe_count": 0,
                                     "downpipe_length_mm": 3000, "gutter_length_mm": 0}]})")
        << QStringList{"roofs[0].gutter_length_mm: у водостока без водостоков (downpipe_count = "
                       "0) длина желоба не может быть равна 0"};
    QTest::newRow("heat-loss method, wind and cladding checked like any field")
        << QByteArray(R"({"pipes": [{"heat_loss_method": "IEEE", "wind_speed_m_s": 41,
                                     "cladding": "Жесть"}]})")
        << QStringList{"pipes[0].heat_loss_method: значение «IEEE» не из списка: «simplified», "
                       "«standard»",
                       "pipes[0].wind_speed_m_s: значение 41.0 вне диапазона от 0.0 до 40.0",
                       "pipes[0].cladding: значение «Жесть» не из списка: «Оцинкованная сталь», "
                       "«Алюминий», «Окрашенный металл / пластик», «Без покрытия»"};
    QTest::newRow("not JSON") << QByteArray("{\"pipes\": [")
                              << QStringList{"строка 1, столбец 12: некорректный JSON: "
                                             "неожиданный конец данных"};
}

void TestProject::refused() {
    QFETCH(QByteArray, content);
    QFETCH(QStringList, expected);
    QTemporaryDir dir;
    const QString path = dir.filePath("проект.fervandix");
    QVERIFY(write_bytes(path, content));
    const project::ProjectReading opened = project::open_project_file(path.toStdString());
    QStringList named;
    for (const QString& line : expected) {
        named << "«" + path + "»: " + line;
    }
    QCOMPARE(qlist(opened.errors), named);
    QVERIFY(opened.project == Project{});
}

void TestProject::refused_files() {
    QTemporaryDir dir;
    const QString missing = dir.filePath("нет.fervandix");
    QCOMPARE(qlist(project::open_project_file(missing.toStdString()).errors),
             QStringList{"не удалось открыть файл «" + missing + "»: нет такого файла или папки"});

    // Refused by its size alone: the content (zeros) is never parsed.
    const QString large = dir.filePath("большой.fervandix");
    QFile file(large);
    QVERIFY(file.open(QIODevice::WriteOnly));
    QVERIFY(file.resize(qint64(project::MAX_FILE_SIZE) + 1));
    file.close();
    const project::ProjectReading opened = project::open_project_file(large.toStdString());
    QCOMPARE(qlist(opened.errors),
             QStringList{"«" + large + "»: файл больше 16 МиБ, проект не открыт"});
    QVERIFY(opened.project == Project{});
}

void TestProject::limits_are_inclusive() {
    const project::ProjectReading full = project::read_project_text(
        "{\"pipes\": [" + QByteArrayList(4000, "{}").join(',').toStdString() + "], \"roofs\": [" +
        QByteArrayList(1000, "{}").join(',').toStdString() + "]}");
    QCOMPARE(qlist(full.errors), QStringList());
    QCOMPARE(full.project.pipes.size() + full.project.roofs.size(), project::MAX_SEGMENTS);

    QTemporaryDir dir;
    const QString path = dir.filePath("ровно 16 МиБ.fervandix");
    QByteArray content = "{}";
    content.append(qsizetype(project::MAX_FILE_SIZE) - content.size(), ' ');
    QVERIFY(write_bytes(path, content));
    QCOMPARE(qlist(project::open_project_file(path.toStdString()).errors), QStringList());
}

void TestProject::save_refuses_what_would_not_open() {
    QTemporaryDir dir;
    const QString path = dir.filePath("проект.fervandix");
    QVERIFY(write_bytes(path, "old content"));
    Project p;
    p.pipes = {models::default_segment("Линия 1"), models::default_segment(repeated("ж", 201))};
    const auto saved = project::save_project_file(path.toStdString(), p);
    QVERIFY(saved.has_value());
    QCOMPARE(qs(saved->message),
             QString("проект не записан: pipes[1].name: имя длиннее 200 знаков (201)"));
    QVERIFY(!saved->file);
    QCOMPARE(read_bytes(path), QByteArray("old content"));

    // Into a folder that does not exist: the writer's reason, in Russian, naming the file.
    const QString nowhere = dir.filePath("нет/проект.fervandix");
    const auto failed = project::save_project_file(nowhere.toStdString(), Project{});
    QVERIFY(failed.has_value());
    QVERIFY(failed->file.has_value());
    QCOMPARE(failed->file->kind, fileio::ErrorKind::NotFound);
    QCOMPARE(qs(failed->message),
             "не удалось записать файл «" + nowhere + "»: нет такого файла или папки");
}

namespace {

// The child half of save_without_write_permission: saves an empty project to the path and
// prints the file layer's kind and the message, then what the folder holds.
int save_into(const char* path) {
    const auto failure = project::save_project_file(path, Project{});
    if (!failure) {
        std::cout << "saved\n";
    } else {
        std::cout << (failure->file ? static_cast<int>(failure->file->kind) : -1) << "\n"
                  << failure->message << "\n";
    }
    std::cout << folder_report(QString::fromUtf8(path)).toStdString();
    return 0;
}

} // namespace

void TestProject::save_without_write_permission_data() {
    QTest::addColumn<Refusal>("refusal");
    QTest::addColumn<fileio::ErrorKind>("kind");
    QTest::addColumn<QString>("reason");
    QTest::newRow("read-only file") << Refusal::ReadOnlyFile << fileio::ErrorKind::FileDenied
                                    << "нет прав на запись в этот файл";
    QTest::newRow("read-only folder") << Refusal::ReadOnlyFolder << fileio::ErrorKind::FolderDenied
                                      << "нет прав на запись в эту папку";
}

// A file or folder that may not be written: the save is refused with the file layer's kind, so
// that the window can say why, and the old file stays.
void TestProject::save_without_write_permission() {
    QFETCH(Refusal, refusal);
    QFETCH(fileio::ErrorKind, kind);
    QFETCH(QString, reason);
    QTemporaryDir dir;
    const QString path = dir.filePath("проект.fervandix");
    const auto report =
        run_refused(refusal, dir.path(), "проект.fervandix", "old content", {"--save-into", path});
    if (!report) {
        QSKIP("cannot run the save as an unprivileged user");
    }
    QCOMPARE(*report, QString::number(static_cast<int>(kind)) + "\nне удалось записать файл «" +
                          path + "»: " + reason + "\ncontent: old content\nentries: 1\n");
}

int main(int argc, char** argv) {
    if (argc == 3 && std::strcmp(argv[1], "--save-into") == 0) {
        return save_into(argv[2]);
    }
    QCoreApplication app(argc, argv);
    TestProject test;
    QTEST_SET_MAIN_SOURCE_PATH
    return QTest::qExec(&test, argc, argv);
}

#include "test_project.moc"

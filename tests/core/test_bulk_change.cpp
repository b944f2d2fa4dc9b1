/*
 * Applies one set of field changes to several pipes or roofs at once and checks which rows take
 * it, which are refused and for what reason. A table row gives the changes as text; parse turns it
 * into typed values, change_pipes or change_roofs applies them to a small fixed list, and the
 * helpers flatten the outcome into lists and text that a failed comparison can show. A requested
 * row may end up neither accepted nor refused, when the change leaves it as it was or its field
 * belongs to the other roof type. No state is shared between tests: each builds its own list.
 */
#include "models/bulk_change.h"
#include "models/input_fields.h"

#include <QtTest>

#include <string>

using namespace fervandix;
using models::FieldChanges;

namespace {

// "key=value;key=value" as the dialog gives it: each value of its field's type.
template <class R, std::size_t N>
FieldChanges parse(const QString& text, const std::array<models::InputField<R>, N>& fields) {
    // An empty text gives no changes, since empty parts are skipped; the row with no field ticked
    // relies on this.
    FieldChanges out;
    for (const QString& pair : text.split(';', Qt::SkipEmptyParts)) {
        const QString key = pair.section('=', 0, 0);
        // Everything after the first '=' is the value, so a value may hold that sign itself. A
        // semicolon can't be written, because it ends the pair.
        const QString value = pair.section('=', 1);
        // The field table decides the type: the same digits become an int for an Integer field and
        // a double in the default branch. The key stored below is the table's own, not the
        // temporary string used for the lookup.
        const auto& field = models::input_fields_detail::find(fields, key.toStdString());
        switch (field.kind) {
        case models::FieldKind::Integer:
            out.emplace_back(field.key, value.toInt());
            break;
        case models::FieldKind::Flag:
            // Any other text, even "True" or "1", means false.
            out.emplace_back(field.key, value == "true");
            break;
        case models::FieldKind::Choice:
        case models::FieldKind::Text:
            out.emplace_back(field.key, value.toStdString());
            break;
        default:
            // Text that is no number becomes 0.0 without a complaint, so a typo in a table row
            // would test a zero.
            out.emplace_back(field.key, value.toDouble());
        }
    }
    return out;
}

// Three pipes: an ordinary one, one whose ambient maximum is 0 °C and one of two strands.
std::vector<models::Segment> pipes() {
    // The fields that the cross-field rules read are set here, so the expected rows don't depend
    // on the defaults for them. Each of the other two pipes differs from this one in a single
    // checked field, besides its name.
    models::Segment plain = models::default_segment("L-1");
    plain.diameter_mm = 57.0;
    plain.wall_mm = 3.5;
    plain.t_env_min = -40.0;
    plain.t_env_max = 30.0;
    plain.strands = 1;
    plain.spiral_k_max = 1.0;
    models::Segment cold = plain;
    cold.name = "L-2";
    cold.t_env_max = 0.0;
    models::Segment two = plain;
    two.name = "L-3";
    two.strands = 2;
    return {plain, cold, two};
}

// A roof and a drainage run whose only length is its downpipe.
std::vector<models::RoofSegment> roofs() {
    models::RoofSegment roof = models::default_roof(false);
    roof.name = "Кровля";
    models::RoofSegment drain = models::default_roof(true);
    drain.name = "Водосток";
    // With no gutter, setting the downpipe length or count to zero leaves the run without any
    // length, which is what two refusals below need.
    drain.gutter_length_mm = 0.0;
    return {roof, drain};
}

QList<int> as_list(const std::vector<std::size_t>& rows) {
    return QList<int>(rows.begin(), rows.end());
}

// A row refused for several problems appears once here, in the order the refusals are held.
template <class R> QList<int> refused_rows(const models::BulkChange<R>& change) {
    QList<int> out;
    for (const auto& refusal : change.refused)
        out << int(refusal.row);
    return out;
}

// One line per problem as "key|text". A problem without a key gives a line that begins with the
// bar, and the key is copied with its size, as it need not end in a zero byte.
template <class R> QString all_reasons(const models::BulkChange<R>& change) {
    QStringList out;
    for (const auto& refusal : change.refused)
        for (const auto& problem : refusal.problems)
            out << QString::fromUtf8(problem.key.data(), qsizetype(problem.key.size())) + '|' +
                       QString::fromStdString(problem.text);
    return out.join('\n');
}

} // namespace

// Qt Test calls the slot ending in _data first to fill the table, then the slot of the same name
// once for each row. A test not declared here as a private slot doesn't run.
class TestBulkChange : public QObject {
    Q_OBJECT
  private slots:
    void pipes_checked_data();
    void pipes_checked();
    void unticked_fields_keep_their_own_values();
    void roof_fields_of_one_type_data();
    void roof_fields_of_one_type();
};

void TestBulkChange::pipes_checked_data() {
    QTest::addColumn<QString>("changes");
    QTest::addColumn<QList<int>>("rows");
    QTest::addColumn<QList<int>>("accepted");
    QTest::addColumn<QList<int>>("refused");
    QTest::addColumn<QString>("reason"); // found among the refusals' "key|text"
    const QList<int> all{0, 1, 2};
    QTest::newRow("all valid") << "ins_thick_mm=80;t_env_min=-45" << all << all << QList<int>{}
                               << "";
    // The new minimum of 10 °C is below the 30 °C maximum of rows 0 and 2 but above the 0 °C of
    // row 1, so one refusal doesn't hold back the others.
    QTest::newRow("ambient rule") << "t_env_min=10" << all << QList<int>{0, 2} << QList<int>{1}
                                  << "|минимальная температура окружающей среды 10 °C выше "
                                     "максимальной 0 °C";
    QTest::newRow("strands and spiral") << "spiral_k_max=1.2" << all << QList<int>{0, 1}
                                        << QList<int>{2} << "|при нескольких нитях (2)";
    // Half of 57 mm is 28.5 mm, so a 40 mm wall leaves no bore in any of the three.
    QTest::newRow("wall against diameter")
        << "wall_mm=40" << all << QList<int>{} << all
        << "|толщина стенки 40 мм не меньше половины диаметра 57 мм";
    QTest::newRow("range of the field") << "diameter_mm=4000" << all << QList<int>{} << all
                                        << "diameter_mm|значение 4000 вне "
                                           "пределов от 5 до 3000";
    QTest::newRow("choice not in the list")
        << "jacket=Картон" << all << QList<int>{} << all << "jacket|«Картон» нет в списке";
    // The pipes already have -40 °C, so nothing would change and the rows are left out of both
    // lists.
    QTest::newRow("what they hold already")
        << "t_env_min=-40" << all << QList<int>{} << QList<int>{} << "";
    // Rows 2, 0, 7, 0 come back as 0, 2: sorted, the repeat dropped and the index past the end
    // ignored without a refusal.
    QTest::newRow("rows in any order, one out of range")
        << "ins_thick_mm=80" << QList<int>{2, 0, 7, 0} << QList<int>{0, 2} << QList<int>{} << "";
    QTest::newRow("no field ticked") << "" << all << QList<int>{} << QList<int>{} << "";
}

void TestBulkChange::pipes_checked() {
    QFETCH(QString, changes);
    QFETCH(QList<int>, rows);
    QFETCH(QList<int>, accepted);
    QFETCH(QList<int>, refused);
    QFETCH(QString, reason);
    const std::vector<models::Segment> list = pipes();
    const auto change =
        models::change_pipes(list, std::vector<std::size_t>(rows.begin(), rows.end()),
                             parse(changes, models::PIPE_FIELDS));
    QCOMPARE(as_list(change.rows), accepted);
    // Values run parallel to rows: values[i] is the changed copy of list[rows[i]].
    QCOMPARE(int(change.values.size()), accepted.size());
    QCOMPARE(refused_rows(change), refused);
    if (!reason.isEmpty())
        QVERIFY2(all_reasons(change).contains(reason), qPrintable(all_reasons(change)));
    // Whatever is accepted passes every check the pages make.
    for (const auto& value : change.values)
        QVERIFY(models::pipe_problems(value).empty());
}

void TestBulkChange::unticked_fields_keep_their_own_values() {
    const std::vector<models::Segment> list = pipes();
    const auto change = models::change_pipes(
        list, {0, 1, 2}, parse(QString("ins_thick_mm=80;strands=1"), models::PIPE_FIELDS));
    // Strands are already 1 in the first two pipes, but the new thickness changes them as well, so
    // one differing field is enough to accept a row.
    QCOMPARE(as_list(change.rows), (QList<int>{0, 1, 2}));
    for (std::size_t i = 0; i < 3; ++i) {
        // Built from the row's own original, so a field copied over from another pipe would break
        // the comparison of whole segments.
        models::Segment expected = list[i];
        expected.ins_thick_mm = 80.0;
        expected.strands = 1;
        QVERIFY2(change.values[i] == expected, list[i].name.c_str());
    }
    // The one that differs in an unticked field keeps it.
    QCOMPARE(change.values[1].t_env_max, 0.0);
}

void TestBulkChange::roof_fields_of_one_type_data() {
    QTest::addColumn<QString>("changes");
    QTest::addColumn<QList<int>>("accepted");
    QTest::addColumn<QList<int>>("refused");
    QTest::newRow("both types") << "temp=10" << QList<int>{0, 1} << QList<int>{};
    // The drainage run is skipped, not refused: a field of the other type is no error for it.
    QTest::newRow("a roof field leaves drainage alone")
        << "length_mm=5000" << QList<int>{0} << QList<int>{};
    QTest::newRow("a drainage field leaves the roof alone")
        << "downpipe_diameter_mm=150" << QList<int>{1} << QList<int>{};
    // The gutter is already zero, so this takes away the last length the run has.
    QTest::newRow("drainage without any length")
        << "downpipe_length_mm=0" << QList<int>{} << QList<int>{1};
    QTest::newRow("drainage without downpipes")
        << "downpipe_count=0" << QList<int>{} << QList<int>{1};
}

void TestBulkChange::roof_fields_of_one_type() {
    QFETCH(QString, changes);
    QFETCH(QList<int>, accepted);
    QFETCH(QList<int>, refused);
    const std::vector<models::RoofSegment> list = roofs();
    // Row 0 is the roof and row 1 the drainage run, as roofs() lists them; the expected rows use
    // these numbers.
    const auto change = models::change_roofs(list, {0, 1}, parse(changes, models::ROOF_FIELDS));
    QCOMPARE(as_list(change.rows), accepted);
    QCOMPARE(refused_rows(change), refused);
    for (std::size_t i = 0; i < change.rows.size(); ++i) {
        const models::RoofSegment& value = change.values[i];
        // The roof keeps the drainage fields at zero; drainage's diameter is its downpipe's.
        QCOMPARE(value.diameter_mm, value.gutter ? value.downpipe_diameter_mm : 0.0);
        if (!value.gutter)
            QCOMPARE(value.downpipe_diameter_mm, 0.0);
    }
}

// Runs without an application object, so a test that needs an event loop would need another main
// macro.
QTEST_APPLESS_MAIN(TestBulkChange)
#include "test_bulk_change.moc"

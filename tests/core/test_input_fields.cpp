/*
 * Checks the wall, temperature and strand rules at their boundaries. Every row is put through all
 * three rules, so a row that breaks one also shows that the other two do not react to it.
 */
#include "models/input_fields.h"

#include <QtTest>

using namespace fervandix;
using models::Segment;

// Lets QtTest carry a whole Segment as a column value.
Q_DECLARE_METATYPE(Segment)

// The rules over two fields that the pages, the command-line reader and the line-list import
// share: each row is a pipe that differs from the start values in the fields named.
class TestInputFields : public QObject {
    Q_OBJECT
  private slots:
    void pipe_rules_data();
    void pipe_rules();
};

void TestInputFields::pipe_rules_data() {
    QTest::addColumn<Segment>("seg");
    QTest::addColumn<bool>("wall_ok");
    QTest::addColumn<bool>("temperatures_ok");
    QTest::addColumn<bool>("strands_ok");

    // The start values must pass all three rules themselves; otherwise a failing row would not
    // point to the fields it changes.
    const Segment start = models::default_segment();
    QTest::newRow("start values") << start << true << true << true;
    QTest::newRow("57 mm pipe, 3.5 mm wall")
        << start.with({.diameter_mm = 57.0, .wall_mm = 3.5}) << true << true << true;
    QTest::newRow("wall just under half")
        << start.with({.diameter_mm = 57.0, .wall_mm = 28.4}) << true << true << true;
    // The limit is strict: half of 57 is 28.5, which is refused, while 28.4 in the row above still
    // leaves a bore.
    QTest::newRow("wall of half the diameter")
        << start.with({.diameter_mm = 57.0, .wall_mm = 28.5}) << false << true << true;
    QTest::newRow("100 mm wall on a 57 mm pipe")
        << start.with({.diameter_mm = 57.0, .wall_mm = 100.0}) << false << true << true;
    QTest::newRow("smallest pipe, thickest wall it takes")
        << start.with({.diameter_mm = 5.0, .wall_mm = 2.4}) << true << true << true;
    QTest::newRow("smallest pipe, wall of half")
        << start.with({.diameter_mm = 5.0, .wall_mm = 2.5}) << false << true << true;
    // Equal temperatures are allowed; only a required one above the permitted one, as 60.5 over
    // 60, is refused.
    QTest::newRow("product temperatures equal")
        << start.with({.t_req = 60.0, .t_prod_max = 60.0}) << true << true << true;
    QTest::newRow("required above permitted")
        << start.with({.t_req = 60.5, .t_prod_max = 60.0}) << true << false << true;
    QTest::newRow("ambient minimum above maximum")
        << start.with({.t_env_min = 31.0, .t_env_max = 30.5}) << true << false << true;
    // Neither field is wrong alone: one strand passes with a larger factor of 1.5 below, and the
    // start values pass as well.
    QTest::newRow("two strands, spiral")
        << start.with({.strands = 2, .spiral_k_max = 1.05}) << true << true << false;
    QTest::newRow("one strand, spiral")
        << start.with({.strands = 1, .spiral_k_max = 1.5}) << true << true << true;
}

void TestInputFields::pipe_rules() {
    QFETCH(Segment, seg);
    // QTEST fetches the expected value from the named column itself, so only the segment is
    // fetched above.
    QTEST(models::wall_fits_pipe(seg.diameter_mm, seg.wall_mm), "wall_ok");
    QTEST(models::temperatures_ok(seg), "temperatures_ok");
    QTEST(models::strands_spiral_ok(seg.strands, seg.spiral_k_max), "strands_ok");
}

QTEST_APPLESS_MAIN(TestInputFields)
#include "test_input_fields.moc"

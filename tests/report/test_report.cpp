// The PDF report of a small mixed project, read back with the PDF tools a customer's machine
// has (pdftotext, pdffonts, pdfinfo): every segment with the figures the windows show, the
// summary's totals, the reason of a segment without a solution, embedded fonts, and pages that
// follow from the segments.

#include "documents/roof_specification.h"
#include "documents/specification.h"
#include "models/circuit_schedule.h"
#include "models/safe_calculation.h"
#include "project/project_reader.h"
#include "report/program_version.h"
#include "report/report_content.h"
#include "report/report_writer.h"
#include "ui/result_panel.h"
#include "ui/trace_dialog.h"
#include "utils/number_format.h"

#include <QApplication>
#include <QDir>
#include <QLabel>

#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QtTest>

#include <algorithm>
#include <iterator>
#include <map>
#include <vector>

using namespace fervandix;

Q_DECLARE_METATYPE(std::vector<std::size_t>)

namespace {

// Pipes that solve straight, with sections, with spiral laying, and one that cannot be solved;
// a roof and a drainage with three downpipes.
constexpr const char* MIXED = R"({
  "pipes": [
    {"name": "Линия 1", "diameter_mm": 57, "length_mm": 120000, "valves": 2, "supports": 10,
     "flanges": 1},
    {"name": "Линия 2", "diameter_mm": 108, "length_mm": 500000, "drains": 1, "t_req": 40,
     "ins_material": "Пенополиуретан"},
    {"name": "Спутник", "diameter_mm": 159, "t_prod_max": 60, "t_exposure_max": 80,
     "spiral_k_max": 1.3},
    {"name": "Обвязка насоса", "diameter_mm": 1000, "ins_thick_mm": 5, "t_req": 60,
     "t_prod_max": 60, "t_env_min": -60, "t_exposure_max": 80, "length_mm": 100000}
  ],
  "roofs": [
    {"name": "Кровля", "width_mm": 1000, "length_mm": 7000},
    {"name": "Водосток", "gutter": true, "downpipe_count": 3}
  ]
})";

project::Project mixed_project() {
    auto reading = project::read_project_text(MIXED);
    if (!reading.errors.empty()) {
        qFatal("fixture refused: %s", reading.errors.front().c_str());
    }
    return reading.project;
}

report::ReportInfo info() {
    return {QStringLiteral("Цех 3"), QStringLiteral("/home/инженер/Цех 3.fervandix"),
            QDate(2025, 3, 14)};
}

QString run_tool(const QString& tool, const QStringList& args) {
    QProcess proc;
    proc.start(tool, args);
    if (!proc.waitForFinished(60000) || proc.exitCode() != 0) {
        return QStringLiteral("<%1 failed: %2>")
            .arg(tool, QString::fromUtf8(proc.readAllStandardError()));
    }
    return QString::fromUtf8(proc.readAllStandardOutput());
}

// The text of the PDF (or of one page) with every run of white space made one space, so that a
// sentence wrapped over lines reads as written. In reading order, or with `layout` line by line
// as printed, which keeps a table's row together.
QString pdf_text(const QString& pdf, int page = 0, bool layout = false) {
    QStringList args;
    if (layout) {
        args << "-layout";
    }
    if (page > 0) {
        args << "-f" << QString::number(page) << "-l" << QString::number(page);
    }
    args << pdf << "-";
    return run_tool("pdftotext", args).simplified();
}

int pdf_pages(const QString& pdf) {
    const auto match =
        QRegularExpression(QStringLiteral("Pages:\\s+(\\d+)")).match(run_tool("pdfinfo", {pdf}));
    return match.hasMatch() ? match.captured(1).toInt() : -1;
}

QString qs(const std::string& text) {
    return QString::fromStdString(text);
}

struct Written {
    QString path;
    report::ReportOutcome outcome;
};

// The results the windows and the command-line tool hand to the report, with their steps.
models::ProjectCalculation calculated(const project::Project& project) {
    return models::calculate_project(project.pipes, project.roofs, true);
}

Written write(const QTemporaryDir& dir, const project::Project& project, const QString& name,
              const report::ReportScope& scope = {}) {
    Written w{dir.filePath(name), {}};
    report::ReportOptions options;
    options.scope = scope;
    w.outcome = report::write_report(project, calculated(project), info(), w.path, options);
    return w;
}

} // namespace

class TestReport : public QObject {
    Q_OBJECT
  private slots:
    void initTestCase();
    void stopped_report_keeps_the_old_file_data();
    void stopped_report_keeps_the_old_file();
    void every_segment_with_the_window_figures();
    void summary_totals();
    void schedule_after_the_summary();
    void unsolved_segment_says_why();
    void segment_without_solution_has_no_chart();
    void fonts_embedded_and_text_selectable();
    void pages_follow_the_segments();
    void long_table_continues_with_its_header();
    void same_words_as_the_windows();
    void refused_target_keeps_nothing();
    void forms_hold_what_they_should_data();
    void forms_hold_what_they_should();

  private:
    QTemporaryDir dir_;
    Written mixed_;
    QString text_;
    QString rows_; // the same text row by row
};

void TestReport::initTestCase() {
    QVERIFY(dir_.isValid());
    mixed_ = write(dir_, mixed_project(), QStringLiteral("Отчёт.pdf"));
    QVERIFY2(mixed_.outcome.ok(), qPrintable(mixed_.outcome.error));
    text_ = pdf_text(mixed_.path);
    QVERIFY2(!text_.startsWith('<'), qPrintable(text_));
    rows_ = pdf_text(mixed_.path, 0, true);
    // Nothing but the report is left in the folder: the temporary file became the report.
    QCOMPARE(QDir(dir_.path()).entryList(QDir::Files | QDir::Hidden),
             QStringList{QStringLiteral("Отчёт.pdf")});
}

void TestReport::every_segment_with_the_window_figures() {
    const project::Project project = mixed_project();
    // The title block.
    for (const QString& part :
         {QStringLiteral("Проект Цех 3"), QStringLiteral("Файл /home/инженер/Цех 3.fervandix"),
          QStringLiteral("Дата 14.03.2025"),
          QStringLiteral("Версия программы ") + QString::fromLatin1(report::PROGRAM_VERSION),
          QStringLiteral("Участков трубопроводов 4"), QStringLiteral("Кровель и водостоков 2")}) {
        QVERIFY2(rows_.contains(part), qPrintable(part));
    }
    for (std::size_t i = 0; i < project.pipes.size(); ++i) {
        const auto& seg = project.pipes[i];
        const QString heading = QStringLiteral("Трубопровод ") + QString::number(i + 1) +
                                QStringLiteral(". «") + qs(seg.name) + QStringLiteral("»");
        QVERIFY2(text_.contains(heading), qPrintable(heading));
        const auto calculated = models::calculate_pipe(seg);
        QVERIFY(calculated.ok());
        for (const auto& [title, value] : report::pipe_result_texts(*calculated.result)) {
            if (!calculated.result->success && title != QStringLiteral("Теплопотери") &&
                title != QStringLiteral("Уд. теплопотери")) {
                continue;
            }
            QVERIFY2(text_.contains(value), qPrintable(qs(seg.name) + ": " + value));
        }
    }
    for (std::size_t i = 0; i < project.roofs.size(); ++i) {
        models::RoofSegment seg = project.roofs[i];
        QVERIFY2(text_.contains(QStringLiteral("«") + qs(seg.name) + QStringLiteral("»")),
                 qPrintable(qs(seg.name)));
        const auto calculated = models::calculate_roof(seg);
        QVERIFY(calculated.ok());
        for (const auto& [title, value] : report::roof_result_texts(*calculated.result)) {
            QVERIFY2(text_.contains(value), qPrintable(qs(seg.name) + ": " + value));
        }
    }
}

void TestReport::summary_totals() {
    const project::Project project = mixed_project();
    models::PipeResults results;
    double heat = 0.0;
    int sections = 0;
    std::map<int, int> breakers;
    for (const auto& seg : project.pipes) {
        results.push_back(models::calculate_pipe(seg));
        const auto& r = *results.back().result;
        if (r.success) {
            heat += r.heat_power;
            sections += r.sections;
            ++breakers[r.breaker_nominal];
        }
    }
    for (auto seg : project.roofs) {
        const auto r = *models::calculate_roof(seg).result;
        std::visit(
            [&](const auto& x) {
                heat += x.heat;
                sections += x.sections;
                ++breakers[x.breaker];
            },
            r);
    }
    const auto pipes = documents::count_pipe_specification(project.pipes, results);
    const auto roofs =
        documents::count_roof_specification(project.roofs, models::calculate_roofs(project.roofs));
    double metres = 0.0;
    for (const auto& [mark, m] : pipes.quantities.cable_by_mark) {
        metres += m;
        QVERIFY2(text_.contains(qs(mark)), mark.c_str());
    }
    for (const auto& [mark, m] : roofs.cable_by_mark) {
        metres += m;
        QVERIFY2(text_.contains(qs(mark)), mark.c_str());
    }
    const QString total = QStringLiteral("Итого ") + qs(numfmt::shortest(metres)) +
                          QLatin1Char(' ') + QString::number(sections);
    QVERIFY2(rows_.contains(total), qPrintable(total));
    const QString heat_text = QStringLiteral("Мощность обогрева, всего ") +
                              qs(numfmt::fixed_grouped(heat, 2)) + QStringLiteral(" Вт");
    QVERIFY2(rows_.contains(heat_text), qPrintable(heat_text));
    const QString start_text = QStringLiteral("Пусковая мощность, всего ") +
                               qs(numfmt::fixed(pipes.quantities.start_kw + roofs.start_kw, 2)) +
                               QStringLiteral(" кВт");
    QVERIFY2(rows_.contains(start_text), qPrintable(start_text));
    // The breakers per nominal, the rows of their table in ascending order.
    QString rows;
    for (const auto& [nominal, count] : breakers) {
        rows += QString::number(nominal) + QLatin1Char(' ') + QString::number(count) + ' ';
    }
    QVERIFY2(rows_.contains(QStringLiteral("Номинал, А Количество, шт. ") + rows.trimmed()),
             qPrintable(rows));
    // The cabinets as the specifications name them.
    for (const auto& cabinet :
         {documents::cabinet_item(pipes.quantities.nominal_kw, pipes.quantities.start_kw),
          documents::cabinet_item(roofs.nominal_kw, roofs.start_kw)}) {
        QVERIFY2(rows_.contains(qs(cabinet.name)), cabinet.name.c_str());
    }
    QVERIFY(text_.contains(QStringLiteral("Не рассчитаны и в сводку не вошли: «Обвязка насоса»")));
}

// The cabinets' circuits come after the summary and before the segments: each cabinet's phases
// with the figures of the schedule, and its main breaker.
void TestReport::schedule_after_the_summary() {
    const project::Project project = mixed_project();
    std::vector<models::CalcResult> results;
    for (const auto& seg : project.pipes) {
        results.push_back(*models::calculate_pipe(seg).result);
    }
    const auto cabinets = schedule::build_schedule(project.pipes, results, project.roofs);
    QCOMPARE(cabinets.size(), std::size_t{2});
    const auto summary = text_.indexOf(QStringLiteral("Сводка"));
    const auto board = text_.indexOf(QStringLiteral("Щит: цепи, автоматы и фазы"));
    const auto segments = text_.indexOf(QStringLiteral("Результаты по участкам"));
    QVERIFY(summary >= 0 && board > summary && segments > board);
    for (const auto& cab : cabinets) {
        QVERIFY(text_.contains(QStringLiteral("Щит: ") + qs(cab.title)));
        for (std::size_t i = 0; i < cab.phases.size(); ++i) {
            const auto& p = cab.phases[i];
            const QString row =
                QStringLiteral("L%1 %2 %3 %4 %5")
                    .arg(i + 1)
                    .arg(p.circuits)
                    .arg(qs(numfmt::fixed_grouped(p.power_w, 2)), qs(numfmt::fixed(p.current_a, 2)),
                         qs(numfmt::fixed(p.start_current_a, 2)));
            QVERIFY2(rows_.contains(row), qPrintable(row));
        }
        const QString main = QStringLiteral("Вводной автомат ") +
                             QString::number(cab.main_breaker_a) + QStringLiteral(" А");
        QVERIFY2(rows_.contains(main), qPrintable(main));
        // Every circuit's row: number, segment, section, cable and breaker.
        for (const auto& c : cab.circuits) {
            const QString row = QStringLiteral("%1 %2 %3 %4")
                                    .arg(c.number)
                                    .arg(qs(c.segment))
                                    .arg(c.section)
                                    .arg(qs(c.mark));
            QVERIFY2(rows_.contains(row), qPrintable(row));
        }
    }
}

void TestReport::unsolved_segment_says_why() {
    const int page = mixed_.outcome.segment_pages.at(3);
    const QString text = pdf_text(mixed_.path, page);
    QVERIFY(text.contains(QStringLiteral("Трубопровод 4. «Обвязка насоса»")));
    QVERIFY2(text.contains(QStringLiteral("Решение не найдено: ни один вариант не дал марки с "
                                          "допустимой длиной цепи.")),
             qPrintable(text));
    // The picture's reason in words: the requirement per strand above the strongest mark.
    const auto r = *models::calculate_pipe(mixed_project().pipes[3]).result;
    const QString need = QStringLiteral("Требуемая мощность на нитку ") +
                         qs(numfmt::fixed_grouped(r.metrics.q_lin, 2)) +
                         QStringLiteral(" Вт/м при 60.0 °C выше мощности любой марки ТЛКЛ");
    QVERIFY2(text.contains(need), qPrintable(need));
    // No cable means no figures of one in the table of all segments.
    QVERIFY(rows_.contains(QStringLiteral("4 Обвязка насоса — ") +
                           qs(numfmt::fixed_grouped(r.loss, 2)) + QStringLiteral(" — — — — —")));
}

// A segment without a solution gets no power curve, only its own reason; a solved one its curve.
void TestReport::segment_without_solution_has_no_chart() {
    project::Project project;
    project.pipes = {models::default_segment("Голая").with({.ins_thick_mm = 0}),
                     mixed_project().pipes[3], models::default_segment("Линия")};
    const auto content = report::build_report_content(project, calculated(project), info());
    QCOMPARE(content.segments.size(), std::size_t(3));
    const auto calc = calculated(project);
    const auto part = [&](std::size_t i) {
        QString text;
        int charts = 0;
        for (const auto& block : report::segment_blocks(project, calc, content.segments[i])) {
            if (std::holds_alternative<report::Chart>(block))
                ++charts;
            else if (const auto* p = std::get_if<report::Paragraph>(&block))
                text += p->text + '\n';
        }
        return std::pair{charts, text};
    };
    const auto [bare_charts, bare_text] = part(0);
    QCOMPARE(bare_charts, 0);
    QVERIFY2(bare_text.contains(QStringLiteral("без теплоизоляции"), Qt::CaseInsensitive),
             qPrintable(bare_text));
    const auto [unsolved_charts, unsolved_text] = part(1);
    QCOMPARE(unsolved_charts, 0);
    QVERIFY2(unsolved_text.contains(QStringLiteral("Требуемая мощность на нитку")),
             qPrintable(unsolved_text));
    QCOMPARE(part(2).first, 1);
}

void TestReport::fonts_embedded_and_text_selectable() {
    const QStringList lines =
        run_tool("pdffonts", {mixed_.path}).split('\n', Qt::SkipEmptyParts).mid(2);
    QStringList names;
    for (const QString& line : lines) {
        const QStringList cols = line.simplified().split(' ');
        QVERIFY2(cols.size() >= 7, qPrintable(line));
        names << cols[0].section('+', -1);
        // emb and uni: the letters travel with the file and copy out as text.
        QCOMPARE(cols[cols.size() - 5], QStringLiteral("yes"));
        QCOMPARE(cols[cols.size() - 3], QStringLiteral("yes"));
    }
    names.sort();
    QCOMPARE(names, (QStringList{QStringLiteral("DejaVuSans"), QStringLiteral("DejaVuSans-Bold")}));
    QVERIFY(text_.contains(QStringLiteral("Лист 1 из ") + QString::number(mixed_.outcome.pages)));
}

void TestReport::pages_follow_the_segments() {
    const auto& o = mixed_.outcome;
    QCOMPARE(pdf_pages(mixed_.path), o.pages);
    QCOMPARE(o.segment_pages.size(), std::size_t(6));
    // Each segment begins a page of its own, in list order, with its heading on it.
    const QStringList headings{"Трубопровод 1. «Линия 1»", "Трубопровод 2. «Линия 2»",
                               "Трубопровод 3. «Спутник»", "Трубопровод 4. «Обвязка насоса»",
                               "Кровля 1. «Кровля»",       "Водосток 2. «Водосток»"};
    for (std::size_t i = 0; i < std::size_t(headings.size()); ++i) {
        if (i > 0) {
            QVERIFY(o.segment_pages[i] > o.segment_pages[i - 1]);
        }
        const QString page = pdf_text(mixed_.path, o.segment_pages[i]);
        QVERIFY2(page.contains(headings[int(i)]), qPrintable(headings[int(i)]));
        QVERIFY(
            page.contains(QStringLiteral("Лист %1 из %2").arg(o.segment_pages[i]).arg(o.pages)));
    }
    QVERIFY(pdf_text(mixed_.path, o.pages).contains(QStringLiteral("Лист %1 из %1").arg(o.pages)));

    // The same segments twice over: every copy takes as many pages as its original, and the
    // report grows by exactly those pages (the front part aside).
    project::Project twice = mixed_project();
    const project::Project once = twice;
    for (auto seg : once.pipes) {
        seg.name += " (2)";
        twice.pipes.push_back(seg);
    }
    for (auto seg : once.roofs) {
        seg.name += " (2)";
        twice.roofs.push_back(seg);
    }
    QTemporaryDir dir;
    const Written doubled = write(dir, twice, QStringLiteral("twice.pdf"));
    QVERIFY2(doubled.outcome.ok(), qPrintable(doubled.outcome.error));
    const auto spans = [](const report::ReportOutcome& out) {
        std::vector<int> s;
        for (std::size_t i = 0; i < out.segment_pages.size(); ++i) {
            const int next =
                i + 1 < out.segment_pages.size() ? out.segment_pages[i + 1] : out.pages + 1;
            s.push_back(next - out.segment_pages[i]);
        }
        return s;
    };
    const auto one = spans(o);
    const auto two = spans(doubled.outcome);
    const std::vector<int> expected{one[0], one[1], one[2], one[3], one[0], one[1],
                                    one[2], one[3], one[4], one[5], one[4], one[5]};
    QCOMPARE(two, expected);
    int segment_pages = 0;
    for (int s : one) {
        segment_pages += s;
    }
    QCOMPARE(o.pages, o.segment_pages.front() - 1 + segment_pages);
    QCOMPARE(pdf_pages(doubled.path), doubled.outcome.pages);
}

void TestReport::long_table_continues_with_its_header() {
    // Enough pipes for the table of all segments to run over several pages.
    project::Project many;
    const project::Project base = mixed_project();
    for (int i = 0; i < 90; ++i) {
        models::Segment seg = base.pipes[std::size_t(i) % 3];
        seg.name = "Линия " + std::to_string(i + 1);
        many.pipes.push_back(seg);
    }
    QTemporaryDir dir;
    const Written w = write(dir, many, QStringLiteral("many.pdf"));
    QVERIFY2(w.outcome.ok(), qPrintable(w.outcome.error));
    const QString header = QStringLiteral("№ Участок Секций Теплопотери,");
    int table_pages = 0;
    int last_row = 0;
    // The cabinets' schedule before it names the segments too: the table starts at its heading.
    const QString heading = QStringLiteral("Результаты по участкам");
    int first_page = 1;
    while (first_page < w.outcome.segment_pages.front() &&
           !pdf_text(w.path, first_page, true).contains(heading)) {
        ++first_page;
    }
    for (int page = first_page; page < w.outcome.segment_pages.front(); ++page) {
        const QString text = pdf_text(w.path, page, true);
        const qsizetype from = page == first_page ? text.indexOf(heading) : 0;
        QVERIFY(from >= 0);
        // Every page the table reaches starts its part with the header, rows in order after it.
        const qsizetype at = text.indexOf(QStringLiteral("Линия "), from);
        if (at < 0) {
            continue;
        }
        ++table_pages;
        QVERIFY2(text.lastIndexOf(header, at) >= 0, qPrintable(QString::number(page)));
        const auto first =
            QRegularExpression(QStringLiteral("(\\d+) Линия (\\d+)")).match(text, from);
        QVERIFY(first.hasMatch());
        QCOMPARE(first.captured(1), first.captured(2));
        QCOMPARE(first.captured(1).toInt(), last_row + 1);
        const auto rows =
            QRegularExpression(QStringLiteral("(\\d+) Линия \\1 ")).globalMatch(text, from);
        for (auto it = rows; it.hasNext();) {
            last_row = it.next().captured(1).toInt();
        }
    }
    QVERIFY(table_pages >= 2);
    QCOMPARE(last_row, 90);
}

void TestReport::same_words_as_the_windows() {
    const project::Project project = mixed_project();
    ResultPanel panel;
    for (const auto& seg : project.pipes) {
        trace::TraceSink sink;
        const auto calculated = models::calculate_pipe(seg, &sink);
        QVERIFY(calculated.ok());
        const models::CalcResult& r = *calculated.result;
        // What the pipe window hands its result panel.
        panel.set_pipeline_mode(true);
        panel.update_metrics({{"sections", r.sections},
                              {"loss", r.loss},
                              {"loss_lin", r.loss_lin},
                              {"mark", r.formatted_cable},
                              {"power", r.power_per_meter},
                              {"heat", r.heat_power},
                              {"length", r.length_total},
                              {"breaker", r.breaker_nominal},
                              {"opt_note", r.opt_note}});
        const auto texts = report::pipe_result_texts(r);
        QCOMPARE(texts.size(), std::size_t(ResultPanel::PIPELINE_KEYS.size() + 1));
        for (qsizetype i = 0; i < ResultPanel::PIPELINE_KEYS.size(); ++i) {
            const QString& key = ResultPanel::PIPELINE_KEYS.at(i);
            QCOMPARE(texts[std::size_t(i)].first, ResultPanel::metric_title(key));
            QCOMPARE(texts[std::size_t(i)].second, panel.metrics_labels.at(key)->text());
        }
        QCOMPARE(texts.back().second, panel.opt_value->text());
        // Every step as "Как получено" words it, and each of them in the PDF.
        for (const auto& step : sink.steps()) {
            const QString dialog =
                qs(trace::render_text(step, &ui::TraceDialog::format_for_window));
            QCOMPARE(report::step_text(step), dialog);
            QVERIFY2(text_.contains(dialog.simplified()), qPrintable(dialog));
        }
    }
    for (auto seg : project.roofs) {
        trace::TraceSink sink;
        const auto calculated = models::calculate_roof(seg, &sink);
        QVERIFY(calculated.ok());
        panel.set_pipeline_mode(false);
        std::visit(
            [&](const auto& r) {
                panel.update_metrics({{"sections", r.sections},
                                      {"mark", r.mark},
                                      {"power", r.power},
                                      {"heat", r.heat},
                                      {"length", r.length},
                                      {"opt_note", r.opt_note}});
            },
            *calculated.result);
        const auto texts = report::roof_result_texts(*calculated.result);
        QCOMPARE(texts.size(), std::size_t(ResultPanel::SHORT_KEYS.size() + 1));
        for (qsizetype i = 0; i < ResultPanel::SHORT_KEYS.size(); ++i) {
            const QString& key = ResultPanel::SHORT_KEYS.at(i);
            QCOMPARE(texts[std::size_t(i)].first, ResultPanel::metric_title(key));
            QCOMPARE(texts[std::size_t(i)].second, panel.metrics_labels.at(key)->text());
        }
        for (const auto& step : sink.steps()) {
            const QString dialog =
                qs(trace::render_text(step, &ui::TraceDialog::format_for_window));
            QCOMPARE(report::step_text(step), dialog);
            QVERIFY2(text_.contains(dialog.simplified()), qPrintable(dialog));
        }
    }
}

void TestReport::refused_target_keeps_nothing() {
    QTemporaryDir dir;
    const QString missing = dir.filePath(QStringLiteral("нет такой папки/отчёт.pdf"));
    const auto outcome =
        report::write_report(mixed_project(), calculated(mixed_project()), info(), missing);
    QVERIFY(!outcome.ok());
    QVERIFY2(outcome.error.startsWith(QStringLiteral("Не удалось записать отчёт «") + missing +
                                      QStringLiteral("»: ")),
             qPrintable(outcome.error));
    QVERIFY(QDir(dir.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot).isEmpty());

    // Fonts that are not where the program expects them: refused before anything is written.
    report::ReportOptions options;
    options.fonts_dir = (dir.path() + QStringLiteral("/fonts")).toStdString();
    const QString target = dir.filePath(QStringLiteral("r.pdf"));
    const auto no_fonts =
        report::write_report(mixed_project(), calculated(mixed_project()), info(), target, options);
    QVERIFY(!no_fonts.ok());
    QVERIFY2(no_fonts.error.contains(QStringLiteral("не найден шрифт отчёта")),
             qPrintable(no_fonts.error));
    QVERIFY(!QFile::exists(target));
}

// A report stopped through its progress, while counting or while painting, writes nothing and
// leaves an older report in place; the progress tells the pages counted, then every page painted.
void TestReport::stopped_report_keeps_the_old_file_data() {
    QTest::addColumn<int>("stop_at_pages"); // 0: while counting; otherwise while painting
    QTest::addColumn<int>("stop_at_page");
    QTest::newRow("while counting") << 0 << 2;
    QTest::newRow("while painting") << 1 << 3;
}

void TestReport::stopped_report_keeps_the_old_file() {
    QFETCH(int, stop_at_pages);
    QFETCH(int, stop_at_page);
    QTemporaryDir dir;
    const QString target = dir.filePath(QStringLiteral("отчёт.pdf"));
    {
        QFile old(target);
        QVERIFY(old.open(QIODevice::WriteOnly));
        old.write("старый отчёт");
    }
    std::vector<std::pair<int, int>> told;
    report::ReportOptions options;
    options.progress = [&](int page, int pages) {
        told.emplace_back(page, pages);
        return !((stop_at_pages == 0) == (pages == 0) && page >= stop_at_page);
    };
    const auto outcome =
        report::write_report(mixed_project(), calculated(mixed_project()), info(), target, options);
    QVERIFY(outcome.cancelled);
    QVERIFY(!outcome.ok());
    QFile old(target);
    QVERIFY(old.open(QIODevice::ReadOnly));
    QCOMPARE(old.readAll(), QByteArray("старый отчёт"));
    QCOMPARE(QDir(dir.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot).size(), 1);
    // Counting tells how many pages are counted so far, which may grow by more than one at once.
    QVERIFY(stop_at_pages == 0 ? told.back().first >= stop_at_page
                               : told.back().first == stop_at_page);

    // Run to its end: the count grows as the pages are counted, then every page is told as
    // "page of pages" as it is painted.
    told.clear();
    options.progress = [&](int page, int pages) {
        told.emplace_back(page, pages);
        return true;
    };
    const auto whole =
        report::write_report(mixed_project(), calculated(mixed_project()), info(), target, options);
    QVERIFY(whole.ok());
    const auto painting =
        std::find_if(told.begin(), told.end(), [](const auto& t) { return t.second != 0; });
    QVERIFY(painting != told.begin());
    for (auto it = told.begin(); it != painting; ++it) {
        QVERIFY(it->first >= 1 && it->first <= whole.pages);
        QVERIFY(it == told.begin() || it->first >= std::prev(it)->first);
    }
    QCOMPARE(int(told.end() - painting), whole.pages);
    for (int i = 0; i < whole.pages; ++i) {
        QCOMPARE(painting[i], std::make_pair(i + 1, whole.pages));
    }
}

// The three forms of the mixed project. Every form has the title block, the summary of the whole
// project and the table naming every segment; the full one every segment's pages and the
// circuits, the summary no segment's pages, the selected one the pages of the chosen segments
// only, in the project's order whatever the order asked.
void TestReport::forms_hold_what_they_should_data() {
    QTest::addColumn<int>("form");
    QTest::addColumn<std::vector<std::size_t>>("pipes");
    QTest::addColumn<std::vector<std::size_t>>("roofs");
    QTest::addColumn<QStringList>("headings");
    QTest::addColumn<bool>("circuits");
    const QStringList all{"Трубопровод 1. «Линия 1»", "Трубопровод 2. «Линия 2»",
                          "Трубопровод 3. «Спутник»", "Трубопровод 4. «Обвязка насоса»",
                          "Кровля 1. «Кровля»",       "Водосток 2. «Водосток»"};
    using V = std::vector<std::size_t>;
    QTest::newRow("full") << int(report::ReportForm::Full) << V{} << V{} << all << true;
    QTest::newRow("summary") << int(report::ReportForm::Summary) << V{0, 1} << V{0} << QStringList{}
                             << false;
    QTest::newRow("selected") << int(report::ReportForm::Selected) << V{3, 1, 9} << V{1}
                              << QStringList{all[1], all[3], all[5]} << false;
    QTest::newRow("selected, none there")
        << int(report::ReportForm::Selected) << V{7} << V{} << QStringList{} << false;
}

void TestReport::forms_hold_what_they_should() {
    QFETCH(int, form);
    QFETCH(std::vector<std::size_t>, pipes);
    QFETCH(std::vector<std::size_t>, roofs);
    QFETCH(QStringList, headings);
    QFETCH(bool, circuits);
    QTemporaryDir dir;
    const Written w = write(dir, mixed_project(), QStringLiteral("Форма.pdf"),
                            {report::ReportForm(form), pipes, roofs});
    QVERIFY2(w.outcome.ok(), qPrintable(w.outcome.error));
    QCOMPARE(pdf_pages(w.path), w.outcome.pages);
    const QString text = pdf_text(w.path);
    for (const char* always :
         {"Отчёт о расчёте электрообогрева", "Цех 3", "Кабель по маркам",
          "Мощность обогрева, всего", "Автоматические выключатели", "Шкафы управления",
          "Результаты по участкам", "Обвязка насоса", "Водосток"}) {
        QVERIFY2(text.contains(QString::fromUtf8(always)), always);
    }
    QCOMPARE(text.contains(QStringLiteral("Щит: цепи, автоматы и фазы")), circuits);
    QCOMPARE(text.count(QStringLiteral("Как получено")), headings.size());

    // Each part on a page of its own, which the outcome names.
    QCOMPARE(w.outcome.segment_pages.size(), std::size_t(headings.size()));
    for (qsizetype i = 0; i < headings.size(); ++i) {
        const QString page = pdf_text(w.path, w.outcome.segment_pages[std::size_t(i)]);
        QVERIFY2(page.contains(headings[i]), qPrintable(headings[i]));
    }
    // The segments' headings in the order printed: the table of all segments names them without
    // the number and the quotes.
    QStringList found;
    auto it = QRegularExpression(QStringLiteral("(?:Трубопровод|Кровля|Водосток) \\d+\\. «[^»]+»"))
                  .globalMatch(text);
    while (it.hasNext())
        found << it.next().captured();
    QCOMPARE(found, headings);
    if (report::ReportForm(form) != report::ReportForm::Full) {
        QVERIFY(w.outcome.pages < mixed_.outcome.pages);
    }
}

QTEST_MAIN(TestReport)
#include "test_report.moc"

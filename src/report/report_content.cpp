/*
 * Turns a project and its finished calculations into the paragraphs, tables and charts of the
 * printed report, with Russian texts. The front part, with title block, summary, cabinet circuits
 * and result tables, is built in one pass, which also leaves a list of segment parts holding only
 * a name, a kind and an index. A caller then asks for the blocks of one part at a time, so the
 * long step lists become text only when their segment is wanted. Both stages find a segment by the
 * same index in the project, the results and the steps, so these lists have to keep the project's
 * order.
 */
#include "report/report_content.h"

#include "config/constants.h"
#include "documents/roof_specification.h"
#include "documents/schedule_workbook.h"
#include "documents/specification.h"
#include "models/circuit_schedule.h"
#include "models/input_fields.h"
#include "models/project_calculation.h"
#include "models/roof_calculation.h"
#include "report/program_version.h"
#include "utils/number_format.h"

#include <algorithm>
#include <map>
#include <optional>

namespace fervandix::report {

namespace {

using models::CalcResult;
using models::RoofResult;
using models::RoofSegment;
using models::Segment;

// Fills a cell or line that has no figure, so that a missing value cannot be read as zero.
const QString DASH = QStringLiteral("—");

QString qs(const std::string& text) {
    return QString::fromStdString(text);
}

QString fixed(double value, int decimals) {
    return qs(numfmt::fixed(value, decimals));
}

// An entered figure as it was entered, up to its field's decimals: the report repeats the
// customer's data and must not round away a decimal he gave.
QString entered(double value, std::string_view key) {
    // The number of decimals comes from the field's own description, so a change of precision
    // there reaches the report without an edit here. The key has to name a pipe field; roof
    // figures go through entered_roof, which looks in the roof fields.
    return qs(numfmt::trimmed(value, models::pipe_field(key).decimals));
}

QString entered_roof(double value, std::string_view key) {
    return qs(numfmt::trimmed(value, models::roof_field(key).decimals));
}

// The result panel's forms: powers and losses with two decimals grouped, lengths in their
// shortest form, whole numbers as they are.
QString grouped(double value) {
    return qs(numfmt::fixed_grouped(value, 2));
}

QString shortest(double value) {
    return qs(numfmt::shortest(value));
}

QString whole(long long value) {
    return QString::number(value);
}

QString kw(double value) {
    return fixed(value, 2) + QStringLiteral(" кВт");
}

QString quoted(const QString& name) {
    return QStringLiteral("«") + name + QStringLiteral("»");
}

// One segment's calculation as the caller holds it: the result (or the reason there is none) and
// its steps. A view, not a copy: the steps of thousands of segments are tens of megabytes.
template <class Result> struct Calculation {
    // Points into the caller's result list and is null when the segment could not be calculated;
    // error then holds the reason. It must be checked before use, and the result list has to
    // outlive this object.
    const Result* result = nullptr;
    QString error;
    // Being a reference, it ties this object to the lifetime of the step lists and makes the
    // struct impossible to assign. Vectors of it can still be filled with push_back, as the report
    // does.
    const std::vector<trace::TraceStep>& steps;
};

// The entry of segment `i` as the caller calculated it; a list shorter than the project (a
// caller's slip) shows as a refused calculation rather than reading past its end.
template <class Result>
Calculation<Result> taken(const std::vector<models::Calculated<Result>>& results,
                          const std::vector<std::vector<trace::TraceStep>>& steps, std::size_t i) {
    // Static because the returned struct keeps a reference to it: a local list would be gone as
    // soon as the function returned.
    static const std::vector<trace::TraceStep> none;
    if (i >= results.size()) {
        return {nullptr, QStringLiteral("нет результата расчёта"), none};
    }
    const auto& entry = results[i];
    // The steps have their own bounds check because their list may be shorter than the results.
    // With 5 results and 3 step lists, entry 4 keeps its result and gets the empty list, which
    // add_steps prints as a dash.
    return {entry.result ? &*entry.result : nullptr, qs(entry.error),
            i < steps.size() ? steps[i] : none};
}

// Pairs (label, value) laid out two to a row: label, value, label, value.
Table pairs_table(const std::vector<std::pair<QString, QString>>& items) {
    Table table;
    table.pairs = true;
    table.widths = {0.31, 0.19, 0.31, 0.19};
    table.numeric = {false, false, false, false};
    // Rounds up so that an odd item goes to the left half. The pairs read down the left half and
    // then down the right: 5 items give half = 3 and the rows 0|3, 1|4 and 2|blank. An empty list
    // gives no rows.
    const std::size_t half = (items.size() + 1) / 2;
    for (std::size_t i = 0; i < half; ++i) {
        QStringList row{items[i].first, items[i].second};
        if (i + half < items.size()) {
            row << items[i + half].first << items[i + half].second;
        } else {
            // Pads the row to four cells, to match the four widths set above.
            row << QString() << QString();
        }
        table.rows.push_back(row);
    }
    return table;
}

std::vector<std::pair<QString, QString>> pipe_inputs(const Segment& seg) {
    // The order here also decides the layout, since pairs_table splits the list in the middle. The
    // 22 pairs make 11 rows, with the jacket type at the head of the right half; the two extra
    // pairs of the standard method make 12 rows, and the safety factor moves to that place. New
    // pairs shift the split in the same way.
    std::vector<std::pair<QString, QString>> rows{
        {QStringLiteral("Диаметр трубы, мм"), entered(seg.diameter_mm, "diameter_mm")},
        {QStringLiteral("Длина участка, мм"), entered(seg.length_mm, "length_mm")},
        {QStringLiteral("Толщина стенки, мм"), entered(seg.wall_mm, "wall_mm")},
        {QStringLiteral("Материал изоляции"), qs(seg.ins_material)},
        {QStringLiteral("Толщина изоляции, мм"), entered(seg.ins_thick_mm, "ins_thick_mm")},
        {QStringLiteral("λ изоляции, Вт/(м·°C)"), entered(seg.ins_lambda, "ins_lambda")},
        {QStringLiteral("Требуемая температура, °C"), entered(seg.t_req, "t_req")},
        {QStringLiteral("Макс. температура продукта, °C"), entered(seg.t_prod_max, "t_prod_max")},
        {QStringLiteral("Температура среды (мин/макс), °C"),
         entered(seg.t_env_min, "t_env_min") + QStringLiteral(" / ") +
             entered(seg.t_env_max, "t_env_max")},
        {QStringLiteral("Макс. температура пропарки, °C"),
         entered(seg.t_exposure_max, "t_exposure_max")},
        {QStringLiteral("Мин. температура включения, °C"), entered(seg.t_min_on, "t_min_on")},
        {QStringLiteral("Тип защитной оболочки"), qs(seg.jacket)},
        {QStringLiteral("Коэффициент запаса"), entered(seg.safety_factor, "safety_factor")},
        {QStringLiteral("Количество ниток кабеля"), whole(seg.strands)},
        {QStringLiteral("Две нитки в один проход"),
         seg.two_strands_one_run ? QStringLiteral("Да") : QStringLiteral("Нет")},
        {QStringLiteral("Коэффициент спиральности (макс)"),
         entered(seg.spiral_k_max, "spiral_k_max")},
        {QStringLiteral("Глубина прокладки в грунте, м"),
         entered(seg.burial_depth_m, "burial_depth_m")},
        {QStringLiteral("Количество задвижек, шт."), entered(seg.valves, "valves")},
        {QStringLiteral("Количество опор, шт."), entered(seg.supports, "supports")},
        {QStringLiteral("Количество фланцев, шт."), entered(seg.flanges, "flanges")},
        {QStringLiteral("Количество дренажей, шт."), entered(seg.drains, "drains")},
        {QStringLiteral("Методика расчёта теплопотерь"),
         qs(std::string(config::heat_loss_method_label(seg.heat_loss_method)))},
    };
    // What only the standard method reads is shown only where it gave the figure.
    if (seg.heat_loss_method == config::METHOD_STANDARD) {
        rows.emplace_back(QStringLiteral("Скорость ветра, м/с"),
                          entered(seg.wind_speed_m_s, "wind_speed_m_s"));
        rows.emplace_back(QStringLiteral("Покрытие изоляции"), qs(seg.cladding));
    }
    return rows;
}

QString temperature(double value, std::string_view key) {
    return entered_roof(value, key) + QStringLiteral(" °C");
}

std::vector<std::pair<QString, QString>> roof_inputs(const RoofSegment& s) {
    // A gutter and a roof surface fill different fields, so each has its own list and the other
    // kind's sizes are left out. The nine gutter pairs take five rows in pairs_table, the five
    // roof pairs take three, and in both the last right half stays blank.
    if (s.gutter) {
        return {
            {QStringLiteral("Тип поверхности"), QStringLiteral("Водосток / желоб")},
            {QStringLiteral("Верхняя граница обогрева"), temperature(s.temp, "temp")},
            {QStringLiteral("Нижняя граница обогрева"), temperature(s.temp_lower, "temp_lower")},
            {QStringLiteral("Длина желоба, мм"),
             entered_roof(s.gutter_length_mm, "gutter_length_mm")},
            {QStringLiteral("Диаметр желоба, мм"),
             entered_roof(s.gutter_diameter_mm, "gutter_diameter_mm")},
            {QStringLiteral("Длина водостока, мм"),
             entered_roof(s.downpipe_length_mm, "downpipe_length_mm")},
            {QStringLiteral("Диаметр водостока, мм"),
             entered_roof(s.downpipe_diameter_mm, "downpipe_diameter_mm")},
            {QStringLiteral("Возврат"),
             s.two_threads ? QStringLiteral("С возвратом") : QStringLiteral("Без возврата")},
            {QStringLiteral("Количество водостоков"), whole(s.downpipe_count)},
        };
    }
    return {
        {QStringLiteral("Тип поверхности"), QStringLiteral("Кровля")},
        {QStringLiteral("Верхняя граница обогрева"), temperature(s.temp, "temp")},
        {QStringLiteral("Нижняя граница обогрева"), temperature(s.temp_lower, "temp_lower")},
        {QStringLiteral("Длина участка, мм"), entered_roof(s.length_mm, "length_mm")},
        {QStringLiteral("Ширина обогреваемой зоны, мм"), entered_roof(s.width_mm, "width_mm")},
    };
}

// The first step of `kind`, or nullptr.
const trace::TraceStep* find_step(const std::vector<trace::TraceStep>& steps, trace::Step kind) {
    // Steps are searched in the order they were recorded, so when a kind occurs several times the
    // earliest one is returned. The pointer leads into the caller's list and is valid as long as
    // that list is not changed.
    const auto it = std::find_if(steps.begin(), steps.end(),
                                 [&](const trace::TraceStep& s) { return s.step == kind; });
    return it == steps.end() ? nullptr : &*it;
}

// Why a pipe segment has no cable, in the words of its own steps; with the chart at hand, also
// when the requirement per strand lies above every mark of the family.
QString pipe_failure(const Calculation<CalcResult>& calc, const std::optional<PowerChart>& chart) {
    // With no result there are no figures to compare and no note to fall back on, so the stored
    // error is the whole explanation. The code below relies on this return when it reads
    // calc.result.
    if (!calc.result) {
        return QStringLiteral("Участок не удалось рассчитать: ") + calc.error;
    }
    QString why;
    if (chart) {
        // Null means that no mark has power at the required temperature. The value of most cannot
        // tell this by itself, because it starts at 0 and a mark may really give 0 W/m there.
        const ChartLine* strongest = nullptr;
        double most = 0.0;
        for (const auto& line : chart->lines) {
            // Only selection lines count, because they include the spiral factor as the selection
            // does; a rating line would compare the wrong power. A line that ends below the
            // required temperature yields nothing here and is passed over.
            const auto p =
                line.kind == LineKind::Selection ? line.at(chart->requirement.t) : std::nullopt;
            if (p && (strongest == nullptr || *p > most)) {
                strongest = &line;
                most = *p;
            }
        }
        // The sentence appears only when the requirement beats even the strongest mark. With marks
        // of 18 and 31 W/m, a requirement of 40 names the one with 31. A requirement of 25 adds
        // nothing, since power is then not what ruled out the whole family.
        if (strongest != nullptr && chart->requirement.p > most) {
            why = QStringLiteral("Требуемая мощность на нитку ") + grouped(chart->requirement.p) +
                  QStringLiteral(" Вт/м при ") + fixed(chart->requirement.t, 1) +
                  QStringLiteral(" °C выше мощности любой марки ") + qs(chart->family_mark) +
                  QStringLiteral(" (наибольшая — ") + qs(strongest->label) + QStringLiteral(", ") +
                  grouped(most) + QStringLiteral(" Вт/м). ");
        }
    }
    if (const auto* families = find_step(calc.steps, trace::Step::Families)) {
        const auto* item = families->find("family");
        if (item != nullptr && std::holds_alternative<std::monostate>(item->value)) {
            // Assigns instead of appending. When the step records that no family was found, this
            // reason replaces the sentence about the marks' power, which would speak of a family
            // that was not selected. The trailing space separates it from the failure text that
            // may follow.
            why = step_text(*families) + QLatin1Char(' ');
        }
    }
    if (const auto* failure = find_step(calc.steps, trace::Step::Failure)) {
        // Appended, so the general reason found above stays in front of the recorded failure.
        why += step_text(*failure);
    }
    // The result's own note is the last resort, used when neither the chart nor the steps gave a
    // reason.
    return why.isEmpty() ? qs(calc.result->opt_note) : why;
}

void add_steps(std::vector<Block>& blocks, const std::vector<trace::TraceStep>& steps) {
    blocks.push_back(Paragraph{QStringLiteral("Как получено"), TextStyle::Subheading});
    // An empty list still gets a line under the subheading, so the heading does not stand alone.
    // The loop below then has nothing to add.
    if (steps.empty()) {
        blocks.push_back(Paragraph{DASH, TextStyle::Body});
    }
    for (std::size_t i = 0; i < steps.size(); ++i) {
        blocks.push_back(Paragraph{
            QString::number(i + 1) + QStringLiteral(". ") + step_text(steps[i]), TextStyle::Step});
    }
}

int roof_sections(const RoofResult& r) {
    // The generic lambda works because both kinds of roof result have a member of this name. A
    // further kind in the variant would need it too, or this and the similar readers below would
    // not compile.
    return std::visit([](const auto& x) { return x.sections; }, r);
}
std::string roof_mark(const RoofResult& r) {
    return std::visit([](const auto& x) { return x.mark; }, r);
}
int roof_breaker(const RoofResult& r) {
    return std::visit([](const auto& x) { return x.breaker; }, r);
}
double roof_heat(const RoofResult& r) {
    return std::visit([](const auto& x) { return x.heat; }, r);
}

// Power and length as the roof panel shows them: numbers of one run, texts of several.
QString roof_power(const RoofResult& r) {
    if (const auto* a = std::get_if<models::RoofResultA>(&r)) {
        return grouped(a->power);
    }
    // Reached only when the result is not a RoofResultA. This kind already carries its power as
    // text, which is passed on unformatted. With a third alternative in the variant std::get could
    // throw here, so a new kind needs its own branch in this function and in roof_length.
    return qs(std::get<models::RoofResultB>(r).power);
}
QString roof_length(const RoofResult& r) {
    if (const auto* a = std::get_if<models::RoofResultA>(&r)) {
        return shortest(a->length);
    }
    return qs(std::get<models::RoofResultB>(r).length);
}

// Heating sections per distribution mark, in the order the marks first appear. A drainage with
// several downpipes has one mark per run; its runs' steps say which run took how many sections.
class SectionsByMark {
  public:
    void add(const std::string& mark, int sections) {
        // Placeholders for a missing cable and counts of zero or less are dropped here, so callers
        // can pass on whatever a result or step holds without checking it first.
        if (mark.empty() || mark == "—" || mark == models::ERR || sections <= 0) {
            return;
        }
        auto it = std::find_if(entries_.begin(), entries_.end(),
                               [&](const auto& e) { return e.first == mark; });
        if (it == entries_.end()) {
            entries_.emplace_back(mark, sections);
        } else {
            it->second += sections;
        }
    }
    void add_roof(const RoofResult& result, const std::vector<trace::TraceStep>& steps) {
        // This kind has one mark for all its sections, so the result itself is enough. The other
        // kind is counted from its steps, run by run.
        if (std::holds_alternative<models::RoofResultA>(result)) {
            add(roof_mark(result), roof_sections(result));
            return;
        }
        for (const auto& step : steps) {
            if (step.step == trace::Step::DrainRun) {
                // A step without a mark becomes an empty string and one without a section count
                // becomes 0, and add ignores both. A drainage whose steps are missing therefore
                // adds no sections, although its cable length, which comes from the specification
                // count, can still be in the summary.
                add(step.text_of("mark").value_or(""),
                    static_cast<int>(step.number("sections").value_or(0)));
            }
        }
    }
    int of(const std::string& mark) const {
        for (const auto& [m, n] : entries_) {
            if (m == mark) {
                return n;
            }
        }
        // A mark that was never added counts as 0. Marks are compared as exact strings, so the
        // names from the results and steps must be spelled like those in the cable totals.
        return 0;
    }

  private:
    // A vector instead of a map, because the order of insertion is the order the class promises.
    std::vector<std::pair<std::string, int>> entries_;
};

} // namespace

std::vector<std::pair<QString, QString>> pipe_result_texts(const CalcResult& r) {
    // Positions matter to segment_blocks: for a segment without a cable it picks entries 1, 2 and
    // 3 (loss, loss per metre, mark) and the last one, and for a solved one it inserts more pairs
    // just before the last. Keep the optimisation note at the end, and adjust those indices when
    // pairs are added or moved.
    return {
        {QStringLiteral("Количество секций"), whole(r.sections)},
        {QStringLiteral("Теплопотери"), grouped(r.loss) + QStringLiteral(" Вт")},
        {QStringLiteral("Уд. теплопотери"), grouped(r.loss_lin) + QStringLiteral(" Вт/м")},
        {QStringLiteral("Марка кабеля"), qs(r.formatted_cable)},
        {QStringLiteral("Мощность ленты"), grouped(r.power_per_meter) + QStringLiteral(" Вт/м")},
        {QStringLiteral("Мощность обогрева"), grouped(r.heat_power) + QStringLiteral(" Вт")},
        {QStringLiteral("Длина кабеля"), shortest(r.length_total) + QStringLiteral(" м")},
        {QStringLiteral("Автомат"), whole(r.breaker_nominal) + QStringLiteral(" А")},
        {QStringLiteral("Оптимизация"), qs(r.opt_note)},
    };
}

std::vector<std::pair<QString, QString>> roof_result_texts(const RoofResult& r) {
    // segment_blocks inserts the breaker, the laying step and the cabinet powers just before the
    // last pair, so the optimisation note has to stay last.
    return {
        {QStringLiteral("Количество секций"), whole(roof_sections(r))},
        {QStringLiteral("Марка кабеля"), qs(roof_mark(r))},
        {QStringLiteral("Мощность ленты"), roof_power(r) + QStringLiteral(" Вт/м")},
        {QStringLiteral("Мощность обогрева"), grouped(roof_heat(r)) + QStringLiteral(" Вт")},
        {QStringLiteral("Длина кабеля"), roof_length(r) + QStringLiteral(" м")},
        {QStringLiteral("Оптимизация"),
         qs(std::visit([](const auto& x) { return x.opt_note; }, r))},
    };
}

QString step_text(const trace::TraceStep& step) {
    return qs(trace::render_text(step, trace::format_value));
}

namespace {

// The cabinet's circuits, its phases and its incoming supply, as the «Щит» dialog shows them.
void add_cabinet(std::vector<Block>& blocks, const schedule::Cabinet& cab) {
    blocks.push_back(Paragraph{QStringLiteral("Щит: ") + qs(cab.title), TextStyle::Subheading});
    Table circuits;
    // Ten columns, whose widths add up to 1. The headings come from the documents module while the
    // widths, the numeric flags and the cells are set here, so a column added there has to be
    // added to these two lists, to the circuit rows and to the total row.
    circuits.widths = {0.05, 0.2, 0.07, 0.13, 0.09, 0.11, 0.1, 0.09, 0.08, 0.08};
    circuits.numeric = {true, false, true, false, true, true, true, true, true, false};
    for (const auto heading : documents::SCHEDULE_HEADINGS) {
        // The size is passed along with the pointer, so the text does not have to end in a null
        // character.
        circuits.header << QString::fromUtf8(heading.data(),
                                             static_cast<qsizetype>(heading.size()));
    }
    for (const schedule::Circuit& c : cab.circuits) {
        circuits.rows.push_back({whole(c.number), qs(c.segment), whole(c.section), qs(c.mark),
                                 shortest(c.length_m), grouped(c.power_w),
                                 fixed(c.start_current_a, 2), whole(c.breaker_a), whole(c.rcd_ma),
                                 qs(schedule::phase_name(c.phase))});
    }
    // The section column holds the number of circuits here, not a sum of section numbers. Only
    // length and power are totalled; the starting currents, breakers, RCDs and phases stay blank.
    circuits.rows.push_back({QString(), QStringLiteral("Итого"),
                             whole(static_cast<long long>(cab.circuits.size())), QString(),
                             shortest(cab.length_m), grouped(cab.power_w), QString(), QString(),
                             QString(), QString()});
    // Tells the table that its last row is a total, so no row may be added after the one above.
    circuits.total_last = true;
    blocks.push_back(std::move(circuits));

    Table phases;
    phases.widths = {0.2, 0.2, 0.2, 0.2, 0.2};
    phases.numeric = {false, true, true, true, true};
    phases.header = {QStringLiteral("Фаза"), QStringLiteral("Цепей"),
                     QStringLiteral("Мощность, Вт"), QStringLiteral("Ток, А"),
                     QStringLiteral("Пусковой ток, А")};
    for (std::size_t i = 0; i < cab.phases.size(); ++i) {
        const schedule::PhaseLoad& p = cab.phases[i];
        // Phases are stored from index 0, but phase_name is called with numbers from 1: index 0
        // asks for phase 1.
        phases.rows.push_back({qs(schedule::phase_name(static_cast<int>(i) + 1)), whole(p.circuits),
                               grouped(p.power_w), fixed(p.current_a, 2),
                               fixed(p.start_current_a, 2)});
    }
    blocks.push_back(std::move(phases));
    blocks.push_back(pairs_table({
        {QStringLiteral("Небаланс фаз"), fixed(cab.imbalance_pct, 1) + QStringLiteral(" %")},
        {QStringLiteral("Ток ввода"), fixed(cab.incoming_current_a, 2) + QStringLiteral(" А")},
        {QStringLiteral("Вводной автомат"), whole(cab.main_breaker_a) + QStringLiteral(" А")},
    }));
}

// The cabinets of the solved segments, circuit by circuit with their phases.
template <class Pipes, class Roofs>
void add_circuits(std::vector<Block>& blocks, const project::Project& project, const Pipes& pipes,
                  const Roofs& roofs) {
    // Circuits are collected over all pipe segments before a cabinet is made, because the phases
    // are balanced within one cabinet and not segment by segment. Roof circuits are kept apart and
    // get a cabinet of their own. The index is shared with the project's segments, so the views
    // must be in project order and no longer than the project's list.
    std::vector<schedule::Circuit> pipe_circuits;
    for (std::size_t i = 0; i < pipes.size(); ++i) {
        if (pipes[i].result) {
            auto own = schedule::pipe_circuits(project.pipes[i], *pipes[i].result);
            pipe_circuits.insert(pipe_circuits.end(), own.begin(), own.end());
        }
    }
    std::vector<schedule::Circuit> roof_circuits;
    for (std::size_t i = 0; i < roofs.size(); ++i) {
        if (roofs[i].result) {
            auto own = schedule::roof_circuits(project.roofs[i]);
            roof_circuits.insert(roof_circuits.end(), own.begin(), own.end());
        }
    }
    // With no circuits at all, neither the heading nor the explanation is written, so no empty
    // chapter appears.
    if (!pipe_circuits.empty() || !roof_circuits.empty()) {
        blocks.push_back(
            Paragraph{QStringLiteral("Щит: цепи, автоматы и фазы"), TextStyle::Heading});
        blocks.push_back(Paragraph{
            QStringLiteral("Каждая нагревательная секция — отдельная цепь со своим автоматом "
                           "(наименьший номинал, не меньший пускового тока при температуре "
                           "включения) и УЗО 30 мА; цепи распределены по фазам, самые мощные "
                           "первыми на наименее нагруженную фазу.")});
        if (!pipe_circuits.empty()) {
            add_cabinet(blocks, schedule::make_cabinet(schedule::CabinetKind::Pipes,
                                                       std::move(pipe_circuits)));
        }
        if (!roof_circuits.empty()) {
            add_cabinet(blocks, schedule::make_cabinet(schedule::CabinetKind::Roofs,
                                                       std::move(roof_circuits)));
        }
    }
}

} // namespace

ReportContent build_report_content(const project::Project& project,
                                   const models::ProjectCalculation& calculated,
                                   const ReportInfo& info, const ReportScope& scope) {
    ReportContent content;
    content.title = QStringLiteral("Отчёт о расчёте электрообогрева — ") + info.project_name;
    auto& blocks = content.blocks;

    // One view for each segment of the project, even where the calculation's list is shorter;
    // taken fills such gaps with an error. Later loops can therefore index the project and the
    // views with the same i. The views point into calculated and are used only within this call.
    std::vector<Calculation<CalcResult>> pipes;
    pipes.reserve(project.pipes.size());
    for (std::size_t i = 0; i < project.pipes.size(); ++i) {
        pipes.push_back(taken(calculated.pipes, calculated.pipe_steps, i));
    }
    std::vector<Calculation<RoofResult>> roofs;
    roofs.reserve(project.roofs.size());
    for (std::size_t i = 0; i < project.roofs.size(); ++i) {
        roofs.push_back(taken(calculated.roofs, calculated.roof_steps, i));
    }

    // ---- Title block ----
    blocks.push_back(
        Paragraph{QStringLiteral("Отчёт о расчёте электрообогрева"), TextStyle::Title});
    // One pair a row: the file's path needs the width.
    Table title_block;
    title_block.pairs = true;
    title_block.widths = {0.3, 0.7};
    title_block.numeric = {false, false};
    // The list is a temporary that the loop itself keeps alive until it ends, so the references to
    // its elements stay valid in the body.
    for (auto& [label, value] : std::vector<std::pair<QString, QString>>{
             {QStringLiteral("Проект"), info.project_name},
             {QStringLiteral("Файл"),
              info.file.isEmpty() ? QStringLiteral("не сохранён") : info.file},
             {QStringLiteral("Дата"), info.date.toString(QStringLiteral("dd.MM.yyyy"))},
             {QStringLiteral("Версия программы"), QString::fromLatin1(PROGRAM_VERSION)},
             {QStringLiteral("Участков трубопроводов"),
              whole(static_cast<long long>(pipes.size()))},
             {QStringLiteral("Кровель и водостоков"), whole(static_cast<long long>(roofs.size()))},
         }) {
        title_block.rows.push_back({label, value});
    }
    blocks.push_back(std::move(title_block));

    // ---- Summary ----
    blocks.push_back(Paragraph{QStringLiteral("Сводка"), TextStyle::Heading});
    // Cable lengths and starting power are taken from the specification's own counting functions
    // instead of being added up from the results here, so the summary and the specification rest
    // on the same figures.
    const auto pipe_count = documents::count_pipe_specification(project.pipes, calculated.pipes);
    const auto roof_count = documents::count_roof_specification(project.roofs, calculated.roofs);

    SectionsByMark sections;
    double heat_total = 0.0;
    // Maps a breaker rating to its count. The map is ordered, so the table below runs from the
    // smallest rating to the largest without sorting, and a rating met for the first time starts
    // from 0.
    std::map<int, int> breakers;
    QStringList unsolved;
    for (std::size_t i = 0; i < pipes.size(); ++i) {
        const auto& r = pipes[i].result;
        // A pipe can have a result and still no cable: its heat loss is known, but success is
        // false. Such a segment must stay out of the totals and be named as unsolved. For a roof,
        // having a result is the whole test.
        if (!r || !r->success) {
            unsolved << quoted(qs(project.pipes[i].name));
            continue;
        }
        sections.add(r->formatted_cable, r->sections);
        heat_total += r->heat_power;
        if (r->breaker_nominal > 0) {
            ++breakers[r->breaker_nominal];
        }
    }
    for (std::size_t i = 0; i < roofs.size(); ++i) {
        const auto& r = roofs[i].result;
        if (!r) {
            unsolved << quoted(qs(project.roofs[i].name));
            continue;
        }
        sections.add_roof(*r, roofs[i].steps);
        heat_total += roof_heat(*r);
        if (roof_breaker(*r) > 0) {
            ++breakers[roof_breaker(*r)];
        }
    }

    // Cable per mark as the specifications count it, pipes' and roofs' of one mark together.
    std::vector<std::pair<std::string, double>> cable = pipe_count.quantities.cable_by_mark;
    // The pipes' marks keep their order and marks found only on roofs follow them. For example,
    // pipes with 100 m of mark A and roofs with 40 m of A and 25 m of B give A 140 m, then B 25 m.
    for (const auto& [mark, metres] : roof_count.cable_by_mark) {
        auto it = std::find_if(cable.begin(), cable.end(),
                               [&](const auto& e) { return e.first == mark; });
        if (it == cable.end()) {
            cable.emplace_back(mark, metres);
        } else {
            it->second += metres;
        }
    }
    blocks.push_back(Paragraph{QStringLiteral("Кабель по маркам"), TextStyle::Subheading});
    Table cable_table;
    cable_table.widths = {0.5, 0.25, 0.25};
    cable_table.numeric = {false, true, true};
    cable_table.header = {QStringLiteral("Марка кабеля"), QStringLiteral("Длина кабеля, м"),
                          QStringLiteral("Секций")};
    double metres_total = 0.0;
    int sections_total = 0;
    for (const auto& [mark, metres] : cable) {
        cable_table.rows.push_back({qs(mark), shortest(metres), whole(sections.of(mark))});
        metres_total += metres;
        // Summed over the marks listed in the table, so the total agrees with the rows above it.
        // Sections counted under a mark that has no cable length would not enter it.
        sections_total += sections.of(mark);
    }
    // Without cable the table gets a row of dashes and no total, so total_last stays unset and the
    // dashes are not treated as a sum.
    if (cable.empty()) {
        cable_table.rows.push_back({DASH, DASH, DASH});
    } else {
        cable_table.rows.push_back(
            {QStringLiteral("Итого"), shortest(metres_total), whole(sections_total)});
        cable_table.total_last = true;
    }
    blocks.push_back(std::move(cable_table));

    const double start_kw = pipe_count.quantities.start_kw + roof_count.start_kw;
    blocks.push_back(pairs_table({
        {QStringLiteral("Мощность обогрева, всего"), grouped(heat_total) + QStringLiteral(" Вт")},
        {QStringLiteral("Пусковая мощность, всего"), kw(start_kw)},
    }));

    blocks.push_back(
        Paragraph{QStringLiteral("Автоматические выключатели"), TextStyle::Subheading});
    Table breaker_table;
    breaker_table.widths = {0.5, 0.5};
    breaker_table.numeric = {true, true};
    breaker_table.header = {QStringLiteral("Номинал, А"), QStringLiteral("Количество, шт.")};
    for (const auto& [nominal, count] : breakers) {
        breaker_table.rows.push_back({whole(nominal), whole(count)});
    }
    if (breakers.empty()) {
        breaker_table.rows.push_back({DASH, DASH});
    }
    blocks.push_back(std::move(breaker_table));

    blocks.push_back(Paragraph{QStringLiteral("Шкафы управления"), TextStyle::Subheading});
    Table cabinets;
    cabinets.widths = {0.3, 0.7};
    cabinets.numeric = {false, false};
    cabinets.header = {QStringLiteral("Система"), QStringLiteral("Шкаф")};
    // Asks whether the project has pipe segments, not whether any was solved, so the system keeps
    // its row even when every pipe failed. Pipes and roofs are sized separately, each from its own
    // nominal and starting power.
    if (!project.pipes.empty()) {
        const auto& q = pipe_count.quantities;
        cabinets.rows.push_back({QStringLiteral("Трубопроводы"),
                                 qs(documents::cabinet_item(q.nominal_kw, q.start_kw).name)});
    }
    if (!project.roofs.empty()) {
        cabinets.rows.push_back(
            {QStringLiteral("Кровли и водостоки"),
             qs(documents::cabinet_item(roof_count.nominal_kw, roof_count.start_kw).name)});
    }
    if (cabinets.rows.empty()) {
        cabinets.rows.push_back({DASH, DASH});
    }
    blocks.push_back(std::move(cabinets));
    // The reason reported by the pipe specification count is shown next to the cabinets, apart
    // from the list of unsolved segments below.
    if (pipe_count.failure) {
        blocks.push_back(Paragraph{qs(pipe_count.failure->reason), TextStyle::Failure});
    }
    // Names the segments whose figures are absent from the totals, so that a partial sum is not
    // taken for the whole project. The reasons themselves are written by segment_blocks.
    if (!unsolved.isEmpty()) {
        blocks.push_back(Paragraph{QStringLiteral("Не рассчитаны и в сводку не вошли: ") +
                                       unsolved.join(QStringLiteral(", ")) +
                                       QStringLiteral(". Причины — в разделах участков."),
                                   TextStyle::Failure});
    }

    // ---- The cabinets' circuits ----
    // Every heating circuit on its own breaker and RCD, spread over the phases; segments without
    // a result have no circuits. A circuit list as long as the project belongs with the
    // segments' pages: the summary forms keep to the cabinets' totals above.
    if (scope.form == ReportForm::Full) {
        add_circuits(blocks, project, pipes, roofs);
    }

    // ---- All segments ----
    blocks.push_back(Paragraph{QStringLiteral("Результаты по участкам"), TextStyle::Heading});
    if (!pipes.empty()) {
        blocks.push_back(Paragraph{QStringLiteral("Трубопроводы"), TextStyle::Subheading});
        Table table;
        table.widths = {0.036, 0.21, 0.08, 0.135, 0.12, 0.12, 0.122, 0.085, 0.092};
        table.numeric = {true, false, true, true, false, true, true, true, true};
        table.header = {QStringLiteral("№"),
                        QStringLiteral("Участок"),
                        QStringLiteral("Секций"),
                        QStringLiteral("Теплопотери, Вт"),
                        QStringLiteral("Марка кабеля"),
                        QStringLiteral("Мощность ленты, Вт/м"),
                        QStringLiteral("Мощность обогрева, Вт"),
                        QStringLiteral("Длина кабеля, м"),
                        QStringLiteral("Автомат, А")};
        for (std::size_t i = 0; i < pipes.size(); ++i) {
            const QString number = whole(static_cast<long long>(i + 1));
            const QString name = qs(project.pipes[i].name);
            const auto& r = pipes[i].result;
            // Pushed before the branch, so that failed_rows gets one entry for each row and both
            // lists keep the same index. Moving it below the continue would shift the marking of
            // the rows after a failed one.
            table.failed_rows.push_back(!r || !r->success);
            if (!r || !r->success) {
                // Without a cable the zeros of the result would read as figures; only the heat
                // loss is one.
                table.rows.push_back({number, name, DASH, r ? grouped(r->loss) : DASH, DASH, DASH,
                                      DASH, DASH, DASH});
                continue;
            }
            table.rows.push_back({number, name, whole(r->sections), grouped(r->loss),
                                  qs(r->formatted_cable), grouped(r->power_per_meter),
                                  grouped(r->heat_power), shortest(r->length_total),
                                  whole(r->breaker_nominal)});
        }
        blocks.push_back(std::move(table));
    }
    if (!roofs.empty()) {
        blocks.push_back(Paragraph{QStringLiteral("Кровли и водостоки"), TextStyle::Subheading});
        Table table;
        table.widths = {0.036, 0.25, 0.095, 0.08, 0.12, 0.12, 0.122, 0.085, 0.092};
        table.numeric = {true, false, false, true, false, true, true, true, true};
        table.header = {QStringLiteral("№"),
                        QStringLiteral("Участок"),
                        QStringLiteral("Тип"),
                        QStringLiteral("Секций"),
                        QStringLiteral("Марка кабеля"),
                        QStringLiteral("Мощность ленты, Вт/м"),
                        QStringLiteral("Мощность обогрева, Вт"),
                        QStringLiteral("Длина кабеля, м"),
                        QStringLiteral("Автомат, А")};
        for (std::size_t i = 0; i < roofs.size(); ++i) {
            const RoofSegment& seg = project.roofs[i];
            const QString number = whole(static_cast<long long>(i + 1));
            const QString type = seg.gutter ? QStringLiteral("Водосток") : QStringLiteral("Кровля");
            const auto& r = roofs[i].result;
            // The same rule as for pipes: one flag for each row, set before the early continue.
            table.failed_rows.push_back(!r);
            if (!r) {
                table.rows.push_back(
                    {number, qs(seg.name), type, DASH, DASH, DASH, DASH, DASH, DASH});
                continue;
            }
            table.rows.push_back({number, qs(seg.name), type, whole(roof_sections(*r)),
                                  qs(roof_mark(*r)), roof_power(*r), grouped(roof_heat(*r)),
                                  roof_length(*r), whole(roof_breaker(*r))});
        }
        blocks.push_back(std::move(table));
    }

    // ---- One part per segment ----
    const auto add_parts = [&](bool pipe, std::size_t count, const auto& name_of,
                               const std::vector<std::size_t>& chosen) {
        for (std::size_t i = 0; i < count; ++i) {
            // The full form takes every segment, the selected form only the chosen indices, and
            // any other form none. With 4 segments and the choice {2, 0, 2}, the parts are 0 and
            // 2: the loop runs in project order, so the order of the choice and repeated indices
            // have no effect. An index past the end never matches.
            const bool wanted = scope.form == ReportForm::Full ||
                                (scope.form == ReportForm::Selected &&
                                 std::find(chosen.begin(), chosen.end(), i) != chosen.end());
            if (wanted) {
                // Stores only the name, the kind and the index. The blocks are made later by
                // segment_blocks, which must be given the same project and calculation for the
                // index to find the right segment.
                content.segments.push_back({qs(name_of(i)), pipe, i});
            }
        }
    };
    // Pipes are added before roofs, matching the order of the result tables above.
    add_parts(
        true, project.pipes.size(), [&](std::size_t i) { return project.pipes[i].name; },
        scope.pipes);
    add_parts(
        false, project.roofs.size(), [&](std::size_t i) { return project.roofs[i].name; },
        scope.roofs);
    return content;
}

std::vector<Block> segment_blocks(const project::Project& project,
                                  const models::ProjectCalculation& calculated,
                                  const SegmentPart& part) {
    std::vector<Block> blocks;
    const std::size_t i = part.index;
    // The kind selects the list and the index is checked against it. A part that points past the
    // end of its list matches neither branch, and the function returns an empty vector.
    if (part.pipe && i < project.pipes.size()) {
        const Segment& seg = project.pipes[i];
        const auto calc = taken(calculated.pipes, calculated.pipe_steps, i);
        blocks.push_back(Paragraph{QStringLiteral("Трубопровод ") +
                                       whole(static_cast<long long>(i + 1)) + QStringLiteral(". ") +
                                       quoted(qs(seg.name)),
                                   TextStyle::Heading});
        blocks.push_back(Paragraph{QStringLiteral("Исходные данные"), TextStyle::Subheading});
        blocks.push_back(pairs_table(pipe_inputs(seg)));
        blocks.push_back(Paragraph{QStringLiteral("Результаты"), TextStyle::Subheading});
        // Made for an unsuccessful result too, because pipe_failure reads the marks' powers from
        // it. A segment without a result has nothing to draw from and gets no chart.
        auto chart = calc.result ? power_chart(*calc.result) : std::nullopt;
        if (!calc.result || !calc.result->success) {
            // Has to come before the chart is moved into its block further down, since it still
            // reads the chart.
            blocks.push_back(Paragraph{pipe_failure(calc, chart), TextStyle::Failure});
        }
        if (calc.result) {
            const CalcResult& r = *calc.result;
            auto texts = pipe_result_texts(r);
            // Both branches rely on the order fixed in pipe_result_texts. A solved segment gets
            // two pairs before the closing note, 11 in all and so six rows. An unsolved one keeps
            // the loss, the loss per metre, the mark and the note; the shorter list is copied in
            // full before it replaces the old one, so reading texts while assigning to it does no
            // harm.
            if (r.success) {
                texts.insert(texts.end() - 1,
                             {{QStringLiteral("Расчётный ток автомата"),
                               fixed(r.breaker_current, 2) + QStringLiteral(" А")},
                              {QStringLiteral("Мощность шкафа"), kw(r.cabinet_power)}});
            } else {
                // Without a cable only the heat loss is a figure.
                texts = {texts[1], texts[2], texts[3], texts.back()};
            }
            blocks.push_back(pairs_table(texts));
            // Without a solution there is no cable to draw against: a curve of the requirement
            // (0 W/m where the loss could not be worked out) would only mislead; the paragraph
            // above says why instead.
            if (chart && r.success) {
                blocks.push_back(
                    Paragraph{QStringLiteral("Кривая мощности"), TextStyle::Subheading});
                // The chart is moved, not copied, with all its lines and points. This is its last
                // use, so nothing below may read it.
                blocks.push_back(Chart{std::move(*chart)});
            }
        }
        // Written for failed segments as well: the steps show how far the calculation came.
        add_steps(blocks, calc.steps);
    } else if (!part.pipe && i < project.roofs.size()) {
        const RoofSegment& seg = project.roofs[i];
        const auto calc = taken(calculated.roofs, calculated.roof_steps, i);
        blocks.push_back(Paragraph{
            (seg.gutter ? QStringLiteral("Водосток ") : QStringLiteral("Кровля ")) +
                whole(static_cast<long long>(i + 1)) + QStringLiteral(". ") + quoted(qs(seg.name)),
            TextStyle::Heading});
        blocks.push_back(Paragraph{QStringLiteral("Исходные данные"), TextStyle::Subheading});
        // The inputs go through calculation_input first, so the table shows the segment in the
        // form that function returns, not the raw project entry. The heading above still uses the
        // name and kind from the project.
        blocks.push_back(pairs_table(roof_inputs(roof_calculation::calculation_input(seg))));
        blocks.push_back(Paragraph{QStringLiteral("Результаты"), TextStyle::Subheading});
        if (!calc.result) {
            blocks.push_back(
                Paragraph{QStringLiteral("Участок не удалось рассчитать: ") + calc.error,
                          TextStyle::Failure});
        } else {
            const RoofResult& r = *calc.result;
            auto texts = roof_result_texts(r);
            const QString step = std::visit(
                [](const auto& x) -> QString {
                    using X = std::decay_t<decltype(x)>;
                    // The choice is made at compile time because laying_step has a different type
                    // in each kind of result: here it is a variant of whole millimetres or text,
                    // in the other kind plain text. An ordinary if would not compile, since
                    // std::get_if cannot be applied to a string. The declared return type gives
                    // std::visit the same type from both kinds.
                    if constexpr (std::is_same_v<X, models::RoofResultA>) {
                        if (const auto* mm = std::get_if<std::int64_t>(&x.laying_step)) {
                            return whole(*mm) + QStringLiteral(" мм");
                        }
                        return qs(std::get<std::string>(x.laying_step));
                    } else {
                        return qs(x.laying_step);
                    }
                },
                r);
            // Four pairs go in front of the optimisation note, which stays last. That makes ten
            // pairs, or five full rows in pairs_table.
            texts.insert(
                texts.end() - 1,
                {{QStringLiteral("Автомат"), whole(roof_breaker(r)) + QStringLiteral(" А")},
                 {QStringLiteral("Шаг укладки"), step},
                 {QStringLiteral("Номинальная мощность"),
                  kw(std::visit([](const auto& x) { return x.power_nominal_kw; }, r))},
                 {QStringLiteral("Пусковая мощность"),
                  kw(std::visit([](const auto& x) { return x.power_start_kw; }, r))}});
            blocks.push_back(pairs_table(texts));
        }
        // Outside the check for a result, so a roof that could not be calculated still shows its
        // steps, or a dash when there are none.
        add_steps(blocks, calc.steps);
    }
    return blocks;
}

} // namespace fervandix::report

/*
 * Carries pipes from a line list into a project file and back, in two commands that share one
 * argument parser. run_import() narrows down in stages: it reads the table, recognises the
 * headers, applies the `--unit` choices, checks the columns, then the rows, and saves last. Each
 * stage works on what the one before it produced, and a refusal at any of them returns before the
 * save, so the output file is not touched. run_export_list() goes the other way: it opens the
 * project and, if it has no errors, saves its pipes as a list.
 */
#include "cli/import_list.h"

#include "cli/cli_app.h"
#include "linelist/list_export.h"
#include "linelist/list_import.h"
#include "project/project_file.h"
#include "utils/number_format.h"

#include <optional>
#include <ostream>
#include <utility>

namespace fervandix::cli {

namespace {

constexpr const char* USAGE_HINT = "подробности: fervandix-cli --help";

// The arguments of a command: one file and the options it knows; false with the reason on
// `err` when they do not fit.
struct Arguments {
    // Optional, so that "not given" can be told from a given value; parse() also uses this to
    // notice a second file or a repeated option.
    std::optional<std::string> file;
    std::optional<std::string> out;
    std::optional<std::string> sheet;
    // --unit COLUMN=UNIT, in the order given.
    std::vector<std::pair<std::string, std::string>> units;
    bool skip_bad = false;
};

// Needs the command's name in args[0], which opens every message. With `list_options` false,
// `--sheet`, `--unit` and `--skip-bad` match no branch and end as a superfluous argument, which is
// how export-list refuses them. Whether the file and `--out` are present is left to the callers.
bool parse(const std::vector<std::string>& args, bool list_options, Arguments& parsed,
           std::ostream& err) {
    const std::string& command = args[0];
    for (std::size_t i = 1; i < args.size(); ++i) {
        const std::string& arg = args[i];
        const bool takes_value = arg == "--out" || (list_options && arg == "--sheet");
        if (takes_value) {
            // A reference to the chosen option, so one block serves both. The test is for
            // presence, not content: a second `--out` is refused whatever the first one held.
            auto& slot = arg == "--out" ? parsed.out : parsed.sheet;
            if (slot) {
                err << command << ": " << arg << " указан дважды; " << USAGE_HINT << "\n";
                return false;
            }
            if (i + 1 >= args.size()) {
                err << command << ": после " << arg << " не указано значение; " << USAGE_HINT
                    << "\n";
                return false;
            }
            // The next argument is taken as it stands, even if it starts with a dash: `--out
            // --sheet` names a file «--sheet».
            slot = args[++i];
        } else if (list_options && arg == "--unit") {
            // A missing value becomes an empty string, which has no «=» and so gets the same
            // message as a malformed one.
            const std::string value = i + 1 < args.size() ? args[i + 1] : std::string();
            // The last «=» divides the value, because a header may contain one itself: `a=b=мм`
            // means column `a=b` and unit `мм`. Nothing before or nothing after the sign is
            // refused.
            const auto equals = value.rfind('=');
            if (equals == std::string::npos || equals == 0 || equals + 1 == value.size()) {
                err << command << ": после --unit ожидается СТОЛБЕЦ=ЕДИНИЦА (например, --unit "
                    << "\"Длина, п.м.\"=м или --unit D=мм); " << USAGE_HINT << "\n";
                return false;
            }
            parsed.units.emplace_back(value.substr(0, equals), value.substr(equals + 1));
            ++i;
        } else if (list_options && arg == "--skip-bad" && !parsed.skip_bad) {
            // A second `--skip-bad` fails this condition and falls through to the superfluous
            // argument message.
            parsed.skip_bad = true;
        } else if (!parsed.file && (arg.empty() || arg[0] != '-' || arg == "-")) {
            // A lone "-" is accepted as a file here, although it starts with a dash; both commands
            // then refuse it with their own message that no file was named.
            parsed.file = arg;
        } else {
            err << command << ": лишний аргумент «" << arg << "»; " << USAGE_HINT << "\n";
            return false;
        }
    }
    return true;
}

// Gives «label» = value pairs separated by commas, for the columns the list did not have; empty
// when there are none.
std::string field_labels(const std::vector<linelist::DefaultedField>& fields) {
    std::string out;
    for (const auto& entry : fields) {
        out += (out.empty() ? "«" : ", «") + std::string(linelist::field_info(entry.field).label) +
               "» = " + entry.value;
    }
    return out;
}

std::string quoted_list(const std::vector<std::string>& items) {
    std::string out;
    for (const auto& item : items)
        out += (out.empty() ? "«" : ", «") + item + "»";
    return out;
}

} // namespace

// Everything up to the save only reads and checks. EXIT_REFUSED covers every failure, so the
// reason is found only on `err`.
int run_import(const std::vector<std::string>& args, std::ostream& out, std::ostream& err) {
    Arguments parsed;
    if (!parse(args, true, parsed, err))
        return EXIT_REFUSED;
    if (!parsed.file || *parsed.file == "-") {
        err << "import: не указан файл списка линий (.xlsx или .csv); " << USAGE_HINT << "\n";
        return EXIT_REFUSED;
    }
    if (!parsed.out || parsed.out->empty()) {
        err << "import: не указан файл проекта (--out ПРОЕКТ.fervandix); " << USAGE_HINT << "\n";
        return EXIT_REFUSED;
    }
    linelist::ReadOptions options;
    options.sheet = parsed.sheet.value_or("");
    auto table = linelist::read_list_file(*parsed.file, options);
    if (!table) {
        err << table.error().message << "\n";
        return EXIT_REFUSED;
    }
    const std::string named = "«" + *parsed.file + "»: ";
    // The table was read, but its headers were not recognised. For a workbook the message also
    // lists the sheets, since the list may be on another one.
    auto mapping = linelist::recognise_list(*parsed.file, table.value(), options);
    if (!mapping) {
        err << named << mapping.error().message;
        if (table.value().format == linelist::ListFormat::Xlsx)
            err << "; листы книги: " << quoted_list(table.value().sheets)
                << "; лист со списком выбирается так: --sheet ЛИСТ";
        err << "\n";
        return EXIT_REFUSED;
    }
    linelist::ColumnMapping& columns = mapping.value();
    // Applied before the two column checks below, because a unit given here can settle a column
    // whose own unit is missing or unknown.
    for (const auto& [name, unit] : parsed.units) {
        const auto column = linelist::find_column(columns, name);
        if (!column) {
            err << "import: --unit: в списке нет столбца «" << name
                << "»; столбцы: " << quoted_list(columns.headers()) << "\n";
            return EXIT_REFUSED;
        }
        // set_unit() only says that it failed, so the column's field decides the message: a length
        // or diameter column means the unit was wrong, any other column takes no unit at all.
        if (!linelist::set_unit(columns, *column, unit)) {
            const auto& use = columns.columns.at(static_cast<std::size_t>(*column));
            if (use.field && linelist::takes_length_unit(*use.field))
                err << "import: --unit: единица «" << unit
                    << "» не подходит: допустимы м, см, мм\n";
            else
                err << "import: --unit: столбец «" << linelist::column_name(use)
                    << "» не даёт ни длину, ни диаметр, единица к нему не относится\n";
            return EXIT_REFUSED;
        }
    }
    if (const std::string missing = linelist::missing_columns_text(columns); !missing.empty()) {
        err << named << missing << "; заголовки списка: " << quoted_list(columns.headers())
            << "; проект не записан\n";
        return EXIT_REFUSED;
    }
    // All such columns are named before refusing, each with the `--unit` argument that would
    // settle it, so that one more run can be enough.
    if (const auto without_unit = columns.columns_without_unit(); !without_unit.empty()) {
        for (const linelist::ColumnUse* use : without_unit) {
            const std::string name = linelist::column_name(*use);
            err << named << "столбец «" << name << "»: "
                << (use->unit.empty() ? std::string("единица не указана")
                                      : "единица «" + use->unit + "» неизвестна")
                << "; укажите её: --unit \"" << name << "=м\" (м, см или мм)\n";
        }
        err << named << "проект не записан\n";
        return EXIT_REFUSED;
    }
    if (const auto refused = linelist::refuse_length(table.value(), columns)) {
        err << named << *refused << "\n";
        return EXIT_REFUSED;
    }
    const linelist::ImportPreview preview = linelist::check_rows(table.value(), columns);
    const linelist::ImportPreview& checked = preview;
    // Printed before any decision, so the bad rows are listed also when `--skip-bad` lets the
    // import go on.
    for (const auto& problem : checked.problems())
        err << problem_text(problem) << "\n";
    const std::size_t good = checked.importable();
    const std::size_t total = checked.rows.size();
    // Must come before the comparison below: with no rows, 0 of 0 are good and nothing would count
    // as bad.
    if (total == 0) {
        err << *parsed.file << ": под строкой заголовков (строка " << checked.header_row
            << ") нет ни одной линии\n";
        return EXIT_REFUSED;
    }
    // With 7 good rows of 10 this reports «3 из 10» and writes nothing, unless `--skip-bad` was
    // given.
    if (good < total && !parsed.skip_bad) {
        err << *parsed.file << ": строк с ошибками: " << total - good << " из " << total
            << "; проект не записан (--skip-bad запишет остальные)\n";
        return EXIT_REFUSED;
    }
    // Reached only with `--skip-bad`: without it, a list with no good row has already been refused
    // above.
    if (good == 0) {
        err << *parsed.file << ": ни одна строка не прошла проверку; проект не записан\n";
        return EXIT_REFUSED;
    }
    project::Project project;
    project.pipes = checked.records();
    if (const auto failure = project::save_project_file(*parsed.out, project)) {
        err << failure->message << "\n";
        return EXIT_REFUSED;
    }
    // The noun follows the total after «из»: 1, 21 and 121 take «строки», while 11 and 111 are
    // excluded by the second test and take «строк», like 5 or 20.
    out << "Импортировано " << good << " из " << total
        << (total % 10 == 1 && total % 100 != 11 ? " строки" : " строк") << " в «" << *parsed.out
        << "»\n";
    if (!checked.defaulted.empty())
        out << "Столбцов нет, взяты начальные значения: " << field_labels(checked.defaulted)
            << "\n";
    if (!checked.unused_columns.empty())
        out << "Не использованы столбцы: " << quoted_list(checked.unused_columns) << "\n";
    // Output is buffered, so a failed write may show only after the flush. The project file is
    // already saved by then; the status reports the lost summary.
    out.flush();
    if (!out) {
        err << "не удалось записать результат\n";
        return EXIT_REFUSED;
    }
    return EXIT_OK;
}

int run_export_list(const std::vector<std::string>& args, std::ostream& out, std::ostream& err) {
    Arguments parsed;
    if (!parse(args, false, parsed, err))
        return EXIT_REFUSED;
    if (!parsed.file || *parsed.file == "-") {
        err << "export-list: не указан файл проекта; " << USAGE_HINT << "\n";
        return EXIT_REFUSED;
    }
    if (!parsed.out || parsed.out->empty()) {
        err << "export-list: не указан файл списка (--out СПИСОК.xlsx); " << USAGE_HINT << "\n";
        return EXIT_REFUSED;
    }
    // Any reading error refuses the whole project, so a list is never written from part of one.
    const project::ProjectReading reading = project::open_project_file(*parsed.file);
    if (!reading.errors.empty()) {
        for (const auto& line : reading.errors)
            err << line << "\n";
        return EXIT_REFUSED;
    }
    const auto& pipes = reading.project.pipes;
    if (const ooxml::Status saved = linelist::save_line_list_file(*parsed.out, pipes); !saved) {
        err << saved.error().message << "\n";
        return EXIT_REFUSED;
    }
    out << *parsed.out << "\n";
    out.flush();
    // The workbook is already saved here; a stream that could not take its path still turns the
    // status into EXIT_REFUSED.
    return out ? EXIT_OK : EXIT_REFUSED;
}

std::string import_help_text() {
    // The limits come from the constants that define them, so a changed limit shows here by
    // itself; the file size is divided down to whole MiB. «код 2» is plain text, however, and has
    // to be kept equal to EXIT_REFUSED by hand.
    return "Список линий (import, export-list):\n"
           "  fervandix-cli import СПИСОК --out ПРОЕКТ.fervandix [--sheet ЛИСТ] [--skip-bad]\n"
           "                       [--unit СТОЛБЕЦ=ЕДИНИЦА]...\n"
           "  fervandix-cli export-list ПРОЕКТ --out СПИСОК.xlsx\n"
           "import читает трубопроводы из книги Excel (.xlsx; первый лист со строкой\n"
           "заголовков или --sheet ЛИСТ) или из CSV (UTF-8 или Windows-1251; разделитель\n"
           "«;», «,» или табуляция; десятичная запятая или точка) и записывает их в новый\n"
           "проект; существующий файл заменяется.\n"
           "Столбцы узнаются по строке заголовков (регистр и пробелы не важны): подписи\n"
           "страниц ввода («Наименование», «Диаметр, мм», «Длина, мм», …), а также\n"
           "«Линия», «Участок», «Tag», «Dн, мм», «OD, mm», «Length, m», «L, м»,\n"
           "«Протяжённость, м», «Изоляция», «Толщина изоляции, мм», «λ», «Температура\n"
           "поддержания, °C», «Пропарка, °C», «Задвижки», «Опоры», «Фланцы», «Спускники» и\n"
           "другие; «Dн×s, мм» — диаметр и стенка в одной ячейке («57×3,5»). Наружный\n"
           "диаметр и длина обязательны: список без столбца для одного из них отклоняется\n"
           "(код 2). «Ду» (условный проход) — не наружный диаметр и не используется.\n"
           "Единица в заголовке задаёт масштаб длин и диаметров: «м», «п.м.», «пог. м», «m»\n"
           "— метры, «см» — сантиметры, «мм», «mm» — миллиметры; без единицы — как на\n"
           "странице ввода. Столбец с незнакомой единицей («Длина, фут») не читается:\n"
           "список отклоняется, пока единица не задана ключом --unit СТОЛБЕЦ=ЕДИНИЦА\n"
           "(СТОЛБЕЦ — заголовок или буква столбца, ЕДИНИЦА — м, см или мм; ключ можно\n"
           "повторять; --unit задаёт единицу и столбцу с известной единицей). Другое поле\n"
           "без столбца получает начальное значение страницы ввода; незнакомые столбцы\n"
           "перечисляются и не используются. Каждая строка проверяется как на страницах\n"
           "ввода; имя — не длиннее " +
           std::to_string(project::MAX_NAME_LENGTH) +
           " знаков, без повторов; пустое имя становится\n"
           "«Участок N». Ошибки — по строке на стандартный поток ошибок: «строка 12,\n"
           "столбец «Длина, м»: …» (номер строки — как в таблице).\n"
           "Без --skip-bad любая ошибка отклоняет весь список (код 2, проект не записан); с\n"
           "--skip-bad записываются строки без ошибок (код 0, если есть хотя бы одна).\n"
           "Список — не больше " +
           numfmt::group_thousands(std::to_string(linelist::MAX_FILE_SIZE / (1024 * 1024))) +
           " МиБ и " + numfmt::group_thousands(std::to_string(linelist::MAX_ROWS)) +
           " строк.\n"
           "export-list записывает трубопроводы проекта в книгу в том виде, который import\n"
           "читает обратно без потерь (длины в миллиметрах).\n";
}

} // namespace fervandix::cli

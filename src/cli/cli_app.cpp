/*
 * Runs the command line: `run` takes the arguments without the program name, picks the command
 * from the first one and returns the exit status. The calc command is handled in `run` itself;
 * export and report first pass through shared helpers that check the arguments and load the
 * project text, while import and export-list are handed the arguments as they are. Input and
 * output go through the streams given by the caller, and calc writes to `out` only after reading,
 * checking and calculating have all succeeded, so a refused project leaves it empty.
 */
#include "cli/cli_app.h"

#include "cli/calculate_project.h"
#include "cli/export_project.h"
#include "cli/import_list.h"
#include "cli/report_project.h"
#include "documents/export_common.h"
#include "fileio/file_io.h"
#include "models/calc_trace.h"
#include "project/json_writer.h"
#include "project/project_reader.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <iostream>
#include <optional>
#include <sstream>
#include <string_view>

namespace fervandix::cli {

namespace {

// Ends the messages about wrong arguments; errors in files and data go without it.
constexpr const char* USAGE_HINT = "подробности: fervandix-cli --help";

// Why a file could not be opened or read, in the language of the other messages: the C
// library's own texts follow the process locale, which is not Russian here.
std::string describe_errno(int code) {
    switch (code) {
    case ENOENT:
        return "файл не найден";
    case EACCES:
    case EPERM:
        return "нет прав на чтение";
    case EISDIR:
        return "это каталог, а не файл";
    case ENOTDIR:
        return "часть пути не является каталогом";
    case ENAMETOOLONG:
        return "слишком длинное имя файла";
    case ELOOP:
        return "слишком много символических ссылок в пути";
    case EIO:
        return "ошибка ввода-вывода";
    // `read_all` clears errno before opening, so 0 means the C library failed without giving a
    // reason.
    case 0:
        return "неизвестная ошибка";
    // The number goes along because the text from strerror may come in another language.
    default:
        return "системная ошибка " + std::to_string(code) + " (" + std::strerror(code) + ")";
    }
}

// The whole content of a file, or nothing with `problem` set. Files are read with stdio: a
// stream's buffer throws from inside its iterators on a read error such as a directory.
std::optional<std::string> read_all(const std::string& path, std::istream& in,
                                    std::string& problem) {
    if (path == "-") {
        std::ostringstream buf;
        // Empty input sets the fail bit on `buf`, not on `in`, so it comes back as an empty text
        // and not as a failure to read.
        buf << in.rdbuf();
        if (in.bad()) {
            problem = "не удалось прочитать стандартный ввод";
            return std::nullopt;
        }
        return std::move(buf).str();
    }
    // The C library does not clear errno on success, so a value left by some earlier call could
    // otherwise be reported as the reason here.
    errno = 0;
#if defined(_WIN32)
    // The narrow functions would read the name in the ANSI code page; it is UTF-8.
    std::FILE* file = _wfopen(fileio::path_from_utf8(path).c_str(), L"rb");
#else
    // Binary mode keeps the bytes as they are, with no translation of line ends.
    std::FILE* file = std::fopen(path.c_str(), "rb");
#endif
    if (file == nullptr) {
        problem = "не удалось открыть файл: " + describe_errno(errno);
        return std::nullopt;
    }
    std::string content;
    char chunk[65536];
    std::size_t n = 0;
    // A file of 70000 bytes arrives as 65536, then 4464, then 0. The 0 that ends the loop means
    // either the end of the file or an error, which ferror tells apart below.
    while ((n = std::fread(chunk, 1, sizeof chunk, file)) > 0) {
        content.append(chunk, n);
    }
    // Both are taken before fclose, which may change errno and after which the handle can no
    // longer be asked.
    const bool failed = std::ferror(file) != 0;
    const int read_errno = errno;
    std::fclose(file);
    if (failed) {
        problem = "не удалось прочитать файл: " + describe_errno(read_errno);
        return std::nullopt;
    }
    return content;
}

// A command of the form "NAME ФАЙЛ --out ЦЕЛЬ", the options in either order: the project file's
// name and text and the target, or nothing after the reason went to `err`. `after_out` and
// `no_target` are the command's words for a missing target.
struct FileAndTarget {
    // The name as typed, with "-" for the standard input.
    std::string file;
    std::string text;
    // Not empty once `read_file_and_target` has returned it.
    std::string target;
};

// Expects the command's name in args[0] and uses it to lead the messages. All the arguments are
// checked before the file is opened, so a mistyped command is refused without waiting for the
// standard input.
std::optional<FileAndTarget> read_file_and_target(const std::vector<std::string>& args,
                                                  std::istream& in, std::ostream& err,
                                                  std::string_view after_out,
                                                  std::string_view no_target) {
    const std::string& command = args[0];
    std::optional<std::string> file;
    std::optional<std::string> target;
    for (std::size_t i = 1; i < args.size(); ++i) {
        // With "export --out docs a.json" the target becomes "docs", the index steps over it, and
        // "a.json" is then taken as the file. A second --out fails both this test and the next one
        // and ends as a superfluous argument.
        if (args[i] == "--out" && !target) {
            if (i + 1 >= args.size()) {
                err << command << ": после --out " << after_out << "; " << USAGE_HINT << "\n";
                return std::nullopt;
            }
            // The word after --out is taken whatever it looks like, and the increment keeps the
            // loop from reading it again as the file.
            target = args[++i];
        } else if (!file && args[i] != "--out") {
            file = args[i];
        } else {
            err << command << ": лишний аргумент «" << args[i] << "»; " << USAGE_HINT << "\n";
            return std::nullopt;
        }
    }
    if (!file) {
        err << command << ": не указан файл проекта; " << USAGE_HINT << "\n";
        return std::nullopt;
    }
    // An empty target, as from --out "", is refused like a missing one before it can be used as a
    // path.
    if (!target || target->empty()) {
        err << command << ": " << no_target << "; " << USAGE_HINT << "\n";
        return std::nullopt;
    }
    std::string problem;
    auto text = read_all(*file, in, problem);
    if (!text) {
        err << (*file == "-" ? "стандартный ввод" : *file) << ": " << problem << "\n";
        return std::nullopt;
    }
    return FileAndTarget{std::move(*file), std::move(*text), std::move(*target)};
}

// export ФАЙЛ --out ПАПКА
int run_export(const std::vector<std::string>& args, std::istream& in, std::ostream& out,
               std::ostream& err, bool progress) {
    const auto given = read_file_and_target(args, in, err, "не указана папка",
                                            "не указана папка для документов (--out ПАПКА)");
    // The reason is already on `err`, so only the status is left to return.
    if (!given) {
        return EXIT_REFUSED;
    }
    return export_project_text(given->text, fileio::path_from_utf8(given->target), out, err,
                               progress);
}

// The form options of report taken out of `args`: --summary, --segments NAME,... (split at
// commas, each name trimmed), --segment NAME (one name whole, for a name with a comma; may be
// repeated and mixed with --segments). Nothing after saying what is wrong.
std::optional<ReportRequest> take_report_form(std::vector<std::string>& args, std::ostream& err) {
    // Works on a copy of what remains: `args` is replaced only at the very end, so it is unchanged
    // after a refusal, and the references into it stay valid throughout the loop.
    ReportRequest request;
    bool summary = false;
    // Remembers that a segment option was given even if it yielded no name. Otherwise --segments
    // "," would look like no option at all and produce the full report.
    bool named = false;
    std::vector<std::string> rest;
    for (std::size_t i = 0; i < args.size(); ++i) {
        const std::string& arg = args[i];
        // Index 0 is the command's name and goes to `rest` untouched, because
        // `read_file_and_target` expects it in front. The form options are recognised at any later
        // place, even right after --out: in "--out --summary" the second word is taken here and
        // --out is left without a value.
        if (i > 0 && arg == "--summary") {
            summary = true;
        } else if (i > 0 && (arg == "--segments" || arg == "--segment")) {
            if (i + 1 >= args.size()) {
                err << "report: после " << arg << " не указаны участки; " << USAGE_HINT << "\n";
                return std::nullopt;
            }
            named = true;
            // `arg` still refers to the option after the increment, while `value` is the word
            // behind it.
            const std::string& value = args[++i];
            if (arg == "--segment") {
                // Neither split nor trimmed, so the name must be typed just as it is to be looked
                // up.
                request.segments.push_back(value);
                continue;
            }
            // "A, B,,C" is cut at 1, 4 and 5: "A" is kept, " B" is trimmed to "B", the empty piece
            // between the two commas is dropped, and "C" is the rest after the last comma.
            std::size_t start = 0;
            for (;;) {
                const std::size_t comma = value.find(',', start);
                // Trimming as QString also removes spaces outside ASCII, such as the no-break
                // space.
                const QString name =
                    QString::fromStdString(value.substr(start, comma == std::string::npos
                                                                   ? std::string::npos
                                                                   : comma - start))
                        .trimmed();
                if (!name.isEmpty()) {
                    request.segments.push_back(name.toStdString());
                }
                if (comma == std::string::npos) {
                    break;
                }
                // After a trailing comma `start` equals the length of the value. substr accepts
                // that position and gives an empty piece, which is dropped before the loop ends.
                start = comma + 1;
            }
        } else {
            // Words not known here, --out and its target among them, keep their order for
            // `read_file_and_target`, which refuses the superfluous ones.
            rest.push_back(arg);
        }
    }
    // Checked after the loop, so the order of the two options does not matter.
    if (summary && named) {
        err << "report: --summary и --segments взаимоисключающие; " << USAGE_HINT << "\n";
        return std::nullopt;
    }
    if (named && request.segments.empty()) {
        err << "report: не указаны участки; " << USAGE_HINT << "\n";
        return std::nullopt;
    }
    // The check above rules out both flags at once, so the order of these tests decides nothing;
    // with neither flag the report is full.
    request.form = summary ? report::ReportForm::Summary
                   : named ? report::ReportForm::Selected
                           : report::ReportForm::Full;
    args = std::move(rest);
    return request;
}

// report ФАЙЛ --out ОТЧЁТ.pdf [--summary | --segments ИМЯ,... | --segment ИМЯ...]
int run_report(const std::vector<std::string>& given_args, std::istream& in, std::ostream& out,
               std::ostream& err, bool progress) {
    // A copy, since taking out the form options changes the list.
    std::vector<std::string> args = given_args;
    // Must come before `read_file_and_target`, which knows only --out and would take --summary for
    // the project file or for a superfluous argument.
    const auto request = take_report_form(args, err);
    if (!request) {
        return EXIT_REFUSED;
    }
    const auto given = read_file_and_target(args, in, err, "не указан файл отчёта",
                                            "не указан файл отчёта (--out ОТЧЁТ.pdf)");
    if (!given) {
        return EXIT_REFUSED;
    }
    return report_project_text(given->text, given->file, given->target, out, err, *request,
                               progress);
}

// The step names of a trace, wrapped at 80 columns with a two-space indent.
std::string step_list() {
    std::string out;
    // One space here and one in front of each word make the two-space indent.
    std::string line = " ";
    for (std::size_t i = 0; i < trace::STEP_NAMES.size(); ++i) {
        // The comma or full stop belongs to the word, so it is counted in the width and cannot be
        // parted from its name.
        const std::string word = " " + std::string(trace::STEP_NAMES[i]) +
                                 (i + 1 < trace::STEP_NAMES.size() ? "," : ".");
        // The line end is not counted: a line of 70 takes a word of 10 and is full at 80, while a
        // word of 11 starts a new line.
        if (line.size() + word.size() > 80) {
            out += line + "\n";
            line = " ";
        }
        line += word;
    }
    // The loop writes a line out only when the next word does not fit, so the last one is still
    // pending here.
    return out + line + "\n";
}

} // namespace

// Reads, calculates and writes in turn, stopping at the first stage that reports errors. `json` is
// filled only when there are none, so callers look at `errors` first.
CalcOutput calc_project_text(std::string_view text, bool explain) {
    CalcOutput out;
    project::ProjectReading reading = project::read_project_text(text, CLI_LIMITS);
    if (!reading.errors.empty()) {
        out.errors = std::move(reading.errors);
        return out;
    }
    ProjectResults results = calculate_project(reading.project, explain);
    // Taken over before the errors are looked at, so the warnings reach the user even when a
    // segment is refused.
    out.warnings = std::move(results.warnings);
    if (!results.errors.empty()) {
        out.errors = std::move(results.errors);
        return out;
    }
    // The line end is part of the result; `run` writes the text as it stands.
    out.json = project::write_json(results.output) + "\n";
    return out;
}

namespace {

// The paragraph on the files the program saves: the same object with the header in front.
std::string saved_project_text() {
    // The extension, format name and version come from the project constants, so this paragraph
    // follows a change of format by itself. The list of keys is written by hand.
    return "Программа сохраняет проект в файл «*" + std::string(project::FILE_EXTENSION) +
           "» в том же виде с заголовком\n"
           "впереди: {\"format\": \"" +
           std::string(project::FORMAT_NAME) +
           "\", \"version\": " + std::to_string(project::FORMAT_VERSION) +
           ", \"pipes\": [...],\n"
           "\"roofs\": [...]}, у каждого участка все поля в порядке списка ниже. Такой\n"
           "файл читается здесь как есть. Заголовок необязателен; проект более новой\n"
           "версии формата отклоняется.\n";
}

} // namespace

// Joins fixed text with parts drawn from the code: the file header, the name length limit, the
// field list, the step names and the import help. The rest is plain wording, so a change to an
// option, a result key or an exit status has to be made here by hand as well. The leading
// std::string lets the pieces be joined with +, which two literals do not allow.
std::string help_text() {
    return std::string(
               "fervandix-cli — расчёт электрообогрева трубопроводов и кровель по проекту в "
               "формате JSON.\n"
               "\n"
               "Использование:\n"
               "  fervandix-cli calc [--explain] ФАЙЛ\n"
               "                            рассчитать проект из ФАЙЛА («-» — стандартный "
               "ввод)\n"
               "  fervandix-cli export ФАЙЛ --out ПАПКА\n"
               "                            записать документы проекта в ПАПКУ\n"
               "  fervandix-cli import СПИСОК --out ПРОЕКТ.fervandix [--sheet ЛИСТ] "
               "[--skip-bad]\n"
               "                       [--unit СТОЛБЕЦ=ЕДИНИЦА]...\n"
               "                            перенести трубопроводы из списка линий в проект\n"
               "  fervandix-cli export-list ПРОЕКТ --out СПИСОК.xlsx\n"
               "                            записать трубопроводы проекта списком линий\n"
               "  fervandix-cli report ФАЙЛ --out ОТЧЁТ.pdf [--summary | --segments ИМЯ,...]\n"
               "                            записать отчёт о расчёте проекта в формате PDF\n"
               "  fervandix-cli --help      эта справка\n"
               "\n"
               "Проект — объект JSON в кодировке UTF-8 с двумя необязательными списками\n"
               "участков, {\"pipes\": [...], \"roofs\": [...]}; отсутствующий список пуст.\n") +
           saved_project_text() +
           "Каждый участок — объект с полями ниже. Пропущенное поле получает значение,\n"
           "с которым новый участок появляется в программе. Имя обрезается по краям;\n"
           "пустое или отсутствующее имя становится «Участок N», где N — номер участка\n"
           "в его списке, считая с 1. Имя — не длиннее " +
           std::to_string(project::MAX_NAME_LENGTH) +
           " знаков, без управляющих\n"
           "символов; имена в списке не повторяются (без учёта регистра и пробелов по\n"
           "краям). Для вещественного поля подходит целое число, для целого — число без\n"
           "дробной части (2.0). Поля другого типа кровельного участка допустимы только\n"
           "со значением 0 (false); diameter_mm кровли вычисляется сам и не задаётся.\n"
           "\n" +
           project::describe_fields() +
           "\n"
           "Теплопотери трубопровода: heat_loss_method «simplified» — упрощённая методика\n"
           "(теплопроводность слоя изоляции, без наружной теплоотдачи; так считаются\n"
           "проекты без этого поля), «standard» — IEEE 515 / IEC 60079-30-2: изоляция с\n"
           "теплопроводностью при средней температуре и наружная теплоотдача (ветер\n"
           "wind_speed_m_s, 0 — неподвижный воздух; излучение покрытия cladding)\n"
           "последовательно; ins_thick_mm 0 — неизолированная труба (только по «standard»).\n"
           "\n"
           "Пример проекта:\n"
           "  {\n"
           "    \"pipes\": [\n"
           "      {\"name\": \"Линия 1\", \"diameter_mm\": 57, \"length_mm\": 120000,\n"
           "       \"valves\": 2, \"supports\": 10, \"flanges\": 1},\n"
           "      {\"diameter_mm\": 108, \"length_mm\": 500000, \"drains\": 1,\n"
           "       \"ins_material\": \"Пенополиуретан\", \"t_req\": 40}\n"
           "    ],\n"
           "    \"roofs\": [\n"
           "      {\"name\": \"Кровля\", \"width_mm\": 1000, \"length_mm\": 7000},\n"
           "      {\"name\": \"Водосток\", \"gutter\": true, \"downpipe_count\": 3}\n"
           "    ]\n"
           "  }\n"
           "\n"
           "Результат на стандартном выводе: {\"pipes\": [...], \"roofs\": [...],\n"
           "\"cabinets\": [...]} с результатом расчёта каждого участка в порядке ввода.\n"
           "Участок трубопровода даёт 15 записей (success, sections, loss, ..., seg_used —\n"
           "одна секция, metrics — метрики одной секции) и circuits; кровля или водосток —\n"
           "записи своего результата и circuits; при двух и более водостоках mark, power\n"
           "и length — тексты со значениями через «/». Вещественные числа всегда с точкой\n"
           "или порядком (21.0), целые — без; отсутствующее значение\n"
           "— null.\n"
           "\n"
           "Щит: каждая нагревательная секция — отдельная цепь со своим автоматом и УЗО\n"
           "30 мА. Каждый результат получает circuits — цепи участка: [{\"section\": номер\n"
           "секции, \"length_m\": кабель, \"power_w\": номинальная мощность,\n"
           "\"start_current_a\": пусковой ток при температуре включения, \"breaker_a\":\n"
           "наименьший номинал ряда, не меньший пускового тока, \"rcd_ma\": 30, \"phase\":\n"
           "\"L1\" | \"L2\" | \"L3\"}, ...]; у участка без решения список пуст. Фазы\n"
           "назначаются по щиту: самые мощные цепи первыми на наименее нагруженную фазу.\n"
           "Проект получает cabinets — щиты, как их считают спецификации: «Трубопроводы»\n"
           "(cabinet \"pipes\") и «Кровля и водостоки» (\"roofs\"), только щиты с цепями;\n"
           "у каждого число цепей, кабель и мощность, phases — по фазам число цепей,\n"
           "мощность, ток и пусковой ток, imbalance_pct — (наибольшая − наименьшая\n"
           "мощность фазы) / наибольшая × 100, incoming_current_a — ток ввода (наиболее\n"
           "нагруженной фазы при 220 В) и main_breaker_a — вводной автомат, не меньший\n"
           "пускового тока этой фазы.\n"
           "\n"
           "С --explain (до или после ФАЙЛА) каждый результат получает последней записью\n"
           "trace — шаги, которыми он получен: [{\"step\": ..., \"text\": ..., \"values\":\n"
           "{...}}, ...]. text — пояснение по-русски, values — использованные и полученные\n"
           "величины: числа полной точности (те же, что в результате), тексты или null.\n"
           "step — одно из:\n" +
           step_list() +
           "\n"
           "Документы (export): папка создаётся, если её нет; файлы с теми же именами\n"
           "заменяются. Для трубопроводов — «ТТР – ИМЕНА.xlsx» (все секции всех участков),\n"
           "«Спецификация – ИМЕНА.xlsx» и «Опросный лист – ИМЯ.docx» на каждый участок;\n"
           "для кровель — «Спецификация-кровля – ИМЕНА.xlsx»; когда есть хотя бы одна\n"
           "цепь — «Щит – ИМЕНА.xlsx» со всеми цепями, автоматами и фазами (трубопроводы,\n"
           "затем кровли). ИМЕНА — имена первых восьми участков через запятую (дальше\n"
           "«,…»); знаки < > : \" / \\ | ? * и управляющие\n"
           "символы в именах файлов заменяются на «_». Имя длиннее 255 байт (UTF-8)\n"
           "обрезается по целому символу с «…» перед расширением; опросные листы, которые\n"
           "после обрезки совпали бы, получают « (2)», « (3)»… Если два файла получили бы\n"
           "одно имя и без обрезки, проект отклоняется. Каждый записанный путь печатается\n"
           "отдельной строкой.\n"
           "\n" +
           import_help_text() +
           "\n"
           "Отчёт (report): лист A4 с шапкой компании — сводка по маркам кабеля, автоматам и\n"
           "шкафам, таблица всех участков, затем по каждому участку исходные данные,\n"
           "результаты, шаги расчёта и для трубопровода кривая мощности. Участок без решения\n"
           "в отчёте с причиной и проект не отклоняет. Файл заменяется только готовым\n"
           "отчётом; его путь печатается. Дисплей не нужен.\n"
           "  --summary          сводка: без страниц участков (сводка, щиты и таблица всех\n"
           "                     участков)\n"
           "  --segments ИМЯ,... страницы только названных участков (трубопроводов и кровель)\n"
           "                     со сводкой всего проекта; имена через запятую\n"
           "  --segment ИМЯ      то же для одного участка, имя целиком (можно повторять;\n"
           "                     так задаётся имя с запятой)\n"
           "Участок, которого нет в проекте, отклоняет запуск (код 2), файл не пишется.\n"
           "--summary и --segments вместе не задаются.\n"
           "\n"
           "Ошибки: каждая найденная ошибка — отдельной строкой на стандартный поток ошибок,\n"
           "начиная с места (pipes[3].diameter_mm — счёт с 0); стандартный вывод тогда пуст.\n"
           "Код завершения: 0 — успех; 2 — неверные аргументы, файл не читается, JSON\n"
           "некорректен или данные не прошли проверку.\n";
}

// The checks run in a fixed order: help, no command, the commands with functions of their own, and
// last calc, which takes up the remainder of the function.
int run(const std::vector<std::string>& args, std::istream& in, std::ostream& out,
        std::ostream& err, bool progress) {
    // Help counts only as the sole argument; followed by another word it is refused as an unknown
    // command.
    if (args.size() == 1 && (args[0] == "--help" || args[0] == "-h")) {
        out << help_text();
        // Output may wait in a buffer, so a failed write can show only after the flush; the stream
        // is tested after it to give the right status.
        out.flush();
        return out ? EXIT_OK : EXIT_REFUSED;
    }
    // Has to stand before the comparisons below, which read args[0].
    if (args.empty()) {
        err << "не указана команда; " << USAGE_HINT << "\n";
        return EXIT_REFUSED;
    }
    // The list is passed whole, with the command's name still in front, as the helpers start
    // counting at 1.
    if (args[0] == "export")
        return run_export(args, in, out, err, progress);
    if (args[0] == "import")
        return run_import(args, out, err);
    if (args[0] == "export-list")
        return run_export_list(args, out, err);
    if (args[0] == "report")
        return run_report(args, in, out, err, progress);
    if (args[0] != "calc") {
        err << "неизвестная команда «" << args[0] << "»; " << USAGE_HINT << "\n";
        return EXIT_REFUSED;
    }
    bool explain = false;
    std::optional<std::string> file;
    for (std::size_t i = 1; i < args.size(); ++i) {
        // The flag may stand before or after the file. Given twice, it fails this test and the
        // next one, which excludes it by name, and is refused rather than taken for a file.
        if (args[i] == "--explain" && !explain) {
            explain = true;
        } else if (!file && args[i] != "--explain") {
            file = args[i];
        } else {
            err << "calc: лишний аргумент «" << args[i] << "»; " << USAGE_HINT << "\n";
            return EXIT_REFUSED;
        }
    }
    if (!file) {
        err << "calc: не указан файл проекта; " << USAGE_HINT << "\n";
        return EXIT_REFUSED;
    }
    const std::string& path = *file;
    std::string problem;
    const auto text = read_all(path, in, problem);
    if (!text) {
        err << (path == "-" ? "стандартный ввод" : path) << ": " << problem << "\n";
        return EXIT_REFUSED;
    }
    const CalcOutput result = calc_project_text(*text, explain);
    // Warnings are printed whether or not errors follow, and they do not affect the exit status.
    for (const auto& line : result.warnings) {
        err << line << "\n";
    }
    // Leaves before anything is written to `out`, so a program reading the output does not get
    // part of a result.
    if (!result.errors.empty()) {
        for (const auto& line : result.errors) {
            err << line << "\n";
        }
        return EXIT_REFUSED;
    }
    out << result.json;
    // Without the flush a full disk or a closed pipe might go unnoticed until after the success
    // status was returned.
    out.flush();
    if (!out) {
        err << "не удалось записать результат\n";
        return EXIT_REFUSED;
    }
    return EXIT_OK;
}

} // namespace fervandix::cli

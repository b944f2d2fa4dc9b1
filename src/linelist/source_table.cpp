/*
 * Turns the bytes or the file of a line list into a SourceTable, or into one Russian sentence
 * saying why it was refused. The file entry point checks the size, loads the bytes and hands them
 * to the byte entry point, which picks the xlsx or the CSV path by the leading bytes. The xlsx
 * path opens the workbook under limits, chooses a sheet, reads it and converts its sparse cells
 * into dense rows. Errors travel back as results, and the file entry point puts the path in front
 * of those that come from parsing. The cell helpers at namespace level give later stages one way
 * to look at cells of both formats.
 */
#include "linelist/source_table.h"

#include "documents/export_common.h"
#include "linelist/csv_reader.h"
#include "fileio/file_io.h"
#include "ooxml/sheet_reader.h"
#include "utils/number_format.h"
#include "utils/text_utils.h"

#include <algorithm>
#include <filesystem>
#include <system_error>

namespace fervandix::linelist {

namespace {

// The first bytes of a ZIP archive, which is what an .xlsx file is, and of the OLE container that
// holds old .xls workbooks.
constexpr std::string_view ZIP_MAGIC = "PK\x03\x04";
constexpr std::string_view OLE_MAGIC = "\xD0\xCF\x11\xE0";

// Whole mebibytes, rounded down: 16777216 bytes give "16 МиБ". The limits passed here are exact
// multiples, so nothing is lost.
std::string mib(std::uintmax_t bytes) {
    return std::to_string(bytes / (1024 * 1024)) + " МиБ";
}

std::string too_many_rows() {
    return "в списке больше " + numfmt::group_thousands(std::to_string(MAX_ROWS)) + " строк";
}

// The sheet's rows as the table keeps them: dense cells from column A on.
ooxml::Result<SourceTable> table_of(ooxml::SheetValues values, std::vector<std::string> sheets) {
    SourceTable table;
    // Set explicitly because a new SourceTable starts as Csv.
    table.format = ListFormat::Xlsx;
    table.sheet = std::move(values.title);
    table.sheets = std::move(sheets);
    table.merged = std::move(values.merged);
    table.rows.reserve(values.rows.size());
    for (auto& row : values.rows) {
        SourceRow out;
        out.number = row.number;
        for (auto& [col, value] : row.cells) {
            // Columns count from 1 here, so column 256 still passes. The check comes before the
            // resize, so a stray cell far to the right cannot make the row allocate up to it.
            if (col > MAX_COLUMNS)
                return ooxml::make_error("значения дальше " + std::to_string(MAX_COLUMNS) +
                                         "-го столбца не поддерживаются (ячейка " +
                                         ooxml::cell_reference(row.number, col) + ")");
            // Growing the row to the cell's column fills the gaps with default cells: values in
            // columns 1 and 4 give sizes 1 and then 4, with two fillers between. This relies on
            // cells arriving in ascending column order, since a smaller column would cut off what
            // is already stored.
            out.cells.resize(static_cast<std::size_t>(col));
            out.cells.back() = std::move(value);
        }
        table.rows.push_back(std::move(out));
    }
    return table;
}

ooxml::Result<SourceTable> read_xlsx(std::string bytes, const ReadOptions& options) {
    ooxml::SheetReadLimits limits;
    // With 5000 list rows the reader may go up to 6000, which leaves room for what stands above
    // the header. The exact limit below the header is not applied here.
    limits.max_unpacked = MAX_UNPACKED;
    // Title rows above the header may come first; far more than that is refused anyway.
    limits.max_rows = MAX_ROWS + 1000;
    auto reader = ooxml::SheetReader::open(std::move(bytes), limits);
    // Replaces the reader's own error with a Russian sentence. Only exceeding the unpacked size
    // keeps its cause; other errors read as a damaged workbook.
    const auto damaged = [](const ooxml::Error& error) -> ooxml::Error {
        if (error.cause == ooxml::ErrorCause::TooLarge)
            return ooxml::make_error("книга при распаковке больше " + mib(MAX_UNPACKED) +
                                     ": такой список не читается");
        return ooxml::make_error("книга Excel повреждена или не является книгой .xlsx");
    };
    if (!reader)
        return damaged(reader.error());
    const auto& titles = reader.value().sheet_titles();
    std::size_t index = 0;
    // Without a requested title the index stays 0, the first sheet. A requested title must match
    // exactly, and a miss lists the existing titles so the user can pick one.
    if (!options.sheet.empty()) {
        const auto found = std::find(titles.begin(), titles.end(), options.sheet);
        if (found == titles.end()) {
            std::string list;
            for (const auto& title : titles)
                list += (list.empty() ? "«" : ", «") + title + "»";
            return ooxml::make_error("в книге нет листа «" + options.sheet + "»; листы: " + list);
        }
        index = static_cast<std::size_t>(found - titles.begin());
    }
    auto values = reader.value().read(index);
    if (!values) {
        // This case is recognised only by the wording of the reader's message, so a change of that
        // wording would make it fall through to the damaged workbook sentence.
        if (values.error().message.find("is not a worksheet") != std::string::npos)
            return ooxml::make_error("лист «" + titles[index] + "» не является таблицей");
        return damaged(values.error());
    }
    // A sheet cut at the row limit is refused whole, so that a list is not imported with its end
    // silently missing.
    if (values.value().truncated)
        return ooxml::make_error(too_many_rows());
    return table_of(std::move(values).value(), titles);
}

} // namespace

// The column counts from 0 here. Trailing empty cells are not stored, so a column past the end is
// normal and gives a shared empty cell. The static object keeps that reference valid after the
// return; otherwise the reference points into the row and lives as long as its cells do.
const Cell& SourceTable::cell(const SourceRow& row, int column) {
    static const Cell none;
    if (column < 0 || static_cast<std::size_t>(column) >= row.cells.size())
        return none;
    return row.cells[static_cast<std::size_t>(column)];
}

std::string cell_text(const Cell& cell) {
    if (const auto* text = std::get_if<std::string>(&cell))
        return *text;
    if (const auto* number = std::get_if<double>(&cell)) {
        std::string out = numfmt::shortest(*number);
        // Drops a trailing ".0", so 57 reads "57" whether or not the formatter adds it, while
        // "3.5" stays as it is.
        if (out.size() > 2 && out.compare(out.size() - 2, 2, ".0") == 0)
            out.resize(out.size() - 2);
        return out;
    }
    if (const auto* flag = std::get_if<bool>(&cell))
        return *flag ? "ИСТИНА" : "ЛОЖЬ";
    return {};
}

// Only an empty cell or a text of blanks counts. The number 0 and the value false are visible
// content and are not blank.
bool blank(const Cell& cell) {
    if (std::holds_alternative<std::monostate>(cell))
        return true;
    if (const auto* text = std::get_if<std::string>(&cell))
        return text::trim(*text).empty();
    return false;
}

ooxml::Result<SourceTable> read_list_bytes(std::string bytes, const ReadOptions& options) {
    // Repeated here although the file path checks as well, because callers may pass bytes
    // directly.
    if (bytes.size() > MAX_FILE_SIZE)
        return ooxml::make_error("файл больше " + mib(MAX_FILE_SIZE) + ", список не прочитан");
    // Input shorter than the signature simply compares unequal. Once the ZIP signature matches, a
    // failed open is reported as such and CSV is not tried.
    if (bytes.substr(0, ZIP_MAGIC.size()) == ZIP_MAGIC)
        return read_xlsx(std::move(bytes), options);
    if (bytes.substr(0, OLE_MAGIC.size()) == OLE_MAGIC)
        return ooxml::make_error("книги Excel старого формата (.xls) не читаются: сохраните "
                                 "список как .xlsx или CSV");
    // Whatever has neither signature is taken as CSV, which has no sheets. A requested sheet is
    // therefore refused rather than ignored.
    if (!options.sheet.empty())
        return ooxml::make_error("лист «" + options.sheet +
                                 "» можно выбрать только в книге Excel, а это список CSV");
    return read_csv(bytes);
}

ooxml::Result<SourceTable> read_list_file(const std::string& path, const ReadOptions& options) {
    const auto named = [&path](const std::string& message) {
        return ooxml::make_error("«" + path + "»: " + message);
    };
    std::error_code ec;
    // The error_code overload keeps a missing file from throwing; ec then lets the size check be
    // skipped.
    const std::uintmax_t size = std::filesystem::file_size(fileio::path_from_utf8(path), ec);
    // A size that cannot be told (a missing file, a folder) is left to the reading, which
    // names the reason.
    if (!ec && size > MAX_FILE_SIZE)
        return named("файл больше " + mib(MAX_FILE_SIZE) + ", список не прочитан");
    // The limit is passed again because the size may have been unavailable above, or the file may
    // have grown since it was measured.
    auto bytes = fileio::read_file(fileio::path_from_utf8(path), MAX_FILE_SIZE);
    if (!bytes)
        return ooxml::make_error(fileio::message(bytes.error()));
    auto table = read_list_bytes(std::move(bytes).value(), options);
    if (!table)
        return named(table.error().message);
    return table;
}

} // namespace fervandix::linelist

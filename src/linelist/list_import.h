#pragma once

#include "linelist/list_columns.h"
#include "linelist/source_table.h"
#include "models/data_models.h"

#include <cstddef>
#include <string>
#include <vector>

// Turning the rows of a line list into pipe segments with the checks the input pages apply:
// each field's range, the checks across fields, and the names (unique within the list and
// against the project, at most 200 characters, no control characters). A row with any problem
// gives no segment; nothing of it is imported.
namespace fervandix::linelist {

// One problem of one row: where the spreadsheet shows it and why, in Russian.
struct RowProblem {
    int row = 0;        // as the spreadsheet shows it
    std::string column; // the column's header; empty when the problem is the row's as a whole
    std::string reason;

    bool operator==(const RowProblem&) const = default;
};

// "строка 12, столбец «Длина, м»: значение 0 вне диапазона от 0.001 до 50000", one line.
std::string problem_text(const RowProblem& problem);

struct RowCheck {
    int row = 0;
    models::Segment record; // complete when the row has no problem
    std::vector<RowProblem> problems;
    // Fields whose cell was empty and took the input page's start value.
    std::vector<ListField> empty_cells;

    bool ok() const { return problems.empty(); }
};

// A field no column feeds, with the start value every row gets for it, for a preview.
struct DefaultedField {
    ListField field;
    std::string value; // as a person reads it ("3", "Минеральная вата", "по материалу")
};

struct ImportPreview {
    int header_row = 0;
    std::vector<RowCheck> rows;              // every row below the header, in list order
    std::vector<std::string> unused_columns; // listed and ignored
    std::vector<DefaultedField> defaulted;   // fields without a column that take start values
    // Required fields without a column: every row has a problem for each.
    std::vector<ListField> missing;
    int skipped_numbering_row = 0; // a row of column numbers under the header

    std::size_t importable() const;
    // The segments of the rows without problems, in list order.
    std::vector<models::Segment> records() const;
    // Every problem, row by row.
    std::vector<RowProblem> problems() const;
    // "Будет импортировано 412 из 430 строк".
    std::string summary() const;
};

// Checks every row below the header. `project_names` are the names the project already has:
// a row may not take one of them (letter case and surrounding blanks ignored). An empty name
// becomes the next free "Участок N".
ImportPreview check_rows(const SourceTable& table, const ColumnMapping& mapping,
                         const std::vector<std::string>& project_names = {});

// A list longer than MAX_ROWS below its header is refused as a whole: the Russian reason, or
// nothing when it may be checked.
std::optional<std::string> refuse_length(const SourceTable& table, const ColumnMapping& mapping);

// Finds the columns of `table`, read from `path` with `options`. When no sheet was named and
// the workbook's first sheet has no header row, the first later sheet with one takes its place
// in `table`; the first sheet's reason when none has.
ooxml::Result<ColumnMapping> recognise_list(const std::string& path, SourceTable& table,
                                            const ReadOptions& options = {});

// Why no row of the list can be imported as its columns are: a required field without a column,
// or a column of lengths in an unknown unit. One Russian line, nothing when the rows may be read.
std::optional<std::string> refuse_columns(const ColumnMapping& mapping);

// Reads a list file, finds its columns and checks its rows: what a preview starts from.
// Refusals of the file as a whole (including refuse_columns) are one Russian line.
ooxml::Result<ImportPreview> preview_list_file(const std::string& path,
                                               const ReadOptions& options = {},
                                               const std::vector<std::string>& project_names = {});

} // namespace fervandix::linelist

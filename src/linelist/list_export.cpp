/*
 * Turns segments into a line list, either as tab-separated text or as workbook bytes, and writes
 * the bytes to disk. Both forms take their columns from exported_fields() and their cell values
 * from value_of(), so their headers, column order and contents agree. Saving runs in two steps:
 * line_list_bytes() builds the whole workbook in memory, then save_line_list_bytes() writes it or
 * passes on the error from the first step. With no pipes, both forms still carry the header row.
 */
#include "linelist/list_export.h"

#include "documents/export_common.h"
#include "fileio/file_io.h"
#include "linelist/list_columns.h"
#include "models/input_fields.h"
#include "ooxml/workbook.h"
#include "utils/number_format.h"

#include <algorithm>

#include <type_traits>
#include <variant>

namespace fervandix::linelist {

namespace {

// The exported columns: every field of the record in its order; the combined size is for
// lists written by hand.
std::vector<const FieldInfo*> exported_fields() {
    // The pointers lead into the table behind list_fields(), so that table has to outlive the
    // returned vector.
    std::vector<const FieldInfo*> out;
    for (const FieldInfo& info : list_fields()) {
        if (info.field != ListField::DiameterWall)
            out.push_back(&info);
    }
    return out;
}

// Values go out in the record's own unit, with no scaling. Flags become "Да" or "Нет", which the
// import accepts again, and whole numbers are widened to double to share the numeric cell type.
ooxml::CellValue value_of(const models::Segment& seg, const FieldInfo& info) {
    const auto& f = models::pipe_field(info.key);
    return std::visit(
        [&](auto ptr) -> ooxml::CellValue {
            using M = std::remove_cvref_t<decltype(seg.*ptr)>;
            if constexpr (std::is_same_v<M, double>)
                return seg.*ptr;
            else if constexpr (std::is_same_v<M, int>)
                return static_cast<double>(seg.*ptr);
            else if constexpr (std::is_same_v<M, bool>)
                return std::string(seg.*ptr ? "Да" : "Нет");
            else
                return seg.*ptr;
        },
        f.member);
}

// One field of the tab-separated text.
std::string tsv_field(const ooxml::CellValue& value) {
    std::string text;
    if (const auto* number = std::get_if<double>(&value)) {
        text = numfmt::shortest(*number);
        std::replace(text.begin(), text.end(), '.', ',');
        // A number such as "3,5" holds no quote, tab or line break, so it skips the quoting below.
        return text;
    }
    if (const auto* plain = std::get_if<std::string>(&value))
        text = *plain;
    if (text.find_first_of("\"\t\r\n") == std::string::npos)
        return text;
    std::string quoted = "\"";
    // A quote inside the text is doubled: 6" A becomes "6"" A". Tabs and line breaks stay as they
    // are between the outer quotes.
    for (const char c : text) {
        quoted += c;
        if (c == '"')
            quoted += '"';
    }
    return quoted + '"';
}

} // namespace

std::string line_list_tsv(const std::vector<models::Segment>& pipes) {
    const auto fields = exported_fields();
    std::string out;
    for (std::size_t i = 0; i < fields.size(); ++i)
        out += (i == 0 ? "" : "\t") + tsv_field(std::string(fields[i]->label));
    out += '\n';
    for (const auto& pipe : pipes) {
        for (std::size_t i = 0; i < fields.size(); ++i)
            out += (i == 0 ? "" : "\t") + tsv_field(value_of(pipe, *fields[i]));
        out += '\n';
    }
    return out;
}

ooxml::Result<std::string> line_list_bytes(const std::vector<models::Segment>& pipes) {
    auto made = ooxml::Workbook::blank(LIST_SHEET_TITLE);
    if (!made)
        return made.error();
    ooxml::Workbook& workbook = made.value();
    ooxml::Worksheet& sheet = workbook.sheet(0);
    const auto fields = exported_fields();
    std::vector<ooxml::CellValue> row;
    row.reserve(fields.size());
    for (const FieldInfo* info : fields)
        row.emplace_back(std::string(info->label));
    if (ooxml::Status written = sheet.set_row(1, 1, row); !written)
        return written.error();
    // Sheet rows count from 1 and the header takes row 1, so pipe 0 goes to row 2.
    for (std::size_t i = 0; i < pipes.size(); ++i) {
        row.clear();
        for (const FieldInfo* info : fields)
            row.push_back(value_of(pipes[i], *info));
        if (ooxml::Status written = sheet.set_row(static_cast<int>(i) + 2, 1, row); !written)
            return written.error();
    }
    return workbook.save_to_bytes();
}

ooxml::Status save_line_list_file(const std::string& path,
                                  const std::vector<models::Segment>& pipes) {
    return save_line_list_bytes(path, line_list_bytes(pipes));
}

ooxml::Status save_line_list_bytes(const std::string& path,
                                   const ooxml::Result<std::string>& bytes) {
    // A list that could not be built stops here, before the path is touched.
    if (!bytes)
        return ooxml::make_error(documents::russian_reason(bytes.error()));
    const fileio::Status written =
        fileio::write_file_atomic(fileio::path_from_utf8(path), bytes.value());
    if (!written)
        return ooxml::file_error(written.error());
    return {};
}

} // namespace fervandix::linelist

/*
 * Decodes the bytes of a CSV list and cuts them into a SourceTable. The bytes are first refused or
 * turned into UTF-8, then a separator is chosen, then the text is split for good. The same
 * Splitter does the trial splits for each candidate separator and the final one, so quoting rules
 * are identical in both. It keeps a view of the text, which has to outlive it. A refusal at any
 * step returns an error instead of a partly filled table.
 */
#include "linelist/csv_reader.h"

#include "ooxml/cell_text.h"
#include "utils/number_format.h"
#include "utils/text_utils.h"

#include <algorithm>
#include <array>
#include <map>

namespace fervandix::linelist {

namespace {

// Windows-1251 bytes 0x80..0xBF; 0xC0..0xFF are А..я in order. 0x98 has no character.
constexpr std::array<char16_t, 64> CP1251_HIGH{
    0x0402, 0x0403, 0x201A, 0x0453, 0x201E, 0x2026, 0x2020, 0x2021, 0x20AC, 0x2030, 0x0409,
    0x2039, 0x040A, 0x040C, 0x040B, 0x040F, 0x0452, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
    0x2013, 0x2014, 0x0000, 0x2122, 0x0459, 0x203A, 0x045A, 0x045C, 0x045B, 0x045F, 0x00A0,
    0x040E, 0x045E, 0x0408, 0x00A4, 0x0490, 0x00A6, 0x00A7, 0x0401, 0x00A9, 0x0404, 0x00AB,
    0x00AC, 0x00AD, 0x00AE, 0x0407, 0x00B0, 0x00B1, 0x0406, 0x0456, 0x0491, 0x00B5, 0x00B6,
    0x00B7, 0x0451, 0x2116, 0x0454, 0x00BB, 0x0458, 0x0405, 0x0455, 0x0457};

constexpr std::string_view UTF8_BOM = "\xEF\xBB\xBF";
constexpr std::string_view NOT_A_LIST = "файл не является ни книгой Excel (.xlsx), ни списком CSV";

// Splits text into records of fields; stops at the first record longer than MAX_LINE_LENGTH.
class Splitter {
  public:
    Splitter(std::string_view text, char separator) : _text(text), _sep(separator) {}

    // The next record; false at the end of the text. `line` is the record's first line.
    bool next(std::vector<std::string>& fields, int& line) {
        // Reads one record byte by byte. The separators, quotes and line breaks are all ASCII, so
        // they cannot be mistaken for part of a multi-byte UTF-8 character.
        fields.clear();
        if (_at >= _text.size())
            return false;
        // Numbers count records, not line breaks: when record 1 holds a quoted line break, the
        // record after it is still number 2.
        line = ++_record;
        const std::size_t start = _at;
        std::string field;
        bool quoted = false;
        bool was_quoted = false;
        while (_at < _text.size()) {
            // The limit is in bytes, quotes and separators included, and also stops a quote that
            // is never closed from swallowing a huge text. The result looks like the end of the
            // text, so the caller has to ask too_long(). Reading does not resume at a record
            // boundary afterwards.
            if (_at - start > MAX_LINE_LENGTH) {
                _too_long = true;
                return false;
            }
            const char ch = _text[_at++];
            if (quoted) {
                if (ch == '"') {
                    // A doubled quote inside quotes stands for one: "a""b" gives a"b.
                    if (_at < _text.size() && _text[_at] == '"') {
                        field += '"';
                        ++_at;
                    } else {
                        // Text after the closing quote joins the same field: "ab"c gives abc.
                        quoted = false;
                    }
                } else {
                    field += ch;
                }
            } else if (ch == '"' && field.empty() && !was_quoted) {
                // A quote opens a quoted field just at the field's start; in 5" pipe it is an
                // ordinary character.
                quoted = true;
                was_quoted = true;
            } else if (ch == _sep) {
                fields.push_back(std::move(field));
                // A moved-from string has no guaranteed content, so it is emptied before the next
                // field.
                field.clear();
                was_quoted = false;
            } else if (ch == '\n' || ch == '\r') {
                // CR LF is one break; taken as two, it would add an empty record and shift the row
                // numbers.
                if (ch == '\r' && _at < _text.size() && _text[_at] == '\n')
                    ++_at;
                break;
            } else {
                field += ch;
            }
        }
        // The last field has no separator after it. An empty line therefore gives one empty field,
        // and "a;" gives two.
        fields.push_back(std::move(field));
        return true;
    }

    bool too_long() const { return _too_long; }
    int record() const { return _record; }

  private:
    std::string_view _text;
    char _sep;
    std::size_t _at = 0;
    int _record = 0;
    bool _too_long = false;
};

// The separator the first lines agree on: for each candidate, the number of fields most of the
// non-empty lines have, and how many lines have it. A decimal comma varies from line to line;
// the real separator gives the same count on every line.
char detect_separator(std::string_view text) {
    // Stays ';' when no candidate splits a line into two or more fields.
    char best = ';';
    std::size_t best_agree = 0;
    std::size_t best_fields = 1;
    for (const char sep : {';', '\t', ','}) {
        Splitter splitter(text, sep);
        std::vector<std::string> fields;
        int line = 0;
        std::map<std::size_t, std::size_t> counts;
        // Blank lines do not use up the sample of 50.
        for (int seen = 0; seen < 50 && splitter.next(fields, line);) {
            if (fields.size() == 1 && text::trim(fields[0]).empty())
                continue;
            ++counts[fields.size()];
            ++seen;
        }
        std::size_t fields_count = 1;
        std::size_t agree = 0;
        for (const auto& [count, lines] : counts) {
            // The map runs from small counts to large, so >= lets the larger field count win a
            // tie. Lines with one field say nothing about the separator.
            if (count > 1 && lines >= agree) {
                agree = lines;
                fields_count = count;
            }
        }
        // For the lines "12,5;3" and "7;3", ';' gives two fields on both lines and ',' on one, so
        // ';' wins 2 to 1. On equal agreement more fields win, then the earlier candidate.
        if (agree > best_agree ||
            (agree == best_agree && agree > 0 && fields_count > best_fields)) {
            best = sep;
            best_agree = agree;
            best_fields = fields_count;
        }
    }
    return best;
}

} // namespace

std::optional<std::string> windows1251_to_utf8(std::string_view bytes) {
    std::string out;
    out.reserve(bytes.size() * 2);
    for (const char ch : bytes) {
        const auto u = static_cast<unsigned char>(ch);
        if (u < 0x80) {
            out += ch;
        } else if (u >= 0xC0) {
            // The letters are consecutive in Unicode too: 0xFF gives 0x0410 + 0x3F = 0x044F, "я".
            ooxml::cells::append_utf8(out, char32_t{0x0410} + (u - 0xC0));
        } else {
            const char16_t cp = CP1251_HIGH[u - 0x80];
            if (cp == 0)
                return std::nullopt;
            ooxml::cells::append_utf8(out, cp);
        }
    }
    return out;
}

ooxml::Result<SourceTable> read_csv(std::string_view bytes) {
    SourceTable table;
    table.format = ListFormat::Csv;
    // No text has a NUL byte; other control characters reach the cells, where the checks of
    // the fields they are in report them.
    if (bytes.find('\0') != std::string_view::npos) {
        // The byte order mark is looked at after a NUL is found, to give UTF-16 text a more
        // helpful refusal.
        if (bytes.size() >= 2 && ((bytes[0] == '\xFF' && bytes[1] == '\xFE') ||
                                  (bytes[0] == '\xFE' && bytes[1] == '\xFF')))
            return ooxml::make_error("текст в кодировке UTF-16 не поддерживается: сохраните "
                                     "список как CSV в кодировке UTF-8 или Windows-1251");
        return ooxml::make_error(std::string(NOT_A_LIST));
    }
    std::string text;
    // The mark is cut off, or it would become part of the first header. It also commits the text
    // to UTF-8: invalid bytes after it are an error, with no second try as Windows-1251.
    if (bytes.substr(0, UTF8_BOM.size()) == UTF8_BOM) {
        text.assign(bytes.substr(UTF8_BOM.size()));
        if (!text::is_valid_utf8(text))
            return ooxml::make_error("файл начинается как текст UTF-8, но содержит байты не в этой "
                                     "кодировке");
        table.encoding = "UTF-8";
    } else if (text::is_valid_utf8(bytes)) {
        text.assign(bytes);
        table.encoding = "UTF-8";
    } else if (auto decoded = windows1251_to_utf8(bytes)) {
        // Windows-1251 comes last because it accepts nearly every byte sequence and would turn
        // valid UTF-8 into wrong letters.
        text = std::move(*decoded);
        table.encoding = "Windows-1251";
    } else {
        return ooxml::make_error(std::string(NOT_A_LIST));
    }

    table.separator = detect_separator(text);
    Splitter splitter(text, table.separator);
    std::vector<std::string> fields;
    int line = 0;
    while (splitter.next(fields, line)) {
        // Trailing blanks go before the column limit is checked, while blanks in the middle keep
        // later cells in their columns: "a;;b;;" leaves three fields.
        while (!fields.empty() && text::trim(fields.back()).empty())
            fields.pop_back();
        if (fields.empty())
            continue;
        if (fields.size() > static_cast<std::size_t>(MAX_COLUMNS))
            return ooxml::make_error("в строке " + std::to_string(line) + " больше " +
                                     std::to_string(MAX_COLUMNS) + " столбцов");
        // Far more rows than a list may have: stop splitting, the count is already refused.
        if (table.rows.size() > MAX_ROWS + 1000)
            return ooxml::make_error("в списке больше " +
                                     numfmt::group_thousands(std::to_string(MAX_ROWS)) + " строк");
        SourceRow row;
        // Skipped lines leave gaps, but the numbers keep rising from row to row.
        row.number = line;
        row.cells.reserve(fields.size());
        for (auto& field : fields) {
            if (field.empty())
                row.cells.emplace_back();
            else
                row.cells.emplace_back(std::move(field));
        }
        table.rows.push_back(std::move(row));
    }
    // The loop ends alike at the end of the text and at an overlong record; without this check a
    // cut-off list would pass as complete.
    if (splitter.too_long())
        return ooxml::make_error("строка " + std::to_string(splitter.record()) + " длиннее " +
                                 numfmt::group_thousands(std::to_string(MAX_LINE_LENGTH)) +
                                 " байт: это не список линий");
    return table;
}

} // namespace fervandix::linelist

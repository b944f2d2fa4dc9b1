/*
 * Opens, edits and saves spreadsheet workbooks while leaving alone what an edit does not touch.
 * Workbook::open_bytes() parses the workbook part, its relationships, the shared strings and then
 * the sheets, and Worksheet::Impl::load() indexes the rows and cells of a sheet's XML tree. A
 * write is checked first and then goes one of two ways: into the tree if the sheet part already
 * had that row, otherwise into compact stored rows that become XML text at saving. Reads look in
 * the stored rows first and then in the tree. The sheets point at the shared strings and the
 * change flag in Workbook::Impl, which therefore has to stay at one address. Saving rewrites the
 * changed sheets, drops the calculation chain and asks for a full recalculation.
 */
#include "ooxml/workbook.h"

#include "fileio/file_io.h"
#include "ooxml/cell_text.h"
#include "ooxml/package.h"
#include "ooxml/xml.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <deque>
#include <map>
#include <optional>
#include <unordered_map>

namespace fervandix::ooxml {

namespace {

using cells::decode_escapes;
using cells::encode_escapes;
using cells::escape_at;
using cells::parse_number;

constexpr const char* NS_MAIN = "http://schemas.openxmlformats.org/spreadsheetml/2006/main";
constexpr const char* REL_SHARED_STRINGS =
    "http://schemas.openxmlformats.org/officeDocument/2006/relationships/sharedStrings";
constexpr const char* REL_CALC_CHAIN =
    "http://schemas.openxmlformats.org/officeDocument/2006/relationships/calcChain";

// Children of <worksheet> and <workbook> in the order the schema requires.
const auto WORKSHEET_ORDER = {"sheetPr",
                              "dimension",
                              "sheetViews",
                              "sheetFormatPr",
                              "cols",
                              "sheetData",
                              "sheetCalcPr",
                              "sheetProtection",
                              "protectedRanges",
                              "scenarios",
                              "autoFilter",
                              "sortState",
                              "dataConsolidate",
                              "customSheetViews",
                              "mergeCells",
                              "phoneticPr",
                              "conditionalFormatting",
                              "dataValidations",
                              "hyperlinks",
                              "printOptions",
                              "pageMargins",
                              "pageSetup",
                              "headerFooter",
                              "rowBreaks",
                              "colBreaks",
                              "customProperties",
                              "cellWatches",
                              "ignoredErrors",
                              "smartTags",
                              "drawing",
                              "legacyDrawing",
                              "legacyDrawingHF",
                              "drawingHF",
                              "picture",
                              "oleObjects",
                              "controls",
                              "webPublishItems",
                              "tableParts",
                              "extLst"};
const auto WORKBOOK_ORDER = {"fileVersion",    "fileSharing",
                             "workbookPr",     "workbookProtection",
                             "bookViews",      "sheets",
                             "functionGroups", "externalReferences",
                             "definedNames",   "calcPr",
                             "oleSize",        "customWorkbookViews",
                             "pivotCaches",    "smartTagPr",
                             "smartTagTypes",  "webPublishing",
                             "fileRecoveryPr", "webPublishObjects",
                             "extLst"};

// libxml2 takes its strings as unsigned bytes; this changes the pointer's type and copies nothing,
// so the text must outlive the call it is passed to.
const xmlChar* x(const char* text) {
    return reinterpret_cast<const xmlChar*>(text);
}

// The whole text must be a number: "12" gives 12, while "12x", " 12", "+12" and an empty text are
// refused. A minus sign is accepted, so callers check the range themselves. On "12x" `out` has
// already become 12 although the result is false, so it must not be used after a failure.
bool parse_int(std::string_view text, int& out) {
    const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), out);
    return ec == std::errc() && end == text.data() + text.size();
}

// Gives the shortest text that reads back as the same double, whatever the locale: 0.1 becomes
// "0.1". 32 characters hold any double in this form, so the "0" is a mere fallback.
std::string number_text(double value) {
    std::array<char, 32> buffer{};
    const auto [end, ec] = std::to_chars(buffer.data(), buffer.data() + buffer.size(), value);
    return ec == std::errc() ? std::string(buffer.data(), end) : std::string("0");
}

// Counts the length in UTF-16 units, the measure used here for the limits on titles and cell
// texts. Continuation bytes (10xxxxxx) add nothing, and a lead byte from 0xF0 on stands for a
// character that takes a surrogate pair. An "é" followed by an emoji is 2 + 4 bytes and counts 1 +
// 2 = 3.
std::size_t utf16_length(std::string_view text) {
    std::size_t units = 0;
    for (const char ch : text) {
        const auto byte = static_cast<unsigned char>(ch);
        if ((byte & 0xC0) != 0x80)
            units += byte >= 0xF0 ? 2 : 1;
    }
    return units;
}

// Text of a shared-string item or an inline string: the plain <t>, or the runs' <t>s; phonetic
// hints are not part of the value.
std::string rich_text(const xmlNode* node) {
    // Direct children are taken in document order. A run contributes its own t elements and
    // nothing else, so its formatting is lost in the result.
    std::string out;
    for (xmlNode* child = xml::first_element(node); child; child = xml::next_element(child)) {
        if (xml::is(child, NS_MAIN, "t")) {
            out += xml::text(child);
        } else if (xml::is(child, NS_MAIN, "r")) {
            for (xmlNode* t : xml::children(child, NS_MAIN, "t"))
                out += xml::text(t);
        }
    }
    // Escapes are decoded once, on the joined text, not run by run.
    return decode_escapes(out);
}

// A title has 1 to 31 UTF-16 units, no apostrophe at either end and none of the characters that
// have a meaning in references to sheets. The length is not a byte count: 31 letters "é" are 62
// bytes and still pass.
bool valid_sheet_title(std::string_view title) {
    if (title.empty() || utf16_length(title) > 31 || !xml::valid_xml_text(title))
        return false;
    if (title.front() == '\'' || title.back() == '\'')
        return false;
    return title.find_first_of("[]:*?/\\") == std::string_view::npos;
}

// Also replaces the double quote, unlike append_escaped(), because blank() puts the result inside
// a quoted attribute.
std::string escape_xml(std::string_view text) {
    std::string out;
    for (const char ch : text) {
        switch (ch) {
        case '&':
            out += "&amp;";
            break;
        case '<':
            out += "&lt;";
            break;
        case '>':
            out += "&gt;";
            break;
        case '"':
            out += "&quot;";
            break;
        default:
            out += ch;
        }
    }
    return out;
}

// Whether a written text needs xml:space="preserve" to keep its spaces and line breaks.
bool keeps_space(std::string_view text) {
    return !text.empty() && (text.front() == ' ' || text.back() == ' ' ||
                             text.find_first_of("\t\r\n") != std::string_view::npos);
}

// Element content as the XML serializer writes it; a CR stays a CR only as a reference.
void append_escaped(std::string& out, std::string_view text) {
    // `done` is where the text not yet copied begins, so stretches without special characters are
    // appended in one go. For "a<b" the loop appends "a" and the entity and sets `done` to 2; the
    // append after the loop adds "b".
    std::size_t done = 0;
    for (std::size_t at = 0; at < text.size(); ++at) {
        const char* entity = nullptr;
        switch (text[at]) {
        case '&':
            entity = "&amp;";
            break;
        case '<':
            entity = "&lt;";
            break;
        case '>':
            entity = "&gt;";
            break;
        case '\r':
            entity = "&#13;";
            break;
        default:
            continue;
        }
        out.append(text, done, at - done);
        out += entity;
        done = at + 1;
    }
    out.append(text, done, std::string_view::npos);
}

// Columns are numbered in base 26 without a zero, hence the n - 1 in both places. The letters come
// out last first and are appended in reverse: 28 gives 'B' (27 % 26 = 1), then n = 1 gives 'A',
// and the output is "AB". Four letters are enough for any 16-bit column.
void append_column_letters(std::string& out, int col) {
    char letters[4];
    int count = 0;
    for (int n = col; n > 0 && count < 4; n = (n - 1) / 26)
        letters[count++] = static_cast<char>('A' + (n - 1) % 26);
    while (count > 0)
        out += letters[--count];
}

// Whether a comment or processing instruction in the document contains `needle`: those are
// the only nodes written without escaping.
bool holds_verbatim(const xmlDoc* doc, std::string_view needle) {
    // Walks the tree in document order without recursion, so the depth of the nesting costs no
    // stack. Only elements are descended into.
    const xmlNode* node = doc->children;
    while (node != nullptr) {
        if ((node->type == XML_COMMENT_NODE || node->type == XML_PI_NODE) &&
            node->content != nullptr &&
            std::string_view(reinterpret_cast<const char*>(node->content)).find(needle) !=
                std::string_view::npos)
            return true;
        if (node->type == XML_ELEMENT_NODE && node->children != nullptr) {
            node = node->children;
            continue;
        }
        // Climbs until a node has a next sibling. The parent of the top-level nodes is the
        // document itself, and reaching it ends the walk.
        while (node != nullptr && node->next == nullptr)
            node = node->parent == reinterpret_cast<const xmlNode*>(doc) ? nullptr : node->parent;
        if (node != nullptr)
            node = node->next;
    }
    return false;
}

Error out_of_sheet(int row, int col) {
    return make_error("cell (" + std::to_string(row) + ", " + std::to_string(col) +
                      ") is outside the sheet");
}

} // namespace

// Builds the reference as in "AB12" for row 12, column 28. Nothing is checked: a column below 1
// gives no letters at all, so callers pass positions from 1 on.
std::string cell_reference(int row, int col) {
    std::string letters;
    for (int n = col; n > 0; n = (n - 1) / 26)
        letters.insert(letters.begin(), static_cast<char>('A' + (n - 1) % 26));
    return letters + std::to_string(row);
}

// Reads references such as "B7", "b7" and "$B$7". `row` and `col` are set only on success, so a
// caller's defaults survive a failure. In "$ab$12" the letters give 1, then 1 * 26 + 2 = 28, and
// the rest gives row 12.
bool parse_cell_reference(std::string_view text, int& row, int& col) {
    std::size_t at = 0;
    if (at < text.size() && text[at] == '$')
        ++at;
    int column = 0;
    const std::size_t letters_start = at;
    // Stopping after four letters keeps `column` far from overflow however long the text is. A
    // fifth letter is left over and then fails as part of the row number.
    while (at < text.size() && at - letters_start < 4) {
        char ch = text[at];
        if (ch >= 'a' && ch <= 'z')
            ch = static_cast<char>(ch - 'a' + 'A');
        if (ch < 'A' || ch > 'Z')
            break;
        column = column * 26 + (ch - 'A' + 1);
        ++at;
    }
    if (at == letters_start || column > MAX_COLUMNS)
        return false;
    if (at < text.size() && text[at] == '$')
        ++at;
    int number = 0;
    // Limits the row number to seven characters and needs at least one. parse_int() must use all
    // of them, so anything after the number is refused, and a negative number fails the check
    // against 1.
    if (at == text.size() || text.size() - at > 7 || !parse_int(text.substr(at), number) ||
        number < 1 || number > MAX_ROWS)
        return false;
    row = number;
    col = column;
    return true;
}

// ---------------------------------------------------------------------------------------------
// Worksheet

struct Worksheet::Impl {
    // A row of the sheet part as read, with its cells; written cells of such rows stay in the
    // XML tree, so that everything else about them is kept.
    struct Row {
        // Belongs to `doc`, like the cell nodes in the map; these pointers are valid as long as
        // the node stays in the tree.
        xmlNode* node = nullptr;
        std::map<int, xmlNode*> cells;
    };
    // A range of columns, both ends included, with the style its col element names. The style
    // stays text here because new_cell_style() copies it into an attribute unchanged.
    struct ColumnStyle {
        int min = 0;
        int max = 0;
        std::string style;
    };

    // Rows the sheet part did not have are kept out of the tree in this compact form and become
    // XML text when the sheet is saved: a full table would otherwise cost a dozen allocations
    // and a kilobyte per cell.
    enum class Kind : std::uint8_t { Empty, Number, Text, Boolean };
    // One cell of a row the sheet part did not have. Kept small, since a large table has one of
    // these per cell.
    struct StoredCell {
        std::uint16_t col = 0;
        Kind kind = Kind::Empty;
        std::int32_t style = -1; // -1: none
        // `kind` tells which member is set, and for Empty none of them may be read. put_value()
        // therefore sets the kind and the member together.
        union {
            double number = 0;
            std::uint32_t text; // index into `texts`
            bool flag;
        };
    };
    // Holds at least one cell: stored_for_write() adds the row and a cell together, and clearing a
    // cell changes its kind without removing it. update_dimension() and last_column() rely on that
    // when they call front() and back() unchecked.
    struct StoredRow {
        int number = 0;
        std::vector<StoredCell> cells; // ascending columns
    };
    // A text as written, and the end of a cell that holds it, from its type on.
    struct StoredText {
        // The value as value() returns it, and the key that `text_index` views. It must not change
        // once it is indexed.
        std::string raw;
        // Built once in intern() and copied for each cell that holds the text, so a text repeated
        // in many rows is encoded and escaped a single time.
        std::string xml;
    };

    std::string title;
    std::string part;
    // Owns the nodes that `sheet_data` and `rows` point at.
    xml::DocPtr doc;
    xmlNode* sheet_data = nullptr; // nullptr for a sheet that is not a worksheet (a chart sheet)
    std::string prefix;            // of the sheet's elements, with its colon; usually empty
    // Filled by load() and given no new rows afterwards. Whether a row is in here decides where
    // its cells are written.
    std::map<int, Row> rows;
    std::vector<StoredRow> stored_rows; // ascending; never a row that `rows` has
    std::deque<StoredText> texts;       // stable addresses: `text_index` views their `raw`
    std::unordered_map<std::string_view, std::uint32_t> text_index;
    // The most cells a stored row has had so far, capped at 256; a new stored row reserves this
    // much.
    std::size_t widest_stored_row = 1;
    std::vector<CellRange> merged;
    std::vector<ColumnStyle> column_styles;
    // The column ranges spread out for lookup by index, so that a stored cell finds its style
    // without a search. Slot 0 is unused because columns start at 1, and the table may end before
    // the last column.
    std::vector<std::int32_t> column_style_ids; // by column; -1 none
    // This and `values_changed` point into the Workbook::Impl that holds the sheet. Moving a
    // Workbook moves only its pointer to that Impl, so both stay valid.
    const std::vector<std::string>* shared_strings = nullptr;
    bool* values_changed = nullptr;
    // Set by changed() and not reset by a save, so a sheet that was changed once is written again
    // by later saves.
    bool dirty = false;

    Status load();
    const xmlNode* find_cell(int row, int col) const;
    const StoredCell* find_stored(int row, int col) const;
    // The const_cast is allowed because this overload is called on a sheet that is not const.
    StoredCell* find_stored(int row, int col) {
        return const_cast<StoredCell*>(std::as_const(*this).find_stored(row, col));
    }
    // A value to write, viewing the caller's text.
    struct Input {
        // `text` is a view, so an Input must be used up before the value it was made from changes
        // or goes away.
        Kind kind = Kind::Empty;
        double number = 0;
        std::string_view text;
        bool flag = false;
    };
    static Input input_of(const CellValue& value);

    Status check_cell(int row, int col) const;
    Status check_value(int row, int col, const Input& value) const;
    void put_value(int row, int col, const Input& value);
    // Checks everything before the first change, so a refused value leaves the sheet as it was.
    // put_value() reports no errors and must not be called with anything unchecked.
    Status write(int row, int col, const Input& value) {
        if (Status checked = check_value(row, col, value); !checked)
            return checked;
        put_value(row, col, value);
        return {};
    }
    xmlNode* cell_for_write(Row& entry, int row, int col);
    StoredCell& stored_for_write(int row, int col);
    std::uint32_t intern(std::string_view text);
    std::string new_cell_style(const Row& row, int col) const;
    void reset_value(xmlNode* cell);
    void changed();
    void update_dimension();
    // Puts the sheet part into the package.
    Status write_part(Package& package);
    std::size_t stored_rows_size_estimate() const;
    void write_stored_rows(std::string& out, std::size_t first, std::size_t last) const;
};

// Indexes the sheet's tree: rows and cells by number, merged ranges, column styles. `title` and
// `doc` must be set before, since errors name the sheet. Numbers that the file leaves out are
// worked out and written into the tree.
Status Worksheet::Impl::load() {
    xmlNode* root = xmlDocGetRootElement(doc.get());
    if (!xml::is(root, NS_MAIN, "worksheet"))
        return {}; // chart and dialog sheets have no cells to offer
    sheet_data = xml::first_child(root, NS_MAIN, "sheetData");
    if (sheet_data == nullptr) {
        // The element is created in the root's namespace and at its place in the schema's order,
        // so later writes find a parent for their rows.
        sheet_data = xmlNewDocNode(doc.get(), root->ns, x("sheetData"), nullptr);
        xml::insert_ordered(root, sheet_data, WORKSHEET_ORDER);
    }
    // Stored rows are written as plain text and must repeat the prefix the part uses for the main
    // namespace, or their elements would belong to another one. With a default namespace it stays
    // empty.
    if (sheet_data->ns != nullptr && sheet_data->ns->prefix != nullptr)
        prefix = reinterpret_cast<const char*>(sheet_data->ns->prefix) + std::string(":");
    const std::string where = " in sheet \"" + title + "\"";

    int previous_row = 0;
    for (xmlNode* row_node : xml::children(sheet_data, NS_MAIN, "row")) {
        // A row without a number follows the one before it: after row 4 it is row 5. The number is
        // then set in the tree, so that it stays right when stored rows are put in between.
        int row_number = previous_row + 1;
        if (auto r = xml::attr(row_node, "r")) {
            if (!parse_int(*r, row_number) || row_number < 1 || row_number > MAX_ROWS)
                return make_error("invalid row number \"" + *r + "\"" + where);
        } else if (row_number > MAX_ROWS) {
            return make_error("too many rows" + where);
        } else {
            xml::set_attr(row_node, "r", std::to_string(row_number));
        }
        previous_row = row_number;
        // Two rows with one number would leave it open which of them a write should go to, so the
        // sheet is refused.
        auto [it, inserted] = rows.try_emplace(row_number);
        if (!inserted)
            return make_error("row " + std::to_string(row_number) + " appears twice" + where);
        Row& row = it->second;
        row.node = row_node;

        int previous_col = 0;
        for (xmlNode* cell : xml::children(row_node, NS_MAIN, "c")) {
            // A cell without a reference takes the column after the previous cell, just as rows
            // do. A reference that is there must name the row the cell lies in: "B7" inside row 8
            // is an error.
            int r = row_number;
            int col = previous_col + 1;
            if (auto ref = xml::attr(cell, "r")) {
                if (!parse_cell_reference(*ref, r, col) || r != row_number)
                    return make_error("invalid cell reference \"" + *ref + "\"" + where);
            } else if (col > MAX_COLUMNS) {
                return make_error("too many cells in row " + std::to_string(row_number) + where);
            } else {
                xml::set_attr(cell, "r", cell_reference(row_number, col));
            }
            previous_col = col;
            if (!row.cells.emplace(col, cell).second)
                return make_error("cell " + cell_reference(row_number, col) + " appears twice" +
                                  where);
        }
    }

    if (xmlNode* merge_cells = xml::first_child(root, NS_MAIN, "mergeCells")) {
        for (xmlNode* merge : xml::children(merge_cells, NS_MAIN, "mergeCell")) {
            const std::string ref = xml::attr(merge, "ref").value_or("");
            // A reference without a colon counts as a range of one cell.
            const auto colon = ref.find(':');
            CellRange range;
            const std::string first = ref.substr(0, colon);
            const std::string last = colon == std::string::npos ? first : ref.substr(colon + 1);
            int r1 = 0, c1 = 0, r2 = 0, c2 = 0;
            if (!parse_cell_reference(first, r1, c1) || !parse_cell_reference(last, r2, c2))
                return make_error("invalid merged range \"" + ref + "\"" + where);
            // The corners may come in either order. "C5:A2" becomes rows 2 to 5 and columns 1 to
            // 3, so that contains() and top_left() can rely on min and max.
            range.min_row = std::min(r1, r2);
            range.max_row = std::max(r1, r2);
            range.min_col = std::min(c1, c2);
            range.max_col = std::max(c1, c2);
            merged.push_back(range);
        }
    }

    if (xmlNode* cols = xml::first_child(root, NS_MAIN, "cols")) {
        for (xmlNode* col : xml::children(cols, NS_MAIN, "col")) {
            ColumnStyle entry;
            const auto style = xml::attr(col, "style");
            // Ranges without a style, with style 0 or with unreadable bounds set nothing for new
            // cells and are skipped. The cols element itself stays in the tree as it was.
            if (!style || *style == "0" ||
                !parse_int(xml::attr(col, "min").value_or(""), entry.min) ||
                !parse_int(xml::attr(col, "max").value_or(""), entry.max))
                continue;
            entry.style = *style;
            column_styles.push_back(std::move(entry));
        }
    }
    // The same by column for written rows; the first range naming a column wins. A style that
    // is no number gives none.
    constexpr std::int32_t unset = -2;
    // Marks a column that no range has named yet, as opposed to -1 for one whose range has an
    // unusable style. With -1 for both, a later range could take over a column that an earlier one
    // had already claimed.
    for (const auto& entry : column_styles) {
        // The upper bound is cut at the sheet's width, so a huge `max` in the file cannot blow up
        // the table. A range of columns 2 to 4 makes it 5 long and fills slots 2, 3 and 4.
        const int last = std::min(entry.max, MAX_COLUMNS);
        if (entry.min < 1 || last < entry.min)
            continue;
        if (column_style_ids.size() < static_cast<std::size_t>(last) + 1)
            column_style_ids.resize(static_cast<std::size_t>(last) + 1, unset);
        int id = -1;
        // parse_int() may have put the leading digits of a bad style into `id`, hence the reset.
        if (!parse_int(entry.style, id) || id < 0)
            id = -1;
        for (int col = entry.min; col <= last; ++col) {
            auto& slot = column_style_ids[static_cast<std::size_t>(col)];
            if (slot == unset)
                slot = id;
        }
    }
    std::replace(column_style_ids.begin(), column_style_ids.end(), unset, -1);
    return {};
}

// Looks in the tree only. nullptr means that the row or the cell has no element.
const xmlNode* Worksheet::Impl::find_cell(int row, int col) const {
    const auto r = rows.find(row);
    if (r == rows.end())
        return nullptr;
    const auto c = r->second.cells.find(col);
    return c == r->second.cells.end() ? nullptr : c->second;
}

// Two binary searches, over rows and then cells, which is why both vectors have to stay ascending.
// A cleared cell is still found, with the kind Empty.
const Worksheet::Impl::StoredCell* Worksheet::Impl::find_stored(int row, int col) const {
    const auto r = std::lower_bound(stored_rows.begin(), stored_rows.end(), row,
                                    [](const StoredRow& entry, int n) { return entry.number < n; });
    if (r == stored_rows.end() || r->number != row)
        return nullptr;
    const auto c = std::lower_bound(r->cells.begin(), r->cells.end(), col,
                                    [](const StoredCell& cell, int n) { return cell.col < n; });
    return c == r->cells.end() || c->col != col ? nullptr : &*c;
}

// Both conditions for a write: a sheet with cells, and a position inside it. After load()
// `sheet_data` is nullptr just for sheets that are not worksheets.
Status Worksheet::Impl::check_cell(int row, int col) const {
    if (sheet_data == nullptr)
        return make_error("sheet \"" + title + "\" is not a worksheet");
    if (row < 1 || row > MAX_ROWS || col < 1 || col > MAX_COLUMNS)
        return out_of_sheet(row, col);
    return {};
}

// A value that is neither number, text nor boolean stays Empty, so setting it clears the cell. The
// text is viewed, not copied.
Worksheet::Impl::Input Worksheet::Impl::input_of(const CellValue& value) {
    Input input;
    if (const auto* number = std::get_if<double>(&value)) {
        input.kind = Kind::Number;
        input.number = *number;
    } else if (const auto* text = std::get_if<std::string>(&value)) {
        input.kind = Kind::Text;
        input.text = *text;
    } else if (const auto* flag = std::get_if<bool>(&value)) {
        input.kind = Kind::Boolean;
        input.flag = *flag;
    }
    return input;
}

// Looks at the content first and at the position last, so a bad value in a bad place is reported
// as a bad value.
Status Worksheet::Impl::check_value(int row, int col, const Input& value) const {
    switch (value.kind) {
    case Kind::Number:
        // XML cells have no notation for NaN or infinity. The position has not been checked yet,
        // so it is raised to at least 1 to give the message a readable reference.
        if (!std::isfinite(value.number))
            return make_error("cell " + cell_reference(std::max(row, 1), std::max(col, 1)) +
                              ": a number cell cannot hold NaN or infinity");
        break;
    case Kind::Text:
        // A text already held was checked when it first came.
        if (!text_index.contains(value.text)) {
            if (!xml::valid_utf8(value.text))
                return make_error("cell text is not valid UTF-8");
            // The limit counts UTF-16 units, not bytes, and utf16_length() needs valid UTF-8,
            // hence the order of the two checks.
            if (utf16_length(value.text) > MAX_CELL_TEXT)
                return make_error("cell text is longer than " + std::to_string(MAX_CELL_TEXT) +
                                  " characters");
        }
        break;
    case Kind::Empty:
        // For a clear, the position is checked ahead of check_cell(), so outside a chart sheet's
        // range the message names the cell and not the kind of sheet.
        if (row < 1 || row > MAX_ROWS || col < 1 || col > MAX_COLUMNS)
            return out_of_sheet(row, col);
        break;
    case Kind::Boolean:
        break;
    }
    return check_cell(row, col);
}

// Writes a checked value.
void Worksheet::Impl::put_value(int row, int col, const Input& value) {
    // A row that the part had is edited in the tree, any other row in `stored_rows`. The two never
    // share a row, and both value() and write_part() depend on that.
    const bool clears = value.kind == Kind::Empty;
    if (auto found = rows.find(row); found != rows.end()) {
        Row& entry = found->second;
        xmlNode* cell = nullptr;
        if (clears) {
            auto it = entry.cells.find(col);
            if (it == entry.cells.end())
                return; // already empty; no cell is made just to hold nothing
            cell = it->second;
        } else {
            cell = cell_for_write(entry, row, col);
        }
        // The old content goes first, formula included, while the cell keeps its reference and
        // style. For a clear this is all that is done, and the bare cell element stays.
        reset_value(cell);
        if (value.kind == Kind::Number) {
            const std::string text = number_text(value.number);
            // xmlNewChild() reads its content as XML text, which is fine for a number since it has
            // no characters that need escaping. A cell's text is added as a text node below for
            // that reason.
            xmlNewChild(cell, cell->ns, x("v"), x(text.c_str()));
        } else if (value.kind == Kind::Text) {
            // Texts go into the cell itself as inline strings, so the shared strings part does not
            // have to change.
            xml::set_attr(cell, "t", "inlineStr");
            xmlNode* is = xmlNewChild(cell, cell->ns, x("is"), nullptr);
            xmlNode* t = xmlNewChild(is, cell->ns, x("t"), nullptr);
            const std::string encoded = encode_escapes(value.text);
            // A text node takes the characters as they are and the serializer escapes them. A text
            // "a&b" given to xmlNewChild() would be taken as a broken entity instead.
            xmlAddChild(t, xmlNewDocTextLen(doc.get(), x(encoded.c_str()),
                                            static_cast<int>(encoded.size())));
            if (keeps_space(value.text))
                xmlNodeSetSpacePreserve(t, 1);
        } else if (value.kind == Kind::Boolean) {
            xml::set_attr(cell, "t", "b");
            xmlNewChild(cell, cell->ns, x("v"), x(value.flag ? "1" : "0"));
        }
        changed();
        return;
    }

    if (clears) {
        // The cell stays with its style and just loses its kind, so the row never runs empty.
        // Clearing a position that was never written changes nothing and does not mark the sheet.
        if (StoredCell* stored = find_stored(row, col)) {
            stored->kind = Kind::Empty;
            changed();
        }
        return;
    }
    StoredCell& cell = stored_for_write(row, col);
    cell.kind = value.kind;
    if (value.kind == Kind::Number)
        cell.number = value.number;
    else if (value.kind == Kind::Text)
        cell.text = intern(value.text);
    else
        cell.flag = value.flag;
    changed();
}

// Finds the cell's element or makes one. lower_bound() answers both questions: whether the column
// is there, and before which cell a new one belongs.
xmlNode* Worksheet::Impl::cell_for_write(Row& entry, int row, int col) {
    auto it = entry.cells.lower_bound(col);
    if (it != entry.cells.end() && it->first == col)
        return it->second;

    xmlNode* cell = xmlNewDocNode(doc.get(), sheet_data->ns, x("c"), nullptr);
    xml::set_attr(cell, "r", cell_reference(row, col));
    // The style is settled when the cell is made; an existing cell keeps its own.
    if (const std::string style = new_cell_style(entry, col); !style.empty())
        xml::set_attr(cell, "s", style);
    // Cells must stand in ascending columns, so the new one goes before the next higher column, or
    // at the row's end if there is none.
    if (it != entry.cells.end())
        xmlAddPrevSibling(it->second, cell);
    else
        xmlAddChild(entry.node, cell);
    entry.cells.emplace_hint(it, col, cell);

    // The optional "spans" hint must cover the row's cells.
    if (auto spans = xml::attr(entry.node, "spans")) {
        const auto colon = spans->find(':');
        int first = 0, last = 0;
        if (colon != std::string::npos && parse_int(spans->substr(0, colon), first) &&
            parse_int(spans->substr(colon + 1), last)) {
            if (col < first || col > last)
                xml::set_attr(entry.node, "spans",
                              std::to_string(std::min(first, col)) + ":" +
                                  std::to_string(std::max(last, col)));
        } else {
            xml::remove_attr(entry.node, "spans");
        }
    }
    return cell;
}

// Returns the cell for this position, making it if needed. Tables are mostly filled from top to
// bottom and left to right, so the last row and the end of its cells are tried before any binary
// search. The reference is good until the next cell or row is added, since the vectors may then
// move.
Worksheet::Impl::StoredCell& Worksheet::Impl::stored_for_write(int row, int col) {
    StoredRow* entry = nullptr;
    if (!stored_rows.empty() && stored_rows.back().number == row) {
        entry = &stored_rows.back();
    } else {
        auto it = stored_rows.end();
        // Searching is needed only if the row lies before the last one; otherwise the end is
        // already the right place.
        if (!stored_rows.empty() && stored_rows.back().number > row)
            it = std::lower_bound(stored_rows.begin(), stored_rows.end(), row,
                                  [](const StoredRow& r, int n) { return r.number < n; });
        if (it == stored_rows.end() || it->number != row) {
            it = stored_rows.insert(it, StoredRow{row, {}});
            // Rows of one table are alike: room for as many cells as the widest so far.
            it->cells.reserve(widest_stored_row);
        }
        entry = &*it;
    }

    auto& cells = entry->cells;
    auto at = cells.end();
    // The last column is at or beyond `col` here. If it is not equal it is greater, so
    // lower_bound() finds a cell and `at` can be read without a check against the end.
    if (!cells.empty() && cells.back().col >= col) {
        if (cells.back().col == col)
            return cells.back();
        at = std::lower_bound(cells.begin(), cells.end(), col,
                              [](const StoredCell& cell, int n) { return cell.col < n; });
        if (at->col == col)
            return *at;
    }
    StoredCell cell;
    // Relies on check_cell() having kept the column within MAX_COLUMNS, which has to fit into 16
    // bits.
    cell.col = static_cast<std::uint16_t>(col);
    // A new stored cell takes the style of its column. The table may be shorter than the sheet,
    // and columns past its end have none.
    if (static_cast<std::size_t>(col) < column_style_ids.size())
        cell.style = column_style_ids[static_cast<std::size_t>(col)];
    at = cells.insert(at, cell);
    // The cap keeps one very wide row from making all later rows reserve as much.
    widest_stored_row = std::max(widest_stored_row, std::min<std::size_t>(cells.size(), 256));
    return *at;
}

// Returns the index of the text in `texts`, adding it at its first use. Entries are never removed,
// even when no cell uses them any longer, so an index stays valid.
std::uint32_t Worksheet::Impl::intern(std::string_view text) {
    if (auto found = text_index.find(text); found != text_index.end())
        return found->second;
    StoredText& entry = texts.emplace_back();
    entry.raw.assign(text);
    std::string& out = entry.xml;
    // Room for the fixed parts and the five places where the prefix is written; escapes may still
    // make it grow.
    out.reserve(text.size() + 48 + 5 * prefix.size());
    // Begins with a space because write_stored_rows() has just closed the quote of the cell's last
    // attribute.
    out += R"( t="inlineStr"><)";
    out += prefix;
    out += "is><";
    out += prefix;
    out += keeps_space(text) ? R"(t xml:space="preserve">)" : "t>";
    // The spreadsheet's own escapes come first and the XML ones second, so that the characters
    // which encode_escapes() adds pass through the XML step as well.
    append_escaped(out, encode_escapes(text));
    out += "</";
    out += prefix;
    out += "t></";
    out += prefix;
    out += "is></";
    out += prefix;
    out += "c>";
    const auto id = static_cast<std::uint32_t>(texts.size() - 1);
    // The key views the entry's own copy, not the argument, which belongs to the caller and may be
    // gone soon.
    text_index.emplace(entry.raw, id);
    return id;
}

// The style a new cell in the tree starts with: the row's, if the row is marked as formatted, then
// that of the first column range covering it, else none. A marked row without a style falls
// through to the columns.
std::string Worksheet::Impl::new_cell_style(const Row& row, int col) const {
    const auto custom = xml::attr(row.node, "customFormat");
    if (custom && (*custom == "1" || *custom == "true")) {
        if (auto style = xml::attr(row.node, "s"))
            return *style;
    }
    for (const auto& entry : column_styles) {
        if (col >= entry.min && col <= entry.max)
            return entry.style;
    }
    return {};
}

// Removes what made up the old value and keeps the rest, such as the reference, the style and
// other children.
void Worksheet::Impl::reset_value(xmlNode* cell) {
    for (xmlNode* child = xml::first_element(cell); child;) {
        // Taken before the child may be dropped, since a dropped node can no longer be asked for
        // its neighbour.
        xmlNode* next = xml::next_element(child);
        if (xml::is(child, NS_MAIN, "v") || xml::is(child, NS_MAIN, "f") ||
            xml::is(child, NS_MAIN, "is"))
            xml::drop(child);
        child = next;
    }
    // A type left behind would make the next value be read wrongly: a number under type "s" would
    // be taken as an index into the shared strings.
    xml::remove_attr(cell, "t");
    xml::remove_attr(cell, "cm");
    xml::remove_attr(cell, "vm");
}

// Marks two things: this sheet's part has to be written again, and the workbook's formulas need
// recalculating, whichever sheet they are on.
void Worksheet::Impl::changed() {
    dirty = true;
    *values_changed = true;
}

// Recomputes the used range from the tree and the stored rows. Cleared cells count too, as they
// are still written. Must run before write_part(), which serializes the tree that this changes.
void Worksheet::Impl::update_dimension() {
    if (sheet_data == nullptr)
        return;
    int min_row = 0, max_row = 0, min_col = 0, max_col = 0;
    // Widens the bounds by one row. Rows and columns start at 1, so 0 can mean that nothing has
    // been covered yet.
    const auto cover = [&](int number, int first, int last) {
        min_row = min_row == 0 ? number : std::min(min_row, number);
        max_row = std::max(max_row, number);
        min_col = min_col == 0 ? first : std::min(min_col, first);
        max_col = std::max(max_col, last);
    };
    for (const auto& [number, row] : rows) {
        if (!row.cells.empty())
            cover(number, row.cells.begin()->first, row.cells.rbegin()->first);
    }
    // Both ends exist because a stored row is never without cells.
    for (const auto& row : stored_rows)
        cover(row.number, row.cells.front().col, row.cells.back().col);
    // An empty sheet is given as "A1" and a single cell without a colon. Cells from B3 to D7 give
    // "B3:D7".
    std::string ref = "A1";
    if (min_row > 0) {
        ref = cell_reference(min_row, min_col);
        if (min_row != max_row || min_col != max_col)
            ref += ":" + cell_reference(max_row, max_col);
    }
    xmlNode* root = xmlDocGetRootElement(doc.get());
    xmlNode* dimension = xml::ensure_child(root, "dimension", WORKSHEET_ORDER);
    xml::set_attr(dimension, "ref", ref);
}

Status Worksheet::Impl::write_part(Package& package) {
    // With no stored rows the tree is the complete sheet and is written directly.
    if (stored_rows.empty()) {
        package.write(part, xml::serialize(doc.get()));
        return {};
    }

    // The tree is written with a marker comment where each run of stored rows belongs (before
    // the part's next row, or at the end of sheetData); the markers are then replaced by the
    // rows' text. A marker must not occur anywhere else in the output: only comments and
    // processing instructions are written unescaped, so none of theirs may contain it.
    std::string token = "fervandix-rows-";
    // Tries the plain token first and then numbered ones until none of the document's own comments
    // or instructions contains it.
    for (int salt = 0; holds_verbatim(doc.get(), token); ++salt)
        token = "fervandix-rows-" + std::to_string(salt) + "-";

    // Neighbouring stored rows, from `first` up to but not including `last`, that go before the
    // same tree row. `before` is nullptr for rows that come after the tree's last one.
    struct Run {
        std::size_t first = 0;
        std::size_t last = 0;
        xmlNode* before = nullptr;
        xmlNode* marker = nullptr;
    };
    std::vector<Run> runs;
    for (std::size_t i = 0; i < stored_rows.size(); ++i) {
        // The first tree row after the stored one; they cannot be equal. With tree rows 1 and 10
        // and stored rows 3, 4 and 12, the first run is 3 and 4 before row 10, and the second is
        // 12 at the end.
        const auto next = rows.upper_bound(stored_rows[i].number);
        xmlNode* before = next == rows.end() ? nullptr : next->second.node;
        if (runs.empty() || runs.back().before != before)
            runs.push_back({i, i + 1, before, nullptr});
        else
            runs.back().last = i + 1;
    }
    for (std::size_t k = 0; k < runs.size(); ++k) {
        const std::string mark = token + std::to_string(k);
        runs[k].marker = xmlNewDocComment(doc.get(), x(mark.c_str()));
        if (runs[k].before != nullptr)
            xmlAddPrevSibling(runs[k].before, runs[k].marker);
        else
            xmlAddChild(sheet_data, runs[k].marker);
    }
    const std::string shell = xml::serialize(doc.get());
    // The markers are needed in the text only. Taking them out again leaves the tree as it was, so
    // the sheet can be edited and saved once more.
    for (const Run& run : runs)
        xml::drop(run.marker);

    // The text is packed in pieces as it is written: a large table never lies in memory as a
    // whole, and each piece is packed while it is still in the processor's cache.
    constexpr std::size_t piece = 256 * 1024;
    // The size is needed before the rows exist as text, so it is an estimate.
    PackedPart packed(shell.size() + stored_rows_size_estimate());
    std::string buffer;
    // The buffer is emptied after the row that takes it past one piece, so it is given room for
    // the overshoot.
    buffer.reserve(2 * piece);
    const auto pass_on = [&](bool always) {
        if (always || buffer.size() >= piece) {
            packed.append(buffer);
            buffer.clear();
        }
    };
    // `at` is the first byte of the shell not yet copied. Each run copies the shell up to its
    // marker, writes its rows in the marker's place and moves `at` behind the marker.
    std::size_t at = 0;
    for (std::size_t k = 0; k < runs.size(); ++k) {
        // The closing sign belongs to the search text: without it the marker of run 1 would also
        // match that of run 10.
        const std::string mark = "<!--" + token + std::to_string(k) + "-->";
        const std::size_t found = shell.find(mark, at);
        if (found == std::string::npos)
            continue; // cannot happen: the serializer writes every comment it is given
        buffer.append(shell, at, found - at);
        for (std::size_t i = runs[k].first; i < runs[k].last; ++i) {
            write_stored_rows(buffer, i, i + 1);
            pass_on(false);
        }
        at = found + mark.size();
    }
    buffer.append(shell, at, std::string::npos);
    // Hands over the last piece whatever its size; nothing may be left in the buffer when the part
    // goes to the package.
    pass_on(true);
    return package.write_packed(part, std::move(packed));
}

// About as many bytes as write_stored_rows() gives for all stored rows; it chooses how hard
// the part is packed.
std::size_t Worksheet::Impl::stored_rows_size_estimate() const {
    // Roughly the bytes of one tag. A row with a single unstyled number and no prefix comes to 24
    // for the row, 16 for the cell and 32 for its value, 72 in all.
    const std::size_t tags = 8 + prefix.size();
    std::size_t size = 0;
    for (const StoredRow& row : stored_rows) {
        size += 2 * tags + 8;
        for (const StoredCell& cell : row.cells) {
            size += tags + 8 + (cell.style >= 0 ? 6 : 0); // reference and style
            switch (cell.kind) {
            case Kind::Empty:
                size += 2;
                break;
            case Kind::Number:
            case Kind::Boolean:
                size += 3 * tags + 8;
                break;
            case Kind::Text:
                size += texts[cell.text].xml.size();
                break;
            }
        }
    }
    return size;
}

// Appends the stored rows from `first` up to but not including `last` as XML. The text must fit
// the tree's own elements, so the prefix is part of each tag. It is not parsed again: a mistake
// here goes straight into the saved file.
void Worksheet::Impl::write_stored_rows(std::string& out, std::size_t first,
                                        std::size_t last) const {
    // These pieces depend on the prefix alone and are put together once per call instead of once
    // per cell.
    const std::string cell_open = "<" + prefix + "c r=\"";
    const std::string value_open = "><" + prefix + "v>";
    const std::string value_close = "</" + prefix + "v></" + prefix + "c>";
    char number[32];
    for (std::size_t i = first; i < last; ++i) {
        const StoredRow& row = stored_rows[i];
        char digits[16];
        const auto end = std::to_chars(digits, digits + sizeof digits, row.number).ptr;
        // The row number is used for the row itself and again in each cell's reference, so it is
        // converted once. Row 5 with column 28 gives "AB5".
        const std::string_view row_text(digits, static_cast<std::size_t>(end - digits));
        out += '<';
        out += prefix;
        out += "row r=\"";
        out += row_text;
        out += "\">";
        for (const StoredCell& cell : row.cells) {
            out += cell_open;
            append_column_letters(out, cell.col);
            out += row_text;
            out += '"';
            if (cell.style >= 0) {
                out += " s=\"";
                const auto style_end =
                    std::to_chars(number, number + sizeof number, cell.style).ptr;
                out.append(number, style_end);
                out += '"';
            }
            switch (cell.kind) {
            case Kind::Empty:
                // An empty cell is still written, because it may carry a style.
                out += "/>";
                break;
            case Kind::Number: {
                out += value_open;
                // The same shortest form as number_text(), but without a string per cell.
                const auto [value_end, ec] =
                    std::to_chars(number, number + sizeof number, cell.number);
                if (ec == std::errc())
                    out.append(number, value_end);
                else
                    out += '0';
                out += value_close;
                break;
            }
            case Kind::Boolean:
                out += " t=\"b\"";
                out += value_open;
                out += cell.flag ? '1' : '0';
                out += value_close;
                break;
            case Kind::Text:
                // Starts with the type attribute and ends with the cell's closing tag, so nothing
                // may be added before or after it.
                out += texts[cell.text].xml;
                break;
            }
        }
        out += "</";
        out += prefix;
        out += "row>";
    }
}

Worksheet::Worksheet(std::unique_ptr<Impl> impl) : _impl(std::move(impl)) {}
// Defined here because destroying the Impl needs its full type, which only this file has.
Worksheet::~Worksheet() = default;

const std::string& Worksheet::title() const {
    return _impl->title;
}

// Looks in the stored rows first and then in the tree; the order does not matter for the result,
// since no row is in both. For a formula the result saved with it is returned. Content that cannot
// be read gives an empty value, not an error.
CellValue Worksheet::value(int row, int col) const {
    if (const Impl::StoredCell* stored = _impl->find_stored(row, col)) {
        switch (stored->kind) {
        case Impl::Kind::Number:
            return stored->number;
        case Impl::Kind::Text:
            return _impl->texts[stored->text].raw;
        case Impl::Kind::Boolean:
            return stored->flag;
        case Impl::Kind::Empty:
            break;
        }
        return {};
    }
    const xmlNode* cell = _impl->find_cell(row, col);
    if (cell == nullptr)
        return {};
    // A cell without a type holds a number.
    const std::string type = xml::attr(cell, "t").value_or("n");
    if (type == "inlineStr") {
        const xmlNode* is = xml::first_child(cell, NS_MAIN, "is");
        return is ? CellValue(rich_text(is)) : CellValue();
    }
    const xmlNode* v = xml::first_child(cell, NS_MAIN, "v");
    if (v == nullptr)
        return {};
    const std::string raw = xml::text(v);
    if (type == "s") {
        int index = -1;
        const auto& strings = *_impl->shared_strings;
        // An index outside the shared strings gives an empty value.
        if (parse_int(raw, index) && index >= 0 && static_cast<std::size_t>(index) < strings.size())
            return strings[static_cast<std::size_t>(index)];
        return {};
    }
    if (type == "b")
        return raw == "1" || raw == "true";
    // Formula texts, error codes and dates in text form are returned as text, so a cell showing a
    // division by zero gives "#DIV/0!".
    if (type == "str" || type == "e" || type == "d")
        return decode_escapes(raw);
    if (auto number = parse_number(raw))
        return *number;
    return {};
}

Status Worksheet::set_number(int row, int col, double value) {
    Impl::Input input;
    input.kind = Impl::Kind::Number;
    input.number = value;
    return _impl->write(row, col, input);
}

Status Worksheet::set_text(int row, int col, std::string_view text) {
    Impl::Input input;
    input.kind = Impl::Kind::Text;
    input.text = text;
    return _impl->write(row, col, input);
}

Status Worksheet::set_value(int row, int col, const CellValue& value) {
    return _impl->write(row, col, Impl::input_of(value));
}

// Writes all of the values or none. An empty value in the list clears its cell instead of skipping
// it.
Status Worksheet::set_row(int row, int first_col, std::span<const CellValue> values) {
    // Without values there is nothing to write, but a wrong start or a sheet without cells is
    // still reported.
    if (values.empty())
        return _impl->check_cell(row, first_col);
    // Compares against the columns left from `first_col` on. With 10 columns left, 11 values are
    // refused before any of them is looked at. A start beyond the sheet is refused by
    // check_value() at the latest.
    if (first_col < 1 || values.size() > static_cast<std::size_t>(MAX_COLUMNS - first_col + 1)) {
        // The count is capped so that it fits an int when the message works out the last column.
        const auto past = std::min<std::size_t>(values.size(), MAX_COLUMNS);
        return out_of_sheet(row,
                            first_col < 1 ? first_col : first_col + static_cast<int>(past) - 1);
    }
    // A pass of its own: if the third value is bad, the first two must not have been written
    // already.
    for (std::size_t i = 0; i < values.size(); ++i) {
        if (Status checked =
                _impl->check_value(row, first_col + static_cast<int>(i), Impl::input_of(values[i]));
            !checked)
            return checked;
    }
    for (std::size_t i = 0; i < values.size(); ++i)
        _impl->put_value(row, first_col + static_cast<int>(i), Impl::input_of(values[i]));
    return {};
}

// A default Input has the kind Empty. The cell's style is kept.
Status Worksheet::clear(int row, int col) {
    return _impl->write(row, col, Impl::Input{});
}

const std::vector<CellRange>& Worksheet::merged_ranges() const {
    return _impl->merged;
}

// The cell that holds the value shown at this position: the upper left one of the merged range
// covering it, or the position itself. With B2:D4 merged, (3, 4) gives (2, 2).
std::pair<int, int> Worksheet::top_left(int row, int col) const {
    for (const auto& range : _impl->merged) {
        if (range.contains(row, col))
            return {range.min_row, range.min_col};
    }
    return {row, col};
}

// The last row with a cell element or a stored cell, or 0 for an empty sheet; cleared cells count.
// The tree is walked from the bottom and only down to the last stored row: with that at 12 and
// empty tree rows 13 to 20, the loop passes over those eight and 12 is returned.
int Worksheet::last_row() const {
    int last = _impl->stored_rows.empty() ? 0 : _impl->stored_rows.back().number;
    for (auto it = _impl->rows.rbegin(); it != _impl->rows.rend() && it->first > last; ++it) {
        if (!it->second.cells.empty())
            return it->first;
    }
    return last;
}

// Rows end at different columns, so all of them are looked at. Gives 0 for an empty sheet.
int Worksheet::last_column() const {
    int last = 0;
    for (const auto& [number, row] : _impl->rows) {
        if (!row.cells.empty())
            last = std::max(last, row.cells.rbegin()->first);
    }
    for (const auto& row : _impl->stored_rows)
        last = std::max<int>(last, row.cells.back().col);
    return last;
}

// ---------------------------------------------------------------------------------------------
// Workbook

struct Workbook::Impl {
    // Holds the parts as they will be saved. A part that is not written to keeps the content it
    // was opened with.
    Package package;
    std::string workbook_part;
    // Kept parsed because saving may add the recalculation setting to it.
    xml::DocPtr workbook_doc;
    std::string rels_part;
    // Kept parsed for drop_calc_chain(), which removes entries from it.
    xml::DocPtr rels_doc;
    // Filled before the sheets are loaded and not changed afterwards; cells refer to these strings
    // by position.
    std::vector<std::string> shared_strings;
    std::vector<std::unique_ptr<Worksheet>> sheets;
    // Below the number of sheets once open_bytes() has succeeded; active_sheet() relies on it
    // without a check.
    std::size_t active = 0;
    bool values_changed = false;

    explicit Impl(Package p) : package(std::move(p)) {}
    Result<xml::DocPtr> read_xml(const std::string& part) const {
        return xml::read_part(package, part);
    }
    Status drop_calc_chain();
};

Workbook::Workbook(std::unique_ptr<Impl> impl) : _impl(std::move(impl)) {}
// Moving hands over the pointer and leaves the Impl where it is, so references to sheets and the
// sheets' own pointers stay valid. The workbook moved from has no Impl and may only be assigned to
// or destroyed.
Workbook::Workbook(Workbook&&) noexcept = default;
Workbook& Workbook::operator=(Workbook&&) noexcept = default;
Workbook::~Workbook() = default;

// The steps depend on each other: the package gives the workbook part, that part's relationships
// lead to the shared strings and the sheets, and a sheet's load() needs its title and tree. The
// first failure ends it, so there is no half-opened workbook.
Result<Workbook> Workbook::open_bytes(std::string bytes) {
    auto package = Package::open(std::move(bytes));
    if (!package)
        return package.error();
    auto impl = std::make_unique<Impl>(std::move(package).value());

    auto main = xml::main_part(impl->package, "workbook");
    if (!main)
        return main.error();
    impl->workbook_part = std::move(main).value();

    auto workbook = impl->read_xml(impl->workbook_part);
    if (!workbook)
        return workbook.error();
    impl->workbook_doc = std::move(workbook).value();
    xmlNode* root = xmlDocGetRootElement(impl->workbook_doc.get());
    if (!xml::is(root, NS_MAIN, "workbook"))
        return make_error("not a workbook: \"" + impl->workbook_part + "\" is not a spreadsheet");

    impl->rels_part = xml::rels_name_for(impl->workbook_part);
    auto rels_doc = impl->read_xml(impl->rels_part);
    if (!rels_doc)
        return rels_doc.error();
    impl->rels_doc = std::move(rels_doc).value();
    const auto rels =
        xml::relationships(impl->rels_doc.get(), xml::directory_of(impl->workbook_part));

    // A workbook without shared strings is fine and leaves the list empty. If there are several
    // such relationships, the first internal one is used.
    for (const auto& rel : rels) {
        if (rel.type != REL_SHARED_STRINGS || rel.external)
            continue;
        auto sst = impl->read_xml(rel.target);
        if (!sst)
            return sst.error();
        xmlNode* sst_root = xmlDocGetRootElement(sst.value().get());
        // Items without text are added too: cells refer to an item by its position, and leaving
        // one out would shift all that follow.
        for (xmlNode* si : xml::children(sst_root, NS_MAIN, "si"))
            impl->shared_strings.push_back(rich_text(si));
        break;
    }

    xmlNode* sheets = xml::first_child(root, NS_MAIN, "sheets");
    for (xmlNode* entry : xml::children(sheets, NS_MAIN, "sheet")) {
        auto sheet = std::make_unique<Worksheet::Impl>();
        sheet->title = xml::attr(entry, "name").value_or("");
        // The sheet entry names no part itself; this id leads to the relationship whose target is
        // the part. The attribute is in a namespace of its own, unlike `name`.
        const std::string id = xml::attr(entry, "id", xml::NS_OFFICE_RELS).value_or("");
        for (const auto& rel : rels) {
            if (rel.id == id && !rel.external)
                sheet->part = rel.target;
        }
        // Reached if no internal relationship has the id, including when the target lies outside
        // the package.
        if (sheet->part.empty())
            return make_error("sheet \"" + sheet->title + "\" has no part in the package");
        auto doc = impl->read_xml(sheet->part);
        if (!doc)
            return doc.error();
        sheet->doc = std::move(doc).value();
        sheet->shared_strings = &impl->shared_strings;
        sheet->values_changed = &impl->values_changed;
        if (Status loaded = sheet->load(); !loaded)
            return loaded.error();
        impl->sheets.push_back(std::unique_ptr<Worksheet>(new Worksheet(std::move(sheet))));
    }
    if (impl->sheets.empty())
        return make_error("the workbook has no sheets");

    if (xmlNode* views = xml::first_child(root, NS_MAIN, "bookViews")) {
        if (xmlNode* view = xml::first_child(views, NS_MAIN, "workbookView")) {
            int tab = 0;
            // A tab number that is unreadable, negative or past the last sheet is ignored, and the
            // first sheet stays active.
            if (parse_int(xml::attr(view, "activeTab").value_or("0"), tab) && tab >= 0 &&
                static_cast<std::size_t>(tab) < impl->sheets.size())
                impl->active = static_cast<std::size_t>(tab);
        }
    }
    return Workbook(std::move(impl));
}

// The size limit is handed to the reading of the file, ahead of any unpacking. Errors in the
// content get the path put in front.
Result<Workbook> Workbook::open_file(const std::string& path) {
    auto bytes = fileio::read_file(fileio::path_from_utf8(path), MAX_PACKAGE_FILE_SIZE);
    if (!bytes)
        return file_error(bytes.error());
    auto workbook = open_bytes(std::move(bytes).value());
    if (!workbook)
        return make_error("\"" + path + "\": " + workbook.error().message);
    return workbook;
}

// Puts together the smallest set of parts for a workbook with one sheet, saves it and opens the
// result like any other file. The Impl is thus built in one place only, and a mistake in the text
// below shows up as an error here.
Result<Workbook> Workbook::blank(std::string_view sheet_title) {
    if (!valid_sheet_title(sheet_title))
        return make_error("\"" + std::string(sheet_title) + "\" cannot be a sheet title");
    Package package = Package::create();
    package.write(
        "[Content_Types].xml",
        R"(<?xml version="1.0" encoding="UTF-8" standalone="yes"?>)"
        "\n"
        R"(<Types xmlns="http://schemas.openxmlformats.org/package/2006/content-types">)"
        R"(<Default Extension="rels" ContentType="application/vnd.openxmlformats-package.relationships+xml"/>)"
        R"(<Default Extension="xml" ContentType="application/xml"/>)"
        R"(<Override PartName="/xl/workbook.xml" ContentType="application/vnd.openxmlformats-officedocument.spreadsheetml.sheet.main+xml"/>)"
        R"(<Override PartName="/xl/worksheets/sheet1.xml" ContentType="application/vnd.openxmlformats-officedocument.spreadsheetml.worksheet+xml"/>)"
        R"(<Override PartName="/xl/styles.xml" ContentType="application/vnd.openxmlformats-officedocument.spreadsheetml.styles+xml"/>)"
        R"(</Types>)");
    package.write(
        "_rels/.rels",
        R"(<?xml version="1.0" encoding="UTF-8" standalone="yes"?>)"
        "\n"
        R"(<Relationships xmlns="http://schemas.openxmlformats.org/package/2006/relationships">)"
        R"(<Relationship Id="rId1" Type="http://schemas.openxmlformats.org/officeDocument/2006/relationships/officeDocument" Target="xl/workbook.xml"/>)"
        R"(</Relationships>)");
    package.write(
        "xl/workbook.xml",
        R"(<?xml version="1.0" encoding="UTF-8" standalone="yes"?>)"
        "\n"
        R"(<workbook xmlns="http://schemas.openxmlformats.org/spreadsheetml/2006/main" xmlns:r="http://schemas.openxmlformats.org/officeDocument/2006/relationships">)"
        R"(<bookViews><workbookView activeTab="0"/></bookViews>)"
        R"(<sheets><sheet name=")" +
            escape_xml(sheet_title) +
            R"(" sheetId="1" r:id="rId1"/></sheets>)"
            R"(</workbook>)");
    package.write(
        "xl/_rels/workbook.xml.rels",
        R"(<?xml version="1.0" encoding="UTF-8" standalone="yes"?>)"
        "\n"
        R"(<Relationships xmlns="http://schemas.openxmlformats.org/package/2006/relationships">)"
        R"(<Relationship Id="rId1" Type="http://schemas.openxmlformats.org/officeDocument/2006/relationships/worksheet" Target="worksheets/sheet1.xml"/>)"
        R"(<Relationship Id="rId2" Type="http://schemas.openxmlformats.org/officeDocument/2006/relationships/styles" Target="styles.xml"/>)"
        R"(</Relationships>)");
    package.write(
        "xl/worksheets/sheet1.xml",
        R"(<?xml version="1.0" encoding="UTF-8" standalone="yes"?>)"
        "\n"
        R"(<worksheet xmlns="http://schemas.openxmlformats.org/spreadsheetml/2006/main">)"
        R"(<dimension ref="A1"/>)"
        R"(<sheetViews><sheetView tabSelected="1" workbookViewId="0"/></sheetViews>)"
        R"(<sheetFormatPr defaultRowHeight="15"/>)"
        R"(<sheetData/>)"
        R"(<pageMargins left="0.7" right="0.7" top="0.75" bottom="0.75" header="0.3" footer="0.3"/>)"
        R"(</worksheet>)");
    // An empty cellXfs is an error for spreadsheet programs: one plain format is the minimum.
    package.write(
        "xl/styles.xml",
        R"(<?xml version="1.0" encoding="UTF-8" standalone="yes"?>)"
        "\n"
        R"(<styleSheet xmlns="http://schemas.openxmlformats.org/spreadsheetml/2006/main">)"
        R"(<fonts count="1"><font><sz val="11"/><name val="Calibri"/><family val="2"/></font></fonts>)"
        R"(<fills count="2"><fill><patternFill patternType="none"/></fill><fill><patternFill patternType="gray125"/></fill></fills>)"
        R"(<borders count="1"><border><left/><right/><top/><bottom/><diagonal/></border></borders>)"
        R"(<cellStyleXfs count="1"><xf numFmtId="0" fontId="0" fillId="0" borderId="0"/></cellStyleXfs>)"
        R"(<cellXfs count="1"><xf numFmtId="0" fontId="0" fillId="0" borderId="0" xfId="0"/></cellXfs>)"
        R"(<cellStyles count="1"><cellStyle name="Normal" xfId="0" builtinId="0"/></cellStyles>)"
        R"(</styleSheet>)");
    auto bytes = package.save();
    if (!bytes)
        return bytes.error();
    return open_bytes(std::move(bytes).value());
}

std::size_t Workbook::sheet_count() const {
    return _impl->sheets.size();
}

std::vector<std::string> Workbook::sheet_titles() const {
    std::vector<std::string> titles;
    for (const auto& sheet : _impl->sheets)
        titles.push_back(sheet->title());
    return titles;
}

// An index past the last sheet throws std::out_of_range instead of returning an error. The
// reference is valid as long as the workbook's Impl exists.
Worksheet& Workbook::sheet(std::size_t index) {
    return *_impl->sheets.at(index);
}
const Worksheet& Workbook::sheet(std::size_t index) const {
    return *_impl->sheets.at(index);
}

// Compares byte by byte, so upper and lower case differ. Returns nullptr if no sheet has the
// title; the sheet stays the workbook's property.
Worksheet* Workbook::sheet_by_title(std::string_view title) {
    for (const auto& sheet : _impl->sheets) {
        if (sheet->title() == title)
            return sheet.get();
    }
    return nullptr;
}

std::size_t Workbook::active_index() const {
    return _impl->active;
}
Worksheet& Workbook::active_sheet() {
    return *_impl->sheets[_impl->active];
}

// The calculation chain lists the cells with formulas, and a write may have replaced one of them
// by a plain value. The part is optional, so it is removed rather than corrected, together with
// its relationship and its entry in the content types; leaving either behind would point to a part
// that is gone.
Status Workbook::Impl::drop_calc_chain() {
    xmlNode* rels_root = xmlDocGetRootElement(rels_doc.get());
    const std::string base = xml::directory_of(workbook_part);
    std::vector<std::string> removed;
    for (xmlNode* node : xml::children(rels_root, xml::NS_RELS, "Relationship")) {
        if (xml::attr(node, "Type").value_or("") != REL_CALC_CHAIN)
            continue;
        removed.push_back(xml::resolve_target(base, xml::attr(node, "Target").value_or("")));
        xml::drop(node);
    }
    // Nothing to do for a workbook without a chain, and likewise for a second save, as the
    // relationship was dropped from `rels_doc` by the first.
    if (removed.empty())
        return {};
    package.write(rels_part, xml::serialize(rels_doc.get()));

    const std::string types_part = "[Content_Types].xml";
    auto types = read_xml(types_part);
    if (!types)
        return types.error();
    xmlNode* types_root = xmlDocGetRootElement(types.value().get());
    for (const auto& part : removed) {
        package.remove(part);
        for (xmlNode* node : xml::children(types_root, xml::NS_CONTENT_TYPES, "Override")) {
            // The content types and the relationships write part names differently; both go
            // through resolve_target() so that they can be compared.
            if (xml::resolve_target("", xml::attr(node, "PartName").value_or("")) == part)
                xml::drop(node);
        }
    }
    package.write(types_part, xml::serialize(types.value().get()));
    return {};
}

// Brings the package up to date with the edits and packs it. The workbook stays usable and can be
// changed and saved again.
Result<std::string> Workbook::save_to_bytes() {
    Impl& impl = *_impl;
    for (const auto& sheet : impl.sheets) {
        Worksheet::Impl& s = *sheet->_impl;
        // An untouched sheet is not serialized again, so its part keeps the bytes it had.
        if (!s.dirty)
            continue;
        // Has to come before write_part(), or the part would be saved with the old range.
        s.update_dimension();
        if (Status written = s.write_part(impl.package); !written)
            return written.error();
    }
    // The results stored with formulas may rest on values that have changed, and nothing here
    // computes formulas. With fullCalcOnLoad the program that opens the file works them all out
    // anew.
    if (impl.values_changed) {
        if (Status dropped = impl.drop_calc_chain(); !dropped)
            return dropped.error();
        xmlNode* root = xmlDocGetRootElement(impl.workbook_doc.get());
        xmlNode* calc = xml::ensure_child(root, "calcPr", WORKBOOK_ORDER);
        // The workbook part is written only if the setting is not there yet, so a later save
        // leaves it alone.
        if (xml::attr(calc, "fullCalcOnLoad").value_or("") != "1") {
            xml::set_attr(calc, "fullCalcOnLoad", "1");
            impl.package.write(impl.workbook_part, xml::serialize(impl.workbook_doc.get()));
        }
    }
    return impl.package.save();
}

// The whole file is built in memory first, so an error while saving leaves the file at `path`
// untouched.
Status Workbook::save_to_file(const std::string& path) {
    auto bytes = save_to_bytes();
    if (!bytes)
        return bytes.error();
    const fileio::Status written =
        fileio::write_file_atomic(fileio::path_from_utf8(path), bytes.value());
    if (!written)
        return file_error(written.error());
    return {};
}

} // namespace fervandix::ooxml

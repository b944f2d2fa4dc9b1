/*
 * Turns the bytes of a spreadsheet package into sheet titles, rows of typed cell values and merged
 * ranges. Opening follows the package relationships to the workbook part and records where each
 * sheet lies; cell data is not touched until a sheet is read. The first such read also loads the
 * shared strings, which later reads reuse. Large parts go through a streaming XML reader, small
 * ones through a parsed tree, and all of them draw on one budget of unpacked bytes kept in the
 * Impl. Errors travel back as Result values, and a sheet cut off at the row limit is returned as a
 * success marked truncated.
 */
#include "ooxml/sheet_reader.h"

#include "ooxml/cell_text.h"
#include "ooxml/package.h"
#include "ooxml/xml.h"

#include <libxml/xmlreader.h>

#include <algorithm>
#include <charconv>
#include <climits>
#include <cstring>
#include <optional>

namespace fervandix::ooxml {

namespace {

constexpr const char* NS_MAIN = "http://schemas.openxmlformats.org/spreadsheetml/2006/main";
constexpr const char* REL_SHARED_STRINGS =
    "http://schemas.openxmlformats.org/officeDocument/2006/relationships/sharedStrings";

struct ReaderFree {
    void operator()(xmlTextReader* reader) const { xmlFreeTextReader(reader); }
};
using ReaderPtr = std::unique_ptr<xmlTextReader, ReaderFree>;

// The whole text must be a number: "12" passes, while "", "+5" and "12x" fail. A failed call can
// still have changed `out` ("12x" leaves 12 there), so test the result before using it.
bool parse_int(std::string_view text, int& out) {
    const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), out);
    return ec == std::errc() && end == text.data() + text.size();
}

// A streamed part: the reader over its bytes, the element names compared without copies.
class Stream {
  public:
    // libxml2 takes the length as an int. Larger data leaves the reader null, which next() treats
    // as the end and failed() as an error, so nothing is parsed under a wrapped length.
    Stream(const std::string& data, const std::string& part) : _part(part) {
        if (data.size() <= static_cast<std::size_t>(INT_MAX))
            _reader.reset(xmlReaderForMemory(
                data.data(), static_cast<int>(data.size()), part.c_str(), nullptr,
                XML_PARSE_NONET | XML_PARSE_NOERROR | XML_PARSE_NOWARNING));
    }

    // The next node; false at the end. `failed()` tells an error from the end.
    bool next() {
        // After a failure the reader is not advanced again, so nested loops over the same stream
        // all stop.
        if (!_reader || _failed)
            return false;
        const int step = xmlTextReaderRead(_reader.get());
        if (step < 0) {
            _failed = true;
            return false;
        }
        if (step == 0)
            return false;
        _type = xmlTextReaderNodeType(_reader.get());
        if (_type == XML_READER_TYPE_DOCUMENT_TYPE || _type == XML_READER_TYPE_ENTITY_REFERENCE) {
            // Packages never carry a DTD, and it is the door to entity tricks.
            _dtd = true;
            _failed = true;
            return false;
        }
        return true;
    }

    // Check this after each loop over next(), since a false from next() alone would let a
    // half-read part pass as a complete one.
    bool failed() const { return _failed || !_reader; }
    Error error() const {
        if (_dtd)
            return make_error("part \"" + _part + "\" declares a DTD, which is not allowed");
        return make_error("malformed XML in \"" + _part + "\"");
    }

    bool element() const { return _type == XML_READER_TYPE_ELEMENT; }
    bool end_element() const { return _type == XML_READER_TYPE_END_ELEMENT; }
    // Blank text arrives as one of the whitespace kinds. Without them the content of `<t> </t>`
    // would be lost. Callers decide by their own flags whether blanks between elements count.
    bool text() const {
        return _type == XML_READER_TYPE_TEXT || _type == XML_READER_TYPE_CDATA ||
               _type == XML_READER_TYPE_SIGNIFICANT_WHITESPACE ||
               _type == XML_READER_TYPE_WHITESPACE;
    }
    // For `<x/>` the reader reports a start but no end tag. Callers that set a flag or count on
    // the start must test this, or the state would never be undone.
    bool empty_element() const { return xmlTextReaderIsEmptyElement(_reader.get()) == 1; }

    // Whether the current element or end tag is `name` of the spreadsheet namespace.
    bool is(const char* name) const {
        // Comparing the local name and the namespace makes the prefix irrelevant: `<x:row>`
        // matches "row" when x is bound to the spreadsheet namespace.
        const xmlChar* local = xmlTextReaderConstLocalName(_reader.get());
        if (local == nullptr || std::strcmp(reinterpret_cast<const char*>(local), name) != 0)
            return false;
        const xmlChar* ns = xmlTextReaderConstNamespaceUri(_reader.get());
        return ns != nullptr && std::strcmp(reinterpret_cast<const char*>(ns), NS_MAIN) == 0;
    }

    // nullopt means the attribute is absent; an attribute present but empty gives an empty string.
    std::optional<std::string> attr(const char* name) const {
        xmlChar* value =
            xmlTextReaderGetAttribute(_reader.get(), reinterpret_cast<const xmlChar*>(name));
        if (value == nullptr)
            return std::nullopt;
        // libxml2 hands over an allocated string, so it is copied and then released here.
        std::string out(reinterpret_cast<const char*>(value));
        xmlFree(value);
        return out;
    }

    // Appends rather than assigns, because one value can arrive as several nodes, for example text
    // followed by a CDATA section.
    void append_value(std::string& out) const {
        if (const xmlChar* value = xmlTextReaderConstValue(_reader.get()))
            out += reinterpret_cast<const char*>(value);
    }

  private:
    std::string _part;
    ReaderPtr _reader;
    int _type = 0;
    bool _failed = false;
    bool _dtd = false;
};

// The text of an <si> or <is>: its <t>, or the <t>s of its runs; phonetic hints (<rPh>) are not
// part of the value. Call on the start of the element; returns after its end.
struct RichText {
    // Use a fresh object for each item, since the text accumulates over the calls.
    // `<si><r><t>ab</t></r><r><t>cd</t></r><rPh><t>x</t></rPh></si>` gives "abcd".
    std::string text;
    bool in_text = false;
    // Depth of open `<rPh>` elements; a `<t>` starts collecting only while it is zero.
    int phonetic = 0;

    // Feeds one node inside the element; false once the element `outer` has ended.
    bool feed(Stream& s, const char* outer) {
        if (s.element()) {
            if (s.is("rPh") && !s.empty_element())
                ++phonetic;
            else if (s.is("t") && phonetic == 0 && !s.empty_element())
                in_text = true;
        } else if (s.end_element()) {
            if (s.is("t"))
                in_text = false;
            else if (s.is("rPh"))
                --phonetic;
            else if (s.is(outer))
                return false;
        } else if (in_text && s.text()) {
            s.append_value(text);
        }
        return true;
    }
};

} // namespace

struct SheetReader::Impl {
    // `titles` and `sheets` are filled together, so one index fits both.
    struct SheetEntry {
        std::string title;
        std::string part; // empty when the workbook names no part for it
    };

    Package package;
    SheetReadLimits limits;
    // Sum over every part read so far. Reading the same sheet again counts again.
    std::size_t unpacked = 0;
    std::vector<std::string> titles;
    std::vector<SheetEntry> sheets;
    std::string shared_strings_part;
    std::optional<std::vector<std::string>> shared_strings; // read on first use

    explicit Impl(Package p, const SheetReadLimits& l) : package(std::move(p)), limits(l) {}

    // A part's bytes, counted against the budget of the whole reading.
    Result<std::string> read(const std::string& part) {
        // The subtraction is guarded because unsigned values would wrap. With a limit of 100 and
        // 70 already unpacked, the next part may take 30.
        const std::size_t left =
            limits.max_unpacked > unpacked ? limits.max_unpacked - unpacked : 0;
        auto data = package.read(part, left);
        if (!data) {
            // The package knows just the remaining allowance, so its message is replaced by one
            // naming the whole limit. The cause is kept for callers that tell TooLarge from
            // damage.
            if (data.error().cause == ErrorCause::TooLarge)
                return Error{"the workbook unpacks to more than " +
                                 std::to_string(limits.max_unpacked) + " bytes",
                             std::nullopt, ErrorCause::TooLarge};
            return data.error();
        }
        unpacked += data.value().size();
        return data;
    }

    Result<xml::DocPtr> read_xml(const std::string& part) {
        auto data = read(part);
        if (!data)
            return data.error();
        return xml::parse(data.value(), part);
    }

    Status load_shared_strings();
    Result<SheetValues> read_sheet(const SheetEntry& entry);
};

// The constructor, moves and destructor are defined here, where Impl is complete, as destroying it
// through unique_ptr requires.
SheetReader::SheetReader(std::unique_ptr<Impl> impl) : _impl(std::move(impl)) {}
SheetReader::SheetReader(SheetReader&&) noexcept = default;
SheetReader& SheetReader::operator=(SheetReader&&) noexcept = default;
SheetReader::~SheetReader() = default;

Result<SheetReader> SheetReader::open(std::string bytes, const SheetReadLimits& limits) {
    auto package = Package::open(std::move(bytes));
    if (!package)
        return package.error();
    auto impl = std::make_unique<Impl>(std::move(package).value(), limits);

    auto root_rels = impl->read_xml("_rels/.rels");
    // A TooLarge error passes unchanged so that its cause survives; make_error would reset it to
    // Other.
    if (!root_rels)
        return root_rels.error().cause == ErrorCause::TooLarge
                   ? root_rels.error()
                   : make_error("not a workbook: " + root_rels.error().message);
    std::string main;
    // The first internal relationship of the right type wins.
    for (const auto& rel : xml::relationships(root_rels.value().get(), "")) {
        if (rel.type == xml::REL_OFFICE_DOCUMENT && !rel.external) {
            main = rel.target;
            break;
        }
    }
    if (main.empty())
        return make_error("not a workbook: the package names no main part");

    auto workbook = impl->read_xml(main);
    if (!workbook)
        return workbook.error();
    xmlNode* root = xmlDocGetRootElement(workbook.value().get());
    if (!xml::is(root, NS_MAIN, "workbook"))
        return make_error("not a workbook: \"" + main + "\" is not a spreadsheet");

    const std::string rels_part = xml::rels_name_for(main);
    std::vector<xml::Relationship> rels;
    // A workbook without relationships still opens. Its sheets then have no part, and the error
    // comes when one of them is read.
    if (impl->package.contains(rels_part)) {
        auto rels_doc = impl->read_xml(rels_part);
        if (!rels_doc)
            return rels_doc.error();
        rels = xml::relationships(rels_doc.value().get(), xml::directory_of(main));
    }
    for (const auto& rel : rels) {
        if (rel.type == REL_SHARED_STRINGS && !rel.external) {
            impl->shared_strings_part = rel.target;
            break;
        }
    }
    xmlNode* sheets = xml::first_child(root, NS_MAIN, "sheets");
    for (xmlNode* node : xml::children(sheets, NS_MAIN, "sheet")) {
        Impl::SheetEntry entry;
        entry.title = xml::attr(node, "name").value_or("");
        const std::string id = xml::attr(node, "id", xml::NS_OFFICE_RELS).value_or("");
        // The loop runs to the end, so with a repeated id the last internal relationship decides
        // the part.
        for (const auto& rel : rels) {
            if (rel.id == id && !rel.external)
                entry.part = rel.target;
        }
        // The title is copied before the entry is moved from; swapping these two lines would store
        // empty titles.
        impl->titles.push_back(entry.title);
        impl->sheets.push_back(std::move(entry));
    }
    if (impl->sheets.empty())
        return make_error("the workbook has no sheets");
    return SheetReader(std::move(impl));
}

const std::vector<std::string>& SheetReader::sheet_titles() const {
    return _impl->titles;
}

Result<SheetValues> SheetReader::read(std::size_t index) {
    // The index counts from zero, the message from one: index 3 in a workbook of three sheets
    // reports "no sheet 4".
    if (index >= _impl->sheets.size())
        return make_error("the workbook has no sheet " + std::to_string(index + 1));
    if (!_impl->shared_strings) {
        if (Status loaded = _impl->load_shared_strings(); !loaded)
            return loaded.error();
    }
    return _impl->read_sheet(_impl->sheets[index]);
}

Status SheetReader::Impl::load_shared_strings() {
    // Engaged before the check for the part, so a workbook without shared strings gets an empty
    // list and read_sheet can dereference it.
    shared_strings.emplace();
    if (shared_strings_part.empty())
        return {};
    auto data = read(shared_strings_part);
    if (!data)
        return data.error();
    xml::QuietGenericErrors quiet;
    Stream s(data.value(), shared_strings_part);
    while (s.next()) {
        if (!s.element() || !s.is("si"))
            continue;
        // Cells refer to strings by position, so an empty item must still take its place; skipping
        // it would shift every later string by one.
        if (s.empty_element()) {
            shared_strings->emplace_back();
            continue;
        }
        RichText item;
        // feed() does all the work in the condition. The loop ends at `</si>` or when the stream
        // stops.
        while (s.next() && item.feed(s, "si")) {
        }
        // Keeps an item cut off by an error out of the list; the error is returned below.
        if (s.failed())
            break;
        shared_strings->push_back(cells::decode_escapes(item.text));
    }
    if (s.failed())
        return s.error();
    return {};
}

namespace {

// One <c> being read.
struct PendingCell {
    int col = 0;
    std::string type;
    std::string raw;
    std::optional<std::string> inline_text;
};

// Gives an empty value where the cell holds nothing usable, and finish_cell then drops the cell.
// The parameter is not const because the raw text of a number is moved out.
CellValue cell_value(PendingCell& cell, const std::vector<std::string>& strings) {
    // Inline strings carry their text outside `raw`, so this must come before the test for an
    // empty `raw`.
    if (cell.type == "inlineStr")
        return cell.inline_text ? CellValue(cells::decode_escapes(*cell.inline_text)) : CellValue();
    if (cell.type == "s") {
        int index = -1;
        // An index outside the list gives an empty value, not an error: with 7 strings, "6" is the
        // last that resolves and "7" gives nothing.
        if (parse_int(cell.raw, index) && index >= 0 &&
            static_cast<std::size_t>(index) < strings.size())
            return strings[static_cast<std::size_t>(index)];
        return {};
    }
    if (cell.raw.empty())
        return {};
    if (cell.type == "b")
        return cell.raw == "1" || cell.raw == "true";
    // Error values and ISO dates are kept as text, so "#N/A" stays a string.
    if (cell.type == "str" || cell.type == "e" || cell.type == "d")
        return cells::decode_escapes(cell.raw);
    // Numbers and types not handled above end here; text that does not parse as a number gives an
    // empty value.
    if (auto number = cells::parse_number(std::move(cell.raw)))
        return *number;
    return {};
}

// A single reference is a range of one cell, and corners may come in any order: "C5:A2" becomes
// rows 2 to 5, columns 1 to 3. `range` is unchanged on failure.
bool parse_range(const std::string& ref, CellRange& range) {
    const auto colon = ref.find(':');
    const std::string first = ref.substr(0, colon);
    const std::string last = colon == std::string::npos ? first : ref.substr(colon + 1);
    int r1 = 0, c1 = 0, r2 = 0, c2 = 0;
    if (!parse_cell_reference(first, r1, c1) || !parse_cell_reference(last, r2, c2))
        return false;
    range = CellRange{std::min(r1, r2), std::min(c1, c2), std::max(r1, r2), std::max(c1, c2)};
    return true;
}

} // namespace

// Streams the part once as a state machine, then sorts and checks for duplicates. shared_strings
// must be loaded first, as SheetReader::read does.
Result<SheetValues> SheetReader::Impl::read_sheet(const SheetEntry& entry) {
    if (entry.part.empty())
        return make_error("sheet \"" + entry.title + "\" has no part in the package");
    auto data = read(entry.part);
    if (!data)
        return data.error();

    SheetValues out;
    out.title = entry.title;
    const std::string where = " in sheet \"" + entry.title + "\"";
    const auto& strings = *shared_strings;

    xml::QuietGenericErrors quiet;
    Stream s(data.value(), entry.part);
    bool root_seen = false;
    bool in_data = false;
    int previous_row = 0;
    std::optional<SheetRow> row;
    int last_col = 0; // of the row's previous cell, also one without a value
    std::optional<PendingCell> cell;
    bool in_value = false;
    std::optional<RichText> inline_text;

    const auto finish_cell = [&] {
        CellValue value = cell_value(*cell, strings);
        if (!std::holds_alternative<std::monostate>(value))
            row->cells.emplace_back(cell->col, std::move(value));
        cell.reset();
    };
    // Returns false when the row limit stops the reading. Rows without values are dropped before
    // the limit is tested, so they do not count towards it.
    const auto finish_row = [&]() -> bool {
        SheetRow done = std::move(*row);
        row.reset();
        if (done.cells.empty())
            return true;
        // Explicit references allow cells out of column order, and the duplicate check below
        // compares neighbours.
        std::sort(done.cells.begin(), done.cells.end(),
                  [](const auto& a, const auto& b) { return a.first < b.first; });
        // Tested before adding: with max_rows 2, two rows with values are complete, and a third
        // sets `truncated`. The rows kept are the first in file order, not those with the lowest
        // numbers.
        if (out.rows.size() >= limits.max_rows) {
            out.truncated = true;
            return false;
        }
        out.rows.push_back(std::move(done));
        return true;
    };

    while (s.next()) {
        if (!root_seen) {
            if (!s.element())
                continue;
            if (!s.is("worksheet"))
                return make_error("sheet \"" + entry.title + "\" is not a worksheet");
            root_seen = true;
            continue;
        }
        // While an inline string is open, its nodes all go to the RichText, so none of them
        // reaches the cell handling below.
        if (inline_text) {
            if (!inline_text->feed(s, "is")) {
                cell->inline_text = std::move(inline_text->text);
                inline_text.reset();
            }
            continue;
        }
        if (s.element()) {
            if (s.is("sheetData")) {
                in_data = !s.empty_element();
            } else if (in_data && s.is("row")) {
                // A row without a number follows the previous one: after row 5 comes 6. Rows
                // without values also advance the count.
                int number = previous_row + 1;
                if (auto r = s.attr("r")) {
                    if (!parse_int(*r, number) || number < 1 || number > MAX_ROWS)
                        return make_error("invalid row number \"" + *r + "\"" + where);
                } else if (number > MAX_ROWS) {
                    return make_error("too many rows" + where);
                }
                previous_row = number;
                row.emplace();
                row->number = number;
                last_col = 0;
                // `<row/>` has no end tag to close it later, so it is finished here.
                if (s.empty_element() && !finish_row())
                    break;
            } else if (row && s.is("c")) {
                if (cell)
                    finish_cell();
                PendingCell pending;
                // The default for a cell without a reference: after C5 it is column 4. A reference
                // overwrites it and must name the current row.
                pending.col = last_col + 1;
                if (auto ref = s.attr("r")) {
                    int r = 0;
                    if (!parse_cell_reference(*ref, r, pending.col) || r != row->number)
                        return make_error("invalid cell reference \"" + *ref + "\"" + where);
                } else if (pending.col > MAX_COLUMNS) {
                    return make_error("too many cells in row " + std::to_string(row->number) +
                                      where);
                }
                pending.type = s.attr("t").value_or("n");
                last_col = pending.col;
                cell = std::move(pending);
                // `<c/>` is finished at once, for want of an end tag; having no value, it still
                // moves `last_col` on.
                if (s.empty_element())
                    finish_cell();
            } else if (cell && s.is("v")) {
                in_value = !s.empty_element();
            } else if (cell && s.is("is") && !s.empty_element()) {
                inline_text.emplace();
                // Marks the cell as having inline text; the collected string replaces this empty
                // one at `</is>`.
                cell->inline_text.emplace();
            } else if (s.is("mergeCell")) {
                CellRange range;
                const std::string ref = s.attr("ref").value_or("");
                if (!parse_range(ref, range))
                    return make_error("invalid merged range \"" + ref + "\"" + where);
                out.merged.push_back(range);
            }
        } else if (s.end_element()) {
            if (s.is("v")) {
                in_value = false;
            } else if (s.is("c") && cell) {
                finish_cell();
            } else if (s.is("row") && row) {
                if (cell)
                    finish_cell();
                if (!finish_row())
                    break;
            } else if (s.is("sheetData")) {
                in_data = false;
            }
        } else if (in_value && s.text()) {
            s.append_value(cell->raw);
        }
    }
    // Stopping at the row limit is not a failure, so a truncated sheet passes this check and is
    // sorted and checked like a full one.
    if (s.failed())
        return s.error();
    if (!root_seen)
        return make_error("part \"" + entry.part + "\" has no root element");

    std::sort(out.rows.begin(), out.rows.end(),
              [](const SheetRow& a, const SheetRow& b) { return a.number < b.number; });
    // After sorting, equal numbers are neighbours, so one pass finds them. Rows and cells without
    // values were dropped earlier and cannot cause a duplicate error.
    for (std::size_t i = 0; i < out.rows.size(); ++i) {
        if (i > 0 && out.rows[i].number == out.rows[i - 1].number)
            return make_error("row " + std::to_string(out.rows[i].number) + " appears twice" +
                              where);
        const auto& cells = out.rows[i].cells;
        for (std::size_t k = 1; k < cells.size(); ++k) {
            if (cells[k].first == cells[k - 1].first)
                return make_error("cell " + cell_reference(out.rows[i].number, cells[k].first) +
                                  " appears twice" + where);
        }
    }
    return out;
}

} // namespace fervandix::ooxml

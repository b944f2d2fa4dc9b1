/*
 * Opens, edits and saves word-processing packages through libxml2 trees. open_bytes() parses the
 * main part and, where there is one, the styles part, and ties each tree to a "changed" flag.
 * Paragraph, run and table handles work directly on nodes of these trees, so they must not outlive
 * the document. An edit raises the flag of its tree, and save_to_bytes() serializes only flagged
 * parts back into the package before packing it. blank() writes a minimal package and sends it
 * through the same opening path.
 */
#include "ooxml/document.h"

#include "fileio/file_io.h"
#include "ooxml/package.h"
#include "ooxml/xml.h"

#include <cmath>

namespace fervandix::ooxml {

namespace {

// Elements are matched by this namespace and their local name, so the prefix a file happens to use
// does not matter.
constexpr const char* W = "http://schemas.openxmlformats.org/wordprocessingml/2006/main";
// Compared exactly in open_bytes() to find the styles part among the main part's relationships.
constexpr const char* REL_STYLES =
    "http://schemas.openxmlformats.org/officeDocument/2006/relationships/styles";

// Children of run properties and of a style, in the order the schema requires.
const auto RUN_PROPERTIES_ORDER = {"rStyle",
                                   "rFonts",
                                   "b",
                                   "bCs",
                                   "i",
                                   "iCs",
                                   "caps",
                                   "smallCaps",
                                   "strike",
                                   "dstrike",
                                   "outline",
                                   "shadow",
                                   "emboss",
                                   "imprint",
                                   "noProof",
                                   "snapToGrid",
                                   "vanish",
                                   "webHidden",
                                   "color",
                                   "spacing",
                                   "w",
                                   "kern",
                                   "position",
                                   "sz",
                                   "szCs",
                                   "highlight",
                                   "u",
                                   "effect",
                                   "bdr",
                                   "shd",
                                   "fitText",
                                   "vertAlign",
                                   "rtl",
                                   "cs",
                                   "em",
                                   "lang",
                                   "eastAsianLayout",
                                   "specVanish",
                                   "oMath",
                                   "rPrChange"};
const auto STYLE_ORDER = {
    "name",         "aliases",    "basedOn",         "next",           "link",
    "autoRedefine", "uiPriority", "semiHidden",      "unhideWhenUsed", "qFormat",
    "locked",       "personal",   "personalCompose", "personalReply",  "rsid",
    "pPr",          "rPr",        "tblPr",           "trPr",           "tcPr",
    "tblStylePr"};

// libxml2 strings are unsigned char; the cast changes the type only, and the text must already be
// UTF-8.
const xmlChar* x(const char* text) {
    return reinterpret_cast<const xmlChar*>(text);
}

// Each loaded part's xmlDoc carries a pointer to its "changed" flag, so that handles holding
// only a node can tell the document what to write back.
void mark_changed(const xmlNode* node) {
    // A node whose tree has no flag attached is passed over silently, so an edit made before
    // open_bytes() sets the pointer would not be saved. The write goes through the document's
    // pointer, which is why a const node is enough.
    if (node != nullptr && node->doc != nullptr && node->doc->_private != nullptr)
        *static_cast<bool*>(node->doc->_private) = true;
}

// Collects what a reader sees of a paragraph or run. Properties, deleted text, drawings and
// text boxes are not part of the paragraph's own text.
void collect_text(const xmlNode* node, std::string& out) {
    // Walking elements only keeps the whitespace between tags out of the text; characters count
    // solely when they sit in a text element.
    for (xmlNode* child = xml::first_element(node); child; child = xml::next_element(child)) {
        const char* name = reinterpret_cast<const char*>(child->name);
        // An element without a namespace has a null ns, so this is tested before href is read.
        const bool in_w = child->ns != nullptr && xmlStrEqual(child->ns->href, x(W));
        if (in_w && std::string_view(name) == "t") {
            out += xml::text(child);
        } else if (in_w && std::string_view(name) == "tab") {
            out += '\t';
        } else if (in_w && (std::string_view(name) == "br" || std::string_view(name) == "cr")) {
            out += '\n';
        } else if (in_w && std::string_view(name) == "noBreakHyphen") {
            out += '-';
        } else if (in_w &&
                   (std::string_view(name) == "pPr" || std::string_view(name) == "rPr" ||
                    std::string_view(name) == "del" || std::string_view(name) == "moveFrom" ||
                    std::string_view(name) == "drawing" || std::string_view(name) == "pict" ||
                    std::string_view(name) == "object" ||
                    std::string_view(name) == "txbxContent")) {
            // Skipping the properties also matters for tabs: the tab stops in paragraph properties
            // are "tab" elements too and would otherwise appear as tab characters in the text.
            continue;
        } else {
            // Runs, hyperlinks, insertions and other wrappers are entered recursively, so their
            // text joins the result in document order. This is also what lets one function serve
            // both a paragraph and a single run.
            collect_text(child, out);
        }
    }
}

// Borrows document and namespace from an existing node, so the new element carries a prefix
// already declared there. The element is not linked into the tree yet; the caller must attach it
// or it leaks.
xmlNode* new_w(xmlNode* parent_or_sibling, const char* name) {
    return xmlNewDocNode(parent_or_sibling->doc, parent_or_sibling->ns, x(name), nullptr);
}

void add_text_element(xmlNode* run, const std::string& piece) {
    xmlNode* t = xmlNewChild(run, run->ns, x("t"), nullptr);
    // The text is added as a node of its own because xmlNewChild() reads its content argument as
    // markup with entity references, where a bare "&" would be damaged.
    xmlAddChild(t, xmlNewDocTextLen(run->doc, x(piece.c_str()), static_cast<int>(piece.size())));
    const auto is_space = [](char ch) { return ch == ' ' || ch == '\t'; };
    // Without the preserve mark a word processor may drop blanks at either end of the piece, and
    // words in neighbouring pieces would run together.
    if (!piece.empty() && (is_space(piece.front()) || is_space(piece.back())))
        xmlNodeSetSpacePreserve(t, 1);
}

// Fills a fresh run: text pieces in <w:t>, tabs as <w:tab/>, line breaks as <w:br/>.
void fill_run(xmlNode* run, std::string_view text) {
    std::string piece;
    for (std::size_t at = 0; at < text.size(); ++at) {
        const char ch = text[at];
        if (ch != '\t' && ch != '\n' && ch != '\r') {
            piece += ch;
            continue;
        }
        // Nothing is written for an empty piece, so two tabs in a row give two tab elements with
        // no empty text element between them.
        if (!piece.empty())
            add_text_element(run, piece);
        piece.clear();
        xmlNewChild(run, run->ns, x(ch == '\t' ? "tab" : "br"), nullptr);
        // A carriage return followed by a line feed is one line break: "a\r\nb" gives text, break,
        // text. A lone carriage return also counts as a break.
        if (ch == '\r' && at + 1 < text.size() && text[at + 1] == '\n')
            ++at;
    }
    // The loop writes a piece only when it meets a separator, so the text after the last one is
    // still pending here.
    if (!piece.empty())
        add_text_element(run, piece);
}

// Callers run this before they touch the tree, so refused text leaves the document as it was.
Status check_text(std::string_view text) {
    if (!xml::valid_xml_text(text))
        return make_error("paragraph text is not valid UTF-8 or holds control characters");
    return {};
}

// The format stores font sizes in half points, so the size is doubled and rounded to the nearest
// whole: 10.5 pt gives 21, and 11.3 pt gives 22.6 and so 23. The finite test comes first because
// NaN would pass both range comparisons.
Result<int> half_points(std::string_view name, double size_pt) {
    if (name.empty() || !xml::valid_xml_text(name))
        return make_error("invalid font name");
    if (!std::isfinite(size_pt) || size_pt < 1.0 || size_pt > 1638.0)
        return make_error("font size must be between 1 and 1638 points");
    return static_cast<int>(std::lround(size_pt * 2.0));
}

// Sets the font on run properties (of a run or a style): the name for every script, with the
// theme fonts removed so the name wins, and the size for plain and complex scripts.
void apply_font(xmlNode* properties, std::string_view name, int half) {
    xmlNode* fonts = xml::ensure_child(properties, "rFonts", RUN_PROPERTIES_ORDER);
    for (const char* attribute : {"ascii", "hAnsi", "cs", "eastAsia"})
        xml::set_ns_attr(fonts, W, attribute, name);
    // The schema spells "cstheme" in lower case, unlike its three siblings; changing it to match
    // them would leave the theme font for complex scripts in force.
    for (const char* theme : {"asciiTheme", "hAnsiTheme", "cstheme", "eastAsiaTheme"})
        xml::remove_attr(fonts, theme, W);
    const std::string size = std::to_string(half);
    // The size is written as text in half points, and both elements must get it, since complex
    // scripts take theirs from "szCs" alone.
    xml::set_ns_attr(xml::ensure_child(properties, "sz", RUN_PROPERTIES_ORDER), W, "val", size);
    xml::set_ns_attr(xml::ensure_child(properties, "szCs", RUN_PROPERTIES_ORDER), W, "val", size);
    mark_changed(properties);
}

} // namespace

// ---------------------------------------------------------------------------------------------
// Handles

std::string Run::text() const {
    std::string out;
    collect_text(_node, out);
    return out;
}

Status Run::set_font(std::string_view name, double size_pt) {
    // Name and size are checked before any properties element is created, so a refused font leaves
    // the run unchanged.
    auto half = half_points(name, size_pt);
    if (!half)
        return half.error();
    xmlNode* properties = xml::first_child(_node, W, "rPr");
    if (properties == nullptr) {
        // Run properties come first in a run.
        properties = new_w(_node, "rPr");
        if (xmlNode* first = xml::first_element(_node))
            xmlAddPrevSibling(first, properties);
        else
            xmlAddChild(_node, properties);
    }
    apply_font(properties, name, half.value());
    return {};
}

std::string Paragraph::text() const {
    std::string out;
    collect_text(_node, out);
    return out;
}

// Replaces everything except the paragraph properties by one run. Formatting of the former runs is
// lost, as are hyperlinks and bookmarks inside the paragraph, and Run handles taken from it
// earlier must not be used afterwards because their nodes are gone.
Status Paragraph::set_text(std::string_view text) {
    if (Status checked = check_text(text); !checked)
        return checked;
    for (xmlNode* child = _node->children; child;) {
        // The next sibling is read before the child is dropped, since its links cannot be followed
        // after that.
        xmlNode* next = child->next;
        if (!xml::is(child, W, "pPr"))
            xml::drop(child);
        child = next;
    }
    // The new run has no properties of its own, so its look comes from the paragraph's style.
    // Empty text still leaves this run, without content.
    xmlNode* run = xmlNewChild(_node, _node->ns, x("r"), nullptr);
    fill_run(run, text);
    mark_changed(_node);
    return {};
}

// Lists the runs directly under the paragraph. text() descends further, so the texts of these runs
// joined together can be shorter than the paragraph's text, for instance when part of it sits in a
// hyperlink.
std::vector<Run> Paragraph::runs() const {
    std::vector<Run> out;
    for (xmlNode* node : xml::children(_node, W, "r"))
        out.push_back(Run(node));
    return out;
}

// Each handle refers to the live node, so an edit made through it changes the cell itself.
std::vector<Paragraph> TableCell::paragraphs() const {
    std::vector<Paragraph> out;
    for (xmlNode* node : xml::children(_node, W, "p"))
        out.push_back(Paragraph(node));
    return out;
}

// One handle per cell element: a cell spanning several columns is a single element, so an index
// here need not equal the column number.
std::vector<TableCell> TableRow::cells() const {
    std::vector<TableCell> out;
    for (xmlNode* node : xml::children(_node, W, "tc"))
        out.push_back(TableCell(node));
    return out;
}

std::vector<TableRow> Table::rows() const {
    std::vector<TableRow> out;
    for (xmlNode* node : xml::children(_node, W, "tr"))
        out.push_back(TableRow(node));
    return out;
}

// ---------------------------------------------------------------------------------------------
// Document

struct Document::Impl {
    // Holds the parts of the file, including those never parsed here; they go back out on saving
    // without passing through a tree.
    Package package;
    std::string document_part;
    xml::DocPtr doc;
    // The tree stores this member's address, so an Impl must never move once opened. It lives on
    // the heap behind a unique_ptr, and moving a Document moves only that pointer.
    bool doc_changed = false;
    std::string styles_part;
    xml::DocPtr styles;
    bool styles_changed = false;
    // Points into doc and is freed with it; open_bytes() refuses a document without a body, so it
    // is not null in an opened document.
    xmlNode* body = nullptr;

    explicit Impl(Package p) : package(std::move(p)) {}
    Result<xml::DocPtr> read_xml(const std::string& part) const {
        return xml::read_part(package, part);
    }
    xmlNode* normal_style() const;
};

Document::Document(std::unique_ptr<Impl> impl) : _impl(std::move(impl)) {}
Document::Document(Document&&) noexcept = default;
Document& Document::operator=(Document&&) noexcept = default;
// Destruction and moves are defined at this point because unique_ptr needs the complete Impl to
// delete it.
Document::~Document() = default;

Result<Document> Document::open_bytes(std::string bytes) {
    auto package = Package::open(std::move(bytes));
    if (!package)
        return package.error();
    // Allocated before any parsing, because the flag addresses handed to the trees below must stay
    // valid for the document's whole life.
    auto impl = std::make_unique<Impl>(std::move(package).value());

    auto main = xml::main_part(impl->package, "document");
    if (!main)
        return main.error();
    // The name is kept because saving has to write the changed tree back under the same one.
    impl->document_part = std::move(main).value();

    auto doc = impl->read_xml(impl->document_part);
    if (!doc)
        return doc.error();
    impl->doc = std::move(doc).value();
    xmlNode* root = xmlDocGetRootElement(impl->doc.get());
    // A package of another kind, such as a workbook, can have a main part as well; its root
    // element tells the two apart.
    if (!xml::is(root, W, "document"))
        return make_error("not a document: \"" + impl->document_part +
                          "\" is not a word-processing part");
    impl->body = xml::first_child(root, W, "body");
    if (impl->body == nullptr)
        return make_error("the document has no body");
    // From here on mark_changed() can reach the flag from any node of the tree.
    impl->doc->_private = &impl->doc_changed;

    const std::string rels_part = xml::rels_name_for(impl->document_part);
    // A main part without relationships is accepted: the document opens without styles, and only
    // set_normal_font() is refused later.
    if (impl->package.contains(rels_part)) {
        auto rels = impl->read_xml(rels_part);
        if (!rels)
            return rels.error();
        for (const auto& rel :
             xml::relationships(rels.value().get(), xml::directory_of(impl->document_part))) {
            // An external target lies outside the package, and a target the package lacks cannot
            // be read; both are passed over instead of failing the opening.
            if (rel.type != REL_STYLES || rel.external || !impl->package.contains(rel.target))
                continue;
            auto styles = impl->read_xml(rel.target);
            // A styles part that exists but cannot be read does refuse the whole document, unlike
            // a missing one.
            if (!styles)
                return styles.error();
            impl->styles_part = rel.target;
            impl->styles = std::move(styles).value();
            impl->styles->_private = &impl->styles_changed;
            // The first usable styles relationship wins; further ones are ignored.
            break;
        }
    }
    return Document(std::move(impl));
}

Result<Document> Document::open_file(const std::string& path) {
    // The size limit is handed to the reader, so the bound applies before the package is unpacked.
    auto bytes = fileio::read_file(fileio::path_from_utf8(path), MAX_PACKAGE_FILE_SIZE);
    if (!bytes)
        return file_error(bytes.error());
    auto document = open_bytes(std::move(bytes).value());
    // Errors from open_bytes() know nothing of the file, so the path is put in front of them here.
    if (!document)
        return make_error("\"" + path + "\": " + document.error().message);
    return document;
}

Result<Document> Document::blank() {
    const std::string declaration = R"(<?xml version="1.0" encoding="UTF-8" standalone="yes"?>)"
                                    "\n";
    // The parts depend on one another: the content types name each part, the package relationships
    // lead to the main part, and its own relationships lead to styles and settings. Renaming a
    // part means changing every place that names it.
    Package package = Package::create();
    package.write(
        "[Content_Types].xml",
        declaration +
            R"(<Types xmlns="http://schemas.openxmlformats.org/package/2006/content-types">)"
            R"(<Default Extension="rels" ContentType="application/vnd.openxmlformats-package.relationships+xml"/>)"
            R"(<Default Extension="xml" ContentType="application/xml"/>)"
            R"(<Override PartName="/word/document.xml" ContentType="application/vnd.openxmlformats-officedocument.wordprocessingml.document.main+xml"/>)"
            R"(<Override PartName="/word/styles.xml" ContentType="application/vnd.openxmlformats-officedocument.wordprocessingml.styles+xml"/>)"
            R"(<Override PartName="/word/settings.xml" ContentType="application/vnd.openxmlformats-officedocument.wordprocessingml.settings+xml"/>)"
            R"(</Types>)");
    package.write(
        "_rels/.rels",
        declaration +
            R"(<Relationships xmlns="http://schemas.openxmlformats.org/package/2006/relationships">)"
            R"(<Relationship Id="rId1" Type="http://schemas.openxmlformats.org/officeDocument/2006/relationships/officeDocument" Target="word/document.xml"/>)"
            R"(</Relationships>)");
    package.write(
        "word/_rels/document.xml.rels",
        declaration +
            R"(<Relationships xmlns="http://schemas.openxmlformats.org/package/2006/relationships">)"
            R"(<Relationship Id="rId1" Type="http://schemas.openxmlformats.org/officeDocument/2006/relationships/styles" Target="styles.xml"/>)"
            R"(<Relationship Id="rId2" Type="http://schemas.openxmlformats.org/officeDocument/2006/relationships/settings" Target="settings.xml"/>)"
            R"(</Relationships>)");
    // A4 portrait; margins 2 cm top and bottom, 3 cm left (binding side), 1.5 cm right.
    package.write(
        "word/document.xml",
        declaration +
            R"(<w:document xmlns:w="http://schemas.openxmlformats.org/wordprocessingml/2006/main" xmlns:r="http://schemas.openxmlformats.org/officeDocument/2006/relationships">)"
            R"(<w:body><w:sectPr>)"
            R"(<w:pgSz w:w="11906" w:h="16838"/>)"
            R"(<w:pgMar w:top="1134" w:right="850" w:bottom="1134" w:left="1701" w:header="708" w:footer="708" w:gutter="0"/>)"
            R"(<w:cols w:space="708"/><w:docGrid w:linePitch="360"/>)"
            R"(</w:sectPr></w:body></w:document>)");
    package.write(
        "word/styles.xml",
        declaration +
            R"(<w:styles xmlns:w="http://schemas.openxmlformats.org/wordprocessingml/2006/main">)"
            R"(<w:docDefaults><w:rPrDefault><w:rPr>)"
            R"(<w:rFonts w:ascii="Times New Roman" w:hAnsi="Times New Roman" w:eastAsia="Times New Roman" w:cs="Times New Roman"/>)"
            R"(<w:sz w:val="24"/><w:szCs w:val="24"/><w:lang w:val="ru-RU" w:eastAsia="en-US" w:bidi="ar-SA"/>)"
            R"(</w:rPr></w:rPrDefault>)"
            R"(<w:pPrDefault><w:pPr><w:spacing w:after="0" w:line="240" w:lineRule="auto"/></w:pPr></w:pPrDefault>)"
            R"(</w:docDefaults>)"
            R"(<w:style w:type="paragraph" w:default="1" w:styleId="Normal"><w:name w:val="Normal"/><w:qFormat/></w:style>)"
            R"(<w:style w:type="character" w:default="1" w:styleId="DefaultParagraphFont"><w:name w:val="Default Paragraph Font"/><w:uiPriority w:val="1"/><w:semiHidden/><w:unhideWhenUsed/></w:style>)"
            R"(<w:style w:type="table" w:default="1" w:styleId="TableNormal"><w:name w:val="Normal Table"/><w:uiPriority w:val="99"/><w:semiHidden/><w:unhideWhenUsed/>)"
            R"(<w:tblPr><w:tblInd w:w="0" w:type="dxa"/><w:tblCellMar><w:top w:w="0" w:type="dxa"/><w:left w:w="108" w:type="dxa"/><w:bottom w:w="0" w:type="dxa"/><w:right w:w="108" w:type="dxa"/></w:tblCellMar></w:tblPr></w:style>)"
            R"(<w:style w:type="numbering" w:default="1" w:styleId="NoList"><w:name w:val="No List"/><w:uiPriority w:val="99"/><w:semiHidden/><w:unhideWhenUsed/></w:style>)"
            R"(</w:styles>)");
    package.write(
        "word/settings.xml",
        declaration +
            R"(<w:settings xmlns:w="http://schemas.openxmlformats.org/wordprocessingml/2006/main">)"
            R"(<w:defaultTabStop w:val="708"/><w:characterSpacingControl w:val="doNotCompress"/>)"
            R"(<w:compat><w:compatSetting w:name="compatibilityMode" w:uri="http://schemas.microsoft.com/office/word" w:val="15"/></w:compat>)"
            R"(</w:settings>)");
    // Packing and reopening gives a new document the same trees, flags and body pointer as a
    // loaded one, and puts the templates above through the same checks.
    auto bytes = package.save();
    if (!bytes)
        return bytes.error();
    return open_bytes(std::move(bytes).value());
}

// Lists paragraphs standing directly in the body; those inside table cells are reached through
// tables().
std::vector<Paragraph> Document::paragraphs() {
    std::vector<Paragraph> out;
    for (xmlNode* node : xml::children(_impl->body, W, "p"))
        out.push_back(Paragraph(node));
    return out;
}

// Tables and paragraphs come as separate lists, so their order relative to one another in the body
// cannot be read from the two results.
std::vector<Table> Document::tables() {
    std::vector<Table> out;
    for (xmlNode* node : xml::children(_impl->body, W, "tbl"))
        out.push_back(Table(node));
    return out;
}

Result<Paragraph> Document::add_paragraph(std::string_view text) {
    if (Status checked = check_text(text); !checked)
        return checked.error();
    xmlNode* body = _impl->body;
    xmlNode* paragraph = new_w(body, "p");
    // The section properties must stay the body's last child.
    xmlNode* last = body->last;
    // Whitespace or comments may follow the last element; they are stepped over so that the
    // section properties are still recognised.
    while (last != nullptr && last->type != XML_ELEMENT_NODE)
        last = last->prev;
    if (last != nullptr && xml::is(last, W, "sectPr"))
        xmlAddPrevSibling(last, paragraph);
    else
        xmlAddChild(body, paragraph);
    // Empty text adds a paragraph with no run at all, whereas set_text() leaves an empty one.
    if (!text.empty())
        fill_run(xmlNewChild(paragraph, paragraph->ns, x("r"), nullptr), text);
    mark_changed(body);
    return Paragraph(paragraph);
}

bool Document::has_styles() const {
    return _impl->styles != nullptr;
}

// Prefers a paragraph style with the expected name wherever it stands in the list; the one flagged
// as default is only remembered until the search ends. Null when there is neither.
xmlNode* Document::Impl::normal_style() const {
    if (!styles)
        return nullptr;
    xmlNode* root = xmlDocGetRootElement(styles.get());
    xmlNode* fallback = nullptr;
    for (xmlNode* style : xml::children(root, W, "style")) {
        // Character, table and numbering styles can be flagged as default too, as the template in
        // blank() shows, so the type has to be tested before the flag.
        if (xml::attr(style, "type", W).value_or("") != "paragraph")
            continue;
        // The name stays "Normal" in every language; the style id may be translated.
        const xmlNode* name = xml::first_child(style, W, "name");
        const std::string value = name ? xml::attr(name, "val", W).value_or("") : "";
        if (value == "Normal" || value == "normal")
            return style;
        if (fallback == nullptr && xml::attr(style, "default", W).value_or("") == "1")
            fallback = style;
    }
    return fallback;
}

// Changes the style only: text whose own run or style names a font keeps that font. The font is
// checked first, then the presence of styles, so a bad size is reported even for a document
// without any.
Status Document::set_normal_font(std::string_view name, double size_pt) {
    auto half = half_points(name, size_pt);
    if (!half)
        return half.error();
    if (!_impl->styles)
        return make_error("the document has no styles");
    xmlNode* style = _impl->normal_style();
    if (style == nullptr)
        return make_error("the document has no \"Normal\" style");
    // A style may lack run properties, as "Normal" in the blank template does; the element is then
    // needed before a font can be set.
    xmlNode* properties = xml::ensure_child(style, "rPr", STYLE_ORDER);
    apply_font(properties, name, half.value());
    return {};
}

// The flags are not cleared, so each later save serializes the changed parts again and further
// edits between saves are included.
Result<std::string> Document::save_to_bytes() {
    Impl& impl = *_impl;
    if (impl.doc_changed)
        impl.package.write(impl.document_part, xml::serialize(impl.doc.get()));
    // This flag can be raised only through the styles tree, so when it is set the tree is present.
    if (impl.styles_changed)
        impl.package.write(impl.styles_part, xml::serialize(impl.styles.get()));
    return impl.package.save();
}

Status Document::save_to_file(const std::string& path) {
    auto bytes = save_to_bytes();
    if (!bytes)
        return bytes.error();
    // The package is complete in memory before the target is touched, so a packing failure leaves
    // an existing file as it was.
    const fileio::Status written =
        fileio::write_file_atomic(fileio::path_from_utf8(path), bytes.value());
    if (!written)
        return file_error(written.error());
    return {};
}

} // namespace fervandix::ooxml

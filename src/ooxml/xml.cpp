/*
 * Wraps libxml2 for reading, querying, editing and writing the XML parts of a package, and
 * resolves the relationships that link those parts. Bytes enter through parse, which hands back an
 * owning document; the query and edit helpers then work on raw nodes that stay owned by that
 * document, and serialize turns the tree back into UTF-8 bytes. At package level, main_part reads
 * the root relationships through read_part, and relationships turns each internal target into a
 * part name by way of resolve_target. Two UTF-8 checks at the end of the node helpers let text be
 * tested before it goes into a tree.
 */
#include "ooxml/xml.h"

#include <libxml/parser.h>
#include <libxml/xmlerror.h>

#include <climits>
#include <cstring>

namespace fervandix::ooxml::xml {

namespace {

const xmlChar* x(const char* text) {
    return reinterpret_cast<const xmlChar*>(text);
}
const char* c(const xmlChar* text) {
    return reinterpret_cast<const char*>(text);
}

// Lets unique_ptr release the parser context on each return path of parse. It frees only the
// context: the document is a separate allocation held by its own DocPtr.
struct CtxtFree {
    void operator()(xmlParserCtxt* ctxt) const { xmlFreeParserCtxt(ctxt); }
};

void ignore_message(void*, const char*, ...) {}

} // namespace

// The initialisers read libxml2's current handler and context before the body replaces them, so
// the destructor can put both back. The handler is shared library state rather than part of one
// parser, so nested guards must end in reverse order of creation.
QuietGenericErrors::QuietGenericErrors()
    : _handler(xmlGenericError), _context(xmlGenericErrorContext) {
    xmlSetGenericErrorFunc(nullptr, ignore_message);
}

QuietGenericErrors::~QuietGenericErrors() {
    xmlSetGenericErrorFunc(_context, _handler);
}

// Succeeds only with a well-formed document that has a root element and no DTD; everything else
// becomes an error naming the part.
Result<DocPtr> parse(std::string_view data, const std::string& part_name) {
    // libxml2 takes the length as an int, so a larger size must be refused before the cast below.
    if (data.size() > static_cast<std::size_t>(INT_MAX))
        return make_error("part \"" + part_name + "\" is too large");
    // Declared ahead of the context, so it is destroyed after it and the old handler returns only
    // once the parser is gone.
    QuietGenericErrors quiet;
    std::unique_ptr<xmlParserCtxt, CtxtFree> ctxt(xmlNewParserCtxt());
    if (!ctxt)
        return make_error("out of memory while reading \"" + part_name + "\"");
    // NONET bars network access, the two NO-message flags stop error and warning reports, and
    // NOCDATA turns CDATA sections into plain text nodes.
    const int options =
        XML_PARSE_NONET | XML_PARSE_NOERROR | XML_PARSE_NOWARNING | XML_PARSE_NOCDATA;
    DocPtr doc(xmlCtxtReadMemory(ctxt.get(), data.data(), static_cast<int>(data.size()),
                                 part_name.c_str(), nullptr, options));
    if (!doc || !ctxt->wellFormed) {
        std::string reason = "not well-formed";
        // The error record belongs to the context, so its message is copied into reason while the
        // context is still alive.
        if (const xmlError* error = xmlCtxtGetLastError(ctxt.get());
            error != nullptr && error->message != nullptr) {
            reason = error->message;
            // libxml2 ends its messages with a newline; trimming it keeps the line number on the
            // same line as the text.
            while (!reason.empty() && (reason.back() == '\n' || reason.back() == ' '))
                reason.pop_back();
            reason += " (line " + std::to_string(error->line) + ")";
        }
        return make_error("malformed XML in \"" + part_name + "\": " + reason);
    }
    if (doc->intSubset != nullptr || doc->extSubset != nullptr)
        return make_error("part \"" + part_name + "\" declares a DTD, which is not allowed");
    if (xmlDocGetRootElement(doc.get()) == nullptr)
        return make_error("part \"" + part_name + "\" has no root element");
    return doc;
}

// The dump allocates its own buffer, which is copied and then released with xmlFree. If the dump
// yields no buffer, the result is an empty string.
std::string serialize(xmlDoc* doc) {
    xmlChar* memory = nullptr;
    int size = 0;
    xmlDocDumpMemoryEnc(doc, &memory, &size, "UTF-8");
    std::string out;
    if (memory != nullptr) {
        out.assign(c(memory), static_cast<std::size_t>(size));
        xmlFree(memory);
    }
    return out;
}

// A null ns matches the name in any namespace, while a non-null ns never matches an element
// without one. A null node gives false, so callers can pass a root or child lookup unchecked.
bool is(const xmlNode* node, const char* ns, const char* name) {
    if (node == nullptr || node->type != XML_ELEMENT_NODE || !xmlStrEqual(node->name, x(name)))
        return false;
    if (ns == nullptr)
        return true;
    return node->ns != nullptr && xmlStrEqual(node->ns->href, x(ns));
}

// Skips text, comments and other non-element nodes. A null parent gives null, whereas next_element
// needs a real node.
xmlNode* first_element(const xmlNode* parent) {
    for (xmlNode* child = parent ? parent->children : nullptr; child; child = child->next) {
        if (child->type == XML_ELEMENT_NODE)
            return child;
    }
    return nullptr;
}

xmlNode* next_element(const xmlNode* node) {
    for (xmlNode* next = node->next; next; next = next->next) {
        if (next->type == XML_ELEMENT_NODE)
            return next;
    }
    return nullptr;
}

xmlNode* first_child(const xmlNode* parent, const char* ns, const char* name) {
    for (xmlNode* child = first_element(parent); child; child = next_element(child)) {
        if (is(child, ns, name))
            return child;
    }
    return nullptr;
}

// Looks at direct children only and keeps document order. The pointers are borrowed from the tree
// and dangle once a node is dropped or the document is freed.
std::vector<xmlNode*> children(const xmlNode* parent, const char* ns, const char* name) {
    std::vector<xmlNode*> out;
    for (xmlNode* child = first_element(parent); child; child = next_element(child)) {
        if (is(child, ns, name))
            out.push_back(child);
    }
    return out;
}

// Keeps a missing attribute (nullopt) apart from an empty one (""). Without ns, only an attribute
// in no namespace is found. libxml2 returns an allocated copy, hence the xmlFree.
std::optional<std::string> attr(const xmlNode* node, const char* name, const char* ns) {
    xmlChar* value = ns ? xmlGetNsProp(node, x(name), x(ns)) : xmlGetNoNsProp(node, x(name));
    if (value == nullptr)
        return std::nullopt;
    std::string out = c(value);
    xmlFree(value);
    return out;
}

void set_attr(xmlNode* node, const char* name, std::string_view value) {
    // A string_view need not end in a null byte, which libxml2 relies on to find the end of the
    // value.
    const std::string copy(value);
    xmlSetProp(node, x(name), x(copy.c_str()));
}

namespace {

// A declaration of `href` with a prefix, visible at `node`; attributes cannot use a default
// namespace, so one is declared on the root element when the document has none.
xmlNs* prefixed_ns(xmlNode* node, const char* href) {
    for (xmlNode* at = node; at && at->type == XML_ELEMENT_NODE; at = at->parent) {
        for (xmlNs* ns = at->nsDef; ns; ns = ns->next) {
            if (ns->prefix != nullptr && xmlStrEqual(ns->href, x(href)))
                return ns;
        }
    }
    xmlNode* root = xmlDocGetRootElement(node->doc);
    std::string prefix = "ns";
    // Tries "ns", then "ns0", "ns1" and so on until the root has no such prefix. With "ns" and
    // "ns0" taken, the new declaration gets "ns1".
    for (int i = 0; xmlSearchNs(node->doc, root, x(prefix.c_str())) != nullptr; ++i)
        prefix = "ns" + std::to_string(i);
    return xmlNewNs(root, x(href), x(prefix.c_str()));
}

} // namespace

void set_ns_attr(xmlNode* node, const char* ns, const char* name, std::string_view value) {
    const std::string copy(value);
    xmlSetNsProp(node, prefixed_ns(node, ns), x(name), x(copy.c_str()));
}

void remove_attr(xmlNode* node, const char* name, const char* ns) {
    xmlAttr* found = ns ? xmlHasNsProp(node, x(name), x(ns)) : xmlHasNsProp(node, x(name), nullptr);
    if (found != nullptr)
        xmlRemoveProp(found);
}

// Joins the text directly under the node; text inside child elements is not included. A null node
// gives an empty string.
std::string text(const xmlNode* node) {
    std::string out;
    for (const xmlNode* child = node ? node->children : nullptr; child; child = child->next) {
        if ((child->type == XML_TEXT_NODE || child->type == XML_CDATA_SECTION_NODE) &&
            child->content != nullptr)
            out += c(child->content);
    }
    return out;
}

// Unlinking comes first because xmlFreeNode does not repair the links of the parent and siblings.
// The whole subtree is freed, so pointers into it become invalid.
void drop(xmlNode* node) {
    xmlUnlinkNode(node);
    xmlFreeNode(node);
}

namespace {

int order_index(const xmlNode* node, std::initializer_list<const char*> order) {
    int index = 0;
    for (const char* name : order) {
        if (xmlStrEqual(node->name, x(name)))
            return index;
        ++index;
    }
    return -1;
}

} // namespace

// Places child before the first sibling that ranks later in order, else at the end. With order {a,
// b, c} and siblings a, c, a new b has rank 1, passes a (0) and lands before c (2). Unlisted
// siblings rank -1 and are passed over; an unlisted child goes before the first listed sibling.
void insert_ordered(xmlNode* parent, xmlNode* child, std::initializer_list<const char*> order) {
    const int wanted = order_index(child, order);
    for (xmlNode* at = first_element(parent); at; at = next_element(at)) {
        if (order_index(at, order) > wanted) {
            xmlAddPrevSibling(at, child);
            return;
        }
    }
    xmlAddChild(parent, child);
}

// Returns the first existing child of that name, so repeated calls do not add duplicates. A new
// child shares the parent's namespace pointer and thus its prefix.
xmlNode* ensure_child(xmlNode* parent, const char* name, std::initializer_list<const char*> order) {
    const char* href = parent->ns ? c(parent->ns->href) : nullptr;
    if (xmlNode* found = first_child(parent, href, name))
        return found;
    xmlNode* child = xmlNewDocNode(parent->doc, parent->ns, x(name), nullptr);
    insert_ordered(parent, child, order);
    return child;
}

namespace {

// Decodes one UTF-8 sequence; returns false on anything malformed (overlong forms, surrogates,
// values above U+10FFFF, truncation).
bool next_code_point(std::string_view text, std::size_t& at, char32_t& out) {
    // The caller must ensure that at lies inside text. On failure at stays where it was, since it
    // moves only after all checks pass.
    const auto byte = [&](std::size_t i) { return static_cast<unsigned char>(text[i]); };
    const unsigned char lead = byte(at);
    int length = 0;
    char32_t value = 0;
    if (lead < 0x80) {
        out = lead;
        ++at;
        return true;
    } else if ((lead & 0xE0) == 0xC0) {
        length = 2;
        value = lead & 0x1F;
    } else if ((lead & 0xF0) == 0xE0) {
        length = 3;
        value = lead & 0x0F;
    } else if ((lead & 0xF8) == 0xF0) {
        length = 4;
        value = lead & 0x07;
    } else {
        return false;
    }
    if (at + static_cast<std::size_t>(length) > text.size())
        return false;
    for (int i = 1; i < length; ++i) {
        const unsigned char next = byte(at + static_cast<std::size_t>(i));
        if ((next & 0xC0) != 0x80)
            return false;
        // Each continuation byte adds six bits: C3 A9 starts as 0x03 and becomes 0xC0 | 0x29 =
        // 0xE9.
        value = (value << 6) | (next & 0x3F);
    }
    // Indexed by sequence length, this is the least value that needs that many bytes. C0 80
    // decodes to 0, below 0x80 for length 2, and is refused as overlong.
    static constexpr char32_t smallest[] = {0, 0, 0x80, 0x800, 0x10000};
    if (value < smallest[length] || value > 0x10FFFF || (value >= 0xD800 && value <= 0xDFFF))
        return false;
    out = value;
    at += static_cast<std::size_t>(length);
    return true;
}

} // namespace

bool valid_utf8(std::string_view text) {
    std::size_t at = 0;
    char32_t cp = 0;
    while (at < text.size()) {
        if (!next_code_point(text, at, cp))
            return false;
    }
    return true;
}

// Stricter than valid_utf8: control characters other than tab, line feed and carriage return fail,
// as do U+FFFE and U+FFFF, because XML 1.0 cannot hold them.
bool valid_xml_text(std::string_view text) {
    std::size_t at = 0;
    char32_t cp = 0;
    while (at < text.size()) {
        if (!next_code_point(text, at, cp))
            return false;
        const bool allowed = cp == 0x9 || cp == 0xA || cp == 0xD || (cp >= 0x20 && cp <= 0xD7FF) ||
                             (cp >= 0xE000 && cp <= 0xFFFD) || cp >= 0x10000;
        if (!allowed)
            return false;
    }
    return true;
}

// Maps "xl/workbook.xml" to "xl/_rels/workbook.xml.rels"; a part at the top level gets "_rels/" in
// front.
std::string rels_name_for(std::string_view part_name) {
    const auto slash = part_name.rfind('/');
    if (slash == std::string_view::npos)
        return "_rels/" + std::string(part_name) + ".rels";
    return std::string(part_name.substr(0, slash)) + "/_rels/" +
           std::string(part_name.substr(slash + 1)) + ".rels";
}

std::string directory_of(std::string_view part_name) {
    const auto slash = part_name.rfind('/');
    return slash == std::string_view::npos ? std::string()
                                           : std::string(part_name.substr(0, slash));
}

// A leading slash means the package root, otherwise the target is relative to source_dir. From
// "xl/worksheets", "../drawings/d.xml" gives "xl/drawings/d.xml". The result has no leading slash.
std::string resolve_target(std::string_view source_dir, std::string_view target) {
    std::string joined;
    if (!target.empty() && target.front() == '/')
        joined = std::string(target.substr(1));
    else if (source_dir.empty())
        joined = std::string(target);
    else
        joined = std::string(source_dir) + "/" + std::string(target);

    std::vector<std::string> parts;
    std::size_t start = 0;
    while (start <= joined.size()) {
        std::size_t end = joined.find('/', start);
        if (end == std::string::npos)
            end = joined.size();
        const std::string piece = joined.substr(start, end - start);
        if (piece == "..") {
            // A ".." at the root has nothing to remove and is ignored, so the result cannot climb
            // above the package.
            if (!parts.empty())
                parts.pop_back();
        } else if (!piece.empty() && piece != ".") {
            parts.push_back(piece);
        }
        start = end + 1;
    }
    std::string out;
    for (const auto& piece : parts) {
        if (!out.empty())
            out += '/';
        out += piece;
    }
    return out;
}

// A missing or differently named root gives an empty list, and missing attributes read as empty
// strings.
std::vector<Relationship> relationships(xmlDoc* rels, std::string_view source_dir) {
    std::vector<Relationship> out;
    xmlNode* root = xmlDocGetRootElement(rels);
    if (!is(root, NS_RELS, "Relationships"))
        return out;
    for (xmlNode* node : children(root, NS_RELS, "Relationship")) {
        Relationship rel;
        rel.id = attr(node, "Id").value_or("");
        rel.type = attr(node, "Type").value_or("");
        const std::string target = attr(node, "Target").value_or("");
        rel.external = attr(node, "TargetMode").value_or("") == "External";
        // External targets lie outside the package, so they stay as written instead of being
        // resolved to part names.
        rel.target = rel.external ? target : resolve_target(source_dir, target);
        out.push_back(std::move(rel));
    }
    return out;
}

Result<DocPtr> read_part(const Package& package, const std::string& part_name) {
    auto data = package.read(part_name);
    if (!data)
        return data.error();
    return parse(data.value(), part_name);
}

// Returns the first internal office document relationship. The kind prefix goes on each error,
// including those passed up from read_part.
Result<std::string> main_part(const Package& package, std::string_view kind) {
    const std::string prefix = "not a " + std::string(kind) + ": ";
    auto root_rels = read_part(package, "_rels/.rels");
    if (!root_rels)
        return make_error(prefix + root_rels.error().message);
    // The root relationships belong to the package itself, so targets resolve from an empty
    // directory.
    for (const auto& rel : relationships(root_rels.value().get(), "")) {
        if (rel.type == REL_OFFICE_DOCUMENT && !rel.external)
            return rel.target;
    }
    return make_error(prefix + "the package names no main part");
}

} // namespace fervandix::ooxml::xml

#pragma once

// Small helpers over libxml2 shared by the workbook and the document. Not part of the layer's
// interface.

#include "ooxml/package.h"
#include "ooxml/result.h"

#include <libxml/tree.h>
#include <libxml/xmlerror.h>

#include <initializer_list>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace fervandix::ooxml::xml {

inline constexpr const char* NS_RELS =
    "http://schemas.openxmlformats.org/package/2006/relationships";
inline constexpr const char* NS_CONTENT_TYPES =
    "http://schemas.openxmlformats.org/package/2006/content-types";
inline constexpr const char* NS_OFFICE_RELS =
    "http://schemas.openxmlformats.org/officeDocument/2006/relationships";
inline constexpr const char* REL_OFFICE_DOCUMENT =
    "http://schemas.openxmlformats.org/officeDocument/2006/relationships/officeDocument";

struct DocFree {
    void operator()(xmlDoc* doc) const { xmlFreeDoc(doc); }
};
using DocPtr = std::unique_ptr<xmlDoc, DocFree>;

// Some libxml2 complaints (encoding errors) bypass the parser options and go to the generic
// handler, which prints to stderr; the reason reaches the caller through the parse error anyway.
// Held while a part is parsed.
class QuietGenericErrors {
  public:
    QuietGenericErrors();
    ~QuietGenericErrors();
    QuietGenericErrors(const QuietGenericErrors&) = delete;
    QuietGenericErrors& operator=(const QuietGenericErrors&) = delete;

  private:
    xmlGenericErrorFunc _handler;
    void* _context;
};

// Parses one part. Refuses a DTD (packages never carry one, and it is the door to entity
// tricks) and never reaches the network.
Result<DocPtr> parse(std::string_view data, const std::string& part_name);
// The part's bytes as UTF-8 with an XML declaration.
std::string serialize(xmlDoc* doc);

bool is(const xmlNode* node, const char* ns, const char* name);
xmlNode* first_child(const xmlNode* parent, const char* ns, const char* name);
std::vector<xmlNode*> children(const xmlNode* parent, const char* ns, const char* name);
xmlNode* first_element(const xmlNode* parent);
xmlNode* next_element(const xmlNode* node);

// Attribute without a namespace, or with the given namespace.
std::optional<std::string> attr(const xmlNode* node, const char* name, const char* ns = nullptr);
void set_attr(xmlNode* node, const char* name, std::string_view value);
// Sets a namespaced attribute, reusing the prefix the document already has for it.
void set_ns_attr(xmlNode* node, const char* ns, const char* name, std::string_view value);
void remove_attr(xmlNode* node, const char* name, const char* ns = nullptr);

// Concatenated text of the node's text children.
std::string text(const xmlNode* node);

// Removes the node from the tree and frees it.
void drop(xmlNode* node);

// Inserts `child` into `parent` so that the children stay in the schema's order: `order` lists
// the local names of the parent's children in their required order; the new child goes before
// the first existing child that must follow it. Unknown existing children are skipped over.
void insert_ordered(xmlNode* parent, xmlNode* child, std::initializer_list<const char*> order);

// Returns the parent's first child with this name, creating it in order when missing.
xmlNode* ensure_child(xmlNode* parent, const char* name, std::initializer_list<const char*> order);

// Accepts only well-formed UTF-8 whose characters XML can carry.
bool valid_xml_text(std::string_view text);
bool valid_utf8(std::string_view text);

// Relationships of one part.
struct Relationship {
    std::string id;
    std::string type;
    std::string target; // resolved to a package entry name (no leading slash)
    bool external = false;
};
std::vector<Relationship> relationships(xmlDoc* rels, std::string_view source_dir);
// "xl/_rels/workbook.xml.rels" for "xl/workbook.xml".
std::string rels_name_for(std::string_view part_name);
std::string directory_of(std::string_view part_name);
// Resolves a relationship target against the source part's directory.
std::string resolve_target(std::string_view source_dir, std::string_view target);

// Reads and parses one part of the package.
Result<DocPtr> read_part(const Package& package, const std::string& part_name);
// The package's main part, named by the officeDocument relationship of "_rels/.rels"; `kind`
// ("workbook", "document") words the error when there is none.
Result<std::string> main_part(const Package& package, std::string_view kind);

} // namespace fervandix::ooxml::xml

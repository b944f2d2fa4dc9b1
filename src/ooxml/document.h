#pragma once

#include "ooxml/result.h"

#include <memory>
#include <string>
#include <string_view>
#include <vector>

struct _xmlNode;

namespace fervandix::ooxml {

// Handles into a Document. They stay valid while the document lives (also across moves of the
// Document object) and the element they point at is not removed (setting a paragraph's text
// removes that paragraph's runs).
class Run {
  public:
    std::string text() const;
    // Font name for every script, and size in points (stored in half-points).
    Status set_font(std::string_view name, double size_pt);

  private:
    friend class Paragraph;
    Run(_xmlNode* node) : _node(node) {}
    _xmlNode* _node;
};

class Paragraph {
  public:
    // Text of the paragraph's runs, with tabs as '\t' and line breaks as '\n'.
    std::string text() const;
    // Replaces every child except the paragraph properties with one run without formatting of
    // its own holding `text`, so the text shows in the paragraph's style.
    Status set_text(std::string_view text);
    // The runs directly inside the paragraph.
    std::vector<Run> runs() const;

  private:
    friend class Document;
    friend class TableCell;
    Paragraph(_xmlNode* node) : _node(node) {}
    _xmlNode* _node;
};

class TableCell {
  public:
    std::vector<Paragraph> paragraphs() const;

  private:
    friend class TableRow;
    TableCell(_xmlNode* node) : _node(node) {}
    _xmlNode* _node;
};

class TableRow {
  public:
    // The row's cells as stored (a cell spanning several grid columns counts once).
    std::vector<TableCell> cells() const;

  private:
    friend class Table;
    TableRow(_xmlNode* node) : _node(node) {}
    _xmlNode* _node;
};

class Table {
  public:
    std::vector<TableRow> rows() const;

  private:
    friend class Document;
    Table(_xmlNode* node) : _node(node) {}
    _xmlNode* _node;
};

// A word-processing package. Parts the program does not change are written back byte-for-byte.
class Document {
  public:
    static Result<Document> open_bytes(std::string bytes);
    static Result<Document> open_file(const std::string& path);
    // An empty A4 document with a "Normal" paragraph style.
    static Result<Document> blank();

    Document(Document&&) noexcept;
    Document& operator=(Document&&) noexcept;
    ~Document();

    // Paragraphs and tables directly in the body; nested ones are reached through their cells.
    std::vector<Paragraph> paragraphs();
    std::vector<Table> tables();
    // Appends a paragraph at the end of the body (before the section properties).
    Result<Paragraph> add_paragraph(std::string_view text);

    bool has_styles() const;
    // Font name and size of the "Normal" paragraph style.
    Status set_normal_font(std::string_view name, double size_pt);

    Result<std::string> save_to_bytes();
    Status save_to_file(const std::string& path);

  private:
    struct Impl;
    explicit Document(std::unique_ptr<Impl> impl);
    std::unique_ptr<Impl> _impl;
};

} // namespace fervandix::ooxml

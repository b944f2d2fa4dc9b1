#include "project/json_reader.h"

#include "utils/text_utils.h"

#include <list>
#include <unordered_set>
#include <utility>

namespace fervandix::project {

using nlohmann::ordered_json;

std::string child_place(std::string_view parent, std::string_view key) {
    std::string out(parent);
    if (!out.empty()) {
        out.push_back('.');
    }
    out.append(key);
    return out;
}

std::string element_place(std::string_view parent, std::size_t index) {
    return std::string(parent) + "[" + std::to_string(index) + "]";
}

namespace {

// A project needs three levels; far deeper nesting only costs memory (the places of nested
// values grow with the depth) and is refused.
constexpr std::size_t MAX_DEPTH = 64;

// Builds the document from parser events. nlohmann's own DOM builder overwrites a repeated key;
// this one keeps the first value and records the place of the repetition instead.
class StrictBuilder : public nlohmann::json_sax<ordered_json> {
  public:
    StrictBuilder(ordered_json& root, std::vector<std::string>& repeated)
        : root_(root), repeated_(repeated) {}

    bool null() override { return put(ordered_json(nullptr)); }
    bool boolean(bool v) override { return put(ordered_json(v)); }
    bool number_integer(number_integer_t v) override { return put(ordered_json(v)); }
    bool number_unsigned(number_unsigned_t v) override { return put(ordered_json(v)); }
    bool number_float(number_float_t v, const string_t&) override { return put(ordered_json(v)); }
    bool string(string_t& v) override { return put(ordered_json(std::move(v))); }
    bool binary(binary_t&) override { return false; } // never produced by the text parser

    bool start_object(std::size_t) override { return open(ordered_json::object()); }
    bool start_array(std::size_t) override { return open(ordered_json::array()); }
    bool end_object() override { return close(); }
    bool end_array() override { return close(); }

    bool key(string_t& k) override {
        Frame& f = frames_.back();
        f.pending_key = k;
        f.pending_repeated = !f.keys.insert(k).second;
        if (f.pending_repeated) {
            repeated_.push_back(child_place(f.place, k));
        }
        return true;
    }

    bool parse_error(std::size_t position, const std::string& last_token,
                     const nlohmann::detail::exception& ex) override {
        error_position = position;
        error_token = last_token;
        error_id = ex.id;
        error_what = ex.what();
        return false;
    }

    bool too_deep = false;
    std::size_t error_position = 0;
    std::string error_token;
    int error_id = 0;
    std::string error_what;

  private:
    struct Frame {
        ordered_json* node;
        std::string place;
        std::unordered_set<std::string> keys; // object keys seen so far
        std::string pending_key;
        bool pending_repeated = false;
    };

    // The place the next value takes; only containers need it, for the places of their keys.
    std::string next_place() const {
        if (frames_.empty()) {
            return {};
        }
        const Frame& f = frames_.back();
        return f.node->is_array() ? element_place(f.place, f.node->size())
                                  : child_place(f.place, f.pending_key);
    }

    // Stores a value where the parser is and returns where it went.
    ordered_json* store(ordered_json&& v) {
        if (frames_.empty()) {
            root_ = std::move(v);
            return &root_;
        }
        Frame& f = frames_.back();
        if (f.node->is_array()) {
            f.node->push_back(std::move(v));
            return &f.node->back();
        }
        if (f.pending_repeated) {
            discarded_.push_back(std::move(v));
            return &discarded_.back();
        }
        // Append without ordered_map's linear search for an existing key: the key set above
        // has already ruled that out, and large objects would otherwise cost quadratic time.
        auto& items = f.node->get_ref<ordered_json::object_t&>();
        auto& vec = static_cast<std::vector<ordered_json::object_t::value_type,
                                            ordered_json::object_t::allocator_type>&>(items);
        vec.emplace_back(f.pending_key, std::move(v));
        return &vec.back().second;
    }

    bool put(ordered_json&& v) {
        store(std::move(v));
        return true;
    }

    bool open(ordered_json&& container) {
        if (frames_.size() >= MAX_DEPTH) {
            too_deep = true;
            return false;
        }
        std::string place = next_place();
        ordered_json* node = store(std::move(container));
        frames_.push_back(Frame{node, std::move(place), {}, {}, false});
        return true;
    }

    bool close() {
        frames_.pop_back();
        return true;
    }

    ordered_json& root_;
    std::vector<std::string>& repeated_;
    std::vector<Frame> frames_;
    std::list<ordered_json> discarded_; // values of repeated keys; stable addresses
};

// The character at a byte offset, whole even when it takes several bytes.
std::string character_at(std::string_view text, std::size_t at) {
    if (at >= text.size()) {
        return {};
    }
    std::size_t end = at + 1;
    while (end < text.size() && (static_cast<unsigned char>(text[end]) & 0xC0) == 0x80) {
        ++end;
    }
    return std::string(text.substr(at, end - at));
}

// Russian wording for the parser's complaint. The parser reports in English; the text is
// matched on the stable fragments of its messages.
std::string describe(const StrictBuilder& b, std::string_view text, std::size_t at) {
    const std::string& w = b.error_what;
    const auto has = [&w](const char* s) { return w.find(s) != std::string::npos; };
    if (b.error_id == 406 || has("number overflow")) {
        return "число не помещается в диапазон double: " + b.error_token;
    }
    if (has("ill-formed UTF-8")) {
        return "недопустимая последовательность UTF-8";
    }
    if (has("control character")) {
        return "управляющий символ внутри строки должен быть экранирован";
    }
    if (has("surrogate")) {
        return "непарный суррогат в \\u-последовательности";
    }
    if (has("'\\u' must be followed")) {
        return "после \\u нужны четыре шестнадцатеричные цифры";
    }
    if (has("after backslash")) {
        return "недопустимый символ после обратной косой черты";
    }
    if (has("missing closing quote")) {
        return "строка не закрыта кавычкой";
    }
    if (has("invalid number")) {
        return "неверная запись числа";
    }
    if (has("unexpected end of input")) {
        return "неожиданный конец данных";
    }
    if (has("expected end of input")) {
        return "лишние символы после конца данных";
    }
    if (has("invalid literal")) {
        return "неизвестное слово (допустимы true, false и null)";
    }
    const std::string c = character_at(text, at);
    if (!c.empty() && text::is_valid_utf8(c) && static_cast<unsigned char>(c[0]) >= 0x20) {
        return "синтаксическая ошибка: неожиданный символ «" + c + "»";
    }
    return "синтаксическая ошибка";
}

// Byte offset of the bracket that opens a level deeper than MAX_DEPTH.
std::size_t too_deep_offset(std::string_view text) {
    std::size_t depth = 0;
    bool in_string = false;
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        if (in_string) {
            if (c == '\\') {
                ++i;
            } else if (c == '"') {
                in_string = false;
            }
        } else if (c == '"') {
            in_string = true;
        } else if (c == '{' || c == '[') {
            if (++depth > MAX_DEPTH) {
                return i;
            }
        } else if (c == '}' || c == ']') {
            --depth;
        }
    }
    return text.size();
}

// Byte offset of the character the parser stopped at. The parser's position counts the bytes
// it has consumed, the offending one included.
std::size_t stop_offset(std::string_view text, std::size_t consumed) {
    const std::size_t at = consumed == 0 ? 0 : consumed - 1;
    return at > text.size() ? text.size() : at;
}

// 1-based line and column (in characters) of a byte offset.
std::pair<std::size_t, std::size_t> line_column(std::string_view text, std::size_t at) {
    std::size_t line = 1;
    std::size_t line_start = 0;
    for (std::size_t i = 0; i < at; ++i) {
        if (text[i] == '\n') {
            ++line;
            line_start = i + 1;
        }
    }
    if (line == 1 && text.substr(0, 3) == "\xEF\xBB\xBF" && at >= 3) {
        line_start = 3; // a byte order mark is not a visible column
    }
    std::size_t column = 1;
    for (std::size_t i = line_start; i < at; ++i) {
        if ((static_cast<unsigned char>(text[i]) & 0xC0) != 0x80) {
            ++column;
        }
    }
    return {line, column};
}

} // namespace

JsonDocument read_json(std::string_view text) {
    JsonDocument doc;
    StrictBuilder builder(doc.value, doc.repeated_keys);
    const bool ok = ordered_json::sax_parse(text.begin(), text.end(), &builder,
                                            nlohmann::json::input_format_t::json, true);
    if (builder.too_deep) {
        const auto [line, column] = line_column(text, too_deep_offset(text));
        doc.error = JsonSyntaxError{line, column,
                                    "вложенность глубже " + std::to_string(MAX_DEPTH) + " уровней"};
    } else if (!ok) {
        const std::size_t at = stop_offset(text, builder.error_position);
        const auto [line, column] = line_column(text, at);
        doc.error = JsonSyntaxError{line, column, describe(builder, text, at)};
    }
    if (doc.error) {
        doc.value = nullptr;
        doc.repeated_keys.clear();
    }
    return doc;
}

} // namespace fervandix::project

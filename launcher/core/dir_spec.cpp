/*
 * Expands path specs with {NAME} placeholders into a fixed, null-terminated buffer. Expander
 * copies literal text, collects the name between braces and hands it to placeholder(), which
 * appends the value at the current end. Names derived from the program path run a nested Expander
 * on the rest of the same buffer and then trim the result. Environment variables, where set, take
 * precedence for the process id and the start time.
 */
#include "dir_spec.h"

#include "version_info.h"

#include <algorithm>
#include <vector>

namespace fervandix::launcher {

namespace {

// Folds ASCII letters only, so matching does not depend on the locale.
char16_t fold(char16_t unit) {
    return (unit >= u'a' && unit <= u'z') ? static_cast<char16_t>(unit - u'a' + u'A') : unit;
}

// Only `name` is folded, so `upper` must already be in capitals: "pid" matches "PID", but not with
// the two swapped.
bool same_name(std::u16string_view name, std::u16string_view upper) {
    return name.size() == upper.size() &&
           std::equal(name.begin(), name.end(), upper.begin(),
                      [](char16_t a, char16_t b) { return fold(a) == b; });
}

// The length test runs first so that text + length - 4 cannot point before the start of the text.
bool ends_with_exe(const char16_t* text, std::size_t length) {
    return length > 3 && same_name(std::u16string_view(text + length - 4, 4), u".EXE");
}

bool all_digits(std::u16string_view text) {
    return std::all_of(text.begin(), text.end(), [](char16_t u) { return u >= u'0' && u <= u'9'; });
}

// Keeps length_ below capacity_, so there is always a slot for the terminator. length_ is not
// reset by run(), so an object serves one expansion.
class Expander {
  public:
    Expander(Platform& platform, char16_t* out, std::size_t capacity)
        : platform_(platform), out_(out), capacity_(capacity) {}

    bool run(std::u16string_view spec, std::size_t& length) {
        if (capacity_ == 0) {
            return false;
        }
        bool in_placeholder = false;
        std::u16string name;
        for (char16_t unit : spec) {
            // A null inside the spec ends it, as it would end a C string.
            if (unit == 0) {
                break;
            }
            // A second "{" starts the name afresh, so "{TE{PID}" expands as "{PID}". A brace
            // cannot be written as literal text.
            if (unit == u'{') {
                in_placeholder = true;
                name.clear();
            } else if (unit == u'}') {
                // A "}" only ever closes a placeholder; a stray one looks up the empty name
                // and fails like any unknown name.
                in_placeholder = false;
                if (!placeholder(name)) {
                    return false;
                }
                name.clear();
            } else if (in_placeholder) {
                name.push_back(unit);
            } else {
                // One unit stays free for the terminator: a capacity of 4 takes 3 literal units.
                if (length_ + 1 >= capacity_) {
                    return false;
                }
                out_[length_++] = unit;
            }
        }
        // An unfinished placeholder at the end is dropped.
        out_[length_] = 0;
        length = length_;
        return true;
    }

  private:
    void append(std::u16string_view value) {
        // The subtraction cannot wrap, because length_ stays below capacity_; adding to
        // value.size() instead could overflow.
        if (value.size() > capacity_ - length_ - 1) {
            platform_.abort_process();
        }
        std::copy(value.begin(), value.end(), out_ + length_);
        length_ += value.size();
        out_[length_] = 0;
    }

    // Lets a spec write its own separator after a folder: "C:\Temp\" becomes "C:\Temp", so
    // "{TEMP}\x" has one backslash. It works on the whole output, so with an empty value it also
    // removes backslashes written before the placeholder.
    void strip_trailing_backslashes() {
        while (length_ > 0 && out_[length_ - 1] == u'\\') {
            --length_;
        }
        out_[length_] = 0;
    }

    // Expands "{PROGRAM}" at the current end and returns the number of units it added.
    bool append_program(std::size_t& added) {
        // The nested run leaves this object's length_ alone, so the caller can shorten `added`
        // before it commits the text.
        Expander nested(platform_, out_ + length_, capacity_ - length_);
        return nested.run(u"{PROGRAM}", added);
    }

    bool placeholder(std::u16string_view name) {
        if (same_name(name, u"TEMP")) {
            append(platform_.temp_directory());
            strip_trailing_backslashes();
        } else if (same_name(name, u"PROGRAM")) {
            append(platform_.program_argument());
        } else if (same_name(name, u"PROGRAM_BASE")) {
            std::size_t added = 0;
            if (!append_program(added)) {
                return false;
            }
            // "C:\app\tool.exe" has 15 units; dropping 4 leaves "C:\app\tool".
            if (ends_with_exe(out_ + length_, added)) {
                added -= 4;
            }
            length_ += added;
            out_[length_] = 0;
        } else if (same_name(name, u"PROGRAM_DIR")) {
            std::size_t added = 0;
            if (!append_program(added)) {
                return false;
            }
            // Cuts at the last backslash: for "C:\app\tool.exe" `added` drops from 15 to 6,
            // leaving "C:\app". Without a backslash the whole text stays.
            for (std::size_t i = added; i > 0; --i) {
                if (out_[length_ + i - 1] == u'\\') {
                    added = i - 1;
                    break;
                }
            }
            length_ += added;
            out_[length_] = 0;
        } else if (same_name(name, u"PID")) {
            if (auto parent = environment_value(platform_, VAR_PARENT)) {
                // The value becomes part of a path, so separators and dots must not get in through
                // the variable.
                if (!all_digits(*parent)) {
                    platform_.abort_process();
                }
                append(*parent);
            } else {
                append(decimal(platform_.current_process_id()));
            }
        } else if (same_name(name, u"HOME") || same_name(name, u"CACHE_DIR")) {
            const auto folder = platform_.known_folder(
                same_name(name, u"HOME") ? KnownFolder::Profile : KnownFolder::LocalAppData);
            if (!folder) {
                return false;
            }
            append(*folder);
            strip_trailing_backslashes();
        } else if (same_name(name, u"COMPANY")) {
            append(u"" FERVANDIX_LAUNCHER_COMPANY);
        } else if (same_name(name, u"PRODUCT")) {
            append(u"" FERVANDIX_LAUNCHER_PRODUCT);
        } else if (same_name(name, u"VERSION")) {
            append(u"" FERVANDIX_LAUNCHER_VERSION);
        } else if (same_name(name, u"TIME")) {
            if (auto start = environment_value(platform_, VAR_START)) {
                append(*start);
            } else {
                // Stored so that later expansions and the child see the same start time.
                const std::u16string now = decimal(platform_.system_time());
                platform_.write_variable(VAR_START, now);
                append(now);
            }
        } else {
            return false;
        }
        return true;
    }

    Platform& platform_;
    char16_t* out_;
    std::size_t capacity_;
    std::size_t length_ = 0;
};

} // namespace

bool expand_spec(Platform& platform, std::u16string_view spec, char16_t* out,
                 std::size_t capacity) {
    std::size_t length = 0;
    return Expander(platform, out, capacity).run(spec, length);
}

std::optional<std::u16string> expand_spec(Platform& platform, std::u16string_view spec) {
    std::vector<char16_t> buffer(PATH_CAPACITY);
    if (!expand_spec(platform, spec, buffer.data(), buffer.size())) {
        return std::nullopt;
    }
    // Copies up to the first null, which run() has written whenever it returns true.
    return std::u16string(buffer.data());
}

} // namespace fervandix::launcher

/*
 * Answers the launcher's system queries from plain public fields, so a test sets a field before
 * the call and needs no real Windows. Variables live in a map that the code under test reads and
 * changes, which lets a test seed a value and later look up what was stored. The two calls that
 * end the launcher throw, so control never returns to the caller.
 */
#pragma once

#include "platform.h"

#include <map>
#include <optional>
#include <string>

// Scripted stand-in for the Windows services. abort_process() and fail_expansion() throw, so a
// test can observe that the launcher would have ended.
struct Aborted {};
struct ExpansionFailed {
    std::u16string spec;
};

class FakePlatform : public fervandix::launcher::Platform {
  public:
    std::u16string temp = u"C:\\Temp\\\\";
    std::u16string program = u"C:\\Apps\\Fervandix.EXE";
    std::optional<std::u16string> home = std::u16string(u"C:\\Users\\Иван\\");
    std::optional<std::u16string> cache = std::u16string(u"C:\\Users\\Иван\\AppData\\Local\\");
    std::uint32_t pid = 4242;
    std::int64_t now = 133000000000000001;
    // The transparent comparator std::less<> lets find() take a string_view without building a
    // std::string.
    std::map<std::string, std::u16string, std::less<>> environment;

    std::u16string temp_directory() override { return temp; }
    std::u16string program_argument() override { return program; }
    std::optional<std::u16string> known_folder(fervandix::launcher::KnownFolder f) override {
        // Any folder other than Profile gets the cache value.
        return f == fervandix::launcher::KnownFolder::Profile ? home : cache;
    }
    std::uint32_t current_process_id() override { return pid; }
    std::int64_t system_time() override { return now; }
    std::optional<std::u16string> read_variable(std::string_view name) override {
        auto it = environment.find(name);
        if (it == environment.end()) {
            return std::nullopt;
        }
        return it->second;
    }
    void write_variable(std::string_view name, const std::u16string& value) override {
        environment[std::string(name)] = value;
    }
    void remove_variable(std::string_view name) override {
        // An absent name is left alone, so removing twice does no harm.
        if (auto it = environment.find(name); it != environment.end()) {
            environment.erase(it);
        }
    }
    [[noreturn]] void abort_process() override { throw Aborted{}; }
    [[noreturn]] void fail_expansion(std::u16string_view spec) override {
        throw ExpansionFailed{std::u16string(spec)};
    }
};

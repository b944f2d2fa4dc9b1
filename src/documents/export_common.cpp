#include "documents/export_common.h"

#include "ooxml/file_io.h"
#include "utils/number_format.h"
#include "utils/resource_utils.h"

#include <array>
#include <atomic>
#include <cerrno>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <random>
#include <system_error>
#include <utility>

#ifdef _WIN32
#include <fcntl.h>
#include <io.h>
#include <process.h>
#include <sys/stat.h>
#else
#include <unistd.h>
#endif

namespace fervandix::documents {

namespace fs = std::filesystem;

namespace {

bool starts_with(std::string_view text, std::string_view prefix) {
    return text.substr(0, prefix.size()) == prefix;
}

bool contains(std::string_view text, std::string_view part) {
    return text.find(part) != std::string_view::npos;
}

// The operating system's reason, as the layer passes it on (POSIX texts are English; Windows
// gives them in the language of the system, which is kept).
std::string russian_system_reason(std::string_view reason) {
    static constexpr std::array<std::pair<std::string_view, std::string_view>, 16> KNOWN{{
        {"No such file or directory", "нет такого файла или папки"},
        {"Permission denied", "нет прав на запись"},
        {"Operation not permitted", "действие запрещено"},
        {"Read-only file system", "диск доступен только для чтения"},
        {"No space left on device", "на диске нет места"},
        {"Is a directory", "по этому пути находится папка"},
        {"Not a directory", "часть пути не является папкой"},
        {"File name too long", "слишком длинное имя файла"},
        {"Too many levels of symbolic links", "слишком много символических ссылок в пути"},
        {"Input/output error", "ошибка ввода-вывода"},
        {"Disk quota exceeded", "превышена дисковая квота"},
        {"Text file busy", "файл занят другой программой"},
        {"Device or resource busy", "файл занят другой программой"},
        {"File exists", "файл уже существует"},
        {"Invalid argument", "недопустимое имя или путь"},
        {"Cross-device link", "папки находятся на разных дисках"},
    }};
    for (const auto& [english, russian] : KNOWN) {
        if (reason == english)
            return std::string(russian);
    }
    return std::string(reason);
}

// "what \"path\": reason" as the file functions of the layer write it.
bool split_file_error(std::string_view message, std::string_view what, std::string& path,
                      std::string& reason) {
    const std::string head = std::string(what) + " \"";
    if (!starts_with(message, head))
        return false;
    const auto end = message.rfind("\": ");
    if (end == std::string_view::npos || end < head.size()) {
        path = std::string(message.substr(head.size()));
        if (!path.empty() && path.back() == '"')
            path.pop_back();
        reason.clear();
        return true;
    }
    path = std::string(message.substr(head.size(), end - head.size()));
    reason = std::string(message.substr(end + 3));
    return true;
}

std::string russian_message(std::string_view message) {
    std::string path;
    std::string reason;
    static constexpr std::array<std::pair<std::string_view, std::string_view>, 3> FILE_ACTIONS{{
        {"cannot save", "не удалось записать файл"},
        {"cannot open", "не удалось открыть файл"},
        {"cannot read", "не удалось прочитать файл"},
    }};
    for (const auto& [what, russian] : FILE_ACTIONS) {
        if (split_file_error(message, what, path, reason)) {
            std::string out = std::string(russian) + " «" + path + "»";
            if (!reason.empty())
                out += ": " + russian_system_reason(reason);
            return out;
        }
    }
    if (starts_with(message, "invalid file name"))
        return "недопустимое имя файла";
    // Opening a file wraps the package's reason in the file's name.
    if (starts_with(message, "\"")) {
        const auto end = message.find("\": ");
        if (end != std::string_view::npos)
            return "«" + std::string(message.substr(1, end - 1)) +
                   "»: " + russian_message(message.substr(end + 3));
    }
    if (contains(message, "zip archive") || contains(message, "read the archive") ||
        contains(message, "archive has no entry") || contains(message, "is damaged") ||
        contains(message, "shorter than its recorded size") || contains(message, "malformed XML") ||
        contains(message, "not a workbook") || contains(message, "not a document") ||
        contains(message, "has no body") || contains(message, "no main part") ||
        contains(message, "has no root element") || contains(message, "declares a DTD") ||
        contains(message, "is not a worksheet") || contains(message, "has no sheets") ||
        contains(message, "has no part in the package") || contains(message, "appears twice") ||
        starts_with(message, "invalid "))
        return "файл повреждён или не является документом нужного вида";
    if (starts_with(message, "cell text is not valid UTF-8"))
        return "текст ячейки содержит недопустимые символы";
    if (starts_with(message, "cell text is longer than"))
        return "текст ячейки длиннее 32 767 знаков";
    if (starts_with(message, "paragraph text"))
        return "текст абзаца содержит недопустимые символы";
    if (contains(message, "NaN or infinity"))
        return "в ячейку нельзя записать бесконечное или неопределённое число";
    if (contains(message, "out of memory"))
        return "недостаточно памяти";
    if (contains(message, "too large"))
        return "документ слишком велик";
    if (starts_with(message, "cannot write the archive") ||
        starts_with(message, "cannot compress") || starts_with(message, "cannot read back"))
        return "не удалось упаковать документ";
    if (starts_with(message, "cell ") && contains(message, "outside"))
        return "ячейка вне листа";
    return "внутренняя ошибка (" + std::string(message) + ")";
}

} // namespace

std::string russian_reason(const ooxml::Error& error) {
    return russian_message(error.message);
}

Failure failure_from(const ooxml::Error& error) {
    return Failure{russian_reason(error), error.kind == ooxml::ErrorKind::AccessDenied};
}

std::vector<std::string_view> template_candidates(TemplateKind kind) {
    switch (kind) {
    case TemplateKind::CalculationTable:
        return {"ТТР - шаблон.xlsx", "ТТР – шаблон.xlsx", "ТТР - Участок 1.xlsx",
                "ТТР – Участок 1.xlsx"};
    case TemplateKind::PipeSpecification:
        return {"Спецификация - Участок 1.xlsx", "Спецификация – Участок 1.xlsx"};
    case TemplateKind::RoofSpecification:
        return {"Спецификация-кровля - Участок 1.xlsx", "Спецификация-кровля – Участок 1.xlsx"};
    case TemplateKind::Questionnaire:
        return {"Опросный лист - шаблон.docx", "Опросный лист – шаблон.docx",
                "Опросный лист - Участок 1.docx", "Опросный лист – Участок 1.docx"};
    }
    return {};
}

fs::path default_assets_dir() {
    return utils::resource_path("assets");
}

std::optional<fs::path> find_template(TemplateKind kind, const fs::path& assets_dir) {
    for (std::string_view name : template_candidates(kind)) {
        const fs::path candidate = assets_dir / path_from_utf8(name);
        std::error_code ec;
        if (fs::exists(candidate, ec) && !ec)
            return candidate;
    }
    return std::nullopt;
}

Built<ooxml::Workbook> open_template_or_blank(TemplateKind kind, const fs::path& assets_dir,
                                              std::string_view blank_title) {
    Built<ooxml::Workbook> out;
    if (const auto path = find_template(kind, assets_dir)) {
        auto opened = ooxml::Workbook::open_file(path_to_utf8(*path));
        if (opened.ok()) {
            out.document.emplace(std::move(opened).value());
            return out;
        }
    }
    auto blank = ooxml::Workbook::blank(blank_title);
    if (!blank.ok()) {
        out.failure = failure_from(blank.error());
        return out;
    }
    out.document.emplace(std::move(blank).value());
    return out;
}

std::optional<Failure> save_workbook(ooxml::Workbook& workbook, const std::string& path) {
    const ooxml::Status saved = workbook.save_to_file(path);
    if (!saved.ok())
        return failure_from(saved.error());
    return std::nullopt;
}

std::optional<Failure> save_document(ooxml::Document& document, const std::string& path) {
    const ooxml::Status saved = document.save_to_file(path);
    if (!saved.ok())
        return failure_from(saved.error());
    return std::nullopt;
}

namespace {

#ifdef _WIN32
int process_id() {
    return _getpid();
}
#else
int process_id() {
    return static_cast<int>(::getpid());
}
#endif

std::FILE* open_exclusive(const fs::path& path) {
#ifdef _WIN32
    // The C runtime every Windows has knows no "x" in a mode; the exclusive creation is asked
    // for below the stream instead.
    const int fd =
        _wopen(path.c_str(), _O_WRONLY | _O_CREAT | _O_EXCL | _O_BINARY, _S_IREAD | _S_IWRITE);
    if (fd < 0)
        return nullptr;
    std::FILE* file = _fdopen(fd, "wb");
    if (file == nullptr)
        _close(fd);
    return file;
#else
    return std::fopen(path.c_str(), "wbx");
#endif
}

} // namespace

std::optional<Failure> replace_file(const fs::path& path, std::string_view bytes) {
    static std::atomic<unsigned> counter{0};
    std::random_device entropy;
    const fs::path folder = path.parent_path().empty() ? fs::path(".") : path.parent_path();
    const std::string shown = path_to_utf8(path);
    std::FILE* file = nullptr;
    fs::path temp;
    int last_errno = 0;
    // "x" opens only a name that does not exist yet, links included, so nobody can have
    // prepared the temporary file either.
    for (int attempt = 0; attempt < 100 && file == nullptr; ++attempt) {
        temp = folder / path_from_utf8("." + path_to_utf8(path.filename()) + ".tmp-" +
                                       std::to_string(process_id()) + "-" +
                                       std::to_string(counter++) + "-" + std::to_string(entropy()));
        errno = 0;
        file = open_exclusive(temp);
        last_errno = errno;
        if (file == nullptr && last_errno != EEXIST)
            break;
    }
    auto failed = [&](int code) {
        const std::string reason = std::generic_category().message(code);
        const bool locked = code == EACCES || code == EPERM || code == EROFS;
        return Failure{"не удалось записать файл «" + shown + "»: " + russian_system_reason(reason),
                       locked};
    };
    if (file == nullptr)
        return failed(last_errno != 0 ? last_errno : EIO);
    const bool written = std::fwrite(bytes.data(), 1, bytes.size(), file) == bytes.size();
    const int write_errno = errno;
    const bool closed = std::fclose(file) == 0;
    if (!written || !closed) {
        std::error_code ignored;
        fs::remove(temp, ignored);
        return failed(write_errno != 0 ? write_errno : EIO);
    }
    std::error_code ec;
    fs::rename(temp, path, ec);
    if (ec) {
        std::error_code ignored;
        fs::remove(temp, ignored);
        return failed(ec.value());
    }
    return std::nullopt;
}

double round_to(double value, int decimals) {
    if (!std::isfinite(value))
        return value;
    const std::string text = numfmt::fixed(value, decimals);
    double out = value;
    // from_chars reads a point whatever the process locale says.
    std::from_chars(text.data(), text.data() + text.size(), out);
    return out;
}

fs::path path_from_utf8(std::string_view text) {
    return fs::path(std::u8string(text.begin(), text.end()));
}

std::string path_to_utf8(const fs::path& path) {
    const std::u8string text = path.u8string();
    return std::string(text.begin(), text.end());
}

} // namespace fervandix::documents

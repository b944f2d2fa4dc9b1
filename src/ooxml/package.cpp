#include "ooxml/package.h"

#include <zip.h>
#include <zlib.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>

namespace fervandix::ooxml {

namespace {

std::string zip_error_text(zip_error_t* error) {
    std::string text = zip_error_strerror(error);
    zip_error_fini(error);
    return text;
}

struct ArchiveCloser {
    void operator()(zip_t* archive) const { zip_discard(archive); }
};
using ArchivePtr = std::unique_ptr<zip_t, ArchiveCloser>;

struct FileCloser {
    void operator()(zip_file_t* file) const { zip_fclose(file); }
};

// 1980-01-01 00:00, the earliest zip time: new entries get it so that saving the same content
// twice gives the same bytes.
constexpr zip_uint16_t FIXED_DOS_TIME = 0;
constexpr zip_uint16_t FIXED_DOS_DATE = (0 << 9) | (1 << 5) | 1;

// Entry data deflated here, handed to libzip as already compressed. libzip would otherwise
// compress a replaced entry at its slowest level whatever level is asked for; this way every
// written entry gets the same level and libzip only copies bytes.
struct Deflated {
    std::string data;
    zip_stat_t stat{};
    std::size_t offset = 0;
    zip_error_t error{};
};

constexpr int DEFLATE_LEVEL = 6;
// A part of a megabyte or more is a sheet holding a large table: packing it at the usual level
// takes four times as long as at this one, for a file about a fifth smaller (a 9.6 MB sheet of
// 230 000 cells: 25 ms and 1.22 MB against 112 ms and 1.00 MB).
constexpr int LARGE_DEFLATE_LEVEL = 2;
constexpr std::size_t LARGE_ENTRY = std::size_t{1} << 20;

Deflated* deflate_entry(const std::string& content) {
    auto entry = std::make_unique<Deflated>();
    z_stream stream{};
    const int level = content.size() >= LARGE_ENTRY ? LARGE_DEFLATE_LEVEL : DEFLATE_LEVEL;
    if (deflateInit2(&stream, level, Z_DEFLATED, -MAX_WBITS, 8, Z_DEFAULT_STRATEGY) != Z_OK)
        return nullptr;
    stream.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(content.data()));
    stream.avail_in = static_cast<uInt>(content.size());
    // The output grows as it comes instead of being sized for the worst case up front: a large
    // part packs to a tenth of its size, and untouched room still costs time to clear.
    int result = Z_OK;
    std::size_t chunk = std::max<std::size_t>(content.size() / 8, 4096);
    while (result == Z_OK || result == Z_BUF_ERROR) {
        const std::size_t used = stream.total_out;
        entry->data.resize(used + chunk);
        stream.next_out = reinterpret_cast<Bytef*>(entry->data.data() + used);
        stream.avail_out = static_cast<uInt>(chunk);
        const uInt before = stream.avail_out;
        result = deflate(&stream, Z_FINISH);
        if (result == Z_BUF_ERROR && stream.avail_out == before)
            break; // no progress: cannot happen with room to write
        chunk = std::max(chunk, used / 2);
    }
    entry->data.resize(stream.total_out);
    deflateEnd(&stream);
    if (result != Z_STREAM_END)
        return nullptr;

    zip_stat_init(&entry->stat);
    entry->stat.valid = ZIP_STAT_SIZE | ZIP_STAT_COMP_SIZE | ZIP_STAT_COMP_METHOD | ZIP_STAT_CRC;
    entry->stat.size = content.size();
    entry->stat.comp_size = entry->data.size();
    entry->stat.comp_method = ZIP_CM_DEFLATE;
    entry->stat.crc = static_cast<zip_uint32_t>(
        crc32(crc32(0, nullptr, 0), reinterpret_cast<const Bytef*>(content.data()),
              static_cast<uInt>(content.size())));
    zip_error_init(&entry->error);
    return entry.release();
}

zip_int64_t deflated_source(void* state, void* data, zip_uint64_t length, zip_source_cmd_t cmd) {
    auto* entry = static_cast<Deflated*>(state);
    switch (cmd) {
    case ZIP_SOURCE_OPEN:
        entry->offset = 0;
        return 0;
    case ZIP_SOURCE_READ: {
        const std::size_t left = entry->data.size() - entry->offset;
        const std::size_t count = std::min<std::size_t>(left, static_cast<std::size_t>(length));
        std::memcpy(data, entry->data.data() + entry->offset, count);
        entry->offset += count;
        return static_cast<zip_int64_t>(count);
    }
    case ZIP_SOURCE_CLOSE:
        return 0;
    case ZIP_SOURCE_STAT:
        if (length < sizeof(zip_stat_t))
            return -1;
        std::memcpy(data, &entry->stat, sizeof(zip_stat_t));
        return sizeof(zip_stat_t);
    case ZIP_SOURCE_ERROR:
        return zip_error_to_data(&entry->error, data, length);
    case ZIP_SOURCE_FREE:
        zip_error_fini(&entry->error);
        delete entry;
        return 0;
    case ZIP_SOURCE_SUPPORTS:
        return zip_source_make_command_bitmap(ZIP_SOURCE_OPEN, ZIP_SOURCE_READ, ZIP_SOURCE_CLOSE,
                                              ZIP_SOURCE_STAT, ZIP_SOURCE_ERROR, ZIP_SOURCE_FREE,
                                              -1);
    default:
        zip_error_set(&entry->error, ZIP_ER_OPNOTSUPP, 0);
        return -1;
    }
}

} // namespace

struct Package::Archive {
    ArchivePtr zip;
    std::vector<std::string> names; // index -> name
};

Package::Package() = default;
Package::Package(Package&&) noexcept = default;
Package& Package::operator=(Package&&) noexcept = default;
Package::~Package() = default;

Package Package::create() {
    return Package();
}

Result<Package> Package::open(std::string bytes) {
    Package package;
    package._bytes = std::make_shared<const std::string>(std::move(bytes));
    const std::string& data = *package._bytes;

    zip_error_t error;
    zip_error_init(&error);
    zip_source_t* source = zip_source_buffer_create(data.data(), data.size(), 0, &error);
    if (source == nullptr)
        return make_error("cannot read the archive: " + zip_error_text(&error));
    zip_t* archive = zip_open_from_source(source, ZIP_RDONLY | ZIP_CHECKCONS, &error);
    if (archive == nullptr) {
        zip_source_free(source);
        return make_error("not a valid zip archive: " + zip_error_text(&error));
    }
    zip_error_fini(&error);

    package._archive = std::make_unique<Archive>();
    package._archive->zip.reset(archive);
    const zip_int64_t count = zip_get_num_entries(archive, 0);
    for (zip_int64_t i = 0; i < count; ++i) {
        const char* name = zip_get_name(archive, static_cast<zip_uint64_t>(i), ZIP_FL_ENC_GUESS);
        if (name == nullptr)
            return make_error("the archive has an entry without a readable name");
        package._archive->names.emplace_back(name);
    }
    return package;
}

bool Package::contains(std::string_view name) const {
    if (auto it = _changes.find(name); it != _changes.end())
        return it->second.has_value();
    return _archive &&
           std::find(_archive->names.begin(), _archive->names.end(), name) != _archive->names.end();
}

std::vector<std::string> Package::entry_names() const {
    std::vector<std::string> names;
    if (_archive) {
        for (const auto& name : _archive->names) {
            auto it = _changes.find(name);
            if (it == _changes.end() || it->second)
                names.push_back(name);
        }
    }
    for (const auto& name : _added) {
        if (contains(name))
            names.push_back(name);
    }
    return names;
}

Result<std::string> Package::read(std::string_view name, std::size_t limit) const {
    const std::string shown(name);
    if (auto it = _changes.find(name); it != _changes.end()) {
        if (!it->second)
            return make_error("the archive has no entry \"" + shown + "\"");
        return *it->second;
    }
    if (!_archive)
        return make_error("the archive has no entry \"" + shown + "\"");
    const auto& names = _archive->names;
    const auto found = std::find(names.begin(), names.end(), name);
    if (found == names.end())
        return make_error("the archive has no entry \"" + shown + "\"");
    const auto index = static_cast<zip_uint64_t>(found - names.begin());

    zip_t* archive = _archive->zip.get();
    zip_stat_t stat;
    zip_stat_init(&stat);
    if (zip_stat_index(archive, index, 0, &stat) != 0 || !(stat.valid & ZIP_STAT_SIZE))
        return make_error("cannot read entry \"" + shown + "\": " + zip_strerror(archive));
    if (stat.size > limit)
        return make_error("entry \"" + shown + "\" is too large (" + std::to_string(stat.size) +
                          " bytes unpacked)");

    std::unique_ptr<zip_file_t, FileCloser> file(zip_fopen_index(archive, index, 0));
    if (!file)
        return make_error("cannot read entry \"" + shown + "\": " + zip_strerror(archive));
    std::string data(static_cast<std::size_t>(stat.size), '\0');
    std::size_t done = 0;
    while (done < data.size()) {
        const zip_int64_t got = zip_fread(file.get(), data.data() + done, data.size() - done);
        if (got < 0)
            return make_error("cannot read entry \"" + shown +
                              "\": " + zip_file_strerror(file.get()));
        if (got == 0)
            return make_error("entry \"" + shown + "\" is shorter than its recorded size");
        done += static_cast<std::size_t>(got);
    }
    // Reading past the recorded size must find the end; this also makes the checksum be
    // verified, and catches an entry that would inflate to more than it claims.
    char extra = 0;
    const zip_int64_t tail = zip_fread(file.get(), &extra, 1);
    if (tail != 0)
        return make_error("entry \"" + shown + "\" is damaged" +
                          (tail < 0 ? std::string(": ") + zip_file_strerror(file.get())
                                    : std::string(" (longer than its recorded size)")));
    return data;
}

void Package::write(std::string_view name, std::string data) {
    const bool in_archive = _archive && std::find(_archive->names.begin(), _archive->names.end(),
                                                  name) != _archive->names.end();
    if (!in_archive && std::find(_added.begin(), _added.end(), name) == _added.end())
        _added.emplace_back(name);
    _changes.insert_or_assign(std::string(name), std::move(data));
}

void Package::remove(std::string_view name) {
    _changes.insert_or_assign(std::string(name), std::nullopt);
}

Result<std::string> Package::save() const {
    if (_changes.empty() && _bytes)
        return *_bytes;

    zip_error_t error;
    zip_error_init(&error);
    // libzip releases the buffer it reads from once the new archive is committed, so it gets a
    // copy of its own, allocated the way it frees it.
    const std::size_t size = _bytes ? _bytes->size() : 0;
    void* data = nullptr;
    if (size > 0) {
        data = std::malloc(size);
        if (data == nullptr)
            return make_error("cannot write the archive: out of memory");
        std::memcpy(data, _bytes->data(), size);
    }
    zip_source_t* source = zip_source_buffer_create(data, size, 1, &error);
    if (source == nullptr) {
        std::free(data);
        return make_error("cannot write the archive: " + zip_error_text(&error));
    }
    // The archive writes its result back into this source; keep it alive past zip_close.
    zip_source_keep(source);
    struct SourceFree {
        void operator()(zip_source_t* s) const { zip_source_free(s); }
    };
    std::unique_ptr<zip_source_t, SourceFree> source_guard(source);

    ArchivePtr archive(
        zip_open_from_source(source, _bytes ? 0 : ZIP_CREATE | ZIP_TRUNCATE, &error));
    if (!archive) {
        zip_source_free(source); // the reference the failed open did not take over
        return make_error("cannot write the archive: " + zip_error_text(&error));
    }
    zip_error_fini(&error);

    auto fail = [&](const std::string& what) -> Error {
        return make_error(what + ": " + zip_strerror(archive.get()));
    };

    auto put = [&](const std::string& name, const std::string& content) -> Status {
        if (content.size() > MAX_ENTRY_SIZE)
            return make_error("entry \"" + name + "\" is too large to store");
        Deflated* deflated = deflate_entry(content);
        if (deflated == nullptr)
            return make_error("cannot compress entry \"" + name + "\"");
        zip_source_t* entry = zip_source_function(archive.get(), deflated_source, deflated);
        if (entry == nullptr) {
            deflated_source(deflated, nullptr, 0, ZIP_SOURCE_FREE);
            return fail("cannot store entry \"" + name + "\"");
        }
        const zip_int64_t existing = zip_name_locate(archive.get(), name.c_str(), 0);
        zip_uint64_t index = 0;
        if (existing >= 0) {
            index = static_cast<zip_uint64_t>(existing);
            zip_stat_t stat;
            zip_stat_init(&stat);
            const bool has_time =
                zip_stat_index(archive.get(), index, ZIP_FL_UNCHANGED, &stat) == 0 &&
                (stat.valid & ZIP_STAT_MTIME);
            if (zip_file_replace(archive.get(), index, entry, 0) != 0) {
                zip_source_free(entry);
                return fail("cannot replace entry \"" + name + "\"");
            }
            // A rewritten part keeps the time stamp it had.
            if (has_time)
                zip_file_set_mtime(archive.get(), index, stat.mtime, 0);
        } else {
            const zip_int64_t added =
                zip_file_add(archive.get(), name.c_str(), entry, ZIP_FL_ENC_UTF_8);
            if (added < 0) {
                zip_source_free(entry);
                return fail("cannot add entry \"" + name + "\"");
            }
            index = static_cast<zip_uint64_t>(added);
            zip_file_set_dostime(archive.get(), index, FIXED_DOS_TIME, FIXED_DOS_DATE, 0);
        }
        // The data arrives deflated; this keeps libzip from inflating it again to store it.
        if (zip_set_file_compression(archive.get(), index, ZIP_CM_DEFLATE, 0) != 0)
            return fail("cannot compress entry \"" + name + "\"");
        return {};
    };

    // Existing entries first in archive order, then added ones in the order they came.
    if (_archive) {
        for (const auto& name : _archive->names) {
            auto it = _changes.find(name);
            if (it == _changes.end())
                continue;
            if (it->second) {
                if (Status status = put(name, *it->second); !status)
                    return status.error();
            } else {
                const zip_int64_t index = zip_name_locate(archive.get(), name.c_str(), 0);
                if (index >= 0 && zip_delete(archive.get(), static_cast<zip_uint64_t>(index)) != 0)
                    return fail("cannot remove entry \"" + name + "\"");
            }
        }
    }
    for (const auto& name : _added) {
        auto it = _changes.find(name);
        if (it != _changes.end() && it->second) {
            if (Status status = put(name, *it->second); !status)
                return status.error();
        }
    }

    if (zip_close(archive.get()) != 0)
        return fail("cannot write the archive");
    archive.release(); // zip_close freed it

    if (zip_source_open(source) != 0)
        return make_error("cannot read back the written archive");
    std::string out;
    char buffer[64 * 1024];
    for (;;) {
        const zip_int64_t got = zip_source_read(source, buffer, sizeof buffer);
        if (got < 0) {
            zip_source_close(source);
            return make_error("cannot read back the written archive");
        }
        if (got == 0)
            break;
        out.append(buffer, static_cast<std::size_t>(got));
    }
    zip_source_close(source);
    return out;
}

} // namespace fervandix::ooxml

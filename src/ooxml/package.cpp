/*
 * Holds a zip archive as the bytes it was opened from plus a set of pending changes, and builds a
 * new archive from both on save. Lookups consult the changes before the archive; writes and
 * removals touch the changes alone, so the opened bytes stay as they were. Content packed piece by
 * piece is kept already deflated in a second map, with an empty string standing for it among the
 * changes, and the two must be updated together. On save the changed entries reach libzip as
 * finished deflate streams through a callback source, while libzip carries over the untouched
 * ones.
 */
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

// Discarding drops pending changes without writing, so an abandoned save leaves nothing behind.
// After a successful zip_close the pointer must be released instead, since the archive is already
// freed.
struct ArchiveCloser {
    void operator()(zip_t* archive) const { zip_discard(archive); }
};
using ArchivePtr = std::unique_ptr<zip_t, ArchiveCloser>;

Error too_large(const std::string& name, std::uint64_t size) {
    return Error{"entry \"" + name + "\" is too large (" + std::to_string(size) +
                     " bytes unpacked)",
                 std::nullopt, ErrorCause::TooLarge};
}

struct FileCloser {
    void operator()(zip_file_t* file) const { zip_fclose(file); }
};

// 1980-01-01 00:00, the earliest zip time: new entries get it so that saving the same content
// twice gives the same bytes.
constexpr zip_uint16_t FIXED_DOS_TIME = 0;
// A zip date packs the years since 1980 from bit 9, the month from bit 5 and the day below: 1
// January 1980 is 0 + 32 + 1 = 33.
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

// A raw deflate stream (as zip entries hold it) into a string that grows as the output comes,
// instead of being sized for the worst case up front: a large part packs to a tenth of its
// size, and untouched room still costs time to clear.
class Deflater {
  public:
    // The first piece of output room is an eighth of the expected size but at least 4096 bytes:
    // 80000 expected gives 10000, while 10000 expected gives 1250 and so 4096. The expected size
    // steers only this and the level; the content may turn out longer or shorter.
    explicit Deflater(std::size_t expected_size)
        : _chunk(std::max<std::size_t>(expected_size / 8, 4096)) {
        const int level = expected_size >= LARGE_ENTRY ? LARGE_DEFLATE_LEVEL : DEFLATE_LEVEL;
        // Negative window bits make zlib write a raw stream without header or checksum, so the CRC
        // the zip entry needs is computed separately in feed.
        _initialized =
            deflateInit2(&_stream, level, Z_DEFLATED, -MAX_WBITS, 8, Z_DEFAULT_STRATEGY) == Z_OK;
        _ok = _initialized;
        _crc = crc32(0, nullptr, 0);
    }
    ~Deflater() {
        if (_initialized)
            deflateEnd(&_stream);
    }
    // zlib's internal state points back at its z_stream, so the object must stay at one address.
    Deflater(const Deflater&) = delete;
    Deflater& operator=(const Deflater&) = delete;

    // Packs more content; `last` ends the stream. False once anything failed.
    bool feed(std::string_view data, bool last) {
        if (!_ok)
            return false;
        // (Without data crc32_z returns its initial value, not the one given.)
        if (!data.empty())
            _crc = crc32_z(_crc, reinterpret_cast<const Bytef*>(data.data()), data.size());
        _size += data.size();
        const int flush = last ? Z_FINISH : Z_NO_FLUSH;
        // Runs once even for empty data, which is how a call without content can still end the
        // stream.
        do {
            // zlib counts input in 32 bits, so longer data goes in pieces of at most 1 GiB. The
            // flush mode is for the last piece alone: 2.5 GiB goes in as 1, 1 and 0.5 GiB, and
            // only the third may carry Z_FINISH.
            const std::size_t piece = std::min<std::size_t>(data.size(), 1u << 30);
            _stream.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(data.data()));
            _stream.avail_in = static_cast<uInt>(piece);
            data.remove_prefix(piece);
            const int mode = data.empty() ? flush : Z_NO_FLUSH;
            int result = Z_OK;
            do {
                if (_used == _data.size()) {
                    _data.resize(_data.size() + _chunk);
                    // Room grows by at least half its size from then on, which keeps the number of
                    // reallocations low: with a first chunk of 10000 the string goes to 10000,
                    // 20000, 30000, 45000 and so on.
                    _chunk = std::max(_chunk, _data.size() / 2);
                }
                _stream.next_out = reinterpret_cast<Bytef*>(_data.data() + _used);
                _stream.avail_out = static_cast<uInt>(_data.size() - _used);
                result = deflate(&_stream, mode);
                _used = _data.size() - _stream.avail_out;
                // Z_BUF_ERROR is not a failure here: it means that no progress was possible, as
                // when the call before had just filled the output exactly. Output room left over
                // means that zlib has taken all of this piece.
                if (result == Z_STREAM_ERROR) {
                    _ok = false;
                    return false;
                }
            } while (_stream.avail_out == 0);
            if (mode == Z_FINISH) {
                if (result != Z_STREAM_END) {
                    _ok = false;
                    return false;
                }
                _data.resize(_used);
                _finished = true;
                _ok = false; // nothing more may come
            }
        } while (!data.empty());
        return true;
    }

    bool finished() const { return _finished; }
    std::string& data() { return _data; }
    std::uint32_t crc() const { return static_cast<std::uint32_t>(_crc); }
    std::uint64_t size() const { return _size; }

  private:
    z_stream _stream{};
    std::string _data;
    std::size_t _used = 0;
    std::size_t _chunk;
    uLong _crc = 0;
    std::uint64_t _size = 0;
    bool _initialized = false;
    bool _ok = false;
    bool _finished = false;
};

// Packed bytes with their checksum and unpacked size, as the zip source hands them to libzip.
Deflated* deflated_entry(std::string data, std::uint32_t crc, std::uint64_t size) {
    auto entry = std::make_unique<Deflated>();
    entry->data = std::move(data);
    zip_stat_init(&entry->stat);
    // These flags name the fields libzip may rely on. With deflate given as the method and the CRC
    // and both sizes present, it can store the bytes as they are.
    entry->stat.valid = ZIP_STAT_SIZE | ZIP_STAT_COMP_SIZE | ZIP_STAT_COMP_METHOD | ZIP_STAT_CRC;
    entry->stat.size = size;
    entry->stat.comp_size = entry->data.size();
    entry->stat.comp_method = ZIP_CM_DEFLATE;
    entry->stat.crc = crc;
    zip_error_init(&entry->error);
    // Ownership passes to the caller and then to the zip source, whose ZIP_SOURCE_FREE command
    // deletes the entry.
    return entry.release();
}

Deflated* deflate_entry(const std::string& content) {
    Deflater deflater(content.size());
    if (!deflater.feed(content, true))
        return nullptr;
    return deflated_entry(std::move(deflater.data()), deflater.crc(), deflater.size());
}

// The content of a packed entry.
Result<std::string> inflate_entry(const std::string& packed, std::uint64_t size) {
    std::string out(static_cast<std::size_t>(size), '\0');
    z_stream stream{};
    if (inflateInit2(&stream, -MAX_WBITS) != Z_OK)
        return make_error("cannot unpack a written entry");
    stream.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(packed.data()));
    stream.avail_in = static_cast<uInt>(packed.size());
    stream.next_out = reinterpret_cast<Bytef*>(out.data());
    stream.avail_out = static_cast<uInt>(out.size());
    // The output has exactly the recorded size, so one call must finish the stream; a stream that
    // ends early, or does not end within that size, gives an error instead of partial content.
    const int result = inflate(&stream, Z_FINISH);
    const bool whole = result == Z_STREAM_END && stream.total_out == size;
    inflateEnd(&stream);
    if (!whole)
        return make_error("cannot unpack a written entry");
    return out;
}

// libzip drives this callback: it asks for the supported commands and the stat, opens, reads until
// 0 and closes, and sends FREE last. The state is the Deflated that the source owns.
zip_int64_t deflated_source(void* state, void* data, zip_uint64_t length, zip_source_cmd_t cmd) {
    auto* entry = static_cast<Deflated*>(state);
    switch (cmd) {
    case ZIP_SOURCE_OPEN:
        entry->offset = 0;
        return 0;
    case ZIP_SOURCE_READ: {
        // Past the end the count is 0, which libzip takes as end of data: 100 bytes read through a
        // 64-byte buffer come as 64, 36 and 0.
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
    // No seek command is listed, so libzip reads the entry front to back; -1 ends the argument
    // list.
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

// Lives on the heap so that moving a PackedPart leaves the Deflater, which cannot be moved, in
// place.
struct PackedPart::State {
    explicit State(std::size_t expected_size) : deflater(expected_size) {}
    Deflater deflater;
};

PackedPart::PackedPart(std::size_t expected_size)
    : _state(std::make_unique<State>(expected_size)) {}
PackedPart::PackedPart(PackedPart&&) noexcept = default;
PackedPart& PackedPart::operator=(PackedPart&&) noexcept = default;
PackedPart::~PackedPart() = default;

// A failure is not reported here: the packer then refuses further input, and write_packed gets
// that refusal when it ends the stream. A moved-from part ignores the data.
void PackedPart::append(std::string_view data) {
    if (_state && !data.empty())
        _state->deflater.feed(data, false);
}

// The position of a name equals the entry's index in the zip, which read uses to open the entry,
// so the list must not be reordered or filtered.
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
    // The 0 leaves the buffer's ownership here: libzip reads straight from these bytes, so they
    // must outlive the archive. The shared string keeps its address when the Package is moved.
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

// A change holding a value means written and one without means removed; either outweighs what the
// archive has.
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
    // A removed name stays in _added, so contains filters it out; written again, it is back at its
    // old position.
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
        // Looked up before the plain value, which for a packed entry is an empty string.
        if (auto packed = _packed.find(name); packed != _packed.end()) {
            if (packed->second.size > limit)
                return too_large(shown, packed->second.size);
            return inflate_entry(packed->second.data, packed->second.size);
        }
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
        return too_large(shown, stat.size);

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
    // Content left in _packed would win over the new value in read and save.
    if (auto packed = _packed.find(name); packed != _packed.end())
        _packed.erase(packed);
}

Status Package::write_packed(std::string_view name, PackedPart part) {
    const std::string shown(name);
    // Ends the stream with an empty last piece. This also fails if an earlier append did, since
    // the packer refuses all input after an error.
    if (!part._state || !part._state->deflater.feed({}, true))
        return make_error("cannot compress entry \"" + shown + "\"");
    Deflater& deflater = part._state->deflater;
    if (deflater.size() > MAX_ENTRY_SIZE)
        return make_error("entry \"" + shown + "\" is too large to store");
    // Must come before the insert: write erases any packed content of that name and would
    // otherwise drop the data just stored.
    write(name, std::string());
    _packed.insert_or_assign(shown,
                             Packed{std::move(deflater.data()), deflater.crc(), deflater.size()});
    return {};
}

void Package::remove(std::string_view name) {
    // The empty value is recorded even for a name found nowhere; save passes over it, but the
    // package then counts as changed and is rebuilt.
    _changes.insert_or_assign(std::string(name), std::nullopt);
    if (auto packed = _packed.find(name); packed != _packed.end())
        _packed.erase(packed);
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
    // Declared before the archive, so it is destroyed after it on every return.
    std::unique_ptr<zip_source_t, SourceFree> source_guard(source);

    // A new package has an empty buffer, which is not a zip archive; ZIP_CREATE and ZIP_TRUNCATE
    // start one from nothing.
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
        Deflated* deflated = nullptr;
        if (auto packed = _packed.find(name); packed != _packed.end())
            deflated = deflated_entry(packed->second.data, packed->second.crc, packed->second.size);
        else
            deflated = deflate_entry(content);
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
            // Read before the replacement, from the unchanged archive, because the new source
            // reports no time.
            const bool has_time =
                zip_stat_index(archive.get(), index, ZIP_FL_UNCHANGED, &stat) == 0 &&
                (stat.valid & ZIP_STAT_MTIME);
            // Once replaced or added, the source belongs to the archive; on failure it is still
            // ours to free.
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
            // Untouched entries are left to libzip, which carries them over as they are stored.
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
        // A name added and then removed has an empty value here and is skipped; it was not in the
        // archive, so there is nothing to delete.
        if (it != _changes.end() && it->second) {
            if (Status status = put(name, *it->second); !status)
                return status.error();
        }
    }

    // The actual work happens here: libzip reads each source and writes the result back into
    // `source`. A failed close leaves the archive open, so the error text can still be read and
    // ArchiveCloser discards it.
    if (zip_close(archive.get()) != 0)
        return fail("cannot write the archive");
    archive.release(); // zip_close freed it

    // The kept reference now holds the finished archive, which is read from its start until a read
    // returns 0.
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

/*
 * Keeps a JSON copy of the unsaved project on disk and finds the copies left behind by programs
 * that ended abruptly. save() and discard() put a job into a one-place slot, and a writer thread
 * takes it from there and writes or deletes the instance's file. Ownership of a file rests on the
 * QLockFile beside it: start() takes a new one, scan_autosaves() takes those nobody holds, and
 * adopt() passes a found one to the running instance. The slot, the flags and the failure record
 * are shared under _mutex, while the file name is fixed before the thread starts. The writer has
 * to be stopped before the file is removed or switched.
 */
#include "app/autosave.h"

#include "fileio/file_io.h"
#include "project/project_writer.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLockFile>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QUuid>
#include <QtGlobal>

#include <nlohmann/json.hpp>

#include <algorithm>
#include <exception>
#include <utility>

namespace fervandix::app {

namespace {

constexpr std::string_view FORMAT = "fervandix-autosave";
constexpr int VERSION = 1;
const QString SUFFIX = QStringLiteral(".autosave");
const QString LOCK_SUFFIX = QStringLiteral(".lock");
const QString DAMAGED_PREFIX = QStringLiteral("повреждено-");
// An autosave holds at most a project file's worth of segments; its text is escaped once more.
constexpr qint64 MAX_AUTOSAVE_SIZE = 64LL * 1024 * 1024;

// A missing key or a value of another type gives an empty string, since get<std::string>() would
// throw on a non-string. The caller decides what empty means: no "path" reads as a project never
// saved, while no "time" becomes an invalid date and is refused.
QString text_of(const nlohmann::json& doc, const char* key) {
    const auto it = doc.find(key);
    if (it == doc.end() || !it->is_string()) {
        return {};
    }
    return QString::fromStdString(it->get<std::string>());
}

// Accepts exactly the form new_instance_id() produces, 32 lowercase hex digits. The prefix from
// set_aside() breaks that form, which is why damaged files drop out of later scans.
bool is_instance_id(const QString& name) {
    static const QRegularExpression id(QStringLiteral("^[0-9a-f]{32}$"));
    return id.match(name).hasMatch();
}

QString new_instance_id() {
    return QUuid::createUuid().toString(QUuid::Id128);
}

// The lock of an instance, never taken over by age: only a lock whose program is gone is stale.
std::shared_ptr<QLockFile> make_lock(const QString& folder, const QString& id) {
    auto lock = std::make_shared<QLockFile>(folder + QLatin1Char('/') + id + LOCK_SUFFIX);
    lock->setStaleLockTime(0);
    return lock;
}

// Leftovers of writes cut short: ".<id>.autosave.tmp-<pid>-<n>".
void remove_unfinished_writes(const QString& folder, const QString& id) {
    QDir dir(folder);
    const QStringList temps = dir.entryList(
        {QLatin1Char('.') + id + SUFFIX + QStringLiteral(".tmp-*")}, QDir::Files | QDir::Hidden);
    for (const QString& name : temps) {
        dir.remove(name);
    }
}

// Tries "повреждено-<id>.autosave", then the same with "-2", "-3" and so on up to "-999".
// QDir::rename() does not replace an existing file, so when all names are taken the result is
// empty, as for any other failed rename. The damaged file then stays where it was.
QString set_aside(const QString& folder, const QString& id) {
    QDir dir(folder);
    QString target = DAMAGED_PREFIX + id + SUFFIX;
    for (int n = 2; dir.exists(target) && n < 1000; ++n) {
        target = DAMAGED_PREFIX + id + QStringLiteral("-%1").arg(n) + SUFFIX;
    }
    if (!dir.rename(id + SUFFIX, target)) {
        return {};
    }
    return dir.filePath(target);
}

} // namespace

std::string autosave_to_text(const AutosaveInfo& info, const project::Project& project) {
    nlohmann::ordered_json doc;
    doc["format"] = FORMAT;
    doc["version"] = VERSION;
    doc["instance"] = info.instance.toStdString();
    doc["path"] = info.path.toStdString();
    doc["mode"] = info.mode == ui::WorkspaceMode::Roof ? "roof" : "pipes";
    doc["time"] = info.time.toUTC().toString(Qt::ISODateWithMs).toStdString();
    doc["project"] = project::project_to_text(project);
    // With `replace`, bytes that are not valid UTF-8 become U+FFFD; the default handler would
    // throw and the whole autosave would be lost over one bad name.
    return doc.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace) + "\n";
}

AutosaveReading read_autosave_text(std::string_view text) {
    AutosaveReading out;
    // With exceptions off, a cut-off file gives a discarded value here instead of a throw.
    const nlohmann::json doc = nlohmann::json::parse(text, nullptr, false);
    if (doc.is_discarded() || !doc.is_object()) {
        out.error = QStringLiteral("файл обрезан или не является автосохранением");
        return out;
    }
    const auto format = doc.find("format");
    const auto version = doc.find("version");
    // The integer check matters because nlohmann compares 1.0 and 1 as equal. A different version
    // is refused outright, before any other key is read.
    if (format == doc.end() || *format != FORMAT || version == doc.end() ||
        !version->is_number_integer() || *version != VERSION) {
        out.error = QStringLiteral("неизвестный формат автосохранения");
        return out;
    }
    out.info.instance = text_of(doc, "instance");
    out.info.path = text_of(doc, "path");
    const QString mode = text_of(doc, "mode");
    out.info.time = QDateTime::fromString(text_of(doc, "time"), Qt::ISODateWithMs);
    if (mode == QLatin1String("pipes")) {
        out.info.mode = ui::WorkspaceMode::Pipes;
    } else if (mode == QLatin1String("roof")) {
        out.info.mode = ui::WorkspaceMode::Roof;
    } else {
        out.error = QStringLiteral("не указан режим расчёта");
        return out;
    }
    if (!out.info.time.isValid()) {
        out.error = QStringLiteral("не указано время сохранения");
        return out;
    }
    const auto project_text = doc.find("project");
    if (project_text == doc.end() || !project_text->is_string()) {
        out.error = QStringLiteral("нет проекта");
        return out;
    }
    // The inner text goes through the project reader, so its checks apply here too. Only its first
    // error is passed on; after an error `info` may already be filled, so callers must look at
    // `error` first.
    project::ProjectReading reading =
        project::read_project_text(project_text->get_ref<const std::string&>());
    if (!reading.errors.empty()) {
        out.error = QString::fromStdString(reading.errors.front());
        return out;
    }
    out.project = std::move(reading.project);
    return out;
}

QString autosave_folder() {
    return QStandardPaths::writableLocation(QStandardPaths::AppLocalDataLocation) +
           QStringLiteral("/autosave");
}

QString RecoverableAutosave::project_name() const {
    if (info.path.isEmpty()) {
        return QStringLiteral("Без названия");
    }
    return QFileInfo(info.path).completeBaseName();
}

int RecoverableAutosave::segment_count() const {
    return static_cast<int>(project.pipes.size() + project.roofs.size());
}

// For each instance id the lock is tried first, and only then are temporaries removed and the file
// read. Every way out of an iteration except the last one drops the lock with its local pointer; a
// usable autosave carries the lock away in its entry.
AutosaveScan scan_autosaves(const QString& folder) {
    AutosaveScan scan;
    QDir dir(folder);
    if (!dir.exists()) {
        return scan;
    }
    QStringList ids;
    // Lock names are listed as well, so that a "<id>.lock" left without an autosave is found and
    // cleared. An instance with both files must give one id only: on a second pass the lock
    // already held in `scan.found` would be refused.
    for (const QString& name :
         dir.entryList({QLatin1Char('*') + SUFFIX, QLatin1Char('*') + LOCK_SUFFIX}, QDir::Files)) {
        const QString id = name.left(name.lastIndexOf(QLatin1Char('.')));
        if (is_instance_id(id) && !ids.contains(id)) {
            ids << id;
        }
    }
    for (const QString& id : ids) {
        std::shared_ptr<QLockFile> lock = make_lock(folder, id);
        // Held by a running instance (or not ours to take): not offered.
        if (!lock->tryLock(0)) {
            continue;
        }
        remove_unfinished_writes(folder, id);
        QFile file(dir.filePath(id + SUFFIX));
        if (!file.exists()) {
            continue; // the lock is released and removed
        }
        AutosaveReading reading;
        // The size is checked before reading so that an oversized file is never loaded into
        // memory.
        if (file.size() > MAX_AUTOSAVE_SIZE) {
            reading.error = QStringLiteral("файл слишком велик");
        } else if (!file.open(QIODevice::ReadOnly)) {
            reading.error = file.errorString();
        } else {
            const QByteArray bytes = file.readAll();
            file.close();
            reading = read_autosave_text(std::string_view(bytes.constData(), bytes.size()));
        }
        if (!reading.error.isEmpty()) {
            // Taken before the rename, after which this path no longer exists. The time inside the
            // file cannot be relied on, as reading it has failed.
            const QDateTime when = QFileInfo(file).lastModified();
            const QString kept = set_aside(folder, id);
            scan.set_aside << QStringLiteral("Автосохранение от %1 повреждено (%2). %3")
                                  .arg(QLocale(QLocale::Russian)
                                           .toString(when, QStringLiteral("dd.MM.yyyy HH:mm")),
                                       reading.error,
                                       kept.isEmpty()
                                           ? QStringLiteral("Отложить его не удалось: «%1».")
                                                 .arg(QDir::toNativeSeparators(file.fileName()))
                                           : QStringLiteral("Оно отложено как «%1».")
                                                 .arg(QDir::toNativeSeparators(kept)));
            continue;
        }
        RecoverableAutosave entry;
        entry.info = std::move(reading.info);
        // The file's name wins over the id written inside it: adopt() builds the file path from
        // this field, and a differing id would send later writes to a file the lock does not
        // cover.
        entry.info.instance = id;
        entry.project = std::move(reading.project);
        entry.file = file.fileName();
        entry.lock = std::move(lock);
        scan.found.push_back(std::move(entry));
    }
    std::stable_sort(scan.found.begin(), scan.found.end(),
                     [](const RecoverableAutosave& a, const RecoverableAutosave& b) {
                         return a.info.time > b.info.time;
                     });
    return scan;
}

// The file goes before the lock. In the other order a starting instance could take the lock in
// between and offer an autosave that is about to vanish. The emptied lock also makes adopt()
// ignore this entry.
void remove_autosave(RecoverableAutosave& entry) {
    QFile::remove(entry.file);
    if (entry.lock) {
        entry.lock->unlock();
    }
    entry.lock.reset();
}

Autosave::Autosave(QString folder) : _folder(std::move(folder)) {}

// Stopping first matters: a writer still at work could create the file again after its removal. A
// waiting save is dropped, since the file would be deleted anyway.
Autosave::~Autosave() {
    _stop();
    if (_lock) {
        QFile::remove(file());
        _lock->unlock();
    }
}

QString Autosave::file() const {
    return _instance.isEmpty() ? QString() : _folder + QLatin1Char('/') + _instance + SUFFIX;
}

// Calling it again while the lock is held changes nothing.
bool Autosave::start() {
    if (_lock) {
        return true;
    }
    if (!QDir().mkpath(_folder)) {
        return false;
    }
    for (int attempt = 0; attempt < 10; ++attempt) {
        const QString id = new_instance_id();
        // A file of that name (however unlikely) belongs to someone else.
        if (QFileInfo::exists(_folder + QLatin1Char('/') + id + SUFFIX)) {
            continue;
        }
        std::shared_ptr<QLockFile> lock = make_lock(_folder, id);
        if (lock->tryLock(0)) {
            _instance = id;
            _lock = std::move(lock);
            _start_writer();
            return true;
        }
        // LockFailedError means another holder, so a new id is worth trying. Other errors, such as
        // missing rights, would meet every id in this folder alike.
        if (lock->error() != QLockFile::LockFailedError) {
            return false;
        }
    }
    return false;
}

// An entry without a held lock is ignored and the present autosave goes on. Otherwise the writer
// is joined before anything switches, because it reads _file without the mutex; then this
// instance's own file and lock go, and a new writer starts on the recovered file.
void Autosave::adopt(RecoverableAutosave&& entry) {
    if (!entry.lock || !entry.lock->isLocked()) {
        return;
    }
    _stop();
    if (_lock) {
        QFile::remove(file());
        _lock->unlock();
    }
    _folder = QFileInfo(entry.file).absolutePath();
    _instance = entry.info.instance;
    _lock = std::move(entry.lock);
    _start_writer();
}

// Needs the previous thread joined, as assigning to a running std::thread terminates the program.
// _quit is cleared because _stop() leaves it set, and the new writer would end at once.
void Autosave::_start_writer() {
    _file = file();
    {
        std::lock_guard guard(_mutex);
        _quit = false;
    }
    _thread = std::thread([this] { _run(); });
}

void Autosave::save(AutosaveInfo info, project::Project project) {
    if (!started()) {
        return;
    }
    info.instance = _instance;
    _enqueue(Job{false, std::move(info), std::move(project)});
}

// Uses the same slot as save(), so it replaces a waiting save, and a save already being written
// ends before the removal begins.
void Autosave::discard() {
    if (!started()) {
        return;
    }
    _enqueue(Job{true, {}, {}});
}

// Overwrites whatever still waits. If A is being written when B and then C arrive, B is dropped
// and the file goes from A straight to C.
void Autosave::_enqueue(Job job) {
    {
        std::lock_guard guard(_mutex);
        _pending = std::move(job);
    }
    _wake.notify_one();
}

// Requests that arrive during the wait prolong it. Without a writer nothing is pending or busy, so
// it returns at once.
void Autosave::flush() {
    std::unique_lock guard(_mutex);
    _idle.wait(guard, [this] { return !_pending && !_busy; });
}

bool Autosave::idle() const {
    std::lock_guard guard(_mutex);
    return !_pending && !_busy;
}

int Autosave::failures() const {
    std::lock_guard guard(_mutex);
    return _failures;
}

QString Autosave::last_failure() const {
    std::lock_guard guard(_mutex);
    return _last_failure;
}

// Holds the mutex except while working on the file, so save() never waits for the disk. _quit is
// looked at before _pending, so a stopping writer takes no further job.
void Autosave::_run() {
    std::unique_lock guard(_mutex);
    for (;;) {
        _wake.wait(guard, [this] { return _quit || _pending.has_value(); });
        if (_quit) {
            break;
        }
        Job job = std::move(*_pending);
        _pending.reset();
        // Set in the same locked stretch that empties the slot; otherwise flush() and idle() could
        // see neither a waiting nor a running job while one is about to be written.
        _busy = true;
        guard.unlock();

        QString failure;
        if (job.remove) {
            // A file that does not exist counts as removed, for example when discard() comes
            // before the first save.
            if (QFile::exists(_file) && !QFile::remove(_file)) {
                failure = QStringLiteral("не удалось удалить автосохранение");
            }
        } else {
            // An exception leaving the thread's function would terminate the program, so it is
            // recorded as a failure like a write error.
            try {
                const fileio::Status written =
                    fileio::write_file_atomic(fileio::path_from_utf8(_file.toStdString()),
                                              autosave_to_text(job.info, job.project));
                if (!written.ok()) {
                    failure = QString::fromStdString(fileio::message(written.error()));
                }
            } catch (const std::exception& e) {
                failure = QString::fromUtf8(e.what());
            }
        }

        guard.lock();
        if (!failure.isEmpty()) {
            ++_failures;
            _last_failure = failure;
        }
        _busy = false;
        if (!_pending) {
            _idle.notify_all();
        }
    }
    _busy = false;
    _idle.notify_all();
}

// Drops the waiting job but lets the one being carried out finish, since join() waits for it. It
// may be called when no writer was ever started.
void Autosave::_stop() {
    {
        std::lock_guard guard(_mutex);
        _quit = true;
        _pending.reset();
    }
    _wake.notify_one();
    if (_thread.joinable()) {
        _thread.join();
    }
}

} // namespace fervandix::app

#pragma once

// Makes the disk refuse a write for real, for tests that run the write in a child process: as
// an unprivileged user (root ignores permission bits), or in a private mount namespace with a
// small or read-only file system mounted over the folder, or with the target file bind-mounted
// onto itself (renaming over a mount point is refused as busy, the way Windows refuses to
// replace a file another program holds open).

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>

#include <unistd.h>

#include <optional>

enum class Refusal { ReadOnlyFile, ReadOnlyFolder, ReadOnlyDisk, FullDisk, HeldFile };

namespace refusing_disk_detail {

inline bool set_mode(const QString& path, int mode) {
    return QFile::setPermissions(path, QFileDevice::Permissions::fromInt(mode));
}

inline std::optional<QString> run(const QString& program, const QStringList& args) {
    QProcess child;
    child.start(program, args);
    if (!child.waitForFinished(120000) || child.exitStatus() != QProcess::NormalExit ||
        child.exitCode() != 0)
        return std::nullopt;
    return QString::fromUtf8(child.readAllStandardOutput());
}

} // namespace refusing_disk_detail

// Runs this test program with `args` (its child mode) so that a write into `folder` meets
// `refusal`; `folder` holds the file `name` with `old_content` when the child starts. Returns the
// child's standard output, or nothing when the refusal cannot be staged here (no setpriv, no
// mount namespaces). The folder's permissions are restored afterwards.
inline std::optional<QString> run_refused(Refusal refusal, const QString& folder,
                                          const QString& name, const QByteArray& old_content,
                                          const QStringList& args) {
    using namespace refusing_disk_detail;
    const bool as_root = ::geteuid() == 0;
    const QString self = QCoreApplication::applicationFilePath();
    const QString target = QDir(folder).filePath(name);
    if (refusal == Refusal::ReadOnlyFile || refusal == Refusal::ReadOnlyFolder) {
        QFile file(target);
        if (!file.open(QIODevice::WriteOnly) || file.write(old_content) != old_content.size())
            return std::nullopt;
        file.close();
        // Root's files are the unprivileged child's only through the bits for others.
        const bool file_only = refusal == Refusal::ReadOnlyFile;
        if (!set_mode(target, file_only ? 0x4444 : (as_root ? 0x6666 : 0x6644)) ||
            !set_mode(folder, file_only ? 0x7777 : (as_root ? 0x7755 : 0x5555)))
            return std::nullopt;
        std::optional<QString> out;
        if (as_root) {
            // The build tree may sit where "nobody" cannot reach it: run a copy from a folder
            // it can.
            QTemporaryDir bin_dir;
            const QString program = bin_dir.filePath(QStringLiteral("child"));
            if (QFile::copy(self, program) && set_mode(bin_dir.path(), 0x7755) &&
                set_mode(program, 0x7755))
                out = run(QStringLiteral("setpriv"),
                          QStringList{"--reuid=65534", "--regid=65534", "--clear-groups", program} +
                              args);
        } else {
            out = run(self, args);
        }
        set_mode(folder, 0x7700);
        set_mode(target, 0x6600);
        return out;
    }
    // The shell gets the folder, the name and the old content as $1..$3, then the command.
    QString setup;
    switch (refusal) {
    case Refusal::ReadOnlyDisk:
        setup = "mount -t tmpfs tmpfs \"$1\" && printf %s \"$3\" > \"$1/$2\" && "
                "mount -o remount,bind,ro \"$1\"";
        break;
    case Refusal::FullDisk:
        setup = "mount -t tmpfs -o size=4k tmpfs \"$1\" && printf %s \"$3\" > \"$1/$2\"";
        break;
    default:
        setup = "printf %s \"$3\" > \"$1/$2\" && mount --bind \"$1/$2\" \"$1/$2\"";
        break;
    }
    QStringList command{as_root ? "-m" : "-rm",
                        "sh",
                        "-c",
                        setup + " && shift 3 && exec \"$@\"",
                        "sh",
                        folder,
                        name,
                        QString::fromUtf8(old_content),
                        self};
    return run(QStringLiteral("unshare"), command + args);
}

// What a child reports after its write: the target's content (or "<none>") and how many entries
// its folder holds, so that a parent that cannot see the child's mounts still checks that the
// old file stayed and no temporary file was left.
inline QString folder_report(const QString& target) {
    QFile file(target);
    const QString content = file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll())
                                                           : QStringLiteral("<none>");
    const QFileInfo info(target);
    const auto entries =
        QDir(info.absolutePath()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot);
    return "content: " + content + "\nentries: " + QString::number(entries.size()) + "\n";
}

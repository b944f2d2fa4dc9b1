#pragma once

// A throw-away Wine prefix for the tests of the Windows program: created in a temporary folder,
// kept warm by a persistent server (so that each start costs a fraction of a second), stopped
// with the object.

#include <QByteArray>
#include <QDir>
#include <QProcess>
#include <QProcessEnvironment>
#include <QString>
#include <QStringList>

namespace wine {

struct Run {
    int status = -1; // -1: did not finish in time, or crashed
    QByteArray out;
    QByteArray err;
};

class Prefix {
  public:
    explicit Prefix(QString folder) : folder_(std::move(folder)) {}
    Prefix(const Prefix&) = delete;
    Prefix& operator=(const Prefix&) = delete;
    ~Prefix() {
        QProcess server;
        server.setProcessEnvironment(environment());
        server.start(QStringLiteral("wineserver"), {QStringLiteral("-k")});
        server.waitForFinished(60000);
    }

    // Starts the server and initialises the prefix; false with `error` set when Wine failed.
    // Programs that show windows need the display here already: the prefix's desktop process,
    // which every later program of the persistent server shares, starts with the prefix and
    // keeps the display it was given, or none.
    bool create(QString& error, const QString& display = {}) {
        QProcess server;
        server.setProcessEnvironment(environment(display));
        server.start(QStringLiteral("wineserver"), {QStringLiteral("-p")});
        if (!server.waitForFinished(60000)) {
            error = QStringLiteral("wineserver did not start");
            return false;
        }
        QProcess boot;
        boot.setProcessEnvironment(environment(display));
        boot.start(QStringLiteral(WINE_PROGRAM), {QStringLiteral("wineboot"), "--init"});
        if (!boot.waitForFinished(600000) || boot.exitCode() != 0) {
            error = QStringLiteral("wineboot --init failed: ") +
                    QString::fromUtf8(boot.readAllStandardError());
            return false;
        }
        const Run temp = run({QStringLiteral("cmd"), "/c", "echo %TEMP%"}, QDir::tempPath());
        temp_ = unix_path(QString::fromUtf8(temp.out).trimmed());
        if (temp_.isEmpty() || !QDir(temp_).exists()) {
            error =
                QStringLiteral("no temporary folder in the prefix: ") + QString::fromUtf8(temp.out);
            return false;
        }
        return true;
    }

    // A Unix folder whose DLLs the programs started here find as Windows finds those on PATH.
    void set_dll_folder(const QString& folder) { dll_folder_ = folder; }

    // Without a display unless one is given; the Unix locale carries arguments as UTF-8.
    QProcessEnvironment environment(const QString& display = {}) const {
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("WINEPREFIX"), folder_);
        env.insert(QStringLiteral("WINEDEBUG"), QStringLiteral("-all"));
        env.insert(QStringLiteral("WINEDLLOVERRIDES"), QStringLiteral("mscoree,mshtml="));
        env.insert(QStringLiteral("LC_ALL"), QStringLiteral("C.UTF-8"));
        env.remove(QStringLiteral("WAYLAND_DISPLAY"));
        env.remove(QStringLiteral("QT_QPA_PLATFORM"));
        for (const char* name : {"ZEPHYN_ONEFILE_PARENT", "ZEPHYN_ONEFILE_START",
                                 "ZEPHYN_ONEFILE_DIRECTORY", "ZEPHYN_ORIGINAL_ARGV0"}) {
            env.remove(QString::fromLatin1(name));
        }
        if (!dll_folder_.isEmpty()) {
            QString folder = dll_folder_;
            folder.replace(QLatin1Char('/'), QLatin1Char('\\'));
            env.insert(QStringLiteral("WINEPATH"), QStringLiteral("Z:") + folder);
        }
        if (display.isEmpty()) {
            env.remove(QStringLiteral("DISPLAY"));
        } else {
            env.insert(QStringLiteral("DISPLAY"), display);
        }
        return env;
    }

    // `wine program args...` in `cwd`, standard input from `input`.
    Run run(const QStringList& command, const QString& cwd, const QByteArray& input = {}) const {
        QProcess process;
        process.setProcessEnvironment(environment());
        process.setWorkingDirectory(cwd);
        process.start(QStringLiteral(WINE_PROGRAM), command);
        Run result;
        if (!process.waitForStarted(60000)) {
            return result;
        }
        process.write(input);
        process.closeWriteChannel();
        if (!process.waitForFinished(600000) || process.exitStatus() != QProcess::NormalExit) {
            process.kill();
            process.waitForFinished();
            return result;
        }
        result.status = process.exitCode();
        result.out = process.readAllStandardOutput();
        result.err = process.readAllStandardError();
        return result;
    }

    // "C:\users\..." inside the prefix or "Z:\..." for the Unix root, as a Unix path.
    QString unix_path(const QString& windows) const {
        QString path = windows;
        path.replace(QLatin1Char('\\'), QLatin1Char('/'));
        if (path.startsWith(QStringLiteral("C:/"), Qt::CaseInsensitive)) {
            return folder_ + QStringLiteral("/drive_c/") + path.mid(3);
        }
        if (path.startsWith(QStringLiteral("Z:/"), Qt::CaseInsensitive)) {
            return path.mid(2);
        }
        return {};
    }

    static QString windows_path(const QString& unix) {
        return QStringLiteral("Z:") + QString(unix).replace(QLatin1Char('/'), QLatin1Char('\\'));
    }

    const QString& folder() const { return folder_; }
    // The prefix's temporary folder (where the launcher unpacks), Unix form.
    const QString& temp() const { return temp_; }

  private:
    QString folder_;
    QString dll_folder_;
    QString temp_;
};

} // namespace wine

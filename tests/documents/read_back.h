#pragma once

// What the independent readers (Debian's python3-openpyxl and python3-docx) see in a written
// file, for the document tests of every layer.

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QString>
#include <QVariant>

namespace read_back {

// The whole dump of check_ooxml.py; an empty object with `error` set when the reader failed.
inline QJsonObject dump(const QString& kind, const QString& path, QString& error) {
    QProcess process;
    process.start(QStringLiteral("/usr/bin/python3"),
                  {QStringLiteral(FERVANDIX_OOXML_CHECKER), kind, path});
    if (!process.waitForFinished(60000) || process.exitStatus() != QProcess::NormalExit ||
        process.exitCode() != 0) {
        error = QString::fromUtf8(process.readAllStandardError());
        if (error.isEmpty())
            error = QStringLiteral("the reader did not run");
        return {};
    }
    const auto doc = QJsonDocument::fromJson(process.readAllStandardOutput());
    if (!doc.isObject())
        error = QStringLiteral("the reader printed no JSON");
    return doc.object();
}

// The first sheet of a workbook: title and the cell values by reference ("B3").
struct Sheet {
    QString title;
    QJsonObject cells;
    QString error;

    // The value openpyxl read, as a variant (null for an empty cell).
    QVariant operator[](const QString& ref) const {
        const QJsonValue cell = cells.value(ref);
        return cell.isArray() ? cell.toArray().at(0).toVariant() : QVariant();
    }
    bool is_empty(const QString& ref) const {
        const QVariant v = (*this)[ref];
        return v.isNull() || (v.typeId() == QMetaType::QString && v.toString().isEmpty());
    }
};

inline Sheet sheet(const QString& path) {
    Sheet out;
    const QJsonObject all = dump(QStringLiteral("xlsx"), path, out.error);
    if (!out.error.isEmpty())
        return out;
    const QJsonArray sheets = all.value("sheets").toArray();
    if (sheets.size() != 1) {
        out.error = QStringLiteral("expected one sheet, found %1").arg(sheets.size());
        return out;
    }
    out.title = sheets[0].toObject().value("title").toString();
    out.cells = sheets[0].toObject().value("cells").toObject();
    return out;
}

} // namespace read_back

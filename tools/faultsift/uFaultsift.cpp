/*
 * Turns a command line into a ZIP bundle: ParseArgs fills TFaultsiftArgs, TWERReportReader
 * supplies the reports, and FaultsiftMain writes summary, full reports, logs and manifest through
 * AddBuffer. The entries stay in memory until zip_close writes the archive, so the bundle appears
 * only at the very end. Helpers signal failure by throwing EFaultsiftError, and FaultsiftMain
 * turns exceptions into an "Error:" line and exit code 2. An application log that cannot be added
 * is the exception: it costs a warning and a manifest line, not the bundle.
 */
#include "uFaultsift.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTextStream>

#include <zip.h>

#include <cstdlib>
#include <cstring>
#include <typeinfo>

namespace {

// Used for the usage text only. The default that takes effect is the initial value of
// TFaultsiftArgs::Days, so the two must change together.
constexpr int DefaultDays = 30;

QString CRLF(QString aText) {
    // Reduces existing CR LF pairs to LF first; otherwise the second replacement would make
    // "\r\r\n" of them. "a\r\nb\nc" becomes "a\r\nb\r\nc".
    aText.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    return aText.replace(u'\n', QStringLiteral("\r\n"));
}

// Adds one deflated entry, replacing an entry that already has this name. libzip reads the data
// only at zip_close, when aData may be long gone, so it gets a copy of its own. The copy comes
// from malloc because the last argument of zip_source_buffer (1) makes libzip release it with
// free.
void AddBuffer(zip_t* aZip, const QString& aEntryName, const QByteArray& aData) {
    // At least one byte is asked for: malloc(0) may return null, and an empty log would then be
    // reported as out of memory.
    void* copy = std::malloc(static_cast<size_t>(std::max<qsizetype>(aData.size(), 1)));
    if (!copy)
        throw EFaultsiftError("out of memory");
    std::memcpy(copy, aData.constData(), static_cast<size_t>(aData.size()));
    zip_source_t* source = zip_source_buffer(aZip, copy, static_cast<zip_uint64_t>(aData.size()), 1);
    // Until a source exists the copy is still ours to free. From then on the source owns it.
    if (!source) {
        std::free(copy);
        throw EFaultsiftError(zip_strerror(aZip));
    }
    const zip_int64_t index =
        zip_file_add(aZip, aEntryName.toUtf8().constData(), source, ZIP_FL_ENC_UTF_8 | ZIP_FL_OVERWRITE);
    // A failed add leaves the source with the caller, and freeing it frees the copy too. After a
    // successful add the archive owns both, so the compression error below must not free anything.
    if (index < 0) {
        zip_source_free(source);
        throw EFaultsiftError(zip_strerror(aZip));
    }
    if (zip_set_file_compression(aZip, static_cast<zip_uint64_t>(index), ZIP_CM_DEFLATE, 0) < 0)
        throw EFaultsiftError(zip_strerror(aZip));
}

QString ClassName(const std::exception& e) {
    // The name from typeid is mangled with GCC and Clang (std::runtime_error gives
    // "St13runtime_error"), so the tool's own class is spelled out for the error line.
    if (dynamic_cast<const EFaultsiftError*>(&e))
        return QStringLiteral("EFaultsiftError");
    return QString::fromLatin1(typeid(e).name());
}

QString Bool(bool aValue) {
    return aValue ? QStringLiteral("True") : QStringLiteral("False");
}

} // namespace

void WriteUsage(QTextStream& aOut) {
    const QStringList lines = {
        QStringLiteral(
            "Faultsift \u2014 Collects crash reports (systemd-coredump) + app log into a ZIP bundle."),
        QString(),
        QStringLiteral("Usage:"),
        QStringLiteral("  Faultsift --zip <path> --exe <name> [--days N] [--applog <path>]..."),
        QString(),
        QStringLiteral("Required:"),
        QStringLiteral("  --zip <path>   Output ZIP file path."),
        QStringLiteral("  --exe <name>   Executable name to scan (e.g. QuillmereFMX)."),
        QString(),
        QStringLiteral("Optional:"),
        QStringLiteral("  --days N       Max age in days for full reports (default %1).").arg(DefaultDays),
        QStringLiteral("  --applog <p>   App log file to include (repeatable)."),
        QString(),
        QStringLiteral("Exit codes:  0=ok, 1=usage error, 2=runtime error."),
    };
    for (const QString& l : lines)
        aOut << l << '\n';
    aOut.flush();
}

bool ParseArgs(const QStringList& aArgs, TFaultsiftArgs& aResult) {
    // Starts from the defaults so that nothing of an earlier parse remains. After a false result
    // aResult may be partly filled and must not be used.
    aResult = TFaultsiftArgs();
    // Each option takes exactly one value, so an odd count is a usage error, and the loop can read
    // aArgs[i + 1] without a further check.
    if (aArgs.size() % 2 != 0)
        return false;
    for (qsizetype i = 0; i < aArgs.size(); i += 2) {
        // Option names ignore case, values are kept as typed. A repeated --zip, --exe or --days
        // replaces the earlier value, while --applog collects.
        const QString option = aArgs[i].toLower();
        const QString& value = aArgs[i + 1];
        if (option == QLatin1String("--zip")) {
            aResult.ZipPath = value;
        } else if (option == QLatin1String("--exe")) {
            aResult.ExeName = value;
        } else if (option == QLatin1String("--days")) {
            bool ok = false;
            const int days = value.trimmed().toInt(&ok);
            // Zero is accepted: the limit is then the moment of the run, which leaves hardly more
            // than the reports without a time for full inclusion.
            if (!ok || days < 0)
                return false;
            aResult.Days = days;
        } else if (option == QLatin1String("--applog")) {
            aResult.AppLogs << value;
        } else {
            return false;
        }
    }
    // Also catches the empty command line, which passes the even-count test and skips the loop.
    return !aResult.ZipPath.isEmpty() && !aResult.ExeName.isEmpty();
}

// Lists all the reports, whatever their age; the --days filter touches only the full reports.
// FormatSummary already joins its lines with CR LF, but a field value can hold a bare LF, which
// CRLF evens out.
QString BuildSummaryAllReports(const std::vector<TWERReport>& aReports) {
    QString text = QStringLiteral("Total reports: %1\r\n\r\n").arg(aReports.size());
    for (const auto& r : aReports)
        text += CRLF(TWERReportReader::FormatSummary(r)) + QStringLiteral("\r\n\r\n");
    return text;
}

// aNumber is the position among the recent reports, dated ones included: if only the third has no
// time, it becomes "wer-full/unknown-3.txt". Pass the same aUsed for the whole archive, since
// AddBuffer replaces an entry of equal name without an error.
QString MakeFullReportEntryName(const TWERReport& aReport, int aNumber, QSet<QString>& aUsed) {
    const QString stem =
        aReport.Timestamp.isValid()
            ? QStringLiteral("wer-full/") + aReport.Timestamp.toString(QStringLiteral("yyyyMMdd-HHmmss"))
            : QStringLiteral("wer-full/unknown-%1").arg(aNumber);
    QString name = stem + QStringLiteral(".txt");
    // Two crashes of one second must not share an entry: the second would hide the first.
    for (int n = 2; aUsed.contains(name); ++n)
        name = stem + QStringLiteral("-%1.txt").arg(n);
    aUsed.insert(name);
    return name;
}

void ZipAddString(zip_t* aZip, const QString& aEntryName, const QString& aText) {
    AddBuffer(aZip, aEntryName, aText.toUtf8());
}

bool ZipAddFileIfExists(zip_t* aZip, const QString& aPath) {
    const QFileInfo info(aPath);
    // A folder counts as missing, just like a path that does not exist.
    if (!info.isFile())
        return false;
    QFile file(aPath);
    if (!file.open(QIODevice::ReadOnly))
        throw EFaultsiftError(file.errorString().toStdString());
    const QByteArray data = file.readAll();
    // readAll returns what it got before a failure, so only the error state tells a cut-off log
    // from a complete one.
    if (file.error() != QFileDevice::NoError)
        throw EFaultsiftError(file.errorString().toStdString());
    AddBuffer(aZip, info.fileName(), data);
    return true;
}

int FaultsiftMain(const QStringList& aArgs, QTextStream& aOut) {
    TFaultsiftArgs args;
    if (!ParseArgs(aArgs, args)) {
        WriteUsage(aOut);
        return 1;
    }
    try {
        const bool elevated = TWERReportReader::IsRunningElevated();
        aOut << QStringLiteral("Faultsift starting (exe=%1, days=%2).").arg(args.ExeName).arg(args.Days)
             << '\n';
        aOut << QStringLiteral("  Run as root: %1").arg(Bool(elevated)) << '\n';
        // Crash files are looked for beside the application logs: "/data/Logs/app.log" adds
        // "/data/Logs". The log itself need not exist, and repeated folders are dropped in
        // FindReportsWithStats.
        QStringList crashFolders;
        for (const QString& log : args.AppLogs)
            if (!log.isEmpty())
                crashFolders << QFileInfo(log).absolutePath();
        TWERScanStats stats;
        const std::vector<TWERReport> reports =
            TWERReportReader::FindReportsWithStats({args.ExeName}, crashFolders, stats);
        aOut << QStringLiteral("  Found %1 report(s) (scanned %2 folder(s), %3 inaccessible path(s)).")
                    .arg(reports.size())
                    .arg(stats.TotalFoldersScanned)
                    .arg(stats.PathsInaccessible)
             << '\n';
        aOut << QStringLiteral("  Metadata XML: %1 file(s) scanned, %2 matched.")
                    .arg(stats.MetadataFilesScanned)
                    .arg(stats.MetadataFilesMatched)
             << '\n';
        const QDateTime now = QDateTime::currentDateTime();
        // The cast comes before the multiplication because the seconds outgrow a 32-bit int from
        // 24856 days on. The default of 30 days gives 2,592,000 seconds.
        const QDateTime limit = now.addSecs(-static_cast<qint64>(args.Days) * 24 * 3600);
        // Holds pointers into reports, which is const and outlives it; a reports vector that could
        // still grow would leave them dangling.
        std::vector<const TWERReport*> recent;
        for (const auto& r : reports)
            if (!r.Timestamp.isValid() || r.Timestamp >= limit)
                recent.push_back(&r);
        aOut << QStringLiteral("  %1 report(s) within last %2 days (included as full report).")
                    .arg(recent.size())
                    .arg(args.Days)
             << '\n';
        aOut.flush();

        const QFileInfo zipInfo(args.ZipPath);
        if (!QDir().mkpath(zipInfo.absolutePath()))
            throw EFaultsiftError(
                QStringLiteral("cannot create folder %1").arg(zipInfo.absolutePath()).toStdString());
        int error = 0;
        // libzip writes a temporary file beside the bundle and renames it at the close: a failed
        // run leaves no half-written bundle.
        zip_t* zip = zip_open(QFile::encodeName(args.ZipPath).constData(), ZIP_CREATE | ZIP_TRUNCATE, &error);
        // No archive object exists after a failed open, so zip_strerror cannot be used; the
        // message is made from the bare error code.
        if (!zip) {
            zip_error_t e;
            zip_error_init_with_code(&e, error);
            const std::string msg =
                std::string("cannot create ") + args.ZipPath.toStdString() + ": " + zip_error_strerror(&e);
            zip_error_fini(&e);
            throw EFaultsiftError(msg);
        }
        try {
            ZipAddString(zip, QStringLiteral("wer-summary.txt"), BuildSummaryAllReports(reports));
            QSet<QString> used;
            int number = 0;
            for (const TWERReport* r : recent)
                ZipAddString(zip, MakeFullReportEntryName(*r, ++number, used),
                             TWERReportReader::FormatFullReport(*r));
            QStringList logLines;
            for (const QString& log : args.AppLogs) {
                bool added = false;
                // The inner catch keeps one unreadable log from ending the run. added then stays
                // false, so the log also gets the "not added" line and is listed as MISSING in the
                // manifest.
                try {
                    added = ZipAddFileIfExists(zip, log);
                } catch (const std::exception& e) {
                    aOut << QStringLiteral("  Warning: could not add %1: %2")
                                .arg(log, QString::fromUtf8(e.what()))
                         << '\n';
                }
                if (!added)
                    aOut << QStringLiteral("  App log not added: %1").arg(log) << '\n';
                logLines << (added ? QStringLiteral("App log added  : ")
                                   : QStringLiteral("App log MISSING: ")) +
                                log;
            }
            if (args.AppLogs.isEmpty())
                logLines << QStringLiteral("App log       : (none requested)");
            QStringList manifest;
            manifest << QStringLiteral("Faultsift bundle")
                     << QStringLiteral("Generated UTC : ") +
                            now.toUTC().toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"))
                     << QStringLiteral("Target exe    : ") + args.ExeName
                     << QStringLiteral("Days filter   : %1").arg(args.Days)
                     << QStringLiteral("Total reports : %1").arg(reports.size())
                     << QStringLiteral("Recent reports: %1").arg(recent.size());
            manifest << logLines;
            manifest << QStringLiteral("Run as root   : ") + Bool(elevated) << QString()
                     << QStringLiteral("--- Scan statistics ---")
                     << QStringLiteral("PathsExisting       : %1").arg(stats.PathsExisting)
                     << QStringLiteral("PathsInaccessible   : %1").arg(stats.PathsInaccessible)
                     << QStringLiteral("TotalFoldersScanned : %1").arg(stats.TotalFoldersScanned)
                     << QStringLiteral("ReportsRead         : %1").arg(stats.FoldersWithReportWer)
                     << QStringLiteral("FoldersMatched      : %1").arg(stats.FoldersMatched)
                     << QStringLiteral("MetadataFilesScanned: %1").arg(stats.MetadataFilesScanned)
                     << QStringLiteral("MetadataFilesMatched: %1").arg(stats.MetadataFilesMatched);
            // Written last because it records how each log fared.
            ZipAddString(zip, QStringLiteral("manifest.txt"),
                         manifest.join(QStringLiteral("\r\n")) + QStringLiteral("\r\n"));
        } catch (...) {
            // Drops the archive without writing it and releases the copies held by its entries,
            // then passes the exception on to the outer handler. zip_close stands outside this try
            // block, so a failed close is not discarded twice.
            zip_discard(zip);
            throw;
        }
        if (zip_close(zip) < 0) {
            // The message belongs to the archive and is copied before the discard. A failed
            // zip_close leaves the archive open, so it still has to be discarded.
            const std::string msg = zip_strerror(zip);
            zip_discard(zip);
            throw EFaultsiftError(msg);
        }
        aOut << QStringLiteral("Bundle written: %1").arg(args.ZipPath) << '\n';
        aOut.flush();
        return 0;
    } catch (const std::exception& e) {
        aOut << QStringLiteral("Error: %1 - %2").arg(ClassName(e), QString::fromUtf8(e.what())) << '\n';
        aOut.flush();
        return 2;
    }
}

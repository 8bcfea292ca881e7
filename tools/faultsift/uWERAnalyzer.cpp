/*
 * Gathers crash reports from two sources, systemd-coredump entries in the journal and
 * "*_crash_*.dump" text files, and formats them. Both sources are first reduced to key/value pairs
 * in a TWERReport, from which FirstValue picks the interpreted fields. FindReportsWithStats is the
 * way in: it resets the counters, reads the journal, then the folders, and keeps the reports whose
 * program name matches. Unreadable places end up in the counters and unreadable crash files in
 * ParseError, so neither stops the scan. The two Format methods work on the finished reports
 * alone.
 */
#include "uWERAnalyzer.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStringDecoder>

#include <systemd/sd-journal.h>

#include <cerrno>
#include <memory>
#include <unistd.h>

namespace {

// systemd-coredump's message id.
constexpr const char* CoredumpMatch = "MESSAGE_ID=fc2e22bc6ee647b6b90729ab34a250b1";

QString FormatStamp(const QDateTime& aTime) {
    return aTime.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"));
}

// Compares whole names without regard to case: "quillmerefmx" finds QuillmereFMX, "Quillmere" does
// not. A report without a program name never matches, and an empty list matches nothing.
bool MatchesExe(const QString& aExeName, const QStringList& aWanted) {
    if (aExeName.isEmpty())
        return false;
    for (const QString& w : aWanted)
        if (!w.isEmpty() && aExeName.compare(w, Qt::CaseInsensitive) == 0)
            return true;
    return false;
}

// Keys may repeat ("Map" does), so the first one in file or journal order wins. The comparison is
// case-sensitive, and a missing key looks the same as an empty value.
QString FirstValue(const std::vector<TWERKeyValue>& aPairs, const QString& aKey) {
    for (const auto& p : aPairs)
        if (p.Key == aKey)
            return p.Value;
    return {};
}

// "start-end perms offset dev inode path" of the mapping that holds aAddress, as
// "<file name>+0x<offset in the file>"; empty when no mapping holds it.
QString ModuleOf(const std::vector<TWERKeyValue>& aPairs, quint64 aAddress) {
    for (const auto& p : aPairs) {
        if (p.Key != QLatin1String("Map"))
            continue;
        // A mapping without a path has five parts and is skipped, as it could name no module.
        const QStringList parts = p.Value.simplified().split(u' ');
        if (parts.size() < 6)
            continue;
        const QStringList range = parts[0].split(u'-');
        bool ok1 = false, ok2 = false, ok3 = false;
        const quint64 start = range.value(0).toULongLong(&ok1, 16);
        const quint64 end = range.value(1).toULongLong(&ok2, 16);
        const quint64 offset = parts[2].toULongLong(&ok3, 16);
        // The end is exclusive, as adjoining mappings share that address. For "1000-5000 r-xp 2000
        // 08:01 42 /usr/lib/libx.so" and address 1234 (all hex) the result is 1234 - 1000 + 2000,
        // so "libx.so+0x2234". Joining from part 5 on restores a path that contains blanks.
        if (ok1 && ok2 && ok3 && aAddress >= start && aAddress < end)
            return QFileInfo(parts.mid(5).join(u' ')).fileName() + QStringLiteral("+0x") +
                   QString::number(aAddress - start + offset, 16);
    }
    return {};
}

// Deleter for the unique_ptr in ReadJournal, so that every return after a successful open closes
// the journal.
struct TJournalCloser {
    void operator()(sd_journal* j) const { sd_journal_close(j); }
};

// Builds a report from the entry the journal currently stands on and does not move it.
// RawKeyValues stays empty when no field could be read, which ReadJournal takes as a sign to skip
// the entry.
TWERReport ReadEntry(sd_journal* aJournal, const QString& aFolder) {
    TWERReport r;
    r.Folder = aFolder;
    const void* data = nullptr;
    size_t length = 0;
    SD_JOURNAL_FOREACH_DATA(aJournal, data, length) {
        // Copies the field at once, because the journal's pointer holds only until the next read.
        // The data is "KEY=value" without a terminating zero, hence the explicit length.
        const QByteArray field(static_cast<const char*>(data), static_cast<qsizetype>(length));
        const qsizetype eq = field.indexOf('=');
        if (eq <= 0)
            continue;
        const QString key = QString::fromUtf8(field.left(eq));
        // The core itself (when the journal holds it) is no text: only its size is listed.
        const QString value = key == QLatin1String("COREDUMP")
                                  ? QStringLiteral("(%1 bytes, not included)").arg(length - eq - 1)
                                  : QString::fromUtf8(field.mid(eq + 1));
        r.RawKeyValues.push_back({key, value});
    }
    const auto& pairs = r.RawKeyValues;
    // The journal holds the full path of the program; only the file name is kept, since that is
    // what MatchesExe compares.
    r.ExeName = QFileInfo(FirstValue(pairs, QStringLiteral("COREDUMP_EXE"))).fileName();
    r.ExeVersion = FirstValue(pairs, QStringLiteral("COREDUMP_PACKAGE_VERSION"));
    r.EventName = FirstValue(pairs, QStringLiteral("COREDUMP_SIGNAL_NAME"));
    r.ExceptionCode = FirstValue(pairs, QStringLiteral("COREDUMP_SIGNAL"));
    const QString core = FirstValue(pairs, QStringLiteral("COREDUMP_FILENAME"));
    r.HasMiniDump = !core.isEmpty();
    r.MiniDumpPath = core;
    bool ok = false;
    // Microseconds, so 1,500,000 becomes 1500 ms. If the field is missing or no positive number,
    // the time at which the journal received the entry stands in for it.
    const qint64 usec = FirstValue(pairs, QStringLiteral("COREDUMP_TIMESTAMP")).toLongLong(&ok);
    uint64_t realtime = 0;
    if (ok && usec > 0)
        r.Timestamp = QDateTime::fromMSecsSinceEpoch(usec / 1000).toLocalTime();
    else if (sd_journal_get_realtime_usec(aJournal, &realtime) >= 0 && realtime > 0)
        r.Timestamp = QDateTime::fromMSecsSinceEpoch(static_cast<qint64>(realtime / 1000)).toLocalTime();
    // The cursor identifies this entry within the journal and serves as its "path" in the full
    // report. The library allocates the string and the caller must free it.
    char* cursor = nullptr;
    if (sd_journal_get_cursor(aJournal, &cursor) >= 0 && cursor) {
        r.RawReportPath = QStringLiteral("journal:") + QString::fromUtf8(cursor);
        free(cursor);
    } else {
        r.RawReportPath = QStringLiteral("journal");
    }
    return r;
}

} // namespace

QString TWERReportReader::ReadAllTextWithBOM(const QString& aPath) {
    QFile file(aPath);
    if (!file.open(QIODevice::ReadOnly))
        throw std::runtime_error(file.errorString().toStdString());
    const QByteArray bytes = file.readAll();
    // Recognises the encoding by its byte order mark; text without one is read as UTF-8.
    auto encoding = QStringConverter::encodingForData(bytes);
    QStringDecoder decoder(encoding.value_or(QStringConverter::Utf8), QStringConverter::Flag::Default);
    QString text = decoder(bytes);
    // A mark left at the start would become part of the first key, and FirstValue would then not
    // find it.
    if (text.startsWith(QChar(0xFEFF)))
        text.remove(0, 1);
    return text;
}

// Splits at the first "=" only, so "Key = a=b" gives the key "Key" and the value " a=b": keys are
// trimmed, values keep their blanks. Empty lines, section headings in brackets and lines without
// "=" are dropped. Order and repeated keys are preserved, which FirstValue and ModuleOf rely on.
std::vector<TWERKeyValue> TWERReportReader::ParseKeyValueLines(const QString& aText) {
    std::vector<TWERKeyValue> pairs;
    QString text = aText;
    text.replace(QStringLiteral("\r\n"), QStringLiteral("\n")).replace(u'\r', u'\n');
    for (const QString& line : text.split(u'\n')) {
        if (line.isEmpty() || line.startsWith(u'['))
            continue;
        const qsizetype eq = line.indexOf(u'=');
        if (eq < 0)
            continue;
        pairs.push_back({line.left(eq).trimmed(), line.mid(eq + 1)});
    }
    return pairs;
}

TWERReport TWERReportReader::ReadCrashFile(const QString& aPath) {
    TWERReport r;
    r.Folder = QFileInfo(aPath).absolutePath();
    try {
        r.RawKeyValues = ParseKeyValueLines(ReadAllTextWithBOM(aPath));
    } catch (const std::exception& e) {
        // Returns before RawReportPath is set. That empty path is what makes FindReportsWithStats
        // pass over the file, here and when EventType is missing.
        r.ParseError = QStringLiteral("Read error: ") + QString::fromUtf8(e.what());
        return r;
    }
    const auto& pairs = r.RawKeyValues;
    r.EventName = FirstValue(pairs, QStringLiteral("EventType"));
    if (r.EventName.isEmpty()) {
        r.ParseError = QStringLiteral("No EventType in crash file");
        return r;
    }
    r.RawReportPath = aPath;
    r.ExeName = FirstValue(pairs, QStringLiteral("AppName"));
    r.ExeVersion = FirstValue(pairs, QStringLiteral("AppVersion"));
    r.OSVersion = FirstValue(pairs, QStringLiteral("OSVersion"));
    r.ExceptionCode = FirstValue(pairs, QStringLiteral("Signal"));
    bool ok = false;
    // Prefers the faulting address and falls back to the first "Frame". Both are read as
    // hexadecimal; an address that is zero or does not parse leaves FaultModule empty.
    QString pc = FirstValue(pairs, QStringLiteral("FaultPC"));
    if (pc.isEmpty())
        pc = FirstValue(pairs, QStringLiteral("Frame"));
    const quint64 address = pc.toULongLong(&ok, 16);
    if (ok && address != 0)
        r.FaultModule = ModuleOf(pairs, address);
    // Seconds here, unlike the microseconds of the journal. Without a usable value the file's
    // modification time serves as the time of the crash.
    const qint64 seconds = FirstValue(pairs, QStringLiteral("EventTime")).toLongLong(&ok);
    if (ok && seconds > 0)
        r.Timestamp = QDateTime::fromSecsSinceEpoch(seconds).toLocalTime();
    else if (const QDateTime m = QFileInfo(aPath).lastModified(); m.isValid() && m.toSecsSinceEpoch() > 0)
        r.Timestamp = m;
    return r;
}

std::vector<TWERReport> TWERReportReader::ReadJournal(const QStringList& aExeNames, TWERScanStats& aStats) {
    std::vector<TWERReport> kept;
    const QByteArray dir = qgetenv(JournalDirVariable);
    sd_journal* raw = nullptr;
    int rc = 0;
    QString folder;
    // The environment variable redirects the scan to a journal folder of its own; if that is not a
    // folder, the result is empty and no counter changes. Otherwise the journals of this machine
    // are read.
    if (!dir.isEmpty()) {
        if (!QFileInfo(QString::fromLocal8Bit(dir)).isDir())
            return kept;
        folder = QString::fromLocal8Bit(dir);
        rc = sd_journal_open_directory(&raw, dir.constData(), 0);
    } else {
        folder = QStringLiteral("(journal)");
        rc = sd_journal_open(&raw, SD_JOURNAL_LOCAL_ONLY);
    }
    if (rc < 0 || raw == nullptr) {
        // A journal that does not exist is no obstacle worth counting; other open errors are
        // counted as inaccessible.
        if (rc == -ENOENT)
            return kept;
        ++aStats.PathsInaccessible;
        return kept;
    }
    std::unique_ptr<sd_journal, TJournalCloser> journal(raw);
    ++aStats.PathsExisting;
    // Whole fields: a coredump's core may be large, but only its size is kept.
    sd_journal_set_data_threshold(raw, 0);
    // Limits the scan to crashes of processes that ran under the real user id of this run. The
    // conjunction joins both conditions with AND, and the length 0 tells the library to measure
    // the strings itself.
    const QByteArray uid = "COREDUMP_UID=" + QByteArray::number(static_cast<qulonglong>(::getuid()));
    if (sd_journal_add_match(raw, CoredumpMatch, 0) < 0 || sd_journal_add_conjunction(raw) < 0 ||
        sd_journal_add_match(raw, uid.constData(), 0) < 0) {
        ++aStats.PathsInaccessible;
        return kept;
    }
    SD_JOURNAL_FOREACH(raw) {
        // In the journal these counters count entries, not folders: read, with at least one field,
        // and matching the program. Crash files have the Metadata counters instead.
        ++aStats.TotalFoldersScanned;
        TWERReport r = ReadEntry(raw, folder);
        if (r.RawKeyValues.empty())
            continue;
        ++aStats.FoldersWithReportWer;
        if (MatchesExe(r.ExeName, aExeNames)) {
            ++aStats.FoldersMatched;
            kept.push_back(std::move(r));
        }
    }
    return kept;
}

std::vector<TWERReport> TWERReportReader::FindReportsWithStats(const QStringList& aExeNames,
                                                               const QStringList& aCrashFolders,
                                                               TWERScanStats& aStats) {
    // Must come before ReadJournal, which adds to the counters and does not clear them.
    aStats = TWERScanStats();
    std::vector<TWERReport> kept = ReadJournal(aExeNames, aStats);
    QStringList seen;
    for (const QString& folder : aCrashFolders) {
        // Cleaned first, so that "/data/Logs/" and "/data/Logs" count as one folder; otherwise its
        // crash files would be reported twice.
        const QString clean = QDir::cleanPath(folder);
        if (clean.isEmpty() || seen.contains(clean))
            continue;
        seen << clean;
        const QFileInfo info(clean);
        if (!info.isDir())
            continue;
        ++aStats.PathsExisting;
        // Listing a folder needs the read permission, opening the files in it the execute
        // permission. A folder that lacks either counts as existing and as inaccessible.
        if (!info.isReadable() || !info.isExecutable()) {
            ++aStats.PathsInaccessible;
            continue;
        }
        const QStringList files =
            QDir(clean).entryList({QStringLiteral("*_crash_*.dump")}, QDir::Files, QDir::Name);
        for (const QString& name : files) {
            ++aStats.MetadataFilesScanned;
            TWERReport r = ReadCrashFile(clean + u'/' + name);
            // Not a usable crash file: it counts as scanned, but neither as matched nor as a
            // report.
            if (r.RawReportPath.isEmpty())
                continue;
            if (MatchesExe(r.ExeName, aExeNames)) {
                ++aStats.MetadataFilesMatched;
                kept.push_back(std::move(r));
            }
        }
    }
    return kept;
}

QString TWERReportReader::FormatSummary(const TWERReport& aReport) {
    // A report that could not be interpreted is reduced to its folder and the reason.
    if (!aReport.ParseError.isEmpty())
        return QStringLiteral("[%1] %2").arg(aReport.Folder, aReport.ParseError);
    QStringList lines;
    // One arg call with four values fills all places at once, so a "%1" inside a value is left
    // alone.
    lines << QStringLiteral("%1  %2  %3 %4")
                 .arg(aReport.Timestamp.isValid() ? FormatStamp(aReport.Timestamp)
                                                  : QStringLiteral("(unknown time)"),
                      aReport.EventName, aReport.ExeName, aReport.ExeVersion);
    if (!aReport.ExceptionCode.isEmpty())
        lines << QStringLiteral("  Exception : ") + aReport.ExceptionCode;
    if (!aReport.FaultModule.isEmpty())
        lines << QStringLiteral("  Fault     : ") + aReport.FaultModule;
    if (!aReport.BucketID.isEmpty())
        lines << QStringLiteral("  Bucket    : ") + aReport.BucketID;
    if (aReport.HasMiniDump)
        lines << QStringLiteral("  Core file : ") + aReport.MiniDumpPath;
    // Empty fields leave blanks behind, such as the one before a missing version in the first
    // line; they are cut off here.
    for (QString& line : lines)
        while (!line.isEmpty() && line.back().isSpace())
            line.chop(1);
    return lines.join(QStringLiteral("\r\n"));
}

// Unlike FormatSummary, prints interpreted fields even when empty, so every full report has the
// same layout, followed by all raw pairs in their original order. Of a core file only the path
// appears.
QString TWERReportReader::FormatFullReport(const TWERReport& r) {
    QStringList lines;
    lines << QStringLiteral("=== Crash report ===") << QStringLiteral("Folder        : ") + r.Folder
          << QStringLiteral("Source        : ") + r.RawReportPath;
    if (!r.ParseError.isEmpty())
        lines << QStringLiteral("ParseError    : ") + r.ParseError;
    lines << QString() << QStringLiteral("--- Geinterpreteerde velden ---");
    lines << (r.Timestamp.isValid() ? QStringLiteral("Timestamp     : ") + FormatStamp(r.Timestamp)
                                    : QStringLiteral("Timestamp     : (unknown)"));
    lines << QStringLiteral("EventName     : ") + r.EventName
          << QStringLiteral("ExeName       : ") + r.ExeName
          << QStringLiteral("ExeVersion    : ") + r.ExeVersion
          << QStringLiteral("OSVersion     : ") + r.OSVersion
          << QStringLiteral("ExceptionCode : ") + r.ExceptionCode
          << QStringLiteral("FaultModule   : ") + r.FaultModule
          << QStringLiteral("BucketID      : ") + r.BucketID
          << QStringLiteral("HasCoreFile   : ") +
                 (r.HasMiniDump ? QStringLiteral("True") : QStringLiteral("False"));
    if (r.HasMiniDump)
        lines << QStringLiteral("CoreFilePath  : ") + r.MiniDumpPath;
    lines << QString() << QStringLiteral("--- Raw report (alle key=value paren) ---");
    for (const auto& p : r.RawKeyValues)
        lines << p.Key + u'=' + p.Value;
    QString text = lines.join(u'\n') + u'\n';
    // A value of several lines (a stack trace) keeps its lines, each with CR LF.
    text.replace(QStringLiteral("\r\n"), QStringLiteral("\n")).replace(u'\n', QStringLiteral("\r\n"));
    return text;
}

// Asks for the effective user id, whereas ReadJournal selects by the real one. FaultsiftMain only
// prints the answer; it does not change the scan.
bool TWERReportReader::IsRunningElevated() {
    return ::geteuid() == 0;
}

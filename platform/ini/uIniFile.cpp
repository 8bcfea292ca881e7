#include "uIniFile.h"

#include "uAtomicFile.h"

#include <QCryptographicHash>
#include <QFile>
#include <QFileInfo>
#include <QSet>
#include <QStringDecoder>

#include <cerrno>
#include <fcntl.h>
#include <limits>
#include <optional>
#include <sys/stat.h>
#include <system_error>
#include <unistd.h>

namespace {

// Two ini objects on the same file must not replace it at the same moment; one lock for
// every save and load of the process keeps whole files apart.
std::mutex gFileLock;

QString Trimmed(const QString& aText) {
    return aText.trimmed();
}

bool IsQuote(QChar aChar) {
    return aChar == u'"' || aChar == u'\'';
}

// The text to store so that reading gives aValue back: the profile-string functions drop the
// blanks around a value, then one pair of matching quotes.
QString QuoteValue(const QString& aValue) {
    const bool blanks = aValue != aValue.trimmed();
    const bool quoted = aValue.size() >= 2 && IsQuote(aValue.front()) && aValue.back() == aValue.front();
    if (blanks || quoted)
        return u'"' + aValue + u'"';
    return aValue;
}

bool HasLineBreak(const QString& aText) {
    return aText.contains(u'\n') || aText.contains(u'\r');
}

QString CheckedSection(const QString& aSection) {
    const QString s = Trimmed(aSection);
    if (s.isEmpty() || HasLineBreak(s) || s.contains(u']'))
        throw EIniFileError(QStringLiteral("Invalid ini section name \"%1\"").arg(aSection));
    return s;
}

QString CheckedKey(const QString& aSection, const QString& aKey) {
    const QString k = Trimmed(aKey);
    if (k.isEmpty() || HasLineBreak(k) || k.contains(u'=') || k.startsWith(u'[') || k.startsWith(u';'))
        throw EIniFileError(QStringLiteral("Invalid ini key name \"%1\" in [%2]").arg(aKey, aSection));
    return k;
}

QString Fold(const QString& aName) {
    return Trimmed(aName).toCaseFolded();
}

// Sets the key and value views of aLine from its Raw text; false when the line holds no
// "key=value" (blank, comment, or no key before the "=").
bool SplitKeyLine(QStringView aRaw, int& aKeyPos, int& aKeyLen, int& aValuePos, int& aValueLen) {
    qsizetype begin = 0;
    qsizetype end = aRaw.size();
    while (begin < end && aRaw[begin].isSpace())
        ++begin;
    while (end > begin && aRaw[end - 1].isSpace())
        --end;
    if (begin == end || aRaw[begin] == u';')
        return false;
    const qsizetype eq = aRaw.mid(begin, end - begin).indexOf(u'=');
    if (eq <= 0)
        return false;
    qsizetype keyEnd = begin + eq;
    while (keyEnd > begin && aRaw[keyEnd - 1].isSpace())
        --keyEnd;
    qsizetype value = begin + eq + 1;
    while (value < end && aRaw[value].isSpace())
        ++value;
    qsizetype valueEnd = end;
    // One pair of matching quotes is taken off.
    if (valueEnd - value >= 2 && IsQuote(aRaw[value]) && aRaw[valueEnd - 1] == aRaw[value]) {
        ++value;
        --valueEnd;
    }
    aKeyPos = int(begin);
    aKeyLen = int(keyEnd - begin);
    aValuePos = int(value);
    aValueLen = int(valueEnd - value);
    return true;
}

bool SameName(QStringView aName, const QString& aFolded) {
    return aName.size() == aFolded.size() && aName.compare(aFolded, Qt::CaseInsensitive) == 0;
}

QString IniReadError(const QString& aFileName, const QString& aReason) {
    return QStringLiteral("Cannot read ini file %1: %2").arg(aFileName, aReason);
}

QString SystemReason(int aErrno) {
    return QString::fromStdString(std::error_code(aErrno, std::generic_category()).message());
}

std::optional<std::int64_t> ParseInt64(const QString& aText) {
    QString s = Trimmed(aText);
    bool negative = false;
    if (s.startsWith(u'-') || s.startsWith(u'+')) {
        negative = s.startsWith(u'-');
        s = s.mid(1);
    }
    int base = 10;
    if (s.startsWith(u'$')) {
        base = 16;
        s = s.mid(1);
    } else if (s.startsWith(QStringLiteral("0x"), Qt::CaseInsensitive)) {
        base = 16;
        s = s.mid(2);
    }
    if (s.isEmpty() || s.front() == u'-' || s.front() == u'+' || s.front().isSpace())
        return std::nullopt;
    bool ok = false;
    if (base == 10) {
        const qlonglong v = (negative ? u'-' + s : s).toLongLong(&ok, 10);
        return ok ? std::optional<std::int64_t>(v) : std::nullopt;
    }
    const qulonglong u = s.toULongLong(&ok, 16);
    if (!ok)
        return std::nullopt;
    // Hexadecimal texts may spell the full 64-bit pattern ($FFFFFFFFFFFFFFFF is -1).
    const auto v = static_cast<std::int64_t>(u);
    return negative ? -v : v;
}

} // namespace

TIniFile::TIniFile(const QString& aFileName) : fFileName(aFileName) {
    fSections.push_back(TSection{}); // the lines before the first section
    fDiskState = DiskStateOf(false, QByteArray());
    std::lock_guard fileLock(gFileLock);
    QByteArray bytes;
    if (!ReadFileBytes(aFileName, bytes))
        return;
    // Saves that died left their temporary files; no save of this file runs now.
    RemoveStaleTemporaries(aFileName);
    fDiskState = DiskStateOf(true, bytes);
    ParseBytes(bytes, fWriteBOM);
}

bool TIniFile::ReadFileBytes(const QString& aFileName, QByteArray& aBytes) {
    aBytes.clear();
    // Opened without waiting, so that a pipe without a writer cannot hold the program; what
    // it is is then asked of the open file itself.
    const int fd = ::open(QFile::encodeName(aFileName).constData(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) {
        if (errno == ENOENT)
            return false;
        throw EIniFileError(IniReadError(aFileName, SystemReason(errno)));
    }
    struct stat info {};
    if (::fstat(fd, &info) != 0) {
        const int error = errno;
        ::close(fd);
        throw EIniFileError(IniReadError(aFileName, SystemReason(error)));
    }
    if (!S_ISREG(info.st_mode)) {
        ::close(fd);
        throw EIniFileError(IniReadError(aFileName, S_ISDIR(info.st_mode)
                                                        ? QStringLiteral("is a folder")
                                                        : QStringLiteral("not a regular file")));
    }
    if (info.st_size > cMaxIniFileSize) {
        ::close(fd);
        throw EIniFileError(
            IniReadError(aFileName, QStringLiteral("%1 bytes, more than the %2 bytes a settings "
                                                   "file may hold")
                                        .arg(qint64(info.st_size))
                                        .arg(cMaxIniFileSize)));
    }
    aBytes.resize(qsizetype(info.st_size));
    qsizetype done = 0;
    for (;;) {
        // One byte more than the limit is room enough to see that the file grew past it.
        if (done == aBytes.size()) {
            if (aBytes.size() > cMaxIniFileSize)
                break;
            aBytes.resize(std::min<qsizetype>(cMaxIniFileSize + 1, aBytes.size() + 64 * 1024));
        }
        const ssize_t n = ::read(fd, aBytes.data() + done, size_t(aBytes.size() - done));
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0) {
            const int error = errno;
            ::close(fd);
            throw EIniFileError(IniReadError(aFileName, SystemReason(error)));
        }
        if (n == 0)
            break;
        done += n;
    }
    ::close(fd);
    if (done > cMaxIniFileSize)
        throw EIniFileError(IniReadError(
            aFileName,
            QStringLiteral("more than the %1 bytes a settings file may hold").arg(cMaxIniFileSize)));
    aBytes.truncate(done);
    return true;
}

TIniFile::~TIniFile() = default;

QString TIniFile::FileName() const {
    std::lock_guard lock(fLock);
    return fFileName;
}

void TIniFile::AddLine(QString aRaw) {
    if (aRaw.endsWith(u'\r'))
        aRaw.chop(1);
    // A file without CR LF can end in carriage returns only on its last line (any other would
    // have made a CR LF): they are line-end debris, and kept they would make the text written
    // back read as a CR LF file.
    if (fLineBreak == QStringLiteral("\n"))
        while (aRaw.endsWith(u'\r'))
            aRaw.chop(1);
    qsizetype first = 0;
    while (first < aRaw.size() && aRaw[first].isSpace())
        ++first;
    if (first < aRaw.size() && aRaw[first] == u'[') {
        const QString t = Trimmed(aRaw);
        TSection s;
        s.HasHeader = true;
        const qsizetype close = t.indexOf(u']');
        s.Name = Trimmed(t.mid(1, close < 0 ? -1 : close - 1));
        s.Folded = s.Name.toCaseFolded();
        s.Header = std::move(aRaw);
        fSections.push_back(std::move(s));
        return;
    }
    TLine line;
    line.Raw = std::move(aRaw);
    line.Raw.squeeze();
    if (fSections.back().HasHeader)
        line.IsKey = SplitKeyLine(line.Raw, line.KeyPos, line.KeyLen, line.ValuePos, line.ValueLen);
    fSections.back().Lines.push_back(std::move(line));
}

void TIniFile::ParseText(const QString& aText) {
    fSections.clear();
    fLineBreak = aText.contains(QStringLiteral("\r\n")) ? QStringLiteral("\r\n") : QStringLiteral("\n");
    fSections.push_back(TSection{}); // the lines before the first section
    qsizetype pos = 0;
    while (pos < aText.size()) {
        qsizetype end = aText.indexOf(u'\n', pos);
        if (end < 0)
            end = aText.size();
        AddLine(aText.mid(pos, end - pos));
        pos = end + 1;
    }
}

void TIniFile::ParseBytes(const QByteArray& aBytes, bool& aHadBOM) {
    aHadBOM = false;
    if (aBytes.startsWith("\xFF\xFE") || aBytes.startsWith("\xFE\xFF")) {
        aHadBOM = true;
        auto decoder =
            QStringDecoder(aBytes.startsWith("\xFF\xFE") ? QStringDecoder::Utf16LE : QStringDecoder::Utf16BE);
        ParseText(decoder.decode(QByteArrayView(aBytes).sliced(2)));
        return;
    }
    QByteArrayView bytes(aBytes);
    if (bytes.startsWith("\xEF\xBB\xBF")) {
        aHadBOM = true;
        bytes = bytes.sliced(3);
    }
    // Decoded line by line, never as one text: a large file then costs little more than its
    // lines. A line break is one byte in every encoding read here.
    const auto parse = [&](QStringDecoder& aDecoder) {
        fSections.clear();
        fSections.push_back(TSection{});
        fLineBreak = bytes.indexOf("\r\n") >= 0 ? QStringLiteral("\r\n") : QStringLiteral("\n");
        qsizetype pos = 0;
        while (pos < bytes.size()) {
            qsizetype end = bytes.indexOf('\n', pos);
            if (end < 0)
                end = bytes.size();
            AddLine(aDecoder.decode(bytes.sliced(pos, end - pos)));
            pos = end + 1;
        }
        return !aDecoder.hasError();
    };
    QStringDecoder utf8(QStringDecoder::Utf8);
    // With a byte-order mark the file is UTF-8 whatever it holds.
    if (parse(utf8) || aHadBOM)
        return;
    // Older files were written in the Windows code page; read them as such rather than
    // replacing their accented letters.
    QStringDecoder cp1252("windows-1252");
    if (cp1252.isValid() && parse(cp1252))
        return;
    QStringDecoder latin1(QStringDecoder::Latin1);
    parse(latin1);
}

QString TIniFile::TextUnlocked() const {
    QString text;
    for (const TSection& s : fSections) {
        if (s.HasHeader)
            text += s.Header + fLineBreak;
        for (const TLine& line : s.Lines)
            text += line.Raw + fLineBreak;
    }
    return text;
}

const TIniFile::TLine* TIniFile::FindKey(const QString& aSection, const QString& aKey) const {
    const QString section = Fold(aSection);
    const QString key = Fold(aKey);
    for (const TSection& s : fSections) {
        if (!s.HasHeader || s.Folded != section)
            continue;
        for (const TLine& line : s.Lines)
            if (line.IsKey && SameName(line.Key(), key))
                return &line;
    }
    return nullptr;
}

void TIniFile::Changed() {
    fModified = true;
    if (fAutoSave)
        SaveUnlocked();
}

QString TIniFile::ReadString(const QString& aSection, const QString& aKey, const QString& aDefault) const {
    std::lock_guard lock(fLock);
    const TLine* line = FindKey(aSection, aKey);
    return line ? line->Value().toString() : aDefault;
}

void TIniFile::WriteString(const QString& aSection, const QString& aKey, const QString& aValue) {
    const QString section = CheckedSection(aSection);
    const QString key = CheckedKey(section, aKey);
    if (HasLineBreak(aValue))
        throw EIniFileError(QStringLiteral("Ini value of [%1]%2 holds a line break").arg(section, key));
    std::lock_guard lock(fLock);
    if (WriteUnlocked(section, key, aValue)) {
        fOps.push_back({TOp::opWrite, section, key, aValue});
        Changed();
    }
}

bool TIniFile::WriteUnlocked(const QString& aSection, const QString& aKey, const QString& aValue) {
    if (auto* found = const_cast<TLine*>(FindKey(aSection, aKey))) {
        QString raw = found->Key().toString() + u'=' + QuoteValue(aValue);
        if (found->Value() == aValue && found->Raw == raw)
            return false;
        found->Raw = std::move(raw);
        found->IsKey =
            SplitKeyLine(found->Raw, found->KeyPos, found->KeyLen, found->ValuePos, found->ValueLen);
        return true;
    }
    TLine line;
    line.Raw = aKey + u'=' + QuoteValue(aValue);
    line.IsKey = SplitKeyLine(line.Raw, line.KeyPos, line.KeyLen, line.ValuePos, line.ValueLen);
    const QString folded = aSection.toCaseFolded();
    for (TSection& s : fSections) {
        if (!s.HasHeader || s.Folded != folded)
            continue;
        // After the section's last key, or after its last non-blank line when it has none,
        // so that a blank line or a comment that leads into the next section stays there.
        qsizetype pos = -1;
        for (qsizetype i = qsizetype(s.Lines.size()) - 1; i >= 0 && pos < 0; --i)
            if (s.Lines[i].IsKey)
                pos = i + 1;
        if (pos < 0) {
            pos = 0;
            for (qsizetype i = qsizetype(s.Lines.size()) - 1; i >= 0 && pos == 0; --i)
                if (!Trimmed(s.Lines[i].Raw).isEmpty())
                    pos = i + 1;
        }
        s.Lines.insert(s.Lines.begin() + pos, std::move(line));
        return true;
    }
    // A new section goes at the end, set off from what precedes it by one blank line.
    TSection& last = fSections.back();
    const bool empty = fSections.size() == 1 && last.Lines.empty();
    const bool endsBlank = !last.Lines.empty() && Trimmed(last.Lines.back().Raw).isEmpty();
    if (!empty && !endsBlank && !(last.HasHeader && last.Lines.empty()))
        last.Lines.push_back(TLine{});
    TSection s;
    s.HasHeader = true;
    s.Name = aSection;
    s.Folded = folded;
    s.Header = u'[' + aSection + u']';
    s.Lines.push_back(std::move(line));
    fSections.push_back(std::move(s));
    return true;
}

int TIniFile::ReadInteger(const QString& aSection, const QString& aKey, int aDefault) const {
    const std::int64_t v = ReadInt64(aSection, aKey, aDefault);
    if (v < std::numeric_limits<int>::min() || v > std::numeric_limits<int>::max())
        return aDefault;
    return int(v);
}

void TIniFile::WriteInteger(const QString& aSection, const QString& aKey, int aValue) {
    WriteString(aSection, aKey, QString::number(aValue));
}

std::int64_t TIniFile::ReadInt64(const QString& aSection, const QString& aKey, std::int64_t aDefault) const {
    std::lock_guard lock(fLock);
    const TLine* line = FindKey(aSection, aKey);
    if (!line)
        return aDefault;
    return ParseInt64(line->Value().toString()).value_or(aDefault);
}

void TIniFile::WriteInt64(const QString& aSection, const QString& aKey, std::int64_t aValue) {
    WriteString(aSection, aKey, QString::number(qlonglong(aValue)));
}

bool TIniFile::ReadBool(const QString& aSection, const QString& aKey, bool aDefault) const {
    return ReadInt64(aSection, aKey, aDefault ? 1 : 0) != 0;
}

void TIniFile::WriteBool(const QString& aSection, const QString& aKey, bool aValue) {
    WriteString(aSection, aKey, aValue ? QStringLiteral("1") : QStringLiteral("0"));
}

double TIniFile::ReadFloat(const QString& aSection, const QString& aKey, double aDefault) const {
    std::lock_guard lock(fLock);
    const TLine* line = FindKey(aSection, aKey);
    if (!line)
        return aDefault;
    bool ok = false;
    const double v = line->Value().trimmed().toDouble(&ok);
    return ok ? v : aDefault;
}

void TIniFile::WriteFloat(const QString& aSection, const QString& aKey, double aValue) {
    WriteString(aSection, aKey, QString::number(aValue, 'g', QLocale::FloatingPointShortest));
}

bool TIniFile::SectionExists(const QString& aSection) const {
    std::lock_guard lock(fLock);
    const QString folded = Fold(aSection);
    for (const TSection& s : fSections)
        if (s.HasHeader && s.Folded == folded)
            return true;
    return false;
}

bool TIniFile::ValueExists(const QString& aSection, const QString& aKey) const {
    std::lock_guard lock(fLock);
    return FindKey(aSection, aKey) != nullptr;
}

QStringList TIniFile::ReadSection(const QString& aSection) const {
    std::lock_guard lock(fLock);
    QStringList keys;
    QSet<QString> folded;
    const QString section = Fold(aSection);
    for (const TSection& s : fSections) {
        if (!s.HasHeader || s.Folded != section)
            continue;
        for (const TLine& line : s.Lines) {
            if (!line.IsKey)
                continue;
            const QString key = line.Key().toString();
            const QString fold = key.toCaseFolded();
            if (!folded.contains(fold)) {
                keys << key;
                folded.insert(fold);
            }
        }
    }
    return keys;
}

QStringList TIniFile::ReadSections() const {
    std::lock_guard lock(fLock);
    QStringList names;
    QStringList folded;
    for (const TSection& s : fSections)
        if (s.HasHeader && !folded.contains(s.Folded)) {
            names << s.Name;
            folded << s.Folded;
        }
    return names;
}

QStringList TIniFile::ReadSectionValues(const QString& aSection) const {
    QStringList result;
    for (const QString& key : ReadSection(aSection))
        result << key + u'=' + ReadString(aSection, key, QString());
    return result;
}

void TIniFile::DeleteKey(const QString& aSection, const QString& aKey) {
    std::lock_guard lock(fLock);
    if (DeleteKeyUnlocked(aSection, aKey)) {
        fOps.push_back({TOp::opDeleteKey, aSection, aKey, QString()});
        Changed();
    }
}

bool TIniFile::DeleteKeyUnlocked(const QString& aSection, const QString& aKey) {
    const QString section = Fold(aSection);
    const QString key = Fold(aKey);
    bool removed = false;
    for (TSection& s : fSections) {
        if (!s.HasHeader || s.Folded != section)
            continue;
        // Every line of the key goes, also a second copy that reads never reached, so the
        // key is really gone afterwards.
        const auto before = s.Lines.size();
        std::erase_if(s.Lines, [&](const TLine& l) { return l.IsKey && SameName(l.Key(), key); });
        removed = removed || s.Lines.size() != before;
    }
    return removed;
}

void TIniFile::EraseSection(const QString& aSection) {
    std::lock_guard lock(fLock);
    if (EraseSectionUnlocked(aSection)) {
        fOps.push_back({TOp::opEraseSection, aSection, QString(), QString()});
        Changed();
    }
}

bool TIniFile::EraseSectionUnlocked(const QString& aSection) {
    const QString section = Fold(aSection);
    const auto before = fSections.size();
    std::erase_if(fSections, [&](const TSection& s) { return s.HasHeader && s.Folded == section; });
    return fSections.size() != before;
}

void TIniFile::Clear() {
    std::lock_guard lock(fLock);
    fSections.clear();
    fSections.push_back(TSection{});
    fOps.push_back({TOp::opSetText, QString(), QString(), QString()});
    Changed();
}

QString TIniFile::GetText() const {
    std::lock_guard lock(fLock);
    return TextUnlocked();
}

void TIniFile::SetText(const QString& aText) {
    std::lock_guard lock(fLock);
    QString text = aText;
    if (text.startsWith(QChar(0xFEFF)))
        text.remove(0, 1);
    ParseText(text);
    fOps.push_back({TOp::opSetText, QString(), QString(), text});
    Changed();
}

TIniFile::TDiskState TIniFile::DiskStateOf(bool aExists, const QByteArray& aBytes) {
    return TDiskState{aExists, aBytes.size(), QCryptographicHash::hash(aBytes, QCryptographicHash::Md5)};
}

void TIniFile::MergeWithDiskUnlocked() {
    // Someone else (another ini object on the same file, or another program) saved the file
    // since we read it: start from what is there now and make our own changes again, so
    // that their changes are not lost by ours.
    QByteArray bytes;
    bool exists = false;
    try {
        exists = ReadFileBytes(fFileName, bytes);
    } catch (const EIniFileError&) {
        return; // what cannot be read now is saved over, as a file that went missing is
    }
    if (DiskStateOf(exists, bytes) == fDiskState)
        return;
    bool bomOnDisk = false;
    ParseBytes(bytes, bomOnDisk);
    bytes.clear();
    for (const TOp& op : fOps) {
        switch (op.Kind) {
        case TOp::opWrite:
            WriteUnlocked(op.Section, op.Key, op.Value);
            break;
        case TOp::opDeleteKey:
            DeleteKeyUnlocked(op.Section, op.Key);
            break;
        case TOp::opEraseSection:
            EraseSectionUnlocked(op.Section);
            break;
        case TOp::opSetText:
            ParseText(op.Value);
            break;
        }
    }
}

void TIniFile::SaveUnlocked() {
    std::lock_guard fileLock(gFileLock);
    const auto fail = [this](const QString& aReason) {
        return EIniFileError(QStringLiteral("Cannot write ini file %1: %2").arg(fFileName, aReason));
    };
    MergeWithDiskUnlocked();
    // A save that died earlier left its temporary file; none of ours runs now.
    RemoveStaleTemporaries(fFileName);
    // Written line by line: the whole text at once would cost three times the file.
    TAtomicFile file(fFileName);
    if (!file.open(QIODevice::WriteOnly))
        throw fail(file.ErrorText());
    QCryptographicHash hash(QCryptographicHash::Md5);
    qint64 size = 0;
    const QByteArray lineBreak = fLineBreak.toUtf8();
    const auto put = [&](QByteArrayView aBytes) {
        size += aBytes.size();
        if (size > cMaxIniFileSize)
            throw fail(
                QStringLiteral("more than the %1 bytes a settings file may hold").arg(cMaxIniFileSize));
        hash.addData(aBytes);
        if (file.write(aBytes.data(), aBytes.size()) != aBytes.size())
            throw fail(file.ErrorText());
    };
    if (fWriteBOM)
        put("\xEF\xBB\xBF");
    for (const TSection& s : fSections) {
        if (s.HasHeader) {
            put(s.Header.toUtf8());
            put(lineBreak);
        }
        for (const TLine& line : s.Lines) {
            put(line.Raw.toUtf8());
            put(lineBreak);
        }
    }
    if (!file.Commit())
        throw fail(file.ErrorText());
    fDiskState = TDiskState{true, size, hash.result()};
    fOps.clear();
    fModified = false;
}

void TIniFile::UpdateFile() {
    std::lock_guard lock(fLock);
    SaveUnlocked();
}

bool TIniFile::TryUpdateFile() noexcept {
    try {
        UpdateFile();
        return true;
    } catch (const EIniFileError&) {
        // The ini layer sits below the program's log; the caller logs the false.
        return false;
    }
}

bool TIniFile::AutoSave() const {
    std::lock_guard lock(fLock);
    return fAutoSave;
}

void TIniFile::SetAutoSave(bool aValue) {
    std::lock_guard lock(fLock);
    fAutoSave = aValue;
}

bool TIniFile::WriteBOM() const {
    std::lock_guard lock(fLock);
    return fWriteBOM;
}

void TIniFile::SetWriteBOM(bool aValue) {
    std::lock_guard lock(fLock);
    if (fWriteBOM != aValue) {
        fWriteBOM = aValue;
        fModified = true;
    }
}

bool TIniFile::Modified() const {
    std::lock_guard lock(fLock);
    return fModified;
}

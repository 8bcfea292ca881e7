#include "uIniFile.h"

#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <QStringDecoder>

#include <limits>
#include <optional>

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

// The value as the profile-string functions return it: blanks dropped, then one pair of
// matching quotes taken off.
QString UnquoteValue(const QString& aRaw) {
    QString v = Trimmed(aRaw);
    if (v.size() >= 2 && IsQuote(v.front()) && v.back() == v.front())
        v = v.mid(1, v.size() - 2);
    return v;
}

// The text to store so that UnquoteValue gives aValue back.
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

QString DecodeBytes(const QByteArray& aBytes, bool& aHadBOM) {
    aHadBOM = false;
    if (aBytes.startsWith("\xEF\xBB\xBF")) {
        aHadBOM = true;
        return QString::fromUtf8(aBytes.mid(3));
    }
    if (aBytes.startsWith("\xFF\xFE") || aBytes.startsWith("\xFE\xFF")) {
        aHadBOM = true;
        auto decoder =
            QStringDecoder(aBytes.startsWith("\xFF\xFE") ? QStringDecoder::Utf16LE : QStringDecoder::Utf16BE);
        return decoder.decode(aBytes.mid(2));
    }
    QStringDecoder utf8(QStringDecoder::Utf8);
    QString text = utf8.decode(aBytes);
    if (!utf8.hasError())
        return text;
    // Older files were written in the Windows code page; read them as such rather than
    // replacing their accented letters.
    QStringDecoder cp1252("windows-1252");
    if (cp1252.isValid()) {
        text = cp1252.decode(aBytes);
        if (!cp1252.hasError())
            return text;
    }
    return QString::fromLatin1(aBytes);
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
    QFile file(aFileName);
    if (!file.exists())
        return;
    if (QFileInfo(aFileName).isDir() || !file.open(QIODevice::ReadOnly))
        throw EIniFileError(QStringLiteral("Cannot read ini file %1: %2")
                                .arg(aFileName, QFileInfo(aFileName).isDir() ? QStringLiteral("is a folder")
                                                                             : file.errorString()));
    const QByteArray bytes = file.readAll();
    if (file.error() != QFileDevice::NoError)
        throw EIniFileError(QStringLiteral("Cannot read ini file %1: %2").arg(aFileName, file.errorString()));
    ParseText(DecodeBytes(bytes, fWriteBOM));
    fDiskState = DiskStateOf(true, bytes);
}

TIniFile::~TIniFile() = default;

QString TIniFile::FileName() const {
    std::lock_guard lock(fLock);
    return fFileName;
}

void TIniFile::ParseText(const QString& aText) {
    fSections.clear();
    fLineBreak = aText.contains(QStringLiteral("\r\n")) ? QStringLiteral("\r\n") : QStringLiteral("\n");
    QStringList lines = aText.split(u'\n');
    if (!lines.isEmpty() && lines.back().isEmpty())
        lines.removeLast();
    fSections.push_back(TSection{}); // the lines before the first section
    for (QString& raw : lines) {
        if (raw.endsWith(u'\r'))
            raw.chop(1);
        const QString t = Trimmed(raw);
        if (t.startsWith(u'[')) {
            TSection s;
            s.HasHeader = true;
            const qsizetype close = t.indexOf(u']');
            s.Name = Trimmed(t.mid(1, close < 0 ? -1 : close - 1));
            s.Folded = s.Name.toCaseFolded();
            s.Header = raw;
            fSections.push_back(std::move(s));
            continue;
        }
        TLine line;
        line.Raw = raw;
        const qsizetype eq = t.indexOf(u'=');
        if (fSections.back().HasHeader && !t.startsWith(u';') && eq > 0) {
            line.IsKey = true;
            line.Key = Trimmed(t.left(eq));
            line.Folded = line.Key.toCaseFolded();
            line.Value = UnquoteValue(t.mid(eq + 1));
        }
        fSections.back().Lines.push_back(std::move(line));
    }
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
            if (line.IsKey && line.Folded == key)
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
    return line ? line->Value : aDefault;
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
        const QString raw = found->Key + u'=' + QuoteValue(aValue);
        if (found->Value == aValue && found->Raw == raw)
            return false;
        found->Value = aValue;
        found->Raw = raw;
        return true;
    }
    TLine line;
    line.IsKey = true;
    line.Key = aKey;
    line.Folded = aKey.toCaseFolded();
    line.Value = aValue;
    line.Raw = aKey + u'=' + QuoteValue(aValue);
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
    return ParseInt64(line->Value).value_or(aDefault);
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
    const double v = Trimmed(line->Value).toDouble(&ok);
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
    QStringList folded;
    const QString section = Fold(aSection);
    for (const TSection& s : fSections) {
        if (!s.HasHeader || s.Folded != section)
            continue;
        for (const TLine& line : s.Lines)
            if (line.IsKey && !folded.contains(line.Folded)) {
                keys << line.Key;
                folded << line.Folded;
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
        std::erase_if(s.Lines, [&](const TLine& l) { return l.IsKey && l.Folded == key; });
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
    return TDiskState{aExists, aBytes.size(), qHash(aBytes)};
}

void TIniFile::MergeWithDiskUnlocked() {
    // Someone else (another ini object on the same file, or another program) saved the file
    // since we read it: start from what is there now and make our own changes again, so
    // that their changes are not lost by ours.
    QFile disk(fFileName);
    const bool exists = disk.exists();
    QByteArray bytes;
    if (exists) {
        if (!disk.open(QIODevice::ReadOnly))
            return;
        bytes = disk.readAll();
    }
    if (DiskStateOf(exists, bytes) == fDiskState)
        return;
    bool bomOnDisk = false;
    ParseText(DecodeBytes(bytes, bomOnDisk));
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
    MergeWithDiskUnlocked();
    QByteArray bytes = TextUnlocked().toUtf8();
    if (fWriteBOM)
        bytes.prepend("\xEF\xBB\xBF");
    QSaveFile file(fFileName);
    if (!file.open(QIODevice::WriteOnly))
        throw EIniFileError(
            QStringLiteral("Cannot write ini file %1: %2").arg(fFileName, file.errorString()));
    if (file.write(bytes) != bytes.size() || !file.commit())
        throw EIniFileError(
            QStringLiteral("Cannot write ini file %1: %2").arg(fFileName, file.errorString()));
    fDiskState = DiskStateOf(true, bytes);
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

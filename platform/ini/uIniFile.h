#pragma once

// The program's own ini file: sections of "key=value" lines, held in memory in file order.
//
// Why not QSettings: it escapes keys, turns "a,b" into lists, sorts the keys and drops
// comments, so files written by earlier versions and edited by support staff would change
// shape. This class keeps every line it does not change exactly as it was read (comments,
// blank lines, lines it does not understand) and looks section and key names up without
// regard to case, the way the classic profile-string functions do.
//
// Reading follows those functions: blanks around names and values are dropped, and one pair
// of matching quotes ('…' or "…") around a value is taken off. Values that would not survive
// that (leading or trailing blanks, or quotes at both ends) are written inside an extra pair
// of double quotes, so every value reads back as it was written.
//
// Changes stay in memory until UpdateFile(), which replaces the file atomically (a temporary
// file synced to disk and renamed over the old one, see uAtomicFile.h); with SetAutoSave(true)
// every change is saved at once. Only regular files of at most cMaxIniFileSize bytes are read
// or written: a settings path that points at a device, a pipe or a huge file is refused.
// When the file was saved by someone else since it was read (another ini object on the same
// file, as the account path and the long-value helpers use), UpdateFile starts from the
// file as it is now and makes this object's changes over it, so neither side loses its keys.
// All members may be called from any thread; saves of all ini objects of the process are
// serialised.

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <cstdint>
#include <mutex>
#include <stdexcept>
#include <vector>

// Raised when an ini file cannot be read or written, or when a name or value cannot be
// stored without corrupting the file. Not derived from the core's error base on purpose:
// the core links this library, not the other way round.
class EIniFileError : public std::runtime_error {
public:
    explicit EIniFileError(const QString& aMessage)
        : std::runtime_error(aMessage.toStdString()), fMessage(aMessage) {}
    const QString& Message() const noexcept { return fMessage; }

private:
    QString fMessage;
};

class TIniFile {
public:
    // Far above any real settings file; what is larger is no settings file.
    static constexpr qint64 cMaxIniFileSize = 64LL * 1024 * 1024;

    // Loads aFileName; a file that does not exist gives an empty ini. A file that exists but
    // cannot be read raises EIniFileError (saving over it later would lose its content), as
    // does what is no regular file or is larger than cMaxIniFileSize. Temporary files that
    // saves which died left beside it are removed.
    explicit TIniFile(const QString& aFileName);
    TIniFile(const TIniFile&) = delete;
    TIniFile& operator=(const TIniFile&) = delete;
    ~TIniFile();

    QString FileName() const;

    QString ReadString(const QString& aSection, const QString& aKey, const QString& aDefault) const;
    void WriteString(const QString& aSection, const QString& aKey, const QString& aValue);

    // Decimal text, also "$1F" and "0x1F"; a missing or unreadable value (or one out of
    // range) gives aDefault.
    int ReadInteger(const QString& aSection, const QString& aKey, int aDefault) const;
    void WriteInteger(const QString& aSection, const QString& aKey, int aValue);
    std::int64_t ReadInt64(const QString& aSection, const QString& aKey, std::int64_t aDefault) const;
    void WriteInt64(const QString& aSection, const QString& aKey, std::int64_t aValue);

    // Written as "1" and "0"; on reading every integer other than 0 is true.
    bool ReadBool(const QString& aSection, const QString& aKey, bool aDefault) const;
    void WriteBool(const QString& aSection, const QString& aKey, bool aValue);

    // "." as decimal separator whatever the locale; written in the shortest exact form.
    double ReadFloat(const QString& aSection, const QString& aKey, double aDefault) const;
    void WriteFloat(const QString& aSection, const QString& aKey, double aValue);

    bool SectionExists(const QString& aSection) const;
    bool ValueExists(const QString& aSection, const QString& aKey) const;
    // The key names of a section in file order, as spelt in the file.
    QStringList ReadSection(const QString& aSection) const;
    // The section names in file order (a name that occurs twice is listed once).
    QStringList ReadSections() const;
    // "key=value" for every key of the section, values as ReadString returns them.
    QStringList ReadSectionValues(const QString& aSection) const;

    void DeleteKey(const QString& aSection, const QString& aKey);
    void EraseSection(const QString& aSection);
    void Clear();

    // The whole file as text (lines ended by the file's own line break) and its replacement.
    QString GetText() const;
    void SetText(const QString& aText);

    // Saves to FileName() through a temporary file renamed over the old one; raises
    // EIniFileError with the system's reason on failure (also when the file would be larger
    // than cMaxIniFileSize) and leaves the old file as it was.
    void UpdateFile();
    bool TryUpdateFile() noexcept;

    bool AutoSave() const;
    void SetAutoSave(bool aValue);
    // Whether a UTF-8 byte-order mark is written; taken from the file when it had one.
    bool WriteBOM() const;
    void SetWriteBOM(bool aValue);
    // True after a change that has not been saved yet.
    bool Modified() const;

private:
    // One line as read or written. Key and value are views into Raw, so a large file costs
    // one string per line.
    struct TLine {
        QString Raw;
        bool IsKey = false;
        int KeyPos = 0; // the key as spelt in the file
        int KeyLen = 0;
        int ValuePos = 0; // the value as ReadString returns it
        int ValueLen = 0;
        QStringView Key() const { return QStringView(Raw).mid(KeyPos, KeyLen); }
        QStringView Value() const { return QStringView(Raw).mid(ValuePos, ValueLen); }
    };
    struct TSection {
        bool HasHeader = false; // false only for the lines before the first section
        QString Name;
        QString Folded;
        QString Header;
        std::vector<TLine> Lines;
    };

    // The changes since the last load or save, to make again over a file that someone else
    // saved in the meantime.
    struct TOp {
        enum TKind { opWrite, opDeleteKey, opEraseSection, opSetText } Kind;
        QString Section;
        QString Key;
        QString Value; // the value written, or the whole text
    };
    struct TDiskState {
        bool Exists = false;
        qint64 Size = 0;
        QByteArray Hash;
        bool operator==(const TDiskState&) const = default;
    };
    static TDiskState DiskStateOf(bool aExists, const QByteArray& aBytes);
    // The file's bytes, refusing what is no regular file or is too large; nullopt-like false
    // when the file does not exist.
    static bool ReadFileBytes(const QString& aFileName, QByteArray& aBytes);

    void ParseBytes(const QByteArray& aBytes, bool& aHadBOM);
    void AddLine(QString aRaw);
    void ParseText(const QString& aText);
    bool WriteUnlocked(const QString& aSection, const QString& aKey, const QString& aValue);
    bool DeleteKeyUnlocked(const QString& aSection, const QString& aKey);
    bool EraseSectionUnlocked(const QString& aSection);
    void MergeWithDiskUnlocked();
    QString TextUnlocked() const;
    const TLine* FindKey(const QString& aSection, const QString& aKey) const;
    void Changed();
    void SaveUnlocked();

    mutable std::mutex fLock;
    QString fFileName;
    std::vector<TSection> fSections;
    QString fLineBreak = QStringLiteral("\n");
    bool fAutoSave = false;
    bool fWriteBOM = false;
    bool fModified = false;
    std::vector<TOp> fOps;
    TDiskState fDiskState; // of the file as last read or written
};

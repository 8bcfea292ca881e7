/*
 * Scans the library folder for PDFs and the current language's sub-folder for HTML pages, keeps
 * one file per identifier and turns the survivors into a sorted item list. RefreshLibrary does
 * this work, and both setters call it, so a change of folder or language is visible at once.
 * Lookups parse the identifier from each item's file name again, because items do not store it.
 */
#include "uLocalLibrary.h"

#include "uDirectories.h"
#include "uFormat.h"
#include "uIniFile.h"
#include "uLogging.h"
#include "uTitleFromFile.h"

#include <QDir>
#include <QFileInfo>

#include <algorithm>
#include <map>

const QString TLocalLibrary::cSection = QStringLiteral("application_library");

namespace {

const QString cRootDirKey = QStringLiteral("RootDir");

// An empty path counts as missing, so GetLanguageDir's result can be passed in without a check of
// its own.
bool FolderExists(const QString& aFolder) {
    return !aFolder.isEmpty() && QFileInfo(aFolder).isDir();
}

// The files of one folder (top level) with an extension, letter case ignored, so documents
// that users drop on the page with ".PDF" are found too.
QStringList FilesWithExtension(const QString& aFolder, const QString& aExtension) {
    QStringList result;
    const QDir dir(aFolder);
    for (const QString& name : dir.entryList({Format("*.%s", {aExtension})}, QDir::Files, QDir::Name))
        result << dir.filePath(name);
    return result;
}

// Stops at one character so that the root "/" survives.
QString WithoutDelimiter(QString aFolder) {
    while (aFolder.size() > 1 && aFolder.endsWith(QLatin1Char('/')))
        aFolder.chop(1);
    return aFolder;
}

} // namespace

// SetRootDir lists the folder right away, with whatever language is set by then; a later
// SetLanguage lists it again.
void TLocalLibrary::LoadProperties(TIniFile* aIniFile) {
    if (!aIniFile)
        return;
    SetRootDir(aIniFile->ReadString(cSection, cRootDirKey, gLibraryDir));
}

void TLocalLibrary::SaveProperties(TIniFile* aIniFile) const {
    if (!aIniFile)
        return;
    // A folder that no longer exists is not stored. With the section erased, the next load falls
    // back to gLibraryDir.
    if (FolderExists(fRootDir))
        aIniFile->WriteString(cSection, cRootDirKey, fRootDir);
    else
        aIniFile->EraseSection(cSection);
}

void TLocalLibrary::SetRootDir(const QString& aValue) {
    fRootDir = aValue;
    RefreshLibrary();
}

void TLocalLibrary::SetLanguage(TLanguage aValue) {
    fLanguage = aValue;
    RefreshLibrary();
}

QString TLocalLibrary::GetLanguageDir() const {
    const QString iso = TLanguageHelper::AsISO(fLanguage);
    if (iso.isEmpty() || fRootDir.isEmpty())
        return QString();
    return QDir(fRootDir).filePath(iso);
}

// Needs a dash after exactly ten characters, of which the last eight must be digits; the first two
// are not examined, nor is the date checked against the calendar. "HT20260302.pdf" has no dash, so
// it gives its whole base name and version 0.
bool TLocalLibrary::TryParseDocumentFilename(const QString& aFilename, QString& aIdentifier, int& aVersion) {
    aIdentifier.clear();
    aVersion = 0;
    const QString base = QFileInfo(aFilename).completeBaseName();
    if (base.isEmpty())
        return false;
    const QStringList parts = base.split(QLatin1Char('-'));
    if (parts.size() >= 2 && parts[0].size() == 10) {
        const QString digits = parts[0].mid(2, 8);
        // QChar::isDigit also accepts digits of other scripts, hence the extra limit to ASCII.
        // Eight such digits are at most 99999999, which fits an int.
        bool ok = std::all_of(digits.begin(), digits.end(),
                              [](QChar c) { return c.isDigit() && c.unicode() < 128; });
        const int version = ok ? digits.toInt(&ok) : 0;
        if (ok) {
            aIdentifier = parts[0];
            aVersion = version;
            return true;
        }
    }
    aIdentifier = base;
    return true;
}

void TLocalLibrary::RefreshLibrary() {
    if (!FolderExists(fRootDir)) {
        Log(Format("TLocalLibrary.RefreshLibrary: path not found: '%s'", {fRootDir}), TLogLevel::llInfo);
        return;
    }
    try {
        // Destroys the items, so pointers obtained from Item or GetDocument do not outlive a
        // refresh, including one started by SetLanguage.
        fItems.clear();
        const QStringList pdfs = FilesWithExtension(fRootDir, QStringLiteral("pdf"));
        const QString languageDir = GetLanguageDir();
        const QStringList pages = FolderExists(languageDir)
                                      ? FilesWithExtension(languageDir, QStringLiteral("html"))
                                      : QStringList();

        std::map<QString, TLibraryCandidate> candidates; // by identifier, letter case ignored
        // Keeps the candidate with the higher version for each identifier. "HT20260302.pdf"
        // (version 0) gives way to "HT20260302-Title.html" (version 20260302), as both have the
        // identifier "HT20260302".
        auto consider = [&](const QString& aFile, bool aIsRoot) {
            TLibraryCandidate c;
            if (!TryParseDocumentFilename(aFile, c.DocumentID, c.Version))
                return;
            c.Filename = aFile;
            c.IsRootFile = aIsRoot;
            const QString key = c.DocumentID.toCaseFolded();
            auto it = candidates.find(key);
            if (it == candidates.end())
                candidates.emplace(key, c);
            else if (c.Version > it->second.Version ||
                     (c.Version == it->second.Version && c.IsRootFile && !it->second.IsRootFile))
                it->second = c;
        };
        // PDFs go first, so at equal versions they stay: "Guide.pdf" and "guide.html" share the
        // key "guide" and version 0, and the page is dropped.
        for (const QString& f : pdfs)
            consider(f, true);
        for (const QString& f : pages)
            consider(f, false);

        for (const auto& [key, c] : candidates) {
            auto item = std::make_unique<TLocalLibraryItem>();
            item->SetTitle(GetTitleFromFile(c.Filename));
            item->SetFilename(c.Filename);
            const QString ext = QFileInfo(c.Filename).suffix().toLower();
            item->SetKind(ext == QLatin1String("pdf")    ? TLibraryItemKind::lkKnowledge
                          : ext == QLatin1String("html") ? TLibraryItemKind::lkHowto
                                                         : TLibraryItemKind::lkNone);
            fItems.push_back(std::move(item));
        }

        // QFileInfo::path() gives a folder without a trailing slash, so the root must lose its own
        // before the two are compared.
        const QString root = WithoutDelimiter(fRootDir);
        auto inRoot = [&](const TLocalLibraryItem& aItem) {
            return QFileInfo(aItem.Filename()).path().compare(root, Qt::CaseInsensitive) == 0;
        };
        // Files in the library folder come before language pages, then titles decide, then file
        // names, which keeps the order of equal titles predictable.
        std::stable_sort(fItems.begin(), fItems.end(), [&](const auto& a, const auto& b) {
            const bool ra = inRoot(*a), rb = inRoot(*b);
            if (ra != rb)
                return ra;
            if (const int t = a->Title().compare(b->Title(), Qt::CaseInsensitive); t != 0)
                return t < 0;
            return a->Filename().compare(b->Filename(), Qt::CaseInsensitive) < 0;
        });
    } catch (...) {
        LogError(QStringLiteral("TLocalLibrary.RefreshLibrary: Error loading library"));
    }
}

// The identifier must match as a whole, letter case ignored. The result stays owned by the
// library.
TLocalLibraryItem* TLocalLibrary::GetDocument(const QString& aIdentifier) const {
    for (const auto& item : fItems) {
        QString id;
        int version = 0;
        if (TryParseDocumentFilename(item->Filename(), id, version) &&
            id.compare(aIdentifier, Qt::CaseInsensitive) == 0)
            return item.get();
    }
    return nullptr;
}

QString TLocalLibrary::FullPathByID(const QString& aIdentifier) const {
    const TLocalLibraryItem* item = GetDocument(aIdentifier);
    return item ? item->Filename() : QString();
}

bool TLocalLibrary::TryGetDocument(const QString& aIdentifier, QString& aPath) const {
    aPath = FullPathByID(aIdentifier);
    return !aPath.isEmpty();
}

// Looks at the disk when the list is empty, so files added since the last refresh count as well,
// though they are not listed yet.
bool TLocalLibrary::HasContent() const {
    if (!fItems.empty())
        return true;
    if (FolderExists(fRootDir) && !FilesWithExtension(fRootDir, QStringLiteral("pdf")).isEmpty())
        return true;
    const QString languageDir = GetLanguageDir();
    return FolderExists(languageDir) && !FilesWithExtension(languageDir, QStringLiteral("html")).isEmpty();
}

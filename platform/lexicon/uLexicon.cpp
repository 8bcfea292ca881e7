/*
 * Finds translation files on disk, checks that they belong to the program, makes one of them the
 * current language and answers text lookups from it. LanguageFolders sets the search order,
 * Languages loads each candidate through LoadFile to list the valid ones, and SetCurrentLanguage
 * picks from that list and loads the chosen file again to keep it. The current translator and
 * language are shared state under fLock, which is held just long enough to copy or swap them.
 * Lookups then work on their own reference to the translator, so a switch on another thread cannot
 * free it under them.
 */
#include "uLexicon.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QLibraryInfo>
#include <QLocale>
#include <QStandardPaths>
#include <QTranslator>

#include <algorithm>

namespace {
constexpr const char* cFileContext = "LanguageFile";
}

// Copies the design language's defaults. A later change to those two public members reaches
// fCurrent only through SetCurrentLanguage.
TLexiconEngine::TLexiconEngine() {
    fCurrent.Name = DesignLanguageName;
    fCurrent.Code = DesignLanguageCode;
}

TLexiconEngine::~TLexiconEngine() {
    // The application may already be gone at this point, and then there is nothing left to
    // unregister from.
    if (!QCoreApplication::instance())
        return;
    if (fTranslator)
        QCoreApplication::removeTranslator(fTranslator.get());
    if (fQtTranslator)
        QCoreApplication::removeTranslator(fQtTranslator.get());
}

QStringList TLexiconEngine::LanguageFolders() const {
    if (!LanguageFolder.isEmpty())
        return {LanguageFolder};
    QStringList folders;
    const auto add = [&folders](const QString& aFolder) {
        // Cleaning the path makes the duplicate test work. With the program in /usr/bin and a data
        // folder "demo", "/usr/bin/../share/demo/Languages" becomes "/usr/share/demo/Languages",
        // which the system folders can yield again; it is listed once, at its earlier place.
        const QString folder = QDir::cleanPath(aFolder);
        if (!aFolder.isEmpty() && !folders.contains(folder))
            folders.append(folder);
    };
    add(UserLanguageFolder);
    const QString programDir = QCoreApplication::applicationDirPath();
    if (!DataFolderName.isEmpty()) {
        const QString languages = DataFolderName + QStringLiteral("/Languages");
        // Installed as <prefix>/bin/program with its data in <prefix>/share/<name>.
        add(QDir(programDir).filePath(QStringLiteral("../share/") + languages));
        // The user's own data folder is UserLanguageFolder; only the system's folders count here.
        QStringList systemFolders = QStandardPaths::standardLocations(QStandardPaths::GenericDataLocation);
        systemFolders.removeAll(QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation));
        for (const QString& data : systemFolders)
            add(QDir(data).filePath(languages));
    }
    add(QDir(programDir).filePath(QStringLiteral("Languages")));
    return folders;
}

bool TLexiconEngine::LoadFile(const QString& aPath, QTranslator& aTranslator,
                              TLexiconLanguage& aLanguage) const {
    if (!aTranslator.load(aPath))
        return false;
    const QString signature = aTranslator.translate(cFileContext, "Signature");
    // An engine without a signature text accepts no file at all. aLanguage is written only after
    // this test, so a refused file leaves it untouched, though aTranslator may already hold that
    // file's content.
    if (Signature.isEmpty() || signature != Signature)
        return false;
    aLanguage.FileName = aPath;
    aLanguage.Code = aTranslator.translate(cFileContext, "Code").trimmed().toLower();
    // Without a "Code" entry a file "EN.lng" gets the code "en". Codes are lower case either way,
    // which the plain comparison in Languages relies on.
    if (aLanguage.Code.isEmpty())
        aLanguage.Code = QFileInfo(aPath).completeBaseName().toLower();
    aLanguage.Name = aTranslator.translate(cFileContext, "Name").trimmed();
    if (aLanguage.Name.isEmpty())
        aLanguage.Name = QLocale(aLanguage.Code).nativeLanguageName();
    if (aLanguage.Name.isEmpty())
        aLanguage.Name = aLanguage.Code;
    return true;
}

// Reads the disk on every call and keeps nothing, so files added or removed while the program runs
// show up in the next call.
std::vector<TLexiconLanguage> TLexiconEngine::Languages() const {
    std::vector<TLexiconLanguage> result;
    result.push_back({DesignLanguageName, DesignLanguageCode, QString()});
    std::vector<TLexiconLanguage> found;
    for (const QString& path : LanguageFolders()) {
        const QDir folder(path);
        const QFileInfoList files = folder.entryInfoList({QLatin1Char('*') + LanguageFileExt},
                                                         QDir::Files | QDir::Readable, QDir::Name);
        for (const QFileInfo& file : files) {
            // The mask ignores case on some systems only; the extension must match exactly.
            if (!file.fileName().endsWith(LanguageFileExt, Qt::CaseInsensitive))
                continue;
            QTranslator translator;
            TLexiconLanguage language;
            if (!LoadFile(file.absoluteFilePath(), translator, language))
                continue;
            // The design language is already the first entry; a file claiming its code would list
            // it twice.
            if (language.Code.compare(DesignLanguageCode, Qt::CaseInsensitive) == 0)
                continue;
            const bool twice = std::any_of(found.begin(), found.end(), [&](const TLexiconLanguage& l) {
                return l.Code == language.Code;
            });
            // The first file found wins. With "en" and "de" in the first folder and "en" and "fr"
            // in the second, the result is the design language, de, en from the first folder, fr.
            if (!twice)
                found.push_back(language);
        }
    }
    std::sort(found.begin(), found.end(),
              [](const TLexiconLanguage& a, const TLexiconLanguage& b) { return a.Code < b.Code; });
    result.insert(result.end(), found.begin(), found.end());
    return result;
}

QString TLexiconEngine::CurrentLanguageCode() const {
    std::lock_guard lock(fLock);
    return fCurrent.Code;
}

QString TLexiconEngine::CurrentLanguageName() const {
    std::lock_guard lock(fLock);
    return fCurrent.Name;
}

bool TLexiconEngine::SetCurrentLanguage(const QString& aCode) {
    std::shared_ptr<QTranslator> next;
    TLexiconLanguage language;
    if (aCode.compare(DesignLanguageCode, Qt::CaseInsensitive) == 0) {
        language = {DesignLanguageName, DesignLanguageCode, QString()};
    } else {
        for (const TLexiconLanguage& l : Languages()) {
            if (l.FileName.isEmpty() || l.Code.compare(aCode, Qt::CaseInsensitive) != 0)
                continue;
            auto translator = std::make_shared<QTranslator>();
            // Languages dropped the translators it loaded, so the file is read again here. It may
            // have gone since, in which case next stays null and the call fails before anything
            // has changed.
            if (LoadFile(l.FileName, *translator, language)) {
                next = translator;
                break;
            }
        }
        if (!next)
            return false;
    }
    // Keeps the old translator alive after the swap, until it has been taken out of the
    // application below.
    std::shared_ptr<QTranslator> previous;
    {
        std::lock_guard lock(fLock);
        previous = fTranslator;
        fTranslator = next;
        fCurrent = language;
    }
    // Runs after fLock is released: handlers of the language change may call Translate, which
    // takes the same non-recursive lock. The swap comes first, so they already get the new
    // language.
    if (QCoreApplication::instance()) {
        if (previous)
            QCoreApplication::removeTranslator(previous.get());
        // Either call sends the application's windows a LanguageChange event.
        if (next)
            QCoreApplication::installTranslator(next.get());
    }
    // The result is ignored: a language for which Qt has no translation still counts as switched.
    ApplyQtTranslations();
    return true;
}

bool TLexiconEngine::ApplyQtTranslations() {
    if (!QCoreApplication::instance())
        return false;
    const QString folder = QtTranslationsFolder.isEmpty() ? QLibraryInfo::path(QLibraryInfo::TranslationsPath)
                                                          : QtTranslationsFolder;
    // "qt_<code>.qm" gathers the translations of Qt's modules (qtbase, qtmultimedia, ...).
    auto translator = std::make_unique<QTranslator>();
    if (!translator->load(QLocale(CurrentLanguageCode()), QStringLiteral("qt"), QStringLiteral("_"), folder))
        translator.reset();
    // The old translator must leave the application before the assignment below destroys it.
    if (fQtTranslator)
        QCoreApplication::removeTranslator(fQtTranslator.get());
    fQtTranslator = std::move(translator);
    if (fQtTranslator)
        QCoreApplication::installTranslator(fQtTranslator.get());
    return fQtTranslator != nullptr;
}

QString TLexiconEngine::Translate(const char* aContext, const QString& aSource) const {
    std::shared_ptr<QTranslator> translator;
    {
        std::lock_guard lock(fLock);
        // The copied reference keeps the translator alive during the lookup, which runs without
        // the lock.
        translator = fTranslator;
    }
    if (!translator || aSource.isEmpty())
        return aSource;
    const QString text = translator->translate(aContext, aSource.toUtf8().constData());
    return text.isEmpty() ? aSource : text;
}

void TLexicon::DefineItem(const QString& aDutch) {
    std::lock_guard lock(fLock);
    // Keeps the order of first registration; registering a text again has no effect.
    if (!fItems.contains(aDutch))
        fItems.append(aDutch);
}

QStringList TLexicon::Items() const {
    std::lock_guard lock(fLock);
    return fItems;
}

#pragma once

// Runs a test in one of the program's languages, as the user chose it: the language modules
// with a languages folder holding the compiled English test file, switched to aCode ("nl", the
// design language, needs no file). Numbers and dates the program shows follow that language,
// whatever locale the test machine runs under. Put back as it was on destruction.
//
// A test program that uses it depends on platform_lexicon_languages and defines
// QFMX_LANGUAGES_DIR (see tests/ui/common/CMakeLists.txt).

#include "QfmxTestPaths.h"
#include "TestSupport.h"
#include "uDM_Language.h"

#include <QString>

#include <gtest/gtest.h>

class TProgramLanguage {
public:
    explicit TProgramLanguage(const QString& aCode) : fOwnModules(DM_Language == nullptr) {
        InitializeLanguageModules();
        fOldFolder = DM_Language->LangManEngine.LanguageFolder;
        fOldCode = DM_Language->LangManEngine.CurrentLanguageCode();
        fDir.Write(QStringLiteral("en.lng"), ReadFile(QStringLiteral(QFMX_LANGUAGES_DIR "/en.lng")));
        DM_Language->LangManEngine.LanguageFolder = fDir.Path();
        EXPECT_TRUE(DM_Language->LangManEngine.SetCurrentLanguage(aCode)) << aCode.toStdString();
    }
    // The language whose decimal separator is aSeparator: English for ".", Dutch for ",".
    static QString CodeFor(QChar aSeparator) {
        return aSeparator == u'.' ? QStringLiteral("en") : QStringLiteral("nl");
    }
    ~TProgramLanguage() {
        DM_Language->LangManEngine.SetCurrentLanguage(fOldCode.isEmpty() ? QStringLiteral("nl") : fOldCode);
        DM_Language->LangManEngine.LanguageFolder = fOldFolder;
        if (fOwnModules)
            FinalizeLanguageModules();
    }
    TProgramLanguage(const TProgramLanguage&) = delete;
    TProgramLanguage& operator=(const TProgramLanguage&) = delete;

private:
    bool fOwnModules;
    TTempDir fDir;
    QString fOldFolder;
    QString fOldCode;
};

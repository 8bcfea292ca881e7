#include "uIterativeLanguages.h"

#include "uDM_Language.h"

#include <QRegularExpression>

namespace {
TLexiconEngine& ModuleEngine() {
    if (!DM_Language)
        throw EQuillError(QStringLiteral("TIterativeLanguages.Create: the language module does not exist"));
    return DM_Language->LangManEngine;
}
} // namespace

TIterativeLanguages::TIterativeLanguages() : TIterativeLanguages(ModuleEngine()) {}

TIterativeLanguages::TIterativeLanguages(TLexiconEngine& aEngine) : fEngine(aEngine) {
    Initialize();
}

void TIterativeLanguages::Initialize() {
    fItems.clear();
    for (const TLexiconLanguage& language : fEngine.Languages())
        fItems.push_back(std::make_unique<TIterativeLanguage>(language.Name, language.Code));
}

int TIterativeLanguages::IndexByISO(const QString& aISO) const {
    const QString iso = aISO.toUpper();
    for (std::size_t i = 0; i < fItems.size(); ++i)
        if (fItems[i]->fISO == iso)
            return static_cast<int>(i);
    return -1;
}

void TIterativeLanguages::SelectAll(bool aValue) {
    for (auto& item : fItems)
        item->fSelected = aValue;
}

int TIterativeLanguages::SelectedCount() const {
    int count = 0;
    for (const auto& item : fItems)
        count += item->fSelected ? 1 : 0;
    return count;
}

void TIterativeLanguages::SetLanguages(const QString& aLanguagesISO) {
    UnselectAll();
    static const QRegularExpression separators(QStringLiteral("[;\\s]+"));
    const QStringList codes = aLanguagesISO.toUpper().split(separators, Qt::SkipEmptyParts);
    for (auto& item : fItems)
        if (codes.contains(item->fISO, Qt::CaseInsensitive))
            item->fSelected = true;
}

QString TIterativeLanguages::NextISO() const {
    const QString current = fEngine.CurrentLanguageCode();
    if (SelectedCount() <= 1)
        return current;
    const int count = Count();
    int index = IndexByISO(current);
    for (int step = 0; step < count; ++step) {
        index = (index + 1) % count;
        if (fItems[index]->fSelected)
            return fItems[index]->fISO;
    }
    return current;
}

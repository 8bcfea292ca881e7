/*
 * Fills a combo box from the language engine and sends the user's pick back to it. Each step asks
 * Engine() anew instead of keeping its answer, so DM_Language may be set after construction. The
 * language code travels as item data.
 */
#include "uLanguageSelector.h"

#include "uDM_Language.h"
#include "uLexicon.h"

TLanguageSelector::TLanguageSelector(QWidget* aParent, TLexiconEngine* aEngine)
    : QComboBox(aParent), fEngine(aEngine) {
    setObjectName(QStringLiteral("LangManSelector"));
    Reload();
    connect(this, &QComboBox::activated, this, [this](int aIndex) { DoActivated(aIndex); });
}

TLexiconEngine* TLanguageSelector::Engine() const {
    if (fEngine)
        return fEngine;
    return DM_Language ? &DM_Language->LangManEngine : nullptr;
}

QString TLanguageSelector::CurrentCode() const {
    const TLexiconEngine* engine = Engine();
    return engine ? engine->CurrentLanguageCode() : QStringLiteral("nl");
}

void TLanguageSelector::Reload() {
    const QSignalBlocker block(this);
    clear();
    const TLexiconEngine* engine = Engine();
    if (!engine) {
        addItem(QStringLiteral("Nederlands"), QStringLiteral("nl"));
        setCurrentIndex(0);
        return;
    }
    for (const TLexiconLanguage& language : engine->Languages())
        addItem(language.Name, language.Code);
    // findData gives -1 for a code that is not in the list; max turns that into 0, so the first
    // language shows.
    setCurrentIndex(std::max(0, findData(engine->CurrentLanguageCode().toLower())));
}

void TLanguageSelector::DoActivated(int aIndex) {
    TLexiconEngine* engine = Engine();
    const QString code = itemData(aIndex).toString();
    if (!engine || code.isEmpty() || code.compare(engine->CurrentLanguageCode(), Qt::CaseInsensitive) == 0)
        return;
    if (!engine->SetCurrentLanguage(code)) {
        // The box already shows the picked entry at this point; after a refusal Reload selects the
        // engine's language again.
        Reload();
        return;
    }
    if (OnChangeLanguage)
        OnChangeLanguage();
}

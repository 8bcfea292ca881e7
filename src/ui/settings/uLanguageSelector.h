#pragma once

// The chooser of the program's language: the languages of the language engine, the current
// one selected. Picking one switches the engine and then raises OnChangeLanguage.

#include <QComboBox>

#include <functional>

class TLexiconEngine;

class TLanguageSelector : public QComboBox {
public:
    // aEngine: the program's engine when null (none in tools and some tests: the chooser then
    // offers the design language only).
    explicit TLanguageSelector(QWidget* aParent = nullptr, TLexiconEngine* aEngine = nullptr);

    // Refills the list from the engine and selects its current language.
    void Reload();
    // The engine's current language code ("nl" while there is no engine).
    QString CurrentCode() const;
    TLexiconEngine* Engine() const;

    std::function<void()> OnChangeLanguage;

private:
    void DoActivated(int aIndex);

    TLexiconEngine* fEngine = nullptr;
};

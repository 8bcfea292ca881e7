#pragma once

// The base of every page of the settings side bar: its page type, the expert-mode flag, a log
// hook, a request to close the side bar, and the guard that keeps the control-change handlers
// from writing back into the settings object while the page fills its controls.
//
// A page's change handlers start with `if (!CanUpdate()) return;`; Display fills the controls
// inside a TDisplayingGuard. Main thread only.

#include "uLoggingTypes.h"
#include "uObject.h"
#include "uSettingsFactory.h"

#include <QFrame>

#include <functional>

using TSettingsLogEvent = std::function<void(const QString& aMsg, TLogLevel aLevel)>;
using TSettingsNotifyEvent = std::function<void(TObject* Sender)>;

class TFrameSettings_Custom : public QFrame, public TObject, public TSettingsPage {
public:
    explicit TFrameSettings_Custom(QWidget* aOwner = nullptr);
    ~TFrameSettings_Custom() override;

    void Log(const QString& aMsg, TLogLevel aLevel);
    void DoLog(const QString& aMsg, TLogLevel aLevel) { Log(aMsg, aLevel); }
    // Asks the main window to close the side bar (nothing when nobody listens).
    void CloseSidebar();
    // False while the page fills its controls or is being destroyed.
    bool CanUpdate() const { return !fDisplaying && !fDestroying; }

    bool ExpertModus() const { return fExpertModus; }
    virtual void SetExpertModus(bool aValue) { fExpertModus = aValue; }
    // Fills the page from its data.
    virtual void Display() = 0;
    // Re-sets the texts the page builds in code after a change of language.
    virtual void UpdateLanguage() {}

    TSettingsType SettingsType() const { return fSettingsType; }
    void SetSettingsType(TSettingsType aValue) { fSettingsType = aValue; }

    // The factory's hook: re-translates the design texts, then the code-made ones.
    void Translate() override;

    TSettingsLogEvent OnLog;
    TSettingsNotifyEvent OnCloseSidebar;

    // Sets the displaying flag for its lifetime (nesting keeps the outer value).
    class TDisplayingGuard {
    public:
        explicit TDisplayingGuard(TFrameSettings_Custom& aPage) : fPage(aPage), fWas(aPage.fDisplaying) {
            fPage.fDisplaying = true;
        }
        ~TDisplayingGuard() { fPage.fDisplaying = fWas; }
        TDisplayingGuard(const TDisplayingGuard&) = delete;
        TDisplayingGuard& operator=(const TDisplayingGuard&) = delete;

    private:
        TFrameSettings_Custom& fPage;
        bool fWas;
    };

protected:
    // The captions the page was designed with, through the lexicon; pages add theirs.
    virtual void TranslateDesignTexts() {}
    void changeEvent(QEvent* aEvent) override;
    // Descendants' destructors call it first, so that handlers fired while their controls go
    // write nothing back.
    void BeginDestroy() { fDestroying = true; }

private:
    bool fExpertModus = false;
    bool fDisplaying = false;
    bool fDestroying = false;
};

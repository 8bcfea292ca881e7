/*
 * Shared plumbing of the settings pages, in which a request or log line goes out only when its
 * hook is set.
 */
#include "uFrameSettings_custom.h"

#include <QEvent>

TFrameSettings_Custom::TFrameSettings_Custom(QWidget* aOwner) : QFrame(aOwner) {}

TFrameSettings_Custom::~TFrameSettings_Custom() {
    fDestroying = true;
}

void TFrameSettings_Custom::Log(const QString& aMsg, TLogLevel aLevel) {
    if (OnLog)
        OnLog(aMsg, aLevel);
}

void TFrameSettings_Custom::CloseSidebar() {
    if (OnCloseSidebar)
        OnCloseSidebar(this);
}

void TFrameSettings_Custom::Translate() {
    TranslateDesignTexts();
    UpdateLanguage();
}

// A language event re-sets only the design texts; Translate also calls UpdateLanguage.
void TFrameSettings_Custom::changeEvent(QEvent* aEvent) {
    QFrame::changeEvent(aEvent);
    if (aEvent->type() == QEvent::LanguageChange)
        TranslateDesignTexts();
}

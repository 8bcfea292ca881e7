#pragma once

// The notification: a coloured top band with a state picture and a title that follow the log
// level, the message as HTML and an OK button. It works before the language module exists and
// after it is gone (English titles then), since the main window uses it for fatal errors.

#include "uDlgCustom.h"
#include "uLoggingTypes.h"

class QLabel;
class QPushButton;
class THTMLText;

class TDlgNotify : public TDialogCard {
public:
    explicit TDlgNotify(QWidget* aOwner = nullptr);

    // Fills the dialog for the level (glyph and title).
    void Fill(const QString& aMsg, TLogLevel aLevel);
    // Shows the notification without an owner; aOnClosed runs when it was closed.
    static TDlgNotify* NotifyUser(const QString& aMsg, TLogLevel aLevel,
                                  std::function<void()> aOnClosed = nullptr);
    static TDlgNotify* NotifyUser(const QString& aMsg) { return NotifyUser(aMsg, TLogLevel::llInfo); }

    QWidget* rectTop = nullptr;
    QLabel* glyphState = nullptr;
    int glyphStateIndex = -1; // the image of the state list shown, -1 for none
    QLabel* lblTitle = nullptr;
    THTMLText* textBody = nullptr;
    QPushButton* btnOK = nullptr;
};

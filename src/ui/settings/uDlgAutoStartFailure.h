#pragma once

// Tells the user which sources could not start with the program and offers to go on, to try
// again or to switch their automatic start off. The answer arrives in a callback: the dialog
// never waits in a nested event loop. Main thread only.

#include "uDlgCustom.h"

#include <functional>
#include <vector>

class QLabel;
class QListWidget;
class QPushButton;
class QStackedWidget;
class TNMEASource;

enum class TAutoStartResponse { asrContinue, asrRetry, asrDisableAutoStart };

class TDlgAutoStartFailure : public TDlgCustom {
public:
    explicit TDlgAutoStartFailure(QWidget* aOwner);

    // For an empty list aOnResponse(asrContinue) runs at once and nothing is shown (null).
    // Otherwise the dialog opens without an owner; closing it other than by a button
    // answers asrContinue.
    static TDlgAutoStartFailure* ShowDialog(const std::vector<TNMEASource*>& aSources,
                                            std::function<void(TAutoStartResponse)> aOnResponse);

    void SetSources(const std::vector<TNMEASource*>& aSources);
    TAutoStartResponse Response() const { return fResponse; }

    QStackedWidget* tcMain = nullptr;
    QWidget* tiOneSource = nullptr;
    QLabel* lblOneSource = nullptr;
    QLabel* lblOneSource_Port = nullptr;
    QWidget* tiMultipleSources = nullptr;
    QListWidget* lbSources = nullptr;
    QPushButton* btnRetry = nullptr;
    QPushButton* btnDisableAutoStart = nullptr;

private:
    TAutoStartResponse fResponse = TAutoStartResponse::asrContinue;
};

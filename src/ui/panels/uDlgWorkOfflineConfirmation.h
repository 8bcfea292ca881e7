#pragma once

// Asks whether the user wants to work with what is on this computer after the connectivity
// check found no network or no internet.

#include "uCheckInternet.h"
#include "uDlgCustom.h"

class QLabel;
class QPushButton;

// The outcome of the connectivity checker's double check.
using TInternetCheckResult = TInternetDoubleCheckResult;

class TDlgWorkOfflineConfirmation : public TDlgCustom {
public:
    explicit TDlgWorkOfflineConfirmation(QWidget* aOwner = nullptr);

    // For idcrUnknown and idcrAvailable nothing is shown and aOnResult(false) runs at once
    // (null is returned); otherwise the question opens and aOnResult(true) follows exactly when
    // the user chose "Ja, werk lokaal". With aOwner the question stands centred over the
    // owner's window and holds only that window; the chart behind it goes on drawing.
    static TDlgWorkOfflineConfirmation* QueryConfirm(TInternetCheckResult aResult,
                                                     std::function<void(bool)> aOnResult,
                                                     QWidget* aOwner = nullptr);
    static TDlgWorkOfflineConfirmation* Current();

    QLabel* lblMessage = nullptr;
    QWidget* rectInternet = nullptr;
    QLabel* glyphConnectivity = nullptr;
    QPushButton* btnNo = nullptr;

protected:
    void Display() override;
};

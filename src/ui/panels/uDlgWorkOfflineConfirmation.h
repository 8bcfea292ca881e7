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
    // the user chose "Ja, werk lokaal".
    static TDlgWorkOfflineConfirmation* QueryConfirm(TInternetCheckResult aResult,
                                                     std::function<void(bool)> aOnResult);
    static TDlgWorkOfflineConfirmation* Current();

    QLabel* lblMessage = nullptr;
    QWidget* rectInternet = nullptr;
    QLabel* glyphConnectivity = nullptr;
    QPushButton* btnNo = nullptr;

protected:
    void Display() override;
};

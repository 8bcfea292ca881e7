#pragma once

// Says why an update run cannot reach the services it needs (no network, a network without
// internet, or which services did not answer) and lets the user try again, go on without the
// update or, when the machine itself has no usable connection, work offline.

#include "uCheckInternet.h"
#include "uDlgCustom.h"

class QLabel;
class QPushButton;

enum class TUpdateUnavailableResponse { uurRetry, uurContinue, uurWorkOffline };

class TDlgUpdateUnavailable : public TDlgCustom {
public:
    explicit TDlgUpdateUnavailable(QWidget* aOwner = nullptr);
    ~TDlgUpdateUnavailable() override;

    // Opens the dialog without waiting; aOnResponse runs once when it closes. Closing it any
    // other way than with "Probeer opnieuw" counts as the left button.
    static TDlgUpdateUnavailable* ShowDialog(bool aNetworkConnected, bool aInternetConnected,
                                             TInternetServices aUnavailableServices,
                                             std::function<void(TUpdateUnavailableResponse)> aOnResponse);
    bool OffersWorkOffline() const { return !(fNetworkConnected && fInternetConnected); }
    void SetStatus(bool aNetworkConnected, bool aInternetConnected, TInternetServices aUnavailableServices);

    QLabel* lblMessage = nullptr;
    QPushButton* btnRetry = nullptr;

    bool fNetworkConnected = false;
    bool fInternetConnected = false;
    TInternetServices fUnavailableServices;

protected:
    void Display() override;
};

// The dialog while it is shown, null otherwise: the chart view then holds back its own offer
// to work offline.
extern TDlgUpdateUnavailable* DlgUpdateUnavailable;

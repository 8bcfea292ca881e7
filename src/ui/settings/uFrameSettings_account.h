#pragma once

// The settings page of the user's account at the cloud account service: a home tab that offers
// to log in or to register, the existing-account tab (e-mail, password, logout), the
// new-account tab that creates an account in a chain of calls, and an error tab.
//
// Main thread only; the account client's calls run on a worker of the page's own. Whether the
// account service can be reached is asked without waiting: when the new-account tab shows and
// when one of its fields is left (the create button is off until the first answer says yes),
// and before a logout, which goes on once the answer is in.
//
// Enter in the e-mail or password field of the existing-account tab logs in with what they
// hold: while the service is asked and answers, the fields are off and "Bezig met inloggen"
// shows; the outcome is the logged-in tab or the error under the field it concerns.

#include "uDesignTexts.h"
#include "uFrameSettings_customscrollbox.h"
#include "uServiceQuestion.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

class QLabel;
class QLineEdit;
class QPushButton;
class QStackedWidget;
class QWidget;
class TAccountCallWorker;
class TAccountSettings;
class TZevroAPIDataModule;

class TFrameSettings_Account : public TFrameSettings_CustomScrollbox {
public:
    explicit TFrameSettings_Account(QWidget* aOwner = nullptr);
    ~TFrameSettings_Account() override;

    static TFrameSettings_Account* Edit(QWidget* aOwner, TAccountSettings* aAccountSettings);
    // Makes the settings factory create this page for the account settings.
    static void Register();

    void SetAccountSettings(TAccountSettings* aValue);
    TAccountSettings* AccountSettings() const { return fAccountSettings; }
    // The account client the page talks to; the global one unless set (tests set their own).
    void SetDataModule(TZevroAPIDataModule* aValue) { fModule = aValue; }

    void Display() override;
    void DisplayAccountHome();
    void DisplayAccountExisting();
    void DisplayAccountNew();

    // Outcomes of a login, shown on the page.
    void Response_InvalidPassword();
    void Response_NoAccount();
    void Response_Processed();
    // The service could not be asked or answered with trouble of its own.
    void Response_NoConnection();

    bool ShowingError() const { return fShowingError; }

    QStackedWidget* tcMain = nullptr;
    QWidget* tiAccountHome = nullptr;
    QWidget* tiAccountExisting = nullptr;
    QWidget* tiAccountNew = nullptr;
    QWidget* tiError = nullptr;
    QPushButton* btnLogin = nullptr;
    QPushButton* btnRegister = nullptr;
    QPushButton* btnLogout = nullptr;
    QLineEdit* editEMail = nullptr;
    QLabel* lblEmail_Error = nullptr;
    QWidget* layoutPassword = nullptr;
    QLineEdit* editPassword = nullptr;
    QPushButton* btnViewPassword = nullptr;
    QLabel* lblPassword_Error = nullptr;
    QLabel* lblLoginBusy = nullptr;
    QWidget* layoutForgotPassword = nullptr;
    QLineEdit* editEmailNew = nullptr;
    QLabel* lblEMailNew_Error = nullptr;
    QLineEdit* editPasswordNew1 = nullptr;
    QPushButton* btnShowPasswordNew1 = nullptr;
    QLineEdit* editPasswordNew2 = nullptr;
    QLabel* lblPasswordNew_Error = nullptr;
    QWidget* layoutAccountCreate_Error = nullptr;
    QLabel* lblAccountCreate_Error = nullptr;
    QWidget* layoutConnect2 = nullptr;
    QPushButton* btnCreateNewAccount = nullptr;
    QLabel* lblNoInternet2 = nullptr;

    // The handlers of the controls, callable as a user's action would call them.
    void btnLogoutClick();
    void btnCreateNewAccountClick();
    void editEMailExit();
    void editEmailNewExit();
    void editPasswordNewExit();
    // Enter in the existing-account tab's fields: logs in with the e-mail and password typed.
    void LoginStart();
    bool LoggingIn() const { return fLoggingIn; }

protected:
    void TranslateDesignTexts() override;

private:
    // Sets a control's design caption through the lexicon and keeps it for a change of language.
    template <class W> W* Caption(W* aControl, const QString& aDutch) {
        fTexts.Set(aControl, aDutch);
        return aControl;
    }
    void BuildHome();
    void BuildExisting();
    void BuildNew();
    void BuildError();
    TZevroAPIDataModule* Module() const;
    // Asks whether the account service can be reached; the answer is kept and shown on the
    // create button and the no-internet line, then handed to aThen.
    void AskAccountService(std::function<void(bool aAvailable)> aThen = nullptr);
    // The logout once the service has answered: the call, or the home tab when it is out of reach.
    void Logout(bool aServiceAvailable);

    bool ValidateEMail(const QString& aText);
    bool ValidateEMailNew(const QString& aText);
    void CheckForEqualPasswords();
    void EnableBtnCreateNewAccount();
    void ShowError(QLabel* aLabel, const QString& aMessage, bool aMarksError);
    void ShowEMail_Error(const QString& aMessage) { ShowError(lblEmail_Error, aMessage, true); }
    void ShowPassword_Error(const QString& aMessage) { ShowError(lblPassword_Error, aMessage, true); }
    void ShowEMailNew_Error(const QString& aMessage) { ShowError(lblEMailNew_Error, aMessage, true); }
    void ShowPasswordNew_Error(const QString& aMessage) { ShowError(lblPasswordNew_Error, aMessage, true); }
    void ShowAccountCreate_Error(const QString& aMessage);
    void SetTabControlHeight();

    // The steps of the account creation.
    void DoStep2();
    void DoStep3();
    void DoStep4();
    void DoStep5b();
    void DoAccountCreateErrorhandling(std::int32_t aStatus, const QString& aMessage);
    // Runs one step's call to the account client on the page's worker; a failure ends the
    // creation with the connection text.
    void RunCreationCall(std::function<void(TZevroAPIDataModule&)> aCall);

    // The steps of a login from the existing-account tab.
    void DoLoginCheck();
    void DoLoginChecked();
    void DoLoginDone();
    void DoLoginErrorStatus(std::int32_t aStatus, const QString& aMessage);
    void RunLoginCall(std::function<void(TZevroAPIDataModule&)> aCall);
    // The fields off and the busy line shown while a login runs, and back.
    void SetLoginBusy(bool aBusy);

    TAccountSettings* fAccountSettings = nullptr;
    TZevroAPIDataModule* fModule = nullptr;
    bool fShowingError = false;
    // Set once the creation has logged out after a 416: a second one ends the creation.
    bool fRetriedAfter416 = false;
    std::vector<QObject*> fExitFilters; // owned by their fields
    QString fNewEMail;
    QString fNewPassword;
    TDesignTexts fTexts;
    std::unique_ptr<TAccountCallWorker> fAccountCalls; // the client's calls, off the main thread
    // The account service's last answer (none before the first), and the questions asked (only
    // the answer to the last one is kept).
    std::optional<bool> fServiceAvailable;
    TServiceQuestion fServiceQuestion;
    bool fLogoutAsked = false; // a logout waits for the service's answer
    bool fLoggingIn = false;
    QString fLoginEMail;
    QString fLoginPassword;

public:
    // Whether a call to the account service is in progress, a logout's question included.
    bool AccountCallBusy() const;
    // Whether a question whether the account service can be reached is out.
    bool AskingService() const { return fServiceQuestion.Asking(); }
};

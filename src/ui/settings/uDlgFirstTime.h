#pragma once

// The wizard of a first start: welcome titles that cycle through four languages and the choice
// of the program's language, then the account's e-mail address (checked with the account
// service, with an offer to register a new account) and its password (login or creation).
// Without the online services it only collects the address and the password.
//
// Main thread only. Whether the online services answer is asked without waiting, and the
// account client's calls run on a worker thread of the wizard's own; both answers come back as
// queued calls, so the window stays live meanwhile. Closing the wizard ends a call still in
// progress and drops the services' answer.

#include "uDesignTexts.h"
#include "uServiceQuestion.h"

#include <QDialog>
#include <QString>

#include <array>
#include <cstdint>
#include <functional>
#include <memory>

class QGraphicsOpacityEffect;
class QLabel;
class QLineEdit;
class QPropertyAnimation;
class QPushButton;
class QStackedWidget;
class QTimer;
class QWidget;
class TLanguageSelector;
class TAccountCallWorker;
class TObject;
class TZevroAPIDataModule;

struct TWelcomeTitle {
    const char* Code;
    const char16_t* Title;
};
extern const std::array<TWelcomeTitle, 4> WelcomeTitles;

class TDlgFirstTime : public QDialog {
public:
    // aModule: the account client; the program's one when null.
    explicit TDlgFirstTime(QWidget* aParent = nullptr, TZevroAPIDataModule* aModule = nullptr);
    ~TDlgFirstTime() override;

    // Shows a new wizard modally and returns its result; aeMail and aPassword get what it
    // collected, also when it was cancelled.
    static int Msg(QString& aeMail, QString& aPassword, bool aSkipLanguage, QWidget* aOwner = nullptr,
                   TZevroAPIDataModule* aModule = nullptr);

    void SetSkipChooseLanguage(bool aValue);
    void GotoLanguage();
    void GotoEMail();
    void GotoPassword();
    // The OK button's action. It asks whether the services answer and returns; with a yes an
    // account call follows, and the wizard answers when its reply is in.
    void btnOKClick();
    // Whether the services' question or an account call is in progress.
    bool Busy() const;

    const QString& EMail() const { return feMail; }
    const QString& Password() const { return fPassword; }
    bool NeedsNewAccount() const { return fNeedsNewAccount; }
    int WelcomeIndex() const { return fWelcomeIndex; }
    // Shows the title of a language code's first two letters (Dutch for an unknown code).
    void ShowWelcomeTitle(const QString& aCode);

    QLabel* lblTitle = nullptr;
    QPushButton* btnClose = nullptr;
    QStackedWidget* tcMain = nullptr;
    QWidget* tiLanguage = nullptr;
    QWidget* tiAccount = nullptr;
    TLanguageSelector* LangManSelector = nullptr;
    QPushButton* btnGotoAccount = nullptr;
    QLabel* txtBody = nullptr;
    QStackedWidget* tcAccount = nullptr;
    QWidget* tiEMail = nullptr;
    QWidget* tiPassword = nullptr;
    QLineEdit* editEMail = nullptr;
    QLabel* lblEmail_Error = nullptr;
    QWidget* layoutRegister = nullptr;
    QPushButton* btnRegister = nullptr;
    QLineEdit* editPassword = nullptr;
    QPushButton* btnViewPassword = nullptr;
    QWidget* layoutForgotPassword = nullptr;
    QPushButton* btnOK = nullptr;
    QPushButton* btnBack = nullptr;
    QTimer* timerWelcome = nullptr;
    QPropertyAnimation* aniTitleFadeOut = nullptr;
    QPropertyAnimation* aniTitleFadeIn = nullptr;
    // The wizard while it is shown by Msg.
    static TDlgFirstTime* DlgFirstTime;

protected:
    void keyPressEvent(QKeyEvent* aEvent) override;
    bool eventFilter(QObject* aWatched, QEvent* aEvent) override;
    void changeEvent(QEvent* aEvent) override;

private:
    void StepChanged();
    // Sets a control's design caption through the lexicon and keeps it for a change of language.
    template <class W> W* Caption(W* aControl, const QString& aDutch) {
        fTexts.Set(aControl, aDutch);
        return aControl;
    }
    void BuildLanguageTab();
    void BuildAccountTab();
    TZevroAPIDataModule* Module() const;
    // The OK step of aStep (tiEMail or tiPassword) with what was entered at the click.
    void ContinueOK(QWidget* aStep, const QString& aEMail, const QString& aPassword, bool aServicesReachable);
    void InvalidateServices() const;
    void SetBody(const QString& aHTML, bool aRed = false);
    void ShowEMail_Error(const QString& aMessage);
    void StartWelcomeTitles();
    void StopWelcomeTitles();
    void DoTitleFadedOut();
    void DoTitleFadedIn();
    void DoLanguageChanged();
    void DoAfterCheckUsername();
    void DoAfterLogin();
    void DoAfterAccountCreate();
    void DoErrorStatus(std::int32_t aStatus, const QString& aMessage);
    // Runs aCall on the worker; its end reaches DoAccountCallEnded on the main thread.
    void RunAccountCall(const QString& aWhat, std::function<void(TZevroAPIDataModule&)> aCall);
    void DoAccountCallEnded(const QString& aFailure);
    // aHandler on the main thread, while the wizard exists.
    std::function<void(TObject*)> OnMainThread(void (TDlgFirstTime::*aHandler)());

    TZevroAPIDataModule* fModule = nullptr;
    QString feMail;
    QString fPassword;
    bool fNeedsNewAccount = false;
    std::int32_t fWelcomeIndex = 0;
    TServiceQuestion fServicesQuestion; // the OK click's question, for the step it was asked on
    QGraphicsOpacityEffect* fTitleOpacity = nullptr;
    TDesignTexts fTexts;
    std::unique_ptr<TAccountCallWorker> fAccountCalls;
};

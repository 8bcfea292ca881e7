#include "uFrameSettings_account.h"

#include "uAccountCallWorker.h"

#include "uAccountLinks.h"
#include "uAccountSettings.h"
#include "uCheckInternet.h"
#include "uDM_Language.h"
#include "uFormat.h"
#include "uLogging.h"
#include "uMailUtils.h"
#include "uPalette.h"
#include "uSettingsFactory.h"
#include "uZevroAPIDataModule.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QStackedWidget>
#include <QTimer>
#include <QVBoxLayout>

#include <algorithm>

namespace {

const QString cTransparentEdit = QStringLiteral("QLineEdit { background: transparent; border: none; }");
const QString cErrorStyle = QStringLiteral("color: %1;").arg(CssColor(TPalette::AccountErrorText));

QLabel* TextLabel(const QString& aText, QWidget* aParent) {
    auto* label = new QLabel(aText, aParent);
    label->setWordWrap(true);
    return label;
}

QLabel* ErrorLabel(const QString& aName, QWidget* aParent) {
    auto* label = new QLabel(aParent);
    label->setObjectName(aName);
    label->setWordWrap(true);
    label->setTextFormat(Qt::RichText);
    label->setOpenExternalLinks(false);
    label->setStyleSheet(cErrorStyle);
    label->hide();
    return label;
}

QLineEdit* MakeEdit(const QString& aName, const QString& aPrompt, bool aMasked, QWidget* aParent) {
    auto* edit = new QLineEdit(aParent);
    edit->setObjectName(aName);
    edit->setPlaceholderText(aPrompt);
    if (aMasked)
        edit->setEchoMode(QLineEdit::Password);
    return edit;
}

void ToggleMask(QLineEdit* aEdit) {
    aEdit->setEchoMode(aEdit->echoMode() == QLineEdit::Password ? QLineEdit::Normal : QLineEdit::Password);
}

// Runs aExit when the edit loses the focus (the "exit" of the field).
class TExitFilter : public QObject {
public:
    TExitFilter(QObject* aParent, std::function<void()> aExit) : QObject(aParent), fExit(std::move(aExit)) {}
    bool eventFilter(QObject* aWatched, QEvent* aEvent) override {
        if (aEvent->type() == QEvent::FocusOut)
            fExit();
        return QObject::eventFilter(aWatched, aEvent);
    }

private:
    std::function<void()> fExit;
};

QObject* OnExit(QLineEdit* aEdit, std::function<void()> aExit) {
    auto* filter = new TExitFilter(aEdit, std::move(aExit));
    aEdit->installEventFilter(filter);
    return filter;
}

} // namespace

TFrameSettings_Account::TFrameSettings_Account(QWidget* aOwner) : TFrameSettings_CustomScrollbox(aOwner) {
    SetSettingsType(TSettingsType::stAccountSettings);
    auto* layout = new QVBoxLayout(ScrollContent);
    tcMain = new QStackedWidget(ScrollContent);
    tcMain->setObjectName(QStringLiteral("tcMain"));
    layout->addWidget(tcMain);
    layout->addStretch(1);
    BuildHome();
    BuildExisting();
    BuildNew();
    BuildError();
    fAccountCalls = std::make_unique<TAccountCallWorker>();
}

bool TFrameSettings_Account::AccountCallBusy() const {
    return fAccountCalls->Busy() || fLogoutAsked;
}

TFrameSettings_Account::~TFrameSettings_Account() {
    fAccountCalls.reset(); // a call in progress is cancelled; its events find no page
    BeginDestroy();
    // The focus leaves the fields as they go: no exit handler may run on a page half gone.
    for (QObject* filter : fExitFilters)
        delete filter;
    // Our handlers leave the shared client with us; somebody else's stay.
    if (TZevroAPIDataModule* module = Module())
        module->RemoveHandlersOf(this);
}

void TFrameSettings_Account::BuildHome() {
    tiAccountHome = new QWidget(tcMain);
    tiAccountHome->setObjectName(QStringLiteral("tiAccountHome"));
    auto* v = new QVBoxLayout(tiAccountHome);
    v->addWidget(
        Caption(TextLabel(QString(), tiAccountHome),
                QStringLiteral("Log in met je bestaande account of registreer een nieuwe account.")));
    btnLogin = Caption(new QPushButton(tiAccountHome), QStringLiteral("Login"));
    btnRegister = Caption(new QPushButton(tiAccountHome), QStringLiteral("Registreer"));
    v->addWidget(btnLogin);
    v->addWidget(btnRegister);
    connect(btnLogin, &QPushButton::clicked, this, [this] { DisplayAccountExisting(); });
    connect(btnRegister, &QPushButton::clicked, this, [this] { DisplayAccountNew(); });
    tcMain->addWidget(tiAccountHome);
}

void TFrameSettings_Account::BuildExisting() {
    tiAccountExisting = new QWidget(tcMain);
    tiAccountExisting->setObjectName(QStringLiteral("tiAccountExisting"));
    auto* v = new QVBoxLayout(tiAccountExisting);
    auto* titleBar = new QHBoxLayout;
    auto* title = Caption(new QLabel(tiAccountExisting), QStringLiteral("Account"));
    title->setStyleSheet(QStringLiteral("font-weight: bold;"));
    btnLogout = Caption(new QPushButton(tiAccountExisting), QStringLiteral("Uitloggen"));
    btnLogout->setObjectName(QStringLiteral("btnLogout"));
    titleBar->addWidget(title, 1);
    titleBar->addWidget(btnLogout);
    v->addLayout(titleBar);

    v->addWidget(Caption(new QLabel(tiAccountExisting), QStringLiteral("E-mailadres")));
    editEMail = Caption(MakeEdit(QStringLiteral("editEMail"), QString(), false, tiAccountExisting),
                        QStringLiteral("je e-mailadres"));
    v->addWidget(editEMail);
    lblEmail_Error = ErrorLabel(QStringLiteral("lblEmail_Error"), tiAccountExisting);
    v->addWidget(lblEmail_Error);

    layoutPassword = new QWidget(tiAccountExisting);
    auto* pv = new QVBoxLayout(layoutPassword);
    pv->setContentsMargins(0, 0, 0, 0);
    pv->addWidget(Caption(new QLabel(layoutPassword), QStringLiteral("Wachtwoord")));
    auto* row = new QHBoxLayout;
    editPassword = Caption(MakeEdit(QStringLiteral("editPassword"), QString(), true, layoutPassword),
                           QStringLiteral("je wachtwoord"));
    btnViewPassword = Caption(new QPushButton(layoutPassword), QStringLiteral("Toon"));
    row->addWidget(editPassword, 1);
    row->addWidget(btnViewPassword);
    pv->addLayout(row);
    lblPassword_Error = ErrorLabel(QStringLiteral("lblPassword_Error"), layoutPassword);
    pv->addWidget(lblPassword_Error);
    lblLoginBusy = Caption(new QLabel(layoutPassword), QStringLiteral("Bezig met inloggen ..."));
    lblLoginBusy->setObjectName(QStringLiteral("lblLoginBusy"));
    lblLoginBusy->hide();
    pv->addWidget(lblLoginBusy);
    v->addWidget(layoutPassword);

    layoutForgotPassword = MakeForgotPasswordLink(tiAccountExisting);
    v->addWidget(layoutForgotPassword);

    connect(lblEmail_Error, &QLabel::linkActivated, this, [this](const QString&) { DisplayAccountNew(); });
    connect(btnViewPassword, &QPushButton::clicked, this, [this] { ToggleMask(editPassword); });
    connect(btnLogout, &QPushButton::clicked, this, [this] { btnLogoutClick(); });
    connect(editEMail, &QLineEdit::textChanged, this, [this] {
        if (CanUpdate() && !lblPassword_Error->text().isEmpty())
            ShowError(lblPassword_Error, QString(), false);
    });
    fExitFilters.push_back(OnExit(editEMail, [this] { editEMailExit(); }));
    for (QLineEdit* edit : {editEMail, editPassword})
        connect(edit, &QLineEdit::returnPressed, this, [this] { LoginStart(); });
    connect(editPassword, &QLineEdit::textChanged, this, [this](const QString& aText) {
        if (!CanUpdate() || !fAccountSettings)
            return;
        fAccountSettings->SetPassword(aText.trimmed());
        ShowError(lblPassword_Error, QString(), false);
    });
    tcMain->addWidget(tiAccountExisting);
}

void TFrameSettings_Account::BuildNew() {
    tiAccountNew = new QWidget(tcMain);
    tiAccountNew->setObjectName(QStringLiteral("tiAccountNew"));
    auto* v = new QVBoxLayout(tiAccountNew);
    v->addWidget(Caption(TextLabel(QString(), tiAccountNew),
                         QStringLiteral("Heb je nog geen account? Voer je gegevens in en maak je account.")));
    v->addWidget(Caption(new QLabel(tiAccountNew), QStringLiteral("E-mailadres")));
    editEmailNew = Caption(MakeEdit(QStringLiteral("editEmailNew"), QString(), false, tiAccountNew),
                           QStringLiteral("je e-mailadres"));
    v->addWidget(editEmailNew);
    lblEMailNew_Error = ErrorLabel(QStringLiteral("lblEMailNew_Error"), tiAccountNew);
    v->addWidget(lblEMailNew_Error);
    v->addWidget(Caption(new QLabel(tiAccountNew), QStringLiteral("Wachtwoord")));
    auto* row = new QHBoxLayout;
    editPasswordNew1 = Caption(MakeEdit(QStringLiteral("editPasswordNew1"), QString(), true, tiAccountNew),
                               QStringLiteral("je wachtwoord"));
    btnShowPasswordNew1 = Caption(new QPushButton(tiAccountNew), QStringLiteral("Toon"));
    row->addWidget(editPasswordNew1, 1);
    row->addWidget(btnShowPasswordNew1);
    v->addLayout(row);
    v->addWidget(Caption(new QLabel(tiAccountNew), QStringLiteral("Herhaal je wachtwoord")));
    editPasswordNew2 = Caption(MakeEdit(QStringLiteral("editPasswordNew2"), QString(), true, tiAccountNew),
                               QStringLiteral("je wachtwoord"));
    v->addWidget(editPasswordNew2);
    lblPasswordNew_Error = ErrorLabel(QStringLiteral("lblPasswordNew_Error"), tiAccountNew);
    v->addWidget(lblPasswordNew_Error);

    layoutAccountCreate_Error = new QWidget(tiAccountNew);
    auto* ev = new QVBoxLayout(layoutAccountCreate_Error);
    ev->setContentsMargins(0, 0, 0, 0);
    lblAccountCreate_Error = ErrorLabel(QStringLiteral("lblAccountCreate_Error"), layoutAccountCreate_Error);
    lblAccountCreate_Error->setOpenExternalLinks(true);
    lblAccountCreate_Error->show();
    ev->addWidget(lblAccountCreate_Error);
    layoutAccountCreate_Error->hide();
    v->addWidget(layoutAccountCreate_Error);

    layoutConnect2 = new QWidget(tiAccountNew);
    auto* cv = new QVBoxLayout(layoutConnect2);
    cv->setContentsMargins(0, 0, 0, 0);
    btnCreateNewAccount =
        Caption(new QPushButton(layoutConnect2), QStringLiteral("Ja, ik wil een nieuwe account maken"));
    btnCreateNewAccount->setObjectName(QStringLiteral("btnCreateNewAccount"));
    lblNoInternet2 = Caption(new QLabel(layoutConnect2), QStringLiteral("Geen Internet beschikbaar"));
    lblNoInternet2->setStyleSheet(cErrorStyle);
    cv->addWidget(btnCreateNewAccount);
    cv->addWidget(lblNoInternet2);
    v->addWidget(layoutConnect2);

    connect(btnShowPasswordNew1, &QPushButton::clicked, this, [this] {
        ToggleMask(editPasswordNew1);
        editPasswordNew2->setEchoMode(editPasswordNew1->echoMode());
    });
    fExitFilters.push_back(OnExit(editEmailNew, [this] { editEmailNewExit(); }));
    for (QLineEdit* edit : {editPasswordNew1, editPasswordNew2}) {
        connect(edit, &QLineEdit::textChanged, this, [this] {
            if (!CanUpdate())
                return;
            CheckForEqualPasswords();
            EnableBtnCreateNewAccount();
        });
        fExitFilters.push_back(OnExit(edit, [this] { editPasswordNewExit(); }));
    }
    connect(btnCreateNewAccount, &QPushButton::clicked, this, [this] { btnCreateNewAccountClick(); });
    tcMain->addWidget(tiAccountNew);
}

void TFrameSettings_Account::BuildError() {
    tiError = new QWidget(tcMain);
    tiError->setObjectName(QStringLiteral("tiError"));
    auto* v = new QVBoxLayout(tiError);
    v->addWidget(Caption(TextLabel(QString(), tiError),
                         QStringLiteral("Dit is een vervelende foutsituatie die niet had mogen voorkomen.")));
    v->addWidget(Caption(TextLabel(QString(), tiError),
                         QStringLiteral("Herstart de app en probeer het nogmaals. Mocht de fout "
                                        "blijven, neem dan contact met ons op.")));
    tcMain->addWidget(tiError);
}

void TFrameSettings_Account::TranslateDesignTexts() {
    fTexts.Apply();
}

TFrameSettings_Account* TFrameSettings_Account::Edit(QWidget* aOwner, TAccountSettings* aAccountSettings) {
    auto* page = new TFrameSettings_Account(aOwner);
    if (aOwner && aOwner->layout())
        aOwner->layout()->addWidget(page);
    page->SetAccountSettings(aAccountSettings);
    page->show();
    return page;
}

void TFrameSettings_Account::Register() {
    RegisterSettingsPage(
        TSettingsType::stAccountSettings, [](QObject* aOwner, TObject* aObject) -> TSettingsPage* {
            return Edit(qobject_cast<QWidget*>(aOwner), dynamic_cast<TAccountSettings*>(aObject));
        });
}

TZevroAPIDataModule* TFrameSettings_Account::Module() const {
    return fModule ? fModule : ZevroAPIDataModule;
}

void TFrameSettings_Account::AskAccountService(std::function<void(bool)> aThen) {
    // The page shows the newest answer; a caller waiting for its answer to go on (the logout)
    // hears it whatever was asked since.
    TOnServiceAnswer shown = fServiceQuestion.Newest([this](bool aAvailable) {
        fServiceAvailable = aAvailable;
        // Shown on the new-account tab; the others do not validate its fields.
        if (tcMain->currentWidget() == tiAccountNew)
            EnableBtnCreateNewAccount();
    });
    // The page is the answer's context: a page gone by then gets none.
    AskServiceAvailable(CheckInternet, TInternetService::isZevroAccountService, this,
                        [shown = std::move(shown), then = std::move(aThen)](bool aAvailable) {
                            shown(aAvailable);
                            if (then)
                                then(aAvailable);
                        });
}

void TFrameSettings_Account::SetAccountSettings(TAccountSettings* aValue) {
    fAccountSettings = aValue;
    Display();
}

void TFrameSettings_Account::Display() {
    ShowError(lblEmail_Error, QString(), false);
    ShowError(lblPassword_Error, QString(), false);
    if (!fAccountSettings) {
        Log(QStringLiteral("TFrameSettings_Account.Display: no account settings available"),
            TLogLevel::llError);
        tcMain->setCurrentWidget(tiError);
        return;
    }
    TDisplayingGuard guard(*this);
    if (fAccountSettings->EMail().isEmpty())
        DisplayAccountHome();
    else
        DisplayAccountExisting();
}

void TFrameSettings_Account::DisplayAccountHome() {
    tcMain->setCurrentWidget(tiAccountHome);
    SetTabControlHeight();
}

void TFrameSettings_Account::DisplayAccountExisting() {
    if (!fAccountSettings)
        return;
    TDisplayingGuard guard(*this);
    tcMain->setCurrentWidget(tiAccountExisting);
    TZevroAPIDataModule* module = Module();
    const bool loggedIn = module && module->LoggedIn();
    btnLogout->setVisible(loggedIn);
    editEMail->setText(fAccountSettings->EMail());
    ValidateEMail(editEMail->text());
    editEMail->setReadOnly(loggedIn);
    editEMail->setStyleSheet(loggedIn ? cTransparentEdit : QString());
    if (loggedIn)
        editEMail->deselect();
    layoutPassword->setVisible(!loggedIn);
    layoutForgotPassword->setVisible(!loggedIn);
    editPassword->setText(fAccountSettings->Password());
    if (module && module->Status() == 200)
        ShowError(lblPassword_Error, QString(), false);
    editEMail->setFocus();
    SetTabControlHeight();
}

void TFrameSettings_Account::DisplayAccountNew() {
    if (!fAccountSettings)
        return;
    TDisplayingGuard guard(*this);
    editEmailNew->setText(fAccountSettings->EMail());
    ValidateEMailNew(editEmailNew->text());
    ShowError(lblPasswordNew_Error, QString(), false);
    ShowAccountCreate_Error(QString());
    EnableBtnCreateNewAccount();
    tcMain->setCurrentWidget(tiAccountNew);
    SetTabControlHeight();
    AskAccountService();
}

void TFrameSettings_Account::SetTabControlHeight() {
    // The tab control is as tall as the blocks of the shown tab, errors and wrapped texts
    // included; it is fitted again whenever one of them changes.
    QWidget* page = tcMain->currentWidget();
    if (!page || !page->layout())
        return;
    page->layout()->activate();
    const int width = tcMain->width() > 0 ? tcMain->width() : page->sizeHint().width();
    const int height = page->hasHeightForWidth() ? page->heightForWidth(width) : page->sizeHint().height();
    tcMain->setFixedHeight(std::max(height, page->minimumSizeHint().height()));
}

void TFrameSettings_Account::Response_InvalidPassword() {
    ShowPassword_Error(InlineText(QStringLiteral("Email en wachtwoord combinatie ongeldig")));
}

void TFrameSettings_Account::Response_NoAccount() {
    ShowEMail_Error(QStringLiteral("<font color=\"maroon\">%1</font><a href=\"dummy\">%2</a>")
                        .arg(InlineText(QStringLiteral("Geen account gevonden.")),
                             InlineText(QStringLiteral("Nieuwe account."))));
}

void TFrameSettings_Account::Response_Processed() {
    if (!fShowingError)
        DisplayAccountExisting();
}

void TFrameSettings_Account::Response_NoConnection() {
    ShowPassword_Error(AccountNoConnectionText());
}

void TFrameSettings_Account::editEMailExit() {
    ValidateEMail(editEMail->text());
}

void TFrameSettings_Account::editEmailNewExit() {
    if (!CanUpdate())
        return;
    ValidateEMailNew(editEmailNew->text());
    EnableBtnCreateNewAccount();
    AskAccountService();
}

void TFrameSettings_Account::editPasswordNewExit() {
    CheckForEqualPasswords();
    EnableBtnCreateNewAccount();
    AskAccountService();
}

bool TFrameSettings_Account::ValidateEMail(const QString& aText) {
    const bool valid = aText.isEmpty() || IsValidEMail(aText);
    ShowError(lblEmail_Error, valid ? QString() : InlineText(QStringLiteral("Ongeldig email adres")), true);
    return valid;
}

bool TFrameSettings_Account::ValidateEMailNew(const QString& aText) {
    const bool valid = aText.isEmpty() || IsValidEMail(aText);
    ShowError(lblEMailNew_Error, valid ? QString() : InlineText(QStringLiteral("Ongeldig email adres")),
              true);
    return valid;
}

void TFrameSettings_Account::CheckForEqualPasswords() {
    if (editPasswordNew1->text() != editPasswordNew2->text())
        ShowPasswordNew_Error(InlineText(QStringLiteral("De wachtwoorden zijn verschillend")));
    else
        ShowError(lblPasswordNew_Error, QString(), false);
}

void TFrameSettings_Account::ShowError(QLabel* aLabel, const QString& aMessage, bool aMarksError) {
    aLabel->setText(aMessage);
    aLabel->setVisible(!aMessage.isEmpty());
    if (aMarksError && !aMessage.isEmpty())
        fShowingError = true;
    SetTabControlHeight();
}

void TFrameSettings_Account::ShowAccountCreate_Error(const QString& aMessage) {
    lblAccountCreate_Error->setText(aMessage);
    layoutAccountCreate_Error->setVisible(!aMessage.isEmpty());
    SetTabControlHeight();
}

void TFrameSettings_Account::EnableBtnCreateNewAccount() {
    const QString email = editEmailNew->text();
    // Before the first answer the button is off and no warning shows.
    const bool online = fServiceAvailable.value_or(false);
    btnCreateNewAccount->setEnabled(ValidateEMailNew(email) && !email.isEmpty() &&
                                    !editPasswordNew1->text().isEmpty() &&
                                    editPasswordNew1->text() == editPasswordNew2->text() && online);
    lblNoInternet2->setVisible(fServiceAvailable.has_value() && !*fServiceAvailable);
    SetTabControlHeight();
}

void TFrameSettings_Account::btnLogoutClick() {
    if (!Module()) {
        DisplayAccountHome();
        return;
    }
    if (fLogoutAsked)
        return; // the first click's logout follows the answer
    fLogoutAsked = true;
    btnLogout->setEnabled(false);
    AskAccountService([this](bool aAvailable) {
        fLogoutAsked = false;
        btnLogout->setEnabled(true);
        Logout(aAvailable);
    });
}

void TFrameSettings_Account::Logout(bool aServiceAvailable) {
    TZevroAPIDataModule* module = Module();
    if (!module || !aServiceAvailable) {
        DisplayAccountHome();
        return;
    }
    fAccountCalls->Run(
        QStringLiteral("TFrameSettings_Account.btnLogoutClick"), module,
        [](TZevroAPIDataModule& aModule) { aModule.Logout(); },
        [this](const QString& aFailure) {
            if (aFailure.isEmpty())
                Log(QStringLiteral("Account logged out"), TLogLevel::llInfo);
            else if (CheckInternet)
                CheckInternet->InvalidateService(TInternetService::isZevroAccountService);
            DisplayAccountHome();
        });
}

void TFrameSettings_Account::RunCreationCall(std::function<void(TZevroAPIDataModule&)> aCall) {
    fAccountCalls->Run(QStringLiteral("Account creation failed"), Module(), std::move(aCall),
                       [this](const QString& aFailure) {
                           if (aFailure.isEmpty())
                               return;
                           if (CheckInternet)
                               CheckInternet->InvalidateService(TInternetService::isZevroAccountService);
                           ShowAccountCreate_Error(AccountNoConnectionText());
                       });
}

void TFrameSettings_Account::btnCreateNewAccountClick() {
    TZevroAPIDataModule* module = Module();
    if (!module)
        return;
    fNewEMail = editEmailNew->text().trimmed();
    fNewPassword = editPasswordNew1->text().trimmed();
    fRetriedAfter416 = false;
    ShowAccountCreate_Error(QString());
    Log(QStringLiteral("Account creation started"), TLogLevel::llInfo);
    // The client raises its events on the worker that makes the call.
    module->OnErrorStatusEvent.Set(fAccountCalls->OnMain(std::function<void(TObject*, std::int32_t, QString)>(
                                       [this](TObject*, std::int32_t aStatus, const QString& aMessage) {
                                           DoAccountCreateErrorhandling(aStatus, aMessage);
                                       })),
                                   this);
    DoStep2();
}

void TFrameSettings_Account::DoStep2() {
    TZevroAPIDataModule* module = Module();
    LogDetailed(
        Format(QStringLiteral("Account creation Step 2: request check username for %s"), {fNewEMail}));
    module->OnCheckUsername.Set(
        fAccountCalls->OnMain(std::function<void(TObject*)>([this](TObject*) { DoStep3(); })), this);
    RunCreationCall([email = fNewEMail](TZevroAPIDataModule& aModule) { aModule.CheckUsername(email); });
}

void TFrameSettings_Account::DoStep3() {
    TZevroAPIDataModule* module = Module();
    if (module->AccountExists()) {
        LogDetailed(
            Format(QStringLiteral("Account creation Step 3: account already exists: %s"), {fNewEMail}),
            TLogLevel::llWarning);
        ShowAccountCreate_Error(InlineText(QStringLiteral("Een account met dit email adres bestaat al.")));
        return;
    }
    LogDetailed(QStringLiteral("Account creation Step 3: request account creation"));
    module->OnAccountCreate.Set(
        fAccountCalls->OnMain(std::function<void(TObject*)>([this](TObject*) { DoStep4(); })), this);
    RunCreationCall([email = fNewEMail, password = fNewPassword](TZevroAPIDataModule& aModule) {
        aModule.AccountCreate(email, password);
    });
}

void TFrameSettings_Account::DoStep4() {
    if (Module()->LoggedIn()) {
        LogDetailed(QStringLiteral("Account creation Step 4: account logged in"));
        DoStep5b();
        return;
    }
    LogDetailed(
        Format(QStringLiteral("Account creation Step 4: unable to create account for %s"), {fNewEMail}),
        TLogLevel::llError);
    ShowAccountCreate_Error(AccountCreateFailureText());
}

void TFrameSettings_Account::DoStep5b() {
    TZevroAPIDataModule* module = Module();
    LogDetailed(QStringLiteral("Account creation Step 5b: save credentials"));
    fAccountSettings->SetEMail(module->Username());
    fAccountSettings->SetPassword(module->Password());
    DisplayAccountExisting();
    Log(QStringLiteral("Account creation ended"), TLogLevel::llInfo);
}

void TFrameSettings_Account::DoAccountCreateErrorhandling(std::int32_t aStatus, const QString& aMessage) {
    TZevroAPIDataModule* module = Module();
    LogError(Format(QStringLiteral("Account creation failed: status=%d; message=%s"), {aStatus, aMessage}));
    LogDetailed(Format(QStringLiteral("Account creation response: %s"), {module->LastResponseJSON()}),
                TLogLevel::llError);
    // A 416 asks for a fresh session: log out and ask once more. A server that keeps
    // answering 416 gets the failure text after that one retry.
    if (aStatus == 416 && !fRetriedAfter416) {
        fRetriedAfter416 = true;
        module->OnLogout.Set(fAccountCalls->OnMain(std::function<void(TObject*)>([this](TObject*) {
            Module()->OnLogout.ClearIfOwner(this);
            DoStep3();
        })),
                             this);
        RunCreationCall([](TZevroAPIDataModule& aModule) { aModule.Logout(); });
        return;
    }
    ShowAccountCreate_Error(AccountCreateFailureText());
}

// Logging in from the existing-account tab -----------------------------------------------------

void TFrameSettings_Account::SetLoginBusy(bool aBusy) {
    fLoggingIn = aBusy;
    editEMail->setEnabled(!aBusy);
    editPassword->setEnabled(!aBusy);
    lblLoginBusy->setVisible(aBusy);
    SetTabControlHeight();
}

void TFrameSettings_Account::LoginStart() {
    TZevroAPIDataModule* module = Module();
    if (!fAccountSettings || !module || fLoggingIn || AccountCallBusy() || module->LoggedIn() ||
        tcMain->currentWidget() != tiAccountExisting)
        return;
    const QString email = editEMail->text().trimmed();
    const QString password = editPassword->text().trimmed();
    if (!ValidateEMail(email))
        return; // the field says why
    // Nothing to log in with yet: the cursor goes where something is missing.
    if (email.isEmpty()) {
        editEMail->setFocus();
        return;
    }
    if (password.isEmpty()) {
        editPassword->setFocus();
        return;
    }
    fLoginEMail = email;
    fLoginPassword = password;
    ShowError(lblEmail_Error, QString(), false);
    ShowError(lblPassword_Error, QString(), false);
    SetLoginBusy(true);
    Log(QStringLiteral("Account login started"), TLogLevel::llInfo);
    AskAccountService([this](bool aAvailable) {
        if (!aAvailable) {
            Log(QStringLiteral("Account login: no internet"), TLogLevel::llInfo);
            SetLoginBusy(false);
            ShowPassword_Error(AccountNoConnectionText());
            return;
        }
        DoLoginCheck();
    });
}

void TFrameSettings_Account::RunLoginCall(std::function<void(TZevroAPIDataModule&)> aCall) {
    fAccountCalls->Run(QStringLiteral("Account login failed"), Module(), std::move(aCall),
                       [this](const QString& aFailure) {
                           if (aFailure.isEmpty())
                               return;
                           if (CheckInternet)
                               CheckInternet->InvalidateService(TInternetService::isZevroAccountService);
                           SetLoginBusy(false);
                           ShowPassword_Error(AccountNoConnectionText());
                       });
}

void TFrameSettings_Account::DoLoginCheck() {
    TZevroAPIDataModule* module = Module();
    if (!module) {
        SetLoginBusy(false);
        return;
    }
    // The client raises its events on the worker that makes the call.
    module->OnErrorStatusEvent.Set(fAccountCalls->OnMain(std::function<void(TObject*, std::int32_t, QString)>(
                                       [this](TObject*, std::int32_t aStatus, const QString& aMessage) {
                                           DoLoginErrorStatus(aStatus, aMessage);
                                       })),
                                   this);
    module->OnCheckUsername.Set(
        fAccountCalls->OnMain(std::function<void(TObject*)>([this](TObject*) { DoLoginChecked(); })), this);
    RunLoginCall([email = fLoginEMail](TZevroAPIDataModule& aModule) { aModule.CheckUsername(email); });
}

void TFrameSettings_Account::DoLoginChecked() {
    TZevroAPIDataModule* module = Module();
    if (!module->AccountExists()) {
        LogDetailed(Format(QStringLiteral("Account login: no account found for %s"), {fLoginEMail}),
                    TLogLevel::llWarning);
        SetLoginBusy(false);
        Response_NoAccount();
        return;
    }
    module->OnLogin.Set(
        fAccountCalls->OnMain(std::function<void(TObject*)>([this](TObject*) { DoLoginDone(); })), this);
    RunLoginCall([email = fLoginEMail, password = fLoginPassword](TZevroAPIDataModule& aModule) {
        aModule.Login(email, password);
    });
}

void TFrameSettings_Account::DoLoginDone() {
    TZevroAPIDataModule* module = Module();
    SetLoginBusy(false);
    if (!module->LoggedIn()) {
        Response_InvalidPassword();
        return;
    }
    // The account the device is logged in with is the one kept.
    fAccountSettings->SetEMail(module->Username());
    fAccountSettings->SetPassword(module->Password());
    Log(QStringLiteral("Account logged in"), TLogLevel::llInfo);
    DisplayAccountExisting();
}

void TFrameSettings_Account::DoLoginErrorStatus(std::int32_t aStatus, const QString& aMessage) {
    LogError(Format(QStringLiteral("Account login failed: status=%d; message=%s"), {aStatus, aMessage}));
    SetLoginBusy(false);
    // 403 is the service's answer to a wrong password; anything else is its own trouble.
    if (aStatus == 403)
        Response_InvalidPassword();
    else
        ShowPassword_Error(AccountNoConnectionText());
}

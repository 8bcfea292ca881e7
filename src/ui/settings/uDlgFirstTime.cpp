#include "uDlgFirstTime.h"

#include "uAccountCallWorker.h"
#include "uAccountLinks.h"
#include "uCheckInternet.h"
#include "uDM_Language.h"
#include "uFormat.h"
#include "uGeneralSettings.h"
#include "uLanguageSelector.h"
#include "uLogging.h"
#include "uMailUtils.h"
#include "uPalette.h"
#include "uSettingsObject.h"
#include "uZevroAPIDataModule.h"

#include <QGraphicsOpacityEffect>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPropertyAnimation>
#include <QPushButton>
#include <QStackedWidget>
#include <QTimer>
#include <QVBoxLayout>

const std::array<TWelcomeTitle, 4> WelcomeTitles = {{
    {"nl", u"Welkom bij de Quillmeres App!"},
    {"en", u"Welcome to the Quillmeres App!"},
    {"de", u"Willkommen bei der Quillmeres-App!"},
    {"fr", u"Bienvenue dans l'application Quillmeres!"},
}};

TDlgFirstTime* TDlgFirstTime::DlgFirstTime = nullptr;

namespace {
// The "accept" key of on-screen keyboards.
constexpr int cAcceptKey = 30;
const TInternetServices cNeededServices = {
    TInternetService::isKestravaUpdateService, TInternetService::isKestravaNautiloftService,
    TInternetService::isKestravaNtMService, TInternetService::isZevroAccountService};
const QString cPictureBackground =
    QStringLiteral("#rectBkGnd { border-radius: 12px; background: qlineargradient(x1:0, y1:0, x2:0, y2:1, "
                   "stop:0 %1, stop:1 %2); }")
        .arg(CssColor(TPalette::FirstTimeTop), CssColor(TPalette::FirstTimeBottom));
const QString cPlainBackground =
    QStringLiteral("#rectBkGnd { border-radius: 12px; background: %1; }").arg(CssColor(TPalette::White));

bool IsEnterKey(int aKey) {
    return aKey == Qt::Key_Return || aKey == Qt::Key_Enter || aKey == cAcceptKey;
}
} // namespace

TDlgFirstTime::TDlgFirstTime(QWidget* aParent, TZevroAPIDataModule* aModule)
    : QDialog(aParent), fModule(aModule) {
    setObjectName(QStringLiteral("DlgFirstTime"));
    setFixedSize(564, 352);
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    auto* bkgnd = new QWidget(this);
    bkgnd->setObjectName(QStringLiteral("rectBkGnd"));
    bkgnd->setAttribute(Qt::WA_StyledBackground);
    outer->addWidget(bkgnd);
    auto* v = new QVBoxLayout(bkgnd);

    auto* titleRow = new QHBoxLayout;
    lblTitle = new QLabel(bkgnd);
    lblTitle->setObjectName(QStringLiteral("lblTitle"));
    lblTitle->setStyleSheet(QStringLiteral("font-size: 20px; font-weight: bold;"));
    fTitleOpacity = new QGraphicsOpacityEffect(lblTitle);
    fTitleOpacity->setOpacity(1);
    lblTitle->setGraphicsEffect(fTitleOpacity);
    btnClose = new QPushButton(QStringLiteral("✕"), bkgnd);
    btnClose->setFlat(true);
    titleRow->addWidget(lblTitle, 1);
    titleRow->addWidget(btnClose);
    v->addLayout(titleRow);
    connect(btnClose, &QPushButton::clicked, this, [this] { done(QDialog::Rejected); });

    aniTitleFadeOut = new QPropertyAnimation(fTitleOpacity, "opacity", this);
    aniTitleFadeOut->setDuration(200);
    aniTitleFadeOut->setStartValue(1.0);
    aniTitleFadeOut->setEndValue(0.0);
    aniTitleFadeIn = new QPropertyAnimation(fTitleOpacity, "opacity", this);
    aniTitleFadeIn->setDuration(200);
    aniTitleFadeIn->setStartValue(0.0);
    aniTitleFadeIn->setEndValue(1.0);
    connect(aniTitleFadeOut, &QPropertyAnimation::finished, this, [this] { DoTitleFadedOut(); });
    connect(aniTitleFadeIn, &QPropertyAnimation::finished, this, [this] { DoTitleFadedIn(); });
    timerWelcome = new QTimer(this);
    timerWelcome->setInterval(2500);
    connect(timerWelcome, &QTimer::timeout, this, [this] {
        timerWelcome->stop();
        aniTitleFadeOut->start();
    });

    tcMain = new QStackedWidget(bkgnd);
    v->addWidget(tcMain, 1);
    BuildLanguageTab();
    BuildAccountTab();

    // The construction's clean start.
    feMail.clear();
    fPassword.clear();
    fNeedsNewAccount = false;
    editEMail->clear();
    editPassword->clear();
    layoutRegister->hide();
    ShowEMail_Error(QString());
    // The account client raises its events on the worker that makes the call.
    fAccountCalls = std::make_unique<TAccountCallWorker>();
    if (TZevroAPIDataModule* module = Module())
        module->OnErrorStatusEvent.Set(
            fAccountCalls->OnMain(std::function<void(TObject*, std::int32_t, QString)>(
                [this](TObject*, std::int32_t aStatus, const QString& aMessage) {
                    DoErrorStatus(aStatus, aMessage);
                })),
            this);
}

TDlgFirstTime::~TDlgFirstTime() {
    // A call in progress ends at once (its request is cancelled); its answer finds no wizard.
    fAccountCalls.reset();
    timerWelcome->stop();
    aniTitleFadeOut->stop();
    aniTitleFadeIn->stop();
    if (TZevroAPIDataModule* module = Module())
        module->RemoveHandlersOf(this);
    if (DlgFirstTime == this)
        DlgFirstTime = nullptr;
}

void TDlgFirstTime::BuildLanguageTab() {
    tiLanguage = new QWidget(tcMain);
    tiLanguage->setObjectName(QStringLiteral("tiLanguage"));
    auto* v = new QVBoxLayout(tiLanguage);
    v->addStretch(1);
    LangManSelector = new TLanguageSelector(tiLanguage);
    LangManSelector->OnChangeLanguage = [this] { DoLanguageChanged(); };
    LangManSelector->installEventFilter(this);
    v->addWidget(LangManSelector);
    btnGotoAccount = Caption(new QPushButton(tiLanguage), QStringLiteral("Ga verder ..."));
    btnGotoAccount->setDefault(true);
    v->addWidget(btnGotoAccount, 0, Qt::AlignRight);
    connect(btnGotoAccount, &QPushButton::clicked, this, [this] { GotoEMail(); });
    tcMain->addWidget(tiLanguage);
}

void TDlgFirstTime::BuildAccountTab() {
    tiAccount = new QWidget(tcMain);
    tiAccount->setObjectName(QStringLiteral("tiAccount"));
    auto* v = new QVBoxLayout(tiAccount);
    txtBody = new QLabel(tiAccount);
    txtBody->setObjectName(QStringLiteral("txtBody"));
    txtBody->setWordWrap(true);
    txtBody->setTextFormat(Qt::RichText);
    txtBody->setOpenExternalLinks(true);
    v->addWidget(txtBody);

    tcAccount = new QStackedWidget(tiAccount);
    tiEMail = new QWidget(tcAccount);
    auto* ev = new QVBoxLayout(tiEMail);
    ev->addWidget(Caption(new QLabel(tiEMail), QStringLiteral("Je email adres:")));
    auto* mailRow = new QHBoxLayout;
    editEMail = new QLineEdit(tiEMail);
    editEMail->setObjectName(QStringLiteral("editEMail"));
    Caption(editEMail, QStringLiteral("Vul hier je e-mailadres in"));
    editEMail->installEventFilter(this);
    mailRow->addWidget(editEMail, 1);
    mailRow->addWidget(new QLabel(QStringLiteral("*"), tiEMail));
    ev->addLayout(mailRow);
    lblEmail_Error = new QLabel(tiEMail);
    lblEmail_Error->setObjectName(QStringLiteral("lblEmail_Error"));
    lblEmail_Error->setTextFormat(Qt::RichText);
    lblEmail_Error->setStyleSheet(QStringLiteral("color: %1;").arg(CssColor(TPalette::ErrorRed)));
    lblEmail_Error->hide();
    ev->addWidget(lblEmail_Error);
    layoutRegister = new QWidget(tiEMail);
    auto* rv = new QVBoxLayout(layoutRegister);
    rv->setContentsMargins(0, 0, 0, 0);
    btnRegister =
        Caption(new QPushButton(layoutRegister), QStringLiteral("Ja, ik wil een nieuwe account maken"));
    rv->addWidget(btnRegister);
    ev->addWidget(layoutRegister);
    ev->addStretch(1);
    tcAccount->addWidget(tiEMail);

    tiPassword = new QWidget(tcAccount);
    auto* pv = new QVBoxLayout(tiPassword);
    pv->addWidget(Caption(new QLabel(tiPassword), QStringLiteral("Je wachtwoord:")));
    auto* pwRow = new QHBoxLayout;
    editPassword = new QLineEdit(tiPassword);
    editPassword->setObjectName(QStringLiteral("editPassword"));
    editPassword->setEchoMode(QLineEdit::Password);
    Caption(editPassword, QStringLiteral("Vul hier je wachtwoord in"));
    editPassword->installEventFilter(this);
    btnViewPassword = Caption(new QPushButton(tiPassword), QStringLiteral("Toon"));
    pwRow->addWidget(editPassword, 1);
    pwRow->addWidget(btnViewPassword);
    pv->addLayout(pwRow);
    layoutForgotPassword = MakeForgotPasswordLink(tiPassword);
    pv->addWidget(layoutForgotPassword);
    pv->addStretch(1);
    tcAccount->addWidget(tiPassword);
    v->addWidget(tcAccount, 1);

    auto* buttons = new QHBoxLayout;
    btnBack = Caption(new QPushButton(tiAccount), QStringLiteral("< Terug"));
    btnOK = Caption(new QPushButton(tiAccount), QStringLiteral("Ga verder..."));
    btnOK->setObjectName(QStringLiteral("btnOK"));
    btnOK->setDefault(true);
    buttons->addWidget(btnBack);
    buttons->addStretch(1);
    buttons->addWidget(btnOK);
    v->addLayout(buttons);
    tcMain->addWidget(tiAccount);

    connect(btnBack, &QPushButton::clicked, this, [this] {
        if (tcAccount->currentWidget() == tiPassword)
            GotoEMail();
        else
            GotoLanguage();
    });
    connect(btnOK, &QPushButton::clicked, this, [this] { btnOKClick(); });
    connect(btnRegister, &QPushButton::clicked, this, [this] {
        fNeedsNewAccount = true;
        feMail = editEMail->text().trimmed();
        layoutForgotPassword->hide();
        GotoPassword();
    });
    connect(btnViewPassword, &QPushButton::clicked, this, [this] {
        editPassword->setEchoMode(editPassword->echoMode() == QLineEdit::Password ? QLineEdit::Normal
                                                                                  : QLineEdit::Password);
    });
    connect(editEMail, &QLineEdit::textChanged, this, [this] {
        ShowEMail_Error(QString());
        layoutRegister->hide();
    });
}

TZevroAPIDataModule* TDlgFirstTime::Module() const {
    return fModule ? fModule : ZevroAPIDataModule;
}

int TDlgFirstTime::Msg(QString& aeMail, QString& aPassword, bool aSkipLanguage, QWidget* aOwner,
                       TZevroAPIDataModule* aModule) {
    auto* dialog = new TDlgFirstTime(aOwner, aModule);
    DlgFirstTime = dialog;
    dialog->SetSkipChooseLanguage(aSkipLanguage);
    const int result = dialog->exec();
    aeMail = dialog->feMail;
    aPassword = dialog->fPassword;
    delete dialog;
    return result;
}

void TDlgFirstTime::SetSkipChooseLanguage(bool aValue) {
    if (aValue)
        GotoEMail();
    else
        GotoLanguage();
}

void TDlgFirstTime::SetBody(const QString& aHTML, bool aRed) {
    txtBody->setStyleSheet(aRed ? QStringLiteral("color: %1;").arg(CssColor(TPalette::ErrorRed))
                                : QStringLiteral("color: %1;").arg(CssColor(TPalette::NormalText)));
    txtBody->setText(aHTML);
}

// Another step: the OK click's question still out is left to go unanswered, so the new step
// takes its own OK at once.
void TDlgFirstTime::StepChanged() {
    fServicesQuestion.Forget();
}

void TDlgFirstTime::GotoLanguage() {
    StepChanged();
    tcMain->setCurrentWidget(tiLanguage);
    findChild<QWidget*>(QStringLiteral("rectBkGnd"))->setStyleSheet(cPictureBackground);
    StartWelcomeTitles();
    SetBody(QString());
    LangManSelector->setFocus();
    btnBack->hide();
}

void TDlgFirstTime::GotoEMail() {
    StepChanged();
    StopWelcomeTitles();
    ShowWelcomeTitle(LangManSelector->CurrentCode());
    findChild<QWidget*>(QStringLiteral("rectBkGnd"))->setStyleSheet(cPlainBackground);
    tcMain->setCurrentWidget(tiAccount);
    tcAccount->setCurrentWidget(tiEMail);
    btnOK->setEnabled(true);
    SetBody(InlineText(QStringLiteral("Vul hieronder het email adres van je Quillmeres account in. We halen "
                                      "daarna de meest recente informatie "
                                      "voor je op zodat je met up-to-date gegevens aan de slag kunt.")));
    editEMail->setFocus();
    btnBack->show();
}

void TDlgFirstTime::GotoPassword() {
    StepChanged();
    tcAccount->setCurrentWidget(tiPassword);
    SetBody(InlineText(QStringLiteral("Vul hieronder het wachtwoord voor je Quillmeres account in.")));
    editPassword->setFocus();
    btnBack->show();
}

void TDlgFirstTime::ShowWelcomeTitle(const QString& aCode) {
    const QString code = aCode.left(2).toLower();
    fWelcomeIndex = 0;
    for (std::size_t i = 0; i < WelcomeTitles.size(); ++i)
        if (code == QLatin1String(WelcomeTitles[i].Code))
            fWelcomeIndex = static_cast<std::int32_t>(i);
    lblTitle->setText(QString::fromUtf16(WelcomeTitles[static_cast<std::size_t>(fWelcomeIndex)].Title));
}

void TDlgFirstTime::StartWelcomeTitles() {
    ShowWelcomeTitle(LangManSelector->CurrentCode());
    timerWelcome->start();
}

void TDlgFirstTime::StopWelcomeTitles() {
    timerWelcome->stop();
    aniTitleFadeOut->stop();
    aniTitleFadeIn->stop();
    fTitleOpacity->setOpacity(1);
}

void TDlgFirstTime::DoTitleFadedOut() {
    if (tcMain->currentWidget() != tiLanguage) {
        fTitleOpacity->setOpacity(1);
        return;
    }
    fWelcomeIndex = (fWelcomeIndex + 1) % static_cast<std::int32_t>(WelcomeTitles.size());
    lblTitle->setText(QString::fromUtf16(WelcomeTitles[static_cast<std::size_t>(fWelcomeIndex)].Title));
    aniTitleFadeIn->start();
}

void TDlgFirstTime::DoTitleFadedIn() {
    if (tcMain->currentWidget() == tiLanguage)
        timerWelcome->start();
}

void TDlgFirstTime::DoLanguageChanged() {
    const QString code = LangManSelector->CurrentCode();
    const TLanguage language = TLanguageHelper::FromISO(code.left(2).toLower());
    if (language != TLanguage::lngNone && Settings && Settings->GeneralSettings())
        Settings->GeneralSettings()->SetLanguage(language);
    if (TZevroAPIDataModule* module = Module())
        module->SetLanguage(TLanguageHelper::AsISO(language));
    StopWelcomeTitles();
    ShowWelcomeTitle(code);
    fTexts.Apply();
}

void TDlgFirstTime::ShowEMail_Error(const QString& aMessage) {
    if (!aMessage.isEmpty()) {
        lblEmail_Error->setText(aMessage);
        lblEmail_Error->show();
    } else if (!lblEmail_Error->text().isEmpty()) {
        lblEmail_Error->clear();
        lblEmail_Error->hide();
    }
}

void TDlgFirstTime::InvalidateServices() const {
    if (!CheckInternet)
        return;
    for (TInternetService service :
         {TInternetService::isKestravaUpdateService, TInternetService::isKestravaNautiloftService,
          TInternetService::isKestravaNtMService, TInternetService::isZevroAccountService})
        CheckInternet->InvalidateService(service);
}

void TDlgFirstTime::btnOKClick() {
    if (Busy())
        return; // Enter in a field while a question or a call is in progress
    SetBody(QString());
    QWidget* step = tcAccount->currentWidget();
    const QString email = editEMail->text().trimmed();
    const QString password = editPassword->text().trimmed();
    if (step == tiEMail && (email.isEmpty() || !IsValidEMail(email))) {
        ShowEMail_Error(InlineText(QStringLiteral("Ongeldig email adres")));
        return;
    }
    // Without an account client or a checker, or offline by the user's choice, nothing is asked:
    // the wizard only collects the address and the password.
    if (!Module() || !CheckInternet ||
        CheckInternet->InternetUseMode() == TInternetUseMode::iumOfflineByUser) {
        ContinueOK(step, email, password, false);
        return;
    }
    btnOK->setEnabled(false);
    try {
        // An answer that comes after the user went to another step is left unheard.
        fServicesQuestion.Ask(CheckInternet, cNeededServices, this,
                              [this, step, email, password](bool aAvailable) {
                                  if (!isVisible())
                                      return; // the user closed the wizard meanwhile
                                  btnOK->setEnabled(true);
                                  ContinueOK(step, email, password, aAvailable);
                              });
    } catch (const std::exception& e) {
        LogError(Format(QStringLiteral("TDlgFirstTime.btnOKClick: %s: %s"),
                        {ExceptionClassName(e), ExceptionMessage(e)}));
        DoAccountCallEnded(ExceptionMessage(e));
    }
}

void TDlgFirstTime::ContinueOK(QWidget* aStep, const QString& aEMail, const QString& aPassword,
                               bool aServicesReachable) {
    TZevroAPIDataModule* module = Module();
    try {
        if (aStep == tiEMail) {
            if (module && aServicesReachable) {
                module->OnCheckUsername.Set(OnMainThread(&TDlgFirstTime::DoAfterCheckUsername), this);
                RunAccountCall(QStringLiteral("CheckUsername"),
                               [aEMail](TZevroAPIDataModule& aModule) { aModule.CheckUsername(aEMail); });
            } else {
                feMail = aEMail;
                GotoPassword();
            }
        } else if (module && aServicesReachable) {
            if (fNeedsNewAccount) {
                module->OnAccountCreate.Set(OnMainThread(&TDlgFirstTime::DoAfterAccountCreate), this);
                RunAccountCall(QStringLiteral("AccountCreate"),
                               [aEMail, aPassword](TZevroAPIDataModule& aModule) {
                                   aModule.AccountCreate(aEMail, aPassword);
                               });
            } else {
                module->OnLogin.Set(OnMainThread(&TDlgFirstTime::DoAfterLogin), this);
                RunAccountCall(QStringLiteral("Login"), [aEMail, aPassword](TZevroAPIDataModule& aModule) {
                    aModule.Login(aEMail, aPassword);
                });
            }
        } else {
            fPassword = aPassword;
            accept();
        }
    } catch (const std::exception& e) {
        LogError(Format(QStringLiteral("TDlgFirstTime.btnOKClick: %s: %s"),
                        {ExceptionClassName(e), ExceptionMessage(e)}));
        DoAccountCallEnded(ExceptionMessage(e));
    }
}

bool TDlgFirstTime::Busy() const {
    return fServicesQuestion.Asking() || fAccountCalls->Busy();
}

std::function<void(TObject*)> TDlgFirstTime::OnMainThread(void (TDlgFirstTime::*aHandler)()) {
    return fAccountCalls->OnMain(
        std::function<void(TObject*)>([this, aHandler](TObject*) { (this->*aHandler)(); }));
}

void TDlgFirstTime::RunAccountCall(const QString& aWhat, std::function<void(TZevroAPIDataModule&)> aCall) {
    if (fAccountCalls->Run(QStringLiteral("TDlgFirstTime.") + aWhat, Module(), std::move(aCall),
                           [this](const QString& aFailure) { DoAccountCallEnded(aFailure); }))
        btnOK->setEnabled(false);
}

void TDlgFirstTime::DoAccountCallEnded(const QString& aFailure) {
    btnOK->setEnabled(true);
    if (aFailure.isEmpty())
        return;
    InvalidateServices();
    SetBody(AccountNoConnectionText(), true);
}

void TDlgFirstTime::DoAfterCheckUsername() {
    btnOK->setEnabled(true);
    if (Module()->AccountExists()) {
        feMail = editEMail->text().trimmed();
        GotoPassword();
        return;
    }
    SetBody(InlineText(
        QStringLiteral("We vonden geen account met dit email adres. Wil je een nieuwe account aanmaken?")));
    layoutRegister->show();
    btnRegister->setFocus();
}

namespace {
QString LoginFailureText() {
    return InlineText(QStringLiteral("We konden je niet inloggen met dit wachtwoord.")) +
           QStringLiteral("<br>") + InlineText(QStringLiteral("Ben je je wachtwoord vergeten? ")) +
           QStringLiteral("<a href=\"%1\">%2</a>")
               .arg(cAccountForgotPasswordURL,
                    InlineText(QStringLiteral("Vraag dan een nieuw wachtwoord aan.")));
}
} // namespace

void TDlgFirstTime::DoAfterLogin() {
    btnOK->setEnabled(true);
    if (Module()->LoggedIn()) {
        fPassword = editPassword->text().trimmed();
        accept();
        return;
    }
    SetBody(LoginFailureText(), true);
}

void TDlgFirstTime::DoAfterAccountCreate() {
    btnOK->setEnabled(true);
    if (Module()->LoggedIn()) {
        fPassword = editPassword->text().trimmed();
        accept();
        return;
    }
    SetBody(AccountCreateFailureText(), true);
}

void TDlgFirstTime::DoErrorStatus(std::int32_t aStatus, const QString& aMessage) {
    // A refused call: say what went wrong at this step and let the user try again.
    LogWarning(Format(QStringLiteral("TDlgFirstTime: account service answered status=%d; message=%s"),
                      {aStatus, aMessage}));
    btnOK->setEnabled(true);
    if (tcAccount->currentWidget() == tiPassword)
        SetBody(fNeedsNewAccount ? AccountCreateFailureText() : LoginFailureText(), true);
    else
        SetBody(AccountNoConnectionText(), true);
}

void TDlgFirstTime::changeEvent(QEvent* aEvent) {
    QDialog::changeEvent(aEvent);
    if (aEvent->type() == QEvent::LanguageChange)
        fTexts.Apply();
}

void TDlgFirstTime::keyPressEvent(QKeyEvent* aEvent) {
    if (aEvent->key() == Qt::Key_Escape) {
        aEvent->accept();
        done(QDialog::Rejected);
        return;
    }
    QDialog::keyPressEvent(aEvent);
}

bool TDlgFirstTime::eventFilter(QObject* aWatched, QEvent* aEvent) {
    if (aEvent->type() == QEvent::KeyPress && IsEnterKey(static_cast<QKeyEvent*>(aEvent)->key())) {
        if (aWatched == editEMail || aWatched == editPassword) {
            btnOKClick();
            return true;
        }
        if (aWatched == LangManSelector) {
            GotoEMail();
            return true;
        }
    }
    return QDialog::eventFilter(aWatched, aEvent);
}

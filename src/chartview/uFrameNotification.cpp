/*
 * Shows a bar at the bottom right of its owner, either with a message or with a question whose
 * answer goes back through a callback. Notify shows a message at once, while NotifyAsk leaves the
 * question to ShowQuestion, which runs from the event loop. Both use the same label, buttons,
 * timers and animations, so each first cancels a question that is still open. fOnResult holds that
 * question's callback and is emptied before the call, so it is answered once. A forced close hides
 * the bar immediately; a normal close lets a message have its minimum time and then slides the bar
 * out.
 */
#include "uFrameNotification.h"

#include "uFloatingFrames.h"

#include "uAudioUtils.h"
#include "uDM_Language.h"
#include "uGuardedCall.h"
#include "uLogging.h"
#include "uPalette.h"

#include <QApplication>
#include <QClipboard>
#include <QEvent>
#include <QKeyEvent>
#include <QLabel>
#include <QMenu>
#include <QMouseEvent>
#include <QPainter>
#include <QPushButton>
#include <QStyle>
#include <QToolButton>

// Points to the bar that New made last and becomes null by itself when that bar is destroyed.
QPointer<TFrameNotification> NotifyDlg;

namespace {

constexpr int cIconSize = 32;
constexpr int cButtonWidth = 90;
constexpr int cButtonHeight = 32;
constexpr int cBottomHeight = 40;
constexpr int cCloseSize = 24;

const char* const cNotifyNotForQuestions =
    "Notify mag niet meer met mtConfirmation/mtCustom - gebruik NotifyAsk";
const char* const cAskOnlyForQuestions =
    "NotifyAsk is alleen voor mtConfirmation/mtCustom - gebruik Notify voor de overige types";

// The icons in the order the message kinds use them: warning, error, information, question.
QIcon NotificationIcon(int aIndex) {
    static const QStyle::StandardPixmap cIcons[] = {
        QStyle::SP_MessageBoxWarning, QStyle::SP_MessageBoxCritical, QStyle::SP_MessageBoxInformation,
        QStyle::SP_MessageBoxQuestion};
    // SetLook passes 0 to 3; another index gives an empty icon instead of reading past the table.
    if (aIndex < 0 || aIndex > 3)
        return QIcon();
    return QApplication::style()->standardIcon(cIcons[aIndex]);
}

// The hotkey of a button: the upper-cased first letter of its trimmed caption.
QChar Hotkey(const QString& aCaption) {
    // The ampersand that marks a shortcut is taken out, so "&Ja" gives J. An empty caption gives a
    // null character, which ButtonsKeyDown treats as no hotkey.
    const QString trimmed = aCaption.trimmed().remove(QLatin1Char('&'));
    return trimmed.isEmpty() ? QChar() : trimmed.at(0).toUpper();
}

} // namespace

TFrameNotification* TFrameNotification::New(QWidget* aOwner) {
    auto* bar = new TFrameNotification(aOwner);
    NotifyDlg = bar;
    // Brings a new bar to its resting state: hidden, timers and animations stopped. No question is
    // open yet, so no callback runs.
    bar->NotifyClose(true);
    return bar;
}

TFrameNotification::TFrameNotification(QWidget* aOwner) : QFrame(aOwner) {
    setObjectName(QStringLiteral("FrameNotification"));
    setFixedSize(cDefWidth, cDefHeight);
    setAttribute(Qt::WA_TranslucentBackground); // the rounded corners show what lies below

    imgNotification = new QLabel(this);
    imgNotification->setGeometry(4, 4, cIconSize, cIconSize);

    lblNotification = new QLabel(this);
    lblNotification->setTextFormat(Qt::RichText);
    lblNotification->setWordWrap(true);
    lblNotification->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    lblNotification->setTextInteractionFlags(Qt::LinksAccessibleByMouse | Qt::LinksAccessibleByKeyboard);
    // Links are not handed to the system; they arrive through linkActivated in
    // lblNotificationAnchorClick, which decides what to do with them.
    lblNotification->setOpenExternalLinks(false);
    QFont font = lblNotification->font();
    font.setPixelSize(16);
    lblNotification->setFont(font);
    lblNotification->setContextMenuPolicy(Qt::CustomContextMenu);
    // QLabel has no clicked signal, so the click that copies the text is picked up in eventFilter.
    lblNotification->installEventFilter(this);
    connect(lblNotification, &QLabel::linkActivated, this,
            [this](const QString& aTarget) { lblNotificationAnchorClick(aTarget); });
    // The link under the pointer, empty when there is none. eventFilter needs it to tell a click
    // on a link from a click on plain text.
    connect(lblNotification, &QLabel::linkHovered, this,
            [this](const QString& aLink) { fHoveredLink = aLink; });

    layoutBottom = new QWidget(this);
    layoutBottom->setObjectName(QStringLiteral("layoutBottom"));
    // The bar paints its own rounded background; its parts lie on it, whatever style sheet
    // the window has.
    setStyleSheet(QStringLiteral("QLabel, QWidget#layoutBottom { background: transparent; }"));
    layoutBottom->setGeometry(0, cDefHeight - cBottomHeight, cDefWidth, cBottomHeight);
    const int buttonTop = (cBottomHeight - cButtonHeight) / 2;
    btnOK = new QPushButton(layoutBottom);
    btnYes = new QPushButton(layoutBottom);
    btnNo = new QPushButton(layoutBottom);
    for (QPushButton* button : {btnOK, btnYes, btnNo}) {
        button->resize(cButtonWidth, cButtonHeight);
        // Just the height is fixed here, (40 - 32) / 2 = 4 px from the top of the strip;
        // ShowButtons sets the horizontal place for each kind of notification.
        button->move(button->x(), buttonTop);
        // A focused button gets the key presses, so ButtonsKeyDown sees them through this filter
        // before the button does.
        button->installEventFilter(this);
    }
    btnYes->setStyleSheet(QStringLiteral("QPushButton { background-color: %1; color: white; }")
                              .arg(CssColor(TPalette::YesFill)));
    btnNo->setStyleSheet(QStringLiteral("QPushButton { background-color: %1; color: white; }")
                             .arg(CssColor(TPalette::NoFill)));
    connect(btnOK, &QPushButton::clicked, this, [this] { btnOKClick(); });
    connect(btnYes, &QPushButton::clicked, this, [this] { btnYesClick(); });
    connect(btnNo, &QPushButton::clicked, this, [this] { btnNoClick(); });

    sbCloseNotification = new QToolButton(this);
    sbCloseNotification->setText(QStringLiteral("✕"));
    sbCloseNotification->setAutoRaise(true);
    sbCloseNotification->setGeometry(cDefWidth - cCloseSize - 4, 4, cCloseSize, cCloseSize);
    connect(sbCloseNotification, &QToolButton::clicked, this, [this] { sbCloseNotificationClick(); });

    // Both animations drive the position of this same widget. They must not run together, which is
    // why showing and closing stop them before starting one.
    FloatAnimation_ShowFrame = new QPropertyAnimation(this, "pos", this);
    FloatAnimation_ShowFrame->setDuration(cAnimationMs);
    FloatAnimation_HideFrame = new QPropertyAnimation(this, "pos", this);
    FloatAnimation_HideFrame->setDuration(cAnimationMs);
    connect(FloatAnimation_HideFrame, &QPropertyAnimation::finished, this,
            [this] { FloatAnimation_HideFrameFinish(); });

    TimerAutoHide = new QTimer(this);
    TimerAutoHide->setSingleShot(true);
    TimerAutoHide->setInterval(cAutoHideMs);
    connect(TimerAutoHide, &QTimer::timeout, this, [this] { TimerAutoHideTimer(); });
    timerMinimalDuration = new QTimer(this);
    timerMinimalDuration->setSingleShot(true);
    timerMinimalDuration->setInterval(cMinimalDurationMs);
    connect(timerMinimalDuration, &QTimer::timeout, this, [this] { timerMinimalDurationTimer(); });

    PopupMenu = new QMenu(this);
    itemCopy = PopupMenu->addAction(QString());
    connect(itemCopy, &QAction::triggered, this, [this] { itemCopyClick(); });
    connect(lblNotification, &QLabel::customContextMenuRequested, this,
            [this](const QPoint& aPos) { PopupMenu->popup(lblNotification->mapToGlobal(aPos)); });

    // The owner's resize events are needed to keep the bar in its corner.
    if (aOwner)
        aOwner->installEventFilter(this);
    Translate();
    ShowButtons(TMsgDlgType::mtInformation);
    hide();
}

TFrameNotification::~TFrameNotification() {
    // An error sound is played in a loop and would go on after the bar is gone.
    StopAudio();
    // A question must be answered once, also when the bar goes before the user answered.
    if (fOnResult)
        RunLogged("TFrameNotification: answering the open question", [this] { CancelOpenQuestion(); });
}

// Runs at construction and again when the language changes. The hotkeys are taken from these
// captions, so they change along: Ja and Nee answer to J and N.
void TFrameNotification::Translate() {
    btnOK->setText(InlineText(QStringLiteral("OK")));
    btnYes->setText(InlineText(QStringLiteral("Ja")));
    btnNo->setText(InlineText(QStringLiteral("Nee")));
    itemCopy->setText(InlineText(QStringLiteral("Kopieer")));
}

void TFrameNotification::changeEvent(QEvent* aEvent) {
    if (aEvent->type() == QEvent::LanguageChange)
        Translate();
    QFrame::changeEvent(aEvent);
}

QString TFrameNotification::Text() const {
    return lblNotification->text();
}

QPoint TFrameNotification::TargetPosition() const {
    const QWidget* owner = parentWidget();
    if (!owner)
        return pos();
    // The place in the bottom right corner, cMargin away from both edges. Without a ControlsRegion
    // callback this is the final place; without an owner the bar stays where it is.
    const QPoint corner(owner->width() - cDefWidth - cMargin, owner->height() - cDefHeight - cMargin);
    if (!ControlsRegion)
        return corner;
    // Off the controls over the chart (the man-overboard and anchor buttons are there), as
    // close to the corner as that allows.
    return TFloatingFrames::NearestClearPlace(QRect(corner, QSize(cDefWidth, cDefHeight)), owner->rect(),
                                              QMargins(cMargin, cMargin, cMargin, cMargin), ControlsRegion());
}

// Sets the path of the slide: from just under the owner's lower edge up to the target.
// StartNormalClose reads the same two points in reverse order, so they must be up to date before a
// close.
void TFrameNotification::UpdatePosition() {
    const QPoint target = TargetPosition();
    const int below = parentWidget() ? parentWidget()->height() : target.y() + cDefHeight + cMargin;
    FloatAnimation_ShowFrame->setStartValue(QPoint(target.x(), below));
    FloatAnimation_ShowFrame->setEndValue(target);
    // Puts the bar at its final place straight away; for an animated show StartShow moves it back
    // to the start point.
    move(target);
}

void TFrameNotification::ShowButtons(TMsgDlgType aNotificationType) {
    const int middle = cDefWidth / 2;
    switch (aNotificationType) {
    case TMsgDlgType::mtConfirmation:
        // The two buttons stand on either side of the middle with 4 px each, so 8 px between them.
        btnYes->move(middle - btnYes->width() - 4, btnYes->y());
        btnNo->move(middle + 4, btnNo->y());
        btnYes->setVisible(true);
        btnNo->setVisible(true);
        btnOK->setVisible(false);
        layoutBottom->setVisible(true);
        break;
    case TMsgDlgType::mtCustom:
        btnOK->move((cDefWidth - btnOK->width()) / 2, btnOK->y());
        btnOK->setVisible(true);
        btnYes->setVisible(false);
        btnNo->setVisible(false);
        layoutBottom->setVisible(true);
        break;
    default: // messages have no buttons
        btnOK->setVisible(false);
        btnYes->setVisible(false);
        btnNo->setVisible(false);
        layoutBottom->setVisible(false);
        break;
    }
    // isVisibleTo ignores that the bar itself may still be hidden. isVisible would be false before
    // the first show, and the text would then run over the buttons.
    const int bottom = layoutBottom->isVisibleTo(this) ? cBottomHeight : 0;
    // Leaves 40 px at the left for the icon and 30 px at the right for the close button. A message
    // without buttons also gets the height of the bottom strip.
    lblNotification->setGeometry(40, 4, cDefWidth - 40 - 30, cDefHeight - 8 - bottom);
}

void TFrameNotification::SetLook(int aIconIndex, unsigned aColor) {
    fIconIndex = aIconIndex;
    // The colour includes its alpha value; paintEvent fills the bar with it.
    fBackground = QColor::fromRgba(aColor);
    imgNotification->setPixmap(NotificationIcon(aIconIndex).pixmap(cIconSize, cIconSize));
    update();
}

void TFrameNotification::StartShow(bool aAnimated) {
    // A slide-out still under way must stop first, otherwise its finished signal would hide the
    // bar that is being shown.
    FloatAnimation_HideFrame->stop();
    FloatAnimation_ShowFrame->stop();
    UpdatePosition();
    raise();
    if (aAnimated) {
        // Moved below the edge before show(), so the bar does not flash at its final place before
        // sliding in.
        move(FloatAnimation_ShowFrame->startValue().toPoint());
        show();
        FloatAnimation_ShowFrame->start();
    } else {
        show();
    }
}

bool TFrameNotification::PlayAudio(const QString& aSoundFile, bool aLoop) {
    // A new sound replaces the previous one, also when the new one can't be played. An empty file
    // name fails without a warning in the log.
    StopAudio();
    fPlayingAudio = ::PlayAudio(aSoundFile, aLoop);
    if (!fPlayingAudio && !aSoundFile.isEmpty())
        LogWarning(QStringLiteral("Notification sound not played: %1").arg(aSoundFile));
    return fPlayingAudio;
}

void TFrameNotification::StopAudio() {
    // Stops playback just when this bar started it, so a sound begun elsewhere is left alone.
    if (fPlayingAudio)
        ::StopAudio();
    fPlayingAudio = false;
}

TModalResult TFrameNotification::Notify(TMsgDlgType aNotificationType, const QString& aText) {
    return Notify(aNotificationType, aText, TAudioType::atNone, QString(), true, true);
}

// Returns as soon as the bar is on its way, without waiting for the user, so the result is mrNone.
// Questions are refused because their answer can't be returned this way.
TModalResult TFrameNotification::Notify(TMsgDlgType aNotificationType, const QString& aText,
                                        TAudioType aAudioType, const QString& aAudioFile, bool aAutoHide,
                                        bool aUseAniShow) {
    if (IsQuestionType(aNotificationType)) {
        LogError(QString::fromUtf8(cNotifyNotForQuestions));
        return TModalResult::mrNone;
    }
    // Comes before the fields are overwritten: the open question gets mrCancel while its callback
    // is still there.
    CancelOpenQuestion();
    fAsyncMode = false;
    fNotificationType = aNotificationType;
    // Each message starts its own minimum time; a close still waiting from the previous message
    // must not hit this one.
    fCloseWhenMinimalDone = false;
    fMinimalDurationRealised = false;
    timerMinimalDuration->start();
    fResult = TModalResult::mrNone;

    lblNotification->setText(aText);
    ShowButtons(aNotificationType);
    // Only a sound file plays here; a beep is the caller's to give.
    if (aAudioType == TAudioType::atFile)
        PlayAudio(aAudioFile, aNotificationType == TMsgDlgType::mtError);
    // The previous message's countdown would otherwise close this one too early. Below, just
    // information starts it again, and only with aAutoHide; warnings and errors stay until they
    // are closed.
    TimerAutoHide->stop();
    switch (aNotificationType) {
    case TMsgDlgType::mtWarning:
        SetLook(0, cWarningColor);
        break;
    case TMsgDlgType::mtError:
        SetLook(1, cErrorColor);
        break;
    case TMsgDlgType::mtInformation:
        SetLook(2, cInformationColor);
        if (aAutoHide)
            TimerAutoHide->start();
        break;
    default:
        break;
    }
    StartShow(aUseAniShow);
    return fResult;
}

void TFrameNotification::NotifyAsk(TMsgDlgType aNotificationType, const QString& aText, TResultProc aOnResult,
                                   TAudioType aAudioType, const QString& aAudioFile) {
    if (!IsQuestionType(aNotificationType)) {
        LogError(QString::fromUtf8(cAskOnlyForQuestions));
        // The caller still waits for an answer: it gets the one a close gives.
        if (aOnResult)
            QTimer::singleShot(0, this, [aOnResult] {
                RunLogged("notification answer", [&] { aOnResult(TModalResult::mrCancel); });
            });
        return;
    }
    // Shown after the caller's current work. If the bar goes first, the context object drops
    // the call: the question then never showed, and is answered here as closed.
    auto pending = std::make_shared<TResultProc>(std::move(aOnResult));
    // The connection exists only after connect has returned, while the queued call needs it to
    // disconnect; the shared pointer lets both reach it.
    auto onGone = std::make_shared<QMetaObject::Connection>();
    *onGone = connect(this, &QObject::destroyed, [pending] {
        if (*pending)
            RunLogged("notification answer", [&] { (*pending)(TModalResult::mrCancel); });
    });
    QTimer::singleShot(0, this, [this, aNotificationType, aText, pending, onGone, aAudioType, aAudioFile] {
        // From here on the destroyed handler has no task any more: the callback moves to
        // fOnResult, and the destructor answers it if the bar goes.
        disconnect(*onGone);
        TResultProc answer = std::move(*pending);
        *pending = nullptr;
        ShowQuestion(aNotificationType, aText, std::move(answer), aAudioType, aAudioFile);
    });
}

// Puts up the question in place of what the bar shows. With two NotifyAsk calls in a row the first
// question is answered mrCancel as soon as the second appears.
void TFrameNotification::ShowQuestion(TMsgDlgType aNotificationType, const QString& aText,
                                      TResultProc aOnResult, TAudioType aAudioType,
                                      const QString& aAudioFile) {
    CancelOpenQuestion();
    fAsyncMode = true;
    fNotificationType = aNotificationType;
    fOnResult = std::move(aOnResult);
    fCloseWhenMinimalDone = false;
    fMinimalDurationRealised = false;
    timerMinimalDuration->start();
    fResult = TModalResult::mrNone;
    lblNotification->setText(aText);
    ShowButtons(aNotificationType);
    if (aAudioType == TAudioType::atFile)
        PlayAudio(aAudioFile, false);
    // A question gets no countdown; it waits until it is answered, closed or replaced.
    TimerAutoHide->stop();
    SetLook(3, cQuestionColor);
    // Reports the start of the question. CancelOpenQuestion and FireResult report its end, so each
    // true is followed by a false when the question is settled.
    if (OnModalStateChanged)
        OnModalStateChanged(true);
    StartShow(true);
    // The key handling works through the filter on the buttons, so one of them needs the focus
    // before Enter, Escape or a hotkey can answer.
    if (btnYes->isVisibleTo(this))
        btnYes->setFocus();
    else
        btnOK->setFocus();
}

void TFrameNotification::CancelOpenQuestion() {
    if (!fOnResult)
        return;
    // Moved out and cleared before the call. The callback may open a new question or close the
    // bar, and must not find itself in fOnResult again; a moved-from function object is not sure
    // to be empty.
    TResultProc answer = std::move(fOnResult);
    fOnResult = nullptr;
    fAsyncMode = false;
    if (OnModalStateChanged)
        OnModalStateChanged(false);
    answer(TModalResult::mrCancel);
}

void TFrameNotification::NotifyUpdate(const QString& aMsg) {
    // Replaces just the text of a bar that is showing. The kind, the colour and the running timers
    // stay as they are, and a hidden bar ignores the call.
    if (isVisible())
        lblNotification->setText(aMsg);
}

void TFrameNotification::NotifyClose(bool aForcedClose) {
    if (aForcedClose) {
        // The minimum-time timer may still be running; with this flag off, its timeout no longer
        // starts a close.
        fCloseWhenMinimalDone = false;
        FloatAnimation_ShowFrame->stop();
        FloatAnimation_HideFrame->stop();
        TimerAutoHide->stop();
        StopAudio();
        fResult = TModalResult::mrCancel;
        hide();
        // Stays last: the callback may show a new notification, which the lines above would
        // otherwise hide or silence again.
        CancelOpenQuestion(); // closed without an answer
        return;
    }
    // A message stays its minimum time; the close then happens when that time is up.
    if (!fAsyncMode && !fMinimalDurationRealised) {
        // Only notes the wish to close; timerMinimalDurationTimer carries it out. Questions skip
        // this wait, so an answered one closes immediately.
        fCloseWhenMinimalDone = true;
        return;
    }
    StartNormalClose();
}

void TFrameNotification::StartNormalClose() {
    fCloseWhenMinimalDone = false;
    TimerAutoHide->stop();
    // The slide-out runs the slide-in's path backwards, from the target to below the edge.
    const QPoint from = FloatAnimation_ShowFrame->endValue().toPoint();
    const QPoint to = FloatAnimation_ShowFrame->startValue().toPoint();
    FloatAnimation_ShowFrame->stop();
    StopAudio();
    fResult = TModalResult::mrCancel;
    // A bar that is already hidden has nothing to slide, but its timer, sound and result have been
    // reset above.
    if (!isVisible())
        return;
    FloatAnimation_HideFrame->stop();
    FloatAnimation_HideFrame->setStartValue(from);
    FloatAnimation_HideFrame->setEndValue(to);
    FloatAnimation_HideFrame->start();
}

void TFrameNotification::FloatAnimation_HideFrameFinish() {
    hide();
}

void TFrameNotification::FireResult() {
    TResultProc answer = std::move(fOnResult);
    fOnResult = nullptr;
    // The answer is the button's; the close below resets the bar's own result.
    const TModalResult result = fResult;
    // The bar stays visible while it slides out; without the focus its buttons get no more key
    // presses in that time.
    for (QPushButton* button : {btnYes, btnNo, btnOK})
        button->clearFocus();
    if (OnModalStateChanged)
        OnModalStateChanged(false);
    // Has to run while fAsyncMode is still true, or a quick answer would have to wait for the
    // minimum time that applies to messages.
    NotifyClose(false);
    fAsyncMode = false;
    // Called last, when the bar's own state is settled, so the callback can show the next message
    // or question; StartShow then stops the slide-out.
    if (answer)
        answer(result);
}

void TFrameNotification::btnYesClick() {
    fResult = TModalResult::mrYes;
    // FireResult switches fAsyncMode off, so a second click during the slide-out doesn't answer
    // again.
    if (fAsyncMode)
        FireResult();
}

void TFrameNotification::btnNoClick() {
    fResult = TModalResult::mrNo;
    if (fAsyncMode)
        FireResult();
}

void TFrameNotification::btnOKClick() {
    fResult = TModalResult::mrOk;
    if (fAsyncMode)
        FireResult();
}

// Returns true when the key was used as an answer; eventFilter then keeps it from the button.
bool TFrameNotification::ButtonsKeyDown(QKeyEvent* aEvent) {
    // Combinations with Alt, Ctrl or Meta stay free for shortcuts. Shift is let through, and as
    // the typed text is upper-cased, j and J count the same.
    if (aEvent->modifiers() & (Qt::AltModifier | Qt::ControlModifier | Qt::MetaModifier))
        return false;
    const int key = aEvent->key();
    const QString typed = aEvent->text().toUpper();
    const QChar ch = typed.isEmpty() ? QChar() : typed.at(0);
    const bool enter = key == Qt::Key_Return || key == Qt::Key_Enter;
    if (btnYes->isVisibleTo(this)) {
        QChar yesKey = Hotkey(btnYes->text());
        QChar noKey = Hotkey(btnNo->text());
        // When both captions begin with the same letter, that letter can't choose between them and
        // neither hotkey works; Enter and Escape still do.
        if (yesKey == noKey)
            yesKey = noKey = QChar();
        // Enter means Yes whichever of the two buttons has the focus.
        if (enter || (!yesKey.isNull() && ch == yesKey)) {
            btnYesClick();
            return true;
        }
        if (key == Qt::Key_Escape || (!noKey.isNull() && ch == noKey)) {
            btnNoClick();
            return true;
        }
        // Other keys go on to the button itself, so Space and Tab keep their usual effect.
        return false;
    }
    if (btnOK->isVisibleTo(this) && enter) {
        btnOKClick();
        return true;
    }
    return false;
}

void TFrameNotification::sbCloseNotificationClick() {
    // A forced close skips the minimum time and the slide, and an open question is answered with
    // mrCancel.
    NotifyClose(true);
}

void TFrameNotification::lblNotificationClick() {
    // Copies the label's text as it was set, including the markup of a rich text.
    if (QClipboard* clipboard = QGuiApplication::clipboard())
        clipboard->setText(lblNotification->text());
}

void TFrameNotification::lblNotificationAnchorClick(const QString& aTarget) {
    // Links that begin with a slash are commands for OnRunCommands; a click on another link does
    // nothing.
    if (!aTarget.startsWith(QLatin1Char('/')))
        return;
    if (OnRunCommands)
        RunLogged("notification command link", [&] { OnRunCommands(aTarget); });
    fResult = TModalResult::mrOk;
    // In a question the link counts as the answer mrOk. A message is closed at once, even within
    // its minimum time.
    if (fAsyncMode)
        FireResult();
    else
        NotifyClose(true);
}

void TFrameNotification::itemCopyClick() {
    lblNotificationClick();
}

void TFrameNotification::TimerAutoHideTimer() {
    TimerAutoHide->stop();
    // Goes through the normal close, so the minimum time still counts if the countdown ends
    // sooner.
    NotifyClose(false);
}

void TFrameNotification::timerMinimalDurationTimer() {
    timerMinimalDuration->stop();
    // Set before the test below, so that a later NotifyClose(false) closes directly; a close that
    // was asked for earlier is carried out now.
    fMinimalDurationRealised = true;
    if (fCloseWhenMinimalDone)
        StartNormalClose();
}

void TFrameNotification::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    // The information colour serves until SetLook has set one.
    painter.setBrush(fBackground.isValid() ? fBackground : QColor::fromRgba(cInformationColor));
    painter.drawRoundedRect(rect(), 8, 8);
}

bool TFrameNotification::eventFilter(QObject* aWatched, QEvent* aEvent) {
    if (aWatched == parentWidget() && aEvent->type() == QEvent::Resize) {
        // Keep to the bottom right while the window changes size.
        if (isVisible() && FloatAnimation_ShowFrame->state() != QAbstractAnimation::Running &&
            FloatAnimation_HideFrame->state() != QAbstractAnimation::Running)
            UpdatePosition();
        // Not consumed, so the owner still handles its own resize.
        return false;
    }
    if ((aWatched == btnOK || aWatched == btnYes || aWatched == btnNo) && aEvent->type() == QEvent::KeyPress)
        return ButtonsKeyDown(static_cast<QKeyEvent*>(aEvent));
    if (aWatched == lblNotification && aEvent->type() == QEvent::MouseButtonRelease) {
        auto* mouse = static_cast<QMouseEvent*>(aEvent);
        // With a link under the pointer the click belongs to linkActivated, and the text must not
        // land on the clipboard as well.
        if (mouse->button() == Qt::LeftButton && fHoveredLink.isEmpty())
            lblNotificationClick();
    }
    return QFrame::eventFilter(aWatched, aEvent);
}

#pragma once

// The one notification bar of the main window: a small rounded panel that slides in at the
// bottom right of its parent and shows a message (warning, error, information) with an icon
// and a colour per kind, optionally with a sound, or a question with Yes/No or OK whose answer
// reaches a callback.
//
// Contract:
// - Messages (Notify) stay at least cMinimalDurationMs before a normal close takes effect; a
//   normal close asked earlier happens when that time is up (no waiting inside the call).
//   Information with auto-hide closes itself after cAutoHideMs. A forced close (the close
//   button, a command link in a message) hides the bar at once.
// - Every question (NotifyAsk) is answered exactly once: with the button or key the user
//   chose, or with TModalResult::mrCancel when the bar is closed without an answer or the question is
//   replaced by another message or question. The modal state that a question switches on
//   (OnModalStateChanged(true)) is switched off again before its answer is delivered.
// - NotifyAsk shows its question on the next turn of the event loop, after the caller's
//   current work; Notify shows at once.
// - A link whose target starts with "/" runs as typed commands (OnRunCommands); other links do
//   nothing. A click on the text copies it (with its markup) to the clipboard.
// Main thread only.

#include "uDialogTypes.h"

#include <QFrame>
#include <QPointer>
#include <QPropertyAnimation>
#include <QRegion>
#include <QTimer>

#include <functional>

class QLabel;
class QMenu;
class QPushButton;
class QToolButton;

class TFrameNotification : public QFrame {
    Q_OBJECT
public:
    using TResultProc = std::function<void(TModalResult aResult)>;
    using TOnNotificationEvent = std::function<void(
        QObject* Sender, TMsgDlgType aNotificationType, const QString& aText, TAudioType aAudioType,
        const QString& aAudioFile, bool aAutoHide, TModalResult& aResult)>;
    using TOnNotificationAskEvent =
        std::function<void(QObject* Sender, TMsgDlgType aNotificationType, const QString& aText,
                           TResultProc aOnResult, TAudioType aAudioType, const QString& aAudioFile)>;

    static constexpr int cDefWidth = 292;
    static constexpr int cDefHeight = 140;
    static constexpr int cMargin = 8; // from the right and bottom edges of the parent
    static constexpr int cAutoHideMs = 4000;
    static constexpr int cMinimalDurationMs = 4000;
    static constexpr int cAnimationMs = 200;

    static constexpr unsigned cWarningColor = 0xFFFFA500;
    static constexpr unsigned cErrorColor = 0xFFFF4500;
    static constexpr unsigned cInformationColor = 0xFFFAFAD2;
    static constexpr unsigned cQuestionColor = 0xFFFFA500;

    // Creates the bar on aOwner, hidden, and makes it the one bar (NotifyDlg).
    static TFrameNotification* New(QWidget* aOwner);
    explicit TFrameNotification(QWidget* aOwner);
    ~TFrameNotification() override;

    TModalResult Notify(TMsgDlgType aNotificationType, const QString& aText);
    TModalResult Notify(TMsgDlgType aNotificationType, const QString& aText, TAudioType aAudioType,
                        const QString& aAudioFile, bool aAutoHide, bool aUseAniShow);
    void NotifyAsk(TMsgDlgType aNotificationType, const QString& aText, TResultProc aOnResult,
                   TAudioType aAudioType = TAudioType::atNone, const QString& aAudioFile = QString());
    void NotifyUpdate(const QString& aMsg);
    void NotifyClose(bool aForcedClose);

    void UpdatePosition();
    void ShowButtons(TMsgDlgType aNotificationType);
    bool PlayAudio(const QString& aSoundFile, bool aLoop);
    bool PlayingAudio() const { return fPlayingAudio; }
    void StopAudio();
    void FireResult();

    // The main window shows and hides its modal overlay with it.
    std::function<void(bool aModal)> OnModalStateChanged;
    // What the bar keeps clear of, in its parent's coordinates (the controls over the chart):
    // it stands at the bottom right unless that covers one, then at the nearest free place.
    std::function<QRegion()> ControlsRegion;
    // Runs the typed commands of a "/…" link.
    std::function<void(const QString& aCommands)> OnRunCommands;

    TModalResult Result() const { return fResult; }
    TMsgDlgType NotificationType() const { return fNotificationType; }
    bool AsyncMode() const { return fAsyncMode; }
    bool MinimalDurationRealised() const { return fMinimalDurationRealised; }
    QString Text() const;
    QColor BackgroundColor() const { return fBackground; }
    int IconIndex() const { return fIconIndex; }
    // The place the bar slides to inside its parent.
    QPoint TargetPosition() const;

    // Components, reachable as on the designed form.
    QLabel* imgNotification = nullptr;
    QLabel* lblNotification = nullptr;
    QWidget* layoutBottom = nullptr;
    QPushButton* btnOK = nullptr;
    QPushButton* btnYes = nullptr;
    QPushButton* btnNo = nullptr;
    QToolButton* sbCloseNotification = nullptr;
    QPropertyAnimation* FloatAnimation_ShowFrame = nullptr;
    QPropertyAnimation* FloatAnimation_HideFrame = nullptr;
    QTimer* TimerAutoHide = nullptr;
    QTimer* timerMinimalDuration = nullptr;
    QMenu* PopupMenu = nullptr;
    QAction* itemCopy = nullptr;

protected:
    void paintEvent(QPaintEvent* aEvent) override;
    bool eventFilter(QObject* aWatched, QEvent* aEvent) override;
    void changeEvent(QEvent* aEvent) override;

private:
    void btnYesClick();
    void btnNoClick();
    void btnOKClick();
    bool ButtonsKeyDown(QKeyEvent* aEvent);
    void sbCloseNotificationClick();
    void lblNotificationClick();
    void lblNotificationAnchorClick(const QString& aTarget);
    void itemCopyClick();
    void TimerAutoHideTimer();
    void timerMinimalDurationTimer();
    void FloatAnimation_HideFrameFinish();

    void ShowQuestion(TMsgDlgType aNotificationType, const QString& aText, TResultProc aOnResult,
                      TAudioType aAudioType, const QString& aAudioFile);
    // A question still waiting for its answer gets TModalResult::mrCancel before anything replaces it.
    void CancelOpenQuestion();
    void StartShow(bool aAnimated);
    void SetLook(int aIconIndex, unsigned aColor);
    void StartNormalClose();
    void Translate();

    TModalResult fResult = TModalResult::mrNone;
    bool fAsyncMode = false;
    bool fMinimalDurationRealised = true;
    bool fCloseWhenMinimalDone = false; // a normal close waits for the minimum display time
    TMsgDlgType fNotificationType = TMsgDlgType::mtInformation;
    TResultProc fOnResult;
    QColor fBackground;
    int fIconIndex = -1;
    QString fHoveredLink;
    bool fPlayingAudio = false;
};

// The one bar of the main window; null while there is none.
extern QPointer<TFrameNotification> NotifyDlg;

/*
 * Drives a notification bar inside a real 800 by 600 window and checks what a user would notice:
 * place, colour, icon, buttons and answers. Messages go in through Notify and show at once, while
 * questions go in through NotifyAsk, show on a later turn of the event loop and report back
 * through a callback. The fixture creates window and bar anew for each test and records changes of
 * the modal state in fModal. Tests therefore follow a fixed order: ask, call Turn, act, then
 * compare the collected answers. Timer intervals are shortened before the call that starts them,
 * and waiting goes through WaitFor so that events keep running.
 */
#include "TestSupport.h"
#include "uFrameNotification.h"

#include <QApplication>
#include <QClipboard>
#include <QFileInfo>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <QToolButton>

#include <gtest/gtest.h>

#include <memory>
#include <vector>

namespace {

// Holds the window, the bar on it and the modal history. Timers, buttons and animations are
// reached directly as members of the bar, so tests can shorten a wait or click without a mouse.
class NotificationBarTest : public ::testing::Test {
protected:
    // The window gets a flat dark background, filled by Qt, so that a sampled pixel tells bar from
    // window.
    void SetUp() override {
        fWindow = std::make_unique<QWidget>();
        fWindow->resize(800, 600);
        QPalette palette = fWindow->palette();
        palette.setColor(QPalette::Window, QColor(0x30, 0x30, 0x30));
        fWindow->setPalette(palette);
        fWindow->setAutoFillBackground(true);
        fWindow->show();
        // New takes the window as parent, and fBar is a plain pointer that must not be deleted
        // here.
        fBar = TFrameNotification::New(fWindow.get());
        fBar->OnModalStateChanged = [this](bool aModal) { fModal.push_back(aModal); };
    }
    void TearDown() override {
        // Members are destroyed in reverse order, so without this reset fModal would be gone
        // before the window and the bar that may still report to it.
        fWindow.reset();
        // Destroying the window must also take the bar along and leave the shared NotifyDlg
        // pointer null, or the next test would start with a stale bar.
        EXPECT_TRUE(NotifyDlg.isNull());
    }

    // True once neither slide is running. An animation that has not started counts as settled too,
    // so call this after Notify or after the Turn that shows a question.
    bool Settled() {
        return WaitFor([&] {
            return fBar->FloatAnimation_ShowFrame->state() != QAbstractAnimation::Running &&
                   fBar->FloatAnimation_HideFrame->state() != QAbstractAnimation::Running;
        });
    }
    // Takes a point relative to the bar but grabs the whole window, so points outside the bar work
    // as well. With the bar at (500, 452), the spot (20, 120) is read at (520, 572), and (-20, 70)
    // lands on the window to the left of the bar.
    QColor PixelOnWindow(QPoint aInBar) {
        const QImage image = fWindow->grab().toImage();
        return image.pixelColor(fBar->pos() + aInBar);
    }
    // sendEvent delivers directly to the target, whatever has the focus, and returns after
    // handling. That is why the event can live on the stack and results can be checked on the next
    // line.
    void Key(QWidget* aTarget, int aKey, const QString& aText, Qt::KeyboardModifiers aMods = Qt::NoModifier) {
        QKeyEvent press(QEvent::KeyPress, aKey, aMods, aText);
        QApplication::sendEvent(aTarget, &press);
    }
    // Lets the queued display of a question happen.
    void Turn() { QCoreApplication::processEvents(); }

    // Owner of the window; resetting it is how a test makes the bar go away.
    std::unique_ptr<QWidget> fWindow;
    // Dangles as soon as fWindow is reset.
    TFrameNotification* fBar = nullptr;
    // One entry per change: true when a question takes over, false when it is done. A question
    // that ran its course leaves {true, false}.
    std::vector<bool> fModal;
};

// A point inside the bar that neither the icon, the text nor the close button covers.
const QPoint cPlainSpot(20, 120);

// Compares channel by channel and ignores alpha. With the default tolerance a background value of
// 48 (0x30) accepts 42 to 54, which leaves room for rounding when colours are painted.
bool Near(const QColor& aA, const QColor& aB, int aTolerance = 6) {
    return std::abs(aA.red() - aB.red()) <= aTolerance && std::abs(aA.green() - aB.green()) <= aTolerance &&
           std::abs(aA.blue() - aB.blue()) <= aTolerance;
}

} // namespace

// One bar serves the three kinds in turn, so each pass also checks that colour and icon of the
// previous kind are replaced.
TEST_F(NotificationBarTest, MessagesSlideInAtTheBottomRightInTheColourOfTheirKind) {
    struct TCase {
        TMsgDlgType Type;
        // Packed as alpha, red, green, blue, the form QColor::fromRgba expects.
        unsigned Color;
        int Icon;
        const char* Why;
    } cases[] = {
        {TMsgDlgType::mtWarning, TFrameNotification::cWarningColor, 0, "orange warning"},
        {TMsgDlgType::mtError, TFrameNotification::cErrorColor, 1, "red-orange error"},
        {TMsgDlgType::mtInformation, TFrameNotification::cInformationColor, 2, "pale yellow information"},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Why);
        // A message asks nothing, hence mrNone as the immediate result.
        EXPECT_EQ(fBar->Notify(c.Type, QStringLiteral("Brug <b>gesloten</b>")), TModalResult::mrNone);
        EXPECT_TRUE(fBar->isVisible());
        // Position and pixels mean something only after the slide in has ended.
        ASSERT_TRUE(Settled());
        // The bar measures 292 by 140 and keeps 8 pixels from the right and bottom edges: 800 -
        // 292 - 8 = 500 and 600 - 140 - 8 = 452.
        EXPECT_EQ(fBar->pos(), QPoint(800 - 292 - 8, 600 - 140 - 8));
        EXPECT_EQ(fBar->IconIndex(), c.Icon);
        EXPECT_FALSE(fBar->btnOK->isVisible());
        EXPECT_FALSE(fBar->btnYes->isVisible());
        EXPECT_FALSE(fBar->btnNo->isVisible());
        EXPECT_TRUE(Near(PixelOnWindow(cPlainSpot), QColor::fromRgba(c.Color)))
            << PixelOnWindow(cPlainSpot).name().toStdString();
        // Outside the bar the window shows through.
        EXPECT_TRUE(Near(PixelOnWindow({-20, 70}), QColor(0x30, 0x30, 0x30)));
        // A forced close hides the bar within the call, so the next kind starts from a hidden bar.
        fBar->NotifyClose(true);
        EXPECT_FALSE(fBar->isVisible());
    }
}

TEST_F(NotificationBarTest, ShownWithoutAnimationTheBarStandsInPlaceAtOnce) {
    // The last two arguments switch auto-hide and animation; with the animation off the position
    // must be right without waiting.
    fBar->Notify(TMsgDlgType::mtWarning, QStringLiteral("x"), TAudioType::atNone, QString(), false, false);
    EXPECT_EQ(fBar->pos(), fBar->TargetPosition());
    EXPECT_NE(fBar->FloatAnimation_ShowFrame->state(), QAbstractAnimation::Running);
}

TEST_F(NotificationBarTest, InformationHidesItselfOnlyWithAutoHide) {
    // Both intervals are far below the 600 ms watched next, so an auto-hide started by mistake
    // would show up as a hidden bar.
    fBar->TimerAutoHide->setInterval(100);
    fBar->timerMinimalDuration->setInterval(50);
    fBar->Notify(TMsgDlgType::mtInformation, QStringLiteral("blijft"), TAudioType::atNone, QString(), false,
                 true);
    // Here the wait has to run out: the condition coming true would mean the bar hid itself.
    ASSERT_FALSE(WaitFor([&] { return !fBar->isVisible(); }, std::chrono::milliseconds(600)));

    fBar->Notify(TMsgDlgType::mtInformation, QStringLiteral("gaat"), TAudioType::atNone, QString(), true,
                 true);
    EXPECT_TRUE(fBar->TimerAutoHide->isActive());
    ASSERT_TRUE(WaitFor([&] { return !fBar->isVisible(); }));
    // Hiding by itself counts as cancelled, the same result as the close button gives.
    EXPECT_EQ(fBar->Result(), TModalResult::mrCancel);
    // It slid out downwards, to just below the window.
    EXPECT_EQ(fBar->pos().y(), 600);
}

TEST_F(NotificationBarTest, ANormalCloseWaitsForTheMinimumTimeAForcedOneDoesNot) {
    // Long enough that the checks directly after NotifyClose(false) still fall inside the minimum
    // time.
    fBar->timerMinimalDuration->setInterval(300);
    fBar->Notify(TMsgDlgType::mtWarning, QStringLiteral("let op"));
    fBar->NotifyClose(false);
    EXPECT_TRUE(fBar->isVisible()); // too early: the close waits without blocking the caller
    EXPECT_FALSE(fBar->MinimalDurationRealised());
    ASSERT_TRUE(WaitFor([&] { return !fBar->isVisible(); }));
    EXPECT_TRUE(fBar->MinimalDurationRealised());

    fBar->Notify(TMsgDlgType::mtWarning, QStringLiteral("let op"));
    // The click comes straight after Notify, well within the 300 ms, and still hides the bar at
    // once: the close button acts as a forced close.
    fBar->sbCloseNotification->click();
    EXPECT_FALSE(fBar->isVisible());
    EXPECT_EQ(fBar->Result(), TModalResult::mrCancel);
}

TEST_F(NotificationBarTest, ANewMessageReplacesTheOneShownAndItsPendingClose) {
    // The close requested for the first message would fall due after 200 ms. Watching for 500 ms
    // covers that moment, so a leftover close would be caught taking the second message away.
    fBar->timerMinimalDuration->setInterval(200);
    fBar->Notify(TMsgDlgType::mtWarning, QStringLiteral("eerste"));
    fBar->NotifyClose(false);
    fBar->Notify(TMsgDlgType::mtError, QStringLiteral("tweede"));
    // The first message's close does not take the second one away.
    ASSERT_FALSE(WaitFor([&] { return !fBar->isVisible(); }, std::chrono::milliseconds(500)));
    EXPECT_EQ(fBar->Text(), QStringLiteral("tweede"));
}

TEST_F(NotificationBarTest, QuestionsAnswerByButtonAndKey) {
    struct TCase {
        TMsgDlgType Type;
        int Key;
        const char* Text;
        Qt::KeyboardModifiers Mods;
        TModalResult Expected; // TModalResult::mrNone: no answer yet
        const char* Why;
    } cases[] = {
        {TMsgDlgType::mtConfirmation, Qt::Key_J, "j", Qt::NoModifier, TModalResult::mrYes,
         "J, first letter of Ja"},
        {TMsgDlgType::mtConfirmation, Qt::Key_N, "n", Qt::NoModifier, TModalResult::mrNo,
         "N, first letter of Nee"},
        {TMsgDlgType::mtConfirmation, Qt::Key_Return, "\r", Qt::NoModifier, TModalResult::mrYes,
         "Enter means yes"},
        {TMsgDlgType::mtConfirmation, Qt::Key_Escape, "\x1b", Qt::NoModifier, TModalResult::mrNo,
         "Escape means no"},
        {TMsgDlgType::mtConfirmation, Qt::Key_J, "j", Qt::AltModifier, TModalResult::mrNone,
         "Alt+J is no answer"},
        {TMsgDlgType::mtConfirmation, Qt::Key_X, "x", Qt::NoModifier, TModalResult::mrNone,
         "another letter is no answer"},
        {TMsgDlgType::mtCustom, Qt::Key_Return, "\r", Qt::NoModifier, TModalResult::mrOk, "Enter on OK"},
        {TMsgDlgType::mtCustom, Qt::Key_J, "j", Qt::NoModifier, TModalResult::mrNone,
         "J means nothing with only OK"},
    };
    // Each row is a full question from asking to hiding; a row expecting mrNone presses a key that
    // must leave the question open.
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Why);
        // The fixture lives through the whole loop, so the history of the previous row has to be
        // wiped.
        fModal.clear();
        std::vector<TModalResult> answers;
        // The callback refers to answers, which lives for one pass. The question must therefore be
        // finished before the pass ends, which both branches below see to.
        fBar->NotifyAsk(c.Type, QStringLiteral("Doorgaan?"),
                        [&](TModalResult aResult) { answers.push_back(aResult); });
        EXPECT_FALSE(fBar->isVisible()); // shown after the caller's own work
        Turn();
        ASSERT_TRUE(fBar->isVisible());
        // Both kinds of question share one icon; they differ in the buttons.
        EXPECT_EQ(fBar->IconIndex(), 3);
        const bool confirmation = c.Type == TMsgDlgType::mtConfirmation;
        EXPECT_EQ(fBar->btnYes->isVisible(), confirmation);
        EXPECT_EQ(fBar->btnNo->isVisible(), confirmation);
        EXPECT_EQ(fBar->btnOK->isVisible(), !confirmation);
        if (confirmation) {
            // QRect::right() is x + width - 1, so adding 1 gives the true edge. Yes ends at 142
            // and No starts at 150, an 8 pixel gap around the middle (146) of the 292 pixel bar.
            EXPECT_EQ(fBar->btnYes->geometry().right() + 1, 146 - 4);
            EXPECT_EQ(fBar->btnNo->x(), 146 + 4);
        } else {
            // A single button of 90 wide is centred: (292 - 90) / 2 = 101.
            EXPECT_EQ(fBar->btnOK->x(), (292 - 90) / 2);
        }
        // The key goes to a button, not to the bar. N and Escape are sent to the Yes button and
        // must still answer no, so the key decides and not the button that receives it.
        Key(confirmation ? static_cast<QWidget*>(fBar->btnYes) : fBar->btnOK, c.Key,
            QString::fromLatin1(c.Text), c.Mods);
        if (c.Expected == TModalResult::mrNone) {
            EXPECT_TRUE(answers.empty());
            // The modal state is still on: the ignored key has neither answered nor closed the
            // question.
            EXPECT_EQ(fModal, std::vector<bool>{true});
            fBar->NotifyClose(true);
            EXPECT_EQ(answers, std::vector<TModalResult>{TModalResult::mrCancel}); // closed unanswered
        } else {
            EXPECT_EQ(answers, std::vector<TModalResult>{c.Expected});
        }
        // Answered by key or closed unanswered, the modal state goes on once and off once.
        EXPECT_EQ(fModal, (std::vector<bool>{true, false}));
        ASSERT_TRUE(WaitFor([&] { return !fBar->isVisible(); }));
        // Checked again after hiding, because the close that follows an answer must not add a
        // mrCancel to it.
        EXPECT_EQ(answers.size(), 1u);
    }
}

TEST_F(NotificationBarTest, AQuestionShowsItsColourAndGreenYesButton) {
    fBar->NotifyAsk(TMsgDlgType::mtConfirmation, QStringLiteral("Route opslaan?"), [](TModalResult) {});
    Turn();
    // The bar has to stand still, as the pixels are looked up from its current position.
    ASSERT_TRUE(Settled());
    EXPECT_TRUE(Near(PixelOnWindow({20, 20 + 40}), QColor::fromRgba(TFrameNotification::cQuestionColor)));
    // A point near the corner of the button, clear of its centred caption, translated to bar
    // coordinates for PixelOnWindow.
    const QPoint yes = fBar->btnYes->mapTo(fBar, QPoint(6, 4)) + QPoint(0, 0);
    const QColor green = PixelOnWindow(yes);
    EXPECT_GT(green.green(), green.red()) << green.name().toStdString();
    fBar->btnYes->click();
}

TEST_F(NotificationBarTest, EveryQuestionIsAnsweredOnceWhenClosedOrReplaced) {
    std::vector<TModalResult> first, second, third;
    fBar->NotifyAsk(TMsgDlgType::mtConfirmation, QStringLiteral("1"),
                    [&](TModalResult r) { first.push_back(r); });
    Turn();
    fBar->sbCloseNotification->click();
    EXPECT_EQ(first, std::vector<TModalResult>{TModalResult::mrCancel});
    EXPECT_EQ(fModal, (std::vector<bool>{true, false}));

    // Questions 2 and 3 are both asked before events run, so one Turn has to deal with two queued
    // displays.
    fBar->NotifyAsk(TMsgDlgType::mtConfirmation, QStringLiteral("2"),
                    [&](TModalResult r) { second.push_back(r); });
    fBar->NotifyAsk(TMsgDlgType::mtCustom, QStringLiteral("3"), [&](TModalResult r) { third.push_back(r); });
    Turn();
    EXPECT_EQ(second, std::vector<TModalResult>{TModalResult::mrCancel}); // replaced by the third
    EXPECT_EQ(fBar->Text(), QStringLiteral("3"));
    fBar->Notify(TMsgDlgType::mtInformation, QStringLiteral("melding"));
    EXPECT_EQ(third, std::vector<TModalResult>{TModalResult::mrCancel}); // replaced by a message
    // Three pairs, one for each question. Number 2 has its own pair although it was replaced
    // within the same Turn.
    EXPECT_EQ(fModal, (std::vector<bool>{true, false, true, false, true, false}));
    fBar->btnOK->click(); // hidden button of the message: nothing more to answer
    // Together with the checks above, a total of three proves that no question was answered twice.
    EXPECT_EQ(first.size() + second.size() + third.size(), 3u);
}

TEST_F(NotificationBarTest, ABarThatGoesAnswersItsOpenAndQueuedQuestions) {
    std::vector<TModalResult> open, queued;
    fBar->NotifyAsk(TMsgDlgType::mtConfirmation, QStringLiteral("open"),
                    [&](TModalResult r) { open.push_back(r); });
    Turn();
    // Asked without a Turn after it, so this question is still waiting for its display while the
    // first one is on screen.
    fBar->NotifyAsk(TMsgDlgType::mtConfirmation, QStringLiteral("wacht"),
                    [&](TModalResult r) { queued.push_back(r); });
    // With the handler cleared, the answers below must come without anyone listening to the modal
    // state.
    fBar->OnModalStateChanged = nullptr;
    // From here fBar is dangling and only the vectors may be used. TearDown resets the empty
    // pointer again, which does nothing.
    fWindow.reset();
    EXPECT_EQ(open, std::vector<TModalResult>{TModalResult::mrCancel});
    EXPECT_EQ(queued, std::vector<TModalResult>{TModalResult::mrCancel});
    Turn(); // the dropped display does not run
    EXPECT_EQ(queued.size(), 1u);
}

// Notify takes no questions and NotifyAsk takes no messages. A refused question still calls back
// with mrCancel, so a caller waiting for an answer is not left hanging, and the modal state does
// not change.
TEST_F(NotificationBarTest, WrongKindsAreRefusedAndStillAnswered) {
    EXPECT_EQ(fBar->Notify(TMsgDlgType::mtConfirmation, QStringLiteral("vraag?")), TModalResult::mrNone);
    EXPECT_FALSE(fBar->isVisible());
    std::vector<TModalResult> answers;
    fBar->NotifyAsk(TMsgDlgType::mtWarning, QStringLiteral("geen vraag"),
                    [&](TModalResult r) { answers.push_back(r); });
    Turn();
    EXPECT_FALSE(fBar->isVisible());
    EXPECT_EQ(answers, std::vector<TModalResult>{TModalResult::mrCancel});
    EXPECT_TRUE(fModal.empty());
}

TEST_F(NotificationBarTest, CommandLinksRunAndCloseOtherLinksDoNothing) {
    QStringList commands;
    fBar->OnRunCommands = [&](const QString& aCommands) { commands << aCommands; };
    fBar->Notify(TMsgDlgType::mtWarning, QStringLiteral("<a href=\"https://example.org\">site</a>"));
    // Emitting the label's signal stands for a click on the link, without having to find the
    // link's place in the text.
    emit fBar->lblNotification->linkActivated(QStringLiteral("https://example.org"));
    EXPECT_TRUE(fBar->isVisible());
    EXPECT_TRUE(commands.isEmpty());

    fBar->Notify(TMsgDlgType::mtWarning, QStringLiteral("<a href=\"/zoom 12\">inzoomen</a>"));
    // The leading slash marks a command. The handler receives the link target unchanged, slash and
    // argument included.
    emit fBar->lblNotification->linkActivated(QStringLiteral("/zoom 12"));
    EXPECT_EQ(commands, QStringList{QStringLiteral("/zoom 12")});
    EXPECT_FALSE(fBar->isVisible()); // at once, although the minimum time has not passed

    std::vector<TModalResult> answers;
    fBar->NotifyAsk(TMsgDlgType::mtConfirmation, QStringLiteral("<a href=\"/help\">hulp</a>"),
                    [&](TModalResult r) { answers.push_back(r); });
    Turn();
    emit fBar->lblNotification->linkActivated(QStringLiteral("/help"));
    // Following a command link answers the open question with mrOk, which sets it apart from Yes,
    // No and a plain close.
    EXPECT_EQ(answers, std::vector<TModalResult>{TModalResult::mrOk});
}

TEST_F(NotificationBarTest, UpdatesReachOnlyAVisibleBar) {
    fBar->Notify(TMsgDlgType::mtInformation, QStringLiteral("oud"));
    // Closing leaves the text in place, so the hidden bar still reports the old one and an update
    // that slipped through would be visible.
    fBar->NotifyClose(true);
    fBar->NotifyUpdate(QStringLiteral("nieuw"));
    EXPECT_EQ(fBar->Text(), QStringLiteral("oud"));
    // Shown again with the old text, so that the new text can only come from the update.
    fBar->Notify(TMsgDlgType::mtInformation, QStringLiteral("oud"));
    fBar->NotifyUpdate(QStringLiteral("nieuw"));
    EXPECT_EQ(fBar->Text(), QStringLiteral("nieuw"));
}

TEST_F(NotificationBarTest, AClickOnTheTextCopiesIt) {
    QClipboard* clipboard = QGuiApplication::clipboard();
    // Emptied first, so text left from before cannot make the check pass.
    clipboard->clear();
    fBar->Notify(TMsgDlgType::mtInformation, QStringLiteral("Sluis <i>dicht</i>"));
    // A release alone is enough to copy. The event names the left button as the one let go and no
    // buttons as still held, as Qt does for a real release.
    QMouseEvent release(QEvent::MouseButtonRelease, QPointF(5, 5), QPointF(5, 5), Qt::LeftButton,
                        Qt::NoButton, Qt::NoModifier);
    QApplication::sendEvent(fBar->lblNotification, &release);
    // The source text is copied with its tags, not the text as rendered.
    EXPECT_EQ(clipboard->text(), QStringLiteral("Sluis <i>dicht</i>"));
}

TEST_F(NotificationBarTest, TheBarKeepsToTheCornerWhenTheWindowResizes) {
    // Without animation no slide is under way that could move the bar while the window resizes.
    fBar->Notify(TMsgDlgType::mtWarning, QStringLiteral("x"), TAudioType::atNone, QString(), false, false);
    fWindow->resize(1000, 700);
    Turn();
    // The same 8 pixel margins in the larger window: x = 700 and y = 552.
    EXPECT_EQ(fBar->pos(), QPoint(1000 - 292 - 8, 700 - 140 - 8));
}

TEST_F(NotificationBarTest, AMissingSoundFileStillShowsTheMessage) {
    // Sound is an extra: failing to find the file must not keep the bar or its icon from
    // appearing.
    fBar->Notify(TMsgDlgType::mtError, QStringLiteral("alarm"), TAudioType::atFile,
                 QStringLiteral("/nonexistent/alarm.wav"), false, false);
    EXPECT_TRUE(fBar->isVisible());
    EXPECT_EQ(fBar->IconIndex(), 1);
}

TEST_F(NotificationBarTest, ABeepPlaysNothingForMessagesOrQuestions) {
    fBar->Notify(TMsgDlgType::mtWarning, QStringLiteral("ondiep"), TAudioType::atBeep, QString(), false,
                 false);
    EXPECT_TRUE(fBar->isVisible());
    EXPECT_FALSE(fBar->PlayingAudio());
    fBar->NotifyClose(true);
    // The callback counts into this local by reference, so the wait at the end also keeps it alive
    // until the answer has come.
    int answers = 0;
    fBar->NotifyAsk(
        TMsgDlgType::mtConfirmation, QStringLiteral("Doorgaan?"), [&](TModalResult) { ++answers; },
        TAudioType::atBeep);
    Turn();
    EXPECT_TRUE(fBar->isVisible());
    EXPECT_FALSE(fBar->PlayingAudio());
    fBar->NotifyClose(true);
    ASSERT_TRUE(WaitFor([&] { return answers == 1; }));
}

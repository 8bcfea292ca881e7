// The small dialogs as a user meets them: opened without a nested event loop, answered by
// clicking their buttons, their texts and pictures checked on the rendered card.

#include "TestSupport.h"
#include "uDM_Language.h"
#include "uDlgHomePort.h"
#include "uDlgMessage.h"
#include "uDlgNotify.h"
#include "uDlgShowTips.h"
#include "uDlgStartDisabled.h"
#include "uDlgWorkOfflineConfirmation.h"
#include "uDlgYesNo.h"
#include "uHTMLText.h"
#include "uSharedUtils.h"

#include <QApplication>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QStackedWidget>
#include <QToolButton>

#include <gtest/gtest.h>

#include <optional>

namespace {

// Lets queued deletions and layouts run.
void Settle() {
    // processEvents() doesn't carry out deletions requested with deleteLater(), so they are sent
    // explicitly. Without this line a QPointer to a closed dialog would still be set.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QApplication::processEvents();
}

// Renders the widget into an image, so nothing has to be read from the screen. The point counts in
// image pixels, which equal widget coordinates at a device pixel ratio of 1.
QColor PixelAt(QWidget* aWidget, const QPoint& aPoint) {
    const QImage image = aWidget->grab().toImage();
    return image.pixelColor(aPoint);
}

// A point inside a widget, in the coordinates of its top-level window.
QPoint CentreIn(QWidget* aWidget) {
    // Button coordinates are relative to the button's parent, while PixelAt grabs the complete
    // dialog; mapTo bridges the nesting in between.
    return aWidget->mapTo(aWidget->window(), aWidget->rect().center());
}

// Green must lead both other channels by more than 30. (60, 160, 70) passes, as 160 exceeds 90 and
// 100; a grey with equal channels never does.
bool IsGreenish(const QColor& c) {
    return c.green() > c.red() + 30 && c.green() > c.blue() + 30;
}
// Stricter than the green check, with a lead of more than 60. (200, 60, 60) passes, while a
// yellowish (240, 190, 40) fails because 240 isn't above 250.
bool IsReddish(const QColor& c) {
    return c.red() > c.green() + 60 && c.red() > c.blue() + 60;
}

struct TTip {
    QString Title, Body;
    bool Read = false;
};

// A tips list in memory. Items is public so that tests can see which tips the dialog has marked as
// read. Indexes aren't checked, so callers must stay within 0 to Count() - 1.
class TTestTips : public TTipsList {
public:
    // Titles count from 1 and indexes from 0: the element at index 2 is "Tip 3" with body "<b>Body
    // 3</b>".
    explicit TTestTips(int aCount) {
        for (int i = 0; i < aCount; ++i)
            Items.push_back(
                {QStringLiteral("Tip %1").arg(i + 1), QStringLiteral("<b>Body %1</b>").arg(i + 1)});
    }
    int Count() const override { return static_cast<int>(Items.size()); }
    QString Title(int aIndex) const override { return Items[aIndex].Title; }
    QString Body(int aIndex) const override { return Items[aIndex].Body; }
    void SetMarkAsRead(int aIndex, bool aValue) override { Items[aIndex].Read = aValue; }
    std::vector<TTip> Items;
};

} // namespace

TEST(TDlgConfirm, ButtonsGiveTheirResults) {
    const struct {
        const char* Why;
        // Also the index into the buttons array further down, so the order there has to match.
        int Button; // 0 Ja, 1 Nee, 2 close cross
        TModalResult Expected;
    } cases[] = {
        {"Ja is the only consent", 0, TModalResult::mrOk},
        {"Nee refuses", 1, TModalResult::mrCancel},
        {"the cross refuses as well", 2, TModalResult::mrCancel},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Why);
        QWidget owner;
        owner.resize(800, 600);
        owner.show();
        std::optional<TModalResult> result;
        // The QPointer becomes null when the dialog is deleted, which makes the last check of the
        // loop possible without touching freed memory.
        QPointer<TDlgConfirm> dialog =
            TDlgConfirm::Confirm(&owner, QStringLiteral("Verwijderen"), QStringLiteral("Weet je het zeker?"),
                                 [&result](TModalResult r) { result = r; });
        ASSERT_TRUE(dialog);
        ASSERT_TRUE(WaitFor([&] { return dialog->isVisible(); }));
        // The call returned before any answer: no nested event loop.
        EXPECT_FALSE(result.has_value());
        EXPECT_EQ(dialog->lblTitle->text(), QStringLiteral("Verwijderen"));
        EXPECT_EQ(dialog->lblBody->text(), QStringLiteral("Weet je het zeker?"));
        EXPECT_EQ(dialog->btnOK->text(), QStringLiteral("Ja"));
        EXPECT_EQ(dialog->btnCancel->text(), QStringLiteral("Nee"));
        // Samples 8 pixels below the centre of the button; a caption drawn across the centre could
        // otherwise supply the colour that is measured.
        EXPECT_TRUE(IsGreenish(PixelAt(dialog, CentreIn(dialog->btnOK) + QPoint(0, 8))));
        EXPECT_TRUE(IsReddish(PixelAt(dialog, CentreIn(dialog->btnCancel) + QPoint(0, 8))));
        QAbstractButton* buttons[] = {dialog->btnOK, dialog->btnCancel, dialog->btnClose};
        buttons[c.Button]->click();
        // Checked before Settle, so the answer has to arrive during the click itself. Only the
        // deletion of the dialog may wait for the event loop.
        ASSERT_TRUE(result.has_value());
        EXPECT_EQ(*result, c.Expected);
        Settle();
        EXPECT_FALSE(dialog) << "the dialog frees itself after answering";
    }
}

// Losing the owner isn't an answer: the dialog disappears with it and the callback must stay
// silent, as it may refer to things that went away together with the owner.
TEST(TDlgConfirm, FreedWithItsOwnerCallsNothing) {
    bool called = false;
    auto owner = std::make_unique<QWidget>();
    owner->show();
    QPointer<TDlgConfirm> dialog = TDlgConfirm::Confirm(owner.get(), QStringLiteral("T"), QStringLiteral("B"),
                                                        [&called](TModalResult) { called = true; });
    owner.reset();
    // Gives a callback that was wrongly queued the chance to run before called is checked.
    Settle();
    EXPECT_FALSE(dialog);
    EXPECT_FALSE(called);
}

// The second call replaces the title and body in the same dialog, but it brings no callback and
// must not discard the one from the first call.
TEST(TDlgMessage, OneInstanceServesEveryCall) {
    bool closed = false;
    TDlgMessage* first =
        TDlgMessage::Msg(QStringLiteral("Eerste"), QStringLiteral("<b>een</b>"), [&] { closed = true; });
    TDlgMessage* second = TDlgMessage::Msg(QStringLiteral("Tweede"), QStringLiteral("twee"));
    EXPECT_EQ(first, second);
    EXPECT_EQ(second->lblTitle->text(), QStringLiteral("Tweede"));
    EXPECT_EQ(second->editBody->HTML(), QStringLiteral("twee"));
    EXPECT_TRUE(second->isVisible());
    // One click serves both callers: it hides the dialog and runs the callback that the first call
    // left behind.
    second->btnOK->click();
    EXPECT_TRUE(closed) << "the first caller is told when the user pressed OK";
    EXPECT_FALSE(second->isVisible());
    // This call shows the dialog again, so it has to be closed once more before the instance is
    // freed.
    EXPECT_EQ(TDlgMessage::Msg(QStringLiteral("Derde"), QString()), first)
        << "still the same dialog after closing";
    first->btnOK->click();
    // The instance stays alive between calls and goes only here; afterwards Instance() must return
    // null and not the old address.
    TDlgMessage::FreeInstance();
    EXPECT_EQ(TDlgMessage::Instance(), nullptr);
}

TEST(TDlgNotify, LevelChoosesGlyphAndTitle) {
    const struct {
        const char* Why;
        TLogLevel Level;
        // Tells whether the language modules are loaded for this row. They decide between Dutch
        // and English titles.
        bool Language;
        // The expected picture index, where -1 means none. It also gives the expected visibility:
        // only 0 and higher count as visible.
        int Glyph;
        const char* Title;
    } cases[] = {
        {"information has no picture", TLogLevel::llInfo, true, -1, "Informatie"},
        {"a warning shows the warning picture", TLogLevel::llWarning, true, 1, "Waarschuwing"},
        {"an error shows the error picture", TLogLevel::llError, true, 2, "Fout situatie"},
        {"without the language module the titles are English", TLogLevel::llError, false, 2, "Error"},
        {"English information title", TLogLevel::llInfo, false, -1, "Information"},
        {"English warning title", TLogLevel::llWarning, false, 1, "Warning"},
        {"another level leaves the title alone", TLogLevel::llDebug, true, -1, ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Why);
        if (c.Language)
            InitializeLanguageModules();
        bool closed = false;
        QPointer<TDlgNotify> dialog = TDlgNotify::NotifyUser(QStringLiteral("Er ging iets <i>mis</i>"),
                                                             c.Level, [&] { closed = true; });
        ASSERT_TRUE(WaitFor([&] { return dialog && dialog->isVisible(); }));
        EXPECT_EQ(dialog->glyphStateIndex, c.Glyph);
        EXPECT_EQ(dialog->glyphState->isVisible(), c.Glyph >= 0);
        // For llDebug the expected title is empty: no title is chosen for that level, so the label
        // keeps the empty text of a new dialog.
        EXPECT_EQ(dialog->lblTitle->text(), QString::fromUtf8(c.Title));
        EXPECT_EQ(dialog->textBody->HTML(), QStringLiteral("Er ging iets <i>mis</i>"));
        if (c.Glyph == 1) {
            // The orange warning triangle, drawn at the left of the top band.
            const QColor centre = PixelAt(dialog, CentreIn(dialog->glyphState) + QPoint(-8, 10));
            // Red must be above 200 and lead blue by more than 100. An orange (240, 150, 30)
            // passes both checks, while white passes the first and fails the second, so an empty
            // background isn't taken for the triangle.
            EXPECT_GT(centre.red(), 200);
            EXPECT_GT(centre.red(), centre.blue() + 100);
        }
        dialog->btnOK->click();
        EXPECT_TRUE(closed);
        // Runs queued deletions before the language modules are finalised. They are finalised per
        // row, so that the English rows really start without them.
        Settle();
        if (c.Language)
            FinalizeLanguageModules();
    }
}

// With the results unknown and available there is nothing to ask: the function returns null and
// has already answered false, meaning not to work offline. A caller must therefore be ready for
// its callback to run before the function returns.
TEST(TDlgWorkOfflineConfirmation, AsksOnlyWithoutNetworkOrInternet) {
    for (TInternetCheckResult quiet :
         {TInternetCheckResult::idcrUnknown, TInternetCheckResult::idcrAvailable}) {
        std::optional<bool> answer;
        EXPECT_EQ(TDlgWorkOfflineConfirmation::QueryConfirm(quiet, [&](bool a) { answer = a; }), nullptr);
        ASSERT_TRUE(answer.has_value()) << "answered at once, with no dialog";
        EXPECT_FALSE(*answer);
    }
    const struct {
        const char* Why;
        TInternetCheckResult Result;
        const char* Title;
        // Selects the button to press and is at the same time the expected answer: "Ja" reports
        // true, "Nee" reports false.
        bool PressYes;
    } cases[] = {
        {"no network, the user works locally", TInternetCheckResult::idcrNoNetwork, "Geen netwerk gevonden",
         true},
        {"no internet, the user keeps trying", TInternetCheckResult::idcrNoInternet, "Geen internet gevonden",
         false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Why);
        std::optional<bool> answer;
        QPointer<TDlgWorkOfflineConfirmation> dialog =
            TDlgWorkOfflineConfirmation::QueryConfirm(c.Result, [&](bool a) { answer = a; });
        ASSERT_TRUE(dialog);
        ASSERT_TRUE(WaitFor([&] { return dialog->isVisible(); }));
        EXPECT_EQ(TDlgWorkOfflineConfirmation::Current(), dialog.data());
        EXPECT_EQ(dialog->lblTitle->text(), QString::fromUtf8(c.Title));
        // Compares only the beginning, so the text after it may vary without failing the test.
        EXPECT_TRUE(dialog->lblMessage->text().startsWith(
            QStringLiteral("Er lijkt geen bruikbare internet verbinding")));
        EXPECT_EQ(dialog->btnOK->text(), QStringLiteral("Ja, werk lokaal"));
        EXPECT_EQ(dialog->btnNo->text(), QStringLiteral("Nee, blijf proberen"));
        EXPECT_FALSE(dialog->btnClose->isVisible()) << "the question must be answered";
        (c.PressYes ? static_cast<QAbstractButton*>(dialog->btnOK) : dialog->btnNo)->click();
        ASSERT_TRUE(answer.has_value());
        EXPECT_EQ(*answer, c.PressYes);
        // Checked before Settle, so the answer itself must clear Current(); waiting for a queued
        // deletion would be too late.
        EXPECT_EQ(TDlgWorkOfflineConfirmation::Current(), nullptr);
        Settle();
    }
}

TEST(TDlgHomePort, ShowsThePositionAndReturnsTheName) {
    QWidget owner;
    owner.show();
    auto* dialog = new TDlgHomePort(&owner);
    dialog->SetFormats(TMask::DDMMmm, TMask::DDDMMmm, TLanguage::lngDutch);
    dialog->SetLatLng({52.5, 4.75});
    std::optional<TModalResult> result;
    dialog->ShowAsync([&](TModalResult r) { result = r; });
    ASSERT_TRUE(WaitFor([&] { return dialog->isVisible(); }));
    EXPECT_EQ(dialog->lblTitle->text(), QStringLiteral("Stel de thuishaven in"));
    EXPECT_EQ(dialog->editName->placeholderText(), QStringLiteral("de naam van je thuishaven"));
    // The expected text comes from the same formatting function. This proves that the dialog
    // passes on its position, masks and language, not that the format itself is right.
    EXPECT_EQ(dialog->lblPosition_Value->text(),
              PositionAsString(52.5, 4.75, TMask::DDMMmm, TMask::DDDMMmm, TLanguage::lngDutch));
    // Needed next to the comparison above, which would also succeed if both texts were empty.
    EXPECT_FALSE(dialog->lblPosition_Value->text().isEmpty());
    EXPECT_EQ(dialog->height(), 200);
    dialog->editName->setText(QStringLiteral("Jachthaven Muiden"));
    EXPECT_EQ(dialog->HomePort(), QStringLiteral("Jachthaven Muiden"));
    EXPECT_DOUBLE_EQ(dialog->LatLng().Latitude, 52.5);
    dialog->btnOK->click();
    // An optional without a value never equals mrOk, so this also fails when no answer came.
    EXPECT_EQ(result, TModalResult::mrOk);
    Settle();
}

// A tip counts as read as soon as it is displayed, without further action by the user. The dialog
// works on the caller's list, which is why each block declares its tips before the dialog and
// settles before the list goes.
TEST(TDlgShowTips, MarksEveryReachedTipRead) {
    {
        SCOPED_TRACE("a single tip: no arrows, read at once, one badge refresh");
        TTestTips tips(1);
        auto* dialog = new TDlgShowTips(nullptr);
        int badges = 0;
        TObject* sender = nullptr;
        dialog->SetTips(&tips);
        // Connected before ShowAsync, because the single tip is marked and the badges refreshed as
        // part of showing; a later handler would miss it.
        dialog->OnUpdateBadges = [&](TObject* aSender) {
            ++badges;
            sender = aSender;
        };
        // No result callback is given, and the dialog must accept that when OK is pressed.
        dialog->ShowAsync(nullptr);
        ASSERT_TRUE(WaitFor([&] { return dialog->isVisible(); }));
        EXPECT_FALSE(dialog->btnPrev->isVisible());
        EXPECT_FALSE(dialog->btnNext->isVisible());
        EXPECT_TRUE(tips.Items[0].Read);
        EXPECT_EQ(badges, 1);
        // Compares TObject pointers on both sides: in a class with several bases the TObject part
        // can have another address than the dialog pointer itself.
        EXPECT_EQ(sender, static_cast<TObject*>(dialog)) << "the dialog says it is the one";
        EXPECT_EQ(dialog->lblTitle->text(), QStringLiteral("Tip 1"));
        dialog->btnOK->click();
        Settle();
    }
    {
        SCOPED_TRACE("three tips paged forward twice");
        TTestTips tips(3);
        auto* dialog = new TDlgShowTips(nullptr);
        dialog->SetTips(&tips);
        dialog->ShowAsync(nullptr);
        ASSERT_TRUE(WaitFor([&] { return dialog->isVisible(); }));
        // With several tips both arrows are visible and get disabled at the ends. They are hidden
        // only when there is nothing to page through.
        EXPECT_TRUE(dialog->btnPrev->isVisible());
        EXPECT_FALSE(dialog->btnPrev->isEnabled()) << "nothing before the first tip";
        EXPECT_TRUE(dialog->btnNext->isEnabled());
        EXPECT_FALSE(tips.Items[1].Read);
        dialog->btnNext->click();
        dialog->btnNext->click();
        // CurrTip() counts from 0, so two clicks from the first tip give 2, which belongs to the
        // title "Tip 3".
        EXPECT_EQ(dialog->CurrTip(), 2);
        EXPECT_EQ(dialog->lblTitle->text(), QStringLiteral("Tip 3"));
        EXPECT_EQ(dialog->Body->HTML(), QStringLiteral("<b>Body 3</b>"));
        EXPECT_FALSE(dialog->btnNext->isEnabled()) << "nothing after the last tip";
        EXPECT_TRUE(dialog->btnPrev->isEnabled());
        // The middle tip was only passed on the way to the last one and must be marked as well.
        for (const TTip& tip : tips.Items)
            EXPECT_TRUE(tip.Read);
        dialog->btnPrev->click();
        EXPECT_EQ(dialog->lblTitle->text(), QStringLiteral("Tip 2"));
        dialog->btnOK->click();
        Settle();
    }
}

// The version selects a task and the task's two dates decide. Up to the end of support the answer
// is yes, from that date through the end-of-life date it is a warning, and after it no. Whole days
// count: eol + 0.9 is still the end-of-life day and warns, while eol + 1 is refused.
TEST(TDlgStartDisabled, PolicyFollowsTheVersionTaskDates) {
    const TDateTime eos = 46000, eol = 46030;
    // Versions 3.2 and 3.4 are decided by the first task. Version 2.5 falls through to the second,
    // whose dates 1000 and 1001 lie far before the tested day, so it is refused.
    const std::vector<TVersionTaskInfo> tasks = {
        {3, 2, eos, eol, QStringLiteral("<p>Support ends</p>"), QStringLiteral("<p>Support ended</p>")},
        {2, 0, 1000, 1001, QString(), QString()},
    };
    const struct {
        const char* Why;
        int Major, Minor;
        TDateTime Today;
        TAllowAppToStart Expected;
    } cases[] = {
        {"before the end of support nothing happens", 3, 4, eos - 1, TAllowAppToStart::aatsYes},
        {"on the end-of-support date the user is warned", 3, 4, eos + 0.5, TAllowAppToStart::aatsWarn},
        {"on the end-of-life date still only a warning", 3, 2, eol + 0.9, TAllowAppToStart::aatsWarn},
        {"the day after end of life the version stops", 3, 2, eol + 1, TAllowAppToStart::aatsNo},
        {"an older version than any task starts", 1, 9, eol + 100, TAllowAppToStart::aatsYes},
        {"the first matching task in list order decides", 2, 5, eos - 1, TAllowAppToStart::aatsNo},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Why);
        std::optional<TVersionTaskInfo> task;
        EXPECT_EQ(AllowAppToStart(tasks, c.Major, c.Minor, c.Today, task), c.Expected);
        // The task is filled in whenever one matches, even if the start is simply allowed, as in
        // the first row. Only version 1.9 matches none and leaves it empty.
        EXPECT_EQ(task.has_value(), c.Major >= 2);
    }
}

// Goes through the three outcomes with one task. The quiet start answers inside the call and
// creates no dialog; in the other two the caller has to wait for the user's OK.
TEST(TDlgStartDisabled, DialogsAndTheirDecisions) {
    const TDateTime eos = 46000, eol = 46030;
    const std::vector<TVersionTaskInfo> tasks = {
        {3, 0, eos, eol, QStringLiteral("<p>Binnenkort</p>"), QStringLiteral("<p>Voorbij</p>")}};
    {
        SCOPED_TRACE("quiet start");
        std::optional<bool> allowed;
        EXPECT_EQ(TDlgStartDisabled::AllowedToContinue(tasks, 3, 0, eos - 2, [&](bool a) { allowed = a; }),
                  nullptr);
        EXPECT_EQ(allowed, true);
    }
    {
        SCOPED_TRACE("warning, then the start goes on");
        std::optional<bool> allowed;
        QPointer<TDlgStartDisabled> dialog =
            TDlgStartDisabled::AllowedToContinue(tasks, 3, 0, eos + 3, [&](bool a) { allowed = a; });
        ASSERT_TRUE(dialog);
        ASSERT_TRUE(WaitFor([&] { return dialog->isVisible(); }));
        EXPECT_EQ(dialog->TabControl->currentWidget(), dialog->tiWarning);
        EXPECT_TRUE(dialog->lblTitleWarning->text().startsWith(QStringLiteral("Op ")));
        EXPECT_TRUE(dialog->lblTitleWarning->text().endsWith(QStringLiteral(" eindigt de ondersteuning")));
        // The title names the end-of-life date (46030), not the end-of-support date (46000) from
        // which the warning appears.
        EXPECT_TRUE(dialog->lblTitleWarning->text().contains(GetDateStr(eol, QStringLiteral("nl"))));
        EXPECT_EQ(dialog->textWarning->HTML(), QStringLiteral("<p>Binnenkort</p>"));
        EXPECT_FALSE(allowed.has_value()) << "the start-up waits for the user";
        // The same button gives opposite answers: true on the warning page here, false on the end
        // message below. The answer follows from the policy, not from the click.
        dialog->btnOK->click();
        EXPECT_EQ(allowed, true);
        Settle();
    }
    {
        SCOPED_TRACE("end message, the program does not start");
        std::optional<bool> allowed;
        QPointer<TDlgStartDisabled> dialog =
            TDlgStartDisabled::AllowedToContinue(tasks, 3, 0, eol + 1, [&](bool a) { allowed = a; });
        ASSERT_TRUE(dialog);
        ASSERT_TRUE(WaitFor([&] { return dialog->isVisible(); }));
        EXPECT_EQ(dialog->TabControl->currentWidget(), dialog->tiMessage);
        EXPECT_TRUE(dialog->lblTitleMsg->text().endsWith(QStringLiteral(" is de ondersteuning beeindigd")));
        EXPECT_EQ(dialog->textMessage->HTML(), QStringLiteral("<p>Voorbij</p>"));
        // The red circle of the end message.
        EXPECT_TRUE(IsReddish(PixelAt(dialog, CentreIn(dialog->circlePrioMsg))));
        dialog->btnOK->click();
        EXPECT_EQ(allowed, false);
        Settle();
    }
}

// Three controls share rectBackground and the fourth sits in layoutBottom, which brings out that
// numbering restarts for each parent.
TEST(TDlgCustom, TabNavigationFollowsTheList) {
    TDlgCustom dialog(nullptr);
    auto* a = new QLineEdit(dialog.rectBackground);
    auto* b = new QLineEdit(dialog.rectBackground);
    auto* unlisted = new QLineEdit(dialog.rectBackground);
    auto* c = new QPushButton(dialog.layoutBottom);
    // Lists b before a, the reverse of their creation, so the result can't come from Qt's default
    // order. The null entry is skipped without leaving a gap: b gets 0, a gets 1, and c starts
    // again at 0.
    TDlgCustom::InitTabNavigation(&dialog, {b, nullptr, a, c});
    EXPECT_EQ(b->property("TabOrder").toInt(), 0);
    EXPECT_EQ(a->property("TabOrder").toInt(), 1) << "a null entry takes no number";
    EXPECT_EQ(c->property("TabOrder").toInt(), 0) << "each parent counts from 0";
    EXPECT_EQ(dialog.btnOK->focusPolicy(), Qt::NoFocus) << "controls not listed lose their tab stop";
    EXPECT_EQ(unlisted->focusPolicy(), Qt::NoFocus);
    EXPECT_EQ(a->focusPolicy(), Qt::StrongFocus);
    // Tab visits the listed controls per parent, in list order.
    EXPECT_EQ(dialog.TabOrderControls(), (std::vector<QWidget*>{b, a, c}));
    TDlgCustom::InitTabNavigation(nullptr, {a}); // nothing happens
}

TEST(THTMLText, LinksOpenOnlyWebAndMailAddresses) {
    THTMLText text;
    text.SetHTML(QStringLiteral("<a href=\"file:///etc/passwd\">x</a>"));
    // Emits the signal directly in place of a mouse click. The address must be remembered even
    // though it isn't opened, so LastLink() alone doesn't tell that a link was followed.
    emit text.linkActivated(QStringLiteral("file:///etc/passwd"));
    EXPECT_EQ(text.LastLink(), QStringLiteral("file:///etc/passwd"));
    EXPECT_FALSE(text.LastLinkOpened());
    emit text.linkActivated(QStringLiteral("javascript:alert(1)"));
    EXPECT_FALSE(text.LastLinkOpened());
    // With this property on, Qt opens a link itself instead of emitting linkActivated, and the
    // check of the address would never run.
    EXPECT_FALSE(text.openExternalLinks());
}

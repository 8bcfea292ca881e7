// The delivery dialog over a real engine: which sources it lists, what a choice does to the
// engine and the profiles, the choices it refuses, and what the user sees.

#include "SourceManagerTestSupport.h"
#include "uDlgSetSourceDelivery.h"
#include "uNMEASource_File.h"

#include <QApplication>
#include <QLabel>
#include <QListWidget>
#include <QPointer>
#include <QPushButton>
#include <QStackedWidget>
#include <QStyle>
#include <QStyleOptionViewItem>
#include <QTest>

#include <gtest/gtest.h>

#include <optional>

namespace {

// Deferred deletions are sent explicitly, because processEvents at the same loop level leaves them
// waiting.
void Settle() {
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QApplication::processEvents();
}

// Opens the dialog and records its answer for one scope. The callback captures this, so a run must
// stay where it was built and outlive its dialog.
struct TDialogRun {
    // Empty means not answered yet, which differs from an answer of false.
    std::optional<bool> Answer;
    QPointer<TDlgSetSourceDelivery> Dialog;
    TDialogRun(TNMEAEngine* aEngine, TNMEASource* aSource) {
        Dialog =
            TDlgSetSourceDelivery::SelectDelivery(nullptr, aEngine, aSource, [this](bool a) { Answer = a; });
    }
    // Closing may still call back into Answer, which exists until this body ends. Settle then lets
    // a deferred deletion finish before the members go. QPointer is null if the dialog has already
    // gone.
    ~TDialogRun() {
        if (Dialog)
            Dialog->close();
        Settle();
    }
};

// Returns the first item with exactly this text, or null; the tests use null to show that a source
// is not listed.
QListWidgetItem* ItemNamed(QListWidget* aList, const QString& aName) {
    for (int i = 0; i < aList->count(); ++i)
        if (aList->item(i)->text() == aName)
            return aList->item(i);
    return nullptr;
}

// A null item counts as unmarked, so EXPECT_FALSE on this also passes for a name that is not in
// the list.
bool Marked(QListWidgetItem* aItem) {
    return aItem && aItem->data(Qt::CheckStateRole).toInt() == Qt::Checked;
}

// A recording whose positions are one second apart: it plays for minutes.
QString LongRecording(const QString& aFolder) {
    QByteArray text;
    // Minutes and seconds are padded to two digits: i = 75 gives 120115 and the last, i = 299,
    // gives 120459, so five minutes in all.
    for (int i = 0; i < 300; ++i)
        text += Sealed(QStringLiteral("$GPRMC,12%1%2,A,4807.038,N,01131.000,E,022.4,084.4,230394,003.1,W")
                           .arg(i / 60, 2, 10, QChar(u'0'))
                           .arg(i % 60, 2, 10, QChar(u'0')));
    const QString name = aFolder + QStringLiteral("/track.nmea");
    WriteFile(name, text);
    return name;
}

} // namespace

TEST(TDlgSetSourceDelivery, WithoutAnEngineItConfirmsWithoutAsking) {
    std::optional<bool> answer;
    // No dialog is created, and the answer has to be there when the call returns, as no event loop
    // runs before it is read.
    EXPECT_EQ(TDlgSetSourceDelivery::SelectDelivery(nullptr, nullptr, nullptr, [&](bool a) { answer = a; }),
              nullptr);
    ASSERT_TRUE(answer.has_value());
    EXPECT_TRUE(*answer);
}

// A running recording is offered and chosen; a stopped serial source of the dialog's own is
// listed, but choosing it selects no source; the AIS list without candidates shows its
// empty page.
TEST(TDlgSetSourceDelivery, RunningSourcesAreOfferedAndStoppedSerialOnesRefused) {
    // Set up before the dialog opens, so that the message checked after OK is caught.
    TLogRig log;
    TEngineRig rig;
    auto* track = rig.Add<TNMEASource_File>("Rondje");
    track->SetFilename(LongRecording(rig.Dir.Path()));
    // All three sources are marked for navigation data, so what decides whether they are listed is
    // running or being the dialog's own. None is marked for AIS, which leaves that list empty.
    track->Options().SetForNavigationData(true);
    auto* gps = rig.Add<TNMEASource_COM>("Stille GPS");
    gps->Options().SetForNavigationData(true);
    auto* idle = rig.Add<TNMEASource_File>("Niet gestart");
    idle->Options().SetForNavigationData(true);
    ASSERT_NE(rig.Engine->StartSource(track), nullptr);
    // Starting does not mean running yet; a dialog opened too early could miss this source.
    ASSERT_TRUE(WaitFor([&] { return track->GetIsRunning(); }));

    {
        TDialogRun run(rig.Engine.get(), gps);
        ASSERT_TRUE(WaitFor([&] { return run.Dialog->isVisible(); }));
        TDlgSetSourceDelivery& d = *run.Dialog;
        EXPECT_EQ(d.lblTitle->text(), "Welke koppeling levert wat ?");
        ASSERT_EQ(d.lbNavData->count(), 2) << "the running source and the dialog's own";
        EXPECT_NE(ItemNamed(d.lbNavData, "Rondje"), nullptr);
        EXPECT_NE(ItemNamed(d.lbNavData, "Stille GPS"), nullptr);
        // Neither running nor the dialog's own, so it is left out.
        EXPECT_EQ(ItemNamed(d.lbNavData, "Niet gestart"), nullptr);
        EXPECT_EQ(d.tcAISData->currentWidget(), d.tiAISDataEmpty);

        const QImage shot = d.grab().toImage();
        SaveShot(shot, "delivery-dialog.png");
        EXPECT_GT(PixelsOf(shot, &d, d.lbNavData, Dark), 100) << "the names are drawn";
        EXPECT_GT(PixelsOf(shot, &d, d.tiAISDataEmpty, [](const QColor& c) { return c.lightness() < 200; }),
                  100)
            << "the empty text is drawn";

        // The click moves the mark: "Stille GPS" gets it and "Rondje" has none.
        d.ItemClicked(d.lbNavData, ItemNamed(d.lbNavData, "Stille GPS"));
        EXPECT_TRUE(Marked(ItemNamed(d.lbNavData, "Stille GPS")));
        EXPECT_FALSE(Marked(ItemNamed(d.lbNavData, "Rondje")));
        d.btnOK->click();
        ASSERT_TRUE(run.Answer.has_value());
        EXPECT_TRUE(*run.Answer);
        // The log line shows that the choice reached the engine's side of OK and was turned down
        // there, not that the click was lost.
        EXPECT_TRUE(
            log.Has(QStringLiteral("Navigation selection became unavailable while dialog was open: source=%1")
                        .arg(gps->ID())));
        // A refused choice does not fall back to the running recording: nothing delivers, and -1
        // stands for no preferred source.
        EXPECT_EQ(rig.Sources().DeliversNavigationData(), nullptr);
        EXPECT_EQ(rig.Sources().PreferredNavigationSourceID(), -1);
    }
    {
        TDialogRun run(rig.Engine.get(), nullptr);
        ASSERT_TRUE(WaitFor([&] { return run.Dialog->isVisible(); }));
        TDlgSetSourceDelivery& d = *run.Dialog;
        // Without a source of its own the dialog lists the running recording alone; the stopped
        // GPS is gone.
        ASSERT_EQ(d.lbNavData->count(), 1);
        // The block above left no supplier, so the item starts unmarked and one click marks it. On
        // a marked item the same click would clear it.
        d.ItemClicked(d.lbNavData, d.lbNavData->item(0));
        d.btnOK->click();
        ASSERT_TRUE(run.Answer.has_value());
        EXPECT_EQ(rig.Sources().DeliversNavigationData(), track);
        EXPECT_EQ(rig.Sources().PreferredNavigationSourceID(), track->ID());
        // The choice must reach the stored profiles too, not just the engine in memory.
        EXPECT_TRUE(rig.ProfilesText().contains(QStringLiteral("%1").arg(track->ID())));
    }
    // Stopped after both dialogs have closed and before the rig is torn down.
    rig.Engine->StopSource(track, true);
}

// A stopped recording that is the dialog's own source is accepted; unmarking everything
// afterwards clears both suppliers.
TEST(TDlgSetSourceDelivery, OwnStoppedRecordingAcceptedAndUnmarkingClearsBoth) {
    TEngineRig rig;
    // Never started and without a file name, so it is listed purely because it is the dialog's
    // own.
    auto* track = rig.Add<TNMEASource_File>("Logboek");
    track->Options().SetForNavigationData(true);
    track->Options().SetForAISData(true);
    {
        TDialogRun run(rig.Engine.get(), track);
        ASSERT_TRUE(WaitFor([&] { return run.Dialog->isVisible(); }));
        TDlgSetSourceDelivery& d = *run.Dialog;
        ASSERT_EQ(d.lbNavData->count(), 1);
        ASSERT_EQ(d.lbAISData->count(), 1);
        d.ItemClicked(d.lbNavData, d.lbNavData->item(0));
        d.ItemClicked(d.lbAISData, d.lbAISData->item(0));
        d.btnOK->click();
        // Comparing with a filled optional fails both for no answer and for false.
        ASSERT_EQ(run.Answer, std::optional<bool>(true));
        EXPECT_TRUE(track->Helpers().fDeliversNavigationData);
        EXPECT_TRUE(track->Helpers().fDeliversAISData);
        EXPECT_EQ(rig.Sources().PreferredNavigationSourceID(), track->ID());
        EXPECT_EQ(rig.Sources().PreferredAISSourceID(), track->ID());
    }
    {
        TDialogRun run(rig.Engine.get(), track);
        ASSERT_TRUE(WaitFor([&] { return run.Dialog->isVisible(); }));
        TDlgSetSourceDelivery& d = *run.Dialog;
        // The current suppliers come marked; a click on a marked item unmarks it.
        ASSERT_TRUE(Marked(d.lbNavData->item(0)));
        ASSERT_TRUE(Marked(d.lbAISData->item(0)));
        d.ItemClicked(d.lbNavData, d.lbNavData->item(0));
        d.ItemClicked(d.lbAISData, d.lbAISData->item(0));
        EXPECT_FALSE(Marked(d.lbNavData->item(0)));
        // OK with nothing marked is a choice as well: it clears the flags and sets both
        // preferences to -1.
        d.btnOK->click();
        ASSERT_EQ(run.Answer, std::optional<bool>(true));
        EXPECT_FALSE(track->Helpers().fDeliversNavigationData);
        EXPECT_FALSE(track->Helpers().fDeliversAISData);
        EXPECT_EQ(rig.Sources().PreferredNavigationSourceID(), -1);
        EXPECT_EQ(rig.Sources().PreferredAISSourceID(), -1);
    }
}

// A source deleted while the dialog is open is not touched: its choice becomes no source.
TEST(TDlgSetSourceDelivery, ASourceGoneWhileOpenBecomesNoChoice) {
    TEngineRig rig;
    auto* track = rig.Add<TNMEASource_File>("Weg");
    track->Options().SetForNavigationData(true);
    // Declared after the rig and therefore destroyed first, so the dialog closes while the engine
    // still exists.
    TDialogRun run(rig.Engine.get(), track);
    ASSERT_TRUE(WaitFor([&] { return run.Dialog->isVisible(); }));
    run.Dialog->ItemClicked(run.Dialog->lbNavData, run.Dialog->lbNavData->item(0));
    // The item is marked by now and stays in the list. From here on track must not be
    // dereferenced, so the result is read through the engine.
    ASSERT_TRUE(rig.Engine->DeleteSource(track));
    run.Dialog->btnOK->click();
    ASSERT_EQ(run.Answer, std::optional<bool>(true));
    EXPECT_EQ(rig.Sources().DeliversNavigationData(), nullptr);
}

// The mouse ticks an item whether it lands on the box or on the name, and a second click
// unticks it; the space bar ticks the current item. One item of a list stays ticked at most.
TEST(TDlgSetSourceDelivery, AClickOnTheBoxOrOnTheNameTicksTheItem) {
    TEngineRig rig;
    auto* track = rig.Add<TNMEASource_File>("Rondje");
    track->SetFilename(LongRecording(rig.Dir.Path()));
    track->Options().SetForNavigationData(true);
    // Stopped, but listed because the dialog is opened for it; this gives the list a second item
    // to click.
    auto* own = rig.Add<TNMEASource_File>("Logboek");
    own->Options().SetForNavigationData(true);
    ASSERT_NE(rig.Engine->StartSource(track), nullptr);
    ASSERT_TRUE(WaitFor([&] { return track->GetIsRunning(); }));
    {
        TDialogRun run(rig.Engine.get(), own);
        ASSERT_TRUE(WaitFor([&] { return run.Dialog->isVisible(); }));
        QListWidget* list = run.Dialog->lbNavData;
        QListWidgetItem* rondje = ItemNamed(list, "Rondje");
        QListWidgetItem* logboek = ItemNamed(list, "Logboek");
        ASSERT_TRUE(rondje && logboek);
        ASSERT_TRUE(Marked(rondje)) << "the delivering source comes ticked";
        // Asks the list's style where the tick box lies, so the point fits whatever style is in
        // use. Without HasCheckIndicator the style would reserve no room for a box.
        const auto box = [&](QListWidgetItem* aItem) {
            QStyleOptionViewItem option;
            option.initFrom(list->viewport());
            option.rect = list->visualItemRect(aItem);
            option.features = QStyleOptionViewItem::HasCheckIndicator | QStyleOptionViewItem::HasDisplay;
            option.text = aItem->text();
            return list->style()
                ->subElementRect(QStyle::SE_ItemViewItemCheckIndicator, &option, list)
                .center();
        };
        // The middle of the row, to the right of the box.
        const auto name = [&](QListWidgetItem* aItem) {
            const QRect r = list->visualItemRect(aItem);
            return QPoint(r.left() + r.width() / 2, r.center().y());
        };
        struct TCase {
            const char* Why;
            QListWidgetItem* Item;
            bool OnBox;
            // The marks expected after the click, for both items, so that a tick left on the other
            // one is noticed.
            bool Rondje, Logboek;
        };
        // The rows form a chain, each starting from the marks the previous one left, so their
        // order matters. "Rondje" starts ticked; the first click moves the tick to "Logboek", the
        // second clears it, and the last leaves "Logboek" ticked for the space bar check.
        const TCase cases[] = {
            {"the box of an unticked item", logboek, true, false, true},
            {"its box again", logboek, true, false, false},
            {"a name", rondje, false, true, false},
            {"that name again", rondje, false, false, false},
            {"a box", rondje, true, true, false},
            {"the other name", logboek, false, false, true},
        };
        for (const TCase& c : cases) {
            SCOPED_TRACE(c.Why);
            // Sent to the viewport, because visualItemRect gives its coordinates there and not in
            // the list's frame.
            QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, c.OnBox ? box(c.Item) : name(c.Item));
            EXPECT_EQ(Marked(rondje), c.Rondje);
            EXPECT_EQ(Marked(logboek), c.Logboek);
        }
        // The space bar works on the current item of the focused list, so both are set first.
        // "Logboek" is still ticked, so the key has to move the tick and not just add one.
        list->setFocus();
        list->setCurrentItem(rondje);
        QTest::keyClick(list, Qt::Key_Space);
        EXPECT_TRUE(Marked(rondje)) << "the space bar";
        EXPECT_FALSE(Marked(logboek));
    }
    rig.Engine->StopSource(track, true);
}

// The AIS target card on the offscreen platform, fed by the real engine and registry: what a
// card shows of a target, the lifespan colours with the registry's own ticks, a target that
// falls silent, stepping through several targets, pinning, the MMSI on the clipboard, and a
// card closed by the user or by clearing the registry.
#include "uFrameFloat_AISDetails.h"

#include "AISWindowsFixture.h"
#include "uBlueBoardControl.h"
#include "uECCluster.h"
#include "uSharedUtils.h"

#include <QCheckBox>
#include <QClipboard>
#include <QGuiApplication>
#include <QLabel>
#include <QToolButton>

namespace {

class AISDetailsTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(fPlayback.PlayAll());
        fHost.resize(900, 600);
        fHost.show();
    }

    TFrameFloat_AISDetails* NewCard(const TAISTargetsList& aTargets) {
        auto* card = TFrameFloatCustom::Create<TFrameFloat_AISDetails>(
            &fHost, QStringLiteral("FrameFloat_AISDetails_test"), fDir.File("qfmx.ini"));
        card->OnClose = [this](TObject* aSender) {
            ++fClosed;
            if (auto* frame = dynamic_cast<TFrameFloat_AISDetails*>(aSender))
                frame->Unsubscribe(); // as the chart view does when a card closes
        };
        card->SetTargets(aTargets);
        card->Subscribe(&fPlayback.Registry);
        card->show();
        QApplication::processEvents();
        return card;
    }

    // The colour in the middle of the lifespan bar as drawn.
    static QRgb BarColour(TFrameFloat_AISDetails& aCard) {
        QApplication::processEvents();
        const QImage image = aCard.rectLifespan->grab().toImage();
        return image.pixel(image.width() / 2, image.height() / 2);
    }

    TAISPlayback fPlayback;
    TTempDir fDir;
    QWidget fHost;
    int fClosed = 0;
};

} // namespace

TEST_F(AISDetailsTest, ShowsTheTargetsValuesAndItsBlueSign) {
    TAISTarget* blue = fPlayback.Target(cBlueMMSI);
    std::unique_ptr<TFrameFloat_AISDetails> card(NewCard({blue}));
    const TUnitsAndFormatsRec& f = card->Settings();
    EXPECT_EQ(card->lblTitle->text(), "RIJNVAART 7");
    EXPECT_EQ(card->lblMMSIValue->text(), "244123456");
    EXPECT_EQ(card->lblCallSignValue->text(), "PD1234");
    EXPECT_EQ(card->lblPositionValue->text(),
              PositionAsString(52.51, 4.52, f.FormatLat, f.FormatLng, f.Language));
    EXPECT_EQ(card->lblCourseSpeedValue->text(),
              QStringLiteral("%1 / %2 (%3)")
                  .arg(BearingToString(123.4, f.FormatCourse, f.Language),
                       SpeedToString(8.3, f.FormatSpeed, f.UnitSpeed, f.Language),
                       ToString(TNavStatus::nsUsingEngine)));
    EXPECT_TRUE(card->lblDateTime->text().startsWith("Laatst gezien "))
        << card->lblDateTime->text().toStdString();
    EXPECT_FALSE(card->layoutNavigation->isVisible()) << "one target: no stepping";
    ASSERT_TRUE(card->BlueBoard->isVisible());
    EXPECT_TRUE(card->BlueBoard->BoardActive());
    EXPECT_TRUE(card->BlueBoard->LightFlashing());
    EXPECT_EQ(BarColour(*card), 0xFF008000u);

    std::unique_ptr<TFrameFloat_AISDetails> moored(NewCard({fPlayback.Target(cMooredMMSI)}));
    EXPECT_EQ(moored->lblTitle->text(), "ZEEMEEUW");
    EXPECT_FALSE(moored->BlueBoard->isVisible()) << "no blue sign: no board";

    // The base station has no course or speed: dashes in their places.
    std::unique_ptr<TFrameFloat_AISDetails> base(NewCard({fPlayback.Target(cBaseMMSI)}));
    EXPECT_EQ(base->lblTitle->text(), "2442000");
    EXPECT_TRUE(base->lblCourseSpeedValue->text().startsWith("- / - ("))
        << base->lblCourseSpeedValue->text().toStdString();

    card->btnCopyMMSI->click();
    EXPECT_EQ(QGuiApplication::clipboard()->text(), "244123456");
}

TEST_F(AISDetailsTest, LifespanTicksColourTheBarAndASilentTargetEndsAsNoLongerSeen) {
    std::unique_ptr<TFrameFloat_AISDetails> card(NewCard({fPlayback.Target(cBlueMMSI)}));
    struct Step {
        int ticks;
        QRgb bar;
        const char* hint;
        bool ending;
    } steps[] = {
        {4, 0xFF008000, "Schip laatste minuten gezien", false},        // lifespan 6
        {1, 0xFFFFA500, "Schip laatste 6 minuten niet gezien", false}, // 5
        {3, 0xFFFF0000, "Schip laatste 8 minuten niet gezien. Binnenkort niet meer op de kaart te zien.",
         true}, // 2
    };
    for (const Step& s : steps) {
        fPlayback.Ticks(s.ticks);
        SCOPED_TRACE(fPlayback.Target(cBlueMMSI)->Lifespan());
        EXPECT_EQ(BarColour(*card), s.bar);
        EXPECT_EQ(card->rectLifespan->toolTip(), s.hint);
        EXPECT_EQ(card->lblDateTime->text().endsWith(", binnenkort niet meer op de kaart"), s.ending)
            << card->lblDateTime->text().toStdString();
    }
    fPlayback.Ticks(3); // down to 0, and at the next tick the registry deletes the target
    ASSERT_EQ(fPlayback.Target(cBlueMMSI), nullptr);
    EXPECT_EQ(card->lblTitle->text(), "RIJNVAART 7 - Niet meer gezien");
    EXPECT_TRUE(card->lblDateTime->text().startsWith("Laatst gezien "));
    EXPECT_TRUE(card->lblDateTime->text().endsWith(": niet meer op de kaart"));
    EXPECT_EQ(card->lblMMSIValue->text(), "-");
    EXPECT_EQ(card->CurrTarget(), nullptr);
    EXPECT_TRUE(card->Targets().empty()) << "no freed target kept";
    EXPECT_FALSE(card->HasAttachedObject());
    EXPECT_EQ(fClosed, 0) << "the card stays open";
    EXPECT_TRUE(card->Subscribed());
}

TEST_F(AISDetailsTest, StepsThroughThreeTargetsAndPinningStopsAutoClose) {
    TAISTargetsList three = {fPlayback.Target(cBlueMMSI), fPlayback.Target(cMooredMMSI),
                             fPlayback.Target(cFishingMMSI)};
    std::unique_ptr<TFrameFloat_AISDetails> card(NewCard(three));
    card->Options().SetAutoClose(true);
    ASSERT_TRUE(card->layoutNavigation->isVisible());
    EXPECT_EQ(card->lblNavigation->text(), "1/3");
    EXPECT_FALSE(card->btnPrevItem->isEnabled());
    EXPECT_TRUE(card->btnNextItem->isEnabled());
    card->btnNextItem->click();
    EXPECT_EQ(card->lblNavigation->text(), "2/3");
    EXPECT_EQ(card->lblTitle->text(), "ZEEMEEUW");
    EXPECT_FALSE(card->Options().AutoClose()) << "stepping keeps the card open";
    card->btnNextItem->click();
    EXPECT_EQ(card->lblNavigation->text(), "3/3");
    EXPECT_EQ(card->lblTitle->text(), "245000111");
    EXPECT_FALSE(card->btnNextItem->isEnabled());
    EXPECT_TRUE(card->btnPrevItem->isEnabled());
    card->btnPrevItem->click();
    EXPECT_EQ(card->lblNavigation->text(), "2/3");

    // Pinning the shown target stops the auto-close; unpinning starts it again.
    std::unique_ptr<TFrameFloat_AISDetails> single(NewCard({fPlayback.Target(cFishingMMSI)}));
    single->Options().SetAutoClose(true);
    single->cbSelect->click();
    EXPECT_TRUE(fPlayback.Target(cFishingMMSI)->Selected());
    EXPECT_FALSE(single->Options().AutoClose());
    EXPECT_FALSE(single->timerAutoClose.isActive());
    single->cbSelect->click();
    EXPECT_FALSE(fPlayback.Target(cFishingMMSI)->Selected());
    EXPECT_TRUE(single->Options().AutoClose());
    EXPECT_TRUE(single->timerAutoClose.isActive());
}

TEST_F(AISDetailsTest, ClearingTheRegistryClosesTheCardAndAClosedCardGetsNoReports) {
    std::unique_ptr<TFrameFloat_AISDetails> card(NewCard({fPlayback.Target(cBlueMMSI)}));
    std::unique_ptr<TFrameFloat_AISDetails> other(NewCard({fPlayback.Target(cMooredMMSI)}));
    const int listeners = fPlayback.Registry.ListenerCount();
    other->btnClose->click();
    EXPECT_EQ(fClosed, 1);
    EXPECT_EQ(fPlayback.Registry.ListenerCount(), listeners - 1) << "unsubscribed at once";
    fPlayback.Registry.Clear(); // "/AIS CLEAR"
    EXPECT_EQ(fClosed, 2);
    EXPECT_FALSE(card->Subscribed());
    EXPECT_TRUE(card->Targets().empty());
    EXPECT_EQ(other->lblTitle->text(), "ZEEMEEUW") << "the closed card heard nothing more";
}

TEST_F(AISDetailsTest, AClusterCardKeepsItsPlaceWhenItsShownTargetGoesAndStepsOnSafely) {
    TAISTargetsList three = {fPlayback.Target(cBlueMMSI), fPlayback.Target(cMooredMMSI),
                             fPlayback.Target(cFishingMMSI)};
    std::unique_ptr<TFrameFloat_AISDetails> card(NewCard(three));
    const TECCluster cluster; // a cluster of the map; the card keeps nothing of it
    card->SetAttachedCluster(&cluster);
    ASSERT_TRUE(card->IsClusterCard());
    card->btnNextItem->click(); // ZEEMEEUW shown
    // The inland vessel falls silent: the others report again, then it runs out of lifespan.
    fPlayback.Ticks(10);
    ASSERT_TRUE(fPlayback.Play(AISOthersRecording(),
                               [&] { return fPlayback.Target(cMooredMMSI)->Lifespan() == 10; }));
    fPlayback.Ticks(1);
    ASSERT_EQ(fPlayback.Target(cBlueMMSI), nullptr);
    EXPECT_EQ(card->Targets().size(), 2u);
    EXPECT_EQ(card->lblNavigation->text(), "1/2");

    // Now the shown target goes: the values stay, the position reads "--".
    fPlayback.Target(cMooredMMSI)->SetLifespan(0);
    fPlayback.Target(cFishingMMSI)->SetLifespan(5);
    fPlayback.Target(cBaseMMSI)->SetLifespan(5);
    fPlayback.Ticks(1);
    ASSERT_EQ(fPlayback.Target(cMooredMMSI), nullptr);
    EXPECT_EQ(card->CurrTarget(), nullptr);
    EXPECT_EQ(card->lblTitle->text(), "ZEEMEEUW");
    ASSERT_TRUE(card->Targets().size() == 1u);
    EXPECT_EQ(card->lblNavigation->text(), "--/1");
    // "previous" without a current target steps to the last target, never outside the list.
    card->GotoPrev();
    EXPECT_EQ(card->CurrTarget(), fPlayback.Target(cFishingMMSI));
    EXPECT_EQ(card->lblTitle->text(), "245000111");
}

TEST(AISDetails, AWindowThatOutlivesItsRegistryIsFreedSafely) {
    // At shutdown the main window frees the registry before the chart view and its windows.
    TTempDir dir;
    QWidget host;
    auto registry = std::make_unique<TAISManager>();
    std::unique_ptr<TFrameFloat_AISDetails> card(TFrameFloatCustom::Create<TFrameFloat_AISDetails>(
        &host, QStringLiteral("FrameFloat_AISDetails_test"), dir.File("qfmx.ini")));
    card->Subscribe(registry.get());
    ASSERT_EQ(registry->ListenerCount(), 1);
    registry.reset();
    EXPECT_TRUE(card->Subscribed());
    card.reset(); // must not reach the freed registry (the address sanitiser watches)
}

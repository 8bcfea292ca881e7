// The auto-start failure dialog: its texts for one and for several sources, the answer of
// each button, and what the user sees.

#include "SourceManagerTestSupport.h"
#include "uDlgAutoStartFailure.h"
#include "uNMEASourceKinds.h"
#include "uNMEASource_File.h"

#include <QApplication>
#include <QLabel>
#include <QListWidget>
#include <QPointer>
#include <QPushButton>
#include <QStackedWidget>

#include <gtest/gtest.h>

#include <optional>

namespace {

// Qt leaves deleteLater deletions waiting when processEvents is called at the same loop level, so
// they are sent by hand first; processEvents then handles what remains.
void Settle() {
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QApplication::processEvents();
}

// One source of each kind, none of them started. Track gets no file name, so it has no place to
// report, which is why its expected place text is empty.
struct TSources {
    TNMEASource_COM GPS;
    TNMEASource_TCP Network;
    TNMEASource_File Track;
    TSources() {
        GPS.SetDisplayName("Garmin");
        GPS.SetCOMPort("COM4");
        Network.SetDisplayName("Boordnet");
        Network.SetHost("10.0.0.2");
        Network.SetPort(10110);
        Track.SetDisplayName("Logboek");
    }
};

} // namespace

TEST(TDlgAutoStartFailure, AnEmptyListContinuesWithoutADialog) {
    std::optional<TAutoStartResponse> answer;
    // The answer is read right after this call without running the event loop, so the callback has
    // to come before ShowDialog returns.
    EXPECT_EQ(TDlgAutoStartFailure::ShowDialog({}, [&](TAutoStartResponse a) { answer = a; }), nullptr);
    EXPECT_EQ(answer, std::optional<TAutoStartResponse>(TAutoStartResponse::asrContinue));
}

TEST(TDlgAutoStartFailure, OneSourceNamesWhereItWasExpected) {
    TSources s;
    const struct {
        TNMEASource* Source;
        const char* Name;
        const char* Where;
    } cases[] = {
        {&s.GPS, "'Garmin'", "Werd verwacht op poort 'COM4'"},
        {&s.Network, "'Boordnet'", "Werd verwacht op adres '10.0.0.2', port 10110"},
        {&s.Track, "'Logboek'", ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        // This dialog is never shown, so the page is checked through currentWidget; isVisible
        // would be false here.
        TDlgAutoStartFailure d(nullptr);
        d.SetSources({c.Source});
        EXPECT_EQ(d.lblTitle->text(), "Koppeling kon niet worden gestart");
        EXPECT_EQ(d.tcMain->currentWidget(), d.tiOneSource);
        EXPECT_EQ(d.lblOneSource->text(), QString::fromUtf8(c.Name));
        EXPECT_EQ(d.lblOneSource_Port->text(), QString::fromUtf8(c.Where));
    }
}

TEST(TDlgAutoStartFailure, SeveralSourcesAreListedAndEachButtonAnswers) {
    TSources s;
    const struct {
        const char* Why;
        int Button; // 0 OK, 1 retry, 2 disable, 3 close cross
        TAutoStartResponse Answer;
    } cases[] = {
        {"go on", 0, TAutoStartResponse::asrContinue},
        {"retry", 1, TAutoStartResponse::asrRetry},
        {"switch automatic start off", 2, TAutoStartResponse::asrDisableAutoStart},
        {"closed otherwise", 3, TAutoStartResponse::asrContinue},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Why);
        std::optional<TAutoStartResponse> answer;
        // QPointer turns null if the dialog is deleted, and the callback writes into answer, which
        // is declared first so that it outlives the call.
        QPointer<TDlgAutoStartFailure> d = TDlgAutoStartFailure::ShowDialog(
            {&s.GPS, &s.Network, &s.Track}, [&](TAutoStartResponse a) { answer = a; });
        ASSERT_TRUE(WaitFor([&] { return d->isVisible(); }));
        EXPECT_EQ(d->lblTitle->text(), "Koppelingen konden niet worden gestart");
        EXPECT_EQ(d->tcMain->currentWidget(), d->tiMultipleSources);
        // An assertion, because item() returns null past the end and the lines below dereference
        // rows 0 to 2.
        ASSERT_EQ(d->lbSources->count(), 3);
        EXPECT_EQ(d->lbSources->item(0)->text(), "'Garmin' (verwacht op 'COM4')");
        EXPECT_EQ(d->lbSources->item(1)->text(), "'Boordnet' (verwacht op '10.0.0.2' port 10110)");
        // Without a port or host the entry is the bare name, with neither quotes nor brackets.
        EXPECT_EQ(d->lbSources->item(2)->text(), "Logboek");
        // rgba() packs alpha, red, green, blue: BF is alpha 191, about 75% opaque, over the colour
        // 70, 99, 202. Blended on white that gives roughly 116, 138, 215, which the pixel filter
        // below accepts.
        EXPECT_EQ(d->lbSources->item(0)->foreground().color().rgba(), 0xBF4663CAu);
        EXPECT_EQ(d->lbSources->item(0)->font().pixelSize(), 16);
        EXPECT_EQ(d->btnOK->text(), "Ga door");
        // The dialog looks the same in each round, so one picture is enough.
        if (c.Button == 0) {
            const QImage shot = d->grab().toImage();
            SaveShot(shot, "autostart-failure.png");
            // The names in their blue.
            EXPECT_GT(
                PixelsOf(shot, d.data(), d->lbSources,
                         [](const QColor& p) { return p.blue() > 150 && p.red() < 160 && p.green() < 170; }),
                150);
            // The two counts are added, so the caption may be drawn in either a dark or a light
            // shade.
            EXPECT_GT(PixelsOf(shot, d.data(), d->btnDisableAutoStart, Dark) +
                          PixelsOf(shot, d.data(), d->btnDisableAutoStart,
                                   [](const QColor& p) { return p.lightness() > 200; }),
                      20);
        }
        switch (c.Button) {
        case 0:
            d->btnOK->click();
            break;
        case 1:
            d->btnRetry->click();
            break;
        case 2:
            d->btnDisableAutoStart->click();
            break;
        default:
            d->close();
        }
        ASSERT_TRUE(WaitFor([&] { return answer.has_value(); }));
        EXPECT_EQ(*answer, c.Answer);
        // Lets a deferred deletion finish while answer still exists, so that nothing of this
        // dialog reaches the next round.
        Settle();
    }
}

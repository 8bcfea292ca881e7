// The updater's window through an install, as the user sees it: each stage marked done, busy or
// still to come, the busy one in bold; a failure turns its stage red and shows what failed, in
// red, with a button to close the window. A run with the window that fails on a platform
// without a user ends by itself.

#include "TestSupport.h"
#include "uFormUpdater.h"

#include <QApplication>
#include <QDir>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>

#include <gtest/gtest.h>

namespace {

int Distance(const QColor& aA, const QColor& aB) {
    return std::abs(aA.red() - aB.red()) + std::abs(aA.green() - aB.green()) +
           std::abs(aA.blue() - aB.blue());
}

// Pixels drawn in aColour inside aWidget's part of aShot (a grab of aWindow): not the white
// ground, and nearer to aColour than to any other colour of the window's marks and texts (the
// edges of a glyph blend into the ground).
int PixelsNear(const QImage& aShot, const QWidget* aWindow, const QWidget* aWidget, unsigned aColour) {
    const QRect area(aWidget->mapTo(aWindow, QPoint(0, 0)), aWidget->size());
    const QColor want = QColor::fromRgba(aColour);
    const QColor white(Qt::white);
    std::vector<QColor> others;
    for (unsigned other : {TFormUpdater::cDoneColour, TFormUpdater::cBusyColour, TFormUpdater::cToComeColour,
                           TFormUpdater::cFailedColour, 0xFF424F78u})
        if (other != aColour)
            others.push_back(QColor::fromRgba(other));
    int count = 0;
    for (int y = area.top(); y <= area.bottom(); ++y)
        for (int x = area.left(); x <= area.right(); ++x) {
            const QColor c = aShot.pixelColor(x, y);
            const int near = Distance(c, want);
            if (Distance(c, white) < 120 || near > 150)
                continue;
            if (std::all_of(others.begin(), others.end(),
                            [&](const QColor& o) { return near < Distance(c, o); }))
                ++count;
        }
    return count;
}

// Pixels of text (darker than the white ground) inside aWidget's part of aShot.
int Ink(const QImage& aShot, const QWidget* aWindow, const QWidget* aWidget) {
    const QRect area(aWidget->mapTo(aWindow, QPoint(0, 0)), aWidget->size());
    int count = 0;
    for (int y = area.top(); y <= area.bottom(); ++y)
        for (int x = area.left(); x <= area.right(); ++x)
            if (qGray(aShot.pixel(x, y)) < 200)
                ++count;
    return count;
}

// The window as the user sees it, kept for a look when QFMX_SCREENSHOT_DIR names a folder.
void SaveShot(const QImage& aShot, const QString& aName) {
    const QString dir = qEnvironmentVariable("QFMX_SCREENSHOT_DIR");
    if (!dir.isEmpty())
        aShot.save(QDir(dir).filePath(aName));
}

} // namespace

TEST(FormUpdater, ShowsEachStageThroughTheInstallAndAFailureInRed) {
    TFormUpdater window;
    window.show();
    ASSERT_TRUE(WaitFor([&] { return window.isVisible(); }));
    const QStringList texts{"Wachten tot QuillmereFMX is afgesloten", "Het updatebestand controleren",
                            "De nieuwe versie installeren", "QuillmereFMX opnieuw starten"};
    const QImage before = window.grab().toImage();
    std::array<int, 4> plainInk{};
    for (int i = 0; i < 4; ++i) {
        EXPECT_EQ(window.lblSteps[i]->text(), texts[i]);
        plainInk[i] = Ink(before, &window, window.lblSteps[i]);
        EXPECT_GT(plainInk[i], 50) << "the text of stage " << i << " is drawn";
        EXPECT_GT(PixelsNear(before, &window, window.lblMarks[i], TFormUpdater::cToComeColour), 5);
    }
    for (int stage = 0; stage < 4; ++stage) {
        SCOPED_TRACE(texts[stage].toStdString());
        window.ShowStage(static_cast<TUpdaterStage>(stage));
        const QImage shot = window.grab().toImage();
        SaveShot(shot, QStringLiteral("updater_stage%1.png").arg(stage));
        for (int i = 0; i < 4; ++i) {
            SCOPED_TRACE(i);
            const QLabel* mark = window.lblMarks[i];
            const int done = PixelsNear(shot, &window, mark, TFormUpdater::cDoneColour);
            const int busy = PixelsNear(shot, &window, mark, TFormUpdater::cBusyColour);
            if (i < stage) {
                EXPECT_GT(done, 5);
                EXPECT_EQ(busy, 0);
            } else if (i == stage) {
                EXPECT_GT(busy, 5);
                EXPECT_EQ(done, 0);
                EXPECT_GT(Ink(shot, &window, window.lblSteps[i]), plainInk[i]) << "the busy stage is bold";
            } else {
                EXPECT_EQ(busy + done, 0);
            }
        }
        EXPECT_TRUE(window.barBusy->isVisible());
        EXPECT_FALSE(window.btnClose->isVisible()) << "nothing to close while it works";
    }

    const QString failure =
        "De update kon niet worden geïnstalleerd.\n\nWat er precies misging staat in /tmp/x";
    window.ShowFailure(failure);
    const QImage failed = window.grab().toImage();
    SaveShot(failed, "updater_failed.png");
    EXPECT_EQ(window.lblTitle->text(), "De update is niet gelukt");
    EXPECT_EQ(window.lblFailure->text(), failure);
    EXPECT_GT(PixelsNear(failed, &window, window.lblFailure, TFormUpdater::cFailedColour), 100)
        << "the failure in red";
    EXPECT_GT(PixelsNear(failed, &window, window.lblMarks[3], TFormUpdater::cFailedColour), 5);
    EXPECT_GT(PixelsNear(failed, &window, window.lblMarks[2], TFormUpdater::cDoneColour), 5);
    EXPECT_FALSE(window.barBusy->isVisible());
    ASSERT_TRUE(window.btnClose->isVisible());
    EXPECT_EQ(window.btnClose->text(), "Sluiten");
    EXPECT_GT(Ink(failed, &window, window.btnClose), 20);
    // A stage reported late changes nothing of the failure.
    window.ShowStage(TUpdaterStage::usRestarting);
    EXPECT_GT(PixelsNear(window.grab().toImage(), &window, window.lblMarks[3], TFormUpdater::cFailedColour),
              5);

    bool closed = false;
    window.OnClosed = [&] { closed = true; };
    window.btnClose->click();
    EXPECT_TRUE(WaitFor([&] { return closed; }));
    EXPECT_FALSE(window.isVisible());
}

// The window's own loop with a run that fails at once (no command line of the program's): on
// the offscreen platform nobody can close the window, so the run's end ends it.
TEST(FormUpdater, ARunThatFailsEndsByItselfWhereNobodyCanCloseTheWindow) {
    TTempDir home;
    const TEnvironmentSetting homeSetting("HOME", QFile::encodeName(home.Path()));
    const TEnvironmentSetting config("XDG_CONFIG_HOME", QFile::encodeName(home.File(".config")));
    const TEnvironmentSetting data("XDG_DATA_HOME", QFile::encodeName(home.File(".local/share")));
    TUpdaterRun run({"not", "the", "program's", "line"});
    EXPECT_EQ(TFormUpdater::RunWithWindow(run), TUpdaterRun::ecRefused);
    EXPECT_TRUE(QApplication::topLevelWidgets().isEmpty() ||
                std::none_of(QApplication::topLevelWidgets().begin(), QApplication::topLevelWidgets().end(),
                             [](QWidget* w) { return w->isVisible(); }));
    QApplication::setQuitOnLastWindowClosed(true);
}

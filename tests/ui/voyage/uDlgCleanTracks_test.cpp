// The track repair dialog offscreen over real track files: the cleaning page that cannot be
// closed while the worker runs, and the results as the user sees them: the green picture
// when every track was sound, else the title for one or more cleaned tracks with their file
// names; a recording track skipped; the dialog opened by Start frees itself after OK.
#include "uDlgCleanTracks.h"

#include "CleanTracksTestSupport.h"
#include "TestSupport.h"

#include "uCleanTracksThread.h"
#include "uLogging.h"

#include <QApplication>
#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QImage>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPointer>
#include <QProgressBar>
#include <QPushButton>
#include <QStackedWidget>
#include <QTest>
#include <QToolButton>

#include <memory>

namespace {

// Saves what the test sees when QFMX_SCREENSHOT_DIR names a folder.
void SaveShot(QWidget* aWidget, const QString& aName) {
    const QString dir = qEnvironmentVariable("QFMX_SCREENSHOT_DIR");
    if (!dir.isEmpty())
        aWidget->grab().toImage().save(QDir(dir).filePath(aName));
}

// The colour at the centre of aChild as it shows inside aDialog.
QColor CentreColour(QWidget* aDialog, QWidget* aChild) {
    const QImage image = aDialog->grab().toImage();
    const QPoint centre = aChild->mapTo(aDialog, aChild->rect().center());
    return image.pixelColor(centre);
}

// The fill of a round button beside its caption.
QColor ButtonFill(QWidget* aDialog, QWidget* aButton) {
    const QImage image = aDialog->grab().toImage();
    return image.pixelColor(aButton->mapTo(aDialog, QPoint(10, aButton->height() / 2)));
}

bool IsGreen(const QColor& aColour) {
    return aColour.green() > 120 && aColour.red() < 100 && aColour.blue() < 130;
}

// How many pixels of aWidget's picture are clearly darker than its white background: text.
int InkPixels(QWidget* aWidget) {
    const QImage image = aWidget->grab().toImage();
    int ink = 0;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            if (qGray(image.pixel(x, y)) < 160)
                ++ink;
    return ink;
}

struct DlgCleanTracks : ::testing::Test {
    void SetUp() override {
        QDir().mkpath(Logs.File("logs"));
        ASSERT_TRUE(TryLogStart(Logs.File("logs/Log.txt")));
    }
    void TearDown() override { LogStop(); }
    QString LogText() const { return QString::fromUtf8(ReadFile(Logs.File("logs/Log.txt"))); }
    std::unique_ptr<TTracks> Listed() {
        auto tracks = std::make_unique<TTracks>(nullptr);
        tracks->SetRootDir(Folder.Path());
        return tracks;
    }
    // A dialog on aTracks, shown, its repair run to the results.
    std::unique_ptr<TDlgCleanTracks> Run(TTracks* aTracks) {
        auto dialog = std::make_unique<TDlgCleanTracks>();
        dialog->SetTracks(aTracks);
        dialog->show();
        EXPECT_TRUE(WaitFor([&] { return !dialog->Cleaning(); }));
        return dialog;
    }

    TTempDir Folder, Logs;
};

} // namespace

TEST_F(DlgCleanTracks, CannotBeClosedWhileCleaning) {
    SaveTrack(Folder.Path(), "Alpha", {10, 12, 10});
    auto tracks = Listed();
    TDlgCleanTracks dialog;
    dialog.SetTracks(tracks.get());
    dialog.show();
    // The worker's end reaches the dialog only through the event loop.
    ASSERT_TRUE(dialog.Cleaning());
    EXPECT_EQ(dialog.lblTitle->text(), "Schoon de tracks");
    EXPECT_EQ(dialog.tcMain->currentWidget(), dialog.tiCleaning);
    EXPECT_EQ(dialog.ProgressBar->maximum(), 1);
    EXPECT_EQ(dialog.ProgressBar->value(), 0);
    EXPECT_FALSE(dialog.btnOK->isEnabled());
    EXPECT_FALSE(dialog.btnClose->isVisible());
    SaveShot(&dialog, "cleantracks_cleaning.png");
    // OK shows in the disabled grey of the program's buttons, the progress bar on its page.
    EXPECT_EQ(ButtonFill(&dialog, dialog.btnOK), QColor(0xC9, 0xCC, 0xD6));
    EXPECT_TRUE(dialog.ProgressBar->isVisible());
    QTest::keyClick(&dialog, Qt::Key_Escape);
    dialog.reject();
    EXPECT_TRUE(dialog.isVisible());

    ASSERT_TRUE(WaitFor([&] { return !dialog.Cleaning(); }));
    EXPECT_EQ(dialog.ProgressBar->value(), 1);
    EXPECT_TRUE(dialog.btnOK->isEnabled());
    EXPECT_EQ(ButtonFill(&dialog, dialog.btnOK), QColor(0x42, 0x4F, 0x78));
    QTest::mouseClick(dialog.btnOK, Qt::LeftButton);
    EXPECT_FALSE(dialog.isVisible());
    EXPECT_EQ(dialog.ModalResult(), TModalResult::mrOk);
}

TEST_F(DlgCleanTracks, OneGlitchedOfThreeIsCleanedWithABackupAndARecordingTrackIsSkipped) {
    const QString sound = SaveTrack(Folder.Path(), "Alpha", {9, 9, 10});
    const QString glitched = SaveTrack(Folder.Path(), "Bravo", {14, 16, 16, 14});
    const QString recording = SaveTrack(Folder.Path(), "Charlie", {20, 22, 20});
    const QByteArray soundBytes = Folder.Read(sound), glitchedBytes = Folder.Read(glitched),
                     recordingBytes = Folder.Read(recording);
    auto tracks = Listed();
    TTrack* recorder = tracks->Tracks().TrackByFilename(recording);
    recorder->Start();

    auto dialog = Run(tracks.get());
    SaveShot(dialog.get(), "cleantracks_one.png");
    EXPECT_EQ(dialog->lblTitle->text(), "Deze track is opgeschoond");
    EXPECT_EQ(dialog->tcMain->currentWidget(), dialog->tiResults);
    EXPECT_TRUE(dialog->memoResults->isVisible());
    EXPECT_FALSE(dialog->imgClean->isVisible());
    EXPECT_EQ(dialog->memoResults->toPlainText(), glitched);
    // The name is there to read: ink in the list, and no green picture in its place.
    EXPECT_GT(InkPixels(dialog->memoResults->viewport()), 20);
    EXPECT_FALSE(IsGreen(CentreColour(dialog.get(), dialog->memoResults)));

    EXPECT_EQ(FileHours(Folder.File(glitched)), (std::vector<int>{14, 14, 14, 14}));
    EXPECT_TRUE(BytesEqual(glitchedBytes, Folder.Read(QFileInfo(glitched).completeBaseName() + ".bkp")));
    EXPECT_TRUE(BytesEqual(soundBytes, Folder.Read(sound)));
    EXPECT_TRUE(BytesEqual(recordingBytes, Folder.Read(recording)));
    EXPECT_TRUE(recorder->TrackingStates().Contains(TTrackingState::tsTracking));
    recorder->Stop();
    LogStop();
    const QString log = LogText();
    EXPECT_TRUE(log.contains(recording + ": File in use, unable to clean"));
    EXPECT_TRUE(log.contains(glitched + ": Applied 2 corrections"));
}

TEST_F(DlgCleanTracks, ShowsTheResultOfEachCount) {
    struct TCase {
        const char* Name;
        std::vector<std::vector<int>> Tracks;
        const char* Title;
        int Listed;
    };
    const TCase cases[] = {
        {"no tracks", {}, "Alle tracks zijn gezond", 0},
        {"all sound", {{10, 11}, {23, 0}}, "Alle tracks zijn gezond", 0},
        {"two cleaned", {{10, 12, 10}, {10, 11}, {3, 5, 3}}, "Deze tracks zijn opgeschoond", 2},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Name);
        TTempDir folder;
        QStringList files;
        char title = 'A';
        for (const std::vector<int>& hours : c.Tracks) {
            TTracks maker(nullptr);
            maker.SetRootDir(folder.Path());
            TTrack* track = maker.Add();
            const QString untitled = track->Filename();
            track->SetTitle(QString(QLatin1Char(title++)));
            int minute = 0;
            for (int hour : hours) {
                auto* point = new TTrackpoint(52, 5);
                point->SetDateTimeUTC(At(hour, minute++));
                track->TrackPoints()->AddPoint(point);
            }
            ASSERT_TRUE(track->SaveToFile(QString(), false));
            QFile::remove(folder.File(untitled));
            files << track->Filename();
        }
        TTracks tracks(nullptr);
        tracks.SetRootDir(folder.Path());
        auto dialog = std::make_unique<TDlgCleanTracks>();
        dialog->SetTracks(&tracks);
        dialog->show();
        EXPECT_EQ(dialog->ProgressBar->maximum(), static_cast<int>(c.Tracks.size()));
        ASSERT_TRUE(WaitFor([&] { return !dialog->Cleaning(); }));
        SaveShot(dialog.get(), QStringLiteral("cleantracks_%1.png").arg(c.Listed));
        EXPECT_EQ(dialog->lblTitle->text(), c.Title);
        EXPECT_EQ(dialog->ResultFiles().size(), c.Listed);
        EXPECT_EQ(dialog->imgClean->isVisible(), c.Listed == 0);
        EXPECT_EQ(dialog->memoResults->isVisible(), c.Listed > 0);
        EXPECT_EQ(IsGreen(CentreColour(dialog.get(), dialog->imgClean)), c.Listed == 0);
        if (c.Listed == 2) {
            EXPECT_EQ(dialog->memoResults->toPlainText(), files[0] + "\n" + files[2]);
        }
        // A language change shows the same results again; the repair does not run twice.
        QEvent change(QEvent::LanguageChange);
        QCoreApplication::sendEvent(dialog.get(), &change);
        EXPECT_FALSE(dialog->Cleaning());
        EXPECT_EQ(dialog->lblTitle->text(), c.Title);
    }
}

TEST_F(DlgCleanTracks, StartOpensTheDialogWhichFreesItselfAfterOK) {
    const QString file = SaveTrack(Folder.Path(), "Delta", {10, 12, 10});
    auto tracks = Listed();
    bool closed = false;
    QPointer<TDlgCleanTracks> dialog = TDlgCleanTracks::Start(tracks.get(), nullptr, [&] { closed = true; });
    ASSERT_TRUE(dialog);
    EXPECT_EQ(dialog->Tracks(), tracks.get());
    ASSERT_TRUE(WaitFor([&] { return dialog && !dialog->Cleaning(); }));
    EXPECT_EQ(dialog->ResultFiles(), QStringList{file});
    QTest::mouseClick(dialog->btnOK, Qt::LeftButton);
    EXPECT_TRUE(closed);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(dialog.isNull());
    LogStop();
    EXPECT_EQ(LogText().count("TDlgCleanTracks - Start"), 1);
}

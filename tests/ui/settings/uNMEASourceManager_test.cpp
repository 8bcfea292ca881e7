// The source manager over a real engine with its profiles in a temporary folder: the list with
// its labels and status lines, the card's buttons while a source is new, running or tested,
// editing per kind, a connectivity test on a pseudo-terminal and the delivery it chooses, and
// the search for newly attached devices.

#include "SourceManagerTestSupport.h"
#include "uDlgSetSourceDelivery.h"
#include "uDlgYesNo.h"
#include "uGlobalParams.h"
#include "uNMEASourceKinds.h"
#include "uNMEASourceManager.h"
#include "uNMEASource_File.h"
#include "uNMEASource_Manual.h"
#include "uNMEASource_MouseClick.h"
#include "uNMEASource_WLS.h"

#include <QApplication>
#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPointer>
#include <QProgressBar>
#include <QPushButton>
#include <QStackedWidget>

#include <gtest/gtest.h>

#include <memory>
#include <vector>

namespace {

// Deferred deletions are delivered by name first, because plain processEvents does not hand them
// out when no event loop is running. What those deletions post in turn is then handled by the
// second call.
void Settle() {
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QApplication::processEvents();
}

// The frame shown on screen over a rig's engine, wired as the main window wires it.
struct TFrameRig {
    // The callbacks are in place before the frame is shown, but the list stays unfilled until Open
    // hands over the sources, so a test can add or change sources between building this rig and
    // opening it.
    explicit TFrameRig(TEngineRig& aRig, bool aExpert = true) : Rig(aRig) {
        Frame = std::make_unique<TFrameNMEASourceManager>();
        Frame->resize(480, 900);
        Frame->SetEngine(aRig.Engine.get());
        Frame->SetExpertModus(aExpert);
        Frame->OnLog = [this](const QString& aMsg, TLogLevel) { Log << aMsg; };
        // The frame does not start a reader itself: it asks its owner. The request is recorded
        // before it is passed to the engine, so Started holds the sources in the order in which
        // they were asked for.
        Frame->OnStartSource = [this](TObject*, TNMEASource* aSource) {
            Started.push_back(aSource);
            Rig.Engine->StartSource(aSource);
        };
        Frame->OnStopSource = [this](TObject*, TNMEASource* aSource) {
            Rig.Engine->StopSource(aSource, true);
        };
        Frame->OnCloseSidebar = [this](TObject*) { ++SidebarClosed; };
        // These three handlers replace whatever the engine had and capture this rig. They check
        // Frame first, since the engine can report while no frame is there.
        aRig.Engine->OnReceiveThreadState = [this](TObject*, int aID, TReadingThreadState aState) {
            if (Frame)
                Frame->UpdateSourceState(aID, aState);
        };
        aRig.Engine->OnScanDetect = [this](TObject*, TNMEASource* aSource, TDeviceArrivalState aState) {
            if (Frame)
                Frame->ScanDetect(aSource, aState);
        };
        aRig.Engine->OnDeviceArrival = [this](TObject*, TNMEASource* aSource, TDeviceArrivalState aState) {
            if (Frame)
                Frame->DeviceArrival(aSource, aState);
        };
        Frame->show();
    }
    // The engine outlives this rig, so its handlers are cleared before the frame goes; left in
    // place they would call into a destroyed object at the next report. Settle then carries out
    // the deletions the frame left pending, while the engine still exists.
    ~TFrameRig() {
        Rig.Engine->OnReceiveThreadState = nullptr;
        Rig.Engine->OnScanDetect = nullptr;
        Rig.Engine->OnDeviceArrival = nullptr;
        Frame.reset();
        Settle();
    }
    void Open() { Frame->SetSources(Rig.Engine->Sources()); }
    // Waits for the page instead of reading it once, so a page change that needs the event loop is
    // also seen. False means the page did not come within WaitFor's own time limit.
    bool On(QWidget* aPage) {
        return WaitFor([&] { return Frame->tcMain->currentWidget() == aPage; });
    }
    QImage Shot() { return Frame->grab().toImage(); }

    // A reference, not a copy: the engine rig must be declared before this one so that it is
    // destroyed after it.
    TEngineRig& Rig;
    std::unique_ptr<TFrameNMEASourceManager> Frame;
    QStringList Log;
    // Not owned. An entry is valid as long as the engine's source list keeps that source.
    std::vector<TNMEASource*> Started;
    int SidebarClosed = 0;
};

// The names come from the row widgets as shown, in list order, so the result covers filtering and
// order as well as the texts. Each row must have its widget: there is no check for null.
QStringList ListedNames(TFrameNMEASourceManager& aFrame) {
    QStringList names;
    for (int i = 0; i < aFrame.lbSources->count(); ++i)
        names << aFrame.ItemWidget(aFrame.lbSources->item(i))->text->text();
    return names;
}

// The serial ports of this machine itself (a /dev/ttyS0, say) get a configured source each, so
// that a search tests only the pseudo-terminals of the test. Returns how many there were.
int OccupyPresentPorts(TEngineRig& aRig) {
    const TCommPorts present = EnumerateCOMPortsPresent();
    int count = 0;
    for (int n = 1; n <= 254; ++n)
        if (present.Contains(CommPortOf(n))) {
            // Port 3, for example, gives a source "Bezet 3" on COM3. A test that compares list
            // counts has to add the returned number to what it expects.
            auto* s = aRig.Add<TNMEASource_COM>(QStringLiteral("Bezet %1").arg(n));
            s->SetCOMPort(QStringLiteral("COM%1").arg(n));
            ++count;
        }
    return count;
}

// Lets the engine see the serial devices there are now, and waits until it has.
bool SettleInventory(TEngineRig& aRig, const std::vector<QString>& aPorts) {
    // This call makes the engine look at the ports; the wait that follows has two conditions, an
    // arrival line in the log for each given port and no connection work outstanding. With an
    // empty list of ports the second condition alone decides.
    aRig.Engine->AutoStartSources();
    return WaitFor(
        [&] {
            // The quotes belong to the text searched for: without the closing one, COM1 would
            // already be satisfied by the line of COM12. The whole log is searched, so an arrival
            // reported before this call counts too.
            for (const QString& port : aPorts)
                if (!aRig.EngineLog.join('\n').contains("COM device '" + port + "' arrived"))
                    return false;
            return aRig.Engine->COMConnectionsSettled();
        },
        std::chrono::seconds(20));
}

bool Green(const QColor& c) {
    return Near(c, cLabelActiveColor);
}
bool Grey(const QColor& c) {
    return Near(c, cLabelInactiveColor, 6);
}
// Takes nearly full red and leaves out softened edges: pure red covering half a pixel on white
// gives about (255, 128, 128), which fails on green and blue. The counts for thin text therefore
// stay far below its real area.
bool Red(const QColor& c) {
    return c.red() > 180 && c.green() < 90 && c.blue() < 90;
}

} // namespace

TEST(TFrameNMEASourceManager, EmptyListsShowTheNoContentPage) {
    {
        // Within each block the engine rig comes before the frame rig, so the frame is gone before
        // its engine. The blocks themselves keep the second engine apart from the first.
        TEngineRig rig;
        TFrameRig f(rig);
        f.Open();
        ASSERT_TRUE(f.On(f.Frame->tiNoContent));
        EXPECT_EQ(f.Frame->lblNoContent->text(), "Er zijn geen koppelingen geconfigureerd");
        EXPECT_TRUE(f.Frame->btnNewSource2->isEnabled());
        EXPECT_FALSE(f.Frame->layoutWait->isVisible());
        const QImage shot = f.Shot();
        SaveShot(shot, "sourcemanager-nocontent.png");
        // The text property alone does not show that anything was painted, so dark pixels are
        // counted within the label's area as well.
        EXPECT_GT(PixelsOf(shot, f.Frame.get(), f.Frame->lblNoContent, Dark), 100);
    }
    {
        // Outside expert mode recordings, typed sentences and mouse clicks are not listed.
        TEngineRig rig;
        // The engine does hold three sources here, yet the frame shows the same page as with none.
        // The page follows the filtered list, and the message stays empty because saying that
        // nothing is configured would be untrue.
        rig.Add<TNMEASource_File>("Logboek");
        rig.Add<TNMEASource_Manual>("Handmatig");
        rig.Add<TNMEASource_MouseClick>("Muis");
        TFrameRig f(rig, false);
        f.Open();
        ASSERT_TRUE(f.On(f.Frame->tiNoContent));
        EXPECT_EQ(f.Frame->lbSources->count(), 0);
        EXPECT_TRUE(f.Frame->lblNoContent->text().isEmpty());
    }
}

TEST(TFrameNMEASourceManager, ListShowsKindsLabelsAndStatusLines) {
    TLogRig log;
    TEngineRig rig;
    TPtyDevice gpsDevice(RMC + GGA);
    auto* gps = rig.Add<TNMEASource_COM>("GPS");
    gps->SetDeviceType(TDeviceType::dtGPS);
    gps->SetCOMPort(gpsDevice.Port);
    gps->Options().SetForNavigationData(true);
    auto* net = rig.Add<TNMEASource_TCP>("Boordnet");
    net->SetHost("127.0.0.1");
    net->SetPort(10110);
    net->Options().SetForNavigationData(true);
    net->Options().SetForAISData(true);
    auto* track = rig.Add<TNMEASource_File>("Logboek");
    track->SetFilename(rig.Dir.Path() + "/rondje.nmea");
    track->SetMessage("Bestand niet gevonden");
    rig.Add<TNMEASource_MouseClick>("Muis");
    // Availability is set by hand, which gives the two rows their "connected" lines without a
    // connectivity test and without a server listening on the port.
    gps->SetPortAvailable(true);
    net->SetHostAvailable(true);

    TFrameRig f(rig, true);
    f.Open();
    ASSERT_TRUE(f.On(f.Frame->tiContent));
    // The rows follow the order in which the sources were added, not their names or kinds.
    EXPECT_EQ(ListedNames(*f.Frame), QStringList({"GPS", "Boordnet", "Logboek", "Muis"}));

    TSourceListItem* gpsItem = f.Frame->ItemWidgetOfSource(gps->ID());
    TSourceListItem* netItem = f.Frame->ItemWidgetOfSource(net->ID());
    TSourceListItem* trackItem = f.Frame->ItemWidgetOfSource(track->ID());
    ASSERT_TRUE(gpsItem && netItem && trackItem);
    // The GPS source is set to deliver navigation data and gets the row style with labels; the
    // recording has no delivery set and gets the style without them.
    EXPECT_EQ(gpsItem->property("styleLookup").toString(), "listboxitemstyle_source_labels_nobuttons");
    EXPECT_EQ(trackItem->property("styleLookup").toString(), "listboxitemstyle_source_nobuttons");
    EXPECT_TRUE(gpsItem->labelNAV->isVisible());
    EXPECT_FALSE(gpsItem->labelAIS->isVisible());
    EXPECT_TRUE(netItem->labelNAV->isVisible());
    EXPECT_TRUE(netItem->labelAIS->isVisible());
    EXPECT_FALSE(trackItem->labelNAV->isVisible());
    EXPECT_EQ(gpsItem->detail->text(), "GPS verbonden met " + gpsDevice.Port);
    EXPECT_EQ(netItem->detail->text(), "Verbonden met server op 127.0.0.1");
    // A recording not found at its last test says so, in red.
    EXPECT_EQ(trackItem->detail->text(), "Bestand niet gevonden");
    EXPECT_EQ(trackItem->detail->property("fontColor").toUInt(), TFrameNMEASourceManager::cStatusErrorColor);
    EXPECT_TRUE(trackItem->detail->isVisible());
    EXPECT_FALSE(trackItem->layoutProgress->isVisible());
    // The label is visible because of the option, but grey because nothing is being received yet.
    // Visibility and colour are two separate statements.
    EXPECT_EQ(gpsItem->labelNAV->property("fillColor").toUInt(), cLabelInactiveColor);

    // The GPS starts, is chosen as the navigation supplier and turns its label green.
    rig.Sources().SetPreferredNavigationSourceID(gps->ID());
    rig.Engine->StartSource(gps);
    // Running and delivering are waited for one after the other, since a reader that has started
    // has not necessarily received a usable sentence. The colour is checked after both.
    ASSERT_TRUE(WaitFor([&] { return gps->GetIsRunning(); }, std::chrono::seconds(15)));
    ASSERT_TRUE(WaitFor([&] { return gps->Helpers().fDeliversNavigationData; }, std::chrono::seconds(15)));
    // Reports the state once more by hand, so the row is brought up to date after the delivery
    // flag was set and not just at the moment the reader started.
    f.Frame->UpdateSourceState(gps->ID(), TReadingThreadState::rtsStarted);
    // While the waits ran, the device watcher may have seen the terminal arrive and rebuilt
    // the list, so every row is looked up again.
    gpsItem = f.Frame->ItemWidgetOfSource(gps->ID());
    netItem = f.Frame->ItemWidgetOfSource(net->ID());
    ASSERT_TRUE(gpsItem && netItem);
    EXPECT_EQ(gpsItem->labelNAV->property("fillColor").toUInt(), cLabelActiveColor);
    EXPECT_EQ(gpsItem->detail->text(), "GPS ontvangt op " + gpsDevice.Port);
    EXPECT_EQ(netItem->labelNAV->property("fillColor").toUInt(), cLabelInactiveColor);

    // A failed test of the server shows its diagnosis in red.
    net->SetDiagCode(TConnectivityDiagCode::cdcTCPConnectionFailed);
    f.Frame->UpdateConnectivityStatus_ListItem(f.Frame->ItemOfSource(net->ID()), false);
    netItem = f.Frame->ItemWidgetOfSource(net->ID());
    EXPECT_EQ(netItem->detail->text(), "Kan geen verbinding maken met de server");
    EXPECT_EQ(netItem->detail->property("fontColor").toUInt(), TFrameNMEASourceManager::cStatusErrorColor);

    gpsItem = f.Frame->ItemWidgetOfSource(gps->ID());
    ASSERT_TRUE(gpsItem);
    const QImage shot = f.Shot();
    SaveShot(shot, "sourcemanager-list.png");
    // The limits are lower bounds, not exact counts, because fonts and smoothing differ between
    // machines. A filled label must give hundreds of pixels, while thin text needs a few dozen at
    // most.
    EXPECT_GT(PixelsOf(shot, f.Frame.get(), gpsItem->labelNAV, Green), 200) << "active label drawn green";
    EXPECT_GT(PixelsOf(shot, f.Frame.get(), netItem->labelAIS, Grey), 200) << "inactive label drawn grey";
    EXPECT_GT(PixelsOf(shot, f.Frame.get(), netItem->detail, Red), 20) << "the error line is red";
    EXPECT_GT(PixelsOf(shot, f.Frame.get(), gpsItem->text, Dark), 30) << "the name is drawn";

    // Outside expert mode only the serial, network and location sources stay.
    f.Frame->SetExpertModus(false);
    f.Frame->Display();
    EXPECT_EQ(ListedNames(*f.Frame), QStringList({"GPS", "Boordnet"}));

    // A running reader keeps the source from being deleted, without a word.
    f.Frame->EditSource(gps);
    ASSERT_TRUE(f.On(f.Frame->tiSource));
    EXPECT_FALSE(f.Frame->btnDelete->isEnabled());
    EXPECT_FALSE(f.Frame->btnStart->isEnabled());
    EXPECT_TRUE(f.Frame->btnStop->isEnabled());
    EXPECT_FALSE(f.Frame->btnSave->isEnabled());
    EXPECT_FALSE(f.Frame->editDisplayName->isEnabled());
    // Called directly, past the disabled button and the question, to show that the deletion itself
    // refuses a running source. The answer to a question can arrive after the source was started,
    // so the button's state is not enough.
    f.Frame->DeleteConfirmed(gps->ID());
    EXPECT_TRUE(rig.Sources().Contains(gps));

    f.Frame->btnStop->click();
    // The source's own flag and the engine's list of threads are both awaited, since the one can
    // change before the other.
    ASSERT_TRUE(WaitFor([&] { return !gps->GetIsRunning() && rig.Engine->SourceThreads().Count() == 0; },
                        std::chrono::seconds(15)));
    // The wait above looks at the engine and not at the card, so the stopped state is reported to
    // the frame before the buttons are read.
    f.Frame->UpdateSourceState(gps->ID(), TReadingThreadState::rtsStopped);
    EXPECT_TRUE(f.Frame->btnStart->isEnabled());
    EXPECT_EQ(f.Frame->btnStart->property("styleLookup").toString(), "pro_btnroundrect_green");
    EXPECT_FALSE(f.Frame->btnStop->isEnabled());
    EXPECT_TRUE(f.Frame->btnDelete->isEnabled());
}

TEST(TFrameNMEASourceManager, NewSourceStartsWithTheLowestFreeIdAndBackDestroysIt) {
    TEngineRig rig;
    rig.Add<TNMEASource_TCP>("Een");
    auto* second = rig.Add<TNMEASource_TCP>("Twee");
    rig.Add<TNMEASource_TCP>("Drie");
    // The three sources got ids 0, 1 and 2 in order. Removing the middle one leaves a gap, which
    // tells the lowest free id, 1, apart from the next id after the last, 3.
    rig.Sources().DeleteSource(second); // ids 0 and 2 are left
    rig.Sources().SaveToFile();
    TFrameRig f(rig);
    f.Open();
    ASSERT_TRUE(f.On(f.Frame->tiContent));

    // Back on a new source destroys it; the list stays as it was.
    f.Frame->btnSource_TCP->click();
    ASSERT_TRUE(f.On(f.Frame->tiSource));
    QPointer<QObject> watch; // the new source is no QObject: its absence is seen in the list
    TNMEASource* fresh = f.Frame->CurrentSource();
    ASSERT_NE(fresh, nullptr);
    // Until it is saved or started, a new source is held by the card alone and is absent from the
    // engine's list. That is why going back can drop it without touching the profiles.
    EXPECT_TRUE(fresh->GetIsNew());
    EXPECT_FALSE(rig.Sources().Contains(fresh));
    EXPECT_EQ(f.Frame->editDisplayName->text(), "Apparaat op TCP netwerk");
    EXPECT_FALSE(f.Frame->btnStart->isEnabled()) << "a new source is saved or started through Start only";
    EXPECT_TRUE(f.Frame->btnSave->isEnabled());
    EXPECT_TRUE(f.Frame->btnTestSource->isEnabled());
    EXPECT_FALSE(f.Frame->btnDelete->isEnabled());
    EXPECT_FALSE(f.Frame->btnStop->isEnabled());
    const QImage card = f.Shot();
    SaveShot(card, "sourcemanager-card-tcp.png");
    EXPECT_GT(PixelsOf(card, f.Frame.get(), f.Frame->editDisplayName, Dark), 30);
    // After this click the pointer fresh refers to a destroyed source and must not be read; the
    // checks below use the frame and the list instead.
    f.Frame->btnBack->click();
    ASSERT_TRUE(f.On(f.Frame->tiContent));
    EXPECT_EQ(f.Frame->CurrentSource(), nullptr);
    EXPECT_EQ(rig.Sources().Count(), 2);

    // The TCP port field while typing.
    f.Frame->btnSource_TCP->click();
    ASSERT_TRUE(f.On(f.Frame->tiSource));
    EXPECT_EQ(f.Frame->editDisplayName->text(), "Apparaat op TCP netwerk");
    // The texts are put in with setText, which a validator on the field does not filter, so the
    // corrections come from the frame's reaction to the change. 70000 is cut to the highest port
    // number, -5 is raised to 0 and 12a loses its letter. The last entry has to be a valid port:
    // it stays in the field and is expected on the started source below.
    const struct {
        const char* Typed;
        const char* Shown;
    } ports[] = {{"70000", "65535"}, {"-5", "0"}, {"12a", "12"}, {"10110", "10110"}};
    for (const auto& p : ports) {
        SCOPED_TRACE(p.Typed);
        f.Frame->editTCPPort->setText(QString::fromLatin1(p.Typed));
        EXPECT_EQ(f.Frame->editTCPPort->text(), QString::fromLatin1(p.Shown));
        // Replacing the text of a field moves its cursor; it must end behind the last digit, or
        // the user's next digit would land in the wrong place.
        EXPECT_EQ(f.Frame->editTCPPort->cursorPosition(), f.Frame->editTCPPort->text().size());
    }
    f.Frame->editTCPHost->setText("127.0.0.1");
    f.Frame->cbForNavigationData->setChecked(true);

    // Start adds it under the lowest free id, saves the profiles and asks to start it.
    f.Frame->btnSave->setEnabled(true);
    f.Frame->btnStart->setEnabled(
        true); // the button is off for a new source; its click is the path under test
    f.Frame->btnStartClick();
    TNMEASource* added = f.Frame->CurrentSource();
    ASSERT_NE(added, nullptr);
    EXPECT_TRUE(rig.Sources().Contains(added));
    // The id freed by the deleted second source is used again.
    EXPECT_EQ(added->ID(), 1);
    EXPECT_FALSE(added->GetIsNew());
    ASSERT_EQ(f.Started.size(), 1u);
    EXPECT_EQ(f.Started.front(), added);
    EXPECT_TRUE(f.Log.contains("User: starts source from cardview"));
    auto* tcp = dynamic_cast<TNMEASource_TCP*>(added);
    ASSERT_NE(tcp, nullptr);
    EXPECT_EQ(tcp->Port(), 10110);
    EXPECT_EQ(tcp->Host(), "127.0.0.1");
    EXPECT_TRUE(tcp->Options().ForNavigationData());
    // Neither of the two sources saved earlier has this name, so finding it shows that Start wrote
    // the profiles too.
    EXPECT_TRUE(rig.ProfilesText().contains("Apparaat op TCP netwerk"));
    // The start handler of the rig started a real reader. It is stopped, and its thread awaited,
    // before the frame and the engine are taken down.
    rig.Engine->StopSource(added, true);
    ASSERT_TRUE(WaitFor([&] { return rig.Engine->SourceThreads().Count() == 0; }, std::chrono::seconds(15)));
}

TEST(TFrameNMEASourceManager, DeleteAsksAndRemovesAStoppedSource) {
    TEngineRig rig;
    auto* a = rig.Add<TNMEASource_TCP>("Weg ermee");
    rig.Add<TNMEASource_TCP>("Blijft");
    TFrameRig f(rig);
    f.Open();
    f.Frame->EditSource(a);
    ASSERT_TRUE(f.On(f.Frame->tiSource));
    // An assertion and not an expectation: clicking a disabled button does nothing, and the wait
    // for the question would then run to its end.
    ASSERT_TRUE(f.Frame->btnDelete->isEnabled());
    f.Frame->btnDelete->click();
    // The click returns while the question is open, so the test can look the dialog up through
    // Current and answer it. Visibility is awaited as well as existence.
    ASSERT_TRUE(WaitFor([&] { return TDlgConfirm::Current() && TDlgConfirm::Current()->isVisible(); }));
    TDlgConfirm* ask = TDlgConfirm::Current();
    EXPECT_EQ(ask->lblTitle->text(), "Verwijder koppeling");
    EXPECT_EQ(ask->lblBody->text(), "Koppeling \"Weg ermee\" verwijderen?");
    ask->btnOK->click();
    // Once the count has dropped, the pointer a is no longer valid and nothing below uses it.
    ASSERT_TRUE(WaitFor([&] { return rig.Sources().Count() == 1; }));
    EXPECT_EQ(f.Frame->CurrentSource(), nullptr);
    ASSERT_TRUE(f.On(f.Frame->tiContent));
    EXPECT_EQ(ListedNames(*f.Frame), QStringList({"Blijft"}));
    EXPECT_FALSE(rig.ProfilesText().contains("Weg ermee"));
}

// A connectivity test on a serial device that sends only GPS, only AIS or only own-ship AIS
// reports chooses what the source delivers.
TEST(TFrameNMEASourceManager, TestOnASerialDeviceChoosesTheDelivery) {
    // The third case is the least obvious one: own-ship reports arrive as AIS sentences but
    // describe the own vessel, so they switch on navigation data and its VDO option and leave AIS
    // off.
    const struct {
        const char* Why;
        QByteArray Sentences;
        bool Nav, AIS, VDO;
        const char* Status;
    } cases[] = {
        {"GPS only", RMC + GGA, true, false, false, "OK"},
        {"AIS only", VDM, false, true, false, "OK"},
        {"own-ship reports only", VDO, true, false, true, "OK"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Why);
        TEngineRig rig;
        TPtyDevice device(c.Sentences);
        TFrameRig f(rig);
        f.Open();
        f.Frame->btnSource_COM->click();
        ASSERT_TRUE(f.On(f.Frame->tiSource));
        TNMEASource* source = f.Frame->CurrentSource();
        ASSERT_NE(source, nullptr);
        // Test asks for a port and a rate first.
        f.Frame->btnTestSourceClick();
        EXPECT_EQ(f.Frame->lblConnectivityError->text(), "Selecteer een poort");
        f.Frame->FillComPorts();
        int index = -1;
        // The port is matched on the item's data for an exact comparison. The visible text merely
        // starts with the port name, so a search by prefix could take COM12 for COM1.
        for (int i = 0; i < f.Frame->cbCOM_Port->count(); ++i)
            if (f.Frame->cbCOM_Port->itemData(i, Qt::UserRole + 2).toString() == device.Port)
                index = i;
        ASSERT_GE(index, 0) << "the pseudo-terminal is offered under its COM name";
        EXPECT_TRUE(f.Frame->cbCOM_Port->itemText(index).startsWith(device.Port));
        f.Frame->cbCOM_Port->setCurrentIndex(index);
        // Index -1 takes away any preselected rate; with one still selected the message about the
        // rate could not appear.
        f.Frame->cbCOM_Baud->setCurrentIndex(-1);
        f.Frame->btnTestSourceClick();
        EXPECT_EQ(f.Frame->lblConnectivityError->text(), "Selecteer een baudrate");
        f.Frame->cbCOM_Baud->setCurrentText("4800");
        f.Frame->btnTestSource->click();
        // The start has to be seen before the end is awaited: the wait for the end would otherwise
        // succeed at once, on a test that had not begun.
        ASSERT_TRUE(WaitFor([&] { return source->GetIsTesting(); }));
        EXPECT_FALSE(f.Frame->btnTestSource->isEnabled());
        EXPECT_FALSE(f.Frame->btnSave->isEnabled());
        EXPECT_TRUE(f.Frame->aniTest->isVisible());
        // Testing and checking connectivity are separate states, and the card's final contents are
        // read after both have ended.
        ASSERT_TRUE(WaitFor([&] { return !source->GetIsTesting() && !source->GetIsCheckingConnectivity(); },
                            std::chrono::seconds(40)));
        // The check boxes and the source's options are compared separately, because the result has
        // to reach both the card and the source behind it.
        EXPECT_EQ(f.Frame->cbForNavigationData->isChecked(), c.Nav);
        EXPECT_EQ(f.Frame->cbForAISdata->isChecked(), c.AIS);
        EXPECT_EQ(source->Options().ForNavigationData(), c.Nav);
        EXPECT_EQ(source->Options().ForAISData(), c.AIS);
        EXPECT_EQ(source->Options().ForNavigationData_VDO(), c.VDO);
        EXPECT_EQ(f.Frame->lblConnectivityError->text(), QString::fromLatin1(c.Status));
        EXPECT_FALSE(f.Frame->aniTest->isVisible());
        EXPECT_TRUE(f.Frame->btnSave->isEnabled());
        EXPECT_TRUE(
            f.Log.contains(QStringLiteral("Connectivity test for '%1' - start").arg(source->DisplayName())));
        // The text is turned into a std::string first, since comparing two char pointers would
        // compare addresses and not the words.
        if (std::string(c.Why) == "GPS only") {
            const QImage shot = f.Shot();
            SaveShot(shot, "sourcemanager-card-com.png");
            EXPECT_GT(PixelsOf(shot, f.Frame.get(), f.Frame->lblConnectivityError, Dark), 10);
        }
    }
}

// Going back during a test cancels it: nothing of it reaches the card afterwards, also not
// when the frame goes right after.
TEST(TFrameNMEASourceManager, ACancelledTestCallsNothing) {
    TEngineRig rig;
    // A device that sends nothing keeps the test waiting for data, which leaves time to cancel it
    // while it is running.
    TPtyDevice silent;
    // This source is configured and belongs to the engine, so going back does not destroy it, and
    // its flags can still be read after both the card and the frame are gone.
    auto* com = rig.Add<TNMEASource_COM>("Stil");
    com->SetCOMPort(silent.Port);
    com->SetBaudRate(TBaudRate::br4800);
    {
        TFrameRig f(rig);
        f.Open();
        f.Frame->EditSource(com);
        ASSERT_TRUE(f.On(f.Frame->tiSource));
        f.Frame->btnTestSource->click();
        ASSERT_TRUE(WaitFor([&] { return com->GetIsTesting(); }));
        f.Frame->btnBack->click();
        // Read directly after the click, without a wait: cancelling must be complete when the
        // click returns.
        EXPECT_FALSE(com->GetIsTesting());
        EXPECT_FALSE(com->GetIsCheckingConnectivity());
        ASSERT_TRUE(f.On(f.Frame->tiContent));
        // Gives a late result the chance to arrive, in thirty rounds of at most 20 ms each.
        // Without them the log would be clean simply because queued calls had not been handled
        // yet.
        for (int i = 0; i < 30; ++i)
            QApplication::processEvents(QEventLoop::AllEvents, 20);
        EXPECT_FALSE(f.Log.join('\n').contains("result:"));
    }
    {
        // Held by pointer so that the test decides when the frame goes, while the engine and the
        // source live on.
        auto frame = std::make_unique<TFrameRig>(rig);
        frame->Open();
        frame->Frame->EditSource(com);
        frame->Frame->btnTestSource->click();
        ASSERT_TRUE(WaitFor([&] { return com->GetIsTesting(); }));
        frame.reset(); // the frame goes with its test running
        EXPECT_FALSE(com->GetIsCheckingConnectivity());
        // A callback left over from the running test would reach the destroyed frame in these
        // rounds. Getting through them is itself part of the check.
        for (int i = 0; i < 30; ++i)
            QApplication::processEvents(QEventLoop::AllEvents, 20);
    }
}

// The search over three pseudo-terminals: none, one and two devices that talk.
TEST(TFrameNMEASourceManager, DetectionFindsNoneOneOrTwoDevices) {
    // The singular text belongs to exactly one found device. With none found the plural is shown
    // on a button that is off.
    const struct {
        int Talking;
        bool StartEnabled;
        const char* StartText;
    } cases[] = {{0, false, "Start de koppelingen"},
                 {1, true, "Start de koppeling"},
                 {2, true, "Start de koppelingen"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Talking);
        TEngineRig rig;
        const int occupied = OccupyPresentPorts(rig);
        std::vector<std::unique_ptr<TPtyDevice>> devices;
        std::vector<QString> ports;
        for (int i = 0; i < 3; ++i) {
            // The first Talking devices send position and AIS sentences and the rest stay silent:
            // with 1, the first talks and the other two are tested in vain.
            devices.push_back(std::make_unique<TPtyDevice>(i < c.Talking ? RMC + VDM : QByteArray()));
            ports.push_back(devices.back()->Port);
        }
        // Their arrival would cancel the search: let them be seen first.
        ASSERT_TRUE(SettleInventory(rig, ports));
        TFrameRig f(rig);
        f.Open();
        f.Frame->OpenSettingsPopup();
        f.Frame->btnGoDetectDevices->click();
        ASSERT_TRUE(f.On(f.Frame->tiNoContent));
        // A device that comes or goes cancels the search: the engine's log says which.
        EXPECT_TRUE(rig.Engine->DetectInProgress()) << rig.EngineLog.join('\n').toStdString();
        EXPECT_TRUE(f.Frame->layoutWait->isVisible());
        EXPECT_FALSE(f.Frame->btnDetectDevices->isEnabled());
        // The machine's own ports are taken by configured sources, which leaves the three
        // pseudo-terminals.
        EXPECT_EQ(f.Frame->lbPortsToTest->count(), 3);
        EXPECT_EQ(f.Frame->lblWait->text(), "Poorten worden getest...");
        EXPECT_EQ(f.Frame->lbPortsToTest->height(), 3 * TFrameNMEASourceManager::cPortItemHeight + 4);
        const QImage searching = f.Shot();
        SaveShot(searching, QStringLiteral("sourcemanager-search-%1.png").arg(c.Talking));
        EXPECT_GT(PixelsOf(searching, f.Frame.get(), f.Frame->lbPortsToTest, Dark), 50);

        // A second request while the search runs changes nothing.
        f.Frame->StartDetection();
        EXPECT_EQ(f.Frame->lbPortsToTest->count(), 3);

        // The buttons under the list appear when the last port is done, so they serve as the sign
        // that the search has ended. A silent port takes its full test time, hence the long limit.
        ASSERT_TRUE(
            WaitFor([&] { return f.Frame->layoutWaitButtons->isVisible(); }, std::chrono::seconds(60)));
        EXPECT_TRUE(f.Frame->btnDetectDevices->isEnabled());
        EXPECT_FALSE(f.Frame->aniWait->isVisible());
        EXPECT_FALSE(f.Frame->layoutTestCancelled->isVisible());
        EXPECT_EQ(f.Frame->btnReadyStart->isEnabled(), c.StartEnabled);
        EXPECT_EQ(f.Frame->btnReadyStart->text(), QString::fromLatin1(c.StartText));
        int found = 0;
        // A line with "Geen NMEA" is left out even if it also contains the word for found, so that
        // a negative result is not counted as a device.
        for (int i = 0; i < f.Frame->lbPortsToTest->count(); ++i)
            if (f.Frame->lbPortsToTest->item(i)->text().contains("gevonden") &&
                !f.Frame->lbPortsToTest->item(i)->text().contains("Geen NMEA"))
                ++found;
        EXPECT_EQ(found, c.Talking);
        if (c.Talking == 2) {
            // One click starts both new sources but closes the sidebar once, not once per source.
            // The readers are real and are stopped before the rigs go.
            f.Frame->btnReadyStart->click();
            EXPECT_EQ(f.Started.size(), 2u);
            EXPECT_EQ(f.SidebarClosed, 1);
            for (TNMEASource* s : f.Started)
                rig.Engine->StopSource(s, true);
            ASSERT_TRUE(
                WaitFor([&] { return rig.Engine->SourceThreads().Count() == 0; }, std::chrono::seconds(15)));
        } else {
            f.Frame->btnReadyShow->click();
            // Silent ports leave no source behind: with one talking device and two occupied ports,
            // for instance, three rows are expected.
            EXPECT_EQ(f.Frame->lbSources->count(), occupied + c.Talking);
        }
    }
}

// A device that arrives during the search cancels it; the frame says why.
TEST(TFrameNMEASourceManager, AnArrivalCancelsTheSearch) {
    TEngineRig rig;
    OccupyPresentPorts(rig);
    TPtyDevice silent;
    // The silent terminal's own arrival is dealt with first, so that the arrival reported below is
    // the one that ends the search.
    ASSERT_TRUE(SettleInventory(rig, {silent.Port}));
    TFrameRig f(rig);
    f.Open();
    f.Frame->btnGoDetectDevices->click();
    ASSERT_TRUE(f.On(f.Frame->tiNoContent));
    ASSERT_TRUE(rig.Engine->DetectInProgress());
    // The arrival is reported straight to the engine, for a port that need not exist, and reaches
    // the frame through the rig's handlers.
    rig.Engine->fcpDeviceArrival(nullptr, "COM99");
    ASSERT_TRUE(WaitFor([&] { return f.Frame->layoutTestCancelled->isVisible(); }));
    EXPECT_EQ(f.Frame->lblTestCancelled->text(), "Zoeken afgebroken: er is een apparaat aangesloten.");
    EXPECT_TRUE(f.Frame->btnDetectDevices->isEnabled());
    EXPECT_TRUE(f.Frame->btnReadyShow->isEnabled());
}

// Without a port free of configured sources the search ends at once.
TEST(TFrameNMEASourceManager, NothingToSearchEndsAtOnce) {
    TEngineRig rig;
    OccupyPresentPorts(rig);
    // No arrivals are expected, so this waits just for the engine to finish its connection work.
    ASSERT_TRUE(SettleInventory(rig, {}));
    TFrameRig f(rig);
    f.Open();
    f.Frame->btnGoDetectDevices->click();
    ASSERT_TRUE(f.On(f.Frame->tiNoContent));
    // The same panel serves an aborted search and one with nothing to test; its text tells them
    // apart. The waiting panel must not remain beside it.
    ASSERT_TRUE(WaitFor([&] { return f.Frame->layoutTestCancelled->isVisible(); }));
    EXPECT_EQ(f.Frame->lblTestCancelled->text(), "Geen nieuwe apparaten gevonden.");
    EXPECT_FALSE(f.Frame->layoutWait->isVisible());
}

TEST(TFrameNMEASourceManager, AISOptionsAreSavedOnlyForAnAISSource) {
    TEngineRig rig;
    auto* ais = rig.Add<TNMEASource_COM>("AIS");
    ais->SetDeviceType(TDeviceType::dtAIS);
    auto* gps = rig.Add<TNMEASource_COM>("GPS");
    gps->SetDeviceType(TDeviceType::dtGPS);
    TFrameRig f(rig);
    int saved = 0;
    f.Frame->OnSaveAISSettings = [&](TObject*) { ++saved; };
    f.Open();
    // Turning the name off also turns off the course label's box, which depends on it. Set through
    // the frame's own setter, this must not come back to the owner as a change to save.
    f.Frame->SetAISShow_Name(false);
    EXPECT_FALSE(f.Frame->cbAISShowLabel_CoG->isEnabled());
    EXPECT_EQ(saved, 0) << "the owner's own setting is no change of the user";
    f.Frame->EditSource(gps);
    // The box really changes state here, so the missing save is due to the GPS source on the card
    // and not to a toggle that never happened.
    f.Frame->cbAISShowTrail->setChecked(!f.Frame->cbAISShowTrail->isChecked());
    EXPECT_EQ(saved, 0);
    f.Frame->EditSource(ais);
    ASSERT_TRUE(f.On(f.Frame->tiSource));
    EXPECT_EQ(f.Frame->tcInfo_COM->currentWidget(), f.Frame->tiInfoAIS);
    EXPECT_EQ(f.Frame->rectInfo->height(), 260);
    // The name was turned off above, so checking it is a real change; setting a box to the state
    // it already has sends no signal. The count of exactly 1 also shows that the earlier toggle
    // was not saved after all.
    f.Frame->cbAISShowLabel_Name->setChecked(true);
    EXPECT_EQ(saved, 1);
    EXPECT_TRUE(f.Frame->cbAISShowLabel_CoG->isEnabled());
    EXPECT_TRUE(f.Frame->GetAISShow_Name());
}

// The popups: the list settings follow and change the source list, the new-source popup shows
// its expert group only in expert mode, and the traffic popup lists what the source received.
TEST(TFrameNMEASourceManager, PopupsShowAndChangeTheListSettings) {
    TEngineRig rig;
    auto* gps = rig.Add<TNMEASource_COM>("GPS");
    // Sentences and traffic are put on the source by hand, so the popup can be checked without a
    // device or a running reader.
    gps->SetSentenceTypes(TSentenceTypes{TSentenceType::stRMC, TSentenceType::stVDO});
    gps->SetDetectedTraffic(TTrafficTypes{TTrafficType::ttNMEAData, TTrafficType::ttNavigationData});
    rig.Sources().SetAutoDetect(true);
    TFrameRig f(rig);
    f.Open();
    ASSERT_TRUE(f.On(f.Frame->tiContent));

    f.Frame->btnSettings->click();
    EXPECT_TRUE(f.Frame->popupSettings->isVisible());
    EXPECT_EQ(f.Frame->popupSettings->height(), 232);
    EXPECT_FALSE(f.Frame->cbUseChecksumValidation->isVisible());
    EXPECT_TRUE(f.Frame->cbAutoDetect->isChecked());
    // One change does three things: it closes the popup, sets the option in the source list and
    // writes the profiles.
    f.Frame->cbAutoDetect->setChecked(false);
    EXPECT_FALSE(f.Frame->popupSettings->isVisible());
    EXPECT_FALSE(rig.Sources().AutoDetect());
    EXPECT_TRUE(rig.ProfilesText().contains("\"autodetect\": false")) << "and saved";

    f.Frame->btnNewSource->click();
    EXPECT_TRUE(f.Frame->popupSources->isVisible());
    EXPECT_TRUE(f.Frame->layoutExpert->isVisible());
    f.Frame->popupSources->hide();
    // The popup is closed before the mode changes and opened again after it, since the expert
    // group is judged on the popup as it opens.
    f.Frame->SetExpertModus(false);
    f.Frame->btnNewSource->click();
    EXPECT_FALSE(f.Frame->layoutExpert->isVisible());
    EXPECT_FALSE(f.Frame->btnSource_WLS->text().contains("Windows"));
    f.Frame->popupSources->hide();

    f.Frame->EditSource(gps);
    ASSERT_TRUE(f.On(f.Frame->tiSource));
    EXPECT_EQ(f.Frame->btnInfo_Traffic->toolTip(), QStringLiteral("SourceID: %1").arg(gps->ID()));
    f.Frame->btnInfo_Traffic->click();
    ASSERT_EQ(f.Frame->lbEncounteredSentences->count(), 2);
    EXPECT_EQ(f.Frame->lbEncounteredSentences->item(0)->text(), "RMC");
    EXPECT_EQ(f.Frame->lbEncounteredSentences->item(1)->text(), "VDO");
    ASSERT_EQ(f.Frame->lbTrafficTypes->count(), 2);
    EXPECT_EQ(f.Frame->lbTrafficTypes->item(0)->text(), "NMEA data");
    EXPECT_EQ(f.Frame->lbTrafficTypes->item(1)->text(), "Navigatie data");
    EXPECT_TRUE(f.Frame->btnClearSentenceTypes->isEnabled());
    // Clearing works on the source and not merely on the shown list. The popup is then opened
    // again to see the page for an empty set.
    f.Frame->btnClearSentenceTypes->click();
    EXPECT_TRUE(gps->SentenceTypes().IsEmpty());
    f.Frame->btnInfo_Traffic->click();
    EXPECT_EQ(f.Frame->tcTraffic->currentIndex(), 1) << "the page with \"Geen zinnen ontvangen\"";
    EXPECT_FALSE(f.Frame->btnClearSentenceTypes->isEnabled());
    f.Frame->popupTraffic->hide();
}

// A recording's progress shows in its list item; a stop brings the file name back.
TEST(TFrameNMEASourceManager, PlaybackProgressInTheListItem) {
    TEngineRig rig;
    auto* track = rig.Add<TNMEASource_File>("Logboek");
    track->SetFilename(rig.Dir.Path() + "/rondje.nmea");
    TFrameRig f(rig);
    f.Open();
    TSourceListItem* item = f.Frame->ItemWidgetOfSource(track->ID());
    ASSERT_NE(item, nullptr);
    f.Frame->UpdateProgress(track->ID(), 500, 0);
    // isHidden asks whether the widget itself was hidden, apart from its parents, so the check
    // does not depend on the row being on screen.
    EXPECT_FALSE(item->layoutProgress->isHidden());
    EXPECT_TRUE(item->detail->isHidden());
    EXPECT_EQ(item->progressbar->maximum(), 500);
    // The second argument is the total and the third the position reached. The label beside the
    // bar follows the position, 120, and not the total of 500.
    f.Frame->UpdateProgress(track->ID(), 500, 120);
    EXPECT_EQ(item->progressbar->value(), 120);
    EXPECT_EQ(item->max->text(), "120");
    f.Frame->UpdateSourceState(track->ID(), TReadingThreadState::rtsStopped);
    EXPECT_TRUE(item->layoutProgress->isHidden());
    EXPECT_FALSE(item->detail->isHidden());
    // Reports for a source of another kind change nothing.
    EXPECT_NO_FATAL_FAILURE(f.Frame->UpdateProgress(track->ID() + 10, 5, 0));
}

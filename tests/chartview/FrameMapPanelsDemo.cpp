// Shows the map frame's panels over a chart from a loopback tile server: a harbour marker with
// its info box, a side page beside the chart, a floating window and the marker status bar.
// Saves what the window shows to the file named on the command line (default
// framemappanelsdemo.png).

#include "SeaChartFixture.h"
#include "uCustomContentFrame.h"
#include "uFrameMap.h"
#include "uMarkerAccess.h"
#include "uOverlays.h"
#include "uSettingsObject.h"

#include <QApplication>
#include <QDir>
#include <QLabel>
#include <QPainter>
#include <QTimer>
#include <QVBoxLayout>

namespace {

// Not constructed directly by main, which asks the frame's FrameFloatFactory for it; owner, name
// and ini are passed straight on to the base.
class TDemoWindow : public TFrameFloatCustom {
public:
    TDemoWindow(QWidget* aOwner, const QString& aName, const QString& aIni)
        : TFrameFloatCustom(aOwner, aName, aIni) {
        lblTitle->setText(QStringLiteral("Ankerwacht"));
    }
    bool MultipleInstancesAllowed() const override { return false; }
};

// Created without an owner and handed to the frame through AddPage; main keeps no pointer to it.
class TDemoPage : public TCustomContentFrame {
public:
    TDemoPage() : TCustomContentFrame(nullptr) {
        // Reuses a vertical layout if layoutContent has one; the cast also gives null when there
        // is no layout at all. The stretch added last keeps the label at the top.
        auto* layout = qobject_cast<QVBoxLayout*>(layoutContent->layout());
        if (!layout)
            layout = new QVBoxLayout(layoutContent);
        auto* label = new QLabel(
            QStringLiteral("<h3>Jachthaven Sixhaven</h3>Marifoonkanaal 31<br>Telefoon 020 1234567"),
            layoutContent);
        layout->addWidget(label);
        layout->addStretch();
    }
};

} // namespace

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    const QString output =
        argc > 1 ? QString::fromLocal8Bit(argv[1]) : QStringLiteral("framemappanelsdemo.png");

    THttpTestServer server;
    TTempDir dir;
    WriteDemoChart(dir, server, false);
    dir.Write("main.ini", ("[Overlays]\nRootDir=" + dir.File("overlays") + "\n").toUtf8());
    Settings = new TSettings(dir.File("main.ini"), nullptr);

    auto* frame = new TFrameMap();
    frame->resize(1280, 760);
    frame->CheckHostAsync = nullptr;
    frame->Initialize();
    frame->InitializeOverlays();
    frame->ShowMap(false);
    frame->Map->setCenter(52.38, 4.90);
    frame->Map->SetZoom(13);
    frame->show();

    TECShapes* harbours = frame->ShapesGroup(TGroupTypeHelper::ToString(TGroupType::gtHarbours));
    TECShapeMarker* marker = harbours->Markers().Add(52.381, 4.902);
    // The angle brackets belong to the name, so a view that took it for HTML would lose
    // "<Sixhaven>" as an unknown tag.
    marker->SetName(QStringLiteral("Jachthaven <Sixhaven>"));
    marker->setProperty(MarkerKey(TPOIField::fldMarifoonkanaal), QStringLiteral("31"));
    marker->setProperty(MarkerKey(TPOIField::fldTelefoon), QStringLiteral("020 1234567"));
    // This shared pointer lives until main returns, so the marker stays alive for the timer
    // handler, which captures it by reference.
    auto shared = marker->WeakRef().lock();

    frame->AddPage(new TDemoPage, QStringLiteral("Sixhaven"));
    frame->ShowInfoPane(true, false, false, nullptr);
    auto* window = frame->FrameFloatFactory<TDemoWindow>();
    window->resize(260, 200);
    frame->PositionFloatFrame(window);

    // Starts as failure, so running into the 30 second limit before the picture is saved returns
    // 1.
    int result = 1;
    QTimer poll;
    int ticks = 0;
    QObject::connect(&poll, &QTimer::timeout, [&] {
        // The counter is raised only when the tiles are settled, because the test stops at its
        // first half otherwise. Tick 5 shows the info box and status bar, ticks 6 to 11 wait, and
        // tick 12 saves, at least about 0.7 seconds later.
        if (!frame->Map->TilesSettled() || ++ticks < 5)
            return;
        if (ticks == 5) {
            frame->InfoboxShow(shared);
            frame->StatusbarShow(shared);
            return;
        }
        if (ticks < 12) // the status bar fades in
            return;
        poll.stop();
        result = frame->grab().save(output) ? 0 : 1;
        QTimer::singleShot(0, &app, &QApplication::quit);
    });
    poll.start(100);
    QTimer::singleShot(30000, &app, &QApplication::quit);
    app.exec();
    // Deleted before Settings, which was created first and is used by the frame.
    delete frame;
    delete Settings;
    Settings = nullptr;
    return result;
}

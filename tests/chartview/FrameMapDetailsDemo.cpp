// Shows a marker's details page in the map frame's info pane and a cluster of wind turbines
// over a chart from a loopback tile server. The layers come from layer files in a layers
// folder, loaded as the program loads them; the details pages come from a small demo panel
// registered in the content-frame factory, opened through the marker double-click handler.
// Saves two pictures: <prefix>-1.png with one page open, <prefix>-2.png with a second marker's
// page active beside the first (default prefix "framemapdetailsdemo").

#include "SeaChartFixture.h"
#include "uContentFrameFactory.h"
#include "uCustomContentFrame.h"
#include "uFrameMap.h"
#include "uFrameMapLayers.h"
#include "uGroupSettings.h"
#include "uLayers.h"
#include "uOverlays.h"
#include "uSettingsObject.h"

#include <QApplication>
#include <QDir>
#include <QLabel>
#include <QPainter>
#include <QTimer>
#include <QVBoxLayout>

namespace {

// A marker details page made of one label. The constructor only builds the empty label; the text
// arrives in Display, which reads the marker at that moment, so a changed name shows up on the
// next call.
class TDemoMarkerPanel : public TCustomContentMarkerFrame {
public:
    TDemoMarkerPanel(QWidget* aOwner, TECShapeMarker* aMarker) : TCustomContentMarkerFrame(aOwner, aMarker) {
        fLabel = new QLabel(layoutContent);
        fLabel->setWordWrap(true);
        fLabel->setAlignment(Qt::AlignTop | Qt::AlignLeft);
        fLabel->setMargin(12);
        // A layout must already be installed on layoutContent when this runs, since the pointer is
        // used without a test.
        layoutContent->layout()->addWidget(fLabel);
    }
    // Without a marker the label keeps whatever text it had. The name is escaped because it is
    // placed between HTML tags, where a "<" or "&" in it would otherwise be read as markup.
    void Display() override {
        if (TECShapeMarker* marker = Marker())
            fLabel->setText(QStringLiteral("<h3>%1</h3>Marifoonkanaal 31<br>Telefoon 020 1234567<br>"
                                           "Ligplaatsen: 120")
                                .arg(marker->Name().toHtmlEscaped()));
    }

private:
    QLabel* fLabel = nullptr;
};

// Builds the text of one layer file: group settings, marker settings, an optional cluster section,
// then one line per position. The sections are appended in file order, so a key belongs to the
// last header written before it.
QByteArray LayerText(const char* aKeyword, const char* aCaption, const QString& aPrefix,
                     const std::vector<std::pair<double, double>>& aPositions, bool aClusters) {
    QByteArray text = "Markers\r\n[GroupSettings]\r\nGroupType=";
    text += aKeyword;
    text += "\r\nCaption=NL=";
    text += aCaption;
    text += "\r\nVisible=True\r\nInitialVisible=True\r\nClickable=True\r\nShowHint=True"
            "\r\nUseOnMarkerClick=True\r\nUseOnMarkerDblClick=True"
            "\r\n[MarkerSettings]\r\nClickable=True\r\nColor=$FF1E50B4\r\nScale=1\r\n";
    // The first Clusterable line still falls under [MarkerSettings], because the [ClusterSettings]
    // header comes after it; the second one belongs to the cluster section. Moving this block
    // below [StartMarkers] would put the keys in the wrong section.
    if (aClusters)
        text += "Clusterable=True\r\n[ClusterSettings]\r\nClusterable=True\r\nHasClusters=True\r\n\r\n"
                "ClusterSettings\r\nClusterColor=$FF3C78D8\r\nClusterOpacity=100\r\nClusterBorderSize=0\r\n"
                "ClusterWidthHeight=40\r\nClusterSmallWidthHeight=20\r\nClusterSwitchZoom=4\r\n"
                "ClusterMaxZoom=14\r\nClusterMinZoom=0\r\nClusterMaxPixelDistance=80\r\n"
                "ClusterZoomWhenClicked=False\r\nClusterUseOnColorSize=True\r\nClusterUseOnDraw=True\r\n";
    text += "[StartMarkers]\r\n";
    int i = 0;
    for (const auto& [lat, lng] : aPositions) {
        // With a placeholder the names are numbered from 1, so "Turbine %1" and six positions give
        // "Turbine 1" to "Turbine 6". Without one, each position gets the same name and the
        // counter stays at 0.
        const QString name = aPrefix.contains(u'%') ? aPrefix.arg(++i) : aPrefix;
        // The first arg call fills both %1 places, so the name and its Name property agree.
        // Coordinates get six decimals and a point whatever the system locale: 52.381 becomes
        // 52.381000.
        text += QStringLiteral("name=%1;prop=Name:%1;lat=%2;lng=%3;\r\n")
                    .arg(name)
                    .arg(lat, 0, 'f', 6)
                    .arg(lng, 0, 'f', 6)
                    .toUtf8();
    }
    return text;
}

QImage HarbourIcon() {
    QImage image(24, 24, QImage::Format_ARGB32);
    image.fill(Qt::transparent);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setBrush(QColor(30, 80, 180));
    painter.setPen(QPen(Qt::white, 2));
    // The 2 pixel pen reaches 1 pixel outside the rectangle, so the border runs from 0 to 24 and
    // just fills the image without being cut off.
    painter.drawRoundedRect(QRectF(1, 1, 22, 22), 4, 4);
    painter.setFont(QFont(QStringLiteral("Sans"), 11, QFont::Bold));
    painter.drawText(image.rect(), Qt::AlignCenter, QStringLiteral("H"));
    return image;
}

QImage TurbineIcon() {
    QImage image(32, 32, QImage::Format_ARGB32);
    image.fill(QColor(240, 240, 240));
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(QPen(QColor(60, 60, 60), 2));
    const QPointF hub(16, 14);
    painter.drawLine(hub, QPointF(16, 30));
    // Each blade is the same upward line turned about the hub by 0, 120 and 240 degrees. The first
    // tip lands at (16, 3), the second near (25.5, 19.5). Save and restore keep the shift and turn
    // of one blade from adding to the next.
    for (int blade = 0; blade < 3; ++blade) {
        painter.save();
        painter.translate(hub);
        painter.rotate(blade * 120.0);
        painter.drawLine(QPointF(0, 0), QPointF(0, -11));
        painter.restore();
    }
    return image;
}

} // namespace

// The order matters here: the layer files and main.ini are written before the settings read them,
// and the panel is registered before a double-click asks for it. The exit code is a bit mask: 1
// and 2 for a failed first or second picture, 4 for the time limit.
int main(int argc, char** argv) {
    QApplication app(argc, argv);
    const QString prefix = argc > 1 ? QString::fromLocal8Bit(argv[1]) : QStringLiteral("framemapdetailsdemo");

    THttpTestServer server;
    TTempDir dir;
    WriteDemoChart(dir, server, true);
    // Each harbour has a layer file of its own with a single marker, which is why the loop further
    // down can take marker 0 of each harbour group.
    dir.Write("layers/harbours.txt", LayerText("harbour", "Havens", QStringLiteral("Jachthaven Sixhaven"),
                                               {{52.381, 4.902}}, false));
    dir.Write("layers/harbours2.txt", LayerText("harbour", "Havens", QStringLiteral("Jachthaven Oranjesluis"),
                                                {{52.375, 4.95}}, false));
    std::vector<std::pair<double, double>> park;
    // Puts six turbines in a zigzag: latitude alternates between 52.392 and 52.394 while longitude
    // grows by 0.002, from 4.915 to 4.925.
    for (int i = 0; i < 6; ++i)
        park.emplace_back(52.392 + (i % 2) * 0.002, 4.915 + i * 0.002);
    dir.Write("layers/turbines.txt",
              LayerText("windturbine", "Windturbines", QStringLiteral("Turbine %1"), park, true));
    dir.Write("main.ini", ("[Overlays]\nRootDir=" + dir.File("overlays") +
                           "\n[layers]\nRootDir=" + dir.File("layers") + "\n")
                              .toUtf8());
    Settings = new TSettings(dir.File("main.ini"), nullptr);
    Settings->LoadProperties(TSettingsGroups{TSettingsGroup::sgLayers});

    InitializeContentFrameFactory();
    ContentFrameFactory->RegisterMarkerPanel(
        TMarkerPanelKind::mpkHarbour,
        [](QWidget* aOwner, TECShapeMarker* aMarker) -> TCustomContentMarkerFrame* {
            // AfterConstruction is called here, once the object is complete, because virtual calls
            // made inside a base constructor would not reach TDemoMarkerPanel.
            auto* panel = new TDemoMarkerPanel(aOwner, aMarker);
            panel->AfterConstruction();
            return panel;
        });

    auto* frame = new TFrameMap();
    frame->resize(1280, 760);
    frame->CheckHostAsync = nullptr;
    frame->Map->SetZoomAnimation(false);
    frame->Initialize();
    frame->InitializeOverlays();
    frame->ShowMap(false);
    frame->Map->setCenter(52.385, 4.89);
    frame->Map->SetZoom(13);
    frame->show();

    // Has to come before the loop below, which looks for the shape group of each loaded layer and
    // skips layers that have none.
    frame->DataLayers().LoadLayers(Settings->Layers());
    TECShapeMarker* sixhaven = nullptr;
    TECShapeMarker* oranjesluis = nullptr;
    for (TLayer* layer : Settings->Layers()->Layers()) {
        TECShapes* group = layer->Shapes();
        if (!group)
            continue;
        // The cast gives null when the group carries no data or data of another type, hence the
        // test in both branches.
        auto* settings = dynamic_cast<TGroupSettings*>(group->Data());
        if (settings && settings->GroupType() == TGroupType::gtWindTurbine)
            settings->AddBitmap(std::make_unique<QImage>(TurbineIcon()));
        if (settings && settings->GroupType() == TGroupType::gtHarbours) {
            // Told apart by name: a harbour whose name contains "Sixhaven" fills the first
            // pointer, any other harbour the second. A pointer left null makes its double-click
            // step be skipped, and the exit code does not show that.
            TECShapeMarker* marker = group->Markers().getMarker(0);
            marker->SetGraphic(HarbourIcon());
            (marker->Name().contains(QStringLiteral("Sixhaven")) ? sixhaven : oranjesluis) = marker;
        }
    }

    int result = 0;
    QTimer poll;
    int ticks = 0;
    // A tick counts only when the tiles are settled and the pane stands still, so the steps wait
    // for slow loading. Tick 1 opens a page, 2 moves the chart, 4 saves, 8 saves again; the ticks
    // between give the window time to repaint.
    QObject::connect(&poll, &QTimer::timeout, [&] {
        if (!frame->Map->TilesSettled() || frame->InfoPaneAnimating())
            return;
        ++ticks;
        if (ticks == 1 && sixhaven) {
            frame->DataLayers().DoMarkerDblClick(sixhaven);
        } else if (ticks == 2) {
            frame->Map->setCenter(52.385, 4.915); // the chart beside the pane
        } else if (ticks == 4) {
            result |= frame->grab().save(prefix + QStringLiteral("-1.png")) ? 0 : 1;
            if (oranjesluis)
                frame->DataLayers().DoMarkerDblClick(oranjesluis);
        } else if (ticks == 8) {
            poll.stop();
            result |= frame->grab().save(prefix + QStringLiteral("-2.png")) ? 0 : 2;
            QTimer::singleShot(0, &app, &QApplication::quit);
        }
    });
    poll.start(100);
    // Reached only if the steps have not finished within 30 seconds. The bit is added to earlier
    // results, so a failed first picture followed by a time-out returns 5.
    QTimer::singleShot(30000, &app, [&] {
        result |= 4;
        app.quit();
    });
    app.exec();
    // The frame goes first, while the factory and the settings whose layers it loaded still exist.
    delete frame;
    FinalizeContentFrameFactory();
    delete Settings;
    Settings = nullptr;
    return result;
}

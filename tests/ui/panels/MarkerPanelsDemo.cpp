// Opens the marker panels in the map frame's info pane as the program does: layer files of
// locks, bridges and harbours in a layers folder, loaded onto a chart from a loopback tile
// server, a double click on a marker through the layer's marker handler, the panels made by
// the factory with the panels registered at start-up. Saves <prefix>-lock.png,
// <prefix>-bridge.png and <prefix>-harbour.png (default prefix "markerpanelsdemo").

#include "SeaChartFixture.h"
#include "uContentFrameFactory.h"
#include "uFrameMap.h"
#include "uFrameMapLayers.h"
#include "uGroupSettings.h"
#include "uLayers.h"
#include "uMarkerLayerAccess.h"
#include "uMarkerPanels.h"
#include "uOverlays.h"
#include "uSettingsObject.h"

#include <QApplication>
#include <QDir>
#include <QPainter>
#include <QTimer>

namespace {

// Replaces the characters that would end a field or a line by their decimal code between hash
// signs, so that "a=b;" becomes "a#61#b#59#". Other characters pass unchanged.
QString Escaped(const QString& aText) {
    QString out;
    for (QChar c : aText)
        out += c == u';' || c == u'=' || c == u'\r' || c == u'\n' ? u'#' + QString::number(c.unicode()) + u'#'
                                                                  : QString(c);
    return out;
}

// Builds a whole layer file with one marker: group settings, marker settings, then the marker's
// line. The group type is written through the same helper that names the enum values, and main()
// later picks the marker's badge by that type.
QByteArray LayerText(TGroupType aKind, const char* aCaption, const QString& aName, double aLat, double aLng,
                     const QStringList& aProps) {
    QByteArray text = "Markers\r\n[GroupSettings]\r\nGroupType=";
    text += TGroupTypeHelper::ToString(aKind).toUtf8();
    text += "\r\nCaption=NL=";
    text += aCaption;
    text += "\r\nVisible=True\r\nInitialVisible=True\r\nClickable=True\r\nShowHint=True"
            "\r\nUseOnMarkerClick=True\r\nUseOnMarkerDblClick=True"
            "\r\n[MarkerSettings]\r\nClickable=True\r\nColor=$FF1E50B4\r\nScale=1\r\n[StartMarkers]\r\n";
    QStringList props = aProps;
    props.prepend(QStringLiteral("Name:") + aName);
    // The properties are joined by line breaks first and escaped afterwards, which keeps the
    // marker on one line: "Name:X" and "Brug_type:1" become "Name:X#13##10#Brug_type:1". The first
    // arg() fills both texts together, then the coordinates follow with six decimals and a point,
    // as in 52.383000.
    text += QStringLiteral("name=%1;prop=%2;lat=%3;lng=%4;\r\n")
                .arg(Escaped(aName), Escaped(props.join(QStringLiteral("\r\n"))))
                .arg(aLat, 0, 'f', 6)
                .arg(aLng, 0, 'f', 6)
                .toUtf8();
    return text;
}

QImage Badge(const QColor& aColour, const QString& aSign) {
    QImage image(24, 24, QImage::Format_ARGB32);
    // A new QImage has undefined pixels, so it is cleared before drawing. The circle's box runs
    // from 1 to 23 and its pen is 2 wide, so the white rim just reaches the image's edges.
    image.fill(Qt::transparent);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setBrush(aColour);
    painter.setPen(QPen(Qt::white, 2));
    painter.drawEllipse(QRectF(1, 1, 22, 22));
    painter.setFont(QFont(QStringLiteral("Sans"), 10, QFont::Bold));
    painter.drawText(image.rect(), Qt::AlignCenter, aSign);
    return image;
}

} // namespace

// Prepares files, settings, panels and map in that order, then lets a timer open and save one
// panel after another. The exit code is a set of bits: 1 for a picture that could not be saved, 4
// for running out of time, 8 when the layers did not give exactly three markers.
int main(int argc, char** argv) {
    QApplication app(argc, argv);
    const QString prefix = argc > 1 ? QString::fromLocal8Bit(argv[1]) : QStringLiteral("markerpanelsdemo");

    THttpTestServer server;
    TTempDir dir;
    WriteDemoChart(dir, server, true);
    // The layer files have to exist before LoadLayers() runs. The remark in this one holds a
    // literal backslash followed by n, and a tag-like "<b>", so the panel gets text that is not
    // plain.
    dir.Write("layers/locks.txt",
              LayerText(TGroupType::gtLocks, "Sluizen", QStringLiteral("Oranjesluizen"), 52.3830, 4.9530,
                        {QStringLiteral("Referentie:S-0417"), QStringLiteral("Marifoonkanaal:18"),
                         QStringLiteral("Telefoon:020 6361000"), QStringLiteral("Woonplaats:Amsterdam"),
                         QStringLiteral("Sluis_type:2"), QStringLiteral("Sluis_ingangen:3"),
                         QStringLiteral("Afstand_bediend:true"),
                         QStringLiteral("Toelichting:Schutten op afroep\\nniet bij storm <b>"),
                         QStringLiteral("Sluis_max_lengte:150"), QStringLiteral("Max_breedte:14"),
                         QStringLiteral("Brug_openingen:1"), QStringLiteral("Brug_beweegbaar:true"),
                         QStringLiteral("HeightBridgeClosed:2.5"), QStringLiteral("HeightBridgeOpened:12")}));
    dir.Write("layers/bridges.txt",
              LayerText(TGroupType::gtBridgesMovable, "Bruggen", QStringLiteral("Schellingwouderbrug"),
                        52.3866, 4.9565,
                        {QStringLiteral("Referentie:B-0112"), QStringLiteral("Marifoonkanaal:18"),
                         QStringLiteral("Brug_type:1"), QStringLiteral("Brug_openingen:2"),
                         QStringLiteral("Brug_beweegbaar:true"), QStringLiteral("Afstand_bediend:true"),
                         QStringLiteral("SelfService:false"), QStringLiteral("Max_breedte:12"),
                         QStringLiteral("HeightBridgeClosed:9"), QStringLiteral("HeightBridgeOpened:35")}));
    dir.Write("layers/harbours.txt",
              LayerText(TGroupType::gtHarbours, "Havens", QStringLiteral("Jachthaven Sixhaven"), 52.3810,
                        4.9020,
                        {QStringLiteral("Marifoonkanaal:31"), QStringLiteral("Adres:Meeuwenpad 2"),
                         QStringLiteral("Postcode:1031 KZ"), QStringLiteral("Woonplaats:Amsterdam"),
                         QStringLiteral("Provincie:NH"), QStringLiteral("Telefoon:020 6329444"),
                         QStringLiteral("Web:www.sixhaven.nl"), QStringLiteral("Havenmeester:J. de Vries"),
                         QStringLiteral("Recommended:1"), QStringLiteral("Blauwe_vlag:true"),
                         QStringLiteral("O_toiletten:true"), QStringLiteral("O_douches:true"),
                         QStringLiteral("Passantenligplaatsen:true"), QStringLiteral("P_aantal:20")}));
    // Points the settings at the temporary folders. It is written before TSettings is created on
    // it, and only the layers group of settings is loaded.
    dir.Write("main.ini", ("[Overlays]\nRootDir=" + dir.File("overlays") +
                           "\n[layers]\nRootDir=" + dir.File("layers") + "\n")
                              .toUtf8());
    Settings = new TSettings(dir.File("main.ini"), nullptr);
    Settings->LoadProperties(TSettingsGroups{TSettingsGroup::sgLayers});

    // Both registrations come before the first double click, which needs the marker handler and
    // the panels in place.
    RegisterMarkerPanels();
    InstallMarkerLayerAccess(); // as the program does at start-up

    auto* frame = new TFrameMap();
    frame->resize(1280, 760);
    frame->CheckHostAsync = nullptr;
    // Without the animation the zoom set below is not spread over time, so the poll has less to
    // wait for.
    frame->Map->SetZoomAnimation(false);
    frame->Initialize();
    frame->InitializeOverlays();
    frame->ShowMap(false);
    frame->Map->setCenter(52.385, 4.93);
    frame->Map->SetZoom(13);
    frame->show();

    frame->DataLayers().LoadLayers(Settings->Layers());
    std::vector<std::pair<QString, TECShapeMarker*>> markers;
    for (TLayer* layer : Settings->Layers()->Layers()) {
        TECShapes* group = layer->Shapes();
        if (!group || group->Markers().Count() == 0)
            continue;
        // The cast also gives null when the group has no data, so such a group is skipped like one
        // without markers. Layers of other types fall through the switch and get no picture.
        auto* settings = dynamic_cast<TGroupSettings*>(group->Data());
        if (!settings)
            continue;
        TECShapeMarker* marker = group->Markers().getMarker(0);
        switch (settings->GroupType()) {
        case TGroupType::gtLocks:
            marker->SetGraphic(Badge(QColor(0x1F, 0x4E, 0x9A), QStringLiteral("S")));
            markers.emplace_back(QStringLiteral("lock"), marker);
            break;
        case TGroupType::gtBridgesMovable:
            marker->SetGraphic(Badge(QColor(0xB0, 0x3A, 0x2E), QStringLiteral("B")));
            markers.emplace_back(QStringLiteral("bridge"), marker);
            break;
        case TGroupType::gtHarbours:
            marker->SetGraphic(Badge(QColor(0x1E, 0x50, 0xB4), QStringLiteral("H")));
            markers.emplace_back(QStringLiteral("harbour"), marker);
            break;
        default:
            break;
        }
    }
    // Sorting by name makes the order of the pictures independent of the order of the layers:
    // bridge, harbour, lock.
    std::sort(markers.begin(), markers.end());

    int result = markers.size() == 3 ? 0 : 8;
    QTimer poll;
    int ticks = 0;
    std::size_t next = 0;
    // Ticks count only while the tiles are settled and the pane stands still, and each marker
    // takes four of them. Tick 1 opens the first panel, 2 and 3 let it settle, 4 saves it; the
    // second uses 5 and 8, the third 9 and 12, and tick 13 finds no marker left and ends the run.
    // The locals captured by reference outlive the calls because app.exec() returns before main()
    // does.
    QObject::connect(&poll, &QTimer::timeout, [&] {
        if (!frame->Map->TilesSettled() || frame->InfoPaneAnimating())
            return;
        ++ticks;
        if (ticks % 4 == 1 && next < markers.size()) {
            frame->DataLayers().DoMarkerDblClick(markers[next].second);
        } else if (ticks % 4 == 0 && next < markers.size()) {
            result |=
                frame->grab().save(prefix + u'-' + markers[next].first + QStringLiteral(".png")) ? 0 : 1;
            ++next;
        } else if (next >= markers.size()) {
            poll.stop();
            QTimer::singleShot(0, &app, &QApplication::quit);
        }
    });
    poll.start(100);
    // Ends the run after a minute. If the tiles never settle the tick count stands still, and the
    // poll alone would never quit.
    QTimer::singleShot(60000, &app, [&] {
        result |= 4;
        app.quit();
    });
    app.exec();
    // The frame goes first because it works with the layers held by Settings; the factory is
    // finalised next, and the settings go last.
    delete frame;
    FinalizeContentFrameFactory();
    delete Settings;
    Settings = nullptr;
    return result;
}

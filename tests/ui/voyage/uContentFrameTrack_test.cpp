// The page of a route being sailed, over a temporary profile with a real track collection:
// the route list, the flow of the panels, the title, the arrival-speed switch and the close
// question, and the webshop's products along the track.
#include "TestSupport.h"
#include "uContentFrameTrack.h"
#include "uDateTime.h"
#include "uECShapes.h"
#include "uFrameInstruments.h"
#include "uFrameNotes.h"
#include "uFramePointsOnRoute.h"
#include "uFrameSettings_nautiloft.h"
#include "uJSONUtils.h"
#include "uMarkerTypes.h"
#include "uMyShip.h"
#include "uNautiloft.h"
#include "uPointsOnRoute.h"
#include "uSettingsObject.h"
#include "uSharedUtils.h"
#include "uTrack.h"
#include "uTrackSettings.h"
#include "uTracks.h"

#include <QApplication>
#include <QCheckBox>
#include <QDir>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QRegularExpression>
#include <QScrollArea>
#include <QScrollBar>
#include <QStackedWidget>
#include <QTest>
#include <QToolButton>

#include <cmath>
#include <initializer_list>
#include <memory>

#include <gtest/gtest.h>

namespace {

class TPageFixture {
public:
    TPageFixture() : Root(Dir.File(QStringLiteral("main.ini")), nullptr) {
        fSaved = Settings;
        Settings = &Root;
        Tracks = Root.Tracks();
        QDir().mkpath(Dir.File(QStringLiteral("tracks")));
        Tracks->SetRootDir(Dir.File(QStringLiteral("tracks")));
        Track = Tracks->Add();
        for (int i = 0; i < 5; ++i) {
            Track->Waypoints()->AppendWpt(52.0 + 0.1 * i, 5.0)->SetName(QStringLiteral("P%1").arg(i + 1));
            Track->RoutePoints()->AppendWpt(52.0 + 0.1 * i, 5.0)->SetName(QStringLiteral("P%1").arg(i + 1));
        }
        Track->RoutePoints()->DetermineLegs();
        Track->SetTitle(QStringLiteral("Demo route"));
        Track->SetBodyLoaded(true);
        Page = new TContentFrameTrack(nullptr);
        Page->resize(800, 700);
        Page->OnNotifyAsk = [this](TObject*, TMsgDlgType, const QString& aText,
                                   TNotificationResultProc aOnResult, TAudioType, const QString&) {
            Asked = aText;
            Answer = std::move(aOnResult);
        };
    }
    ~TPageFixture() {
        delete Page;
        Settings = fSaved;
    }

    TTempDir Dir;
    TSettings Root;
    TTracks* Tracks = nullptr;
    TTrack* Track = nullptr;
    TContentFrameTrack* Page = nullptr;
    QString Asked;
    TNotificationResultProc Answer;

private:
    TSettings* fSaved = nullptr;
};

} // namespace

// On a tall page the track's rows stay together at the top, one under the other.
TEST(ContentFrameTrack, TheInformationRowsKeepToTheTopOfATallPage) {
    TFrameInfo_Track info(nullptr);
    info.resize(380, 700);
    info.show();
    QApplication::processEvents();
    const int rowHeight = info.lblTotalDistance_Value->height();
    EXPECT_LT(info.lblDate_Value->geometry().top(),
              info.lblTotalDistance_Value->geometry().bottom() + rowHeight)
        << "the date stands right under the distance, not half a page down";
}

TEST(ContentFrameTrack, RouteListImagesAndTitle) {
    TPageFixture f;
    int titleChanges = 0;
    f.Page->OnTitleChange = [&](TObject*) { ++titleChanges; };
    f.Page->SetTrack(f.Track);
    EXPECT_EQ(titleChanges, 0) << "Display sets the title without raising a change";
    EXPECT_EQ(f.Page->editTitle->text(), "Demo route");
    ASSERT_EQ(f.Page->lbRoute->count(), 5);
    const int images[] = {9, 10, 10, 10, 8};
    for (int i = 0; i < 5; ++i)
        EXPECT_EQ(f.Page->RouteImage(i), images[i]) << i;
    EXPECT_EQ(f.Page->lbRoute->item(0)->text(), "P1");
    // What the user sees: a green mark at the start, grey ones between, a red one at the end.
    f.Page->show();
    QApplication::processEvents();
    QImage list(f.Page->lbRoute->viewport()->size(), QImage::Format_ARGB32);
    list.fill(Qt::white);
    f.Page->lbRoute->viewport()->render(&list);
    auto rowHas = [&](int aRow, QColor aColour) {
        const QRect r = f.Page->lbRoute->visualItemRect(f.Page->lbRoute->item(aRow));
        for (int x = r.left(); x < r.left() + 40 && x < list.width(); ++x)
            if (r.center().y() < list.height() && QColor(list.pixel(x, r.center().y())) == aColour)
                return true;
        return false;
    };
    EXPECT_TRUE(rowHas(0, QColor(0x2E, 0x9E, 0x44)));
    EXPECT_TRUE(rowHas(1, QColor(0x80, 0x80, 0x80)));
    EXPECT_EQ(f.Page->TabControl->currentWidget(), f.Page->tiTrack);
    EXPECT_NEAR(f.Track->GetRouteDistance(), 24, 0.05) << "the route distance from the route points";

    // A click puts the title in its editing look; typing renames the track on every keystroke.
    f.Page->show();
    EXPECT_EQ(f.Page->TitleStyleName(), "transparentedit");
    QTest::mouseClick(f.Page->editTitle, Qt::LeftButton);
    EXPECT_EQ(f.Page->TitleStyleName(), "pro_edit_selected");
    f.Page->editTitle->setFocus();
    f.Page->editTitle->selectAll();
    QTest::keyClicks(f.Page->editTitle, "Ab");
    EXPECT_EQ(f.Track->Title(), "Ab");
    EXPECT_EQ(titleChanges, 2);
    EXPECT_EQ(f.Page->GetTitle(), "Ab");

    // What the information block calls the total distance: the route's, or for a recording
    // the distance sailed.
    EXPECT_EQ(f.Page->FrameInfo()->lblTotalDistance_Value->text(),
              DistanceToString(f.Track->GetRouteDistance(), TUnitDistance::duMile, TLanguage::lngDutch));
    TTrack* trip = f.Tracks->AddRecording(46000.5);
    trip->TrackPoints()->AddPoint(new TTrackpoint(52.0, 5.0));
    trip->TrackPoints()->AddPoint(new TTrackpoint(52.1, 5.0));
    f.Page->SetTrack(trip);
    EXPECT_EQ(f.Page->FrameInfo()->lblTotalDistance_Value->text(),
              DistanceToString(6, TUnitDistance::duMile, TLanguage::lngDutch));
    EXPECT_EQ(f.Page->lbRoute->count(), 0) << "a recording without waypoints lists none";

    // Without a track: the no-information tab.
    f.Page->SetTrack(nullptr);
    EXPECT_EQ(f.Page->TabControl->currentWidget(), f.Page->tiNoTrack);
}

TEST(ContentFrameTrack, PanelsFlowInRowsOfWholeTiles) {
    TPageFixture f;
    f.Page->SetTrack(f.Track);
    f.Page->show();
    struct TCase {
        int Width;
        int FlowHeight;
    };
    const TCase cases[] = {{800, 540}, {1100, 360}, {300, 900}, {349, 900}};
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Width);
        f.Page->resize(c.Width, 700);
        QCoreApplication::processEvents();
        f.Page->FrameResize();
        EXPECT_EQ(f.Page->FlowLayout->height(), c.FlowHeight);
    }
    f.Page->resize(800, 700);
    f.Page->FrameResize();
    EXPECT_EQ(f.Page->SoG()->pos(), QPoint(0, 360)) << "the fifth panel starts the third row";
    EXPECT_EQ(f.Page->ToNextPoint()->pos(), QPoint(350, 0));
}

// A narrow page, as the info pane is on a small screen: once the panels are taller than the
// page its scroll bar appears, and every panel still stands whole beside it, its buttons free.
TEST(ContentFrameTrack, TheInstrumentsStandWholeInANarrowPage) {
    TPageFixture f;
    f.Page->SetTrack(f.Track);
    f.Track->Start();
    f.Page->Update(46000.5, 51.95, 5, 4, 0, 0); // on the way to the start: its position shows
    f.Page->show();
    for (int width : {300, 360, 712}) {
        SCOPED_TRACE(width);
        f.Page->resize(width, 600);
        f.Page->btnViewInstruments->click();
        QApplication::processEvents();
        QWidget* viewport = f.Page->sbInstruments->viewport();
        ASSERT_TRUE(f.Page->sbInstruments->verticalScrollBar()->isVisible()) << "five panels need more room";
        const QRect room = viewport->rect();
        for (TFrameInstrument_Custom* panel : std::initializer_list<TFrameInstrument_Custom*>{
                 f.Page->ToEndpoint(), f.Page->ToNextPoint(), f.Page->Distances(), f.Page->CtS(),
                 f.Page->SoG()}) {
            SCOPED_TRACE(panel->Title().toStdString());
            f.Page->sbInstruments->ensureWidgetVisible(panel, 0, 0);
            QApplication::processEvents();
            const QRect at(panel->mapTo(viewport, QPoint(0, 0)), panel->size());
            EXPECT_LE(at.right(), room.right()) << "the panel ends left of the scroll bar";
            EXPECT_GE(at.left(), room.left());
            EXPECT_EQ(panel->btnCollapseExpand->visibleRegion().boundingRect().size(),
                      panel->btnCollapseExpand->size());
        }
        QToolButton* next = f.Page->ToNextPoint()->btnNextRoutepoint;
        f.Page->sbInstruments->ensureWidgetVisible(next, 0, 0);
        QApplication::processEvents();
        EXPECT_EQ(next->visibleRegion().boundingRect().size(), next->size()) << "the button stands whole";
        const QLabel* position = f.Page->ToNextPoint()->lblPosition;
        EXPECT_LE(position->fontMetrics().horizontalAdvance(position->text()), position->width())
            << "the position between the buttons reads whole: " << position->text().toStdString();
        // What the user sees at the panel's right edge: its silver border inside the view.
        f.Page->sbInstruments->verticalScrollBar()->setValue(0);
        QApplication::processEvents();
        const QImage shot = viewport->grab().toImage();
        const QRect panel(f.Page->ToEndpoint()->mapTo(viewport, QPoint(0, 0)), f.Page->ToEndpoint()->size());
        const QPoint border(panel.right() - TFrameInstrument_Custom::cMargin, panel.top() + 120);
        ASSERT_TRUE(shot.rect().contains(border));
        EXPECT_EQ(shot.pixelColor(border), QColor(0xC0, 0xC0, 0xC0))
            << shot.pixelColor(border).name().toStdString();
    }
    f.Track->Stop();
}

// Route points without a name go by their position in the panel titles, as the route list of
// the page names them.
TEST(ContentFrameTrack, UnnamedRoutePointsGoByTheirPositionInThePanelTitles) {
    TPageFixture f;
    for (TWaypoints* list :
         {static_cast<TWaypoints*>(f.Track->Waypoints()), static_cast<TWaypoints*>(f.Track->RoutePoints())})
        for (int i = 0; i < list->Count(); ++i)
            list->Items(i)->SetName(QString());
    f.Page->SetTrack(f.Track);
    f.Track->Start();
    f.Track->SetNextRoutepoint(); // on the way to the second point
    f.Page->Update(46000.5, 52.05, 5, 4, 0, 0);
    const QString second = f.Page->lbRoute->item(1)->text();
    const QString last = f.Page->lbRoute->item(4)->text();
    ASSERT_FALSE(second.isEmpty());
    EXPECT_EQ(f.Page->CtS()->Title().toStdString(), ("CtS naar " + second).toStdString());
    EXPECT_EQ(f.Page->SoG()->Title().toStdString(), ("SoG naar " + second).toStdString());
    EXPECT_EQ(f.Page->ToNextPoint()->Title().toStdString(), ("Volgend punt: " + second).toStdString());
    EXPECT_EQ(f.Page->ToEndpoint()->Title().toStdString(), ("Tot eindpunt: " + last).toStdString());
    f.Track->Stop();
}

// Remaining distance and arrival on the way to the route's start, with a harbour at its end:
// the end-point panel counts the whole route while its first point is still ahead, wherever
// the ship is; the points on the route count along the route from where the ship stands
// beside it. A ship in line before the start reads the same on both; one beside the route
// reads what lies ahead of its place. Both take the arrival speed (nominal here), not the
// fix's speed.
TEST(ContentFrameTrack, RemainingDistanceAndArrivalOffTheRoutesStart) {
    struct TCase {
        const char* Why;
        double Lat, Lng;
        int LegsAhead; // the legs the points on the route still count
    };
    const TCase cases[] = {
        {"10 NM in line before the start", 52.0 - 10.0 / 60, 5.0, 4},
        {"beside the third point, 7 NM east", 52.2, 5.0 + 7.0 / 60 / std::cos(52.2 * M_PI / 180), 2},
    };
    constexpr double cNominal = 7;      // knots; 24 NM take 3 h 25 min 43 s
    constexpr double cFixSpeed = 12;    // knots, not used for arrival times
    constexpr TDateTime cFix = 46000.5; // 12:00 UTC, on a whole minute
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Why);
        TECShapes harbours(TGroupTypeHelper::ToString(TGroupType::gtHarbours)); // outlives the page
        TPageFixture f;
        f.Root.MyShip()->SetNominalSpeed(cNominal);
        f.Page->swETASpeed->setChecked(true);
        f.Page->SetTrack(f.Track);
        TWaypoint* end = f.Track->RoutePoints()->Last();
        auto list = std::make_unique<TPointsOnRoute>();
        list->AddUnique(harbours.Markers().Add(end->Latitude(), end->Longitude()))
            ->Shape()
            ->SetName("Eindhaven");
        list->SortBy(f.Track->RoutePoints());
        f.Page->FinishPointsOnRoute(std::move(list));
        f.Track->Start();
        f.Page->Update(cFix, c.Lat, c.Lng, cFixSpeed, 0, 0);
        ASSERT_EQ(f.Page->ToNextPoint()->Title(), "Naar startpunt");

        const TInstrumentFormats formats = TInstrumentFormats::Current();
        TLegs* legs = f.Track->RoutePoints()->Legs();
        double ahead = 0;
        for (int i = legs->Count() - c.LegsAhead; i < legs->Count(); ++i)
            ahead += legs->Items(i)->Distance();
        const double route = f.Track->RoutePoints()->Distance();
        const auto hhmm = [](TDateTime aUTC) {
            return DateTimeToQt(aUTC, Qt::UTC).toLocalTime().toString(QStringLiteral("hh:mm"));
        };
        // The end-point panel: the whole route, minutes truncated.
        const TFrameInstrument_ToEndPoint* panel = f.Page->ToEndpoint();
        EXPECT_EQ(panel->rowDistance.Value->text(), formats.Distance(route));
        const QRegularExpressionMatch time =
            QRegularExpression(QStringLiteral("\\((\\d\\d:\\d\\d)\\)$")).match(panel->rowETA.Value->text());
        ASSERT_TRUE(time.hasMatch()) << panel->rowETA.Value->text().toStdString();
        EXPECT_EQ(time.captured(1), hhmm(cFix + std::trunc(route / cNominal * 60) / (24 * 60)));
        // The harbour at the end, in the list on the track tab: what lies ahead along the route.
        TFramePointsOnRoute* frame = f.Page->FramePointsOnRoute();
        ASSERT_EQ(frame->lbPointsOnRoute->count(), 1);
        const QString detail = frame->ItemDetail(0);
        const QString eta = hhmm(cFix + std::round(ahead * 1852 / (cNominal * 1852 / 3600)) / 86400);
        EXPECT_TRUE(detail.endsWith(QStringLiteral(", nog %1, ETA %2").arg(formats.Distance(ahead), eta)))
            << detail.toStdString();
        if (c.LegsAhead == legs->Count()) {
            EXPECT_TRUE(detail.contains(QStringLiteral("nog ") + panel->rowDistance.Value->text() + ","))
                << "in line before the start both read the same distance";
            EXPECT_EQ(eta, time.captured(1)) << "and the same arrival";
        }
        f.Track->Stop();
    }
}

TEST(ContentFrameTrack, ArrivalSpeedSwitchAndLabel) {
    TPageFixture f;
    f.Page->SetTrack(f.Track);
    EXPECT_TRUE(f.Page->lblETASpeed->text().startsWith("ETA op basis van gemiddelde snelheid (15 min): "));
    f.Root.MyShip()->SetNominalSpeed(0);
    f.Page->swETASpeed->setChecked(true);
    EXPECT_EQ(f.Root.TrackSettings()->ETASpeedSource(), TETASpeedSource::esNominal);
    EXPECT_EQ(f.Page->lblETASpeed->text(),
              "ETA op basis van nominale snelheid: niet ingesteld bij Mijn schip");
    f.Track->Start();
    f.Page->Update(46000.5, 52.05, 5, 4, 0, 0);
    EXPECT_EQ(f.Page->ToEndpoint()->rowETA.Value->text(), "-");
    EXPECT_EQ(f.Page->ToEndpoint()->rowTime.Value->text(), "-");
    f.Root.MyShip()->SetNominalSpeed(6);
    f.Page->Update(46000.5 + 1.0 / 86400, 52.05, 5, 4, 0, 0);
    EXPECT_TRUE(f.Page->lblETASpeed->text().startsWith("ETA op basis van nominale snelheid: "));
    EXPECT_NE(f.Page->ToEndpoint()->rowTime.Value->text(), "-");
    f.Page->swETASpeed->setChecked(false);
    EXPECT_EQ(f.Root.TrackSettings()->ETASpeedSource(), TETASpeedSource::esAverage);
    f.Track->Stop();
}

TEST(ContentFrameTrack, ClosingWhileTrackingAsksFirst) {
    TPageFixture f;
    f.Page->SetTrack(f.Track);
    f.Track->Start();
    EXPECT_EQ(f.Page->GetCloseWarningText(), "Route wordt gevaren.");
    int results = 0;
    bool last = true;
    auto onResult = [&](bool aOk) {
        ++results;
        last = aOk;
    };
    f.Page->CanCloseAsync(false, onResult);
    EXPECT_EQ(f.Asked, "Route wordt gevaren. Wil je dit echt afbreken?");
    ASSERT_TRUE(f.Answer);
    f.Answer(7); // no
    EXPECT_EQ(results, 1);
    EXPECT_FALSE(last);
    EXPECT_TRUE(f.Track->TrackingStates().Contains(TTrackingState::tsTracking)) << "the recording goes on";

    int images = 0;
    f.Page->OnMakeMapImage = [&](TObject*) { ++images; };
    f.Page->CanCloseAsync(false, onResult);
    f.Answer(6); // yes
    EXPECT_EQ(results, 2);
    EXPECT_TRUE(last);
    EXPECT_FALSE(f.Track->TrackingStates().Contains(TTrackingState::tsTracking));
    EXPECT_EQ(images, 1);
    EXPECT_TRUE(QFileInfo::exists(f.Track->FullFilename())) << "stopped and saved";
    EXPECT_FALSE(f.Track->GetHasChanged());

    // Not tracking: closes at once without a question.
    f.Asked.clear();
    f.Page->CanCloseAsync(false, onResult);
    EXPECT_TRUE(f.Asked.isEmpty());
    EXPECT_EQ(results, 3);
    f.Track->SetTagObject(f.Page);
    f.Page->Close();
    EXPECT_EQ(f.Track->TagObject(), nullptr);
}

TEST(ContentFrameTrack, NotesViaPointsAndMenu) {
    TPageFixture f;
    f.Page->OnQueryViaPointsShown = [](TTrack*) { return true; };
    f.Page->SetTrack(f.Track);
    EXPECT_TRUE(f.Page->cbShowVIAPoints->isChecked());
    std::vector<bool> shown;
    f.Page->OnShowViaPoints = [&](TObject*, TTrack* aTrack, bool aVisible) {
        EXPECT_EQ(aTrack, f.Track);
        shown.push_back(aVisible);
    };
    f.Page->cbShowVIAPoints->trigger();
    EXPECT_EQ(shown, std::vector<bool>{false});
    int stops = 0;
    f.Page->OnStopTrackRoute = [&](TObject*, TTrack* aTrack) {
        EXPECT_EQ(aTrack, f.Track);
        ++stops;
    };
    f.Page->btnStopRoute->trigger();
    EXPECT_EQ(stops, 1);

    f.Track->TrackPoints()->AddPoint(new TTrackpoint(52.2, 5.1));
    f.Page->btnAddNoteClick();
    ASSERT_EQ(f.Track->Notes()->Count(), 1);
    EXPECT_EQ(f.Track->Notes()->Notes().Items(0)->Title(), "Nieuwe notitie");
    EXPECT_DOUBLE_EQ(f.Track->Notes()->Notes().Items(0)->Latitude(), 52.2);
    EXPECT_EQ(f.Page->TabControl->currentWidget(), f.Page->tiLog);
    EXPECT_EQ(f.Page->FrameNotes->CurrentNote(), f.Track->Notes()->Notes().Items(0))
        << "the new note opens for editing in the notes tab";
    EXPECT_FALSE(f.Page->FrameNotes->editTitle->isReadOnly());
}

TEST(ContentFrameTrack, TheAdviceListsTheProductsAlongTheTrackAndTrackGoesBack) {
    TPageFixture f;
    // The track runs north along 5.0 east from 52.0 to 52.4.
    TTempDir shopDir;
    TNautiloft shop;
    shop.SetCatalogDir(shopDir.Path());
    TJSONValue json;
    ASSERT_TRUE(TryParseJSONValue(
        QStringLiteral(
            R"({"type":"FeatureCollection","properties":{"name":"Winkel"},"features":[)"
            R"({"type":"Feature","properties":{"productid":"ON","productname":"Op de route","producturl":"https://shop/a","productprice":1},)"
            R"("geometry":{"type":"Point","coordinates":[5.0,52.2]}},)"
            R"({"type":"Feature","properties":{"productid":"OFF","productname":"Elders","producturl":"https://shop/b","productprice":1},)"
            R"("geometry":{"type":"Point","coordinates":[6.0,52.2]}}]})"),
        json));
    ASSERT_TRUE(shop.Catalog()->FromJSON(json));
    f.Page->SetTrack(f.Track);
    f.Page->show();
    EXPECT_FALSE(f.Page->btnNautiloftAdvise->isEnabled()) << "without the webshop";
    std::vector<QString> shown;
    f.Page->SetShowProductOnMap([&](TObject*, TCatalogItem* aItem) { shown.push_back(aItem->ID()); });
    int showRoute = 0;
    f.Page->OnShowTrackRoute = [&](TObject*, TTrack*) { ++showRoute; };

    f.Page->SetNautiloft(&shop);
    EXPECT_TRUE(shop.Catalog()->HasViewers());
    ASSERT_TRUE(f.Page->btnNautiloftAdvise->isEnabled());
    f.Page->btnNautiloftAdvise->trigger();
    ASSERT_TRUE(WaitFor([&] { return f.Page->tcMain->currentWidget() == f.Page->tiAdvise; }));
    TFrameSettings_Nautiloft* list = f.Page->FrameNautiloft();
    ASSERT_TRUE(list);
    ASSERT_EQ(list->lbSettings->count(), 1);
    EXPECT_EQ(list->lbSettings->item(0)->text(), "Op de route");
    EXPECT_EQ(list->lblItemCount->text(), "Aantal artikelen: 1 van 2");
    list->lbSettingsItemClick(list->lbSettings->item(0));
    EXPECT_EQ(shown, std::vector<QString>{"ON"});
    // The chart view keeps the marks: products hidden there lose theirs.
    f.Page->UnselectNautiloftItems();
    EXPECT_FALSE(list->HasCheckMark(shop.Catalog()->ItemByID("ON")));

    // "Track" in the list's top bar goes back and shows the whole route.
    EXPECT_EQ(f.Page->btnGotoRoute->text(), "Track");
    EXPECT_TRUE(list->layoutCatalogTop->isAncestorOf(f.Page->btnGotoRoute));
    f.Page->btnGotoRoute->click();
    EXPECT_EQ(f.Page->tcMain->currentWidget(), f.Page->tiTracking);
    EXPECT_EQ(showRoute, 1);

    // A webshop that goes (the program closing) leaves no view of its catalogue behind.
    f.Page->SetNautiloft(nullptr);
    EXPECT_FALSE(shop.Catalog()->HasViewers());
    EXPECT_FALSE(f.Page->btnNautiloftAdvise->isEnabled());
    f.Page->SetNautiloft(&shop);
    EXPECT_TRUE(shop.Catalog()->HasViewers());

    // Closing ends the page's view and its list's.
    f.Page->Close();
    EXPECT_FALSE(shop.Catalog()->HasViewers());
    delete f.Page;
    f.Page = nullptr;
    EXPECT_FALSE(shop.Catalog()->HasViewers());
}

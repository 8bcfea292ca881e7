// The page of a route being sailed, over a temporary profile with a real track collection:
// the route list, the flow of the panels, the title, the arrival-speed switch and the close
// question, and the webshop's products along the track.
#include "TestSupport.h"
#include "uContentFrameTrack.h"
#include "uFrameInstruments.h"
#include "uFrameNotes.h"
#include "uFrameSettings_nautiloft.h"
#include "uJSONUtils.h"
#include "uMyShip.h"
#include "uNautiloft.h"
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
#include <QStackedWidget>
#include <QTest>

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

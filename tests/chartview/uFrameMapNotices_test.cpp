// The notices to mariners on the map frame: one clusterable group above the data, drawn where
// the notices lie; the lookup by hash that never reaches a notice of a replaced list; the
// single-notice pages and the info box following a rebuild by the hash; the notices page with
// markers shown for it and hidden again; the update hooks; and the markers a route scan reads.
// Over a plain chart from a loopback tile server, with the settings' own notices list.

#include "SeaChartFixture.h"
#include "uContentFrameFactory.h"
#include "uContentFrameNotice.h"
#include "uContentFrameNotices.h"
#include "uFrameInfobox_NtMDetails.h"
#include "uFrameMap.h"
#include "uFrameMapAdvisedRoutes.h"
#include "uFrameMapNotices.h"
#include "uFrameMapPointOnRoute.h"
#include "uNotices.h"
#include "uSettingsObject.h"
#include "uZevro_2.h"

#include <QApplication>
#include <QFileInfo>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QTabWidget>
#include <QToolButton>

namespace {

const QRgb cSea = qRgb(170, 200, 230);

struct TNoticeLine {
    const char* Name;
    double Lat, Lng;
};

// A fetched list as the update service hands it over.
std::unique_ptr<TNotices> Fetched(const std::vector<TNoticeLine>& aLines, const QString& aListHash) {
    auto list = std::make_unique<TNotices>();
    for (const TNoticeLine& line : aLines) {
        TNotice* notice = list->Add(std::make_unique<TNotice>(line.Lat, line.Lng));
        notice->SetName(QString::fromUtf8(line.Name));
        notice->SetCategory(QStringLiteral("Stremming"));
        notice->SetAddress(QStringLiteral("NtM ") + QString::fromUtf8(line.Name));
        notice->SetNote(QStringLiteral("Gesloten"));
        notice->UpdateHashMD5();
    }
    list->SetHashMD5(aListHash);
    list->SetLastUpdated(46000);
    return list;
}

bool AnyNotSea(const QImage& aImage, QPointF aAt, int aRadius) {
    for (int y = qRound(aAt.y()) - aRadius; y <= qRound(aAt.y()) + aRadius; ++y)
        for (int x = qRound(aAt.x()) - aRadius; x <= qRound(aAt.x()) + aRadius; ++x)
            if (aImage.valid(x, y)) {
                const QRgb p = aImage.pixel(x, y);
                if (std::abs(qRed(p) - qRed(cSea)) > 30 || std::abs(qGreen(p) - qGreen(cSea)) > 30 ||
                    std::abs(qBlue(p) - qBlue(cSea)) > 30)
                    return true;
            }
    return false;
}

void Settle() {
    for (int i = 0; i < 8; ++i)
        QApplication::processEvents();
}

class FrameNoticesTest : public ::testing::Test {
protected:
    void SetUp() override {
        WriteSeaChart(fDir, fServer, TSeaChartBounds{30, 20, 10, 0}, false);
        InstallNoticesFactory();
        Settings = new TSettings(fDir.File("main.ini"), nullptr);
        List()->SetFilename(fDir.File("NtM.dat"));
        Merge({{"Brug A", 20.0, 10.0}, {"Sluis B", 20.2, 10.3}, {"Haven C", 19.8, 9.7}}, "v1");
        List()->SetVisible(true);
        fFrame = MakeShownFrame(QSize(800, 600), 20, 10, 10);
    }
    void TearDown() override {
        fFrame.reset();
        FinalizeContentFrameFactory();
        delete Settings;
        Settings = nullptr;
    }

    TNotices* List() { return dynamic_cast<TNotices*>(Settings->Notices()); }
    TFrameMapNotices& OnMap() { return fFrame->MapNotices(); }
    void Merge(const std::vector<TNoticeLine>& aLines, const char* aHash) {
        const auto fetched = Fetched(aLines, QString::fromUtf8(aHash));
        ASSERT_GE(List()->UpdateFrom(fetched.get()), 0);
    }
    QString HashOf(const char* aName) {
        for (int i = 0; i < List()->Count(); ++i)
            if (List()->Item(i)->Name() == QString::fromUtf8(aName))
                return List()->Item(i)->HashMD5();
        return QString();
    }
    QImage Shot() {
        EXPECT_TRUE(WaitFor([&] { return fFrame->Map->TilesSettled(); }, std::chrono::seconds(30)));
        return fFrame->Map->ScreenShot();
    }
    QPointF AtControl(double aLat, double aLng) {
        return fFrame->Map->MapToControl(fFrame->Map->LatLngToXY(aLat, aLng));
    }
    int NoticePages() {
        int count = 0;
        for (int i = 0; i < fFrame->PageCount(); ++i)
            if (dynamic_cast<TContentFrameNotice*>(fFrame->GetContentFrame(i)) &&
                !fFrame->IsPageClosing(fFrame->InfoPane().PageControl->widget(i)))
                ++count;
        return count;
    }

    TTempDir fDir;
    THttpTestServer fServer;
    std::unique_ptr<TFrameMap> fFrame;
};

} // namespace

TEST_F(FrameNoticesTest, NoticesFormOneClusterGroupAboveTheDataDrawnWhereTheyLie) {
    fFrame->DisplayNoticeMarkers();
    TECShapes* group = OnMap().NoticeGroup();
    ASSERT_NE(group, nullptr);
    EXPECT_EQ(group->Name(), QStringLiteral("notification"));
    EXPECT_EQ(group->ZIndex(), 0x7FFFFFFD);
    EXPECT_TRUE(group->Clusterable());
    EXPECT_TRUE(group->Clickable());
    EXPECT_EQ(group->MinZoom(), List()->ClusterSettings()->MinZoom());
    ASSERT_EQ(group->Markers().Count(), 3);
    const TECShapeMarker* first = group->Markers().getMarker(0);
    EXPECT_EQ(first->Name(), QStringLiteral("Brug A")) << "in list order";
    EXPECT_EQ(first->getProperty(QStringLiteral("GroupType")), QStringLiteral("notification"));
    // The list's picture (or the warning triangle when it brings none), anchored at its centre.
    ASSERT_FALSE(first->Graphic().isNull());
    EXPECT_EQ(first->XAnchor(), first->Graphic().width() / 2);
    EXPECT_EQ(first->YAnchor(), first->Graphic().height() / 2);
    EXPECT_EQ(OnMap().LastNoticesHash(), QStringLiteral("v1"));

    const QImage shot = Shot();
    EXPECT_TRUE(AnyNotSea(shot, AtControl(20.0, 10.0), 6)) << "a notice where it lies";
    EXPECT_FALSE(AnyNotSea(shot, AtControl(20.3, 9.6), 6)) << "open water elsewhere";
    fFrame->HideNoticeMarkers();
    EXPECT_FALSE(AnyNotSea(Shot(), AtControl(20.0, 10.0), 6)) << "hidden notices leave the chart";
}

TEST_F(FrameNoticesTest, TheLookupByHashReadsOnlyTheCurrentList) {
    fFrame->DisplayNoticeMarkers();
    const QString kept = HashOf("Brug A");
    TECShapeMarker* before = fFrame->NoticeMarkerByHash(kept);
    ASSERT_NE(before, nullptr);
    EXPECT_EQ(before->Name(), QStringLiteral("Brug A"));
    EXPECT_EQ(fFrame->NoticeMarkerByHash(QString()), nullptr);

    // A notice with an empty hash is never found by the empty hash.
    List()->Item(1)->SetHashMD5(QString());
    EXPECT_EQ(fFrame->NoticeMarkerByHash(QString()), nullptr);

    // The update replaced the list: until the markers are rebuilt there is nothing to find
    // (the old markers' notices are gone; the sanitizer would see a read of them).
    Merge({{"Brug A", 20.0, 10.0}, {"Nieuw D", 20.1, 9.9}}, "v2");
    EXPECT_EQ(fFrame->NoticeMarkerByHash(kept), nullptr);
    fFrame->UpdateNoticeConsumers();
    TECShapeMarker* after = fFrame->NoticeMarkerByHash(kept);
    ASSERT_NE(after, nullptr);
    EXPECT_NE(after, before);
    EXPECT_EQ(OnMap().NoticeGroup()->Markers().Count(), 2);
    EXPECT_EQ(fFrame->NoticeMarkerByHash(QStringLiteral("0123")), nullptr);
}

TEST_F(FrameNoticesTest, OpenNoticePagesFollowAnUpdateByTheirHash) {
    fFrame->DisplayNoticeMarkers();
    fFrame->DisplayDetails(fFrame->NoticeMarkerByHash(HashOf("Brug A")));
    fFrame->DisplayDetails(fFrame->NoticeMarkerByHash(HashOf("Sluis B")));
    Settle();
    ASSERT_EQ(NoticePages(), 2);
    const QString keptHash = HashOf("Brug A");

    // Two updates: the first drops "Sluis B", the second only moves the list on.
    Merge({{"Brug A", 20.0, 10.0}, {"Haven C", 19.8, 9.7}}, "v2");
    fFrame->UpdateNoticeConsumers();
    Settle();
    EXPECT_EQ(NoticePages(), 1) << "the page of the notice that went is closed";
    Merge({{"Brug A", 20.0, 10.0}, {"Haven C", 19.8, 9.7}, {"Nieuw D", 20.1, 9.9}}, "v3");
    fFrame->UpdateNoticeConsumers();
    Settle();
    ASSERT_EQ(NoticePages(), 1);
    TECShapeMarker* now = fFrame->NoticeMarkerByHash(keptHash);
    ASSERT_NE(now, nullptr);
    QWidget* page = fFrame->PageByMarker(now);
    ASSERT_NE(page, nullptr) << "the kept notice's page is open on its new marker";
    auto* panel = dynamic_cast<TContentFrameNotice*>(fFrame->GetContentFrame(page));
    ASSERT_NE(panel, nullptr);
    EXPECT_EQ(panel->lblNoticeTitle->text(), QStringLiteral("Brug A"));
    EXPECT_EQ(panel->NoticeHashMD5(), keptHash);
}

TEST_F(FrameNoticesTest, TheInfoBoxFollowsTheNoticeOrClosesWhenItWent) {
    fFrame->DisplayNoticeMarkers();
    TECShapeMarker* marker = fFrame->NoticeMarkerByHash(HashOf("Haven C"));
    ASSERT_NE(marker, nullptr);
    OnMap().DoShowNotice(nullptr, marker);
    auto* box = dynamic_cast<TFrameInfobox_NtMDetails*>(fFrame->Infobox());
    ASSERT_NE(box, nullptr) << "notices have their own info box";
    EXPECT_EQ(box->lblTitle->text().trimmed(), QStringLiteral("Haven C"));

    Merge({{"Haven C", 19.8, 9.7}}, "v2");
    fFrame->UpdateNoticeConsumers();
    Settle();
    EXPECT_EQ(box->Item(), fFrame->NoticeMarkerByHash(HashOf("Haven C")));
    EXPECT_TRUE(box->isVisible());

    Merge({{"Brug A", 20.0, 10.0}}, "v3");
    fFrame->UpdateNoticeConsumers();
    Settle();
    EXPECT_FALSE(box->isVisible()) << "its notice went";
}

TEST_F(FrameNoticesTest, TheNoticesPageShowsHiddenMarkersAndHidesThemWhenItCloses) {
    List()->SetVisible(false);
    fFrame->DisplayNoticesAndMarkers();
    Settle();
    QWidget* page = OnMap().NoticesPageWidget();
    ASSERT_NE(page, nullptr);
    EXPECT_EQ(fFrame->PageType(page), TPageType::ptNotices);
    ASSERT_NE(OnMap().NoticesPage(), nullptr);
    EXPECT_EQ(OnMap().NoticesPage()->ListBox->count(), 4) << "one header and three rows";
    EXPECT_TRUE(OnMap().NoticeGroup()->getVisible());
    EXPECT_TRUE(OnMap().RemoveNoticeMarkersAfterClose());

    // A row leads to the notice's marker on the map and its info box.
    OnMap().NoticesPage()->ListBox->setCurrentRow(2);
    auto* box = dynamic_cast<TFrameInfobox_NtMDetails*>(fFrame->Infobox());
    ASSERT_NE(box, nullptr);
    EXPECT_EQ(box->Item(), fFrame->NoticeMarkerByHash(HashOf("Sluis B")));

    fFrame->ClosePage(page, false);
    Settle();
    EXPECT_FALSE(OnMap().NoticeGroup()->getVisible());
    EXPECT_FALSE(List()->Visible()) << "the user's choice stays";

    // Opened again while the notices are visible, closing keeps them.
    List()->SetVisible(true);
    fFrame->DisplayNoticesAndMarkers();
    Settle();
    fFrame->ClosePage(OnMap().NoticesPageWidget(), false);
    Settle();
    EXPECT_TRUE(OnMap().NoticeGroup()->getVisible());
}

TEST_F(FrameNoticesTest, DuringAnUpdateTheMarkersCannotBeClickedAndTheEndFollowsTheTrigger) {
    fFrame->DisplayNoticesAndMarkers();
    Settle();
    fFrame->InitializeUpdate(TUpdateType::utNews);
    EXPECT_TRUE(OnMap().NoticeGroup()->Clickable()) << "other updates leave the notices alone";
    fFrame->InitializeUpdate(TUpdateType::utNtM);
    EXPECT_FALSE(OnMap().NoticeGroup()->Clickable());
    EXPECT_FALSE(OnMap().NoticesPage()->ListBox->isEnabled());
    fFrame->UpdateProgress(QStringLiteral("Berichten..."), TUpdateType::utNtM, false);
    EXPECT_EQ(OnMap().NoticesPage()->lblUpdate->text(), QStringLiteral("Berichten..."));

    // An ordinary update: the user's hidden notices stay hidden, and their markers go.
    bool firstTime = false;
    OnMap().FirstTimeOrResetRun = [&] { return firstTime; };
    List()->SetVisible(false);
    Merge({{"Brug A", 20.0, 10.0}}, "v2");
    fFrame->FinalizeUpdate(TUpdateType::utNtM);
    EXPECT_FALSE(List()->Visible());
    EXPECT_FALSE(OnMap().NoticeGroup()->getVisible()) << "the map follows the list at the end";
    EXPECT_EQ(OnMap().NoticeGroup()->Markers().Count(), 0);
    EXPECT_TRUE(OnMap().NoticesPage()->ListBox->isEnabled());

    // A first-time run makes them visible and saves the list.
    QFile::remove(fDir.File("NtM.dat"));
    firstTime = true;
    fFrame->InitializeUpdate(TUpdateType::utNtM);
    fFrame->FinalizeUpdate(TUpdateType::utNtM);
    EXPECT_TRUE(List()->Visible());
    EXPECT_TRUE(QFileInfo::exists(fDir.File("NtM.dat")));
    EXPECT_TRUE(OnMap().NoticeGroup()->Clickable());
    EXPECT_EQ(OnMap().NoticeGroup()->Markers().Count(), 1);
}

TEST_F(FrameNoticesTest, ARequestFromThePageMarksTheTriggerOnlyWhenSomeoneFetches) {
    int marked = 0, requested = 0;
    OnMap().MarkUpdateTriggerNtM = [&] { ++marked; };
    OnMap().DoRequestNtMUpdate(nullptr);
    EXPECT_EQ(marked, 0) << "nobody fetches: the trigger stays";
    OnMap().OnRequestUpdate = [&](QObject* aSender) {
        EXPECT_EQ(marked, 1);
        EXPECT_EQ(aSender, fFrame.get());
        ++requested;
    };
    OnMap().DoRequestNtMUpdate(nullptr);
    EXPECT_EQ(requested, 1);
}

TEST_F(FrameNoticesTest, ARouteScanReadsTheMarkersOfTheNoticesOnTheMap) {
    EXPECT_EQ(List()->ReadNoticeMarkers().front().Marker, nullptr) << "not on the map yet";
    fFrame->DisplayNoticeMarkers();
    const std::vector<TNoticeMarker> read = List()->ReadNoticeMarkers();
    ASSERT_EQ(read.size(), 3u);
    EXPECT_EQ(read[1].Marker.get(), fFrame->NoticeMarkerByHash(HashOf("Sluis B")));
    // The reader's copy keeps a marker alive through a rebuild.
    Merge({{"Brug A", 20.0, 10.0}}, "v2");
    fFrame->UpdateNoticeConsumers();
    EXPECT_EQ(read[1].Marker->Name(), QStringLiteral("Sluis B"));
}

TEST_F(FrameNoticesTest, NoticesReadFromTheFileAreFoundByTheirContentHash) {
    // The notices file keeps no hashes: a list read back from it has none.
    List()->SaveToFile();
    List()->LoadFromFile();
    ASSERT_EQ(List()->Count(), 3);
    ASSERT_TRUE(List()->Item(2)->HashMD5().isEmpty());
    fFrame->DisplayNoticesAndMarkers();
    Settle();
    ASSERT_FALSE(List()->Item(2)->HashMD5().isEmpty());
    OnMap().NoticesPage()->ListBox->setCurrentRow(3); // "Haven C"
    auto* box = dynamic_cast<TFrameInfobox_NtMDetails*>(fFrame->Infobox());
    ASSERT_NE(box, nullptr) << "the row led to its marker";
    EXPECT_EQ(box->Item(), fFrame->NoticeMarkerByHash(HashOf("Haven C")));
}

// While the planner's alternatives are on the chart, a notice's own page offers no route to it
// (its notice is for the route choice); the button is back once the alternatives are gone.
TEST_F(FrameNoticesTest, WhileAlternativesAreShownANoticePageHasNoRouteButton) {
    fFrame->DisplayNoticeMarkers();
    fFrame->DisplayDetails(fFrame->NoticeMarkerByHash(HashOf("Brug A")));
    ASSERT_TRUE(WaitFor([&] { return !fFrame->InfoPaneAnimating(); }));
    Settle();
    QWidget* pageA = fFrame->ActivePage();
    auto* panelA = dynamic_cast<TContentFrameNotice*>(fFrame->GetContentFrame(pageA));
    ASSERT_TRUE(panelA && panelA->btnRoute);
    ASSERT_TRUE(panelA->btnRoute->isVisibleTo(panelA));
    const QRect button(panelA->btnRoute->mapTo(panelA, QPoint(0, 0)), panelA->btnRoute->size());
    const QImage withButton = panelA->grab(button).toImage();

    TAdvisedRoutes routes;
    auto route = std::make_unique<TAdvisedRoute>();
    route->DistanceMeter = 1852;
    route->AddPoint(20.0, 10.0);
    route->AddPoint(20.2, 10.3);
    routes.Add(std::move(route));
    fFrame->AdvisedRoutes().UserSelectedAdvisedRoute(&routes);
    Settle();
    EXPECT_TRUE(panelA->RouteSelectionMode());
    EXPECT_FALSE(panelA->btnRoute->isVisibleTo(panelA));
    EXPECT_NE(panelA->grab(button).toImage(), withButton) << "the button is gone from the page";

    // A notice opened meanwhile, and the first one again.
    fFrame->DisplayDetails(fFrame->NoticeMarkerByHash(HashOf("Sluis B")));
    Settle();
    auto* panelB = dynamic_cast<TContentFrameNotice*>(fFrame->GetContentFrame(fFrame->ActivePage()));
    ASSERT_TRUE(panelB && panelB != panelA);
    EXPECT_FALSE(panelB->btnRoute->isVisibleTo(panelB));
    fFrame->InfoPane().PageControl->setCurrentWidget(pageA);
    Settle();
    EXPECT_FALSE(panelA->btnRoute->isVisibleTo(panelA));

    fFrame->AdvisedRoutes().ReleaseAdvisedRoutes(&routes);
    Settle();
    EXPECT_FALSE(panelA->RouteSelectionMode());
    EXPECT_TRUE(panelA->btnRoute->isVisibleTo(panelA));
    EXPECT_EQ(panelA->grab(button).toImage(), withButton);
    fFrame->DisplayDetails(panelB->Marker());
    Settle();
    EXPECT_TRUE(panelB->btnRoute->isVisibleTo(panelB));
    Zevro2_Finalize();
}

// A notice picked in a page's list of points on the route opens as a notice, in its own info
// box, with the chart centred on it.
TEST_F(FrameNoticesTest, ANoticeOnTheRouteOpensAsANotice) {
    fFrame->DisplayNoticeMarkers();
    TECShapeMarker* marker = fFrame->NoticeMarkerByHash(HashOf("Sluis B"));
    ASSERT_NE(marker, nullptr);
    ShowPointOnRouteOnMap(fFrame->MapContext(), fFrame->MapNotices(), fFrame->DataLayers(), marker);
    auto* box = dynamic_cast<TFrameInfobox_NtMDetails*>(fFrame->Infobox());
    ASSERT_NE(box, nullptr);
    EXPECT_TRUE(box->isVisible());
    EXPECT_EQ(box->lblTitle->text().trimmed(), QStringLiteral("Sluis B"));
    EXPECT_NEAR(fFrame->Map->Latitude(), 20.2, 1e-6);
    EXPECT_NEAR(fFrame->Map->Longitude(), 10.3, 1e-6);
}

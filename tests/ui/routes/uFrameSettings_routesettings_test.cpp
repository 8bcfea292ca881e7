// The route settings page and the planners' settings frames, offscreen, over the built-in
// route services of a real settings tree in a temporary folder.

#include "RoutesTestSupport.h"
#include "uFMXMaritimeEdit.h"
#include "uFrameEngineSettings_Manual.h"
#include "uFrameEngineSettings_VavuveZuzo.h"
#include "uFrameEngineSettings_Zevro.h"
#include "uFrameEngineSettings_Zevro_2.h"
#include "uFrameSettings_routesettings.h"
#include "uGeneralSettings.h"
#include "uGlobalParams.h"
#include "uRouteSettings.h"
#include "uRoutes.h"
#include "uRoutingService_VavuveZuzo.h"
#include "uRoutingService_Zevro_2.h"
#include "uRoutingServices_BuiltIn.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDoubleSpinBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QLocale>
#include <QPushButton>
#include <QSpinBox>
#include <QStackedWidget>
#include <QTabWidget>
#include <QToolButton>

#include <gtest/gtest.h>

#include <memory>

namespace {

// Drives the route settings page through its widgets and handlers, then reads the result back from
// the settings group, the service list or the widgets. The first fixture opens a fresh page per
// call and finds rows by service GUID, because display names and sort order change between tests.
// The second fixture builds the planners' frames without the page and hands each a service from
// the same kind of settings tree. In both, the settings must be prepared before the widget is
// opened or given its service, since that is when the controls are filled.
class RouteSettingsPageTest : public ::testing::Test {
protected:
    TRouteSettings* Group() const { return fx.Root->RouteSettings(); }
    // The unit is stored before the page is built, so the distance field starts with the right
    // range and suffix. A second call destroys the previous page, so widget pointers taken from it
    // are no longer valid. The event pass lets pending layout work finish before a test reads
    // heights or visibility.
    TFrameSettings_RouteSettings* Open(TUnitDistance aUnit = TUnitDistance::duMile) {
        fx.Root->GeneralSettings()->SetUnitDistance(aUnit);
        Page.reset(new TFrameSettings_RouteSettings);
        Page->resize(420, 900);
        Page->SetRouteSettings(Group());
        Page->show();
        QApplication::processEvents();
        return Page.get();
    }
    QStringList Titles() const {
        QStringList titles;
        for (int i = 0; i < Page->lbRouteServices->count(); ++i)
            titles << Page->ServiceAt(i)->GetDisplayname(TLanguage::lngDutch);
        return titles;
    }
    // Gives -1 when no row holds the service, for instance after it was deleted; callers that use
    // the row as an index have to check for that first.
    int RowOf(const QUuid& aGUID) const {
        for (int i = 0; i < Page->lbRouteServices->count(); ++i)
            if (Page->ServiceAt(i)->GUID() == aGUID)
                return i;
        return -1;
    }
    // Calls the page's click handler directly, without a mouse event. The service must have a row:
    // for a missing one RowOf gives -1 and the handler would receive a null item.
    void ClickRow(const QUuid& aGUID) {
        Page->DoRouteServiceClick(Page->lbRouteServices->item(RowOf(aGUID)));
    }
    // Works on the services and not on the page's switches, so an open page has to be told to
    // Display again. Services of another type, such as the manual one, keep their state.
    void SwitchOffAllPlanners() {
        for (int i = 0; i < fx.Services().Count(); ++i)
            if (fx.Services().Items(i)->ServiceType() == TRouteServiceType::rsAPIService)
                fx.Services().Items(i)->SetEnabled(false);
    }

    // Declared before Page and therefore destroyed after it, so the settings and services outlive
    // the page that points to them.
    TRouteServicesFixture fx;
    std::unique_ptr<TFrameSettings_RouteSettings> Page;
};

TEST_F(RouteSettingsPageTest, ManualComesFirstThenTheOthersInCaseInsensitiveOrderAndOnlyPlannersHaveASwitch) {
    // The names are chosen to expose a case-sensitive sort: by character code 'b' (98) comes after
    // 'Q' (81), which would put "bravo" behind "Quillmeres App (v2)". Ignoring case, the order is
    // a, b, q.
    fx.Service(cZevroGUID())->SetDisplayName("Aaa planner");
    fx.Service(cVavuveZuzoGUID())->SetDisplayName("bravo");
    Open();
    const QStringList titles = Titles();
    ASSERT_GE(titles.size(), 4);
    EXPECT_EQ(titles[0], "Handmatig") << titles.join(", ").toStdString();
    EXPECT_EQ(titles[1], "Aaa planner");
    EXPECT_EQ(titles[2], "bravo") << "lower case sorts among the others, not after them";
    EXPECT_EQ(titles[3], "Quillmeres App (v2)");
    EXPECT_EQ(Page->SwitchAt(0), nullptr) << "the manual service has no switch";
    // Starts at 1 because row 0 is the manual service, checked above to have no switch.
    for (int i = 1; i < titles.size(); ++i) {
        ASSERT_NE(Page->SwitchAt(i), nullptr) << titles[i].toStdString();
        EXPECT_EQ(Page->SwitchAt(i)->isChecked(), Page->ServiceAt(i)->Enabled());
    }
    EXPECT_FALSE(Page->btnByCar->isVisibleTo(Page.get()));
    EXPECT_FALSE(Page->btnByFoot->isVisibleTo(Page.get()));
    EXPECT_EQ(Page->lblFillMax->text(), "(max 10)");
    EXPECT_EQ(Page->lblStrokeMax->text(), "(max 5)");
}

TEST_F(RouteSettingsPageTest, WithOnlyManualOnTheWarningRowShowsAndTheListGrowsByItsHeight) {
    Open();
    EXPECT_FALSE(Page->layoutWarning->isVisibleTo(Page.get()));
    // Measured while the warning is still hidden; both later height checks are relative to this
    // value, so the test does not depend on the number of rows or the style.
    const int before = Page->layoutRouteServices->height();
    SwitchOffAllPlanners();
    Page->Display();
    QApplication::processEvents();
    EXPECT_TRUE(Page->layoutWarning->isVisibleTo(Page.get()));
    EXPECT_EQ(Page->layoutRouteServices->height(), before + Page->layoutWarning->height());

    // Switching one planner on through its row's switch hides the warning and stores it.
    const int row = RowOf(cZevro2GUID());
    ASSERT_GE(row, 0);
    // No Display call or event pass follows, so the click itself has to store the state, hide the
    // warning and shrink the list back.
    Page->SwitchAt(row)->click();
    EXPECT_TRUE(fx.Service(cZevro2GUID())->Enabled());
    EXPECT_FALSE(Page->layoutWarning->isVisibleTo(Page.get()));
    EXPECT_EQ(Page->layoutRouteServices->height(), before);
}

TEST_F(RouteSettingsPageTest, ADisabledServiceOpensNothingUntilSwitchedOn) {
    // Switched off before the page opens, so the row starts out disabled and the first click has
    // to be ignored.
    fx.Service(cVavuveZuzoGUID())->SetEnabled(false);
    Open();
    ClickRow(cVavuveZuzoGUID());
    EXPECT_EQ(Page->tcRouteServices->currentWidget(), Page->tiRSList);
    EXPECT_EQ(Page->DetailsFrame(), nullptr);

    Page->SwitchAt(RowOf(cVavuveZuzoGUID()))->click();
    ClickRow(cVavuveZuzoGUID());
    EXPECT_EQ(Page->tcRouteServices->currentWidget(), Page->tiRSDetails);
    EXPECT_NE(dynamic_cast<TFrameEngineSettings_VavuveZuzo*>(Page->DetailsFrame()), nullptr);
    EXPECT_FALSE(Page->btnRSDelete->isVisibleTo(Page.get())) << "built-in services cannot be deleted";

    // Going back also drops the details frame, so DetailsFrame is null whenever the list is
    // showing here.
    Page->btnBack->click();
    EXPECT_EQ(Page->tcRouteServices->currentWidget(), Page->tiRSList);
    EXPECT_EQ(Page->DetailsFrame(), nullptr);
}

TEST_F(RouteSettingsPageTest, DeletingAServiceReturnsToTheListAndRoutesLoseThePointerButKeepTheGUID) {
    TRouteService* vz = fx.Service(cVavuveZuzoGUID());
    // Built-in services refuse deletion by default, which hides the delete button; lifting the
    // flag makes the delete path reachable.
    vz->SetCanDelete(true);
    // Takes the first route if the list has one, otherwise adds a new one and fetches it back by
    // the index AddToList returned.
    TRoute* route = fx.Root->Routes()->Routes().Count() ? fx.Root->Routes()->Routes()[0] : nullptr;
    if (!route) {
        const int at = fx.Root->Routes()->AddToList(fx.Root->Routes()->NewRoute());
        route = fx.Root->Routes()->Routes()[at];
    }
    route->SetRouteService(vz);
    Open();
    const int count = Page->lbRouteServices->count();
    ClickRow(cVavuveZuzoGUID());
    EXPECT_TRUE(Page->btnRSDelete->isVisibleTo(Page.get()));
    Page->btnRSDelete->click();
    // Looked up again by GUID instead of through vz, because the service has left the list and the
    // old pointer must not be used any more.
    EXPECT_EQ(fx.Service(cVavuveZuzoGUID()), nullptr);
    EXPECT_EQ(route->RouteService(), nullptr);
    EXPECT_EQ(Page->tcRouteServices->currentWidget(), Page->tiRSList);
    EXPECT_EQ(Page->lbRouteServices->count(), count - 1);
    EXPECT_EQ(Page->DetailsFrame(), nullptr);
}

TEST_F(RouteSettingsPageTest, TheSearchDistanceFollowsTheDistanceUnit) {
    struct TCase {
        TUnitDistance Unit;
        double StoredNM;
        QString Shown;
        double Min, Max, Step;
        QString UnitText;
    };
    // The setting is kept in nautical miles and converted for display, then limited to the range
    // of the field. 0.2 NM is 370.4 m, shown as 370; 0.01 NM is 18.52 m, raised to the minimum of
    // 100; 5 NM is cut to the maximum of 3.0. The last check in the loop makes sure that such a
    // limited value is not written back.
    const TCase cases[] = {
        {TUnitDistance::duKM, 0.2, "370", 100, 5000, 100, "meter"},
        {TUnitDistance::duMile, 5, "3.0", 0.1, 3, 0.1, "NM"},
        {TUnitDistance::duMile, 0.2, "0.2", 0.1, 3, 0.1, "NM"},
        {TUnitDistance::duKM, 0.01, "100", 100, 5000, 100, "meter"},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Shown.toStdString());
        Group()->SetPointsOnRouteSensitivity(c.StoredNM);
        Open(c.Unit);
        auto* edit = Page->editPointsOnRoute_Sensitivity;
        // The decimal sign follows the program's language, so a comma is turned into a point
        // before comparing; the sign itself has its own test below.
        EXPECT_EQ(edit->cleanText().replace(',', '.'), c.Shown);
        EXPECT_DOUBLE_EQ(edit->minimum(), c.Min);
        EXPECT_DOUBLE_EQ(edit->maximum(), c.Max);
        EXPECT_DOUBLE_EQ(edit->singleStep(), c.Step);
        EXPECT_EQ(Page->lblPointsOnRoute_SensitivityUnit->text(), c.UnitText);
        EXPECT_DOUBLE_EQ(Group()->PointsOnRouteSensitivityNM(), c.StoredNM) << "showing stores nothing";
    }
    Open(TUnitDistance::duKM);
    // An edit does store, converted back to nautical miles: 500 m becomes 500 / 1852, about 0.27
    // NM. The field showed 100 before, so setting 500 is a real change and its signal fires.
    Page->editPointsOnRoute_Sensitivity->setValue(500);
    EXPECT_DOUBLE_EQ(Group()->PointsOnRouteSensitivityNM(), 500 / 1852.0);
}

// The Dutch program (the design language) on a system whose locale writes a point: the search
// distance reads as every other number on screen does, with a comma.
TEST_F(RouteSettingsPageTest, TheSearchDistanceIsWrittenInTheProgramsLanguage) {
    // The default locale is shared by the whole process, so it is kept here and put back at the
    // end. EXPECT_EQ does not leave the function on failure, so the restore is reached even then.
    const QLocale saved;
    QLocale::setDefault(QLocale::c());
    Group()->SetPointsOnRouteSensitivity(0.2);
    Open(TUnitDistance::duMile);
    EXPECT_EQ(Page->editPointsOnRoute_Sensitivity->text(), QStringLiteral("0,2"));
    QLocale::setDefault(saved);
}

TEST_F(RouteSettingsPageTest, ThePreviewShowsTheLineWithItsOutline) {
    Open();
    Page->editLineThickness->setValue(4);
    Page->editStrokeThickness->setValue(2);
    EXPECT_EQ(Group()->RouteThickness(), 4);
    EXPECT_EQ(Group()->RouteStrokeThickness(), 2);
    // The outline is added on both sides of the line: 4 + 2 * 2 = 8 pixels. From the top that is
    // two rows of outline, four of line and two of outline.
    EXPECT_EQ(Page->rectPreview->height(), 8);

    const int blue = Page->cpFillColor->findText("#0000FF");
    ASSERT_GE(blue, 0);
    Page->cpFillColor->setCurrentIndex(blue);
    // Stored as ARGB with full opacity: the palette text "#0000FF" becomes 0xFF0000FF.
    EXPECT_EQ(Group()->RouteFillColor(), 0xFF0000FFu);
    const int green = Page->cpStrokeColor->findText("#00FF00");
    ASSERT_GE(green, 0);
    Page->cpStrokeColor->setCurrentIndex(green);
    EXPECT_EQ(Group()->RouteStrokeColor(), 0xFF00FF00u);

    QApplication::processEvents();
    // The pixel rows sampled below assume one image row per widget pixel, which the height check
    // confirms first; a scaled grab would be taller. The middle column keeps the samples away from
    // the ends of the line.
    const QImage image = Page->rectPreview->grab().toImage();
    ASSERT_EQ(image.height(), 8);
    const int x = image.width() / 2;
    EXPECT_EQ(image.pixelColor(x, 0), QColor(0, 255, 0)) << "outline on top";
    EXPECT_EQ(image.pixelColor(x, 7), QColor(0, 255, 0)) << "outline below";
    EXPECT_EQ(image.pixelColor(x, 4), QColor(0, 0, 255)) << "the line between";
}

TEST_F(RouteSettingsPageTest, ShowingThePageWritesNothingAndAutoSyncIsStored) {
    Group()->SetRouteFillColor(0xFF123456); // outside the palette
    // Saving clears the change just made, so a change flag found after Open could only have been
    // set by the page filling its controls.
    fx.Root->SaveProperties();
    Open();
    EXPECT_FALSE(Group()->GetHasChanged());
    EXPECT_EQ(TFrameSettings_RouteSettings::PickerColor(Page->cpFillColor), 0xFF123456u);
    // The default is not assumed: the click is compared with the opposite of whatever was stored.
    const bool sync = Group()->EnableAutoSync();
    EXPECT_EQ(Page->cbEnableAutoSync->isChecked(), sync);
    Page->cbEnableAutoSync->click();
    EXPECT_EQ(Group()->EnableAutoSync(), !sync);
}

TEST_F(RouteSettingsPageTest, TheSettingsFactoryCreatesThePage) {
    // The page type has to be registered before the factory can create it, and is removed again at
    // the end so that other tests in the process do not find it.
    TFrameSettings_RouteSettings::Register();
    QWidget owner;
    TSettingsPage* page = SettingsFactory(&owner, TSettingsType::stRouteSettings, Group());
    auto* routePage = dynamic_cast<TFrameSettings_RouteSettings*>(page);
    ASSERT_NE(routePage, nullptr);
    EXPECT_EQ(routePage->RouteSettings(), Group());
    UnregisterSettingsPage(TSettingsType::stRouteSettings);
}

// The planners' frames on their own.
class EngineFramesTest : public ::testing::Test {
protected:
    // Expert mode is a global, so it is reset here, where it also happens when a failed ASSERT
    // ends a test early.
    void TearDown() override { paramExpertModus = false; }
    TRouteServicesFixture fx;
};

TEST_F(EngineFramesTest, ZevroShowsItsURLOnlyInExpertModeAndNeverItsKeyRow) {
    for (bool expert : {false, true}) {
        // Set before the frame is built, with a new frame for each value, so the test covers how a
        // frame starts and not how it reacts to a later switch.
        paramExpertModus = expert;
        TFrameEngineSettings_Zevro frame;
        frame.SetRouteService(fx.Service(cZevroGUID()));
        EXPECT_EQ(frame.layoutURL->isVisibleTo(&frame), expert);
        EXPECT_FALSE(frame.layoutAPIKey->isVisibleTo(&frame));
        EXPECT_EQ(frame.lblRSName->text(), "Quillmeres App (v1)");
    }
}

TEST_F(EngineFramesTest, ZevroTwoStoresAlternativesAtOnceUpToTwo) {
    auto* service = dynamic_cast<TRouteService_Zevro_2*>(fx.Service(cZevro2GUID()));
    ASSERT_TRUE(service);
    int changes = 0;
    // Counts every change the services report. It is hooked up before the frame gets its service,
    // so a write during filling would show as a count above 0.
    fx.Services().fOnRouteServiceChange = [&](TObject*, TPropID) { ++changes; };
    TFrameEngineSettings_Zevro_2 frame;
    frame.SetRouteService(service);
    EXPECT_EQ(changes, 0) << "filling the controls changes nothing";
    frame.sbNrOfAlternativeRoutes->setValue(2);
    EXPECT_EQ(service->NrOfAlternativeRoutes(), 2);
    EXPECT_EQ(changes, 1);
    // The spin box limits 5 to its maximum of 2, which it already held, so the service keeps 2 as
    // well.
    frame.sbNrOfAlternativeRoutes->setValue(5);
    EXPECT_EQ(frame.sbNrOfAlternativeRoutes->value(), 2);
    EXPECT_EQ(service->NrOfAlternativeRoutes(), 2);
}

TEST_F(EngineFramesTest, VavuveZuzoOptionsGoIntoTheServiceAndTheFirstTabComesFirst) {
    auto* service = dynamic_cast<TRouteService_VavuveZuzo*>(fx.Service(cVavuveZuzoGUID()));
    ASSERT_TRUE(service);
    // Set on the service before the frame sees it, so a checked box proves that the frame read the
    // service.
    service->SetAvoidObjectLocks(true);
    TFrameEngineSettings_VavuveZuzo frame;
    frame.SetRouteService(service);
    EXPECT_TRUE(frame.CheckBox("cbAvoidLocks")->isChecked());
    // Leaves the first tab on purpose, so that the jump back to index 0 can be credited to
    // Display.
    frame.TabControl->setCurrentIndex(2);
    frame.Display();
    EXPECT_EQ(frame.TabControl->currentIndex(), 0);
    EXPECT_EQ(frame.TabControl->tabText(1), "Te vermijden gebieden");

    // The frame's own table links each check box name to its caption and to the getter of the
    // service, so a new entry is tested without changes here. Each click is compared with the
    // value read just before it, so options may start on or off.
    for (const auto& option : TFrameEngineSettings_VavuveZuzo::Options()) {
        SCOPED_TRACE(option.Name);
        QCheckBox* box = frame.CheckBox(QString::fromLatin1(option.Name));
        ASSERT_TRUE(box);
        EXPECT_EQ(box->text(), QString::fromUtf8(option.Caption));
        const bool before = (service->*option.Get)();
        box->click();
        EXPECT_EQ((service->*option.Get)(), !before);
    }
}

TEST_F(EngineFramesTest, NoTextOfTheFramesHoldsTheKeyAndATypedKeyReplacesIt) {
    const QString key = QStringLiteral("VerySecretKey98765");
    TRouteService* vz = fx.Service(cVavuveZuzoGUID());
    vz->SetAPIKey(key);
    fx.Service(cZevroGUID())->SetAPIKey(key);
    paramExpertModus = true;
    TFrameEngineSettings_VavuveZuzo vzFrame;
    vzFrame.SetRouteService(vz);
    TFrameEngineSettings_Zevro zFrame;
    zFrame.SetRouteService(fx.Service(cZevroGUID()));
    for (QWidget* frame : std::initializer_list<QWidget*>{&vzFrame, &zFrame}) {
        // Searches the children at every depth, hidden ones included, so a key in an invisible
        // field would be found too.
        for (QLineEdit* edit : frame->findChildren<QLineEdit*>()) {
            EXPECT_FALSE(edit->text().contains(key));
            EXPECT_FALSE(edit->placeholderText().contains(key));
        }
        for (QLabel* label : frame->findChildren<QLabel*>())
            EXPECT_FALSE(label->text().contains(key));
    }
    EXPECT_TRUE(vzFrame.editRSAPIKey->placeholderText().endsWith("8765"))
        << "a masked hint of the stored key";

    vzFrame.editRSAPIKey->setText("NewKey");
    // Qt emits textEdited for typing but not for setText, so the signal is sent by hand to reach
    // the code that stores a typed key.
    emit vzFrame.editRSAPIKey->textEdited("NewKey");
    EXPECT_EQ(vz->APIKey(), "NewKey");
    vzFrame.editRSAPIKey->clear();
    // The service holds "NewKey" at this point. Emptying the field brings back the key it had when
    // the frame was given the service, so a half-typed replacement can be undone.
    emit vzFrame.editRSAPIKey->textEdited(QString());
    EXPECT_EQ(vz->APIKey(), key) << "an emptied field keeps the stored key";
}

// A planner whose requests carry a secret (VavuveZuzo's key, the second planner's token) takes
// only an https address; one that carries none takes plain http as well.
TEST_F(EngineFramesTest, OnlyAddressesThePlannerMayUseAreStored) {
    TRouteService* vz = fx.Service(cVavuveZuzoGUID());
    TRouteService* v1 = fx.Service(cZevroGUID());
    TFrameEngineSettings_VavuveZuzo vzFrame;
    vzFrame.SetRouteService(vz);
    TFrameEngineSettings_Zevro v1Frame;
    v1Frame.SetRouteService(v1);
    struct TCase {
        QString Typed;
        bool StoredWithSecret;
        bool StoredWithout;
    };
    // Each address is tried on both planners. Other schemes, plain text and an address with a user
    // name and password in it are refused by both, the last even over https. The final one, plain
    // http, separates them: the planner without a secret stores it, the other keeps its old
    // address.
    const TCase cases[] = {{"ftp://planner.example/route", false, false},
                           {"file:///etc/passwd", false, false},
                           {"not a url", false, false},
                           {"https://user:pw@planner.example/route", false, false},
                           {"https://planner.example/route", true, true},
                           {"http://127.0.0.1:8080/vz", false, true}};
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Typed.toStdString());
        for (auto [service, frame, stored] : {std::tuple<TRouteService*, TFrameEngineSettings_Custom*, bool>{
                                                  vz, &vzFrame, c.StoredWithSecret},
                                              {v1, &v1Frame, c.StoredWithout}}) {
            // A refused address must leave this one untouched, so it is the expected value for the
            // refused cases.
            const QString before = service->URL();
            frame->editRSURL->setText(c.Typed);
            emit frame->editRSURL->textEdited(c.Typed);
            EXPECT_EQ(service->URL(), stored ? c.Typed : before) << service->Name().toStdString();
            // Undoes a stored address, so the next case starts from the original one and cannot
            // pass on a leftover.
            service->SetURL(before);
        }
    }
}

TEST_F(EngineFramesTest, TheManualFrameShowsOnlyItsNameAndNote) {
    TFrameEngineSettings_Manual frame;
    frame.SetRouteService(fx.Service(cManualGUID()));
    EXPECT_EQ(frame.lblRSName->text(), "Handmatig") << "a multi-language name in the user's language";
    // The rows for ship dimensions and lowering the mast concern planned routes and stay hidden
    // for the manual service; the note takes their place.
    EXPECT_FALSE(frame.layoutAccountForShipDimensions->isVisibleTo(&frame));
    EXPECT_FALSE(frame.layoutAllowMastDown->isVisibleTo(&frame));
    EXPECT_TRUE(frame.txtInfo->isVisibleTo(&frame));
}

} // namespace

// The chart's right-click menu on a real frame: which items it offers in which state, and the
// items that act on the place where it was opened.

#include "TestSupport.h"
#include "uDlgHomePort.h"
#include "uFrameMap.h"
#include "uGeneralSettings.h"
#include "uMyShip.h"
#include "uNoteCollection.h"
#include "uNoteCollections.h"
#include "uSettingsObject.h"
#include "uWaypoint.h"

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QLineEdit>
#include <QMenu>
#include <QStackedWidget>

#include <cstdio>

namespace {

// Gives each test its own settings file and a shown frame. The settings and the map mode are
// globals, so they are set up and put back around each test.
class MapPopupMenuTest : public ::testing::Test {
protected:
    void SetUp() override {
        fDir.Write("main.ini", "[general]\n");
        // The settings exist before the frame is made and are deleted only after it is gone, so
        // the frame never outlives them.
        Settings = new TSettings(fDir.File("main.ini"), nullptr);
        fFrame = std::make_unique<TFrameMap>();
        fFrame->resize(800, 600);
        fFrame->tcMain->setCurrentWidget(fFrame->tiMain);
        fFrame->show();
        fFrame->Map->setCenter(52.5, 5.2);
        fFrame->Map->SetZoom(10);
        QApplication::processEvents();
        fSavedModus = gMapModus;
    }
    void TearDown() override {
        gMapModus = fSavedModus;
        fFrame.reset();
        delete Settings;
        Settings = nullptr;
    }
    // Opens the menu as a right click at this place does, then closes it again.
    void RightClick(double aLat, double aLng) {
        // Calls the map's handler directly, without a mouse event. Hiding the menu leaves its
        // actions as the handler set them, so a test can still read or trigger them afterwards.
        fFrame->MapMapRightClick(aLat, aLng);
        fFrame->PopupMenu().popupMap->hide();
    }

    TTempDir fDir;
    std::unique_ptr<TFrameMap> fFrame;
    TMapModus fSavedModus = TMapModus::mmNone;
};

TEST_F(MapPopupMenuTest, ItemsFollowModeHomePortUserLayerAndRoute) {
    struct TCase {
        const char* Name;
        TMapModus Modus;
        bool HomePort;
        bool UserLayer;
        bool RouteEditable;
        // What the menu then offers.
        bool New, Note, NavigateTo, RouteDone, SetHomePort, ToHomePortEnabled;
    };
    // Read by column, the rows expect this: the new-item submenu follows the user layer, taking a
    // note and navigating drop out in mmEditRoute, ending the edit needs mmEditRoute and an
    // editable line, and the two home port items are opposites. In the fifth row, with a port, a
    // layer and a line that is not editable, that leaves the submenu and the route to the home
    // port.
    const TCase cases[] = {
        {"nothing special", TMapModus::mmNone, false, false, false, false, true, true, false, true, false},
        {"home port set", TMapModus::mmNone, true, false, false, false, true, true, false, false, true},
        {"a user layer", TMapModus::mmNone, false, true, false, true, true, true, false, true, false},
        {"route page, line editable", TMapModus::mmEditRoute, false, false, true, false, false, false, true,
         true, false},
        {"route page, line not editable", TMapModus::mmEditRoute, true, true, false, true, false, false,
         false, false, true},
        {"track page", TMapModus::mmUseRoute, false, false, false, false, true, true, false, true, false},
    };
    TNoteCollections* collections = Settings->Collections();
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Name);
        gMapModus = c.Modus;
        TWaypoint* home = Settings->MyShip()->HomeHarbourPoint();
        // Both branches are needed: the settings are shared by all cases, so a port set in one row
        // would otherwise still be there in the next.
        if (c.HomePort)
            home->SetPosition(52.84, 5.71);
        else
            Settings->MyShip()->ClearHomeHarbourPoint();
        TNoteCollection* layer = nullptr;
        if (c.UserLayer) {
            layer = collections->Add(TNoteCollectionKind::ncUserLayer);
            layer->SetName(QStringLiteral("Ankerplekken"));
        }
        // Mode, home port, layer and this answer are all in place before the right click, as the
        // menu is read in the state that click gave it.
        fFrame->ActiveRouteEditable = [&] { return c.RouteEditable; };
        RightClick(52.5, 5.2);
        const TMapPopupMenu& popup = fFrame->PopupMenu();
        EXPECT_EQ(popup.menuNewUserLayer->menuAction()->isVisible(), c.New);
        EXPECT_EQ(popup.itemTakeNote->isVisible(), c.Note);
        EXPECT_EQ(popup.itemRouteDestination->isVisible(), c.NavigateTo);
        EXPECT_EQ(popup.itemRouteEditEnd->isVisible(), c.RouteDone);
        EXPECT_EQ(popup.itemSetHomePort->isVisible(), c.SetHomePort);
        EXPECT_EQ(popup.itemRouteNew_Homeport->isEnabled(), c.ToHomePortEnabled);
        if (c.New) {
            // One layer gives exactly one entry. The count is asserted first because first() must
            // not be called on an empty list.
            ASSERT_EQ(popup.menuNewUserLayer->actions().size(), 1);
            EXPECT_EQ(popup.menuNewUserLayer->actions().first()->text(), QStringLiteral("Ankerplekken"));
        }
        // Without this the layer would stay for the later rows, which expect no submenu or exactly
        // one entry in it.
        if (layer)
            collections->Remove(layer);
    }
}

TEST_F(MapPopupMenuTest, NewUserLayerItemGoesToTheLayerAtTheMenusPlace) {
    // The layer is made before the right click, so that the opened menu has an entry for it.
    TNoteCollection* layer = Settings->Collections()->Add(TNoteCollectionKind::ncUserLayer);
    layer->SetName(QStringLiteral("Ankerplekken"));
    TNoteCollection* target = nullptr;
    double lat = 0, lng = 0;
    fFrame->OnNewUserLayerItem = [&](TNoteCollection* aLayer, double aLat, double aLng) {
        target = aLayer;
        lat = aLat;
        lng = aLng;
    };
    // Deliberately not the chart's centre of 52.5, 5.2: a handler that was given the centre would
    // fail the checks below.
    RightClick(52.51, 5.21);
    fFrame->PopupMenu().menuNewUserLayer->actions().first()->trigger();
    EXPECT_EQ(target, layer);
    EXPECT_DOUBLE_EQ(lat, 52.51);
    EXPECT_DOUBLE_EQ(lng, 5.21);
}

// The copied text is that of the right-click point, not of where the pointer went since, and
// has a decimal point under a Dutch locale too.
TEST_F(MapPopupMenuTest, CopyPositionTakesTheRightClickPointWithADecimalPoint) {
    // A default-constructed QLocale holds the current default, which is put back at the end
    // because it applies to the whole process. The checks in between are all EXPECTs, which do not
    // leave the test early.
    const QLocale saved;
    QLocale::setDefault(QLocale(QLocale::Dutch, QLocale::Netherlands));
    // The language decides the wording of the notice and is set apart from the locale, which
    // governs how Qt writes numbers.
    Settings->GeneralSettings()->SetLanguage(TLanguage::lngDutch);
    QString notified;
    fFrame->OnNotify = [&](QObject*, TMsgDlgType, const QString& aText, TAudioType, const QString&, bool,
                           int&) { notified = aText; };
    const double lat = 52.518723456789012, lng = 5.207654321098765;
    RightClick(lat, lng);
    fFrame->MoveMouseTo(52.7, 5.6); // the pointer moves on to the menu
    fFrame->PopupMenu().itemCopyPositionToClipboard->trigger();
    char expected[96];
    // snprintf follows the C locale, which QLocale::setDefault does not touch. The result is 18 +
    // 2 + 17 = 37 characters, well within the buffer.
    std::snprintf(expected, sizeof expected, "%.15f, %.15f", lat, lng);
    EXPECT_EQ(QGuiApplication::clipboard()->text(), QString::fromLatin1(expected));
    EXPECT_EQ(notified, QString::fromLatin1(expected) + QStringLiteral(" is gekopieerd naar het klembord"));
    QLocale::setDefault(saved);
}

TEST_F(MapPopupMenuTest, HomePortDialogStoresOnOkOnly) {
    TMyShip* ship = Settings->MyShip();
    ship->ClearHomeHarbourPoint();
    RightClick(52.84, 5.71);
    // The trigger returns while the dialog is still open, so the test itself can fill in the name
    // and close it.
    fFrame->PopupMenu().itemSetHomePort->trigger();
    ASSERT_NE(fFrame->HomePortDialog(), nullptr);
    fFrame->HomePortDialog()->editName->setText(QStringLiteral("Lemmer"));
    fFrame->HomePortDialog()->Done(TModalResult::mrCancel);
    // Lets anything the closing left on the event queue run before the ship is checked.
    QApplication::processEvents();
    EXPECT_TRUE(ship->HomeHarbourPoint()->IsEmpty()) << "cancel changes nothing";
    EXPECT_TRUE(ship->HomeHarbour().isEmpty());

    // Triggered again without a new right click, so the place of the earlier one must still be
    // held; the stored 52.84, 5.71 shows that it is.
    fFrame->PopupMenu().itemSetHomePort->trigger();
    ASSERT_NE(fFrame->HomePortDialog(), nullptr);
    // The same name as in the cancelled round, so that only the dialog's result differs between
    // the two.
    fFrame->HomePortDialog()->editName->setText(QStringLiteral("Lemmer"));
    fFrame->HomePortDialog()->Done(TModalResult::mrOk);
    QApplication::processEvents();
    EXPECT_EQ(ship->HomeHarbour(), QStringLiteral("Lemmer"));
    EXPECT_EQ(ship->HomeHarbourPoint()->Name(), QStringLiteral("Lemmer"));
    EXPECT_DOUBLE_EQ(ship->HomeHarbourPoint()->Latitude(), 52.84);
    EXPECT_DOUBLE_EQ(ship->HomeHarbourPoint()->Longitude(), 5.71);
    // Opening the menu again brings its items up to date: now that a port is set, the item to set
    // one is gone.
    RightClick(52.84, 5.71);
    EXPECT_FALSE(fFrame->PopupMenu().itemSetHomePort->isVisible());
}

} // namespace

#pragma once

// The side bar of the main window: a drawer 400 wide that slides in over the left of the chart,
// with the title area, the ship dashboard's place, the main menu, a sub-menu and the settings
// area that holds one settings page at a time.
//
// Navigation: tcMenu holds tiMenu, tiSubMenu and tiSettingsArea and slides between them; a
// back button remembers the item that led to its tab and selects it again on the way back.
// A page leaving the area stays visible during the slide and is freed when the slide ends;
// nothing is freed inside the handler that asked for it. The drawer knows nothing of the
// window's services: it asks its owner through the events below. Main thread only.

#include "uSettingsObject.h"
#include "uSideMenuItems.h"

#include <QFrame>
#include <QImage>
#include <QPointer>

#include <functional>

class QAbstractButton;
class QLabel;
class QListWidget;
class QListWidgetItem;
class QPropertyAnimation;
class QScrollArea;
class QStackedWidget;
class QToolButton;
class TFrameSettings_Custom;
class TObject;

class TSideMenu : public QFrame {
public:
    static constexpr int cWidth = 400;
    static constexpr int cSlideMs = 200;

    // Lies on aWindow over aCovered (the window's main layout), which it follows in size.
    TSideMenu(QWidget* aWindow, QWidget* aCovered);
    ~TSideMenu() override;

    // The drawer.
    bool IsShowed() const { return fShowed; }
    void ShowMaster();
    void HideMaster();
    // What the drawer covers of the chart's left edge (0 while hidden).
    int CoveredWidth() const { return fShowed ? width() : 0; }
    // With a control, that control opens and closes the drawer and btnMaster is hidden; with
    // null, btnMaster does it again.
    void DoLinkMasterButton(QAbstractButton* aControl);
    QAbstractButton* MasterButton() const;

    // Navigation between the three tabs.
    void GotoMenu();
    void GotoSubmenu();
    void GotoMenuArea();
    // The back buttons: select the item that led here again, then go back one level.
    void DoGotoMenu(QAbstractButton* Sender);
    void DoGotoSubmenu(QAbstractButton* Sender);
    // The sub-menu item whose page type is aType, or null.
    QListWidgetItem* MenuitemByType(TSettingsType aType) const;
    QListWidgetItem* MainMenuItem(const QString& aName) const;

    // The settings area. ShowPage opens a page from the main menu (aSender the item, its back
    // button leads to the menu); ShowSettingsDetails a sub-menu page (aSender the sub-menu
    // item, or null: no back button). A type without a registered page shows an empty area
    // under its title. Both return the page, or null.
    TFrameSettings_Custom* ShowPage(QListWidgetItem* aSender, TSettingsType aType, TObject* aObject,
                                    const QString& aTitle);
    TFrameSettings_Custom* ShowSettingsDetails(QListWidgetItem* aSender, TSettingsType aType,
                                               TObject* aObject);
    TFrameSettings_Custom* CurrSettings() const;
    // Takes the current page out of the area; it is freed after the running event.
    void RemoveCurrSettingsFrame();

    // The sub-menus.
    void ShowSettingsSubMenu();
    void ShowServiceSubMenu(const TServiceMenuState& aState);
    // The badge count shown on a sub-menu item (0 when none).
    static int ItemBadge(const QListWidgetItem* aItem);
    // Shows aBadge on a main or sub-menu item (none for 0 or less), while it is on screen.
    void SetItemBadge(QListWidgetItem* aItem, int aBadge);

    // Texts in the current language again.
    void Translate();
    // The micro message under the title: its text and, when it has one, its picture in the
    // place of the program's icon. An empty text hides it and brings the icon back.
    void SetMicroMessage(const QString& aText, const QImage& aPicture = QImage());

    // The widgets, named as the window describes them.
    QWidget* layoutMV_Title = nullptr;
    QLabel* imgApp = nullptr;
    QLabel* lblTitle = nullptr;
    QLabel* lblMicroMsg = nullptr;
    QToolButton* btnCloseMaster = nullptr;
    QStackedWidget* tcMenu = nullptr;
    QWidget* tiMenu = nullptr;
    QWidget* tiSubMenu = nullptr;
    QWidget* tiSettingsArea = nullptr;
    QScrollArea* sbMenu = nullptr;
    // The ship dashboard's place above the main menu.
    QWidget* layoutDashboard = nullptr;
    QListWidget* lbMenu = nullptr;
    QToolButton* btnBack1 = nullptr;
    QLabel* lblSubMenu = nullptr;
    QListWidget* lbSubMenu = nullptr;
    QToolButton* btnBack2 = nullptr;
    QLabel* lblSettings = nullptr;
    // The parent of the current settings page.
    QWidget* layoutSettings = nullptr;
    QToolButton* btnMaster = nullptr;

    // The owner's part.
    std::function<void()> OnStartShowing;
    // After the drawer is hidden and back on the main menu; the page is removed after it.
    std::function<void()> OnHidden;
    // A main-menu item that is no page, or the quit item.
    std::function<void()> OnNotices;
    std::function<void()> OnQuit;
    // Fills the service sub-menu's state when its item is clicked.
    std::function<TServiceMenuState()> OnServiceState;
    // The object a page edits.
    std::function<TObject*(TSettingsType aType)> OnObjectOf;
    // A new page, before it is shown; aSender is the item that opened it (or null).
    std::function<void(TFrameSettings_Custom* aPage, TSettingsType aType, QListWidgetItem* aSender)>
        OnWirePage;
    // After a main-menu page was opened and titled (the routes and tracks count titles).
    std::function<void(TFrameSettings_Custom* aPage, TSettingsType aType)> OnPageShown;

protected:
    bool eventFilter(QObject* aWatched, QEvent* aEvent) override;

private:
    void CreateTitle();
    void CreateMenuTab();
    void CreateSubMenuTab();
    void CreateSettingsTab();
    void FillMainMenu();
    void MainMenuClicked(QListWidgetItem* aItem);
    void SubMenuClicked(QListWidgetItem* aItem);
    void FillSubMenu(const QString& aTitle, const std::vector<TSubMenuEntry>& aEntries, bool aSettingsStyle,
                     QListWidgetItem* aBackTo);
    void Place();
    void Slide(bool aIn);
    void Hidden();
    void ReSelect(QAbstractButton* aSender);
    // Takes the page out of fCurrSettings and frees it after the slide to aTab.
    void LeaveArea(QWidget* aTab);
    TFrameSettings_Custom* OpenPage(QListWidgetItem* aSender, TSettingsType aType, TObject* aObject);
    void SetBackTarget(QAbstractButton* aButton, QListWidgetItem* aItem);

    QPointer<QWidget> fCovered;
    QWidget* fShadow = nullptr;
    QPropertyAnimation* fAnimation = nullptr;
    QPointer<QAbstractButton> fMasterButton;
    QPointer<TFrameSettings_Custom> fCurrSettings;
    bool fShowed = false;
    // Which back handler btnBack2 runs: to the menu or to the sub-menu.
    bool fBack2ToSubmenu = false;
};

#pragma once

// The chart's right-click menu: new user-layer items, a note, navigating to the point or the
// home port, ending route editing, copying the position and naming the home port. Which items
// show is decided each time the menu opens, from the state the map frame hands it; the items'
// work is bound by the frame and the feature folders.

#include "uChartViewGlobals.h"

#include <QObject>
#include <QPoint>
#include <QString>

#include <functional>
#include <vector>

class QAction;
class QMenu;
class QWidget;
class TNoteCollection;

// Where the last popup of the chart was opened: the position on the chart and the screen
// point. The items act on this place, not on where the pointer rests when they are chosen.
struct TMapPopupContext {
    double Latitude = 0;
    double Longitude = 0;
    QPoint ScreenPoint;
};

// What decides the items when the menu opens.
struct TMapPopupState {
    TMapModus Modus = TMapModus::mmNone;
    bool HomePortSet = false;
    bool RouteEditable = false; // the route of the active page has an editable line
    bool ClipboardAvailable = true;
    // The user layers that take new items from this menu, with their menu texts.
    std::vector<std::pair<QString, TNoteCollection*>> UserLayers;
};

class TMapPopupMenu : public QObject {
public:
    explicit TMapPopupMenu(QWidget* aParent);
    ~TMapPopupMenu() override;

    // Before the menu opens: the user-layer submenu is made anew, the rest shown or hidden.
    void Prepare(const TMapPopupState& aState);
    void UpdateLanguage();

    QMenu* popupMap = nullptr;
    QMenu* menuNewUserLayer = nullptr;
    QAction* itemTakeNote = nullptr;
    QMenu* menuRouteDestination = nullptr;
    QAction* itemRouteDestination = nullptr; // the submenu's own item
    QAction* itemRouteNew_Here = nullptr;
    QAction* itemRouteNew_Homeport = nullptr;
    QAction* itemRouteEditEnd = nullptr;
    QAction* itemCopyPositionToClipboard = nullptr;
    QAction* itemSetHomePort = nullptr;

    // A click on a user layer's item in "Nieuw".
    std::function<void(TNoteCollection* aLayer)> OnNewUserLayerItem;
};

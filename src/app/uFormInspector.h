#pragma once

// The object inspector ("/INSPECT"): an expert window that shows the program's live objects
// as property trees — the stored routes and tracks, the marker layers with their group
// settings, clusters and markers, the map's groups, the map and its overlays. From it the user
// opens a file's folder, copies a track's points, tests an overlay's server, renames
// waypoints, steps through the markers of a layer, centres the map on a marker and marks it
// with a cross.
//
// The pages: the menu, a list (with a search box; for the layers also the visibility filters
// and the comparison of the layer list with the map's groups), the details tree with one
// action button, and the marker page with previous/next.
//
// A route or track listed with its header only gets its body loaded for its tree; the body
// stays loaded while that tree is shown and is released when another display replaces it or
// the window goes. Every node reaches its object through a reference that finds it again (see
// uInspectorRefs.h), so a rename, a click or a search never reaches a freed object, whatever
// the rest of the program did meanwhile. Main thread only.

#include "uInspectorDetails.h"
#include "uInspectorLists.h"
#include "uInspectorRefs.h"

#include <QPointer>
#include <QWidget>

#include <functional>
#include <vector>

class QCheckBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QListWidgetItem;
class QPlainTextEdit;
class QPushButton;
class QStackedWidget;
class QToolButton;
class QTreeWidgetItem;
class TInspectorTree;

class TFormInspector : public QWidget {
public:
    // The map group the highlight crosses go to; removed with the window.
    static inline const QString cInspectionGroup = QStringLiteral("_pro_inspectionlayer");
    static constexpr int cMinSize = 500;
    // What a list item carries: the index of its tag, and the small detail line under its text.
    static constexpr int cTagRole = Qt::UserRole;
    static constexpr int cDetailRole = Qt::UserRole + 1;
    // Opens the URL tester on an overlay's host, modal over aParent; set by the main window
    // once the tester exists (without one the test is only logged).
    static inline std::function<void(QWidget* aParent, const QString& aUrl)> OverlayTester;

    TFormInspector(QWidget* aOwner, TSettings* aSettings, TECMapShapes* aShapes);
    ~TFormInspector() override;

    // Shows the marker in its layer's tree and on the marker page; nothing without one.
    void SetMarker(TECShapeMarker* aMarker);

    // Menu and lists.
    void itemRoutesClick();
    void itemTracksClick();
    void itemLayersClick();
    void itemMapClick();
    void itemMapGroupsClick();
    void SubmenuItemClick(QListWidgetItem* aItem);
    void cbLayersFilterChange();
    // Details.
    void DisplayRoute(TRoute* aRoute);
    void DisplayTrack(TTrack* aTrack);
    void DisplayLayer(TLayer* aLayer);
    void DisplayMapDetails(TECNativeMap* aMap);
    void DisplayOverlay(TOverlay* aOverlay);
    void FillMapDataGroups();
    void DisplayMarker(TECShapeMarker* aMarker);
    void DisplayMarkerNode(QTreeWidgetItem* aNode);
    void TreeNodeClick(QTreeWidgetItem* aNode);
    void SearchBoxTreeChangeTracking(const QString& aText);
    void imageDetailsClick();
    void btnPrevClick();
    void btnNextClick();
    void btnShowOnMapClick();
    void btnHighlightClick();
    void btnActionClick();

    TLayer* CurrLayer() const { return fCurrLayer; }
    const TInspectorBodyHold& BodyHold() const { return fHold; }

    // The widgets, by the names the window's pages give them.
    QStackedWidget* Pages = nullptr;
    QWidget *tiMenu = nullptr, *tiSubmenu = nullptr, *tiDetails = nullptr, *tiDetails2 = nullptr;
    QListWidget* lbMenu = nullptr;
    QLabel* lblSubmenuTitle = nullptr;
    QListWidget* lbSubmenu = nullptr;
    QLineEdit* SearchBoxLayers = nullptr;
    QWidget* layoutFilter = nullptr;
    QCheckBox* cbLayersVisible = nullptr;
    QCheckBox* cbLayersNotVisible = nullptr;
    QWidget* layoutMismatches = nullptr;
    QPlainTextEdit* memoMismatches = nullptr;
    QToolButton* btnGotoSubmenu = nullptr;
    QLabel* lblDetailsTitle = nullptr;
    QLabel* imageDetails = nullptr;
    TInspectorTree* Tree = nullptr;
    QLineEdit* SearchBoxTree = nullptr;
    QWidget* layoutActions = nullptr;
    QPushButton* btnAction = nullptr;
    QToolButton* Button1 = nullptr;
    QLabel* lblDetails2Title = nullptr;
    QLabel* ImageDetails2 = nullptr;
    TInspectorTree* Tree2 = nullptr;
    QPushButton *btnPrev = nullptr, *btnNext = nullptr, *btnShowOnMap = nullptr, *btnHighlight = nullptr;

protected:
    void showEvent(QShowEvent* aEvent) override;
    bool eventFilter(QObject* aWatched, QEvent* aEvent) override;

private:
    enum class TListKind { lkNone, lkRoutes, lkTracks, lkLayers, lkMap };
    enum class TAction { acNone, acOpenInExplorer, acCopyTrackpoints, acOverlayTest };

    // The "no image" picture.
    static QImage ImageMissing();
    void BuildMenuPage();
    void BuildSubmenuPage();
    void BuildDetailsPage();
    void BuildMarkerPage();
    void ShowPage(QWidget* aPage);
    void ShowList(TListKind aKind, const TInspectorList& aList);
    void FillRoutes();
    void FillTracks();
    void FillLayers();
    void FillMap();
    void FilterList(const QString& aText);
    // Every details display starts here: the held body goes, the action row empties.
    void BeginDetails();
    void ShowHeader(QLabel* aImage, QLabel* aTitle, const TInspectorHeader& aHeader);
    void SetPicture(QLabel* aImage, const QImage& aPicture);
    void ResetAction();
    void SetAction(const QString& aCaption, TAction aAction, const TInspectorRef& aTag);
    void DoOpenInExplorer();
    void DoCopyTrackpoints();
    void DoOverlayTest();

    TSettings* fSettings;
    QPointer<TECMapShapes> fShapes;
    QPointer<TECNativeMap> fMap;
    TInspectorRefs fRefs;
    TInspectorDetails fDetails;
    TInspectorLists fLists;
    TInspectorBodyHold fHold;
    TLayer* fCurrLayer = nullptr; // checked against the layer list before every use
    TListKind fListKind = TListKind::lkNone;
    std::vector<TInspectorRef> fListTags;
    QWidget* fDetailsBack = nullptr;
    TAction fAction = TAction::acNone;
    TInspectorRef fActionTag;
    TInspectorRef fMarkerTag;               // the marker on the marker page
    QTreeWidgetItem* fMarkerNode = nullptr; // its node in Tree; cleared with Tree
    QImage fImageMissing;
};

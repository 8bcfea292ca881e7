/*
 * Drives the inspector window from menu to list to details tree to marker page. A menu click fills
 * the list through ShowList, which stores one reference per row in fListTags. SubmenuItemClick
 * looks the reference up again and calls the display method for its kind. The route, track, layer,
 * map and overlay displays begin with BeginDetails, which empties the tree, the held body and the
 * action row, and only then set their own action and fill the tree. SetMarker walks the same path
 * in code, from the layer list down to the marker's node.
 */
#include "uFormInspector.h"

#include "FMX.PlatformServiceUtilities.h"

#include "uDM_Language.h"
#include "uECMapShapes.h"
#include "uFMX.ShellUtils.h"
#include "uFormatSettings.h"
#include "uGroupSettings.h"
#include "uInspectorTree.h"
#include "uLayers.h"
#include "uLogging.h"
#include "uOverlays.h"
#include "uRoutes.h"
#include "uSettingsObject.h"
#include "uTrack.h"
#include "uTracks.h"

#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QGuiApplication>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QShowEvent>
#include <QStackedWidget>
#include <QToolButton>
#include <QVBoxLayout>

#include <exception>

// fDetails, fLists and fHold are built on fRefs, so fRefs has to stay declared before them in the
// class. Without aShapes the map pointer is null too, and the map actions test for that.
TFormInspector::TFormInspector(QWidget* aOwner, TSettings* aSettings, TECMapShapes* aShapes)
    : QWidget(aOwner, Qt::Window), fSettings(aSettings), fShapes(aShapes),
      fMap(aShapes ? aShapes->Map() : nullptr), fRefs(aSettings, aShapes),
      fDetails(aSettings, aShapes, fRefs), fLists(aSettings, fRefs), fHold(fRefs),
      fImageMissing(ImageMissing()) {
    setObjectName(QStringLiteral("FormInspector"));
    setWindowTitle(QStringLiteral("Object inspector"));
    setAttribute(Qt::WA_DeleteOnClose);
    setMinimumSize(cMinSize, cMinSize);
    resize(640, 720);
    // The Build methods use Pages as the parent of their page, so it has to exist before they run.
    Pages = new QStackedWidget(this);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(Pages);
    BuildMenuPage();
    BuildSubmenuPage();
    BuildDetailsPage();
    BuildMarkerPage();
    ShowPage(tiMenu);
}

// Tree and Tree2 are child widgets that the QWidget destructor deletes, after fHold and fRefs are
// already gone. Clearing them here empties them while everything their nodes refer to still
// exists.
TFormInspector::~TFormInspector() {
    // The trees go before the bodies they show are released.
    Tree->ClearTree();
    Tree2->ClearTree();
    fMarkerNode = nullptr;
    fHold.Release();
    // fShapes is a QPointer, so it is null when the shapes were destroyed before this window.
    if (fShapes && fShapes->FindGroup(cInspectionGroup))
        fShapes->RemoveGroup(cInspectionGroup);
}

void TFormInspector::ShowPage(QWidget* aPage) {
    Pages->setCurrentWidget(aPage);
}

void TFormInspector::showEvent(QShowEvent* aEvent) {
    QWidget::showEvent(aEvent);
    // A spontaneous show comes from the window system, such as a restore after minimising, and
    // keeps the current page. A show by the program goes back to the menu and forgets the layer,
    // so SetMarker has to come after show() or its page is lost.
    if (aEvent->spontaneous())
        return;
    ShowPage(tiMenu);
    fCurrLayer = nullptr;
}

// A QLabel has no click signal, so the release of a mouse button on imageDetails serves as one.
// The event is still passed on to the label.
bool TFormInspector::eventFilter(QObject* aWatched, QEvent* aEvent) {
    if (aWatched == imageDetails && aEvent->type() == QEvent::MouseButtonRelease)
        imageDetailsClick();
    return QWidget::eventFilter(aWatched, aEvent);
}

// Menu and lists ------------------------------------------------------------------------------------

void TFormInspector::itemRoutesClick() {
    ShowPage(tiSubmenu);
    FillRoutes();
}

void TFormInspector::itemTracksClick() {
    ShowPage(tiSubmenu);
    FillTracks();
}

void TFormInspector::itemLayersClick() {
    ShowPage(tiSubmenu);
    FillLayers();
}

void TFormInspector::itemMapClick() {
    // Holds only until a row is clicked: SubmenuItemClick sets the way back to the list page.
    fDetailsBack = tiMenu;
    ShowPage(tiSubmenu);
    FillMap();
}

void TFormInspector::itemMapGroupsClick() {
    // The groups tree opens straight from the menu without a list in between, so the back button
    // has to lead to the menu.
    fDetailsBack = tiMenu;
    ShowPage(tiDetails);
    FillMapDataGroups();
}

void TFormInspector::ShowList(TListKind aKind, const TInspectorList& aList) {
    fListKind = aKind;
    lbSubmenu->setUpdatesEnabled(false);
    lbSubmenu->clear();
    // Rows hold indexes into fListTags, so both are emptied together; an old row would otherwise
    // point at a new tag.
    fListTags.clear();
    lblSubmenuTitle->setText(aList.Title);
    const bool layers = aKind == TListKind::lkLayers;
    layoutFilter->setVisible(layers);
    layoutMismatches->setVisible(layers);
    for (const TInspectorListEntry& entry : aList.Entries) {
        auto* item = new QListWidgetItem(entry.Text, lbSubmenu);
        // The size before the push_back below is the index this entry's tag will get. Headers push
        // a tag as well, so the third entry has row 2 and tag 2 whatever came before it.
        item->setData(cTagRole, static_cast<int>(fListTags.size()));
        item->setData(cDetailRole, entry.Detail);
        if (!entry.Icon.isNull())
            item->setIcon(QIcon(QPixmap::fromImage(entry.Icon)));
        if (entry.Header) {
            // Leaving out ItemIsSelectable is also how FilterList recognises a header.
            item->setFlags(Qt::ItemIsEnabled);
            QFont font = item->font();
            font.setBold(true);
            item->setFont(font);
        }
        fListTags.push_back(entry.Tag);
    }
    lbSubmenu->setUpdatesEnabled(true);
    // New rows start visible, so a search text left in the box has to be applied again.
    FilterList(SearchBoxLayers->text());
}

void TFormInspector::FillRoutes() {
    ShowList(TListKind::lkRoutes, fLists.Routes());
}

void TFormInspector::FillTracks() {
    ShowList(TListKind::lkTracks, fLists.Tracks());
}

void TFormInspector::FillMap() {
    // Item 4 is the Map row of the menu, so this depends on the order in which BuildMenuPage adds
    // the rows.
    ShowList(TListKind::lkMap, fLists.Map(fMap, lbMenu->item(4)->text()));
}

void TFormInspector::FillLayers() {
    // The list is built from the check boxes as they stand, and its counts then go into their
    // captions.
    const TInspectorList list = fLists.Layers(cbLayersVisible->isChecked(), cbLayersNotVisible->isChecked());
    ShowList(TListKind::lkLayers, list);
    {
        const QSignalBlocker blockVisible(cbLayersVisible);
        const QSignalBlocker blockNotVisible(cbLayersNotVisible);
        cbLayersVisible->setText(QStringLiteral("Visible layers (%1)").arg(list.Visible));
        cbLayersNotVisible->setText(QStringLiteral("Not visible layers (%1)").arg(list.NotVisible));
    }
    const QStringList mismatches = fLists.LayerMismatches();
    if (mismatches.isEmpty())
        memoMismatches->appendPlainText(QStringLiteral("No mismatches between Layers and Map"));
    else
        memoMismatches->setPlainText(mismatches.join(u'\n'));
    SearchBoxLayers->setFocus();
}

void TFormInspector::cbLayersFilterChange() {
    // The check boxes belong to the layers list alone; with another kind shown, refilling would
    // replace that list by the layers.
    if (fListKind == TListKind::lkLayers)
        FillLayers();
}

// Hides rows instead of removing them, so the tag indexes stay right. Headers stay visible, an
// empty text shows everything, and only the title text is searched, not the detail line.
void TFormInspector::FilterList(const QString& aText) {
    for (int i = 0; i < lbSubmenu->count(); ++i) {
        QListWidgetItem* item = lbSubmenu->item(i);
        const bool isHeader = !(item->flags() & Qt::ItemIsSelectable);
        item->setHidden(!isHeader && !aText.isEmpty() && !item->text().contains(aText, Qt::CaseInsensitive));
    }
}

void TFormInspector::SubmenuItemClick(QListWidgetItem* aItem) {
    if (!aItem)
        return;
    const int index = aItem->data(cTagRole).toInt();
    // An entry without a reference, or an index outside fListTags, opens nothing and leaves the
    // list page in front.
    if (index < 0 || index >= static_cast<int>(fListTags.size()) || fListTags[index].IsNone())
        return;
    const TInspectorRef tag = fListTags[index];
    fDetailsBack = tiSubmenu;
    ShowPage(tiDetails);
    switch (tag.Kind()) {
    case TInspectorKind::ikRoute:
        DisplayRoute(tag.Get<TRoute>());
        break;
    case TInspectorKind::ikTrack:
        DisplayTrack(tag.Get<TTrack>());
        break;
    case TInspectorKind::ikLayer:
        DisplayLayer(tag.Get<TLayer>());
        break;
    case TInspectorKind::ikMap:
        DisplayMapDetails(tag.Get<TECNativeMap>());
        break;
    case TInspectorKind::ikOverlay:
        DisplayOverlay(tag.Get<TOverlay>());
        break;
    default:
        break;
    }
}

// Details -------------------------------------------------------------------------------------------

void TFormInspector::BeginDetails() {
    // The node belongs to Tree, so the pointer would dangle after ClearTree.
    fMarkerNode = nullptr;
    Tree->ClearTree();
    // Released only after the tree is empty, since its nodes show parts of the held body.
    fHold.Release();
    ResetAction();
}

// A null picture is replaced by fImageMissing. Larger ones keep their proportions: 240 x 120 in a
// label of 120 x 120 becomes 120 x 60.
void TFormInspector::SetPicture(QLabel* aImage, const QImage& aPicture) {
    const QImage& picture = aPicture.isNull() ? fImageMissing : aPicture;
    QPixmap pixmap = QPixmap::fromImage(picture);
    // Fitted when it is larger than the control, else shown at its own size in the centre.
    if (pixmap.width() > aImage->width() || pixmap.height() > aImage->height())
        pixmap = pixmap.scaled(aImage->size(), Qt::KeepAspectRatio, Qt::SmoothTransformation);
    aImage->setPixmap(pixmap);
}

void TFormInspector::ShowHeader(QLabel* aImage, QLabel* aTitle, const TInspectorHeader& aHeader) {
    aTitle->setText(aHeader.Title);
    // A header can ask for a picture and have none, which shows the replacement; only ShowPicture
    // false hides the label.
    if (aHeader.ShowPicture)
        SetPicture(aImage, aHeader.Picture);
    aImage->setVisible(aHeader.ShowPicture);
}

void TFormInspector::DisplayRoute(TRoute* aRoute) {
    BeginDetails();
    SetAction(QStringLiteral("Show file..."), TAction::acOpenInExplorer, fRefs.Route(aRoute));
    // The body has to be held before FillRoute builds the tree from it. A route that fRefs does
    // not list is not held.
    if (fRefs.RouteListed(aRoute))
        fHold.Hold(aRoute);
    ShowHeader(imageDetails, lblDetailsTitle, fDetails.FillRoute(*Tree, aRoute));
}

void TFormInspector::DisplayTrack(TTrack* aTrack) {
    BeginDetails();
    SetAction(QStringLiteral("Copy trackpoints"), TAction::acCopyTrackpoints, fRefs.Track(aTrack));
    // As with a route, the hold comes before the tree is filled, and BeginDetails has already
    // released the previous body.
    if (fRefs.TrackListed(aTrack))
        fHold.Hold(aTrack);
    ShowHeader(imageDetails, lblDetailsTitle, fDetails.FillTrack(*Tree, aTrack));
}

void TFormInspector::DisplayLayer(TLayer* aLayer) {
    BeginDetails();
    SetAction(QStringLiteral("Show file..."), TAction::acOpenInExplorer, fRefs.Layer(aLayer));
    // Remembered for btnShowOnMapClick, which makes this layer visible when one of its markers is
    // shown on the map.
    fCurrLayer = aLayer;
    SetCursor(Qt::WaitCursor);
    TInspectorHeader header;
    // A standard exception is logged and goes no further, so the cursor is still restored and the
    // header is shown with its default values.
    try {
        header = fDetails.FillLayer(*Tree, aLayer);
    } catch (const std::exception& e) {
        LogException(QStringLiteral("Inspector: layer not shown: %1").arg(ExceptionMessage(e)));
    }
    SetCursor(Qt::ArrowCursor);
    ShowHeader(imageDetails, lblDetailsTitle, header);
}

// Sets no action, so the action row stays hidden as BeginDetails left it.
void TFormInspector::DisplayMapDetails(TECNativeMap* aMap) {
    BeginDetails();
    ShowHeader(imageDetails, lblDetailsTitle, fDetails.FillMap(*Tree, aMap));
}

void TFormInspector::DisplayOverlay(TOverlay* aOverlay) {
    BeginDetails();
    SetAction(QStringLiteral("Test server"), TAction::acOverlayTest, fRefs.Overlay(aOverlay));
    ShowHeader(imageDetails, lblDetailsTitle, fDetails.FillOverlay(*Tree, aOverlay));
}

void TFormInspector::FillMapDataGroups() {
    BeginDetails();
    ShowHeader(imageDetails, lblDetailsTitle, fDetails.FillMapGroups(*Tree));
}

// Without a marker the reference is empty, and the map and highlight buttons then do nothing.
void TFormInspector::DisplayMarker(TECShapeMarker* aMarker) {
    fMarkerTag = aMarker ? fRefs.Marker(aMarker) : TInspectorRef();
    ShowHeader(ImageDetails2, lblDetails2Title, fDetails.FillMarker(*Tree2, aMarker));
}

// fMarkerNode keeps the place in Tree from which btnPrevClick and btnNextClick step on, while
// fMarkerTag keeps the marker itself.
void TFormInspector::DisplayMarkerNode(QTreeWidgetItem* aNode) {
    fMarkerNode = aNode;
    DisplayMarker(aNode ? Tree->DataOf(aNode).Get<TECShapeMarker>() : nullptr);
}

void TFormInspector::TreeNodeClick(QTreeWidgetItem* aNode) {
    const TInspectorRef& data = Tree->DataOf(aNode);
    switch (data.Kind()) {
    case TInspectorKind::ikMarker:
        ShowPage(tiDetails2);
        DisplayMarkerNode(aNode);
        break;
    case TInspectorKind::ikPicture:
        // The picture goes into imageDetails, which sits on the details page, so the click counts
        // only while that page is in front.
        if (Pages->currentWidget() == tiDetails)
            if (const QImage* picture = data.Get<QImage>())
                SetPicture(imageDetails, *picture);
        break;
    default:
        break;
    }
}

void TFormInspector::SearchBoxTreeChangeTracking(const QString& aText) {
    Tree->Search(aText);
}

// Copies the pixmap as the label shows it, so a picture that SetPicture scaled down goes to the
// clipboard at the smaller size.
void TFormInspector::imageDetailsClick() {
    QClipboard* clipboard = QGuiApplication::clipboard();
    if (clipboard && !imageDetails->pixmap().isNull())
        clipboard->setImage(imageDetails->pixmap().toImage());
}

// Steps among the children of one parent node and stops at the first; it does not wrap round. A
// node without a parent has no neighbours here.
void TFormInspector::btnPrevClick() {
    if (!fMarkerNode || !fMarkerNode->parent())
        return;
    QTreeWidgetItem* parent = fMarkerNode->parent();
    const int index = parent->indexOfChild(fMarkerNode);
    if (index > 0)
        DisplayMarkerNode(parent->child(index - 1));
}

void TFormInspector::btnNextClick() {
    if (!fMarkerNode || !fMarkerNode->parent())
        return;
    QTreeWidgetItem* parent = fMarkerNode->parent();
    const int index = parent->indexOfChild(fMarkerNode);
    // With three children the last index is 2, and 2 + 1 < 3 fails, so the last marker stays
    // shown.
    if (index + 1 < parent->childCount())
        DisplayMarkerNode(parent->child(index + 1));
}

void TFormInspector::btnShowOnMapClick() {
    // Looked up again at each click, because the marker may have gone since the page was filled.
    TECShapeMarker* marker = fMarkerTag.Get<TECShapeMarker>();
    if (!marker)
        return;
    if (fMap)
        fMap->setCenter(marker->Latitude(), marker->Longitude());
    // fCurrLayer is a plain pointer, so it is used only after the layer list confirms it. The map
    // is centred whether or not the layer is listed.
    if (fRefs.LayerListed(fCurrLayer))
        fCurrLayer->SetVisible(true);
}

void TFormInspector::btnHighlightClick() {
    TECShapeMarker* marker = fMarkerTag.Get<TECShapeMarker>();
    if (!marker)
        return;
    // Read before btnShowOnMapClick changes the layer's visibility, so the marker is not needed
    // after that.
    const double latitude = marker->Latitude();
    const double longitude = marker->Longitude();
    btnShowOnMapClick();
    if (!fShapes)
        return;
    // Each click adds another cross to the group, and the destructor removes the group with all of
    // them.
    TECShapePOI* cross = fShapes->Group(cInspectionGroup)->Pois().AddPoi(latitude, longitude);
    cross->SetPOIShape(TPOIShape::poiDiagCross);
    cross->setWidth(24);
    cross->setHeight(24);
    cross->SetColor(0xFFFF0000);
    cross->SetBorderColor(0xFFFF0000);
}

// SetMarker -------------------------------------------------------------------------------------------

void TFormInspector::SetMarker(TECShapeMarker* aMarker) {
    if (!aMarker)
        return;
    TECShapes* group = aMarker->getGroup();
    if (!group)
        fCurrLayer = nullptr;
    else if (auto* settings = dynamic_cast<TGroupSettings*>(group->Data()); settings && settings->Layer)
        fCurrLayer = dynamic_cast<TLayer*>(settings->Layer);
    // Taken before the list and tree are rebuilt, so that the marker can be looked up afterwards
    // through the reference and not through aMarker.
    const TInspectorRef marker = fRefs.Marker(aMarker);
    ShowPage(tiSubmenu);
    FillLayers();
    // Without a listed layer the window stays on the layer list.
    if (!fRefs.LayerListed(fCurrLayer))
        return;
    // A layer that the visibility check boxes keep out of the list has no row, and the search then
    // ends without an item.
    QListWidgetItem* item = nullptr;
    for (int i = 0; i < lbSubmenu->count() && !item; ++i) {
        const int tag = lbSubmenu->item(i)->data(cTagRole).toInt();
        if (tag >= 0 && tag < static_cast<int>(fListTags.size()) && fListTags[tag].Find() == fCurrLayer)
            item = lbSubmenu->item(i);
    }
    if (!item)
        return;
    lbSubmenu->setCurrentItem(item);
    lbSubmenu->scrollToItem(item);
    // Takes the same path as a user's click and fills Tree before it returns, so the search for
    // the marker's node below has something to find.
    SubmenuItemClick(item);
    QTreeWidgetItem* node = Tree->FindByObject(marker.Find());
    if (!node)
        return;
    Tree->SelectNode(node);
    // Opens the marker page and sets fMarkerNode, so previous and next work from this marker.
    TreeNodeClick(node);
}

// Actions -------------------------------------------------------------------------------------------

void TFormInspector::ResetAction() {
    layoutActions->hide();
    btnAction->setText(QString());
    fAction = TAction::acNone;
    fActionTag = {};
}

// Caption, action and reference belong together, since btnActionClick applies fAction to
// fActionTag. Call it after BeginDetails, which would clear all three.
void TFormInspector::SetAction(const QString& aCaption, TAction aAction, const TInspectorRef& aTag) {
    btnAction->setText(aCaption);
    fAction = aAction;
    fActionTag = aTag;
    layoutActions->show();
}

void TFormInspector::btnActionClick() {
    switch (fAction) {
    case TAction::acOpenInExplorer:
        DoOpenInExplorer();
        break;
    case TAction::acCopyTrackpoints:
        DoCopyTrackpoints();
        break;
    case TAction::acOverlayTest:
        DoOverlayTest();
        break;
    case TAction::acNone:
        break;
    }
}

void TFormInspector::DoOpenInExplorer() {
    QString filename;
    // The reference is resolved at the click, so a file renamed after the tree was filled is found
    // by its present name. An object that is gone leaves the name empty and nothing opens.
    switch (fActionTag.Kind()) {
    case TInspectorKind::ikRoute:
        if (TRoute* route = fActionTag.Get<TRoute>())
            filename = route->FullFilename();
        break;
    case TInspectorKind::ikTrack:
        if (TTrack* track = fActionTag.Get<TTrack>())
            filename = track->FullFilename();
        break;
    case TInspectorKind::ikLayer:
        if (TLayer* layer = fActionTag.Get<TLayer>())
            filename = layer->GetFullFilename();
        break;
    default:
        break;
    }
    if (!filename.isEmpty())
        ShowInExplorer(filename);
}

void TFormInspector::DoCopyTrackpoints() {
    TTrack* track = fActionTag.Kind() == TInspectorKind::ikTrack ? fActionTag.Get<TTrack>() : nullptr;
    if (!track)
        return;
    // The shown track's body is held already; any other is loaded for the copy only.
    TInspectorBodyHold local(fRefs);
    if (!track->BodyLoaded())
        local.Hold(track);
    // A track can be without points even after the hold, so the pointer is tested before the copy.
    if (track->TrackPoints())
        track->TrackPoints()->CopyToClipboard();
}

void TFormInspector::DoOverlayTest() {
    TOverlay* overlay = fActionTag.Kind() == TInspectorKind::ikOverlay ? fActionTag.Get<TOverlay>() : nullptr;
    if (!overlay)
        return;
    // Calling an empty std::function throws, so without a tester the host is only logged.
    if (OverlayTester)
        OverlayTester(this, overlay->Host());
    else
        Log(QStringLiteral("Inspector: no URL tester for %1").arg(overlay->Host()));
}

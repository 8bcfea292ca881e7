/*
 * Shows the notices list on the chart as one clusterable marker group, with a notices page,
 * one-notice pages and an info box beside it. The parts find each other by a notice's content hash
 * and its weak link to its marker, looked up in the current list, because rebuilding the markers
 * or replacing the list leaves old pointers behind. Display calls load the list, fill in hashes
 * and then rebuild the group. After an update, FinalizeUpdate passes control to
 * UpdateNoticeConsumers, which redraws the markers at once and reopens the affected pages and box
 * through queued calls. The callbacks given to panels, pages and markers carry a weak token and do
 * nothing once this object is gone.
 */
#include "uFrameMapNotices.h"

#include "uClusterSettingsForms.h"
#include "uContentFrameFactory.h"
#include "uContentFrameNotice.h"
#include "uContentFrameNotices.h"
#include "uDM_Language.h"
#include "uECMapShapes.h"
#include "uFrameInfoboxCustom.h"
#include "uFrameInfobox_NtMDetails.h"
#include "uGroupScaling.h"
#include "uGuardedCall.h"
#include "uInfoPane.h"
#include "uLogging.h"
#include "uMarkerTypes.h"
#include "uNotices.h"
#include "uPalette.h"
#include "uSettingsObject.h"

#include <QIcon>
#include <QPainter>
#include <QPixmap>
#include <QTabWidget>

#include <mutex>

namespace {

// The map's scale hook: the shape's own scale times the user's.
void GetScale(TECShape* /*aShape*/, double& aScale) {
    double scaled = aScale;
    DoGetScale(aScale, scaled);
    aScale = scaled;
}

// The notices' picture when the list brings none: a yellow warning triangle with a black
// border and mark, drawn once.
const QImage& FallbackNoticePicture() {
    // A function-local static, so the lambda runs on the first call and the returned reference
    // stays valid for later callers.
    static const QImage picture = [] {
        QImage image(64, 64, QImage::Format_ARGB32_Premultiplied);
        image.fill(Qt::transparent);
        QPainter painter(&image);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(QPen(Qt::black, 5, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
        painter.setBrush(TPalette::NoticeTitleFill);
        // The 5-pixel pen reaches 2.5 pixels past the outline, so the apex at y = 4 is painted
        // from about y = 1.5 and stays inside the 64-pixel image.
        painter.drawPolygon(QPolygonF({QPointF(32, 4), QPointF(60, 58), QPointF(4, 58)}));
        painter.setPen(QPen(Qt::black, 7, Qt::SolidLine, Qt::RoundCap));
        painter.drawLine(QPointF(32, 22), QPointF(32, 40));
        // With a round-capped pen of width 7 a single point comes out as a round dot, the lower
        // part of the mark whose stroke ends at y = 40.
        painter.drawPoint(QPointF(32, 50));
        return image;
    }();
    return picture;
}

// Notices read from the notices file come without their hash; the views find them by it, so
// they get their content hash before anything shows them.
void EnsureNoticeHashes(TNotices* aNotices) {
    // A missing list is accepted, so callers may pass the result of Notices() unchecked. Notices
    // that already have a hash keep it, which makes repeated calls cheap.
    if (!aNotices)
        return;
    for (int i = 0; i < aNotices->Count(); ++i)
        if (TNotice* notice = aNotices->Item(i); notice->HashMD5().isEmpty())
            notice->UpdateHashMD5();
}

// The initial source of NoticesList. Gives nullptr while there are no settings or when their
// notices are of another type, so callers have to test the result.
TNotices* SettingsNotices() {
    return Settings ? dynamic_cast<TNotices*>(Settings->Notices()) : nullptr;
}

} // namespace

TFrameMapNotices::TFrameMapNotices(TMapContext aContext, QObject& aOwner, TNoticePanels aPanels)
    : NoticesList(SettingsNotices), fContext(std::move(aContext)), fOwner(aOwner),
      fPanels(std::move(aPanels)) {
    RegisterPageType();
    RegisterPanels();
    // The handler already installed is moved out before the new one takes its place, and the new
    // one calls it first. Without this chaining the other users of the pane's closing event would
    // no longer hear of it.
    fPreviousPageClosing = std::move(fContext.InfoPane.OnPageClosing);
    fContext.InfoPane.OnPageClosing = [this](QWidget* aPage, TPageType aType, TCustomContentFrame* aContent) {
        if (fPreviousPageClosing)
            fPreviousPageClosing(aPage, aType, aContent);
        if (aType == TPageType::ptNotices)
            PageClosing(aPage);
    };
}

TFrameMapNotices::~TFrameMapNotices() {
    // The default lookup is static and captures this object, so it is withdrawn before the members
    // go.
    TContentFrameNotice::SetDefaultNoticeLookup(nullptr);
    if (TNotices* list = Notices()) {
        // The same lock that AddNoticeMarker holds while it stores a marker in a notice.
        std::lock_guard monitor(SettingsSaveLock());
        list->ClearTagObjects();
    }
}

void TFrameMapNotices::RegisterPageType() {
    // Works on a copy of the registered row, so whatever is not replaced below keeps its value
    // when the row is registered again.
    TPageTypeRow row = fContext.InfoPane.PageTypes().Row(TPageType::ptNotices);
    row.Is = [](const TCustomContentFrame* aFrame) {
        return dynamic_cast<const TContentFrameNotices*>(aFrame) != nullptr;
    };
    // The subject of a notices page is the list it shows; a frame of another type has none.
    row.Subject = [](const TCustomContentFrame* aFrame) -> const void* {
        const auto* page = dynamic_cast<const TContentFrameNotices*>(aFrame);
        return page ? page->Notices() : nullptr;
    };
    fContext.InfoPane.PageTypes().Register(std::move(row));
}

// Registers the creators for the notice views. Needs ContentFrameFactory to exist already, since
// it is used here without a test. The lambdas lock the weak token before touching this object,
// because the registrations can outlast it.
void TFrameMapNotices::RegisterPanels() {
    // The one-notice panel and the info box find their notice through the current list.
    std::weak_ptr<int> alive = fAlive;
    TContentFrameNotice::SetDefaultNoticeLookup([this, alive](const TECShape* aShape) -> const TNotice* {
        return alive.lock() ? NoticeOfShape(aShape) : nullptr;
    });
    RegisterNoticePanel();
    // DisplayNotices reaches this creator when it passes the list to CreateFrame.
    ContentFrameFactory->RegisterObjectPanel(
        [](TObject* aObject) { return dynamic_cast<TNotices*>(aObject) != nullptr; },
        [](QWidget* aOwner, TObject* aObject) -> TCustomContentFrame* {
            auto* page = new TContentFrameNotices(aOwner);
            page->AfterConstruction();
            page->SetNotices(dynamic_cast<TNotices*>(aObject));
            return page;
        });
    fPanels.RegisterInfoboxClass(TGroupType::gtNotifications, typeid(TFrameInfobox_NtMDetails),
                                 [this, alive](QWidget* aOwner) -> TFrameInfoboxCustom* {
                                     auto* box = new TFrameInfobox_NtMDetails(aOwner);
                                     box->SetNoticeLookup(
                                         [this, alive](const TECShape* aShape) -> const TNotice* {
                                             return alive.lock() ? NoticeOfShape(aShape) : nullptr;
                                         });
                                     box->OnRoute = [this, alive](TObject* aSender, TECShapeMarker* aMarker) {
                                         if (alive.lock() && fPanels.RouteFromInfobox)
                                             fPanels.RouteFromInfobox(aSender, aMarker);
                                     };
                                     return box;
                                 });
}

// The group and its markers ------------------------------------------------------------------

TECShapes* TFrameMapNotices::NoticeGroup() const {
    // The group is found by the list's present name, so a list that is renamed no longer finds the
    // group made under its former name.
    const TNotices* list = Notices();
    return list ? fContext.Shapes.FindGroup(list->Name()) : nullptr;
}

// Also runs for a group that is already on the map, when the list's hash has not changed; the
// settings are then simply applied again.
TECShapes* TFrameMapNotices::AddNoticeLayer(TNotices* aNotices) {
    if (!aNotices)
        return nullptr;
    TECShapes* group = fContext.Shapes.Group(aNotices->Name());
    group->OnGetScale = GetScale;
    group->SetData(aNotices);
    if (const TClusterSettings* clusters = aNotices->ClusterSettings()) {
        group->setMinZoom(clusters->MinZoom());
        group->setMaxZoom(clusters->MaxZoom());
    }
    group->SetClickable(true);
    group->setClusterable(true);
    group->SetZIndex(cNoticesZIndex);
    // The cluster look comes from the settings' own list when that has cluster settings, and from
    // the given list otherwise. The zoom limits above are read from the given list.
    if (const TNotices* settings = SettingsNotices(); settings && settings->ClusterSettings())
        TClusterSettingsForms::AssignGroup(*settings->ClusterSettings(), group);
    else if (aNotices->ClusterSettings())
        TClusterSettingsForms::AssignGroup(*aNotices->ClusterSettings(), group);
    return group;
}

TECShapeMarker* TFrameMapNotices::AddNoticeMarker(TNotice* aNotice, TECShapes* aGroup) {
    if (!aNotice || !aGroup)
        return nullptr;
    TECShapeMarker* marker = aGroup->Markers().Add(aNotice->Lat(), aNotice->Lng());
    // Marker and notice are linked both ways: the marker gets the notice as its item, and the
    // notice gets a weak reference below, so it does not keep the marker alive after the group is
    // cleared.
    marker->setItem(aNotice);
    marker->SetName(aNotice->Name());
    if (const TNotices* list = aNotice->ParentList()) {
        const QImage& bitmap = list->Bitmap().isNull() ? FallbackNoticePicture() : list->Bitmap();
        if (!bitmap.isNull()) {
            marker->SetGraphic(bitmap, false);
            marker->setWidth(bitmap.width());
            marker->setHeight(bitmap.height());
            marker->SetHitBox(QRect(0, 0, bitmap.width(), bitmap.height()));
            // Half the size puts the middle of the picture on the notice's position: a picture of
            // 64 by 64 is anchored at 32, 32. Odd sizes round down, so 65 also gives 32.
            marker->setXAnchor(bitmap.width() / 2);
            marker->setYAnchor(bitmap.height() / 2);
        }
        marker->SetScale(list->Scale());
    }
    marker->SetShowHint(false);
    marker->SetClickable(true);
    // The same group type under which RegisterPanels registers the notice info box.
    marker->setProperty(QStringLiteral("GroupType"), TGroupTypeHelper::ToString(TGroupType::gtNotifications));
    marker->OnShapeClick = [this, alive = std::weak_ptr<int>(fAlive)](TECShape* aShape) {
        if (alive.lock())
            DoShowNotice(nullptr, aShape);
    };
    // A double click opens the notice's own page beside the chart.
    marker->OnShapeDblClick = [this, alive = std::weak_ptr<int>(fAlive)](TECShape* aShape) {
        if (!alive.lock())
            return;
        // An earlier single click may have opened the info box for this marker, so it is closed
        // before the page opens.
        fPanels.InfoboxHide();
        fPanels.DisplayDetails(dynamic_cast<TECShapeMarker*>(aShape));
    };
    {
        std::lock_guard monitor(SettingsSaveLock());
        aNotice->SetMarker(marker->WeakRef());
    }
    return marker;
}

// Rebuilds the markers on each call, even when the hash is unchanged; the hash only decides how
// the group is prepared. With no group yet, or with an equal hash, AddNoticeLayer sets it up; an
// existing group with a new hash is just made clickable. Both ways undo the click lock that
// InitializeUpdate sets.
void TFrameMapNotices::DisplayNoticeMarkers() {
    TNotices* list = Notices();
    if (!list)
        return;
    EnsureNoticeHashes(list);
    TECShapes* group = NoticeGroup();
    if (group && list->HashMD5() != fLastNoticesHash) {
        fLastNoticesHash = list->HashMD5();
        group->SetClickable(true);
    } else {
        fLastNoticesHash = list->HashMD5();
        group = AddNoticeLayer(list);
    }
    auto* data = dynamic_cast<TNotices*>(group->Data());
    if (!data) {
        LogError(QStringLiteral("DisplayNoticeMarkers._LoadNoticeMarkers: no Notices available"));
    } else {
        // Clearing and refilling happen within one update bracket. After Clear the old marker
        // pointers must not be used again.
        group->BeginUpdate();
        group->Clear();
        for (int i = 0; i < data->Count(); ++i)
            AddNoticeMarker(data->Item(i), group);
        group->EndUpdate();
    }
    group->Markers().SetVisible(true);
    group->setVisible(true);
}

// Hides without clearing: the markers and their links to the notices stay, so lookups by hash or
// shape still succeed.
void TFrameMapNotices::HideNoticeMarkers() {
    if (TECShapes* group = NoticeGroup()) {
        group->Markers().SetVisible(false);
        group->setVisible(false);
    }
}

// The pointer returned is not owned by the caller and lasts only as long as the group keeps the
// marker. Code that runs later should therefore hold the hash and look the marker up again, as the
// reconcile methods do.
TECShapeMarker* TFrameMapNotices::NoticeMarkerByHash(const QString& aHashMD5) const {
    TECShapes* group = aHashMD5.isEmpty() ? nullptr : NoticeGroup();
    const TNotices* list = group ? Notices() : nullptr;
    if (!list)
        return nullptr;
    // Through the current list: a marker's item may name a notice of a list already replaced.
    for (int i = 0; i < list->Count(); ++i) {
        const TNotice* notice = list->Item(i);
        if (notice->HashMD5() != aHashMD5)
            continue;
        const std::shared_ptr<TECShape> marker = notice->Marker();
        // A match without a marker in the current group does not end the search, so with two
        // notices of equal hash the second can still supply the marker.
        if (marker && marker->getGroup() == group)
            return static_cast<TECShapeMarker*>(marker.get());
    }
    return nullptr;
}

const TNotice* TFrameMapNotices::NoticeOfShape(const TECShape* aShape) const {
    // A null shape has to be turned away here: in the loop it would equal the empty marker of a
    // notice that has none and return that notice.
    const TNotices* list = aShape ? Notices() : nullptr;
    if (!list)
        return nullptr;
    for (int i = 0; i < list->Count(); ++i)
        if (list->Item(i)->Marker().get() == aShape)
            return list->Item(i);
    return nullptr;
}

// The notices page ----------------------------------------------------------------------------

QWidget* TFrameMapNotices::NoticesPageWidget() const {
    return fContext.InfoPane.PageByType(TPageType::ptNotices);
}

TContentFrameNotices* TFrameMapNotices::NoticesPage() const {
    return fContext.InfoPane.GetContentFrameAs<TContentFrameNotices>(TPageType::ptNotices);
}

void TFrameMapNotices::DisplayNotices() {
    TNotices* list = Notices();
    if (!list)
        return;
    // Loading comes before the hashes are filled in, since notices read from the file arrive
    // without them.
    if (!list->Loaded())
        RunLogged("TFrameMap.DisplayNotices", [&] { list->LoadFromFile(); });
    EnsureNoticeHashes(list);
    // An open page is brought to the front instead of adding a second one.
    if (QWidget* page = NoticesPageWidget()) {
        fContext.InfoPane.PageControl->setCurrentWidget(page);
        fContext.InfoPane.ShowInfoPane(true, false, true, nullptr);
        return;
    }
    TCustomContentFrame* content = nullptr;
    RunLogged("TFrameMap.DisplayNotices", [&] {
        if (ContentFrameFactory)
            content = ContentFrameFactory->CreateFrame(nullptr, list);
    });
    auto* frame = dynamic_cast<TContentFrameNotices*>(content);
    if (!frame) {
        // The frame was made without a parent, so one of the wrong type has to be deleted here;
        // deleting nullptr does nothing.
        delete content;
        return;
    }
    QWidget* page = fContext.InfoPane.AddPage(frame, InlineText(QStringLiteral("Scheepvaartberichten")));
    fContext.InfoPane.PageControl->setTabIcon(
        fContext.InfoPane.PageControl->indexOf(page),
        QIcon(QPixmap::fromImage(list->Bitmap().isNull() ? FallbackNoticePicture() : list->Bitmap())));
    std::weak_ptr<int> alive = fAlive;
    frame->OnLocateOnMap = [this, alive](TObject* aSender, const QString& aHashMD5) {
        // The page knows the hash only. When no marker is found, DoLocateNtMOnMap receives nullptr
        // and ignores it.
        if (alive.lock())
            DoLocateNtMOnMap(aSender, NoticeMarkerByHash(aHashMD5));
    };
    frame->OnRequestUpdate = [this, alive](TObject* aSender) {
        if (alive.lock())
            DoRequestNtMUpdate(aSender);
    };
    fPanels.SetPageAttributes(page);
    fContext.InfoPane.PageControl->setCurrentWidget(page);
    // QTabWidget makes its first tab current by itself, so setCurrentWidget changes nothing then
    // and no change signal follows; ChangePage is called directly instead.
    if (fContext.InfoPane.PageCount() == 1)
        fContext.InfoPane.ChangePage();
    fContext.InfoPane.ShowInfoPane(true, false, true, nullptr);
}

void TFrameMapNotices::DisplayNoticesAndMarkers() {
    // Comes first because it may load the list, and the visibility read next should be that of the
    // loaded list.
    DisplayNotices();
    const TNotices* list = Notices();
    // For a list set to hidden the markers are shown just while the page is open, and PageClosing
    // takes them away. For a visible list the flag is false and they stay.
    fRemoveNoticeMarkersAfterClose = list && !list->Visible();
    DisplayNoticeMarkers();
}

void TFrameMapNotices::PageClosing(QWidget*) {
    if (!fRemoveNoticeMarkersAfterClose)
        return;
    // Reset before hiding, so one request to remove the markers is carried out once.
    fRemoveNoticeMarkersAfterClose = false;
    HideNoticeMarkers();
}

// Following a notice -------------------------------------------------------------------------

void TFrameMapNotices::DoShowNotice(TObject*, TECShape* aItem) {
    Log(QStringLiteral("TFrameMap.DoShowNotice"));
    fPanels.StatusbarHide();
    if (!aItem)
        return;
    // The box takes a shared reference, so a shape that can no longer be locked opens none.
    if (std::shared_ptr<TECShape> item = aItem->WeakRef().lock())
        fPanels.InfoboxShow(item);
    if (const TNotice* notice = NoticeOfShape(aItem))
        if (TContentFrameNotices* page = NoticesPage())
            page->SelectNotice(notice->HashMD5());
}

void TFrameMapNotices::DoLocateNtMOnMap(TObject* Sender, TECShapeMarker* aMarker) {
    // A marker that belongs to no notice of the current list is ignored, so the map does not move
    // for it.
    if (!aMarker || !NoticeOfShape(aMarker))
        return;
    Log(QStringLiteral("TFrameMap.DoLocateNtMOnMap"));
    fContext.CenterOnMap(aMarker->Latitude(), aMarker->Longitude());
    DoShowNotice(Sender, aMarker);
}

void TFrameMapNotices::DoRequestNtMUpdate(TObject*) {
    // Without a handler nothing is marked either, so no trigger is recorded for a request that
    // goes nowhere.
    if (!OnRequestUpdate)
        return;
    if (MarkUpdateTriggerNtM)
        MarkUpdateTriggerNtM();
    OnRequestUpdate(&fOwner);
}

// After a change of the list ------------------------------------------------------------------

void TFrameMapNotices::UpdateNoticeConsumers() {
    for (int i = 0; i < fContext.InfoPane.PageCount(); ++i)
        if (auto* page = dynamic_cast<TContentFrameNotice*>(fContext.InfoPane.GetContentFrame(i)))
            page->DetachMarker();
    TNotices* list = Notices();
    EnsureNoticeHashes(list);
    if (list && list->Visible()) {
        DisplayNoticeMarkers();
    } else if (TECShapes* group = NoticeGroup()) {
        // Hidden notices keep no markers: those left would name notices of a replaced list.
        HideNoticeMarkers();
        group->Clear();
    }
    if (TContentFrameNotices* page = NoticesPage())
        page->RefreshDisplay();
    if (OnUpdateRoutePointsOnRoute)
        OnUpdateRoutePointsOnRoute();
    if (OnUpdateTrackPointsOnRoute)
        OnUpdateTrackPointsOnRoute();
    // Qt drops the queued call if the owner is destroyed first; the token covers the case where
    // this object goes before the owner.
    QMetaObject::invokeMethod(
        &fOwner,
        [this, alive = std::weak_ptr<int>(fAlive)] {
            if (!alive.lock())
                return;
            RunLogged("TFrameMap.UpdateNoticeConsumers", [&] {
                ReconcileNoticeFrames();
                if (OnRefreshAdvisedRoutes)
                    OnRefreshAdvisedRoutes();
            });
        },
        Qt::QueuedConnection);
}

void TFrameMapNotices::ReconcileNoticeFrames() {
    // The loop only posts work. ReconcileNoticePage closes pages later, so the indexes do not
    // shift while they are being counted through.
    for (int i = 0; i < fContext.InfoPane.PageCount(); ++i) {
        QWidget* page = fContext.InfoPane.PageControl->widget(i);
        if (fContext.InfoPane.IsPageClosing(page))
            continue;
        if (auto* frame = dynamic_cast<TContentFrameNotice*>(fContext.InfoPane.GetContentFrame(page)))
            ReconcileNoticePage(page, frame->NoticeHashMD5());
    }
    // The box's marker went with the rebuild; an open box still shows the notice of its hash.
    if (auto* box = dynamic_cast<TFrameInfobox_NtMDetails*>(fPanels.Infobox());
        box && box->isVisible() && !box->NoticeHashMD5().isEmpty())
        ReconcileNoticeInfobox(box->NoticeHashMD5());
}

// Replaces an open page by a fresh one for the same hash. A notice whose content changed has
// another hash, so its page closes and does not return; the same happens when the notice has no
// marker.
void TFrameMapNotices::ReconcileNoticePage(QWidget* aPage, const QString& aHashMD5) {
    QPointer<QWidget> page(aPage);
    QMetaObject::invokeMethod(
        &fOwner,
        [this, page, aHashMD5, alive = std::weak_ptr<int>(fAlive)] {
            if (!alive.lock() || !page)
                return;
            RunLogged("TFrameMap.ReconcileNoticePage", [&] {
                TECShapeMarker* marker = NoticeMarkerByHash(aHashMD5);
                // Tested again because the page may have started to close between posting and
                // running.
                if (!fContext.InfoPane.IsPageClosing(page))
                    fContext.InfoPane.ClosePage(page, true);
                if (marker)
                    fPanels.DisplayDetails(marker);
            });
        },
        Qt::QueuedConnection);
}

// Closes the box, then opens it on the rebuilt marker; it stays closed when the hash no longer
// leads to one.
void TFrameMapNotices::ReconcileNoticeInfobox(const QString& aHashMD5) {
    QMetaObject::invokeMethod(
        &fOwner,
        [this, aHashMD5, alive = std::weak_ptr<int>(fAlive)] {
            if (!alive.lock())
                return;
            RunLogged("TFrameMap.ReconcileNoticeInfobox", [&] {
                TECShapeMarker* marker = NoticeMarkerByHash(aHashMD5);
                fPanels.InfoboxHide();
                if (marker)
                    if (std::shared_ptr<TECShape> item = marker->WeakRef().lock())
                        fPanels.InfoboxShow(item);
            });
        },
        Qt::QueuedConnection);
}

// The notices update --------------------------------------------------------------------------

void TFrameMapNotices::InitializeUpdate(TUpdateType aUpdateType) {
    if (aUpdateType != TUpdateType::utNtM)
        return;
    if (TContentFrameNotices* page = NoticesPage())
        page->InitializeUpdate();
    // Markers take no clicks while the update runs; DisplayNoticeMarkers turns clicking on again.
    if (TECShapes* group = NoticeGroup())
        group->SetClickable(false);
}

void TFrameMapNotices::UpdateProgress(const QString& aMsg, TUpdateType aUpdateType, bool aLastMsg) {
    if (aUpdateType != TUpdateType::utNtM)
        return;
    if (TContentFrameNotices* page = NoticesPage())
        page->UpdateProgress(aMsg, aLastMsg);
}

void TFrameMapNotices::FinalizeUpdate(TUpdateType aUpdateType) {
    if (aUpdateType != TUpdateType::utNtM)
        return;
    TNotices* list = Notices();
    // On a first or reset run the list is made visible and saved before the consumers are updated,
    // so that UpdateNoticeConsumers already takes the branch that draws the markers.
    if (list && FirstTimeOrResetRun && FirstTimeOrResetRun()) {
        list->SetVisible(true);
        RunLogged("TFrameMap.FinalizeUpdate", [&] { list->SaveToFile(); });
    }
    UpdateNoticeConsumers();
    // Looked up after the consumers are updated, so the page ends its update state with the
    // refreshed list on display.
    if (TContentFrameNotices* page = NoticesPage())
        page->FinalizeUpdate();
}

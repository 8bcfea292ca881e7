#pragma once

// The notices to mariners on the chart: the notices list as one clusterable marker group above
// all other data, the notices page in the info pane, a notice followed from the list to the
// map and back, and after every change of the list the reconciliation of whoever showed a
// notice (single-notice pages, the notice info box, the notices page, the points on route).
// Made with the chart's context, the owner that its queued calls and update requests go out
// from, and the frame's marker panels (the info box, the status bar, the details pages).
//
// Contract:
// - The markers are rebuilt on every change of the list, so nothing keeps a notice or its
//   marker across a rebuild: pages and the info box keep the notice's hash, and every lookup
//   goes through NoticeMarkerByHash, which reads the current list (never a marker's item, which
//   may name a notice of a list already replaced).
// - A notice's marker link (TNotice::SetMarker) is set and cleared under the settings monitor,
//   so a points-on-route scan on another thread reads either a marker it keeps alive or none.
// - The reconciliations run as queued calls after the update's own call chain; a page closed
//   meanwhile is skipped.
// - Main thread only.

#include "uChartViewGlobals.h"
#include "uMapContext.h"
#include "uMarkerTypes.h"
#include "uUpdateTypes.h"

#include <QPointer>
#include <QString>

#include <functional>
#include <memory>
#include <typeindex>

class QObject;
class QWidget;
class TContentFrameNotices;
class TCustomContentFrame;
class TECShape;
class TECShapeMarker;
class TECShapes;
class TFrameInfoboxCustom;
class TNotice;
class TNotices;
class TObject;

// The map frame's marker panels, as the notices use them.
struct TNoticePanels {
    // The info box class for a layer kind; the box shows one marker over the chart at a time.
    std::function<void(TGroupType aGroupType, std::type_index aClass,
                       std::function<TFrameInfoboxCustom*(QWidget* aOwner)> aMaker)>
        RegisterInfoboxClass;
    std::function<void(const std::shared_ptr<TECShape>& aItem)> InfoboxShow;
    std::function<void()> InfoboxHide;
    std::function<TFrameInfoboxCustom*()> Infobox;
    std::function<void()> StatusbarHide;
    // A marker's details page.
    std::function<void(TECShapeMarker* aMarker)> DisplayDetails;
    // The tab colours of a new page.
    std::function<void(QWidget* aPage)> SetPageAttributes;
    // The info box's route button.
    std::function<void(TObject* aSender, TECShapeMarker* aMarker)> RouteFromInfobox;
};

class TFrameMapNotices {
public:
    TFrameMapNotices(TMapContext aContext, QObject& aOwner, TNoticePanels aPanels);
    ~TFrameMapNotices();
    TFrameMapNotices(const TFrameMapNotices&) = delete;
    TFrameMapNotices& operator=(const TFrameMapNotices&) = delete;

    static constexpr int cNoticesZIndex = 0x7FFFFFFD;

    // The stored notices list (the settings' unless replaced, for tests).
    std::function<TNotices*()> NoticesList;
    TNotices* Notices() const { return NoticesList ? NoticesList() : nullptr; }

    void DisplayNotices();
    void DisplayNoticesAndMarkers();
    void DisplayNoticeMarkers();
    void HideNoticeMarkers();
    TECShapes* AddNoticeLayer(TNotices* aNotices);
    TECShapeMarker* AddNoticeMarker(TNotice* aNotice, TECShapes* aGroup);
    TECShapeMarker* NoticeMarkerByHash(const QString& aHashMD5) const;
    // The notice of the current list that a shape stands for, or null.
    const TNotice* NoticeOfShape(const TECShape* aShape) const;
    TECShapes* NoticeGroup() const;

    void UpdateNoticeConsumers();
    void ReconcileNoticeFrames();
    void ReconcileNoticePage(QWidget* aPage, const QString& aHashMD5);
    void ReconcileNoticeInfobox(const QString& aHashMD5);

    void DoShowNotice(TObject* Sender, TECShape* aItem);
    void DoLocateNtMOnMap(TObject* Sender, TECShapeMarker* aMarker);
    void DoRequestNtMUpdate(TObject* Sender);

    // The main window's update hooks: they act for the notices update only.
    void InitializeUpdate(TUpdateType aUpdateType);
    void UpdateProgress(const QString& aMsg, TUpdateType aUpdateType, bool aLastMsg);
    void FinalizeUpdate(TUpdateType aUpdateType);

    TContentFrameNotices* NoticesPage() const;
    QWidget* NoticesPageWidget() const;
    const QString& LastNoticesHash() const { return fLastNoticesHash; }
    bool RemoveNoticeMarkersAfterClose() const { return fRemoveNoticeMarkersAfterClose; }

    // Raised by DoRequestNtMUpdate; the main window fetches the notices.
    std::function<void(QObject* Sender)> OnRequestUpdate;
    // The main window's start-up trigger: marked as a notices update before OnRequestUpdate,
    // and asked at the end of a notices update whether a first-time run or a reset runs (the
    // notices then become visible and are saved).
    std::function<void()> MarkUpdateTriggerNtM;
    std::function<bool()> FirstTimeOrResetRun;
    // After the reconciliation: the advised-routes view refreshes its points-on-route summaries;
    // the open route and track pages update their points on route.
    std::function<void()> OnRefreshAdvisedRoutes;
    std::function<void()> OnUpdateRoutePointsOnRoute;
    std::function<void()> OnUpdateTrackPointsOnRoute;

private:
    void RegisterPageType();
    void RegisterPanels();
    void LinkMarkers(TNotices* aNotices, bool aLink);
    void PageClosing(QWidget* aPage);

    TMapContext fContext;
    QObject& fOwner;
    TNoticePanels fPanels;
    QString fLastNoticesHash;
    bool fRemoveNoticeMarkersAfterClose = false;
    QString fGroupName;
    std::function<void(QWidget*, TPageType, TCustomContentFrame*)> fPreviousPageClosing;
    std::shared_ptr<int> fAlive = std::make_shared<int>(0);
};

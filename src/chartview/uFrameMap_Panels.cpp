// The map frame's info box, its relay of notifications and questions to the main window, and
// the marker status bar in the bottom control strip.

#include "uFrameInfobox.h"
#include "uFrameMap.h"
#include "uFrameMapLayers.h"
#include "uFrameStatusbar.h"
#include "uGlobalParams.h"
#include "uHTMLText.h"
#include "uLogging.h"
#include "uMarkerAccess.h"

// Info boxes ----------------------------------------------------------------------------------

void TFrameMap::RegisterInfoboxClass(TGroupType aGroupType, std::type_index aClass, TInfoboxMaker aMaker) {
    // Registering a kind again replaces its earlier class and maker, where a plain insert would
    // keep the old pair.
    fInfoboxClasses.insert_or_assign(aGroupType, std::make_pair(aClass, std::move(aMaker)));
}

// One box serves the whole frame. It is reused while the wanted class equals fInfoboxClass;
// otherwise the old box goes and aMaker builds a new one under layoutMapControls. Returns null
// when there is no maker, and then no box is left either.
TFrameInfoboxCustom* TFrameMap::InfoboxFactory(std::type_index aClass, const TInfoboxMaker& aMaker) {
    if (fInfobox && fInfoboxClass == aClass)
        return fInfobox;
    if (fInfobox) {
        // The box may be replaced from its own button's handler: freed once that has returned.
        fInfobox->hide();
        fInfobox->deleteLater();
    }
    // Both fields are reset before the maker is tested, so an early return leaves no pointer to
    // the dying box and no class that a later call could match. typeid(void) stands for "no box".
    fInfobox = nullptr;
    fInfoboxClass = typeid(void);
    if (!aMaker)
        return nullptr;
    fInfobox = aMaker(layoutMapControls);
    fInfoboxClass = aClass;
    fInfobox->SetMap(Map);
    fInfobox->resize(fInfobox->width(), 160);
    fInfobox->OnClose = [](TObject*) {};
    return fInfobox;
}

namespace {

// The info box class of a layer kind: AIS targets have none, notices theirs when registered,
// every other kind the marker info box.
bool InfoboxClassFor(
    TGroupType aKind,
    const std::map<TGroupType, std::pair<std::type_index, TFrameMap::TInfoboxMaker>>& aClasses,
    std::type_index& aClass, TFrameMap::TInfoboxMaker& aMaker) {
    if (aKind == TGroupType::gtTargets)
        return false;
    if (auto it = aClasses.find(aKind); it != aClasses.end()) {
        aClass = it->second.first;
        aMaker = it->second.second;
        // A kind registered with an empty maker yields false, so its markers open no box and do
        // not fall back to TFrameInfobox.
        return static_cast<bool>(aMaker);
    }
    aClass = typeid(TFrameInfobox);
    aMaker = [](QWidget* aOwner) -> TFrameInfoboxCustom* { return new TFrameInfobox(aOwner); };
    return true;
}

} // namespace

// Opens the box for one marker in a fixed order: find the class for its kind, get or build the
// box, wire its buttons, then fill it. A null item or a shape that is no marker is logged and
// leaves a box already open as it was.
void TFrameMap::InfoboxShow(const std::shared_ptr<TECShape>& aItem) {
    Log(QStringLiteral("TFrameMap.InfoboxShow"));
    if (!aItem) {
        LogWarning(QStringLiteral("TFrameMap.InfoboxShow - no item available"));
        return;
    }
    auto* marker = dynamic_cast<TECShapeMarker*>(aItem.get());
    if (!marker) {
        LogWarning(QStringLiteral("TFrameMap.InfoboxShow - can not show because aItem is not a "
                                  "TECShapeMarker (%1)")
                       .arg(aItem->Name()));
        return;
    }
    std::type_index cls = typeid(void);
    TInfoboxMaker maker;
    if (!InfoboxClassFor(MarkerAccess().GetGroupType(*marker), fInfoboxClasses, cls, maker))
        return;
    if (!InfoboxFactory(cls, maker))
        return;
    const bool addToRoute = gMapModus == TMapModus::mmEditRoute;
    // Without a RouteRequestRunning callback no request counts as running, so the route button
    // stays enabled.
    const bool routeRequest = !(RouteRequestRunning && RouteRequestRunning());
    // WireInfobox returns null for a box of a registered class that is no TFrameInfobox; such a
    // box has no route buttons to set here but is still filled below.
    if (TFrameInfobox* box = WireInfobox()) {
        box->SetEnableAddToRoute(addToRoute);
        box->SetEnableRouteRequest(routeRequest);
    }
    fInfobox->ShowInfo(aItem);
}

// The list form judges the whole list by its first item: that one must be a marker, and its
// GroupType property picks the box class. An empty list is ignored without a log line.
void TFrameMap::InfoboxShow(const TECShapeArray& aItems) {
    if (aItems.empty() || !dynamic_cast<TECShapeMarker*>(aItems.front().get()))
        return;
    std::type_index cls = typeid(void);
    TInfoboxMaker maker;
    const TGroupType kind =
        TGroupTypeHelper::FromString(aItems.front()->getProperty(QStringLiteral("GroupType")));
    if (!InfoboxClassFor(kind, fInfoboxClasses, cls, maker) || !InfoboxFactory(cls, maker))
        return;
    WireInfobox();
    fInfobox->ShowInfo(aItems);
}

// Needs a box in fInfobox, so call it only after InfoboxFactory has returned one. It runs at every
// show; since the handlers are assigned and not added, wiring a reused box again does not make a
// click fire twice.
TFrameInfobox* TFrameMap::WireInfobox() {
    fInfobox->SetHasInfo(paramExpertModus);
    // "More" does what a double click on the marker does: the box closes, the details open.
    fInfobox->OnMoreClick = [this](TObject* aSender, TECShape* aShape) {
        // The layers handle the click first, then the frame's own subscriber, each only if
        // present.
        if (fDataLayers)
            fDataLayers->DoMarkerDblClick(aShape);
        if (OnMarkerDblClick)
            OnMarkerDblClick(aSender, aShape);
    };
    if (auto* box = dynamic_cast<TFrameInfobox*>(fInfobox)) {
        box->OnInspect = [this](TObject* aSender, TECShapeMarker* aMarker) {
            // The frame's callback is looked up at the moment of the click, so it may be set or
            // changed after the box was wired.
            if (OnMarkerInspect)
                OnMarkerInspect(aSender, aMarker);
        };
        box->OnRoute = [this](TObject* aSender, TECShapeMarker* aMarker) {
            if (OnRouteFromInfobox)
                OnRouteFromInfobox(aSender, aMarker);
        };
        box->SetHasMore(true);
        box->SetHasInfo(paramExpertModus);
        return box;
    }
    return nullptr;
}

void TFrameMap::InfoboxHide() {
    if (fInfobox)
        fInfobox->HideBox();
}

// Notifications -------------------------------------------------------------------------------

void TFrameMap::Notify(TMsgDlgType aNotificationType, const QString& aText, TAudioType aAudioType,
                       const QString& aAudioFile, bool aAutoHide, int& aResult) {
    // Without a subscriber the message is dropped and aResult keeps the value the caller gave it,
    // which is why the shorter overloads start theirs at 0.
    if (OnNotify)
        OnNotify(this, aNotificationType, aText, aAudioType, aAudioFile, aAutoHide, aResult);
}

void TFrameMap::Notify(TMsgDlgType aNotificationType, const QString& aText, TAudioType aAudioType,
                       const QString& aAudioFile) {
    // This form hides by itself (true is passed for aAutoHide) and throws the answer away; use the
    // full form when either matters.
    int ignored = 0;
    Notify(aNotificationType, aText, aAudioType, aAudioFile, true, ignored);
}

void TFrameMap::Notify(const QString& aText) {
    Notify(TMsgDlgType::mtInformation, aText, TAudioType::atNone, QString());
}

void TFrameMap::Notify(TMsgDlgType aNotificationType, const QString& aText, bool aAutoHide) {
    int ignored = 0;
    Notify(aNotificationType, aText, TAudioType::atNone, QString(), aAutoHide, ignored);
}

void TFrameMap::NotifyAsk(TMsgDlgType aNotificationType, const QString& aText,
                          std::function<void(int)> aOnResult, TAudioType aAudioType,
                          const QString& aAudioFile) {
    // The answer comes through aOnResult, which is moved on to the subscriber. With no subscriber
    // it is not called, so callers must not count on an answer.
    if (OnNotifyAsk)
        OnNotifyAsk(this, aNotificationType, aText, std::move(aOnResult), aAudioType, aAudioFile);
}

// Has the sender parameter of a notification event, so parts of the frame can be bound to it. The
// sender is dropped: the main window sees the frame itself as the source.
void TFrameMap::DoNotify(TObject*, TMsgDlgType aNotificationType, const QString& aText, TAudioType aAudioType,
                         const QString& aAudioFile, bool aAutoHide, int& aResult) {
    Notify(aNotificationType, aText, aAudioType, aAudioFile, aAutoHide, aResult);
}

void TFrameMap::DoNotifyAsk(TObject*, TMsgDlgType aNotificationType, const QString& aText,
                            std::function<void(int)> aOnResult, TAudioType aAudioType,
                            const QString& aAudioFile) {
    NotifyAsk(aNotificationType, aText, std::move(aOnResult), aAudioType, aAudioFile);
}

// Marker status bar ---------------------------------------------------------------------------

QString TFrameMap::MarkerShortDescription(const TECShapeMarker* aMarker) {
    if (!aMarker)
        return QString();
    const TMarkerPropertyAccess& access = MarkerAccess();
    TPOIFields fields;
    switch (access.GetGroupType(*aMarker)) {
    case TGroupType::gtLocks:
    case TGroupType::gtHarbours:
        fields = {TPOIField::fldMarifoonkanaal, TPOIField::fldTelefoon};
        break;
    case TGroupType::gtBridgesFixed:
    case TGroupType::gtBridgesMovable:
        // The property decides here, not the group: a marker in gtBridgesFixed whose value is
        // "True" still gets the channel and telephone, while an empty value or anything but "true"
        // gives the height.
        if (access.GetPropertyValue(*aMarker, TPOIField::fldBrug_beweegbaar)
                .compare(QStringLiteral("true"), Qt::CaseInsensitive) == 0)
            fields = {TPOIField::fldMarifoonkanaal, TPOIField::fldTelefoon};
        else
            fields = {TPOIField::fldHoogte}; // the clearance of a fixed bridge
        break;
    default:
        return QString();
    }
    int maxLine = 0;
    return access.MarkerDescription(*aMarker, fields, maxLine); // values come escaped
}

// Sets both the place of the bar and fStatusbarCanDisplay, which StatusbarShow relies on. It has
// to run again whenever the scale bar, the buttons or the strip change size.
void TFrameMap::StatusbarPositionUpdate() {
    if (!fStatusbar)
        return;
    // The free room of the strip: from the scale bar's right edge to the button strip.
    const QPoint scale = layoutScale->mapTo(layoutMapControls, QPoint(0, 0));
    const int left = scale.x() + layoutScale->width();
    const int right = rectButtons && rectButtons->isVisible()
                          ? rectButtons->mapTo(layoutMapControls, QPoint(0, 0)).x() - 8
                          : layoutMapControls->width() - 8;
    const int freeWidth = right - left;
    // Example: with a strip 600 wide, no visible buttons and a scale ending at 250, right is 592
    // and 342 is free, so the bar may show. Exactly 200 free is still too little.
    fStatusbarCanDisplay = freeWidth > 200;
    fStatusbar->SetPosition(left, scale.y() + rectScale->y(), std::max(0, freeWidth), rectScale->height());
}

void TFrameMap::StatusbarShow(const std::shared_ptr<TECShape>& aItem) {
    if (!fStatusbar) {
        fStatusbar = new TFrameStatusbar(layoutMapControls);
        // Needed at once after creation, because the test below reads the flag this call sets.
        StatusbarPositionUpdate();
    }
    auto* marker = dynamic_cast<TECShapeMarker*>(aItem.get());
    // The reasons for not showing are logged first and separately, so one call can report both a
    // lack of room and a wrong item.
    if (!fStatusbarCanDisplay)
        LogWarning(
            QStringLiteral("TFrameMap.StatusbarShow: Statusbar not shown because there is not enough room"));
    if (!marker)
        LogWarning(
            QStringLiteral("TFrameMap.StatusbarShow: can not show because aItem is not a TECShapeMarker (%1)")
                .arg(aItem ? aItem->Name() : QString()));
    else if (marker != fStatusbar->Marker() && marker->Name().isEmpty())
        LogWarning(QStringLiteral("TFrameMap.StatusbarShow: can not show because aItem.Name is empty"));
    if (!fStatusbarCanDisplay || !marker)
        return;
    if (marker != fStatusbar->Marker()) {
        // A new marker without a name hides the bar, so the previous marker's text does not stay
        // up as if it belonged to this one.
        if (marker->Name().isEmpty()) {
            fStatusbar->HideBar();
            return;
        }
        // The bar remembers the marker, so the next call for the same one skips building the text
        // and at most brings the bar back.
        fStatusbar->SetMarker(marker);
        // The name comes from a layer file: escaped, it cannot add markup of its own.
        fStatusbar->ShowMsg(QStringLiteral("<b>") + HTMLEscape(marker->Name()) + QStringLiteral("</b><br>"),
                            MarkerShortDescription(marker));
        fStatusbar->raise();
    } else if (!fStatusbar->Showing()) {
        fStatusbar->Timer->start(); // it fades out again as after a new text
        fStatusbar->ShowBar();
        fStatusbar->raise();
    }
}

void TFrameMap::StatusbarHide() {
    if (fStatusbar)
        fStatusbar->HideBar();
}

#pragma once

// Side-panel content: the base of every panel the chart view shows in its side panel (one
// map marker, a route, a track, the notices list) and the base of panels bound to one marker.
//
// Contract:
// - Create the panel, then call AfterConstruction (the Create helpers do): it reads the
//   panel's preferences and, for a marker panel, binds the marker (Display, then LocateOnMap).
// - Finalize releases what the panel holds on the map; it may run twice (by the host and by
//   the destructor) and must tolerate that.
// - Answers that the host delivers later (NotifyAsk, CanCloseAsync) and calls a panel queues
//   for itself reach the panel only while it exists: each is guarded by a QPointer, so a
//   panel closed in the meantime is not touched.

#include "uECShapes.h"
#include "uGeoPoint.h" // TNotifyEvent
#include "uMarkerFields.h"
#include "uUnitsAndFormats.h"

#include "uDialogTypes.h"

#include <QFrame>
#include <QPointer>

#include <functional>

class QLabel;
class QMenu;
class QToolButton;
class TPropViewerMap;

using TOnNotificationEvent =
    std::function<void(TObject* Sender, TMsgDlgType aNotificationType, const QString& aText,
                       TAudioType aAudioType, const QString& aAudioFile, bool aAutoHide, int& aResult)>;
using TNotificationResultProc = std::function<void(int aButton)>;
using TOnNotificationAskEvent =
    std::function<void(TObject* Sender, TMsgDlgType aNotificationType, const QString& aText,
                       TNotificationResultProc aOnResult, TAudioType aAudioType, const QString& aAudioFile)>;
using TCheckAnimationEvent = std::function<void(TObject* Sender, bool& aIsAnimating)>;
using TMarkerEvent = std::function<void(TObject* Sender, TECShapeMarker* aMarker)>;

enum class TContentType { ctNone, ctHarbour, ctBridge, ctBridgeFixed, ctLock, ctVDJS };

class TCustomContentFrame : public QFrame, public TObject {
public:
    explicit TCustomContentFrame(QWidget* aOwner);
    ~TCustomContentFrame() override;

    // Reads the preferences (the first of the virtual calls; Create helpers call it).
    virtual void AfterConstruction();

    double DefaultWidth() const { return GetDefaultWidth(); }
    virtual double GetDefaultWidth() const { return 600; }
    virtual void Display() {}
    virtual void LoadPreferences() {}
    virtual void SavePreferences() {}
    virtual void Close() {}
    // Whether the panel may close; the base answers True at once (nothing without a callback).
    virtual void CanCloseAsync(bool aForceClose, std::function<void(bool)> aOnResult);
    virtual QString GetCloseWarningText() const { return QString(); }
    virtual void UpdateLanguage();
    virtual void Initialize() {}
    virtual void Finalize() {}
    virtual void UpdateUnitsAndFormats(const TUnitsAndFormats& aUnitsAndFormats);

    void Notify(TMsgDlgType aNotificationType, const QString& aText);
    void Notify(TMsgDlgType aNotificationType, const QString& aText, TAudioType aAudioType,
                const QString& aAudioFile, bool aAutoHide, int& aResult);
    // The host asks the question and answers later; the answer is dropped when the panel is gone.
    void NotifyAsk(TMsgDlgType aNotificationType, const QString& aText, TNotificationResultProc aOnResult,
                   TAudioType aAudioType = TAudioType::atNone, const QString& aAudioFile = QString());

    // Runs aCall on the main thread's queue, unless the panel is gone by then.
    void QueueToPanel(std::function<void()> aCall);
    // Wraps a callback so that it does nothing once the panel is gone.
    template <typename... Args> std::function<void(Args...)> Guarded(std::function<void(Args...)> aCall) {
        QPointer<TCustomContentFrame> self(this);
        return [self, call = std::move(aCall)](Args... aArgs) {
            if (self && call)
                call(aArgs...);
        };
    }

    TNotifyEvent OnHideClick;
    TNotifyEvent OnMasterClick;
    TOnNotificationEvent OnNotify;
    TOnNotificationAskEvent OnNotifyAsk;
    TCheckAnimationEvent OnCheckAnimation;

    QWidget* layoutTop = nullptr;
    QFrame* rectTop = nullptr;
    QToolButton* btnHide = nullptr;
    QFrame* rectHint = nullptr;
    QToolButton* btnCloseHint = nullptr;
    QLabel* lblHint = nullptr;
    QWidget* layoutContent = nullptr; // the panel's own controls go here

protected:
    void changeEvent(QEvent* aEvent) override;
    virtual void actDoRouteClickExecute() {}
};

class TCustomContentMarkerFrame : public TCustomContentFrame {
public:
    TCustomContentMarkerFrame(QWidget* aOwner, TECShapeMarker* aMarker);
    ~TCustomContentMarkerFrame() override;

    // Preferences, then the marker: Display and LocateOnMap run here.
    void AfterConstruction() override;

    TECShapeMarker* Marker() const;
    void SetMarker(TECShapeMarker* aMarker);
    // Forgets the marker without touching it (before the host frees it).
    void DetachMarker();
    TContentType ContentType() const { return fContentType; }
    bool HasData(const TPOIFields& aFields) const;
    void LocateOnMap();
    virtual void MarkerImageChanged() {}
    void Finalize() override;
    void SetMiniMap(TPropViewerMap* aMap);
    TPropViewerMap* MiniMap() const;

    TMarkerEvent OnLocateOnMap;
    TMarkerEvent OnRouteClick;

    QToolButton* btnRoute = nullptr;
    QToolButton* btnMore = nullptr;
    QMenu* popupMore = nullptr;

protected:
    void actDoRouteClickExecute() override;
    TContentType fContentType = TContentType::ctNone;

private:
    TECShapeMarker* fPendingMarker = nullptr;
    std::weak_ptr<TECShape> fMarker;
    bool fMarkerSavedVisibility = true;
    QPointer<TPropViewerMap> fMiniMap;
};

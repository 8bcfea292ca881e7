#pragma once

// The AIS target card: a small floating window beside an AIS marker or cluster on the chart.
// It shows one target at a time (name, MMSI, call sign, position, course and speed with the
// navigation status, when it was last heard with the lifespan colour, the blue-board sign) and
// steps through the targets of a cluster. Several cards may be open at once.
//
// Contract:
// - While open the card is a listener of the AIS registry (Subscribe); it drops a target from
//   its list when the registry reports its deletion, so it never holds a freed target. Close
//   unsubscribes at once and no report reaches the card after it; the destructor unsubscribes
//   too.
// - A card belongs to a map marker or to a cluster. A cluster is rebuilt on every zoom, so the
//   card keeps no cluster: only that it is a cluster card, and (weakly) a shape of it to read
//   its group's visibility. The marker is kept weakly as well.
// - Main thread only: the registry's reports and the flash timer run there.

#include "uAISManager.h"
#include "uAISRegistryLink.h"
#include "uFrameFloatCustom.h"

#include <memory>

class QCheckBox;
class QFrame;
class QLabel;
class QToolButton;
class TBlueBoardControl;
class TECCluster;
class TECShape;

class TFrameFloat_AISDetails : public TFrameFloatCustom, public IAISListener {
public:
    TFrameFloat_AISDetails(QWidget* aOwner, const QString& aName, const QString& aIniFilename);
    ~TFrameFloat_AISDetails() override;

    bool MultipleInstancesAllowed() const override { return true; }
    void SetDefaultDimensions() override;
    void UpdateUnitsAndFormats(const TUnitsAndFormats& aUnitsAndFormats) override;
    // The info button: the target list on the shown target.
    void DoInfoClick() override;
    // A card the user starts to drag stays where it is dropped: it no longer follows its marker.
    void InitializeMove() override;

    // The targets to step through (the card keeps its own list). An empty list shows nothing;
    // otherwise the current target again, or the first.
    void SetTargets(const TAISTargetsList& aTargets);
    const TAISTargetsList& Targets() const { return fTargets; }
    TAISTarget* CurrTarget() const { return fCurrTarget; }

    bool Attached() const { return fAttached; }
    // The show-on-map button shows only while the card does not follow its marker.
    void SetAttached(bool aValue);
    void SetAttachedMarker(const std::shared_ptr<TECShape>& aMarker);
    void SetAttachedCluster(const TECCluster* aCluster);
    // The marker a marker card belongs to; null for a cluster card or when it is gone.
    TECShape* AttachedMarker() const;
    bool HasAttachedObject() const { return fHasAttachedObject; }
    bool IsClusterCard() const { return fIsClusterCard; }
    // The card shows while the shape group of its marker or cluster is visible.
    void SetVisibility();

    // The registry the card listens to; Unsubscribe (also by Close) ends that.
    void Subscribe(TAISManager* aManager) { fRegistry.Subscribe(aManager); }
    void Unsubscribe() { fRegistry.Unsubscribe(); }
    bool Subscribed() const { return fRegistry.Subscribed(); }

    void DoBeforeTargetDelete(TObject* Sender, TAISTarget* aTarget) override;
    void DoTargetAdded(TObject* Sender, TAISTarget* aTarget) override;
    void DoTargetUpdated(TObject* Sender, TAISTarget* aTarget) override;
    void DoTargetLifespan(TObject* Sender, TAISTarget* aTarget) override;
    void DoDeleteAllTargets() override;

    void GotoFirst();
    void GotoNext();
    void GotoPrev();
    void GotoNone();
    void GotoCurrTarget();

    // Raised after an update of the shown target while the card follows its marker.
    TAISTargetEvent OnReposition;
    // Raised by the info button.
    TAISTargetEvent OnShowAISDetails;
    // Raised by the show-on-map button: the map centres on the target's marker.
    TAISTargetEvent OnShowOnMap;

    QToolButton* btnShowOnMap = nullptr;
    QCheckBox* cbSelect = nullptr;
    QWidget* layoutNavigation = nullptr;
    QToolButton* btnPrevItem = nullptr;
    QLabel* lblNavigation = nullptr;
    QToolButton* btnNextItem = nullptr;
    QFrame* rectLifespan = nullptr;
    QLabel* lblCourseSpeedValue = nullptr;
    QLabel* lblDateTime = nullptr;
    QLabel* lblMMSIValue = nullptr;
    QToolButton* btnCopyMMSI = nullptr;
    QLabel* lblCallSignValue = nullptr;
    QLabel* lblPositionValue = nullptr;
    TBlueBoardControl* BlueBoard = nullptr;

private:
    void CreateControls();
    void Display();
    void UpdateContent();
    void UpdateDateTime();
    void UpdateLifespan();
    void UpdateNavigation();
    void ClearDisplay();
    int IndexOf(const TAISTarget* aTarget) const;
    bool IsCurrent(const TAISTarget* aTarget) const;
    void SetLifespanBarColor(const QColor& aColor);
    void cbSelectChange(bool aChecked);

    TAISTarget* fCurrTarget = nullptr;
    bool fAttached = false;
    bool fHasAttachedObject = false;
    bool fIsClusterCard = false;
    std::weak_ptr<TECShape> fAttachedShape;
    TAISTargetsList fTargets;
    bool fIsUpdating = false;
    TAISRegistryLink fRegistry{this};
};

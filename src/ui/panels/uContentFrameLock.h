#pragma once

// The side panel of a lock: name and reference in the header strip, then the overview map and
// the lock's data in groups (reachability, general, dimensions, the bridge at the lock) and
// its operating times.

#include "uCustomContentFrame.h"

#include <QPointer>

class QLabel;
class TPropertyViewerOperatingTimes;
class TPanelHeaderStrip;
class TPanelScrollBox;

class TContentFrameLock : public TCustomContentMarkerFrame {
public:
    TContentFrameLock(QWidget* aOwner, TECShapeMarker* aMarker);

    void AfterConstruction() override;
    void Display() override;
    void UpdateLanguage() override;
    void MarkerImageChanged() override;
    void Close() override;

    TPanelHeaderStrip* layoutTop1 = nullptr;
    QLabel* imgHeader = nullptr;
    QLabel* lblSluisNaam = nullptr;
    QLabel* lblReferentie = nullptr;
    TPanelScrollBox* ScrollBox = nullptr;

private:
    // The operating-times group of the schedule the marker carries; true when it added its
    // row (then no filler follows).
    bool AddOperatingTimes();
    QPointer<TPropertyViewerOperatingTimes> pvOperatingTimes;
};

// The layout shared with the bridge panel: the header strip with the name on the left and the
// reference on the right, and the scroll box of the rows under it.
struct TNameReferenceLayout {
    TNameReferenceLayout(QWidget* aContent, const QString& aNameLabel);
    TPanelHeaderStrip* Strip = nullptr;
    QLabel* Name = nullptr;
    QLabel* Reference = nullptr;
    TPanelScrollBox* ScrollBox = nullptr;
};

// Rows shared with the bridge panel.
// The "Bereikbaarheid" group: the ways to reach the lock or bridge keeper.
void AddReachabilityGroup(TCustomContentMarkerFrame* aPanel, QWidget* aBox);
// The explanation row ("Toelichting"), only when the cleaned text is not empty.
void AddExplanationRow(QWidget* aBox, const TECShapeMarker* aMarker);
// The "Openingstijden" group with the schedule of the marker's operating times, in Dutch; null
// when the marker has none.
TPropertyViewerOperatingTimes* AddOperatingTimesGroup(TCustomContentMarkerFrame* aPanel, QWidget* aBox);

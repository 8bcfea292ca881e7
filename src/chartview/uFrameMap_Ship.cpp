// The map frame's part around the own ship that is not the fix itself: the ship's message box,
// the last stored fix, following a track and recording a trip with their events, the
// trip-record button in the button bar on the right, and the route editor's shadow line with
// the target at its end.

#include "uFrameMap.h"
#include "uFrameMapWatch.h"

#include "uChartImages.h"
#include "uDM_Language.h"
#include "uDlgMessage.h"
#include "uFormat.h"
#include "uHTMLText.h"
#include "uLogging.h"
#include "uMyShip.h"
#include "uSettingsObject.h"

#include <QToolButton>

namespace {
constexpr int cRightButtonSize = 36;
constexpr int cRightButtonMargin = 4; // around every button of the bar
constexpr int cRightBarTop = 8 + 3 * 36 + 4;
} // namespace

// The ship -------------------------------------------------------------------------------------

void TFrameMap::UpdateLastBoatPosition() {
    const TMyShip* ship = Settings ? Settings->MyShip() : nullptr;
    if (!ship)
        return;
    UpdateBoatPosition(ship->LastLat(), ship->LastLng(), ship->LastSoG(), ship->LastCoG(), ship->LastCtS());
}

void TFrameMap::Ship_Info() {
    const TECShapeMarker* marker = fShip->Marker();
    if (!marker)
        return;
    const QString text = Format(QStringLiteral("Name=%s  Lat=%.1f  Lng=%.1f  Angle=%d"),
                                {marker->Name(), marker->Latitude(), marker->Longitude(), marker->Angle()});
    // Rich text would fold the double spaces the text is written with.
    TDlgMessage::Msg(QStringLiteral("Ship Marker"),
                     QStringLiteral("<span style=\"white-space: pre-wrap\">%1</span>").arg(HTMLEscape(text)));
}

// Tracking and recording ---------------------------------------------------------------------

void TFrameMap::TrackingBegin() {
    fIsTracking = true;
    if (OnBeforeTracking)
        OnBeforeTracking(this);
}

void TFrameMap::TrackingEnd() {
    fIsTracking = false;
    if (OnAfterTracking)
        OnAfterTracking(this);
}

void TFrameMap::RecordingBegin() {
    fIsRecording = true;
    UpdateTripRecordControl();
    if (OnBeforeRecording)
        OnBeforeRecording(this);
}

void TFrameMap::RecordingEnd() {
    fIsRecording = false;
    UpdateTripRecordControl();
    if (OnAfterRecording)
        OnAfterRecording(this);
}

// The button bar on the right ----------------------------------------------------------------

void TFrameMap::CreateRightButtons() {
    rectButtonsRight = new QWidget(layoutMapControls);
    rectButtonsRight->setObjectName(QStringLiteral("rectButtonsRight"));
    rectButtonsRight->setFixedWidth(cRightButtonSize + 2 * cRightButtonMargin);
    btnTripRecord = new QToolButton(rectButtonsRight);
    btnTripRecord->setObjectName(QStringLiteral("btnTripRecord"));
    btnTripRecord->setFixedSize(cRightButtonSize, cRightButtonSize);
    btnTripRecord->setIconSize(QSize(28, 28));
    btnTripRecord->setIcon(QIcon(QPixmap::fromImage(TripRecordIconImage())));
    btnTripRecord->setToolTip(InlineText(QStringLiteral("Maak een opname van je reis")));
    btnTripRecord->hide(); // no ship yet
    connect(btnTripRecord, &QToolButton::clicked, this, [this] { btnTripRecordClick(); });
    SetRectButtonsRightHeight();
}

void TFrameMap::PlaceRightButtons() {
    const int right = layoutMapControls->width() - 8;
    // The buttons line up with the zoom buttons above them.
    rectButtonsRight->move(right + cRightButtonMargin - rectButtonsRight->width(), cRightBarTop);
    if (fWatch)
        fWatch->PlaceButtons(rectButtonsRight);
}

void TFrameMap::SetRectButtonsRightHeight() {
    int height = 0;
    for (QWidget* child : rectButtonsRight->findChildren<QWidget*>(QString(), Qt::FindDirectChildrenOnly)) {
        if (child->isHidden())
            continue;
        height += cRightButtonMargin;
        child->move(cRightButtonMargin, height);
        height += child->height() + cRightButtonMargin;
    }
    rectButtonsRight->setFixedHeight(height);
    rectButtonsRight->setVisible(height > 0);
    if (fWatch)
        fWatch->PlaceButtons(rectButtonsRight);
}

void TFrameMap::UpdateTripRecordControl() {
    if (!btnTripRecord || !fInfoPane || !fInfoPane->PageControl)
        return;
    btnTripRecord->setVisible(ShipVisible() && !fIsRecording && !PageExists(TPageType::ptTrack) &&
                              !PageExists(TPageType::ptTrackPlayback));
    if (fWatch)
        fWatch->UpdateButtons();
    SetRectButtonsRightHeight();
}

void TFrameMap::btnTripRecordClick() {
    fWatch->StartTripRecording();
}

// The route editor's shadow line -------------------------------------------------------------

void TFrameMap::ShowShadowLineAndTarget() {
    TECShapeLine* shadow = fShapes->ShadowLine();
    if (!shadow)
        return;
    shadow->SetVisible(true);
    if (shadow->Count() >= 2) {
        const TECLinePoint end = shadow->Point(1);
        ShowMapTarget(end.Latitude, end.Longitude);
    }
}

void TFrameMap::HideShadowLineAndTarget() {
    HideMapTarget();
    TECShapeLine* shadow = fShapes->ShadowLine();
    if (shadow && shadow->Visible()) {
        shadow->SetVisible(false);
        Map->unsetCursor();
    }
}

// The map frame's part that follows the own ship: one position fix handed on to the marker,
// the chart's turn and centre, the active tracks and whoever else follows the ship; the
// engine's and the sources' states that show or hide the ship; the rotation dial for a
// course set by hand; the grey plot of raw fixes; the save of the active routes and tracks.

#include "uFrameMap.h"
#include "uFrameMapBarometer.h"
#include "uFrameMapTracks.h"
#include "uFrameMapWatch.h"

#include "uAISManager.h"
#include "uDM_NMEAEngine.h"
#include "uLogging.h"
#include "uMainThread.h"
#include "uMapViewMath.h"
#include "uMyShip.h"
#include "uNMEASource.h"
#include "uNMEASource_COM.h"
#include "uRWONotifier.h"
#include "uRWO_Ship.h"
#include "uRoute.h"
#include "uRoutes.h"
#include "uSettingsObject.h"
#include "uTrack.h"
#include "uTracks.h"

#include <QDial>
#include <QLabel>
#include <QPointer>

#include <cmath>

namespace {
const QString cLocationFixesGroup = QStringLiteral("_LocationFixes");
constexpr std::uint32_t cFixColour = 0xFF808080;
} // namespace

void TFrameMap::GPSChange(TDateTime aDateTime, double aLat, double aLng, double aSoG, double aCoG,
                          double aCtS) {
    ++fFixCount;
    // Outside the chart nothing follows the fix: no track point, no frame, no plotted dot.
    if (!InMapBounds(aLat, aLng)) {
        ShipHide();
        return;
    }
    fShipFix.CoGKnown = RWOShip && RWOShip->CoGOrigin() != TNavigationValueOrigin::nvoUnknown;
    UpdateBoatPosition(aLat, aLng, aSoG, aCoG, aCtS);
    if (CanUseCourseUp() != fMapUpDisplayEnabled)
        NotifyMapUpDisplay(Map->RotationAngle());
    if (Settings && Settings->Tracks()) {
        // A copy: a track that stops on this point may leave the list.
        const std::vector<TTrack*> active = Settings->Tracks()->ActiveTracks();
        for (TTrack* track : active)
            track->AddTrackPoint(aDateTime, aLat, aLng, aSoG, aCoG, aCtS);
    }
    fTracks->GPSChange(aDateTime, aLat, aLng, aSoG, aCoG, aCtS);
    if (OnFixDispatched)
        OnFixDispatched(aDateTime, aLat, aLng, aSoG, aCoG, aCtS);
    fWatch->GPSChange(aDateTime, aLat, aLng, aSoG, aCoG, aCtS);
    PlotFix(aLat, aLng);
}

// Engine and sources ---------------------------------------------------------------------------

void TFrameMap::NMEAEngineStateChange(TEngineStates aStates) {
    const bool starting = aStates.Contains(TEngineState::esStartingNAVSource);
    if (starting && !fStartingNAVSource) {
        // A new navigation source: its first fix must be announced whatever came before.
        if (RWOShip)
            RWOShip->Reset();
        // The ship forgot the values of the source that delivers now too, and that source may
        // keep the navigation (the user kept it when asked): its next sentence must announce
        // them all again, or a course it keeps sending unchanged would never come back.
        if (NMEAEngine && NMEAEngine->Sources() && NMEAEngine->RWONotifier())
            if (const TNMEASource* nav = NMEAEngine->Sources()->DeliversNavigationData())
                NMEAEngine->RWONotifier()->ResetSource(nav->ID());
        SetMapUpMode(TMapUpMode::mumNorthUp);
    }
    fStartingNAVSource = starting;
    SetButtons();
    if (aStates.Contains(TEngineState::esNoNavigationSourceActive)) {
        SetMapUpMode(TMapUpMode::mumNorthUp);
        ShipHide();
    }
}

void TFrameMap::ReceiveThreadState(int, TReadingThreadState) {
    if (NMEAEngine && NMEAEngine->Sources() && NMEAEngine->Sources()->DeliversNavigationData()) {
        ShipShow();
        return;
    }
    SetMapUpMode(TMapUpMode::mumNorthUp);
    ShipHide();
}

void TFrameMap::SensorChanged(TSensorKind aKind) {
    if (aKind == TSensorKind::skBarometer && RWOShip && RWOShip->HasBarometer() && fBarometerWarning)
        SetBarometerWarning(false);
}

void TFrameMap::DeviceRemoval(const TSourceIDs& aIDs) {
    if (!NMEAEngine || !NMEAEngine->Sources())
        return;
    for (int id = 0; id < 256; ++id) {
        if (!aIDs.Contains(id))
            continue;
        const auto* serial = dynamic_cast<const TNMEASource_COM*>(NMEAEngine->Sources()->ByID(id));
        if (serial && serial->DeviceType() == TDeviceType::dtMeteo)
            SetBarometerWarning(true);
    }
}

void TFrameMap::SetBarometerWarning(bool aValue) {
    if (fBarometerWarning == aValue)
        return;
    fBarometerWarning = aValue;
    if (fBarometerView)
        fBarometerView->SetWarning(aValue);
    if (OnBarometerWarningChanged)
        OnBarometerWarningChanged(aValue);
}

// The rotation dial for the ship's course -----------------------------------------------------

void TFrameMap::Ship_Rotate(double aAngle) {
    if (RWOShip)
        RWOShip->UpdateCoG(aAngle);
}

void TFrameMap::ShowRotateShipDial() {
    lblDialSource->setText(QStringLiteral("Ship"));
    fDialUpdating = true;
    arcDial->setValue(static_cast<int>(std::lround(Normalise180(-(RWOShip ? RWOShip->CoG() : 0.0)))));
    fDialUpdating = false;
    disconnect(arcDial, &QDial::valueChanged, this, nullptr);
    connect(arcDial, &QDial::valueChanged, this, [this] { DoDialChange_Ship(); });
    layoutDial->show();
    layoutDial->raise();
}

void TFrameMap::DoDialChange_Ship() {
    if (fDialUpdating)
        return;
    const double value = arcDial->value();
    const double course = Normalise360(-value);
    Ship_Rotate(value > -1 && value < 1 ? 0.0 : course);
    lblDialValue->setText(QString::number(std::lround(course) % 360));
}

void TFrameMap::DoDialDblClick_Ship() {
    Ship_Rotate(0);
    lblDialValue->setText(QStringLiteral("0"));
}

// The plot of raw fixes ---------------------------------------------------------------------------

void TFrameMap::SetPlotFixes(bool aValue) {
    if (aValue == fPlotFixes)
        return;
    fPlotFixes = aValue;
    if (!aValue) {
        fShapes->RemoveGroup(cLocationFixesGroup);
        fPlotLine.reset();
        return;
    }
    TECShapeLine* line = fShapes->Group(cLocationFixesGroup)->Lines().AddLine();
    line->SetEditable(false);
    line->SetPenStyle(TPenStyle::psSolid);
    line->SetColor(cFixColour);
    line->SetBorderSize(0);
    line->SetHover(false);
    fPlotLine = line->WeakRef();
}

void TFrameMap::PlotFix(double aLat, double aLng) {
    if (!fPlotFixes)
        return;
    TECShapes* group = fShapes->Group(cLocationFixesGroup);
    TECShapePOI* dot = group->Pois().AddPoi(aLat, aLng);
    dot->SetPOIShape(TPOIShape::poiEllipse);
    dot->setWidth(4);
    dot->setHeight(4);
    dot->SetUnitPixel(true);
    dot->SetColor(cFixColour);
    dot->SetBorderSize(0);
    dot->SetHover(false);
    if (auto line = std::dynamic_pointer_cast<TECShapeLine>(fPlotLine.lock()))
        line->Add(aLat, aLng);
}

int TFrameMap::PlottedFixes() const {
    const TECShapes* group = fShapes->FindGroup(cLocationFixesGroup);
    return group ? group->Pois().Count() : 0;
}

// Saving -------------------------------------------------------------------------------------------

// The routes and tracks that the fixes and the pages change live on the main thread, so they
// are written there too: a call from another thread (the auto-save's pool task) hands the
// save to the main thread's queue and returns without waiting, so a main thread that waits
// for that task cannot deadlock on it.
void TFrameMap::Save() {
    if (!IsMainThread()) {
        QPointer<TFrameMap> self(this);
        QueueToMain([self] {
            if (self)
                self->Save();
        });
        return;
    }
    if (!Settings)
        return;
    if (TRoutes* routes = Settings->Routes()) {
        const std::vector<TRoute*> active = routes->ActiveRoutes();
        for (TRoute* route : active)
            if (route->HasChanged() && route->HasStartAndEnd())
                route->SaveToFile();
    }
    if (TTracks* tracks = Settings->Tracks()) {
        const std::vector<TTrack*> active = tracks->ActiveTracks();
        for (TTrack* track : active)
            if (track->GetHasChanged())
                track->SaveToFile(QString(), true);
    }
}

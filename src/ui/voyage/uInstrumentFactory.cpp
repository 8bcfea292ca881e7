/*
 * Builds the instrument panels and spreads track changes, fixes, refreshes and unit settings over
 * them. AddInstrument puts a guarded pointer to each new panel in fItems, and later work goes
 * through Live(), which leaves out panels destroyed since. SetTrack restarts the speed average and
 * resets the panels; UpdateInstruments then feeds the average and the panels fix by fix.
 */
#include "uInstrumentFactory.h"

#include "uFrameInstruments.h"
#include "uTrack.h"

// Passes the panel nothing but its owner; the track and the units reach it with the next SetTrack
// and UpdateUnitsAndFormats.
TFrameInstrument_Custom* TInstrumentFactory::AddInstrument(TInstrument aInstrument, QWidget* aOwner) {
    TFrameInstrument_Custom* panel = nullptr;
    switch (aInstrument) {
    case TInstrument::instrToEndpoint:
        panel = new TFrameInstrument_ToEndPoint(aOwner);
        break;
    case TInstrument::instrToNextPoint:
        panel = new TFrameInstrument_ToNextPoint(aOwner);
        break;
    case TInstrument::instrXTE:
        panel = new TFrameInstrument_XTE(aOwner);
        break;
    case TInstrument::instrDistances:
        panel = new TFrameInstrument_Distances(aOwner);
        break;
    case TInstrument::instrLog:
        panel = new TFrameInstrument_Log(aOwner);
        break;
    case TInstrument::instrCoG:
        panel = new TFrameInstrument_CoG(aOwner);
        break;
    case TInstrument::instrCtS:
        panel = new TFrameInstrument_CtS(aOwner);
        break;
    case TInstrument::instrSoG:
        panel = new TFrameInstrument_SoG(aOwner);
        break;
    case TInstrument::instrTrackInfo:
        panel = new TFrameInstrument_TrackInfo(aOwner);
        break;
    }
    if (panel)
        fItems.emplace_back(panel);
    return panel;
}

// Destroyed panels stay in fItems as null guards and are skipped here, so the rest keep their
// order of creation.
std::vector<TFrameInstrument_Custom*> TInstrumentFactory::Live() const {
    std::vector<TFrameInstrument_Custom*> result;
    result.reserve(fItems.size());
    for (const auto& p : fItems)
        if (p)
            result.push_back(p.data());
    return result;
}

int TInstrumentFactory::Count() const {
    return static_cast<int>(Live().size());
}

// The index counts live panels only: of three panels with the second destroyed, Items(1) is the
// third and Items(2) is null.
TFrameInstrument_Custom* TInstrumentFactory::Items(int aIndex) const {
    const auto live = Live();
    return aIndex >= 0 && aIndex < static_cast<int>(live.size()) ? live[static_cast<std::size_t>(aIndex)]
                                                                 : nullptr;
}

void TInstrumentFactory::SetTrack(TTrack* aValue) {
    fTrack = aValue;
    // Speeds from the previous track must not enter the average of the new one.
    fSpeedAverager.Clear();
    TTrackpoint* first = nullptr;
    if (fTrack && fTrack->TrackPoints() && !fTrack->TrackPoints()->IsEmpty())
        first = fTrack->TrackPoints()->First();
    for (TFrameInstrument_Custom* panel : Live()) {
        panel->SetTrack(fTrack);
        panel->InitDisplay();
        // The first point only fills the display; it is not added to the average.
        if (first)
            panel->UpdateDisplay(first->DateTimeUTC(), first->Latitude(), first->Longitude(), first->Speed(),
                                 first->Course(), first->Heading());
    }
}

void TInstrumentFactory::UpdateInstruments(TDateTime aDateTime, double aLat, double aLng, double aSpeed,
                                           double aCourse, double aHeading) {
    // Add comes before Average so that the average includes this fix, and SetAverageSpeed before
    // UpdateDisplay so that a panel has it by then.
    fSpeedAverager.Add(aDateTime, aSpeed);
    const double average = fSpeedAverager.Average();
    for (TFrameInstrument_Custom* panel : Live()) {
        panel->SetAverageSpeed(average);
        panel->UpdateDisplay(aDateTime, aLat, aLng, aSpeed, aCourse, aHeading);
    }
}

void TInstrumentFactory::RefreshInstruments() {
    for (TFrameInstrument_Custom* panel : Live())
        panel->RefreshDisplay();
}

void TInstrumentFactory::UpdateUnitsAndFormats(const TUnitsAndFormats& aUnitsAndFormats) {
    for (TFrameInstrument_Custom* panel : Live())
        panel->UpdateUnitsAndFormats(aUnitsAndFormats);
}

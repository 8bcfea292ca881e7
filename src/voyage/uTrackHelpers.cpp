/*
 * Words tracks and tracking states for display, and lets the routes code read a track through a
 * small adapter. The short DetailText gathers unit, language and language code from the global
 * settings and hands them to the long one, which reads no globals for them itself. The adapter
 * holds only a reference, so every call reflects the track as it is at that moment.
 */
#include "uTrackHelpers.h"

#include "uDM_Language.h"
#include "uFormat.h"
#include "uGeneralSettings.h"
#include "uSettingsObject.h"
#include "uSharedUtils.h"

#include <QStringList>

QString TTrackHelper::DetailText(TTrack* aTrack) {
    if (aTrack == nullptr)
        return {};
    // These defaults stand when there is no settings tree.
    TUnitDistance unit = TUnitDistance::duMile;
    TLanguage language = TLanguage::lngDutch;
    if (Settings != nullptr && Settings->GeneralSettings() != nullptr) {
        unit = Settings->GeneralSettings()->UnitDistance();
        language = Settings->GeneralSettings()->Language();
    }
    const QString iso = DM_Language ? DM_Language->LangManEngine.CurrentLanguageCode() : QStringLiteral("nl");
    return DetailText(aTrack, unit, language, iso);
}

QString TTrackHelper::DetailText(TTrack* aTrack, TUnitDistance aUnit, TLanguage aLanguage,
                                 const QString& aLanguageCode) {
    if (aTrack == nullptr)
        return {};
    const TUnitDistance unit = aUnit;
    const TLanguage language = aLanguage;
    const QString date = GetDateTimeStr(aTrack->StartDateTime(), aLanguageCode, true);
    // Tested before the track type, so a recorded track shows its sailed distance whatever its
    // type.
    if (aTrack->GetRecorded())
        return Format(InlineText(QStringLiteral("Opgenomen ● Gevaren afstand %s ● %s")),
                      {DistanceToString(aTrack->GetTrackpointsDistance(), unit, language), date});
    if (aTrack->TrackType() != TTrackType::tsTrack)
        return Format(InlineText(QStringLiteral("Geen data beschikbaar ● %s")), {date});
    // The route text becomes the argument of the text below, giving "Geen data beschikbaar ●
    // Afstand ... ● date".
    const QString route = Format(InlineText(QStringLiteral("Afstand %s ● %s")),
                                 {DistanceToString(aTrack->GetRouteDistance(), unit, language), date});
    return Format(InlineText(QStringLiteral("Geen data beschikbaar ● %s")), {route});
}

QString TTrackingStateHelper::ToString(TTrackingState aValue) {
    switch (aValue) {
    case TTrackingState::tsTracking:
        return HelperText(QStringLiteral("tracking"));
    case TTrackingState::tsPause:
        return HelperText(QStringLiteral("pauze"));
    case TTrackingState::tsMoB:
        return HelperText(QStringLiteral("man over boord"));
    }
    // Reached only by a value outside the enumeration.
    return {};
}

QString TTrackingStatesHelper::ToString(TTrackingStates aValue) {
    QStringList names;
    // The fixed list sets the order of the names; an empty set gives "[]".
    for (TTrackingState s : {TTrackingState::tsTracking, TTrackingState::tsPause, TTrackingState::tsMoB})
        if (aValue.Contains(s))
            names << TTrackingStateHelper::ToString(s);
    return u'[' + names.join(QStringLiteral(", ")) + u']';
}

// A set holding only tsPause or tsMoB answers false.
bool TTrackRouteSource::IsTracking() const {
    return fTrack.TrackingStates().Contains(TTrackingState::tsTracking);
}

// Must run before the points are counted or read; once the body is loaded, further calls do
// nothing.
void TTrackRouteSource::EnsureBodyLoaded() {
    if (!fTrack.BodyLoaded())
        fTrack.LoadFromFile(true);
}

int TTrackRouteSource::TrackpointCount() const {
    return fTrack.TrackPoints()->Count();
}

// Refers to the track's own point, not a copy, so it is valid only while the track keeps that
// point.
const TGeoPoint& TTrackRouteSource::Trackpoint(int aIndex) const {
    return *fTrack.TrackPoints()->Items(aIndex);
}

// The detail line of a track in the lists and the names of the tracking states.
#include "uSharedUtils.h"
#include "uTrackHelpers.h"

#include <gtest/gtest.h>

TEST(TrackHelpers, DetailTextByKindAndRecording) {
    EXPECT_EQ(TTrackHelper::DetailText(nullptr), "");
    const TDateTime start = 45000.5;
    // The expected date comes from the same formatter, so the checks below fix the order and
    // wording of the parts, not the date format.
    const QString date = GetDateTimeStr(start, "nl", true);

    // A plain track without points still shows its distance, taken from the 12.5 set here.
    TTrack route;
    route.SetStartDateTime(start);
    route.SetRouteDistance(12.5);
    EXPECT_EQ(TTrackHelper::DetailText(&route),
              "Geen data beschikbaar ● Afstand " +
                  DistanceToString(12.5, TUnitDistance::duMile, TLanguage::lngDutch) + " ● " + date);

    TTrackRecording trip;
    trip.SetStartDateTime(start);
    trip.TrackPoints()->AddPoint(new TTrackpoint(52, 4.5));
    EXPECT_EQ(TTrackHelper::DetailText(&trip),
              "Geen data beschikbaar ● " + date); // one point is no recording
    // No distance is set on this track: 52 to 52.5 degrees along one meridian is 30 minutes of
    // latitude, hence 30 nautical miles.
    trip.TrackPoints()->AddPoint(new TTrackpoint(52.5, 4.5));
    EXPECT_EQ(TTrackHelper::DetailText(&trip),
              "Opgenomen ● Gevaren afstand " +
                  DistanceToString(30, TUnitDistance::duMile, TLanguage::lngDutch) + " ● " + date);
}

TEST(TrackHelpers, TrackingStateNames) {
    EXPECT_EQ(TTrackingStateHelper::ToString(TTrackingState::tsMoB), "man over boord");
    // An empty set still gives its brackets.
    EXPECT_EQ(TTrackingStatesHelper::ToString({}), "[]");
    // Pause is passed first but printed last, so the text does not follow the order of the
    // arguments.
    EXPECT_EQ(TTrackingStatesHelper::ToString({TTrackingState::tsPause, TTrackingState::tsTracking}),
              "[tracking, pauze]");
}

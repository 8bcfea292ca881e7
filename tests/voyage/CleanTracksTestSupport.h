#pragma once

// Track files with hour glitches for the track repair's tests: tracks saved by the document
// model in a test's folder with one point per given hour, and the hours read back.

#include "TestSupport.h"

#include "uTrack.h"
#include "uTracks.h"

#include <QDir>
#include <QFile>

#include <gtest/gtest.h>

#include <cmath>
#include <initializer_list>
#include <vector>

inline constexpr TDateTime cDay = 46000; // a day in December 2025

// Point i of a track at the given hour and i minutes past it.
inline TDateTime At(int aHour, int aMinute) {
    return cDay + (aHour * 60.0 + aMinute) / (24.0 * 60.0);
}

inline int HourOf(TDateTime aValue) {
    return static_cast<int>(std::floor((aValue - std::floor(aValue)) * 24.0 + 1e-9));
}

// A track titled aTitle saved in aFolder with one point per hour given; its bare file name.
inline QString SaveTrack(const QString& aFolder, const QString& aTitle, std::initializer_list<int> aHours) {
    TTracks tracks(nullptr);
    tracks.SetRootDir(aFolder);
    TTrack* track = tracks.Add();
    const QString untitled = track->Filename();
    track->SetTitle(aTitle);
    int minute = 0;
    for (int hour : aHours) {
        auto* point = new TTrackpoint(52 + minute * 0.001, 5);
        point->SetDateTimeUTC(At(hour, minute++));
        track->TrackPoints()->AddPoint(point);
    }
    EXPECT_TRUE(track->SaveToFile(QString(), false));
    if (untitled != track->Filename())
        QFile::remove(QDir(aFolder).filePath(untitled));
    return track->Filename();
}

inline std::vector<int> HoursOf(TTrack& aTrack) {
    std::vector<int> hours;
    for (const TTrackpoint* p : *aTrack.TrackPoints())
        hours.push_back(HourOf(p->DateTimeUTC()));
    return hours;
}

// The hours of the points as the file holds them.
inline std::vector<int> FileHours(const QString& aFullName) {
    TTrack track;
    track.SetFilename(aFullName);
    track.LoadFromFile(true);
    return HoursOf(track);
}

#pragma once

#include "uDateTime.h"

#include <QString>
#include <cstdint>

// XOR of the low bytes of the characters between the start character and the first "*"
// (or the end of the text); 0 for a text shorter than two characters.
std::uint8_t CalculateChecksum(const QString& aSentence);

// A "$GPRMC" sentence with checksum for the synthetic sources (track playback, mouse click,
// location sensor). Positions in signed decimal degrees, course in degrees, speed in
// knots, the date-time in UTC; a field whose flag is false stays empty.
QString ConstructRMCSentenceFull(bool aLatValid, double aLat, bool aLngValid, double aLng, bool aCourseValid,
                                 double aCourse, bool aSpeedValid, double aSpeed, bool aDateTimeValid,
                                 TDateTime aDateTimeUTC);
QString ConstructRMCSentence(double aLat, double aLng, double aCourse, double aSpeed, TDateTime aDateTimeUTC);

// At least seven characters beginning with "$" or "!".
bool IsValidNMEAStart(const QString& aSentence);

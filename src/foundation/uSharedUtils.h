#pragma once

// The texts that panels, lists and windows show for positions, bearings, speeds, distances
// and dates, and the integer lists of typed commands.

#include "uDateTime.h"
#include "uFormatSettings.h"
#include "uLanguageUtils.h"
#include "uMaritimeConverters.h" // PositionAsString

#include <QString>

#include <cstdint>
#include <vector>

// The English output settings for English, the Dutch ones for every other language.
TFormatSettings FS_Output_For(TLanguage aLanguage);
// "<bearing> <distance>" of the rhumb line from → to.
QString BearingAndDistanceString(double aFromLat, double aFromLng, double aToLat, double aToLng,
                                 TMask aFormatCourse, TUnitDistance aUnitDistance, TLanguage aLanguage);
// A speed in knots as text in the unit; "-" for exactly 0. Numbers always use the Dutch
// separators, only the unit name follows the language.
QString SpeedToString(double aSpeed, TMask aMask, TUnitSpeed aUnit, TLanguage aLanguage);
// A distance in nautical miles as text in the unit; "-" for exactly 0; Dutch separators.
QString DistanceToString(double aDistance, TUnitDistance aUnit, TLanguage aLanguage);
// "%3.0f °", "%3.1f °" or "%3.2f °" for the course masks in the language's settings; empty
// for any other mask.
QString BearingToString(double aBearing, TMask aMask, TLanguage aLanguage);
// "d mmmm yyyy", "hh:nn", "d mmm yy (hh:nn)" / "d mmm yyyy (hh:nn)" in the settings of the
// language with this two-letter code; a code of no language takes the Dutch settings.
QString GetDateStr(TDateTime aDateTime, const QString& aISO);
QString GetTimeStr(TDateTime aDateTime, const QString& aISO);
QString GetDateTimeStr(TDateTime aDateTime, const QString& aISO, bool aShort);
// "d mmmm yyyy, (hh:nn)" in the process-wide default settings.
QString DT2Str(TDateTime aDateTime);
// The integers of a list typed with blanks, commas, semicolons, tabs or line breaks between
// them, optionally enclosed in quotes; parts that are not integers are skipped.
std::vector<std::int32_t> ParseIntegerArray(const QString& aText);

#pragma once

// The language, units and display formats that windows and panels show their values in, and
// the items a change of them names.

#include "uLanguageUtils.h"
#include "uMaritimeConverters.h"

#include <vector>

// The current language, units and display formats of the program, as floating windows show them.
struct TUnitsAndFormatsRec {
    TLanguage Language = TLanguage::lngDutch;
    TUnitDistance UnitDistance = TUnitDistance::duMile;
    TUnitSpeed UnitSpeed = TUnitSpeed::suKnots;
    TMask FormatDistance = TMask::NNNnn;
    TMask FormatCourse = TMask::DDD;
    TMask FormatSpeed = TMask::CCc;
    TMask FormatLat = TMask::DDMMmm;
    TMask FormatLng = TMask::DDDMMmm;
    TMask FormatTime = TMask::HHmm;
};

enum class TUnitAndFormat {
    uafLanguage,
    uafLatitudeUnit,
    uafLatitudeFormat,
    uafLongitudeUnit,
    uafLongitudeFormat,
    uafCourseUnit,
    uafCourseFormat,
    uafDistanceUnit,
    uafDistanceFormat,
    uafSpeedUnit,
    uafSpeedFormat,
    uafTimeFormat
};
using TUnitsAndFormats = std::vector<TUnitAndFormat>;

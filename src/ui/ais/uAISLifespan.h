#pragma once

// How long ago a target was last heard, as the AIS card and the AIS list show it: a coloured
// bar with its hint and the colour of the "last seen" text, by the target's remaining
// lifespan ticks.

#include "uDateTime.h"
#include "uLanguageUtils.h"

#include <QColor>
#include <QString>

#include <cstdint>

struct TAISLifespanState {
    QColor BarColor;
    QString BarHint; // in the current language
    QColor TextColor;
    bool Ending = false; // the target will soon be gone from the chart
};

// 6 or more: green, 3 to 5: orange, below 3: red.
TAISLifespanState AISLifespanState(std::int32_t aLifespan);

// The time of a target's last message (UTC) as local date and time text in the language.
QString AISLastSeenText(TDateTime aDateTimeUTC, TLanguage aLanguage);

#pragma once

#include "uFormatSettings.h"

#include <QString>
#include <QVariant>
#include <initializer_list>

// Fills a format text written in the classic "%s %d %.6d %8.2f %x %%" style with arguments,
// so that message texts can be kept exactly as they are written. Supported: an optional
// argument index ("%1:s"), "-" for left alignment, a width, a precision and the types
// d, u, x, e, f, g, n (number with thousand separators), s. Numbers are written with "."
// as decimal separator; callers that need other separators pass ready-made strings.
// A missing or unsuitable argument raises EQuillError, like a faulty format would.
QString Format(const QString& aFormat, std::initializer_list<QVariant> aArgs);
// The same under explicit format settings: f, e, g and n use their decimal separator, n also
// their thousand separator (none when it is null).
QString Format(const QString& aFormat, std::initializer_list<QVariant> aArgs, const TFormatSettings& aSettings);

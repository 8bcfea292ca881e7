#pragma once

// Number and date formatting under explicit format settings: the separators, date and time
// formats and month and day names of one locale. Files and web data use fixed settings
// ("." as decimal separator, "yyyy-mm-dd" dates), the screen uses the settings of the user's
// language; keeping them in one record lets every caller say which one it means.
//
// Date and time formats use the classic tokens: d dd ddd dddd ddddd dddddd, m mm mmm mmmm
// (minutes right after an hour token), yy yyyy, h hh, n nn, s ss, z zzz, t tt, c, am/pm, a/p;
// "/" stands for the date separator, ":" for the time separator, and text in quotes is copied.

#include "uDateTime.h"
#include "uObject.h"

#include <QChar>
#include <QString>

#include <array>

struct TFormatSettings {
    // Empty (all separators null, all texts empty) until filled: the record of "no language".
    QChar DecimalSeparator;
    QChar ThousandSeparator;
    QChar DateSeparator;
    QChar TimeSeparator;
    QChar ListSeparator;
    QString ShortDateFormat;
    QString LongDateFormat;
    QString ShortTimeFormat;
    QString LongTimeFormat;
    QString TimeAMString;
    QString TimePMString;
    std::array<QString, 12> ShortMonthNames;
    std::array<QString, 12> LongMonthNames;
    std::array<QString, 7> ShortDayNames; // Sunday first
    std::array<QString, 7> LongDayNames;

    // The settings of a locale such as "nl-NL" or "en-US"; an empty name takes the locale the
    // program runs under.
    static TFormatSettings Create(const QString& aLocaleName = QString());
    bool IsEmpty() const { return DecimalSeparator.isNull() && ShortDateFormat.isEmpty(); }
    bool operator==(const TFormatSettings&) const = default;
};

// The process-wide default settings, made from the running locale on first use. Formatting
// that names no settings reads them; only the main thread changes them.
TFormatSettings& DefaultFormatSettings();

// General number format: the shortest text with at most 15 significant digits, without
// thousand separators; an exponent ("1E-6", "1.5E20") for magnitudes below 0.00001 or of
// 10^15 and more.
QString FloatToStr(double aValue, const TFormatSettings& aSettings);
QString FloatToStr(double aValue);
// A number with an optional sign, the decimal separator of aSettings and an optional
// exponent; blanks around it are allowed, thousand separators are not.
bool TryStrToFloat(const QString& aText, double& aValue, const TFormatSettings& aSettings);
// Raises EConvertError "'%s' is not a valid floating point value".
double StrToFloat(const QString& aText, const TFormatSettings& aSettings);

QString FormatDateTime(const QString& aFormat, TDateTime aValue, const TFormatSettings& aSettings);
QString FormatDateTime(const QString& aFormat, TDateTime aValue);
QString DateToStr(TDateTime aValue, const TFormatSettings& aSettings);     // short date format
QString TimeToStr(TDateTime aValue, const TFormatSettings& aSettings);     // long time format
QString DateTimeToStr(TDateTime aValue, const TFormatSettings& aSettings); // both; no time at midnight

// Reads a date in the order of the short date format (day, month and year as numbers separated
// by the date separator; a two-digit year is taken within 50 years of now).
bool TryStrToDate(const QString& aText, TDateTime& aValue, const TFormatSettings& aSettings);
// Hours and minutes, optionally seconds and milliseconds, separated by the time separator.
bool TryStrToTime(const QString& aText, TDateTime& aValue, const TFormatSettings& aSettings);
// A date, optionally followed by a blank and a time.
bool TryStrToDateTime(const QString& aText, TDateTime& aValue, const TFormatSettings& aSettings);
// Raise EConvertError "'%s' is not a valid date" (time, date and time).
TDateTime StrToDate(const QString& aText, const TFormatSettings& aSettings);
TDateTime StrToDateTime(const QString& aText, const TFormatSettings& aSettings);

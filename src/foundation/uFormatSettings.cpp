/*
 * Converts numbers, dates and times to and from text under a set of format settings. Create fills
 * such a set from a Qt locale, translating Qt's format tokens into the classic ones and replacing
 * the locale's separators by the placeholders "/" and ":". FormatDateTime and its short forms run
 * through AppendFormatted, which interprets those tokens, calls itself for formats that stand for
 * other formats, and puts the real separators back. The Try functions parse by hand and set their
 * result only on success; the StrTo functions wrap them and raise EConvertError instead.
 */
#include "uFormatSettings.h"

#include "uObject.h"

#include <QDate>
#include <QLocale>
#include <QTime>

#include <cmath>
#include <cstdio>

namespace {

// Qt writes formats in its own tokens (M for months, m for minutes, H for 24-hour clocks);
// the records keep the classic tokens that the program's texts are written in.
QString FromQtFormat(const QString& aQt) {
    // Works on runs of equal letters: "dd-MM-yyyy" becomes "dd-mm-yyyy" and "HH:mm:ss t" becomes
    // "hh:nn:ss", the blank before the dropped zone being trimmed at the end. Minutes turn into n
    // because m already stands for months in the result.
    QString out;
    for (qsizetype i = 0; i < aQt.size();) {
        const QChar c = aQt[i];
        if (c == u'\'') {
            const qsizetype end = aQt.indexOf(u'\'', i + 1);
            // An unclosed quote takes the rest of the format as literal text.
            const qsizetype stop = end < 0 ? aQt.size() : end;
            out += u'"' + aQt.mid(i + 1, stop - i - 1) + u'"';
            i = stop + 1;
            continue;
        }
        qsizetype run = 1;
        while (i + run < aQt.size() && aQt[i + run] == c)
            ++run;
        switch (c.unicode()) {
        case u'd':
            out += QString(std::min<qsizetype>(run, 4), u'd');
            break;
        case u'M':
        case u'L':
            out += QString(std::min<qsizetype>(run, 4), u'm');
            break;
        case u'y':
            // Only a run of exactly two gives the short year; a single y in Qt's format also means
            // the full year.
            out += run == 2 ? QStringLiteral("yy") : QStringLiteral("yyyy");
            break;
        case u'H':
        case u'h':
            out += QString(std::min<qsizetype>(run, 2), u'h');
            break;
        case u'm':
            out += QString(std::min<qsizetype>(run, 2), u'n');
            break;
        case u's':
            out += QString(std::min<qsizetype>(run, 2), u's');
            break;
        case u'z':
            out += run >= 3 ? QStringLiteral("zzz") : QStringLiteral("z");
            break;
        case u'a':
        case u'A':
            out += QStringLiteral("ampm");
            break;
        case u't':
            break; // time zone names have no place in these formats
        default:
            out += QString(run, c);
        }
        i += run;
    }
    return out.trimmed();
}

// Finds the character between the fields, such as "-" in "dd-mm-yyyy". The result is a null QChar
// when there is none, and Create then supplies its own default.
QChar FirstSeparator(const QString& aFormat) {
    for (QChar c : aFormat)
        if (!c.isLetter() && !c.isSpace() && c != u'"' && c != u'\'')
            return c;
    return QChar();
}

// The separators and the format with every separator replaced by the classic placeholder.
QString WithPlaceholders(const QString& aFormat, QChar aSeparator, QChar aPlaceholder) {
    QString out;
    bool quoted = false;
    for (QChar c : aFormat) {
        // Separators inside quoted text are literal and stay as they are; elsewhere "dd-mm-yyyy"
        // with "-" becomes "dd/mm/yyyy".
        if (c == u'"')
            quoted = !quoted;
        out += (!quoted && c == aSeparator) ? aPlaceholder : c;
    }
    return out;
}

// The moment is split once per FormatDateTime call and handed down through the nested formats, so
// date and time parts agree.
struct TDecoded {
    QDate Date;
    QTime Time;
};

TDecoded Decode(TDateTime aValue) {
    // UTC is also what TryStrToDate encodes with, and it has no daylight saving change that could
    // skip or repeat an hour.
    const QDateTime dt = DateTimeToQt(aValue, Qt::UTC);
    return {dt.date(), dt.time()};
}

QString Pad2(int aValue) {
    return QStringLiteral("%1").arg(aValue, 2, 10, QChar(u'0'));
}

void AppendFormatted(QString& aOut, const QString& aFormat, const TDecoded& aValue,
                     const TFormatSettings& aSettings, int aDepth);

// Must be known before the first token is written, because the hour usually stands in front of the
// marker that makes it a 12-hour one.
bool HasAmPm(const QString& aFormat) {
    return aFormat.contains(QStringLiteral("am/pm"), Qt::CaseInsensitive) ||
           aFormat.contains(QStringLiteral("a/p"), Qt::CaseInsensitive) ||
           aFormat.contains(QStringLiteral("ampm"), Qt::CaseInsensitive);
}

// Appends to aOut and so can be nested: the short forms "ddddd", "t" and "c" call it again with a
// format from the settings and a depth one higher. The 12-hour choice and the memory of a
// preceding hour belong to one level, so a nested time format decides them from its own text.
void AppendFormatted(QString& aOut, const QString& aFormat, const TDecoded& aValue,
                     const TFormatSettings& aSettings, int aDepth) {
    if (aDepth > 3)
        return; // formats naming each other cannot loop
    const bool twelveHour = HasAmPm(aFormat);
    // Tells minutes from months for m: after an hour "mm" means minutes, so "hh:mm" shows the time
    // while "dd/mm" shows day and month. Separators and literal characters leave it set, and the
    // other date and time tokens clear it.
    bool afterHour = false;
    const qsizetype n = aFormat.size();
    for (qsizetype i = 0; i < n;) {
        const QChar c = aFormat[i];
        const QChar lower = c.toLower();
        if (c == u'"' || c == u'\'') {
            const qsizetype end = aFormat.indexOf(c, i + 1);
            const qsizetype stop = end < 0 ? n : end;
            aOut += aFormat.mid(i + 1, stop - i - 1);
            i = stop + 1;
            continue;
        }
        qsizetype run = 1;
        // Letter case does not matter, so "DD" and "dd" form the same token.
        while (i + run < n && aFormat[i + run].toLower() == lower)
            ++run;
        const QDate& d = aValue.Date;
        const QTime& t = aValue.Time;
        switch (lower.unicode()) {
        case u'd':
            afterHour = false;
            if (run == 1)
                aOut += QString::number(d.day());
            else if (run == 2)
                aOut += Pad2(d.day());
            else if (run == 3)
                aOut += aSettings.ShortDayNames[d.dayOfWeek() % 7];
            else if (run == 4)
                aOut += aSettings.LongDayNames[d.dayOfWeek() % 7];
            else if (run == 5)
                AppendFormatted(aOut, aSettings.ShortDateFormat, aValue, aSettings, aDepth + 1);
            else
                AppendFormatted(aOut, aSettings.LongDateFormat, aValue, aSettings, aDepth + 1);
            break;
        case u'm':
            // Three or more letters are month names even after an hour, as minutes have no such
            // form.
            if (afterHour && run <= 2) {
                aOut += run == 1 ? QString::number(t.minute()) : Pad2(t.minute());
            } else if (run == 1) {
                aOut += QString::number(d.month());
            } else if (run == 2) {
                aOut += Pad2(d.month());
            } else if (run == 3) {
                aOut += aSettings.ShortMonthNames[d.month() - 1];
            } else {
                aOut += aSettings.LongMonthNames[d.month() - 1];
            }
            afterHour = false;
            break;
        case u'y':
            afterHour = false;
            // One or two letters give the year within its century, 2007 as "07"; longer runs give
            // at least four digits.
            if (run <= 2)
                aOut += Pad2(d.year() % 100);
            else
                aOut += QStringLiteral("%1").arg(d.year(), 4, 10, QChar(u'0'));
            break;
        case u'h': {
            int hour = t.hour();
            if (twelveHour) {
                // Midnight and noon both read 12 on a 12-hour clock: hour 0 and hour 12 leave
                // remainder 0 and become 12, and 13 becomes 1.
                hour %= 12;
                if (hour == 0)
                    hour = 12;
            }
            aOut += run == 1 ? QString::number(hour) : Pad2(hour);
            afterHour = true;
            // Only two letters are used up; a third h is read as a new token. The n, s and t
            // tokens do the same.
            run = std::min<qsizetype>(run, 2);
            break;
        }
        case u'n':
            afterHour = false;
            aOut += run == 1 ? QString::number(t.minute()) : Pad2(t.minute());
            run = std::min<qsizetype>(run, 2);
            break;
        case u's':
            afterHour = false;
            aOut += run == 1 ? QString::number(t.second()) : Pad2(t.second());
            run = std::min<qsizetype>(run, 2);
            break;
        case u'z':
            afterHour = false;
            // Seven milliseconds are "7" for a short run and "007" from three letters on.
            aOut +=
                run < 3 ? QString::number(t.msec()) : QStringLiteral("%1").arg(t.msec(), 3, 10, QChar(u'0'));
            break;
        case u't':
            afterHour = false;
            AppendFormatted(aOut, run == 1 ? aSettings.ShortTimeFormat : aSettings.LongTimeFormat, aValue,
                            aSettings, aDepth + 1);
            run = std::min<qsizetype>(run, 2);
            break;
        case u'c':
            afterHour = false;
            AppendFormatted(aOut, aSettings.ShortDateFormat, aValue, aSettings, aDepth + 1);
            // At exactly midnight only the date is written, so a value without a time of day shows
            // no row of zeros.
            if (t.msecsSinceStartOfDay() != 0) {
                aOut += u' ';
                AppendFormatted(aOut, aSettings.LongTimeFormat, aValue, aSettings, aDepth + 1);
            }
            run = 1;
            break;
        // The run counted above covers only equal letters, so each marker sets its own length
        // here. "am/pm" and "a/p" write fixed lower-case letters, while "ampm" takes the texts of
        // the settings, with AM and PM when these are empty. An "a" that starts no marker is
        // copied literally.
        case u'a': {
            const bool pm = t.hour() >= 12;
            const QString rest = aFormat.mid(i);
            if (rest.startsWith(QStringLiteral("am/pm"), Qt::CaseInsensitive)) {
                aOut += pm ? QStringLiteral("pm") : QStringLiteral("am");
                run = 5;
            } else if (rest.startsWith(QStringLiteral("a/p"), Qt::CaseInsensitive)) {
                aOut += pm ? QStringLiteral("p") : QStringLiteral("a");
                run = 3;
            } else if (rest.startsWith(QStringLiteral("ampm"), Qt::CaseInsensitive)) {
                const QString& text = pm ? aSettings.TimePMString : aSettings.TimeAMString;
                aOut += text.isEmpty() ? (pm ? QStringLiteral("PM") : QStringLiteral("AM")) : text;
                run = 4;
            } else {
                aOut += c;
                run = 1;
            }
            break;
        }
        case u'/':
            // A null separator writes nothing; appending the null character itself would put a
            // zero character into the text.
            aOut += aSettings.DateSeparator.isNull() ? QString() : QString(aSettings.DateSeparator);
            run = 1;
            break;
        case u':':
            aOut += aSettings.TimeSeparator.isNull() ? QString() : QString(aSettings.TimeSeparator);
            run = 1;
            break;
        default:
            aOut += c;
            run = 1;
        }
        i += run;
    }
}

// Reads an unsigned decimal number of at most aMaxDigits digits at aPos.
bool ReadNumber(const QString& aText, qsizetype& aPos, int aMaxDigits, int& aValue) {
    qsizetype start = aPos;
    aValue = 0;
    // Stops at the digit limit or the first other character and leaves aPos there, so the caller
    // decides whether what follows is allowed. With a limit of 2, "2024" gives 20 and aPos stands
    // on the second "2". No digit at all gives false and the value 0.
    while (aPos < aText.size() && aText[aPos].isDigit() && aPos - start < aMaxDigits) {
        aValue = aValue * 10 + aText[aPos].digitValue();
        ++aPos;
    }
    return aPos > start;
}

} // namespace

// An empty name selects the system's locale. The order of the steps matters: the formats are
// translated first, the separators are then read from them, and only after that are the separators
// replaced by placeholders. Reading them later would find the placeholders.
TFormatSettings TFormatSettings::Create(const QString& aLocaleName) {
    const QLocale locale = aLocaleName.isEmpty() ? QLocale::system() : QLocale(aLocaleName);
    TFormatSettings s;
    const QString decimal = locale.decimalPoint();
    const QString group = locale.groupSeparator();
    s.DecimalSeparator = decimal.isEmpty() ? QChar(u'.') : decimal.front();
    s.ThousandSeparator = group.isEmpty() ? QChar(u',') : group.front();
    // Where the comma is the decimal separator, a list needs another character, or "1,5" could be
    // one number or two.
    s.ListSeparator = s.DecimalSeparator == u',' ? QChar(u';') : QChar(u',');
    s.ShortDateFormat = FromQtFormat(locale.dateFormat(QLocale::ShortFormat));
    s.LongDateFormat = FromQtFormat(locale.dateFormat(QLocale::LongFormat));
    s.ShortTimeFormat = FromQtFormat(locale.timeFormat(QLocale::ShortFormat));
    s.LongTimeFormat = FromQtFormat(locale.timeFormat(QLocale::LongFormat));
    // Long time formats of some locales carry a time zone, which was dropped above; what the
    // screen wants is hours, minutes and seconds.
    if (!s.LongTimeFormat.contains(u's'))
        s.LongTimeFormat = s.ShortTimeFormat + u':' + QStringLiteral("ss");
    s.DateSeparator = FirstSeparator(s.ShortDateFormat);
    if (s.DateSeparator.isNull())
        s.DateSeparator = u'/';
    // Taken from the short time format but applied to the long one too, so both show the same
    // separator.
    s.TimeSeparator = FirstSeparator(s.ShortTimeFormat);
    if (s.TimeSeparator.isNull())
        s.TimeSeparator = u':';
    s.ShortDateFormat = WithPlaceholders(s.ShortDateFormat, s.DateSeparator, u'/');
    s.ShortTimeFormat = WithPlaceholders(s.ShortTimeFormat, s.TimeSeparator, u':');
    s.LongTimeFormat = WithPlaceholders(s.LongTimeFormat, s.TimeSeparator, u':');
    s.TimeAMString = locale.amText();
    s.TimePMString = locale.pmText();
    // Qt counts months from 1, the arrays from 0, so January is at index 0.
    for (int m = 1; m <= 12; ++m) {
        s.ShortMonthNames[m - 1] = locale.monthName(m, QLocale::ShortFormat);
        s.LongMonthNames[m - 1] = locale.monthName(m, QLocale::LongFormat);
    }
    // Index 0 is Sunday, the order that AppendFormatted relies on when it looks up a day name.
    for (int d = 0; d < 7; ++d) {
        const int qtDay = d == 0 ? 7 : d; // Qt counts from Monday
        s.ShortDayNames[d] = locale.dayName(qtDay, QLocale::ShortFormat);
        s.LongDayNames[d] = locale.dayName(qtDay, QLocale::LongFormat);
    }
    return s;
}

// Built from the system's locale on the first call and then kept for the life of the program. The
// reference is to the shared object itself, so a change made through it affects every later call
// that uses the defaults.
TFormatSettings& DefaultFormatSettings() {
    static TFormatSettings settings = TFormatSettings::Create();
    return settings;
}

// Rounds to 15 significant digits and lays them out without trailing zeros, which hides binary
// noise: 0.1 + 0.2 gives "0.3". The digits and the exponent are taken from scientific notation,
// and the exponent then decides where the separator goes. Thousands are not grouped.
QString FloatToStr(double aValue, const TFormatSettings& aSettings) {
    if (std::isnan(aValue))
        return QStringLiteral("NAN");
    if (std::isinf(aValue))
        return aValue > 0 ? QStringLiteral("INF") : QStringLiteral("-INF");
    // Also catches negative zero, which would otherwise come out with a minus sign.
    if (aValue == 0)
        return QStringLiteral("0");
    char buffer[64];
    std::snprintf(buffer, sizeof buffer, "%.14e", aValue);
    // buffer: [-]d.dddddddddddddde[+-]xx
    QString text = QString::fromLatin1(buffer);
    const bool negative = text.startsWith(u'-');
    if (negative)
        text.remove(0, 1);
    const qsizetype ePos = text.indexOf(u'e');
    const int exponent = text.mid(ePos + 1).toInt();
    // The decimal point is skipped by position, so it does not matter whether the C library wrote
    // a point or a comma.
    QString digits = text.left(1) + text.mid(2, ePos - 2);
    // At least one digit must stay, as the layouts below build on it.
    while (digits.size() > 1 && digits.endsWith(u'0'))
        digits.chop(1);
    const QChar sep = aSettings.DecimalSeparator.isNull() ? QChar(u'.') : aSettings.DecimalSeparator;
    QString out;
    // Very small and very large values keep the scientific form: 0.00001 is written in full,
    // 0.000001 becomes "1E-6" and 1000000000000000 becomes "1E15".
    if (exponent < -5 || exponent >= 15) {
        out = digits.left(1);
        if (digits.size() > 1)
            out += sep + digits.mid(1);
        out += u'E' + QString::number(exponent);
    } else if (exponent >= 0) {
        // The digits end before the units place, so zeros fill up: 1200 has the digits "12" and
        // exponent 3, which adds two zeros. With 1234.5 the digits "12345" are split after the
        // fourth.
        if (digits.size() <= exponent + 1) {
            out = digits + QString(exponent + 1 - digits.size(), u'0');
        } else {
            out = digits.left(exponent + 1) + sep + digits.mid(exponent + 1);
        }
    } else {
        // For 0.05 the exponent is -2 and the digits are "5", so one zero goes between the
        // separator and the digit.
        out = QStringLiteral("0") + sep + QString(-exponent - 1, u'0') + digits;
    }
    return negative ? u'-' + out : out;
}

QString FloatToStr(double aValue) {
    return FloatToStr(aValue, DefaultFormatSettings());
}

// Checks the text character by character while building a copy with "." as separator, which the C
// locale then converts. With "," as decimal separator "1,5e3" is copied as "1.5e3" and gives 1500,
// whereas "1.234,5" fails because thousand separators are not accepted. aValue is left alone on
// failure.
bool TryStrToFloat(const QString& aText, double& aValue, const TFormatSettings& aSettings) {
    const QString text = aText.trimmed();
    const QChar sep = aSettings.DecimalSeparator.isNull() ? QChar(u'.') : aSettings.DecimalSeparator;
    QString normal;
    qsizetype i = 0;
    if (i < text.size() && (text[i] == u'+' || text[i] == u'-'))
        normal += text[i++];
    int mantissaDigits = 0;
    // isDigit is also true for digits of other scripts; the limit of 128 keeps these out of the
    // copy.
    while (i < text.size() && text[i].isDigit() && text[i].unicode() < 128) {
        normal += text[i++];
        ++mantissaDigits;
    }
    if (i < text.size() && text[i] == sep) {
        normal += u'.';
        ++i;
        while (i < text.size() && text[i].isDigit() && text[i].unicode() < 128) {
            normal += text[i++];
            ++mantissaDigits;
        }
    }
    // Digits on either side of the separator are enough, so ",5" is a number where "," is the
    // separator, but a lone sign or separator is not.
    if (mantissaDigits == 0)
        return false;
    if (i < text.size() && (text[i] == u'e' || text[i] == u'E')) {
        normal += u'e';
        ++i;
        if (i < text.size() && (text[i] == u'+' || text[i] == u'-'))
            normal += text[i++];
        int expDigits = 0;
        while (i < text.size() && text[i].isDigit() && text[i].unicode() < 128) {
            normal += text[i++];
            ++expDigits;
        }
        if (expDigits == 0)
            return false;
    }
    if (i != text.size())
        return false;
    bool ok = false;
    const double value = QLocale::c().toDouble(normal, &ok);
    // A value too large for a double is refused instead of becoming infinite. "INF" and "NAN",
    // which FloatToStr can write, do not get this far, as they have no digits.
    if (!ok || !std::isfinite(value))
        return false;
    aValue = value;
    return true;
}

double StrToFloat(const QString& aText, const TFormatSettings& aSettings) {
    double value = 0;
    if (!TryStrToFloat(aText, value, aSettings))
        throw EConvertError(QStringLiteral("'%1' is not a valid floating point value").arg(aText));
    return value;
}

// An empty format means "c": the short date, followed by the long time unless it is midnight.
QString FormatDateTime(const QString& aFormat, TDateTime aValue, const TFormatSettings& aSettings) {
    QString out;
    AppendFormatted(out, aFormat.isEmpty() ? QStringLiteral("c") : aFormat, Decode(aValue), aSettings, 0);
    return out;
}

QString FormatDateTime(const QString& aFormat, TDateTime aValue) {
    return FormatDateTime(aFormat, aValue, DefaultFormatSettings());
}

QString DateToStr(TDateTime aValue, const TFormatSettings& aSettings) {
    // Five d letters stand for the short date format of the settings.
    return FormatDateTime(QStringLiteral("ddddd"), aValue, aSettings);
}

QString TimeToStr(TDateTime aValue, const TFormatSettings& aSettings) {
    // Two t letters stand for the long time format, which includes the seconds.
    return FormatDateTime(QStringLiteral("tt"), aValue, aSettings);
}

QString DateTimeToStr(TDateTime aValue, const TFormatSettings& aSettings) {
    return FormatDateTime(QStringLiteral("c"), aValue, aSettings);
}

// Reads two or three numbers of at most four digits, divided by the date separator, and assigns
// them in the order of the short date format. Month names are not understood. aValue is set only
// when the numbers form an existing date.
bool TryStrToDate(const QString& aText, TDateTime& aValue, const TFormatSettings& aSettings) {
    const QString text = aText.trimmed();
    const QChar sep = aSettings.DateSeparator.isNull() ? QChar(u'/') : aSettings.DateSeparator;
    // The order of day, month and year as the short date format has them.
    QString order;
    // Keeps the first occurrence of each letter: "dd/mm/yyyy" gives "dmy" and "m/d/yy" gives
    // "mdy". If one of the three is absent, day, month, year is assumed.
    for (QChar c : aSettings.ShortDateFormat.toLower())
        if ((c == u'd' || c == u'm' || c == u'y') && !order.contains(c))
            order += c;
    if (order.size() != 3)
        order = QStringLiteral("dmy");
    int parts[3] = {0, 0, 0};
    int digits[3] = {0, 0, 0};
    int count = 0;
    qsizetype pos = 0;
    while (count < 3) {
        const qsizetype start = pos;
        if (!ReadNumber(text, pos, 4, parts[count]))
            return false;
        // The length is kept because the value alone cannot tell "24", a short year, from "0024",
        // a year written in full.
        digits[count] = static_cast<int>(pos - start);
        ++count;
        if (pos == text.size())
            break;
        if (text[pos] != sep)
            return false;
        ++pos;
    }
    if (pos != text.size() || count < 2)
        return false;
    int day = 0, month = 0, year = QDate::currentDate().year();
    int yearDigits = 4;
    // A text of two numbers has no year: "mdy" shrinks to "md" and the current year set above
    // stays.
    if (count == 2)
        order.remove(u'y');
    for (int k = 0; k < count; ++k) {
        switch (order[k].unicode()) {
        case u'd':
            day = parts[k];
            break;
        case u'm':
            month = parts[k];
            break;
        default:
            year = parts[k];
            yearDigits = digits[k];
        }
    }
    if (yearDigits <= 2) {
        // Two-digit years fall within fifty years of the current one.
        const int now = QDate::currentDate().year();
        // The short year is first placed in the current century and then moved if it falls outside
        // the window. When the current year is 2030, "80" becomes 2080 and stays, while "81"
        // becomes 2081 and goes back to 1981.
        year += now - now % 100;
        if (year > now + 50)
            year -= 100;
        else if (year <= now - 50)
            year += 100;
    }
    const QDate date(year, month, day);
    // Rejects days that the calendar does not have, such as 31 April.
    if (!date.isValid())
        return false;
    aValue = DateTimeFromQt(QDateTime(date, QTime(0, 0), Qt::UTC));
    return true;
}

// Takes hours and minutes, optionally seconds and a fraction of up to three digits, and an
// optional morning or afternoon suffix. The result is a fraction of a day without a date part.
bool TryStrToTime(const QString& aText, TDateTime& aValue, const TFormatSettings& aSettings) {
    QString text = aText.trimmed();
    const QChar sep = aSettings.TimeSeparator.isNull() ? QChar(u':') : aSettings.TimeSeparator;
    int pmShift = -1; // -1: no suffix, 0: am, 12: pm
    // Only the first suffix that matches is removed, since pmShift is then no longer negative. The
    // locale's own texts are tried before the English ones, so both are accepted; an empty text is
    // skipped because every string ends with it.
    const auto stripSuffix = [&](const QString& aSuffix, int aShift) {
        if (!aSuffix.isEmpty() && text.endsWith(aSuffix, Qt::CaseInsensitive) && pmShift < 0) {
            text.chop(aSuffix.size());
            text = text.trimmed();
            pmShift = aShift;
        }
    };
    stripSuffix(aSettings.TimePMString, 12);
    stripSuffix(aSettings.TimeAMString, 0);
    stripSuffix(QStringLiteral("PM"), 12);
    stripSuffix(QStringLiteral("AM"), 0);
    int values[3] = {0, 0, 0};
    int ms = 0;
    int count = 0;
    qsizetype pos = 0;
    while (count < 3) {
        if (!ReadNumber(text, pos, 2, values[count]))
            return false;
        ++count;
        // Leaves pos on a character that is not a separator, so that the checks below can accept a
        // fraction or refuse the rest.
        if (pos == text.size() || text[pos] != sep)
            break;
        ++pos;
    }
    if (pos < text.size() && count == 3 && (text[pos] == u'.' || text[pos] == aSettings.DecimalSeparator)) {
        ++pos;
        const qsizetype start = pos;
        if (!ReadNumber(text, pos, 3, ms))
            return false;
        // Scales the digits read to milliseconds: ".5" is read as 5 and becomes 500, ".25" becomes
        // 250.
        for (qsizetype k = pos - start; k < 3; ++k)
            ms *= 10;
    }
    if (pos != text.size() || count < 2)
        return false;
    int hour = values[0];
    if (pmShift >= 0) {
        // With a suffix the hour must be one of a 12-hour clock, so "14:00 PM" and "0:30 AM" fail.
        if (hour < 1 || hour > 12)
            return false;
        // The remainder turns 12 into 0 before the shift: 12 AM gives 0, 12 PM gives 12 and 2 PM
        // gives 14.
        hour = hour % 12 + pmShift;
    }
    const QTime time(hour, values[1], values[2], ms);
    if (!time.isValid())
        return false;
    // The divisor is the number of milliseconds in a day, so noon gives 0.5.
    aValue = time.msecsSinceStartOfDay() / 86400000.0;
    return true;
}

// The first blank divides date and time, so a blank before a suffix, as in "2:30 PM", stays with
// the time. Without a blank the result is midnight of that date. Both parts must be readable
// before aValue changes.
bool TryStrToDateTime(const QString& aText, TDateTime& aValue, const TFormatSettings& aSettings) {
    const QString text = aText.trimmed();
    const qsizetype blank = text.indexOf(u' ');
    TDateTime date = 0;
    if (!TryStrToDate(blank < 0 ? text : text.left(blank), date, aSettings))
        return false;
    TDateTime time = 0;
    if (blank >= 0 && !TryStrToTime(text.mid(blank + 1), time, aSettings))
        return false;
    // Dates before the epoch count backwards, their time of day still forwards.
    aValue = date >= 0 ? date + time : date - time;
    return true;
}

// Raises EConvertError with the text as the caller passed it, blanks included, for callers that
// treat a bad date as an error.
TDateTime StrToDate(const QString& aText, const TFormatSettings& aSettings) {
    TDateTime value = 0;
    if (!TryStrToDate(aText, value, aSettings))
        throw EConvertError(QStringLiteral("'%1' is not a valid date").arg(aText));
    return value;
}

TDateTime StrToDateTime(const QString& aText, const TFormatSettings& aSettings) {
    TDateTime value = 0;
    if (!TryStrToDateTime(aText, value, aSettings))
        throw EConvertError(QStringLiteral("'%1' is not a valid date and time").arg(aText));
    return value;
}

/*
 * Expands a classic percent format in one pass from left to right. Both Format overloads end in
 * FormatImpl, which parses each specifier, takes the next argument, turns it into text by its type
 * letter and pads it to the width. The optional settings travel as a pointer, and null means plain
 * numbers with "." as decimal separator. A specifier that cannot be filled raises EQuillError, so
 * a caller gets a complete text or none at all.
 */
#include "uFormat.h"

#include "uObject.h"

#include <QLocale>
#include <vector>

namespace {

// Pads with blanks only and never cuts: a text as long as the width or longer comes back
// unchanged. aLeft puts the blanks behind the text.
QString Pad(const QString& aText, int aWidth, bool aLeft) {
    if (aWidth <= aText.size())
        return aText;
    return aLeft ? aText.leftJustified(aWidth, u' ') : aText.rightJustified(aWidth, u' ');
}

// A string argument is refused even when it holds digits: "12" for %d raises the error instead of
// being converted silently.
qlonglong ToInteger(const QVariant& aArg, const QString& aFormat) {
    bool ok = false;
    const qlonglong v = aArg.toLongLong(&ok);
    if (!ok || aArg.typeId() == QMetaType::QString)
        throw EQuillError(QStringLiteral("Format '%1' invalid or incompatible with argument").arg(aFormat));
    return v;
}

double ToReal(const QVariant& aArg, const QString& aFormat) {
    bool ok = false;
    const double v = aArg.toDouble(&ok);
    if (!ok || aArg.typeId() == QMetaType::QString)
        throw EQuillError(QStringLiteral("Format '%1' invalid or incompatible with argument").arg(aFormat));
    return v;
}

// Puts the separators of aSettings into a number written with "." and no grouping.
QString Localised(const QString& aNumber, const TFormatSettings* aSettings, bool aGroup) {
    if (!aSettings)
        return aNumber;
    // A null decimal separator falls back to ".", while a null thousand separator switches
    // grouping off.
    const QChar decimal = aSettings->DecimalSeparator.isNull() ? QChar(u'.') : aSettings->DecimalSeparator;
    qsizetype intStart = (aNumber.startsWith(u'-') || aNumber.startsWith(u'+')) ? 1 : 0;
    qsizetype intEnd = intStart;
    while (intEnd < aNumber.size() && aNumber[intEnd].isDigit())
        ++intEnd;
    QString integer = aNumber.mid(intStart, intEnd - intStart);
    // Groups from the right, so an insertion does not shift the positions still to come. With "."
    // for thousands and "," for decimals, "-1234567.5" has the integer part "1234567", gets
    // separators at 4 and then at 1, and ends as "-1.234.567,5".
    if (aGroup && !aSettings->ThousandSeparator.isNull())
        for (qsizetype i = integer.size() - 3; i > 0; i -= 3)
            integer.insert(i, aSettings->ThousandSeparator);
    QString rest = aNumber.mid(intEnd);
    if (rest.startsWith(u'.'))
        rest[0] = decimal;
    return aNumber.left(intStart) + integer + rest;
}

QString FormatImpl(const QString& aFormat, std::initializer_list<QVariant> aArgs, const TFormatSettings* aSettings) {
    const std::vector<QVariant> args(aArgs);
    QString out;
    out.reserve(aFormat.size() + 16);
    std::size_t next = 0;
    const qsizetype n = aFormat.size();
    for (qsizetype i = 0; i < n; ++i) {
        const QChar c = aFormat[i];
        if (c != u'%') {
            out += c;
            continue;
        }
        if (i + 1 < n && aFormat[i + 1] == u'%') {
            out += u'%';
            ++i;
            continue;
        }
        qsizetype j = i + 1;
        // Reads digits at j and moves j behind them. Without a digit the value becomes 0, so "%.f"
        // has precision 0 and not the default.
        auto readNumber = [&](int& aValue) {
            bool any = false;
            aValue = 0;
            while (j < n && aFormat[j].isDigit()) {
                aValue = aValue * 10 + aFormat[j].digitValue();
                ++j;
                any = true;
            }
            return any;
        };
        int number = 0;
        const qsizetype mark = j;
        // Digits are an argument index only when a colon follows; otherwise j goes back and they
        // are read again as the width. An index also moves the running position: "%1:s %s" takes
        // argument 1 and then argument 2.
        if (readNumber(number) && j < n && aFormat[j] == u':') {
            next = static_cast<std::size_t>(number);
            ++j;
        } else {
            j = mark;
        }
        bool left = false;
        if (j < n && aFormat[j] == u'-') {
            left = true;
            ++j;
        }
        int width = 0;
        readNumber(width);
        int precision = -1;
        if (j < n && aFormat[j] == u'.') {
            ++j;
            readNumber(precision);
        }
        if (j >= n)
            throw EQuillError(QStringLiteral("Format '%1' invalid or incompatible with argument").arg(aFormat));
        const QChar type = aFormat[j].toLower();
        if (next >= args.size())
            throw EQuillError(QStringLiteral("Format '%1' invalid or incompatible with argument").arg(aFormat));
        const QVariant& arg = args[next++];
        QString text;
        switch (type.unicode()) {
        case u'd':
        case u'u': {
            const qlonglong v = ToInteger(arg, aFormat);
            QString digits = QString::number(v < 0 ? -v : v);
            // The zeros are added before the sign, so "%.6d" with -42 gives "-000042".
            if (precision > digits.size())
                digits = digits.rightJustified(precision, u'0');
            text = (v < 0 ? QStringLiteral("-") : QString()) + digits;
            break;
        }
        case u'x': {
            // The cast shows a negative value as its 64-bit two's complement: -1 becomes sixteen F
            // digits.
            QString digits = QString::number(static_cast<qulonglong>(ToInteger(arg, aFormat)), 16).toUpper();
            if (precision > digits.size())
                digits = digits.rightJustified(precision, u'0');
            text = digits;
            break;
        }
        case u'f':
            text = Localised(QString::number(ToReal(arg, aFormat), 'f', precision < 0 ? 2 : precision), aSettings,
                             false);
            break;
        case u'e':
            // The precision counts significant digits here, Qt's counts those behind the point,
            // hence the minus one: "%.3e" writes 1234 as "1.23E+03".
            text = Localised(QString::number(ToReal(arg, aFormat), 'E', precision < 0 ? 15 : precision - 1),
                             aSettings, false);
            break;
        case u'g':
            text = Localised(QString::number(ToReal(arg, aFormat), 'g', precision < 0 ? 15 : precision), aSettings,
                             false);
            break;
        case u'n': {
            if (aSettings)
                text = Localised(QString::number(ToReal(arg, aFormat), 'f', precision < 0 ? 2 : precision),
                                 aSettings, true);
            else
                text = QLocale(QLocale::English).toString(ToReal(arg, aFormat), 'f', precision < 0 ? 2 : precision);
            break;
        }
        case u's':
            text = arg.toString();
            // For text the precision is a maximum length: "%.3s" cuts "abcdef" to "abc".
            if (precision >= 0 && text.size() > precision)
                text.truncate(precision);
            break;
        default:
            throw EQuillError(QStringLiteral("Format '%1' invalid or incompatible with argument").arg(aFormat));
        }
        out += Pad(text, width, left);
        // j stands on the type letter; the loop's own increment then steps past it.
        i = j;
    }
    return out;
}

} // namespace

QString Format(const QString& aFormat, std::initializer_list<QVariant> aArgs) {
    return FormatImpl(aFormat, aArgs, nullptr);
}

QString Format(const QString& aFormat, std::initializer_list<QVariant> aArgs, const TFormatSettings& aSettings) {
    return FormatImpl(aFormat, aArgs, &aSettings);
}

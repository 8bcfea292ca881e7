#include "uGPXMapper.h"

#include <QDate>
#include <QDateTime>
#include <QTime>
#include <QTimeZone>

QString TGPXMapper::_NormalizeBoolText(const QString& aText) {
    return aText.trimmed().toLower();
}

QString TGPXMapper::BooleanToGPXText(bool aValue) {
    return aValue ? QStringLiteral("true") : QStringLiteral("false");
}

bool TGPXMapper::GPXTextToBoolean(const QString& aText, bool aDefault) {
    const QString s = _NormalizeBoolText(aText);
    if (s == u"1" || s == u"true" || s == u"yes" || s == u"y")
        return true;
    if (s == u"0" || s == u"false" || s == u"no" || s == u"n")
        return false;
    return aDefault;
}

QString TGPXMapper::_NormalizeYesNoValue(const QString& aText) {
    const QString s = aText.trimmed().toLower();
    if (s == u"y" || s == u"yes" || s == u"true" || s == u"1")
        return QStringLiteral("y");
    if (s == u"n" || s == u"no" || s == u"false" || s == u"0")
        return QStringLiteral("n");
    return QString();
}

QString TGPXMapper::NormalizeYesNoValue(const QString& aText) {
    return _NormalizeYesNoValue(aText);
}

QString TGPXMapper::ColorToHexARGB(std::uint32_t aColor) {
    return QStringLiteral("#") + QStringLiteral("%1").arg(aColor, 8, 16, QLatin1Char('0')).toUpper();
}

std::uint32_t TGPXMapper::HexARGBToColor(const QString& aText, std::uint32_t aDefault) {
    QString s = aText.trimmed();
    if (s.isEmpty())
        return aDefault;
    if (s.startsWith(u'#'))
        s.remove(0, 1);
    if (s.size() != 8)
        return aDefault;
    for (QChar c : s) {
        const bool hex = (c >= u'0' && c <= u'9') || (c >= u'a' && c <= u'f') || (c >= u'A' && c <= u'F');
        if (!hex)
            return aDefault;
    }
    bool ok = false;
    const uint value = s.toUInt(&ok, 16);
    return ok ? value : aDefault;
}

QString TGPXMapper::DateTimeToGPXUTCString(TDateTime aValue) {
    if (!(aValue > 0))
        return QString();
    const QDateTime local = DateTimeToQt(aValue, Qt::LocalTime);
    if (!local.isValid())
        return QString();
    // Whole seconds: the fraction is dropped before the zone offset is applied.
    const qint64 secs = local.toSecsSinceEpoch();
    const QDateTime utc = QDateTime::fromSecsSinceEpoch(secs, QTimeZone::utc());
    return utc.toString(QStringLiteral("yyyy-MM-dd'T'HH:mm:ss'Z'"));
}

bool TGPXMapper::GPXUTCStringToDateTime(const QString& aText, TDateTime& aValue) {
    aValue = 0;
    const QString s = aText.trimmed();
    if (s.isEmpty())
        return false;
    auto part = [&s](int aFrom, int aLen, bool& aOk) {
        // Only plain digits count: the positions are fixed, so a sign or a blank means the
        // text is not in the expected form.
        const QString p = s.mid(aFrom, aLen);
        aOk = p.size() == aLen;
        for (QChar c : p)
            aOk = aOk && c >= u'0' && c <= u'9';
        return aOk ? p.toInt() : 0;
    };
    bool ok = true, okPart = false;
    const int year = part(0, 4, okPart);
    ok = ok && okPart;
    const int month = part(5, 2, okPart);
    ok = ok && okPart;
    const int day = part(8, 2, okPart);
    ok = ok && okPart;
    const int hour = part(11, 2, okPart);
    ok = ok && okPart;
    const int minute = part(14, 2, okPart);
    ok = ok && okPart;
    const int second = part(17, 2, okPart);
    ok = ok && okPart;
    if (!ok)
        return false;
    const QDate date(year, month, day);
    const QTime time(hour, minute, second);
    if (!date.isValid() || !time.isValid())
        return false;
    const QDateTime utc(date, time, QTimeZone::utc());
    aValue = DateTimeFromQt(utc.toLocalTime());
    return true;
}

QString TGPXMapper::NoteFieldTypeToString(TGPXNoteFieldKind aKind) {
    switch (aKind) {
    case TGPXNoteFieldKind::gfkNone:
        return QStringLiteral("none");
    case TGPXNoteFieldKind::gfkText:
        return QStringLiteral("text");
    case TGPXNoteFieldKind::gfkTextBlock:
        return QStringLiteral("textblock");
    case TGPXNoteFieldKind::gfkNumber:
        return QStringLiteral("number");
    case TGPXNoteFieldKind::gfkImages:
        return QStringLiteral("images");
    case TGPXNoteFieldKind::gfkYesNo:
        return QStringLiteral("yesno");
    }
    return QStringLiteral("text");
}

TGPXNoteFieldKind TGPXMapper::StringToNoteFieldType(const QString& aText) {
    const QString s = aText.trimmed().toLower();
    if (s == u"none")
        return TGPXNoteFieldKind::gfkNone;
    if (s == u"textblock")
        return TGPXNoteFieldKind::gfkTextBlock;
    if (s == u"number")
        return TGPXNoteFieldKind::gfkNumber;
    if (s == u"images")
        return TGPXNoteFieldKind::gfkImages;
    if (s == u"yesno")
        return TGPXNoteFieldKind::gfkYesNo;
    return TGPXNoteFieldKind::gfkText;
}

#include "uDateTimeUtils.h"

#include "uDM_Language.h"
#include "uFormat.h"

#include <QStringList>

#include <cmath>

namespace {
QString DurationPart(qint64 aCount, const QString& aOne, const QString& aMany) {
    if (aCount == 0)
        return QString();
    if (aCount == 1)
        return UnitText(aOne);
    return Format(UnitText(aMany), {aCount});
}
} // namespace

QString DurationToString(TDateTime aNow, TDateTime aThen) {
    if (aThen >= aNow)
        return QStringLiteral("-");
    // Whole milliseconds first, so that a fraction just below a full day cannot show as
    // 24 hours.
    const qint64 ms = std::llround((aNow - aThen) * 86400000.0);
    const qint64 days = ms / 86400000;
    const qint64 hours = ms % 86400000 / 3600000;
    const qint64 minutes = ms % 3600000 / 60000;
    QStringList parts;
    for (const QString& p : {DurationPart(days, QStringLiteral("1 dag"), QStringLiteral("%d dagen")),
                             DurationPart(hours, QStringLiteral("1 uur"), QStringLiteral("%d uren")),
                             DurationPart(minutes, QStringLiteral("1 minuut"), QStringLiteral("%d minuten"))})
        if (!p.isEmpty())
            parts.append(p);
    if (parts.isEmpty())
        return UnitText(QStringLiteral("< 1 minuut"));
    return parts.join(QStringLiteral(", "));
}

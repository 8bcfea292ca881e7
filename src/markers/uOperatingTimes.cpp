/*
 * Turns an operating-times schedule into HTML or into a second JSON document with its texts
 * translated. Both conversions take the same path: the text is parsed to an object, its periods
 * and their rules are walked in order, each period date is compared with the reference date, and
 * tokens and note ids are exchanged for text in the wanted language. The JSON helpers treat a
 * value of the wrong type as absent or empty, so the walk itself needs few checks.
 */
#include "uOperatingTimes.h"

#include "uJSONUtils.h"
#include "uMarkerServices.h"
#include "uPalette.h"

#include <nlohmann/json.hpp>

#include <QRegularExpression>
#include <QUrl>

#include <array>

namespace {

using json = nlohmann::ordered_json;

// The position gives the month number, index 0 for January up to 11 for December, so the order
// must not change.
const std::array<const char*, 12> cMonths = {"[JANUARY]",   "[FEBRUARY]", "[MARCH]",    "[APRIL]",
                                             "[MAY]",       "[JUNE]",     "[JULY]",     "[AUGUST]",
                                             "[SEPTEMBER]", "[OCTOBER]",  "[NOVEMBER]", "[DECEMBER]"};

std::optional<json> ParseObject(const QString& aJSON) {
    json value;
    if (!TryParseJSONValue(aJSON, value) || !value.is_object())
        return std::nullopt;
    return value;
}

// Anything but an object has no keys, so a stray string or number among the periods or rules reads
// as an empty one. A key that holds null does count as present.
bool Has(const json& aObject, const char* aKey) {
    return aObject.is_object() && aObject.contains(aKey);
}

// Values are strings; a number or a Boolean is taken in its JSON form, anything else as empty.
QString Str(const json& aObject, const char* aKey) {
    if (!Has(aObject, aKey))
        return QString();
    const json& v = aObject.at(aKey);
    if (v.is_string())
        return QString::fromStdString(v.get<std::string>());
    if (v.is_number() || v.is_boolean())
        return QString::fromStdString(v.dump());
    return QString();
}

// Returns a reference into aObject or to the static empty array; both outlive the loops that use
// it. Without the static, the fallback would refer to a destroyed local. A value that is not an
// array is walked as if it were empty.
const json& Array(const json& aObject, const char* aKey) {
    static const json cEmpty = json::array();
    if (Has(aObject, aKey) && aObject.at(aKey).is_array())
        return aObject.at(aKey);
    return cEmpty;
}

// The language and the two services of one conversion; the pointers are borrowed and either may be
// null. T then gives the token text unchanged, L an empty string.
struct TTexts {
    TLanguage Language;
    const TTokenService* Tokens;
    const TTranslationService* Translations;
    QString T(const QString& aText) const { return Tokens ? Tokens->Translate(aText, Language) : aText; }
    QString L(const QString& aKey) const {
        return Translations ? Translations->GetTranslation(aKey, Language) : QString();
    }
};

std::string Std(const QString& aText) {
    return aText.toStdString();
}

} // namespace

// Splits at the first blank: "1 [MARCH]" gives day 1 and, from index 2, month 3. "31 [APRIL]"
// fails the validity check and gives no date.
std::optional<QDate> TOperatingTimes::ParseDateFromText(const QString& aText, const QDate& aRefDate) {
    const QString text = aText.trimmed();
    const qsizetype blank = text.indexOf(u' ');
    const QString dayText = (blank < 0 ? text : text.left(blank)).trimmed();
    const QString monthText = blank < 0 ? QString() : text.mid(blank + 1).trimmed();
    int month = 1;
    for (std::size_t i = 0; i < cMonths.size(); ++i)
        if (monthText.compare(QLatin1String(cMonths[i]), Qt::CaseInsensitive) == 0) {
            month = static_cast<int>(i) + 1;
            break;
        }
    bool ok = false;
    const int day = dayText.toInt(&ok);
    const QDate ref = aRefDate.isValid() ? aRefDate : QDate::currentDate();
    if (!ok || !QDate::isValid(ref.year(), month, day))
        return std::nullopt;
    return QDate(ref.year(), month, day);
}

// Without a dash the one date is both start and end, so the period is active on that single day.
// If either end does not parse, the whole period is invalid.
TOperatingTimes::TPeriodState TOperatingTimes::PeriodState(const QString& aPeriod, const QDate& aRefDate) {
    QDate ref = aRefDate.isValid() ? aRefDate : QDate::currentDate();
    const qsizetype dash = aPeriod.indexOf(u'-');
    const std::optional<QDate> start =
        ParseDateFromText(dash < 0 ? aPeriod : aPeriod.left(dash).trimmed(), ref);
    const std::optional<QDate> end =
        ParseDateFromText(dash < 0 ? aPeriod : aPeriod.mid(dash + 1).trimmed(), ref);
    if (!start || !end)
        return TPeriodState::psInvalid;
    QDate from = *start;
    // Both ends carry the reference year, so a start after the end means the period began a year
    // earlier. Take 1 [OCTOBER] - 31 [MARCH]: the start moves to October of the previous year. A
    // reference of 1 February stays and lies inside. 15 November is past the end and moves back a
    // year too, which puts it inside; 1 July also moves back but then falls before the start, so
    // the period is inactive.
    if (from > *end) { // over the turn of the year
        if (ref > *end)
            ref = ref.addMonths(-12);
        from = from.addMonths(-12);
    }
    return from <= ref && ref <= *end ? TPeriodState::psActive : TPeriodState::psInactive;
}

// The apostrophe is replaced last; done first, the ampersand of its entity would be escaped again
// and show up as text.
QString TOperatingTimes::Escape(const QString& aText) {
    return aText.toHtmlEscaped().replace(u'\'', QStringLiteral("&#39;"));
}

bool TOperatingTimes::IsSafeLink(const QString& aURL) {
    const QUrl url(aURL, QUrl::StrictMode);
    if (!url.isValid())
        return false;
    const QString scheme = url.scheme().toLower();
    if (scheme == u"mailto")
        return !url.path().isEmpty();
    return (scheme == u"http" || scheme == u"https") && !url.host().isEmpty();
}

// pos marks the end of the text already written: each round adds the plain text before the match,
// the link and the cut-off tail, all of them escaped.
QString TOperatingTimes::WrapURLsInText(const QString& aText) {
    static const QRegularExpression cURL(QStringLiteral("((https?|ftp)://[^\\s,]+)"));
    static const QString cTrailing = QStringLiteral("!),.:;?]");
    QString out;
    qsizetype pos = 0;
    for (auto it = cURL.globalMatch(aText); it.hasNext();) {
        const QRegularExpressionMatch m = it.next();
        out += Escape(aText.mid(pos, m.capturedStart() - pos));
        QString url = m.captured(1);
        QString cut;
        // Punctuation is taken off from the back and prepended, so a tail of ")." keeps its order.
        while (!url.isEmpty() && cTrailing.contains(url.back())) {
            cut.prepend(url.back());
            url.chop(1);
        }
        // ftp and anything else that is not a plain web link stays text.
        if (!url.isEmpty() && IsSafeLink(url))
            out += QStringLiteral("<a href=\"%1\">%1</a>").arg(Escape(url));
        else
            out += Escape(url);
        out += Escape(cut);
        pos = m.capturedEnd();
    }
    out += Escape(aText.mid(pos));
    return out;
}

QString TOperatingTimes::Capitalise(const QString& aText) {
    if (aText.size() <= 2 || aText.at(0) < u'a' || aText.at(0) > u'z')
        return aText;
    return aText.at(0).toUpper() + aText.mid(1);
}

QString TOperatingTimes::JSONToHTML(const QString& aJSON, TLanguage aLanguage, const TTokenService* aTokens,
                                    const TTranslationService* aTranslations, const QDate& aRefDate) {
    const std::optional<json> schedule = ParseObject(aJSON);
    if (!schedule)
        return QString();
    const TTexts t{aLanguage, aTokens, aTranslations};
    QString html;
    for (const json& period : Array(*schedule, "periods")) {
        if (Has(period, "date")) {
            const QString date = Str(period, "date");
            const TPeriodState state = PeriodState(date, aRefDate);
            // Only an active period gets its own colour; an invalid one shares that of the
            // inactive and is told apart by the text after it.
            const QString colour = state == TPeriodState::psActive ? CssColor(TPalette::ActivePeriodText)
                                                                   : CssColor(TPalette::OtherPeriodText);
            html += QStringLiteral("<font color=%1><b>").arg(colour) + Escape(t.T(date)) +
                    QStringLiteral("</b></font>");
            if (state == TPeriodState::psInvalid)
                html += QStringLiteral(" <i>(") + Escape(QString::fromLatin1(cInvalidPeriodDate)) +
                        QStringLiteral(")</i>");
            html += QStringLiteral("<br>");
        }
        if (Has(period, "note_id"))
            html += Escape(t.L(Str(period, "note_id"))) + QStringLiteral("<br>");
        for (const json& rule : Array(period, "rules")) {
            const QString day = Str(rule, "day");
            if (!day.isEmpty())
                html += Escape(t.T(day)) + u' ';
            html += Escape(t.T(Str(rule, "time")));
            if (Has(rule, "note_id"))
                html += QStringLiteral(" \u2013 ") + Escape(t.L(Str(rule, "note_id")));
            html += QStringLiteral("<br>");
        }
        html += QStringLiteral("<br>");
    }
    if (Has(*schedule, "note_id"))
        html += Escape(t.L(Str(*schedule, "note_id"))) + QStringLiteral("<br><br>");
    if (Has(*schedule, "sourcename")) {
        const QString source = Escape(Capitalise(t.T(QStringLiteral("[SOURCE]"))) + QStringLiteral(": ") +
                                      Str(*schedule, "sourcename"));
        // Both values go into one arg call, which fills the markers in a single pass. With chained
        // calls a percent-encoded "%20" in the URL would be taken for a marker.
        const QString url = Str(*schedule, "sourceurl");
        if (Has(*schedule, "sourceurl") && IsSafeLink(url))
            html += QStringLiteral("<i><a href=\"%1\">%2</a></i><br>").arg(Escape(url), source);
        else
            html += QStringLiteral("<i>") + source + QStringLiteral("</i><br>");
        // Shown only under a source name. The first ten characters keep the day of an ISO time
        // stamp: "2024-05-01T12:30" becomes "2024-05-01".
        if (Has(*schedule, "sourcemodified"))
            html += QStringLiteral("<i>") +
                    Escape(Capitalise(t.T(QStringLiteral("[LAST] [CHANGE]"))) + QStringLiteral(": ") +
                           Str(*schedule, "sourcemodified").left(10)) +
                    QStringLiteral("</i>");
    }
    return html;
}

// Follows the same walk as JSONToHTML, but leaves out keys the schedule does not have and does not
// escape the texts, except in the schedule note. Keys come out in the order they are added, since
// ordered_json keeps it.
QString TOperatingTimes::JSONToTranslatedJSON(const QString& aJSON, TLanguage aLanguage,
                                              const TTokenService* aTokens,
                                              const TTranslationService* aTranslations,
                                              const QDate& aRefDate) {
    const std::optional<json> schedule = ParseObject(aJSON);
    if (!schedule)
        return QString();
    const TTexts t{aLanguage, aTokens, aTranslations};
    json out = json::object();
    for (const char* key : {"id", "sourcename", "sourceurl", "sourcemodified"})
        if (Has(*schedule, key))
            out[key] = Std(Str(*schedule, key));
    // This note holds HTML, with URLs as anchors; the notes of periods and rules below stay plain
    // text.
    if (Has(*schedule, "note_id"))
        out["note"] = Std(WrapURLsInText(t.L(Str(*schedule, "note_id"))));
    if (Has(*schedule, "periods")) {
        json periods = json::array();
        for (const json& period : Array(*schedule, "periods")) {
            json p = json::object();
            if (Has(period, "date")) {
                const QString date = Str(period, "date");
                const TPeriodState state = PeriodState(date, aRefDate);
                // IsCurrent is written for active periods only, so its absence means inactive or
                // invalid; dateerror marks the latter.
                if (state == TPeriodState::psActive)
                    p["IsCurrent"] = "1";
                p["date"] = Std(t.T(date));
                if (state == TPeriodState::psInvalid)
                    p["dateerror"] = cInvalidPeriodDate;
            }
            if (Has(period, "note_id"))
                p["note"] = Std(t.L(Str(period, "note_id")));
            if (Has(period, "rules")) {
                json rules = json::array();
                for (const json& rule : Array(period, "rules")) {
                    json r = json::object();
                    if (Has(rule, "day"))
                        r["day"] = Std(t.T(Str(rule, "day")));
                    if (Has(rule, "time"))
                        r["time"] = Std(t.T(Str(rule, "time")));
                    if (Has(rule, "note_id"))
                        r["note"] = Std(t.L(Str(rule, "note_id")));
                    rules.push_back(std::move(r));
                }
                p["rules"] = std::move(rules);
            }
            periods.push_back(std::move(p));
        }
        out["periods"] = std::move(periods);
    }
    // ASCII only: control characters and everything above 127 as \u escapes.
    return QString::fromStdString(out.dump(-1, ' ', true, json::error_handler_t::replace));
}

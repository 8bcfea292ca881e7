/*
 * Writes marker layers of locks and bridges as text files, from tables of works built into the
 * code. WriteDemoLayer drives it: it takes the header from DemoLayerHeader, which appends the
 * icons and the schedule stores, then turns each work that lies in the region and near enough to a
 * shore into one line through DemoMarkerLine. Works and schedules are tied together by id strings
 * alone: a work's Schedule names an entry made in DemoScheduleHeaderLines, whose rules in turn
 * name day tokens and notes made there. An id changed in one place must be changed in the others
 * too.
 */
#include "uDemoMarkers.h"

#include "uAtomicFile.h"
#include "uMarkerFields.h"
#include "uMarkerServices.h"

#include <QBuffer>
#include <QColor>
#include <QImage>
#include <QPainter>
#include <QUuid>

#include <iterator>

namespace {

// The colours of a work's pictures by the verdict on the own ship, in the order of the layer's
// state pictures (as real layers carry them): passes, passes with a condition (a bridge opens),
// does not pass, not known.
const QColor cPassesOnCondition(0xE8, 0x8A, 0x12);
// Used with the white bar, so this state differs from the others by shape as well as by colour.
const QColor cDoesNotPass(0xD3, 0x1F, 0x1F);
const QColor cNotKnown(0x8C, 0x8C, 0x8C);

// A round badge with a white sign: two lock gates, or a bridge deck. A work the ship does not
// pass gets a white bar across the sign as well.
QByteArray IconPng(bool aLock, const QColor& aFill, bool aBarred) {
    // ARGB32 gives the picture an alpha channel, and the transparent fill is needed because a new
    // QImage holds undefined pixels. Only the disc then shows on the map.
    QImage image(24, 24, QImage::Format_ARGB32);
    image.fill(Qt::transparent);
    {
        // The painter lives in its own block so that it has finished with the image before the
        // image is saved below.
        QPainter p(&image);
        p.setRenderHint(QPainter::Antialiasing, true);
        p.setPen(QPen(Qt::white, 1.5));
        p.setBrush(aFill);
        // The circle runs from 1.5 to 22.5, and half the 1.5 pen adds 0.75 on either side, so the
        // rim ends at 23.25 and is not cut off by the 24 pixel image.
        p.drawEllipse(QRectF(1.5, 1.5, 21, 21));
        p.setPen(QPen(Qt::white, 2.2, Qt::SolidLine, Qt::FlatCap));
        if (aLock) {
            // Two upright gates joined by a line at mid height.
            p.drawLine(QPointF(8, 6), QPointF(8, 18));
            p.drawLine(QPointF(16, 6), QPointF(16, 18));
            p.drawLine(QPointF(8, 12), QPointF(16, 12));
        } else {
            // The deck, with two piers hanging from it down to y = 17.
            p.drawLine(QPointF(5, 11), QPointF(19, 11));
            p.drawLine(QPointF(8, 11), QPointF(8, 17));
            p.drawLine(QPointF(16, 11), QPointF(16, 17));
        }
        if (aBarred)
            p.drawLine(QPointF(6, 18), QPointF(18, 6));
    }
    QByteArray png;
    // The buffer writes straight into png, so the picture is encoded in memory without a temporary
    // file.
    QBuffer buffer(&png);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return png;
}

// The layer header's pictures: one per verdict state.
QStringList IconLines(bool aLock, const QColor& aLayerColour) {
    // The position in this array becomes the number in "GraphicN=", so the order decides which
    // verdict a picture stands for. DemoMarkerLine writes ImageIndex 0, the picture in the layer's
    // own colour.
    const QByteArray pictures[] = {IconPng(aLock, aLayerColour, false),
                                   IconPng(aLock, cPassesOnCondition, false),
                                   IconPng(aLock, cDoesNotPass, true), IconPng(aLock, cNotKnown, false)};
    // The count is taken from the array, so it stays equal to the number of Graphic lines that
    // follow, here 4. Base64 keeps each PNG on a single line of text.
    QStringList lines{QStringLiteral("[StartBitmaps]=%1").arg(std::size(pictures))};
    for (std::size_t i = 0; i < std::size(pictures); ++i)
        lines << QStringLiteral("Graphic%1=").arg(i) + QString::fromLatin1(pictures[i].toBase64());
    return lines;
}

QString Real(double aValue) {
    // QString::number ignores the user's locale, so the decimal sign stays a point. Six decimals
    // of a degree of latitude are about 0.11 m.
    return QString::number(aValue, 'f', 6);
}

// Metres as the layers write them: a point, two decimals.
QString Metres(double aValue) {
    // Whole numbers get their decimals too: 14 becomes "14.00".
    return QString::number(aValue, 'f', 2);
}

// A store in the layer header's form: its section line, the "Has…" switch and the store's own
// text after the "…Service=" key.
QStringList ServiceLines(const TService& aService, const QString& aSection, const QString& aKey) {
    // The caller joins the lines with "\r\n", so a line end left on the body would put a blank
    // line into the header. Only one is taken off; line breaks inside the body stay.
    QString body = aService.ToText();
    if (body.endsWith(QLatin1String("\r\n")))
        body.chop(2);
    // The "Has" switch is built from the same key as the text: "TokenService" gives
    // "HasTokenService=True" and then "TokenService=...".
    return {u'[' + aSection + u']', QStringLiteral("Has") + aKey + QStringLiteral("=True"),
            aKey + u'=' + body};
}

// One rule of a period: day token, time span and an optional remark key.
QString Rule(const char* aDay, const char* aTime, const char* aNote = nullptr) {
    // The JSON is put together as text without escaping, so the arguments must not hold quotes or
    // backslashes. Rule("SAT", "08:00 - 20:00") gives {"day":"[SAT]","time":"08:00 - 20:00"}. The
    // brackets round the day token are added here.
    QString rule =
        QStringLiteral(R"({"day":"[%1]","time":"%2")").arg(QLatin1String(aDay), QLatin1String(aTime));
    if (aNote)
        rule += QStringLiteral(R"(,"note_id":"%1")").arg(QLatin1String(aNote));
    return rule + u'}';
}

// One date span with its rules as a JSON object. Unlike Rule, it adds no brackets: the caller
// writes the month tokens with them, as in "1 [APRIL] - 31 [OCTOBER]". The rules must be finished
// JSON objects, since they are only joined with commas.
QString Period(const char* aDate, const QStringList& aRules, const char* aNote = nullptr) {
    QString period = QStringLiteral(R"({"date":"%1")").arg(QLatin1String(aDate));
    // A null note leaves the key out altogether, rather than writing an empty one.
    if (aNote)
        period += QStringLiteral(R"(,"note_id":"%1")").arg(QLatin1String(aNote));
    return period + QStringLiteral(R"(,"rules":[)") + aRules.join(u',') + QStringLiteral("]}");
}

// The outer JSON object of one timetable, around periods made by Period. The id is written into
// the text and is also the key given to SetSchedule, so the callers below pass the same string
// twice and both must stay equal.
QString Schedule(const char* aId, const char* aNote, const QStringList& aPeriods) {
    QString schedule = QStringLiteral(R"({"id":"%1","sourcename":"Rijkswaterstaat",)"
                                      R"("sourceurl":"https://www.rijkswaterstaat.nl/water/vaarwegen",)"
                                      R"("sourcemodified":"2025-03-01 09:00:00")")
                           .arg(QLatin1String(aId));
    if (aNote)
        schedule += QStringLiteral(R"(,"note_id":"%1")").arg(QLatin1String(aNote));
    return schedule + QStringLiteral(R"(,"periods":[)") + aPeriods.join(u',') + QStringLiteral("]}");
}

} // namespace

// Builds one marker as "key=value" entries, each closed by a semicolon, on a single line. The
// properties form a small text of their own inside the prop entry: they are joined first and
// escaped as a whole afterwards, so their line breaks and equals signs cannot end the entry early.
QString DemoMarkerLine(const TDemoWork& aWork, const QString& aGroupType, int aIndex) {
    // The marker's properties, one "Key:Value" per line; the keys are the field keys.
    QStringList propLines{QStringLiteral("Name:") + aWork.Name,
                          QStringLiteral("Woonplaats:") + aWork.Place,
                          QStringLiteral("FairwayName:") + aWork.Waterway,
                          QStringLiteral("GroupType:") + aGroupType,
                          QStringLiteral("ImageIndex:0"),
                          QStringLiteral("ID:") + QString::number(aIndex)};
    // A work without a schedule gets no operating time property at all. Otherwise the value is an
    // id from DemoScheduleHeaderLines, not the timetable itself.
    if (!aWork.Schedule.isEmpty())
        propLines << TPOIFieldHelper::ToMarkerString(TPOIField::fldOperatingTimeID) + u':' + aWork.Schedule;
    // The facts follow in the order in which LockFacts, BridgeFacts and WithBridge added them.
    for (const auto& [field, value] : aWork.Facts)
        propLines << TPOIFieldHelper::ToMarkerString(field) + u':' + value;
    // The line breaks put in here are escaped two lines on: "Name:A" and "Woonplaats:B" end up as
    // "Name:A#13##10#Woonplaats:B".
    const QString props = propLines.join(QStringLiteral("\r\n"));
    QStringList entries;
    entries << QStringLiteral("name=") + EscapeMarkerText(aWork.Name)
            << QStringLiteral("desc=") + EscapeMarkerText(aWork.Place)
            << QStringLiteral("prop=") + EscapeMarkerText(props) << QStringLiteral("clickable=true")
            << QStringLiteral("visible=true") << QStringLiteral("lat=") + Real(aWork.Lat)
            << QStringLiteral("lng=") + Real(aWork.Lng)
            << QStringLiteral("title=") + EscapeMarkerText(aWork.Name);
    // The join puts semicolons between entries only, so the last one gets its own here.
    return entries.join(u';') + u';';
}

// Fills three stores, for tokens, notes and timetables, and returns their header lines in that
// order. The timetables hold only ids of tokens and notes, so a new rule or period needs its token
// or note in the tables here as well.
QStringList DemoScheduleHeaderLines() {
    TTokenService tokens;
    // Key, Dutch and English text. Besides the months the table holds the day groups that Rule
    // puts in brackets.
    const char* months[][3] = {
        {"JANUARY", "januari", "January"},
        {"FEBRUARY", "februari", "February"},
        {"MARCH", "maart", "March"},
        {"APRIL", "april", "April"},
        {"MAY", "mei", "May"},
        {"JUNE", "juni", "June"},
        {"JULY", "juli", "July"},
        {"AUGUST", "augustus", "August"},
        {"SEPTEMBER", "september", "September"},
        {"OCTOBER", "oktober", "October"},
        {"NOVEMBER", "november", "November"},
        {"DECEMBER", "december", "December"},
        {"MON_FRI", "ma t/m vr", "Mon to Fri"},
        {"MON_SAT", "ma t/m za", "Mon to Sat"},
        {"SAT", "za", "Sat"},
        {"SUN_HOL", "zo en feestdagen", "Sun and holidays"},
        {"DAILY", "dagelijks", "daily"},
    };
    for (const auto& m : months)
        tokens.SetToken(QLatin1String(m[0]),
                        QStringLiteral("NL=%1|EN=%2").arg(QLatin1String(m[1]), QLatin1String(m[2])));

    // Remarks in Dutch and English, found by the N_ ids that schedules, periods and rules give as
    // note_id.
    TTranslationService notes;
    const char* texts[][3] = {
        {"N_VHF18", "Aanmelden via marifoon kanaal 18. Actuele bediening op https://www.vaarweginformatie.nl",
         "Report on VHF channel 18. Current operation on https://www.vaarweginformatie.nl"},
        {"N_VHF20", "Aanmelden via marifoon kanaal 20.", "Report on VHF channel 20."},
        {"N_CONT", "Continu bediend", "Operated around the clock"},
        {"N_DEMAND", "Op afroep, 24 uur van tevoren aanvragen", "On request, 24 hours in advance"},
        {"N_SUMMER", "Zomerbediening voor de recreatievaart", "Summer service for pleasure craft"},
        {"N_WINTER", "Winterbediening: beperkte bedieningstijden", "Winter service: limited hours"},
        {"N_RUSH", "Geen bediening tijdens de spits (07:00 - 09:00 en 16:00 - 18:00)",
         "No openings during rush hours (07:00 - 09:00 and 16:00 - 18:00)"},
        {"N_TRAIN", "Bediening afgestemd op de dienstregeling", "Openings fitted to the timetable"},
    };
    for (const auto& t : texts)
        notes.SetTranslation(QLatin1String(t[0]),
                             QStringLiteral("NL=%1|EN=%2").arg(QLatin1String(t[1]), QLatin1String(t[2])));

    // Each id here is what a work's Schedule names, and several works may share one: OT_CONTINUOUS
    // serves three of the locks.
    TOperatingService schedules;
    schedules.SetSchedule(
        QStringLiteral("OT_CONTINUOUS"),
        Schedule("OT_CONTINUOUS", "N_VHF20",
                 {Period("1 [JANUARY] - 31 [DECEMBER]", {Rule("DAILY", "00:00 - 24:00", "N_CONT")})}));
    // The winter period runs across the turn of the year, from November to March, so its start
    // month is later than its end month.
    schedules.SetSchedule(
        QStringLiteral("OT_AFSLUITDIJK"),
        Schedule("OT_AFSLUITDIJK", "N_VHF18",
                 {Period("1 [APRIL] - 31 [OCTOBER]", {Rule("DAILY", "00:00 - 24:00", "N_CONT")}, "N_SUMMER"),
                  Period("1 [NOVEMBER] - 31 [MARCH]",
                         {Rule("MON_FRI", "06:00 - 22:00"), Rule("SAT", "08:00 - 20:00"),
                          Rule("SUN_HOL", "09:00 - 17:00", "N_DEMAND")},
                         "N_WINTER")}));
    // Here the winter is split at the turn of the year, because the two halves differ: October to
    // December has a rule for Sundays and holidays, January to March has none.
    schedules.SetSchedule(
        QStringLiteral("OT_KRABBERSGAT"),
        Schedule("OT_KRABBERSGAT", "N_VHF20",
                 {Period("1 [JANUARY] - 31 [MARCH]",
                         {Rule("MON_FRI", "07:00 - 19:00"), Rule("SAT", "09:00 - 17:00")}, "N_WINTER"),
                  Period("1 [APRIL] - 30 [SEPTEMBER]",
                         {Rule("MON_SAT", "06:00 - 22:00"), Rule("SUN_HOL", "08:00 - 20:00")}, "N_SUMMER"),
                  Period("1 [OCTOBER] - 31 [DECEMBER]",
                         {Rule("MON_FRI", "07:00 - 19:00"), Rule("SAT", "09:00 - 17:00"),
                          Rule("SUN_HOL", "10:00 - 16:00", "N_DEMAND")},
                         "N_WINTER")}));
    // Two rules for the same days leave a midday break: in April and May, Monday to Saturday,
    // 09:00 - 12:00 and 13:00 - 19:00 leave out the hour from 12:00. The winter period has a rule
    // for weekdays only, and the schedule as a whole carries no note.
    schedules.SetSchedule(
        QStringLiteral("OT_RECREATION"),
        Schedule(
            "OT_RECREATION", nullptr,
            {Period("1 [NOVEMBER] - 31 [MARCH]", {Rule("MON_FRI", "08:00 - 17:00", "N_DEMAND")}, "N_WINTER"),
             Period("1 [APRIL] - 31 [MAY]",
                    {Rule("MON_SAT", "09:00 - 12:00"), Rule("MON_SAT", "13:00 - 19:00"),
                     Rule("SUN_HOL", "10:00 - 18:00")}),
             Period("1 [JUNE] - 31 [AUGUST]", {Rule("DAILY", "08:00 - 20:00")}, "N_SUMMER"),
             Period("1 [SEPTEMBER] - 31 [OCTOBER]",
                    {Rule("MON_SAT", "09:00 - 12:00"), Rule("MON_SAT", "13:00 - 18:00"),
                     Rule("SUN_HOL", "10:00 - 17:00")})}));
    // The rush hours are told by the note alone; the weekday span itself runs through from 06:00
    // to 22:00.
    schedules.SetSchedule(
        QStringLiteral("OT_RAMSPOL"),
        Schedule("OT_RAMSPOL", "N_VHF18",
                 {Period("1 [JANUARY] - 31 [DECEMBER]",
                         {Rule("MON_FRI", "06:00 - 22:00", "N_RUSH"), Rule("SAT", "08:00 - 20:00"),
                          Rule("SUN_HOL", "10:00 - 18:00")})}));
    // Here the afternoon rush hours are left out of the spans: on weekdays nothing is listed
    // between 16:00 and 18:00, nor before 09:00.
    schedules.SetSchedule(
        QStringLiteral("OT_RUSHHOUR"),
        Schedule("OT_RUSHHOUR", nullptr,
                 {Period("1 [JANUARY] - 31 [DECEMBER]",
                         {Rule("MON_FRI", "09:00 - 16:00", "N_RUSH"), Rule("MON_FRI", "18:00 - 22:00"),
                          Rule("SAT", "07:00 - 22:00"), Rule("SUN_HOL", "09:00 - 21:00")})}));
    // Winter has no rule for Sundays and holidays, while summer has one.
    schedules.SetSchedule(
        QStringLiteral("OT_LEMMER"),
        Schedule(
            "OT_LEMMER", "N_VHF20",
            {Period("1 [APRIL] - 31 [OCTOBER]",
                    {Rule("MON_SAT", "07:00 - 21:00", "N_TRAIN"), Rule("SUN_HOL", "09:00 - 20:00")},
                    "N_SUMMER"),
             Period("1 [NOVEMBER] - 31 [MARCH]",
                    {Rule("MON_FRI", "07:00 - 19:00", "N_TRAIN"), Rule("SAT", "09:00 - 17:00", "N_DEMAND")},
                    "N_WINTER")}));

    return ServiceLines(tokens, QStringLiteral("TokenService"), QStringLiteral("TokenService")) +
           ServiceLines(notes, QStringLiteral("TranslationService"), QStringLiteral("TranslationService")) +
           ServiceLines(schedules, QStringLiteral("OperatingService"), QStringLiteral("OperatingService"));
}

// Replaces the characters that structure a marker line, ';', '=' and the two line end characters,
// by their decimal code between '#' signs: "a;b" becomes "a#59#b". Other characters pass
// unchanged, accented letters included.
QString EscapeMarkerText(const QString& aText) {
    QString out;
    for (QChar c : aText) {
        if (c == u';' || c == u'=' || c == u'\r' || c == u'\n')
            out += u'#' + QString::number(c.unicode()) + u'#';
        else
            out += c;
    }
    return out;
}

// Turns a lock's figures into marker facts, with lengths in metres and two decimals. The order of
// the arguments matters, as length, width, depth and clearance are all plain doubles and a swap
// would still compile.
TDemoFacts LockFacts(int aVHF, int aChambers, double aLength, double aWidth, double aDepth,
                     double aClearance) {
    TDemoFacts facts{{TPOIField::fldMarifoonkanaal, QString::number(aVHF)},
                     {TPOIField::fldSluis_ingangen, QString::number(aChambers)},
                     {TPOIField::fldSluis_max_lengte, Metres(aLength)},
                     {TPOIField::fldMax_breedte, Metres(aWidth)},
                     {TPOIField::fldSluis_max_diepte, Metres(aDepth)}};
    // Zero or less stands for no clearance to report, and the field is then left out instead of
    // being written as "0.00".
    if (aClearance > 0)
        facts.push_back({TPOIField::fldHeightLockOpened, Metres(aClearance)});
    return facts;
}

// The counterpart of LockFacts for bridges. Each bridge made here is marked as movable, so a fixed
// bridge would need another way in.
TDemoFacts BridgeFacts(int aVHF, int aType, int aOpenings, double aWidth, double aClosed, double aOpened) {
    TDemoFacts facts{{TPOIField::fldMarifoonkanaal, QString::number(aVHF)},
                     {TPOIField::fldBrug_beweegbaar, QStringLiteral("1")},
                     {TPOIField::fldBrug_type, QString::number(aType)},
                     {TPOIField::fldBrug_openingen, QString::number(aOpenings)},
                     {TPOIField::fldMax_breedte, Metres(aWidth)},
                     {TPOIField::fldHeightBridgeClosed, Metres(aClosed)}};
    // As with the clearance of a lock, a height of zero or less leaves the field out.
    if (aOpened > 0)
        facts.push_back({TPOIField::fldHeightBridgeOpened, Metres(aOpened)});
    return facts;
}

// Adds a movable bridge to a lock's facts, for a lock with a bridge across it. The facts come in
// by value, so the caller's list is untouched and calls can be nested as in DemoLocks. Only the
// closed height is added; the width stays the one LockFacts wrote.
TDemoFacts WithBridge(TDemoFacts aLock, int aType, double aClosed) {
    aLock.push_back({TPOIField::fldBrug_beweegbaar, QStringLiteral("1")});
    aLock.push_back({TPOIField::fldBrug_type, QString::number(aType)});
    aLock.push_back({TPOIField::fldHeightBridgeClosed, Metres(aClosed)});
    return aLock;
}

// The figures are those published for the works, rounded; the demo is no source for planning a
// passage.
const std::vector<TDemoWork>& DemoLocks() {
    // Built at the first call and kept until the program ends, so the returned reference stays
    // valid. In each entry the latitude comes before the longitude, the reverse of the coastline's
    // QPointF.
    static const std::vector<TDemoWork> locks = {
        {QStringLiteral("Lorentzsluizen"), QStringLiteral("Kornwerderzand"), QStringLiteral("Afsluitdijk"),
         53.0727, 5.3362, QStringLiteral("OT_AFSLUITDIJK"),
         WithBridge(LockFacts(18, 2, 136, 14, 4.5), 1, 5.60)},
        {QStringLiteral("Stevinsluizen"), QStringLiteral("Den Oever"), QStringLiteral("Afsluitdijk"), 52.9352,
         5.0453, QStringLiteral("OT_AFSLUITDIJK"), WithBridge(LockFacts(20, 1, 100, 12, 4.3), 1, 5.20)},
        {QStringLiteral("Krabbersgatsluizen"), QStringLiteral("Enkhuizen"), QStringLiteral("Krabbersgat"),
         52.6981, 5.2894, QStringLiteral("OT_KRABBERSGAT"),
         WithBridge(LockFacts(22, 2, 90, 12, 4.0), 1, 6.30)},
        {QStringLiteral("Naviduct"), QStringLiteral("Enkhuizen"), QStringLiteral("Krabbersgat"), 52.7017,
         5.2953, QStringLiteral("OT_KRABBERSGAT"), LockFacts(22, 2, 125, 12.5, 4.5)},
        {QStringLiteral("Houtribsluizen"), QStringLiteral("Lelystad"), QStringLiteral("Houtribdijk"), 52.5307,
         5.4363, QStringLiteral("OT_CONTINUOUS"), WithBridge(LockFacts(20, 2, 200, 16, 5.0), 1, 7.90)},
        {QStringLiteral("Oranjesluizen"), QStringLiteral("Amsterdam"), QStringLiteral("Buiten-IJ"), 52.3795,
         4.9538, QStringLiteral("OT_CONTINUOUS"), LockFacts(18, 4, 140, 18, 4.5)},
        {QStringLiteral("Prinses Margrietsluis"), QStringLiteral("Lemmer"),
         QStringLiteral("Prinses Margrietkanaal"), 52.8423, 5.7169, QStringLiteral("OT_CONTINUOUS"),
         LockFacts(20, 1, 200, 16, 4.7)},
        {QStringLiteral("Johan Frisosluis"), QStringLiteral("Stavoren"), QStringLiteral("Johan Frisokanaal"),
         52.8828, 5.3640, QStringLiteral("OT_RECREATION"),
         WithBridge(LockFacts(20, 1, 105, 12, 3.5), 1, 2.10)},
        {QStringLiteral("Roggebotsluis"), QStringLiteral("Kampen"), QStringLiteral("Drontermeer"), 52.5640,
         5.7880, QStringLiteral("OT_RECREATION"), LockFacts(20, 1, 80, 11, 3.5)},
    };
    return locks;
}

// The bridges in the same form as DemoLocks, likewise built once and returned by reference. The
// BridgeFacts calls give no opened height, only the closed one as the last figure.
const std::vector<TDemoWork>& DemoBridges() {
    static const std::vector<TDemoWork> bridges = {
        {QStringLiteral("Ramspolbrug"), QStringLiteral("Ens"), QStringLiteral("Ramsdiep"), 52.6232, 5.8581,
         QStringLiteral("OT_RAMSPOL"), BridgeFacts(18, 1, 2, 20, 12.50)},
        {QStringLiteral("Ketelbrug"), QStringLiteral("Ketelhaven"), QStringLiteral("Ketelmeer"), 52.5953,
         5.7453, QStringLiteral("OT_RAMSPOL"), BridgeFacts(18, 1, 2, 20, 12.90)},
        {QStringLiteral("Schellingwouderbrug"), QStringLiteral("Amsterdam"), QStringLiteral("Buiten-IJ"),
         52.3812, 4.9625, QStringLiteral("OT_RUSHHOUR"), BridgeFacts(18, 1, 1, 12, 9.10)},
        {QStringLiteral("Lemsterbrug"), QStringLiteral("Lemmer"), QStringLiteral("Lemstergeul"), 52.8452,
         5.7110, QStringLiteral("OT_LEMMER"), BridgeFacts(20, 1, 1, 10, 2.70)},
    };
    return bridges;
}

// Builds the lines of a layer file that come before its markers: the settings, the icons and the
// schedule stores. The GUID is a version 5 UUID, computed from the fixed namespace and the
// keyword, so a layer written again keeps its GUID, while two keywords give two different ones.
QStringList DemoLayerHeader(const QString& aGroupTypeKeyword, const QString& aCaption) {
    // The comparison is exact and case-sensitive; with any other keyword, "lock" included, the
    // layer gets the bridge sign and the bridge colour.
    const bool lock = aGroupTypeKeyword == QLatin1String("LOCK");
    QStringList header{
        QStringLiteral("Markers"),
        QStringLiteral("[GroupSettings]"),
        QStringLiteral("GroupType=") + aGroupTypeKeyword,
        QStringLiteral("GUID=") +
            QUuid::createUuidV5(QUuid(QStringLiteral("{6f1c2b1e-3d4a-4c55-9a8e-0b7d5e2f9c10}")),
                                aGroupTypeKeyword)
                .toString(QUuid::WithBraces)
                .toUpper(),
        QStringLiteral("Category=") + aGroupTypeKeyword.toUpper(),
        QStringLiteral("Caption=") + aCaption,
        QStringLiteral("Description=NL=Demo: ") + aCaption,
        QStringLiteral("Colofon=NL=Kustlijnen GSHHG, posities uit openbare bronnen"),
        QStringLiteral("Version=1"),
        QStringLiteral("ProductionVersion=1"),
        QStringLiteral("CanSearch=True"),
        QStringLiteral("CanList=True"),
        QStringLiteral("EnabledHint=True"),
        QStringLiteral("ShowHint=True"),
        QStringLiteral("ShowStatusBarHint=True"),
        QStringLiteral("ShowDetailedView=True"),
        QStringLiteral("ZIndex=10"),
        QStringLiteral("Show=True"),
        QStringLiteral("Clickable=True"),
        QStringLiteral("Visible=True"),
        QStringLiteral("Color=") + (lock ? QStringLiteral("$FF1F4E9A") : QStringLiteral("$FFB03A2E")),
        QStringLiteral("MaxZoom=20"),
        QStringLiteral("MinZoom=8"),
        QStringLiteral("ShowInBoundsRect=True"),
        QStringLiteral("InitialVisible=True"),
        // A click opens the marker's info box, a double click its details.
        QStringLiteral("UseOnMarkerClick=True"),
        QStringLiteral("UseOnMarkerDblClick=True"),
        QStringLiteral("[MarkerSettings]"),
        QStringLiteral("Clickable=True"),
        QStringLiteral("Color=") + (lock ? QStringLiteral("$FF1F4E9A") : QStringLiteral("$FFB03A2E")),
        QStringLiteral("Scale=1"),
        QStringLiteral("[ImageSettings]"),
        QStringLiteral("AnchorType=8"),
        QStringLiteral("[BitmapSettings]"),
    };
    // These lines must follow directly on the "[BitmapSettings]" that ends the list above. The
    // colour is the one written there as text, "$FF1F4E9A" being opaque 1F 4E 9A, so a change has
    // to be made in both forms.
    header << IconLines(lock, lock ? QColor(0x1F, 0x4E, 0x9A) : QColor(0xB0, 0x3A, 0x2E));
    header << DemoScheduleHeaderLines();
    return header;
}

// Writes one layer file and reports what went into it. Each work either counts in Written or is
// named with its reason in Dropped. A failed write raises EDemoDataError, so the caller then gets
// no result.
TDemoLayerResult WriteDemoLayer(const QString& aFilename, const QString& aGroupTypeKeyword,
                                const QString& aCaption, const std::vector<TDemoWork>& aWorks,
                                const TDemoCoastline& aCoast) {
    TDemoLayerResult result;
    const QStringList header = DemoLayerHeader(aGroupTypeKeyword, aCaption);
    QStringList markers;
    int index = 0;
    for (const TDemoWork& work : aWorks) {
        // Counted before the checks, so a work's ID is its place in the table whatever the region
        // is: if the second of three is dropped, the others keep 1 and 3.
        ++index;
        // Tested before the distance, so a work beyond the region is reported as such and not by
        // its distance to shores that belong to another area. A work exactly on the region's edge
        // counts as inside.
        if (!aCoast.Region().Contains(work.Lat, work.Lng)) {
            result.Dropped << work.Name + QStringLiteral(": outside the chart");
            continue;
        }
        const double distance = aCoast.DistanceToShore(work.Lat, work.Lng);
        // A work exactly at the limit is kept. The test catches positions that do not fit the
        // coastline, since a lock or bridge stands at a shore.
        if (distance > cMaxShoreDistanceM) {
            result.Dropped << work.Name +
                                  QStringLiteral(": %1 m from the nearest shore").arg(qRound(distance));
            continue;
        }
        markers << DemoMarkerLine(work, aGroupTypeKeyword, index);
        ++result.Written;
    }
    // The join puts no line end after the last header line, so the marker section brings its own
    // in front. Without any marker the file is still written, with its header and an empty
    // section.
    const QString text = header.join(QStringLiteral("\r\n")) + QStringLiteral("\r\n[StartMarkers]\r\n") +
                         markers.join(QStringLiteral("\r\n")) + QStringLiteral("\r\n");
    QString error;
    // The three bytes put in front are the UTF-8 byte order mark.
    if (!WriteFileAtomically(aFilename, "\xEF\xBB\xBF" + text.toUtf8(), &error))
        throw EDemoDataError(QStringLiteral("cannot write %1: %2").arg(aFilename, error));
    return result;
}

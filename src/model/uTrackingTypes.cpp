/*
 * Implements a recorded fix and the ordered list that holds such fixes: binary storage, sailed
 * distance, repair of wrong hours and a text table for the clipboard. A point reaches its
 * neighbours through its parent list, which searches for it by address. The list keeps a cursor to
 * a current point, and adding, loading and even asking for the first or last point move it.
 * Distance grows leg by leg as points are added and is summed afresh after loading. Changes are
 * flagged on the list for adding and clearing, and on the point for edits.
 */
#include "uTrackingTypes.h"

#include "TPUMar1.h"
#include "uFMX.ClipboardUtils.h"
#include "uFormatSettings.h"

#include <QBuffer>
#include <QStringList>
#include <QtEndian>

#include <algorithm>
#include <bit>
#include <cmath>
#include <stdexcept>

namespace {

// NaN counts as different even from NaN, so setting a value to NaN always marks the point as
// changed.
bool Differs(double a, double b) {
    return std::isnan(a) || std::isnan(b) || a != b;
}

constexpr qint64 cMSPerHour = 3600000;

// Milliseconds of the day of a date-time, rounded to the millisecond.
qint64 MSOfDay(TDateTime aValue) {
    const double day = std::floor(aValue);
    return std::llround((aValue - day) * MSPerDay);
}

// A time less than half a millisecond before midnight rounds up to 86400000 ms, which would be
// hour 24; the modulo turns it into 0.
int HourOf(TDateTime aValue) {
    return static_cast<int>((MSOfDay(aValue) / cMSPerHour) % 24);
}

// Milliseconds from a to b, 64-bit: a track may run for months.
qint64 MSBetween(TDateTime a, TDateTime b) {
    // The result is negative when b is earlier than a. A 32-bit count would overflow after about
    // 24.8 days.
    return std::llround((b - a) * MSPerDay);
}

// A sequential device cannot tell its size, so -1 means unknown and the caller skips its size
// check.
qint64 BytesLeft(const TStream& aStream) {
    if (aStream.isSequential())
        return -1;
    return aStream.size() - aStream.pos();
}

} // namespace

// ---- TTrackpoint -----------------------------------------------------------------------

TTrackpoint::TTrackpoint(double aLat, double aLng, double aSpeed, double aCourse, double aHeading)
    : TGeoPoint(aLat, aLng), fDateTimeUTC(NowLocal()), fSpeed(aSpeed), fCourse(aCourse), fHeading(aHeading) {}

void TTrackpoint::Assign(const TObject* aSrc) {
    TGeoPoint::Assign(aSrc);
    if (const auto* src = dynamic_cast<const TTrackpoint*>(aSrc)) {
        fDateTimeUTC = src->fDateTimeUTC;
        fSpeed = src->fSpeed;
        fCourse = src->fCourse;
    }
}

// The order of the fields is the file layout. LoadFromStream and LoadFromRecord read the same
// order, so all three have to change together.
void TTrackpoint::ToStream(TStream* aStream) const {
    if (!aStream)
        return;
    TGeoPoint::ToStream(aStream);
    WriteDateTime(*aStream, fDateTimeUTC);
    WriteDouble(*aStream, fSpeed);
    WriteDouble(*aStream, fCourse);
    WriteDouble(*aStream, fHeading);
    WriteDouble(*aStream, fXTE);
    WriteDouble(*aStream, fATD);
}

void TTrackpoint::LoadFromStream(TStream* aStream) {
    if (!aStream)
        return;
    TGeoPoint::LoadFromStream(aStream);
    fDateTimeUTC = ReadDateTime(*aStream);
    fSpeed = ReadDouble(*aStream);
    fCourse = ReadDouble(*aStream);
    fHeading = ReadDouble(*aStream);
    fXTE = ReadDouble(*aStream);
    fATD = ReadDouble(*aStream);
}

static_assert(TTrackpoint::cMinRecordSize == TGeoPoint::cStoredSize + 6 * 8,
              "a record is the position and six doubles");

// Decodes one record from memory, without a length check: aRecord must hold cMinRecordSize bytes.
// The base class takes the position part, then six little-endian doubles follow from offset
// cStoredSize. The fields are set directly rather than through the setters, so that loading does
// not count as an edit.
void TTrackpoint::LoadFromRecord(const char* aRecord) {
    TGeoPoint::LoadFromRecord(aRecord);
    const char* values = aRecord + cStoredSize;
    const auto next = [&values] {
        const double v = std::bit_cast<double>(qFromLittleEndian<std::uint64_t>(values));
        values += 8;
        return v;
    };
    fDateTimeUTC = next();
    fSpeed = next();
    fCourse = next();
    fHeading = next();
    fXTE = next();
    fATD = next();
}

// Like the setters below, it does nothing for an equal value, so only a real change raises the
// flag.
void TTrackpoint::SetDateTimeUTC(TDateTime aValue) {
    if (!Differs(fDateTimeUTC, aValue))
        return;
    fDateTimeUTC = aValue;
    SetHasChanged();
}

void TTrackpoint::SetSpeed(double aValue) {
    if (!Differs(fSpeed, aValue))
        return;
    fSpeed = aValue;
    SetHasChanged();
}

void TTrackpoint::SetCourse(double aValue) {
    if (!Differs(fCourse, aValue))
        return;
    fCourse = aValue;
    SetHasChanged();
}

void TTrackpoint::SetHeading(double aValue) {
    if (!Differs(fHeading, aValue))
        return;
    fHeading = aValue;
    SetHasChanged();
}

void TTrackpoint::SetXTE(double aValue) {
    if (!Differs(fXTE, aValue))
        return;
    fXTE = aValue;
    SetHasChanged();
}

void TTrackpoint::SetATD(double aValue) {
    if (!Differs(fATD, aValue))
        return;
    fATD = aValue;
    SetHasChanged();
}

// Null at the end of the list or for a point without a list. A point that names a list which does
// not contain it raises out_of_range. Each call searches the list from the start, so walking a
// long track this way is slow.
TTrackpoint* TTrackpoint::Next() const {
    if (!fParentList)
        return nullptr;
    const int i = fParentList->IndexOf(this);
    if (i < 0)
        throw std::out_of_range("List index out of bounds (-1)");
    if (fParentList->Last() == this)
        return nullptr;
    return fParentList->Items(i + 1);
}

TTrackpoint* TTrackpoint::Previous() const {
    if (!fParentList)
        return nullptr;
    const int i = fParentList->IndexOf(this);
    if (i < 0)
        throw std::out_of_range("List index out of bounds (-1)");
    if (fParentList->First() == this)
        return nullptr;
    return fParentList->Items(i - 1);
}

int TTrackpoint::Hour() const {
    return HourOf(fDateTimeUTC);
}

// Swaps only the hour: the date, minutes, seconds and milliseconds stay. 13:20:05 with aHour 12
// becomes 12:20:05 on the same day. It goes through SetDateTimeUTC, so the point is marked as
// changed.
void TTrackpoint::SetHour(int aHour) {
    const double day = std::floor(fDateTimeUTC);
    const qint64 withinHour = MSOfDay(fDateTimeUTC) % cMSPerHour;
    SetDateTimeUTC(day + static_cast<double>(aHour * cMSPerHour + withinHour) / MSPerDay);
}

// The modulo lets midnight pass as a normal step: after 23 comes (23 + 1) % 24 = 0.
bool IsExpectedHourChange(int PrevHour, int CurrHour) {
    return CurrHour == (PrevHour + 1) % 24;
}

// Repairs an hour that jumps away and later comes back; returns 1 when it did. With hours 10, 14,
// 14, 10 the second point skips the equal 14, finds 10 again and is set to 10. With 10, 12, 13 the
// first different hour is not the previous one, so the jump is taken as a real gap and kept. It is
// also kept when the list ends before any other hour appears. The first point has nothing to
// compare with and is never changed.
int TTrackpoint::CleanData() {
    const TTrackpoint* prev = Previous();
    if (!prev)
        return 0;
    const int prevHour = prev->Hour();
    const int currHour = Hour();
    if (currHour == prevHour || IsExpectedHourChange(prevHour, currHour))
        return 0;
    for (const TTrackpoint* p = Next(); p; p = p->Next()) {
        const int h = p->Hour();
        if (h == currHour)
            continue;
        if (h != prevHour)
            return 0;
        SetHour(prevHour);
        return 1;
    }
    return 0;
}

// ---- TTrackpoints ----------------------------------------------------------------------

TTrackpoints::TTrackpoints(bool aOwnsObjects) : fOwnsObjects(aOwnsObjects) {}

TTrackpoints::~TTrackpoints() {
    FreeAll();
}

// Deletes the points only when the list owns them, but empties the list either way. The cursor is
// left as it is, so callers have to deal with it.
void TTrackpoints::FreeAll() {
    if (fOwnsObjects)
        for (TTrackpoint* p : fItems)
            delete p;
    fItems.clear();
}

// Besides returning the point this moves the cursor to it, as Last does. An empty list raises
// instead of returning null.
TTrackpoint* TTrackpoints::First() {
    if (fItems.empty())
        throw std::out_of_range("List index out of bounds (0)");
    fCursor = fItems.front();
    return fCursor;
}

TTrackpoint* TTrackpoints::Last() {
    if (fItems.empty())
        throw std::out_of_range("List index out of bounds (-1)");
    fCursor = fItems.back();
    return fCursor;
}

// An owning list deletes the point later, so the same point must not be added twice. Null is
// ignored.
void TTrackpoints::AddPoint(TTrackpoint* aPoint) {
    if (!aPoint)
        return;
    fItems.push_back(aPoint);
    aPoint->SetParentList(this);
    fCursor = aPoint;
    fHasChanged = true;
    // Three zeros stand for no previous position, so the first point of an empty list adds no
    // distance.
    const bool havePrevious = !(fPrevLat == 0 && fPrevLng == 0 && fPrevAlt == 0);
    if (havePrevious)
        fDistanceTraveled += LOXODROOMVERHEID(fPrevLat, fPrevLng, aPoint->Latitude(), aPoint->Longitude());
    fPrevLat = aPoint->Latitude();
    fPrevLng = aPoint->Longitude();
    fPrevAlt = aPoint->Altitude();
}

void TTrackpoints::ClearPoints() {
    // The cursor may point at a freed point now; the recorder sets a new one with the next
    // point it adds, and nothing reads it in between.
    if (fCursor && fOwnsObjects)
        fCursor = nullptr;
    FreeAll();
    fPrevLat = fPrevLng = fPrevAlt = 0;
    fDistanceTraveled = 0;
    fHasChanged = true;
}

// Replaces the running total by the sum over all neighbouring pairs; an empty list or a single
// point gives 0.
double TTrackpoints::CalcDistanceTraveled() {
    double sum = 0;
    for (std::size_t i = 1; i < fItems.size(); ++i)
        sum += LOXODROOMVERHEID(fItems[i - 1]->Latitude(), fItems[i - 1]->Longitude(), fItems[i]->Latitude(),
                                fItems[i]->Longitude());
    fDistanceTraveled = sum;
    return sum;
}

// Minutes between the first and last fix, cut to whole seconds first: 90900 ms counts as 90 s and
// gives 1.5. Leaves the cursor on the last point.
double TTrackpoints::GetDuration() {
    if (fItems.size() < 2)
        return 0;
    const TDateTime first = First()->DateTimeUTC();
    const TDateTime last = Last()->DateTimeUTC();
    return static_cast<double>(MSBetween(first, last) / 1000) / 60.0;
}

// An index outside the list clears the cursor and returns null rather than raising.
TTrackpoint* TTrackpoints::SetCursorTo(int aIndex) {
    fCursor = aIndex >= 0 && aIndex < Count() ? fItems[static_cast<std::size_t>(aIndex)] : nullptr;
    return fCursor;
}

int TTrackpoints::IndexOf(const TTrackpoint* aPoint) const {
    const auto it = std::find(fItems.begin(), fItems.end(), aPoint);
    return it == fItems.end() ? -1 : static_cast<int>(it - fItems.begin());
}

int TTrackpoints::CleanData() {
    // The same rule as TTrackpoint::CleanData, point by point in order, without walking the
    // list again for every point: the deciding point of point i is the first later point
    // whose hour differs from i's own, and the points after i are still unrepaired when i
    // is looked at, so those indexes can be found once, from the end.
    const std::size_t n = fItems.size();
    // Also guards the code below, where n - 1 would wrap around for an empty list.
    if (n < 2)
        return 0;
    std::vector<int> hours(n);
    for (std::size_t i = 0; i < n; ++i)
        hours[i] = fItems[i]->Hour();
    std::vector<std::size_t> decider(n, n); // n: the list ends first
    // Runs from the last but one point down to 0; the last point keeps n. Hours 10, 14, 14, 10
    // give the deciders 1, 3, 3, 4.
    for (std::size_t i = n - 1; i-- > 0;)
        decider[i] = hours[i + 1] != hours[i] ? i + 1 : decider[i + 1];
    int repaired = 0;
    int prevHour = hours[0];
    for (std::size_t i = 1; i < n; ++i) {
        const int currHour = hours[i];
        int finalHour = currHour;
        // In that example points 1 and 2 both look at index 3, find the previous hour 10 there and
        // are repaired, so the result is 2.
        if (currHour != prevHour && !IsExpectedHourChange(prevHour, currHour) && decider[i] < n &&
            hours[decider[i]] == prevHour) {
            fItems[i]->SetHour(prevHour);
            finalHour = prevHour;
            ++repaired;
        }
        // The next point is compared with the repaired hour, as Previous would report it, while
        // hours keeps the original values that the deciders refer to.
        prevHour = finalHour;
    }
    return repaired;
}

// One row per point, with the time to the next fix and a mark when that time is unusual. Fewer
// than two points have no interval and give an empty text.
QString TTrackpoints::ClipboardText() const {
    const std::size_t n = fItems.size();
    if (n < 2)
        return {};
    const qint64 total = std::llabs(MSBetween(fItems.front()->DateTimeUTC(), fItems.back()->DateTimeUTC()));
    const qint64 average = total / static_cast<qint64>(n - 1);
    // The accepted range is half the average either side. Gaps of 1000, 1000 and 4000 ms average
    // 2000, so the range is 1000 to 3000, limits included, and only the 4000 is marked.
    const qint64 low = average - average / 2;
    const qint64 high = average + average / 2;
    const TFormatSettings& fs = DefaultFormatSettings();
    const QChar sep = fs.DecimalSeparator.isNull() ? QChar(u'.') : fs.DecimalSeparator;
    const auto num = [&](double v) {
        QString t = QString::number(v, 'f', 2);
        if (sep != u'.')
            t.replace(u'.', sep);
        return t;
    };
    QString text =
        QStringLiteral("DateTime, Speed, Course, Heading, XTE, ATD, Duration (ms), OutOfThreshold\r\n");
    for (std::size_t i = 0; i < n; ++i) {
        const TTrackpoint* p = fItems[i];
        // The last point has no next fix and gets 0. A fix that is earlier than the one before it
        // gives a negative duration, which falls below the range.
        const qint64 duration = i + 1 < n ? MSBetween(p->DateTimeUTC(), fItems[i + 1]->DateTimeUTC()) : 0;
        const bool out = duration < low || duration > high;
        text += QStringList{FormatDateTime(QStringLiteral("yyyymmdd hh:nn:ss:zzz"), p->DateTimeUTC(), fs),
                            num(p->Speed()),
                            num(p->Course()),
                            num(p->Heading()),
                            num(p->XTE()),
                            num(p->ATD()),
                            QString::number(duration),
                            out ? QStringLiteral("YES") : QString()}
                    .join(QStringLiteral(", ")) +
                QStringLiteral("\r\n");
    }
    return text;
}

// With fewer than two points the clipboard keeps what it had. The leading :: in the call picks the
// free function; without it the name would find this method.
void TTrackpoints::CopyToClipboard() const {
    if (fItems.size() < 2)
        return;
    ::CopyToClipboard(ClipboardText());
}

// Writes the count first, because LoadFromStream needs it to know how many records follow. The
// list's own change flag is left to SaveToStream.
void TTrackpoints::ToStream(TStream* aStream) {
    if (!aStream)
        return;
    WriteInteger(*aStream, static_cast<std::int32_t>(fItems.size()));
    for (TTrackpoint* p : fItems)
        p->SaveToStream(aStream);
}

void TTrackpoints::SaveToStream(TStream* aStream) {
    if (!aStream)
        return;
    ToStream(aStream);
    fHasChanged = false;
}

void TTrackpoints::LoadFromStream(TStream* aStream) {
    if (!aStream)
        return;
    // Cleared before the points are freed, so the cursor does not point at a deleted one if
    // reading raises below.
    fCursor = nullptr;
    FreeAll();
    const std::int32_t count = ReadInteger(*aStream);
    const qint64 left = BytesLeft(*aStream);
    // Checked before reserve, so a damaged count cannot ask for a huge amount of memory. The
    // product is taken in 64 bits because it can exceed 32.
    if (count < 0 || (left >= 0 && static_cast<qint64>(count) * TTrackpoint::cMinRecordSize > left))
        throw EReadError(
            QStringLiteral("Stream read error: track point count %1 is more than the stream can hold")
                .arg(count));
    fItems.reserve(static_cast<std::size_t>(count));
    // A valid record is always cMinRecordSize bytes (the GUID text has 38 characters), so the
    // records are read in blocks and decoded straight from memory: a file device asks the
    // system for its size at every string it reads, and a stream read per field cost more
    // than the point itself.
    constexpr std::int32_t cBlock = 4096;
    // The inner loop advances i, so there is no step here. A count of 10000 is read as 4096, 4096
    // and 1808 records.
    for (std::int32_t i = 0; i < count;) {
        const std::int32_t n = std::min(cBlock, count - i);
        const QByteArray bytes = aStream->read(static_cast<qint64>(n) * TTrackpoint::cMinRecordSize);
        if (bytes.size() != static_cast<qsizetype>(n) * TTrackpoint::cMinRecordSize)
            throw EReadError();
        for (std::int32_t k = 0; k < n; ++k, ++i) {
            // The unique_ptr frees the point if decoding raises. Points already in the list stay
            // there.
            auto point = std::make_unique<TTrackpoint>(TGeoPoint::TForLoading{});
            try {
                point->LoadFromRecord(bytes.constData() +
                                      static_cast<qsizetype>(k) * TTrackpoint::cMinRecordSize);
            } catch (const EReadError&) {
                throw EReadError(QStringLiteral("Stream read error: damaged track point record"));
            }
            point->SetParentList(this);
            // The reserve above leaves room for every point, so push_back does not have to
            // allocate after the pointer has been released.
            fItems.push_back(point.release());
        }
    }
    fCursor = fItems.empty() ? nullptr : fItems.back();
    // The points went in without AddPoint, so no distance has been added up yet.
    CalcDistanceTraveled();
    fPrevLat = fPrevLng = fPrevAlt = 0;
    fHasChanged = false;
}

// An edit to a point sets no flag here, so the points are asked as well; an unchanged track is
// walked to its end.
bool TTrackpoints::GetHasChanged() const {
    if (fHasChanged)
        return true;
    for (const TTrackpoint* p : fItems)
        if (p->GetHasChanged())
            return true;
    return false;
}

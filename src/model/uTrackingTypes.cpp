#include "uTrackingTypes.h"

#include "TPUMar1.h"

#include <QtEndian>

#include <algorithm>
#include <bit>
#include <cmath>
#include <stdexcept>

namespace {

bool Differs(double a, double b) {
    return std::isnan(a) || std::isnan(b) || a != b;
}

qint64 BytesLeft(const TStream& aStream) {
    if (aStream.isSequential())
        return -1;
    return aStream.size() - aStream.pos();
}

} // namespace

// ---- TTrackpoint -----------------------------------------------------------------------

TTrackpoint::TTrackpoint(double aLat, double aLng, double aSpeed, double aCourse, double aHeading)
    : TGeoPoint(aLat, aLng), fDateTimeUTC(NowLocal()), fSpeed(aSpeed), fCourse(aCourse), fHeading(aHeading) {}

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

void TTrackpoint::SetDateTimeUTC(TDateTime aValue) {
    if (!Differs(fDateTimeUTC, aValue))
        return;
    fDateTimeUTC = aValue;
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

// ---- TTrackpoints ----------------------------------------------------------------------

TTrackpoints::TTrackpoints(bool aOwnsObjects) : fOwnsObjects(aOwnsObjects) {}

TTrackpoints::~TTrackpoints() {
    FreeAll();
}

void TTrackpoints::FreeAll() {
    if (fOwnsObjects)
        for (TTrackpoint* p : fItems)
            delete p;
    fItems.clear();
}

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

void TTrackpoints::AddPoint(TTrackpoint* aPoint) {
    if (!aPoint)
        return;
    fItems.push_back(aPoint);
    aPoint->SetParentList(this);
    fCursor = aPoint;
    fHasChanged = true;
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

double TTrackpoints::CalcDistanceTraveled() {
    double sum = 0;
    for (std::size_t i = 1; i < fItems.size(); ++i)
        sum += LOXODROOMVERHEID(fItems[i - 1]->Latitude(), fItems[i - 1]->Longitude(), fItems[i]->Latitude(),
                                fItems[i]->Longitude());
    fDistanceTraveled = sum;
    return sum;
}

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
    fCursor = nullptr;
    FreeAll();
    const std::int32_t count = ReadInteger(*aStream);
    const qint64 left = BytesLeft(*aStream);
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
    for (std::int32_t i = 0; i < count;) {
        const std::int32_t n = std::min(cBlock, count - i);
        const QByteArray bytes = aStream->read(static_cast<qint64>(n) * TTrackpoint::cMinRecordSize);
        if (bytes.size() != static_cast<qsizetype>(n) * TTrackpoint::cMinRecordSize)
            throw EReadError();
        for (std::int32_t k = 0; k < n; ++k, ++i) {
            auto point = std::make_unique<TTrackpoint>(TGeoPoint::TForLoading{});
            try {
                point->LoadFromRecord(bytes.constData() +
                                      static_cast<qsizetype>(k) * TTrackpoint::cMinRecordSize);
            } catch (const EReadError&) {
                throw EReadError(QStringLiteral("Stream read error: damaged track point record"));
            }
            point->SetParentList(this);
            fItems.push_back(point.release());
        }
    }
    fCursor = fItems.empty() ? nullptr : fItems.back();
    CalcDistanceTraveled();
    fPrevLat = fPrevLng = fPrevAlt = 0;
    fHasChanged = false;
}

bool TTrackpoints::GetHasChanged() const {
    if (fHasChanged)
        return true;
    for (const TTrackpoint* p : fItems)
        if (p->GetHasChanged())
            return true;
    return false;
}

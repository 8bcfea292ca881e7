/*
 * Implements a named route point and the ordered list that holds it. A point keeps a plain pointer
 * to its list and finds its own place there by search; neighbours, legs and distances along the
 * route all build on that index. The list reports additions and removals through Notify, which
 * sets its change mark, and combines that mark with those of its points. Both classes write and
 * read a stream form, which CopyFrom also uses to duplicate a list, and the list converts to and
 * from comma text as well.
 */
#include "uWaypoint.h"

#include "TPUMar1.h"
#include "uFormat.h"
#include "uGuardedCall.h"
#include "uJSONUtils.h"
#include "uLogging.h"
#include "uSharedFormatSettings.h"

#include <QBuffer>

#include <algorithm>

// ---- TWaypoint ----------------------------------------------------------------------------

TWaypoint::TWaypoint(double aLat, double aLng) : TGeoPoint(aLat, aLng) {}

// A source that is not a TWaypoint contributes only what the base class takes from it. The list
// pointer is not copied, so the target keeps its own place in its own list.
void TWaypoint::Assign(const TObject* aSrc) {
    TGeoPoint::Assign(aSrc);
    if (const auto* src = dynamic_cast<const TWaypoint*>(aSrc)) {
        fName = src->fName;
        fSource = src->fSource;
        SetTagString(src->TagString());
    }
}

void TWaypoint::Clear() {
    TGeoPoint::Clear();
    fName.clear();
}

void TWaypoint::SetName(const QString& aValue) {
    // An equal name must not set the change mark, because the list's GetHasChanged would then
    // report a change that never happened.
    if (aValue == fName)
        return;
    fName = aValue;
    SetHasChanged();
}

void TWaypoint::SetSource(TWaypointSource aValue) {
    if (aValue == fSource)
        return;
    fSource = aValue;
    SetHasChanged();
}

void TWaypoint::ToStream(TStream* aStream) const {
    if (!aStream)
        return;
    // LoadFromStream reads these parts back in exactly this order, so both methods have to change
    // together.
    TGeoPoint::ToStream(aStream);
    WriteString(*aStream, fName);
    WriteBoolean(*aStream, fUserRenamed);
    WriteInteger(*aStream, static_cast<std::int32_t>(fSource));
}

void TWaypoint::LoadFromStream(TStream* aStream) {
    if (!aStream)
        return;
    TGeoPoint::LoadFromStream(aStream);
    fName = ReadString(*aStream);
    fUserRenamed = ReadBoolean(*aStream);
    // Read as a full integer and checked before the cast: 3 is accepted as wsMap, while 4 or -1
    // becomes wsNone.
    const std::int32_t source = ReadInteger(*aStream);
    // An ordinal this program never wrote says nothing about the origin.
    fSource = source >= 0 && source <= static_cast<std::int32_t>(TWaypointSource::wsMap)
                  ? static_cast<TWaypointSource>(source)
                  : TWaypointSource::wsNone;
}

QString TWaypoint::JSONMembers() const {
    // The leading comma relies on the base class supplying at least one member before it.
    return TGeoPoint::JSONMembers() + QStringLiteral(",\"Name\":") + JSONQuote(fName);
}

void TWaypoint::FromJSON(const QString& aJSON) {
    TGeoPoint::FromJSON(aJSON);
    const QString text = aJSON.trimmed();
    if (text.isEmpty())
        return;
    TJSONValue json;
    if (!TryParseJSONValue(text, json) || !json.is_object())
        return;
    // Without a "Name" member the present name stays. A value that is not a string is taken as its
    // JSON text, so the number 12 becomes the name "12".
    if (const auto it = json.find("Name"); it != json.end())
        SetName(QString::fromStdString(it->is_string() ? it->get<std::string>() : it->dump()));
}

QString TWaypoint::DisplayName(TMask aFormatLat, TMask aFormatLng, TLanguage aLanguage) const {
    // Tested before the name, so even a named point shows nothing while it has no position.
    if (NoPositionAvailable())
        return QString();
    if (!fName.isEmpty())
        return fName;
    return PositionAsString(Latitude(), Longitude(), aFormatLat, aFormatLng, aLanguage);
}

void TWaypoint::UpdateName(TMask aFormatLat, TMask aFormatLng, TLanguage aLanguage) {
    switch (fSource) {
    case TWaypointSource::wsGPS:
    case TWaypointSource::wsMap:
        if (!fUserRenamed)
            fName = PositionAsString(Latitude(), Longitude(), aFormatLat, aFormatLng, aLanguage);
        break;
    case TWaypointSource::wsDatabase:
        // The test makes repeated calls harmless: "Haven" becomes "Haven (*)" and then stays that
        // way.
        if (!fName.endsWith(QLatin1String("(*)")))
            fName += QStringLiteral(" (*)");
        break;
    case TWaypointSource::wsNone:
        break;
    }
}

int TWaypoint::Index() const {
    // A linear search on each call. Next, Previous and the distance methods all pass through here,
    // so asking each point of a long list for its neighbour takes quadratic time.
    return fParentList ? fParentList->IndexOf(this) : -1;
}

bool TWaypoint::IsFirst() const {
    return fParentList && Index() == 0;
}

bool TWaypoint::IsLast() const {
    // The count test matters for an empty list: Index gives -1 there, which would equal Count() -
    // 1.
    return fParentList && fParentList->Count() > 0 && Index() == fParentList->Count() - 1;
}

TWaypoint* TWaypoint::Next() const {
    const int i = Index();
    // The index is tested first because -1 also stands for a missing list, and fParentList may be
    // read only after that.
    if (i < 0 || i + 1 >= fParentList->Count())
        return nullptr;
    return fParentList->Items(i + 1);
}

TWaypoint* TWaypoint::Previous() const {
    const int i = Index();
    // Covers both the first point (0) and a point outside any list (-1).
    if (i <= 0)
        return nullptr;
    return fParentList->Items(i - 1);
}

double TWaypoint::GetDistanceToNextWpt() const {
    const TWaypoint* next = Next();
    // Two points at the same position can also give 0; HasNext tells that case from a missing
    // neighbour.
    return next ? DistanceTo(next->Latitude(), next->Longitude()) : 0;
}

double TWaypoint::GetBearingToNextWpt() const {
    const TWaypoint* next = Next();
    return next ? BearingTo(next->Latitude(), next->Longitude()) : 0;
}

double TWaypoint::GetDistanceToPrevWpt() const {
    const TWaypoint* prev = Previous();
    return prev ? DistanceTo(prev->Latitude(), prev->Longitude()) : 0;
}

double TWaypoint::GetBearingToPrevWpt() const {
    const TWaypoint* prev = Previous();
    return prev ? BearingTo(prev->Latitude(), prev->Longitude()) : 0;
}

namespace {
// The rhumb-line length of the legs from index aFrom to index aTo of the list.
double LegsBetween(const TWaypoints& aList, int aFrom, int aTo) {
    double sum = 0;
    // Adds aTo - aFrom legs: from 1 to 3 these are 1-2 and 2-3. Equal indexes add nothing, which
    // is how the last point gets 0 as its distance to the end.
    for (int i = aFrom; i < aTo; ++i) {
        const TWaypoint* a = aList.Items(i);
        const TWaypoint* b = aList.Items(i + 1);
        sum += LOXODROOMVERHEID(a->Latitude(), a->Longitude(), b->Latitude(), b->Longitude());
    }
    return sum;
}
} // namespace

double TWaypoint::GetDistanceToFirstWpt() const {
    const int index = Index();
    // Index 0 and -1 both end here with 0, so the list pointer is used only when it is set.
    return index > 0 ? LegsBetween(*fParentList, 0, index) : 0;
}

double TWaypoint::GetDistanceToLastWpt() const {
    const int index = Index();
    return index >= 0 ? LegsBetween(*fParentList, index, fParentList->Count() - 1) : 0;
}

// ---- TWaypoints ---------------------------------------------------------------------------

TWaypoints::TWaypoints(bool aOwnsObjects) : fOwnsObjects(aOwnsObjects) {}

// Frees the points directly and not through Delete, so no notifications are sent; an override of
// Notify in a derived class could no longer be reached from here anyway.
TWaypoints::~TWaypoints() {
    if (fOwnsObjects)
        for (TWaypoint* w : fItems)
            delete w;
}

// An override has to call this one, or additions and removals no longer mark the list as changed.
void TWaypoints::Notify(TWaypoint*, TListNotification) {
    fHasChanged = true;
}

int TWaypoints::IndexOf(const TWaypoint* aWpt) const {
    const auto it = std::find(fItems.begin(), fItems.end(), aWpt);
    return it == fItems.end() ? -1 : static_cast<int>(it - fItems.begin());
}

// Leaves the point's parent pointer alone. Whoever adds a point sets it, as LoadFromStream does;
// without it the point finds no index or neighbours.
int TWaypoints::Add(TWaypoint* aWpt) {
    fItems.push_back(aWpt);
    Notify(aWpt, TListNotification::lnAdded);
    return Count() - 1;
}

void TWaypoints::Insert(int aIndex, TWaypoint* aWpt) {
    // An index equal to Count() is allowed and appends; Delete, by contrast, accepts existing
    // places only.
    if (aIndex < 0 || aIndex > Count())
        throw EQuillError(Format(QStringLiteral("List index out of bounds (%d)"), {aIndex}));
    fItems.insert(fItems.begin() + aIndex, aWpt);
    Notify(aWpt, TListNotification::lnAdded);
}

void TWaypoints::Delete(int aIndex) {
    if (aIndex < 0 || aIndex >= Count())
        throw EQuillError(Format(QStringLiteral("List index out of bounds (%d)"), {aIndex}));
    TWaypoint* w = fItems[static_cast<std::size_t>(aIndex)];
    fItems.erase(fItems.begin() + aIndex);
    // Sent after the removal but before the delete: an override sees the shortened list and can
    // still read the point.
    Notify(w, TListNotification::lnDeleted);
    if (fOwnsObjects)
        delete w;
}

int TWaypoints::Remove(TWaypoint* aWpt) {
    const int i = IndexOf(aWpt);
    if (i >= 0)
        Delete(i);
    return i;
}

TWaypoint* TWaypoints::Extract(TWaypoint* aWpt) {
    const int i = IndexOf(aWpt);
    if (i < 0)
        return nullptr;
    fItems.erase(fItems.begin() + i);
    // Reported as lnExtracted, not lnDeleted, because the point lives on whether or not the list
    // owns its items.
    Notify(aWpt, TListNotification::lnExtracted);
    return aWpt;
}

void TWaypoints::Clear() {
    // Works from the back, so no remaining items have to shift, and Notify is still called for
    // each point.
    while (!fItems.empty())
        Delete(Count() - 1);
}

TWaypoint* TWaypoints::InsertWpt(int aIndex, double aLat, double aLng) {
    // Checked before the allocation: Insert would throw for such an index and the new point would
    // be lost. The caller gets null here instead of an exception.
    if (aIndex < 0 || aIndex > Count())
        return nullptr;
    auto* w = new TWaypoint(aLat, aLng);
    // Set before Insert, so that an override of Notify already finds the point linked to its list.
    w->SetParentList(this);
    Insert(aIndex, w);
    return w;
}

TWaypoint* TWaypoints::ByLocation(double aLat, double aLng) const {
    // Compares doubles exactly. A position that went through single precision, as in
    // AsPointFArray, will usually not be found again.
    for (TWaypoint* w : fItems)
        if (w->Latitude() == aLat && w->Longitude() == aLng)
            return w;
    return nullptr;
}

std::vector<double> TWaypoints::AsArray() const {
    std::vector<double> result;
    result.reserve(fItems.size() * 2);
    for (const TWaypoint* w : fItems) {
        result.push_back(w->Latitude());
        result.push_back(w->Longitude());
    }
    return result;
}

QPolygonF TWaypoints::AsPointFArray() const {
    QPolygonF result;
    result.reserve(Count());
    // Near 180 degrees neighbouring float values lie about 0.000015 degrees apart, some 1.7 m at
    // the equator: suited to drawing, not to storing.
    for (const TWaypoint* w : fItems)
        result.append(QPointF(static_cast<float>(w->Longitude()), static_cast<float>(w->Latitude())));
    return result;
}

double TWaypoints::Distance() const {
    if (fItems.size() < 2)
        return 0;
    // An exception in any leg is logged and makes the whole length 0; no partial sum is returned.
    try {
        double sum = 0;
        for (std::size_t i = 0; i + 1 < fItems.size(); ++i)
            sum += LOXODROOMVERHEID(fItems[i]->Latitude(), fItems[i]->Longitude(), fItems[i + 1]->Latitude(),
                                    fItems[i + 1]->Longitude());
        return sum;
    } catch (...) {
        LogCurrentException("TWaypoints.Distance");
        return 0;
    }
}

QRectF TWaypoints::GetBounds() const {
    QRectF r;
    if (fItems.empty()) {
        r.setCoords(0, 0, 0, 0);
        return r;
    }
    // Starts from the first point and not from zero, which would pull the origin into the bounds
    // of a route far away from it.
    float left = static_cast<float>(fItems[0]->Longitude()), right = left;
    float top = static_cast<float>(fItems[0]->Latitude()), bottom = top;
    for (const TWaypoint* w : fItems) {
        const auto lng = static_cast<float>(w->Longitude()), lat = static_cast<float>(w->Latitude());
        left = std::min(left, lng);
        right = std::max(right, lng);
        top = std::max(top, lat);
        bottom = std::min(bottom, lat);
    }
    // Latitude grows upwards, so top is not below bottom in value and the height is zero or
    // negative: latitudes 50 to 53 give -3. QRectF methods that expect a positive height, such as
    // isValid, answer accordingly.
    r.setCoords(left, top, right, bottom);
    return r;
}

std::vector<double> TWaypoints::GetBoundsArray() const {
    // Points (50, 4) and (53, 6) give 53,4, 53,6, 50,6, 50,4, 53,4: latitude first, with the first
    // corner repeated to close the ring.
    const QRectF b = GetBounds();
    return {b.top(),   b.left(),   b.top(),  b.right(), b.bottom(),
            b.right(), b.bottom(), b.left(), b.top(),   b.left()};
}

bool TWaypoints::IsValid() const {
    // An empty list counts as valid.
    return std::all_of(fItems.begin(), fItems.end(), [](const TWaypoint* w) { return w->IsValid(); });
}

bool TWaypoints::GetHasChanged() const {
    // Clearing the list's own mark is not enough to make this false while a point still carries
    // one.
    return fHasChanged ||
           std::any_of(fItems.begin(), fItems.end(), [](const TWaypoint* w) { return w->HasChanged(); });
}

void TWaypoints::ToStream(TStream* aStream) {
    if (!aStream)
        return;
    WriteInteger(*aStream, Count());
    for (TWaypoint* w : fItems)
        w->SaveToStream(aStream);
}

void TWaypoints::SaveToStream(TStream* aStream) {
    if (!aStream)
        return;
    ToStream(aStream);
    // Cleared only after the writing: if that throws, the list still counts as changed.
    SetHasChanged(false);
}

void TWaypoints::LoadFromStream(TStream* aStream) {
    if (!aStream)
        return;
    // The old points go before anything is read, so a failed load does not bring them back. A
    // count of zero or less leaves the list empty.
    Clear();
    const std::int32_t count = ReadInteger(*aStream);
    // No allocation up front: a damaged count simply ends in a read error.
    for (std::int32_t i = 0; i < count; ++i) {
        auto* w = new TWaypoint(0, 0);
        w->SetParentList(this);
        try {
            w->LoadFromStream(aStream);
        } catch (...) {
            // The point is not in the list yet, so nothing else would free it.
            delete w;
            throw;
        }
        Add(w);
    }
    // Comes last because Clear and Add set the mark through Notify; a load that breaks off skips
    // this line.
    SetHasChanged(false);
}

void TWaypoints::CopyFrom(TWaypoints* aList) {
    if (!aList)
        return;
    QBuffer buffer;
    buffer.open(QIODevice::ReadWrite);
    aList->ToStream(&buffer);
    // Writing leaves the position at the end of the buffer; without going back, the load would
    // find nothing to read.
    buffer.seek(0);
    LoadFromStream(&buffer);
}

void TWaypoints::Select(TWaypoint* aWpt) {
    // Null leaves the selection as it is; UnselectAll is the call that drops it.
    if (!aWpt || aWpt->Selected())
        return;
    UnselectAll();
    aWpt->Select();
}

void TWaypoints::SelectAll() {
    for (TWaypoint* w : fItems)
        w->Select();
}

void TWaypoints::UnselectAll() {
    for (TWaypoint* w : fItems)
        w->UnSelect();
}

TWaypoint* TWaypoints::Selected() const {
    for (TWaypoint* w : fItems)
        if (w->Selected())
            return w;
    return nullptr;
}

// ---- comma text ---------------------------------------------------------------------------

namespace {
// Splits a comma text: commas and unquoted blanks (and control characters) separate the
// items, an item may be enclosed in double quotes with doubled quotes inside.
QStringList SplitCommaText(const QString& aValue) {
    QStringList items;
    const qsizetype n = aValue.size();
    qsizetype p = 0;
    auto isBlank = [&](qsizetype i) {
        // Checks the end of the text itself, so the loops below can call it at any position.
        return i < n && aValue[i].unicode() >= 1 && aValue[i].unicode() <= 32;
    };
    while (isBlank(p))
        ++p;
    while (p < n) {
        QString item;
        // Inside quotes, blanks and commas are ordinary text and a doubled quote stands for one:
        // "a""b" yields a"b. A missing closing quote lets the item run to the end of the text.
        if (aValue[p] == QLatin1Char('"')) {
            ++p;
            while (p < n) {
                if (aValue[p] == QLatin1Char('"')) {
                    if (p + 1 < n && aValue[p + 1] == QLatin1Char('"')) {
                        item += QLatin1Char('"');
                        p += 2;
                        continue;
                    }
                    ++p;
                    break;
                }
                item += aValue[p++];
            }
        } else {
            const qsizetype start = p;
            while (p < n && aValue[p].unicode() > 32 && aValue[p] != QLatin1Char(','))
                ++p;
            item = aValue.mid(start, p - start);
        }
        items.append(item);
        while (isBlank(p))
            ++p;
        if (p < n && aValue[p] == QLatin1Char(',')) {
            // A comma at the very end announces one more, empty item: "52.1,4.3," has three items,
            // which LoadFromString rejects as an odd number.
            if (p + 1 == n)
                items.append(QString());
            // Passes the comma and the blanks after it, so "1 , 2" gives two items. A second comma
            // is left for the next round, so "1,,2" gives three, the middle one empty.
            do
                ++p;
            while (isBlank(p));
        }
    }
    return items;
}
} // namespace

QString TWaypoints::AsStrings() const {
    QStringList items;
    for (const TWaypoint* w : fItems) {
        // LoadFromString parses with the same settings. Both have to keep the decimal separator
        // distinct from the comma that joins the items.
        items.append(FloatToStr(w->Latitude(), FS_Input()));
        items.append(FloatToStr(w->Longitude(), FS_Input()));
    }
    return items.join(QLatin1Char(','));
}

void TWaypoints::LoadFromString(const QString& aValue) {
    const QStringList items = SplitCommaText(aValue);
    Clear();
    if (items.size() % 2 != 0)
        return;
    for (qsizetype i = 0; i + 1 < items.size(); i += 2) {
        auto* w = new TWaypoint(0, 0);
        w->SetParentList(this);
        double lat = 0, lng = 0;
        // Both numbers must convert before either is stored, so a point never receives half of a
        // pair.
        if (TryStrToFloat(items[i], lat, FS_Input()) && TryStrToFloat(items[i + 1], lng, FS_Input())) {
            w->SetLatitude(lat);
            w->SetLongitude(lng);
        } else {
            LogWarning(
                Format(QStringLiteral("TWaypoints.LoadFromString: invalid coordination pair \"%s\"/\"%s\""),
                       {items[i], items[i + 1]}));
            // The point is kept without a position, so the point at index k still belongs to pair
            // k of the text.
            w->Clear();
        }
        Add(w);
    }
}

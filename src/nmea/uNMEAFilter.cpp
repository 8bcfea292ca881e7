/*
 * Judges sentences by type list and bounding box, and keeps the type settings in a JSON file.
 * Judge is the full decision: the enabled switch comes first, then the list under the current
 * mode, then the box for sentences that passed so far. The settings share one recursive lock, so a
 * caller may hold it through Lock across several calls. The methods ending in _Unsafe take no lock
 * themselves and rely on their caller for it.
 */
#include "uNMEAFilter.h"

#include "uJSONUtils.h"
#include "uLogging.h"
#include "uNMEATextFile.h"
#include "uParserUtils.h"

#include <QFileInfo>
#include <QStringList>

#include <algorithm>

QString TFilterModeHelper::ToString(TFilterMode aMode) {
    switch (aMode) {
    case TFilterMode::fmWhitelist:
        return QStringLiteral("whitelist");
    case TFilterMode::fmBlacklist:
        return QStringLiteral("blacklist");
    default:
        return QStringLiteral("unknown");
    }
}

// Compares against ToString, so the tokens are spelled in one place. The text "unknown" and
// unrecognised text give the same result.
TFilterMode TFilterModeHelper::FromString(const QString& aValue) {
    for (TFilterMode m : {TFilterMode::fmUnknown, TFilterMode::fmWhitelist, TFilterMode::fmBlacklist})
        if (ToString(m) == aValue)
            return m;
    return TFilterMode::fmUnknown;
}

void TNMEAFilter::AddSentence(TSentenceType aType) {
    std::lock_guard guard(fLock);
    if (std::find(fList.begin(), fList.end(), aType) == fList.end())
        fList.push_back(aType);
}

void TNMEAFilter::RemoveSentence(TSentenceType aType) {
    std::lock_guard guard(fLock);
    auto it = std::find(fList.begin(), fList.end(), aType);
    if (it != fList.end())
        fList.erase(it);
}

// Walks the ordinals from 0 to SentenceTypeCount - 1, so that range must cover the enum without
// gaps. Types already listed keep their place.
void TNMEAFilter::AddSentences(TSentenceTypes aTypes) {
    std::lock_guard guard(fLock);
    for (int i = 0; i < SentenceTypeCount; ++i) {
        const auto t = static_cast<TSentenceType>(i);
        if (aTypes.Contains(t) && std::find(fList.begin(), fList.end(), t) == fList.end())
            fList.push_back(t);
    }
}

// What an empty list means depends on the mode: an enabled whitelist then passes nothing, a
// blacklist everything.
void TNMEAFilter::Clear() {
    std::lock_guard guard(fLock);
    fList.clear();
}

bool TNMEAFilter::ContainsSentence(TSentenceType aType) const {
    std::lock_guard guard(fLock);
    return std::find(fList.begin(), fList.end(), aType) != fList.end();
}

int TNMEAFilter::GetCount() const {
    std::lock_guard guard(fLock);
    return static_cast<int>(fList.size());
}

bool TNMEAFilter::GetEnabled() const {
    std::lock_guard guard(fLock);
    return fEnabled;
}
void TNMEAFilter::SetEnabled(bool aValue) {
    std::lock_guard guard(fLock);
    fEnabled = aValue;
}
TFilterMode TNMEAFilter::GetFilterMode() const {
    std::lock_guard guard(fLock);
    return fFilterMode;
}
void TNMEAFilter::SetFilterMode(TFilterMode aValue) {
    std::lock_guard guard(fLock);
    fFilterMode = aValue;
}
bool TNMEAFilter::GetEnableBoundingBoxFilter() const {
    std::lock_guard guard(fLock);
    return fEnableBoundingBoxFilter;
}
// Switching this on has no effect while the box is still the whole world.
void TNMEAFilter::SetEnableBoundingBoxFilter(bool aValue) {
    std::lock_guard guard(fLock);
    fEnableBoundingBoxFilter = aValue;
}
bool TNMEAFilter::GetIsWholeWorld() const {
    std::lock_guard guard(fLock);
    return fIsWholeWorld;
}
QString TNMEAFilter::Filename() const {
    std::lock_guard guard(fLock);
    return fFilename;
}

// Sets the corners but does not switch the box test on. The whole-world test compares exactly, so
// pass the constants themselves: a north edge of 85.05 instead of 85.05112878 already counts as a
// real box.
void TNMEAFilter::BoundingBox(double aNELat, double aNELng, double aSWLat, double aSWLng) {
    std::lock_guard guard(fLock);
    fNELat = aNELat;
    fNELng = aNELng;
    fSWLat = aSWLat;
    fSWLng = aSWLng;
    fIsWholeWorld = aNELat == WholeWorldNELat && aNELng == WholeWorldNELng && aSWLat == WholeWorldSWLat &&
                    aSWLng == WholeWorldSWLng;
}

// Both edges belong to the range. With west 170 and east -170 the second form applies: 175 and
// -175 are inside, 0 is outside.
bool TNMEAFilter::InLongitudeRange(double x, double aWest, double aEast) {
    if (aEast >= aWest)
        return aWest <= x && x <= aEast;
    return x >= aWest || x <= aEast; // the box crosses the 180th meridian
}

bool TNMEAFilter::CheckBoundingBox(double aLat, double aLng, double aNELat, double aNELng, double aSWLat,
                                   double aSWLng) const {
    // Latitudes are sorted, so swapped corners do no harm. Longitudes must not be, because east
    // below west is what marks a box across the 180th meridian.
    const double lo = std::min(aNELat, aSWLat);
    const double hi = std::max(aNELat, aSWLat);
    return lo <= aLat && aLat <= hi && InLongitudeRange(aLng, aSWLng, aNELng);
}

// Tests the box alone: unlike Judge, it looks at neither the enabled switch nor the type list.
bool TNMEAFilter::InBoundingBox(const QString& aSentence) const {
    bool wholeWorld, enabled;
    double neLat, neLng, swLat, swLng;
    {
        std::lock_guard guard(fLock);
        wholeWorld = fIsWholeWorld;
        enabled = fEnableBoundingBoxFilter;
        neLat = fNELat;
        neLng = fNELng;
        swLat = fSWLat;
        swLng = fSWLng;
    }
    if (wholeWorld || !enabled)
        return true;
    double lat = 0, lng = 0;
    if (!TryParseFix(aSentence, lat, lng))
        return true;
    return CheckBoundingBox(lat, lng, neLat, neLng, swLat, swLng);
}

bool TNMEAFilter::Passes(const QString& aSentence) const {
    return Judge(aSentence).Passes;
}

TNMEAFilter::TJudgement TNMEAFilter::Judge(const QString& aSentence) const {
    // A reader asks this for every sentence of a flood: the settings are read under one
    // lock, the position (when the box asks for it) is parsed after it.
    TJudgement result;
    TFilterMode mode;
    bool boxApplies;
    double neLat, neLng, swLat, swLng;
    {
        std::lock_guard guard(fLock);
        // A disabled filter returns the defaults: the sentence passes and the list counts as not
        // consulted.
        if (!fEnabled)
            return result;
        mode = fFilterMode;
        // Without members the mode alone decides, and the result is returned before the box is
        // looked at, with TypeChecked still false.
        if (fList.empty()) {
            result.Passes = mode != TFilterMode::fmWhitelist;
            return result;
        }
        const TSentenceType type = TSentenceTypeHelper::FromSentence(aSentence);
        result.Listed = std::find(fList.begin(), fList.end(), type) != fList.end();
        boxApplies = !fIsWholeWorld && fEnableBoundingBoxFilter;
        neLat = fNELat;
        neLng = fNELng;
        swLat = fSWLat;
        swLng = fSWLng;
    }
    // In fmUnknown mode the list has no say: Passes stays true, although Listed is still filled
    // in.
    result.TypeChecked = mode == TFilterMode::fmWhitelist || mode == TFilterMode::fmBlacklist;
    if (mode == TFilterMode::fmWhitelist)
        result.Passes = result.Listed;
    else if (mode == TFilterMode::fmBlacklist)
        result.Passes = !result.Listed;
    // The position is parsed just for sentences the type test let through. A whitelist result with
    // Listed true and Passes false was therefore turned down by the box. If parsing fails, the
    // sentence still passes.
    if (result.Passes && boxApplies) {
        double lat = 0, lng = 0;
        if (TryParseFix(aSentence, lat, lng))
            result.Passes = CheckBoundingBox(lat, lng, neLat, neLng, swLat, swLng);
    }
    return result;
}

// Copies through locals so that the two locks are not held together; otherwise two filters
// assigned to each other on different threads could deadlock. The file name is not copied. A null
// source or the filter itself changes nothing.
void TNMEAFilter::Assign(const TNMEAFilter* aSource) {
    if (!aSource || aSource == this)
        return;
    std::vector<TSentenceType> list;
    bool enabled, wholeWorld, boxEnabled;
    TFilterMode mode;
    double neLat, neLng, swLat, swLng;
    {
        std::lock_guard guard(aSource->fLock);
        list = aSource->fList;
        enabled = aSource->fEnabled;
        mode = aSource->fFilterMode;
        neLat = aSource->fNELat;
        neLng = aSource->fNELng;
        swLat = aSource->fSWLat;
        swLng = aSource->fSWLng;
        wholeWorld = aSource->fIsWholeWorld;
        boxEnabled = aSource->fEnableBoundingBoxFilter;
    }
    std::lock_guard guard(fLock);
    fList = std::move(list);
    fEnabled = enabled;
    fFilterMode = mode;
    fNELat = neLat;
    fNELng = neLng;
    fSWLat = swLat;
    fSWLng = swLng;
    fIsWholeWorld = wholeWorld;
    fEnableBoundingBoxFilter = boxEnabled;
}

// Since Assign leaves the file name out, the clone starts with an empty one.
std::unique_ptr<TNMEAFilter> TNMEAFilter::Clone() const {
    auto copy = std::make_unique<TNMEAFilter>();
    copy->Assign(this);
    return copy;
}

void TNMEAFilter::LoadFromFile(const QString& aFileName) {
    std::lock_guard guard(fLock);
    // Remembered even when the file does not exist, so a later SaveToFile without a name writes
    // there.
    fFilename = aFileName;
    if (!QFileInfo::exists(aFileName))
        return;
    LoadFromJSON_Unsafe(ReadTextFile(aFileName));
}

// Each key is optional and checked on its own: a missing key or one of the wrong type leaves that
// setting as it was. Text that does not parse is logged and changes nothing. The bounding box is
// not part of the JSON.
void TNMEAFilter::LoadFromJSON_Unsafe(const QString& aJSON) {
    TJSONValue value;
    if (!TryParseJSONValue(aJSON, value, [](const QString& aMsg) { LogError(aMsg); })) {
        LogError(aJSON);
        return;
    }
    if (!value.is_object())
        return;
    if (auto it = value.find("Enabled"); it != value.end() && it->is_boolean())
        fEnabled = it->get<bool>();
    // An unrecognised mode is not ignored: it sets fmUnknown, which turns type filtering off.
    if (auto it = value.find("FilterMode"); it != value.end() && it->is_string())
        fFilterMode = TFilterModeHelper::FromString(QString::fromStdString(it->get<std::string>()));
    // The array replaces the list rather than adding to it, so an empty array clears it. Entries
    // are taken as they stand, duplicates included, and one that is not a string becomes
    // stUnknown.
    if (auto it = value.find("Sentences"); it != value.end() && it->is_array()) {
        fList.clear();
        for (const auto& e : *it)
            fList.push_back(
                e.is_string() ? TSentenceTypeHelper::FromString(QString::fromStdString(e.get<std::string>()))
                              : TSentenceType::stUnknown);
    }
}

// Writes the three keys that loading reads. Types are stored by name, so files do not depend on
// the enum's ordinals.
QString TNMEAFilter::SaveToJSON_Unsafe() const {
    TJSONValue obj = TJSONValue::object();
    obj["Enabled"] = fEnabled;
    obj["FilterMode"] = TFilterModeHelper::ToString(fFilterMode).toStdString();
    TJSONValue list = TJSONValue::array();
    for (TSentenceType t : fList)
        list.push_back(TSentenceTypeHelper::ToString(t).toStdString());
    obj["Sentences"] = std::move(list);
    return QString::fromStdString(obj.dump());
}

void TNMEAFilter::SaveToFile(const QString& aFileName) {
    std::lock_guard guard(fLock);
    // A name given here is used for this save alone; fFilename stays as LoadFromFile set it.
    WriteTextFile(aFileName.isEmpty() ? fFilename : aFileName, SaveToJSON_Unsafe());
}

QString TNMEAFilter::SentencesAsString() const {
    std::lock_guard guard(fLock);
    if (fList.empty())
        return QStringLiteral("-");
    QStringList names;
    for (TSentenceType t : fList)
        names << TSentenceTypeHelper::ToString(t);
    return names.join(QStringLiteral("; "));
}

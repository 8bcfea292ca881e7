#pragma once

// Vessel names, call signs and IMO numbers remembered by MMSI from one program run to the
// next, so that a vessel heard only through position reports still shows its name.
//
// The file "AISCache.txt": one line per entry ending in CR LF, five fields joined by ";":
// MMSI, vessel name, call sign, IMO number (0 = none) and the UTC day last seen as
// "yyyymmdd". A field holding a blank, a control character, '"' or ';' is quoted with '"'
// and inner quotes doubled. The text is Latin-1 (AIS texts are printable ASCII), so any
// byte of a damaged file still reads as some character.
//
// Reading is lenient, since the file must never keep the program from starting: a line
// whose MMSI or IMO field is not a number is skipped; a date that does not parse gives
// DateLastSeen 0 and the clean-up after loading removes the entry. Writing goes through a
// temporary file that replaces the old one only when complete.

#include "uAISTarget.h"
#include "uDateTime.h"

#include <QString>

#include <cstdint>
#include <memory>
#include <unordered_map>
#include <vector>

class TAISTargetCachedItem {
public:
    QString AsString() const;
    // False (entry unchanged) for a line whose MMSI or IMO field is not an integer.
    bool FromString(const QString& aLine);
    // Always the MMSI; the IMO number, call sign and name only when the target has them.
    void CopyFrom(const TAISTarget* aTarget);

    QString fCallsign;
    std::int32_t fMMSI = 0;
    QString fVesselName;
    std::int32_t fIMOnumber = 0;
    TDateTime fDateLastSeen = 0;
};

class TAISTargetsCache {
public:
    TAISTargetsCache() = default;
    TAISTargetsCache(const TAISTargetsCache&) = delete;
    TAISTargetsCache& operator=(const TAISTargetsCache&) = delete;

    // Appends one entry per line of the file (a second load duplicates them); a missing
    // file loads nothing. Returns the number of lines skipped as unreadable.
    int LoadFromFile(const QString& aFileName);
    // Replaces the file atomically; false (logged) when it could not be written.
    bool SaveToFile(const QString& aFileName) const;
    // Removes the entries last seen on a day before today − Lifespan days.
    void CleanCache();
    // Exchanges names, call sign and IMO number between a target and its entry.
    void Update(TAISTarget* aTarget);
    // The first entry with that MMSI, or null.
    TAISTargetCachedItem* ItemByMMSI(std::int32_t aMMSI) const;

    int Count() const { return static_cast<int>(fItems.size()); }
    TAISTargetCachedItem* Items(int aIndex) const {
        return fItems.at(static_cast<std::size_t>(aIndex)).get();
    }
    TAISTargetCachedItem* Add(std::unique_ptr<TAISTargetCachedItem> aItem);
    void Delete(int aIndex);
    void Clear();

    std::int32_t Lifespan() const { return fLifespan; }
    void SetLifespan(std::int32_t aValue) { fLifespan = aValue; }

private:
    void Reindex();

    std::vector<std::unique_ptr<TAISTargetCachedItem>> fItems;
    std::unordered_map<std::int32_t, TAISTargetCachedItem*> fByMMSI;
    std::int32_t fLifespan = 90;
};

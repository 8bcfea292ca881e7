#pragma once

#include "uSentenceTypes.h"

#include <QString>

#include <memory>
#include <mutex>
#include <vector>

enum class TFilterMode { fmUnknown, fmWhitelist, fmBlacklist };

struct TFilterModeHelper {
    static QString ToString(TFilterMode aMode);
    // Exact, case-sensitive match on the tokens; fmUnknown otherwise.
    static TFilterMode FromString(const QString& aValue);
};

// Decides which received sentences enter the main queue: by sentence type (a whitelist or
// a blacklist) and by a bounding box around their position. Readers query it on their own
// threads while the main thread changes it; every operation takes the lock for its own
// duration only.
class TNMEAFilter {
public:
    static constexpr double WholeWorldNELat = 85.05112878;
    static constexpr double WholeWorldNELng = 180;
    static constexpr double WholeWorldSWLat = -85.05112878;
    static constexpr double WholeWorldSWLng = -180;

    TNMEAFilter() = default;
    TNMEAFilter(const TNMEAFilter&) = delete;
    TNMEAFilter& operator=(const TNMEAFilter&) = delete;

    void Lock() { fLock.lock(); }
    void UnLock() { fLock.unlock(); }

    void AddSentence(TSentenceType aType);
    void RemoveSentence(TSentenceType aType);
    // Every member not yet in the list, in ordinal order.
    void AddSentences(TSentenceTypes aTypes);
    void Clear();
    bool ContainsSentence(TSentenceType aType) const;
    int GetCount() const;

    bool GetEnabled() const;
    void SetEnabled(bool aValue);
    TFilterMode GetFilterMode() const;
    void SetFilterMode(TFilterMode aValue);
    bool GetEnableBoundingBoxFilter() const;
    void SetEnableBoundingBoxFilter(bool aValue);
    bool GetIsWholeWorld() const;

    void BoundingBox(double aNELat, double aNELng, double aSWLat, double aSWLng);
    // True when the sentence's position lies in the box, when the box test is off or the
    // box is the whole world, and for sentences without a usable position.
    bool InBoundingBox(const QString& aSentence) const;
    // The whole decision of a reader for one sentence that passed its validity check.
    bool Passes(const QString& aSentence) const;
    // The same decision taken under one look at the settings, with what the reader counts:
    // whether the type list was consulted (a white or black list with members) and whether
    // the sentence's type is on it.
    struct TJudgement {
        bool Passes = true;
        bool TypeChecked = false;
        bool Listed = false;
    };
    TJudgement Judge(const QString& aSentence) const;

    void Assign(const TNMEAFilter* aSource);
    std::unique_ptr<TNMEAFilter> Clone() const;

    // A missing file changes nothing; a read error reaches the caller.
    void LoadFromFile(const QString& aFileName);
    void SaveToFile(const QString& aFileName = QString());
    // The caller holds the lock.
    void LoadFromJSON_Unsafe(const QString& aJSON);
    QString SaveToJSON_Unsafe() const;

    // "-" for an empty list, else the names in list order joined by "; ".
    QString SentencesAsString() const;
    QString Filename() const;

    static bool InLongitudeRange(double x, double aWest, double aEast);

private:
    bool CheckBoundingBox(double aLat, double aLng, double aNELat, double aNELng, double aSWLat,
                          double aSWLng) const;

    mutable std::recursive_mutex fLock;
    std::vector<TSentenceType> fList;
    bool fEnabled = true;
    TFilterMode fFilterMode = TFilterMode::fmWhitelist;
    QString fFilename;
    double fNELat = WholeWorldNELat;
    double fNELng = WholeWorldNELng;
    double fSWLat = WholeWorldSWLat;
    double fSWLng = WholeWorldSWLng;
    bool fIsWholeWorld = true;
    bool fEnableBoundingBoxFilter = false;
};

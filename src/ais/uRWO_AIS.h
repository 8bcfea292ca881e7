#pragma once

// Turns the AIS messages of other vessels, as the boat-data engine publishes them under
// "ais_<type>_vdm", into reports for the AIS registry: scaled to degrees and knots, with
// the "not available" codes turned into cleared flags.

#include "uAISManager.h"
#include "uRWOSubscriptionManager.h"

#include <memory>

// The rate-of-turn indicator (its low 8 bits, read signed) in degrees per minute; false when
// the report has none (-128).
bool DecodeAISRoT(int aRaw, double& aValue);
// Drops trailing AIS fill characters '@'.
QString CleanupString(const QString& aText);

class TRWO_AIS : public IRWODataSubscriber, public std::enable_shared_from_this<TRWO_AIS> {
public:
    // Made shared so that the subscription manager can hold it; subscribes at once.
    static std::shared_ptr<TRWO_AIS> Create(TRWOSubscriptionManager* aRWOSubscriptionManager,
                                            TAISManager* aAISManager);

    void SubscribeToVDM();
    void UpdateData(const QString& FieldName, std::int32_t SourceID, const TValue& Value,
                    TDateTime aUTCDateTime) override;

    // One decoded value into a report; false for a key or value type that is not an AIS
    // message of another vessel.
    static bool Convert(const QString& FieldName, const TValue& Value, TTarget& aRecord);

    TRWO_AIS(TRWOSubscriptionManager* aRWOSubscriptionManager, TAISManager* aAISManager);

private:
    TAISManager* fAISManager;                         // not owned
    TRWOSubscriptionManager* fRWOSubscriptionManager; // not owned
};

// The one converter of the program, set by the main window.
extern std::shared_ptr<TRWO_AIS> RWO_AIS;

#pragma once

// A route service: one way of turning a route's waypoints into a route line. This is the part
// of a service that the settings tree and the route documents rely on (identity, kind,
// modalities, the enabled flag and its own ini section); the planners add their engines in
// classes derived from it.

#include "uObject.h"
#include "uPropertyID.h"
#include "uSet.h"

#include <QString>
#include <QUuid>

class TIniFile;

enum class TRouteModality { rmNone, rmBoat, rmCar, rmBike, rmWalk };
using TRouteModalities = TSet<TRouteModality>;

enum class TRouteServiceType { rsManual, rsAPIService };
using TRouteServiceTypes = TSet<TRouteServiceType>;

// What a planner offers beyond joining a start and an end.
enum class TRouteServiceFeature { rsfViapoints };
using TRouteServiceFeatures = TSet<TRouteServiceFeature>;

enum class TRouteServiceEnabled { enTRUE, enFALSE, enBOTH };

class TRouteService : public TObject {
public:
    explicit TRouteService(TIniFile* aIniFile);
    ~TRouteService() override;

    const QString& Name() const { return fName; }
    void SetName(const QString& aValue) { fName = aValue; }
    const QUuid& GUID() const { return fGUID; }
    void SetGUID(const QUuid& aValue) { fGUID = aValue; }
    bool Enabled() const { return fEnabled; }
    void SetEnabled(bool aValue);
    bool IsDefault() const { return fIsDefault; }
    void SetIsDefault(bool aValue) { fIsDefault = aValue; }
    TRouteServiceType ServiceType() const { return fRouteServiceType; }
    void SetServiceType(TRouteServiceType aValue) { fRouteServiceType = aValue; }
    TRouteModalities RouteModalities() const { return fRouteModalities; }
    void SetRouteModalities(TRouteModalities aValue) { fRouteModalities = aValue; }
    const QString& URL() const { return fURL; }
    void SetURL(const QString& aValue) { fURL = aValue; }
    TRouteServiceFeatures Features() const { return fFeatures; }
    void SetFeatures(TRouteServiceFeatures aValue) { fFeatures = aValue; }
    TIniFile* IniFile() const { return fIniFile; }

    // The service's own section: "routeservice_" followed by its name.
    QString SectionName() const;
    virtual void LoadProperties();
    virtual void SaveProperties();

    TPropertyNotifyEvent fOnHasChanged;

protected:
    void NotifyChange(TPropID aPropID);

    QString fName;
    QString fURL;
    bool fEnabled = true;
    QUuid fGUID;
    TRouteModalities fRouteModalities;
    TRouteServiceType fRouteServiceType = TRouteServiceType::rsAPIService;
    bool fIsDefault = false;
    TRouteServiceFeatures fFeatures;
    TIniFile* fIniFile = nullptr; // not owned
    bool fIsUpdating = false;
};

#pragma once

// The values that travel in the requests of the cloud account client, and the request bodies
// built from them. Every body can be built a second time for the debug record and the log,
// with the password and the token shown as "***".

#include <QString>

#include <cstdint>

inline const QString cMaskedSecret = QStringLiteral("***");

// Identity and credentials of the account calls.
struct TAccessRequestModel {
    QString Language; // "nl", "en", "de", "fr"
    QString XAID;
    QString MacAddress;
    QString OSDetails;
    QString DeviceName;
    QString Token;
    QString UserName;
    QString Password;
    QString RequestType; // the "Type" of the last account request built

    // The body of login, logout and password recovery: the non-empty fields in a fixed order,
    // the password only for "AccountLogin" and "AccountCreate", "Type" last.
    QString ToJSON(bool aMasked = false) const;
    void Clear() { *this = TAccessRequestModel(); }
};

// Token, app identifier and route of the stored-route calls.
struct TCloudRequestModel {
    QString Token;
    QString XAID;
    QString RouteID;
    void Clear() { *this = TCloudRequestModel(); }
};

// The ship-data record kept with the account; lengths in metres.
struct TZevroShipData {
    QString BoatName;
    float BoatLength = 0;
    float BoatWidth = 0;
    float BoatDraft = 0;
    float BoatHeight = 0;
    float BoatMarge = 0;
    float BoatMinimalHeight = 0;
    std::int32_t BoatMMSI = 0;
    QString BoatAISUserId;
    QString BoatImageFilename;
    QString BoatImagePath;
};

// The user-name check ("CheckUserName") and account creation ("AccountCreate") bodies.
QString CheckUsernameBody(const TAccessRequestModel& aModel, bool aMasked = false);
QString AccountCreateBody(const TAccessRequestModel& aModel, bool aMasked = false);
// The ship-data upload body: every number in quotes, lengths with two decimals.
QString ShipDataBody(const QString& aToken, const QString& aXAID, const TZevroShipData& aShipData,
                     bool aMasked = false);

// The MD5 digest of the MAC address text as an upper-case GUID form without braces (36
// characters); empty for an empty address.
QString DeviceTokenFor(const QString& aMacAddress);
// The MAC address of the first physical network interface (sorted by name) that has one, so
// that the device token stays the same between runs; empty when there is none.
QString FirstPhysicalMacAddress();

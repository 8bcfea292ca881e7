/*
 * Loads, saves and reports the options of the boat planner. One table, cStored, ties ini keys to
 * fields and drives both loading and saving, while GetParameters has a list of its own with its
 * own order. The two ship options can also be set by name, and their setters notify listeners.
 */
#include "uRoutingService_VavuveZuzo.h"

#include "uEasyCrypt.h"
#include "uIniFile.h"
#include "uRoutingServices_BuiltIn.h"

// Loading and saving both walk this table, so a key cannot differ between them. Renaming a key
// makes values already stored under the old name read as false. The size is fixed here and in the
// class, so a further row needs both numbers raised.
const TRouteService_VavuveZuzo::TOption TRouteService_VavuveZuzo::cStored[14] = {
    {"AccountForShipDimensions", &TRouteService_VavuveZuzo::fAccountForShipDimensions},
    {"LoweringMastAllowed", &TRouteService_VavuveZuzo::fLoweringMastAllowed},
    {"IgnoreNoSports", &TRouteService_VavuveZuzo::fIgnoreNoSports},
    {"IgnoreOneWay", &TRouteService_VavuveZuzo::fIgnoreOneWay},
    {"IgnoreEngine", &TRouteService_VavuveZuzo::fIgnoreEngine},
    {"IgnoreBlocks", &TRouteService_VavuveZuzo::fIgnoreBlocks},
    {"AvoidObjectLocks", &TRouteService_VavuveZuzo::fAvoidObjectLocks},
    {"AvoidObjectBridges", &TRouteService_VavuveZuzo::fAvoidObjectBridges},
    {"AvoidObjectBigChannels", &TRouteService_VavuveZuzo::fAvoidObjectBigChannels},
    {"AvoidAreaSea", &TRouteService_VavuveZuzo::fAvoidAreaSea},
    {"AvoidAreaSTZ", &TRouteService_VavuveZuzo::fAvoidAreaSTZ},
    {"AvoidAreaRPR", &TRouteService_VavuveZuzo::fAvoidAreaRPR},
    {"AvoidAreaKGT", &TRouteService_VavuveZuzo::fAvoidAreaKGT},
    {"AvoidAreaKVB2", &TRouteService_VavuveZuzo::fAvoidAreaKVB2},
};

void TRouteService_VavuveZuzo::SetLoweringMastAllowed(bool aValue) {
    // The field is set before the notification, so a listener that asks the getter sees the new
    // value.
    fLoweringMastAllowed = aValue;
    NotifyChange(TPropID::pidRouteService_LoweringMastAllowed);
}

void TRouteService_VavuveZuzo::SetAccountForShipDimensions(bool aValue) {
    fAccountForShipDimensions = aValue;
    NotifyChange(TPropID::pidRouteService_AccountForShipDimensions);
}

// Knows just the two ship options, in any letter case. For the name of another option, such as
// "AvoidAreaSea", it returns false and changes nothing.
bool TRouteService_VavuveZuzo::SetBoolOption(const QString& aName, bool aValue) {
    if (aName.compare(QStringLiteral("AccountForShipDimensions"), Qt::CaseInsensitive) == 0)
        SetAccountForShipDimensions(aValue);
    else if (aName.compare(QStringLiteral("LoweringMastAllowed"), Qt::CaseInsensitive) == 0)
        SetLoweringMastAllowed(aValue);
    else
        return false;
    return true;
}

QString TRouteService_VavuveZuzo::GetParameters() const {
    const std::pair<const char*, bool> lines[] = {
        {"AccountForShipDimensions", fAccountForShipDimensions},
        {"LoweringMastAllowed", fLoweringMastAllowed},
        {"AtractiveAreas", fAttractiveAreas},
        {"AvoidAreaSea", fAvoidAreaSea},
        {"AvoidAreaRPR", fAvoidAreaRPR},
        {"AvoidAreaSTZ", fAvoidAreaSTZ},
        {"AvoidAreaKVB2", fAvoidAreaKVB2},
        {"AvoidAreaKGT", fAvoidAreaKGT},
        {"AvoidObjectLocks", fAvoidObjectLocks},
        {"AvoidObjectBridges", fAvoidObjectBridges},
        {"AvoidObjectBigChannels", fAvoidObjectBigChannels},
        {"IgnoreBlocks", fIgnoreBlocks},
        {"IgnoreEngine", fIgnoreEngine},
        {"IgnoreOneWay", fIgnoreOneWay},
        {"IgnoreNoSports", fIgnoreNoSports},
    };
    QString text = TRouteService::GetParameters();
    // Each option adds one line after the base class's text: an AvoidAreaSea that is on gives
    // "AvoidAreaSea=-1" and one that is off "AvoidAreaSea=0", both ended by CR LF.
    for (const auto& [key, value] : lines)
        text += QString::fromLatin1(key) + u'=' + (value ? QStringLiteral("-1") : QStringLiteral("0")) +
                QStringLiteral("\r\n");
    return text;
}

void TRouteService_VavuveZuzo::LoadProperties() {
    TRouteService::LoadProperties();
    if (!fIniFile)
        return;
    SetURL(ReadURL(RouteServiceDeployment().VavuveZuzoEndpoint + QStringLiteral("/api/routing/1/plan.json")));
    const QString coded = RouteServiceDeployment().VavuveZuzoDefaultKeyCoded;
    // The deployment holds the default key in coded form, so it is decoded before it is handed
    // over as the default.
    SetAPIKey(ReadAPIKey(QString::fromLatin1(DeCode(coded.toLatin1()))));
    // A key missing from the ini file reads as false, which also replaces a value set before the
    // load.
    for (const TOption& option : cStored)
        this->*option.Field = fIniFile->ReadBool(SectionName(), QString::fromLatin1(option.Key), false);
}

void TRouteService_VavuveZuzo::SaveProperties() {
    TRouteService::SaveProperties();
    if (!fIniFile)
        return;
    for (const TOption& option : cStored)
        fIniFile->WriteBool(SectionName(), QString::fromLatin1(option.Key), this->*option.Field);
}

#pragma once

// The network-identity block of the log's start banner: the computer name, then one line
// per network adapter that is up (loopback left out) with its MAC and IP addresses.

#include <QString>
#include <QStringList>
#include <QVariant>

QStringList GetLocalNetworkIdentityLog();

// A MAC address as it may be shown or logged: the maker's first three octets, "xx" for each
// of the rest ("3C:52:82:xx:xx:xx"). The account's device token is derived from the full
// address, and logs travel with support tickets. Text that is no MAC address becomes "xx".
QString MaskedMacAddress(const QString& aMacAddress);
// aText with every MAC address in it (octets joined by ":" or "-") masked so.
QString MaskMacAddresses(const QString& aText);

// Empty for a null or empty variant, else the variant as text.
QString VarToStrSafe(const QVariant& aValue);
// For a list variant its non-empty elements as text joined by ", "; for a scalar
// VarToStrSafe; empty for null or empty.
QString VariantArrayToCsv(const QVariant& aValue);

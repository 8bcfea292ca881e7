#pragma once

// The network-identity block of the log's start banner: the computer name, then one line
// per network adapter that is up (loopback left out) with its MAC and IP addresses.

#include <QString>
#include <QStringList>
#include <QVariant>

QStringList GetLocalNetworkIdentityLog();

// Empty for a null or empty variant, else the variant as text.
QString VarToStrSafe(const QVariant& aValue);
// For a list variant its non-empty elements as text joined by ", "; for a scalar
// VarToStrSafe; empty for null or empty.
QString VariantArrayToCsv(const QVariant& aValue);

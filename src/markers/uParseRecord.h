#pragma once

// A one-line text of "key=value" entries, each ended by the separator (the last one too),
// as the properties strings of the marker styles are stored. Keys are whole names: "Color"
// never finds or removes the entry of "TextColor" or "BorderColor".

#include <QChar>
#include <QString>

struct TParseRecord {
    QString Text;
    QChar Seperator = u';';
};

struct TParseRecordHelper {
    // The value of the first entry whose key equals aKey exactly; empty otherwise.
    static QString GetValue(const TParseRecord& aRecord, const QString& aKey);
    // Replaces the key's entries by one at the end; refuses (changes nothing, returns false)
    // a value that holds the separator, since it could not be read back.
    static bool SetValue(TParseRecord& aRecord, const QString& aKey, const QString& aValue);
    // Removes the entries that read aKey (letter case ignored), "=" and the key's current value.
    static void DeleteKeyValue(TParseRecord& aRecord, const QString& aKey);
};

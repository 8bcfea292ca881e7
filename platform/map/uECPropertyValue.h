#pragma once

// The property text of a shape: one "key:value" per line, lines joined by CR LF. A key is found
// only at the start of the text or right after a line feed, so a value can never be mistaken
// for a key. Values are kept encoded ("#", ",", ":", CR and LF as "#" + decimal code + "#") and
// decoded on reading; a stored "null" reads as empty. Keys hold letters, digits and
// underscores; a "," or ";" that slips into one is encoded as well ("#44#", "#59#"; "#58#" from
// older texts reads as the same key).
//
// TPropertyValue is the store standing alone; it is not thread-safe by itself: the shapes that
// carry one guard it with their own lock.

#include <QString>

class TPropertyValue {
public:
    TPropertyValue() = default;
    explicit TPropertyValue(const QString& aText) : fText(aText) {}

    const QString& Properties() const { return fText; }
    void setProperties(const QString& aText) { fText = aText; }
    QString getProperty(const QString& aKey) const; // decoded; empty when absent
    bool HasProperty(const QString& aKey) const;
    // Replaces the value in place or appends a line; false when nothing changed.
    bool setProperty(const QString& aKey, const QString& aValue);
    bool RemoveProperty(const QString& aKey);
    void Clear() { fText.clear(); }

    static QString EncodeValue(const QString& aValue);
    static QString DecodeValue(const QString& aEncoded);
    static QString EncodeKey(const QString& aKey);

private:
    // Start of the value of aKey (after the colon) and the end of its line; -1 when absent.
    qsizetype Find(const QString& aKey, qsizetype& aEnd) const;
    qsizetype FindEncoded(QStringView aKey, qsizetype& aEnd) const; // aKey as stored

    QString fText;
};

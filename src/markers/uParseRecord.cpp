/*
 * Reads, replaces and removes the entries of a "key=value" line by working on the text itself.
 * FindValue is the shared lookup behind reading and deleting, and setting is a delete followed by
 * an append, so a changed entry moves to the end.
 */
#include "uParseRecord.h"

#include <QStringList>

namespace {

bool FindValue(const TParseRecord& aRecord, const QString& aKey, QString& aValue) {
    if (!aRecord.Text.contains(aKey) || !aRecord.Text.contains(aRecord.Seperator))
        return false;
    for (const QString& piece : aRecord.Text.split(aRecord.Seperator)) {
        if (!piece.contains(aKey) || !piece.contains(u'='))
            continue;
        // The test above guarantees an "=", so a second part exists.
        const QStringList parts = piece.split(u'=');
        if (parts.first() == aKey) {
            aValue = parts.at(1);
            return true;
        }
    }
    return false;
}

} // namespace

QString TParseRecordHelper::GetValue(const TParseRecord& aRecord, const QString& aKey) {
    QString value;
    FindValue(aRecord, aKey, value);
    return value;
}

bool TParseRecordHelper::SetValue(TParseRecord& aRecord, const QString& aKey, const QString& aValue) {
    if (aValue.contains(aRecord.Seperator))
        return false;
    // GetValue returns the first match, so an old entry left in place would hide the appended one.
    DeleteKeyValue(aRecord, aKey);
    aRecord.Text += aKey + u'=' + aValue + aRecord.Seperator;
    return true;
}

void TParseRecordHelper::DeleteKeyValue(TParseRecord& aRecord, const QString& aKey) {
    QString current;
    if (!FindValue(aRecord, aKey, current))
        return;
    // Whole entries only: each piece is compared as a whole, so a key that merely ends in
    // aKey ("TextColor" for "Color") is never cut.
    const qsizetype entrySize = aKey.size() + 1 + current.size();
    QStringList pieces = aRecord.Text.split(aRecord.Seperator);
    // A closing separator makes split return an empty last piece, which is dropped here. The
    // separator is put back at the end unless no entry is left: the text is then empty, not ";".
    const bool endsWithSeparator = aRecord.Text.endsWith(aRecord.Seperator);
    if (endsWithSeparator)
        pieces.removeLast();
    QStringList kept;
    for (const QString& piece : pieces)
        if (!(piece.size() == entrySize && piece.startsWith(aKey + u'=', Qt::CaseInsensitive) &&
              piece.endsWith(current)))
            kept << piece;
    QString text = kept.join(aRecord.Seperator);
    if (endsWithSeparator && !kept.isEmpty())
        text += aRecord.Seperator;
    aRecord.Text = text;
}

#pragma once

// Tag lists as the shop and the catalogue files write them: values separated by ";" where,
// without strict delimiting, blanks also separate values and a double-quoted part is one value
// (a doubled quote inside it stands for one quote). Written back, a value holding a blank, a
// quote or the delimiter is quoted.

#include <QChar>
#include <QString>
#include <QStringList>

QStringList SplitDelimitedText(const QString& aText, QChar aDelimiter = u';', QChar aQuote = u'"');
QString JoinDelimitedText(const QStringList& aValues, QChar aDelimiter = u';', QChar aQuote = u'"');

#pragma once

// The link of the maker's feedback web page that the share buttons of the notes open in the
// browser: the page on the website host of the service table with the values as query keys.

#include <QString>

// Every value is percent-encoded as one query value (UTF-8; letters, digits and "-._~" stay),
// so an "&" or a space in a remark never starts another key. "email", "productid", "version",
// "build", "lat" and "long" are always present; "guid", "objectname" and "remark" only when
// not empty. The coordinates are written with "." and up to 15 significant digits.
QString CreateFeedbackURL(const QString& aEMail, const QString& aProductID, const QString& aVersionInfo,
                          const QString& aBuild, double aLat, double aLong, const QString& aGuid,
                          const QString& aObjectName, const QString& aText);

// The page's address without the query: "https://" + the website host + the page's path.
QString FeedbackPageURL();

/*
 * Builds the link of a feedback web page from a template: CreateFeedbackURL appends the
 * placeholders to the address from FeedbackPageURL and fills them one after the other. Each
 * replacement runs over the whole text, values already filled in included. That works because an
 * encoded value has a "%" only before two hex digits: a value "%lat%" becomes "%25lat%25" and
 * matches no later placeholder.
 */
#include "uFeedback.h"

#include "uCheckInternet.h"

#include <QUrl>

namespace {

QString Encoded(const QString& aValue) {
    return QString::fromLatin1(QUrl::toPercentEncoding(aValue));
}

QString Number(double aValue) {
    // QString::number always writes "." whatever the locale; 'g' with 15 digits is the general form.
    return QString::number(aValue, 'g', 15);
}

// An empty value takes its placeholder out and leaves no key behind.
void ReplaceOptional(QString& aTemplate, const QString& aPlaceholder, const QString& aKey,
                     const QString& aValue) {
    aTemplate.replace(aPlaceholder, aValue.isEmpty() ? QString() : aKey + Encoded(aValue));
}

} // namespace

QString FeedbackPageURL() {
    return QStringLiteral("https://") +
           TInternetServiceHelper::Host(TInternetService::isKestravaFeedbackService) +
           QStringLiteral("/quillmere/feedback.asp");
}

QString CreateFeedbackURL(const QString& aEMail, const QString& aProductID, const QString& aVersionInfo,
                          const QString& aBuild, double aLat, double aLong, const QString& aGuid,
                          const QString& aObjectName, const QString& aText) {
    // "email" is present even when its value is empty, so it can follow the "?" directly while the
    // other keys bring their own "&".
    QString result =
        FeedbackPageURL() +
        QStringLiteral("?%email%%productid%%version%%build%%lat%%long%%guid%%objectname%%remark%");
    result.replace(QStringLiteral("%email%"), QStringLiteral("email=") + Encoded(aEMail));
    result.replace(QStringLiteral("%productid%"), QStringLiteral("&productid=") + Encoded(aProductID));
    result.replace(QStringLiteral("%version%"), QStringLiteral("&version=") + Encoded(aVersionInfo));
    result.replace(QStringLiteral("%build%"), QStringLiteral("&build=") + Encoded(aBuild));
    result.replace(QStringLiteral("%lat%"), QStringLiteral("&lat=") + Number(aLat));
    result.replace(QStringLiteral("%long%"), QStringLiteral("&long=") + Number(aLong));
    ReplaceOptional(result, QStringLiteral("%guid%"), QStringLiteral("&guid="), aGuid);
    ReplaceOptional(result, QStringLiteral("%objectname%"), QStringLiteral("&objectname="), aObjectName);
    ReplaceOptional(result, QStringLiteral("%remark%"), QStringLiteral("&remark="), aText);
    return result;
}

#include "uHTMLText.h"

#include "uConnectivityUtils.h"

#include <QRegularExpression>

THTMLText::THTMLText(QWidget* aParent) : QLabel(aParent) {
    setTextFormat(Qt::RichText);
    setWordWrap(true);
    setAlignment(Qt::AlignLeft | Qt::AlignTop);
    // Links are ours to check: Qt would hand any scheme to the desktop.
    setOpenExternalLinks(false);
    setTextInteractionFlags(Qt::LinksAccessibleByMouse | Qt::LinksAccessibleByKeyboard);
    connect(this, &QLabel::linkActivated, this, [this](const QString& aLink) { DoLinkActivated(aLink); });
}

void THTMLText::SetHTML(const QString& aHTML) {
    setText(aHTML);
}

void THTMLText::DoLinkActivated(const QString& aLink) {
    fLastLink = aLink;
    fLastLinkOpened = TConnectivityUtils::OpenURL(aLink);
}

QString HTMLEscape(const QString& aText) {
    return aText.toHtmlEscaped();
}

QString HTMLEscapeLines(const QString& aText) {
    QString result = aText.toHtmlEscaped();
    result.replace(QLatin1String("\r\n"), QLatin1String("<br>"));
    result.replace(QLatin1Char('\r'), QLatin1String("<br>"));
    result.replace(QLatin1Char('\n'), QLatin1String("<br>"));
    return result;
}

QString SanitizeHTML(const QString& aHTML) {
    QString result = aHTML.toHtmlEscaped();
    static const QRegularExpression plainTag(
        QStringLiteral("&lt;(/?)(b|i|u|em|strong|br|p|ul|ol|li)\\s*/?&gt;"),
        QRegularExpression::CaseInsensitiveOption);
    result.replace(plainTag, QStringLiteral("<\\1\\2>"));
    static const QRegularExpression link(
        QStringLiteral("&lt;a\\s+href=&quot;((?:https?://|mailto:)(?:[^&\\s]|&amp;)+)&quot;\\s*&gt;"),
        QRegularExpression::CaseInsensitiveOption);
    result.replace(link, QStringLiteral("<a href=\"\\1\">"));
    static const QRegularExpression linkEnd(QStringLiteral("&lt;/a\\s*&gt;"),
                                            QRegularExpression::CaseInsensitiveOption);
    result.replace(linkEnd, QStringLiteral("</a>"));
    return result;
}

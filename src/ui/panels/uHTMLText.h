#pragma once

// The HTML text control of dialogs, info boxes and rows: a rich-text label whose links never
// open by themselves. A clicked link goes through TConnectivityUtils::OpenURL, which opens
// http, https and mailto addresses only, so an address from a marker file or a server reply
// cannot start anything else. Values from files and servers are put into HTML through
// HTMLEscape.

#include <QLabel>
#include <QString>

class THTMLText : public QLabel {
public:
    explicit THTMLText(QWidget* aParent = nullptr);

    void SetHTML(const QString& aHTML);
    QString HTML() const { return text(); }

    // The last address a click handed on, and whether it was opened (for tests and logs).
    QString LastLink() const { return fLastLink; }
    bool LastLinkOpened() const { return fLastLinkOpened; }

private:
    void DoLinkActivated(const QString& aLink);

    QString fLastLink;
    bool fLastLinkOpened = false;
};

// The text with <, >, & and quotes written as entities.
QString HTMLEscape(const QString& aText);
// Escapes the text and turns its line breaks into "<br>" (CR LF, then CR, then LF).
QString HTMLEscapeLines(const QString& aText);
// HTML from a layer file or a server made safe to show: everything is escaped except a few
// plain formatting tags without attributes (b, i, u, em, strong, br, p, ul, ol, li) and links
// whose address is http, https or mailto.
QString SanitizeHTML(const QString& aHTML);

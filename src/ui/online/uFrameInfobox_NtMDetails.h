#pragma once

// The map info box of a notice to mariners: the name on a title bar in the colour of the
// notices' cluster, the category, the server's text as sanitised HTML, the reference and the
// position, with a route button and a copy-to-clipboard button. The box keeps only the hash
// of the notice it shows; the notice itself is looked up anew for every display, so a rebuilt
// notices list never leaves the box holding a freed notice.

#include "uFrameInfoboxCustom.h"

#include <functional>

class QLabel;
class QScrollArea;
class QToolButton;
class TECShapeMarker;
class THTMLText;
class TNotice;

// The notice a map shape stands for, or null (a shape of no notice, or one no longer listed).
using TNoticeLookup = std::function<const TNotice*(const TECShape* aShape)>;
using TNoticeMarkerEvent = std::function<void(TObject* Sender, TECShapeMarker* aMarker)>;

class TFrameInfobox_NtMDetails : public TFrameInfoboxCustom {
public:
    explicit TFrameInfobox_NtMDetails(QWidget* aOwner);

    void SetNoticeLookup(TNoticeLookup aValue) { fNoticeLookup = std::move(aValue); }
    const QString& NoticeHashMD5() const { return fNoticeHashMD5; }
    void SetEnableAddToRoute(bool aValue);
    void SetEnableRouteRequest(bool aValue);
    // The route button's picture: 1 "route to", 2 "add to route".
    int RouteImageIndex() const { return fRouteImageIndex; }
    // The category shown for a notice's category text, translated.
    static QString CategoryText(const QString& aCategory);
    // The smallest height of the text area.
    static constexpr int cMinBodyHeight = 200;
    // Lays the box out for its text now (otherwise just after each display).
    void DnTimerLayoutFix();
    QVariant ClipboardContent() const { return GetClipboardContent(); }

    TNoticeMarkerEvent OnRoute;

    QToolButton* btnRoute = nullptr;
    QWidget* layoutCategory = nullptr;
    QLabel* lblCategory = nullptr;
    QScrollArea* ScrollBox = nullptr;
    THTMLText* lblNotice = nullptr;
    QWidget* layoutPosition = nullptr;
    QLabel* lblLat = nullptr;
    QLabel* lblLng = nullptr;
    QLabel* lblAddress = nullptr;
    QWidget* bodyWidget = nullptr;

protected:
    int _DisplayContent() override;
    QVariant GetClipboardContent() const override;

private:
    TNoticeLookup fNoticeLookup;
    QString fNoticeHashMD5;
    QTimer fLayoutFixTimer;
    int fRouteImageIndex = 1;
};

#pragma once

// The side panel of one notice to mariners, opened from its marker on the chart: the name on
// a header with the marker's picture, the category, the server's text as sanitised HTML, the
// reference and the position. The panel keeps the hash of the notice it last showed; the
// notice itself is looked up through the host for every display, so a notices list rebuilt
// by an update is never reached through an old marker.

#include "uCustomContentFrame.h"

#include <functional>

class QLabel;
class QScrollArea;
class THTMLText;
class TNotice;

class TContentFrameNotice : public TCustomContentMarkerFrame {
public:
    // The notice a map shape stands for, or null (a shape of no notice, or one no longer listed).
    using TNoticeLookup = std::function<const TNotice*(const TECShape* aShape)>;

    TContentFrameNotice(QWidget* aOwner, TECShapeMarker* aMarker);

    // Without a lookup the marker's own item is taken (a panel outside a chart).
    void SetNoticeLookup(TNoticeLookup aValue) { fNoticeLookup = std::move(aValue); }
    static void SetDefaultNoticeLookup(TNoticeLookup aValue);

    bool RouteSelectionMode() const { return fRouteSelectionMode; }
    void SetRouteSelectionMode(bool aValue);
    const QString& NoticeHashMD5() const { return fNoticeHashMD5; }

    void Display() override;
    void UpdateLanguage() override;
    void MarkerImageChanged() override;

    QWidget* layoutNoticeTitle = nullptr;
    QFrame* rectNoticeTitle = nullptr;
    QLabel* imgHeader = nullptr;
    QLabel* lblNoticeTitle = nullptr;
    QWidget* layoutCategory = nullptr;
    QFrame* rectCategory = nullptr;
    QLabel* lblCategory = nullptr;
    QScrollArea* ScrollBox = nullptr;
    THTMLText* lblNotice = nullptr;
    QLabel* lblReference = nullptr;
    QWidget* layoutPosition = nullptr;
    QLabel* lblLat = nullptr;
    QLabel* lblLng = nullptr;

private:
    const TNotice* CurrentNotice() const;

    TNoticeLookup fNoticeLookup;
    bool fRouteSelectionMode = false;
    QString fNoticeHashMD5;
};

// Registers the panel as the marker panel of the notices with the content-frame factory.
void RegisterNoticePanel();

#pragma once

// How the chart view groups the markers of one marker group into clusters. The note
// collections keep one of these each and store it as text in their file.

#include "uECCluster.h"
#include "uObject.h"

#include <QString>

#include <cstdint>

// TClusterStyle comes with the clusters of the chart component, whose ordinals it shares.

class TClusterSettings : public TObject {
public:
    TClusterSettings();
    virtual ~TClusterSettings() = default;

    // Base style of a drawn group.
    std::uint32_t Color;
    std::uint32_t BorderColor = 0xFFFFFFFF;
    std::int32_t BorderSize = 3;
    std::uint8_t MinZoom() const { return fMinZoom; }
    std::uint8_t MaxZoom() const { return fMaxZoom; }
    virtual void SetMinZoom(std::uint8_t aValue) { fMinZoom = aValue; }
    virtual void SetMaxZoom(std::uint8_t aValue) { fMaxZoom = aValue; }
    std::uint8_t Opacity = 100;

    std::uint32_t TextColor = 0xFFFFFFFF;
    std::int32_t FontSize = 10;
    bool FillClusterList = false;
    bool DrawWhenMoving = true;
    bool Proportional = false;
    bool Clickable = true;
    bool ZoomWhenClicked = true;
    bool UseAddShapeToCluster = false;
    bool UseColorSizeCluster = false;
    bool UseDrawCluster = false;
    bool UseMouseOverCluster = false;
    bool UseMouseOutCluster = false;
    std::uint8_t MaxPixelDistance = 50;
    std::uint8_t SwitchZoom = 12;
    std::uint8_t SmallWidthHeight = 14;
    std::uint8_t WidthHeight = 28;
    TClusterStyle Style = TClusterStyle::csEllipse;

    // The settings as "key=value" lines (CR LF), after an empty line and "ClusterSettings".
    QString GetToText() const;
    // Reads such a text back; a missing or unreadable value takes its default. Never raises.
    void SetToText(const QString& aText);

    // The colour of marker shapes when a layer sets none.
    static constexpr std::uint32_t cDefaultShapeColor = 0xFF0000FF;

private:
    std::uint8_t fMinZoom = 9;
    std::uint8_t fMaxZoom = 20;
};

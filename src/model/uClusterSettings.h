#pragma once

// How the chart view groups the markers of one marker group into clusters. The note
// collections keep one of these each and store it as text in their file.

#include "uECCluster.h"
#include "uObject.h"

#include <QString>

#include <cstdint>
#include <utility>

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
    // The same keys and values in the ini section "ClusterSettings". Loading without that
    // section changes nothing.
    void SaveToIni(class TIniFile* aIni) const;
    void LoadFromini(class TIniFile* aIni);

    // The handlers the owner hands to the group's cluster manager. Each setter keeps the Use
    // flag of its kind in step: true with a handler, false when it is cleared.
    const TOnAddShapeToCluster& OnAddShapeToCluster() const { return fOnAddShapeToCluster; }
    const TOnDrawCluster& OnDrawCluster() const { return fOnDrawCluster; }
    const TOnClusterEvent& OnMouseOverCluster() const { return fOnMouseOverCluster; }
    const TOnClusterEvent& OnMouseOutCluster() const { return fOnMouseOutCluster; }
    const TOnColorSizeCluster& OnColorSizeCluster() const { return fOnColorSizeCluster; }
    void SetOnAddShapeToCluster(TOnAddShapeToCluster aValue) {
        UseAddShapeToCluster = static_cast<bool>(aValue);
        fOnAddShapeToCluster = std::move(aValue);
    }
    void SetOnDrawCluster(TOnDrawCluster aValue) {
        UseDrawCluster = static_cast<bool>(aValue);
        fOnDrawCluster = std::move(aValue);
    }
    void SetOnMouseOverCluster(TOnClusterEvent aValue) {
        UseMouseOverCluster = static_cast<bool>(aValue);
        fOnMouseOverCluster = std::move(aValue);
    }
    void SetOnMouseOutCluster(TOnClusterEvent aValue) {
        UseMouseOutCluster = static_cast<bool>(aValue);
        fOnMouseOutCluster = std::move(aValue);
    }
    void SetOnColorSizeCluster(TOnColorSizeCluster aValue) {
        UseColorSizeCluster = static_cast<bool>(aValue);
        fOnColorSizeCluster = std::move(aValue);
    }
    // Takes each handler only where the stored Use flag (read from a layer header) asks for
    // it; the other kinds keep what they have. The flags stay as they are.
    void AssignEvents(const TOnAddShapeToCluster& aAdd, const TOnDrawCluster& aDraw,
                      const TOnClusterEvent& aMouseOver, const TOnClusterEvent& aMouseOut,
                      const TOnColorSizeCluster& aColorSize) {
        if (UseAddShapeToCluster)
            fOnAddShapeToCluster = aAdd;
        if (UseDrawCluster)
            fOnDrawCluster = aDraw;
        if (UseMouseOverCluster)
            fOnMouseOverCluster = aMouseOver;
        if (UseMouseOutCluster)
            fOnMouseOutCluster = aMouseOut;
        if (UseColorSizeCluster)
            fOnColorSizeCluster = aColorSize;
    }

    // The colour of marker shapes when a layer sets none.
    static constexpr std::uint32_t cDefaultShapeColor = 0xFF0000FF;

private:
    TOnAddShapeToCluster fOnAddShapeToCluster;
    TOnDrawCluster fOnDrawCluster;
    TOnClusterEvent fOnMouseOverCluster, fOnMouseOutCluster;
    TOnColorSizeCluster fOnColorSizeCluster;
    std::uint8_t fMinZoom = 9;
    std::uint8_t fMaxZoom = 20;
};

#pragma once

// The styles of single shapes of a marker layer: points of interest, markers, lines,
// polygons and info windows. The group settings read them field by field when they style
// the shapes of the layer's group; the handler references tell the group which mouse and
// drawing events of the chart component the layer wants.

#include "uBaseSettings.h"
#include "uMapStyleTypes.h"

#include <functional>

class TECShape;

class TShapeSettings : public TCustomSettings {
public:
    TShapeSettings();

    // Hover colour with red, green and blue lowered by 32 each (not below 0), alpha kept.
    static TAlphaColor DarkerBy32(TAlphaColor aColor);

    QString FontFamily;
    TAlphaColor FontColor = 0;
    std::int32_t FontSize = 0;
    bool FontBold = false;
    bool FontItalic = false;
    bool FontShadow = false;
    bool EnabledHover = false;
    TAlphaColor HoverColor = 0xFF44CA55;
    TAlphaColor HoverBorderColor = DarkerBy32(0xFF44CA55);
    std::int16_t Angle = 0;
    bool Clickable = false;
    bool Clusterable = false;
    std::int32_t ZIndex = 0;
    double Scale = 0.22;
    bool UseOnShapeClick = false;
    bool UseOnShapeDblClick = false;
    bool UseOnShapeRightClick = false;
    bool UseOnShapeMouseOver = false;
    bool UseOnShapeBeforeDraw = false;
    bool UseOnShapeAfterDraw = false;
    bool UseOnShapeGetScale = false;

    // The chart component's event shapes; references only, copied with the values.
    using TOnShapeMouseEvent = std::function<void(TObject* aSender, TECShape* aShape)>;
    using TOnDrawShape = std::function<void(void* aCanvas, const void* aRect, TECShape* aShape)>;
    using TOnGetScale = std::function<void(TECShape* aShape, double& aScale)>;
    TOnShapeMouseEvent OnShapeClick, OnShapeDblClick, OnShapeRightClick, OnShapeMouseOver;
    TOnDrawShape OnShapeBeforeDraw, OnShapeAfterDraw;
    TOnGetScale OnGetScale;

    QString GetPropertiesString() const override;
    void SetPropertiesString(const QString& aText) override;

protected:
    void DoCopyFrom(const TBaseSettings& aSource) override;
    void DoCopyTo(TBaseSettings& aTarget) const override;
};

class TPoiSettings : public TShapeSettings {
public:
    TPoiSettings();
    TPOIShape POIShape = TPOIShape::poiText;
    TPenStyle PenStyle = TPenStyle::psSolid;

    // The group's style, then the visibility of its points of interest.
    void AssignGroup(TECShapes* aGroup) const override;
    QString GetPropertiesString() const override;
    void SetPropertiesString(const QString& aText) override;

protected:
    void DoCopyFrom(const TBaseSettings& aSource) override;
    void DoCopyTo(TBaseSettings& aTarget) const override;
};

class TMarkerSettings : public TShapeSettings {
public:
    TMarkerSettings(); // visible from the start
    TECStyleIcon StyleIcon = TECStyleIcon::siFlatNoBorder;

    // The group's style, then the visibility of its markers.
    void AssignGroup(TECShapes* aGroup) const override;
    QString GetPropertiesString() const override;
    void SetPropertiesString(const QString& aText) override;

protected:
    void DoCopyFrom(const TBaseSettings& aSource) override;
    void DoCopyTo(TBaseSettings& aTarget) const override;
};

class TLineSettings : public TShapeSettings {
public:
    TLineSettings();
    TECLineType LineType = TECLineType::ltStraight;
    std::int32_t Weight = 2;
    bool ShowDirection = false;
    bool ShowText = false;
    TPenStyle PenStyle = TPenStyle::psSolid;

    QString GetPropertiesString() const override;
    void SetPropertiesString(const QString& aText) override;

protected:
    // Copies the line's own values too: a copied line looks like its source.
    void DoCopyFrom(const TBaseSettings& aSource) override;
    void DoCopyTo(TBaseSettings& aTarget) const override;
};

class TPolygoneSettings : public TLineSettings {
public:
    TPolygoneSettings();
    TAlphaColor FillColor = cDefaultShapeColor;
    std::uint8_t FillOpacity = 50;
    TBrushStyle BrushStyle = TBrushStyle::bsSolid;

    QString GetPropertiesString() const override;
    void SetPropertiesString(const QString& aText) override;

protected:
    void DoCopyFrom(const TBaseSettings& aSource) override;
    void DoCopyTo(TBaseSettings& aTarget) const override;
};

class TInfoWindowSettings : public TShapeSettings {
public:
    TInfoWindowSettings();
    // In no text form.
    TInfoWindowStyle Style = TInfoWindowStyle::iwsRectangle;

protected:
    void DoCopyFrom(const TBaseSettings& aSource) override;
    void DoCopyTo(TBaseSettings& aTarget) const override;
};

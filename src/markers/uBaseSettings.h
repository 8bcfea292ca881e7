#pragma once

// The style settings of a marker layer: one small object per aspect of the layer's map group
// (markers, points of interest, lines, polygons, info windows, image anchoring, labels,
// clusters), owned by the layer's group settings. This unit holds the common base with the
// zoom range, opacity, visibility, layer kind and identity, and the colours every drawn kind
// shares.
//
// Each object has a properties string ("Key=value;" pairs of the fields that differ from
// their neutral value) that the layer header carries. Numbers in it are written with "." and
// never through the process-wide number format. A stored value that is unreadable or does not
// fit its field (an 8-bit zoom level of 300, an enumeration ordinal past its last member)
// reads as the neutral value instead of being cut to fit.
//
// Main thread only; a settings object owns nothing.

#include "uMarkerTypes.h"
#include "uObject.h"

#include <QString>
#include <QUuid>

#include <cstdint>

class TECShapeList;
class TECShapes;
using TAlphaColor = std::uint32_t;

// The kind of a style settings object. Named apart from the settings tree's TSettingsType
// (the kinds of settings page), which the layer loader sees in the same translation unit.
enum class TStyleSettingsType : std::uint8_t {
    setNone,
    setBase,
    setCustom,
    setShape,
    setPOI,
    setMarker,
    setLine,
    setPolygone,
    setInfoWindow,
    setGroup,
    setLabel,
    setCluster,
    setImage,
};

struct TStyleSettingsTypeHelper {
    static QString ToString(TStyleSettingsType aValue);
    // The member whose word equals the text exactly (letter case counts); setNone otherwise.
    static TStyleSettingsType FromString(const QString& aText);
};

class TBaseSettings : public TObject {
public:
    TBaseSettings();
    explicit TBaseSettings(TECShapeList* aParent);
    explicit TBaseSettings(TGroupType aGroupType);
    TBaseSettings(TECShapeList* aParent, TGroupType aGroupType);
    ~TBaseSettings() override = default;
    TBaseSettings(const TBaseSettings&) = delete;
    TBaseSettings& operator=(const TBaseSettings&) = delete;

    TGroupType GroupType() const { return fGroupType; }
    virtual void SetGroupType(TGroupType aValue) { fGroupType = aValue; }
    TStyleSettingsType SettingsType() const { return fSettingsType; }
    const QUuid& GUID() const { return fGUID; }
    void SetGUID(const QUuid& aValue) { fGUID = aValue; }
    TECShapeList* Parent() const { return fParent; }
    void SetParent(TECShapeList* aParent) { fParent = aParent; }

    std::uint8_t MinZoom() const { return fMinZoom; }
    std::uint8_t MaxZoom() const { return fMaxZoom; }
    virtual void SetMinZoom(std::uint8_t aValue) { fMinZoom = aValue; }
    virtual void SetMaxZoom(std::uint8_t aValue) { fMaxZoom = aValue; }
    bool Visible() const { return fVisible; }
    void SetVisible(bool aValue) { fVisible = aValue; }
    std::uint8_t Opacity() const { return fOpacity; }
    void SetOpacity(std::uint8_t aValue) { fOpacity = aValue; }
    std::uint8_t OpacityAsByte() const { return fOpacity; }
    // Opacity as a fraction, clamped to 0..1.
    float OpacityAsSingle() const;

    virtual QString GetPropertiesString() const;
    virtual void SetPropertiesString(const QString& aText);
    // The attributes form is always empty; it exists for the database row only.
    QString GetAttributesString() const { return QString(); }
    void SetAttributesString(const QString&) {}

    // Styles a map group: its zoom range, opacity and visibility, in this order. Markers and
    // points of interest add the visibility of their list; labels style the label shapes
    // instead. Nothing for null.
    virtual void AssignGroup(TECShapes* aGroup) const;

    // Only labels, clusters and group settings have a text form of their own.
    virtual QString GetToText() const { return QString(); }
    virtual void SetToText(const QString&) {}

    // Copies the values of a source of the same class (nothing for null or another class).
    void CopyFromSettings(const TBaseSettings* aSource);
    // The same into the target; zoom range and layer kind go through the target's setters.
    void CopyToSettings(TBaseSettings* aTarget) const;

    // The column lists of the database row form.
    const QString& Fields() const { return fFields; }
    const QString& SelectFields() const { return fSelectFields; }
    const QString& OrderFields() const { return fOrderFields; }

protected:
    // Each class copies its own fields after its parent class; aSource has this object's class.
    virtual void DoCopyFrom(const TBaseSettings& aSource);
    virtual void DoCopyTo(TBaseSettings& aTarget) const;
    TStyleSettingsType fSettingsType = TStyleSettingsType::setBase;

private:
    TGroupType fGroupType = TGroupType::gtNone;
    QUuid fGUID;
    std::uint8_t fMinZoom = 9;
    std::uint8_t fMaxZoom = 20;
    bool fVisible = false;
    std::uint8_t fOpacity = 100;
    TECShapeList* fParent = nullptr; // not owned
    QString fFields;
    QString fSelectFields;
    QString fOrderFields;

    friend class TSettingsRowForm;
};

// Colours and border that every drawn kind shares.
class TCustomSettings : public TBaseSettings {
public:
    TCustomSettings();

    // The chart component's default shape colour.
    static constexpr TAlphaColor cDefaultShapeColor = 0xFFCD5C5C;

    TAlphaColor Color = cDefaultShapeColor;
    TAlphaColor BorderColor = 0xFF000000;
    std::int32_t BorderSize = 3;

    QString GetPropertiesString() const override;
    void SetPropertiesString(const QString& aText) override;

protected:
    void DoCopyFrom(const TBaseSettings& aSource) override;
    void DoCopyTo(TBaseSettings& aTarget) const override;
};

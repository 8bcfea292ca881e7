#pragma once

// Where a layer's marker images sit on the marker position.

#include "uBaseSettings.h"
#include "uMarkerShapesColors.h"

class QImage;

class TImageSettings : public TBaseSettings {
public:
    TImageSettings();

    TAnchorType Anchor = TAnchorType::atBottomCenter;
    // Stored and carried only; the anchor computation uses Anchor.
    std::int32_t XAnchor = 156;
    std::int32_t YAnchor = 325;

    // The pixel column (row) of the image that sits on the marker's position; -1 without an
    // image or for atNone.
    static std::int32_t GetXAnchor(TAnchorType aAnchor, const QImage* aBitmap);
    static std::int32_t GetYAnchor(TAnchorType aAnchor, const QImage* aBitmap);
    std::int32_t GetXAnchor(const QImage* aBitmap) const { return GetXAnchor(Anchor, aBitmap); }
    std::int32_t GetYAnchor(const QImage* aBitmap) const { return GetYAnchor(Anchor, aBitmap); }

    QString GetPropertiesString() const override;
    void SetPropertiesString(const QString& aText) override;

protected:
    void DoCopyFrom(const TBaseSettings& aSource) override;
    void DoCopyTo(TBaseSettings& aTarget) const override;
};

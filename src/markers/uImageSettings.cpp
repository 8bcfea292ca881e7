/*
 * Works out which pixel of a marker image lies on the marker position, and carries the anchor
 * values through text and copies. The static functions need just an anchor type and an image size;
 * the text and copy methods let TBaseSettings do its part first, then handle the three anchor
 * fields.
 */
#include "uImageSettings.h"

#include "uStyleValues.h"

#include <QImage>

TImageSettings::TImageSettings() {
    fSettingsType = TStyleSettingsType::setImage;
}

std::int32_t TImageSettings::GetXAnchor(TAnchorType aAnchor, const QImage* aBitmap) {
    if (aBitmap == nullptr)
        return -1;
    switch (aAnchor) {
    case TAnchorType::atTopLeft:
    case TAnchorType::atCenterLeft:
    case TAnchorType::atBottomLeft:
        return 0;
    case TAnchorType::atTopCenter:
    case TAnchorType::atCenter:
    case TAnchorType::atBottomCenter:
        // Integer division rounds the middle down: an image 33 wide gives 0, 16 or 33 for left,
        // centre and right. The right value is the width itself, one past the last column.
        return aBitmap->width() / 2;
    case TAnchorType::atTopRight:
    case TAnchorType::atCenterRight:
    case TAnchorType::atBottomRight:
        return aBitmap->width();
    default:
        return -1;
    }
}

std::int32_t TImageSettings::GetYAnchor(TAnchorType aAnchor, const QImage* aBitmap) {
    if (aBitmap == nullptr)
        return -1;
    switch (aAnchor) {
    case TAnchorType::atTopLeft:
    case TAnchorType::atTopCenter:
    case TAnchorType::atTopRight:
        return 0;
    case TAnchorType::atCenterLeft:
    case TAnchorType::atCenter:
    case TAnchorType::atCenterRight:
        return aBitmap->height() / 2;
    case TAnchorType::atBottomLeft:
    case TAnchorType::atBottomCenter:
    // For an image 32 by 40, atBottomCenter gives row 40 here and column 16 in GetXAnchor.
    case TAnchorType::atBottomRight:
        return aBitmap->height();
    default:
        return -1;
    }
}

QString TImageSettings::GetPropertiesString() const {
    TPropertiesWriter w(TBaseSettings::GetPropertiesString());
    w.Int("AnchorType", static_cast<int>(Anchor), static_cast<int>(TAnchorType::atBottomCenter));
    w.Int("XAnchor", XAnchor, 156);
    w.Int("YAnchor", YAnchor, 325);
    return w.Result();
}

void TImageSettings::SetPropertiesString(const QString& aText) {
    TBaseSettings::SetPropertiesString(aText);
    const TPropertiesReader r(aText);
    // atBottomRight is the upper bound for the ordinal, so an anchor type added after it needs a
    // new bound here.
    Anchor = r.Enum("AnchorType", TAnchorType::atBottomCenter, static_cast<int>(TAnchorType::atBottomRight));
    XAnchor = static_cast<std::int32_t>(r.Int("XAnchor", 156, INT32_MIN, INT32_MAX));
    YAnchor = static_cast<std::int32_t>(r.Int("YAnchor", 325, INT32_MIN, INT32_MAX));
}

void TImageSettings::DoCopyFrom(const TBaseSettings& aSource) {
    TBaseSettings::DoCopyFrom(aSource);
    // The cast is unchecked: the source must be a TImageSettings, as must the target in DoCopyTo.
    const auto& s = static_cast<const TImageSettings&>(aSource);
    Anchor = s.Anchor;
    XAnchor = s.XAnchor;
    YAnchor = s.YAnchor;
}

void TImageSettings::DoCopyTo(TBaseSettings& aTarget) const {
    TBaseSettings::DoCopyTo(aTarget);
    auto& t = static_cast<TImageSettings&>(aTarget);
    t.Anchor = Anchor;
    t.XAnchor = XAnchor;
    t.YAnchor = YAnchor;
}

#pragma once

// What a layer of the layer list needs of the style object that the marker layers attach as
// data to the drawn group of a layer: its caption in a language and its legend picture. The
// marker layers' group settings implement it; the layer list finds it in the group's data
// slot with a cross cast, so the settings tree does not depend on the marker layers.

#include "uLanguageUtils.h"
#include "uMarkerTypes.h"

#include <QImage>
#include <QString>

class TLayerGroupSettings {
public:
    virtual ~TLayerGroupSettings() = default;
    // Writes the language the caption is given in.
    virtual void SetCaptionLanguage(TLanguage aLanguage) = 0;
    virtual QString GetCaption() const = 0;
    // The state picture; owned by the group settings, null when there is none.
    virtual const QImage* GetStateBitmap(TGroupBitmapState aState) const = 0;
};

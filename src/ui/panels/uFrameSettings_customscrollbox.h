#pragma once

#include "uFrameSettings_custom.h"

class QComboBox;
class QScrollArea;

// A page whose content is a form of controls in one scroll box.
class TFrameSettings_CustomScrollbox : public TFrameSettings_Custom {
public:
    explicit TFrameSettings_CustomScrollbox(QWidget* aOwner = nullptr);

    // Puts the lexicon's "Automatisch" and "Meer kleuren..." in place of the picker's
    // "Automatic" and "More Colors..." items; empty items and a null picker are left alone.
    static void TranslateColorPicker(QComboBox* aPicker);

    QScrollArea* ScrollBox = nullptr;
    // The widget inside the scroll box that holds the page's controls.
    QWidget* ScrollContent = nullptr;
};

#pragma once

// The settings frame of VavuveZuzo: URL and key, the ship options and the areas and objects
// to avoid or allow, on four tabs.

#include "uFrameEngineSettings_custom.h"

#include <vector>

class QTabWidget;
class TRouteService_VavuveZuzo;

class TFrameEngineSettings_VavuveZuzo : public TFrameEngineSettings_Custom {
public:
    explicit TFrameEngineSettings_VavuveZuzo(QWidget* aOwner = nullptr);
    void Display() override;

    QTabWidget* TabControl = nullptr;

    // One check box per option: its tab, names, caption and the service's getter and setter.
    struct TOption {
        int Tab;
        const char* Name;
        const char* Caption;
        bool (TRouteService_VavuveZuzo::*Get)() const;
        void (TRouteService_VavuveZuzo::*Set)(bool);
    };
    static const std::vector<TOption>& Options();
    // The check box of the option named aName (e.g. "cbAvoidSea"), or null.
    QCheckBox* CheckBox(const QString& aName) const;

private:
    std::vector<QCheckBox*> fBoxes; // in the order of Options()
};

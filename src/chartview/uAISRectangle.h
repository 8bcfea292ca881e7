#pragma once

// The small "AIS" button of the main window's status bar: its fill shows whether the AIS
// markers are shown on the chart, and a lamp in its corner flashes whenever AIS traffic
// arrives (a target added, updated or about to go). Subscribed to the AIS registry, not
// owned by it. Main thread only.

#include "uAISManager.h"
#include "uPalette.h"

#include <QColor>
#include <QWidget>

#include <functional>

class QLabel;
class TFMXLEDIndicator;

class TAISRectangle : public QWidget, public IAISListener {
public:
    explicit TAISRectangle(QWidget* aOwner = nullptr);

    TFMXLEDIndicator* circleAIS = nullptr;
    QLabel* lblAIS = nullptr;

    bool GroupVisible() const { return fGroupVisible; }
    void SetGroupVisible(bool aValue);
    QColor GroupVisible_Color() const { return fGroupVisible_Color; }
    void SetGroupVisible_Color(const QColor& aValue) { fGroupVisible_Color = aValue; }
    QColor GroupInVisible_Color() const { return fGroupInVisible_Color; }
    void SetGroupInVisible_Color(const QColor& aValue) { fGroupInVisible_Color = aValue; }
    QColor FillColor() const { return fFill; }
    void SetFillColor(const QColor& aValue);
    QColor StrokeColor() const { return fStroke; }
    void SetStrokeColor(const QColor& aValue);

    void DoBeforeTargetDelete(TObject* Sender, TAISTarget* aTarget) override;
    void DoTargetAdded(TObject* Sender, TAISTarget* aTarget) override;
    void DoTargetUpdated(TObject* Sender, TAISTarget* aTarget) override;
    void DoTargetLifespan(TObject* Sender, TAISTarget* aTarget) override;
    void DoDeleteAllTargets() override;

    std::function<void()> OnClick;

protected:
    void paintEvent(QPaintEvent* aEvent) override;
    void mouseReleaseEvent(QMouseEvent* aEvent) override;

private:
    bool fGroupVisible = false;
    QColor fGroupVisible_Color = TPalette::LabelActive;
    QColor fGroupInVisible_Color = TPalette::StripBlue;
    QColor fFill = TPalette::StripFill;
    QColor fStroke = TPalette::StripBlue;
};

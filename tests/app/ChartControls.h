#pragma once

// Every control a user reaches over the chart of the real main window (zoom, record, the watch
// buttons, the strip's buttons, the scale with its measure button, the dial, the barometer,
// the search bar and the instrument strip's panels), with its place in layoutMain, as shown.

#include "uFormMain.h"
#include "uFrameMap.h"
#include "uFrameMapBarometer.h"
#include "uFrameMapWatch.h"
#include "uFrameSearchbar.h"
#include "uInstrumentStrip.h"
#include "uMiniInstrument_Barometer.h"

#include <QAbstractButton>
#include <QRect>
#include <QString>

#include <vector>

struct TChartControl {
    QString Name;
    QRect At; // in layoutMain
    const QWidget* Widget = nullptr;
};

inline QRect InLayoutMain(const TFormMain& aForm, const QWidget* aWidget) {
    return QRect(aWidget->mapTo(aForm.layoutMain, QPoint(0, 0)), aWidget->size());
}

inline std::vector<TChartControl> ChartControls(TFormMain& aForm) {
    std::vector<TChartControl> out;
    TFrameMap& frame = *aForm.FrameMap();
    auto add = [&](const QWidget* aWidget) {
        out.push_back({aWidget->objectName(), InLayoutMain(aForm, aWidget), aWidget});
    };
    const std::vector<const QWidget*> holders{
        frame.layoutRight, frame.rectButtons, frame.Watch().rectWatchButtons,
        frame.layoutScale, frame.SearchBar(), aForm.Strip()};
    for (const QWidget* holder : holders)
        for (const QAbstractButton* button : holder->findChildren<QAbstractButton*>())
            if (button->isVisibleTo(aForm.layoutMain))
                add(button);
    for (const QWidget* control :
         std::initializer_list<const QWidget*>{frame.layoutDial, frame.BarometerView().Instrument_Barometer})
        if (control->isVisibleTo(aForm.layoutMain))
            add(control);
    for (const QWidget* panel : aForm.Strip()->findChildren<QWidget*>(QString(), Qt::FindDirectChildrenOnly))
        if (panel->isVisibleTo(aForm.layoutMain))
            add(panel);
    return out;
}

#pragma once

// One route alternative in the alternatives chooser: its letter, the progress of its
// summary of bridges, locks and notices (or its length and travel time once ready) and a
// circle coloured by its passability. A click selects it.

#include "uAdvisedRoutesTypes.h"

#include <QFrame>

#include <cstdint>
#include <functional>

class QLabel;

using TRefreshPointsOnSummaryEvent = std::function<void(TObject* Sender, TAdvisedRoute* aRoute)>;

class TFrameAdvisedRoute_Tile : public QFrame, public TObject {
public:
    static constexpr std::uint32_t cPendingColor = 0xFFD1D1D6;
    static constexpr std::uint32_t cPassableColor = 0xFF3BB44B;
    static constexpr std::uint32_t cIncompleteColor = 0xFFFF6A00;
    static constexpr std::uint32_t cNotPassableColor = 0xFFFF0000;

    explicit TFrameAdvisedRoute_Tile(QWidget* aParent);

    void Display(int aRouteIndex, TAdvisedRoute* aRoute);
    void SetPassabilityState(TRoutePassabilityState aState);
    void RefreshPointsOnRouteSummary();
    void SetSelected(bool aValue);
    void SetSelectedColor(std::uint32_t aValue);
    // Selects the tile as a click does.
    void SetIsSelected() { rectMainClick(); }

    TAdvisedRoute* Route() const { return fRoute; }
    void SetRoute(TAdvisedRoute* aRoute);
    bool Selected() const { return fSelected; }
    std::uint32_t StateColor() const { return fStateColor; }
    QString Title() const;
    QString SummaryLine() const;
    void SetSummaryLine(const QString& aText);

    TAdvisedRouteEvent OnSelect;
    TRefreshPointsOnSummaryEvent OnRefreshPointsOnRouteSummary;

protected:
    void mousePressEvent(QMouseEvent* aEvent) override;
    void paintEvent(QPaintEvent* aEvent) override;

private:
    void rectMainClick();
    void RaiseRefresh();

    QLabel* lblTitle = nullptr;
    QLabel* lblPointsOnRouteSummary = nullptr;
    QWidget* circleState = nullptr;

    TAdvisedRoute* fRoute = nullptr; // not owned
    bool fSelected = false;
    std::uint32_t fSelectedColor = 0xFFFFFFFF;
    std::uint32_t fStateColor = cPendingColor;
};

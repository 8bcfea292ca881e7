#pragma once

// One route service on the new-route dialog: its title, a line on how routes are made, the
// service's icon and name, and a "Start" button that becomes usable only once a background
// probe has found the service reachable and switched on; otherwise a warning says why.
//
// Contract: main thread, except the probe, which runs in a pool task. The task touches only
// a state shared with the tile, never the tile: its result is queued to the main thread,
// which tests the tile's mark again before showing it. Destroying the tile sets the mark,
// cuts the pending probe short and waits for the task, which never waits for the main
// thread, so neither can block the other.

#include <QFrame>

#include <functional>
#include <memory>

class QLabel;
class QProgressBar;
class QPushButton;
class QWidget;
class TRouteService;

class TServiceTile : public QFrame {
public:
    explicit TServiceTile(QWidget* aOwner);
    ~TServiceTile() override;

    void Display(const QString& aTitle, const QString& aDescription, TRouteService* aService,
                 bool aShowServiceDetails);
    void CheckServiceAvailable();
    void SetOnStart(std::function<void(QObject* Sender)> aValue) { fOnStart = std::move(aValue); }
    TRouteService* Service() const { return fService; }
    bool Checking() const;

    QFrame* rectMain = nullptr;
    QPushButton* btnStart = nullptr;
    QProgressBar* aniIndicator = nullptr;
    QLabel* lblTitle = nullptr;
    QLabel* lblDescription = nullptr;
    QWidget* layoutServiceDetails = nullptr;
    QLabel* imgServiceImage = nullptr;
    QLabel* lblServiceTitle = nullptr;
    QFrame* rectWarning = nullptr;
    QLabel* lblWarning = nullptr;

private:
    struct TProbe;
    void ShowResult(bool aAvailable);

    TRouteService* fService = nullptr;
    std::shared_ptr<TProbe> fProbe; // the running check, shared with its task
    std::function<void(QObject* Sender)> fOnStart;
};

#pragma once

// The settings frame of one route service, shown on the details tab of the route settings
// page: the service's name and the options the service exposes. Changes go straight into the
// service; the frame keeps nothing of its own besides the service it shows.
//
// The URL and API key rows share one rule: a key is never put into a widget (the field shows a
// masked placeholder; a typed key replaces the stored one, an empty field keeps it), and a
// typed URL is stored only when it is an http or https address.

#include <QFrame>

class QCheckBox;
class QLabel;
class QLineEdit;
class QVBoxLayout;
class QWidget;
class TRouteService;

class TFrameEngineSettings_Custom : public QFrame {
public:
    explicit TFrameEngineSettings_Custom(QWidget* aOwner = nullptr);
    ~TFrameEngineSettings_Custom() override;

    TRouteService* RouteService() const { return fRouteService; }
    void SetRouteService(TRouteService* aService);
    virtual void Display();
    bool CanUpdate() const { return !fDisplaying && !fDestroying; }

    QLabel* lblRSName = nullptr;

protected:
    // Sets the displaying flag for its lifetime.
    class TDisplaying {
    public:
        explicit TDisplaying(TFrameEngineSettings_Custom& aFrame) : fFrame(aFrame), fWas(aFrame.fDisplaying) {
            fFrame.fDisplaying = true;
        }
        ~TDisplaying() { fFrame.fDisplaying = fWas; }
        TDisplaying(const TDisplaying&) = delete;
        TDisplaying& operator=(const TDisplaying&) = delete;

    private:
        TFrameEngineSettings_Custom& fFrame;
        bool fWas;
    };

    // Descendants' destructors call it first.
    void BeginDestroy() { fDestroying = true; }
    // A check box with its Dutch caption added to aLayout.
    QCheckBox* AddCheckBox(QVBoxLayout* aLayout, const char* aObjectName, const char* aDutch);

    // The URL and API key rows (for the frames of the online planners), added to aParent.
    void CreateURLAndKeyRows(QWidget* aParent, QVBoxLayout* aLayout);
    // Fills the two rows from the service: the URL as it is, the key only as a placeholder.
    void DisplayURLAndKey();
    void editRSURLChangeTracking();
    void editRSAPIKeyChangeTracking();

    QVBoxLayout* fLayout = nullptr;

public:
    QWidget* layoutURL = nullptr;
    QLabel* lblRSURL = nullptr;
    QLineEdit* editRSURL = nullptr;
    QWidget* layoutAPIKey = nullptr;
    QLabel* lblRSAPIKey = nullptr;
    QLineEdit* editRSAPIKey = nullptr;

private:
    TRouteService* fRouteService = nullptr; // not owned
    QString fKeyShown; // the key stored when the frame was filled, back when the field is emptied
    bool fDisplaying = false;
    bool fDestroying = false;
};

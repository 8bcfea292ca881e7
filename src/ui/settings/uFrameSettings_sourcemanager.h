#pragma once

// The settings page "Koppelingen": a thin host of the source manager frame. It passes the
// main window's back button, title label, events and the engine's reports through to the
// frame, and cancels a device search of the engine when it goes, so that no done callback
// reaches the frame after it was destroyed. Main thread only.

#include "uFrameSettings_customscrollbox.h"
#include "uNMEASourceManager.h"

#include <QPointer>

class TFrameSettings_sourcemanager : public TFrameSettings_CustomScrollbox {
public:
    explicit TFrameSettings_sourcemanager(QWidget* aOwner = nullptr);
    ~TFrameSettings_sourcemanager() override;

    // Creates the page on aOwner (the main window's settings area), shows it and returns it.
    static TFrameSettings_sourcemanager* Edit(QWidget* aOwner);
    // Makes the page known to the settings factory for the source-manager page type.
    static void Register();

    void SetExpertModus(bool aValue) override;
    void Display() override {}

    TFrameNMEASourceManager* SourceManager() const { return fSourceManager.data(); }

    void SetEngine(TNMEAEngine* aEngine);
    void ScanDetect(TNMEASource* aSource, TDeviceArrivalState aState);
    void DeviceArrival(TNMEASource* aSource, TDeviceArrivalState aState);
    void DeviceRemoval();
    void UpdateSourceState(int aSourceID, TReadingThreadState aState);
    TNMEASources* Sources() const;
    void SetSources(TNMEASources* aSources);
    TSourceManagerSourceEvent GetOnStartSource() const;
    void SetOnStartSource(TSourceManagerSourceEvent aValue);
    TSourceManagerSourceEvent GetOnStopSource() const;
    void SetOnStopSource(TSourceManagerSourceEvent aValue);
    TSourceManagerNotifyEvent GetOnSaveAISSettings() const;
    void SetOnSaveAISSettings(TSourceManagerNotifyEvent aValue);
    TSourceManagerNotifyEvent GetonDeliverySettingsChanged() const;
    void SetonDeliverySettingsChanged(TSourceManagerNotifyEvent aValue);
    bool ShowLabel() const;
    void SetShowLabel(bool aValue);
    bool ShowCourse() const;
    void SetShowCourse(bool aValue);
    bool ShowSpeed() const;
    void SetShowSpeed(bool aValue);
    bool ShowTrail() const;
    void SetShowTrail(bool aValue);
    bool HideNonMovingTargets() const;
    void SetHideNonMovingTargets(bool aValue);
    void SetBackButton(QAbstractButton* aButton);
    void SetTitleLabel(QLabel* aLabel);
    void SetAllowRestoreBackButton(bool aValue);

private:
    void DoCloseSidebar() { CloseSidebar(); }

    QPointer<TFrameNMEASourceManager> fSourceManager;
    TNMEAEngine* fEngine = nullptr;
};

#include "uFrameSettings_sourcemanager.h"

#include "uSettingsFactory.h"

#include <QScrollArea>
#include <QVBoxLayout>

TFrameSettings_sourcemanager::TFrameSettings_sourcemanager(QWidget* aOwner)
    : TFrameSettings_CustomScrollbox(aOwner) {
    SetSettingsType(TSettingsType::stNMEASourceManager);
    fSourceManager = new TFrameNMEASourceManager(ScrollContent);
    auto* layout = qobject_cast<QVBoxLayout*>(ScrollContent->layout());
    if (!layout)
        layout = new QVBoxLayout(ScrollContent);
    layout->addWidget(fSourceManager, 1);
    fSourceManager->OnLog = [this](const QString& aMsg, TLogLevel aLevel) { DoLog(aMsg, aLevel); };
    fSourceManager->OnCloseSidebar = [this](TObject*) { DoCloseSidebar(); };
}

TFrameSettings_sourcemanager::~TFrameSettings_sourcemanager() {
    BeginDestroy();
    // A search still running ends without its done callback: the frame goes with this page.
    TNMEAEngine* engine = fEngine ? fEngine : NMEAEngine;
    if (engine)
        engine->CancelDetectCOMDevices(TDetectCancelReason::dcrNone, false);
    delete fSourceManager.data();
}

TFrameSettings_sourcemanager* TFrameSettings_sourcemanager::Edit(QWidget* aOwner) {
    auto* page = new TFrameSettings_sourcemanager(aOwner);
    if (aOwner && aOwner->layout())
        aOwner->layout()->addWidget(page);
    page->show();
    return page;
}

void TFrameSettings_sourcemanager::Register() {
    RegisterSettingsPage(
        TSettingsType::stNMEASourceManager,
        [](QObject* aOwner, TObject*) -> TSettingsPage* { return Edit(qobject_cast<QWidget*>(aOwner)); },
        [](TObject*) { return true; });
}

void TFrameSettings_sourcemanager::SetExpertModus(bool aValue) {
    TFrameSettings_CustomScrollbox::SetExpertModus(aValue);
    if (fSourceManager)
        fSourceManager->SetExpertModus(aValue);
}

void TFrameSettings_sourcemanager::SetEngine(TNMEAEngine* aEngine) {
    fEngine = aEngine;
    if (fSourceManager)
        fSourceManager->SetEngine(aEngine);
}

void TFrameSettings_sourcemanager::ScanDetect(TNMEASource* aSource, TDeviceArrivalState aState) {
    if (fSourceManager)
        fSourceManager->ScanDetect(aSource, aState);
}
void TFrameSettings_sourcemanager::DeviceArrival(TNMEASource* aSource, TDeviceArrivalState aState) {
    if (fSourceManager)
        fSourceManager->DeviceArrival(aSource, aState);
}
void TFrameSettings_sourcemanager::DeviceRemoval() {
    if (fSourceManager)
        fSourceManager->DeviceRemoval();
}
void TFrameSettings_sourcemanager::UpdateSourceState(int aSourceID, TReadingThreadState aState) {
    if (fSourceManager)
        fSourceManager->UpdateSourceState(aSourceID, aState);
}
TNMEASources* TFrameSettings_sourcemanager::Sources() const {
    return fSourceManager ? fSourceManager->Sources() : nullptr;
}
void TFrameSettings_sourcemanager::SetSources(TNMEASources* aSources) {
    if (fSourceManager)
        fSourceManager->SetSources(aSources);
}
TSourceManagerSourceEvent TFrameSettings_sourcemanager::GetOnStartSource() const {
    return fSourceManager ? fSourceManager->OnStartSource : nullptr;
}
void TFrameSettings_sourcemanager::SetOnStartSource(TSourceManagerSourceEvent aValue) {
    if (fSourceManager)
        fSourceManager->OnStartSource = std::move(aValue);
}
TSourceManagerSourceEvent TFrameSettings_sourcemanager::GetOnStopSource() const {
    return fSourceManager ? fSourceManager->OnStopSource : nullptr;
}
void TFrameSettings_sourcemanager::SetOnStopSource(TSourceManagerSourceEvent aValue) {
    if (fSourceManager)
        fSourceManager->OnStopSource = std::move(aValue);
}
TSourceManagerNotifyEvent TFrameSettings_sourcemanager::GetOnSaveAISSettings() const {
    return fSourceManager ? fSourceManager->OnSaveAISSettings : nullptr;
}
void TFrameSettings_sourcemanager::SetOnSaveAISSettings(TSourceManagerNotifyEvent aValue) {
    if (fSourceManager)
        fSourceManager->OnSaveAISSettings = std::move(aValue);
}
TSourceManagerNotifyEvent TFrameSettings_sourcemanager::GetonDeliverySettingsChanged() const {
    return fSourceManager ? fSourceManager->OnDeliverySettingsChanged : nullptr;
}
void TFrameSettings_sourcemanager::SetonDeliverySettingsChanged(TSourceManagerNotifyEvent aValue) {
    if (fSourceManager)
        fSourceManager->OnDeliverySettingsChanged = std::move(aValue);
}
bool TFrameSettings_sourcemanager::ShowLabel() const {
    return fSourceManager && fSourceManager->GetAISShow_Name();
}
void TFrameSettings_sourcemanager::SetShowLabel(bool aValue) {
    if (fSourceManager)
        fSourceManager->SetAISShow_Name(aValue);
}
bool TFrameSettings_sourcemanager::ShowCourse() const {
    return fSourceManager && fSourceManager->GetAISShow_CoG();
}
void TFrameSettings_sourcemanager::SetShowCourse(bool aValue) {
    if (fSourceManager)
        fSourceManager->SetAISShow_CoG(aValue);
}
bool TFrameSettings_sourcemanager::ShowSpeed() const {
    return fSourceManager && fSourceManager->GetAISShow_SoG();
}
void TFrameSettings_sourcemanager::SetShowSpeed(bool aValue) {
    if (fSourceManager)
        fSourceManager->SetAISShow_SoG(aValue);
}
bool TFrameSettings_sourcemanager::ShowTrail() const {
    return fSourceManager && fSourceManager->GetAISShow_Trail();
}
void TFrameSettings_sourcemanager::SetShowTrail(bool aValue) {
    if (fSourceManager)
        fSourceManager->SetAISShow_Trail(aValue);
}
bool TFrameSettings_sourcemanager::HideNonMovingTargets() const {
    return fSourceManager && fSourceManager->GetAIS_HideNonMovingTargets();
}
void TFrameSettings_sourcemanager::SetHideNonMovingTargets(bool aValue) {
    if (fSourceManager)
        fSourceManager->SetAIS_HideNonMovingTargets(aValue);
}
void TFrameSettings_sourcemanager::SetBackButton(QAbstractButton* aButton) {
    if (fSourceManager)
        fSourceManager->SetBackButton(aButton);
}
void TFrameSettings_sourcemanager::SetTitleLabel(QLabel* aLabel) {
    if (fSourceManager)
        fSourceManager->SetTitleLabel(aLabel);
}
void TFrameSettings_sourcemanager::SetAllowRestoreBackButton(bool aValue) {
    if (fSourceManager)
        fSourceManager->SetAllowRestoreBackButton(aValue);
}

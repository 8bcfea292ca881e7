/*
 * Turns the events of the NMEA engine into what the user sees: notifications, the GPS and AIS
 * indicators of the instrument strip, and updates of the map frame and of the source manager page
 * while that is shown. Bind puts the handlers on the engine and Unbind takes them off; in between,
 * fEngine points to it. Arrivals and port errors of serial sources are first collected by source
 * ID and reported together when a timer fires, after a second look at each source. A third timer
 * waits until the serial connections have settled, then has the engine resolve which source
 * supplies which data, asking the user if needed.
 */
#include "uFormMain_EngineEvents.h"

#include "uFormMain_Monitors.h"
#include "uFormMain_SideBar.h"
#include "uFrameSettings_sourcemanager.h"
#include "uSideMenu.h"

#include "uAISRectangle.h"
#include "uDM_Language.h"
#include "uFormMain.h"
#include "uFormat.h"
#include "uFrameMap.h"
#include "uFrameNotification.h"
#include "uInstrumentStrip.h"
#include "uLogging.h"
#include "uNMEASource.h"
#include "uNMEASource_COM.h"
#include "uNMEASource_WLS.h"
#include "uReadingThread.h"

#include <QStringList>

namespace {

// Joined into several texts before Format runs over them, so it must not contain a percent sign.
// It is also part of what goes through InlineText, so a change here changes those texts too.
const QString cSettingsLink = QStringLiteral("<A href=\"/GOTO SETTINGS-CONNECTIONS\">\"instellingen\"</A>");

// Escapes the name itself, so callers pass the plain display name. A name escaped beforehand would
// show its escape codes to the user.
QString FaultText(const QString& aName) {
    return Format(InlineText(QStringLiteral("'%s' foutsituatie. Ga naar de ") + cSettingsLink +
                             QStringLiteral(" voor meer informatie.")),
                  {EscapedName(aName)});
}

// Null gives false, so the result of SourceByID can be passed in without a test.
bool IsSerial(const TNMEASource* aSource) {
    return dynamic_cast<const TNMEASource_COM*>(aSource) != nullptr;
}

// Empty for null and for a source that is not serial.
QString PortOf(const TNMEASource* aSource) {
    const auto* com = dynamic_cast<const TNMEASource_COM*>(aSource);
    return com ? com->COMPort() : QString();
}

} // namespace

QString EscapedName(const QString& aName) {
    // Quotes too: a name stands between quotes in several messages and must not close them.
    return aName.toHtmlEscaped();
}

TFormMainEngineEvents::TFormMainEngineEvents(TFormMain& aForm) : fForm(aForm) {
    for (auto [timer, ms] : {std::pair{&fCOMArrivalNotificationTimer, cArrivalCollectMs},
                             std::pair{&fCOMErrorNotificationTimer, cErrorCollectMs},
                             std::pair{&fDataSupplierSelectionTimer, cSupplierSelectionMs}}) {
        timer->setInterval(ms);
        // The timers repeat, so each timeout handler first stops its own. Calling start on a
        // running timer begins the interval anew: three ports that arrive shortly after one
        // another give one notice, cArrivalCollectMs after the last of them.
        timer->setSingleShot(false);
    }
    // No context object is given to these connections; they end with the timers, which are members
    // of this object, so the captured pointer cannot be used after it has gone.
    QObject::connect(&fCOMArrivalNotificationTimer, &QTimer::timeout,
                     [this] { DoPendingCOMArrivalNotification(); });
    QObject::connect(&fCOMErrorNotificationTimer, &QTimer::timeout,
                     [this] { DoPendingCOMErrorNotification(); });
    QObject::connect(&fDataSupplierSelectionTimer, &QTimer::timeout, [this] { DoDataSupplierSelection(); });
}

// The handlers on the engine capture this object, and the engine may live longer.
TFormMainEngineEvents::~TFormMainEngineEvents() {
    Unbind();
}

// The engine is not owned and must exist until Unbind, which writes to it. Call Unbind before
// binding another engine, because Bind does not take the handlers off the former one.
void TFormMainEngineEvents::Bind(TNMEAEngine& aEngine) {
    fEngine = &aEngine;
    aEngine.OnReceiveThreadState = [this](TObject* Sender, int aSourceID, TReadingThreadState aState) {
        DoReceiveThreadState(Sender, aSourceID, aState);
    };
    aEngine.OnAutoStart = [this](TObject* Sender, TNMEASource* aSource) { DoNMEAAutoStart(Sender, aSource); };
    aEngine.OnDeviceArrival = [this](TObject* Sender, TNMEASource* aSource, TDeviceArrivalState aState) {
        DoNMEADeviceArrival(Sender, aSource, aState);
    };
    aEngine.OnScanDetect = [this](TObject* Sender, TNMEASource* aSource, TDeviceArrivalState aState) {
        DoNMEAScanDetect(Sender, aSource, aState);
    };
    aEngine.OnDeviceRemoval = [this](TObject* Sender, const TSourceIDs& aIDs) {
        DoNMEADeviceRemoval(Sender, aIDs);
    };
    aEngine.OnStateChange = [this](TObject* Sender) { DoNMEAEngineStateChange(Sender); };
    aEngine.OnLogSentenceReceived = [this](TObject* Sender, int aSourceID, const QString& aMsg) {
        DoNMEALogSentenceReceived(Sender, aSourceID, aMsg);
    };
    aEngine.OnReadingError = [this](TObject* Sender, int aSourceID, const QString& aMsg, int aCode) {
        DoNMEAReadingError(Sender, aSourceID, aMsg, aCode);
    };
    aEngine.OnNMEATimeOut = [this](TObject* Sender, int aSourceID) { DoNMEATimeOut(Sender, aSourceID); };
    aEngine.OnNMEAReceivingAgain = [this](TObject* Sender, int aSourceID) {
        DoNMEAReceivingAgain(Sender, aSourceID);
    };
    aEngine.OnRequestStartConfirmationAsync = [this](TObject* Sender, TNMEASource* aSource,
                                                     TConfirmationAnswer aAnswer) {
        DoNMEARequestStartConfirmationFlex(Sender, aSource, std::move(aAnswer));
    };
}

// May be called repeatedly and without an engine. The timers are stopped and the waiting notices
// dropped in any case; only the handlers need a bound engine. A callback added in Bind must be
// cleared here too, or it would keep pointing to this object.
void TFormMainEngineEvents::Unbind() {
    fCOMArrivalNotificationTimer.stop();
    fCOMErrorNotificationTimer.stop();
    fDataSupplierSelectionTimer.stop();
    fPendingCOMArrivals.clear();
    fPendingCOMErrors.clear();
    if (!fEngine)
        return;
    fEngine->OnReceiveThreadState = nullptr;
    fEngine->OnAutoStart = nullptr;
    fEngine->OnDeviceArrival = nullptr;
    fEngine->OnScanDetect = nullptr;
    fEngine->OnDeviceRemoval = nullptr;
    fEngine->OnStateChange = nullptr;
    fEngine->OnLogSentenceReceived = nullptr;
    fEngine->OnReadingError = nullptr;
    fEngine->OnNMEATimeOut = nullptr;
    fEngine->OnNMEAReceivingAgain = nullptr;
    fEngine->OnRequestStartConfirmationAsync = nullptr;
    fEngine = nullptr;
}

// Null without a bound engine or without a source list. Callers test the result, since a source
// can disappear between an event and its delayed handling.
TNMEASource* TFormMainEngineEvents::SourceByID(int aSourceID) const {
    return fEngine && fEngine->Sources() ? fEngine->Sources()->ByID(aSourceID) : nullptr;
}

// Closes a notification that is still visible, so the new message takes its place. Arrival and
// recovery messages come through here; warnings go to fForm.Notify directly.
void TFormMainEngineEvents::NotifyFresh(TMsgDlgType aType, const QString& aText) {
    if (NotifyDlg && NotifyDlg->isVisible())
        NotifyDlg->NotifyClose(true);
    fForm.Notify(aType, aText);
}

// Shows the button as long as some source delivers AIS data. Without a strip or an engine it is
// left as it is.
void TFormMainEngineEvents::ShowAISButton() {
    if (fForm.Strip() && fEngine && fEngine->Sources())
        fForm.Strip()->rectAIS->setVisible(fEngine->Sources()->DeliversAISData() != nullptr);
}

void TFormMainEngineEvents::DoReceiveThreadState(TObject* Sender, int aSourceID, TReadingThreadState aState) {
    Log(Format(QStringLiteral("TFormMain.DoReceiveThreadState: source %d %s"),
               {aSourceID, aState == TReadingThreadState::rtsStarted ? QStringLiteral("started")
                                                                     : QStringLiteral("stopped")}));
    // The source manager page gets its rows updated here once the side bar shows it.
    if (TFormMainMonitors* monitors = fForm.Monitors())
        monitors->ReaderStateChanged(aSourceID);
    if (TFrameMap* map = fForm.FrameMap())
        map->ReceiveThreadState(aSourceID, aState);
    ShowAISButton();
    // A recording that has played to its end takes its playback window with it.
    fForm.DoFileReaderStopped(Sender, aSourceID, aState);
    // A serial source that starts or stops can change who delivers what. Each such change restarts
    // the timer, so a series of them leads to one selection. For an unknown ID the source is null
    // and nothing is scheduled.
    if (IsSerial(SourceByID(aSourceID)))
        ScheduleDataSupplierSelection();
}

void TFormMainEngineEvents::DoNMEAAutoStart(TObject*, TNMEASource* aSource) {
    if (aSource)
        Log(Format(QStringLiteral("NMEA Autostart: %s (%d)"), {aSource->DisplayName(), aSource->ID()}));
}

// Only serial sources give a message here; the map and the source manager page are told about
// every kind. A known source that runs again is reported later by the timer, the other messages
// appear at once, and the two not-started states leave the text empty and so show nothing.
void TFormMainEngineEvents::DoNMEADeviceArrival(TObject*, TNMEASource* aSource, TDeviceArrivalState aState) {
    if (!aSource)
        return;
    if (IsSerial(aSource)) {
        QString message;
        switch (aState) {
        case TDeviceArrivalState::dasDetecting:
            message = Format(InlineText(QStringLiteral(
                                 "Nieuw apparaat op port '%s' gevonden en wordt getest. Momentje ...")),
                             {EscapedName(PortOf(aSource))});
            break;
        case TDeviceArrivalState::dasExistingStarted:
            // A port that is back has no fault to report any more. If the error timer is still
            // running, it finds this entry gone and stays silent about the source.
            fPendingCOMErrors.erase(aSource->ID());
            // Keyed by ID, so a source that arrives twice within the waiting time gets one line.
            fPendingCOMArrivals[aSource->ID()] = true;
            fCOMArrivalNotificationTimer.start();
            fForm.SetButtons();
            break;
        case TDeviceArrivalState::dasNewStarted:
            message = Format(
                InlineText(QStringLiteral("De verbinding met '%s' is gemaakt. De koppeling vindt je in de ") +
                           cSettingsLink + QStringLiteral(".")),
                {EscapedName(aSource->DisplayName())});
            fForm.SetButtons();
            break;
        case TDeviceArrivalState::dasInvalid:
            message = Format(InlineText(QStringLiteral("Geen NMEA data gevonden op port '%s'")),
                             {EscapedName(PortOf(aSource))});
            break;
        case TDeviceArrivalState::dasExistingNotStarted:
        case TDeviceArrivalState::dasNewNotStarted:
            break;
        }
        if (!message.isEmpty())
            NotifyFresh(TMsgDlgType::mtInformation, message);
    }
    if (TFrameMap* map = fForm.FrameMap())
        map->DeviceArrival(aSource, aState);
    if (TFrameSettings_sourcemanager* page = ShownSourceManager())
        page->DeviceArrival(aSource, aState);
}

void TFormMainEngineEvents::DoNMEAScanDetect(TObject*, TNMEASource* aSource, TDeviceArrivalState aState) {
    // Only the source manager page shows scan results.
    if (TFrameSettings_sourcemanager* page = ShownSourceManager())
        page->ScanDetect(aSource, aState);
}

// Null unless the source manager is the settings page now open in the side bar. Ask again for each
// event instead of keeping the pointer, since the user can go to another page.
TFrameSettings_sourcemanager* TFormMainEngineEvents::ShownSourceManager() const {
    TFormMainSideBar* bar = fForm.SideBar();
    TSideMenu* menu = bar ? bar->Menu() : nullptr;
    return menu ? dynamic_cast<TFrameSettings_sourcemanager*>(menu->CurrSettings()) : nullptr;
}

void TFormMainEngineEvents::DoPendingCOMArrivalNotification() {
    fCOMArrivalNotificationTimer.stop();
    QStringList lines;
    // The list is taken out as a whole, so an arrival that comes in from here on starts a new
    // round.
    const auto pending = std::exchange(fPendingCOMArrivals, {});
    for (const auto& [id, due] : pending) {
        TNMEASource* source = SourceByID(id);
        // Looked at again because the source may have been removed or stopped while waiting. With
        // 3 and 5 pending and 5 stopped again, only 3 is reported as restored.
        if (due && source && source->GetIsRunning())
            lines << Format(InlineText(QStringLiteral("De verbinding met '%s' is hersteld.")),
                            {EscapedName(source->DisplayName())});
    }
    if (!lines.isEmpty())
        NotifyFresh(TMsgDlgType::mtInformation, lines.join(QStringLiteral("\r\n")));
}

// Reports the loss, then cleans up what the lost sources were showing. The new supplier selection
// is scheduled and the log line written even for an empty set; everything after that needs at
// least one ID.
void TFormMainEngineEvents::DoNMEADeviceRemoval(TObject*, const TSourceIDs& aSourceIDs) {
    QStringList names;
    std::vector<TNMEASource*> removed;
    int count = 0;
    for (int id = 0; id < 256; ++id) {
        if (!aSourceIDs.Contains(id))
            continue;
        // Counts the reported IDs, also those whose source can no longer be found, while names
        // holds only the found ones. IDs 4 and 9 with 9 unknown give a count of 2 and one name,
        // and so the plural text.
        ++count;
        // A removed source must not be announced afterwards as restored or as faulty by a notice
        // still waiting.
        fPendingCOMArrivals.erase(id);
        fPendingCOMErrors.erase(id);
        if (TNMEASource* source = SourceByID(id)) {
            names << source->DisplayName();
            removed.push_back(source);
        }
    }
    // The timers stop only when nothing is left in their list; notices about other sources still
    // come at their time.
    if (fPendingCOMArrivals.empty())
        fCOMArrivalNotificationTimer.stop();
    if (fPendingCOMErrors.empty())
        fCOMErrorNotificationTimer.stop();
    ScheduleDataSupplierSelection();
    Log(Format(QStringLiteral("TFormMain.DoNMEADeviceRemoval - reported as removed: %s"),
               {names.join(QStringLiteral(", "))}));
    if (count == 0)
        return;
    if (count == 1) {
        // names and removed are filled together, so a found source guarantees that names.first()
        // exists.
        if (!removed.empty())
            fForm.Notify(
                TMsgDlgType::mtWarning,
                Format(InlineText(QStringLiteral("De verbinding met '%s' is verbroken. Ga naar de ") +
                                  cSettingsLink + QStringLiteral(" en controleer de koppeling.")),
                       {EscapedName(names.first())}));
    } else if (!names.isEmpty()) {
        QStringList escaped;
        for (const QString& name : names)
            escaped << EscapedName(name);
        fForm.Notify(
            TMsgDlgType::mtWarning,
            Format(InlineText(QStringLiteral("De volgende verbindingen zijn verbroken: %s. Ga naar de ") +
                              cSettingsLink + QStringLiteral(" en controleer de koppelingen.")),
                   {escaped.join(QStringLiteral(", "))}));
    }
    for (TNMEASource* source : removed) {
        // Instruments are cleared only if the lost source was delivering navigation data; losing
        // another one leaves the readings in place. The AIS button is hidden at once and comes
        // back through ReportDeliveryChanged if another source takes over.
        if (source->Helpers().fDeliversNavigationData)
            fForm.ClearInstruments(NavigationInstruments);
        if (source->Helpers().fDeliversAISData && fForm.Strip())
            fForm.Strip()->rectAIS->hide();
    }
    if (TFrameMap* map = fForm.FrameMap())
        map->DeviceRemoval(aSourceIDs);
    if (TFrameSettings_sourcemanager* page = ShownSourceManager())
        page->DeviceRemoval();
}

// The log line is written before the source is looked at, so errors of an unknown source are kept
// as well. Serial and WLS sources lead to a notification; for other sources the log is all.
void TFormMainEngineEvents::DoNMEAReadingError(TObject*, int aSourceID, const QString& aMessage,
                                               int aErrorCode) {
    TNMEASource* source = SourceByID(aSourceID);
    // The engine's own text goes to the log only: it may hold anything the system said.
    Log(Format(QStringLiteral("NMEA source %d: %s (%d)"), {aSourceID, aMessage, aErrorCode}),
        TLogLevel::llWarning);
    if (!source)
        return;
    if (IsSerial(source)) {
        if (aErrorCode == ERROR_COM_PORT) {
            // A port error waits before it is shown. If the port comes back or is removed in the
            // meantime, the entry is erased and the user sees no fault message for it.
            fPendingCOMErrors[aSourceID] = true;
            fCOMErrorNotificationTimer.start();
        } else {
            fForm.Notify(TMsgDlgType::mtWarning, FaultText(source->DisplayName()));
        }
    } else if (dynamic_cast<TNMEASource_WLS*>(source)) {
        // On this desktop the location comes through the location service, and the user lets
        // it through in the desktop's privacy settings.
        fForm.Notify(
            TMsgDlgType::mtWarning,
            aErrorCode == ERROR_WLS_ACCESSDENIED
                ? Format(InlineText(QStringLiteral(
                             "'%s': het systeem geeft geen toegang tot de locatie. Zet locatietoegang aan "
                             "in de privacy-instellingen van het bureaublad (Locatievoorzieningen).")),
                         {EscapedName(source->DisplayName())})
                : FaultText(source->DisplayName()));
    }
}

// The mirror image of the arrival notice: a source is reported only if it still exists and is
// still not running when the timer fires.
void TFormMainEngineEvents::DoPendingCOMErrorNotification() {
    fCOMErrorNotificationTimer.stop();
    QStringList lines;
    const auto pending = std::exchange(fPendingCOMErrors, {});
    for (const auto& [id, due] : pending) {
        TNMEASource* source = SourceByID(id);
        if (due && source && !source->GetIsRunning())
            lines << FaultText(source->DisplayName());
    }
    if (!lines.isEmpty())
        fForm.Notify(TMsgDlgType::mtWarning, lines.join(QStringLiteral("\r\n")));
}

void TFormMainEngineEvents::DoNMEATimeOut(TObject*, int aSourceID) {
    TNMEASource* source = SourceByID(aSourceID);
    if (!source)
        return;
    const QString text =
        Format(InlineText(QStringLiteral("%s heeft de afgelopen %d seconden niets ontvangen.")),
               {EscapedName(source->DisplayName()), cTimeOutSeconds});
    // Kept exactly as shown, because DoNMEAReceivingAgain recognises its own notice by comparing
    // texts. A second time-out of the same source replaces the entry.
    fSilentNotices[aSourceID] = text;
    fForm.Notify(TMsgDlgType::mtWarning, text);
}

void TFormMainEngineEvents::DoNMEAReceivingAgain(TObject*, int aSourceID) {
    const auto it = fSilentNotices.find(aSourceID);
    if (it == fSilentNotices.end())
        return;
    // Copied before the erase, which destroys the stored text.
    const QString text = it->second;
    fSilentNotices.erase(it);
    // The notice would say the opposite of what the source does now: it goes, unless the bar
    // has gone on to another message.
    if (NotifyDlg && NotifyDlg->isVisible() && NotifyDlg->Text() == text)
        NotifyDlg->NotifyClose(false);
}

void TFormMainEngineEvents::DoNMEAEngineStateChange(TObject*) {
    if (!fEngine)
        return;
    ShowNMEAEngineState(fEngine->States());
    if (TFrameMap* map = fForm.FrameMap())
        map->NMEAEngineStateChange(fEngine->States());
}

// All instruments are emptied only when no navigation source is active. While a source is being
// started or data has merely stopped, they keep their last readings.
void TFormMainEngineEvents::ShowNMEAEngineState(TEngineStates aStates) {
    if (ShowGPSState(aStates))
        fForm.ClearInstruments(AllInstruments);
}

// Sets glyph, hint and clickability from the engine's states and returns true only when the branch
// for no active navigation source was taken. Several states can be set at once and the first match
// wins: starting together with no active source shows the search glyph 5 and returns false, so
// nothing is cleared during the search. Without a strip it returns false as well.
bool TFormMainEngineEvents::ShowGPSState(TEngineStates aStates) {
    TInstrumentStrip* strip = fForm.Strip();
    if (!strip)
        return false;
    // The starting values belong to normal reception; the last branch adds only its hint.
    int image = 6;
    QString hint;
    bool clickable = true;
    bool noPositionSource = false;
    if (aStates.Contains(TEngineState::esStartingNAVSource)) {
        image = 5;
        hint = InlineText(QStringLiteral("Zoeken ..."));
    } else if (aStates.Contains(TEngineState::esNoNavigationSourceActive)) {
        image = 4;
        hint = InlineText(QStringLiteral("Geen positiebron actief"));
        clickable = false;
        noPositionSource = true;
    } else if (aStates.Contains(TEngineState::esMainQueueNotReceiving)) {
        image = 4;
        hint = Format(InlineText(QStringLiteral("Geen data ontvangen de afgelopen %d seconden")),
                      {cNotReceivingSeconds});
        clickable = false;
    } else {
        hint = InlineText(QStringLiteral("Data wordt ontvangen"));
    }
    strip->SetGPSGlyph(image);
    strip->glyphGPS->setToolTip(hint);
    strip->rectGPS->setEnabled(clickable);
    return noPositionSource;
}

// Starts or restarts the waiting time, but not while the main window is closing.
void TFormMainEngineEvents::ScheduleDataSupplierSelection() {
    if (!fForm.IsClosing())
        fDataSupplierSelectionTimer.start();
}

// Tries again after each interval until the serial connections have settled and the engine could
// apply the preferences. The retries end when the form closes or the engine is unbound.
void TFormMainEngineEvents::DoDataSupplierSelection() {
    fDataSupplierSelectionTimer.stop();
    if (fForm.IsClosing() || !fEngine)
        return;
    if (!fEngine->COMConnectionsSettled()) {
        fDataSupplierSelectionTimer.start();
        return;
    }
    bool needsChoice = false;
    if (!fEngine->ResolveDataSupplierPreferences(needsChoice)) {
        Log(QStringLiteral("Data supplier preference could not be applied; retry scheduled"));
        fDataSupplierSelectionTimer.start();
        return;
    }
    // If nobody handles OnSelectDelivery, the question is skipped and the change reported
    // directly.
    if (needsChoice && OnSelectDelivery) {
        // The sources are shown as changed once the user has chosen.
        std::weak_ptr<char> alive = fAlive;
        OnSelectDelivery(nullptr, [this, alive](bool) {
            if (!alive.expired())
                ReportDeliveryChanged();
        });
        return;
    }
    ReportDeliveryChanged();
}

// Tests the engine again, because the user may answer only after Unbind.
void TFormMainEngineEvents::ReportDeliveryChanged() {
    if (!fEngine)
        return;
    TNMEASources* sources = fEngine->Sources();
    // The test on sources is in the loop condition, so a missing list means no rounds. Each source
    // is passed on as changed, whether or not its role differs.
    for (int i = 0; sources && i < sources->Count(); ++i)
        sources->SourcesChanged(sources->Items(i), TNMEASourceAction::saChange);
    // The main window's own delivery reactions follow the settings pages.
    ShowAISButton();
}

// Decides whether a source may start, and every path past the first test answers once or hands the
// answer on: false for a missing source, one that cannot be linked or no engine, the user's choice
// when it would take over from another source, and true otherwise.
void TFormMainEngineEvents::DoNMEARequestStartConfirmationFlex(TObject*, TNMEASource* aSource,
                                                               TConfirmationAnswer aAnswer) {
    if (!aAnswer)
        return;
    if (!aSource || !aSource->Options().GetCanLinkToRWO() || !fEngine) {
        aAnswer(false);
        return;
    }
    TNMEASources* sources = fEngine->Sources();
    const TNMEASource* nav = sources ? sources->DeliversNavigationData() : nullptr;
    const TNMEASource* ais = sources ? sources->DeliversAISData() : nullptr;
    // A takeover means that another source delivers this data now. If the new source is meant for
    // navigation and AIS while source 1 delivers only navigation, takesNav is true and takesAIS
    // false, and one is enough to ask. A source that is itself the present supplier raises no
    // question.
    const bool takesNav = aSource->Options().ForNavigationData() && nav && nav != aSource;
    const bool takesAIS = aSource->Options().ForAISData() && ais && ais != aSource;
    if ((takesNav || takesAIS) && OnSelectDelivery) {
        // The engine's answer finds the engine and the source again itself; this one only logs.
        OnSelectDelivery(aSource, [answer = std::move(aAnswer)](bool aConfirmed) {
            LogDetailed(aConfirmed ? QStringLiteral("User selection confirmed")
                                   : QStringLiteral("User confirmation cancelled"));
            answer(aConfirmed);
        });
        return;
    }
    LogDetailed(QStringLiteral("No confirmation required"));
    aAnswer(true);
}

void TFormMainEngineEvents::DoNMEALogSentenceReceived(TObject*, int, const QString& aMsg) {
    LogDetailed(aMsg, TLogLevel::llInfo);
}

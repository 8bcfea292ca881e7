// The source manager's card per kind, the writing of the card into its source, the serial
// port list, and the search for newly attached devices with the engine's device reports.

#include "uControlUtils.h"
#include "uDM_Language.h"
#include "uFormat.h"
#include "uGlobalParams.h"
#include "uGuardedCall.h"
#include "uNMEASourceKinds.h"
#include "uNMEASourceManager.h"
#include "uNMEASourceManagerTexts.h"
#include "uNMEASource_COM.h"
#include "uNMEASource_COM_Utils.h"
#include "uNMEASource_File.h"
#include "uNMEASource_Manual.h"
#include "uNMEASource_MouseClick.h"
#include "uNMEASource_WLS.h"

#include <QCheckBox>
#include <QFileDialog>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QSpinBox>
#include <QStackedWidget>

#include <cmath>
#include <memory>

namespace {

// Tag strings and tag objects of the port lists.
constexpr int cTagObjectRole = Qt::UserRole;
// Holds the bare port name, such as COM3. Code looks ports up by this role and not by the shown
// text, which may carry a source name or an error after the port.
constexpr int cTagStringRole = Qt::UserRole + 2;
// The second line of a row in lbPortsToTest, the state of the test. The first line sits under
// Qt::UserRole + 4, see SetPortItem.
constexpr int cDetailRole = Qt::UserRole + 3;

// Turns a source's address into a number that fits in item data. Null gives 0, which the port
// lists use for "no source". The number serves for comparing and is not turned back into a
// pointer.
quintptr Tag(const TNMEASource* aSource) {
    return reinterpret_cast<quintptr>(aSource);
}

// True for the four states in which a device was found, started or not, new or already known.
// dasDetecting and dasInvalid give false, and the callers handle those separately.
bool IsFoundState(TDeviceArrivalState aState) {
    return aState == TDeviceArrivalState::dasExistingStarted ||
           aState == TDeviceArrivalState::dasExistingNotStarted ||
           aState == TDeviceArrivalState::dasNewStarted || aState == TDeviceArrivalState::dasNewNotStarted;
}

} // namespace

// Opens the card for a source and makes it fCurrSource, which SaveToSource and the port list work
// on. Null shows an error and leaves the page as it is.
void TFrameNMEASourceManager::EditSource(TNMEASource* aSource) {
    // Runs before fCurrSource changes, because it compares with the source that was on the card
    // until now. Opening the same source again, or the new source itself, keeps fNewSource alive.
    if (aSource != fCurrSource && fNewSource && fNewSource.get() != aSource)
        fNewSource.reset(); // a new source left for another is dropped
    // Has to be set before SetupKindPage, since FillComPorts reads fCurrSource to find the saved
    // port and to tell its own port from those of others.
    fCurrSource = aSource;
    if (!aSource) {
        ShowError(InlineText(u"Geen koppeling beschikbaar"));
        return;
    }
    tcSource->setUpdatesEnabled(false);
    {
        // The old value is put back afterwards instead of false, so that a caller which had
        // already raised the flag keeps it raised.
        const bool was = fUpdatingControls;
        fUpdatingControls = true;
        editDisplayName->setText(aSource->DisplayName());
        btnInfo_Traffic->setToolTip(Format(QStringLiteral("SourceID: %d"), {aSource->ID()}));
        SetCardControls(aSource);
        SetupKindPage(aSource);
        fUpdatingControls = was;
    }
    tcSource->setUpdatesEnabled(true);
    UpdateLabels(aSource);
    HackBackButton();
    GotoPage(tiSource);
    UpdateConnectivityStatus_Card(aSource, aSource->GetAvailable(), true);
}

// Builds the explanation above the data choices, one line per kind of data. aColon ends the first
// line with a colon instead of a full stop; without aWithAIS the AIS line is left out, for sources
// that give navigation data alone.
void TFrameNMEASourceManager::SetConnectionMessage(bool aColon, bool aWithAIS) {
    QStringList lines;
    lines << (aColon ? InlineText(u"Kies de informatie die deze koppeling gaat leveren aan de app:")
                     : InlineText(u"Kies de informatie die deze koppeling gaat leveren aan de app."));
    lines << InlineText(u"- navigatie gegevens: de positie, snelheid en koers van het eigen schip.");
    if (aWithAIS)
        lines << InlineText(
            u"- AIS gegevens: de gegevens van schepen in de buurt die een AIS-transponder gebruiken.");
    lblInfo_Connection_Message->setText(lines.join(QStringLiteral("\r\n")));
}

// Fills the serial part of the card. SetupKindPage has already set the checkboxes from the
// options, so what is changed here overrides them.
void TFrameNMEASourceManager::SetupCOMPage(TNMEASource_COM& aSource) {
    tcSettings->setCurrentWidget(tiSettings_COM);
    FillComPorts();
    // FillComPorts leaves no row selected, so the choice is made after it. Rows are found by their
    // source tag; a saved port that is not attached has such a row too, and a source without a
    // port ends up with no selection.
    cbCOM_Port->setCurrentIndex(TComboboxHelper::IndexByTagObject(cbCOM_Port, &aSource));
    // findText gives -1 for a rate that is not in the list. The box is then empty and ReadyToTest
    // asks for a baud rate.
    cbCOM_Baud->setCurrentIndex(cbCOM_Baud->findText(TBaudRateHelper::ToString(aSource.BaudRate())));
    rectConnection->show();
    rectAutoStart->show();
    // The detected device type decides which data choices and which information page are shown. An
    // undetermined device gets both choices and no information, since nothing is known about it
    // yet.
    switch (aSource.DeviceType()) {
    case TDeviceType::dtUndetermined:
        btnInfo_Connection->show();
        SetConnectionMessage(true, true);
        layoutForNavigationData->show();
        layoutForAISData->show();
        rectInfo->hide();
        break;
    case TDeviceType::dtGPS:
        btnInfo_Connection->show();
        SetConnectionMessage(false, false);
        layoutForNavigationData->show();
        layoutForAISData->hide();
        // SetupKindPage may have ticked this box from the options, and SaveToSource reads it even
        // while its row is hidden. Without clearing it, a GPS would be saved as an AIS source.
        cbForAISdata->setChecked(false);
        rectInfo->show();
        tcSource->setCurrentWidget(tiSourceCOM);
        tcInfo_COM->setCurrentWidget(tiInfoGPS);
        rectInfo->setFixedHeight(170);
        break;
    case TDeviceType::dtGPSAIS:
    case TDeviceType::dtAIS:
        btnInfo_Connection->show();
        SetConnectionMessage(true, true);
        layoutForNavigationData->show();
        layoutForAISData->show();
        rectInfo->show();
        tcSource->setCurrentWidget(tiSourceCOM);
        tcInfo_COM->setCurrentWidget(tiInfoAIS);
        rectInfo->setFixedHeight(260);
        break;
    case TDeviceType::dtMeteo:
        rectInfo->show();
        tcSource->setCurrentWidget(tiSourceCOM);
        tcInfo_COM->setCurrentWidget(tiInfoMETEO);
        rectInfo->setFixedHeight(145);
        break;
    case TDeviceType::dtInvalid:
        break;
    }
}

// Sets the controls shared by all kinds first and then those of the one kind that the casts
// recognise. It also works out whether the source counts as available, with a test that differs
// per kind. EditSource calls it with fUpdatingControls raised.
void TFrameNMEASourceManager::SetupKindPage(TNMEASource* aSource) {
    const TTrafficTypes traffic = aSource->DetectedTraffic();
    const auto& o = aSource->Options();
    // Shows the information area with the page of one kind at a fixed height, which differs
    // because the pages differ in content.
    const auto showInfo = [this](QWidget* aPage, int aHeight) {
        rectInfo->show();
        tcSource->setCurrentWidget(aPage);
        rectInfo->setFixedHeight(aHeight);
    };
    const bool mouse = dynamic_cast<TNMEASource_MouseClick*>(aSource) != nullptr;
    tcSettings->setVisible(!mouse);
    // A choice can be changed only once that kind of traffic was detected, but its tick always
    // follows the stored option. An option set earlier thus stays visible while no data has come
    // in.
    layoutForNavigationData->setEnabled(traffic.Contains(TTrafficType::ttNavigationData));
    cbForNavigationData->setChecked(o.ForNavigationData());
    layoutForAISData->setEnabled(traffic.Contains(TTrafficType::ttAISData));
    cbForAISdata->setChecked(o.ForAISData());
    cbAutoStart->setChecked(o.StartWithApp());
    rectLabel_NAV->setVisible(o.ForNavigationData());
    rectLabel_AIS->setVisible(o.ForAISData());
    rectLabel_Auto->setVisible(o.StartWithApp());
    // The starting value, kept for manual input, mouse click and WLS. The serial, file and TCP
    // branches replace it, because there the port, file or host must be available as well.
    bool ok = aSource->NMEAAvailable();
    bool known = true;
    if (auto* com = dynamic_cast<TNMEASource_COM*>(aSource)) {
        SetupCOMPage(*com);
        ok = com->GetAvailable() && com->NMEAAvailable();
    } else if (auto* file = dynamic_cast<TNMEASource_File*>(aSource)) {
        tcSettings->setCurrentWidget(tiSettings_File);
        editFilename->setText(file->Filename());
        nbStartline->setValue(file->StartLine());
        rectConnection->show();
        layoutForNavigationData->show();
        layoutForAISData->show();
        rectAutoStart->hide();
        btnInfo_Connection->hide();
        showInfo(tiSourceFile, 50);
        ok = file->FileAvailable() && file->NMEAAvailable();
    } else if (auto* tcp = dynamic_cast<TNMEASource_TCP*>(aSource)) {
        tcSettings->setCurrentWidget(tiSettings_TCP);
        editTCPHost->setText(tcp->Host());
        editTCPPort->setText(QString::number(tcp->Port()));
        rectConnection->show();
        rectAutoStart->show();
        layoutForNavigationData->show();
        layoutForAISData->show();
        btnInfo_Connection->show();
        SetConnectionMessage(true, true);
        showInfo(tiSourceTCP, 115);
        ok = tcp->HostAvailable() && tcp->NMEAAvailable();
    } else if (auto* wls = dynamic_cast<TNMEASource_WLS*>(aSource)) {
        tcSettings->setCurrentWidget(tiSettings_WLS);
        editWLS_Interval->setValue(static_cast<int>(wls->ReportIntervalMs()));
        editWLS_Testfilename->setText(wls->TestFilename());
        // The interval and the test file are shown in expert mode only. Their values are filled in
        // regardless, because SaveToSource writes them back from the controls whether the rows are
        // visible or not.
        layoutWLS_Interval->setVisible(paramExpertModus);
        layoutWLS_Testfile->setVisible(paramExpertModus);
        rectConnection->show();
        rectAutoStart->show();
        layoutForNavigationData->show();
        layoutForAISData->hide();
        btnInfo_Connection->show();
        SetConnectionMessage(false, false);
        showInfo(tiSourceWLS, 50);
    } else if (auto* manual = dynamic_cast<TNMEASource_Manual*>(aSource)) {
        tcSettings->setCurrentWidget(tiSettings_Manual);
        editManual_Delay->setValue(manual->Delay());
        memoNMEAManual->setPlainText(manual->NMEA());
        rectConnection->show();
        layoutForNavigationData->show();
        layoutForAISData->show();
        rectAutoStart->hide();
        btnInfo_Connection->hide();
        showInfo(tiSourceManual, 230);
    } else if (mouse) {
        tcSettings->setCurrentWidget(tiSettings_MouseClick);
        rectConnection->hide();
        rectAutoStart->hide();
        showInfo(tiSourceMouseClick, 50);
    } else {
        known = false; // a kind without a page of its own (a track playback) keeps the card as it was
    }
    // The availability found above is shown here only for a source that is not running. For a kind
    // without a page there is no result to show.
    if (known && !aSource->GetIsRunning())
        UpdateConnectivityStatus_Card(aSource, ok, false);
}

// Copies the card's controls into fCurrSource: first the name and options that each kind has, then
// the fields of its own kind. With no source on the card nothing happens.
void TFrameNMEASourceManager::SaveToSource(TNMEASource* aSource) {
    (void)aSource;
    TNMEASource* source = fCurrSource;
    if (!source)
        return;
    source->SetIsSaving(true);
    // Clears the saving mark in its destructor, so the mark also goes when a setter below throws.
    // It holds a plain pointer, so the source has to outlive this function.
    struct TClearSaving {
        TNMEASource* Source;
        ~TClearSaving() { Source->SetIsSaving(false); }
    } clear{source};
    source->SetDisplayName(editDisplayName->text());
    auto& o = source->Options();
    o.SetForNavigationData(cbForNavigationData->isChecked());
    // VDO sentences serve for navigation only when navigation is ticked and no NAV sentences were
    // seen. With both NAV and VDO seen the option becomes false, with VDO alone true, and with
    // nothing seen yet false.
    const TSentenceTypes seen = source->SentenceTypes();
    if (!o.ForNavigationData() || TSentenceTypesHelper::HasNAVSentences(seen))
        o.SetForNavigationData_VDO(false);
    else
        o.SetForNavigationData_VDO(TSentenceTypesHelper::HasVDOSentences(seen));
    o.SetForAISData(cbForAISdata->isChecked());
    o.SetStartWithApp(cbAutoStart->isChecked());
    if (auto* file = dynamic_cast<TNMEASource_File*>(source)) {
        file->SetFilename(editFilename->text());
        file->SetStartLine(nbStartline->value());
    } else if (auto* com = dynamic_cast<TNMEASource_COM*>(source)) {
        // The port comes from the row's tag, because the row text can read "COM3 (name)" or end in
        // a reason why the port is unavailable.
        const int index = cbCOM_Port->currentIndex();
        if (index >= 0 && fSources) {
            const QString port = cbCOM_Port->itemData(index, cTagStringRole).toString();
            // A port belongs to one source: whoever had it before loses it.
            for (TNMEASource_COM* other = nullptr;;) {
                // Each pass takes the port from one other holder and then searches again from the
                // start, until none is left. It ends because a source set to "none" no longer
                // matches; FillComPorts adds no row for "none", so that is never the port looked
                // for.
                other = nullptr;
                for (int i = 0; i < fSources->Count() && !other; ++i) {
                    auto* c = dynamic_cast<TNMEASource_COM*>(fSources->Items(i));
                    // The source being saved is left out, otherwise it would lose the port it
                    // already has.
                    if (c && c != com && c->COMPort() == port)
                        other = c;
                }
                if (!other)
                    break;
                other->SetCOMPort(QStringLiteral("none"));
            }
            com->SetCOMPort(port);
            // The row now shows its new owner. The display name was stored at the top of this
            // function, so a name changed on the same card is already used here.
            cbCOM_Port->setItemText(index, Format(QStringLiteral("%s (%s)"), {port, com->DisplayName()}));
            cbCOM_Port->update();
        } else if (source->GetIsNew()) {
            // A new source saved with no port selected gets an empty one. An existing source keeps
            // the port it had.
            com->SetCOMPort(QString());
        }
        com->SetBaudRate(TBaudRateHelper::FromString(cbCOM_Baud->currentText()));
    } else if (auto* tcp = dynamic_cast<TNMEASource_TCP*>(source)) {
        tcp->SetHost(editTCPHost->text());
        bool ok = false;
        const int port = editTCPPort->text().toInt(&ok);
        // Text that is no whole number, including an empty field, is stored as port 0.
        tcp->SetPort(ok ? port : 0);
    } else if (auto* manual = dynamic_cast<TNMEASource_Manual*>(source)) {
        manual->SetNMEA(memoNMEAManual->toPlainText());
        manual->SetDelay(editManual_Delay->value());
    } else if (auto* wls = dynamic_cast<TNMEASource_WLS*>(source)) {
        wls->SetReportIntervalMs(static_cast<std::uint32_t>(editWLS_Interval->value()));
        wls->SetTestFilename(editWLS_Testfilename->text());
    }
}

// Rebuilds the port list with its texts, owners and tooltips, and leaves nothing selected. Callers
// choose a row afterwards, as SetupCOMPage does.
void TFrameNMEASourceManager::FillComPorts() {
    QStringList names;
    EnumComDevicesFromRegistry(names);
    // The names pass through a set: duplicates collapse and names that give no defined port drop
    // out. Walking the numbers 1 to 254 below then gives numeric order, with COM2 before COM10,
    // whatever order the names came in.
    TCommPorts ports;
    for (const QString& name : names) {
        const TCommPort port = TCommPortHelper::FromString(name);
        if (IsDefinedCommPort(port))
            ports.Include(port);
    }
    // SetupCOMPage gets here while EditSource has the flag raised, so the old value is restored at
    // the end. Setting it to false would drop the guard for the rest of the card.
    const bool was = fUpdatingControls;
    fUpdatingControls = true;
    cbCOM_Port->setUpdatesEnabled(false);
    cbCOM_Port->clear();
    auto* current = dynamic_cast<TNMEASource_COM*>(fCurrSource);
    const QString saved = current ? current->COMPort() : QString();
    bool savedFound = false;
    for (int n = 1; n <= 254; ++n) {
        const TCommPort port = CommPortOf(n);
        if (!ports.Contains(port))
            continue;
        const QString name = TCommPortHelper::ToString(port);
        // The first serial source in the list that holds this port, or null when the port is free.
        // A new source that is not in fSources yet is not found here.
        TNMEASource_COM* user = nullptr;
        if (fSources)
            for (int i = 0; i < fSources->Count() && !user; ++i) {
                auto* c = dynamic_cast<TNMEASource_COM*>(fSources->Items(i));
                if (c && c->COMPort() == name)
                    user = c;
            }
        // The stable name with the device behind it: "COM3 (ttyUSB0, product)".
        QString text = user ? Format(QStringLiteral("%s (%s)"), {name, user->DisplayName()})
                            : TComPortAliases::DisplayName(name);
        // A port held by the source on the card is not probed and gets no reason behind its name.
        // For another source's port that cannot be opened the text becomes, for example, "COM4
        // (name) - reason".
        if (user != fCurrSource) {
            QString reason;
            int code = 0;
            if (!IsComPortAvailable(name, reason, code))
                text = Format(QStringLiteral("%s - %s"), {text, reason});
        }
        cbCOM_Port->addItem(text);
        const int index = cbCOM_Port->count() - 1;
        // The owner's tag, 0 for a free port. cbCOM_PortChange uses it to refuse a port that
        // belongs to another source.
        cbCOM_Port->setItemData(index, QVariant::fromValue(Tag(user)), cTagObjectRole);
        cbCOM_Port->setItemData(index, name, cTagStringRole);
        cbCOM_Port->setItemData(index, TComPortAliases::DevicePath(name), Qt::ToolTipRole);
        if (name.compare(saved, Qt::CaseInsensitive) == 0)
            savedFound = true;
    }
    // A saved port that is not attached now still gets a row, at the end, tagged with the current
    // source. SetupCOMPage can then select it, and saving the card keeps the name instead of
    // losing it. Empty and "none" mean there is no port to keep.
    if (!savedFound && !saved.isEmpty() && saved != QLatin1String("none")) {
        cbCOM_Port->addItem(Format(QStringLiteral("%s - %s"), {saved, InlineText(u"Poort niet gevonden")}));
        const int index = cbCOM_Port->count() - 1;
        cbCOM_Port->setItemData(index, QVariant::fromValue(Tag(fCurrSource)), cTagObjectRole);
        cbCOM_Port->setItemData(index, saved, cTagStringRole);
    }
    // Qt selects the first row added to an empty combo box by itself, unless a placeholder is set.
    // Clearing that keeps a source without a port from seeming to have the first one.
    cbCOM_Port->setCurrentIndex(-1);
    cbCOM_Port->setUpdatesEnabled(true);
    fUpdatingControls = was;
}

// Selects the row tagged with this port name without counting as a change by the user. An empty or
// unlisted name clears the selection.
void TFrameNMEASourceManager::SelectComboComPort(const QString& aPort) {
    const bool was = fUpdatingControls;
    fUpdatingControls = true;
    int index = -1;
    if (!aPort.isEmpty())
        for (int i = 0; i < cbCOM_Port->count() && index < 0; ++i)
            if (cbCOM_Port->itemData(i, cTagStringRole).toString() == aPort)
                index = i;
    cbCOM_Port->setCurrentIndex(index);
    fUpdatingControls = was;
}

// Checks a newly chosen port and enables the test button only when the port can be used. The old
// message is cleared first, so it does not linger when the new port is fine or nothing is
// selected.
void TFrameNMEASourceManager::cbCOM_PortChange() {
    ShowConnectivityMsg(QString(), cStatusNormalColor);
    const int index = cbCOM_Port->currentIndex();
    if (index < 0)
        return;
    const quintptr owner = cbCOM_Port->itemData(index, cTagObjectRole).value<quintptr>();
    // The owner is tested before the port is probed, so the user reads that the port is already
    // assigned and not a less clear reason from the system. Tag 0 is a free port and the current
    // source's own port is accepted.
    if (owner != 0 && owner != Tag(fCurrSource)) {
        ShowConnectivityMsg(InlineText(u"Poort is al toegewezen"), cStatusErrorColor);
        btnTestSource->setEnabled(false);
        return;
    }
    QString reason;
    int code = 0;
    if (IsComPortAvailable(cbCOM_Port->itemData(index, cTagStringRole).toString(), reason, code)) {
        btnTestSource->setEnabled(true);
    } else {
        ShowConnectivityMsg(Format(InlineText(u"Poort niet beschikbaar: %s"), {reason}), cStatusErrorColor);
        btnTestSource->setEnabled(false);
    }
}

void TFrameNMEASourceManager::TCPPortEdited() {
    bool changed = false;
    // Unchanged text returns below without touching the field, so the cursor stays where the user
    // is typing. It moves to the end only after a correction.
    const QString cleaned = CleanTCPPortText(editTCPPort->text(), changed);
    if (!changed)
        return;
    // Setting the text raises the change again; the cleaned text is left as it is.
    editTCPPort->setText(cleaned);
    editTCPPort->setCursorPosition(static_cast<int>(cleaned.size()));
}

// open() returns at once and the choice arrives later, so the flag has to remember whether the
// name is for the test file or for the file source.
void TFrameNMEASourceManager::BrowseFile(bool aForTestFile) {
    fBrowseForTestFile = aForTestFile;
    OpenDialog->open();
}

// Tells whether the card is filled in far enough for a test, and shows what is missing if not. It
// looks at the controls and not at the source, so values that are not saved yet count. Null or a
// kind not named here gives false without a message.
bool TFrameNMEASourceManager::ReadyToTest(TNMEASource* aSource) {
    const auto refuse = [this](const char16_t* aText) {
        ShowConnectivityMsg(InlineText(aText), cStatusErrorColor);
        return false;
    };
    if (dynamic_cast<TNMEASource_File*>(aSource))
        return editFilename->text().isEmpty() ? refuse(u"Selecteer een bestand") : true;
    if (dynamic_cast<TNMEASource_COM*>(aSource)) {
        if (cbCOM_Port->currentIndex() < 0)
            return refuse(u"Selecteer een poort");
        if (cbCOM_Baud->currentIndex() < 0)
            return refuse(u"Selecteer een baudrate");
        return true;
    }
    if (dynamic_cast<TNMEASource_TCP*>(aSource)) {
        if (editTCPHost->text().isEmpty())
            return refuse(u"Selecteer een server adres");
        if (editTCPPort->text().isEmpty())
            return refuse(u"Selecteer een poort");
        return true;
    }
    // These kinds have no field that must be filled in first, so recognising the kind is enough.
    return dynamic_cast<TNMEASource_MouseClick*>(aSource) || dynamic_cast<TNMEASource_Manual*>(aSource) ||
           dynamic_cast<TNMEASource_WLS*>(aSource);
}

// Detection.

void TFrameNMEASourceManager::DeviceArrivalRemoval_EnableControls(bool aValue) {
    // Switches the controls that start a new source or a search, which stay off while devices are
    // being tested.
    btnNewSource2->setEnabled(aValue);
    btnDetectDevices->setEnabled(aValue);
    layoutAutodetect2->setEnabled(aValue);
}

void TFrameNMEASourceManager::ShowWaitArea(bool aSearching) {
    (void)aSearching;
    // Returns the area to its starting state: only the message and animation show, and the port
    // list, buttons and cancel text of an earlier search are hidden.
    layoutWait->show();
    layoutWaitMsg->show();
    aniWait->show();
    lbPortsToTest->hide();
    layoutWaitButtons->hide();
    layoutTestCancelled->hide();
}

void TFrameNMEASourceManager::HideWaitArea() {
    layoutWait->hide();
    aniWait->hide();
    layoutTestCancelled->hide();
}

void TFrameNMEASourceManager::RepaintWaitArea() {
    // Drawn at once, without handing control to the event loop (where a click could close
    // this page under the caller).
    if (layoutWait->isVisible())
        layoutWait->repaint();
    // Tested apart from the wait area, because a search that never began shows this text without
    // opening that area.
    if (layoutTestCancelled->isVisible())
        layoutTestCancelled->repaint();
}

// Finds the row of a port by its tag, since the row text changes during the test. Gives null for a
// port that is not in the list, which ScanDetect takes as nothing to update.
QListWidgetItem* TFrameNMEASourceManager::PortItem(const QString& aPort) const {
    for (int i = 0; i < lbPortsToTest->count(); ++i)
        if (lbPortsToTest->item(i)->data(cTagStringRole).toString() == aPort)
            return lbPortsToTest->item(i);
    return nullptr;
}

namespace {

// Writes a row's heading and detail as two lines. An empty aText keeps the stored heading: "COM3"
// with "Wacht op testen..." becomes "COM3" with "Wordt getest..." when ScanDetect passes only a
// new detail.
void SetPortItem(QListWidgetItem* aItem, const QString& aText, const QString& aDetail) {
    if (!aText.isEmpty())
        aItem->setData(Qt::UserRole + 4, aText);
    aItem->setData(cDetailRole, aDetail);
    aItem->setText(aItem->data(Qt::UserRole + 4).toString() + QStringLiteral("\n") + aDetail);
}

} // namespace

// Starts the search for new devices and hands the engine three callbacks: one for the start, one
// with the ports to test and one for the end. In between, ScanDetect updates the row of each port
// as the engine reports on it.
void TFrameNMEASourceManager::StartDetection() {
    TNMEAEngine* engine = Engine();
    if (!engine)
        return;
    // The page can be gone by the time the engine calls back. The QPointer then reads null and
    // each callback returns before touching a control.
    QPointer<TFrameNMEASourceManager> self(this);
    // Shared by the first and last callback and still alive after this function returns. An end
    // without a start means there were no new devices to test.
    auto wasStarted = std::make_shared<bool>(false);
    engine->DetectCOMDevices(
        [self, wasStarted] {
            if (!self)
                return;
            *wasStarted = true;
            TFrameNMEASourceManager& f = *self;
            f.DeviceArrivalRemoval_EnableControls(false);
            f.ShowWaitArea(true);
            f.lblWait->setText(InlineText(u"Zoeken naar nieuwe apparaten..."));
            f.RepaintWaitArea();
        },
        [self](const TCommPorts& aPorts) {
            if (!self)
                return;
            TFrameNMEASourceManager& f = *self;
            f.lbPortsToTest->setUpdatesEnabled(false);
            f.lbPortsToTest->clear();
            for (int n = 1; n <= 254; ++n) {
                if (!aPorts.Contains(CommPortOf(n)))
                    continue;
                const QString port = TCommPortHelper::ToString(CommPortOf(n));
                // Passing the list to the constructor adds the row and makes the list its owner,
                // so clear() above deletes the rows of the previous search.
                auto* item = new QListWidgetItem(f.lbPortsToTest);
                item->setData(cTagStringRole, port);
                // No source yet. ScanDetect puts the tag of the found source here, and
                // btnReadyStartClick skips rows still at 0.
                item->setData(cTagObjectRole, QVariant::fromValue(quintptr(0)));
                item->setData(Qt::UserRole + 5, QStringLiteral("pro_listboxitem_detecteddevice"));
                SetPortItem(item, port, InlineText(u"Wacht op testen..."));
                item->setSizeHint(QSize(0, cPortItemHeight));
            }
            f.lbPortsToTest->setUpdatesEnabled(true);
            const int count = f.lbPortsToTest->count();
            f.lbPortsToTest->setVisible(count > 0);
            // The list grows to five rows at most and scrolls beyond that: 3 ports give three row
            // heights plus 4, 8 ports give five row heights plus 4.
            f.lbPortsToTest->setFixedHeight(std::min(count, 5) * cPortItemHeight + 4);
            f.lblWait->setText(count == 0   ? InlineText(u"Geen poort(en) gevonden")
                               : count == 1 ? InlineText(u"Poort wordt getest...")
                                            : InlineText(u"Poorten worden getest..."));
            f.RepaintWaitArea();
        },
        [self, wasStarted] {
            if (!self)
                return;
            TFrameNMEASourceManager& f = *self;
            f.DeviceArrivalRemoval_EnableControls(true);
            // The start callback never ran, so there is no list or result to show, only the text
            // that nothing new was found.
            if (!*wasStarted) {
                f.layoutTestCancelled->show();
                f.lblTestCancelled->setText(InlineText(u"Geen nieuwe apparaten gevonden."));
                f.RepaintWaitArea();
                return;
            }
            f.aniWait->hide();
            f.layoutWaitButtons->show();
            f.btnReadyShow->setEnabled(true);
            TNMEAEngine* e = f.Engine();
            // Without an engine the count is 0 and the start button stays disabled. Its text
            // changes only for one or more devices, in the singular or plural.
            const int found = e ? e->DetectSuccessCount() : 0;
            f.btnReadyStart->setEnabled(found > 0);
            if (found == 1)
                f.btnReadyStart->setText(InlineText(u"Start de koppeling"));
            else if (found > 1)
                f.btnReadyStart->setText(InlineText(u"Start de koppelingen"));
            const TDetectCancelReason reason = e ? e->DetectCancelReason() : TDetectCancelReason::dcrNone;
            // A search broken off by plugging in or removing a device says so, next to the results
            // reached until then. Any other reason hides the text.
            if (reason == TDetectCancelReason::dcrDeviceArrived) {
                f.layoutTestCancelled->show();
                f.lblTestCancelled->setText(
                    InlineText(u"Zoeken afgebroken: er is een apparaat aangesloten."));
            } else if (reason == TDetectCancelReason::dcrDeviceRemoved) {
                f.layoutTestCancelled->show();
                f.lblTestCancelled->setText(
                    InlineText(u"Zoeken afgebroken: er is een apparaat losgekoppeld."));
            } else {
                f.layoutTestCancelled->hide();
            }
            f.RepaintWaitArea();
        });
}

void TFrameNMEASourceManager::btnReadyShowClick() {
    FillSources();
    GotoList();
}

// Starts the sources found by the last search and then asks for the sidebar to close. The rows
// carry the tags that ScanDetect stored.
void TFrameNMEASourceManager::btnReadyStartClick() {
    for (int i = 0; i < lbPortsToTest->count(); ++i) {
        const quintptr tag = lbPortsToTest->item(i)->data(cTagObjectRole).value<quintptr>();
        // Only sources still in the list are started.
        if (!tag || !fSources)
            continue;
        // A source may have been deleted since it was found, so the tag is looked up among the
        // present sources and the pointer is taken from that list, not from the tag.
        for (int s = 0; s < fSources->Count(); ++s)
            if (Tag(fSources->Items(s)) == tag)
                StartSource(fSources->Items(s));
    }
    // Comes last: nothing of this object is used after the call, whatever the handler does with
    // the page.
    if (OnCloseSidebar)
        OnCloseSidebar(this);
}

// Handles the engine's report on one device while the page without content is showing. During a
// search it updates that port's row; outside one it drives the wait area and opens the card of the
// device found.
void TFrameNMEASourceManager::ScanDetect(TNMEASource* aSource, TDeviceArrivalState aState) {
    if (fActivePage != tiNoContent)
        return;
    TNMEAEngine* engine = Engine();
    const bool searching = engine && engine->DetectInProgress();
    auto* com = dynamic_cast<TNMEASource_COM*>(aSource);
    // Null outside a search, for a source that is not serial and for a port not in the list. The
    // row updates below are then skipped.
    QListWidgetItem* item = searching && com ? PortItem(com->COMPort()) : nullptr;
    if (aState == TDeviceArrivalState::dasDetecting) {
        DeviceArrivalRemoval_EnableControls(false);
        if (!searching)
            ShowWaitArea(false);
        else if (item)
            SetPortItem(item, QString(), InlineText(u"Wordt getest..."));
    } else if (IsFoundState(aState)) {
        DeviceArrivalRemoval_EnableControls(true);
        if (!searching) {
            HideWaitArea();
            // Leaves this page for the card. During a search this is not done, because the
            // remaining ports still have to be tested and their rows stay in view.
            EditSource(aSource);
        } else if (item && com) {
            SetPortItem(item, Format(QStringLiteral("%s %s"), {com->COMPort(), com->DisplayName()}),
                        Format(InlineText(u"NMEA apparaat '%s' gevonden"), {com->DisplayName()}));
            // From here on btnReadyStartClick can start this source.
            item->setData(cTagObjectRole, QVariant::fromValue(Tag(com)));
        }
    } else if (aState == TDeviceArrivalState::dasInvalid) {
        DeviceArrivalRemoval_EnableControls(true);
        if (!searching)
            HideWaitArea();
        else if (item && com)
            SetPortItem(item, Format(QStringLiteral("%s -"), {com->COMPort()}),
                        InlineText(u"Geen NMEA apparaat gevonden"));
    }
    RepaintWaitArea();
}

// Handles a device that is plugged in outside a search. While a search runs it does nothing, since
// ScanDetect reports on the ports then.
void TFrameNMEASourceManager::DeviceArrival(TNMEASource* aSource, TDeviceArrivalState aState) {
    TNMEAEngine* engine = Engine();
    if (engine && engine->DetectInProgress())
        return;
    if (fActivePage == tiNoContent) {
        if (aState == TDeviceArrivalState::dasDetecting) {
            DeviceArrivalRemoval_EnableControls(false);
            ShowWaitArea(false);
        } else if (IsFoundState(aState)) {
            DeviceArrivalRemoval_EnableControls(true);
            HideWaitArea();
            EditSource(aSource);
        } else {
            // The device gave no usable source: the wait area closes and the user can try again
            // from the same page.
            DeviceArrivalRemoval_EnableControls(true);
            HideWaitArea();
        }
        RepaintWaitArea();
    }
    // EditSource above may have moved to the card, so the page is read again here. The list is
    // refilled only while it is on screen.
    if (fActivePage == tiContent && IsFoundState(aState))
        FillSources();
}

// Ends the wait display when a device is removed. Other pages show no wait area, so they are left
// alone.
void TFrameNMEASourceManager::DeviceRemoval() {
    if (fActivePage != tiNoContent)
        return;
    DeviceArrivalRemoval_EnableControls(true);
    layoutWait->hide();
    layoutTestCancelled->hide();
}

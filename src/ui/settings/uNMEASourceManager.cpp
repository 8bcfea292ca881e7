/*
 * Runs the panel in which the user lists, adds, edits, tests, starts, stops and deletes the
 * sources of a TNMEASources list. List, card, empty page and error page share one stack, and
 * GotoPage records the wanted page in fActivePage. fCurrSource is the source on the card; while it
 * is new, fNewSource owns it, until Start or Save moves it into the list. SourcesChanged,
 * UpdateSourceState and UpdateProgress bring changes back to rows and card. fUpdatingControls
 * marks control changes made by code, so that handlers which would store them return early.
 */
#include "uNMEASourceManager.h"

#include "uControlUtils.h"
#include "uDM_Language.h"
#include "uDlgCustom.h"
#include "uDlgSetSourceDelivery.h"
#include "uDlgYesNo.h"
#include "uFormat.h"
#include "uGlobalParams.h"
#include "uGuardedCall.h"
#include "uLogging.h"
#include "uNMEASourceKinds.h"
#include "uNMEASourceManagerTexts.h"
#include "uNMEASource_COM.h"
#include "uNMEASource_File.h"
#include "uNMEASource_Manual.h"
#include "uNMEASource_MouseClick.h"
#include "uNMEASource_WLS.h"
#include "uPalette.h"

#include <QCheckBox>
#include <QFileDialog>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QProgressBar>
#include <QPushButton>
#include <QSignalBlocker>
#include <QStackedWidget>
#include <QVBoxLayout>

namespace {

// Rows carry the source's ID, not its pointer. Handlers look the source up again with ByID and
// test the result for null, so a row never leads to a pointer kept from an earlier fill.
constexpr int cSourceIDRole = Qt::UserRole + 1;
// Name of the dynamic property in which a source button carries the class it creates. The
// constructor sets it and NewSourceOfButton reads it. The GPS and AIS buttons have none, because
// both create a COM source with presets.
const char* const cClassProperty = "qfmxSourceClass";

QString ColorName(unsigned aARGB) {
    // name() leaves out the alpha byte, as style sheets here expect plain "#rrggbb": 0xFF102030
    // becomes "#102030".
    return QColor::fromRgba(aARGB).name();
}

// A source kind the list shows outside expert mode.
bool ShownOutsideExpertMode(const TNMEASource* aSource) {
    // File, manual and mouse click sources fail this test. They stay in fSources all the same, so
    // the list can be empty while Count() is above zero; GotoList and NoContentUpdate depend on
    // that difference.
    return dynamic_cast<const TNMEASource_COM*>(aSource) || dynamic_cast<const TNMEASource_TCP*>(aSource) ||
           dynamic_cast<const TNMEASource_WLS*>(aSource);
}

} // namespace

// Runs OnDropDown before the base class opens the list, so entries refilled there already show in
// this opening. When the list is open already the call is skipped, as a refill would change the
// entries under the user's pointer.
void TCombobox::showPopup() {
    if (!(view() && view()->isVisible()) && OnDropDown)
        RunLogged("TCombobox.DropDown", [this] { OnDropDown(); });
    QComboBox::showPopup();
}

// Compares the pointer stored as a number in each item's user data with aObject; the first match
// wins. An item without data reads as 0 and therefore matches a null aObject. The -1 for no match
// makes setCurrentIndex clear the selection.
int TComboboxHelper::IndexByTagObject(const QComboBox* aBox, const TNMEASource* aObject) {
    for (int i = 0; i < aBox->count(); ++i)
        if (aBox->itemData(i, Qt::UserRole).value<quintptr>() == reinterpret_cast<quintptr>(aObject))
            return i;
    return -1;
}

// Creates all parts of a row at once, whatever the source kind. FillSources, UpdateLabels and
// UpdateProgress later show or hide them, so a row need not be rebuilt when its source starts or
// stops. The widgets have the row as parent and die with it.
TSourceListItem::TSourceListItem(bool aWithLabels, QWidget* aParent)
    : QWidget(aParent), fWithLabels(aWithLabels) {
    setProperty("styleLookup", aWithLabels ? QStringLiteral("listboxitemstyle_source_labels_nobuttons")
                                           : QStringLiteral("listboxitemstyle_source_nobuttons"));
    setAutoFillBackground(false);
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(10, 4, 8, 4);
    // Created without a parent; addLayout further down makes it a child of the row's layout, which
    // then frees it.
    auto* column = new QVBoxLayout();
    column->setSpacing(1);
    text = new QLabel(this);
    text->setStyleSheet(QStringLiteral("font-size: 15px; color: %1;").arg(CssColor(TPalette::NormalText)));
    column->addWidget(text);
    auto* labels = new QHBoxLayout();
    labels->setSpacing(4);
    labelNAV = MakeSourceLabel(QStringLiteral("NAV"), this);
    labelVDO = MakeSourceLabel(QStringLiteral("VDO"), this);
    labelAIS = MakeSourceLabel(QStringLiteral("AIS"), this);
    for (QLabel* l : {labelNAV, labelVDO, labelAIS}) {
        labels->addWidget(l);
        l->setVisible(aWithLabels);
    }
    labels->addStretch(1);
    column->addLayout(labels);
    detail = new QLabel(this);
    detail->setStyleSheet(QStringLiteral("font-size: 12px; color: %1;").arg(CssColor(TPalette::NormalText)));
    column->addWidget(detail);
    error = new QLabel(this);
    error->setStyleSheet(QStringLiteral("font-size: 12px; color: %1;").arg(CssColor(TPalette::ErrorRed)));
    column->addWidget(error);
    layoutProgress = new QWidget(this);
    auto* progress = new QHBoxLayout(layoutProgress);
    progress->setContentsMargins(0, 0, 0, 0);
    progressbar = new QProgressBar(layoutProgress);
    progressbar->setTextVisible(false);
    progressbar->setFixedHeight(8);
    max = new QLabel(layoutProgress);
    max->setStyleSheet(QStringLiteral("font-size: 11px;"));
    progress->addWidget(progressbar, 1);
    progress->addWidget(max);
    column->addWidget(layoutProgress);
    row->addLayout(column, 1);
    more = new QLabel(QStringLiteral("\u203A"), this);
    more->setStyleSheet(QStringLiteral("font-size: 22px; color: %1;").arg(CssColor(TPalette::MoreGlyph)));
    row->addWidget(more);
}

TFrameNMEASourceManager::TFrameNMEASourceManager(QWidget* aOwner) : QFrame(aOwner) {
    setStyleSheet(QStringLiteral("TFrameNMEASourceManager, QWidget { font-size: 13px; }"));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    tcMain = new QStackedWidget(this);
    layout->addWidget(tcMain);
    // The Build calls come first because everything after them, from the size policies to Connect,
    // works on the pages, buttons and popups of the finished panel.
    BuildListPage();
    BuildNoContentPage();
    BuildCard();
    BuildErrorPage();
    BuildPopups();
    // A stack is as wide as its widest page: the card of a source, not shown, would make the list
    // scroll sideways in the side panel. Only the page shown counts.
    const auto sizeByCurrentPage = [this] {
        for (int i = 0; i < tcMain->count(); ++i)
            tcMain->widget(i)->setSizePolicy(
                i == tcMain->currentIndex() ? QSizePolicy::Preferred : QSizePolicy::Ignored,
                i == tcMain->currentIndex() ? QSizePolicy::Preferred : QSizePolicy::Ignored);
        tcMain->updateGeometry();
    };
    connect(tcMain, &QStackedWidget::currentChanged, this, sizeByCurrentPage);
    // currentChanged reports later switches only, so the page that is current now needs one run by
    // hand.
    sizeByCurrentPage();

    cbUseChecksumValidation->hide();
    btnSource_COM->setProperty(cClassProperty, QString::fromLatin1(TNMEASource_COM::StaticClassName()));
    btnSource_TCP->setProperty(cClassProperty, QString::fromLatin1(TNMEASource_TCP::StaticClassName()));
    btnSource_WLS->setProperty(cClassProperty, QString::fromLatin1(TNMEASource_WLS::StaticClassName()));
    btnSource_File->setProperty(cClassProperty, QString::fromLatin1(TNMEASource_File::StaticClassName()));
    btnSource_Manual->setProperty(cClassProperty, QString::fromLatin1(TNMEASource_Manual::StaticClassName()));
    btnSource_MouseClick->setProperty(cClassProperty,
                                      QString::fromLatin1(TNMEASource_MouseClick::StaticClassName()));
    ShowConnectivityMsg(QString(), cStatusNormalColor);
    layoutWait->hide();
    layoutTestCancelled->hide();
    btnBack->hide();
    Connect();
    // Until the first GotoPage, the page the stack happens to show counts as the active one.
    fActivePage = tcMain->currentWidget();
}

TFrameNMEASourceManager::~TFrameNMEASourceManager() {
    // Set before anything else, so that a notification raised by the steps below returns at the
    // top of SourcesChanged and does not touch a half-destroyed panel.
    fDestroying = true;
    if (fSources)
        fSources->UnRegisterObserver(this);
    fSources = nullptr;
    // A listed source outlives the panel. Without this it would keep its testing flag and message
    // with no panel left to clear them. A new source is still alive here too, since fNewSource is
    // freed after this body.
    if (fCurrSource && fCurrSource->GetIsTesting()) {
        fCurrSource->CancelCheckConnectivity();
        fCurrSource->SetIsTesting(false);
        fCurrSource->SetMessage(QString());
    }
    // The borrowed back button goes back into this frame, so that it dies with it.
    RestoreBackButton();
}

// The engine set for this panel wins over the global one. Both may be null, so SetCardControls and
// DeleteConfirmed test the result before they use it.
TNMEAEngine* TFrameNMEASourceManager::Engine() const {
    return fEngine ? fEngine : NMEAEngine;
}

void TFrameNMEASourceManager::SetBackButton(QAbstractButton* aButton) {
    fBackButton = aButton;
}

void TFrameNMEASourceManager::SetTitleLabel(QLabel* aLabel) {
    fTitleLabel = aLabel;
}

void TFrameNMEASourceManager::Log(const QString& aMsg) {
    if (OnLog)
        OnLog(aMsg, TLogLevel::llInfo);
}

void TFrameNMEASourceManager::Connect() {
    // Gives each button the same wiring: the click runs aCall through RunLogged under the name
    // aWhere. That name is kept as a bare pointer, so pass a string literal, which lives as long
    // as the connection. With this as context the connection ends with the panel.
    const auto click = [this](QAbstractButton* aButton, const char* aWhere, std::function<void()> aCall) {
        QObject::connect(aButton, &QAbstractButton::clicked, this,
                         [aWhere, call = std::move(aCall)] { RunLogged(aWhere, call); });
    };
    click(btnStart, "TFrameNMEASourceManager.btnStartClick", [this] { btnStartClick(); });
    click(btnStop, "TFrameNMEASourceManager.btnStopClick", [this] { btnStopClick(); });
    click(btnSave, "TFrameNMEASourceManager.btnSaveClick", [this] { btnSaveClick(); });
    click(btnDelete, "TFrameNMEASourceManager.btnDeleteClick", [this] { btnDeleteClick(); });
    click(btnTestSource, "TFrameNMEASourceManager.btnTestSourceClick", [this] { btnTestSourceClick(); });
    click(btnBack, "TFrameNMEASourceManager.btnBackClick", [this] { btnBackClick(); });
    click(btnReadyShow, "TFrameNMEASourceManager.btnReadyShowClick", [this] { btnReadyShowClick(); });
    click(btnReadyStart, "TFrameNMEASourceManager.btnReadyStartClick", [this] { btnReadyStartClick(); });
    click(btnNewSource, "TFrameNMEASourceManager.btnNewSourceClick",
          [this] { OpenNewSourcePopup(btnNewSource); });
    click(btnNewSource2, "TFrameNMEASourceManager.btnNewSource2Click",
          [this] { OpenNewSourcePopup(btnNewSource2); });
    // b is captured by value, so each connection keeps its own button; a reference to the loop
    // variable would dangle after the loop.
    for (QPushButton* b : {btnSource_GPS, btnSource_AIS, btnSource_TCP, btnSource_COM, btnSource_File,
                           btnSource_Manual, btnSource_MouseClick, btnSource_WLS})
        click(b, "TFrameNMEASourceManager.btnSourceClick", [this, b] { NewSourceOfButton(b); });
    click(btnSettings, "TFrameNMEASourceManager.btnSettingsClick", [this] { OpenSettingsPopup(); });
    click(btnRefreshList, "TFrameNMEASourceManager.btnRefreshListClick", [this] {
        popupSettings->hide();
        // GotoList calls RestoreBackButton, which may write a saved title back. The title shown
        // before the refresh is therefore read first and set again at the end.
        const QString title = fTitleLabel ? fTitleLabel->text() : QString();
        Display();
        GotoList();
        if (fTitleLabel)
            fTitleLabel->setText(title);
    });
    click(btnChangeDelivery, "TFrameNMEASourceManager.btnChangeDeliveryClick",
          [this] { btnChangeDeliveryClick(); });
    click(btnGoDetectDevices, "TFrameNMEASourceManager.btnGoDetectDevicesClick", [this] {
        popupSettings->hide();
        // NoContentUpdate resets the page: it enables the device controls and hides the wait area.
        // It runs before StartDetection, so that the reset cannot wipe out what the detection
        // shows.
        NoContentUpdate();
        GotoPage(tiNoContent);
        StartDetection();
    });
    click(btnDetectDevices, "TFrameNMEASourceManager.btnDetectDevicesClick", [this] { StartDetection(); });
    click(btnInfo_Traffic, "TFrameNMEASourceManager.btnInfo_TrafficClick", [this] { OpenTrafficPopup(); });
    click(btnInfo_Connection, "TFrameNMEASourceManager.btnInfo_ConnectionClick", [this] {
        ShowPopupAt(popupConnection, btnInfo_Connection->mapToGlobal(QPoint(0, btnInfo_Connection->height())),
                    btnInfo_Connection);
    });
    click(btnClearSentenceTypes, "TFrameNMEASourceManager.btnClearSentenceTypesClick", [this] {
        if (!fCurrSource)
            return;
        // The popup's lists are filled when it opens, so left open it would go on showing the
        // sentences cleared here. Saving straight away keeps the cleared set in the file as well.
        popupTraffic->hide();
        fCurrSource->SetSentenceTypes(TSentenceTypes());
        if (fSources)
            fSources->SaveToFile();
    });
    click(btnFileSelect, "TFrameNMEASourceManager.btnFileSelectClick", [this] { BrowseFile(false); });
    click(btnWLS_Testfilename, "TFrameNMEASourceManager.btnWLS_TestfilenameClick",
          [this] { BrowseFile(true); });

    QObject::connect(cbUseChecksumValidation, &QCheckBox::toggled, this, [this](bool aOn) {
        // toggled also fires when code sets the box. Without this test OpenSettingsPopup, which
        // loads the stored value into the box, would run the handler and write the file although
        // the user changed nothing.
        if (fUpdatingControls || !fSources)
            return;
        RunLogged("TFrameNMEASourceManager.cbUseChecksumValidationChange", [&] {
            popupSettings->hide();
            fSources->SetUseChecksumValidation(aOn);
            fSources->SaveToFile();
        });
    });
    QObject::connect(cbAutoDetect, &QCheckBox::toggled, this, [this](bool aOn) {
        if (fUpdatingControls || !fSources)
            return;
        RunLogged("TFrameNMEASourceManager.cbAutoDetectChange", [&] {
            popupSettings->hide();
            fSources->SetAutoDetect(aOn);
            fSources->SaveToFile();
        });
    });
    // Shows the same setting as cbAutoDetect, but on the empty page. The two boxes are not linked:
    // each is loaded from fSources when its own page or popup is prepared, so both go by the
    // stored value.
    QObject::connect(cbAutodetect2, &QCheckBox::toggled, this, [this](bool aOn) {
        if (fUpdatingControls || !fSources)
            return;
        RunLogged("TFrameNMEASourceManager.cbAutodetect2Change", [&] {
            fSources->SetAutoDetect(aOn);
            fSources->SaveToFile();
        });
    });
    // These labels follow the boxes directly and so show the user's choice before it is saved.
    // UpdateLabels later sets them from the source's stored options.
    QObject::connect(cbForNavigationData, &QCheckBox::toggled, rectLabel_NAV, &QLabel::setVisible);
    QObject::connect(cbForAISdata, &QCheckBox::toggled, rectLabel_AIS, &QLabel::setVisible);
    QObject::connect(cbAutoStart, &QCheckBox::toggled, rectLabel_Auto, &QLabel::setVisible);
    // Course and speed can be chosen only while the name label is on, so their boxes follow this
    // one. Their checked state is kept, and comes back into reach when the name is switched on
    // again.
    QObject::connect(cbAISShowLabel_Name, &QCheckBox::toggled, this, [this](bool aOn) {
        cbAISShowLabel_CoG->setEnabled(aOn);
        cbAISShowLabel_SoG->setEnabled(aOn);
        AISOptionChanged();
    });
    for (QCheckBox* c : {cbAISShowLabel_CoG, cbAISShowLabel_SoG, cbAISShowTrail, cbHideNonMovingTargets})
        QObject::connect(c, &QCheckBox::toggled, this, [this] { AISOptionChanged(); });
    QObject::connect(lbSources, &QListWidget::itemClicked, this, [this](QListWidgetItem* aItem) {
        if (!aItem || !fSources)
            return;
        if (TNMEASource* source = fSources->ByID(aItem->data(cSourceIDRole).toInt()))
            RunLogged("TFrameNMEASourceManager.lbSourcesItemClick", [&] { EditSource(source); });
    });
    // Refilling or reselecting in code changes the index too; the flag keeps cbCOM_PortChange for
    // picks made by the user.
    QObject::connect(cbCOM_Port, &QComboBox::currentIndexChanged, this, [this] {
        if (!fUpdatingControls)
            RunLogged("TFrameNMEASourceManager.cbCOM_PortChange", [this] { cbCOM_PortChange(); });
    });
    // Refills the ports at each opening, so a device plugged in meanwhile appears. The refill can
    // lose the selection, so the entry tagged with the current source is selected again.
    cbCOM_Port->OnDropDown = [this] {
        FillComPorts();
        // The earlier value is put back rather than false. When this runs inside another update,
        // the outer one thus stays marked until it ends itself. NoContentUpdate and
        // OpenSettingsPopup do the same.
        const bool was = fUpdatingControls;
        fUpdatingControls = true;
        cbCOM_Port->setCurrentIndex(TComboboxHelper::IndexByTagObject(cbCOM_Port, fCurrSource));
        fUpdatingControls = was;
    };
    QObject::connect(editTCPHost, &QLineEdit::textChanged, this, [this] {
        editTCPHost->setStyleSheet(QStringLiteral("color: %1;").arg(CssColor(TPalette::NormalText)));
    });
    QObject::connect(editTCPPort, &QLineEdit::textChanged, this, [this] { TCPPortEdited(); });
    // One dialog serves two fields, and fBrowseForTestFile tells which button opened it. A data
    // file also sets the display name, without folder and last suffix: "trip.2.txt" gives
    // "trip.2". The folder is remembered for the next opening.
    QObject::connect(OpenDialog, &QFileDialog::fileSelected, this, [this](const QString& aFile) {
        OpenDialog->setDirectory(QFileInfo(aFile).absolutePath());
        if (fBrowseForTestFile) {
            editWLS_Testfilename->setText(aFile);
        } else {
            editFilename->setText(aFile);
            editDisplayName->setText(QFileInfo(aFile).completeBaseName());
        }
    });
}

// The panel observes one list at a time. It unregisters before it registers, so passing the same
// list again does not leave it registered twice. The caller keeps ownership, and null detaches the
// panel.
void TFrameNMEASourceManager::SetSources(TNMEASources* aSources) {
    if (fSources)
        fSources->UnRegisterObserver(this);
    fSources = aSources;
    if (fSources)
        fSources->RegisterObserver(this);
    // Display must come before GotoList, which picks its page by the number of rows.
    Display();
    GotoList();
}

void TFrameNMEASourceManager::Display() {
    btnSource_WLS->setVisible(paramExpertModus || TNMEASource_WLS::GPSSensorAvailable());
    // The height counts the buttons that are shown, so it is worked out after the line above has
    // changed one of them.
    ResizeNewSourcePopup();
    FillSources();
}

// Adds the size hints of the shown entries to a margin of 8: three entries of 40 pixels give 8 + 3
// * 40 = 128. isHidden is asked, not isVisible, because inside a closed popup no child is visible,
// while isHidden tells which ones were hidden on purpose.
void TFrameNMEASourceManager::ResizeNewSourcePopup() {
    int height = 8;
    for (QWidget* w :
         {static_cast<QWidget*>(btnSource_GPS), static_cast<QWidget*>(btnSource_AIS),
          static_cast<QWidget*>(btnSource_TCP), static_cast<QWidget*>(btnSource_WLS), layoutExpert})
        if (!w->isHidden())
            height += w->sizeHint().height();
    popupSources->setFixedHeight(height);
}

// Changes the popup at once but leaves the rows alone; the list applies the new filter the next
// time FillSources runs.
void TFrameNMEASourceManager::SetExpertModus(bool aValue) {
    fExpertModus = aValue;
    layoutExpert->setVisible(aValue);
    ResizeNewSourcePopup();
}

// The wanted page is recorded before the switch is asked for. Code that tests fActivePage, such as
// UpdateConnectivityStatus_Card, thus goes by the page the panel is heading for, whatever the
// stack shows at that moment.
void TFrameNMEASourceManager::GotoPage(QWidget* aPage) {
    fActivePage = aPage;
    GotoTabAsync(aPage);
}

void TFrameNMEASourceManager::GotoList() {
    // Goes by rows, not by fSources->Count(). With a single file source outside expert mode the
    // count is 1 but there is no row, so the empty page opens.
    if (lbSources->count() > 0) {
        RestoreBackButton();
        GotoPage(tiContent);
    } else {
        RestoreBackButton();
        NoContentUpdate();
        GotoPage(tiNoContent);
    }
}

void TFrameNMEASourceManager::NoContentUpdate() {
    DeviceArrivalRemoval_EnableControls(true);
    // The page also opens when sources exist but the filter hides them all. The text would then be
    // untrue, so it is left blank.
    lblNoContent->setText(!fSources || fSources->Count() == 0
                              ? InlineText(u"Er zijn geen koppelingen geconfigureerd")
                              : QString());
    {
        const bool was = fUpdatingControls;
        fUpdatingControls = true;
        cbAutodetect2->setChecked(fSources && fSources->AutoDetect());
        fUpdatingControls = was;
    }
    HideWaitArea();
}

// The error page is not the card, so a borrowed back button and title are given back before the
// switch.
void TFrameNMEASourceManager::ShowError(const QString& aText) {
    lblError_Message->setText(aText);
    RestoreBackButton();
    GotoPage(tiError);
}

// Puts the panel's own back button in the place of the window's while a card is open, and the
// source's name in the window's title. May be called again for another source: the button part
// then does nothing and the title is renewed. RestoreBackButton undoes both.
void TFrameNMEASourceManager::HackBackButton() {
    if (fBackButton && !fBackButtonBorrowed) {
        QWidget* parent = fBackButton->parentWidget();
        const QRect bounds = fBackButton->geometry();
        fBackButton->hide();
        btnBack->setParent(parent);
        // Takes the place and height of the hidden button but is never narrower than its own text
        // needs: a place 32 wide and a hint of 60 give 60.
        btnBack->setGeometry(bounds.x(), bounds.y(), qMax(bounds.width(), btnBack->sizeHint().width()),
                             bounds.height());
        btnBack->raise();
        // setParent hides a widget, so the button has to be shown again after the move.
        btnBack->show();
        fBackButtonBorrowed = true;
    }
    if (fTitleLabel) {
        // The window's title is saved on the first call only. A second call would find a source's
        // name in the label and later restore that as the window's title.
        if (!fTitleBorrowed)
            fOriginalTitle = fTitleLabel->text();
        fTitleBorrowed = true;
        fTitleLabel->setText(fCurrSource ? fCurrSource->DisplayName() : QString());
    }
}

// Undoes HackBackButton and may be called at any time, also twice. btnBack returns to this frame
// in each case, so that the frame and not the window deletes it.
void TFrameNMEASourceManager::RestoreBackButton() {
    btnBack->hide();
    if (btnBack->parentWidget() != this)
        btnBack->setParent(this);
    // Only what was borrowed is given back: the main window's own back button and title are
    // not touched by a frame that never took them.
    if (fBackButtonBorrowed) {
        // The borrowing ends even when fAllowRestoreBackButton forbids showing the window's
        // button, so that the next HackBackButton starts afresh.
        fBackButtonBorrowed = false;
        if (fBackButton && fAllowRestoreBackButton)
            fBackButton->show();
    }
    if (fTitleBorrowed) {
        fTitleBorrowed = false;
        if (fTitleLabel)
            fTitleLabel->setText(fOriginalTitle);
    }
}

// Returns null for a source that has no row, which is normal when the filter hides it. ItemWidget
// passes the null on, so callers can chain the two and test once.
QListWidgetItem* TFrameNMEASourceManager::ItemOfSource(int aSourceID) const {
    for (int i = 0; i < lbSources->count(); ++i)
        if (lbSources->item(i)->data(cSourceIDRole).toInt() == aSourceID)
            return lbSources->item(i);
    return nullptr;
}

TSourceListItem* TFrameNMEASourceManager::ItemWidget(QListWidgetItem* aItem) const {
    // The static cast holds because FillSources is where rows get their widget, and it sets
    // nothing but TSourceListItem.
    return aItem ? static_cast<TSourceListItem*>(lbSources->itemWidget(aItem)) : nullptr;
}

TSourceListItem* TFrameNMEASourceManager::ItemWidgetOfSource(int aSourceID) const {
    return ItemWidget(ItemOfSource(aSourceID));
}

// Rebuilds the list from nothing. clear() deletes the rows and their widgets, so a pointer from
// ItemOfSource or ItemWidget must not be kept across a call. Painting is off meanwhile, which
// spares the user the half-filled states.
void TFrameNMEASourceManager::FillSources() {
    if (!fSources) {
        Log(QStringLiteral("TFrameNMEASourceManager.Display - No sources assigned"));
        return;
    }
    lbSources->setUpdatesEnabled(false);
    lbSources->clear();
    for (int i = 0; i < fSources->Count(); ++i) {
        TNMEASource* source = fSources->Items(i);
        if (!fExpertModus && !ShownOutsideExpertMode(source))
            continue;
        const bool withLabels = source->Options().GetCanLinkToRWO();
        auto* item = new QListWidgetItem(lbSources);
        item->setData(cSourceIDRole, source->ID());
        item->setText(source->DisplayName());
        // The widget draws the text; the item's own text stays for lookups and accessibility.
        item->setForeground(Qt::transparent);
        auto* widget = new TSourceListItem(withLabels, lbSources);
        widget->text->setText(source->DisplayName());
        // A fixed height keeps rows equal, whichever of labels, detail line and progress bar they
        // show.
        item->setSizeHint(QSize(0, 78));
        lbSources->setItemWidget(item, widget);
        // UpdateLabels finds the widget through the list, so it works only after setItemWidget.
        if (withLabels)
            UpdateLabels(source);
        widget->error->hide();
        widget->detail->hide();
        // A running file source shows its progress bar, a stopped one its detail line. This
        // precedes the status update below, which shows the detail line again whenever it has text
        // for it.
        const bool isFile = dynamic_cast<TNMEASource_File*>(source) != nullptr;
        widget->layoutProgress->setVisible(isFile && source->GetIsRunning());
        widget->detail->setVisible(isFile && !source->GetIsRunning());
        if (!fDestroying)
            UpdateConnectivityStatus_ListItem(item, source->GetAvailable());
        // clear() dropped the selection; the row of the source on the card gets it back.
        if (source == fCurrSource)
            lbSources->setCurrentItem(item);
    }
    lbSources->setUpdatesEnabled(true);
}

// Visibility and colour mean different things: a label shows when the option asks for that data,
// and has the active colour when the source runs and delivers it. A running source with NAV and
// AIS chosen that delivers navigation alone shows both labels, NAV active and AIS inactive. The
// same values go to the row and, for the current source, to the card.
void TFrameNMEASourceManager::UpdateLabels(TNMEASource* aSource) {
    if (!aSource)
        return;
    const auto& o = aSource->Options();
    const auto& h = aSource->Helpers();
    const bool running = aSource->GetIsRunning();
    const unsigned nav = running && h.fDeliversNavigationData ? cLabelActiveColor : cLabelInactiveColor;
    const unsigned vdo = running && o.ForNavigationData_VDO() && h.fDeliversNavigationData
                             ? cLabelActiveColor
                             : cLabelInactiveColor;
    const unsigned ais = running && h.fDeliversAISData ? cLabelActiveColor : cLabelInactiveColor;
    // The source may have no row, or a row built without labels; the card below is updated all the
    // same.
    if (TSourceListItem* w = ItemWidgetOfSource(aSource->ID()); w && w->WithLabels()) {
        w->setUpdatesEnabled(false);
        w->labelNAV->setVisible(o.ForNavigationData());
        w->labelVDO->setVisible(o.ForNavigationData_VDO());
        w->labelAIS->setVisible(o.ForAISData());
        SetSourceLabelColor(w->labelNAV, nav);
        SetSourceLabelColor(w->labelVDO, vdo);
        SetSourceLabelColor(w->labelAIS, ais);
        w->setUpdatesEnabled(true);
    }
    if (aSource == fCurrSource) {
        rectLabel_NAV->setVisible(o.ForNavigationData());
        SetSourceLabelColor(rectLabel_NAV, nav);
        rectLabel_AIS->setVisible(o.ForAISData());
        SetSourceLabelColor(rectLabel_AIS, ais);
        rectLabel_Auto->setVisible(o.StartWithApp());
    }
}

// Accepts a null item, so SourcesChanged can pass the result of ItemOfSource unchecked. A status
// that is neither an error nor has text leaves the detail line's visibility as it was, which keeps
// the choice FillSources made.
void TFrameNMEASourceManager::UpdateConnectivityStatus_ListItem(QListWidgetItem* aItem, bool aOK) {
    TSourceListItem* w = ItemWidget(aItem);
    TNMEASource* source = aItem && fSources ? fSources->ByID(aItem->data(cSourceIDRole).toInt()) : nullptr;
    if (!w || !source)
        return;
    const TSourceStatusLine line = SourceStatusLine(*source, aOK);
    w->detail->setText(line.Detail);
    if (line.IsError) {
        w->detail->setStyleSheet(
            QStringLiteral("font-size: 12px; color: %1;").arg(ColorName(cStatusErrorColor)));
        w->detail->setVisible(true);
    } else if (!line.Detail.isEmpty()) {
        // The detail takes the colour of the item's own text.
        w->detail->setStyleSheet(
            QStringLiteral("font-size: 12px; color: %1;").arg(ColorName(cStatusNormalColor)));
        w->detail->setVisible(true);
    }
    w->detail->setProperty("fontColor", line.IsError ? cStatusErrorColor : cStatusNormalColor);
    w->error->hide();
}

void TFrameNMEASourceManager::SetButtonEnabledStyle(QPushButton* aButton, bool aEnabled,
                                                    const QString& aEnabledStyle) {
    // The style changes only together with the enabled state, so repeated calls from status
    // updates cost nothing. It also means a new aEnabledStyle for a button that is enabled already
    // has no effect.
    if (aButton->isEnabled() == aEnabled)
        return;
    aButton->setEnabled(aEnabled);
    SetButtonStyle(aButton, aEnabled ? aEnabledStyle : QStringLiteral("pro_btnroundrect_disabled_gray"));
}

// Enables the card's controls by the state of the source. Calls for a source not on the card are
// ignored; null gets through when there is no current source and switches everything off. An idle
// listed source offers Start, Save, Test and Delete; a running one Stop; a new one Save and Test;
// one under test none of these.
void TFrameNMEASourceManager::SetCardControls(TNMEASource* aSource) {
    if (aSource != fCurrSource)
        return;
    const bool set = aSource != nullptr;
    const bool running = set && aSource->GetIsRunning();
    const bool isNew = set && aSource->GetIsNew();
    const bool testing = set && aSource->GetIsTesting();
    SetButtonEnabledStyle(btnStart, set && !running && !isNew && !testing,
                          QStringLiteral("pro_btnroundrect_green"));
    SetButtonEnabledStyle(btnStop, running && !isNew && !testing, QStringLiteral("pro_btnroundrect_red"));
    const bool editable = set && !running && !testing;
    btnSave->setEnabled(editable);
    btnTestSource->setEnabled(editable);
    TNMEAEngine* engine = Engine();
    // A reader thread can still exist for a source that no longer counts as running, so the engine
    // is asked as well. DeleteConfirmed repeats this test.
    btnDelete->setEnabled(editable && !isNew && !(engine && engine->SourceThreads().ByID(aSource->ID())));
    for (QWidget* w : {static_cast<QWidget*>(editDisplayName), static_cast<QWidget*>(tcSettings),
                       static_cast<QWidget*>(cbForAISdata), static_cast<QWidget*>(cbForNavigationData),
                       static_cast<QWidget*>(cbAutoStart)})
        w->setEnabled(editable);
}

void TFrameNMEASourceManager::ShowConnectivityMsg(const QString& aText, unsigned aColor) {
    lblConnectivityError->setText(aText);
    lblConnectivityError->setStyleSheet(QStringLiteral("color: %1;").arg(ColorName(aColor)));
    lblConnectivityError->setProperty("fontColor", aColor);
}

// Works in two stages. The first judges the connection by source kind and sets outcome when data
// can be read. The second, entered with outcome set, checks whether the data received is what the
// source was configured for. A red text of the first stage thus stays.
void TFrameNMEASourceManager::UpdateConnectivityStatus_Card(TNMEASource* aSource, bool aOK, bool aShowOK) {
    (void)aOK;
    if (fActivePage != tiSource || !aSource || aSource != fCurrSource)
        return;
    SetCardControls(aSource);
    bool outcome = false;
    const TConnectivityDiagCode code = aSource->DiagCode();
    const auto red = [this](const QString& aText) { ShowConnectivityMsg(aText, cStatusErrorColor); };
    if (auto* com = dynamic_cast<TNMEASource_COM*>(aSource)) {
        // The comparison relies on the order of the enum: each code from cdcNoPortName up to
        // cdcOpenOkNoNMEA counts as a failure, so a code added between them turns red too.
        if (code >= TConnectivityDiagCode::cdcNoPortName && code <= TConnectivityDiagCode::cdcOpenOkNoNMEA)
            red(ConnectivityStatusToLocalText(code));
        else if (code == TConnectivityDiagCode::cdcNMEAFound)
            ShowConnectivityMsg(QString(), cStatusNormalColor);
        else
            ShowConnectivityMsg(QString(), cStatusNormalColor);
        // The list of ports is refilled and the source's own port selected again, so the box keeps
        // matching the source.
        FillComPorts();
        SelectComboComPort(com->COMPort());
        outcome = code == TConnectivityDiagCode::cdcNMEAFound;
    } else if (auto* file = dynamic_cast<TNMEASource_File*>(aSource)) {
        if (!file->FileAvailable() || !file->NMEAAvailable())
            red(file->Message());
        else
            outcome = true;
    } else if (auto* tcp = dynamic_cast<TNMEASource_TCP*>(aSource)) {
        if (!tcp->HostAvailable() || !tcp->NMEAAvailable())
            red(ConnectivityStatusToLocalText(code));
        else
            outcome = true;
    } else if (dynamic_cast<TNMEASource_MouseClick*>(aSource)) {
        // This kind reports its result here and leaves outcome false, because the traffic check
        // below does not apply to it.
        if (aSource->NMEAAvailable())
            ShowConnectivityMsg(QStringLiteral("OK"), cStatusNormalColor);
        else
            red(aSource->Message());
    } else if (dynamic_cast<TNMEASource_Manual*>(aSource)) {
        if (!aSource->NMEAAvailable())
            red(aSource->Message());
        else
            outcome = true;
    } else if (dynamic_cast<TNMEASource_WLS*>(aSource)) {
        // Data already received is enough even without a sensor; the text turns red when both are
        // absent.
        if (!TNMEASource_WLS::GPSSensorAvailable() && !aSource->NMEAAvailable())
            red(ConnectivityStatusToLocalText(code));
        else
            outcome = true;
    }
    if (outcome) {
        const auto& o = aSource->Options();
        // Own-ship AIS reports (VDO) count as navigation traffic here, not as AIS traffic: a
        // source that takes its navigation from them has what it needs once one was seen.
        const bool vdoSeen = o.ForNavigationData() && o.ForNavigationData_VDO() &&
                             TSentenceTypesHelper::HasVDOSentences(aSource->SentenceTypes());
        if ((!o.ForNavigationData() && !o.ForAISData()) || aSource->GetExpectedTrafficAvailable() ||
            vdoSeen) {
            // A success not to be shown, or one during a test, leaves the present text alone.
            if (aShowOK && !aSource->GetIsTesting())
                ShowConnectivityMsg(QStringLiteral("OK"), cStatusNormalColor);
        } else {
            const TTrafficTypes traffic = aSource->DetectedTraffic();
            // Missing AIS is reported before missing navigation, as there is room for one text. A
            // source set for both that received navigation alone reads "Geen AIS informatie
            // ontvangen".
            if (o.ForAISData() && !traffic.Contains(TTrafficType::ttAISData))
                red(InlineText(u"Geen AIS informatie ontvangen"));
            else if (o.ForNavigationData())
                red(o.ForNavigationData_VDO() ? InlineText(u"Geen VDO informatie ontvangen")
                                              : InlineText(u"Geen GPS informatie ontvangen"));
        }
    }
    // Follows the traffic seen so far, whether or not the checks above succeeded.
    const TTrafficTypes traffic = aSource->DetectedTraffic();
    layoutForNavigationData->setEnabled(traffic.Contains(TTrafficType::ttNavigationData));
    layoutForAISData->setEnabled(traffic.Contains(TTrafficType::ttAISData));
}

// The panel does not start anything itself; OnStartSource does, and the display is refreshed after
// it has returned.
void TFrameNMEASourceManager::StartSource(TNMEASource* aSource) {
    if (!aSource)
        return;
    if (OnStartSource)
        OnStartSource(this, aSource);
    // All labels are redone, not just this source's, because a start may change which source
    // delivers the navigation or AIS data.
    if (fSources)
        for (int i = 0; i < fSources->Count(); ++i)
            UpdateLabels(fSources->Items(i));
    SetCardControls(aSource);
}

void TFrameNMEASourceManager::StopSource(TNMEASource* aSource) {
    if (!aSource)
        return;
    // As with starting, the handler runs first, so that the labels and buttons below show the
    // state it left behind.
    if (OnStopSource)
        OnStopSource(this, aSource);
    if (fSources)
        for (int i = 0; i < fSources->Count(); ++i)
            UpdateLabels(fSources->Items(i));
    SetCardControls(aSource);
}

void TFrameNMEASourceManager::btnStartClick() {
    Log(QStringLiteral("User: starts source from cardview"));
    if (!fCurrSource || !fSources)
        return;
    // The card's fields go into the source first, so that the file and the run that follows both
    // use what the user sees.
    SaveToSource(fCurrSource);
    if (fNewSource && fNewSource.get() == fCurrSource) {
        // Add takes over ownership and leaves fNewSource empty. The object itself does not move,
        // so fCurrSource stays valid and is used on the next line.
        fSources->Add(std::move(fNewSource));
        fCurrSource->SetIsNew(false);
    }
    fSources->SourcesEditedByUser();
    fSources->SaveToFile();
    // Stored before the start, so the settings are in place when the source begins to run.
    SaveAISSettings();
    StartSource(fCurrSource);
}

void TFrameNMEASourceManager::btnStopClick() {
    Log(QStringLiteral("User: stops source from cardview"));
    if (!fCurrSource)
        return;
    StopSource(fCurrSource);
    SetCardControls(fCurrSource);
}

void TFrameNMEASourceManager::btnSaveClick() {
    if (!fCurrSource || !fSources)
        return;
    SaveToSource(fCurrSource);
    if (fNewSource && fNewSource.get() == fCurrSource) {
        fSources->Add(std::move(fNewSource));
        fCurrSource->SetIsNew(false);
    }
    fSources->SourcesEditedByUser();
    fSources->SaveToFile();
    SaveAISSettings();
    SetCardControls(fCurrSource);
    // The name or options may have changed, so the rows are rebuilt; FillSources selects the
    // current source again.
    Display();
}

void TFrameNMEASourceManager::btnDeleteClick() {
    if (!fCurrSource || !fSources || fCurrSource->GetIsNew())
        return;
    // The answer may come much later, so the callback holds the ID and not the source, which could
    // be gone by then. The QPointer does the same for the panel.
    const int id = fCurrSource->ID();
    QPointer<TFrameNMEASourceManager> self(this);
    TDlgConfirm::Confirm(this, InlineText(u"Verwijder koppeling"),
                         Format(InlineText(u"Koppeling \"%s\" verwijderen?"), {fCurrSource->DisplayName()}),
                         [self, id](TModalResult aResult) {
                             if (!self || aResult != TModalResult::mrOk)
                                 return;
                             RunLogged("TFrameNMEASourceManager.btnDeleteClick",
                                       [&] { self->DeleteConfirmed(id); });
                         });
}

void TFrameNMEASourceManager::DeleteConfirmed(int aSourceID) {
    TNMEASource* source = fSources ? fSources->ByID(aSourceID) : nullptr;
    TNMEAEngine* engine = Engine();
    if (!source || !engine)
        return;
    // Tested again although the button was enabled: the source may have been started, or a check
    // begun, while the question was open.
    if (engine->SourceThreads().ByID(aSourceID) || source->GetIsCheckingConnectivity())
        return;
    // Empties the list before the source goes, so that no row refers to it during the deletion.
    // Notifications arriving meanwhile find no row and skip it. Display refills the list after
    // success and failure alike.
    lbSources->clear();
    if (engine->DeleteSource(source)) {
        if (fCurrSource == source)
            fCurrSource = nullptr;
        ForgetCurrentSource();
        // With fCurrSource null, the null argument passes the first test of SetCardControls and
        // disables the whole card.
        SetCardControls(nullptr);
        Display();
        GotoList();
    } else {
        Display();
    }
}

// Destroys a new source that was never added; a listed one belongs to fSources and merely leaves
// the card. The pointer is cleared first, so it never refers to a destroyed object. A running test
// must be cancelled before this call.
void TFrameNMEASourceManager::ForgetCurrentSource() {
    fCurrSource = nullptr;
    fNewSource.reset();
}

void TFrameNMEASourceManager::btnTestSourceClick() {
    TNMEASource* source = fCurrSource;
    if (!source || !ReadyToTest(source))
        return;
    // The test works on the source, not on the card, so the fields are stored first.
    SaveToSource(source);
    // Noted now because the completion overwrites these options; it needs the user's wish to weigh
    // it against the traffic found.
    const bool requestedNav = source->Options().ForNavigationData();
    const bool requestedAIS = source->Options().ForAISData();
    // Both callbacks may arrive after the panel was closed; the QPointer is then null and they do
    // nothing.
    QPointer<TFrameNMEASourceManager> self(this);
    source->StartCheckConnectivity(
        [self](TNMEASource* aSource) {
            if (!self)
                return;
            RunLogged("TFrameNMEASourceManager.TestStart", [&] {
                self->aniTest->show();
                aSource->SetIsTesting(true);
                self->SetCardControls(aSource);
                self->ShowConnectivityMsg(QString(), cStatusNormalColor);
                self->Log(
                    Format(QStringLiteral("Connectivity test for '%s' - start"), {aSource->DisplayName()}));
            });
        },
        [self, requestedNav, requestedAIS](TNMEASource* aSource, bool aOK) {
            if (!self)
                return;
            RunLogged("TFrameNMEASourceManager.TestComplete", [&] {
                TFrameNMEASourceManager& f = *self;
                // Cleared before the card is updated, because UpdateConnectivityStatus_Card shows
                // no "OK" while the source counts as testing.
                aSource->SetIsTesting(false);
                if (aOK) {
                    const TDeliveryChoice c = ChooseDeliveryAfterTest(
                        requestedNav, requestedAIS, aSource->DetectedTraffic(), aSource->SentenceTypes());
                    aSource->SetIsSaving(true);
                    aSource->Options().SetForNavigationData(c.Navigation);
                    aSource->Options().SetForAISData(c.AIS);
                    aSource->Options().SetForNavigationData_VDO(c.NavigationFromVDO);
                    aSource->SetIsSaving(false);
                    // The user may have opened another source meanwhile. The tested source still
                    // gets its options, but the boxes belong to whatever the card shows now.
                    if (aSource == f.fCurrSource) {
                        f.cbForNavigationData->setChecked(c.Navigation);
                        f.cbForAISdata->setChecked(c.AIS);
                    }
                }
                f.UpdateConnectivityStatus_Card(aSource, aOK, true);
                f.Log(Format(QStringLiteral("Connectivity test for '%s' - result: %s"),
                             {aSource->DisplayName(), ConnectivityStatusToLocalText(aSource->DiagCode())}));
                if (!aOK && !aSource->TechnicalMessage().isEmpty())
                    LogError(Format(QStringLiteral("Connectivity test for '%s' - diagnostic code %d: %s"),
                                    {aSource->DisplayName(), static_cast<int>(aSource->DiagCode()),
                                     aSource->TechnicalMessage()}));
                f.aniTest->hide();
                // UpdateConnectivityStatus_Card returns early when the card is not the active
                // page; this call sets the buttons in that case too.
                f.SetCardControls(aSource);
            });
        });
}

void TFrameNMEASourceManager::btnBackClick() {
    if (fCurrSource) {
        // Cancelled before ForgetCurrentSource, which may destroy a new source while its check is
        // still running. Both flags are asked because the testing flag is set by the start
        // callback, whereas a check may already be under way.
        if (fCurrSource->GetIsTesting() || fCurrSource->GetIsCheckingConnectivity()) {
            fCurrSource->CancelCheckConnectivity();
            fCurrSource->SetIsTesting(false);
            aniTest->hide();
        }
        ForgetCurrentSource();
    }
    Display();
    GotoList();
}

// Creates a source and holds it in fNewSource, outside the list. Storing it there destroys an
// earlier new source, so nothing may point to that one any more. Returns null without a list or
// when the list creates nothing for the class name.
TNMEASource* TFrameNMEASourceManager::NewSource(const QString& aClassName) {
    if (!fSources)
        return nullptr;
    std::unique_ptr<TNMEASource> source = fSources->NewSource(aClassName);
    if (!source)
        return nullptr;
    source->SetIsNew(true);
    TNMEASource* raw = source.get();
    fNewSource = std::move(source);
    return raw;
}

void TFrameNMEASourceManager::NewSourceOfButton(QPushButton* aButton) {
    popupSources->hide();
    if (!fSources)
        return;
    // The source shown before (new and never added) makes room for the new one.
    if (fCurrSource && fCurrSource->GetIsTesting())
        fCurrSource->CancelCheckConnectivity();
    fCurrSource = nullptr;
    TNMEASource* source = nullptr;
    // Both buttons make a COM source and differ in presets: 4800 baud is the usual NMEA 0183
    // speed, 38400 the one for AIS, each with 8 data bits, no parity and 1 stop bit. The other
    // buttons take their class from the button's property.
    if (aButton == btnSource_GPS || aButton == btnSource_AIS) {
        const bool gps = aButton == btnSource_GPS;
        source = NewSource(QString::fromLatin1(TNMEASource_COM::StaticClassName()));
        auto* com = static_cast<TNMEASource_COM*>(source);
        const TDeviceType type = gps ? TDeviceType::dtGPS : TDeviceType::dtAIS;
        com->SetDisplayName(fSources->GetDefaultCOMName(type));
        com->SetBaudRate(gps ? TBaudRate::br4800 : TBaudRate::br38400);
        com->SetParity(TParity::paNone);
        com->SetDataBits(TDataBits::db8);
        com->SetStopBits(TStopBits::sb1);
        com->SetDeviceType(type);
        com->Options().SetForNavigationData(gps);
        com->Options().SetForAISData(!gps);
        com->Options().SetForNavigationData_VDO(false);
    } else {
        source = NewSource(aButton->property(cClassProperty).toString());
        if (!source)
            return;
        // The button's text serves as the first proposal for the name, made unique within the
        // list.
        source->SetDisplayName(fSources->GetUniqueDisplayname(aButton->text()));
        // The plain COM button says nothing about the device. Undetermined also means that
        // SaveAISSettings does nothing until another type is set.
        if (auto* com = dynamic_cast<TNMEASource_COM*>(source))
            com->SetDeviceType(TDeviceType::dtUndetermined);
    }
    EditSource(source);
}

void TFrameNMEASourceManager::OpenNewSourcePopup(QPushButton* aAnchor) {
    const bool centred = aAnchor == btnNewSource2;
    // The list takes one WLS source, so the button is disabled once it has one.
    btnSource_WLS->setEnabled(!btnSource_WLS->isHidden() && fSources &&
                              !fSources->HasSource(QString::fromLatin1(TNMEASource_WLS::StaticClassName())));
    ResizeNewSourcePopup();
    // For the button of the empty page the popup is centred below it, and dx may be negative: a
    // button 200 wide and a popup 260 wide give -30, so the popup starts 30 pixels to the left.
    const int dx = centred ? (aAnchor->width() - popupSources->width()) / 2 : 0;
    ShowPopupAt(popupSources, aAnchor->mapToGlobal(QPoint(dx, aAnchor->height())), aAnchor);
}

void TFrameNMEASourceManager::OpenSettingsPopup() {
    const bool was = fUpdatingControls;
    fUpdatingControls = true;
    cbUseChecksumValidation->setChecked(fSources && fSources->UseChecksumValidation());
    cbAutoDetect->setChecked(fSources && fSources->AutoDetect());
    fUpdatingControls = was;
    ShowPopupAt(popupSettings, btnSettings->mapToGlobal(QPoint(0, btnSettings->height())), btnSettings);
}

void TFrameNMEASourceManager::OpenTrafficPopup() {
    lbTrafficTypes->clear();
    lbEncounteredSentences->clear();
    if (fCurrSource) {
        const TTrafficTypes traffic = fCurrSource->DetectedTraffic();
        // Counting starts at 1, so the enum's value 0 is not listed; the sentence loop below does
        // likewise.
        for (int t = 1; t < TrafficTypeCount; ++t)
            if (traffic.Contains(static_cast<TTrafficType>(t)))
                lbTrafficTypes->addItem(TTrafficTypeHelper::ToString(static_cast<TTrafficType>(t)));
        const TSentenceTypes seen = fCurrSource->SentenceTypes();
        for (int s = 1; s < SentenceTypeCount; ++s)
            if (seen.Contains(static_cast<TSentenceType>(s)))
                lbEncounteredSentences->addItem(TSentenceTypeHelper::ToString(static_cast<TSentenceType>(s)));
    }
    btnClearSentenceTypes->setEnabled(lbEncounteredSentences->count() > 0);
    // Opens on the first tab when sentences were seen, otherwise on the second.
    tcTraffic->setCurrentIndex(lbEncounteredSentences->count() > 0 ? 0 : 1);
    ShowPopupAt(popupTraffic, btnInfo_Traffic->mapToGlobal(QPoint(0, btnInfo_Traffic->height())),
                btnInfo_Traffic);
}

void TFrameNMEASourceManager::btnChangeDeliveryClick() {
    popupSettings->hide();
    QPointer<TFrameNMEASourceManager> self(this);
    TDlgSetSourceDelivery::SelectDelivery(this, Engine(), nullptr, [self](bool aConfirmed) {
        if (!self || !aConfirmed)
            return;
        RunLogged("TFrameNMEASourceManager.btnChangeDeliveryClick", [&] {
            if (self->OnDeliverySettingsChanged)
                self->OnDeliverySettingsChanged(self.data());
            // Runs after the handler, because a changed delivery can alter the label colours of
            // several sources at once.
            if (self->fSources)
                for (int i = 0; i < self->fSources->Count(); ++i)
                    self->UpdateLabels(self->fSources->Items(i));
        });
    });
}

void TFrameNMEASourceManager::SourcesChanged(TNMEASource* aSource, TNMEASourceAction aAction) {
    if (!aSource || fDestroying)
        return;
    switch (aAction) {
    case TNMEASourceAction::saDelete:
        // The source is about to go, so the pointer is dropped here. The row is left to the next
        // Display.
        if (aSource == fCurrSource)
            fCurrSource = nullptr;
        break;
    case TNMEASourceAction::saChange: {
        UpdateLabels(aSource);
        const bool ok = aSource->GetAvailable();
        UpdateConnectivityStatus_ListItem(ItemOfSource(aSource->ID()), ok);
        UpdateConnectivityStatus_Card(aSource, ok, true);
        break;
    }
    // An added source gets its row from the next Display, not from this notification.
    case TNMEASourceAction::saAdd:
        break;
    }
}

void TFrameNMEASourceManager::UpdateSourceState(int aSourceID, TReadingThreadState aState) {
    TNMEASource* source = fSources ? fSources->ByID(aSourceID) : nullptr;
    if (!source)
        return;
    if (QListWidgetItem* item = ItemOfSource(aSourceID)) {
        source->SetIsRunning(aState == TReadingThreadState::rtsStarted);
        // The status line is built from the running flag, so the flag is set before this call;
        // UpdateLabels at the end reads it too.
        UpdateConnectivityStatus_ListItem(item, true);
        if (aState == TReadingThreadState::rtsStopped) {
            TSourceListItem* w = ItemWidget(item);
            // The reading is over, so the detail line takes the place of the progress bar again.
            w->layoutProgress->hide();
            w->detail->show();
        }
    }
    if (fActivePage == tiSource)
        SetCardControls(source);
    UpdateLabels(source);
}

// A value of 0 marks the start of a file: it shows the bar and sets its maximum. Later calls move
// the bar and ignore aMax except for scaling, so each run has to begin with 0.
void TFrameNMEASourceManager::UpdateProgress(int aSourceID, std::int64_t aMax, std::int64_t aValue) {
    TNMEASource* source = fSources ? fSources->ByID(aSourceID) : nullptr;
    TSourceListItem* w = ItemWidgetOfSource(aSourceID);
    if (!dynamic_cast<TNMEASource_File*>(source) || !w)
        return;
    // The bar counts in int; a file with more lines than that is shown in proportion.
    const auto scaled = [aMax](std::int64_t aV) {
        // With aMax 5,000,000,000 the divisor is 5,000,000,000 / 2,147,483,647 + 1 = 3, giving a
        // maximum of 1,666,666,666; the + 1 keeps it within int, as dividing by 2 would not. The
        // number beside the bar stays unscaled.
        return aMax > INT32_MAX ? static_cast<int>(aV / (aMax / INT32_MAX + 1)) : static_cast<int>(aV);
    };
    if (aValue == 0) {
        w->layoutProgress->show();
        w->progressbar->setMaximum(scaled(aMax));
        w->detail->hide();
    }
    w->progressbar->setValue(scaled(aValue));
    w->max->setText(QString::number(aValue));
}

// Asks for saving only when the card shows a COM source whose device delivers AIS. For other
// sources, or with none on the card, the cast or the type test fails and nothing is stored.
void TFrameNMEASourceManager::SaveAISSettings() {
    auto* com = dynamic_cast<TNMEASource_COM*>(fCurrSource);
    if (com && (com->DeviceType() == TDeviceType::dtGPSAIS || com->DeviceType() == TDeviceType::dtAIS) &&
        OnSaveAISSettings)
        OnSaveAISSettings(this);
}

void TFrameNMEASourceManager::AISOptionChanged() {
    RunLogged("TFrameNMEASourceManager.AISOptionChange", [this] { SaveAISSettings(); });
}

bool TFrameNMEASourceManager::GetAISShow_Name() const {
    return cbAISShowLabel_Name->isChecked();
}
void TFrameNMEASourceManager::SetAISShow_Name(bool aValue) {
    // Setting the value from code must not start a save through AISOptionChanged. The blocker also
    // silences the handler that enables the two dependent boxes, so that is done by hand below.
    const QSignalBlocker block(cbAISShowLabel_Name);
    cbAISShowLabel_Name->setChecked(aValue);
    cbAISShowLabel_CoG->setEnabled(aValue);
    cbAISShowLabel_SoG->setEnabled(aValue);
}
bool TFrameNMEASourceManager::GetAISShow_CoG() const {
    return cbAISShowLabel_CoG->isChecked();
}
void TFrameNMEASourceManager::SetAISShow_CoG(bool aValue) {
    // Blocked for the same reason; no other box depends on this one, so nothing needs to be done
    // by hand.
    const QSignalBlocker block(cbAISShowLabel_CoG);
    cbAISShowLabel_CoG->setChecked(aValue);
}
bool TFrameNMEASourceManager::GetAISShow_SoG() const {
    return cbAISShowLabel_SoG->isChecked();
}
void TFrameNMEASourceManager::SetAISShow_SoG(bool aValue) {
    const QSignalBlocker block(cbAISShowLabel_SoG);
    cbAISShowLabel_SoG->setChecked(aValue);
}
bool TFrameNMEASourceManager::GetAISShow_Trail() const {
    return cbAISShowTrail->isChecked();
}
void TFrameNMEASourceManager::SetAISShow_Trail(bool aValue) {
    const QSignalBlocker block(cbAISShowTrail);
    cbAISShowTrail->setChecked(aValue);
}
bool TFrameNMEASourceManager::GetAIS_HideNonMovingTargets() const {
    return cbHideNonMovingTargets->isChecked();
}
void TFrameNMEASourceManager::SetAIS_HideNonMovingTargets(bool aValue) {
    // All these boxes share one save handler. Unblocked, loading one stored option could save the
    // others before they have been loaded themselves.
    const QSignalBlocker block(cbHideNonMovingTargets);
    cbHideNonMovingTargets->setChecked(aValue);
}

// The controls of the source manager: its pages, the card with the pages of every kind, and
// its popups. The behaviour behind them lives in uNMEASourceManager.cpp and
// uNMEASourceManager_Edit.cpp.

#include "uDM_Language.h"
#include "uDlgCustom.h"
#include "uDlgSetSourceDelivery.h"
#include "uNMEASourceManager.h"
#include "uPalette.h"

#include <QCheckBox>
#include <QFileDialog>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QSpinBox>
#include <QStackedWidget>
#include <QVBoxLayout>

namespace {

// Plain text is forced because a QLabel otherwise guesses the format, and a text with tags in it
// would be rendered as markup. The colour sits in the label's own style sheet, so a caller that
// sets another sheet replaces it and has to repeat the colour.
QLabel* TextLabel(const QString& aText, QWidget* aParent) {
    auto* label = new QLabel(aText, aParent);
    label->setWordWrap(true);
    label->setTextFormat(Qt::PlainText);
    label->setStyleSheet(QStringLiteral("color: %1;").arg(CssColor(TPalette::TitleText)));
    return label;
}

// The look comes from a style name handed to SetButtonStyle; the parent owns the button, as with
// the other helpers here.
QPushButton* Button(const QString& aText, QWidget* aParent, const QString& aStyle) {
    auto* button = new QPushButton(aText, aParent);
    SetButtonStyle(button, aStyle);
    return button;
}

// A row of a label and its control.
QWidget* Row(const QString& aCaption, QWidget* aParent, std::initializer_list<QWidget*> aControls) {
    auto* row = new QWidget(aParent);
    auto* layout = new QHBoxLayout(row);
    layout->setContentsMargins(0, 2, 0, 2);
    auto* caption = new QLabel(aCaption, row);
    // One fixed width for every caption, so the controls of rows below each other start at the
    // same position.
    caption->setFixedWidth(130);
    layout->addWidget(caption);
    for (QWidget* c : aControls) {
        // Callers create the controls with the settings page as parent. Here they move into the
        // row, so hiding or deleting the row takes its controls along.
        c->setParent(row);
        // Only the first control stretches. In the file row {editFilename, btnFileSelect} the edit
        // field fills the width and the "..." button keeps its natural size. The first element is
        // read inside the loop, so an empty list is never dereferenced.
        layout->addWidget(c, c == *aControls.begin() ? 1 : 0);
    }
    return row;
}

// The style selects on the object name. A bare QFrame rule would also draw the border around every
// label inside the panel, because QLabel derives from QFrame.
QFrame* CardPanel(QWidget* aParent) {
    auto* panel = new QFrame(aParent);
    panel->setObjectName(QStringLiteral("panel"));
    panel->setStyleSheet(QStringLiteral("QFrame#panel { background: white; border: 1px solid %1; "
                                        "border-radius: 6px; }")
                             .arg(CssColor(TPalette::PanelBorder)));
    return panel;
}

// Qt::Popup makes this a window of its own that closes on a click outside it. The parent still
// owns it, but no layout of the parent places it, so whoever shows it also has to position it.
QFrame* Popup(QWidget* aParent) {
    auto* popup = new QFrame(aParent, Qt::Popup);
    popup->setObjectName(QStringLiteral("popup"));
    popup->setStyleSheet(QStringLiteral("QFrame#popup { background: white; border: 1px solid %1; }")
                             .arg(CssColor(TPalette::PopupBorder)));
    popup->hide();
    return popup;
}

QProgressBar* Busy(QWidget* aParent) {
    auto* busy = new QProgressBar(aParent);
    // An equal minimum and maximum of 0 puts a QProgressBar in its busy state: it moves without
    // showing progress. It starts hidden, so starting a wait means showing it and ending one means
    // hiding it.
    busy->setRange(0, 0);
    busy->setTextVisible(false);
    busy->setFixedSize(24, 8);
    busy->hide();
    return busy;
}

} // namespace

// Uses tcMain both as parent and as the stack that receives the page, so tcMain has to exist
// before this runs. The same holds for the other pages that are added to it.
void TFrameNMEASourceManager::BuildListPage() {
    tiContent = new QWidget(tcMain);
    auto* layout = new QVBoxLayout(tiContent);
    layout->setContentsMargins(0, 0, 0, 0);
    auto* header = new QHBoxLayout();
    header->setContentsMargins(8, 6, 8, 6);
    // The caption is a single gear character, which needs no translation and therefore skips
    // InlineText.
    btnSettings = Button(QStringLiteral("\u2699"), tiContent, QStringLiteral("pro_btnroundrect_white"));
    btnNewSource = Button(InlineText(u"Nieuw"), tiContent, QStringLiteral("pro_btnroundrect"));
    header->addWidget(btnSettings);
    header->addStretch(1);
    header->addWidget(btnNewSource);
    layout->addLayout(header);
    lbSources = new QListWidget(tiContent);
    lbSources->setObjectName(QStringLiteral("lbSources"));
    lbSources->setStyleSheet(QStringLiteral("QListWidget { background: white; border: none; }"));
    // The stretch gives the list all height that the header leaves over.
    layout->addWidget(lbSources, 1);
    tcMain->addWidget(tiContent);
}

// Stacks several groups for different moments on one page: the invitation to make a source, the
// automatic detection, the waiting with its list of ports, and the notice of a cancelled test. The
// layout... members are widgets and not layouts, so a whole group can be hidden in one call and
// the rest closes up. Apart from the busy bar nothing is hidden here.
void TFrameNMEASourceManager::BuildNoContentPage() {
    tiNoContent = new QWidget(tcMain);
    auto* layout = new QVBoxLayout(tiNoContent);
    layout->setContentsMargins(12, 12, 12, 12);
    // Starts empty, like lblWait and lblTestCancelled; the build only fixes their place and style.
    lblNoContent = TextLabel(QString(), tiNoContent);
    lblNoContent->setAlignment(Qt::AlignCenter);
    // Replaces the sheet that TextLabel set, hence the repeated colour next to the larger font.
    lblNoContent->setStyleSheet(
        QStringLiteral("color: %1; font-size: 16px;").arg(CssColor(TPalette::TitleText)));
    layout->addWidget(lblNoContent);
    btnNewSource2 = Button(InlineText(u"Maak een nieuwe koppeling"), tiNoContent,
                           QStringLiteral("pro_btnroundrect_green"));
    layout->addWidget(btnNewSource2, 0, Qt::AlignHCenter);
    layoutAutodetect2 = new QWidget(tiNoContent);
    auto* auto2 = new QHBoxLayout(layoutAutodetect2);
    auto2->setContentsMargins(0, 8, 0, 8);
    // The settings popup offers a comparable option in cbAutoDetect. They are two separate boxes
    // and nothing in the build ties their states together.
    cbAutodetect2 =
        new QCheckBox(InlineText(u"Detecteer automatisch als apparaten met de computer worden verbonden."),
                      layoutAutodetect2);
    auto2->addWidget(cbAutodetect2);
    layout->addWidget(layoutAutodetect2);

    layoutWait = new QWidget(tiNoContent);
    auto* wait = new QVBoxLayout(layoutWait);
    wait->setContentsMargins(0, 0, 0, 0);
    // Message and busy bar share a widget of their own, apart from the port list and the buttons,
    // so that each of the three can be shown without the others.
    layoutWaitMsg = new QWidget(layoutWait);
    auto* waitMsg = new QHBoxLayout(layoutWaitMsg);
    waitMsg->setContentsMargins(0, 4, 0, 4);
    lblWait = TextLabel(QString(), layoutWaitMsg);
    aniWait = Busy(layoutWaitMsg);
    waitMsg->addWidget(lblWait, 1);
    waitMsg->addWidget(aniWait);
    wait->addWidget(layoutWaitMsg);
    lbPortsToTest = new QListWidget(layoutWait);
    lbPortsToTest->setObjectName(QStringLiteral("lbPortsToTest"));
    wait->addWidget(lbPortsToTest);
    // Both closing buttons live in one widget and can appear together once the waiting is over.
    layoutWaitButtons = new QWidget(layoutWait);
    auto* waitButtons = new QHBoxLayout(layoutWaitButtons);
    btnReadyShow = Button(InlineText(u"Klaar"), layoutWaitButtons, QStringLiteral("pro_btnroundrect_white"));
    btnReadyStart = Button(InlineText(u"Start de koppelingen"), layoutWaitButtons,
                           QStringLiteral("pro_btnroundrect_green"));
    waitButtons->addWidget(btnReadyShow);
    waitButtons->addWidget(btnReadyStart);
    wait->addWidget(layoutWaitButtons);
    layout->addWidget(layoutWait);

    btnDetectDevices = Button(InlineText(u"Zoek nieuw aangesloten apparaten"), tiNoContent,
                              QStringLiteral("pro_btnroundrect"));
    layout->addWidget(btnDetectDevices, 0, Qt::AlignHCenter);
    layoutTestCancelled = new QWidget(tiNoContent);
    auto* cancelled = new QHBoxLayout(layoutTestCancelled);
    lblTestCancelled = TextLabel(QString(), layoutTestCancelled);
    lblTestCancelled->setAlignment(Qt::AlignCenter);
    cancelled->addWidget(lblTestCancelled);
    layout->addWidget(layoutTestCancelled);
    // Takes up the remaining height, so the visible groups stay at the top when others are hidden.
    layout->addStretch(1);
    tcMain->addWidget(tiNoContent);
}

void TFrameNMEASourceManager::BuildErrorPage() {
    tiError = new QWidget(tcMain);
    auto* layout = new QVBoxLayout(tiError);
    lblError_Message = TextLabel(InlineText(u"Geen koppeling beschikbaar"), tiError);
    lblError_Message->setAlignment(Qt::AlignCenter);
    layout->addWidget(lblError_Message);
    layout->addStretch(1);
    tcMain->addWidget(tiError);
}

// Fills two nested stacks. tcSource has a page for each kind of source, and its serial page holds
// tcInfo_COM, which chooses between the GPS, AIS and weather texts. Showing a serial source's text
// therefore takes a choice in both stacks. rectInfo has to exist already, as it is the parent of
// the outer stack.
void TFrameNMEASourceManager::BuildInfoPages() {
    tcSource = new QStackedWidget(rectInfo);
    // Makes a page with one label per text and adds it to the stack at once, so the order of the
    // calls is the order of the pages. Each page has a layout, through which more controls can be
    // added afterwards.
    const auto page = [this](std::initializer_list<QString> aTexts) {
        auto* p = new QWidget(tcSource);
        auto* l = new QVBoxLayout(p);
        l->setContentsMargins(8, 6, 8, 6);
        for (const QString& t : aTexts)
            l->addWidget(TextLabel(t, p));
        tcSource->addWidget(p);
        return p;
    };
    tiSourceFile = page({InlineText(u"Gebruik deze koppeling om een NMEA-logbestand af te spelen.")});
    tiSourceCOM = new QWidget(tcSource);
    auto* comLayout = new QVBoxLayout(tiSourceCOM);
    comLayout->setContentsMargins(0, 0, 0, 0);
    tcInfo_COM = new QStackedWidget(tiSourceCOM);
    comLayout->addWidget(tcInfo_COM);
    tcSource->addWidget(tiSourceCOM);
    const QString driversLink = QStringLiteral("https://www.quillmere.nl/faq/ais-gps-in-windows/");
    const auto link = [&](const QString& aText, QWidget* aParent) {
        // The caption is escaped because it becomes part of HTML: an "&" or "<" in a translation
        // would otherwise be read as markup. TextLabel cannot be used here, since it shows plain
        // text only.
        auto* l = new QLabel(QStringLiteral("<a href=\"%1\">%2</a>").arg(driversLink, aText.toHtmlEscaped()),
                             aParent);
        l->setTextFormat(Qt::RichText);
        // Lets the label open the address in the browser itself; without it a click would only
        // emit linkActivated.
        l->setOpenExternalLinks(true);
        return l;
    };
    tiInfoGPS = new QWidget(tcInfo_COM);
    {
        auto* l = new QVBoxLayout(tiInfoGPS);
        l->setContentsMargins(8, 6, 8, 6);
        l->addWidget(TextLabel(
            InlineText(u"De Quillmere detecteert of er een bruikbaar signaal van uw GPS of GNSS "
                       u"Ontvanger wordt ontvangen. Om een GPS of GNSS Ontvanger via USB te gebruiken "
                       u"heeft u een 'driver' nodig. U vindt deze op de website van de fabrikant van "
                       u"uw ontvanger."),
            tiInfoGPS));
        l->addWidget(TextLabel(InlineText(u"De Quillmere kan gegevens uitlezen van elke GPS of GNSS "
                                          u"Ontvanger die NMEA0183 ondersteunt."),
                               tiInfoGPS));
        lblHelpGPSDrivers = link(InlineText(u"Hoe installeer je de GPS driver"), tiInfoGPS);
        l->addWidget(lblHelpGPSDrivers);
    }
    tiInfoAIS = new QWidget(tcInfo_COM);
    {
        auto* l = new QVBoxLayout(tiInfoAIS);
        l->setContentsMargins(8, 6, 8, 6);
        l->addWidget(TextLabel(
            InlineText(
                u"We hebben ons uiterste best gedaan om de AIS detectie zo eenvoudig mogelijk te laten "
                u"verlopen. "
                u"Echter, in sommige situaties zal eerst een stukje software moeten worden geinstalleerd op "
                u"de "
                u"computer: de driver software. Meer informatie hierover vindt je op onze site."),
            tiInfoAIS));
        lblHelpAISDrivers = link(InlineText(u"Hoe installeer je de AIS driver"), tiInfoAIS);
        l->addWidget(lblHelpAISDrivers);
        cbAISShowLabel_Name = new QCheckBox(InlineText(u"Toon scheepsnaam/MMSI"), tiInfoAIS);
        cbAISShowLabel_CoG = new QCheckBox(InlineText(u"Toon ook de koers"), tiInfoAIS);
        cbAISShowLabel_SoG = new QCheckBox(InlineText(u"Toon ook de snelheid"), tiInfoAIS);
        // The name says hide and the caption says show only, but they mean the same: checked
        // leaves just the moving ships.
        cbHideNonMovingTargets = new QCheckBox(InlineText(u"Toon alleen de varende schepen"), tiInfoAIS);
        cbAISShowTrail = new QCheckBox(InlineText(u"Toon ook de afgelegde weg"), tiInfoAIS);
        // The order in this list is the order on the page, whatever the order of creation above.
        for (QCheckBox* c : {cbAISShowLabel_Name, cbAISShowLabel_CoG, cbAISShowLabel_SoG,
                             cbHideNonMovingTargets, cbAISShowTrail})
            l->addWidget(c);
    }
    tiInfoMETEO = new QWidget(tcInfo_COM);
    {
        auto* l = new QVBoxLayout(tiInfoMETEO);
        l->setContentsMargins(8, 6, 8, 6);
        l->addWidget(
            TextLabel(InlineText(u"De Quillmere kan gegevens uitlezen van meteorologische instrumenten die "
                                 u"NMEA0183 ondersteunen."),
                      tiInfoMETEO));
        l->addWidget(TextLabel(
            InlineText(u"Deze mogelijkheid is in ontwikkeling en zal in de loop van het seizoen "
                       u"uitgebreid worden. Op dit moment wordt de meting van de luchtdruk ondersteund "
                       u"voor instrumenten die de NMEA zinnen XDR of MDA versturen."),
            tiInfoMETEO));
    }
    // The three pages were only parented to the stack so far; this makes them selectable, as index
    // 0 for GPS, 1 for AIS and 2 for weather.
    for (QWidget* p : {tiInfoGPS, tiInfoAIS, tiInfoMETEO})
        tcInfo_COM->addWidget(p);
    tiSourceTCP =
        page({InlineText(u"De app kan ook werken met GPS en/of AIS informatie wat via een boordnetwerk "
                         u"worden aangeboden. "
                         u"In dat geval wordt de informatie van bovenstaande server betrokken."),
              InlineText(u"Raadpleeg de handleiding van je boordnetwerk om deze gegevens te achterhalen.")});
    tiSourceManual = page({InlineText(u"Vul hieronder de NMEA-zinnen in")});
    memoNMEAManual = new QPlainTextEdit(tiSourceManual);
    // Comes after the label that page() already placed, because that text tells the user to fill
    // in the sentences below it.
    tiSourceManual->layout()->addWidget(memoNMEAManual);
    tiSourceMouseClick =
        page({InlineText(u"Voor simulatie doeleinden. Een klik op de kaart wordt verzonden als RMC-zin.")});
    // No Windows sensor here: the source uses the system's location service.
    tiSourceWLS = page({InlineText(u"Gebruik de GPS-locatie van de locatiedienst van deze computer.")});
}

// Builds one page per kind, with rectSettings as the required parent of the stack. The order
// differs from tcSource: here serial is 0 and file is 1, there file is 0 and serial is 1. An index
// of one stack must not be used for the other; choosing by page widget avoids that.
void TFrameNMEASourceManager::BuildSettingsPages() {
    tcSettings = new QStackedWidget(rectSettings);
    const auto page = [this] {
        auto* p = new QWidget(tcSettings);
        auto* l = new QVBoxLayout(p);
        l->setContentsMargins(8, 4, 8, 4);
        tcSettings->addWidget(p);
        return p;
    };
    tiSettings_COM = page();
    // Stays without items here, unlike the baud rates, which are a fixed list.
    cbCOM_Port = new TCombobox(tiSettings_COM);
    cbCOM_Baud = new TCombobox(tiSettings_COM);
    for (const char* rate : {"110", "300", "1200", "2400", "4800", "9600", "19200", "38400", "57600",
                             "115200", "230400", "460800", "921600"})
        cbCOM_Baud->addItem(QString::fromLatin1(rate));
    // The first item added to an empty Qt combo box becomes the current one, so 110 would look
    // like a chosen rate. Index -1 shows that nothing has been chosen.
    cbCOM_Baud->setCurrentIndex(-1);
    tiSettings_COM->layout()->addWidget(Row(InlineText(u"Poort"), tiSettings_COM, {cbCOM_Port}));
    tiSettings_COM->layout()->addWidget(Row(InlineText(u"Baudrate"), tiSettings_COM, {cbCOM_Baud}));

    tiSettings_File = page();
    editFilename = new QLineEdit(tiSettings_File);
    btnFileSelect = new QPushButton(QStringLiteral("..."), tiSettings_File);
    nbStartline = new QSpinBox(tiSettings_File);
    // A QSpinBox runs from 0 to 99 by default and clamps what it is given, so without this a start
    // line of 5000 would end up as 99. The two millisecond fields below set their range for the
    // same reason.
    nbStartline->setRange(0, 100000000);
    tiSettings_File->layout()->addWidget(
        Row(InlineText(u"Bestand"), tiSettings_File, {editFilename, btnFileSelect}));
    tiSettings_File->layout()->addWidget(Row(InlineText(u"Start regel"), tiSettings_File, {nbStartline}));

    tiSettings_TCP = page();
    editTCPHost = new QLineEdit(tiSettings_TCP);
    editTCPHost->setPlaceholderText(InlineText(u"voer hier het server adres in"));
    // A free text field without validator, so it accepts anything that is typed. CleanTCPPortText
    // is the function that brings such a text back to 0..65535.
    editTCPPort = new QLineEdit(tiSettings_TCP);
    editTCPPort->setPlaceholderText(InlineText(u"en de poort"));
    tiSettings_TCP->layout()->addWidget(Row(InlineText(u"Server"), tiSettings_TCP, {editTCPHost}));
    tiSettings_TCP->layout()->addWidget(Row(InlineText(u"Poort"), tiSettings_TCP, {editTCPPort}));

    tiSettings_Manual = page();
    editManual_Delay = new QSpinBox(tiSettings_Manual);
    // The upper end is one hour: 3600000 msec / 1000 = 3600 seconds.
    editManual_Delay->setRange(0, 3600000);
    tiSettings_Manual->layout()->addWidget(
        Row(InlineText(u"Vertraging (msec)"), tiSettings_Manual, {editManual_Delay}));

    // This kind has nothing to set, but it still gets a page, so the stack has something to show
    // for it and does not keep the fields of another kind.
    tiSettings_MouseClick = page();
    tiSettings_MouseClick->layout()->addWidget(
        TextLabel(InlineText(u"[geen properties nodig]"), tiSettings_MouseClick));

    tiSettings_WLS = page();
    editWLS_Interval = new QSpinBox(tiSettings_WLS);
    editWLS_Interval->setRange(0, 3600000);
    editWLS_Testfilename = new QLineEdit(tiSettings_WLS);
    btnWLS_Testfilename = new QPushButton(QStringLiteral("..."), tiSettings_WLS);
    // Unlike the rows of the other pages, these two are kept in members, so each can be shown or
    // hidden on its own.
    layoutWLS_Interval = Row(InlineText(u"Interval (msec)"), tiSettings_WLS, {editWLS_Interval});
    layoutWLS_Testfile =
        Row(InlineText(u"WLS Testfile"), tiSettings_WLS, {editWLS_Testfilename, btnWLS_Testfilename});
    tiSettings_WLS->layout()->addWidget(layoutWLS_Interval);
    tiSettings_WLS->layout()->addWidget(layoutWLS_Testfile);
}

// Builds the page for a single source from top to bottom: name, information, deliveries, test and
// settings, automatic start and buttons. Each panel is created before the part that fills it,
// because the panel is the parent of that part. The Back button and the file dialog belong to the
// frame and not to this page.
void TFrameNMEASourceManager::BuildCard() {
    tiSource = new QWidget(tcMain);
    auto* card = new QVBoxLayout(tiSource);
    card->setContentsMargins(8, 8, 8, 8);
    card->setSpacing(8);

    auto* nameRow = new QHBoxLayout();
    lblDisplayName = new QLabel(InlineText(u"Naam"), tiSource);
    editDisplayName = new QLineEdit(tiSource);
    nameRow->addWidget(lblDisplayName);
    nameRow->addWidget(editDisplayName, 1);
    card->addLayout(nameRow);

    rectInfo = CardPanel(tiSource);
    auto* info = new QHBoxLayout(rectInfo);
    info->setContentsMargins(2, 2, 2, 2);
    // Needs rectInfo as parent and creates tcSource, so it has to stand between the creation of
    // the panel and the line that adds the stack.
    BuildInfoPages();
    info->addWidget(tcSource, 1);
    btnInfo_Traffic = Button(QStringLiteral("i"), rectInfo, QStringLiteral("pro_btnroundrect_white"));
    info->addWidget(btnInfo_Traffic, 0, Qt::AlignTop);
    card->addWidget(rectInfo);

    rectConnection = CardPanel(tiSource);
    auto* connection = new QHBoxLayout(rectConnection);
    connection->setContentsMargins(6, 2, 6, 2);
    auto* rows = new QVBoxLayout();
    // The pointers come in by reference, so one call fills three members: the row, its check box
    // and its tag. The caption is translated by the caller, while the tag is passed as a fixed
    // code.
    const auto deliveryRow = [this](QWidget*& aRow, QCheckBox*& aBox, QLabel*& aLabel, const QString& aText,
                                    const QString& aTag) {
        aRow = new QWidget(rectConnection);
        auto* l = new QHBoxLayout(aRow);
        l->setContentsMargins(0, 2, 0, 2);
        aBox = new QCheckBox(aText, aRow);
        aLabel = MakeSourceLabel(aTag, aRow);
        l->addWidget(aBox, 1);
        l->addWidget(aLabel);
    };
    deliveryRow(layoutForNavigationData, cbForNavigationData, rectLabel_NAV,
                InlineText(u"Beschikbaar als bron voor navigatiegegevens"), QStringLiteral("NAV"));
    deliveryRow(layoutForAISData, cbForAISdata, rectLabel_AIS,
                InlineText(u"Beschikbaar als bron voor AIS-gegevens"), QStringLiteral("AIS"));
    rows->addWidget(layoutForNavigationData);
    rows->addWidget(layoutForAISData);
    // The rows stretch and the help button keeps its size, aligned to the top so that it does not
    // sink when a row is taller or both are visible.
    connection->addLayout(rows, 1);
    btnInfo_Connection =
        Button(QStringLiteral("?"), rectConnection, QStringLiteral("pro_btnroundrect_white"));
    connection->addWidget(btnInfo_Connection, 0, Qt::AlignTop);
    card->addWidget(rectConnection);

    rectSettings = CardPanel(tiSource);
    auto* settings = new QVBoxLayout(rectSettings);
    settings->setContentsMargins(6, 4, 6, 4);
    // The test row lies outside the stack of settings pages, so the button, busy bar and result
    // stay in place whichever kind is shown.
    layoutConnectivityError = new QWidget(rectSettings);
    auto* test = new QHBoxLayout(layoutConnectivityError);
    test->setContentsMargins(0, 0, 0, 0);
    btnTestSource = Button(InlineText(u"Test"), layoutConnectivityError, QStringLiteral("pro_btnroundrect"));
    aniTest = Busy(layoutConnectivityError);
    lblConnectivityError = new QLabel(layoutConnectivityError);
    lblConnectivityError->setWordWrap(true);
    test->addWidget(btnTestSource);
    test->addWidget(aniTest);
    test->addWidget(lblConnectivityError, 1);
    settings->addWidget(layoutConnectivityError);
    // Has the same order as the information pages: it needs rectSettings and creates tcSettings,
    // which goes into the layout right after it, below the test row.
    BuildSettingsPages();
    settings->addWidget(tcSettings);
    card->addWidget(rectSettings);

    rectAutoStart = CardPanel(tiSource);
    auto* autoStart = new QHBoxLayout(rectAutoStart);
    autoStart->setContentsMargins(6, 4, 6, 4);
    cbAutoStart = new QCheckBox(InlineText(u"Start de koppeling als het programma start"), rectAutoStart);
    rectLabel_Auto = MakeSourceLabel(QStringLiteral("AUTO"), rectAutoStart);
    autoStart->addWidget(cbAutoStart, 1);
    autoStart->addWidget(rectLabel_Auto);
    card->addWidget(rectAutoStart);

    // The button row always comes last.
    rectButtons = new QFrame(tiSource);
    auto* buttons = new QHBoxLayout(rectButtons);
    buttons->setContentsMargins(0, 4, 0, 4);
    // Start and Stop both begin disabled, since no source is on the card yet. Style name and
    // enabled state are separate settings: code that enables a button also has to give it another
    // style, or it keeps this one.
    btnStart = Button(InlineText(u"Start"), rectButtons, QStringLiteral("pro_btnroundrect_disabled_gray"));
    btnStart->setToolTip(InlineText(u"Start de koppeling"));
    btnStart->setEnabled(false);
    btnStop = Button(InlineText(u"Stop"), rectButtons, QStringLiteral("pro_btnroundrect_disabled_gray"));
    btnStop->setToolTip(InlineText(u"Stop de koppeling"));
    btnStop->setEnabled(false);
    btnDelete = Button(InlineText(u"Verwijder"), rectButtons, QStringLiteral("pro_btnroundrect_red"));
    btnSave = Button(InlineText(u"Bewaar"), rectButtons, QStringLiteral("pro_btnroundrect"));
    for (QPushButton* b : {btnStart, btnStop, btnDelete, btnSave})
        buttons->addWidget(b);
    card->addWidget(rectButtons);
    card->addStretch(1);

    // A child of the frame and not of the card, and in no layout here. It is therefore not tied to
    // the visibility of tiSource and has to be placed and shown separately.
    btnBack = Button(InlineText(u"Terug"), this, QStringLiteral("pro_btnroundrect_white"));
    btnBack->hide();
    tcMain->addWidget(tiSource);

    // One dialog is made up front and owned by the frame, so it can be reused with the folder and
    // filter it last had.
    OpenDialog = new QFileDialog(this, InlineText(u"Open een NMEA logfile"));
    OpenDialog->setFileMode(QFileDialog::ExistingFile);
    // A name typed without an extension gets ".log" appended.
    OpenDialog->setDefaultSuffix(QStringLiteral("log"));
    // Linux file names are case-sensitive: both letter cases are listed.
    OpenDialog->setNameFilters(
        {InlineText(u"NMEA Bestanden") + QStringLiteral(" (*.txt *.TXT *.nmea *.NMEA *.log *.LOG)"),
         InlineText(u"Alle bestanden (*.*)").replace(QStringLiteral("(*.*)"), QStringLiteral("(*)"))});
}

// Builds four popups, all children of the frame and hidden by Popup until they are asked for: the
// choice of a new source, the settings, the traffic that was received and the explanation of
// deliveries.
void TFrameNMEASourceManager::BuildPopups() {
    // Parent and layout are passed separately from the popup, so the same helper also fills the
    // nested expert group. A flat button with left-aligned text looks like a menu item.
    const auto popupButton = [](const QString& aText, QWidget* aParent, QLayout* aLayout) {
        auto* b = new QPushButton(aText, aParent);
        b->setFlat(true);
        b->setStyleSheet(QStringLiteral("QPushButton { text-align: left; padding: 6px 10px; color: %1; }")
                             .arg(CssColor(TPalette::TitleText)));
        // With a fixed height the size of a group is easy to work out: the expert group is a line
        // of 2 and four buttons of 36, together 146 pixels.
        b->setFixedHeight(36);
        aLayout->addWidget(b);
        return b;
    };
    popupSources = Popup(this);
    auto* sources = new QVBoxLayout(popupSources);
    sources->setContentsMargins(4, 4, 4, 4);
    sources->setSpacing(0);
    btnSource_GPS = popupButton(InlineText(u"GPS apparaat"), popupSources, sources);
    btnSource_TCP = popupButton(InlineText(u"Apparaat op TCP netwerk"), popupSources, sources);
    btnSource_AIS = popupButton(InlineText(u"AIS apparaat"), popupSources, sources);
    // Groups the less common kinds and their dividing line in one widget, so hiding it removes
    // them all and leaves no stray line behind.
    layoutExpert = new QWidget(popupSources);
    auto* expert = new QVBoxLayout(layoutExpert);
    expert->setContentsMargins(0, 0, 0, 0);
    expert->setSpacing(0);
    auto* line = new QFrame(layoutExpert);
    line->setFrameShape(QFrame::HLine);
    line->setFixedHeight(2);
    expert->addWidget(line);
    btnSource_COM = popupButton(InlineText(u"Ander NMEA apparaat"), layoutExpert, expert);
    btnSource_File = popupButton(InlineText(u"NMEA logbestand"), layoutExpert, expert);
    btnSource_Manual = popupButton(InlineText(u"Handmatige NMEA zinnen"), layoutExpert, expert);
    btnSource_MouseClick = popupButton(InlineText(u"Muis-klik op de kaart"), layoutExpert, expert);
    sources->addWidget(layoutExpert);
    // The location source of this system is its location service, not a Windows sensor.
    btnSource_WLS = popupButton(InlineText(u"Locatiedienst van het systeem"), popupSources, sources);
    // Only the width is fixed. The height follows the contents, so the popup can be shorter when
    // the expert group is hidden, provided its size is adjusted again.
    popupSources->setFixedWidth(260);

    popupSettings = Popup(this);
    auto* settings = new QVBoxLayout(popupSettings);
    settings->setContentsMargins(6, 6, 6, 6);
    btnRefreshList = popupButton(InlineText(u"Ververs de lijst"), popupSettings, settings);
    cbUseChecksumValidation = new QCheckBox(InlineText(u"Gebruik NMEA Checksum validatie"), popupSettings);
    settings->addWidget(cbUseChecksumValidation);
    btnChangeDelivery = popupButton(InlineText(u"Wijzig koppeling toewijzingen"), popupSettings, settings);
    cbAutoDetect = new QCheckBox(
        InlineText(u"Detecteer koppelingen automatisch als apparaten met de computer worden verbonden."),
        popupSettings);
    settings->addWidget(cbAutoDetect);
    btnGoDetectDevices =
        popupButton(InlineText(u"Zoek nieuw aangesloten apparaten"), popupSettings, settings);
    // Here both sizes are fixed, so a row that is added above does not make the popup grow; the
    // height has to be raised along with it.
    popupSettings->setFixedSize(320, 232);

    popupTraffic = Popup(this);
    auto* traffic = new QVBoxLayout(popupTraffic);
    auto* trafficTitle = TextLabel(InlineText(u"Koppeling informatie"), popupTraffic);
    // Sets the whole sheet anew for the bold title, so the colour from TextLabel has to be given
    // again.
    trafficTitle->setStyleSheet(
        QStringLiteral("font-weight: bold; color: %1;").arg(CssColor(TPalette::TitleText)));
    traffic->addWidget(trafficTitle);
    traffic->addWidget(TextLabel(InlineText(u"Ontvangen zinnen"), popupTraffic));
    tcTraffic = new QStackedWidget(popupTraffic);
    lbEncounteredSentences = new QListWidget(tcTraffic);
    tcTraffic->addWidget(lbEncounteredSentences);
    // Page 1 of the stack, shown in place of the list on page 0 when there are no sentences. No
    // member points to it, so it is reached by its index and the order of these two calls matters.
    tcTraffic->addWidget(TextLabel(InlineText(u"Geen zinnen ontvangen"), tcTraffic));
    traffic->addWidget(tcTraffic);
    btnClearSentenceTypes =
        Button(InlineText(u"Verwijder"), popupTraffic, QStringLiteral("pro_btnroundrect_white"));
    traffic->addWidget(btnClearSentenceTypes);
    traffic->addWidget(TextLabel(InlineText(u"Ontvangen verkeer"), popupTraffic));
    lbTrafficTypes = new QListWidget(popupTraffic);
    traffic->addWidget(lbTrafficTypes);
    // The fixed size leaves the two lists to share the height that remains; longer contents scroll
    // inside them.
    popupTraffic->setFixedSize(300, 360);

    popupConnection = Popup(this);
    auto* connection = new QVBoxLayout(popupConnection);
    auto* connectionTitle = TextLabel(InlineText(u"Koppeling informatie"), popupConnection);
    connectionTitle->setStyleSheet(
        QStringLiteral("font-weight: bold; color: %1;").arg(CssColor(TPalette::TitleText)));
    connection->addWidget(connectionTitle);
    connection->addWidget(
        TextLabel(InlineText(u"Een koppeling levert informatie aan de app. Omdat er meerdere koppelingen "
                             u"dezelfde soort informatie kunnen leveren, is een keuze nodig."),
                  popupConnection));
    // The fixed explanation stands above; this second label starts empty and leaves room for a
    // message about the source at hand.
    lblInfo_Connection_Message = TextLabel(QString(), popupConnection);
    connection->addWidget(lblInfo_Connection_Message);
    // A fixed width makes the long texts wrap at a known place, while the height stays free to
    // follow the length of the message.
    popupConnection->setFixedWidth(320);
}

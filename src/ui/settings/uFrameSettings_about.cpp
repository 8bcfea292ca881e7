/*
 * Builds and drives the settings page that shows the program's version, offers a downloaded new
 * version and runs the check for updates. Display resets the page and asks whether the update
 * service is available; AvailabilityAnswered turns the answer into the state of the check button.
 * A click leads through CheckAnswered to OnRequestUpdate, after which UpdateProgress feeds the
 * rows and UpdateProgressDone writes the closing summary. The flags fUpdateFeedbackActive,
 * fUpdateResultVisible, fUpdateFailed and fUpdateCompletionPending carry the state between those
 * calls. Heights are fixed by hand, so a change in what is shown has to end in
 * SetLayoutUpdatesHeight.
 */
#include "uFrameSettings_about.h"

#include "uAppSettings.h"
#include "uAppVersionInfo.h"
#include "uAreaDownloadManager.h"
#include "uCheckInternet.h"
#include "uConnectivityUtils.h"
#include "uDM_Language.h"
#include "uDM_UpdateService.h"
#include "uDlgYesNo.h"
#include "uFormat.h"
#include "uGuardedCall.h"
#include "uLogging.h"
#include "uPalette.h"
#include "uSettingsFactory.h"
#include "uSharedUtils.h"
#include "uUpdateSigningKey.h"
#include "uVersionInfo.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPixmap>
#include <QPlainTextEdit>
#include <QPointer>
#include <QProgressBar>
#include <QPushButton>
#include <QScrollArea>
#include <QStyle>
#include <QSvgRenderer>
#include <QTimer>
#include <QToolButton>
#include <QUrl>
#include <QVBoxLayout>

#include <algorithm>

namespace {

const QString cStyleRoundRect = QStringLiteral("pro_btnRoundRect");
const QString cStyleCheckDisabled = QStringLiteral("pro_btnclearcachedisabled");
const QString cStyleInstallDisabled = QStringLiteral("pro_btnRoundRect_disabled");

QString Colour(QRgb aColour) {
    // HexRgb leaves the alpha out, so 0xff112233 becomes "#112233", a form that style sheets
    // accept.
    return QColor::fromRgba(aColour).name(QColor::HexRgb);
}

// The style name a button carries, with the look it stands for.
void ApplyStyle(QPushButton* aButton, const QString& aStyle) {
    // The name is kept as a property only; the look comes from the style sheet below. Every name
    // other than the round-rect one gets the grey look, so the two disabled names differ in the
    // property alone.
    aButton->setProperty("styleLookup", aStyle);
    // The comparison ignores case because the constructor passes "pro_btnroundrect" in lower case,
    // which must give the enabled look too.
    const bool enabledLook = aStyle.compare(cStyleRoundRect, Qt::CaseInsensitive) == 0;
    aButton->setStyleSheet(enabledLook
                               ? QStringLiteral("QPushButton { background: %1; color: white; "
                                                "border-radius: 6px; padding: 6px 12px; }")
                                     .arg(CssColor(TPalette::PageTab))
                               : QStringLiteral("QPushButton { background: %1; color: %2; "
                                                "border-radius: 6px; padding: 6px 12px; }")
                                     .arg(CssColor(TPalette::PanelBorder), CssColor(TPalette::SubtitleText)));
}

QString CurrentLanguageISO() {
    // Without a language module the code falls back to Dutch, the language the texts in this code
    // are written in.
    return DM_Language ? DM_Language->LangManEngine.CurrentLanguageCode() : QStringLiteral("nl");
}

// A range of 0 to 0 puts a QProgressBar in its endless busy mode. The height follows from the
// width in whole numbers: 28 gives 28 / 3 + 2 = 11, and 24 gives 10. It starts hidden and
// disabled; the callers switch both together.
QProgressBar* BusyIndicator(QWidget* aParent, int aSize) {
    auto* bar = new QProgressBar(aParent);
    bar->setRange(0, 0);
    bar->setTextVisible(false);
    bar->setFixedSize(aSize, aSize / 3 + 2);
    bar->setEnabled(false);
    bar->hide();
    return bar;
}

struct TRowSpec {
    TUpdateType Type;
    // Forms the end of the widgets' object names: "NtM" gives "liUpdateNtM" and "aniUpdateNtM".
    // Changing it breaks lookups by object name.
    const char* Name;
    const char* Glyph; // the picture of the type in the rows
};
// The rows in their order, with the pictures of the update tasks.
const TRowSpec cRows[] = {
    {TUpdateType::utApplication, "Application", "\u2b07"},
    {TUpdateType::utDataset, "Dataset", "\u25a6"},
    {TUpdateType::utNtM, "NtM", "\u2693"},
    {TUpdateType::utNews, "News", "\u2709"},
    {TUpdateType::utTips, "Tips", "\u2606"},
    {TUpdateType::utTSD, "TSD", "\u25a3"},
    {TUpdateType::utNautiloft, "Nautiloft", "\u20ac"},
};

// What the check button shows for the service's answer and the program's state.
struct TButtonDecision {
    // True only when the service answered and nothing else is busy; it enables the check button.
    bool ServiceAvailable = false;
    bool Busy = false;
    bool Icon = true;
    // Chooses the button's "busy" caption, so a busy state without an icon leaves the normal
    // caption on a disabled button.
    bool BusyAndIcon = false;
    QString Text;
};

// Ranks the reasons for refusing a check: a running update first, then loading layers, then
// downloading areas, and an absent service last. With an update and an area download at once, the
// text is about the update and the icon stays. With the area download alone, Busy is true but Icon
// is false, so BusyAndIcon is false and the message appears without indicator or circle. Available
// and idle leaves Text empty, which makes ShowMsg clear the message.
TButtonDecision DecideButton(bool aAvailable, bool aUpdating, bool aLayersLoading, bool aAreasDownloading) {
    TButtonDecision d;
    d.Busy = aUpdating || aLayersLoading || aAreasDownloading;
    d.ServiceAvailable = aAvailable && !d.Busy;
    if (aUpdating)
        d.Text = InlineText(QStringLiteral("Moment graag, er is een andere update bezig"));
    else if (aLayersLoading)
        d.Text = InlineText(QStringLiteral("Moment graag, er worden gegevens geladen"));
    else if (aAreasDownloading) {
        d.Text = InlineText(QStringLiteral("Moment graag, er worden kaartgebieden geladen"));
        d.Icon = false;
    } else if (!aAvailable)
        d.Text = InlineText(QStringLiteral("De update service is niet beschikbaar"));
    d.BusyAndIcon = d.Busy && d.Icon;
    return d;
}

} // namespace

// The server's text ----------------------------------------------------------------------------

TServerTextBrowser::TServerTextBrowser(QWidget* aParent) : QTextBrowser(aParent) {
    // With its own navigation off, the browser still emits anchorClicked but does not replace its
    // text with the link's target. OpenLink then decides what happens.
    setOpenLinks(false);
    setOpenExternalLinks(false);
    setFrameShape(QFrame::NoFrame);
    connect(this, &QTextBrowser::anchorClicked, this, [](const QUrl& aUrl) { OpenLink(aUrl); });
}

// Answers each request for a resource with nothing, so pictures and style sheets that the text
// refers to are not loaded; the base class would read local files.
QVariant TServerTextBrowser::loadResource(int, const QUrl&) {
    return QVariant();
}

// Passes on web and mail links only and returns false for the rest. A relative link has an empty
// scheme and is therefore refused as well.
bool TServerTextBrowser::OpenLink(const QUrl& aUrl) {
    const QString scheme = aUrl.scheme().toLower();
    if (scheme != QLatin1String("http") && scheme != QLatin1String("https") &&
        scheme != QLatin1String("mailto")) {
        // Only the scheme goes to the log, not the whole address.
        LogWarning(Format(QStringLiteral("TServerTextBrowser: link refused (%s)"), {aUrl.scheme()}));
        return false;
    }
    return TConnectivityUtils::OpenURL(aUrl.toString());
}

// The maker's logo, drawn from its picture at the size of the title row.
static QPixmap MakerLogo() {
    QSvgRenderer renderer(QStringLiteral(":/maker/kestrava.svg"));
    QImage image(QSize(160, 40), QImage::Format_ARGB32_Premultiplied);
    // A new QImage holds undefined pixels. Clearing it first also means that an unreadable picture
    // gives an empty image of the same size, so the title row keeps its layout.
    image.fill(Qt::transparent);
    if (renderer.isValid()) {
        // The painter lives in this block so that it has finished with the image before the image
        // is converted to a pixmap.
        QPainter painter(&image);
        renderer.render(&painter);
    } else {
        LogWarning(QStringLiteral("TFrameSettings_About: the maker's logo could not be read"));
    }
    return QPixmap::fromImage(image);
}

// The page -------------------------------------------------------------------------------------

TFrameSettings_About::TFrameSettings_About(QWidget* aOwner) : TFrameSettings_CustomScrollbox(aOwner) {
    SetSettingsType(TSettingsType::stAbout);
    ScrollContent->setObjectName(QStringLiteral("ScrollContent"));
    auto* v = new QVBoxLayout(ScrollContent);
    v->setSpacing(8);

    layoutTitle = new QWidget(ScrollContent);
    layoutTitle->setObjectName(QStringLiteral("layoutTitle"));
    auto* title = new QHBoxLayout(layoutTitle);
    title->setContentsMargins(0, 0, 0, 0);
    lblTitle = new QLabel(ProductName(), layoutTitle);
    lblTitle->setObjectName(QStringLiteral("lblTitle"));
    lblTitle->setStyleSheet(
        QStringLiteral("font-size: 20px; font-weight: bold; color: %1;").arg(CssColor(TPalette::TitleText)));
    title->addWidget(lblTitle, 1);
    imgLogo = new QLabel(layoutTitle);
    imgLogo->setObjectName(QStringLiteral("imgLogo"));
    imgLogo->setPixmap(MakerLogo());
    title->addWidget(imgLogo, 0, Qt::AlignRight | Qt::AlignVCenter);
    v->addWidget(layoutTitle);

    layoutUpdateInfo = new QWidget(ScrollContent);
    layoutUpdateInfo->setObjectName(QStringLiteral("layoutUpdateInfo"));
    auto* info = new QVBoxLayout(layoutUpdateInfo);
    info->setContentsMargins(0, 0, 0, 0);
    auto* head = new QHBoxLayout;
    layoutPrio = new QWidget(layoutUpdateInfo);
    auto* prio = new QHBoxLayout(layoutPrio);
    prio->setContentsMargins(0, 0, 0, 0);
    circlePrio = new QLabel(QStringLiteral("!"), layoutPrio);
    circlePrio->setAlignment(Qt::AlignCenter);
    // The radius of 11 in the style sheet is half of this size and makes the label a circle;
    // change the two together.
    circlePrio->setFixedSize(22, 22);
    circlePrio->setStyleSheet(
        QStringLiteral("background: %1; color: white; border-radius: 11px; font-weight: bold;")
            .arg(Colour(cColourFailed)));
    prio->addWidget(circlePrio);
    head->addWidget(layoutPrio);
    lblAppTitle = new QLabel(layoutUpdateInfo);
    lblAppTitle->setStyleSheet(QStringLiteral("font-weight: bold;"));
    lblAppTitle->setWordWrap(true);
    head->addWidget(lblAppTitle, 1);
    info->addLayout(head);
    lblAppVersion = new QLabel(layoutUpdateInfo);
    info->addWidget(lblAppVersion);
    layoutAppBodyImage = new QWidget(layoutUpdateInfo);
    auto* img = new QHBoxLayout(layoutAppBodyImage);
    img->setContentsMargins(0, 0, 0, 0);
    imgApp = new QLabel(layoutAppBodyImage);
    imgApp->setAlignment(Qt::AlignCenter);
    img->addWidget(imgApp);
    info->addWidget(layoutAppBodyImage);
    bodyApp = new TServerTextBrowser(layoutUpdateInfo);
    bodyApp->setObjectName(QStringLiteral("bodyApp"));
    bodyApp->setMinimumHeight(80);
    bodyApp->setAlignment(Qt::AlignTop | Qt::AlignLeft);
    info->addWidget(bodyApp);
    btnInstallApp = Caption(new QPushButton(layoutUpdateInfo), QStringLiteral("Installeer de nieuwe versie"));
    btnInstallApp->setObjectName(QStringLiteral("btnInstallApp"));
    ApplyStyle(btnInstallApp, QStringLiteral("pro_btnroundrect"));
    info->addWidget(btnInstallApp);
    v->addWidget(layoutUpdateInfo);
    // A new version that this installation cannot take, or whose download was refused: said
    // once, here, beside the check.
    lblUpdateNotice = new QLabel(ScrollContent);
    lblUpdateNotice->setObjectName(QStringLiteral("lblUpdateNotice"));
    lblUpdateNotice->setWordWrap(true);
    // Plain text keeps Qt from guessing at markup in the message; the status labels and the rows'
    // texts are set the same way.
    lblUpdateNotice->setTextFormat(Qt::PlainText);
    lblUpdateNotice->setStyleSheet(QStringLiteral("color: %1;").arg(Colour(cRowFailedColour)));
    lblUpdateNotice->hide();
    v->addWidget(lblUpdateNotice);

    layoutUpdates = new QWidget(ScrollContent);
    layoutUpdates->setObjectName(QStringLiteral("layoutUpdates"));
    auto* updates = new QVBoxLayout(layoutUpdates);
    updates->setContentsMargins(0, 0, 0, 0);
    updates->setSpacing(0);
    layoutButton = new QWidget(layoutUpdates);
    // The fixed heights of this row and of the message row are what SetLayoutUpdatesHeight adds
    // up, so content that needs more room needs a larger number here.
    layoutButton->setFixedHeight(44);
    auto* button = new QHBoxLayout(layoutButton);
    button->setContentsMargins(0, 4, 0, 4);
    btnCheckUpdates = new QPushButton(QStringLiteral("Kijk of er updates zijn ..."), layoutButton);
    btnCheckUpdates->setObjectName(QStringLiteral("btnCheckUpdates"));
    ApplyStyle(btnCheckUpdates, cStyleCheckDisabled);
    button->addWidget(btnCheckUpdates);
    updates->addWidget(layoutButton);

    layoutMessage = new QWidget(layoutUpdates);
    layoutMessage->setObjectName(QStringLiteral("layoutMessage"));
    layoutMessage->setFixedHeight(56);
    auto* message = new QHBoxLayout(layoutMessage);
    message->setContentsMargins(4, 4, 4, 4);
    circleUpdateStatus = new QLabel(layoutMessage);
    circleUpdateStatus->setObjectName(QStringLiteral("circleUpdateStatus"));
    circleUpdateStatus->setFixedSize(28, 28);
    circleUpdateStatus->setAlignment(Qt::AlignCenter);
    message->addWidget(circleUpdateStatus);
    aniUpdateStatus = BusyIndicator(layoutMessage, 28);
    message->addWidget(aniUpdateStatus);
    auto* texts = new QVBoxLayout;
    lblUpdateStatusTitle = new QLabel(layoutMessage);
    lblUpdateStatusTitle->setObjectName(QStringLiteral("lblUpdateStatusTitle"));
    lblUpdateStatusTitle->setStyleSheet(
        QStringLiteral("font-weight: bold; color: %1;").arg(CssColor(TPalette::TitleText)));
    lblUpdateStatusTitle->setTextFormat(Qt::PlainText);
    lblMessage = new QLabel(layoutMessage);
    lblMessage->setObjectName(QStringLiteral("lblMessage"));
    lblMessage->setTextFormat(Qt::PlainText);
    lblMessage->setWordWrap(true);
    texts->addWidget(lblUpdateStatusTitle);
    texts->addWidget(lblMessage);
    message->addLayout(texts, 1);
    updates->addWidget(layoutMessage);

    expUpdateDetails = new QWidget(layoutUpdates);
    expUpdateDetails->setObjectName(QStringLiteral("expUpdateDetails"));
    auto* exp = new QVBoxLayout(expUpdateDetails);
    exp->setContentsMargins(0, 0, 0, 0);
    exp->setSpacing(0);
    expUpdateDetailsHeader = Caption(new QToolButton(expUpdateDetails), QStringLiteral("Details"));
    expUpdateDetailsHeader->setCheckable(true);
    expUpdateDetailsHeader->setFixedHeight(cExpanderHeaderHeight);
    expUpdateDetailsHeader->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    expUpdateDetailsHeader->setArrowType(Qt::RightArrow);
    exp->addWidget(expUpdateDetailsHeader);
    lbUpdateProgress = new QWidget(expUpdateDetails);
    lbUpdateProgress->setObjectName(QStringLiteral("lbUpdateProgress"));
    // The layout installs itself on the widget, which then owns it. BuildRows and
    // SetLayoutUpdatesHeight rely on this container, so it has to exist before either runs.
    new QVBoxLayout(lbUpdateProgress);
    lbUpdateProgress->layout()->setContentsMargins(0, 0, 0, 0);
    lbUpdateProgress->layout()->setSpacing(0);
    exp->addWidget(lbUpdateProgress);
    updates->addWidget(expUpdateDetails);
    v->addWidget(layoutUpdates);
    // The rows have to be there before ResetUpdateTasks below, which hides them until their first
    // message.
    BuildRows();

    lblCopyright = new QLabel(ScrollContent);
    lblCopyright->setWordWrap(true);
    v->addWidget(lblCopyright);
    auto* versions = new QHBoxLayout;
    versions->addWidget(Caption(new QLabel(ScrollContent), QStringLiteral("Versie:")));
    lblVersionValue = new QLabel(ScrollContent);
    lblVersionValue->setObjectName(QStringLiteral("lblVersionValue"));
    versions->addWidget(lblVersionValue, 1);
    versions->addWidget(Caption(new QLabel(ScrollContent), QStringLiteral("Editie:")));
    lblEditionValue = new QLabel(ScrollContent);
    versions->addWidget(lblEditionValue);
    v->addLayout(versions);
    memoCopyright = new QPlainTextEdit(ScrollContent);
    memoCopyright->setReadOnly(true);
    memoCopyright->setFixedHeight(90);
    memoCopyright->setPlainText(InlineText(QStringLiteral(
        "Alle rechten voorbehouden. Niets uit deze uitgave mag worden verveelvoudigd, opgeslagen "
        "in een geautomatiseerd gegevensbestand of openbaar gemaakt, in enige vorm of op enige "
        "wijze, zonder voorafgaande schriftelijke toestemming van de uitgever.")));
    v->addWidget(memoCopyright);
    v->addStretch(1);

    timerLongWait = new QTimer(this);
    timerLongWait->setInterval(cLongWaitIntervalMs);
    connect(timerLongWait, &QTimer::timeout, this,
            [this] { RunLogged("TFrameSettings_About.timerLongWait", [this] { timerLongWaitTimer(); }); });
    connect(btnCheckUpdates, &QPushButton::clicked, this, [this] { btnCheckUpdatesClick(); });
    connect(btnInstallApp, &QPushButton::clicked, this, [this] { btnInstallAppClick(); });
    // Runs when the user opens or closes the details. SetUpdateDetailsVisible blocks this signal
    // when it sets the button itself, so the two do not call each other in a circle.
    connect(expUpdateDetailsHeader, &QToolButton::toggled, this, [this](bool aExpanded) {
        expUpdateDetailsHeader->setArrowType(aExpanded ? Qt::DownArrow : Qt::RightArrow);
        SetUpdateDetailsVisible(aExpanded);
    });

    fUpdateFeedbackActive = fUpdateResultVisible = fUpdateFailed = fUpdateCompletionPending = false;
    fPendingUpdateState = TUpdateNotifyState::unsSucceeded;
    ResetUpdateTasks();
    layoutMessage->hide();
    expUpdateDetails->hide();
    lblMessage->clear();
    // Installed near the end because the filter leads to SetLayoutUpdatesHeight, which reads the
    // rows, the message and the expander created above.
    ScrollBox->viewport()->installEventFilter(this);
    SetLayoutUpdatesHeight();
}

TFrameSettings_About::~TFrameSettings_About() {
    BeginDestroy();
    // An answer still to come is dropped.
    fAvailabilityContext.reset();
}

// Makes one row for each entry of cRows and keeps its widgets in fRows. It runs once, from the
// constructor: a second run would append duplicates that GetUpdateTaskControls, which returns the
// first match, would not find. After it fRows does not grow, so pointers to its elements stay
// valid.
void TFrameSettings_About::BuildRows() {
    for (const TRowSpec& spec : cRows) {
        TUpdateTaskControls c;
        c.Type = spec.Type;
        c.Row = new QWidget(lbUpdateProgress);
        c.Row->setObjectName(QStringLiteral("liUpdate%1").arg(QLatin1String(spec.Name)));
        c.Row->setMinimumHeight(cItemHeight);
        auto* h = new QHBoxLayout(c.Row);
        h->setContentsMargins(6, 0, 6, 0);
        c.Image = new QLabel(QString::fromUtf8(spec.Glyph), c.Row);
        c.Image->setFixedWidth(22);
        h->addWidget(c.Image);
        c.Text = new QLabel(c.Row);
        c.Text->setTextFormat(Qt::PlainText);
        // A long text (a failure with its advice) wraps and makes its row taller: on one line it
        // would widen the page past its side panel.
        c.Text->setWordWrap(true);
        h->addWidget(c.Text, 1);
        c.Ani = BusyIndicator(c.Row, 24);
        c.Ani->setObjectName(QStringLiteral("aniUpdate%1").arg(QLatin1String(spec.Name)));
        h->addWidget(c.Ani);
        c.Accessory = new QLabel(c.Row);
        // The fixed width keeps the tick's place free while there is none, so the text does not
        // wrap differently when the tick appears.
        c.Accessory->setFixedWidth(18);
        c.Accessory->setStyleSheet(
            QStringLiteral("color: %1; font-weight: bold;").arg(Colour(cColourSucceeded)));
        h->addWidget(c.Accessory);
        lbUpdateProgress->layout()->addWidget(c.Row);
        // The copy in fRows holds pointers only; the widgets themselves belong to their Qt
        // parents.
        fRows.push_back(c);
    }
}

// Makes a page, fills it and shows it. The page is a child of aOwner, which deletes it; without an
// owner that falls to the caller. It joins the owner's layout only if there is one.
TFrameSettings_About* TFrameSettings_About::Edit(QWidget* aOwner, TAppSettings* aAppSettings) {
    auto* page = new TFrameSettings_About(aOwner);
    if (aOwner && aOwner->layout())
        aOwner->layout()->addWidget(page);
    page->SetAppSettings(aAppSettings);
    page->show();
    return page;
}

void TFrameSettings_About::Register() {
    // The casts give null for an owner that is no widget or an object that is no settings object.
    // Edit and Display both accept that: the page then stands alone or offers no new version.
    RegisterSettingsPage(TSettingsType::stAbout, [](QObject* aOwner, TObject* aObject) -> TSettingsPage* {
        return Edit(qobject_cast<QWidget*>(aOwner), dynamic_cast<TAppSettings*>(aObject));
    });
}

// Setting the settings starts the page over through Display, even when the same object is passed
// again: the results of an earlier check disappear and the availability is asked anew. The object
// is read again on later clicks and when an update ends, so it has to stay alive as long as the
// page uses it.
void TFrameSettings_About::SetAppSettings(TAppSettings* aValue) {
    fAppSettings = aValue;
    Display();
}

void TFrameSettings_About::TranslateDesignTexts() {
    fTexts.Apply();
}

// The offer and its notice are put together from the version and the date, so they are composed
// again in the new language.
void TFrameSettings_About::UpdateLanguage() {
    DisplayUpdateInfo();
}

void TFrameSettings_About::Display() {
    TDisplayingGuard guard(*this);
    // Results of an earlier check would otherwise survive the reopening: with fUpdateResultVisible
    // still set, ShowMsg would leave the old summary standing.
    fUpdateFeedbackActive = fUpdateResultVisible = fUpdateFailed = fUpdateCompletionPending = false;
    fPendingUpdateState = TUpdateNotifyState::unsSucceeded;
    ResetUpdateTasks();
    layoutMessage->hide();
    expUpdateDetails->hide();
    SetLayoutUpdatesHeight();

    lblVersionValue->setText(
        Format(QStringLiteral("%s (%s, %s)"), {XAID.MajorMinor(), VersionPlatform, Build()}));
    lblEditionValue->setText(QString::fromLatin1(cEditionYear));
    lblCopyright->setText(GetCopyright());

    // The button stays off until the answer arrives, since a check makes sense only with the
    // service there.
    btnCheckUpdates->setEnabled(false);
    DisplayUpdateInfo();

    // One question per opening: the answer to an earlier one goes with its context.
    fAvailabilityContext = std::make_unique<QObject>();
    fCheck.Forget();
    fAvailabilityPending = true;
    TCheckInternet* checker = Checker ? Checker : CheckInternet;
    if (checker && checker->InternetUseMode() == TInternetUseMode::iumOfflineByUser) {
        // Offline by the user's choice nothing is asked.
        fAvailabilityPending = false;
        SetEnableUpdate(false, false);
        ShowMsg(InlineText(QStringLiteral("De update service is niet beschikbaar")), false, true);
        return;
    }
    // Shown before the question is asked, because the answer replaces this text; the other way
    // round an immediate answer would be overwritten.
    ShowMsg(InlineText(QStringLiteral("Verbinding leggen met de update server ...")), true, true);
    if (!UpdateService) {
        // Without a service the negative answer is still delivered from the event loop, after
        // Display has returned. The context object is its receiver, so a newer Display or the
        // page's end, which destroys that object, cancels the call.
        QTimer::singleShot(0, fAvailabilityContext.get(), [this] { AvailabilityAnswered(false); });
        return;
    }
    UpdateService->RequestAvailable(fAvailabilityContext.get(),
                                    [this](bool aAvailable) { AvailabilityAnswered(aAvailable); });
}

// Looks at the program's state when the answer arrives, not when the question was asked, since an
// update or a download may have started in between.
void TFrameSettings_About::AvailabilityAnswered(bool aAvailable) {
    fAvailabilityPending = false;
    const bool updating = UpdateService && UpdateService->IsUpdating();
    // LayersLoading is an optional callback; when it is not set, the layers count as not loading.
    const bool layersLoading = LayersLoading && LayersLoading();
    const bool areasDownloading = TAreaDownloadManager::IsDownloading();
    LogStatus(updating, layersLoading, areasDownloading, aAvailable);
    const TButtonDecision d = DecideButton(aAvailable, updating, layersLoading, areasDownloading);
    SetEnableUpdate(d.ServiceAvailable, d.BusyAndIcon);
    ShowMsg(d.Text, d.Busy, d.Icon);
}

void TFrameSettings_About::LogStatus(bool aUpdating, bool aLayersLoading, bool aAreasDownloading,
                                     bool aAvailable) {
    // True is written as -1 and false as 0, so searching the log for 1 as a value finds nothing.
    const auto flag = [](bool aValue) { return aValue ? QStringLiteral("-1") : QStringLiteral("0"); };
    Log(Format(QStringLiteral("TFrameSettings_About: IsUpdating = %s, LayersLoading = %s, AreasDownloading = "
                              "%s, UpdateService Available = %s"),
               {flag(aUpdating), flag(aLayersLoading), flag(aAreasDownloading), flag(aAvailable)}),
        TLogLevel::llInfo);
}

// The empty text clears a passing message, but ShowMsg leaves a running check or a finished result
// in place. UpdateProgressDone depends on that when it calls this after writing its summary.
void TFrameSettings_About::EnableUpdate() {
    SetEnableUpdate(true, true);
    ShowMsg(QString(), false, true);
}

// The loading message replaces a result on view and clears fUpdateResultVisible, so a later
// EnableUpdate hides the message instead of bringing the result back.
void TFrameSettings_About::DisableUpdate() {
    SetEnableUpdate(false, true);
    ShowMsg(InlineText(QStringLiteral("Gegevens worden geladen...")), true, true);
}

// The summary and the rows ---------------------------------------------------------------------

void TFrameSettings_About::SetEnableUpdate(bool aValue, bool aBusy) {
    btnCheckUpdates->setEnabled(aValue);
    // Installing needs more than an idle program: there has to be version information, and its
    // package must have been downloaded.
    btnInstallApp->setEnabled(aValue && fAppSettings && fAppSettings->AppInfo() &&
                              fAppSettings->AppInfo()->IsDownloaded());
    if (aValue) {
        ApplyStyle(btnCheckUpdates, cStyleRoundRect);
        ApplyStyle(btnInstallApp, cStyleRoundRect);
        btnCheckUpdates->setText(InlineText(QStringLiteral("Kijk of er updates zijn ...")));
    } else {
        ApplyStyle(btnCheckUpdates, cStyleCheckDisabled);
        ApplyStyle(btnInstallApp, cStyleInstallDisabled);
        btnCheckUpdates->setText(aBusy ? InlineText(QStringLiteral("... bezig met update ..."))
                                       : InlineText(QStringLiteral("Kijk of er updates zijn ...")));
    }
}

// Shows a passing message, or with an empty text removes one. A message takes the place of an
// earlier result and hides the details; the rows themselves keep their contents.
void TFrameSettings_About::ShowMsg(const QString& aText, bool aAni, bool aShowIcon) {
    if (!aText.isEmpty()) {
        fUpdateResultVisible = false;
        // The failed look is recognised by comparing translated texts. The wording must stay the
        // same as in Display and DecideButton, or the missing service is shown with the colour of
        // a running task and without the exclamation mark.
        const TUpdateNotifyState state =
            aText == InlineText(QStringLiteral("De update service is niet beschikbaar"))
                ? TUpdateNotifyState::unsFailed
                : TUpdateNotifyState::unsInProgress;
        SetUpdateSummary(aText, QString(), state, aAni, aShowIcon);
        expUpdateDetails->hide();
    } else if (!fUpdateFeedbackActive && !fUpdateResultVisible) {
        layoutMessage->hide();
    }
    SetLayoutUpdatesHeight();
}

// Writes the title row of the check. The busy bar and the status circle share one place: busy
// shows the bar, not busy shows the circle, and aShowIcon false hides both.
void TFrameSettings_About::SetUpdateSummary(const QString& aTitle, const QString& aMessage,
                                            TUpdateNotifyState aState, bool aBusy, bool aShowIcon) {
    layoutMessage->show();
    lblUpdateStatusTitle->setText(aTitle);
    lblMessage->setText(aMessage);
    aniUpdateStatus->setEnabled(aBusy && aShowIcon);
    aniUpdateStatus->setVisible(aBusy && aShowIcon);
    circleUpdateStatus->setVisible(!aBusy && aShowIcon);
    // While busy the circle is hidden, so its old mark and colour can stay until the next state
    // that shows it.
    if (!aBusy) {
        QRgb fill = cColourBusy;
        QString icon;
        if (aState == TUpdateNotifyState::unsSucceeded) {
            fill = cColourSucceeded;
            icon = QStringLiteral("\u2713");
        } else if (aState == TUpdateNotifyState::unsFailed) {
            fill = cColourFailed;
            icon = QStringLiteral("!");
        }
        circleUpdateStatus->setText(icon);
        // The radius of 14 is half of the circle's 28 pixels.
        circleUpdateStatus->setStyleSheet(
            QStringLiteral(
                "background: %1; color: white; border-radius: 14px; font-weight: bold; font-size: 15px;")
                .arg(Colour(fill)));
    }
    SetLayoutUpdatesHeight();
}

// Empties and hides the rows. It leaves the heights as they were and does not clear fUpdateFailed,
// so a caller has to do both, as Display and BeginUpdateFeedback do.
void TFrameSettings_About::ResetUpdateTasks() {
    for (TUpdateTaskControls& c : fRows) {
        c.Row->hide();
        c.Text->clear();
        c.Text->setStyleSheet(QStringLiteral("color: %1;").arg(Colour(cRowColour)));
        c.Accessory->clear();
        c.Checked = false;
        c.Busy = false;
        c.Ani->setEnabled(false);
        c.Ani->hide();
    }
}

// Finds the row of a type, or null for one that has none, such as utAll.
const TFrameSettings_About::TUpdateTaskControls*
TFrameSettings_About::GetUpdateTaskControls(TUpdateType aType) const {
    for (const TUpdateTaskControls& c : fRows)
        if (c.Type == aType)
            return &c;
    return nullptr;
}

int TFrameSettings_About::VisibleUpdateTaskCount() const {
    int count = 0;
    for (const TUpdateTaskControls& c : fRows)
        if (!c.Row->isHidden())
            ++count;
    return count;
}

// Puts one message in its row and brings the row's indicator, tick and colour in line with the
// state. A type without a row is ignored. The texts and marks of the previous state are cleared
// first, so a row that succeeded earlier can go back to busy.
void TFrameSettings_About::SetUpdateTaskState(const QString& aMsg, TUpdateType aUpdateType,
                                              TUpdateNotifyState aState) {
    // The lookup is const, but this method is not and fRows belongs to this object, so writing
    // through the result is allowed.
    auto* c = const_cast<TUpdateTaskControls*>(GetUpdateTaskControls(aUpdateType));
    if (!c)
        return;
    c->Row->show();
    QString text = aMsg;
    QRgb colour = cRowColour;
    c->Accessory->clear();
    c->Checked = false;
    c->Busy = aState == TUpdateNotifyState::unsInProgress;
    c->Ani->setEnabled(c->Busy);
    c->Ani->setVisible(c->Busy);
    if (aState == TUpdateNotifyState::unsSucceeded) {
        c->Accessory->setText(QStringLiteral("\u2713"));
        c->Checked = true;
    } else if (aState == TUpdateNotifyState::unsFailed) {
        // A single failed row marks the whole check as failed. A later success in the same row
        // does not undo that; BeginUpdateFeedback and Display clear it.
        fUpdateFailed = true;
        colour = cRowFailedColour;
        // A failure is marked in the text as well as by colour: "Time-out" becomes "! Time-out",
        // while a text that already begins with an exclamation mark is left alone, so the mark is
        // not doubled.
        if (!text.startsWith(u'!'))
            text = QStringLiteral("! ") + text;
    }
    c->Text->setText(text);
    c->Text->setStyleSheet(QStringLiteral("color: %1;").arg(Colour(colour)));
    // Passes the current state of the header, so the user's choice to open or close the details
    // survives each message. This call also makes the expander appear with the first row and fits
    // the height to the new text.
    SetUpdateDetailsVisible(expUpdateDetailsHeader->isChecked());
}

// Turns each row that is still busy into a failed one with its own text, so that no indicator
// keeps running after a failed check. SetUpdateTaskState changes the elements but not the size of
// fRows, so the loop stays valid.
void TFrameSettings_About::FinalizeRunningTasks() {
    for (const TUpdateTaskControls& c : fRows)
        if (c.Busy)
            SetUpdateTaskState(c.Text->text(), c.Type, TUpdateNotifyState::unsFailed);
}

// Shows the expander only when it has rows, but records aExpanded either way. BeginUpdateFeedback
// uses this: it asks for an open list while there are no rows, and the first row then appears in
// an opened expander.
void TFrameSettings_About::SetUpdateDetailsVisible(bool aExpanded) {
    const int visible = VisibleUpdateTaskCount();
    expUpdateDetails->setVisible(visible > 0);
    lbUpdateProgress->setVisible(visible > 0 && aExpanded);
    {
        // Without the blocker setChecked would emit toggled, whose handler calls this method
        // again. As that handler is silenced, the arrow has to be set here.
        const QSignalBlocker block(expUpdateDetailsHeader);
        expUpdateDetailsHeader->setChecked(aExpanded);
        expUpdateDetailsHeader->setArrowType(aExpanded ? Qt::DownArrow : Qt::RightArrow);
    }
    SetLayoutUpdatesHeight();
}

// Gives the height a row needs for its wrapped text, with cItemHeight as the least.
int TFrameSettings_About::RowHeight(const TUpdateTaskControls& aRow) const {
    // The rows are as wide as the scroll box's view, less the page's margins.
    const QMargins margins = ScrollContent->layout()->contentsMargins();
    // The view's width is used because a row in a closed list may not have been laid out yet. With
    // a view of 320 and margins of 9 on both sides, the text is measured for 302 pixels.
    const int width = ScrollBox->viewport()->width() - margins.left() - margins.right();
    // Before the page has a size the width can be zero or less; the size hint then stands in until
    // the resize event brings a new calculation.
    const int wanted = width > 0 && aRow.Row->layout()->hasHeightForWidth()
                           ? aRow.Row->layout()->totalHeightForWidth(width)
                           : aRow.Row->sizeHint().height();
    return std::max(cItemHeight, wanted);
}

bool TFrameSettings_About::eventFilter(QObject* aWatched, QEvent* aEvent) {
    // A wider or narrower page wraps the rows' texts anew.
    if (aWatched == ScrollBox->viewport() && aEvent->type() == QEvent::Resize)
        SetLayoutUpdatesHeight();
    // The event is only observed: it goes on to the base class, whose answer decides whether it is
    // consumed.
    return TFrameSettings_CustomScrollbox::eventFilter(aWatched, aEvent);
}

// Adds up the heights of what is shown and fixes the containers to them. Button row and message
// give 44 + 56 + 2 = 102, and without the message it is 46. The expander adds its header, and when
// it is open the rows as well. It has to run after each change of visibility or text, or parts are
// cut off or leave a gap.
void TFrameSettings_About::SetLayoutUpdatesHeight() {
    int listHeight = 0;
    for (const TUpdateTaskControls& c : fRows)
        if (!c.Row->isHidden()) {
            const int height = RowHeight(c);
            // The row is fixed before the list, so the list's height is the exact sum of its rows.
            c.Row->setFixedHeight(height);
            listHeight += height;
        }
    lbUpdateProgress->setFixedHeight(listHeight);
    // A closed expander counts for its header only, although listHeight has been worked out for
    // all rows in use.
    const int expHeight = cExpanderHeaderHeight + (expUpdateDetailsHeader->isChecked() ? listHeight : 0);
    expUpdateDetails->setFixedHeight(expHeight);
    int height = layoutButton->height();
    if (!layoutMessage->isHidden())
        height += layoutMessage->height();
    if (!expUpdateDetails->isHidden())
        height += expHeight;
    layoutUpdates->setFixedHeight(height + 2);
}

void TFrameSettings_About::ShowBusySummary() {
    SetUpdateSummary(InlineText(QStringLiteral("Controleren op updates")),
                     InlineText(QStringLiteral("Meerdere controles worden tegelijk uitgevoerd")),
                     TUpdateNotifyState::unsInProgress, true, true);
}

// Starts a new round: old rows, failure and postponed ending are dropped and the details are
// opened. It serves both a click on the button and an update that reports progress without one.
void TFrameSettings_About::BeginUpdateFeedback() {
    fUpdateFeedbackActive = true;
    fUpdateResultVisible = fUpdateFailed = fUpdateCompletionPending = false;
    fPendingUpdateState = TUpdateNotifyState::unsSucceeded;
    ResetUpdateTasks();
    ShowBusySummary();
    SetUpdateDetailsVisible(true);
}

// Shows either the offer to install or the notice why there is none. The offer needs a downloaded
// package and the notice needs its absence, so the two do not appear together. A version already
// installed gets neither.
void TFrameSettings_About::DisplayUpdateInfo() {
    TLocalApp* app = fAppSettings ? fAppSettings->AppInfo() : nullptr;
    const bool visible = app && app->IsNewVersion() && app->IsDownloaded() && !app->IsInstalled();
    // Painting is held back until all parts have been filled, so the panel is not seen with a
    // mixture of old and new contents.
    layoutUpdateInfo->setUpdatesEnabled(false);
    layoutUpdateInfo->setVisible(visible);
    if (visible) {
        layoutPrio->setVisible(app->HighPriority());
        lblAppTitle->setText(app->Title());
        bodyApp->setHtml(app->Body());
        imgApp->setPixmap(QPixmap::fromImage(app->Bitmap()));
        // A picture of one pixel by one counts as no picture, like an empty one, and its row is
        // hidden.
        layoutAppBodyImage->setVisible(!(app->Bitmap().isNull() || app->Bitmap().size() == QSize(1, 1)));
        lblAppVersion->setText(Format(
            InlineText(QStringLiteral("Versie %d.%d (%s)")),
            {app->VersionMajor(), app->VersionMinor(), GetDateStr(app->Date(), CurrentLanguageISO())}));
        btnInstallApp->setEnabled(app->IsDownloaded());
    }
    layoutUpdateInfo->setUpdatesEnabled(true);
    // A new version that is not offered says why, with what to do: without the maker's key
    // nothing is downloaded (nothing could check it); a download that its check refused (signed
    // by another key, or not the announced package) is not kept.
    QString notice;
    if (app && app->IsNewVersion() && !app->IsDownloaded() && !app->IsInstalled()) {
        // The missing key is tested first, since without it nothing is downloaded and the refusal
        // has nothing to tell. With a key and no refusal, for example while the package has yet to
        // come, the notice stays empty.
        if (TUpdateSigningKey::Installation().isEmpty())
            notice =
                QStringLiteral("Versie %d.%d is uitgekomen, maar deze installatie heeft geen sleutel van de "
                               "maker om een update mee te controleren. De nieuwe versie wordt daarom niet "
                               "gedownload: installeer haar zelf vanaf de website van Quillmere.");
        else if (app->DownloadRefusal() == TDownloadRefusal::drSignature)
            notice =
                QStringLiteral("Versie %d.%d is uitgekomen, maar het gedownloade updatebestand is geweigerd: "
                               "het is niet ondertekend met de sleutel van de maker die deze installatie "
                               "kent. Installeer de nieuwe versie zelf vanaf de website van Quillmere en "
                               "meld het Quillmere als dit blijft gebeuren.");
        else if (app->DownloadRefusal() == TDownloadRefusal::drPackage)
            notice =
                QStringLiteral("Versie %d.%d is uitgekomen, maar het gedownloade updatebestand is geweigerd: "
                               "het is niet het pakket van die versie. Installeer de nieuwe versie zelf "
                               "vanaf de website van Quillmere.");
    }
    lblUpdateNotice->setVisible(!notice.isEmpty());
    // Only a real notice is formatted; the text is non-empty only inside the branch that has
    // tested app, so the pointer is valid here.
    if (!notice.isEmpty())
        lblUpdateNotice->setText(Format(InlineText(notice), {app->VersionMajor(), app->VersionMinor()}));
}

// The check and the install ---------------------------------------------------------------------

void TFrameSettings_About::btnCheckUpdatesClick() {
    // A click while the question is out adds nothing: its answer starts the one check.
    if (fCheck.Asking())
        return;
    // The probe of the update server's host may take seconds: the page never waits for it.
    fCheck.Ask(Checker ? Checker : CheckInternet, TInternetService::isKestravaUpdateService, this,
               [this](bool aAvailable) { CheckAnswered(aAvailable); });
}

// Takes the answer to a click. Without the service the button is switched off and no round is
// started. Otherwise the page is made ready first and the update is requested last.
void TFrameSettings_About::CheckAnswered(bool aAvailable) {
    if (!aAvailable) {
        SetEnableUpdate(false, false);
        return;
    }
    BeginUpdateFeedback();
    // Comes after the feedback has begun and gives the button its busy caption, so a second click
    // cannot start another check.
    SetEnableUpdate(false, true);
    // Lets UpdateProgress accept messages for utAll; the last of those is what ends the round.
    fManualUpdate = true;
    timerLongWait->setProperty("tag", 0);
    timerLongWait->start();
    // The waiting texts count from here, and from each later progress message that restarts the
    // stopwatch.
    fStopwatch.restart();
    ElapsedOffsetMs = 0;
    // Called last, because the handler may report progress or even the end before it returns. By
    // then the round is active and the timer is running, so UpdateProgressDone can stop it;
    // started afterwards, the timer would go on after the end.
    if (OnRequestUpdate)
        OnRequestUpdate(this);
}

// An elapsed timer that was never started has no defined value, hence the test. The offset is
// added on top: 100 ms on the stopwatch with an offset of 6000 counts as 6100.
qint64 TFrameSettings_About::Elapsed() const {
    return (fStopwatch.isValid() ? fStopwatch.elapsed() : 0) + ElapsedOffsetMs;
}

void TFrameSettings_About::timerLongWaitTimer() {
    // Stopping and starting again gives a full interval after the work is done.
    timerLongWait->stop();
    const qint64 elapsed = Elapsed();
    // The longest wait is tested first, as a wait of 16000 ms passes all three limits. At 7000 ms
    // the third text is chosen; at exactly 5000 ms the message stays as it was.
    if (elapsed > 15000)
        lblMessage->setText(InlineText(QStringLiteral("... waarschijnlijk erg druk ...")));
    else if (elapsed > 10000)
        lblMessage->setText(InlineText(QStringLiteral("... het duurt langer dan normaal ...")));
    else if (elapsed > 5000)
        lblMessage->setText(InlineText(QStringLiteral("... het duurt eventjes ...")));
    timerLongWait->start();
}

void TFrameSettings_About::StopLongWaitTimer() {
    timerLongWait->stop();
}

// Installs a package or opens an announcement, depending on the address. Without version
// information the click does nothing.
void TFrameSettings_About::btnInstallAppClick() {
    TLocalApp* app = fAppSettings ? fAppSettings->AppInfo() : nullptr;
    if (!app)
        return;
    const QString url = app->URL();
    // The comparison is case-sensitive and looks at the very end of the address, so one with
    // something after ".deb" takes the browser route below.
    if (url.endsWith(QLatin1String(".deb"))) {
        // The dialog answers through a callback, and the page may be gone by then; the guard turns
        // such an answer into nothing.
        QPointer<TFrameSettings_About> guard(this);
        TDlgConfirm::Confirm(
            window(), InlineText(QStringLiteral("Installeer update")),
            InlineText(
                QStringLiteral("De applicatie wordt afgesloten, waarna de nieuwe versie wordt geinstalleerd "
                               "en gestart. Dit kan even duren. Wil je doorgaan?")),
            [guard](TModalResult aResult) {
                // Installation goes ahead only on an explicit OK and when a handler for it has
                // been set.
                if (guard && aResult == TModalResult::mrOk && guard->OnInstallApp)
                    guard->OnInstallApp();
            });
        return;
    }
    // Any other announcement goes to the browser, and only as a web address.
    const QString scheme = QUrl(url).scheme().toLower();
    // An address without a scheme, or with another one, is not opened but logged as refused.
    if (scheme == QLatin1String("http") || scheme == QLatin1String("https"))
        TConnectivityUtils::OpenURL(url);
    else
        Log(Format(QStringLiteral("TFrameSettings_About: announcement address refused (%s)"), {url}),
            TLogLevel::llWarning);
}

// The progress feed -----------------------------------------------------------------------------

void TFrameSettings_About::UpdateProgress(const QString& aMsg, TUpdateType aUpdateType, bool aLastMsg,
                                          TUpdateNotifyState aNotifyState) {
    // Progress can arrive from an update that this page did not start. If the button is still
    // enabled, it is switched off as soon as the service says it is updating.
    if (btnCheckUpdates->isEnabled())
        SetEnableUpdate(!(UpdateService && UpdateService->IsUpdating()), true);
    // The same seven types that have a row in cRows. A new type has to be added to both lists:
    // missing here its messages are dropped, missing there it has no row to show them.
    static const TUpdateTypes cWatched{
        TUpdateType::utNews, TUpdateType::utTips, TUpdateType::utDataset,  TUpdateType::utApplication,
        TUpdateType::utNtM,  TUpdateType::utTSD,  TUpdateType::utNautiloft};
    // utAll has no row and counts only once a check has been started from this page.
    const bool passes =
        cWatched.Contains(aUpdateType) || (fManualUpdate && aUpdateType == TUpdateType::utAll);
    if (!passes)
        return;
    // The first message outside a round opens one. Normally that clears the rows of the previous
    // check, except in the webshop case below.
    if (!fUpdateFeedbackActive) {
        if (aUpdateType == TUpdateType::utNautiloft && fUpdateResultVisible) {
            // A webshop catalogue check after a finished update: the rows stay.
            fUpdateFeedbackActive = fUpdateCompletionPending = true;
            fUpdateResultVisible = false;
            fPendingUpdateState = TUpdateNotifyState::unsSucceeded;
            SetEnableUpdate(false, true);
            ShowBusySummary();
            SetUpdateDetailsVisible(true);
        } else {
            BeginUpdateFeedback();
        }
    }
    // Every accepted message restarts the waiting time, so the waiting texts measure silence and
    // not the length of the whole check.
    fStopwatch.restart();
    ElapsedOffsetMs = 0;
    // Also catches a failure reported for utAll, which does not pass through SetUpdateTaskState.
    if (aNotifyState == TUpdateNotifyState::unsFailed)
        fUpdateFailed = true;
    if (aUpdateType != TUpdateType::utAll) {
        // The row is updated before the ending is considered: UpdateProgressDone looks at the
        // webshop row's Busy and would postpone again if it still had the old value.
        SetUpdateTaskState(aMsg, aUpdateType, aNotifyState);
        if (aUpdateType == TUpdateType::utNautiloft && aLastMsg && fUpdateCompletionPending) {
            fUpdateCompletionPending = false;
            // Finishes what was postponed, with the state that was reported then; a webshop
            // failure still counts, through fUpdateFailed.
            UpdateProgressDone(fPendingUpdateState);
        }
    } else if (aLastMsg) {
        UpdateProgressDone(aNotifyState);
    }
}

// Closes a round, or postpones that while the webshop row is busy. For example, utAll ends with
// success while the webshop check still runs: the state is stored and nothing else changes. When
// the webshop sends its last message, UpdateProgress calls this again with the stored state, and
// the summary follows.
void TFrameSettings_About::UpdateProgressDone(TUpdateNotifyState aNotifyState) {
    StopLongWaitTimer();
    if (aNotifyState == TUpdateNotifyState::unsFailed)
        fUpdateFailed = true;
    const TUpdateTaskControls* shop = GetUpdateTaskControls(TUpdateType::utNautiloft);
    if (shop && shop->Busy) {
        fUpdateCompletionPending = true;
        fPendingUpdateState = aNotifyState;
        return;
    }
    fUpdateCompletionPending = false;
    if (fUpdateFailed)
        FinalizeRunningTasks();
    DisplayUpdateInfo();
    // Both flags have to change before EnableUpdate at the end: it sends an empty message, which
    // would hide the summary if neither a round nor a result were recorded.
    fUpdateFeedbackActive = false;
    fUpdateResultVisible = true;
    // The advice to restart is added to whichever summary follows, failed or not; without the
    // callback it is left out.
    const QString extra =
        DataLayersReloadPending && DataLayersReloadPending()
            ? QStringLiteral(" ") +
                  InlineText(QStringLiteral("Herstart de applicatie om de nieuwe data te gebruiken."))
            : QString();
    TLocalApp* app = fAppSettings ? fAppSettings->AppInfo() : nullptr;
    // A failure goes before everything else, even when a new version was found. After that comes
    // "up to date" for a missing, unchanged or already installed version, and what remains is a
    // new version.
    if (fUpdateFailed)
        SetUpdateSummary(InlineText(QStringLiteral("Controle niet volledig gelukt")),
                         InlineText(QStringLiteral("Niet alle onderdelen konden worden gecontroleerd.")) +
                             extra,
                         TUpdateNotifyState::unsFailed, false, true);
    else if (!app || !app->IsNewVersion() || app->IsInstalled())
        SetUpdateSummary(InlineText(QStringLiteral("Alles is bijgewerkt")),
                         InlineText(QStringLiteral("Alle onderdelen zijn gecontroleerd.")) + extra,
                         TUpdateNotifyState::unsSucceeded, false, true);
    else
        SetUpdateSummary(InlineText(QStringLiteral("Nieuwe versie beschikbaar")),
                         InlineText(QStringLiteral("Er is een nieuwe versie van de app beschikbaar.")) +
                             extra,
                         TUpdateNotifyState::unsSucceeded, false, true);
    // The rows may have been changed to failed above, so the list is measured again with the
    // user's choice of open or closed kept.
    SetUpdateDetailsVisible(expUpdateDetailsHeader->isChecked());
    EnableUpdate();
}

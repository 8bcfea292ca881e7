/*
 * Shows the map settings in controls, stores the user's changes, and looks after the local tile
 * buffer and the offline charts. Display copies TMapSettings into the controls under a guard; the
 * change handlers ask CanUpdate first and then store one value each. Measuring and deleting tiles
 * run on the global thread pool with a copy of the folder name, and their answers come back as
 * queued calls on the main thread that first check whether the page still exists. Clearing ends in
 * a new measurement, so the pie and the amounts follow. Catalogue downloads are left to the update
 * service.
 */
#include "uFrameSettings_map.h"

#include "uAppSettings.h"
#include "uAreaManager.h"
#include "uCachePie.h"
#include "uDM_Language.h"
#include "uDM_UpdateService.h"
#include "uDirectories.h"
#include "uDlgCustom.h"
#include "uFileUtils.h"
#include "uFormat.h"
#include "uGuardedCall.h"
#include "uLibraryDocuments.h"
#include "uLocalLibrary.h"
#include "uMapSettings.h"
#include "uPalette.h"
#include "uTileCacheCleaner.h"

#include <QCheckBox>
#include <QCoreApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QScrollArea>
#include <QSlider>
#include <QSpinBox>
#include <QThreadPool>
#include <QVBoxLayout>

#include <cmath>

namespace {

// Makes a section's title bar and returns it for the caller to place in a layout. The label comes
// back through aTitle, since its text is set later by TranslateDesignTexts; aTitleRect is filled
// when the caller wants to keep the bar itself.
QWidget* Section(QWidget* aParent, QLabel*& aTitle, QWidget** aTitleRect = nullptr) {
    auto* title = new QWidget(aParent);
    title->setAttribute(Qt::WA_StyledBackground, true);
    title->setStyleSheet(QStringLiteral("background: %1;").arg(CssColor(TPalette::GroupTitleFill)));
    auto* row = new QHBoxLayout(title);
    row->setContentsMargins(10, 6, 10, 6);
    aTitle = new QLabel(title);
    aTitle->setStyleSheet(
        QStringLiteral("color: %1; font-weight: bold;").arg(CssColor(TPalette::HeadingText)));
    row->addWidget(aTitle);
    if (aTitleRect)
        *aTitleRect = title;
    return title;
}

QLabel* TextLabel(QWidget* aParent) {
    auto* label = new QLabel(aParent);
    label->setWordWrap(true);
    // Plain text, so a translation with angle brackets in it is shown as written and not taken for
    // markup.
    label->setTextFormat(Qt::PlainText);
    label->setStyleSheet(QStringLiteral("color: %1;").arg(CssColor(TPalette::TitleText)));
    return label;
}

QPushButton* LinkButton(QWidget* aParent) {
    auto* button = new QPushButton(aParent);
    button->setFlat(true);
    button->setCursor(Qt::PointingHandCursor);
    button->setStyleSheet(
        QStringLiteral("QPushButton { color: %1; border: none; }").arg(CssColor(TPalette::Accent)));
    return button;
}

// A share in per cent with at most one decimal, as "#0.#" writes it.
QString Percentage(double aShare) {
    // Rounds to tenths of a per cent first and then drops a decimal that is zero: 0.1234 gives
    // 123.4, rounded 123, so 12.3 with one decimal; 0.5 gives 50 with none. Because the rounded
    // value is tested, 0.49996 also comes out as a plain 50.
    const double tenths = std::round(aShare * 1000.0) / 10.0;
    return ProgramNumber(tenths, tenths == std::floor(tenths) ? 0 : 1);
}

} // namespace

TFrameSettings_Map::TFrameSettings_Map(QWidget* aOwner) : TFrameSettings_CustomScrollbox(aOwner) {
    auto* content = new QVBoxLayout(ScrollContent);
    content->setContentsMargins(0, 0, 0, 0);
    content->setSpacing(6);

    // Map control and display.
    layoutMapControl = new QWidget(ScrollContent);
    auto* mapControl = new QVBoxLayout(layoutMapControl);
    mapControl->setContentsMargins(0, 0, 0, 0);
    mapControl->addWidget(Section(layoutMapControl, lblMapControl_Title));
    lblScaling = TextLabel(layoutMapControl);
    mapControl->addWidget(lblScaling);
    auto* scaling = new QHBoxLayout;
    // The texts at the slider's ends keep off the panel's edges, as the rows below them do.
    scaling->setContentsMargins(10, 0, 10, 0);
    lblScaleSmaller = LinkButton(layoutMapControl);
    tbScaling = new QSlider(Qt::Horizontal, layoutMapControl);
    tbScaling->setRange(50, 150); // the factor × 100
    tbScaling->setValue(100);
    lblScaleLarger = LinkButton(layoutMapControl);
    scaling->addWidget(lblScaleSmaller);
    scaling->addWidget(tbScaling, 1);
    scaling->addWidget(lblScaleLarger);
    mapControl->addLayout(scaling);
    layoutMouseWheelZoom = new QWidget(layoutMapControl);
    auto* wheel = new QHBoxLayout(layoutMouseWheelZoom);
    wheel->setContentsMargins(10, 0, 10, 0);
    lblMouseWheelZoom = TextLabel(layoutMouseWheelZoom);
    cbUseMouseWheelZoom = new QCheckBox(layoutMouseWheelZoom);
    wheel->addWidget(lblMouseWheelZoom, 1);
    wheel->addWidget(cbUseMouseWheelZoom);
    mapControl->addWidget(layoutMouseWheelZoom);
    content->addWidget(layoutMapControl);

    // The local tile buffer.
    layoutLocalCache = new QWidget(ScrollContent);
    auto* cache = new QVBoxLayout(layoutLocalCache);
    cache->setContentsMargins(0, 0, 0, 0);
    cache->setSpacing(0);
    cache->addWidget(Section(layoutLocalCache, lblLocalCache_Title, &rectLocalCache_Title));
    layoutUseLocalCache = new QWidget(layoutLocalCache);
    auto* useCache = new QHBoxLayout(layoutUseLocalCache);
    lblUseLocalCache = TextLabel(layoutUseLocalCache);
    cbUseLocalCache = new QCheckBox(layoutUseLocalCache);
    useCache->addWidget(lblUseLocalCache, 1);
    useCache->addWidget(cbUseLocalCache);
    cache->addWidget(layoutUseLocalCache);
    layoutMaxDaysInCache = new QWidget(layoutLocalCache);
    auto* maxDays = new QHBoxLayout(layoutMaxDaysInCache);
    lblMaxDaysInCache = TextLabel(layoutMaxDaysInCache);
    editMaxDaysInCache = new QSpinBox(layoutMaxDaysInCache);
    editMaxDaysInCache->setRange(1, 14);
    editMaxDaysInCache->setValue(1);
    maxDays->addWidget(lblMaxDaysInCache, 1);
    maxDays->addWidget(editMaxDaysInCache);
    cache->addWidget(layoutMaxDaysInCache);
    rectLocalCacheSize = new QWidget(layoutLocalCache);
    auto* cacheSizeText = new QVBoxLayout(rectLocalCacheSize);
    lblLocalCacheSize = TextLabel(rectLocalCacheSize);
    cacheSizeText->addWidget(lblLocalCacheSize);
    cache->addWidget(rectLocalCacheSize);
    layoutCacheSize = new QWidget(layoutLocalCache);
    layoutCacheSize->setFixedHeight(130);
    auto* cacheSize = new QHBoxLayout(layoutCacheSize);
    pieCacheSize = new TCachePie(layoutCacheSize);
    pieCacheSize->setFixedSize(110, 110);
    // A layout on the pie itself, so the percentage label lies over the drawing and stays centred
    // on it.
    auto* pieLayout = new QVBoxLayout(pieCacheSize);
    lblCachePercentage = new QLabel(pieCacheSize);
    lblCachePercentage->setAlignment(Qt::AlignCenter);
    lblCachePercentage->setStyleSheet(
        QStringLiteral("color: white; font-weight: bold; background: transparent;"));
    pieLayout->addWidget(lblCachePercentage, 0, Qt::AlignCenter);
    cacheSize->addWidget(pieCacheSize);
    auto* amounts = new QVBoxLayout;
    lblCacheSize = TextLabel(layoutCacheSize);
    lblFreeSize = TextLabel(layoutCacheSize);
    btnClearCache = new QPushButton(layoutCacheSize);
    AniIndicator = new QLabel(QStringLiteral("\u231B"), layoutCacheSize);
    amounts->addWidget(lblCacheSize);
    amounts->addWidget(lblFreeSize);
    auto* clear = new QHBoxLayout;
    clear->addWidget(btnClearCache);
    clear->addWidget(AniIndicator);
    clear->addStretch(1);
    amounts->addLayout(clear);
    cacheSize->addLayout(amounts, 1);
    cache->addWidget(layoutCacheSize);
    content->addWidget(layoutLocalCache);

    // Offline charts.
    content->addWidget(Section(ScrollContent, lblAreaManager_Title));
    layoutAreaManager = new QWidget(ScrollContent);
    auto* areas = new QVBoxLayout(layoutAreaManager);
    areas->setContentsMargins(0, 0, 0, 0);
    fAreaManager = new TFrameAreaManager(layoutAreaManager);
    fAreaManager->SetShowAll(true);
    fAreaManager->OnRequestCatalogDownload = [this](TObject* aSender) { DoRequestCatalogDownload(aSender); };
    fAreaManager->OnHeightChange = [this](TObject* aSender) { DoAreamanagerHeightChange(aSender); };
    areas->addWidget(fAreaManager, 0, Qt::AlignTop);
    content->addWidget(layoutAreaManager);
    btnWorkingOffLine_Tips = new QPushButton(ScrollContent);
    SetButtonStyle(btnWorkingOffLine_Tips, QStringLiteral("pro_btnroundrect_green"));
    content->addWidget(btnWorkingOffLine_Tips, 0, Qt::AlignLeft);
    content->addStretch(1);

    // Connected after the ranges and start values are set, so building the controls calls no
    // handler.
    connect(tbScaling, &QSlider::valueChanged, this, [this] { tbScalingTracking(); });
    connect(lblScaleSmaller, &QPushButton::clicked, this, [this] { lblScaleSmallerClick(); });
    connect(lblScaleLarger, &QPushButton::clicked, this, [this] { lblScaleLargerClick(); });
    connect(cbUseMouseWheelZoom, &QCheckBox::toggled, this, [this] { cbUseMouseWheelZoomChange(); });
    connect(cbUseLocalCache, &QCheckBox::toggled, this, [this] { cbUseLocalCacheChange(); });
    // The text signal follows the typing, also when the box is emptied; the handler reads the text
    // for that reason.
    connect(editMaxDaysInCache, &QSpinBox::textChanged, this, [this] { editMaxDaysInCacheChange(); });
    connect(btnWorkingOffLine_Tips, &QPushButton::clicked, this, [this] { btnWorkingOffLine_TipsClick(); });
    connect(btnClearCache, &QPushButton::clicked, this, [this] { btnClearCacheClick(); });

    TranslateDesignTexts();
    SetEnableClearCache(true);
}

TFrameSettings_Map::~TFrameSettings_Map() {
    BeginDestroy();
}

TFrameSettings_Map* TFrameSettings_Map::Edit(QWidget* aOwner, TMapSettings* aValue) {
    auto* page = new TFrameSettings_Map(aOwner);
    page->SetMapSettings(aValue);
    page->setVisible(true);
    return page;
}

void TFrameSettings_Map::Register() {
    RegisterSettingsPage(
        TSettingsType::stMapSettings, [](QObject* aOwner, TObject* aObject) -> TSettingsPage* {
            return Edit(qobject_cast<QWidget*>(aOwner), dynamic_cast<TMapSettings*>(aObject));
        });
}

void TFrameSettings_Map::TranslateDesignTexts() {
    lblMapControl_Title->setText(InlineText(u"Kaartbediening & weergave"));
    lblScaling->setText(InlineText(u"Stel de grootte van de markers naar behoefte in."));
    lblScaleSmaller->setText(InlineText(u"Kleiner"));
    lblScaleLarger->setText(InlineText(u"Groter"));
    lblMouseWheelZoom->setText(InlineText(u"Gebruik het muiswiel voor in- en uitzoomen"));
    lblLocalCache_Title->setText(InlineText(u"Lokale buffer (30 dagen)"));
    lblUseLocalCache->setText(InlineText(u"Bewaar de kaartdelen lokaal"));
    lblMaxDaysInCache->setText(InlineText(u"Maximaal aantal dagen te bewaren"));
    lblLocalCacheSize->setText(
        InlineText(u"Van Internet opgehaalde kaartdelen worden lokaal bewaard zodat ze een volgende keer "
                   u"dat ze nodig zijn, snel getoond kunnen worden. Dit is de ruimte die hiervoor "
                   u"gebruikt wordt."));
    btnClearCache->setText(InlineText(u"Verwijder kaartdelen"));
    lblAreaManager_Title->setText(InlineText(u"Offline kaarten (vooraf downloaden)"));
    btnWorkingOffLine_Tips->setText(InlineText(u"Tips"));
}

void TFrameSettings_Map::SetMapSettings(TMapSettings* aValue) {
    fMapSettings = aValue;
    fAreaManager->SetMapSettings(aValue);
    Display();
}

TLocalLibrary* TFrameSettings_Map::Library() const {
    if (fLibrary)
        return fLibrary;
    return ::Settings && ::Settings->AppSettings() ? ::Settings->AppSettings()->LocalLibrary() : nullptr;
}

QString TFrameSettings_Map::TileCacheDir() const {
    return fTileCacheDir.isEmpty() ? gTileCacheDir : fTileCacheDir;
}

void TFrameSettings_Map::Display() {
    if (!fMapSettings)
        return;
    // The guard lives to the end of the method. It has to span the whole fill, since setChecked
    // and setValue emit the same signals as the user's own edits, and the handlers behind them ask
    // CanUpdate before they write to the settings.
    TDisplayingGuard displaying(*this);
    // Both rows stay hidden, but their controls are still filled below.
    layoutUseLocalCache->setVisible(false);
    layoutMaxDaysInCache->setVisible(false);
    // The section takes the height of its visible parts: hidden rows take no room in the layout.
    layoutLocalCache->adjustSize();
    TLocalLibrary* library = Library();
    btnWorkingOffLine_Tips->setVisible(library && library->HasDocument(cTipsDocument));
    SetEnableClearCache(true);
    cbUseLocalCache->setChecked(fMapSettings->UseLocalCache());
    // The spin box holds the value to its range of 1 to 14, so a stored 30 shows as 14.
    editMaxDaysInCache->setValue(fMapSettings->MaxDaysInCache());
    cbUseMouseWheelZoom->setChecked(fMapSettings->UseMouseWheelZoom());
    UpdateCacheMetrics();
    // Back to whole per cents for the slider: a factor of 1.25 gives 125. Rounding instead of
    // truncating keeps a product just under 125 from showing as 124. The slider holds anything
    // outside 50 to 150 to the nearest limit.
    tbScaling->setValue(int(std::lround(fMapSettings->ScaleFactor() * 100.0f)));
    fAreaManager->Display();
}

void TFrameSettings_Map::SetExpertModus(bool aValue) {
    TFrameSettings_CustomScrollbox::SetExpertModus(aValue);
    // Passes on the mode as the base class holds it after the call, not the raw argument.
    fAreaManager->SetExpertModus(ExpertModus());
}

void TFrameSettings_Map::RefreshCatalog() {
    if (fAreaManager->CanRefresh())
        fAreaManager->Refresh();
}

// Without a listener nothing is stored either. The setting is written before the event, so a
// handler that reads it finds the new factor.
void TFrameSettings_Map::Scale(float aValue) {
    if (!OnScaleChange)
        return;
    if (fMapSettings)
        fMapSettings->SetScaleFactor(aValue);
    OnScaleChange(this, aValue);
}

void TFrameSettings_Map::UpdateCacheMetrics() {
    // A large buffer takes long to walk: measured off the main thread, shown when back; a
    // newer measurement makes an older answer stale.
    const std::uint64_t ticket = ++fMetricsTicket;
    fMetricsPending = true;
    const QString folder = TileCacheDir();
    QPointer<TFrameSettings_Map> page(this);
    QThreadPool::globalInstance()->start([folder, page, ticket] {
        TTileCacheMetrics metrics;
        RunLogged("TFrameSettings_Map.UpdateCacheMetrics", [&] { metrics = MeasureTileCache(folder); });
        // Posted to the application object, as the page may be destroyed while the worker is busy.
        // The QPointer is then tested on the main thread, where widgets are destroyed, so the page
        // can't vanish between the test and its use.
        QMetaObject::invokeMethod(
            QCoreApplication::instance(),
            [page, ticket, metrics] {
                // Two calls in a row take tickets 1 and 2. When the answer with 1 arrives the
                // counter stands at 2 and the answer is dropped, whichever walk ends first. The
                // counter is raised and compared on the main thread, so it needs no lock.
                if (!page || page->fMetricsTicket != ticket)
                    return;
                page->fMetricsPending = false;
                page->ShowCacheMetrics(metrics.Used, metrics.Free);
            },
            Qt::QueuedConnection);
    });
}

// The share is used space over free space, not over the whole drive: 2 GB used with 8 GB free is
// 0.25, which gives a sweep of 90 degrees, the text "25 %" and the green colour.
void TFrameSettings_Map::ShowCacheMetrics(std::int64_t aUsed, std::int64_t aFree) {
    lblCacheSize->setText(
        Format(InlineText(u"Gebruikte ruimte: %s"), {::ConvertBytes(aUsed, ProgramFormatSettings())}));
    lblFreeSize->setText(Format(InlineText(u"Beschikbare ruimte: %s"),
                                {::ConvertBytes(std::max<std::int64_t>(aFree, 0), ProgramFormatSettings())}));
    if (aFree <= 0) {
        // No share of nothing: the drive's free space is unknown or nil.
        pieCacheSize->SetSweep(0);
        lblCachePercentage->setText(QStringLiteral("-"));
        return;
    }
    const auto share = float(double(aUsed) / double(aFree));
    pieCacheSize->SetSweep(double(share) * 360.0);
    // A very small share, an empty buffer included, reads "< 1 %" instead of 0 or a fraction.
    lblCachePercentage->setText(share < 0.01f ? QStringLiteral("< 1 %")
                                              : Percentage(double(share)) + QStringLiteral(" %"));
    // The limits are float like the share, so a border value compares equal: 4 used to 5 free is
    // 0.8 and turns orange, not green. From 0.9 on the pie is red.
    if (share < 0.8f)
        pieCacheSize->SetPieColor(cPieGreen);
    else if (share < 0.9f)
        pieCacheSize->SetPieColor(cPieOrange);
    else
        // A buffer as large as the free space or larger is as alarming as one just below it.
        pieCacheSize->SetPieColor(cPieRed);
}

void TFrameSettings_Map::SetEnableClearCache(bool aValue) {
    btnClearCache->setEnabled(aValue);
    SetButtonStyle(btnClearCache,
                   aValue ? QStringLiteral("pro_btnroundrect") : QStringLiteral("pro_btnroundrect_white"));
    btnClearCache->setProperty("styleLookup", aValue ? QStringLiteral("pro_btnRoundRect")
                                                     : QStringLiteral("pro_btnClearCacheDisabled"));
    AniIndicator->setVisible(!aValue);
}

void TFrameSettings_Map::tbScalingTracking() {
    if (!CanUpdate())
        return;
    Scale(float(tbScaling->value()) / 100.0f);
}

// Moves the slider and leaves the rest to its valueChanged signal, which runs tbScalingTracking.
// When the slider is at its minimum already it sends no signal, and nothing is stored again.
void TFrameSettings_Map::lblScaleSmallerClick() {
    tbScaling->setValue(tbScaling->minimum());
}

void TFrameSettings_Map::lblScaleLargerClick() {
    tbScaling->setValue(tbScaling->maximum());
}

void TFrameSettings_Map::cbUseMouseWheelZoomChange() {
    if (CanUpdate() && fMapSettings)
        fMapSettings->SetUseMouseWheelZoom(cbUseMouseWheelZoom->isChecked());
}

void TFrameSettings_Map::cbUseLocalCacheChange() {
    if (CanUpdate() && fMapSettings)
        fMapSettings->SetUseLocalCache(cbUseLocalCache->isChecked());
}

void TFrameSettings_Map::editMaxDaysInCacheChange() {
    if (!CanUpdate() || !fMapSettings)
        return;
    bool ok = false;
    // Reads the text, which can be empty halfway through typing. toInt then reports failure and
    // the stored number stays as it was.
    const int days = editMaxDaysInCache->text().toInt(&ok);
    if (ok)
        fMapSettings->SetMaxDaysInCache(days);
}

void TFrameSettings_Map::btnWorkingOffLine_TipsClick() {
    QString path;
    // Looked up anew at the click: the document may have gone since Display showed the button.
    if (TLocalLibrary* library = Library(); library && library->TryGetDocument(cTipsDocument, path))
        OpenLibraryDocument(path);
}

// Clears in two steps: the map component's memory cache at once through OnClearCache, then the
// tile files on a worker thread. Without that handler neither happens.
void TFrameSettings_Map::btnClearCacheClick() {
    if (!OnClearCache)
        return;
    SetEnableClearCache(false);
    // The map component's memory cache belongs to the main thread.
    try {
        // A failure here is logged and the tile files are still dealt with.
        OnClearCache(this);
    } catch (const std::exception& e) {
        Log(Format(QStringLiteral(
                       "TFrameSettings_Map.btnClearCache: Error while trying to clear the cache (%s)"),
                   {QString::fromUtf8(e.what())}),
            TLogLevel::llInfo);
    }
    const QString folder = TileCacheDir();
    QPointer<TFrameSettings_Map> page(this);
    QThreadPool::globalInstance()->start([folder, page] {
        QString error;
        // Caught inside the task, since an exception mustn't leave a thread pool job. Its text
        // travels to the main thread, where the page logs it; a count of files that could not be
        // deleted is reported the same way.
        try {
            const TTileCacheClearResult result = ClearTileCacheFiles(folder);
            if (result.FilesFailed > 0)
                error = QStringLiteral("%1 files could not be deleted").arg(result.FilesFailed);
        } catch (const std::exception& e) {
            error = QString::fromUtf8(e.what());
        }
        QMetaObject::invokeMethod(
            QCoreApplication::instance(),
            [page, error] {
                if (!page)
                    return; // the page closed meanwhile: nothing left to show
                if (!error.isEmpty())
                    page->Log(
                        Format(QStringLiteral("TFrameSettings_Map.btnClearCache: Error while trying to clear "
                                              "the cache (%s)"),
                               {error}),
                        TLogLevel::llInfo);
                // Measured again after the deletion, so the pie doesn't keep the old amounts. The
                // measurement answers by a later queued call, which means OnCacheCleared is raised
                // before the new amounts are on show. That event comes last, when the button is
                // back in use.
                page->UpdateCacheMetrics();
                page->SetEnableClearCache(true);
                if (page->OnCacheCleared)
                    page->OnCacheCleared(page.data());
            },
            Qt::QueuedConnection);
    });
}

void TFrameSettings_Map::DoRequestCatalogDownload(TObject*) {
    if (!fUpdateService)
        return;
    // Asked off the main thread, so the page stays live meanwhile; the download asked for
    // still starts when the page has gone by the answer.
    TDM_UpdateService* service = fUpdateService;
    // The callback captures the service and not the page, so the service has to live until the
    // answer.
    service->RequestAvailable(nullptr, [service](bool aAvailable) {
        if (aAvailable)
            service->FetchUpdates(TUpdateTypes{TUpdateType::utAreaCatalog});
    });
}

void TFrameSettings_Map::DoAreamanagerHeightChange(TObject*) {
    // The container takes a fixed height equal to the manager's, so the scrolled page grows and
    // shrinks with it.
    layoutAreaManager->setFixedHeight(fAreaManager->height());
}

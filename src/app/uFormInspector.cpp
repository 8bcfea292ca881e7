#include "uFormInspector.h"

#include "uDM_Language.h"
#include "uECMapShapes.h"
#include "uFMX.ShellUtils.h"
#include "uFormatSettings.h"
#include "uGroupSettings.h"
#include "uInspectorTree.h"
#include "uLayers.h"
#include "uLogging.h"
#include "uOverlays.h"
#include "uRoutes.h"
#include "uSettingsObject.h"
#include "uTrack.h"
#include "uTracks.h"

#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPainter>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QShowEvent>
#include <QSplitter>
#include <QStackedWidget>
#include <QStyledItemDelegate>
#include <QToolButton>
#include <QVBoxLayout>

#include <exception>

namespace {

constexpr int cTagRole = Qt::UserRole;
constexpr int cDetailRole = Qt::UserRole + 1;

QString L(const char* aDutch) {
    return InlineText(QString::fromUtf8(aDutch));
}

// A list item with its detail line in small grey text beneath the title.
class TDetailItemDelegate : public QStyledItemDelegate {
public:
    using QStyledItemDelegate::QStyledItemDelegate;
    void paint(QPainter* aPainter, const QStyleOptionViewItem& aOption,
               const QModelIndex& aIndex) const override {
        const QString detail = aIndex.data(cDetailRole).toString();
        if (detail.isEmpty()) {
            QStyledItemDelegate::paint(aPainter, aOption, aIndex);
            return;
        }
        QStyleOptionViewItem top = aOption;
        top.rect.setHeight(aOption.rect.height() / 2 + 2);
        QStyledItemDelegate::paint(aPainter, top, aIndex);
        QRect rect = aOption.rect;
        rect.setTop(top.rect.bottom());
        rect.setLeft(rect.left() + (aIndex.data(Qt::DecorationRole).isNull() ? 4 : 28));
        aPainter->save();
        QFont font = aOption.font;
        font.setPointSizeF(font.pointSizeF() * 0.85);
        aPainter->setFont(font);
        aPainter->setPen(QColor(0x60, 0x60, 0x60));
        aPainter->drawText(rect, Qt::AlignLeft | Qt::AlignVCenter, detail);
        aPainter->restore();
    }
    QSize sizeHint(const QStyleOptionViewItem& aOption, const QModelIndex& aIndex) const override {
        QSize size = QStyledItemDelegate::sizeHint(aOption, aIndex);
        if (!aIndex.data(cDetailRole).toString().isEmpty())
            size.setHeight(size.height() * 2);
        return size;
    }
};

QImage MakeImageMissing() {
    QImage image(48, 48, QImage::Format_ARGB32_Premultiplied);
    image.fill(QColor(0xE0, 0xE0, 0xE0));
    QPainter painter(&image);
    painter.setPen(QPen(QColor(0x90, 0x90, 0x90), 3));
    painter.drawRect(2, 2, 43, 43);
    painter.drawLine(8, 8, 39, 39);
    painter.drawLine(39, 8, 8, 39);
    return image;
}

QToolButton* BackButton(QWidget* aParent, const QString& aName) {
    auto* button = new QToolButton(aParent);
    button->setObjectName(aName);
    button->setArrowType(Qt::LeftArrow);
    button->setToolTip(L("Terug"));
    return button;
}

QLabel* TitleLabel(QWidget* aParent, const QString& aName) {
    auto* label = new QLabel(aParent);
    label->setObjectName(aName);
    QFont font = label->font();
    font.setBold(true);
    font.setPointSizeF(font.pointSizeF() * 1.2);
    label->setFont(font);
    return label;
}

} // namespace

TFormInspector::TFormInspector(QWidget* aOwner, TSettings* aSettings, TECMapShapes* aShapes)
    : QWidget(aOwner, Qt::Window), fSettings(aSettings), fShapes(aShapes),
      fMap(aShapes ? aShapes->Map() : nullptr), fRefs(aSettings, aShapes),
      fDetails(aSettings, aShapes, fRefs), fHold(fRefs), fImageMissing(MakeImageMissing()) {
    setObjectName(QStringLiteral("FormInspector"));
    setWindowTitle(QStringLiteral("Object inspector"));
    setAttribute(Qt::WA_DeleteOnClose);
    setMinimumSize(cMinSize, cMinSize);
    resize(640, 720);
    Pages = new QStackedWidget(this);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(Pages);
    BuildMenuPage();
    BuildSubmenuPage();
    BuildDetailsPage();
    BuildMarkerPage();
    ShowPage(tiMenu);
}

TFormInspector::~TFormInspector() {
    // The trees go before the bodies they show are released.
    Tree->ClearTree();
    Tree2->ClearTree();
    fMarkerNode = nullptr;
    fHold.Release();
    if (fShapes && fShapes->FindGroup(cInspectionGroup))
        fShapes->RemoveGroup(cInspectionGroup);
}

// Pages -----------------------------------------------------------------------------------------

void TFormInspector::BuildMenuPage() {
    tiMenu = new QWidget(Pages);
    tiMenu->setObjectName(QStringLiteral("tiMenu"));
    auto* layout = new QVBoxLayout(tiMenu);
    layout->addWidget(TitleLabel(tiMenu, QStringLiteral("lblMenuTitle")));
    static_cast<QLabel*>(layout->itemAt(0)->widget())->setText(L("Kies een item om de details te bekijken"));
    lbMenu = new QListWidget(tiMenu);
    lbMenu->setObjectName(QStringLiteral("lbMenu"));
    for (const char* text : {"Routes", "Track", "Gegevens", "Map groepen", "Map"})
        new QListWidgetItem(L(text), lbMenu);
    layout->addWidget(lbMenu, 1);
    connect(lbMenu, &QListWidget::itemClicked, this, [this](QListWidgetItem* aItem) {
        switch (lbMenu->row(aItem)) {
        case 0:
            itemRoutesClick();
            break;
        case 1:
            itemTracksClick();
            break;
        case 2:
            itemLayersClick();
            break;
        case 3:
            itemMapGroupsClick();
            break;
        case 4:
            itemMapClick();
            break;
        default:
            break;
        }
    });
    Pages->addWidget(tiMenu);
}

void TFormInspector::BuildSubmenuPage() {
    tiSubmenu = new QWidget(Pages);
    tiSubmenu->setObjectName(QStringLiteral("tiSubmenu"));
    auto* layout = new QVBoxLayout(tiSubmenu);
    auto* top = new QHBoxLayout;
    QToolButton* back = BackButton(tiSubmenu, QStringLiteral("btnGotoMenu"));
    connect(back, &QToolButton::clicked, this, [this] { ShowPage(tiMenu); });
    top->addWidget(back);
    lblSubmenuTitle = TitleLabel(tiSubmenu, QStringLiteral("lblSubmenuTitle"));
    top->addWidget(lblSubmenuTitle, 1);
    layout->addLayout(top);

    layoutFilter = new QWidget(tiSubmenu);
    auto* filter = new QHBoxLayout(layoutFilter);
    filter->setContentsMargins(0, 0, 0, 0);
    filter->addWidget(new QLabel(QStringLiteral("Filter:"), layoutFilter));
    cbLayersVisible = new QCheckBox(QStringLiteral("Visible layers (0)"), layoutFilter);
    cbLayersVisible->setObjectName(QStringLiteral("cbLayersVisible"));
    cbLayersNotVisible = new QCheckBox(QStringLiteral("Not visible layers (0)"), layoutFilter);
    cbLayersNotVisible->setObjectName(QStringLiteral("cbLayersNotVisible"));
    cbLayersVisible->setChecked(true);
    cbLayersNotVisible->setChecked(true);
    filter->addWidget(cbLayersVisible);
    filter->addWidget(cbLayersNotVisible);
    filter->addStretch();
    connect(cbLayersVisible, &QCheckBox::toggled, this, [this] { cbLayersFilterChange(); });
    connect(cbLayersNotVisible, &QCheckBox::toggled, this, [this] { cbLayersFilterChange(); });
    layout->addWidget(layoutFilter);

    SearchBoxLayers = new QLineEdit(tiSubmenu);
    SearchBoxLayers->setObjectName(QStringLiteral("SearchBoxLayers"));
    SearchBoxLayers->setClearButtonEnabled(true);
    connect(SearchBoxLayers, &QLineEdit::textChanged, this,
            [this](const QString& aText) { FilterList(aText); });
    layout->addWidget(SearchBoxLayers);

    auto* splitter = new QSplitter(Qt::Vertical, tiSubmenu);
    lbSubmenu = new QListWidget(splitter);
    lbSubmenu->setObjectName(QStringLiteral("lbSubmenu"));
    lbSubmenu->setItemDelegate(new TDetailItemDelegate(lbSubmenu));
    lbSubmenu->setIconSize(QSize(24, 24));
    connect(lbSubmenu, &QListWidget::itemClicked, this,
            [this](QListWidgetItem* aItem) { SubmenuItemClick(aItem); });
    layoutMismatches = new QWidget(splitter);
    auto* mismatches = new QVBoxLayout(layoutMismatches);
    mismatches->setContentsMargins(0, 0, 0, 0);
    mismatches->addWidget(
        new QLabel(QStringLiteral("Match-comparison of Settings.Layers vs. Map.Groups"), layoutMismatches));
    memoMismatches = new QPlainTextEdit(layoutMismatches);
    memoMismatches->setObjectName(QStringLiteral("memoMismatches"));
    memoMismatches->setReadOnly(true);
    mismatches->addWidget(memoMismatches);
    splitter->addWidget(lbSubmenu);
    splitter->addWidget(layoutMismatches);
    splitter->setStretchFactor(0, 3);
    splitter->setStretchFactor(1, 1);
    layout->addWidget(splitter, 1);
    Pages->addWidget(tiSubmenu);
}

void TFormInspector::BuildDetailsPage() {
    tiDetails = new QWidget(Pages);
    tiDetails->setObjectName(QStringLiteral("tiDetails"));
    auto* layout = new QVBoxLayout(tiDetails);
    auto* top = new QHBoxLayout;
    btnGotoSubmenu = BackButton(tiDetails, QStringLiteral("btnGotoSubmenu"));
    connect(btnGotoSubmenu, &QToolButton::clicked, this,
            [this] { ShowPage(fDetailsBack ? fDetailsBack : tiMenu); });
    top->addWidget(btnGotoSubmenu);
    lblDetailsTitle = TitleLabel(tiDetails, QStringLiteral("lblDetailsTitle"));
    top->addWidget(lblDetailsTitle, 1);
    layout->addLayout(top);
    imageDetails = new QLabel(tiDetails);
    imageDetails->setObjectName(QStringLiteral("imageDetails"));
    imageDetails->setFixedSize(120, 120);
    imageDetails->setAlignment(Qt::AlignCenter);
    imageDetails->setToolTip(L("Klik afbeelding om naar klembord te kopieren"));
    imageDetails->installEventFilter(this);
    layout->addWidget(imageDetails, 0, Qt::AlignHCenter);
    SearchBoxTree = new QLineEdit(tiDetails);
    SearchBoxTree->setObjectName(QStringLiteral("SearchBoxTree"));
    SearchBoxTree->setClearButtonEnabled(true);
    connect(SearchBoxTree, &QLineEdit::textEdited, this,
            [this](const QString& aText) { SearchBoxTreeChangeTracking(aText); });
    layout->addWidget(SearchBoxTree);
    Tree = new TInspectorTree(tiDetails);
    Tree->setObjectName(QStringLiteral("Tree"));
    Tree->OnNodeClick = [this](QTreeWidgetItem* aNode) { TreeNodeClick(aNode); };
    layout->addWidget(Tree, 1);
    layoutActions = new QWidget(tiDetails);
    auto* actions = new QHBoxLayout(layoutActions);
    actions->setContentsMargins(0, 0, 0, 0);
    btnAction = new QPushButton(layoutActions);
    btnAction->setObjectName(QStringLiteral("btnAction"));
    connect(btnAction, &QPushButton::clicked, this, [this] { btnActionClick(); });
    actions->addStretch();
    actions->addWidget(btnAction);
    layout->addWidget(layoutActions);
    layoutActions->hide();
    Pages->addWidget(tiDetails);
}

void TFormInspector::BuildMarkerPage() {
    tiDetails2 = new QWidget(Pages);
    tiDetails2->setObjectName(QStringLiteral("tiDetails2"));
    auto* layout = new QVBoxLayout(tiDetails2);
    auto* top = new QHBoxLayout;
    Button1 = BackButton(tiDetails2, QStringLiteral("Button1"));
    connect(Button1, &QToolButton::clicked, this, [this] { ShowPage(tiDetails); });
    top->addWidget(Button1);
    lblDetails2Title = TitleLabel(tiDetails2, QStringLiteral("lblDetails2Title"));
    top->addWidget(lblDetails2Title, 1);
    layout->addLayout(top);
    ImageDetails2 = new QLabel(tiDetails2);
    ImageDetails2->setObjectName(QStringLiteral("ImageDetails2"));
    ImageDetails2->setFixedSize(120, 120);
    ImageDetails2->setAlignment(Qt::AlignCenter);
    layout->addWidget(ImageDetails2, 0, Qt::AlignHCenter);
    Tree2 = new TInspectorTree(tiDetails2);
    Tree2->setObjectName(QStringLiteral("Tree2"));
    layout->addWidget(Tree2, 1);
    auto* buttons = new QHBoxLayout;
    btnPrev = new QPushButton(QStringLiteral("<"), tiDetails2);
    btnNext = new QPushButton(QStringLiteral(">"), tiDetails2);
    btnShowOnMap = new QPushButton(L("Toon op kaart"), tiDetails2);
    btnHighlight = new QPushButton(QStringLiteral("Highlight"), tiDetails2);
    btnPrev->setObjectName(QStringLiteral("btnPrev"));
    btnNext->setObjectName(QStringLiteral("btnNext"));
    btnShowOnMap->setObjectName(QStringLiteral("btnShowOnMap"));
    btnHighlight->setObjectName(QStringLiteral("btnHighlight"));
    connect(btnPrev, &QPushButton::clicked, this, [this] { btnPrevClick(); });
    connect(btnNext, &QPushButton::clicked, this, [this] { btnNextClick(); });
    connect(btnShowOnMap, &QPushButton::clicked, this, [this] { btnShowOnMapClick(); });
    connect(btnHighlight, &QPushButton::clicked, this, [this] { btnHighlightClick(); });
    for (QPushButton* button : {btnPrev, btnNext, btnShowOnMap, btnHighlight})
        buttons->addWidget(button);
    layout->addLayout(buttons);
    Pages->addWidget(tiDetails2);
}

void TFormInspector::ShowPage(QWidget* aPage) {
    Pages->setCurrentWidget(aPage);
}

void TFormInspector::showEvent(QShowEvent* aEvent) {
    QWidget::showEvent(aEvent);
    if (aEvent->spontaneous())
        return;
    ShowPage(tiMenu);
    fCurrLayer = nullptr;
}

bool TFormInspector::eventFilter(QObject* aWatched, QEvent* aEvent) {
    if (aWatched == imageDetails && aEvent->type() == QEvent::MouseButtonRelease)
        imageDetailsClick();
    return QWidget::eventFilter(aWatched, aEvent);
}

// Menu and lists ------------------------------------------------------------------------------------

void TFormInspector::itemRoutesClick() {
    ShowPage(tiSubmenu);
    FillRoutes();
}

void TFormInspector::itemTracksClick() {
    ShowPage(tiSubmenu);
    FillTracks();
}

void TFormInspector::itemLayersClick() {
    ShowPage(tiSubmenu);
    FillLayers();
}

void TFormInspector::itemMapClick() {
    fDetailsBack = tiMenu;
    ShowPage(tiSubmenu);
    FillMap();
}

void TFormInspector::itemMapGroupsClick() {
    fDetailsBack = tiMenu;
    ShowPage(tiDetails);
    FillMapDataGroups();
}

void TFormInspector::BeginList(TListKind aKind, const QString& aTitle) {
    fListKind = aKind;
    lbSubmenu->setUpdatesEnabled(false);
    lbSubmenu->clear();
    fListTags.clear();
    lblSubmenuTitle->setText(aTitle);
    const bool layers = aKind == TListKind::lkLayers;
    layoutFilter->setVisible(layers);
    layoutMismatches->setVisible(layers);
}

QListWidgetItem* TFormInspector::AddListItem(const QString& aText, const QString& aDetail,
                                             const TInspectorRef& aTag, const QImage& aIcon) {
    auto* item = new QListWidgetItem(aText, lbSubmenu);
    item->setData(cTagRole, static_cast<int>(fListTags.size()));
    item->setData(cDetailRole, aDetail);
    if (!aIcon.isNull())
        item->setIcon(QIcon(QPixmap::fromImage(aIcon)));
    fListTags.push_back(aTag);
    return item;
}

void TFormInspector::FillRoutes() {
    TRoutesList* routes = fSettings && fSettings->Routes() ? &fSettings->Routes()->Routes() : nullptr;
    const int count = routes ? routes->Count() : 0;
    BeginList(TListKind::lkRoutes, L("Routes") + QStringLiteral(" (%1)").arg(count));
    for (int i = 0; i < count; ++i) {
        TRoute* route = routes->Items(i);
        AddListItem(route->Title(), route->Filename(), fRefs.Route(route));
    }
    lbSubmenu->setUpdatesEnabled(true);
    FilterList(SearchBoxLayers->text());
}

void TFormInspector::FillTracks() {
    TTracksList* tracks = fSettings && fSettings->Tracks() ? &fSettings->Tracks()->Tracks() : nullptr;
    const int count = tracks ? tracks->Count() : 0;
    BeginList(TListKind::lkTracks, L("Tracks") + QStringLiteral(" (%1)").arg(count));
    for (int i = 0; i < count; ++i) {
        TTrack* track = tracks->Items(i);
        AddListItem(QStringLiteral("%1 (%2)").arg(
                        track->Title(), DateTimeToStr(track->StartDateTime(), DefaultFormatSettings())),
                    track->Filename(), fRefs.Track(track));
    }
    lbSubmenu->setUpdatesEnabled(true);
    FilterList(SearchBoxLayers->text());
}

void TFormInspector::FillMap() {
    BeginList(TListKind::lkMap, lbMenu->item(4)->text());
    AddListItem(L("Map eigenschappen"), QString(), fRefs.Map(fMap));
    QListWidgetItem* header = AddListItem(QStringLiteral("Overlays"), QString(), {});
    header->setFlags(Qt::ItemIsEnabled);
    QFont font = header->font();
    font.setBold(true);
    header->setFont(font);
    if (fSettings && fSettings->Overlays())
        for (const auto& overlay : fSettings->Overlays()->Overlays())
            AddListItem(overlay->Displayname() +
                            (overlay->IsDefaultTileServer() ? QStringLiteral("  (*)") : QString()),
                        QString(), fRefs.Overlay(overlay.get()));
    lbSubmenu->setUpdatesEnabled(true);
    FilterList(SearchBoxLayers->text());
}

void TFormInspector::FillLayers() {
    TLayers* layers = fSettings ? fSettings->Layers() : nullptr;
    const int count = layers ? layers->Count() : 0;
    BeginList(TListKind::lkLayers, L("Gegevens") + QStringLiteral(" (%1 ").arg(count) + L("bestand(en)") +
                                       QStringLiteral("; %1 ").arg(layers ? layers->GetLoadTime() : 0) +
                                       L("msec laadtijd") + u')');
    int visible = 0;
    int notVisible = 0;
    if (layers)
        for (TLayer* layer : layers->Layers()) {
            TECShapes* group = fRefs.LayerGroup(layer);
            if (!group) {
                AddListItem(QStringLiteral("'%1' - NO SHAPES FOUND").arg(layer->GroupName()),
                            layer->GroupType(), fRefs.Layer(layer));
                continue;
            }
            const bool shown = group->getVisible();
            ++(shown ? visible : notVisible);
            if (shown ? !cbLayersVisible->isChecked() : !cbLayersNotVisible->isChecked())
                continue;
            const int shapes = group->Markers().Count() + group->Pois().Count() + group->Lines().Count() +
                               group->Polygones().Count();
            const TGroupSettings* settings = fRefs.LayerSettings(layer);
            const QImage* picture =
                settings ? settings->GetStateBitmap(TGroupBitmapState::gbDefault) : nullptr;
            AddListItem(QStringLiteral("'%1' (%2, %3)").arg(layer->GroupName(), group->Name()).arg(shapes),
                        QStringLiteral("%1, zoom: %2 to %3")
                            .arg(shown ? QStringLiteral("visible") : QStringLiteral("not visible"))
                            .arg(group->MinZoom())
                            .arg(group->MaxZoom()),
                        fRefs.Layer(layer), picture ? *picture : QImage());
        }
    lbSubmenu->setUpdatesEnabled(true);
    {
        const QSignalBlocker blockVisible(cbLayersVisible);
        const QSignalBlocker blockNotVisible(cbLayersNotVisible);
        cbLayersVisible->setText(QStringLiteral("Visible layers (%1)").arg(visible));
        cbLayersNotVisible->setText(QStringLiteral("Not visible layers (%1)").arg(notVisible));
    }
    CompareLayersWithMap();
    FilterList(SearchBoxLayers->text());
    SearchBoxLayers->setFocus();
}

void TFormInspector::CompareLayersWithMap() {
    QStringList lines;
    const std::vector<TLayer*> none;
    const std::vector<TLayer*>& layers =
        fSettings && fSettings->Layers() ? fSettings->Layers()->Layers() : none;
    if (fShapes) {
        for (TECShapes* group : fShapes->Groups()) {
            bool found = false;
            for (const TLayer* layer : layers)
                found = found || layer->Shapes() == group;
            if (!found)
                lines << QStringLiteral("Shapes not found in Layers: %1").arg(group->Name());
        }
        for (const TLayer* layer : layers)
            if (!fShapes->FindGroup(layer->GroupType()))
                lines << QStringLiteral("Layer not found in Map.Groups: %1").arg(layer->GroupName());
    }
    if (lines.isEmpty())
        memoMismatches->appendPlainText(QStringLiteral("No mismatches between Layers and Map"));
    else
        memoMismatches->setPlainText(lines.join(u'\n'));
}

void TFormInspector::cbLayersFilterChange() {
    if (fListKind == TListKind::lkLayers)
        FillLayers();
}

void TFormInspector::FilterList(const QString& aText) {
    for (int i = 0; i < lbSubmenu->count(); ++i) {
        QListWidgetItem* item = lbSubmenu->item(i);
        const bool isHeader = !(item->flags() & Qt::ItemIsSelectable);
        item->setHidden(!isHeader && !aText.isEmpty() && !item->text().contains(aText, Qt::CaseInsensitive));
    }
}

void TFormInspector::SubmenuItemClick(QListWidgetItem* aItem) {
    if (!aItem)
        return;
    const int index = aItem->data(cTagRole).toInt();
    if (index < 0 || index >= static_cast<int>(fListTags.size()) || fListTags[index].IsNone())
        return;
    const TInspectorRef tag = fListTags[index];
    fDetailsBack = tiSubmenu;
    ShowPage(tiDetails);
    switch (tag.Kind()) {
    case TInspectorKind::ikRoute:
        DisplayRoute(tag.Get<TRoute>());
        break;
    case TInspectorKind::ikTrack:
        DisplayTrack(tag.Get<TTrack>());
        break;
    case TInspectorKind::ikLayer:
        DisplayLayer(tag.Get<TLayer>());
        break;
    case TInspectorKind::ikMap:
        DisplayMapDetails(tag.Get<TECNativeMap>());
        break;
    case TInspectorKind::ikOverlay:
        DisplayOverlay(tag.Get<TOverlay>());
        break;
    default:
        break;
    }
}

// Details -------------------------------------------------------------------------------------------

void TFormInspector::BeginDetails() {
    fMarkerNode = nullptr;
    Tree->ClearTree();
    fHold.Release();
    ResetAction();
}

void TFormInspector::SetPicture(QLabel* aImage, const QImage& aPicture) {
    const QImage& picture = aPicture.isNull() ? fImageMissing : aPicture;
    QPixmap pixmap = QPixmap::fromImage(picture);
    // Fitted when it is larger than the control, else shown at its own size in the centre.
    if (pixmap.width() > aImage->width() || pixmap.height() > aImage->height())
        pixmap = pixmap.scaled(aImage->size(), Qt::KeepAspectRatio, Qt::SmoothTransformation);
    aImage->setPixmap(pixmap);
}

void TFormInspector::ShowHeader(QLabel* aImage, QLabel* aTitle, const TInspectorHeader& aHeader) {
    aTitle->setText(aHeader.Title);
    if (aHeader.ShowPicture)
        SetPicture(aImage, aHeader.Picture);
    aImage->setVisible(aHeader.ShowPicture);
}

void TFormInspector::DisplayRoute(TRoute* aRoute) {
    BeginDetails();
    SetAction(QStringLiteral("Show file..."), TAction::acOpenInExplorer, fRefs.Route(aRoute));
    if (fRefs.RouteListed(aRoute))
        fHold.Hold(aRoute);
    ShowHeader(imageDetails, lblDetailsTitle, fDetails.FillRoute(*Tree, aRoute));
}

void TFormInspector::DisplayTrack(TTrack* aTrack) {
    BeginDetails();
    SetAction(QStringLiteral("Copy trackpoints"), TAction::acCopyTrackpoints, fRefs.Track(aTrack));
    if (fRefs.TrackListed(aTrack))
        fHold.Hold(aTrack);
    ShowHeader(imageDetails, lblDetailsTitle, fDetails.FillTrack(*Tree, aTrack));
}

void TFormInspector::DisplayLayer(TLayer* aLayer) {
    BeginDetails();
    SetAction(QStringLiteral("Show file..."), TAction::acOpenInExplorer, fRefs.Layer(aLayer));
    fCurrLayer = aLayer;
    QApplication::setOverrideCursor(Qt::WaitCursor);
    TInspectorHeader header;
    try {
        header = fDetails.FillLayer(*Tree, aLayer);
    } catch (const std::exception& e) {
        LogException(QStringLiteral("Inspector: layer not shown: %1").arg(ExceptionMessage(e)));
    }
    QApplication::restoreOverrideCursor();
    ShowHeader(imageDetails, lblDetailsTitle, header);
}

void TFormInspector::DisplayMapDetails(TECNativeMap* aMap) {
    BeginDetails();
    ShowHeader(imageDetails, lblDetailsTitle, fDetails.FillMap(*Tree, aMap));
}

void TFormInspector::DisplayOverlay(TOverlay* aOverlay) {
    BeginDetails();
    SetAction(QStringLiteral("Test server"), TAction::acOverlayTest, fRefs.Overlay(aOverlay));
    ShowHeader(imageDetails, lblDetailsTitle, fDetails.FillOverlay(*Tree, aOverlay));
}

void TFormInspector::FillMapDataGroups() {
    BeginDetails();
    ShowHeader(imageDetails, lblDetailsTitle, fDetails.FillMapGroups(*Tree));
}

void TFormInspector::DisplayMarker(TECShapeMarker* aMarker) {
    fMarkerTag = aMarker ? fRefs.Marker(aMarker) : TInspectorRef();
    ShowHeader(ImageDetails2, lblDetails2Title, fDetails.FillMarker(*Tree2, aMarker));
}

void TFormInspector::DisplayMarkerNode(QTreeWidgetItem* aNode) {
    fMarkerNode = aNode;
    DisplayMarker(aNode ? Tree->DataOf(aNode).Get<TECShapeMarker>() : nullptr);
}

void TFormInspector::TreeNodeClick(QTreeWidgetItem* aNode) {
    const TInspectorRef& data = Tree->DataOf(aNode);
    switch (data.Kind()) {
    case TInspectorKind::ikMarker:
        ShowPage(tiDetails2);
        DisplayMarkerNode(aNode);
        break;
    case TInspectorKind::ikPicture:
        if (Pages->currentWidget() == tiDetails)
            if (const QImage* picture = data.Get<QImage>())
                SetPicture(imageDetails, *picture);
        break;
    default:
        break;
    }
}

void TFormInspector::SearchBoxTreeChangeTracking(const QString& aText) {
    Tree->Search(aText);
}

void TFormInspector::imageDetailsClick() {
    QClipboard* clipboard = QGuiApplication::clipboard();
    if (clipboard && !imageDetails->pixmap().isNull())
        clipboard->setImage(imageDetails->pixmap().toImage());
}

void TFormInspector::btnPrevClick() {
    if (!fMarkerNode || !fMarkerNode->parent())
        return;
    QTreeWidgetItem* parent = fMarkerNode->parent();
    const int index = parent->indexOfChild(fMarkerNode);
    if (index > 0)
        DisplayMarkerNode(parent->child(index - 1));
}

void TFormInspector::btnNextClick() {
    if (!fMarkerNode || !fMarkerNode->parent())
        return;
    QTreeWidgetItem* parent = fMarkerNode->parent();
    const int index = parent->indexOfChild(fMarkerNode);
    if (index + 1 < parent->childCount())
        DisplayMarkerNode(parent->child(index + 1));
}

void TFormInspector::btnShowOnMapClick() {
    TECShapeMarker* marker = fMarkerTag.Get<TECShapeMarker>();
    if (!marker)
        return;
    if (fMap)
        fMap->setCenter(marker->Latitude(), marker->Longitude());
    if (fRefs.LayerListed(fCurrLayer))
        fCurrLayer->SetVisible(true);
}

void TFormInspector::btnHighlightClick() {
    TECShapeMarker* marker = fMarkerTag.Get<TECShapeMarker>();
    if (!marker)
        return;
    const double latitude = marker->Latitude();
    const double longitude = marker->Longitude();
    btnShowOnMapClick();
    if (!fShapes)
        return;
    TECShapePOI* cross = fShapes->Group(cInspectionGroup)->Pois().AddPoi(latitude, longitude);
    cross->SetPOIShape(TPOIShape::poiDiagCross);
    cross->setWidth(24);
    cross->setHeight(24);
    cross->SetColor(0xFFFF0000);
    cross->SetBorderColor(0xFFFF0000);
}

// SetMarker -------------------------------------------------------------------------------------------

void TFormInspector::SetMarker(TECShapeMarker* aMarker) {
    if (!aMarker)
        return;
    TECShapes* group = aMarker->getGroup();
    if (!group)
        fCurrLayer = nullptr;
    else if (auto* settings = dynamic_cast<TGroupSettings*>(group->Data()); settings && settings->Layer)
        fCurrLayer = dynamic_cast<TLayer*>(settings->Layer);
    const TInspectorRef marker = fRefs.Marker(aMarker);
    ShowPage(tiSubmenu);
    FillLayers();
    if (!fRefs.LayerListed(fCurrLayer))
        return;
    QListWidgetItem* item = nullptr;
    for (int i = 0; i < lbSubmenu->count() && !item; ++i) {
        const int tag = lbSubmenu->item(i)->data(cTagRole).toInt();
        if (tag >= 0 && tag < static_cast<int>(fListTags.size()) && fListTags[tag].Find() == fCurrLayer)
            item = lbSubmenu->item(i);
    }
    if (!item)
        return;
    lbSubmenu->setCurrentItem(item);
    lbSubmenu->scrollToItem(item);
    SubmenuItemClick(item);
    QTreeWidgetItem* node = Tree->FindByObject(marker.Find());
    if (!node)
        return;
    Tree->SelectNode(node);
    TreeNodeClick(node);
}

// Actions -------------------------------------------------------------------------------------------

void TFormInspector::ResetAction() {
    layoutActions->hide();
    btnAction->setText(QString());
    fAction = TAction::acNone;
    fActionTag = {};
}

void TFormInspector::SetAction(const QString& aCaption, TAction aAction, const TInspectorRef& aTag) {
    btnAction->setText(aCaption);
    fAction = aAction;
    fActionTag = aTag;
    layoutActions->show();
}

void TFormInspector::btnActionClick() {
    switch (fAction) {
    case TAction::acOpenInExplorer:
        DoOpenInExplorer();
        break;
    case TAction::acCopyTrackpoints:
        DoCopyTrackpoints();
        break;
    case TAction::acOverlayTest:
        DoOverlayTest();
        break;
    case TAction::acNone:
        break;
    }
}

void TFormInspector::DoOpenInExplorer() {
    QString filename;
    switch (fActionTag.Kind()) {
    case TInspectorKind::ikRoute:
        if (TRoute* route = fActionTag.Get<TRoute>())
            filename = route->FullFilename();
        break;
    case TInspectorKind::ikTrack:
        if (TTrack* track = fActionTag.Get<TTrack>())
            filename = track->FullFilename();
        break;
    case TInspectorKind::ikLayer:
        if (TLayer* layer = fActionTag.Get<TLayer>())
            filename = layer->GetFullFilename();
        break;
    default:
        break;
    }
    if (!filename.isEmpty())
        ShowInExplorer(filename);
}

void TFormInspector::DoCopyTrackpoints() {
    TTrack* track = fActionTag.Kind() == TInspectorKind::ikTrack ? fActionTag.Get<TTrack>() : nullptr;
    if (!track)
        return;
    // The shown track's body is held already; any other is loaded for the copy only.
    TInspectorBodyHold local(fRefs);
    if (!track->BodyLoaded())
        local.Hold(track);
    if (track->TrackPoints())
        track->TrackPoints()->CopyToClipboard();
}

void TFormInspector::DoOverlayTest() {
    TOverlay* overlay = fActionTag.Kind() == TInspectorKind::ikOverlay ? fActionTag.Get<TOverlay>() : nullptr;
    if (!overlay)
        return;
    if (OverlayTester)
        OverlayTester(this, overlay->Host());
    else
        Log(QStringLiteral("Inspector: no URL tester for %1").arg(overlay->Host()));
}

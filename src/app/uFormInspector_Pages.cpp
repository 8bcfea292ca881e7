// The inspector's pages as the user sees them: the menu, the list with its filters and the
// comparison memo, the details tree with its action row, and the marker page.

#include "uFormInspector.h"

#include "uDM_Language.h"
#include "uFMX.GraphicsUtils.h"
#include "uInspectorTree.h"
#include "uPalette.h"

#include <QCheckBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPainter>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSplitter>
#include <QStackedWidget>
#include <QStyledItemDelegate>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

// Takes a Dutch text in UTF-8 and passes it through InlineText. Captions written in English in
// this window do not go through it.
QString L(const char* aDutch) {
    return InlineText(QString::fromUtf8(aDutch));
}

constexpr int cDetailRole = TFormInspector::cDetailRole;

// A list item with its detail line in small grey text beneath the title.
class TDetailItemDelegate : public QStyledItemDelegate {
public:
    using QStyledItemDelegate::QStyledItemDelegate;
    // Rows without a detail line are painted as usual. The others are split: the standard painting
    // gets the upper part, and the detail text is drawn in what remains below.
    void paint(QPainter* aPainter, const QStyleOptionViewItem& aOption,
               const QModelIndex& aIndex) const override {
        const QString detail = aIndex.data(cDetailRole).toString();
        if (detail.isEmpty()) {
            QStyledItemDelegate::paint(aPainter, aOption, aIndex);
            return;
        }
        QStyleOptionViewItem top = aOption;
        // A row of 40 pixels gives the title 40 / 2 + 2 = 22. The detail rectangle starts on the
        // last of those, at 21, and has 19 pixels left.
        top.rect.setHeight(aOption.rect.height() / 2 + 2);
        QStyledItemDelegate::paint(aPainter, top, aIndex);
        QRect rect = aOption.rect;
        rect.setTop(top.rect.bottom());
        // With an icon the text starts at 28, which is the list's icon width of 24 plus 4, so it
        // lines up beside the icon. Without an icon only the 4 remain.
        rect.setLeft(rect.left() + (aIndex.data(Qt::DecorationRole).isNull() ? 4 : 28));
        // The view paints its other rows with the same painter, so the font and pen must not leak
        // out of this one.
        aPainter->save();
        QFont font = aOption.font;
        font = ScaledFont(font, 0.85);
        aPainter->setFont(font);
        aPainter->setPen(TPalette::InspectorText);
        aPainter->drawText(rect, Qt::AlignLeft | Qt::AlignVCenter, detail);
        aPainter->restore();
    }
    // Doubles the height for the second line, so 20 becomes 40. It has to use the same test as
    // paint, or a row would get two lines in the height of one.
    QSize sizeHint(const QStyleOptionViewItem& aOption, const QModelIndex& aIndex) const override {
        QSize size = QStyledItemDelegate::sizeHint(aOption, aIndex);
        if (!aIndex.data(cDetailRole).toString().isEmpty())
            size.setHeight(size.height() * 2);
        return size;
    }
};

// The rectangle runs from 2 to 45 and the pen is 3 wide, so the frame covers pixels 1 to 46 and
// leaves a margin of one pixel on each side of the 48.
QImage MakeImageMissing() {
    QImage image(48, 48, QImage::Format_ARGB32_Premultiplied);
    image.fill(TPalette::NeutralFill);
    QPainter painter(&image);
    painter.setPen(QPen(TPalette::InspectorFrame, 3));
    painter.drawRect(2, 2, 43, 43);
    painter.drawLine(8, 8, 39, 39);
    painter.drawLine(39, 8, 8, 39);
    return image;
}

// Only makes the button; each page connects it to its own way back.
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
    // Scaled after setting bold, so the label gets both from the one font.
    font = ScaledFont(font, 1.2);
    label->setFont(font);
    return label;
}

} // namespace

// Static because the constructor calls it in its initialiser list, before any page or widget of
// the window exists.
QImage TFormInspector::ImageMissing() {
    return MakeImageMissing();
}

// Pages -----------------------------------------------------------------------------------------

void TFormInspector::BuildMenuPage() {
    tiMenu = new QWidget(Pages);
    tiMenu->setObjectName(QStringLiteral("tiMenu"));
    auto* layout = new QVBoxLayout(tiMenu);
    layout->addWidget(TitleLabel(tiMenu, QStringLiteral("lblMenuTitle")));
    // The title is item 0 only because it was added to the layout first; a widget put before it
    // would make this cast wrong.
    static_cast<QLabel*>(layout->itemAt(0)->widget())->setText(L("Kies een item om de details te bekijken"));
    lbMenu = new QListWidget(tiMenu);
    lbMenu->setObjectName(QStringLiteral("lbMenu"));
    // The order is fixed: the click handler below goes by row number, and FillMap takes its title
    // from item 4.
    for (const char* text : {"Routes", "Track", "Gegevens", "Map groepen", "Map"})
        new QListWidgetItem(L(text), lbMenu);
    layout->addWidget(lbMenu, 1);
    connect(lbMenu, &QListWidget::itemClicked, this, [this](QListWidgetItem* aItem) {
        // The row decides and not the text, because the text has passed through InlineText and
        // need not be the one written above.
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

// Routes, tracks, layers and the map share this one page. ShowList sets its title and rows, and
// shows layoutFilter and layoutMismatches for the layers only.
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
    // Checked before the signals are connected, so building the page does not call
    // cbLayersFilterChange while the list is still missing.
    cbLayersVisible->setChecked(true);
    cbLayersNotVisible->setChecked(true);
    filter->addWidget(cbLayersVisible);
    filter->addWidget(cbLayersNotVisible);
    filter->addStretch();
    // A toggle rebuilds the list, unlike the search box below, which only hides rows.
    connect(cbLayersVisible, &QCheckBox::toggled, this, [this] { cbLayersFilterChange(); });
    connect(cbLayersNotVisible, &QCheckBox::toggled, this, [this] { cbLayersFilterChange(); });
    layout->addWidget(layoutFilter);

    SearchBoxLayers = new QLineEdit(tiSubmenu);
    SearchBoxLayers->setObjectName(QStringLiteral("SearchBoxLayers"));
    SearchBoxLayers->setClearButtonEnabled(true);
    // textChanged also reports changes made by the program, so the rows always follow what the box
    // contains.
    connect(SearchBoxLayers, &QLineEdit::textChanged, this,
            [this](const QString& aText) { FilterList(aText); });
    layout->addWidget(SearchBoxLayers);

    // When ShowList hides the comparison part, the splitter gives its space to the list.
    auto* splitter = new QSplitter(Qt::Vertical, tiSubmenu);
    lbSubmenu = new QListWidget(splitter);
    lbSubmenu->setObjectName(QStringLiteral("lbSubmenu"));
    // A view does not take ownership of its delegate, so the list is made its parent to have it
    // freed.
    lbSubmenu->setItemDelegate(new TDetailItemDelegate(lbSubmenu));
    // The indent of 28 in the delegate's paint rests on this width of 24.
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
    // Indexes 0 and 1 are the list and the comparison in the order added above; extra height is
    // shared 3 to 1 between them.
    splitter->setStretchFactor(0, 3);
    splitter->setStretchFactor(1, 1);
    layout->addWidget(splitter, 1);
    Pages->addWidget(tiSubmenu);
}

// Routes, tracks, layers, the map, its groups and overlays all use this page. The display methods
// refill its title, picture, tree and action row each time.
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
    // SetPicture measures against the label's size, so a fixed size makes the fitting independent
    // of the layout and of the picture shown before.
    imageDetails->setFixedSize(120, 120);
    imageDetails->setAlignment(Qt::AlignCenter);
    imageDetails->setToolTip(L("Klik afbeelding om naar klembord te kopieren"));
    // Needed for the copy on a click: eventFilter of the window turns the mouse release into
    // imageDetailsClick.
    imageDetails->installEventFilter(this);
    layout->addWidget(imageDetails, 0, Qt::AlignHCenter);
    SearchBoxTree = new QLineEdit(tiDetails);
    SearchBoxTree->setObjectName(QStringLiteral("SearchBoxTree"));
    SearchBoxTree->setClearButtonEnabled(true);
    // textEdited reports only what the user types, so a text set by the program starts no search
    // in the tree.
    connect(SearchBoxTree, &QLineEdit::textEdited, this,
            [this](const QString& aText) { SearchBoxTreeChangeTracking(aText); });
    layout->addWidget(SearchBoxTree);
    Tree = new TInspectorTree(tiDetails);
    Tree->setObjectName(QStringLiteral("Tree"));
    // The handler opens the marker page for a marker node and shows the picture of a picture node.
    Tree->OnNodeClick = [this](QTreeWidgetItem* aNode) { TreeNodeClick(aNode); };
    layout->addWidget(Tree, 1);
    layoutActions = new QWidget(tiDetails);
    auto* actions = new QHBoxLayout(layoutActions);
    actions->setContentsMargins(0, 0, 0, 0);
    btnAction = new QPushButton(layoutActions);
    btnAction->setObjectName(QStringLiteral("btnAction"));
    // One connection serves all actions; btnActionClick picks the one that SetAction stored last.
    connect(btnAction, &QPushButton::clicked, this, [this] { btnActionClick(); });
    actions->addStretch();
    actions->addWidget(btnAction);
    layout->addWidget(layoutActions);
    // The row appears only when SetAction fills it, so displays without an action show no empty
    // button.
    layoutActions->hide();
    Pages->addWidget(tiDetails);
}

// This page shows one marker at a time, and its buttons work on fMarkerNode and fMarkerTag, which
// DisplayMarkerNode sets.
void TFormInspector::BuildMarkerPage() {
    tiDetails2 = new QWidget(Pages);
    tiDetails2->setObjectName(QStringLiteral("tiDetails2"));
    auto* layout = new QVBoxLayout(tiDetails2);
    auto* top = new QHBoxLayout;
    Button1 = BackButton(tiDetails2, QStringLiteral("Button1"));
    // The page is opened from a node of Tree, so the way back is fixed and needs no counterpart of
    // fDetailsBack.
    connect(Button1, &QToolButton::clicked, this, [this] { ShowPage(tiDetails); });
    top->addWidget(Button1);
    lblDetails2Title = TitleLabel(tiDetails2, QStringLiteral("lblDetails2Title"));
    top->addWidget(lblDetails2Title, 1);
    layout->addLayout(top);
    ImageDetails2 = new QLabel(tiDetails2);
    ImageDetails2->setObjectName(QStringLiteral("ImageDetails2"));
    // The same size as imageDetails, but without the event filter, so a click on this picture
    // copies nothing.
    ImageDetails2->setFixedSize(120, 120);
    ImageDetails2->setAlignment(Qt::AlignCenter);
    layout->addWidget(ImageDetails2, 0, Qt::AlignHCenter);
    // Gets no OnNodeClick here, so its nodes do not lead on to another page.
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
    // The order in this list is the order of the buttons from left to right.
    for (QPushButton* button : {btnPrev, btnNext, btnShowOnMap, btnHighlight})
        buttons->addWidget(button);
    layout->addLayout(buttons);
    Pages->addWidget(tiDetails2);
}

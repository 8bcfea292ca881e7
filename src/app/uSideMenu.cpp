/*
 * Builds a drawer at the left of the window with three tabs: the main menu, one sub menu list
 * shared by settings and service, and an area for one page at a time. A click on a row looks up
 * its action or type, asks the owner for data through the hooks, and opens a page or fills the sub
 * menu. The back buttons remember the list and row they came from, so that row is selected again
 * on return. Place keeps drawer and shadow on the covered widget; hiding the drawer goes back to
 * the main menu and drops the page.
 */
#include "uSideMenu.h"

#include "uControlUtils.h"
#include "uDM_Language.h"
#include "uFrameSettings_custom.h"
#include "uGuardedCall.h"
#include "uLogging.h"
#include "uPalette.h"
#include "uSettingsFactory.h"
#include "uSettingsType_Helper.h"

#include <algorithm>

#include <QAbstractButton>
#include <QApplication>
#include <QEvent>
#include <QHBoxLayout>
#include <QIcon>
#include <QLabel>
#include <QListWidget>
#include <QMouseEvent>
#include <QPixmap>
#include <QPropertyAnimation>
#include <QScrollArea>
#include <QStackedWidget>
#include <QStyle>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

// Properties on the back buttons that hold the list and the row to select on return.
const char* const cBackList = "qfmxBackList";
const char* const cBackRow = "qfmxBackRow";
constexpr int cTypeRole = Qt::UserRole + 1;
constexpr int cBadgeRole = Qt::UserRole + 2;
constexpr int cNameRole = Qt::UserRole + 3;
// What a row shows besides its badge, to make it again with another one.
constexpr int cTitleRole = Qt::UserRole + 4;
constexpr int cDetailRole = Qt::UserRole + 5;
constexpr int cArrowRole = Qt::UserRole + 6;
constexpr int cFontRole = Qt::UserRole + 7;
constexpr int cTitleHeight = 50;
constexpr int cMainItemHeight = 45;
constexpr int cSubItemHeight = 56;

const QString cListStyle = QStringLiteral("QListWidget { background: %1; border: none; outline: none; }"
                                          "QListWidget::item { border-bottom: 1px solid %2; }"
                                          "QListWidget::item:selected { background: %3; }"
                                          "QListWidget::item:hover:!selected { background: %4; }")
                               .arg(CssColor(TPalette::White), CssColor(TPalette::MenuDivider),
                                    CssColor(TPalette::MenuSelected), CssColor(TPalette::MenuHover));

// The shadow over the chart while the drawer is open; a click on it closes the drawer.
class TDrawerShadow : public QWidget {
public:
    TDrawerShadow(QWidget* aParent, std::function<void()> aOnClick)
        : QWidget(aParent), fOnClick(std::move(aOnClick)) {
        setObjectName(QStringLiteral("MultiViewShadow"));
        // A plain widget subclass paints a style sheet background only with this attribute.
        setAttribute(Qt::WA_StyledBackground, true);
        setStyleSheet(QStringLiteral("#MultiViewShadow { background-color: rgba(0, 0, 0, 60); }"));
    }

protected:
    void mousePressEvent(QMouseEvent* aEvent) override {
        aEvent->accept();
        if (fOnClick)
            fOnClick();
    }

private:
    std::function<void()> fOnClick;
};

// A list row: title, optional detail line, badge and arrow; transparent so that the list's
// selection colour shows through.
QWidget* MakeRow(const QString& aTitle, const QString& aDetail, int aBadge, bool aArrow, int aFontPt) {
    // Made without a parent: the list takes ownership when SetRow hands the row to setItemWidget.
    auto* row = new QWidget;
    row->setAttribute(Qt::WA_TranslucentBackground, true);
    auto* layout = new QHBoxLayout(row);
    layout->setContentsMargins(16, 2, 10, 2);
    auto* texts = new QVBoxLayout;
    texts->setSpacing(0);
    auto* title = new QLabel(aTitle, row);
    // DoGotoSubmenu and Translate look this label up by its name, so a new name has to be changed
    // there too.
    title->setObjectName(QStringLiteral("text"));
    QFont font = title->font();
    font.setPointSize(aFontPt);
    title->setFont(font);
    texts->addWidget(title);
    if (!aDetail.isEmpty()) {
        auto* detail = new QLabel(aDetail, row);
        detail->setObjectName(QStringLiteral("detail"));
        detail->setStyleSheet(QStringLiteral("color: %1;").arg(CssColor(TPalette::MenuDetailText)));
        texts->addWidget(detail);
    }
    // The stretch gives the texts the free width and pushes badge and arrow to the right.
    layout->addLayout(texts, 1);
    // A badge of 0 or less gets no label; 99 shows as 99, and 100 as 99+.
    if (aBadge > 0) {
        auto* badge = new QLabel(aBadge > 99 ? QStringLiteral("99+") : QString::number(aBadge), row);
        badge->setObjectName(QStringLiteral("badgevalue"));
        badge->setAlignment(Qt::AlignCenter);
        badge->setMinimumSize(22, 20);
        badge->setStyleSheet(QStringLiteral("#badgevalue { background: %1; color: white; border-radius: "
                                            "10px; font-weight: bold; padding: 0 5px; }")
                                 .arg(CssColor(TPalette::Badge)));
        layout->addWidget(badge);
    }
    if (aArrow) {
        auto* arrow = new QLabel(QStringLiteral("\u203A"), row);
        arrow->setObjectName(QStringLiteral("accessory"));
        arrow->setStyleSheet(
            QStringLiteral("color: %1; font-size: 20px;").arg(CssColor(TPalette::MenuArrow)));
        layout->addWidget(arrow);
    }
    return row;
}

// Gives aItem of aList its row, remembering what it shows.
void SetRow(QListWidget* aList, QListWidgetItem* aItem, const QString& aTitle, const QString& aDetail,
            int aBadge, bool aArrow, int aFontPt) {
    aItem->setData(cTitleRole, aTitle);
    aItem->setData(cDetailRole, aDetail);
    aItem->setData(cArrowRole, aArrow);
    aItem->setData(cFontRole, aFontPt);
    aItem->setData(cBadgeRole, aBadge);
    // The row it replaces goes only once the event loop turns: off the screen at once.
    if (QWidget* old = aList->itemWidget(aItem))
        old->hide();
    aList->setItemWidget(aItem, MakeRow(aTitle, aDetail, aBadge, aArrow, aFontPt));
}

QToolButton* MakeToolButton(QWidget* aParent, const QString& aName, const QString& aText) {
    auto* button = new QToolButton(aParent);
    button->setObjectName(aName);
    button->setText(aText);
    button->setAutoRaise(true);
    button->setFocusPolicy(Qt::NoFocus);
    return button;
}

// The toolbar of a tab: back button and title.
QWidget* MakeToolbar(QWidget* aParent, QToolButton*& aBack, QLabel*& aTitle, const QString& aBackName,
                     const QString& aTitleName) {
    // Hands the button and title back through aBack and aTitle, so the caller can connect and fill
    // them; the title is empty until then.
    auto* bar = new QWidget(aParent);
    bar->setFixedHeight(44);
    bar->setAttribute(Qt::WA_StyledBackground, true);
    bar->setStyleSheet(QStringLiteral("background: %1;").arg(CssColor(TPalette::MenuBar)));
    auto* layout = new QHBoxLayout(bar);
    layout->setContentsMargins(4, 0, 8, 0);
    aBack = MakeToolButton(bar, aBackName, QStringLiteral("\u2039 ") + InlineText(QStringLiteral("Terug")));
    layout->addWidget(aBack);
    aTitle = new QLabel(bar);
    aTitle->setObjectName(aTitleName);
    QFont font = aTitle->font();
    font.setPointSize(13);
    font.setBold(true);
    aTitle->setFont(font);
    layout->addWidget(aTitle, 1);
    return bar;
}

QString MainItemText(const TMainMenuItem& aItem) {
    // An entry with an empty text shows the fixed name, which is not passed through InlineText.
    return *aItem.Text ? InlineText(QString::fromUtf8(aItem.Text)) : cNautiloftName;
}

const TMainMenuItem& MainItemOf(TMainMenuAction aAction) {
    for (const TMainMenuItem& item : MainMenuItems())
        if (item.Action == aAction)
            return item;
    // An action that is not in the table gives its first entry, so the table must not be empty.
    return MainMenuItems().front();
}

} // namespace

// The order matters: CreateTitle adds to the layout made just before it, the three tab methods add
// to tcMenu, and DoLinkMasterButton falls back on btnMaster, which therefore has to exist first.
// The master button and the shadow are children of the window, not of the drawer, so hiding the
// drawer does not hide them and its edges do not clip them.
TSideMenu::TSideMenu(QWidget* aWindow, QWidget* aCovered) : QFrame(aWindow), fCovered(aCovered) {
    setObjectName(QStringLiteral("MultiView"));
    setAttribute(Qt::WA_StyledBackground, true);
    setStyleSheet(QStringLiteral("#MultiView { background: %1; border-right: 1px solid %2; }")
                      .arg(CssColor(TPalette::White), CssColor(TPalette::MenuBorder)));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    CreateTitle();
    tcMenu = new QStackedWidget(this);
    tcMenu->setObjectName(QStringLiteral("tcMenu"));
    layout->addWidget(tcMenu, 1);
    CreateMenuTab();
    CreateSubMenuTab();
    CreateSettingsTab();
    tcMenu->setCurrentWidget(tiMenu);

    btnMaster = MakeToolButton(aWindow, QStringLiteral("btnMaster"), QStringLiteral("\u2630"));
    btnMaster->hide();
    DoLinkMasterButton(nullptr);

    fShadow = new TDrawerShadow(aWindow, [this] { HideMaster(); });
    fShadow->hide();
    fAnimation = new QPropertyAnimation(this, "pos", this);
    fAnimation->setDuration(cSlideMs);
    // This comes at the end of both directions; only when the drawer is closed does the clean-up
    // follow.
    connect(fAnimation, &QPropertyAnimation::finished, this, [this] {
        if (!fShowed)
            Hidden();
    });
    hide();
    // Moves and resizes of the covered widget then reach eventFilter, which calls Place.
    if (fCovered)
        fCovered->installEventFilter(this);
    Place();
}

TSideMenu::~TSideMenu() {
    if (fCovered)
        fCovered->removeEventFilter(this);
}

void TSideMenu::CreateTitle() {
    layoutMV_Title = new QWidget(this);
    layoutMV_Title->setObjectName(QStringLiteral("layoutMV_Title"));
    // 56 pixels less the margins of 3 above and below leave 50, enough for the 48 pixel picture.
    layoutMV_Title->setFixedHeight(cTitleHeight + 6);
    auto* layout = new QHBoxLayout(layoutMV_Title);
    layout->setContentsMargins(6, 3, 6, 3);
    imgApp = new QLabel(layoutMV_Title);
    imgApp->setObjectName(QStringLiteral("imgApp"));
    imgApp->setFixedSize(48, 48);
    const QIcon icon = QApplication::windowIcon();
    imgApp->setPixmap(icon.pixmap(48, 48));
    // Without a program icon the title keeps the place.
    imgApp->setVisible(!icon.isNull());
    layout->addWidget(imgApp);
    auto* texts = new QVBoxLayout;
    texts->setSpacing(0);
    lblTitle = new QLabel(QStringLiteral("Quillmeres"), layoutMV_Title);
    lblTitle->setObjectName(QStringLiteral("lblTitle"));
    QFont font = lblTitle->font();
    font.setPointSize(15);
    font.setBold(true);
    lblTitle->setFont(font);
    texts->addWidget(lblTitle);
    lblMicroMsg = new QLabel(layoutMV_Title);
    lblMicroMsg->setObjectName(QStringLiteral("lblMicroMsg"));
    lblMicroMsg->setStyleSheet(QStringLiteral("color: %1;").arg(CssColor(TPalette::MenuDetailText)));
    lblMicroMsg->hide();
    texts->addWidget(lblMicroMsg);
    layout->addLayout(texts, 1);
    btnCloseMaster =
        MakeToolButton(layoutMV_Title, QStringLiteral("btnCloseMaster"), QStringLiteral("\u2715"));
    btnCloseMaster->setProperty("StyleLookup", QStringLiteral("stoptoolbutton"));
    connect(btnCloseMaster, &QToolButton::clicked, this, [this] { HideMaster(); });
    layout->addWidget(btnCloseMaster);
    this->layout()->addWidget(layoutMV_Title);
}

void TSideMenu::CreateMenuTab() {
    tiMenu = new QWidget(tcMenu);
    tiMenu->setObjectName(QStringLiteral("tiMenu"));
    tiMenu->setAutoFillBackground(true);
    auto* outer = new QVBoxLayout(tiMenu);
    outer->setContentsMargins(0, 0, 0, 0);
    sbMenu = new QScrollArea(tiMenu);
    sbMenu->setObjectName(QStringLiteral("sbMenu"));
    // The content follows the width of the area, and the area scrolls dashboard and menu together;
    // lbMenu itself has a fixed height and no scroll bars.
    sbMenu->setWidgetResizable(true);
    sbMenu->setFrameShape(QFrame::NoFrame);
    auto* content = new QWidget(sbMenu);
    content->setObjectName(QStringLiteral("sbMenuContent"));
    content->setStyleSheet(
        QStringLiteral("#sbMenuContent { background: %1; }").arg(CssColor(TPalette::White)));
    auto* layout = new QVBoxLayout(content);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layoutDashboard = new QWidget(content);
    layoutDashboard->setObjectName(QStringLiteral("layoutDashboard"));
    auto* dashboard = new QVBoxLayout(layoutDashboard);
    dashboard->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(layoutDashboard);
    lbMenu = new QListWidget(content);
    lbMenu->setObjectName(QStringLiteral("lbMenu"));
    lbMenu->setStyleSheet(cListStyle);
    lbMenu->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    lbMenu->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    lbMenu->setFocusPolicy(Qt::NoFocus);
    layout->addWidget(lbMenu);
    layout->addStretch(1);
    sbMenu->setWidget(content);
    outer->addWidget(sbMenu);
    tcMenu->addWidget(tiMenu);
    FillMainMenu();
    connect(lbMenu, &QListWidget::itemClicked, this, [this](QListWidgetItem* aItem) {
        RunLogged("TFormMain.lbMenuItemClick", [&] { MainMenuClicked(aItem); });
    });
}

// Rows follow the order of MainMenuItems, on which MainMenuClicked relies to find the entry from
// the row number. Clearing the list destroys the former items, so pointers to them must not be
// kept across a call.
void TSideMenu::FillMainMenu() {
    lbMenu->clear();
    for (const TMainMenuItem& entry : MainMenuItems()) {
        auto* item = new QListWidgetItem(lbMenu);
        item->setData(cNameRole, QString::fromUtf8(entry.Name));
        item->setData(cTypeRole, static_cast<int>(entry.Type));
        item->setSizeHint(QSize(cWidth, cMainItemHeight));
        SetRow(lbMenu, item, MainItemText(entry), {}, 0, true, 16);
    }
    // Tall enough for all rows, so the list need not scroll: six entries give 6 * 45 + 2 = 272
    // pixels.
    lbMenu->setFixedHeight(lbMenu->count() * cMainItemHeight + 2);
}

void TSideMenu::CreateSubMenuTab() {
    tiSubMenu = new QWidget(tcMenu);
    tiSubMenu->setObjectName(QStringLiteral("tiSubMenu"));
    tiSubMenu->setAutoFillBackground(true);
    auto* layout = new QVBoxLayout(tiSubMenu);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(MakeToolbar(tiSubMenu, btnBack1, lblSubMenu, QStringLiteral("btnBack1"),
                                  QStringLiteral("lblSubMenu")));
    lbSubMenu = new QListWidget(tiSubMenu);
    lbSubMenu->setObjectName(QStringLiteral("lbSubMenu"));
    lbSubMenu->setStyleSheet(cListStyle);
    lbSubMenu->setFocusPolicy(Qt::NoFocus);
    layout->addWidget(lbSubMenu, 1);
    tcMenu->addWidget(tiSubMenu);
    connect(btnBack1, &QToolButton::clicked, this, [this] { DoGotoMenu(btnBack1); });
    connect(lbSubMenu, &QListWidget::itemClicked, this, [this](QListWidgetItem* aItem) {
        RunLogged("TFormMain.ShowSettingsDetails", [&] { SubMenuClicked(aItem); });
    });
}

void TSideMenu::CreateSettingsTab() {
    tiSettingsArea = new QWidget(tcMenu);
    tiSettingsArea->setObjectName(QStringLiteral("tiSettingsArea"));
    tiSettingsArea->setAutoFillBackground(true);
    auto* layout = new QVBoxLayout(tiSettingsArea);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(MakeToolbar(tiSettingsArea, btnBack2, lblSettings, QStringLiteral("btnBack2"),
                                  QStringLiteral("lblSettings")));
    layoutSettings = new QWidget(tiSettingsArea);
    layoutSettings->setObjectName(QStringLiteral("layoutSettings"));
    auto* area = new QVBoxLayout(layoutSettings);
    area->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(layoutSettings, 1);
    tcMenu->addWidget(tiSettingsArea);
    // The page goes before the click is handled, so that its last handlers run while it
    // still exists and nothing of it is shown on the way back.
    btnBack2->installEventFilter(this);
    connect(btnBack2, &QToolButton::clicked, this, [this] {
        // Set by the method that opened the page: ShowPage leads back to the main menu,
        // ShowSettingsDetails to the sub menu.
        if (fBack2ToSubmenu)
            DoGotoSubmenu(btnBack2);
        else
            DoGotoMenu(btnBack2);
    });
}

// The drawer ---------------------------------------------------------------------------------

bool TSideMenu::eventFilter(QObject* aWatched, QEvent* aEvent) {
    if (aWatched == fCovered && (aEvent->type() == QEvent::Resize || aEvent->type() == QEvent::Move))
        Place();
    else if (aWatched == btnBack2 && aEvent->type() == QEvent::MouseButtonRelease)
        RemoveCurrSettingsFrame(); // btnBack2MouseUp
    return QFrame::eventFilter(aWatched, aEvent);
}

void TSideMenu::Place() {
    if (!fCovered)
        return;
    const QRect area = fCovered->geometry();
    // No wider than the covered widget, and not negative if that has no width.
    const int w = std::min(cWidth, std::max(0, area.width()));
    // During a slide the animation owns the position, so only the size is changed; moving the
    // drawer here would fight with it. At rest a closed drawer lies its own width to the left:
    // with the area at x 0 and a width of 300, at x -300.
    const bool sliding = fAnimation && fAnimation->state() == QAbstractAnimation::Running;
    if (!sliding)
        setGeometry(area.x() - (fShowed ? 0 : w), area.y(), w, area.height());
    else
        resize(w, area.height());
    if (fShadow)
        fShadow->setGeometry(area);
}

void TSideMenu::ShowMaster() {
    if (fShowed)
        return;
    Log(QStringLiteral("Show Master"));
    // The hook runs before the drawer is shown, so the owner can refresh what it will display.
    if (OnStartShowing)
        RunLogged("TFormMain.MultiViewStartShowing", [&] { OnStartShowing(); });
    fShowed = true;
    Slide(true);
}

void TSideMenu::HideMaster() {
    if (!fShowed)
        return;
    // Changed before the slide starts, because the handler at the end of the animation reads it.
    fShowed = false;
    Slide(false);
}

void TSideMenu::Slide(bool aIn) {
    Place();
    const QRect area = fCovered ? fCovered->geometry() : geometry();
    const QPoint shown(area.x(), area.y());
    const QPoint hidden(area.x() - width(), area.y());
    // A slide stopped halfway does not emit finished, so reopening a closing drawer does not run
    // the clean-up.
    fAnimation->stop();
    if (aIn) {
        // The shadow is raised first and the drawer after it, so the drawer lies on top. On the
        // way out neither is hidden until Hidden runs.
        fShadow->show();
        fShadow->raise();
        show();
        raise();
    }
    fAnimation->setStartValue(pos());
    fAnimation->setEndValue(aIn ? shown : hidden);
    // A window not on screen has nothing to animate: the drawer is where it ends at once.
    if (!window()->isVisible()) {
        move(aIn ? shown : hidden);
        // No animation runs here, so its finished signal cannot make this call.
        if (!aIn)
            Hidden();
        return;
    }
    fAnimation->start();
}

void TSideMenu::Hidden() {
    hide();
    fShadow->hide();
    // MultiViewHidden: back on the main menu at once, then the owner's clean-up and the page,
    // each on its own so that one failure does not keep the other from running.
    tcMenu->setCurrentWidget(tiMenu);
    // The owner's hook comes before the page is removed, so CurrSettings still returns an open
    // page inside it.
    if (OnHidden)
        RunLogged("TFormMain.MultiViewHidden", [&] { OnHidden(); });
    RunLogged("TFormMain.MultiViewHidden", [&] { RemoveCurrSettingsFrame(); });
}

QAbstractButton* TSideMenu::MasterButton() const {
    return fMasterButton.data();
}

TFrameSettings_Custom* TSideMenu::CurrSettings() const {
    return fCurrSettings.data();
}

void TSideMenu::DoLinkMasterButton(QAbstractButton* aControl) {
    // The former button must let go first: otherwise it would still work the drawer, and a button
    // linked twice would open and close it in one click.
    if (fMasterButton)
        disconnect(fMasterButton, &QAbstractButton::clicked, this, nullptr);
    fMasterButton = aControl ? aControl : btnMaster;
    btnMaster->setVisible(!aControl && btnMaster->parentWidget() && btnMaster->parentWidget()->isVisible());
    connect(fMasterButton, &QAbstractButton::clicked, this, [this] {
        if (fShowed)
            HideMaster();
        else
            ShowMaster();
    });
}

// Navigation ---------------------------------------------------------------------------------

void TSideMenu::LeaveArea(QWidget* aTab) {
    // The page stops being current at once, but it is deleted only in the callback given to
    // GotoTabAsync, so it outlives the start of the tab change. The lambda holds a QPointer, which
    // is null if the page has gone by then.
    QPointer<TFrameSettings_Custom> page = fCurrSettings;
    fCurrSettings.clear();
    if (page)
        page->clearFocus();
    GotoTabAsync(aTab, [page] {
        if (page)
            page->deleteLater();
    });
}

void TSideMenu::GotoMenu() {
    // The dashboard refreshes itself through the owner's start-showing hook as well.
    LeaveArea(tiMenu);
}

void TSideMenu::GotoSubmenu() {
    LeaveArea(tiSubMenu);
}

void TSideMenu::GotoMenuArea() {
    GotoTabAsync(tiSettingsArea);
}

void TSideMenu::SetBackTarget(QAbstractButton* aButton, QListWidgetItem* aItem) {
    // The list and row number are stored instead of the item, because Translate and FillSubMenu
    // destroy and remake items. The row can still be used after that, while an item pointer would
    // dangle. A null aItem clears the target: no list, row -1.
    aButton->setProperty(cBackList, aItem ? QVariant::fromValue<QObject*>(aItem->listWidget()) : QVariant());
    aButton->setProperty(cBackRow, aItem ? aItem->listWidget()->row(aItem) : -1);
}

void TSideMenu::ReSelect(QAbstractButton* aSender) {
    if (!aSender)
        return;
    auto* list = qobject_cast<QListWidget*>(aSender->property(cBackList).value<QObject*>());
    const int row = aSender->property(cBackRow).isValid() ? aSender->property(cBackRow).toInt() : -1;
    // The list may have been refilled with fewer rows since: row 5 of a list that now has 4 is
    // passed over.
    if (list && row >= 0 && row < list->count()) {
        list->clearSelection();
        list->item(row)->setSelected(true);
        list->setCurrentRow(row);
    }
    // Used once: the target is forgotten, so a second call leaves the selection alone.
    SetBackTarget(aSender, nullptr);
}

void TSideMenu::DoGotoMenu(QAbstractButton* Sender) {
    ReSelect(Sender);
    GotoMenu();
}

void TSideMenu::DoGotoSubmenu(QAbstractButton* Sender) {
    // The language may have changed while the page was open.
    for (int i = 0; i < lbSubMenu->count(); ++i) {
        // The title is made again from the type stored in the item; an item without a row widget
        // is left as it is.
        QListWidgetItem* item = lbSubMenu->item(i);
        if (auto* text = lbSubMenu->itemWidget(item)
                             ? lbSubMenu->itemWidget(item)->findChild<QLabel*>(QStringLiteral("text"))
                             : nullptr)
            text->setText(
                TSettingsTypeHelper::ToString(static_cast<TSettingsType>(item->data(cTypeRole).toInt())));
    }
    ReSelect(Sender);
    GotoSubmenu();
}

// Looks only at what the sub menu holds now: after the service menu was filled, settings types not
// in it give null. Of several items with one type the first is returned.
QListWidgetItem* TSideMenu::MenuitemByType(TSettingsType aType) const {
    for (int i = 0; i < lbSubMenu->count(); ++i)
        if (lbSubMenu->item(i)->data(cTypeRole).toInt() == static_cast<int>(aType))
            return lbSubMenu->item(i);
    return nullptr;
}

// Compares the entry's fixed name, with case, and not the shown text, so the result does not
// depend on the language.
QListWidgetItem* TSideMenu::MainMenuItem(const QString& aName) const {
    for (int i = 0; i < lbMenu->count(); ++i)
        if (lbMenu->item(i)->data(cNameRole).toString() == aName)
            return lbMenu->item(i);
    return nullptr;
}

// The menus ----------------------------------------------------------------------------------

void TSideMenu::MainMenuClicked(QListWidgetItem* aItem) {
    if (!aItem)
        return;
    // A row of -1 becomes a huge number when made unsigned, so the one test below refuses it as
    // well.
    const std::size_t index = static_cast<std::size_t>(lbMenu->row(aItem));
    if (index >= MainMenuItems().size())
        return;
    const TMainMenuItem& entry = MainMenuItems()[index];
    LogUsage(QStringLiteral("User choose ") + QString::fromUtf8(entry.Name));
    switch (entry.Action) {
    case TMainMenuAction::mmaPage: {
        TObject* object = OnObjectOf ? OnObjectOf(entry.Type) : nullptr;
        ShowPage(aItem, entry.Type, object, MainItemText(entry));
        return;
    }
    case TMainMenuAction::mmaNotices:
        if (OnNotices)
            OnNotices();
        return;
    case TMainMenuAction::mmaSettings:
        ShowSettingsSubMenu();
        return;
    case TMainMenuAction::mmaService:
        ShowServiceSubMenu(OnServiceState ? OnServiceState() : TServiceMenuState());
        return;
    case TMainMenuAction::mmaQuit:
        if (OnQuit)
            OnQuit();
        return;
    }
}

void TSideMenu::ShowSettingsSubMenu() {
    const TMainMenuItem& item = MainItemOf(TMainMenuAction::mmaSettings);
    FillSubMenu(MainItemText(item), SettingsSubMenuEntries(), true,
                MainMenuItem(QString::fromUtf8(item.Name)));
}

void TSideMenu::ShowServiceSubMenu(const TServiceMenuState& aState) {
    const TMainMenuItem& item = MainItemOf(TMainMenuAction::mmaService);
    FillSubMenu(MainItemText(item), ServiceSubMenuEntries(aState), false,
                MainMenuItem(QString::fromUtf8(item.Name)));
}

// Fills the one list that settings and service share, so the former content goes. aSettingsStyle
// chooses the item names and the taller rows; aBackTo is the main menu row that the back button
// selects again, or null for none.
void TSideMenu::FillSubMenu(const QString& aTitle, const std::vector<TSubMenuEntry>& aEntries,
                            bool aSettingsStyle, QListWidgetItem* aBackTo) {
    lbSubMenu->setUpdatesEnabled(false);
    lbSubMenu->clear();
    for (const TSubMenuEntry& entry : aEntries) {
        auto* item = new QListWidgetItem(lbSubMenu);
        const int index = lbSubMenu->row(item);
        // The number is the row counted from 0, so the third service entry is itemService_2.
        item->setData(cNameRole,
                      (aSettingsStyle ? QStringLiteral("itemSettings_%1") : QStringLiteral("itemService_%1"))
                          .arg(index));
        item->setData(cTypeRole, static_cast<int>(entry.Type));
        item->setData(cBadgeRole, entry.Badge);
        item->setSizeHint(QSize(cWidth, aSettingsStyle ? cSubItemHeight : cMainItemHeight));
        const QString detail = entry.Detail.isEmpty() ? QString() : InlineText(entry.Detail);
        SetRow(lbSubMenu, item, TSettingsTypeHelper::ToString(entry.Type), detail, entry.Badge,
               entry.Type != TSettingsType::stNone, 14);
    }
    lbSubMenu->setUpdatesEnabled(true);
    lblSubMenu->setText(aTitle);
    SetBackTarget(btnBack1, aBackTo);
    GotoSubmenu();
}

int TSideMenu::ItemBadge(const QListWidgetItem* aItem) {
    return aItem ? aItem->data(cBadgeRole).toInt() : 0;
}

void TSideMenu::SetItemBadge(QListWidgetItem* aItem, int aBadge) {
    if (!aItem || !aItem->listWidget())
        return;
    // Negative counts are shown as none: -3 becomes 0.
    const int badge = std::max(aBadge, 0);
    // Nothing to do if the row already shows this badge; an item without a row widget is still
    // given one.
    if (ItemBadge(aItem) == badge && aItem->listWidget()->itemWidget(aItem))
        return;
    // The whole row is made again from the data SetRow stored, since a row with badge 0 has no
    // label to write into.
    SetRow(aItem->listWidget(), aItem, aItem->data(cTitleRole).toString(),
           aItem->data(cDetailRole).toString(), badge, aItem->data(cArrowRole).toBool(),
           aItem->data(cFontRole).toInt());
}

void TSideMenu::SubMenuClicked(QListWidgetItem* aItem) {
    if (!aItem)
        return;
    const auto type = static_cast<TSettingsType>(aItem->data(cTypeRole).toInt());
    LogUsage(QStringLiteral("User choose ") + aItem->data(cNameRole).toString());
    ShowSettingsDetails(aItem, type, OnObjectOf ? OnObjectOf(type) : nullptr);
}

// The settings area --------------------------------------------------------------------------

void TSideMenu::RemoveCurrSettingsFrame() {
    QPointer<TFrameSettings_Custom> page = fCurrSettings;
    // Cleared before the page is touched, so that handlers run by the hiding find no current page,
    // and a nested call returns at once.
    fCurrSettings.clear();
    if (!page)
        return;
    page->clearFocus();
    page->hide();
    // Deleted from the event loop, because this can be reached while an event is still being
    // handled, as through eventFilter.
    page->deleteLater();
}

// Replaces the open page by one from SettingsFactory and returns null if there is none for aType,
// or if what it made is not a TFrameSettings_Custom.
TFrameSettings_Custom* TSideMenu::OpenPage(QListWidgetItem* aSender, TSettingsType aType, TObject* aObject) {
    RemoveCurrSettingsFrame();
    TSettingsPage* made = SettingsFactory(layoutSettings, aType, aObject);
    auto* page = dynamic_cast<TFrameSettings_Custom*>(made);
    if (!page) {
        delete made;
        // A page type whose page is not there: the area stays empty under its title.
        Log(QStringLiteral("TFormMain.ShowSettingsDetails: no page for ") +
                TSettingsTypeHelper::DutchTitle(aType),
            TLogLevel::llWarning);
        return nullptr;
    }
    // Set before OnWirePage, so CurrSettings already gives the new page inside the hook.
    fCurrSettings = page;
    // Added only if the factory has not already put it into this layout.
    if (layoutSettings->layout()->indexOf(page) < 0)
        layoutSettings->layout()->addWidget(page);
    if (OnWirePage)
        OnWirePage(page, aType, aSender);
    return page;
}

TFrameSettings_Custom* TSideMenu::ShowPage(QListWidgetItem* aSender, TSettingsType aType, TObject* aObject,
                                           const QString& aTitle) {
    // Comes before the test of aSender, so a call with null still closes the open page.
    RemoveCurrSettingsFrame();
    if (!aSender)
        return nullptr;
    TFrameSettings_Custom* page = OpenPage(aSender, aType, aObject);
    lblSettings->setText(aTitle);
    btnBack2->setVisible(true);
    fBack2ToSubmenu = false;
    SetBackTarget(btnBack2, aSender);
    // Called also when no page could be made, so the hook must accept a null page.
    if (OnPageShown)
        OnPageShown(page, aType);
    GotoMenuArea();
    return page;
}

TFrameSettings_Custom* TSideMenu::ShowSettingsDetails(QListWidgetItem* aSender, TSettingsType aType,
                                                      TObject* aObject) {
    TFrameSettings_Custom* page = OpenPage(aSender, aType, aObject);
    lblSettings->setText(TSettingsTypeHelper::ToString(aType));
    // Without a sender there is no menu row to return to, so the back button is hidden; the page
    // then goes when the drawer closes.
    btnBack2->setVisible(aSender != nullptr);
    fBack2ToSubmenu = true;
    SetBackTarget(btnBack2, aSender);
    GotoMenuArea();
    // Opens the drawer if it is closed, as for a call from outside the menu; in an open drawer it
    // does nothing.
    ShowMaster();
    return page;
}

// Texts --------------------------------------------------------------------------------------

void TSideMenu::Translate() {
    // Only the row number outlives FillMainMenu, which makes new items.
    const int selected = lbMenu->currentRow();
    FillMainMenu();
    if (selected >= 0)
        lbMenu->setCurrentRow(selected);
    const QString back = QStringLiteral("\u2039 ") + InlineText(QStringLiteral("Terug"));
    btnBack1->setText(back);
    btnBack2->setText(back);
    // The sub menu title is copied from the selected main row, already in the new language; with
    // no row selected it stays. The rows of the sub menu are renewed by DoGotoSubmenu.
    if (QListWidgetItem* item = lbMenu->currentItem())
        if (QWidget* row = lbMenu->itemWidget(item))
            if (auto* text = row->findChild<QLabel*>(QStringLiteral("text")))
                lblSubMenu->setText(text->text());
    if (fCurrSettings)
        lblSettings->setText(TSettingsTypeHelper::ToString(fCurrSettings->SettingsType()));
}

void TSideMenu::SetMicroMessage(const QString& aText, const QImage& aPicture) {
    layoutMV_Title->setUpdatesEnabled(false);
    lblMicroMsg->setText(aText);
    lblMicroMsg->setVisible(!aText.isEmpty());
    const QIcon icon = QApplication::windowIcon();
    // A picture is shown only together with a text. It is fitted into 48 by 48 with its
    // proportions kept, so 96 by 48 becomes 48 by 24. An empty text brings the program icon back,
    // or hides the label if there is none.
    if (!aText.isEmpty() && !aPicture.isNull()) {
        imgApp->setPixmap(QPixmap::fromImage(
            aPicture.scaled(imgApp->size(), Qt::KeepAspectRatio, Qt::SmoothTransformation)));
        imgApp->setVisible(true);
    } else {
        imgApp->setPixmap(icon.pixmap(48, 48));
        imgApp->setVisible(!icon.isNull());
    }
    layoutMV_Title->setUpdatesEnabled(true);
}

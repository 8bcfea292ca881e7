/*
 * Shows a set of named image lists in one window with two stacked pages, one with the list names
 * and one with the pictures of a chosen list. ShowFor makes or reuses the window, hands the array
 * to SetImageLists and brings the window to the front. Each row of the lists page carries its
 * index into fLists, and a click turns that index back into an entry that ShowList expands. The
 * rows and fLists must therefore be replaced together.
 */
#include "uFormImageListViewer.h"

#include "uDM_Language.h"
#include "uFormat.h"
#include "uGuardedCall.h"
#include "uPalette.h"

#include <QLabel>
#include <QListWidget>
#include <QPainter>
#include <QPointer>
#include <QPushButton>
#include <QStackedWidget>
#include <QVBoxLayout>

namespace {

// Becomes null by itself when the viewer is destroyed, so Instance returns null after that and
// ShowFor makes a new one.
QPointer<TFormImageListViewer> gFormImageListViewer;

// The list's index in the viewer's array, kept on each item of the lists page.
constexpr int cListRole = Qt::UserRole + 1;

// The pen is 3 wide and centred on 2 and 30, so the frame runs from 0.5 to 31.5 and just fits the
// 32 pixels.
QImage MissingImagePicture() {
    QImage image(32, 32, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(QPen(TPalette::ImageListCross, 3));
    painter.drawRect(2, 2, 28, 28);
    painter.drawLine(6, 6, 26, 26);
    painter.drawLine(26, 6, 6, 26);
    return image;
}

} // namespace

TFormImageListViewer::TFormImageListViewer(QWidget* aOwner) : QWidget(aOwner, Qt::Window) {
    setWindowTitle(QStringLiteral("Imagelists viewer"));
    setAttribute(Qt::WA_DeleteOnClose);
    resize(360, 480);
    imageMissing = MissingImagePicture();

    tcPages = new QStackedWidget(this);
    (new QVBoxLayout(this))->addWidget(tcPages);
    layout()->setContentsMargins(0, 0, 0, 0);

    tiLists = new QWidget(tcPages);
    auto* listsLayout = new QVBoxLayout(tiLists);
    listsLayout->addWidget(
        new QLabel(InlineText(QStringLiteral("Kies een lijst om de images te bekijken")), tiLists));
    lbLists = new QListWidget(tiLists);
    listsLayout->addWidget(lbLists);
    tcPages->addWidget(tiLists);

    tiList = new QWidget(tcPages);
    auto* listLayout = new QVBoxLayout(tiList);
    btnBack = new QPushButton(InlineText(QStringLiteral("Terug")), tiList);
    lblSubmenuTitle = new QLabel(tiList);
    listLayout->addWidget(btnBack, 0, Qt::AlignLeft);
    listLayout->addWidget(lblSubmenuTitle);
    lbList = new QListWidget(tiList);
    // 50 - 8 gives icons of 42 pixels, which leaves 4 pixels above and below in a row.
    lbList->setIconSize(QSize(cItemHeight - 8, cItemHeight - 8));
    listLayout->addWidget(lbList);
    tcPages->addWidget(tiList);

    // Both lists share this handler. The inner lambda holds aItem by reference, so it may run only
    // before this handler returns.
    const auto clicked = [this](QListWidgetItem* aItem) {
        RunLogged("TFormImageListViewer.lbListsItemClick", [&] { lbListsItemClick(aItem); });
    };
    connect(lbLists, &QListWidget::itemClicked, this, clicked);
    connect(lbList, &QListWidget::itemClicked, this, clicked);
    connect(btnBack, &QPushButton::clicked, this, [this] { btnBackClick(); });
}

TFormImageListViewer* TFormImageListViewer::Instance() {
    return gFormImageListViewer.data();
}

// aOwner counts only when a viewer has to be made; an existing one keeps the owner it has.
TFormImageListViewer* TFormImageListViewer::ShowFor(QWidget* aOwner, const TImageListsArray& aLists) {
    if (!gFormImageListViewer)
        gFormImageListViewer = new TFormImageListViewer(aOwner);
    gFormImageListViewer->SetImageLists(aLists);
    // A viewer shown already starts over on the lists page: the lists were replaced.
    gFormImageListViewer->tcPages->setCurrentWidget(gFormImageListViewer->tiLists);
    gFormImageListViewer->show();
    gFormImageListViewer->raise();
    return gFormImageListViewer.data();
}

void TFormImageListViewer::SetImageLists(const TImageListsArray& aLists) {
    // The copied entries share ownership of their image lists, so the pictures stay alive as long
    // as the viewer keeps them.
    fLists = aLists;
    lbLists->setUpdatesEnabled(false);
    lbLists->clear();
    for (std::size_t i = 0; i < fLists.size(); ++i) {
        // The arrow says that the item opens a page.
        auto* item = new QListWidgetItem(fLists[i].Name + QStringLiteral("  \u203A"), lbLists);
        item->setSizeHint(QSize(0, cItemHeight));
        // The index survives as data, so the click does not depend on the name, and two lists may
        // have the same name.
        item->setData(cListRole, qlonglong(i));
    }
    lbLists->setUpdatesEnabled(true);
}

// A window that is already visible gets no show event from show(), which is why ShowFor also
// selects the page itself.
void TFormImageListViewer::showEvent(QShowEvent* aEvent) {
    QWidget::showEvent(aEvent);
    tcPages->setCurrentWidget(tiLists);
}

void TFormImageListViewer::btnBackClick() {
    tcPages->setCurrentWidget(tiLists);
}

void TFormImageListViewer::lbListsItemClick(QListWidgetItem* aItem) {
    tcPages->setCurrentWidget(tiList);
    // Rows of the picture page carry no cListRole, so a click there gives an invalid value and
    // leaves the page as it is.
    const QVariant index = aItem ? aItem->data(cListRole) : QVariant();
    if (!index.isValid() || index.toLongLong() < 0 || index.toLongLong() >= qlonglong(fLists.size()))
        return;
    ShowList(fLists[std::size_t(index.toLongLong())]);
}

void TFormImageListViewer::ShowList(const TNamedImageList& aList) {
    if (!aList.List)
        return;
    const TImageList& list = *aList.List;
    lblSubmenuTitle->setText(Format(QStringLiteral("Imagelist '%s' (%d)"), {aList.Name, list.SourceCount()}));
    lbList->setUpdatesEnabled(false);
    lbList->clear();
    // Missing pictures keep their number: with three sources and the second one null, the rows are
    // still Image 0, 1 and 2, and row 1 shows imageMissing.
    for (int i = 0; i < list.SourceCount(); ++i) {
        const QImage& picture = list.Source(i).Bitmap;
        auto* item = new QListWidgetItem(Format(QStringLiteral("Image %d"), {i}), lbList);
        item->setIcon(QIcon(QPixmap::fromImage(picture.isNull() ? imageMissing : picture)));
        item->setForeground(QColor::fromRgba(cImageTextColour));
        item->setSizeHint(QSize(0, cItemHeight));
    }
    lbList->setUpdatesEnabled(true);
}

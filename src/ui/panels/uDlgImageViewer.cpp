/*
 * Shows the pictures of an image list one at a time, scaled to the window, with previous and next
 * buttons and a strip of thumbnails. Buttons, strip and window resizes all lead to ShowImage,
 * which keeps the current index, the button visibility and the selected thumbnail in step. The
 * list is used through a pointer and read again at each redraw, so it must outlive the viewer's
 * use of it.
 */
#include "uDlgImageViewer.h"

#include "uDM_Language.h"
#include "uProImageList.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QSignalBlocker>
#include <QToolButton>
#include <QVBoxLayout>

#include <functional>

TDlgImageViewer::TDlgImageViewer(QWidget* aOwner) : QDialog(aOwner) {
    setObjectName(QStringLiteral("DlgImageViewer"));
    resize(800, 600);
    auto* main = new QVBoxLayout(this);
    auto* title = new QHBoxLayout;
    lblTitle = new QLabel(this);
    lblTitle->setObjectName(QStringLiteral("lblTitle"));
    btnMaxSize = new QToolButton(this);
    btnMaxSize->setObjectName(QStringLiteral("btnMaxSize"));
    btnMaxSize->setText(QStringLiteral("□"));
    btnClose = new QToolButton(this);
    btnClose->setObjectName(QStringLiteral("btnClose"));
    btnClose->setText(QStringLiteral("✕"));
    title->addWidget(lblTitle, 1);
    title->addWidget(btnMaxSize);
    title->addWidget(btnClose);
    main->addLayout(title);
    auto* picture = new QHBoxLayout;
    btnPrev = new QToolButton(this);
    btnPrev->setObjectName(QStringLiteral("btnPrev"));
    btnPrev->setText(QStringLiteral("‹"));
    btnNext = new QToolButton(this);
    btnNext->setObjectName(QStringLiteral("btnNext"));
    btnNext->setText(QStringLiteral("›"));
    Image = new QLabel(this);
    Image->setObjectName(QStringLiteral("Image"));
    Image->setAlignment(Qt::AlignCenter);
    Image->setMinimumSize(1, 1);
    // The label ignores the size of its pixmap. Otherwise each scaled picture would become a size
    // demand on the layout and the window could not be made smaller again.
    Image->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Ignored);
    picture->addWidget(btnPrev);
    picture->addWidget(Image, 1);
    picture->addWidget(btnNext);
    main->addLayout(picture, 1);
    layoutThumbnails = new QWidget(this);
    layoutThumbnails->setObjectName(QStringLiteral("layoutThumbnails"));
    auto* strip = new QHBoxLayout(layoutThumbnails);
    strip->setContentsMargins(0, 0, 0, 0);
    lbThumbnails = new QListWidget(layoutThumbnails);
    lbThumbnails->setObjectName(QStringLiteral("lbThumbnails"));
    lbThumbnails->setFlow(QListView::LeftToRight);
    lbThumbnails->setViewMode(QListView::IconMode);
    lbThumbnails->setIconSize(QSize(cThumbnailSize, cThumbnailSize));
    lbThumbnails->setGridSize(QSize(cThumbnailItemWidth, cThumbnailItemWidth + 4));
    lbThumbnails->setWrapping(false);
    lbThumbnails->setFixedHeight(cThumbnailItemWidth + 24);
    strip->addWidget(lbThumbnails);
    main->addWidget(layoutThumbnails);

    connect(btnClose, &QToolButton::clicked, this, &QDialog::reject);
    // The exclusive or flips only the maximized bit, so the same button enlarges and restores.
    connect(btnMaxSize, &QToolButton::clicked, this,
            [this] { setWindowState(windowState() ^ Qt::WindowMaximized); });
    connect(btnPrev, &QToolButton::clicked, this, [this] {
        if (fImageIndex > 0)
            ShowImage(fImageIndex - 1);
    });
    connect(btnNext, &QToolButton::clicked, this, [this] {
        if (fImages && fImageIndex < fImages->Count() - 1)
            ShowImage(fImageIndex + 1);
    });
    connect(lbThumbnails, &QListWidget::currentRowChanged, this, [this](int aRow) {
        // Row -1 means that nothing is selected, and the current index is already on screen;
        // neither needs a redraw.
        if (aRow >= 0 && aRow != fImageIndex)
            ShowImage(aRow);
    });
}

void TDlgImageViewer::SetTitle(const QString& aTitle) {
    lblTitle->setText(aTitle);
    setWindowTitle(aTitle);
}

// Blanks the picture and leaves the index as it was, so the index is to be set after the images.
void TDlgImageViewer::SetImages(TProImageList* aImages) {
    fImages = aImages;
    ShowThumbnails();
    Image->clear();
}

void TDlgImageViewer::ShowThumbnails() {
    if (!fImages) {
        layoutThumbnails->hide();
        return;
    }
    // One picture needs no strip, and an empty list has nothing to put in it.
    layoutThumbnails->setVisible(fImages->Count() > 1);
    if (fImages->Count() <= 1)
        return;
    // Clearing and refilling can change the current row, which would call ShowImage while the
    // strip is half built.
    QSignalBlocker block(lbThumbnails);
    lbThumbnails->clear();
    for (int i = 0; i < fImages->Count(); ++i) {
        // Constructing the item with the list appends it. An image that is null still gets an
        // item, without an icon, so that row numbers remain equal to image indexes.
        auto* item = new QListWidgetItem(lbThumbnails);
        item->setSizeHint(QSize(cThumbnailSize, cThumbnailSize));
        const QImage& image = fImages->Image(i);
        if (!image.isNull())
            item->setIcon(QIcon(QPixmap::fromImage(image.scaled(
                cThumbnailSize, cThumbnailSize, Qt::KeepAspectRatio, Qt::SmoothTransformation))));
    }
}

// An index out of range blanks the picture but keeps fImageIndex, and the buttons then follow the
// kept index. With three images, index 0 hides the previous button and index 2 hides the next one,
// since 2 < 2 is false.
void TDlgImageViewer::ShowImage(int aIndex) {
    const int count = fImages ? fImages->Count() : 0;
    if (aIndex < 0 || aIndex >= count) {
        Image->clear();
    } else {
        // Stored even when the image turns out to be null, so the user can step past it.
        fImageIndex = aIndex;
        const QImage& image = fImages->Image(aIndex);
        if (image.isNull())
            Image->clear();
        else
            Image->setPixmap(QPixmap::fromImage(image.scaled(Image->size().expandedTo(QSize(1, 1)),
                                                             Qt::KeepAspectRatio, Qt::SmoothTransformation)));
    }
    btnPrev->setVisible(fImageIndex > 0);
    btnNext->setVisible(fImageIndex < count - 1);
    // The count check matters for a single image, for which ShowThumbnails adds no items. The
    // blocker keeps the selection from coming back here through currentRowChanged.
    if (fImageIndex != -1 && lbThumbnails->currentRow() != fImageIndex &&
        fImageIndex < lbThumbnails->count()) {
        QSignalBlocker block(lbThumbnails);
        lbThumbnails->setCurrentRow(fImageIndex);
    }
}

// Scales again from the image in the list, not from the pixmap on screen, so repeated resizing
// does not blur the picture.
void TDlgImageViewer::resizeEvent(QResizeEvent* aEvent) {
    QDialog::resizeEvent(aEvent);
    if (fImageIndex >= 0)
        ShowImage(fImageIndex);
}

void TDlgImageViewer::ShowImages(QWidget* aOwner, TProImageList* aImages, int aIndex, const QString& aTitle) {
    auto* viewer = new TDlgImageViewer(aOwner);
    viewer->SetImages(aImages);
    viewer->SetImageIndex(aIndex);
    viewer->SetTitle(aTitle);
    // A set OnShown takes the place of the modal loop. In both cases the viewer is deleted right
    // afterwards, so the handler must not keep the pointer; the image list is left to the caller.
    if (OnShown)
        OnShown(viewer);
    else
        viewer->exec();
    delete viewer;
}

/*
 * Shows pictures as tiles in a scrolling grid, lets the user choose, import and delete them, and
 * reports choices through callbacks. A refresh reads the user's folder and the owner's image list
 * into items, then builds one tile per item and lays the tiles out. fItems owns the items, while
 * the tiles and fSelectedItem hold plain pointers into it, so these have to be dropped before an
 * item is destroyed. Clicks on the shapes lead to _SelectItem, _DeleteItem or the file dialog, and
 * changes to the items end in a new layout.
 */
#include "uMarkerImagePicker.h"

#include "uLogging.h"
#include "uMarkerBitmapUtils.h"
#include "uObject.h"

#include <QDir>
#include <QEvent>
#include <QFileDialog>
#include <QFileInfo>
#include <QImageWriter>
#include <QPainter>
#include <QPointer>
#include <QSaveFile>
#include <QScrollArea>
#include <QUuid>

#include <algorithm>

namespace {

constexpr int cTileSize = 60;
// Tiles of 60 pixels set 64 apart leave a gap of 4.
constexpr int cTileStep = 64;
constexpr int cPadding = 8;

QColor Argb(std::uint32_t aColor) {
    return QColor::fromRgba(aColor);
}

void ApplyTileStyle(TShape* aTile) {
    aTile->resize(cTileSize, cTileSize);
    aTile->SetCornerRadius(8);
    aTile->SetFill(Argb(0xFFF7F7F7));
    aTile->SetStroke(Argb(0xFFB8B8B8), 1);
    aTile->SetHitTest(true);
    aTile->setCursor(Qt::PointingHandCursor);
}

TShape* NewLine(QWidget* aParent, const QRect& aGeometry, TShape::TLineType aType, bool aTurned,
                std::uint32_t aColor, double aThickness) {
    auto* line = new TShape(aParent, TShape::TKind::skLine);
    line->setGeometry(aGeometry);
    line->SetLineType(aType, aTurned);
    line->SetStroke(Argb(aColor), aThickness);
    // Lines are only decoration: clicks on them have to reach the shape they are drawn on.
    line->SetHitTest(false);
    return line;
}

// A picture scaled to fit its box, proportions kept, centred.
class TFitImage : public QWidget {
public:
    TFitImage(QWidget* aParent, QImage aImage) : QWidget(aParent), fImage(std::move(aImage)) {
        // The picture covers most of its tile, so it lets the mouse through; otherwise the tile's
        // OnClick would fire only at the edges.
        setAttribute(Qt::WA_TransparentForMouseEvents);
    }

protected:
    void paintEvent(QPaintEvent*) override {
        if (fImage.isNull())
            return;
        QPainter painter(this);
        painter.setRenderHint(QPainter::SmoothPixmapTransform);
        painter.drawImage(FitRect(QRectF(fImage.rect()), QRectF(rect())), fImage);
    }

private:
    QImage fImage;
};

} // namespace

TMarkerImageTile::TMarkerImageTile(QWidget* aParent, TMarkerImageItem* aItem)
    : TShape(aParent, TKind::skRectangle), fItem(aItem) {
    ApplyTileStyle(this);
    fImg = new TFitImage(this, aItem ? aItem->Bitmap() : QImage());
    // A margin of 6 on each side: 6 + 48 + 6 fills the 60 pixel tile.
    fImg->setGeometry(6, 6, 48, 48);

    // Later children lie above earlier ones, so the frame is drawn over the picture and the delete
    // circle over both.
    fSelectionRect = new TShape(this, TKind::skRectangle);
    fSelectionRect->AlignToParentContents();
    fSelectionRect->SetCornerRadius(8);
    fSelectionRect->SetStroke(Argb(0xFF1E90FF), 3);
    fSelectionRect->SetHitTest(false);
    fSelectionRect->setVisible(false);

    fDeleteCircle = new TShape(this, TKind::skCircle);
    // Starts at x = 60 - 20 - 3 = 37, which leaves 3 pixels to the right edge and 3 to the top.
    fDeleteCircle->setGeometry(cTileSize - 20 - 3, 3, 20, 20);
    fDeleteCircle->SetFill(Argb(0xFFFDFDFD));
    fDeleteCircle->SetStroke(Argb(0xFFD06060), 1);
    fDeleteCircle->setCursor(Qt::PointingHandCursor);
    // The circle takes its own clicks and accepts them, so deleting a picture does not also select
    // its tile.
    fDeleteCircle->SetHitTest(true);
    fDeleteLine1 = NewLine(fDeleteCircle, QRect(5, 5, 10, 10), TLineType::ltDiagonal, false, 0xFFD02020, 1.5);
    fDeleteLine2 = NewLine(fDeleteCircle, QRect(5, 5, 10, 10), TLineType::ltDiagonal, true, 0xFFD02020, 1.5);
    // Stays hidden unless _CreateTile finds a user picture behind the tile.
    fDeleteCircle->setVisible(false);
}

TFrameMarkerImagePicker::TFrameMarkerImagePicker(QWidget* AOwner) : QWidget(AOwner) {
    resize(432, 364);
    Scrollbox = new QScrollArea(this);
    Scrollbox->setFrameShape(QFrame::NoFrame);
    Scrollbox->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    Scrollbox->setWidgetResizable(false);
    auto* content = new QWidget;
    layoutGrid = new QWidget(content);
    layoutGrid->move(cPadding, cPadding);
    layoutGrid->installEventFilter(this);
    Scrollbox->setWidget(content);
    Scrollbox->setGeometry(rect());
    _BuildUi();
    // Set last, because _ReflowTiles uses fAddTile, which _BuildUi creates, and returns at once
    // while this is false.
    fBuilt = true;
}

TFrameMarkerImagePicker::~TFrameMarkerImagePicker() {
    // The child widgets are destroyed only after this body, by the base class. The flag and the
    // removed filter keep a late resize from running the layout on members that are already gone.
    fBuilt = false;
    layoutGrid->removeEventFilter(this);
}

void TFrameMarkerImagePicker::_BuildUi() {
    fAddTile = new TShape(layoutGrid, TShape::TKind::skRectangle);
    ApplyTileStyle(fAddTile);
    fAddTile->OnClick = [this](TShape*) { _LoadButtonClick(); };
    fAddLineH = NewLine(fAddTile, QRect(14, 29, 31, 2), TShape::TLineType::ltTop, false, 0xFF404040, 2);
    fAddLineV = NewLine(fAddTile, QRect(29, 15, 2, 31), TShape::TLineType::ltLeft, false, 0xFF404040, 2);
    fAddTile->setVisible(false);
}

void TFrameMarkerImagePicker::resizeEvent(QResizeEvent* aEvent) {
    QWidget::resizeEvent(aEvent);
    Scrollbox->setGeometry(rect());
    _ReflowTiles();
}

bool TFrameMarkerImagePicker::eventFilter(QObject* aWatched, QEvent* aEvent) {
    // Catches size changes of the grid made elsewhere than in _ReflowTiles, which takes this
    // filter off during its own resize.
    if (aWatched == layoutGrid && aEvent->type() == QEvent::Resize)
        layoutGridResize();
    return QWidget::eventFilter(aWatched, aEvent);
}

void TFrameMarkerImagePicker::layoutGridResize() {
    _ReflowTiles();
}

void TFrameMarkerImagePicker::Initialize(const TImageList* ADefaultImageList,
                                         const QString& AUserImagesPath) {
    // Only the pointer is kept and it is read again at every refresh, so the owner's list has to
    // outlive its use here.
    fDefaultImageList = ADefaultImageList;
    fUserImagesPath = AUserImagesPath;
    // An empty path is accepted and means no user pictures. A folder that cannot be created throws
    // before the items are touched.
    if (!fUserImagesPath.isEmpty() && !QDir(fUserImagesPath).exists() && !QDir().mkpath(fUserImagesPath))
        throw EQuillError(
            QStringLiteral("TFrameMarkerImagePicker.Initialize: cannot create %1").arg(fUserImagesPath));
    RefreshItems();
}

void TFrameMarkerImagePicker::RefreshItems() {
    _LoadItems();
    _RebuildGrid();
}

void TFrameMarkerImagePicker::SetUserImagesAllowed(bool aValue) {
    // A refresh drops the selection and reads every file again, so an unchanged value must not
    // cause one.
    if (fUserImagesAllowed == aValue)
        return;
    fUserImagesAllowed = aValue;
    RefreshItems();
}

bool TFrameMarkerImagePicker::_IsSupportedImageFile(const QString& aFileName) {
    const QString suffix = QFileInfo(aFileName).suffix().toLower();
    return suffix == QLatin1String("png") || suffix == QLatin1String("jpg") ||
           suffix == QLatin1String("jpeg") || suffix == QLatin1String("bmp");
}

void TFrameMarkerImagePicker::_LoadItems() {
    // The items are about to be destroyed, so the pointer into them is cleared first.
    // OnMarkerImageSelected is not called for this.
    fSelectedItem = nullptr;
    // The tiles point at the items; they go first.
    _ClearTiles();
    fItems.clear();
    if (fUserImagesAllowed)
        _LoadUserImagesFromDirectory();
    _LoadDefaultImagesFromImageList();
}

void TFrameMarkerImagePicker::_LoadUserImagesFromDirectory() {
    // The empty path needs its own test, because QDir takes it as the current directory.
    if (fUserImagesPath.isEmpty() || !QDir(fUserImagesPath).exists())
        return;
    const QFileInfoList files = QDir(fUserImagesPath).entryInfoList(QDir::Files, QDir::Name);
    for (const QFileInfo& file : files) {
        if (!_IsSupportedImageFile(file.fileName()))
            continue;
        QImage picture;
        if (!LoadUserPicture(file.filePath(), picture)) {
            LogDetailed(QStringLiteral(
                            "TFrameMarkerImagePicker._LoadUserImagesFromDirectory: %1 is no readable picture")
                            .arg(file.filePath()));
            // One bad file costs only its own tile; the rest of the folder still loads.
            continue;
        }
        // The file name without its suffix serves as the id, so a picture keeps its id from one
        // refresh to the next.
        fItems.push_back(std::make_unique<TMarkerImageItem>(file.completeBaseName(), file.completeBaseName(),
                                                            TMarkerImageSource::misUserFile, file.filePath(),
                                                            std::move(picture)));
    }
}

void TFrameMarkerImagePicker::_LoadDefaultImagesFromImageList() {
    if (!fDefaultImageList)
        return;
    // Ids count from 0 and names from 1: the first picture is "default_0", named "Default 1". The
    // id is the place in the list, so reordering the list changes which picture an id selects.
    for (size_t i = 0; i < fDefaultImageList->size(); ++i)
        fItems.push_back(std::make_unique<TMarkerImageItem>(
            QStringLiteral("default_%1").arg(i), QStringLiteral("Default %1").arg(i + 1),
            TMarkerImageSource::misDefault, QString(), (*fDefaultImageList)[i]));
}

void TFrameMarkerImagePicker::_ClearTiles() {
    // Freed later: the click that led here may be running inside one of these tiles.
    for (TMarkerImageTile* tile : fTiles) {
        tile->hide();
        tile->deleteLater();
    }
    fTiles.clear();
}

void TFrameMarkerImagePicker::_RebuildGrid() {
    // After _LoadItems the list is already empty; _ImportUserImage comes here directly and still
    // has the old tiles.
    _ClearTiles();
    for (const auto& item : fItems)
        fTiles.push_back(_CreateTile(item.get()));
    _ReflowTiles();
    _UpdateSelectionVisuals();
}

TMarkerImageTile* TFrameMarkerImagePicker::_CreateTile(TMarkerImageItem* aItem) {
    auto* tile = new TMarkerImageTile(layoutGrid, aItem);
    tile->OnClick = [this](TShape* aSender) { _TileClick(aSender); };
    if (aItem->Source() == TMarkerImageSource::misUserFile) {
        tile->DeleteCircle()->setVisible(true);
        tile->DeleteCircle()->OnClick = [this](TShape* aSender) { _DeleteClick(aSender); };
        // The click reports the circle and not the tile, so the item travels in the circle's Tag,
        // where _DeleteClick picks it up.
        tile->DeleteCircle()->Tag = QVariant::fromValue(static_cast<void*>(aItem));
    }
    // A child added to a parent that is already visible stays hidden until it is shown.
    tile->show();
    return tile;
}

void TFrameMarkerImagePicker::_ReflowTiles() {
    if (!fBuilt)
        return;
    const int available = Scrollbox->width() - 2 * cPadding - 4;
    // At the initial width of 432 this is (432 - 16 - 4) / 64 = 6 columns. The minimum of 1 keeps
    // the divisions below valid in a very narrow frame.
    const int columns = std::max(available / cTileStep, 1);
    fAddTile->setGeometry(0, 0, cTileSize, cTileSize);
    fAddTile->setVisible(fUserImagesAllowed);
    // The add tile takes slot 0 when it is shown, and the pictures follow it. With 6 columns slot
    // 7 lands in column 1 of row 1, at (64, 64).
    const int first = fUserImagesAllowed ? 1 : 0;
    int slot = first;
    for (TMarkerImageTile* tile : fTiles) {
        tile->move((slot % columns) * cTileStep, (slot / columns) * cTileStep);
        ++slot;
    }
    const int slotCount = static_cast<int>(fTiles.size()) + first;
    // Rows are rounded up: 13 slots in 6 columns give (13 + 5) / 6 = 3 rows, 192 pixels high.
    const int height = std::max(((slotCount + columns - 1) / columns) * cTileStep, 10);
    // The grid takes the scroll box's width less its padding; its own resize is not heard here.
    const QSize gridSize(std::max(Scrollbox->width() - 2 * cPadding, 1), height);
    if (layoutGrid->size() != gridSize) {
        layoutGrid->removeEventFilter(this);
        layoutGrid->resize(gridSize);
        layoutGrid->installEventFilter(this);
    }
    // The scroll box does not size its content itself, as setWidgetResizable is off, so the scroll
    // range depends on this call.
    Scrollbox->widget()->resize(Scrollbox->width(), height + 2 * cPadding);
}

void TFrameMarkerImagePicker::_UpdateSelectionVisuals() {
    for (TMarkerImageTile* tile : fTiles)
        tile->SelectionRect()->setVisible(fSelectedItem && tile->Item() == fSelectedItem);
}

void TFrameMarkerImagePicker::SelectById(const QString& AItemId) {
    // An unknown id leaves the selection as it is.
    for (const auto& item : fItems)
        if (item->Id().compare(AItemId, Qt::CaseInsensitive) == 0) {
            _SelectItem(item.get());
            return;
        }
}

QString TFrameMarkerImagePicker::GetSelectedItemId() const {
    return fSelectedItem ? fSelectedItem->Id() : QString();
}

void TFrameMarkerImagePicker::_TileClick(TShape* aSender) {
    // The cast holds because _CreateTile sets this handler on TMarkerImageTile objects only.
    _SelectItem(static_cast<TMarkerImageTile*>(aSender)->Item());
}

void TFrameMarkerImagePicker::_SelectItem(TMarkerImageItem* aItem) {
    // A second click on the selected tile ends here, so the callback runs only when the selection
    // changes.
    if (!aItem || aItem == fSelectedItem)
        return;
    fSelectedItem = aItem;
    _UpdateSelectionVisuals();
    // Called after the selection and the frames are up to date, so a handler can already read
    // SelectedItem().
    if (OnMarkerImageSelected)
        OnMarkerImageSelected(this, aItem);
}

void TFrameMarkerImagePicker::_LoadButtonClick() {
    if (!fUserImagesAllowed)
        return;
    // GTK's filters are case-sensitive: both cases are listed.
    auto* dialog =
        new QFileDialog(this, QString(), QString(),
                        QStringLiteral("Images (*.png *.jpg *.jpeg *.bmp *.PNG *.JPG *.JPEG *.BMP)"));
    dialog->setFileMode(QFileDialog::ExistingFile);
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    // open() returns at once, so the picker may be gone before a file is chosen. The guarded
    // pointer keeps the lambda from using it then.
    QPointer<TFrameMarkerImagePicker> self(this);
    connect(dialog, &QFileDialog::fileSelected, this, [self](const QString& aFile) {
        if (self)
            self->_ImportUserImage(aFile);
    });
    dialog->open();
}

QString TFrameMarkerImagePicker::_GenerateUserImageFileName() const {
    return QDir(fUserImagesPath)
        .filePath(QUuid::createUuid().toString(QUuid::WithoutBraces).toUpper() + QStringLiteral(".png"));
}

void TFrameMarkerImagePicker::_ImportUserImage(const QString& aFileName) {
    if (!fUserImagesAllowed || !QFileInfo(aFileName).isFile() || fUserImagesPath.isEmpty())
        return;
    if (!QDir(fUserImagesPath).exists() && !QDir().mkpath(fUserImagesPath))
        return;
    // Read under a size check and scaled down: a marker never shows more than 150 pixels.
    QImage picture;
    if (!LoadUserPicture(aFileName, picture) || picture.width() < 1 || picture.height() < 1)
        return;
    const QString target = _GenerateUserImageFileName();
    // QSaveFile puts the picture under its final name only on commit, so a failed save leaves no
    // half-written file for the next refresh to read.
    QSaveFile file(target);
    if (!file.open(QIODevice::WriteOnly) || !picture.save(&file, "PNG") || !file.commit()) {
        LogWarning(QStringLiteral("TFrameMarkerImagePicker._ImportUserImage: could not save %1").arg(target));
        return;
    }
    // Placed in front without reading the folder again, so the new picture comes right after the
    // add tile. The id is built as _LoadUserImagesFromDirectory builds it and stays valid after a
    // refresh.
    fItems.insert(fItems.begin(),
                  std::make_unique<TMarkerImageItem>(QFileInfo(target).completeBaseName(),
                                                     QFileInfo(aFileName).completeBaseName(),
                                                     TMarkerImageSource::misUserFile, target, picture));
    // The import does not select the new picture: no tile is framed and GetSelectedItemId() is
    // empty until one is chosen.
    fSelectedItem = nullptr;
    _RebuildGrid();
}

void TFrameMarkerImagePicker::_DeleteClick(TShape* aSender) {
    auto* item = static_cast<TMarkerImageItem*>(aSender->Tag.value<void*>());
    if (!item)
        return;
    // Without a handler the deletion goes ahead; a handler stops it by setting allow to false. The
    // item is still intact during that call.
    bool allow = true;
    if (OnMarkerImageDeleteRequest)
        OnMarkerImageDeleteRequest(this, item, allow);
    if (allow)
        _DeleteItem(item);
}

void TFrameMarkerImagePicker::_DeleteItem(TMarkerImageItem* aItem) {
    // Built-in pictures belong to the owner's list and have no file to remove.
    if (!aItem || aItem->Source() == TMarkerImageSource::misDefault)
        return;
    // The tile goes before the item it points at. It is only marked for deletion, since the click
    // on its own delete circle may still be running.
    const auto tile = std::find_if(fTiles.begin(), fTiles.end(),
                                   [aItem](TMarkerImageTile* aTile) { return aTile->Item() == aItem; });
    if (tile != fTiles.end()) {
        (*tile)->hide();
        (*tile)->deleteLater();
        fTiles.erase(tile);
    }
    const auto item =
        std::find_if(fItems.begin(), fItems.end(), [aItem](const std::unique_ptr<TMarkerImageItem>& aEntry) {
            return aEntry.get() == aItem;
        });
    // Erasing the entry destroys aItem, so its file name and the comparison with the selection are
    // used before that.
    if (item != fItems.end()) {
        // A file that cannot be removed is logged; it shows again at the next refresh.
        if (QFileInfo::exists(aItem->FileName()) && !QFile::remove(aItem->FileName()))
            LogWarning(QStringLiteral("TFrameMarkerImagePicker._DeleteItem: could not delete %1")
                           .arg(aItem->FileName()));
        if (fSelectedItem == aItem)
            fSelectedItem = nullptr;
        fItems.erase(item);
    }
    _ReflowTiles();
    // When nothing is selected, the first remaining item is, which also calls
    // OnMarkerImageSelected. If another picture was selected it stays so, and an emptied list
    // leaves no selection.
    if (!fSelectedItem && !fItems.empty())
        _SelectItem(fItems.front().get());
    else
        _UpdateSelectionVisuals();
}

#pragma once

// The pictures a marker can use, as a wrapping grid of 60 × 60 tiles: the user's own
// pictures (files in a folder, each with a delete mark) after an add tile, then the built-in
// pictures of an image list handed over by the owner.

#include "uPickerShapes.h"

#include <QImage>
#include <QString>
#include <QWidget>

#include <functional>
#include <memory>
#include <vector>

class QScrollArea;

enum class TMarkerImageSource { misDefault, misUserFile };

class TMarkerImageItem {
public:
    TMarkerImageItem(QString aId, QString aName, TMarkerImageSource aSource, QString aFileName,
                     QImage aBitmap)
        : fId(std::move(aId)), fName(std::move(aName)), fSource(aSource), fFileName(std::move(aFileName)),
          fBitmap(std::move(aBitmap)) {}
    const QString& Id() const { return fId; }
    const QString& Name() const { return fName; }
    TMarkerImageSource Source() const { return fSource; }
    const QString& FileName() const { return fFileName; }
    const QImage& Bitmap() const { return fBitmap; }

private:
    QString fId;
    QString fName;
    TMarkerImageSource fSource;
    QString fFileName;
    QImage fBitmap;
};

// The built-in pictures the owner hands over, at the size the picker copies them at.
using TImageList = std::vector<QImage>;

using TOnMarkerImageSelected = std::function<void(QObject* Sender, TMarkerImageItem* AItem)>;
using TOnMarkerImageDeleteRequest =
    std::function<void(QObject* Sender, TMarkerImageItem* AItem, bool& AAllow)>;

class TMarkerImageTile : public TShape {
public:
    TMarkerImageTile(QWidget* aParent, TMarkerImageItem* aItem);
    TMarkerImageItem* Item() const { return fItem; }
    QWidget* Img() const { return fImg; }
    TShape* DeleteCircle() const { return fDeleteCircle; }
    TShape* SelectionRect() const { return fSelectionRect; }

private:
    TMarkerImageItem* fItem;
    QWidget* fImg;
    TShape* fDeleteCircle;
    TShape* fDeleteLine1;
    TShape* fDeleteLine2;
    TShape* fSelectionRect;
};

class TFrameMarkerImagePicker : public QWidget {
public:
    explicit TFrameMarkerImagePicker(QWidget* AOwner);
    ~TFrameMarkerImagePicker() override;

    void Initialize(const TImageList* ADefaultImageList, const QString& AUserImagesPath);
    void RefreshItems();
    bool UserImagesAllowed() const { return fUserImagesAllowed; }
    void SetUserImagesAllowed(bool aValue);
    void SelectById(const QString& AItemId);
    TMarkerImageItem* SelectedItem() const { return fSelectedItem; }
    QString GetSelectedItemId() const;
    QString SelectedItemId() const { return GetSelectedItemId(); }

    TOnMarkerImageSelected OnMarkerImageSelected;
    TOnMarkerImageDeleteRequest OnMarkerImageDeleteRequest;

    // The items and tiles in display order, and the parts of the frame.
    const std::vector<std::unique_ptr<TMarkerImageItem>>& Items() const { return fItems; }
    const std::vector<TMarkerImageTile*>& Tiles() const { return fTiles; }
    QWidget* AddTile() const { return fAddTile; }
    QScrollArea* Scrollbox = nullptr;
    QWidget* layoutGrid = nullptr;

    void layoutGridResize();
    // What the add tile's file dialog hands over; open for the tests.
    void _ImportUserImage(const QString& aFileName);
    void _DeleteItem(TMarkerImageItem* aItem);
    static bool _IsSupportedImageFile(const QString& aFileName);
    // The file name a new user picture is saved under: a fresh GUID text and ".png".
    QString _GenerateUserImageFileName() const;

protected:
    void resizeEvent(QResizeEvent* aEvent) override;
    bool eventFilter(QObject* aWatched, QEvent* aEvent) override;

private:
    void _BuildUi();
    void _LoadItems();
    void _LoadUserImagesFromDirectory();
    void _LoadDefaultImagesFromImageList();
    void _RebuildGrid();
    void _ClearTiles();
    TMarkerImageTile* _CreateTile(TMarkerImageItem* aItem);
    void _ReflowTiles();
    void _UpdateSelectionVisuals();
    void _TileClick(TShape* aSender);
    void _SelectItem(TMarkerImageItem* aItem);
    void _LoadButtonClick();
    void _DeleteClick(TShape* aSender);

    TShape* fAddTile = nullptr;
    TShape* fAddLineH = nullptr;
    TShape* fAddLineV = nullptr;
    std::vector<std::unique_ptr<TMarkerImageItem>> fItems;
    std::vector<TMarkerImageTile*> fTiles;
    TMarkerImageItem* fSelectedItem = nullptr;
    const TImageList* fDefaultImageList = nullptr;
    QString fUserImagesPath;
    bool fUserImagesAllowed = false;
    bool fBuilt = false;
};

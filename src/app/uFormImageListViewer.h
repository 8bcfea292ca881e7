#pragma once

// The expert's viewer of image lists ("/SHOW IMAGELISTS"): a page listing the lists by name,
// and per list a page with every picture and its index. A picture that is missing shows the
// "no image" picture. Main thread only.

#include "uFMX.GraphicUtilities.h"

#include <QImage>
#include <QWidget>

#include <memory>
#include <vector>

class QLabel;
class QListWidget;
class QListWidgetItem;
class QPushButton;
class QStackedWidget;

// One list handed to the viewer with the name it is known by.
struct TNamedImageList {
    QString Name;
    std::shared_ptr<const TImageList> List;
};
using TImageListsArray = std::vector<TNamedImageList>;

class TFormImageListViewer : public QWidget {
public:
    static constexpr int cItemHeight = 50;
    // The text colour of a picture's line.
    static constexpr QRgb cImageTextColour = 0xFF424F78;

    explicit TFormImageListViewer(QWidget* aOwner);

    // The one viewer of aOwner: made on first demand (freed when it is closed), given the lists
    // and shown.
    static TFormImageListViewer* ShowFor(QWidget* aOwner, const TImageListsArray& aLists);
    static TFormImageListViewer* Instance();

    void SetImageLists(const TImageListsArray& aLists);
    // Shows the pictures of the list of the item (of either page); nothing for an item without
    // a list.
    void lbListsItemClick(QListWidgetItem* aItem);
    void btnBackClick();

    QStackedWidget* tcPages = nullptr;
    QWidget* tiLists = nullptr;
    QWidget* tiList = nullptr;
    QListWidget* lbLists = nullptr;
    QListWidget* lbList = nullptr;
    QLabel* lblSubmenuTitle = nullptr;
    QPushButton* btnBack = nullptr;
    QImage imageMissing;

protected:
    void showEvent(QShowEvent* aEvent) override;

private:
    void ShowList(const TNamedImageList& aList);

    TImageListsArray fLists;
};

#pragma once

// The picture viewer of a note's picture field: one picture large, arrows to the previous and
// next one and, for more than one picture, a strip of thumbnails to pick from. Modal; the
// pictures stay the field row's. Main thread only.

#include <QDialog>

#include <functional>

class QLabel;
class QListWidget;
class QToolButton;
class QWidget;
class TProImageList;

class TDlgImageViewer : public QDialog {
public:
    static constexpr int cThumbnailSize = 70;
    static constexpr int cThumbnailItemWidth = 72;

    explicit TDlgImageViewer(QWidget* aOwner);

    void SetTitle(const QString& aTitle);
    void SetImages(TProImageList* aImages);
    void SetImageIndex(int aIndex) { ShowImage(aIndex); }
    int ImageIndex() const { return fImageIndex; }
    void ShowThumbnails();
    void ShowImage(int aIndex);

    // Opens the viewer modally on aImages at aIndex and frees it afterwards.
    static void ShowImages(QWidget* aOwner, TProImageList* aImages, int aIndex, const QString& aTitle);
    // When set, runs instead of the modal loop with the viewer (tests look at it).
    static inline std::function<void(TDlgImageViewer* aViewer)> OnShown;

    QLabel* lblTitle = nullptr;
    QToolButton* btnMaxSize = nullptr;
    QToolButton* btnClose = nullptr;
    QLabel* Image = nullptr;
    QToolButton* btnPrev = nullptr;
    QToolButton* btnNext = nullptr;
    QWidget* layoutThumbnails = nullptr;
    QListWidget* lbThumbnails = nullptr;

protected:
    void resizeEvent(QResizeEvent* aEvent) override;

private:
    TProImageList* fImages = nullptr; // not owned
    int fImageIndex = -1;
};

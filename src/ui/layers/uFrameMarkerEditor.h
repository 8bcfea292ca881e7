#pragma once

// The marker icon editor: composes a user layer's map marker from the marker shape (a
// background drawing over a mask filled with the chosen colour) and a chosen picture placed in
// the shape's square content area. Built-in pictures are drawn white; the user's own keep
// their colours. The owner shows the editor and hides it when it reports its close.

#include "uMarkerImagePicker.h"

#include <QImage>
#include <QRectF>
#include <QWidget>

#include <cstdint>
#include <functional>

class QLabel;
class QPushButton;
class QTabWidget;
class QToolButton;
class TFMXColorSelection;
class TFrameColorPicker;

using TAlphaColor = std::uint32_t;

// aBitmap is the composed marker (the editor's own; copy it) or null when closed without OK.
using TCloseEditorEvent = std::function<void(QObject* Sender, const QImage* aBitmap, TAlphaColor aColor)>;

// The nine built-in marker pictures (180 × 180: anchoring, boating, canoeing, diving, sailing,
// scooting, surfing, swimming, windsurfing) and the marker shape's two pictures (312 × 325).
const TImageList& DefaultMarkerImages();
const QImage& MarkerShapeBackground();
const QImage& MarkerShapeMask();

class TFrameMarkerEditor : public QWidget {
public:
    explicit TFrameMarkerEditor(QWidget* aOwner);

    // The square the picture is fitted into, in marker pixels.
    static constexpr QRectF cContentArea{81, 47.5, 150, 150};

    void ShowEditor(bool aIsNew, const QImage& aBitmap, TAlphaColor aColor);
    void Initialize(const TImageList* ADefaultImageList, const QString& AUserImagesPath);

    TCloseEditorEvent OnCloseEditor;

    TFrameMarkerImagePicker* MarkerImagePicker() const { return fMarkerImagePicker; }
    TFrameColorPicker* ColorPicker() const { return fColorPicker; }
    TFMXColorSelection* ColorSelection() const { return FColorSelection; }
    TAlphaColor SelectedColor() const { return fSelectedColor; }
    TMarkerImageItem* CurrMarkerImageItem() const { return fCurrMarkerImageItem; }
    // The marker as the preview shows it.
    const QImage& PreviewBitmap() const { return fPreview; }
    // Draws the marker from the current picture and colour into the preview.
    void UpdatePreview();

    QLabel* lblTitle = nullptr;
    QToolButton* btnClose = nullptr;
    QPushButton* btnOK = nullptr;
    QWidget* imgChart = nullptr;
    QWidget* imgPreview = nullptr;
    QTabWidget* tcMarker = nullptr;

private:
    void DoMarkerImageSelected(TMarkerImageItem* aItem);
    void DoColorSelected(TAlphaColor aColor);
    void DoRequestColor(QWidget* aSender, TAlphaColor aInitialColor,
                        std::function<void(TAlphaColor)> aOnAccepted);

    TFrameMarkerImagePicker* fMarkerImagePicker = nullptr;
    TFrameColorPicker* fColorPicker = nullptr;
    TFMXColorSelection* FColorSelection = nullptr;
    TAlphaColor fSelectedColor = 0;
    TMarkerImageItem* fCurrMarkerImageItem = nullptr;
    QImage fPreview;
};

/*
 * Lets the user compose a marker from a picture and a colour, with a live preview over a chart.
 * Each picker reports its choice to a handler that stores it and calls UpdatePreview, which draws
 * the marker anew from the stored picture and colour. ShowEditor sets the starting state, and the
 * two buttons hand the outcome to OnCloseEditor. The frame does not hide itself at that point;
 * closing is up to the owner.
 */
#include "uFrameMarkerEditor.h"

#include "FMX.ColorSelection.h"
#include "uDM_Language.h"
#include "uDirectories.h"
#include "uDlgCustom.h"
#include "uFrameColorPicker.h"
#include "uGuardedCall.h"
#include "uMarkerBitmapUtils.h"
#include "uPalette.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPushButton>
#include <QSvgRenderer>
#include <QTabWidget>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

// Draws in the premultiplied format, which suits QPainter, and converts at the end. A resource
// that cannot be loaded leaves a fully transparent image of the requested size.
QImage RenderSvg(const QString& aResource, const QSize& aSize) {
    QImage image(aSize, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QSvgRenderer renderer(aResource);
    QPainter painter(&image);
    renderer.render(&painter, QRectF(QPointF(0, 0), QSizeF(aSize)));
    painter.end();
    // Worked on pixel by pixel as stored colours.
    return image.convertToFormat(QImage::Format_ARGB32);
}

// Shows a picture scaled to fit, proportions kept, centred; a chart picture fills its area.
class TPictureView : public QWidget {
public:
    TPictureView(QWidget* aParent, bool aFill) : QWidget(aParent), fFill(aFill) {
        // Keeps the pictures out of mouse handling, so that events go to the widgets beneath them.
        setAttribute(Qt::WA_TransparentForMouseEvents);
    }
    void SetPicture(const QImage& aPicture) {
        fPicture = aPicture;
        update();
    }

protected:
    // Paints nothing until a picture is set. With fFill the picture is stretched to the widget and
    // its proportions may change.
    void paintEvent(QPaintEvent*) override {
        if (fPicture.isNull())
            return;
        QPainter painter(this);
        painter.setRenderHint(QPainter::SmoothPixmapTransform);
        if (fFill)
            painter.drawImage(rect(), fPicture);
        else
            painter.drawImage(FitRect(QRectF(fPicture.rect()), QRectF(rect())), fPicture);
    }

private:
    QImage fPicture;
    bool fFill;
};

} // namespace

// Rendered on the first call and shared for the rest of the run. The order of the names matters,
// because a new layer starts with the first picture.
const TImageList& DefaultMarkerImages() {
    static const TImageList images = [] {
        TImageList list;
        for (const char* name : {"anchoring", "boating", "canoeing", "diving", "sailing", "scooting",
                                 "surfing", "swimming", "windsurfing"})
            list.push_back(
                RenderSvg(QStringLiteral(":/markers/%1.svg").arg(QLatin1String(name)), QSize(180, 180)));
        return list;
    }();
    return images;
}

const QImage& MarkerShapeBackground() {
    // The same 312 by 325 pixels as the mask, so that both cover each other exactly in the
    // preview.
    static const QImage image = RenderSvg(QStringLiteral(":/markers/background.svg"), QSize(312, 325));
    return image;
}

// This one instance is shared by all callers; take a copy before recolouring it.
const QImage& MarkerShapeMask() {
    static const QImage image = RenderSvg(QStringLiteral(":/markers/mask.svg"), QSize(312, 325));
    return image;
}

TFrameMarkerEditor::TFrameMarkerEditor(QWidget* aOwner) : QWidget(aOwner) {
    // The style sheet selects on this name, so the border and background apply to the frame and
    // not to its child widgets.
    setObjectName(QStringLiteral("TFrameMarkerEditor"));
    // A plain QWidget subclass does not paint a style sheet background without this attribute.
    setAttribute(Qt::WA_StyledBackground);
    setStyleSheet(QStringLiteral("#TFrameMarkerEditor { background: %1; border: 1px solid %2;"
                                 " border-radius: 8px; }")
                      .arg(CssColor(TPalette::CardFill), CssColor(TPalette::CardBorder)));
    resize(470, 560);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(10, 6, 10, 10);
    auto* titleRow = new QHBoxLayout;
    lblTitle = new QLabel(this);
    lblTitle->setTextFormat(Qt::PlainText);
    lblTitle->setStyleSheet(QStringLiteral("color: %1; font-size: 16px;").arg(CssColor(TPalette::TitleText)));
    btnClose = new QToolButton(this);
    btnClose->setText(QStringLiteral("\u2715"));
    btnClose->setAutoRaise(true);
    titleRow->addWidget(lblTitle, 1);
    titleRow->addWidget(btnClose);
    layout->addLayout(titleRow);

    imgChart = new TPictureView(this, true);
    static_cast<TPictureView*>(imgChart)->SetPicture(
        RenderSvg(QStringLiteral(":/markers/chart.svg"), QSize(400, 400)));
    imgChart->setFixedHeight(170);
    auto* chartLayout = new QHBoxLayout(imgChart);
    chartLayout->setContentsMargins(0, 8, 0, 8);
    // The preview lies on top of the chart as its child. With margins of 8 above and below, a
    // chart height of 170 leaves 154 pixels for the marker.
    imgPreview = new TPictureView(imgChart, false);
    chartLayout->addWidget(imgPreview);
    layout->addWidget(imgChart);

    tcMarker = new QTabWidget(this);
    auto* pictureTab = new QWidget;
    auto* colourTab = new QWidget;
    tcMarker->addTab(pictureTab, QString());
    tcMarker->addTab(colourTab, QString());
    layout->addWidget(tcMarker, 1);

    fMarkerImagePicker = new TFrameMarkerImagePicker(pictureTab);
    (new QVBoxLayout(pictureTab))->addWidget(fMarkerImagePicker);
    pictureTab->layout()->setContentsMargins(0, 0, 0, 0);
    fMarkerImagePicker->SetUserImagesAllowed(true);
    fMarkerImagePicker->Initialize(&DefaultMarkerImages(), gUserLayerDir);
    // The handlers are attached after Initialize, so nothing the picker might report while loading
    // reaches UpdatePreview from here.
    fMarkerImagePicker->OnMarkerImageSelected = [this](QObject*, TMarkerImageItem* aItem) {
        DoMarkerImageSelected(aItem);
    };
    // Pictures are deleted without a question. The colour picker has no such handler and allows
    // deletion by default, so both tabs behave alike.
    fMarkerImagePicker->OnMarkerImageDeleteRequest = [](QObject*, TMarkerImageItem*, bool& aAllow) {
        aAllow = true;
    };

    fColorPicker = new TFrameColorPicker(colourTab);
    (new QVBoxLayout(colourTab))->addWidget(fColorPicker);
    colourTab->layout()->setContentsMargins(0, 0, 0, 0);
    fColorPicker->SetAllowCustomColor(true);
    fColorPicker->OnRequestColor = [this](QWidget* aSender, TAlphaColor aInitial,
                                          TColorAcceptedProc aOnAccepted) {
        // The callback is moved along because the answer comes after this call, when the user
        // accepts a colour.
        DoRequestColor(aSender, aInitial, std::move(aOnAccepted));
    };
    fColorPicker->OnColorSelected = [this](QObject*, TAlphaColor aColor) { DoColorSelected(aColor); };

    FColorSelection = new TFMXColorSelection(this);

    auto* bottom = new QHBoxLayout;
    btnOK = new QPushButton(QStringLiteral("OK"), this);
    SetButtonStyle(btnOK, QStringLiteral("pro_btnroundrect"));
    bottom->addStretch(1);
    bottom->addWidget(btnOK);
    bottom->addStretch(1);
    layout->addLayout(bottom);

    lblTitle->setText(InlineText(QStringLiteral("Kies de marker voor deze gegevens set")));
    tcMarker->setTabText(0, InlineText(QStringLiteral("Afbeelding")));
    tcMarker->setTabText(1, InlineText(QStringLiteral("Kleur")));
    tcMarker->setCurrentIndex(0);

    connect(btnOK, &QPushButton::clicked, this, [this] {
        if (OnCloseEditor)
            RunLogged("TFrameMarkerEditor.btnOKClick",
                      [this] { OnCloseEditor(this, &fPreview, fSelectedColor); });
    });
    // A null image with colour 0 tells the owner that the user closed the editor without
    // accepting.
    connect(btnClose, &QToolButton::clicked, this, [this] {
        if (OnCloseEditor)
            RunLogged("TFrameMarkerEditor.btnCloseClick", [this] { OnCloseEditor(this, nullptr, 0); });
    });
}

void TFrameMarkerEditor::Initialize(const TImageList* ADefaultImageList, const QString& AUserImagesPath) {
    // The picker's items are made anew: the chosen one is gone with them.
    fCurrMarkerImageItem = nullptr;
    fMarkerImagePicker->Initialize(ADefaultImageList, AUserImagesPath);
}

// For an existing layer aBitmap is shown as it is and the pickers are left alone, until a choice
// in one of them draws a new preview. For a new layer the preview composed below replaces aBitmap.
void TFrameMarkerEditor::ShowEditor(bool aIsNew, const QImage& aBitmap, TAlphaColor aColor) {
    // A deep copy, so that later changes to the caller's image data do not reach the preview.
    fPreview = aBitmap.copy();
    static_cast<TPictureView*>(imgPreview)->SetPicture(fPreview);
    if (aIsNew) {
        fColorPicker->SelectColor(aColor, true);
        fMarkerImagePicker->SelectById(QStringLiteral("default_0"));
        // Read back from the picker, so that the right item is known even when SelectById raised
        // no event.
        fCurrMarkerImageItem = fMarkerImagePicker->SelectedItem();
    }
    // Set after the pickers have been handled, so that aColor holds whether or not the colour
    // picker reported it.
    fSelectedColor = aColor;
    // A new layer always starts from the first built-in picture in its colour, also when the
    // pickers already held those choices and raised nothing.
    if (aIsNew)
        UpdatePreview();
    show();
    raise();
}

// A null item is allowed: UpdatePreview then draws the marker without a picture.
void TFrameMarkerEditor::DoMarkerImageSelected(TMarkerImageItem* aItem) {
    fCurrMarkerImageItem = aItem;
    UpdatePreview();
}

void TFrameMarkerEditor::DoColorSelected(TAlphaColor aColor) {
    fSelectedColor = aColor;
    UpdatePreview();
}

// Opens the colour choice next to the plus tile that was clicked. The lambda holds its own copy of
// aOnAccepted, because it runs after this method has returned.
void TFrameMarkerEditor::DoRequestColor(QWidget* aSender, TAlphaColor aInitialColor,
                                        std::function<void(TAlphaColor)> aOnAccepted) {
    FColorSelection->ColorDropdown(
        aSender, aInitialColor, true, nullptr,
        [aOnAccepted](TAlphaColor aColor) {
            if (aOnAccepted)
                aOnAccepted(aColor);
        },
        nullptr, InlineText(QStringLiteral("Kies je kleur")));
}

// Composes the marker in three layers, from bottom to top: the mask in the chosen colour, the
// picture, and the background drawing. Swapping them would let the coloured area cover the picture
// or the picture cover the background's lines.
void TFrameMarkerEditor::UpdatePreview() {
    const QImage& background = MarkerShapeBackground();
    QImage mask = MarkerShapeMask().copy();
    // Has to come before the recolouring, which names one exact source colour, opaque black;
    // blended edge pixels have other values.
    RemoveAntiAliassing(&mask);
    ChangeColor(&mask, 0xFF000000, fSelectedColor);

    QImage preview(background.size(), QImage::Format_ARGB32);
    preview.fill(Qt::transparent);
    QPainter painter(&preview);
    painter.setRenderHint(QPainter::SmoothPixmapTransform, false);
    // Mask, background and preview are all 312 by 325, so these layers are copied one to one
    // without scaling.
    painter.drawImage(QRectF(preview.rect()), mask, QRectF(mask.rect()));
    if (fCurrMarkerImageItem && !fCurrMarkerImageItem->Bitmap().isNull()) {
        // Converted into a separate image, so the recolouring below leaves the picker's own bitmap
        // unchanged.
        QImage picture = fCurrMarkerImageItem->Bitmap().convertToFormat(QImage::Format_ARGB32);
        // Only built-in pictures are recoloured; pictures supplied by the user keep their own
        // colours.
        if (fCurrMarkerImageItem->Source() == TMarkerImageSource::misDefault)
            ChangeColor(&picture, 0, 0xFFFFFFFF);
        // Only this part of the picture is drawn, so empty margins do not make it smaller within
        // the content area.
        const QRectF source = NonTransparentBounds(picture);
        painter.drawImage(FitRect(source, cContentArea), picture, source);
    }
    painter.drawImage(QRectF(preview.rect()), background, QRectF(background.rect()));
    painter.end();
    // Kept as a member because the OK button hands out this image at full size, not the scaled
    // view on screen.
    fPreview = preview;
    static_cast<TPictureView*>(imgPreview)->SetPicture(fPreview);
}

/*
 * Caches the look of a progress bar that has a range. Each paint gathers into a TLook what the
 * style's drawing depends on, compares it with the one stored beside the picture, and lets the
 * style draw again only when they differ. The picture and its look are replaced together, so they
 * stay a matching pair.
 */
#include "uStillProgressBar.h"

#include <QPainter>
#include <QStyle>
#include <QStyleOptionProgressBar>

TStillProgressBar::TStillProgressBar(QWidget* aParent) : QProgressBar(aParent) {}

// Anything new that changes the drawing must be added here and to TLook, or the old picture stays
// on screen.
TStillProgressBar::TLook TStillProgressBar::LookOf(const QStyleOptionProgressBar& aOption) const {
    TLook look;
    look.Size = size();
    look.Ratio = devicePixelRatioF();
    look.Minimum = aOption.minimum;
    look.Maximum = aOption.maximum;
    look.Value = aOption.progress;
    look.Palette = aOption.palette.cacheKey();
    look.Font = font().key();
    look.Text = aOption.text;
    look.State = static_cast<int>(aOption.state);
    look.Orientation = static_cast<int>(orientation());
    look.TextVisible = aOption.textVisible;
    look.Inverted = aOption.invertedAppearance;
    look.Style = style();
    return look;
}

void TStillProgressBar::paintEvent(QPaintEvent* aEvent) {
    // A bar without a range is the style's busy indicator, which moves on its own: drawn as
    // the style draws it.
    if (minimum() == maximum()) {
        QProgressBar::paintEvent(aEvent);
        return;
    }
    QStyleOptionProgressBar option;
    initStyleOption(&option);
    const TLook look = LookOf(option);
    if (fPicture.isNull() || !(look == fLook)) {
        // Sized in device pixels: 200 by 20 at ratio 1.5 makes 300 by 30. At least 1 by 1, since a
        // painter cannot draw on a null image.
        QImage picture((QSizeF(look.Size) * look.Ratio).toSize().expandedTo(QSize(1, 1)),
                       QImage::Format_ARGB32_Premultiplied);
        picture.setDevicePixelRatio(look.Ratio);
        picture.fill(Qt::transparent);
        QPainter painter(&picture);
        // What a painter begun on the widget itself starts with.
        painter.setFont(font());
        painter.setPen(QPen(palette().brush(foregroundRole()), 1));
        painter.setBackground(palette().brush(backgroundRole()));
        style()->drawControl(QStyle::CE_ProgressBar, &option, &painter, this);
        painter.end();
        fPicture = std::move(picture);
        fLook = look;
        ++fStyleDrawings;
    }
    QPainter painter(this);
    painter.drawImage(QPoint(0, 0), fPicture);
}

#include "uStillProgressBar.h"

#include <QPainter>
#include <QStyle>
#include <QStyleOptionProgressBar>

TStillProgressBar::TStillProgressBar(QWidget* aParent) : QProgressBar(aParent) {}

TStillProgressBar::TLook TStillProgressBar::CurrentLook() const {
    QStyleOptionProgressBar option;
    initStyleOption(&option);
    TLook look;
    look.Size = size();
    look.Ratio = devicePixelRatioF();
    look.Minimum = option.minimum;
    look.Maximum = option.maximum;
    look.Value = option.progress;
    look.Palette = option.palette.cacheKey();
    look.Font = font().key();
    look.Text = option.text;
    look.State = static_cast<int>(option.state);
    look.Orientation = static_cast<int>(orientation());
    look.TextVisible = option.textVisible;
    look.Inverted = option.invertedAppearance;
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
    const TLook look = CurrentLook();
    if (fPicture.isNull() || !(look == fLook)) {
        QImage picture((QSizeF(look.Size) * look.Ratio).toSize().expandedTo(QSize(1, 1)),
                       QImage::Format_ARGB32_Premultiplied);
        picture.setDevicePixelRatio(look.Ratio);
        picture.fill(Qt::transparent);
        QPainter painter(&picture);
        // What a painter begun on the widget itself starts with.
        painter.setFont(font());
        painter.setPen(QPen(palette().brush(foregroundRole()), 1));
        painter.setBackground(palette().brush(backgroundRole()));
        QStyleOptionProgressBar option;
        initStyleOption(&option);
        style()->drawControl(QStyle::CE_ProgressBar, &option, &painter, this);
        painter.end();
        fPicture = std::move(picture);
        fLook = look;
        ++fStyleDrawings;
    }
    QPainter painter(this);
    painter.drawImage(QPoint(0, 0), fPicture);
}

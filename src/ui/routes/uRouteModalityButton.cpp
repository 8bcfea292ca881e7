/*
 * Draws the pictures of the modalities in code and builds the checkable button that shows them.
 * Picture and frame depend on three things: enabled, checked and fTag, which says whether the
 * arrow is shown. A toggle refreshes both picture and style sheet through the connection made in
 * the constructor, while a change of the enabled state refreshes only the picture, through
 * changeEvent. The arrow is painted over the finished button, and presses on it are caught before
 * the base class sees them.
 */
#include "uRouteModalityButton.h"

#include "uPalette.h"

#include <QHBoxLayout>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>

namespace {

// The two inks also colour the arrow in paintEvent, so it matches the picture beside it.
const QColor cPressedBack(0x1F, 0x6F, 0xD1);
const QColor cEnabledInk(0x1F, 0x3A, 0x66);
const QColor cDisabledInk(0xB0, 0xB0, 0xB0);

// The shapes are given as fractions of the side s, so they scale to any size. Boat and car are
// filled shapes that rely on the caller having set the brush and no pen.
void DrawBoat(QPainter& p, double s) {
    QPainterPath hull;
    hull.moveTo(0.12 * s, 0.62 * s);
    hull.lineTo(0.88 * s, 0.62 * s);
    hull.lineTo(0.72 * s, 0.82 * s);
    hull.lineTo(0.28 * s, 0.82 * s);
    hull.closeSubpath();
    p.drawPath(hull);
    QPainterPath sail;
    sail.moveTo(0.52 * s, 0.14 * s);
    sail.lineTo(0.52 * s, 0.56 * s);
    sail.lineTo(0.22 * s, 0.56 * s);
    sail.closeSubpath();
    p.drawPath(sail);
}

void DrawCar(QPainter& p, double s) {
    p.drawRoundedRect(QRectF(0.12 * s, 0.44 * s, 0.76 * s, 0.24 * s), 0.05 * s, 0.05 * s);
    p.drawRect(QRectF(0.28 * s, 0.28 * s, 0.42 * s, 0.18 * s));
    p.drawEllipse(QPointF(0.3 * s, 0.72 * s), 0.09 * s, 0.09 * s);
    p.drawEllipse(QPointF(0.7 * s, 0.72 * s), 0.09 * s, 0.09 * s);
}

// The head is drawn before the pen is set and so is only filled; body, legs and arms are strokes
// and need the ink as a pen.
void DrawWalk(QPainter& p, double s, const QColor& aInk) {
    p.drawEllipse(QPointF(0.5 * s, 0.18 * s), 0.09 * s, 0.09 * s);
    QPen pen(aInk, 0.09 * s, Qt::SolidLine, Qt::RoundCap);
    p.setPen(pen);
    p.drawLine(QPointF(0.5 * s, 0.32 * s), QPointF(0.46 * s, 0.6 * s));
    p.drawLine(QPointF(0.46 * s, 0.6 * s), QPointF(0.32 * s, 0.86 * s));
    p.drawLine(QPointF(0.46 * s, 0.6 * s), QPointF(0.64 * s, 0.86 * s));
    p.drawLine(QPointF(0.3 * s, 0.5 * s), QPointF(0.68 * s, 0.42 * s));
}

void DrawManual(QPainter& p, double s, const QColor& aInk) {
    QPen pen(aInk, 0.07 * s, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin);
    p.setPen(pen);
    const QPointF points[] = {
        {0.16 * s, 0.78 * s}, {0.4 * s, 0.4 * s}, {0.62 * s, 0.6 * s}, {0.84 * s, 0.2 * s}};
    p.drawPolyline(points, 4);
    // Without the pen the route points are plain filled dots; the line's pen would thicken them.
    p.setPen(Qt::NoPen);
    for (const QPointF& pt : points)
        p.drawEllipse(pt, 0.08 * s, 0.08 * s);
}

} // namespace

// Finds the base whose three indexes include aIndex, then draws by the offset. Index 7 lies in
// 6..8, so the base is cManual and the state 1, disabled. Indexes below 3 or above 14, and a size
// of zero or less, give a null image.
QImage ModalityImage::Image(int aIndex, int aSize) {
    const int bases[] = {cCar, cManual, cWalk, cBoat};
    int base = -1;
    for (int b : bases)
        if (aIndex >= b && aIndex <= b + 2)
            base = b;
    if (base < 0 || aSize <= 0)
        return {};
    const int state = aIndex - base; // 0 enabled, 1 disabled, 2 pressed
    QImage image(aSize, aSize, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    const double s = aSize;
    // The pressed picture is a filled disc with the shape in white on top, so the disc has to be
    // drawn first.
    if (state == 2) {
        p.setPen(Qt::NoPen);
        p.setBrush(cPressedBack);
        p.drawEllipse(QRectF(0, 0, s, s));
    }
    const QColor ink = state == 0 ? cEnabledInk : state == 1 ? cDisabledInk : QColor(Qt::white);
    p.setPen(Qt::NoPen);
    p.setBrush(ink);
    if (base == cBoat)
        DrawBoat(p, s);
    else if (base == cCar)
        DrawCar(p, s);
    else if (base == cWalk)
        DrawWalk(p, s, ink);
    else
        DrawManual(p, s, ink);
    return image;
}

// aHintLabel must not be null and must not have a layout yet, since the button installs one to
// fill it. As the parent, the label also deletes the button.
TRouteModalityButton::TRouteModalityButton(int aImageBase, const QString& aText, QWidget* aHintLabel)
    : QToolButton(aHintLabel), fHintLabel(aHintLabel), fImageBase(aImageBase) {
    auto* layout = new QHBoxLayout(aHintLabel);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(this);
    setText(aText);
    setCheckable(true);
    setAutoExclusive(false);
    setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    // UpdateImage takes the picture's size from the icon size, so this comes before the first
    // call.
    setIconSize(QSize(24, 24));
    // toggled also fires when code calls setChecked, so the look follows either way. Passing the
    // current tag keeps the arrow as it was.
    QObject::connect(this, &QToolButton::toggled, this, [this] {
        UpdateImage();
        SetRouteButtonStyle(fTag == 1);
    });
    UpdateImage();
    SetRouteButtonStyle(false);
}

// Disabled wins over checked: a checked boat button that is disabled gives 13, not 14.
int TRouteModalityButton::ImageIndex() const {
    if (!isEnabled())
        return fImageBase + 1;
    return isChecked() ? fImageBase + 2 : fImageBase;
}

QString TRouteModalityButton::StyleName() const {
    return QStringLiteral("pro_btnModality%1_%2")
        .arg(fTag == 1 ? QStringLiteral("More") : QString(),
             isChecked() ? QStringLiteral("pressed") : QStringLiteral("unpressed"));
}

void TRouteModalityButton::SetRouteButtonStyle(bool aMore) {
    // The tag is set first because StyleName reads it.
    fTag = aMore ? 1 : 0;
    setProperty("styleName", StyleName());
    const QString back = isChecked() ? CssColor(TPalette::SelectedFill) : QStringLiteral("transparent");
    // With the arrow the right padding is 14 + 4 = 18, which keeps icon and text out of the
    // arrow's zone.
    const int right = aMore ? cArrowWidth + 4 : 4;
    setStyleSheet(QStringLiteral("QToolButton { background: %1; border: 1px solid %3; border-radius: 4px; "
                                 "padding: 2px %2px 2px 4px; }")
                      .arg(back)
                      .arg(right)
                      .arg(CssColor(TPalette::ModalityBorder)));
    updateGeometry();
    update();
}

void TRouteModalityButton::UpdateImage() {
    setIcon(QIcon(QPixmap::fromImage(ModalityImage::Image(ImageIndex(), iconSize().height()))));
}

// The enabled state is read at the moment of the call, and changeEvent does not move the hints.
// Set the enabled state first, and call this again after it changes.
void TRouteModalityButton::SetHints(const QString& aServiceHint, const QString& aDisabledHint) {
    if (isEnabled()) {
        setToolTip(aServiceHint);
        fHintLabel->setToolTip(QString());
    } else {
        setToolTip(QString());
        fHintLabel->setToolTip(aDisabledHint);
    }
}

void TRouteModalityButton::SetShown(bool aValue) {
    setVisible(aValue);
    fHintLabel->setVisible(aValue);
}

// Only the horizontal position counts. In a button 100 wide the zone starts at x = 84 and runs
// over the full height.
bool TRouteModalityButton::InArrow(const QPoint& aPos) const {
    return fTag == 1 && aPos.x() >= width() - cArrowWidth - 2;
}

// The press is not passed to the base class, so the button does not go down, toggle or emit
// clicked(). That holds even when OnMoreClick is empty.
void TRouteModalityButton::mousePressEvent(QMouseEvent* aEvent) {
    if (aEvent->button() == Qt::LeftButton && isEnabled() && InArrow(aEvent->position().toPoint())) {
        aEvent->accept();
        if (OnMoreClick)
            OnMoreClick();
        return;
    }
    QToolButton::mousePressEvent(aEvent);
}

void TRouteModalityButton::paintEvent(QPaintEvent* aEvent) {
    QToolButton::paintEvent(aEvent);
    if (fTag != 1)
        return;
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    p.setBrush(isEnabled() ? cEnabledInk : cDisabledInk);
    // The arrow is centred in its strip: for a width of 100, cx is 91 and the triangle runs from
    // 87 to 95, inside the zone tested by InArrow.
    const double cx = width() - cArrowWidth / 2.0 - 2;
    const double cy = height() / 2.0;
    const QPointF arrow[] = {{cx - 4, cy - 2}, {cx + 4, cy - 2}, {cx, cy + 3}};
    p.drawPolygon(arrow, 3);
}

// Qt also sends EnabledChange when enabling or disabling the label changes the button's state, so
// that case is covered too.
void TRouteModalityButton::changeEvent(QEvent* aEvent) {
    QToolButton::changeEvent(aEvent);
    if (aEvent->type() == QEvent::EnabledChange)
        UpdateImage();
}

/*
 * Builds and runs one clickable tile: the constructor lays out the glyph, title, line and
 * description, and New fills them and stores the click callback. Its look depends on two pieces of
 * state, fSelected and fHover, which paintEvent turns into fill and border. Enter and leave events
 * do not paint by themselves; they start fAnimation, whose valueChanged handler moves fHover in
 * steps and asks for a repaint each time. A click takes a separate path from mouseReleaseEvent
 * straight to fOnClick.
 */
#include "uFrameButton.h"

#include <QApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QStyle>
#include <QVBoxLayout>
#include <QVariantAnimation>

namespace {

const QColor TextColour(0x42, 0x4F, 0x78);
const QColor LightCyan(0xE0, 0xFF, 0xFF);
const QColor Blue(0x00, 0x00, 0xFF);

// Linear blend per colour channel: t = 0 gives a, t = 1 gives b. From white to LightCyan at t =
// 0.5 red becomes 1 + (0.878 - 1) * 0.5, about 0.94, while green and blue stay 1. Keep t within
// 0..1, because fromRgbF expects channels in that range.
QColor Mix(const QColor& a, const QColor& b, double t) {
    return QColor::fromRgbF(a.redF() + (b.redF() - a.redF()) * t, a.greenF() + (b.greenF() - a.greenF()) * t,
                            a.blueF() + (b.blueF() - a.blueF()) * t);
}

} // namespace

TFrameButton::TFrameButton(QWidget* aOwner) : QFrame(aOwner) {
    setAttribute(Qt::WA_Hover);
    setCursor(Qt::PointingHandCursor);
    auto* root = new QVBoxLayout(this);
    // The texts start just inside the drawn frame (inset 5): a title of size 20 has the tile's
    // width less the glyph to fit in.
    root->setContentsMargins(10, 10, 10, 10);
    auto* head = new QHBoxLayout;
    Glyph = new QLabel(this);
    Glyph->setFixedSize(29, 29);
    txtTitle = new QLabel(this);
    QFont title(QStringLiteral("Roboto"));
    title.setPixelSize(20);
    txtTitle->setFont(title);
    head->addWidget(Glyph);
    head->addWidget(txtTitle, 1);
    root->addLayout(head);
    auto* line = new QFrame(this);
    line->setFixedHeight(1);
    line->setStyleSheet(QStringLiteral("background: silver;"));
    root->addWidget(line);
    txtDescr = new QLabel(this);
    QFont descr(QStringLiteral("Roboto"));
    descr.setPixelSize(14);
    txtDescr->setFont(descr);
    txtDescr->setWordWrap(true);
    txtDescr->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    root->addWidget(txtDescr, 1);
    for (QLabel* l : {txtTitle, txtDescr}) {
        QPalette p = l->palette();
        p.setColor(QPalette::WindowText, TextColour);
        l->setPalette(p);
        // Mouse events pass through the labels, so the tile itself is their target wherever the
        // pointer is on the text.
        l->setAttribute(Qt::WA_TransparentForMouseEvents);
    }
    Glyph->setAttribute(Qt::WA_TransparentForMouseEvents);
    fAnimation = new QVariantAnimation(this);
    fAnimation->setDuration(200);
    connect(fAnimation, &QVariantAnimation::valueChanged, this, [this](const QVariant& v) {
        fHover = v.toDouble();
        update();
    });
}

int TFrameButton::ImageCount() {
    return 5;
}

// The order of this table is the meaning of the index, and ImageCount must equal its length since
// it guards the access. An index outside 0..4 gives a null icon.
QIcon TFrameButton::Image(int aIndex) {
    static const QStyle::StandardPixmap images[] = {QStyle::SP_DriveNetIcon, QStyle::SP_MediaPlay,
                                                    QStyle::SP_FileDialogDetailedView,
                                                    QStyle::SP_BrowserReload, QStyle::SP_DirIcon};
    if (aIndex < 0 || aIndex >= ImageCount())
        return {};
    return QApplication::style()->standardIcon(images[aIndex]);
}

TFrameButton* TFrameButton::New(QWidget* aOwner, int aImg, const QString& aName, const QString& aTitle,
                                const QString& aDescr, std::function<void()> aOnClick) {
    auto* tile = new TFrameButton(aOwner);
    tile->setObjectName(aName);
    tile->txtTitle->setText(aTitle);
    tile->txtDescr->setText(aDescr);
    // Without a valid image index the glyph stays empty but keeps its fixed 29 by 29, so the title
    // starts at the same place as in other tiles.
    if (aImg >= 0 && aImg < ImageCount())
        tile->Glyph->setPixmap(Image(aImg).pixmap(29, 29));
    tile->fOnClick = std::move(aOnClick);
    return tile;
}

void TFrameButton::SetSelect(bool Value) {
    fSelected = Value;
    update();
}

// Starts from the present fHover rather than from 0 or 1, so a mouse that leaves at 0.4 fades from
// 0.4 down without a jump. Both ends are doubles because QVariantAnimation interpolates between
// values of one type.
void TFrameButton::Animate(double aTo) {
    fAnimation->stop();
    fAnimation->setStartValue(fHover);
    fAnimation->setEndValue(aTo);
    fAnimation->start();
}

void TFrameButton::enterEvent(QEnterEvent* aEvent) {
    QFrame::enterEvent(aEvent);
    Animate(1.0);
}

void TFrameButton::leaveEvent(QEvent* aEvent) {
    QFrame::leaveEvent(aEvent);
    Animate(0.0);
}

void TFrameButton::mouseReleaseEvent(QMouseEvent* aEvent) {
    QFrame::mouseReleaseEvent(aEvent);
    // Qt keeps sending the mouse to the pressed widget, so a release can arrive from outside; the
    // rect test lets the user cancel by dragging off. Calling an empty std::function would throw,
    // hence the last test.
    if (aEvent->button() == Qt::LeftButton && rect().contains(aEvent->position().toPoint()) && fOnClick)
        fOnClick();
}

void TFrameButton::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const QRectF r = QRectF(rect()).adjusted(5, 5, -5, -5);
    p.setBrush(Mix(Qt::white, LightCyan, fHover));
    // Selection is tested first, so hovering a selected tile changes its fill but not its border.
    // The pen is 2 wide and centred on the edge, which the inset of 5 leaves room for.
    if (fSelected)
        p.setPen(QPen(Blue, 2));
    else if (fHover > 0)
        p.setPen(QPen(Mix(Qt::white, Blue, fHover), 2));
    else
        p.setPen(Qt::NoPen);
    p.drawRoundedRect(r, 8, 8);
}

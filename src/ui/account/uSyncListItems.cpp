/*
 * Builds the row widgets of the sync lists and draws their icons from one table, cIconLooks, which
 * ties each icon name to a colour and a glyph. A TSyncItemView creates a label for each entry up
 * front, hidden, and SetItemStyle later only switches their visibility as the action goes from
 * planned to processed. TSyncResultItemView is fixed at construction: whether the action failed
 * settles its height, its background and whether it has an error label.
 */
#include "uSyncListItems.h"

#include "uPalette.h"
#include "uZevroAPI_SyncTypes.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPixmap>
#include <QVBoxLayout>

namespace {

// Name points at the shared name constant instead of holding a copy; Glyph is UTF-8 text, hence
// the fromUtf8 when it is drawn.
struct TIconLook {
    const QString* Name;
    QColor Color;
    const char* Glyph;
};

// In the order they stand in the row.
const TIconLook cIconLooks[] = {
    {&cIconInProgress, TPalette::SyncInProgressIcon, "…"},
    {&cIconUpload, TPalette::SyncUploadIcon, "↑"},
    {&cIconDownload, TPalette::SyncDownloadIcon, "↓"},
    {&cIconUpdate, TPalette::SyncUpdateIcon, "⇄"},
    {&cIconNoUpdate, TPalette::IdleGrey, "="},
    {&cIconOK, TPalette::SyncOkIcon, "✓"},
    {&cIconFailed, TPalette::SyncErrorText, "✕"},
};

QPixmap IconPixmap(const TIconLook& aLook) {
    QPixmap pixmap(TSyncItemView::cIconSize, TSyncItemView::cIconSize);
    // A new pixmap has undefined content; without the fill the corners outside the circle would
    // show it.
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(aLook.Color);
    painter.drawEllipse(pixmap.rect());
    // Text is drawn with the pen, which was switched off to keep the circle free of an outline, so
    // it must be set again before drawText.
    painter.setPen(Qt::white);
    QFont font = painter.font();
    font.setPixelSize(11);
    font.setBold(true);
    painter.setFont(font);
    painter.drawText(pixmap.rect(), Qt::AlignCenter, QString::fromUtf8(aLook.Glyph));
    return pixmap;
}

} // namespace

QColor SyncIconColor(const QString& aIcon) {
    for (const TIconLook& look : cIconLooks)
        if (*look.Name == aIcon)
            return look.Color;
    // An unknown name gives an invalid QColor.
    return {};
}

TSyncItemView::TSyncItemView(const QString& aText, QWidget* aParent) : QWidget(aParent) {
    setObjectName(QStringLiteral("pro_listboxitem_syncitem"));
    setFixedHeight(cHeight);
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(6, 0, 6, 0);
    row->setSpacing(4);
    fText = new QLabel(aText, this);
    // The stretch of 1 gives the text the spare width and keeps the icons at the right edge.
    // Hidden labels take no room, so the visible ones close up in table order.
    row->addWidget(fText, 1);
    for (const TIconLook& look : cIconLooks) {
        auto* icon = new QLabel(this);
        icon->setObjectName(*look.Name);
        icon->setFixedSize(cIconSize, cIconSize);
        icon->setPixmap(IconPixmap(look));
        icon->setVisible(false);
        row->addWidget(icon);
        fIcons[*look.Name] = icon;
    }
}

void TSyncItemView::SetIconVisible(const QString& aIcon, bool aVisible) {
    if (QLabel* icon = Icon(aIcon))
        icon->setVisible(aVisible);
}

bool TSyncItemView::IconVisible(const QString& aIcon) const {
    const QLabel* icon = Icon(aIcon);
    // Asks isHidden rather than isVisible: the latter is also false for a shown icon as long as
    // the row or its window isn't on screen.
    return icon && !icon->isHidden();
}

QLabel* TSyncItemView::Icon(const QString& aIcon) const {
    // Uses find because indexing the map would add a null label for an unknown name;
    // SetIconVisible ignores such a name.
    const auto it = fIcons.find(aIcon);
    return it == fIcons.end() ? nullptr : it->second;
}

QString TSyncItemView::Text() const {
    return fText->text();
}

// Kept apart from ApplyItemStyle, whose early returns would otherwise skip the layout and the
// repaint.
void TSyncItemView::SetItemStyle(const TSyncAction* aAction) {
    ApplyItemStyle(aAction);
    // A run on the main thread gives the event loop no turn until it ends: the row is laid
    // out and drawn now, so the user sees each route being worked on.
    layout()->activate();
    if (isVisible())
        repaint();
}

// Starts from a blank row, so nothing of an earlier state stays behind. An upload shows
// iconInProgress and iconUpload while unprocessed, then only iconOK once done, or only iconFailed
// with the error as hint. A null action leaves the row without icons or hint.
void TSyncItemView::ApplyItemStyle(const TSyncAction* aAction) {
    for (const auto& [name, icon] : fIcons)
        icon->setVisible(false);
    setToolTip(QString());
    if (!aAction)
        return;
    using SA = TSynchronizationAction;
    // Comes before the look at Status, which is read as an outcome only for a processed action; a
    // planned one would otherwise be marked failed or done.
    if (!aAction->IsProcessed()) {
        SetIconVisible(cIconInProgress, true);
        switch (aAction->Action()) {
        case SA::saUpload:
            SetIconVisible(cIconUpload, true);
            break;
        case SA::saDownload:
            SetIconVisible(cIconDownload, true);
            break;
        case SA::saRemoteUpdate:
        case SA::saLocalUpdate:
            SetIconVisible(cIconUpdate, true);
            break;
        case SA::saNoUpdate:
            SetIconVisible(cIconNoUpdate, true);
            break;
        case SA::saNone:
        case SA::saRemoteDelete:
        case SA::saLocalDelete:
            break; // planned deletions show no kind icon
        }
        return;
    }
    if (aAction->Status() == cSyncDone) {
        SetIconVisible(cIconOK, true);
    } else {
        SetIconVisible(cIconFailed, true);
        setToolTip(aAction->ErrorMessage());
    }
}

TSyncResultItemView::TSyncResultItemView(const QString& aText, const QString& aDetail,
                                         const QString& aErrorMessage, bool aFailed, QWidget* aParent)
    : QWidget(aParent), fFailed(aFailed) {
    setObjectName(aFailed ? QStringLiteral("pro_listboxitem_syncresult_error_unselected")
                          : QStringLiteral("pro_listboxitem_syncresult_unselected"));
    setFixedHeight(aFailed ? cErrorHeight : cHeight);
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(10, 4, 10, 4);
    column->setSpacing(1);
    fText = new QLabel(aText, this);
    fText->setStyleSheet(QStringLiteral("font-weight: bold;"));
    fDetail = new QLabel(aDetail, this);
    fDetail->setObjectName(QStringLiteral("detail"));
    column->addWidget(fText);
    column->addWidget(fDetail);
    // For a done action fErrorMessage stays null and aErrorMessage is ignored, which is why
    // ErrorMessage() tests the pointer.
    if (aFailed) {
        fErrorMessage = new QLabel(aErrorMessage, this);
        fErrorMessage->setObjectName(QStringLiteral("errormessage"));
        fErrorMessage->setStyleSheet(QStringLiteral("color: %1;").arg(CssColor(TPalette::SyncErrorText)));
        column->addWidget(fErrorMessage);
    }
}

QString TSyncResultItemView::Text() const {
    return fText->text();
}

QString TSyncResultItemView::Detail() const {
    return fDetail->text();
}

QString TSyncResultItemView::ErrorMessage() const {
    return fErrorMessage ? fErrorMessage->text() : QString();
}

void TSyncResultItemView::paintEvent(QPaintEvent* aEvent) {
    // The block ends the painter before the base class handles the event, as a widget takes one
    // active painter at a time. The labels are children and are painted afterwards, on top of the
    // fill.
    if (fFailed) {
        QPainter painter(this);
        painter.fillRect(rect(), cErrorColor);
    }
    QWidget::paintEvent(aEvent);
}

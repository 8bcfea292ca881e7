/*
 * Builds one row widget with texts, a progress bar, a size, a badge and two buttons, and switches
 * its look by style name. SetStyleLookup decides which parts are visible and overrides earlier
 * visibility settings of the progress bar, so SetProgressVisible belongs after it. The buttons are
 * addressed by name: ConfigureButton gives one its state, area and click handler. The area travels
 * as a property on the button, where ButtonArea reads it back, for instance from the button a
 * click handler receives.
 */
#include "uAreaItemRow.h"

#include "uPalette.h"

#include <QEvent>
#include <QGraphicsOpacityEffect>
#include <QHBoxLayout>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QVBoxLayout>

#include <algorithm>

namespace {

// Name of the dynamic property that holds a button's area pointer as an integer.
constexpr const char* cAreaProperty = "qfmxArea";

// One style's background and which of the size label, main button and delete button it shows.
struct TRowLook {
    const char* Style;
    QColor Background;
    bool HasSize;
    bool HasButton;
    bool HasDelete;
};

// The looks of the seven row styles.
constexpr TRowLook cLooks[] = {
    {"pro_areaitem_country", TPalette::White, false, false, false},
    {"pro_areaitem_notlocalavailable", TPalette::White, true, true, false},
    {"pro_areaitem_localavailable", TPalette::AreaLocalFill, true, true, false},
    {"pro_areaitem_downloading", TPalette::AreaDownloadingFill, true, true, false},
    {"pro_areaitem_updateavailable", TPalette::AreaUpdateFill, true, true, false},
    {"pro_areaitem_discontinued", TPalette::AreaDiscontinuedFill, true, true, false},
    {"pro_areaitem_resumedelete", TPalette::AreaResumeDeleteFill, true, true, true},
};

// An unknown name gets the second entry, the look of "pro_areaitem_notlocalavailable", so that
// entry must keep its place when the table is changed.
const TRowLook& LookOf(const QString& aStyle) {
    for (const auto& look : cLooks)
        if (aStyle == QLatin1String(look.Style))
            return look;
    return cLooks[1];
}

// The effect is created on first use and then reused. The button owns it.
void SetOpacity(QPushButton* aButton, double aOpacity) {
    auto* effect = qobject_cast<QGraphicsOpacityEffect*>(aButton->graphicsEffect());
    if (!effect) {
        effect = new QGraphicsOpacityEffect(aButton);
        aButton->setGraphicsEffect(effect);
    }
    effect->setOpacity(aOpacity);
}

} // namespace

TAreaItemRow::TAreaItemRow(QWidget* aParent) : QWidget(aParent) {
    // A plain QWidget subclass paints no style sheet background without this attribute. The object
    // name below is what the "#AreaItemRow" selector matches, which keeps background and divider
    // off the child widgets.
    setAttribute(Qt::WA_StyledBackground, true);
    setObjectName(QStringLiteral("AreaItemRow"));
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(10, 4, 10, 4);
    auto* texts = new QVBoxLayout;
    texts->setSpacing(2);
    fText = new QLabel(this);
    fText->setTextFormat(Qt::PlainText);
    fText->setStyleSheet(
        QStringLiteral("color: %1; font-weight: bold;").arg(CssColor(TPalette::HeadingText)));
    fDetail = new QLabel(this);
    fDetail->setTextFormat(Qt::PlainText);
    fDetail->setStyleSheet(QStringLiteral("color: %1;").arg(CssColor(TPalette::AreaDetailText)));
    // A long description must not widen the row: it takes the room there is and is shortened.
    fDetail->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    // The room for the detail text is known only once the layout has sized the label, so each
    // resize shortens the text anew.
    fDetail->installEventFilter(this);
    fProgress = new QProgressBar(this);
    fProgress->setTextVisible(false);
    fProgress->setFixedHeight(6);
    fProgress->setStyleSheet(QStringLiteral("QProgressBar { background: %1; border: none; }"
                                            "QProgressBar::chunk { background: %2; }")
                                 .arg(CssColor(TPalette::ProgressTrack), CssColor(TPalette::Accent)));
    texts->addWidget(fText);
    texts->addWidget(fDetail);
    texts->addWidget(fProgress);
    row->addLayout(texts, 1);
    fSize = new QLabel(this);
    fSize->setTextFormat(Qt::PlainText);
    fSize->setStyleSheet(QStringLiteral("color: %1;").arg(CssColor(TPalette::AreaDetailText)));
    row->addWidget(fSize);
    fBadge = new QLabel(this);
    fBadge->setAlignment(Qt::AlignCenter);
    fBadge->setMinimumWidth(22);
    fBadge->setStyleSheet(
        QStringLiteral("background: %1; color: white; border-radius: 10px; padding: 2px 6px;")
            .arg(CssColor(TPalette::UpdateOrange)));
    row->addWidget(fBadge);
    fButton = new QPushButton(this);
    fButton->setObjectName(QStringLiteral("button"));
    fButton->setMinimumWidth(90);
    fButton->setStyleSheet(QStringLiteral("QPushButton { background: %1; color: white; border: none;"
                                          " border-radius: 12px; padding: 5px 12px; }")
                               .arg(CssColor(TPalette::Accent)));
    row->addWidget(fButton);
    fButtonDelete = new QPushButton(QStringLiteral("\u2715"), this);
    fButtonDelete->setObjectName(QStringLiteral("buttondelete"));
    fButtonDelete->setStyleSheet(QStringLiteral("QPushButton { background: %1; color: white; border: none;"
                                                " border-radius: 12px; padding: 5px 10px; }")
                                     .arg(CssColor(TPalette::DeleteFill)));
    row->addWidget(fButtonDelete);
    fMore = new QLabel(QStringLiteral("\u203A"), this);
    fMore->setStyleSheet(
        QStringLiteral("color: %1; font-size: 20px;").arg(CssColor(TPalette::AreaDetailText)));
    row->addWidget(fMore);
    QPushButton* buttons[2] = {fButton, fButtonDelete};
    // Index 0 is the main button and 1 the delete button, the same numbering ConfigureButton uses.
    // The handler is looked up at click time, so it can be replaced without connecting again.
    for (int i = 0; i < 2; ++i)
        connect(buttons[i], &QPushButton::clicked, this, [this, i, button = buttons[i]] {
            if (fOnClick[i])
                fOnClick[i](button);
        });
    // Comes last because it shows and hides the child widgets created above.
    SetStyleLookup(QStringLiteral("pro_areaitem_notlocalavailable"));
}

// fStyle keeps the name as given, even when LookOf falls back to another look. Button texts,
// handlers and areas are left alone.
void TAreaItemRow::SetStyleLookup(const QString& aStyle) {
    fStyle = aStyle;
    const TRowLook& look = LookOf(aStyle);
    setStyleSheet(QStringLiteral("#AreaItemRow { background: %1; border-bottom: 1px solid %2; }")
                      .arg(CssColor(look.Background), CssColor(TPalette::RowDivider)));
    const bool country = aStyle == QLatin1String("pro_areaitem_country");
    fSize->setVisible(look.HasSize);
    fButton->setVisible(look.HasButton);
    fButtonDelete->setVisible(look.HasDelete);
    fMore->setVisible(country);
    // Other styles hide the badge, but returning to the country style does not bring it back; that
    // takes a call to SetBadge.
    if (!country)
        fBadge->setVisible(false);
    fProgress->setVisible(aStyle == QLatin1String("pro_areaitem_downloading"));
}

void TAreaItemRow::SetText(const QString& aValue) {
    fText->setText(aValue);
}
QString TAreaItemRow::Text() const {
    return fText->text();
}
// The full text is kept apart from the label, which may hold only a shortened form. Detail()
// therefore returns what was set, not what is shown.
void TAreaItemRow::SetDetail(const QString& aValue) {
    fDetailText = aValue;
    ElideDetail();
}
QString TAreaItemRow::Detail() const {
    return fDetailText;
}

// The full text becomes the tooltip only when it did not fit. Shortening starts from fDetailText
// each time, so a row that grows wider gets its words back.
void TAreaItemRow::ElideDetail() {
    const int room = fDetail->contentsRect().width();
    const QString shown = fDetail->fontMetrics().elidedText(fDetailText, Qt::ElideRight, std::max(room, 0));
    fDetail->setText(shown);
    fDetail->setToolTip(shown == fDetailText ? QString() : fDetailText);
}

// The event is only observed: the base class's result is returned, so the label still handles its
// own resize.
bool TAreaItemRow::eventFilter(QObject* aWatched, QEvent* aEvent) {
    if (aWatched == fDetail && aEvent->type() == QEvent::Resize)
        ElideDetail();
    return QWidget::eventFilter(aWatched, aEvent);
}
void TAreaItemRow::SetSize(const QString& aValue) {
    fSize->setText(aValue);
}
QString TAreaItemRow::Size() const {
    return fSize->text();
}

// The raw values are kept, while the bar gets a share in thousandths: 500,000,000 of 2,000,000,000
// gives 250. Clamping shows a value above aMax as a full bar and a negative one as an empty bar.
void TAreaItemRow::SetProgress(std::int64_t aMax, std::int64_t aValue) {
    fProgressMax = aMax;
    fProgressValue = aValue;
    // The bar counts in ints: scale large byte counts down to per mille.
    if (aMax <= 0) {
        // An unknown or zero maximum shows an empty bar. A range of 0 to 0 would make Qt show a
        // moving busy indicator instead.
        fProgress->setRange(0, 1);
        fProgress->setValue(0);
        return;
    }
    fProgress->setRange(0, 1000);
    fProgress->setValue(int(std::clamp<std::int64_t>(aValue * 1000 / aMax, 0, 1000)));
}

void TAreaItemRow::SetProgressVisible(bool aValue) {
    fProgress->setVisible(aValue);
}
bool TAreaItemRow::ProgressVisible() const {
    // isHidden() tells whether the bar itself was hidden. isVisible() would also be false while
    // the window around the row is not shown yet.
    return !fProgress->isHidden();
}

// The number is stored even when the badge is hidden, and the row's style is not checked.
void TAreaItemRow::SetBadge(bool aVisible, int aValue) {
    fBadge->setText(QString::number(aValue));
    fBadge->setVisible(aVisible);
}
bool TAreaItemRow::BadgeVisible() const {
    return !fBadge->isHidden();
}

// Accepts the same two names the constructor gives as object names. Any other name gives null,
// which the callers here treat as nothing to do.
QPushButton* TAreaItemRow::ButtonByName(const QString& aName) const {
    if (aName == QLatin1String("button"))
        return fButton;
    if (aName == QLatin1String("buttondelete"))
        return fButtonDelete;
    return nullptr;
}

// Changes state, opacity, area and handler, but not whether the button is visible; that follows
// from the style. An empty aOnClick makes clicks do nothing.
void TAreaItemRow::ConfigureButton(const QString& aName, bool aEnabled, TLocalAreaCatalogItem* aArea,
                                   const QString& aText, TButtonClick aOnClick) {
    QPushButton* button = ButtonByName(aName);
    if (!button)
        return;
    button->setEnabled(aEnabled);
    // The buttons' style sheets have no rule for the disabled state, so the opacity of 0.4 is what
    // makes it visible.
    SetOpacity(button, aEnabled ? 1.0 : 0.4);
    SetButtonArea(aName, aArea);
    // aText applies to the main button only; the delete button keeps its cross.
    if (button == fButton)
        button->setText(aText);
    fOnClick[button == fButton ? 0 : 1] = std::move(aOnClick);
}

// Stores only the address. The row does not own the area, so the pointer must be replaced or
// cleared before the area is destroyed.
void TAreaItemRow::SetButtonArea(const QString& aName, TLocalAreaCatalogItem* aArea) {
    if (QPushButton* button = ButtonByName(aName))
        button->setProperty(cAreaProperty, QVariant::fromValue(reinterpret_cast<quintptr>(aArea)));
}

// A button that was never given an area has no such property; the value then reads as 0 and the
// result is null.
TLocalAreaCatalogItem* TAreaItemRow::ButtonArea(const QObject* aButton) {
    if (!aButton)
        return nullptr;
    return reinterpret_cast<TLocalAreaCatalogItem*>(aButton->property(cAreaProperty).value<quintptr>());
}

// The effect exists only after the first SetOpacity, so a button without one, or a null button,
// counts as fully opaque.
double TAreaItemRow::ButtonOpacity(const QPushButton* aButton) {
    const auto* effect = aButton ? qobject_cast<QGraphicsOpacityEffect*>(aButton->graphicsEffect()) : nullptr;
    return effect ? effect->opacity() : 1.0;
}

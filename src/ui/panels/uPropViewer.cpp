/*
 * Builds the rows of a property panel and keeps each row as tall as its content. A static Add
 * function creates the row through CreatePropRow, reads the marker field through MarkerAccess(),
 * and then passes caption and text to SetKey and SetValue. Those setters, and resizeEvent when the
 * width changes, call RecalcHeight, which measures the wrapped text and fixes the row's height. In
 * a TPropViewer, SetValue also decides whether the value is a link, and the event filter and
 * DoHyperClick rely on that result.
 */
#include "uPropViewer.h"

#include "uConnectivityUtils.h"
#include "uConversionHelpers.h"
#include "uDM_Language.h"
#include "uECShapes.h"
#include "uHTMLText.h"
#include "uPalette.h"
#include "uPanelImages.h"

#include <QBoxLayout>
#include <QEvent>
#include <QFontMetrics>
#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>
#include <limits>

// A const at namespace scope is normally local to its file; the extern declaration in the header
// is what lets other files link to this one.
const float Ratio = 0.25f;

namespace {

// The prefixes are matched case-sensitively at the start of a value. A value that starts with none
// of them is shown as ordinary text and cannot be clicked.
const QStringList& URIlist() {
    static const QStringList list{QStringLiteral("http://"), QStringLiteral("https://"),
                                  QStringLiteral("mailto:")};
    return list;
}

} // namespace

// CreatePropRow has already added the row with stretch 0, so a second call has to take it out
// first; it then goes to the end of the box with its new stretch. An owner without a box layout
// only gets the row shown.
void PlacePropRow(QWidget* aOwner, QWidget* aRow, bool aFill) {
    if (auto* box = qobject_cast<QBoxLayout*>(aOwner->layout())) {
        box->removeWidget(aRow);
        box->addWidget(aRow, aFill ? 1 : 0);
    }
    // A child created after its parent is on screen stays hidden until it is shown explicitly.
    aRow->setVisible(true);
}

// Lays the text out in a rectangle of practically unlimited height, so only the width forces line
// breaks. Left and right margins are not subtracted here: the caller passes the width that is
// really left for the text.
int NewTextHeight(const QLabel* aText, int aWidth) {
    const QFontMetrics metrics(aText->font());
    const QRect bounds =
        metrics.boundingRect(QRect(0, 0, std::max(aWidth, 1), std::numeric_limits<int>::max() / 2),
                             static_cast<int>(aText->alignment()) | Qt::TextWordWrap, aText->text());
    const QMargins margins = aText->contentsMargins();
    return bounds.height() + margins.top() + margins.bottom();
}

// A wrapping label is measured at its present width less its side margins, so the result is only
// meaningful once the label has been laid out. Without wrapping the width plays no part.
int NewLabelHeight(const QLabel* aLabel) {
    if (aLabel->wordWrap())
        return NewTextHeight(aLabel, aLabel->width() - aLabel->contentsMargins().left() -
                                         aLabel->contentsMargins().right());
    const QFontMetrics metrics(aLabel->font());
    const QMargins margins = aLabel->contentsMargins();
    return metrics.boundingRect(aLabel->text()).height() + margins.top() + margins.bottom();
}

// Builds the part that the row types share: a horizontal layout with the key column first. Derived
// constructors append their value column to this same layout, which is why they may cast layout()
// to QHBoxLayout.
TCustomPropertyViewer::TCustomPropertyViewer(QWidget* aOwner, int aDesignHeight) : QFrame(aOwner) {
    setFixedHeight(aDesignHeight);
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(0);
    layoutLeft = new QWidget(this);
    auto* left = new QVBoxLayout(layoutLeft);
    // The 2 pixels on the right leave a gap between the coloured key area and the value; the key
    // widths in RecalcHeight allow for them.
    left->setContentsMargins(0, 0, 2, 0);
    rectLeft = new QFrame(layoutLeft);
    rectLeft->setObjectName(QStringLiteral("rectLeft"));
    left->addWidget(rectLeft);
    row->addWidget(layoutLeft);
    SetKeyColor(TPalette::KeyFill); // AliceBlue
}

void TCustomPropertyViewer::SetKeyColor(const QColor& aValue) {
    fKeyColor = aValue;
    // The #rectLeft selector limits the style to the frame itself; a bare rule would also reach
    // the labels inside it. name() gives #rrggbb, so an alpha value is dropped.
    rectLeft->setStyleSheet(QStringLiteral("#rectLeft { background: %1; border: none; }").arg(aValue.name()));
}

void TCustomPropertyViewer::resizeEvent(QResizeEvent* aEvent) {
    QFrame::resizeEvent(aEvent);
    // The key column gets its width before RecalcHeight runs, because the heights are measured
    // from it. A row 410 wide gives 102.5, rounded to 103. If RecalcHeight changes the height,
    // another resize event follows; the width is then the same, so the same height comes out and
    // the chain ends.
    layoutLeft->setFixedWidth(static_cast<int>(std::lround(width() * Ratio)));
    RecalcHeight();
}

// Adds three parts to the shared row: the key label, a glyph column for yes/no images and the
// value column. The pixel sizes set here come back as constants in RecalcHeight, so change both
// together.
TPropViewer::TPropViewer(QWidget* aOwner) : TCustomPropertyViewer(aOwner, 24) {
    auto* key = new QVBoxLayout(rectLeft);
    key->setContentsMargins(0, 2, 4, 2);
    lblKey = new QLabel(rectLeft);
    lblKey->setTextFormat(Qt::PlainText);
    lblKey->setWordWrap(true);
    lblKey->setAlignment(Qt::AlignRight | Qt::AlignTop);
    key->addWidget(lblKey);

    auto* row = static_cast<QHBoxLayout*>(layout());
    layoutGlyph = new QWidget(this);
    // RecalcHeight subtracts this same 30 while the column is not hidden.
    layoutGlyph->setFixedWidth(30);
    auto* glyph = new QVBoxLayout(layoutGlyph);
    glyph->setContentsMargins(0, 4, 0, 0);
    imgTRUE = new QLabel(layoutGlyph);
    imgTRUE->setPixmap(BoolImage(true));
    imgFALSE = new QLabel(layoutGlyph);
    imgFALSE->setPixmap(BoolImage(false));
    glyph->addWidget(imgTRUE, 0, Qt::AlignHCenter | Qt::AlignTop);
    glyph->addWidget(imgFALSE, 0, Qt::AlignHCenter | Qt::AlignTop);
    glyph->addStretch(1);
    layoutGlyph->setVisible(false);
    row->addWidget(layoutGlyph);

    layoutRight = new QWidget(this);
    auto* right = new QVBoxLayout(layoutRight);
    right->setContentsMargins(2, 0, 0, 0);
    lblValue = new QLabel(layoutRight);
    lblValue->setTextFormat(Qt::PlainText); // values come from layer files
    lblValue->setWordWrap(true);
    lblValue->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    lblValue->setContentsMargins(4, 2, 0, 2);
    // A QLabel has no clicked signal, so the row watches the label's mouse events in eventFilter.
    lblValue->installEventFilter(this);
    right->addWidget(lblValue);
    right->addStretch(1);
    row->addWidget(layoutRight, 1);
}

// Adapts a few fields after GetValue has made the display text, then leaves the row to the
// overload that takes a key and a value.
TPropViewer* TPropViewer::AddText(QWidget* aOwner, const TECShape* aMarker, TPOIField aField,
                                  const QString& aURLText) {
    if (!aMarker || !MarkerAccess().HasPropertyValue(*aMarker, aField))
        return nullptr;
    const std::optional<TFieldDefInfo> def = MarkerAccess().FieldDefByName(aField);
    if (!def)
        return nullptr;
    QString value = GetValue(aMarker, aField, aURLText);
    // Drops the sign of a depth, so "-3.5" is shown as "3.5". A lone "-", GetValue's mark for
    // nothing to show, becomes empty here and is turned back into "-" by the other overload.
    if (aField == TPOIField::fldSluis_max_diepte && value.startsWith(QLatin1Char('-')))
        value.remove(0, 1);
    // This compares the display text that GetValue returned, not the stored property.
    if (aField == TPOIField::fldFee && (value.isEmpty() || value == QLatin1String("0")))
        value = InlineText(QStringLiteral("gratis"));
    return AddText(aOwner, def->Caption, value);
}

TPropViewer* TPropViewer::AddText(QWidget* aOwner, const QString& aKey, const QString& aValue) {
    TPropViewer* row = CreatePropViewer(aOwner);
    if (!row)
        return nullptr;
    row->SetKey(aKey);
    row->SetValue(aValue.isEmpty() ? QStringLiteral("-") : aValue);
    row->SetState(TPropState::stNone);
    return row;
}

// Unlike AddText, this asks whether the marker has the field, not whether it has a value, and a
// field without a definition still yields a row, left unfilled. aValue is the text beside the
// glyph, where "-" counts as no text.
TPropViewer* TPropViewer::AddBoolean(QWidget* aOwner, const TECShape* aMarker, TPOIField aField,
                                     const QString& aValue, bool asText) {
    if (!aMarker || !MarkerAccess().HasPropertyField(*aMarker, aField))
        return nullptr;
    TPropViewer* row = CreatePropViewer(aOwner);
    if (!row)
        return nullptr;
    const std::optional<TFieldDefInfo> def = MarkerAccess().FieldDefByName(aField);
    if (!def)
        return row;
    row->SetKey(def->Caption);
    row->SetValue(aValue == QLatin1String("-") ? QString() : aValue);
    // Must come before SetState, which reads this flag to choose between words and glyph.
    row->SetBoolAsText(asText);
    const QString s = MarkerAccess().GetPropertyValue(*aMarker, aField);
    if (s.isEmpty())
        row->SetState(TPropState::stFALSE);
    else if (!QStringLiteral("true false 0 -1").contains(s)) {
        row->SetValue(ErrorIndication());
        row->SetState(TPropState::stFALSE);
    } else {
        bool ok = false;
        const int number = s.toInt(&ok);
        // Numbers count as true when they are not zero, so "-1" gives true and "0" false. Text
        // that is no number is true only if it reads "true" in any case.
        const bool value = ok ? number != 0 : s.compare(QLatin1String("true"), Qt::CaseInsensitive) == 0;
        row->SetState(value ? TPropState::stTRUE : TPropState::stFALSE);
    }
    return row;
}

// The tests run in order and the first match wins: a field with a unit is formatted as a quantity
// even if it is also marked as email or web. Links come back as one string with a bar, which
// SetValue splits again. A null marker or an undefined field gives an empty string.
QString TPropViewer::GetValue(const TECShape* aMarker, TPOIField aField, const QString& aURLText) {
    if (!aMarker)
        return QString();
    const std::optional<TFieldDefInfo> def = MarkerAccess().FieldDefByName(aField);
    if (!def)
        return QString();
    const QString v = MarkerAccess().GetPropertyValue(*aMarker, aField);
    const QString linkText = aURLText.isEmpty() ? v : aURLText;
    if (def->Unit != TFieldUnit::uNone)
        return v == QLatin1String("0") ? QStringLiteral("-") : MarkerAccess().FormattedValue(v, def->Unit);
    if (def->IsEmail)
        return TFieldDefInfo::AsEMail(v) + QLatin1Char('|') + linkText;
    if (def->IsWeb)
        return TFieldDefInfo::AsURL(v) + QLatin1Char('|') + linkText;
    if (aField == TPOIField::fldMarifoonkanaal)
        return v == QLatin1String("0") ? QStringLiteral("-") : v;
    return v.isEmpty() ? QStringLiteral("-") : v;
}

QString TPropViewer::ErrorIndication() {
    return InlineText(QStringLiteral("[fout]"));
}

// A long caption wraps and can make the key the taller side, so the height is worked out again.
void TPropViewer::SetKey(const QString& aValue) {
    fKey = aValue;
    lblKey->setText(aValue);
    RecalcHeight();
}

// Can be called again on the same row: both branches set text, colour, cursor and mouse handling
// in full, so nothing of an earlier link stays behind. fValue keeps the whole string, target
// included.
void TPropViewer::SetValue(const QString& aValue) {
    fValue = aValue;
    fIsLink = std::any_of(URIlist().begin(), URIlist().end(),
                          [&aValue](const QString& aPrefix) { return aValue.startsWith(aPrefix); });
    if (fIsLink) {
        // "target|text"; a value without a text shows its target.
        const int bar = aValue.indexOf(QLatin1Char('|'));
        // Splits at the first bar only: "T|a|b" has target T and text "a|b", while "T|" has no
        // text and shows T.
        fLinkTarget = bar < 0 ? aValue : aValue.left(bar);
        const QString text = bar < 0 ? aValue : aValue.mid(bar + 1);
        lblValue->setText(text.isEmpty() ? fLinkTarget : text);
        lblValue->setStyleSheet(
            QStringLiteral("color: %1; text-decoration: underline;").arg(CssColor(TPalette::ErrorRed)));
        lblValue->setProperty("styleLookup", QStringLiteral("labelURLstyle"));
        lblValue->setCursor(Qt::PointingHandCursor);
        // The label must receive mouse events itself, or the event filter would not see the click.
        lblValue->setAttribute(Qt::WA_TransparentForMouseEvents, false);
    } else {
        fLinkTarget.clear();
        lblValue->setText(aValue);
        lblValue->setStyleSheet(QStringLiteral("color: %1;").arg(CssColor(TPalette::NormalText)));
        lblValue->setProperty("styleLookup", QStringLiteral("labelstyle"));
        lblValue->unsetCursor();
        // Plain values let clicks fall through to the widget underneath.
        lblValue->setAttribute(Qt::WA_TransparentForMouseEvents, true);
    }
    RecalcHeight();
}

// Returns false without opening anything when the value is no link, otherwise the result of
// OpenURL.
bool TPropViewer::DoHyperClick() {
    if (!fIsLink)
        return false;
    return TConnectivityUtils::OpenURL(fLinkTarget);
}

bool TPropViewer::eventFilter(QObject* aWatched, QEvent* aEvent) {
    if (aWatched == lblValue && aEvent->type() == QEvent::MouseButtonRelease &&
        static_cast<QMouseEvent*>(aEvent)->button() == Qt::LeftButton && fIsLink) {
        DoHyperClick();
        // The release has been handled, so it is kept from the label.
        return true;
    }
    return TCustomPropertyViewer::eventFilter(aWatched, aEvent);
}

// In text mode the state replaces the label's text with a word but leaves fValue alone, and stNone
// keeps the present text. Otherwise the glyph column appears for stTRUE and stFALSE, with one of
// its two images.
void TPropViewer::SetState(TPropState aState) {
    fState = aState;
    if (fBoolAsText) {
        layoutGlyph->setVisible(false);
        if (aState == TPropState::stTRUE)
            lblValue->setText(InlineText(QStringLiteral("Ja")));
        else if (aState == TPropState::stFALSE)
            lblValue->setText(InlineText(QStringLiteral("Nee")));
        return;
    }
    layoutGlyph->setVisible(aState != TPropState::stNone);
    imgTRUE->setVisible(aState == TPropState::stTRUE);
    imgFALSE->setVisible(aState == TPropState::stFALSE);
}

void TPropViewer::RecalcHeight() {
    // The value column's width follows from the row's; the taller of key and value decides.
    const int valueWidth =
        std::max(width() - layoutLeft->width() - (layoutGlyph->isHidden() ? 0 : 30) - 2, 20);
    // The 4 is the label's left margin. In a row 400 wide without glyph, the key column takes 100
    // and the value column 298, leaving 294 for the text. isHidden() is used above because
    // isVisible() is false for every child until the row itself is on screen.
    const int valueHeight = NewTextHeight(lblValue, valueWidth - 4);
    // The 6 is the column's gap of 2 plus the key layout's right margin of 4; the 4 added at the
    // end is its top and bottom margin of 2 each.
    const int keyHeight = NewTextHeight(lblKey, std::max(layoutLeft->width() - 6, 10)) + 4;
    const int wanted = std::max({valueHeight, keyHeight, 24});
    if (wanted != height())
        setFixedHeight(wanted);
}

// Same key column as TPropViewer but with 4 pixel margins above and below, and at least 33 high.
// The value goes into a THTMLText, and there is no glyph column.
TPropViewerHTML::TPropViewerHTML(QWidget* aOwner) : TCustomPropertyViewer(aOwner, 33) {
    auto* key = new QVBoxLayout(rectLeft);
    key->setContentsMargins(0, 4, 4, 4);
    lblKey = new QLabel(rectLeft);
    lblKey->setTextFormat(Qt::PlainText);
    lblKey->setWordWrap(true);
    lblKey->setAlignment(Qt::AlignRight | Qt::AlignTop);
    key->addWidget(lblKey);
    key->addStretch(1);
    auto* layoutMain = new QWidget(this);
    auto* main = new QVBoxLayout(layoutMain);
    main->setContentsMargins(0, 0, 0, 0);
    lblValue = new THTMLText(layoutMain);
    lblValue->setContentsMargins(4, 4, 4, 4);
    main->addWidget(lblValue);
    main->addStretch(1);
    static_cast<QHBoxLayout*>(layout())->addWidget(layoutMain, 1);
}

// Returns null only for a null owner. The raw property is used, not GetValue, so an empty field
// stays empty instead of showing "-".
TPropViewerHTML* TPropViewerHTML::AddText(QWidget* aOwner, const TECShape* aMarker, TPOIField aField) {
    TPropViewerHTML* row = CreatePropViewerHTML(aOwner);
    if (!row || !aMarker)
        return row;
    if (const std::optional<TFieldDefInfo> def = MarkerAccess().FieldDefByName(aField)) {
        row->SetKey(def->Caption);
        row->SetValue(MarkerAccess().GetPropertyValue(*aMarker, aField));
    }
    return row;
}

void TPropViewerHTML::SetKey(const QString& aValue) {
    fKey = aValue;
    lblKey->setText(aValue);
    RecalcHeight();
}

void TPropViewerHTML::SetValue(const QString& aValue) {
    // fValue keeps the text as it was given; only the sanitized result reaches the label. New
    // content should therefore go through this method, not straight to lblValue.
    fValue = aValue;
    lblValue->SetHTML(SanitizeHTML(aValue));
    RecalcHeight();
}

void TPropViewerHTML::RecalcHeight() {
    // The 8 stands for the value's margins of 4 on either side: 400 wide with a key column of 100
    // leaves 292.
    const int valueWidth = std::max(width() - layoutLeft->width() - 8, 20);
    const int valueHeight = lblValue->heightForWidth(valueWidth) + 8;
    const int keyHeight = NewTextHeight(lblKey, std::max(layoutLeft->width() - 6, 10)) + 8;
    const int wanted = std::max({valueHeight, keyHeight, 33});
    if (wanted != height())
        setFixedHeight(wanted);
}

// With the key column hidden nothing is left to see, only 20 pixels of space.
TpropFiller::TpropFiller(QWidget* aOwner) : TCustomPropertyViewer(aOwner, 20) {
    layoutLeft->setVisible(false);
}

TpropFiller* TpropFiller::Add(QWidget* aOwner, bool aFill) {
    TpropFiller* filler = CreatePropFiller(aOwner);
    if (!filler)
        return nullptr;
    filler->fFills = aFill;
    if (aFill) {
        // The base constructor fixed the height, which sets minimum and maximum both to 20. Both
        // limits have to be opened before the stretch given by PlacePropRow can have any effect.
        filler->setMinimumHeight(0);
        filler->setMaximumHeight(QWIDGETSIZE_MAX);
        filler->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Expanding);
        PlacePropRow(aOwner, filler, true);
    }
    return filler;
}

// The new row is already a child when the rows are counted, so the first one in an owner is
// "PropViewer1".
TPropViewer* CreatePropViewer(QWidget* aOwner) {
    return CreatePropRow<TPropViewer>(aOwner, QStringLiteral("PropViewer"));
}

TPropViewerHTML* CreatePropViewerHTML(QWidget* aOwner) {
    return CreatePropRow<TPropViewerHTML>(aOwner, QStringLiteral("PropViewerHTML"));
}

TpropFiller* CreatePropFiller(QWidget* aOwner) {
    return CreatePropRow<TpropFiller>(aOwner, QStringLiteral("PropFiller"));
}

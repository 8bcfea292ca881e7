/*
 * Shows a map marker in the info box: a title bar tinted with the marker's group colour, an HTML
 * description and a route button in front of the title. The base class drives it: its DisplayItem
 * stores the item and then calls _DisplayContent, which picks a description, fills the title and
 * body and sizes the frame. Fuel stations and slipways get their text from InfoboxDescription; the
 * other kinds go through a field table chosen by FieldsOf. The length of the longest line, in
 * characters, travels along with the text and becomes the wanted width in pixels.
 */
#include "uFrameInfobox.h"

#include "uDM_Language.h"
#include "uHTMLText.h"
#include "uMarkerAccess.h"
#include "uPalette.h"

#include <QFontMetrics>
#include <QHBoxLayout>
#include <QLabel>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>

namespace {

const QString& NoFurtherInformation() {
    static const QString text = QStringLiteral("Geen verdere informatie beschikbaar");
    return text;
}

// Tests isHidden, the widget's own flag, and not isVisible, because the measuring also happens
// while the box itself is not on screen yet. A hidden widget counts as 0.
int WidthWithMargins(const QWidget* aWidget) {
    if (aWidget->isHidden())
        return 0;
    const QMargins m = aWidget->contentsMargins();
    return aWidget->width() + m.left() + m.right();
}

// Two group types may share one table. Fuel stations and slipways have no case here because
// _DisplayContent sends them to InfoboxDescription instead.
const TPOIFields* FieldsOf(TGroupType aType) {
    switch (aType) {
    case TGroupType::gtLocks:
        return &pd_Lock;
    case TGroupType::gtBridgesFixed:
    case TGroupType::gtBridgesMovable:
        return &pd_Bridge;
    case TGroupType::gtHarbours:
    case TGroupType::gtWatersports:
        return &pd_Harbour;
    case TGroupType::gtFacilities:
        return &pd_Facility;
    case TGroupType::gtRentals:
        return &pd_Rentals;
    case TGroupType::gtSchools:
        return &pd_Schools;
    case TGroupType::gtStores:
        return &pd_Stores;
    case TGroupType::gtShipyards:
        return &pd_ShipYards;
    case TGroupType::gtRestaurants:
        return &pd_Restaurants;
    case TGroupType::gtVDJS:
        return &pd_VDJS;
    case TGroupType::gtVHFChannel:
        return &pd_VHFChannel;
    case TGroupType::gtLighthouse:
        return &pd_Lighthouse;
    case TGroupType::gtNotes:
        return &pd_Note;
    case TGroupType::gtTargets:
        return &pd_Targetpoint;
    case TGroupType::gtWaypoints:
        return &pd_Waypoint;
    case TGroupType::gtRoutepoints:
        return &pd_Routepoint;
    default:
        return &pd_Default;
    }
}

} // namespace

TFrameInfobox::TFrameInfobox(QWidget* aOwner) : TFrameInfoboxCustom(aOwner) {
    resize(448, 136);
    btnRoute = new QToolButton(rectTop);
    btnRoute->setFixedSize(34, 28);
    btnRoute->setAutoRaise(true);
    btnRoute->setProperty("styleLookup", QStringLiteral("pro_mainbutton3"));
    btnRoute->setToolTip(InlineText(QStringLiteral("Route")));
    btnRoute->setCursor(Qt::PointingHandCursor);
    btnRoute->setText(QStringLiteral("\u21AA"));
    // The cast relies on the base constructor having given rectTop a QHBoxLayout. Index 0 puts the
    // button to the left of the navigation and the title.
    static_cast<QHBoxLayout*>(rectTop->layout())->insertWidget(0, btnRoute);
    lblBody = new THTMLText(rectInfoBox);
    lblBody->setContentsMargins(8, 4, 8, 4);
    lblBody->setStyleSheet(QStringLiteral("color: %1;").arg(CssColor(TPalette::TitleText)));
    layoutBody->addWidget(lblBody);
    layoutBody->addStretch(1);
    connect(btnRoute, &QToolButton::clicked, this, [this] {
        // The route handler has to run before HideBox, since hiding releases the item that is
        // passed here.
        if (OnRoute)
            OnRoute(this, dynamic_cast<TECShapeMarker*>(Item()));
        HideBox();
    });
}

void TFrameInfobox::SetEnableAddToRoute(bool aValue) {
    SetRouteButtonAddMode(btnRoute, fRouteImageIndex, aValue);
}

void TFrameInfobox::SetEnableRouteRequest(bool aValue) {
    EnableRouteButton(btnRoute, fRouteImageIndex, aValue);
}

void TFrameInfobox::ShowInfoEx() {
    if (OnInspect)
        OnInspect(this, dynamic_cast<TECShapeMarker*>(Item()));
}

// Returns HTML and sets aMaxLine to the length of its longest line in characters, which the caller
// uses to choose a width. A null shape gives an empty text and 0.
QString TFrameInfobox::InfoboxDescription(TGroupType aGroupType, const TECShape* aShape, int& aMaxLine) {
    aMaxLine = 0;
    if (!aShape)
        return QString();
    const TMarkerPropertyAccess& access = MarkerAccess();
    QString result;
    if (aGroupType == TGroupType::gtFuelStations) {
        if (access.HasPropertyValue(*aShape, TPOIField::fldTelefoon)) {
            const QString line = access.LabeledField(*aShape, TPOIField::fldTelefoon, true);
            result = HTMLEscape(line) + QStringLiteral("<br>");
            aMaxLine = static_cast<int>(line.size()) + 4;
        }
        QStringList products;
        for (TPOIField field : pd_FuelStation) {
            // A product is listed only when its value is exactly "1"; the line break entry in the
            // table is a layout mark and no product.
            if (field == TPOIField::fldCRLF || access.GetPropertyValue(*aShape, field) != QLatin1String("1"))
                continue;
            if (const std::optional<TFieldDefInfo> def = access.FieldDefByName(field))
                products.append(def->ShortCaption);
        }
        if (!products.isEmpty()) {
            const QString line = products.join(QStringLiteral(" \u25CF "));
            result += HTMLEscape(line);
            // The line is measured before escaping, so that an entity such as &amp; counts as the
            // one character the user sees.
            aMaxLine = std::max(aMaxLine, static_cast<int>(line.size()));
        }
    } else if (aGroupType == TGroupType::gtSlipways) {
        QString fee, comment;
        if (access.HasPropertyValue(*aShape, TPOIField::fldFee)) {
            const std::optional<TFieldDefInfo> def = access.FieldDefByName(TPOIField::fldFee);
            fee = (def ? def->Caption : MarkerKey(TPOIField::fldFee)) + QStringLiteral(": ") +
                  (access.GetPropertyValue(*aShape, TPOIField::fldFee) != QLatin1String("0")
                       ? InlineText(QStringLiteral("betalen"))
                       : InlineText(QStringLiteral("gratis")));
            fee = HTMLEscape(fee);
        }
        // Escaping comes first: done after CleanLineBreaks, it would turn the inserted <br> tags
        // into visible text.
        if (access.HasPropertyValue(*aShape, TPOIField::fldComment))
            comment = CleanLineBreaks(HTMLEscape(access.GetPropertyValue(*aShape, TPOIField::fldComment)));
        if (!fee.isEmpty()) {
            result = fee;
            aMaxLine = static_cast<int>(fee.size());
        }
        if (!comment.isEmpty()) {
            if (!result.isEmpty()) {
                result += QStringLiteral("<br>") + comment;
                // The wider of the two parts counts: a fee of 13 characters above the comment
                // "ab<br>cdefg", whose longest piece is 5, keeps 13.
                aMaxLine = std::max(aMaxLine, GetMaxLineLength(comment));
            } else {
                result = comment;
                aMaxLine = GetMaxLineLength(comment);
            }
        }
    }
    return result;
}

// Returns the number of characters in title and description, markup included; DisplayItem derives
// the time before automatic hiding from it. Without a marker it returns 0 and leaves title, body
// and size alone.
int TFrameInfobox::_DisplayContent() {
    int n = 0;
    SetHasCopyToClipboard(false);
    // The local shared pointer keeps the shape alive for as long as the raw marker pointer is used
    // below.
    const std::shared_ptr<TECShape> item = CurrentItem();
    auto* marker = dynamic_cast<TECShapeMarker*>(item.get());
    btnRoute->setVisible(OnRoute && marker);
    if (!marker)
        return 0;
    const TMarkerPropertyAccess& access = MarkerAccess();

    QColor colour = access.GroupColor(*marker);
    if (colour.isValid()) {
        // Keeps hue and saturation but fixes the lightness at 0.8. Qt reports hue -1 for greys,
        // which fromHslF does not accept, hence the lower bound of 0.
        colour = QColor::fromHslF(std::max(colour.hslHueF(), 0.0f), colour.hslSaturationF(), 0.8f);
        SetTitleBarColor(colour);
    }

    const TGroupType groupType = access.GetGroupType(*marker);
    int maxLine = 0;
    QString description;
    if (groupType == TGroupType::gtFuelStations || groupType == TGroupType::gtSlipways)
        description = InfoboxDescription(groupType, marker, maxLine);
    else
        description = access.MarkerDescription(*marker, *FieldsOf(groupType), maxLine);
    const QString noInfo = InlineText(NoFurtherInformation());
    if (description.isEmpty())
        description = noInfo;

    QString title = marker->Name();
    if (title.isEmpty())
        title = InlineText(QStringLiteral("-          "));
    SetTitle(title);
    lblBody->SetHTML(description);
    n += static_cast<int>(title.size()) + static_cast<int>(description.size());

    const QFontMetrics bodyMetrics(lblBody->font());
    // Estimates the width from the letter x: with 7 pixels per x, 40 characters ask for 280, while
    // 80 would ask for 560 and are held at 450.
    const int textWidth = std::min(bodyMetrics.horizontalAdvance(QLatin1Char('x')) * maxLine, 450);

    btnMore->setVisible(description != noInfo && access.ShowDetailedView(*marker));
    // A fixed width makes minimum and maximum equal, which is how FitButtonBar recognises that the
    // bar was measured here and may need correcting.
    layoutButtons->setFixedWidth(WidthWithMargins(btnMore) + WidthWithMargins(btnInfo) +
                                 WidthWithMargins(btnClose));

    // The title's font comes from its style sheet, which sets it only once polished.
    lblTitle->ensurePolished();
    const QFontMetrics titleMetrics(lblTitle->font());
    const QMargins titleMargins = lblTitle->contentsMargins();
    const QMargins barMargins = rectTop->layout()->contentsMargins();
    const int titleWidth = WidthWithMargins(btnRoute) + WidthWithMargins(layoutNavigation) +
                           layoutButtons->width() + titleMetrics.horizontalAdvance(title) +
                           titleMargins.left() + titleMargins.right() + barMargins.left() +
                           barMargins.right();
    int boxWidth = std::max(textWidth, titleWidth);
    // Never wider than the chart it stands on: the title is cut short there, not the buttons.
    if (const QWidget* parent = parentWidget(); parent && parent->width() > 16)
        boxWidth = std::min(boxWidth, parent->width() - 16);
    const QMargins bodyMargins = lblBody->contentsMargins();
    // The height depends on the final width, because the text wraps, so this must follow the
    // limits on boxWidth. The lower bound of 1 keeps the width positive.
    const int bodyHeight =
        lblBody->heightForWidth(std::max(boxWidth, 1)) + bodyMargins.top() + bodyMargins.bottom();
    // With a bar of 36 and a body of 28 the sum is 68, so the box gets the minimum of 80; a body
    // of 68 gives 108.
    const int height = std::max(rectTop->height() + bodyHeight + 4, 80);
    resize(boxWidth, height);
    return n;
}

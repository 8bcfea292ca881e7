/*
 * Paints marker pictures in memory, either sector light arcs or a line of text, and gives them to
 * the marker as its graphic. That graphic doubles as the mark that drawing is done: text is
 * painted again only on request, a sector light only when the marker does not own its graphic.
 * Sector text is parsed into bearings, which SectorArc turns into painter angles, while
 * SectorRangeFactor sets the picture size. Text pictures take their style from the group, or from
 * the marker's properties backed by the group's settings, and share PaintText.
 */
#include "uMarkerDraw.h"

#include "uConversionHelpers.h"
#include "uECShapes.h"
#include "uGroupSettings.h"
#include "uLogging.h"
#include "uMarkerServices.h"
#include "uecNativeShapeHelpers.h"

#include <QFont>
#include <QFontMetricsF>
#include <QImage>
#include <QPainter>
#include <QRegularExpression>

#include <cmath>

namespace {

constexpr int cSectorSide = 312;    // picture side at range factor 1
constexpr float cSectorStroke = 16; // arc thickness, also the gap to the picture's edge
// cMaxRange only decides when a warning is logged; the two factors bound the picture to sides of
// 156 to 624 pixels.
constexpr float cMaxRange = 30, cMinFactor = 0.5f, cMaxFactor = 2;

// Text that is not a number gives -1. Two such bearings make a sweep of 0, so DrawSectorLight
// draws no arc for them.
double AngleOf(const QString& aText) {
    bool ok = false;
    const double value = aText.trimmed().toDouble(&ok);
    return ok ? value : -1;
}

// 17 significant digits bring back the same double when read again. The decimal sign is a point in
// any locale, which matters because commas separate the sectors.
QString AngleText(double aValue) {
    return QString::number(aValue, 'g', 17);
}

// fromRgba keeps the alpha byte; a QColor built straight from a QRgb would be opaque.
QColor ColorOf(TAlphaColor aColor) {
    return QColor::fromRgba(static_cast<QRgb>(aColor)); // both 0xAARRGGBB
}

// At least 1 by 1, since a QImage without size is null and HasPicture would take the marker as not
// drawn. A new QImage holds undefined pixels, so the fill is needed for a clear background.
QImage NewPicture(int aWidth, int aHeight) {
    QImage image(std::max(aWidth, 1), std::max(aHeight, 1), QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    return image;
}

// Makes the picture the marker's own: no icon or file, no rotation, its size, its hit box when
// clickable, its centre on the position.
void SetOwnPicture(const TGroupSettings* aSettings, TECShapeMarker& aMarker, const QImage& aPicture) {
    aMarker.IconId = -1;
    aMarker.FileName.clear();
    aMarker.SetGraphic(aPicture, true);
    aMarker.SetRotation(false);
    aMarker.setWidth(aPicture.width());
    aMarker.setHeight(aPicture.height());
    // The hit box spans the whole picture, clear corners included. Without settings the marker's
    // own flag decides alone.
    if (aMarker.Clickable() || (aSettings && aSettings->Clickable))
        aMarker.SetHitBox(QRect(0, 0, aPicture.width(), aPicture.height()));
    // Half the size in whole pixels: 312 gives 156, 69 gives 34.
    aMarker.setXAnchor(aPicture.width() / 2);
    aMarker.setYAnchor(aPicture.height() / 2);
}

bool HasPicture(const TECShapeMarker& aMarker) {
    return !aMarker.Graphic().isNull();
}

// One setting steers both axes: Leading puts the text at the top left, Trailing at the bottom
// right, anything else in the middle.
int Alignment(TTextAlign aAlign, bool aHorizontal) {
    switch (aAlign) {
    case TTextAlign::Leading:
        return aHorizontal ? Qt::AlignLeft : Qt::AlignTop;
    case TTextAlign::Trailing:
        return aHorizontal ? Qt::AlignRight : Qt::AlignBottom;
    default:
        return aHorizontal ? Qt::AlignHCenter : Qt::AlignVCenter;
    }
}

// A colour of 0 makes PaintText leave that part out.
struct TTextStyle {
    QFont Font;
    int BorderSize = 0;
    TAlphaColor Background = 0, Border = 0, Text = 0;
    float BackgroundOpacity = 1, Opacity = 1; // background at the layer's, the rest at its own
    bool BackgroundOn = true;
    TTextAlign Align = TTextAlign::Center;
};

QFont MakeFont(const QString& aFamily, int aSize, bool aBold, bool aItalic, bool aUnderline,
               bool aStrikeOut) {
    QFont font;
    if (!aFamily.isEmpty())
        font.setFamily(aFamily);
    // Qt refuses a pixel size of 0 or less, so 1 is the floor.
    font.setPixelSize(std::max(aSize, 1));
    font.setBold(aBold);
    font.setItalic(aItalic);
    font.setUnderline(aUnderline);
    font.setStrikeOut(aStrikeOut);
    return font;
}

void PaintText(QImage& aPicture, const TTextStyle& aStyle, const QString& aText) {
    const QRectF r(0, 0, aPicture.width(), aPicture.height());
    QPainter p(&aPicture);
    p.setRenderHint(QPainter::Antialiasing, false);
    p.setRenderHint(QPainter::TextAntialiasing, true);
    if (aStyle.Background != 0 && aStyle.BackgroundOn) {
        p.setOpacity(aStyle.BackgroundOpacity);
        p.fillRect(r, ColorOf(aStyle.Background));
    }
    if (aStyle.Border != 0 && aStyle.Opacity > 0 && aStyle.BorderSize > 0) {
        p.setOpacity(aStyle.Opacity);
        // The pen straddles its line, so the frame moves in by half the pen's width: a border of 4
        // is inset by 2 and fills the outer 4 pixels instead of losing half of them.
        const double half = aStyle.BorderSize / 2.0;
        p.setPen(
            QPen(ColorOf(aStyle.Border), aStyle.BorderSize, Qt::SolidLine, Qt::SquareCap, Qt::MiterJoin));
        p.setBrush(Qt::NoBrush);
        p.drawRect(r.adjusted(half, half, -half, -half));
    }
    if (aStyle.Text != 0 && aStyle.Opacity > 0) {
        p.setOpacity(aStyle.Opacity);
        p.setFont(aStyle.Font);
        p.setPen(ColorOf(aStyle.Text));
        p.drawText(r, Alignment(aStyle.Align, true) | Alignment(aStyle.Align, false) | Qt::TextSingleLine,
                   aText);
    }
}

} // namespace

// Reads {'start';'end';'colour'}. Unless there are exactly three parts, the sector keeps the
// values it had.
void TSector::FromJSONString(const QString& aText) {
    QString text = aText;
    text.remove(QLatin1Char('{')).remove(QLatin1Char('}')).remove(QLatin1Char('\''));
    text.replace(QLatin1Char(','), QLatin1Char('.'));
    const QStringList parts = text.split(QLatin1Char(';'));
    if (parts.size() != 3)
        return;
    StartAngle = AngleOf(parts[0]);
    EndAngle = AngleOf(parts[1]);
    Color = HexToAlphaColor(parts[2].trimmed(), 0);
}

QString TSector::ToJSONString() const {
    return QStringLiteral("{'%1';'%2';'%3'}")
        .arg(AngleText(StartAngle), AngleText(EndAngle), AlphaColorToHex(Color));
}

// Text that is empty or only brackets leaves aSectors as it was; other text replaces the whole
// list.
void TSectorsHelper::FromJSONString(TSectors& aSectors, const QString& aText) {
    QString text = aText;
    text.remove(QLatin1Char('[')).remove(QLatin1Char(']'));
    if (text.isEmpty())
        return;
    const QStringList parts = text.split(QLatin1Char(','));
    // A piece that cannot be split into three parts still takes its place as a default TSector, so
    // the count matches the pieces.
    aSectors.assign(static_cast<std::size_t>(parts.size()), TSector());
    for (qsizetype i = 0; i < parts.size(); ++i)
        aSectors[static_cast<std::size_t>(i)].FromJSONString(parts[i]);
}

QString TSectorsHelper::ToJSONString(const TSectors& aSectors) {
    QStringList parts;
    for (const TSector& s : aSectors)
        parts << s.ToJSONString();
    return QLatin1Char('[') + parts.join(QLatin1Char(',')) + QLatin1Char(']');
}

// Gives the start and sweep in degrees clockwise from three o'clock. The bearings are turned by
// half a circle, so the arc lies opposite them. For 350 to 10, a is 530 and becomes 170, b is 190,
// the sweep is 20 and the start 170 - 90 = 80.
void SectorArc(const TSector& aSector, float& aStart, float& aSweep) {
    float a = static_cast<float>(aSector.StartAngle) + 180;
    if (a > 360)
        a -= 360;
    float b = static_cast<float>(aSector.EndAngle) + 180;
    if (b > 360)
        b -= 360;
    aSweep = b - a;
    // A sector whose turned bearings pass 360 comes out negative: 170 to 190 gives a = 350 and b =
    // 10, and -340 becomes 20.
    if (aSweep < 0)
        aSweep += 360;
    // Bearings a full turn apart (0 and 360) are an all-round light, not an empty sector.
    if (aSweep == 0 && aSector.StartAngle != aSector.EndAngle &&
        std::fabs(std::fmod(aSector.EndAngle - aSector.StartAngle, 360.0)) < 1e-9)
        aSweep = 360;
    // Moves the zero point from twelve o'clock to three o'clock, where the painter counts from.
    aStart = a - 90;
    if (aStart < 0)
        aStart += 360;
}

// Without a range the factor is 1. A range of 5 gives 2 without a warning, 31 gives 2 with one,
// and a negative range gives 0.5 with one.
float SectorRangeFactor(const TECShapeMarker& aMarker) {
    if (!TECShapeHelper::HasPropertyValue(aMarker, TPOIField::fldRange))
        return 1;
    float range = static_cast<float>(TECShapeHelper::GetPropertyFloat(aMarker, TPOIField::fldRange));
    if (!std::isfinite(range) || range < 0 || range > cMaxRange) {
        Log(QStringLiteral("DrawSectorLight - Illegal value in Range for sectorlights [%1], drawn clamped")
                .arg(TECShapeHelper::GetPropertyValue(aMarker, TPOIField::fldRange)),
            TLogLevel::llWarning);
        // NaN compares false with both limits and would pass through std::clamp into the picture
        // size.
        if (std::isnan(range))
            range = 1; // out-of-range values clamp below
    }
    return std::clamp(range, cMinFactor, cMaxFactor);
}

void DrawSectorLight(const TGroupSettings* aSettings, TECShapeMarker* aMarker, TPOIField aField) {
    if (!aSettings || !aMarker || !TECShapeHelper::HasPropertyValue(*aMarker, aField))
        return;
    // A picture the marker does not own does not stop the drawing and is replaced. While an owned
    // one is there, a changed range or sector text does not show.
    if (HasPicture(*aMarker) && aMarker->OwnsGraphic())
        return; // drawn before
    const float factor = SectorRangeFactor(*aMarker);
    const int side = static_cast<int>(std::trunc(factor * cSectorSide));
    QImage picture = NewPicture(side, side);
    const double w = picture.width(), h = picture.height();
    const float opacity = TECShapeHelper::OpacityAsSingle(*aMarker);
    QPainter p(&picture);
    if (aSettings->BitmapCount() > 0) {
        // The bitmap is centred at its own size, whatever the range factor, and painted first so
        // that the arcs lie over it.
        if (const QImage* light = aSettings->GetBitmap(TECShapeHelper::GetImageIndex(*aMarker))) {
            const double lw = light->width(), lh = light->height();
            p.setOpacity(opacity);
            p.setRenderHint(QPainter::SmoothPixmapTransform, false);
            p.drawImage(QRectF(w / 2 - lw / 2, h / 2 - lh / 2, lw, lh), *light, QRectF(0, 0, lw, lh));
        }
    }
    TSectors sectors;
    TSectorsHelper::FromJSONString(sectors, TECShapeHelper::GetPropertyValue(*aMarker, aField));
    p.setRenderHint(QPainter::Antialiasing, true);
    p.setOpacity(opacity);
    p.setBrush(Qt::NoBrush);
    // The pen lies half on each side of this radius: a side of 312 gives 140, so the ring runs
    // from 132 to 148 and stays inside the half side of 156.
    const double radius = w / 2 - cSectorStroke;
    const QRectF box(w / 2 - radius, h / 2 - radius, 2 * radius, 2 * radius);
    for (const TSector& s : sectors) {
        float start, sweep;
        SectorArc(s, start, sweep);
        if (sweep <= 0 || !std::isfinite(start) || !std::isfinite(sweep))
            continue;
        // Flat caps end the arc at its bearing; square ones would run on into the neighbouring
        // sector.
        p.setPen(QPen(ColorOf(s.Color), cSectorStroke, Qt::SolidLine, Qt::FlatCap));
        // The painter counts counter-clockwise in sixteenths of a degree.
        p.drawArc(box, static_cast<int>(std::lround(-start * 16)),
                  static_cast<int>(std::lround(-sweep * 16)));
    }
    p.end();
    // This call switches rotation off, so turning it on has to come after it.
    SetOwnPicture(aSettings, *aMarker, picture);
    // Its sectors lie at bearings on the chart: the picture turns with a turned chart, where
    // marker pictures otherwise stay level on the screen.
    aMarker->SetRotation(true);
}

void DrawGroupText(const TGroupSettings* aSettings, TECShapeMarker* aMarker, const QString& aText,
                   bool aRedraw) {
    if (!aSettings || !aMarker)
        return;
    // Dropping the old graphic is what lets a redraw get past the next test.
    if (aRedraw && HasPicture(*aMarker))
        aMarker->SetGraphic(QImage(), true);
    if (HasPicture(*aMarker))
        return;
    TTextStyle style;
    style.Font = MakeFont(aSettings->FontFamily, aSettings->FontSize, aSettings->TextBold,
                          aSettings->TextItalic, aSettings->TextUnderline, aSettings->TextStrikeOut);
    style.BorderSize = aSettings->BorderSize;
    style.Background = aSettings->BackgroundColor;
    style.Border = aSettings->BorderColor;
    style.Text = aSettings->TextColor;
    style.Opacity = style.BackgroundOpacity = aSettings->OpacityAsSingle();
    style.BackgroundOn = aSettings->Opacity() != 0;
    style.Align = aSettings->TextAlign;
    const QFontMetricsF metrics(style.Font);
    // Four border widths leave room for the frame and as much again inside it on both sides. An
    // advance of 50.7 with a border of 2 gives 50 + 8 + 10 = 68.
    const int width =
        static_cast<int>(std::trunc(metrics.horizontalAdvance(aText))) + 4 * style.BorderSize + 10;
    const int height = static_cast<int>(std::trunc(metrics.height())) + 4 * style.BorderSize;
    QImage picture = NewPicture(width, height);
    PaintText(picture, style, aText);
    aSettings->AssignImageToMarker(aMarker, &picture, true);
}

void DrawGroupField(const TGroupSettings* aSettings, TECShapeMarker* aMarker) {
    if (aSettings)
        DrawGroupField(aSettings, aMarker, aSettings->TextCaption, false);
}

// A marker without a value for aField keeps its present picture, even when aRedraw is set.
void DrawGroupField(const TGroupSettings* aSettings, TECShapeMarker* aMarker, TPOIField aField,
                    bool aRedraw) {
    if (!aSettings || !aMarker || !TECShapeHelper::HasPropertyValue(*aMarker, aField))
        return;
    DrawGroupText(aSettings, aMarker, TECShapeHelper::GetPropertyValue(*aMarker, aField), aRedraw);
}

// Does nothing for a marker without layer settings, since they supply the fallback values and take
// the finished picture to the marker.
void DrawMarkerText(TECShapeMarker* aMarker, const QString& aText, bool aRedraw) {
    if (!aMarker)
        return;
    const TGroupSettings* s = TECShapeHelper::LayerSettings(*aMarker);
    if (!s)
        return;
    if (aRedraw && HasPicture(*aMarker))
        aMarker->SetGraphic(QImage(), false);
    if (HasPicture(*aMarker))
        return;
    const auto value = [&](TPOIField aField) { return TECShapeHelper::GetPropertyValue(*aMarker, aField); };
    TTextStyle style;
    style.BorderSize = Str2Int(value(TPOIField::fldBorderWidth), s->BorderSize);
    style.Border = HexToAlphaColor(value(TPOIField::fldBorderColor), s->BorderColor);
    // Bold and italic count only when the property is "1" and ignore the group's setting; size,
    // underline and strike-out pass the group's value along as the default.
    style.Font =
        MakeFont(value(TPOIField::fldFontFamily), Str2Int(value(TPOIField::fldFontSize), s->FontSize),
                 value(TPOIField::fldBoldText) == QLatin1String("1"),
                 value(TPOIField::fldItalicText) == QLatin1String("1"),
                 Str2Bool(value(TPOIField::fldUnderlineText), s->TextUnderline),
                 Str2Bool(value(TPOIField::fldStrikeOutText), s->TextStrikeOut));
    style.Text = HexToAlphaColor(value(TPOIField::fldFontColor), s->TextColor);
    style.Background = HexToAlphaColor(value(TPOIField::fldBackgroundColor), s->BackgroundColor);
    style.BackgroundOpacity = s->OpacityAsSingle();
    style.BackgroundOn = s->Opacity() != 0;
    style.Opacity = TECShapeHelper::OpacityAsSingle(*aMarker);
    style.Align = s->TextAlign;
    const QFontMetricsF metrics(style.Font);
    const int width =
        static_cast<int>(std::trunc(metrics.horizontalAdvance(aText) + 10 + 4 * style.BorderSize));
    // 20 pixels more than DrawGroupText allows for the same font and border.
    const int height = static_cast<int>(std::trunc(metrics.height() + 20 + 4 * style.BorderSize));
    QImage picture = NewPicture(width, height);
    PaintText(picture, style, aText);
    s->AssignImageToMarker(aMarker, &picture, true);
}

QString ParseMarkerText(const TECShapeMarker* aMarker, TPOIField aField) {
    if (!aMarker)
        return {};
    const TGroupSettings* s = TECShapeHelper::LayerSettings(*aMarker);
    // The result is empty when the settings, the token service or the value is lacking. The
    // settings are tested first because the service is reached through them.
    if (!s || !s->HasTokenService() || !TECShapeHelper::HasPropertyValue(*aMarker, aField))
        return {};
    QString text =
        s->TokenService()->Translate(TECShapeHelper::GetPropertyValue(*aMarker, aField), s->Language);
    // Filled in after Translate, so the display text, fetched in the same language, does not go
    // through the token service here.
    text.replace(QStringLiteral("%displaytext%"),
                 TECShapeHelper::GetPropertyTranslation(*aMarker, TPOIField::fldDisplayText, s->Language),
                 Qt::CaseInsensitive);
    // Stripped after the insertion so that it reaches the display text too. "A / B" loses its
    // slash and keeps two spaces, which the next step makes one: "A B".
    text.remove(QLatin1Char('/')).remove(QLatin1Char('[')).remove(QLatin1Char(']'));
    text.replace(QStringLiteral("  "), QStringLiteral(" "));
    return text.trimmed();
}

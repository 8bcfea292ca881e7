// The two text forms of a layer's group settings: the header of a marker layer file
// (GetToText, LoadFromString) and the one-line properties string. Numbers are written with
// "." through fixed formatting, never through the process-wide number format.

#include "uGroupSettingsText.h"
#include "uGroupSettings.h"

#include "uConversionHelpers.h"
#include "uFMX.Base64Utils.h"
#include "uStyleValues.h"

#include <QRegularExpression>
#include <QStringList>

namespace {

// Up to 15 significant digits without trailing zeros: 0.22 gives "0.22" and 1.0 gives "1".
// QString::number ignores the locale, so the decimal sign is a point everywhere.
QString Real(double aValue) {
    return QString::number(aValue, 'g', 15);
}

// Keys of the header, found wherever they stand (first line wins, letter case ignored).
class THeaderReader {
public:
    // Wraps the block reader and offers Text and Bool in the same form as TPropertiesReader, so
    // that ReadSharedKeys can take either one.
    explicit THeaderReader(const QString& aText) : fBlock(aText) {}
    QString Text(const char* aKey) const { return fBlock.Text(aKey); }
    bool Bool(const char* aKey, bool aDefault) const { return fBlock.Bool(aKey, aDefault); }
    // The default stands in for a missing key as well as for text that isn't a number.
    std::int32_t Int(const char* aKey, std::int32_t aDefault) const {
        return Str2Int(fBlock.Text(aKey), aDefault);
    }
    // An 8-bit value keeps the low bits of what is written (300 reads as 44).
    std::uint8_t Byte(const char* aKey, std::uint8_t aDefault) const {
        return Str2Byte(fBlock.Text(aKey), aDefault);
    }
    TAlphaColor Color(const char* aKey, TAlphaColor aDefault) const { return fBlock.Color(aKey, aDefault); }
    double Double(const char* aKey, double aDefault) const { return Str2Double(fBlock.Text(aKey), aDefault); }
    // aMax is the highest ordinal the enum has; it has to grow with the enum, or new values won't
    // be accepted from a file.
    template <typename E> E Enum(const char* aKey, E aDefault, std::int32_t aMax) const {
        return fBlock.Enum<E>(aKey, aDefault, aMax);
    }

private:
    TTextBlockReader fBlock;
};

// The service is handed the lines of its own section only, found by the name it reports.
void ReadService(TService& aService, const QString& aText) {
    aService.FromText(ReadServiceSection(aText, aService.Name()));
}

// The free texts and the on/off keys that the header and the properties string both hold
// under the same names; a missing on/off key reads as off in either form.
struct TTextKey {
    // The key exactly as it stands in the text. It can differ from the field's name, as
    // ShowStatusBarHint does from ShowStatusbarHint.
    const char* Key;
    QString TGroupSettings::*Field;
};
// Read through this table but written line by line in GetToText and GetPropertiesString, so a new
// entry needs a line in both writers as well.
constexpr TTextKey cSharedTextKeys[] = {
    {"Category", &TGroupSettings::Category},
    {"Caption", &TGroupSettings::CaptionAll},
    {"Description", &TGroupSettings::DescriptionAll},
    {"Tags", &TGroupSettings::TagsAll},
    {"Notes", &TGroupSettings::NotesAll},
    {"Colofon", &TGroupSettings::ColofonAll},
};

struct TFlagKey {
    const char* Key;
    bool TGroupSettings::*Field;
};
// Only flags whose missing key means off belong here. Serialize, Rotation and DrawWhenMoving
// default to on and are read apart; Visible goes through its setter; Clusterable and LabelsVisible
// follow different rules in the two forms.
constexpr TFlagKey cSharedFlagKeys[] = {
    {"Encrypted", &TGroupSettings::Encrypted},
    {"CanDelete", &TGroupSettings::CanDelete},
    {"CanEdit", &TGroupSettings::CanEdit},
    {"CanSearch", &TGroupSettings::CanSearch},
    {"CanChange", &TGroupSettings::CanChange},
    {"CanList", &TGroupSettings::CanList},
    {"DontScaleToZoom", &TGroupSettings::DontScaleToZoom},
    {"EnabledHint", &TGroupSettings::EnabledHint},
    {"ShowHint", &TGroupSettings::ShowHint},
    {"ShowStatusBarHint", &TGroupSettings::ShowStatusbarHint},
    {"ShowDetailedView", &TGroupSettings::ShowDetailedView},
    {"Show", &TGroupSettings::Show},
    {"Clickable", &TGroupSettings::Clickable},
    {"TextBold", &TGroupSettings::TextBold},
    {"TextItalic", &TGroupSettings::TextItalic},
    {"TextUnderline", &TGroupSettings::TextUnderline},
    {"TextStrikeOut", &TGroupSettings::TextStrikeOut},
    {"TextStroke", &TGroupSettings::TextStroke},
    {"ShowInBoundsRect", &TGroupSettings::ShowInBoundsRect},
    {"InitialVisible", &TGroupSettings::InitialVisible},
    {"UseOnMarkerClick", &TGroupSettings::UseOnMarkerClick},
    {"UseOnMarkerDblClick", &TGroupSettings::UseOnMarkerDblClick},
    {"UseOnMarkerRightClick", &TGroupSettings::UseOnMarkerRightClick},
    {"UseOnMarkerMouseOver", &TGroupSettings::UseOnMarkerMouseOver},
    {"UseOnMarkerBeforeDraw", &TGroupSettings::UseOnMarkerBeforeDraw},
    {"UseOnMarkerAfterDraw", &TGroupSettings::UseOnMarkerAfterDraw},
    {"UseOnMarkerGetScale", &TGroupSettings::UseOnMarkerGetScale},
};

// Overwrites every field in both tables, so nothing from an earlier load survives in them.
// InitialVisible, for instance, starts as true in a new object but becomes false when the text
// lacks its key.
template <typename TReader> void ReadSharedKeys(TGroupSettings& aSettings, const TReader& aReader) {
    for (const TTextKey& key : cSharedTextKeys)
        aSettings.*key.Field = aReader.Text(key.Key);
    for (const TFlagKey& key : cSharedFlagKeys)
        aSettings.*key.Field = aReader.Bool(key.Key, false);
}

} // namespace

QString ReadServiceSection(const QString& aText, const QString& aSectionName) {
    // The pair CR LF stands first in the pattern so that it counts as one break; otherwise each
    // line end would add an empty line. Static, so the pattern is built once.
    static const QRegularExpression cBreaks(QStringLiteral("\r\n|\r|\n"));
    const QStringList lines = aText.split(cBreaks);
    // The first line holding the name opens the section, wherever the name stands in it: the
    // layer files in circulation are read this way, so they must keep reading the same.
    qsizetype start = -1;
    // The search is case-sensitive and the condition on start ends it at the first hit.
    for (qsizetype i = 0; i < lines.size() && start < 0; ++i)
        if (lines[i].contains(aSectionName))
            start = i;
    // No section gives an empty text, the same answer as for a section without lines.
    if (start < 0)
        return QString();
    QStringList section;
    for (qsizetype i = start + 1; i < lines.size(); ++i) {
        // The next line that begins with "[" closes the section, leading spaces ignored. From
        // "[A]", "x=1", "y=2", "[B]", "z=3" the name A yields "x=1" and "y=2"; the last section
        // runs to the end of the text.
        if (lines[i].trimmed().startsWith(u'['))
            break;
        section.append(lines[i]);
    }
    // The lines are joined with CR LF whatever breaks the file used, and blank space at both ends
    // of the whole section is dropped.
    return section.join(QStringLiteral("\r\n")).trimmed();
}

QString TGroupSettings::GetToText() const {
    TTextBlockWriter w;
    // Writes a key only when its value differs from what LoadFromString assumes for a missing key.
    // A default changed there must be changed here too, or a value left out comes back as another
    // one.
    auto when = [&w](bool aWrite, const char* aKey, const QString& aValue) {
        if (aWrite)
            w.Text(aKey, aValue);
    };
    w.Line(QStringLiteral("[GroupSettings]"));
    w.Text("GroupType", TGroupTypeHelper::ToString(GroupType()));
    // Written with braces and in upper case.
    w.Text("GUID", GUID().toString(QUuid::WithBraces).toUpper());
    when(!Category.isEmpty(), "Category", Category);
    when(!CaptionAll.isEmpty(), "Caption", CaptionAll);
    when(!DescriptionAll.isEmpty(), "Description", DescriptionAll);
    when(!TagsAll.isEmpty(), "Tags", TagsAll);
    when(!NotesAll.isEmpty(), "Notes", NotesAll);
    when(!ColofonAll.isEmpty(), "Colofon", ColofonAll);
    // Zero is left out, as LoadFromString reads a missing version as 0.
    if (Version > 0)
        w.Int("Version", Version);
    if (ProductionVersionNumber > 0)
        w.Int("ProductionVersion", ProductionVersionNumber);
    when(Encrypted, "Encrypted", QStringLiteral("-1"));
    const QString t = QStringLiteral("True"), f = QStringLiteral("False");
    when(CanDelete, "CanDelete", t);
    when(CanEdit, "CanEdit", t);
    when(CanSearch, "CanSearch", t);
    when(CanChange, "CanChange", t);
    when(CanList, "CanList", t);
    when(DontScaleToZoom, "DontScaleToZoom", t);
    when(EnabledHint, "EnabledHint", t);
    when(ShowHint, "ShowHint", t);
    when(ShowStatusbarHint, "ShowStatusBarHint", t);
    when(ShowDetailedView, "ShowDetailedView", t);
    if (ZIndex != 0)
        w.Int("ZIndex", ZIndex);
    when(Show, "Show", t);
    // Serialize, like Rotation and DrawWhenMoving further down, is on when its key is missing, so
    // only False is ever written.
    when(!Serialize, "Serialize", f);
    when(Clickable, "Clickable", t);
    when(Visible(), "Visible", t);
    if (TextColor != 0xFFFFFFFF)
        w.Color("TextColor", TextColor);
    when(TextBold, "TextBold", t);
    when(TextItalic, "TextItalic", t);
    when(TextUnderline, "TextUnderline", t);
    when(TextStrikeOut, "TextStrikeOut", t);
    when(TextStroke, "TextStroke", t);
    if (TextAlign != TTextAlign::Center)
        w.Int("TextAlign", static_cast<int>(TextAlign));
    when(TextCaption != TPOIField::fldText, "TextCaption", TPOIFieldHelper::ToString(TextCaption));
    if (FontSize != 10)
        w.Int("FontSize", FontSize);
    when(!FontFamily.isEmpty(), "FontFamily", FontFamily);
    when(!Rotation, "Rotation", f);
    // Always written, and ahead of the [MarkerSettings] section that has a Color key as well. The
    // reader takes the first line with a key, so this is the value that loads.
    w.Color("Color", GetColor());
    if (BackgroundColor != 0)
        w.Color("BackgroundColor", BackgroundColor);
    if (BorderColor != 0xFF000000)
        w.Color("BorderColor", BorderColor);
    // The comparison is with the loader's default and not with the field's initial value. A new
    // object has border size 0, which is written, because a missing key would load as 3;
    // BorderColor and Weight work the same way.
    if (BorderSize != 3)
        w.Int("BorderSize", BorderSize);
    if (PenStyle != TPenStyle::psSolid)
        w.Int("PenStyle", static_cast<int>(PenStyle));
    if (Weight != 2)
        w.Int("Weight", Weight);
    if (Opacity() != 100)
        w.Int("Opacity", Opacity());
    if (MaxZoom() != 20)
        w.Int("MaxZoom", MaxZoom());
    if (MinZoom() != 9)
        w.Int("MinZoom", MinZoom());
    when(!DrawWhenMoving, "DrawWhenMoving", f);
    if (StyleIcon != TECStyleIcon::siFlatNoBorder)
        w.Int("StyleIcon", static_cast<int>(StyleIcon));
    when(ShowInBoundsRect, "ShowInBoundsRect", t);
    // Written when true although a new object starts with true, because a missing key loads as
    // false.
    when(InitialVisible, "InitialVisible", t);
    when(UseOnMarkerClick, "UseOnMarkerClick", t);
    when(UseOnMarkerDblClick, "UseOnMarkerDblClick", t);
    when(UseOnMarkerRightClick, "UseOnMarkerRightClick", t);
    when(UseOnMarkerMouseOver, "UseOnMarkerMouseOver", t);
    when(UseOnMarkerBeforeDraw, "UseOnMarkerBeforeDraw", t);
    when(UseOnMarkerAfterDraw, "UseOnMarkerAfterDraw", t);
    when(UseOnMarkerGetScale, "UseOnMarkerGetScale", t);
    QString text = w.Result();
    // The sections follow in a fixed order: clusters, labels, marker, image, pictures, services.
    // As keys are found wherever they stand, a key used in two sections loads from the earlier
    // one.
    if (const TClusterSettings* cluster = ClusterSettings()) {
        TTextBlockWriter c;
        c.Line(QStringLiteral("[ClusterSettings]"));
        if (Clusterable)
            c.Text("Clusterable", t);
        // The loader makes cluster settings when it sees this key, and the layer then clusters.
        c.Text("HasClusters", t);
        QString block = cluster->GetToText();
        if (!block.endsWith(QLatin1String("\r\n"))) // every header line ends in CR LF
            block += QStringLiteral("\r\n");
        text += c.Result() + block;
    }
    if (const TLabelSettings* label = LabelSettings()) {
        TTextBlockWriter l;
        l.Line(QStringLiteral("[LabelSettings]"));
        l.Text("HasLabels", t);
        TTextBlockWriter v;
        // Written even when false, but only together with label settings; the loader likewise
        // reads it only when HasLabels is set.
        v.Bool("LabelsVisible", LabelsVisible);
        text += l.Result() + label->GetToText() + v.Result();
    }
    TTextBlockWriter tail;
    if (const TMarkerSettings* marker = MarkerSettings()) {
        tail.Line(QStringLiteral("[MarkerSettings]"));
        tail.Color("Color", marker->Color);
        // The Scale key is read straight into the marker settings, which the loader always makes.
        tail.Text("Scale", Real(marker->Scale));
    }
    if (const TImageSettings* image = ImageSettings()) {
        tail.Line(QStringLiteral("[ImageSettings]"));
        // The anchor is all that is stored of the image settings; the loader makes them only when
        // this key has a value.
        tail.Int("AnchorType", static_cast<int>(image->Anchor));
    }
    // The section line is written even without pictures.
    tail.Line(QStringLiteral("[BitmapSettings]"));
    if (HasBitmap()) {
        // The key itself has brackets, and LoadFromString asks for it in exactly this spelling.
        tail.Int("[StartBitmaps]", BitmapCount());
        for (int i = 0; i < BitmapCount(); ++i)
            tail.Line(QStringLiteral("Graphic%1=").arg(i) + FMXBitmapToBase64(GetBitmap(i)));
    }
    auto service = [&tail](const TService* aService, const char* aSection, const char* aHas,
                           const char* aKey) {
        // A service that doesn't exist leaves no trace. One that exists but is empty still writes
        // its section and its Has key, so it exists again after loading.
        if (!aService)
            return;
        tail.Line(QString::fromLatin1(aSection));
        tail.Text(aHas, QStringLiteral("True"));
        QString body = aService->ToText();
        // The key line gets its own line end, so one CR LF at the end of the body is taken off;
        // otherwise a blank line would follow.
        if (body.endsWith(QLatin1String("\r\n")))
            body.chop(2);
        tail.Text(aKey, body);
    };
    service(TokenService(), "[TokenService]", "HasTokenService", "TokenService");
    service(TranslationService(), "[TranslationService]", "HasTranslationService", "TranslationService");
    service(OperatingService(), "[OperatingService]", "HasOperatingService", "OperatingService");
    return text + tail.Result();
}

void TGroupSettings::LoadFromString(const QString& aText) {
    const THeaderReader r(aText);
    // Comes first, since the marker settings below copy Clickable, the text styles and the Use
    // flags from this object.
    ReadSharedKeys(*this, r);
    // Stores the kind without passing it to children. It must precede the Create calls below,
    // which give each child this object's kind.
    StoreGroupType(TGroupTypeHelper::FromString(r.Text("GroupType")));
    const QString version = r.Text("Version");
    // A missing version becomes 0, while one that can't be read as a number becomes 1.
    Version = Str2Int(version.isEmpty() ? QStringLiteral("0") : version, 1);
    const QString production = r.Text("ProductionVersion");
    // The same split: a missing number becomes 0, an unreadable one the number of days for now.
    ProductionVersionNumber = production.isEmpty() ? 0 : Str2Int(production, DefaultProductionVersion());
    // The current identity is the fallback, so a text without a usable GUID doesn't change it.
    const QUuid guid = Str2GUID(r.Text("GUID"), GUID());
    SetGUID(guid);
    ZIndex = r.Int("ZIndex", 0);
    Serialize = r.Bool("Serialize", true);
    SetVisible(r.Bool("Visible", false));
    BackgroundColor = r.Color("BackgroundColor", 0);
    FontSize = r.Int("FontSize", 10);
    FontFamily = r.Text("FontFamily");
    TextColor = r.Color("TextColor", 0xFFFFFFFF);
    // 2 is the ordinal of Trailing, the last alignment: Center is 0 and Leading 1.
    TextAlign = r.Enum<TTextAlign>("TextAlign", TTextAlign::Center, 2);
    TextCaption = TPOIFieldHelper::FromString(r.Text("TextCaption"), TPOIField::fldText);
    Rotation = r.Bool("Rotation", true);
    BorderColor = r.Color("BorderColor", 0xFF000000);
    BorderSize = r.Int("BorderSize", 3);
    PenStyle = r.Enum<TPenStyle>("PenStyle", TPenStyle::psSolid, MaxOrdinal<TPenStyle>());
    Weight = r.Byte("Weight", 2);
    SetOpacity(r.Byte("Opacity", 100));
    // The Store forms set the zoom range on this object alone. The marker settings receive it
    // further down, once they are sure to exist.
    StoreMaxZoom(r.Byte("MaxZoom", 20));
    StoreMinZoom(r.Byte("MinZoom", 9));
    DrawWhenMoving = r.Bool("DrawWhenMoving", true);

    // A layer that carries cluster settings clusters; "Clusterable" only counts without them.
    Clusterable = r.Bool("HasClusters", false) || r.Bool("Clusterable", false);
    // The child gets the whole header text and picks out its own keys; the same goes for the label
    // settings.
    if (Clusterable)
        CreateClusterSettings()->SetToText(aText);
    // Without this key neither the label settings nor LabelsVisible are touched, so both keep the
    // state they had before loading.
    if (r.Bool("HasLabels", false)) {
        CreateLabelSettings()->SetToText(aText);
        LabelsVisible = r.Bool("LabelsVisible", false);
    }

    // Made for every layer, whether or not the text has a [MarkerSettings] section:
    // AssignImageToMarker sets no picture without them.
    TMarkerSettings* marker = CreateMarkerSettings();
    // From here on the markers take over the layer's values just read, so a field added to this
    // list must be read above it.
    marker->SetMinZoom(MinZoom());
    marker->SetMaxZoom(MaxZoom());
    marker->SetOpacity(Opacity());
    marker->SetVisible(Visible());
    marker->FontFamily = FontFamily;
    marker->FontColor = TextColor;
    marker->FontSize = FontSize;
    marker->FontBold = TextBold;
    marker->FontItalic = TextItalic;
    marker->Clickable = Clickable;
    marker->Clusterable = Clusterable;
    marker->ZIndex = ZIndex;
    // Colour, scale and icon style are read from the text straight into the marker settings and
    // aren't stored in fields of the layer itself.
    marker->Color = r.Color("Color", 0xFF000000);
    marker->BorderColor = r.Color("BorderColor", 0xFF000000);
    marker->BorderSize = r.Int("BorderSize", 3);
    marker->Scale = r.Double("Scale", 0.22);
    marker->StyleIcon =
        r.Enum<TECStyleIcon>("StyleIcon", TECStyleIcon::siFlatNoBorder, MaxOrdinal<TECStyleIcon>());
    // The key styles the markers only; the group's own icon style keeps its value.
    marker->UseOnShapeClick = UseOnMarkerClick;
    marker->UseOnShapeDblClick = UseOnMarkerDblClick;
    marker->UseOnShapeRightClick = UseOnMarkerRightClick;
    marker->UseOnShapeMouseOver = UseOnMarkerMouseOver;
    marker->UseOnShapeBeforeDraw = UseOnMarkerBeforeDraw;
    marker->UseOnShapeAfterDraw = UseOnMarkerAfterDraw;
    marker->UseOnShapeGetScale = UseOnMarkerGetScale;

    // The key must have a value before image settings are made; 9 is the highest ordinal taken as
    // an anchor.
    if (!r.Text("AnchorType").isEmpty())
        CreateImageSettings()->Anchor = r.Enum<TAnchorType>("AnchorType", TAnchorType::atBottomCenter, 9);

    // A stored count is checked against the graphics that are there before anything is made.
    int count = r.Int("[StartBitmaps]", 0);
    // Without a positive count under the first key, the count is looked up under "Bitmaps".
    if (count < 1)
        count = r.Int("Bitmaps", 0);
    for (int i = 0; i < count; ++i) {
        const QString key = QStringLiteral("Graphic%1").arg(i);
        const QString data = r.Text(key.toLatin1().constData());
        if (data.isEmpty()) {
            // Gaps among the first 64 numbers are skipped, later ones end the loop. A count of
            // 1000000 with three graphics in a row passes over 3 to 63 and stops at 64 instead of
            // searching the text a million times.
            if (i >= 64)
                break; // a count far beyond the graphics present
            continue;
        }
        // Data that doesn't decode to a picture is skipped without an error. Skipped numbers leave
        // no empty places: with only Graphic0 and Graphic2 present, the second is added right
        // after the first.
        if (std::unique_ptr<QImage> bitmap = FMXBitmapFromBase64(data))
            AddBitmap(std::move(bitmap));
    }

    // The service is made only when its Has key is on, and a service that exists already isn't
    // removed when the key is off.
    if (r.Bool("HasTokenService", false))
        ReadService(*CreateTokenService(), aText);
    if (r.Bool("HasTranslationService", false))
        ReadService(*CreateTranslationService(), aText);
    if (r.Bool("HasOperatingService", false))
        ReadService(*CreateOperatingService(), aText);
}

QString TGroupSettings::GetPropertiesString() const {
    // Starts from the string of the base class; the keys of this class are added after it.
    TPropertiesWriter w(TBaseSettings::GetPropertiesString());
    w.Text("Category", Category);
    w.Text("Caption", CaptionAll);
    w.Text("Description", DescriptionAll);
    w.Text("Tags", TagsAll);
    w.Text("Notes", NotesAll);
    w.Text("Colofon", ColofonAll);
    if (Version > 0)
        w.Int("Version", Version, 0);
    if (ProductionVersionNumber > 0)
        w.Int("ProductionVersion", ProductionVersionNumber, 0);
    w.Bool("Encrypted", Encrypted, false);
    w.Bool("CanDelete", CanDelete, false);
    w.Bool("CanEdit", CanEdit, false);
    w.Bool("CanSearch", CanSearch, false);
    w.Bool("CanChange", CanChange, false);
    w.Bool("CanList", CanList, false);
    w.Bool("DontScaleToZoom", DontScaleToZoom, false);
    w.Bool("EnabledHint", EnabledHint, false);
    w.Bool("ShowHint", ShowHint, false);
    w.Bool("ShowStatusBarHint", ShowStatusbarHint, false);
    w.Bool("ShowDetailedView", ShowDetailedView, false);
    // The last argument is the key's default, such as 0 here, 10 for FontSize and 3 for
    // BorderSize. Those must agree with the defaults in SetPropertiesString.
    w.Int("ZIndex", ZIndex, 0);
    w.Bool("Show", Show, false);
    w.Bool("Serialize", Serialize, true);
    w.Bool("Clickable", Clickable, false);
    w.Bool("Visible", Visible(), false);
    w.Color("TextColor", TextColor, 0xFFFFFFFF);
    w.Bool("TextBold", TextBold, false);
    w.Bool("TextItalic", TextItalic, false);
    w.Bool("TextUnderline", TextUnderline, false);
    w.Bool("TextStrikeOut", TextStrikeOut, false);
    w.Bool("TextStroke", TextStroke, false);
    w.Int("TextAlign", static_cast<int>(TextAlign), 0);
    if (TextCaption != TPOIField::fldText)
        w.Text("TextCaption", TPOIFieldHelper::ToString(TextCaption));
    w.Int("FontSize", FontSize, 10);
    w.Text("FontFamily", FontFamily);
    w.Bool("Rotation", Rotation, true);
    w.Color("BackgroundColor", BackgroundColor, 0);
    w.Color("BorderColor", BorderColor, 0xFF000000);
    w.Int("BorderSize", BorderSize, 3);
    w.Int("PenStyle", static_cast<int>(PenStyle), 0);
    // The line weight is called LineWeight in this form but Weight in the header;
    // SetPropertiesString asks for this name.
    w.Int("LineWeight", Weight, 2);
    w.Bool("DrawWhenMoving", DrawWhenMoving, true);
    w.Int("StyleIcon", static_cast<int>(StyleIcon), 2);
    w.Bool("ShowInBoundsRect", ShowInBoundsRect, false);
    w.Bool("InitialVisible", InitialVisible, false);
    w.Bool("UseOnMarkerClick", UseOnMarkerClick, false);
    w.Bool("UseOnMarkerDblClick", UseOnMarkerDblClick, false);
    w.Bool("UseOnMarkerRightClick", UseOnMarkerRightClick, false);
    w.Bool("UseOnMarkerMouseOver", UseOnMarkerMouseOver, false);
    w.Bool("UseOnMarkerBeforeDraw", UseOnMarkerBeforeDraw, false);
    w.Bool("UseOnMarkerAfterDraw", UseOnMarkerAfterDraw, false);
    w.Bool("UseOnMarkerGetScale", UseOnMarkerGetScale, false);
    w.Bool("Clusterable", Clusterable, false);
    // For clusters and labels only their presence is noted here, not their values; the header form
    // is the one that holds those.
    w.Bool("HasClusters", HasClusterSettings(), false);
    w.Bool("HasLabels", HasLabelSettings(), false);
    w.Bool("LabelsVisible", LabelsVisible, false);
    // Only the number of pictures goes into the string, never the pictures themselves.
    if (HasBitmap())
        w.Int("[StartBitmaps]", BitmapCount(), 0);
    return w.Result();
}

void TGroupSettings::SetPropertiesString(const QString& aText) {
    // The base class reads its own keys from the same string first; what is set below comes after
    // it and so has the last word.
    TBaseSettings::SetPropertiesString(aText);
    const TPropertiesReader r(aText);
    ReadSharedKeys(*this, r);
    // A missing version becomes 1 here, where the header form makes it 0. The bounds are the full
    // range of the 32-bit field.
    Version = static_cast<std::int32_t>(r.Int("Version", 1, INT32_MIN, INT32_MAX));
    // A missing number gives the days counted for now, unlike the header form, where it gives 0.
    ProductionVersionNumber = static_cast<std::int32_t>(
        r.Int("ProductionVersion", DefaultProductionVersion(), INT32_MIN, INT32_MAX));
    ZIndex = static_cast<std::int32_t>(r.Int("ZIndex", 0, INT32_MIN, INT32_MAX));
    Serialize = r.Bool("Serialize", true);
    SetVisible(r.Bool("Visible", false));
    TextColor = r.Color("TextColor", 0xFFFFFFFF);
    TextAlign = r.Enum<TTextAlign>("TextAlign", TTextAlign::Center, 2);
    TextCaption = TPOIFieldHelper::FromString(r.Text("TextCaption"), TPOIField::fldText);
    FontSize = static_cast<std::int32_t>(r.Int("FontSize", 10, INT32_MIN, INT32_MAX));
    FontFamily = r.Text("FontFamily");
    Rotation = r.Bool("Rotation", true);
    BackgroundColor = r.Color("BackgroundColor", 0);
    BorderColor = r.Color("BorderColor", 0xFF000000);
    BorderSize = static_cast<std::int32_t>(r.Int("BorderSize", 3, INT32_MIN, INT32_MAX));
    PenStyle = r.Enum<TPenStyle>("PenStyle", TPenStyle::psSolid, MaxOrdinal<TPenStyle>());
    Weight = r.Byte("LineWeight", 2);
    DrawWhenMoving = r.Bool("DrawWhenMoving", true);
    StyleIcon = r.Enum<TECStyleIcon>("StyleIcon", TECStyleIcon::siFlatNoBorder, MaxOrdinal<TECStyleIcon>());
    // Makes the child when it is absent but fills in none of its values, as the string holds none.
    // When the key is off, an existing child stays.
    if (r.Bool("HasClusters", false))
        CreateClusterSettings();
    if (r.Bool("HasLabels", false))
        CreateLabelSettings();
    // Taken from its own key alone: unlike in LoadFromString, the presence of cluster settings
    // doesn't switch clustering on.
    Clusterable = r.Bool("Clusterable", false);
    LabelsVisible = r.Bool("LabelsVisible", false);
    // There are no pictures in the string to load, so a count above zero only makes sure that
    // image settings exist; zero or a missing key makes none.
    if (r.Int("[StartBitmaps]", 0, 0, INT32_MAX) > 0)
        CreateImageSettings();
}

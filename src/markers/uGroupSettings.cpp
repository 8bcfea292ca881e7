#include "uGroupSettings.h"

#include "uFMX.GraphicUtilities.h"

#include <QDateTime>
#include <QFileInfo>

#include <algorithm>
#include <cmath>

namespace {

const QString cDefaultColofon = QStringLiteral("NL=Gegevens: QuillmereFMX|EN=Data: QuillmereFMX");

QString BoolText(bool aValue) {
    return aValue ? QStringLiteral("True") : QStringLiteral("False");
}

} // namespace

std::int32_t DefaultProductionVersion() {
    // Julian date 2459996.0 is 20 February 2023, 12:00.
    const QDateTime start(QDate(2023, 2, 20), QTime(12, 0));
    const qint64 seconds = start.secsTo(QDateTime::currentDateTime());
    return static_cast<std::int32_t>(std::floor(static_cast<double>(seconds) / 86400.0));
}

TGroupSettings::TGroupSettings() : ProductionVersionNumber(DefaultProductionVersion()) {
    fSettingsType = TStyleSettingsType::setGroup;
    SetVisible(true);
    ColofonAll = cDefaultColofon;
}

// The pictures, children and services go with their unique pointers, each exactly once.
TGroupSettings::~TGroupSettings() = default;

QString TGroupSettings::GetCaption() const {
    const QString part = TLanguageHelper::GetFromString(CaptionAll, Language);
    return part.isEmpty() ? TGroupTypeHelper::Caption(GroupType()) : part;
}
void TGroupSettings::SetCaption(const QString& aValue) {
    CaptionAll = TLanguageHelper::SetToString(CaptionAll, aValue, Language);
}
QString TGroupSettings::GetTags() const {
    return TLanguageHelper::GetFromString(TagsAll, Language);
}
void TGroupSettings::SetTags(const QString& aValue) {
    TagsAll = TLanguageHelper::SetToString(TagsAll, aValue, Language);
}
QString TGroupSettings::GetColofon() const {
    return TLanguageHelper::GetFromString(ColofonAll, Language);
}
void TGroupSettings::SetColofon(const QString& aValue) {
    ColofonAll = TLanguageHelper::SetToString(ColofonAll, aValue, Language);
}
QString TGroupSettings::GetNotes() const {
    return TLanguageHelper::GetFromString(NotesAll, Language);
}
void TGroupSettings::SetNotes(const QString& aValue) {
    NotesAll = TLanguageHelper::SetToString(NotesAll, aValue, Language);
}
QString TGroupSettings::GetDescription() const {
    return TLanguageHelper::GetFromString(DescriptionAll, Language);
}
void TGroupSettings::SetDescription(const QString& aValue) {
    DescriptionAll = TLanguageHelper::SetToString(DescriptionAll, aValue, Language);
}

QString TGroupSettings::GetProductionVersion() const {
    return QString::number(Version) + u'.' + QString::number(ProductionVersionNumber);
}

template <class T> T* TGroupSettings::CreateChild(std::unique_ptr<T>& aChild) {
    if (!aChild)
        aChild = std::make_unique<T>();
    aChild->SetGroupType(GroupType());
    aChild->SetParent(Parent());
    return aChild.get();
}

TClusterSettings* TGroupSettings::CreateClusterSettings() {
    if (!fClusterSettings)
        fClusterSettings = std::make_unique<TClusterSettings>();
    return fClusterSettings.get();
}
TLabelSettings* TGroupSettings::CreateLabelSettings() {
    return CreateChild(fLabelSettings);
}
TImageSettings* TGroupSettings::CreateImageSettings() {
    return CreateChild(fImageSettings);
}
TPoiSettings* TGroupSettings::CreatePOISettings() {
    return CreateChild(fPoiSettings);
}
TMarkerSettings* TGroupSettings::CreateMarkerSettings() {
    return CreateChild(fMarkerSettings);
}
TLineSettings* TGroupSettings::CreateLineSettings() {
    return CreateChild(fLineSettings);
}
TPolygoneSettings* TGroupSettings::CreatePolygoneSettings() {
    return CreateChild(fPolygoneSettings);
}
TInfoWindowSettings* TGroupSettings::CreateInfoWindowSettings() {
    return CreateChild(fInfoWindowSettings);
}

TTokenService* TGroupSettings::CreateTokenService() {
    if (!fTokenService)
        fTokenService = std::make_unique<TTokenService>();
    return fTokenService.get();
}
TTranslationService* TGroupSettings::CreateTranslationService() {
    if (!fTranslationService)
        fTranslationService = std::make_unique<TTranslationService>();
    return fTranslationService.get();
}
TOperatingService* TGroupSettings::CreateOperatingService() {
    if (!fOperatingService)
        fOperatingService = std::make_unique<TOperatingService>();
    return fOperatingService.get();
}

int TGroupSettings::AddBitmap(std::unique_ptr<QImage> aBitmap, bool aCrop) {
    if (!aBitmap)
        return -1;
    for (std::size_t i = 0; i < fBitmaps.size(); ++i)
        if (fBitmaps[i].get() == aBitmap.get()) {
            aBitmap.release(); // the very object is ours already
            return static_cast<int>(i);
        }
    if (aCrop && !aBitmap->isNull()) {
        QRect crop;
        CalcCloseCropBMP(*aBitmap, 0, crop);
        CropBitmap(*aBitmap, crop);
    }
    fBitmaps.push_back(std::move(aBitmap));
    return static_cast<int>(fBitmaps.size()) - 1;
}

int TGroupSettings::AddBitmap(QImage* aBitmap) {
    return AddBitmap(std::unique_ptr<QImage>(aBitmap));
}

const QImage* TGroupSettings::GetBitmap(int aIndex) const {
    if (fBitmaps.empty())
        return nullptr;
    if (aIndex < 0 || aIndex >= BitmapCount())
        return fBitmaps.front().get();
    return fBitmaps[static_cast<std::size_t>(aIndex)].get();
}

const QImage* TGroupSettings::GetStateBitmap(TGroupBitmapState aState) const {
    return GetBitmap(static_cast<int>(aState));
}

double TGroupSettings::GetScale() const {
    if (fMarkerSettings)
        return fMarkerSettings->Scale;
    if (fPoiSettings)
        return fPoiSettings->Scale;
    return 0.22;
}
void TGroupSettings::SetScale(double aValue) {
    if (fPoiSettings)
        fPoiSettings->Scale = aValue;
    if (fMarkerSettings)
        fMarkerSettings->Scale = aValue;
}
TAlphaColor TGroupSettings::GetColor() const {
    return fMarkerSettings ? fMarkerSettings->Color : TCustomSettings::cDefaultShapeColor;
}
void TGroupSettings::SetColor(TAlphaColor aValue) {
    if (fMarkerSettings)
        fMarkerSettings->Color = aValue;
}
TAnchorType TGroupSettings::GetAnchor() const {
    return fImageSettings ? fImageSettings->Anchor : TAnchorType::atBottomCenter;
}
void TGroupSettings::SetAnchor(TAnchorType aValue) {
    if (fImageSettings)
        fImageSettings->Anchor = aValue;
}
std::int32_t TGroupSettings::GetXAnchor(const QImage* aBitmap) const {
    return aBitmap && fImageSettings ? fImageSettings->GetXAnchor(aBitmap) : -1;
}
std::int32_t TGroupSettings::GetYAnchor(const QImage* aBitmap) const {
    return aBitmap && fImageSettings ? fImageSettings->GetYAnchor(aBitmap) : -1;
}
std::int32_t TGroupSettings::GetXAnchorOf(int aIndex) const {
    return HasBitmap() ? GetXAnchor(GetBitmap(aIndex)) : -1;
}
std::int32_t TGroupSettings::GetYAnchorOf(int aIndex) const {
    return HasBitmap() ? GetYAnchor(GetBitmap(aIndex)) : -1;
}

void TGroupSettings::SetOnMarkerClick(TOnShapeEvent aValue) {
    UseOnMarkerClick = static_cast<bool>(aValue);
    OnMarkerClick = std::move(aValue);
}
void TGroupSettings::SetOnMarkerDblClick(TOnShapeEvent aValue) {
    UseOnMarkerDblClick = static_cast<bool>(aValue);
    OnMarkerDblClick = std::move(aValue);
}
void TGroupSettings::SetOnMarkerRightClick(TOnShapeEvent aValue) {
    UseOnMarkerRightClick = static_cast<bool>(aValue);
    OnMarkerRightClick = std::move(aValue);
}
void TGroupSettings::SetOnMarkerMouseOver(TOnShapeEvent aValue) {
    UseOnMarkerMouseOver = static_cast<bool>(aValue);
    OnMarkerMouseOver = std::move(aValue);
}
void TGroupSettings::SetOnMarkerBeforeDraw(TOnDrawShape aValue) {
    UseOnMarkerBeforeDraw = static_cast<bool>(aValue);
    OnMarkerBeforeDraw = std::move(aValue);
}
void TGroupSettings::SetOnMarkerAfterDraw(TOnDrawShape aValue) {
    UseOnMarkerAfterDraw = static_cast<bool>(aValue);
    OnMarkerAfterDraw = std::move(aValue);
}
void TGroupSettings::SetOnMarkerGetScale(TOnGetScale aValue) {
    UseOnMarkerGetScale = aValue != nullptr;
    OnMarkerGetScale = aValue;
}

void TGroupSettings::AssignEvents(const TOnShapeEvent& aClick, const TOnShapeEvent& aDblClick,
                                  const TOnShapeEvent& aRightClick, const TOnShapeEvent& aMouseOver,
                                  const TOnDrawShape& aBeforeDraw, const TOnDrawShape& aAfterDraw,
                                  TOnGetScale aGetScale) {
    if (UseOnMarkerClick)
        OnMarkerClick = aClick;
    if (UseOnMarkerDblClick)
        OnMarkerDblClick = aDblClick;
    if (UseOnMarkerRightClick)
        OnMarkerRightClick = aRightClick;
    if (UseOnMarkerMouseOver)
        OnMarkerMouseOver = aMouseOver;
    OnMarkerBeforeDraw = aBeforeDraw;
    OnMarkerAfterDraw = aAfterDraw;
    if (UseOnMarkerGetScale)
        OnMarkerGetScale = aGetScale;
}

void TGroupSettings::SetMinZoom(std::uint8_t aValue) {
    auto raise = [aValue](auto* aChild) {
        if (aChild && aChild->MinZoom() < aValue)
            aChild->SetMinZoom(aValue);
    };
    raise(fClusterSettings.get());
    raise(fLabelSettings.get());
    raise(fPoiSettings.get());
    raise(fMarkerSettings.get());
    raise(fLineSettings.get());
    raise(fPolygoneSettings.get());
    raise(fInfoWindowSettings.get());
    TBaseSettings::SetMinZoom(aValue);
}

void TGroupSettings::SetMaxZoom(std::uint8_t aValue) {
    auto lower = [aValue](auto* aChild) {
        if (aChild && aChild->MaxZoom() > aValue)
            aChild->SetMaxZoom(aValue);
    };
    lower(fClusterSettings.get());
    lower(fLabelSettings.get());
    lower(fPoiSettings.get());
    lower(fMarkerSettings.get());
    lower(fLineSettings.get());
    lower(fPolygoneSettings.get());
    lower(fInfoWindowSettings.get());
    TBaseSettings::SetMaxZoom(aValue);
}

void TGroupSettings::SetGroupType(TGroupType aValue) {
    auto give = [aValue](TBaseSettings* aChild) {
        if (aChild)
            aChild->SetGroupType(aValue);
    };
    give(fLabelSettings.get());
    give(fPoiSettings.get());
    give(fMarkerSettings.get());
    give(fLineSettings.get());
    give(fPolygoneSettings.get());
    give(fInfoWindowSettings.get());
    TBaseSettings::SetGroupType(aValue);
}

void TGroupSettings::CopyValues(const TGroupSettings& aFrom, TGroupSettings& aTo, bool aFull) {
    aTo.Category = aFrom.Category;
    if (aFull) {
        aTo.SetCaption(aFrom.CaptionAll);
        aTo.SetColofon(aFrom.ColofonAll);
        aTo.SetNotes(aFrom.NotesAll);
        aTo.SetTags(aFrom.TagsAll);
        aTo.SetDescription(aFrom.DescriptionAll);
    } else {
        aTo.CaptionAll = aFrom.GetCaption();
        aTo.ColofonAll = aFrom.GetColofon();
        aTo.NotesAll = aFrom.GetNotes();
        aTo.TagsAll = aFrom.GetTags();
        aTo.DescriptionAll = aFrom.GetDescription();
    }
    aTo.Encrypted = aFrom.Encrypted;
    aTo.CanDelete = aFrom.CanDelete;
    aTo.CanEdit = aFrom.CanEdit;
    aTo.CanSearch = aFrom.CanSearch;
    aTo.CanChange = aFrom.CanChange;
    aTo.CanList = aFrom.CanList;
    aTo.Layer = aFrom.Layer;
    aTo.Filename = aFrom.Filename;
    aTo.Version = aFrom.Version;
    aTo.ProductionVersionNumber = aFrom.ProductionVersionNumber;
    for (const auto& bitmap : aFrom.fBitmaps)
        aTo.AddBitmap(std::make_unique<QImage>(*bitmap));
    aTo.OwnsGraphic = aFrom.OwnsGraphic || aFrom.HasBitmap();
    if (aFrom.fImageSettings)
        aTo.CreateImageSettings()->CopyFromSettings(aFrom.fImageSettings.get());
    if (aFrom.fMarkerSettings)
        aTo.CreateMarkerSettings()->CopyFromSettings(aFrom.fMarkerSettings.get());
    aTo.Rotation = aFrom.Rotation;
    aTo.Clusterable = aFrom.Clusterable;
    if (aFrom.fClusterSettings)
        *aTo.CreateClusterSettings() = *aFrom.fClusterSettings;
    if (aFrom.fLabelSettings) {
        aTo.CreateLabelSettings()->CopyFromSettings(aFrom.fLabelSettings.get());
        aTo.LabelsVisible = aFrom.LabelsVisible;
    }
    if (aFull) {
        if (aFrom.fPoiSettings)
            aTo.CreatePOISettings()->CopyFromSettings(aFrom.fPoiSettings.get());
        if (aFrom.fLineSettings)
            aTo.CreateLineSettings()->CopyFromSettings(aFrom.fLineSettings.get());
        if (aFrom.fPolygoneSettings)
            aTo.CreatePolygoneSettings()->CopyFromSettings(aFrom.fPolygoneSettings.get());
        if (aFrom.fInfoWindowSettings)
            aTo.CreateInfoWindowSettings()->CopyFromSettings(aFrom.fInfoWindowSettings.get());
        // Services come empty: their contents belong to the source layer.
        if (aFrom.fTokenService)
            aTo.CreateTokenService();
        if (aFrom.fTranslationService)
            aTo.CreateTranslationService();
        if (aFrom.fOperatingService)
            aTo.CreateOperatingService();
        aTo.TextStroke = aFrom.TextStroke;
    }
    aTo.EnabledHint = aFrom.EnabledHint;
    aTo.ShowHint = aFrom.ShowHint;
    aTo.ShowStatusbarHint = aFrom.ShowStatusbarHint;
    aTo.ShowDetailedView = aFrom.ShowDetailedView;
    aTo.ZIndex = aFrom.ZIndex;
    aTo.Show = aFrom.Show;
    aTo.Serialize = aFrom.Serialize;
    aTo.Clickable = aFrom.Clickable;
    aTo.Weight = aFrom.Weight;
    aTo.BackgroundColor = aFrom.BackgroundColor;
    aTo.BorderColor = aFrom.BorderColor;
    aTo.BorderSize = aFrom.BorderSize;
    aTo.FontSize = aFrom.FontSize;
    aTo.FontFamily = aFrom.FontFamily;
    aTo.TextColor = aFrom.TextColor;
    aTo.TextBold = aFrom.TextBold;
    aTo.TextItalic = aFrom.TextItalic;
    aTo.TextUnderline = aFrom.TextUnderline;
    aTo.TextStrikeOut = aFrom.TextStrikeOut;
    aTo.TextAlign = aFrom.TextAlign;
    aTo.TextCaption = aFrom.TextCaption;
    aTo.PenStyle = aFrom.PenStyle;
    aTo.DontScaleToZoom = aFrom.DontScaleToZoom;
    aTo.DrawWhenMoving = aFrom.DrawWhenMoving;
    aTo.SetOnMarkerClick(aFrom.OnMarkerClick);
    aTo.SetOnMarkerDblClick(aFrom.OnMarkerDblClick);
    aTo.SetOnMarkerRightClick(aFrom.OnMarkerRightClick);
    aTo.SetOnMarkerMouseOver(aFrom.OnMarkerMouseOver);
    aTo.SetOnMarkerBeforeDraw(aFrom.OnMarkerBeforeDraw);
    aTo.SetOnMarkerAfterDraw(aFrom.OnMarkerAfterDraw);
    if (aFull)
        aTo.SetOnMarkerGetScale(aFrom.OnMarkerGetScale);
    else
        aTo.OnMarkerGetScale = aFrom.OnMarkerGetScale;
    aTo.ShowInBoundsRect = aFrom.ShowInBoundsRect;
    aTo.InitialVisible = aFrom.InitialVisible;
}

void TGroupSettings::DoCopyFrom(const TBaseSettings& aSource) {
    TBaseSettings::DoCopyFrom(aSource); // kind, zoom range, opacity, visibility: the fields alone
    CopyValues(static_cast<const TGroupSettings&>(aSource), *this, false);
}

void TGroupSettings::DoCopyTo(TBaseSettings& aTarget) const {
    TBaseSettings::DoCopyTo(aTarget); // kind and zoom range through the target's setters
    CopyValues(*this, static_cast<TGroupSettings&>(aTarget), true);
}

QString TGroupSettings::AsText(QChar aDelimiter) const {
    const QStringList parts = {QFileInfo(Filename).fileName(),
                               BoolText(CanDelete),
                               BoolText(CanEdit),
                               BoolText(CanSearch),
                               BoolText(CanChange),
                               BoolText(CanList),
                               BoolText(ShowHint),
                               BoolText(ShowStatusbarHint),
                               BoolText(ShowDetailedView)};
    return parts.join(aDelimiter) + QStringLiteral("\r\n");
}

TGroupSettings* TGroupSettingsList::Add(std::unique_ptr<TGroupSettings> aItem) {
    fItems.push_back(std::move(aItem));
    return fItems.back().get();
}

TGroupSettings* TGroupSettingsList::ByType(TGroupType aGroupType) const {
    for (const auto& item : fItems)
        if (item->GroupType() == aGroupType)
            return item.get();
    return nullptr;
}

QString TGroupSettingsList::AsText(QChar aDelimiter) const {
    QString text = QStringList{QStringLiteral("Filename"),        QStringLiteral("CanDelete"),
                               QStringLiteral("CanEdit"),         QStringLiteral("CanSearch"),
                               QStringLiteral("CanChange"),       QStringLiteral("CanList"),
                               QStringLiteral("ShowHint"),        QStringLiteral("ShowStatusbarHint"),
                               QStringLiteral("ShowDetailedView")}
                       .join(aDelimiter) +
                   QStringLiteral("\r\n");
    for (const auto& item : fItems)
        text += item->AsText(aDelimiter);
    return text;
}

TGroupSettingsList& GroupSettingsList() {
    static TGroupSettingsList list;
    return list;
}

TGroupSettings* CreateGroupSettings() {
    return GroupSettingsList().Add(std::make_unique<TGroupSettings>());
}

TGroupSettings* CreateGroupSettings(TGroupType aGroupType) {
    TGroupSettings* settings = CreateGroupSettings();
    settings->SetGroupType(aGroupType);
    const QString keyword = TGroupTypeHelper::ToString(aGroupType);
    settings->Category = keyword.toUpper();
    settings->Filename = keyword.toLower() + QStringLiteral(".txt");
    settings->SetCaption(keyword);
    return settings;
}

#pragma once

// Everything that belongs to one marker layer as a whole: its kind and identity, the
// multi-language metadata, permissions, the style defaults of its markers, lines, polygons
// and texts, the style objects of each aspect, the marker pictures and the three marker
// services. One object per loaded layer file, attached as the data object of the map group
// that shows the layer's markers; it styles that group and every marker of the file.
//
// Ownership: the object owns its children, its services and its pictures, each freed exactly
// once with it. GroupSettingsList owns every object made by CreateGroupSettings.
//
// Main thread only.

#include "uBaseSettings.h"
#include "uClusterSettings.h"
#include "uECShapes.h"
#include "uImageSettings.h"
#include "uLabelSettings.h"
#include "uLayerGroupSettings.h"
#include "uMarkerFields.h"
#include "uMarkerServices.h"
#include "uShapeSettings.h"

#include <QImage>

#include <memory>
#include <vector>

enum class TTextAlign : std::uint8_t { Center, Leading, Trailing };

class TGroupSettings : public TBaseSettings, public TLayerGroupSettings {
public:
    TGroupSettings();
    ~TGroupSettings() override;

    // Layer-wide values; read and written directly.
    QString Category;
    TLanguage Language = TLanguage::lngNone;
    bool Encrypted = false;
    std::int32_t Version = 1;
    std::int32_t ProductionVersionNumber; // whole days since 20 February 2023 12:00 at creation
    bool CanDelete = false, CanEdit = false, CanSearch = false, CanChange = false, CanList = false;
    TObject* Layer = nullptr; // the layer-list entry that loaded this layer; not owned
    QString Filename;
    QString SVGImage;
    bool OwnsGraphic = false;
    TECStyleIcon StyleIcon = TECStyleIcon::siFlatNoBorder;
    bool Rotation = true;
    std::int32_t ZIndex = 0;
    bool Show = false;
    bool Serialize = true;
    bool Clickable = false;
    bool DontScaleToZoom = false;
    bool Clusterable = false;
    bool LabelsVisible = false;
    bool EnabledHint = false, ShowHint = false, ShowStatusbarHint = false, ShowDetailedView = false;
    TAlphaColor BackgroundColor = 0;
    TAlphaColor HoverColor = 0;
    TAlphaColor BorderColor = 0;
    std::int32_t BorderSize = 0;
    TPenStyle PenStyle = TPenStyle::psSolid;
    std::uint8_t Weight = 0;
    std::int32_t FontSize = 10;
    QString FontFamily;
    TAlphaColor TextColor = 0xFFFFFFFF;
    bool TextBold = false, TextItalic = false, TextUnderline = false, TextStrikeOut = false,
         TextStroke = false;
    TTextAlign TextAlign = TTextAlign::Center;
    TPOIField TextCaption = TPOIField::fldText;
    bool DrawWhenMoving = true;
    bool UseOnMarkerClick = false, UseOnMarkerDblClick = false, UseOnMarkerRightClick = false,
         UseOnMarkerMouseOver = false, UseOnMarkerBeforeDraw = false, UseOnMarkerAfterDraw = false,
         UseOnMarkerGetScale = false;
    bool ShowInBoundsRect = false;
    bool InitialVisible = true;
    bool TagBool = true;
    QString TagString;
    std::int32_t TagInt = 0;

    bool IsSearchable() const { return CanSearch; }
    bool IsChangeable() const { return CanChange; }
    bool IsListable() const { return CanList; }
    bool GetShowHint() const { return ShowHint; }

    // Multi-language texts: the getters and setters work in Language; the *All forms are the
    // raw "NL=…|EN=…" texts.
    QString GetCaption() const override; // falls back to the kind's Dutch caption
    void SetCaption(const QString& aValue);
    QString GetTags() const;
    void SetTags(const QString& aValue);
    QString GetColofon() const;
    void SetColofon(const QString& aValue);
    QString GetNotes() const;
    void SetNotes(const QString& aValue);
    QString GetDescription() const;
    void SetDescription(const QString& aValue);
    QString CaptionAll, TagsAll, NotesAll, ColofonAll, DescriptionAll;

    // "version.production", e.g. "1.815".
    QString GetProductionVersion() const;

    bool IsLocks() const { return GroupType() == TGroupType::gtLocks; }
    bool IsBridgesFixed() const { return GroupType() == TGroupType::gtBridgesFixed; }
    bool IsBridgesMovable() const { return GroupType() == TGroupType::gtBridgesMovable; }
    bool IsHarbours() const { return GroupType() == TGroupType::gtHarbours; }
    bool IsNotes() const { return GroupType() == TGroupType::gtNotes; }

    // Children: each Create… makes the child when absent, then gives it this object's kind
    // and parent list.
    TClusterSettings* ClusterSettings() const { return fClusterSettings.get(); }
    TLabelSettings* LabelSettings() const { return fLabelSettings.get(); }
    TImageSettings* ImageSettings() const { return fImageSettings.get(); }
    TPoiSettings* POISettings() const { return fPoiSettings.get(); }
    TMarkerSettings* MarkerSettings() const { return fMarkerSettings.get(); }
    TLineSettings* LineSettings() const { return fLineSettings.get(); }
    TPolygoneSettings* PolygoneSettings() const { return fPolygoneSettings.get(); }
    TInfoWindowSettings* InfoWindowSettings() const { return fInfoWindowSettings.get(); }
    bool HasClusterSettings() const { return fClusterSettings != nullptr; }
    bool HasLabelSettings() const { return fLabelSettings != nullptr; }
    bool HasImageSettings() const { return fImageSettings != nullptr; }
    bool HasMarkerSettings() const { return fMarkerSettings != nullptr; }
    TClusterSettings* CreateClusterSettings();
    TLabelSettings* CreateLabelSettings();
    TImageSettings* CreateImageSettings();
    TPoiSettings* CreatePOISettings();
    TMarkerSettings* CreateMarkerSettings();
    TLineSettings* CreateLineSettings();
    TPolygoneSettings* CreatePolygoneSettings();
    TInfoWindowSettings* CreateInfoWindowSettings();

    TTokenService* TokenService() const { return fTokenService.get(); }
    TTranslationService* TranslationService() const { return fTranslationService.get(); }
    TOperatingService* OperatingService() const { return fOperatingService.get(); }
    bool HasTokenService() const { return fTokenService != nullptr; }
    bool HasTranslationService() const { return fTranslationService != nullptr; }
    bool HasOperatingService() const { return fOperatingService != nullptr; }
    TTokenService* CreateTokenService();
    TTranslationService* CreateTranslationService();
    TOperatingService* CreateOperatingService();

    // Pictures, owned here. AddBitmap of a picture already held returns its index.
    int AddBitmap(std::unique_ptr<QImage> aBitmap, bool aCrop = false);
    int AddBitmap(QImage* aBitmap); // takes ownership unless the very object is held already
    void FreeBitmaps() { fBitmaps.clear(); }
    int BitmapCount() const { return static_cast<int>(fBitmaps.size()); }
    bool HasBitmap() const { return !fBitmaps.empty(); }
    bool HasSVGImage() const { return !SVGImage.isEmpty(); }
    // The first picture for an index outside the list; null without pictures.
    const QImage* GetBitmap(int aIndex) const;
    const QImage* GetStateBitmap(TGroupBitmapState aState) const override;
    void SetCaptionLanguage(TLanguage aLanguage) override { Language = aLanguage; }

    // Scale, colour and anchors, from the children where they exist.
    double GetScale() const;
    void SetScale(double aValue);
    TAlphaColor GetColor() const;
    void SetColor(TAlphaColor aValue);
    TAnchorType GetAnchor() const;
    void SetAnchor(TAnchorType aValue);
    std::int32_t GetXAnchor(const QImage* aBitmap) const;
    std::int32_t GetYAnchor(const QImage* aBitmap) const;
    std::int32_t GetXAnchorOf(int aIndex) const;
    std::int32_t GetYAnchorOf(int aIndex) const;

    // Handlers for the layer's markers and lines; each setter keeps its Use flag in step.
    TOnShapeEvent OnMarkerClick, OnMarkerDblClick, OnMarkerRightClick, OnMarkerMouseOver;
    TOnDrawShape OnMarkerBeforeDraw, OnMarkerAfterDraw;
    TOnGetScale OnMarkerGetScale = nullptr;
    void SetOnMarkerClick(TOnShapeEvent aValue);
    void SetOnMarkerDblClick(TOnShapeEvent aValue);
    void SetOnMarkerRightClick(TOnShapeEvent aValue);
    void SetOnMarkerMouseOver(TOnShapeEvent aValue);
    void SetOnMarkerBeforeDraw(TOnDrawShape aValue);
    void SetOnMarkerAfterDraw(TOnDrawShape aValue);
    void SetOnMarkerGetScale(TOnGetScale aValue);
    // From the loader, which has the handlers but not the flags: the mouse handlers and the
    // scale procedure only where the layer header switched them on; the two draw handlers
    // always (a sector light or leading line needs them whatever the header says).
    void AssignEvents(const TOnShapeEvent& aClick, const TOnShapeEvent& aDblClick,
                      const TOnShapeEvent& aRightClick, const TOnShapeEvent& aMouseOver,
                      const TOnDrawShape& aBeforeDraw, const TOnDrawShape& aAfterDraw, TOnGetScale aGetScale);

    // Zoom range and kind pass on to the children.
    void SetMinZoom(std::uint8_t aValue) override;
    void SetMaxZoom(std::uint8_t aValue) override;
    void SetGroupType(TGroupType aValue) override;
    // The kind alone, without the children (the header reader's form).
    void StoreGroupType(TGroupType aValue) { TBaseSettings::SetGroupType(aValue); }
    void StoreMinZoom(std::uint8_t aValue) { TBaseSettings::SetMinZoom(aValue); }
    void StoreMaxZoom(std::uint8_t aValue) { TBaseSettings::SetMaxZoom(aValue); }

    // The header of a marker layer file (see uGroupSettingsText.h).
    QString GetToText() const override;
    void SetToText(const QString& aText) override { LoadFromString(aText); }
    void LoadFromString(const QString& aText);
    QString GetPropertiesString() const override;
    void SetPropertiesString(const QString& aText) override;

    // Styling the map (see uGroupSettingsApply.cpp).
    void AssignGroup(TECShapes* aGroup) const override;
    void AssignMarker(TECShapeMarker* aMarker) const;
    void AssignImageToMarker(TECShapeMarker* aMarker, int aIndex) const;
    void AssignImageToMarker(TECShapeMarker* aMarker, const QImage* aBitmap, bool aMarkerOwnsGraphic) const;
    void AssignPOI(TECShapePOI* aPoi) const;
    void AssignShapeLine(TECShapeLine* aLine) const;
    void AssignPolygone(TECShapePolygone* aPolygone) const;

    // One line "file;CanDelete;…" ended by CR LF.
    QString AsText(QChar aDelimiter) const;

protected:
    // Copies of another layer's settings. Pictures are copied, never shared, so each list
    // frees only its own.
    void DoCopyFrom(const TBaseSettings& aSource) override;
    void DoCopyTo(TBaseSettings& aTarget) const override;

private:
    template <class T> T* CreateChild(std::unique_ptr<T>& aChild);
    // The values both copy directions share; aFull: the target form (raw texts, every child
    // and an empty service of each kind), else the source form (texts in its language).
    static void CopyValues(const TGroupSettings& aFrom, TGroupSettings& aTo, bool aFull);

    std::unique_ptr<TClusterSettings> fClusterSettings;
    std::unique_ptr<TLabelSettings> fLabelSettings;
    std::unique_ptr<TImageSettings> fImageSettings;
    std::unique_ptr<TPoiSettings> fPoiSettings;
    std::unique_ptr<TMarkerSettings> fMarkerSettings;
    std::unique_ptr<TLineSettings> fLineSettings;
    std::unique_ptr<TPolygoneSettings> fPolygoneSettings;
    std::unique_ptr<TInfoWindowSettings> fInfoWindowSettings;
    std::unique_ptr<TTokenService> fTokenService;
    std::unique_ptr<TTranslationService> fTranslationService;
    std::unique_ptr<TOperatingService> fOperatingService;
    std::vector<std::unique_ptr<QImage>> fBitmaps;
};

// Whole days elapsed since Julian date 2459996.0 (20 February 2023, 12:00) now.
std::int32_t DefaultProductionVersion();

// Owns every group settings object made by CreateGroupSettings for the rest of the run.
class TGroupSettingsList {
public:
    TGroupSettings* Add(std::unique_ptr<TGroupSettings> aItem);
    int Count() const { return static_cast<int>(fItems.size()); }
    TGroupSettings* Item(int aIndex) const { return fItems.at(static_cast<std::size_t>(aIndex)).get(); }
    TGroupSettings* ByType(TGroupType aGroupType) const;
    bool GroupExists(TGroupType aGroupType) const { return ByType(aGroupType) != nullptr; }
    QString AsText(QChar aDelimiter) const;
    void Clear() { fItems.clear(); }

private:
    std::vector<std::unique_ptr<TGroupSettings>> fItems;
};

TGroupSettingsList& GroupSettingsList();
TGroupSettings* CreateGroupSettings();
// With the kind set, Category its keyword in upper case, Filename "<keyword>.txt" in lower
// case and the caption the keyword.
TGroupSettings* CreateGroupSettings(TGroupType aGroupType);

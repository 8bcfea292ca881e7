#pragma once

// The webshop products on the chart: the products the user picks drawn in one group
// "_catalogitems" (a marker, several markers, a line, several lines, a polygon or several
// polygons by the product's geometry), the picked one emphasised when several are shown,
// dashed bounding rectangles in "_boundingrectangles" on request, the floating product card,
// the check marks of the route and track pages' catalogue lists, and the hiding and restoring
// of the shown products around a replacement of the catalogue.
//
// Contract:
// - A product is on the map exactly while this object holds its shapes: the product's tag
//   object is then its shape record (one shape, or the shapes of a multi-geometry) and every
//   shape's tag object is the product. Hiding removes the shapes and clears both links.
// - Products belong to the facade's catalogue, which an update replaces: every shown product
//   is hidden just before a replacement (whoever started it) and shown again by its id after
//   it. A shape whose product is not one this object shows is never followed (a click does
//   nothing).
// - Geometries come from the webshop server: a part with a coordinate that is not finite or
//   out of range, or with too few points, is not drawn (logged); the map is fitted only to
//   what was drawn.
// - A product has at most one bounding rectangle.
// - Main thread only.

#include "uMapContext.h"

#include <QRectF>
#include <QString>
#include <QStringList>

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <unordered_set>
#include <vector>

class QImage;
class TCatalogItem;
class TECShape;
class TECShapeLine;
class TECShapes;
class TCatalogueAdvicePage;
class TFrameFloat_NautiloftCatalogItem;
class TNautiloft;
class TObject;

enum class TPolyColorStyle { csHighlight, csNormal, csRed };

class TFrameMapNautiloft {
public:
    explicit TFrameMapNautiloft(TMapContext aContext);
    ~TFrameMapNautiloft();
    TFrameMapNautiloft(const TFrameMapNautiloft&) = delete;
    TFrameMapNautiloft& operator=(const TFrameMapNautiloft&) = delete;

    static inline const QString cCatalogItemsGroup = QStringLiteral("_catalogitems");
    static inline const QString cBoundingRectanglesGroup = QStringLiteral("_boundingrectangles");
    static constexpr double cMarkerScale = 0.22;
    static constexpr std::uint32_t cBoundsColor = 0xFF000000;

    struct TColors {
        std::uint32_t PolygonFill, PolygonBorder, Line;
    };
    static TColors ColorsOf(TPolyColorStyle aStyle);

    // The facade (the main window's delayed start-up hands it over); it is limited to the
    // chart's supported area, and its catalogue replacements hide and restore the products.
    // Whoever frees the facade first sets null here.
    void SetNautiloft(TNautiloft* aValue);
    TNautiloft* Nautiloft() const { return fNautiloft; }
    const QRectF& SupportedArea() const { return fSupportedArea; }
    void SetSupportedArea(const QRectF& aValue) { fSupportedArea = aValue; }

    void NLF_ShowCatalogItem(TCatalogItem* aItem);
    void NLF_ShowCatalogItemShape(TCatalogItem* aItem) { ShowCatalogItemShape(aItem); }
    void NLF_ShowCatalogItemDetails(TCatalogItem* aItem) { ShowCatalogItemFrame(aItem); }
    void NLF_HideCatalogItem(TCatalogItem* aItem);
    void NLF_HideCatalogItems();
    void NLF_HideCatalogItemShapes() { HideCatalogItemShapes(); }
    void NLF_ShowCatalogItemBounds();
    void NLF_HideCatalogItemBounds();
    void NLF_BackupCatalogItems();
    void NLF_RestoreCatalogItems();
    void NLF_DoBeforeNewCatalog(TObject* Sender);
    void NLF_DoAfterNewCatalog(TObject* /*Sender*/) { NLF_RestoreCatalogItems(); }

    void HideCatalogItemShapes();
    void HideCatalogItemShape(TCatalogItem* aItem);
    void HideCatalogItemFrame();
    void ShowCatalogItemBoundary(TCatalogItem* aItem);
    // The products with a shape in "_catalogitems", each once: polygons, lines, markers.
    std::vector<TCatalogItem*> GetVisibleCatalogItems() const;
    void StyleCatalogItemShape(TCatalogItem* aItem);
    void ShowCatalogItemShape(TCatalogItem* aItem);
    // Draws only; the product's shape record, or null for a geometry that draws nothing.
    TObject* _ShowCatalogItemShape(TCatalogItem* aItem);
    static void UpdatePolygonStyle(TECShapeLine* aPolygon, TPolyColorStyle aColorStyle);
    static void UpdateLineStyle(TECShapeLine* aLine, TPolyColorStyle aColorStyle);
    void ShowCatalogItemFrame(TCatalogItem* aItem);
    void PositionNautiloftFrame(bool aCenter);
    // The card's top: 50, or below the window's panels over the chart when they reach further.
    int CardTop() const;
    TFrameFloat_NautiloftCatalogItem* CatalogItemFrame() const;
    void DoCatalogItemShapeClick(TECShape* aShape);

    // The shapes of a shown product (none when it is not on the map).
    std::vector<TECShape*> ShapesOf(const TCatalogItem* aItem) const;
    // Its bounds as drawn: left west, top north, right east, bottom south.
    QRectF DrawnBounds(const TCatalogItem* aItem) const;
    const QStringList& BackupCatalogItems() const { return fBackupCatalogItems; }
    // The bounding rectangles are drawn with every show (the "showbounds" switch).
    std::function<bool()> ShowBounds;

    // The check marks in the catalogue lists of the open route and track pages.
    void SelectNautiloftItem(TCatalogItem* aItem);
    void UnselectNautiloftItem(TCatalogItem* aItem);
    void UnselectNautiloftItems();
    // A new route or track page: its catalogue list gets the facade and shows and hides its
    // products here.
    void BindAdvicePage(TCatalogueAdvicePage* aPage);
    // A route or track page closes, or the user clicks the chart: the products, the card and
    // the check marks go.
    void HideCatalogItemsAndMarks();
    // Before a replacement: the search bar's results and the engine's result list go.
    std::function<void()> OnClearSearch;

private:
    class TShapeRecord;
    // The catalogue lists of the open route and track pages.
    std::vector<TCatalogueAdvicePage*> AdvicePages() const;
    // The record of a shown product, found by the product or by a shape's tag object.
    TShapeRecord* RecordOf(const TObject* aItem) const;
    TECShapes* Group();
    void StyleRecord(const TShapeRecord* aRecord, TPolyColorStyle aStyle);
    void RegisterCard();
    const QImage& MarkerBitmap();

    TMapContext fContext;
    TNautiloft* fNautiloft = nullptr;
    QRectF fSupportedArea;
    QStringList fBackupCatalogItems;
    const TObject* fEmphasised = nullptr; // the product last shown in the highlight colours
    std::map<const TObject*, std::unique_ptr<TShapeRecord>> fShown;
    std::unique_ptr<QImage> fNautiloftMarkerBitmap;
    bool fMarkerBitmapLoaded = false;
    std::shared_ptr<int> fAlive = std::make_shared<int>(0);
};

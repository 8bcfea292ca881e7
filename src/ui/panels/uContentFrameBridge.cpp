/*
 * Fills the content frame of a bridge marker with its name, reference, picture and grouped
 * property rows. The constructor takes over the widgets of the shared name and reference layout,
 * AfterConstruction settles the content type, and Display rebuilds all rows from the marker's
 * properties. A language change runs Display again, while a new marker image replaces only the
 * picture.
 */
#include "uContentFrameBridge.h"

#include "uFrameOperatingService.h"
#include "uPropViewerOperatingTimes.h"

#include "uContentFrameLock.h"
#include "uContentFrameParts.h"
#include "uConversionHelpers.h"
#include "uDM_Language.h"
#include "uMarkerAccess.h"
#include "uMarkerUtils.h"
#include "uPropGroupHeader.h"
#include "uPropViewer.h"

#include <QLabel>
#include <QLayout>

TContentFrameBridge::TContentFrameBridge(QWidget* aOwner, TECShapeMarker* aMarker)
    : TCustomContentMarkerFrame(aOwner, aMarker) {
    setObjectName(QStringLiteral("ContentFrameBridge"));
    // Only the helper object is local; the frame keeps the widget pointers it hands out and uses
    // them in Display.
    const TNameReferenceLayout parts(layoutContent, QStringLiteral("lblBrugNaam"));
    layoutTop1 = parts.Strip;
    imgHeader = layoutTop1->imgHeader;
    lblBrugNaam = parts.Name;
    lblReferentie = parts.Reference;
    ScrollBox = parts.ScrollBox;
}

// Without a marker the frame counts as a fixed bridge.
void TContentFrameBridge::AfterConstruction() {
    TCustomContentMarkerFrame::AfterConstruction();
    const TECShapeMarker* marker = Marker();
    fContentType = marker && Str2Bool(marker->getProperty(QStringLiteral("Brug_beweegbaar")), false)
                       ? TContentType::ctBridge
                       : TContentType::ctBridgeFixed;
}

void TContentFrameBridge::Display() {
    if (const TECShapeMarker* marker = Marker()) {
        const TMarkerPropertyAccess& access = MarkerAccess();
        QWidget* box = ScrollBox->Content();
        // Painting is held back while the rows are replaced, so the half-built box is not shown.
        // Any early return added before the matching call below would leave the frame frozen.
        setUpdatesEnabled(false);
        lblBrugNaam->setText(MarkerNameOf(marker));
        lblReferentie->setText(access.GetPropertyValue(*marker, TPOIField::fldReferentie));
        ShowMarkerPicture(imgHeader, marker);

        // Clears the rows of the previous display, which would otherwise appear twice. box was
        // fetched earlier and is filled afterwards, so Empty must leave the content widget itself
        // in place.
        ScrollBox->Empty();
        AddOverview(this, box, nullptr); // the bridge's map cannot be folded away

        AddReachabilityGroup(this, box);

        const bool movable = Str2Bool(access.GetPropertyValue(*marker, TPOIField::fldBrug_beweegbaar), false);
        if (HasData({TPOIField::fldBrug_type, TPOIField::fldBrug_openingen, TPOIField::fldBrug_beweegbaar,
                     TPOIField::fldAfstand_bediend, TPOIField::fldORVEND_brug_nummer, TPOIField::fldFee})) {
            TPropGroupHeader::AddText(box, InlineText(QStringLiteral("Algemeen")));
            std::int32_t type = 0;
            // The type is stored as a number; when the text does not convert, the row is left out
            // rather than shown with a wrong type.
            if (TryStrToInt(access.GetPropertyValue(*marker, TPOIField::fldBrug_type), type))
                TPropViewer::AddText(box, InlineText(QStringLiteral("Soort brug")), BridgeTypeAsString(type));
            TPropViewer::AddText(box, marker, TPOIField::fldBrug_openingen);
            TPropViewer::AddBoolean(box, marker, TPOIField::fldBrug_beweegbaar, QString(), true);
            // Remote operation and self service are listed only for a bridge that can open.
            if (movable) {
                TPropViewer::AddBoolean(box, marker, TPOIField::fldAfstand_bediend, QString(), true);
                TPropViewer::AddBoolean(box, marker, TPOIField::fldSelfService, QString(), true);
            }
            AddExplanationRow(box, marker);
            TPropViewer::AddText(box, marker, TPOIField::fldORVEND_brug_nummer);
            TPropViewer::AddText(box, marker, TPOIField::fldFairwayName);
            TPropViewer::AddText(box, marker, TPOIField::fldFee);
        }

        if (HasData({TPOIField::fldMax_breedte, TPOIField::fldHeightBridgeClosed,
                     TPOIField::fldHeightBridgeOpened, TPOIField::fldBrug_beweegbaar})) {
            TPropGroupHeader::AddText(box, InlineText(QStringLiteral("Afmetingen")));
            TPropViewer::AddText(box, marker, TPOIField::fldMax_breedte);
            TPropViewer::AddText(box, marker, TPOIField::fldHeightBridgeOpened);
            // The row is kept because its caption may change below; it can be null, hence the
            // test.
            TPropViewer* closed = TPropViewer::AddText(box, marker, TPOIField::fldHeightBridgeClosed);
            // Without the movable flag the closed height is simply the bridge's clearance.
            if (closed && !access.HasPropertyValue(*marker, TPOIField::fldBrug_beweegbaar))
                closed->SetKey(InlineText(QStringLiteral("Hoogte")));
        }

        // Also sets pvOperatingTimes anew, so the scroll below acts on this display's group and
        // not on one from an earlier display. Without a group a filler is added instead.
        if (!AddOperatingTimes())
            TpropFiller::Add(box, true);
        setUpdatesEnabled(true);
        // Scrolling waits until the rows are complete and updates are on again.
        if (pvOperatingTimes)
            pvOperatingTimes->FrameOperatingService()->ScrollToCurrent();
    }
    layoutTop->raise();
}

bool TContentFrameBridge::AddOperatingTimes() {
    pvOperatingTimes = AddOperatingTimesGroup(this, ScrollBox->Content());
    return pvOperatingTimes != nullptr;
}

// Captions are put into the rows as they are created, so a new language needs the rows built
// again.
void TContentFrameBridge::UpdateLanguage() {
    TCustomContentMarkerFrame::UpdateLanguage();
    Display();
}

// Leaves the rows alone, so nothing in the scroll box is rebuilt for a new picture.
void TContentFrameBridge::MarkerImageChanged() {
    ShowMarkerPicture(imgHeader, Marker());
}

#include "uContentFrameLock.h"

#include "uFrameOperatingService.h"
#include "uOperatingServiceBlocks.h"
#include "uPropViewerOperatingTimes.h"

#include "uContentFrameParts.h"
#include "uConversionHelpers.h"
#include "uDM_Language.h"
#include "uMarkerAccess.h"
#include "uMarkerUtils.h"
#include "uPropGroupHeader.h"
#include "uPropViewer.h"
#include "uPropViewerMap.h"

#include <QLabel>
#include <QLayout>

namespace {
const TPOIFields cReachability = {TPOIField::fldMarifoonkanaal, TPOIField::fldCallSign,
                                  TPOIField::fldTelefoon,       TPOIField::fldMobiel,
                                  TPOIField::fldEmail,          TPOIField::fldWeb};
} // namespace

void AddReachabilityGroup(TCustomContentMarkerFrame* aPanel, QWidget* aBox) {
    if (!aPanel->HasData(cReachability))
        return;
    TPropGroupHeader::AddText(aBox, InlineText(QStringLiteral("Bereikbaarheid")));
    for (TPOIField field : cReachability)
        TPropViewer::AddText(aBox, aPanel->Marker(), field);
}

void AddExplanationRow(QWidget* aBox, const TECShapeMarker* aMarker) {
    const QString text =
        ExplanationText(MarkerAccess().GetPropertyValue(*aMarker, TPOIField::fldToelichting));
    if (!text.isEmpty())
        TPropViewer::AddText(aBox, InlineText(QStringLiteral("Toelichting")), text);
}

TNameReferenceLayout::TNameReferenceLayout(QWidget* aContent, const QString& aNameLabel) {
    Strip = new TPanelHeaderStrip(aContent, HeaderStripColor());
    Strip->setObjectName(QStringLiteral("layoutTop1"));
    Name = Strip->AddLabel(aNameLabel, Qt::AlignLeft, true);
    Reference = Strip->AddLabel(QStringLiteral("lblReferentie"), Qt::AlignRight, false);
    ScrollBox = new TPanelScrollBox(aContent);
    aContent->layout()->addWidget(Strip);
    aContent->layout()->addWidget(ScrollBox);
}

TContentFrameLock::TContentFrameLock(QWidget* aOwner, TECShapeMarker* aMarker)
    : TCustomContentMarkerFrame(aOwner, aMarker) {
    setObjectName(QStringLiteral("ContentFrameLock"));
    const TNameReferenceLayout parts(layoutContent, QStringLiteral("lblSluisNaam"));
    layoutTop1 = parts.Strip;
    imgHeader = layoutTop1->imgHeader;
    lblSluisNaam = parts.Name;
    lblReferentie = parts.Reference;
    ScrollBox = parts.ScrollBox;
}

void TContentFrameLock::AfterConstruction() {
    TCustomContentMarkerFrame::AfterConstruction();
    fContentType = TContentType::ctLock;
}

void TContentFrameLock::Display() {
    if (const TECShapeMarker* marker = Marker()) {
        const TMarkerPropertyAccess& access = MarkerAccess();
        QWidget* box = ScrollBox->Content();
        setUpdatesEnabled(false);
        lblSluisNaam->setText(MarkerNameOf(marker));
        lblReferentie->setText(access.GetPropertyValue(*marker, TPOIField::fldReferentie));
        ShowMarkerPicture(imgHeader, marker);

        ScrollBox->Empty();
        TPropGroupHeader* overview = nullptr;
        if (TPropViewerMap* map = AddOverview(this, box, &overview))
            overview->SetExpansion(map);

        AddReachabilityGroup(this, box);

        if (HasData({TPOIField::fldSluis_type, TPOIField::fldSluis_ingangen, TPOIField::fldAfstand_bediend,
                     TPOIField::fldToelichting, TPOIField::fldORVEND_brug_nummer, TPOIField::fldFee})) {
            TPropGroupHeader::AddText(box, InlineText(QStringLiteral("Algemeen")));
            TPropViewer::AddText(box, marker, TPOIField::fldWoonplaats);
            TPropViewer::AddText(
                box, InlineText(QStringLiteral("Soort sluis")),
                LockTypeAsString(access.GetPropertyValue(*marker, TPOIField::fldSluis_type)));
            TPropViewer::AddText(box, marker, TPOIField::fldSluis_ingangen);
            TPropViewer::AddBoolean(box, marker, TPOIField::fldAfstand_bediend, QString(), true);
            TPropViewer::AddBoolean(box, marker, TPOIField::fldSelfService, QString(), true);
            AddExplanationRow(box, marker);
            TPropViewer::AddText(box, marker, TPOIField::fldORVEND_brug_nummer);
            TPropViewer::AddText(box, marker, TPOIField::fldFairwayName);
            TPropViewer::AddText(box, marker, TPOIField::fldFee);
        }

        if (HasData({TPOIField::fldSluis_max_diepte, TPOIField::fldSluis_max_lengte,
                     TPOIField::fldMax_breedte, TPOIField::fldHeightLockOpened})) {
            TPropGroupHeader::AddText(box, InlineText(QStringLiteral("Afmetingen")));
            for (TPOIField field :
                 {TPOIField::fldVerval, TPOIField::fldSluis_max_diepte, TPOIField::fldSluis_max_lengte,
                  TPOIField::fldMax_breedte, TPOIField::fldHeightLockOpened})
                TPropViewer::AddText(box, marker, field);
        }

        if (HasData({TPOIField::fldBrug_openingen, TPOIField::fldBrug_beweegbaar,
                     TPOIField::fldAfstand_bediend, TPOIField::fldHeightBridgeClosed,
                     TPOIField::fldHeightBridgeOpened})) {
            TPropGroupHeader::AddText(box, InlineText(QStringLiteral("Brug bij sluis")));
            TPropViewer::AddText(box, marker, TPOIField::fldBrug_openingen);
            TPropViewer::AddBoolean(box, marker, TPOIField::fldBrug_beweegbaar, QString(), true);
            if (Str2Bool(access.GetPropertyValue(*marker, TPOIField::fldBrug_beweegbaar), false)) {
                TPropViewer::AddBoolean(box, marker, TPOIField::fldAfstand_bediend, QString(), true);
                TPropViewer::AddText(box, marker, TPOIField::fldHeightBridgeClosed);
                TPropViewer::AddText(box, marker, TPOIField::fldHeightBridgeOpened);
            } else {
                TPropViewer::AddText(box, marker, TPOIField::fldHeightBridgeClosed);
            }
        }

        if (!AddOperatingTimes())
            TpropFiller::Add(box, true);
        setUpdatesEnabled(true);
        if (pvOperatingTimes)
            pvOperatingTimes->FrameOperatingService()->ScrollToCurrent();
    }
    layoutTop->raise();
}

TPropertyViewerOperatingTimes* AddOperatingTimesGroup(TCustomContentMarkerFrame* aPanel, QWidget* aBox) {
    const TECShapeMarker* marker = aPanel->Marker();
    if (!marker || !MarkerAccess().HasPropertyField(*marker, TPOIField::fldOperatingTimes))
        return nullptr;
    // The schedule needs the room: the overview map steps back to its small size.
    if (TPropViewerMap* map = aPanel->MiniMap())
        map->SetMapSize(TMapSize::msSmall);
    TPropGroupHeader::AddText(aBox, InlineText(QStringLiteral("Openingstijden")));
    TPropertyViewerOperatingTimes* row =
        TPropertyViewerOperatingTimes::AddText(aBox, marker, TPOIField::fldOperatingTimes);
    if (!row)
        return nullptr;
    TTranslatableStrings& texts = row->GetTranslatableStrings();
    texts.SetHeader_Day(InlineText(QStringLiteral("Dag")));
    texts.SetHeader_Time(InlineText(QStringLiteral("Tijd")));
    texts.SetHeader_Note(InlineText(QStringLiteral("Notities")));
    texts.SetSourceMask(InlineText(QStringLiteral("Bron: %s")));
    texts.SetSourceModifiedMask(InlineText(QStringLiteral("Bron: %s, Laatst gewijzigd: %s")));
    row->Translate();
    return row;
}

bool TContentFrameLock::AddOperatingTimes() {
    pvOperatingTimes = AddOperatingTimesGroup(this, ScrollBox->Content());
    return pvOperatingTimes != nullptr;
}

void TContentFrameLock::Close() {
    TCustomContentMarkerFrame::Close();
    // No deferred re-layout of the schedule while the page goes.
    if (pvOperatingTimes)
        pvOperatingTimes->FrameOperatingService()->DisableResize();
}

void TContentFrameLock::UpdateLanguage() {
    TCustomContentMarkerFrame::UpdateLanguage();
    Display();
}

void TContentFrameLock::MarkerImageChanged() {
    ShowMarkerPicture(imgHeader, Marker());
}

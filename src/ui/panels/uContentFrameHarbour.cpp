/*
 * Shows a harbour as two header strips above a set of tab pages, four of which are filled from the
 * marker. Display sets the captions and strips and then runs one method per page; each empties its
 * scroll box, shows or hides its tab by the page's field lists and adds the groups that have data.
 * The open page is remembered in the ini file under one key shared by the harbours:
 * LoadPreferences reads it, SelectOpeningPage applies it if that page is visible, and the
 * destructor has it saved.
 */
#include "uContentFrameHarbour.h"

#include "uContentFrameParts.h"
#include "uConversionHelpers.h"
#include "uDM_Language.h"
#include "uDirectories.h"
#include "uIniFile.h"
#include "uLogging.h"
#include "uMarkerAccess.h"
#include "uMarkerUtils.h"
#include "uPalette.h"
#include "uPropGroupHeader.h"
#include "uPropViewer.h"

#include <QLabel>
#include <QLayout>
#include <QTabBar>
#include <QTabWidget>

namespace {

const QString cSection = QStringLiteral("ContentFrames");
const QString cTabIndexKey = QStringLiteral("Harbour_TabIndex");

// The icon glyphs of the listed fields whose value is a yes, joined by one space.
QString IconStrOf(const TECShapeMarker& aMarker, const TPOIFields& aFields) {
    const TMarkerPropertyAccess& access = MarkerAccess();
    QStringList icons;
    for (TPOIField field : aFields) {
        if (!Str2Bool(access.GetPropertyValue(aMarker, field), false))
            continue;
        // A yes-field without a definition or without a glyph is passed over and leaves no double
        // space: three yes-fields of which one has no glyph give two glyphs and one space.
        if (const std::optional<TFieldDefInfo> def = access.FieldDefByName(field);
            def && !def->IconStr.isEmpty())
            icons.append(def->IconStr);
    }
    return icons.join(QLatin1Char(' '));
}

// A group of yes/no glyph rows, one per field, with the icons of its yes-fields in the header.
void AddGlyphGroup(QWidget* aBox, const TECShapeMarker* aMarker, const QString& aTitle,
                   const TPOIFields& aFields, const TPOIFields& aIconFields) {
    // The header is added first to stand above its rows. Its icons come from a list of their own,
    // since some rows have no icon there and the icon order can differ from the row order.
    TPropGroupHeader* header = TPropGroupHeader::AddText(aBox, aTitle);
    for (TPOIField field : aFields)
        TPropViewer::AddBoolean(aBox, aMarker, field, QString(), false);
    header->SetIconStr(IconStrOf(*aMarker, aIconFields));
}

} // namespace

// Joins the two for one row and marks a gap with a dash: "1234 AB" and "Dorp" give "1234 AB Dorp",
// the postcode alone gives "1234 AB -", the place alone "Dorp", and neither "-". The result is
// never empty.
QString PostcodeAndPlace(const QString& aPostcode, const QString& aPlace) {
    if (!aPostcode.isEmpty() && !aPlace.isEmpty())
        return aPostcode + QLatin1Char(' ') + aPlace;
    if (!aPostcode.isEmpty())
        return aPostcode + QStringLiteral(" -");
    if (!aPlace.isEmpty())
        return aPlace;
    return QStringLiteral("-");
}

TContentFrameHarbour::TContentFrameHarbour(QWidget* aOwner, TECShapeMarker* aMarker)
    : TCustomContentMarkerFrame(aOwner, aMarker) {
    setObjectName(QStringLiteral("ContentFrameHarbour"));
    // layoutTop2 is the upper strip despite its number; the addWidget calls at the end set the
    // order.
    layoutTop2 = new TPanelHeaderStrip(layoutContent, TPalette::HarbourHeaderFill);
    layoutTop2->setObjectName(QStringLiteral("layoutTop2"));
    layoutTop2->imgHeader->hide(); // the picture is in the strip below
    lblHavenNaam = layoutTop2->AddLabel(QStringLiteral("lblHavenNaam"), Qt::AlignLeft, true);
    QFont nameFont = lblHavenNaam->font();
    nameFont.setBold(true);
    lblHavenNaam->setFont(nameFont);
    lblMarifoonkanaal = layoutTop2->AddLabel(QStringLiteral("lblMarifoonkanaal"), Qt::AlignRight, false);
    lblMarifoonkanaal->setStyleSheet(QStringLiteral("color: %1;").arg(CssColor(TPalette::ChannelText)));

    layoutTop1 = new TPanelHeaderStrip(layoutContent, HeaderStripColor());
    layoutTop1->setObjectName(QStringLiteral("layoutTop1"));
    imgHeader = layoutTop1->imgHeader;
    lblWoonplaats = layoutTop1->AddLabel(QStringLiteral("lblWoonplaats"), Qt::AlignLeft, true);
    lblQuillmere_Provincie =
        layoutTop1->AddLabel(QStringLiteral("lblQuillmere_Provincie"), Qt::AlignRight, false);

    TabControl = new QTabWidget(layoutContent);
    TabControl->setObjectName(QStringLiteral("TabControl"));
    TabControl->setDocumentMode(true);
    TabControl->setUsesScrollButtons(false);
    TabControl->tabBar()->setExpanding(false);
    // The order here fixes the page numbers. The ti constants address pages by number, so moving a
    // box without changing them would put captions and visibility on the wrong tab.
    TPanelScrollBox** boxes[] = {&sbAlgemeen,   &sbVoorzieningen, &sbLigplaatsen,
                                 &sbTechnicals, &sbInUitWater,    &sbOverig};
    for (TPanelScrollBox** box : boxes) {
        *box = new TPanelScrollBox(TabControl);
        TabControl->addTab(*box, QString());
    }
    sbAlgemeen->setObjectName(QStringLiteral("sbAlgemeen"));
    sbVoorzieningen->setObjectName(QStringLiteral("sbVoorzieningen"));
    sbLigplaatsen->setObjectName(QStringLiteral("sbLigplaatsen"));
    sbTechnicals->setObjectName(QStringLiteral("sbTechnicals"));
    sbInUitWater->setObjectName(QStringLiteral("sbInUitWater"));
    sbOverig->setObjectName(QStringLiteral("sbOverig"));
    // Nothing fills these two pages.
    TabControl->setTabVisible(tiInEnUitWater, false);
    TabControl->setTabVisible(tiOverig, false);

    layoutContent->layout()->addWidget(layoutTop2);
    layoutContent->layout()->addWidget(layoutTop1);
    layoutContent->layout()->addWidget(TabControl);
}

// TabControl still exists at this point: Qt deletes child widgets in the QWidget destructor, which
// runs after this body, so the open page can still be read.
TContentFrameHarbour::~TContentFrameHarbour() {
    // The base destructor only reaches the base's SavePreferences.
    SavePreferences();
}

void TContentFrameHarbour::AfterConstruction() {
    TabControl->setCurrentIndex(tiAlgemeen);
    TCustomContentMarkerFrame::AfterConstruction();
    fContentType = TContentType::ctHarbour;
    SelectOpeningPage();
}

// Takes the stored page if it can be shown, else the first visible one of the four filled pages,
// else tiAlgemeen even when hidden. With 2 stored, pages 0 and 2 hidden and page 1 visible, it
// opens page 1. The stored number is not renewed when the user changes tabs, so a later call goes
// back to the page read from the ini file.
void TContentFrameHarbour::SelectOpeningPage() {
    // Testing the range first keeps a stray number from the file away from isTabVisible and rules
    // out the last two pages.
    const bool storedUsable = fStoredTabIndex >= tiAlgemeen && fStoredTabIndex <= tiReparatieEnOnderhoud &&
                              TabControl->isTabVisible(fStoredTabIndex);
    if (storedUsable) {
        TabControl->setCurrentIndex(fStoredTabIndex);
        return;
    }
    for (int page = tiAlgemeen; page <= tiReparatieEnOnderhoud; ++page)
        if (TabControl->isTabVisible(page)) {
            TabControl->setCurrentIndex(page);
            return;
        }
    TabControl->setCurrentIndex(tiAlgemeen);
}

void TContentFrameHarbour::LoadPreferences() {
    TCustomContentMarkerFrame::LoadPreferences();
    try {
        const TIniFile ini(gIniFilename);
        // With no stored number the wish is page 1, the facilities.
        fStoredTabIndex = ini.ReadInteger(cSection, cTabIndexKey, 1);
        // The number may be out of range, such as 9 with six pages; the current page then stays,
        // and SelectOpeningPage rejects the number later.
        if (fStoredTabIndex >= 0 && fStoredTabIndex < TabControl->count())
            TabControl->setCurrentIndex(fStoredTabIndex);
    } catch (const std::exception& e) {
        LogError(QStringLiteral("TContentFrameHarbour.LoadPreferences - Error accessing INI file: ") +
                 QString::fromStdString(e.what()));
    }
}

void TContentFrameHarbour::SavePreferences() {
    TCustomContentMarkerFrame::SavePreferences();
    // Exceptions from the ini file must end here, because the destructor calls this and an
    // exception that leaves a destructor ends the program.
    try {
        TIniFile ini(gIniFilename);
        ini.WriteInteger(cSection, cTabIndexKey, TabControl->currentIndex());
        ini.UpdateFile();
    } catch (const std::exception& e) {
        LogError(QStringLiteral("TContentFrameHarbour.SavePreferences - Error accessing INI file: ") +
                 QString::fromStdString(e.what()));
    }
}

// The tabs are created without text. Display calls this before it looks for a marker, so the
// captions are set even when there is none.
void TContentFrameHarbour::SetPageCaptions() {
    TabControl->setTabText(tiAlgemeen, InlineText(QStringLiteral("Algemeen")));
    TabControl->setTabText(tiVoorzieningen, InlineText(QStringLiteral("Voorzieningen")));
    TabControl->setTabText(tiLigplaatsen, InlineText(QStringLiteral("Ligplaatsen")));
    TabControl->setTabText(tiReparatieEnOnderhoud, InlineText(QStringLiteral("Technische voorzieningen")));
    TabControl->setTabText(tiInEnUitWater, InlineText(QStringLiteral("In en uit het water")));
    TabControl->setTabText(tiOverig, InlineText(QStringLiteral("Overig")));
}

void TContentFrameHarbour::Display() {
    SetPageCaptions();
    if (const TECShapeMarker* marker = Marker()) {
        const TMarkerPropertyAccess& access = MarkerAccess();
        setUpdatesEnabled(false);
        lblWoonplaats->setText(access.GetPropertyValue(*marker, TPOIField::fldWoonplaats));
        // A harbour without a rating of its own shows only its province.
        const QString rating = access.HasPropertyValue(*marker, TPOIField::fldQuillmere)
                                   ? access.LabeledField(*marker, TPOIField::fldQuillmere, true)
                                   : QString();
        const QString province =
            ORVENDProv2Provincie(access.GetPropertyValue(*marker, TPOIField::fldProvincie));
        lblQuillmere_Provincie->setText(rating.isEmpty() ? province
                                                         : rating + QStringLiteral(" \u25CF ") + province);
        ShowMarkerPicture(imgHeader, marker);
        lblHavenNaam->setText(marker->Name());
        const QString channel = access.GetPropertyValue(*marker, TPOIField::fldMarifoonkanaal);
        // Both an empty channel and 0 clear the label; 31 gives "Kanaal 31". The number is put in
        // after InlineText, so the text passed to it does not depend on the channel.
        lblMarifoonkanaal->setText(
            channel.isEmpty() || channel == QLatin1String("0")
                ? QString()
                : InlineText(QStringLiteral("Kanaal %s")).replace(QStringLiteral("%s"), channel));
        // The four calls settle which tabs are visible, so the check of the current tab has to
        // follow them.
        DisplayAlgemeen();
        DisplayVoorzieningen();
        DisplayLigplaatsen();
        DisplayTechnicals();
        if (!TabControl->isTabVisible(TabControl->currentIndex()))
            SelectOpeningPage();
        setUpdatesEnabled(true);
    }
    layoutTop->raise();
}

// Expects a marker; Display calls this and the three page methods below only after checking for
// one.
void TContentFrameHarbour::DisplayAlgemeen() {
    const TECShapeMarker* marker = Marker();
    const TMarkerPropertyAccess& access = MarkerAccess();
    QWidget* box = sbAlgemeen->Content();
    sbAlgemeen->Empty();
    const bool visible = HasData(
        JoinFields({&CONST_ALGEMEEN_ALGEMEEN, &CONST_ALGEMEEN_CONTACTDETAILS, &CONST_ALGEMEEN_OVERIG}));
    TabControl->setTabVisible(tiAlgemeen, visible);
    // The overview belongs to this page, so when the page is hidden the frame is told that it has
    // no mini map.
    if (visible)
        AddOverview(this, box, nullptr);
    else
        SetMiniMap(nullptr);
    if (HasData(CONST_ALGEMEEN_ALGEMEEN)) {
        TPropGroupHeader::AddText(box, InlineText(QStringLiteral("Algemeen")));
        for (TPOIField field : CONST_ALGEMEEN_ALGEMEEN)
            TPropViewer::AddText(box, marker, field);
    }
    if (HasData(CONST_ALGEMEEN_CONTACTDETAILS)) {
        TPropGroupHeader::AddText(box, InlineText(QStringLiteral("Adres- en contactgegevens")));
        // Postcode and place follow only when AddText reports true for the address. The place is
        // in the header strip in either case.
        if (TPropViewer::AddText(box, marker, TPOIField::fldAdres))
            TPropViewer::AddText(
                box, QString(),
                PostcodeAndPlace(access.GetPropertyValue(*marker, TPOIField::fldPostcode),
                                 access.GetPropertyValue(*marker, TPOIField::fldWoonplaats)));
        for (TPOIField field :
             {TPOIField::fldProvincie, TPOIField::fldTelefoon, TPOIField::fldWeb, TPOIField::fldEmail})
            TPropViewer::AddText(box, marker, field);
    }
    if (HasData(CONST_ALGEMEEN_OVERIG)) {
        TPropGroupHeader::AddText(box, InlineText(QStringLiteral("Overig")));
        TPropViewer::AddBoolean(box, marker, TPOIField::fldRecommended, QString(), false);
        TPropViewer::AddBoolean(box, marker, TPOIField::fldBlauwe_vlag, QString(), false);
        TPropViewer::AddText(box, marker, TPOIField::fldOpmerkingen);
    }
    TpropFiller::Add(box, true);
}

// The groups here hold yes/no rows only. The last list in a call names the header icons, written
// out because it is not always the same as the row list.
void TContentFrameHarbour::DisplayVoorzieningen() {
    const TECShapeMarker* marker = Marker();
    QWidget* box = sbVoorzieningen->Content();
    sbVoorzieningen->Empty();
    TabControl->setTabVisible(
        tiVoorzieningen, HasData(JoinFields({&CONST_VOORZIENINGEN_SANITAIR, &CONST_VOORZIENINGEN_BUNKER,
                                             &CONST_VOORZIENINGEN_AFVAL, &CONST_VOORZIENINGEN_TERREIN})));
    using F = TPOIField;
    if (HasData(CONST_VOORZIENINGEN_SANITAIR))
        AddGlyphGroup(box, marker, InlineText(QStringLiteral("Sanitaire voorzieningen")),
                      CONST_VOORZIENINGEN_SANITAIR,
                      {F::fldO_toiletten, F::fldO_gehandicapten, F::fldO_wastafels, F::fldO_douches,
                       F::fldO_wasserette, F::fldO_drinkwater});
    // fldO_laadpunt_electrisch gets a row but no icon in the header.
    if (HasData(CONST_VOORZIENINGEN_BUNKER))
        AddGlyphGroup(box, marker, InlineText(QStringLiteral("Bunker voorzieningen")),
                      CONST_VOORZIENINGEN_BUNKER,
                      {F::fldO_brandstof_diesel, F::fldO_brandstof_octane_95, F::fldO_brandstof_octane_98,
                       F::fldO_drinkwater, F::fldO_gasflessen_verkoop});
    if (HasData(CONST_VOORZIENINGEN_AFVAL))
        AddGlyphGroup(box, marker, InlineText(QStringLiteral("Afval voorzieningen")),
                      CONST_VOORZIENINGEN_AFVAL,
                      {F::fldO_bilgewater, F::fldO_vuilwatertank, F::fldO_oliestort});
    // Nine rows but six icons, in another order than the rows: fldO_aed, fldO_kampeer and
    // fldO_zwembad have none in the header.
    if (HasData(CONST_VOORZIENINGEN_TERREIN))
        AddGlyphGroup(box, marker, InlineText(QStringLiteral("Terrein voorzieningen")),
                      CONST_VOORZIENINGEN_TERREIN,
                      {F::fldO_supermarkt, F::fldO_speelplaats, F::fldO_fietsverhuur,
                       F::fldO_watersportwinkel, F::fldO_restaurant, F::fldO_wifi});
    TpropFiller::Add(box, true);
}

// The row fields are written out again because the groups with several rows start with a yes/no
// row and go on with text. A field added to the constant list alone can open its group but gets no
// row.
void TContentFrameHarbour::DisplayLigplaatsen() {
    const TECShapeMarker* marker = Marker();
    QWidget* box = sbLigplaatsen->Content();
    sbLigplaatsen->Empty();
    TabControl->setTabVisible(
        tiLigplaatsen, HasData(JoinFields({&CONST_LIGPLAATSEN_PASSANTEN, &CONST_LIGPLAATSEN_LIGPLAATSEN,
                                           &CONST_LIGPLAATSEN_FACILITEITEN})));
    using F = TPOIField;
    if (HasData(CONST_LIGPLAATSEN_PASSANTEN)) {
        TPropGroupHeader::AddText(box, InlineText(QStringLiteral("Passanten informatie")));
        TPropViewer::AddBoolean(box, marker, F::fldPassantenligplaatsen, QString(), false);
        for (F field : {F::fldP_aantal, F::fldP_tarief_nacht, F::fldP_tbelasting, F::fldP_lengteMax,
                        F::fldP_diepgangMax, F::fldMax_breedte, F::fldL_maxVerblijf})
            TPropViewer::AddText(box, marker, field);
    }
    if (HasData(CONST_LIGPLAATSEN_LIGPLAATSEN)) {
        TPropGroupHeader::AddText(box, InlineText(QStringLiteral("Ligplaatsen")));
        TPropViewer::AddBoolean(box, marker, F::fldLigplaatsen, QString(), false);
        // The three maximum sizes are the same fields as in the group above, so with both groups
        // open they are listed under both headings.
        for (F field : {F::fldL_aantal, F::fldP_lengteMax, F::fldP_diepgangMax, F::fldMax_breedte})
            TPropViewer::AddText(box, marker, field);
    }
    if (HasData(CONST_LIGPLAATSEN_FACILITEITEN)) {
        TPropGroupHeader::AddText(box, InlineText(QStringLiteral("Faciliteiten")));
        TPropViewer::AddBoolean(box, marker, F::fldO_elec_stijger, QString(), false);
    }
    TpropFiller::Add(box, true);
}

void TContentFrameHarbour::DisplayTechnicals() {
    const TECShapeMarker* marker = Marker();
    QWidget* box = sbTechnicals->Content();
    sbTechnicals->Empty();
    TabControl->setTabVisible(tiReparatieEnOnderhoud,
                              HasData(JoinFields({&CONST_TECHNICALS_REPARATIE, &CONST_TECHNICALS_LIFT,
                                                  &CONST_TECHNICALS_HELLING})));
    using F = TPOIField;
    if (HasData(CONST_TECHNICALS_REPARATIE)) {
        TPropGroupHeader::AddText(box, InlineText(QStringLiteral("Reparatie")));
        TPropViewer::AddBoolean(box, marker, F::fldO_rep_boot, QString(), false);
    }
    if (HasData(CONST_TECHNICALS_LIFT)) {
        TPropGroupHeader::AddText(box, InlineText(QStringLiteral("Lift")));
        TPropViewer::AddBoolean(box, marker, F::fldO_lift, QString(), false);
        TPropViewer::AddBoolean(box, marker, F::fldhasLiftingCrane, QString(), false);
    }
    // Either field opens the group, so a depth without a yes for fldO_helling is enough.
    if (HasData(CONST_TECHNICALS_HELLING)) {
        TPropGroupHeader::AddText(box, InlineText(QStringLiteral("Helling")));
        TPropViewer::AddBoolean(box, marker, F::fldO_helling, QString(), false);
        TPropViewer::AddText(box, marker, F::fldO_helling_maxDiep);
    }
    TpropFiller::Add(box, true);
}

// Headings and captions are fetched through InlineText when the pages are built, so a new language
// means building them again. The open tab is kept as long as it is visible.
void TContentFrameHarbour::UpdateLanguage() {
    TCustomContentMarkerFrame::UpdateLanguage();
    Display();
}

// Only the picture changes; the pages and their rows are not rebuilt.
void TContentFrameHarbour::MarkerImageChanged() {
    ShowMarkerPicture(imgHeader, Marker());
}

/*
 * Builds the information report as a series of sections, written one after another into the text
 * area of the base class. Display in the base calls AddReport only when settings are present,
 * which is why the sections use fSettings without testing it. Where a section depends on a global
 * or a part of the settings that can be null, it tests that first, so a missing one shortens the
 * report instead of stopping it. What belongs to the shell comes through DlgInfoShell, whose
 * functions may be empty.
 */
#include "uDlgInfo.h"

#include "uAppVersionInfo.h"
#include "uAreaCatalog.h"
#include "uDM_Language.h"
#include "uDM_NMEAEngine.h"
#include "uDirectories.h"
#include "uECShapes.h"
#include "uFormat.h"
#include "uGlobalParams.h"
#include "uGroupSettings.h"
#include "uLayers.h"
#include "uMapSettings.h"
#include "uNMEAFilter.h"
#include "uNMEASource.h"
#include "uNMEASource_COM.h"
#include "uNMEASource_TCP.h"
#include "uOverlays.h"
#include "uRWONotifier.h"
#include "uRWO_Ship.h"
#include "uSettingsObject.h"

#include <QCoreApplication>
#include <QLabel>

namespace {

// Callers translate first and let Format fill in the values afterwards, so the lookup sees the
// fixed text with its placeholder, such as "Actief: %s", and not the finished line.
QString L(const char* aDutch) {
    return InlineText(QString::fromUtf8(aDutch));
}

QString Bool(bool aValue) {
    return aValue ? QStringLiteral("True") : QStringLiteral("False");
}

// The foundation's version values, for a run without a shell (tools, tests).
QString FoundationVersionBlock() {
    // Each field becomes one ident=value line that ends in a newline, so the break that AddVersion
    // adds after the block shows as an empty line.
    QString block;
    for (const char* ident :
         {"FileDescription", "FileVersion", "ProductName", "ProductVersion", "LegalCopyright"})
        block += QString::fromLatin1(ident) + u'=' + GetVersionInfo(QString::fromLatin1(ident)) + u'\n';
    return block;
}

} // namespace

TDlgInfo::TDlgInfo(QWidget* aOwner) : TDlgInfoCustom(aOwner) {
    // The base constructor runs before this class exists and can't reach this override, so the
    // title needs a call of its own here.
    TranslateForm();
}

void TDlgInfo::TranslateForm() {
    TDlgInfoCustom::TranslateForm();
    lblTitle->setText(InlineText(QStringLiteral("Informatie")));
}

void TDlgInfo::AddReport() {
    AddVersion();
    AddTileServers();
    AddLocalAreas();
    AddLayers();
    AddServices();
    AddNMEASources();
    AddNMEAFilter();
    AddNMEAOther();
    AddFolders();
}

void TDlgInfo::AddVersion() {
    AddHeader(L("Versie informatie"));
    // Drops the first argument, the program itself: a start as "app -x file" is reported as "-x
    // file", and a start without arguments gives an empty value.
    const QStringList arguments = QCoreApplication::arguments().mid(1);
    AddLine(Format(L("Commandline: %s"), {arguments.join(u' ')}));
    AddBreak();
    AddBlock(DlgInfoShell().VersionInfo ? DlgInfoShell().VersionInfo() : FoundationVersionBlock());
    AddBreak();
}

void TDlgInfo::AddTileServers() {
    AddHeader(L("Tile servers"));
    if (TOverlays* overlays = fSettings->Overlays())
        for (int i = 0; i < overlays->Count(); ++i) {
            const TOverlay* overlay = overlays->Overlay(i);
            // AddEntry leaves its line open and the break after it ends it; the break behind the
            // loop then gives the empty line between two sections.
            AddEntry(overlay->IsDefaultTileServer() ? Format(L("%s (actief)"), {overlay->Name()})
                                                    : overlay->Name());
            AddBreak();
        }
    AddBreak();
}

void TDlgInfo::AddLocalAreas() {
    AddHeader(L("Lokaal beschikbare kaartgebieden"));
    // Collected before anything is written, because what is left after the filter decides whether
    // the section says that there are none. No map settings, or a catalogue of another type, ends
    // in that same case.
    TLocalAreaCatalogItemList areas;
    if (TMapSettings* map = fSettings->MapSettings())
        if (auto* catalog = dynamic_cast<TLocalAreaCatalog*>(map->LocalAreaCatalog()))
            for (TLocalAreaCatalogItem* area : catalog->LocalAreas())
                if (area->Parent()) // an empty catalogue answers with its root, which is no area
                    areas.push_back(area);
    for (const TLocalAreaCatalogItem* area : areas) {
        AddEntry(area->Title());
        AddBreak();
    }
    if (areas.empty()) {
        AddEntry(L("Geen beschikbaar"));
        AddBreak();
    }
    AddBreak();
}

void TDlgInfo::AddLayers() {
    AddHeader(L("Beschikbare gegevens"));
    if (TLayers* layers = fSettings->Layers())
        for (const TLayer* layer : layers->Layers()) {
            const TECShapes* shapes = layer->Shapes();
            // A layer counts as loaded only when its shapes carry a TGroupSettings as their data,
            // since the version is read from it. Without shapes, or with other data, the line says
            // that the layer is not loaded.
            const auto* group = shapes ? dynamic_cast<const TGroupSettings*>(shapes->Data()) : nullptr;
            if (group)
                AddEntry(Format(L("%s - geladen, versie %s (%s)"),
                                {layer->GroupName(), group->GetProductionVersion(), layer->Filename()}));
            else
                AddEntry(Format(L("%s - niet geladen (%s)"), {layer->GroupName(), layer->Filename()}));
            AddBreak();
        }
    AddBreak();
}

void TDlgInfo::AddServices() {
    AddHeader(L("Overige instellingen"));
    // The same string is printed and handed to InfoServiceAvailable, so the shell's Services and
    // ServiceAvailable have to agree on the names.
    if (DlgInfoShell().Services)
        for (const QString& service : DlgInfoShell().Services())
            AddLine(Format(L("%s beschikbaar: %s"), {service, Bool(InfoServiceAvailable(service))}));
    AddBreak();
}

void TDlgInfo::AddNMEASources() {
    AddHeader(L("NMEA Engine Instellingen - Bronnen"));
    if (NMEAEngine && NMEAEngine->Sources()) {
        const TNMEASources& sources = *NMEAEngine->Sources();
        for (int i = 0; i < sources.Count(); ++i) {
            const TNMEASource* source = sources.Items(i);
            // Expert mode lists each source; otherwise only TNMEASource_COM, TNMEASource_TCP and
            // types derived from them pass. With one source of each and one of another type,
            // normal mode lists two and expert mode three.
            const bool listed = paramExpertModus || dynamic_cast<const TNMEASource_COM*>(source) ||
                                dynamic_cast<const TNMEASource_TCP*>(source);
            if (!listed)
                continue;
            AddLine(Format(L("Naam: %s (ID %d)"), {source->DisplayName(), source->ID()}));
            AddLine(Format(L("Opties: %s"), {source->Options().AsString()}));
            AddLine(Format(L("Instellingen: %s"), {source->SettingsAsString()}));
            AddLine(Format(L("Actief: %s"), {Bool(source->GetIsRunning())}));
            AddLine(Format(L("NMEA beschikbaar: %s"), {Bool(source->NMEAAvailable())}));
            AddLine(
                Format(L("Ontvangen zinnen: %s"), {TSentenceTypesHelper::ToString(source->SentenceTypes())}));
        }
    }
    AddBreak();
}

void TDlgInfo::AddNMEAFilter() {
    AddHeader(L("NMEA Engine Instellingen - Filter"));
    if (NMEAEngine && NMEAEngine->Filter()) {
        const TNMEAFilter& filter = *NMEAEngine->Filter();
        AddLine(Format(L("Actief: %s"), {Bool(filter.GetEnabled())}));
        AddLine(Format(L("Mode: %s"), {TFilterModeHelper::ToString(filter.GetFilterMode())}));
        AddLine(Format(L("Zinnen: %s"), {filter.SentencesAsString()}));
    }
    AddBreak();
}

void TDlgInfo::AddNMEAOther() {
    AddHeader(L("NMEA Engine Instellingen - Overig"));
    // The ship is tested twice, around the line of the engine, so that the lines keep their order
    // while either object may be missing.
    if (RWOShip)
        AddLine(Format(L("VDO voor navigatie: %s"), {Bool(RWOShip->UseVDO())}));
    if (NMEAEngine)
        AddLine(Format(L("CoG/SoG modus: %s"),
                       {CoGSoGCalculationModeToString(NMEAEngine->GetCoGSoGCalculationMode())}));
    if (RWOShip)
        AddLine(
            Format(L("CoG/SoG oorsprong: %s / %s"), {NavigationValueOriginToString(RWOShip->CoGOrigin()),
                                                     NavigationValueOriginToString(RWOShip->SoGOrigin())}));
    AddBreak();
}

void TDlgInfo::AddFolders() {
    AddHeader(L("Mappen"));
    AddBlock(GetDirectories());
    AddBreak();
}

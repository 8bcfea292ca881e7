#pragma once

// The side panel of a harbour or water-sports club: name, VHF channel, place and province in
// two header strips, and the data on pages ("Algemeen", "Voorzieningen", "Ligplaatsen",
// "Technische voorzieningen"); a page without data has its tab hidden. The last page the user
// looked at is kept in the settings file ("ContentFrames", "Harbour_TabIndex") and opens next
// time when that page has data; settings-file errors are logged and otherwise ignored.

#include "uContentFrameFields.h"
#include "uCustomContentFrame.h"

class QLabel;
class QTabWidget;
class TPanelHeaderStrip;
class TPanelScrollBox;

class TContentFrameHarbour : public TCustomContentMarkerFrame {
public:
    TContentFrameHarbour(QWidget* aOwner, TECShapeMarker* aMarker);
    ~TContentFrameHarbour() override;

    void AfterConstruction() override;
    void Display() override;
    void UpdateLanguage() override;
    void MarkerImageChanged() override;
    void LoadPreferences() override;
    void SavePreferences() override;

    enum TPage {
        tiAlgemeen,
        tiVoorzieningen,
        tiLigplaatsen,
        tiReparatieEnOnderhoud,
        tiInEnUitWater,
        tiOverig
    };

    TPanelHeaderStrip* layoutTop2 = nullptr;
    QLabel* lblHavenNaam = nullptr;
    QLabel* lblMarifoonkanaal = nullptr;
    TPanelHeaderStrip* layoutTop1 = nullptr;
    QLabel* imgHeader = nullptr;
    QLabel* lblWoonplaats = nullptr;
    QLabel* lblQuillmere_Provincie = nullptr;
    QTabWidget* TabControl = nullptr;
    TPanelScrollBox* sbAlgemeen = nullptr;
    TPanelScrollBox* sbVoorzieningen = nullptr;
    TPanelScrollBox* sbLigplaatsen = nullptr;
    TPanelScrollBox* sbTechnicals = nullptr;
    TPanelScrollBox* sbInUitWater = nullptr;
    TPanelScrollBox* sbOverig = nullptr;

private:
    void SetPageCaptions();
    void DisplayAlgemeen();
    void DisplayVoorzieningen();
    void DisplayLigplaatsen();
    void DisplayTechnicals();
    // The stored page when it has data, else the first page with data.
    void SelectOpeningPage();

    int fStoredTabIndex = -1;
};

// The text under the address: postcode and place, the postcode with " -", the place, or "-".
QString PostcodeAndPlace(const QString& aPostcode, const QString& aPlace);

#pragma once

// The strip of small instruments at the top right of the chart: mouse position, GPS position
// with its LED, speed and course over ground (with a mark while they are computed from
// positions), course to steer, the map-up compass, the offline and update marks, the AIS
// button and the ship-centre button. Panels stand, left to right, in InstrumentsOrder; only
// the seven of AllInstruments are switched by ShowInstruments (AIS and ship centre are
// switched by their owners). The panels flow right to left and stand against the right edge;
// when the strip is narrower than its panels they wrap onto more lines, each right-justified,
// and the strip's height follows its lines (HeightForWidth). A cleared value label reads "-". The compass
// picture turns to the map's rotation in a short animation, always the short way round.
//
// Main thread only.

#include "uFMXMaritimeEdit.h"
#include "uSet.h"

#include <QColor>
#include <QFrame>
#include <QString>

#include <array>
#include <cstdint>
#include <functional>

class QLabel;
class QVariantAnimation;
class QToolButton;
class TAISRectangle;
class TFMXLEDIndicator;
class TFlowLayout;

enum class TInstrument : std::uint8_t {
    instrMouseCoords,
    instrGPSCoords,
    instrCoG,
    instrSoG,
    instrCtS,
    instrInternet,
    instrUpdate,
    instrAIS,
    instrShipCenter
};
using TInstruments = TSet<TInstrument, std::uint16_t>;

inline constexpr TInstruments AllInstruments{TInstrument::instrMouseCoords, TInstrument::instrGPSCoords,
                                             TInstrument::instrCoG,         TInstrument::instrSoG,
                                             TInstrument::instrCtS,         TInstrument::instrInternet,
                                             TInstrument::instrUpdate};
inline constexpr TInstruments DefaultInstruments{TInstrument::instrMouseCoords, TInstrument::instrGPSCoords,
                                                 TInstrument::instrCoG, TInstrument::instrSoG,
                                                 TInstrument::instrInternet};
// While a route is sailed the strip shows what it shows otherwise.
inline constexpr TInstruments TrackingInstruments = DefaultInstruments;
inline constexpr TInstruments NavigationInstruments{TInstrument::instrGPSCoords, TInstrument::instrCoG,
                                                    TInstrument::instrSoG, TInstrument::instrCtS};
inline constexpr std::array<TInstrument, 9> InstrumentsOrder{
    TInstrument::instrUpdate,      TInstrument::instrAIS,       TInstrument::instrShipCenter,
    TInstrument::instrMouseCoords, TInstrument::instrGPSCoords, TInstrument::instrSoG,
    TInstrument::instrCtS,         TInstrument::instrCoG,       TInstrument::instrInternet};

// The instruments the map frame's instrument set aSet asks for (1 the tracking set, any
// other the default set), with the update mark as it is in aCurrent: it stays while an
// update runs, whatever the chart shows.
TInstruments InstrumentsForMapSet(int aSet, TInstruments aCurrent);

class TInstrumentStrip : public QWidget {
public:
    // The height of one line of panels, and the room above and below a panel.
    static constexpr int cHeight = 52;
    static constexpr int cPanelTop = 4;
    static constexpr unsigned cBorder = 0xBF4663CA;
    static constexpr unsigned cWhite = 0xBFFFFFFF;
    static constexpr unsigned cSeaGreen = 0xBF3CB371;
    static constexpr unsigned cCentered = 0xBF30B495;
    static inline const QString cNoValue = QStringLiteral("-");

    explicit TInstrumentStrip(QWidget* aOwner);

    // The strip's height at aWidth: its lines of visible panels.
    int HeightForWidth(int aWidth) const;
    // Only the panels take the mouse: the strip spans the chart's width, and its empty part
    // lies over the search bar and the chart.
    void UpdateMask();
    int LineCount(int aWidth) const;
    TFlowLayout* Flow() const { return fFlow; }

    // The hints in the program's current language again.
    void Translate();
    // aDutch, translated, as aWidget's hint; Translate finds it again.
    static void SetHint(QWidget* aWidget, const QString& aDutch);

    QFrame* ControlByInstrument(TInstrument aInstrument) const;
    void OrderInstruments();
    // Exactly the wanted instruments of AllInstruments become visible.
    void ShowPanels(TInstruments aInstruments);
    void ClearInstruments(TInstruments aInstruments);
    static void SetFill(QFrame* aPanel, unsigned aColour);
    // The update panel sea green, the five value panels white.
    void SetValueFills();
    static unsigned Fill(const QFrame* aPanel);
    static bool HasValue(const QLabel* aLabel);
    // aClick runs on a left click released inside aPanel while it is enabled.
    static void OnClick(QWidget* aPanel, std::function<void()> aClick);

    // The compass picture's rotation in degrees, clockwise (not normalised while it turns).
    static constexpr int cCompassAnimationMs = 200;
    double CompassRotation() const { return fCompassRotation; }
    void SetCompassRotation(double aAngle);
    // aAngle moved by whole turns to within 180 degrees of aCurrent.
    static double ShortWayAngle(double aCurrent, double aAngle);
    // Animates the picture from its current rotation to aAngle (taken as given).
    void TurnCompassTo(double aAngle);

    QFrame* rectMouseCoords = nullptr;
    TFMXMaritimeLabel* lblMouseLatitude = nullptr;
    TFMXMaritimeLabel* lblMouseLongitude = nullptr;
    QFrame* rectGPS = nullptr;
    TFMXLEDIndicator* circleGPS = nullptr;
    // The GPS glyph in the panel's lower left corner: image 4 no data, 5 searching, 6
    // receiving (grey, amber and green dots).
    QLabel* glyphGPS = nullptr;
    static constexpr int cGPSGlyphSize = 8;
    static QColor GPSGlyphColour(int aImageIndex);
    int GPSGlyphIndex() const { return fGPSGlyphIndex; }
    void SetGPSGlyph(int aImageIndex);
    TFMXMaritimeLabel* lblGPSLatitude = nullptr;
    TFMXMaritimeLabel* lblGPSLongitude = nullptr;
    QFrame* rectCoG = nullptr;
    QFrame* rectMapUpMode = nullptr;
    QLabel* imgCompass = nullptr;
    QVariantAnimation* aniCompass = nullptr;
    TFMXMaritimeLabel* lblCoG = nullptr;
    QWidget* circleCoG = nullptr;
    QFrame* rectSoG = nullptr;
    TFMXMaritimeLabel* lblSoG = nullptr;
    QWidget* circleSoG = nullptr;
    QFrame* rectCtS = nullptr;
    TFMXMaritimeLabel* lblCtS = nullptr;
    QFrame* rectInternet = nullptr;
    QFrame* rectUpdate = nullptr;
    TAISRectangle* rectAIS = nullptr;
    QFrame* rectAISWarning = nullptr;
    QFrame* rectShipCenter = nullptr;
    QToolButton* btnShipCenter = nullptr;

private:
    static constexpr const char* cDutchHint = "qfmxDutchHint";
    // aHint is the Dutch text.
    QFrame* NewPanel(const QString& aName, int aWidth, const QString& aHint);
    TFMXMaritimeLabel* NewValueLabel(QWidget* aOwner, const QString& aName, const QString& aText,
                                     TMask aMask);
    QWidget* NewCircle(QWidget* aOwner);
    void AddValueColumn(QFrame* aPanel, const QString& aTitle, QLabel* aValue, QWidget* aCircle);

    TFlowLayout* fFlow = nullptr;
    double fCompassRotation = 0;
    int fGPSGlyphIndex = -1;
};

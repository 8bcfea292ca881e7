#pragma once

// A small recorded voyage played through a file source of the real boat-data engine into an
// AIS registry, for the AIS windows: the own ship's GPS fix, an inland vessel with the blue
// sign (regional bits 8) whose name arrives only after its first position, a moored vessel, a
// fishing vessel that never sends a name and a base station with a short MMSI.

#include "AISSentenceMaker.h"
#include "TestSupport.h"
#include "uAISManager.h"
#include "uDM_NMEAEngine.h"
#include "uNMEAFilter.h"
#include "uNMEASource_File.h"
#include "uRWO_AIS.h"
#include "uRWO_Ship.h"

#include <gtest/gtest.h>

#include <QApplication>

constexpr std::int32_t cBlueMMSI = 244123456;    // "RIJNVAART 7", blue sign, 8.3 kn
constexpr std::int32_t cMooredMMSI = 244654321;  // "ZEEMEEUW", 0 kn
constexpr std::int32_t cFishingMMSI = 245000111; // no name, 3.1 kn
constexpr std::int32_t cBaseMMSI = 2442000;      // base station, no position

// The position reports: the targets arrive, the inland vessel still without its name.
inline QByteArray AISPositionsRecording() {
    QStringList lines;
    lines << SealAIS("$GPRMC,120000.00,A,5230.0000,N,00430.0000,E,6.0,45.0,010624,,")
          << SealAIS("$GPGGA,120000.00,5230.0000,N,00430.0000,E,1,08,1.0,1.0,M,46.0,M,,");
    lines << AISSentences(AISClassA(1, cBlueMMSI, 0, 10, 83, 52.51, 4.52, 1234, 125, 8), 'A');
    lines << AISSentences(AISClassA(2, cMooredMMSI, 5, 0, 0, 52.49, 4.48, 0, 511), 'B');
    lines << AISSentences(AISClassA(3, cFishingMMSI, 7, -128, 31, 52.6, 4.6, 3000, 300), 'A');
    lines << AISSentences(AISBaseStation(cBaseMMSI, 52.46, 4.58), 'A');
    lines << SealAIS("$GPGGA,120001.00,5230.0000,N,00430.0000,E,1,08,1.0,1.0,M,46.0,M,,");
    return lines.join("\r\n").toLatin1() + "\r\n";
}

// The static reports that name the inland and the moored vessel.
inline QByteArray AISStaticsRecording() {
    QStringList lines;
    lines << AISSentences(AISStatic5(cBlueMMSI, 9123456, "PD1234", "RIJNVAART 7", "ROTTERDAM"), 'A', 1);
    lines << AISSentences(AISStatic5(cMooredMMSI, 0, "PH4321", "ZEEMEEUW", "IJMUIDEN"), 'B', 2);
    return lines.join("\r\n").toLatin1() + "\r\n";
}

// Fresh position reports of every vessel but the inland one, which has fallen silent.
inline QByteArray AISOthersRecording() {
    QStringList lines;
    lines << AISSentences(AISClassA(2, cMooredMMSI, 5, 0, 0, 52.49, 4.48, 0, 511), 'B');
    lines << AISSentences(AISClassA(3, cFishingMMSI, 7, -128, 31, 52.6, 4.6, 3000, 300), 'A');
    lines << AISSentences(AISBaseStation(cBaseMMSI, 52.46, 4.58), 'A');
    return lines.join("\r\n").toLatin1() + "\r\n";
}

// The engine, the own ship and the converter feeding the registry; Play runs a recording.
class TAISPlayback {
public:
    TAISPlayback() {
        NMEAEngine = &fEngine;
        fEngine.Filter()->AddSentences({TSentenceType::stGGA, TSentenceType::stVDM});
        fShip = TRWOShip::Create(fEngine.RWOSubscriptionManager());
        fShip->OnNavigationDataChanged = [this](TObject*, TDateTime, double aLat, double aLng, double, double,
                                                double) { Registry.SetShipPosition(aLat, aLng); };
        fConverter = TRWO_AIS::Create(fEngine.RWOSubscriptionManager(), &Registry);
        fEngine.SetFilePlaybackSpeed(0);
    }
    ~TAISPlayback() {
        fEngine.Stop();
        fEngine.RWOSubscriptionManager()->UnsubscribeAll();
        NMEAEngine = nullptr;
    }

    // Plays the recording to its end; false when aDone did not come true after it.
    bool Play(const QByteArray& aRecording, const std::function<bool()>& aDone) {
        auto owned = std::make_unique<TNMEASource_File>();
        TNMEASource_File* source = owned.get();
        source->SetDisplayName(QStringLiteral("Fixture"));
        source->SetFilename(fDir.Write(QStringLiteral("fixture%1.nmea").arg(++fFiles), aRecording));
        source->Options().SetForNavigationData(true);
        source->Options().SetForAISData(true);
        source->Options().SetUseChecksumValidation(true);
        fEngine.Sources()->Add(std::move(owned));
        if (!fEngine.StartSource(source))
            return false;
        if (!WaitFor([&] { return fEngine.SourceThreads().Count() == 0; }, std::chrono::seconds(30)))
            return false;
        const bool arrived = WaitFor(aDone);
        QApplication::processEvents();
        return arrived;
    }

    // The four targets, named where the static reports name them.
    bool PlayAll() {
        return Play(AISPositionsRecording(), [this] { return Registry.Targets().Count() == 4; }) &&
               Play(AISStaticsRecording(), [this] {
                   return Target(cBlueMMSI)->VesselName() == "RIJNVAART 7" &&
                          Target(cMooredMMSI)->VesselName() == "ZEEMEEUW";
               });
    }
    // The registry's lifespan ticks, as its timer gives them.
    void Ticks(int aCount) {
        for (int i = 0; i < aCount; ++i)
            Registry.DoAdjustLifespan();
    }

    TAISTarget* Target(std::int32_t aMMSI) const { return Registry.Targets().ByMMSI(aMMSI); }

    TAISManager Registry;

private:
    TTempDir fDir;
    int fFiles = 0;
    TNMEAEngine fEngine;
    std::shared_ptr<TRWOShip> fShip;
    std::shared_ptr<TRWO_AIS> fConverter;
};

#pragma once

// What the source manager's tests share: a real engine whose source profiles live in a
// temporary folder, NMEA sentences with their checksums, a talking pseudo-terminal standing for
// a serial device, the log read back, and pixel counts of rendered widgets.

#include "TestSupport.h"
#include "uDM_NMEAEngine.h"
#include "uLogging.h"
#include "uNMEASource.h"
#include "uNMEASource_COM.h"
#include "uNMEASource_COM_Utils.h"
#include "uNMEAUtils.h"

#include <QColor>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QWidget>

#include <fcntl.h>
#include <unistd.h>

#include <atomic>
#include <functional>
#include <memory>
#include <thread>

inline QByteArray Sealed(const QString& aBody) {
    return (aBody + QStringLiteral("*%1\r\n").arg(CalculateChecksum(aBody), 2, 16, QChar(u'0')).toUpper())
        .toLatin1();
}

inline const QByteArray RMC = Sealed("$GPRMC,123519,A,4807.038,N,01131.000,E,022.4,084.4,230394,003.1,W");
inline const QByteArray GGA = Sealed("$GPGGA,123519,4807.038,N,01131.000,E,1,08,0.9,545.4,M,46.9,M,,");
inline const QByteArray VDM = Sealed("!AIVDM,1,1,,A,13aEOK?P00PD2wVMdLDRhgvL289?,0");
inline const QByteArray VDO = Sealed("!AIVDO,1,1,,A,13aEOK?P00PD2wVMdLDRhgvL289?,0");
inline const QByteArray MWV = Sealed("$WIMWV,214.8,R,0.1,K,A");

// The real engine with its profiles in a temporary folder.
struct TEngineRig {
    TEngineRig() {
        TComPortAliases::Clear();
        TNMEASource_COM::SetScanWindowMS(300);
        Engine = std::make_unique<TNMEAEngine>();
        Profiles = Dir.Path() + QStringLiteral("/SourceProfiles.json");
        Engine->SetSourcesFileName(Profiles);
        Engine->Sources()->LoadFromFile(Profiles);
        Engine->Sources()->SetAutoDetect(false);
        Engine->SetCOMDevicePollInterval(20);
        Engine->OnLog = [this](TObject*, const QString& aMsg) { EngineLog << aMsg; };
        NMEAEngine = Engine.get();
    }
    ~TEngineRig() {
        if (NMEAEngine == Engine.get())
            NMEAEngine = nullptr;
        Engine.reset();
        TComPortAliases::Clear();
    }
    TNMEASources& Sources() { return *Engine->Sources(); }
    template <typename T> T* Add(const QString& aName) {
        auto* s = Sources().AddSource<T>();
        s->SetDisplayName(aName);
        return s;
    }
    QString ProfilesText() const {
        QFile f(Profiles);
        return f.open(QIODevice::ReadOnly) ? QString::fromUtf8(f.readAll()) : QString();
    }

    TTempDir Dir;
    QString Profiles;
    std::unique_ptr<TNMEAEngine> Engine;
    QStringList EngineLog;
};

// A serial device on a pseudo-terminal: once it talks, it sends its sentences every 20 ms
// until it is pulled.
class TPtyDevice {
public:
    explicit TPtyDevice(QByteArray aSentences = QByteArray()) : fSentences(std::move(aSentences)) {
        ::fcntl(Pty.MasterFd(), F_SETFL, ::fcntl(Pty.MasterFd(), F_GETFL) | O_NONBLOCK);
        Port = TComPortAliases::AddManualDevice(Pty.SlaveName());
        if (!fSentences.isEmpty())
            fThread = std::thread([this] {
                while (!fStop.load()) {
                    // Nobody reading yet: the sentence is simply dropped.
                    [[maybe_unused]] const ssize_t n = ::write(Pty.MasterFd(), fSentences.constData(),
                                                               static_cast<size_t>(fSentences.size()));
                    std::this_thread::sleep_for(std::chrono::milliseconds(20));
                }
            });
    }
    ~TPtyDevice() {
        fStop = true;
        if (fThread.joinable())
            fThread.join();
    }
    TPtyDevice(const TPtyDevice&) = delete;
    TPtyDevice& operator=(const TPtyDevice&) = delete;

    TPtyPair Pty;
    QString Port;

private:
    QByteArray fSentences;
    std::atomic<bool> fStop{false};
    std::thread fThread;
};

// The program's log in a temporary file, read back by the test.
struct TLogRig {
    TLogRig() {
        LogStop();
        TryLogStart(Dir.Path() + QStringLiteral("/Log.txt"));
    }
    ~TLogRig() { LogStop(); }
    QString Text() const {
        QFile f(GetLogFilename());
        return f.open(QIODevice::ReadOnly) ? QString::fromUtf8(f.readAll()) : QString();
    }
    bool Has(const QString& aText) const {
        return WaitFor([&] { return Text().contains(aText); }, std::chrono::seconds(3));
    }
    TTempDir Dir;
};

// Pixels of a colour (within a small tolerance) inside aWidget's area of the rendered window.
inline int PixelsOf(const QImage& aImage, const QWidget* aWindow, const QWidget* aWidget,
                    const std::function<bool(const QColor&)>& aTest) {
    const QRect area(aWidget->mapTo(aWindow, QPoint(0, 0)), aWidget->size());
    int count = 0;
    const qreal dpr = aImage.devicePixelRatio();
    for (int y = area.top(); y <= area.bottom(); ++y)
        for (int x = area.left(); x <= area.right(); ++x) {
            const QPoint p(int(x * dpr), int(y * dpr));
            if (aImage.valid(p) && aTest(aImage.pixelColor(p)))
                ++count;
        }
    return count;
}

inline bool Near(const QColor& aColor, unsigned aARGB, int aTolerance = 12) {
    const QColor c = QColor::fromRgba(aARGB);
    return std::abs(aColor.red() - c.red()) <= aTolerance &&
           std::abs(aColor.green() - c.green()) <= aTolerance &&
           std::abs(aColor.blue() - c.blue()) <= aTolerance;
}

inline bool Dark(const QColor& aColor) {
    return aColor.lightness() < 110;
}

inline void SaveShot(const QImage& aImage, const QString& aName) {
    const QString dir = qEnvironmentVariable("QFMX_SCREENSHOT_DIR");
    if (!dir.isEmpty())
        aImage.save(QDir(dir).filePath(aName));
}

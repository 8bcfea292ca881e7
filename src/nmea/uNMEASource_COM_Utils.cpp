#include "uNMEASource_COM_Utils.h"

#include "uDM_Language.h"
#include "uFileUtils.h"
#include "uJSONUtils.h"
#include "uSerialDevice.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSerialPort>
#include <QSerialPortInfo>

#include <sys/stat.h>
#include <sys/sysmacros.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <thread>

namespace {

constexpr int FirstAutomaticNumber = 1;
// How long a refused open is tried again while the refusal may be a lock left for a moment.
constexpr auto LockFileGrace = std::chrono::milliseconds(200);

// The stable key of a listed device: its by-id link, else its by-path link, else the node.
QString StableKeyOf(const QString& aNode) {
    for (const char* folder : {"/dev/serial/by-id", "/dev/serial/by-path"}) {
        const QDir dir(QString::fromLatin1(folder));
        if (!dir.exists())
            continue;
        for (const QFileInfo& link : dir.entryInfoList(QDir::System | QDir::Files | QDir::NoDotAndDotDot)) {
            if (link.isSymLink() && QFileInfo(link.symLinkTarget()).canonicalFilePath() == aNode)
                return link.absoluteFilePath();
        }
    }
    return aNode;
}

QString PortName(int aNumber) {
    return QStringLiteral("COM") + QString::number(aNumber);
}

} // namespace

std::mutex& TComPortAliases::Lock() {
    static std::mutex lock;
    return lock;
}

std::map<int, TComPortAliases::TDevice>& TComPortAliases::Table() {
    static std::map<int, TDevice> table;
    return table;
}

int TComPortAliases::NumberForKeyLocked(const QString& aKey) {
    for (const auto& [number, device] : Table())
        if (device.Key == aKey)
            return number;
    return 0;
}

int TComPortAliases::FreeNumberLocked() {
    int n = FirstAutomaticNumber;
    while (n <= 254 && Table().count(n))
        ++n;
    return n <= 254 ? n : 0;
}

QString TComPortAliases::PortForDevice(const QString& aKey, const QString& aNode,
                                       const QString& aDescription) {
    std::lock_guard lock(Lock());
    int n = NumberForKeyLocked(aKey);
    if (n == 0) {
        n = FreeNumberLocked();
        if (n == 0)
            return QString();
        Table()[n] = TDevice{aKey, aNode, aDescription, false};
    } else {
        // The node behind a stable link changes when the device is plugged in elsewhere.
        Table()[n].Node = aNode;
        if (!aDescription.isEmpty())
            Table()[n].Description = aDescription;
    }
    return PortName(n);
}

QString TComPortAliases::AddManualDevice(const QString& aPath) {
    const QString path = QFileInfo(aPath).absoluteFilePath();
    std::lock_guard lock(Lock());
    int n = NumberForKeyLocked(path);
    if (n == 0) {
        n = FreeNumberLocked();
        if (n == 0)
            return QString();
        Table()[n] = TDevice{path, path, QString(), true};
    }
    return PortName(n);
}

QString TComPortAliases::DevicePath(const QString& aPortName) {
    const QString name = aPortName.trimmed();
    if (name.startsWith(u'/'))
        return name;
    int code = 0;
    const TCommPort port = StrToCommPort(name.toUpper(), code);
    if (code != 1)
        return QString();
    std::lock_guard lock(Lock());
    const auto it = Table().find(CommPortNumber(port));
    return it == Table().end() ? QString() : it->second.Node;
}

QString TComPortAliases::DisplayName(const QString& aPortName) {
    int code = 0;
    const TCommPort port = StrToCommPort(aPortName, code);
    if (code != 1)
        return aPortName;
    std::lock_guard lock(Lock());
    const auto it = Table().find(CommPortNumber(port));
    if (it == Table().end())
        return aPortName;
    QString detail = QFileInfo(it->second.Node).fileName();
    if (!it->second.Description.isEmpty())
        detail += QStringLiteral(", ") + it->second.Description;
    return QStringLiteral("%1 (%2)").arg(aPortName, detail);
}

QStringList TComPortAliases::SystemPorts() {
    // The system's list comes from libudev, whose shared state is not safe for two threads
    // listing at once (the device watcher looks on a thread of its own, a settings page on the
    // main thread): one listing at a time.
    static std::mutex listing;
    QList<QSerialPortInfo> ports;
    {
        std::lock_guard lock(listing);
        ports = QSerialPortInfo::availablePorts();
    }
    QStringList result;
    for (const QSerialPortInfo& info : ports) {
        const QString node = info.systemLocation();
        const QString name = PortForDevice(StableKeyOf(node), node, info.description());
        int code = 0;
        StrToCommPort(name, code);
        if (code == 1)
            result << name;
    }
    return result;
}

QStringList TComPortAliases::PresentPorts(const QStringList& aSystem) {
    std::map<int, QString> present;
    for (const QString& name : aSystem) {
        int code = 0;
        const TCommPort port = StrToCommPort(name, code);
        if (code == 1)
            present[CommPortNumber(port)] = name;
    }
    {
        std::lock_guard lock(Lock());
        for (const auto& [number, device] : Table())
            if (device.Manual && QFileInfo::exists(device.Node))
                present[number] = PortName(number);
    }
    QStringList result;
    for (const auto& entry : present)
        result << entry.second;
    return result;
}

bool TComPortAliases::LoadFromFile(const QString& aFileName) {
    QFile file(aFileName);
    if (!file.open(QIODevice::ReadOnly))
        return false;
    QJsonDocument doc;
    QString error;
    if (!TryParseJSONDocument(file.readAll(), doc, error) || !doc.isArray())
        return false;
    std::map<int, TDevice> table;
    for (const QJsonValue& v : doc.array()) {
        const QJsonObject o = v.toObject();
        int code = 0;
        const TCommPort port = StrToCommPort(o.value(QStringLiteral("port")).toString(), code);
        const QString key = o.value(QStringLiteral("key")).toString();
        if (code != 1 || key.isEmpty())
            continue;
        table[CommPortNumber(port)] = TDevice{key, o.value(QStringLiteral("node")).toString(key),
                                              o.value(QStringLiteral("description")).toString(),
                                              o.value(QStringLiteral("manual")).toBool()};
    }
    std::lock_guard lock(Lock());
    // Devices named before the file was read keep their name where the file does not take
    // it, else they get a free one; the file's names win.
    for (const auto& [number, device] : Table()) {
        const QString& deviceKey = device.Key;
        const bool known = std::any_of(table.begin(), table.end(),
                                       [&](const auto& entry) { return entry.second.Key == deviceKey; });
        if (known)
            continue;
        int n = number;
        if (table.count(n)) {
            n = FirstAutomaticNumber;
            while (n <= 254 && table.count(n))
                ++n;
        }
        if (n <= 254)
            table[n] = device;
    }
    Table() = std::move(table);
    return true;
}

bool TComPortAliases::SaveToFile(const QString& aFileName) {
    QJsonArray list;
    {
        std::lock_guard lock(Lock());
        for (const auto& [number, device] : Table())
            list.append(QJsonObject{{QStringLiteral("port"), PortName(number)},
                                    {QStringLiteral("key"), device.Key},
                                    {QStringLiteral("node"), device.Node},
                                    {QStringLiteral("description"), device.Description},
                                    {QStringLiteral("manual"), device.Manual}});
    }
    return SaveFileLogged(QStringLiteral("TComPortAliases.SaveToFile"), aFileName,
                          QJsonDocument(list).toJson());
}

void TComPortAliases::Clear() {
    std::lock_guard lock(Lock());
    Table().clear();
}

void EnumComDevicesFromRegistry(QStringList& aList) {
    aList << TComPortAliases::PresentPorts();
}

TCommPort StrToCommPort(const QString& aPortName, int& aCode) {
    const TCommPort port = TCommPortHelper::FromString(aPortName);
    aCode = IsDefinedCommPort(port) ? 1 : 0;
    return port;
}

TCommPorts EnumerateCOMPortsPresent() {
    QStringList names;
    EnumComDevicesFromRegistry(names);
    TCommPorts result;
    for (const QString& name : names) {
        int code = 0;
        const TCommPort port = StrToCommPort(name, code);
        if (code == 1)
            result.Include(port);
    }
    return result;
}

namespace {

// Codes as the rest of the program knows them: 5 for a port that is in use or not ours to
// open, 2 for one that is not there; other failures keep the serial layer's error number.
int CodeOf(QSerialPort::SerialPortError aError) {
    switch (aError) {
    case QSerialPort::PermissionError:
        return 5;
    case QSerialPort::DeviceNotFoundError:
        return 2;
    default:
        return 1000 + static_cast<int>(aError);
    }
}

QString MessageOf(int aCode, const QString& aSystemText) {
    switch (aCode) {
    case 5:
        return InlineText(QStringLiteral("Toegang geweigerd"));
    case 2:
        return InlineText(QStringLiteral("Poort niet gevonden"));
    default:
        return aSystemText;
    }
}

} // namespace

bool OpenSerialPort(QSerialPort& aPort, const QString& aPortName, QString& aError, int& aCode) {
    const QString path = TComPortAliases::DevicePath(aPortName);
    if (path.isEmpty()) {
        aCode = 2;
        aError = InlineText(QStringLiteral("Poort niet gevonden"));
        return false;
    }
    aPort.setPortName(path);
    aPort.setFlowControl(QSerialPort::NoFlowControl);
    // Qt marks an open port with a lock file that the closing program removes only after
    // it closed the device. A device the system hands out again at once (a pseudo-terminal
    // number is reused as soon as it is free) can still carry the lock of the program that
    // just let it go: that lock is gone within moments, a port really in use stays refused.
    const auto deadline = std::chrono::steady_clock::now() + LockFileGrace;
    bool open = aPort.open(QIODevice::ReadWrite);
    while (!open && aPort.error() == QSerialPort::PermissionError &&
           std::chrono::steady_clock::now() < deadline) {
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
        aPort.clearError();
        open = aPort.open(QIODevice::ReadWrite);
    }
    if (!open) {
        aCode = CodeOf(aPort.error());
        aError = MessageOf(aCode, aPort.errorString());
        return false;
    }
    // Qt's exclusive open does not hold against a privileged opener; the descriptor lock
    // does, and it is the one the serial readers take.
    if (!LockDeviceDescriptor(static_cast<int>(aPort.handle()))) {
        aPort.close();
        aCode = 5;
        aError = MessageOf(aCode, QString());
        return false;
    }
    // Devices powered from the handshake lines need DTR and RTS; a pseudo-terminal has
    // neither line, which is no failure.
    aPort.setDataTerminalReady(true);
    aPort.setRequestToSend(true);
    aPort.clearError();
    return true;
}

bool OpenSerialDevice(TSerialDevice& aDevice, const QString& aPortName, TBaudRate aBaudRate, QString& aError,
                      int& aCode) {
    const QString path = TComPortAliases::DevicePath(aPortName);
    if (path.isEmpty()) {
        aCode = 2;
        aError = InlineText(QStringLiteral("Poort niet gevonden"));
        return false;
    }
    int err = 0;
    if (aDevice.Open(path, aBaudRate, TParity::paNone, TDataBits::db8, TStopBits::sb1, aError, err))
        return true;
    switch (err) {
    case EACCES:
    case EPERM:
    case EBUSY:
        aCode = 5;
        break;
    case ENOENT:
    case ENODEV:
    case ENXIO:
        aCode = 2;
        break;
    default:
        aCode = err;
        break;
    }
    aError = MessageOf(aCode, aError);
    return false;
}

bool IsComPortAvailable(const QString& aPortName, QString& aMsg, int& aCode) {
    if (aPortName.trimmed().isEmpty()) {
        aMsg = InlineText(QStringLiteral("Geen of onbekende poort"));
        aCode = 2;
        return false;
    }
    aMsg.clear();
    // Straight on the descriptor, as the readers open it: the test runs on plain threads,
    // where a serial port object of Qt has no working notifier.
    TSerialDevice device;
    QString error;
    if (!OpenSerialDevice(device, aPortName, TBaudRate::brDefault, error, aCode)) {
        aMsg = error;
        return false;
    }
    return true;
}

bool IsComPortAvailable(TCommPort aPort, QString& aMsg, int& aCode) {
    return IsComPortAvailable(TCommPortHelper::ToString(aPort), aMsg, aCode);
}

TCommPorts EnumerateCOMPortsAvailable() {
    const TCommPorts present = EnumerateCOMPortsPresent();
    TCommPorts result;
    for (int n = 1; n <= 254; ++n) {
        if (!present.Contains(CommPortOf(n)))
            continue;
        QString msg;
        int code = 0;
        if (IsComPortAvailable(CommPortOf(n), msg, code))
            result.Include(CommPortOf(n));
    }
    return result;
}

bool IsPseudoTerminal(const QString& aDevicePath) {
    struct stat st {};
    if (::stat(QFile::encodeName(aDevicePath).constData(), &st) != 0 || !S_ISCHR(st.st_mode))
        return false;
    // Unix98 pseudo-terminal slaves have majors 136 to 143.
    return major(st.st_rdev) >= 136 && major(st.st_rdev) <= 143;
}

bool ApplyLineSettings(QSerialPort& aPort, TBaudRate aBaudRate, TParity aParity, TDataBits aDataBits,
                       TStopBits aStopBits, QString& aError) {
    // A pseudo-terminal carries bytes, not bits on a line: the kernel refuses parity and
    // some framing settings there. Multiplexers and tests speak through one, so a framing
    // setting it refuses is left as it is instead of failing the open.
    const bool pty = IsPseudoTerminal(
        aPort.portName().startsWith(u'/') ? aPort.portName() : QStringLiteral("/dev/") + aPort.portName());
    const auto refused = [&](bool aOk) {
        if (!aOk && pty)
            aPort.clearError();
        return aOk || pty;
    };
    const int baud = TBaudRateHelper::ToNumber(aBaudRate);
    if (baud > 0 && !aPort.setBaudRate(baud)) {
        aError = QStringLiteral("Baud rate %1 refused: %2").arg(baud).arg(aPort.errorString());
        return false;
    }
    bool ok = true;
    switch (aParity) {
    case TParity::paDefault:
        break;
    case TParity::paNone:
        ok = aPort.setParity(QSerialPort::NoParity);
        break;
    case TParity::paOdd:
        ok = aPort.setParity(QSerialPort::OddParity);
        break;
    case TParity::paEven:
        ok = aPort.setParity(QSerialPort::EvenParity);
        break;
    case TParity::paMark:
        ok = aPort.setParity(QSerialPort::MarkParity);
        break;
    case TParity::paSpace:
        ok = aPort.setParity(QSerialPort::SpaceParity);
        break;
    }
    if (!refused(ok)) {
        aError = QStringLiteral("Parity %1 refused: %2")
                     .arg(TParityHelper::ToString(aParity), aPort.errorString());
        return false;
    }
    switch (aDataBits) {
    case TDataBits::dbDefault:
        break;
    case TDataBits::db5:
        ok = aPort.setDataBits(QSerialPort::Data5);
        break;
    case TDataBits::db6:
        ok = aPort.setDataBits(QSerialPort::Data6);
        break;
    case TDataBits::db7:
        ok = aPort.setDataBits(QSerialPort::Data7);
        break;
    case TDataBits::db8:
        ok = aPort.setDataBits(QSerialPort::Data8);
        break;
    default:
        ok = false;
        break;
    }
    if (!(ok || (pty && aDataBits >= TDataBits::db5 && aDataBits <= TDataBits::db8 && refused(ok)))) {
        aError = QStringLiteral("Data bits %1 not supported").arg(TDatabitsHelper::ToString(aDataBits));
        return false;
    }
    switch (aStopBits) {
    case TStopBits::sbDefault:
        break;
    case TStopBits::sb1:
        ok = aPort.setStopBits(QSerialPort::OneStop);
        break;
    case TStopBits::sb2:
        ok = aPort.setStopBits(QSerialPort::TwoStop);
        break;
    default:
        ok = false;
        break;
    }
    if (!(ok || (pty && aStopBits != TStopBits::sb1_5 && refused(ok)))) {
        aError = QStringLiteral("Stop bits %1 not supported").arg(TStopbitsHelper::ToString(aStopBits));
        return false;
    }
    return true;
}

bool TPortLockObj::TryLockFor(std::chrono::milliseconds aWait) {
    const auto me = std::this_thread::get_id();
    std::unique_lock lock(fLock);
    if (fDepth > 0 && fOwner == me) {
        ++fDepth;
        return true;
    }
    if (!fFree.wait_for(lock, aWait, [this] { return fDepth == 0; }))
        return false;
    fOwner = me;
    fDepth = 1;
    return true;
}

void TPortLockObj::Unlock() {
    {
        std::lock_guard lock(fLock);
        if (fDepth == 0 || --fDepth > 0)
            return;
        fOwner = std::thread::id();
    }
    fFree.notify_one();
}

class TComPortLocks::TPortGuard : public ILockGuard {
public:
    explicit TPortGuard(TPortLockObj& aObj) : fObj(aObj) {}
    ~TPortGuard() override { fObj.Unlock(); }

private:
    TPortLockObj& fObj;
};

QString TComPortLocks::Normalise(const QString& aPort) {
    return aPort.trimmed().toUpper();
}

TPortLockObj& TComPortLocks::GetLockObj(const QString& aPort) {
    static std::mutex mapLock;
    // Lock objects live as long as the program, so a reference handed out stays valid.
    static std::map<QString, std::unique_ptr<TPortLockObj>> map;
    std::lock_guard lock(mapLock);
    auto& slot = map[Normalise(aPort)];
    if (!slot)
        slot = std::make_unique<TPortLockObj>();
    return *slot;
}

std::shared_ptr<ILockGuard> TComPortLocks::TryAcquire(const QString& aPort, std::chrono::milliseconds aWait) {
    TPortLockObj& obj = GetLockObj(aPort);
    if (!obj.TryLockFor(aWait))
        return nullptr;
    return std::make_shared<TPortGuard>(obj);
}

std::shared_ptr<ILockGuard> TComPortLocks::Acquire(const QString& aPort, std::chrono::milliseconds aWait) {
    auto guard = TryAcquire(aPort, aWait);
    if (!guard)
        throw EComPortLockTimeout(
            QStringLiteral("Port %1 is in use by another part of the program").arg(Normalise(aPort)));
    return guard;
}

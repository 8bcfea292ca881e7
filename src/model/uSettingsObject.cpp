/*
 * Loads, saves and resets the application's settings as a tree of groups that share one ini
 * object. A group reads and writes typed values through checked helpers and reports changes to the
 * root, which passes them to its subscribers and then to its own handler. Saving runs under one
 * recursive lock: groups first put their values into the ini object, and the file is written once
 * at the end. Build creates the groups in dependency order and the destructor releases them before
 * the ini object they point to. A separate helper writes pictures, keeping transparency in
 * bitmaps.
 */
#include "uSettingsObject.h"

#include "uAISSettings.h"
#include "uAccountSettings.h"
#include "uAppSettings.h"
#include "uAtomicFile.h"
#include "uDirectories.h"
#include "uGeneralSettings.h"
#include "uIniFile.h"
#include "uLayers.h"
#include "uLogging.h"
#include "uMapSettings.h"
#include "uMyShip.h"
#include "uNoteCollections.h"
#include "uOverlays.h"
#include "uRouteSettings.h"
#include "uRoutes.h"
#include "uTrackSettings.h"
#include "uTracks.h"

#include <QDataStream>
#include <QDate>
#include <QImage>

#include <cmath>
#include <limits>
#include <optional>

const double DEFAULT_DATE = 36526.0; // 2000-01-01 as days since 1899-12-30
const QString cDefaultSettingsKey = QStringLiteral("Q%vr2!k9Lm#p");
TSettings* Settings = nullptr;
// While this is empty, CreateDocumentLists creates no notices list, and the code that uses the
// list checks for null.
std::function<std::unique_ptr<TCustomNotices>()> TCustomNotices::Factory;

// Recursive because the tree's save holds the lock while each group's SaveProperties takes it
// again on the same thread; a plain mutex would deadlock there.
std::recursive_mutex& SettingsSaveLock() {
    static std::recursive_mutex lock;
    return lock;
}

namespace {

// A 32-bit bitmap with a version-5 header and an alpha mask. Qt's own bitmap writer drops the
// alpha channel (24 bits per pixel), so a transparent picture came back with a black
// background and dark fringes; this form is read back by Qt as the picture that was saved.
bool WriteBitmapWithAlpha(const QImage& aImage, QIODevice& aDevice) {
    // ARGB32 holds straight, not premultiplied, colours in four bytes per pixel, so rows need no
    // padding and each pixel can be read as one QRgb.
    const QImage image = aImage.convertToFormat(QImage::Format_ARGB32);
    constexpr quint32 cFileHeader = 14;
    constexpr quint32 cInfoHeader = 124; // BITMAPV5HEADER
    // A picture of 2 by 3 pixels has 24 bytes of pixel data, which makes a file of 14 + 124 + 24 =
    // 162 bytes with the pixels starting at offset 138.
    const quint32 pixels = quint32(image.width()) * quint32(image.height()) * 4;
    QDataStream out(&aDevice);
    // Bitmap files are little-endian, whereas QDataStream writes big-endian unless told otherwise.
    out.setByteOrder(QDataStream::LittleEndian);
    // Raw output is needed here: the stream's operators for byte arrays and strings would put a
    // length in front of the two letters.
    out.writeRawData("BM", 2);
    out << quint32(cFileHeader + cInfoHeader + pixels) << quint16(0) << quint16(0)
        << quint32(cFileHeader + cInfoHeader);
    // The positive height announces bottom-up rows, which the loop below must match. 2835 pixels
    // per metre is about 72 dpi.
    out << cInfoHeader << qint32(image.width()) << qint32(image.height()) << quint16(1) << quint16(32)
        << quint32(3) /* BI_BITFIELDS */ << pixels << qint32(2835) << qint32(2835) << quint32(0)
        << quint32(0);
    // The masks for red, green, blue and alpha, in that order. They match the layout of QRgb, so
    // pixels can be written without rearranging their channels.
    out << quint32(0x00FF0000) << quint32(0x0000FF00) << quint32(0x000000FF) << quint32(0xFF000000);
    out << quint32(0x73524742); // 'sRGB': no end points or gamma follow
    // Nine end-point values and three gamma values, 48 bytes in all. They must be present even
    // though sRGB ignores them, or the header would be shorter than the 124 bytes it declares.
    for (int i = 0; i < 12; ++i)
        out << quint32(0);
    out << quint32(4) /* LCS_GM_IMAGES */ << quint32(0) << quint32(0) << quint32(0);
    for (int y = image.height() - 1; y >= 0; --y) { // bottom-up rows
        const auto* line = reinterpret_cast<const QRgb*>(image.constScanLine(y));
        for (int x = 0; x < image.width(); ++x)
            out << quint32(line[x]);
    }
    // A failed write leaves its mark in the stream's status, so one check at the end covers all
    // the output above.
    return out.status() == QDataStream::Ok;
}

bool WritePicture(const QImage& aImage, QIODevice& aDevice, const char* aFormat) {
    // Only bitmaps with an alpha channel need the special writer; opaque bitmaps and all other
    // formats go through Qt. The format name is compared without regard to case.
    if (aImage.hasAlphaChannel() && QByteArray(aFormat).compare("BMP", Qt::CaseInsensitive) == 0)
        return WriteBitmapWithAlpha(aImage, aDevice);
    return aImage.save(&aDevice, aFormat);
}

} // namespace

bool SaveSettingsPicture(const QImage& aImage, const QString& aFilename, const char* aFormat) {
    // A save that died left its temporary picture; pictures are saved on one thread at a time.
    RemoveStaleTemporaries(aFilename);
    TAtomicFile file(aFilename);
    // The conditions run from left to right, so Commit is reached only after the file was opened
    // and the picture written completely.
    if (file.open(QIODevice::WriteOnly) && WritePicture(aImage, file, aFormat) && file.Commit())
        return true;
    LogError(QStringLiteral("SaveSettingsPicture: could not write %1 (%2)").arg(aFilename, file.ErrorText()));
    return false;
}

// ---------------------------------------------------------------------------------------------
// TSettingsObject

TSettingsObject::TSettingsObject(TIniFile* aIniFile) : fIniFile(aIniFile) {
    EnableUpdate();
}

TSettingsObject::~TSettingsObject() = default;

void TSettingsObject::LoadProperties() {
    // While this flag is set, NotifyChange stays silent and SaveProperties returns at once, so
    // values being read neither report changes nor get written back half loaded.
    fIsLoading = true;
    try {
        _LoadProperties();
    } catch (...) {
        // The flag must be lowered before the exception travels on, otherwise the group could
        // never save or notify again.
        fIsLoading = false;
        throw;
    }
    fIsLoading = false;
}

namespace {
// Saves of the whole tree write the file once at their end rather than once per group. Only
// read and changed while holding the save lock.
int gSaveBatch = 0;

// A counter rather than a flag, so that nested batches work: the file may be written again only
// when the outermost one has ended. Create it after taking the save lock, so that it also ends
// while the lock is held.
struct TSaveBatch {
    TSaveBatch() { ++gSaveBatch; }
    ~TSaveBatch() { --gSaveBatch; }
    TSaveBatch(const TSaveBatch&) = delete;
    TSaveBatch& operator=(const TSaveBatch&) = delete;
};
} // namespace

// Does nothing inside a batch; whoever opened the batch writes the file afterwards.
void TSettingsObject::WriteFile() {
    if (fIniFile && gSaveBatch == 0)
        fIniFile->UpdateFile();
}

void TSettingsObject::SaveProperties() {
    // GetHasChanged: a group may hold changed objects of its own (the overlays).
    if (fIsLoading || !GetHasChanged())
        return;
    // The lock is taken after the cheap test, so an unchanged group does not wait for a save
    // running on another thread.
    std::lock_guard lock(SettingsSaveLock());
    _SaveProperties();
    // When the file cannot be written the ini object keeps the values and stays modified, so
    // the next save of the tree writes them.
    WriteFile();
}

void TSettingsObject::FactoryReset() {
    std::lock_guard lock(SettingsSaveLock());
    // Tells the group's own _FactoryReset, and whatever it calls, that a reset is running; it is
    // lowered on both ways out.
    fIsResetting = true;
    try {
        _FactoryReset();
    } catch (...) {
        fIsResetting = false;
        throw;
    }
    fIsResetting = false;
    // Setting the defaults may have marked the group as changed; after a completed reset it counts
    // as unchanged. When the reset throws, the mark is left as it was and the file is not written.
    fHasChanged = false;
    WriteFile();
}

void TSettingsObject::NotifyChange(TObject* Sender, TPropID aPropID) {
    // A report needs all three: no load in progress, updates enabled and a handler installed.
    if (!fIsLoading && fDoUpdate && fOnHasChanged)
        fOnHasChanged(Sender, aPropID);
}

void TSettingsObject::DoHasChanged(TObject*) {
    fHasChanged = true;
}

void TSettingsObject::DoRequestSave(TObject*) {
    SaveProperties();
}

QString TSettingsObject::ReadString(const QString& aSection, const QString& aKey,
                                    const QString& aDefault) const {
    // This helper and the other typed read and write helpers use fIniFile without a null check, so
    // a group needs an ini object before it loads or saves values.
    return fIniFile->ReadString(aSection, aKey, aDefault);
}

void TSettingsObject::WriteString(const QString& aSection, const QString& aKey, const QString& aValue) {
    fIniFile->WriteString(aSection, aKey, aValue);
}

namespace {
void LogInvalidValue(const QString& aSection, const QString& aKey, const QString& aText) {
    Log(QStringLiteral("TSettingsObject: invalid value \"%1\" for [%2] %3, using default")
            .arg(aText, aSection, aKey),
        TLogLevel::llWarning);
}
} // namespace

int TSettingsObject::ReadInteger(const QString& aSection, const QString& aKey, int aDefault) const {
    const std::int64_t v = ReadInt64(aSection, aKey, aDefault);
    // Reading 64 bits first makes an overflow visible: a stored 3000000000 is above the int
    // maximum of 2147483647, so it is logged and the default returned instead of a wrapped
    // negative number.
    if (v < std::numeric_limits<int>::min() || v > std::numeric_limits<int>::max()) {
        LogInvalidValue(aSection, aKey, QString::number(v));
        return aDefault;
    }
    return static_cast<int>(v);
}

// For enumerations and indexes; aMax is included. With aMax 4, a stored 4 is kept, while 5 and -1
// give aDefault. The default should lie in the range too, since an absent key yields it and it
// passes through the same test.
int TSettingsObject::ReadOrdinal(const QString& aSection, const QString& aKey, int aDefault, int aMax) const {
    const int v = ReadInteger(aSection, aKey, aDefault);
    if (v < 0 || v > aMax) {
        LogInvalidValue(aSection, aKey, QString::number(v));
        return aDefault;
    }
    return v;
}

void TSettingsObject::WriteInteger(const QString& aSection, const QString& aKey, int aValue) {
    WriteInt64(aSection, aKey, aValue);
}

std::int64_t TSettingsObject::ReadInt64(const QString& aSection, const QString& aKey,
                                        std::int64_t aDefault) const {
    const std::int64_t v = fIniFile->ReadInt64(aSection, aKey, aDefault);
    if (v == aDefault) {
        // The ini object answers an unreadable value with the default; asking again with
        // another default tells the two apart, so the unreadable one can be logged.
        const std::int64_t other = aDefault == 0 ? 1 : 0;
        // With default 5, a stored "5" reads as 5 both times and is valid. An unreadable "abc"
        // reads as 5 and then 0, so its text is logged. An absent key differs in the same way but
        // has no text, so nothing is logged.
        if (fIniFile->ReadInt64(aSection, aKey, other) != v) {
            const QString text = fIniFile->ReadString(aSection, aKey, QString());
            if (!text.isEmpty())
                LogInvalidValue(aSection, aKey, text);
        }
    }
    return v;
}

void TSettingsObject::WriteInt64(const QString& aSection, const QString& aKey, std::int64_t aValue) {
    fIniFile->WriteString(aSection, aKey, QString::number(aValue));
}

bool TSettingsObject::ReadBool(const QString& aSection, const QString& aKey, bool aDefault) const {
    // Any number other than 0 counts as true, not just the 1 that WriteBool stores.
    return ReadInt64(aSection, aKey, aDefault ? 1 : 0) != 0;
}

void TSettingsObject::WriteBool(const QString& aSection, const QString& aKey, bool aValue) {
    fIniFile->WriteString(aSection, aKey, aValue ? QStringLiteral("1") : QStringLiteral("0"));
}

double TSettingsObject::ReadScaled(const QString& aSection, const QString& aKey, double aScale,
                                   std::int64_t aDefault) const {
    // aDefault is given in stored units, not in the units of the result: with aScale 100 a default
    // of 250 yields 2.5. aScale must not be zero and must equal the scale used for writing.
    return static_cast<double>(ReadInt64(aSection, aKey, aDefault)) / aScale;
}

void TSettingsObject::WriteScaled(const QString& aSection, const QString& aKey, double aScale, double aValue,
                                  bool aTruncate) {
    const double scaled = aValue * aScale;
    // With aScale 10, a value of 0.25 becomes 2.5 and is stored as 2, and 0.75 becomes 7.5 and is
    // stored as 8; with aTruncate the second is stored as 7. The limit of 9.2e18 below lies just
    // under 2^63, the first value that no longer fits.
    double whole =
        aTruncate ? std::trunc(scaled) : std::nearbyint(scaled); // default rounding: halves to even
    // A value that cannot be a 64-bit integer (NaN, infinite or huge) is stored as 0 rather
    // than as an undefined conversion.
    if (!std::isfinite(whole) || std::fabs(whole) >= 9.2e18)
        whole = 0;
    WriteInt64(aSection, aKey, static_cast<std::int64_t>(whole));
}

std::uint32_t TSettingsObject::ReadColor(const QString& aSection, const QString& aKey,
                                         std::uint32_t aDefault) const {
    // Going through the unsigned 64-bit type keeps the low 32 bits, so a colour stored as a
    // negative number is read as well: -1 becomes 0xFFFFFFFF.
    return static_cast<std::uint32_t>(static_cast<std::uint64_t>(ReadInt64(aSection, aKey, aDefault)));
}

void TSettingsObject::WriteColor(const QString& aSection, const QString& aKey, std::uint32_t aValue) {
    // Widening an unsigned value never gives a negative number: 0xFF000000 is stored as
    // 4278190080.
    WriteInt64(aSection, aKey, static_cast<std::int64_t>(aValue));
}

void TSettingsObject::EraseSection(const QString& aSection) {
    fIniFile->EraseSection(aSection);
}

void TSettingsObject::NoteMissingSection(const QString& aSection) const {
    // Only informs the log; the reads that follow fall back to their defaults by themselves.
    if (!fIniFile->SectionExists(aSection))
        Log(QStringLiteral("TSettingsObject: no section [%1] in %2, using defaults")
                .arg(aSection, fIniFile->FileName()),
            TLogLevel::llInfo);
}

// ---------------------------------------------------------------------------------------------
// TSettings

TSettings::TSettings(const QString& aIniFilename, TPropertyNotifyEvent aNotifyEvent)
    : fOnHasChanged(std::move(aNotifyEvent)), fIniFilename(aIniFilename),
      fIniFile(new TIniFile(aIniFilename)), fOwnsInifile(true), fKey(cDefaultSettingsKey) {
    Build();
}

// Works on an ini object supplied by the caller. With aOwnsInifile the destructor deletes it;
// otherwise it must outlive these settings, because the groups keep using it.
TSettings::TSettings(TIniFile* aIniFile, TPropertyNotifyEvent aNotifyEvent, bool aOwnsInifile)
    : fOnHasChanged(std::move(aNotifyEvent)), fIniFile(aIniFile), fOwnsInifile(aOwnsInifile),
      fKey(cDefaultSettingsKey) {
    if (fIniFile)
        fIniFilename = fIniFile->FileName();
    Build();
}

void TSettings::Connect(TSettingsObject* aGroup, bool aSetRoot) {
    if (!aGroup)
        return;
    // The handler captures this object, so a connected group must not report changes after the
    // settings are gone.
    aGroup->fOnHasChanged = [this](TObject* Sender, TPropID aProperty) { DoHasChanged(Sender, aProperty); };
    // The back-reference lets a group reach the root settings; the callers decide by aSetRoot
    // which groups get it.
    if (aSetRoot)
        aGroup->SetSettings(this);
}

void TSettings::Build() {
    fIsLoading = false;
    fGeneralSettings = std::make_unique<TGeneralSettings>(fIniFile);
    Connect(fGeneralSettings.get(), false);
    fMapSettings = std::make_unique<TMapSettings>(fIniFile);
    Connect(fMapSettings.get(), true);
    fMyShip = std::make_unique<TMyShip>(fIniFile);
    Connect(fMyShip.get(), true);
    fRouteSettings = std::make_unique<TRouteSettings>(fIniFile);
    Connect(fRouteSettings.get(), true);
    fAISSettings = std::make_unique<TAISSettings>(fIniFile);
    Connect(fAISSettings.get(), true);
    fTrackSettings = std::make_unique<TTrackSettings>(fIniFile);
    Connect(fTrackSettings.get(), true);
    fAccountSettings = std::make_unique<TAccountSettings>(fIniFile);
    Connect(fAccountSettings.get(), true);
    fAppSettings = std::make_unique<TAppSettings>(fIniFile);
    Connect(fAppSettings.get(), true);
    // Must come after the route settings exist, because the routes are given their service
    // registry.
    CreateDocumentLists();
}

// The document lists, created after the application settings in this order: note
// collections, map layers, routes (which get the route settings' route-service registry right
// after creation), tracks, overlays; then the notices list. Each list's unit adds its line
// here: create the list on fIniFile into its slot, then Connect(slot, true) (the routes
// without the back-reference).
TNoteCollections* TSettings::Collections() const {
    // CreateDocumentLists fills this slot with exactly this class, so the downcast needs no
    // run-time check; an empty slot gives null. The other list getters work the same way.
    return static_cast<TNoteCollections*>(fCollections.get());
}

TRoutes* TSettings::Routes() const {
    return static_cast<TRoutes*>(fRoutes.get());
}

TTracks* TSettings::Tracks() const {
    return static_cast<TTracks*>(fTracks.get());
}

void TSettings::CreateDocumentLists() {
    fCollections = std::make_unique<TNoteCollections>(fIniFile);
    Connect(fCollections.get(), true);
    fLayers = std::make_unique<TLayers>(fIniFile);
    Connect(fLayers.get(), true);
    auto routes = std::make_unique<TRoutes>(fIniFile);
    // The registry remains the property of the route settings. The routes therefore have to be
    // released before them, as the destructor does.
    routes->SetRouteServices(fRouteSettings ? fRouteSettings->RouteServices() : nullptr);
    fRoutes = std::move(routes);
    Connect(fRoutes.get(), false);
    fTracks = std::make_unique<TTracks>(fIniFile);
    Connect(fTracks.get(), true);
    fOverlays = std::make_unique<TOverlays>(fIniFile);
    Connect(fOverlays.get(), true);

    if (TCustomNotices::Factory)
        fNotices = TCustomNotices::Factory();
    if (fNotices) {
        // The file name is set at creation, so SaveToFile already has its target when the first
        // save comes.
        fNotices->SetFilename(gNoticesDir + QStringLiteral("NtM.dat"));
        fNotices->fOnHasChanged = [this](TObject* Sender, TPropID aProperty) {
            DoHasChanged(Sender, aProperty);
        };
        fNotices->fOnBeforeLoad = [this](TObject* Sender) { DoBeforeLoad(Sender); };
        fNotices->fOnAfterLoad = [this](TObject* Sender) { DoAfterLoad(Sender); };
    }
}

TSettings::~TSettings() {
    // The global pointer is cleared only if it refers to this object; destroying a second instance
    // leaves the active one in place.
    if (Settings == this)
        Settings = nullptr;
    fGeneralSettings.reset();
    fMapSettings.reset();
    fMyShip.reset();
    fLayers.reset();
    // The routes go before the route settings, whose registry they were given.
    fRoutes.reset();
    fTracks.reset();
    fRouteSettings.reset();
    fAISSettings.reset();
    fTrackSettings.reset();
    fCollections.reset();
    fOverlays.reset();
    fAccountSettings.reset();
    fAppSettings.reset();
    fNotices.reset();
    // The ini object goes last, since every group was created with a pointer to it.
    if (fOwnsInifile)
        delete fIniFile;
}

TOverlays* TSettings::Overlays() const {
    return static_cast<TOverlays*>(fOverlays.get());
}

TLayers* TSettings::Layers() const {
    return static_cast<TLayers*>(fLayers.get());
}

TSettingsObject* TSettings::Group(TSettingsGroup aGroup) const {
    switch (aGroup) {
    case TSettingsGroup::sgMapSettings:
        return fMapSettings.get();
    case TSettingsGroup::sgMyShip:
        return fMyShip.get();
    case TSettingsGroup::sgLayers:
        return fLayers.get();
    case TSettingsGroup::sgRoutes:
        return fRoutes.get();
    case TSettingsGroup::sgTracks:
        return fTracks.get();
    case TSettingsGroup::sgRouteSettings:
        return fRouteSettings.get();
    case TSettingsGroup::sgAISSettings:
        return fAISSettings.get();
    case TSettingsGroup::sgGeneralSettings:
        return fGeneralSettings.get();
    case TSettingsGroup::sgTrackSettings:
        return fTrackSettings.get();
    case TSettingsGroup::sgCollections:
        return fCollections.get();
    case TSettingsGroup::sgOverlays:
        return fOverlays.get();
    case TSettingsGroup::sgAppSettings:
        return fAppSettings.get();
    case TSettingsGroup::sgAccount:
        return fAccountSettings.get();
    }
    return nullptr;
}

void TSettings::LoadProperties(TSettingsGroups aGroups) {
    fIsLoading = true;
    try {
        // Loads in the order of the enumeration, not in the order of creation. sgAccount is the
        // upper bound, so a group added behind it would be skipped until the bound is moved. The
        // notices list is not a group and is not loaded here.
        for (int g = 0; g <= static_cast<int>(TSettingsGroup::sgAccount); ++g) {
            const auto group = static_cast<TSettingsGroup>(g);
            if (aGroups.Contains(group))
                if (TSettingsObject* obj = Group(group))
                    obj->LoadProperties();
        }
    } catch (...) {
        // Each group lowers its own flag when it fails; this one belongs to the whole tree. Groups
        // after the failing one remain unloaded.
        fIsLoading = false;
        throw;
    }
    fIsLoading = false;
}

void TSettings::SaveGroups() {
    // Callers must hold the save lock, which guards the batch counter. While the batch lives, the
    // groups fill the ini object but leave the file alone, so the caller decides when it is
    // written.
    const TSaveBatch batch;
    TSettingsObject* order[] = {fGeneralSettings.get(), fMapSettings.get(),   fMyShip.get(),
                                fAccountSettings.get(), fRouteSettings.get(), fTrackSettings.get(),
                                fAISSettings.get(),     fCollections.get(),   fAppSettings.get(),
                                fLayers.get(),          fRoutes.get(),        fTracks.get(),
                                fOverlays.get()};
    for (TSettingsObject* group : order)
        if (group)
            group->SaveProperties();
}

void TSettings::SaveProperties() {
    std::lock_guard lock(SettingsSaveLock());
    SaveGroups();
    // Written even if no group had changes, so values left over from an earlier failed write get
    // another chance.
    if (fIniFile)
        fIniFile->UpdateFile();
    if (fNotices)
        fNotices->SaveToFile();
}

// First half of a save in two steps: the groups' values reach the ini object but not its file,
// which WriteSnapshot writes later. The notices have a file of their own and are saved completely
// here.
void TSettings::TakeSnapshot() {
    std::lock_guard lock(SettingsSaveLock());
    SaveGroups();
    if (fNotices)
        fNotices->SaveToFile();
}

bool TSettings::WriteSnapshot() {
    std::lock_guard lock(SettingsSaveLock());
    // Without an ini object there is nothing to write, which counts as success.
    if (!fIniFile)
        return true;
    // Unlike the other saves, this one tells the caller whether the file was written.
    if (fIniFile->TryUpdateFile())
        return true;
    LogError(QStringLiteral("TSettings.WriteSnapshot: could not write %1").arg(fIniFile->FileName()));
    return false;
}

void TSettings::FactoryReset(bool aKeepUserSettings) {
    Log(QStringLiteral("TSettings.FactoryReset"), TLogLevel::llInfo);
    std::lock_guard lock(SettingsSaveLock());
    // Declared after the lock, so if a group throws, the batch ends before the lock is released.
    // The optional allows it to end early on the normal path.
    std::optional<TSaveBatch> batch;
    batch.emplace();
    // With aKeepUserSettings only the AIS settings, layers and overlays are reset; without it the
    // other ten groups are reset first.
    if (!aKeepUserSettings) {
        TSettingsObject* order[] = {fMapSettings.get(),     fMyShip.get(),      fRouteSettings.get(),
                                    fGeneralSettings.get(), fCollections.get(), fTrackSettings.get(),
                                    fAccountSettings.get(), fAppSettings.get(), fRoutes.get(),
                                    fTracks.get()};
        for (TSettingsObject* group : order)
            if (group)
                group->FactoryReset();
    }
    TSettingsObject* always[] = {fAISSettings.get(), fLayers.get(), fOverlays.get()};
    for (TSettingsObject* group : always)
        if (group)
            group->FactoryReset();
    batch.reset();
    // One write covers all the resets above, whose own WriteFile calls were held back by the
    // batch.
    if (fIniFile)
        fIniFile->UpdateFile();
}

bool TSettings::GetHasChanged() const {
    // The account, application and track groups are deliberately not asked: their changes
    // alone do not make the tree count as changed, although a save still writes them.
    const TSettingsObject* order[] = {fMapSettings.get(),     fMyShip.get(),        fLayers.get(),
                                      fRoutes.get(),          fRouteSettings.get(), fAISSettings.get(),
                                      fGeneralSettings.get(), fTrackSettings.get(), fCollections.get(),
                                      fOverlays.get()};
    // Stops at the first changed group. It asks GetHasChanged rather than the flag, so groups that
    // hold changed objects of their own are noticed.
    for (const TSettingsObject* group : order)
        if (group && group->GetHasChanged())
            return true;
    return false;
}

QString TSettings::GetKey() const {
    return fKey;
}

void TSettings::SetKey(const QString& aKey) {
    fKey = aKey;
}

void TSettings::DoHasChanged(TObject* Sender, TPropID aProperty) {
    // A handler may subscribe while it runs: the list is walked as it stood before.
    std::vector<TSubscription> live;
    // The strong references in this copy keep each handler alive during the walk, even if its
    // owner drops the subscription from within a handler.
    live.reserve(fSubscribers.size());
    for (const auto& subscriber : fSubscribers)
        if (TSubscription handler = subscriber.lock())
            live.push_back(std::move(handler));
    // A difference in size means that some subscriptions have expired; they are removed before any
    // handler runs, so a subscription added by a handler is not lost.
    if (live.size() != fSubscribers.size())
        fSubscribers.assign(live.begin(), live.end());
    for (const TSubscription& handler : live)
        if (*handler)
            (*handler)(Sender, aProperty);
    // The handler given to the constructor, or set later, comes after all subscribers.
    if (fOnHasChanged)
        fOnHasChanged(Sender, aProperty);
}

TSettings::TSubscription TSettings::Subscribe(TPropertyNotifyEvent aHandler) {
    auto subscription = std::make_shared<TPropertyNotifyEvent>(std::move(aHandler));
    // The list holds only a weak reference. The caller must keep the returned pointer, since
    // dropping its last copy ends the subscription; ignoring the result means that the handler is
    // never called.
    fSubscribers.emplace_back(subscription);
    return subscription;
}

void TSettings::DoBeforeLoad(TObject*) {}

void TSettings::DoAfterLoad(TObject*) {}

/*
 * Keeps the chart's list of tile servers, each read from its own ini file in one root directory,
 * with two built-in servers standing in when that directory yields none. Loading the settings sets
 * the root directory, which rebuilds the list and then copies names and file names under a lock as
 * the source for the catalogue. A changed flag travels from a server's setter through Notify to
 * the list, which marks itself changed and passes the notification on. Saving writes the settings
 * first and then the file of each changed server. Rebuilding the list frees the old servers, so
 * pointers to them must not be kept across it.
 */
#include "uOverlays.h"

#include "uDirectories.h"
#include "uFMX.Base64Utils.h"
#include "uFMX.GraphicUtilities.h"
#include "uFormat.h"
#include "uIniFile.h"
#include "uIniFileLongStrings.h"
#include "uLogging.h"
#include "uMarkerFiles.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStringDecoder>

#include <cmath>
#include <limits>
#include <memory>

const QString TOverlay::cSection = QStringLiteral("Overlay");
const QString TOverlays::cSectionName = QStringLiteral("Overlays");

namespace {

const QString cRootDirKey = QStringLiteral("RootDir");
const QString cLastKey = QStringLiteral("lasttileservername");

// The picture of a server without a thumbnail of its own: a small chart (shore, depth line and
// two buoys) of the program's resources, so the chooser never shows a missing-picture mark.
const QString cPlaceholderThumbnail = QStringLiteral("chart_source");

// A value out of range is replaced by the default, not moved to the nearest limit: maxzoom=300
// with the range 0 to 255 and the default 15 gives 15. The callers cast the result to a byte or an
// enumeration, where 300 would silently become 44.
int ReadRanged(const TIniFile& aIni, const QString& aKey, int aDefault, int aMin, int aMax) {
    const int v = aIni.ReadInteger(TOverlay::cSection, aKey, aDefault);
    if (v < aMin || v > aMax) {
        LogWarning(Format("TOverlay.LoadProperties: invalid value %d for %s, using %d", {v, aKey, aDefault}));
        return aDefault;
    }
    return v;
}

// The file holds whole thousandths, so no decimal separator is involved: 53125 reads as 53.125.
// The default is given in thousandths as well, so 1000 stands for 1.0.
double ReadThousandths(const TIniFile& aIni, const QString& aKey, int aDefault) {
    return aIni.ReadInteger(TOverlay::cSection, aKey, aDefault) / 1000.0;
}

void WriteThousandths(TIniFile& aIni, const QString& aKey, double aValue) {
    // Halves to even, as the rounding of the stored values always was.
    const double scaled = std::nearbyint(aValue * 1000.0);
    // Converting a double that does not fit an int is undefined in C++, hence the clamp; NaN and
    // infinity are stored as 0. As an example of the rounding, 52.0625 scales to 52062.5 and is
    // stored as 52062.
    int v = 0;
    if (std::isfinite(scaled))
        v = static_cast<int>(std::clamp(scaled, double(std::numeric_limits<int>::min()),
                                        double(std::numeric_limits<int>::max())));
    aIni.WriteInteger(TOverlay::cSection, aKey, v);
}

// A delimited list as the order is stored: comma-separated, a name with blanks, commas or
// quotes inside double quotes (quotes doubled).
QString QuoteName(const QString& aName) {
    // An empty name is quoted too. Left bare, a single empty name would give an empty text, which
    // SplitDelimited reads as no items at all.
    bool quote = aName.isEmpty();
    for (QChar c : aName)
        if (c.isSpace() || c == QLatin1Char(',') || c == QLatin1Char('"'))
            quote = true;
    if (!quote)
        return aName;
    QString s = aName;
    s.replace(QLatin1String("\""), QLatin1String("\"\""));
    return QLatin1Char('"') + s + QLatin1Char('"');
}

// Reverses QuoteName over a whole list: a,"b,c" gives the two items a and b,c. Blanks around an
// unquoted item are dropped, those inside quotes are kept.
QStringList SplitDelimited(const QString& aText) {
    QStringList result;
    qsizetype i = 0;
    const qsizetype n = aText.size();
    while (i < n) {
        while (i < n && aText[i].isSpace())
            ++i;
        QString item;
        if (i < n && aText[i] == QLatin1Char('"')) {
            ++i;
            while (i < n) {
                if (aText[i] == QLatin1Char('"')) {
                    // Two quotes in a row stand for one quote character of the name; a single one
                    // ends the quoted part.
                    if (i + 1 < n && aText[i + 1] == QLatin1Char('"')) {
                        item += QLatin1Char('"');
                        i += 2;
                        continue;
                    }
                    ++i;
                    break;
                }
                item += aText[i++];
            }
            // Whatever stands between the closing quote and the next comma is dropped, so "a"x,b
            // gives a and b.
            while (i < n && aText[i] != QLatin1Char(','))
                ++i;
        } else {
            while (i < n && aText[i] != QLatin1Char(','))
                item += aText[i++];
            item = item.trimmed();
        }
        result << item;
        if (i < n && aText[i] == QLatin1Char(',')) {
            ++i;
            // A comma as the last character announces one more, empty item: the text a, has two
            // items. The loop would end here without adding it.
            if (i == n)
                result << QString();
        }
    }
    return result;
}

} // namespace

// ---------------------------------------------------------------------------------------------
// TOverlay

TOverlay::TOverlay() : fThumbnail(std::make_unique<QImage>()) {}

TOverlay::~TOverlay() = default;

// While fUpdating is set nothing is reported, but the setters still raise fHasChanged, so a change
// made during an update is not lost for saving.
void TOverlay::Notify(TPropID aProperty) {
    if (OnHasChanged && !fUpdating)
        OnHasChanged(this, aProperty);
}

// Setting the value it already has neither marks the server as changed nor reports anything.
void TOverlay::SetVisible(bool aValue) {
    if (fVisible == aValue)
        return;
    fVisible = aValue;
    fHasChanged = true;
    Notify(TPropID::pidOverlay_Visible);
}

void TOverlay::SetIsDefaultTileServer(bool aValue) {
    if (fIsDefaultTileServer == aValue)
        return;
    fIsDefaultTileServer = aValue;
    fHasChanged = true;
    Notify(TPropID::pidOverlay_IsDefaultTileServer);
}

// Takes over the picture. Null is turned into an empty image so that fThumbnail keeps pointing at
// something that can be loaded into.
void TOverlay::SetThumbnail(std::unique_ptr<QImage> aBitmap) {
    fThumbnail = aBitmap ? std::move(aBitmap) : std::make_unique<QImage>();
}

// Accepts an empty mask, or one with exactly three %d in which each other percent sign is doubled.
// A mask with %s, %20 or a lone percent sign at its end is refused.
bool TOverlay::IsValidURLMask(const QString& aMask) {
    int placeholders = 0;
    for (qsizetype i = 0; i < aMask.size(); ++i) {
        if (aMask[i] != QLatin1Char('%'))
            continue;
        if (i + 1 < aMask.size() && aMask[i + 1] == QLatin1Char('d'))
            ++placeholders;
        else if (i + 1 >= aMask.size() || aMask[i + 1] != QLatin1Char('%'))
            return false;
        // Steps over the second character of the pair, so %%d counts as a percent sign followed by
        // the letter d and not as a placeholder.
        ++i;
    }
    return aMask.isEmpty() || placeholders == 3;
}

bool TOverlay::GetTile(QString& aAddress, int x, int y, int zoom) const {
    aAddress.clear();
    // This check keeps the index into the three values below in range, as a fourth placeholder
    // would read past the array. An empty mask passes and gives true with an empty address.
    if (!IsValidURLMask(fURLMask))
        return false;
    // Our own substitution: the mask is data from a downloaded file, never a format.
    const int values[3] = {zoom, x, y};
    // The placeholders are filled in the order zoom, x, y: the mask /%d/%d/%d.png with x 33, y 21
    // and zoom 6 gives /6/33/21.png.
    int next = 0;
    for (qsizetype i = 0; i < fURLMask.size(); ++i) {
        const QChar c = fURLMask[i];
        if (c == QLatin1Char('%') && i + 1 < fURLMask.size()) {
            if (fURLMask[i + 1] == QLatin1Char('d'))
                aAddress += QString::number(values[next++]);
            else
                aAddress += QLatin1Char('%');
            ++i;
        } else {
            aAddress += c;
        }
    }
    return true;
}

// A file that does not exist counts as success and leaves the server as it was. When the mask is
// refused, the other properties have already been taken from the file, so after false the server
// should be dropped, as LoadOverlayServers does.
bool TOverlay::LoadFromFile(const QString& aFileName, QString* aError) {
    if (!QFileInfo(aFileName).isFile())
        return true;
    // Has to be set before the two load calls: LoadProperties reads the thumbnail through this
    // name, and LoadErrorTile derives the picture's name from it.
    fFilename = aFileName;
    try {
        const TIniFile ini(aFileName);
        LoadProperties(ini);
    } catch (const EIniFileError& e) {
        if (aError)
            *aError = e.Message();
        return false;
    }
    LoadErrorTile();
    if (!IsValidURLMask(fURLMask)) {
        if (aError)
            *aError = Format("invalid urlmask \"%s\" (three %%d expected)", {fURLMask});
        return false;
    }
    return true;
}

// Returns an empty string for a file that passes, else the reason. It looks at the raw lines
// first, to notice a file that was cut short, and then at the values. It is stricter than loading:
// overlaytype=5 is refused here, while LoadProperties would log a warning and use the default.
QString TOverlay::CheckWholeFile(const QString& aFileName) {
    QByteArray bytes;
    {
        // The inner block closes the file before TIniFile reads it again further down.
        QFile file(aFileName);
        if (!file.open(QIODevice::ReadOnly))
            return Format("cannot read %s: %s", {aFileName, file.errorString()});
        // Asked before reading, so an oversized file is not brought into memory.
        if (file.size() > TIniFile::cMaxIniFileSize)
            return QStringLiteral("far too large for a tile-server definition");
        bytes = file.readAll();
    }
    if (bytes.startsWith("\xEF\xBB\xBF"))
        bytes.remove(0, 3);
    // A file cut inside a character is no text.
    QStringDecoder decoder(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    // The decoding happens in this conversion to a string, so hasError tells something only after
    // it. Being stateless, the decoder reports an incomplete last character as an error instead of
    // keeping it for a next call.
    const QString text = decoder(bytes);
    if (decoder.hasError())
        return QStringLiteral("not UTF-8 text");
    const QStringList lines = text.split(QLatin1Char('\n'));
    qsizetype first = 0;
    while (first < lines.size() && lines[first].trimmed().isEmpty())
        ++first;
    if (first == lines.size() ||
        lines[first].trimmed().compare(QLatin1String("[Overlay]"), Qt::CaseInsensitive) != 0)
        return QStringLiteral("its first line is no \"[Overlay]\"");
    for (qsizetype i = first + 1; i < lines.size(); ++i) {
        const QString line = lines[i].trimmed();
        if (line.isEmpty() || line.startsWith(QLatin1Char(';')) || line.startsWith(QLatin1Char('#')))
            continue;
        if (line.startsWith(QLatin1Char('[')))
            return Format("line %d starts another section", {int(i + 1)});
        // A key cut short has lost its "=" with the value.
        const qsizetype equals = line.indexOf(QLatin1Char('='));
        // Catches a line without an equals sign, where the index is -1, as well as one that begins
        // with it, where the index is 0.
        if (equals <= 0 || line.left(equals).trimmed().isEmpty())
            return Format("line %d is no whole key=value: \"%s\"", {int(i + 1), line.left(80)});
    }

    // The values as the loader reads them (quotes and blanks taken off).
    std::unique_ptr<TIniFile> ini;
    try {
        ini = std::make_unique<TIniFile>(aFileName);
    } catch (const EIniFileError& e) {
        return e.Message();
    }
    const QString& s = cSection;
    if (ini->ReadString(s, QStringLiteral("name"), QString()).isEmpty())
        return QStringLiteral("no name");
    const QString mask = ini->ReadString(s, QStringLiteral("urlmask"), QString());
    if (mask.isEmpty())
        return QStringLiteral("no urlmask");
    if (!IsValidURLMask(mask))
        return Format("invalid urlmask \"%s\" (three %%d expected)", {mask});
    struct TRange {
        const char* Key;
        int Min;
        int Max;
    };
    // Opacity and bounds are in thousandths, as they are stored: 90000 is 90 degrees and 1000 is
    // full opacity.
    static const TRange cRanges[] = {
        {"supportsofflinetiles", 0, 1},
        {"visible", 0, 1},
        {"isdefaulttileserver", 0, 1},
        {"overlaytype", 0, 3},
        {"maxzoom", 0, cMaxZoomLevel},
        {"minzoom", 0, cMaxZoomLevel},
        {"opacity", 0, 1000},
        {"boundsnelat", -90000, 90000},
        {"boundsswlat", -90000, 90000},
        {"boundsnelng", -180000, 180000},
        {"boundsswlng", -180000, 180000},
    };
    for (const TRange& range : cRanges) {
        const QString key = QString::fromLatin1(range.Key);
        // A missing key is fine, because the loader has a default for it. A key that is present
        // must be a number in full: 12abc fails.
        if (!ini->ValueExists(s, key))
            continue;
        const QString value = ini->ReadString(s, key, QString());
        bool ok = false;
        const int number = value.toInt(&ok, 10);
        if (!ok || number < range.Min || number > range.Max)
            return Format("%s=%s is no whole number from %d to %d", {key, value, range.Min, range.Max});
    }
    // The defaults 1 and 15 are the ones LoadProperties uses and must stay equal to them. A file
    // with minzoom=16 and no maxzoom is refused, as 16 is above 15.
    if (ini->ReadInteger(s, QStringLiteral("minzoom"), 1) >
        ini->ReadInteger(s, QStringLiteral("maxzoom"), 15))
        return QStringLiteral("minzoom is above maxzoom");
    const QString thumbnail = ini->ReadString(s, QStringLiteral("thumbnail"), QString());
    if (!thumbnail.isEmpty()) {
        QImage picture;
        if (!TryFMXBitmapFromBase64Enc(thumbnail, &picture, nullptr) || picture.isNull())
            return QStringLiteral("the thumbnail is no picture");
    }
    return QString();
}

void TOverlay::LoadProperties(const TIniFile& aIni) {
    const QString& s = cSection;
    fTileServerType = aIni.ReadString(s, QStringLiteral("tileservertype"), QStringLiteral("tsNone"));
    fSupportsOfflineTiles = aIni.ReadBool(s, QStringLiteral("supportsofflinetiles"), false);
    fName = aIni.ReadString(s, QStringLiteral("name"), QString());

    QString thumbnail;
    bool readable = true;
    try {
        // With a file name the thumbnail is read from the file by ReadIniStringLong, without one
        // from aIni. An error is caught right here, so it costs the server its picture but not its
        // place in the list.
        thumbnail = fFilename.isEmpty()
                        ? aIni.ReadString(s, QStringLiteral("thumbnail"), QString())
                        : ReadIniStringLong(fFilename, s, QStringLiteral("thumbnail"), QString());
    } catch (const EQuillError&) {
        readable = false; // too long to be a thumbnail
    }
    if (!fThumbnail)
        fThumbnail = std::make_unique<QImage>();
    const bool decoded = readable && TryFMXBitmapFromBase64Enc(thumbnail, fThumbnail.get(), nullptr);
    // A null picture gets the placeholder whether or not decoding failed, but only a failure is
    // logged.
    if (!decoded || fThumbnail->isNull()) {
        if (fThumbnail->isNull())
            LoadBitmapFromResource(fThumbnail.get(), cPlaceholderThumbnail);
        if (!decoded)
            Log(Format("TOverlay.LoadProperties - failed to load thumbnail for %s", {fName}),
                TLogLevel::llInfo);
    }

    fDisplayName = aIni.ReadString(s, QStringLiteral("displayname"), QString());
    fDescription = aIni.ReadString(s, QStringLiteral("description"), QString());
    fCopyright = aIni.ReadString(s, QStringLiteral("copyright"), QString());
    fURLMask = aIni.ReadString(s, QStringLiteral("urlmask"), QString());
    fHost = aIni.ReadString(s, QStringLiteral("host"), QString());
    fOverlayType = static_cast<TOverlayType>(ReadRanged(aIni, QStringLiteral("overlaytype"), 1, 0, 3));
    fMaxZoom = static_cast<std::uint8_t>(ReadRanged(aIni, QStringLiteral("maxzoom"), 15, 0, 255));
    fMinZoom = static_cast<std::uint8_t>(ReadRanged(aIni, QStringLiteral("minzoom"), 1, 0, 255));
    fVisible = aIni.ReadBool(s, QStringLiteral("visible"), false);
    // Unlike the zoom levels, an opacity out of range is moved to the nearest limit: 1500 reads as
    // 1.5 and becomes 1.0.
    fOpacity = std::clamp(ReadThousandths(aIni, QStringLiteral("opacity"), 1000), 0.0, 1.0);
    fIsDefaultTileServer = aIni.ReadBool(s, QStringLiteral("isdefaulttileserver"), false);
    fBounds_NELat = ReadThousandths(aIni, QStringLiteral("boundsnelat"), 0);
    fBounds_NELng = ReadThousandths(aIni, QStringLiteral("boundsnelng"), 0);
    fBounds_SWLat = ReadThousandths(aIni, QStringLiteral("boundsswlat"), 0);
    fBounds_SWLng = ReadThousandths(aIni, QStringLiteral("boundsswlng"), 0);
    // The fields above are assigned directly and not through setters, so loading reports nothing.
    // Clearing the flag also drops the mark of a change made before the load.
    fHasChanged = false;
}

// Looks beside the definition for a picture of the same name; only the last suffix is replaced, so
// sea.v2.ini leads to sea.v2.errtile. The picture is optional: when it is missing or cannot be
// read, fErrorTile stays null.
void TOverlay::LoadErrorTile() {
    fErrorTile.reset();
    if (fFilename.isEmpty())
        return;
    const QFileInfo info(fFilename);
    const QString name = info.dir().filePath(info.completeBaseName() + QStringLiteral(".errtile"));
    if (!QFileInfo(name).isFile())
        return;
    auto tile = std::make_unique<QImage>();
    if (tile->load(name))
        fErrorTile = std::move(tile);
}

void TOverlay::SaveToFile() {
    SaveToFile(fFilename);
}

// Without a file name nothing is written and the changed flag stays as it is; this is the case for
// the built-in servers.
void TOverlay::SaveToFile(const QString& aFileName) {
    if (aFileName.isEmpty())
        return;
    try {
        TIniFile ini(aFileName);
        SaveProperties(ini);
        ini.UpdateFile();
    } catch (const EIniFileError& e) {
        throw EQuillError(Format("TOverlay.SaveToFile: %s", {e.Message()}));
    }
    // Reached only after UpdateFile has succeeded, so a server whose save failed still counts as
    // changed.
    fHasChanged = false;
}

// Keys and units have to match LoadProperties, which reads them back.
void TOverlay::SaveProperties(TIniFile& aIni) {
    const QString& s = cSection;
    aIni.WriteString(s, QStringLiteral("tileservertype"), fTileServerType);
    aIni.WriteBool(s, QStringLiteral("supportsofflinetiles"), fSupportsOfflineTiles);
    aIni.WriteString(s, QStringLiteral("name"), fName);
    // One line in the same file write as the other keys, so a failed save leaves the old
    // file whole.
    QString thumbnail;
    // A failed encoding costs only the picture: an empty value is written and the remaining keys
    // are still saved.
    if (!TryFMXBitmapToBase64Enc(fThumbnail.get(), thumbnail, QString())) {
        Log(Format("TOverlay.SaveProperties - failed to save thumbnail for %s", {fName}), TLogLevel::llInfo);
        thumbnail.clear();
    }
    aIni.WriteString(s, QStringLiteral("thumbnail"), NormalizeBase64(thumbnail));
    aIni.WriteString(s, QStringLiteral("displayname"), fDisplayName);
    aIni.WriteString(s, QStringLiteral("description"), fDescription);
    aIni.WriteString(s, QStringLiteral("copyright"), fCopyright);
    aIni.WriteString(s, QStringLiteral("urlmask"), fURLMask);
    aIni.WriteString(s, QStringLiteral("host"), fHost);
    aIni.WriteInteger(s, QStringLiteral("overlaytype"), static_cast<int>(fOverlayType));
    aIni.WriteInteger(s, QStringLiteral("maxzoom"), fMaxZoom);
    aIni.WriteInteger(s, QStringLiteral("minzoom"), fMinZoom);
    aIni.WriteBool(s, QStringLiteral("visible"), fVisible);
    WriteThousandths(aIni, QStringLiteral("opacity"), fOpacity);
    aIni.WriteBool(s, QStringLiteral("isdefaulttileserver"), fIsDefaultTileServer);
    WriteThousandths(aIni, QStringLiteral("boundsnelat"), fBounds_NELat);
    WriteThousandths(aIni, QStringLiteral("boundsnelng"), fBounds_NELng);
    WriteThousandths(aIni, QStringLiteral("boundsswlat"), fBounds_SWLat);
    WriteThousandths(aIni, QStringLiteral("boundsswlng"), fBounds_SWLng);
}

// ---------------------------------------------------------------------------------------------
// TOverlays

TOverlays::TOverlays(TIniFile* aIniFile) : TSettingsObject(aIniFile) {}

TOverlays::~TOverlays() {
    fCatalog.reset();
    fOverlays.clear();
}

// Setting the directory reloads the list at once. The inner block releases fLock before that,
// because UpdateCatalogSource takes the lock itself at the end of the reload.
void TOverlays::SetRootDir(const QString& aValue) {
    fRootDir = aValue;
    {
        std::lock_guard lock(fLock);
        fCatalogDir = fRootDir;
    }
    LoadOverlayServers();
}

// The list owns the new server. The returned pointer survives reordering, since only the owning
// pointers move, and ends when the list is cleared or reloaded.
TOverlay* TOverlays::AddOverlay() {
    auto overlay = std::make_unique<TOverlay>();
    overlay->OnHasChanged = [this](TObject* Sender, TPropID aProperty) {
        DoOverlayChanged(Sender, aProperty);
    };
    fOverlays.push_back(std::move(overlay));
    return fOverlays.back().get();
}

void TOverlays::DoOverlayChanged(TObject* Sender, TPropID aProperty) {
    fHasChanged = true;
    NotifyChange(Sender, aProperty);
}

TOverlay* TOverlays::AddOverlay_OpenStreetMap() {
    TOverlay* o = AddOverlay();
    o->BeginUpdate();
    o->SetName(QStringLiteral("OpenStreetmap_(DE)"));
    o->SetDisplayName(QStringLiteral("Open Streetmap (DE)"));
    o->SetDescription(QStringLiteral("Kaartmateriaal van Open Streetmap, server in Duitsland"));
    o->SetCopyright(QStringLiteral("(c) Open Streetmap"));
    o->SetURLMask(QStringLiteral("http://tile.openstreetmap.de/%d/%d/%d.png"));
    o->SetHost(QStringLiteral("tile.openstreetmap.de"));
    o->SetOverlayType(TOverlayType::otMap);
    o->SetMinZoom(6);
    o->SetMaxZoom(21);
    o->SetOpacity(1);
    LoadBitmapFromResource(o->Thumbnail(), QStringLiteral("openstreetmap"));
    if (o->Thumbnail()->isNull())
        LoadBitmapFromResource(o->Thumbnail(), cPlaceholderThumbnail);
    // Done after the last setter and before the update ends, so a freshly built server counts as
    // unchanged.
    o->SetHasChanged(false);
    o->EndUpdate();
    return o;
}

TOverlay* TOverlays::AddOverlay_OpenSeaMap() {
    TOverlay* o = AddOverlay();
    o->BeginUpdate();
    o->SetName(QStringLiteral("OpenSeamap"));
    o->SetDisplayName(QStringLiteral("Open Seamap"));
    o->SetDescription(QStringLiteral("Kaartmateriaal van Open Seamap"));
    o->SetCopyright(QStringLiteral("(c) Open Seamap"));
    o->SetURLMask(QStringLiteral("http://tiles.openseamap.org/seamark/%d/%d/%d.png"));
    o->SetHost(QStringLiteral("tiles.openseamap.org"));
    o->SetOverlayType(TOverlayType::otOverlay);
    o->SetMinZoom(6);
    o->SetMaxZoom(20);
    o->SetOpacity(1);
    LoadBitmapFromResource(o->Thumbnail(), QStringLiteral("openseamap"));
    if (o->Thumbnail()->isNull())
        LoadBitmapFromResource(o->Thumbnail(), cPlaceholderThumbnail);
    o->SetHasChanged(false);
    o->EndUpdate();
    return o;
}

// These two flags are set after EndUpdate, so they do mark the servers and the list as changed.
// _LoadProperties allows for that by raising fIsLoading and clearing the list's flag afterwards.
void TOverlays::LoadDefaultTileServer() {
    fOverlays.clear();
    AddOverlay_OpenStreetMap()->SetIsDefaultTileServer(true);
    AddOverlay_OpenSeaMap()->SetVisible(true);
}

void TOverlays::LoadOverlayServers() {
    fOverlays.clear();
    if (!fRootDir.isEmpty() && QFileInfo(fRootDir).isDir()) {
        for (const QString& file : OverlayFilesInDir(WithDelimiter(fRootDir))) {
            TOverlay* overlay = AddOverlay();
            QString error;
            if (!overlay->LoadFromFile(file, &error)) {
                LogWarning(Format("TOverlays.LoadOverlayServers: skipped \"%s\": %s", {file, error}));
                // The rejected server is the one just added, so it is the last in the list; the
                // overlay pointer is dead after this.
                fOverlays.pop_back();
            }
        }
    }
    // Also applies when the directory has files but each of them was skipped.
    if (fOverlays.empty())
        LoadDefaultTileServer();
    UpdateCatalogSource();
}

// The entries are copies, so the catalogue can be built under fLock without touching fOverlays.
// They are collected first, and the lock is held just for the hand-over.
void TOverlays::UpdateCatalogSource() {
    std::vector<TCatalogEntry> entries;
    for (const auto& o : fOverlays)
        entries.push_back({o->Name(), o->Filename()});
    std::lock_guard lock(fLock);
    fCatalogSource = std::move(entries);
}

// Case matters, and of several servers with the same name the first one is returned.
TOverlay* TOverlays::OverlayByName(const QString& aName) const {
    for (const auto& o : fOverlays)
        if (o->Name() == aName)
            return o.get();
    return nullptr;
}

int TOverlays::CountByType(TOverlayType aType) const {
    int n = 0;
    for (const auto& o : fOverlays)
        if (o->OverlayType() == aType)
            ++n;
    return n;
}

// More than a plain getter: when no server is marked, the first one is made the default, which
// marks it as changed and reports it. Null is returned only for an empty list.
TOverlay* TOverlays::GetDefaultTileserver() {
    for (const auto& o : fOverlays)
        if (o->IsDefaultTileServer())
            return o.get();
    if (fOverlays.empty())
        return nullptr;
    fOverlays.front()->SetIsDefaultTileServer(true);
    return fOverlays.front().get();
}

void TOverlays::ClearDefaultTileServers(bool aSaveChange) {
    for (const auto& o : fOverlays) {
        const bool changed = o->HasChanged();
        o->SetIsDefaultTileServer(false);
        // The setter may have raised the flag; putting back the earlier value keeps this switch
        // out of the server's file, while a server that was changed before is still saved.
        if (!aSaveChange)
            o->SetHasChanged(changed);
    }
}

void TOverlays::SetDefaultTileServer(TOverlay* aOverlay, bool aSaveChange) {
    if (!aOverlay)
        return;
    // Clearing comes first so that one default remains. If aOverlay was already the default, it is
    // switched off and on again, and both steps are reported.
    ClearDefaultTileServers(aSaveChange);
    const bool changed = aOverlay->HasChanged();
    aOverlay->SetIsDefaultTileServer(true);
    if (!aSaveChange)
        aOverlay->SetHasChanged(changed);
}

// The server is remembered by name, which survives a reload where a pointer would not. The result
// is null when no server has that name any more.
TOverlay* TOverlays::GetLastTileserver() const {
    if (fLastTileServerName.isEmpty())
        return nullptr;
    return OverlayByName(fLastTileServerName);
}

void TOverlays::SetLastTileserver(const TOverlay* aOverlay) {
    fLastTileServerName = aOverlay ? aOverlay->Name() : QString();
    fHasChanged = true;
}

QString TOverlays::GetOrder() const {
    QStringList names;
    for (const auto& o : fOverlays)
        names << QuoteName(o->Name());
    return names.join(QLatin1Char(','));
}

// The order is ignored as a whole unless it has as many names as there are servers.
void TOverlays::SetOrder(const QString& aText) {
    if (aText.isEmpty())
        return;
    const QStringList names = SplitDelimited(aText);
    if (names.size() != Count())
        return;
    // Each position takes the first server with the wanted name from there on, by a swap. A,B,C
    // with the order C,A,B becomes C,B,A and then C,A,B. Earlier positions are not touched again,
    // and an unknown name leaves its position as it is.
    for (int i = 0; i < Count(); ++i)
        for (int j = i; j < Count(); ++j)
            if (fOverlays[static_cast<std::size_t>(j)]->Name() == names[i]) {
                std::swap(fOverlays[static_cast<std::size_t>(i)], fOverlays[static_cast<std::size_t>(j)]);
                break;
            }
}

void TOverlays::MoveOverlay(int aFrom, int aTo) {
    if (aFrom < 0 || aTo < 0 || aFrom >= Count() || aTo >= Count() || aFrom == aTo)
        return;
    auto moved = std::move(fOverlays[static_cast<std::size_t>(aFrom)]);
    fOverlays.erase(fOverlays.begin() + aFrom);
    // aTo is the index the server has afterwards: moving 0 to 2 in A,B,C,D leaves B,C,D and then
    // gives B,C,A,D. After the removal the highest aTo equals the size, which inserts at the end.
    fOverlays.insert(fOverlays.begin() + aTo, std::move(moved));
    fHasChanged = true;
}

bool TOverlays::GetHasChanged() const {
    if (fHasChanged)
        return true;
    // A built-in server has no file to be written to, so its flag asks for no save.
    for (const auto& o : fOverlays)
        if (o->HasChanged() && !o->Filename().isEmpty())
            return true;
    return false;
}

// ----- catalogue

void TOverlays::CreateCatalogLocked() {
    // Takes no lock itself but reads fCatalogSource, which is replaced under fLock, so the caller
    // has to hold the lock. A catalogue file that already exists is loaded, and the source list is
    // then not used.
    fCatalog.reset();
    if (QFileInfo::exists(CatalogFilename())) {
        LoadCatalogLocked();
        return;
    }
    auto catalog = std::make_unique<TLocalCatalog>();
    for (const TCatalogEntry& entry : fCatalogSource) {
        // Leaves out the built-in servers, which have no file, and files that have disappeared
        // since the list was loaded.
        if (entry.FullFilename.isEmpty() || !QFileInfo(entry.FullFilename).isFile())
            continue;
        TFileCatalogItem* item = catalog->Add();
        item->fTitle = entry.Name;
        item->fFilename = QFileInfo(entry.FullFilename).fileName();
    }
    fCatalog = std::move(catalog);
    SaveCatalogLocked();
}

// ----- settings object

void TOverlays::_LoadProperties() {
    if (!fIniFile)
        return;
    const QString root = ReadString(cSectionName, cRootDirKey, gOverlaysDir);
    fLastTileServerName = ReadString(cSectionName, cLastKey, QString());
    // The built-in servers' flags change while they are set up; a reset loads like a start
    // and reports nothing either.
    const bool loading = fIsLoading;
    fIsLoading = true;
    try {
        SetRootDir(root);
    } catch (...) {
        // The earlier state has to come back on an error as well, or the object would go on as if
        // it were still loading.
        fIsLoading = loading;
        throw;
    }
    fIsLoading = loading;
    // Drops the mark that setting up the built-in servers leaves on the list through
    // DoOverlayChanged.
    fHasChanged = false;
}

void TOverlays::_SaveProperties() {
    if (!fIniFile)
        return;
    WriteString(cSectionName, cRootDirKey, fRootDir);
    WriteString(cSectionName, cLastKey, fLastTileServerName);
    for (const auto& o : fOverlays) {
        if (!o->HasChanged())
            continue;
        try {
            o->SaveToFile();
        } catch (const EQuillError& e) {
            // The others are saved all the same; this one stays changed for the next save.
            LogError(e.Message());
        }
    }
    // Clears only the list's own flag. A server with a file whose save failed keeps its flag, so
    // GetHasChanged still gives true.
    fHasChanged = false;
}

void TOverlays::_FactoryReset() {
    Log(QStringLiteral("TOverlays.FactoryReset"), TLogLevel::llInfo);
    if (!fIniFile)
        return;
    // With the section gone, the reload falls back to gOverlaysDir and to no last server. The
    // definition files of the servers are not touched.
    EraseSection(cSectionName);
    _LoadProperties();
}

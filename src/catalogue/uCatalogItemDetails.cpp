/*
 * Fills a product's details from JSON, fetches its picture over HTTP, and stores the whole as one
 * binary file that can be read back. The cache part keeps such files in a folder, one per product
 * ID, and drops them when they get too old. Failures in loading, saving and picture fetching are
 * reported through the error handler with a number, and the object carries on, with a drawn
 * placeholder where no picture could be had. The stream methods themselves let exceptions through;
 * the file methods around them catch these.
 */
#include "uCatalogItemDetails.h"

#include "uAtomicFile.h"
#include "uBlockingHttp.h"
#include "uDelimitedText.h"
#include "uFormat.h"
#include "uGuardedCall.h"
#include "uHTTPUtils.h"
#include "uLogging.h"
#include "uProductFields.h"

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImageReader>

#include <cstdlib>

namespace {

// Every saved file starts with these first three strings and then the version number. Changing one
// makes the files already on disk unrecognisable to the checks below.
const QString cTypeMarker = QStringLiteral("#type#");
const QString cFileType = QStringLiteral("nlfd");
const QString cVersionMarker = QStringLiteral("#ver#");
const QString cCacheExtension = QStringLiteral("cid");

// Returns exactly aCount strings or throws, so callers may index the list without a size check.
// The version is the integer right after the third string; ask for it only with aCount 3, or the
// bytes of a string are read as a number.
QStringList ReadLeadingStrings(const QString& aFilename, int aCount, std::int32_t* aVersion) {
    QFile file(aFilename);
    if (!file.open(QIODevice::ReadOnly))
        throw EReadError(file.errorString());
    QStringList strings;
    for (int i = 0; i < aCount; ++i)
        strings.append(ReadString(file));
    if (aVersion)
        *aVersion = ReadInteger(file);
    return strings;
}

} // namespace

TCatalogItemDetails::TCatalogItemDetails() = default;

// Does not throw by itself, so callers must return or set a fallback after it. Without a handler
// the message is dropped.
void TCatalogItemDetails::Error(std::int32_t aCode, const QString& aMessage) {
    if (fOnError)
        fOnError(this, aCode, aMessage);
}

QImage TCatalogItemDetails::PlaceholderImage() {
    // A light frame with a cross, set pixel by pixel: it needs no resource, no fonts and none
    // of the painter's helper threads (it is made on request threads too).
    constexpr int w = 160, h = 120, pen = 3;
    QImage image(w, h, QImage::Format_ARGB32);
    const QRgb background = qRgb(0xE6, 0xE9, 0xED), line = qRgb(0x9A, 0xA3, 0xAD);
    for (int y = 0; y < h; ++y) {
        auto* row = reinterpret_cast<QRgb*>(image.scanLine(y));
        for (int x = 0; x < w; ++x) {
            const bool frame = x < pen || y < pen || x >= w - pen || y >= h - pen;
            // The two diagonals, pen pixels wide.
            const int d1 = x * h - y * w, d2 = (w - 1 - x) * h - y * w;
            // Dividing d1 by w gives the vertical distance to the diagonal, so the limit 3 * 160 /
            // 2 = 240 means 1.5 pixels. At x = 80 row 61 gives -160 and is drawn, row 62 gives
            // -320 and is not. Integers avoid any division per pixel.
            const bool cross = std::abs(d1) <= pen * w / 2 || std::abs(d2) <= pen * w / 2;
            row[x] = frame || cross ? line : background;
        }
    }
    return image;
}

// The address comes from product data, so anything but http or https with a host is refused before
// a call is made. Every failure leaves as EHTTPError, which FromJSON catches.
QByteArray TCatalogItemDetails::DownloadImage(const QString& aURL) const {
    const QUrl url(aURL, QUrl::StrictMode);
    const QString scheme = url.scheme().toLower();
    if (!url.isValid() || url.host().isEmpty() ||
        (scheme != QLatin1String("http") && scheme != QLatin1String("https")))
        throw EHTTPError(QStringLiteral("not an http or https URL"));
    THttpCall call;
    call.Url = url;
    call.ConnectionTimeoutMs = ImageConnectionTimeoutMs;
    call.ResponseTimeoutMs = ImageResponseTimeoutMs;
    QByteArray body;
    bool tooLarge = false;
    // Refuses on the announced length, before any body is collected.
    call.OnHead = [&](const THttpResponseHead& aHead) {
        if (aHead.ContentLength > MaxImageBytes)
            tooLarge = true;
        return !tooLarge;
    };
    call.OnData = [&](const QByteArray& aData) {
        // The announced length may be absent or wrong, so the bytes received are counted too. The
        // test precedes the append: body never grows past MaxImageBytes, and a picture of exactly
        // that size is accepted.
        if (body.size() + aData.size() > MaxImageBytes) {
            tooLarge = true;
            return false;
        }
        body += aData;
        return true;
    };
    const THttpOutcome outcome = RunHttpCall(call);
    // Tested first because a call stopped by the callbacks above would otherwise be reported as
    // some other failure. The status comes before Completed so that an HTTP error keeps its number
    // even when its body was cut short.
    if (tooLarge)
        throw EHTTPError(QStringLiteral("picture larger than %1 bytes").arg(MaxImageBytes));
    if (outcome.Responded && outcome.Head.Status != 200)
        throw EHTTPError(QStringLiteral("HTTP status %1").arg(outcome.Head.Status), outcome.Head.Status);
    if (!outcome.Completed)
        throw EHTTPError(outcome.TimedOut ? QStringLiteral("time-out") : outcome.ErrorText);
    return body;
}

void TCatalogItemDetails::FromJSON(const TJSONValue& aProductProperties) {
    const QString notFound = QStringLiteral("TCatalogItemDetails.FromJSON - '%s' not found");
    auto missing = [&](std::int32_t aCode, const char* aKey) {
        Error(aCode, Format(notFound, {QString::fromLatin1(aKey)}));
    };
    const TProductProperties read = ReadProductDetails(aProductProperties, missing);
    // All text and price fields are set before the download starts, so a product without a
    // reachable picture is still usable.
    fID = read.ID;
    fName = read.Name;
    fProductPromotion = read.Promotion;
    fDescription = read.Description;
    fPrice = read.Price;
    fListPrice = read.ListPrice;
    fTotalRating = read.TotalRating;
    fNrOfRatings = read.NumberOfRatings;
    fURL = read.URL;
    fTags = read.Tags;
    fImageURL = read.ImageURL;

    // The picture is fetched into memory (never through a named temporary file) and decoded
    // only when its header announces a size we accept.
    bool placeholder = false;
    // Starts from the pessimistic state: fImageIsPlaceholder turns false only after a picture has
    // really been decoded.
    fImage = QImage();
    fImageIsPlaceholder = true;
    QByteArray bytes;
    try {
        bytes = DownloadImage(fImageURL);
    } catch (const std::exception& e) {
        Error(47, Format(QStringLiteral("TCatalogItemDetails.FromJSON (%s) - unable to download image '%s'"),
                         {ExceptionMessage(e), fImageURL}));
        fImage = PlaceholderImage();
        return;
    }
    if (!bytes.isEmpty()) {
        // The buffer works on bytes without owning it, so bytes must live as long as the reader.
        QBuffer buffer(&bytes);
        buffer.open(QIODevice::ReadOnly);
        QImageReader reader(&buffer);
        const QSize size = reader.size();
        QImage image;
        // size() reads the header without decoding the pixels; a format that does not tell its
        // size is refused. The product is formed in 64 bits because 100000 x 100000 would overflow
        // an int.
        if (size.isValid() && static_cast<qint64>(size.width()) * size.height() <= MaxImagePixels)
            image = reader.read();
        if (image.isNull()) {
            Error(48,
                  Format(QStringLiteral("TCatalogItemDetails.FromJSON - Load bitmap failed for product %s"),
                         {fName}));
            fImage = PlaceholderImage();
            placeholder = true;
        } else {
            fImage = image;
            fImageIsPlaceholder = false;
        }
    } else if (!placeholder) {
        Error(49, Format(QStringLiteral(
                             "TCatalogItemDetails.FromJSON - Local imagefile not found for product %s"),
                         {fName}));
        fImage = PlaceholderImage();
    }
}

// The order of these writes is the file format: nothing in the file names a field. LoadFromStream
// must read the same types in the same order, list price before price, and a change here needs the
// same change there.
void TCatalogItemDetails::SaveToStream(TStream& aStream) const {
    WriteString(aStream, cTypeMarker);
    WriteString(aStream, cFileType);
    WriteString(aStream, cVersionMarker);
    WriteInteger(aStream, 0);
    WriteString(aStream, fID);
    WriteString(aStream, fName);
    WriteString(aStream, fProductPromotion);
    WriteString(aStream, fDescription);
    WriteString(aStream, fURL);
    WriteDouble(aStream, fListPrice);
    WriteDouble(aStream, fPrice);
    WriteInteger(aStream, fNrOfRatings);
    WriteInteger(aStream, fTotalRating);
    WriteString(aStream, JoinDelimitedText(fTags));
    WriteString(aStream, fImageURL);
    WriteBitmap(aStream, fImage);
}

// The first three strings are skipped unchecked; LoadFromFile has tested the first two with
// IsValidFile, and a direct caller must know its stream is good. Fields are assigned as they are
// read, so an exception halfway leaves new and old values mixed.
void TCatalogItemDetails::LoadFromStream(TStream& aStream) {
    ReadString(aStream);
    ReadString(aStream);
    ReadString(aStream);
    fVersion = ReadInteger(aStream);
    fID = ReadString(aStream);
    fName = ReadString(aStream);
    fProductPromotion = ReadString(aStream);
    fDescription = ReadString(aStream);
    fURL = ReadString(aStream);
    fListPrice = ReadDouble(aStream);
    fPrice = ReadDouble(aStream);
    fNrOfRatings = ReadInteger(aStream);
    fTotalRating = ReadInteger(aStream);
    fTags = SplitDelimitedText(ReadString(aStream));
    fImageURL = ReadString(aStream);
    ReadBitmap(aStream, fImage);
}

// A missing file, or one with other markers, is a quiet false. Only a file that cannot be opened
// or ends too early reports error 51.
bool TCatalogItemDetails::IsValidFile(const QString& aFilename) {
    if (!QFileInfo::exists(aFilename))
        return false;
    try {
        const QStringList strings = ReadLeadingStrings(aFilename, 2, nullptr);
        return strings[0] == cTypeMarker && strings[1] == cFileType;
    } catch (const std::exception&) {
        Error(51,
              Format(QStringLiteral("TCatalogItemDetails.IsValidFile - Invalid filetype %s"), {aFilename}));
        return false;
    }
}

// Gives -1 for any file without a readable version, which stays distinct from the 0 that
// SaveToStream writes.
std::int32_t TCatalogItemDetails::GetFileVersion(const QString& aFilename) {
    if (!IsValidFile(aFilename))
        return -1;
    try {
        std::int32_t version = -1;
        const QStringList strings = ReadLeadingStrings(aFilename, 3, &version);
        return strings[2] == cVersionMarker ? version : -1;
    } catch (const std::exception&) {
        Error(50, Format(QStringLiteral("TCatalogItemDetails.GetFileVersion - Invalid fileversion %s"),
                         {aFilename}));
        return -1;
    }
}

// Returns nothing and lets no standard exception out; a caller learns of a read failure only
// through the error handler, and a file that is missing or of another type may bring no message at
// all.
void TCatalogItemDetails::LoadFromFile(const QString& aFilename) {
    if (!IsValidFile(aFilename))
        return;
    try {
        QFile file(aFilename);
        if (!file.open(QIODevice::ReadOnly))
            throw EReadError(file.errorString());
        LoadFromStream(file);
    } catch (const std::exception&) {
        LogCurrentException("TCatalogItemDetails.LoadFromFile");
        Error(52, Format(QStringLiteral("TCatalogItemDetails.LoadFromFile - Error loading %s"), {aFilename}));
    }
}

void TCatalogItemDetails::SaveToFile(const QString& aFilename) {
    if (aFilename.isEmpty()) {
        Error(62, QStringLiteral("TCatalogItemDetails.SaveToFile - filename is empty"));
        return;
    }
    const QString folder = QFileInfo(aFilename).absolutePath();
    // The folder is not created here; the cache relies on Clear for that.
    if (!QDir(folder).exists()) {
        Error(61, Format(QStringLiteral("TCatalogItemDetails.SaveToFile - directory does not exists (%s)"),
                         {folder}));
        return;
    }
    TAtomicFile file(aFilename);
    if (!file.open(QIODevice::WriteOnly)) {
        Error(53, QStringLiteral("TCatalogItemDetails.SaveToFile - unable to create stream"));
        return;
    }
    try {
        SaveToStream(file);
        // A failed commit is turned into an exception so that it shares the cancel and report path
        // with a failed write.
        if (!file.Commit())
            throw EWriteError(file.ErrorText());
    } catch (const std::exception&) {
        LogCurrentException("TCatalogItemDetails.SaveToFile");
        file.Cancel();
        Error(54, QStringLiteral("TCatalogItemDetails.SaveToFile - unable to save stream"));
    }
}

// ---- TCatalogItemDetailsCache ----

bool TCatalogItemDetailsCache::IsCacheableID(const QString& aProductID) {
    // The ID becomes a file name, so the limit leaves room for the extension: 200 ASCII characters
    // plus ".cid" stay below the 255 bytes common on Linux file systems.
    if (aProductID.isEmpty() || aProductID.size() > 200)
        return false;
    // Shuts out "." and "..", hidden files, and names that command-line tools would read as
    // options.
    if (aProductID.startsWith(u'.') || aProductID.startsWith(u'-'))
        return false;
    // Separators would let an ID such as "a/../../b" point outside the cache folder.
    for (QChar ch : aProductID)
        if (ch == u'/' || ch == u'\\' || ch.unicode() < 0x20 || ch == QChar(0x7F))
            return false;
    return QFileInfo(aProductID).fileName() == aProductID;
}

// Does no checking itself: callers pass the ID through IsCacheableID first.
QString TCatalogItemDetailsCache::GetCacheFilename(const QString& aProductID) const {
    return QDir(fPath).filePath(aProductID + u'.' + cCacheExtension);
}

bool TCatalogItemDetailsCache::InCache(const QString& aProductID) const {
    if (!fUseCache || !IsCacheableID(aProductID))
        return false;
    const QString name = GetCacheFilename(aProductID);
    const QFileInfo info(name);
    if (!info.isFile())
        return false;
    // Linux file systems do not all keep a creation time: the last write stands in for it.
    QDateTime created = info.birthTime();
    if (!created.isValid())
        created = info.lastModified();
    // Whole days, rounded down: with fMaxDays 7 a file of 7 days and 23 hours still counts as 7
    // and stays, and at 8 full days it is deleted. This query therefore changes the disk.
    const qint64 age = created.secsTo(Now()) / 86400;
    if (age > fMaxDays) {
        QFile::remove(name);
        return false;
    }
    return true;
}

void TCatalogItemDetailsCache::SaveToCache(TCatalogItemDetails* aCatalogItemDetails) const {
    if (!fUseCache || aCatalogItemDetails == nullptr)
        return;
    if (!IsCacheableID(aCatalogItemDetails->ID())) {
        LogDetailed(
            QStringLiteral("TCatalogItemDetailsCache.SaveToCache - product id is no file name, not cached"));
        return;
    }
    const QString name = GetCacheFilename(aCatalogItemDetails->ID());
    // The old file goes first, so if saving then fails the product is simply not cached, rather
    // than cached with old details.
    if (QFileInfo::exists(name))
        QFile::remove(name);
    aCatalogItemDetails->SaveToFile(name);
}

void TCatalogItemDetailsCache::Clear() const {
    // An empty path would make QDir use the current directory and delete matching files there.
    if (fPath.isEmpty())
        return;
    QDir dir(fPath);
    if (dir.exists()) {
        const QStringList files = dir.entryList({QStringLiteral("*.") + cCacheExtension},
                                                QDir::Files | QDir::Hidden | QDir::System);
        // QDir matches name filters without regard to case, so the second test keeps files such as
        // "X.CID" from being removed. Subfolders and other files stay.
        for (const QString& file : files)
            if (file.endsWith(u'.' + cCacheExtension))
                dir.remove(file);
    }
    // Creates the folder when it was not there, since SaveToFile refuses a missing one.
    QDir().mkpath(fPath);
}

/*
 * Checks how a catalogue item is read from JSON with its picture, written to a file and read back,
 * and how the file cache names, ages and clears such files. Local servers stand in for the picture
 * host, one of them a socket that never replies. Failures are told apart by the numeric codes an
 * item sends to its error handler, so most checks compare complete lists of codes. Cache ages are
 * tested by replacing the cache's clock, not by waiting.
 */
#include "uCatalogItemDetails.h"

#include "TestSupport.h"

#include <httplib.h>

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <string>
#include <vector>

namespace {

TJSONValue J(const std::string& aText) {
    return TJSONValue::parse(aText);
}

// Collects errors in the order they are raised. The handler keeps a pointer to this object, so the
// object must not move or go away while errors can still come in.
struct TErrors {
    std::vector<std::pair<int, QString>> List;
    TErrorEvent Handler() {
        return [this](TObject*, std::int32_t aCode, const QString& aMsg) { List.emplace_back(aCode, aMsg); };
    }
    std::vector<int> Codes() const {
        std::vector<int> codes;
        for (const auto& e : List)
            codes.push_back(e.first);
        return codes;
    }
};

QByteArray Png(int aWidth, int aHeight, QColor aColor) {
    QImage image(aWidth, aHeight, QImage::Format_ARGB32);
    image.fill(aColor);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return bytes;
}

// A loopback port that accepts connections into its backlog and never answers.
class TSilentPort {
public:
    TSilentPort() {
        // Port 0, left by the zeroed address, makes the kernel pick a free one, and getsockname
        // then tells which. The kernel completes connections into the backlog without accept(), so
        // a client connects at once and then waits for a reply until its own timeout.
        fFd = ::socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in addr{};
        addr.sin_family = AF_INET;
        addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        ::bind(fFd, reinterpret_cast<sockaddr*>(&addr), sizeof addr);
        ::listen(fFd, 8);
        socklen_t len = sizeof addr;
        ::getsockname(fFd, reinterpret_cast<sockaddr*>(&addr), &len);
        fPort = ntohs(addr.sin_port);
    }
    ~TSilentPort() { ::close(fFd); }
    int Port() const { return fPort; }

private:
    int fFd = -1;
    int fPort = 0;
};

// A picture server: a small red PNG, a missing one, one far too large, and bytes that are no
// picture.
class TPictureServer {
public:
    // There is no route for "/missing.png", so asking for it brings the server's not-found reply.
    // Routes are registered before Start().
    TPictureServer() {
        fServer.Get("/red.png", [](const httplib::Request&, httplib::Response& aRes) {
            const QByteArray png = Png(4, 3, Qt::red);
            aRes.set_content(png.toStdString(), "image/png");
        });
        fServer.Get("/big.png", [](const httplib::Request&, httplib::Response& aRes) {
            aRes.set_content(std::string(9 * 1024 * 1024, 'x'), "image/png");
        });
        fServer.Get("/notapicture.png", [](const httplib::Request&, httplib::Response& aRes) {
            aRes.set_content("hello", "image/png");
        });
        fServer.Get("/empty.png", [](const httplib::Request&, httplib::Response& aRes) {
            aRes.set_content("", "image/png");
        });
        fServer.Start();
    }
    QString Url(const char* aPath) const { return fServer.Url(QString::fromLatin1(aPath)); }

private:
    THttpTestServer fServer;
};

std::string Properties(const QString& aImageUrl) {
    // Inside the raw string \" is a JSON escape, so the tags value reads kaart;"twee woorden". The
    // quotes keep the blank inside one tag, and the parsed list is "kaart" and "twee woorden".
    return R"({"productid":"P7","productname":"Waterkaart","productpromotion":"Actie","productdescription":"<b>Kaart</b>",
      "productprice":19.95,"productlistprice":24.5,"producttotalrating":45,"productnumberofratings":5,
      "producturl":"https://shop/p7","productfiltertags":"kaart;\"twee woorden\"","productimageurl":")" +
           aImageUrl.toStdString() + R"("})";
}

} // namespace

TEST(CatalogItemDetails, ReadsPropertiesAndFetchesThePicture) {
    TPictureServer server;
    TCatalogItemDetails details;
    TErrors errors;
    details.SetOnError(errors.Handler());
    details.FromJSON(J(Properties(server.Url("/red.png"))));
    EXPECT_TRUE(errors.List.empty());
    EXPECT_EQ(details.ID(), QStringLiteral("P7"));
    EXPECT_EQ(details.Price(), 19.95);
    EXPECT_EQ(details.ListPrice(), 24.5);
    EXPECT_EQ(details.Description(), QStringLiteral("<b>Kaart</b>"));
    // 45 points over 5 ratings: 9 on the 0-10 scale.
    EXPECT_EQ(details.TotalRating() / details.NrOfRatings(), 9);
    EXPECT_EQ(details.Tags(), (QStringList{"kaart", "twee woorden"}));
    // A fatal check, because the pixel read after it needs a picture of at least 3 by 2.
    ASSERT_EQ(details.Image().size(), QSize(4, 3));
    EXPECT_EQ(details.Image().pixelColor(2, 1), QColor(Qt::red));
}

TEST(CatalogItemDetails, PictureFailuresGiveThePlaceholder) {
    TPictureServer server;
    TSilentPort silent;
    const QString never = QStringLiteral("http://127.0.0.1:%1/never.png").arg(silent.Port());
    // Code 47 stands for a download that gave nothing usable: not found, over the size limit,
    // timed out, or a scheme other than http and https. 48 means bytes arrived that are no
    // picture, and 49 that the body was empty.
    struct TCase {
        QString Url;
        std::vector<int> Codes;
    } cases[] = {
        {server.Url("/missing.png"), {47}},
        {server.Url("/big.png"), {47}},
        {server.Url("/notapicture.png"), {48}},
        {server.Url("/empty.png"), {49}},
        {never, {47}},
        {QStringLiteral("file:///etc/passwd"), {47}},
        {QStringLiteral("ftp://127.0.0.1/x.png"), {47}},
    };
    const QImage placeholder = TCatalogItemDetails::PlaceholderImage();
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Url.toStdString());
        TCatalogItemDetails details;
        // Keeps the silent port case short. It has to be set before FromJSON, which downloads the
        // picture before it returns.
        details.ImageResponseTimeoutMs = 400;
        TErrors errors;
        details.SetOnError(errors.Handler());
        details.FromJSON(J(Properties(c.Url)));
        EXPECT_EQ(errors.Codes(), c.Codes);
        EXPECT_EQ(details.Image(), placeholder);
    }
    // Without a picture address: 46, then the download's failure.
    TCatalogItemDetails details;
    TErrors errors;
    details.SetOnError(errors.Handler());
    // Reading goes on after a missing property. Ten are absent here and give 37 to 46 in order,
    // and the download without an address then adds 47. A missing price reads as -1, and the
    // picture is still not null.
    details.FromJSON(J(R"({"productid":"P1"})"));
    EXPECT_EQ(errors.Codes(), (std::vector<int>{37, 38, 39, 40, 41, 42, 43, 44, 45, 46, 47}));
    EXPECT_EQ(errors.List[0].second,
              QStringLiteral("TCatalogItemDetails.FromJSON - 'productname' not found"));
    EXPECT_EQ(details.Price(), -1);
    EXPECT_FALSE(details.Image().isNull());
}

TEST(CatalogItemDetails, FileRoundTrip) {
    TTempDir dir;
    TPictureServer server;
    TCatalogItemDetails details;
    details.FromJSON(J(Properties(server.Url("/red.png"))));
    const QString name = dir.File(QStringLiteral("P7.cid"));
    TErrors errors;
    // Installed only after FromJSON, so the list holds errors from saving alone.
    details.SetOnError(errors.Handler());
    details.SaveToFile(name);
    EXPECT_TRUE(errors.List.empty());

    TCatalogItemDetails loaded;
    EXPECT_TRUE(loaded.IsValidFile(name));
    EXPECT_EQ(loaded.GetFileVersion(name), 0);
    loaded.LoadFromFile(name);
    EXPECT_EQ(loaded.ID(), details.ID());
    EXPECT_EQ(loaded.Price(), details.Price());
    EXPECT_EQ(loaded.ListPrice(), details.ListPrice());
    EXPECT_EQ(loaded.TotalRating(), 45);
    EXPECT_EQ(loaded.Tags(), details.Tags());
    EXPECT_EQ(loaded.Image().pixelColor(0, 0), QColor(Qt::red));

    // List price is stored before price.
    QFile file(name);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_EQ(ReadString(file), QStringLiteral("#type#"));
    EXPECT_EQ(ReadString(file), QStringLiteral("nlfd"));
    EXPECT_EQ(ReadString(file), QStringLiteral("#ver#"));
    EXPECT_EQ(ReadInteger(file), 0);
    for (int i = 0; i < 5; ++i)
        ReadString(file);
    EXPECT_EQ(ReadDouble(file), 24.5);
    EXPECT_EQ(ReadDouble(file), 19.95);

    // Save failures.
    details.SaveToFile(QString());
    details.SaveToFile(dir.File(QStringLiteral("nofolder/P7.cid")));
    EXPECT_EQ(errors.Codes(), (std::vector<int>{62, 61}));
    EXPECT_FALSE(QFileInfo::exists(dir.File(QStringLiteral("nofolder/P7.cid"))));

    // A damaged file: error 52, no crash.
    QByteArray cut = ReadFile(name);
    cut.chop(cut.size() / 2);
    TCatalogItemDetails broken;
    TErrors brokenErrors;
    broken.SetOnError(brokenErrors.Handler());
    broken.LoadFromFile(dir.Write(QStringLiteral("cut.cid"), cut));
    EXPECT_EQ(brokenErrors.Codes(), std::vector<int>{52});
}

TEST(DetailsCache, AgesAndUse) {
    TTempDir dir;
    TCatalogItemDetailsCache cache;
    cache.SetPath(dir.Path());
    cache.SetMaxDays(30);
    TCatalogItemDetails details;
    // These details have no picture address, and SaveToCache still writes them further down.
    details.FromJSON(J(R"({"productid":"P9"})"));
    cache.SaveToCache(&details);
    const QString name = cache.GetCacheFilename(QStringLiteral("P9"));
    EXPECT_EQ(name, dir.Path() + QStringLiteral("/P9.cid"));
    EXPECT_FALSE(QFileInfo::exists(name)); // the cache is off on creation

    cache.SetUseCache(true);
    cache.SaveToCache(&details);
    ASSERT_TRUE(QFileInfo::exists(name));
    const QFileInfo info(name);
    // Not every file system records a creation time, so the modification time is the fallback. The
    // ages below are counted from this moment.
    const QDateTime written = info.birthTime().isValid() ? info.birthTime() : info.lastModified();
    // The age counts in whole days: 30 days and 23 hours is still 30, which is within the maximum
    // of 30. The next step, 31 days, is over it.
    cache.Now = [&] { return written.addSecs(30 * 86400 + 23 * 3600); };
    EXPECT_TRUE(cache.InCache(QStringLiteral("P9")));
    cache.SetUseCache(false);
    cache.Now = [&] { return written.addDays(31); };
    EXPECT_FALSE(cache.InCache(QStringLiteral("P9")));
    EXPECT_TRUE(QFileInfo::exists(name)); // switched off: files are left alone
    // InCache does more than look: with the cache on, it deletes an entry that is too old. With
    // the cache off it answers false without touching the file.
    cache.SetUseCache(true);
    EXPECT_FALSE(cache.InCache(QStringLiteral("P9")));
    EXPECT_FALSE(QFileInfo::exists(name)); // 31 days: deleted
    EXPECT_FALSE(cache.InCache(QStringLiteral("P10")));
}

TEST(DetailsCache, ProductIdsThatAreNoFileNamesAreNeverWritten) {
    TTempDir dir;
    const QString folder = dir.File(QStringLiteral("cache"));
    QDir().mkpath(folder);
    TCatalogItemDetailsCache cache;
    cache.SetPath(folder);
    cache.SetUseCache(true);
    // Covers path separators of both kinds, the empty name, a leading dot and a leading dash.
    for (const char* id : {"../x", "a/b", "", ".hidden", "..", "-rf", "a\\b"}) {
        SCOPED_TRACE(id);
        TCatalogItemDetails details;
        // A backslash must be doubled in JSON, so the one id that has it is written separately.
        // The assertion below proves that each id reached the item unchanged, since otherwise the
        // refusal would be tested on another name.
        details.FromJSON(
            J(std::string(R"({"productid":")") + (std::string(id) == "a\\b" ? "a\\\\b" : id) + "\"}"));
        ASSERT_EQ(details.ID(), QString::fromLatin1(id));
        EXPECT_FALSE(TCatalogItemDetailsCache::IsCacheableID(details.ID()));
        cache.SaveToCache(&details);
        EXPECT_FALSE(cache.InCache(details.ID()));
    }
    // Hidden entries are included, or a file made from ".hidden" would go unnoticed. The line
    // after looks in the parent folder, where "../x" would have ended up.
    EXPECT_TRUE(QDir(folder).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden).isEmpty());
    EXPECT_TRUE(QDir(dir.Path()).entryList(QDir::Files).isEmpty());
    EXPECT_TRUE(TCatalogItemDetailsCache::IsCacheableID(QStringLiteral("12345-ABC")));
}

TEST(DetailsCache, ClearRemovesOnlyCacheFiles) {
    TTempDir dir;
    const QString folder = dir.File(QStringLiteral("cache"));
    TCatalogItemDetailsCache cache;
    cache.SetPath(folder);
    cache.Clear(); // a folder that does not exist is made
    ASSERT_TRUE(QDir(folder).exists());
    dir.Write(QStringLiteral("cache/P1.cid"), "x");
    dir.Write(QStringLiteral("cache/notes.txt"), "keep");
    QDir().mkpath(folder + QStringLiteral("/sub"));
    dir.Write(QStringLiteral("cache/sub/P2.cid"), "keep");
    // Clear goes by the .cid ending and stays in the folder itself: the text file and the .cid
    // file one level down both survive.
    cache.Clear();
    EXPECT_FALSE(QFileInfo::exists(folder + QStringLiteral("/P1.cid")));
    EXPECT_TRUE(QFileInfo::exists(folder + QStringLiteral("/notes.txt")));
    EXPECT_TRUE(QFileInfo::exists(folder + QStringLiteral("/sub/P2.cid")));
}

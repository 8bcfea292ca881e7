// Short texts, the clipboard, JSON parsing and the field encodings.
#include "TestSupport.h"
#include "uDatabaseEngine.h"
#include "uJSONUtils.h"
#include "uLogging.h"
#include "uStringUtils.h"

#include <QClipboard>
#include <QGuiApplication>

#include <sqlite3.h>
#include <thread>

TEST(StringUtils, TrimLimit) {
    // The " ..." comes on top of the limit, so a cut text is Limit + 4 long: 300 characters at
    // limit 255 give 259. A text of 256 also ends up at 259, longer than it was, while one of
    // exactly 255 stays whole. A limit of 0 or below keeps none of the text, only the four
    // characters of the mark.
    const struct {
        int Length;
        int Limit;
        int ResultLength;
        bool Dots;
    } cases[] = {
        {300, 255, 259, true}, {255, 255, 255, false}, {256, 255, 259, true},
        {0, 255, 0, false},    {10, 0, 4, true},       {10, -3, 4, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Length);
        QString text;
        for (int i = 0; i < c.Length; ++i)
            text += QChar(u'a' + i % 26);
        const QString result = TrimLimit(text, c.Limit);
        EXPECT_EQ(result.size(), c.ResultLength);
        EXPECT_EQ(result.endsWith(QStringLiteral(" ...")), c.Dots);
        // QString::left returns the whole string for a negative count, so without std::max the row
        // with limit -3 would ask whether the text starts with " ..." and fail.
        EXPECT_TRUE(text.startsWith(result.left(std::max(c.Limit, 0))));
    }
}

TEST(StringUtils, ClipboardOnlyFromTheMainThread) {
    ASSERT_TRUE(StringCopyToClipboard(QStringLiteral("52°22.500'N 4°53.000'E")));
    EXPECT_EQ(QGuiApplication::clipboard()->text(), QStringLiteral("52°22.500'N 4°53.000'E"));
    // Starts as true, so the false below must come from the worker's call. The join ends the
    // thread before the flag is read, which keeps both threads from touching it at once.
    bool fromWorker = true;
    std::thread worker([&] { fromWorker = StringCopyToClipboard(QStringLiteral("worker")); });
    worker.join();
    EXPECT_FALSE(fromWorker);
    // A refused copy leaves the earlier text in place.
    EXPECT_EQ(QGuiApplication::clipboard()->text(), QStringLiteral("52°22.500'N 4°53.000'E"));
}

TEST(JSONUtils, ParsesOrReportsWhereItFailed) {
    QStringList errors;
    const TJSONErrorHandler collect = [&](const QString& e) { errors << e; };
    // Begins as a number, so the null below shows that a failed parse overwrites what the caller
    // had. Empty text fails without a message, unlike malformed text, which reports exactly one.
    TJSONValue value = 5;

    EXPECT_FALSE(TryParseJSONValue(QString(), value, collect));
    EXPECT_TRUE(value.is_null());
    EXPECT_TRUE(errors.isEmpty());

    ASSERT_TRUE(TryParseJSONValue(QStringLiteral("[1, 2.5]"), value, collect));
    ASSERT_TRUE(value.is_array());
    EXPECT_EQ(value.size(), 2u);
    EXPECT_EQ(value[1].get<double>(), 2.5);

    ASSERT_TRUE(TryParseJSONValue(QStringLiteral("{\"zeta\": true, \"alpha\": \"ë\"}"), value, collect));
    EXPECT_EQ(value.dump(), "{\"zeta\":true,\"alpha\":\"ë\"}"); // key order kept
    EXPECT_TRUE(errors.isEmpty());

    const struct {
        const char* Text;
        const char* Where;
    } bad[] = {
        {"{", "(Path=, Line=1, Pos=2, Offset=1)"},
        {"{\n  \"routes\": [1, 2,\n  ]\n}", "(Path=routes[1], Line=3, Pos=3, Offset=23)"},
        {"{\"naam\": \"Sluis\" \"x\"}", "(Path=naam, Line=1, Pos=20, Offset=19)"},
        {"[1] tail", "(Path=, Line=1, Pos=6, Offset=5)"},
        {"\"ë\" x", "(Path=, Line=1, Pos=5, Offset=4)"},
    };
    for (const auto& c : bad) {
        SCOPED_TRACE(c.Text);
        // Both are reset for each row; otherwise an earlier row's message or null could pass for
        // this one's.
        errors.clear();
        value = 1;
        EXPECT_FALSE(TryParseJSONValue(QString::fromUtf8(c.Text), value, collect));
        EXPECT_TRUE(value.is_null());
        ASSERT_EQ(errors.size(), 1);
        EXPECT_TRUE(errors[0].startsWith(QStringLiteral("JSON parse error: "))) << errors[0].toStdString();
        EXPECT_TRUE(errors[0].endsWith(QString::fromUtf8(c.Where))) << errors[0].toStdString();
    }
    // No handler, or one that fails itself: still just false.
    EXPECT_FALSE(TryParseJSONValue(QStringLiteral("{"), value));
    EXPECT_FALSE(
        TryParseJSONValue(QStringLiteral("{"), value, [](const QString&) { throw std::runtime_error("x"); }));
}

// Documents from outside nest at most 64 levels: deeper ones are refused before they are read,
// by both readers, so no reader walks a hostile document level by level on the stack.
TEST(JSONUtils, DocumentsNestedDeeperThanTheLimitAreRefused) {
    // Puts aInner inside aLevels arrays. nested(63, object) is therefore 64 levels deep, which
    // shows that objects and arrays share one count.
    const auto nested = [](int aLevels, const QString& aInner = QString()) {
        return QString(aLevels, u'[') + aInner + QString(aLevels, u']');
    };
    struct TCase {
        const char* Why;
        QString Text;
        const char* Error; // empty: read
    };
    // The thousand brackets inside a string add no level, though they are far over the limit. With
    // 65 arrays the refusal points at the bracket that goes too far, the 65th, at offset 64. The
    // last row is unclosed as well, yet must be refused for its depth.
    const TCase cases[] = {
        {"at the limit", nested(64, QStringLiteral("1")), ""},
        {"objects and arrays at the limit", nested(63, QStringLiteral("{\"a\": 1}")), ""},
        {"brackets in strings do not count", QStringLiteral("[\"%1\", \"\\\"[\"]").arg(QString(1000, u'[')),
         ""},
        {"one level too many", nested(65), "nested deeper than 64 levels (Line=1, Pos=65, Offset=64)"},
        {"a hundred thousand levels", nested(100000), "nested deeper than 64 levels"},
        {"objects too deep", QStringLiteral("{\"a\":").repeated(70) + QStringLiteral("1") + QString(70, u'}'),
         "nested deeper than 64 levels"},
        {"unclosed and too deep", QString(100000, u'{'), "nested deeper than 64 levels"},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Why);
        QStringList errors;
        TJSONValue value = 1;
        const bool read = TryParseJSONValue(c.Text, value, [&](const QString& e) { errors << e; });
        QJsonDocument document;
        QString error;
        // The same text goes to both readers, so a limit changed in one of them alone fails here.
        // This one takes UTF-8 bytes and hands back its message through a reference instead of a
        // handler.
        const bool readByQt = TryParseJSONDocument(c.Text.toUtf8(), document, error);
        if (!*c.Error) {
            EXPECT_TRUE(read) << errors.join(u' ').toStdString();
            EXPECT_TRUE(readByQt) << error.toStdString();
            EXPECT_TRUE(value.is_array() || value.is_object());
            continue;
        }
        EXPECT_FALSE(read);
        EXPECT_TRUE(value.is_null());
        ASSERT_EQ(errors.size(), 1);
        EXPECT_TRUE(errors[0].startsWith(QStringLiteral("JSON parse error: "))) << errors[0].toStdString();
        // A search within the message, since just one row spells out the position as well.
        EXPECT_TRUE(errors[0].contains(QLatin1String(c.Error))) << errors[0].toStdString();
        EXPECT_FALSE(readByQt);
        EXPECT_TRUE(document.isNull());
        EXPECT_TRUE(error.contains(QLatin1String(c.Error))) << error.toStdString();
    }
    // Qt's reader keeps its own messages for what is no JSON.
    QJsonDocument document;
    QString error;
    EXPECT_FALSE(TryParseJSONDocument("{\"a\": ", document, error));
    EXPECT_FALSE(error.isEmpty());
}

// A failing error handler is kept in, and its failure leaves an error line naming the parser.
TEST(JSONUtils, AFailingErrorHandlerIsLogged) {
    TTempDir dir;
    ASSERT_TRUE(TryLogStart(dir.File(QStringLiteral("Log.txt"))));
    TJSONValue value;
    EXPECT_FALSE(TryParseJSONValue(QStringLiteral("{"), value,
                                   [](const QString&) { throw std::runtime_error("handler broke"); }));
    // Logging stops before the file is read, so nothing is being written to it during the search.
    LogStop();
    const QString log = QString::fromUtf8(ReadFile(dir.File(QStringLiteral("Log.txt"))));
    EXPECT_NE(log.indexOf(QStringLiteral(";Error;")), -1) << log.toStdString();
    EXPECT_NE(log.indexOf(QStringLiteral("TryParseJSONValue: handler broke")), -1) << log.toStdString();
}

TEST(DatabaseEngine, ColoursAsHexadecimalText) {
    // Writing gives eight uppercase digits padded with zeros. Reading is more lenient: lower case
    // and fewer digits pass, so "FF" is 0x000000FF. Nine digits, a sign, a 0x prefix or a leading
    // blank give the fallback.
    EXPECT_EQ(AlphaColorToSQL(0xFF00FF00), QStringLiteral("FF00FF00"));
    EXPECT_EQ(AlphaColorToSQL(0x0000000A), QStringLiteral("0000000A"));
    // Differs from the colour of each readable row, so a wrongly refused text shows up.
    const TAlphaColor fallback = 0x12345678;
    const struct {
        const char* Text;
        TAlphaColor Colour;
    } cases[] = {
        {"FF00FF00", 0xFF00FF00}, {"ff00ff00", 0xFF00FF00}, {"FF", 0xFF},
        {"FFFFFFFF", 0xFFFFFFFF}, {"clGreen", fallback},    {"", fallback},
        {"1FF00FF00", fallback},  {"-1", fallback},         {"0x12", fallback},
        {" FF", fallback},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Text);
        EXPECT_EQ(SQLToAlphaColor(QString::fromLatin1(c.Text), fallback), c.Colour);
    }
}

TEST(DatabaseEngine, FieldTextsRoundTripUnchanged) {
    // An encoded character becomes its decimal code between two # signs, so ";" is #59#. The #
    // itself must be encoded too: a typed "#13#" stored as it stands would read back as a carriage
    // return.
    const struct {
        const char* Text;
        const char* Encoded;
    } cases[] = {
        {"a;b=c", "a#59#b#61#c"},
        {"\r\n'=;,\"!<>", "#13##10##39##61##59##44##34##33##60##62#"},
        {"#13#", "#35#13#35#"},
        {"Kanaal #5", "Kanaal #35#5"},
        {"##", "#35##35#"},
        {"", ""},
        {"Zeeland ë 🚢", "Zeeland ë 🚢"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Text);
        const QString text = QString::fromUtf8(c.Text);
        EXPECT_EQ(StringToSQL(text), QString::fromUtf8(c.Encoded));
        // Decoding has to run once from left to right. In "#35#13#35#" a separate replacement of
        // #13# would match across the two encoded # signs and spoil the text; taken in order, it
        // gives #, 13 and #.
        EXPECT_EQ(SQLToString(StringToSQL(text)), text);
    }
    // Texts stored before "#" was encoded read as they always did.
    const struct {
        const char* Stored;
        const char* Text;
    } old[] = {
        {"Kanaal #5", "Kanaal #5"},
        {"a#59#b", "a;b"},
        {"x#65#y", "x#65#y"},
        {"#", "#"},
        {"#44", "#44"},
        {"#1#", "#1#"},
    };
    for (const auto& c : old) {
        SCOPED_TRACE(c.Stored);
        EXPECT_EQ(SQLToString(QString::fromUtf8(c.Stored)), QString::fromUtf8(c.Text));
    }
}

TEST(DatabaseEngine, FieldsOfAQueryRow) {
    TTempDir dir;
    sqlite3* db = nullptr;
    // SQLite expects the file name in UTF-8. The temporary byte array lives until the call
    // returns, which is long enough for the pointer.
    ASSERT_EQ(sqlite3_open(dir.File(QStringLiteral("tiles.db")).toUtf8().constData(), &db), SQLITE_OK);
    ASSERT_EQ(sqlite3_exec(db,
                           "CREATE TABLE tiles (zoom_level INTEGER, tile_column INTEGER, tile_data BLOB);"
                           "INSERT INTO tiles VALUES (3, 4, x'00');",
                           nullptr, nullptr, nullptr),
              SQLITE_OK);
    sqlite3_stmt* stmt = nullptr;
    ASSERT_EQ(sqlite3_prepare_v2(db, "SELECT zoom_level, tile_data AS Data FROM tiles", -1, &stmt, nullptr),
              SQLITE_OK);
    // The statement must stand on a row before its column values can be read.
    ASSERT_EQ(sqlite3_step(stmt), SQLITE_ROW);
    // Names are matched without regard to case, and an alias counts as the column's name.
    EXPECT_TRUE(TDataSetHelper::HasField(stmt, QStringLiteral("ZOOM_LEVEL")));
    EXPECT_EQ(TDataSetHelper::GetFieldValue(stmt, QStringLiteral("data")), 1);
    EXPECT_TRUE(TDataSetHelper::HasFieldValue(stmt, QStringLiteral("Data")));
    // The table has this column but the query does not select it: the lookup goes by the
    // statement's result columns.
    EXPECT_FALSE(TDataSetHelper::HasField(stmt, QStringLiteral("tile_column")));
    EXPECT_EQ(TDataSetHelper::GetFieldValue(stmt, QStringLiteral("missing")), std::nullopt);
    EXPECT_FALSE(TDataSetHelper::HasFieldValue(nullptr, QStringLiteral("zoom_level")));
    // The statement goes first, because sqlite3_close refuses to close a connection that still has
    // one open.
    sqlite3_finalize(stmt);
    sqlite3_close(db);
}

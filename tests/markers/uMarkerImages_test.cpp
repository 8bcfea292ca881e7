/*
 * Checks that marker images and group settings survive a trip through Base64 text and an SQLite
 * table. The statement builders return SQL text plus bound parameters; TDB runs them on an
 * in-memory database, and CopyFromDataset fills a fresh object from the row that sqlite3_step has
 * just reached. Other tests cover who owns a bitmap, what happens when a row holds another image
 * type, and how table names are quoted.
 */
#include "uMarkerImages.h"
#include "uObject.h"
#include "uSettingsRowForm.h"
#include "uShapeSettings.h"

#include "TestSupport.h"

#include <QImage>

#include <gtest/gtest.h>
#include <sqlite3.h>

namespace {

// One opaque pixel sits off centre on a transparent, non-square picture, so swapped axes or a
// blank result show up when pixel (1, 2) is compared.
QImage Picture() {
    QImage img(4, 3, QImage::Format_ARGB32);
    img.fill(Qt::transparent);
    img.setPixel(1, 2, qRgba(10, 20, 30, 255));
    return img;
}

// An in-memory database lives as long as its connection, so each test starts with no tables.
// Statements must be finalized before this object goes: sqlite3_close refuses to close a
// connection that still has open ones.
class TDB {
public:
    TDB() { EXPECT_EQ(sqlite3_open(":memory:", &fDB), SQLITE_OK); }
    ~TDB() { sqlite3_close(fDB); }
    sqlite3* DB() const { return fDB; }
    // ASSERT_TRUE returns from this method, not from the calling test, which therefore carries on
    // after a failed statement.
    void Exec(const TSQLStatement& aStatement) {
        QString error;
        ASSERT_TRUE(ExecuteStatement(fDB, aStatement, &error))
            << error.toStdString() << " in " << aStatement.Text.toStdString();
    }

private:
    sqlite3* fDB = nullptr;
};

TEST(TImageTypeHelper, Words) {
    EXPECT_EQ(TImageTypeHelper::ToString(TImageType::itSVG), "SVGImage");
    EXPECT_EQ(TImageTypeHelper::FromString("SVG"), TImageType::itNone);
    EXPECT_EQ(TImageTypeHelper::FromString("Bitmap"), TImageType::itBitmap);
}

TEST(TMarkerBitmap, Base64RoundTripAndOwnership) {
    TMarkerImage plain;
    EXPECT_EQ(plain.GetBase64(), "");
    EXPECT_EQ(plain.ImageType(), TImageType::itImage);

    // Declared before the bitmap that borrows it, so it is destroyed later and the borrowed
    // pointer stays valid.
    QImage mine = Picture();
    TMarkerBitmap b;
    EXPECT_EQ(b.ImageType(), TImageType::itBitmap);
    b.SetBitmap(&mine);
    EXPECT_FALSE(b.OwnsImage());
    const QString text = b.GetBase64();
    EXPECT_FALSE(text.isEmpty());
    EXPECT_FALSE(text.contains(u'\n'));

    b.SetBase64(QString());
    EXPECT_EQ(b.Bitmap(), &mine) << "an empty text keeps the picture";
    b.SetBitmap(&mine);
    EXPECT_FALSE(b.OwnsImage());

    TMarkerBitmap c;
    // Decoding makes a new image that the marker owns, unlike the one handed over through
    // SetBitmap above.
    c.SetBase64(text);
    ASSERT_NE(c.Bitmap(), nullptr);
    EXPECT_TRUE(c.OwnsImage());
    EXPECT_EQ(c.Bitmap()->pixel(1, 2), mine.pixel(1, 2));
    c.SetBitmap(&mine); // frees the owned one (ASan checks), takes mine unowned
    EXPECT_FALSE(c.OwnsImage());

    TMarkerBitmap d;
    // Text that does not decode leaves no picture, yet the ownership flag is still set, so callers
    // must test the pointer and not the flag.
    d.SetBase64("!!! not base64 !!!");
    EXPECT_EQ(d.Bitmap(), nullptr);
    EXPECT_TRUE(d.OwnsImage());
}

TEST(TMarkerBitmap, RowsAreStoredWithBoundValues) {
    TDB db;
    db.Exec(TMarkerImage::CreateTableSQL());
    QImage pic = Picture();
    TMarkerBitmap b;
    b.GroupType = TGroupType::gtLocks;
    b.ImageIndex = 2;
    b.SetBitmap(&pic);
    const TSQLStatement insert = b.InsertSQL();
    // The picture travels as a bound parameter, so its Base64 text must not show up in the SQL.
    EXPECT_FALSE(insert.Text.contains(b.GetBase64()));
    db.Exec(insert);

    const TSQLStatement select = b.SelectSQL();
    EXPECT_TRUE(select.Params.contains("Bitmap"));
    EXPECT_TRUE(select.Text.endsWith(R"(ORDER BY "ImageIndex";)"));
    sqlite3_stmt* row = PrepareStatement(db.DB(), select);
    ASSERT_NE(row, nullptr);
    ASSERT_EQ(sqlite3_step(row), SQLITE_ROW);
    TMarkerBitmap back;
    // Reads the row the statement stands on, so it has to come after the step and before the
    // finalize. The checks below run after the finalize and show that the copy no longer needs the
    // row.
    back.CopyFromDataset(row);
    sqlite3_finalize(row);
    EXPECT_EQ(back.GroupType, TGroupType::gtLocks);
    EXPECT_EQ(back.ImageIndex, 2);
    EXPECT_EQ(back.GUID(), b.GUID());
    ASSERT_NE(back.Bitmap(), nullptr);
    EXPECT_EQ(back.Bitmap()->pixel(1, 2), pic.pixel(1, 2));

    db.Exec(b.DeleteSQL());
    sqlite3_stmt* none = PrepareStatement(db.DB(), b.SelectSQL());
    // SQLITE_DONE on the first step means that the select found no row.
    EXPECT_EQ(sqlite3_step(none), SQLITE_DONE);
    sqlite3_finalize(none);
}

TEST(TMarkerImage, ARowOfAnotherTypeFails) {
    TDB db;
    db.Exec(TMarkerImage::CreateTableSQL());
    TMarkerImage img;
    img.GroupType = TGroupType::gtHarbours;
    db.Exec(img.InsertSQL());
    // The stored row has the type Image and is still found with itNone, so that value does not
    // narrow the selection by type.
    sqlite3_stmt* row =
        PrepareStatement(db.DB(), TMarkerImage::SelectSQL(TMarkerImage::cTable, TGroupType::gtHarbours,
                                                          TImageType::itNone, "*", QString()));
    ASSERT_EQ(sqlite3_step(row), SQLITE_ROW);
    TMarkerBitmap b;
    try {
        b.CopyFromDataset(row);
        // ADD_FAILURE records the failure and carries on, where FAIL would return and skip the
        // finalize below.
        ADD_FAILURE() << "no error";
    } catch (const EQuillError& e) {
        EXPECT_EQ(e.Message(), "Error reading image [harbour]: Expected Bitmap, found Image");
    }
    sqlite3_finalize(row);
    EXPECT_TRUE(
        TMarkerImage::SelectSQL(QString(), TGroupType::gtHarbours, TImageType::itNone, "*", "").IsEmpty());
}

TEST(TSettingsRowForm, PropertiesWithQuotesAndSeparatorsSurviveTheDatabase) {
    TDB db;
    db.Exec(TSettingsRowForm::CreateTableSQL());
    TPoiSettings s;
    s.SetGroupType(TGroupType::gtHarbours);
    s.Scale = 0.75;
    s.FontFamily =
        "x\"); DROP TABLE GroupSettings; --"; // not in the properties, but the kind of text a layer brings
    const TSQLStatement insert = TSettingsRowForm::InsertSQL(s, QDateTime(QDate(2026, 1, 2), QTime(3, 4)));
    // The time is stored to the minute: 3:04 becomes "03:04", without seconds.
    EXPECT_EQ(insert.Params.last(), "2026-01-02 03:04");
    db.Exec(insert);

    sqlite3_stmt* row = PrepareStatement(db.DB(), TSettingsRowForm::SelectTypeSQL(s));
    ASSERT_NE(row, nullptr);
    ASSERT_EQ(sqlite3_step(row), SQLITE_ROW);
    TPoiSettings back;
    TSettingsRowForm::CopyFromDataset(back, row);
    sqlite3_finalize(row);
    EXPECT_EQ(back.GroupType(), TGroupType::gtHarbours);
    EXPECT_EQ(back.SettingsType(), TStyleSettingsType::setPOI);
    EXPECT_EQ(back.GUID(), s.GUID());
    EXPECT_DOUBLE_EQ(back.Scale, 0.75);

    // A table name is an identifier, quoted, never a place for SQL.
    const TSQLStatement evil =
        TSettingsRowForm::DeleteSQL("GroupSettings\"; DROP TABLE x; --", TGroupType::gtLocks);
    // The quote inside the name is doubled, which keeps the whole text within one quoted
    // identifier.
    EXPECT_TRUE(evil.Text.startsWith(R"(DELETE FROM "GroupSettings""; DROP TABLE x; --" WHERE)"));
    sqlite3_stmt* exists = PrepareStatement(db.DB(), TSettingsRowForm::ExistsTableSQL());
    ASSERT_EQ(sqlite3_step(exists), SQLITE_ROW);
    EXPECT_EQ(sqlite3_column_int(exists, 0), 1);
    sqlite3_finalize(exists);
    EXPECT_TRUE(TSettingsRowForm::DropTableSQL(QString()).IsEmpty());
}

} // namespace

// The notices list: the tagged values of "NtM.dat", its backup and metadata, the import of the
// server's XML, the merge of a fetched list, and what a damaged or interrupted file leaves.

#include "../model/SettingsTestSupport.h"
#include "QfmxTestPaths.h"

#include "uComponentStream.h"
#include "uNotices.h"
#include "uNoticesImport.h"

#include <QBuffer>
#include <QCryptographicHash>
#include <QElapsedTimer>
#include <QFileInfo>

#include <csignal>
#include <random>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

// The string goes through the same writer the notices file uses, so the bytes returned are one
// complete tagged value: tag, length, text.
QByteArray WrittenString(const QString& aText) {
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    TWriter(buffer).WriteString(aText);
    return bytes;
}

// Takes the value's bytes as they lie in memory, so on a little-endian machine 300 becomes 2C 01
// 00 00.
QByteArray LE32(std::int32_t aValue) {
    return QByteArray(reinterpret_cast<const char*>(&aValue), 4);
}

// Gives the eight raw bytes of the value without a tag; the caller puts the tag in front of them.
QByteArray Double(double aValue) {
    return QByteArray(reinterpret_cast<const char*>(&aValue), 8);
}

// A list of aCount notices with texts of their own.
std::unique_ptr<TNotices> MakeList(int aCount, const QString& aTag = QStringLiteral("n")) {
    auto list = std::make_unique<TNotices>();
    for (int i = 0; i < aCount; ++i) {
        // Each notice gets its own position, 0.01 degree further than the one before, and its own
        // texts, so no two in a list are alike.
        TNotice* n = list->Add(std::make_unique<TNotice>(52 + i * 0.01, 4 + i * 0.01));
        n->SetName(QStringLiteral("%1 notice %2").arg(aTag).arg(i));
        n->SetAddress(QStringLiteral("Ref-%1").arg(i));
        n->SetNote(QStringLiteral("Stremming<br/>Sluis %1 dicht, wachttijd %2 uur").arg(i).arg(i % 5));
        n->SetCategory(QStringLiteral("Stremming"));
        // Comes after the setters, because the hash is computed from the name, address and note as
        // they stand at the call.
        n->UpdateHashMD5();
    }
    // The list hash is just the tag and the count, such as "n50" for MakeList(50). Tests use it to
    // tell one list from another. No filename is set, so the caller must set one before
    // SaveToFile.
    list->SetHashMD5(aTag + QString::number(aCount));
    list->SetLastUpdated(DateOf(2024, 6, 1));
    return list;
}

// A temporary folder with the path of the notices file in it. Stored() makes a new, still unloaded
// list for that path at each call, so after LoadFromFile a test sees what is on disk and nothing
// left in memory.
struct TNoticesFolder {
    TTempDir Dir;
    QString File() const { return Dir.File("NtM.dat"); }
    std::unique_ptr<TNotices> Stored() const {
        auto list = std::make_unique<TNotices>();
        list->SetFilename(File());
        return list;
    }
};

} // namespace

TEST(Notices, StringsAreWrittenWithTheTagTheirFormAsks) {
    // One character count too large for the single length byte of tag 06 (255 at most), which
    // forces the form with a four-byte length.
    const QString ascii300(300, QLatin1Char('a'));
    const QString cjk = QStringLiteral("航道封闭");
    // The length counts different things per tag. For tag 14 it is UTF-8 bytes: "Brug é" has six
    // characters but length 7. For tag 12 it is UTF-16 units: four characters give length 4 and 8
    // bytes of text. An empty string is written as tag 12 with length 0, not as 06 00.
    struct TCase {
        const char* Name;
        QString Text;
        QByteArray Expected;
    } cases[] = {
        {"short ASCII", "Sluis", Hex("06 05") + "Sluis"},
        {"300 ASCII characters", ascii300, Hex("0C") + LE32(300) + ascii300.toLatin1()},
        {"accented letter", QStringLiteral("Brug é"),
         Hex("14") + LE32(7) + QStringLiteral("Brug é").toUtf8()},
        {"empty", QString(), Hex("12 00 00 00 00")},
        {"CJK", cjk, Hex("12") + LE32(4) + QByteArray(reinterpret_cast<const char*>(cjk.utf16()), 8)},
    };
    for (const TCase& c : cases) {
        const QByteArray written = WrittenString(c.Text);
        EXPECT_TRUE(BytesEqual(c.Expected, written)) << c.Name;
        QBuffer in;
        in.setData(written);
        in.open(QIODevice::ReadOnly);
        EXPECT_EQ(TReader(in).ReadString(), c.Text) << c.Name;
    }
}

TEST(Notices, TheFileHoldsItsValuesInOrder) {
    TNotices list;
    list.SetLastUpdated(45000.5);
    list.SetHashMD5("abc");
    list.SetTitle("Scheepvaartberichten");
    TNotice* n = list.Add(std::make_unique<TNotice>(52.5, 4.25));
    n->SetGUID(StringToGUID("{00112233-4455-6677-8899-AABBCCDDEEFF}"));
    n->SetName("Sluis");
    n->SetCategory("Stremming");
    n->SetAddress("R1");
    n->SetNote("");
    n->SetBookmark(true);
    QByteArray bytes;
    QBuffer out(&bytes);
    out.open(QIODevice::WriteOnly);
    list.SaveToStream(&out);
    // Last update, list hash, title and count (02 01 is the integer 1) come first, then the
    // notice. Its GUID is text with braces and dashes, 38 characters, hence 06 26. Tags 08 and 09
    // are the booleans false and true. The values carry no names, so a reader depends entirely on
    // this order, and a value added or moved makes existing files unreadable.
    const QByteArray expected =
        Hex("11") + Double(45000.5) + Hex("06 03") + "abc" + Hex("06 14") + "Scheepvaartberichten" +
        Hex("02 01") + Hex("06 26") + "{00112233-4455-6677-8899-AABBCCDDEEFF}" + Hex("15") + Double(52.5) +
        Hex("15") + Double(4.25) + Hex("15") + Double(0) + Hex("08 09") + Hex("06 05") + "Sluis" +
        Hex("06 09") + "Stremming" + Hex("06 02") + "R1" + Hex("12 00 00 00 00") + Hex("08");
    EXPECT_TRUE(BytesEqual(expected, bytes));

    // Read back; a double stored as an integer is accepted where a double is expected.
    TNotices back;
    QBuffer in(&bytes);
    in.open(QIODevice::ReadOnly);
    back.LoadFromStream(&in);
    ASSERT_EQ(back.Count(), 1);
    EXPECT_TRUE(back.Loaded());
    EXPECT_EQ(back.Item(0)->Name(), "Sluis");
    EXPECT_TRUE(back.Item(0)->Bookmark());
    EXPECT_EQ(back.Item(0)->HashMD5(), ""); // not stored
    EXPECT_EQ(back.Title(), "Scheepvaartberichten");

    QByteArray intLat = bytes;
    // Searches for the tag together with the value, nine bytes in all, and puts a two-byte integer
    // in their place. The stream holds no offsets, so the later values may simply move up by seven
    // bytes.
    const int at = intLat.indexOf(Hex("15") + Double(52.5));
    intLat.replace(at, 9, Hex("02 34")); // 52
    QBuffer in2(&intLat);
    in2.open(QIODevice::ReadOnly);
    // Loads into the list that already holds a notice; the count stays 1 because a load replaces
    // the content instead of adding to it.
    back.LoadFromStream(&in2);
    ASSERT_EQ(back.Count(), 1);
    EXPECT_EQ(back.Item(0)->Latitude(), 52.0);
}

TEST(Notices, HashesCategoriesAndFirstSentences) {
    TNotice empty;
    // This is the MD5 of empty input: a notice without texts still gets a hash, not an empty
    // string.
    EXPECT_EQ(empty.UpdateHashMD5(), "d41d8cd98f00b204e9800998ecf8427e");
    TNotice a;
    a.SetName("N");
    a.SetAddress("A");
    a.SetNote("é");
    // Name, address and note are joined without a separator and hashed as UTF-8, here "NAé".
    EXPECT_EQ(a.UpdateHashMD5(),
              QString::fromLatin1(
                  QCryptographicHash::hash(QStringLiteral("NAé").toUtf8(), QCryptographicHash::Md5).toHex()));
    EXPECT_FALSE(a.IsEqual(&empty));
    EXPECT_FALSE(a.IsEqual(nullptr));

    // The order of the checks matters when a body holds several keywords: "Verbod ... STREMMING"
    // is a Stremming, and "waarschuwing voor werkzaamheden" a Waarschuwing. Case is ignored, and a
    // body without a keyword falls back to "Bericht".
    struct TCase {
        const char* Body;
        const char* Category;
    } cases[] = {
        {"Stremming<br/>tweede regel", "Stremming"},
        {"Verbod op ankeren wegens STREMMING", "Stremming"},
        {"Verbod op ankeren", "Verbod"},
        {"Let op: waarschuwing voor werkzaamheden", "Waarschuwing"},
        {"Werkzaamheden aan de kade", "Werkzaamheden"},
        {"Evenement", "Evenement"},
        {"Gewoon een bericht", "Bericht"},
    };
    for (const TCase& c : cases)
        EXPECT_EQ(TNoticesImport::CategoryOf(c.Body), c.Category) << c.Body;
    EXPECT_EQ(FirstSentence("Stremming<br/>tweede regel"), "Stremming");
    // Only the lower-case tag ends the sentence; with another spelling the whole text comes back.
    EXPECT_EQ(FirstSentence("Stremming<BR/>tweede"), "Stremming<BR/>tweede");
}

TEST(Notices, TheXMLImportNormalisesSkipsBadMarkersAndRefusesDTDs) {
    TLogCapture log;
    const QString xml = QString::fromUtf8(ReadFixture("ntm.xml"));
    QString error;
    const auto list = TNoticesImport::Import(xml, error);
    ASSERT_NE(list, nullptr) << error.toStdString();
    // A marker that can't be read costs only itself: it is logged with its number and the others
    // are still imported.
    ASSERT_EQ(list->Count(), 4);
    EXPECT_TRUE(log.Text().contains("NtM update: skipped marker 2: ")) << log.Text().toStdString();
    // The list hash covers the normalised XML as a whole, not the notices made from it. The merge
    // relies on it to recognise a list it already has.
    EXPECT_EQ(list->HashMD5(),
              QString::fromLatin1(
                  QCryptographicHash::hash(TNoticesImport::Normalize(xml).toUtf8(), QCryptographicHash::Md5)
                      .toHex()));
    const TNotice& first = *list->Item(0);
    EXPECT_EQ(first.Name(), "Sluis Oranje");
    EXPECT_EQ(first.Address(), "NtM-2024-001");
    EXPECT_EQ(first.Category(), "Stremming");
    EXPECT_DOUBLE_EQ(first.Latitude(), 52.373456);
    EXPECT_DOUBLE_EQ(first.Longitude(), 4.891234);
    EXPECT_EQ(first.Note(), "Stremming<br/>Sluis dicht wegens onderhoud<br/>tot vrijdag");
    EXPECT_EQ(list->Item(1)->Note(), "Verbod op ankeren, geen stremming<br/>tweede regel");
    // The category comes from a plain word search, so "geen stremming" (no obstruction) also
    // counts as Stremming, ahead of the "Verbod" at the start.
    EXPECT_EQ(list->Item(1)->Category(), "Stremming");
    EXPECT_EQ(list->Item(2)->Note(), "Evenement op het meer<br/>Zaterdag & zondag");
    EXPECT_EQ(list->Item(3)->Category(), "Bericht");
    EXPECT_FALSE(list->Item(0)->HashMD5().isEmpty());
    EXPECT_EQ(list->Item(0)->ParentList(), list.get());

    // An unclosed element, a wrong root, empty text and a document type declaration each refuse
    // the whole import, unlike a single bad marker.
    for (const char* bad :
         {"<markers><marker></markers>", "<other/>", "",
          "<?xml version=\"1.0\"?><!DOCTYPE markers [<!ENTITY big \"xxxxxxxx\">]><markers>&big;</markers>"}) {
        // Cleared each round, or the message of an earlier case would satisfy the check below.
        error.clear();
        EXPECT_EQ(TNoticesImport::Import(QString::fromLatin1(bad), error), nullptr) << bad;
        EXPECT_FALSE(error.isEmpty()) << bad;
    }
}

TEST(Notices, TheMergeReplacesTheContentAndTheSameXMLTwiceChangesNothing) {
    TNoticesFolder folder;
    auto stored = folder.Stored();
    stored->LoadFromFile();
    EXPECT_TRUE(stored->IsEmpty());
    // The result of UpdateFrom is a count or a negative code: -1 without a fetched list, -2 when
    // the fetched list has the hash already stored.
    EXPECT_EQ(stored->UpdateFrom(nullptr), -1);

    QString error;
    const QString xml = QString::fromUtf8(ReadFixture("ntm.xml"));
    auto fetched = TNoticesImport::Import(xml, error);
    ASSERT_NE(fetched, nullptr);
    EXPECT_EQ(stored->UpdateFrom(fetched.get()), 4);
    EXPECT_EQ(stored->CountNotices(), 4);
    EXPECT_EQ(stored->CountNewNotices(), 0);
    EXPECT_EQ(stored->CountDeletedNotices(), 0);
    EXPECT_TRUE(stored->Loaded());
    EXPECT_FALSE(stored->IsEmpty());
    // The merged notices have GUIDs other than the fetched ones, so the content hash is what
    // matches the two, not the GUID.
    EXPECT_NE(stored->Item(0)->GUID(), fetched->Item(0)->GUID());
    EXPECT_EQ(stored->Item(0)->HashMD5(), fetched->Item(0)->HashMD5());
    // No SaveToFile was called up to here: the merge itself writes the file.
    const QByteArray file = ReadFile(folder.File());
    ASSERT_FALSE(file.isEmpty());

    auto again = TNoticesImport::Import(xml, error);
    EXPECT_EQ(again->HashMD5(), fetched->HashMD5());
    EXPECT_EQ(stored->UpdateFrom(again.get()), -2);
    EXPECT_EQ(ReadFile(folder.File()), file);

    // A reload reads what was merged; the metadata file appears once the notices file exists.
    stored->Item(1)->SetBookmark(true);
    // Saving moves the previous content to the backup, which is why the backup equals the bytes
    // read before the bookmark was set.
    stored->SaveToFile();
    EXPECT_TRUE(QFileInfo::exists(folder.Dir.File("NtM.dat.~bkup")));
    EXPECT_EQ(ReadFile(folder.Dir.File("NtM.dat.~bkup")), file);
    EXPECT_TRUE(QString::fromUtf8(ReadFile(folder.Dir.File("NtM.ini"))).contains("scale=220"));
    auto reread = folder.Stored();
    reread->LoadFromFile();
    ASSERT_EQ(reread->Count(), 4);
    EXPECT_TRUE(reread->Item(1)->Bookmark());
    // The metadata holds the scale in thousandths: scale=220 is read as 0.22.
    EXPECT_DOUBLE_EQ(reread->Scale(), 0.22);
    EXPECT_EQ(reread->ClusterSettings()->Color, 0xFFF5E11Cu);
    EXPECT_EQ(reread->ClusterSettings()->MinZoom(), 8);
}

TEST(Notices, AFileCutInTheThirdNoticeIsShownButNeverSavedOver) {
    TLogCapture log;
    TNoticesFolder folder;
    auto list = MakeList(5);
    list->SetFilename(folder.File());
    list->SaveToFile();
    QByteArray whole = ReadFile(folder.File());
    // The third notice starts after the second one's address; cut inside its note.
    const int third = whole.indexOf("n notice 2");
    ASSERT_GT(third, 0);
    // The index points at the name's text. From there the name takes 10 bytes, the category 11,
    // the address 7 and the note's tag and length 2, so 40 bytes keep the first 10 of the note's
    // 44 characters.
    const QByteArray cut = whole.left(third + 40);
    WriteFile(folder.File(), cut);
    // Without a backup the load can't restore the file and has to show what it could read.
    QFile::remove(folder.Dir.File("NtM.dat.~bkup"));

    auto stored = folder.Stored();
    stored->LoadFromFile();
    // The notice that was cut is kept too, with the values read before the break.
    EXPECT_EQ(stored->Count(), 3);
    EXPECT_EQ(stored->Item(2)->Name(), "n notice 2");
    EXPECT_FALSE(stored->Loaded());
    EXPECT_TRUE(stored->ReadFailed());
    EXPECT_TRUE(log.Text().contains("TNotices.LoadFromStream - error reading from Reader"));

    // A change followed by a save must still leave the file alone after a failed read; otherwise
    // the partial list would replace what remains of the file and its backup.
    stored->SetVisible(true);
    stored->SaveToFile();
    EXPECT_EQ(ReadFile(folder.File()), cut);
    EXPECT_FALSE(QFileInfo::exists(folder.Dir.File("NtM.dat.~bkup")));

    // A fetched list replaces it.
    auto fetched = MakeList(2, "f");
    // A merge may write where SaveToFile may not, since it replaces the whole content. It also
    // clears the failed state, so later saves work again.
    EXPECT_EQ(stored->UpdateFrom(fetched.get()), 2);
    EXPECT_FALSE(stored->ReadFailed());
    auto reread = folder.Stored();
    reread->LoadFromFile();
    EXPECT_EQ(reread->Count(), 2);
    EXPECT_TRUE(reread->Loaded());
}

TEST(Notices, ADamagedFileIsRestoredFromAGoodBackup) {
    TLogCapture log;
    TNoticesFolder folder;
    auto list = MakeList(3);
    list->SetFilename(folder.File());
    list->SaveToFile();
    list->SaveToFile(); // the backup now holds the whole file
    const QByteArray good = ReadFile(folder.File());
    WriteFile(folder.File(), good.left(good.size() / 2));
    auto stored = folder.Stored();
    stored->LoadFromFile();
    EXPECT_EQ(stored->Count(), 3);
    EXPECT_TRUE(stored->Loaded());
    EXPECT_FALSE(stored->ReadFailed());
    // The load repairs the file on disk as well, not just the list in memory.
    EXPECT_EQ(ReadFile(folder.File()), good);
    EXPECT_TRUE(log.Text().contains("is restored from")) << log.Text().toStdString();
}

TEST(Notices, CountsBeyondTheBytesLeftAreRefusedBeforeAnythingIsMade) {
    TLogCapture log;
    // A date, an empty hash and an empty title, then a count of 2147483647 as a 32-bit integer
    // (tag 04) with a single byte left after it. The count has to be checked against the bytes
    // left before room is made for that many notices.
    QByteArray bytes = Hex("11") + Double(1) + Hex("06 00 06 00 04") + LE32(0x7FFFFFFF) + Hex("08");
    QBuffer in(&bytes);
    in.open(QIODevice::ReadOnly);
    TNotices list;
    list.LoadFromStream(&in);
    EXPECT_EQ(list.Count(), 0);
    EXPECT_TRUE(list.ReadFailed());
    // A string length beyond the bytes left is refused the same way.
    QByteArray longString = Hex("11") + Double(1) + Hex("14") + LE32(0x7FFFFFF0);
    QBuffer in2(&longString);
    in2.open(QIODevice::ReadOnly);
    list.LoadFromStream(&in2);
    EXPECT_TRUE(list.ReadFailed());
}

TEST(Notices, KilledWhileSavingTheFileIsNeverMissingOrUnreadable) {
    TNoticesFolder folder;
    {
        auto first = MakeList(50);
        first->SetFilename(folder.File());
        first->SaveToFile();
    }
    // A fixed seed gives the same series of delays in each run, though the moment of the kill
    // still depends on the machine.
    std::mt19937 random(7);
    const std::string helper = QFMX_NOTICES_SAVE_HELPER;
    const std::string target = folder.File().toStdString();
    int saved = 0; // rounds in which the helper replaced the file
    for (int round = 0; round < 15; ++round) {
        // A program of its own (spawned, not forked from this threaded one) saves until killed.
        char* const args[] = {const_cast<char*>(helper.c_str()), const_cast<char*>(target.c_str()), nullptr};
        pid_t child = 0;
        struct stat before {};
        // Taken before the helper starts, so that a different inode can only come from a save in
        // this round.
        ASSERT_EQ(::stat(target.c_str(), &before), 0);
        ASSERT_EQ(posix_spawn(&child, helper.c_str(), nullptr, nullptr, args, environ), 0);
        // Killed in the middle of its saves: once it has replaced the file (a rename gives the
        // file a new inode), however long its start took on a busy machine, and then at a
        // moment of chance.
        QElapsedTimer started;
        started.start();
        // Gives up after 20 seconds, so a helper that never saves can't hang the test. A failing
        // stat is simply tried again.
        for (struct stat now{}; started.elapsed() < 20000;) {
            if (::stat(target.c_str(), &now) == 0 && now.st_ino != before.st_ino)
                break;
            usleep(1000);
        }
        usleep(static_cast<useconds_t>(random() % 30000));
        // SIGKILL can't be caught, so the helper has no chance to finish or tidy up its save. The
        // waitpid makes sure it is gone before the file is read, and leaves no zombie.
        kill(child, SIGKILL);
        int status = 0;
        waitpid(child, &status, 0);
        ASSERT_TRUE(QFileInfo::exists(folder.File())) << "round " << round;
        auto stored = folder.Stored();
        stored->LoadFromFile();
        EXPECT_FALSE(stored->ReadFailed()) << "round " << round;
        // Readable is not enough: a file with an empty or very short list would mean that notices
        // were lost.
        EXPECT_GE(stored->Count(), 20) << "round " << round;
        // "n50" is the hash of the list saved at the start, so any other hash shows a file written
        // by a helper.
        if (stored->HashMD5() != QLatin1String("n50"))
            ++saved;
    }
    // Without this the test would also pass if no helper had ever saved, as the first file would
    // just stay in place.
    EXPECT_GT(saved, 0);
}

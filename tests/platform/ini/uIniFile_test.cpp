/*
 * Exercises an ini file object that keeps the text of the file in memory, answers reads from it
 * and writes it out when asked or, with automatic saving, after each change. Comments, odd lines
 * and spacing must survive a save, apart from the lines a change touches. A save merges this
 * object's own changes into what the file holds at that moment, so several objects can share one
 * file. Refused input and failed saves must leave the file as it was, and threads may share one
 * object or use one each.
 */
#include "uIniFile.h"

#include "TestSupport.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <atomic>
#include <thread>
#include <vector>

namespace {

// A file as support staff might have left it: comments, blank lines, a line that is no
// key, odd spacing and letter case, and CR LF line ends.
const QByteArray kEdited = "; program settings\r\n"
                           "stray=before any section\r\n"
                           "\r\n"
                           "[General]\r\n"
                           "  Language =  NL  \r\n"
                           "; a comment in a section\r\n"
                           "not a key line\r\n"
                           "Quoted=\"  padded  \"\r\n"
                           "Single='x'\r\n"
                           "Unmatched=\"abc\r\n"
                           "Empty=\r\n"
                           "Equation=a=b\r\n"
                           "language=second copy\r\n"
                           ";Commented=1\r\n"
                           "\r\n"
                           "[ map ]\r\n"
                           "Zoom=12\r\n";

// Writes each UTF-16 unit with its low byte first: U+FEFF becomes FF FE and U+00FC becomes FC 00.
// Characters outside the basic plane arrive from the string as two units and need no special care.
QByteArray Utf16Le(const QString& aText) {
    QByteArray bytes;
    for (QChar c : aText) {
        bytes.append(char(c.unicode() & 0xFF));
        bytes.append(char(c.unicode() >> 8));
    }
    return bytes;
}

} // namespace

TEST(TIniFile, MissingFileIsEmptyAndIsCreatedOnlyBySaving) {
    TTempDir dir;
    const QString path = dir.File("new.ini");
    TIniFile ini(path);
    EXPECT_EQ(ini.FileName(), path);
    EXPECT_TRUE(ini.ReadSections().isEmpty());
    EXPECT_EQ(ini.ReadString("a", "b", "def"), "def");
    ini.WriteString("a", "b", "c");
    // The write changed memory and set Modified; the file comes into being at UpdateFile, which
    // also resets the flag.
    EXPECT_FALSE(QFile::exists(path));
    EXPECT_TRUE(ini.Modified());
    ini.UpdateFile();
    EXPECT_FALSE(ini.Modified());
    // A file that starts from nothing gets plain line feeds, and its first section has no blank
    // line above it.
    EXPECT_EQ(dir.Read("new.ini"), QByteArray("[a]\nb=c\n"));
}

TEST(TIniFile, UnchangedFileIsWrittenBackByteForByte) {
    TTempDir dir;
    const QString path = dir.Write("edited.ini", kEdited);
    TIniFile ini(path);
    // The text in memory keeps the carriage returns, the duplicate key and the blanks around
    // names, so saving has nothing to tidy up.
    EXPECT_EQ(ini.GetText().toUtf8(), kEdited);
    ini.UpdateFile();
    EXPECT_TRUE(BytesEqual(kEdited, dir.Read("edited.ini")));
}

// Found by the fuzzer: a file with plain line feeds whose last line ends in carriage returns
// gave a text that read back as a CR LF file, with other lines.
TEST(TIniFile, CarriageReturnsAtTheEndOfALineFeedFileDoNotChangeItsLineBreaks) {
    TTempDir dir;
    // The first line break decides the style of the file, here a plain line feed. The three
    // carriage returns at the end have no line feed after them, so a line feed simply added behind
    // them would form a CR LF.
    TIniFile ini(dir.Write("cr.ini", QByteArray("[a]\nb=c\n\r\r\r")));
    const QString text = ini.GetText();
    EXPECT_FALSE(text.contains(QStringLiteral("\r\n"))) << text.toStdString();
    // Nothing exists at this path, so what the second object holds comes from SetText alone.
    TIniFile again(dir.File("other.ini"));
    again.SetText(text);
    EXPECT_EQ(again.GetText(), text);
    EXPECT_EQ(again.ReadString("a", "b", QString()), "c");
}

TEST(TIniFile, ReadsValuesAsTheProfileFunctionsDo) {
    TTempDir dir;
    TIniFile ini(dir.Write("edited.ini", kEdited));
    struct TCase {
        const char* Section;
        const char* Key;
        const char* Expected;
    };
    const TCase cases[] = {
        {"General", "Language", "NL"},       // blanks around name and value dropped
        {"GENERAL", "LANGUAGE", "NL"},       // names compared without case; first copy wins
        {"General", "Quoted", "  padded  "}, // quotes taken off, blanks inside kept
        {"General", "Single", "x"},
        {"General", "Unmatched", "\"abc"},
        {"General", "Empty", ""}, // present but empty is not the default
        {"General", "Equation", "a=b"},
        {"General", "Commented", "<default>"},
        {"General", ";Commented", "<default>"},
        {"General", "not a key line", "<default>"},
        {"General", "stray", "<default>"}, // lines before the first section are no keys
        {"map", "zoom", "12"},
        {" Map ", " Zoom ", "12"},
        {"map", "Language", "<default>"},
        {"nosuch", "Zoom", "<default>"},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(QStringLiteral("[%1]%2").arg(c.Section, c.Key).toStdString());
        // A default that occurs nowhere in the file separates a key that is absent from one that
        // is present with an empty value.
        EXPECT_EQ(ini.ReadString(c.Section, c.Key, "<default>"), QString::fromUtf8(c.Expected));
    }
    EXPECT_EQ(ini.ReadSections(), QStringList({"General", "map"}));
    // Names come in file order and in the file's spelling. The second "language" differs only in
    // case, so it is not listed again, and comment lines and lines without "=" are left out.
    EXPECT_EQ(ini.ReadSection("general"),
              QStringList({"Language", "Quoted", "Single", "Unmatched", "Empty", "Equation"}));
    EXPECT_EQ(ini.ReadSectionValues("MAP"), QStringList({"Zoom=12"}));
    EXPECT_TRUE(ini.SectionExists("MAP"));
    EXPECT_FALSE(ini.SectionExists("stray"));
    EXPECT_TRUE(ini.ValueExists("general", "empty"));
    EXPECT_FALSE(ini.ValueExists("general", "Commented"));
}

// Reading drops outer blanks and takes off one matching pair of quotes, so writing has to protect
// values that would suffer from that. Stored bare, " leading" would come back as "leading" and
// "'single'" as "single".
TEST(TIniFile, EveryValueReadsBackAsWritten) {
    TTempDir dir;
    const QString path = dir.File("values.ini");
    const QString values[] = {
        "plain",     "",   " leading", "trailing ", "\"quoted\"",          "'single'", "\"open", "a=b;c",
        "Ünïcødé €", "\t", "\"",       "''",        QString(1048576, u'x')};
    {
        // The writing object ends with this block and a new one reads afterwards, so the values
        // must have gone through the file and not just through memory.
        TIniFile ini(path);
        int i = 0;
        for (const QString& v : values)
            ini.WriteString("s", QStringLiteral("k%1").arg(i++), v);
        ini.UpdateFile();
    }
    TIniFile ini(path);
    int i = 0;
    for (const QString& v : values) {
        SCOPED_TRACE(i);
        EXPECT_EQ(ini.ReadString("s", QStringLiteral("k%1").arg(i++), "<default>"), v);
    }
}

TEST(TIniFile, ChangesKeepTheRestOfTheFile) {
    TTempDir dir;
    const QString path = dir.Write("edited.ini", kEdited);
    TIniFile ini(path);
    // The line "  Language =  NL  " becomes "Language=EN": the name keeps its spelling, but the
    // blanks around it go. The later copy "language=second copy" stays as it is, since the first
    // copy is the one that is read.
    ini.WriteString("general", "LANGUAGE", "EN"); // keeps the spelling of the file
    // A comment does not count as a key, so the new line lands above ";Commented=1" and not at the
    // blank line that closes the section.
    ini.WriteString("General", "New", "1");       // after the last key of the section
    ini.WriteInteger("Map", "Zoom", 13);
    // The new section is set off by a blank line, and both it and its key take the CR LF ends that
    // the rest of the file uses.
    ini.WriteString("Extra", "Key", "v"); // a new section at the end
    ini.UpdateFile();
    const QByteArray expected = "; program settings\r\n"
                                "stray=before any section\r\n"
                                "\r\n"
                                "[General]\r\n"
                                "Language=EN\r\n"
                                "; a comment in a section\r\n"
                                "not a key line\r\n"
                                "Quoted=\"  padded  \"\r\n"
                                "Single='x'\r\n"
                                "Unmatched=\"abc\r\n"
                                "Empty=\r\n"
                                "Equation=a=b\r\n"
                                "language=second copy\r\n"
                                "New=1\r\n"
                                ";Commented=1\r\n"
                                "\r\n"
                                "[ map ]\r\n"
                                "Zoom=13\r\n"
                                "\r\n"
                                "[Extra]\r\n"
                                "Key=v\r\n";
    EXPECT_TRUE(BytesEqual(expected, dir.Read("edited.ini")));
}

TEST(TIniFile, DeleteEraseAndClear) {
    TTempDir dir;
    // Key x occurs twice, and section a returns further down as [A], so every operation below has
    // to reach all copies regardless of case.
    const QString path = dir.Write("dup.ini", "[a]\nx=1\ny=2\nx=3\n[b]\nz=4\n[A]\nw=5\n");
    TIniFile ini(path);
    // A section that occurs twice reads as one.
    EXPECT_EQ(ini.ReadSection("a"), QStringList({"x", "y", "w"}));
    EXPECT_EQ(ini.ReadString("a", "w", ""), "5");

    // If just the first copy went, x=3 would come to light and the key would seem to have changed
    // its value instead of being deleted.
    ini.DeleteKey("A", "X"); // both copies go, so the key is really gone
    EXPECT_FALSE(ini.ValueExists("a", "x"));
    EXPECT_EQ(ini.ReadSection("a"), QStringList({"y", "w"}));
    // Deleting a key or a section that is not there is no error and changes nothing.
    ini.DeleteKey("a", "nosuch");
    ini.DeleteKey("nosuch", "y");

    // Both [a] and [A] go with their keys, so w=5 disappears as well.
    ini.EraseSection("a");
    EXPECT_EQ(ini.ReadSections(), QStringList({"b"}));
    ini.UpdateFile();
    EXPECT_EQ(dir.Read("dup.ini"), QByteArray("[b]\nz=4\n"));

    ini.Clear();
    EXPECT_TRUE(ini.ReadSections().isEmpty());
    ini.UpdateFile();
    EXPECT_EQ(dir.Read("dup.ini"), QByteArray());
}

TEST(TIniFile, NumbersAndBooleans) {
    TTempDir dir;
    TIniFile ini(dir.Write("n.ini", "[n]\n"
                                    "dec=-42\nplus=+7\nhex=$1F\nhex0x=0x1f\nneghex=-$10\nbig=4294944000\n"
                                    "int64max=9223372036854775807\nover=9223372036854775808\n"
                                    "junk=12abc\nempty=\nblank=  5  \n"
                                    "f1=1.5\nf2=-2.5e-3\nfcomma=1,5\n"
                                    "t=1\nt2=-1\nf=0\ntext=true\n"));
    struct TIntCase {
        const char* Key;
        std::int64_t Int64;
        int Int;
    };
    // The default 99 is the value of no key in the file, so a 99 in the table means that the text
    // was refused. Hexadecimal 1F gives 31 in both notations, and -$10 gives -16. The key "over"
    // is one more than the largest 64-bit number, and it gives the default instead of being cut
    // off or wrapped round.
    const TIntCase ints[] = {
        {"dec", -42, -42},
        {"plus", 7, 7},
        {"hex", 31, 31},
        {"hex0x", 31, 31},
        {"neghex", -16, -16},
        {"big", 4294944000LL, 99}, // fits 64 bits only: the 32-bit read gives the default
        {"int64max", 9223372036854775807LL, 99},
        {"over", 99, 99},
        {"junk", 99, 99},
        {"empty", 99, 99},
        {"blank", 5, 5},
        {"missing", 99, 99},
    };
    for (const TIntCase& c : ints) {
        SCOPED_TRACE(c.Key);
        EXPECT_EQ(ini.ReadInt64("n", c.Key, 99), c.Int64);
        EXPECT_EQ(ini.ReadInteger("n", c.Key, 99), c.Int);
    }
    EXPECT_DOUBLE_EQ(ini.ReadFloat("n", "f1", 0), 1.5);
    EXPECT_DOUBLE_EQ(ini.ReadFloat("n", "f2", 0), -0.0025);
    // The comma makes the whole text unreadable as a number; it is not read as 1 with the rest
    // ignored.
    EXPECT_DOUBLE_EQ(ini.ReadFloat("n", "fcomma", 9), 9); // only "." is a decimal separator
    EXPECT_DOUBLE_EQ(ini.ReadFloat("n", "missing", 9), 9);

    struct TBoolCase {
        const char* Key;
        bool Default;
        bool Expected;
    };
    // A boolean is read as a number: 1 and -1 give true and 0 gives false. The word "true" is no
    // number, so that key follows the default, which is why it appears with both defaults.
    const TBoolCase bools[] = {{"t", false, true},       {"t2", false, true},    {"f", true, false},
                               {"text", true, true},     {"text", false, false}, {"missing", true, true},
                               {"missing", false, false}};
    for (const TBoolCase& c : bools) {
        SCOPED_TRACE(c.Key);
        EXPECT_EQ(ini.ReadBool("n", c.Key, c.Default), c.Expected);
    }

    // This object is not saved; GetText shows the exact lines the writers made.
    TIniFile out(dir.File("out.ini"));
    out.WriteBool("s", "yes", true);
    out.WriteBool("s", "no", false);
    out.WriteInteger("s", "i", -5);
    out.WriteInt64("s", "colour", 4294944000LL);
    // Sixteen digits are enough for this value to read back as the same double, while the whole
    // number 2 gets no decimal point.
    out.WriteFloat("s", "third", 1.0 / 3.0);
    out.WriteFloat("s", "whole", 2);
    EXPECT_EQ(out.GetText(),
              "[s]\nyes=1\nno=0\ni=-5\ncolour=4294944000\nthird=0.3333333333333333\nwhole=2\n");
    EXPECT_DOUBLE_EQ(out.ReadFloat("s", "third", 0), 1.0 / 3.0);
}

// Whatever the encoding on disk, a save writes UTF-8. What is remembered from reading is whether
// there was a byte order mark, and it is written again only in that case.
TEST(TIniFile, EncodingsOnReadingAndTheByteOrderMarkOnWriting) {
    TTempDir dir;
    struct TCase {
        const char* Name;
        QByteArray Bytes;
        bool Bom;
    };
    // The byte FC cannot occur in valid UTF-8, so the third row has to be read by the code page
    // instead. It yields the same name as the others.
    const TCase cases[] = {
        {"utf8", QByteArray("[s]\nname=Br\xC3\xBCgge\n"), false},
        {"utf8 with bom", QByteArray("\xEF\xBB\xBF[s]\nname=Br\xC3\xBCgge\n"), true},
        {"windows code page", QByteArray("[s]\nname=Br\xFCgge\n"), false},
        {"utf16le with bom", Utf16Le(QStringLiteral("\uFEFF[s]\nname=Br\u00FCgge\n")), true},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Name);
        const QString path = dir.Write("enc.ini", c.Bytes);
        TIniFile ini(path);
        EXPECT_EQ(ini.ReadString("S", "Name", ""), QStringLiteral("Br\u00FCgge"));
        EXPECT_EQ(ini.WriteBOM(), c.Bom);
        // No value was changed, yet the last two rows differ from what was on disk: the save turns
        // them into UTF-8.
        ini.UpdateFile();
        const QByteArray utf8 = "[s]\nname=Br\xC3\xBCgge\n";
        EXPECT_TRUE(BytesEqual(c.Bom ? "\xEF\xBB\xBF" + utf8 : utf8, dir.Read("enc.ini")));
    }
    TIniFile ini(dir.File("bom.ini"));
    ini.SetWriteBOM(true);
    ini.WriteString("a", "b", "c");
    ini.UpdateFile();
    EXPECT_EQ(dir.Read("bom.ini"), QByteArray("\xEF\xBB\xBF[a]\nb=c\n"));
}

TEST(TIniFile, NamesAndValuesThatWouldCorruptTheFileAreRefused) {
    TTempDir dir;
    const QByteArray original = "[s]\nk=v\n";
    const QString path = dir.Write("guard.ini", original);
    TIniFile ini(path);
    // With automatic saving on, a change that slipped through would reach the disk at once, so the
    // comparison of the file below catches it too.
    ini.SetAutoSave(true);
    struct TCase {
        const char* Section;
        const char* Key;
        const char* Value;
    };
    // Each row would read back as something else. A line break would split the entry in two, a "]"
    // would close the section header early, and "=" would end the key too soon: "a=b" with value
    // "v" reads as key "a" with value "b=v". A key that starts with "[" or ";" would turn into a
    // header or a comment.
    const TCase cases[] = {
        {"s", "k", "two\nlines"}, {"s", "k", "cr\r"}, {"", "k", "v"},   {"a]b", "k", "v"}, {"a\nb", "k", "v"},
        {"s", "", "v"},           {"s", "a=b", "v"},  {"s", "[k", "v"}, {"s", ";k", "v"},  {"s", "k\nx", "v"},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(QStringLiteral("[%1]%2").arg(c.Section, c.Key).toStdString());
        EXPECT_THROW(ini.WriteString(c.Section, c.Key, c.Value), EIniFileError);
    }
    // The refusal comes before anything is touched: the old value is still read and Modified stays
    // false.
    EXPECT_EQ(ini.ReadString("s", "k", ""), "v");
    EXPECT_FALSE(ini.Modified());
    EXPECT_EQ(dir.Read("guard.ini"), original);
}

TEST(TIniFile, FileErrorsAreReportedAndLoseNothing) {
    TTempDir dir;
    // A folder where the file should be cannot be read as an ini file.
    QDir(dir.Path()).mkdir("folder.ini");
    EXPECT_THROW(TIniFile(dir.File("folder.ini")), EIniFileError);

    // Saving into a folder that does not exist fails loudly; the change stays in memory.
    TIniFile lost(dir.File("nosuch/sub.ini"));
    // Neither the constructor nor this write minds that the folder is missing; the error comes
    // with the save.
    lost.WriteString("a", "b", "c");
    EXPECT_THROW(lost.UpdateFile(), EIniFileError);
    // Reports by its result what UpdateFile reports by an exception. After either failure the
    // object still counts as modified, so the save can be tried again later.
    EXPECT_FALSE(lost.TryUpdateFile());
    EXPECT_TRUE(lost.Modified());
    EXPECT_EQ(lost.ReadString("a", "b", ""), "c");
    // Caught by hand because EXPECT_THROW does not give access to the message, which must name the
    // file concerned.
    try {
        lost.UpdateFile();
    } catch (const EIniFileError& e) {
        EXPECT_TRUE(e.Message().contains(dir.File("nosuch/sub.ini"))) << e.Message().toStdString();
    }

    // A save that cannot replace the file leaves the old one whole.
    const QByteArray original = "[a]\nb=old\n";
    const QString blocked = dir.Write("blocked/kept.ini", original);
    TIniFile ini(blocked);
    ini.WriteString("a", "b", "new");
    // A file in the place of the temporary folder entry is not possible to arrange
    // portably, so the folder is made unwritable; root ignores that, so only check when
    // the folder really refuses new files.
    QFile::setPermissions(QFileInfo(blocked).path(), QFileDevice::ReadOwner | QFileDevice::ExeOwner);
    // Tries out whether the folder accepts a new file. The probe is removed again, so it leaves no
    // trace where creation did work.
    QFile probe(QFileInfo(blocked).path() + "/probe");
    const bool refuses = !probe.open(QIODevice::WriteOnly);
    probe.close();
    QFile::remove(probe.fileName());
    if (refuses) {
        EXPECT_FALSE(ini.TryUpdateFile());
        EXPECT_EQ(ReadFile(blocked), original);
    }
    // Write access is given back, since without it the entries in the folder could not be deleted.
    QFile::setPermissions(QFileInfo(blocked).path(),
                          QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
}

TEST(TIniFile, AutoSaveWritesEveryChangeAtOnce) {
    TTempDir dir;
    const QString path = dir.File("auto.ini");
    TIniFile ini(path);
    ini.SetAutoSave(true);
    EXPECT_TRUE(ini.AutoSave());
    ini.WriteString("a", "b", "1");
    // A fresh object has nothing but the file to read, so the value must have been on disk before
    // the next change.
    EXPECT_EQ(TIniFile(path).ReadString("a", "b", ""), "1");
    ini.WriteBool("a", "c", true);
    ini.DeleteKey("a", "b");
    EXPECT_EQ(dir.Read("auto.ini"), QByteArray("[a]\nc=1\n"));
    // The section was the only content left, so the file ends up empty, again without a call to
    // UpdateFile.
    ini.EraseSection("a");
    EXPECT_EQ(dir.Read("auto.ini"), QByteArray());
}

TEST(TIniFile, SetTextReplacesEverything) {
    TTempDir dir;
    TIniFile ini(dir.File("t.ini"));
    ini.WriteString("old", "k", "v");
    // The mark at the start is taken off and does not become part of the first header; otherwise
    // [New] would not be recognised. Line ends and the blanks around "=" stay as given.
    ini.SetText(QStringLiteral("\uFEFF[New]\r\nA = 1\r\n"));
    EXPECT_EQ(ini.ReadSections(), QStringList({"New"}));
    EXPECT_EQ(ini.ReadInteger("new", "a", 0), 1);
    EXPECT_EQ(ini.GetText(), "[New]\r\nA = 1\r\n");
}

// Changes, reads and saves on one object run through each other. No write may be lost, neither in
// a section that one thread has to itself nor in the one they all use.
TEST(TIniFile, ManyThreadsOnOneObject) {
    TTempDir dir;
    const QString path = dir.File("threads.ini");
    TIniFile ini(path);
    constexpr int kThreads = 4;
    constexpr int kKeys = 200;
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t)
        threads.emplace_back([&ini, t] {
            const QString section = QStringLiteral("t%1").arg(t);
            for (int k = 0; k < kKeys; ++k) {
                ini.WriteInteger(section, QStringLiteral("k%1").arg(k), k);
                // All threads change the same section here but each its own key, so the final
                // value of each key is known: 199, from the thread's last round.
                ini.WriteInteger("shared", QStringLiteral("last%1").arg(t), k);
                (void)ini.ReadInteger("shared", "last0", 0);
                // Each thread saves in rounds 0, 50, 100 and 150, while the others go on writing.
                // Changes made after the last of these reach the file by the save that follows the
                // joins.
                if (k % 50 == 0)
                    ini.UpdateFile();
            }
        });
    for (auto& th : threads)
        th.join();
    ini.UpdateFile();
    TIniFile back(path);
    for (int t = 0; t < kThreads; ++t) {
        const QString section = QStringLiteral("t%1").arg(t);
        ASSERT_EQ(back.ReadSection(section).size(), kKeys);
        EXPECT_EQ(back.ReadInteger(section, "k123", -1), 123);
        EXPECT_EQ(back.ReadInteger("shared", QStringLiteral("last%1").arg(t), -1), kKeys - 1);
    }
}

// A save takes the file as it is now and applies the changes this object made since its last save.
// Keys it did not touch keep the value someone else gave them.
TEST(TIniFile, SavesOfOthersInBetweenAreKept) {
    TTempDir dir;
    const QString path =
        dir.Write("shared.ini", "; main settings\n[general]\nlanguage=NL\nold=1\n[map]\nzoom=3\n");
    TIniFile settings(path); // a long-lived object, as the settings keep one
    // These two changes stay unsaved while the other object, which read language=NL and old=1,
    // writes the file. They must still win when they are saved later.
    settings.WriteString("general", "language", "EN");
    settings.DeleteKey("general", "old");

    // Meanwhile another object writes a key of its own and saves.
    {
        TIniFile other(path);
        other.WriteString("start", "accountpath", "/home/jan/Documents");
        // The first object read zoom=3 but did not change it, so its save must leave this 5 alone
        // instead of putting back the 3.
        other.WriteString("map", "zoom", "5");
        other.UpdateFile();
    }
    settings.WriteInteger("map", "scale", 100);
    settings.UpdateFile();
    EXPECT_EQ(dir.Read("shared.ini"),
              QByteArray("; main settings\n[general]\nlanguage=EN\n[map]\nzoom=5\nscale=100\n\n"
                         "[start]\naccountpath=/home/jan/Documents\n"));
    // The merge also updates the object in memory: it now knows a key that it neither read at the
    // start nor wrote itself.
    EXPECT_EQ(settings.ReadString("start", "accountpath", ""), "/home/jan/Documents");

    // A file edited by hand in between is merged the same way; a section this object erased
    // stays erased, and Clear wins over everything that was there.
    ASSERT_TRUE(WriteFile(path, ReadFile(path) + "[added]\nby=hand\n"));
    // The blank line above [start] belonged to [map] and goes with it. The section added by hand
    // has not been read by this object before, but the save keeps it.
    settings.EraseSection("map");
    settings.UpdateFile();
    EXPECT_TRUE(BytesEqual("; main settings\n[general]\nlanguage=EN\n"
                           "[start]\naccountpath=/home/jan/Documents\n[added]\nby=hand\n",
                           dir.Read("shared.ini")));
    ASSERT_TRUE(WriteFile(path, "[late]\nk=v\n"));
    // Clear also removes sections this object has not seen, such as [late]. What is written after
    // it is kept, so the order of the two calls matters.
    settings.Clear();
    settings.WriteString("new", "k", "1");
    settings.UpdateFile();
    EXPECT_EQ(dir.Read("shared.ini"), QByteArray("[new]\nk=1\n"));

    // A file removed by someone else holds only this object's later changes afterwards.
    QFile::remove(path);
    // The sections from before the removal do not come back from memory; the save starts from an
    // empty file and adds this one change.
    settings.WriteString("new", "k", "2");
    settings.UpdateFile();
    EXPECT_EQ(dir.Read("shared.ini"), QByteArray("[new]\nk=2\n"));
}

TEST(TIniFile, WhatIsNoSettingsFileIsRefusedWithoutReadingIt) {
    TTempDir dir;
    const QString fifo = dir.File("pipe.ini");
    // Opening a pipe for reading normally waits for a writer, so the kind of file has to be
    // checked before it is opened in that way.
    ASSERT_EQ(::mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);
    QDir(dir.Path()).mkpath("folder.ini");
    // Sparse: far above the limit on paper, nothing on disk.
    const QString huge = dir.File("huge.ini");
    {
        QFile file(huge);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        // One byte more than the limit of 67108864, which is 64 times 1024 times 1024. A file of
        // exactly that size is not covered here.
        ASSERT_TRUE(file.resize(TIniFile::cMaxIniFileSize + 1));
    }
    struct TCase {
        const char* Why;
        QString Path;
        const char* Reason;
    };
    const TCase cases[] = {
        {"an endless device", "/dev/zero", "not a regular file"},
        {"a pipe without a writer (would block for ever)", fifo, "not a regular file"},
        {"a folder", dir.File("folder.ini"), "is a folder"},
        {"one byte above the limit", huge,
         "67108865 bytes, more than the 67108864 bytes a settings file may hold"},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Why);
        try {
            // The constructor reads the file, so the error is expected here, and the failure in
            // the next line is reached only without one.
            TIniFile ini(c.Path);
            ADD_FAILURE() << "no error";
        } catch (const EIniFileError& e) {
            EXPECT_EQ(e.Message(), QStringLiteral("Cannot read ini file %1: %2").arg(c.Path, c.Reason));
        }
    }
}

TEST(TIniFile, ASaveThatWouldBeTooLargeToReadBackIsRefusedAndKeepsTheFile) {
    TTempDir dir;
    const QString path = dir.Write("big.ini", "[a]\nb=c\n");
    TIniFile ini(path);
    const QString value(1024 * 1024, u'x');
    // The 64 values of 1048576 characters together come to 67108864 bytes, exactly the limit. The
    // key names, equals signs and line ends then push the text above it.
    for (int i = 0; i < 64; ++i)
        ini.WriteString("big", QStringLiteral("k%1").arg(i), value);
    try {
        ini.UpdateFile();
        ADD_FAILURE() << "no error";
    } catch (const EIniFileError& e) {
        EXPECT_TRUE(e.Message().contains("more than the 67108864 bytes a settings file may hold"))
            << e.Message().toStdString();
    }
    EXPECT_EQ(dir.Read("big.ini"), "[a]\nb=c\n");
    // Hidden files are counted too, so this also shows that the refused save left no temporary
    // beside the document.
    EXPECT_EQ(QDir(dir.Path()).entryList(QDir::Files | QDir::Hidden).size(), 1);
}

TEST(TIniFile, TemporariesOfSavesThatDiedGoAtTheNextStartAndSave) {
    TTempDir dir;
    const QString path = dir.Write("settings.ini", "[a]\nb=c\n");
    dir.Write("settings.ini.Xy12Ab", "[a]\nb=half");
    dir.Write("settings.ini.backup", "a copy the user made");
    {
        // Opening the file is enough to remove the leftover; nothing is saved in this block. The
        // half-written value in the leftover is not taken over, and the copy named "backup" does
        // not have the form of a temporary.
        TIniFile ini(path);
        EXPECT_EQ(ini.ReadString("a", "b", ""), "c");
    }
    EXPECT_EQ(QDir(dir.Path()).entryList(QDir::Files | QDir::Hidden, QDir::Name),
              QStringList({"settings.ini", "settings.ini.backup"}));
    TIniFile ini(path);
    // Put there after the object was made, so the cleaning at the start cannot have removed it and
    // the save has to.
    dir.Write("settings.ini.Q1w2E3", "[a]\nb=half");
    ini.WriteString("a", "b", "d");
    ini.UpdateFile();
    EXPECT_EQ(QDir(dir.Path()).entryList(QDir::Files | QDir::Hidden, QDir::Name),
              QStringList({"settings.ini", "settings.ini.backup"}));
}

// Two threads with an ini object each on one file, saving as fast as they can, while a third
// reads the file: every file seen is one whole save, and neither loses the other's keys.
TEST(TIniFile, TwoThreadsSavingAtOnceNeverInterleave) {
    TTempDir dir;
    const QString path = dir.File("settings.ini");
    constexpr int kSaves = 60;
    const QString padding(200, u'p'); // several writes per save
    std::atomic<bool> done{false};
    std::vector<std::thread> savers;
    for (int t = 0; t < 2; ++t)
        savers.emplace_back([&, t] {
            // Each thread has an object of its own, so the two meet only at the file. Protection
            // inside one object would not help here.
            TIniFile ini(path);
            const QString section = QStringLiteral("thread%1").arg(t);
            for (int k = 0; k < kSaves; ++k) {
                ini.WriteString(section, QStringLiteral("k%1").arg(k), padding);
                // Both the key and "last" are in memory before the save, so they reach the file
                // together. The reader relies on this when it takes "last" as the number of the
                // highest key present.
                ini.WriteInteger(section, "last", k);
                ini.UpdateFile();
            }
        });
    std::thread reader([&] {
        while (!done) {
            const QByteArray bytes = ReadFile(path);
            if (bytes.isEmpty())
                continue; // not written yet
            // The bytes are read once and judged from a private copy. An object on the shared path
            // would read the file again, perhaps after another save, and the failure message would
            // then show other content than was tested.
            TTempDir copy;
            TIniFile ini(copy.Write("seen.ini", bytes));
            for (int t = 0; t < 2; ++t) {
                const QString section = QStringLiteral("thread%1").arg(t);
                // A whole save holds every key up to its "last", each with its whole value.
                const int last = ini.ReadInteger(section, "last", -1);
                for (int k = 0; k <= last; ++k)
                    if (ini.ReadString(section, QStringLiteral("k%1").arg(k), "") != padding) {
                        ADD_FAILURE() << "a save mixed with another: " << bytes.left(400).toStdString();
                        return;
                    }
            }
        }
    });
    // The order matters: the reader loops until done is set, so waiting for it first would never
    // end. Setting done only after the savers have finished keeps it reading during all their
    // saves.
    for (auto& th : savers)
        th.join();
    done = true;
    reader.join();
    TIniFile back(path);
    for (int t = 0; t < 2; ++t) {
        const QString section = QStringLiteral("thread%1").arg(t);
        // The last round writes 59. Both threads' sections must be complete in the one file, which
        // shows that neither saver wrote over the keys of the other.
        EXPECT_EQ(back.ReadInteger(section, "last", -1), kSaves - 1);
        // Sixty numbered keys and "last" make 61.
        EXPECT_EQ(back.ReadSection(section).size(), kSaves + 1);
    }
    EXPECT_EQ(QDir(dir.Path()).entryList(QDir::Files | QDir::Hidden).size(), 1);
}

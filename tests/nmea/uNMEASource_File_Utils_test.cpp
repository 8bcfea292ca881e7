/*
 * Writes small files into a temporary folder and checks what CountNMEAFileLines and
 * FileContainsNMEA report about them. Write stores the bytes of a case under its own name and
 * returns the path, which goes straight to the probe. FileContainsNMEA answers through its result
 * and three out parameters, so the test compares message, sentence types and traffic types along
 * with the result.
 */
#include "TestSupport.h"
#include "uNMEASource_File_Utils.h"

#include <gtest/gtest.h>

#include <QFile>

namespace {
const QByteArray RMC = "$GPRMC,123519,A,4807.038,N,01131.000,E,022.4,084.4,230394,003.1,W*6A";
const QByteArray VDM = "!AIVDM,1,1,,B,177KQJ5000G?tO`K>RA1wUbN0TKH,0*5C";
const QByteArray BadSum = "$GPRMC,123519,A,4807.038,N,01131.000,E,022.4,084.4,230394,003.1,W*00";

// The QFile closes when it goes out of scope, which flushes the bytes before the caller opens the
// returned path.
QString Write(TTempDir& aDir, const QString& aName, const QByteArray& aData) {
    const QString path = aDir.Path() + "/" + aName;
    QFile f(path);
    f.open(QIODevice::WriteOnly);
    f.write(aData);
    return path;
}
} // namespace

TEST(NMEAFileProbes, CountLines) {
    TTempDir dir;
    struct Case {
        QByteArray Data;
        std::int64_t Lines;
    };
    // A last line without a line end still counts, and so do blank lines: "a\r\nb" gives 2, and
    // "a\n\n\nb\n" has four line ends and gives 4.
    const Case cases[] = {{"", 0}, {"a", 1}, {"a\n", 1}, {"a\r\nb", 2}, {"a\n\n\nb\n", 4}};
    int i = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Data.toStdString());
        EXPECT_EQ(CountNMEAFileLines(Write(dir, QString("f%1").arg(i++), c.Data)), c.Lines);
    }
    // -1 keeps a missing file apart from an empty one, which counts 0.
    EXPECT_EQ(CountNMEAFileLines(dir.Path() + "/missing"), -1);
}

TEST(NMEAFileProbes, FileContainsNMEA) {
    TTempDir dir;
    QByteArray junk;
    // 7919 is odd, so every run of 256 steps yields each byte value once, '$' and '!' among them.
    for (int i = 0; i < 5000; ++i)
        junk.append(static_cast<char>((i * 7919) % 256));
    // Takes out the two characters that start a sentence, so the junk cannot hold one by chance.
    junk.replace('$', 'x').replace('!', 'y');
    struct Case {
        const char* Name;
        QByteArray Data;
        bool Validate;
        bool Result;
        QString Message;
        TSentenceTypes Sentences;
        TTrafficTypes Traffic;
    };
    const Case cases[] = {
        {"recorded", RMC + "\r\n" + VDM + "\r\n$GPXXX,1*00\n", true, true, "",
         TSentenceTypes({TSentenceType::stRMC, TSentenceType::stVDM}),
         TTrafficTypes({TTrafficType::ttNMEAData, TTrafficType::ttNavigationData, TTrafficType::ttAISData})},
        {"binary junk", junk, false, false, "Geen NMEA gevonden", {}, {}},
        {"bad checksum checked", BadSum + "\n", true, false, "Geen NMEA gevonden", {}, {}},
        {"bad checksum unchecked", BadSum + "\n", false, true, "", TSentenceTypes({TSentenceType::stRMC}),
         TTrafficTypes({TTrafficType::ttNMEAData, TTrafficType::ttNavigationData})},
        {"empty", "", false, false, "Geen NMEA gevonden", {}, {}},
    };
    int i = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        // Fresh out parameters for each case, so a result left by the case before cannot satisfy
        // the checks.
        QString message;
        TTrafficTypes traffic;
        TSentenceTypes sentences;
        const QString path = Write(dir, QString("n%1.nmea").arg(i++), c.Data);
        EXPECT_EQ(FileContainsNMEA(path, c.Validate, message, traffic, sentences), c.Result);
        EXPECT_EQ(message, c.Message);
        EXPECT_EQ(sentences, c.Sentences);
        EXPECT_EQ(traffic, c.Traffic);
    }
    QString message;
    TTrafficTypes traffic;
    TSentenceTypes sentences;
    EXPECT_FALSE(FileContainsNMEA(dir.Path() + "/missing.nmea", false, message, traffic, sentences));
    EXPECT_EQ(message, "Bestand niet gevonden");
    // A folder exists but cannot be read as a file.
    EXPECT_FALSE(FileContainsNMEA(dir.Path(), false, message, traffic, sentences));
    EXPECT_EQ(message, "Fout tijdens lezen van bestand");
}

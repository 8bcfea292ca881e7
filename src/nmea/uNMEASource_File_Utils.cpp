#include "uNMEASource_File_Utils.h"

#include "uDM_Language.h"
#include "uNMEASentenceExtractor.h"

#include <QFile>
#include <QFileInfo>

#include <exception>

std::int64_t CountNMEAFileLines(const QString& aFileName) {
    QFile file(aFileName);
    if (!file.exists() || !file.open(QIODevice::ReadOnly))
        return -1;
    std::int64_t lines = 0;
    char last = '\n';
    char buffer[65536];
    for (;;) {
        const qint64 n = file.read(buffer, sizeof buffer);
        if (n < 0)
            return -1;
        if (n == 0)
            break;
        for (qint64 i = 0; i < n; ++i)
            if (buffer[i] == '\n')
                ++lines;
        last = buffer[n - 1];
    }
    if (last != '\n')
        ++lines; // a last line without line end
    return lines;
}

bool FileContainsNMEA(const QString& aFileName, bool aValidateChecksum, QString& aMessage,
                      TTrafficTypes& aTraffic, TSentenceTypes& aSentences) {
    aMessage.clear();
    aTraffic = TTrafficTypes();
    aSentences = TSentenceTypes();
    if (!QFileInfo::exists(aFileName)) {
        aMessage = EngineText(QStringLiteral("Bestand niet gevonden"));
        return false;
    }
    bool result = false;
    try {
        QFile file(aFileName);
        if (!file.open(QIODevice::ReadOnly))
            throw std::runtime_error(file.errorString().toStdString());
        TNMEASentenceExtractor extractor;
        QString sentence;
        QString discarded;
        while (!file.atEnd()) {
            QByteArray line = file.readLine();
            if (line.isEmpty() && file.error() != QFile::NoError)
                throw std::runtime_error(file.errorString().toStdString());
            while (line.endsWith('\n') || line.endsWith('\r'))
                line.chop(1);
            extractor.Append(QString::fromUtf8(line) + QLatin1Char('\r'));
            while (extractor.TryExtract(sentence)) {
                if (aValidateChecksum && !HasValidNMEAChecksum(sentence))
                    continue;
                aTraffic.Include(TTrafficType::ttNMEAData);
                const TSentenceType type = TSentenceTypeHelper::FromSentence(sentence);
                if (type != TSentenceType::stUnknown) {
                    aSentences.Include(type);
                    const TTrafficType traffic = TTrafficTypeHelper::FromSentenceType(type);
                    if (traffic != TTrafficType::ttUnknown)
                        aTraffic.Include(traffic);
                }
                result = true;
            }
            extractor.TryTakeDiscarded(discarded);
        }
        if (!result)
            aMessage = EngineText(QStringLiteral("Geen NMEA gevonden"));
        return result;
    } catch (const std::exception&) {
        aMessage = EngineText(QStringLiteral("Fout tijdens lezen van bestand"));
        return false;
    }
}

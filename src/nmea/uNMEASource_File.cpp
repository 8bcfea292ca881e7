#include "uNMEASource_File.h"

#include "uDM_NMEAEngine.h"
#include "uNMEASource_File_Utils.h"
#include "uReadingThread_File.h"

#include <QFileInfo>

namespace {

// The file kind and its reader are known from program start on, so the profile loader can
// create file sources and the engine can play them.
const bool gFileKindRegistered = [] {
    RegisterNMEASourceClass(QString::fromLatin1(TNMEASource_File::StaticClassName()),
                            [] { return std::make_unique<TNMEASource_File>(); });
    TNMEAEngine::RegisterReaderClass(
        QString::fromLatin1(TNMEASource_File::StaticClassName()), 30000,
        [](TNMEASource& aSource, const TReaderArgs& a) -> std::unique_ptr<TReadingThread> {
            const auto& file = static_cast<const TNMEASource_File&>(aSource);
            return std::make_unique<TFileReadingThread>(
                a.SourceID, a.ValidateChecksum, a.Queue, a.Filter, a.NMEATimeOut, a.OnNotify, a.OnLog,
                a.OnSentenceReceived, a.OnProgress, a.OnError, a.OnNMEATimeOut, file.Filename(),
                a.FilePlaybackSpeed, file.StartLine());
        });
    return true;
}();

} // namespace

TNMEASource_File::TNMEASource_File() {
    fStartLine = 0;
}

bool TNMEASource_File::GetAvailable() {
    return TNMEASource::GetAvailable() && FileAvailable();
}

bool TNMEASource_File::CheckConnectivity() {
    TNMEASource::CheckConnectivity();
    const bool exists = QFileInfo::exists(fFilename) && QFileInfo(fFilename).isFile();
    fFileAvailable = exists;
    // This runs on the test thread: the fields are set directly, so that no change handler of
    // the main thread runs here; the test's completion reports the outcome there.
    if (exists) {
        fNMEAAvailable = FileContainsNMEA(fFilename, Options().UseChecksumValidation(), fMessage,
                                          fDetectedTraffic, fSentenceTypes);
    } else {
        fNMEAAvailable = false;
        fMessage = QStringLiteral("File not found");
        fDetectedTraffic = TTrafficTypes();
        fSentenceTypes = TSentenceTypes();
    }
    return exists && fNMEAAvailable;
}

TJSONValue TNMEASource_File::ToJSON() const {
    TJSONValue o = TNMEASource::ToJSON();
    o["filename"] = fFilename.toStdString();
    o["startline"] = fStartLine;
    return o;
}

void TNMEASource_File::FromJSON(const TJSONValue& o) {
    TNMEASource::FromJSON(o);
    fFilename = JSONStringKey(o, "filename");
    ReadJSONInt(o, "startline", fStartLine);
    // A recording is never played at program start, whatever the file says.
    Options().SetStartWithApp(false);
}

QString TNMEASource_File::SettingsAsString() const {
    return QStringLiteral("Filename = %1").arg(fFilename);
}

#include "uNMEASource_File.h"

#include "uNMEASource_File_Utils.h"
#include "uReaderKinds.h"
#include "uReadingThread_File.h"

#include <QFileInfo>

void RegisterFileReaderClass() {
    RegisterReaderKind<TNMEASource_File>(30000, [](TNMEASource_File& aSource, const TReaderArgs& aArgs) {
        return std::make_unique<TFileReadingThread>(aArgs, aSource.Filename(), aArgs.FilePlaybackSpeed,
                                                    aSource.StartLine());
    });
}

namespace {
// The source list creates file sources through this unit, so the engine knows their reader as
// soon as the program runs.
[[maybe_unused]] const bool gFileReaderRegistered = (RegisterFileReaderClass(), true);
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

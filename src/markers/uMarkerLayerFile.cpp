#include "uMarkerLayerFile.h"

#include "uFMX.Encryption.h"
#include "uecNativeShapeHelpers.h"

#include <QFile>
#include <QFileInfo>
#include <QScopeGuard>
#include <QStringDecoder>

#include <algorithm>
#include <limits>

namespace {

const QString cMarkersID = QStringLiteral("Markers");
const QString cTag = QStringLiteral("[StartMarkers]");
const QString cBareTag = QStringLiteral("StartMarkers");
// The most records a streamed layer's list is made ready for before they arrive.
constexpr int cReservedRecords = 1 << 18;

QString DecodeWindowsLatin(const QByteArray& aBytes) {
    QStringDecoder decoder("windows-1252");
    if (!decoder.isValid())
        return QString::fromLatin1(aBytes);
    return decoder.decode(aBytes);
}

// Files come with CR LF, LF or a bare CR (old Mac editors) after each line: any of them ends
// one, in the header and in the markers alike.
bool IsLineBreak(QChar aChar) {
    return aChar == u'\n' || aChar == u'\r';
}

qsizetype LineEnd(const QString& aText, qsizetype aFrom) {
    const qsizetype size = aText.size();
    const QChar* data = aText.constData();
    for (qsizetype at = aFrom; at < size; ++at)
        if (IsLineBreak(data[at]))
            return at;
    return size;
}

// Where the next line starts after the break at aEnd (a CR LF pair is one break).
qsizetype NextLine(const QString& aText, qsizetype aEnd) {
    if (aEnd < aText.size() && aText.at(aEnd) == u'\r' && aEnd + 1 < aText.size() &&
        aText.at(aEnd + 1) == u'\n')
        return aEnd + 2;
    return aEnd + 1;
}

qsizetype LineCount(const QString& aText) {
    qsizetype count = 1;
    for (qsizetype at = LineEnd(aText, 0); at < aText.size(); at = LineEnd(aText, NextLine(aText, at)))
        ++count;
    return count;
}

QString FirstLine(const QString& aText) {
    return aText.left(LineEnd(aText, 0)).trimmed();
}

// A decoder keeps the bytes of a character that the text ends inside of for a next call that
// never comes: without this the cut-off character would be dropped without a word.
QStringDecoder WholeTextDecoder(QStringConverter::Encoding aEncoding) {
    return QStringDecoder(aEncoding, QStringConverter::Flag::Stateless);
}

// The header part of a layer text: everything before the marker tag.
qsizetype FindTag(const QString& aText, qsizetype& aTagLength) {
    qsizetype at = aText.indexOf(cTag);
    aTagLength = cTag.size();
    if (at < 0) {
        at = aText.indexOf(cBareTag);
        aTagLength = cBareTag.size();
    }
    return at;
}

QString LayerKey(const TGroupSettings& aSettings) {
    return TDM_Encryption::GetKey(aSettings.GUID().toString(QUuid::WithBraces).toUpper());
}

bool Aborted(const std::atomic<bool>* aAbort) {
    return aAbort && aAbort->load();
}

} // namespace

bool ReadLayerText(const QString& aFilename, QString& aText, QString& aError) {
    QFile file(aFilename);
    if (!file.exists()) {
        aError = QStringLiteral("File not found: %1").arg(aFilename);
        return false;
    }
    if (file.size() > cMaxMarkerLayerFileSize) {
        aError = QStringLiteral("File too large (%1 bytes): %2").arg(file.size()).arg(aFilename);
        return false;
    }
    if (!file.open(QIODevice::ReadOnly)) {
        aError = QStringLiteral("Cannot open %1: %2").arg(aFilename, file.errorString());
        return false;
    }
    return DecodeLayerBytes(file.readAll(), aFilename, aText, aError);
}

bool DecodeLayerBytes(const QByteArray& bytes, const QString& aFilename, QString& aText, QString& aError) {
    if (bytes.startsWith("\xEF\xBB\xBF")) {
        QStringDecoder decoder = WholeTextDecoder(QStringConverter::Utf8);
        aText = decoder.decode(bytes.mid(3));
        if (decoder.hasError()) {
            aError = QStringLiteral("Not valid UTF-8: %1").arg(aFilename);
            return false;
        }
        return true;
    }
    const bool le = bytes.startsWith("\xFF\xFE"), be = bytes.startsWith("\xFE\xFF");
    if (le || be) {
        if (bytes.size() % 2 != 0) {
            aError = QStringLiteral("Not valid UTF-16: %1").arg(aFilename);
            return false;
        }
        QStringDecoder decoder = WholeTextDecoder(le ? QStringConverter::Utf16LE : QStringConverter::Utf16BE);
        aText = decoder.decode(bytes.mid(2));
        // The decoder passes surrogates through unchecked: a pair cut off after its first half
        // is caught here.
        if (decoder.hasError() || (!aText.isEmpty() && aText.back().isHighSurrogate())) {
            aError = QStringLiteral("Not valid UTF-16: %1").arg(aFilename);
            return false;
        }
        return true;
    }
    QStringDecoder utf8(QStringConverter::Utf8);
    aText = utf8.decode(bytes);
    if (utf8.hasError())
        aText = DecodeWindowsLatin(bytes);
    return true;
}

std::shared_ptr<TMarkerLayerData> ParseMarkerLayer(const QString& aText, const QString& aFilename,
                                                   const std::atomic<bool>* aAbort,
                                                   const TMarkerLayerSinks& aSinks,
                                                   TMarkerLayerReading aReading) {
    const bool whole = aReading == TMarkerLayerReading::mlrWhole;
    auto data = std::make_shared<TMarkerLayerData>();
    data->Filename = aFilename;
    auto headerDone = [&] {
        if (aSinks.OnHeader)
            aSinks.OnHeader(data);
    };
    if (!FirstLine(aText).contains(cMarkersID)) {
        data->Error = QStringLiteral("Not a marker-file: %1").arg(QFileInfo(aFilename).fileName());
        headerDone();
        return data;
    }
    qsizetype tagLength = 0;
    const qsizetype tag = FindTag(aText, tagLength);
    data->HasMarkerTag = tag >= 0;
    data->Settings = std::make_unique<TGroupSettings>();
    TGroupSettings& settings = *data->Settings;
    settings.LoadFromString(tag < 0 ? aText : aText.left(tag));
    settings.Filename = aFilename;
    settings.OwnsGraphic = true;
    if (tag < 0) {
        // Without its tag a file cut off inside its header reads as a layer without markers.
        if (whole)
            data->Error =
                QStringLiteral("No marker section (\"%1\"): %2").arg(cTag, QFileInfo(aFilename).fileName());
        headerDone();
        return data;
    }

    QString markers = aText.mid(tag + tagLength).trimmed();
    const bool wholeEnciphered = settings.Encrypted && settings.Version == 0;
    const bool propsEnciphered = settings.Encrypted && settings.Version == 1;
    TCodec codec;
    if (wholeEnciphered || propsEnciphered)
        codec.SetPassword(LayerKey(settings));
    if (wholeEnciphered && !markers.isEmpty()) {
        try {
            QString plain;
            codec.DecryptString(plain, markers, QStringConverter::Utf8);
            markers = plain;
        } catch (const std::exception& e) {
            data->Error = QStringLiteral("The markers do not decipher: %1").arg(ExceptionMessage(e));
            headerDone();
            return data;
        }
    }
    // Records go out in chunks while the rest is read, unless a later line can still fail the
    // layer (enciphered properties): then all of them come at once, or none.
    const bool stream = static_cast<bool>(aSinks.OnChunk) && !propsEnciphered;
    data->ExpectedMarkers = static_cast<int>(std::min<qsizetype>(LineCount(markers), INT32_MAX));
    if (stream) {
        // The receiver gets an object of its own: nothing this thread touches afterwards.
        auto header = std::make_shared<TMarkerLayerData>();
        header->Filename = aFilename;
        header->HasMarkerTag = true;
        header->Settings = std::move(data->Settings);
        header->Complete = false;
        header->ExpectedMarkers = data->ExpectedMarkers;
        // Room for the records up front: the chunks then arrive without the ones already there
        // being moved to a larger block on the main thread. Only address space until filled;
        // a layer beyond the bound grows as it comes.
        header->Markers.reserve(static_cast<std::size_t>(std::min(data->ExpectedMarkers, cReservedRecords)));
        aSinks.OnHeader(header);
    }
    std::vector<TECMarkerRecord> chunk;
    std::vector<TECMarkerRecord>& records = stream ? chunk : data->Markers;
    qsizetype start = 0;
    const qsizetype size = markers.size();
    int lineNo = 0;
    while (start < size) {
        const qsizetype end = LineEnd(markers, start);
        const QString line = markers.mid(start, end - start).trimmed();
        start = NextLine(markers, end);
        if (line.isEmpty())
            continue;
        if (++lineNo % 1024 == 0 && Aborted(aAbort)) {
            data->Error = QStringLiteral("Operation aborted");
            data->Markers.clear();
            if (!stream)
                headerDone();
            return data;
        }
        bool lineWhole = true;
        records.push_back(ReadMarkerRecord(line, whole ? &lineWhole : nullptr));
        if (!lineWhole) {
            data->Error =
                QStringLiteral("Marker %1 is not a whole marker line: %2").arg(lineNo).arg(line.left(80));
            data->Markers.clear();
            if (!stream)
                headerDone();
            return data;
        }
        if (propsEnciphered) {
            try {
                TECShapeHelper::DecryptPropertiesText(records.back().Properties, codec);
            } catch (const std::exception& e) {
                data->Error = QStringLiteral("The properties of marker %1 do not decipher: %2")
                                  .arg(lineNo)
                                  .arg(ExceptionMessage(e));
                data->Markers.clear();
                headerDone();
                return data;
            }
        }
        if (stream && static_cast<int>(chunk.size()) >= aSinks.ChunkSize) {
            aSinks.OnChunk(std::move(chunk));
            chunk = {};
        }
    }
    if (stream) {
        if (!chunk.empty())
            aSinks.OnChunk(std::move(chunk));
    } else {
        headerDone();
    }
    return data;
}

std::shared_ptr<TMarkerLayerData> ReadMarkerLayer(const QString& aFilename, const std::atomic<bool>* aAbort,
                                                  const TMarkerLayerSinks& aSinks) {
    QString text, error;
    if (!ReadLayerText(aFilename, text, error)) {
        auto data = std::make_shared<TMarkerLayerData>();
        data->Filename = aFilename;
        data->Error = error;
        if (aSinks.OnHeader)
            aSinks.OnHeader(data);
        return data;
    }
    return ParseMarkerLayer(text, aFilename, aAbort, aSinks);
}

QString CheckMarkerLayerFile(const QString& aFilename) {
    QString text, error;
    if (!ReadLayerText(aFilename, text, error))
        return error;
    TMarkerLayerSinks drop;
    drop.OnHeader = [](const std::shared_ptr<TMarkerLayerData>&) {};
    drop.OnChunk = [](std::vector<TECMarkerRecord>&&) {};
    return ParseMarkerLayer(text, aFilename, nullptr, drop, TMarkerLayerReading::mlrWhole)->Error;
}

TMarkerLayerBuilder::TMarkerLayerBuilder(std::shared_ptr<TMarkerLayerData> aData, TMarkerMap& aMap,
                                         const TMarkerLayerHandlers& aHandlers)
    : fData(std::move(aData)), fMap(aMap), fHandlers(aHandlers) {}

TECShapes* TMarkerLayerBuilder::Begin() {
    if (!fData || !fData->Settings || !fData->Error.isEmpty()) {
        fDone = true;
        return nullptr;
    }
    fSettings = GroupSettingsList().Add(std::move(fData->Settings));
    // Every layer of a kind goes into the kind's one group: hiding, searching and the cluster
    // colours find a kind's markers by that name.
    fGroup = fMap.Group(TGroupTypeHelper::ToString(fSettings->GroupType()));
    fSettings->AssignEvents(fHandlers.OnMarkerClick, fHandlers.OnMarkerDblClick, fHandlers.OnMarkerRightClick,
                            fHandlers.OnMarkerMouseOver, fHandlers.OnMarkerBeforeDraw,
                            fHandlers.OnMarkerAfterDraw, fHandlers.OnMarkerGetScale);
    if (TClusterSettings* cluster = fSettings->ClusterSettings())
        cluster->AssignEvents(fHandlers.OnAddShapeToCluster, fHandlers.OnDrawCluster,
                              fHandlers.OnMouseOverCluster, fHandlers.OnMouseOutCluster,
                              fHandlers.OnColorSizeCluster);
    if (fSettings->HasLabelSettings())
        fSettings->LabelsVisible = true;
    fSettings->AssignGroup(fGroup);
    // The markers an earlier layer of the kind put there take this layer's style as well.
    fRestyleEnd = fGroup->Markers().Count();
    fDone = fData->Complete && fData->Markers.empty() && fRestyleEnd == 0;
    return fGroup;
}

void TMarkerLayerBuilder::StyleMarkers(int aFrom, int aTo) {
    TECShapeList& list = fGroup->Markers();
    fGroup->BeginUpdate();
    for (int i = aFrom; i < aTo; ++i) {
        TECShapeMarker* marker = list.getMarker(i);
        fSettings->AssignMarker(marker);
        fSettings->AssignImageToMarker(marker, TECShapeHelper::GetImageIndex(*marker));
        // A layer's marker has no angle of its own: its picture or symbol stays level on a
        // turned chart, as its label does. A picture drawn for the marker itself (a light's
        // sectors, which lie at bearings) keeps the turn it was given.
        if (!marker->OwnsGraphic() || marker->Graphic().isNull())
            marker->SetRotation(false);
    }
    fGroup->EndUpdate();
}

bool TMarkerLayerBuilder::AddSlice(int aCount) {
    if (fDone || !fGroup)
        return false;
    if (fRestyled < fRestyleEnd) {
        const int to = fRestyled + std::min(std::max(aCount, 1), fRestyleEnd - fRestyled);
        StyleMarkers(fRestyled, to);
        fRestyled = to;
        fDone = fRestyled >= fRestyleEnd && fData->Complete && fData->Markers.empty();
        return !fDone;
    }
    const int available = static_cast<int>(fData->Markers.size());
    if (fNext >= available) { // the rest is still being read
        fDone = fData->Complete;
        return !fDone;
    }
    const int total = std::max(fData->Complete ? available : fData->ExpectedMarkers, available);
    const int count = std::min(std::max(aCount, 1), available - fNext);
    TECShapeList& list = fGroup->Markers();
    const std::weak_ptr<int> alive = fGroup->AliveToken();
    const int before = list.Count();
    // The markers are made with the layer's z and styled in the same update bracket of the
    // group, so what the map keeps for drawing the group (its drawing order by z and where the
    // markers are) meets each slice once, styled and in order behind the markers already
    // there, and takes it in as it is. Made with z 0 and given the layer's z after, every
    // slice would break that order, and the map would sort the whole group again each time.
    TECMarkerRecord* records = fData->Markers.data() + fNext;
    for (int i = 0; i < count; ++i)
        records[i].ZIndex = fSettings->ZIndex; // the layer's style sets it on each marker anyway
    TECShapes* group = fGroup;
    group->BeginUpdate();
    const auto closeBracket = qScopeGuard([group, &alive] {
        if (!alive.expired()) // else the group went with its bracket
            group->EndUpdate();
    });
    const bool goOn = list.AddMarkers(records, count, fNext, total);
    if (alive.expired()) { // the group went away inside the loading hook
        fGroup = nullptr;
        fDone = true;
        return false;
    }
    const int after = list.Count();
    StyleMarkers(before, after);
    fNext += after - before;
    if (!goOn || (fData->Complete && fNext >= available))
        fDone = true;
    return !fDone;
}

TECShapes* LoadMarkers(const QString& aFilename, TMarkerMap* aMap, const TMarkerLayerHandlers& aHandlers) {
    if (!aMap || !IsMarkerFile(aFilename))
        return nullptr;
    std::shared_ptr<TMarkerLayerData> data = ReadMarkerLayer(aFilename);
    if (!data->Error.isEmpty())
        throw EQuillError(data->Error);
    TMarkerLayerBuilder builder(data, *aMap, aHandlers);
    TECShapes* group = builder.Begin();
    while (builder.AddSlice(std::numeric_limits<int>::max())) {
    }
    return builder.Group() ? builder.Group() : group;
}

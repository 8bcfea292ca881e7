#pragma once

// Marker layer files: a first line holding "Markers", the layer's header (its group settings,
// see TGroupSettings::GetToText), then a "[StartMarkers]" line (or the bare word) and one
// marker per line in the map's marker text form.
//
// Loading runs in two halves. ReadMarkerLayer reads, deciphers and parses a file into plain
// data (the header's settings object and one record per marker) and touches nothing shared:
// it runs on a worker thread. TMarkerLayerBuilder then makes the markers on the main thread
// in slices of a given size, each slice in one update bracket and styled by the layer's own
// settings, so the event loop keeps turning between slices.
//
// All layers of one kind share one group, named by the kind's keyword. The layer loaded last
// styles the group and every marker in it, the earlier layers' markers included, and its
// settings become the group's data.
//
// Bad input never crashes or half-loads silently: a file that is not a marker layer, too big,
// not in a valid encoding, or whose enciphered part does not decipher gives a clear error
// text for that layer.

#include "uECCluster.h"
#include "uECShapes.h"
#include "uGroupSettings.h"
#include "uMarkerFiles.h" // recognising layer files and reading single header values

#include <QString>

#include <atomic>
#include <functional>
#include <memory>
#include <vector>

// What a marker layer needs of the map: its shape groups by name.
class TMarkerMap {
public:
    virtual ~TMarkerMap() = default;
    // The group of that name, made empty when there is none.
    virtual TECShapes* Group(const QString& aName) = 0;
    virtual TECShapes* FindGroup(const QString& aName) const = 0;
    // While held, the groups' changes ask for no paint of the map; the last release asks for
    // one if anything changed. A map that paints nothing itself needs neither.
    virtual void HoldGroupPaints() {}
    virtual void ReleaseGroupPaints() {}
};

// The handlers a layer's markers and clusters may receive; any may be empty.
struct TMarkerLayerHandlers {
    TOnShapeEvent OnMarkerClick, OnMarkerDblClick, OnMarkerRightClick, OnMarkerMouseOver;
    TOnDrawShape OnMarkerBeforeDraw, OnMarkerAfterDraw;
    TOnGetScale OnMarkerGetScale = nullptr;
    TOnAddShapeToCluster OnAddShapeToCluster;
    TOnDrawCluster OnDrawCluster;
    TOnClusterEvent OnMouseOverCluster, OnMouseOutCluster;
    TOnColorSizeCluster OnColorSizeCluster;
};

// Largest layer file read (a bigger one is refused before it is read).
inline constexpr qint64 cMaxMarkerLayerFileSize = 256ll * 1024 * 1024;

// The whole text of a layer file: a byte-order mark selects UTF-8 or UTF-16; without one the
// text is UTF-8 when it is valid UTF-8 and Windows Latin otherwise. False with a reason.
bool ReadLayerText(const QString& aFilename, QString& aText, QString& aError);
// The same for bytes already read; aFilename only names the file in the error.
bool DecodeLayerBytes(const QByteArray& aBytes, const QString& aFilename, QString& aText, QString& aError);

// One layer file read into plain data.
struct TMarkerLayerData {
    QString Filename;
    QString Error;                            // empty when the file was read
    std::unique_ptr<TGroupSettings> Settings; // from the header
    bool HasMarkerTag = false;
    std::vector<TECMarkerRecord> Markers;
    // False while the records still come in chunks; ExpectedMarkers: at most this many.
    bool Complete = true;
    int ExpectedMarkers = 0;
    // The builder is waiting for more records (read, not yet arrived).
    bool Waiting(int aMade) const { return !Complete && aMade >= static_cast<int>(Markers.size()); }
};

// Where a reader hands a layer over as it goes: the header's data first (the settings, any
// error), then the records in chunks, which belong after the ones already given. Without
// OnChunk everything comes in one piece through OnHeader (and the return value).
struct TMarkerLayerSinks {
    std::function<void(const std::shared_ptr<TMarkerLayerData>&)> OnHeader;
    std::function<void(std::vector<TECMarkerRecord>&&)> OnChunk;
    int ChunkSize = 4096;
};

// How much of the form a layer's text must keep to. Loading takes a file as the map
// component does: a marker line it cannot read gives a marker with the form's defaults, and a
// file without a marker tag an empty layer, so a file edited by hand still loads. A file that
// is to replace a layer (a download) must be read whole: a marker tag, and every marker line
// whole (ReadMarkerRecord's aWhole); a file cut off anywhere, or a page that is no layer,
// fails on one of those.
enum class TMarkerLayerReading { mlrLoad, mlrWhole };

// Any thread. Stops early (with the error "Operation aborted") when aAbort becomes true.
std::shared_ptr<TMarkerLayerData> ReadMarkerLayer(const QString& aFilename,
                                                  const std::atomic<bool>* aAbort = nullptr,
                                                  const TMarkerLayerSinks& aSinks = {});
// The same from a text already in memory.
std::shared_ptr<TMarkerLayerData>
ParseMarkerLayer(const QString& aText, const QString& aFilename, const std::atomic<bool>* aAbort = nullptr,
                 const TMarkerLayerSinks& aSinks = {},
                 TMarkerLayerReading aReading = TMarkerLayerReading::mlrLoad);
// Any thread: empty when aFilename is a layer file that the loader reads whole (mlrWhole),
// otherwise why not. The markers are read and dropped as they come.
QString CheckMarkerLayerFile(const QString& aFilename);

// Main thread: makes one read layer's group and markers.
class TMarkerLayerBuilder {
public:
    TMarkerLayerBuilder(std::shared_ptr<TMarkerLayerData> aData, TMarkerMap& aMap,
                        const TMarkerLayerHandlers& aHandlers);
    // Takes the settings into GroupSettingsList, finds the layer's group and styles it.
    TECShapes* Begin();
    // Restyles up to aCount of the markers the group already held, or makes and styles up to
    // aCount further markers of those arrived; false once all are made or the group's loading
    // hook cancelled.
    bool AddSlice(int aCount);
    bool Done() const { return fDone; }
    TECShapes* Group() const { return fGroup; }
    TGroupSettings* Settings() const { return fSettings; }
    int Made() const { return fNext; }

private:
    void StyleMarkers(int aFrom, int aTo);

    std::shared_ptr<TMarkerLayerData> fData;
    TMarkerMap& fMap;
    TMarkerLayerHandlers fHandlers;
    TECShapes* fGroup = nullptr;
    TGroupSettings* fSettings = nullptr;
    int fNext = 0;
    int fRestyled = 0, fRestyleEnd = 0; // the markers held before this layer
    bool fDone = false;
};

// Reads and loads a layer in one go on the main thread. Null when aMap is null or the file is
// not a marker file; raises EQuillError with the reason for a file that cannot be loaded.
TECShapes* LoadMarkers(const QString& aFilename, TMarkerMap* aMap, const TMarkerLayerHandlers& aHandlers);

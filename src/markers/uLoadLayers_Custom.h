#pragma once

// The base of the layer loader: its events, the abort flag and the test mode, and the check
// of the arguments that every load runs first.

#include "uLoggingTypes.h"
#include "uMarkerLayerFile.h"
#include "uMarkerTypes.h"

#include <functional>

class TLayer;
class TLayers;

class TLoadLayers_Custom : public TObject {
public:
    using TLogEvent = std::function<void(const QString& aValue, TLogLevel aLevel)>;
    using TTestGroupTypesEvent = std::function<void(TObject* Sender, TGroupTypes& aGroupTypes)>;
    using TNotifyEvent = std::function<void(TObject* Sender)>;
    using TBeforeLoadLayerEvent = std::function<void(TObject* Sender, TLayer* aLayer, bool& aCancel)>;
    using TLayerEvent = std::function<void(TObject* Sender, TLayer* aLayer)>;
    using TProgressEvent = std::function<void(TObject* Sender, float aMax, float aValue)>;

    ~TLoadLayers_Custom() override = default;

    const QString& ErrorMsg() const { return fErrorMsg; }
    bool TestModus = false;
    // The language every loaded layer is given (the program's general language setting).
    TLanguage Language = TLanguage::lngDutch;

    TLogEvent OnLog;
    TTestGroupTypesEvent OnRequestTestGroupTypes;
    TNotifyEvent OnError, OnBeforeLoadLayers, OnAfterLoadLayers, OnAbort;
    TBeforeLoadLayerEvent OnBeforeLoadLayer;
    TLayerEvent OnAfterLoadLayer;
    TProgressEvent OnProgress;
    // Handed to every layer's markers and clusters.
    TMarkerLayerHandlers Handlers;

    void Abort() {
        fAbort = true;
        SetAbort();
    }
    bool Aborting() const { return fAbort; }
    void Log(const QString& aValue, TLogLevel aLevel) const;
    void ReportError(const QString& aMsg);
    // True when every layer went well and nothing was aborted.
    virtual bool LoadLayers(TMarkerMap* aMap, TLayers* aLayers);

protected:
    virtual void SetAbort() = 0;
    std::atomic<bool> fAbort{false};
    TGroupTypes fTestGroupTypes;

private:
    QString fErrorMsg;
};

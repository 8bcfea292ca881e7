#pragma once

// The source kinds whose readers live in the engine: their settings and file keys.

#include "uNMEASource.h"

#define QFMX_SOURCE_CLASS(Name)                                                                              \
public:                                                                                                      \
    static const char* StaticClassName() {                                                                   \
        return #Name;                                                                                        \
    }                                                                                                        \
    const char* ClassName() const override {                                                                 \
        return #Name;                                                                                        \
    }

class TNMEASource_TCP : public TNMEASource {
    QFMX_SOURCE_CLASS(TNMEASource_TCP)
    TJSONValue ToJSON() const override;
    void FromJSON(const TJSONValue& aJSONObject) override;
    QString SettingsAsString() const override;
    QString fHost;
    int fPort = 0;
    bool fAutoReconnect = false;
};

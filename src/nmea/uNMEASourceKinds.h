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

// The TCP kind has a unit of its own; whoever knows the kinds knows it too.
#include "uNMEASource_TCP.h"

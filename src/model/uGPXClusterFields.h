#pragma once

// The cluster settings a GPX file of notes carries, in the order the file lists them: one
// table for the GPX writer, the GPX reader and the mapper between a collection's settings and
// the document, so no list of them is written out twice.

#include "uClusterSettings.h"
#include "uGPXDocument.h"

#include <cstdint>

enum class TGPXClusterFieldKind {
    gcfColor, // "#AARRGGBB", always written
    gcfInt,   // decimal, always written; the collection keeps it in the width of its member
    gcfBool,  // "true"/"false", always written
    gcfStyle, // the style's number as text, written when not blank (the document's Style)
};

struct TGPXClusterField {
    const char* Key;
    TGPXClusterFieldKind Kind;
    // The value in the document and in the collection's settings, as a number (not used for
    // the style, whose document value is its text).
    std::int64_t (*Get)(const TGPXClusterSettings&);
    void (*Set)(TGPXClusterSettings&, std::int64_t);
    std::int64_t (*GetSettings)(const TClusterSettings&);
    void (*SetSettings)(TClusterSettings&, std::int64_t);
};

extern const TGPXClusterField cGPXClusterFields[17];

#pragma once

// Process-wide format settings for machine-readable numbers and dates in files and web data,
// and the two output settings the log and the display strings use. Each is made on first use
// (so that no other unit's start-up order matters), never changes afterwards and may be read
// from any thread.

#include "uFormatSettings.h"

// The running locale with "." as decimal and "," as thousand separator.
const TFormatSettings& FS_Input();
// The running locale with dates "yyyy-mm-dd" and times "hh:nn" ("-" and ":").
const TFormatSettings& FS_Date();
// The running locale with dates "dd-mm-yyyy", as the remote chart-area catalogue writes them.
const TFormatSettings& FS_Date_Zevro_AreaCatalog();

namespace uSharedFormatSettings {
const TFormatSettings& FS_Output_NL(); // nl-NL
const TFormatSettings& FS_Output_EN(); // en-US, used for the log's start banner
} // namespace uSharedFormatSettings

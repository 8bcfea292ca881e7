#pragma once

// Log levels and the log sink of the boat-data engine: its readers, consumers and the port
// scanner report at two levels only, apart from the levels of the application log.

#include <QString>

#include <functional>

enum class TEngineLogLevel { llNormal, llDetailed };

using TLogProc = std::function<void(const QString& aMsg, TEngineLogLevel aLogLevel)>;

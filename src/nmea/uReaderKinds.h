#pragma once

// Which reader the engine creates for a source: every source kind registers one factory under
// its class name, with its no-data time-out (0: none), from its own unit at program start:
//
//   void RegisterTcpReaderClass() {
//       RegisterReaderKind<TNMEASource_TCP>(30000, [](TNMEASource_TCP& aSource, const TReaderArgs& aArgs) {
//           return std::make_unique<TTcpReadingThread>(aArgs, aSource.Host(), aSource.Port());
//       });
//   }
//   namespace { [[maybe_unused]] const bool gRegistered = (RegisterTcpReaderClass(), true); }
//
// The source list makes every kind through its unit, so each registration is linked in and
// has run before the first source starts. Registering a class name again replaces its reader
// (tests and benchmarks put their own in); that happens on the main thread only.

#include "uReadingThread.h"

#include <QString>

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>

class TNMEASource;

using TReaderFactory =
    std::function<std::unique_ptr<TReadingThread>(TNMEASource& aSource, const TReaderArgs& aArgs)>;

struct TReaderKind {
    std::uint32_t NoDataTimeOut = 0;
    TReaderFactory Factory;
};

void RegisterReaderKind(const QString& aSourceClassName, std::uint32_t aNoDataTimeOut,
                        TReaderFactory aFactory);
// The reader of aSourceClassName, or nothing for a kind without one.
std::optional<TReaderKind> FindReaderKind(const QString& aSourceClassName);

// The same for the source class TSource: aMake gets the source as a TSource.
template <typename TSource, typename F> void RegisterReaderKind(std::uint32_t aNoDataTimeOut, F aMake) {
    RegisterReaderKind(
        QString::fromLatin1(TSource::StaticClassName()), aNoDataTimeOut,
        [make = std::move(aMake)](TNMEASource& aSource, const TReaderArgs& aArgs)
            -> std::unique_ptr<TReadingThread> { return make(static_cast<TSource&>(aSource), aArgs); });
}

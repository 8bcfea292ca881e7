#pragma once

#include "uSentenceTypes.h"
#include "uTrafficTypes.h"

#include <QString>

#include <functional>

using THostExistsCallback = std::function<void(bool aResult, const QString& aMessage)>;
using TNMEACallback = std::function<void(bool aResult, const QString& aMessage, TTrafficTypes aTraffic,
                                         TSentenceTypes aSentences)>;

// How long HostTransmitsNMEA listens, from just after the connection.
inline constexpr int HostTransmitsNMEAListenMs = 10000;

// Can a connection be made to aHost:aPort (2 s connect time-out per attempt)?
bool HostExists(const QString& aHost, int aPort, QString& aMessage);
// Does the server send NMEA while listened to for aListenMs, and which sentence and traffic
// types? The listening time is a parameter so that tests need not wait ten seconds.
bool HostTransmitsNMEA(const QString& aHost, int aPort, QString& aMessage, TTrafficTypes& aTraffic,
                       TSentenceTypes& aSentences, int aListenMs = HostTransmitsNMEAListenMs);

// Run the probe on the global thread pool and the callback on the main thread; the task
// waits until the callback has run.
void HostExists_Async(const QString& aHost, int aPort, THostExistsCallback aCallback);
void HostTransmitsNMEA_Async(const QString& aHost, int aPort, TNMEACallback aCallback,
                             int aListenMs = HostTransmitsNMEAListenMs);

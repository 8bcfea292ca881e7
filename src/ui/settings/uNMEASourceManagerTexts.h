#pragma once

// What the source manager writes about a source: the status line of its list item, the texts
// of a test's diagnosis, the delivery options a test chooses and the cleaning of a typed TCP
// port. Plain functions over the sources, so that the frame only places their results.

#include "uNMEASource.h"

#include <QString>

class TNMEASource;

// The text the user reads for a test's diagnosis (empty for "NMEA found").
QString ConnectivityStatusToLocalText(TConnectivityDiagCode aCode);

// The status line of a source's list item: its text and whether it is an error (red).
struct TSourceStatusLine {
    QString Detail;
    bool IsError = false;
};
// aOK: the source's own availability as the caller found it.
TSourceStatusLine SourceStatusLine(TNMEASource& aSource, bool aOK);

// The delivery options a successful test sets, from what was asked before the test and what
// the test saw.
struct TDeliveryChoice {
    bool Navigation = false;
    bool AIS = false;
    bool NavigationFromVDO = false;
};
TDeliveryChoice ChooseDeliveryAfterTest(bool aRequestedNav, bool aRequestedAIS, TTrafficTypes aDetected,
                                        TSentenceTypes aSeen);

// A TCP port field as the user typed it: a number outside 0..65535 becomes the nearest end,
// a text that is no number loses its last character. aChanged tells whether the text changed.
QString CleanTCPPortText(const QString& aText, bool& aChanged);

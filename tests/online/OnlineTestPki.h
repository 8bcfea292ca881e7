#pragma once

// One throw-away authority for every TLS server of the online tests, in one test program: the
// TLS defaults hold one list of authorities, so two of their own would replace each other.
// The server certificate names each loopback address the tests listen on.

#include "LoopbackPki.h"

inline TLoopbackPki& Pki() {
    static TLoopbackPki pki(QStringLiteral("Online Test CA"),
                            {"127.65.10.1", "127.65.10.2", "127.65.10.3", "127.65.10.4", "127.65.10.5",
                             "127.65.10.6", "127.65.10.7", "127.65.11.1", "127.65.11.2", "127.65.11.3",
                             "127.65.11.5", "127.65.11.6", "127.65.12.1", "127.65.12.2", "127.65.12.3",
                             "127.65.12.4", "127.65.12.5", "127.65.12.6", "127.65.12.7", "127.0.0.1"});
    return pki;
}

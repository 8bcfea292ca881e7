#pragma once

// A throw-away certificate authority and one server certificate for loopback addresses, made
// with the openssl tool (through RunTool) into a temporary folder; the authority joins the TLS
// defaults of Qt's requests, so the program's own certificate checks stay on against the test
// servers. Tests that use it link Qt Network.

#include "TestSupport.h"

#include <QSslCertificate>
#include <QSslConfiguration>
#include <QStringList>

struct TLoopbackPki {
    TTempDir Dir;
    bool Ok = false;
    QString Cert, Key, CaCert;

    TLoopbackPki(const QString& aCaName, const QStringList& aAddresses) {
        const auto run = [](const QStringList& aArgs) { return RunTool(QStringLiteral("openssl"), aArgs); };
        QStringList san;
        for (const QString& address : aAddresses)
            san << QStringLiteral("IP:") + address;
        Dir.Write(QStringLiteral("ext.cnf"), (QStringLiteral("subjectAltName=") + san.join(u',')).toUtf8());
        const QString ec = QStringLiteral("ec");
        Ok = run({"req", "-x509", "-newkey", ec, "-pkeyopt", "ec_paramgen_curve:prime256v1", "-nodes",
                  "-keyout", Dir.File("ca.key"), "-out", Dir.File("ca.crt"), "-subj", "/CN=" + aCaName,
                  "-days", "2"}) &&
             run({"req", "-newkey", ec, "-pkeyopt", "ec_paramgen_curve:prime256v1", "-nodes", "-keyout",
                  Dir.File("srv.key"), "-out", Dir.File("srv.csr"), "-subj", "/CN=" + aAddresses.value(0)}) &&
             run({"x509", "-req", "-in", Dir.File("srv.csr"), "-CA", Dir.File("ca.crt"), "-CAkey",
                  Dir.File("ca.key"), "-CAcreateserial", "-out", Dir.File("srv.crt"), "-days", "2",
                  "-extfile", Dir.File("ext.cnf")});
        Cert = Dir.File("srv.crt");
        Key = Dir.File("srv.key");
        CaCert = Dir.File("ca.crt");
        if (Ok) {
            QSslConfiguration config = QSslConfiguration::defaultConfiguration();
            // An explicit list rather than an addition: with the system's authorities loaded on
            // demand, the first handshakes made at once on several threads now and then missed
            // the added authority.
            config.setCaCertificates(QSslConfiguration::systemCaCertificates() +
                                     QSslCertificate::fromPath(CaCert));
            QSslConfiguration::setDefaultConfiguration(config);
        }
    }
    // Another authority, trusted by nobody: a server certificate of its own fails the checks.
    bool MakeUntrustedCa(const QString& aName, QString& aCertificate) {
        aCertificate = Dir.File("other.crt");
        return RunTool(QStringLiteral("openssl"),
                       {"req", "-x509", "-newkey", "ec", "-pkeyopt", "ec_paramgen_curve:prime256v1", "-nodes",
                        "-keyout", Dir.File("other.key"), "-out", aCertificate, "-subj", "/CN=" + aName,
                        "-days", "2"});
    }
};

/*
 * Decides whether a downloaded installer is accepted. Check runs the steps in a fixed order: the
 * signature over the whole file, then the package fields read by dpkg-deb, then the package name
 * and the version. The signature comes first so that dpkg-deb is started only on a file that
 * passed it. The steps share no state; each returns a bool and leaves its reason in an error text,
 * which Check gathers in the verdict.
 */
#include "uInstallerCheck.h"

#include "uFormat.h"

#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QRegularExpression>

#include <openssl/evp.h>
#include <openssl/pem.h>

#include <memory>

namespace {

constexpr int cEd25519KeyBytes = 32;
constexpr int cEd25519SignatureBytes = 64;
// VerifyFile reads the whole installer into memory, so this also bounds the memory a check takes.
constexpr qint64 cMaxInstallerBytes = 1024LL * 1024 * 1024;

struct TKeyFree {
    void operator()(EVP_PKEY* aKey) const { EVP_PKEY_free(aKey); }
};
struct TContextFree {
    void operator()(EVP_MD_CTX* aContext) const { EVP_MD_CTX_free(aContext); }
};
using TKey = std::unique_ptr<EVP_PKEY, TKeyFree>;

// Takes the key in two forms, told apart by the PEM header: anything that does not begin with
// "-----BEGIN" is read as base64 of the raw key. A null result always comes with aError set.
TKey ReadKey(const QString& aPublicKey, QString& aError) {
    const QByteArray text = aPublicKey.trimmed().toLatin1();
    if (text.isEmpty()) {
        aError = QStringLiteral("no signing key configured");
        return nullptr;
    }
    TKey key;
    if (text.startsWith("-----BEGIN")) {
        std::unique_ptr<BIO, decltype(&BIO_free)> bio(
            BIO_new_mem_buf(text.constData(), static_cast<int>(text.size())), BIO_free);
        key.reset(PEM_read_bio_PUBKEY(bio.get(), nullptr, nullptr, nullptr));
        // The PEM reader accepts public keys of other algorithms too, so the kind is checked here;
        // the raw form is bound to Ed25519 by its call.
        if (key && EVP_PKEY_get_id(key.get()) != EVP_PKEY_ED25519)
            key.reset();
    } else {
        const auto raw = QByteArray::fromBase64Encoding(text, QByteArray::AbortOnBase64DecodingErrors);
        if (raw && raw.decoded.size() == cEd25519KeyBytes)
            key.reset(EVP_PKEY_new_raw_public_key(
                EVP_PKEY_ED25519, nullptr, reinterpret_cast<const unsigned char*>(raw.decoded.constData()),
                static_cast<std::size_t>(raw.decoded.size())));
    }
    if (!key)
        aError = QStringLiteral("the signing key is no Ed25519 public key");
    return key;
}

// The size tells the two forms apart: 64 bytes are taken as the raw signature, while the base64
// text of 64 bytes has 88 characters. Trimming allows for a line end after the text. An empty
// result means neither form fitted.
QByteArray SignatureBytes(const QByteArray& aSignature) {
    if (aSignature.size() == cEd25519SignatureBytes)
        return aSignature;
    const auto decoded =
        QByteArray::fromBase64Encoding(aSignature.trimmed(), QByteArray::AbortOnBase64DecodingErrors);
    return decoded && decoded.decoded.size() == cEd25519SignatureBytes ? decoded.decoded : QByteArray();
}

} // namespace

bool TInstallerCheck::VerifySignature(const QByteArray& aData, const QByteArray& aSignature,
                                      const QString& aPublicKey, QString& aError) {
    const TKey key = ReadKey(aPublicKey, aError);
    if (!key)
        return false;
    const QByteArray signature = SignatureBytes(aSignature);
    if (signature.isEmpty()) {
        aError = QStringLiteral("the signature file holds no Ed25519 signature");
        return false;
    }
    std::unique_ptr<EVP_MD_CTX, TContextFree> context(EVP_MD_CTX_new());
    // Ed25519 does its own hashing, so the digest argument has to be null and the data goes in
    // with one EVP_DigestVerify call instead of piece by piece.
    if (!context || EVP_DigestVerifyInit(context.get(), nullptr, nullptr, nullptr, key.get()) != 1) {
        aError = QStringLiteral("the signature check could not be started");
        return false;
    }
    const int result = EVP_DigestVerify(
        context.get(), reinterpret_cast<const unsigned char*>(signature.constData()),
        static_cast<std::size_t>(signature.size()), reinterpret_cast<const unsigned char*>(aData.constData()),
        static_cast<std::size_t>(aData.size()));
    // OpenSSL gives 1 for a match, 0 for a mismatch and possibly a negative value for other
    // errors, so a plain test for non-zero would let an error pass.
    if (result != 1) {
        aError = QStringLiteral("the signature does not match the file");
        return false;
    }
    return true;
}

// Both sizes are checked before anything is read. 4096 bytes leave ample room for a signature of
// 64 raw bytes or 88 base64 characters.
bool TInstallerCheck::VerifyFile(const QString& aFilename, const QString& aSignatureFile,
                                 const QString& aPublicKey, QString& aError) {
    QFile file(aFilename);
    QFile signature(aSignatureFile);
    if (!file.open(QIODevice::ReadOnly) || file.size() > cMaxInstallerBytes) {
        aError = Format("cannot read %s", {aFilename});
        return false;
    }
    if (!signature.open(QIODevice::ReadOnly) || signature.size() > 4096) {
        aError = Format("cannot read %s", {aSignatureFile});
        return false;
    }
    return VerifySignature(file.readAll(), signature.readAll(), aPublicKey, aError);
}

bool TInstallerCheck::ReadPackageFields(const QString& aFilename, QString& aPackage, QString& aVersion,
                                        QString& aError) {
    QProcess dpkg;
    // An argument list, no shell; "--" ends the options whatever the file is called.
    dpkg.start(QStringLiteral("dpkg-deb"),
               {QStringLiteral("--field"), QStringLiteral("--"), QFileInfo(aFilename).absoluteFilePath(),
                QStringLiteral("Package"), QStringLiteral("Version")});
    // The wait of 30 seconds also fails when dpkg-deb could not be started. Only a process that is
    // still running is killed, and the second wait lets it end before the QProcess object goes.
    if (!dpkg.waitForFinished(30000) || dpkg.exitStatus() != QProcess::NormalExit || dpkg.exitCode() != 0) {
        if (dpkg.state() != QProcess::NotRunning) {
            dpkg.kill();
            dpkg.waitForFinished();
        }
        aError = Format("%s is no readable Debian package", {aFilename});
        return false;
    }
    aPackage.clear();
    aVersion.clear();
    // Asked for several fields, dpkg-deb prints one "Name: value" line for each. "Package:" and
    // "Version:" both have 8 characters, hence mid(8).
    for (const QString& line : QString::fromUtf8(dpkg.readAllStandardOutput()).split(QLatin1Char('\n'))) {
        if (line.startsWith(QLatin1String("Package:")))
            aPackage = line.mid(8).trimmed();
        else if (line.startsWith(QLatin1String("Version:")))
            aVersion = line.mid(8).trimmed();
    }
    if (aPackage.isEmpty() || aVersion.isEmpty()) {
        aError = Format("%s names no package or version", {aFilename});
        return false;
    }
    return true;
}

// The numbers are compared whole: for 5.2 the versions "5.2", "1:5.2-3" and "5.2.1" match, "5.20"
// gives a minor of 20 and fails, and "5.2rc1" does not fit the form.
bool TInstallerCheck::VersionMatches(const QString& aVersion, int aMajor, int aMinor) {
    static const QRegularExpression form(QStringLiteral("^(?:\\d+:)?(\\d+)\\.(\\d+)(?:$|[.+~-])"));
    const auto match = form.match(aVersion);
    return match.hasMatch() && match.captured(1).toInt() == aMajor && match.captured(2).toInt() == aMinor;
}

TInstallerVerdict TInstallerCheck::Check(const QString& aFilename, const QString& aSignatureFile,
                                         const QString& aPublicKey, int aMajor, int aMinor) {
    TInstallerVerdict verdict;
    if (!VerifyFile(aFilename, aSignatureFile, aPublicKey, verdict.Error)) {
        verdict.Refusal = TInstallerRefusal::irSignature;
        return verdict;
    }
    // Set ahead of the package steps so that each early return below carries it; irNone and
    // Accepted are set only after the last check.
    verdict.Refusal = TInstallerRefusal::irPackage;
    QString package;
    if (!ReadPackageFields(aFilename, package, verdict.Version, verdict.Error))
        return verdict;
    if (package != PackageName()) {
        verdict.Error = Format("the package is '%s', not '%s'", {package, PackageName()});
        return verdict;
    }
    if (!VersionMatches(verdict.Version, aMajor, aMinor)) {
        verdict.Error =
            Format("the package has version %s, not the announced %d.%d", {verdict.Version, aMajor, aMinor});
        return verdict;
    }
    verdict.Refusal = TInstallerRefusal::irNone;
    verdict.Accepted = true;
    return verdict;
}

bool TInstallerCheck::CheckInstaller(const QString& aFilename, const QString& aSignatureFile,
                                     const QString& aPublicKey, int aMajor, int aMinor, QString& aError) {
    const TInstallerVerdict verdict = Check(aFilename, aSignatureFile, aPublicKey, aMajor, aMinor);
    aError = verdict.Error;
    return verdict.Accepted;
}

// A ".." is refused anywhere, so "a..b.deb" fails too. A leading "-" could be read as an option by
// a command given the name, and a zero character would end the name early in C functions.
bool TInstallerCheck::IsPlainDownloadName(const QString& aName) {
    return !aName.isEmpty() && !aName.contains(QLatin1Char('/')) && !aName.contains(QLatin1Char('\\')) &&
           !aName.contains(QLatin1Char(':')) && !aName.contains(QLatin1String("..")) &&
           !aName.startsWith(QLatin1Char('-')) && !aName.startsWith(QLatin1Char('.')) &&
           !aName.contains(QChar(0));
}

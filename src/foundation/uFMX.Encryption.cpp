/*
 * Enciphers texts and files with AES-128 in CFB mode and deciphers them again. TDM_Encryption is
 * the entry point: each of its calls makes a module of its own, gives the password to the codec
 * and runs one operation. TCodec turns the password into a key, puts a nonce in front of the
 * message and leaves the cipher work to TCfbStream; texts travel as Base64, files as raw bytes.
 * The text mixed into GetKey is shared by the whole process and guarded by a mutex.
 */
#include "uFMX.Encryption.h"

#include "uFileUtils.h"

#include <QCryptographicHash>
#include <QFile>
#include <QStringDecoder>
#include <QStringEncoder>

#include <openssl/evp.h>
#include <openssl/rand.h>

#include <algorithm>
#include <cstring>
#include <memory>
#include <mutex>

namespace {

std::mutex gKeyTextLock;
// Created at first use. It returns a reference to the shared text, so callers hold gKeyTextLock
// for as long as they use it.
QString& KeyTextStore() {
    static QString value = DefaultKeyDerivationText();
    return value;
}

using TCipherCtx = std::unique_ptr<EVP_CIPHER_CTX, decltype(&EVP_CIPHER_CTX_free)>;

// One CFB pass over a message body: the same call enciphers or deciphers, chosen by aEncrypt.
class TCfbStream {
public:
    TCfbStream(const QByteArray& aKey, const QByteArray& aNonce, bool aEncrypt)
        : fCtx(EVP_CIPHER_CTX_new(), &EVP_CIPHER_CTX_free) {
        // The cipher reads a 16-byte start vector. The nonce fills its front and the rest stays
        // zero, on both sides alike, or the message could not be deciphered.
        unsigned char iv[16] = {};
        std::memcpy(iv, aNonce.constData(), TCodec::cNonceSize);
        if (!fCtx || EVP_CipherInit_ex(fCtx.get(), EVP_aes_128_cfb128(), nullptr,
                                       reinterpret_cast<const unsigned char*>(aKey.constData()), iv,
                                       aEncrypt ? 1 : 0) != 1)
            throw EEncryptionError(QStringLiteral("The AES codec could not be set up"));
    }
    // The context carries its state from one block to the next, so the result does not depend on
    // how the data is cut up. CFB adds no padding: the output is as long as the input and no
    // closing call is needed.
    QByteArray Update(const char* aData, qsizetype aSize) {
        QByteArray out(aSize, Qt::Uninitialized);
        qsizetype done = 0;
        while (done < aSize) {
            // OpenSSL takes the length as an int, so large data goes through in pieces of at most
            // 1 MiB: 2.5 MiB takes three rounds.
            const int chunk = int(std::min<qsizetype>(aSize - done, 1 << 20));
            int outLen = 0;
            if (EVP_CipherUpdate(fCtx.get(), reinterpret_cast<unsigned char*>(out.data() + done), &outLen,
                                 reinterpret_cast<const unsigned char*>(aData + done), chunk) != 1 ||
                outLen != chunk)
                throw EEncryptionError(QStringLiteral("The AES codec failed"));
            done += chunk;
        }
        return out;
    }

private:
    TCipherCtx fCtx;
};

QByteArray RandomNonce() {
    QByteArray nonce(TCodec::cNonceSize, Qt::Uninitialized);
    if (RAND_bytes(reinterpret_cast<unsigned char*>(nonce.data()), TCodec::cNonceSize) != 1)
        throw EEncryptionError(QStringLiteral("No random data for the nonce"));
    return nonce;
}

QByteArray EncodeText(const QString& aText, QStringConverter::Encoding aEncoding) {
    QStringEncoder encoder(aEncoding);
    return encoder.encode(aText);
}

QString DecodeText(const QByteArray& aBytes, QStringConverter::Encoding aEncoding) {
    QStringDecoder decoder(aEncoding);
    QString text = decoder.decode(aBytes);
    // CFB deciphers any bytes into something, so a wrong key shows here, where the result is no
    // valid text in aEncoding.
    if (decoder.hasError())
        throw EEncryptionError(
            QStringLiteral("The deciphered data is no valid text: wrong key or damaged ciphertext"));
    return text;
}

QByteArray ReadWholeFile(const QString& aFileName) {
    QFile file(aFileName);
    if (!file.open(QIODevice::ReadOnly))
        throw EEncryptionError(QStringLiteral("Cannot open %1: %2").arg(aFileName, file.errorString()));
    return file.readAll();
}

// Turns the error text of a failed save into an exception, so that callers need not check a
// result.
void WriteWholeFile(const QString& aFileName, const QByteArray& aData) {
    QString error;
    if (!SaveFileLogged(QStringLiteral("WriteWholeFile"), aFileName, aData, &error))
        throw EEncryptionError(QStringLiteral("Cannot write %1: %2").arg(aFileName, error));
}

} // namespace

// Changing this text changes every key GetKey derives from it, and data enciphered under the
// earlier keys could no longer be read.
QString DefaultKeyDerivationText() {
    return QStringLiteral("QuillmereFMX/key-derivation/7f3c91e2a8d4-2019");
}

// Returns a copy taken under the lock, so a later SetKeyDerivationText does not affect it.
QString GetKeyDerivationText() {
    std::lock_guard<std::mutex> lock(gKeyTextLock);
    return KeyTextStore();
}

void SetKeyDerivationText(const QString& aValue) {
    std::lock_guard<std::mutex> lock(gKeyTextLock);
    KeyTextStore() = aValue;
}

// --- TCodec ---

void TCodec::SetPassword(const QString& aPassword) {
    // An empty password leaves the key empty, and CheckKey then refuses each operation until a
    // password is set.
    fPassword = aPassword;
    fKey.clear();
    if (aPassword.isEmpty())
        return;
    // The codec hashes the password as 8-bit text; the passwords GetKey makes are ASCII.
    fKey = QCryptographicHash::hash(aPassword.toLatin1(), QCryptographicHash::Sha1).left(cKeySize);
}

void TCodec::CheckKey() const {
    if (fKey.size() != cKeySize)
        throw EEncryptionError(QStringLiteral("No password given to the codec"));
}

QByteArray TCodec::EncryptBytes(const QByteArray& aPlain) const {
    // An empty message needs no random data: the overload checks key and nonce size and returns
    // empty without using the nonce.
    return EncryptBytes(aPlain, aPlain.isEmpty() ? QByteArray(cNonceSize, '\0') : RandomNonce());
}

// The result is the nonce followed by the enciphered bytes, so 5 bytes become 13. A caller that
// supplies the nonce must not use one twice under the same key, since equal beginnings would then
// encipher alike.
QByteArray TCodec::EncryptBytes(const QByteArray& aPlain, const QByteArray& aNonce) const {
    CheckKey();
    if (aNonce.size() != cNonceSize)
        throw EEncryptionError(QStringLiteral("The nonce must be 8 bytes"));
    if (aPlain.isEmpty())
        return {};
    TCfbStream cfb(fKey, aNonce, true);
    return aNonce + cfb.Update(aPlain.constData(), aPlain.size());
}

QByteArray TCodec::DecryptBytes(const QByteArray& aCipher) const {
    CheckKey();
    if (aCipher.isEmpty())
        return {};
    // Exactly one nonce and nothing behind it passes and gives an empty result; anything shorter
    // raises.
    if (aCipher.size() < cNonceSize)
        throw EEncryptionError(
            QStringLiteral("The ciphertext is damaged: %1 bytes cannot hold its nonce").arg(aCipher.size()));
    TCfbStream cfb(fKey, aCipher.left(cNonceSize), false);
    return cfb.Update(aCipher.constData() + cNonceSize, aCipher.size() - cNonceSize);
}

void TCodec::EncryptString(const QString& aPlaintext, QString& aCipherTextBase64,
                           QStringConverter::Encoding aEncoding) const {
    aCipherTextBase64 = QString::fromLatin1(EncryptBytes(EncodeText(aPlaintext, aEncoding)).toBase64());
}

// aPlaintext is assigned last, so it keeps its old value when any step raises.
void TCodec::DecryptString(QString& aPlaintext, const QString& aCipherTextBase64,
                           QStringConverter::Encoding aEncoding) const {
    // Line breaks and blanks are tolerated (texts copied out of mails or ini files); any
    // other character outside the Base64 alphabet is an error rather than silently dropped.
    QByteArray base64;
    base64.reserve(aCipherTextBase64.size());
    bool valid = true;
    for (QChar c : aCipherTextBase64) {
        const char16_t u = c.unicode();
        if (u == '\r' || u == '\n' || u == ' ' || u == '\t')
            continue;
        // The character has to be noted here, because cutting it to 8 bits could make it look
        // valid: U+0141 would become 0x41, the letter A. The error is raised after the loop,
        // together with the decoder's own check.
        if (u > 0x7F)
            valid = false;
        base64.append(char(u));
    }
    auto decoded = QByteArray::fromBase64Encoding(base64, QByteArray::AbortOnBase64DecodingErrors);
    if (!valid || decoded.decodingStatus != QByteArray::Base64DecodingStatus::Ok)
        throw EEncryptionError(QStringLiteral("The ciphertext is not valid Base64 text"));
    aPlaintext = DecodeText(DecryptBytes(decoded.decoded), aEncoding);
}

void TCodec::EncryptFile(const QString& aPlaintextFileName, const QString& aCipherTextFileName) const {
    // Checked before the source is read, so a missing password is reported first. The target is
    // written only after reading and enciphering have succeeded.
    CheckKey();
    WriteWholeFile(aCipherTextFileName, EncryptBytes(ReadWholeFile(aPlaintextFileName)));
}

// The plaintext name comes first here too, although it is now the file being written.
void TCodec::DecryptFile(const QString& aPlaintextFileName, const QString& aCipherTextFileName) const {
    CheckKey();
    WriteWholeFile(aPlaintextFileName, DecryptBytes(ReadWholeFile(aCipherTextFileName)));
}

// --- TDM_Encryption ---

QString TDM_Encryption::Encrypt(const QString& aString, const QString& aKey,
                                QStringConverter::Encoding aEncoding) {
    TDM_Encryption module;
    module.Codec.SetPassword(aKey);
    QString result;
    module.Codec.EncryptString(aString, result, aEncoding);
    return result;
}

QString TDM_Encryption::Decrypt(const QString& aString, const QString& aKey,
                                QStringConverter::Encoding aEncoding) {
    TDM_Encryption module;
    module.Codec.SetPassword(aKey);
    QString result;
    module.Codec.DecryptString(result, aString, aEncoding);
    return result;
}

QString TDM_Encryption::EncryptUTF8(const QString& aString, const QString& aKey) {
    return Encrypt(aString, aKey, QStringConverter::Utf8);
}

QString TDM_Encryption::DecryptUTF8(const QString& aString, const QString& aKey) {
    return Decrypt(aString, aKey, QStringConverter::Utf8);
}

// On failure aPlain is emptied, so no earlier content is taken for the result. An empty aString
// succeeds with an empty text as long as aKey is not empty.
bool TDM_Encryption::TryDecryptUTF8(const QString& aString, const QString& aKey, QString& aPlain) {
    try {
        aPlain = DecryptUTF8(aString, aKey);
        return true;
    } catch (const EQuillError&) {
        aPlain.clear();
        return false;
    }
}

void TDM_Encryption::EncryptFile(const QString& aFilename, const QString& aCodedFilename,
                                 const QString& aKey) {
    TDM_Encryption module;
    module.Codec.SetPassword(aKey);
    module.Codec.EncryptFile(aFilename, aCodedFilename);
}

void TDM_Encryption::DecryptFile(const QString& aFilename, const QString& aCodedFilename,
                                 const QString& aKey) {
    TDM_Encryption module;
    module.Codec.SetPassword(aKey);
    module.Codec.DecryptFile(aFilename, aCodedFilename);
}

// The key is the SHA-1 of the GUID and the derivation text, as 40 lower-case hexadecimal digits,
// which pass unchanged through the 8-bit conversion in SetPassword. The same GUID gives another
// key once SetKeyDerivationText has changed the text, so that call has to come before any key is
// made.
QString TDM_Encryption::GetKey(const QString& aGUID) {
    const QByteArray joined = (aGUID + GetKeyDerivationText()).toUtf8();
    return QString::fromLatin1(QCryptographicHash::hash(joined, QCryptographicHash::Sha1).toHex());
}

#pragma once

// Password-keyed encryption of texts and files: AES-128 in cipher-feedback mode, in the
// byte layout of the codec the program has always used, so that layers, task lists and
// stored passwords written before stay readable:
//  - the AES key is the first 16 bytes of the SHA-1 digest of the password's bytes
//    (8-bit text; the passwords made by GetKey are plain hexadecimal digits);
//  - a message starts with an 8-byte random nonce in the clear; the initialisation vector
//    is that nonce followed by 8 zero bytes;
//  - the rest is the plaintext enciphered in full-block CFB, the last block cut to the
//    plaintext's length (ciphertext = 8 + plaintext bytes); an empty plaintext gives an
//    empty ciphertext;
//  - texts travel as Base64 of those bytes.

#include "uObject.h"

#include <QByteArray>
#include <QString>
#include <QStringConverter>

class EEncryptionError : public EQuillError {
public:
    using EQuillError::EQuillError;
};

// The text GetKey appends to what it is given. It is installation data rather than code:
// the settings may replace it (SetKeyDerivationText); the built-in value is the one every
// earlier build used, so data written by them stays readable.
QString DefaultKeyDerivationText();
QString GetKeyDerivationText();
void SetKeyDerivationText(const QString& aValue);

// The codec: keyed once by SetPassword, then used for any number of messages. One object
// per thread; it keeps no state between messages apart from the key.
class TCodec {
public:
    static constexpr int cKeySize = 16;
    static constexpr int cNonceSize = 8;

    void SetPassword(const QString& aPassword);
    const QString& Password() const { return fPassword; }
    // The AES key derived from the password; empty while no password is set.
    QByteArray Key() const { return fKey; }

    QByteArray EncryptBytes(const QByteArray& aPlain) const;
    // With a given nonce instead of a random one: only for reproducing known vectors.
    QByteArray EncryptBytes(const QByteArray& aPlain, const QByteArray& aNonce) const;
    // Raises EEncryptionError for a ciphertext too short to hold its nonce.
    QByteArray DecryptBytes(const QByteArray& aCipher) const;

    void EncryptString(const QString& aPlaintext, QString& aCipherTextBase64,
                       QStringConverter::Encoding aEncoding) const;
    // Raises EEncryptionError for text that is not Base64, a damaged ciphertext, or (for
    // the Unicode encodings) bytes that are no valid text, the usual sign of a wrong key.
    void DecryptString(QString& aPlaintext, const QString& aCipherTextBase64,
                       QStringConverter::Encoding aEncoding) const;

    // Both write their output through a temporary file, so a failure leaves no half file.
    void EncryptFile(const QString& aPlaintextFileName, const QString& aCipherTextFileName) const;
    void DecryptFile(const QString& aPlaintextFileName, const QString& aCipherTextFileName) const;

private:
    void CheckKey() const;
    QString fPassword;
    QByteArray fKey;
};

// The encryption module. Created directly by whoever keys its codec once and deciphers many
// texts with it; the class functions make a fresh module for every call, so calls from
// several threads share nothing.
class TDM_Encryption : public TObject {
public:
    TCodec Codec;

    static QString Encrypt(const QString& aString, const QString& aKey, QStringConverter::Encoding aEncoding);
    static QString Decrypt(const QString& aString, const QString& aKey, QStringConverter::Encoding aEncoding);
    static QString EncryptUTF8(const QString& aString, const QString& aKey);
    static QString DecryptUTF8(const QString& aString, const QString& aKey);
    // Decrypt without raising: false (and an empty aPlain) when the text cannot be deciphered.
    static bool TryDecryptUTF8(const QString& aString, const QString& aKey, QString& aPlain);
    // aFilename is the plain file and aCodedFilename the enciphered one in both calls.
    static void EncryptFile(const QString& aFilename, const QString& aCodedFilename, const QString& aKey);
    static void DecryptFile(const QString& aFilename, const QString& aCodedFilename, const QString& aKey);
    // The codec password for an object identified by aGUID: SHA-1, as 40 lower-case
    // hexadecimal digits, of the UTF-8 bytes of aGUID followed by the key-derivation text.
    static QString GetKey(const QString& aGUID);
};

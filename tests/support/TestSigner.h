#pragma once

// A throw-away Ed25519 key for tests of what is installed only when signed: its public key in
// the form the settings hold (base64 of the 32 raw bytes) and detached signatures made with it.

#include <QByteArray>
#include <QString>

#include <openssl/evp.h>

#include <cstddef>

class TTestSigner {
public:
    TTestSigner() {
        EVP_PKEY_CTX* context = EVP_PKEY_CTX_new_id(EVP_PKEY_ED25519, nullptr);
        EVP_PKEY_keygen_init(context);
        EVP_PKEY_keygen(context, &fKey);
        EVP_PKEY_CTX_free(context);
    }
    ~TTestSigner() { EVP_PKEY_free(fKey); }
    TTestSigner(const TTestSigner&) = delete;
    TTestSigner& operator=(const TTestSigner&) = delete;

    QString PublicKey() const {
        unsigned char raw[32];
        std::size_t size = sizeof raw;
        EVP_PKEY_get_raw_public_key(fKey, raw, &size);
        return QString::fromLatin1(
            QByteArray(reinterpret_cast<const char*>(raw), static_cast<int>(size)).toBase64());
    }
    QByteArray Sign(const QByteArray& aData) const {
        EVP_MD_CTX* context = EVP_MD_CTX_new();
        EVP_DigestSignInit(context, nullptr, nullptr, nullptr, fKey);
        unsigned char signature[64];
        std::size_t size = sizeof signature;
        EVP_DigestSign(context, signature, &size, reinterpret_cast<const unsigned char*>(aData.constData()),
                       static_cast<std::size_t>(aData.size()));
        EVP_MD_CTX_free(context);
        return QByteArray(reinterpret_cast<const char*>(signature), static_cast<int>(size));
    }

private:
    EVP_PKEY* fKey = nullptr;
};

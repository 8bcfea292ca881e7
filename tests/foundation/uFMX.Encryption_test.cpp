// The encryption module and the settings scrambler. The fixed vectors were worked out
// outside this code base (Python hashlib + the cryptography package's AES-CFB, cross-checked
// with `openssl enc -aes-128-cfb`), from the codec layout: key = SHA-1(password)[0..15],
// IV = nonce + 8 zero bytes, output = nonce + CFB-128 ciphertext.
#include "uEasyCrypt.h"
#include "uFMX.Encryption.h"

#include "TestSupport.h"

#include <QFile>

#include <thread>

namespace {

const QString cGuid = QStringLiteral("{6F9619FF-8B86-D011-B42D-00C04FC964FF}");
const QString cGuidKey = QStringLiteral("c46132c814afcfba2d2eac1911933594e764d031");

// Restores the key-derivation text however a test ends.
struct TKeyTextGuard {
    QString Saved = GetKeyDerivationText();
    ~TKeyTextGuard() { SetKeyDerivationText(Saved); }
};

} // namespace

TEST(TDM_Encryption, GetKeyIsSha1OfGuidAndKeyText) {
    EXPECT_EQ(DefaultKeyDerivationText().size(), 45);
    EXPECT_EQ(GetKeyDerivationText(), DefaultKeyDerivationText());
    EXPECT_EQ(TDM_Encryption::GetKey(cGuid), cGuidKey);
    EXPECT_EQ(TDM_Encryption::GetKey(cGuid), TDM_Encryption::GetKey(cGuid));
    // Letter case is part of the identity.
    EXPECT_EQ(TDM_Encryption::GetKey(cGuid.toLower()),
              QStringLiteral("fbb8d494eab93510a8b409a5e223cbd3dc580913"));

    TKeyTextGuard guard;
    SetKeyDerivationText(QStringLiteral("another installation's text"));
    const QString other = TDM_Encryption::GetKey(cGuid);
    EXPECT_EQ(other.size(), 40);
    EXPECT_NE(other, cGuidKey);
    SetKeyDerivationText(DefaultKeyDerivationText());
    EXPECT_EQ(TDM_Encryption::GetKey(cGuid), cGuidKey);
}

TEST(TCodec, KnownVectors) {
    struct TCase {
        QString Password;
        const char* Key;
        const char* Nonce;
        QString Plain;
        const char* Cipher;
        const char* Base64;
    };
    const TCase cases[] = {
        // A GetKey password, a plaintext of more than two blocks ending in a partial one.
        {cGuidKey, "1d6b7fe7916e298409b8e2bd1654a063", "0011223344556677",
         QStringLiteral("Geheim wachtwoord: ß€ en nog wat"),
         "00112233445566776d8339f07214a943fc60affe96ae3843579a890042cb85bd7e602b13b90b403c8c8804",
         "ABEiM0RVZndtgznwchSpQ/xgr/6WrjhDV5qJAELLhb1+YCsTuQtAPIyIBA=="},
        // A short password and a plaintext shorter than one block.
        {QStringLiteral("secret"), "e5e9fa1ba31ecd1ae84f75caaa474f3a", "a1b2c3d4e5f60718",
         QStringLiteral("abc"), "a1b2c3d4e5f60718c70c5c", "obLD1OX2BxjHDFw="},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Password.toStdString());
        TDM_Encryption module;
        module.Codec.SetPassword(c.Password);
        EXPECT_TRUE(BytesEqual(Hex(c.Key), module.Codec.Key()));
        const QByteArray cipher = module.Codec.EncryptBytes(c.Plain.toUtf8(), Hex(c.Nonce));
        EXPECT_TRUE(BytesEqual(Hex(c.Cipher), cipher));
        EXPECT_EQ(QString::fromLatin1(cipher.toBase64()), QString::fromLatin1(c.Base64));
        EXPECT_EQ(TDM_Encryption::DecryptUTF8(QString::fromLatin1(c.Base64), c.Password), c.Plain);
        // Line breaks inside the Base64 text do not matter.
        QString broken = QString::fromLatin1(c.Base64);
        broken.insert(4, QStringLiteral("\r\n "));
        EXPECT_EQ(TDM_Encryption::DecryptUTF8(broken, c.Password), c.Plain);
    }
}

TEST(TDM_Encryption, RoundTripsWithFreshNonces) {
    const QString key = TDM_Encryption::GetKey(cGuid);
    const QString texts[] = {QString(), QStringLiteral("x"), QStringLiteral("wachtwoord123"),
                             QString(1000, QChar(u'é'))};
    for (const auto& text : texts) {
        SCOPED_TRACE(text.left(20).toStdString());
        const QString a = TDM_Encryption::EncryptUTF8(text, key);
        const QString b = TDM_Encryption::EncryptUTF8(text, key);
        EXPECT_EQ(QByteArray::fromBase64(a.toLatin1()).size(), text.isEmpty() ? 0 : 8 + text.toUtf8().size());
        if (!text.isEmpty()) {
            EXPECT_NE(a, b) << "every message gets its own nonce";
        }
        EXPECT_EQ(TDM_Encryption::DecryptUTF8(a, key), text);
        EXPECT_EQ(TDM_Encryption::DecryptUTF8(b, key), text);
    }
    // Other encodings keep their bytes: Latin-1 takes one byte per character.
    const QString latin = QStringLiteral("café");
    const QString coded = TDM_Encryption::Encrypt(latin, key, QStringConverter::Latin1);
    EXPECT_EQ(QByteArray::fromBase64(coded.toLatin1()).size(), 8 + 4);
    EXPECT_EQ(TDM_Encryption::Decrypt(coded, key, QStringConverter::Latin1), latin);
}

TEST(TDM_Encryption, WrongKeyOrDamagedTextFailsClearly) {
    const QString plain = QStringLiteral("Geheim wachtwoord: ß€ en nog wat");
    const QString good = QStringLiteral("ABEiM0RVZndtgznwchSpQ/xgr/6WrjhDV5qJAELLhb1+YCsTuQtAPIyIBA==");
    // Without authentication a wrong key cannot always be told apart, but it never yields
    // the plaintext, and bytes that are no UTF-8 are reported instead of turned into text.
    QString out;
    const bool ok = TDM_Encryption::TryDecryptUTF8(good, TDM_Encryption::GetKey(u"{other}"_qs), out);
    EXPECT_TRUE(!ok || out != plain);

    const QString damaged[] = {
        QStringLiteral("not base64 at all!"),
        QStringLiteral("AAE="),                   // two bytes: too short for the nonce
        QStringLiteral("ABEiM0RVZndtgznw\u00e9"), // a character outside the alphabet
        good.left(good.size() - 3) + QStringLiteral("*=="),
    };
    for (const auto& text : damaged) {
        SCOPED_TRACE(text.toStdString());
        EXPECT_THROW(TDM_Encryption::DecryptUTF8(text, cGuidKey), EEncryptionError);
        QString result = QStringLiteral("left over");
        EXPECT_FALSE(TDM_Encryption::TryDecryptUTF8(text, cGuidKey, result));
        EXPECT_TRUE(result.isEmpty());
    }
    // A codec without password refuses instead of enciphering with an empty key.
    TCodec codec;
    EXPECT_THROW(codec.EncryptBytes("abc"), EEncryptionError);
    EXPECT_THROW(TDM_Encryption::EncryptUTF8(u"abc"_qs, QString()), EEncryptionError);
}

TEST(TDM_Encryption, Files) {
    TTempDir dir;
    QByteArray data;
    for (int i = 0; i < 70000; ++i)
        data.append(char(i * 7));
    const QString plain = dir.Write(u"layer.dat"_qs, data);
    const QString coded = dir.File(u"layer.enc"_qs);
    const QString back = dir.File(u"layer.out"_qs);
    const QString key = TDM_Encryption::GetKey(cGuid);

    TDM_Encryption::EncryptFile(plain, coded, key);
    const QByteArray cipher = ReadFile(coded);
    EXPECT_EQ(cipher.size(), data.size() + 8);
    EXPECT_NE(cipher.mid(8, 100), data.left(100));
    // Same argument order as EncryptFile: plain file first, enciphered file second.
    TDM_Encryption::DecryptFile(back, coded, key);
    EXPECT_TRUE(BytesEqual(data, ReadFile(back)));

    // The file layout is the string layout: the Base64 of the file deciphers as text.
    const QString textFile = dir.Write(u"t.txt"_qs, QByteArray("abc"));
    TDM_Encryption::EncryptFile(textFile, coded, u"secret"_qs);
    EXPECT_EQ(TDM_Encryption::DecryptUTF8(QString::fromLatin1(ReadFile(coded).toBase64()), u"secret"_qs),
              u"abc"_qs);

    // A damaged file raises and leaves no output; a missing one raises.
    const QString stub = dir.Write(u"stub.enc"_qs, QByteArray("abc"));
    const QString none = dir.File(u"none.out"_qs);
    EXPECT_THROW(TDM_Encryption::DecryptFile(none, stub, key), EEncryptionError);
    EXPECT_FALSE(QFile::exists(none));
    EXPECT_THROW(TDM_Encryption::EncryptFile(dir.File(u"missing"_qs), none, key), EEncryptionError);
    EXPECT_FALSE(QFile::exists(none));
}

TEST(TDM_Encryption, CallsFromSeveralThreads) {
    std::atomic<int> failures{0};
    std::vector<std::thread> threads;
    for (int t = 0; t < 4; ++t)
        threads.emplace_back([t, &failures] {
            const QString key = TDM_Encryption::GetKey(QStringLiteral("{thread-%1}").arg(t));
            for (int i = 0; i < 200; ++i) {
                const QString text = QStringLiteral("value %1/%2").arg(t).arg(i);
                if (TDM_Encryption::DecryptUTF8(TDM_Encryption::EncryptUTF8(text, key), key) != text)
                    ++failures;
            }
        });
    for (auto& thread : threads)
        thread.join();
    EXPECT_EQ(failures.load(), 0);
}

TEST(EasyCrypt, ShiftIsATriangleWave) {
    EXPECT_TRUE(Code(QByteArray()).isEmpty());
    const QByteArray twenty(20, 'A');
    const int shifts[20] = {7, 8, 9, 10, 11, 10, 9, 8, 7, 6, 5, 4, 3, 4, 5, 6, 7, 8, 9, 10};
    const QByteArray coded = Code(twenty);
    ASSERT_EQ(coded.size(), 20);
    for (int i = 0; i < 20; ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(static_cast<unsigned char>(coded[i]), 'A' + shifts[i]);
    }
    EXPECT_EQ(DeCode(coded), twenty);
    // Results wrap within a byte.
    EXPECT_TRUE(BytesEqual(Hex("06 07 00"), Code(Hex("FF FF F7"))));
    EXPECT_TRUE(BytesEqual(Hex("F9 F9 F7"), DeCode(Hex("00 01 00"))));

    QByteArray all;
    for (int round = 0; round < 3; ++round)
        for (int b = 0; b < 256; ++b)
            all.append(char(b));
    EXPECT_EQ(DeCode(Code(all)), all);
    EXPECT_NE(Code(all), all);
}

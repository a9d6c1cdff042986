#include "link/link_crypto.h"
#include "link/phone_side.h"

#include <QProcess>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <new>

namespace plomvex {
namespace {

// The published vectors: code 00 01 .. 1f, salt 20 21 .. 3f, nonce 00 .. 0b.
QByteArray counting(int from, int count)
{
    QByteArray out;
    for (int i = 0; i < count; ++i)
        out.append(char(from + i));
    return out;
}
const QByteArray kCode = counting(0x00, 32);
const QByteArray kSalt = counting(0x20, 32);
const QByteArray kNonce = counting(0x00, 12);
// The same values are published in docs/phone-link.md for the phone app.
constexpr const char* kKeyToPhone = "7717e2d5efeeee0e78a1a2417db1ae2f9aa97fe1646970dffa63a24100d9ef98";
constexpr const char* kKeyToDesktop = "4693766028dc183e03defc4992a35ebe83f4540bc414e3815efdb329c26cbd43";
constexpr const char* kSealedHandshake =
    "000102030405060708090a0bb9b6f1df3dbe937225ad4edf8b69717d16c9f0a21d36ddc966b88c1ccff6ae4c";

QString run(const QString& program, const QStringList& arguments, const QByteArray& input = {})
{
    QProcess process;
    process.start(program, arguments);
    process.write(input);
    process.closeWriteChannel();
    EXPECT_TRUE(process.waitForFinished(20000));
    EXPECT_EQ(process.exitCode(), 0) << process.readAllStandardError().constData();
    return QString::fromUtf8(process.readAllStandardOutput()).trimmed();
}

// The openssl command's HKDF, independent of our code.
QByteArray opensslKey(const char* label)
{
    const QString out = run(QStringLiteral("openssl"),
        {QStringLiteral("kdf"), QStringLiteral("-keylen"), QStringLiteral("32"), QStringLiteral("-kdfopt"),
         QStringLiteral("digest:SHA256"), QStringLiteral("-kdfopt"),
         QStringLiteral("hexkey:") + QString::fromLatin1(kCode.toHex()), QStringLiteral("-kdfopt"),
         QStringLiteral("hexsalt:") + QString::fromLatin1(kSalt.toHex()), QStringLiteral("-kdfopt"),
         QStringLiteral("info:") + QString::fromLatin1(label), QStringLiteral("HKDF")});
    return QByteArray::fromHex(out.toLatin1().replace(':', ""));
}

TEST(LinkCrypto, LabelsAreTwentySixBytes)
{
    EXPECT_EQ(std::strlen(kDesktopToPhoneLabel), 26u);
    EXPECT_EQ(std::strlen(kPhoneToDesktopLabel), 26u);
}

TEST(LinkCrypto, KeysMatchTheOpensslCommandAndThePublishedVectors)
{
    const QByteArray toPhone = test::keyBytes(deriveLinkKey(kDesktopToPhoneLabel, kCode, kSalt).value());
    const QByteArray toDesktop = test::keyBytes(deriveLinkKey(kPhoneToDesktopLabel, kCode, kSalt).value());
    EXPECT_EQ(toPhone, opensslKey(kDesktopToPhoneLabel));
    EXPECT_EQ(toDesktop, opensslKey(kPhoneToDesktopLabel));
    EXPECT_NE(toPhone, toDesktop);
    EXPECT_EQ(toPhone.toHex(), QByteArray(kKeyToPhone));
    EXPECT_EQ(toDesktop.toHex(), QByteArray(kKeyToDesktop));
}

TEST(LinkCrypto, ASealedFrameOpensWithAnIndependentAesGcm)
{
    const QByteArray key = test::keyBytes(deriveLinkKey(kPhoneToDesktopLabel, kCode, kSalt).value());
    const QByteArray box = sealBoxWithNonce(key, kNonce, R"({"handshake":{}})", counterData(1)).value();
    EXPECT_EQ(box.toHex(), QByteArray(kSealedHandshake));
    // Python's cryptography package opens it with the counter as additional data.
    const QString script = QStringLiteral(
        "import sys\n"
        "from cryptography.hazmat.primitives.ciphers.aead import AESGCM\n"
        "key, box = (bytes.fromhex(x) for x in sys.stdin.read().split())\n"
        "print(AESGCM(key).decrypt(box[:12], box[12:], (1).to_bytes(8, 'big')).decode())\n");
    EXPECT_EQ(run(QStringLiteral("python3"), {QStringLiteral("-c"), script}, key.toHex() + ' ' + box.toHex()),
              QStringLiteral(R"({"handshake":{}})"));
}

TEST(LinkCrypto, OpeningFailsOnEveryMismatch)
{
    const QByteArray key = test::keyBytes(deriveLinkKey(kPhoneToDesktopLabel, kCode, kSalt).value());
    const QByteArray box = sealBox(key, "hello", counterData(7)).value();
    EXPECT_EQ(box.size(), 5 + kSealedOverhead);
    EXPECT_EQ(openBox(key, box, counterData(7)), QByteArray("hello"));
    QByteArray altered = box;
    altered[14] = char(altered[14] ^ 1);
    EXPECT_FALSE(openBox(key, altered, counterData(7)));
    EXPECT_FALSE(openBox(key, box, counterData(8)));
    EXPECT_FALSE(openBox(test::keyBytes(deriveLinkKey(kDesktopToPhoneLabel, kCode, kSalt).value()), box, counterData(7)));
    EXPECT_FALSE(openBox(key, box.left(kSealedOverhead - 1), counterData(7)));
    // The smallest box, of an empty text, opens.
    const QByteArray empty = sealBox(key, {}, counterData(9)).value();
    EXPECT_EQ(empty.size(), kSealedOverhead);
    EXPECT_EQ(openBox(key, empty, counterData(9)), QByteArray(""));
    // Two seals of one text never share a nonce.
    EXPECT_NE(sealBox(key, "hello", counterData(7))->left(12), box.left(12));
    EXPECT_EQ(counterData(1).toHex(), QByteArray("0000000000000001"));
}

// A key overwrites its bytes when it is destroyed or moved from, so no copy of the
// pairing code or a derived key stays behind in memory that is handed back.
TEST(LinkCrypto, AKeyLeavesNoBytesBehind)
{
    const auto holdsKey = [](const unsigned char* storage) {
        return std::search(storage, storage + sizeof(LinkKey), kCode.constData(), kCode.constData() + kCode.size(),
                           [](unsigned char a, char b) { return a == static_cast<unsigned char>(b); })
            != storage + sizeof(LinkKey);
    };
    alignas(LinkKey) unsigned char first[sizeof(LinkKey)];
    alignas(LinkKey) unsigned char second[sizeof(LinkKey)];
    auto* key = new (first) LinkKey(*LinkKey::fromBytes(kCode));
    EXPECT_TRUE(holdsKey(first));
    EXPECT_EQ(key->view(), kCode);
    auto* moved = new (second) LinkKey(std::move(*key));
    EXPECT_FALSE(holdsKey(first));
    EXPECT_TRUE(holdsKey(second));
    key->~LinkKey();
    moved->~LinkKey();
    EXPECT_FALSE(holdsKey(second));

    EXPECT_FALSE(LinkKey::fromBytes(kCode.left(31)));

    QByteArray code = kCode;
    code.detach();
    const char* bytes = code.constData();
    QByteArray shared = code;
    wipeKeyBytes(code); // still held by `shared`: left to it
    EXPECT_TRUE(code.isEmpty());
    EXPECT_EQ(shared, kCode);
    EXPECT_EQ(shared.constData(), bytes);
}

} // namespace
} // namespace plomvex

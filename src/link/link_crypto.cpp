#include "link/link_crypto.h"

#include <openssl/core_names.h>
#include <openssl/crypto.h>
#include <openssl/evp.h>
#include <openssl/kdf.h>
#include <openssl/params.h>
#include <openssl/rand.h>

#include <cstring>
#include <memory>

namespace plomvex {

namespace {

struct CipherContextFree {
    void operator()(EVP_CIPHER_CTX* context) const { EVP_CIPHER_CTX_free(context); }
};
using CipherContext = std::unique_ptr<EVP_CIPHER_CTX, CipherContextFree>;

unsigned char* bytes(QByteArray& array)
{
    return reinterpret_cast<unsigned char*>(array.data());
}
const unsigned char* bytes(const QByteArray& array)
{
    return reinterpret_cast<const unsigned char*>(array.constData());
}

} // namespace

std::optional<LinkKey> LinkKey::fromBytes(const QByteArray& bytes)
{
    if (bytes.size() != kLinkKeyBytes)
        return std::nullopt;
    LinkKey key;
    std::memcpy(key.bytes_.data(), bytes.constData(), key.bytes_.size());
    return key;
}

LinkKey::LinkKey(LinkKey&& other) noexcept : bytes_(other.bytes_)
{
    OPENSSL_cleanse(other.bytes_.data(), other.bytes_.size());
}

LinkKey& LinkKey::operator=(LinkKey&& other) noexcept
{
    if (this != &other) {
        bytes_ = other.bytes_;
        OPENSSL_cleanse(other.bytes_.data(), other.bytes_.size());
    }
    return *this;
}

LinkKey::~LinkKey()
{
    OPENSSL_cleanse(bytes_.data(), bytes_.size());
}

QByteArray LinkKey::view() const
{
    return QByteArray::fromRawData(reinterpret_cast<const char*>(bytes_.data()), qsizetype(bytes_.size()));
}

void wipeKeyBytes(QByteArray& bytes)
{
    if (!bytes.isEmpty() && bytes.isDetached())
        OPENSSL_cleanse(bytes.data(), size_t(bytes.size()));
    bytes = QByteArray();
}

std::optional<QByteArray> randomBytes32()
{
    QByteArray out(kLinkKeyBytes, '\0');
    if (RAND_bytes(bytes(out), int(out.size())) != 1)
        return std::nullopt;
    return out;
}

std::optional<LinkKey> deriveLinkKey(const char* label, const QByteArray& secret, const QByteArray& salt)
{
    EVP_KDF* kdf = EVP_KDF_fetch(nullptr, "HKDF", nullptr);
    if (!kdf)
        return std::nullopt;
    EVP_KDF_CTX* context = EVP_KDF_CTX_new(kdf);
    EVP_KDF_free(kdf);
    if (!context)
        return std::nullopt;
    char digest[] = "SHA256";
    // The inputs are only read: passed where they are, so no copy of the secret is made
    // (and left behind).
    const auto input = [](const QByteArray& bytes) { return const_cast<char*>(bytes.constData()); };
    const OSSL_PARAM params[] = {
        OSSL_PARAM_construct_utf8_string(OSSL_KDF_PARAM_DIGEST, digest, 0),
        OSSL_PARAM_construct_octet_string(OSSL_KDF_PARAM_KEY, input(secret), size_t(secret.size())),
        OSSL_PARAM_construct_octet_string(OSSL_KDF_PARAM_SALT, input(salt), size_t(salt.size())),
        OSSL_PARAM_construct_octet_string(OSSL_KDF_PARAM_INFO, const_cast<char*>(label), std::strlen(label)),
        OSSL_PARAM_construct_end(),
    };
    LinkKey out;
    const bool ok = EVP_KDF_derive(context, out.bytes_.data(), out.bytes_.size(), params) == 1;
    // Freeing the context also overwrites its copy of the secret.
    EVP_KDF_CTX_free(context);
    if (!ok)
        return std::nullopt;
    return out;
}

QByteArray counterData(std::uint64_t n)
{
    QByteArray out(8, '\0');
    for (int i = 7; i >= 0; --i) {
        out[i] = char(n & 0xff);
        n >>= 8;
    }
    return out;
}

std::optional<QByteArray> sealBoxWithNonce(const QByteArray& key, const QByteArray& nonce,
                                           const QByteArray& plaintext, const QByteArray& additionalData)
{
    if (key.size() != kLinkKeyBytes || nonce.size() != kLinkNonceBytes)
        return std::nullopt;
    CipherContext context(EVP_CIPHER_CTX_new());
    if (!context)
        return std::nullopt;
    QByteArray box(kLinkNonceBytes + plaintext.size() + kLinkTagBytes, '\0');
    std::memcpy(box.data(), nonce.constData(), size_t(kLinkNonceBytes));
    unsigned char* cipher = bytes(box) + kLinkNonceBytes;
    int length = 0;
    if (EVP_EncryptInit_ex(context.get(), EVP_aes_256_gcm(), nullptr, bytes(key), bytes(nonce)) != 1)
        return std::nullopt;
    if (EVP_EncryptUpdate(context.get(), nullptr, &length, bytes(additionalData), int(additionalData.size())) != 1)
        return std::nullopt;
    if (!plaintext.isEmpty()
        && EVP_EncryptUpdate(context.get(), cipher, &length, bytes(plaintext), int(plaintext.size())) != 1)
        return std::nullopt;
    if (EVP_EncryptFinal_ex(context.get(), cipher + plaintext.size(), &length) != 1)
        return std::nullopt;
    if (EVP_CIPHER_CTX_ctrl(context.get(), EVP_CTRL_GCM_GET_TAG, int(kLinkTagBytes), cipher + plaintext.size()) != 1)
        return std::nullopt;
    return box;
}

std::optional<QByteArray> sealBox(const QByteArray& key, const QByteArray& plaintext, const QByteArray& additionalData)
{
    QByteArray nonce(kLinkNonceBytes, '\0');
    if (RAND_bytes(bytes(nonce), int(nonce.size())) != 1)
        return std::nullopt;
    return sealBoxWithNonce(key, nonce, plaintext, additionalData);
}

std::optional<QByteArray> openBox(const QByteArray& key, const QByteArray& box, const QByteArray& additionalData)
{
    if (key.size() != kLinkKeyBytes || box.size() < kSealedOverhead)
        return std::nullopt;
    const qsizetype textLength = box.size() - kSealedOverhead;
    CipherContext context(EVP_CIPHER_CTX_new());
    if (!context)
        return std::nullopt;
    const unsigned char* nonce = bytes(box);
    const unsigned char* cipher = nonce + kLinkNonceBytes;
    QByteArray tag = box.right(kLinkTagBytes);
    QByteArray plaintext(textLength, '\0');
    int length = 0;
    if (EVP_DecryptInit_ex(context.get(), EVP_aes_256_gcm(), nullptr, bytes(key), nonce) != 1)
        return std::nullopt;
    if (EVP_DecryptUpdate(context.get(), nullptr, &length, bytes(additionalData), int(additionalData.size())) != 1)
        return std::nullopt;
    if (textLength > 0
        && EVP_DecryptUpdate(context.get(), bytes(plaintext), &length, cipher, int(textLength)) != 1)
        return std::nullopt;
    if (EVP_CIPHER_CTX_ctrl(context.get(), EVP_CTRL_GCM_SET_TAG, int(kLinkTagBytes), tag.data()) != 1)
        return std::nullopt;
    if (EVP_DecryptFinal_ex(context.get(), bytes(plaintext) + textLength, &length) != 1)
        return std::nullopt;
    return plaintext;
}

std::optional<QByteArray> sealBox(const LinkKey& key, const QByteArray& plaintext, const QByteArray& additionalData)
{
    return sealBox(key.view(), plaintext, additionalData);
}

std::optional<QByteArray> openBox(const LinkKey& key, const QByteArray& box, const QByteArray& additionalData)
{
    return openBox(key.view(), box, additionalData);
}

} // namespace plomvex

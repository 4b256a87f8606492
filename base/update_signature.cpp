// Ed25519 through OpenSSL's EVP interface; no hand-written cryptography.
#include "base/update_signature.h"

#include <openssl/bio.h>
#include <openssl/evp.h>
#include <openssl/pem.h>

#include <memory>

#ifndef VELTRA_UPDATE_PUBLIC_KEY_BASE64
#error "VELTRA_UPDATE_PUBLIC_KEY_BASE64 is set by the build from VELTRA_UPDATE_PUBLIC_KEY"
#endif

namespace veltra {
namespace {

// These deleters let unique_ptr free the OpenSSL key and context on every return path.
struct KeyFree {
    void operator()(EVP_PKEY* key) const { EVP_PKEY_free(key); }
};
struct ContextFree {
    void operator()(EVP_MD_CTX* context) const { EVP_MD_CTX_free(context); }
};
using Key = std::unique_ptr<EVP_PKEY, KeyFree>;
using Context = std::unique_ptr<EVP_MD_CTX, ContextFree>;

bool IsSpace(char c) {
    // Only these four bytes may surround a base64 signature.
    return c == ' ' || c == '\t' || c == '\r' || c == '\n';
}

// Reads a PEM key of either half; only Ed25519 keys count.
Key ReadKey(std::string_view pem, bool privateHalf) {
    // The BIO reads pem in place, so pem must stay alive until BIO_free.
    BIO* bio = BIO_new_mem_buf(pem.data(), static_cast<int>(pem.size()));
    if (!bio) return nullptr;
    Key key(privateHalf ? PEM_read_bio_PrivateKey(bio, nullptr, nullptr, nullptr)
                        : PEM_read_bio_PUBKEY(bio, nullptr, nullptr, nullptr));
    BIO_free(bio);
    // A key of any other type that parses correctly is discarded, so callers only ever see an
    // Ed25519 key or null.
    if (key && EVP_PKEY_get_id(key.get()) != EVP_PKEY_ED25519) key.reset();
    return key;
}

}  // namespace

std::optional<UpdateSignature> DecodeSignature(std::string_view fileBytes) {
    UpdateSignature signature{};
    // Exactly 64 bytes are taken as raw before any trimming, so a 64-byte file is never read as
    // text.
    if (fileBytes.size() == kSignatureSize) {
        std::copy(fileBytes.begin(), fileBytes.end(), signature.begin());
        return signature;
    }
    while (!fileBytes.empty() && IsSpace(fileBytes.front())) fileBytes.remove_prefix(1);
    while (!fileBytes.empty() && IsSpace(fileBytes.back())) fileBytes.remove_suffix(1);
    // 64 bytes are 88 base64 characters, the last two of them padding.
    constexpr size_t kBase64Size = 88;
    // 64 bytes are 21 full groups of three plus one byte, which makes 22 groups of four
    // characters, the last ending "==".
    if (fileBytes.size() != kBase64Size || !fileBytes.ends_with("==")) return std::nullopt;
    unsigned char decoded[kBase64Size]{};
    // EVP_DecodeBlock decodes the whole block and returns -1 on any character outside base64.
    // Otherwise it returns the length including padding, so the 88-byte buffer is large enough.
    const int length =
        EVP_DecodeBlock(decoded, reinterpret_cast<const unsigned char*>(fileBytes.data()),
                        static_cast<int>(fileBytes.size()));
    // EVP_DecodeBlock counts the padding as zero bytes: 66 for a whole signature.
    if (length != static_cast<int>(kSignatureSize) + 2) return std::nullopt;
    // Only the first 64 bytes are kept; the two zero bytes that stand for padding are dropped.
    std::copy(decoded, decoded + kSignatureSize, signature.begin());
    return signature;
}

std::string TrustedUpdateKey() {
    // The build supplies only the base64 body. The armor lines turn it into PEM text that ReadKey
    // can parse.
    return std::string("-----BEGIN PUBLIC KEY-----\n") + VELTRA_UPDATE_PUBLIC_KEY_BASE64 +
           "\n-----END PUBLIC KEY-----\n";
}

SignatureCheck VerifyUpdateSignature(std::span<const unsigned char> file,
                                     std::string_view signatureFile,
                                     std::string_view publicKeyPem) {
    SignatureCheck check;
    // The key is checked before the signature, so a broken built-in key is reported whatever the
    // signature file holds.
    const Key key = ReadKey(publicKeyPem, false);
    if (!key) {
        check.error =
            "程序携带的更新公钥无效 (the update key built into the program is not an "
            "Ed25519 public key)";
        return check;
    }
    const std::optional<UpdateSignature> signature = DecodeSignature(signatureFile);
    if (!signature) {
        check.error = "签名文件格式不对，应为 64 字节的 Ed25519 签名 (malformed signature)";
        return check;
    }
    // For Ed25519, no digest is named and EVP_DigestVerify checks the whole file in one call.
    const Context context(EVP_MD_CTX_new());
    const bool valid =
        context && EVP_DigestVerifyInit(context.get(), nullptr, nullptr, nullptr, key.get()) == 1 &&
        EVP_DigestVerify(context.get(), signature->data(), signature->size(), file.data(),
                         file.size()) == 1;
    // A mismatch and an OpenSSL error give the same message, since anything but 1 counts as
    // invalid.
    if (!valid) {
        check.error =
            "签名验证失败：下载的文件不是用本产品的更新密钥签名的，或在传输中被改动 "
            "(bad signature)";
        return check;
    }
    // ok is set only after the key, the signature format and the verification have all passed.
    check.ok = true;
    return check;
}

std::optional<std::string> SignUpdate(std::string_view file, std::string_view privateKeyPem,
                                      std::string* error) {
    const Key key = ReadKey(privateKeyPem, true);
    if (!key) {
        if (error) *error = "not an Ed25519 private key in PEM form";
        return std::nullopt;
    }
    // The buffer is sized to 64 bytes up front. length goes in as its capacity and comes back as
    // the bytes written.
    std::string signature(kSignatureSize, '\0');
    size_t length = signature.size();
    const Context context(EVP_MD_CTX_new());
    const bool signedOk =
        context && EVP_DigestSignInit(context.get(), nullptr, nullptr, nullptr, key.get()) == 1 &&
        EVP_DigestSign(context.get(), reinterpret_cast<unsigned char*>(signature.data()), &length,
                       reinterpret_cast<const unsigned char*>(file.data()), file.size()) == 1 &&
        length == kSignatureSize;
    if (!signedOk) {
        if (error) *error = "signing failed";
        return std::nullopt;
    }
    // The signature is returned as raw bytes, not base64; DecodeSignature accepts either form.
    return signature;
}

}  // namespace veltra

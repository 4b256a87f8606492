// Test keys through OpenSSL.
#include "tests/support/update_keys.h"

#include <gtest/gtest.h>
#include <openssl/evp.h>
#include <openssl/pem.h>

#include <memory>

#include "base/update_signature.h"
#include "tests/support/file_bytes.h"

namespace veltra::test {
namespace {

// Strips newlines, carriage returns and spaces, so two PEM texts compare equal when only their
// line wrapping or line endings differ.
std::string WithoutBlanks(std::string text) {
    std::erase_if(text, [](char c) { return c == '\n' || c == '\r' || c == ' '; });
    return text;
}

}  // namespace

std::filesystem::path DevelopmentPrivateKeyPath() {
    return std::filesystem::path(VELTRA_SOURCE_DIR) / "keys" / "development-update-key.pem";
}

std::string DevelopmentPrivateKey() {
    return FileBytes(DevelopmentPrivateKeyPath());
}

std::string DevelopmentPublicKey() {
    return FileBytes(std::filesystem::path(VELTRA_SOURCE_DIR) / "keys" /
                     "development-update-key.pub.pem");
}

std::string NewPrivateKey() {
    EVP_PKEY* key = EVP_PKEY_Q_keygen(nullptr, nullptr, "ED25519");
    BIO* bio = BIO_new(BIO_s_mem());
    std::string pem;
    // The key is written unencrypted. data points into the memory BIO's buffer, so it is copied
    // into pem before BIO_free. On any failure pem stays empty and the expectation below fails the
    // test.
    if (key && bio && PEM_write_bio_PrivateKey(bio, key, nullptr, nullptr, 0, nullptr, nullptr)) {
        char* data = nullptr;
        const long length = BIO_get_mem_data(bio, &data);
        pem.assign(data, static_cast<size_t>(length));
    }
    BIO_free(bio);
    EVP_PKEY_free(key);
    EXPECT_FALSE(pem.empty()) << "no new key";
    return pem;
}

std::string Sign(std::string_view bytes, const std::string& privateKeyPem) {
    std::string error;
    const auto signature = SignUpdate(bytes, privateKeyPem, &error);
    // A failed signature fails the test without stopping it, and an empty string is returned.
    EXPECT_TRUE(signature) << error;
    return signature.value_or("");
}

std::string Base64(std::string_view bytes) {
    // EVP_EncodeBlock writes four padded characters per three input bytes, with no newlines, and
    // then a NUL. For 64 bytes the buffer is 4*22+1 = 89, and the returned length 88 drops the
    // NUL.
    std::string text(4 * ((bytes.size() + 2) / 3) + 1, '\0');
    const int length = EVP_EncodeBlock(reinterpret_cast<unsigned char*>(text.data()),
                                       reinterpret_cast<const unsigned char*>(bytes.data()),
                                       static_cast<int>(bytes.size()));
    text.resize(static_cast<size_t>(length));
    return text;
}

bool BuildTrustsDevelopmentKey() {
    // Both keys are compared with blanks removed, so differences only in PEM line wrapping still
    // count as the same key.
    return WithoutBlanks(TrustedUpdateKey()) == WithoutBlanks(DevelopmentPublicKey());
}

}  // namespace veltra::test

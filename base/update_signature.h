// Detached Ed25519 signatures of update files (OpenSSL EVP): reading a signature
// file, checking a file against the public key the updater carries, and signing.
#pragma once

#include <array>
#include <optional>
#include <span>
#include <string>
#include <string_view>

namespace veltra {

inline constexpr size_t kSignatureSize = 64;
using UpdateSignature = std::array<unsigned char, kSignatureSize>;

// The signature in a signature file: exactly 64 raw bytes, or their base64 text
// (white space around it allowed). nullopt for anything else, a truncated one too.
std::optional<UpdateSignature> DecodeSignature(std::string_view fileBytes);

// The update key this build trusts, as PEM text (set at build time).
std::string TrustedUpdateKey();

struct SignatureCheck {
    bool ok = false;
    std::string error;  // for the user, when not ok
};

// Checks that signatureFile (as served, raw or base64) is a signature of file by the
// Ed25519 public key in publicKeyPem.
SignatureCheck VerifyUpdateSignature(std::span<const unsigned char> file,
                                     std::string_view signatureFile, std::string_view publicKeyPem);

// Signs file with the Ed25519 private key in privateKeyPem: the 64 raw bytes, or
// nullopt with the reason in error.
std::optional<std::string> SignUpdate(std::string_view file, std::string_view privateKeyPem,
                                      std::string* error);

}  // namespace veltra

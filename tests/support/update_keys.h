// Keys and signatures for the tests of signed updates: the repository's development
// key pair, fresh keys of nobody's, and signing with either.
#pragma once

#include <filesystem>
#include <string>
#include <string_view>

namespace veltra::test {

// The development key pair in keys/, as PEM text, and the private key's path.
std::string DevelopmentPrivateKey();
std::string DevelopmentPublicKey();
std::filesystem::path DevelopmentPrivateKeyPath();

// A new Ed25519 private key in PEM form: a key the program does not trust.
std::string NewPrivateKey();

// The 64 raw signature bytes of bytes by the private key (PEM); the test fails when
// signing does.
std::string Sign(std::string_view bytes, const std::string& privateKeyPem);

// Base64 of bytes, one line.
std::string Base64(std::string_view bytes);

// True when this build trusts the development key (the default update key).
bool BuildTrustsDevelopmentKey();

}  // namespace veltra::test

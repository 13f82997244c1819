// libcrypto, opened at its first use (lazylib.h): the functions behind the
// AES Crypt format (aescrypt.h) and the access code's digest.
#pragma once

#include "platform/lazylib.h"

#include <openssl/crypto.h>
#include <openssl/evp.h>
#include <openssl/hmac.h>
#include <openssl/rand.h>

namespace kiptel {

#define KIPTEL_CRYPTO_FUNCTIONS(X)                                                                    \
  X(CRYPTO_memcmp) X(RAND_bytes) X(EVP_sha256) X(EVP_aes_256_cbc) X(EVP_Digest) X(EVP_MD_CTX_new)    \
  X(EVP_MD_CTX_free) X(EVP_DigestInit_ex) X(EVP_DigestUpdate) X(EVP_DigestFinal_ex) X(HMAC)           \
  X(EVP_CIPHER_CTX_new) X(EVP_CIPHER_CTX_free) X(EVP_CipherInit_ex) X(EVP_CIPHER_CTX_set_padding)    \
  X(EVP_CipherUpdate) X(EVP_CipherFinal_ex) X(PKCS5_PBKDF2_HMAC)

struct CryptoFns {
  KIPTEL_CRYPTO_FUNCTIONS(KIPTEL_LAZY_FIELD)
};

// The table of libcrypto; Get() is null when it could not be loaded.
LazyLib<CryptoFns>& CryptoLib();

}  // namespace kiptel

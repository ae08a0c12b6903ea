/*
 * Computes SHA-256 through OpenSSL's EVP interface, either over one buffer or over a byte range
 * read in 256 KiB blocks through the caller's read function. The small Sha256 wrapper owns the
 * context and frees it when it goes out of scope.
 */
#include "tagger/journal/AudioDigest.h"

#include <openssl/evp.h>

#include <memory>
#include <stdexcept>
#include <vector>

namespace tagger {
namespace {

constexpr size_t BlockSize = 256 * 1024;

class Sha256 {
  public:
    Sha256() : context_(EVP_MD_CTX_new(), &EVP_MD_CTX_free) {
        // Throws when the context cannot be made or set up for SHA-256.
        if (!context_ || EVP_DigestInit_ex(context_.get(), EVP_sha256(), nullptr) != 1)
            throw std::runtime_error("SHA-256 is not available");
    }
    void Add(const void* bytes, size_t count) { EVP_DigestUpdate(context_.get(), bytes, count); }
    AudioDigest::Digest Finish() {
        AudioDigest::Digest digest{};
        unsigned int length = 0;
        EVP_DigestFinal_ex(context_.get(), digest.data(), &length);
        return digest;
    }

  private:
    std::unique_ptr<EVP_MD_CTX, decltype(&EVP_MD_CTX_free)> context_;
};

} // namespace

std::optional<AudioDigest::Digest>
AudioDigest::OfRange(const platform::ID3v2TagExtent::ReadAt& read, uint64_t from, uint64_t length) {
    Sha256 sha;
    std::vector<char> block(BlockSize);
    // length is the end offset, not a count; when from is at or past it, no read is made and the
    // digest is that of no bytes.
    for (uint64_t position = from; position < length;) {
        // From 0 to 600 KiB, the reads are 256, 256 and 88 KiB.
        const size_t wanted = static_cast<size_t>(std::min<uint64_t>(length - position, BlockSize));
        const size_t got = read(position, block.data(), wanted);
        // A short read yields nothing rather than a digest of partial data.
        if (got != wanted)
            return std::nullopt;
        sha.Add(block.data(), got);
        position += got;
    }
    return sha.Finish();
}

AudioDigest::Digest AudioDigest::OfBytes(std::string_view bytes) {
    Sha256 sha;
    sha.Add(bytes.data(), bytes.size());
    return sha.Finish();
}

} // namespace tagger

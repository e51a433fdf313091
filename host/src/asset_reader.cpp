#include "host/asset_reader.hpp"

#include <algorithm>
#include <cstdlib>
#include <cstring>

#include <brotli/decode.h>
#include <sys/mman.h>

namespace host {

namespace {

// The decoder's window grows to megabytes for a large file. Mapped on its own it goes back to
// the system when the decoder is destroyed; taken from malloc on a worker thread it would stay
// in that thread's arena for good, one arena per thread that ever served the file.
constexpr std::size_t mapped_from = std::size_t{1} << 20;
// Each block starts with its length, so that release knows how it was taken.
constexpr std::size_t header = alignof(std::max_align_t);

void* allocate(void*, std::size_t size) {
    const std::size_t total = size + header;
    void* block = nullptr;
    if (total >= mapped_from) {
        block = mmap(nullptr, total, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
        if (block == MAP_FAILED) return nullptr;
    } else {
        block = std::malloc(total);
        if (block == nullptr) return nullptr;
    }
    std::memcpy(block, &total, sizeof total);
    return static_cast<char*>(block) + header;
}

void release(void*, void* address) {
    if (address == nullptr) return;
    char* block = static_cast<char*>(address) - header;
    std::size_t total = 0;
    std::memcpy(&total, block, sizeof total);
    if (total >= mapped_from) {
        munmap(block, total);
    } else {
        std::free(block);
    }
}

} // namespace

void AssetReader::DecoderDeleter::operator()(BrotliDecoderStateStruct* decoder) const {
    BrotliDecoderDestroyInstance(decoder);
}

AssetReader::AssetReader(const AssetEntry& entry)
    : decoder_(BrotliDecoderCreateInstance(allocate, release, nullptr)), next_in_(entry.stored.data()),
      available_in_(entry.stored.size()), size_(entry.size) {
    if (!decoder_) state_ = State::Damaged;
}

std::optional<std::span<const std::uint8_t>> AssetReader::peek(std::size_t count) {
    ahead_.resize(count);
    auto got = decode(ahead_);
    if (!got) return std::nullopt;
    ahead_.resize(*got);
    return std::span<const std::uint8_t>(ahead_);
}

std::optional<std::size_t> AssetReader::read(std::span<std::uint8_t> out) {
    if (ahead_given_ == ahead_.size()) return decode(out);
    const std::size_t given = std::min(out.size(), ahead_.size() - ahead_given_);
    std::copy_n(ahead_.begin() + static_cast<std::ptrdiff_t>(ahead_given_), given, out.begin());
    ahead_given_ += given;
    return given;
}

std::optional<std::size_t> AssetReader::decode(std::span<std::uint8_t> out) {
    if (state_ == State::Damaged) return std::nullopt;
    if (state_ == State::Ended || out.empty()) return 0;
    std::size_t available_out = out.size();
    std::uint8_t* next_out = out.data();
    const BrotliDecoderResult result =
        BrotliDecoderDecompressStream(decoder_.get(), &available_in_, &next_in_, &available_out, &next_out, nullptr);
    const std::size_t written = out.size() - available_out;
    produced_ += written;
    const bool ended = result == BROTLI_DECODER_RESULT_SUCCESS;
    // A stream that ends early asks for more input; one that makes no progress into room it
    // was given, runs past its size or has bytes after its end is just as damaged.
    const bool sound = produced_ <= size_ &&
                       (ended ? available_in_ == 0 && produced_ == size_
                              : result == BROTLI_DECODER_RESULT_NEEDS_MORE_OUTPUT && written > 0);
    if (!sound) {
        state_ = State::Damaged;
        decoder_.reset();
        return std::nullopt;
    }
    if (ended) {
        state_ = State::Ended;
        decoder_.reset();
    }
    return written;
}

} // namespace host

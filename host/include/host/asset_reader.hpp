#pragma once

#include "host/assets.hpp"

#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <vector>

struct BrotliDecoderStateStruct;

namespace host {

// Decodes one stored file piece by piece into the caller's buffers, so serving a large file
// keeps no more than the decoder's own window.
class AssetReader {
  public:
    explicit AssetReader(const AssetEntry& entry);

    // The next bytes, at most out.size(); 0 once the whole file has been read; nothing when
    // the stream is damaged (it fails to decode, ends early, runs on, or decodes to other than
    // the entry's size), and nothing on every read after that.
    std::optional<std::size_t> read(std::span<std::uint8_t> out);

    // Decodes the first bytes, up to `count`, ahead of the first read, which still gives them;
    // nothing when the stream is damaged there.
    std::optional<std::span<const std::uint8_t>> peek(std::size_t count);

    // The decoded size the entry records.
    std::size_t size() const { return size_; }

  private:
    struct DecoderDeleter {
        void operator()(BrotliDecoderStateStruct* decoder) const;
    };
    enum class State { Reading, Ended, Damaged };

    std::optional<std::size_t> decode(std::span<std::uint8_t> out);

    std::unique_ptr<BrotliDecoderStateStruct, DecoderDeleter> decoder_;
    const std::uint8_t* next_in_;
    std::size_t available_in_;
    std::size_t size_;
    std::size_t produced_ = 0;
    State state_ = State::Reading;
    std::vector<std::uint8_t> ahead_;
    std::size_t ahead_given_ = 0;
};

} // namespace host

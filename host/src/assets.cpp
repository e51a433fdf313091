#include "host/assets.hpp"

#include <algorithm>
#include <memory>

#include <brotli/decode.h>

namespace host {

namespace {

std::optional<std::vector<std::uint8_t>> decompress(std::span<const std::uint8_t> stored) {
    std::unique_ptr<BrotliDecoderState, decltype(&BrotliDecoderDestroyInstance)> decoder(
        BrotliDecoderCreateInstance(nullptr, nullptr, nullptr), &BrotliDecoderDestroyInstance);
    if (!decoder) {
        return std::nullopt;
    }
    std::vector<std::uint8_t> output(std::max<std::size_t>(stored.size(), 64));
    std::size_t available_in = stored.size();
    const std::uint8_t* next_in = stored.data();
    std::size_t produced = 0;
    BrotliDecoderResult result = BROTLI_DECODER_RESULT_NEEDS_MORE_OUTPUT;
    while (result == BROTLI_DECODER_RESULT_NEEDS_MORE_OUTPUT) {
        if (produced == output.size()) {
            output.resize(output.size() * 2);
        }
        std::size_t available_out = output.size() - produced;
        std::uint8_t* next_out = output.data() + produced;
        result = BrotliDecoderDecompressStream(decoder.get(), &available_in, &next_in, &available_out,
                                               &next_out, nullptr);
        produced = output.size() - available_out;
    }
    // A stream that ends early asks for more input; trailing bytes after a complete stream
    // are just as damaged.
    if (result != BROTLI_DECODER_RESULT_SUCCESS || available_in != 0) {
        return std::nullopt;
    }
    output.resize(produced);
    return output;
}

} // namespace

std::optional<std::vector<std::uint8_t>> AssetTable::get(std::string_view key) const {
    auto found = std::lower_bound(entries_.begin(), entries_.end(), key,
                                  [](const AssetEntry& entry, std::string_view k) { return entry.key < k; });
    if (found == entries_.end() || found->key != key) {
        return std::nullopt;
    }
    return decompress(found->stored);
}

std::vector<CspHash> AssetTable::csp_hashes(std::string_view) const {
    return {global_hashes_.begin(), global_hashes_.end()};
}

} // namespace host

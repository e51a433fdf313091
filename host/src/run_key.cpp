#include "run_key.hpp"

#include "host/os_error.hpp"

#include <array>
#include <cerrno>
#include <cstdio>

namespace host {

Expected<std::string> make_run_key(RandomSource source) {
    std::array<unsigned char, 16> bytes{};
    std::size_t filled = 0;
    while (filled < bytes.size()) {
        ssize_t got = source(bytes.data() + filled, bytes.size() - filled, 0);
        if (got < 0 && errno == EINTR) continue;
        // An empty fill would never end the loop; no source gives one but through a fault.
        if (got <= 0) {
            return Expected<std::string>::failure("cannot make the page bridge's key: " +
                                                  os_error_text(got < 0 ? errno : EIO));
        }
        filled += static_cast<std::size_t>(got);
    }
    std::string hex;
    for (unsigned char byte : bytes) {
        char pair[3];
        std::snprintf(pair, sizeof pair, "%02x", byte);
        hex += pair;
    }
    return hex;
}

} // namespace host

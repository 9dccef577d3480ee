#include "host-interfaces/WindowsUtil.h"

#include <unistd.h>

#include <algorithm>
#include <array>
#include <cstdint>
#include <random>
#include <string_view>

namespace Vosk::Dodivizod::Analysis {

std::string WindowsUtil::MakeGuid() {
    // Fresh entropy each time: a generator with a state would repeat itself in a forked process.
    std::array<std::uint8_t, 16> bytes{};
    if (getentropy(bytes.data(), bytes.size()) != 0) {
        std::random_device device;
        std::ranges::generate(bytes, [&] { return static_cast<std::uint8_t>(device()); });
    }
    // The version and variant bits of a random UUID.
    bytes[6] = (bytes[6] & 0x0F) | 0x40;
    bytes[8] = (bytes[8] & 0x3F) | 0x80;

    constexpr std::string_view digits = "0123456789ABCDEF";
    std::string text = "{";
    for (std::size_t i = 0; i < bytes.size(); ++i) {
        if (i == 4 || i == 6 || i == 8 || i == 10) text += '-';
        text += digits[bytes[i] >> 4];
        text += digits[bytes[i] & 0x0F];
    }
    return text + '}';
}

}  // namespace Vosk::Dodivizod::Analysis

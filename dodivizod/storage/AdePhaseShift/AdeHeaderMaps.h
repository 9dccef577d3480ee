#pragma once

#include <cstddef>

#include "dodivizod/storage/FixedHeader/HeaderFieldInfo.h"

namespace Vosk::Dodivizod::Storage::AdePhaseShift {

/// The names of a header, and the size of the image that they lie in. The image never reaches the file as such.
struct AdeHeaderLayout {
    HeaderTables tables{};
    std::size_t imageSize = 0;
};

const AdeHeaderLayout& AdeHeaderMaps();

}  // namespace Vosk::Dodivizod::Storage::AdePhaseShift

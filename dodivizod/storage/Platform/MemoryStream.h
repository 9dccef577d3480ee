#pragma once

#include <cstdio>
#include <functional>
#include <string>

namespace Vosk::Dodivizod::Storage {

/// What `print` writes to the stream that it is given. No file is involved, so it works on a full disk.
std::string CaptureStream(const std::function<void(std::FILE*)>& print);

}  // namespace Vosk::Dodivizod::Storage

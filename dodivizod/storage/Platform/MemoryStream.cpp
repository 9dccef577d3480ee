/*
 * Collects what a callback prints to a stdio stream in a heap buffer, and copies that into a
 * string.
 */
#include "dodivizod/storage/Platform/MemoryStream.h"

#include <cstdlib>
#include <memory>
#include <new>

namespace Vosk::Dodivizod::Storage {

std::string CaptureStream(const std::function<void(std::FILE*)>& print) {
    char* text = nullptr;
    std::size_t size = 0;
    // Closing comes before freeing, because the stream uses the buffer until then.
    const auto close = [&text](std::FILE* stream) {
        std::fclose(stream);
        std::free(text);
    };
    const std::unique_ptr<std::FILE, decltype(close)> stream(open_memstream(&text, &size), close);
    if (!stream) throw std::bad_alloc();
    print(stream.get());
    // Only a flush brings `text` and `size` up to date.
    if (std::fflush(stream.get()) != 0) throw std::bad_alloc();
    return {text, size};
}

}  // namespace Vosk::Dodivizod::Storage

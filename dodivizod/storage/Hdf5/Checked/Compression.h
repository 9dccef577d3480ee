#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace Vosk::Dodivizod::Storage::Hdf5 {

/// A filer's compression settings. They outlast its files and apply to the datasets that it creates from then on.
/// An index that names no entry fails with `NotImplemented`, a parameter text that is not valid with
/// `InvalidArgument`; a failure changes nothing.
class Compression {
public:
    struct Szip {
        bool nearestNeighbour;
        unsigned pixelsPerBlock;
    };

    /// The names that the library can apply.
    static std::uint32_t AvailableCount();
    static const std::string& AvailableName(std::uint32_t index);

    /// Both do nothing for a name that is not known.
    void Set(const std::string& name, const std::string& parameters);
    void Remove(const std::string& name);
    /// Every available compression, with its default parameters.
    void SetDefault();

    /// The settings in force, Deflate first.
    std::uint32_t Count() const { return (deflateLevel_ ? 1U : 0U) + (szip_ ? 1U : 0U); }
    const std::string& Name(int index) const;
    std::string Parameters(int index) const;

    const std::optional<unsigned>& DeflateLevel() const { return deflateLevel_; }
    const std::optional<Szip>& SzipSetting() const { return szip_; }

private:
    std::optional<unsigned> deflateLevel_;
    std::optional<Szip> szip_;
};

}  // namespace Vosk::Dodivizod::Storage::Hdf5

/*
 * Keeps the chosen HDF5 filters, Deflate and SZIP, each as an optional setting that is parsed from
 * text and printed back as text. Deflate comes before SZIP wherever filters are numbered. SZIP is
 * offered and set by default only where the library can encode it.
 */
#include "dodivizod/storage/Hdf5/Checked/Compression.h"

#include "dodivizod/storage/Core/Strings.h"
#include "dodivizod/storage/Hdf5/Checked/Library.h"

namespace Vosk::Dodivizod::Storage::Hdf5 {
namespace {

const std::string deflateName = "Deflate";
const std::string szipName = "SZIP";

bool CanEncodeSzip() {
    const ErrorHandlerScope scope;
    unsigned abilities = 0;
    // The library may have SZIP for decoding only, so its presence is not enough; the encode flag
    // decides.
    return H5Zfilter_avail(H5Z_FILTER_SZIP) > 0 && H5Zget_filter_info(H5Z_FILTER_SZIP, &abilities) >= 0 &&
           (abilities & H5Z_FILTER_CONFIG_ENCODE_ENABLED) != 0;
}

unsigned ParseDeflate(std::string_view parameters) {
    // Text without a number becomes 0, which the range check then refuses.
    const unsigned level = ParseLeadingNumber<unsigned>(parameters).value_or(0);
    if (level < 1 || level > 9) {
        throw Failure(StatusCode::InvalidArgument, "parameters must be a number in the range 1 through 9, inclusive");
    }
    return level;
}

Compression::Szip ParseSzip(std::string_view parameters) {
    const std::size_t comma = parameters.find(',');
    if (comma == std::string_view::npos) {
        throw Failure(StatusCode::InvalidArgument,
                      "parameters must be \"option,evenNumber2to32\" where option is EC or NN");
    }
    // For "NN,8" the comma is at 2, the number is 8 and the option is "NN". A missing number
    // becomes 0 and fails the check below.
    const unsigned pixels = ParseLeadingNumber<unsigned>(parameters.substr(comma + 1)).value_or(0);
    if (pixels < 2 || pixels > 32 || pixels % 2 != 0) {
        throw Failure(StatusCode::InvalidArgument,
                      "The number part of parameters must an even number between 2 and 32 inclusive");
    }
    const std::string_view option = TrimWhitespace(parameters.substr(0, comma));
    const bool nearestNeighbour = EqualsIgnoringCase(option, "NN");
    if (!nearestNeighbour && !EqualsIgnoringCase(option, "EC")) {
        throw Failure(StatusCode::InvalidArgument, "The option part must be EC or NN");
    }
    return {nearestNeighbour, pixels};
}

}  // namespace

std::uint32_t Compression::AvailableCount() { return CanEncodeSzip() ? 2 : 1; }

const std::string& Compression::AvailableName(std::uint32_t index) {
    if (index >= AvailableCount()) throw Failure(StatusCode::NotImplemented);
    return index == 0 ? deflateName : szipName;
}

void Compression::Set(const std::string& name, const std::string& parameters) {
    // A name that matches neither filter changes nothing. Parsing comes before the assignment, so
    // bad parameters throw and leave the earlier setting as it was.
    if (EqualsIgnoringCase(name, deflateName)) deflateLevel_ = ParseDeflate(parameters);
    if (EqualsIgnoringCase(name, szipName)) szip_ = ParseSzip(parameters);
}

void Compression::Remove(const std::string& name) {
    if (EqualsIgnoringCase(name, deflateName)) deflateLevel_.reset();
    if (EqualsIgnoringCase(name, szipName)) szip_.reset();
}

void Compression::SetDefault() {
    *this = {};
    Set(deflateName, "1");
    if (CanEncodeSzip()) Set(szipName, "NN,8");
}

const std::string& Compression::Name(int index) const {
    if (index < 0 || std::cmp_greater_equal(index, Count())) throw Failure(StatusCode::NotImplemented);
    // Without a Deflate level, SZIP moves up to index 0; with both set, it is at index 1.
    return index == 0 && deflateLevel_ ? deflateName : szipName;
}

std::string Compression::Parameters(int index) const {
    // `Name` also checks the index, so it must run before either optional is dereferenced.
    if (Name(index) == deflateName) return std::to_string(*deflateLevel_);
    // Gives text such as "EC,16", in the form that `ParseSzip` accepts.
    return (szip_->nearestNeighbour ? "NN," : "EC,") + std::to_string(szip_->pixelsPerBlock);
}

}  // namespace Vosk::Dodivizod::Storage::Hdf5

/*
 * Presents a `StagedFile` to the HDF5 library as a driver, that is, a table of C callbacks. The
 * constructor registers the table and puts a pointer to its shared file into an access list.
 * Opening a file with that list reaches `Open`, which makes an `OpenFile` with a share of its own.
 * The other callbacks find that object again behind the handle.
 */
#include "dodivizod/storage/Hdf5/Checked/FileDriver.h"

#include <algorithm>
#include <limits>
#include <new>

namespace Vosk::Dodivizod::Storage::Hdf5 {
namespace {

/// What the access list tells the driver.
struct DriverInfo {
    // A pointer, because the library copies this struct byte by byte, which would not count a
    // share.
    const std::shared_ptr<Staging::StagedFile>* file;
};

struct OpenFile : H5FD_t {
    std::shared_ptr<Staging::StagedFile> file;
    haddr_t endOfAllocation = 0;
};

OpenFile& Of(H5FD_t* handle) { return *static_cast<OpenFile*>(handle); }
const OpenFile& Of(const H5FD_t* handle) { return *static_cast<const OpenFile*>(handle); }

H5FD_t* Open(const char* /*name*/, unsigned /*flags*/, hid_t accessList, haddr_t /*maxAddress*/) noexcept {
    const auto* const info = static_cast<const DriverInfo*>(H5Pget_driver_info(accessList));
    // The base part starts zeroed and the share is copied, so the open file does not depend on the
    // access list afterwards. Null tells the library that opening failed.
    return info != nullptr ? new (std::nothrow) OpenFile{{}, *info->file} : nullptr;
}

herr_t Close(H5FD_t* handle) noexcept {
    delete &Of(handle);
    return 0;
}

/// Those of the library's default driver, so that files are laid out alike.
herr_t GetFeatures(const H5FD_t* /*handle*/, unsigned long* features) noexcept {
    *features = H5FD_FEAT_AGGREGATE_METADATA | H5FD_FEAT_ACCUMULATE_METADATA | H5FD_FEAT_DATA_SIEVE |
                H5FD_FEAT_AGGREGATE_SMALLDATA | H5FD_FEAT_DEFAULT_VFD_COMPATIBLE;
    return 0;
}

haddr_t GetEndOfAllocation(const H5FD_t* handle, H5FD_mem_t /*kind*/) noexcept { return Of(handle).endOfAllocation; }

herr_t SetEndOfAllocation(H5FD_t* handle, H5FD_mem_t /*kind*/, haddr_t end) noexcept {
    Of(handle).endOfAllocation = end;
    return 0;
}

haddr_t GetEndOfFile(const H5FD_t* handle, H5FD_mem_t /*kind*/) noexcept { return Of(handle).file->Size(); }

constexpr haddr_t highestAddress = std::numeric_limits<std::int64_t>::max();

bool IsAddressable(haddr_t address, std::size_t size) {
    // The size is tested first so that the subtraction cannot wrap, as a sum could. With a size of
    // 16, the last address accepted is `highestAddress - 16`.
    return size <= highestAddress && address <= highestAddress - size;
}

herr_t Read(H5FD_t* handle, H5FD_mem_t /*kind*/, hid_t /*transferList*/, haddr_t address, std::size_t size,
            void* buffer) noexcept {
    if (!IsAddressable(address, size)) return -1;
    try {
        Of(handle).file->Read(address, {static_cast<std::byte*>(buffer), size});
        return 0;
    } catch (const std::exception&) {
        // An exception must not unwind through the C library, so it becomes an error code.
        return -1;
    }
}

herr_t Write(H5FD_t* handle, H5FD_mem_t /*kind*/, hid_t /*transferList*/, haddr_t address, std::size_t size,
             const void* buffer) noexcept {
    if (!IsAddressable(address, size)) return -1;
    Of(handle).file->Write(address, {static_cast<const std::byte*>(buffer), size});
    return 0;
}

herr_t Truncate(H5FD_t* handle, hid_t /*transferList*/, hbool_t /*closing*/) noexcept {
    // The library may have allocated more or less than was written; the file ends up exactly as
    // long as the allocation.
    Of(handle).file->Resize(Of(handle).endOfAllocation);
    return 0;
}

Handle Register() {
    H5FD_class_t driver{};
    driver.name = "staged";
    driver.maxaddr = highestAddress;
    // Closing the file fails while objects in it are still open.
    driver.fc_degree = H5F_CLOSE_SEMI;
    driver.fapl_size = sizeof(DriverInfo);
    driver.open = Open;
    driver.close = Close;
    driver.query = GetFeatures;
    driver.get_eoa = GetEndOfAllocation;
    driver.set_eoa = SetEndOfAllocation;
    driver.get_eof = GetEndOfFile;
    driver.read = Read;
    driver.write = Write;
    driver.truncate = Truncate;
    constexpr std::array<H5FD_mem_t, H5FD_MEM_NTYPES> freeLists = H5FD_FLMAP_DICHOTOMY;
    std::ranges::copy(freeLists, driver.fl_map);
    return Handle(Call(StatusCode::NotOpen, H5FDregister, &driver));
}

}  // namespace

FileDriver::FileDriver(std::shared_ptr<Staging::StagedFile> file)
    : file_(std::move(file)), driver_(Register()), accessList_(Call(StatusCode::NotOpen, H5Pcreate, H5P_FILE_ACCESS)) {
    // `info` may be a local, since the library copies it, but the pointer in it leads to `file_`,
    // which must stay in place while the list is used.
    const DriverInfo info{&file_};
    Call(StatusCode::NotOpen, H5Pset_driver, *accessList_, *driver_, &info);
}

}  // namespace Vosk::Dodivizod::Storage::Hdf5

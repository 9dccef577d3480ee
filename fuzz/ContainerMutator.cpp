/*
 * Makes one random change inside an HDF5 file that is held in memory. `MutateContainer` opens the
 * bytes as a writable image, has a short-lived `Mutator` pick a linked object and change a link, a
 * dataset, an attribute or a table cell, then flushes and copies the image back if it fits. `Id`
 * releases the library's handles. `Values` keeps the pointers that the library allocated apart
 * from the altered copy that gets written.
 */
#include "fuzz/ContainerMutator.h"

#include <algorithm>
#include <array>
#include <climits>
#include <cstring>
#include <limits>
#include <random>
#include <string>
#include <vector>

#include <hdf5.h>

namespace Vosk::Dodivizod::Fuzz {
namespace {

/// An identifier of any type, which may be invalid: a mutation that the library refuses is simply lost.
struct Id {
    explicit Id(hid_t value) : id(value) {}
    ~Id() { H5Idec_ref(id); }
    Id(const Id&) = delete;
    // Lets an `Id` go straight into library calls and into tests such as `attribute < 0`.
    operator hid_t() const { return id; }  // NOLINT(google-explicit-constructor)

    hid_t id;
};

/// The values of an attribute or of the table, in the stored type's own memory form.
struct Values {
    // Takes over both identifiers. An empty or unreadable space still gets room for one element;
    // an invalid type has size 0 and gets no bytes.
    Values(hid_t valueType, hid_t valueSpace)
        : type(valueType),
          space(valueSpace),
          bytes(H5Tget_size(type) *
                static_cast<std::size_t>(std::max<hssize_t>(H5Sget_simple_extent_npoints(space), 1))) {}
    // Frees the texts and sequences that a read allocated. `bytes` must therefore keep the
    // library's own pointers: the address of a literal would be freed as well.
    ~Values() { H5Dvlen_reclaim(type, space, H5P_DEFAULT, bytes.data()); }

    // Declared before `bytes`, as is `space`, because members are initialised in this order and
    // `bytes` takes its size from both.
    Id type;
    Id space;
    std::vector<char> bytes;
};

class Mutator {
public:
    // Collects the hard links below the root, with names that lack the leading slash. The callback
    // captures nothing, as a C function pointer requires, so the list travels through the `void*`;
    // returning 0 continues the visit.
    Mutator(hid_t file, unsigned seed) : file_(file), random_(seed) {
        const auto collect = [](hid_t, const char* name, const H5L_info_t* link, void* paths) {
            if (link->type == H5L_TYPE_HARD) static_cast<std::vector<std::string>*>(paths)->emplace_back(name);
            return 0;
        };
        H5Lvisit(file, H5_INDEX_NAME, H5_ITER_INC, collect, &paths_);
    }

    void Mutate() {
        if (paths_.empty()) return;
        const std::string path = Pick(paths_);
        const Id object(H5Oopen(file_, path.c_str(), H5P_DEFAULT));
        // An object with fewer attributes than the drawn index gives an invalid `Id`, which later
        // sends the mutation to the table.
        const Id attribute(H5Aopen_by_idx(object, ".", H5_INDEX_NAME, H5_ITER_INC, Below(8), H5P_DEFAULT, H5P_DEFAULT));
        // Cases that do not apply fall through to the table. Kind 2 reshapes a dataset, but on a
        // group it goes on to `kind < 7` and changes a cell; kind 12 changes an attribute's value,
        // or a cell if there is no such attribute.
        const std::size_t kind = Below(16);
        if (kind == 0) return Relink(path);
        if (kind < 4 && H5Iget_type(object) == H5I_DATASET) return Reshape(path, object);
        if (kind < 7 || attribute < 0) return ChangeTable();
        if (kind < 10) return RetypeAttribute(object, attribute);
        Values values(H5Aget_type(attribute), H5Aget_space(attribute));
        std::vector<char> changed = ReadAndChange(values, [&](void* bytes) { H5Aread(attribute, values.type, bytes); });
        H5Awrite(attribute, values.type, changed.data());
    }

private:
    // `limit` must not be 0. The sequence depends on the seed alone, so the same input and seed
    // repeat the same choices.
    std::size_t Below(std::size_t limit) { return random_() % limit; }

    template <class Choices>
    typename Choices::value_type Pick(const Choices& choices) {
        return choices[Below(choices.size())];
    }

    hid_t AnyType() {
        // The predefined types are immutable, so the text size can be set only on a copy. The
        // caller has to release it.
        const hid_t type = H5Tcopy(Pick(std::array{H5T_STD_U8LE, H5T_STD_I8LE, H5T_STD_U16BE, H5T_STD_I32LE,
                                                   H5T_STD_U64LE, H5T_IEEE_F32LE, H5T_IEEE_F64LE, H5T_C_S1}));
        if (H5Tget_class(type) == H5T_STRING) H5Tset_size(type, Pick(std::array<std::size_t, 3>{H5T_VARIABLE, 5, 8}));
        return type;
    }

    /// A copy of the values with one number or text changed. Its pointers lead into `values`.
    template <class Read>
    std::vector<char> ReadAndChange(Values& values, Read read) {
        // The read comes first because it may also add to `texts_`, from which the change then
        // picks.
        read(values.bytes.data());
        std::vector<char> changed = values.bytes;
        const std::size_t size = H5Tget_size(values.type);
        // Picks a whole element: 24 bytes of an 8-byte type give offset 0, 8 or 16. Size 0 means
        // an invalid type and would divide by zero.
        if (size > 0) ChangeValue(values.type, changed.data() + Below(changed.size() / size) * size);
        return changed;
    }

    void ChangeValue(hid_t type, char* value) {
        const auto put = [&](auto replacement) {
            // Copies no more than the type holds, so a 64-bit -1 becomes the single byte 0xFF in
            // an 8-bit type.
            std::memcpy(value, &replacement, std::min(sizeof replacement, H5Tget_size(type)));
        };
        using Real = std::numeric_limits<double>;
        if (H5Tget_class(type) == H5T_COMPOUND) {
            const auto member = static_cast<unsigned>(Below(static_cast<std::size_t>(H5Tget_nmembers(type))));
            // Recurses into one member at its offset, so nested compounds end at a single plain
            // value.
            ChangeValue(Id(H5Tget_member_type(type, member)), value + H5Tget_member_offset(type, member));
        } else if (H5Tis_variable_str(type) > 0) {
            put(Pick(texts_));
        } else if (H5Tget_class(type) == H5T_VLEN) {
            // Static because the `hvl_t` still points here when the caller writes the copy, after
            // this call has returned.
            static std::array<double, 5> parameters;
            for (double& parameter : parameters)
                parameter = Pick(std::array{0.0, -1.0, 1e-300, 1e300, 5e-7, Real::quiet_NaN()});
            // The length runs from 0 to 5, so the empty sequence occurs too.
            put(hvl_t{Below(parameters.size() + 1), parameters.data()});
        } else if (H5Tget_class(type) == H5T_FLOAT) {
            put(Pick(std::array{0.0, -1.0, Real::max(), -Real::infinity(), Real::quiet_NaN()}));
        } else {
            // Fixed-length texts also end up here and take the number's bytes as characters.
            put(Pick(std::array<std::int64_t, 12>{0, 1, 2, 3, 4, 9, 21, -1, -6, INT_MAX, INT_MAX - 6, INT_MIN}));
        }
    }

    /// One cell takes a text that means something to the module, or another cell's, which rewires the tree.
    void ChangeTable() {
        const Id table(H5Dopen2(file_, "/MetaData", H5P_DEFAULT));
        const hssize_t rows = H5Sget_simple_extent_npoints(Id(H5Dget_space(table)));
        // A missing table gives a negative count and stops here, as does one that `Reshape` gave a
        // plain type. The row limit bounds the memory for the read.
        if (rows <= 0 || rows > 1000 || H5Tget_class(Id(H5Dget_type(table))) != H5T_COMPOUND) return;
        Values values(H5Dget_type(table), H5Dget_space(table));
        std::vector<char> changed = ReadAndChange(values, [&](void* bytes) {
            H5Dread(table, values.type, H5S_ALL, H5S_ALL, H5P_DEFAULT, bytes);
            const auto* const cells = static_cast<const char**>(bytes);
            // Makes the cells available to `Pick`. These pointers die with `values`, so a
            // `Mutator` is good for one mutation.
            texts_.insert(texts_.end(), cells, cells + values.bytes.size() / sizeof(char*));
        });
        H5Dwrite(table, values.type, H5S_ALL, H5S_ALL, H5P_DEFAULT, changed.data());
    }

    void RetypeAttribute(hid_t object, hid_t attribute) {
        std::array<char, 256> name{};
        H5Aget_name(attribute, name.size(), name.data());
        const Id type(Below(2) == 0 ? H5Aget_type(attribute) : AnyType());
        // Zero to three elements; one time in four the space is null or scalar instead.
        const hsize_t count = Below(4);
        const Id space(Below(4) == 0 ? H5Screate(Pick(std::array{H5S_NULL, H5S_SCALAR}))
                                     : H5Screate_simple(1, &count, nullptr));
        // Names are unique within an object, so the old attribute goes first. One time in four
        // none replaces it.
        H5Adelete(object, name.data());
        if (Below(4) != 0) Id(H5Acreate2(object, name.data(), type, space, H5P_DEFAULT, H5P_DEFAULT));
    }

    /// Replaces a dataset by one of another shape or type, without values, under the same attributes.
    void Reshape(const std::string& path, hid_t dataset) {
        std::array<hsize_t, H5S_MAX_RANK> extents{};
        const std::array<hsize_t, 4> chunk = {2, 2, 2, 2};
        int rank = H5Sget_simple_extent_dims(Id(H5Dget_space(dataset)), extents.data(), nullptr);
        // Scalars need a new rank, and others sometimes get one. Added dimensions start at 0:
        // extents 6 and 7 at rank 4 become 6, 7, 0, 0 before one of them is replaced.
        if (rank < 1 || Below(4) == 0) rank = static_cast<int>(1 + Below(4));
        extents[Below(static_cast<std::size_t>(rank))] =
            Pick(std::array<hsize_t, 9>{0, 1, 2, 5, 13, 300, INT_MAX, 1ULL << 32, 1ULL << 60});
        const Id creation(H5Pcreate(H5P_DATASET_CREATE));
        if (Below(2) == 0) H5Pset_chunk(creation, rank, chunk.data());
        // Created without a link, so the old dataset keeps its path until the attributes are
        // copied. If the library refuses the shape, the file stays as it was.
        const Id replacement(H5Dcreate_anon(file_, Id(Below(3) != 0 ? H5Dget_type(dataset) : AnyType()),
                                            Id(H5Screate_simple(rank, extents.data(), nullptr)), creation,
                                            H5P_DEFAULT));
        if (replacement < 0) return;

        const auto copy = [](hid_t from, const char* name, const H5A_info_t*, void* to) {
            const Id source(H5Aopen(from, name, H5P_DEFAULT));
            Values values(H5Aget_type(source), H5Aget_space(source));
            H5Aread(source, values.type, values.bytes.data());
            H5Awrite(
                Id(H5Acreate2(*static_cast<hid_t*>(to), name, values.type, values.space, H5P_DEFAULT, H5P_DEFAULT)),
                values.type, values.bytes.data());
            return 0;
        };
        // The callback reads a plain `hid_t` through its `void*`, so it gets the address of this
        // copy, not of the `Id`.
        hid_t target = replacement;
        H5Aiterate2(dataset, H5_INDEX_NAME, H5_ITER_INC, nullptr, copy, &target);
        H5Ldelete(file_, path.c_str(), H5P_DEFAULT);
        // Without this link the new dataset would vanish when its identifier is closed.
        H5Olink(replacement, file_, path.c_str(), H5P_DEFAULT, H5P_DEFAULT);
    }

    void Relink(const std::string& path) {
        // May be the very path that is deleted next. A hard link then fails and the path stays
        // empty, while a soft link points to itself.
        const std::string other = "/" + Pick(paths_);
        H5Ldelete(file_, path.c_str(), H5P_DEFAULT);
        switch (Below(4)) {
            case 0: H5Lcreate_hard(file_, other.c_str(), file_, path.c_str(), H5P_DEFAULT, H5P_DEFAULT); break;
            case 1: H5Lcreate_soft(other.c_str(), file_, path.c_str(), H5P_DEFAULT, H5P_DEFAULT); break;
            case 2: H5Lcreate_external("absent.h5", "/", file_, path.c_str(), H5P_DEFAULT, H5P_DEFAULT); break;
            default: break;
        }
    }

    hid_t file_;
    std::minstd_rand random_;
    std::vector<std::string> paths_;
    // Borrowed pointers, literals at first. They may enter the changed copy because that copy is
    // never reclaimed.
    std::vector<const char*> texts_ = {
        nullptr,
        "",
        "Root",
        "Rest",
        "First",
        "Sequence",
        "Measurement",
        "Blob",
        "Image",
        "FrameBuffer",
        "IntMatrix2D",
        "/",
        "/Attributes/System",
        "/MetaData",
        "-1",
        "2147483647",
        "Resolution8",
        "Resolution16",
        "TopDown",
        "HeightCat",
        "LateralCat",
        "NoUnitsCat",
        "Waves",
        "Pixels",
        "Stage\n\nStage.X\n",
        "\xFF\xFE",
    };
};

}  // namespace

std::size_t MutateContainer(std::span<std::uint8_t> buffer, std::size_t size, unsigned seed) {
    // Refused calls are expected here, and the library would print an error stack for each.
    H5Eset_auto2(H5E_DEFAULT, nullptr, nullptr);
    // The library changes a copy in its own memory. A path would not do: it cannot open a file in memory by one.
    const Id access(H5Pcreate(H5P_FILE_ACCESS));
    // The memory grows in steps of 64 KiB, and without a backing store nothing reaches the disk.
    H5Pset_fapl_core(access, std::size_t{1} << 16, false);
    H5Pset_file_image(access, buffer.data(), size);
    const Id file(H5Fopen("mutated.h5", H5F_ACC_RDWR, access));
    if (file < 0) return size;
    Mutator(file, seed).Mutate();
    // Brings cached changes into the image before it is measured and copied.
    H5Fflush(file, H5F_SCOPE_GLOBAL);
    // Without a buffer the call only answers the size. An image that has outgrown `buffer` is
    // dropped, and the input stays untouched.
    const ssize_t newSize = H5Fget_file_image(file, nullptr, 0);
    if (newSize <= 0 || static_cast<std::size_t>(newSize) > buffer.size()) return size;
    return static_cast<std::size_t>(H5Fget_file_image(file, buffer.data(), buffer.size()));
}

}  // namespace Vosk::Dodivizod::Fuzz

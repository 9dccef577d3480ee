#pragma once

#include <array>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include <hdf5.h>

#include "tests/support/Samples.h"

namespace Vosk::Dodivizod::Tests {

/// A container file opened with the library itself, to look at it or to damage it.
class StoredFile {
public:
    using Shape = std::vector<hsize_t>;
    /// Source, link, destination.
    using Row = std::array<const char*, 3>;

    explicit StoredFile(const Path& path);
    ~StoredFile();

    hid_t Id() const { return file_; }
    /// Checks an identifier and closes it with the file.
    hid_t Own(hid_t id);
    hid_t Space(const Shape& shape);
    hid_t TextType();
    hid_t RowType();

    /// The path of the dataset of an item that one element holds.
    std::string Item(const std::string& item) const;

    void Remove(const std::string& path);
    void RemoveAttribute(const std::string& object, const std::string& name);
    void SetAttribute(const std::string& object, const std::string& name, hid_t type, const void* values,
                      hsize_t count = 1);
    void SetInt(const std::string& object, const std::string& name, std::int64_t value);
    void SetText(const std::string& object, const std::string& name, const char* text);
    void SetWindow(const std::string& object, const std::string& name, const Window2D& window);
    /// Puts a dataset with the same attributes, and without values, in the place of another. It is chunked unless
    /// `creationList` says otherwise.
    hid_t Replace(const std::string& path, hid_t type, const Shape& shape, hid_t creationList = H5P_DEFAULT);
    void SetTable(const std::vector<Row>& rows);

private:
    hid_t file_;
    std::vector<hid_t> owned_;
};

/// Drives the "HDF5" filer, and expects every test to leave no identifier of the library open.
class ContainerTest : public StorageTest {
protected:
    using Filer = std::unique_ptr<DataFiler>;

    ContainerTest();
    ~ContainerTest() override;

    Filer Create() const { return Open("HDF5", Scratch(), DataFiler::Create); }
    Filer OpenToRead() const { return Open("HDF5", Scratch()); }
    Filer OpenToUpdate() const { return Open("HDF5", Scratch(), DataFiler::ReadWrite); }
    /// An empty file that can be both written and read.
    Filer CreateToUpdate() const;
    /// Closes the file and opens it again with the same filer.
    void Reopen(DataFiler& filer, std::uint32_t access = DataFiler::ReadOnly) const;
    void UseSample(const std::string& name) const { WriteBytes(Scratch(), ReadBytes(SamplePath(name))); }
    void Edit(const std::function<void(StoredFile&)>& edit) const;
    /// What `h5dump` prints with these options, with each run of white space as one blank.
    std::string Dump(const std::string& options = "") const;

    template <class Kind>
    static Kind& NewElement(DataFiler& filer, DataElementCategory category) {
        return dynamic_cast<Kind&>(*filer.CreateElement("Element", category));
    }

private:
    std::vector<hid_t> firstIdentifiers_;
};

inline UnitNumber Length(double value, Unit::Value unit) { return {value, std::make_unique<LinearConverter>(unit)}; }

inline PropertyBag BagOf(std::initializer_list<std::pair<std::string, PropertyValue>> entries) {
    PropertyBag bag;
    for (const auto& [name, value] : entries) bag.SetValue(name, value);
    return bag;
}

inline std::vector<std::string> NamesIn(const PropertyBag& bag) { return {bag.begin(), bag.end()}; }

/// Bytes without a short period.
std::string SomeBytes(std::size_t count);

}  // namespace Vosk::Dodivizod::Tests

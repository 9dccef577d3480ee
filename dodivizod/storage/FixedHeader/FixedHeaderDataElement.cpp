/*
 * Answers the host's questions about an element's context and converters from the header that the
 * element owns, and turns a loaded header into linked metadata nodes. Host calls run inside
 * `Perform`, and those that need the header reach it through `Attributes()`, which throws for an
 * element without one. `Load` comes first for a stored element: it parses the header, then links a
 * node for each item that has data. `GetDataContext` later relies on those links to decide which
 * items count towards the window.
 */
#include "dodivizod/storage/FixedHeader/FixedHeaderDataElement.h"

#include "dodivizod/storage/FixedHeader/FixedHeaderMetaDataId.h"

namespace Vosk::Dodivizod::Storage {

using Element = FixedHeaderDataElement;
using Scale = FixedHeaderDataAttributes::Scale;

Element::FixedHeaderDataElement(FixedHeaderDataFiler& filer, const std::string& name, int groupNumber,
                                DataElementCategory category, ItemNames items,
                                std::unique_ptr<FixedHeaderDataAttributes> attributes, const std::string& subType)
    : DataElementBase(filer, name, groupNumber, category, subType),
      filer_(filer),
      items_(items),
      attributes_(std::move(attributes)) {}

// Each output is optional, and a null one is skipped. The window is allocated last, so a failure
// while the bag is exported leaves `*window` untouched, although the resolution may already have
// been set.
void Element::GetDataContext(Window2D** window, UnitNumber* lateralResolution, PropertyBag* dataAttributes,
                             const std::string& name, bool keepExisting, bool overwrite) {
    Perform([&] {
        GetAccess().RequireReadable();
        FixedHeaderDataAttributes& header = Attributes();
        header.RequireNotLockedOut();
        const bool stored = header.IsHeaderInFile();

        if (lateralResolution != nullptr) {
            // A new header counts as 0.0 and a format without a resolution answers -1.0, so both
            // fail the test below and are reported as unknown.
            const double meters = stored ? header.GetLateralResolution() : 0.0;
            if (meters > 0.0 && lateralResolution->GetUnitManager().IsUnitValid(Unit::Meters)) {
                lateralResolution->SetValue(meters, Unit::Meters);
            } else {
                SetUnknownResolution(*lateralResolution);
            }
        }
        if (dataAttributes != nullptr) header.ExportBag(name, *dataAttributes, keepExisting, overwrite);
        if (window != nullptr) {
            Window2D around = stored ? header.GetCameraWindow() : Window2D();
            for (const char* const item : items_) {
                // An item must be linked to this node as well as described by the header, or its
                // window adds nothing to the union.
                const std::optional<DataInfo> info =
                    Node().FindTarget(item) != nullptr ? header.GetDataInfo(item) : std::nullopt;
                if (info) around = around.Union(info->dataWindow);
            }
            *window = new Window2D(around);
        }
    });
}

void Element::SetDataContext(const Window2D* window, const UnitNumber* lateralResolution,
                             const PropertyBag* dataAttributes, const std::string& name) {
    Perform([&] {
        GetAccess().RequireWritable();
        FixedHeaderDataAttributes& header = Attributes();
        header.RequireSettable();
        // A bag that is refused takes the window and the resolution back with it.
        header.ChangeAllOrNothing([&] {
            // The window belongs to the element as a whole, so a call that names an item leaves it
            // alone; the resolution is set whatever the name.
            if (window != nullptr && name.empty()) header.SetCameraWindow(*window);
            if (lateralResolution != nullptr) header.SetLateralResolution(ValueIn(*lateralResolution, Unit::Meters));
            if (dataAttributes != nullptr) header.ImportBag(name, *dataAttributes);
        });
    });
}

UnitManager* Element::GetXConverter(const std::string& /*name*/) {
    return Perform([&] { return &Attributes().GetUnitManager(Scale::X); });
}

UnitManager* Element::GetYConverter(const std::string& /*name*/) {
    return Perform([&] { return &Attributes().GetUnitManager(Attributes().GetYScale()); });
}

// Null stands both for a name outside this kind's items and for an item without a Z scale.
UnitManager* Element::GetZConverter(const std::string& name) {
    return Perform([&] {
        FixedHeaderDataAttributes& header = Attributes();
        const char* const item = Spelling(name);
        const std::optional<Scale> scale = item != nullptr ? header.GetZScale(item) : std::nullopt;
        return scale ? &header.GetUnitManager(*scale) : nullptr;
    });
}

std::uint64_t Element::Load(const File& file, std::uint64_t offset) {
    const std::uint64_t end = Attributes().LoadHeader(file, offset, items_);
    // The items are linked after the load because `GetDataInfo` answers from the header; a load
    // that throws links none.
    for (const char* const item : items_) FillDataMetaData(item);
    return end;
}

FixedHeaderDataAttributes& Element::Attributes() const {
    if (!attributes_) throw Failure(StatusCode::General, "Data Attributes object is NULL");
    return *attributes_;
}

void Element::FillDataMetaData(const char* name) {
    const std::optional<DataInfo> info = Attributes().GetDataInfo(name);
    // An item of zero bytes gets no node, just like one that the header does not describe.
    if (!info || info->fileDataSize == 0) return;
    MetaDataNodeImpl& item = Node().Root().NewNode(name);
    FixedHeaderMetaDataId facts(item);
    facts.SetDataOffset(info->dataPosition);
    facts.SetFileDataSize(info->fileDataSize);
    facts.SetMemoryDataSize(info->memoryDataSize);
    facts.SetDataType(info->type);
    facts.SetGroupNumber(GetGroupNumber());
    Node().Link(name, item);
}

double Element::GetWriteScale(const char* name, const AxisUnits& source) const {
    const FixedHeaderDataAttributes& header = Attributes();
    // `value()` throws when the item has no Z scale, so callers must pass an item that has one.
    // The converter is built afresh, from the header's values at this moment.
    return Storage::GetWriteScale(source.GetZUnitManager(), *header.MakeConverter(header.GetZScale(name).value()));
}

const char* Element::Spelling(const std::string& name) const {
    const auto found = std::ranges::find_if(items_, [&](const char* item) { return EqualsIgnoringCase(item, name); });
    return found != items_.end() ? *found : nullptr;
}

void Element::RefuseWrite() {
    Perform([&] {
        // Checked first, so an element without write access fails for that reason rather than with
        // `NotSupported`.
        GetAccess().RequireWritable();
        throw Failure(StatusCode::NotSupported);
    });
}

}  // namespace Vosk::Dodivizod::Storage

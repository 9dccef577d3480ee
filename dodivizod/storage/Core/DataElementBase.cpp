/*
 * Ties an element object to its metadata node: one constructor fills a new node with facts, the
 * other reads the facts of a stored node, and both bind the object so that a link to the node
 * leads back to it. The context overloads that take no name pass `emptyString`, and those that
 * take a `DataContext` unpack it. Both kinds end in the overload with separate pointers and a
 * name, which this class leaves to the family.
 */
#include "dodivizod/storage/Core/DataElementBase.h"

#include <algorithm>

#include "dodivizod/storage/Core/DataFilerBase.h"
#include "dodivizod/storage/Core/Strings.h"

namespace Vosk::Dodivizod::Storage {

// `Root` throws `NotOpen` when the filer has no open file, so construction belongs inside an
// operation that catches a `Failure`.
DataElementBase::DataElementBase(DataFilerBase& filer, const std::string& name, int groupNumber, std::uint32_t category,
                                 const std::string& subType)
    : filer_(filer),
      node_(filer.Root().NewUniqueNode()),
      category_(static_cast<DataElementCategory>(category)),
      groupNumber_(groupNumber) {
    node_.SetFact(names::name, name);
    node_.SetFact(names::elementType, ToString(category_));
    // An empty subtype leaves the fact out instead of storing an empty text.
    if (!subType.empty()) node_.SetFact(names::elementSubType, subType);
    node_.SetFact(names::groupNumber, std::to_string(groupNumber));
    node_.Bind(this);
}

// The group number is stored as text, so "12" gives 12, and a text without a leading number gives
// -1.
DataElementBase::DataElementBase(DataFilerBase& filer, MetaDataNodeImpl& node)
    : filer_(filer),
      node_(node),
      category_(ToDataElementCategory(node.Fact(names::elementType))),
      groupNumber_(ParseLeadingNumber<int>(node.Fact(names::groupNumber)).value_or(-1)) {
    node_.Bind(this);
}

DataFiler* DataElementBase::GetFiler() { return Succeed(&filer_); }

// `version` needs room for three numbers. The same pointer comes back on failure too, so a null
// argument shows as `NullArgument` in the status.
std::uint32_t* DataElementBase::GetVersion(std::uint32_t* version) {
    Perform([&] {
        if (version == nullptr) throw Failure(StatusCode::NullArgument, "version");
        std::ranges::copy(DataFilerBase::Version{1, 0, 0}, version);
    });
    return version;
}

void DataElementBase::ReadFrameBuffer(const std::string& name, FrameBuffer& frameBuffer, const Window2D* window) {
    ReadFrameBuffer(name, frameBuffer, ElementRes::Resolution8, window);
}

void DataElementBase::GetDataContext(Window2D** window, UnitNumber* lateralResolution, PropertyBag* dataAttributes,
                                     bool keepExisting, bool overwrite) {
    GetDataContext(window, lateralResolution, dataAttributes, emptyString, keepExisting, overwrite);
}

void DataElementBase::GetDataContext(DataContext& context, const std::string& name, bool keepExisting, bool overwrite) {
    // The window goes in by address because the call may replace the pointer; the context then
    // receives whichever pointer results.
    Window2D* window = context.GetWindow();
    GetDataContext(&window, context.GetLateralResolution(), context.GetDataAttributes(), name, keepExisting, overwrite);
    context.SetWindow(window);
}

void DataElementBase::GetDataContext(DataContext& context, bool keepExisting, bool overwrite) {
    GetDataContext(context, emptyString, keepExisting, overwrite);
}

void DataElementBase::SetDataContext(const Window2D* window, const UnitNumber* lateralResolution,
                                     const PropertyBag* dataAttributes) {
    SetDataContext(window, lateralResolution, dataAttributes, emptyString);
}

void DataElementBase::SetDataContext(const DataContext& context, const std::string& name) {
    SetDataContext(context.GetWindow(), context.GetLateralResolution(), context.GetDataAttributes(), name);
}

void DataElementBase::SetDataContext(const DataContext& context) { SetDataContext(context, emptyString); }

const Access& DataElementBase::GetAccess() const { return filer_.GetAccess(); }

// Null covers two cases: no such link, or a target node that has no measurement bound to it.
MeasurementElement* DataElementBase::FindSystemError() const {
    const MetaDataNodeImpl* const target = node_.FindTarget(names::systemError);
    return target != nullptr ? target->Bound<MeasurementElement>() : nullptr;
}

}  // namespace Vosk::Dodivizod::Storage

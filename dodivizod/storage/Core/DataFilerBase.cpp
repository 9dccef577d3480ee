/*
 * Keeps the elements of one open file and finds them through the links of the metadata root. Host
 * calls run inside `Perform`, which turns a thrown `Failure` into the status, while the helpers
 * below them throw freely and leave the status alone. `BeginFile` creates the root, whose presence
 * is what marks the file as open, and `EndFile` takes everything down again. A new element passes
 * through `MakeElement`, which checks it, builds it, links it to the root or to a parent sequence,
 * and then hands its ownership to `elements_`.
 */
#include "dodivizod/storage/Core/DataFilerBase.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "dodivizod/storage/Core/Strings.h"

namespace Vosk::Dodivizod::Storage {

// Ownership does not change here, since an element of this filer is kept already. One whose
// category is linked from the root is refused.
void DataFilerBase::AddElement(DataElement* element) {
    Perform([&] {
        RequireOpen();
        AttachAtTopLevel(RequireOwn(element));
    });
}

DataElement* DataFilerBase::CreateElement(DataElement* parent, const std::string& name, std::uint32_t elementType,
                                          const std::string& subType) {
    return Perform([&] { return &MakeElement(parent, name, elementType, subType); });
}

// Nested elements are not counted, and a closed filer answers 0 without a failure.
std::uint32_t DataFilerBase::GetElementCount() {
    return Perform([&] { return static_cast<std::uint32_t>(TopLevelElements().size()); });
}

DataElement* DataFilerBase::GetElement(std::uint32_t category) {
    return Perform([&] { return FindTopLevel(category); });
}

DataElement* DataFilerBase::GetElement(const std::string& name) {
    return Perform([&] { return FindTopLevel(name); });
}

DataElement* DataFilerBase::GetElement(int index) {
    return Perform([&] {
        const std::vector<DataElementBase*> elements = TopLevelElements();
        // An index out of range is no failure: with two elements, -1 and 2 both answer null and
        // leave the status a success.
        return index >= 0 && index < std::ssize(elements) ? elements[static_cast<std::size_t>(index)] : nullptr;
    });
}

std::uint32_t* DataFilerBase::GetVersion(std::uint32_t* version) {
    Perform([&] {
        if (version == nullptr) throw Failure(StatusCode::NullArgument, "version");
        std::ranges::copy(version_, version);
    });
    return version;
}

void DataFilerBase::GetDataContext(DataContext& context) {
    Window2D* window = context.GetWindow();
    GetDataContext(&window, context.GetLateralResolution(), context.GetDataAttributes());
    context.SetWindow(window);
}

void DataFilerBase::SetDataContext(const DataContext& context) {
    SetDataContext(context.GetWindow(), context.GetLateralResolution(), context.GetDataAttributes());
}

// The reference holds until `EndFile` deletes the tree.
MetaDataRootImpl& DataFilerBase::Root() const {
    RequireOpen();
    return *root_;
}

void DataFilerBase::RequireOpen() const {
    if (!root_) throw Failure(StatusCode::NotOpen);
}

DataElementBase& DataFilerBase::RequireOwn(DataElement* element) const {
    if (element == nullptr || !IsOfFamily(*element)) throw Failure(StatusCode::WrongClass);
    // The family check has to come first: a failed cast of a reference throws `std::bad_cast`,
    // which `Attempt` does not catch, so it would leave the module.
    auto& own = dynamic_cast<DataElementBase&>(*element);
    if (&own.Filer() != this) throw Failure(StatusCode::ForeignFiler);
    return own;
}

// `ReadOnly` and `ReadWrite` ask for a file that exists. `Create` on an existing file gives a plan
// with `create` set, writable but not readable, because there is no old content to read.
DataFilerBase::OpenPlan DataFilerBase::PlanOpen(const std::wstring& path, std::uint32_t access) {
    if (access > ReadWrite) throw Failure(StatusCode::InvalidArgument, "access");
    const bool mustExist = access == ReadOnly || access == ReadWrite;
    bool exists = false;
    Check(DataFilerFactory::CheckPath(path, mustExist, nullptr, &exists));
    const bool create = access == Create || !exists;
    return {ToNarrowString(path), {.readable = !create, .writable = access != ReadOnly}, create};
}

void DataFilerBase::BeginFile(const std::wstring& path, const Access& access) {
    path_ = path;
    root_ = std::make_unique<MetaDataRootImpl>(this);
    access_ = access;
}

void DataFilerBase::EndFile() {
    // The elements go before the root, because their destructors unbind nodes that the tree owns.
    elements_.clear();
    root_.reset();
    access_ = {};
    path_.clear();
}

// Children of a sequence pass unchecked here; a family that restricts them overrides this.
void DataFilerBase::CheckNewElement(DataElement* parent, const std::string& name, std::uint32_t elementType) {
    if (parent == nullptr) RequireFreeAtTopLevel(name, elementType);
}

DataElementBase& DataFilerBase::MakeElement(DataElement* parent, const std::string& name, std::uint32_t elementType,
                                            const std::string& subType) {
    RequireOpen();
    // `RequireOwn` throws for a parent of another family or filer, so a null `sequence` with a
    // parent given means that the parent is no sequence.
    auto* const sequence = parent != nullptr ? dynamic_cast<SequenceElement*>(&RequireOwn(parent)) : nullptr;
    if (parent != nullptr && sequence == nullptr) throw Failure(StatusCode::WrongClass);
    // A clash is reported ahead of missing write access, since this check runs first.
    CheckNewElement(parent, name, elementType);
    access_.RequireWritable();
    // Incrementing the highest `int` would be undefined behaviour, so the operation stops before
    // that.
    if (lastGroupNumber_ == std::numeric_limits<int>::max()) {
        throw Failure(StatusCode::InvalidContent, "The file has used the highest group number");
    }

    // The number is spent even when a later step throws. If the last was 7 and element 8 cannot be
    // attached, the next one gets 9, and the rejected element is deleted as the pointer goes out
    // of scope.
    std::unique_ptr<DataElementBase> element = NewDataElement(name, ++lastGroupNumber_, elementType, subType);
    if (sequence != nullptr) {
        sequence->AddElement(element.get());
        // The sequence reports through its status instead of throwing, so without this check a
        // refused element would still be kept.
        Check(sequence->GetStatus());
    } else {
        AttachAtTopLevel(*element);
    }
    return Keep(std::move(element));
}

DataElementBase& DataFilerBase::Keep(std::unique_ptr<DataElementBase> element) {
    // The vector holds pointers, so the reference stays valid when the vector grows.
    return *elements_.emplace_back(std::move(element));
}

std::vector<DataElementBase*> DataFilerBase::TopLevelElements() const {
    std::vector<DataElementBase*> elements;
    if (!root_) return elements;
    for (const MetaDataLinkImpl* link : root_->Links()) {
        // A link to a node without a bound element is passed over, so positions in the result can
        // differ from positions among the links.
        if (auto* const element = link->Target().Bound<DataElementBase>()) elements.push_back(element);
    }
    return elements;
}

DataElementBase* DataFilerBase::FindTopLevel(std::uint32_t category) const {
    for (DataElementBase* element : TopLevelElements()) {
        if (element->Category() == category) return element;
    }
    return nullptr;
}

DataElementBase* DataFilerBase::FindTopLevel(const std::string& name) const {
    for (DataElementBase* element : TopLevelElements()) {
        // Names that differ in case alone count as equal, here and in the check for a free name.
        if (EqualsIgnoringCase(element->Name(), name)) return element;
    }
    return nullptr;
}

namespace {

// Unlike `std::min` and `std::max`, these keep a NaN wherever it comes, so that a summary with one agrees with none.
double Smaller(double held, double next) { return std::isnan(held) || held < next ? held : next; }
// With 2 held and NaN next, the comparison is false and NaN is returned; with NaN held, `isnan`
// keeps it.
double Larger(double held, double next) { return std::isnan(held) || held > next ? held : next; }

}  // namespace

DataFilerBase::ElementSummary DataFilerBase::SummariseElements() const {
    std::optional<ElementSummary> summary;
    for (DataElementBase* element : TopLevelElements()) {
        if (element->GetAttributes() == nullptr) continue;
        DataContext context;
        // Without a bag, the element is asked for just its window and resolution.
        context.SetDataAttributes(nullptr);
        element->GetDataContext(context, false, false);
        Check(element->GetStatus());

        const Window2D& window = *context.GetWindow();
        const UnitNumber& resolution = *context.GetLateralResolution();
        const double meters = resolution.GetValue(Unit::Meters);
        // The first element seeds both limits. Resolutions of 2e-6 and 3e-6 then give 2e-6 as
        // smallest and 3e-6 as largest, which do not agree.
        summary = summary ? ElementSummary{summary->window.Union(window), Smaller(summary->smallestResolution, meters),
                                           Larger(summary->largestResolution, meters)}
                          : ElementSummary{window, meters, meters};
    }
    // With no element to summarise, both resolutions are -1, so they count as agreeing.
    return summary.value_or(ElementSummary());
}

// The values are separate bits and can be combined: `Measurement` with `SystemCharacterization`
// gives 5. Another category gives 0 and so adds nothing.
std::uint32_t DataFilerBase::CategoryBit(DataElementCategory category) {
    switch (category) {
        case DataElementCategory::Measurement: return 1;
        case DataElementCategory::Acquisition: return 2;
        case DataElementCategory::SystemCharacterization: return 4;
        case DataElementCategory::VolantrixSignal: return 8;
        default: return 0;
    }
}

// `name` is the new element's own name when `CheckNewElement` calls, and the category's link name
// when `AttachAtTopLevel` does. In both cases it must match neither a link of the root nor the
// name of a top-level element, and the category must be unused.
void DataFilerBase::RequireFreeAtTopLevel(const std::string& name, std::uint32_t category) const {
    if (Root().FindTarget(name) != nullptr) throw Failure(StatusCode::LinkNameInUse);
    if (FindTopLevel(name) != nullptr) throw Failure(StatusCode::NamePresent);
    if (FindTopLevel(category) != nullptr) throw Failure(StatusCode::CategoryPresent);
}

void DataFilerBase::AttachAtTopLevel(DataElementBase& element) {
    const std::string& linkName = DataElement::ToString(element.Category());
    RequireFreeAtTopLevel(linkName, element.Category());
    Root().Link(linkName, element.Node());
}

}  // namespace Vosk::Dodivizod::Storage

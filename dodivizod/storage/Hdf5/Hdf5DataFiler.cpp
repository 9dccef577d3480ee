/*
 * Opens one container file at a time, turns its stored tree into live elements and decides at
 * closing whether anything is to be written back. `Open` closes the previous file, opens the
 * container and, where there is a table, makes an element for each element node and takes a
 * snapshot of the links. `Close` weighs that snapshot and the change flags of the attributes and
 * elements against the present state. Elements and attributes refer to the container, so it has to
 * outlive them.
 */
#include "dodivizod/storage/Hdf5/Hdf5DataFiler.h"

#include <algorithm>
#include <utility>

#include "dodivizod/storage/Core/Strings.h"
#include "dodivizod/storage/Hdf5/Checked/ContainerFile.h"
#include "dodivizod/storage/Hdf5/Hdf5AcquisitionElement.h"
#include "dodivizod/storage/Hdf5/Hdf5DataAttributes.h"
#include "dodivizod/storage/Hdf5/Hdf5MeasurementElement.h"
#include "dodivizod/storage/Hdf5/Hdf5MetaDataId.h"
#include "dodivizod/storage/Hdf5/Hdf5SequenceElement.h"
#include "dodivizod/storage/Hdf5/Hdf5SysCharElement.h"
#include "dodivizod/storage/Hdf5/Hdf5VolantrixSignalElement.h"
#include "dodivizod/storage/Hdf5/ItemCategories.h"
#include "dodivizod/storage/Hdf5/MetaDataTable.h"
#include "dodivizod/storage/Hdf5/StorableValue.h"
#include "dodivizod/storage/Hdf5/StoredContext.h"
#include "dodivizod/storage/Hdf5/TreeRebuild.h"

namespace Vosk::Dodivizod::Storage::Hdf5 {
namespace {

/// An element of the class for `category`, new or stored as the arguments say.
template <class... Arguments>
std::unique_ptr<DataElementBase> MakeElementOfKind(std::uint32_t category, Arguments&... arguments) {
    // The arguments pass through as lvalues, so one template serves both constructors: filer and
    // node for a stored element; filer, name, group number, category and subtype for a new one. A
    // category without a class of its own gets the plain element.
    switch (category) {
        case DataElementCategory::Measurement: return std::make_unique<Hdf5MeasurementElement>(arguments...);
        case DataElementCategory::Acquisition: return std::make_unique<Hdf5AcquisitionElement>(arguments...);
        case DataElementCategory::Sequence: return std::make_unique<Hdf5SequenceElement>(arguments...);
        case DataElementCategory::SystemCharacterization: return std::make_unique<Hdf5SysCharElement>(arguments...);
        case DataElementCategory::VolantrixSignal: return std::make_unique<Hdf5VolantrixSignalElement>(arguments...);
        default: return std::make_unique<Hdf5DataElement>(arguments...);
    }
}

// A null pointer stands for no answer; the shared empty string lets the callers return a reference
// even then.
const std::string& OrEmpty(const std::string* text) { return text != nullptr ? *text : emptyString; }

}  // namespace

// `scope` is declared first and so ends last, after the base has dealt with a failure of the body.
// As the return type is deduced, this definition must stay above the first use.
template <class Body>
auto Hdf5DataFiler::Perform(Body&& body) {
    const ErrorHandlerScope scope;
    return DataFilerBase::Perform(std::forward<Body>(body));
}

Hdf5DataFiler::Hdf5DataFiler() : DataFilerBase({1, 0, 0}) { SetDefaultCompression(); }

// Has to happen here, since the file and the attributes are members of this class and are gone
// when the base's destructor runs. A host that wants to know whether storing succeeded must call
// `Close` itself and look at the status.
Hdf5DataFiler::~Hdf5DataFiler() { Close(); }

void Hdf5DataFiler::SetCompression(const std::string& name, const std::string& parameters) {
    Perform([&] { compression_.Set(name, parameters); });
}

void Hdf5DataFiler::ClearCompression() {
    Perform([&] { compression_ = {}; });
}

const std::string& Hdf5DataFiler::GetCompressionName(int index) {
    return OrEmpty(Perform([&] { return &compression_.Name(index); }));
}

// The member keeps the text alive behind the returned reference. The next call replaces it, so a
// host comparing two indices must copy the first answer.
const std::string& Hdf5DataFiler::GetCompressionParameters(int index) {
    return parameterText_ = Perform([&] { return compression_.Parameters(index); });
}

const std::string& Hdf5DataFiler::GetAvailableCompressionName(std::uint32_t index) {
    return OrEmpty(Perform([&] { return &Compression::AvailableName(index); }));
}

void Hdf5DataFiler::RemoveCompression(const std::string& name) {
    Perform([&] { compression_.Remove(name); });
}

void Hdf5DataFiler::RemoveCompression(int index) {
    Perform([&] { compression_.Remove(compression_.Name(index)); });
}

void Hdf5DataFiler::SetDefaultCompression() {
    Perform([&] { compression_.SetDefault(); });
}

// The result tells whether a container is open, not whether all went well: if loading the tree
// throws, the file stays open with the read-only access set below.
bool Hdf5DataFiler::Open(const std::wstring& path, std::uint32_t access) {
    Perform([&] {
        // The path may be the answer of `GetFileName`, which closing empties.
        const std::wstring ownPath = path;  // NOLINT(performance-unnecessary-copy-initialization)
        Close();
        // A failure to store the previous file ends the operation here, before the new path is
        // looked at. The previous file is released all the same.
        Check(OwnStatus());
        const OpenPlan plan = PlanOpen(ownPath, access);
        OpenFile(ownPath, plan);
        // Without read access no tree is loaded and `openedLinks_` stays empty. `HasChanges` then
        // answers true, so a writable session stores its table even if no element was added.
        if (!plan.access.readable) return;

        // Were a tree that is not complete saved, the table would lose the rest for good.
        SetAccess({.readable = true, .writable = false});
        // Only a tree from the table gets a snapshot; a rebuilt one leaves it empty and so counts
        // as changed. If either call throws, the planned access is not restored.
        if (LoadTree() && plan.access.writable) openedLinks_ = ListStoredLinks(Root());
        SetAccess(plan.access);
    });
    return file_ != nullptr;
}

void Hdf5DataFiler::OpenFile(const std::wstring& path, const OpenPlan& plan) {
    using Mode = Staging::StagedFile::Mode;
    const Mode existing = plan.access.writable ? Mode::Update : Mode::Read;
    // Taken outside the `try`, because the handler's `ReleaseFile` unlocks: a lock that could not
    // be taken must not be given back.
    LockFiler();
    try {
        file_ = std::make_unique<ContainerFile>(plan.path, plan.create ? Mode::Create : existing, compression_);
        BeginFile(path, plan.access);
        attributes_ =
            std::make_unique<Hdf5DataAttributes>(*file_, GetAccess(), names::fileAttributesGroup, Root(), std::nullopt);
    } catch (...) {
        ReleaseFile();
        throw;
    }
}

// Without a table, the rebuild itself supplies the last group number. With one, the number is
// worked out from the elements as they are made.
bool Hdf5DataFiler::LoadTree() {
    const std::optional<NodesByName> nodes = LoadMetaDataLinks(*file_, Root());
    if (!nodes) {
        SetLastGroupNumber(LoadElements(*file_, Root()));
        return false;
    }

    SetLastGroupNumber(0);
    for (const auto& [name, node] : *nodes) {
        // A node counts as an element only if it links an element type. The others stay in the
        // tree without an object of their own.
        if (node == &Root() || node->FindTarget(names::elementType) == nullptr) continue;
        const DataElementCategory category = DataElement::ToDataElementCategory(node->Fact(names::elementType));
        const DataElementBase& element = Keep(MakeElementOfKind(category, *this, *node));
        // The nodes need not come in the order of their numbers, hence the maximum: groups 3, 7
        // and 5 take the value from 0 to 3, 7 and 7.
        SetLastGroupNumber(std::max(LastGroupNumber(), element.GetGroupNumber()));
    }
    return true;
}

// Also runs with no file open, from the destructor and from `Open`. A failed step does not stop
// the later ones, so the file is released in any case, and the first failure becomes the status at
// the very end.
void Hdf5DataFiler::Close() {
    const ErrorHandlerScope scope;
    FirstFailure outcome;
    // A session that changed nothing gives up also what the library rewrites of its own: the file stays byte for byte.
    const bool store = GetAccess().writable && HasChanges();
    if (store) outcome.Run([&] { WritePending(); });
    if (file_) outcome.Run([&] { file_->Close(store); });
    ReleaseFile();
    OwnStatus() = outcome.GetStatus();
}

bool Hdf5DataFiler::HasChanges() const noexcept {
    // A new element or item, a member or system error linked and every edit of the host's change the tree; beside
    // it, only a dataset written in place and the attributes change the file.
    const auto changedElement = [](const std::unique_ptr<DataElementBase>& element) {
        // The cast holds because `MakeElementOfKind` makes nothing but `Hdf5DataElement` and its
        // derived classes.
        auto& own = static_cast<Hdf5DataElement&>(*element);
        return own.HasWrittenItems() || own.Attributes().HasChanges();
    };
    try {
        // The order matters. `openedLinks_` is set only after `attributes_` exists and is reset
        // before it, so testing it first guards the dereference. Listing the whole tree comes
        // last, when the cheaper tests have found nothing.
        return !openedLinks_ || attributes_->HasChanges() || std::ranges::any_of(Elements(), changedElement) ||
               ListStoredLinks(Root()) != *openedLinks_;
    } catch (const std::exception&) {
        return true;  // Short of memory for the comparison: the session is stored as it would be with a change.
    }
}

// A step that fails while the file is intact does not hold back the rest: one element's attributes
// may fail and the table is still written. The first failure is thrown at the end, for `Close` to
// record.
void Hdf5DataFiler::WritePending() {
    FirstFailure outcome;
    // Once the disk has failed, the remaining steps would only fill the memory.
    const auto run = [&](const auto& step) {
        if (file_->IsIntact()) outcome.Run(step);
    };
    // Counts down with an unsigned index: the test sees the value before the decrement, so three
    // elements give 2, 1, 0 and an empty list gives no round.
    for (std::size_t newest = Elements().size(); newest-- > 0;) {
        run([&] { static_cast<Hdf5DataElement&>(*Elements()[newest]).Attributes().WriteAttributes(); });
    }
    run([&] { attributes_->WriteAttributes(); });
    run([&] { WriteMetaData(*file_, Root()); });
    Check(outcome.GetStatus());
}

// `file_` goes after the attributes and elements that refer to it. Also used when `OpenFile` fails
// halfway, so each step must bear a member that was never set.
void Hdf5DataFiler::ReleaseFile() {
    openedLinks_.reset();
    attributes_.reset();
    EndFile();
    file_.reset();
    UnlockFiler();
}

// A second filer does the work, so the file open in this one is left alone. The answer is 0 when
// the path cannot be opened.
std::uint32_t Hdf5DataFiler::GetDataElementCategories(const std::wstring& path) {
    return Perform([&] {
        Hdf5DataFiler other;
        return other.Open(path, ReadOnly) ? other.GetDataElementCategories() : 0;
    });
}

std::uint32_t Hdf5DataFiler::GetDataElementCategories() {
    return Perform([&] {
        std::uint32_t mask = 0;
        for (const std::unique_ptr<DataElementBase>& element : Elements()) {
            std::vector<std::string> itemNames;
            for (MetaDataLinkImpl* link : element->Node().Links()) {
                if (Hdf5MetaDataId(link->Target()).IsItem()) itemNames.push_back(link->GetName());
            }
            // Each element is classified by its item names and its own category, and the results
            // are united: 0b001 and 0b100 give 0b101.
            mask |= ClassifyDataName(itemNames, CategoryBit(element->GetCategory()));
        }
        return mask;
    });
}

// Null while no file is open; otherwise valid until the file is closed.
DataAttributes* Hdf5DataFiler::GetDataAttributes() { return Succeed(attributes_.get()); }

void Hdf5DataFiler::GetDataContext(Window2D** window, UnitNumber* lateralResolution, PropertyBag* dataAttributes) {
    Perform([&] {
        RequireOpen();
        const StoredContext context(*attributes_, {});
        // The stored window decides for the whole context. Without it the resolution is computed
        // from the elements too, and the bag is left empty.
        if (const std::optional<Window2D> stored = GetAccess().readable ? context.ReadWindow() : std::nullopt) {
            context.ReadOtherParts(lateralResolution, dataAttributes, false, true);
            // Allocated after the other parts are read, so that a failure there leaves no window
            // behind. The caller owns it.
            if (window != nullptr) *window = new Window2D(*stored);
        } else {
            if (dataAttributes != nullptr) dataAttributes->Clear();
            ComputeDataContext(window, lateralResolution);
        }
    });
}

void Hdf5DataFiler::ComputeDataContext(Window2D** window, UnitNumber* lateralResolution) {
    ElementSummary summary{{}, 0.0, 0.0};
    // A failure is held back so that the outputs are still set, from the initial summary. The
    // caller therefore has a window to delete even when the operation fails.
    const Status outcome = Attempt([&] { summary = SummariseElements(); });
    if (lateralResolution != nullptr) {
        // -1.0 tells the host that the elements have no common resolution.
        const double meters = summary.ResolutionsAgree() ? summary.smallestResolution : -1.0;
        *lateralResolution = UnitNumber(meters, std::make_unique<LinearConverter>());
    }
    if (window != nullptr) *window = new Window2D(summary.window);
    Check(outcome);
}

void Hdf5DataFiler::SetDataContext(const Window2D* window, const UnitNumber* lateralResolution,
                                   const PropertyBag* dataAttributes) {
    Perform([&] {
        RequireOpen();
        StoredContext(*attributes_, {}).Write(window, lateralResolution, dataAttributes);
    });
}

// True for an element of any filer of this format, not just of this one.
bool Hdf5DataFiler::IsOfFamily(const DataElement& element) const {
    return dynamic_cast<const Hdf5DataElement*>(&element) != nullptr;
}

void Hdf5DataFiler::CheckNewElement(DataElement* parent, const std::string& name, std::uint32_t elementType) {
    if (!IsStorableText(name)) throw Failure(StatusCode::InvalidArgument, "name");
    DataFilerBase::CheckNewElement(parent, name, elementType);
}

std::unique_ptr<DataElementBase> Hdf5DataFiler::NewDataElement(const std::string& name, int groupNumber,
                                                               std::uint32_t elementType, const std::string& subType) {
    // Measurements and acquisitions have no subtype: what the host passes for them is neither
    // checked nor kept.
    const bool hasSubType =
        elementType != DataElementCategory::Measurement && elementType != DataElementCategory::Acquisition;
    if (hasSubType && !IsStorableText(subType)) throw Failure(StatusCode::InvalidArgument, "subType");
    return MakeElementOfKind(elementType, *this, name, groupNumber, elementType, hasSubType ? subType : emptyString);
}

}  // namespace Vosk::Dodivizod::Storage::Hdf5

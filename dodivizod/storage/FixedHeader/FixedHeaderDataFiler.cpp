#include "dodivizod/storage/FixedHeader/FixedHeaderDataFiler.h"

#include <vector>

#include "dodivizod/storage/Core/Strings.h"
#include "dodivizod/storage/Core/UnitMatching.h"
#include "dodivizod/storage/FixedHeader/FixedHeaderSequenceElement.h"

namespace Vosk::Dodivizod::Storage {

FixedHeaderDataFiler::~FixedHeaderDataFiler() { Close(); }

bool FixedHeaderDataFiler::Open(const std::wstring& path, std::uint32_t access) {
    bool opened = false;
    Perform([&] {
        // A copy, because `path` may be the answer of `GetFileName`, which closing empties.
        const std::wstring ownPath = path;  // NOLINT(performance-unnecessary-copy-initialization)
        Close();
        Check(OwnStatus());
        const OpenPlan plan = PlanOpen(ownPath, access);
        const TimedLock lock(mutex_);
        const File::Mode existing = plan.access.writable ? File::Mode::ReadWrite : File::Mode::Read;
        // A missing file that another filer has created since the path was looked at is not cut.
        const File::Mode missing = access == Create ? File::Mode::Create : File::Mode::ReadWriteOrCreate;
        file_.emplace(plan.path, plan.create ? missing : existing);
        // A reader holds it too: a creator that cut the file under it would leave its later reads another
        // measurement's values.
        file_->HoldOpenersLock();
        // The scan creates elements and fills a sequence, whatever the file's access.
        BeginFile(ownPath, {.readable = true, .writable = true});
        opened = true;

        SetLastGroupNumber(0);
        extensible_ = true;
        const Status scanned = Attempt([&] { ScanElements(); });
        extensible_ = extensible_ && scanned.IsSuccess();
        SetAccess(plan.access);
        Check(scanned);
    });
    return opened;
}

void FixedHeaderDataFiler::ScanElements() {
    // What a later write step compares the file with.
    const std::uint64_t size = file_->SeenSize();
    DataElement* sequence = nullptr;
    std::uint64_t offset = 0;
    while (offset < size) {
        const DataElementCategory category = GetNextElementType(*file_, offset);
        if (category == DataElementCategory::Unknown)
            throw Failure(StatusCode::ReadFailed, "Unknown data element type");
        // Named before the sequence takes its number; hosts know the members by these names.
        const std::string name = DataElement::ToString(category) + " " + std::to_string(LastGroupNumber() + 1);

        if (Elements().size() == 1) {
            auto& members =
                dynamic_cast<SequenceElement&>(MakeElement(nullptr, "Sequence", DataElementCategory::Sequence, {}));
            members.AddElement(Elements().front().get());
            Check(members.GetStatus());
            sequence = &members;
        }
        auto& element = dynamic_cast<FixedHeaderDataElement&>(MakeElement(sequence, name, category, {}));
        const std::uint64_t end = element.Load(*file_, offset);
        if (end <= offset)
            throw Failure(StatusCode::ReadFailed, "The element at offset " + std::to_string(offset) +
                                                      " claims to end at " + std::to_string(end));
        offset = end;
    }
    // The size at the opening may have caught another writer halfway through an element, which it has completed
    // before this scan read the element's header under the shared lock. The file as the scan read it is then what a
    // later write step compares with.
    if (offset > size) {
        const File::SharedRead settled(*file_);
        if (file_->Size() == offset) file_->SetSeenSize(offset);
    }
    extensible_ = offset == file_->SeenSize();
}

void FixedHeaderDataFiler::Close() {
    Perform([&] {
        const TimedLock lock(mutex_);
        FirstFailure outcome;
        if (file_ && GetAccess().writable) outcome.Run([&] { SaveHeaders(); });
        EndFile();
        if (file_) outcome.Run([&] { file_->Close(); });
        file_.reset();
        Check(outcome.GetStatus());
    });
}

void FixedHeaderDataFiler::SaveHeaders() {
    std::vector<FixedHeaderDataAttributes*> headers;
    for (const auto& element : Elements()) {
        FixedHeaderDataAttributes* const header = dynamic_cast<FixedHeaderDataElement&>(*element).HeaderIfAny();
        if (header != nullptr && header->IsChanged()) headers.push_back(header);
    }
    if (headers.empty()) return;

    // All or nothing: every header is checked before the first is written, and put back when a later one fails.
    WriteStep step(*this);
    std::erase_if(headers, [&](FixedHeaderDataAttributes* header) { return !header->MustSave(step.GetFile()); });
    const std::uint64_t formerSize = step.SizeFound();
    std::vector<Overwritten> overwritten;
    try {
        for (FixedHeaderDataAttributes* const header : headers) overwritten.push_back(header->SaveHeader(step.Lock()));
    } catch (const Failure& failure) {
        // The header that failed has put itself back.
        if (overwritten.empty()) throw;
        const std::string left = PutBack(step.GetFile(), overwritten, formerSize);
        throw Failure(
            static_cast<StatusCode>(failure.GetStatus().GetCode()),
            failure.what() + (left.empty() ? std::string("; the headers written before it were put back") : left));
    }
}

FixedHeaderDataFiler::WriteStep::WriteStep(FixedHeaderDataFiler& filer)
    : lock_(filer.mutex_), fileLock_(filer.RequireFile()), sizeFound_(filer.RequireAsLastSeen(GetFile())) {
    fileLock_.Accept(sizeFound_);
}

File& FixedHeaderDataFiler::RequireFile() {
    if (!file_) throw Failure(StatusCode::LockTimeout);
    return *file_;
}

std::uint64_t FixedHeaderDataFiler::RequireAsLastSeen(const File& file) const {
    const auto refuse = [](const std::string& what) {
        throw Failure(StatusCode::WriteFailed, "Another writer has changed the file since it was read here: " + what +
                                                   ", so nothing was written");
    };
    const std::uint64_t seen = file.SeenSize();
    if (seen == File::unknownSize) {
        throw Failure(StatusCode::WriteFailed,
                      "An earlier write here failed and the file could not be cut back to its former size, so "
                      "nothing more is written to it");
    }
    if (!file.IsAtPath()) refuse("its path names another file now");
    const std::uint64_t size = file.Size();
    // A file that was empty here has been made by the other writer, and is not this filer's to add to.
    if (size != seen && !(seen > 0 && size > seen && TakesAppendedElements(file, seen, size))) {
        refuse("it has " + std::to_string(size) + " bytes, not " + std::to_string(seen));
    }
    return size;
}

std::uint32_t FixedHeaderDataFiler::GetDataElementCategories(const std::wstring& path) {
    return Perform([&] {
        const std::unique_ptr<DataFiler> other(DataFilerFactory::Open(path, ReadOnly));
        return other ? other->GetDataElementCategories() : 0;
    });
}

std::uint32_t FixedHeaderDataFiler::GetDataElementCategories() {
    std::uint32_t categories = 0;
    for (const auto& element : Elements()) categories |= CategoryBit(element->Category());
    return Succeed(categories);
}

void FixedHeaderDataFiler::GetDataContext(Window2D** window, UnitNumber* lateralResolution,
                                          PropertyBag* dataAttributes) {
    Perform([&] {
        if (dataAttributes != nullptr) dataAttributes->Clear();
        // What the outputs receive when an element fails.
        ElementSummary summary{{}, 0.0, 0.0};
        const Status outcome = Attempt([&] { summary = SummariseElements(); });

        if (window != nullptr) *window = new Window2D(summary.window);
        if (lateralResolution != nullptr) {
            *lateralResolution = UnitNumber(summary.ResolutionsAgree() ? summary.smallestResolution : 0.0,
                                            std::make_unique<LinearConverter>());
        }
        Check(outcome);

        for (DataElementBase* element : TopLevelElements()) {
            if (element->GetAttributes() == nullptr) continue;
            element->GetDataContext(nullptr, nullptr, dataAttributes, false, false);
            return Check(element->GetStatus());
        }
    });
}

void FixedHeaderDataFiler::SetDataContext(const Window2D* window, const UnitNumber* lateralResolution,
                                          const PropertyBag* dataAttributes) {
    Perform([&] {
        const std::vector<DataElementBase*> elements = TopLevelElements();
        if (elements.empty()) return;
        elements.front()->SetDataContext(window, lateralResolution, dataAttributes);
        Check(elements.front()->GetStatus());
    });
}

FixedHeaderDataFiler::LockedFile FixedHeaderDataFiler::LockFile() {
    TimedLock lock(mutex_);
    if (!file_) throw Failure(StatusCode::LockTimeout);
    return {std::move(lock), *file_};
}

std::unique_ptr<DataElementBase> FixedHeaderDataFiler::NewDataElement(const std::string& name, int groupNumber,
                                                                      std::uint32_t elementType,
                                                                      const std::string& subType) {
    if (elementType == DataElementCategory::Sequence)
        return std::make_unique<FixedHeaderSequenceElement>(*this, name, groupNumber, subType);
    const std::string& category = DataElement::ToString(static_cast<DataElementCategory>(elementType));
    throw Failure(StatusCode::NotSupported, category + " data elements are not supported by the file format");
}

bool FixedHeaderDataFiler::IsOfFamily(const DataElement& element) const {
    return dynamic_cast<const FixedHeaderDataElement*>(&element) != nullptr;
}

void FixedHeaderDataFiler::CheckNewElement(DataElement* parent, const std::string& name, std::uint32_t elementType) {
    DataFilerBase::CheckNewElement(parent, name, elementType);
    CheckConfiguration(parent, elementType);
    if (!extensible_ && GetAccess().writable) {
        throw Failure(
            StatusCode::WriteFailed,
            "The file is damaged or of another format, so an element that is added to it could not be read back");
    }
}

const std::string& FixedHeaderDataFiler::RefuseCompression() {
    Perform([] { throw Failure(StatusCode::NotImplemented); });
    return emptyString;
}

}  // namespace Vosk::Dodivizod::Storage

// One libFuzzer harness for all filers. It opens the input, exports every attribute, reads every item whole, in a
// window and as raw bytes, and then opens the file for writing and stores its contexts again.
//
// FUZZ_FILER names the filer; without it every filer gets every input. With FUZZ_STRUCTURE set, the inputs are
// containers that stay valid HDF5 while the module's own structures in them are damaged.

#include <algorithm>
#include <cstdlib>
#include <memory>
#include <set>
#include <vector>

#include "fuzz/ContainerMutator.h"
#include "fuzz/MemoryFile.h"
#include "host-interfaces/Core.h"

namespace Vosk::Dodivizod::Fuzz {
namespace {

using namespace Analysis;

/// A host would not take a file's word for more either.
constexpr std::size_t largestBuffer = std::size_t{1} << 20;

/// Takes an item in pieces of three doubles, up to the largest buffer.
class Sink : public IOChunker {
public:
    std::uint64_t GetManagedReference() override { return 0; }
    void SetManagedReference(std::uint64_t /*reference*/) override {}
    void* GetChunkData() override { return nullptr; }
    Status PutChunkData(const void* data, std::uint64_t size) override {
        last_.assign(static_cast<const char*>(data), size);
        left_ -= size;
        return {};
    }
    std::uint64_t GetChunkSize() override { return std::min<std::uint64_t>(left_, 24); }
    Status EndChunking(const Status& status) override { return status; }
    bool NextChunk() override { return left_ > 0; }
    std::uint64_t GetTotalSize() override { return left_; }
    Status BeginChunking(std::uint64_t totalSize) override {
        left_ = std::min<std::uint64_t>(totalSize, 2400);
        return {};
    }
    const std::string& GetVersion() override { return last_; }

private:
    std::uint64_t left_ = 0;
    std::string last_;
};

/// `read` fills its argument from a window, or whole.
template <class Target, class Read>
void ReadWholeAndInWindows(Read read) {
    Target target;
    read(target, nullptr);
    const Window2D inner(target.RowStart() / 2 + 3, target.ColumnStart() / 2 + 4, target.Width() / 2 + 1, 3);
    read(target, &inner);
}

void ReadItem(DataElement& element, const std::string& name, bool isContainer) {
    ReadWholeAndInWindows<DoubleMatrix2D>(
        [&](auto& matrix, const Window2D* window) { element.ReadDoubleMatrix(name, matrix, window); });
    ReadWholeAndInWindows<IntMatrix2D>(
        [&](auto& matrix, const Window2D* window) { element.ReadIntMatrix(name, matrix, window); });
    ReadWholeAndInWindows<FrameBuffer>([&](auto& frames, const Window2D* window) {
        element.ReadFrameBuffer(name, frames, window != nullptr ? ElementRes::Resolution14 : ElementRes::Resolution8,
                                window);
    });

    std::vector<char> bytes(std::min(element.GetDataSize(name), largestBuffer));
    element.ReadData(name, bytes.data(), bytes.size());
    Sink sink;
    element.ReadData(name, sink);

    const int height = element.GetImageHeight(name);
    const int stride = element.GetImageStride(name);
    if (height >= 0 && stride >= 0 && Window2D(0, 0, stride, height).CellCount() <= largestBuffer) {
        std::vector<char> image(Window2D(0, 0, stride, height).CellCount());
        element.ReadImage(name, image.data(), element.GetImageWidth(name), height, stride, true);
    }

    DataContext context;
    // Every item of a fixed header has the same, large bag.
    if (!isContainer) context.SetDataAttributes(nullptr);
    element.GetDataContext(context, name, false, false);
    for (UnitManager* manager :
         {element.GetXConverter(name), element.GetYConverter(name), element.GetZConverter(name)}) {
        if (isContainer) delete manager;
    }
}

void ExportAttributes(DataAttributes* attributes) {
    if (attributes == nullptr) return;
    attributes->GetAttribute("Comment", std::wstring());
    for (const char* bagName : {"Stage", "System", "Data Context.Data Attributes"}) {
        PropertyBag bag;
        attributes->GetAttribute(bagName, bag, false, false);
        // A fixed header gives all its fields, whatever the name.
        if (bag.GetCount() > 0 && !attributes->HasAttribute(bagName)) return;
    }
}

void ReadAsItsKind(DataElement& element) {
    if (auto* const measurement = dynamic_cast<MeasurementElement*>(&element)) {
        ReadWholeAndInWindows<IntMatrix2D>(
            [&](auto& matrix, const Window2D* window) { measurement->ReadIntensity(matrix, window); });
        ReadWholeAndInWindows<FrameBuffer>(
            [&](auto& frames, const Window2D* window) { measurement->ReadFrameBuffer(frames, window); });
        measurement->GetIntensityDataSize();
        measurement->GetSystemError();
    } else if (auto* const sequence = dynamic_cast<SequenceElement*>(&element)) {
        sequence->GetElement(sequence->GetCount() - 1);
    } else if (auto* const characterisation = dynamic_cast<SysCharElement*>(&element)) {
        characterisation->GetDataCubeChunkerVersion({});
    }
}

/// Every element that the metadata tree reaches, with the names of its node's links.
std::vector<std::pair<DataElement*, std::vector<std::string>>> FindElements(DataFiler& filer) {
    std::vector<std::pair<DataElement*, std::vector<std::string>>> elements;
    std::vector<MetaDataNode*> pending = {filer.GetMetaDataRoot()};
    std::set<MetaDataNode*> seen = {pending.front()};
    while (!pending.empty()) {
        MetaDataNode* const node = pending.back();
        pending.pop_back();
        std::vector<std::string> names;
        for (int index = 0; index < node->GetLinkCount(); ++index) {
            MetaDataLink* const link = node->GetLink(index);
            names.push_back(link->GetName());
            if (seen.insert(link->GetTargetNode()).second) pending.push_back(link->GetTargetNode());
        }
        if (auto* const element = dynamic_cast<DataElement*>(node->GetDataObject()))
            elements.emplace_back(element, names);
    }
    return elements;
}

void Exercise(const std::string& format, std::span<const std::uint8_t> input) {
    const MemoryFile file(input);
    const std::wstring path = DecodeUtf8(file.Path()).value();
    const std::unique_ptr<DataFiler> filer(DataFilerFactory::Create(format));
    if (!filer->Open(path, DataFiler::ReadOnly)) return;

    DataContext context;
    // Copying a whole bag is slow, so only some inputs do it.
    if (input.size() % 8 != 0) context.SetDataAttributes(nullptr);
    filer->GetDataContext(context);
    filer->GetDataElementCategories();
    ExportAttributes(filer->GetDataAttributes());
    for (const auto& [element, links] : FindElements(*filer)) {
        ExportAttributes(element->GetAttributes());
        ReadAsItsKind(*element);
        for (const std::string& name : links) {
            if (element->GetDataType(name) != ElementDataType::Missing) ReadItem(*element, name, format == "HDF5");
        }
    }

    if (!filer->Open(path, DataFiler::ReadWrite)) return;
    const IntMatrix2D mask(3, 5, 7, 6);
    for (const auto& [element, links] : FindElements(*filer)) {
        element->SetDataContext(context);
        if (auto* const acquisition = dynamic_cast<AcquisitionElement*>(element))
            acquisition->WriteAcquisition({.mask = &mask});
        if (auto* const sequence = dynamic_cast<SequenceElement*>(element))
            filer->CreateElement(sequence, "Added", DataElementCategory::Measurement);
    }
}

}  // namespace
}  // namespace Vosk::Dodivizod::Fuzz

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace Vosk::Dodivizod;
    static const char* const chosen = std::getenv("FUZZ_FILER");
    const Analysis::StackTraceUtil::Silence silence;
    for (const std::string& format : Analysis::DataFilerFactory::GetFilerNames()) {
        if (chosen == nullptr || format == chosen) Fuzz::Exercise(format, {data, size});
    }
    return 0;
}

extern "C" std::size_t LLVMFuzzerMutate(std::uint8_t* data, std::size_t size, std::size_t maxSize);

extern "C" std::size_t LLVMFuzzerCustomMutator(std::uint8_t* data, std::size_t size, std::size_t maxSize,
                                               unsigned seed) {
    static const bool structure = std::getenv("FUZZ_STRUCTURE") != nullptr;
    return structure ? Vosk::Dodivizod::Fuzz::MutateContainer({data, maxSize}, size, seed)
                     : LLVMFuzzerMutate(data, size, maxSize);
}

/*
 * Checks that once a header and its blocks are in a file, the fields that place, size or scale
 * those blocks can no longer be changed, while other attributes still can. A Kind picks the header
 * format, the field lists name what is locked for it, and Write produces a file of that kind.
 * ExpectRefused then tries the setters field by field, and Layout turns what the blocks read as
 * into one string that can be compared before and after a change. Bytes are compared only after
 * the filer has been closed, so that a change still pending in the open header would show.
 */
#include <sstream>
#include <typeinfo>

#include "tests/storage/Legacy/SwliTest.h"
#include "tests/support/StoredFields.h"

namespace Vosk::Dodivizod::Tests {
namespace {

using namespace std::string_literals;

/// A classic header of one format, or a SWLI header of one version.
struct Kind {
    bool swli;
    int version;
};

// Classic versions end at 3 and SWLI versions at 4. Write and BlockFields branch on these numbers,
// so a new entry here needs a way to be written and a field list of its own.
constexpr Kind kinds[] = {{false, 1}, {false, 2}, {false, 3}, {true, 1}, {true, 2}, {true, 3}, {true, 4}};

std::string Label(const Kind& kind) { return (kind.swli ? "SWLI " : "classic ") + std::to_string(kind.version); }

/// The protected fields from which a read of a stored block takes its place, its size or its values, and those that
/// name the header's size and format. A property bag leaves them alone.
std::vector<std::string> BlockFields(const Kind& kind) {
    std::vector<std::string> fields;
    const auto add = [&](const std::string& prefix, std::initializer_list<const char*> names) {
        for (const char* const name : names) fields.push_back(prefix + name);
    };
    // The classic list does not depend on the version. StoredFieldNames is asked with true here
    // and with false in StepFields.
    if (!kind.swli) {
        for (const char* const name : StoredFieldNames("Legacy", true)) fields.emplace_back(name);
        return fields;
    }
    const int version = kind.version;
    add("hdr_", {"format", "size"});
    std::vector<std::string> blocks = {"pxfbuf_"};
    for (const char* const block : version <= 3 ? std::vector{"pfnc_"} : std::vector{"pfn_", "contrast_"})
        blocks.emplace_back(block);
    if (version >= 3) blocks.insert(blocks.end(), {"mask_", "disp_rgn_map_"});
    // Version 1 ends up with 15 names: 2 of the header, 6 for each of its 2 blocks, and
    // pxfbuf_qsize. Version 4 has 20: 2 of the header, 2 for each of its 5 blocks, 4 of the
    // window, then qsize, elem_size, elem_res and mask_bits.
    for (const std::string& block : blocks) {
        add(block, {"offs", "size"});
        // Up to version 2 each block has a rectangle of its own; from version 3 on, the list has
        // the single window_ rectangle instead.
        if (version <= 2) add(block, {"org_x", "org_y", "width", "height"});
    }
    if (version >= 3) add("window_", {"x", "y", "width", "height"});
    add("pxfbuf_", {"qsize"});
    if (version >= 2) add("pxfbuf_", {"elem_size", "elem_res"});
    if (version >= 3) add("mask_", {"bits"});
    return fields;
}

/// The fields that give the step of the stored heights. A property bag may hold them, but not change them.
std::vector<std::string> StepFields(const Kind& kind) {
    if (kind.swli) return {};
    const std::vector<const char*> names = StoredFieldNames("Legacy", false);
    return {names.begin(), names.end()};
}

/// Every field that a setter must not change once the header is in the file.
std::vector<std::string> FixedFields(const Kind& kind) {
    std::vector<std::string> fields = BlockFields(kind);
    // The two lists must not share a name: NoOtherNameChangesHowTheBlocksRead counts a name in the
    // joined list and takes it as locked only if it occurs exactly once.
    std::ranges::copy(StepFields(kind), std::back_inserter(fields));
    return fields;
}

/// Calls `use` with `value` as each number type that a setter takes.
template <class Use>
void ForEachNumberType(int value, const Use& use) {
    // The value must fit the narrowest type, std::int8_t, or the setters would not all be given
    // the same number. The caller passes 5 or 6.
    use(static_cast<std::int8_t>(value));
    use(static_cast<std::uint8_t>(value));
    use(static_cast<std::int16_t>(value));
    use(static_cast<std::uint16_t>(value));
    use(static_cast<std::int32_t>(value));
    use(static_cast<std::uint32_t>(value));
    use(static_cast<std::int64_t>(value));
    use(static_cast<std::uint64_t>(value));
    use(static_cast<float>(value));
    use(static_cast<double>(value));
}

class StoredBlockFields : public SwliTest {
protected:
    /// A file of one element of the kind, whose header the module wrote with all the items that the kind holds.
    Path Write(const Kind& kind) const {
        SCOPED_TRACE("writing " + Label(kind));
        const Path path = Scratch("stored");
        std::unique_ptr<DataFiler> filer;
        if (!kind.swli) {
            filer = Open("Legacy", path, DataFiler::Create);
            MeasurementElement& element = NewMeasurement(*filer);
            // The attributes set before the write decide the classic format: attr.phase_res 2
            // leads to version 2, attr.films_mode 1 to version 3, and neither to version 1. They
            // have to come first, since attr.phase_res is refused once the header is stored.
            if (kind.version == 2) element.GetAttributes()->SetAttribute("attr.phase_res", 2);
            if (kind.version == 3) element.GetAttributes()->SetAttribute("attr.films_mode", 1);
            const DoubleMatrix2D surface = SampleSurface();
            const FrameBuffer frames = SampleFrames(12);
            element.WriteMeasurement(&surface, &frames, nullptr);
            // The checks in this function are EXPECT ones because a fatal ASSERT needs a function
            // that returns void, and this one returns the path.
            EXPECT_TRUE(Succeeded(element));
            ExpectRefusedWhileOpen(*element.GetAttributes(), kind);
        } else {
            // A new header is of the newest version; one of an earlier version must be in the file already.
            if (kind.version < 4) std::filesystem::rename(SampleWithoutBlocks(kind.version), path);
            // The sample has been moved here, not copied, so SampleWithoutBlocks must give a file
            // that may be used up. The rename also replaces a file left at the same path.
            filer = Open("Legacy", path, kind.version < 4 ? DataFiler::ReadWrite : DataFiler::Create);
            AcquisitionElement& element = kind.version < 4 ? AcquisitionOf(*filer) : NewAcquisition(*filer);
            const FrameBuffer frames = SampleFrames(SampleBits(kind.version));
            const bool late = kind.version >= 3;
            // BlockFields lists no mask_ or disp_rgn_map_ fields before version 3, so for versions
            // 1 and 2 these two items are passed as null.
            element.WriteAcquisition(
                {&frames, &peakFrame, &contrast, late ? &mask : nullptr, late ? &dispersion : nullptr});
            EXPECT_TRUE(Succeeded(element));
            ExpectRefusedWhileOpen(*element.GetAttributes(), kind);
        }
        Close(*filer);
        if (!kind.swli) {
            // Confirms that the attributes above led to the format asked for: the byte at index 3
            // is 0x6F for version 1, 0x70 for version 2 and 0x71 for version 3. Without this, a
            // wrong choice would go unnoticed and one format would be tested twice.
            EXPECT_EQ(ReadBytes(path).at(3), static_cast<char>(0x6E + kind.version));
        }
        return path;
    }

    /// While the filer that saved the header with its blocks is still open, each block field is already refused.
    static void ExpectRefusedWhileOpen(DataAttributes& header, const Kind& kind) {
        // Write calls this before it closes the filer, so the refusal has to come from the write
        // itself and not from reading the header back.
        for (const std::string& field : FixedFields(kind)) {
            header.SetAttribute(field, 1234);
            EXPECT_TRUE(Failed(header, StatusCode::NotSupported, "Cannot modify an existsing file")) << field;
        }
    }

    // The element belongs to the filer, so the filer must outlive the reference. Both element
    // types are handed out as DataElement, which lets the tests treat the two header families
    // alike.
    static DataElement& ElementOf(DataFiler& filer, const Kind& kind) {
        if (kind.swli) return AcquisitionOf(filer);
        return MeasurementOf(filer);
    }

    /// Where each item lies, its size, and what it reads as, but for the surface's heights, which may be rescaled.
    static std::string Layout(const Path& path, const Kind& kind) {
        const auto filer = Open("Legacy", path);
        DataElement& element = ElementOf(*filer, kind);
        const std::vector<std::string> items =
            kind.swli
                ? std::vector<std::string>{"FrameBuffer", "Peak Frame", "Contrast", "Mask", "Dispersion Region Map"}
                : std::vector<std::string>{"Surface", "Intensity", "FrameBuffer"};
        std::ostringstream layout;
        for (const std::string& item : items) {
            // Each item gets a line whether or not the kind holds it. The status after the raw
            // read and again after the typed read is part of the text, so an item that appears,
            // vanishes or starts to fail changes the layout.
            std::string bytes(element.GetDataSize(item), '\0');
            element.ReadData(item, bytes.data(), bytes.size());
            // std::hash need only give equal results within one run of the program, so a layout
            // may be compared with another of the same run but not kept as an expected value.
            layout << item << ": " << Code(element) << ", " << bytes.size() << " bytes "
                   << std::hash<std::string>()(bytes);
            if (item == "Surface") {
                DoubleMatrix2D surface;
                element.ReadDoubleMatrix(item, surface, nullptr);
                // The cast to the base class makes the printer show the window alone, which keeps
                // the heights out of the text.
                layout << ", " << testing::PrintToString(static_cast<const Window2D&>(surface));
            } else if (item == "FrameBuffer") {
                FrameBuffer frames;
                element.ReadFrameBuffer(item, frames, nullptr);
                layout << ", " << testing::PrintToString(static_cast<const Window2D&>(frames)) << " x "
                       << frames.GetNumberOfFrames() << " in " << frames.GetElementRes() << " bits";
            } else {
                IntMatrix2D map;
                element.ReadIntMatrix(item, map, nullptr);
                layout << ", " << testing::PrintToString(static_cast<const Window2D&>(map)) << ':';
                for (const std::int32_t value : map.Values()) layout << ' ' << value;
            }
            layout << ", " << Code(element) << '\n';
        }
        return layout.str();
    }

    /// Each setter of each block field answers that the file cannot change, and the file stays as it was.
    void ExpectRefused(const Path& path, const Kind& kind) const {
        // Taken before the file is opened for writing, as the reference for the comparison at the
        // end.
        const std::string before = ReadBytes(path);
        const auto filer = Open("Legacy", path, DataFiler::ReadWrite);
        DataAttributes& header = *ElementOf(*filer, kind).GetAttributes();
        for (const std::string& field : FixedFields(kind)) {
            SCOPED_TRACE(field);
            // A fatal check, but it leaves only this helper: the calling test goes on with its
            // next step.
            ASSERT_NE(header.GetAttributeType(field), AttributeType::None);
            const auto stored = header.GetAttribute(field, std::int64_t{-1});
            // The new value must differ from the stored one, or a setter that wrongly took it
            // would go unseen. A stored 5 is tried with 6, anything else with 5.
            const int other = stored == 5 ? 6 : 5;
            ForEachNumberType(other, [&](auto value) {
                header.SetAttribute(field, value);
                EXPECT_TRUE(Failed(header, StatusCode::NotSupported, "Cannot modify an existsing file"))
                    << typeid(value).name();
            });
            // No other kind of value converts to a number.
            header.SetAttribute(field, std::to_string(other));
            header.SetAttribute(field, UnitNumber(other));
            header.SetAttribute(field, Window2D(0, 0, other, other));
            // The status of the last three setters is not checked, only that the value is still
            // the stored one. For a field that cannot be read as a number both sides are -1.
            EXPECT_EQ(header.GetAttribute(field, std::int64_t{-1}), stored);
        }
        Close(*filer);
        EXPECT_EQ(ReadBytes(path), before);
    }
};

TEST_F(StoredBlockFields, AreRefusedOnAStoredHeaderAndTakenByANewOne) {
    for (const Kind& kind : kinds) {
        SCOPED_TRACE(Label(kind));
        ExpectRefused(Write(kind), kind);
        const std::string sample = kind.swli           ? SampleName(kind.version)
                                   : kind.version == 1 ? "classic-1.bin"
                                   : kind.version == 3 ? "classic-3-frames.bin"
                                                       : "";
        if (!sample.empty()) ExpectRefused(CopyOfSample(sample), kind);

        // A new SWLI header is of the newest version, which lacks some fields of the others.
        const auto filer = Open("Legacy", Scratch("new"), DataFiler::Create);
        DataAttributes& header =
            kind.swli ? *NewAcquisition(*filer).GetAttributes() : *NewMeasurement(*filer).GetAttributes();
        // Nothing has been written to this filer yet, so the same names that were refused above
        // are ordinary attributes here and must read back as 5.
        for (const std::string& field : FixedFields(kind)) {
            if (header.GetAttributeType(field) == AttributeType::None) continue;
            header.SetAttribute(field, 5);
            EXPECT_TRUE(Succeeded(header)) << field;
            EXPECT_EQ(header.GetAttribute(field, -1), 5) << field;
        }
    }
}

TEST_F(StoredBlockFields, TheSampleWhoseWidthWasChangedStillReadsAsItWas) {
    const Path path = CopyOfSample("classic-3-frames.bin");
    const auto filer = Open("Legacy", path, DataFiler::ReadWrite);
    DataAttributes& header = *MeasurementOf(*filer).GetAttributes();
    header.SetAttribute("cn_width", 6);
    EXPECT_TRUE(Failed(header, StatusCode::NotSupported, "Cannot modify an existsing file"));
    Close(*filer);
    // Compares with the untouched sample, so both the refusal and the unchanged surface are needed
    // to pass.
    EXPECT_TRUE(SameValues(ReadSurface("Legacy", path), ReadSurface("Legacy", SamplePath("classic-3-frames.bin"))));
}

TEST_F(StoredBlockFields, TheStepOfAStoredSurfaceHoldsOnEveryRouteAndForTheReadsThatFollow) {
    const Path path = CopyOfSample("classic-1.bin");
    const std::string bytes = ReadBytes(path);
    const auto filer = Open("Legacy", path, DataFiler::ReadWrite);
    MeasurementElement& element = MeasurementOf(*filer);
    DataAttributes& header = *element.GetAttributes();
    PropertyBag same;
    PropertyBag changed;
    // The empty name asks for all attributes at once. Both bags start as full copies of the
    // header, so `changed` differs from what is stored only in the two values set below.
    for (PropertyBag* const bag : {&same, &changed}) header.GetAttribute("", *bag, false, true);
    changed.SetValue("attr.phase_res", 2);
    changed.SetValue("Comment", "from a bag"s);

    header.SetAttribute("attr.phase_res", 2);
    EXPECT_TRUE(Failed(header, StatusCode::NotSupported, "Cannot modify an existsing file"));
    header.SetAttribute("", changed);
    EXPECT_TRUE(Failed(header, StatusCode::NotSupported, "Cannot modify an existsing file"));
    // The window and the resolution of a refused context are not taken either.
    const Window2D camera(0, 0, 320, 240);
    const UnitNumber resolution(2.5e-6, std::make_unique<LinearConverter>());
    element.SetDataContext(&camera, &resolution, &changed);
    EXPECT_TRUE(Failed(element, StatusCode::NotSupported, "Cannot modify an existsing file"));
    // A refused bag is refused as a whole: the stored step is still 1, and the comment, which a
    // bag without a changed step would bring in, has not been taken either.
    EXPECT_EQ(header.GetAttribute("attr.phase_res", 0), 1);
    EXPECT_NE(header.GetAttribute("Comment", ""s), "from a bag");
    DoubleMatrix2D surface;
    // Reads through the element that has just refused three changes. Had one of them left a step
    // of 2 in memory, the heights would differ from those of the sample.
    element.ReadSurface(surface, nullptr);
    EXPECT_TRUE(Succeeded(element));
    EXPECT_TRUE(SameValues(surface, ReadSurface("Legacy", SamplePath("classic-1.bin"))));

    // A bag that holds the stored step is taken.
    header.SetAttribute("", same);
    EXPECT_TRUE(Succeeded(header));
    Close(*filer);
    EXPECT_EQ(ReadBytes(path), bytes);
}

TEST_F(StoredBlockFields, ABagLeavesThemAndTakesTheRest) {
    for (const Kind& kind : kinds) {
        SCOPED_TRACE(Label(kind));
        const Path path = Write(kind);
        const std::string layout = Layout(path, kind);
        auto filer = Open("Legacy", path, DataFiler::ReadWrite);
        DataAttributes* header = ElementOf(*filer, kind).GetAttributes();
        PropertyBag bag;
        header->GetAttribute("", bag, false, true);
        // BlockFields and not FixedFields, because a changed step makes the header refuse the
        // whole bag, and the comment would then be lost too.
        for (const std::string& field : BlockFields(kind)) bag.SetValue(field, 77);
        bag.SetValue("Comment", "from a bag"s);
        header->SetAttribute("", bag);
        EXPECT_TRUE(Succeeded(*header));
        header->SetAttributes(&bag);
        EXPECT_TRUE(Succeeded(*header));
        // Must come before Layout, which opens the same path with a filer of its own.
        Close(*filer);

        EXPECT_EQ(Layout(path, kind), layout);
        filer = Open("Legacy", path);
        // Assigning the new filer destroyed the old one and its header, so the pointer has to be
        // fetched again.
        header = ElementOf(*filer, kind).GetAttributes();
        EXPECT_EQ(header->GetAttribute("Comment", ""s), "from a bag");
        // 77 marks a value that came from the bag, so no block field may hold 77 from the write
        // itself. A field that cannot be read gives 0 and passes.
        for (const std::string& field : BlockFields(kind)) EXPECT_NE(header->GetAttribute(field, 0), 77) << field;
    }
}

TEST_F(StoredBlockFields, NoOtherNameChangesHowTheBlocksRead) {
    for (const Kind& kind : kinds) {
        SCOPED_TRACE(Label(kind));
        const Path original = Write(kind);
        const std::string bytes = ReadBytes(original);
        const std::string layout = Layout(original, kind);
        const std::vector<std::string> fixedFields = FixedFields(kind);
        PropertyBag names;
        // The temporary filer lives until the end of this statement, long enough for the names to
        // be copied into the bag.
        ElementOf(*Open("Legacy", original), kind).GetAttributes()->GetAttribute("", names, false, true);

        const Path path = Scratch("changed");
        for (const std::string& name : names) {
            SCOPED_TRACE(name);
            // Every name starts from the original bytes, so a change made for one name cannot hide
            // or cause a difference for the next.
            WriteBytes(path, bytes);
            const auto filer = Open("Legacy", path, DataFiler::ReadWrite);
            DataAttributes& header = *ElementOf(*filer, kind).GetAttributes();
            const std::uint32_t type = header.GetAttributeType(name);
            if (type == AttributeType::NumberWithUnit) {
                const std::unique_ptr<UnitNumber> number(header.GetUnitNumber(name));
                if (!number) continue;
                number->SetValue(number->GetValue() + 1);
                header.SetAttribute(name, *number);
            } else if (type == AttributeType::String) {
                header.SetAttribute(name, "7"s);
            } else if (type == AttributeType::TimeStamp) {
                TimeStampRecord time = header.GetAttribute(name, TimeStampRecord{});
                time.time += 86400;
                header.SetAttribute(name, time);
            } else {
                header.SetAttribute(name, header.GetAttribute(name, 0.0) + 1);
            }
            const int code = Code(header);
            filer->Close();
            EXPECT_TRUE(Succeeded(*filer));
            // Works in both directions: a locked field that is accepted fails, and so does a free
            // field that is refused as locked. Other error codes pass here and are held to the
            // byte comparison below.
            EXPECT_EQ(code == StatusCode::NotSupported, std::ranges::count(fixedFields, name) == 1) << code;
            if (code != StatusCode::Success) {
                EXPECT_EQ(ReadBytes(path), bytes);
            } else {
                // An accepted change may alter the file's bytes, but not where the blocks lie or
                // what they read as.
                EXPECT_EQ(Layout(path, kind), layout);
            }
        }
    }
}

}  // namespace
}  // namespace Vosk::Dodivizod::Tests

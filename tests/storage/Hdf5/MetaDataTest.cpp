/*
 * Tests how the tree of named nodes and links is stored as rows of source, link name and target in
 * the /MetaData dataset, and how it comes back. A test builds a file through a filer or takes a
 * sample, may alter the stored file with Edit while no filer has it open, then opens it and looks
 * at links, elements and status codes. The tree is loaded from the table if there is one and is
 * otherwise rebuilt from the rest of the file. If that fails, the filer reports code 35.
 */
#include "tests/storage/Hdf5/ContainerTest.h"

namespace Vosk::Dodivizod::Tests {
namespace {

using testing::ElementsAre;
using testing::HasSubstr;
using Category = DataElementCategory;

using Hdf5MetaData = ContainerTest;

std::vector<std::string> LinkNames(MetaDataNode& node) {
    std::vector<std::string> names;
    for (int i = 0; i < node.GetLinkCount(); ++i) names.push_back(node.GetLink(i)->GetName());
    return names;
}

// Returns the node in the tree itself, not a copy. A missing link throws, so GoogleTest reports a
// failure that names the link, where a null pointer would end the whole program.
MetaDataNode& Follow(MetaDataNode& start, std::initializer_list<const char*> links) {
    MetaDataNode* node = &start;
    for (const char* name : links) {
        MetaDataLink* const link = node->GetLink(name);
        if (link == nullptr) throw std::runtime_error(std::string("No link ") + name);
        node = link->GetTargetNode();
    }
    return *node;
}

// A save writes a node's links in reverse, while a load keeps the order of the rows. Attributes,
// B, A without A is Attributes, B, which comes back as B, Attributes.
TEST_F(Hdf5MetaData, TheTableIsBreadthFirstTurnsTheLinksRoundAndShrinks) {
    const Filer filer = Create();
    MetaDataRoot& root = *filer->GetMetaDataRoot();
    MetaDataNode* const a = root.CreateNode("a");
    root.AddLink("A", a);
    root.AddLink("B", root.CreateNode("b"));
    // This closes a cycle. It costs one row, and Root's links are not written a second time, so
    // the table ends at four rows.
    a->AddLink("Back", &root);
    Reopen(*filer);
    EXPECT_THAT(
        Dump("-p -d /MetaData"),
        AllOf(HasSubstr("( 4 ) / ( H5S_UNLIMITED )"), HasSubstr("CHUNKED ( 4 )"), HasSubstr("DEFLATE { LEVEL 1 }"),
              HasSubstr(R"((0): { "Root", "Attributes", "/Attributes/System" }, (1): { "Root", "B", "b" }, )"
                        R"((2): { "Root", "A", "a" }, (3): { "a", "Back", "Root" })")));

    Reopen(*filer, DataFiler::ReadWrite);
    EXPECT_THAT(LinkNames(*filer->GetMetaDataRoot()), ElementsAre("Attributes", "B", "A"));
    filer->GetMetaDataRoot()->RemoveLink("A");
    Reopen(*filer);
    EXPECT_THAT(LinkNames(*filer->GetMetaDataRoot()), ElementsAre("B", "Attributes"));
}

// A member may have the name of the root node, a path that the table uses or no name at all, so
// names cannot serve to tell nodes apart.
TEST_F(Hdf5MetaData, SequencesKeepTheirMembersWhateverTheseAreNamed) {
    const std::vector<std::string> names = {"Root", "", "1", "Measurement", "/Attributes/System"};
    const Filer filer = Create();
    auto& created = dynamic_cast<SequenceElement&>(*filer->CreateElement("Series", Category::Sequence, "Stitch"));
    for (const std::string& name : names) filer->CreateElement(&created, name, Category::Measurement);
    created.AddElement(created.GetElement(0));
    // The length of 7 keeps the null character inside the string; without it the name would end at
    // "Cut". The refused member and the refused sequence below leave nothing behind: five names
    // and the repeated first member make the count of 6.
    filer->CreateElement(&created, std::string("Cut\0off", 7), Category::Measurement);
    EXPECT_EQ(Code(*filer), 22);
    filer->CreateElement(&created, "Inner", Category::Sequence, std::string("Cut\0off", 7));
    EXPECT_EQ(Code(*filer), 22);
    Reopen(*filer, DataFiler::ReadWrite);
    Reopen(*filer);

    SequenceElement& sequence = SequenceOf(*filer);
    EXPECT_EQ(filer->GetElementCount(), 1U);
    EXPECT_EQ(sequence.GetSubType(), "Stitch");
    ASSERT_EQ(sequence.GetCount(), 6);
    for (int i = 0; i < 5; ++i) EXPECT_EQ(sequence.GetElement(i)->GetName(), names[static_cast<std::size_t>(i)]);
    // Compares pointers: after loading, one object stands at both places.
    EXPECT_EQ(sequence.GetElement(5), sequence.GetElement(0));
}

TEST_F(Hdf5MetaData, WithoutATableTheTreeIsRebuiltAndSavedByAnUpdate) {
    UseSample("container-without-table.h5");
    const Filer filer = OpenToUpdate();
    // The session that rebuilds the tree has its nodes but makes no elements from them. The
    // sequence appears as an element at the next opening.
    EXPECT_EQ(filer->GetElementCount(), 0U);
    MetaDataRoot& root = *filer->GetMetaDataRoot();
    EXPECT_EQ(Follow(root, {"Sequence", "Element Sub-Type"}).GetName(), "Unknown");
    EXPECT_THAT(LinkNames(Follow(root, {"Sequence", "First"})),
                ElementsAre("Group Number", "Attributes", "Element Type", "Intensity", "Surface"));
    // A sequence is a chain of cells: First leads to a cell's member and Rest to the next cell.
    // Rest, First is thus the second member, GetElement(1) below.
    EXPECT_EQ(Follow(root, {"Sequence", "Rest", "First", "FrameBuffer", "QvdDataType"}).GetName(), "FrameBuffer");

    Reopen(*filer);
    ASSERT_EQ(SequenceOf(*filer).GetCount(), 2);
    DoubleMatrix2D surface;
    dynamic_cast<MeasurementElement&>(*SequenceOf(*filer).GetElement(1)).ReadSurface(surface, nullptr);
    EXPECT_TRUE(SameValues(surface, SampleSurface(1e-9, 1), 1e-20));
}

TEST_F(Hdf5MetaData, RebuildingTellsTheKindAndTheDataTypes) {
    const Filer filer = Create();
    DataElement& element = NewMeasurement(*filer);
    element.WriteIntMatrix("Contrast", SampleIntensity());
    element.WriteDoubleMatrix("Bare", SampleSurface());
    element.WriteData("Bytes", "abc", 3);
    element.WriteData("Labelled", "abc", 3);
    element.WriteImage("Picture", "abcdef", 2, 1, 6, false);
    Close(*filer);
    Edit([](StoredFile& file) {
        file.Remove("/MetaData");
        // Bytes and Labelled hold the same three characters, so it is this text that makes the
        // type 5 instead of 4.
        file.SetText(file.Item("Labelled"), "QvdDataType", "Image");
        for (const char* name : {"No Data", "X Converter", "Y Converter", "Z Converter"}) {
            file.RemoveAttribute(file.Item("Bare"), name);
        }
    });
    // This opening rebuilds the tree and its close saves it; the next one reads the saved types.
    Reopen(*filer, DataFiler::ReadWrite);
    Reopen(*filer);
    std::vector<int> types;
    for (const char* name : {"Contrast", "Bare", "Bytes", "Labelled", "Picture"}) {
        types.push_back(static_cast<int>(AcquisitionOf(*filer).GetDataType(name)));
    }
    EXPECT_THAT(types, ElementsAre(2, 1, 4, 5, 5));
}

// Open returns true even for such a file, so a caller must look at the code as well. Changes are
// then refused with code 4, because saving the empty tree would replace what the file still holds.
TEST_F(Hdf5MetaData, AFileWhoseTreeCannotBeLoadedIsNeverWritten) {
    const std::vector<std::function<void(StoredFile&)>> damages = {
        [](StoredFile& file) {
            file.SetTable({{"Root", "Measurement", "M"}, {"M", nullptr, "x"}});
        },
        [](StoredFile& file) { file.Replace("/MetaData", H5T_NATIVE_INT, {3}); },
        [](StoredFile& file) { file.Replace("/MetaData", file.RowType(), {hsize_t{1} << 40}); },
        [](StoredFile& file) {
            // A row type that has the Source column and no other.
            const hid_t lacking = file.Own(H5Tcreate(H5T_COMPOUND, sizeof(char*)));
            H5Tinsert(lacking, "Source", 0, file.TextType());
            file.Replace("/MetaData", lacking, {3});
        },
        [](StoredFile& file) {
            // A table of the wrong type is refused even without rows, whereas
            // AnEmptyTableIsAnEmptyTree accepts an empty one.
            file.Replace("/MetaData", H5T_NATIVE_INT, {0}, file.Own(H5Pcreate(H5P_DATASET_CREATE)));
        },
        [](StoredFile& file) {
            // Without a table the tree would be rebuilt, but a Group Number of two values stops
            // that too.
            file.Remove("/MetaData");
            const std::array numbers = {1, 2};
            file.SetAttribute(file.Item("Surface"), "Group Number", H5T_NATIVE_INT, numbers.data(), numbers.size());
        },
    };
    for (const auto& damage : damages) {
        UseSample("container-measurement.h5");
        Edit(damage);
        const std::string before = ReadBytes(Scratch());
        const Filer filer = NewFiler("HDF5");
        EXPECT_TRUE(filer->Open(Scratch().wstring(), DataFiler::ReadWrite));
        EXPECT_EQ(Code(*filer), 35);
        EXPECT_EQ(filer->GetMetaDataRoot()->GetLinkCount(), 0);
        EXPECT_EQ(filer->CreateElement("Scan", Category::Acquisition), nullptr);
        EXPECT_EQ(Code(*filer), 4);
        filer->GetDataAttributes()->SetAttribute("Value", 1);
        EXPECT_EQ(Code(*filer->GetDataAttributes()), 4);
        Close(*filer);
        EXPECT_TRUE(ReadBytes(Scratch()) == before);
    }
}

TEST_F(Hdf5MetaData, AGroupThatCannotBeListedEndsTheRebuilding) {
    UseSample("container-without-table.h5");
    // Declared outside the lambda because the address is used after Edit has ended, when the byte
    // is changed in the closed file.
    H5O_info_t member{};
    Edit([&](StoredFile& file) {
        H5Oget_info_by_name2(file.Id(), file.Item("Surface").c_str(), &member, H5O_INFO_BASIC, H5P_DEFAULT);
    });
    Corrupt(Scratch(), member.addr, "?");  // The version of its header.
    const Filer filer = NewFiler("HDF5");
    EXPECT_TRUE(filer->Open(Scratch().wstring(), DataFiler::ReadOnly));
    EXPECT_EQ(Code(*filer), 35);
}

TEST_F(Hdf5MetaData, ATableWithCyclesAndAliasesIsWalkedToItsEnd) {
    UseSample("container-measurement.h5");
    Edit([](StoredFile& file) {
        // The cells run in circles: S leads to C1, C1 to C2, and C2 back to both C1 and S. A walk
        // that did not notice the nodes it had already met would never end.
        file.SetTable({{"Root", "Element Type", "Measurement"},
                       {"Root", "Self", "Root"},
                       {"Root", "Sequence", "S"},
                       {"S", "Element Type", "Sequence"},
                       {"S", "Rest", "C1"},
                       {"C1", "First", "S"},
                       {"C1", "Rest", "C2"},
                       {"C2", "First", "Root"},
                       {"C2", "Rest", "C1"},
                       {"C2", "Rest", "S"},
                       {"S", "Item", "S"},
                       {"S", "Path", "/MetaData"},
                       {"S", "QvdDataType", "Blob"}});
    });
    const Filer filer = OpenToUpdate();
    EXPECT_EQ(filer->GetElementCount(), 1U);
    SequenceElement& sequence = SequenceOf(*filer);
    EXPECT_EQ(sequence.GetCount(), 1);
    // The item's Path is the table itself. A write that went there would destroy the rows from
    // which the tree is loaded, so it is refused.
    std::string bytes(13, 'x');
    sequence.ReadData("Item", bytes.data(), bytes.size());
    EXPECT_EQ(Code(sequence), 35);
    sequence.WriteData("Item", bytes.data(), bytes.size());
    EXPECT_EQ(Code(sequence), 16);
    // Appending and saving must cope with the circular chain as well: the count goes from 1 to 2.
    NewMeasurement(*filer, &sequence);
    Reopen(*filer);
    EXPECT_EQ(SequenceOf(*filer).GetCount(), 2);
}

TEST_F(Hdf5MetaData, AnEmptyTableIsAnEmptyTree) {
    UseSample("container-measurement.h5");
    Edit([](StoredFile& file) { file.SetTable({}); });
    EXPECT_EQ(OpenToRead()->GetMetaDataRoot()->GetLinkCount(), 0);
}

TEST_F(Hdf5MetaData, AnItemWithoutATypeFactAsksItsDataset) {
    UseSample("container-measurement.h5");
    Edit([](StoredFile& file) {
        const std::string surface = file.Item("Surface"), intensity = file.Item("Intensity");
        // Neither A nor B has a QvdDataType row, so the dataset is asked. Surface gets the text
        // here and has a type; Intensity is Missing, and reading it fails.
        file.SetText(surface, "QvdDataType", "DoubleMatrix2D");
        file.SetTable({{"Root", "Measurement", "M"},
                       {"M", "Element Type", "Measurement"},
                       {"M", "Surface", "A"},
                       {"A", "Path", surface.c_str()},
                       {"M", "Intensity", "B"},
                       {"B", "Path", intensity.c_str()}});
    });
    const Filer filer = OpenToRead();
    DataElement& element = MeasurementOf(*filer);
    EXPECT_EQ(element.GetDataType("Surface"), ElementDataType::DoubleMatrix);
    EXPECT_EQ(element.GetDataType("Intensity"), ElementDataType::Missing);
    EXPECT_EQ(Code(element), 35);
    IntMatrix2D intensity;
    element.ReadIntMatrix("Intensity", intensity, nullptr);
    EXPECT_TRUE(Failed(element, 10, "Intensity"));
}

}  // namespace
}  // namespace Vosk::Dodivizod::Tests

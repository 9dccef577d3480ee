/*
 * Checks the rules of the metadata tree: link names ignore case, lead to one target and stay
 * within one tree. The second test goes through a typed wrapper that keeps its numbers as text
 * facts in the root.
 */
#include "dodivizod/storage/FixedHeaderMetaDataId.h"
#include "dodivizod/storage/MetaDataRootImpl.h"
#include "tests/support/StorageTest.h"

namespace Vosk::Dodivizod::Tests {
namespace {

using namespace Storage;
using MetaData = ScratchTest;

TEST_F(MetaData, ALinkNameLeadsToOneTargetOfTheSameTree) {
    MetaDataRootImpl tree(nullptr);
    MetaDataRootImpl otherTree(nullptr);
    MetaDataRoot& root = tree;
    MetaDataNode* const target = root.CreateNode("Value");
    root.AddLink("Key", target);
    root.AddLink("Key", target);
    EXPECT_TRUE(Succeeded(root));

    // "KEY" is the same name as "Key", but the target is a new node, so this is a conflict and not
    // a harmless repeat.
    root.AddLink("KEY", root.CreateNode("Value"));
    EXPECT_TRUE(Failed(root, StatusCode::LinkNameInUse, "KEY"));
    root.AddLink("Other", otherTree.CreateNode("Value"));
    EXPECT_TRUE(Failed(root, StatusCode::ForeignTree));
    root.AddLink("Other", nullptr);
    EXPECT_TRUE(Failed(root, StatusCode::NullArgument));
    EXPECT_EQ(Printed().size(), 3);

    ASSERT_EQ(root.GetLinkCount(), 1);
    MetaDataLink* const link = root.GetLink("key");
    EXPECT_EQ(root.GetLink(-1), nullptr);
    EXPECT_EQ(root.GetLink(1), nullptr);
    root.RemoveLink("kEy");
    EXPECT_EQ(root.GetLinkCount(), 0);
    root.RemoveLink("Key");
    EXPECT_TRUE(Succeeded(root));
    // The link has been removed from its node, yet the pointer must stay usable; removing a link
    // therefore must not destroy it while the tree lives.
    EXPECT_EQ(link->GetTargetNode(), target);
    EXPECT_EQ(link->GetSourceNode(), &root);
    EXPECT_EQ(target->GetRoot(), &root);
    EXPECT_EQ(root.GetName(), "Root");
}

TEST_F(MetaData, AFactIsReplacedUnlessItsValueIsRefused) {
    MetaDataRootImpl root(nullptr);
    FixedHeaderMetaDataId facts(root);
    EXPECT_EQ(facts.GetDataOffset(), 0);
    facts.SetDataOffset(1);
    // Above the 32-bit limit of 4294967295, so a narrower type would lose part of it.
    facts.SetDataOffset(5000000000);
    facts.SetGroupNumber(0);
    EXPECT_EQ(Attempt([&] { facts.SetGroupNumber(-1); }).GetCode(), StatusCode::InvalidArgument);

    EXPECT_EQ(root.GetLinkCount(), 2);
    EXPECT_EQ(facts.GetDataOffset(), 5000000000);
    EXPECT_EQ(root.Fact("Group Number"), "0");

    // A value that another program wrote is read as far as it is a number.
    const std::pair<const char*, std::uint64_t> stored[] = {{"12ab", 12}, {" +7", 7}, {"  x12", 0}, {"", 0}, {"-5", 0}};
    // Leading spaces and a plus sign are skipped and reading stops at the first other character:
    // "12ab" gives 12, while "-5" gives 0 because an offset has no sign.
    for (const auto& [text, offset] : stored) {
        root.SetFact("data offset", text);
        EXPECT_EQ(facts.GetDataOffset(), offset) << text;
    }
}

}  // namespace
}  // namespace Vosk::Dodivizod::Tests

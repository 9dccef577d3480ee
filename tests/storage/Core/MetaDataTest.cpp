/*
 * Builds a small metadata tree under a MetaDataRootImpl and drives its links through the
 * MetaDataRoot interface: adding, refusing, looking up and removing them. The steps share one
 * root, so each relies on the links that the earlier ones left.
 */
#include "dodivizod/storage/Core/MetaDataRootImpl.h"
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

    root.AddLink("KEY", root.CreateNode("Value"));
    EXPECT_TRUE(Failed(root, StatusCode::LinkNameInUse, "KEY"));
    root.AddLink("Other", otherTree.CreateNode("Value"));
    EXPECT_TRUE(Failed(root, StatusCode::ForeignTree));
    root.AddLink("Other", nullptr);
    EXPECT_TRUE(Failed(root, StatusCode::NullArgument));
    // Three refusals, three messages: the repeated link above printed none.
    EXPECT_EQ(Printed().size(), 3);

    ASSERT_EQ(root.GetLinkCount(), 1);
    MetaDataLink* const link = root.GetLink("key");
    EXPECT_EQ(root.GetLink(-1), nullptr);
    EXPECT_EQ(root.GetLink(1), nullptr);
    root.RemoveLink("kEy");
    EXPECT_EQ(root.GetLinkCount(), 0);
    root.RemoveLink("Key");
    EXPECT_TRUE(Succeeded(root));
    // A removed link stays alive and keeps both its ends, so a pointer taken earlier remains
    // usable.
    EXPECT_EQ(link->GetTargetNode(), target);
    EXPECT_EQ(link->GetSourceNode(), &root);
    EXPECT_EQ(target->GetRoot(), &root);
    EXPECT_EQ(root.GetName(), "Root");
}

}  // namespace
}  // namespace Vosk::Dodivizod::Tests

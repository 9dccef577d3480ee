/*
 * Sets and reads the typed facts of a fixed-header file through FixedHeaderMetaDataId, then looks
 * at the root beneath it for what was kept. Both objects work on the same facts, so text put into
 * the root directly shows how the typed getter reads it.
 */
#include "dodivizod/storage/Core/MetaDataRootImpl.h"
#include "dodivizod/storage/FixedHeader/FixedHeaderMetaDataId.h"
#include "tests/support/StorageTest.h"

namespace Vosk::Dodivizod::Tests {
namespace {

using namespace Storage;
using MetaDataId = ScratchTest;

TEST_F(MetaDataId, AFactIsReplacedUnlessItsValueIsRefused) {
    MetaDataRootImpl root(nullptr);
    FixedHeaderMetaDataId facts(root);
    EXPECT_EQ(facts.GetDataOffset(), 0);
    facts.SetDataOffset(1);
    facts.SetDataOffset(5000000000);
    facts.SetGroupNumber(0);
    EXPECT_EQ(Attempt([&] { facts.SetGroupNumber(-1); }).GetCode(), StatusCode::InvalidArgument);

    // One data offset, set twice, and one group number: the refused -1 neither adds a fact nor
    // replaces the 0.
    EXPECT_EQ(root.GetLinkCount(), 2);
    EXPECT_EQ(facts.GetDataOffset(), 5000000000);
    EXPECT_EQ(root.Fact("Group Number"), "0");

    // A value that another program wrote is read as far as it is a number.
    const std::pair<const char*, std::uint64_t> stored[] = {{"12ab", 12}, {" +7", 7}, {"  x12", 0}, {"", 0}, {"-5", 0}};
    for (const auto& [text, offset] : stored) {
        root.SetFact("data offset", text);
        EXPECT_EQ(facts.GetDataOffset(), offset) << text;
    }
}

}  // namespace
}  // namespace Vosk::Dodivizod::Tests

// What a crash inside an operation leaves: the helper runs the operation on a copy of a fixture
// and ends at its n-th changing call, for every n the operation makes. The next open must find
// the file as it was before or as the finished operation leaves it, the layout must hold and
// a further record must go in.

#include "kernel/records/ObjectRollback.h"
#include "kernel/records/ZuviDoc.h"
#include "kernel/records/tests/ZuviTestSupport.h"

#include <gtest/gtest.h>

namespace {

using namespace zuvitest;

struct Operation {
    const char* name;
    std::vector<std::string> args; // after the node path
};

void PrintTo(const Operation& op, std::ostream* os) {
    *os << op.name;
}

// Fixture entries: 0 Devices, 1 Dev, 2 Records, 3 A (a middle block), 4 B (the last block).
const Operation kOperations[] = {
    {"NewFile", {}},
    {"List", {"H"}},
    {"Append", {"New", "5000", "40"}},
    {"ReplaceLast", {"b", "2000", "60", "3"}},
    {"ReplaceMiddle", {"a", "1000", "60", "3"}},
    {"DeleteLast", {"4"}},
    {"DeleteMiddle", {"3"}},
    {"SettingsInPlace", {"1", "tiny"}},
    {"SettingsGrown", {"1", "grown", "card"}},
    {"ReceptionModes", {}},
};

std::string Verb(const std::string& name) {
    if (name == "NewFile") return "create";
    if (name == "List") return "heading";
    if (name.rfind("Replace", 0) == 0 || name == "Append") return "append";
    if (name.rfind("Delete", 0) == 0) return "delete";
    if (name.rfind("Settings", 0) == 0) return "settings";
    return "modes";
}

class ZuviCrash : public ZuviTest, public ::testing::WithParamInterface<Operation> {
protected:
    void SetUp() override {
        ZuviTest::SetUp();
        NewBase();
        if (HasFatalFailure()) return;
        docs_.clear();
        base_ = ReadBytes(Path("base"));
    }
    // The operation's words for the helper.
    std::vector<std::string> Words() const {
        std::vector<std::string> words{Verb(GetParam().name), Node("run")};
        words.insert(words.end(), GetParam().args.begin(), GetParam().args.end());
        return words;
    }
    Bytes base_;
};

TEST_P(ZuviCrash, EveryEndLeavesTheFileBeforeOrAfter) {
    ExpectEveryEndBeforeOrAfter(base_, Words());
}

INSTANTIATE_TEST_SUITE_P(Operations, ZuviCrash, ::testing::ValuesIn(kOperations),
                         [](const auto& info) { return std::string(info.param.name); });

class ZuviRollback : public ZuviTest {};

TEST_F(ZuviRollback, ARollbackFileIsPutBackOnlyOnItsOwnFile) {
    NewObject();
    const Bytes fresh = ReadBytes(Path());
    {
        CZuviDoc& doc = Open();
        ASSERT_EQ(Append(doc, "A", 1000), 1);
    }
    const Bytes good = ReadBytes(Path());
    // What an append interrupted at its end leaves: the head and the old list, the old length.
    kex::RollbackImage image;
    {
        CFile file(Path().c_str(), CFile::modeRead);
        image.identity = file.GetIdentity();
    }
    std::memcpy(image.objectRecord, good.data() + 84, 152);
    image.length = fresh.size();
    image.ranges.push_back({0, Bytes(fresh.begin(), fresh.begin() + 84)});
    image.ranges.push_back({364, Bytes(fresh.begin() + 364, fresh.end())});

    std::vector<std::pair<const char*, kex::RollbackImage>> others;
    kex::RollbackImage otherRecord = image;
    otherRecord.objectRecord[30] ^= 1;
    others.push_back({"another object record", otherRecord});
    if (image.identity.hasBirth) {
        kex::RollbackImage otherBirth = image;
        otherBirth.identity.birthNsec ^= 1;
        others.push_back({"another birth time", otherBirth});
    }
    kex::RollbackImage otherInode = image;
    otherInode.identity.inode += 1;
    others.push_back({"another inode", otherInode});
    Bytes cut = kex::EncodeRollback(image);
    cut.pop_back();
    for (const auto& [what, rollback] : others) {
        WriteBytes(Node() + "._KJ", kex::EncodeRollback(rollback));
        CZuviDoc& doc = Open();
        EXPECT_EQ(doc.GetEmeCount(), 3) << what;
        EXPECT_EQ(ReadBytes(Path()), good) << what;
        EXPECT_FALSE(Exists(Node() + "._KJ")) << what;
    }
    WriteBytes(Node() + "._KJ", cut);
    EXPECT_EQ(Open().GetEmeCount(), 3) << "an incomplete one";
    EXPECT_EQ(ReadBytes(Path()), good);
    EXPECT_FALSE(Exists(Node() + "._KJ"));

    WriteBytes(Node() + "._KJ", kex::EncodeRollback(image));
    EXPECT_EQ(Open().GetEmeCount(), 2);
    EXPECT_EQ(ReadBytes(Path()), fresh);
    EXPECT_FALSE(Exists(Node() + "._KJ"));
}

} // namespace

// The telephony binding: functions bound on first use, a missing library or function failing
// for good without a call, and the production loader binding nothing.

#include "FakeLineLibrary.h"

#include <gtest/gtest.h>

namespace {

using hwtest::FakeLineLibrary;

// Every line function once, in the binding's order.
std::vector<LONG> CallEach() {
    HLINEAPP app = 0;
    HLINE line = 0;
    HCALL call = 0;
    DWORD count = 0, version = 0;
    LINEEXTENSIONID ext;
    LINECALLPARAMS params;
    std::vector<uint8_t> record(hw::kLinePortRecordSize, 0);
    // Telephony structures of variable size carry their total size in the first four bytes, set by
    // the caller before the call.
    fw::le::PutU32(record.data(), hw::kLinePortRecordSize);
    fw::le::PutU32(&record[hw::kLinePortStringOffset], hw::kLinePortFixedSize);
    // A braced list evaluates its elements from left to right, so a handle stored by one call is
    // there for the next: lineInitialize fills app before lineNegotiateAPIVersion reads it.
    return {
        lineInitialize(&app, nullptr, nullptr, "JVQ Modem", &count),
        lineNegotiateAPIVersion(app, 0, 0x10000, 0x90000, &version, &ext),
        lineGetDevCapsA(app, 0, version, 0, record.data()),
        lineGetDevConfigA(0, record.data(), "comm/datamodem"),
        lineSetDevConfigA(0, record.data(), 28, "comm/datamodem"),
        lineOpenA(app, 0, &line, version, 0, 0, LINECALLPRIVILEGE_NONE, LINEMEDIAMODE_DATAMODEM,
                  &params),
        lineMakeCallA(line, &call, "T0123", 0, &params),
        lineGetIDA(line, 0, call, LINECALLSELECT_LINE, record.data(), "comm/datamodem"),
        lineDrop(call, nullptr, 0),
        lineDeallocateCall(call),
        lineClose(line),
        lineShutdown(app),
    };
}

TEST(LineBindingTest, ProductionLoaderBindsNothing) {
    hw::SetLineLoader(nullptr);
    for (LONG r : CallEach()) EXPECT_EQ(r, LINEERR_OPERATIONUNAVAIL);
}

TEST(LineBindingTest, MissingLibraryIsAskedForOnceAndEveryFunctionFails) {
    FakeLineLibrary line;
    line.libraryMissing = true;
    for (int round = 0; round < 2; ++round)
        for (LONG r : CallEach()) EXPECT_EQ(r, LINEERR_OPERATIONUNAVAIL);
    // Two rounds make 24 calls but one load, so the failed load is remembered rather than tried
    // again.
    EXPECT_EQ(line.loads, 1);
    EXPECT_TRUE(line.finds.empty());
    EXPECT_TRUE(line.journal.empty());
}

TEST(LineBindingTest, MissingFunctionFailsAloneAndEachFunctionIsLookedUpOnce) {
    FakeLineLibrary line;
    line.devices = {{"Modem", LINEMEDIAMODE_DATAMODEM}};
    HLINEAPP app = 0;
    DWORD count = 0;
    ASSERT_EQ(lineInitialize(&app, nullptr, nullptr, "JVQ Modem", &count), 0);
    EXPECT_EQ(count, 1u);
    // Set after lineInitialize has bound the library, this still takes effect because lineGetIDA
    // is not looked up until its first call in CallEach.
    line.missing = {"lineGetIDA"};
    for (int round = 0; round < 3; ++round) {
        const std::vector<LONG> results = CallEach();
        // Index 7 is lineGetIDA. The others may return more than 0, since asynchronous calls such
        // as lineMakeCallA and lineDrop give a positive request ID on success.
        for (size_t i = 0; i < results.size(); ++i) {
            if (i == 7)
                EXPECT_EQ(results[i], LINEERR_OPERATIONUNAVAIL);
            else
                EXPECT_GE(results[i], 0) << i;
        }
    }
    EXPECT_EQ(line.loads, 1);
    // The twelve names include lineGetIDA: its failed lookup counts as one and is not repeated in
    // the later rounds.
    ASSERT_EQ(line.finds.size(), 12u);
    for (const auto& [name, finds] : line.finds) EXPECT_EQ(finds, 1) << name;
    EXPECT_EQ(line.Count("lineGetIDA"), 0);
    EXPECT_EQ(line.Count("lineShutdown"), 3);
}

} // namespace

#pragma once
// The object files' edits against other programs: every message answered with its default
// button, and an object with two records beside two records of another object ready to paste.

#include "framework/core/MessageService.h"
#include "kernel/records/tests/ZuviWindowSupport.h"

#include <gtest/gtest.h>

namespace zuvitest {

// Every message answered with its default button: another program's changes make the document
// tell the user an unknown number of times.
class AnsweringMessages final : public fw::IMessageService {
public:
    AnsweringMessages() : previous_(fw::SetMessageService(this)) {}
    ~AnsweringMessages() override { fw::SetMessageService(previous_); }
    int Show(const CString&, const CString&, unsigned style) override {
        return fw::LayoutOfMessageBox(style).defaultButton;
    }
    void Beep(unsigned) override {}

private:
    fw::IMessageService* previous_;
};

class ZuviSharedFileTest : public ZuviWindowTest {
protected:
    // "base": 0 Devices, 1 Dev, 2 Records, 3 A, 4 B (its bytes in base_); clip_: the records C
    // and D of the object "src" as a copy takes them. No document stays open.
    void SetUp() override {
        ZuviWindowTest::SetUp();
        NewBase();
        if (HasFatalFailure()) return;
        CZuviDoc& src = NewObject("src");
        ASSERT_EQ(Append(src, "C", 3000, 30, 3), 1);
        ASSERT_EQ(Append(src, "D", 4000, 30, 4), 1);
        Select(src, {"C", "D"});
        const auto clip = src.SelectedToMem();
        ASSERT_TRUE(clip.has_value());
        clip_ = *clip;
        docs_.clear();
        base_ = ReadBytes(Path("base"));
    }
    Bytes base_;
    Bytes clip_;
};

} // namespace zuvitest

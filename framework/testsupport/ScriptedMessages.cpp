/*
 * Answers message boxes from a queue and keeps a record of each. Show works out the buttons from
 * the style, takes the next queued answer or falls back to a likely one, and returns it after
 * recording the message. Mistakes in the script are reported as test failures, but the calling
 * code still gets an answer and runs on. The constructor installs the object and the destructor
 * restores the service found then.
 */
#include "framework/testsupport/ScriptedMessages.h"

#include <algorithm>
#include <gtest/gtest.h>

namespace fw::test {

ScriptedMessages::ScriptedMessages() : previous_(SetMessageService(this)) {}

ScriptedMessages::~ScriptedMessages() {
    SetMessageService(previous_);
    if (!answers_.empty())
        ADD_FAILURE() << answers_.size() << " queued message answer(s) were never asked for";
}

void ScriptedMessages::Answer(int buttonId) {
    answers_.push_back(buttonId);
}

void ScriptedMessages::Answer(std::initializer_list<int> buttonIds) {
    answers_.insert(answers_.end(), buttonIds.begin(), buttonIds.end());
}

const RecordedMessage& ScriptedMessages::Last() const {
    // Static, so the returned reference stays valid after the call.
    static const RecordedMessage none;
    if (messages_.empty()) {
        ADD_FAILURE() << "no message was shown";
        return none;
    }
    return messages_.back();
}

void ScriptedMessages::Clear() {
    // Answers dropped here no longer count as left over in the destructor.
    answers_.clear();
    messages_.clear();
    beeps_.clear();
}

int ScriptedMessages::Show(const CString& text, const CString& caption, unsigned style) {
    const MessageBoxLayout layout = LayoutOfMessageBox(style);
    RecordedMessage message{caption, text, style, 0};
    if (answers_.empty()) {
        // Escape where the box allows it, else its default button: what a user would most likely
        // press, so the code under test goes on and the failure shows what was asked.
        message.answer = layout.escapeButton ? layout.escapeButton : layout.defaultButton;
        ADD_FAILURE() << "unexpected message (no answer queued): caption \"" << caption.ToUtf8()
                      << "\", text \"" << text.ToUtf8() << "\", style 0x" << std::hex << style;
    } else {
        // Used up and returned even when the box has no such button; the check below only adds the
        // failure.
        message.answer = answers_.front();
        answers_.pop_front();
        const auto& buttons = layout.buttons;
        if (std::find(buttons.begin(), buttons.end(), message.answer) == buttons.end())
            ADD_FAILURE() << "queued answer " << message.answer
                          << " is not a button of the message \"" << text.ToUtf8() << "\" (style 0x"
                          << std::hex << style << ")";
    }
    messages_.push_back(message);
    return message.answer;
}

} // namespace fw::test

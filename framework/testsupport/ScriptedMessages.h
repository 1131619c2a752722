#pragma once
// The message answerer for tests: installs itself as the message service for its lifetime,
// records caption, text and style of every message and gives the queued answers in order; it
// records every beep (MessageBeep) too, which needs no answer. A
// message without a queued answer, an answer that is not a button of the message's style, and
// answers left over at the end each fail the running test with a clear text (never a hang).

#include "framework/core/MessageService.h"

#include <cstddef>
#include <deque>
#include <initializer_list>
#include <string>
#include <vector>

namespace fw::test {

struct RecordedMessage {
    CString caption;
    CString text;
    unsigned style = 0;
    int answer = 0;

    // The texts in UTF-8, for comparing with literals in tests.
    std::string CaptionUtf8() const { return caption.ToUtf8(); }
    std::string TextUtf8() const { return text.ToUtf8(); }
};

class ScriptedMessages final : public IMessageService {
public:
    ScriptedMessages();
    ~ScriptedMessages() override;
    ScriptedMessages(const ScriptedMessages&) = delete;
    ScriptedMessages& operator=(const ScriptedMessages&) = delete;

    // Queues answers (IDOK, IDYES, ...), given to the next messages in order.
    void Answer(int buttonId);
    void Answer(std::initializer_list<int> buttonIds);
    std::size_t PendingAnswers() const { return answers_.size(); }

    const std::vector<RecordedMessage>& Messages() const { return messages_; }
    std::size_t Count() const { return messages_.size(); }
    // The latest message; fails the test (and gives an empty record) when there is none.
    const RecordedMessage& Last() const;
    // The types of the beeps heard, in order.
    const std::vector<unsigned>& Beeps() const { return beeps_; }
    // Forgets the recorded messages and beeps and the queued answers.
    void Clear();

    int Show(const CString& text, const CString& caption, unsigned style) override;
    void Beep(unsigned type) override { beeps_.push_back(type); }

private:
    IMessageService* previous_ = nullptr;
    std::deque<int> answers_;
    std::vector<RecordedMessage> messages_;
    std::vector<unsigned> beeps_;
};

} // namespace fw::test

/*
 * Stands in for the common dialogs with a queue of steps, each tagged with its kind of dialog. The
 * Answer and Cancel methods append steps. Each Run method first records its request, then prepares
 * an answer that counts as cancelled and carries the request's values, and asks Next for a step.
 * Only an accepted step overwrites that answer, so a cancel and a script mistake look the same to
 * the calling code. The destructor puts the previous service back and reports steps left over.
 */
#include "framework/testsupport/ScriptedDialogs.h"

#include <algorithm>
#include <cstring>
#include <gtest/gtest.h>

namespace fw::test {
namespace {

const char* KindName(int kind) {
    // In the order of ScriptedDialogs::Kind, whose value is the index; a new kind needs its name
    // at the same place.
    static const char* const names[] = {"file", "font", "colour", "print"};
    return names[kind];
}

} // namespace

ScriptedDialogs::ScriptedDialogs() : previous_(SetCommonDialogs(this)) {}

ScriptedDialogs::~ScriptedDialogs() {
    // Put back first, so that the service no longer points at this object, whether or not answers
    // are left.
    SetCommonDialogs(previous_);
    if (!script_.empty())
        ADD_FAILURE() << script_.size()
                      << " queued dialog answer(s) were never asked for, the first"
                      << " for a " << KindName(static_cast<int>(script_.front().kind)) << " dialog";
}

void ScriptedDialogs::AnswerFile(const char* path, int filterIndex) {
    Step step{Kind::File};
    step.text = path;
    step.number = filterIndex;
    script_.push_back(step);
}

void ScriptedDialogs::CancelFile() {
    script_.push_back(Step(Kind::File, false));
}

void ScriptedDialogs::AnswerFont(const char* faceName, int points, int weight, bool italic) {
    Step step{Kind::Font};
    step.text = faceName;
    step.number = points;
    step.weight = weight;
    step.italic = italic;
    script_.push_back(step);
}

void ScriptedDialogs::CancelFont() {
    script_.push_back(Step(Kind::Font, false));
}

void ScriptedDialogs::AnswerColor(COLORREF color, std::optional<CustomColors> custom) {
    Step step{Kind::Color};
    step.color = color;
    step.custom = custom;
    script_.push_back(step);
}

void ScriptedDialogs::CancelColor() {
    script_.push_back(Step(Kind::Color, false));
}

void ScriptedDialogs::AnswerPrint(const PrintDialogAnswer& answer) {
    Step step{Kind::Print};
    step.print = answer;
    // An answer with another result than IDOK counts as a cancel: RunPrintDialog then returns a
    // fresh answer with the request's copies and drops the other fields queued here.
    step.ok = answer.result == IDOK;
    script_.push_back(step);
}

void ScriptedDialogs::CancelPrint() {
    script_.push_back(Step(Kind::Print, false));
}

// Takes the front step only when its kind matches. After a mismatch the step stays queued, so a
// later dialog of its kind can still use it; if none comes, the destructor reports it as well.
std::optional<ScriptedDialogs::Step> ScriptedDialogs::Next(Kind kind, const char* what) {
    if (script_.empty()) {
        ADD_FAILURE() << "unexpected " << KindName(static_cast<int>(kind))
                      << " dialog (no answer queued): " << what;
        return std::nullopt;
    }
    if (script_.front().kind != kind) {
        ADD_FAILURE() << "a " << KindName(static_cast<int>(kind)) << " dialog was shown (" << what
                      << ") but the next answer is for a "
                      << KindName(static_cast<int>(script_.front().kind)) << " dialog";
        return std::nullopt;
    }
    Step step = script_.front();
    script_.pop_front();
    return step;
}

FileDialogAnswer ScriptedDialogs::RunFileDialog(const FileDialogRequest& request, CWnd*) {
    files_.push_back(request);
    FileDialogAnswer answer;
    // Set before the step is looked up, so that a cancelled dialog also returns the filter it was
    // opened with.
    answer.filterIndex = request.filterIndex;
    const std::string what = "filter \"" + request.filterText.ToUtf8() + "\", folder \"" +
                             request.initialDir.ToUtf8() + "\"";
    const std::optional<Step> step = Next(Kind::File, what.c_str());
    if (!step || !step->ok) return answer;
    answer.result = IDOK;
    answer.path = step->text;
    // Only a positive index replaces the request's: with request 2, a queued 0 keeps 2 and a
    // queued 3 gives 3.
    if (step->number > 0) answer.filterIndex = step->number;
    return answer;
}

FontDialogAnswer ScriptedDialogs::RunFontDialog(const FontDialogRequest& request, CWnd*) {
    fonts_.push_back(request);
    FontDialogAnswer answer;
    answer.logFont = request.logFont;
    answer.color = request.color;
    const std::string what = "face \"" + CString(request.logFont.lfFaceName).ToUtf8() + "\"";
    const std::optional<Step> step = Next(Kind::Font, what.c_str());
    if (!step || !step->ok) return answer;
    answer.result = IDOK;
    // The answer counts in tenths of a point, the step in whole points: 12 becomes 120.
    answer.pointSize = step->number * 10;
    // Starts from the request's font, so fields not set below keep the values the caller passed
    // in.
    LOGFONT& lf = answer.logFont;
    lf.lfHeight = ScreenFontHeight(step->number);
    lf.lfWidth = 0;
    lf.lfWeight = step->weight;
    lf.lfItalic = step->italic ? 1 : 0;
    // Cleared first, and the copy stops one byte short of the array: a longer face name is cut and
    // the name still ends with a null.
    std::memset(lf.lfFaceName, 0, sizeof lf.lfFaceName);
    std::memcpy(lf.lfFaceName, step->text.c_str(),
                std::min<size_t>(step->text.str().size(), sizeof lf.lfFaceName - 1));
    return answer;
}

ColorDialogAnswer ScriptedDialogs::RunColorDialog(const ColorDialogRequest& request, CWnd*) {
    colors_.push_back(request);
    ColorDialogAnswer answer;
    answer.color = request.initial;
    answer.custom = request.custom;
    const std::optional<Step> step = Next(Kind::Color, "colour choice");
    if (!step || !step->ok) return answer;
    answer.result = IDOK;
    answer.color = step->color;
    // Without custom colours in the step, the request's own stay in the answer.
    if (step->custom) answer.custom = *step->custom;
    return answer;
}

PrintDialogAnswer ScriptedDialogs::RunPrintDialog(const PrintDialogRequest& request, CWnd*) {
    prints_.push_back(request);
    PrintDialogAnswer cancelled;
    cancelled.copies = request.copies;
    const std::string what = request.setupOnly ? "print setup" : "print";
    const std::optional<Step> step = Next(Kind::Print, what.c_str());
    if (!step || !step->ok) return cancelled;
    return step->print;
}

} // namespace fw::test

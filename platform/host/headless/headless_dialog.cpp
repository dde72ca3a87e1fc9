// Headless dialogs: each choice list shown is kept, and answered from a script.
#include <deque>
#include "platform/host/headless/headless.h"
#include "platform/host/headless/headless_internal.h"

namespace {

struct DialogState {
    std::deque<i32> answers;
    std::vector<HeadlessChoiceShown> shown;
};
DialogState D;

} // namespace

namespace headless {

void ResetDialogs() {
    D = DialogState();
}

// With no answer scripted the dialog is closed, as a user would dismiss it.
HostStatus ChooseFromList(const HostChoice *choice, i32 *selected) {
    HeadlessChoiceShown shown;
    shown.caption = choice->caption ? choice->caption : "";
    shown.prompt = choice->prompt ? choice->prompt : "";
    for (u32 i = 0; i < choice->count; ++i) shown.lines.emplace_back(choice->lines[i]);
    D.shown.push_back(shown);
    i32 answer = HEADLESS_CANCEL;
    if (!D.answers.empty()) {
        answer = D.answers.front();
        D.answers.pop_front();
    }
    if (answer == HEADLESS_CANCEL) return HOST_FAILED;
    *selected = answer >= 0 && (u32)answer < choice->count ? answer : -1;
    return HOST_OK;
}

} // namespace headless

void HeadlessAnswerDialogs(const std::vector<i32> &answers) {
    D.answers.insert(D.answers.end(), answers.begin(), answers.end());
}

const std::vector<HeadlessChoiceShown> &HeadlessDialogsShown() {
    return D.shown;
}

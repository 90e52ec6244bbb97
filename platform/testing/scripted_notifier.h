#pragma once
// A Notifier for tests: records every message shown and answers from a script.

#include <cstdint>
#include <deque>
#include <initializer_list>
#include <string>
#include <utility>
#include <vector>

#include "wedm/notifier.h"

namespace wedm {

class ScriptedNotifier : public Notifier {
  public:
    int32_t Show(std::u16string_view text, int32_t type) override {
        shown.emplace_back(std::u16string(text), type);
        if (answers.empty())
            return defaultAnswer;
        const int32_t answer = answers.front();
        answers.pop_front();
        return answer;
    }

    // Queues the answers of the next boxes.
    void Answer(std::initializer_list<int32_t> next) {
        answers.insert(answers.end(), next.begin(), next.end());
    }
    const std::u16string& LastText() const {
        static const std::u16string none;
        return shown.empty() ? none : shown.back().first;
    }

    std::vector<std::pair<std::u16string, int32_t>> shown;  // text and type of each box
    std::deque<int32_t> answers;
    int32_t defaultAnswer = kIdOk;
};

}  // namespace wedm

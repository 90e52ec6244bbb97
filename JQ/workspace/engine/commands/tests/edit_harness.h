#pragma once
// The drawing harness as the edit-command tests use it: the shown drawing as
// text (for "undo gives back exactly this"), every coordinate in order (for
// transforms taken back), and runs of a command that stop at each of its steps
// with Esc or a right click.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <functional>
#include <string>
#include <vector>

#include "JQ/workspace/engine/commands/edit_commands.h"
#include "JQ/workspace/engine/commands/tests/drawing_harness.h"

namespace jq::testing {

class EditHarness : public DrawingHarness {
  public:
    CDot* AddDot(double x, double y) {
        ui.sceneDirty = true;
        return NewDot(Layer().dots, x, y, 0);
    }
    std::vector<CDot*> Dots() { return Shown(Layer().dots); }

    // The shown points, lines, circles, arcs and marks, one sorted line each,
    // rounded to 1e-6.
    std::string Drawing() {
        std::vector<std::string> rows;
        const auto row = [&rows](const char* kind, std::initializer_list<double> values) {
            std::string text = kind;
            for (double v : values) {
                char buffer[48];
                std::snprintf(buffer, sizeof buffer, " %.6f", v + 0.0);
                text += buffer;
            }
            rows.push_back(text);
        };
        for (CDot* d : Dots()) {
            row("P", {d->x, d->y});
        }
        for (CLine* l : Lines()) {
            row("L", {l->x1, l->y1, l->x2, l->y2});
        }
        for (CCircle* c : Circles()) {
            row("C", {c->cx, c->cy, c->r});
        }
        for (CArc* a : Arcs()) {
            row("A", {a->cx, a->cy, a->r, a->x1, a->y1, a->x2, a->y2});
        }
        for (const auto& m : view.layers.marks) {
            if (m->hidden == 0) {
                row("M", {static_cast<double>(m->kind)});
            }
        }
        std::sort(rows.begin(), rows.end());
        std::string out;
        for (const std::string& r : rows) {
            out += r + "\n";
        }
        return out;
    }

    // Every coordinate of the current layer's points, lines, circles and arcs
    // in list order.
    std::vector<double> Coordinates() {
        std::vector<double> out;
        for (const auto& d : Layer().dots) {
            out.insert(out.end(), {d->x, d->y});
        }
        for (const auto& l : Layer().lines) {
            out.insert(out.end(), {l->x1, l->y1, l->x2, l->y2});
        }
        for (const auto& c : Layer().circles) {
            out.insert(out.end(), {c->cx, c->cy, c->r});
        }
        for (const auto& a : Layer().arcs) {
            out.insert(out.end(), {a->cx, a->cy, a->r, a->x1, a->y1, a->x2, a->y2});
        }
        return out;
    }

    // One undo gives back `before`; redo gives back `after`.
    void ExpectOneEditStep(const std::string& before) {
        const std::string after = Drawing();
        EXPECT_NE(after, before);
        view.OnUndo();
        EXPECT_EQ(Drawing(), before);
        view.OnRedo();
        EXPECT_EQ(Drawing(), after);
    }
};

// A command's inputs, one per step, on a drawing made by `setup`.
struct CommandScript {
    std::int32_t id;
    std::function<void(EditHarness&)> setup;
    std::vector<std::function<void(EditHarness&)>> inputs;
};

// Esc and a right click after each prefix of the inputs (the command still
// running) end the command, leave no input mask and change nothing.
inline void ExpectEscAndRightClickEndEachStep(const CommandScript& script) {
    for (std::size_t done = 0; done < script.inputs.size(); ++done) {
        for (const bool rightClick : {false, true}) {
            EditHarness h;
            if (script.setup) {
                script.setup(h);
            }
            h.Start(script.id);
            for (std::size_t i = 0; i < done; ++i) {
                script.inputs[i](h);
            }
            ASSERT_EQ(h.view.command, script.id) << script.id << " after " << done << " inputs";
            EXPECT_FALSE(h.Prompt().empty()) << script.id;
            const std::string before = h.Drawing();
            if (rightClick) {
                h.RightClick();
            } else {
                h.Esc();
            }
            EXPECT_EQ(h.view.command, 0) << script.id << " after " << done << " inputs";
            EXPECT_EQ(h.view.inputMask, 0u) << script.id;
            EXPECT_EQ(h.Drawing(), before) << script.id << " after " << done << " inputs";
            EXPECT_TRUE(h.view.codeList.Arrows.arrows.empty()) << script.id;
        }
    }
}

}  // namespace jq::testing

// A large drawing is drawn by several threads at once: the pixels and every
// element's render state must come out exactly as drawn by one thread.

#include <gtest/gtest.h>

#include <random>
#include <vector>

#include "JQ/model/element_factory.h"
#include "JQ/model/layer.h"
#include "JQ/workspace/engine/raster_canvas.h"
#include "JQ/workspace/engine/scene_renderer.h"
#include "JQ/workspace/engine/testing/engine_harness.h"

namespace jq {
namespace {

// The per-element render state that the renderer writes. Only these two fields are compared,
// element by element in ForEach order.
struct State {
    int shown;
    int snapPoints;
    bool operator==(const State&) const = default;
};

class SceneThreadsTest : public ::testing::Test {
  protected:
    // Two layers of 18,000 elements each, many beyond the window, some hidden or selected,
    // one layer with a wide pen, each list longer than a run; and a small layer.
    void SetUp() override {
        // The fixed seed makes every run build the same drawing, so the two draws are compared on
        // identical data.
        std::mt19937 random(11);
        std::uniform_real_distribution<double> at(-500, 500);
        std::uniform_real_distribution<double> size(0.5, 30);
        std::uniform_real_distribution<double> angle(0, 6.28);
        CLayerList& layers = h.view.layers;
        CLayer* wide = layers.AddLayer(u"wide", 2, 0x00FF00, 0);
        CLayer* thin = h.view.currentLayer;
        CLayer* small = layers.AddLayer(u"small", 1, 0x0000FF, 0);
        // Each step adds one line, one arc, one circle and one dot. Over 4,500 steps this gives
        // each of the two layers 4,500 of each kind, 18,000 in all.
        for (CLayer* layer : {wide, thin}) {
            for (int i = 0; i < 4500; ++i) {
                const double x = at(random), y = at(random);
                NewLine(0, x + size(random), y - size(random), layer->lines, x, y);
                const double a = angle(random);
                NewArcByAngles(0, size(random), a, a + angle(random), layer->arcs, x, y);
                NewCircle(0, size(random), layer->circles, y, x);
                NewDot(layer->dots, y, x, 0);
            }
        }
        NewLine(0, 10, 10, small->lines, -10, -10);
        int n = 0;
        // One counter runs across all layers in ForEach order, so every 97th element is hidden and
        // every 89th is selected. Element 0, the first dot of the first layer, is both hidden and
        // selected.
        ForEach([&](auto& element) {
            element.hidden = n % 97 == 0 ? 1 : 0;
            element.selected = n % 89 == 0 ? 1 : 0;
            ++n;
        });
    }

    template <class Visit>
    void ForEach(Visit visit) {
        // The fixed order of kinds within each layer makes the vectors from two States() calls
        // line up index by index.
        for (auto& layer : h.view.layers) {
            for (auto& e : layer->dots)
                visit(*e);
            for (auto& e : layer->lines)
                visit(*e);
            for (auto& e : layer->circles)
                visit(*e);
            for (auto& e : layer->arcs)
                visit(*e);
        }
    }

    std::vector<State> States() {
        std::vector<State> states;
        ForEach([&](auto& e) { states.push_back({e.shown, e.snapPoints}); });
        return states;
    }
    // Both fields are reset to the same marker values before each draw. Neither draw can then pass
    // by inheriting state the other wrote, and an element the renderer leaves alone keeps the
    // markers in both runs.
    void ForgetStates() {
        ForEach([](auto& e) {
            e.shown = 7;
            e.snapPoints = 0x5555;
        });
    }

    std::vector<std::uint32_t> Draw(bool oneThread) {
        std::vector<std::uint32_t> bits;
        // true asks for the one-thread draw; the pixels come back through bits.
        EXPECT_TRUE(h.DrawScenePixels(oneThread, bits));
        return bits;
    }

    testing::EngineHarness h;
};

TEST_F(SceneThreadsTest, ThreadsDrawTheSamePixelsAndStatesAsOne) {
    // Each scale puts the window's corner at (-400/scale, -300/scale), so a different share of the
    // drawing falls inside the window at each scale.
    for (const double scale : {1.0, 0.5, 3.0}) {
        h.SetWindow(-400 / scale, -300 / scale, scale);
        ForgetStates();
        const std::vector<std::uint32_t> one = Draw(true);
        const std::vector<State> oneStates = States();
        ForgetStates();
        const std::vector<std::uint32_t> many = Draw(false);
        EXPECT_TRUE(many == one) << "scale " << scale;
        EXPECT_TRUE(States() == oneStates) << "scale " << scale;
    }
    // Hidden elements keep their words.
    EXPECT_EQ(h.view.layers.GetHead()->dots.GetHead()->shown, 7);
}

TEST_F(SceneThreadsTest, ListsOfAPreviousLargeSceneAreGivenBack) {
    Draw(false);
    // The threaded draw of the large scene leaves paint lists in the view. After every layer is
    // emptied, the next draw must give them back, leaving the view's paint lists empty.
    EXPECT_FALSE(h.view.paintLists.empty());
    for (auto& layer : h.view.layers) {
        layer->dots.RemoveAll();
        layer->lines.RemoveAll();
        layer->circles.RemoveAll();
        layer->arcs.RemoveAll();
    }
    Draw(false);
    EXPECT_TRUE(h.view.paintLists.empty());
}

}  // namespace
}  // namespace jq

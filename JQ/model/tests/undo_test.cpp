/*
 * Tests the drawing's step-based undo: every element records the step that created it and the step
 * that deleted it. ToggleStep flips the visibility of everything tied to one step on every layer
 * and in the marks, and PurgeStep drops what is hidden and renumbers survivors to steps 0 and 1.
 * EditSteps drives both as an editing view would, so the tests can trace whole edit, undo and
 * commit sequences.
 */
#include <gtest/gtest.h>

#include "JQ/model/element_factory.h"
#include "JQ/model/layer_list.h"
#include "JQ/model/mark.h"
#include "JQ/model/testing/fake_workspace.h"

namespace jq {
namespace {

// The view's step counters around the drawing's two undo operations.
class EditSteps {
  public:
    explicit EditSteps(CLayerList& drawing) : drawing_(drawing) {}
    // Purged survivors sit at steps 0 and 1, so fresh edits start at 2.
    int current = 2, undoPosition = 2, redoLimit = 2;
    bool lastWasUndoOrRedo = false;

    void Commit() {
        // An edit made after undo or redo collapses the history: hidden elements are purged and
        // the counters start over.
        if (lastWasUndoOrRedo) {
            drawing_.PurgeStep(current);
            current = undoPosition = redoLimit = 2;
        } else {
            ++current;
            undoPosition = redoLimit = current;
        }
        lastWasUndoOrRedo = false;
    }
    void Undo() {
        // Step 1, the last edit before a purge, can still be undone; step 0 never can.
        if (undoPosition > 1) {
            drawing_.ToggleStep(--undoPosition);
        }
        lastWasUndoOrRedo = true;
    }
    void Redo() {
        if (undoPosition < redoLimit) {
            drawing_.ToggleStep(undoPosition++);
        }
        lastWasUndoOrRedo = true;
    }

  private:
    CLayerList& drawing_;
};

class UndoTest : public ::testing::Test {
  protected:
    UndoTest() : layer(drawing.AddLayer(u"0", 1, 0xFFFFFF, 0)), steps(drawing) {}

    static void Delete(auto* element, int step) {
        element->deletedStep = step;
        element->hidden = 1;
    }

    testing::FakeWorkspace workspace;
    CLayerList drawing;
    CLayer* layer;
    EditSteps steps;
};

TEST_F(UndoTest, UndoAndRedoFlipByStep) {
    CLine* line = NewLine(5, 10, 0, layer->lines, 0, 0);
    drawing.ToggleStep(5);
    EXPECT_EQ(line->hidden, 1);
    drawing.ToggleStep(5);
    EXPECT_EQ(line->hidden, 0);
    EXPECT_EQ(line->createdStep, 5);

    CDot* dot = NewDot(layer->dots, 1, 1, 3);
    Delete(dot, 7);
    // The dot was created at 3 and deleted at 7; toggling 7 revives it, and toggling 3 hides it
    // again.
    drawing.ToggleStep(7);
    EXPECT_EQ(dot->hidden, 0);
    drawing.ToggleStep(3);
    EXPECT_EQ(dot->hidden, 1);
}

TEST_F(UndoTest, ToggleReachesMarksOffLayersAndConstructionLines) {
    CMark* mark = NewTextMark(drawing.marks, 0, 0, u"A", 4);
    CLayer* off = drawing.AddLayer(u"off", 1, 0, 0);
    off->on = 0;
    CCircle* circle = NewCircle(4, 1, off->circles, 0, 0);
    CRefer* refer = NewRefer(layer->refers, 0, 0, 1, 4);
    workspace.drawingModified = 0;
    drawing.ToggleStep(4);
    EXPECT_EQ(mark->hidden, 1);
    EXPECT_EQ(circle->hidden, 1);
    EXPECT_EQ(refer->hidden, 1);
    // Marks, layers that are off and construction lines are all reached, and the drawing counts as
    // modified.
    EXPECT_EQ(workspace.drawingModified, 1);
}

TEST_F(UndoTest, ToggleOfConstructionLinesAloneLeavesDrawingUnmodified) {
    NewRefer(layer->refers, 0, 0, 1, 4);
    workspace.drawingModified = 0;
    drawing.ToggleStep(4);
    EXPECT_EQ(workspace.drawingModified, 0);
}

TEST_F(UndoTest, NewEditAfterUndoCollapsesHistory) {
    NewDot(layer->dots, 0, 0, steps.current);  // step 2
    steps.Commit();
    CLine* undone = NewLine(steps.current, 5, 0, layer->lines, 0, 0);  // step 3
    steps.Commit();
    steps.Undo();
    EXPECT_EQ(undone->hidden, 1);

    CDot* fresh = NewDot(layer->dots, 9, 9, steps.current);  // step 4
    workspace.drawingModified = 0;
    steps.Commit();
    // Trace: the dot at 2 and the line at 3 are committed, taking current to 4, and Undo toggles
    // step 3. Committing the fresh dot after that purges at 4: the undone line is freed, the fresh
    // dot moves to step 1, the older dot to 0, and the counters go back to 2.
    EXPECT_TRUE(layer->lines.IsEmpty());  // the undone line was freed
    EXPECT_EQ(workspace.drawingModified, 1);
    EXPECT_EQ(fresh->createdStep, 1);
    EXPECT_EQ(layer->dots.GetHead()->createdStep, 0);
    EXPECT_EQ(steps.current, 2);

    // Undo toggles step 1, hiding only the fresh dot.
    steps.Undo();
    EXPECT_EQ(fresh->hidden, 1);
    EXPECT_EQ(layer->dots.GetHead()->hidden, 0);
    steps.Undo();  // nothing older can be undone
    EXPECT_EQ(layer->dots.GetHead()->hidden, 0);
}

TEST_F(UndoTest, BlockDeleteAfterUndoComesBackWithNextUndo) {
    CDot* dot = NewDot(layer->dots, 0, 0, steps.current);
    CLine* line = NewLine(steps.current, 5, 0, layer->lines, 0, 0);
    steps.Commit();
    NewCircle(steps.current, 3, layer->circles, 0, 0);
    steps.Commit();
    steps.Undo();
    // A block delete at the current step.
    Delete(dot, steps.current);
    Delete(line, steps.current);
    // The purge at step 4 frees the circle, whose creation at 3 was undone, and renumbers the
    // deletions to step 1, so the next Undo toggles 1 and brings both back.
    steps.Commit();
    ASSERT_EQ(layer->dots.GetCount(), 1u);
    ASSERT_EQ(layer->lines.GetCount(), 1u);
    EXPECT_TRUE(layer->circles.IsEmpty());
    EXPECT_EQ(dot->deletedStep, 1);
    EXPECT_EQ(line->deletedStep, 1);
    EXPECT_EQ(dot->createdStep, 0);
    steps.Undo();
    EXPECT_EQ(dot->hidden, 0);
    EXPECT_EQ(line->hidden, 0);
}

TEST_F(UndoTest, PurgeRules) {
    const int k = 9;
    struct Case {
        int created, deleted, hidden;
        bool kept;
        int newCreated, newDeleted;
    } cases[] = {
        {k, ALIVE_STEP, 0, true, 1, ALIVE_STEP},  // made by the edit
        {3, ALIVE_STEP, 0, true, 0, ALIVE_STEP},  // older, alive
        {3, 6, 0, true, 0, ALIVE_STEP},           // deletion undone
        {3, k, 1, true, 0, 1},                    // deleted by the edit
        {5, ALIVE_STEP, 1, false, 0, 0},          // undone creation
        {2, 4, 1, false, 0, 0},                   // older deletion
        {0, -1, 1, false, 0, 0},                  // deleted for good
    };
    // Each row is applied to an arc and a text mark alike and purged at step 9; kept elements keep
    // their hidden flag.
    for (const Case& c : cases) {
        CLayerList d;
        CLayer* l = d.AddLayer(u"0", 1, 0, 0);
        CArc* arc = NewArcByAngles(c.created, 1, 0, 1, l->arcs, 0, 0);
        CMark* mark = NewTextMark(d.marks, 0, 0, u"m", c.created);
        for (auto* hidden : {&arc->hidden, &mark->hidden}) {
            *hidden = c.hidden;
        }
        arc->deletedStep = mark->deletedStep = c.deleted;
        d.PurgeStep(k);
        ASSERT_EQ(l->arcs.GetCount(), c.kept ? 1u : 0u) << c.created << "/" << c.deleted;
        ASSERT_EQ(d.marks.GetCount(), c.kept ? 1u : 0u);
        if (c.kept) {
            EXPECT_EQ(arc->createdStep, c.newCreated);
            EXPECT_EQ(arc->deletedStep, c.newDeleted);
            EXPECT_EQ(arc->hidden, c.hidden);
            EXPECT_EQ(mark->createdStep, c.newCreated);
            EXPECT_EQ(mark->deletedStep, c.newDeleted);
        }
    }
}

TEST_F(UndoTest, AxesSurvivePurgeAsAxes) {
    CLayer* off = drawing.AddLayer(u"off", 1, 0, 0);
    off->on = 0;
    CDot* undone = NewDot(off->dots, 1, 1, 6);
    undone->hidden = 1;
    drawing.PurgeStep(7);
    EXPECT_TRUE(off->dots.IsEmpty());  // layers that are off are purged too
    for (CLayer* l : {layer, off}) {
        // Both layers keep their two axis construction lines, at step 0 and still marked as axes.
        ASSERT_EQ(l->refers.GetCount(), 2u);
        for (const auto& axis : l->refers) {
            EXPECT_EQ(axis->createdStep, 0);
            EXPECT_EQ(axis->axis, 1);
        }
    }
}

TEST_F(UndoTest, PurgingOnlyConstructionLinesLeavesDrawingUnmodified) {
    CRefer* refer = NewRefer(layer->refers, 0, 0, 1, 5);
    refer->hidden = 1;
    workspace.drawingModified = 0;
    drawing.PurgeStep(8);
    // The hidden construction line made at 5 is dropped, leaving the two axes, and the drawing is
    // not marked modified.
    EXPECT_EQ(layer->refers.GetCount(), 2u);
    EXPECT_EQ(workspace.drawingModified, 0);
}

}  // namespace
}  // namespace jq

/*
 * Turns the kCurves table into one interactive command per special curve, all sharing
 * SpecialCurveCommand: step 0 asks for a snapped point, and step 1 passes that point to
 * RunSpecialCurve and ends the command. RunSpecialCurve binds the named generator in its library
 * and calls it to learn the result's size. It then allocates a zeroed buffer with slack, has the
 * library copy the result in, and reads that buffer into the current layer as one edit step. The
 * services given at registration choose the library loader and the profile host, which fall back
 * to the program's libraries and the view's profile.
 */
#include "JQ/workspace/engine/commands/special_curve_commands.h"

#include <cstdlib>
#include <memory>
#include <string>

#include "JQ/model/layer.h"
#include "JQ/workspace/engine/commands/curve_library_loader.h"
#include "JQ/workspace/engine/wedm_view.h"
#include "wedm/entity_stream.h"

namespace jq {
namespace {

struct SpecialCurve {
    std::int32_t id;
    const char16_t* menuText;
    const char16_t* prompt;
    std::string_view library;
    std::string_view generator;
    const char* icon;
};

// The registration below walks this array in order, so this order is the order the commands are
// registered in. Every entry uses kCurvesLibrary except the chain, which uses kChainLibrary.
const SpecialCurve kCurves[] = {
    {command_id::kEllipse, u"椭圆...", u"椭圆中心 <X,Y> = ", kCurvesLibrary, "DEllipse", "ellipse"},
    {command_id::kGear, u"渐开线齿轮...", u"齿轮中心 <X,Y> = ", kCurvesLibrary, "DGear", "gear"},
    {command_id::kSpiral, u"阿基米德螺线...", u"螺线基点 <X,Y> = ", kCurvesLibrary, "DSpiral",
     "spiral"},
    {command_id::kPolygon, u"多边形...", u"多边形中心 <X,Y> = ", kCurvesLibrary, "DPolygon",
     "polygon"},
    {command_id::kInvolute, u"渐开线...", u"渐开线中心 <X,Y> = ", kCurvesLibrary, "DInvolute",
     "involute"},
    {command_id::kParabola, u"抛物线...", u"抛物线原点 <X,Y> = ", kCurvesLibrary, "DParabola",
     "parabola"},
    {command_id::kChain, u"链轮...", u"链轮中心 <X,Y> = ", kChainLibrary, "DChain", "chain"},
    {command_id::kRack, u"齿条...", u"齿条起点 <X,Y> = ", kCurvesLibrary, "DRack", "rack"},
};

// A size this small means the dialog was cancelled or made no curve.
constexpr std::int32_t kNoCurveSize = 10;
// Room the buffer gets beyond the generator's size (the length field and slack).
constexpr std::size_t kBufferSlack = 20;

// This deleter matches the calloc below, so the buffer is released with free rather than delete.
struct FreeBuffer {
    void operator()(std::uint8_t* buffer) const { std::free(buffer); }
};

class SpecialCurveCommand : public InteractiveCommand {
  public:
    SpecialCurveCommand(const SpecialCurve& curve, SpecialCurveServices services)
        : curve_(curve), services_(services) {}

    void Run(CJQWedmView& view) override {
        // Run is entered again at each step, and BeginCommand gets this curve's id every time.
        // view.step then chooses the stage.
        view.BeginCommand(curve_.id);
        switch (view.step) {
            case kAskPoint:
                view.ShowStepPrompt(curve_.prompt);
                // The placement point may come from any snap, not only from a typed point.
                view.inputMask = input_mask::kSnapAny;
                break;
            case kPointGiven:
                RunSpecialCurve(view, services_, curve_.library, curve_.generator, view.inputX,
                                view.inputY);
                view.EndCommand();
                break;
            // Any step past the point ends the command and makes no curve.
            default:
                view.EndCommand();
                break;
        }
    }

  private:
    enum Step : std::int32_t {
        kAskPoint = 0,
        kPointGiven = 1,  // the curve is made there
    };

    // This is a reference into the static kCurves table, not a copy. The factory registered below
    // hands it the table entry itself.
    const SpecialCurve& curve_;
    SpecialCurveServices services_;
};

}  // namespace

void RunSpecialCurve(CJQWedmView& view, const SpecialCurveServices& services,
                     std::string_view library, std::string_view generator, double x, double y) {
    // A null loader in services means the program folder's libraries are used.
    CurveLibraryLoader& libraries =
        services.libraries != nullptr ? *services.libraries : ProgramCurveLibraries();
    // Without a profile of their own the dialogs keep their values in the view's.
    CProfileHost* host = services.host != nullptr ? services.host : view.profile;
    CurveExports exports;
    // If the library or its exports can't be bound, the operator is told and the drawing is left
    // unchanged.
    if (!libraries.Bind(library, generator, exports)) {
        view.MessageBox(kBrokenComponentText, wedm::kMbIconInformation);
        return;
    }
    // The generator is called with x, then the view's cp setting, then y, and returns a byte size.
    // A size of 10 or less ends here with nothing added and no message.
    const std::int32_t size = exports.generator(kCurveCallCode, x, view.settings.cp, y, host);
    if (size <= kNoCurveSize) {
        return;
    }
    // The buffer gets room beyond the reported size. For example, a size of 500 gives a capacity
    // of 520, and calloc zeroes all of it, so the slack bytes read as zero.
    const std::size_t capacity = static_cast<std::size_t>(size) + kBufferSlack;
    std::unique_ptr<std::uint8_t, FreeBuffer> buffer(
        static_cast<std::uint8_t*>(std::calloc(capacity, 1)));
    if (buffer == nullptr) {
        view.MessageBox(kAllocationFailedText, wedm::kMbIconInformation);
        return;
    }
    // copyResult is not told the capacity, so the buffer must already be at least as large as the
    // size the generator reported.
    exports.copyResult(buffer.get(), host);
    // With no current layer the result is dropped, and unique_ptr frees the buffer on return.
    if (view.currentLayer == nullptr) {
        return;
    }
    // A result the reader refuses adds nothing, and so is no edit step.
    if (view.currentLayer->ReadEntityBuffer(buffer.get(), capacity, view.editStep) != 0) {
        view.CommitEditStep();
    }
}

void RegisterSpecialCurveCommands(CommandRegistry& registry, SpecialCurveServices services) {
    // Each factory captures a reference to its table entry and a copy of services. Every command
    // it creates therefore uses the services given at registration.
    for (const SpecialCurve& curve : kCurves) {
        registry.Register({curve.id, curve.menuText, u"", curve.icon, CommandKind::kInteractive,
                           [&curve, services] {
                               return std::make_unique<SpecialCurveCommand>(curve, services);
                           }});
    }
    // kUnusedCurve is registered as an immediate command whose handler does nothing.
    registry.Register({command_id::kUnusedCurve, u"", u"", "", CommandKind::kImmediate,
                       HandlerOf([](CJQWedmView&) {})});
}

}  // namespace jq

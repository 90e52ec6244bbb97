// The library's exports, bound by name by the hosts.

#include <QMetaObject>
#include <QPainter>
#include <QVBoxLayout>
#include <chrono>
#include <cstdint>
#include <string>
#include <thread>

#include "Pikmor/file_type.h"
#include "Pikmor/ui/pic_box.h"
#include "platform/file_io.h"
#include "platform/processors.h"
#include "platform/text_codec.h"
#include "wedm/thumb_block.h"

#define PIKMOR_EXPORT extern "C" __attribute__((visibility("default")))

namespace pikmor {

namespace {

// The border left out of a thumbnail on every side.
constexpr int kThumbBorder = 3;
// A box too large for the bit block's one-byte sides gives its thumbnail at this size.
constexpr QSize kFixedThumbBox(106, 56);

CPicBox* GlobalBox() {
    PikmorModule& module = Module();
    std::lock_guard lock(module.mutex);
    if (!module.box) {
        module.box = new CPicBox;
    }
    return module.box;
}

// Holds the global box for a loading thread; the box's destruction waits for it.
class BoxUse {
  public:
    BoxUse() {
        PikmorModule& module = Module();
        std::lock_guard lock(module.mutex);
        box_ = module.box;
        if (box_) {
            ++module.users;
        }
    }
    ~BoxUse() {
        if (box_) {
            --Module().users;
        }
    }
    CPicBox* Box() const { return box_; }

  private:
    CPicBox* box_ = nullptr;
};

// Marks a load in progress in the box's idle flag.
class LoadInProgress {
  public:
    explicit LoadInProgress(CPicBox& box) : box_(box) {
        ++Module().loading;
        box_.idle = 0;
    }
    ~LoadInProgress() {
        if (--Module().loading == 0) {
            box_.idle = 1;
        }
    }

  private:
    CPicBox& box_;
};

void Bind(CPicBox& box, QWidget* holder) {
    if (!holder) {
        return;
    }
    if (!holder->layout()) {
        auto* layout = new QVBoxLayout(holder);
        layout->setContentsMargins(0, 0, 0, 0);
    }
    box.setParent(holder);
    holder->layout()->addWidget(&box);
    box.show();
    // The box is the process's and outlives its holder: going with a closing dialog, it would
    // wait for a drawing still stuck on a drive that stopped answering. Qt tells of the
    // holder's end before its children go.
    QObject::disconnect(box.holderGone);
    box.holderGone = QObject::connect(holder, &QObject::destroyed, &box, [&box] {
        box.hide();
        box.setParent(nullptr);
    });
}

bool IsBlack(const QImage& image, int x, int y) {
    if (x < 0 || y < 0 || x >= image.width() || y >= image.height()) {
        return false;
    }
    return (image.pixel(x, y) & 0xFFFFFFu) <= 1u;
}

}  // namespace

}  // namespace pikmor

using pikmor::CPicBox;
using pikmor::Module;

PIKMOR_EXPORT wedm::PicBoxHead* ThumbDDX(QWidget* dialog, std::int32_t controlId) {
    CPicBox* box = pikmor::GlobalBox();
    // The box outlives its hosts; bound anew it is as a new one, and what was still loading
    // for a host before is dropped.
    {
        pikmor::PikmorModule& module = Module();
        std::lock_guard lock(module.mutex);
        ++module.requestCount;
    }
    box->stop = 0;
    box->silent = 1;
    box->mode = wedm::kBoxEmpty;
    box->width = 0;
    QWidget* holder = dialog ? dialog->findChild<QWidget*>(QString::number(controlId)) : nullptr;
    pikmor::Bind(*box, holder ? holder : dialog);
    box->update();
    return box;
}

PIKMOR_EXPORT std::int32_t ThumbDraw(const char16_t* path) {
    pikmor::PikmorModule& module = Module();
    pikmor::BoxUse use;
    CPicBox* box = use.Box();
    if (!box || !path) {
        return 0;
    }
    wedm::StartCleanVectorState();
    // Reading starts at once; the settling wait runs out beside it. A request that a newer
    // one overtakes within the wait gives way as though it had waited before reading, and
    // nothing it read is shown. The newer request marks it when it comes, so a read that
    // outlasts the wait still knows when it was overtaken.
    std::uint32_t request = 0;
    pikmor::RequestSettling::Request settling;
    {
        std::lock_guard lock(module.mutex);
        request = ++module.requestCount;
        settling = module.settling.Begin();
    }
    const pikmor::StopRequest stop(&box->stop, &module.requestCount, request);
    if (stop()) {
        return 0;
    }
    pikmor::LoadInProgress inProgress(*box);
    auto loaded = pikmor::LoadPreview(path, box->silent, box->LastKnownSize(), box->Face(), stop);
    while (!module.settling.Settled(settling)) {
        if (stop()) {
            return 0;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    if (*settling.overtaken) {
        return 0;
    }
    loaded->request = request;
    if (stop()) {
        return 1;
    }
    if (loaded->type != 0) {
        box->PublishTexts(*loaded, &module.requestCount);
    }
    // The box takes the finished preview on its own thread.
    QMetaObject::invokeMethod(
        box, [box, loaded] { box->Adopt(loaded, &Module().requestCount); }, Qt::QueuedConnection);
    return 1;
}

PIKMOR_EXPORT void ThumbZoom() {
    CPicBox* box = pikmor::GlobalBox();
    if (box->stop != 0) {
        return;
    }
    box->setUpdatesEnabled(false);
    box->MeasureClient();
    box->FitToWindow();
    box->setUpdatesEnabled(true);
}

PIKMOR_EXPORT std::int32_t ThumbLine(double a, double b, double c, double d, double e,
                                     std::int32_t type) {
    CPicBox* box = pikmor::GlobalBox();
    if (type == wedm::kThumbClear) {
        box->ClearGeometry();
    } else if (type == wedm::kThumbFit) {
        box->FitAndRepaint();
    } else {
        box->AddSegment(a, b, c, d, e, type);
    }
    return 0;
}

PIKMOR_EXPORT std::int32_t ThumbBMP(const char16_t* path, std::uint8_t* buffer,
                                    std::int32_t capacity) {
    CPicBox* box = pikmor::GlobalBox();
    wedm::SafeFileWriter file;
    if (path && !file.Open(wedm::Utf16ToUtf8(path))) {
        return 0;
    }
    box->MeasureClient();
    QSize size(box->width, box->height);
    const int border = pikmor::kThumbBorder;
    if (!path && (size.width() - 2 * border > static_cast<int>(wedm::thumb::kLargestSide) ||
                  size.height() - 2 * border > static_cast<int>(wedm::thumb::kLargestSide))) {
        size = pikmor::kFixedThumbBox;
    }
    const int w = size.width() - 2 * border;
    const int h = size.height() - 2 * border;
    if (w <= 0 || h <= 0) {
        return 0;
    }
    box->update();
    const QImage image = box->RenderOffscreen(size);
    auto black = [&](std::uint32_t x, std::uint32_t y) {
        return pikmor::IsBlack(image, static_cast<int>(x) + border, static_cast<int>(y) + border);
    };
    if (path) {
        const auto bytes = wedm::thumb::MakeBmp(static_cast<std::uint32_t>(w),
                                                static_cast<std::uint32_t>(h), black);
        return file.Write(bytes.data(), bytes.size()) && file.Commit() ? 1 : 0;
    }
    return static_cast<std::int32_t>(
        wedm::thumb::WriteBlock(static_cast<std::uint32_t>(w), static_cast<std::uint32_t>(h), black,
                                buffer, capacity > 0 ? static_cast<std::size_t>(capacity) : 0));
}

PIKMOR_EXPORT void* ThumbCreate(std::int32_t left, std::int32_t top, std::int32_t right,
                                std::int32_t bottom, QWidget* parent) {
    auto* box = new CPicBox(parent);
    box->setGeometry(left, top, right - left, bottom - top);
    box->hide();
    pikmor::PikmorModule& module = Module();
    std::lock_guard lock(module.mutex);
    module.separate = box;
    return &module.separate;
}

PIKMOR_EXPORT std::int32_t ThumbFile(const char16_t* path) {
    CPicBox* box = Module().separate;
    if (!box || !path) {
        return 0;
    }
    box->MeasureClient();
    auto loaded =
        pikmor::LoadPreview(path, box->silent, QSize(box->width, box->height), box->Face(), {});
    if (loaded->type == 0) {
        return 0;
    }
    box->PublishTexts(*loaded, nullptr);
    box->Adopt(loaded, nullptr);
    return 1;
}

PIKMOR_EXPORT void ThumbImage(QPainter* painter) {
    CPicBox* box = Module().separate;
    if (!box || !painter) {
        return;
    }
    box->MeasureClient();
    box->FitToWindow();
    painter->drawImage(0, 0, box->RenderOffscreen(box->size()));
}

PIKMOR_EXPORT std::int32_t ThumbSupport(const char16_t* path) {
    return path && pikmor::DetectType(path) != pikmor::kUnknownType ? 1 : 0;
}

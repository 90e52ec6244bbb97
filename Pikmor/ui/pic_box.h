#pragma once
// The preview box: a widget that shows the preview of a drawing, a code file or a picture,
// or the pick-box sample. Hosts reach its head (wedm::PicBoxHead) directly. Loads build a
// whole preview on the loading thread and hand it over; the box swaps it in on its own
// thread, so painting only ever sees finished previews.

#include <QImage>
#include <QRect>
#include <QWidget>
#include <atomic>
#include <chrono>
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>

#include "Pikmor/preview_model.h"
#include "Pikmor/request_settling.h"
#include "Pikmor/ui/preview_render.h"
#include "wedm/pikmor.h"

namespace pikmor {

// One finished load, made on the loading thread.
struct LoadedPreview {
    std::uint32_t request = 0;
    int type = 0;  // 0: the extension is not known and the box keeps what it had
    int mode = 255;
    PreviewModel model;
    Extents extents;
    Fit fit;
    QSize fittedSize;
    QImage picture;
    QImage rendered;
    std::u16string dateText;
    std::u16string typeText;
};

class CPicBox : public wedm::PicBoxHead, public QWidget {
  public:
    explicit CPicBox(QWidget* parent = nullptr);
    ~CPicBox() override;

    // Measured client rectangle and the fit of the present model.
    QRect clientRect;
    std::atomic<std::int32_t> width{0};
    std::atomic<std::int32_t> height{0};
    std::atomic<std::int32_t> busy{0};
    std::int32_t fileType = 0;
    double scale = 1.0;
    double xOrigin = 0.0;
    double yOrigin = 0.0;
    double xMax = 0.0;
    double yMax = 0.0;
    std::int32_t pictureHeight = 0;
    std::int32_t pictureWidth = 0;
    // The watch on the widget the box is bound into.
    QMetaObject::Connection holderGone;

    const PreviewModel& Model() const { return *model_; }
    const QImage& Picture() const { return picture_; }
    // The widget's size as last seen on its own thread, for a loading thread.
    QSize LastKnownSize() const;
    QColor Face() const;

    void MeasureClient();
    // Fits the present model to the measured size; writes the size and length texts (and,
    // in mode 0, the status line of the host dialog).
    void FitToWindow();
    // Segment feed.
    void ClearGeometry();
    void AddSegment(double a, double b, double c, double d, double e, std::int32_t type);
    void FitAndRepaint();

    // Takes over a finished load (on the box's thread); stale loads are dropped.
    void Adopt(const std::shared_ptr<LoadedPreview>& loaded,
               const std::atomic<std::uint32_t>* requestCount);
    // Writes the texts of a load into the head, under the text lock, unless a newer
    // request overtook it.
    void PublishTexts(const LoadedPreview& loaded, const std::atomic<std::uint32_t>* requestCount);

    // The box's content as it would paint now, at `size` (refitted when the size is not
    // the measured one).
    QImage RenderOffscreen(QSize size);

    // Guards the head's texts between loading threads and the box's thread.
    static std::mutex& TextLock();

  protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

  private:
    RenderInput Input(QSize size) const;
    void SetHostText(int controlId, const std::u16string& text);
    void ApplyFit(const Fit& fit);

    std::shared_ptr<PreviewModel> model_;
    Extents extents_;
    bool extentsValid_ = false;
    QImage picture_;
    // The loading thread's rendering of the present preview, valid for its size.
    QImage rendered_;
    std::atomic<int> knownWidth_{0};
    std::atomic<int> knownHeight_{0};
    std::atomic<QRgb> face_{0};
};

// Module state: the global box, the request counter, the separate box.
struct PikmorModule {
    std::mutex mutex;
    CPicBox* box = nullptr;
    std::atomic<std::uint32_t> requestCount{0};
    // How long a ThumbDraw request waits for a newer one to overtake it before it shows its
    // preview.
    RequestSettling settling{std::chrono::milliseconds(30)};
    // ThumbDraw calls that hold the global box.
    std::atomic<int> users{0};
    // Loads past their settling wait.
    std::atomic<int> loading{0};
    CPicBox* separate = nullptr;
};
PikmorModule& Module();

// Loads a file as ThumbDraw and ThumbFile do, off the box's thread: the model, the fit to
// `size`, the texts and, for geometry, the rendering.
std::shared_ptr<LoadedPreview> LoadPreview(const std::u16string& path, int silent, QSize size,
                                           QColor face, const StopRequest& stop);

}  // namespace pikmor

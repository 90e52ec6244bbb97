// The preview box widget.

#include "Pikmor/ui/pic_box.h"

#include <QApplication>
#include <QImageReader>
#include <QPainter>
#include <QPalette>
#include <QVariant>
#include <chrono>
#include <cmath>
#include <thread>

#include "Pikmor/file_type.h"
#include "platform/processors.h"

namespace pikmor {

namespace {

constexpr char16_t kDatePrefix[] = u" 修改日期:";

QString ToQString(const std::u16string& text) {
    return QString::fromStdU16String(text);
}

}  // namespace

// A function-local static, so the one module of the process is built on the first call from any
// thread.
PikmorModule& Module() {
    static PikmorModule module;
    return module;
}

std::mutex& CPicBox::TextLock() {
    static std::mutex lock;
    return lock;
}

// The button colour is kept in an atomic, so a loading thread can read it through Face() without
// touching the palette; an opaque paint event is allowed because every paint covers the whole
// widget.
CPicBox::CPicBox(QWidget* parent) : QWidget(parent), model_(std::make_shared<PreviewModel>()) {
    widget = this;
    face_ = QApplication::palette().color(QPalette::Button).rgb();
    setAttribute(Qt::WA_OpaquePaintEvent);
}

CPicBox::~CPicBox() {
    // Stop is set before the module pointers are cleared, so a load that already holds this box
    // ends early rather than keeping the destructor waiting.
    stop = 1;
    busy = 0;
    PikmorModule& module = Module();
    {
        std::lock_guard lock(module.mutex);
        if (module.box == this) {
            module.box = nullptr;
        }
        if (module.separate == this) {
            module.separate = nullptr;
        }
    }
    // A load still holding this box ends at its next element now that stop is set.
    while (module.users.load() > 0) {
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
}

QSize CPicBox::LastKnownSize() const {
    return QSize(knownWidth_.load(), knownHeight_.load());
}

QColor CPicBox::Face() const {
    return QColor::fromRgb(face_.load());
}

// The size is copied into the atomics as well, because loading threads read LastKnownSize() rather
// than the widget.
void CPicBox::MeasureClient() {
    clientRect = rect();
    width = clientRect.width();
    height = clientRect.height();
    knownWidth_ = width.load();
    knownHeight_ = height.load();
}

void CPicBox::ApplyFit(const Fit& fit) {
    scale = fit.scale;
    xOrigin = fit.xOrigin;
    yOrigin = fit.yOrigin;
    xMax = extents_.maxX;
    yMax = extents_.maxY;
}

// The extents are measured only when the segment feed has changed the model since the last
// measure; ClearGeometry and AddSegment reset extentsValid_.
void CPicBox::FitToWindow() {
    if (!extentsValid_) {
        extents_ = Measure(*model_);
        extentsValid_ = true;
    }
    const int m = mode;
    if (m == 0 || m == 1) {
        // A loading thread replaces the head's texts under their lock: they are written under
        // it, and the status line is made of this fit's own copies, not read back.
        const std::u16string size = SizeText(extents_);
        const std::u16string length = LengthText(extents_);
        {
            std::lock_guard lock(TextLock());
            sizeText = size;
            lengthText = length;
        }
        if (m == 0) {
            // A file refused is told where its size would stand.
            SetHostText(wedm::kIdcPreviewSize,
                        model_->refusal.empty() ? StatusText(size, length) : model_->refusal);
        }
    }
    // Dropping the cached image makes the next paint draw again with the new fit.
    ApplyFit(FitExtents(extents_, width, height));
    rendered_ = QImage();
}

void CPicBox::ClearGeometry() {
    model_->lines.clear();
    model_->arcs.clear();
    model_->measured.reset();
    extentsValid_ = false;
    rendered_ = QImage();
}

void CPicBox::AddSegment(double a, double b, double c, double d, double e, std::int32_t type) {
    // The type packs a letter in its second byte and a digit '1' to '4' in its low byte. For
    // example, 'L' (0x4C) with '1' (0x31) gives 0x4C31, a line; anything outside 0..0xFFFF is
    // ignored.
    const int letter = (type >> 8) & 0xFF;
    const int digit = type & 0xFF;
    if (type < 0 || type > 0xFFFF || digit < '1' || digit > '4') {
        return;
    }
    if (letter == 'L') {
        // A line runs from (a, b) to (d, e), and c is not used. An arc takes centre (a, b), radius
        // c and angles d to e.
        AddLine(model_->lines, a, b, d, e);
    } else if (letter == 'N' || letter == 'S') {
        AddArcByAngles(model_->arcs, a, b, c, d, e);
    } else {
        return;
    }
    // The extents stored with the model no longer match it, so they are dropped along with the
    // box's own.
    model_->measured.reset();
    extentsValid_ = false;
    rendered_ = QImage();
}

void CPicBox::FitAndRepaint() {
    mode = wedm::kBoxEmpty;
    MeasureClient();
    // Stop is cleared before fitting, so a paint requested by update() is not cut short.
    stop = 0;
    FitToWindow();
    mode = wedm::kBoxGeometrySilent;
    update();
}

void CPicBox::PublishTexts(const LoadedPreview& loaded,
                           const std::atomic<std::uint32_t>* requestCount) {
    std::lock_guard lock(TextLock());
    // A load that a newer one overtook leaves the texts to it.
    if (requestCount && requestCount->load() != loaded.request) {
        return;
    }
    title = loaded.model.title;
    writer = loaded.model.writer;
    user = loaded.model.user;
    material = loaded.model.material;
    remark = loaded.model.remark;
    dateText = loaded.dateText;
    typeText = loaded.typeText;
    if (loaded.mode == 0 || loaded.mode == 1) {
        sizeText = SizeText(loaded.extents);
        lengthText = LengthText(loaded.extents);
    }
}

void CPicBox::Adopt(const std::shared_ptr<LoadedPreview>& loaded,
                    const std::atomic<std::uint32_t>* requestCount) {
    // Checked on the box's thread: a load that was stopped, or overtaken after it published its
    // texts, is dropped here as well.
    if (stop != 0 || (requestCount && requestCount->load() != loaded->request)) {
        return;
    }
    // When the type is unknown, the present model and picture stay as they are, but the box is
    // still refitted below.
    if (loaded->type != 0) {
        mode = loaded->mode;
        model_ = std::make_shared<PreviewModel>(std::move(loaded->model));
        extents_ = loaded->extents;
        extentsValid_ = true;
        picture_ = loaded->picture;
        pictureWidth = picture_.width();
        pictureHeight = picture_.height();
        if (silent == 0) {
            SetHostText(wedm::kIdcPreviewDate, kDatePrefix + loaded->dateText);
            SetHostText(wedm::kIdcPreviewType, u" " + loaded->typeText);
        }
    }
    // A width under 20 is taken as not yet measured. The box also measures again when the load was
    // fitted to a size other than the box's present one.
    if (width < 20 || loaded->fittedSize != QSize(width, height)) {
        MeasureClient();
    }
    FitToWindow();
    // FitToWindow has just cleared rendered_. The load's image is taken back only when it was
    // rendered at the box's present size; otherwise paintEvent draws anew.
    if (loaded->type != 0 && loaded->fittedSize == QSize(width, height)) {
        rendered_ = loaded->rendered;
    }
    update();
}

void CPicBox::SetHostText(int controlId, const std::u16string& text) {
    QWidget* dialog = window();
    // With no parent, window() is the box itself, and there are no host controls to set.
    if (dialog == this) {
        return;
    }
    if (QWidget* control = dialog->findChild<QWidget*>(QString::number(controlId))) {
        control->setProperty("text", ToQString(text));
    }
}

RenderInput CPicBox::Input(QSize size) const {
    RenderInput input;
    input.mode = mode;
    input.size = size;
    input.face = Face();
    // The input points into model_ and picture_ without owning them, so it must not outlive the
    // box's present preview.
    input.model = model_.get();
    input.fit = Fit{scale, xOrigin, yOrigin};
    input.picture = &picture_;
    input.sampleSize = sampleSize;
    return input;
}

QImage CPicBox::RenderOffscreen(QSize size) {
    RenderInput input = Input(size);
    // Another size is fitted separately, so the box's own scale and origins stay unchanged.
    if (size != QSize(width, height)) {
        if (!extentsValid_) {
            extents_ = Measure(*model_);
            extentsValid_ = true;
        }
        input.fit = FitExtents(extents_, size.width(), size.height());
    }
    busy = 1;
    QImage image = RenderBoxImage(input);
    busy = 0;
    return image;
}

void CPicBox::paintEvent(QPaintEvent*) {
    busy = 1;
    QPainter painter(this);
    const int m = mode;
    // Modes 0 and 1 draw into a cached image that is reused until the size or fit changes; other
    // modes paint straight to the widget on every paint.
    if (m == 0 || m == 1) {
        // Drawn once per fit and size, then shown from the picture kept.
        if (rendered_.isNull() || rendered_.size() != size()) {
            RenderInput input = Input(size());
            input.threads = wedm::UsableProcessorCount();
            rendered_ = RenderBoxImage(input, StopRequest(&stop, nullptr, 0));
        }
        painter.drawImage(0, 0, rendered_);
        // A drawing cut short by the stop flag is not kept.
        if (stop != 0) {
            rendered_ = QImage();
        }
    } else {
        RenderBox(painter, Input(size()), StopRequest(&stop, nullptr, 0));
    }
    busy = 0;
}

void CPicBox::resizeEvent(QResizeEvent* event) {
    knownWidth_ = QWidget::width();
    knownHeight_ = QWidget::height();
    QWidget::resizeEvent(event);
}

std::shared_ptr<LoadedPreview> LoadPreview(const std::u16string& path, int silent, QSize size,
                                           QColor face, const StopRequest& stop) {
    auto loaded = std::make_shared<LoadedPreview>();
    loaded->type = LoadDrawingFile(path, loaded->model, stop);
    // An unknown type returns with every other field left at its default, mode 255 included.
    if (loaded->type == kUnknownType) {
        return loaded;
    }
    if (IsPictureType(loaded->type)) {
        loaded->mode = wedm::kBoxPicture;
        QImageReader reader(QString::fromStdU16String(path));
        loaded->picture = reader.read();
    } else {
        loaded->mode = silent != 0 ? wedm::kBoxGeometrySilent : wedm::kBoxGeometry;
    }
    loaded->dateText = FileDateText(path);
    loaded->typeText = TypeLabel(loaded->model.fileType);
    const unsigned threads = wedm::UsableProcessorCount();
    loaded->extents =
        loaded->model.measured ? *loaded->model.measured : Measure(loaded->model, stop, threads);
    loaded->fittedSize = size;
    loaded->fit = FitExtents(loaded->extents, size.width(), size.height());
    // Pictures, stopped loads and an unmeasured size of zero get no rendering; Adopt then leaves
    // the drawing to paintEvent.
    if (loaded->mode != wedm::kBoxPicture && !stop() && size.width() > 0 && size.height() > 0) {
        RenderInput input;
        input.mode = loaded->mode;
        input.size = size;
        input.face = face;
        input.model = &loaded->model;
        input.fit = loaded->fit;
        input.threads = threads;
        loaded->rendered = RenderBoxImage(input, stop);
    }
    return loaded;
}

}  // namespace pikmor

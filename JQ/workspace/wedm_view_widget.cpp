/*
 * Wraps the engine's view, which the owned WorkspaceAssembly builds, in a Qt widget: window events
 * become calls to the view's handlers, and the WorkspaceUi callbacks become Qt timers, cursors,
 * menus, dialogs and signals. Painting has two layers. Repaint marks the scene dirty; the next
 * paintEvent redraws the whole scene into a back buffer, then draws the overlays straight onto the
 * widget over it. The back buffer is made to size on the first show and on later resizes. The held
 * CTRL and SHIFT are read again on input, focus and window activation, so the engine's idea of
 * them follows the keyboard.
 */
#include "JQ/workspace/wedm_view_widget.h"

#include <QAbstractEventDispatcher>
#include <QApplication>
#include <QContextMenuEvent>
#include <QFileInfo>
#include <QFocusEvent>
#include <QInputMethod>
#include <QInputMethodEvent>
#include <QKeyEvent>
#include <QMenu>
#include <QMouseEvent>
#include <QPainter>
#include <QProcess>
#include <QResizeEvent>
#include <QShowEvent>
#include <QTimer>

#include <time.h>
#include <QWheelEvent>

#include <array>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <new>
#include <string>
#include <thread>
#include <tuple>
#include <utility>

#include "JQ/code/ui/code_options.h"
#include "JQ/code/ui/fee_dialog.h"
#include "JQ/settings/quick_menu.h"
#include "JQ/workspace/engine/raster_canvas.h"
#include "JQ/workspace/engine/scene_renderer.h"
#include "JQ/workspace/jq_wedm_doc.h"
#include "JQ/workspace/key_translation.h"
#include "JQ/workspace/print_view.h"
#include "JQ/workspace/qt_canvas.h"
#include "platform/folders.h"
#include "platform/large_block.h"
#include "platform/qt/operation_pump.h"

namespace jq {

namespace {

// Put on the message line the first time a scene runs out of memory; paintShort_ keeps it from
// repeating until a scene is drawn whole.
constexpr char16_t kPaintShortOfMemory[] = u"内存不足，图形未能全部显示。";

// Handed to the QImage's cleanup function, so the mapping is released with the block's own size
// when the image's last copy goes.
struct MappedPixels {
    void* block;
    std::size_t bytes;
};

// The picture's pixels in large pages: a fresh buffer is set up in a fault or two rather
// than one per 4 KiB. Without them, an image of its own. Black, its pages set up now: the
// first picture of a drawing named at the start is waited for, the buffer made before it.
QImage BackBufferImage(const QSize& size) {
    // An empty size maps nothing, since there are no pixels to place.
    if (size.isEmpty()) {
        return QImage(size, QImage::Format_RGB32);
    }
    // Four bytes per RGB32 pixel with no row padding, so 800 by 600 takes 1,920,000 bytes and each
    // row is width * 4 bytes.
    const std::size_t bytes = static_cast<std::size_t>(size.width()) * size.height() * 4;
    // When no block comes back (null), QImage allocates the pixels itself and no cleanup is
    // attached.
    void* block = wedm::MapLargeBlock(bytes);
    QImage image =
        block == nullptr
            ? QImage(size, QImage::Format_RGB32)
            : QImage(
                  static_cast<uchar*>(block), size.width(), size.height(), size.width() * 4,
                  QImage::Format_RGB32,
                  [](void* info) {
                      // The unique_ptr deletes the MappedPixels record once the unmap call
                      // returns.
                      const std::unique_ptr<MappedPixels> pixels(static_cast<MappedPixels*>(info));
                      wedm::UnmapLargeBlock(pixels->block, pixels->bytes);
                  },
                  new MappedPixels{block, bytes});
    image.fill(Qt::black);
    return image;
}

}  // namespace

// view_ is taken from assembly_, which the header declares first and so is built first; swapping
// those two fields would read an assembly not yet built.
CJQWedmViewWidget::CJQWedmViewWidget(CSysSettings& settings, wedm::Notifier& notifier,
                                     CommandLinePane& talkPane, CJQWedmDoc& document,
                                     CommandRegistry& registry, QWidget* parent)
    : QWidget(parent),
      settings_(settings),
      notifier_(notifier),
      document_(document),
      assembly_(std::make_unique<WorkspaceAssembly>(settings, *this, talkPane, registry)),
      view_(&assembly_->view) {
    setObjectName(QStringLiteral("view"));
    setMouseTracking(true);
    setFocusPolicy(Qt::StrongFocus);
    // Typed commands are letters: no input method composes them.
    setAttribute(Qt::WA_InputMethodEnabled, false);
    // paintEvent covers the whole widget with the back buffer, so Qt need not erase the background
    // first.
    setAttribute(Qt::WA_OpaquePaintEvent);
    setMinimumSize(100, 100);
    // A black buffer of the minimum size, so a paint before showEvent still has pixels to draw.
    backBuffer_ = QImage(100, 100, QImage::Format_RGB32);
    backBuffer_.fill(Qt::black);
    setCursor(Qt::CrossCursor);
    StampFirstIdle();
}

// With WEDM_IDLE_STAMP naming a file, the moment the event loop first waits after
// the first picture (CLOCK_MONOTONIC, in nanoseconds) is written there, and the
// pictures painted by then, so that the start can be timed from outside; before
// any work left for that moment. Without it nothing is done.
void CJQWedmViewWidget::StampFirstIdle() {
    const char* path = std::getenv("WEDM_IDLE_STAMP");
    QAbstractEventDispatcher* dispatcher = QAbstractEventDispatcher::instance();
    if (path == nullptr || path[0] == '\0' || dispatcher == nullptr) {
        return;
    }
    // The connection sits in a shared_ptr that the lambda captures, so the lambda can disconnect
    // itself; each wait before the first scene is painted returns without writing.
    auto connection = std::make_shared<QMetaObject::Connection>();
    *connection = connect(
        dispatcher, &QAbstractEventDispatcher::aboutToBlock, this,
        [this, connection, target = std::string(path)] {
            if (scenesPainted == 0) {
                return;
            }
            // Disconnected before writing, so the stamp is taken once only.
            disconnect(*connection);
            timespec now{};
            clock_gettime(CLOCK_MONOTONIC, &now);
            if (std::FILE* file = std::fopen(target.c_str(), "w")) {
                // Seconds and nanoseconds are joined into one count: tv_sec 12 with tv_nsec 5
                // gives 12000000005.
                std::fprintf(file, "%lld %d\n",
                             static_cast<long long>(now.tv_sec) * 1000000000LL + now.tv_nsec,
                             scenesPainted);
                std::fclose(file);
            }
        });
}

CJQWedmViewWidget::~CJQWedmViewWidget() = default;

void CJQWedmViewWidget::OnInitialUpdate(CProfileHost& profile, const std::u16string& commandLine,
                                        std::unique_ptr<DrawingReadAhead> ahead) {
    // The profile is started before the command-line drawing is opened, so the drawing is read
    // with the profile's settings.
    assembly_->Start(profile);
    OpenFromCommandLine(commandLine, std::move(ahead));
}

void CJQWedmViewWidget::OnDestroy(CProfileHost& profile) {
    view_->OnDestroy(profile);
}

// ---- painting ----

void CJQWedmViewWidget::Repaint() {
    // Only this path redraws the back buffer; RepaintOverlays just schedules a paint over the
    // buffer kept from before.
    sceneDirty_ = true;
    update();
}

void CJQWedmViewWidget::RebuildBackBuffer() {
    backBuffer_.fill(Qt::black);
    // The scene sets the pixels itself (a large drawing on several threads);
    // only its texts go through a painter.
    const PixelBuffer pixels{reinterpret_cast<std::uint32_t*>(backBuffer_.bits()),
                             backBuffer_.width(), backBuffer_.height(),
                             backBuffer_.bytesPerLine() / 4};
    ImageTextCanvas text(backBuffer_);
    RasterCanvas canvas(pixels, &text);
    // A bad_alloc from the renderer is caught here, so painting never lets it escape the paint
    // event.
    try {
        SceneRenderer(*view_, canvas).DrawScene();
        paintShort_ = false;
    } catch (const std::bad_alloc&) {
        // The picture keeps what was drawn; the program and its drawing go on.
        view_->paintLists.clear();
        // The paint lists and their memory are dropped to give the memory back.
        view_->paintMemory.reset();
        if (!paintShort_) {
            paintShort_ = true;
            view_->SetMessageLine(kPaintShortOfMemory);
        }
    }
    // Cleared even after a failed scene, so the partial picture is reused until the next Repaint
    // instead of retried on every paint.
    sceneDirty_ = false;
    ++scenesPainted;
}

void CJQWedmViewWidget::paintEvent(QPaintEvent* /*event*/) {
    if (sceneDirty_) {
        RebuildBackBuffer();
    }
    QPainter painter(this);
    painter.drawImage(0, 0, backBuffer_);
    QtCanvas canvas(painter);
    // Overlays go onto the widget each time and never into the buffer, so they can change without
    // a scene redraw.
    SceneRenderer(*view_, canvas).DrawOverlays();
}

void CJQWedmViewWidget::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    // Only while the view reports no back buffer ready: the engine is told of the show and the
    // size, then the buffer is made to fit.
    if (view_->backBufferReady == 0) {
        view_->OnShowWindow(true);
        view_->OnSize(width(), height());
        backBuffer_ = BackBufferImage(size());
        Repaint();
    }
}

void CJQWedmViewWidget::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    view_->OnSize(event->size().width(), event->size().height());
    // Until the view reports a buffer ready, a resize only passes on the size; showEvent makes the
    // first buffer.
    if (view_->backBufferReady != 0) {
        backBuffer_ = BackBufferImage(event->size());
        Repaint();
    }
}

// ---- cursors ----

void CJQWedmViewWidget::SetCursor(std::int32_t kind) {
    // The engine's cursor kinds 0 to 4; another value keeps the cursor.
    static constexpr std::array<Qt::CursorShape, 5> kShapes = {
        Qt::CrossCursor, Qt::PointingHandCursor, Qt::SizeAllCursor, Qt::OpenHandCursor,
        Qt::ClosedHandCursor};
    // The value is checked against the table: kind 3 gives the open hand, while -1 or 7 leaves the
    // cursor as it is.
    if (kind >= 0 && kind < static_cast<std::int32_t>(kShapes.size())) {
        setCursor(kShapes[static_cast<std::size_t>(kind)]);
    }
}

void CJQWedmViewWidget::ShowWaitCursor(bool on) {
    if (on) {
        // Each on pushes one override cursor and the count records it; an off with nothing pushed
        // does nothing, so an extra off cannot pop a cursor pushed elsewhere.
        ++waitCursors_;
        QApplication::setOverrideCursor(Qt::WaitCursor);
    } else if (waitCursors_ > 0) {
        --waitCursors_;
        QApplication::restoreOverrideCursor();
    }
}

void CJQWedmViewWidget::ShowWarningLater(std::u16string_view text) {
    // After the event that saved, as the pane's one-shot timer does.
    QTimer::singleShot(100, this, [this, shown = std::u16string(text)] {
        notifier_.Show(shown, wedm::kMbIconExclamation);
    });
}

// ---- quick menu ----

void CJQWedmViewWidget::ShowQuickMenu(int x, int y) {
    QMenu menu(this);
    // A pop-up window of its own: it takes the frame's colours from the view.
    menu.setPalette(palette());
    bool enabled = false;
    const QString repeatText = QString::fromStdU16String(view_->RepeatLastCommandText(enabled));
    // Only the part before a tab is shown, so a label carrying a shortcut after a tab keeps just
    // its text.
    QAction* repeat = menu.addAction(repeatText.section(u'\t', 0, 0));
    repeat->setEnabled(enabled);
    connect(repeat, &QAction::triggered, this, [this] { view_->OnRepeatLastCommand(); });
    menu.addSeparator();
    for (const QuickMenuItem& item : QuickMenuItems(settings_.mnu)) {
        // An id of 0 in the settings' list stands for a separator.
        if (item.id == 0) {
            menu.addSeparator();
            continue;
        }
        const CommandInfo* entry = view_->registry.Find(item.id);
        const std::u16string text =
            entry != nullptr ? PlainMenuText(entry->text) : std::u16string(item.text);
        QAction* action = menu.addAction(QString::fromStdU16String(text));
        // An id the registry does not know is shown greyed with the list's own text; it cannot be
        // chosen.
        action->setEnabled(entry != nullptr);
        connect(action, &QAction::triggered, this, [this, id = item.id] { view_->OnCommand(id); });
    }
    // exec blocks until the menu closes; the actions are connected to the view before it opens.
    menu.exec(mapToGlobal(QPoint(x, y)));
}

// ---- long operations, programs and timers ----

bool CJQWedmViewWidget::PollStop() {
    // A pump is made on the first poll of a long loop and kept for the loop's later polls.
    if (pump_ == nullptr) {
        pump_ = std::make_unique<wedm::OperationPump>();
    }
    if (!pump_->Poll()) {
        return false;
    }
    // The stop is reported once; the next long loop starts afresh.
    pump_.reset();
    return true;
}

void CJQWedmViewWidget::Delay(int milliseconds) {
    // Sleeps on the calling thread, so the window takes no events for that time.
    std::this_thread::sleep_for(std::chrono::milliseconds(milliseconds));
}

std::int32_t CJQWedmViewWidget::RunFileDialog(std::int32_t mode, std::u16string_view filter,
                                              std::u16string& path) {
    // An adapter over the QString overload; `path` is left as it was when nothing is chosen.
    QString chosen = QString::fromStdU16String(path);
    const int result = RunFileDialog(static_cast<int>(mode),
                                     QString::fromStdU16String(std::u16string(filter)), chosen);
    if (result != 0) {
        path = chosen.toStdU16String();
    }
    return result;
}

void CJQWedmViewWidget::StartProgram(std::u16string_view program, std::u16string_view parameter) {
    const QString folder = QString::fromStdU16String(wedm::ProgramFolder().u16string());
    // The program is looked for in the program folder and started with that folder as its working
    // folder.
    const QString path = folder + u'/' + QString::fromStdU16String(std::u16string(program));
    // The operator must know when the code did not go anywhere.
    if (!QFileInfo(path).isExecutable() ||
        !QProcess::startDetached(path, {QString::fromStdU16String(std::u16string(parameter))},
                                 folder)) {
        notifier_.Show(u"无法启动程序 " + std::u16string(program) + u"，请检查程序文件夹！",
                       wedm::kMbIconExclamation);
    }
}

bool CJQWedmViewWidget::RunCodeOptionsDialog(CLayerList& layers, CBCodeList& code) {
    // Without a profile no dialog opens and the result is false.
    return view_->profile != nullptr &&
           jq::RunCodeOptionsDialog(layers, code, *view_->profile, this);
}

void CJQWedmViewWidget::RunPrintJob(PrintMode mode, const PrintWindowBox& window) {
    RunPrint(*view_, mode, window);
}

void CJQWedmViewWidget::RunPrintSetup() {
    jq::RunPrintSetup(*view_);
}

void CJQWedmViewWidget::RunBatchConversion() {
    jq::RunBatchConversion(*view_);
}

void CJQWedmViewWidget::RunFeeDialog() {
    if (view_->profile != nullptr) {
        jq::RunFeeDialog(view_->layers, view_->codeList, *view_->profile, this);
    }
}

void CJQWedmViewWidget::StartViewTimer(int id, int milliseconds) {
    // operator[] adds an empty entry for a new id; the timer is made once per id, owned by the
    // widget, and later starts only restart it with the new interval.
    QTimer*& timer = timers_[id];
    if (timer == nullptr) {
        timer = new QTimer(this);
        connect(timer, &QTimer::timeout, this, [this, id] { view_->OnTimer(id); });
    }
    timer->start(milliseconds);
}

void CJQWedmViewWidget::UnknownCommand(std::int32_t id) {
    ++unknownCommands;
    qCritical("JQ: unknown command id %d", static_cast<int>(id));
}

void CJQWedmViewWidget::StopViewTimer(int id) {
    // An id that never had a timer is ignored.
    if (const auto found = timers_.find(id); found != timers_.end()) {
        found->second->stop();
    }
}

// ---- input ----

void CJQWedmViewWidget::mousePressEvent(QMouseEvent* event) {
    FollowHeldKeys(event->modifiers());
    const QPoint at = event->position().toPoint();
    // Only the left button's press is passed on; the right button acts on its release.
    if (event->button() == Qt::LeftButton) {
        view_->OnLButtonDown(MouseFlagsOf(event->buttons(), event->modifiers()), at.x(), at.y());
    }
}

void CJQWedmViewWidget::mouseReleaseEvent(QMouseEvent* event) {
    FollowHeldKeys(event->modifiers());
    const QPoint at = event->position().toPoint();
    if (event->button() == Qt::LeftButton) {
        view_->OnLButtonUp(MouseFlagsOf(event->buttons(), event->modifiers()), at.x(), at.y());
    } else if (event->button() == Qt::RightButton) {
        view_->OnRButtonUp(at.x(), at.y());
    }
}

void CJQWedmViewWidget::mouseMoveEvent(QMouseEvent* event) {
    FollowHeldKeys(event->modifiers());
    const QPoint at = event->position().toPoint();
    view_->OnMouseMove(MouseFlagsOf(event->buttons(), event->modifiers()), at.x(), at.y());
}

void CJQWedmViewWidget::wheelEvent(QWheelEvent* event) {
    FollowHeldKeys(event->modifiers());
    const QPoint at = event->position().toPoint();
    // Only vertical turns are passed on; a purely horizontal wheel is still accepted, so it does
    // not reach the parent.
    const int delta = event->angleDelta().y();
    if (delta != 0) {
        view_->OnMouseWheel(MouseFlagsOf(event->buttons(), event->modifiers()), delta, at.x(),
                            at.y());
    }
    event->accept();
}

void CJQWedmViewWidget::keyPressEvent(QKeyEvent* event) {
    const int key = VirtualKeyOf(event->key());
    // Alt with a mapped key is handled as a system key, and its character is not sent.
    if ((event->modifiers() & Qt::AltModifier) && key != 0) {
        view_->OnSysKeyDown(key, kKeyFlagAltHeld);
        return;
    }
    if (key != 0) {
        view_->OnKeyDown(key);
    }
    // The character follows its key, as the platform's translated messages do.
    const QString text = event->text();
    // A character typed with CTRL held is not sent as a character; only its key went through.
    if (!text.isEmpty() && !(event->modifiers() & Qt::ControlModifier)) {
        view_->OnChar(text.at(0).unicode());
    }
}

void CJQWedmViewWidget::AllowTextInput(bool on) {
    setAttribute(Qt::WA_InputMethodEnabled, on);
    // The input method is told at once, so composing starts or stops without waiting for a focus
    // change.
    QGuiApplication::inputMethod()->update(Qt::ImEnabled);
}

void CJQWedmViewWidget::inputMethodEvent(QInputMethodEvent* event) {
    // Each UTF-16 unit is passed on by itself, so a character outside the BMP arrives as two
    // calls.
    for (const QChar character : event->commitString()) {
        view_->OnChar(character.unicode());
    }
    event->accept();
}

void CJQWedmViewWidget::keyReleaseEvent(QKeyEvent* event) {
    // Auto-repeat releases are dropped, so a held key reports one release, when it is really let
    // go.
    if (event->isAutoRepeat()) {
        return;
    }
    if (const int key = VirtualKeyOf(event->key()); key != 0) {
        view_->OnKeyUp(key);
    }
}

void CJQWedmViewWidget::contextMenuEvent(QContextMenuEvent* event) {
    // The right button's release already ran the context-menu handler.
    event->accept();
}

void CJQWedmViewWidget::focusInEvent(QFocusEvent* event) {
    QWidget::focusInEvent(event);
    FollowHeldKeys(QGuiApplication::queryKeyboardModifiers());
}

bool CJQWedmViewWidget::event(QEvent* event) {
    // A modal dialog that closes or a window activated again had the keyboard in between.
    if (event->type() == QEvent::WindowUnblocked || event->type() == QEvent::WindowActivate) {
        FollowHeldKeys(QGuiApplication::queryKeyboardModifiers());
    }
    return QWidget::event(event);
}

void CJQWedmViewWidget::FollowHeldKeys(Qt::KeyboardModifiers held) {
    const CSysSettings& s = view_->settings;
    for (const auto& [modifier, key, wasHeld] :
         {std::tuple{Qt::ControlModifier, virtual_key::kControl, s.ctrlHeld != 0},
          std::tuple{Qt::ShiftModifier, virtual_key::kShift, s.shiftHeld != 0}}) {
        // Where the settings and `held` differ, a key event is sent to the view: shiftHeld set
        // while `held` has no SHIFT gives OnKeyUp(kShift).
        const bool isHeld = held.testFlag(modifier);
        if (isHeld == wasHeld) {
            continue;
        }
        if (isHeld) {
            view_->OnKeyDown(key);
        } else {
            view_->OnKeyUp(key);
        }
    }
}

// Returning false keeps Tab away from focus handling, so keyPressEvent receives it.
bool CJQWedmViewWidget::focusNextPrevChild(bool /*next*/) {
    // TAB is a modifier of the command line here, not a focus move.
    return false;
}

}  // namespace jq

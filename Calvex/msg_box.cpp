#include "Calvex/msg_box.h"

#include <QApplication>
#include <QFontMetrics>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QKeySequence>
#include <QLabel>
#include <QPushButton>
#include <QRect>
#include <QScreen>
#include <QStringList>
#include <QStyle>
#include <QThread>

#include <algorithm>

#include "Calvex/calvex_app.h"
#include "wedm/calvex.h"
#include "wedm/notifier.h"

namespace wedm {

namespace {

// The box as laid out before it fits itself to the text, in pixels.
constexpr int kBoxWidth = 320;
constexpr int kBoxHeight = 130;
constexpr QRect kIconRect{20, 24, 32, 32};
constexpr QRect kTextRect{68, 24, 232, 34};
constexpr int kButtonTop = 88;
constexpr int kButtonHeight = 26;
// Least room kept between the controls and the box's edges.
constexpr int kEdge = 8;

// Horizontal extents of the buttons around the box's centre line c; an empty extent hides it.
struct ButtonPlaces {
    int okLeft, okRight;
    int noLeft, noRight;
    int cancelLeft, cancelRight;
    bool yesCaption;
};

ButtonPlaces PlacesFor(int32_t type) {
    switch (type & 0xF) {
        case kMbOkCancel:
            return {-75, -2, 0, 0, 2, 75, false};
        case kMbYesNoCancel:
            return {-100, -37, -33, 33, 37, 100, true};
        case kMbYesNo:
            return {-75, -2, 2, 75, 0, 0, true};
        default:
            return {-42, 42, 0, 0, 0, 0, false};
    }
}

QStyle::StandardPixmap IconFor(int32_t type) {
    switch (type & 0x30) {
        case kMbIconQuestion:
            return QStyle::SP_MessageBoxQuestion;
        case kMbIconExclamation:
            return QStyle::SP_MessageBoxWarning;
        default:
            return QStyle::SP_MessageBoxInformation;
    }
}

QPushButton* MakeButton(QWidget* parent, int id, const char16_t* caption) {
    auto* button = new QPushButton(QString::fromUtf16(caption), parent);
    button->setObjectName(QString::number(id));
    button->setGeometry(0, kButtonTop, 0, kButtonHeight);
    return button;
}

}  // namespace

CDlgMsg::CDlgMsg(const QString& text, int32_t type)
    : type_(type),
      text_(text),
      icon_(new QLabel(this)),
      label_(new QLabel(this)),
      ok_(MakeButton(this, kIdOk, u"确定")),
      no_(MakeButton(this, kIdNo, u"否(&N)")),
      cancel_(MakeButton(this, kIdCancel, u"取消")) {
    setObjectName(QStringLiteral("CDlgMsg"));
    setWindowTitle(QString::fromUtf16(kCalvexTitle));
    setModal(true);
    icon_->setObjectName(QString::number(kIdIcon));
    icon_->setGeometry(kIconRect);
    label_->setObjectName(QString::number(kIdText));
    label_->setGeometry(kTextRect);
    // Shown as it stands: no markup, no mnemonics, no format directives.
    label_->setTextFormat(Qt::PlainText);
    label_->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    ok_->setDefault(true);
    cancel_->hide();

    connect(ok_, &QPushButton::clicked, this, [this] { EndWith(kIdOk); });
    connect(no_, &QPushButton::clicked, this, [this] { EndWith(kIdNo); });
    connect(cancel_, &QPushButton::clicked, this, [this] { EndWith(kIdCancel); });

    SetUpIcon();
    FitToText();
    PlaceButtons();
    if (type_ & kMbTopmost)
        setWindowFlag(Qt::WindowStaysOnTopHint, true);
}

void CDlgMsg::reject() {
    EndWith(kIdCancel);
}

void CDlgMsg::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    // The box comes up in front even when its caller's window is not active.
    raise();
    activateWindow();
}

void CDlgMsg::keyPressEvent(QKeyEvent* event) {
    // With Alt the letter is the button's shortcut; Shift or Caps Lock leave it the same key.
    if (!(event->modifiers() & (Qt::AltModifier | Qt::ControlModifier | Qt::MetaModifier))) {
        for (QPushButton* button : {ok_, no_, cancel_}) {
            const QKeySequence letter = button->shortcut();
            if (button->isVisible() && !letter.isEmpty() && letter[0].key() == event->key()) {
                button->click();
                return;
            }
        }
    }
    QDialog::keyPressEvent(event);
}

void CDlgMsg::EndWith(int32_t id) {
    result_ = id;
    accept();
}

void CDlgMsg::SetUpIcon() {
    const int side = kIconRect.width();
    icon_->setPixmap(style()->standardIcon(IconFor(type_)).pixmap(side, side));
}

void CDlgMsg::FitToText() {
    // Every line feed starts a new part. The extents come from the laid-out glyphs, so lines
    // drawn in a fallback font (Chinese beside a Latin application font) are not clipped.
    int width = 0;
    int height = 0;
    if (!text_.isEmpty()) {
        const QFontMetrics metrics(font());
        // Each part as tall as its own glyphs: a Latin line is lower than a Chinese one.
        for (QString part : text_.split(QLatin1Char('\n'))) {
            if (part.endsWith(QLatin1Char('\r')))
                part.chop(1);
            const QSize extent = metrics.size(0, part);
            width = std::max(width, extent.width());
            height += extent.height();
        }
    }

    const int grow = (height - kTextRect.height()) / 2 + 1;
    QRect textRect(kTextRect.left(), kTextRect.top() - grow, width, kTextRect.height() + 2 * grow);
    int boxHeight = kBoxHeight;
    int buttonTop = kButtonTop;
    QRect iconRect = kIconRect;
    // A text taller than the box would run over its top edge and the buttons: the box grows
    // taller so that all of it shows.
    if (textRect.top() < kEdge) {
        const int shift = kEdge - textRect.top();
        textRect.translate(0, shift);
        iconRect.translate(0, shift);
        boxHeight += 2 * shift;
        buttonTop += 2 * shift;
    }

    int boxWidth = kBoxWidth + 2 * ((width - kTextRect.width()) / 2);
    // A narrow text never narrows the box past its buttons.
    const ButtonPlaces places = PlacesFor(type_);
    const int halfButtons = std::max({-places.okLeft, places.okRight, places.cancelRight});
    boxWidth = std::max(boxWidth, 2 * (halfButtons + 1 + kEdge));

    label_->setGeometry(textRect);
    icon_->setGeometry(iconRect);
    for (QPushButton* button : {ok_, no_, cancel_})
        button->move(button->x(), buttonTop);
    setFixedSize(boxWidth, boxHeight);

    // The box stays centred on the screen.
    if (const QScreen* screen = QGuiApplication::primaryScreen()) {
        const QPoint centre = screen->availableGeometry().center();
        move(centre.x() - boxWidth / 2, centre.y() - boxHeight / 2);
    }
    label_->setText(text_);
}

void CDlgMsg::PlaceButtons() {
    const ButtonPlaces places = PlacesFor(type_);
    // Qt's window width is the client width; the frame belongs to the window manager.
    const int c = width() / 2 - 1;
    const auto place = [c](QPushButton* button, int left, int right) {
        button->setGeometry(c + left, button->y(), right - left, button->height());
        button->setVisible(right > left);
    };
    if (places.yesCaption)
        ok_->setText(QString::fromUtf16(u"是(&Y)"));
    place(ok_, places.okLeft, places.okRight);
    place(no_, places.noLeft, places.noRight);
    place(cancel_, places.cancelLeft, places.cancelRight);
}

}  // namespace wedm

extern "C" CALVEX_API int32_t MsgBox(const char16_t* text, int32_t type) {
    // Widgets need the application object and its thread.
    const auto* app = qobject_cast<QApplication*>(QCoreApplication::instance());
    if (!app || QThread::currentThread() != app->thread())
        return wedm::kIdNone;
    wedm::CDlgMsg box(text ? QString::fromUtf16(text) : QString(), type);
    return box.exec() == QDialog::Accepted ? box.result() : wedm::kIdNone;
}

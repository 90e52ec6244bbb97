/*
 * Lets the link pick its port from up to 30 radio buttons, with the stored port checked, or else
 * the first one. A port is chosen by a click, by a handshake search on a worker thread that posts
 * a click back, or by a count-down that accepts the checked port. Apply stores the choice in the
 * settings and the profile. Every close reaches done, which joins the search thread and stops the
 * timer.
 */
#include "Vostel/ui/port_dialog.h"
#include "Vostel/ui/qt_text.h"

#include <QButtonGroup>
#include <QGridLayout>
#include <QPushButton>
#include <QRadioButton>
#include <QTimer>
#include <QVBoxLayout>

#include "wedm/profile_host.h"

namespace vostel {
namespace {

constexpr int kMaxPorts = 30;

}  // namespace

PortChoice CDlgPorts::Choose(const std::vector<int>& ports, LinkSettings& settings,
                             const LinkParameters& parameters, const LinkServices& services,
                             bool otherInstance, QWidget* parent) {
    // An empty list builds no dialog: a warning is shown and the result is kNone.
    if (ports.empty()) {
        services.notifier->Show(kNoPortText, wedm::kMbIconExclamation);
        return PortChoice::kNone;
    }
    CDlgPorts dialog(ports, settings, parameters, services, otherInstance, parent);
    if (dialog.exec() == QDialog::Accepted)
        return PortChoice::kChosen;
    // Only a rejection from PortFailed gives kPortFailed; Escape or closing the window gives
    // kNone.
    return dialog.portFailed_ ? PortChoice::kPortFailed : PortChoice::kNone;
}

CDlgPorts::CDlgPorts(const std::vector<int>& ports, LinkSettings& settings,
                     const LinkParameters& parameters, const LinkServices& services,
                     bool otherInstance, QWidget* parent)
    : QDialog(parent), ports_(ports), settings_(settings), services_(services) {
    if (ports_.size() > kMaxPorts)
        ports_.resize(kMaxPorts);
    setWindowTitle(Q(u"选择联机端口"));
    radios = new QButtonGroup(this);
    auto* grid = new QGridLayout;
    int checked = -1;
    for (size_t i = 0; i < ports_.size(); ++i) {
        auto* radio = new QRadioButton(QString::fromStdString(PortLabel(ports_[i])));
        radios->addButton(radio, static_cast<int>(i));
        // Five ports per row: index 7 sits in row 1, column 2, and the button id is the index into
        // ports_.
        grid->addWidget(radio, static_cast<int>(i / 5), static_cast<int>(i % 5));
        if (ports_[i] == settings_.port && checked < 0)
            checked = static_cast<int>(i);
    }
    okButton = new QPushButton(Q(u"确定"));
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(grid);
    layout->addWidget(okButton, 0, Qt::AlignRight);
    connect(okButton, &QPushButton::clicked, this, &QDialog::accept);
    // No listed port matches the stored one: the first is checked and at once written to the
    // settings and the profile.
    if (checked < 0) {
        checked = 0;
        Apply(0);
    }
    radios->button(checked)->setChecked(true);
    connect(radios, &QButtonGroup::idClicked, this, [this](int index) {
        if (!initialised_)
            return;
        StopSearch();
        Apply(index);
        accept();
    });

    // The chosen port shows it is in use.
    const int port = settings_.port;
    // Skipped while another instance runs; a parallel port is marked only if it opens, by writing
    // 8 at base + 2.
    if (!otherInstance) {
        if (IsUsbPort(port) && services_.usb) {
            services_.usb->SetPin(port, 0);
        } else if (!IsUsbPort(port) && services_.parallel && services_.openParallel &&
                   services_.openParallel(static_cast<unsigned>(port))) {
            services_.parallel->Write(static_cast<unsigned>(port) + 2, 8);
        }
    }
    // The search runs with AutoPort on in the answer mode, and in the other modes when their
    // noise count is positive; with AutoPort on, another mode and a negative count the
    // dialog neither searches nor counts down, but waits for a click.
    const bool search = parameters.autoPort && (settings_.type == kAnswerMode || settings_.an > 0);
    const bool waitForClick =
        parameters.autoPort && settings_.type != kAnswerMode && settings_.an < 0;
    if (search) {
        setWindowTitle(Q(u"正在搜索握手信号，请开启联机状态 ..."));
        // The thread gets its own copy, since Apply changes settings_.port on the dialog's thread.
        const LinkSettings probeSettings = settings_;
        search_ = std::thread([this, probeSettings] {
            const PortSearch found =
                SearchHandshakePort(ports_, probeSettings, {services_.parallel, services_.usb},
                                    *services_.clock, stop_, services_.openParallel);
            const int index = found.index;
            if (found.result == ProbeResult::kFound) {
                // Queued, so the click and the failure report run on the dialog's thread, not on
                // the worker.
                QMetaObject::invokeMethod(
                    this, [this, index] { radios->button(index)->click(); }, Qt::QueuedConnection);
            } else if (found.result == ProbeResult::kCannotOpen) {
                QMetaObject::invokeMethod(
                    this, [this, index] { PortFailed(index); }, Qt::QueuedConnection);
            }
        });
    } else if (!waitForClick) {
        // At least one tick of 600 ms: waitTime 3 shows 3, then 2, then 1, and accepts at the
        // third tick; waitTime 0 accepts at the first.
        remaining_ = std::max(parameters.waitTime, 1);
        okButton->setText(Q(u"确定 = ") + QString::number(remaining_));
        countDown_ = new QTimer(this);
        connect(countDown_, &QTimer::timeout, this, [this] {
            if (remaining_ <= 1) {
                accept();
                return;
            }
            --remaining_;
            okButton->setText(Q(u"确定 = ") + QString::number(remaining_));
        });
        countDown_->start(600);
    }
    initialised_ = true;
}

CDlgPorts::~CDlgPorts() {
    StopSearch();
}

void CDlgPorts::StopSearch() {
    stop_ = true;
    if (search_.joinable())
        search_.join();
}

void CDlgPorts::done(int result) {
    StopSearch();
    if (countDown_)
        countDown_->stop();
    QDialog::done(result);
}

void CDlgPorts::PortFailed(int index) {
    // A failure posted after the dialog closed is dropped.
    if (!isVisible())
        return;
    services_.notifier->Show(PortOpenFailedText(ports_[static_cast<size_t>(index)]),
                             wedm::kMbIconExclamation);
    portFailed_ = true;
    reject();
}

void CDlgPorts::Apply(int index) {
    if (index < 0 || index >= static_cast<int>(ports_.size()))
        return;
    settings_.port = ports_[static_cast<size_t>(index)];
    if (services_.profile)
        services_.profile->WriteProfileInt(u"Setting", u"Port", settings_.port);
}

}  // namespace vostel
